// The small settings files of the analysis dialogs (*.cal, *.sa, *.rep, *.td): a type word,
// a version, a block of 4-byte numbers, texts in UTF-16LE behind their byte counts and five
// reserved texts. One field list per kind serves both directions through AnalysisTransfer.
//
// Reading takes the whole file first and checks every count and length against it: a file
// that ends inside a field, or a text longer than 255 characters, is refused as a whole and
// nothing of it is taken.
#pragma once
#include <cstdint>
#include <string>

enum class AnalysisKind : int { Calibration, StandardAddition, Report, TimeDependence };

struct AnalysisKindInfo {
  const char* extension;    // without the dot
  std::uint32_t typeWord;
  const char* errorCaption;
  const char* notThisKind;  // error 7
  const char* mustHaveExt;  // error 8
  const char* filter;       // description of the file dialogs' filter
};
const AnalysisKindInfo& KindInfo(AnalysisKind kind);

// Longest text of a file, in UTF-16 code units.
constexpr int kAnalysisTextChars = 255;

class AnalysisTransfer {
 public:
  // Writing.
  AnalysisTransfer() = default;
  // Reading the bytes of a file.
  explicit AnalysisTransfer(std::string bytes) : bytes_(std::move(bytes)), reading_(true) {}

  bool Reading() const { return reading_; }
  // False once a read has run past the end of the file or met a count it cannot hold.
  bool Ok() const { return ok_; }
  const std::string& Bytes() const { return bytes_; }

  void Word(std::uint32_t& v);
  void Int(std::int32_t& v);
  void Float(float& v);
  // A run of five reserved fields that all belong to one member.
  void Reserved(std::int32_t& member);
  void Reserved(float& member);
  // A text record: UTF-8 inside the program, cut to 255 characters on writing.
  void Text(std::string& utf8);
  // The five reserved texts at the end: written empty, read and dropped.
  void ReservedTexts();

 private:
  void Raw(void* p, std::size_t n);

  std::string bytes_;
  std::size_t at_ = 0;
  bool reading_ = false;
  bool ok_ = true;
};

// The header of every kind: type word and version. Reading refuses another type word.
bool TransferHeader(AnalysisTransfer& t, AnalysisKind kind, std::uint32_t& version);

// Reads a whole analysis file (at most 1 MB); false when it cannot be opened or is larger.
bool ReadAnalysisBytes(const std::string& path, std::string& bytes);
// Writes (replaces) the file; false when it cannot be opened or written.
bool WriteAnalysisBytes(const std::string& path, const std::string& bytes);

// The data file object: one data set in transit between the document and a
// file. One transfer routine walks the binary data file's field list and reads
// or writes every field by the direction flag; the same object reads the X-Y
// data layout and the text lines of listings.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "setup/params.h"

static_assert(std::endian::native == std::endian::little, "the data files are little-endian");

// Path of the data file opened last (File > Open and the loaders).
extern std::string g_lastOpenPath;

// Byte source or sink of one transfer: a file read or written through a buffer,
// or a block of memory that is read. Reads past the end deliver nothing and
// mark the stream short; a failed write marks it failed.
class DataStream {
 public:
  DataStream() = default;
  ~DataStream() { Close(); }
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;

  // Opens a regular file (a folder, fifo or device is refused; status and why say so).
  bool OpenRead(const std::string& path, platform::ReadFileStatus* status = nullptr, std::string* why = nullptr);
  // Writes into f, which the caller owns: Close flushes it but leaves it open.
  void OpenWrite(std::FILE* f);
  void OpenMemory(const void* data, std::size_t size);
  // Flushes a write; false when anything failed to reach the file.
  bool Close();
  bool IsOpen() const { return file_ != nullptr || mem_ != nullptr; }
  bool Short() const { return short_; }
  bool Failed() const { return failed_; }
  // The system's reason for the first failure of an open or a write (errno), 0 when none is known.
  int Error() const { return error_; }
  // Bytes left to read (files: as known at opening).
  std::uint64_t Remaining() const { return remaining_; }

  void Read(void* dst, std::size_t n) {
    if (n <= avail_ - pos_) {
      std::memcpy(dst, buf_ + pos_, n);
      pos_ += n;
      remaining_ -= n;
      return;
    }
    ReadSlow(dst, n);
  }
  void Write(const void* src, std::size_t n) {
    if (n <= kChunk - pos_ && wbuf_ && writing_) {
      std::memcpy(wbuf_.get() + pos_, src, n);
      pos_ += n;
      return;
    }
    WriteSlow(src, n);
  }
  // Reads one byte; false at the end.
  bool GetByte(unsigned char& c);

 private:
  // Writes go out through kChunk bytes; reads come in kReadChunk at a time (the header
  // of a long file is a few kilobytes, its points are read straight into their array).
  static constexpr std::size_t kChunk = 1 << 20, kReadChunk = 1 << 16;
  void ReadSlow(void* dst, std::size_t n);
  void WriteSlow(const void* src, std::size_t n);
  bool Fill();
  std::FILE* file_ = nullptr;
  platform::WriteBehind behind_{false};  // a written file sent to the disk as it grows
  const unsigned char* mem_ = nullptr;
  bool writing_ = false;
  bool owned_ = true;  // file_ is closed by Close
  bool short_ = false, failed_ = false;
  int error_ = 0;
  void NoteError();
  // The read and write buffers (kReadChunk and kChunk bytes), made on first use and not
  // cleared (what is read or written fills them first).
  std::unique_ptr<unsigned char[]> rbuf_, wbuf_;
  const unsigned char* buf_ = nullptr;
  std::size_t avail_ = 0, pos_ = 0;
  std::uint64_t remaining_ = 0;
};

// A save that replaces path writes a new file beside it: first the pages that the system
// holds of the present file are given back (it stays on disk, whole, until the new file
// replaces it), so that the new file's pages are those just freed, not fresh memory, and
// at most one copy of the file is held at a time. Nothing happens for a missing path or
// one that is not a regular file.
void ReleaseCachedPages(const std::string& path);

// The sentence that ends the message of a save that failed: "<subject> not been saved", and
// that an earlier file of that name is unchanged only when there was one (earlierFile: a
// regular file stood at the path before the save began).
std::string NotSavedText(const char* subject, bool earlierFile);

class CDataFile {
 public:
  static constexpr std::int32_t kVersion = 27;
  static constexpr int kMarks = 50;
  static constexpr int kNodes = 41;        // node records 0-40
  static constexpr int kElements = 21;     // element slots 0-20 (slot 0 holds no element)
  static constexpr int kNodeBytes = 180;
  static constexpr int kElementBytes = 276;
  static constexpr int kOldElementBytes = 216;
  static constexpr std::uint32_t kMaxTitle = 8190;  // stored length of a title or list element
  static constexpr std::uint32_t kMaxText = 4095;   // reserved strings, marks, X-Y texts, mechanism
  static constexpr std::int32_t kNotBinaryCode = 0;       // error code: not a binary file
  static constexpr std::int32_t kBinExtensionCode = 1;    // error code: a name without the .bin extension
  static constexpr std::int32_t kNotDataFileCode = 2;     // error code: not a data file of this program
  static constexpr std::int32_t kVersionCode = 3;         // error code: a different data version
  static constexpr std::int32_t kFileExistsCode = 4;      // error code: a name already in the list
  static constexpr std::int32_t kInvalidTechniqueCode = 5;  // error code: a technique that cannot be read
  static constexpr std::int32_t kNewerVersionCode = 6;    // error code: written by a newer version
  static constexpr std::int32_t kTxtExtensionCode = 7;    // error code: a name without the .txt extension
  static constexpr std::int32_t kNoTextFileCode = 8;      // error code: a text file that does not exist
  static constexpr std::int32_t kNotTextFileCode = 9;     // error code: not a text data file
  static constexpr std::int32_t kDamagedCode = 10;  // error code: the file ends early or holds impossible counts
  static constexpr std::int32_t kNotFiniteCode = 11;  // error code: a text value that is not a finite number
  static constexpr std::int32_t kNoPointsCode = 12;   // error code: a data file with no data points

  // How the arrays start. Zeroed: every element 0. ForRead: for an object whose next use is
  // a read of a binary or X-Y data file (ReadBinaryFile, ReadMemory, OpenDialog, ReadXyFile,
  // ReadXyMemory): the read writes what the file holds and zeroes only the rest, so arrays
  // kept from an earlier object get no pass of zeros that the data overwrite. After the read,
  // whatever its outcome, the arrays hold what a Zeroed object would hold, except that a
  // failed read may keep fewer of the points it reached (zeros in their place); never a
  // value that an earlier object left.
  enum class Arrays { Zeroed, ForRead };
  // capacity: the points each of the three arrays holds (g_maxPoints).
  explicit CDataFile(std::size_t capacity, Arrays arrays = Arrays::Zeroed);
  ~CDataFile();
  // Frees the arrays kept for the next object.
  static void ReleaseArrayPool();
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  // Zeroes whatever of the arrays of a ForRead object no read has written (the reads end
  // with it; the writers and the text reader begin with it). Nothing to do otherwise.
  void SettleArrays();

  // False when the arrays could not be had (the object can then hold no points).
  bool HasArrays() const { return m_x != nullptr; }
  std::size_t Capacity() const { return capacity_; }

  // The entries of each array (x, y, the third) that a data set with these fields and counts
  // holds: every trace of its point records as the data file stores them (written as `version`),
  // the x traces worked out from its parameters, the extra points behind its first curve, a
  // Fourier spectrum's parts behind its magnitude (when it keeps them); each at most `capacity`.
  // A copy of a data set from one set of arrays to another takes these entries and no more: its
  // work and the memory it touches follow the points, not the length the arrays are allocated at.
  struct Extent {
    std::size_t x = 0, y = 0, z = 0;
  };
  static Extent ExtentOf(const ExperimentParams& p, std::int32_t pointCount, std::int32_t extraPointCount,
                         std::size_t capacity, int version = kVersion);
  Extent ExtentInUse() const { return ExtentOf(m_p, m_pointCount, m_extraPointCount, capacity_, m_version); }

  // ---- Whole-file operations (1 = done, 0 = failed; the reason has been shown) ----
  int SerializeBinary();
  // Opens m_filePath and reads it; reportOpen = false keeps a failed open quiet.
  int ReadBinaryFile(bool reportOpen = true);
  // Writes the object to path: into a new file beside it, which then replaces path.
  int WriteBinaryFile(const std::string& path, const char* openFailText = "Can not open file for write.");
  // Sweep potentials on demand. Set before a binary read: a sweep's potentials (CV, LSV, SCV,
  // Tafel), which follow from its parameters alone, are not written into m_x by the read;
  // XPending() then tells that they are owed, and FillX writes them where the caller keeps its
  // data (or BuildX into m_x, as a read without this option leaves them). A load that copies the
  // points out at once so never touches a second array as long as the data.
  bool m_sweepXOnDemand = false;
  bool XPending() const { return xPending_; }
  // The owed potentials into `into` (count entries; the entries after them zeroed, as m_x holds
  // zeros there): false, writing nothing, when none are owed or count is too short for them.
  bool FillX(float* into, std::size_t count) const;
  void BuildX();
  // Reads a binary data file held in memory (tests, the fuzz target).
  int ReadMemory(const void* data, std::size_t size);
  int ReadXyFile(const std::string& path);
  int ReadXyMemory(const void* data, std::size_t size);
  // Writes m_x, m_y (m_pointCount pairs), the editor text, the titles, the fit flag and the
  // reserved values in the X-Y layout (version 100).
  int WriteXyFile(const std::string& path);
  // After a save: what the replaced file did not keep (owner, group, access list, the data of
  // its other names), kept in m_notKept and said in a box when errors are shown.
  void SayNotKept(const platform::ReplacementFile& out, const std::string& path);
  std::string m_notKept;
  // What an X-Y file holds besides the points and titles: the X-Y Plot dialog's editor text,
  // its linear-fit flag and one value of each group of reserved values (carried through).
  struct XyExtras {
    std::string editor;
    std::uint16_t linearFit = 0, reserved16 = 0;
    std::uint32_t reserved32 = 0;
    float reservedFloat = 0.0f;
  } m_xy;

  // ---- Dialogs ----
  int OpenDialog();
  // File > Import Text File: asks for one "*.txt" listing and reads it (1 = read).
  int OpenTextDialog();
  int SaveAsDialog(std::string& chosenPath, std::string& chosenExt, const std::string& currentPath);
  int SaveAs();

  // ---- Helpers ----
  void SplitPath();
  bool OpenText(const std::string& path);
  void ReadTextLine();
  void CloseText() { text_.Close(); }
  void ShowError(std::int32_t code);
  // The error's box with a second paragraph that says more (what a refused file lacks).
  void ShowError(std::int32_t code, const std::string& detail);
  static std::string ErrorText(std::int32_t code);

  // Field tables of the record in file order (nullptr = reserved field).
  using FlagTable = std::array<std::int32_t*, 91>;
  using IndexTable = std::array<std::int32_t*, 94>;
  using ParamTable = std::array<float*, 150>;
  static FlagTable Flags(ExperimentParams& p);
  // Index fields held outside the parameter record come from counts.
  struct Counts {
    std::int32_t pointCount = 0, firstIndex = 0, lastIndex = 0, pointCount2 = 0, pointCount3 = 0,
                 markCount = 0, extraPointCount = 0;
  };
  static IndexTable Indexes(ExperimentParams& p, Counts& c);
  static ParamTable Params(ExperimentParams& p);
  // Copies every stored record field of from into to (nothing else).
  static void CopyRecord(ExperimentParams& to, ExperimentParams& from);

  // ---- Members ----
  std::int32_t m_loading = 0;
  std::int32_t m_readComplete = 0;
  std::int32_t m_showErrors = 1;  // 0 = failures are not shown (scans, fuzzing)
  std::int32_t m_lastError = -1;  // code of the last failure, -1 none
  // What a text read left out (rows beyond the arrays, lines cut short), to be said once;
  // empty when the whole file was read.
  std::string m_readNotice;
  // Why the last write failed (the system's reason), empty when it did not fail.
  std::string m_writeError;

  std::string m_fileName, m_filePath, m_directory;
  std::string m_techAbbrev = "CV", m_techName = "Cyclic Voltammetry";
  std::string m_header, m_note, m_xTitle, m_xUnit, m_yTitle, m_yUnit, m_refElectrode, m_instrumentId, m_line;
  std::int32_t m_hasRefElectrode = 0, m_endOfInput = 0;

  ExperimentParams m_p;  // flag, index and parameter fields and the tables
  Counts m_counts;
  std::int32_t& m_pointCount = m_counts.pointCount;
  std::int32_t& m_firstIndex = m_counts.firstIndex;
  std::int32_t& m_lastIndex = m_counts.lastIndex;
  std::int32_t& m_pointCount2 = m_counts.pointCount2;
  std::int32_t& m_pointCount3 = m_counts.pointCount3;
  std::int32_t& m_markCount = m_counts.markCount;
  std::int32_t& m_extraPointCount = m_counts.extraPointCount;

  std::int32_t m_configuredModel = 0;
  std::int32_t m_typeWord = 0;
  std::int32_t m_version = kVersion;
  std::int32_t m_indexWidth = 4, m_flagWidth = 4;

  platform::Block<float> m_xBlock, m_yBlock, m_zBlock;
  float* m_x = nullptr;
  float* m_y = nullptr;
  float* m_z = nullptr;

  std::int32_t m_markInt1[kMarks] = {}, m_markInt2[kMarks] = {};
  float m_markX[kMarks] = {}, m_markY[kMarks] = {};
  std::string m_markText[kMarks];

  // CV simulation block.
  std::int32_t m_simInt1 = 1, m_simInt2 = 0;
  std::int32_t m_simIndex[4] = {0, 0, 2, 1};
  float m_simValue1 = 25.0f, m_simValue3 = 0.0f, m_simValue4 = 0.0f;
  float m_simReactionA[14] = {}, m_simReactionB[14] = {}, m_simReactionC[14];
  float m_simSpeciesA[10] = {}, m_simSpeciesB[10];
  char16_t m_simLabel[10] = {};
  char16_t m_simText[112] = {};
  std::string m_mechanismText;

  // Equivalent-circuit copy: node and element records in the circuit engine's layouts.
  std::int32_t m_circuitNodeCount = 0, m_circuitElementCount = 2, m_circuitLayout = 1;
  unsigned char m_circuitNodes[kNodes][kNodeBytes] = {};
  unsigned char m_circuitElements[kElements][kElementBytes] = {};

  std::vector<std::string> m_stringList1, m_stringList2;
  std::int32_t m_stepCount = 0, m_currentLayout = 0, m_oldSquareWave = 0;

  // Converts an element record of the older 216-byte layout into the 276-byte layout.
  static void ConvertOldElement(const unsigned char* s, unsigned char* r);

 private:
  struct Slot {
    float* base;
    std::size_t step;  // 1 = one value per point, 0 = the scratch value
  };
  void SetDefaults();
  void Transfer(void* buf, std::uint32_t n) {
    if (m_loading)
      io_.Read(buf, n);
    else
      io_.Write(buf, n);
  }
  void TransferInt(std::int32_t& v, int width);
  void TransferFloat(float& v) { Transfer(&v, 4); }
  // Strings: false when a stored length exceeds maxLen (the file is refused).
  bool TransferString(std::string& s, std::uint32_t maxLen = kMaxTitle);
  bool TransferStringList(std::vector<std::string>& list);
  bool TransferAnsi(std::string& s, std::uint32_t maxLen = kMaxText);
  bool SkipString(std::uint32_t maxLen);
  int Serialize();
  bool CheckCapacity(bool recordsToo);
  template <class Visit>
  static void Traces(const ExperimentParams& p, int version, int stepCount, Visit&& visit);
  void BuildSlots(std::vector<Slot>& slots);
  void TransferPoints();
  void TransferExtraPoints();
  // A Fourier spectrum's imaginary and real parts (y blocks 2 and 3), after every other block.
  void TransferSpectrumParts();
  void UpgradeOldVersion();
  bool TransferSimBlock();
  bool TransferCircuit();
  void RebuildX();
  void RebuildExtraX();
  int Fail(std::int32_t code);
  int ReadXy();
  void TransferXyTail();

  // The x values of a sweep (cyclic, linear sweep, staircase, Tafel), worked out from the record.
  struct Sweep {
    double init = 0, lo = 0, hi = 0, dx = 0;
    std::int32_t direction = 0;
    bool tr2 = false;  // a second trace of the same values
    std::size_t n = 0;
  };
  static Sweep SweepOf(const ExperimentParams& p, std::size_t n);
  bool xPending_ = false;  // the potentials of pendingSweep_ are owed (m_sweepXOnDemand)
  Sweep pendingSweep_;
  static void FillSweep(const Sweep& s, float* x);

  // A read of a ForRead object: [at, at + count) now holds its final values (Wrote), or is
  // about to be read and must hold them (Settle: zeroes what no read wrote).
  void Wrote(const float* at, std::size_t count);
  void Settle(float* at, std::size_t count);
  int ArrayOf(const float* at) const;  // 0, 1, 2 for m_x, m_y, m_z; -1 for none
  // Settles the arrays when a read ends, whichever way it ends.
  struct SettleOnExit {
    CDataFile& f;
    ~SettleOnExit() { f.SettleArrays(); }
  };

  std::size_t capacity_ = 0;
  // ForRead: m_x, m_y, m_z hold what earlier owners left, except in the ranges written_.
  bool unsettled_[3] = {};
  std::vector<std::pair<const float*, const float*>> written_;
  DataStream io_, text_;
  float scratch_ = 0.0f;
  std::int32_t zeroInt_ = 0;
  float zeroFloat_ = 0.0f;
};

// The sensitivity snap of the parameter record: decade values 0.1 ... 1e-12 A/V
// with their indexes 0-11; chronocoulometry keeps its indexes 12-15.
void SnapSensitivity(std::int32_t technique, std::int32_t& index, float& sensitivity);
// A count or flag read from a file as a float, truncated toward zero into int32 range (NaN gives 0):
// a value out of range must not be converted as it stands.
inline std::int32_t ClampToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}
// Techniques whose data files the program reads into a document.
bool IsTechniqueAvailable(std::int32_t technique);
// Galvanostatic impedance survives only with these configured models.
bool ModelHasGalvanostaticImpedance(std::int32_t model);

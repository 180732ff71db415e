// The profile file (.ini) with the semantics of the system's private-profile
// functions: case-insensitive section and key names, values trimmed and
// unquoted, a missing key gives the default, writing an absent key deletes the
// section and an absent value deletes the key. A file that starts in UTF-16
// little-endian stays in UTF-16; any other file is read as UTF-8 text.
// The file is read once into memory no larger than itself (and kept while it stays the same
// on disk); its lines are read where they stand. A write changes the one line it concerns and
// leaves the others byte for byte; a write that changes nothing does not write the file.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/readfile.h"

namespace platform {

class Profile {
 public:
  Profile() = default;
  explicit Profile(std::string path) : path_(std::move(path)) {}
  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }

  std::string GetString(const std::string& section, const std::string& key, const std::string& def = {}) const;
  // The number that starts the value (0 when it starts with none); the default when the key is missing.
  int GetInt(const std::string& section, const std::string& key, int def) const;
  bool HasKey(const std::string& section, const std::string& key) const;
  std::vector<std::string> Keys(const std::string& section) const;

  // key absent: the whole section is deleted; value absent: the key is deleted. While another
  // running program holds the profile's folder (OwnsFolder), nothing is written and the result is
  // true: that program's profile is left as it is.
  bool WriteString(const std::string& section, const std::optional<std::string>& key,
                   const std::optional<std::string>& value);
  bool WriteInt(const std::string& section, const std::string& key, int value);

  // False when the file cannot be read, or a line is not text (a control character other than a
  // tab, broken UTF-16) or neither blank, a comment, a section nor a key: one rule at any size.
  bool IsSound() const;

  // Creates a new empty profile as UTF-16 text: two blanks, four bytes 20 00 20 00. False
  // when something other than a file has the name.
  bool CreateUtf16() const;
  // Whether the file can be read: Ok, Missing, or why not (a folder, fifo or device, no
  // rights, far too large); reading such a profile gives every default and writing it fails.
  ReadFileStatus Check(std::string* why = nullptr) const;
  // Far more than any profile holds (the bar state of every toolbar is a few kilobytes).
  static constexpr std::size_t kMaxBytes = 64u << 20;

  // Binary values as letters, low half-byte first: byte b -> 'A'+(b&15), 'A'+(b>>4).
  static std::string EncodeBinary(const std::vector<unsigned char>& bytes);
  static std::vector<unsigned char> DecodeBinary(const std::string& letters);

 private:
  std::string path_;
};

}  // namespace platform

#include "platform/profile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "platform/text.h"

namespace platform {

namespace {

bool IsSectionLine(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(std::string_view(t).substr(1, close - 1));
  return true;
}

bool IsKeyLine(const std::string& line, std::string& key, std::string& value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(std::string_view(line).substr(0, eq));
  if (key.empty() || key[0] == ';') return false;
  value = Trim(std::string_view(line).substr(eq + 1));
  if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
    value = value.substr(1, value.size() - 2);
  return true;
}

}  // namespace

namespace {
// A UTF-16 profile may have plain 8-bit lines added by an editor (echo >> qev.ini): each
// line is read in the encoding it starts in, so that no line is lost when the file is
// written again (whole, in UTF-16). A line that starts with a byte followed by a zero byte is
// UTF-16; so is the rest of a line begun in UTF-16 until the file holds no zero byte any more,
// where the plain text begins.
std::string MixedUtf16ToUtf8(std::string_view bytes) {
  const std::size_t n = bytes.size(), lastNul = bytes.rfind('\0');
  std::string text;
  std::size_t i = 0;
  while (i < n) {
    if (i + 1 < n && bytes[i + 1] == '\0') {
      std::size_t j = i;
      while (j + 1 < n && j <= lastNul) {
        const bool lineEnd = bytes[j] == '\n' && bytes[j + 1] == '\0';
        j += 2;
        if (lineEnd) break;
      }
      text += Utf16leToUtf8(bytes.substr(i, j - i));
      if (text.empty() || text.back() != '\n') text += '\n';  // plain text goes on on a line of its own
      i = j;
    } else {
      const std::size_t lf = bytes.find('\n', i);
      const std::size_t end = lf == std::string_view::npos ? n : lf + 1;
      text += bytes.substr(i, end - i);
      i = end;
    }
  }
  return text;
}
}  // namespace

ReadFileStatus Profile::Read(std::string& bytes, std::string* why) const {
  return ReadRegularFile(path_, kMaxBytes, bytes, why);
}

bool Profile::Load(std::vector<std::string>& lines, bool& utf16) const {
  lines.clear();
  utf16 = false;
  std::string bytes;
  if (Read(bytes) != ReadFileStatus::Ok) return false;
  std::string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    utf16 = true;
    text = MixedUtf16ToUtf8(std::string_view(bytes).substr(2));
  } else if (bytes.size() >= 2 && bytes[1] == '\0') {
    utf16 = true;
    text = MixedUtf16ToUtf8(bytes);
  } else {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    text = std::move(bytes);
  }
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\0') {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return true;
}

bool Profile::Save(const std::vector<std::string>& lines, bool utf16) const {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  std::string bytes = utf16 ? Utf8ToUtf16le(text) : text;
  // Written beside the file and renamed over it, so a failed write never leaves half a profile.
  ReplacementFile out(path_);
  if (!out.Open()) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) return false;
  return out.Commit();
}

std::string Profile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  std::vector<std::string> lines;
  bool utf16;
  if (!Load(lines, utf16)) return def;
  bool in = false;
  std::string name, k, v;
  for (const auto& l : lines) {
    if (IsSectionLine(l, name)) {
      in = EqualsNoCase(name, section);
      continue;
    }
    if (in && IsKeyLine(l, k, v) && EqualsNoCase(k, key)) return v;
  }
  return def;
}

bool Profile::HasKey(const std::string& section, const std::string& key) const {
  const std::string probe = "\x01<absent>\x01";
  return GetString(section, key, probe) != probe;
}

std::vector<std::string> Profile::Keys(const std::string& section) const {
  std::vector<std::string> lines, keys;
  bool utf16;
  if (!Load(lines, utf16)) return keys;
  bool in = false;
  std::string name, k, v;
  for (const auto& l : lines) {
    if (IsSectionLine(l, name)) in = EqualsNoCase(name, section);
    else if (in && IsKeyLine(l, k, v)) keys.push_back(k);
  }
  return keys;
}

int Profile::GetInt(const std::string& section, const std::string& key, int def) const {
  const std::string probe = "\x01<absent>\x01";
  std::string s = GetString(section, key, probe);
  if (s == probe) return def;
  long v = 0;
  if (!ScanInt(s, v)) return 0;
  return static_cast<int>(v);
}

bool Profile::WriteString(const std::string& section, const std::optional<std::string>& key,
                          const std::optional<std::string>& value) {
  std::vector<std::string> lines;
  bool utf16 = false;
  // A profile that is there but cannot be read is left as it is: written anew it would lose
  // every key it holds (or take the place of what the user put under its name).
  if (!Load(lines, utf16) && PathExists(path_)) return false;
  std::string name, k, v;
  // Find the section's extent.
  long start = -1, end = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSectionLine(lines[i], name)) {
      if (start >= 0 && end < 0) end = static_cast<long>(i);
      if (start < 0 && EqualsNoCase(name, section)) start = static_cast<long>(i);
    }
  }
  if (start >= 0 && end < 0) end = static_cast<long>(lines.size());
  if (!key) {
    if (start < 0) return true;
    lines.erase(lines.begin() + start, lines.begin() + end);
    return Save(lines, utf16);
  }
  long found = -1, lastKey = start;
  if (start >= 0) {
    for (long i = start + 1; i < end; ++i) {
      if (IsKeyLine(lines[static_cast<size_t>(i)], k, v)) {
        lastKey = i;
        if (found < 0 && EqualsNoCase(k, *key)) found = i;
      }
    }
  }
  if (!value) {
    if (found < 0) return true;
    lines.erase(lines.begin() + found);
    return Save(lines, utf16);
  }
  std::string entry = *key + "=" + *value;
  if (found >= 0) {
    lines[static_cast<size_t>(found)] = entry;
  } else if (start >= 0) {
    lines.insert(lines.begin() + lastKey + 1, entry);
  } else {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  return Save(lines, utf16);
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, Format("%d", value));
}

bool Profile::IsSound() const {
  std::vector<std::string> lines;
  bool utf16;
  if (!Load(lines, utf16)) return false;
  std::string name, k, v;
  for (const auto& l : lines) {
    std::string t = Trim(l);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (IsSectionLine(l, name) || IsKeyLine(l, k, v)) continue;
    return false;
  }
  return true;
}

bool Profile::CreateUtf16() const {
  // Never over a folder, a fifo or a device of that name.
  if (IsOtherThanFile(path_)) return false;
  ReplacementFile out(path_);
  if (!out.Open()) return false;
  const unsigned char blanks[4] = {0x20, 0x00, 0x20, 0x00};
  if (std::fwrite(blanks, 1, 4, out.Stream()) != 4) return false;
  return out.Commit();
}

ReadFileStatus Profile::Check(std::string* why) const {
  std::string bytes;
  return Read(bytes, why);
}

std::string Profile::EncodeBinary(const std::vector<unsigned char>& bytes) {
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    s.push_back(static_cast<char>('A' + (b & 15)));
    s.push_back(static_cast<char>('A' + (b >> 4)));
  }
  return s;
}

std::vector<unsigned char> Profile::DecodeBinary(const std::string& letters) {
  std::vector<unsigned char> bytes(letters.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Letters outside 'A'..'P' are not checked: they decode to other values.
    unsigned lo = static_cast<unsigned char>(letters[2 * i]) - 'A';
    unsigned hi = static_cast<unsigned char>(letters[2 * i + 1]) - 'A';
    bytes[i] = static_cast<unsigned char>((lo & 0xFF) + ((hi << 4) & 0xFF));
  }
  return bytes;
}

}  // namespace platform

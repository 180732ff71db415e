#include "platform/profile.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/folderlock.h"
#include "platform/keepfile.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "platform/text.h"

namespace platform {

namespace {

// One line of a profile's bytes: its text is [begin, end), its line end (if any) runs to next.
struct RawLine {
  std::size_t begin = 0, end = 0, next = 0;
  bool utf16 = false;
};

// The lines of a profile as they stand in its bytes, without a copy. A file that starts in
// UTF-16 little-endian (a byte-order mark, or a zero second byte) is read line by line in the
// encoding each line starts in: an editor may have added plain 8-bit lines (echo >> qev.ini),
// and a line written since then is UTF-16 again. A line that starts with a byte followed by a
// zero byte is UTF-16 up to its line end (or up to the last zero byte of the file, where plain
// text begins); any other line is plain up to its '\n'. Any other file is plain text, split
// at '\n' (a UTF-8 byte-order mark skipped).
class LineCursor {
 public:
  explicit LineCursor(std::string_view bytes) : b_(bytes) {
    const std::size_t n = b_.size();
    if (n >= 2 && static_cast<unsigned char>(b_[0]) == 0xFF && static_cast<unsigned char>(b_[1]) == 0xFE) {
      utf16_ = true;
      pos_ = 2;
    } else if (n >= 2 && b_[1] == '\0') {
      utf16_ = true;
    } else if (b_.substr(0, 3) == "\xEF\xBB\xBF") {
      pos_ = 3;
    }
    if (utf16_) lastNul_ = b_.rfind('\0');
  }
  bool Utf16File() const { return utf16_; }
  bool Next(RawLine& l) {
    const std::size_t n = b_.size(), i = pos_;
    if (i >= n) return false;
    if (utf16_ && i + 1 < n && b_[i + 1] == '\0') {
      // Up to the first LF unit ("\n\0" at an even distance) before the limit; without one, the
      // run of units ends at the limit: the end of the file or its last zero byte.
      const std::size_t limit = std::min(n - 1, lastNul_ + 1);
      std::size_t lf = i;
      for (;; ++lf) {
        lf = b_.find('\n', lf);
        if (lf == std::string_view::npos || lf >= limit || ((lf - i) % 2 == 0 && b_[lf + 1] == '\0')) break;
      }
      if (lf != std::string_view::npos && lf < limit) {
        l = {i, lf, lf + 2, true};
      } else {
        const std::size_t stop = i + (limit > i ? (limit - i + 1) / 2 * 2 : 0);  // whole units
        l = {i, stop, stop, true};
      }
    } else {
      const std::size_t lf = b_.find('\n', i);
      l = {i, lf == std::string_view::npos ? n : lf, lf == std::string_view::npos ? n : lf + 1, false};
    }
    pos_ = l.next;
    return true;
  }

 private:
  std::string_view b_;
  std::size_t pos_ = 0, lastNul_ = 0;
  bool utf16_ = false;
};

unsigned Unit(std::string_view b, std::size_t k) {
  return static_cast<unsigned char>(b[k]) | static_cast<unsigned>(static_cast<unsigned char>(b[k + 1])) << 8;
}

bool IsBlank(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first character of a line that is not blank (0 for none, 0x80 for one beyond ASCII):
// enough to pass over the lines of other sections without decoding them.
unsigned FirstChar(std::string_view b, const RawLine& l) {
  for (std::size_t k = l.begin; k < l.end; k += l.utf16 ? 2 : 1) {
    const unsigned c = l.utf16 ? Unit(b, k) : static_cast<unsigned char>(b[k]);
    if (c != 0 && !IsBlank(c)) return c < 0x80 ? c : 0x80;
  }
  return 0;
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && IsBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The key and value of a key line ("key = value": both trimmed, the value without the quotes
// around it); false for any other line. Views into the line: nothing is copied.
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = TrimView(line.substr(0, eq));
  if (key.empty() || key[0] == ';') return false;
  value = TrimView(line.substr(eq + 1));
  if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
    value = value.substr(1, value.size() - 2);
  return true;
}

// The name of a section line ("[name]", trimmed); false for any other line.
bool SectionOf(std::string_view line, std::string_view& name) {
  line = TrimView(line);
  const std::size_t close = line.find(']');
  if (line.size() < 2 || line.front() != '[' || close == std::string_view::npos) return false;
  name = TrimView(line.substr(1, close - 1));
  return true;
}

// The text of a line in UTF-8, without zero characters and without a final CR. False when the
// line is not text: a UTF-16 unit that is no character (written '?'), or a control character
// other than a tab. Such a line is still read (its keys are found), but the file is damaged.
bool LineText(std::string_view b, const RawLine& l, std::string& out) {
  out.clear();
  bool text = true;
  if (l.utf16) {
    for (std::size_t k = l.begin; k + 2 <= l.end; k += 2) {
      const unsigned u = Unit(b, k);
      if (u >= 0xD800 && u <= 0xDBFF && k + 4 <= l.end) {
        const unsigned low = Unit(b, k + 2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          k += 2;
          continue;
        }
      }
      if (u >= 0xD800 && u <= 0xDFFF) {
        out.push_back('?');
        text = false;
      } else if (u != 0) {
        AppendUtf8(out, u);
      }
    }
  } else {
    out.reserve(l.end - l.begin);
    for (std::size_t k = l.begin; k < l.end; ++k)
      if (b[k] != '\0') out.push_back(b[k]);
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  for (char c : out)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) text = false;
  return text;
}

// The text of a line as LineText gives it, where it stands when it can (a plain line without
// zero bytes), else decoded into text.
std::string_view LineView(std::string_view b, const RawLine& l, std::string& text) {
  if (!l.utf16) {
    std::string_view v = b.substr(l.begin, l.end - l.begin);
    if (v.find('\0') == std::string_view::npos) {
      if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
      return v;
    }
  }
  LineText(b, l, text);
  return text;
}

// The bytes of the profile last read, kept while the file on disk is the same (its device,
// inode, size and modification time, once that is some seconds old; after the program's own
// write, at once): every start-up key is read from one reading of the file, and a write edits
// them in place. One profile at a time (the program has one).
struct Cache {
  std::mutex mutex;
  std::string path;
  bool valid = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  std::string bytes;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

bool SameFile(const Cache& c, const struct stat& st) {
  return c.valid && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
         c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void Remember(Cache& c, const struct stat& st) {
  c.valid = true;
  c.dev = st.st_dev, c.ino = st.st_ino, c.size = st.st_size, c.mtime = st.st_mtim;
}

// A file changed in the last seconds may change again within the same tick of the file times
// (a few milliseconds) and look the same: its bytes are not kept for the next look until the
// change is older than that.
bool Settled(const struct stat& st) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return st.st_mtim.tv_sec + 2 < now.tv_sec;
}

// Room kept beyond the file's bytes, so that the keys the program writes fit in place.
constexpr std::size_t kSlack = 256u << 10;

// The profile's bytes into the cache (under its lock): read again only when the file changed.
// A reading again goes into the memory of the last when it fits: no second copy is made.
ReadFileStatus LoadBytes(Cache& c, const std::string& path, std::string* why) {
  struct stat st;
  if (c.path == path && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && SameFile(c, st)) {
    if (why) why->clear();
    return ReadFileStatus::Ok;
  }
  c.valid = false;
  c.path = path;
  // The look before the reading: a file that changes in between is read again next time.
  const bool looked = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const std::size_t room = looked && static_cast<unsigned long long>(st.st_size) <= Profile::kMaxBytes
                               ? static_cast<std::size_t>(st.st_size) + kSlack
                               : 0;
  if (c.bytes.capacity() < room || c.bytes.capacity() > 2 * room + kSlack) {
    c.bytes = std::string();  // the old memory goes before the new is taken
    c.bytes.reserve(room);
  }
  const ReadFileStatus status = ReadRegularFile(path, Profile::kMaxBytes, c.bytes, why);
  if (status == ReadFileStatus::Ok && looked && Settled(st)) Remember(c, st);
  if (status != ReadFileStatus::Ok) c.bytes = std::string();
  return status;
}

// Hands each key line of the section (every section of that name) to f(key, value) until f
// yields false. Only section lines are looked at outside the section: the others are passed
// over without being decoded.
template <typename F>
void ForEachKey(std::string_view bytes, std::string_view section, F f) {
  LineCursor lines(bytes);
  bool in = false;
  std::string text;
  std::string_view name, k, v;
  for (RawLine l; lines.Next(l);) {
    const unsigned first = FirstChar(bytes, l);
    if (first == 0 || (!in && first != '[')) continue;
    const std::string_view line = LineView(bytes, l, text);
    if (first == '[' && SectionOf(line, name)) in = EqualsNoCase(name, section);
    else if (in && KeyOf(line, k, v) && !f(k, v)) return;
  }
}

// A line of text in the encoding of the file's lines, with its line end.
std::string Encoded(const std::string& text, bool utf16) {
  return utf16 ? Utf8ToUtf16le(text + "\r\n") : text + "\r\n";
}

}  // namespace

std::string Profile::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (LoadBytes(c, path_, nullptr) != ReadFileStatus::Ok) return def;
  std::string value = def;
  ForEachKey(c.bytes, section, [&](std::string_view k, std::string_view v) {
    if (!EqualsNoCase(k, key)) return true;
    value = v;
    return false;
  });
  return value;
}

bool Profile::HasKey(const std::string& section, const std::string& key) const {
  const std::string probe = "\x01<absent>\x01";
  return GetString(section, key, probe) != probe;
}

std::vector<std::string> Profile::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (LoadBytes(c, path_, nullptr) != ReadFileStatus::Ok) return keys;
  ForEachKey(c.bytes, section, [&](std::string_view k, std::string_view) {
    keys.emplace_back(k);
    return true;
  });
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
  // Another running program's profile is left as it is (this program said so at its start).
  if (!OwnsFolder(DirName(path_))) return true;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  // A profile that is there but cannot be read is left as it is: written anew it would lose
  // every key it holds (or take the place of what the user put under its name).
  if (LoadBytes(c, path_, nullptr) != ReadFileStatus::Ok) {
    if (PathExists(path_)) return false;
    c.bytes.clear();
  }
  std::string& b = c.bytes;
  LineCursor lines(b);
  const bool utf16 = lines.Utf16File();
  // The section's first line and its last line (a key's, or its own), the key's line, the
  // place the section ends and the file's last line.
  RawLine l, start, last, found, final;
  bool haveStart = false, haveFound = false, anyLine = false;
  std::size_t end = b.size();
  std::string text;
  std::string_view name, k, v;
  while (lines.Next(l)) {
    final = l, anyLine = true;
    const unsigned first = FirstChar(b, l);
    if (first == 0 || (!haveStart && first != '[')) continue;
    const std::string_view line = LineView(b, l, text);
    if (first == '[' && SectionOf(line, name)) {
      if (haveStart) {
        end = l.begin;
        break;
      }
      if (EqualsNoCase(name, section)) haveStart = true, start = last = l;
      continue;
    }
    if (haveStart && KeyOf(line, k, v)) {
      last = l;
      if (key && !haveFound && EqualsNoCase(k, *key)) found = l, haveFound = true;
    }
  }
  if (!key) {
    if (!haveStart) return true;
    b.erase(start.begin, end - start.begin);
  } else if (!value) {
    if (!haveFound) return true;
    b.erase(found.begin, found.next - found.begin);
  } else if (const std::string entry = *key + "=" + *value; haveFound) {
    LineText(b, found, text);
    if (text == entry) return true;  // as it stands: the file is not written again
    // The line keeps its encoding and its line end.
    b.replace(found.begin, found.end - found.begin, found.utf16 ? Utf8ToUtf16le(entry) : entry);
  } else {
    // After the section's last line, or a new section at the end of the file, in the encoding
    // of the line before (plain lines added to a UTF-16 file stay plain where they stand); a
    // line without its line end (the file's last) gets one first.
    const RawLine* before = haveStart ? &last : anyLine ? &final : nullptr;
    const bool asUtf16 = before ? before->utf16 : utf16;
    std::string add;
    if (before && before->next == before->end) add = asUtf16 ? std::string("\r\0\n\0", 4) : "\r\n";
    if (!haveStart) add += Encoded("[" + section + "]", asUtf16);
    add += Encoded(entry, asUtf16);
    b.insert(before ? before->next : b.size(), add);
  }
  // Written beside the file and renamed over it, so a failed write never leaves half a profile.
  ReplacementFile out(path_, false);
  bool ok = out.Open() && std::fwrite(b.data(), 1, b.size(), out.Stream()) == b.size() && out.Commit();
  struct stat st;
  if (ok && ::stat(path_.c_str(), &st) == 0) Remember(c, st);
  else c.valid = false;  // what the file holds is read again
  return ok;
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, Format("%d", value));
}

bool Profile::IsSound() const {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (LoadBytes(c, path_, nullptr) != ReadFileStatus::Ok) return false;
  // One rule whatever the file's size: every line is text (no control character but a tab,
  // no broken UTF-16) and is blank, a comment, a section or a key.
  LineCursor lines(c.bytes);
  std::string text;
  std::string_view name, k, v;
  for (RawLine l; lines.Next(l);) {
    if (!LineText(c.bytes, l, text)) return false;
    const std::string_view t = TrimView(text);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (SectionOf(text, name) || KeyOf(text, k, v)) continue;
    return false;
  }
  return true;
}

std::vector<ProfileEntry> SoundProfileEntries(const std::string& path) {
  std::vector<ProfileEntry> entries;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (LoadBytes(c, path, nullptr) != ReadFileStatus::Ok) return entries;
  LineCursor lines(c.bytes);
  std::string text;
  std::string_view name, k, v;
  std::optional<std::string> section;  // none before the first section and after a damaged one
  for (RawLine l; lines.Next(l);) {
    const bool sound = LineText(c.bytes, l, text);
    if (SectionOf(text, name)) {
      section = sound ? std::optional<std::string>(std::string(name)) : std::nullopt;
    } else if (sound && section && KeyOf(text, k, v)) {
      entries.push_back({*section, std::string(k), std::string(v)});
    }
  }
  return entries;
}

bool Profile::CreateUtf16() const {
  // Never over a folder, a fifo or a device of that name.
  if (IsOtherThanFile(path_)) return false;
  if (!OwnsFolder(DirName(path_))) return true;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.valid = false;
  ReplacementFile out(path_, false);
  if (!out.Open()) return false;
  const unsigned char blanks[4] = {0x20, 0x00, 0x20, 0x00};
  if (std::fwrite(blanks, 1, 4, out.Stream()) != 4) return false;
  return out.Commit();
}

ReadFileStatus Profile::Check(std::string* why) const {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return LoadBytes(c, path_, why);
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

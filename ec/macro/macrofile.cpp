#include "macro/macrofile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "macro/macroline.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "platform/text.h"

namespace macro {

bool IsMacroExtension(const std::string& ext) {
  return platform::EqualsNoCase(ext, "mcr") || platform::EqualsNoCase(ext, "txt");
}

std::string LastThree(const std::string& path) { return path.size() <= 3 ? path : path.substr(path.size() - 3); }

namespace {
// Text in UTF-16: a byte-order mark, or a start whose every other byte is NUL (letters of the
// first 128 characters, in either byte order).
bool Utf16Text(std::string_view b) {
  if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF'))) return true;
  const std::size_t n = std::min<std::size_t>(b.size() & ~std::size_t{1}, 64);
  if (n < 4) return false;
  bool low = true, high = true;  // little-endian: the high byte (odd) NUL; big-endian: the even
  for (std::size_t i = 0; i < n; i += 2) {
    low = low && b[i] != '\0' && b[i + 1] == '\0';
    high = high && b[i] == '\0' && b[i + 1] != '\0';
  }
  return low || high;
}
}  // namespace

bool ReadMacroFile(const std::string& path, const std::string& ext, std::string& text, std::string* why) {
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  // A folder opens as a stream of no bytes: it would pass for an empty macro.
  if (platform::DirExists(path)) return fail("The macro path is a folder, not a file: nothing was read.\n" + path);
  // A fifo or a device never gives its end: only a regular file is read.
  std::FILE* in = platform::OpenRegularFileStream(path);
  if (!in) return fail("Can not open file for read.");
  // The whole file, up to one byte past what a macro (with an *.mcr count) can hold.
  std::string bytes(kMaxText + 5, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  std::size_t from = 0, size = bytes.size();
  // A NUL byte in the text: nothing of the file runs, and the box says where it is (a text cut
  // there would run other words than the ones written: "ei:0.<NUL>5" as "ei:0.").
  auto nulIn = [&](std::size_t begin, std::size_t end) {
    const std::size_t nul = bytes.find('\0', begin);
    if (nul == std::string::npos || nul >= end) return false;
    const std::size_t lf = bytes.rfind('\n', nul);
    const std::size_t lineStart = lf == std::string::npos || lf < begin ? begin : lf + 1;
    const long line = 1 + static_cast<long>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                                                       bytes.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
    fail(platform::Format("The macro holds a NUL byte in line %ld, column %ld: it was not read.\n%s", line,
                          static_cast<long>(nul - lineStart + 1), path.c_str()));
    return true;
  };
  if (platform::EqualsNoCase(ext, "mcr") && size >= 4) {
    const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const std::uint32_t count = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
    // A count a macro can have (UTF-16 text or other bytes with NULs at the start are no count).
    const bool countWord = count <= kMaxText;
    if (count == size - 4) {
      from = 4;
      size = count;
    } else if (countWord) {
      // A count that is not its own: never run from a garbled first line.
      return fail("The file is not a macro file: its length does not match the count it starts with.\n" + path);
    }
    // else a plain text file named *.mcr: read as text (a NUL in it is said below).
  }
  if (size > kMaxText)
    return fail(platform::Format("The macro is longer than a macro can be (%zu characters): it was not read.\n%s",
                                 kMaxText, path.c_str()));
  if (Utf16Text(std::string_view(bytes).substr(from, size)))
    return fail(
        "The macro is UTF-16 text, which the program does not read: it was not read. Save it as plain text "
        "(ANSI or UTF-8).\n" +
        path);
  if (nulIn(from, from + size)) return false;
  std::string body = bytes.substr(from, size);
  if (why) why->clear();
  // A macro written by this program is in the code page; one written in a UTF-8 editor keeps
  // its characters. Text in the code page with letters past ASCII is almost never valid UTF-8.
  text = platform::IsUtf8(body) ? body : platform::AnsiToUtf8(body);
  return true;
}

bool HoldsCommand(const std::string& text) {
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t lf = text.find('\n', from);
    const std::string line = CutComment(std::string_view(text).substr(from, lf == std::string::npos ? std::string::npos : lf - from));
    for (char c : line)
      if (!(c == ' ' || c == '\t' || c == '\r')) return true;
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
  return false;
}

bool WriteMacroFile(const std::string& path, bool mcr, const std::string& text) {
  std::string t = text.substr(0, std::min(text.size(), kMaxText));
  // The editor's lines end in CR LF in the files.
  std::string crlf;
  crlf.reserve(t.size() + t.size() / 16);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\n' && (i == 0 || t[i - 1] != '\r')) crlf.push_back('\r');
    crlf.push_back(t[i]);
  }
  std::string ansi;
  platform::Utf8ToAnsi(crlf, ansi);  // characters the code page lacks become its default character
  std::string bytes;
  if (mcr) {
    const std::uint32_t n = static_cast<std::uint32_t>(ansi.size());
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(n >> (8 * k)));
  }
  bytes += ansi;
  // Beside the file and renamed over it: a failed save keeps the earlier macro.
  return platform::WriteWholeFile(path, bytes);
}

}  // namespace macro

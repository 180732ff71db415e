#include "macro/macrofile.h"

#include <cstdint>
#include <fstream>

#include "macro/macroline.h"
#include "platform/text.h"

namespace macro {

bool IsMacroExtension(const std::string& ext) {
  return platform::EqualsNoCase(ext, "mcr") || platform::EqualsNoCase(ext, "txt");
}

std::string LastThree(const std::string& path) { return path.size() <= 3 ? path : path.substr(path.size() - 3); }

bool ReadMacroFile(const std::string& path, const std::string& ext, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::size_t want = kMaxText;
  if (platform::EqualsNoCase(ext, "mcr")) {
    unsigned char n[4] = {};
    in.read(reinterpret_cast<char*>(n), 4);
    const std::uint32_t count = n[0] | (n[1] << 8) | (n[2] << 16) | (static_cast<std::uint32_t>(n[3]) << 24);
    if (in.gcount() < 4) want = 0;
    else if (count < want) want = count;
  }
  std::string bytes(want, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(want));
  bytes.resize(static_cast<std::size_t>(in.gcount()));  // a short file gives the bytes that are there
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  text = platform::AnsiToUtf8(bytes);
  return true;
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
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  if (mcr) {
    const std::uint32_t n = static_cast<std::uint32_t>(ansi.size());
    const unsigned char c[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    out.write(reinterpret_cast<const char*>(c), 4);
  }
  out.write(ansi.data(), static_cast<std::streamsize>(ansi.size()));
  return static_cast<bool>(out);
}

}  // namespace macro

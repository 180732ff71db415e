// Macro files: "*.mcr" (a 4-byte little-endian byte count, then the text) and
// macro "*.txt" (the text alone), both in the ANSI code page (Windows-1252)
// with CR LF between lines. A file whose text is valid UTF-8 is read as UTF-8.
#pragma once
#include <string>

namespace macro {

// True when ext names a macro file ("mcr" or "txt", any case).
bool IsMacroExtension(const std::string& ext);
// The last three characters of a path (the command line's extension).
std::string LastThree(const std::string& path);
// Reads a macro file into UTF-8 text (bytes that are valid UTF-8 as they are, others from the
// code page): *.mcr by its count (an *.mcr without NUL bytes whose count does not match its
// length is plain text), else as text. False, with the reason in *why, when the file cannot
// be opened, is longer than kMaxText characters, holds a NUL byte in its text (*why says the
// line and column), or is an *.mcr that is neither; *why is empty when all was read.
bool ReadMacroFile(const std::string& path, const std::string& ext, std::string& text, std::string* why = nullptr);
// True when a line of text holds more than blanks and comments.
bool HoldsCommand(const std::string& text);
// Writes text (at most kMaxText characters) as *.mcr (mcr true) or *.txt, lines
// ending in CR LF. False when the file cannot be opened for writing.
bool WriteMacroFile(const std::string& path, bool mcr, const std::string& text);

}  // namespace macro

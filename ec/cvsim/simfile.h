// The simulation file "*.sim": a mechanism with its constants, cell variables
// and sweep, little-endian, without header; one field list read or written by
// the direction of the transfer.
#pragma once
#include <string>

#include "cvsim/mechanism.h"

constexpr std::size_t kSimTextOffset = 438;  // the text length field sits at 436
constexpr std::size_t kSimTextRoom = 200;     // bytes of mechanism text a reader takes

// The file image of a working copy (the text as the system's ANSI code page).
std::string WriteSimImage(const CSimMechanism& m);
// Reads an image into the working copy; fields beyond a short file's end keep their values.
// False (and the working copy untouched) when the bytes are not a simulation file: a text
// longer than its room or than the file, a count or index outside its range, a value that is
// not a number; or when a value lies outside the limits its parameter dialog holds it to
// (*why then names it, else it is left empty).
bool ReadSimImage(const std::string& bytes, CSimMechanism& m, std::string* why = nullptr);

// The first `count` characters of a UTF-8 text (the edit box hands over 198).
std::string FirstChars(const std::string& utf8, std::size_t count);

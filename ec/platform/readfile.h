// Reading the files the program finds in its folder and is handed by name: only regular
// files are read. A folder, a fifo, a device or a socket under such a name, a file that
// cannot be read or one far larger than the reader expects gives a clear reason instead of
// a hang (a fifo without a writer, a terminal), an endless read (/dev/zero) or an exception.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

enum class ReadFileStatus {
  Ok,
  Missing,     // no file of that name (nor a link to one)
  NotAFile,    // a folder, fifo, device or socket
  Unreadable,  // the system refuses it (rights, an input/output error)
  TooLarge,    // larger than the reader's limit
};

// Opens path for reading when it is a regular file: the descriptor (close-on-exec, blocking),
// else -1 with the status and a reason such as "it is a folder" or "Permission denied". The
// open does not wait: a fifo is opened without blocking, and refused.
int OpenRegularFile(const std::string& path, ReadFileStatus* status = nullptr, std::string* why = nullptr);
// The same as a buffered stream ("rb"); nullptr when refused.
std::FILE* OpenRegularFileStream(const std::string& path, ReadFileStatus* status = nullptr, std::string* why = nullptr);
// The whole file into bytes (cleared first) when it is a regular file of at most maxBytes.
ReadFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                               std::string* why = nullptr);
// True when something of that name exists, whatever it is (a dangling link included).
bool PathExists(const std::string& path);
// True when something of that name exists and is not a regular file (nor a link to one).
bool IsOtherThanFile(const std::string& path);
// "a folder", "a fifo", "a device", "a socket" or "not a regular file", for a mode of stat.
std::string FileKindText(unsigned mode);
// What stands under the name (through links) when it is not a regular file ("a folder", ...);
// "" for a regular file or nothing.
std::string OtherThanFileText(const std::string& path);

}  // namespace platform

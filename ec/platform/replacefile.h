// Writing a file in place of another. The new bytes go to "<target>.~qevK" (the first free K
// from 0 to 99), which this program holds locked while it writes; Commit puts the new file on
// disk, renames it over the target and puts the rename on disk, so that a power cut leaves
// the old file or the new one, never an empty one. A temporary of that name that no running
// program holds (the leftover of a save that was killed) is removed when the next save of the
// name begins.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

class ReplacementFile {
 public:
  static constexpr int kNames = 100;  // K = 0 .. 99

  explicit ReplacementFile(std::string target) : target_(std::move(target)) {}
  ~ReplacementFile() { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Removes the leftovers of the target's earlier saves and opens a new temporary; false
  // when none could be made (Why() says why).
  bool Open();
  // The open temporary (buffered). nullptr before Open or after Commit / Discard.
  std::FILE* Stream() const { return file_; }
  // Flushes and syncs the temporary, closes it, renames it over the target and syncs the
  // folder. False on any failure (Why()); the temporary is removed then and the target
  // keeps its earlier content.
  bool Commit();
  // Closes and removes an uncommitted temporary.
  void Discard();

  const std::string& TempPath() const { return temp_; }
  // The error number of the last failure (0 none) and a sentence on it.
  int Error() const { return error_; }
  const std::string& Why() const { return why_; }

  // Removes every "<target>.~qevK" that no running program holds; the count removed.
  static int RemoveStaleTemporaries(const std::string& target);
  static std::string TemporaryName(const std::string& target, int k);

 private:
  bool Fail(int error, std::string why);
  std::string target_, temp_, why_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

// Sends a file that is being written to the disk piece by piece as it grows, so that the sync
// that ends a safe replace waits only for the last pieces. With `giveBack` it also waits for the
// older pieces and gives back their cached pages: a long file (a text listing of up to hundreds
// of megabytes) then passes through a few pieces of memory, reused piece after piece, instead of
// filling the page cache with fresh pages (whose first touch costs more per page the more of
// them there are). Without it the pieces stay cached (a data file, at most 64 MiB of points,
// where the waits and the giving back cost more processor time than they save).
class WriteBehind {
 public:
  static constexpr long long kPiece = 8LL << 20;
  explicit WriteBehind(bool giveBack = true) : giveBack_(giveBack) {}
  // The file (an open descriptor) now holds `length` bytes, all handed to the system.
  void Written(int fd, long long length);

 private:
  bool giveBack_;
  long long sent_ = 0;     // bytes whose write to the disk has been started
  long long dropped_ = 0;  // bytes on the disk whose cached pages were given back
};

// Makes SIGXFSZ harmless: a write beyond the file-size limit then fails with EFBIG, which
// the writers report, instead of ending the program in silence.
void IgnoreFileSizeSignal();

}  // namespace platform

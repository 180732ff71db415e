// Writing a file in place of another. The new bytes go to "<target>.~qevK" (the first free K
// from 0 to 99), which this program holds locked while it writes; Commit puts the new file on
// disk, renames it over the target and puts the rename on disk, so that a power cut leaves
// the old file or the new one, never an empty one. A temporary of that name that no running
// program holds (the leftover of a save that was killed) is removed when the next save of the
// name begins.
//
// A target that is a symbolic link is not replaced by the new file: the file the link names is
// (the temporary beside it, in its own folder), and the link stays. The file replaced keeps its
// mode, owner, group and access list (ACL) where this program may give them; what it could not
// keep, and other names of the file (hard links, which keep the earlier data), are listed in
// Notes() for the caller to say.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class ReplacementFile {
 public:
  static constexpr int kNames = 100;  // K = 0 .. 99

  // journal: the save is listed in the program folder's list of saves in progress while it goes
  // on, so that the next start can say what a killed save left (FinishInterruptedSaves); the
  // program's own files (settings, profile) are not listed.
  explicit ReplacementFile(std::string target, bool journal = true) : target_(std::move(target)), journal_(journal) {}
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
  // The file written: the target, or the file its link names.
  const std::string& FinalPath() const { return final_; }
  // The error number of the last failure (0 none) and a sentence on it.
  int Error() const { return error_; }
  const std::string& Why() const { return why_; }
  // What the replaced file did not keep (its owner, group or access list, the data of its other
  // names), one sentence each without a final stop; empty when it kept everything.
  const std::vector<std::string>& Notes() const { return notes_; }
  // After a Commit with notes: "<path> is saved.\n" and each note as a sentence; "" without notes.
  std::string NotesText(const std::string& path) const;

  // Removes every "<target>.~qevK" that no running program holds; the count removed.
  static int RemoveStaleTemporaries(const std::string& target);
  static std::string TemporaryName(const std::string& target, int k);

 private:
  bool Fail(int error, std::string why);
  // Gives the open temporary the owner, group, access list and mode of the file it replaces.
  void KeepAttributes(int fd, const void* earlierStat);
  std::string target_, final_, temp_, why_;
  std::vector<std::string> notes_;
  bool journal_ = true;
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

// The file a name stands for: the name itself, or where its symbolic link (and the links that
// link names, up to 40) points, a relative link taken from the link's folder. "" with the reason
// in `why` for a loop of links.
std::string LinkTarget(const std::string& path, std::string* why = nullptr);
// "it is a link to <where>" when path is a symbolic link, else "".
std::string LinkText(const std::string& path);
// Whether a file can be made under a name where none is yet (through a link, where the link
// points): a new empty file is made there and removed again, never one that was there; false with
// the system's reason in `why`.
bool CanCreateFile(const std::string& path, std::string* why = nullptr);

// Writes bytes as the whole file at path through a ReplacementFile (a failed write keeps what the
// file held); false with the reason in `why`. notKept: ReplacementFile::NotesText, "" when the
// replaced file kept everything.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* why = nullptr,
                    std::string* notKept = nullptr);

// What saves cut short by the program's end (a kill, a power cut) left, looked after at the next
// start by the program that holds its folder: a temporary still being written is removed (its
// target keeps what it held); one that was whole replaces its target where that target is empty
// or missing (nothing is lost), else it stays beside it. One sentence per save, to be said.
std::vector<std::string> FinishInterruptedSaves();
// The list of saves in progress, in the program folder (present only while a save goes on, or
// after one was cut short).
std::string SaveJournalPath();

// Makes SIGXFSZ harmless: a write beyond the file-size limit then fails with EFBIG, which
// the writers report, instead of ending the program in silence.
void IgnoreFileSizeSignal();

}  // namespace platform

// Replacing a file through a locked temporary beside it (replacefile.h).
#include "platform/replacefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/keepfile.h"
#include "platform/paths.h"
#include "platform/readfile.h"

namespace platform {

namespace {
// The replaced file, held open over the rename and closed on a thread of its own afterwards:
// its blocks are freed when the last descriptor goes, which on a file system that discards
// freed blocks on the disk at once (online discard) takes some 30 ms per 64 MiB, none of it
// needed for the new file to be safe. One close at a time; the last is waited for at exit.
class OldFileCloser {
 public:
  ~OldFileCloser() { Wait(); }
  void Close(int fd) {
    Wait();
    try {
      thread_ = std::thread([fd] { ::close(fd); });
      owner_ = ::getpid();
    } catch (...) {
      ::close(fd);
    }
  }

 private:
  void Wait() {
    if (!thread_.joinable()) return;
    if (owner_ == ::getpid()) thread_.join();
    else thread_.detach();  // a forked child has no such thread
  }
  std::thread thread_;
  pid_t owner_ = 0;
};

OldFileCloser& Closer() {
  static OldFileCloser closer;
  return closer;
}

// True when path still names the file open on fd (nobody removed or replaced it meanwhile).
bool StillNames(int fd, const std::string& path) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

std::string ReplacementFile::TemporaryName(const std::string& target, int k) {
  // A name that fits the folder fits with its suffix too: a long one gives up the end of its
  // name (whole characters) so that every name the folder takes can be saved.
  const std::string suffix = ".~qev" + std::to_string(k);
  const std::string dir = DirName(target);
  long most = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  if (most <= 0) most = 255;
  const std::string base = BaseName(target);
  const std::size_t room =
      static_cast<std::size_t>(most) > suffix.size() ? static_cast<std::size_t>(most) - suffix.size() : 1;
  if (base.size() <= room) return target + suffix;
  std::size_t cut = room;
  while (cut > 1 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  return target.substr(0, target.size() - base.size()) + base.substr(0, cut) + suffix;
}

int ReplacementFile::RemoveStaleTemporaries(const std::string& target) {
  int removed = 0;
  for (int k = 0; k < kNames; ++k) {
    const std::string name = TemporaryName(target, k);
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // A running save holds its temporary locked: only a file nobody holds is a leftover.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNames(fd, name) &&
        ::unlink(name.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

bool ReplacementFile::Fail(int error, std::string why) {
  error_ = error ? error : EIO;
  why_ = std::move(why);
  return false;
}

bool ReplacementFile::Open() {
  Discard();
  error_ = 0;
  why_.clear();
  // A folder, fifo or device under the name keeps it: the file is not put in its place.
  struct stat st;
  const bool earlier = ::stat(target_.c_str(), &st) == 0;
  if (earlier && !S_ISREG(st.st_mode))
    return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, BaseName(target_) + " is " + FileKindText(st.st_mode));
  // A file its owner made read-only is kept, even where the folder would let it be replaced
  // (and for the administrator, whom no permission stops).
  if (earlier && ((st.st_mode & S_IWUSR) == 0 || ::access(target_.c_str(), W_OK) != 0))
    return Fail(EACCES, BaseName(target_) + " is read-only");
  RemoveStaleTemporaries(target_);
  for (int k = 0; k < kNames; ++k) {
    const std::string name = TemporaryName(target_, k);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // held by a save still running
      return Fail(errno, std::strerror(errno));
    }
    // Locked before anything is written; a leftover remover that took the new file between
    // its creation and the lock has removed it, and the next name is tried.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNames(fd, name)) {
      ::close(fd);
      continue;
    }
    if (earlier) (void)::fchmod(fd, st.st_mode & 07777);  // the file replaced keeps its mode
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      const int e = errno;
      ::unlink(name.c_str());
      ::close(fd);
      return Fail(e, std::strerror(e));
    }
    temp_ = name;
    return true;
  }
  return Fail(EEXIST, "every temporary name from " + BaseName(TemporaryName(target_, 0)) + " to " +
                          BaseName(TemporaryName(target_, kNames - 1)) + " is held by a save still running");
}

bool ReplacementFile::Commit() {
  if (!file_) return Fail(EBADF, std::strerror(EBADF));
  const int fd = ::fileno(file_);
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) || ::fsync(fd) != 0) {
    const int e = errno ? errno : EIO;
    Discard();
    return Fail(e, std::strerror(e));
  }
  // The file replaced, when it is a plain file of its own (see OldFileCloser).
  int old = ::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (old >= 0 && (::fstat(old, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) ::close(old), old = -1;
  // Renamed while still locked, so that no leftover remover can take it first.
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int e = errno;
    if (old >= 0) ::close(old);
    Discard();
    return Fail(e, std::strerror(e));
  }
  std::fclose(file_);
  file_ = nullptr;
  temp_.clear();
  const std::string dir = DirName(target_);
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  if (old >= 0) Closer().Close(old);
  return true;
}

void ReplacementFile::Discard() {
  if (!file_) return;
  ::unlink(temp_.c_str());  // while still held
  std::fclose(file_);
  file_ = nullptr;
  temp_.clear();
}

void WriteBehind::Written(int fd, long long length) {
  while (length - sent_ >= kPiece) {
    ::sync_file_range(fd, sent_, kPiece, SYNC_FILE_RANGE_WRITE);
    sent_ += kPiece;
  }
  // Two pieces stay on their way to the disk while the next is written; an older one is waited
  // for (the disk has had the time of two pieces for it) and its pages go back.
  while (giveBack_ && sent_ - dropped_ > 2 * kPiece) {
    ::sync_file_range(fd, dropped_, kPiece,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    ::posix_fadvise(fd, dropped_, kPiece, POSIX_FADV_DONTNEED);
    dropped_ += kPiece;
  }
}

std::string ClaimFreeName(const std::string& stem, const std::string& ext, std::string* why) {
  for (int k = 1; k < 1000; ++k) {
    const std::string name = stem + (k > 1 ? " (" + std::to_string(k) + ")" : std::string()) + ext;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) {
      if (why) *why = std::strerror(errno);
      return {};
    }
  }
  if (why) *why = "every name from " + BaseName(stem + ext) + " to " + BaseName(stem + " (999)" + ext) + " is taken";
  return {};
}

std::string MoveAside(const std::string& path, const std::string& label, std::string* why) {
  const std::string name = BaseName(path);
  const auto dot = name.rfind('.');
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  const std::string stem = path.substr(0, path.size() - ext.size()) + " (" + label + ")";
  const std::string aside = ClaimFreeName(stem, ext, why);
  if (aside.empty()) return {};
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    if (why) *why = std::strerror(errno);
    std::remove(aside.c_str());
    return {};
  }
  return aside;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform

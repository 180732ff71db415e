// Replacing a file through a locked temporary beside it (replacefile.h).
#include "platform/replacefile.h"

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/folderlock.h"
#include "platform/keepfile.h"
#include "platform/paths.h"
#include "platform/readfile.h"

namespace platform {

namespace {
// The replaced file, held open over the rename and closed on a thread of its own afterwards:
// its blocks are freed when the last descriptor goes, which on a file system that discards
// freed blocks on the disk at once (online discard) takes some 30 ms per 64 MiB, none of it
// needed for the new file to be safe. One close at a time; the last is waited for at exit, and
// by a fork: a child made while the thread runs would keep every lock the thread held then (the
// allocator's among them) held for good, and wait on it forever.
class OldFileCloser {
 public:
  OldFileCloser() { ::pthread_atfork(BeforeFork, nullptr, nullptr); }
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
  static void BeforeFork();
  std::thread thread_;
  pid_t owner_ = 0;
};

OldFileCloser& Closer() {
  static OldFileCloser closer;
  return closer;
}

void OldFileCloser::BeforeFork() { Closer().Wait(); }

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

namespace {
constexpr const char* kAclName = "system.posix_acl_access";

// The saves in progress of this program, one line each in the journal: "writing" or "whole", the
// temporary and the target, separated by tabs. Written anew at every change (no sync: it serves
// a killed program, whose written bytes the system keeps), removed when no save goes on. Only the
// program that holds its folder keeps it.
class SaveJournal {
 public:
  void Set(const std::string& temp, const std::string& target, const char* state) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& e : entries_)
      if (e.temp == temp) {
        e.state = state;
        return Write();
      }
    entries_.push_back({state, temp, target});
    Write();
  }
  void Drop(const std::string& temp) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto n = entries_.size();
    std::erase_if(entries_, [&](const Entry& e) { return e.temp == temp; });
    if (entries_.size() != n) Write();
  }

 private:
  struct Entry {
    std::string state, temp, target;
  };
  void Write() {
    const std::string path = SaveJournalPath();
    if (!OwnsFolder(DirName(path))) return;
    if (entries_.empty()) {
      struct stat st;
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
      return;
    }
    std::string text;
    for (const Entry& e : entries_) text += e.state + "\t" + e.temp + "\t" + e.target + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  }
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

SaveJournal& Journal() {
  static SaveJournal journal;
  return journal;
}

std::string UserName(uid_t uid) {
  struct passwd pw, *found = nullptr;
  char buf[4096];
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
  return "user " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  struct group gr, *found = nullptr;
  char buf[4096];
  if (::getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found) return found->gr_name;
  return "group " + std::to_string(gid);
}
}  // namespace

std::string LinkTarget(const std::string& path, std::string* why) {
  std::string name = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::string to(4096, '\0');
    const ssize_t n = ::readlink(name.c_str(), to.data(), to.size());
    if (n < 0 || static_cast<std::size_t>(n) >= to.size()) return name;
    to.resize(static_cast<std::size_t>(n));
    name = !to.empty() && to[0] == '/' ? to : JoinPath(DirName(name), to);
  }
  if (why) *why = BaseName(path) + " is a link that leads to itself";
  return {};
}

std::string LinkText(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
  std::string to(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
  to.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return "it is a link to " + to;
}

bool CanCreateFile(const std::string& path, std::string* why) {
  const std::string name = LinkTarget(path, why);
  if (name.empty()) return false;
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

void ReplacementFile::KeepAttributes(int fd, const void* earlierStat) {
  const struct stat& st = *static_cast<const struct stat*>(earlierStat);
  const std::string name = BaseName(final_);
  // Owner and group first: a change of owner clears the set-user and set-group bits the mode gives.
  struct stat now;
  if (::fstat(fd, &now) == 0 && (now.st_uid != st.st_uid || now.st_gid != st.st_gid) &&
      ::fchown(fd, st.st_uid, st.st_gid) != 0) {
    const bool group = now.st_gid == st.st_gid || ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
    if (now.st_uid != st.st_uid)
      notes_.push_back(name + " now belongs to " + UserName(now.st_uid) + ", not to " + UserName(st.st_uid) +
                       " as before: only the administrator may give a file to another user");
    if (!group) notes_.push_back(name + " could not keep its group " + GroupName(st.st_gid));
  }
  // The access list, where the file had one beyond its mode.
  const ssize_t size = ::getxattr(final_.c_str(), kAclName, nullptr, 0);
  if (size > 0) {
    std::vector<char> acl(static_cast<std::size_t>(size));
    const ssize_t n = ::getxattr(final_.c_str(), kAclName, acl.data(), acl.size());
    if (n <= 0 || ::fsetxattr(fd, kAclName, acl.data(), static_cast<std::size_t>(n), 0) != 0) {
      const int e = n <= 0 ? EIO : errno;
      notes_.push_back(name + " could not keep its access list (ACL): " + std::strerror(e));
    }
  }
  // The mode last: it also gives the access list the mask the file had.
  (void)::fchmod(fd, st.st_mode & 07777);
  if (st.st_nlink == 2)
    notes_.push_back(name + " has another name (a hard link to the same file), which keeps the earlier data");
  else if (st.st_nlink > 2)
    notes_.push_back(name + " has " + std::to_string(st.st_nlink - 1) +
                     " other names (hard links to the same file), which keep the earlier data");
}

std::string ReplacementFile::NotesText(const std::string& path) const {
  if (notes_.empty()) return {};
  std::string text = path + " is saved.";
  for (const std::string& n : notes_) text += "\n" + n + ".";
  return text;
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
  notes_.clear();
  // Through a link, the file it names is replaced, in its own folder; the link stays.
  std::string loop;
  final_ = LinkTarget(target_, &loop);
  if (final_.empty()) return Fail(ELOOP, loop);
  // A folder, fifo or device under the name keeps it: the file is not put in its place.
  struct stat st;
  const bool earlier = ::stat(final_.c_str(), &st) == 0;
  if (earlier && !S_ISREG(st.st_mode))
    return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, BaseName(final_) + " is " + FileKindText(st.st_mode));
  // A file its owner made read-only is kept, even where the folder would let it be replaced
  // (and for the administrator, whom no permission stops).
  if (earlier && ((st.st_mode & S_IWUSR) == 0 || ::access(final_.c_str(), W_OK) != 0))
    return Fail(EACCES, BaseName(final_) + " is read-only");
  RemoveStaleTemporaries(final_);
  for (int k = 0; k < kNames; ++k) {
    const std::string name = TemporaryName(final_, k);
    // Readable by its owner alone until it has the earlier file's owner and mode.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, earlier ? 0600 : 0666);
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
    if (earlier) KeepAttributes(fd, &st);
    if (journal_) Journal().Set(name, final_, "writing");
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
      const int e = errno;
      ::unlink(name.c_str());
      ::close(fd);
      if (journal_) Journal().Drop(name);
      return Fail(e, std::strerror(e));
    }
    temp_ = name;
    return true;
  }
  return Fail(EEXIST, "every temporary name from " + BaseName(TemporaryName(final_, 0)) + " to " +
                          BaseName(TemporaryName(final_, kNames - 1)) + " is held by a save still running");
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
  // Whole on the disk: a program killed from here on leaves a temporary that can take its place.
  if (journal_) Journal().Set(temp_, final_, "whole");
  // The file replaced, when it is a plain file of its own (see OldFileCloser).
  int old = ::open(final_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (old >= 0 && (::fstat(old, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) ::close(old), old = -1;
  // Renamed while still locked, so that no leftover remover can take it first.
  if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
    const int e = errno;
    if (old >= 0) ::close(old);
    Discard();
    return Fail(e, std::strerror(e));
  }
  std::fclose(file_);
  file_ = nullptr;
  if (journal_) Journal().Drop(temp_);
  temp_.clear();
  const std::string dir = DirName(final_);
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
  if (journal_) Journal().Drop(temp_);
  temp_.clear();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* why, std::string* notKept) {
  ReplacementFile out(path);
  bool ok = out.Open();
  if (ok && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) {
    const int e = errno ? errno : EIO;
    out.Discard();
    if (why) *why = std::strerror(e);
    return false;
  }
  ok = ok && out.Commit();
  if (!ok && why) *why = out.Why();
  if (ok && notKept) *notKept = out.NotesText(path);
  return ok;
}

std::string SaveJournalPath() { return ReplaceExtension(ProgramPath(), ".saving"); }

std::vector<std::string> FinishInterruptedSaves() {
  std::vector<std::string> said;
  const std::string path = SaveJournalPath();
  if (!OwnsFolder(DirName(path))) return said;
  std::string text;
  if (ReadRegularFile(path, 1 << 20, text) != ReadFileStatus::Ok) return said;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t lf = text.find('\n', from);
    if (lf == std::string::npos) lf = text.size();
    const std::string line = text.substr(from, lf - from);
    from = lf + 1;
    const std::size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    const std::string state = line.substr(0, t1), temp = line.substr(t1 + 1, t2 - t1 - 1), target = line.substr(t2 + 1);
    // Only a temporary of this program's saves, that no running program holds.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st, tt;
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      StillNames(fd, temp) && DirName(temp) == DirName(target) &&
                      BaseName(temp).find(".~qev") != std::string::npos;
    if (!ours) {
      ::close(fd);
      continue;
    }
    const bool targetThere = ::stat(target.c_str(), &tt) == 0;
    if (state != "whole") {
      ::unlink(temp.c_str());
      said.push_back("A save of " + target + " was cut short when the program ended: " +
                     (targetThere ? "the file keeps what it held" : "no file was made") +
                     ", and the part written was removed.");
    } else if (!targetThere || (S_ISREG(tt.st_mode) && tt.st_size == 0)) {
      const int moved = std::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
      if (moved == 0)
        said.push_back("A save of " + target + " was cut short when the program ended, its data whole: they are now in " +
                       target + ".");
      else
        said.push_back("A save of " + target + " was cut short when the program ended: its data are whole in " + temp +
                       " (" + std::strerror(moved) + ").");
    } else {
      said.push_back("A save of " + target + " was cut short when the program ended: its new data are whole in " +
                     temp + ", and " + BaseName(target) + " keeps the data it held.");
    }
    ::close(fd);
  }
  ::unlink(path.c_str());
  return said;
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

/*
 * Holds an flock on one folder at a time through an open descriptor, in a static record guarded by
 * a mutex. Claiming and asking both go through Take, so a refused claim is tried again at each
 * later question.
 */
#include "platform/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/paths.h"

namespace platform {

namespace {
struct Held {
  std::mutex mutex;
  bool claimed = false;
  std::string dir;
  int fd = -1;
};
Held& TheHeld() {
  static Held held;
  return held;
}

bool Take(Held& h, const std::string& dir) {
  const std::string name = ResolvedPath(dir.empty() ? "." : dir);
  // An flock belongs to its open descriptor: locking the same folder through a second one would be
  // refused by our own lock.
  if (h.fd >= 0 && h.dir == name) return true;
  // The lock is on the folder itself: no file is added to it, and a read-only folder locks too.
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return e != EWOULDBLOCK;
  }
  // The old folder is let go only once the new one is locked.
  if (h.fd >= 0) ::close(h.fd);
  h.fd = fd;
  h.dir = name;
  return true;
}
}  // namespace

bool ClaimFolder(const std::string& dir) {
  Held& h = TheHeld();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.claimed = true;
  return Take(h, dir);
}

bool OwnsFolder(const std::string& dir) {
  Held& h = TheHeld();
  std::lock_guard<std::mutex> lock(h.mutex);
  return !h.claimed || Take(h, dir);
}

void ReleaseFolder() {
  Held& h = TheHeld();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (h.fd >= 0) ::close(h.fd);
  h.fd = -1;
  h.dir.clear();
  h.claimed = false;
}

}  // namespace platform

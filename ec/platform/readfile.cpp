#include "platform/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/text.h"

namespace platform {

namespace {
void Say(ReadFileStatus* status, std::string* why, ReadFileStatus s, std::string text) {
  if (status) *status = s;
  if (why) *why = std::move(text);
}
}  // namespace

std::string FileKindText(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsOtherThanFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode);
}

std::string OtherThanFileText(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return FileKindText(st.st_mode);
}

int OpenRegularFile(const std::string& path, ReadFileStatus* status, std::string* why) {
  // Looked at before the open: opening a device can act on it (a terminal, a tape).
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    const int e = errno;
    Say(status, why, e == ENOENT || e == ENOTDIR ? ReadFileStatus::Missing : ReadFileStatus::Unreadable,
        std::strerror(e));
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    Say(status, why, ReadFileStatus::NotAFile, "it is " + FileKindText(st.st_mode));
    return -1;
  }
  // Non-blocking, so that a fifo put under the name since the look never holds the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    Say(status, why, e == ENOENT ? ReadFileStatus::Missing : ReadFileStatus::Unreadable, std::strerror(e));
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Say(status, why, ReadFileStatus::NotAFile, "it is " + FileKindText(st.st_mode));
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  Say(status, why, ReadFileStatus::Ok, {});
  return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path, ReadFileStatus* status, std::string* why) {
  const int fd = OpenRegularFile(path, status, why);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int e = errno;
    ::close(fd);
    Say(status, why, ReadFileStatus::Unreadable, std::strerror(e));
  }
  return f;
}

ReadFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string* why) {
  bytes.clear();
  ReadFileStatus status = ReadFileStatus::Ok;
  const int fd = OpenRegularFile(path, &status, why);
  if (fd < 0) return status;
  struct stat st;
  if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    Say(&status, why, ReadFileStatus::TooLarge,
        Format("it holds %lld bytes, more than the %zu it can hold", static_cast<long long>(st.st_size), maxBytes));
    return status;
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // Read to the end the file has now (it may have grown or shrunk since the look), never
  // past the limit.
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() >= maxBytes) break;
      // At the size of the look: one byte more tells a file that grew from its end, without
      // making room (a copy of the whole) for bytes that are not there.
      char more;
      const ssize_t n = ::read(fd, &more, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) break;
        const int e = errno;
        ::close(fd);
        bytes.clear();
        Say(&status, why, ReadFileStatus::Unreadable, std::strerror(e));
        return status;
      }
      bytes.resize(std::min(maxBytes, bytes.size() + 65536));
      bytes[got++] = more;
      continue;
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      bytes.clear();
      Say(&status, why, ReadFileStatus::Unreadable, std::strerror(e));
      return status;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (why) why->clear();
  return ReadFileStatus::Ok;
}

}  // namespace platform

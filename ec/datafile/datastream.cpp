// Buffered byte streams of the data file object.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "datafile/datafile.h"
#include "platform/readfile.h"

void ReleaseCachedPages(const std::string& path) {
  // Not blocking: a named pipe must not wait here for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void DataStream::NoteError() {
  failed_ = true;
  if (!error_) error_ = errno ? errno : EIO;
}

bool DataStream::OpenRead(const std::string& path, platform::ReadFileStatus* status, std::string* why) {
  Close();
  error_ = 0;
  // Regular files only: a fifo would hold the open, a device would never end.
  file_ = platform::OpenRegularFileStream(path, status, why);
  if (!file_) return false;
  writing_ = false;
  short_ = failed_ = false;
  if (!rbuf_) rbuf_.reset(new unsigned char[kReadChunk]);
  buf_ = rbuf_.get();
  avail_ = pos_ = 0;
  remaining_ = 0;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    long size = std::ftell(file_);
    if (size > 0) remaining_ = static_cast<std::uint64_t>(size);
    std::fseek(file_, 0, SEEK_SET);
  }
  return true;
}

void DataStream::OpenWrite(std::FILE* f) {
  Close();
  error_ = 0;
  behind_ = platform::WriteBehind(false);  // started only: a data file stays in the cache
  file_ = f;
  owned_ = false;
  writing_ = true;
  short_ = failed_ = false;
  if (!wbuf_) wbuf_.reset(new unsigned char[kChunk]);
  pos_ = 0;
}

void DataStream::OpenMemory(const void* data, std::size_t size) {
  Close();
  mem_ = static_cast<const unsigned char*>(data);
  if (!mem_) mem_ = reinterpret_cast<const unsigned char*>("");
  buf_ = mem_;
  avail_ = size;
  pos_ = 0;
  remaining_ = size;
  writing_ = false;
  short_ = failed_ = false;
}

bool DataStream::Close() {
  bool ok = !failed_;
  if (file_) {
    if (writing_ && pos_ > 0) {
      errno = 0;
      if (std::fwrite(wbuf_.get(), 1, pos_, file_) != pos_) ok = false, NoteError();
    }
    errno = 0;
    if (owned_ ? std::fclose(file_) != 0 : writing_ && std::fflush(file_) != 0) ok = false, NoteError();
  }
  file_ = nullptr;
  owned_ = true;
  mem_ = nullptr;
  buf_ = nullptr;
  avail_ = pos_ = 0;
  writing_ = false;
  if (!ok) failed_ = true;
  return ok;
}

bool DataStream::Fill() {
  if (!file_ || writing_) return false;
  avail_ = std::fread(rbuf_.get(), 1, kReadChunk, file_);
  pos_ = 0;
  return avail_ > 0;
}

void DataStream::ReadSlow(void* dst, std::size_t n) {
  auto* out = static_cast<unsigned char*>(dst);
  while (n > 0) {
    if (pos_ >= avail_) {
      // Large reads go straight into the target.
      if (file_ && !writing_ && n >= kReadChunk) {
        std::size_t got = std::fread(out, 1, n, file_);
        remaining_ -= std::min<std::uint64_t>(remaining_, got);
        if (got < n) short_ = true;
        return;
      }
      if (!Fill()) {
        short_ = true;
        return;
      }
    }
    std::size_t k = std::min(n, avail_ - pos_);
    std::memcpy(out, buf_ + pos_, k);
    pos_ += k;
    out += k;
    n -= k;
    remaining_ -= std::min<std::uint64_t>(remaining_, k);
  }
}

void DataStream::WriteSlow(const void* src, std::size_t n) {
  if (!file_ || !writing_) {
    failed_ = true;
    return;
  }
  const auto* in = static_cast<const unsigned char*>(src);
  if (pos_ > 0 && n > kChunk - pos_) {
    errno = 0;
    if (std::fwrite(wbuf_.get(), 1, pos_, file_) != pos_) NoteError();
    pos_ = 0;
  }
  if (n >= kChunk) {
    // Long runs (the point arrays) go straight to the file in pieces, sent on their way to the
    // disk as they are written (platform::WriteBehind): the sync of the safe replace then finds
    // them mostly done, and the disk works while the next piece is copied.
    constexpr std::size_t kPiece = static_cast<std::size_t>(platform::WriteBehind::kPiece);
    while (n > 0 && !failed_) {
      const std::size_t k = std::min(n, kPiece);
      errno = 0;
      if (std::fwrite(in, 1, k, file_) != k || std::fflush(file_) != 0) {
        NoteError();
      } else {
        const off_t length = ::lseek(::fileno(file_), 0, SEEK_CUR);
        if (length >= 0) behind_.Written(::fileno(file_), length);
      }
      in += k;
      n -= k;
    }
    return;
  }
  std::memcpy(wbuf_.get() + pos_, in, n);
  pos_ += n;
}

bool DataStream::GetByte(unsigned char& c) {
  if (pos_ >= avail_ && !Fill()) return false;
  c = buf_[pos_++];
  if (remaining_) --remaining_;
  return true;
}

// Buffered byte streams of the data file object.
#include <algorithm>

#include "datafile/datafile.h"

bool DataStream::OpenRead(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  writing_ = false;
  short_ = failed_ = false;
  rbuf_.resize(kChunk);
  buf_ = rbuf_.data();
  avail_ = pos_ = 0;
  remaining_ = 0;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    long size = std::ftell(file_);
    if (size > 0) remaining_ = static_cast<std::uint64_t>(size);
    std::fseek(file_, 0, SEEK_SET);
  }
  return true;
}

bool DataStream::OpenWriteNew(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wbx");
  if (!file_) return false;
  writing_ = true;
  short_ = failed_ = false;
  wbuf_.resize(kChunk);
  pos_ = 0;
  return true;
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
      if (std::fwrite(wbuf_.data(), 1, pos_, file_) != pos_) ok = false;
    }
    if (std::fclose(file_) != 0) ok = false;
  }
  file_ = nullptr;
  mem_ = nullptr;
  buf_ = nullptr;
  avail_ = pos_ = 0;
  writing_ = false;
  if (!ok) failed_ = true;
  return ok;
}

bool DataStream::Fill() {
  if (!file_ || writing_) return false;
  avail_ = std::fread(rbuf_.data(), 1, rbuf_.size(), file_);
  pos_ = 0;
  return avail_ > 0;
}

void DataStream::ReadSlow(void* dst, std::size_t n) {
  auto* out = static_cast<unsigned char*>(dst);
  while (n > 0) {
    if (pos_ >= avail_) {
      // Large reads go straight into the target.
      if (file_ && !writing_ && n >= kChunk) {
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
    if (std::fwrite(wbuf_.data(), 1, pos_, file_) != pos_) failed_ = true;
    pos_ = 0;
  }
  if (n >= kChunk) {
    if (std::fwrite(in, 1, n, file_) != n) failed_ = true;
    return;
  }
  std::memcpy(wbuf_.data() + pos_, in, n);
  pos_ += n;
}

bool DataStream::GetByte(unsigned char& c) {
  if (pos_ >= avail_ && !Fill()) return false;
  c = buf_[pos_++];
  if (remaining_) --remaining_;
  return true;
}

// Owned, zeroed blocks in place of the system's movable global memory. An
// allocation that fails is reported by the caller, never thrown.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace platform {

template <typename T>
class Block {
 public:
  Block() = default;
  explicit Block(size_t count) { Allocate(count); }
  ~Block() { Free(); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  Block(Block&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
  Block& operator=(Block&& o) noexcept {
    if (this != &o) {
      Free();
      p_ = std::exchange(o.p_, nullptr);
      n_ = std::exchange(o.n_, 0);
    }
    return *this;
  }
  // Zero-filled; false (and an empty block) when the memory cannot be had.
  bool Allocate(size_t count) {
    Free();
    if (count == 0) return true;
    if (count > static_cast<size_t>(-1) / sizeof(T)) return false;
    p_ = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!p_) return false;
    n_ = count;
    return true;
  }
  void Free() {
    std::free(p_);
    p_ = nullptr;
    n_ = 0;
  }
  void Zero() {
    if (p_) std::memset(static_cast<void*>(p_), 0, n_ * sizeof(T));
  }
  T* data() { return p_; }
  const T* data() const { return p_; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }
  T* begin() { return p_; }
  T* end() { return p_ + n_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
};

}  // namespace platform

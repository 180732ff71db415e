// Owned, zeroed blocks in place of the system's movable global memory. An
// allocation that fails is reported by the caller, never thrown.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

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

// Blocks of ended owners kept for the next one: a fresh block of many megabytes
// costs a page fault per page on its first use, a kept one does not. At most
// `keep` blocks are kept, the largest first. One user-interface thread uses it.
template <typename T>
class BlockPool {
 public:
  explicit BlockPool(size_t keep) : keep_(keep) {}
  // A zeroed block of exactly `count` elements: a kept one when there is one, else new.
  bool Take(Block<T>& b, size_t count) {
    for (size_t k = 0; k < kept_.size(); ++k) {
      if (kept_[k].size() != count) continue;
      b = std::move(kept_[k]);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(k));
      b.Zero();
      return true;
    }
    return b.Allocate(count);
  }
  // Takes the block back (it is left empty).
  void Give(Block<T>& b) {
    if (b.empty()) return;
    size_t at = 0;
    while (at < kept_.size() && kept_[at].size() >= b.size()) ++at;
    kept_.insert(kept_.begin() + static_cast<std::ptrdiff_t>(at), std::move(b));
    if (kept_.size() > keep_) kept_.pop_back();
    b.Free();
  }
  void Clear() { kept_.clear(); }

 private:
  size_t keep_;
  std::vector<Block<T>> kept_;
};

}  // namespace platform

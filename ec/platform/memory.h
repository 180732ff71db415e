// Owned, zeroed blocks in place of the system's movable global memory. An
// allocation that fails is reported by the caller, never thrown.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// Blocks of many megabytes come straight from the system as fresh zero pages, in
// 2 MiB pages where the system offers them: the first touch of a data set of
// millions of points then takes a few hundred page faults, not tens of thousands.
// (Under the address sanitizer every block stays on the checked heap.)
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMappedBlockBytes = static_cast<size_t>(-1);
#else
constexpr size_t kMappedBlockBytes = size_t{4} << 20;
#endif
constexpr size_t kLargePage = size_t{2} << 20;

inline size_t MappedBytes(size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

// Zeroed memory of at least bytes (rounded up to large pages), aligned to a large
// page; nullptr when it cannot be had.
inline void* MapZeroed(size_t bytes) {
  const size_t size = MappedBytes(bytes);
  void* raw = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Keep the aligned part only.
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (at + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > at) munmap(raw, aligned - at);
  if (at + kLargePage > aligned) munmap(reinterpret_cast<void*>(aligned + size), at + kLargePage - aligned);
  void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(p, size, MADV_HUGEPAGE);
#endif
  return p;
}
inline void Unmap(void* p, size_t bytes) { munmap(p, MappedBytes(bytes)); }
// Zeroes memory from MapZeroed of at least bytes. Only the pages an owner has touched are written
// with zeros (they stay with the process, for the next owner to write); the others are given back
// to the system, which hands out zero pages at their first touch. So zeroing a block costs what
// its last owner touched, not its size. false when the system refused (nothing is then known).
bool ZeroMapped(void* p, size_t bytes);
// Zeroes [p, p + bytes) of private anonymous memory (a block from MapZeroed, or the heap's): its
// whole pages are given back to the system (zero at their next touch), so a long stretch costs a
// call, not a pass over its length.
void ZeroMappedRange(void* p, size_t bytes);
// Below this many bytes a stretch is simply written with zeros.
constexpr size_t kZeroPagesFrom = size_t{1} << 16;
// count floats at p zeroed so (short stretches written with zeros).
inline void ZeroFloats(float* p, size_t count) {
  if (count * sizeof(float) >= kZeroPagesFrom) ZeroMappedRange(p, count * sizeof(float));
  else std::memset(static_cast<void*>(p), 0, count * sizeof(float));
}

// An allocator for vectors of plain numbers whose memory comes zeroed from the system (large
// pages for large vectors) and whose new elements are not written again: a vector of millions
// of values that the next step overwrites costs no pass of zeros. Zero in memory never used
// before only: a vector that shrinks and grows again keeps the old values in its capacity.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T) - kLargePage) throw std::bad_alloc();
    void* p = n * sizeof(T) >= kMappedBlockBytes ? MapZeroed(n * sizeof(T)) : std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) >= kMappedBlockBytes) Unmap(p, n * sizeof(T));
    else std::free(p);
  }
  // Value-initialised elements are left as the zeroed memory holds them.
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
};

// The process's count of block contents: each block that was written since its generation was
// last asked for gets the next number (see Block::Generation).
inline std::uint64_t NextBlockGeneration() {
  static std::uint64_t count = 0;
  return ++count;
}

template <typename T>
class Block {
 public:
  Block() = default;
  explicit Block(size_t count) { Allocate(count); }
  ~Block() { Free(); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  Block(Block&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) { o.written_ = true; }
  Block& operator=(Block&& o) noexcept {
    if (this != &o) {
      Free();
      p_ = std::exchange(o.p_, nullptr);
      n_ = std::exchange(o.n_, 0);
      o.written_ = true;
    }
    return *this;
  }
  // Zero-filled; false (and an empty block) when the memory cannot be had.
  bool Allocate(size_t count) {
    Free();
    if (count == 0) return true;
    if (count > static_cast<size_t>(-1) / sizeof(T) - kLargePage) return false;
    p_ = static_cast<T*>(count * sizeof(T) >= kMappedBlockBytes ? MapZeroed(count * sizeof(T))
                                                                 : std::calloc(count, sizeof(T)));
    if (!p_) return false;
    n_ = count;
    return true;
  }
  void Free() {
    written_ = true;
    if (p_ && n_ * sizeof(T) >= kMappedBlockBytes) Unmap(p_, n_ * sizeof(T));
    else std::free(p_);
    p_ = nullptr;
    n_ = 0;
  }
  void Zero() {
    written_ = true;
    if (!p_) return;
    if (n_ * sizeof(T) < kMappedBlockBytes || !ZeroMapped(p_, n_ * sizeof(T)))
      std::memset(static_cast<void*>(p_), 0, n_ * sizeof(T));
  }
  // Every way to the elements that allows writing them counts as a write (whether or not it
  // writes): readers use the const overloads.
  T* data() { return written_ = true, p_; }
  const T* data() const { return p_; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T& operator[](size_t i) { return written_ = true, p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }
  T* begin() { return written_ = true, p_; }
  T* end() { return written_ = true, p_ + n_; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }
  // A number that changes whenever the contents may have changed: a new number after any
  // write access since it was last asked for, never the number of another block. Whoever
  // keeps something worked out from the contents keeps this number with it; a pointer taken
  // for writing and written through after the number was asked for is not seen, so writers
  // take their pointers where they write.
  std::uint64_t Generation() const {
    if (written_) generation_ = NextBlockGeneration(), written_ = false;
    return generation_;
  }
  // For a writer that holds a pointer taken through the const overloads.
  void MarkWritten() { written_ = true; }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
  mutable bool written_ = true;
  mutable std::uint64_t generation_ = 0;
};

// What a block taken from a pool holds.
enum class Fill { Zero, Overwritten };
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
constexpr bool kScribble = true;
#else
constexpr bool kScribble = false;
#endif

// Blocks of ended owners kept for the next one: a fresh block of many megabytes
// costs a page fault per page on its first use, a kept one does not. At most
// `keep` blocks are kept, the largest first. One user-interface thread uses it.
template <typename T>
class BlockPool {
 public:
  explicit BlockPool(size_t keep) : keep_(keep) {}
  // A block of exactly `count` elements: a kept one when there is one, else new. Fill::Zero
  // gives it zeroed; Fill::Overwritten skips the pass of zeros over a kept block, for a
  // taker that writes every element before anything reads it (checked builds fill such a
  // block with NaN bytes instead, so that a read before the write shows). *zeros, when
  // asked for, tells whether the block holds zeros all the same (new memory does).
  bool Take(Block<T>& b, size_t count, Fill fill = Fill::Zero, bool* zeros = nullptr) {
    bool kept = false;
    for (size_t k = 0; k < kept_.size() && !kept; ++k) {
      if (kept_[k].size() != count) continue;
      b = std::move(kept_[k]);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(k));
      kept = true;
    }
    if (!kept && !b.Allocate(count)) return false;
    bool zero = !kept;
    if (fill == Fill::Zero) {
      if (kept) b.Zero();
      zero = true;
    } else if (kScribble) {
      std::memset(static_cast<void*>(b.data()), 0xFF, b.size() * sizeof(T));
      zero = false;
    }
    if (zeros) *zeros = zero;
    return true;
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

// nk_scratch.h: scratch arrays (doubles, or indices) on the stack for the
// usual small sizes, on the heap past that, for the span extractions,
// blossoms and circle splits that run once per span or arc. Not zeroed.
#pragma once
#include <cstddef>
#include <vector>

template <class T>
class NkScratchOf {
  public:
    explicit NkScratchOf(size_t n) : p_(n <= kLocal ? local_ : (heap_.resize(n), heap_.data())) {}
    NkScratchOf(const NkScratchOf&) = delete;
    NkScratchOf& operator=(const NkScratchOf&) = delete;
    T* data() { return p_; }
    T& operator[](size_t i) { return p_[i]; }

  private:
    static constexpr size_t kLocal = 160;
    T local_[kLocal];
    std::vector<T> heap_;
    T* p_;
};

using NkScratch = NkScratchOf<double>;

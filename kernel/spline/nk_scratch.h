// nk_scratch.h: scratch doubles on the stack for the usual small sizes, on
// the heap past that, for the span extractions and blossoms that run once
// per span of every curve or surface converted. Not zeroed.
#pragma once
#include <cstddef>
#include <vector>

class NkScratch {
  public:
    explicit NkScratch(size_t n) : p_(n <= kLocal ? local_ : (heap_.resize(n), heap_.data())) {}
    NkScratch(const NkScratch&) = delete;
    NkScratch& operator=(const NkScratch&) = delete;
    double* data() { return p_; }
    double& operator[](size_t i) { return p_[i]; }

  private:
    static constexpr size_t kLocal = 160;
    double local_[kLocal];
    std::vector<double> heap_;
    double* p_;
};

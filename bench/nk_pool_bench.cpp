// One-span spline pieces: taking a pooled piece and releasing it, against
// building and freeing one each time; and the heap sort of the kernel.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kernel/nk.h"

namespace nk_pool_bench {

namespace {
struct KernelUp {
    KernelUp() { nk_init(); }
} kernel_up;
}  // namespace

static void BM_PooledCubic(benchmark::State& state)
{
    for (auto _ : state) {
        NK_SPLINE* bs = nk_bs_bez_new(3, 0, 0, 3);
        benchmark::DoNotOptimize(bs);
        nk_bs_bez_free(&bs);
    }
}
BENCHMARK(BM_PooledCubic);

static void BM_BuiltCubic(benchmark::State& state)
{
    for (auto _ : state) {
        NK_SPLINE* bs = nk_bs_bez_bld(3, 0, 3, 0, 0);
        benchmark::DoNotOptimize(bs);
        nk_bs_free(&bs);
    }
}
BENCHMARK(BM_BuiltCubic);

static void BM_SortIdx(benchmark::State& state)
{
    const int n = (int)state.range(0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(0, 1);
    std::vector<double> key(n);
    for (double& k : key)
        k = d(rng);
    std::vector<int> idx(n);
    for (auto _ : state) {
        nk_sort_idx_dbl(key.data(), idx.data(), n);
        benchmark::DoNotOptimize(idx.data());
    }
}
BENCHMARK(BM_SortIdx)->Arg(64)->Arg(4096);

}  // namespace nk_pool_bench

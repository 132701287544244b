// Arc length of the 20-span clamped cubic with points (0.5 i, 2 sin 0.9 i,
// 0) to 1e-6: measured afresh (the cached length dropped before each call)
// and answered from the cache.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/nk_o_fixture.h"

namespace nk_length_bench {

namespace {

NK_CURVE* Wave()
{
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 20, 0, 0, 1);
    std::vector<double> pts;
    for (int i = 0; i < 23; ++i)
        pts.insert(pts.end(), {0.5 * i, 2.0 * std::sin(0.9 * i), 0.0});
    SetPoints(bs, pts);
    nk_set_bs_box(bs);
    return MakeCurve({bs}, 0);
}

void BM_CrvLengthUncached(benchmark::State& state)
{
    NkStart();
    NK_CURVE* crv = Wave();
    int nbad = 0;
    for (auto _ : state) {
        NK_LEN_CACHE* c = (NK_LEN_CACHE*)nk_sub_remove(&crv->bs0->sub, 21);
        nk_len_cache_free(&c);
        benchmark::DoNotOptimize(nk_crv_length(crv, 1e-6, &nbad));
    }
    nk_free_crv(&crv);
}
BENCHMARK(BM_CrvLengthUncached);

void BM_CrvLengthCached(benchmark::State& state)
{
    NkStart();
    NK_CURVE* crv = Wave();
    int nbad = 0;
    nk_crv_length(crv, 1e-6, &nbad);
    for (auto _ : state)
        benchmark::DoNotOptimize(nk_crv_length(crv, 1e-6, &nbad));
    nk_free_crv(&crv);
}
BENCHMARK(BM_CrvLengthCached);

}  // namespace

}  // namespace nk_length_bench

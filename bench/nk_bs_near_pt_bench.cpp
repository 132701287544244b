// The kernel's global nearest point on a spline beside the toolkit's
// closest-point search with a tree built per query: the 100-span cubic and
// 256 targets of the toolkit's closest-point benchmark, and the same curve
// shape over 2000 spans. Before timing, each fixture checks that the
// kernel's distances are no larger than the toolkit's plus 1e-9.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/wavy_curve.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace nk_bs_near_pt_bench {

namespace {

struct Fixture : wavy_curve::WavyCurve {
    NK_SPLINE* bs = nullptr;
    explicit Fixture(int n) : WavyCurve(n)
    {
        nk_init();
        HR_ConvertNurbToNK_SPLINE(&curve, &bs);
        Check();
    }
    // Distances of both searches at every target.
    void Check() const
    {
        int worse = 0;
        for (int q = 0; q < 256; q++) {
            const double* P = &targets[3 * q];
            double tk = 0, th = 0, X[3], Y[3];
            int err = 0;
            nk_bs_near_pt(bs, P, &tk, &err);
            nk_eval_bs_pt(tk, bs, X);
            HR_EvNurbClosestPoint(1, &curve, 0, 100, P, &th);
            HR_EvNurbPoint(&curve, 0, th, Y);
            if (nk_v_dist(X, P, 3) > nk_v_dist(Y, P, 3) + 1e-9)
                ++worse;
        }
        if (worse)
            std::fprintf(stderr, "nk_bs_near_pt farther than the toolkit at %d targets\n", worse);
    }
};

const Fixture& Data(int spans)
{
    static const Fixture f100(100), f2000(2000);
    return spans == 100 ? f100 : f2000;
}

void Kernel(benchmark::State& state, int spans)
{
    const Fixture& f = Data(spans);
    size_t q = 0;
    for (auto _ : state) {
        double t = 0;
        int err = 0;
        nk_bs_near_pt(f.bs, &f.targets[3 * (q % 256)], &t, &err);
        benchmark::DoNotOptimize(t);
        q++;
    }
}

void Toolkit(benchmark::State& state, int spans)
{
    wavy_curve::TimeOwnTree(state, Data(spans));
}

void BM_KernelNearPt100(benchmark::State& state) { Kernel(state, 100); }
void BM_ToolkitOwnTree100(benchmark::State& state) { Toolkit(state, 100); }
void BM_KernelNearPt2000(benchmark::State& state) { Kernel(state, 2000); }
void BM_ToolkitOwnTree2000(benchmark::State& state) { Toolkit(state, 2000); }
BENCHMARK(BM_KernelNearPt100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolkitOwnTree100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelNearPt2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolkitOwnTree2000)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace nk_bs_near_pt_bench

// Point inversion on a 100-span clamped cubic: 10,000 points near the curve
// (off it by up to 0.05 in each coordinate), by the local stage from a start
// parameter 0.3 away and from the parameter the point was made at (as a
// caller marching along the curve has it), and by the global stage alone. The figure is the time
// per point (items per second); the aim is under 1 us local and 16 us global.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/nk_crv_fixture.h"

namespace nk_crv_pt_param_bench {

namespace {

const int kSpans = 100, kPoints = 10000;

NK_SPLINE* BenchCubic()
{
    std::vector<double> knots = {0, 0, 0}, pts;
    for (int i = 1; i < kSpans; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 3, kSpans);
    for (int i = 0; i < kSpans + 3; ++i) {
        pts.push_back(i);
        pts.push_back(std::sin(0.7 * i));
        pts.push_back(0.3 * std::cos(0.4 * i));
    }
    return MakeBs(3, 3, 0, knots, pts);
}

struct Cases {
    std::vector<double> P;   // kPoints points
    std::vector<double> t0;  // their parameters
};

Cases Near(NK_SPLINE* bs)
{
    Cases c;
    unsigned s = 12345;
    auto r = [&s]() {
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < kPoints; ++i) {
        const double t = kSpans * r();
        double Q[3];
        nk_eval1_0(t, bs, Q);
        for (int k = 0; k < 3; ++k)
            c.P.push_back(Q[k] + 0.1 * (r() - 0.5));
        c.t0.push_back(t);
    }
    return c;
}

void Run(benchmark::State& state, int iters, double offset)
{
    NkStart();
    NK_SPLINE* bs = BenchCubic();
    const Cases c = Near(bs);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            double t = std::fmin(std::fmax(c.t0[(size_t)i] + offset, 0.0), kSpans);
            benchmark::DoNotOptimize(nk_crv_pt_param(bs, &c.P[(size_t)3 * i], iters, &t));
            benchmark::DoNotOptimize(t);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    nk_bs_free(&bs);
}

void BM_CrvPtParamLocal(benchmark::State& state) { Run(state, 20, 0.3); }
void BM_CrvPtParamLocalNear(benchmark::State& state) { Run(state, 20, 0.0); }
void BM_CrvPtParamGlobal(benchmark::State& state) { Run(state, 0, 0.0); }

}  // namespace

BENCHMARK(BM_CrvPtParamLocal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrvPtParamLocalNear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrvPtParamGlobal)->Unit(benchmark::kMillisecond);

}  // namespace nk_crv_pt_param_bench

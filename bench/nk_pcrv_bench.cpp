// The parameter curve of the iso-curve v = 0.35 of a bicubic with three
// spans each way (z = x^2 - y^2 + 0.3xy at the control points), built by
// walking the curve through the surface's span cells and fitting one piece
// per cell. Before timing, the fixture checks the result against the
// surface at 50 samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "kernel/nk.h"
#include "kernel/nk_pcrv_fixture.h"

namespace nk_pcrv_bench {

namespace {

struct Fixture {
    NK_SURFACE* srf = nullptr;
    NK_SPLINE* iso = nullptr;
    bool ok = false;
    Fixture()
    {
        nk_init();
        srf = SaddleBicubic();
        iso = nk_srf_iso_v(0.35, srf, nullptr);
        int err = 0;
        NK_SPLINE* pc = iso ? nk_bs_pcrv(iso, srf, 1e-6, 1e-6, &err) : nullptr;
        ok = pc != nullptr && err == 0;
        for (int k = 0; ok && k <= 50; ++k) {
            const double t = *iso->node0->t + (*iso->noden->t - *iso->node0->t) * k / 50.0;
            double P[3], Q[2], S[3];
            ok = nk_eval1_0(t, iso, P) >= 0 && nk_eval1_0(t, pc, Q) >= 0 &&
                 nk_eval2_0(Q[0], Q[1], srf, S) >= 0 && std::fabs(Q[1] - 0.35) <= 1e-6 &&
                 std::hypot(P[0] - S[0], P[1] - S[1], P[2] - S[2]) <= 1e-6;
        }
        if (!ok)
            std::fprintf(stderr, "nk_pcrv_bench: the parameter curve fails its check\n");
        nk_bs_free(&pc);
    }
};

const Fixture& Data()
{
    static const Fixture f;
    return f;
}

void BM_PcrvOfIsoCurve(benchmark::State& state)
{
    const Fixture& f = Data();
    if (!f.ok) {
        state.SkipWithError("check failed");
        return;
    }
    for (auto _ : state) {
        int err = 0;
        NK_SPLINE* pc = nk_bs_pcrv(f.iso, f.srf, 1e-6, 1e-6, &err);
        benchmark::DoNotOptimize(pc);
        nk_bs_free(&pc);
    }
}
BENCHMARK(BM_PcrvOfIsoCurve)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace nk_pcrv_bench

// Speed of the kernel's evaluators beside the toolkit's on the same
// geometry. Curves: the 20-span clamped cubic of hr_nurb_bench.cpp (compare
// with BM_EvNurbPoint* and BM_EvNurb2Der*), point only and with two
// derivatives, 1001 parameters along it. Surfaces: a bicubic of 10 x 10
// spans on a 32 x 32 parameter grid, point only and with first partials,
// by the kernel and by the toolkit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace {

const int kSteps = 1000;

NK_SPLINE* BenchCurve()
{
    const int spans = 20, n = spans + 3;
    std::vector<double> pts, knots = {0, 0};
    for (int i = 0; i < n; i++) {
        pts.push_back(i);
        pts.push_back((i * 7919 % 13) * 0.25);
        pts.push_back((i * 104729 % 17) * 0.1);
    }
    for (int i = 0; i <= spans; i++)
        knots.push_back(i);
    knots.push_back(spans);
    knots.push_back(spans);
    return MakeSpline(3, 3, 0, 0, knots, pts);
}

void RunCurve(benchmark::State& state, int nd)
{
    NkStart();
    NK_SPLINE* bs = BenchCurve();
    NK_CURVE* crv = MakeCurve({bs}, 0);
    double P[3], D1[3], D2[3];
    for (auto _ : state) {
        for (int i = 0; i <= kSteps; i++) {
            double t = 20.0 * i / kSteps;
            nk_crv_locate(crv, &t);
            if (nd == 0)
                nk_eval_bs_span_pt(t, bs, P);
            else
                nk_eval_bs_span_d2(t, bs, P, D1, D2);
        }
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
    nk_free((void**)&crv);
}

void BM_NkCrvPoint(benchmark::State& s) { RunCurve(s, 0); }
void BM_NkCrv2Der(benchmark::State& s) { RunCurve(s, 2); }

// Through the class dispatcher, as most kernel code calls it.
void BM_NkEval1Point(benchmark::State& state)
{
    NkStart();
    NK_SPLINE* bs = BenchCurve();
    double P[3];
    for (auto _ : state) {
        for (int i = 0; i <= kSteps; i++)
            nk_eval1_0(20.0 * i / kSteps, bs, P);
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
    nk_bs_free(&bs);
}

const int kGrid = 32;

NK_SURFACE* BenchSurface()
{
    const int spans = 10, n = spans + 3;
    std::vector<double> knots = {0, 0}, pts;
    for (int i = 0; i <= spans; i++)
        knots.push_back(i);
    knots.push_back(spans);
    knots.push_back(spans);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            pts.push_back(i);
            pts.push_back(j);
            pts.push_back(std::sin(0.7 * i) * std::cos(0.4 * j));
        }
    return MakeSurface(3, 0, 3, 3, 0, knots, knots, pts);
}

void RunNkSurface(benchmark::State& state, int d)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = BenchSurface();
    double P[3], Su[3], Sv[3];
    for (auto _ : state) {
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const double u = 10.0 * i / (kGrid - 1), v = 10.0 * j / (kGrid - 1);
                if (d == 0)
                    nk_eval_srf_pt(u, v, s, P);
                else
                    nk_eval_srf_d1(u, v, s, P, Su, Sv);
            }
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
    nk_free_srf(&s);
}

void RunHrSurface(benchmark::State& state, int d)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = BenchSurface();
    ToolkitSurface tk(s);
    double P[3], Su[3], Sv[3];
    double* out[3] = {P, Su, Sv};
    for (auto _ : state) {
        int hints[2] = {0, 0};
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const double u = 10.0 * i / (kGrid - 1), v = 10.0 * j / (kGrid - 1);
                if (d == 0)
                    HR_EvNurbSrfPoint(&tk.srf, hints, u, v, P);
                else
                    HR_EvNurbSrf(&tk.srf, hints, u, v, 1, 1, out);
            }
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
    nk_free_srf(&s);
}

void BM_NkSrfPoint(benchmark::State& s) { RunNkSurface(s, 0); }
void BM_NkSrfD1(benchmark::State& s) { RunNkSurface(s, 1); }
void BM_HrSrfPoint(benchmark::State& s) { RunHrSurface(s, 0); }
void BM_HrSrfD1(benchmark::State& s) { RunHrSurface(s, 1); }

}  // namespace

BENCHMARK(BM_NkCrvPoint);
BENCHMARK(BM_NkCrv2Der);
BENCHMARK(BM_NkEval1Point);
BENCHMARK(BM_NkSrfPoint);
BENCHMARK(BM_NkSrfD1);
BENCHMARK(BM_HrSrfPoint);
BENCHMARK(BM_HrSrfD1);

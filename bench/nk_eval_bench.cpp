// Speed of the kernel's evaluators beside the toolkit's on the same
// geometry. Curves: the 20-span clamped cubic of hr_nurb_bench.cpp (compare
// with BM_EvNurbPoint* and BM_EvNurb2Der*), point only and with two
// derivatives, 1001 parameters along it, at the located span and through
// the class dispatcher; the rational quadratic circle. Surfaces: a bicubic of 10 x 10
// spans on a 32 x 32 parameter grid, point only and with first partials,
// by the kernel and by the toolkit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/ir_region.h"
#include "kernel/nk_eval_fixture.h"

namespace nk_eval_bench {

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
        ZK_IR_BEGIN();
        for (int i = 0; i <= kSteps; i++) {
            double t = 20.0 * i / kSteps;
            nk_crv_locate(crv, &t);
            if (nd == 0)
                nk_eval_bs_span_pt(t, bs, P);
            else
                nk_eval_bs_span_d2(t, bs, P, D1, D2);
        }
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
    ZkIrCount(state, kSteps + 1);
    nk_free((void**)&crv);
}

void BM_NkCrvPoint(benchmark::State& s) { RunCurve(s, 0); }
void BM_NkCrv2Der(benchmark::State& s) { RunCurve(s, 2); }

// The same curve through the class dispatcher, which locates through the
// curve's current spline and span (the kernel's span hint).
void RunCurveDispatch(benchmark::State& state, NK_SPLINE* bs, double t1, int nd)
{
    NK_CURVE* crv = MakeCurve({bs}, 0);
    double P[3], D1[3], D2[3];
    for (auto _ : state) {
        ZK_IR_BEGIN();
        for (int i = 0; i <= kSteps; i++) {
            const double t = t1 * i / kSteps;
            if (nd == 0)
                nk_eval1_0(t, crv, P);
            else
                nk_eval1_2(t, crv, P, D1, D2);
        }
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
    ZkIrCount(state, kSteps + 1);
    nk_free((void**)&crv);
}

void BM_NkCrvEval1Point(benchmark::State& s)
{
    NkStart();
    RunCurveDispatch(s, BenchCurve(), 20.0, 0);
}
void BM_NkCrvEval1_2Der(benchmark::State& s)
{
    NkStart();
    RunCurveDispatch(s, BenchCurve(), 20.0, 2);
}

// The full circle of radius 1 in the xy plane as a rational quadratic of 4
// spans (weights stored apart from the coordinates).
void BM_NkCircleEval1Point(benchmark::State& s)
{
    NkStart();
    const double w = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                             {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<double> pts;
    for (int i = 0; i < 9; i++)
        pts.insert(pts.end(), {xy[i][0], xy[i][1], 0.0, (i & 1) ? w : 1.0});
    RunCurveDispatch(s, MakeSpline(3, 2, 1, 0, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, pts), 4.0, 0);
}

// Through the class dispatcher, as most kernel code calls it.
void BM_NkEval1Point(benchmark::State& state)
{
    NkStart();
    NK_SPLINE* bs = BenchCurve();
    double P[3];
    for (auto _ : state) {
        ZK_IR_BEGIN();
        for (int i = 0; i <= kSteps; i++)
            nk_eval1_0(20.0 * i / kSteps, bs, P);
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (kSteps + 1));
    ZkIrCount(state, kSteps + 1);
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
        ZK_IR_BEGIN();
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const double u = 10.0 * i / (kGrid - 1), v = 10.0 * j / (kGrid - 1);
                if (d == 0)
                    nk_eval_srf_pt(u, v, s, P);
                else
                    nk_eval_srf_d1(u, v, s, P, Su, Sv);
            }
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
    ZkIrCount(state, kGrid * kGrid);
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
        ZK_IR_BEGIN();
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const double u = 10.0 * i / (kGrid - 1), v = 10.0 * j / (kGrid - 1);
                if (d == 0)
                    HR_EvNurbSrfPoint(&tk.srf, hints, u, v, P);
                else
                    HR_EvNurbSrf(&tk.srf, hints, u, v, 1, 1, out);
            }
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
    ZkIrCount(state, kGrid * kGrid);
    nk_free_srf(&s);
}

void BM_NkSrfPoint(benchmark::State& s) { RunNkSurface(s, 0); }
void BM_NkSrfD1(benchmark::State& s) { RunNkSurface(s, 1); }
void BM_HrSrfPoint(benchmark::State& s) { RunHrSurface(s, 0); }
void BM_HrSrfD1(benchmark::State& s) { RunHrSurface(s, 1); }

}  // namespace

BENCHMARK(BM_NkCrvPoint);
BENCHMARK(BM_NkCrv2Der);
BENCHMARK(BM_NkCrvEval1Point);
BENCHMARK(BM_NkCrvEval1_2Der);
BENCHMARK(BM_NkCircleEval1Point);
BENCHMARK(BM_NkEval1Point);

BENCHMARK(BM_NkSrfPoint);
BENCHMARK(BM_NkSrfD1);
BENCHMARK(BM_HrSrfPoint);
BENCHMARK(BM_HrSrfD1);

}  // namespace nk_eval_bench

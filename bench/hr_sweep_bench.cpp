// Speed of the cubic fitter, sweeps and edit points: helices of 10 and 100
// turns at tolerance 0.001 (100 turns should take under 20 ms), a one-rail
// sweep of 10 circles along a helix, and one apply of edit points on a
// 100-vertex cubic (under 100 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "src/hr/hr.h"

namespace hr_sweep_bench {

namespace {

// For arrays from malloc, not for curves pointing into vectors like c in BM_EditPointsApply;
// clearing the struct turns a repeated call into free(nullptr).
void FreeNurb(HR_Nurb* c)
{
    std::free(c->cv);
    std::free(c->knot);
    *c = HR_Nurb{};
}

void BM_Helix(benchmark::State& state)
{
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, S[3] = {1, 0, 0};
    const double turns = double(state.range(0));
    for (auto _ : state) {
        HR_Nurb h = {};
        benchmark::DoNotOptimize(HR_NurbHelix(O, Z, S, 1.0, turns, 1.0, 1.0, 0.001, &h));
        FreeNurb(&h);
    }
}
BENCHMARK(BM_Helix)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Rail, frames and circles are made once before the loop, so the time covers the sweep and the
// freeing of its surface.
void BM_OneRailSweepAlongHelix(benchmark::State& state)
{
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, S[3] = {5, 0, 0};
    HR_Nurb rail = {};
    HR_NurbHelix(O, Z, S, 3.0, 2.0, 5.0, 5.0, 0.001, &rail);
    const int n = 10;
    std::vector<double> t(n), frames(12 * n);
    // The parameters run evenly from 0 to 2, the number of turns given to the helix: i = 9 gives
    // 2.0 * 9 / 9 = 2.
    for (int i = 0; i < n; i++)
        t[i] = 2.0 * i / (n - 1);
    HR_Get1RailFrames(nullptr, &rail, n, t.data(), frames.data());
    // A circle of radius 0.5 about each rail point in its normal plane.
    const double a = std::sqrt(0.5);
    const double xy[9][3] = {{1, 0, 1}, {1, 1, a}, {0, 1, 1}, {-1, 1, a}, {-1, 0, 1},
                             {-1, -1, a}, {0, -1, 1}, {1, -1, a}, {1, 0, 1}};
    std::vector<std::vector<double>> shapes(n);
    std::vector<double*> ptr(n);
    for (int i = 0; i < n; i++) {
        // Each frame takes 12 doubles; the circle uses F[0..2] as its centre and F[3..5] and
        // F[6..8] as the axes of its plane.
        const double* F = &frames[12 * i];
        for (const auto& p : xy) {
            // The coordinates are multiplied by the weight p[2], which follows as the fourth
            // value: row {1, 0, 1} gives F[0..2] + 0.5 * F[3..5] with weight 1.
            for (int k = 0; k < 3; k++)
                shapes[i].push_back(p[2] * (F[k] + 0.5 * (p[0] * F[3 + k] + p[1] * F[6 + k])));
            shapes[i].push_back(p[2]);
        }
        // Taken once the vector is full, since push_back can move its storage.
        ptr[i] = shapes[i].data();
    }
    // 9 + 3 - 2 = 10 knots; the double interior knots split the circle into four quadratic arcs.
    double knot[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    HR_SweepInput in = {};
    in.shape_count = n;
    in.shape_is_rat = 1;
    in.shape_order = 3;
    in.shape_cv_count = 9;
    in.shape_knot = knot;
    in.shape_cv = ptr.data();
    in.tolerance = 0.001;
    in.apRail[0] = &rail;
    in.aRailParameter[0] = t.data();
    for (auto _ : state) {
        HR_NurbSrf srf = {};
        benchmark::DoNotOptimize(HR_1RailSweep(&in, &srf));
        std::free(srf.cv);
        std::free(srf.knot[0]);
        std::free(srf.knot[1]);
    }
    FreeNurb(&rail);
}
BENCHMARK(BM_OneRailSweepAlongHelix)->Unit(benchmark::kMillisecond);

void BM_EditPointsApply(benchmark::State& state)
{
    const int n = 100;
    std::vector<double> cv, knot = {0, 0};
    for (int i = 0; i < n; i++) {
        cv.push_back(i);
        cv.push_back(std::sin(0.3 * i));
        cv.push_back(std::cos(0.2 * i));
    }
    for (int i = 0; i <= n - 3; i++)
        knot.push_back(i);
    knot.push_back(n - 3);
    knot.push_back(n - 3);
    HR_Nurb c = {3, 0, 4, n, cv.data(), knot.data()};
    HR_EditInfo* ei = nullptr;
    double** cp = nullptr;
    int count = 0;
    HR_EditNurbGrevillePointsBegin(&c, 0, &ei, &count, &cp);
    for (auto _ : state) {
        // Moves the y of one edit point through cp, so each apply works on changed input; the
        // shifts add up over the iterations.
        cp[50][1] += 1e-6;
        benchmark::DoNotOptimize(HR_EditNurbPointsApply(ei));
    }
    HR_EditNurbPointsEnd(&ei);
}
BENCHMARK(BM_EditPointsApply)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace hr_sweep_bench

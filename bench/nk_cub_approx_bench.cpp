// Cubic approximation of a callback curve: the helix (cos t, sin t, 0.2 t)
// on [0, 2 pi] in one block of three coordinates, accepted when the squared
// distance of each sample is within 1e-12.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/nk.h"
#include "kernel/nk_o_fixture.h"

namespace nk_cub_approx_bench {

namespace {

void Helix(double t, double* X, double* D)
{
    X[0] = std::cos(t), X[1] = std::sin(t), X[2] = 0.2 * t;
    const double s = 1 / std::sqrt(1.04);
    D[0] = -std::sin(t) * s, D[1] = std::cos(t) * s, D[2] = 0.2 * s;
}

int Eval(int, int, void*, int, const int*, const double*, const double*, const double*,
         const double*, const double*, const double*, const double* t, double* X, double* D)
{
    Helix(t[0], X, D);
    return 0;
}

int Accept(int, int, void*, int, const int*, const double* X, const double* Y)
{
    return nk_v_dist_sq(X, Y, 3) > 1e-12;
}

// The fit by either entry: use_cub 1 the approximator, 0 its older entry.
void FitHelix(benchmark::State& state, int use_cub)
{
    NkStart();
    const int sizes[1] = {3};
    const double t0 = 0, tm = M_PI, t1 = 2 * M_PI;
    double X[3][3], D[3][3];
    Helix(t0, X[0], D[0]), Helix(tm, X[1], D[1]), Helix(t1, X[2], D[2]);
    for (auto _ : state) {
        NK_SPLINE* out[1] = {};
        if (use_cub)
            benchmark::DoNotOptimize(nk_cub_approx_cb(Accept, Eval, nullptr, 1, sizes, nullptr,
                                                      nullptr, &t0, X[0], D[0], &tm, X[1], D[1],
                                                      &t1, X[2], D[2], 20, 0, out));
        else
            benchmark::DoNotOptimize(nk_newton_cb(Accept, Eval, nullptr, 1, sizes, &t0, X[0],
                                                  D[0], &tm, X[1], D[1], &t1, X[2], D[2], 20, -1,
                                                  out));
        nk_free((void**)&out[0]);
    }
}

void BM_NewtonCbHelix(benchmark::State& state) { FitHelix(state, 0); }
BENCHMARK(BM_NewtonCbHelix);

void BM_CubApproxCbHelix(benchmark::State& state) { FitHelix(state, 1); }
BENCHMARK(BM_CubApproxCbHelix);

}  // namespace

}  // namespace nk_cub_approx_bench

// Surface evaluation on a bicubic of 10 x 10 spans: the point alone and
// the point with its first partials, at scattered parameters without span
// hints and along rows with the hints passed back; a rational variant.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "src/hr/hr.h"

namespace hr_surface_bench {

namespace {

struct Surface {
    std::vector<double> cv, knot, uv;
    HR_NurbSrf s = {};
    explicit Surface(int is_rat)
    {
        const int spans = 10, count = spans + 3;
        for (int i = 0; i < count; i++)
            for (int j = 0; j < count; j++) {
                const double w = is_rat ? 1.0 + 0.15 * std::sin(i + 2.0 * j) : 1.0;
                cv.insert(cv.end(), {i * w, j * w, std::sin(0.7 * i) * std::cos(0.4 * j) * w});
                if (is_rat)
                    cv.push_back(w);
            }
        knot = {0, 0};
        for (int i = 0; i <= spans; i++)
            knot.push_back(i);
        knot.insert(knot.end(), {double(spans), double(spans)});
        s.dim = 3;
        s.is_rat = is_rat;
        s.order[0] = s.order[1] = 4;
        s.cv_count[0] = s.cv_count[1] = count;
        s.knot[0] = s.knot[1] = knot.data();
        s.cv = cv.data();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> t(0, spans);
        for (int q = 0; q < 1024; q++)
            uv.push_back(t(rng));
    }
};

void Evaluate(benchmark::State& state, int is_rat, int der_count)
{
    Surface f(is_rat);
    double P[3], Su[3], Sv[3];
    double* out[3] = {P, Su, Sv};
    size_t q = 0;
    for (auto _ : state) {
        HR_EvNurbSrf(&f.s, nullptr, f.uv[q], f.uv[q + 1], der_count, 1, out);
        benchmark::DoNotOptimize(P);
        q = (q + 2) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SurfacePoint(benchmark::State& state) { Evaluate(state, 0, 0); }
void BM_SurfacePointAndPartials(benchmark::State& state) { Evaluate(state, 0, 1); }
void BM_RationalSurfacePointAndPartials(benchmark::State& state) { Evaluate(state, 1, 1); }

// A row of 1000 points with the span hints handed back each time.
void BM_SurfaceRowWithHints(benchmark::State& state)
{
    Surface f(0);
    double P[3], Su[3], Sv[3];
    double* out[3] = {P, Su, Sv};
    for (auto _ : state) {
        int hints[2] = {0, 0};
        for (int k = 0; k < 1000; k++) {
            HR_EvNurbSrf(&f.s, hints, 0.01 * k, 4.3, 1, 1, out);
            benchmark::DoNotOptimize(P);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_SurfacePoint);
BENCHMARK(BM_SurfacePointAndPartials);
BENCHMARK(BM_RationalSurfacePointAndPartials);
BENCHMARK(BM_SurfaceRowWithHints);

}  // namespace

}  // namespace hr_surface_bench

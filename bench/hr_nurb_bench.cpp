// Speed of curve evaluation: a 20-span clamped cubic, point only and with
// two derivatives, with and without the span hint.
#include <benchmark/benchmark.h>

#include <vector>

#include "src/hr/hr.h"

namespace {

struct Curve {
    std::vector<double> cv, knot;
    HR_Nurb nurb = {};
    Curve()
    {
        const int spans = 20, n = spans + 3;
        for (int i = 0; i < n; i++) {
            cv.push_back(i);
            cv.push_back((i * 7919 % 13) * 0.25);
            cv.push_back((i * 104729 % 17) * 0.1);
        }
        knot = {0, 0};
        for (int i = 0; i <= spans; i++)
            knot.push_back(i);
        knot.push_back(spans);
        knot.push_back(spans);
        nurb = {3, 0, 4, n, cv.data(), knot.data()};
    }
};

void Run(benchmark::State& state, int der_count, bool hint)
{
    Curve c;
    double P[3], D1[3], D2[3];
    double* out[3] = {P, D1, D2};
    const int steps = 1000;
    for (auto _ : state) {
        int span = 0;
        for (int i = 0; i <= steps; i++) {
            const int s = HR_EvNurb(&c.nurb, hint ? span : 0, 20.0 * i / steps, der_count, 1, out);
            if (hint)
                span = s;
        }
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (steps + 1));
}

void BM_EvNurbPoint(benchmark::State& s) { Run(s, 0, false); }
void BM_EvNurbPointHint(benchmark::State& s) { Run(s, 0, true); }
void BM_EvNurb2Der(benchmark::State& s) { Run(s, 2, false); }
void BM_EvNurb2DerHint(benchmark::State& s) { Run(s, 2, true); }

}  // namespace

BENCHMARK(BM_EvNurbPoint);
BENCHMARK(BM_EvNurbPointHint);
BENCHMARK(BM_EvNurb2Der);
BENCHMARK(BM_EvNurb2DerHint);

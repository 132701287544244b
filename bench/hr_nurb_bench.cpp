// Speed of curve evaluation: a 20-span clamped cubic, point only and with
// two derivatives, with and without the span hint; the rational quadratic
// circle of 4 spans and its quarters raised to cubics; the arc length of the cubic; the parameters at
// 100,001 evenly spaced fractions of the length of the cubic and the circle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/ir_region.h"
#include "src/hr/hr.h"

namespace hr_nurb_bench {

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
        ZK_IR_BEGIN();
        for (int i = 0; i <= steps; i++) {
            const int s = HR_EvNurb(&c.nurb, hint ? span : 0, 20.0 * i / steps, der_count, 1, out);
            if (hint)
                span = s;
        }
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (steps + 1));
    ZkIrCount(state, steps + 1);
}

// The full circle of radius 1 in the xy plane: 9 homogeneous vertices,
// every interior knot double, so each span is a rational Bezier piece.
struct Circle {
    std::vector<double> cv, knot = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    HR_Nurb nurb = {};
    Circle()
    {
        const double w = std::sqrt(0.5);
        const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                                 {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
        for (int i = 0; i < 9; i++) {
            const double wi = (i & 1) ? w : 1.0;
            cv.insert(cv.end(), {xy[i][0] * wi, xy[i][1] * wi, 0.0, wi});
        }
        nurb = {3, 1, 3, 9, cv.data(), knot.data()};
    }
};

// The same circle with each quarter raised to degree 3: 13 homogeneous
// vertices, every interior knot triple.
struct CubicCircle {
    std::vector<double> cv, knot = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    HR_Nurb nurb = {};
    CubicCircle()
    {
        const Circle q;
        const double* h = q.cv.data();
        for (int arc = 0; arc < 4; arc++) {
            const double *a = h + 8 * arc, *m = a + 4, *b = m + 4;
            cv.insert(cv.end(), a, a + 4);
            for (int c = 0; c < 4; c++)
                cv.push_back((a[c] + 2.0 * m[c]) / 3.0);
            for (int c = 0; c < 4; c++)
                cv.push_back((2.0 * m[c] + b[c]) / 3.0);
        }
        cv.insert(cv.end(), h + 32, h + 36);
        nurb = {3, 1, 4, 13, cv.data(), knot.data()};
    }
};

template <class C>
void CirclePointHint(benchmark::State& state)
{
    C c;
    double P[3];
    double* out[1] = {P};
    const int steps = 1000;
    for (auto _ : state) {
        int span = 0;
        ZK_IR_BEGIN();
        for (int i = 0; i <= steps; i++)
            span = HR_EvNurb(&c.nurb, span, 4.0 * i / steps, 0, 1, out);
        ZK_IR_END();
        benchmark::DoNotOptimize(P);
    }
    state.SetItemsProcessed(state.iterations() * (steps + 1));
    ZkIrCount(state, steps + 1);
}

void BM_EvNurbCirclePointHint(benchmark::State& s) { CirclePointHint<Circle>(s); }
void BM_EvNurbCubicCirclePointHint(benchmark::State& s) { CirclePointHint<CubicCircle>(s); }

// The whole length of the cubic to a relative tolerance of 1e-9.
void BM_LengthNurb(benchmark::State& state)
{
    Curve c;
    double length = 0.0;
    for (auto _ : state) {
        ZK_IR_BEGIN();
        HR_LengthNurb(&c.nurb, 0.0, 20.0, 1e-9, nullptr, nullptr, nullptr, &length);
        ZK_IR_END();
        benchmark::DoNotOptimize(length);
    }
    ZkIrCount(state, 1);
}

// The parameters at the arc-length fractions i / 100000 of the cubic
// (state.range(0) = 0) or the rational circle (1), to the relative
// tolerance 10^-state.range(1).
void BM_ArcLengthPoints(benchmark::State& state)
{
    Curve cubic;
    Circle circle;
    const HR_Nurb* nurb = state.range(0) == 0 ? &cubic.nurb : &circle.nurb;
    const double t1 = state.range(0) == 0 ? 20.0 : 4.0;
    const int count = 100001;
    const double tolerance = std::pow(10.0, -double(state.range(1)));
    std::vector<double> s(count), t(count);
    for (int i = 0; i < count; i++)
        s[i] = double(i) / (count - 1);
    double length = 0.0;
    int rc = 0;
    for (auto _ : state) {
        rc = HR_ArcLengthPointsOnNurb(nurb, 0.0, t1, count, s.data(), tolerance, t.data(),
                                      &length);
        benchmark::DoNotOptimize(t.data());
    }
    state.counters["approximated"] = rc;
    state.SetItemsProcessed(state.iterations() * count);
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
BENCHMARK(BM_EvNurbCirclePointHint);
BENCHMARK(BM_EvNurbCubicCirclePointHint);
BENCHMARK(BM_LengthNurb);
BENCHMARK(BM_ArcLengthPoints)
    ->Args({0, 9})
    ->Args({0, 6})
    ->Args({1, 9})
    ->Unit(benchmark::kMillisecond);

}  // namespace hr_nurb_bench

// wavy_curve.h: the closest-point benchmarks' test curve, a clamped uniform
// cubic of the given number of spans winding along x, and 256 targets near
// it (a random point of the curve moved by up to 1.5 in each coordinate)
// with the parameters they were taken at as guesses.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "src/hr/hr.h"

namespace wavy_curve {

struct WavyCurve {
    std::vector<double> cv, knot, targets, guesses;
    HR_Nurb curve = {};
    int spans = 0;
    explicit WavyCurve(int n) : spans(n)
    {
        const int count = spans + 3;
        for (int i = 0; i < count; i++)
            cv.insert(cv.end(), {double(i), 3.0 * std::sin(0.9 * i), 2.0 * std::cos(0.6 * i)});
        knot = {0, 0};
        for (int i = 0; i <= spans; i++)
            knot.push_back(i);
        knot.insert(knot.end(), {double(spans), double(spans)});
        curve = {3, 0, 4, count, cv.data(), knot.data()};
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> t(0, spans), off(-1.5, 1.5);
        for (int q = 0; q < 256; q++) {
            double u = t(rng), P[3];
            HR_EvNurbPoint(&curve, 0, u, P);
            targets.insert(targets.end(), {P[0] + off(rng), P[1] + off(rng), P[2] + off(rng)});
            guesses.push_back(u);
        }
    }
    WavyCurve(const WavyCurve&) = delete;
    WavyCurve& operator=(const WavyCurve&) = delete;
};

// Times the toolkit's closest-point search that builds its own tree per
// query, cycling through the 256 targets.
inline void TimeOwnTree(benchmark::State& state, const WavyCurve& f)
{
    size_t q = 0;
    for (auto _ : state) {
        double t = 0;
        HR_EvNurbClosestPoint(1, &f.curve, 0, 100, &f.targets[3 * (q % 256)], &t);
        benchmark::DoNotOptimize(t);
        q++;
    }
}

}  // namespace wavy_curve

// closed_profile.h: closed cubic profiles over control points in a plane
// z = const (stars and the like) as the program's control-point curve makes
// them, and their enclosed area by Green's theorem from the reference
// evaluator, independent of the kernel.
#pragma once
#include "support/deboor_ref.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zktest {

// A closed cubic over control points in the plane z = z0 (x, y pairs):
// clamped, the first point repeated at the end (a corner there, as the
// program's control-point curve has it), or periodic on uniform knots.
struct Profile {
    int order = 4, count = 0;
    std::vector<double> cv, knot;  // toolkit form, 3 doubles a point
};

inline Profile Closed(const std::vector<double>& xy, double z0, bool periodic)
{
    Profile p;
    const int n = (int)xy.size() / 2;
    auto add = [&](int i) {
        p.cv.insert(p.cv.end(), {xy[2 * (i % n)], xy[2 * (i % n) + 1], z0});
    };
    if (periodic) {
        for (int i = 0; i < n + 3; ++i) add(i);
        p.count = n + 3;
        for (int i = 0; i < p.count + 2; ++i) p.knot.push_back(i);
    } else {
        for (int i = 0; i <= n; ++i) add(i);
        p.count = n + 1;
        p.knot = {0, 0};
        for (int i = 2; i < p.count; ++i) p.knot.push_back(i - 2);
        p.knot.push_back(p.count - 3);
        p.knot.push_back(p.count - 3);
    }
    return p;
}

// The control polygon of a star of k points: tips at radius s, inner
// corners at 0.4 s, the first point a tip.
inline std::vector<double> Star(int k, double s)
{
    std::vector<double> xy;
    for (int j = 0; j < 2 * k; ++j) {
        const double r = j % 2 ? 0.4 * s : s, a = M_PI * j / k + 0.1;
        xy.push_back(r * std::cos(a));
        xy.push_back(r * std::sin(a));
    }
    return xy;
}

// Points in a plane z = 0 typed as a user types them ("x,y,0" with six
// decimals) and their values as the program reads them back.
inline void TypedPoints(const std::vector<double>& xy, std::vector<std::string>* typed,
                        std::vector<double>* used)
{
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        char line[64];
        std::snprintf(line, sizeof line, "%.6f,%.6f,0", xy[i], xy[i + 1]);
        typed->push_back(line);
        double x = 0, y = 0;
        std::sscanf(line, "%lf,%lf", &x, &y);
        used->insert(used->end(), {x, y});
    }
}

// The signed area 1/2 of the integral of x y' - y x' over the domain, by
// 5-point Gauss on each knot span (exact for the degree-5 integrand).
inline double GreenArea(const Profile& p)
{
    static const double g[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    double a = 0;
    for (int s = p.order - 2; s + 1 < p.count; ++s) {
        const double t0 = p.knot[s], t1 = p.knot[s + 1];
        if (!(t1 > t0)) continue;
        for (int i = 0; i < 5; ++i) {
            const double t = 0.5 * (t0 + t1) + 0.5 * (t1 - t0) * g[i];
            const auto d = deboorref::CurveDerivatives(3, 0, p.order, p.count, p.cv.data(),
                                                       p.knot.data(), t, 1, 1);
            a += 0.5 * (t1 - t0) * w[i] * 0.5 * (d[0][0] * d[1][1] - d[0][1] * d[1][0]);
        }
    }
    return a;
}

}  // namespace zktest

// nk_xss_quad_fixture.h: bicubic surfaces that are exactly quadratic height
// fields z = c0 + cx2 x^2 + cy y + cy2 y^2 over [-1, 1]^2 with x = u and
// y = v, on n x n uniform clamped spans: control points at the Greville
// abscissae, heights from the blossoms. Shared by the intersection tests
// and the benchmark.
#pragma once
#include "kernel/nk.h"

#include <vector>

// The full clamped knot vector of n uniform cubic spans on [-1, 1].
inline std::vector<double> QuadKnotsFull(int n)
{
    std::vector<double> k = {-1, -1, -1};
    for (int i = 0; i <= n; ++i)
        k.push_back(-1.0 + 2.0 * i / n);
    k.insert(k.end(), {1, 1, 1});
    return k;
}

// The (n + 3) x (n + 3) control points, u fastest, 3 doubles each.
inline std::vector<double> QuadPoints(int n, double c0, double cx2, double cy, double cy2)
{
    const std::vector<double> t = QuadKnotsFull(n);  // n + 7 values
    const int np = n + 3;
    std::vector<double> g(np), b2(np);
    for (int i = 0; i < np; ++i) {
        const double a = t[i + 1], b = t[i + 2], c = t[i + 3];
        g[i] = (a + b + c) / 3.0;               // blossom of x
        b2[i] = (a * b + a * c + b * c) / 3.0;  // blossom of x^2
    }
    std::vector<double> pts;
    for (int j = 0; j < np; ++j)
        for (int i = 0; i < np; ++i)
            pts.insert(pts.end(), {g[i], g[j], c0 + cx2 * b2[i] + cy * g[j] + cy2 * b2[j]});
    return pts;
}

inline NK_SURFACE* QuadSheet(int n, double c0, double cx2, double cy, double cy2)
{
    const std::vector<double> t = QuadKnotsFull(n);
    const std::vector<double> pts = QuadPoints(n, c0, cx2, cy, cy2);
    const std::vector<double> kn(t.begin() + 1, t.end() - 1);
    int err = 0;
    return nk_bld_srf_arr(3, n, kn.data(), 3, n, kn.data(), 0, 0, pts.data(), 3, 0, &err);
}

// The bowl z = x^2 + y^2, the ridge z = 0.5 - 0.5 x^2 (a closed loop with
// the bowl) and the tilted ridge z = 0.6 - 0.5 y - 0.3 x^2 (an open curve).
inline NK_SURFACE* QuadBowl(int n) { return QuadSheet(n, 0.0, 1.0, 0.0, 1.0); }
inline NK_SURFACE* QuadLoop(int n) { return QuadSheet(n, 0.5, -0.5, 0.0, 0.0); }
inline NK_SURFACE* QuadOpen(int n) { return QuadSheet(n, 0.6, -0.3, -0.5, 0.0); }

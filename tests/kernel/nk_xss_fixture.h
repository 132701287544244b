// nk_xss_fixture.h: surfaces for the surface-surface intersection tests:
// grids of degree-1 spans on integer knots, and bicubic sheets.
#pragma once
#include "kernel/nk.h"
#include "tests/kernel/nk_srf_ana_fixture.h"

#include <functional>
#include <vector>

// Degree 1 x 1 on knots 0 .. nu and 0 .. nv (repeated values in ku or kv
// give zero-length spans); point (i, j) = at(u knot i, v knot j).
inline NK_SURFACE* Grid(const std::vector<double>& ku, const std::vector<double>& kv,
                        const std::function<void(double, double, double*)>& at)
{
    std::vector<double> pts;
    for (double v : kv)
        for (double u : ku) {
            double P[3];
            at(u, v, P);
            pts.insert(pts.end(), P, P + 3);
        }
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, ku, kv, pts);
    nk_set_sbox(s);
    return s;
}

inline std::vector<double> Knots(int n)
{
    std::vector<double> k;
    for (int i = 0; i <= n; ++i)
        k.push_back(i);
    return k;
}

// The plane z = c over [0, nu] x [0, nv] in nu x nv spans.
inline NK_SURFACE* FlatGrid(int nu, int nv, double c = 0.0)
{
    return Grid(Knots(nu), Knots(nv), [c](double u, double v, double* P) {
        P[0] = u;
        P[1] = v;
        P[2] = c;
    });
}

// A bicubic sheet of n x n spans on [0, 1]^2 (uniform clamped knots), its
// control point (i, j) at (x, y, f(x, y)) with x, y spread over [0, 1].
inline NK_SURFACE* Sheet(int n, const std::function<double(double, double)>& f)
{
    std::vector<double> k = {0, 0};
    for (int i = 0; i <= n; ++i)
        k.push_back((double)i / n);
    k.push_back(1);
    k.push_back(1);
    const int np = n + 3;
    std::vector<double> pts;
    for (int j = 0; j < np; ++j)
        for (int i = 0; i < np; ++i) {
            const double x = (double)i / (np - 1), y = (double)j / (np - 1);
            pts.insert(pts.end(), {x, y, f(x, y)});
        }
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, k, k, pts);
    nk_set_sbox(s);
    return s;
}

// The quarter of the unit cylinder about z with x, y >= 0, 0 <= z <= 1
// (u along z, v around), one rational span.
inline NK_SURFACE* QuarterCylinder()
{
    const double w = std::sqrt(0.5);
    return Revolve(2, {1, 0, 1, 1, 1, 1}, 1, {0, 1}, true, {1, 0, 1, 1, 1, w, 0, 1, 1},
                   {0, 0, 1, 1});
}

// The patch cache of a surface's first span (NULL with a test failure).
inline NK_XSS_PATCH* FirstSpanPatch(NK_SURFACE* s)
{
    NK_XSS_PATCH* p = nullptr;
    int err = 0;
    s->node = s->node0;
    nk_xss_patch_span(s, &p, &err);
    EXPECT_EQ(err, 0);
    return p;
}

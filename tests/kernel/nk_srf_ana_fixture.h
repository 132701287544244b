// nk_srf_ana_fixture.h: surfaces of revolution about the z axis as the
// kernel's constructors store them (rational, plain points with weights),
// and bilinear patches.
#pragma once
#include "tests/kernel/nk_eval_fixture.h"

#include <cmath>
#include <functional>
#include <vector>

// The full circle in four quarter spans on [0, 4], counter-clockwise from
// +x: (x, y, weight) of its nine control points.
inline std::vector<double> QuarterCircles()
{
    const double w = std::sqrt(0.5);
    return {1, 0, 1, 1, 1, w, 0, 1, 1, -1, 1, w, -1, 0, 1, -1, -1, w, 0, -1, 1, 1, -1, w, 1, 0, 1};
}

// prof holds (radius, z, weight) triples of a degree mp profile with node
// knots kp; the circle runs along v (around_v) or u. around: (x, y, weight)
// triples with node knots ka and degree 2.
inline NK_SURFACE* Revolve(int stype, const std::vector<double>& prof, int mp,
                           const std::vector<double>& kp, bool around_v,
                           const std::vector<double>& around = QuarterCircles(),
                           const std::vector<double>& ka = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4})
{
    const size_t np = prof.size() / 3, na = around.size() / 3;
    std::vector<double> pts;
    const size_t rows = around_v ? na : np, cols = around_v ? np : na;
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) {
            const size_t j = around_v ? c : r, i = around_v ? r : c;
            const double* p = &prof[3 * j];
            const double* a = &around[3 * i];
            pts.insert(pts.end(), {p[0] * a[0], p[0] * a[1], p[1], p[2] * a[2]});
        }
    NK_SURFACE* s = around_v ? MakeSurface(3, stype, mp, 2, 1, kp, ka, pts)
                             : MakeSurface(3, stype, 2, mp, 1, ka, kp, pts);
    nk_set_sbox(s);
    nk_set_srf_poles(s);
    return s;
}

// A degree 1 x 1 patch with corners P00, P10 (u end), P01 (v end), P11 on
// [u0, u1] x [v0, v1].
inline NK_SURFACE* Bilinear(int stype, const double* P00, const double* P10, const double* P01,
                            const double* P11, double u0 = 0, double u1 = 1, double v0 = 0,
                            double v1 = 1)
{
    std::vector<double> pts(P00, P00 + 3);
    pts.insert(pts.end(), P10, P10 + 3);
    pts.insert(pts.end(), P01, P01 + 3);
    pts.insert(pts.end(), P11, P11 + 3);
    NK_SURFACE* s = MakeSurface(3, stype, 1, 1, 0, {u0, u1}, {v0, v1}, pts);
    nk_set_sbox(s);
    return s;
}

// A cone of half angle atan(r), height 1 along its axis, with its apex (the
// row v = 0, a pole) at (0, 0, lift) and its axis +z turned by tilt about +y.
inline NK_SURFACE* TiltedCone(double r, double tilt, double lift = 0)
{
    NK_SURFACE* s = Revolve(3, {0, 0, 1, r, 1, 1}, 1, {0, 1}, false);
    NK_SNODE* row = s->node0;
    while (row->uprev)
        row = row->uprev;
    while (row->vprev)
        row = row->vprev;
    const double c = std::cos(tilt), sn = std::sin(tilt);
    for (; row; row = row->vnext)
        for (NK_SNODE* p = row; p; p = p->unext)
            if (p->Pw) {
                const double x = p->Pw[0], z = p->Pw[2];
                p->Pw[0] = c * x + sn * z;
                p->Pw[2] = -sn * x + c * z + lift;
            }
    nk_set_sbox(s);
    return s;
}

// Largest value of f over n + 1 points of the curve, evenly spaced in its
// parameter (through srf for a parameter curve), and the length of the
// polygon through them in *len.
inline double CurveMax(NK_CURVE* crv, NK_SURFACE* srf,
                       const std::function<double(const double*)>& f, double* len = nullptr,
                       int n = 200)
{
    double d[2], dev = 0, L = 0, prev[3] = {0, 0, 0};
    if (nk_crv_domain(crv, d) < 0)
        return 1e300;
    for (int i = 0; i <= n; ++i) {
        const double t = d[0] + (d[1] - d[0]) * i / n;
        double P[3], uv[2];
        if (srf) {
            nk_eval_crv_pt(t, crv, uv);
            nk_eval_srf_pt(uv[0], uv[1], srf, P);
        } else {
            nk_eval_crv_pt(t, crv, P);
        }
        dev = std::fmax(dev, f(P));
        if (i > 0)
            L += nk_v_dist(prev, P, 3);
        nk_v_copy(P, prev, 3);
    }
    if (len)
        *len = L;
    return dev;
}

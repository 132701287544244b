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

// The plane z = x - y over [0, n]^2 in n x n spans, (u, v) = (x, y).
inline NK_SURFACE* SlopedGrid(int n)
{
    return Grid(Knots(n), Knots(n), [](double u, double v, double* P) {
        P[0] = u;
        P[1] = v;
        P[2] = u - v;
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

// Node knots of a clamped uniform cubic of n spans over [a, b].
inline std::vector<double> CubicKnots(int n, double a, double b)
{
    std::vector<double> k = {a, a};
    for (int i = 0; i <= n; ++i)
        k.push_back(a + (b - a) * i / n);
    k.push_back(b);
    k.push_back(b);
    return k;
}

// The bicubic that is exactly f(x, y) = c + sx x^2 + sy y^2 over [-1, 1]^2,
// x = u, y = v, in n x n spans: a quadratic's cubic control values are its
// blossom at the three knots of each control point. swap exchanges x and y
// (the normal is reversed).
inline NK_SURFACE* Quadric(int n, double c, double sx, double sy, bool swap = false)
{
    const std::vector<double> k = CubicKnots(n, -1, 1);
    const int np = n + 3;
    std::vector<double> g(np), q(np);
    for (int i = 0; i < np; ++i) {
        const double a = k[i], b = k[i + 1], d = k[i + 2];
        g[i] = (a + b + d) / 3;
        q[i] = (a * b + a * d + b * d) / 3;
    }
    std::vector<double> pts;
    for (int j = 0; j < np; ++j)
        for (int i = 0; i < np; ++i) {
            const double z = c + sx * (swap ? q[j] : q[i]) + sy * (swap ? q[i] : q[j]);
            pts.insert(pts.end(), {swap ? g[j] : g[i], swap ? g[i] : g[j], z});
        }
    NK_SURFACE* srf = MakeSurface(3, 0, 3, 3, 0, k, k, pts);
    nk_set_sbox(srf);
    return srf;
}

inline NK_SURFACE* Quadric(int n, double c, double s)
{
    return Quadric(n, c, s, s);
}

// A sphere of radius 1 about (cx, 0, cz), its poles at v's ends (around u),
// its control points moved after the revolution.
inline NK_SURFACE* SphereAt(double cx, double cz)
{
    const double w = std::sqrt(0.5);
    NK_SURFACE* s = Revolve(4, {0, -1, 1, 1, -1, w, 1, 0, 1, 1, 1, w, 0, 1, 1}, 2,
                            {0, 0, 1, 1, 2, 2}, false);
    for (int j = 0; j < s->mv + s->nv; ++j)
        for (int i = 0; i < s->mu + s->nu; ++i) {
            NK_SNODE* nd = nk_srf_snode_at(s, i, j);
            nd->Pw[0] += cx;
            nd->Pw[2] += cz;
        }
    nk_set_sbox(s);
    return s;
}

// The plane z = 0 over [-3, 3]^2 as a bilinear plane, normal +z (up) or -z.
inline NK_SURFACE* Floor(bool up)
{
    const double P00[3] = {-3, -3, 0}, P10[3] = {3, -3, 0}, P01[3] = {-3, 3, 0}, P11[3] = {3, 3, 0};
    return up ? Bilinear(1, P00, P10, P01, P11) : Bilinear(1, P00, P01, P10, P11);
}

// The stages of the general intersection up to the tracing passes on a
// work record and a result header of their own.
struct XssRun {
    NK_XSS_WORK work{};
    NK_XSS_HEADER hdr{};
    int err = 0;
    int tagc = 0;
    XssRun(NK_SURFACE* a, NK_SURFACE* b, double tol)
    {
        work.srfA = a;
        work.srfB = b;
        work.tol = tol;
        hdr.srfA = a;
        hdr.srfB = b;
        hdr.eps = tol;
        nk_xss_trees(a, b, nullptr, tol, &work.treeA, &work.treeB, &err);
        if (!err)
            nk_xss_subdiv(&work, tol, &err);
    }
    ~XssRun()
    {
        nk_xss_free_work(&work);
        nk_xss_free_segs(&hdr);
    }
    void Inner() { nk_xss_trace_inner(&work, &hdr, work.tol, &tagc, &err); }
    void Bnd() { nk_xss_trace_bnd(&work, work.tol, &tagc, &err); }
};

// nk_eval_fixture.h: splines and surfaces with any knot vector, built
// straight from arrays, and the toolkit records of the same geometry so that
// the kernel's evaluators can be checked against the toolkit's.
#pragma once
#include <gtest/gtest.h>

#include "kernel/nk.h"
#include "kernel/nk_o_fixture.h"
#include "kernel/srf_stub.h"
#include "src/hr/hr.h"

#include <cmath>
#include <vector>

// Knot cells for a run of nodes: equal consecutive values share one cell.
inline NK_KNOT* ShareCell(NK_KNOT* prev_cell, double prev, double value)
{
    if (prev_cell && prev == value)
        return prev_cell;
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    *c = value;
    return c;
}

// A spline of degree m over the full node knot vector (2m + n - 1 values)
// with control points pts (dim + 1 doubles each when rat, weight last).
inline NK_SPLINE* MakeSpline(int dim, int m, int rat, int form,
                             const std::vector<double>& knots, const std::vector<double>& pts)
{
    const int n = (int)knots.size() - 2 * m + 1;
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, 0, m, n, rat, form);
    NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    NK_KNOT* cell = nullptr;
    for (size_t i = 0; p; p = p->next, ++i) {
        cell = ShareCell(cell, i ? knots[i - 1] : 0.0, knots[i]);
        p->t = cell;
    }
    SetPoints(bs, pts);
    nk_set_bs_box(bs);
    return bs;
}

// The toolkit record of a kernel spline: the same knots, homogeneous
// vertices. The vectors keep the arrays alive.
struct ToolkitCurve {
    std::vector<double> cv, knot;
    HR_Nurb nurb = {};
    explicit ToolkitCurve(const NK_SPLINE* bs)
    {
        knot = Knots(bs);
        const int g = bs->dim + (bs->rat ? 1 : 0);
        for (const NK_NODE* p = bs->node0; p; p = p->next)
            for (int c = 0; c < g; ++c)
                cv.push_back(bs->rat == 1 && c < bs->dim ? p->Pw[c] * p->Pw[bs->dim] : p->Pw[c]);
        nurb = {bs->dim, bs->rat ? 1 : 0, bs->m + 1, bs->n + bs->m, cv.data(), knot.data()};
    }
};

// A surface with node knot vectors ku (2mu + nu - 1 values) and kv; pts
// row by row in v, each row along u, g doubles each (weight last when
// ratu or ratv). Needs the surface class stub to be installed.
inline NK_SURFACE* MakeSurface(int dim, int stype, int mu, int mv, int rat,
                               const std::vector<double>& ku, const std::vector<double>& kv,
                               const std::vector<double>& pts)
{
    const int nu = (int)ku.size() - 2 * mu + 1, nv = (int)kv.size() - 2 * mv + 1;
    NK_SURFACE* s = nk_bld_srf(dim, stype, mu, mv, nu, nv, rat, rat, 0, 0);
    NK_SNODE* corner = s->node0;
    while (corner->uprev)
        corner = corner->uprev;
    while (corner->vprev)
        corner = corner->vprev;
    NK_KNOT* cell = nullptr;
    size_t i = 0;
    for (NK_SNODE* c = corner; c; c = c->unext, ++i) {
        cell = ShareCell(cell, i ? ku[i - 1] : 0.0, ku[i]);
        for (NK_SNODE* q = c; q; q = q->vnext)
            q->u = cell;
    }
    cell = nullptr;
    i = 0;
    for (NK_SNODE* r = corner; r; r = r->vnext, ++i) {
        cell = ShareCell(cell, i ? kv[i - 1] : 0.0, kv[i]);
        for (NK_SNODE* q = r; q; q = q->unext)
            q->v = cell;
    }
    const int g = dim + (rat ? 1 : 0);
    size_t k = 0;
    for (NK_SNODE* r = s->node0; r; r = r->vnext)
        for (NK_SNODE* q = r; q; q = q->unext, k += g)
            for (int c = 0; c < g; ++c)
                q->Pw[c] = pts[k + c];
    s->node = s->node0;
    return s;
}

// The toolkit record of a kernel surface (vertex (i, j) with i along u).
struct ToolkitSurface {
    std::vector<double> cv, ku, kv;
    HR_NurbSrf srf = {};
    explicit ToolkitSurface(const NK_SURFACE* s)
    {
        const NK_SNODE* corner = s->node0;
        while (corner->uprev)
            corner = corner->uprev;
        while (corner->vprev)
            corner = corner->vprev;
        for (const NK_SNODE* c = corner; c; c = c->unext)
            ku.push_back(*c->u);
        for (const NK_SNODE* r = corner; r; r = r->vnext)
            kv.push_back(*r->v);
        const bool rat = s->ratu || s->ratv;
        const int g = s->dim + (rat ? 1 : 0);
        const int cu = s->nu + s->mu, cvn = s->nv + s->mv;
        cv.resize((size_t)cu * cvn * g);
        int j = 0;
        for (const NK_SNODE* r = s->node0; r; r = r->vnext, ++j) {
            int i = 0;
            for (const NK_SNODE* q = r; q; q = q->unext, ++i)
                for (int c = 0; c < g; ++c)
                    cv[((size_t)i * cvn + j) * g + c] =
                        rat && c < s->dim ? q->Pw[c] * q->Pw[s->dim] : q->Pw[c];
        }
        srf = {s->dim, rat ? 1 : 0, {s->mu + 1, s->mv + 1}, {cu, cvn}, {ku.data(), kv.data()},
               cv.data()};
    }
};

// The octant of a sphere of radius r about the origin as a rational
// biquadratic: u turns about z from +x to +y, v climbs from the equator to
// the north pole, where the top row of control points collapses (polev 2).
inline NK_SURFACE* MakeSphereOctant(double r)
{
    const double w = std::sqrt(0.5);
    const double prof[3][3] = {{r, 0, 1}, {r, r, w}, {0, r, 1}};  // (radius, z, weight)
    const double ang[3][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}};   // (x, y, weight)
    std::vector<double> pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            pts.push_back(prof[j][0] * ang[i][0]);
            pts.push_back(prof[j][0] * ang[i][1]);
            pts.push_back(prof[j][1]);
            pts.push_back(prof[j][2] * ang[i][2]);
        }
    NK_SURFACE* s = MakeSurface(3, 4, 2, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, pts);
    s->polev = 2;
    return s;
}

// The control points of a spline from node0 on, g doubles each.
inline std::vector<double> SplinePoints(const NK_SPLINE* bs)
{
    const int g = bs->dim + (bs->rat ? 1 : 0);
    std::vector<double> v;
    for (const NK_NODE* p = bs->node0; p; p = p->next)
        v.insert(v.end(), p->Pw, p->Pw + g);
    return v;
}

// Element by element within tol.
inline void ExpectAllNear(const std::vector<double>& got, const std::vector<double>& want,
                          double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "index " << i;
}

// A wavy 3-D sheet of degrees mu x mv on node knots ku and kv, weights
// varying when rat. Needs the surface class stub.
inline NK_SURFACE* WavySheet(int mu, int mv, int rat, const std::vector<double>& ku,
                             const std::vector<double>& kv)
{
    const int cu = (int)ku.size() - mu + 1, cv = (int)kv.size() - mv + 1;
    std::vector<double> pts;
    for (int j = 0; j < cv; ++j)
        for (int i = 0; i < cu; ++i) {
            pts.push_back(i + 0.1 * j);
            pts.push_back(j - 0.2 * i);
            pts.push_back(std::sin(i + 2.0 * j));
            if (rat)
                pts.push_back(1 + 0.25 * ((i + j) % 3));
        }
    return MakeSurface(3, 0, mu, mv, rat, ku, kv, pts);
}

// The knot values of a surface along u (its bottom row) and v (its left
// column), and its point at (u, v).
inline std::vector<double> SurfaceKnotsU(const NK_SURFACE* s)
{
    std::vector<double> k;
    for (const NK_SNODE* p = nk_srf_snode_at(s, -(s->mu - 1), 0); p; p = p->unext)
        k.push_back(*p->u);
    return k;
}

inline std::vector<double> SurfaceKnotsV(const NK_SURFACE* s)
{
    std::vector<double> k;
    for (const NK_SNODE* p = nk_srf_snode_at(s, 0, -(s->mv - 1)); p; p = p->vnext)
        k.push_back(*p->v);
    return k;
}

inline std::vector<double> SurfacePoint(NK_SURFACE* s, double u, double v)
{
    std::vector<double> P((size_t)s->dim);
    EXPECT_GE(nk_eval_srf_pt(u, v, s, P.data()), 0);
    return P;
}

// nk_srf_rev: surfaces of revolution of a profile spline about an axis,
// over a full turn or between two angles. The construction's u direction is
// the profile and its v direction a unit circle or arc whose knots are
// scaled by the profile's radius, so that the parameter round the axis is
// close to arc length; flag 1 exchanges u and v at the end.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <numbers>

int nk_srf_rev_pt(void* axis, const double* X, const double* c, double* out)
{
    const NK_REV_AXIS* a = (const NK_REV_AXIS*)axis;
    double d[3], F[3], R[3], DxR[3];
    nk_v_sub(X, a->P, d, 3);
    nk_v_add_sc(a->P, nk_v_dot(d, a->D, 3), a->D, F, 3);
    nk_v_sub(X, F, R, 3);
    nk_v_cross(a->D, R, DxR);
    for (int k = 0; k < 3; ++k)
        out[k] = F[k] + c[0] * DxR[k] + c[1] * R[k];
    return 0;
}

static int rev_pt_fn(void* data, const double* Pu, const double* Pv, double* out)
{
    return nk_srf_rev_pt(data, Pu, Pv, out);
}

// Distance of the profile's point at t from the axis.
static double axis_dist(NK_SPLINE* profile, double t, const NK_REV_AXIS& ax)
{
    double X[4] = {0, 0, 0, 0}, F[3], d[3];
    if (nk_eval1_0(t, profile, X) < 0)
        return 0.0;
    nk_v_sub(X, ax.P, d, 3);
    nk_v_add_sc(ax.P, nk_v_dot(d, ax.D, 3), ax.D, F, 3);
    return nk_v_dist(X, F, 3);
}

// The radius scale: the mean distance of the profile's ends from the axis,
// else that of its middle point, else its domain length over 2 pi.
static double radius_scale(NK_SPLINE* profile, const NK_REV_AXIS& ax)
{
    double dom[2];
    if (nk_domain(profile, dom) < 0)
        return 1.0;
    double r = 0.5 * (axis_dist(profile, dom[0], ax) + axis_dist(profile, dom[1], ax));
    if (r < 1e-10)
        r = axis_dist(profile, 0.5 * (dom[0] + dom[1]), ax);
    if (r < 1e-10)
        r = (dom[1] - dom[0]) / (2.0 * std::numbers::pi);
    return r;
}

// Multiplies every distinct v cell of the grid by r once.
static void scale_v_cells(NK_SURFACE* srf, double r)
{
    NK_SNODE* q = nk_srf_side_snode(srf, 0, 0);
    for (; q; q = q->vnext)
        if (!q->vprev || q->vprev->v != q->v)
            *q->v *= r;
}

// Revolves the profile with the circle (or arc) in v, then finishes: knots
// scaled, type, closure of a full turn, exchange. Frees the circle.
static NK_SURFACE* revolve(NK_SPLINE* profile, const double* P, const double* D,
                           NK_SPLINE* circle, int flag, double tol, bool full)
{
    NK_REV_AXIS ax;
    nk_v_copy(P, ax.P, 3);
    nk_v_copy(D, ax.D, 3);
    nk_v_unit(ax.D, 3);
    NK_SURFACE* srf = nk_srf_from_bs_pair(profile, circle, rev_pt_fn, &ax);
    nk_bs_free(&circle);
    if (!srf)
        return nullptr;
    const double r = radius_scale(profile, ax);
    if (r != 1.0)
        scale_v_cells(srf, r);
    if (full)
        srf->formv = 1;
    if (tol <= 0)
        srf->stype = 6;
    if (flag)
        nk_srf_transpose(srf);
    srf->node = srf->node0;
    return srf;
}

// The optional cubic refit of the circle or arc; frees the original.
static NK_SPLINE* refit(NK_SPLINE* circle, double tol, int* err)
{
    *err = 0;
    if (tol <= 0)
        return circle;
    NK_SPLINE* c = nk_bs_cub_refit(circle, tol, err);
    nk_bs_free(&circle);
    if (!c && !*err)
        *err = 2;
    return c;
}

NK_SURFACE* nk_srf_rev(NK_SPLINE* profile, const double* P, const double* D, int flag,
                       double tol, int* code)
{
    int dummy = 0;
    int& rc = code ? *code : dummy;
    rc = 0;
    if (!profile || !P || !D)
        return nullptr;
    const double O[2] = {1, 0}, down[2] = {0, -1}, up[2] = {0, 1};
    int cc = 0;
    NK_SPLINE* circle = nk_bs_cir_3pt(O, flag ? down : up, flag ? up : down, 2, &cc);
    if (cc)
        rc = 1;
    if (!circle)
        return nullptr;
    int err = 0;
    circle = refit(circle, tol, &err);
    if (!circle) {
        rc = 2;
        return nullptr;
    }
    return revolve(profile, P, D, circle, flag, tol, true);
}

NK_SURFACE* nk_srf_rev_ang(NK_SPLINE* profile, const double* P, const double* D, double a0,
                           double a1, int flag, double tol, int* code)
{
    int dummy = 0;
    int& rc = code ? *code : dummy;
    rc = 0;
    if (!profile || !P || !D)
        return nullptr;
    const double O[2] = {0, 0}, X[2] = {0, 1};
    NK_SPLINE* arc = nk_bs_arc_cen2(O, 1.0, X, a0, a1);
    if (!arc)
        return nullptr;
    int err = 0;
    arc = refit(arc, tol, &err);
    if (!arc) {
        rc = err;
        return nullptr;
    }
    if (flag) {
        const double t0 = *arc->node0->t;
        nk_bs_rev(arc);
        nk_bs_shift_t(t0, arc);
    }
    const bool full = std::fabs(a1 - a0) > 2.0 * std::numbers::pi - 1e-6;
    return revolve(profile, P, D, arc, flag, tol, full);
}

// nk_x_circ: circles of closed-form intersections cut to two patches: the
// points where a circle crosses a surface's knot lines, the circle as exact
// arcs split there, and the spans of it lying on both patches; projections
// onto spheres and cylinders for touching points.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/spline/nk_scratch.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The distinct knot values of srf along u (dir 0) or v (dir 1), first to last.
static std::vector<double> knots_of(const NK_SURFACE* srf, int dir)
{
    std::vector<double> out;
    const NK_SNODE* nd = srf->node0;
    // The end is recognised by the address of the end node's knot cell, not by its value, so a
    // repeated end knot cannot stop the walk early.
    const NK_KNOT* last = dir == 0 ? srf->noden->u : srf->noden->v;
    for (; nd; nd = dir == 0 ? nd->unext : nd->vnext) {
        const NK_KNOT* cell = dir == 0 ? nd->u : nd->v;
        if (!cell)
            break;
        // Exact comparison with the last value stored: a multiple knot such as 0, 0, 1, 1, 2 comes
        // out as 0, 1, 2.
        if (out.empty() || *cell != out.back())
            out.push_back(*cell);
        if (cell == last)
            break;
    }
    return out;
}

// The plane of the knot isoline u = t (dir 0) or v = t (dir 1), the first
// two distinct knots of its running direction being r0 and r1.
static int iso_plane_run(NK_SURFACE* srf, int dir, double t, double r0, double r1, double* P,
                         double* Pn)
{
    // Point X at s on the isoline, with L the derivative along it and, if asked for, M the
    // derivative across it.
    auto eval = [&](double s, double* X, double* L, double* M) {
        double Su[3], Sv[3];
        const double u = dir == 0 ? t : s, v = dir == 0 ? s : t;
        if (nk_eval_srf_d1(u, v, srf, X, Su, Sv) < 0)
            return false;
        nk_v_copy(dir == 0 ? Sv : Su, L, 3);
        if (M)
            nk_v_copy(dir == 0 ? Su : Sv, M, 3);
        return true;
    };
    const int deg = dir == 0 ? srf->mv : srf->mu;
    // A straight isoline fixes no plane by itself. The normal used is the part of the cross
    // derivative perpendicular to the line, so the plane holds the line and stands upright on the
    // surface; on a cylinder generator it passes through the axis.
    if (deg == 1) {
        double L[3], M[3];
        if (!eval(0.5 * (r0 + r1), P, L, M) || nk_v_len(L, 3) < 1e-6)
            return 0;
        nk_v_unit(L, 3);
        nk_v_add_sc(M, -nk_v_dot(M, L, 3), L, Pn, 3);
    } else {
        // A curved isoline is taken as planar, with the normal from its tangents at two knots. A
        // quarter arc from (1,0,0) to (0,1,0) has tangents along (0,1,0) and (-1,0,0), which give
        // (0,0,1). Parallel tangents, as at the ends of a half circle, leave no normal and the
        // result is 0.
        double T1[3], T2[3], Q[3];
        if (!eval(r0, P, T1, nullptr) || !eval(r1, Q, T2, nullptr))
            return 0;
        nk_v_cross(T1, T2, Pn);
    }
    if (nk_v_len(Pn, 3) < 1e-6)
        return 0;
    nk_v_unit(Pn, 3);
    return 1;
}

// Returns 1 with a point P and unit normal Pn, or 0 when the surface has fewer than two distinct
// knots along the isoline or the isoline yields no plane. That t is a knot is not checked.
int nk_iso_plane(NK_SURFACE* srf, int dir, double t, double* P, double* Pn)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    // The isoline u = t (dir 0) runs along v.
    const std::vector<double> run = knots_of(srf, dir == 0 ? 1 : 0);
    return run.size() >= 2 && iso_plane_run(srf, dir, t, run[0], run[1], P, Pn);
}

// Returns the number of points put in X: 0, 1 or 2. N and Pn must be unit vectors, since p is Pn
// less its part along N and tol is compared with the sine of the angle between the planes.
// Parallel planes give 0, even when they coincide.
int nk_circ_x_plane(const double* C, const double* N, double r, const double* P,
                    const double* Pn, double tol, double dist, double (*X)[3])
{
    const double c = nk_v_dot(N, Pn, 3);
    double p[3];
    nk_v_add_sc(Pn, -c, N, p, 3);
    if (nk_v_len(p, 3) < tol)
        return 0;
    nk_v_unit(p, 3);
    // Signed distance from C, along p, to the line where the two planes meet.
    const double s = nk_v_difdot(P, C, Pn, 3) / nk_v_dot(p, Pn, 3);
    // Half-width of the band around |s| = r that counts as tangency. Inside it the two roots would
    // nearly coincide, so a single point on the circle is returned instead.
    const double h = std::max(dist * dist / (8.0 * r), dist);
    if (std::fabs(s) > r + h)
        return 0;
    if (std::fabs(s) <= r - h) {
        double F[3], L[3];
        nk_v_add_sc(C, s, p, F, 3);
        nk_v_cross(N, p, L);
        // Half the chord: with r = 5 and s = 3 the two points lie 4 to either side of F.
        const double o = std::sqrt(r * r - s * s);
        nk_v_add_sc(F, o, L, X[0], 3);
        nk_v_add_sc(F, -o, L, X[1], 3);
        return 2;
    }
    nk_v_add_sc(C, s > 0.0 ? r : -r, p, X[0], 3);
    return 1;
}

// Depends on the surface alone, so one result can serve many circles through nk_circ_knot_pts_at.
// An unusable surface leaves the plane list empty and the ranges 0.
void nk_iso_planes(NK_SURFACE* srf, NK_ISO_PLANES* out)
{
    out->srf = srf;
    out->pl.clear();
    out->range[0] = out->range[1] = 0.0;
    if (!srf || !srf->node0 || !srf->noden)
        return;
    const std::vector<double> kn[2] = {knots_of(srf, 0), knots_of(srf, 1)};
    out->pl.reserve(kn[0].size() + kn[1].size());
    for (int dir = 0; dir < 2; ++dir) {
        const std::vector<double>& k = kn[dir];
        const std::vector<double>& run = kn[1 - dir];
        if (k.size() < 2 || run.size() < 2)
            continue;
        out->range[dir] = k.back() - k.front();
        // Pole code as tested below: 1 for the first isoline, 2 for the last, 3 for both.
        const int pole = dir == 0 ? srf->poleu : srf->polev;
        for (size_t i = 0; i < k.size(); ++i) {
            // Isolines that collapse to a pole cross nothing.
            if ((i == 0 && (pole == 1 || pole == 3)) ||
                (i + 1 == k.size() && (pole == 2 || pole == 3)))
                continue;
            NK_ISO_PLANE p{dir, k[i], {0, 0, 0}, {0, 0, 0}};
            if (iso_plane_run(srf, dir, k[i], run[0], run[1], p.P, p.Pn))
                out->pl.push_back(p);
        }
    }
}

// 1 when a point of the split list lies within the distance tolerance of X.
static bool in_split_list(const NK_CP_LIST* list, const double* X)
{
    for (const NK_CPOINT* cp = list->cp1; cp; cp = cp->next) {
        if (nk_v_dist(cp->Pw, X, 3) <= nk_tol.dist)
            return true;
        if (cp == list->cpn)
            break;
    }
    return false;
}

// Appends to list, which must have dimension 4, and keeps what is already there. A nonzero *err
// stops the work with the points found so far still in the list.
void nk_circ_knot_pts_at(const NK_ISO_PLANES* planes, const double* C, const double* N, double r,
                         double tol, NK_CP_LIST* list, int* err)
{
    NK_SURFACE* srf = planes->srf;
    if (!srf || !list || list->dim != 4)
        return;
    for (const NK_ISO_PLANE& p : planes->pl) {
        double X[2][3];
        const int k = nk_circ_x_plane(C, N, r, p.P, p.Pn, tol, nk_tol.dist, X);
        for (int j = 0; j < k; ++j) {
            // Drops repeats, such as the crossing of a closed surface's seam, whose first and last
            // isolines share one plane, or a point already entered for the other surface.
            if (in_split_list(list, X[j]))
                continue;
            double u = 0.0, v = 0.0, d = 0.0;
            const int found = nk_pt_srf_ep(srf, X[j], &u, &v, 1e-6, &d, err);
            if (*err)
                return;
            // The plane is unbounded and may meet the circle far from its isoline. On a full
            // cylinder with the angle as u, the plane of u = 0 also cuts at u = 3.14; that is
            // beyond 0.1 * 6.28 = 0.628 and is rejected here.
            if (found && std::fabs((p.dir == 0 ? u : v) - p.t) < 0.1 * planes->range[p.dir]) {
                // The fourth slot is room for the angle that nk_circ_arcs stores later.
                const double Q[4] = {X[j][0], X[j][1], X[j][2], 0.0};
                nk_cp_list_add(list, Q, 4);
            }
        }
    }
}

void nk_circ_knot_pts(NK_SURFACE* srf, const double* C, const double* N, double r, double tol,
                      NK_CP_LIST* list, int* err)
{
    if (!srf || !list || list->dim != 4 || !srf->node0 || !srf->noden)
        return;
    NK_ISO_PLANES planes;
    nk_iso_planes(srf, &planes);
    nk_circ_knot_pts_at(&planes, C, N, r, tol, list, err);
}

// S must lie on the circle: S - C is the zero direction of the angles, and the sweep runs in
// radians counterclockwise about N. The list may be null; otherwise it is changed, its points
// receiving their angles in Pw[3] and being reordered by them. Returns null if an arc or a join
// fails.
NK_CURVE* nk_circ_arcs(const double* C, const double* N, double r, const double* S, double sweep,
                       NK_CP_LIST* list)
{
    double x[3], y[3];
    nk_v_sub(S, C, x, 3);
    nk_v_cross(N, x, y);
    const size_t n = list && list->n > 0 ? (size_t)list->n : 0;
    // Angles, the points in list order, and the cut angles: on the stack
    // for the usual few points.
    NkScratch buf(6 * n + 2);
    // Layout of the buffer: n angles, 4n point coordinates, then up to n + 2 cuts, the extra two
    // being 0 and sweep.
    double* ang = buf.data();
    double* pts = ang + n;
    double* cut = pts + 4 * n;
    size_t na = 0, nc = 0;
    if (list) {
        NK_CPOINT* cp = list->cp1;
        for (; cp && na < n; cp = cp->next) {
            double d[3];
            nk_v_sub(cp->Pw, C, d, 3);
            double a = std::atan2(nk_v_dot(d, y, 3), nk_v_dot(d, x, 3));
            // atan2 gives -pi to pi; the shift makes the angles run from 0 up to 2 pi, as the cuts
            // need.
            if (a < 0.0)
                a += 2.0 * M_PI;
            cp->Pw[3] = a;
            ang[na] = a;
            nk_v_copy(cp->Pw, &pts[4 * na], 4);
            ++na;
            if (cp == list->cpn)
                break;
        }
        // The list in angle order.
        NkScratchOf<int> ix(na);
        // Must come before ang itself is sorted, because ix refers to the original order, the one
        // in which pts was filled. The nodes keep their links and receive new coordinates.
        nk_sort_idx_dbl(ang, ix.data(), (int)na);
        cp = list->cp1;
        for (size_t i = 0; cp && i < na; ++i, cp = cp->next)
            nk_v_copy(&pts[4 * (size_t)ix[i]], cp->Pw, 4);
        std::sort(ang, ang + na);
    }
    cut[nc++] = 0.0;
    for (size_t i = 0; i < na; ++i) {
        const double a = ang[i];
        // A cut needs more than 1e-6 of arc length to both ends and must exceed the previous cut,
        // so no empty arc arises. For a full circle, angles 0, pi/2 and pi give cuts 0, pi/2, pi,
        // 2 pi: three arcs.
        if (r * a > 1e-6 && r * (sweep - a) > 1e-6 && a > cut[nc - 1])
            cut[nc++] = a;
    }
    cut[nc++] = sweep;
    NK_SPLINE* joined = nullptr;
    for (size_t i = 0; i + 1 < nc; ++i) {
        NK_SPLINE* arc = nk_bs_arc_cen(C, N, r, S, cut[i], cut[i + 1], 3);
        bool ok = arc != nullptr;
        if (ok && !joined)
            joined = arc;
        else if (ok)
            ok = nk_bs_try_join(joined, &arc) >= 0;
        if (!ok) {
            nk_free((void**)&arc);
            nk_free((void**)&joined);
            return nullptr;
        }
    }
    if (!joined)
        return nullptr;
    joined->ctype = NK_CIRCLE;
    return nk_bs_to_crv(joined);
}

// 1 when P lies on both surfaces of the record within 1e-6.
static int on_both(NK_XSS_3D_HEADER* xss3d, const double* P, int* err)
{
    double Q[3], u = 0.0, v = 0.0;
    nk_v_copy(P, Q, 3);
    if (!nk_pt_on_srf_snap(xss3d->srfA, Q, &u, &v, 1e-6, err) || *err)
        return 0;
    // The snap may have moved Q onto the first surface, so the second test starts again from P.
    nk_v_copy(P, Q, 3);
    u = v = 0.0;
    return nk_pt_on_srf_snap(xss3d->srfB, Q, &u, &v, 1e-6, err) && !*err;
}

// Decides each span by its midpoint, which suffices when the circle was split beforehand at the
// knot lines of both surfaces, as nk_circ_x_keep does. Kept spans end up in x_crvs; a rejected
// span can still leave a touching point.
void nk_circ_keep(NK_XSS_3D_HEADER* xss3d, NK_SPLINE* bs, int* err)
{
    if (!xss3d || !bs || !bs->node0 || !bs->noden)
        return;
    std::vector<NK_NODE*> spans;
    // Skips the zero-length steps between repeated knots.
    for (NK_NODE* nd = bs->node0; nd && nd != bs->noden && nd->next; nd = nd->next)
        if (nd->t != nd->next->t && *nd->next->t > *nd->t)
            spans.push_back(nd);
    double Pa[3], Pb[3];
    nk_eval1_0(*bs->node0->t, bs, Pa);
    nk_eval1_0(*bs->noden->t, bs, Pb);
    const bool closed = nk_v_dist(Pa, Pb, 3) <= nk_tol.dist;
    NK_CURVE* kept = nullptr;
    // State carried between spans: close_on remembers that a closed circle starts with a rejected
    // span whose start lies on both surfaces; prev_kept and prev_end_on describe the span before.
    bool close_on = false, prev_kept = true, prev_end_on = false;
    for (size_t i = 0; i < spans.size(); ++i) {
        NK_NODE* nd = spans[i];
        const double ta = *nd->t, tb = *nd->next->t;
        double M[3];
        nk_eval1_0(0.5 * (ta + tb), bs, M);
        const int mid = on_both(xss3d, M, err);
        if (*err)
            break;
        if (mid) {
            NK_SPLINE* one = nk_bs_bez_new(bs->m, bs->rat, bs->ctype, bs->dim);
            // The current node selects the span that nk_bs_get_bez extracts.
            bs->node = nd;
            NK_SPLINE* got = one ? nk_bs_get_bez(bs, one) : nullptr;
            if (!got) {
                nk_free((void**)&one);
            } else {
                if (!kept && (kept = nk_xss3d_new_crv()) == nullptr) {
                    nk_free((void**)&got);
                    break;
                }
                nk_crv_add_bs(kept, got);
            }
            prev_kept = true;
            prev_end_on = false;
            continue;
        }
        // A rejected span: a touching point at one of its ends, unless it
        // is the end of a kept piece.
        nk_eval1_0(ta, bs, Pa);
        const int a_on = on_both(xss3d, Pa, err);
        if (*err)
            break;
        if (a_on) {
            if (i == 0) {
                if (!closed)
                    nk_xss3d_add_pt(xss3d, Pa);
                else
                    close_on = true;
            } else if (!prev_kept && prev_end_on) {
                // An inner joint becomes a touching point when the spans on both sides are
                // rejected and it lies on both surfaces. Next to a kept span it is merely the end
                // of that curve.
                nk_xss3d_add_pt(xss3d, Pa);
            }
        }
        nk_eval1_0(tb, bs, Pb);
        const int b_on = on_both(xss3d, Pb, err);
        if (*err)
            break;
        prev_end_on = false;
        if (b_on) {
            if (i + 1 == spans.size()) {
                // On a closed circle the last end is also the first start, so it is reported once,
                // here, and not if the first span was kept. If the last span is kept, this line is
                // not reached and no point is added.
                if (!closed || close_on)
                    nk_xss3d_add_pt(xss3d, Pb);
            } else {
                prev_end_on = true;
            }
        }
        prev_kept = false;
    }
    if (kept && !*err) {
        NK_CRVS_LIST* list = xss3d->x_crvs;
        // Remembers the last curve already in the record, so that the type is restored on the
        // newly added pieces alone.
        NK_CRVS* last = list ? list->crvs0 : nullptr;
        while (last && last->next)
            last = last->next;
        nk_crv_split_conn(0.0, kept, 1, &list);
        xss3d->x_crvs = list;
        // Joining the kept spans clears their type; the pieces are still circles.
        for (NK_CRVS* c = last ? last->next : list ? list->crvs0 : nullptr; c; c = c->next) {
            NK_CURVE* crv = (NK_CURVE*)c->crv;
            NK_SPLINE* p = crv ? crv->bs0 : nullptr;
            for (int i = 0; p && i < crv->nbs; ++i, p = p->next)
                p->ctype = bs->ctype;
        }
    }
    nk_free_crv(&kept);
}

// Returns 0 with X untouched when P is within tolerance of the centre, where no direction is
// defined. For r = 2 and P at distance 4 from C, the offset is scaled by 2/4.
int nk_sph_proj(const double* P, const NK_SRF_SPH* anaS, double* X)
{
    double d[3];
    nk_v_sub(P, anaS->C, d, 3);
    const double len = nk_v_len(d, 3);
    if (len <= nk_tol.dist)
        return 0;
    nk_v_add_sc(anaS->C, anaS->r / len, d, X, 3);
    return 1;
}

// The cylinder is treated as endless: F is the foot of P on the axis line, and C0 does not limit
// it. A must be a unit vector. P on the axis gives 0.
int nk_cyl_proj(const double* P, const NK_SRF_CYL* anaC, double* X)
{
    double F[3], d[3];
    nk_v_add_sc(anaC->C0, nk_v_difdot(P, anaC->C0, anaC->A, 3), anaC->A, F, 3);
    nk_v_sub(P, F, d, 3);
    const double len = nk_v_len(d, 3);
    if (len <= nk_tol.dist)
        return 0;
    nk_v_add_sc(F, anaC->r / len, d, X, 3);
    return 1;
}

// The foot lies on the whole analytic surface, not necessarily on the patch, so the caller must
// test that itself. Returns 0 for other kinds and where the nearest point is not unique.
int nk_ana_foot(NK_SURFACE* srf, const double* P, double* X)
{
    NK_SRF_ANA* a = nullptr;
    const int kind = srf ? nk_srf_ana_kind_get(srf, &a) : 0;
    if (!a)
        return 0;
    double w[3];
    switch (kind) {
    case 1:
    case 21:
        nk_v_add_sc(P, -nk_v_difdot(P, a->pln.O, a->pln.N, 3), a->pln.N, X, 3);
        return 1;
    case 2:
        return nk_cyl_proj(P, &a->cyl, X);
    case 4:
        return nk_sph_proj(P, &a->sph, X);
    case 3: {
        // In the half-plane through the axis and P: the foot on the
        // generator from the apex, or the apex itself.
        const NK_SRF_CNE& c = a->cne;
        // Sine and cosine of the half-angle come from the end radii: r1 = 1, r2 = 4, L = 4 give dr
        // = 3, g = 5, sn = 0.6, cs = 0.8. The radius must grow along A.
        const double dr = c.r2 - c.r1, g = std::sqrt(c.L * c.L + dr * dr);
        if (!(dr > 0) || !(g > 0))
            return 0;
        const double sn = dr / g, cs = c.L / g;
        double apex[3];
        // The radius shrinks by dr / L per unit of axis, so it reaches zero r1 * L / dr before C1.
        nk_v_add_sc(c.C1, -c.r1 * c.L / dr, c.A, apex, 3);
        nk_v_sub(P, apex, w, 3);
        const double s = nk_v_dot(w, c.A, 3);
        nk_v_add_sc(w, -s, c.A, w, 3);
        const double rho = nk_v_len(w, 3);
        if (rho <= nk_tol.dist)
            return 0;
        // Length along the generator on P's side. With the half-angle above, s = 0 and rho = 5
        // give 3, a foot 2.4 along the axis and 1.8 from it. A negative value means P lies behind
        // the apex, and the clamp returns the apex.
        const double along = std::max(0.0, s * cs + rho * sn);
        for (int i = 0; i < 3; ++i)
            X[i] = apex[i] + along * (cs * c.A[i] + sn * w[i] / rho);
        return 1;
    }
    case 5: {
        // The nearest point of the spine circle, then of the tube about it.
        const NK_SRF_TOR& t = a->tor;
        nk_v_sub(P, t.C, w, 3);
        nk_v_add_sc(w, -nk_v_dot(w, t.A, 3), t.A, w, 3);
        // P on the axis is equally far from the whole spine circle, and P on the spine equally far
        // from its tube section; both return 0. For R = 5, r = 1 and P in the spine's plane at rho
        // = 8, the foot is at 6.
        const double rho = nk_v_len(w, 3);
        if (rho <= nk_tol.dist)
            return 0;
        double Q[3], d[3];
        nk_v_add_sc(t.C, t.R / rho, w, Q, 3);
        nk_v_sub(P, Q, d, 3);
        const double len = nk_v_len(d, 3);
        if (len <= nk_tol.dist)
            return 0;
        nk_v_add_sc(Q, t.r / len, d, X, 3);
        return 1;
    }
    default:
        return 0;
    }
}

// Returns 1 when the circle has been handled, even if nothing was kept, 0 on an error or a
// degenerate split point, and -1 when the arcs could not be built.
int nk_circ_x_keep(NK_XSS_3D_HEADER* xss3d, NK_SURFACE* s1, NK_SURFACE* s2, const double* C,
                   const double* N, double r, int* err)
{
    NK_CP_LIST* list = nk_bld_cp_list(nullptr, nullptr, 0, 4);
    if (!list) {
        *err = 1;
        return 0;
    }
    // Both surfaces feed one list before the circle is built, so no span crosses a knot line found
    // on either.
    nk_circ_knot_pts(s1, C, N, r, nk_tol.sqrt_eps, list, err);
    if (!*err)
        nk_circ_knot_pts(s2, C, N, r, nk_tol.sqrt_eps, list, err);
    if (*err) {
        nk_free_cp_list(&list);
        return 0;
    }
    double S[3];
    // With no crossing the circle is a single span and may start anywhere; otherwise it starts at
    // a crossing, so that its closing point does not cut a kept piece at an arbitrary place.
    if (list->n == 0) {
        double z[3], x[3], y[3];
        nk_v_frame(N, z, x, y);
        nk_v_add_sc(C, r, x, S, 3);
    } else {
        if (nk_v_dist(list->cp1->Pw, C, 3) < 1e-6) {
            nk_free_cp_list(&list);
            return 0;
        }
        nk_v_copy(list->cp1->Pw, S, 3);
    }
    NK_CURVE* circ = nk_circ_arcs(C, N, r, S, 2.0 * M_PI, list);
    nk_free_cp_list(&list);
    if (!circ)
        return -1;
    nk_circ_keep(xss3d, circ->bs0, err);
    nk_free_crv(&circ);
    return *err ? 0 : 1;
}

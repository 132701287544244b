// nk_sh_snap: the small move that puts two shells into the exact contact
// they nearly have. Faces of A and B closer than the model's tolerance
// without meeting exactly (parallel planes a hair apart, a sphere or a
// cylinder pressed a hair into a plane or beside another cylinder, a
// cylinder a hair thinner or longer than the one or the slot it sits in,
// or than one whose axis crosses its own, a plane a hair from a sphere's
// seam, a plane or another flat span a hair off a flat span of a spline
// face (the straight stretch of a swept profile), a ball a hair off the
// cone or the torus it sits on, a torus or a cone lying a hair above a
// plane, a plane a hair off a torus's inner equator, a
// thin cylinder a hair off touching a crossing one from inside, a torus a
// hair above another about one axis)
// leave slivers thinner than the kernel can cut; moved by that hair (a
// solid of planes and cylinders about one axis stretched by it between two
// planes or onto a cylinder it nearly fills), the solids touch exactly and
// combine as at their exact position.
#include "kernel/boolean/nk_boolean.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Directions closer to parallel than this count as parallel: a tilt, unlike
// an offset, is no rigid move away from coinciding.
const double kParallel = 1e-9;
// A cone's axis nearer a plane's normal than its rulings by this (in the
// cosine of their angles) leaves the plane steeply enough along every
// ruling to touch it only at the apex.
const double kSteeper = 1e-3;
// Directions of constraints closer than this count as one: where an edge
// comes nearest a surface is found to about the square root of the
// rounding, and so is the direction of its constraint.
const double kDependent = 1e-6;
// Constraints on one direction must agree to this (in model units), and
// moves below it are no moves.
const double kAgree = 1e-12;

// One less the cosine of the angle within which two surfaces' normals are
// taken as along each other where they come within the tolerance (4e-3
// rad: surfaces tangent a tolerance apart lean by no more than its root
// over their radius).
const double kTouchCos = 1e-5;

// What a face's surface keeps its distance from: a plane (point and unit
// normal, radius 0), the axis of a cylinder (point and unit direction),
// the centre of a sphere (and the unit normal of the plane its seam lies
// in) or the spine of a torus (its centre and unit axis), with the radius
// (of the tube for a torus); for a cone its apex, its unit axis towards
// the wider end and the sine of its half-angle.
struct Core {
    int kind;  // 1 plane, 2 line, 3 cone, 4 point, 5 circle
    double P[3], D[3];
    double r;
    double q;  // a torus's spine radius
};

bool core_of(NK_FACE* f, Core* c)
{
    NK_SRF_ANA* a = nullptr;
    const int k = f->srf ? nk_srf_ana_kind_get(f->srf, &a) : 0;
    if (!a)
        return false;
    if (k == 1 || k == 21) {
        *c = {1, {a->pln.O[0], a->pln.O[1], a->pln.O[2]}, {a->pln.N[0], a->pln.N[1], a->pln.N[2]}, 0, 0};
        return true;
    }
    if (k == 2) {
        const NK_SRF_CYL& y = a->cyl;
        *c = {2, {y.C0[0], y.C0[1], y.C0[2]}, {y.A[0], y.A[1], y.A[2]}, y.r, 0};
        return true;
    }
    if (k == 3) {
        const NK_SRF_CNE& e = a->cne;
        const double dr = e.r2 - e.r1, g = std::sqrt(e.L * e.L + dr * dr);
        if (!(dr > 0) || !(g > 0))
            return false;
        const double back = e.r1 * e.L / dr;
        *c = {3, {0, 0, 0}, {e.A[0], e.A[1], e.A[2]}, dr / g, 0};
        for (int i = 0; i < 3; ++i)
            c->P[i] = e.C1[i] - back * e.A[i];
        return true;
    }
    if (k == 5) {
        const NK_SRF_TOR& t = a->tor;
        *c = {5, {t.C[0], t.C[1], t.C[2]}, {t.A[0], t.A[1], t.A[2]}, t.r, t.R};
        return true;
    }
    if (k == 4) {
        const NK_SRF_SPH& s = a->sph;
        *c = {4, {s.C[0], s.C[1], s.C[2]}, {0, 0, 0}, s.r, 0};
        double n[3];
        nk_v_cross(s.A, s.ref, n);
        const double len = nk_v_len(n, 3);
        if (len > 0.5)
            for (int i = 0; i < 3; ++i)
                c->D[i] = n[i] / len;
        return true;
    }
    return false;
}

bool parallel(const double* a, const double* b)
{
    double x[3];
    nk_v_cross(a, b, x);
    return nk_v_len(x, 3) <= kParallel;
}

// The move along the unit vector u (into n) by delta that brings a signed
// offset s along u onto the nearest of +-targets, when one lies within tol
// of s: true.
bool nearest_target(double s, std::initializer_list<double> targets, double tol, const double* u,
                    double* n, double* delta)
{
    bool have = false;
    for (const double t : targets) {
        const double target = s >= 0 ? t : -t;
        if (std::fabs(target - s) < tol && (!have || std::fabs(target - s) < std::fabs(*delta))) {
            *delta = target - s;
            have = true;
        }
    }
    if (have)
        for (int i = 0; i < 3; ++i)
            n[i] = u[i];
    return have;
}

// The move of core b along n by delta (n . t = delta) that brings it into
// exact contact with the plane a, when b touches a within tol: true.
bool plane_contact(const Core& a, const Core& b, double tol, double* n, double* delta)
{
    if (b.kind == 1 && !parallel(a.D, b.D))
        return false;
    if (b.kind == 2 && std::fabs(nk_v_dot(a.D, b.D, 3)) > kParallel)
        return false;
    // A torus lies on a plane across its axis along a circle; a cone lies
    // on a plane along a ruling when the axis meets the plane's normal at
    // the complement of the half-angle (a tilt is no rigid move).
    if (b.kind == 5 && !parallel(a.D, b.D)) {
        // A plane along the torus's axis at the spine radius less the
        // tube's from the centre touches the inner equator at a saddle
        // point, where the crossing's curves cross each other: a hair off
        // it, they pass within the hair's root. (On the outer equator the
        // contact is a point the plane leaves every way: a hair off, the
        // crossing is one small loop or none.) A tilt is no rigid move.
        if (std::fabs(nk_v_dot(a.D, b.D, 3)) > kParallel)
            return false;
        const double w[3] = {b.P[0] - a.P[0], b.P[1] - a.P[1], b.P[2] - a.P[2]};
        const double s = nk_v_dot(a.D, w, 3);
        return nearest_target(s, {b.q - b.r}, tol, a.D, n, delta);
    }
    // A cone meets a plane through its apex along a ruling when its axis
    // meets the plane's normal at the complement of the half-angle, only at
    // the apex when the axis lies clearly nearer the normal (an upright
    // cone against a face across its axis); otherwise the plane cuts it. A
    // cone tilted a hair off its ruling has neither contact.
    if (b.kind == 3) {
        const double c = std::fabs(nk_v_dot(a.D, b.D, 3));
        if (std::fabs(c - b.r) > kParallel && c < b.r + kSteeper)
            return false;
    }
    double w[3] = {b.P[0] - a.P[0], b.P[1] - a.P[1], b.P[2] - a.P[2]};
    const double s = nk_v_dot(a.D, w, 3);
    if (b.kind == 3) {
        // The apex onto the plane.
        if (std::fabs(s) >= tol)
            return false;
        for (int i = 0; i < 3; ++i)
            n[i] = a.D[i];
        *delta = -s;
        return true;
    }
    if (b.kind == 4 && nk_v_len(b.D, 3) > 0.5 && parallel(a.D, b.D) && std::fabs(s) < tol) {
        // The plane a hair from the sphere's seam (the meridian its
        // parameter starts at): onto it.
        for (int i = 0; i < 3; ++i)
            n[i] = a.D[i];
        *delta = -s;
        return true;
    }
    const double target = s >= 0 ? b.r : -b.r;
    if (std::fabs(target - s) >= tol)
        return false;
    for (int i = 0; i < 3; ++i)
        n[i] = a.D[i];
    *delta = target - s;
    return true;
}

// Whether tori a and b turn about one axis; dz, how far b's centre lies
// from a's along a's axis.
bool one_axis(const Core& a, const Core& b, double* dz)
{
    if (a.kind != 5 || b.kind != 5 || !parallel(a.D, b.D))
        return false;
    const double w[3] = {b.P[0] - a.P[0], b.P[1] - a.P[1], b.P[2] - a.P[2]};
    double x[3];
    nk_v_cross(w, a.D, x);
    *dz = nk_v_dot(w, a.D, 3);
    return nk_v_len(x, 3) <= kParallel * (1 + a.q + b.q);
}

// The move of ring b along the common axis of torus a that brings their
// tube circles (spine radii qa and qb, dz apart along the axis) into
// contact side by side or one in the other, when within tol: true.
bool ring_axial(const Core& a, const Core& b, double tol, double* n, double* delta)
{
    double dz = 0;
    if (!one_axis(a, b, &dz))
        return false;
    const double dq = b.q - a.q;
    const double d = std::hypot(dq, dz), outside = a.r + b.r, inside = std::fabs(a.r - b.r);
    const double target = std::fabs(outside - d) < std::fabs(inside - d) ? outside : inside;
    if (target < tol || std::fabs(target - d) >= tol || !(target > std::fabs(dq)))
        return false;
    const double tz = std::copysign(std::sqrt(target * target - dq * dq), dz);
    // Tubes side by side in one plane across the axis come into contact
    // only by a move of the gap's root: that is another placing of the
    // solids, no hair's move.
    if (std::fabs(tz - dz) >= tol || std::fabs(tz - dz) > 4 * std::fabs(target - d) + kAgree)
        return false;
    for (int i = 0; i < 3; ++i)
        n[i] = a.D[i];
    *delta = tz - dz;
    return true;
}

// The same move where the tube circles lie farther apart along the axis
// than across it: the tubes then meet nearer the axis's direction than
// across it, and a move along it is a hair's move (rings side by side, one
// inside the other, move along the axis by the hair's root: only
// nk_sh_snap_ball tries that, within its reach).
bool stacked_rings(const Core& a, const Core& b, double tol, double* n, double* delta)
{
    double dz = 0;
    return one_axis(a, b, &dz) && std::fabs(dz) > std::fabs(b.q - a.q) &&
           ring_axial(a, b, tol, n, delta);
}

// The unit n along v and how far v's length exceeds want: false unless
// that is under tol.
bool gap_along(const double* v, double want, double tol, double* n, double* off)
{
    const double len = nk_v_len(v, 3);
    *off = len - want;
    if (!(len > 0) || std::fabs(*off) >= tol)
        return false;
    for (int i = 0; i < 3; ++i)
        n[i] = v[i] / len;
    return true;
}

// A cylinder (core c) of a torus's tube radius whose axis lies square to
// the torus's axis (core t) in its plane a hair from touching the spine:
// the wall holds the tube along a meridian circle once the axis touches
// it. The unit n in the torus's plane from its centre towards the axis and
// the axis's distance from the centre less the spine radius.
bool tube_holder(const Core& t, const Core& c, double tol, double* n, double* off)
{
    if (std::fabs(c.r - t.r) > kAgree * std::fmax(1.0, t.r) ||
        std::fabs(nk_v_dot(c.D, t.D, 3)) > kParallel)
        return false;
    double w[3] = {t.P[0] - c.P[0], t.P[1] - c.P[1], t.P[2] - c.P[2]}, q[3];
    const double s = nk_v_dot(w, c.D, 3);
    for (int i = 0; i < 3; ++i)
        q[i] = c.P[i] + s * c.D[i] - t.P[i];
    if (std::fabs(nk_v_dot(q, t.D, 3)) > kAgree * std::fmax(1.0, t.q))
        return false;
    return gap_along(q, t.q, tol, n, off);
}

// Two ring tori of one tube radius about parallel axes in one plane, their
// spines a hair from touching from outside (the tubes then share a
// meridian circle): the unit n in the plane from a's centre towards b's and
// the centres' distance less the sum of the spine radii.
bool rings_side_by_side(const Core& a, const Core& b, double tol, double* n, double* off)
{
    if (std::fabs(a.r - b.r) > kAgree * std::fmax(1.0, a.r) || !parallel(a.D, b.D) ||
        !(a.q > a.r) || !(b.q > b.r))
        return false;
    const double w[3] = {b.P[0] - a.P[0], b.P[1] - a.P[1], b.P[2] - a.P[2]};
    if (std::fabs(nk_v_dot(w, a.D, 3)) > kAgree * std::fmax(1.0, a.q + b.q))
        return false;
    return gap_along(w, a.q + b.q, tol, n, off);
}

// The same for two faces: a plane of either, or a sphere or a cylinder
// beside (or inside) another along the line joining their centres or
// parallel axes, or two cylinders whose crossing axes nearly meet or lie
// nearly the sum or the difference of the radii apart, or two tori about
// one axis stacked a hair from touching along a circle, or two tubes a
// hair from sharing a meridian circle (a cylinder through a torus's tube
// or rings side by side).
bool contact(const Core& a, const Core& b, double tol, double* n, double* delta)
{
    if (a.kind == 1)
        return plane_contact(a, b, tol, n, delta);
    if (b.kind == 1) {
        // Moving B by t is moving A by -t.
        if (!plane_contact(b, a, tol, n, delta))
            return false;
        *delta = -*delta;
        return true;
    }
    if (a.kind == 5 && b.kind == 5) {
        double off = 0;
        if (rings_side_by_side(a, b, tol, n, &off)) {
            // B moved towards A by the offset.
            *delta = -off;
            return true;
        }
        return stacked_rings(a, b, tol, n, delta);
    }
    if ((a.kind == 5 && b.kind == 2) || (a.kind == 2 && b.kind == 5)) {
        // The cylinder moved towards the torus's centre by the offset, or
        // the torus away from it.
        double off = 0;
        if (!tube_holder(a.kind == 5 ? a : b, a.kind == 5 ? b : a, tol, n, &off))
            return false;
        *delta = a.kind == 5 ? -off : off;
        return true;
    }
    if (a.kind == 3 || a.kind == 5 || b.kind == 3 || b.kind == 5)
        return false;  // cones and tori only against planes, tori
    double w[3] = {b.P[0] - a.P[0], b.P[1] - a.P[1], b.P[2] - a.P[2]};
    if (a.kind == 2 && b.kind == 2 && !parallel(a.D, b.D)) {
        // Crossing axes: the cylinders touch at a point from outside when
        // the axes lie the sum of the radii apart along their common
        // normal.
        double c[3];
        nk_v_cross(a.D, b.D, c);
        const double len = nk_v_len(c, 3);
        const double s = nk_v_dot(c, w, 3) / len;
        // The axes a hair from meeting meet; cylinders a hair from touching
        // at a point, side by side or the thinner inside the other (where
        // the crossing's two curves meet in a double point), touch.
        for (int i = 0; i < 3; ++i)
            c[i] /= len;
        return nearest_target(s, {0.0, a.r + b.r, std::fabs(a.r - b.r)}, tol, c, n, delta);
    }
    const double* axis = a.kind == 2 ? a.D : b.kind == 2 ? b.D : nullptr;
    if (axis) {
        const double s = nk_v_dot(w, axis, 3);
        for (int i = 0; i < 3; ++i)
            w[i] -= s * axis[i];
    }
    const double d = nk_v_len(w, 3);
    if (d < tol) {
        // Coaxial or concentric: radii a hair apart differ in size, not
        // place (the stretches answer those); equal ones a hair apart are
        // one surface, B moved back onto A.
        if (d <= kAgree || std::fabs(a.r - b.r) > kAgree * std::fmax(1.0, a.r))
            return false;
        for (int i = 0; i < 3; ++i)
            n[i] = w[i] / d;
        *delta = -d;
        return true;
    }
    const double outside = a.r + b.r, inside = std::fabs(a.r - b.r);
    const double target = std::fabs(outside - d) < std::fabs(inside - d) ? outside : inside;
    if (target < tol || std::fabs(target - d) >= tol)
        return false;
    for (int i = 0; i < 3; ++i)
        n[i] = w[i] / d;
    *delta = target - d;
    return true;
}

// Constraints n . t = delta gathered one by one: up to three independent
// directions (kept orthonormalised) and every constraint for the final
// agreement test.
struct Moves {
    double N[3][3], E[3][3], R[3][3], delta[3];
    int k = 0;
    bool bad = false;
    bool moves = false;
};

void add(Moves& m, const double* n, double delta)
{
    if (std::fabs(delta) > kAgree)
        m.moves = true;
    double e[3] = {n[0], n[1], n[2]}, r[3] = {0, 0, 0};
    for (int j = 0; j < m.k; ++j) {
        r[j] = nk_v_dot(n, m.E[j], 3);
        for (int i = 0; i < 3; ++i)
            e[i] -= r[j] * m.E[j][i];
    }
    const double len = nk_v_len(e, 3);
    if (len <= kDependent)
        return;  // along directions already held: checked at the end
    if (len < 0.1 || m.k == 3) {
        m.bad = true;  // nearly dependent: no well-defined move
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m.N[m.k][i] = n[i];
        m.E[m.k][i] = e[i] / len;
        m.R[m.k][i] = i < m.k ? r[i] : i == m.k ? len : 0;
    }
    m.delta[m.k++] = delta;
}

// t from the independent constraints: N_i = sum_j R_ij E_j, so t = sum_j
// c_j E_j with R c = delta solved forwards.
void solve(const Moves& m, double* t)
{
    double c[3] = {0, 0, 0};
    for (int i = 0; i < m.k; ++i) {
        double s = m.delta[i];
        for (int j = 0; j < i; ++j)
            s -= m.R[i][j] * c[j];
        c[i] = s / m.R[i][i];
    }
    // Only the rows the constraints filled: the others hold no value, and
    // zero times whatever they hold need not be zero.
    for (int i = 0; i < 3; ++i) {
        t[i] = 0;
        for (int j = 0; j < m.k; ++j)
            t[i] += c[j] * m.E[j][i];
    }
}

// The signed distance of P from the surface of core c (a plane, a
// cylinder or a sphere), and its gradient there (unit): false for other
// surfaces and on an axis or a centre.
bool surface_gap(const Core& c, const double* P, double* g, double* n)
{
    double w[3] = {P[0] - c.P[0], P[1] - c.P[1], P[2] - c.P[2]};
    if (c.kind == 1) {
        *g = nk_v_dot(w, c.D, 3);
        for (int i = 0; i < 3; ++i)
            n[i] = c.D[i];
        return true;
    }
    if (c.kind != 2 && c.kind != 4)
        return false;
    if (c.kind == 2) {
        const double s = nk_v_dot(w, c.D, 3);
        for (int i = 0; i < 3; ++i)
            w[i] -= s * c.D[i];
    }
    const double rho = nk_v_len(w, 3);
    if (!(rho > kAgree))
        return false;
    *g = rho - c.r;
    for (int i = 0; i < 3; ++i)
        n[i] = w[i] / rho;
    return true;
}

// Samples along each spline of an edge in the search for where it comes
// nearest a surface.
const int kEdgeSamples = 48;

// Where the 3-D edge crv touches the surface of core c within tol: at a
// point inside the edge where its distance from the surface is least or
// greatest (an edge lying along the surface at any of its points), or at
// an end of an open edge within tol of it that the edge leaves (a corner
// or an apex on the surface). Each such touch gives fn(P, g, n): the point, its signed
// distance and the distance's gradient.
template <class F>
void edge_touches(NK_CURVE* crv, const Core& c, double tol, F fn)
{
    const double t0 = *crv->bs0->node0->t, t1 = *crv->bs0->prev->noden->t;
    const int n = kEdgeSamples * crv->nbs;
    if (!(t1 > t0))
        return;
    const auto gap = [&](double t, double* P, double* g, double* N) {
        return nk_eval_crv_pt(t, crv, P) >= 0 && surface_gap(c, P, g, N);
    };
    double g[3], P[3], N[3];
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i <= n; ++i) {
        double q = 0;
        if (!gap(t0 + (t1 - t0) * i / n, P, &q, N))
            return;
        lo = std::fmin(lo, q);
        hi = std::fmax(hi, q);
    }
    if (hi - lo <= kAgree) {
        // Along the surface at every point: a touch at the middle and at
        // two points either side, which a move must all satisfy (a rim
        // circle on a ball asks a move along its axis; a ball's equator a
        // hair inside a tube about it asks moves across the axis every way,
        // which no move satisfies).
        if (std::fabs(lo) < tol)
            for (const double at : {0.5, 1.0 / 6, 5.0 / 6})
                if (gap(t0 + (t1 - t0) * at, P, g, N))
                    fn(P, g[0], N);
        return;
    }
    // An end nearer the surface than the next sample on the same side:
    // the edge leaves the surface there rather than crossing it.
    if (crv->form == 0)
        for (int e = 0; e < 2; ++e) {
            double q = 0, Q[3], M[3];
            if (gap(e ? t1 : t0, P, g, N) && std::fabs(g[0]) < tol &&
                gap(t0 + (t1 - t0) * (e ? n - 1 : 1) / n, Q, &q, M) && q * g[0] >= 0 &&
                std::fabs(q) > std::fabs(g[0]))
                fn(P, g[0], N);
        }
    // Interior samples no farther than their neighbours (or no nearer):
    // the extreme refined by golden sections between the neighbours.
    double gm = 0, gc = 0, gp = 0;
    gap(t0, P, &gm, N);
    gap(t0 + (t1 - t0) / n, P, &gc, N);
    for (int i = 1; i < n; ++i) {
        gap(t0 + (t1 - t0) * (i + 1) / n, P, &gp, N);
        const bool least = gc <= gm && gc <= gp, most = gc >= gm && gc >= gp;
        if ((least || most) && std::fabs(gc) < 2 * tol) {
            const double sense = least ? 1 : -1;
            double a = t0 + (t1 - t0) * (i - 1) / n, b = t0 + (t1 - t0) * (i + 1) / n;
            const double r = 0.5 * (std::sqrt(5.0) - 1);
            for (int k = 0; k < 60 && b - a > 1e-15 * (t1 - t0); ++k) {
                const double x = b - r * (b - a), y = a + r * (b - a);
                double gx = 0, gy = 0;
                if (!gap(x, P, &gx, N) || !gap(y, P, &gy, N))
                    return;
                if (sense * gx <= sense * gy)
                    b = y;
                else
                    a = x;
            }
            if (gap(0.5 * (a + b), P, g, N) && std::fabs(g[0]) < tol)
                fn(P, g[0], N);
        }
        gm = gc;
        gc = gp;
    }
}

// Whether cores a and b are one surface: the same kind, centre, axis and
// radii to the distance tolerance (a plane's point anywhere in it, a
// cylinder's anywhere on its axis; a sphere's seam plane aside).
bool same_core(const Core& a, const Core& b)
{
    const double tol = nk_tol.dist;
    if (a.kind != b.kind || std::fabs(a.r - b.r) > tol || std::fabs(a.q - b.q) > tol)
        return false;
    double w[3] = {b.P[0] - a.P[0], b.P[1] - a.P[1], b.P[2] - a.P[2]};
    if (a.kind != 4 && !parallel(a.D, b.D))
        return false;
    if (a.kind == 1)
        return std::fabs(nk_v_dot(w, a.D, 3)) <= tol;
    if (a.kind == 2) {
        const double s = nk_v_dot(w, a.D, 3);
        for (int i = 0; i < 3; ++i)
            w[i] -= s * a.D[i];
    }
    return nk_v_len(w, 3) <= tol && (a.kind == 2 || a.kind == 4 || nk_v_dot(a.D, b.D, 3) > 0);
}

// The unit normal m of the surface of core c at P, a point on it: false on
// an axis, at an apex or at a centre.
bool normal_at(const Core& c, const double* P, double* m)
{
    double g = 0;
    if (c.kind != 3 && c.kind != 5)
        return surface_gap(c, P, &g, m);
    double w[3] = {P[0] - c.P[0], P[1] - c.P[1], P[2] - c.P[2]}, q[3];
    const double s = nk_v_dot(w, c.D, 3);
    for (int i = 0; i < 3; ++i)
        q[i] = w[i] - s * c.D[i];
    const double rho = nk_v_len(q, 3);
    if (!(rho > kAgree))
        return false;
    if (c.kind == 3) {
        // The cone about D from its apex, c.r the sine of its half angle.
        const double cs = std::sqrt(std::max(0.0, 1 - c.r * c.r));
        for (int i = 0; i < 3; ++i)
            m[i] = cs * q[i] / rho - c.r * c.D[i];
        return true;
    }
    // The torus: away from the nearest point of its spine circle.
    for (int i = 0; i < 3; ++i)
        m[i] = P[i] - (c.P[i] + c.q * q[i] / rho);
    const double len = nk_v_len(m, 3);
    if (!(len > kAgree))
        return false;
    for (int i = 0; i < 3; ++i)
        m[i] /= len;
    return true;
}

// Whether a seam of the surface of core c touches the other surface, whose
// distance grows along n, at P: at an end of the seam (crv's), a vertex of
// the solid, or where the seam's surface has its normal along n (the
// surfaces touch there, rather than cross or pass).
bool seam_touch(const Core& c, NK_CURVE* crv, const double* P, const double* n)
{
    double E[3], m[3];
    for (const double t : {*crv->bs0->node0->t, *crv->bs0->prev->noden->t})
        if (nk_eval_crv_pt(t, crv, E) >= 0 && nk_v_dist(E, P, 3) <= kAgree)
            return true;
    return normal_at(c, P, m) && std::fabs(nk_v_dot(m, n, 3)) >= 1 - kTouchCos;
}

// Whether te is a seam: an edge between two pieces of one surface (its
// twin on the same face, or on a face of the same surface: a ball's
// equator between its halves), where the solid has no crease. Such an edge
// is no feature of the solid: it touches another surface only where the
// surface it lies in does, with its normal along the other's (a torus's
// meridian seam through the circle the torus lies on a face along). Taken
// as a contact wherever it comes nearest, a seam touches where nothing
// does: a torus's meridian seam beside a cylinder tangent to the tube along
// another meridian gives a move towards it.
bool seam(const NK_TEDGE* te)
{
    const NK_TEDGE* tw = te->twin;
    if (!tw || !te->owner || !tw->owner)
        return false;
    NK_FACE* f = te->owner->owner;
    NK_FACE* g = tw->owner->owner;
    if (!f || !g)
        return false;
    if (f == g || (f->srf && f->srf == g->srf))
        return true;
    Core a, b;
    return core_of(f, &a) && core_of(g, &b) && same_core(a, b);
}

// Calls fn(n, delta) for each edge of E (whose 3-D curve E's face holds)
// that touches a face of S within tol (boxes within tol), the constraint
// on a move t of B: of the edge when E is B (sign 1), of the face when S
// is B (sign -1).
template <class F>
void each_edge_contact(NK_SHELL* E, NK_SHELL* S, double tol, double sign, F fn)
{
    for (NK_FACE* fe = E->face0; fe; fe = fe->next != E->face0 ? fe->next : nullptr)
        for (NK_BOUNDARY* b = fe->bnd0; b; b = b->next != fe->bnd0 ? b->next : nullptr)
            for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
                // A seam touches only where the surface it lies in does.
                Core ce;
                const bool crease = !seam(te);
                if (!crease && !core_of(fe, &ce))
                    continue;
                NK_CURVE* crv = te->edge;
                NK_MMBOX* box = crv && crv->bs0 ? nk_ob_box(crv) : nullptr;
                if (!box)
                    continue;
                for (NK_FACE* fs = S->face0; fs; fs = fs->next != S->face0 ? fs->next : nullptr) {
                    Core cs;
                    if (!fs->box || !nk_box_near(box, fs->box, tol, 3) || !core_of(fs, &cs))
                        continue;
                    edge_touches(crv, cs, tol, [&](const double* P, double g, const double* n) {
                        // The foot on the surface must lie on the face.
                        const double X[3] = {P[0] - g * n[0], P[1] - g * n[1], P[2] - g * n[2]};
                        if (nk_box_pt_near(fs->box, X, tol * tol, 3) &&
                            (crease || seam_touch(ce, crv, P, n)))
                            fn(n, -sign * g);
                    });
                }
            }
}

// Calls fn(X, n, bmin, bmax, size) for each span of the spline surface srf
// of some length both ways: X its n control points (divided by their
// weights), bmin and bmax their box, size the largest coordinate (at
// least 1), the scale of their rounding. Spans with a point missing or a
// weight not positive are passed over.
template <class F>
void each_span(NK_SURFACE* srf, F fn)
{
    if (srf->dim != 3 || !srf->node0 || srf->mu < 1 || srf->mv < 1)
        return;
    // Rational control points are kept plain (x, y, z, w) or weighted
    // (w x, w y, w z, w).
    const bool weighted = (srf->ratu || srf->ratv) && (srf->ratu == -1 || srf->ratv == -1);
    const bool rational = srf->ratu || srf->ratv;
    const int mu = srf->mu, mv = srf->mv;
    std::vector<std::array<double, 3>> X;
    NK_SNODE* row = srf->node0;
    for (int j = 0; j < srf->nv && row && row->vnext; ++j, row = row->vnext) {
        NK_SNODE* col = row;
        for (int i = 0; i < srf->nu && col && col->unext; ++i, col = col->unext) {
            if (!(*col->unext->u > *col->u) || !(*row->vnext->v > *row->v))
                continue;  // a span of no length
            double size = 1;
            double bmin[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, bmax[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            bool whole = true;
            X.clear();
            NK_SNODE* r = col;
            for (int b = 0; b <= mv && whole; ++b, r = r ? r->vnext : nullptr) {
                NK_SNODE* q = r;
                for (int a = 0; a <= mu && whole; ++a, q = q ? q->unext : nullptr) {
                    whole = q && q->Pw && (!rational || q->Pw[3] > 0);
                    if (!whole)
                        break;
                    std::array<double, 3> P = {q->Pw[0], q->Pw[1], q->Pw[2]};
                    if (weighted)
                        for (double& x : P)
                            x /= q->Pw[3];
                    for (int k = 0; k < 3; ++k) {
                        bmin[k] = std::fmin(bmin[k], P[k]);
                        bmax[k] = std::fmax(bmax[k], P[k]);
                        size = std::fmax(size, std::fabs(P[k]));
                    }
                    X.push_back(P);
                }
            }
            if (whole)
                fn(X.data(), (int)X.size(), bmin, bmax, size);
        }
    }
}

// Whether the boxes lo0..hi0 and lo1..hi1 come within tol of each other.
bool boxes_near(const double* lo0, const double* hi0, const double* lo1, const double* hi1, double tol)
{
    bool near = true;
    for (int k = 0; k < 3; ++k)
        near = near && lo0[k] <= hi1[k] + tol && hi0[k] >= lo1[k] - tol;
    return near;
}

// Calls fn(s) for each span of the spline surface srf that is flat and
// lies parallel to the plane of core c within tol of it, near the box lo
// .. hi (the plane face's, widened by tol): s, the span's signed offset from the
// plane along its normal. A span is flat when all its control points lie
// in one plane (to the rounding of their coordinates): every point of the
// span is an affine blend of them, rational or not. The straight stretch
// of a drawn profile swept along a line is such a span, and so is the
// ring a profile's level stretch sweeps when it is turned about an axis
// across it; a plane face laid on it a hair off meets the spline face
// along an area that the surface crossing cannot cut.
template <class F>
void flat_spans(NK_SURFACE* srf, const Core& c, const double* lo, const double* hi, double tol, F fn)
{
    each_span(srf, [&](const std::array<double, 3>* X, int n, const double* bmin, const double* bmax, double size) {
        double s0 = HUGE_VAL, s1 = -HUGE_VAL;
        for (int k = 0; k < n; ++k) {
            const double w[3] = {X[k][0] - c.P[0], X[k][1] - c.P[1], X[k][2] - c.P[2]};
            const double s = nk_v_dot(c.D, w, 3);
            s0 = std::fmin(s0, s);
            s1 = std::fmax(s1, s);
        }
        if (s1 - s0 <= kAgree * size && std::fabs(0.5 * (s0 + s1)) < tol && boxes_near(bmin, bmax, lo, hi, tol))
            fn(0.5 * (s0 + s1));
    });
}

// The plane of a flat span (n control points X, mu + 1 to a row): its
// normal from the span's diagonals, which cross even where a side of the
// span shrinks to a point. False when the points leave that plane by more
// than the rounding of their coordinates (size) or the span has no extent.
bool span_plane(const std::array<double, 3>* X, int n, int mu, double size, Core* c)
{
    const double* a = X[0].data();
    const double* b = X[n - 1].data();
    const double* p = X[mu].data();
    const double* q = X[n - 1 - mu].data();
    const double d1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double d2[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    double N[3];
    nk_v_cross(d1, d2, N);
    if (!(nk_v_len(N, 3) > kAgree * size * size) || !nk_v_unit(N, 3))
        return false;
    for (int k = 0; k < n; ++k) {
        const double w[3] = {X[k][0] - a[0], X[k][1] - a[1], X[k][2] - a[2]};
        if (!(std::fabs(nk_v_dot(N, w, 3)) <= kAgree * size))
            return false;
    }
    *c = {1, {a[0], a[1], a[2]}, {N[0], N[1], N[2]}, 0, 0};
    return true;
}

// Calls fn(c, lo, hi) for each plane of face g that a flat span of another
// face may lie on: g's own plane and box when g is a plane, each flat span
// of g's spline surface and the span's box when g is free-form (two swept
// profiles whose straight stretches lie on each other).
template <class F>
void each_lying_plane(NK_FACE* g, F fn)
{
    Core c;
    if (core_of(g, &c)) {
        if (c.kind == 1 && g->box && g->box->min && g->box->max)
            fn(c, g->box->min, g->box->max);
        return;
    }
    if (!g->srf)
        return;
    const int mu = g->srf->mu;
    each_span(g->srf, [&](const std::array<double, 3>* X, int n, const double* lo, const double* hi, double size) {
        Core p;
        if (span_plane(X, n, mu, size, &p))
            fn(p, lo, hi);
    });
}

// Calls fn(n, delta) for each flat span of a spline face of S (flat_spans)
// near a plane face of P or a flat span of a spline face of P: the
// constraint on a move t of B that lays that plane onto the span, with sign
// 1 when P is B and -1 when S is B.
template <class F>
void each_flat_span_contact(NK_SHELL* S, NK_SHELL* P, double tol, double sign, F fn)
{
    for (NK_FACE* fs = S->face0; fs; fs = fs->next != S->face0 ? fs->next : nullptr) {
        Core cs;
        if (!fs->srf || !fs->box || core_of(fs, &cs))
            continue;
        for (NK_FACE* fp = P->face0; fp; fp = fp->next != P->face0 ? fp->next : nullptr) {
            if (!fp->box || !fp->box->min || !fp->box->max || !nk_box_near(fs->box, fp->box, tol, 3))
                continue;
            each_lying_plane(fp, [&](const Core& cp, const double* lo, const double* hi) {
                flat_spans(fs->srf, cp, lo, hi, tol, [&](double s) { fn(cp.D, sign * s); });
            });
        }
    }
}

// Calls fn(n, delta) for each pair of faces (boxes within tol) in near
// contact, for each edge of either touching a face of the other, and for
// each flat span of a spline face of either near a plane face of the other.
template <class F>
void each_contact(NK_SHELL* A, NK_SHELL* B, double tol, F fn)
{
    each_edge_contact(B, A, tol, 1, fn);
    each_edge_contact(A, B, tol, -1, fn);
    each_flat_span_contact(A, B, tol, 1, fn);
    each_flat_span_contact(B, A, tol, -1, fn);
    for (NK_FACE* fa = A->face0; fa; fa = fa->next != A->face0 ? fa->next : nullptr) {
        Core ca;
        if (!fa->box || !core_of(fa, &ca))
            continue;
        for (NK_FACE* fb = B->face0; fb; fb = fb->next != B->face0 ? fb->next : nullptr) {
            Core cb;
            double n[3], delta = 0;
            if (fb->box && nk_box_near(fa->box, fb->box, tol, 3) && core_of(fb, &cb) &&
                contact(ca, cb, tol, n, &delta))
                fn(n, delta);
        }
    }
}

}  // namespace

int nk_sh_snap_vec(NK_SHELL* A, NK_SHELL* B, double tol, double* V)
{
    if (!A || !B || !V || !A->face0 || !B->face0 || !(tol > 0))
        return 0;
    Moves m;
    each_contact(A, B, tol, [&](const double* n, double delta) { add(m, n, delta); });
    if (m.bad || !m.moves)
        return 0;
    double t[3];
    solve(m, t);
    bool agree = true;
    each_contact(A, B, tol, [&](const double* n, double delta) {
        if (std::fabs(nk_v_dot(n, t, 3) - delta) > kAgree + kDependent * nk_v_len(t, 3))
            agree = false;
    });
    if (!agree || !(nk_v_len(t, 3) < 2 * tol))
        return 0;
    for (int i = 0; i < 3; ++i)
        V[i] = t[i];
    return 1;
}

namespace {

// B's axis when B is a solid of revolution of planes across the axis and
// cylinders about it (a capped cylinder, a stack of them): a point C on it
// and its unit direction a. False for any other face.
bool turned_axis(NK_SHELL* B, double* C, double* a)
{
    bool have = false;
    for (NK_FACE* f = B->face0; f; f = f->next != B->face0 ? f->next : nullptr) {
        Core c;
        if (!core_of(f, &c) || (c.kind != 1 && c.kind != 2))
            return false;
        if (c.kind != 2)
            continue;
        if (!have) {
            for (int i = 0; i < 3; ++i)
                C[i] = c.P[i], a[i] = c.D[i];
            have = true;
            continue;
        }
        double w[3] = {c.P[0] - C[0], c.P[1] - C[1], c.P[2] - C[2]}, x[3];
        nk_v_cross(w, a, x);
        if (!parallel(c.D, a) || nk_v_len(x, 3) > kParallel)
            return false;
    }
    if (!have)
        return false;
    for (NK_FACE* f = B->face0; f; f = f->next != B->face0 ? f->next : nullptr) {
        Core c;
        if (core_of(f, &c) && c.kind == 1 && !parallel(c.D, a))
            return false;
    }
    return true;
}

// The axis of cylinder c crosses the line through C along a at one point.
bool axes_meet(const Core& c, const double* C, const double* a)
{
    double x[3];
    nk_v_cross(c.D, a, x);
    const double len = nk_v_len(x, 3);
    if (len <= kParallel)
        return false;
    const double w[3] = {c.P[0] - C[0], c.P[1] - C[1], c.P[2] - C[2]};
    return std::fabs(nk_v_dot(w, x, 3)) / len <= kAgree;
}

// Samples along a turned profile, per span, in the search for a straight
// stretch.
const int kProfileSamples = 16;

// The radius ra of a straight stretch of face f's spline surface turned
// about the line through C along a (unit) that lies within tol of radius
// r: three or more consecutive samples of the profile whose circles centre
// on that line at one radius (to kAgree). There the surface is a band of
// the cylinder of radius ra, and a cylinder about the line of radius r
// lies on it within the tolerance. False when there is none.
bool turned_stretch(NK_FACE* f, const double* C, const double* a, double r, double tol, double* ra)
{
    NK_SURFACE* s = f->srf;
    NK_TURNED t;
    const int kind = s ? nk_srf_ana_kind(s) : -1;
    if ((kind != 0 && kind != 6) || !nk_turned_of(s, a, nk_tol.dist, &t))
        return false;
    const int n = kProfileSamples * std::max(t.spans, 1);
    const double same = kAgree * std::fmax(1.0, r);
    int run = 0;
    double first = 0;
    for (int i = 0; i <= n; ++i) {
        const double p = t.dom[0] + (t.dom[1] - t.dom[0]) * i / n;
        double Cc[3], X[3], rr = 0, w[3], x[3];
        bool on = nk_turned_circle(&t, p, nk_tol.dist, Cc, X, &rr) != 0;
        if (on) {
            for (int k = 0; k < 3; ++k)
                w[k] = Cc[k] - C[k];
            nk_v_cross(w, a, x);
            on = nk_v_len(x, 3) <= kParallel * (1 + rr) && std::fabs(rr - r) < tol;
        }
        if (on && run > 0 && std::fabs(rr - first) <= same) {
            if (++run >= 3) {
                *ra = first;
                return true;
            }
            continue;
        }
        run = on ? 1 : 0;
        first = rr;
    }
    return false;
}

// Whether no point of B's box moves by twice tol or more under M.
bool small_step(NK_SHELL* B, const double* M, double tol)
{
    // The move is affine: its largest step over B's box is at a corner.
    NK_MMBOX* box = nk_ob_box(B);
    if (!box)
        return false;
    for (int c = 0; c < 8; ++c) {
        const double X[3] = {c & 1 ? box->max[0] : box->min[0], c & 2 ? box->max[1] : box->min[1],
                             c & 4 ? box->max[2] : box->min[2]};
        double step = 0;
        for (int i = 0; i < 3; ++i) {
            const double y = M[4 * i] * X[0] + M[4 * i + 1] * X[1] + M[4 * i + 2] * X[2] + M[4 * i + 3];
            step += (y - X[i]) * (y - X[i]);
        }
        if (!(std::sqrt(step) < 2 * tol))
            return false;
    }
    return true;
}

}  // namespace

int nk_sh_snap_turned(NK_SHELL* A, NK_SHELL* B, double tol, double* M)
{
    double C[3], a[3];
    if (!A || !B || !M || !A->face0 || !B->face0 || !(tol > 0) || !turned_axis(B, C, a))
        return 0;
    // Axial: B's planes across the axis at s (along a from C) onto A's
    // parallel planes at t; radial: B's radius rb onto the radius ra of a
    // cylinder of A about the same axis.
    double s[2] = {0, 0}, t[2] = {0, 0}, k = 1;
    int ns = 0;
    bool bad = false, radial = false;
    for (NK_FACE* fa = A->face0; fa && !bad; fa = fa->next != A->face0 ? fa->next : nullptr) {
        Core ca;
        // A spline face is taken where it is turned about the axis: a
        // straight stretch of its profile holds B's cylinders as a
        // cylinder of A would.
        const bool analytic = fa->box && core_of(fa, &ca);
        if (!fa->box || (!analytic && !fa->srf))
            continue;
        for (NK_FACE* fb = B->face0; fb && !bad; fb = fb->next != B->face0 ? fb->next : nullptr) {
            Core cb;
            if (!fb->box || !nk_box_near(fa->box, fb->box, tol, 3) || !core_of(fb, &cb))
                continue;
            double ra = 0;
            if (!analytic) {
                if (cb.kind != 2 || !turned_stretch(fa, C, a, cb.r, tol, &ra))
                    continue;
                const double kk = ra / cb.r;
                if (radial && std::fabs(kk - k) * cb.r > kAgree)
                    bad = true;
                k = kk;
                radial = true;
            } else if (ca.kind == 1 && cb.kind == 1 && parallel(ca.D, a)) {
                double wa[3] = {ca.P[0] - C[0], ca.P[1] - C[1], ca.P[2] - C[2]};
                double wb[3] = {cb.P[0] - C[0], cb.P[1] - C[1], cb.P[2] - C[2]};
                const double sa = nk_v_dot(wa, a, 3), sb = nk_v_dot(wb, a, 3);
                if (std::fabs(sa - sb) >= tol)
                    continue;
                int i = 0;
                while (i < ns && std::fabs(s[i] - sb) > kAgree)
                    ++i;
                if (i == ns && ns == 2)
                    bad = true;
                else if (i == ns)
                    s[ns] = sb, t[ns++] = sa;
                else if (std::fabs(t[i] - sa) > kAgree)
                    bad = true;
            } else if (ca.kind == 2 && cb.kind == 2 && parallel(ca.D, a)) {
                double w[3] = {ca.P[0] - C[0], ca.P[1] - C[1], ca.P[2] - C[2]}, x[3];
                nk_v_cross(w, a, x);
                if (nk_v_len(x, 3) > kParallel || std::fabs(ca.r - cb.r) >= tol)
                    continue;
                const double kk = ca.r / cb.r;
                if (radial && std::fabs(kk - k) * cb.r > kAgree)
                    bad = true;
                k = kk;
                radial = true;
            } else if (ca.kind == 2 && cb.kind == 2 && axes_meet(ca, C, a) &&
                       std::fabs(ca.r - cb.r) < tol) {
                // Axes crossing at a point, radii a hair apart: the two
                // curves of the intersection nearly cross each other;
                // equal radii make them cross exactly.
                const double kk = ca.r / cb.r;
                if (radial && std::fabs(kk - k) * cb.r > kAgree)
                    bad = true;
                k = kk;
                radial = true;
            }
        }
    }
    if (bad || (ns < 2 && !radial))
        return 0;
    // s' = alpha s + beta through the planes' pairs.
    double alpha = 1, beta = ns == 1 ? t[0] - s[0] : 0;
    if (ns == 2) {
        alpha = (t[1] - t[0]) / (s[1] - s[0]);
        beta = t[0] - alpha * s[0];
    }
    if (std::fabs(alpha - 1) * std::fabs(s[1] - s[0]) >= 2 * tol ||
        (std::fabs(alpha - 1) <= kAgree && std::fabs(k - 1) <= kAgree))
        return 0;
    // x' = R (x - C) + C + beta a, R = k I + (alpha - k) a a^T.
    for (int i = 0; i < 3; ++i) {
        double RC = 0;
        for (int j = 0; j < 3; ++j) {
            const double r = (i == j ? k : 0) + (alpha - k) * a[i] * a[j];
            M[4 * i + j] = r;
            RC += r * C[j];
        }
        M[4 * i + 3] = C[i] + beta * a[i] - RC;
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
    // No point of B moves by more than the tolerance's reach.
    return small_step(B, M, tol) ? 1 : 0;
}

namespace {

// The surface of the given kind (a sphere or a torus) every face of B
// lies on: the same centre and radii (and axis for a torus), else false.
bool one_core(NK_SHELL* B, int kind, Core* out)
{
    bool have = false;
    for (NK_FACE* f = B->face0; f; f = f->next != B->face0 ? f->next : nullptr) {
        Core c;
        if (!core_of(f, &c) || c.kind != kind)
            return false;
        if (!have) {
            *out = c;
            have = true;
            continue;
        }
        const double w[3] = {c.P[0] - out->P[0], c.P[1] - out->P[1], c.P[2] - out->P[2]};
        if (nk_v_len(w, 3) > kAgree || std::fabs(c.r - out->r) > kAgree ||
            std::fabs(c.q - out->q) > kAgree || (kind == 5 && !parallel(c.D, out->D)))
            return false;
    }
    return have;
}

// B's centre and radius when every face of B lies on one sphere (a ball).
bool ball_of(NK_SHELL* B, double* C, double* R)
{
    Core c;
    if (!one_core(B, 4, &c))
        return false;
    for (int i = 0; i < 3; ++i)
        C[i] = c.P[i];
    *R = c.r;
    return true;
}

// How far the ball about C stands from face f's surface (a plane, a
// cylinder, a cone, a sphere or a torus), touching it from inside or
// outside, with the gradient g of that distance as C moves (a unit vector
// but on an axis or at a centre): up to two
// (a sphere is touched from inside and, holding it, from outside) into r
// and g; 0 for other surfaces. Where C lies on the axis of a surface of
// revolution the ball touches it along a circle, and a move across the
// axis brings one side nearer whichever way it goes: the gradient keeps
// only its part along the axis, so that the move found runs along it (a
// ball in a cone, in a torus's hole); on a cylinder's axis or at a
// sphere's centre no move helps, and the gradient is zero, a contact that
// only a move of nothing satisfies.
int touching_radii(NK_FACE* f, const double* C, double* r, double (*g)[3])
{
    Core c;
    if (!core_of(f, &c))
        return 0;
    double w[3] = {C[0] - c.P[0], C[1] - c.P[1], C[2] - c.P[2]};
    if (c.kind == 1) {
        const double s = nk_v_dot(w, c.D, 3);
        r[0] = std::fabs(s);
        for (int i = 0; i < 3; ++i)
            g[0][i] = s < 0 ? -c.D[i] : c.D[i];
        return 1;
    }
    if (c.kind == 4) {
        const double d = nk_v_len(w, 3);
        const bool centre = !(d > kAgree);
        r[0] = std::fabs(d - c.r);
        r[1] = d + c.r;
        for (int i = 0; i < 3; ++i) {
            g[0][i] = centre ? 0 : (d < c.r ? -w[i] : w[i]) / d;
            g[1][i] = centre ? 0 : w[i] / d;
        }
        return 2;
    }
    // About an axis: s along it, rho and the unit u across it.
    const double s = nk_v_dot(w, c.D, 3);
    double u[3] = {w[0] - s * c.D[0], w[1] - s * c.D[1], w[2] - s * c.D[2]};
    const double rho = nk_v_len(u, 3);
    const bool on_axis = !(rho > kAgree);
    for (int i = 0; i < 3; ++i)
        u[i] = on_axis ? 0 : u[i] / rho;
    double across = 0, along = 0;  // the gradient before the sign of the side
    double x = 0;                  // the signed distance
    if (c.kind == 2) {
        x = rho - c.r;
        across = 1;
    } else if (c.kind == 3) {
        // The nappe's generator in the half-plane through C and the axis,
        // from the apex, c.r the sine of the half-angle.
        const double sn = c.r, cs = std::sqrt(std::max(0.0, 1 - sn * sn));
        if (s * cs + rho * sn <= 0)
            return 0;  // nearest to the apex, not to the nappe
        x = rho * cs - s * sn;
        across = cs;
        along = -sn;
    } else if (c.kind == 5) {
        // The tube about the spine circle.
        const double h = std::hypot(rho - c.q, s);
        if (!(h > kAgree))
            return 0;
        x = h - c.r;
        across = (rho - c.q) / h;
        along = s / h;
    } else {
        return 0;
    }
    r[0] = std::fabs(x);
    const double sign = x < 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i)
        g[0][i] = sign * ((on_axis ? 0 : across * u[i]) + along * c.D[i]);
    return 1;
}

// The most a ball or a ring may be resized onto its contacts when no move
// makes them exact (a ball a hair bigger than the tube it closes): a share
// of its size so small that no volume it bounds changes by more than a
// few 1e-7 of itself, below what tells a right answer from a wrong one.
// A larger resize would change the answer by the solid's whole area times
// the hair, where a move changes it by the contacts' area alone.
const double kResizeMost = 1e-7;
// A resize that moves no point of the solid by more than this share of
// the distance tolerance is taken whatever its share of the size: the
// kernel cannot tell the resized solid from the given one, whose points
// all lie that close to the new ones (a ball a hundredth of the unit size
// a few 1e-8 bigger than the hole of a torus it sits in, which no move
// fits).
const double kResizeTol = 0.1;

// The faces of A whose boxes lie within tol of some face of B's.
std::vector<NK_FACE*> near_faces(NK_SHELL* A, NK_SHELL* B, double tol)
{
    std::vector<NK_FACE*> out;
    for (NK_FACE* fa = A->face0; fa; fa = fa->next != A->face0 ? fa->next : nullptr) {
        bool near = false;
        for (NK_FACE* fb = B->face0; fb && !near; fb = fb->next != B->face0 ? fb->next : nullptr)
            near = fa->box && fb->box && nk_box_near(fa->box, fb->box, tol, 3);
        if (near)
            out.push_back(fa);
    }
    return out;
}

// The factor k nearest 1 by which B's ring b, scaled about its centre,
// touches the torus a about the same axis: their tube circles, in a plane
// through the axis at spine radii k qb and qa and dz apart along it, lie
// k rb + ra apart (side by side) or |ra - k rb| (one tube in the other).
// False when a is no such torus or no factor is near 1.
bool ring_factor(const Core& a, const Core& b, double* k)
{
    double dz = 0;
    if (!one_axis(a, b, &dz))
        return false;
    // (k qb - qa)^2 + dz^2 = (ra + s k rb)^2 for s = +-1.
    bool have = false;
    for (const double s : {1.0, -1.0}) {
        const double c2 = b.q * b.q - b.r * b.r, c1 = -2 * (a.q * b.q + s * a.r * b.r);
        const double c0 = a.q * a.q + dz * dz - a.r * a.r;
        const double disc = c1 * c1 - 4 * c2 * c0;
        if (!(c2 > 0) || !(disc >= 0))
            continue;
        const double root = std::sqrt(disc);
        for (const double t : {(-c1 - root) / (2 * c2), (-c1 + root) / (2 * c2)})
            if (t > 0 && (!have || std::fabs(t - 1) < std::fabs(*k - 1))) {
                *k = t;
                have = true;
            }
    }
    return have;
}

// The factor about C (B's centre) by which B, a ball of radius R or a
// ring, touches every face of A near it, when all of them ask one within
// kResizeMost of 1 (a face asking two, as a sphere asks the ball inside it
// and the ball holding it, asks either); 0 when none does.
double resize_factor(NK_SHELL* A, NK_SHELL* B, bool ball, const Core& ring, const double* C, double R,
                     double tol)
{
    double ks[2] = {1, 1};
    int nks = 0;
    bool have = false;
    for (NK_FACE* fa : near_faces(A, B, tol)) {
        double fs[2], r[2], g[2][3];
        int n = 0;
        Core ca;
        if (ball) {
            n = touching_radii(fa, C, r, g);
            for (int i = 0; i < n; ++i)
                fs[i] = r[i] / R;
        } else if (core_of(fa, &ca) && ring_factor(ca, ring, &fs[0])) {
            n = 1;
        }
        int m = 0;
        for (int i = 0; i < n; ++i)
            if (std::fabs(fs[i] - 1) * R < tol)
                fs[m++] = fs[i];
        if (m == 0)
            continue;
        if (!have) {
            for (int i = 0; i < m; ++i)
                ks[i] = fs[i];
            nks = m;
            have = true;
            continue;
        }
        int kept = 0;
        for (int i = 0; i < nks; ++i) {
            bool asked = false;
            for (int j = 0; j < m && !asked; ++j)
                asked = std::fabs(fs[j] - ks[i]) * R <= kAgree;
            if (asked)
                ks[kept++] = ks[i];
        }
        if (kept == 0)
            return 0;
        nks = kept;
    }
    if (!have)
        return 0;
    double k = ks[0];
    if (nks == 2 && std::fabs(ks[1] - 1) < std::fabs(k - 1))
        k = ks[1];
    const double hair = std::fabs(k - 1) * R;
    return hair > kAgree && (std::fabs(k - 1) <= kResizeMost || hair <= kResizeTol * nk_tol.dist) ? k : 0;
}

}  // namespace

int nk_sh_snap_ball(NK_SHELL* A, NK_SHELL* B, double tol, double* M)
{
    double C[3] = {0, 0, 0}, R = 0;
    Core ring;
    if (!A || !B || !M || !A->face0 || !B->face0 || !(tol > 0))
        return 0;
    // A ball, or a ring about the axis of a torus of A that it nearly
    // touches along a circle.
    const bool ball = ball_of(B, C, &R);
    if (!ball) {
        if (!one_core(B, 5, &ring))
            return 0;
        R = ring.q + ring.r;
    }
    if (!(R > tol))
        return 0;
    // Each face of A that B's faces nearly touch asks that B's centre move
    // by t with n . t = delta; B is moved, never resized: a ball grown onto
    // its contacts would change the answer by its whole area times the
    // growth, where a move changes it by no more than the contacts' area
    // times the move. Faces that ask moves no single one satisfies (a ball
    // a hair bigger than the tube it sits in) leave B as it is.
    struct Ask {
        double n[3], delta;
    };
    std::vector<Ask> asks;
    Moves m;
    for (NK_FACE* fa : near_faces(A, B, tol)) {
        Ask ask;
        bool have = false;
        Core ca;
        if (ball) {
            double r[2], g[2][3], gap = 0;
            const int n = touching_radii(fa, C, r, g);
            for (int i = 0; i < n; ++i)
                if (std::fabs(R - r[i]) < tol && (!have || std::fabs(R - r[i]) < std::fabs(gap))) {
                    // g . t = gap as a unit constraint; a zero gradient
                    // keeps the gap, which only no move at all satisfies.
                    gap = R - r[i];
                    const double len = nk_v_len(g[i], 3), k = len > kAgree ? 1 / len : 0;
                    ask = {{k * g[i][0], k * g[i][1], k * g[i][2]}, len > kAgree ? k * gap : gap};
                    have = true;
                }
        } else {
            have = core_of(fa, &ca) && ring_axial(ca, ring, tol, ask.n, &ask.delta);
        }
        if (!have)
            continue;
        asks.push_back(ask);
        add(m, ask.n, ask.delta);
    }
    double t[3] = {0, 0, 0};
    bool rigid = !m.bad && m.moves;
    if (rigid) {
        solve(m, t);
        for (const Ask& a : asks)
            if (std::fabs(nk_v_dot(a.n, t, 3) - a.delta) > kAgree + kDependent * nk_v_len(t, 3))
                rigid = false;
    }
    if (rigid) {
        if (!(nk_v_len(t, 3) < 2 * tol))
            return 0;
        for (int i = 0; i < 16; ++i)
            M[i] = i % 5 == 0 ? 1 : 0;
        for (int i = 0; i < 3; ++i)
            M[4 * i + 3] = t[i];
        return 1;
    }
    // x' = k (x - C) + C, for a resize below what any answer shows.
    if (!ball)
        for (int i = 0; i < 3; ++i)
            C[i] = ring.P[i];
    const double k = resize_factor(A, B, ball, ring, C, R, tol);
    if (k == 0)
        return 0;
    for (int i = 0; i < 16; ++i)
        M[i] = 0;
    for (int i = 0; i < 3; ++i) {
        M[5 * i] = k;
        M[4 * i + 3] = (1 - k) * C[i];
    }
    M[15] = 1;
    return 1;
}

int nk_face_flat_lying(NK_FACE* f, NK_FACE* g, double tol)
{
    // f's surface is a spline: no analytic core, flat where its control
    // points are.
    Core c;
    if (!f || !g || !f->srf || !g->srf || !f->box || !g->box || !f->box->min || !g->box->min ||
        core_of(f, &c) || !nk_box_near(f->box, g->box, tol, 3))
        return 0;
    bool found = false;
    each_lying_plane(g, [&](const Core& p, const double* lo, const double* hi) {
        if (!found)
            flat_spans(f->srf, p, lo, hi, tol, [&](double) { found = true; });
    });
    return found ? 1 : 0;
}

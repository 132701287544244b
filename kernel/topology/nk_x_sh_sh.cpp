// nk_x_sh_sh: the face-face stage of a shell boolean. Every face of one
// shell is intersected with every near face of the other; the new tedges
// gather per face and are joined into chains.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {
const int kBoolTicks = 6188;
const double kNear = 2e-6;  // twice the distance tolerance

// The point, partials and unit normal of a surface at uv.
bool surface_at(NK_SURFACE* srf, const double* uv, double* P, double* Su, double* Sv, double* N)
{
    return srf && nk_srf_norm_d1(uv[0], uv[1], srf, P, Su, Sv, N) >= 0;
}

// The middle of a pedge: its point (u, v) and derivative (du, dv).
bool pedge_mid(NK_CURVE* c, double* uv)
{
    double d[2] = {0, 0}, P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    if (nk_domain(c, d) != 0 || nk_eval_crv_d1(0.5 * (d[0] + d[1]), c, P, D) < 0)
        return false;
    uv[0] = P[0];
    uv[1] = P[1];
    uv[2] = D[0];
    uv[3] = D[1];
    return true;
}

// Whether faces fA and fB only touch along the new edge of the records a
// (on fA) and b (on fB): the piece has no side (the surfaces are tangent
// at its middle) and, a step across it either way on fA's surface, fA's
// surface lies on the same side of fB's. Such an edge cuts neither face:
// the solids meet along it without crossing (a ball inscribed in a cone).
bool touch_only(NK_FACE* fA, NK_FACE* fB, const NK_TEDL* a, const NK_TEDL* b)
{
    if (a->lhs || a->rhs || b->lhs || b->rhs || !a->te || !b->te || !a->te->pedge ||
        !b->te->pedge || !fA->srf || !fB->srf)
        return false;
    double mA[4], mB[4], P[3], Su[3], Sv[3], N[3], T[3], W[3];
    if (!pedge_mid(a->te->pedge, mA) || !pedge_mid(b->te->pedge, mB) ||
        !surface_at(fA->srf, mA, P, Su, Sv, N))
        return false;
    for (int i = 0; i < 3; ++i)
        T[i] = Su[i] * mA[2] + Sv[i] * mA[3];
    nk_v_cross(N, T, W);
    const NK_MMBOX* box = nk_ob_box(fA);
    if (!box || !nk_v_unit(W, 3))
        return false;
    const double step = 0.01 * nk_v_dist(box->min, box->max, 3);
    double side[2] = {0, 0};
    for (int j = 0; j < 2; ++j) {
        double Q[3], QA[3], QB[3], NB[3], uvA[2] = {mA[0], mA[1]}, uvB[2] = {mB[0], mB[1]};
        for (int i = 0; i < 3; ++i)
            Q[i] = P[i] + (j ? -step : step) * W[i];
        if (!nk_srf_pt_proj(Q, uvA, fA->srf) || !surface_at(fA->srf, uvA, QA, Su, Sv, N) ||
            nk_v_dist(Q, QA, 3) > step || !nk_srf_pt_proj(QA, uvB, fB->srf) ||
            !surface_at(fB->srf, uvB, QB, Su, Sv, NB))
            return false;
        double G[3];
        nk_v_sub(QA, QB, G, 3);
        side[j] = nk_v_dot(G, NB, 3);
    }
    const double least = 1e-3 * nk_tol.dist;
    return (side[0] > least && side[1] > least) || (side[0] < -least && side[1] < -least);
}

// The rounding of a computation on coordinates of the given size: what two
// surfaces built to touch exactly may be off by after a move or a turn.
double rounding(double extent)
{
    return 64 * DBL_EPSILON * extent;
}

// Whether a plane lies across the torus's axis at the tube's radius from
// its spine (within the rounding of the coordinates): it touches the torus
// along a whole circle and crosses it nowhere.
bool plane_on_torus(const NK_SRF_PLN& p, const NK_SRF_TOR& t)
{
    double x[3], w[3];
    nk_v_cross(p.N, t.A, x);
    nk_v_sub(t.C, p.O, w, 3);
    const double s = std::fabs(nk_v_dot(w, p.N, 3));
    const double ulps = rounding(1 + nk_v_len(t.C, 3) + nk_v_len(p.O, 3) + t.R + t.r);
    return nk_v_len(x, 3) <= ulps && std::fabs(s - t.r) <= ulps;
}

// Whether two tori about one axis touch along a whole circle (within the
// rounding of the coordinates): in a plane through the axis their tube
// circles lie the sum of the tube radii apart (side by side) or their
// difference (one tube in the other), and cross nowhere. Ring tori only:
// a tube reaching the axis meets the other's tube across it too.
bool torus_on_torus(const NK_SRF_TOR& a, const NK_SRF_TOR& b)
{
    if (!(a.R > a.r && b.R > b.r))
        return false;
    const double ulps =
        rounding(1 + nk_v_len(a.C, 3) + nk_v_len(b.C, 3) + a.R + a.r + b.R + b.r);
    double x[3], w[3], y[3];
    nk_v_cross(a.A, b.A, x);
    nk_v_sub(b.C, a.C, w, 3);
    nk_v_cross(w, a.A, y);
    if (nk_v_len(x, 3) > ulps || nk_v_len(y, 3) > ulps)
        return false;  // not about one axis
    const double h = nk_v_dot(w, a.A, 3), dq = a.R - b.R;
    const double D = std::sqrt(dq * dq + h * h);
    if (!(D > ulps))
        return false;  // one spine: equal, or one tube around the other
    return std::fabs(D - (a.r + b.r)) <= ulps || std::fabs(D - std::fabs(a.r - b.r)) <= ulps;
}

// Whether a sphere centred on the axis of a cylinder, a cone or a ring
// torus (kind 2, 3 or 5, record o) touches it along a whole circle (within
// the rounding of the coordinates): in a plane through the axis the
// sphere's circle touches the cylinder's or the cone's line or the tube's
// circle, and meets it nowhere else. Whatever the sphere's poles and seam.
bool ball_on_axis(int kind, const NK_SRF_ANA& o, const NK_SRF_SPH& s)
{
    const double *C, *A;
    double extent;
    if (kind == 2)
        C = o.cyl.C0, A = o.cyl.A, extent = o.cyl.r + o.cyl.L;
    else if (kind == 3)
        C = o.cne.C1, A = o.cne.A, extent = o.cne.r2 + o.cne.L;
    else if (kind == 5 && o.tor.R > o.tor.r)
        C = o.tor.C, A = o.tor.A, extent = o.tor.R + o.tor.r;
    else
        return false;
    const double ulps = rounding(1 + nk_v_len(C, 3) + nk_v_len(s.C, 3) + extent + s.r);
    double w[3], y[3];
    nk_v_sub(s.C, C, w, 3);
    if (nk_v_len(nk_v_cross(w, A, y), 3) > ulps)
        return false;  // not centred on the axis
    const double h = nk_v_dot(w, A, 3);
    if (kind == 2)
        return std::fabs(s.r - o.cyl.r) <= ulps;
    if (kind == 3) {
        // The distance from the centre to the nappe's line, the foot on
        // the nappe (beyond the apex from the centre's side).
        const NK_SRF_CNE& c = o.cne;
        const double dr = c.r2 - c.r1, g = std::sqrt(c.L * c.L + dr * dr);
        if (!(dr > 0) || !(g > 0))
            return false;
        const double s_apex = h + c.r1 * c.L / dr;  // from the apex
        return s_apex * c.L / g > ulps && std::fabs(s.r - s_apex * dr / g) <= ulps;
    }
    // The tube's circle in the plane: the sphere around it (touching from
    // outside) or holding it (touching from inside).
    const double D = std::hypot(o.tor.R, h);
    return std::fabs(D - (s.r + o.tor.r)) <= ulps || std::fabs(s.r - (D + o.tor.r)) <= ulps;
}

// A circle: its centre, unit axis, a unit vector across the axis and its
// radius.
struct Circle {
    double C[3], A[3], X[3], r;
};

// Whether the axis through C along the unit A is the torus's within tol
// (a tilt counting over the torus's extent); w := the torus's centre less C.
bool about_torus_axis(const double* C, const double* A, const NK_SRF_TOR& t, double tol, double* w)
{
    double x[3], y[3];
    nk_v_cross(A, t.A, x);
    nk_v_sub(t.C, C, w, 3);
    nk_v_cross(w, A, y);
    return nk_v_len(x, 3) * (t.R + t.r) <= tol && nk_v_len(y, 3) <= tol;
}

// Whether a cylinder lies about the torus's axis with its wall on the tube
// along a whole circle (the inner or the outer equator) within tol: in a
// plane through the axis its line touches the tube's circle, and a line
// meets a circle nowhere else. A tilt of the axes counts over the torus's
// extent. Within the distance tolerance of the contact the line crosses the
// circle twice, a sliver apart (5.6e-5 at a tube of 0.4 when 1e-9 into it)
// at an angle far below the angle tolerance, and the surfaces between the
// two circles lie on each other within the tolerance. A wall the
// tolerance off the equator is taken up to the rounding of the coordinates
// too: there the other stages' tests of the tolerance go either way. *on:
// the contact circle, halfway between the wall and the equator.
bool cylinder_on_torus(const NK_SRF_CYL& c, const NK_SRF_TOR& t, double tol, Circle* on)
{
    double w[3];
    if (!about_torus_axis(c.C0, c.A, t, tol, w))
        return false;
    const double equator = c.r < t.R ? t.R - t.r : t.R + t.r;
    const double ulps = rounding(1 + nk_v_len(t.C, 3) + nk_v_len(c.C0, 3) + t.R + t.r);
    if (!(std::fabs(c.r - equator) <= tol + ulps))
        return false;
    nk_v_copy(t.C, on->C, 3);
    nk_v_copy(t.A, on->A, 3);
    nk_v_copy(t.ref, on->X, 3);
    on->r = 0.5 * (c.r + equator);
    return true;
}

// Whether two ring tori about one axis touch along a whole circle within
// tol and not within the rounding (torus_on_torus's case): in a plane
// through the axis their tube circles lie the sum of the tube radii apart
// (side by side) or their difference (one tube in the other) within tol.
// Pressed together that little, the circles cross twice a sliver apart at
// a tiny angle, and the tubes between lie on each other within the
// tolerance, as a cylinder's wall on a tube does. *on: the contact circle,
// through the point of a tube's circle nearest the other's.
bool torus_near_torus(const NK_SRF_TOR& a, const NK_SRF_TOR& b, double tol, Circle* on)
{
    if (!(a.R > a.r && b.R > b.r))
        return false;
    double w[3];
    if (!about_torus_axis(a.C, a.A, b, tol, w))
        return false;
    const double ulps = rounding(1 + nk_v_len(a.C, 3) + nk_v_len(b.C, 3) + a.R + a.r + b.R + b.r);
    // b's tube centre from a's in the plane: across the axis and along it.
    const double h = nk_v_dot(w, a.A, 3), dq = b.R - a.R, D = std::hypot(dq, h);
    if (!(D > tol))
        return false;
    const bool outside = std::fabs(D - (a.r + b.r)) <= tol + ulps;
    if (!outside && !(std::fabs(D - std::fabs(a.r - b.r)) <= tol + ulps))
        return false;
    // The contact point, a's tube radius from its centre towards b's (b
    // inside a, or side by side), or b's from b's centre away from a's.
    const double s = outside || a.r > b.r ? a.r / D : 1 - b.r / D;
    const double rho = a.R + s * dq, z = s * h;
    for (int i = 0; i < 3; ++i)
        on->C[i] = a.C[i] + z * a.A[i];
    nk_v_copy(a.A, on->A, 3);
    nk_v_copy(a.ref, on->X, 3);
    on->r = rho;
    return rho > tol;
}

// Whether a cone about the ring torus's axis lies on its tube along a
// whole circle within tol, whatever the cone's seam: in a plane through
// the axis the cone's line lies the tube's radius from the tube's circle,
// its foot on the nappe (the cone's radius there positive), and a line
// meets a circle nowhere else. Within the tolerance the line crosses the
// circle twice, a sliver apart, as a cylinder's wall does (see above).
// *on: the contact circle, through the line's foot.
bool cone_on_torus(const NK_SRF_CNE& c, const NK_SRF_TOR& t, double tol, Circle* on)
{
    if (!(t.R > t.r))
        return false;
    double w[3], y[3];
    if (!about_torus_axis(c.C1, c.A, t, tol, w))
        return false;
    const double dr = c.r2 - c.r1, g = std::hypot(c.L, dr);
    if (!(g > 0))
        return false;
    // The tube's circle at (R, h) in the plane, the cone's line through
    // (r1, 0) and (r2, L) along the unit (e0, e1).
    const double ulps = rounding(1 + nk_v_len(t.C, 3) + nk_v_len(c.C1, 3) + t.R + t.r + c.r2 + c.L);
    const double h = nk_v_dot(w, c.A, 3), e0 = dr / g, e1 = c.L / g;
    const double p0 = t.R - c.r1, along = p0 * e0 + h * e1;
    const double at = c.r1 + along * e0;  // the cone's radius at the foot
    if (!(at > tol) || !(std::fabs(std::fabs(p0 * e1 - h * e0) - t.r) <= tol + ulps))
        return false;
    for (int i = 0; i < 3; ++i)
        on->C[i] = c.C1[i] + along * e1 * c.A[i];
    nk_v_copy(c.A, on->A, 3);
    nk_v_cross(c.A, t.ref, y);
    nk_v_cross(y, c.A, on->X);
    if (!nk_v_unit(on->X, 3))
        return false;
    on->r = at;
    return true;
}

// Whether a plane across the axis of a spline surface turned about it (or
// any surface whose height along the plane's normal follows one parameter)
// touches it along one whole circle within tol and crosses it nowhere: the
// plane lies at the surface's highest or lowest height, reached on one
// line of the other parameter alone, where the profile bends (a straight
// stretch of the profile on the plane lies on it over a band: faces on
// each other, not a circle). Traced, such a contact a hair into the
// surface falls into two circles a sliver apart at a tiny angle. *on: the
// line of contact, which must be a circle, moved halfway to the plane:
// pressed the whole tolerance in, the line lies that far off the plane,
// where placing it on the plane's face goes either way.
bool plane_on_turned(const NK_SRF_PLN& p, NK_SURFACE* s, double tol, Circle* on)
{
    NK_TURNED t;
    const NK_MMBOX* box = nk_ob_box(s);
    if (!box || !nk_turned_of(s, p.N, tol, &t))
        return false;
    const int n = 32 * std::max(t.spans, 1);
    std::vector<double> h((size_t)n + 1), dh((size_t)n + 1);
    double P[3], S[3], d = 0;
    for (int i = 0; i <= n; ++i)
        if (!nk_turned_height(&t, t.dom[0] + (t.dom[1] - t.dom[0]) * i / n, &h[(size_t)i], &dh[(size_t)i], P,
                              nullptr))
            return false;
    const double extent = nk_v_dist(box->min, box->max, 3);
    const double H = nk_v_dot(p.O, p.N, 3);
    const double ulps = rounding(1 + nk_v_len(p.O, 3) + nk_v_len(box->min, 3) + nk_v_len(box->max, 3));
    const double step = (t.dom[1] - t.dom[0]) / n;
    // The parameter *at where the height turns between a and b (rising
    // towards the extreme that sg picks at a, falling at b), and the
    // height there.
    const auto turn_in = [&](double sg, double a, double b, double* at, double* height) {
        for (int it = 0; it < 60; ++it) {
            const double m = 0.5 * (a + b);
            if (!nk_turned_height(&t, m, height, &d, P, nullptr))
                return false;
            if (sg * d >= 0)
                a = m;
            else
                b = m;
        }
        *at = 0.5 * (a + b);
        return nk_turned_height(&t, *at, height, &d, P, nullptr) != 0;
    };
    for (const double sg : {1.0, -1.0}) {
        // sg 1: the highest height, -1: the lowest.
        int k = 0;
        for (int i = 1; i <= n; ++i)
            if (sg * h[(size_t)i] > sg * h[(size_t)k])
                k = i;
        // The extreme inside the domain (a closed profile has no end).
        const bool end = k == 0 || k == n;
        if (!t.closed && end) {
            if (std::fabs(H - h[(size_t)k]) > 2 * tol + ulps)
                continue;
            return false;
        }
        // The parameter where the height turns, between the neighbours:
        // where the profile bends sharply the samples miss the turn's
        // height by far more than the tolerance.
        double a = t.dom[0] + step * (k - 1), b = t.dom[0] + step * (k + 1), da = 0, db = 0, hh = 0;
        if (!nk_turned_height(&t, a, &hh, &da, P, nullptr) || !nk_turned_height(&t, b, &hh, &db, P, nullptr))
            return false;
        const bool turns = sg * da >= 0 && sg * db <= 0;
        double at = 0, peak = h[(size_t)k];
        if (turns && !turn_in(sg, a, b, &at, &peak))
            return false;
        if (std::fabs(H - peak) > 2 * tol + ulps)
            continue;
        if (!turns)
            return false;
        // Reached there alone: every other sample, and every other turn
        // between samples (a sharper tip that the samples pass), lies
        // farther from the plane by more than tol.
        for (int i = 0; i <= n; ++i) {
            const int gap = end ? std::min(i, n - i) : std::abs(i - k);
            if (gap > 1 && sg * h[(size_t)i] >= sg * peak - tol)
                return false;
        }
        for (int i = 0; i < n; ++i) {
            const size_t j = (size_t)i;
            const bool beside = end ? i == 0 || i == n - 1 : i == k - 1 || i == k;
            double other = 0, ho = 0;
            if (beside || !(sg * dh[j] > 0 && sg * dh[j + 1] < 0))
                continue;
            if (!turn_in(sg, t.dom[0] + step * i, t.dom[0] + step * (i + 1), &other, &ho))
                return false;
            if (sg * ho >= sg * peak - tol)
                return false;
        }
        const double dt = 1e-4 * step;
        double top = 0, d0 = 0, d1 = 0;
        if (!nk_turned_height(&t, at, &top, &d, P, S) || !nk_turned_height(&t, at - dt, &hh, &d0, P, nullptr) ||
            !nk_turned_height(&t, at + dt, &hh, &d1, P, nullptr))
            return false;
        if (std::fabs(H - top) > tol + ulps)
            return false;
        // The profile's bend there: the band within tol of the plane must
        // be narrow (a hundredth of the extent), else it lies on the plane.
        const double speed2 = nk_v_len_sq(S, 3);
        const double kappa = -sg * (d1 - d0) / (2 * dt) / speed2;
        if (!(speed2 > 0) || !(kappa > 0) || !(2 * tol / kappa < 1e-4 * extent * extent))
            return false;
        if (!nk_turned_circle(&t, at, tol, on->C, on->X, &on->r))
            return false;
        nk_v_add_sc(on->C, 0.5 * (H - top), p.N, on->C, 3);
        nk_v_copy(p.N, on->A, 3);
        return true;
    }
    return false;
}

// Whether some of the circle lies inside both faces: points spread round
// it, each placed on both.
bool circle_on_faces(const Circle& k, NK_FACE* fa, NK_FACE* fb)
{
    const int n = 16;
    double Y[3];
    nk_v_cross(k.A, k.X, Y);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + 0.5) / n, cs = k.r * std::cos(a), sn = k.r * std::sin(a);
        double P[3], uv[2];
        for (int j = 0; j < 3; ++j)
            P[j] = k.C[j] + cs * k.X[j] + sn * Y[j];
        if (nk_face_near_uv(fa, P, uv) == 1 && nk_face_near_uv(fb, P, uv) == 1)
            return true;
    }
    return false;
}

// How the faces' surfaces meet where they touch along whole circles.
enum CircleContact {
    kNoCircle,    // not known to touch along circles
    kExactCircle, // within the rounding of the coordinates: a plane across
                  // a torus's axis at the tube's radius from its spine, two
                  // tori about one axis whose tubes touch
    kNearCircle   // within the distance tolerance: a cylinder or a cone
                  // about a torus's axis on its tube
};

// Whether the faces' surfaces touch along whole circles and cross nowhere
// (within the tolerance, when they cross, only in circles the tolerance
// apart); *on the circle of a near contact. Traced, a contact that close (a hair into the tube after a move
// onto the exact contact) falls into pieces of two circles a few units of
// rounding apart, or into a piece of the circle whose ends never meet.
CircleContact touch_along_circles(NK_FACE* fa, NK_FACE* fb, Circle* on)
{
    NK_SRF_ANA* a = nullptr;
    NK_SRF_ANA* b = nullptr;
    int ka = fa->srf ? nk_srf_ana_kind_get(fa->srf, &a) : 0;
    int kb = fb->srf ? nk_srf_ana_kind_get(fb->srf, &b) : 0;
    // A plane against a spline surface that turns about an axis along its
    // normal (the surface's kind tells nothing: a turned profile is a
    // general spline).
    if ((ka == 1 || ka == 21) && a && !b && fb->srf)
        return plane_on_turned(a->pln, fb->srf, nk_tol.dist, on) ? kNearCircle : kNoCircle;
    if ((kb == 1 || kb == 21) && b && !a && fa->srf)
        return plane_on_turned(b->pln, fa->srf, nk_tol.dist, on) ? kNearCircle : kNoCircle;
    if (!a || !b)
        return kNoCircle;
    if (ka == 4 || kb == 4)
        return ball_on_axis(ka == 4 ? kb : ka, ka == 4 ? *b : *a, ka == 4 ? a->sph : b->sph)
                   ? kExactCircle
                   : kNoCircle;
    if (ka == 5) {
        std::swap(a, b);
        std::swap(ka, kb);
    }
    if (kb != 5)
        return kNoCircle;
    if (ka == 2)
        return cylinder_on_torus(a->cyl, b->tor, nk_tol.dist, on) ? kNearCircle : kNoCircle;
    if (ka == 3)
        return cone_on_torus(a->cne, b->tor, nk_tol.dist, on) ? kNearCircle : kNoCircle;
    const bool exact = ka == 5 ? torus_on_torus(a->tor, b->tor)
                               : (ka == 1 || ka == 21) && plane_on_torus(a->pln, b->tor);
    if (exact)
        return kExactCircle;
    // Tori pressed together by the tolerance itself still make a lens that
    // the tracing builds and a caller may ask for (a slice 1e-6 thick):
    // only a quarter of it counts as touching.
    return ka == 5 && torus_near_torus(a->tor, b->tor, 0.25 * nk_tol.dist, on) ? kNearCircle
                                                                               : kNoCircle;
}

// Walks the parallel rings and takes out every pair for which out(a, b)
// answers true (it frees them or moves them elsewhere, unlinked); the
// rings' heads follow.
template <class F>
void take_pairs(NK_TEDL** ringA, NK_TEDL** ringB, F out)
{
    if (!*ringA || !*ringB)
        return;
    std::vector<NK_TEDL*> as, bs;
    NK_TEDL* a = *ringA;
    NK_TEDL* b = *ringB;
    do {
        as.push_back(a);
        bs.push_back(b);
        a = a->next;
        b = b->next;
    } while (a && b && a != *ringA);
    NK_TEDL* headA = nullptr;
    NK_TEDL* headB = nullptr;
    for (size_t k = 0; k < as.size(); ++k) {
        if (out(as[k], bs[k]))
            continue;
        if (!headA) {
            headA = as[k];
            headB = bs[k];
        }
    }
    *ringA = headA;
    *ringB = headB;
}

// The edges along which the pair's faces only touch leave the parallel
// rings (freed with their tedges); each counts in *touched.
void drop_touching(NK_FACE* fA, NK_FACE* fB, NK_TEDL** ringA, NK_TEDL** ringB, int32_t* touched)
{
    take_pairs(ringA, ringB, [&](NK_TEDL* a, NK_TEDL* b) {
        if (!touch_only(fA, fB, a, b))
            return false;
        ++*touched;
        nk_free_tedl(&a);
        nk_free_tedl(&b);
        return true;
    });
}

// An edge pair built along a tedge of A where faces of A and B lie on
// each other (from the coincidence records): a on A's face fa, b on B's
// face fb.
struct CoincEdge {
    NK_FACE* fa;
    NK_FACE* fb;
    NK_TEDL* a;
    NK_TEDL* b;
};

// Whether the new edge pair (a, b) was built from the coincidence
// records: an overlap edge (lhs 3) whose ends carry code 2.
bool from_coinc(const NK_TEDL* a)
{
    return a->lhs == 3 && a->ff_tan0 == 2 && a->ff_tan1 == 2;
}

// Takes the coincidence edges out of the parallel rings into *out.
void take_coinc(NK_FACE* fa, NK_FACE* fb, NK_TEDL** ringA, NK_TEDL** ringB,
                std::vector<CoincEdge>* out)
{
    auto unlink = [](NK_TEDL* r) {
        if (r->next && r->next != r)
            r->next->prev = r->prev;
        if (r->prev && r->prev != r)
            r->prev->next = r->next;
        r->next = r->prev = r;
    };
    take_pairs(ringA, ringB, [&](NK_TEDL* a, NK_TEDL* b) {
        if (!from_coinc(a))
            return false;
        unlink(a);
        unlink(b);
        out->push_back({fa, fb, a, b});
        return true;
    });
}

// Whether another new edge gathered on the face's entry follows x's path
// (its points at 37 % and 63 % of the way within d of that edge).
bool followed(const NK_TEDL* x, NK_FACE_TEDLS* entry, double d)
{
    NK_CURVE* C = x->te ? nk_te_edge(x->te) : nullptr;
    double dom[2], P[2][3];
    if (!entry || !C || nk_crv_domain(C, dom) != 0)
        return false;
    for (int k = 0; k < 2; ++k)
        if (nk_eval_crv_pt(dom[0] + (k ? 0.63 : 0.37) * (dom[1] - dom[0]), C, P[k]) < 0)
            return false;
    for (NK_TEDL_CHAIN* ch = entry->chains; ch; ch = ch->next)
        for (NK_TEDL* r = ch->head; r; r = r->next) {
            NK_CURVE* E = r->te ? nk_te_edge(r->te) : nullptr;
            const NK_MMBOX* box = E ? nk_ob_box(E) : nullptr;
            bool on = E != nullptr;
            // Edges whose box lies farther off are passed over at once.
            for (int k = 0; k < 2 && on && box; ++k)
                on = nk_box_pt_dist2(box, P[k], 3) <= d * d;
            for (int k = 0; k < 2 && on; ++k) {
                double t = 0, Q[3];
                int e = 0;
                on = nk_crv_near_pt(E, P[k], &t, &e) && nk_eval_crv_pt(t, E, Q) >= 0 &&
                     nk_v_dist(P[k], Q, 3) <= d;
            }
            if (on)
                return true;
            if (r == ch->tail)
                break;
        }
    return false;
}

// The coincidence edges join the lists, but for those whose path on B's
// face another new edge follows already: the intersection of the face
// beside A's tedge with B's face cuts B's face there, and the same cut
// twice would leave two chains along one path. Those are freed.
void add_coinc(std::vector<CoincEdge>& edges, NK_FACE_TEDLS** lstA, NK_FACE_TEDLS** lstB,
               double d)
{
    for (CoincEdge& c : edges) {
        NK_FACE_TEDLS* eb = nullptr;
        for (NK_FACE_TEDLS* f = *lstB; f && !eb; f = f->next != *lstB ? f->next : nullptr)
            if (f->face == c.fb)
                eb = f;
        if (followed(c.b, eb, d)) {
            nk_free_tedl(&c.a);
            nk_free_tedl(&c.b);
            continue;
        }
        nk_face_tedls_push(c.a, nk_face_tedls_entry(c.fa, lstA));
        nk_face_tedls_push(c.b, nk_face_tedls_entry(c.fb, lstB));
    }
    edges.clear();
}

}  // namespace

void nk_x_sh_sh(NK_SHELL* A, NK_SHELL* B, NK_FFSEGL* list, int* counter, double tol,
                NK_FACE_TEDLS** lstA, NK_FACE_TEDLS** lstB, int* err)
{
    *lstA = *lstB = nullptr;
    if (!A || !B || !A->face0 || !B->face0)
        return;
    // Edges along A's tedges where faces lie on each other wait until
    // every pair has cut B's faces.
    std::vector<CoincEdge> coinc;
    const double d = std::fmax(tol, 10 * nk_tol.dist);
    // The boxes of B's faces, asked once rather than once for each face of
    // A (a plate drilled hole after hole meets a small B with many faces).
    std::vector<const NK_MMBOX*> boxesB;
    for (NK_FACE* fb = B->face0; fb; fb = fb->next != B->face0 ? fb->next : nullptr)
        boxesB.push_back(nk_face_box(fb));
    NK_FACE* fa = A->face0;
    do {
        const NK_MMBOX* boxA = nk_face_box(fa);
        NK_FACE* fb = B->face0;
        size_t ib = 0;
        do {
            const NK_MMBOX* boxB = ib < boxesB.size() ? boxesB[ib] : nk_ob_box(fb);
            ++ib;
            if (nk_box_near(boxA, boxB, kNear, 3)) {
                NK_FFSEG_ENTRY* entry = nk_ffx_pair_find(fa, fb, list);
                NK_TEDL* ringA = nullptr;
                NK_TEDL* ringB = nullptr;
                // Surfaces touching along circles cut nothing; whether they
                // touch within the faces, the tedges meeting the contact
                // circles (the tori's seams, the plane face's edges) have
                // told at stage 2. Within the tolerance of the contact those
                // tedges may cross the other face there instead, a sliver
                // apart, or pass it: the contact circle tells.
                Circle circle;
                const CircleContact contact =
                    entry ? touch_along_circles(fa, fb, &circle) : kNoCircle;
                if (contact == kNearCircle && circle_on_faces(circle, fa, fb))
                    ++list->ntouch;
                if (entry && contact != kNearCircle && !(!entry->segs && contact == kExactCircle))
                    nk_ffx_pair_isect(counter, entry, tol, &ringA, &ringB, err);
                if (entry && entry->lying == 3)
                    ++list->nuncut;
                if (!*err)
                    drop_touching(fa, fb, &ringA, &ringB, &list->ntouch);
                take_coinc(fa, fb, &ringA, &ringB, &coinc);
                // Whatever came back is kept, so that the caller frees it
                // with the lists.
                if (ringA)
                    nk_face_tedls_push(ringA, nk_face_tedls_entry(fa, lstA));
                if (ringB)
                    nk_face_tedls_push(ringB, nk_face_tedls_entry(fb, lstB));
                if (*err) {
                    add_coinc(coinc, lstA, lstB, d);
                    return;
                }
                if (!nk_tick(kBoolTicks)) {
                    add_coinc(coinc, lstA, lstB, d);
                    *err = 1;
                    return;
                }
            }
            fb = fb->next;
        } while (fb && fb != B->face0);
        fa = fa->next;
    } while (fa && fa != A->face0);
    add_coinc(coinc, lstA, lstB, d);
    nk_face_tedls_chain(lstA);
    nk_face_tedls_chain(lstB);
}

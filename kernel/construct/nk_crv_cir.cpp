// nk_crv_cir: exact circular arcs and circles as degree-2 rational splines
// (from three points, from a centre and two angles, from a centre, radius
// and normal), and point inversion: the parameter of the point of a curve
// or surface nearest a given point, by a local Newton stage with a
// bracketing fall-back and a global search.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_brent.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---- arcs and circles -----------------------------------------------------------------

double nk_conic_len2(const double* A, const double* M, const double* B, double w, int dim)
{
    // c = w / (1 + w) places Q at the conic's point for parameter 1/2, between the chord's middle
    // and M; w = -1 would divide by zero and uses the chord's middle instead. The result is the
    // length of the two chords A-Q-B, a little short of the true arc. For a unit quarter circle w
    // = 0.7071, c = 0.4142, Q = (0.7071, 0.7071) and the sum is 1.5307 against 1.5708.
    const double c = w == -1.0 ? 0.0 : w / (w + 1.0);
    double len1 = 0, len2 = 0;
    for (int i = 0; i < dim; ++i) {
        const double Q = (1 - c) * 0.5 * (A[i] + B[i]) + c * M[i];
        len1 += (A[i] - Q) * (A[i] - Q);
        len2 += (Q - B[i]) * (Q - B[i]);
    }
    return std::sqrt(len1) + std::sqrt(len2);
}

// Finds the middle control point M and its weight for the circular piece from A to B about C. M is
// where the tangents at A and B cross. The points are read as 3D, so planar callers lift theirs
// first.
void nk_conic_mid_cp(const double* A, const double* B, const double* C, double* M, double* w,
                     int* flag)
{
    double rA[3], rB[3], x[2] = {0, 0};
    nk_v_sub(A, C, rA, 3);
    nk_v_sub(B, C, rB, 3);
    const double aa = nk_v_dot(rA, rA, 3), bb = nk_v_dot(rB, rB, 3), ab = nk_v_dot(rA, rB, 3);
    // M - C = x0 rA + x1 rB meets both tangents: (M - C).rA = |rA|^2 and
    // (M - C).rB = |rB|^2.
    const int ok = nk_slv_2x2(x, aa, ab, aa, ab, bb, bb);
    double D[3];
    nk_v_lin2(x[0], rA, x[1], rB, D, 3);
    const double len = nk_v_len(D, 3);
    *flag = 0;
    // When A and B lie on one line with C, as at the ends of a half circle, the tangents are
    // parallel and there is no M. The negated comparison also catches a NaN length.
    if (!ok || !(len >= 1e-12)) {
        int err = 0;
        if (nk_err_hook)
            nk_err_hook(1141, 1, 904, 1, &err);
        nk_v_mid(A, B, M, 3);
        *w = 1.0;
        *flag = 1;
        return;
    }
    // With |rA| = |rB| = R the weight is R / |M - C|, the cosine of half the piece's angle. For A
    // = (1,0), B = (0,1) and C at the origin, x = (1,1), M = (1,1), len = 1.4142 and w = 0.7071.
    nk_v_add(C, D, M, 3);
    *w = (std::sqrt(aa) + std::sqrt(bb)) / (2.0 * len);
}

// Builds the degree-2 rational spline through S and the k pieces (Mi, wi,
// Ei): knots 0, 0, L1, L1, ..., L, L; plain points with the weight last.
static NK_SPLINE* build_arc(const double* S, const std::vector<double>& M,
                            const std::vector<double>& w, const std::vector<double>& E, int k,
                            int dim, int form)
{
    // The k pieces share their end points, so the spline has 2k + 1 control points: S, then a
    // middle and an end point per piece.
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, NK_CIRCLE, 2, 2 * k - 1, 1, form);
    if (!bs)
        return nullptr;
    NK_NODE* p = bs->node0;
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (!cell) {
        nk_bs_free(&bs);
        return nullptr;
    }
    *cell = 0.0;
    // A double knot is two nodes pointing at the same cell, not two cells of equal value. Code
    // that walks the nodes, such as SpanWalk and rescale_full_knots further down, finds
    // multiplicity by comparing these pointers, so the sharing has to be kept.
    p->t = p->prev->t = cell;
    nk_v_copy(S, p->Pw, dim);
    p->Pw[dim] = 1.0;
    double L = 0.0;
    const double* A = S;
    for (int i = 0; i < k; ++i) {
        const double* Mi = &M[(size_t)3 * i];
        const double* Ei = &E[(size_t)3 * i];
        // Knots grow by the estimated length of the pieces, so the parameter runs roughly with
        // distance along the arc, and pieces of equal size get equal spans.
        L += nk_conic_len2(A, Mi, Ei, w[(size_t)i], dim);
        NK_NODE* pm = p->next;
        NK_NODE* pe = pm->next;
        cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell) {
            nk_bs_free(&bs);
            return nullptr;
        }
        *cell = L;
        pm->t = pe->t = cell;
        nk_v_copy(Mi, pm->Pw, dim);
        pm->Pw[dim] = w[(size_t)i];
        nk_v_copy(Ei, pe->Pw, dim);
        pe->Pw[dim] = 1.0;
        A = Ei;
        p = pe;
    }
    // The current node starts at the first one, and the box is taken after the last control point
    // has been filled in.
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    return bs;
}

// Middle points and weights of the pieces S-E1, E1-E2, ... about C; flag
// set when one failed.
static void mid_points(const double* S, const std::vector<double>& E, int k, const double* C,
                       std::vector<double>& M, std::vector<double>& w, int* failed)
{
    // Points have a stride of 3 here even for planar arcs; build_arc copies just the first dim
    // coordinates out of them. *failed is set but not cleared, so the caller starts it at 0.
    M.assign((size_t)3 * k, 0.0);
    w.assign((size_t)k, 1.0);
    const double* A = S;
    for (int i = 0; i < k; ++i) {
        int flag = 0;
        nk_conic_mid_cp(A, &E[(size_t)3 * i], C, &M[(size_t)3 * i], &w[(size_t)i], &flag);
        if (flag)
            *failed = 1;
        A = &E[(size_t)3 * i];
    }
}

// Lifts a planar point into the plane z = 0, so that the same 3D vector code serves both
// dimensions.
static void to3(const double* P, int dim, double* out)
{
    out[0] = out[1] = out[2] = 0.0;
    nk_v_copy(P, out, dim);
}

// C + R unit(v); false for a zero v.
static bool on_circle(const double* C, double R, const double* v, double* out)
{
    // Works on a copy because nk_v_unit scales its argument in place, and v belongs to the caller.
    double u[3];
    nk_v_copy(v, u, 3);
    if (!nk_v_unit(u, 3))
        return false;
    nk_v_add_sc(C, R, u, out, 3);
    return true;
}

// Arc from P0 through P1 to P2. *code is 1 for a bad dimension, 2 when the points give no usable
// circle, and 3 when a piece had to be replaced by a straight one, in which case the spline is
// still returned. A null result can also come with code 0, so test the pointer as well.
NK_SPLINE* nk_bs_arc_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code)
{
    *code = 0;
    if (dim != 2 && dim != 3) {
        *code = 1;
        return nullptr;
    }
    double p0[3], p1[3], p2[3], C[3], N[3], R = 0;
    to3(P0, dim, p0);
    to3(P1, dim, p1);
    to3(P2, dim, p2);
    if (nk_cen_rad(p0, p1, p2, 3, C, &R, N) != 0) {
        *code = 2;
        return nullptr;
    }
    // D is perpendicular to the chord P0-P2 in the circle's plane, and C + R D is taken as the
    // middle of the arc. Which of the two sides D points to depends on the sign of the N that
    // nk_cen_rad returns.
    double D[3], E[3], V[3];
    nk_v_sub(p2, p0, V, 3);
    nk_v_cross(N, V, D);
    nk_v_sub(p2, C, E, 3);
    if (!nk_v_unit(D, 3) || !nk_v_unit(E, 3)) {
        *code = 2;
        return nullptr;
    }
    // b is the cosine of half the sweep, measured from the arc's middle to P2, and h is cos 45
    // degrees. The limits on b therefore stand for sweeps of 90, 180 and 270 degrees, and s lets
    // an arc of exactly such a size keep the smaller count. A sweep of 240 degrees has b = cos 120
    // = -0.5 and gets 3 pieces.
    const double b = nk_v_dot(D, E, 3), s = nk_tol.sqrt_eps, h = 0.7071067811865476;
    const int k = b > h - s ? 1 : b > -s ? 2 : b > -s - h ? 3 : 4;
    std::vector<double> Ends((size_t)3 * k);
    double* Q = Ends.data();
    if (k == 2) {
        nk_v_add_sc(C, R, D, Q, 3);
    } else if (k == 3) {
        // The two inner ends lie a third of the half sweep on either side of the middle. For a
        // sweep of 240 degrees ang is 40 degrees, which makes three pieces of 80. The clamp keeps
        // rounding in b from giving acos a value outside its domain.
        double F[3], u[3];
        nk_v_cross(N, D, F);
        const double ang = std::acos(std::max(-1.0, std::min(1.0, b))) / 3.0;
        nk_v_lin2(std::sin(ang), F, std::cos(ang), D, u, 3);
        nk_v_add_sc(C, R, u, Q, 3);
        nk_v_lin2(-std::sin(ang), F, std::cos(ang), D, u, 3);
        nk_v_add_sc(C, R, u, Q + 3, 3);
    } else if (k == 4) {
        // H is the arc's middle. The two quarter points are found the way D was, as the direction
        // perpendicular to the chords P0-H and H-P2, and are stored around H in the order of
        // travel.
        double H[3], v[3], u[3];
        nk_v_add_sc(C, R, D, H, 3);
        nk_v_sub(H, p0, v, 3);
        nk_v_cross(N, v, u);
        if (!on_circle(C, R, u, Q))
            return nullptr;
        nk_v_copy(H, Q + 3, 3);
        nk_v_sub(p2, H, v, 3);
        nk_v_cross(N, v, u);
        if (!on_circle(C, R, u, Q + 6))
            return nullptr;
    }
    // The last end is P2 itself rather than a computed point, so the arc ends exactly where the
    // caller asked.
    nk_v_copy(p2, Q + 3 * (k - 1), 3);
    std::vector<double> M, w;
    int failed = 0;
    mid_points(p0, Ends, k, C, M, w, &failed);
    NK_SPLINE* bs = build_arc(p0, M, w, Ends, k, dim, 0);
    if (bs && failed)
        *code = 3;
    return bs;
}

// Stricter than nk_bs_arc_3pt: an arc with a straightened piece (code 3) is freed and refused
// here, whereas nk_crv_cir_3pt keeps such a result.
NK_CURVE* nk_crv_arc_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code)
{
    NK_SPLINE* bs = nk_bs_arc_3pt(P0, P1, P2, dim, code);
    if (*code >= 1) {
        nk_bs_free(&bs);
        return nullptr;
    }
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

// Arc about C with angles in radians measured from the direction of X, which sets the zero angle
// but not the radius. A planar arc may run either way, by the sign of a1 - a0; a spatial one needs
// a1 > a0 and turns about N. Bad input gives null.
NK_SPLINE* nk_bs_arc_cen(const double* C, const double* N, double R, const double* X, double a0,
                         double a1, int dim)
{
    if ((dim != 2 && dim != 3) || !C || !X || (dim == 3 && !N) || !(R >= nk_tol.dist))
        return nullptr;
    // e is the angle that spans an arc length of 1e-6 at radius R, so the angular tests amount to
    // one fixed distance; R = 100 gives e = 1e-8.
    const double e = 1e-6 / R, two_pi = 2 * M_PI;
    double f = a1 - a0;
    bool full = false;
    if (dim == 2) {
        if (!(std::fabs(f) >= e))
            return nullptr;
        // A sweep of a full turn or more is cut to exactly one turn with its direction kept:
        // angles 0 to -7 give f = -2 pi.
        if (std::fabs(f) > two_pi - e) {
            full = true;
            f = f < 0 ? -two_pi : two_pi;
        }
    } else {
        if (!(f >= e))
            return nullptr;
        if (f > two_pi - e) {
            full = true;
            f = two_pi;
        }
    }
    double c[3], x[3], Xa[3], Y[3], V[3];
    to3(C, dim, c);
    to3(X, dim, x);
    nk_v_sub(x, c, V, 3);
    if (dim == 3) {
        // X need not lie in the arc's plane, nor N have unit length. Y is perpendicular to both N
        // and V, and Y x N is the part of V at right angles to N. If X lies on the axis through C,
        // Y is zero and there is no start direction.
        nk_v_cross(N, V, Y);
        if (!nk_v_unit(Y, 3))
            return nullptr;
        nk_v_cross(Y, N, Xa);
        if (!nk_v_unit(Xa, 3))
            return nullptr;
    } else {
        nk_v_copy(V, Xa, 3);
        if (!nk_v_unit(Xa, 3))
            return nullptr;
        // In the plane the second axis is the first turned a quarter counter-clockwise, so
        // positive angles run that way.
        nk_v_set3(Y, -Xa[1], Xa[0], 0.0);
    }
    auto point = [&](double a, double* out) {
        double u[3];
        nk_v_lin2(R * std::cos(a), Xa, R * std::sin(a), Y, u, 3);
        nk_v_add(c, u, out, 3);
        nk_v_flush(out, out, 3);
    };
    double S[3];
    point(a0, S);
    const double sweep = std::fabs(a1 - a0);
    // At most about 90 degrees per piece, with e keeping a sweep of exactly 90, 180 or 270 degrees
    // from gaining a piece through rounding. Angles 0 to pi give k = 2, h = pi / 2 and weights
    // cos(pi / 4) = 0.7071. For a negative sweep h is negative too, and its cosine is unchanged.
    const int k = sweep < M_PI / 2 + e ? 1 : sweep < M_PI + e ? 2 : sweep < 1.5 * M_PI + e ? 3 : 4;
    const double h = f / k;
    std::vector<double> Ends((size_t)3 * k), M((size_t)3 * k), w((size_t)k, std::cos(h / 2));
    for (int i = 1; i <= k; ++i)
        point(a0 + i * h, &Ends[(size_t)3 * (i - 1)]);
    // Sine and cosine of a0 and a0 + 2 pi may differ in the last digits; copying S makes the
    // closing point identical to the start.
    if (full)
        nk_v_copy(S, &Ends[(size_t)3 * (k - 1)], 3);
    const double* A = S;
    for (int i = 0; i < k; ++i) {
        // The tangents at the piece's ends cross on the ray from the centre through the chord's
        // middle, at distance R / cos(h / 2). With pieces of about 90 degrees at most, that middle
        // stays well away from the centre and its direction is well defined.
        double mid[3], d[3];
        nk_v_mid(A, &Ends[(size_t)3 * i], mid, 3);
        nk_v_sub(mid, c, d, 3);
        if (!on_circle(c, R / w[(size_t)i], d, &M[(size_t)3 * i]))
            return nullptr;
        nk_v_flush(&M[(size_t)3 * i], &M[(size_t)3 * i], 3);
        A = &Ends[(size_t)3 * i];
    }
    NK_SPLINE* bs = build_arc(S, M, w, Ends, k, dim, full ? 1 : 0);
    // The arc's ends are its first and last control points: ends lying
    // clearly apart make an open arc, and only ends within reach of the
    // closing distance need the evaluated test.
    if (bs)
        bs->form = !full && nk_v_dist(S, &Ends[(size_t)3 * (k - 1)], 3) > 1e-5
                       ? 0
                       : nk_q_crv_form(bs, 1e-10, 1e-6);
    return bs;
}

NK_SPLINE* nk_bs_arc_cen2(const double* C, double R, const double* X, double a0, double a1)
{
    return nk_bs_arc_cen(C, nullptr, R, X, a0, a1, 2);
}

NK_SPLINE* nk_bs_arc_cen3(const double* C, const double* N, double R, const double* X,
                          double a0, double a1)
{
    return nk_bs_arc_cen(C, N, R, X, a0, a1, 3);
}

// Full circle starting and ending at P0. P1 and P2 serve to fix the circle and, through the sign
// of N, its direction; they need not fall on knots. The codes are those of nk_bs_arc_3pt.
NK_SPLINE* nk_bs_cir_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code)
{
    *code = 0;
    if (dim != 2 && dim != 3) {
        *code = 1;
        return nullptr;
    }
    double p0[3], p1[3], p2[3], C[3], N[3], R = 0, U[3], V[3];
    to3(P0, dim, p0);
    to3(P1, dim, p1);
    to3(P2, dim, p2);
    if (nk_cen_rad(p0, p1, p2, 3, C, &R, N) != 0) {
        *code = 2;
        return nullptr;
    }
    nk_v_sub(C, p0, U, 3);
    if (!nk_v_unit(U, 3)) {
        *code = 2;
        return nullptr;
    }
    nk_v_cross(N, U, V);
    if (!nk_v_unit(V, 3)) {
        *code = 2;
        return nullptr;
    }
    // U points from P0 to the centre, so C + R U is the point opposite P0, and C + R V and C - R V
    // are the quarter points on either side. The last end is a copy of P0, which closes the circle
    // exactly.
    std::vector<double> Ends(12);
    nk_v_add_sc(C, R, V, &Ends[0], 3);
    nk_v_add_sc(C, R, U, &Ends[3], 3);
    nk_v_add_sc(C, -R, V, &Ends[6], 3);
    nk_v_copy(p0, &Ends[9], 3);
    std::vector<double> M, w;
    int failed = 0;
    mid_points(p0, Ends, 4, C, M, w, &failed);
    NK_SPLINE* bs = build_arc(p0, M, w, Ends, 4, dim, 1);
    if (!bs)
        return nullptr;
    if (failed)
        *code = 3;
    // Replaces the form given to build_arc by the one found from the finished spline.
    bs->form = nk_q_crv_form(bs, 1e-10, 1e-6);
    return bs;
}

NK_CURVE* nk_crv_cir_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code)
{
    NK_SPLINE* bs = nk_bs_cir_3pt(P0, P1, P2, dim, code);
    if (!bs)
        return nullptr;
    NK_CURVE* crv = nk_bs_to_crv(bs);
    if (crv)
        crv->form = bs->form;
    return crv;
}

// In 3D the caller's N is scaled to unit length in place; in 2D it is not read. R must exceed the
// distance tolerance.
NK_SPLINE* nk_bs_cir_cen(const double* C, double R, double* N, int dim, int* code)
{
    *code = 0;
    if (dim != 2 && dim != 3) {
        *code = 4;
        return nullptr;
    }
    if (!(R > nk_tol.dist)) {
        *code = 1;
        return nullptr;
    }
    double n[3] = {0, 0, 1};
    if (dim == 3) {
        if (!nk_v_unit(N, 3)) {
            *code = 2;
            return nullptr;
        }
        nk_v_copy(N, n, 3);
    }
    double c[3], Z[3], X[3], Y[3], A[3], B[3], D[3];
    to3(C, dim, c);
    nk_v_frame(n, Z, X, Y);
    // Three points a quarter turn apart, well spread for finding the circle again. The circle
    // starts and ends at c + R Y.
    nk_v_add_sc(c, R, Y, A, 3);
    nk_v_add_sc(c, R, X, B, 3);
    nk_v_add_sc(c, -R, X, D, 3);
    int c3 = 0;
    NK_SPLINE* bs = nk_bs_cir_3pt(A, B, D, dim, &c3);
    // Whatever went wrong inside is reported as 3, which may come with a null or with a usable
    // spline, so check the pointer too.
    if (c3)
        *code = 3;
    return bs;
}

// ---- point inversion ---------------------------------------------------------------------

int nk_span_index(double t, const double* s, int count)
{
    // For ascending s, returns i with s[i] <= t < s[i+1]. Other results are -2 for fewer than two
    // values, -1 below the first, count - 1 exactly at the last and count above it. With s = {0,
    // 1, 2, 3}: t = 1.5 gives 1, t = 2 gives 2, t = 3 gives 3 and t = 3.5 gives 4. Callers that
    // need a span have to clamp the outer results.
    if (count < 2)
        return -2;
    if (t < s[0])
        return -1;
    if (t < s[1])
        return 0;
    if (t == s[count - 1])
        return count - 1;
    if (t > s[count - 1])
        return count;
    // The tests above establish s[lo] <= t < s[hi], and the loop keeps it. At a repeated value the
    // last of the equal entries is found.
    int lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (s[mid] <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// |C(t) - P|^2 and the point and derivative there (side +1 from the right).
static bool dist_at(void* obj, const double* P, double t, int side, int dim, double* C,
                    double* D1, double* f)
{
    // D1 may be null, in which case just the point is evaluated. *f is written on success alone.
    double* D[2] = {C, D1};
    if (nk_eval1(t, obj, side, D1 ? 1 : 0, D) < 0)
        return false;
    *f = nk_v_dist_sq(C, P, dim);
    return true;
}

// Minimises the squared distance to P over a..b, starting from x, whose squared distance fx the
// caller has already computed. The ends may come in either order.
int nk_crv_pt_brent(void* obj, const double* P, double a, double x, double b, double fx,
                    int iters, double* t)
{
    const int dim = nk_dim(obj);
    if (dim < 1 || dim > 32) {
        *t = x;
        return -1;
    }
    double C[32];
    const double sq = nk_tol.sqrt_eps;
    if (a > b)
        std::swap(a, b);
    // Near a minimum the distance changes with the square of the parameter step, so steps below
    // about the square root of the machine precision no longer show in it; the tolerances are set
    // at that level.
    const NK_BRENT_MIN s = {sq, (std::fabs(b - a) + std::fabs(x)) * sq, std::max(iters, 5), false};
    return nk_brent_min(
        a, b, x, fx, 0.0, s,
        [&](double u, double* fu, double*) { return dist_at(obj, P, u, 1, dim, C, nullptr, fu); },
        t);
}

// The spans the local stage walks: [lo, hi] of the current span, its
// neighbours and the domain ends. A spline is walked along its nodes (the
// current span's start node is kept, so each evaluation is of that span's
// polynomial without a search); any other object through the array of its
// break points, on the stack for fewer than 64 spans.
namespace {
// s points either into this object's own stack array or into heap, so an instance must not be
// copied: the copy would go on reading the original's array.
struct SpanWalk {
    void* obj = nullptr;
    NK_SPLINE* bs = nullptr;  // set for a spline
    NK_NODE* node = nullptr;  // its current span's start
    double stack[64];
    std::vector<double> heap;
    double* s = stack;
    int n = 0, i = 0;
    double s0 = 0, sn = 0, lo = 0, hi = 0;

    bool init(void* ob, double x)
    {
        obj = ob;
        if (nk_ob_rec(ob) == NK_SPLINE_ID) {
            bs = (NK_SPLINE*)ob;
            if (!bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t ||
                !(*bs->noden->t > *bs->node0->t))
                return false;
            s0 = *bs->node0->t;
            sn = *bs->noden->t;
            // The search leaves its result in bs->node, so walking a spline changes the spline's
            // own current node.
            nk_bs_find_span(x, bs);
            node = bs->node;
            if (!node || !node->next || !node->next->t)
                return false;
            // On a knot, the span that starts there.
            if (x == *node->next->t && next_node())
                node = next_node();
            set_span();
            return true;
        }
        n = nk_nspans1(ob);
        if (n <= 0)
            return false;
        // n spans have n + 1 break points, so 63 spans just fill the 64 places.
        if (n >= 64) {
            heap.resize((size_t)n + 1);
            s = heap.data();
        }
        if (nk_spans1(ob, s) != n + 1)
            return false;
        s0 = s[0];
        sn = s[n];
        // A parameter at or beyond the domain's end takes the last span, and one before its start
        // the first.
        i = nk_span_index(x, s, n + 1);
        i = std::max(0, std::min(i, n - 1));
        set_span();
        return true;
    }
    // The start of the next span of positive length, or NULL.
    NK_NODE* next_node() const
    {
        // Skips to the last node of a run sharing one knot cell, since the span of positive length
        // begins there. At noden the domain is over.
        NK_NODE* r = node->next;
        while (r && r != bs->noden && r->next && r->next->t == r->t)
            r = r->next;
        return r && r != bs->noden && r->next ? r : nullptr;
    }
    NK_NODE* prev_node() const
    {
        // Goes back to the first node of the current run; the node before it is the last of the
        // previous run, where the previous span starts.
        NK_NODE* r = node;
        while (r->prev && r->prev->t == r->t)
            r = r->prev;
        if (r == bs->node0 || !r->prev || !r->prev->t || *r->prev->t < s0)
            return nullptr;
        return r->prev;
    }
    void set_span()
    {
        if (bs) {
            lo = *node->t;
            hi = *node->next->t;
        } else {
            lo = s[i];
            hi = s[i + 1];
        }
    }
    // At the domain's ends there is no neighbour, and the walk stays on its span.
    void step(int dir)
    {
        if (bs) {
            NK_NODE* r = dir > 0 ? next_node() : prev_node();
            if (r)
                node = r;
        } else if (dir > 0 ? i + 1 < n : i > 0) {
            i += dir;
        }
        set_span();
    }
    // Point and first derivative on the current span's polynomial.
    bool eval(double x, const double* P, int dim, double* C, double* D1, double* f)
    {
        // At a break point the derivative may jump. Evaluating from the right in the first half of
        // the span and from the left in the second gives the derivative that belongs to this span
        // at both of its ends.
        if (!bs)
            return dist_at(obj, P, x, x <= 0.5 * (lo + hi) ? 1 : -1, dim, C, D1, f);
        double* D[2] = {C, D1};
        // Set anew for each evaluation, so that the polynomial is that of the walk's span even
        // when x lies on its end knot.
        bs->node = node;
        if (nk_eval_bs_span(x, 1, bs, D) < 0)
            return false;
        *f = nk_v_dist_sq(C, P, dim);
        return true;
    }
};
}  // namespace

// Local search from *t. Returns 0 when it has settled, including at a domain end, and 1 when the
// iterations run out, with the last parameter stored. Negative results are -1 for bad input or a
// failed evaluation, -2 for a zero derivative, -3 when no bracket was found and -4 when the
// bracketed search failed.
int nk_crv_pt_newton(void* obj, const double* P, double* t, int iters)
{
    const int dim = nk_dim(obj);
    if (dim < 2 || dim > 16 || !P || !t)
        return -1;
    SpanWalk w;
    if (!w.init(obj, *t))
        return -1;
    // A start outside the domain is moved to the nearer end, and the walk is set up again because
    // its span was chosen for the old value.
    double x = std::min(std::max(*t, w.s0), w.sn);
    if (x != *t && !w.init(obj, x))
        return -1;
    double h = (w.hi - w.lo) * nk_tol.sqrt_eps;
    double C[16], D1[16];
    double tA = 0, DA = 0, tB = 0, DB = 0;
    int sign0 = 0;
    bool diverging = false;
    for (int it = 0; it < iters; ++it) {
        double f = 0;
        if (!w.eval(x, P, dim, C, D1, &f))
            return -1;
        // The step is (P - C).C' / |C'|^2, the foot of P on the tangent; it needs no second
        // derivative but fails where C' is zero. On the line C(t) = (2t, 0) with P = (6, 1) and x
        // = 1 it is (4 * 2) / 4 = 2, reaching the foot t = 3 at once.
        const double dd = nk_v_len_sq(D1, dim);
        if (dd == 0.0)
            return -2;
        const double d = nk_v_difdot(P, C, D1, dim) / dd;
        if (std::fabs(d) <= h) {
            *t = x;
            return 0;
        }
        // The nearest point of the tangent lies outside the domain, so the end itself is the
        // answer.
        if ((x == w.s0 && d < 0) || (x == w.sn && d > 0)) {
            *t = x;
            return 0;
        }
        // (tA, DA) and (tB, DB) hold the last two iterates and their squared distances. A distance
        // that grew, or a step against the direction of the first one, means that a minimum may
        // have been passed, and the bracketing stage takes over.
        const int sign = d <= 0 ? -1 : 1;
        if (it == 0) {
            tA = x, DA = f;
            sign0 = sign;
        } else if (it == 1) {
            tB = x, DB = f;
            diverging = f > DA;
        } else {
            diverging = f > DB;
            tA = tB, DA = DB;
            tB = x, DB = f;
        }
        if (it > 0 && sign != sign0)
            diverging = true;
        if (diverging)
            break;
        const double y = x + d;
        // A step is not carried across a knot, because the next span has its own polynomial. On
        // span [0, 1] with x = 0.8 and d = 0.5, x stops at 1 and the walk moves to the next span.
        // The knot is read before step() changes lo and hi.
        if (y > w.hi) {
            x = w.hi;
            w.step(1);
        } else if (y < w.lo) {
            x = w.lo;
            w.step(-1);
        } else {
            x = y;
        }
        h = (w.hi - w.lo) * nk_tol.sqrt_eps;
    }
    if (!diverging) {
        *t = x;
        return 1;
    }
    if (tA > tB) {
        std::swap(tA, tB);
        std::swap(DA, DB);
    }
    // Brent's method wants an inner point nearer to P than both ends. From the middle, tm moves
    // halfway towards the end to which the derivative shows the distance falling. Divergence is
    // detected from the second pass on, so both end pairs are filled by now.
    double lo = tA, hi = tB, tm = 0.5 * (tA + tB), fm = 0;
    bool bracket = false;
    for (int k = 0; k < iters; ++k) {
        if (!dist_at(obj, P, tm, 1, dim, C, D1, &fm))
            return -1;
        if (fm < DA && fm < DB) {
            bracket = true;
            break;
        }
        if (nk_v_difdot(P, C, D1, dim) >= 0)
            tm = 0.5 * (tm + hi);
        else
            tm = 0.5 * (tm + lo);
    }
    if (!bracket)
        return -3;
    return nk_crv_pt_brent(obj, P, tA, tm, tB, fm, iters, t) == 0 ? 0 : -4;
}

// With iters > 0, *t is a starting guess and the local stage runs first; otherwise *t is ignored
// as input and the global search decides. Returns 0 on success and a negative value that depends
// on the object's kind and on whether a guess was used.
int nk_crv_pt_param(void* obj, const double* P, int iters, double* t)
{
    if (!obj || !P || !t)
        return -1;
    const int id = nk_ob_rec(obj);
    NK_CURVE* edge = nullptr;
    bool closed = false;
    if (id == NK_SPLINE_ID)
        closed = ((NK_SPLINE*)obj)->form > 0;
    else if (id == NK_CURVE_ID)
        closed = ((NK_CURVE*)obj)->form > 0;
    else if (id == NK_TEDGE_ID) {
        edge = nk_te_edge((NK_TEDGE*)obj);
        if (!edge)
            return -1;
        closed = edge->form > 0;
    }
    // Kept for the seam test below, because the local stage can overwrite *t even when it does not
    // succeed.
    const double t0 = *t;
    if (iters > 0) {
        iters = std::max(iters, 5);
        if (nk_crv_pt_newton(obj, P, t, iters) == 0)
            return 0;
    }
    // An NK_TEDGE is searched on its underlying edge curve, and with revedge set the parameter
    // found there changes sign to become the object's own.
    int found = 0, err = 0;
    if (id == NK_SPLINE_ID)
        found = nk_bs_near_pt((NK_SPLINE*)obj, P, t, &err);
    else if (id == NK_CURVE_ID)
        found = nk_crv_near_pt((NK_CURVE*)obj, P, t, &err);
    else if (edge && (found = nk_crv_near_pt(edge, P, t, &err)) != 0 &&
             ((NK_TEDGE*)obj)->revedge)
        *t = -*t;
    if (!found) {
        if (iters > 0)
            return id == NK_SPLINE_ID ? -2 : id == NK_CURVE_ID || id == NK_TEDGE_ID ? -3 : -4;
        return id == NK_SPLINE_ID ? -5 : -6;
    }
    // Both ends of a closed curve are the same point, and the search may report either. A result
    // at one end but more than 0.6 of the domain away from the guess is moved to the other. On [0,
    // 10] with guess 9.8, a result of 0 becomes 10, so successive parameters do not jump across
    // the seam.
    if (closed && iters > 0) {
        double dom[2];
        if (nk_domain(obj, dom) == 0) {
            const double L = dom[1] - dom[0];
            if (std::fabs(*t - t0) > 0.6 * L) {
                const double tol = 1e-10 * std::max(1.0, L);
                if (std::fabs(*t - dom[0]) <= tol)
                    *t = dom[1];
                else if (std::fabs(*t - dom[1]) <= tol)
                    *t = dom[0];
            }
        }
    }
    return 0;
}

// Planes, cylinders and spheres place a point lying on them by their
// closed-form inverse (the parameters of its foot point), far cheaper than
// a search. Not at a pole, where any parameter along it would do and the
// search decides.
static bool closed_form_param(NK_SURFACE* srf, const double* P, double* uv)
{
    int e = 0, on = 0;
    double w[2] = {0, 0};
    switch (nk_srf_ana_kind(srf)) {
    case 1:
        on = nk_pt_on_pln(srf, P, &w[0], &w[1], nk_tol.dist, &e);
        break;
    case 2:
        on = nk_pt_on_cyl(srf, P, &w[0], &w[1], nk_tol.dist, &e);
        break;
    case 4:
        on = nk_pt_on_sph(srf, P, &w[0], &w[1], nk_tol.dist, &e);
        break;
    default:
        return false;
    }
    if (!on || e || !std::isfinite(w[0]) || !std::isfinite(w[1]))
        return false;
    // The caller has checked that the corner nodes and their knots exist. uv is written just on
    // success, so a guess in it survives a refusal.
    const double lo[2] = {*srf->node0->u, *srf->node0->v}, hi[2] = {*srf->noden->u, *srf->noden->v};
    // In the pole flags bit 1 marks the low end of the direction and bit 2 the high end; 3 means
    // both.
    const int pole[2] = {srf->poleu, srf->polev};
    for (int k = 0; k < 2; ++k) {
        const double near = 1e-8 * std::max(1.0, hi[k] - lo[k]);
        if (((pole[k] & 1) && std::fabs(w[k] - lo[k]) <= near) ||
            ((pole[k] & 2) && std::fabs(w[k] - hi[k]) <= near))
            return false;
    }
    uv[0] = w[0];
    uv[1] = w[1];
    return true;
}

// Parameters of the point of srf nearest P, with uv as the previous point when iters >= 1. Returns
// -1 on failure, 0 for an ordinary point, and 1, 2, 3 or 4 when the result lies on a pole at umin,
// vmax, umax or vmin.
int nk_srf_pt_param(NK_SURFACE* srf, const double* P, int iters, double* uv)
{
    if (!srf || !P || !uv || !srf->node0 || !srf->noden || !srf->node0->u || !srf->node0->v ||
        !srf->noden->u || !srf->noden->v)
        return -1;
    const double umin = *srf->node0->u, umax = *srf->noden->u;
    const double vmin = *srf->node0->v, vmax = *srf->noden->v;
    // Saved now, since the stages below overwrite uv and the seam test needs the previous point.
    double u0 = iters >= 1 ? uv[0] : 0, v0 = iters >= 1 ? uv[1] : 0;
    // On a closed surface a point on the seam takes the side of the
    // previous point (below), so there only with one.
    bool done = (iters >= 1 || (srf->formu == 0 && srf->formv == 0)) &&
                closed_form_param(srf, P, uv);
    if (!done && iters >= 1) {
        // The local stage runs with both directions marked open, leaving the choice of seam side
        // to the code below. The forms must be put back before anything else uses the surface.
        const int fu = srf->formu, fv = srf->formv;
        srf->formu = srf->formv = 0;
        double S[3];
        done = nk_srf_pt_newton(srf, P, &uv[0], &uv[1], S, -1.0) != 0;
        srf->formu = fu;
        srf->formv = fv;
    }
    if (!done) {
        int err = 0;
        if (!nk_srf_pt_global(srf, P, uv, &err))
            return -1;
    }
    if (iters > 0) {
        // The same rule as for closed curves, applied to one direction at a time: with range [0,
        // 1] and a previous value of 0.95, a result of 0 becomes 1.
        auto seam = [](double& x, double x0, double lo, double hi) {
            const double L = hi - lo;
            if (std::fabs(x - x0) > 0.6 * L) {
                const double tol = 1e-10 * std::max(1.0, L);
                if (std::fabs(x - lo) <= tol)
                    x = hi;
                else if (std::fabs(x - hi) <= tol)
                    x = lo;
            }
        };
        if (srf->formu != 0)
            seam(uv[0], u0, umin, umax);
        if (srf->formv != 0)
            seam(uv[1], v0, vmin, vmax);
    }
    // The first match wins, so a corner shared by two poles reports the one tested first.
    const double e = 1e-10;
    if ((srf->poleu == 1 || srf->poleu == 3) && std::fabs(uv[0] - umin) <= e)
        return 1;
    if ((srf->polev == 2 || srf->polev == 3) && std::fabs(uv[1] - vmax) <= e)
        return 2;
    if ((srf->poleu == 2 || srf->poleu == 3) && std::fabs(uv[0] - umax) <= e)
        return 3;
    if ((srf->polev == 1 || srf->polev == 3) && std::fabs(uv[1] - vmin) <= e)
        return 4;
    return 0;
}

// ---- tidying splines: length parameters, even speed at full knots, spare knots --------

double nk_bs_poly_len(const NK_SPLINE* bs)
{
    // Length of the control polygon over the dim coordinates, with the weight left out. Nodes
    // without a control point are skipped, and the polygon runs on from the last one that had one.
    if (!bs || !bs->node0 || bs->dim <= 0)
        return 0.0;
    double len = 0.0;
    const NK_NODE* prev = nullptr;
    for (const NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw)
            continue;
        if (prev) {
            double s = 0;
            for (int i = 0; i < bs->dim; ++i) {
                const double d = p->Pw[i] - prev->Pw[i];
                s += d * d;
            }
            len += std::sqrt(s);
        }
        prev = p;
    }
    return len;
}

namespace {
// Equal speed on both sides of every interior knot of full multiplicity,
// the domain kept.
void rescale_full_knots(NK_SPLINE* bs)
{
    if (!bs->noden || !bs->node0->t || !bs->noden->t)
        return;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    // Goes from left to right. A later stretch scales both sides of the knots still to come alike
    // and leaves the earlier ones untouched, so speeds already matched stay matched.
    for (NK_NODE* p = bs->node0->next; p && p != bs->noden; p = p->next) {
        if (!p->t || (p->next && p->next->t == p->t))
            continue;  // visit each run at its last node
        int mult = 0;
        for (NK_NODE* q = p; q && q->t == p->t; q = q->prev)
            ++mult;
        const double k = *p->t;
        // Below multiplicity m the curve has a continuous derivative at the knot, and there is no
        // jump in speed to remove.
        if (mult < bs->m || !(k > t0) || !(k < *bs->noden->t))
            continue;
        double L[NK_MAX_DIM + 1], R[NK_MAX_DIM + 1], P[NK_MAX_DIM + 1];
        double* Dl[2] = {P, L};
        double* Dr[2] = {P, R};
        if (nk_eval1(k, bs, -1, 1, Dl) < 0 || nk_eval1(k, bs, 1, 1, Dr) < 0)
            continue;
        double ll = 0, lr = 0;
        for (int i = 0; i < bs->dim; ++i) {
            ll += L[i] * L[i];
            lr += R[i] * R[i];
        }
        if (!(ll > 0) || !(lr > 0))
            continue;
        // The knots after k stretch by the ratio of the speeds, so that the
        // right side's speed becomes the left side's.
        const double s = std::sqrt(lr / ll);
        const double T = *bs->noden->t;
        // With left speed 2 and right speed 6, s = 3 and a following span [1, 2] becomes [1, 4],
        // bringing the right speed down to 2. The stretch is skipped when it would move the
        // domain's end by no more than 1e-10.
        if (!(std::fabs((T - k) * (1 - s)) > 1e-10))
            continue;
        // Nodes of a multiple knot share one cell, which must be scaled once, not once per node;
        // last remembers the cell just done.
        NK_KNOT* last = p->t;
        for (NK_NODE* q = p->next; q; q = q->next)
            if (q->t && q->t != last) {
                *q->t = k + s * (*q->t - k);
                last = q->t;
            }
    }
    // A linear map back to the old domain changes the speeds by one common factor, so the two
    // sides remain equal.
    if (std::fabs(*bs->noden->t - t1) > 1e-10)
        nk_bs_reparam(bs, t0, t1);
}

// Removes each interior knot as often as it goes within tol.
void remove_spare_knots(NK_SPLINE* bs, double tol)
{
    // Values and multiplicities are noted before anything is removed, because removal changes the
    // node list being walked.
    std::vector<std::pair<double, int>> runs;
    const NK_KNOT* prev = bs->node0->t;
    for (NK_NODE* p = bs->node0->next; p && p != bs->noden; p = p->next) {
        if (!p->t || p->t == bs->node0->t || (bs->noden && p->t == bs->noden->t))
            continue;
        // prev starts as the first knot's cell, and nodes with that cell are skipped above, so
        // runs is not empty when back() is used.
        if (p->t == prev)
            ++runs.back().second;
        else
            runs.push_back({*p->t, 1});
        prev = p->t;
    }
    for (const auto& run : runs) {
        for (int i = 0; i < run.second; ++i) {
            NK_NODE* at = nullptr;
            // The node is looked up afresh by its knot value for each removal, since an earlier
            // one may have changed the list. A result of 0 from nk_bs_kn_rem ends the work on this
            // knot.
            for (NK_NODE* p = nk_bs_head_node(bs); p && !at; p = p->next)
                if (p->t && *p->t == run.first && p != bs->node0 && p != bs->noden)
                    at = p;
            if (!at)
                break;
            bs->node = at;
            if (nk_bs_kn_rem(bs, tol, 1) == 0)
                break;
        }
    }
    bs->node = bs->node0;
}
}  // namespace

void nk_bs_improve(NK_SPLINE* bs, int reparam, int rescale, int remove, double tol)
{
    if (!bs || !bs->node0)
        return;
    // The new domain is 0 to the control polygon's length. A spline whose polygon has no length is
    // left as it was, and the later steps are skipped too.
    if (reparam) {
        const double L = nk_bs_poly_len(bs);
        if (!(L > 0))
            return;
        nk_bs_reparam(bs, 0.0, L);
    }
    if (rescale)
        rescale_full_knots(bs);
    if (remove)
        remove_spare_knots(bs, tol);
    bs->form = 1;
    nk_bs_refresh(bs);
}

void nk_crv_improve(NK_CURVE* crv, int reparam, int rescale, int remove, double tol)
{
    if (!crv || !crv->bs0)
        return;
    if (crv->nbs == 1)
        crv->form = crv->bs0->form;
    // Bounded by nbs and also stopped on return to bs0, so it works whether the list of segments
    // is a ring or ends in null.
    auto each = [&](auto fn) {
        NK_SPLINE* bs = crv->bs0;
        for (int i = 0; bs && i < crv->nbs; ++i) {
            fn(bs);
            bs = bs->next;
            if (bs == crv->bs0)
                break;
        }
    };
    if (reparam) {
        each([&](NK_SPLINE* bs) { nk_bs_improve(bs, reparam, 0, 0, 0); });
        // Each segment has just been given a domain starting at 0, so they are shifted to follow
        // one another: lengths 3 and 5 give [0, 3] and [3, 8]. Going in order matters, as a shift
        // uses the end of the segment already placed.
        if (crv->form >= 0) {
            NK_SPLINE* prev = nullptr;
            each([&](NK_SPLINE* bs) {
                if (prev && prev->noden && prev->noden->t)
                    nk_bs_shift_t(*prev->noden->t, bs);
                prev = bs;
            });
        }
    }
    // Run with reparam off, so that each segment keeps its domain and the joins made above still
    // meet.
    if (rescale)
        each([&](NK_SPLINE* bs) { nk_bs_improve(bs, 0, rescale, 0, 0); });
    if (remove)
        each([&](NK_SPLINE* bs) { nk_bs_improve(bs, 0, 0, remove, tol); });
    nk_ob_rebox(crv);
}

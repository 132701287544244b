// nk_dist_misc: roots of a polynomial in Bernstein form over an interval,
// through the roots of its differences level by level, and the test of
// whether a point lies within a distance of a spline (pruned by boxes,
// closed forms for lines and conic spans), with the closest points of two
// lines.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <vector>

// Decides whether a point lies within a distance of a spline and at which parameter, and
// separately finds the closest points of two lines. nk_bs_pt_near walks the spans, drops those
// whose boxes are too far, takes the rest out as Bezier pieces and picks a routine by degree.
// Degrees 1 and 2 have direct formulas; the general case becomes a polynomial whose roots
// nk_bez_roots finds, with nk_bez_eval supplying its values. The walk moves bs->node, which the
// span box test reads, and puts it back at the end.
double nk_bez_eval(const double* b_coef, double a, double b, int d, double x)
{
    if (d < 0)
        return 0.0;
    double local[33];
    std::vector<double> heap;
    double* w = local;
    if (d > 32) {
        heap.resize((size_t)d + 1);
        w = heap.data();
    }
    for (int i = 0; i <= d; ++i)
        w[i] = b_coef[i];
    const double s = (x - a) / (b - a), r = 1.0 - s;
    // De Casteljau's scheme: each pass blends neighbours and shortens the row by one, overwriting
    // it, which is why the coefficients were copied first.
    for (int k = d; k > 0; --k)
        for (int i = 0; i < k; ++i)
            w[i] = r * w[i] + s * w[i + 1];
    return w[0];
}

// Reads n + 1 coefficients and writes n. The derivative's factor n / (b - a) is left out, since it
// does not move the roots.
double* nk_bez_diff(const double* c, int n, double* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = c[i + 1] - c[i];
    return out;
}

namespace {
// Carries the polynomial through the void* argument of nk_zeroin to bez_at. It only points at the
// coefficients, so they must outlive the call.
struct BezArg {
    const double* c;
    int d;
    double a, b;
};
}  // namespace

static double bez_at(double x, void* data)
{
    const BezArg* p = (const BezArg*)data;
    return nk_bez_eval(p->c, p->a, p->b, p->d, x);
}

// Between neighbouring roots of its derivative a polynomial is monotone, so each such interval
// holds at most one root. The levels are therefore solved from degree 1 up to d, each using the
// roots of the level before as break points. Coefficients 1, -2, 1 on [0, 1] have differences -3,
// 3 with root 0.5; the values 1, -0.5, 1 at 0, 0.5, 1 then give one root on each side. The roots
// come out in ascending order, and the caller must provide room for d + 1.
int nk_bez_roots(const double* b_coef, int d, double a, int incl_a, double b, int incl_b,
                 double* roots)
{
    if (d < 1)
        return 0;
    // The difference triangle (level j holds d + 1 - j coefficients) and
    // room for the roots of two levels.
    const size_t tri = (size_t)(d + 1) * (d + 2) / 2;
    // Enough up to degree 7, which needs 36 + 18 = 54 doubles; degree 8 needs 65 and goes to the
    // heap.
    double local[64];
    std::vector<double> heap;
    double* w = local;
    const size_t need = tri + 2 * ((size_t)d + 2);
    if (need > sizeof local / sizeof local[0]) {
        heap.resize(need);
        w = heap.data();
    }
    std::vector<double*> lev((size_t)d + 1);
    lev[0] = w;
    for (int i = 0; i <= d; ++i)
        w[i] = b_coef[i];
    for (int j = 0; j < d; ++j) {
        lev[(size_t)j + 1] = lev[(size_t)j] + (d + 1 - j);
        nk_bez_diff(lev[(size_t)j], d - j, lev[(size_t)j + 1]);
    }
    double* r[2] = {w + tri, w + tri + d + 2};
    int nr[2] = {0, 0}, cur = 0;
    const double eps10 = nk_tol.eps10;
    // The two root lists swap roles at each level, so the list just filled becomes the break
    // points of the next.
    for (int L = d - 1; L >= 0; --L) {
        const int prev = cur, deg = d - L;
        cur = 1 - cur;
        nr[cur] = 0;
        BezArg arg = {lev[(size_t)L], deg, a, b};
        int sl = nk_sign_tol(bez_at(a, &arg), eps10);
        double left = a;
        for (int k = 0; k <= nr[prev]; ++k) {
            const bool at_b = k == nr[prev];
            const double x = at_b ? b : r[prev][k];
            const int sx = nk_sign_tol(bez_at(x, &arg), eps10);
            // An interval whose left end is a root is passed over.
            if (sl != 0 && nr[cur] <= deg) {
                // A zero at a break point is a root touching an extremum, which no sign change
                // would reveal: 1, -1, 1 gives 0 at 0.5. A zero at b is left to the incl_b test
                // below.
                if (sx == 0) {
                    if (!at_b)
                        r[cur][nr[cur]++] = x;
                } else if (sx != sl) {
                    r[cur][nr[cur]++] = nk_zeroin(left, x, 0.0, bez_at, &arg);
                }
            }
            sl = sx;
            left = x;
        }
    }
    int count = 0;
    BezArg arg = {lev[0], d, a, b};
    if (incl_a && nk_sign_tol(bez_at(a, &arg), eps10) == 0)
        roots[count++] = a;
    for (int i = 0; i < nr[cur] && count <= d; ++i)
        roots[count++] = r[cur][i];
    if (incl_b && count <= d && nk_sign_tol(bez_at(b, &arg), eps10) == 0)
        roots[count++] = b;
    return count;
}

// ---- point near a spline -------------------------------------------------

// Plain coordinates of a control point (homogeneous ones divided).
static void plain_pt(const NK_SPLINE* bs, const double* Pw, double* X)
{
    // With rat == -1 the stored coordinates are already multiplied by the weight; for other values
    // they are taken as they stand. A zero weight leaves them undivided.
    const double w = bs->rat == -1 && Pw[bs->dim] != 0.0 ? Pw[bs->dim] : 1.0;
    for (int k = 0; k < bs->dim; ++k)
        X[k] = Pw[k] / w;
}

static double weight(const NK_SPLINE* bs, const double* Pw)
{
    return bs->rat ? Pw[bs->dim] : 1.0;
}

// Boxes the m + 1 control points from bs->node onwards, so the caller must set bs->node to the
// span first. d2 is a squared distance: for the box [0, 2] x [0, 1] and P = (5, 5) the gaps are 3
// and 4, giving 25.
int nk_bs_span_box_near(NK_SPLINE* bs, const double* P, double d2)
{
    if (!bs || !bs->node || bs->dim > NK_MAX_DIM)
        return 0;
    const int dim = bs->dim;
    double lo[NK_MAX_DIM], hi[NK_MAX_DIM], X[NK_MAX_DIM];
    int n = 0;
    const NK_NODE* p = bs->node;
    for (int i = 0; i <= bs->m && p; ++i, p = p->next) {
        if (!p->Pw)
            continue;
        plain_pt(bs, p->Pw, X);
        for (int k = 0; k < dim; ++k) {
            lo[k] = n ? std::fmin(lo[k], X[k]) : X[k];
            hi[k] = n ? std::fmax(hi[k], X[k]) : X[k];
        }
        ++n;
    }
    if (!n)
        return 0;
    double s = 0.0;
    for (int k = 0; k < dim; ++k) {
        const double e = P[k] < lo[k] ? lo[k] - P[k] : P[k] > hi[k] ? P[k] - hi[k] : 0.0;
        s += e * e;
    }
    return s <= d2 ? 1 : 0;
}

// 1 when the spline's point at t lies within sqrt(d2) of P.
static int pt_at_near(NK_SPLINE* bez, double t, const double* P, double d2)
{
    double X[NK_MAX_DIM];
    if (bez->dim > NK_MAX_DIM || nk_eval_bs_pt(t, bez, X) < 0)
        return 0;
    return nk_v_dist_sq(X, P, bez->dim) <= d2 ? 1 : 0;
}

// The candidates are the parameters where the curve crosses the plane through P normal to the
// chord from S to E; each is then checked by its real distance. Both ends are excluded, so the
// caller has to test them itself.
int nk_bez_pt_near(NK_SPLINE* bez, const double* P, double* t, double d2)
{
    if (!bez || !bez->node0 || !bez->noden || bez->dim > NK_MAX_DIM)
        return 0;
    const int dim = bez->dim, m = bez->m;
    double S[NK_MAX_DIM], E[NK_MAX_DIM], V[NK_MAX_DIM], X[NK_MAX_DIM];
    std::vector<const double*> pts;
    for (const NK_NODE* p = bez->node0; p && (int)pts.size() <= m; p = p->next)
        if (p->Pw)
            pts.push_back(p->Pw);
    if ((int)pts.size() != m + 1)
        return 0;
    plain_pt(bez, pts.front(), S);
    plain_pt(bez, pts.back(), E);
    nk_v_sub(E, S, V, dim);
    // (P - C(t)) . V times the weight, in Bernstein form.
    std::vector<double> c((size_t)m + 1), roots((size_t)m + 1);
    const double pv = nk_v_dot(P, V, dim);
    for (int i = 0; i <= m; ++i) {
        plain_pt(bez, pts[(size_t)i], X);
        // Multiplying by the weight gives the numerator of the rational function; its common
        // denominator is dropped because only the zeros matter.
        c[(size_t)i] = weight(bez, pts[(size_t)i]) * (pv - nk_v_dot(X, V, dim));
    }
    const double ta = *bez->node0->t, tb = *bez->noden->t;
    const int n = nk_bez_roots(c.data(), m, ta, 0, tb, 0, roots.data());
    for (int i = 0; i < n; ++i)
        if (pt_at_near(bez, roots[(size_t)i], P, d2)) {
            *t = roots[(size_t)i];
            return 1;
        }
    return 0;
}

// Takes the plain distance d, not its square. The share of the chord length covered by |P - A|
// gives the parameter, and the evaluated point then decides, so a P off the line is still
// rejected.
int nk_bez_pt_near1(NK_SPLINE* bez, const double* P, double* t, double d)
{
    if (!bez || !bez->node0 || !bez->node0->next || bez->dim > NK_MAX_DIM)
        return 0;
    const int dim = bez->dim;
    const double* Aw = bez->node0->Pw;
    const double* Bw = bez->node0->next->Pw;
    double A[NK_MAX_DIM], B[NK_MAX_DIM];
    plain_pt(bez, Aw, A);
    plain_pt(bez, Bw, B);
    const double L2 = nk_v_dist_sq(A, B, dim);
    double s = L2 > 0.0 ? std::sqrt(nk_v_dist_sq(P, A, dim) / L2) : 0.0;
    if (bez->rat) {
        const double wA = weight(bez, Aw), wB = weight(bez, Bw);
        // Turns the length share into the rational parameter: with wA = 1, wB = 3 and s = 0.5 it
        // gives 0.5 / 2 = 0.25.
        s = wA * s / ((1 - s) * wB + s * wA);
    }
    s = nk_v_clamp(s, 0.0, 1.0);
    const double ta = *bez->node0->t, tb = *bez->node0->next->t;
    const double x = (1 - s) * ta + s * tb;
    if (!pt_at_near(bez, x, P, d * d))
        return 0;
    *t = x;
    return 1;
}

int nk_bez_pt_near2(NK_SPLINE* bez, NK_CONIC_SPAN* rec, const double* P, double* t, double d,
                    int* not_conic)
{
    if (!bez || bez->m != 2) {
        *not_conic = 1;
        return 0;
    }
    *not_conic = 0;
    NK_CONIC_SPAN local = {};
    if (!rec)
        rec = &local;
    // A caller's record is reused while its spline and node pointers match, so it must be reset if
    // the control points change in between.
    if (rec == &local || rec->bs != bez || rec->node != bez->node)
        nk_bs_conic_span(bez, rec);
    const double G = rec->det;
    // A nearly flat control triangle makes the division by G unreliable, so such spans take the
    // general route.
    if (rec->type == 0 || nk_tol.sqrt_eps * rec->bb * rec->aa > std::fabs(G) ||
        std::fabs(G) < nk_tol.eps10)
        return nk_bez_pt_near(bez, P, t, d * d);
    const int dim = rec->dim;
    double D[3];
    nk_v_sub(P, rec->P1, D, dim);
    if (dim == 3 && std::fabs(nk_v_dot(D, rec->N, 3)) > d)
        return 0;
    const double de0 = nk_v_dot(D, rec->A, dim), de2 = nk_v_dot(D, rec->B, dim);
    // Writes D as al * A + ga * B by the normal equations; be is the remaining share, belonging to
    // P1. Tiny negative shares are set to zero so that rounding does not put a point on an edge
    // outside the triangle.
    double al = (de2 * rec->ab - de0 * rec->bb) / G;
    double ga = (de0 * rec->ab - de2 * rec->aa) / G;
    const double e = nk_tol.eps10;
    if (al > -e && al < 0)
        al = 0;
    if (ga > -e && ga < 0)
        ga = 0;
    double be = 1 - al - ga;
    if (be > -e && be < 0)
        be = 0;
    if (al < 0 || ga < 0 || be < 0)
        return 0;
    if (std::fabs(al * ga - be * be * rec->m) > d)
        return 0;
    // On the conic s / (1 - s) equals qg / qa. With unit end weights, al = 0.64 and ga = 0.04 give
    // 0.8 and 0.2, so s = 0.2. The zero cases return the exact end parameters.
    const double qa = std::sqrt(al * rec->w2), qg = std::sqrt(ga * rec->w0);
    double s;
    if (al >= 0.5)
        s = ga == 0 ? 0.0 : qg / (qa + qg);
    else
        s = al == 0 ? 1.0 : 1 - qa / (qa + qg);
    double x = rec->t0 + (rec->t1 - rec->t0) * s;
    if (std::fabs(x - rec->t0) <= nk_tol.knot)
        x = rec->t0;
    else if (std::fabs(x - rec->t1) <= nk_tol.knot)
        x = rec->t1;
    *t = x;
    return 1;
}

// Reports the first hit along the spline, which need not be the closest point. *t is written only
// on a hit.
int nk_bs_pt_near(NK_SPLINE* bs, const double* P, double* t, double d, int* flag)
{
    if (flag)
        *flag = 0;
    if (!bs || !P || !t || !bs->node0 || !bs->noden || bs->dim > NK_MAX_DIM)
        return 0;
    const double d2 = d * d;
    const NK_MMBOX* box = nk_ob_box(bs);
    if (!box || !nk_box_pt_near(box, P, d2, bs->dim))
        return 0;
    NK_NODE* const saved = bs->node;
    double X[NK_MAX_DIM];
    nk_bs_end_pt(bs, 0, X);
    int hit = 0;
    if (nk_q_pt_eq_eps2(X, P, d2, bs->dim)) {
        *t = *bs->node0->t;
        hit = 1;
    }
    for (NK_NODE* nd = bs->node0; !hit && nd && nd != bs->noden && nd->next; nd = nd->next) {
        // Compares knot cells, not values: nodes sharing one cell, as nk_set_node_next makes them
        // when t is null, bound an empty span.
        if (nd->t == nd->next->t)
            continue;
        bs->node = nd;
        if (!nk_bs_span_box_near(bs, P, d2))
            continue;
        NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
        if (!bez)
            continue;
        // Span ends are tested here because nk_bez_pt_near leaves them out; the start of a later
        // span is the end of the one before.
        nk_bs_end_pt(bez, 1, X);
        if (nk_q_pt_eq_eps2(X, P, d2, bs->dim)) {
            *t = *nd->next->t;
            hit = 1;
        } else if (!bez->box || nk_box_pt_near(bez->box, P, d2, bs->dim)) {
            int not_conic = 0;
            if (bez->m == 1)
                hit = nk_bez_pt_near1(bez, P, t, d);
            else if (bez->m == 2)
                hit = nk_bez_pt_near2(bez, nullptr, P, t, d, &not_conic);
            else
                hit = nk_bez_pt_near(bez, P, t, d2);
        }
        nk_bs_bez_free(&bez);
    }
    bs->node = saved;
    return hit;
}

// ---- lines -----------------------------------------------------------------

int nk_line_line_cp(const double* P, const double* u, const double* Q, const double* w,
                    double* dist, double* X1, double* X2, int dim)
{
    double QP[NK_MAX_DIM], T[NK_MAX_DIM];
    if (dim > NK_MAX_DIM)
        return 1;
    const double c = nk_v_dot(u, w, dim), den = 1 - c * c;
    nk_v_sub(Q, P, QP, dim);
    double s, t;
    int parallel = 0;
    if (std::fabs(den) >= nk_tol.sqrt_eps) {
        nk_v_add_sc(u, -c, w, T, dim);
        s = nk_v_dot(QP, T, dim) / den;
        nk_v_add_sc(w, -c, u, T, dim);
        t = -nk_v_dot(QP, T, dim) / den;
    } else {
        // Parallel lines have no unique closest pair, so each point goes half way towards the
        // other: P = (0, 0), Q = (4, 3) and u = w = (1, 0) give (2, 0) and (2, 3), distance 3.
        s = nk_v_dot(QP, u, dim) / 2;
        t = -nk_v_dot(QP, w, dim) / 2;
        parallel = 1;
    }
    nk_v_add_sc(P, s, u, X1, dim);
    nk_v_add_sc(Q, t, w, X2, dim);
    *dist = nk_v_dist(X1, X2, dim);
    return parallel;
}

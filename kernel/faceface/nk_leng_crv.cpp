// nk_leng_crv: arc length of curves and splines to a tolerance. Lines are
// chords, circular spans closed-form arcs, other spans Romberg integrals of
// the speed on their power form; a spline keeps its length per tolerance
// as sub-structure key 21.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

enum { kLenKey = 21, kLenSize = 24 };

// Bad spans of a cached length: their records carry word 1.
static int cached_bad(const NK_LEN_CACHE* c)
{
    int nbad = 0;
    const NK_LEN_SPAN* s = c->spans;
    if (s)
        do {
            nbad += s->word != 0;
            s = s->next;
        } while (s && s != c->spans);
    return nbad;
}

// A fresh cache record for tol hung on the spline in place of any other;
// NULL when memory runs out (the length is then measured but not kept).
static NK_LEN_CACHE* new_cache(NK_SPLINE* bs, double tol)
{
    NK_LEN_CACHE* old = (NK_LEN_CACHE*)nk_sub_remove(&bs->sub, kLenKey);
    nk_len_cache_free(&old);
    NK_LEN_CACHE* c = nk_len_cache_new(tol);
    if (c && !nk_sub_add(&bs->sub, c, kLenKey, kLenSize, 0))
        nk_len_cache_free(&c);
    return c;
}

double nk_crv_length(NK_CURVE* crv, double tol, int* nbad)
{
    if (nbad)
        *nbad = 0;
    if (!crv || !crv->bs0)
        return 0.0;
    if (tol < nk_tol.dist)
        tol = nk_tol.dist;
    if (crv->nbs > 0)
        tol /= crv->nbs;
    double sum = 0.0;
    NK_SPLINE* bs = crv->bs0;
    do {
        int bad = 0;
        sum += nk_bs_length(bs, tol, &bad);
        if (bad && nbad)
            ++*nbad;
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    return sum;
}

double nk_bs_length(NK_SPLINE* bs, double tol, int* nbad)
{
    if (nbad)
        *nbad = 0;
    if (!bs || !bs->node0 || !bs->noden)
        return 0.0;
    if (tol <= 0.0)
        tol = nk_tol.dist;
    if (const NK_LEN_CACHE* c = (const NK_LEN_CACHE*)nk_sub_find(&bs->sub, kLenKey))
        if (c->tol - nk_tol.dist < tol) {
            if (nbad)
                *nbad = cached_bad(c);
            return c->length;
        }
    NK_LEN_CACHE* cache = new_cache(bs, tol);
    const double stol = tol / (bs->n > 0 ? bs->n : 1);
    // Power form is what the speed evaluates fastest; pieces already in
    // power form, lines and arcs are measured as they are.
    const bool as_is = bs->ctype == NK_POWER || bs->ctype == NK_POWER01 || bs->m == 1 ||
                       bs->ctype == NK_CIRCLE;
    NK_SPLINE* work = nullptr;
    NK_NODE* const save = bs->node;
    NK_LEN_SPAN* last = nullptr;
    double sum = 0.0;
    int bad_spans = 0;
    for (NK_NODE* p = bs->node0; p && p != bs->noden && p->next; p = p->next) {
        if (!p->t || !p->next->t || p->t == p->next->t || !(*p->next->t > *p->t))
            continue;
        bs->node = p;
        NK_SPLINE* piece = bs;
        if (!as_is) {
            int err = 0;
            NK_SPLINE* w = nk_bs_span_pow(bs, work, &err);
            if (w)
                work = w;
            piece = w;
        }
        int bad = 1;
        const double L = piece ? nk_bs_span_length(piece, stol, &bad) : 0.0;
        bad_spans += bad;
        sum += L;
        if (cache) {
            NK_LEN_SPAN* s = nk_len_span_new(last, p);
            if (s) {
                s->length = L;
                s->word = bad;
                if (!cache->spans)
                    cache->spans = s;
                last = s;
            }
        }
    }
    bs->node = save;
    if (work)
        nk_bs_bez_free(&work);
    if (cache)
        cache->length = sum;
    if (nbad)
        *nbad = bad_spans;
    return sum;
}

double nk_bs_span_length(NK_SPLINE* piece, double tol, int* bad)
{
    *bad = 0;
    NK_NODE* p = piece->node;
    if (!p || !p->next || !p->t || !p->next->t || p->t == p->next->t)
        return 0.0;
    const double t0 = *p->t, t1 = *p->next->t;
    if (!(t1 > t0))
        return 0.0;
    const bool power = piece->ctype == NK_POWER || piece->ctype == NK_POWER01;
    if (!power && (piece->m == 1 || piece->ctype == NK_CIRCLE)) {
        const int dim = piece->dim;
        double buf[3][17];
        if (dim < 1 || dim > 16) {
            *bad = 1;
            return 0.0;
        }
        const double ts[3] = {t0, (t0 + t1) / 2.0, t1};
        for (int k = 0; k < 3; ++k) {
            double* D[1] = {buf[k]};
            if (nk_eval_bs_span(ts[k], 0, piece, D) != 0) {
                *bad = 1;
                return 0.0;
            }
        }
        if (piece->m == 1)
            return nk_v_dist(buf[0], buf[2], dim);
        return nk_arc3_length(buf[0], buf[1], buf[2], dim);
    }
    return nk_bs_span_integrate(piece, t0, t1, tol, bad);
}

namespace {

// The 8-point Gauss-Legendre rule on [-1, 1]: nodes +-x[i], weights w[i].
const double kGaussX[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                           0.9602898564975363};
const double kGaussW[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                           0.1012285362903763};

// The rule on [a, b]; NaN when the speed is not finite there.
double gauss8(NK_SPLINE* piece, double a, double b)
{
    const double m = (a + b) / 2.0, r = (b - a) / 2.0;
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += kGaussW[i] * (nk_bs_speed(m - r * kGaussX[i], piece) +
                             nk_bs_speed(m + r * kGaussX[i], piece));
    return std::isfinite(sum) ? sum * r : NAN;
}

}  // namespace

// The rule on each interval against its sum on the two halves; an interval
// whose two estimates differ by more than its share of tol (its length's
// part of the span's) is halved in turn. Romberg's test of two
// extrapolations on halved steps stopped early on the speed of a flat
// conic, whose rise at a tip spans a ten-thousandth of its piece: an
// ellipse of perimeter 8.00000011 asked to 1e-10 came out 8.00000073,
// unflagged. The halving stops at 2^16 intervals (about 1.6 million
// evaluations), which flags the span as not converged.
double nk_bs_span_integrate(NK_SPLINE* piece, double t0, double t1, double tol, int* bad)
{
    struct Interval {
        double a, b, whole;
    };
    const long kMaxIntervals = 1L << 16;
    *bad = 0;
    if (tol < 0x1p-52)
        tol = 0x1p-52;
    const double H = t1 - t0;
    double L = 0.0;
    long done = 0;
    Interval stack[64];
    int top = 0;
    stack[top++] = {t0, t1, gauss8(piece, t0, t1)};
    while (top > 0) {
        const Interval iv = stack[--top];
        const double m = (iv.a + iv.b) / 2.0;
        const double left = gauss8(piece, iv.a, m), right = gauss8(piece, m, iv.b);
        const double halves = left + right;
        if (!std::isfinite(halves) || !std::isfinite(iv.whole)) {
            *bad = 1;
            return 0.0;
        }
        const double diff = std::fabs(halves - iv.whole);
        if (diff <= tol * (iv.b - iv.a) / H || diff <= 8 * 0x1p-52 * std::fabs(halves) ||
            !(m > iv.a && m < iv.b)) {
            L += halves;
            continue;
        }
        if (++done > kMaxIntervals || top + 2 > 64) {
            *bad = 1;
            return 0.0;
        }
        stack[top++] = {m, iv.b, right};
        stack[top++] = {iv.a, m, left};
    }
    return L;
}

// Horner on the power coefficients c0 .. cm of the piece at node0: the
// point (homogeneous) in P and its derivative by x in D, len doubles each.
static bool pow_eval(const NK_SPLINE* bs, double x, int len, double* P, double* D)
{
    const NK_NODE* nd[33];
    const int m = bs->m;
    const NK_NODE* p = bs->node0;
    for (int i = 0; i <= m; ++i, p = p->next) {
        if (!p || !p->Pw)
            return false;
        nd[i] = p;
    }
    for (int c = 0; c < len; ++c) {
        double v = nd[m]->Pw[c], d = 0.0;
        for (int i = m - 1; i >= 0; --i) {
            d = d * x + v;
            v = v * x + nd[i]->Pw[c];
        }
        P[c] = v;
        D[c] = d;
    }
    return true;
}

double nk_bs_speed(double t, void* data)
{
    NK_SPLINE* bs = (NK_SPLINE*)data;
    const int dim = bs->dim, len = dim + (bs->rat ? 1 : 0);
    double P[17], D[17];
    const bool power = bs->ctype == NK_POWER || bs->ctype == NK_POWER01;
    if (power && bs->rat != 1 && len <= 17 && bs->m >= 0 && bs->m <= 32 &&
        !nk_sub_find(&bs->sub, 23)) {
        // A power piece in x = (t - t0) / (t1 - t0), or in t itself.
        const double t0 = *bs->node0->t, t1 = *bs->noden->t;
        double x = t, scale = 1.0;
        if (bs->ctype == NK_POWER && t1 != t0) {
            x = (t - t0) / (t1 - t0);
            scale = 1.0 / (t1 - t0);
        }
        if (!pow_eval(bs, x, len, P, D))
            return NAN;
        if (bs->rat) {
            // (P / w)' = (P' w - P w') / w^2 on the homogeneous rows.
            const double w = P[dim], dw = D[dim];
            for (int c = 0; c < dim; ++c)
                D[c] = (D[c] * w - P[c] * dw) / (w * w);
        }
        return nk_v_len(D, dim) * scale;
    }
    if (dim > 17)
        return NAN;
    if (power) {
        if (nk_eval_pow_bs_d1(t, bs, D) != 0)
            return NAN;
        return nk_v_len(D, dim);
    }
    double* rows[2] = {nullptr, D};
    if (nk_eval_bs_span(t, 1, bs, rows) != 0)
        return NAN;
    return nk_v_len(D, dim);
}

double nk_arc3_length(const double* P, const double* Q, const double* R, int dim)
{
    const double b = nk_v_dist_sq(P, Q, dim), c = nk_v_dist_sq(Q, R, dim);
    const double lpq = std::sqrt(b), lqr = std::sqrt(c);
    if (lqr * lpq <= 1e-12)
        return 0.0;
    // The angle at Q from the legs u = P - Q and v = R - Q: their dot
    // product and the length of their wedge (the cross product's length in
    // 3-D), each taken straight from the coordinates. The law of cosines on
    // squared distances cancels badly for nearly collinear points, where
    // its cosine can fall just outside [-1, 1].
    double dot = 0.0, wedge = 0.0;
    for (int i = 0; i < dim; ++i) {
        const double ui = P[i] - Q[i], vi = R[i] - Q[i];
        dot += ui * vi;
        for (int j = i + 1; j < dim; ++j) {
            const double w = ui * (R[j] - Q[j]) - (P[j] - Q[j]) * vi;
            wedge += w * w;
        }
    }
    wedge = std::sqrt(wedge);
    // a = pi minus the angle at Q: half the central angle of the arc, whose
    // radius is |P - R| / (2 sin a); the length is |P - R| a / sin a, the
    // chord itself for collinear points with Q between P and R.
    const double chord = std::sqrt(nk_v_dist_sq(P, R, dim));
    const double a = std::atan2(wedge, -dot);
    if (a == 0.0)
        return chord;
    // sin a taken from the legs, not from a: near pi the rounding of pi
    // would swamp it.
    const double sin_a = wedge / std::hypot(wedge, dot);
    if (dot < 0.0 || wedge / (lqr * lpq) >= 0x1p-26)
        return a / sin_a * chord;
    // Q beyond P or R on their line: no circle through the three.
    return M_PI * lpq;
}

// nk_bs_near_pt: the global nearest-point search on splines and curves.
// Spans (and the splines of a curve) are visited in order of the distance
// from the point to their boxes, and the search stops once the next box is
// farther than the best point found. Within a span, samples locate the
// basins of the squared distance and a safeguarded Newton step polishes each.
#include "kernel/nk.h"
#include "kernel/nk_crv_int.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
struct Best {
    double d2 = -2.0;  // squared distance of the best point, -2 before the first
    double t = 0.0;
    NK_NODE* span = nullptr;
};
}  // namespace


// Box of the span's m + 1 control points (plain coordinates).
static void span_box(const NK_SPLINE* bs, NK_NODE* s, double* lo, double* hi)
{
    const int dim = bs->dim;
    for (int c = 0; c < dim; ++c) {
        lo[c] = HUGE_VAL;
        hi[c] = -HUGE_VAL;
    }
    NK_NODE* p = s;
    for (int i = 0; i <= bs->m && p; ++i, p = p->next) {
        if (!p->Pw)
            continue;
        const double w = bs->rat == -1 && p->Pw[dim] != 0.0 ? p->Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c) {
            lo[c] = std::min(lo[c], p->Pw[c] / w);
            hi[c] = std::max(hi[c], p->Pw[c] / w);
        }
    }
}

static double box_dist2(const double* lo, const double* hi, const double* P, int dim)
{
    double s = 0;
    for (int c = 0; c < dim; ++c) {
        const double d = P[c] < lo[c] ? lo[c] - P[c] : P[c] > hi[c] ? P[c] - hi[c] : 0.0;
        s += d * d;
    }
    return s;
}

// f(t) = |C(t) - P|^2 and g = (C - P) . C' on the current span, and h =
// g' when h is not NULL.
static bool eval_fg(NK_SPLINE* bs, double t, const double* P, double* f, double* g,
                    double* h, std::vector<double>& w)
{
    const int dim = bs->dim;
    double* D[3] = {w.data(), w.data() + dim, w.data() + 2 * dim};
    if (nk_eval_bs_span(t, h ? 2 : 1, bs, D) < 0)
        return false;
    double ff = 0, gg = 0, hh = 0;
    for (int c = 0; c < dim; ++c) {
        const double e = D[0][c] - P[c];
        ff += e * e;
        gg += e * D[1][c];
        if (h)
            hh += D[1][c] * D[1][c] + e * D[2][c];
    }
    *f = ff;
    *g = gg;
    if (h)
        *h = hh;
    return std::isfinite(ff);
}

// Minimum of f on [a, b] from x: Newton on g = f'/2, kept in the bracket,
// bisecting where Newton does not shrink it.
static void polish(NK_SPLINE* bs, const double* P, double a, double b, double x,
                   std::vector<double>& w, Best* best, NK_NODE* s)
{
    double f, g, h;
    for (int it = 0; it < 60; ++it) {
        if (!eval_fg(bs, x, P, &f, &g, &h, w))
            return;
        if (best->d2 < 0 || f < best->d2) {
            best->d2 = f;
            best->t = x;
            best->span = s;
        }
        if (g > 0)
            b = x;
        else if (g < 0)
            a = x;
        else
            return;
        double y = h > 0 ? x - g / h : 0.5 * (a + b);
        if (!(y > a && y < b))
            y = 0.5 * (a + b);
        if (std::fabs(y - x) <= 4 * nk_tol.eps * (std::fabs(x) + 1) || b - a <= nk_tol.eps * (std::fabs(x) + 1)) {
            if (eval_fg(bs, y, P, &f, &g, nullptr, w) && f < best->d2) {
                best->d2 = f;
                best->t = y;
                best->span = s;
            }
            return;
        }
        x = y;
    }
}

static void span_search(NK_SPLINE* bs, NK_NODE* s, const double* P, Best* best,
                        std::vector<double>& w)
{
    bs->node = s;
    const double a = *s->t, b = *s->next->t;
    const int k = 4 * bs->m + 4;
    std::vector<double> fs((size_t)k + 1), gs((size_t)k + 1);
    double f, g;
    for (int i = 0; i <= k; ++i) {
        const double t = i == k ? b : a + (b - a) * i / k;
        if (!eval_fg(bs, t, P, &f, &g, nullptr, w))
            return;
        fs[(size_t)i] = f;
        gs[(size_t)i] = g;
        if (best->d2 < 0 || f < best->d2) {
            best->d2 = f;
            best->t = t;
            best->span = s;
        }
    }
    // Every change of sign of g from - to + brackets a minimum; the
    // intervals beside the best sample are polished too, in case a narrow
    // basin hides between two samples of the same sign.
    int ib = 0;
    for (int i = 1; i <= k; ++i)
        if (fs[(size_t)i] < fs[(size_t)ib])
            ib = i;
    auto at = [&](int i) { return i >= k ? b : a + (b - a) * i / k; };
    for (int i = 0; i < k; ++i) {
        const bool sign = gs[(size_t)i] < 0 && gs[(size_t)i + 1] > 0;
        const bool beside = (i + 1 == ib && gs[(size_t)ib] > 0) || (i == ib && gs[(size_t)ib] < 0);
        if (sign || beside)
            polish(bs, P, at(i), at(i + 1), fs[(size_t)i] < fs[(size_t)i + 1] ? at(i) : at(i + 1), w,
                   best, s);
    }
}

static void bs_search(NK_SPLINE* bs, const double* P, Best* best)
{
    const int dim = bs->dim;
    std::vector<NK_NODE*> spans;
    for (NK_NODE* p = bs->node0; p && p != bs->noden && p->next; p = p->next)
        if (p->t && p->next->t && p->t != p->next->t && *p->next->t > *p->t)
            spans.push_back(p);
    std::vector<double> d2(spans.size()), lo((size_t)dim), hi((size_t)dim);
    std::vector<int> idx(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        span_box(bs, spans[i], lo.data(), hi.data());
        d2[i] = box_dist2(lo.data(), hi.data(), P, dim);
        idx[i] = (int)i;
    }
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return d2[(size_t)a] < d2[(size_t)b]; });
    std::vector<double> w((size_t)3 * nk_bs_width(bs) + 3);
    for (int i : idx) {
        if (best->d2 >= 0 && d2[(size_t)i] > best->d2)
            break;
        span_search(bs, spans[(size_t)i], P, best, w);
    }
    if (best->span && std::find(spans.begin(), spans.end(), best->span) != spans.end())
        bs->node = best->span;
}

int nk_bs_near_pt(NK_SPLINE* bs, const double* P, double* t, int* found)
{
    if (found)
        *found = 0;
    if (!bs || !P || !t || !bs->node0 || !bs->noden || bs->dim < 1)
        return 0;
    Best best;
    bs_search(bs, P, &best);
    if (best.d2 < 0)
        return 0;
    *t = best.t;
    if (found)
        *found = 1;
    return 1;
}

int nk_crv_near_pt(NK_CURVE* crv, const double* P, double* t, int* found)
{
    if (found)
        *found = 0;
    if (!crv || !crv->bs0 || !P || !t)
        return 0;
    std::vector<NK_SPLINE*> ring;
    NK_SPLINE* bs = crv->bs0;
    do {
        ring.push_back(bs);
        bs = bs->next;
    } while (bs && bs != crv->bs0 && (int)ring.size() <= crv->nbs);
    std::vector<double> d2(ring.size());
    std::vector<int> idx(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        const NK_MMBOX* b = nk_ob_box(ring[i]);
        d2[i] = b ? nk_box_pt_dist2(b, P, crv->dim) : 0.0;
        idx[i] = (int)i;
    }
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return d2[(size_t)a] < d2[(size_t)b]; });
    Best best;
    NK_SPLINE* at = nullptr;
    for (int i : idx) {
        if (best.d2 >= 0 && d2[(size_t)i] > best.d2)
            break;
        const double before = best.d2;
        bs_search(ring[(size_t)i], P, &best);
        if (best.d2 >= 0 && (before < 0 || best.d2 < before))
            at = ring[(size_t)i];
    }
    if (!at)
        return 0;
    crv->bs = at;
    *t = best.t;
    if (found)
        *found = 1;
    return 1;
}

// nk_srf_sub: a surface restricted to a parameter rectangle, in place or
// as a new surface: the grid keeps the spans that meet the rectangle and
// its ends are clamped at the rectangle's sides; a side within the knot
// tolerance of a knot is cut at that knot.
#include "kernel/construct/nk_srf_sub.h"

#include "kernel/nk.h"

#include <cmath>
#include <algorithm>
#include <vector>

namespace {
constexpr double kKnotTol = 1e-10;

// The span of the side value a (lower side) or b (upper side) among the
// domain knots K[lo .. hi], with a value within the knot tolerance of a
// knot taken to that knot so that no sliver span remains.
int lower_span(const std::vector<double>& K, int lo, int hi, double* a)
{
    int k = lo;
    for (int i = lo; i < hi; ++i)
        if (K[(size_t)i] <= *a && K[(size_t)i + 1] > K[(size_t)i])
            k = i;
    if (K[(size_t)k + 1] - *a <= kKnotTol && k + 1 < hi) {
        *a = K[(size_t)k + 1];
        ++k;
        while (k < hi - 1 && K[(size_t)k + 1] == K[(size_t)k])
            ++k;
    } else if (*a - K[(size_t)k] <= kKnotTol) {
        *a = K[(size_t)k];
    }
    return k;
}

int upper_span(const std::vector<double>& K, int lo, int hi, double* b)
{
    int k = hi - 1;
    for (int i = hi - 1; i >= lo; --i)
        if (K[(size_t)i + 1] >= *b && K[(size_t)i + 1] > K[(size_t)i])
            k = i;
    if (*b - K[(size_t)k] <= kKnotTol && k > lo) {
        *b = K[(size_t)k];
        --k;
        while (k > lo && K[(size_t)k + 1] == K[(size_t)k])
            --k;
    } else if (K[(size_t)k + 1] - *b <= kKnotTol) {
        *b = K[(size_t)k + 1];
    }
    return k;
}

// Cuts the grid down to the spans meeting [a, b] in u (along_u) or v and
// clamps the new ends there: true when the range was reduced.
bool cut_grid(NK_SURFACE* s, bool along_u, double a, double b)
{
    const int m = along_u ? s->mu : s->mv;
    const int n = along_u ? s->nu : s->nv;
    std::vector<NK_SNODE*> line;
    std::vector<double> K;
    for (NK_SNODE* p = nk_srf_side_snode(s, 0, 0); p && line.size() < 100000000;
         p = along_u ? p->unext : p->vnext) {
        line.push_back(p);
        K.push_back(along_u ? *p->u : *p->v);
    }
    const int lo = m - 1, hi = m - 1 + n;
    if ((int)line.size() != 2 * m + n - 1 || m < 1 || n < 1)
        return false;
    const double dmin = K[(size_t)lo], dmax = K[(size_t)hi];
    const bool reduced = a > dmin + kKnotTol || b < dmax - kKnotTol;
    if (!reduced)
        return false;
    const int ka = lower_span(K, lo, hi, &a);
    const int kb = upper_span(K, lo, hi, &b);
    if (ka > kb || !(a < b))
        return false;
    const int keep0 = ka - m + 1, keep1 = kb + m;
    const int di0 = ka - lo, di1 = kb + 1 - lo;
    NK_SNODE* node0 = along_u ? nk_srf_snode_at(s, di0, 0) : nk_srf_snode_at(s, 0, di0);
    NK_SNODE* noden = along_u ? nk_srf_snode_at(s, di1, s->nv) : nk_srf_snode_at(s, s->nu, di1);
    if (!node0 || !noden)
        return false;
    std::vector<NK_KNOT*> kept, gone;
    for (int i = 0; i < (int)line.size(); ++i) {
        NK_KNOT* cell = along_u ? line[(size_t)i]->u : line[(size_t)i]->v;
        (i >= keep0 && i <= keep1 ? kept : gone).push_back(cell);
    }
    const int len = s->dim + (s->ratu || s->ratv ? 1 : 0);
    nk_sub_free_all(&s->sub);
    for (int i = 0; i < (int)line.size(); ++i)
        if (i < keep0 || i > keep1)
            nk_free_snode_line(line[(size_t)i], along_u ? 0 : 1, len);
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (NK_KNOT* cell : gone)
        if (std::find(kept.begin(), kept.end(), cell) == kept.end())
            nk_mem_free((void**)&cell, sizeof(NK_KNOT));
    // The columns (rows) before the new first control point carry knots only.
    for (int i = keep0; i < ka; ++i)
        for (NK_SNODE* p = line[(size_t)i]; p; p = along_u ? p->vnext : p->unext)
            nk_mem_free((void**)&p->Pw, (size_t)len * sizeof(double));
    s->node0 = s->node = node0;
    s->noden = noden;
    if (along_u) {
        s->nu = kb - ka + 1;
        nk_srf_clamp_u(a, b, s);
        s->formu = 0;
    } else {
        s->nv = kb - ka + 1;
        nk_srf_clamp_v(a, b, s);
        s->formv = 0;
    }
    return true;
}
}  // namespace

void nk_srf_sub(const double* P0, const double* P1, NK_SURFACE* srf)
{
    if (!P0 || !P1 || !srf)
        return;
    if (!(P0[0] + kKnotTol <= P1[0]) || !(P0[1] + kKnotTol <= P1[1]))
        return;
    double dom[4];
    if (nk_domain(srf, dom) != 0)
        return;
    const double lo[2] = {std::fmax(P0[0], dom[0]), std::fmax(P0[1], dom[1])};
    const double hi[2] = {std::fmin(P1[0], dom[2]), std::fmin(P1[1], dom[3])};
    if (!(lo[0] < hi[0]) || !(lo[1] < hi[1]))
        return;
    const int fu = srf->formu, fv = srf->formv;
    const bool cut_u = cut_grid(srf, true, lo[0], hi[0]);
    const bool cut_v = cut_grid(srf, false, lo[1], hi[1]);
    if (srf->stype != 0 && std::fabs(P1[0] - P0[0]) + std::fabs(P1[1] - P0[1]) <= 100 * kKnotTol)
        srf->stype = 0;
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    nk_set_sbox(srf);
    // A direction left whole keeps its closed form.
    if (!cut_u && fu)
        srf->formu = fu;
    if (!cut_v && fv)
        srf->formv = fv;
}

NK_SURFACE* nk_srf_sub_copy(const double* P0, const double* P1, NK_SURFACE* srf)
{
    double dom[4];
    if (!P0 || !P1 || !srf || nk_domain(srf, dom) != 0)
        return nullptr;
    if (!(P0[0] < P1[0]) || !(P0[1] < P1[1]) || P0[0] < dom[0] || P0[1] < dom[1] ||
        P1[0] > dom[2] || P1[1] > dom[3])
        return nullptr;
    NK_SURFACE* s = nk_srf_copy(srf, nullptr);
    if (!s)
        return nullptr;
    nk_srf_sub(P0, P1, s);
    s->formu = s->formv = 0;
    nk_set_srf_form(s);
    return s;
}

// nk_srf_sub: a surface restricted to a parameter rectangle, in place or
// as a new surface. The rectangle is cut out by splits at its sides, which
// clamp the new ends and take a side within the knot tolerance of a knot
// to that knot.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

#include <cmath>
#include <utility>

namespace {
constexpr double kKnotTol = 1e-10;

// Keeps the part of *srf on [a, b] in direction dir (1 u, 2 v); false when
// a split failed (*srf then freed).
bool cut_dir(NK_SURFACE** srf, int dir, double a, double b, bool cut_a, bool cut_b)
{
    if (cut_a) {
        NK_SURFACE* hi = nullptr;
        if (nk_srf_split_at(a, dir, srf, &hi) != 0) {
            nk_free_srf(&hi);
            nk_free_srf(srf);
            return false;
        }
        if (hi) {
            nk_free_srf(srf);
            *srf = hi;
        }
    }
    if (cut_b) {
        NK_SURFACE* hi = nullptr;
        if (nk_srf_split_at(b, dir, srf, &hi) != 0) {
            nk_free_srf(&hi);
            nk_free_srf(srf);
            return false;
        }
        nk_free_srf(&hi);
    }
    return *srf != nullptr;
}

void finish(NK_SURFACE* s)
{
    nk_set_srf_poles(s);
    nk_set_srf_form(s);
    nk_set_sbox(s);
}

// The part of a copy of srf over the rectangle, cutting only the sides
// that lie inside the domain by more than the knot tolerance.
NK_SURFACE* cut_copy(NK_SURFACE* srf, const double* lo, const double* hi, const double* dom,
                     bool* cut_u, bool* cut_v)
{
    NK_SURFACE* s = nk_srf_copy(srf, nullptr);
    if (!s)
        return nullptr;
    const bool ua = lo[0] > dom[0] + kKnotTol, ub = hi[0] < dom[2] - kKnotTol;
    const bool va = lo[1] > dom[1] + kKnotTol, vb = hi[1] < dom[3] - kKnotTol;
    *cut_u = ua || ub;
    *cut_v = va || vb;
    if (!cut_dir(&s, 1, lo[0], hi[0], ua, ub) || !cut_dir(&s, 2, lo[1], hi[1], va, vb))
        return nullptr;
    return s;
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
    bool cut_u = false, cut_v = false;
    NK_SURFACE* s = cut_copy(srf, lo, hi, dom, &cut_u, &cut_v);
    if (!s)
        return;
    if (cut_u)
        s->formu = 0;
    if (cut_v)
        s->formv = 0;
    if (srf->stype != 0 && std::fabs(P1[0] - P0[0]) + std::fabs(P1[1] - P0[1]) <= 100 * kKnotTol)
        s->stype = 0;
    // The surface record stays the caller's: the cut grid moves into it and
    // the old grid leaves with the temporary record.
    std::swap(s->rec, srf->rec);
    std::swap(s->id, srf->id);
    std::swap(*s, *srf);
    nk_free_srf(&s);
    const int fu = srf->formu, fv = srf->formv;
    finish(srf);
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
    bool cut_u = false, cut_v = false;
    NK_SURFACE* s = cut_copy(srf, P0, P1, dom, &cut_u, &cut_v);
    if (!s)
        return nullptr;
    s->formu = s->formv = 0;
    finish(s);
    return s;
}

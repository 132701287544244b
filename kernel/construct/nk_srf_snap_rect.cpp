// nk_srf_snap_rect: the parameter rectangle of a sub-surface, clamped to
// the surface's domain and widened toward the knot lines outside it, so that
// a trimmed copy keeps whole spans where the rectangle nearly covers them.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <vector>

namespace {

// Distinct knots of the surface's domain in u (along_u) or v.
std::vector<double> domain_knots(const NK_SURFACE* srf, int along_u)
{
    std::vector<double> k;
    const NK_KNOT* last = along_u ? srf->noden->u : srf->noden->v;
    const NK_KNOT* cell = nullptr;
    for (NK_SNODE* nd = srf->node0; nd; nd = along_u ? nd->unext : nd->vnext) {
        const NK_KNOT* c = along_u ? nd->u : nd->v;
        if (c != cell && (k.empty() || *c != k.back()))
            k.push_back(*c);
        cell = c;
        if (c == last)
            break;
    }
    return k;
}

double knot_tol(double len)
{
    return len > 1.0 ? 1e-10 * len : 1e-10;
}

// The lower bound moved toward the start of its span [A, B].
double snap_low(double t, const std::vector<double>& k)
{
    for (size_t i = 0; i + 1 < k.size(); ++i) {
        const double A = k[i], B = k[i + 1];
        if (!(t > A && t < B))
            continue;
        const double h = B - A;
        if (h <= knot_tol(k.back() - k.front()) || t <= A + h / 4)
            return A;
        if (t < A + 7 * h / 8)
            return t - h / 8;
        return A + 3 * h / 4;
    }
    return t;
}

// The upper bound moved toward the end of its span [A, B].
double snap_high(double t, const std::vector<double>& k)
{
    for (size_t i = k.size(); i-- > 1;) {
        const double A = k[i - 1], B = k[i];
        if (!(t > A && t < B))
            continue;
        const double h = B - A;
        if (h > knot_tol(k.back() - k.front()) && t < A + 3 * h / 4)
            return t <= A + h / 8 ? A + h / 4 : t + h / 8;
        return B;
    }
    return t;
}

}  // namespace

int nk_srf_snap_rect(NK_SURFACE* srf, double* u0, double* u1, double* v0, double* v1)
{
    if (!srf || !srf->node0 || !srf->noden || !u0 || !u1 || !v0 || !v1)
        return -1;
    double du[2], dv[2];
    nk_srf_domain(srf, du, dv);
    *u0 = *u0 > du[0] ? *u0 : du[0];
    *u1 = *u1 < du[1] ? *u1 : du[1];
    if (!(*u1 - *u0 > knot_tol(du[1] - du[0])))
        return -1;
    *v0 = *v0 > dv[0] ? *v0 : dv[0];
    *v1 = *v1 < dv[1] ? *v1 : dv[1];
    if (!(*v1 - *v0 > knot_tol(dv[1] - dv[0])))
        return -1;
    const std::vector<double> ku = domain_knots(srf, 1);
    const std::vector<double> kv = domain_knots(srf, 0);
    *u0 = snap_low(*u0, ku);
    *v0 = snap_low(*v0, kv);
    *u1 = snap_high(*u1, ku);
    *v1 = snap_high(*v1, kv);
    return 0;
}

// nk_span_pln: power-form work on one-span splines (control points at a
// fixed stride, Bernstein to power coefficients, crossings with a plane)
// and the closed forms of a line against a plane and of two planes.
#include "kernel/intersect/nk_span_patch.h"

#include <cmath>

// The spline routines walk the node chain from node0 and reduce control points to plain
// coefficient arrays, while two planes are solved by handing the line-plane routine a line that
// lies in the first plane. Output buffers belong to the caller.
void nk_bs_get_pw4(NK_SPLINE* bs, double* out)
{
    const int c = bs->dim + (bs->rat ? 1 : 0);
    NK_NODE* p = bs->node0;
    for (int k = 0; k <= bs->m && p; ++k, p = p->next)
        for (int i = 0; i < c && i < 4; ++i)
            out[4 * k + i] = p->Pw[i];
}

void nk_bez_to_pow(double* c, int n)
{
    if (n < 1)
        return;
    // Forward differences in place; k runs downwards so that c[k - 1] still holds the previous
    // round's value. For n = 2, (1, 3, 9) becomes (1, 2, 4), and the binomials then give 1 + 4x +
    // 4x^2.
    for (int i = 1; i <= n; ++i)
        for (int k = n; k >= i; --k)
            c[k] -= c[k - 1];
    for (int k = 1; k <= n; ++k)
        c[k] *= (double)nk_binom[n][k];
}

int nk_pow_span_pln(NK_SPLINE* bs, const double* P, const double* N, double* roots)
{
    if (!bs || !bs->node0 || !bs->noden || bs->m > 32)
        return 0;
    const int dim = bs->dim < 3 ? bs->dim : 3;
    double c[33];
    int k = 0;
    for (NK_NODE* p = bs->node0; p && k <= bs->m; p = p->next, ++k) {
        // The constant 1 in power form is 1, 0, 0, ..., so without weights P is subtracted from
        // the first coefficient only.
        const double w = bs->rat ? p->Pw[bs->dim] : (k == 0 ? 1.0 : 0.0);
        double s = 0;
        for (int i = 0; i < dim; ++i)
            s += (p->Pw[i] - w * P[i]) * N[i];
        c[k] = s;
    }
    // A chain shorter than m + 1 nodes leaves c partly unset.
    if (k <= bs->m)
        return 0;
    const int n = nk_poly_roots(c, bs->m, 0.0, 1, 1.0, 1, roots);
    if (n <= 0 || bs->ctype == NK_POWER01)
        return n;
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    for (int i = 0; i < n; ++i)
        roots[i] = t0 + roots[i] * (t1 - t0);
    return n;
}

int nk_line_pln(const double* P, const double* D, const double* Q, const double* N, double* out,
                int n)
{
    double a = 0, b = 0;
    for (int i = 0; i < n; ++i) {
        a += D[i] * N[i];
        b += (Q[i] - P[i]) * N[i];
    }
    const double tol = nk_tol.dist;
    if (!(std::fabs(a) >= tol))
        return std::fabs(b) < tol ? -1 : 0;
    // A start point already within tolerance of the plane is returned unchanged.
    const double x = std::fabs(b) < tol ? 0.0 : b / a;
    for (int i = 0; i < n; ++i)
        out[i] = P[i] + x * D[i];
    return 1;
}

int nk_pln_pln_line(const double* P1, const double* N1, const double* P2, const double* N2,
                    double* point, double* dir)
{
    double d[3], across[3];
    nk_v_cross(N1, N2, d);
    if (!(nk_v_len(d, 3) >= nk_tol.sqrt_eps))
        return 0;
    // Square to N1 and d, so moving along it from P1 stays in the first plane while approaching
    // the second.
    nk_v_cross(N1, d, across);
    if (nk_line_pln(P1, across, P2, N2, point, 3) != 1)
        return 0;
    nk_v_copy(d, dir, 3);
    return 1;
}

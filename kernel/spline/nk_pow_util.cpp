// nk_pow_util: polynomials in power form as coefficient arrays with a
// degree (-1 for the zero polynomial): copies, derivatives, sums, products,
// the dot and weight polynomials of one-span power-basis splines, Taylor
// coefficients from derivatives, evaluation and normalisation.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/spline/nk_crv_int.h"

#include <algorithm>
#include <cmath>

void nk_pow_copy(const double* c, int d, double* out, int* dout)
{
    for (int i = 0; i <= d; ++i)
        out[i] = c[i];
    *dout = d;
}

// Can work in place, because c[i] is read before any later write reaches it. A constant gives the
// zero polynomial, degree -1.
void nk_pow_der(const double* c, int d, double* out, int* dout)
{
    if (d <= 0) {
        *dout = -1;
        return;
    }
    for (int i = 1; i <= d; ++i)
        out[i - 1] = i * c[i];
    *dout = d - 1;
}

void nk_pow_scale(double s, const double* c, int d, double* out, int* dout)
{
    if (s == 0.0) {
        *dout = -1;
        return;
    }
    for (int i = 0; i <= d; ++i)
        out[i] = s * c[i];
    *dout = d;
}

// out = a + sb (sb = +1 or -1), the longer tail carried over.
static void pow_add_sc(const double* a, int da, double sb, const double* b, int db, double* out,
                       int* d)
{
    // The degree is not trimmed when leading terms cancel: (1 + x^2) - x^2 is returned with degree
    // 2 and a zero on top. A zero operand, degree -1, leaves just the other's tail.
    const int lo = std::min(da, db), hi = std::max(da, db);
    for (int i = 0; i <= lo; ++i)
        out[i] = a[i] + sb * b[i];
    for (int i = lo + 1; i <= hi; ++i)
        out[i] = da > db ? a[i] : sb * b[i];
    *d = hi;
}

void nk_pow_add(const double* a, int da, const double* b, int db, double* out, int* d)
{
    pow_add_sc(a, da, 1.0, b, db, out, d);
}

void nk_pow_sub(const double* a, int da, const double* b, int db, double* out, int* d)
{
    pow_add_sc(a, da, -1.0, b, db, out, d);
}

void nk_pow_mul(const double* a, int da, const double* b, int db, double* out, int* d)
{
    if (da < 0 || db < 0) {
        *d = -1;
        return;
    }
    // Clearing comes first, so out must not overlap a or b, and it needs da + db + 1 entries. (1 +
    // x)(2 + 3x) gives 2, 5, 3.
    for (int k = 0; k <= da + db; ++k)
        out[k] = 0.0;
    for (int i = 0; i <= da; ++i)
        for (int j = 0; j <= db; ++j)
            out[i + j] += a[i] * b[j];
    *d = da + db;
}

void nk_pow_dot(const NK_SPLINE* A, const NK_SPLINE* B, double* out, int* d, int dim)
{
    if (!A || !B) {
        *d = -1;
        return;
    }
    const int mA = A->m, mB = B->m;
    for (int k = 0; k <= mA + mB; ++k)
        out[k] = 0.0;
    const NK_NODE* p = A->node0;
    for (int i = 0; i <= mA && p; ++i, p = p->next) {
        const NK_NODE* q = B->node0;
        // Node i holds the coefficient of x^i, so products of nodes i and j collect at i + j.
        // Weights stay out as long as dim counts only coordinates.
        for (int j = 0; j <= mB && q; ++j, q = q->next)
            out[i + j] += nk_v_dot(p->Pw, q->Pw, dim);
    }
    *d = mA + mB;
}

void nk_pow_wt(const NK_SPLINE* bs, double* out, int* d)
{
    if (!bs->rat) {
        out[0] = 1.0;
        *d = 0;
        return;
    }
    const NK_NODE* p = bs->node0;
    // The weight sits right behind the dim coordinates.
    for (int i = 0; i <= bs->m && p; ++i, p = p->next)
        out[i] = p->Pw[bs->dim];
    *d = bs->m;
}

void nk_pow_from_drv(const double* drv, double* out, int d)
{
    double fact = 1.0;
    for (int k = 0; k <= d; ++k) {
        if (k > 1)
            fact *= k;
        // Divides by k!, so derivatives 5, 4, 6, 12 become coefficients 5, 4, 3, 2.
        out[k] = drv[k] / fact;
    }
}

double nk_poly_eval(const double* c, int d, double x)
{
    if (d < 0)
        return 0.0;
    // Horner's scheme from the top: 1, 2, 3 at x = 2 runs 3, 8, 17.
    double s = c[d];
    for (int i = d - 1; i >= 0; --i)
        s = s * x + c[i];
    return s;
}

double* nk_poly_der_n(const double* c, int n, double* out)
{
    // Runs downward, so unlike nk_pow_der it must not write over c: out[k - 1] would destroy the
    // coefficient needed next.
    for (int k = n; k >= 1; --k)
        out[k - 1] = k * c[k];
    return out;
}

int nk_poly_norm(const double* c, double* out, int count)
{
    double s = 0.0;
    for (int i = 0; i < count; ++i)
        s += std::fabs(c[i]);
    // Written as a negation so that a NaN sum is refused too; out is then left unwritten.
    // Otherwise 1, -3, 4 has sum 8 and becomes 0.125, -0.375, 0.5, with the same roots.
    if (!(s >= nk_tol.tiny2))
        return 1;
    for (int i = 0; i < count; ++i)
        out[i] = c[i] / s;
    return 0;
}

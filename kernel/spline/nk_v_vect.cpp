// nk_v_vect: the kernel's vector-valued helpers: sums and linear
// combinations, cross products, normalisation against the kernel's fixed
// tolerances, orthonormal frames, perpendiculars and conversions between
// homogeneous and plain rational points. Every output element is computed
// from same-index inputs, so an output may be one of the inputs.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

// Builds vectors element by element in arrays the caller supplies, and allocates nothing. The
// directional routines rest on the simple ones: nk_v_frame, for instance, normalises with
// nk_v_unit and finishes with nk_v_cross. Those that normalise avoid dividing by a vanishing
// length, but differ in what they leave behind: zeros, a default axis or an unscaled copy. The
// rational routines keep the weight in element n, after the n coordinates, so their arrays hold n
// + 1 values.
void nk_v_sub(const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
}

void nk_v_add(const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void nk_v_sub_sc(const double* a, double s, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] - s * b[i];
}

void nk_v_add_sc(const double* a, double s, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + s * b[i];
}

double* nk_v_cross(const double* a, const double* b, double* out)
{
    // Read all six inputs first: out may be a or b.
    const double a0 = a[0], a1 = a[1], a2 = a[2];
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    out[0] = a1 * b2 - a2 * b1;
    out[1] = a2 * b0 - a0 * b2;
    out[2] = a0 * b1 - a1 * b0;
    return out;
}

int nk_v_cross_chk(const double* a, const double* b, double* out)
{
    // Both lengths are taken before the product is written, since out may overlay a or b.
    const double la = nk_v_len(a, 3), lb = nk_v_len(b, 3);
    nk_v_cross(a, b, out);
    const double lc = nk_v_len(out, 3);
    int code = 0;
    // Bit 1 marks a as negligible beside b, and bit 2 the reverse. Two zero vectors set both and
    // give 3, because the comparisons admit equality.
    if (la <= nk_tol.eps10 * lb)
        code |= 1;
    if (lb <= nk_tol.eps10 * la)
        code |= 2;
    // The product's length is la * lb times the sine of the angle, so 4 reports directions
    // parallel or opposed within tolerance. It is tested only when neither vector is negligible.
    if (code == 0 && lc <= la * lb * nk_tol.sqrt_eps)
        code = 4;
    return code;
}

void nk_v_scale(double s, const double* a, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i];
}

void nk_v_lin2(double s, const double* a, double t, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] + t * b[i];
}

void nk_v_add_lin2(const double* p, double s, const double* a, double t,
                   const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = p[i] + s * a[i] + t * b[i];
}

void nk_v_lin3(double s, const double* a, double t, const double* b, double u,
               const double* c, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] + t * b[i] + u * c[i];
}

void nk_v_lin2_add(double s, const double* a, double t, const double* b,
                   const double* p, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] + t * b[i] + p[i];
}

void nk_v_lin2_sub(double s, const double* a, double t, const double* b,
                   const double* p, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] + t * b[i] - p[i];
}

void nk_v_lin4(double s, const double* a, double t, const double* b, double u,
               const double* c, double w, const double* d, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] + t * b[i] + u * c[i] + w * d[i];
}

void nk_v_scdif(double s, const double* a, double t, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] - t * b[i];
}

void nk_v_sc_sub(double s, const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] - b[i];
}

void nk_v_sc_add(double s, const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] + b[i];
}

// Completes a direction to a right-handed orthonormal frame with y = z x x. For dir = (0,0,5), z
// is (0,0,1), m is 2 and j is 0, which gives x = (0,0,1) turned to (1,0,0) and y = (0,1,0).
void nk_v_frame(const double* dir, double* z, double* x, double* y)
{
    nk_v_copy(dir, z, 3);
    // Without a usable direction nk_v_unit has already zeroed z, so all three axes come back zero.
    if (!nk_v_unit(z, 3)) {
        nk_v_zero(x, 3);
        nk_v_zero(y, 3);
        return;
    }
    // The axis of the largest component; ties go to the lower index.
    const double a0 = std::fabs(z[0]), a1 = std::fabs(z[1]), a2 = std::fabs(z[2]);
    int m;
    if (a2 > a0 && a2 > a1)
        m = 2;
    else
        m = a1 > a0 ? 1 : 0;
    const int j = (m + 1) % 3, k = (m + 2) % 3;
    // z[m] is the largest component of a unit vector, at least 1 / sqrt(3) in size, so h stays
    // well away from zero. Swapping two components and negating one makes x perpendicular to z.
    const double h = std::sqrt(z[j] * z[j] + z[m] * z[m]);
    x[m] = -z[j] / h;
    x[j] = z[m] / h;
    x[k] = 0.0;
    nk_v_cross(z, x, y);
}

void nk_v_copy(const double* src, double* dst, int n)
{
    if (src == dst)
        return;
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}

void nk_v_axmy(double s, const double* a, double* b, int n)
{
    for (int i = 0; i < n; ++i)
        b[i] -= s * a[i];
}

void nk_v_mid(const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = (a[i] + b[i]) * 0.5;
}

void nk_v_neg(const double* a, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = -a[i];
}

void nk_v_axpy(double s, const double* a, double* b, int n)
{
    for (int i = 0; i < n; ++i)
        b[i] += s * a[i];
}

void nk_v_flush(const double* src, double* dst, int n)
{
    // The tolerance is absolute, so a vector whose elements are all tiny becomes zero entirely.
    for (int i = 0; i < n; ++i)
        dst[i] = std::fabs(src[i]) < nk_tol.eps ? 0.0 : src[i];
}

void nk_v_swap(double* a, double* b, int n)
{
    for (int i = 0; i < n; ++i) {
        const double t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

void nk_v_unit_axis(const double* v, double* out, int n, int* flag)
{
    *flag = 0;
    // With no elements the flag stays 0 and out is left alone.
    if (n < 1)
        return;
    nk_v_copy(v, out, n);
    // A vector too short to normalise is replaced by the last coordinate axis, (0,0,1) for n = 3,
    // and the flag tells the caller that the direction is a substitute.
    if (!nk_v_unit(out, n)) {
        nk_v_zero(out, n);
        out[n - 1] = 1.0;
        *flag = -1;
    }
}

int nk_v_unit_tol(const double* v, double* out, int n, double tol)
{
    const double L = nk_v_len(v, n);
    // The second test guards the division even when the caller passes a tol of zero. On failure
    // out receives v unscaled, unlike nk_v_unit, which leaves zeros.
    if (L >= tol && L >= nk_tol.eps) {
        nk_v_scale(1.0 / L, v, out, n);
        return 1;
    }
    nk_v_copy(v, out, n);
    return 0;
}

int nk_v_unit(double* v, int n)
{
    // Comparing the squared length spares the square root for vectors that are rejected.
    const double q = nk_v_len_sq(v, n);
    if (q >= nk_tol.eps_sq) {
        nk_v_scale(1.0 / std::sqrt(q), v, v, n);
        return 1;
    }
    // Too short to have a direction: leave the zero vector.
    nk_v_scale(0.0, v, v, n);
    return 0;
}

void nk_v_zero(double* v, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = 0.0;
}

void nk_v_set2(double* p, double x, double y)
{
    p[0] = x;
    p[1] = y;
}

void nk_v_set3(double* p, double x, double y, double z)
{
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

// s belongs to q and t to p, although s comes first in the list. Without rat only n elements are
// written; with it p and q hold plain coordinates and a weight each.
void nk_v_rat_mix(double s, double t, const double* p, const double* q, double* out,
                  int rat, int n)
{
    if (!rat) {
        nk_v_lin2(t, p, s, q, out, n);
        return;
    }
    // The homogeneous blend t p + s q, brought back to plain coordinates.
    const double w = t * p[n] + s * q[n];
    // h is the share of q in the blended weight. With s = t = 0.5 and weights 1 and 3, w is 2 and
    // h is 0.75, so the point lies three quarters of the way to q. w must not be zero.
    const double h = s * q[n] / w;
    nk_v_lin2(1.0 - h, p, h, q, out, n);
    out[n] = w;
}

double* nk_v_perp(const double* nrm, int flip, const double* v, double* out, int dim)
{
    // In space the result is nrm x v, so it has the length of v only if nrm is a unit vector
    // perpendicular to v.
    if (dim == 3) {
        nk_v_cross(nrm, v, out);
        if (flip)
            nk_v_neg(out, out, 3);
        return out;
    }
    // In the plane nrm is not read. (1,0) turns counterclockwise to (0,1), or with flip clockwise
    // to (0,-1); v is read first because out may be v.
    const double v0 = v[0], v1 = v[1];
    if (flip) {
        out[0] = v1;
        out[1] = -v0;
    } else {
        out[0] = -v1;
        out[1] = v0;
    }
    return out;
}

void nk_v_hom_to_euc(const double* src, double* dst, int n)
{
    // The weight must not be zero. Element n keeps it, so nk_v_euc_to_hom can undo the division.
    const double w = src[n];
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] / w;
    dst[n] = w;
}

void nk_v_euc_to_hom(const double* src, double* dst, int n)
{
    // Multiplies the weight back in: coordinates (2,3) with weight 2 become (4,6) and the weight
    // stays 2.
    const double w = src[n];
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] * w;
    dst[n] = w;
}

void nk_v_mul(const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

void nk_v_mul_sc(double s, const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i] * b[i];
}

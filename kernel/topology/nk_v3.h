// Three-vector helpers for the curve-surface hot paths, inlined where the
// library's vector routines are calls: the same operations in the same
// order as nk_v_dot, nk_v_len, nk_v_sub, nk_v_add, nk_v_add_sc, nk_v_axmy,
// nk_v_difdot and nk_v_copy with n = 3 and nk_v_cross, so the results agree bit for bit.
#pragma once

#include <cmath>

inline double nk_v3_dot(const double* a, const double* b)
{
    double s = 0.0;
    s += a[0] * b[0];
    s += a[1] * b[1];
    s += a[2] * b[2];
    return s;
}

inline double nk_v3_len(const double* v) { return std::sqrt(nk_v3_dot(v, v)); }

inline void nk_v3_sub(const double* a, const double* b, double* out)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline void nk_v3_copy(const double* src, double* dst)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

inline void nk_v3_add(const double* a, const double* b, double* out)
{
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    out[2] = a[2] + b[2];
}

// out = a + s b
inline void nk_v3_add_sc(const double* a, double s, const double* b, double* out)
{
    out[0] = a[0] + s * b[0];
    out[1] = a[1] + s * b[1];
    out[2] = a[2] + s * b[2];
}

// b -= s a
inline void nk_v3_axmy(double s, const double* a, double* b)
{
    b[0] -= s * a[0];
    b[1] -= s * a[1];
    b[2] -= s * a[2];
}

// (a - b) . c
inline double nk_v3_difdot(const double* a, const double* b, const double* c)
{
    double s = 0.0;
    s += (a[0] - b[0]) * c[0];
    s += (a[1] - b[1]) * c[1];
    s += (a[2] - b[2]) * c[2];
    return s;
}

// a x b (out may be a or b)
inline void nk_v3_cross(const double* a, const double* b, double* out)
{
    const double a0 = a[0], a1 = a[1], a2 = a[2];
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    out[0] = a1 * b2 - a2 * b1;
    out[1] = a2 * b0 - a0 * b2;
    out[2] = a0 * b1 - a1 * b0;
}

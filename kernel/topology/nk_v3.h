// Three-vector helpers for the curve-surface hot paths, inlined where the
// library's vector routines are calls: the same operations in the same
// order as nk_v_dot, nk_v_len, nk_v_sub and nk_v_copy with n = 3, so the
// results agree bit for bit.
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

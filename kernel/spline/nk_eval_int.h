// nk_eval_int.h: what the curve and surface span evaluators share (kernel
// internal).
#pragma once

#include <algorithm>

// True when every denominator of a degree-M de Boor triangle on the 2M
// knots kn around the span kn[M-1] .. kn[M] (in node order) exceeds tol, so
// that no blend factor needs the test for a vanishing interval. Each
// denominator is the length of an interval holding the span: with the knots
// on either side in order (checked, the record is not trusted) none is
// shorter than the span itself, and rounding keeps that order. The reversed
// layout has the same intervals.
template <int M>
__attribute__((always_inline)) inline bool nk_knots_long(const double* kn, double tol)
{
    bool sorted = true;
#pragma GCC unroll 4
    for (int i = 0; i + 1 < M; ++i)
        sorted = sorted & (kn[i] <= kn[i + 1]) & (kn[M + i] <= kn[M + i + 1]);
    return sorted && kn[M] - kn[M - 1] > tol;
}

// Under the address sanitizer the fixed evaluators are compiled once per
// degree pair and point length, with the request left a variable, instead of
// once per common request as well: the instrumented copies made
// nk_eval_srf.cpp the build's longest unit by minutes. The code evaluated is
// the same; only the constants folded into it differ.
#if defined(__SANITIZE_ADDRESS__)
#define NK_EVAL_SPECIALISE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NK_EVAL_SPECIALISE 0
#endif
#endif
#ifndef NK_EVAL_SPECIALISE
#define NK_EVAL_SPECIALISE 1
#endif

struct NK_SURFACE;

// Largest u order listed with v order j in a surface request (du, dv).
inline int nk_srf_kmax(int du, int dv, int j)
{
    return std::min(du, std::max(du, dv) - j);
}

// nk_eval_srf_span through the work tables: any degrees and requests.
int nk_eval_srf_span_tab(double u, double v, int du, int dv, NK_SURFACE* srf, double** D);

// The surface span evaluators for fixed degrees and point length
// (nk_eval_srf_fixed.h), by u degree: [point length - 3][v degree - 1].
using NkSrfFixed = int (*)(double, double, int, int, NK_SURFACE*, double**);
extern const NkSrfFixed nk_srf_fixed_u1[2][3];
extern const NkSrfFixed nk_srf_fixed_u2[2][3];
extern const NkSrfFixed nk_srf_fixed_u3[2][3];

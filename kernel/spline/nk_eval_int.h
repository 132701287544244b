// nk_eval_int.h: what the curve and surface span evaluators share (kernel
// internal).
#pragma once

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

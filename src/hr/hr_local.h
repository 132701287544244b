// hr_local.h: private to the toolkit's sources. The argument-check macros,
// the toolkit's tolerances, and the guarded calls of the mathematical
// functions that route their errors through HR_MathErrorHandler.
//
// Every source file that uses the macros defines its own
//     static const char* const hr_source = "KNOT";
// naming the source in the reports.
#pragma once
#include <cmath>

#include "src/hr/hr_nurb.h"

// 2^-52: relative zero, and the scale of knot comparisons.
#define HR_EPSILON 2.220446049250313e-16
// Relative tolerance for equal points and convergence (about 2^-26).
#define HR_SQRT_EPSILON 1.490116119385e-8

// A failed argument check: reports "ILLEGAL INPUT: " followed by the
// condition exactly as written in the call, and returns HR_ILLEGAL_INPUT.
// Write the condition as the report should spell it.
#define HR_ILLEGAL_IF(cond) HR_ILLEGAL_IF_TEXT(cond, #cond)

// The same with the reported text given separately, for checks whose
// report does not spell the code's expression ("(dim > 0) failed").
#define HR_ILLEGAL_IF_TEXT(cond, text) HR_CHECK_RETURN(cond, text, HR_ILLEGAL_INPUT)

// The general form: on a failed check reports "ILLEGAL INPUT: " text and
// returns `value` (for routines whose failure value is not the code).
#define HR_CHECK_RETURN(cond, text, value)                                   \
    do {                                                                     \
        if (cond) {                                                          \
            HR_ReportError(hr_source, __LINE__, "ILLEGAL INPUT: " text);     \
            return value;                                                    \
        }                                                                    \
    } while (0)

// The full validity test of a curve record, and its report text.
#define HR_NURB_INVALID(pNurb)                                                           \
    (!(pNurb) || !(pNurb)->knot || !(pNurb)->cv || (pNurb)->dim < 1 ||                      \
     (pNurb)->is_rat < 0 || (pNurb)->is_rat > 1 || (pNurb)->order < 2 ||                    \
     (pNurb)->cv_count < (pNurb)->order)
#define HR_NURB_INVALID_TEXT                                                             \
    "!pNurb||!pNurb->knot||!pNurb->cv||pNurb->dim<1||pNurb->is_rat<0||pNurb->is_rat>1 "   \
    "||pNurb->order<2||pNurb->cv_count<pNurb->order"

// Reports a failure text through HR_ReportError with this file and line.
#define HR_ERROR(text) HR_ReportError(hr_source, __LINE__, text)
#define HR_WARNING(text) HR_ReportWarning(hr_source, __LINE__, text)

// Guarded mathematical functions. The platform's library has no math-error
// hook, so the toolkit calls these instead of the bare functions: each
// detects the error case (domain, singularity, overflow, underflow) and
// hands it to HR_MathErrorHandler, which repairs the result and counts it.
double hr_math_error(int type, const char* name, double arg1, double arg2, double retval);

inline double hr_sqrt(double x)
{
    // NaN passes through quietly like any other arithmetic on NaN.
    if (x < 0.0)
        return hr_math_error(1, "sqrt", x, 0.0, std::sqrt(x));
    return std::sqrt(x);
}

// Length of (a, b) or (a, b, c) given as absolute values, scaled by the
// largest so that squares neither overflow nor underflow. Inline so that
// callers of a fixed dimension (the arc-length integrand) skip the switch.
inline double hr_length2(double a, double b)
{
    if (b < a)
        return a * hr_sqrt(1.0 + (b / a) * (b / a));
    if (b == a)
        return a * 1.4142135623730951;
    return b * hr_sqrt(1.0 + (a / b) * (a / b));
}

inline double hr_length3(double a, double b, double c)
{
    double m, o1, o2;
    if (b > a) {
        if (c > b) {
            m = c; o1 = a; o2 = b;
        } else {
            m = b; o1 = a; o2 = c;
        }
    } else if (c > a) {
        m = c; o1 = a; o2 = b;
    } else {
        // Three equal finite lengths take the scaled form below, which gives
        // sqrt(3) times one of them; three infinities would give NaN there.
        if (std::isinf(a) && a == b && a == c)
            return a * 1.7320508075688772;
        m = a; o1 = b; o2 = c;
    }
    if (m == 0.0)
        return 0.0;
    o1 /= m;
    o2 /= m;
    return m * hr_sqrt(1.0 + o1 * o1 + o2 * o2);
}

inline double hr_length_of(int dim, const double* d)
{
    switch (dim) {
    case 1: return std::fabs(d[0]);
    case 2: return hr_length2(std::fabs(d[0]), std::fabs(d[1]));
    case 3: return hr_length3(std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2]));
    default: {
        double s = 0.0;
        for (int i = 0; i < dim; i++)
            s += d[i] * d[i];
        return hr_sqrt(s);
    }
    }
}

double hr_pow(double x, double y);
double hr_exp(double x);
double hr_log(double x);
double hr_log10(double x);
double hr_acos(double x);
double hr_asin(double x);
double hr_atan2(double y, double x);

// 1 when the knot_count knots are finite, non-decreasing and not all equal.
int hr_KnotsIncrease(int knot_count, const double* knot);
// 1 when the curve record can be evaluated safely: arrays present, counts
// in range and usable knots.
int hr_NurbUsable(const HR_Nurb* nurb);

// The hinted span when it holds t on the given side (side +1: knot[j] <= t <
// knot[j+1]; side -1: knot[j] < t <= knot[j+1], the domain end only in the
// last span), else -1. Evaluation along a curve hands back the span it used,
// so this answers most searches with two comparisons; whatever it answers
// is what the full search of HR_GetKnotSpan finds, which decides the rest.
inline int hr_hinted_span(int order, int cv_count, const double* knot, double t, int side,
                          int span_hint)
{
    const int last = cv_count - order;
    if (span_hint < 0 || span_hint > last)
        return -1;
    const double* k = knot + order - 2 + span_hint;
    if (side < 0) {
        if (k[0] < t && t <= k[1] && (span_hint == last || t < knot[cv_count - 1]))
            return span_hint;
    } else if (k[0] <= t && t < k[1]) {
        return span_hint;
    }
    return -1;
}

// Evaluators of one span of a curve record for a fixed order and vertex
// size, with the record checked by the caller: span s (as from
// HR_GetKnotSpan) at t with der_count derivatives into ap_out (as
// HR_EvNurbSpan); success returns s, failure a negative code. The Bezier
// evaluator is HR_EvBezierInterval on the span's interval, for spans
// clamped on both sides.
using HR_SpanEvaluator = int (*)(const HR_Nurb* nurb, int s, double t, int der_count,
                                 double* const* ap_out);
HR_SpanEvaluator hr_bezier_evaluator(int order, int cvdim);

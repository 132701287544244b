// FITTER.cpp: fitting a non-rational C1 cubic to any parametric function
// within a distance tolerance, one cubic Bezier per span, spans split in
// halves until close enough; and its users: helices and spirals, helices
// around a torus, the cubic refit of a curve (split at kinks, arc-length
// parameter) and the fit of several curves with one shared knot vector.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_fit.h"
#include "src/hr/hr_interp.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_prim.h"

// Turns a callback that gives a point and its derivative into a cubic NURBS. StartFit evaluates
// the start, middle and end into an HR_CubicFit record; HR_CubicNurbFitter builds a Bezier from
// them, lets CheckFit test it, and either appends it through AppendSpan or recurses into the left
// and then the right half. That order matters, because spans are added at the end of one growing
// array. While recursing, each level borrows the record's parameters and pointers and puts them
// back. The public functions supply a callback, its context and the parameters to be checked.
static const char* const hr_source = "FITTER";

// The fitter stops splitting once it has produced this many control points;
// the spans after that are kept as they are (result 1). Without the bound a
// tolerance that cannot be met (0, or below rounding) would split every span
// down to the depth limit, about 2^40 spans.
static const int kMaxFitCVs = 1 << 16;

static int AllFinite(int n, const double* v)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i]))
            return 0;
    return 1;
}

// func at t with the non-finite answers counted as failures.
static int Evaluate(const HR_CubicFit* fit, double t, double* P, double* D)
{
    const int rc = fit->func(fit->context, t, P, D);
    if (rc < 0 || !AllFinite(fit->dim, P) || (D && !AllFinite(fit->dim, D)))
        return -1;
    return 0;
}

// 1 when the function point and the fitted point are too far apart.
static int TooFar(const HR_CubicFit* fit, const double* F, const double* B)
{
    if (fit->compare)
        return fit->compare(fit->context, F, B) != 0;
    return !HR_IsNearPoint(fit->dim, F, B, fit->tolerance * fit->tolerance);
}

// Bezier parameter of the point of the span nearest F, searched in a .. b
// from the guess s (their middle when outside). 0, or -1.
static int Nearest(const HR_CubicFit* fit, const double* const* bez, const double* F, double a,
                   double b, double guess, double tolerance, double* s)
{
    // Written as a negated test so that a NaN bound lands here along with an empty interval.
    // Intervals become empty when two neighbouring points were found at the same Bezier parameter.
    if (!(a < b)) {
        *s = a;
        return 0;
    }
    double t = guess > a && guess < b ? guess : 0.5 * (a + b);
    if (!(t > a && t < b)) {
        *s = a;
        return 0;
    }
    const int rc = HR_CubicBezierClosestPoint(fit->dim, bez[0], bez[1], bez[2], bez[3], a, b, F,
                                              fit->tolerance, tolerance, 40, &t);
    if (rc < 0)
        return -1;
    *s = t;
    return 0;
}

// Accepts the span's Bezier (1), rejects it (0) or fails (-1). P2 and P6
// are the function points at t[2] and t[6].
static int CheckFit(HR_CubicFit* fit, const double* const* bez, const double* P2, const double* P6)
{
    // Compares with the nearest point of the Bezier, not the one at equal parameter, so a Bezier
    // of the right shape that runs at another speed still passes. The first point out of tolerance
    // ends the work.
    const int dim = fit->dim;
    std::vector<double> work(3 * size_t(dim));
    double* F = work.data();
    double* B = F + dim;
    double s[9];
    s[0] = 0.0;
    s[8] = 1.0;
    struct Step {
        int k, lo, hi;  // function point at t[k], searched between s[lo] and s[hi]
    };
    // The order fills each bracket before it is used: s[4] is searched in 0 .. 1, s[2] between
    // s[0] and s[4], s[3] between s[2] and s[4]. The found parameters thus keep the order of t,
    // even where the curve comes back close to itself.
    static const Step steps[7] = {{4, 0, 8}, {2, 0, 4}, {6, 4, 8}, {3, 2, 4},
                                  {5, 4, 6}, {1, 0, 2}, {7, 6, 8}};
    for (const Step& st : steps) {
        const double* X;
        if (st.k == 4) {
            X = fit->Pm;
        } else if (st.k == 2) {
            X = P2;
        } else if (st.k == 6) {
            X = P6;
        } else {
            if (Evaluate(fit, fit->t[st.k], F, nullptr) != 0) {
                HR_ERROR("CheckFit: eval or closest point failed");
                return -1;
            }
            X = F;
        }
        const double a = s[st.lo], b = s[st.hi];
        if (Nearest(fit, bez, X, a, b, 0.5 * (a + b), HR_SQRT_EPSILON, &s[st.k]) != 0) {
            HR_ERROR("CheckFit: eval or closest point failed");
            return -1;
        }
        HR_EvCubicBezier(dim, bez[0], bez[1], bez[2], bez[3], s[st.k], B, nullptr);
        if (TooFar(fit, X, B))
            return 0;
    }
    if (fit->check_count < 1 || !fit->check_t)
        return 1;
    const double* t = fit->t;
    // Check parameters within one percent of the span from an even t are passed over, as those
    // points are tested already or are the span's ends. The search below needs check_t in
    // ascending order.
    const double h = 0.01 * (t[8] - t[0]);
    const double* c_end = fit->check_t + fit->check_count;
    for (const double* c = std::upper_bound(fit->check_t, c_end, t[0] + h); c < c_end; c++) {
        const double v = *c;
        if (v >= t[8])
            break;
        // Of a run of equal values, such as a multiple knot, the last one is tested.
        if (c + 1 < c_end && c[1] == v)
            continue;
        if (std::fabs(v - t[2]) <= h || std::fabs(v - t[4]) <= h || std::fabs(v - t[6]) <= h ||
            v >= t[8] - h)
            continue;
        // q is the quarter that holds v and f the place of v in it. With t[k] = k / 8 and v = 0.6,
        // q is 2, f is 0.4 and mid is 0.5, so the search runs between s[4] and s[6] from 0.6 s[4]
        // + 0.4 s[6].
        int q = 0;
        while (q < 3 && v > t[2 * q + 2])
            q++;
        const double span = t[2 * q + 2] - t[2 * q];
        const double f = (v - t[2 * q]) / span;
        const double mid = (t[2 * q + 1] - t[2 * q]) / span;
        if (f <= HR_SQRT_EPSILON || f >= 1.0 - HR_SQRT_EPSILON || std::fabs(f - mid) <= HR_SQRT_EPSILON)
            continue;
        // A failure at a check parameter rejects the span, which splits it while depth allows; a
        // failure at an odd t above returns -1 and halts the fit.
        if (Evaluate(fit, v, F, nullptr) != 0)
            return 0;
        const double a = s[2 * q], b = s[2 * q + 2];
        double sv;
        if (Nearest(fit, bez, F, a, b, (1.0 - f) * a + f * b, 0.001, &sv) != 0) {
            HR_ERROR("CheckFit: eval or closest point failed");
            return -1;
        }
        HR_EvCubicBezier(dim, bez[0], bez[1], bez[2], bez[3], sv, B, nullptr);
        if (TooFar(fit, F, B))
            return 0;
    }
    return 1;
}

// Room for at least 3 more control points (and their knots).
static int Grow(HR_CubicFit* fit)
{
    // A further span writes three points, the first over the last existing one. The very first
    // span needs four, and gets them because a capacity of 0 grows to 24 at once.
    if (fit->capacity - fit->cv_count >= 3)
        return 0;
    // Doubling keeps a fit of many thousand spans from copying its points
    // again at every few spans; the finished fit is cut to its size.
    const int capacity = fit->capacity + std::max(24, fit->capacity);
    double* cvs = static_cast<double*>(
        std::realloc(fit->cvs, sizeof(double) * size_t(capacity) * fit->dim));
    if (!cvs)
        return HR_OUT_OF_MEMORY;
    fit->cvs = cvs;
    double* knots =
        static_cast<double*>(std::realloc(fit->knots, sizeof(double) * (size_t(capacity) + 2)));
    if (!knots)
        return HR_OUT_OF_MEMORY;
    fit->knots = knots;
    // Raised after both arrays have grown, so that if the knots fail, the old capacity still holds
    // for both.
    fit->capacity = capacity;
    return 0;
}

// Appends the span P0, B1, B2, P1; returns code, or -4 after a zero-length
// leg at the join, or HR_OUT_OF_MEMORY.
static int AppendSpan(HR_CubicFit* fit, const double* B1, const double* B2, int code)
{
    const int dim = fit->dim;
    if (Grow(fit) != 0) {
        HR_ERROR("HR_CubicNurbFitter: out of memory");
        return HR_OUT_OF_MEMORY;
    }
    double* cv = fit->cvs;
    double* knot = fit->knots;
    const size_t d = size_t(dim);
    if (fit->cv_count == 0) {
        std::memcpy(cv, fit->P0, sizeof(double) * d);
        std::memcpy(cv + d, B1, sizeof(double) * d);
        std::memcpy(cv + 2 * d, B2, sizeof(double) * d);
        std::memcpy(cv + 3 * d, fit->P1, sizeof(double) * d);
        // Order 4 takes cv_count + 2 knots, here 6 for 4 points. Later spans add 2 points and 2
        // knots each, so 10 spans have 22 points.
        knot[0] = knot[1] = knot[2] = fit->t[0];
        knot[3] = knot[4] = knot[5] = fit->t[8];
        fit->cv_count = 4;
        return code;
    }
    const int n = fit->cv_count, kc = n + 2;
    double end;
    if (fit->hermite) {
        end = fit->t[8];
    } else {
        // Bezier spans know a direction at the join but no speed, so the knot length is chosen to
        // make leg over knot length equal on both sides. If the last span is 2 long with a final
        // leg of 1, and the new first leg is 3, dk is 2 * 3 / 1 = 6.
        const double k0 = knot[kc - 4], k1 = knot[kc - 1];
        const double* prevP1 = cv + size_t(n - 1) * d;
        const double* prevB2 = cv + size_t(n - 2) * d;
        double dk = (k1 - k0) * HR_Distance(dim, B1, fit->P0) / HR_Distance(dim, prevP1, prevB2);
        // Coinciding control points make dk zero, infinite or NaN, and the two tests catch all
        // three. The length 1 keeps the knots increasing.
        if (!(dk > 0.0) || !std::isfinite(dk)) {
            HR_ERROR("HR_CubicNurbFitter: zero length span - changing to 1");
            dk = 1.0;
            code = -4;
        }
        end = k1 + dk;
    }
    // B1 overwrites the join point: with a double knot there the curve still passes through it,
    // since it divides the line from the previous B2 to B1 in the ratio of the knot lengths. The
    // distances above read the old point from this slot, so they must come first.
    std::memcpy(cv + size_t(n - 1) * d, B1, sizeof(double) * d);
    std::memcpy(cv + size_t(n) * d, B2, sizeof(double) * d);
    std::memcpy(cv + size_t(n + 1) * d, fit->P1, sizeof(double) * d);
    // Overwriting the third copy of the old end leaves the join a double knot, which a C1 cubic
    // needs. Spans 0 .. 1 and 1 .. 2 give 0 0 0 1 1 2 2 2.
    knot[kc - 1] = knot[kc] = knot[kc + 1] = end;
    fit->cv_count = n + 2;
    return code;
}

// The later of two codes of the halves: the right half's unless it is 0.
static int Combine(int left, int right) { return right == 0 ? left : right; }

// Expects the t to rise strictly and P0, Pm, P1 and their derivatives to belong to t[0], t[4] and
// t[8]. Returns 0, 1 when a span was kept outside the tolerance, or a negative code. The failures
// -1, -2 and -3 set below still append their span, so the record can hold points after a failure.
int HR_CubicNurbFitter(HR_CubicFit* fit, int depth, int max_depth)
{
    HR_ILLEGAL_IF(!fit);
    for (int j = 1; j <= 8; j++)
        HR_ILLEGAL_IF_TEXT(!(fit->t[j - 1] < fit->t[j]), "fit->t[j-1] >= fit->t[j]");
    HR_ILLEGAL_IF_TEXT(fit->dim < 1 || !fit->func || !fit->P0 || !fit->Pm || !fit->P1 ||
                           !fit->D0 || !fit->Dm || !fit->D1,
                       "fit->dim < 1 || !fit->func || !fit->P0 ... !fit->D1");
    if (depth > 2 && (depth & 1) && HR_CheckCancel())
        return HR_CANCEL;
    fit->depth = depth;
    if (depth > fit->deepest)
        fit->deepest = depth;
    const int dim = fit->dim;
    const size_t d = size_t(dim);
    std::vector<double> work(6 * d);
    double* B1 = work.data();
    double* B2 = B1 + d;
    double* P2 = B2 + d;
    double* D2 = P2 + d;
    double* P6 = D2 + d;
    double* D6 = P6 + d;
    int limit = max_depth;
    // With limit equal to depth this call cannot split, since splitting needs depth < limit. The
    // failure branches below use the same means.
    if (fit->cv_count >= kMaxFitCVs)
        limit = depth;

    int result = 0, force = 0;
    if (!fit->hermite) {
        // The Bezier fit takes unit tangents; a zero derivative stays zero.
        double* U0 = P6;
        // U0 and U1 borrow the space of P6 and D6, which is free until the function is evaluated
        // at t[6] further down.
        double* U1 = D6;
        const double l0 = HR_LengthVector(dim, fit->D0), l1 = HR_LengthVector(dim, fit->D1);
        for (size_t k = 0; k < d; k++) {
            U0[k] = l0 > 0.0 ? fit->D0[k] / l0 : 0.0;
            U1[k] = l1 > 0.0 ? fit->D1[k] / l1 : 0.0;
        }
        const int rc = HR_CubicBezierFit(dim, fit->P0, U0, fit->P1, U1, fit->Pm, fit->tolerance,
                                         B1, B2);
        if (rc < 0) {
            HR_ERROR("HR_CubicNurbFitter: HR_CubicBezierFit() failed");
            result = -1;
            limit = depth;
            // Without a fitted Bezier the quarter points of the chord are used, which makes the
            // span a straight line.
            for (size_t k = 0; k < d; k++) {
                B1[k] = 0.75 * fit->P0[k] + 0.25 * fit->P1[k];
                B2[k] = 0.25 * fit->P0[k] + 0.75 * fit->P1[k];
            }
        } else if (rc > 0) {
            force = 1;
        }
    } else {
        // A cubic Bezier over an interval of length 3 h starts with derivative (B1 - P0) / h, so
        // the ends get exactly D0 and D1. Two halves share the derivative at their join, hence the
        // C1 result.
        const double h = (fit->t[8] - fit->t[0]) / 3.0;
        for (size_t k = 0; k < d; k++) {
            B1[k] = fit->P0[k] + h * fit->D0[k];
            B2[k] = fit->P1[k] - h * fit->D1[k];
        }
        const double dd = HR_DotProduct(dim, fit->D0, fit->D1);
        const double l0 = HR_LengthVector(dim, fit->D0), l1 = HR_LengthVector(dim, fit->D1);
        // End derivatives opposite to within about 0.8 degrees force a split, and so does a zero
        // derivative, because both sides are then 0. Coinciding ends do too, as for a closed
        // curve.
        if (dd <= -0.9999 * l0 * l1)
            force = 1;
        else if (HR_IsNearPoint(dim, fit->P0, fit->P1, fit->tolerance * fit->tolerance))
            force = 1;
    }
    // Forcing works at depths 0, 1 and 2, so it makes at most 8 pieces. Deeper down, or with no
    // depth left, the span has to face CheckFit.
    if (force && !(depth < limit && depth < 3))
        force = 0;

    int accepted = 1;
    if (result >= 0) {
        // Needed even when the split is already forced, because P2 and P6 become the middle points
        // of the two halves.
        if (Evaluate(fit, fit->t[2], P2, D2) != 0 || Evaluate(fit, fit->t[6], P6, D6) != 0) {
            HR_ERROR("HR_CubicNurbFitter: evaluation function failed");
            result = -2;
            limit = depth;
        } else if (force) {
            accepted = 0;
        } else {
            const double* bez[4] = {fit->P0, B1, B2, fit->P1};
            const int rc = CheckFit(fit, bez, P2, P6);
            if (rc < 0) {
                HR_ERROR(
                    "HR_CubicNurbFitter: evaluation function failed in CheckFit() or worse - "
                    "recursive fitting halted.");
                result = -3;
                limit = depth;
            } else {
                accepted = rc;
            }
        }
    }

    if (!accepted && depth < limit) {
        // Split: each half takes five of the nine parameters as its even
        // ones, the odd ones becoming midpoints.
        double saved_t[9];
        std::memcpy(saved_t, fit->t, sizeof saved_t);
        double* const saved[6] = {fit->P0, fit->Pm, fit->P1, fit->D0, fit->Dm, fit->D1};
        for (int k = 0; k <= 4; k++)
            fit->t[2 * k] = saved_t[k];
        for (int k = 0; k < 4; k++)
            fit->t[2 * k + 1] = 0.5 * (fit->t[2 * k] + fit->t[2 * k + 2]);
        // The left half covers the old t[0] .. t[4], so its middle is the old t[2] with P2 and D2,
        // and its end is the old middle. With t[k] = k / 8 its even parameters are 0, 0.125, 0.25,
        // 0.375 and 0.5. Nothing known is evaluated again.
        fit->Pm = P2, fit->Dm = D2, fit->P1 = saved[1], fit->D1 = saved[4];
        const int left = HR_CubicNurbFitter(fit, depth + 1, max_depth);
        int rc = left;
        // A negative code from the left half skips the right one and travels up, which stops the
        // levels above as well.
        if (left >= 0) {
            for (int k = 0; k <= 4; k++)
                fit->t[2 * k] = saved_t[4 + k];
            for (int k = 0; k < 4; k++)
                fit->t[2 * k + 1] = 0.5 * (fit->t[2 * k] + fit->t[2 * k + 2]);
            fit->P0 = saved[1], fit->D0 = saved[4];
            fit->Pm = P6, fit->Dm = D6;
            fit->P1 = saved[2], fit->D1 = saved[5];
            rc = Combine(left, HR_CubicNurbFitter(fit, depth + 1, max_depth));
        }
        // P2, D2, P6 and D6 live in this call's work vector, so the record must not point at them
        // after the return. At depth 0 the domain test below also reads t[0] and t[8].
        std::memcpy(fit->t, saved_t, sizeof saved_t);
        fit->P0 = saved[0], fit->Pm = saved[1], fit->P1 = saved[2];
        fit->D0 = saved[3], fit->Dm = saved[4], fit->D1 = saved[5];
        fit->depth = depth;
        result = rc;
    } else {
        if (result == 0 && !accepted)
            result = 1;
        result = AppendSpan(fit, B1, B2, result);
    }

    if (depth == 0 && result != HR_ILLEGAL_INPUT && result != HR_OUT_OF_MEMORY) {
        if (fit->cv_count == 0) {
            HR_ERROR("HR_CubicNurbFitter: cv_count = 0");
            return -5;
        }
        const int n = fit->cv_count;
        // A failed shrink leaves the old block valid, so it is kept and no error is raised.
        double* cvs = static_cast<double*>(std::realloc(fit->cvs, sizeof(double) * size_t(n) * d));
        if (cvs)
            fit->cvs = cvs;
        double* knots =
            static_cast<double*>(std::realloc(fit->knots, sizeof(double) * (size_t(n) + 2)));
        if (knots)
            fit->knots = knots;
        fit->capacity = n;
        // knots[2] and knots[n - 1] bound the domain of an order 4 curve. Bezier spans choose
        // their own knot lengths, so their last knot need not be t[8]; the domain is then set to
        // t[0] .. t[8].
        if (fit->knots[2] != fit->t[0] || fit->knots[n - 1] != fit->t[8])
            HR_SetKnotDomain(fit->t[0], fit->t[8], 4, n, fit->knots);
    }
    return result;
}

// A fresh fit record over the nine parameters t, its end and middle
// values (in ends) evaluated. 0, or -1 when the function failed there.
static int StartFit(HR_CubicFit* fit, std::vector<double>* ends, int dim, HR_FitFunc func,
                    HR_FitCompare compare, void* context, const double* t, double tolerance,
                    int check_count, const double* check_t, int hermite)
{
    // The record points into ends, which must outlive the fit and not be resized. The record
    // itself must come in zeroed: its arrays, cv_count and capacity are not set here, and Grow
    // reallocates from null.
    ends->assign(6 * size_t(dim), 0.0);
    fit->dim = dim;
    fit->func = func;
    fit->compare = compare;
    fit->context = context;
    std::memcpy(fit->t, t, sizeof fit->t);
    double* const p[6] = {ends->data(),           ends->data() + dim,     ends->data() + 2 * dim,
                          ends->data() + 3 * dim, ends->data() + 4 * dim, ends->data() + 5 * dim};
    fit->P0 = p[0], fit->Pm = p[1], fit->P1 = p[2];
    fit->D0 = p[3], fit->Dm = p[4], fit->D1 = p[5];
    fit->tolerance = tolerance;
    fit->check_count = check_count > 0 ? check_count : 0;
    fit->check_t = check_count > 0 ? check_t : nullptr;
    fit->hermite = hermite;
    if (Evaluate(fit, t[0], fit->P0, fit->D0) != 0 || Evaluate(fit, t[4], fit->Pm, fit->Dm) != 0 ||
        Evaluate(fit, t[8], fit->P1, fit->D1) != 0)
        return -1;
    return 0;
}

int HR_NurbFitToFunction(int dim, HR_FitFunc func, void* context, int hermite, const double* t,
                         int max_it, double tolerance, int check_count, const double* check_t,
                         HR_Nurb* nurb)
{
    // Falling parameters are put in rising order, fitted, and the result turned round. The curve
    // is examined even after a negative code, because it can be filled then.
    if (t && nurb && t[8] < t[0]) {
        double r[9];
        for (int i = 0; i < 9; i++)
            r[i] = t[8 - i];
        const int rc = HR_NurbFitToFunction(dim, func, context, hermite, r, max_it, tolerance,
                                            check_count, check_t, nurb);
        if (nurb->cv_count > 0 && nurb->cv && nurb->knot)
            HR_ReverseNurb(nurb);
        return rc;
    }
    if (nurb)
        std::memset(nurb, 0, sizeof *nurb);
    HR_ILLEGAL_IF_TEXT(!nurb || !func || !t || dim < 1 || max_it < 0 || !(tolerance >= 0.0),
                       "!nurb || !func || !t || dim < 1 || max_it < 0 || tolerance < 0.0");
    for (int i = 1; i < 9; i++)
        HR_ILLEGAL_IF_TEXT(!(t[i - 1] < t[i]), "t[i-1] >= t[i]");
    HR_ILLEGAL_IF(check_count > 0 && !check_t);

    HR_CubicFit fit = {};
    std::vector<double> ends;
    if (StartFit(&fit, &ends, dim, func, nullptr, context, t, tolerance, check_count, check_t,
                 hermite) != 0) {
        HR_ERROR("HR_NurbFitToFunction: function evaluator failed.");
        return -1;
    }
    const int rc = HR_CubicNurbFitter(&fit, 0, max_it);
    if (rc < 0)
        HR_ERROR("HR_NurbFitToFunction: HR_CubicNurbFitter() failed");
    // With fewer than 4 points there is no cubic, and nurb stays zeroed. Otherwise nurb is filled
    // even when rc is negative, so a caller has arrays to release after some failures, as
    // HR_NurbFitToNurb does.
    if (fit.cv_count < 4 || rc == HR_OUT_OF_MEMORY) {
        std::free(fit.cvs);
        std::free(fit.knots);
        return rc;
    }
    HR_FillNurb(dim, 0, 4, fit.cv_count, fit.cvs, fit.knots, nurb);
    return rc;
}

// ----- helices -------------------------------------------------------------

static int HelixPoint(void* context, double s, double* P, double* D)
{
    const HR_Helix* h = static_cast<const HR_Helix*>(context);
    // s counts turns, so pitch is the rise, slope the change of radius and rate the angle per
    // turn. D is the derivative by s: the radius change along the radial direction, the turning
    // across it and the rise along Z.
    const double z = h->pitch * s, r = h->r0 + h->slope * s, a = h->rate * s;
    const double c = std::cos(a), sn = std::sin(a);
    for (int k = 0; k < 3; k++) {
        const double radial = c * h->X[k] + sn * h->Y[k];
        P[k] = h->O[k] + z * h->Z[k] + r * radial;
        if (D)
            D[k] = h->slope * radial + r * h->rate * (-sn * h->X[k] + c * h->Y[k]) +
                   h->pitch * h->Z[k];
    }
    return 0;
}

static int SetHelixFrame(const double* AxisStart, const double* AxisDirection,
                         const double* StartPoint, double pitch, double turn_count, double r0,
                         double r1, HR_Helix* h)
{
    HR_ILLEGAL_IF(!AxisStart || !AxisDirection || !StartPoint || !h);
    HR_ILLEGAL_IF(turn_count == 0.0);
    HR_ILLEGAL_IF(r0 == 0.0 && r1 == 0.0 && pitch == 0.0);
    // A helix of more turns than this would need millions of spans.
    HR_ILLEGAL_IF_TEXT(!(std::fabs(turn_count) <= 100000.0), "fabs(turn_count) > 100000.0");
    HR_ILLEGAL_IF_TEXT(!std::isfinite(pitch) || !std::isfinite(r0) || !std::isfinite(r1),
                       "pitch, r0 or r1 not finite");
    std::memcpy(h->O, AxisStart, sizeof h->O);
    double L = HR_LengthVector(3, AxisDirection);
    HR_ILLEGAL_IF_TEXT(!(L > 0.0) || !std::isfinite(L), "Length(Z) <= 0");
    for (int k = 0; k < 3; k++)
        h->Z[k] = AxisDirection[k] / L;
    double V[3];
    for (int k = 0; k < 3; k++)
        V[k] = StartPoint[k] - AxisStart[k];
    // Taking away the part along the axis leaves the direction from the axis to StartPoint, which
    // becomes X. Its length is not used, as the radius comes from r0; a StartPoint on the axis
    // leaves nothing and is refused.
    const double along = HR_DotProduct(3, V, h->Z);
    for (int k = 0; k < 3; k++)
        V[k] -= along * h->Z[k];
    L = HR_LengthVector(3, V);
    HR_ILLEGAL_IF_TEXT(!(L > 0.0) || !std::isfinite(L), "Length(X) <= 0");
    for (int k = 0; k < 3; k++)
        h->X[k] = V[k] / L;
    double len = 0.0;
    HR_CrossProduct(h->Z, h->X, h->Y, &len);
    L = HR_LengthVector(3, h->Y);
    HR_ILLEGAL_IF_TEXT(!(L > 0.0), "Length(Y) <= 0");
    for (int k = 0; k < 3; k++)
        h->Y[k] /= L;
    // The sign of turn_count goes into rate alone, while s runs from 0 up to T. For turn_count
    // -2.5, r0 1 and r1 2, T is 2.5, slope 0.4 and rate -2 pi.
    const double T = std::fabs(turn_count);
    h->pitch = pitch;
    h->r0 = r0;
    h->slope = (r1 - r0) / T;
    h->rate = turn_count > 0.0 ? 2.0 * M_PI : -2.0 * M_PI;
    return 0;
}

// Nine parameters k T / 8 and the check parameters i T / ceil(10 T) when
// there are at least 11 of them.
static void HelixParameters(double T, double* t, std::vector<double>* check)
{
    for (int k = 0; k <= 8; k++)
        t[k] = k * T / 8.0;
    t[8] = T;
    // At T = 8 the nine parameters are whole turns at one and the same angle, so they say little
    // about the turns between. The 80 check parameters then lie 0.1 apart, ten to a turn. One turn
    // or less gets none.
    const double n = std::ceil(10.0 * T);
    if (n >= 11.0) {
        const int count = int(n);
        check->resize(size_t(count));
        for (int i = 0; i < count; i++)
            (*check)[i] = i * T / n;
    }
}

int HR_NurbHelix(const double* AxisStart, const double* AxisDirection, const double* StartPoint,
                 double pitch, double turn_count, double r0, double r1, double tolerance,
                 HR_Nurb* helix)
{
    if (!helix)
        return -1;
    std::memset(helix, 0, sizeof *helix);
    HR_Helix h = {};
    if (SetHelixFrame(AxisStart, AxisDirection, StartPoint, pitch, turn_count, r0, r1, &h) != 0)
        return -1;
    const double T = std::fabs(turn_count);
    // Depth d allows spans of T / 2^d turns, and this d brings them to an eighth of a turn or
    // less. For T = 1000, log2(4000) rounds up to 12, so d is 13. Short helices are raised to 10
    // levels.
    int depth = int(std::ceil(std::log2(4.0 * T))) + 1;
    depth = std::clamp(depth, 10, 40);
    double t[9];
    std::vector<double> check;
    HelixParameters(T, t, &check);
    const int rc = HR_NurbFitToFunction(3, HelixPoint, &h, 1, t, depth, tolerance,
                                        int(check.size()), check.data(), helix);
    return rc < 0 ? -2 : rc;
}

namespace {

struct TorusHelix {
    const HR_Torus* torus;
    double N;
};

}  // namespace

// Point and angle partials of the torus at major angle u and minor angle
// v, placed by the torus's transform.
static int HR_EvTorus(const HR_Torus* torus, double u, double v, double* P, double* Pu,
                      double* Pv)
{
    // du and dv are the partials in the torus's own coordinates; being directions, they go through
    // the vector transform and not the point one. Pu and Pv are written without a test, so callers
    // must supply both.
    const double R = torus->maj_radius, r = torus->min_radius;
    const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
    const double p[3] = {cu * (R + r * cv), su * (R + r * cv), r * sv};
    const double du[3] = {-su * (R + r * cv), cu * (R + r * cv), 0.0};
    const double dv[3] = {-cu * r * sv, -su * r * sv, r * cv};
    if (HR_Xform3DPoint(torus->xform, p, P) != 0)
        return -1;
    HR_Xform3DVector(torus->xform, du, Pu);
    HR_Xform3DVector(torus->xform, dv, Pv);
    return 0;
}

static int TorusHelixPoint(void* context, double s, double* P, double* D)
{
    const TorusHelix* c = static_cast<const TorusHelix*>(context);
    double Pu[3], Pv[3];
    // s counts turns around the tube, while the major angle goes round once over s = 0 .. N. With
    // N = 10, s = 5 is half way round the torus. D follows by the chain rule with the factors 2 pi
    // / N and 2 pi.
    if (HR_EvTorus(c->torus, s * 2.0 * M_PI / c->N, 2.0 * M_PI * s, P, Pu, Pv) != 0)
        return -1;
    if (D)
        for (int k = 0; k < 3; k++)
            D[k] = 2.0 * M_PI / c->N * Pu[k] + 2.0 * M_PI * Pv[k];
    return 0;
}

int HR_NurbTorusHelix(const HR_Torus* pTorus, int turn_count, double tolerance, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF_TEXT(!(pNurb != NULL), "(pNurb != NULL) failed");
    std::memset(pNurb, 0, sizeof *pNurb);
    HR_ILLEGAL_IF_TEXT(!(pTorus != NULL), "(pTorus != NULL) failed");
    HR_ILLEGAL_IF_TEXT(!(turn_count > 0), "(turn_count > 0) failed");
    HR_ILLEGAL_IF_TEXT(!(tolerance > 0.0), "(tolerance > 0.0) failed");
    HR_ILLEGAL_IF_TEXT(!(turn_count <= 100000), "(turn_count <= 100000) failed");
    TorusHelix c = {pTorus, double(turn_count)};
    double t[9];
    std::vector<double> check;
    HelixParameters(c.N, t, &check);
    const int depth = std::min(6 * turn_count, 32);
    return HR_NurbFitToFunction(3, TorusHelixPoint, &c, 1, t, depth, tolerance,
                                int(check.size()), check.data(), pNurb);
}

// ----- refits of curves ------------------------------------------------------

namespace {

struct NurbPointContext {
    const HR_Nurb* nurb;
    double t1;  // the derivative is taken from the left here
    int span;
};

}  // namespace

static int NurbPoint(void* context, double t, double* P, double* D)
{
    NurbPointContext* c = static_cast<NurbPointContext*>(context);
    // At the upper end the derivative is taken from the left. If the interval ends at a kink, the
    // right side would give the tangent of the next piece.
    const int rc = D ? HR_EvNurb1Der(c->nurb, c->span, t, t == c->t1 ? -1 : 1, P, D)
                     : HR_EvNurbPoint(c->nurb, c->span, t, P);
    if (rc < 0)
        return rc;
    c->span = rc;
    return 0;
}

static void FreeArrays(HR_Nurb* c)
{
    std::free(c->cv);
    std::free(c->knot);
    std::memset(c, 0, sizeof *c);
}

int HR_NurbFitToNurb(const HR_Nurb* nurb, double t0, double t1, double tolerance,
                     double cos_tolerance, int set_domain, HR_Nurb* nurbfit)
{
    HR_ILLEGAL_IF(!nurb || !nurbfit || t0 == t1);
    std::memset(nurbfit, 0, sizeof *nurbfit);
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(nurb) || !std::isfinite(t0) || !std::isfinite(t1),
                       HR_NURB_INVALID_TEXT);
    const double lo = std::fmin(t0, t1), hi = std::fmax(t0, t1);
    HR_ILLEGAL_IF_TEXT(lo < nurb->knot[nurb->order - 2] || nurb->knot[nurb->cv_count - 1] < hi,
                       "t0 < nurb->knot[nurb->order-2] || nurb->knot[nurb->cv_count-1] < t1");

    if (cos_tolerance > -1.0) {
        // A positive k is the index of the knot at the kink, and a negative one a failure. Passing
        // -1 skips the search, which is how the calls below mark the part without kinks.
        const int k = HR_FindNurbKink(nurb, lo, hi, cos_tolerance);
        if (k > 0) {
            // The first kink above lo splits the request: the part on lo's
            // side has no kink, the other may have more.
            const double tk = nurb->knot[k];
            HR_Nurb a = {}, b = {};
            int ca, cb;
            // With kinks at 3 and 7 in 0 .. 10, the first split is at 3 and the call for 3 .. 10
            // splits again at 7. For a falling request, t0 .. tk is the high side that may hold
            // more kinks. Either way a ends where b starts, as the join needs.
            if (t0 < t1) {
                ca = HR_NurbFitToNurb(nurb, t0, tk, tolerance, -1.0, set_domain, &a);
                cb = HR_NurbFitToNurb(nurb, tk, t1, tolerance, cos_tolerance, set_domain, &b);
            } else {
                ca = HR_NurbFitToNurb(nurb, t0, tk, tolerance, cos_tolerance, set_domain, &a);
                cb = HR_NurbFitToNurb(nurb, tk, t1, tolerance, -1.0, set_domain, &b);
            }
            // A failure outranks a warning, and a warning outranks success: 1 and 0 give 1, -1 and
            // 1 give -1.
            int rc = std::min(ca, cb) != 0 ? std::min(ca, cb) : std::max(ca, cb);
            if (a.cv && b.cv) {
                const HR_Nurb* parts[2] = {&a, &b};
                const int jc = HR_JoinNurbs(2, parts, 1, 1, nurbfit);
                if (jc < 0) {
                    FreeArrays(nurbfit);
                    rc = -1;
                }
            } else if (rc >= 0) {
                rc = -1;
            }
            FreeArrays(&a);
            FreeArrays(&b);
            return rc;
        }
        if (k < 0)
            return -1;
    }

    const int reversed = t1 < t0;
    const double a = lo, b = hi;
    double params[9], L = 0.0;
    const double s[9] = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1};
    int polygon = 0;
    // Equal arc lengths spread the nine samples evenly along the curve. When they cannot be found,
    // even steps in the parameter are used and the control polygon supplies the length.
    if (HR_ArcLengthPointsOnNurb(nurb, a, b, 9, s, 0.0001, params, &L) < 0) {
        for (int k = 0; k < 9; k++)
            params[k] = a + s[k] * (b - a);
        if (set_domain) {
            HR_LengthNurbPolygon(nurb, &L);
            polygon = 1;
        }
    }
    // The ends are set exactly, because NurbPoint tests t against t1 for equality and a rounded
    // value would take the derivative from the other side.
    params[0] = a;
    params[8] = b;
    NurbPointContext ctx = {nurb, b, 0};
    // The interior knots are the check parameters, as the curve's pieces meet there. For order 4
    // with 10 points they are knot[3] to knot[8], 10 - 4 = 6 of them; a single Bezier has none.
    const int rc = HR_NurbFitToFunction(nurb->dim, NurbPoint, &ctx, 0, params, 40, tolerance,
                                        nurb->cv_count - nurb->order, nurb->knot + nurb->order - 1,
                                        nurbfit);
    if (rc < 0) {
        FreeArrays(nurbfit);
        return -1;
    }
    if (reversed)
        HR_ReverseNurb(nurbfit);
    if (!set_domain)
        return rc;
    if (polygon) {
        // L measured the polygon of the entire source curve, even when a part was fitted, so the
        // fit's own polygon may lower it.
        double Lf = 0.0;
        if (HR_LengthNurbPolygon(nurbfit, &Lf) == 0)
            L = std::fmin(L, Lf);
    }
    // A domain that already runs from 0 to within 0.1 percent of L is left alone: with L = 10, an
    // end at 10.005 stays. A zero L would make an empty domain and is not applied.
    if (!(!reversed && a == 0.0 && std::fabs(L - b) <= 0.001 * L) && L > 0.0)
        HR_SetKnotDomain(0.0, L, nurbfit->order, nurbfit->cv_count, nurbfit->knot);
    return rc;
}

namespace {

// The curves fitted together: each maps x in 0 .. 1 onto its interval.
struct Family {
    int count;
    const HR_Nurb* const* nurb;
    std::vector<double> a, b;
    std::vector<int> span;
    double tolerance;
};

}  // namespace

static int evfam(void* context, double x, double* P, double* D)
{
    Family* f = static_cast<Family*>(context);
    // The curves' coordinates are laid end to end, so two curves in 3 dimensions are fitted as one
    // curve in 6.
    int offset = 0;
    for (int i = 0; i < f->count; i++) {
        const HR_Nurb* c = f->nurb[i];
        // This form gives exactly b at x = 1, which the equality test after it relies on; a + x (b
        // - a) could miss b by rounding.
        const double u = (1.0 - x) * f->a[i] + x * f->b[i];
        const int side = u == f->b[i] ? -1 : 1;
        const int rc = D ? HR_EvNurb1Der(c, f->span[i], u, side, P + offset, D + offset)
                         : HR_EvNurbPoint(c, f->span[i], u, P + offset);
        if (rc < 0)
            return rc;
        f->span[i] = rc;
        if (D)
            for (int k = 0; k < c->dim; k++)
                D[offset + k] *= f->b[i] - f->a[i];
        offset += c->dim;
    }
    return 0;
}

static int CompareFamily(void* context, const double* F, const double* B)
{
    const Family* f = static_cast<const Family*>(context);
    // Each curve has to meet the tolerance by itself. Two curves that are each off by 0.8 of it
    // pass, although their joint distance would be 1.13 of it.
    const double t2 = f->tolerance * f->tolerance;
    int offset = 0;
    for (int i = 0; i < f->count; i++) {
        if (!HR_IsNearPoint(f->nurb[i]->dim, F + offset, B + offset, t2))
            return 1;
        offset += f->nurb[i]->dim;
    }
    return 0;
}

int HR_NurbFitToNurbs(int count, const HR_Nurb* const* nurb, const double* t, double tolerance,
                      double angle_tolerance, HR_Nurb* nurbfit)
{
    HR_ILLEGAL_IF(count < 1 || !nurb || tolerance <= 0.0 || angle_tolerance < 0.0 || !nurbfit);
    Family f;
    f.count = count;
    f.nurb = nurb;
    f.tolerance = tolerance;
    f.span.assign(size_t(count), 0);
    int n = 0;
    for (int i = 0; i < count; i++) {
        HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(nurb[i]), HR_NURB_INVALID_TEXT);
        double s0, s1;
        HR_GetNurbDomain(nurb[i], &s0, &s1);
        double a = s0, b = s1;
        // t holds two ends per curve, and null means the full domains. nurbfit is cleared after
        // this loop, so refused input leaves it as it was.
        if (t) {
            a = t[2 * i];
            b = t[2 * i + 1];
            HR_ILLEGAL_IF_TEXT(!(a < b), "t[2*i] >= t[2*i+1]");
            HR_ILLEGAL_IF_TEXT(a < s0, "t[2*i] < s0");
            HR_ILLEGAL_IF_TEXT(b > s1, "t[2*i+1] > s1");
        }
        f.a.push_back(a);
        f.b.push_back(b);
        n += nurb[i]->dim;
    }
    std::memset(nurbfit, 0, sizeof *nurbfit);

    HR_CubicFit fit = {};
    std::vector<double> ends, check(49);
    double t9[9];
    for (int i = 0; i < 49; i++)
        check[i] = 0.02 * (i + 1);
    for (int k = 0; k <= 8; k++)
        t9[k] = k / 8.0;
    // Hermite mode keeps x as the knot parameter, so at the same x the fit's coordinates
    // correspond to (1 - x) a + x b on each curve.
    if (StartFit(&fit, &ends, n, evfam, CompareFamily, &f, t9, tolerance, 49, check.data(), 1) !=
        0) {
        HR_ERROR("evfam() return code < 0 in HR_NurbFitToNurbs");
        return -1;
    }
    const int rc = HR_CubicNurbFitter(&fit, 0, 40);
    if (rc < 0) {
        std::free(fit.cvs);
        std::free(fit.knots);
        return -1;
    }
    HR_FillNurb(n, 0, 4, fit.cv_count, fit.cvs, fit.knots, nurbfit);
    return rc;
}

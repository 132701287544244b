// KNOT.cpp: knot vectors (domains, span search, tolerances, periodic
// vectors, redundant knots) and knot insertion on curves: the de Boor step,
// span-to-Bezier conversion, clamping, Boehm insertion, trimming and moving
// the seam of a closed curve.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"

// Knot vectors here hold order + cv_count - 2 values, with the domain running from knot[order-2]
// to knot[cv_count-1]. Span s is the window of 2*order-2 knots starting at knot[s] together with
// order vertices starting at cv[s]; a span lookup picks that window, and the de Boor step or the
// single knot insertion then rewrites it in place. Clamping, trimming, multiple insertion and
// moving the seam are built from those two operations plus array shifts. Vertices are treated as
// cvdim plain numbers, so a rational weight is blended like a coordinate.
static const char* const hr_source = "KNOT";

// With order 4 and 7 vertices there are 9 knots and the domain is knot[2] to knot[6]; the knots
// outside it only shape the end spans. Either output may be null when the caller needs one end.
int HR_GetKnotDomain(int order, int cv_count, const double* knot, double* t0, double* t1)
{
    // Callers check their vectors; an unusable one is still not read.
    if (order < 2 || cv_count < order || !knot)
        return HR_ILLEGAL_INPUT;
    if (t0)
        *t0 = knot[order - 2];
    if (t1)
        *t1 = knot[cv_count - 1];
    return HR_SUCCESS;
}

// Returns i with knot[i] <= t < knot[i+1], so inside a run of equal knots it gives the last one.
// Below the first knot the result is -1, exactly on the last knot n-1, and beyond it n. For 0 0 1
// 1 2 3 and t = 1 the result is 3. The knots must not decrease.
int HR_SearchKnots(const double* knot, int n, double t)
{
    if (n < 1 || !knot || t < knot[0])
        return -1;
    if (t >= knot[n - 1])
        return t == knot[n - 1] ? n - 1 : n;
    if (t < knot[1])
        return 0;
    if (t >= knot[n - 2])
        return n - 2;
    // The search keeps knot[lo] <= t < knot[hi]. Both ends first slide inward over copies of the
    // end knots, which a clamped vector has many of.
    int lo = 0, hi = n - 1;
    while (lo + 1 < hi && knot[lo + 1] == knot[0])
        lo++;
    while (hi - 1 > lo && knot[hi - 1] == knot[n - 1])
        hi--;
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        if (knot[mid] <= t) {
            lo = mid;
            // Moving to the end of the run keeps the promise that the returned index is the last
            // copy, and shortens the search when knots repeat.
            while (lo + 1 < hi && knot[lo + 1] == knot[lo])
                lo++;
        } else {
            hi = mid;
            while (hi - 1 > lo && knot[hi - 1] == knot[hi])
                hi--;
        }
    }
    return lo;
}

// The result is relative to the domain start, so the caller uses knot + span and cv + span as its
// window. At an interior knot, side < 0 picks the span ending at t and other sides the one
// starting there: order 2, knots 0 1 2, t = 1 gives 0 or 1. A t outside the domain is clamped to
// the first or last span.
int HR_GetKnotSpan(int order, int cv_count, const double* knot, double t, int side,
                   int span_hint, int* span)
{
    HR_ILLEGAL_IF(order < 2 || cv_count < order || !knot || !span);
    const int hinted = hr_hinted_span(order, cv_count, knot, t, side, span_hint);
    if (hinted >= 0) {
        *span = hinted;
        return HR_SUCCESS;
    }
    *span = 0;
    const double* k = knot + order - 2;
    const int n = cv_count - order + 2;
    int h = 0;
    if (span_hint >= 1 && span_hint <= cv_count - order) {
        // The hint is moved back to the first copy of its knot, so that the part of the vector
        // searched starts or ends on a run boundary.
        h = span_hint;
        while (h > 0 && k[h] == k[h - 1])
            h--;
    }
    int offset = 0, m = n;
    if (h > 0) {
        if (k[h] <= t) {
            // When t sits on the hinted knot and the left span is wanted, the search must include
            // the knot before it; otherwise the backward walk below would have nowhere to go.
            if (side < 0 && k[h] == t)
                h--;
            offset = h;
            m = n - h;
        } else {
            m = h + 1;
        }
    }
    const double* r = k + offset;
    int i = HR_SearchKnots(r, m, t);
    if (i < 0) {
        i = 0;
    } else if (i >= m - 1) {
        // Reached when t is at or past the last knot searched; m - 2 starts the last interval, so
        // the domain end belongs to the last span.
        i = m - 2;
    } else if (side < 0) {
        while (i > 0 && t == r[i])
            i--;
    }
    *span = offset + i;
    return HR_SUCCESS;
}

// Knots in the left part are scaled from the old start and the rest from the old end, so both new
// ends come out exactly t0 and t1 with no rounding. Mapping 0..4 to 10..12 gives s = 0.5: knot 1
// becomes 10 + 0.5 and knot 3 becomes 12 - 0.5.
int HR_SetKnotDomain(double t0, double t1, int order, int cv_count, double* knot)
{
    HR_ILLEGAL_IF(t0 == t1 || order < 2 || cv_count < order || !knot);
    // The old ends are copied first because the loop overwrites them while later knots still need
    // them.
    const double k0 = knot[order - 2], k1 = knot[cv_count - 1];
    HR_ILLEGAL_IF(k0 == k1);
    const double s = (t1 - t0) / (k1 - k0);
    int span = 0;
    HR_GetKnotSpan(order, cv_count, knot, 0.5 * (k0 + k1), 1, 0, &span);
    const int split = order - 2 + span;
    const int count = order + cv_count - 2;
    for (int i = 0; i < count; i++)
        knot[i] = i <= split ? t0 + (knot[i] - k0) * s : t1 + (knot[i] - k1) * s;
    return HR_SUCCESS;
}

// The tolerance is the largest over neighbouring distinct knots, so it grows with the size of the
// parameters: knots 0 1 give 2 * HR_EPSILON, knots 99 100 give 200 * HR_EPSILON. A decreasing pair
// returns -1 and a vector of equal knots -2, with the output left at 0.
int HR_GetKnotTolerance(int order, int cv_count, const double* aKnot, double* pTolerance)
{
    if (pTolerance)
        *pTolerance = 0.0;
    HR_ILLEGAL_IF(order < 2 || cv_count < order || !aKnot || !pTolerance);
    const int count = order + cv_count - 2;
    double tol = 0.0;
    for (int i = 1; i < count; i++) {
        const double k0 = aKnot[i - 1], k1 = aKnot[i];
        if (k1 == k0)
            continue;
        if (k1 < k0) {
            HR_ERROR("HR_GetKnotTolerance: decreasing knot vector.");
            return -1;
        }
        const double d = (std::fabs(k0) + std::fabs(k1) + (k1 - k0)) * HR_EPSILON;
        if (d > tol)
            tol = d;
    }
    if (!(tol > 0.0)) {
        HR_ERROR("HR_GetKnotTolerance: all knots are equal.");
        return -2;
    }
    *pTolerance = tol;
    return HR_SUCCESS;
}

// Counts the run of exactly equal neighbours around index i; no tolerance is applied, so nearly
// equal knots count as different. A bad index gives 0.
int HR_GetKnotMultiplicity(int knot_count, const double* knot, int i)
{
    if (!knot || i < 0 || i >= knot_count)
        return 0;
    int a = i, b = i;
    while (a > 0 && knot[a - 1] == knot[i])
        a--;
    while (b + 1 < knot_count && knot[b + 1] == knot[i])
        b++;
    return b - a + 1;
}

// Each value is compared with the largest so far, not with its neighbour, so a dip and the climb
// back add nothing: 0 2 1 2 3 counts 2.
int HR_CountIncreases(const double* values, int n)
{
    if (!values || n < 2)
        return 0;
    int count = 0;
    double top = values[0];
    for (int i = 1; i < n; i++) {
        if (values[i] > top) {
            top = values[i];
            count++;
        }
    }
    return count;
}

// Counts over the domain knots alone, so repeated end knots and full interior runs add no empty
// spans.
int HR_GetSpanCount(int order, int cv_count, const double* knot)
{
    HR_ILLEGAL_IF(order<2 || cv_count<order || !knot);
    return HR_CountIncreases(knot + order - 2, cv_count - order + 2);
}

// Negating while swapping keeps the order non-decreasing: 0 1 3 becomes -3 -1 0. For an odd count
// the middle knot meets itself and is negated once, because both writes use its old value.
int HR_ReverseKnots(int order, int cv_count, double* aKnot)
{
    const int i = order + cv_count - 2;
    HR_ILLEGAL_IF(i < 1 || !aKnot);
    for (int a = 0, b = i - 1; a <= b; a++, b--) {
        const double ka = aKnot[a];
        aKnot[a] = -aKnot[b];
        aKnot[b] = -ka;
    }
    return HR_SUCCESS;
}

// A vector is periodic when the 2*order - 4 gaps around the domain start match the gaps m knots
// later, m being the number of knot intervals in the domain. Order 2, or fewer than order + 2
// vertices, gives 0.
int HR_IsPeriodicKnotVector(int order, int cv_count, const double* aKnot)
{
    HR_ILLEGAL_IF(order <= 1 || cv_count < order || !aKnot);
    if (order < 3 || cv_count < order + 2)
        return 0;
    const int m = cv_count - order + 1;
    double tol = std::fabs(aKnot[order - 1] - aKnot[order - 3]) * HR_SQRT_EPSILON;
    const double t2 = std::fabs(aKnot[cv_count - 1] - aKnot[order - 2]) * HR_EPSILON;
    if (t2 > tol)
        tol = t2;
    for (int j = 0; j <= 2 * order - 5; j++) {
        const double a = aKnot[j + 1] - aKnot[j];
        const double b = aKnot[m + j + 1] - aKnot[m + j];
        // Written as a negated comparison so that a NaN gap also answers not periodic.
        if (!(std::fabs(a - b) <= tol))
            return 0;
    }
    return 1;
}

// Rewrites the knots outside the domain from the gaps at the opposite end; the domain itself
// stays. With order 4, 7 vertices and domain knots 0 1 3 6 10, the end continues 11 13 and the
// start is preceded by -7 -4. Order 2 has no knots outside the domain.
int HR_SetPeriodicKnots(int order, int cv_count, double* aKnot)
{
    HR_ILLEGAL_IF(order < 2 || cv_count < order || !aKnot);
    if (order == 2)
        return HR_SUCCESS;
    for (int j = 0; j <= order - 3; j++)
        aKnot[cv_count + j] = aKnot[cv_count - 1 + j] + (aKnot[order - 1 + j] - aKnot[order - 2 + j]);
    for (int j = 0; j <= order - 3; j++)
        aKnot[order - 3 - j] = aKnot[order - 2 - j] - (aKnot[cv_count - 1 - j] - aKnot[cv_count - 2 - j]);
    return HR_SUCCESS;
}

// Looks at the first interior knot, knot[order-1]. If it has multiplicity order - 1 and the end
// derivatives on both sides agree, one copy and the vertex on it are dropped. On success mult
// receives the length of the run that remains, which the caller uses to step to the next distinct
// knot; it stays 0 when there is no interior knot.
int HR_RemoveRedundantKnot(int cvdim, int order, int* cv_count, double* cv, double* knot,
                           int* mult)
{
    HR_ILLEGAL_IF(cvdim < 1 || order < 2 || !cv_count || *cv_count < order || !cv || !knot ||
                  !mult);
    *mult = 0;
    const int n = *cv_count;
    if (n == order)
        return HR_SUCCESS;
    HR_ILLEGAL_IF(knot[order-2] >= knot[order-1]);
    const int knot_count = order + n - 2;
    int m = HR_GetKnotMultiplicity(knot_count, knot, order - 1);
    *mult = m;
    if (m < order - 3)
        return HR_SUCCESS;
    HR_ILLEGAL_IF_TEXT(m >= order, "mult >= order");
    // The run must be followed by a knot: a run reaching the end of the
    // vector has no span after it.
    HR_ILLEGAL_IF_TEXT(order + m - 1 >= knot_count ||
                           knot[order + m - 2] >= knot[order + m - 1],
                       "knot[order + mult - 2] >= knot[order + mult - 1]");
    if (m != order - 1)
        return HR_SUCCESS;
    // With full multiplicity the derivative on each side is degree / span length times the last or
    // first vertex difference. Order 3 with lengths 1 and 2 and vertices 0 1 3 gives 2*1 and 1*2,
    // so there is no kink and the middle vertex can go.
    const double L1 = knot[order - 1] - knot[order - 2];
    const double L2 = knot[order + m - 1] - knot[order + m - 2];
    const double d1 = (order - 1) / L1, d2 = (order - 1) / L2;
    const double* P0 = cv + (order - 2) * cvdim;
    const double* P1 = P0 + cvdim;
    const double* P2 = P1 + cvdim;
    double kink = 0.0, size = 0.0;
    for (int i = 0; i < cvdim; i++) {
        kink += std::fabs(d2 * (P2[i] - P1[i]) - d1 * (P1[i] - P0[i]));
        size += std::fabs(P0[i]) + std::fabs(P1[i]) + std::fabs(P2[i]);
    }
    if (kink > HR_SQRT_EPSILON * size)
        return HR_SUCCESS;
    std::memmove(knot + order - 1, knot + order, sizeof(double) * (knot_count - order));
    std::memmove(cv + (order - 1) * cvdim, cv + order * cvdim,
                 sizeof(double) * (n - order) * cvdim);
    *cv_count = n - 1;
    *mult = order - 2;
    return HR_SUCCESS;
}

// Each pass hands over the curve from vertex i on as if it were a whole curve, so the next
// interior knot is always that curve's first. The condition i < n - order stops when one span is
// left. Removals made before an error are kept, since cv_count is written on every way out of the
// loop.
int HR_RemoveRedundantKnots(HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int cvdim = pNurb->dim + pNurb->is_rat, order = pNurb->order;
    int n = pNurb->cv_count, rc = HR_SUCCESS;
    for (int i = 0; n != order && i < n - order;) {
        int sub = n - i, mult = 0;
        rc = HR_RemoveRedundantKnot(cvdim, order, &sub, pNurb->cv + i * cvdim, pNurb->knot + i,
                                    &mult);
        n = sub + i;
        if (rc < 0 || mult < 1)
            break;
        i += mult;
    }
    pNurb->cv_count = n;
    return rc;
}

// ---- knot insertion ---------------------------------------------------------

static bool AllEqual(const double* k, int count)
{
    for (int i = 1; i < count; i++)
        if (k[i] != k[0])
            return false;
    return true;
}

// Rewrites one span window in place so that t becomes a fully repeated end: side > 0 keeps the
// part right of t, with the point at t in the first vertex; otherwise the part left of t is kept
// and the point lands in the last. With |side| > 1 the knots on the kept side are taken as all
// equal to end. Knots are not changed, so callers must store t themselves.
int HR_EvdeBoor(int cvdim, int order, double* cv, const double* knot, int side, double end,
                double t)
{
    const int deg = order - 1;
    if (order < 2 || cvdim < 1 || !cv || !knot)
        return -1;
    if (knot[order - 2] == knot[order - 1]) {
        HR_ERROR("HR_EvdeBoor: knots[degree-1] == knots[degree]");
        return -1;
    }
    // Left knots L = window knots 0 .. order-2, right knots R = order-1 ..
    // 2 order-3. Vertex i is the blossom of L[i..] and R[..i-1]; each level
    // replaces one knot by t on the side that is cut away.
    double stack_knots[32];
    std::vector<double> heap_knots;
    double* L = stack_knots;
    // Orders up to 17 fit the stack buffer. The copy is needed because end may overwrite one side
    // while the caller's knots stay constant.
    if (2 * deg > 32) {
        heap_knots.resize(2 * deg);
        L = heap_knots.data();
    }
    double* R = L + deg;
    for (int i = 0; i < deg; i++) {
        L[i] = knot[i];
        R[i] = knot[order - 1 + i];
    }
    if (side > 0) {
        // The window already ends in a full run at t, so its vertices are right as they are.
        if (knot[order - 2] == t && AllEqual(knot, order - 1))
            return 0;
        if (side > 1)
            for (int i = 0; i < deg; i++)
                R[i] = end;
        for (int r = 1; r <= deg; r++) {
            // Ascending order matters: V[i] needs V[i+1] from the previous level, not yet
            // overwritten. The other branch runs downward for the same reason.
            for (int i = 0; i <= deg - r; i++) {
                const double d = R[i] - L[i + r - 1];
                if (d == 0.0)
                    return -1;
                const double a = (R[i] - t) / d, b = 1.0 - a;
                double* V = cv + i * cvdim;
                for (int c = 0; c < cvdim; c++)
                    V[c] = a * V[c] + b * V[c + cvdim];
            }
        }
    } else {
        if (knot[order - 1] == t && AllEqual(knot + order - 1, order - 1))
            return 0;
        if (side < -1)
            for (int i = 0; i < deg; i++)
                L[i] = end;
        for (int r = 1; r <= deg; r++) {
            for (int i = deg; i >= r; i--) {
                const double d = R[i - r] - L[i - 1];
                if (d == 0.0)
                    return -1;
                const double a = (t - L[i - 1]) / d, b = 1.0 - a;
                double* V = cv + i * cvdim;
                for (int c = 0; c < cvdim; c++)
                    V[c] = b * V[c - cvdim] + a * V[c];
            }
        }
    }
    return 0;
}

// The second call passes -2 with t0 because the first has made t0 a full left end in the vertices
// but not in the knot array. Using the stored left knots there would blend with the wrong weights.
void HR_ConvertSpanToBezier(int cvdim, int order, double* cv, const double* knot, double t0,
                            double t1)
{
    HR_EvdeBoor(cvdim, order, cv, knot, 1, 0.0, t0);
    HR_EvdeBoor(cvdim, order, cv, knot, -2, t0, t1);
}

// Makes the start (side < 0) or the end of the curve a full-multiplicity knot without changing its
// shape or vertex count. The vertices must be recomputed before the outer knots are overwritten,
// since the step reads their old values. An end that is already clamped is left alone.
void HR_ClampNurbEnd(int side, HR_Nurb* pNurb)
{
    if (HR_NURB_INVALID(pNurb) || pNurb->order < 3)
        return;
    const int order = pNurb->order, n = pNurb->cv_count;
    const int cvdim = pNurb->dim + pNurb->is_rat;
    double* k = pNurb->knot;
    if (side < 0) {
        if (k[0] < k[order - 2]) {
            HR_EvdeBoor(cvdim, order, pNurb->cv, k, 1, 0.0, k[order - 2]);
            for (int i = 0; i <= order - 3; i++)
                k[i] = k[order - 2];
        }
    } else {
        const int last = order + n - 3;
        if (k[last] > k[n - 1]) {
            const int s = n - order;
            HR_EvdeBoor(cvdim, order, pNurb->cv + s * cvdim, k + s, -1, 0.0, k[n - 1]);
            for (int i = n; i <= last; i++)
                k[i] = k[n - 1];
        }
    }
}

// Inserts t once into a single window, which grows to order + 1 vertices and 2*order - 1 knots;
// the caller must have left that room. Order 3, knots 0 0 1 1, t = 0.5 gives knots 0 0 0.5 1 1,
// and each of the two inner vertices becomes the average of two old neighbours.
int HR_AddNurbKnotBohm(int cvdim, int order, double* cv, double* knot, double t)
{
    HR_ILLEGAL_IF(order < 2 || !knot || t < knot[order-2] || t > knot[order-1]);
    if (cvdim < 1 || !cv)
        return HR_ILLEGAL_INPUT;
    const int deg = order - 1;
    std::memcpy(cv + order * cvdim, cv + (order - 1) * cvdim, sizeof(double) * cvdim);
    const double mid = 0.5 * (knot[order - 2] + knot[order - 1]);
    // Running downward keeps V[i-1] at its old value until it has been used.
    for (int i = deg; i >= 1; i--) {
        const double kl = knot[i - 1], kr = knot[i + deg - 1];
        double a, b;
        // Form the smaller of the two fractions directly: from the nearer end.
        if (t > mid) {
            b = (kr - t) / (kr - kl);
            a = 1.0 - b;
        } else {
            a = (t - kl) / (kr - kl);
            b = 1.0 - a;
        }
        double* V = cv + i * cvdim;
        for (int c = 0; c < cvdim; c++)
            V[c] = b * V[c - cvdim] + a * V[c];
    }
    for (int i = 2 * order - 3; i >= order - 1; i--)
        knot[i + 1] = knot[i];
    knot[order - 1] = t;
    return HR_SUCCESS;
}

// Raises t to the asked multiplicity, capped at the degree, counting copies already there. Returns
// 0 after a change, 1 when enough copies exist, and a negative code on failure. Without the
// realloc flags the caller's arrays must already have room for the new knots and vertices.
int HR_AddNurbKnot(HR_Nurb* pNurb, int realloc_cv, int realloc_knot, int t_multiplicity,
                   double t)
{
    HR_ILLEGAL_IF_TEXT(!pNurb || t_multiplicity < 1, "!nurb || t_multiplicity < 1");
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int order = pNurb->order, deg = order - 1;
    const int cvdim = pNurb->dim + pNurb->is_rat;
    const int mult = t_multiplicity < deg ? t_multiplicity : deg;
    int s = 0;
    if (HR_GetKnotSpan(order, pNurb->cv_count, pNurb->knot, t, 1, 0, &s) < 0) {
        HR_ERROR("HR_AddNurbKnot: HR_GetKnotSpan() failed.");
        return -1;
    }
    double* knot = pNurb->knot;
    int cv_count = pNurb->cv_count;
    const int j = s + order - 2;
    const double tol = (std::fabs(t) + knot[j + 1] - knot[j]) * HR_EPSILON;
    HR_ILLEGAL_IF(t < knot[order-2]-tol);
    HR_ILLEGAL_IF(t > knot[cv_count-1]+tol);
    // Comparisons with NaN are false, so it slips through the range tests above and needs its own.
    if (!(t == t))
        return HR_ILLEGAL_INPUT;

    // At a domain end the knot is not inserted; the end is clamped, which needs full multiplicity
    // and adds no vertices.
    if (std::fabs(t - knot[order - 2]) <= tol) {
        if (knot[order - 2] == knot[order - mult - 1])
            return 1;
        if (mult < deg) {
            HR_ERROR("HR_AddNurbKnot: Cannot add value knot[order-2] with mult < degree.");
            return -2;
        }
        HR_ClampNurbEnd(-1, pNurb);
        return 0;
    }
    if (std::fabs(t - knot[cv_count - 1]) <= tol) {
        if (knot[cv_count - 1] == knot[cv_count + mult - 2])
            return 1;
        if (mult < deg) {
            HR_ERROR("HR_AddNurbKnot: Cannot add value knot[cv_count-1] with mult < degree.");
            return -3;
        }
        HR_ClampNurbEnd(1, pNurb);
        return 0;
    }
    int k = 0;
    if (j > order - 2 && std::fabs(t - knot[j]) <= tol) {
        t = knot[j];
        while (k < deg && j - k >= 0 && knot[j - k] == t)
            k++;
        // Moving back by the k existing copies gives a window whose left inner knot lies below t
        // and whose right knots begin with those copies, as the insertion step needs.
        s -= k;
    } else if (j < cv_count - 2 && std::fabs(t - knot[j + 1]) <= tol) {
        t = knot[j + 1];
        const int knot_count = order + cv_count - 2;
        while (k < deg && j + 1 + k < knot_count && knot[j + 1 + k] == t)
            k++;
    }
    if (mult <= k)
        return 1;

    // A periodic curve inserting near its ends must be made periodic again.
    int periodic_mode = 0;
    if (order > 2 && 2 * deg <= cv_count &&
        (t < knot[2 * deg - 2] || t > knot[cv_count - deg]) &&
        knot[0] != knot[order - 2] && knot[order + cv_count - 3] != knot[cv_count - 1] &&
        HR_IsClosedNurb(pNurb) == 2) {
        // Insertion rewrites vertices from s + 1 on. Mode 1 means it stays clear of the last deg
        // vertices, mode 2 that it stays clear of the first deg, and mode 3 that it reaches both
        // groups. The choice has to be made now, while the knots are still periodic.
        if (s < cv_count - 2 * order + 3)
            periodic_mode = 1;
        else if (s <= order - 3)
            periodic_mode = 3;
        else
            periodic_mode = 2;
    }

    const int n = mult - k;
    const int knot_count = order + cv_count - 2;
    if (realloc_knot) {
        double* p = static_cast<double*>(std::realloc(knot, sizeof(double) * (knot_count + n)));
        if (!p) {
            HR_ERROR("HR_AddNurbKnot");
            return HR_OUT_OF_MEMORY;
        }
        // The new pointer is stored at once because realloc may have freed the old block; a later
        // failure then still leaves the curve owning valid memory.
        pNurb->knot = knot = p;
    }
    if (realloc_cv) {
        double* p = static_cast<double*>(
            std::realloc(pNurb->cv, sizeof(double) * (cv_count + n) * cvdim));
        if (!p) {
            HR_ERROR("HR_AddNurbKnot");
            return HR_OUT_OF_MEMORY;
        }
        pNurb->cv = p;
    }
    double* cv = pNurb->cv;
    // Open a gap of n knots and vertices after the span window.
    const int knot_tail = s + 2 * order - 2, cv_tail = s + order;
    std::memmove(knot + knot_tail + n, knot + knot_tail,
                 sizeof(double) * (knot_count - knot_tail));
    std::memmove(cv + (cv_tail + n) * cvdim, cv + cv_tail * cvdim,
                 sizeof(double) * (cv_count - cv_tail) * cvdim);
    for (int i = 0; i < n; i++) {
        // The window advances by one after each insertion, so the copy of t just added becomes its
        // left inner knot and the gap is filled in order.
        if (HR_AddNurbKnotBohm(cvdim, order, cv + (s + i) * cvdim, knot + s + i, t) != 0) {
            HR_ERROR("HR_AddNurbKnot: HR_AddNurbKnotBohm() failed.");
            pNurb->cv_count = cv_count;
            return -4;
        }
        cv_count++;
    }
    pNurb->cv_count = cv_count;

    // The overlapping vertices are copied from the end that changed to the other one. When both
    // groups were touched there is no unchanged copy to follow, so the curve is clamped instead.
    if (periodic_mode == 1 || periodic_mode == 2) {
        HR_SetPeriodicKnots(order, cv_count, knot);
        const int shift = (cv_count - deg) * cvdim;
        if (periodic_mode == 1)
            std::memcpy(cv + shift, cv, sizeof(double) * deg * cvdim);
        else
            std::memcpy(cv, cv + shift, sizeof(double) * deg * cvdim);
    } else if (periodic_mode == 3) {
        HR_ClampNurbEnd(-1, pNurb);
        HR_ClampNurbEnd(1, pNurb);
    }
    return 0;
}

// Keeps the part left of t for side < 0 and the part right of t for side > 0. A cut that would
// leave nothing is rejected. The arrays keep their size and the kept part starts at their
// beginning.
int HR_TrimNurb(double t, int side, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(side == 0);
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    double t0 = 0.0, t1 = 0.0;
    if (HR_GetNurbDomain(pNurb, &t0, &t1) != 0) {
        HR_ERROR("HR_TrimNurb: can't get nurb domain.");
        return -1;
    }
    HR_ILLEGAL_IF(t < t0);
    HR_ILLEGAL_IF(t > t1);
    HR_ILLEGAL_IF(t == t0 && side < 0);
    HR_ILLEGAL_IF(t == t1 && side > 0);
    if (!(t == t))
        return HR_ILLEGAL_INPUT;
    const int order = pNurb->order, cvdim = pNurb->dim + pNurb->is_rat;
    int s = 0;
    // The span is looked up from the side that is kept; at an interior knot the other choice would
    // leave an empty piece.
    if (HR_GetKnotSpan(order, pNurb->cv_count, pNurb->knot, t, side < 0 ? -1 : 1, 0, &s) < 0) {
        HR_ERROR("HR_TrimNurb: can't find knot span.");
        return -2;
    }
    if (HR_EvdeBoor(cvdim, order, pNurb->cv + s * cvdim, pNurb->knot + s, side < 0 ? -1 : 1,
                    0.0, t) != 0) {
        HR_ERROR("HR_TrimNurb: de Boor algorithm failed at t");
        return -2;
    }
    double* k = pNurb->knot;
    if (side < 0) {
        pNurb->cv_count = order + s;
        for (int i = order + s - 1; i <= 2 * order + s - 3; i++)
            k[i] = t;
    } else {
        const int n = pNurb->cv_count;
        std::memmove(pNurb->cv, pNurb->cv + s * cvdim, sizeof(double) * (n - s) * cvdim);
        std::memmove(k, k + s, sizeof(double) * (order + n - 2 - s));
        for (int i = 0; i <= order - 2; i++)
            k[i] = t;
        pNurb->cv_count = n - s;
    }
    return HR_SUCCESS;
}

// Moves the seam of a closed curve to t. Returns 0 when it moved, 1 when t is the start, or its
// point lies within tolerance of the start point, and 2 when t is the end; for 1 and 2 the curve
// is untouched.
int HR_SetClosedNurbStart(double t, double tolerance, int realloc_cv, int realloc_knot,
                          HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    double t0 = 0.0, t1 = 0.0;
    if (HR_GetNurbDomain(pNurb, &t0, &t1) != 0) {
        HR_ERROR("HR_SetClosedNurbStart: can't get nurb domain.");
        return -1;
    }
    HR_ILLEGAL_IF(t < t0 || t > t1 || tolerance < 0.0);
    if (!(t == t) || !(tolerance == tolerance))
        return HR_ILLEGAL_INPUT;
    const int dim = pNurb->dim, cvdim = dim + pNurb->is_rat, order = pNurb->order;
    if (t0 < t && t < t1 && tolerance > 0.0) {
        std::vector<double> P(2 * dim);
        if (HR_EvNurbStartPoint(pNurb, P.data()) < 0 ||
            HR_EvNurbPoint(pNurb, 0, t, P.data() + dim) < 0) {
            HR_ERROR("HR_SetClosedNurbStart: can't evaluate nurb.");
            return -2;
        }
        if (HR_Distance(dim, P.data(), P.data() + dim) <= tolerance)
            t = t0;
    }
    if (t == t0)
        return 1;
    if (t == t1)
        return 2;
    // With both ends clamped and t at full multiplicity, cv[0], cv[s] and cv[n-1] lie on the
    // curve, so the vertex list can be cut at s and rejoined.
    HR_ClampNurbEnd(-1, pNurb);
    HR_ClampNurbEnd(1, pNurb);
    int s = -1;
    const int rc = HR_AddNurbKnot(pNurb, realloc_cv, realloc_knot, order - 1, t);
    if (rc >= 0)
        HR_GetKnotSpan(order, pNurb->cv_count, pNurb->knot, t, 1, 0, &s);
    const int n = pNurb->cv_count;
    if (rc < 0 || s < order - 1 || s > n - 2) {
        HR_ERROR("HR_SetClosedNurbStart: trouble adding knot at new start point.");
        return -3;
    }
    const int knot_count = order + n - 2;
    double* scratch =
        static_cast<double*>(std::malloc(sizeof(double) * (n * cvdim + knot_count)));
    if (!scratch) {
        HR_ERROR("HR_SetClosedNurbStart");
        return HR_OUT_OF_MEMORY;
    }
    double* cv = scratch;
    double* knot = scratch + n * cvdim;
    const double* old_cv = pNurb->cv;
    const double* old_knot = pNurb->knot;
    const double period = old_knot[n - 1] - old_knot[order - 2];
    // The last vertex is left out because on a closed curve it repeats cv[0], and cv[s] is written
    // at both ends, so the count stays n.
    int at = 0;
    for (int i = s; i <= n - 2; i++, at++)
        std::memcpy(cv + at * cvdim, old_cv + i * cvdim, sizeof(double) * cvdim);
    for (int i = 0; i <= s; i++, at++)
        std::memcpy(cv + at * cvdim, old_cv + i * cvdim, sizeof(double) * cvdim);
    at = 0;
    for (int i = s; i < knot_count; i++)
        knot[at++] = old_knot[i];
    // The knots before the new seam follow the old end, shifted by one period. Order 2, knots 0 1
    // 2 3, t = 1 gives 1 2 3 4, so the domain keeps its length and starts at t.
    for (int i = order - 1; i <= order + s - 2; i++)
        knot[at++] = old_knot[i] + period;
    std::memcpy(pNurb->cv, cv, sizeof(double) * n * cvdim);
    std::memcpy(pNurb->knot, knot, sizeof(double) * knot_count);
    std::free(scratch);
    return 0;
}

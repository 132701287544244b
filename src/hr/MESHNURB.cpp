// MESHNURB.cpp: flattening of NURB curves into polylines of parameters,
// points and unit tangents within angle, chord-height and length limits:
// spans become homogeneous Bezier pieces that are halved until flat, and a
// thinning pass drops the samples their neighbours' chord represents.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_interp.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_polyline.h"

static const char* const hr_source = "C:\\src\\hr\\MESHNURB.C";

// Relative shrink of a parameter interval that keeps samples at its ends
// out of the tests.
static const double kShrink = 1.490116119385e-8;
// A limit that is off.
static const double kOff = 1e300;
static const double kSqrt2 = 1.4142135623730951;
// Most samples one line piece or one uniform sampling may ask for: a
// tolerance far below the curve's size would otherwise run the heap dry
// one sample at a time.
static const int64_t kMaxSamples = 1 << 22;

static double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static void Unit3(const double* V, double* U)
{
    const double l = hr_length3(std::fabs(V[0]), std::fabs(V[1]), std::fabs(V[2]));
    for (int c = 0; c < 3; c++)
        U[c] = l > 0.0 ? V[c] / l : 0.0;
}

static double Square(double limit)
{
    return limit > 0.0 ? limit * limit : kOff;
}

// Appends one sample. Curves of more than three coordinates are flattened
// on their first three; their samples are evaluated in full.
static int AppendSample(const HR_Nurb* nurb, double t, const double* P, const double* T,
                        HR_Polyline* pl)
{
    if (nurb->dim <= 3)
        return HR_AppendPolyline(&t, P, T, pl);
    std::vector<double> Q;
    try {
        Q.assign(2 * size_t(nurb->dim), 0.0);
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: sample of a curve above three dimensions");
        return HR_OUT_OF_MEMORY;
    }
    double t0, t1;
    HR_GetKnotDomain(nurb->order, nurb->cv_count, nurb->knot, &t0, &t1);
    const int rc =
        HR_EvNurbUnitTangent(nurb, 0, t, t >= t1 ? -1 : 1, Q.data(), Q.data() + nurb->dim);
    if (rc < 0 && rc != -3)
        return rc;
    return HR_AppendPolyline(&t, Q.data(), Q.data() + nurb->dim, pl);
}

// Unit end tangent: from P toward the homogeneous point H (`toward`) or
// from H toward P. A point at infinity (weight 0) gives its own direction.
static void EndTangent(const double* P, const double* H, bool toward, double* T)
{
    double V[3];
    for (int c = 0; c < 3; c++) {
        const double d = H[3] != 0.0 ? H[c] / H[3] - P[c] : H[c];
        V[c] = toward ? d : -d;
    }
    Unit3(V, T);
}

// Halves the piece of n points at B[base] into the 2n - 1 points at
// B[free] and accepts it or recurses into the halves.
static int Subdivide(MB* mb, const HR_Nurb* nurb, int base, int n, int free, double s0,
                     double s1, const double* P0, const double* T0, const double* P1,
                     const double* T1, int d)
{
    const double* A = mb->B + 4 * size_t(base);
    double* H = mb->B + 4 * size_t(free);
    double* R = H + 4 * size_t(n - 1);
    // In place de Casteljau at 1/2: R ends as the right half; the left
    // half's points are the first of each level.
    std::memmove(R, A, sizeof(double) * 4 * size_t(n));
    std::memcpy(H, A, sizeof(double) * 4);
    for (int r = 1; r < n; r++) {
        for (int i = 0; i < n - r; i++)
            for (int c = 0; c < 4; c++)
                R[4 * i + c] = 0.5 * (R[4 * i + c] + R[4 * (i + 1) + c]);
        std::memcpy(H + 4 * r, R, sizeof(double) * 4);
    }
    const double* Hm = H + 4 * size_t(n - 1);
    const double wm = Hm[3];
    double M[3], Tm[3], V[3];
    for (int c = 0; c < 3; c++) {
        M[c] = Hm[c] / wm;
        V[c] = Hm[-4 + 3] * Hm[4 + c] - Hm[4 + 3] * Hm[-4 + c];
    }
    Unit3(V, Tm);
    const double mid = 0.5 * (s0 + s1);

    double D[3], MC[3];
    for (int c = 0; c < 3; c++) {
        D[c] = P1[c] - P0[c];
        MC[c] = M[c] - 0.5 * (P0[c] + P1[c]);
    }
    const double L2 = Dot3(D, D);
    const double chord2 = std::min(mb->max_chord_squared, mb->chord_ratio_squared * L2);
    bool accept = mb->pPolyline->count < mb->point_limit && L2 > 0.0 &&
                  L2 < mb->max_length_squared && wm > 0.0 && Dot3(T0, T1) >= mb->cos_angle &&
                  Dot3(T0, Tm) >= mb->cos_angle && Dot3(T1, Tm) >= mb->cos_angle;
    if (accept) {
        const double pr = Dot3(MC, D);
        accept = std::fabs(pr) <= 0.25 * L2 && Dot3(MC, MC) - pr * pr / L2 <= chord2;
    }
    if (accept && d == 0) {
        // The control polygon of both halves must run along the chord.
        double last = 0.0;
        for (int q = 1; accept && q < 2 * n - 2; q++) {
            const double* Q = H + 4 * size_t(q);
            if (!(Q[3] > 0.0)) {
                accept = false;
                break;
            }
            double W[3];
            for (int c = 0; c < 3; c++)
                W[c] = Q[c] / Q[3] - P0[c];
            const double pr = Dot3(W, D);
            accept = pr >= last && pr <= L2 && Dot3(W, W) - pr * pr / L2 <= chord2;
            last = pr;
        }
    }
    HR_Polyline* pl = mb->pPolyline;
    if (accept)
        return AppendSample(nurb, s1, P1, T1, pl);
    const int next = free + 2 * n - 1;
    if (mb->Blength < next + 2 * n || d >= mb->depth_limit) {
        const int rc = AppendSample(nurb, mid, M, Tm, pl);
        return rc != 0 ? rc : AppendSample(nurb, s1, P1, T1, pl);
    }
    const int rc = Subdivide(mb, nurb, free, n, next, s0, mid, P0, T0, M, Tm, d + 1);
    if (rc != 0)
        return rc;
    return Subdivide(mb, nurb, free + n - 1, n, next, mid, s1, M, Tm, P1, T1, d + 1);
}

// Flattens the Bezier piece of `order` homogeneous points at the start of
// B, which runs over s0 .. s1 of the curve.
static int FlattenSpan(MB* mb, const HR_Nurb* nurb, int order, double s0, double s1,
                       int add_start)
{
    HR_CHECK_RETURN(order < 2 || 3 * order > mb->Blength, "order < 2 || 3*order > pMB->Blength",
                    HR_ILLEGAL_INPUT);
    double* B = mb->B;
    for (int i = 0; i < 4 * order; i++)
        HR_CHECK_RETURN(!std::isfinite(B[i]), "!isfinite(B)", HR_ILLEGAL_INPUT);
    // A zero end point is a common factor t (or 1 - t) of the homogeneous
    // piece: divide it out, one degree each time.
    auto zero = [](const double* X) { return !X[0] && !X[1] && !X[2] && !X[3]; };
    while (order >= 2 && zero(B)) {
        const int deg = order - 1;
        for (int j = 0; j < deg; j++)
            for (int c = 0; c < 4; c++)
                B[4 * j + c] = B[4 * (j + 1) + c] * deg / (j + 1);
        order--;
    }
    while (order >= 2 && zero(B + 4 * (order - 1))) {
        const int deg = order - 1;
        for (int j = 0; j < deg; j++)
            for (int c = 0; c < 4; c++)
                B[4 * j + c] *= double(deg) / (deg - j);
        order--;
    }
    HR_CHECK_RETURN(order < 2, "order < 2", HR_ILLEGAL_INPUT);
    double* E = B + 4 * (order - 1);
    if (B[3] < 0.0 && E[3] < 0.0)
        for (int i = 0; i < 4 * order; i++)
            B[i] = -B[i];
    // Written so that a NaN weight fails too.
    HR_CHECK_RETURN(!(B[3] > 0.0) || !(E[3] > 0.0), "B[0][3] <= 0.0 || B[order-1][3] <= 0.0",
                    HR_ILLEGAL_INPUT);
    double P0[3], P1[3], T0[3], T1[3];
    for (int c = 0; c < 3; c++) {
        P0[c] = B[c] / B[3];
        P1[c] = E[c] / E[3];
    }
    if (order == 2) {
        double D[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
        Unit3(D, T0);
        Unit3(D, T1);
    } else {
        EndTangent(P0, B + 4, true, T0);
        EndTangent(P1, E - 4, false, T1);
    }
    HR_Polyline* pl = mb->pPolyline;
    if (add_start) {
        const int rc = AppendSample(nurb, s0, P0, T0, pl);
        if (rc != 0)
            return rc;
    }
    if (order > 2)
        return Subdivide(mb, nurb, 0, order, order, s0, s1, P0, T0, P1, T1, 0);
    // A line: evenly spaced samples keep the pieces within the length limit.
    const double L2 = HR_DistanceSquared(3, P0, P1);
    if (L2 > mb->max_length_squared) {
        const double pieces = std::ceil(hr_sqrt(L2 / mb->max_length_squared));
        if (!(pieces <= double(kMaxSamples))) {
            HR_ERROR("OUT_OF_MEMORY: max_length gives too many samples");
            return HR_OUT_OF_MEMORY;
        }
        const int n = int(pieces);
        for (int i = 1; i < n; i++) {
            const double f = double(i) / n;
            double P[3];
            for (int c = 0; c < 3; c++)
                P[c] = P0[c] + f * (P1[c] - P0[c]);
            const int rc = AppendSample(nurb, s0 + f * (s1 - s0), P, T1, pl);
            if (rc != 0)
                return rc;
        }
    }
    return AppendSample(nurb, s1, P1, T1, pl);
}

// Shared argument checks; sets the polyline's dim and the interval.
static int Validate(const HR_Nurb* pNurb, HR_Polyline* pPolyline, double* t0, double* t1)
{
    HR_ILLEGAL_IF(!pPolyline || pPolyline->dim < 0 || pPolyline->count < 0);
    HR_CHECK_RETURN(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT, HR_ILLEGAL_INPUT);
    HR_ILLEGAL_IF(pPolyline->dim > 0 && pPolyline->dim != pNurb->dim);
    pPolyline->dim = pNurb->dim;
    double d0, d1;
    HR_GetKnotDomain(pNurb->order, pNurb->cv_count, pNurb->knot, &d0, &d1);
    if (!(*t0 < *t1 && *t0 >= d0 && *t1 <= d1)) {
        *t0 = d0;
        *t1 = d1;
    }
    HR_ILLEGAL_IF(!(*t0 < *t1));
    return 0;
}

// The point and unit tangent of the curve at t (dim doubles each).
static int EvSample(const HR_Nurb* nurb, double t, double t1, double* P, double* T)
{
    const int rc = HR_EvNurbUnitTangent(nurb, 0, t, t >= t1 ? -1 : 1, P, T);
    if (rc == -3) {
        std::fill(T, T + nurb->dim, 0.0);
        return 0;
    }
    return rc < 0 ? rc : 0;
}

static int Uniform(const HR_Nurb* pNurb, double t0, double t1, int add_start, int n_spans,
                   int n_sub, double angle, double chord_ratio, double max_chord,
                   double max_length, HR_Polyline* pl)
{
    HR_ILLEGAL_IF(n_spans < 1 || n_sub < 1 || int64_t(n_spans) * n_sub > kMaxSamples);
    const int N = n_spans * n_sub, dim = pNurb->dim;
    std::vector<double> s, t, P, T;
    HR_Polyline group = {};
    try {
        s.resize(size_t(N) + 1);
        t.resize(size_t(N) + 1);
        P.resize(size_t(dim));
        T.resize(size_t(dim));
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_NurbToPolylineUniform");
        return HR_OUT_OF_MEMORY;
    }
    for (int i = 0; i < N; i++)
        s[i] = double(i) / N;
    s[N] = 1.0;
    const double tol = std::clamp(0.05 / (N + 1), 1e-5, 0.01);
    int rc = HR_ArcLengthPointsOnNurb(pNurb, t0, t1, N + 1, s.data(), tol, t.data(), nullptr);
    if (rc < 0) {
        HR_ERROR("HR_NurbToPolylineUniform: HR_ArcLengthPointsOnNurb() failed");
        return rc;
    }
    if (n_sub < 2) {
        for (int i = add_start ? 0 : 1; i <= N; i++) {
            if (i > 0 && !(t[i] > t[i - 1]))
                continue;
            if ((rc = EvSample(pNurb, t[i], t1, P.data(), T.data())) != 0 ||
                (rc = HR_AppendPolyline(&t[i], P.data(), T.data(), pl)) != 0)
                return rc;
        }
        return 0;
    }
    // Groups of n_sub steps sharing their end samples, each thinned alone
    // and appended as a tail, which needs the target's three arrays.
    if (pl->capacity <= 0 && (rc = HR_ReservePolyline(pl->count + N + 1, pl)) != 0)
        return rc;
    HR_InitPolyline(dim, &group);
    if ((rc = HR_ReservePolyline(n_sub + 1, &group)) != 0)
        return rc;
    for (int g = 0; g < n_spans && rc == 0; g++) {
        group.count = 0;
        for (int i = g * n_sub; i <= (g + 1) * n_sub && rc == 0; i++)
            if ((rc = EvSample(pNurb, t[i], t1, P.data(), T.data())) == 0)
                rc = HR_AppendPolyline(&t[i], P.data(), T.data(), &group);
        if (rc != 0)
            break;
        const int removed =
            HR_ThinPolyline(angle, chord_ratio, max_chord, max_length, 0, group.count, &group);
        if (removed < 0)
            rc = removed;
        else
            rc = HR_AppendPolylineTail(pl, &group, g == 0 && add_start ? 0 : 1);
    }
    HR_FreePolyline(&group);
    return rc;
}

int HR_NurbToPolylineUniform(const HR_Nurb* pNurb, double t0, double t1, int add_start,
                             int n_spans, int n_sub, double angle, double chord_ratio,
                             double, double max_chord, double max_length,
                             HR_Polyline* pPolyline)
{
    const int rc = Validate(pNurb, pPolyline, &t0, &t1);
    if (rc != 0)
        return rc;
    return Uniform(pNurb, t0, t1, add_start, n_spans, n_sub, angle, chord_ratio, max_chord,
                   max_length, pPolyline);
}

int HR_NurbToPolyline(const HR_Nurb* pNurb, double t0, double t1, int add_start, int n_spans,
                      int n_sub, double angle, double chord_ratio, double aspect,
                      double max_chord, double max_length, HR_Polyline* pPolyline)
{
    int rc = Validate(pNurb, pPolyline, &t0, &t1);
    if (rc != 0)
        return rc;
    if (n_spans > 0)
        return Uniform(pNurb, t0, t1, add_start, n_spans, std::max(n_sub, 1), angle,
                       chord_ratio, max_chord, max_length, pPolyline);
    aspect = aspect < 1.0 ? 0.0 : std::max(aspect, kSqrt2);

    MB mb = {};
    mb.cos_angle = angle > 0.0 && angle < M_PI ? std::cos(angle) : 0.0;
    mb.chord_ratio_squared = Square(chord_ratio);
    mb.max_chord_squared = Square(max_chord);
    mb.max_length_squared = Square(max_length);
    // Sixteen halvings (65,536 pieces of a span): six, as the format's own
    // flattener had, end a quarter circle at 128 pieces, and the pieces of
    // the last halving were taken unchecked beyond a chord limit finer
    // than a tenth of a thousandth of the radius.
    mb.depth_limit = 16;
    mb.point_limit = INT_MAX;
    mb.pPolyline = pPolyline;
    for (int n = 512; n >= 128 && !mb.B; n /= 2) {
        mb.B = static_cast<double*>(std::malloc(sizeof(double) * 4 * size_t(n)));
        mb.Blength = mb.B ? n : 0;
    }
    if (!mb.B) {
        HR_ERROR("OUT_OF_MEMORY: MB.B = NULL");
        return HR_OUT_OF_MEMORY;
    }
    HR_Polyline* pl = pPolyline;
    const int first_new = pl->count, order = pNurb->order, dim = pNurb->dim;
    const int cvdim = dim + pNurb->is_rat, d3 = std::min(dim, 3);
    int flattened = 0;
    if (3 * order > mb.Blength) {
        std::free(mb.B);
        HR_ERROR("ILLEGAL INPUT: order < 2 || 3*order > pMB->Blength");
        return HR_ILLEGAL_INPUT;
    }
    for (int s = 0; s <= pNurb->cv_count - order && rc == 0; s++) {
        const double k0 = pNurb->knot[order - 2 + s], k1 = pNurb->knot[order - 1 + s];
        const double tol = (k1 - k0) * kShrink;
        if (k0 + tol >= t1)
            break;
        if (!(k1 > k0 && k1 - tol > t0))
            continue;
        for (int i = 0; i < order; i++) {
            const double* V = pNurb->cv + size_t(s + i) * cvdim;
            double* X = mb.B + 4 * i;
            X[0] = X[1] = X[2] = 0.0;
            for (int c = 0; c < d3; c++)
                X[c] = V[c];
            X[3] = pNurb->is_rat ? V[dim] : 1.0;
        }
        const double a = std::max(k0, t0), b = std::min(k1, t1);
        HR_ConvertSpanToBezier(4, order, mb.B, pNurb->knot + s, a, b);
        rc = FlattenSpan(&mb, pNurb, order, a, b, flattened == 0 ? add_start : 0);
        flattened++;
    }
    std::free(mb.B);
    if (rc != 0)
        return rc;
    if (pl->count > first_new && flattened > 1) {
        const int removed = HR_ThinPolyline(angle, chord_ratio, max_chord, max_length, first_new,
                                            pl->count, pl);
        if (removed < 0)
            return removed;
    }
    if (aspect >= 1.0 && pl->count - first_new >= 2) {
        HR_Polyline tail = *pl;
        tail.P += size_t(first_new) * dim;
        tail.count -= first_new;
        int lo = 0, hi = 0;
        double L = 0.0;
        HR_ExtremePolylineSegments(&tail, &lo, &hi);
        HR_LengthPolyline(&tail, &L);
        const double* P = tail.P;
        const double a = HR_Distance(dim, P + size_t(lo) * dim, P + size_t(lo + 1) * dim);
        const double b = HR_Distance(dim, P + size_t(hi) * dim, P + size_t(hi + 1) * dim);
        if (a > 0.0 && aspect * a < b) {
            const double step = aspect >= 2.0 ? aspect * a : a;
            const int n_sub = int(std::min(std::floor(aspect), double(kMaxSamples)));
            // One tiny segment must not ask for millions of samples.
            const double spans = std::min(std::ceil(L / step), double(kMaxSamples / n_sub));
            pl->count = first_new;
            rc = Uniform(pNurb, t0, t1, add_start, std::max(int(spans), 1), n_sub, angle,
                         chord_ratio, max_chord, max_length, pl);
            if (rc != 0)
                return rc;
        }
    }
    return HR_CompactPolyline(pl);
}

// Whether the chord from sample i to sample j represents the samples
// between them.
namespace {
struct ThinLimits {
    double cos_angle, chord_ratio_squared, max_chord_squared, max_length_squared;
};
}  // namespace

static bool ChordFits(const HR_Polyline* pl, const ThinLimits& lim, int i, int j)
{
    const int dim = pl->dim, d3 = std::min(dim, 3);
    if (pl->t && pl->t[i] >= pl->t[j])
        return true;
    auto P = [&](int k, double* X) {
        X[0] = X[1] = X[2] = 0.0;
        for (int c = 0; c < d3; c++)
            X[c] = pl->P[size_t(k) * dim + c];
    };
    auto T = [&](int k, double* X) {
        X[0] = X[1] = X[2] = 0.0;
        for (int c = 0; c < d3; c++)
            X[c] = pl->T[size_t(k) * dim + c];
    };
    double Pi[3], Pj[3], Ti[3], Tj[3], D[3];
    P(i, Pi);
    P(j, Pj);
    if (pl->T) {
        T(i, Ti);
        T(j, Tj);
        if (!(Dot3(Ti, Tj) >= lim.cos_angle))
            return false;
    }
    for (int c = 0; c < 3; c++)
        D[c] = Pj[c] - Pi[c];
    const double L2 = Dot3(D, D);
    if (!(L2 <= lim.max_length_squared))
        return false;
    const double chord2 = std::min(lim.max_chord_squared, lim.chord_ratio_squared * L2);
    double lo = 0.0, hi = 0.0;
    if (pl->t) {
        const double shrink = (pl->t[j] - pl->t[i]) * kShrink;
        lo = pl->t[i] + shrink;
        hi = pl->t[j] - shrink;
    }
    for (int k = i + 1; k < j; k++) {
        if (pl->t && !(pl->t[k] > lo && pl->t[k] < hi))
            continue;
        if (pl->T) {
            double Tk[3];
            T(k, Tk);
            if (!(Dot3(Ti, Tk) >= lim.cos_angle && Dot3(Tk, Tj) >= lim.cos_angle))
                return false;
        }
        double W[3];
        P(k, W);
        for (int c = 0; c < 3; c++)
            W[c] -= Pi[c];
        const double pr = Dot3(W, D);
        if (!(pr > 0.0 && pr < L2 && Dot3(W, W) - pr * pr / L2 <= chord2))
            return false;
    }
    return true;
}

int HR_ThinPolyline(double angle, double chord_ratio, double max_chord, double max_length,
                    int first, int end, HR_Polyline* pPolyline)
{
    HR_ILLEGAL_IF(!pPolyline || !pPolyline->P || pPolyline->dim < 1 || first < 0 ||
                  end > pPolyline->count);
    HR_Polyline* pl = pPolyline;
    if (end - first < 3)
        return 0;
    ThinLimits lim;
    lim.cos_angle = angle > 0.0 && angle < 0.5 * M_PI ? std::cos(angle) : 0.0;
    lim.chord_ratio_squared = Square(chord_ratio);
    lim.max_chord_squared = Square(max_chord);
    lim.max_length_squared = Square(max_length);
    std::vector<char> gone;
    try {
        gone.assign(size_t(end - first), 0);
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_ThinPolyline");
        return HR_OUT_OF_MEMORY;
    }
    int removed = 0;
    for (int i = first; i < end - 2;) {
        int good = i + 1;
        for (int j = i + 2; j < end && ChordFits(pl, lim, i, j); j++)
            good = j;
        for (int k = i + 1; k < good; k++)
            gone[k - first] = 1;
        removed += good - i - 1;
        i = good;
    }
    if (removed == 0)
        return 0;
    const size_t dim = size_t(pl->dim);
    int w = first;
    for (int r = first; r < pl->count; r++) {
        if (r < end && gone[r - first])
            continue;
        if (w != r) {
            if (pl->t)
                pl->t[w] = pl->t[r];
            std::memcpy(pl->P + w * dim, pl->P + r * dim, sizeof(double) * dim);
            if (pl->T)
                std::memcpy(pl->T + w * dim, pl->T + r * dim, sizeof(double) * dim);
        }
        w++;
    }
    pl->count = w;
    return removed;
}

// nk_crv_edit: dragging a curve by one of its points. At a parameter t the
// one or two control points that influence C(t) most are chosen, and the
// linear maps from the wanted point X (and derivative D or tangent T) to
// those control points are set up once; every mouse move then only
// evaluates the maps. A tangent-continuous join at an adjacent knot of
// full multiplicity is kept so by turning the control point beyond it.
// Rational splines are edited in homogeneous form; weights never change.
#include "app/app.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Lets a caller pull on one point of a spline and rewrites one or two control points in place so
// that the curve follows. BeginCurveEdit reduces the object to a single spline and hands it to
// BeginSplineEdit, which solves for the linear maps and keeps them in a record; UpdateCurveEdit
// evaluates them for each drag and EndCurveEdit closes the session. The record holds bare pointers
// into the spline's nodes, so the spline must not be freed or rebuilt in between. A rational
// spline stays homogeneous all that time, until FreeSplineEdit turns it back.
static const double kEps = 2.220446049250313e-16;       // 2^-52
static const double kSqrtEps = 1.4901161193847656e-08;  // 2^-26

// ---- knots and basis functions ----------------------------------------------------

int KnotMultiplicity(const double* knots, int lo, int hi, int index)
{
    // An index outside lo..hi counts as multiplicity 0, which the callers reject with k < 1. Knots
    // count as equal only when they are exactly equal; no tolerance is applied.
    if (index < lo || index > hi)
        return 0;
    int k = 1;
    for (int i = index - 1; i >= lo && knots[i] == knots[index]; --i)
        ++k;
    for (int i = index + 1; i <= hi && knots[i] == knots[index]; ++i)
        ++k;
    return k;
}

int FindKnotSpan(const double* knots, int lo, int hi, double t, int* span)
{
    if (t < knots[lo]) {
        *span = lo - 1;
        return 0;
    }
    // The last knot itself already falls here and yields hi, which is no span at all, so
    // BeginSplineEdit treats both curve ends before it calls.
    if (t >= knots[hi]) {
        *span = hi;
        return 0;
    }
    // The last of the equal knots at the start, the first at the end.
    int a = lo, b = hi;
    while (a < b && knots[a + 1] == knots[lo])
        ++a;
    while (b > a && knots[b - 1] == knots[hi])
        --b;
    // Keeps knots[a] <= t < knots[b]. Equality moves a to the right, so a repeated inner knot
    // gives its last copy: for knots 0 1 1 2 and t = 1, a goes 0, 1, 2 and the span is [1, 2).
    while (b - a > 1) {
        const int mid = (a + b) / 2;
        if (t < knots[mid])
            b = mid;
        else
            a = mid;
    }
    *span = a;
    return 0;
}

// The basis function of degree p ending at knots[i + 1] by the Cox-de Boor
// recursion; the degree-0 functions are closed on the left (right_closed 0)
// or on the right.
static int basis(const double* knots, int p, int i, double t, bool right_closed, double* value)
{
    *value = 0.0;
    if (p < 0)
        return -1;
    const int j0 = i - p;  // the function's first knot
    double N[64];
    // N needs p + 1 slots, and a function whose first knot lies before the array has no value.
    if (p + 1 > 64 || j0 < 0)
        return -1;
    for (int k = 0; k <= p; ++k) {
        const double a = knots[j0 + k], b = knots[j0 + k + 1];
        N[k] = (right_closed ? (a < t && t <= b) : (a <= t && t < b)) ? 1.0 : 0.0;
    }
    // Raises the degree in place: N[k] is overwritten while N[k + 1] still holds the lower degree,
    // so k must ascend.
    for (int q = 1; q <= p; ++q)
        for (int k = 0; k + q <= p; ++k) {
            const int j = j0 + k;
            const double d1 = knots[j + q] - knots[j];
            const double d2 = knots[j + q + 1] - knots[j + 1];
            double v = 0.0;
            // A zero knot difference drops its term, the usual 0/0 = 0 rule at repeated knots. For
            // knots 0 0 1, p = 1 and t = 0.25 only the second term is left: (1 - 0.25) / 1 = 0.75.
            if (d1 != 0.0)
                v += (t - knots[j]) / d1 * N[k];
            if (d2 != 0.0)
                v += (knots[j + q + 1] - t) / d2 * N[k + 1];
            N[k] = v;
        }
    *value = N[0];
    return 0;
}

// With spans closed on the left, each function is 0 at the very last knot; the end of the curve
// therefore needs SplineBasisLeft.
int SplineBasisRight(const double* knots, int p, int i, double t, double* value)
{
    return basis(knots, p, i, t, false, value);
}

int SplineBasisLeft(const double* knots, int p, int i, double t, double* value)
{
    return basis(knots, p, i, t, true, value);
}

// Fills 2m + n + 1 knots and m + n control point pointers, for which the caller provides the room.
// The pointers lead into the nodes themselves, so writing through them changes the spline.
int GetSplineKnotsAndCVs(NK_SPLINE* bs, double* knots, double** cvs)
{
    if (!bs || !bs->node0 || !knots || !cvs)
        return -2;
    const int m = bs->m, n = bs->n;
    NK_NODE* nd = bs->node0;
    // The first stored knot sits m - 1 nodes before node0, while the control points start at node0
    // itself.
    for (int i = 0; i < m - 1 && nd; ++i)
        nd = nd->prev;
    for (int i = 0; i < 2 * m + n - 1; ++i, nd = nd->next) {
        if (!nd || !nd->t)
            return -2;
        knots[i + 1] = *nd->t;
    }
    // The outermost knot on either side has no node and repeats its neighbour. With m = 3 and n =
    // 2, 7 knots are read and 9 returned.
    knots[0] = knots[1];
    knots[2 * m + n] = knots[2 * m + n - 1];
    nd = bs->node0;
    for (int i = 0; i < m + n; ++i, nd = nd->next) {
        if (!nd || !nd->Pw)
            return -2;
        cvs[i] = nd->Pw;
    }
    // Multiplying by the weight gives the homogeneous form; rat = -1 records that, so a second
    // call does not multiply again and FreeSplineEdit knows to undo it.
    if (bs->rat == 1) {
        for (int i = 0; i < m + n; ++i)
            for (int c = 0; c < bs->dim; ++c)
                cvs[i][c] *= cvs[i][bs->dim];
        bs->rat = -1;
    }
    return 0;
}

// ---- one spline -------------------------------------------------------------------

static void mark_box_invalid(NK_MMBOX* box)
{
    if (box && box->min && box->max) {
        box->min[0] = 1.0;
        box->max[0] = -1.0;
    }
}

static double dot(const double* a, const double* b, int d)
{
    double s = 0;
    for (int i = 0; i < d; ++i)
        s += a[i] * b[i];
    return s;
}

int BeginSplineEdit(NK_SPLINE* S, double t, SplineEditRecord** out, int* editable, double* X,
                    double* D, double* T)
{
    if (!out || !S)
        return -1;
    *out = nullptr;
    const int m = S->m, n = S->n, d = S->dim;
    // The arrays N and dN hold 32 values, enough for the m + 1 basis values of degree 31, and
    // points are kept in three coordinates.
    if (n < 1 || m < 2 || m > 31 || d < 2 || d > 3)
        return -1;
    S->ctype = 0;
    S->form = 0;
    mark_box_invalid(S->box);
    // Cached data about the spline's shape goes stale with the edit.
    nk_sub_free_all(&S->sub);

    std::vector<double> U(size_t(2 * m + n + 1));
    std::vector<double*> P(size_t(m + n));
    if (GetSplineKnotsAndCVs(S, U.data(), P.data()) != 0)
        return -2;
    const double* B = U.data() + m;  // the knots of the spans, B[0] .. B[n]

    int span;
    // A t beyond either end is first put into the end span; the snapping below then decides
    // whether it is close enough to be accepted.
    if (t <= B[0]) {
        span = 0;
    } else if (t >= B[n]) {
        span = n - 1;
    } else {
        int i = 0;
        if (FindKnotSpan(U.data(), m, m + n, t, &i) != 0)
            return -3;
        span = i - m;
    }
    if (span < 0 || span > n - 1)
        return -4;
    // A NaN fails the comparisons above and still ends up in some span, so it has to be caught
    // here.
    if (!std::isfinite(t) || (t > B[0] && t < B[n] && (t < B[span] || t > B[span + 1])))
        return -5;

    // Snapping to a knot within the point tolerance measured along the curve.
    bool at_end = false;
    const double a = B[span], b = B[span + 1];
    double Pt[3], Dt[3];
    if (t <= a + 0.5 * (b - a)) {
        if (nk_eval1_1(a, S, Pt, Dt) < 0)
            return -6;
        const double speed = std::sqrt(dot(Dt, Dt, d));
        // Turns the distance tolerance into a parameter tolerance: at speed 10 a distance of 0.001
        // is 0.0001 in t. Where the derivative vanishes the knot tolerance stands in.
        const double eps = speed > 0 ? nk_tol.dist / speed : nk_tol.knot;
        // Inside the curve a <= t already holds, so this can only refuse a t too far before the
        // start.
        if (t < a - eps)
            return -7;
        if (t <= a + eps) {
            const int k = KnotMultiplicity(U.data(), m, m + n, m + span);
            if (k < 1 || k > m)
                return -8;
            t = a;
        }
    } else {
        if (nk_eval1_1_l(b, S, Pt, Dt) < 0)
            return -6;
        const double speed = std::sqrt(dot(Dt, Dt, d));
        const double eps = speed > 0 ? nk_tol.dist / speed : nk_tol.knot;
        if (t > b + eps)
            return -9;
        if (t >= b - eps) {
            const int k = KnotMultiplicity(U.data(), m, m + n, m + span + 1);
            if (k < 1 || k > m)
                return -10;
            t = b;
            // A point snapped to b belongs to the next span that is not empty, so the k equal
            // knots are skipped. With B = 0 1 1 1 2 and t near 1 from below, span 0 becomes 0 + 3,
            // the span [1, 2]. At the last knot there is none, and the basis closed on the right
            // takes over.
            if (span < n - 1)
                span = std::min(span + k, n - 1);
            else
                at_end = true;
        }
    }

    // Basis values and their derivatives for the control points span + i.
    double N[32], dN[32];
    for (int i = 0; i <= m; ++i) {
        const int j = span + i;  // control point j has support [U[j], U[j + m + 1])
        if ((at_end ? SplineBasisLeft : SplineBasisRight)(U.data(), m, j + m, t, &N[i]) != 0)
            return -1;
        // The derivative is m times the difference of two functions of degree m - 1, lo starting
        // at U[j] and hi at U[j + 1], each divided by the length of its support.
        double lo = 0, hi = 0;
        (at_end ? SplineBasisLeft : SplineBasisRight)(U.data(), m - 1, j + m - 1, t, &lo);
        (at_end ? SplineBasisLeft : SplineBasisRight)(U.data(), m - 1, j + m, t, &hi);
        const double d1 = U[size_t(j + m)] - U[size_t(j)];
        const double d2 = U[size_t(j + m + 1)] - U[size_t(j + 1)];
        dN[i] = (d1 != 0 ? m / d1 * lo : 0.0) - (d2 != 0 ? m / d2 * hi : 0.0);
    }
    double w = 1.0, dw = 0.0;
    // The curve point is the sum of N[i] * Pw[i] over w. Folding -dw / w * N[i] into dN makes the
    // derivative the sum of dN[i] * Pw[i] over w too, so both are linear in the homogeneous
    // control points. As the weights stay fixed, w and dw hold for the whole drag.
    if (S->rat) {
        w = 0.0;
        for (int i = 0; i <= m; ++i) {
            w += N[i] * P[size_t(span + i)][d];
            dw += dN[i] * P[size_t(span + i)][d];
        }
        if (w == 0.0)
            return -6;
        for (int i = 0; i <= m; ++i)
            dN[i] -= dw / w * N[i];
    }

    double Xt[3] = {0, 0, 0}, Dv[3] = {0, 0, 0};
    if (nk_eval1_1(t, S, Xt, Dv) < 0)
        return -6;
    // The zeroed record matters: empty slots of moved, both join flags and keep_length rely on
    // starting at 0.
    SplineEditRecord* r = (SplineEditRecord*)calloc(1, sizeof(SplineEditRecord));
    if (!r)
        return -1;
    r->spline = S;
    r->dim = d;
    memcpy(r->point, Xt, sizeof Xt);
    memcpy(r->derivative, Dv, sizeof Dv);
    // The tangent starts as the full derivative, not scaled to unit length.
    memcpy(r->tangent, Dv, sizeof Dv);
    for (int i = 0; i < 3; ++i)
        r->start_weights[i] = r->end_weights[i] = 1.0;

    // Movable candidates: the control points at clamped curve ends stay.
    int e, f;
    // At a curve end the two outermost points are the candidates, the end point included.
    // Elsewhere e and f leave out the first point of the first span and the last point of the last
    // span. Degree 2 with a single span then leaves only point 1, the e == f case.
    if (at_end) {
        e = m - 1, f = m;
    } else if (span == 0 && t == B[0]) {
        e = 0, f = 1;
    } else {
        e = span == 0 ? 1 : 0;
        f = span == n - 1 ? m - 1 : m;
    }
    // The sum over the control points of the span that do not move.
    auto others = [&](const double* coef, int skip1, int skip2, double* out3) {
        for (int c = 0; c < 3; ++c)
            out3[c] = 0.0;
        for (int i = 0; i <= m; ++i)
            if (i != skip1 && i != skip2)
                for (int c = 0; c < d; ++c)
                    out3[c] += coef[i] * P[size_t(span + i)][c];
    };
    int moved_lo, moved_hi;
    if (e == f) {
        // One control point can only meet the position: Pw = (w * X - H) / N[e]. With N[e] = 0.5
        // and no weights it moves twice as far as the curve point. The negated test also refuses
        // NaN.
        if (!(N[e] > kEps)) {
            free(r);
            return -11;
        }
        r->moved[0] = P[size_t(span + e)];
        r->kinds[0] = 1;
        r->coefficients[0][0] = w / N[e];
        double H[3];
        others(N, e, e, H);
        for (int c = 0; c < d; ++c)
            r->constants[0][c] = -H[c] / N[e];
        r->editable[0] = 1;
        moved_lo = moved_hi = e;
    } else {
        // p ends as the largest basis value and q as the runner-up. For 0.1 0.2 0.6 0.1 with e = 0
        // the swap gives p = 1, q = 0, then i = 2 makes p = 2, q = 1, and the last value changes
        // nothing.
        int p = e, q = e + 1;
        if (N[q] > N[p])
            std::swap(p, q);
        for (int i = e + 2; i <= f; ++i) {
            if (N[i] > N[p]) {
                q = p;
                p = i;
            } else if (N[i] > N[q]) {
                q = i;
            }
        }
        if (!(N[p] > kEps)) {
            free(r);
            return -12;
        }
        const double det = dN[p] * N[q] - dN[q] * N[p];
        if (!(std::fabs(det) > kSqrtEps)) {
            free(r);
            return -15;
        }
        double H[3], I[3];
        others(N, p, q, H);
        others(dN, p, q, I);
        for (int c = 0; c < 3; ++c)
            H[c] = -H[c], I[c] = -I[c];
        // Cramer's rule for both unknowns: slot 0 takes the point at q, slot 1 the one at p, and
        // slot 2 stays null, which UpdateSplineEdit skips.
        r->moved[0] = P[size_t(span + q)];
        r->coefficients[0][0] = w * dN[p] / det;
        r->coefficients[0][1] = -w * N[p] / det;
        r->moved[1] = P[size_t(span + p)];
        r->coefficients[1][0] = -w * dN[q] / det;
        r->coefficients[1][1] = w * N[q] / det;
        for (int c = 0; c < d; ++c) {
            r->constants[0][c] = (dN[p] * H[c] - N[p] * I[c]) / det;
            r->constants[1][c] = (N[q] * I[c] - dN[q] * H[c]) / det;
        }
        r->editable[0] = r->editable[1] = r->editable[2] = 1;
        moved_lo = std::min(p, q);
        moved_hi = std::max(p, q);
    }

    // Joins of full multiplicity next to a moved point stay tangent-continuous.
    auto weight = [&](int j) { return S->rat ? P[size_t(j)][d] : 1.0; };
    // At a knot of multiplicity m the curve passes through control point span. Moving that point
    // or its neighbour span + 1 can bend the join, hence moved_lo < 2. There is no join at the
    // curve's own start.
    if (span > 0 && moved_lo < 2) {
        const int k = KnotMultiplicity(U.data(), m, m + n, m + span);
        if (k < 1 || k > m) {
            free(r);
            return -17;
        }
        if (k == m) {
            // Both triples are ordered join point, next point, previous point; repair_join turns
            // the previous one at a start join and the next one at an end join.
            const int j[3] = {span, span + 1, span - 1};
            for (int s = 0; s < 3; ++s) {
                r->start_triple[s] = P[size_t(j[s])];
                r->start_weights[s] = weight(j[s]);
            }
            r->start_fix = 2;
        }
    }
    if (span < n - 1 && moved_hi >= m - 1) {
        const int k = KnotMultiplicity(U.data(), m, m + n, m + span + 1);
        if (k < 1 || k > m) {
            free(r);
            return -18;
        }
        if (k == m) {
            const int j[3] = {m + span, m + span + 1, m + span - 1};
            for (int s = 0; s < 3; ++s) {
                r->end_triple[s] = P[size_t(j[s])];
                r->end_weights[s] = weight(j[s]);
            }
            r->end_fix = 1;
        }
    }
    if (editable)
        memcpy(editable, r->editable, sizeof r->editable);
    if (X)
        memcpy(X, r->point, size_t(d) * sizeof(double));
    if (D)
        memcpy(D, r->derivative, size_t(d) * sizeof(double));
    if (T)
        memcpy(T, r->tangent, size_t(d) * sizeof(double));
    *out = r;
    return 0;
}

// Hands back the record's current state, so a caller whose drag was refused gets the last accepted
// values again.
static void give_values(const SplineEditRecord* r, double* X, double* D, double* T)
{
    const size_t n = size_t(r->dim) * sizeof(double);
    if (X)
        memcpy(X, r->point, n);
    if (D)
        memcpy(D, r->derivative, n);
    if (T)
        memcpy(T, r->tangent, n);
}

// Puts the control point beyond a join back on the line of the near side
// when the drag has broken tangent continuity there, at its old distance.
static void repair_join(double* const* V, const double* w, int d, bool start)
{
    if (!V[0] || !V[1] || !V[2] || w[0] == 0.0)
        return;
    double d1[3], d2[3];
    // With positive weights both differences point along the curve's direction, scaled by the
    // weights: d1 leaves the join, d2 arrives at it.
    for (int c = 0; c < d; ++c) {
        d1[c] = w[0] * V[1][c] - w[1] * V[0][c];
        d2[c] = w[2] * V[0][c] - w[0] * V[2][c];
    }
    const double l1 = dot(d1, d1, d), l2 = dot(d2, d2, d), p = dot(d1, d2, d);
    // A neighbour lying on the join point gives no direction to align with.
    if (l1 == 0.0 || l2 == 0.0)
        return;
    // Compares squared cosines to avoid roots; since squaring loses the sign, p <= 0 has to be
    // tested separately.
    const double cos2 = nk_tol.cos_ang * nk_tol.cos_ang;
    if (!(p <= 0.0 || p * p < cos2 * l1 * l2))
        return;
    for (int c = 0; c < d; ++c) {
        // The factor sqrt(l2 / l1) gives the new d2 the old length. With unit weights, V[0] = (0,
        // 0), V[1] = (2, 0) and V[2] = (0, -1), V[2] becomes (-1, 0).
        if (start)
            V[2][c] = -(std::sqrt(l2 / l1) / w[0]) * d1[c] + (w[2] / w[0]) * V[0][c];
        else
            V[1][c] = (std::sqrt(l1 / l2) / w[0]) * d2[c] + (w[1] / w[0]) * V[0][c];
    }
}

// Index 0 drags the point, 1 the derivative and 2 the tangent. The chosen argument is read, and on
// success each of the three that is not null receives the stored value.
int UpdateSplineEdit(SplineEditRecord* r, int index, double* X, double* D, double* T)
{
    if (!r)
        return -1;
    const int d = r->dim;
    if (index < 0 || index > 2 || !r->editable[index]) {
        give_values(r, X, D, T);
        return -1;
    }
    if (index == 0) {
        if (!X)
            return -1;
        memcpy(r->point, X, size_t(d) * sizeof(double));
    } else {
        const double* v = index == 1 ? D : T;
        if (!v)
            return -1;
        double sum = 0;
        for (int c = 0; c < d; ++c)
            sum += std::fabs(v[c]);
        // A vanishing direction is refused before anything is stored, as keep_length divides by
        // its length.
        if (!(sum > kSqrtEps)) {
            give_values(r, X, D, T);
            return -1;
        }
        double* own = index == 1 ? r->derivative : r->tangent;
        double* other = index == 1 ? r->tangent : r->derivative;
        memcpy(own, v, size_t(d) * sizeof(double));
        // The other vector takes the new direction but keeps its length: with v = (0, 4) and an
        // old length of 3 it becomes (0, 3).
        if (r->keep_length) {
            const double lo = std::sqrt(dot(other, other, d)), lv = std::sqrt(dot(v, v, d));
            for (int c = 0; c < d; ++c)
                other[c] = v[c] * lo / lv;
        } else {
            memcpy(other, v, size_t(d) * sizeof(double));
        }
    }
    for (int s = 0; s < 3; ++s) {
        double* Pw = r->moved[s];
        if (!Pw)
            continue;
        const double* second = r->kinds[s] == 0 ? r->derivative : r->tangent;
        const double k2 = r->kinds[s] == 0 ? r->coefficients[s][1] : r->coefficients[s][2];
        // Writes the first d coordinates straight into the node; the weight behind them is left
        // alone.
        for (int c = 0; c < d; ++c)
            Pw[c] = r->coefficients[s][0] * r->point[c] +
                    (r->kinds[s] == 1 ? 0.0 : k2 * second[c]) + r->constants[s][c];
    }
    // Joins come after the moves, because the triples point at the control points just rewritten.
    if (r->start_fix)
        repair_join(r->start_triple, r->start_weights, d, true);
    if (r->end_fix)
        repair_join(r->end_triple, r->end_weights, d, false);
    give_values(r, X, D, T);
    return 0;
}

void FreeSplineEdit(SplineEditRecord** rec)
{
    if (!rec || !*rec)
        return;
    NK_SPLINE* S = (*rec)->spline;
    if (S) {
        if (S->rat == -1)
            nk_bs_to_nonhom(S);
        S->form = 1;
        nk_bs_refresh(S);
    }
    free(*rec);
    *rec = nullptr;
}

// ---- curves -----------------------------------------------------------------------

int BeginCurveEdit(void* ob, double t, CurveEditHandle** handle, int* editable, double* X,
                   double* D, double* T)
{
    if (!handle)
        return -1;
    *handle = nullptr;
    NK_SPLINE* S = nullptr;
    NK_CURVE* crv = nullptr;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        S = (NK_SPLINE*)ob;
        // Degree 3 guarantees two movable points even in a single span. S keeps its address, so
        // the caller's pointer stays usable; the loop ends because nk_bs_move changes S itself.
        while (S->m < 3) {
            NK_SPLINE* raised = nk_bs_deg_raise(S);
            if (!raised)
                return -1;
            nk_bs_move(S, &raised);
        }
        break;
    case NK_CURVE_ID:
        crv = (NK_CURVE*)ob;
        if (!crv->bs0)
            return -1;
        // The splines are joined before the old ring is freed, so a failed join leaves the curve
        // as it was. The new spline is linked to itself as a ring of one.
        if (crv->nbs > 1) {
            NK_SPLINE* joined = nk_crv_to_bs(crv);
            if (!joined)
                return -1;
            nk_bs_ring_free(&crv->bs0);
            joined->next = joined->prev = joined;
            crv->bs0 = crv->bs = joined;
            crv->nbs = 1;
        }
        crv->form = 0;
        mark_box_invalid(crv->box);
        S = crv->bs0;
        break;
    default:
        return -1;
    }
    SplineEditRecord* r = nullptr;
    const int rc = BeginSplineEdit(S, t, &r, editable, X, D, T);
    if (rc != 0)
        return rc;
    CurveEditHandle* h = (CurveEditHandle*)calloc(1, sizeof(CurveEditHandle));
    // FreeSplineEdit rather than free, because the spline may already be homogeneous.
    if (!h) {
        FreeSplineEdit(&r);
        return -1;
    }
    // Stays null for a bare spline, and EndCurveEdit then has no curve to finish.
    h->curve = crv;
    h->record1 = r;
    *handle = h;
    return 0;
}

int UpdateCurveEdit(CurveEditHandle* h, int index, double* X, double* D, double* T)
{
    if (!h)
        return -1;
    for (SplineEditRecord* r : {h->record1, h->record2})
        if (r && UpdateSplineEdit(r, index, X, D, T) != 0)
            return -1;
    return 0;
}

int EndCurveEdit(CurveEditHandle** handle)
{
    if (!handle || !*handle)
        return 0;
    CurveEditHandle* h = *handle;
    // The records go first, so that form and box are worked out from splines already turned back
    // from homogeneous form.
    FreeSplineEdit(&h->record1);
    FreeSplineEdit(&h->record2);
    if (h->curve) {
        nk_set_crv_form(h->curve);
        nk_ob_rebox(h->curve);
    }
    free(h);
    *handle = nullptr;
    return 0;
}

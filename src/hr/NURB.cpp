// NURB.cpp: operations on whole curve records: filling and copying,
// domains, dimension and rationality, reversal, the closed and periodic
// classification, degree raising, joining, extending, record arrays
// allocated in one block, and making sets of curves compatible (one domain,
// order and knot vector; kinks lined up by arc length).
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

// Works on curve records in place: a record holds cv_count vertices of dim + is_rat doubles and
// order + cv_count - 2 knots, and its domain runs from knot[order-2] to knot[cv_count-1]. The
// larger operations are built from the smaller ones: joining clamps, raises and widens the pieces
// before laying them end to end, and making a set compatible goes through common domain, order,
// ends, merged knots and at last weights. Where a function takes realloc flags, zero means that
// the caller's arrays already have room for the result. Kink matching finds full-multiplicity
// knots where the tangent turns, measures the pieces between them and remaps the knots piecewise
// linearly.
static const char* const hr_source = "NURB";

// Stores the two array pointers as given, without copying. Arrays the record pointed to before are
// not freed, so release or save them first.
void HR_FillNurb(int dim, int is_rat, int order, int cv_count, double* cv, double* knot,
                 HR_Nurb* pNurb)
{
    if (!pNurb)
        return;
    pNurb->dim = dim;
    pNurb->is_rat = is_rat;
    pNurb->order = order;
    pNurb->cv_count = cv_count;
    pNurb->cv = cv;
    pNurb->knot = knot;
}

// Gives the destination its own malloc'd arrays. Whatever cv and knot the destination held before
// is overwritten without being freed. If an allocation fails, that pointer stays null although the
// counts are already copied, so test the pointers before using the copy.
void HR_CopyNurb(const HR_Nurb* source, HR_Nurb* destination)
{
    if (!source || !destination)
        return;
    // The local copy keeps the source pointers alive when source and destination are the same
    // record, since the destination's pointers are cleared next.
    const HR_Nurb s = *source;
    *destination = s;
    destination->cv = nullptr;
    destination->knot = nullptr;
    // For example a rational curve with dim 3, order 4 and 7 vertices needs 7 * 4 = 28 doubles
    // here and 4 + 7 - 2 = 9 knots.
    const long cv_size = long(s.cv_count) * (s.dim + s.is_rat);
    const long knot_size = long(s.order) + s.cv_count - 2;
    if (cv_size > 0 && s.cv) {
        destination->cv = static_cast<double*>(std::malloc(sizeof(double) * cv_size));
        if (destination->cv)
            std::memcpy(destination->cv, s.cv, sizeof(double) * cv_size);
        else
            HR_ERROR("Out of memory");
    }
    if (knot_size > 0 && s.knot) {
        destination->knot = static_cast<double*>(std::malloc(sizeof(double) * knot_size));
        if (destination->knot)
            std::memcpy(destination->knot, s.knot, sizeof(double) * knot_size);
        else
            HR_ERROR("Out of memory");
    }
}

// The vertices are not looked at, so a record with a null cv still has a domain here.
int HR_GetNurbDomain(const HR_Nurb* pNurb, double* t0, double* t1)
{
    HR_ILLEGAL_IF(!pNurb);
    HR_ILLEGAL_IF(!pNurb->knot || pNurb->order < 2 || pNurb->cv_count < pNurb->order);
    return HR_GetKnotDomain(pNurb->order, pNurb->cv_count, pNurb->knot, t0, t1);
}

int HR_SetNurbDomain(double t0, double t1, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(t0 >= t1 || !pNurb);
    return HR_SetKnotDomain(t0, t1, pNurb->order, pNurb->cv_count, pNurb->knot);
}

// Repacks the vertices to a new dimension and returns 0 at once if it already matches. When
// growing with realloc_cv zero, cv must already hold cv_count * (dim + is_rat) doubles.
int HR_ChangeNurbDim(HR_Nurb* pNurb, int realloc_cv, int dim)
{
    HR_ILLEGAL_IF_TEXT(!(dim > 0), "(dim > 0) failed");
    HR_ILLEGAL_IF_TEXT(!(pNurb != NULL), "(pNurb != NULL) failed");
    HR_ILLEGAL_IF_TEXT(!(pNurb->cv != NULL), "(pNurb->cv != NULL) failed");
    if (dim == pNurb->dim)
        return 0;
    if (dim > pNurb->dim && realloc_cv) {
        double* p = static_cast<double*>(std::realloc(
            pNurb->cv, sizeof(double) * size_t(pNurb->cv_count) * (dim + pNurb->is_rat)));
        if (!p) {
            HR_ERROR("realloc() returned NULL");
            return HR_OUT_OF_MEMORY;
        }
        // Stored at once because realloc may have moved the block and released the old one. The
        // record is still consistent, as its first cv_count * (old dim + is_rat) doubles are kept.
        pNurb->cv = p;
    }
    // dim changes just when the repacking succeeds, so that the record goes on describing the
    // packing it really has.
    const int rc = HR_ChangeBezierDim(pNurb->dim, pNurb->is_rat, pNurb->cv_count, pNurb->cv, dim);
    if (rc == 0)
        pNurb->dim = dim;
    return rc;
}

// Adds a weight to the vertices, growing their stride from dim to dim + 1. There is no return
// code: a caller that needs to know whether it worked must look at is_rat, which stays 0 when the
// reallocation fails. A curve that is already rational is left alone.
void HR_MakeNurbRational(HR_Nurb* pNurb, int realloc_cv)
{
    if (!pNurb || !pNurb->cv || pNurb->is_rat || pNurb->dim < 1 || pNurb->cv_count < 1)
        return;
    if (realloc_cv) {
        double* p = static_cast<double*>(
            std::realloc(pNurb->cv, sizeof(double) * size_t(pNurb->cv_count) * (pNurb->dim + 1)));
        if (!p) {
            HR_ERROR("Out of memory");
            return;
        }
        pNurb->cv = p;
    }
    HR_MakeBezierRational(pNurb->dim, pNurb->cv_count, pNurb->cv);
    pNurb->is_rat = 1;
}

// Vertices are reversed in whole strides, so a weight stays with its point; the knots must be
// reversed as well for the same shape to be traced backwards.
int HR_ReverseNurb(HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    HR_ReverseArray(pNurb->dim + pNurb->is_rat, pNurb->cv_count, pNurb->cv);
    return HR_ReverseKnots(pNurb->order, pNurb->cv_count, pNurb->knot);
}

// Returns 2 for a periodic curve and 0 for an open one; for a curve clamped at both ends the
// answer is that of the end point comparison.
int HR_IsClosedNurb(const HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int order = pNurb->order, n = pNurb->cv_count, cvdim = pNurb->dim + pNurb->is_rat;
    const double* k = pNurb->knot;
    // With order - 1 equal knots at both ends the first and last vertices are the curve's end
    // points, so comparing them is enough. Example: order 4 with 5 vertices and knots
    // 0,0,0,1,2,2,2 has k[0] == k[2] and k[6] == k[4]. Order 2 passes this test whatever its
    // knots, since both comparisons are of a knot with itself.
    if (k[0] == k[order - 2] && k[order + n - 3] == k[n - 1])
        return HR_IsSamePoint(cvdim, pNurb->cv, pNurb->cv + (n - 1) * cvdim);
    if (HR_IsPeriodicKnotVector(order, n, k) == 1 && HR_IsPeriodicCVs(cvdim, order, n, pNurb->cv) == 1)
        return 2;
    return 0;
}

// Tests whether the last order - 1 vertices repeat the first order - 1. Order 2 and curves with
// fewer than order + 2 vertices count as not periodic.
int HR_IsPeriodicCVs(int cvdim, int order, int cv_count, const double* cv)
{
    HR_ILLEGAL_IF(order <= 1 || cv_count < order || !cv);
    if (cvdim < 1)
        return HR_ILLEGAL_INPUT;
    if (order <= 2 || cv_count < order + 2)
        return 0;
    // Order 4 with 7 vertices gives a shift of 4, so the pairs compared are 0 and 4, 1 and 5, 2
    // and 6.
    const int shift = cv_count - order + 1;
    for (int i = 0; i < order - 1; i++)
        if (!HR_IsSamePoint(cvdim, cv + i * cvdim, cv + (i + shift) * cvdim))
            return 0;
    return 1;
}

// Makes the vertices periodic by overwriting the last order - 1 with the first order - 1; the
// knots are left to the caller.
int HR_SetPeriodicCVs(int cvdim, int order, int cv_count, double* cv)
{
    HR_ILLEGAL_IF(order <= 1 || cv_count < order || !cv);
    // The second condition keeps the source and target of the memcpy below apart: shift >= order -
    // 1 is the same as cv_count >= 2 * (order - 1). Order 4 therefore needs at least 6 vertices.
    HR_ILLEGAL_IF(order < 3 || cv_count < 2*(order-1));
    if (cvdim < 1)
        return HR_ILLEGAL_INPUT;
    const int shift = cv_count - order + 1;
    std::memcpy(cv + shift * cvdim, cv, sizeof(double) * (order - 1) * cvdim);
    return 0;
}

// The result is the number of knots after raising, not of vertices; callers get the vertex count
// as result - (degree + 1) + 2. A degree that is not higher than the present one gives the present
// knot count.
int HR_GetRaisedCVCount(const HR_Nurb* pNurb, int degree)
{
    HR_ILLEGAL_IF(!pNurb || degree < 1 || pNurb->order < 2 || pNurb->cv_count < pNurb->order);
    const int count = pNurb->order + pNurb->cv_count - 2;
    if (degree + 1 <= pNurb->order)
        return count;
    const int span_count = HR_GetSpanCount(pNurb->order, pNurb->cv_count, pNurb->knot);
    if (span_count < 0)
        return span_count;
    HR_ILLEGAL_IF(span_count < 1);
    // The span_count + 1 distinct knots of the domain gain degree + 1 - order copies apiece. Knots
    // 0,0,1,2,2 of order 3 have 2 spans, so raising to degree 3 gives 5 + 3 * 1 = 8 knots, which
    // is 0,0,0,1,1,2,2,2 and 6 vertices.
    return count + (span_count + 1) * (degree + 1 - pNurb->order);
}

// The knots of the curve raised to order m: clamped ends, every distinct
// interior value with its multiplicity raised by m - order. Returns the
// count written, or HR_ILLEGAL_KNOTS.
static int RaisedKnots(const HR_Nurb* c, int m, std::vector<double>* out)
{
    const int order = c->order, n = c->cv_count;
    const double* k = c->knot;
    const double t0 = k[order - 2], t1 = k[n - 1];
    out->assign(m - 1, t0);
    for (int i = order - 1; i <= n - 2;) {
        int j = i;
        while (j + 1 <= n - 2 && k[j + 1] == k[i])
            j++;
        const int mult = j - i + 1;
        // A run of order equal knots would let the curve jump there, which the interpolation by a
        // continuous curve could not reproduce.
        if (mult >= order)
            return HR_ILLEGAL_KNOTS;
        // Interior knots equal to a domain end are dropped, because m - 1 copies of that end are
        // written separately. The total then falls short of the expected count, and
        // HR_IncreaseNurbDegree rejects the curve.
        if (k[i] > t0 && k[i] < t1)
            out->insert(out->end(), mult + m - order, k[i]);
        i = j + 1;
    }
    out->insert(out->end(), m - 1, t1);
    return int(out->size());
}

// Raises the degree by sampling the curve at the Greville abscissae of the raised knots and
// interpolating the samples; the old curve lies in the raised spline space, so the interpolation
// gives it back. Returns 0 when raised, 1 when the degree already matches, 2 when it is already
// higher, and other codes on failure, so callers test for rc < 0. The new curve has clamped ends
// even if the old one had not.
int HR_IncreaseNurbDegree(HR_Nurb* pNurb, int realloc_cv, int realloc_knot, int degree)
{
    HR_ILLEGAL_IF(!pNurb || degree < 1);
    HR_ILLEGAL_IF(!pNurb->knot || !pNurb->cv);
    HR_ILLEGAL_IF(pNurb->order < 2 || pNurb->cv_count < pNurb->order);
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int m = degree + 1;
    if (m == pNurb->order)
        return 1;
    if (m < pNurb->order)
        return 2;
    const int K = HR_GetRaisedCVCount(pNurb, degree);
    if (K < 0)
        return HR_ILLEGAL_INPUT;
    const int n = K - m + 2;
    const int cvdim = pNurb->dim + pNurb->is_rat;

    std::vector<double> knot;
    const int written = RaisedKnots(pNurb, m, &knot);
    if (written < 0)
        return written;
    // Two independent counts of the raised knots must agree, since K sizes the arrays and the
    // linear system below.
    if (written != K)
        return HR_ILLEGAL_KNOTS;
    // The new curve is built in local arrays, so a failure in evaluation or interpolation leaves
    // the caller's record as it was.
    std::vector<double> g(n), cv(size_t(n) * cvdim);
    int rc = HR_GetGrevAb(m, n, knot.data(), 0, n - 1, g.data());
    // The old curve in homogeneous space: the new vertices interpolate it
    // there, so a rational curve keeps its shape exactly.
    HR_Nurb flat = *pNurb;
    flat.dim = cvdim;
    flat.is_rat = 0;
    // The span found for one sample is passed as the hint for the next; the abscissae come in
    // ascending order, so the search can go on from there.
    for (int i = 0, span = 0; rc == 0 && i < n; i++) {
        span = HR_EvNurbPoint(&flat, span, g[i], cv.data() + size_t(i) * cvdim);
        if (span < 0)
            rc = span;
    }
    if (rc == 0)
        rc = HR_GrevilleInterpolate(cvdim, 0, m, n, cv.data(), knot.data(), 0, 0, n - 1, g.data());
    // Codes above HR_FAILURE are lowered to it, because 1 and 2 have their own meaning as results
    // of this function.
    if (rc != 0)
        return rc > HR_FAILURE ? HR_FAILURE : rc;
    // With both flags zero the caller's arrays must already hold K knots and n * cvdim doubles.
    // The reallocated pointers are stored one by one while the old counts still stand, so running
    // out of memory at the second leaves a valid curve of the old degree.
    if (realloc_knot) {
        double* p = static_cast<double*>(std::realloc(pNurb->knot, sizeof(double) * K));
        if (!p) {
            HR_ERROR("Out of memory");
            return HR_OUT_OF_MEMORY;
        }
        pNurb->knot = p;
    }
    if (realloc_cv) {
        double* p = static_cast<double*>(std::realloc(pNurb->cv, sizeof(double) * cv.size()));
        if (!p) {
            HR_ERROR("Out of memory");
            return HR_OUT_OF_MEMORY;
        }
        pNurb->cv = p;
    }
    std::memcpy(pNurb->knot, knot.data(), sizeof(double) * K);
    std::memcpy(pNurb->cv, cv.data(), sizeof(double) * cv.size());
    pNurb->order = m;
    pNurb->cv_count = n;
    return 0;
}

// Clamps, raises to order m, widens to dim and makes rational, in place in
// arrays that have room for the result.
static int Conform(HR_Nurb* c, int m, int dim, int rational)
{
    HR_ClampNurbEnd(-1, c);
    HR_ClampNurbEnd(1, c);
    int rc = HR_IncreaseNurbDegree(c, 0, 0, m - 1);
    if (rc < 0)
        return rc;
    rc = HR_ChangeNurbDim(c, 0, dim);
    if (rc < 0)
        return rc;
    if (rational)
        HR_MakeNurbRational(c, 0);
    return 0;
}

// Joins the curves end to end in pNurb with the largest dimension and order among them, rational
// if one of them is. pNurb may be the first input itself, but not a later one, because its data is
// overwritten by the first piece before the later ones are read. Arrays that are null are
// allocated whatever the flags say.
int HR_JoinNurbs(int count, const HR_Nurb* const* apNurb, int realloc_cv, int realloc_knot,
                 HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(count < 1 || !apNurb || !pNurb);
    int D = 0, R = 0, M = 0;
    for (int i = 0; i < count; i++) {
        const HR_Nurb* c = apNurb[i];
        HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(c), HR_NURB_INVALID_TEXT);
        if (c->dim > D)
            D = c->dim;
        if (c->is_rat)
            R = 1;
        if (c->order > M)
            M = c->order;
    }
    const int cvdim = D + R;
    // Counts the start knots once and then, for each piece, its knots beyond its first M - 1,
    // which fall on the end knots of the piece before. Two cubic pieces of 4 vertices have 6 knots
    // apiece: 3 + 3 + 3 = 9 knots and 9 - 4 + 2 = 7 vertices.
    long K = M - 1;
    for (int i = 0; i < count; i++) {
        const int k = HR_GetRaisedCVCount(apNurb[i], M - 1);
        if (k < 0)
            return k;
        K += k - M + 1;
    }
    const long n = K - M + 2;
    // Room for the largest intermediate form of any piece as well: a piece is
    // raised in its own packing before it is widened.
    if (!pNurb->knot || realloc_knot) {
        double* p = static_cast<double*>(std::realloc(pNurb->knot, sizeof(double) * K));
        if (!p) {
            HR_ERROR("Out of memory");
            return HR_OUT_OF_MEMORY;
        }
        pNurb->knot = p;
    }
    if (!pNurb->cv || realloc_cv) {
        double* p = static_cast<double*>(std::realloc(pNurb->cv, sizeof(double) * n * cvdim));
        if (!p) {
            HR_ERROR("Out of memory");
            return HR_OUT_OF_MEMORY;
        }
        pNurb->cv = p;
    }
    // When pNurb is the first input its data is already in place and just needs conforming.
    if (pNurb != apNurb[0]) {
        const HR_Nurb* c = apNurb[0];
        std::memmove(pNurb->cv, c->cv, sizeof(double) * c->cv_count * (c->dim + c->is_rat));
        std::memmove(pNurb->knot, c->knot, sizeof(double) * (c->order + c->cv_count - 2));
        pNurb->dim = c->dim;
        pNurb->is_rat = c->is_rat;
        pNurb->order = c->order;
        pNurb->cv_count = c->cv_count;
    }
    int rc = Conform(pNurb, M, D, R);
    if (rc < 0)
        return rc;
    for (int i = 1; i < count; i++) {
        const HR_Nurb* src = apNurb[i];
        const int last = pNurb->cv_count - 1;
        const double t1 = pNurb->knot[last];
        // Read before the next piece is copied in, as that piece's first vertex lands on this last
        // one.
        const double last_w = R ? pNurb->cv[last * cvdim + D] : 1.0;
        HR_Nurb c = *src;
        // The piece is built directly in its final place. Its first vertex takes the slot of the
        // joined curve's last vertex, and its M - 1 start knots cover the M - 1 end knots, which
        // begin at index cv_count - 1. Since conforming does not shrink the data, the final sizes
        // computed above also hold the intermediate forms.
        c.cv = pNurb->cv + size_t(last) * cvdim;
        c.knot = pNurb->knot + last;
        std::memmove(c.cv, src->cv, sizeof(double) * src->cv_count * (src->dim + src->is_rat));
        std::memmove(c.knot, src->knot, sizeof(double) * (src->order + src->cv_count - 2));
        rc = Conform(&c, M, D, R);
        if (rc < 0)
            return rc;
        // Scaling a whole piece, weights included, by one factor leaves its shape unchanged, so
        // its first weight can be brought to the weight at the joint. With last_w = 1 and w = 2
        // the factor is 0.5. A zero first weight cannot be scaled and ends the join with -2.
        if (R) {
            const double w = c.cv[D];
            if (w == 0.0)
                return -2;
            if (w != last_w) {
                const double f = last_w / w;
                for (long j = 0; j < long(c.cv_count) * cvdim; j++)
                    c.cv[j] *= f;
                // Written outright so that rounding in the product cannot leave the weight at the
                // joint slightly off.
                c.cv[D] = last_w;
            }
        }
        // Moves the piece's knots to start where the joined curve ends: a piece on 5..7 after an
        // end at 1 has a shift of -4 and comes to lie on 1..3. Knots equal to the start are set to
        // t1 itself, which keeps the joint's multiplicity exact despite rounding.
        const double c0 = c.knot[M - 2];
        const double shift = t1 - c0;
        for (int j = 0; j < M + c.cv_count - 2; j++)
            c.knot[j] = c.knot[j] == c0 ? t1 : c.knot[j] + shift;
        // The vertex at the joint is shared, so a piece adds one vertex fewer than it has.
        pNurb->cv_count += c.cv_count - 1;
    }
    return 0;
}

// Lengthens the curve at its start (side -1) or end (side 1). Method 0 carries on the end
// polynomial and keeps the vertex count; method 1 adds a straight piece along the end tangent.
// Returns 0 when extended, -2 when the distance is negligible and -1 when the end speed is too
// small, besides the codes for bad input and lack of memory. Clamping comes before these tests, so
// the end may have been clamped even when no extension follows.
int HR_ExtendNurb(int method, double distance, int side, int realloc_cv, int realloc_knot,
                  HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(method < 0 || method > 1 || distance <= 0.0 || !pNurb ||
                  (side != -1 && side != 1));
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int order = pNurb->order, deg = order - 1, dim = pNurb->dim;
    const int cvdim = dim + pNurb->is_rat;
    // A polygon's end segment is already straight, so carrying it on gives the same result without
    // new vertices.
    if (!pNurb->is_rat && order == 2)
        method = 0;
    // A straight extension is one Bezier piece of the curve's degree: it
    // needs degree new vertices, rational or not.
    const int e = method == 1 ? deg : 0;
    const int n = pNurb->cv_count, K = order + n - 2;
    if (e > 0) {
        if (realloc_knot) {
            double* p = static_cast<double*>(std::realloc(pNurb->knot, sizeof(double) * (K + e)));
            if (!p) {
                HR_ERROR("Out of memory");
                return HR_OUT_OF_MEMORY;
            }
            pNurb->knot = p;
        }
        if (realloc_cv) {
            double* p = static_cast<double*>(
                std::realloc(pNurb->cv, sizeof(double) * size_t(n + e) * cvdim));
            if (!p) {
                HR_ERROR("Out of memory");
                return HR_OUT_OF_MEMORY;
            }
            pNurb->cv = p;
        }
    }
    // The code below takes the outermost vertex as the end point and the order - 1 outermost knots
    // as equal, which holds after clamping.
    HR_ClampNurbEnd(side, pNurb);
    double* knot = pNurb->knot;
    double* cv = pNurb->cv;
    const double t0 = knot[order - 2], t1 = knot[n - 1];
    // The end point and the end derivative from inside the domain; the
    // parameter step makes the extension `distance` long at that speed.
    std::vector<double> P(dim), D(dim);
    if (HR_EvNurb1Der(pNurb, 0, side > 0 ? t1 : t0, side > 0 ? -1 : 1, P.data(), D.data()) < 0)
        return -1;
    const double u = HR_LengthVector(dim, D.data());
    // The parameter step distance / u must be neither negligible (-2:
    // nothing to add) nor so large that the end polynomial is continued
    // far beyond any meaning (-1), and u must not vanish.
    if (u <= HR_EPSILON)
        HR_ERROR("HR_ExtendNurb(): |derivative at end| = %g");
    if (distance <= u * HR_SQRT_EPSILON)
        return -2;
    if (u <= distance * HR_SQRT_EPSILON) {
        HR_ERROR("HR_ExtendNurb(): |derivative at end| = %g and extension distance = %g");
        return -1;
    }
    if (!(u > HR_EPSILON))
        return -1;
    // With distance 3 and an end speed of 2 the step is 1.5, so an end at 4 moves to 5.5.
    const double dt = distance / u;
    const double t_new = side > 0 ? t1 + dt : t0 - dt;
    if (method == 0) {
        if (side > 0) {
            // The end polynomial depends on the last order vertices and the knots from index s on,
            // so the rest of the curve is untouched. Afterwards the order - 1 end knots, n - 1 to
            // K - 1, all move to the new end.
            const int s = n - order;
            HR_EvdeBoor(cvdim, order, cv + s * cvdim, knot + s, -1, 0.0, t_new);
            for (int i = n - 1; i <= K - 1; i++)
                knot[i] = t_new;
        } else {
            HR_EvdeBoor(cvdim, order, cv, knot, 1, 0.0, t_new);
            for (int i = 0; i <= order - 2; i++)
                knot[i] = t_new;
        }
        return 0;
    }
    // Method 1: a straight Bezier piece from the old end to P + dt D, its
    // vertices evenly spaced, sharing the old end vertex's weight.
    double* old_end;
    double* first_new;
    if (side > 0) {
        // The order - 1 old end knots stay and become an interior knot of multiplicity deg; deg
        // copies of the new end parameter follow them, so the curve is clamped again.
        for (int i = 0; i < e; i++)
            knot[K + i] = t_new;
        old_end = cv + (n - 1) * cvdim;
        first_new = old_end + cvdim;
    } else {
        // Room is made in front, so the existing data moves up by e knots and e vertices. The
        // ranges overlap, which is why this is memmove.
        std::memmove(knot + e, knot, sizeof(double) * K);
        std::memmove(cv + e * cvdim, cv, sizeof(double) * n * cvdim);
        for (int i = 0; i < e; i++)
            knot[i] = t_new;
        old_end = cv + e * cvdim;
        first_new = cv;
    }
    const double w = pNurb->is_rat ? old_end[dim] : 1.0;
    for (int i = 0; i < e; i++) {
        // Vertex i counted from the new end; at the start the new end is
        // vertex 0, at the end it is the last vertex.
        const int from_end = side > 0 ? e - 1 - i : i;
        // f is the share of the old end point. For degree 3 at the far end it runs 2/3, 1/3, 0,
        // and at the start 0, 1/3, 2/3; the old end vertex itself is not rewritten.
        const double f = double(from_end) / deg;
        double* V = first_new + i * cvdim;
        for (int c = 0; c < dim; c++) {
            // P and D are in ordinary space, so the blended point is multiplied by w to get
            // homogeneous coordinates. One weight for the whole piece cancels out and leaves
            // evenly spaced points, hence constant speed along the line.
            const double end_point = P[c] + (side > 0 ? dt : -dt) * D[c];
            V[c] = (end_point * (1.0 - f) + P[c] * f) * w;
        }
        if (pNurb->is_rat)
            V[dim] = w;
    }
    pNurb->cv_count = n + e;
    return 0;
}

// Makes one block holding a table of count pointers followed by the records, so that a single free
// of the table releases both. On failure *papStructure is null.
int HR_AllocateStructArray(int count, int struct_size, int zero_flag, void*** papStructure)
{
    HR_ILLEGAL_IF(!papStructure);
    *papStructure = nullptr;
    HR_ILLEGAL_IF(count < 1);
    HR_ILLEGAL_IF(struct_size < 1);
    // Rounding the table up to a multiple of 16 bytes keeps the first record aligned: 3 pointers
    // of 8 bytes take 24 bytes, rounded to 32.
    const size_t table = (sizeof(void*) * size_t(count) + 15) / 16 * 16;
    const size_t bytes = table + size_t(count) * size_t(struct_size);
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return HR_OUT_OF_MEMORY;
    // Without the flag the records hold indeterminate values; the table is filled below in either
    // case.
    if (zero_flag)
        std::memset(block + table, 0, bytes - table);
    void** entries = reinterpret_cast<void**>(block);
    for (int i = 0; i < count; i++)
        entries[i] = block + table + size_t(i) * struct_size;
    *papStructure = entries;
    return 0;
}

// With zero_flag 0 the cv and knot pointers must be set, if just to null, before HR_FreeNurbArray
// sees the array, because it frees what they point to.
int HR_AllocateNurbArray(int count, int zero_flag, HR_Nurb*** papNurb)
{
    return HR_AllocateStructArray(count, int(sizeof(HR_Nurb)), zero_flag,
                                  reinterpret_cast<void***>(papNurb));
}

// Frees the arrays of count records and then the block from HR_AllocateNurbArray. The records lie
// inside that block and must not be freed singly; their cv and knot must come from malloc or be
// null, and count must not exceed the number allocated.
void HR_FreeNurbArray(int count, HR_Nurb*** papNurb)
{
    if (!papNurb || !*papNurb)
        return;
    HR_Nurb** a = *papNurb;
    for (int i = count - 1; i >= 0; i--) {
        if (a[i]->knot)
            std::free(a[i]->knot);
        if (a[i]->cv)
            std::free(a[i]->cv);
        a[i]->knot = nullptr;
        a[i]->cv = nullptr;
    }
    std::free(a);
    *papNurb = nullptr;
}

// ===== compatibility of curve sets and kinks =================================

// Index of the curve with the longest domain (the first on ties).
static int LongestDomain(int count, HR_Nurb* const* apNurb)
{
    int best = 0;
    double length = -1.0;
    for (int i = 0; i < count; i++) {
        double t0, t1;
        HR_GetNurbDomain(apNurb[i], &t0, &t1);
        if (t1 - t0 > length) {
            length = t1 - t0;
            best = i;
        }
    }
    return best;
}

// Maps the curves to the domain t0..t1, or, when t1 <= t0, to the longest domain among them.
// Curves on 0..1 and 2..5 called with 0, 0 both end up on 2..5.
int HR_MakeNurbsDomainCompatible(double t0, double t1, int count, HR_Nurb** apNurb)
{
    HR_ILLEGAL_IF(count < 2 || !apNurb);
    for (int i = 0; i < count; i++)
        HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(apNurb[i]), "!apNurb[i]");
    if (t1 <= t0)
        HR_GetNurbDomain(apNurb[LongestDomain(count, apNurb)], &t0, &t1);
    for (int i = 0; i < count; i++) {
        const int rc = HR_SetNurbDomain(t0, t1, apNurb[i]);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// Raises the lower-order curves to the highest order present. A failure part way leaves the curves
// before it already raised.
int HR_MakeNurbsDegreeCompatible(int count, HR_Nurb** apNurb, int realloc_cv, int realloc_knot)
{
    HR_ILLEGAL_IF(count < 2 || !apNurb || !apNurb[0] || apNurb[0]->order < 2);
    int order = 0;
    for (int i = 0; i < count; i++) {
        HR_ILLEGAL_IF(!apNurb[i] || apNurb[i]->order < 2);
        if (apNurb[i]->order > order)
            order = apNurb[i]->order;
    }
    for (int i = 0; i < count; i++)
        if (apNurb[i]->order < order) {
            const int rc = HR_IncreaseNurbDegree(apNurb[i], realloc_cv, realloc_knot, order - 1);
            if (rc < 0)
                return rc;
        }
    return 0;
}

// If one curve is rational the rest get weights too; otherwise nothing changes.
int HR_MakeNurbsRationalCompatible(int count, HR_Nurb** apNurb, int realloc_cv)
{
    HR_ILLEGAL_IF(count < 2 || !apNurb);
    int any = 0;
    for (int i = 0; i < count; i++) {
        HR_ILLEGAL_IF(!apNurb[i]);
        any |= apNurb[i]->is_rat;
    }
    if (any)
        for (int i = 0; i < count; i++)
            HR_MakeNurbRational(apNurb[i], realloc_cv);
    return 0;
}

// Merges two knot vectors of one order and domain and returns the vertex count that goes with the
// result. With merged null it just counts, which lets a caller size the array first. The ends of
// the domains must match exactly and the order - 1 knots at either end within the tolerance.
int HR_MergeKnotVectors(int order, int cv_count0, const double* aKnot0, int cv_count1,
                        const double* aKnot1, double tolerance, double* merged)
{
    HR_ILLEGAL_IF(order < 2 || cv_count0 < order || cv_count1 < order || !aKnot0 || !aKnot1);
    HR_ILLEGAL_IF_TEXT(!(aKnot0[order - 2] == aKnot1[order - 2]),
                       "aKnot0[order-2] != aKnot1[order-2]");
    HR_ILLEGAL_IF_TEXT(!(aKnot0[cv_count0 - 1] == aKnot1[cv_count1 - 1]),
                       "aKnot0[cv_count0-1] != aKnot1[cv_count1-1]");
    const int n0 = order + cv_count0 - 2, n1 = order + cv_count1 - 2;
    for (int r = 0; r < order - 1; r++) {
        const int ends[2][2] = {{r, r}, {n0 - 1 - r, n1 - 1 - r}};
        for (const auto& e : ends)
            HR_ILLEGAL_IF_TEXT(!(std::fabs(aKnot0[e[0]] - aKnot1[e[1]]) <= tolerance),
                               "fabs(aKnot0[i0] - aKnot1[i1]) > tolerance");
    }
    // Equal values are returned as they are, so merging does not disturb knots that already agree.
    auto avg = [](double a, double b) { return a == b ? a : 0.5 * (a + b); };
    // One pass counts, a second writes from the top, so that merged may be
    // aKnot0 itself: every write lands at or above the knots still to read.
    int count = order;
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1 && !merged)
            break;
        const int nm = order + count - 2;
        int j = nm - 1;
        if (pass == 1)
            for (int r = 0; r < order - 1; r++, j--)
                merged[j] = avg(aKnot0[n0 - 1 - r], aKnot1[n1 - 1 - r]);
        int i0 = cv_count0 - 2, i1 = cv_count1 - 2, interior = 0;
        // Walks both interiors from the top, taking the larger knot, or both at once when they lie
        // within the tolerance. Paired copies are written once, so a knot gets the larger of its
        // two multiplicities. For order 4, interiors 1,2 and 2,3 give 3, 2, 1, so interior is 3
        // and the count 7.
        while (i0 >= order - 1 || i1 >= order - 1) {
            double v;
            if (i0 < order - 1) {
                v = aKnot1[i1--];
            } else if (i1 < order - 1) {
                v = aKnot0[i0--];
            } else {
                const double k0 = aKnot0[i0], k1 = aKnot1[i1];
                if (k1 - k0 > tolerance) {
                    v = k1;
                    i1--;
                } else if (std::fabs(k1 - k0) <= tolerance) {
                    v = avg(k0, k1);
                    i0--;
                    i1--;
                } else {
                    v = k0;
                    i0--;
                }
            }
            if (pass == 1)
                merged[j--] = v;
            interior++;
        }
        if (pass == 1)
            for (int r = order - 2; r >= 0; r--, j--)
                merged[j] = avg(aKnot0[r], aKnot1[r]);
        count = order + interior;
    }
    return count;
}

// Gives the curves one domain, order and knot vector, working in place. The domain comes first
// because the tolerance and the spacing test compare parameters across curves. Errors after that
// point leave the set partly converted, so a caller that must keep its input should pass copies.
int HR_MakeNurbsKnotCompatible(double tolerance, int count, HR_Nurb** apNurb, int realloc_cv,
                               int realloc_knot)
{
    if (HR_MakeNurbsDomainCompatible(0.0, 0.0, count, apNurb) != 0) {
        HR_ERROR("HR_MakeNurbsKnotCompatible: HR_MakeNurbsDomainCompatible() failed.");
        return -1;
    }
    // The working tolerance is the largest of the given one and those of the curves' own knots, so
    // passing 0 is enough for a default.
    double tol = tolerance;
    for (int i = 0; i < count; i++) {
        double t = 0.0;
        const HR_Nurb* c = apNurb[i];
        if (HR_GetKnotTolerance(c->order, c->cv_count, c->knot, &t) != 0) {
            HR_ERROR("HR_MakeNurbsKnotCompatible: HR_GetKnotTolerance() faile.");
            return -2;
        }
        tol = std::fmax(tol, t);
    }
    if (!(tol > 0.0)) {
        HR_ERROR("HR_MakeNurbsKnotCompatible: all knots are equal.");
        return -3;
    }
    for (int i = 0; i < count; i++) {
        const HR_Nurb* c = apNurb[i];
        // Distinct knots of one curve must be more than 2 * tol apart; otherwise both could lie
        // within tol of the same merged knot and collapse into one. With tol 0.01, knots 0.500 and
        // 0.515 would both be within reach of 0.5075.
        for (int k = c->order - 1; k <= c->cv_count - 1; k++)
            if (c->knot[k] > c->knot[k - 1] && c->knot[k] - c->knot[k - 1] <= 2.0 * tol) {
                HR_ERROR("HR_MakeNurbsKnotCompatible: knots too close together.");
                return -4;
            }
    }
    int rc = HR_MakeNurbsDegreeCompatible(count, apNurb, realloc_cv, realloc_knot);
    if (rc != 0)
        return rc;
    const int order = apNurb[0]->order;

    // Ends: periodic curves keep their ends when they agree; all others
    // are clamped.
    int periodic = 1;
    for (int i = 0; i < count && periodic; i++) {
        const HR_Nurb* c = apNurb[i];
        if (HR_IsClosedNurb(c) != 2) {
            periodic = 0;
            break;
        }
        const HR_Nurb* f = apNurb[0];
        // Compares the order - 2 knots outside the domain at each end with those of the first
        // curve. Knots inside the domain may differ, as they are merged later.
        for (int r = 0; r < order - 2 && periodic; r++)
            if (std::fabs(c->knot[r] - f->knot[r]) > tol ||
                std::fabs(c->knot[c->cv_count + r] - f->knot[f->cv_count + r]) > tol)
                periodic = 0;
    }
    for (int i = 0; i < count; i++) {
        HR_Nurb* c = apNurb[i];
        const HR_Nurb* f = apNurb[0];
        if (periodic) {
            for (int r = 0; r < order - 2; r++) {
                // Agreement within the tolerance is turned into exact equality, so that the merge
                // does not average the end knots.
                c->knot[r] = f->knot[r];
                c->knot[c->cv_count + r] = f->knot[f->cv_count + r];
            }
        } else {
            HR_ClampNurbEnd(-1, c);
            HR_ClampNurbEnd(1, c);
        }
    }

    int largest = 0;
    for (int i = 0; i < count; i++)
        largest = std::max(largest, order + apNurb[i]->cv_count - 2);
    std::vector<double> buffer;
    int M = apNurb[0]->cv_count;
    try {
        // The merged vector starts as the first curve's knots, with M as its vertex count, and
        // absorbs the other curves one after another. The resize makes spare room and keeps these
        // knots in front.
        buffer.assign(apNurb[0]->knot, apNurb[0]->knot + order + M - 2);
        buffer.resize(2 * size_t(largest));
    } catch (const std::bad_alloc&) {
        HR_ERROR("Out of memory.");
        return HR_OUT_OF_MEMORY;
    }
    for (int i = 1; i < count; i++) {
        HR_Nurb* c = apNurb[i];
        // Knots within the tolerance of a merged knot become that knot, a
        // whole run at once, so that the merge sees them as equal.
        const int n = c->cv_count;
        int a = order - 1;
        for (int k = order - 1; k <= n - 2;) {
            int e = k;
            while (e + 1 <= n - 2 && c->knot[e + 1] == c->knot[k])
                e++;
            // Both lists ascend, so the position in the merged knots just moves forward across the
            // runs of one curve.
            while (a <= M - 2 && buffer[a] < c->knot[k] - tol)
                a++;
            if (a <= M - 2 && std::fabs(buffer[a] - c->knot[k]) <= tol)
                for (int r = k; r <= e; r++)
                    c->knot[r] = buffer[a];
            k = e + 1;
        }
        // The first call counts, so the buffer can grow before the second writes over its own
        // input; buffer.data() is fetched again there because resizing may have moved the storage.
        const int m = HR_MergeKnotVectors(order, M, buffer.data(), n, c->knot, tol, nullptr);
        if (m < 0)
            return m;
        try {
            if (size_t(order + m - 2) > buffer.size())
                buffer.resize(size_t(order) + m + 8);
        } catch (const std::bad_alloc&) {
            HR_ERROR("Out of memory.");
            return HR_OUT_OF_MEMORY;
        }
        HR_MergeKnotVectors(order, M, buffer.data(), n, c->knot, tol, buffer.data());
        M = m;
    }

    for (int i = 0; i < count; i++) {
        HR_Nurb* c = apNurb[i];
        // The merged vector contains the knots of each curve, so a curve with M vertices lacks
        // none.
        if (c->cv_count >= M)
            continue;
        const int cvdim = c->dim + c->is_rat;
        if (realloc_knot) {
            double* p = static_cast<double*>(
                std::realloc(c->knot, sizeof(double) * (size_t(order) + M - 2)));
            if (!p) {
                HR_ERROR("Out of memory.");
                return HR_OUT_OF_MEMORY;
            }
            c->knot = p;
        }
        if (realloc_cv) {
            double* p =
                static_cast<double*>(std::realloc(c->cv, sizeof(double) * size_t(M) * cvdim));
            if (!p) {
                HR_ERROR("Out of memory.");
                return HR_OUT_OF_MEMORY;
            }
            c->cv = p;
        }
        // Each distinct interior merged knot to its merged multiplicity;
        // the insertion adds only the copies that are missing.
        for (int k = order - 1; k <= M - 2;) {
            int e = k;
            while (e + 1 <= M - 2 && buffer[e + 1] == buffer[k])
                e++;
            // The flags are 0 because the arrays were brought to their final size above, or were
            // large enough from the start. A failed insertion just ends the loop; the vertex count
            // check after it turns that into an error.
            if (HR_AddNurbKnot(c, 0, 0, e - k + 1, buffer[k]) < 0)
                break;
            k = e + 1;
        }
        if (c->cv_count != M) {
            HR_ERROR("HR_MakeNurbsKnotCompatible: Unable to add knot.");
            return -1;
        }
    }
    return 0;
}

// Runs the knot step first and adds weights once it has succeeded. Dimensions are left as they
// are, so curves of different dim stay different.
int HR_MakeNurbsCompatible(double tolerance, int count, HR_Nurb** apNurb, int realloc_cv,
                           int realloc_knot)
{
    const int rc = HR_MakeNurbsKnotCompatible(tolerance, count, apNurb, realloc_cv, realloc_knot);
    if (rc != 0)
        return rc;
    return HR_MakeNurbsRationalCompatible(count, apNurb, realloc_cv);
}

// Returns the index of the last knot in the first kink's run strictly between t0 and t1, 0 when
// there is none, or a negative code. Zero cannot be a kink's index, since the search starts at
// order - 1 or higher.
int HR_FindNurbKink(const HR_Nurb* pNurb, double t0, double t1, double cos_tolerance)
{
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(pNurb), HR_NURB_INVALID_TEXT);
    const int order = pNurb->order, n = pNurb->cv_count;
    const double* knot = pNurb->knot;
    int s = 0;
    HR_GetKnotSpan(order, n, knot, t0, 1, 0, &s);
    int hint = s;
    // Span s ends at knot[s + order - 1], the first knot that can lie beyond t0.
    for (int i = s + order - 1; i < n - 1 && knot[i] < t1;) {
        int e = i;
        while (e + 1 < n - 1 && knot[e + 1] == knot[i])
            e++;
        // A tangent break needs order - 1 equal knots, so lesser runs are skipped without
        // evaluating. For order 4 and e = 5 the test is knot[3] == knot[5], a triple knot; for
        // order 2 a single knot is enough.
        if (knot[e] > t0 && e - order + 2 >= 0 && knot[e - order + 2] == knot[e]) {
            // Up to 16 coordinates fit in the stack arrays; a higher dimension uses one heap block
            // split in three.
            double P[16], L[16], R[16];
            std::vector<double> heap;
            double *Pp = P, *Lp = L, *Rp = R;
            if (pNurb->dim > 16) {
                heap.resize(3 * size_t(pNurb->dim));
                Pp = heap.data(), Lp = Pp + pNurb->dim, Rp = Lp + pNurb->dim;
            }
            int rc = HR_EvNurbUnitTangent(pNurb, hint, knot[e], -1, Pp, Lp);
            if (rc < 0)
                return rc;
            rc = HR_EvNurbUnitTangent(pNurb, rc, knot[e], 1, Pp, Rp);
            if (rc < 0)
                return rc;
            hint = rc;
            // The dot product of the unit tangents from below and above is the cosine of the
            // turning angle. A smooth knot gives about 1, while a right-angled corner gives 0 and
            // counts as a kink for a cos_tolerance of 0.99.
            if (HR_DotProduct(pNurb->dim, Lp, Rp) < cos_tolerance)
                return e;
        }
        i = e + 1;
    }
    return 0;
}

// Repeats the single search, starting again at the last kink found, and returns the number of
// kinks. indices may be null for a count alone; otherwise room for cv_count entries is enough, as
// a kink uses up at least one interior knot.
int HR_FindNurbKinks(const HR_Nurb* pNurb, double t0, double t1, double cos_tolerance,
                     int* indices)
{
    if (t1 <= t0)
        return 0;
    int found = 0;
    double t = t0;
    for (;;) {
        const int k = HR_FindNurbKink(pNurb, t, t1, cos_tolerance);
        if (k < 0)
            return k;
        if (k == 0)
            break;
        if (indices)
            indices[found] = k;
        found++;
        // The search accepts knots strictly above its start, so going on from the kink itself does
        // not find it twice.
        t = pNurb->knot[k];
        if (t >= t1)
            break;
    }
    return found;
}

// Moves the domain start to 0, the kinks to breakpoints[0..kink_count-1] and the domain end to
// breakpoints[kink_count], so that array needs kink_count + 1 entries. Between these the knots are
// mapped linearly. The indices must ascend and point at the last knot of their runs, as
// HR_FindNurbKinks delivers them.
void HR_ReparametrizeAtKinks(int kink_count, const int* kink_indices, const double* breakpoints,
                             int order, int cv_count, double* knot)
{
    if (kink_count < 0 || !breakpoints || (kink_count > 0 && !kink_indices) || !knot ||
        order < 2 || cv_count < order)
        return;
    const int n = order + cv_count - 2;
    const double shift = knot[order - 2];
    for (int i = 0; i < n; i++)
        knot[i] -= shift;
    int p = order - 2;
    double q = 0.0;
    for (int m = 0; m <= kink_count; m++) {
        const int e = m < kink_count ? kink_indices[m] : cv_count - 1;
        const double b = breakpoints[m], E = knot[e];
        if (e <= p || !(E > q))
            return;  // not increasing: nothing sensible to map
        // Knots beyond E are stretched along and corrected by the next round, which keeps their
        // proportions. Order 3, knots 0,0,1,1,3,3, kink index 3 and breakpoints 2, 3: the first
        // round gives 0,0,2,2,6,6 and the second 0,0,2,2,3,3. The equality case sets the target
        // exactly, so runs stay runs.
        for (int j = p + 1; j < n; j++)
            knot[j] = knot[j] == E ? b : q + (knot[j] - q) * (b - q) / (E - q);
        p = e;
        q = b;
    }
}

// Reparametrizes the curves so that their kinks fall on common parameters, spaced by arc length.
// max_kinks receives the largest kink count K, and kink_params a malloc'd array of K parameters
// that the caller frees; it stays null when there are no kinks. The knots are changed in place,
// the vertices not at all.
int HR_MatchNurbKinks(double cos_tolerance, int count, HR_Nurb** apNurb, int* max_kinks,
                      double** kink_params)
{
    if (max_kinks)
        *max_kinks = 0;
    if (kink_params)
        *kink_params = nullptr;
    HR_ILLEGAL_IF(count < 1 || !apNurb);
    for (int i = 0; i < count; i++) {
        HR_ILLEGAL_IF(!apNurb[i]);
        HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(apNurb[i]), HR_NURB_INVALID_TEXT);
    }
    std::vector<std::vector<int>> kinks(count);
    int K = 0, ref = -1, with_kinks = 0;
    for (int i = 0; i < count; i++) {
        const HR_Nurb* c = apNurb[i];
        double t0, t1;
        HR_GetNurbDomain(c, &t0, &t1);
        kinks[i].resize(size_t(c->cv_count));
        const int k = HR_FindNurbKinks(c, t0, t1, cos_tolerance, kinks[i].data());
        if (k < 0)
            return k;
        kinks[i].resize(size_t(k));
        if (k > 0)
            with_kinks++;
        // The strict comparison makes ref the first curve that has the largest number of kinks.
        if (k > K) {
            K = k;
            ref = i;
        }
    }
    if (max_kinks)
        *max_kinks = K;
    // With fewer than two curves with kinks there is nothing to line up, so sharing a domain is
    // enough. The parameters are read after that change so that they belong to the new domain; the
    // knot indices still hold. A single curve skips the domain step, which demands at least two.
    if (with_kinks < 2) {
        const int rc = count >= 2 ? HR_MakeNurbsDomainCompatible(0.0, 0.0, count, apNurb) : 0;
        if (ref >= 0 && kink_params) {
            double* out = static_cast<double*>(std::malloc(sizeof(double) * size_t(K)));
            if (!out)
                return HR_OUT_OF_MEMORY;
            for (int k = 0; k < K; k++)
                out[k] = apNurb[ref]->knot[kinks[ref][k]];
            *kink_params = out;
        }
        return rc;
    }
    // Piece lengths of every curve with kinks.
    std::vector<std::vector<double>> length(count);
    for (int i = 0; i < count; i++) {
        const int k = int(kinks[i].size());
        if (k == 0)
            continue;
        const HR_Nurb* c = apNurb[i];
        double a = c->knot[c->order - 2];
        for (int j = 0; j <= k; j++) {
            const double b = j < k ? c->knot[kinks[i][j]] : c->knot[c->cv_count - 1];
            double L = 0.0;
            // If the length cannot be computed, the parameter width of the piece stands in for it.
            if (HR_LengthNurb(c, a, b, 0.001, nullptr, nullptr, nullptr, &L) != 0)
                L = b - a;
            length[i].push_back(L);
            a = b;
        }
    }
    std::vector<double> B(size_t(K) + 1, 0.0);
    // B[j] is the common parameter at the end of piece j, built from the longest j-th piece among
    // the curves with K kinks. For K = 1 and piece lengths 2,3 and 4,1 this gives B = 4, 7: the
    // kink at 4 and the domain end at 7.
    for (int j = 0; j <= K; j++) {
        double longest = 0.0;
        for (int i = 0; i < count; i++)
            if (int(kinks[i].size()) == K)
                longest = std::fmax(longest, length[i][j]);
        B[j] = (j > 0 ? B[j - 1] : 0.0) + longest;
    }
    for (int i = 0; i < count; i++) {
        HR_Nurb* c = apNurb[i];
        const int k = int(kinks[i].size());
        // A curve without kinks just takes the common domain 0..B[K]; the test avoids asking for
        // an empty one.
        if (k == 0) {
            if (B[K] > 0.0)
                HR_SetNurbDomain(0.0, B[K], c);
            continue;
        }
        std::vector<double> own(B);
        if (k < K) {
            double total = 0.0;
            for (double L : length[i])
                total += L;
            double sum = 0.0;
            int p = 0;
            for (int j = 0; j < k; j++) {
                sum += length[i][j];
                // Arc length up to the kink, scaled to the common total, says where it would like
                // to be. With B = 4, 6, 10 and one kink between lengths 3 and 2, that is 3 * 10 /
                // 5 = 6, so p moves from 0 to 1 and the kink goes to 6. When the total length is
                // zero, even spacing is used.
                const double mine = total > 0.0 ? sum * B[K] / total : B[K] * (j + 1) / (k + 1);
                // Nearest reference breakpoint that leaves one for every
                // kink still to place.
                while (p + 1 <= K - 1 - (k - 1 - j) &&
                       std::fabs(B[p + 1] - mine) < std::fabs(B[p] - mine))
                    p++;
                own[j] = B[p];
                // A breakpoint is used once per curve, which keeps its kinks in order and
                // distinct.
                p++;
            }
            // Entry k must be the common domain end; entries after it are not read by the
            // remapping.
            own[k] = B[K];
        }
        HR_ReparametrizeAtKinks(k, kinks[i].data(), own.data(), c->order, c->cv_count, c->knot);
    }
    if (kink_params && K > 0) {
        double* out = static_cast<double*>(std::malloc(sizeof(double) * size_t(K)));
        if (!out)
            return HR_OUT_OF_MEMORY;
        // Copies the K kink parameters and leaves out B[K], the domain end.
        std::memcpy(out, B.data(), sizeof(double) * K);
        *kink_params = out;
    }
    return 0;
}

// Runs the kink matching without asking for the parameters; kink_count is set to 0 when the
// matching returns a negative code.
int HR_AlignNurbKinks(double kink_cos, int count, HR_Nurb** apNurb, int* kink_count, void*)
{
    int K = 0;
    const int rc = HR_MatchNurbKinks(kink_cos, count, apNurb, &K, nullptr);
    if (kink_count)
        *kink_count = rc < 0 ? 0 : K;
    return rc;
}

// EDIT.cpp: interactive reshaping of a curve. Control-point mode hands the
// distinct vertices out as Euclidean points and writes them back; edit-point
// mode hands out points on the curve and moves the editable vertices by a
// least-squares pseudo-inverse built once at begin. Also the solve for the
// three end vertices that give an end a point and two derivatives.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_fit.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_solve.h"
#include "src/hr/hr_xform.h"

// Two kinds of editing session share the HR_EditInfo record. A begin call fills it and hands out a
// table of points, the caller moves those points, an apply call turns them into new vertices of
// the same curve, and the matching end call frees the record. The record borrows the curve's knot
// and vertex arrays, so these must stay in place until the end call. Vertex weights are read but
// not changed, and after an apply the repeated vertices of a closed curve are copied again from
// the distinct ones. The end-derivative solve at the bottom stands apart and needs no session.
static const char* const hr_source = "EDIT";

// Vertices that are not repeats of others at the seam.
static int DistinctCount(int is_closed, int order, int cv_count)
{
    // Here the last vertex repeats the first.
    if (is_closed == 1)
        return cv_count - 1;
    // A periodic curve ends with order - 1 repeats of its first vertices: order 4 with 10 vertices
    // leaves 7 distinct ones, and vertices 7, 8 and 9 repeat 0, 1 and 2.
    if (is_closed == 2)
        return cv_count - order + 1;
    return cv_count;
}

// Copies the seam vertices again after the distinct ones changed.
static void RepeatSeam(int is_closed, int cvdim, int order, int cv_count, double* cv)
{
    if (is_closed == 1)
        std::memcpy(cv + size_t(cv_count - 1) * cvdim, cv, sizeof(double) * cvdim);
    else if (is_closed == 2)
        HR_SetPeriodicCVs(cvdim, order, cv_count, cv);
}

// Builds the table, the points and the record in a single allocation, so one free releases them
// all. The outputs are cleared before the arguments are checked, which leaves a refused call with
// null pointers and a zero count.
int HR_EditNurbCVsBegin(HR_Nurb* nurb, int is_closed, HR_EditInfo** edit_info_addr,
                        int* cp_count_addr, double*** cp_addr)
{
    if (edit_info_addr)
        *edit_info_addr = nullptr;
    if (cp_count_addr)
        *cp_count_addr = 0;
    if (cp_addr)
        *cp_addr = nullptr;
    HR_ILLEGAL_IF(is_closed < 0 || is_closed > 2 || !edit_info_addr || !cp_count_addr ||
                  !cp_addr || !nurb);
    HR_ILLEGAL_IF(nurb->cv_count < nurb->order || nurb->order < 2);
    HR_ILLEGAL_IF(nurb->dim < 1 || !nurb->cv);
    HR_ILLEGAL_IF_TEXT(nurb->is_rat < 0 || nurb->is_rat > 1,
                       "nurb->is_rat < 0 || nurb->is_rat > 1");
    const int dim = nurb->dim, cvdim = dim + nurb->is_rat;
    const int count = DistinctCount(is_closed, nurb->order, nurb->cv_count);
    HR_ILLEGAL_IF_TEXT(count < 1, "no distinct vertices");
    // One block: the table (an even number of entries keeps the points
    // 16-byte aligned), the points, the record.
    const size_t table = sizeof(double*) * size_t((count + 1) / 2 * 2);
    // An odd count pads the table by one unused entry: 5 points take 6 pointers, and the
    // coordinates start after them.
    const size_t points = sizeof(double) * size_t(count) * dim;
    char* block = static_cast<char*>(std::malloc(table + points + sizeof(HR_EditInfo)));
    if (!block) {
        HR_ERROR("HR_EditNurbCVsBegin: out of memory");
        return HR_OUT_OF_MEMORY;
    }
    double** cp = reinterpret_cast<double**>(block);
    double* P = reinterpret_cast<double*>(block + table);
    HR_EditInfo* ei = reinterpret_cast<HR_EditInfo*>(block + table + points);
    std::memset(ei, 0, sizeof *ei);
    for (int i = 0; i < count; i++) {
        cp[i] = P + size_t(i) * dim;
        const double* v = nurb->cv + size_t(i) * cvdim;
        // Stored rational vertices are multiplied by their weight, so (6, 4) with weight 2 is
        // handed out as (3, 2). A vertex of weight zero has no Euclidean point; its raw
        // coordinates are shown instead, and the apply step leaves it alone.
        const double w = nurb->is_rat ? v[dim] : 1.0;
        for (int k = 0; k < dim; k++)
            cp[i][k] = w != 0.0 ? v[k] / w : v[k];
    }
    ei->dim = dim;
    ei->is_rat = nurb->is_rat;
    ei->order = nurb->order;
    ei->cv_count = nurb->cv_count;
    // Both arrays are borrowed, and the apply step writes straight through cv. Reallocating them
    // during a session would leave these pointers dangling.
    ei->knot = nurb->knot;
    ei->cv = nurb->cv;
    ei->is_closed = is_closed;
    ei->count = count;
    ei->points = cp;
    *edit_info_addr = ei;
    *cp_count_addr = count;
    *cp_addr = cp;
    return 0;
}

// Writes the moved points back in homogeneous form and may be called repeatedly during one
// session. A point handed out as (3, 2) for weight 2 and moved to (5, 2) is stored as (10, 4),
// with the weight unchanged.
int HR_EditNurbCVsApply(HR_EditInfo* ei)
{
    HR_ILLEGAL_IF_TEXT(!ei, "!edit_info");
    const int dim = ei->dim, cvdim = dim + ei->is_rat;
    for (int i = 0; i < ei->count; i++) {
        double* v = ei->cv + size_t(i) * cvdim;
        const double w = ei->is_rat ? v[dim] : 1.0;
        if (w == 0.0)
            continue;
        for (int k = 0; k < dim; k++)
            v[k] = ei->points[i][k] * w;
    }
    // The loop touches distinct vertices only, so without this copy a closed curve would come
    // apart at its seam.
    RepeatSeam(ei->is_closed, cvdim, ei->order, ei->cv_count, ei->cv);
    return 0;
}

// Accepts a null address or an already ended session. It fits only records made by
// HR_EditNurbCVsBegin, where the record lies inside the block that starts at points; edit-point
// records consist of separate allocations and need HR_EditNurbPointsEnd.
void HR_EditNurbCVsEnd(HR_EditInfo** edit_info_addr)
{
    if (edit_info_addr && *edit_info_addr) {
        std::free((*edit_info_addr)->points);  // the start of the block
        *edit_info_addr = nullptr;
    }
}

// Frees everything an edit-point record owns, and the record.
static void FreeEditPoints(HR_EditInfo* ei)
{
    // The record comes from calloc, so arrays that were not yet allocated are null and free
    // ignores them. That lets the failure paths of the begin call use this function on a
    // half-built record.
    if (!ei)
        return;
    std::free(ei->greville);
    std::free(ei->fixed);
    std::free(ei->ranges);
    std::free(ei->pinv);
    std::free(ei->points);
    std::free(ei);
}

// Samples the curve at the t_count parameters and prepares the matrix that later turns moved
// samples into vertices cv0 to cv1. Row i of the system holds the basis values at t[i] for the
// editable vertices; the share of the other vertices goes into fixed. After the argument checks,
// failures free everything and return out of memory, -2 for a zero denominator, -3 for a failed
// decomposition or -4 when no singular value is usable.
int HR_EditNurbPointsBegin(HR_Nurb* nurb, int is_closed, int cv0, int cv1, int t_count,
                           const double* t, const double* W, double tension, double stiffness,
                           HR_EditInfo** edit_info_addr, double*** cp_addr)
{
    if (edit_info_addr)
        *edit_info_addr = nullptr;
    if (cp_addr)
        *cp_addr = nullptr;
    HR_ILLEGAL_IF(!edit_info_addr || !cp_addr || !nurb || !t || t_count < 1);
    HR_ILLEGAL_IF(tension < 0.0 || stiffness < 0.0 || cv0 < 0 || cv1 <= cv0);
    HR_ILLEGAL_IF(nurb->dim < 1 || nurb->order < 2 || nurb->cv_count < nurb->order);
    HR_ILLEGAL_IF(!nurb->knot || !nurb->cv);
    HR_ILLEGAL_IF(cv1 >= nurb->cv_count);
    HR_ILLEGAL_IF(is_closed < 0 || is_closed > 2);
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(nurb), "bad knots or is_rat");
    for (int i = 0; i < t_count; i++)
        HR_ILLEGAL_IF_TEXT(!std::isfinite(t[i]), "t[i] is not finite");
    const int dim = nurb->dim, is_rat = nurb->is_rat, order = nurb->order;
    const int cv_count = nurb->cv_count, cvdim = dim + is_rat;
    // Equivalent to asking for at least order - 1 distinct vertices, so that the repeats at the
    // end do not overlap their own sources. Order 4 needs at least 6 vertices: 3 distinct and 3
    // repeats.
    HR_ILLEGAL_IF_TEXT(is_closed == 2 && cv_count < 2 * (order - 1),
                       "is_closed == 2 && nurb->cv_count < 2*(nurb->order-1)");

    // Index of the last distinct vertex; last + 1 is also the period used below to fold repeated
    // vertices back.
    const int last = is_closed == 1 ? cv_count - 2 : is_closed == 2 ? cv_count - order
                                                                    : cv_count - 1;
    // A range that stops short of the final vertex index leaves the seam vertex fixed. With 8
    // vertices, 0 to 4 becomes 1 to 4, while 0 to 7 keeps its start and is cut to 0 to 6 below.
    if (is_closed == 1 && cv0 < 1 && cv1 < cv_count - 1)
        cv0 = 1;
    // The same rule for a periodic curve, where the first order - 1 vertices are the repeated
    // ones. With order 4 and 10 vertices, 0 to 5 becomes 3 to 5.
    if (is_closed == 2 && cv0 < order - 1 && cv1 < cv_count - 1)
        cv0 = order - 1;
    if (cv1 > last)
        cv1 = last;
    // Raising cv0 can empty the range: 0 to 2 on that periodic curve would become 3 to 2.
    HR_ILLEGAL_IF(cv0 > cv1);
    const int g = cv1 - cv0 + 1;
    // The decomposition wants at least as many rows as unknowns; rows of
    // zeros beyond the edit points leave the least-squares solution alone.
    const int m = t_count > g ? t_count : g;

    HR_EditInfo* ei = static_cast<HR_EditInfo*>(std::calloc(1, sizeof(HR_EditInfo)));
    double** work = nullptr;
    if (ei) {
        ei->points = HR_AllocateMatrix(t_count, cvdim);
        ei->pinv = HR_AllocateMatrix(g, t_count);
        ei->ranges = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 2 * size_t(g)));
        // Allocated only when some distinct vertex lies outside the range. The zero fill matters
        // because the contributions are accumulated by subtraction.
        if (cv0 > 0 || cv1 < last)
            ei->fixed = static_cast<double*>(std::calloc(size_t(t_count) * dim, sizeof(double)));
        // One matrix serves three purposes: m rows for A, g rows for V and one row for the
        // singular values. For 5 points and 3 unknowns that is 9 rows of 3.
        work = HR_AllocateMatrix(m + g + 1, g);
    }
    if (!ei || !ei->points || !ei->pinv || !ei->ranges || !work ||
        ((cv0 > 0 || cv1 < last) && !ei->fixed)) {
        std::free(work);
        FreeEditPoints(ei);
        HR_ERROR("HR_EditNurbPointsBegin: out of memory");
        return HR_OUT_OF_MEMORY;
    }
    double** A = work;
    double** V = work + m;
    double* w = work[m + g];
    std::memset(A[0], 0, sizeof(double) * size_t(m) * g);
    std::vector<double> N(size_t(order) * order);

    int rc = 0, span = 0;
    for (int i = 0; i < t_count && rc == 0; i++) {
        HR_GetKnotSpan(order, cv_count, nurb->knot, t[i], 1, span, &span);
        const double* vcv = nurb->cv + size_t(span) * cvdim;
        const double* vknot = nurb->knot + span;
        double* E = ei->points[i];
        double* out[1] = {E};
        // Evaluating with cvdim coordinates and no rational flag gives the homogeneous value, so
        // the weight function lands in E[dim]. It stays there after the division below because the
        // apply step needs it; callers should move only the first dim coordinates.
        HR_EvNurbSpan(cvdim, 0, order, vcv, vknot, t[i], 0, out);
        if (is_rat) {
            const double wt = E[dim];
            if (wt == 0.0) {
                HR_ERROR("rational nurb has zero denominator\n");
                rc = -2;
                break;
            }
            for (int k = 0; k < dim; k++)
                E[k] /= wt;
        }
        const double Wi = W ? W[i] : 1.0;
        HR_EvNurbBasis(order, vknot, t[i], N.data());
        for (int j = 0; j < order; j++) {
            if (N[j] == 0.0)
                continue;
            // Folds a repeated vertex onto its distinct source. In the periodic example with 7
            // distinct vertices, span 5 and j = 3 give 8 % 7 = 1. Two values of j may meet in one
            // column, which is why the entries are added up.
            const int k = (span + j) % (last + 1);
            if (k >= cv0 && k <= cv1) {
                A[i][k - cv0] += N[j] * Wi;
            } else {
                // A fixed vertex is a known quantity, so its share moves to the right-hand side
                // with a minus sign. The values are captured once here; changing such a vertex
                // later in the session would make them stale.
                const double* v = nurb->cv + size_t(k) * cvdim;
                for (int d = 0; d < dim; d++)
                    ei->fixed[size_t(i) * dim + d] -= N[j] * v[d];
            }
        }
    }
    // Overwrites A with the factor U and fills w and V, so the basis values are gone after this
    // call.
    if (rc == 0 && HR_NRsvd(30, m, g, A, w, V) != 0) {
        HR_ERROR("HR_NRsvd() failed in HR_EditNurbPointsBegin");
        rc = -3;
    }
    if (rc == 0 && HR_InvertSingularValues(g, w) == 0) {
        HR_ERROR("W is all zeros.");
        rc = -4;
    }
    if (rc != 0) {
        std::free(work);
        FreeEditPoints(ei);
        return rc;
    }
    for (int r = 0; r < g; r++)
        for (int k = 0; k < g; k++)
            V[r][k] *= w[k];
    // pinv = V diag(1/w) U^T, then scaled by the point weights so that the
    // weighted rows meet the weighted right-hand sides.
    double M = 0.0;
    // Only the first t_count rows of U are read, since the padding rows belong to no edit point.
    for (int k = 0; k < g; k++)
        for (int i = 0; i < t_count; i++) {
            double s = 0.0;
            for (int r = 0; r < g; r++)
                s += V[k][r] * A[i][r];
            if (W)
                s *= W[i];
            ei->pinv[k][i] = s;
            M = std::fmax(M, std::fabs(s));
        }
    // Ranges are inclusive at both ends. These full ranges survive only if the whole matrix is
    // zero.
    for (int k = 0; k < g; k++) {
        ei->ranges[2 * k] = 0;
        ei->ranges[2 * k + 1] = t_count - 1;
    }
    // Entries that are mere rounding noise beside the largest one are cleared, and each row's
    // range shrinks to its nonzero part, so a moved point does not disturb vertices it has no real
    // hold on. A row (0, 0.4, 0, 0.6, 0) gets the range 1 to 3.
    if (M > 0.0) {
        const double small = M * HR_EPSILON;
        for (int k = 0; k < g; k++) {
            // A row without a significant entry keeps -1 and -2, which makes the loop in the apply
            // step run zero times.
            int first = -1, lastc = -2;
            for (int i = 0; i < t_count; i++) {
                if (std::fabs(ei->pinv[k][i]) <= small) {
                    ei->pinv[k][i] = 0.0;
                } else {
                    if (first < 0)
                        first = i;
                    lastc = i;
                }
            }
            ei->ranges[2 * k] = first;
            ei->ranges[2 * k + 1] = lastc;
        }
    }
    std::free(work);
    ei->dim = dim;
    ei->is_rat = is_rat;
    ei->order = order;
    ei->cv_count = cv_count;
    ei->knot = nurb->knot;
    ei->cv = nurb->cv;
    ei->is_closed = is_closed;
    ei->count = t_count;
    // The parameter array is borrowed as well and is read again by each apply, so it must outlive
    // the session.
    ei->t = t;
    ei->cv0 = cv0;
    ei->cv1 = cv1;
    *edit_info_addr = ei;
    *cp_addr = ei->points;
    return 0;
}

// Chooses the Greville abscissas as parameters, one for each distinct vertex, and leaves the rest
// to HR_EditNurbPointsBegin.
int HR_EditNurbGrevillePointsBegin(HR_Nurb* nurb, int is_closed, HR_EditInfo** edit_info_addr,
                                   int* count, double*** cp_addr)
{
    if (edit_info_addr)
        *edit_info_addr = nullptr;
    if (count)
        *count = 0;
    if (cp_addr)
        *cp_addr = nullptr;
    HR_ILLEGAL_IF(!nurb || !count || !edit_info_addr || !cp_addr);
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(nurb), HR_NURB_INVALID_TEXT);
    const int order = nurb->order, cv_count = nurb->cv_count;
    double* g = static_cast<double*>(std::malloc(sizeof(double) * size_t(cv_count)));
    if (!g) {
        HR_ERROR("HR_EditNurbGrevillePointsBegin: out of memory");
        return HR_OUT_OF_MEMORY;
    }
    HR_GetGrevAb(order, cv_count, nurb->knot, 0, cv_count - 1, g);
    int n = cv_count, p = 0;
    if (is_closed == 1) {
        n = cv_count - 1;
    } else if (is_closed == 2) {
        n = cv_count - order + 1;
        p = order - 2;
        // Periodic abscissas may begin before the domain, so p looks for the first one inside it.
        // With order 4, 10 vertices and knots 0 to 11, g[i] is i + 1 and the domain starts at 2,
        // giving p = 1.
        for (int i = 0; i <= order - 3; i++)
            if (g[i] >= nurb->knot[order - 2]) {
                p = i;
                break;
            }
        // The n abscissas from p on must exist and stay within the domain; in that example g[7] =
        // 8 does not pass the end at 9.
        if (g[p] < nurb->knot[order - 2] || p + n - 1 >= cv_count ||
            g[p + n - 1] > nurb->knot[cv_count - 1]) {
            std::free(g);
            return -5;
        }
    } else {
        is_closed = 0;
    }
    const int rc =
        HR_EditNurbPointsBegin(nurb, is_closed, 0, n - 1, n, g + p, nullptr, 0.0, 0.0,
                               edit_info_addr, cp_addr);
    // No record owns the abscissas yet, so they are freed here. On success the record takes them
    // over through greville, as its t points into the same array.
    if (rc != 0) {
        std::free(g);
        return rc;
    }
    (*edit_info_addr)->greville = g;
    *count = n;
    return 0;
}

// Recomputes the editable vertices from the points and the stored matrix without using their old
// coordinates, so repeated calls do not build up drift. Afterwards the points are evaluated anew:
// the fit is a least-squares one, and a point may come back at a different place from where the
// caller put it.
int HR_EditNurbPointsApply(HR_EditInfo* ei)
{
    HR_ILLEGAL_IF_TEXT(!ei, "!edit_info");
    const int dim = ei->dim, is_rat = ei->is_rat, cvdim = dim + is_rat;
    const int g = ei->cv1 - ei->cv0 + 1;
    for (int k = 0; k < g; k++) {
        double* v = ei->cv + size_t(ei->cv0 + k) * cvdim;
        for (int d = 0; d < dim; d++)
            v[d] = 0.0;
        const double* row = ei->pinv[k];
        for (int i = ei->ranges[2 * k]; i <= ei->ranges[2 * k + 1]; i++) {
            // The curve's homogeneous value at t_i is the weight function
            // there times the edit point.
            const double* E = ei->points[i];
            const double s = is_rat ? E[dim] : 1.0;
            const double* f = ei->fixed ? ei->fixed + size_t(i) * dim : nullptr;
            for (int d = 0; d < dim; d++)
                v[d] += row[i] * (s * E[d] + (f ? f[d] : 0.0));
        }
    }
    // Must come before the evaluation below, which reads the repeated vertices of the spans at the
    // seam.
    RepeatSeam(ei->is_closed, cvdim, ei->order, ei->cv_count, ei->cv);
    int span = 0;
    for (int i = 0; i < ei->count; i++) {
        HR_GetKnotSpan(ei->order, ei->cv_count, ei->knot, ei->t[i], 1, span, &span);
        double* out[1] = {ei->points[i]};
        HR_EvNurbSpan(dim, is_rat, ei->order, ei->cv + size_t(span) * cvdim, ei->knot + span,
                      ei->t[i], 0, out);
    }
    return 0;
}

// Unlike HR_EditNurbCVsEnd, this treats an already cleared pointer as an illegal argument.
int HR_EditNurbPointsEnd(HR_EditInfo** edit_info_addr)
{
    HR_ILLEGAL_IF_TEXT(!edit_info_addr, "!edit_info_addr");
    HR_EditInfo* ei = *edit_info_addr;
    HR_ILLEGAL_IF(!ei);
    *edit_info_addr = nullptr;
    FreeEditPoints(ei);
    return 0;
}

// Solves a 3 by 3 system for the three vertices nearest the chosen end, so that the curve there
// has point P and derivatives D1 and D2. Weights and the other vertices keep their values, and
// nothing is written until the matrix has been inverted.
int HR_SetNurbEndDerivatives(const double* P, const double* D1, const double* D2, int at_end,
                             HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!P || !D1 || !D2 || !pNurb);
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(pNurb), HR_NURB_INVALID_TEXT);
    HR_ILLEGAL_IF(pNurb->order < 3);
    const int dim = pNurb->dim, is_rat = pNurb->is_rat, order = pNurb->order;
    const int cv_count = pNurb->cv_count, cvdim = dim + is_rat;
    const int first = at_end > 0 ? cv_count - order : 0;
    const double* wknot = pNurb->knot + first;
    HR_ILLEGAL_IF_TEXT(!(wknot[order - 1] > wknot[order - 2]), "empty end span");
    const double t = at_end > 0 ? pNurb->knot[cv_count - 1] : pNurb->knot[order - 2];
    std::vector<double> N(size_t(order) * order);
    HR_EvNurbBasis(order, wknot, t, N.data());
    // Extends the table filled by the call above, so the order matters: row 0 then holds the basis
    // values, row 1 the first and row 2 the second derivatives.
    HR_EvNurbBasisDerivatives(order, wknot, 2, N.data());
    // Window columns of the three solved vertices, nearest the end first.
    int col[3];
    // For order 4 this gives columns 0, 1, 2 at the start and 3, 2, 1 at the end.
    for (int c = 0; c < 3; c++)
        col[c] = at_end > 0 ? order - 1 - c : c;
    double Mx[9], Minv[9];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            Mx[3 * r + c] = N[size_t(r) * order + col[c]];
    if (HR_Invert3x3(Mx, Minv) != 0)
        return -1;
    double* wcv = pNurb->cv + size_t(first) * cvdim;
    // Value and first two derivatives of the weight function; for a non-rational curve they are 1,
    // 0, 0 and the formulas below reduce to P, D1 and D2.
    double w[3] = {1.0, 0.0, 0.0};
    if (is_rat) {
        w[0] = 0.0;
        for (int r = 0; r < 3; r++)
            for (int j = 0; j < order; j++)
                w[r] += N[size_t(r) * order + j] * wcv[size_t(j) * cvdim + dim];
    }
    std::vector<double> H(3 * size_t(dim));
    // The product rule turns the Euclidean targets into homogeneous ones. With w = (2, 1, 0), P =
    // 3, D1 = 5 and D2 = 4 the rows become 6, 13 and 18.
    for (int d = 0; d < dim; d++) {
        H[d] = w[0] * P[d];
        H[dim + d] = w[0] * D1[d] + w[1] * P[d];
        H[2 * dim + d] = w[2] * P[d] + 2.0 * w[1] * D1[d] + w[0] * D2[d];
    }
    // The remaining vertices of the window stay as they are, so their share is taken off the
    // targets. For order 3 none remain.
    for (int j = 0; j < order; j++) {
        if (j == col[0] || j == col[1] || j == col[2])
            continue;
        for (int r = 0; r < 3; r++)
            for (int d = 0; d < dim; d++)
                H[size_t(r) * dim + d] -= N[size_t(r) * order + j] * wcv[size_t(j) * cvdim + d];
    }
    for (int c = 0; c < 3; c++) {
        double* v = wcv + size_t(col[c]) * cvdim;
        for (int d = 0; d < dim; d++)
            v[d] = Minv[3 * c] * H[d] + Minv[3 * c + 1] * H[dim + d] +
                   Minv[3 * c + 2] * H[2 * dim + d];
    }
    return 0;
}

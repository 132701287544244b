// NURB.cpp: operations on whole curve records: filling and copying,
// domains, dimension and rationality, reversal, the closed and periodic
// classification, degree raising, joining, extending, and record arrays
// allocated in one block.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"

static const char* const hr_source = "NURB";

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

void HR_CopyNurb(const HR_Nurb* source, HR_Nurb* destination)
{
    if (!source || !destination)
        return;
    const HR_Nurb s = *source;
    *destination = s;
    destination->cv = nullptr;
    destination->knot = nullptr;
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
        pNurb->cv = p;
    }
    const int rc = HR_ChangeBezierDim(pNurb->dim, pNurb->is_rat, pNurb->cv_count, pNurb->cv, dim);
    if (rc == 0)
        pNurb->dim = dim;
    return rc;
}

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

int HR_ReverseNurb(HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    HR_ReverseArray(pNurb->dim + pNurb->is_rat, pNurb->cv_count, pNurb->cv);
    return HR_ReverseKnots(pNurb->order, pNurb->cv_count, pNurb->knot);
}

int HR_IsClosedNurb(const HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int order = pNurb->order, n = pNurb->cv_count, cvdim = pNurb->dim + pNurb->is_rat;
    const double* k = pNurb->knot;
    if (k[0] == k[order - 2] && k[order + n - 3] == k[n - 1])
        return HR_IsSamePoint(cvdim, pNurb->cv, pNurb->cv + (n - 1) * cvdim);
    if (HR_IsPeriodicKnotVector(order, n, k) == 1 && HR_IsPeriodicCVs(cvdim, order, n, pNurb->cv) == 1)
        return 2;
    return 0;
}

int HR_IsPeriodicCVs(int cvdim, int order, int cv_count, const double* cv)
{
    HR_ILLEGAL_IF(order <= 1 || cv_count < order || !cv);
    if (cvdim < 1)
        return HR_ILLEGAL_INPUT;
    if (order <= 2 || cv_count < order + 2)
        return 0;
    const int shift = cv_count - order + 1;
    for (int i = 0; i < order - 1; i++)
        if (!HR_IsSamePoint(cvdim, cv + i * cvdim, cv + (i + shift) * cvdim))
            return 0;
    return 1;
}

int HR_SetPeriodicCVs(int cvdim, int order, int cv_count, double* cv)
{
    HR_ILLEGAL_IF(order <= 1 || cv_count < order || !cv);
    HR_ILLEGAL_IF(order < 3 || cv_count < 2*(order-1));
    if (cvdim < 1)
        return HR_ILLEGAL_INPUT;
    const int shift = cv_count - order + 1;
    std::memcpy(cv + shift * cvdim, cv, sizeof(double) * (order - 1) * cvdim);
    return 0;
}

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
        if (mult >= order)
            return HR_ILLEGAL_KNOTS;
        if (k[i] > t0 && k[i] < t1)
            out->insert(out->end(), mult + m - order, k[i]);
        i = j + 1;
    }
    out->insert(out->end(), m - 1, t1);
    return int(out->size());
}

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
    if (written != K)
        return HR_ILLEGAL_KNOTS;
    std::vector<double> g(n), cv(size_t(n) * cvdim);
    int rc = HR_GetGrevAb(m, n, knot.data(), 0, n - 1, g.data());
    // The old curve in homogeneous space: the new vertices interpolate it
    // there, so a rational curve keeps its shape exactly.
    HR_Nurb flat = *pNurb;
    flat.dim = cvdim;
    flat.is_rat = 0;
    for (int i = 0, span = 0; rc == 0 && i < n; i++) {
        span = HR_EvNurbPoint(&flat, span, g[i], cv.data() + size_t(i) * cvdim);
        if (span < 0)
            rc = span;
    }
    if (rc == 0)
        rc = HR_GrevilleInterpolate(cvdim, 0, m, n, cv.data(), knot.data(), 0, 0, n - 1, g.data());
    if (rc != 0)
        return rc > HR_FAILURE ? HR_FAILURE : rc;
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
        const double last_w = R ? pNurb->cv[last * cvdim + D] : 1.0;
        HR_Nurb c = *src;
        c.cv = pNurb->cv + size_t(last) * cvdim;
        c.knot = pNurb->knot + last;
        std::memmove(c.cv, src->cv, sizeof(double) * src->cv_count * (src->dim + src->is_rat));
        std::memmove(c.knot, src->knot, sizeof(double) * (src->order + src->cv_count - 2));
        rc = Conform(&c, M, D, R);
        if (rc < 0)
            return rc;
        if (R) {
            const double w = c.cv[D];
            if (w == 0.0)
                return -2;
            if (w != last_w) {
                const double f = last_w / w;
                for (long j = 0; j < long(c.cv_count) * cvdim; j++)
                    c.cv[j] *= f;
                c.cv[D] = last_w;
            }
        }
        const double c0 = c.knot[M - 2];
        const double shift = t1 - c0;
        for (int j = 0; j < M + c.cv_count - 2; j++)
            c.knot[j] = c.knot[j] == c0 ? t1 : c.knot[j] + shift;
        pNurb->cv_count += c.cv_count - 1;
    }
    return 0;
}

int HR_ExtendNurb(int method, double distance, int side, int realloc_cv, int realloc_knot,
                  HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(method < 0 || method > 1 || distance <= 0.0 || !pNurb ||
                  (side != -1 && side != 1));
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int order = pNurb->order, deg = order - 1, dim = pNurb->dim;
    const int cvdim = dim + pNurb->is_rat;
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
    const double dt = distance / u;
    const double t_new = side > 0 ? t1 + dt : t0 - dt;
    if (method == 0) {
        if (side > 0) {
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
        for (int i = 0; i < e; i++)
            knot[K + i] = t_new;
        old_end = cv + (n - 1) * cvdim;
        first_new = old_end + cvdim;
    } else {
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
        const double f = double(from_end) / deg;
        double* V = first_new + i * cvdim;
        for (int c = 0; c < dim; c++) {
            const double end_point = P[c] + (side > 0 ? dt : -dt) * D[c];
            V[c] = (end_point * (1.0 - f) + P[c] * f) * w;
        }
        if (pNurb->is_rat)
            V[dim] = w;
    }
    pNurb->cv_count = n + e;
    return 0;
}

int HR_AllocateStructArray(int count, int struct_size, int zero_flag, void*** papStructure)
{
    HR_ILLEGAL_IF(!papStructure);
    *papStructure = nullptr;
    HR_ILLEGAL_IF(count < 1);
    HR_ILLEGAL_IF(struct_size < 1);
    const size_t table = (sizeof(void*) * size_t(count) + 15) / 16 * 16;
    const size_t bytes = table + size_t(count) * size_t(struct_size);
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return HR_OUT_OF_MEMORY;
    if (zero_flag)
        std::memset(block + table, 0, bytes - table);
    void** entries = reinterpret_cast<void**>(block);
    for (int i = 0; i < count; i++)
        entries[i] = block + table + size_t(i) * struct_size;
    *papStructure = entries;
    return 0;
}

int HR_AllocateNurbArray(int count, int zero_flag, HR_Nurb*** papNurb)
{
    return HR_AllocateStructArray(count, int(sizeof(HR_Nurb)), zero_flag,
                                  reinterpret_cast<void***>(papNurb));
}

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

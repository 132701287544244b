// POLYCRV.cpp: planar chains of straight segments and circular arcs (the
// profiles drawing importers deliver): their arrays, the size of their NURB
// form, and their conversion into one curve with an arc-length parameter.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_fit.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_prim.h"

// Turns a chain of typed segments into a single curve in two passes over the same type array. The
// first pass settles the order and an upper bound on the vertex count; the second sizes the
// curve's arrays from them and fills vertices and knots together. The read position in the point
// array moves on by an amount that depends on the segment type, so segments have to be taken in
// order. The chain's own two arrays are heap blocks, while the curve's arrays may be supplied by
// the caller.
static const char* const hr_source = "POLYCRV";

// Resizes both arrays to the capacities already stored in pCrv. The pointers must be null or heap
// blocks, since realloc treats null as a first allocation. A capacity of zero leaves that array
// alone, and added elements are uninitialised.
int HR_CreatePolycrv(HR_Polycrv* pCrv)
{
    HR_ILLEGAL_IF(!pCrv);
    if (pCrv->type_capacity > 0) {
        // The result goes into a temporary because a failed realloc leaves the old block valid and
        // still owned by pCrv.
        void* p = std::realloc(pCrv->segment_type, size_t(pCrv->type_capacity));
        if (!p) {
            HR_ERROR("HR_CreatePolycrv");
            return HR_OUT_OF_MEMORY;
        }
        pCrv->segment_type = static_cast<uint8_t*>(p);
    }
    if (pCrv->point_capacity > 0) {
        void* p = std::realloc(pCrv->points, sizeof(double) * 2 * size_t(pCrv->point_capacity));
        if (!p) {
            HR_ERROR("HR_CreatePolycrv");
            return HR_OUT_OF_MEMORY;
        }
        pCrv->points = static_cast<double*>(p);
    }
    return 0;
}

// Releases the arrays but not the structure. The pointers are cleared, so a second call is
// harmless; counts and capacities keep their values.
int HR_FreePolycrv(HR_Polycrv* pCrv)
{
    HR_ILLEGAL_IF(!pCrv);
    std::free(pCrv->segment_type);
    std::free(pCrv->points);
    pCrv->segment_type = nullptr;
    pCrv->points = nullptr;
    return 0;
}

// Points a segment of the type consumes after its start.
static int PointsOfType(int type)
{
    switch (type) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
    case 3:
        return 1;
    default:
        return 0;
    }
}

int HR_GetPolycrvPointCount(const HR_Polycrv* pCrv, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!pNurb);
    // Zeroed before the remaining checks, so a rejected chain leaves zeros here instead of stale
    // sizes.
    pNurb->dim = pNurb->is_rat = pNurb->order = pNurb->cv_count = 0;
    HR_ILLEGAL_IF(!pCrv);
    HR_ILLEGAL_IF(pCrv->segment_count < 0 || !pCrv->segment_type);
    int order = 2, is_rat = 0;
    for (int i = 0; i < pCrv->segment_count; i++) {
        const int type = pCrv->segment_type[i];
        if (type >= 1 && type <= 4) {
            is_rat = 1;
            if (order < 3)
                order = 3;
        } else if (type >= 128) {
            // From 128 upward the type itself carries the order: 128 gives 2 and 130 gives 4.
            // Types 5 to 127 end in the error below.
            if (type - 126 > order)
                order = type - 126;
        } else if (type != 0) {
            HR_ERROR("HR_GetPolycrvPointCount: illegal type value.");
            return -1;
        }
    }
    // Each segment adds its spans' vertices at the curve's order: an arc up
    // to four spans, everything else one.
    long long count = 1;
    for (int i = 0; i < pCrv->segment_count; i++) {
        const int type = pCrv->segment_type[i];
        // A line followed by an arc has order 3, so the sum is 1 + 1 * 2 + 4 * 2 = 11. It is kept
        // in 64 bits so that the limit is tested before narrowing to int.
        count += (type >= 1 && type <= 3 ? 4 : 1) * (long long)(order - 1);
    }
    HR_ILLEGAL_IF_TEXT(count > INT_MAX / 8, "too many segments");
    pNurb->dim = 2;
    pNurb->is_rat = is_rat;
    pNurb->order = order;
    pNurb->cv_count = int(count);
    return 0;
}

// A supplied cv must hold the bound on cv_count times cvdim doubles, and a supplied knot that
// bound + order - 2. Null pointers are allocated here with malloc, and on a later failure the
// arrays stay in pNurb for the caller to release.
int HR_PolycrvToNurb(const HR_Polycrv* pCrv, int is_3d, HR_Nurb* pNurb)
{
    HR_ILLEGAL_IF(!pCrv || !pNurb);
    double* given_cv = pNurb->cv;
    double* given_knot = pNurb->knot;
    *pNurb = HR_Nurb{};
    pNurb->cv = given_cv;
    pNurb->knot = given_knot;
    const int rc = HR_GetPolycrvPointCount(pCrv, pNurb);
    if (rc != 0)
        return rc;
    // The chain needs its start point plus what the segments consume: a line and an arc take 1 + 1
    // + 3 = 5 points.
    long long needed = 1;
    for (int i = 0; i < pCrv->segment_count; i++)
        needed += PointsOfType(pCrv->segment_type[i]);
    HR_ILLEGAL_IF_TEXT(!pCrv->points || needed > pCrv->point_count,
                       "!pCrv->points || the segments need more than pCrv->point_count points");
    const int dim = is_3d ? 3 : 2, is_rat = pNurb->is_rat, order = pNurb->order;
    const int cvdim = dim + is_rat, bound = pNurb->cv_count;
    pNurb->dim = dim;
    if (!pNurb->cv) {
        pNurb->cv = static_cast<double*>(std::malloc(sizeof(double) * size_t(bound) * cvdim));
        if (!pNurb->cv) {
            HR_ERROR("HR_PolycrvToNurb: out of memory");
            return HR_OUT_OF_MEMORY;
        }
    }
    if (!pNurb->knot) {
        pNurb->knot =
            static_cast<double*>(std::malloc(sizeof(double) * (size_t(bound) + order - 2)));
        if (!pNurb->knot) {
            HR_ERROR("HR_PolycrvToNurb: out of memory");
            return HR_OUT_OF_MEMORY;
        }
    }
    double* cv = pNurb->cv;
    double* knot = pNurb->knot;
    const double* pt = pCrv->points;
    // Vertex k (Euclidean point P, weight 1) and its knot order + k - 2.
    auto put = [&](int k, const double* P, double t) {
        double* v = cv + size_t(k) * cvdim;
        v[0] = P[0];
        v[1] = P[1];
        if (dim == 3)
            v[2] = 0.0;
        if (is_rat)
            v[dim] = 1.0;
        knot[order + k - 2] = t;
    };
    // The start knot is repeated order - 1 times, which clamps the curve to its first point.
    for (int i = 0; i < order - 1; i++)
        knot[i] = 0.0;
    put(0, pt, 0.0);
    int n = 1, p = 0;
    double L = 0.0;
    for (int s = 0; s < pCrv->segment_count; s++) {
        const int type = pCrv->segment_type[s];
        const double* P = pt + 2 * size_t(p);
        if (type == 0) {
            const double* Q = P + 2;
            L += HR_Distance(2, P, Q);
            // Evenly spaced vertices raise the line to the curve's order, sharing the knot L. At
            // order 3 a chain starting with (0, 0) to (4, 0) gets (2, 0) and (4, 0), both with
            // knot 4.
            for (int i = 1; i <= order - 2; i++) {
                const double f = double(i) / (order - 1);
                const double X[2] = {P[0] + f * (Q[0] - P[0]), P[1] + f * (Q[1] - P[1])};
                put(n++, X, L);
            }
            put(n++, Q, L);
            p += 1;
            continue;
        }
        if (type < 1 || type > 3)
            continue;  // counted, not converted
        HR_Arc arc = {};
        arc.dim = dim;
        const double* C = P + 2;
        arc.start[0] = P[0], arc.start[1] = P[1];
        arc.center[0] = C[0], arc.center[1] = C[1];
        if (type == 1) {
            const double* M = P + 4;
            const double* E = P + 6;
            arc.mid[0] = M[0], arc.mid[1] = M[1];
            arc.end[0] = E[0], arc.end[1] = E[1];
            // The sign gives the turning sense of start, centre, mid. With centre (0, 0), start
            // (1, 0) and mid (0, 1) the sum is 1, so the normal is +1 for a counterclockwise arc;
            // a zero sum also counts as +1.
            const double shoelace = (C[0] - P[0]) * (P[1] + C[1]) + (M[0] - C[0]) * (C[1] + M[1]) +
                                    (P[0] - M[0]) * (P[1] + M[1]);
            arc.normal[2] = shoelace >= 0.0 ? 1.0 : -1.0;
            p += 3;
        } else {
            arc.end[0] = P[0], arc.end[1] = P[1];
            // For a full circle start and end coincide, so the mid point is placed diametrically
            // opposite the start.
            arc.mid[0] = 2 * C[0] - P[0], arc.mid[1] = 2 * C[1] - P[1];
            arc.normal[2] = type == 2 ? 1.0 : -1.0;
            p += 1;
        }
        HR_Nurb piece = {};
        int arc_rc = HR_ArcToNurb(&arc, &piece);
        if (arc_rc == 0 && piece.order < order)
            arc_rc = HR_IncreaseNurbDegree(&piece, 1, 1, order - 1) < 0 ? -1 : 0;
        // Checked before copying, because a piece of another layout or beyond the bound would be
        // written outside cv and knot.
        if (arc_rc == 0 && (piece.dim != dim || !piece.is_rat || piece.order != order ||
                            n - 1 + piece.cv_count > bound))
            arc_rc = -1;
        if (arc_rc != 0) {
            std::free(piece.cv);
            std::free(piece.knot);
            // Counts the vertices finished so far, so the partial curve does not claim unwritten
            // ones.
            pNurb->cv_count = n;
            return arc_rc;
        }
        // The piece continues the curve from its last vertex: its knots
        // shifted to start at L, its first vertex the curve's last one.
        const double shift = L - piece.knot[order - 2];
        for (int j = 1; j < piece.cv_count; j++) {
            std::memcpy(cv + size_t(n - 1 + j) * cvdim, piece.cv + size_t(j) * cvdim,
                        sizeof(double) * cvdim);
            knot[order + (n - 1 + j) - 2] = piece.knot[order - 2 + j] + shift;
        }
        n += piece.cv_count - 1;
        // The knot of the vertex just written last, where the next segment's parameter begins.
        L = knot[order + n - 3];
        std::free(piece.cv);
        std::free(piece.knot);
    }
    // May be below the bound, since an arc can come back with fewer than four spans.
    pNurb->cv_count = n;
    return 0;
}

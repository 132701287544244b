// polyline.cpp: HR_Polyline, the growable run of curve samples (parameter,
// point, tangent) that the curve flattener fills and the mesher, the
// trimming-curve bridge and the OBJ writer read.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "src/hr/hr_local.h"
#include "src/hr/hr_polyline.h"

// Grows, fills, measures and trims a sample record made of up to three parallel heap arrays that
// share one count and one capacity. Init gives an empty record, and the first append or reserve
// decides which arrays exist; later appends can fill those but not add another. Growth and
// compaction go through realloc, so pointers into the arrays go stale after either. Freeing hands
// the blocks back and leaves the record empty.
static const char* const hr_source = "C:\\src\\hr\\polyline.c";

// Samples a full record grows by.
static const int kGrowth = 512;

// Resizes one array to n samples of width doubles; the old block stays
// when the heap refuses, so the record remains usable.
static bool Resize(double** a, int n, int width)
{
    // The division keeps the byte count below from wrapping round for a large n and width.
    if (size_t(n) > SIZE_MAX / sizeof(double) / size_t(width))
        return false;
    void* p = std::realloc(*a, sizeof(double) * size_t(n) * size_t(width));
    if (!p)
        return false;
    *a = static_cast<double*>(p);
    return true;
}

// Resizes every array that exists (or all three when `all`) to n samples.
static int ResizeArrays(HR_Polyline* pl, int n, bool all)
{
    // A record of dimension 0 is allocated as if a point had one double, so no block of zero bytes
    // is asked for.
    const int dim = pl->dim > 0 ? pl->dim : 1;
    if ((all || pl->t) && !Resize(&pl->t, n, 1))
        return HR_OUT_OF_MEMORY;
    if ((all || pl->P) && !Resize(&pl->P, n, dim))
        return HR_OUT_OF_MEMORY;
    if ((all || pl->T) && !Resize(&pl->T, n, dim))
        return HR_OUT_OF_MEMORY;
    // Capacity moves only after the last resize. If a later array fails to grow, the earlier ones
    // are merely larger than capacity says.
    pl->capacity = n;
    return 0;
}

int HR_InitPolyline(int dim, HR_Polyline* pPolyline)
{
    HR_ILLEGAL_IF(!pPolyline);
    *pPolyline = {};
    pPolyline->dim = dim;
    return 0;
}

int HR_ReservePolyline(int n, HR_Polyline* pPolyline)
{
    HR_ILLEGAL_IF(!pPolyline || pPolyline->dim < 0);
    if (n <= pPolyline->capacity)
        return 0;
    // With no capacity yet, all three arrays are made; otherwise only those present grow, to
    // exactly n samples.
    const int rc = ResizeArrays(pPolyline, n, pPolyline->capacity <= 0);
    if (rc != 0)
        HR_ERROR("OUT_OF_MEMORY: HR_ReservePolyline");
    return rc;
}

// Adds one sample. A null t, P or T writes nothing to its array, yet count moves on for all of
// them. The first append makes room for 512 samples; the 513th finds count equal to capacity and
// grows the record to 1024.
int HR_AppendPolyline(const double* t, const double* P, const double* T, HR_Polyline* pPolyline)
{
    HR_ILLEGAL_IF(!pPolyline || pPolyline->dim < 0 || pPolyline->count < 0);
    HR_Polyline* pl = pPolyline;
    // Keeps count + kGrowth, which both growth steps below compute, within int.
    if (pl->count > INT_MAX - kGrowth) {
        HR_ERROR("OUT_OF_MEMORY: HR_AppendPolyline");
        return HR_OUT_OF_MEMORY;
    }
    if (pl->capacity <= 0) {
        // A fresh record: only the arrays of the parts given now.
        const int n = pl->count + kGrowth, dim = pl->dim > 0 ? pl->dim : 1;
        if ((t && !Resize(&pl->t, n, 1)) || (P && !Resize(&pl->P, n, dim)) ||
            (T && !Resize(&pl->T, n, dim))) {
            HR_ERROR("OUT_OF_MEMORY: HR_AppendPolyline");
            return HR_OUT_OF_MEMORY;
        }
        pl->capacity = n;
    }
    // An array the record began without cannot join later, since the earlier samples would have no
    // values in it.
    HR_CHECK_RETURN(t && !pl->t, "!pPolyline->t", HR_ILLEGAL_INPUT);
    HR_CHECK_RETURN(P && !pl->P, "!pPolyline->P", HR_ILLEGAL_INPUT);
    HR_CHECK_RETURN(T && !pl->T, "!pPolyline->T", HR_ILLEGAL_INPUT);
    if (pl->count >= pl->capacity) {
        const int rc = HR_ReservePolyline(pl->count + kGrowth, pl);
        if (rc != 0)
            return rc;
    }
    // P and T hold dim doubles a sample, so sample 5 of a 3D record starts at double 15.
    const size_t at = size_t(pl->count), dim = size_t(pl->dim);
    if (t)
        pl->t[at] = *t;
    if (P)
        std::memcpy(pl->P + at * dim, P, sizeof(double) * dim);
    if (T)
        std::memcpy(pl->T + at * dim, T, sizeof(double) * dim);
    pl->count++;
    return 0;
}

int HR_FreePolyline(HR_Polyline* pPolyline)
{
    if (!pPolyline)
        return 0;
    std::free(pPolyline->t);
    std::free(pPolyline->P);
    std::free(pPolyline->T);
    *pPolyline = {};
    return 0;
}

int HR_LengthPolyline(const HR_Polyline* pPolyline, double* length)
{
    HR_ILLEGAL_IF(!pPolyline || !length || pPolyline->dim < 1);
    *length = 0.0;
    // Fewer than two samples have length zero, even when there is no point array.
    if (pPolyline->count < 2)
        return 0;
    HR_ILLEGAL_IF(!pPolyline->P);
    return HR_LengthPolygon(pPolyline->dim, 0, pPolyline->count, pPolyline->P, 0, length);
}

int HR_ExtremePolylineSegments(const HR_Polyline* pPolyline, int* shortest, int* longest)
{
    HR_ILLEGAL_IF(!pPolyline || !pPolyline->P || pPolyline->count < 2 || pPolyline->dim < 1);
    const int dim = pPolyline->dim;
    int lo = 0, hi = 0;
    double dlo = 0.0, dhi = 0.0;
    for (int i = 0; i + 1 < pPolyline->count; i++) {
        const double* A = pPolyline->P + size_t(i) * dim;
        // Squared distances order the segments just as true lengths do. Lengths 2, 1, 3, 1 compare
        // as 4, 1, 9, 1 and give shortest 1 and longest 2; on a tie the lower index stays.
        const double d = HR_DistanceSquared(dim, A, A + dim);
        if (i == 0) {
            dlo = dhi = d;
        } else if (d < dlo) {
            dlo = d;
            lo = i;
        } else if (d > dhi) {
            dhi = d;
            hi = i;
        }
    }
    if (shortest)
        *shortest = lo;
    if (longest)
        *longest = hi;
    return 0;
}

int HR_AppendPolylineTail(HR_Polyline* p1, const HR_Polyline* p2, int first)
{
    HR_ILLEGAL_IF(!p1 || !p2 || first < 0 || p1->count < 0 || p2->count < 0);
    HR_ILLEGAL_IF(p1->dim != p2->dim);
    // Both records must hold the same set of arrays, or the joined samples would lack a part.
    HR_CHECK_RETURN(!p1->t != !p2->t, "!p1->t || !p2->t", HR_ILLEGAL_INPUT);
    HR_CHECK_RETURN(!p1->P != !p2->P, "!p1->P || !p2->P", HR_ILLEGAL_INPUT);
    HR_CHECK_RETURN(!p1->T != !p2->T, "!p1->T || !p2->T", HR_ILLEGAL_INPUT);
    if (first >= p2->count)
        return 0;
    const int n = p2->count - first;
    // Checked before the sum is formed, so that count + n cannot overflow.
    HR_CHECK_RETURN(p1->count > INT_MAX - n, "p1->count + n > INT_MAX", HR_ILLEGAL_INPUT);
    // A record without capacity would get all three arrays from the reserve:
    // keep the set of arrays p2 has.
    if (p1->count + n > p1->capacity) {
        const int rc = p1->capacity <= 0 ? ResizeArrays(p1, p1->count + n, false)
                                         : HR_ReservePolyline(p1->count + n, p1);
        if (rc != 0) {
            HR_ERROR("OUT_OF_MEMORY: HR_AppendPolylineTail");
            return rc;
        }
    }
    const size_t dim = size_t(p1->dim), at = size_t(p1->count), from = size_t(first);
    if (p2->t)
        std::memcpy(p1->t + at, p2->t + from, sizeof(double) * n);
    if (p2->P)
        std::memcpy(p1->P + at * dim, p2->P + from * dim, sizeof(double) * dim * n);
    if (p2->T)
        std::memcpy(p1->T + at * dim, p2->T + from * dim, sizeof(double) * dim * n);
    p1->count += n;
    return 0;
}

int HR_CompactPolyline(HR_Polyline* pPolyline)
{
    HR_ILLEGAL_IF(!pPolyline || pPolyline->count < 0);
    // An empty record keeps its block: realloc to zero bytes may return null, which Resize would
    // take for a failure.
    if (pPolyline->count >= pPolyline->capacity || pPolyline->count == 0)
        return 0;
    const int rc = ResizeArrays(pPolyline, pPolyline->count, false);
    if (rc != 0)
        HR_ERROR("OUT_OF_MEMORY: HR_CompactPolyline");
    return rc;
}

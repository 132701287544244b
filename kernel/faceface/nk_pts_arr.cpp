// nk_pts_arr: the point arrays of the intersection drivers: n points of
// three doubles in one block from the kernel allocator.
#include "kernel/objects/nk_objects.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cstring>

namespace {
size_t bytes(int n)
{
    // A negative count gives zero bytes, and the cast comes first so the product is formed in
    // size_t.
    return (size_t)(n > 0 ? n : 0) * 3 * sizeof(double);
}
}  // namespace

// On success a owns the joined points and b's block has been taken over or freed. A failed
// allocation returns -1 with both arrays intact.
int nk_pts_append(int na, double** a, int nb, double** b)
{
    if (!a || !b)
        return -1;
    if (na <= 0 || !*a) {
        // An empty a takes over b's block without copying.
        nk_mem_free((void**)a, bytes(na));
        *a = *b;
        *b = nullptr;
        return 0;
    }
    if (nb <= 0 || !*b) {
        nk_mem_free((void**)b, bytes(nb));
        return 0;
    }
    double* out = (double*)nk_mem_alloc(bytes(na) + bytes(nb));
    if (!out)
        return -1;
    std::memcpy(out, *a, bytes(na));
    std::memcpy(out + 3 * (size_t)na, *b, bytes(nb));
    nk_mem_free((void**)a, bytes(na));
    nk_mem_free((void**)b, bytes(nb));
    *a = out;
    return 0;
}

// Drops a point when a later one lies within the tolerance, so the last of a cluster stays and
// order is kept. Chains collapse: points at 0, 0.8 and 1.6 tolerances leave just the last. Fewer
// than two points return -2, unchanged.
int nk_pts_dedup(int* n, double** pts)
{
    if (!n || !pts || !*pts)
        return -1;
    if (*n < 2)
        return -2;
    double tol = 0.001;
    nk_get_isect_tol(&tol);
    const double tol2 = tol * tol;
    const int count = *n;
    double* out = (double*)nk_mem_alloc(bytes(count));
    if (!out)
        return -1;
    const double* P = *pts;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        bool later = false;
        for (int j = i + 1; j < count && !later; ++j) {
            double d2 = 0;
            for (int k = 0; k < 3; ++k) {
                const double d = P[3 * i + k] - P[3 * j + k];
                d2 += d * d;
            }
            // Squared distances are compared, and a distance equal to the tolerance counts as a
            // duplicate.
            later = d2 <= tol2;
        }
        if (!later)
            std::memcpy(out + 3 * (size_t)kept++, P + 3 * (size_t)i, 3 * sizeof(double));
    }
    nk_mem_free((void**)pts, bytes(count));
    *pts = out;  // the block keeps its first size; only kept points count
    *n = kept;
    return 0;
}

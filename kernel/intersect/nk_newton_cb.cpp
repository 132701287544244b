// nk_newton_cb: cubic approximation of a curve the caller can only
// evaluate, in blocks of coordinates that share one parameter: the older
// entry of the adaptive cubic approximator, which it calls without bounds.
#include "kernel/intersect/nk_isect_crv.h"

int nk_newton_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count, const int* sizes,
                 const double* t0, const double* X0, const double* D0, const double* tm,
                 const double* Xm, const double* Dm, const double* t1, const double* X1,
                 const double* D1, int max_depth, int depth, NK_SPLINE** out)
{
    if (out && count > 0)
        for (int k = 0; k < count; ++k)
            out[k] = nullptr;
    // An empty or reversed interval has nothing to approximate.
    if (!t0 || !t1 || !(t0[0] < t1[0]))
        return -1;
    const int rc = nk_cub_approx_cb(accept, eval, data, count, sizes, nullptr, nullptr, t0, X0,
                                    D0, tm, Xm, Dm, t1, X1, D1, max_depth, depth, out);
    // A piece kept without acceptance, at the top or deeper, is one answer.
    return rc >= 2 && rc <= 9 ? 1 : rc;
}

// nk_conic_util: small geometric helpers of the conic and arc
// constructions: the meeting point of two lines.
#include "kernel/nk.h"

int nk_line_line_pt(const double* P, const double* U, const double* Q, const double* V,
                    double* X, int dim)
{
    double X1[NK_MAX_DIM], X2[NK_MAX_DIM], dist = 0.0;
    if (dim < 1 || dim > NK_MAX_DIM)
        return 0;
    const int parallel = nk_line_line_cp(P, U, Q, V, &dist, X1, X2, dim);
    nk_v_mid(X1, X2, X, dim);
    return !parallel && dist < nk_tol.dist ? 1 : 0;
}

// nk_srf_line_iter: where the line X(t) = P + t D pierces a surface, by
// Newton steps on the tangent plane from a start guess in (u, v).
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <algorithm>
#include <cmath>

namespace {

double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

int nk_srf_line_iter(NK_SRF_LINE_REC* rec, const double* P, const double* D, double tol)
{
    double* uv = rec->uv;
    double* S = rec->S;
    double* Su = rec->Su;
    double* Sv = rec->Sv;
    double* N = rec->N;
    // The line's point on the tangent plane must come within tol twice in a
    // row: the first time one more step confirms it.
    bool close_once = false;
    for (int count = 1; count < 17; ++count) {
        if (nk_eval2_1(uv[0], uv[1], rec->srf, S, Su, Sv) < 0 ||
            nk_eval2_nrm(uv[0], uv[1], rec->srf, 1, N) < 0)
            return -2;
        const double g = Dot3(D, N);
        if (!(std::fabs(g) >= 0x1p-26))
            return -1;
        double SP[3] = {S[0] - P[0], S[1] - P[1], S[2] - P[2]};
        const double t = Dot3(SP, N) / g;
        const double X[3] = {P[0] + t * D[0], P[1] + t * D[1], P[2] + t * D[2]};
        const double d[3] = {S[0] - X[0], S[1] - X[1], S[2] - X[2]};
        if (Dot3(d, d) <= tol * tol) {
            if (close_once)
                return count;
            close_once = true;
        }
        double ab[2];
        if (!nk_slv_pt_2vec(X, S, Su, Sv, ab) || !std::isfinite(ab[0]) || !std::isfinite(ab[1]))
            return -2;
        uv[0] += ab[0];
        uv[1] += ab[1];
        if (rec->box) {
            uv[0] = std::clamp(uv[0], rec->box->lo[0], rec->box->hi[0]);
            uv[1] = std::clamp(uv[1], rec->box->lo[1], rec->box->hi[1]);
        }
    }
    return 0;
}

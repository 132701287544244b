// nk_srf_dir_uv: the parameter direction on a surface whose image follows a
// given 3-D direction, from the first partials at a point.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

static int fail(int errnum, int value, int* err)
{
    int word = 0;
    if (nk_err_hook)
        nk_err_hook(5241, errnum, 904, 2, &word);
    if (err)
        *err = value;
    return value;
}

// Returns 0 with a unit vector in duv, or a failure code that also goes to *err; on success *err
// is left as it was.
int nk_srf_dir_uv(const double* D, const double* Su, const double* Sv, double* duv, int* err)
{
    if (!D || !Su || !Sv || !duv)
        return fail(1, 1, err);
    const double a = nk_v_dot(Su, Su, 3), c = nk_v_dot(Sv, Sv, 3), b = nk_v_dot(Su, Sv, 3);
    const double e = nk_v_dot(D, Su, 3), f = nk_v_dot(D, Sv, 3);
    const double det = a * c - b * b;
    const double t = nk_tol.eps10;
    if (std::fabs(det) > t) {
        // Least squares: the Gram system of the two partials.
        double xy[2];
        // A nonzero return means solved here, unlike nk_slv_3x3, which returns 0 for that.
        if (nk_slv_2x2(xy, a, b, e, b, c, f)) {
            if (!nk_v_unit_tol(xy, duv, 2, t))
                return fail(4, 1, err);
        } else {
            // Cramer's numerators suffice, since the result is scaled to unit length; s puts back
            // the sign of det.
            xy[0] = c * e - b * f;
            xy[1] = a * f - b * e;
            const double len2 = xy[0] * xy[0] + xy[1] * xy[1];
            if (len2 < t)
                return fail(1, 1, err);
            const double s = (det > 0 ? 1.0 : -1.0) / std::sqrt(len2);
            duv[0] = xy[0] * s;
            duv[1] = xy[1] * s;
        }
        // Snaps to the exact axis when one component is within t of 1 in size.
        if (1 - std::fabs(duv[1]) < t) {
            duv[0] = 0.0;
            duv[1] = duv[1] > 0 ? 1.0 : -1.0;
        } else if (1 - std::fabs(duv[0]) < t) {
            duv[0] = duv[0] > 0 ? 1.0 : -1.0;
            duv[1] = 0.0;
        }
        return 0;
    }
    const bool long_u = a >= t, long_v = c >= t;
    if (!long_u && !long_v)
        return fail(2, 2, err);
    // Both partials have length but are parallel within t, so there is no single answer.
    if (long_u && long_v)
        return fail(3, 3, err);
    // Only one partial has length, so just the sign along it is left to choose; a dot product of 0
    // gives -1.
    if (long_u) {
        duv[0] = e > 0 ? 1.0 : -1.0;
        duv[1] = 0.0;
    } else {
        duv[0] = 0.0;
        duv[1] = f > 0 ? 1.0 : -1.0;
    }
    return 0;
}

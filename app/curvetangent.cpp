// curvetangent.cpp: the unit tangent of a curve at a point on it.
#include "app/app.h"
#include "kernel/nk.h"

#include <algorithm>
#include <cmath>

int CurveTangentAt(void* curve, const double* point, double t, double* tangent)
{
    if (!curve || nk_ob_rec(curve) != NK_CURVE_ID) return 0;
    if (point) {
        if (nk_crv_pt_param(curve, point, 0, &t) != 0) return 0;
        // The nearest curve point must be the given one, not merely close.
        double on[3];
        if (nk_eval1_0(t, curve, on) < 0) return 0;
        const double scale = std::max({1.0, std::fabs(point[0]), std::fabs(point[1]),
                                       std::fabs(point[2])});
        if (PointDistance(on, point) > 1e-6 * scale) return 0;
    }
    double T[3];
    if (nk_tan1(t, curve, T) < 0 || !std::isfinite(T[0] + T[1] + T[2])) return 0;
    if (!NormalizeVectorOrZero(T)) return 0;
    tangent[0] = T[0];
    tangent[1] = T[1];
    tangent[2] = T[2];
    return 1;
}

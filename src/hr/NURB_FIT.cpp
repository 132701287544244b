// NURB_FIT.cpp: curves through given values: interpolation of vertex values
// at given parameters (Greville interpolation) by a banded solve.
#include <cmath>
#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"

static const char* const hr_source = "NURB_FIT";

int HR_GrevilleInterpolate(int dim, int is_rat, int order, int cv_count, double* cv,
                           const double* knot, int periodic, int cv0, int cv1, const double* gt)
{
    HR_ILLEGAL_IF(order < 2 || cv_count < order || dim < 1 || is_rat < 0 || is_rat > 1);
    HR_ILLEGAL_IF(!knot || !cv || !gt);
    if (periodic) {
        HR_ILLEGAL_IF(cv0 < 0 || cv0 > order-2 || cv1 != cv0+cv_count-order);
        HR_ILLEGAL_IF(gt[cv0] < knot[order-2]);
        HR_ILLEGAL_IF(gt[cv1] > knot[cv_count-1]);
        HR_ILLEGAL_IF(gt[cv0] == knot[order-2] && gt[cv1] == knot[cv_count-1]);
    } else {
        HR_ILLEGAL_IF(cv0 < 0 || cv1 < cv0 || cv1 > cv_count-1);
    }
    const int cvdim = dim + is_rat, period = cv_count - order + 1;
    if (periodic && is_rat) {
        for (int i = 0; i < cv0; i++)
            cv[i * cvdim + dim] = cv[(i + period) * cvdim + dim];
        for (int i = cv1 + 1; i < cv_count; i++)
            cv[i * cvdim + dim] = cv[(i - period) * cvdim + dim];
    }
    const int g = cv1 - cv0 + 1;
    double** M = HR_AllocateMatrix(g, g);
    if (!M)
        return HR_OUT_OF_MEMORY;
    std::memset(M[0], 0, sizeof(double) * g * g);
    std::vector<double> N(size_t(order) * order);
    const double lo = knot[0], hi = knot[order + cv_count - 3];
    int rc = 0;
    for (int i = 0; i < g && rc == 0; i++) {
        const double u = gt[cv0 + i];
        int s = 0;
        if (!(u >= lo && u <= hi) ||
            HR_GetKnotSpan(order, cv_count, knot, u, 1, 0, &s) != 0) {
            rc = -1;
            break;
        }
        HR_EvNurbBasis(order, knot + s, u, N.data());
        double* value = cv + (cv0 + i) * cvdim;
        if (is_rat) {
            double W = 0.0;
            for (int c = 0; c < order; c++)
                W += N[c] * cv[(s + c) * cvdim + dim];
            if (W == 0.0) {
                rc = -4;
                break;
            }
            for (int d = 0; d < dim; d++)
                value[d] *= W;
        }
        bool touched = false;
        for (int c = 0; c < order; c++) {
            const double b = N[c];
            if (b == 0.0)
                continue;
            const int k = s + c;
            if (periodic) {
                M[i][((k - cv0) % g + g) % g] += b;
                touched = true;
            } else if (k >= cv0 && k <= cv1) {
                M[i][k - cv0] += b;
                touched = true;
            } else {
                for (int d = 0; d < dim; d++)
                    value[d] -= b * cv[k * cvdim + d];
            }
        }
        if (!touched)
            rc = -2;
    }
    if (rc == 0 &&
        HR_SolveBandedSystem(dim, cvdim, g, order, periodic, M, cv + cv0 * cvdim) != 0)
        rc = -3;
    HR_FreeMatrix(&M);
    if (rc == 0 && periodic) {
        for (int i = 0; i < cv0; i++)
            std::memcpy(cv + i * cvdim, cv + (i + period) * cvdim, sizeof(double) * cvdim);
        for (int i = cv1 + 1; i < cv_count; i++)
            std::memcpy(cv + i * cvdim, cv + (i - period) * cvdim, sizeof(double) * cvdim);
    }
    return rc;
}

// nk_twodx: local plane geometry: the middle of a circular arc from its
// centre and ends.
#include "kernel/nk.h"

#include <cmath>

int nk_arc2_mid(const double* A, const double* B, double* M)
{
    const double d[2] = {A[0] + B[0] - 2 * M[0], A[1] + B[1] - 2 * M[1]};
    // A half circle: the centre lies on the chord and gives no direction.
    if (d[0] == 0.0 && d[1] == 0.0)
        return -1;
    const double r = std::hypot(A[0] - M[0], A[1] - M[1]);
    const double s = r / std::hypot(d[0], d[1]);
    M[0] += s * d[0];
    M[1] += s * d[1];
    return 0;
}

// nk_romberg: integral of a scalar function of one variable by Romberg's
// method: trapezoid sums on halved steps with Richardson extrapolation.
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>

int nk_romberg(NK_ROMBERG_FN f, void* data, double a, double b, double tol, double* result)
{
    // Twenty levels bound the work at 2^19 evaluations whatever f does:
    // NaN values or a function that never settles end as "not converged".
    enum { kLevels = 20 };
    if (tol < 0x1p-52)
        tol = 0x1p-52;
    *result = 0.0;
    double prev[kLevels + 1], cur[kLevels + 1];
    double h = b - a;
    prev[0] = h * (f(a, data) + f(b, data)) / 2.0;
    long n = 1;
    for (int i = 1; i < kLevels; ++i) {
        // Only the new midpoints: the previous level's points are in prev[0].
        double sum = 0.0;
        for (long j = 0; j < n; ++j)
            sum += f(a + ((double)j + 0.5) * h, data);
        cur[0] = (prev[0] + h * sum) / 2.0;
        double p4 = 1.0;
        for (int k = 1; k <= i; ++k) {
            p4 *= 4.0;
            cur[k] = (p4 * cur[k - 1] - prev[k - 1]) / (p4 - 1.0);
        }
        if (i >= 2 && std::fabs(cur[i] - cur[i - 1]) < tol) {
            *result = cur[i];
            return 0;
        }
        for (int k = 0; k <= i; ++k)
            prev[k] = cur[k];
        h /= 2.0;
        n *= 2;
    }
    return 1;
}

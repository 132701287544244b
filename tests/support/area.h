// area.h: the surface-area integrand the scripted tests hand to the
// command layer's integrators (the length of Su x Sv).
#pragma once
#include <cmath>

namespace zktest {

inline void AreaIntegrand(const double*, const double* Su, const double* Sv, void*, double* out)
{
    const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                         Su[0] * Sv[1] - Su[1] * Sv[0]};
    out[0] = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

}  // namespace zktest

namespace zktest {

// The area of the scene's newest object when it is a face or a shell, else 0.
double NewestObjectArea();

}  // namespace zktest

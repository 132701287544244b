// glvars00: the construction interface's tolerances and the angle setter.
// They are static: nk_init does not reset them.
#include "kernel/objects/nk_objects.h"

#include <cmath>

static double api_dist = 0.01;
static double api_isect = 0.001;
static double api_ang = 0.5;

int nk_get_dist_tol(double* tol)
{
    if (tol)
        *tol = api_dist;
    return 0;
}

int nk_get_isect_tol(double* tol)
{
    if (tol)
        *tol = api_isect;
    return 0;
}

int nk_get_ang_tol(double* deg)
{
    if (deg)
        *deg = api_ang;
    return 0;
}

int nk_set_ang_tol(double deg)
{
    const double eps = std::ldexp(1.0, -52);
    if (!(deg <= 5.0 + eps))
        return -1;
    if (deg < 0.1 - eps)
        return -2;
    api_ang = deg;
    const double a = deg * 0.017453292519943295;
    nk_tol.cos_ang = std::cos(a);
    nk_tol.sin_ang = std::sin(a);
    nk_tol.sin2_ang = nk_tol.sin_ang * nk_tol.sin_ang;
    return 0;
}

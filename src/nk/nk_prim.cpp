// nk_prim: the primitive constructors of the construction interface:
// planes through three points, cylinders and cones (capped into solids when
// asked), tori and tubes. The geometry comes from the kernel's elementary
// surface builders; these routines add the argument checks, the capping and
// the result check.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

int nk_plane_3pts(const double* P0, const double* P1, const double* P2, NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (!P0 || !P1 || !P2)
        return -2;
    double ang = 0;
    nk_get_ang_tol(&ang);
    switch (nk_q_3pt_colin(P0, P1, P2, ang, 1e-6, 3)) {
    case 0:
        break;
    case 1:
        return -4;
    case 2:
    case 3:
        return -3;
    default:
        return -5;
    }
    *srf = nk_srf_pln_3pt(P0, P1, P2);
    if (!*srf)
        return -5;
    return nk_api_check_out((void**)srf);
}

// The open surface closed into a solid: 0 with the shell (the surface then
// freed), or 1 with the open surface kept when capping fails.
static int cap_surface(NK_SURFACE* s, void** out)
{
    NK_SHELL* sh = nullptr;
    if (nk_srf_cap_sh(s, &sh) == 0 && sh) {
        nk_free((void**)&s);
        *out = sh;
        const int rc = nk_api_check_out(out);
        return rc;
    }
    *out = s;
    const int rc = nk_api_check_out(out);
    return rc ? rc : 1;
}

int nk_cylinder(const double* P, const double* Q, double r, int cap, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!P || !Q || r == 0)
        return -2;
    int code = 0;
    NK_SURFACE* s = nk_srf_cyl(P, Q, std::fabs(r), &code);
    if (!s)
        return -3;
    if (cap)
        return cap_surface(s, out);
    *out = s;
    return nk_api_check_out(out);
}

int nk_cone(const double* P, const double* Q, double r1, double r2, int cap, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!P || !Q)
        return -2;
    if (!(r1 > 1e-6))
        return -3;
    if (!(r2 >= 0))
        return -4;
    if (nk_q_pt_eq_eps(P, Q, 1e-6, 3))
        return -5;
    int code = 0;
    NK_SURFACE* s = nk_srf_cone(P, Q, r1, r2, &code);
    if (!s)
        return -6;
    if (cap)
        return cap_surface(s, out);
    *out = s;
    return nk_api_check_out(out);
}

int nk_torus(const double* C, const double* axis, double a, double b, NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (!C || !axis || a == 0 || b == 0)
        return -2;
    if (!(nk_v_len(axis, 3) >= 1e-6))
        return -3;
    double N[3] = {axis[0], axis[1], axis[2]};
    int code = 0;
    *srf = nk_srf_torus(C, N, a + b, b, &code);
    if (!*srf)
        return -4;
    return nk_api_check_out((void**)srf);
}

int nk_tube(const double* P, const double* Q, double r1, double r2, int type, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!P || !Q || r1 == 0 || r2 == 0)
        return -2;
    if (type < 0 || type > 2)
        type = 0;
    int code = 0;
    NK_SURFACE* s = nk_srf_tube(P, Q, r1, r2, type, 0.0, &code);
    if (!s)
        return -3;
    *sh = nk_srf_to_sh(&s);
    if (s)
        nk_free((void**)&s);
    if (!*sh)
        return -4;
    return nk_api_check_out((void**)sh);
}

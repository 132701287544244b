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

// ---- boxes and swept faces ---------------------------------------------------------

int nk_sh_extrude_face(void* ob, const double* dir, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!ob || !dir)
        return -2;
    const double len = nk_v_len(dir, 3);
    if (!std::isfinite(len))
        return -2;
    if (len == 0)
        return -3;
    double dom[4], N[3];
    if (nk_domain(ob, dom) != 0 ||
        nk_eval2_nrm((dom[0] + dom[2]) / 2, (dom[1] + dom[3]) / 2, ob, 1, N) < 0)
        return -4;
    const double d = nk_v_dot(N, dir, 3);
    if (d == 0)
        return -5;
    NK_FACE* face = nullptr;
    if (nk_ob_to_face(ob, &face) < 0 || !face)
        return -6;
    // The bottom face must face away from the sweep.
    if (d > 0)
        face->flipnorm = face->flipnorm ? 0 : 1;
    *sh = nk_face_extrude(&face, dir);
    if (face)
        nk_free((void**)&face);
    if (!*sh)
        return -6;
    return nk_api_check_out((void**)sh);
}

// The unit normal of the plane through A, B (corner) and C; collinear
// points give some unit perpendicular, which the order test accepts.
static void corner_normal(const double* A, const double* B, const double* C, double* N)
{
    (void)nk_v_nrm_3pt3(A, B, C, N);
}

int nk_srf_4corners(const double* P0, const double* P1, const double* P2, const double* P3,
                    NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (!P0 || !P1 || !P2 || !P3)
        return -2;
    const double eps = 1e-6;
    auto eq = [&](const double* A, const double* B) { return nk_q_pt_eq_eps(A, B, eps, 3) != 0; };
    if (eq(P0, P1) ? (eq(P0, P2) || eq(P0, P3))
                   : ((eq(P2, P0) && eq(P3, P0)) || (eq(P2, P1) && eq(P3, P1))))
        return -3;
    double a[3], b[3];
    corner_normal(P0, P1, P2, a);
    corner_normal(P2, P3, P0, b);
    if (nk_v_dot(a, b, 3) >= 0) {
        *srf = nk_srf_4pt(P0, P1, P2, P3);
    } else {
        corner_normal(P0, P1, P3, a);
        corner_normal(P3, P2, P0, b);
        if (nk_v_dot(a, b, 3) >= 0) {
            *srf = nk_srf_4pt(P0, P1, P3, P2);
        } else {
            corner_normal(P0, P2, P1, a);
            corner_normal(P1, P3, P0, b);
            if (!(nk_v_dot(a, b, 3) >= 0))
                return -4;
            *srf = nk_srf_4pt(P0, P2, P1, P3);
            if (*srf)
                nk_srf_transpose(*srf);
        }
    }
    if (!*srf)
        return -5;
    return nk_api_check_out((void**)srf);
}

int nk_box_4pts(const double* P0, const double* P1, const double* P2, const double* P3,
                const double* V, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!P0 || !P1 || !P2 || !P3 || !V)
        return -2;
    if (nk_v_len(V, 3) == 0)
        return -3;
    NK_SURFACE* base = nullptr;
    if (nk_srf_4corners(P0, P1, P2, P3, &base) != 0)
        return -4;
    const int rc = nk_sh_extrude_face(base, V, sh);
    nk_free((void**)&base);
    if (rc == -99)
        return rc;
    return rc == 0 && *sh ? 0 : -5;
}

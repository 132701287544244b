// nk_xss.h: the general surface-surface intersection: its work record,
// patch subdivision trees with their leaf pairs and span caches, the
// span-pair registry with the intersection points and their chains,
// sub-patch box trees with oriented slabs, the curve-patch Newton solvers,
// and the point-on-curve and point-on-surface tests the stages share.
#pragma once
#include "kernel/nk.h"

// ===== point on a curve within a tolerance ===================================

// Result of a point-on-curve test: the nearer end of the spline (a hit when
// within the tolerance) and the nearest interior point (at any distance).
// Parameters are the spline's (a Bezier span keeps its spline's knots).
struct NK_PT_CRV_REC {
    int32_t end_hit;
    double t_end;
    double P_end[3];
    double d_end;
    int32_t near_hit;
    double t_near;
    double P_near[3];
    double d_near;
};
// Every tolerance below 1e-6 is raised to 1e-6. Non-zero when P lies on
// the curve (spline) within tol; 0 also when a search set *err. t, when
// given, names the spline to try first.
int nk_pt_crv_ep(const double* P, NK_CURVE* crv, const double* t, double tol,
                 NK_PT_CRV_REC* rec, int* err);
int nk_pt_spline_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec, int* err);
// 1 when the box of the m + 1 control points of the current span comes
// within squared distance tol2 of P.
int nk_span_cp_near(NK_SPLINE* bs, const double* P, double tol2);
// One span (or one Bezier span): 1 when the nearest interior point or the
// nearer end lies within tol.
int nk_pt_bs_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec);
// Nearest-point candidates of P on a one-span Bezier spline (radius r must
// be 0): *ndirect exact hits (the first in *t) and *ncand parameters in
// cand (room for 3m + 1) where (C - P) . C' = 0. The candidate count.
int nk_bez_near_cands(NK_SPLINE* bez, const double* P, double r, double* t, int* ndirect,
                      double* cand, int* ncand);

// ===== point on a surface within a tolerance =================================

// Result of a point-on-patch test: hits on the iso-curves at knot values
// and the interior foot point.
struct NK_XSS_PSRES {
    int32_t uhit;
    int32_t pad0;
    double u;              // the u knot of the iso-curve hit
    NK_PT_CRV_REC ucrv;    // the point-on-curve result on it
    int32_t vhit;
    int32_t pad1;
    double v;
    NK_PT_CRV_REC vcrv;
    int32_t found;         // 1 when uv, foot are a foot point within tol
    int32_t pad2;
    double uv[2];
    double foot[3];
    double dist;           // signed for plane, cylinder, sphere and torus
};
// 1 when P lies on the surface within tol, with (u, v) and the distance.
int nk_pt_srf_ep(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                 double* dist, int* err);
int nk_pt_srf_ep_pln(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_cyl(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_cne(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_sph(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_tor(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
// 1 when an interior foot point or an iso-curve hit was found; work holds
// the global search's (u, v).
int nk_xss_pt_patch(const double* P, NK_SURFACE* srf, double tol, double* work,
                    NK_XSS_PSRES* res, int* err);
int nk_xss_pt_patch_pln(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_cyl(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_cne(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_sph(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_tor(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
// 1 when P lies on an iso-curve at a u knot or at a v knot within tol.
int nk_xss_pt_patch_bnd(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);

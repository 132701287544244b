// The record maker of a curve-surface intersection with what its caller
// already holds, for the closed-form path that has these in hand.
#pragma once
#include "kernel/topology/nk_xcc_xcs.h"

// What a caller of nk_csxd_make may already hold: the surface's domain
// (nk_domain) with its result dom_err, the analytic description a (NULL for
// a surface without one), and the span point C and first derivative D1 at
// t (nk_eval_bs_d1), or C NULL to evaluate them here; with C, sd may give
// C's signed distance (nk_srf_ana_sdist_a with a) and sd_err its error.
struct NK_CSXD_GIVEN {
    const double* dom;
    int dom_err;
    const NK_SRF_ANA* a;
    const double* C;
    const double* D1;
    const double* sd = nullptr;
    int sd_err = 0;
};
// nk_csxd_make with those values given.
NK_CSXD* nk_csxd_make_g(double t, double u, double v, NK_SPLINE* bez, NK_SURFACE* srf,
                        const NK_CSXD_GIVEN* g, int* err);
// nk_xcs_add with the surface's domain dom (nk_domain's, NULL: asked for).
int nk_xcs_add_g(NK_CSXD* rec, NK_XCS_HEADER* xcs, const double* dom);
// nk_xcs_ring_add for records that went through nk_xcs_add (or
// nk_xcs_add_g) on the same surface before: their pole parameters are
// placed already; dom as for nk_xcs_add_g.
void nk_xcs_ring_move(NK_XCS_HEADER* xcs, NK_CSXD** ring, const double* dom);
// nk_csx_ring_clean with the patch's domain dom (nk_domain's, NULL: asked
// for).
void nk_csx_ring_clean_g(NK_SPLINE* span, NK_SURFACE* patch, NK_CSXD** ring, double eps,
                         const double* dom);

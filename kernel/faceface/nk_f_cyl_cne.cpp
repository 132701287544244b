// nk_f_cyl_cne: a cylinder face and a cone face that share a straight
// ruling (the cone's apex on the cylinder and its axis at the half-angle to
// the cylinder's): line pieces between the pair's crossing records, one
// edge pair each. Every other position goes to the general case.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>

int nk_f_cyl_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    (void)vid, (void)ftol;
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    if (nk_srf_ana_kind(sA) != 2 || nk_srf_ana_kind(sB) != 3)
        return 0;
    // A record at the cone's apex has no single parameter there: leave the
    // pair to the general case.
    if (pair->segs && (sB->poleu || sB->polev)) {
        NK_FFSEGD* r = pair->segs;
        do {
            if (nk_srf_uv_pole_side(sB, r->uvB[0], r->uvB[1]) != -1)
                return 0;
            r = r->next;
        } while (r != pair->segs);
    }
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    const NK_SRF_CYL& cy = a->cyl;
    const NK_SRF_CNE& c = b->cne;
    double apex[3];
    if (!(cy.r > 0.0) || !nk_cne_apex(c, apex))
        return 0;
    const double e = c.r2 * c.L / (c.r1 - c.r2);
    const double sin_a = c.r2 / std::sqrt(e * e + c.r2 * c.r2);
    if (!nk_cyl_cne_line_q(apex, c.A, cy.C0, cy.A, cy.r, sin_a))
        return 0;
    // Pieces are emitted one by one: no joining of consecutive lines.
    nk_ffx_ruling_lines(pair, apex, c.A, 0, ringA, ringB, err);
    return 1;
}

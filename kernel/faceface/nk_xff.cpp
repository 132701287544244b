// nk_xff: the general intersection of one face pair, for surfaces no closed
// form covers. The surface-surface stages trace the whole surfaces; the
// merge keeps the pieces inside both faces, which become the new edges.
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_sh_isect.h"
#include "src/zk_print.h"

#include <cmath>

void nk_xff_general(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB,
                    int* err)
{
    *teA = *teB = nullptr;
    if (!pair || !pair->fA || !pair->fB || !pair->fA->srf || !pair->fB->srf)
        return;
    NK_SURFACE* SA = pair->fA->srf;
    NK_SURFACE* SB = pair->fB->srf;
    if (!nk_xss_box_test(SA, SB, ftol))
        return;
    NK_XSS_3D_HEADER* H = nk_bld_xss3d_header(SA, SB, nullptr, nullptr, nullptr, ftol);
    if (!H) {
        *err = 1;
        return;
    }
    // The stages trace to ftol, but to no more than a hundredth of the
    // smaller surface's extent: a model tolerance near the size of small
    // solids (a tube thinner than it) leaves every patch within it of the
    // other surface and the crossing untraced. The merge with the edges'
    // crossings still takes ftol. The context carries at least the
    // distance tolerance.
    const double dist = nk_tol.dist > 0.0 ? nk_tol.dist : 1e-6;
    const NK_MMBOX* bA = nk_ob_box(SA);
    const NK_MMBOX* bB = nk_ob_box(SB);
    double ttol = ftol;
    if (bA && bB)
        ttol = std::fmin(ftol, std::fmax(dist, 1e-2 * std::fmin(nk_v_dist(bA->min, bA->max, 3),
                                                               nk_v_dist(bB->min, bB->max, 3))));
    const double tol = std::fmax(ttol, dist);
    NK_XSS_WORK C{};
    NK_XSS_HEADER R{};
    nk_xss_work_init(H, tol, &C, &R);
    do {
        nk_xss_trees(SA, SB, nullptr, ttol, &C.treeA, &C.treeB, err);
        if (*err)
            break;
        if (!C.treeA || !C.treeB) {
            ConsolePrint("error in tree prep\n");
            break;
        }
        nk_xss_subdiv(&C, ttol, err);
        if (*err)
            break;
        nk_free_xss_chain(&C.cands);
        nk_xss_trace_inner(&C, &R, ttol, vid, err);
        if (*err)
            break;
        nk_xss_trace_bnd(&C, ttol, vid, err);
        if (*err)
            break;
        nk_xss_link(&C, &R, ttol, vid, err);
        if (*err)
            break;
        int m = nk_xff_merge(pair, &R, &C, ftol, err);
        if (*err || m > 0)
            break;
        nk_xss_tedls(pair->fA, pair->fB, &C, &R, teA, teB, err);
    } while (false);
    nk_xss_free_work(&C);
    nk_xss_free_segs(&R);
    nk_free((void**)&H);
}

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
    // The context carries at least the distance tolerance; the stages get
    // ftol itself.
    const double tol = std::fmax(ftol, nk_tol.dist > 0.0 ? nk_tol.dist : 1e-6);
    NK_XSS_WORK C{};
    NK_XSS_HEADER R{};
    nk_xss_work_init(H, tol, &C, &R);
    do {
        nk_xss_trees(SA, SB, nullptr, ftol, &C.treeA, &C.treeB, err);
        if (*err)
            break;
        if (!C.treeA || !C.treeB) {
            ConsolePrint("error in tree prep\n");
            break;
        }
        nk_xss_subdiv(&C, ftol, err);
        if (*err)
            break;
        nk_free_xss_chain(&C.cands);
        nk_xss_trace_inner(&C, &R, ftol, vid, err);
        if (*err)
            break;
        nk_xss_trace_bnd(&C, ftol, vid, err);
        if (*err)
            break;
        nk_xss_link(&C, &R, ftol, vid, err);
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

// nk_xff: the general intersection of one face pair, for surfaces no closed
// form covers. The surface-surface stages trace the whole surfaces; the
// merge keeps the pieces inside both faces, which become the new edges.
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_sh_isect.h"
#include "src/zk_print.h"

#include <cmath>
#include <cstdlib>

namespace {

// Whether a crossing record of the pair lies where the faces touch (a
// crossing curve through a point of contact).
bool crosses_at_touch(const NK_FFSEG_ENTRY* pair)
{
    bool touch = false;
    nk_rec_ring_each(pair->segs,
                     [&](NK_FFSEGD* r) { touch = touch || r->tcode == 1 || r->tcode == -1; });
    return touch;
}

// The branches cut between two crossing records.
int cut_branches(NK_XSS_PSEG* ring)
{
    int n = 0;
    nk_rec_ring_each(ring, [&](NK_XSS_PSEG* b) {
        n += b->pt0 && b->pt1 && std::abs(b->pt0->code) == 3 && std::abs(b->pt1->code) == 3;
    });
    return n;
}

// One trace of the surface pair to ttol (the context carrying at least the
// distance tolerance), merged with the edges' crossings to ftol into the
// new edges: whether the tracers found any curve.
bool trace_pair(NK_XSS_3D_HEADER* H, NK_FFSEG_ENTRY* pair, double ttol, double ftol, int* vid,
                NK_TEDL** teA, NK_TEDL** teB, int* err)
{
    NK_SURFACE* SA = pair->fA->srf;
    NK_SURFACE* SB = pair->fB->srf;
    const double tol = std::fmax(ttol, nk_tol.dist > 0.0 ? nk_tol.dist : 1e-6);
    NK_XSS_WORK C{};
    NK_XSS_HEADER R{};
    nk_xss_work_init(H, tol, &C, &R);
    bool traced = false;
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
        traced = R.cseg0 != nullptr;
        int m = nk_xff_merge(pair, &R, &C, ftol, err);
        // Where the faces' crossing passes a point at which they touch, a
        // crossing that no traced branch takes, or a branch cut between
        // two crossings that cannot be fitted, is a cut lost: the pair
        // fails rather than leave the faces uncut there (the solids would
        // be joined as if they only touched).
        const bool touching = crosses_at_touch(pair);
        if (m > 0 && touching && !*err)
            *err = 1;
        if (*err || m > 0)
            break;
        const int cuts = touching ? cut_branches(R.pseg0) : 0;
        nk_xss_tedls(pair->fA, pair->fB, &C, &R, teA, teB, err);
        if (!*err && cuts > 0 && nk_rec_ring_count(*teA) < cuts)
            *err = 1;
    } while (false);
    nk_xss_free_work(&C);
    nk_xss_free_segs(&R);
    return traced;
}

}  // namespace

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
    // A tolerance near the size of small solids leaves every patch pair
    // within it: a trace to it finds nothing (a tube thinner than it), or
    // the crossing search splits every pair down to its smallest pieces
    // (two turned solids a hundredth of the unit across, the fitting
    // tolerance a quarter of their faces' extent, took 20 s where the same
    // at unit size takes 0.06 s). The finer trace is to a hundredth of the
    // smaller surface's extent (never below the distance tolerance), merged
    // with the crossings to ftol as before: at once for a tolerance over a
    // tenth of that extent, else when the trace to ftol found no curve
    // though edges of the faces cross the other face (pair->segs).
    const NK_MMBOX* bA = nk_ob_box(SA);
    const NK_MMBOX* bB = nk_ob_box(SB);
    const double size =
        bA && bB ? std::fmin(nk_v_dist(bA->min, bA->max, 3), nk_v_dist(bB->min, bB->max, 3)) : 0.0;
    const double finer = std::fmax(nk_tol.dist, 1e-2 * size);
    const bool coarse = size > 0.0 && ftol > 0.1 * size && finer < ftol;
    const bool traced = !coarse && trace_pair(H, pair, ftol, ftol, vid, teA, teB, err);
    if (!*err && !traced && !*teA && (coarse || pair->segs) && size > 0.0 && finer < ftol)
        trace_pair(H, pair, finer, ftol, vid, teA, teB, err);
    nk_free((void**)&H);
}

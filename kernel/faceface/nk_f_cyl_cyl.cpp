// nk_f_cyl_cyl: two cylinder faces with parallel axes, which meet only in
// straight rulings: one where they touch, two where they cut. Crossing
// axes are left to the general intersection.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <utility>

int nk_f_cyl_cyl(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    (void)vid, (void)ftol;
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    if (nk_srf_ana_kind(sA) != 2 || nk_srf_ana_kind(sB) != 2)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 1;
    double P[3], P2[3], R[3], S[3], S2[3], R2[3], T[3], measure;
    const int code =
        nk_cyl_cyl_rel(sA, sB, &a->cyl, &b->cyl, nk_tol.dist, P, P2, R, S, S2, R2, T, &measure);
    if (code == 1)
        return 0;
    const int fa = pair->fA->flipnorm, fb = pair->fB->flipnorm;
    if ((code == 3 || code == 4) && pair->segs && nk_v_dist(P, P2, 3) >= nk_tol.dist) {
        // Which side of each face the other lies on follows from which
        // cylinder is the larger and where each face's normal points.
        const bool big = a->cyl.r > b->cyl.r;
        int h = big ? -2 : 2, l = big ? 2 : -2, m = 2, o = -2;
        if ((a->cyl.sense == 1) != (fa != 0)) {
            m = l;
            l = 2;
            o = h;
            h = -2;
        }
        if ((b->cyl.sense == 1) != (fb != 0)) {
            l = o;
            std::swap(h, m);
        }
        if (code == 3)
            m = h;
        else
            l = m;
        nk_ffx_line_segs(pair, P, pair->segs->T, nk_tol.dist, nk_tol.cos_ang, 1, m, m, l, l, ringA,
                         ringB);
    } else if (code == 5 && pair->segs) {
        nk_ffx_two_rulings(pair, fa != fb, P, R, S, R2, ringA, ringB);
    }
    return 1;
}

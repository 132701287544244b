// nk_f_sph_cne: a sphere face and a cone face in the one position the pair
// handles itself: the sphere centred on the cone's axis and touching the
// cone along a circle, where the general intersection struggles. The
// cone's rulings are swept by their angle; the sweep's angles (knot lines,
// crossing records, branch points) cut the circle into intervals, each
// interval lying inside both faces becomes a fitted piece with `gcon` 1 and
// no side (the surfaces touch). A sphere crossing the cone is declined.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kTol7 = 1e-7;

// 1 when the sphere touches the cone along a circle: its centre on the
// cone's axis and its radius the centre's distance from the cone, w sin(a)
// with w measured from the apex.
int touches(const NK_SRF_SPH& sp, const NK_SRF_CNE& c, const double* apex)
{
    double v[3], foot[3];
    nk_v_sub(sp.C, apex, v, 3);
    const double w = nk_v_dot(v, c.A, 3);
    nk_v_add_sc(apex, w, c.A, foot, 3);
    if (nk_v_dist(foot, sp.C, 3) >= nk_tol.dist)
        return 0;
    const double e = c.r2 * c.L / (c.r1 - c.r2);
    const double sin_a = c.r2 / std::sqrt(e * e + c.r2 * c.r2);
    return std::fabs(std::fabs(w) * sin_a - sp.r) < 1e-8;
}

// 1 when the branch point at theta lies on both surfaces inside both faces.
int mid_in(const NK_SPH_CNE_SWEEP* frm, NK_FFSEG_ENTRY* pair, double theta, int* err)
{
    double P[3];
    if (!nk_sph_cne_pt(theta, frm, P, frm->sigma))
        return 0;
    return nk_ffx_pt_on_face(pair->fB, P, kTol7, nullptr, err) && !*err &&
           nk_ffx_pt_on_face(pair->fA, P, kTol7, nullptr, err) && !*err;
}

}  // namespace

int nk_f_sph_cne(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    if (nk_srf_ana_kind(sA) != 4 || nk_srf_ana_kind(sB) != 3)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    NK_FFX_PTAB tab;
    nk_ffx_rec_table(pair, &tab);
    NK_SWEEP sw = {};
    NK_SPH_CNE_SWEEP plus, minus;
    if (!nk_sph_cne_frames(sA, sB, a->sph, b->cne, &sw, &plus, &minus))
        return 0;
    plus.f.ftol = minus.f.ftol = ftol;
    if (!touches(a->sph, b->cne, plus.f.apex))
        return 0;
    // Sample angles: knot-line points, crossing records, branch points.
    std::vector<double> P, uvA, uvB;
    nk_ff_iso_pts(sA, sB, &P, &uvA, &uvB, pair, err);
    if (*err)
        return 0;
    nk_ffx_rec_pts(pair, &P);
    std::vector<double> ang;
    nk_sph_cne_angles(&plus, P.data(), (int)(P.size() / 3), ang);
    nk_sph_cne_branch(&plus, ang);
    // Intervals: angles in [0, 2 pi], sorted, near-duplicates merged and
    // closed by the first plus 2 pi. With no angle at all the whole turn
    // from 0 is one interval.
    for (double& t : ang) {
        while (t > 2.0 * M_PI)
            t -= 2.0 * M_PI;
        while (t < 0)
            t += 2.0 * M_PI;
    }
    if (ang.empty())
        ang.push_back(0.0);
    std::sort(ang.begin(), ang.end());
    int n = (int)ang.size();
    nk_dbl_uniq(ang.data(), &n);
    ang.resize((size_t)n);
    if (n == 1 || std::fabs(std::fabs(ang.back() - ang.front()) - 2.0 * M_PI) > kTol7)
        ang.push_back(ang.front() + 2.0 * M_PI);
    NK_FFPC* list = nullptr;
    for (size_t i = 0; i + 1 < ang.size(); ++i) {
        const double ta = ang[i], tb = ang[i + 1];
        if (!mid_in(&plus, pair, 0.5 * (ta + tb), err)) {
            if (*err)
                break;
            continue;
        }
        nk_sph_cne_set_ival(&sw, ta, tb);
        // The piece runs against the sweep angle, from tb to ta.
        NK_SPLINE *bs = nullptr, *pa = nullptr, *pb = nullptr;
        NK_XF_UVSRC uvA{nk_sph_cne_eval, &plus, pair->fA->srf};
        NK_XF_UVSRC uvB{nk_sph_cne_eval, &plus, pair->fB->srf};
        if (!nk_xf_crvfit(tb, ta, nk_sph_cne_eval, &plus, nk_xf_uv_eval, &uvA, nk_xf_uv_eval, &uvB,
                          &bs, &pa, &pb, pair->fA, pair->fB, ftol, err)) {
            if (*err)
                break;
            continue;  // no parameter curve: no edge for this piece
        }
        int t0 = 0, t1 = 0, lhs = 0, rhs = 0, mid_tan = 0;
        if (!nk_ffx_cb_class(tb, ta, nk_sph_cne_eval, &plus, pair->fA, pair->fB, &t0, &t1, &lhs,
                             &rhs, &mid_tan, err))
            lhs = rhs = 0;
        int id0 = 0, id1 = 0;
        if (!*err)
            nk_ffx_cb_end_vids(tb, ta, nk_sph_cne_eval, &plus, &tab, vid, &id0, &id1);
        if (*err || !nk_ffpc_push(bs, pa, pb, id0, id1, t0, t1, lhs, rhs, mid_tan, ftol, ftol, ftol,
                                  &list)) {
            nk_free((void**)&bs);
            nk_free((void**)&pa);
            nk_free((void**)&pb);
            if (!*err)
                *err = 1;
            break;
        }
    }
    if (*err) {
        nk_ffpc_free_all(&list);
        return 1;
    }
    list = nk_ffpc_merge_all(list);
    if (nk_ffpc_emit(list, ringA, ringB) < 0)
        *err = 1;
    return 1;
}

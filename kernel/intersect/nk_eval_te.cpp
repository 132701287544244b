// nk_eval_te: a trimmed edge evaluated with derivatives through the most
// trustworthy of its curves (its 3-D edge, a pedge on its surface, the edge
// projected onto a surface, or the point common to both surfaces), with the
// matching pedge and surface parameters on both sides.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/topology/nk_face_split.h"

#include <cmath>

int nk_ss_pt_on_plane(NK_SURFACE* srfA, NK_SURFACE* srfB, double* uvA, double* uvB,
                      const double* P, const double* T, double tol)
{
    if (!srfA || !srfB || !srfA->node0 || !srfA->noden || !srfB->node0 || !srfB->noden)
        return 0;
    struct Side {
        double P[3], Su[3], Sv[3], N[3], lo[2], hi[2];
        NK_DRV_NODE nd[3];
        NK_MMBOX box;
        NK_SRFD rec;
    } side[2];
    NK_SURFACE* srf[2] = {srfA, srfB};
    double* uv[2] = {uvA, uvB};
    for (int i = 0; i < 2; ++i) {
        Side& s = side[i];
        s.lo[0] = *srf[i]->node0->u;
        s.lo[1] = *srf[i]->node0->v;
        s.hi[0] = *srf[i]->noden->u;
        s.hi[1] = *srf[i]->noden->v;
        s.box = {s.lo, s.hi};
        NK_DRV_NODE* grid = nk_set_drv_grid1(&s.nd[0], &s.nd[1], &s.nd[2], s.P, s.Su, s.Sv);
        nk_srfd_bind(srf[i], uv[i], s.P, s.Su, s.Sv, s.N, grid, &s.box, &s.rec);
    }
    double X[3];
    return nk_srfsrf_iter(&side[0].rec, &side[1].rec, P, T, X, tol);
}

namespace {

// Storage of one evaluation: derivative chains up to order 4 (the edge
// guiding a projection needs one order more than the output), grids up to
// total order 4.
struct TeEval {
    NK_TEDGE* te;
    NK_TEDGE* tw;
    NK_CURVE* E;
    int nd, w;
    double* uvA;
    double* uvB;
    double* tA;
    double* tB;
    int* flag;
    int* err;
    // Which outputs hold their value already.
    bool got_uvA = false, got_uvB = false, got_tA = false, got_tB = false;
    double Ep[5][3];
    NK_CPOINT Ec[5];
    NK_CPOINT* Echain = nullptr;
    double T[3];
};

NK_SURFACE* side_srf(NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
}

// The 3-D edge at t with w derivatives and its unit tangent: 1, or 0 (with
// *err -1 for a zero tangent, *flag 1 for a failed evaluation).
int edge_tangent(TeEval& ev, double t)
{
    if (!ev.E) {
        *ev.flag = 1;
        return 0;
    }
    ev.Echain = nk_set_drv_list_ary(ev.Ec, ev.Ep[0], ev.w, 3);
    if (nk_eval_crv_cpl(t, ev.w, ev.E, ev.Echain) < 0) {
        *ev.flag = 1;
        return 0;
    }
    int f = 0;
    nk_v_unit_axis(ev.Ep[1], ev.T, 3, &f);
    if (f) {
        *ev.err = -1;
        return 0;
    }
    return 1;
}

// The pedge parameter of one side whose surface point lies on the plane
// through the edge point normal to the edge: tp, uv and S.
void plane_param(TeEval& ev, NK_TEDGE* s, double t, double* tp, double* uv, double* S)
{
    *tp = s->revedge ? -t : t;
    double q = *tp;
    if (nk_te_pedge_t(s, t, &q, nullptr) == 0)
        *tp = q;
    nk_pt_crv_pln_it(side_srf(s), s->pedge, tp, ev.Ep[0], ev.T, uv, S, 1e-6);
}

void report_t(TeEval& ev, bool own, double tp)
{
    double* out = own ? ev.tA : ev.tB;
    bool& got = own ? ev.got_tA : ev.got_tB;
    if (out && !got) {
        *out = tp;
        got = true;
    }
}

void report_uv(TeEval& ev, bool own, const double* uv)
{
    double* out = own ? ev.uvA : ev.uvB;
    bool& got = own ? ev.got_uvA : ev.got_uvB;
    if (out && !got) {
        out[0] = uv[0];
        out[1] = uv[1];
        got = true;
    }
}

// Classes 2 and 3: the side's pedge composed with its surface.
void eval_pedge(TeEval& ev, double t, bool own, bool computed, NK_CPOINT* cpl)
{
    NK_TEDGE* s = own ? ev.te : ev.tw;
    NK_SURFACE* srf = side_srf(s);
    if (!srf || !s->pedge) {
        *ev.flag = 1;
        return;
    }
    double tp = t;
    if (computed) {
        if (!edge_tangent(ev, t))
            return;
        double uv[2], S[3];
        plane_param(ev, s, t, &tp, uv, S);
        report_t(ev, own, tp);
        report_uv(ev, own, uv);
    }
    double pp[4][3];
    NK_CPOINT pc[4];
    NK_CPOINT* pchain = nk_set_drv_list_ary(pc, pp[0], ev.nd, 3);
    NK_DRV_GRID4 g;
    NK_DRV_NODE* grid = nk_init_drv_grid4(&g);
    if (nk_eval_crv_cpl(tp, ev.nd, s->pedge, pchain) < 0 ||
        nk_eval_srf_grid(pp[0][0], pp[0][1], ev.nd, ev.nd, srf, grid) < 0) {
        *ev.flag = 1;
        return;
    }
    if (!computed) {
        nk_drv_on_crv(pchain, grid, cpl, ev.nd, 3);
        return;
    }
    double sp[4][3];
    NK_CPOINT sc[4];
    NK_CPOINT* schain = nk_set_drv_list_ary(sc, sp[0], ev.nd, 3);
    nk_drv_on_crv(pchain, grid, schain, ev.nd, 3);
    int e = 0;
    nk_drv_foot_param(schain, ev.Echain, cpl, ev.nd, 3, &e);
    if (e)
        *ev.flag = e;
}

// Classes 4 and 5: the foot of the edge point on the side's surface.
void eval_foot(TeEval& ev, double t, bool own, NK_CPOINT* cpl)
{
    NK_TEDGE* s = own ? ev.te : ev.tw;
    NK_SURFACE* srf = side_srf(s);
    if (!srf) {
        *ev.flag = 1;
        return;
    }
    if (!edge_tangent(ev, t))
        return;
    double uv[2], S[3];
    if (s->pedge) {
        double tp;
        plane_param(ev, s, t, &tp, uv, S);
        report_t(ev, own, tp);
    } else if (nk_srf_pt_param(srf, ev.Ep[0], 0, uv) < 0) {
        *ev.flag = 1;
        return;
    }
    nk_srf_pt_newton(srf, ev.Ep[0], &uv[0], &uv[1], S, -1e-6);
    report_uv(ev, own, uv);
    NK_DRV_GRID4 g;
    NK_DRV_NODE* grid = nk_init_drv_grid4(&g);
    if (nk_eval_srf_grid(uv[0], uv[1], ev.nd + 1, ev.nd + 1, srf, grid) < 0) {
        *ev.flag = 1;
        return;
    }
    if (nk_drv_foot(ev.Echain, grid, nullptr, cpl, nullptr, ev.nd) != 0) {
        *ev.flag = 1;
        // The position stands even when the derivatives do not.
        nk_v_copy(grid->Pw, cpl->Pw, 3);
    }
}

// Class 6: the point common to both surfaces on the edge's normal plane.
// 1 when the composition failed and class 4 must take over.
int eval_two(TeEval& ev, double t, NK_CPOINT* cpl)
{
    NK_SURFACE* sa = side_srf(ev.te);
    NK_SURFACE* sb = side_srf(ev.tw);
    if (!sa || !sb || !ev.te->pedge || !ev.tw->pedge) {
        *ev.flag = 1;
        return 0;
    }
    if (!edge_tangent(ev, t))
        return 0;
    double uv[2][2], S[3], tp;
    plane_param(ev, ev.te, t, &tp, uv[0], S);
    report_t(ev, true, tp);
    plane_param(ev, ev.tw, t, &tp, uv[1], S);
    report_t(ev, false, tp);
    nk_ss_pt_on_plane(sa, sb, uv[0], uv[1], ev.Ep[0], ev.T, 1e-6);
    report_uv(ev, true, uv[0]);
    report_uv(ev, false, uv[1]);
    NK_DRV_GRID4 ga, gb;
    NK_DRV_NODE* gridA = nk_init_drv_grid4(&ga);
    NK_DRV_NODE* gridB = nk_init_drv_grid4(&gb);
    if (nk_eval_srf_grid(uv[0][0], uv[0][1], ev.nd, ev.nd, sa, gridA) < 0 ||
        nk_eval_srf_grid(uv[1][0], uv[1][1], ev.nd, ev.nd, sb, gridB) < 0) {
        *ev.flag = 1;
        return 0;
    }
    nk_v_mid(gridA->Pw, gridB->Pw, cpl->Pw, 3);
    int e = 0;
    nk_drv_ssx_crv(gridA, gridB, ev.Echain, cpl, ev.nd, &e);
    if (!e)
        return 0;
    *ev.flag = e;
    return 1;
}

// The parameters still wanted after the evaluation.
void fill_rest(TeEval& ev, double t, const double* X)
{
    NK_TEDGE* side[2] = {ev.te, ev.tw};
    const bool want_t[2] = {ev.tA && !ev.got_tA, ev.tB && !ev.got_tB};
    if ((want_t[0] && side[0]->pedge) || (want_t[1] && side[1] && side[1]->pedge)) {
        if (!edge_tangent(ev, t))
            return;
        for (int i = 0; i < 2; ++i)
            if (want_t[i] && side[i] && side[i]->pedge && side_srf(side[i])) {
                double tp, uv[2], S[3];
                plane_param(ev, side[i], t, &tp, uv, S);
                report_t(ev, i == 0, tp);
            }
    }
    const bool want_uv[2] = {ev.uvA && !ev.got_uvA, ev.uvB && !ev.got_uvB};
    for (int i = 0; i < 2; ++i) {
        NK_TEDGE* s = side[i];
        NK_SURFACE* srf = side_srf(s);
        if (!want_uv[i] || !s || !s->pedge || !srf)
            continue;
        double tp = s->revedge ? -t : t, q = tp, uv[2], S[3];
        if (nk_te_pedge_t(s, t, &q, nullptr) == 0)
            tp = q;
        if (nk_eval_crv_pt(tp, s->pedge, uv) < 0)
            continue;
        nk_srf_pt_newton(srf, X, &uv[0], &uv[1], S, -1e-6);
        report_uv(ev, i == 0, uv);
    }
}

}  // namespace

void nk_eval_te(double t, int nd, NK_TEDGE* te, int cls, NK_CPOINT* cpl, double* uvA,
                double* uvB, double* tA, double* tB, int* flag, int* err)
{
    *flag = 0;
    if (!te) {
        *flag = 3;
        return;
    }
    double own_pt[3];
    NK_CPOINT own_node = {nullptr, nullptr, own_pt};
    if (!cpl) {
        cpl = &own_node;
        nd = 0;
    }
    // Internal chains hold orders up to 3.
    if (nd < 0)
        nd = 0;
    if (nd > 3)
        nd = 3;
    TeEval ev;
    ev.te = te;
    ev.tw = te->twin && te->twin != te ? te->twin : nullptr;
    ev.E = nk_te_edge(te);
    ev.nd = nd;
    ev.w = nd + 1 > 1 ? nd + 1 : 1;
    ev.uvA = uvA;
    ev.uvB = uvB;
    ev.tA = tA;
    ev.tB = tB;
    ev.flag = flag;
    ev.err = err;
    // A computed class is negative: it decides how t is read.
    if (cls == 0)
        cls = -nk_te_tol_class(te);
    for (int pass = 0; pass < 2; ++pass) {
        const bool computed = cls < 0;
        const int c = computed ? -cls : cls;
        switch (c) {
        case 1:
            if (!ev.E || nk_eval_crv_cpl(t, nd, ev.E, cpl) < 0)
                *flag = 1;
            break;
        case 2:
        case 3:
            if (c == 3 && !ev.tw) {
                *flag = 1;
                break;
            }
            eval_pedge(ev, t, c == 2, computed, cpl);
            break;
        case 4:
        case 5:
            if (c == 5 && !ev.tw) {
                *flag = 1;
                break;
            }
            eval_foot(ev, t, c == 4, cpl);
            break;
        case 6:
            if (!ev.tw) {
                *flag = 1;
                break;
            }
            if (pass == 0 && eval_two(ev, t, cpl)) {
                // The faces meet tangentially here: classify as if their
                // continuity said so, and evaluate through that class.
                const int gcon = te->gcon;
                te->gcon = 1;
                cls = -nk_te_tol_class(te);
                te->gcon = gcon;
                if (cls != -6)
                    continue;
            }
            break;
        default:
            *flag = 3;
            return;
        }
        break;
    }
    if (*err)
        return;
    fill_rest(ev, t, cpl->Pw);
}

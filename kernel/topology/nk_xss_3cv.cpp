// nk_xss_3cv: one intersection of two surfaces within a tolerance into a
// parameter-space header. The driver rejects by boxes, then looks at the
// surfaces' sides (pieces of one surface's boundary lying on the other
// become curve segments, meeting corners become reference points); when no
// side lies on the other surface, analytic pairs are solved in closed form
// and every other pair goes through the general passes (trees,
// subdivision, tracing, linking, fitting) on one work record.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>

// ---- the boundary set-up ----------------------------------------------------------

NK_XSS_OVL* nk_xss_bnd_setup(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_CURVE** A3d,
                             NK_CURVE** Apar, NK_CURVE** B3d, NK_CURVE** Bpar, double eps,
                             int* ptype, int* err)
{
    int reversed = 0;
    NK_XSS_OVL* ring =
        nk_xss_bnd_overlaps(srfA, srfB, A3d, B3d, Apar, Bpar, eps, &reversed, err);
    if (ptype)
        *ptype = reversed ? 0 : 1;
    return ring;
}

int nk_xss_corner_match(const double* P, double eps, NK_CURVE** B3d, NK_CURVE** Bpar,
                        double* PB, double* uvB)
{
    NK_CURVE* c[4];
    NK_CURVE* p[4];
    for (int i = 0; i < 4; ++i) {
        const bool near = B3d[i] && (!B3d[i]->box || nk_box_pt_near(B3d[i]->box, P, eps * eps, 3));
        c[i] = near ? B3d[i] : nullptr;
        p[i] = near ? Bpar[i] : nullptr;
    }
    return nk_xss_pt_on_bnd_end(P, eps, c, p, PB, uvB);
}

// ---- points and segments on the sides ---------------------------------------------

// The first (end 0) or last (end 1) parameter of a curve; 0 when it has none.
static double crv_end_t(NK_CURVE* crv, int end)
{
    double d[2] = {0.0, 0.0};
    nk_crv_domain(crv, d);
    return d[end ? 1 : 0];
}

int nk_xss_pcrv_tangent(NK_SURFACE* X, NK_SURFACE* Y, double eps, NK_CURVE* crv,
                        NK_CURVE* pcrv, int n)
{
    (void)crv;
    if (n <= 0)
        return 1;
    if (!X || !Y || !pcrv)
        return 0;
    double deg = 0.5;
    nk_get_ang_tol(&deg);
    const double cosang = std::cos(1.5 * deg * M_PI / 180.0);
    const double t0 = crv_end_t(pcrv, 0), t1 = crv_end_t(pcrv, 1);
    for (int i = 0; i < n; ++i) {
        const double t = n == 1 ? t0 : ((n - 1 - i) * t0 + i * t1) / (n - 1);
        double uv[3] = {0.0, 0.0, 0.0}, PX[3], NX[3], PY[3], NY[3], uvY[2] = {0.0, 0.0};
        int e = 0;
        if (nk_eval_crv_pt(t, pcrv, uv) < 0 || nk_srf_pt_norm(uv[0], uv[1], X, PX, NX) < 0 ||
            !nk_srf_pt_global(Y, PX, uvY, &e) || e ||
            nk_srf_pt_norm(uvY[0], uvY[1], Y, PY, NY) < 0)
            return 0;
        if (nk_v_dist(PX, PY, 3) > eps || std::fabs(nk_v_dot(NX, NY, 3)) < cosang)
            return 0;
    }
    return 1;
}

void nk_xss_side_codes(NK_SURFACE* X, NK_SURFACE* Y, int side, const double* uvX,
                       const double* uvY, const double* T, int* lhs, int* rhs)
{
    *lhs = *rhs = 0;
    double P[3], Su[3], Sv[3], NX[3], Q[3], NY[3];
    if (nk_srf_norm_d1(uvX[0], uvX[1], X, P, Su, Sv, NX) < 0 ||
        nk_srf_pt_norm(uvY[0], uvY[1], Y, Q, NY) < 0)
        return;
    const int s = nk_v_dot(NX, NY, 3) >= 0.0 ? 10 : -10;
    if (side < 0 || side > 3) {
        *lhs = *rhs = s;
        return;
    }
    double W[3];
    nk_v_cross(NY, T, W);
    const double b = side == 0   ? nk_v_dot(W, Sv, 3)
                     : side == 1 ? -nk_v_dot(W, Su, 3)
                     : side == 2 ? -nk_v_dot(W, Sv, 3)
                                 : nk_v_dot(W, Su, 3);
    if (b < 0.0)
        *rhs = s;
    else
        *lhs = s;
}

// One surface's part of a side point: parameters, direction, span, pole.
static void fill_grp(NK_XSS_GRP* g, NK_SURFACE* srf, NK_CURVE* pcrv, double t, int side)
{
    double uv[3] = {0.0, 0.0, 0.0}, duv[3] = {0.0, 0.0, 0.0};
    if (pcrv)
        nk_eval_crv_pt_tan(t, pcrv, uv, duv);
    g->u = uv[0];
    g->v = uv[1];
    g->du = duv[0];
    g->dv = duv[1];
    g->pole = side >= 0 && side <= 3 ? nk_q_srf_pole(srf, side) : 0;
    g->snode = pcrv && nk_srf_find_span(uv[0], uv[1], srf) >= 0 ? srf->node : nullptr;
}

NK_XSS_PT* nk_xss_bld_pt(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_CURVE* c, NK_CURVE* a,
                         NK_CURVE* b, int sideA, int sideB, int end, int V_id, int* codes)
{
    NK_XSS_PT* pt = nullptr;
    if (!nk_rec_ring_append(&pt))
        return nullptr;
    const double t = crv_end_t(c, end);
    pt->tag = V_id;
    pt->code = end ? 2 : -2;
    nk_eval_crv_pt_tan(t, c, pt->P, pt->T);
    fill_grp(&pt->grpA, srfA, a, crv_end_t(a, end), sideA);
    fill_grp(&pt->grpB, srfB, b, crv_end_t(b, end), sideB);
    if (codes) {
        const double uvA[2] = {pt->grpA.u, pt->grpA.v}, uvB[2] = {pt->grpB.u, pt->grpB.v};
        nk_xss_side_codes(srfA, srfB, sideA, uvA, uvB, pt->T, &codes[0], &codes[1]);
        nk_xss_side_codes(srfB, srfA, sideB, uvB, uvA, pt->T, &codes[2], &codes[3]);
    }
    return pt;
}

int nk_xss_pseg_end_id(const double* P, double eps, NK_XSS_HEADER* xss)
{
    int id = 0;
    nk_rec_ring_each(xss->pseg0, [&](NK_XSS_PSEG* s) {
        if (id)
            return;
        if (s->pt0 && nk_v_dist_sq(s->pt0->P, P, 3) < eps * eps)
            id = s->pt0->tag;
        else if (s->pt1 && nk_v_dist_sq(s->pt1->P, P, 3) < eps * eps)
            id = s->pt1->tag;
    });
    return id;
}

NK_XSS_CSEG* nk_xss_add_bnd_seg(NK_XSS_HEADER* xss, NK_CURVE* c, NK_CURVE* a, NK_CURVE* b,
                                int sideA, int sideB, int* vcount, int ptype)
{
    double P[2][3];
    int id[2];
    for (int end = 0; end < 2; ++end) {
        nk_eval_crv_pt(crv_end_t(c, end), c, P[end]);
        id[end] = nk_xss_pseg_end_id(P[end], xss->eps, xss);
        if (!id[end])
            id[end] = ++*vcount;
    }
    int codes[4] = {0, 0, 0, 0}, unused[4];
    NK_XSS_PT* p0 = nk_xss_bld_pt(xss->srfA, xss->srfB, c, a, b, sideA, sideB, 0, id[0], codes);
    NK_XSS_PT* p1 = nk_xss_bld_pt(xss->srfA, xss->srfB, c, a, b, sideA, sideB, 1, id[1], unused);
    NK_XSS_PSEG* ps = nullptr;
    if (p0 && p1) {
        // A ring of two: p0 then p1.
        p0->next = p0->prev = p1;
        p1->next = p1->prev = p0;
        ps = nk_xss_add_pseg(&xss->pseg0, p0, p1, codes[0], codes[1], codes[2], codes[3]);
    }
    if (!ps) {
        nk_free_xss_pts(&p0);
        nk_free_xss_pts(&p1);
        nk_free_crv(&c);
        nk_free_crv(&a);
        nk_free_crv(&b);
        return nullptr;
    }
    const int tan = ptype == 1 ? 2 : -2;
    NK_XSS_CSEG* cs = nk_xss_add_seg(&xss->cseg0, id[0], id[1], c, a, b, tan, tan, codes[0],
                                     codes[1], codes[2], codes[3]);
    if (!cs) {
        nk_free_crv(&c);
        nk_free_crv(&a);
        nk_free_crv(&b);
    }
    return cs;
}

// ---- the boundary stage -----------------------------------------------------------

// A one-spline curve holding a copy of bs; NULL when memory runs out.
static NK_CURVE* bs_curve(const NK_SPLINE* bs)
{
    NK_SPLINE* cp = bs ? nk_bs_copy(bs, nullptr, nullptr) : nullptr;
    if (!cp)
        return nullptr;
    NK_CURVE* crv = nk_bs_to_crv(cp);
    if (!crv)
        nk_free((void**)&cp);
    return crv;
}

// Whether the middle of bs lies on srf closer than eps; a failed search
// counts as not on it.
static bool mid_on_srf(NK_SPLINE* bs, NK_SURFACE* srf, double eps)
{
    double d[2] = {0.0, 0.0}, M[3];
    if (!bs->node0 || !bs->noden)
        return false;
    d[0] = *bs->node0->t;
    d[1] = *bs->noden->t;
    if (nk_eval1_0(0.5 * (d[0] + d[1]), bs, M) < 0)
        return false;
    double work[2] = {0.0, 0.0};
    NK_XSS_PSRES res = {};
    int e = 0;
    nk_xss_pt_patch(M, srf, eps, work, &res, &e);
    return !e && res.found && std::fabs(res.dist) < eps;
}

// One side piece of X (3-D spline s, parameter spline p) lying on Y: its
// copies and Y's parameter curve by projection, added as a boundary
// segment (fromA: X is A). 0, or the projection's error.
static int add_lying_piece(NK_XSS_HEADER* xss, NK_SPLINE* s, NK_SPLINE* p, int side, bool fromA,
                           int* vcount, int ptype)
{
    NK_SURFACE* X = fromA ? xss->srfA : xss->srfB;
    NK_SURFACE* Y = fromA ? xss->srfB : xss->srfA;
    const double eps = xss->eps;
    if (!mid_on_srf(s, Y, eps))
        return 0;
    NK_CURVE* c = bs_curve(s);
    NK_CURVE* px = bs_curve(p);
    int err = 0;
    NK_CURVE* py = nullptr;
    if (c && px && nk_xss_pcrv_tangent(X, Y, eps, c, px, 5)) {
        NK_SPLINE* q = nk_bs_pcrv(c->bs0, Y, eps, eps, &err);
        py = q && !err ? nk_bs_to_crv(q) : nullptr;
        if (!py && q)
            nk_free((void**)&q);
    }
    if (!py) {
        nk_free_crv(&c);
        nk_free_crv(&px);
        return err;
    }
    if (fromA)
        nk_xss_add_bnd_seg(xss, c, px, py, side, -1, vcount, ptype);
    else
        nk_xss_add_bnd_seg(xss, c, py, px, -1, side, vcount, ptype);
    return 0;
}

// A's side piece D (parameter piece E) coinciding with B's piece named by
// the entry o: the three curves, B's turned first when reversed.
static void add_coinc_piece(NK_XSS_HEADER* xss, NK_SPLINE* D, NK_SPLINE* E, NK_XSS_OVL* o,
                            bool reversed, int side, int* vcount, int ptype)
{
    NK_CURVE* c = bs_curve(D);
    NK_CURVE* a = bs_curve(E);
    NK_CURVE* b = bs_curve(o->pB);
    if (c && a && b) {
        if (reversed)
            nk_crv_rev(b);
        nk_crv_reparam(b, crv_end_t(c, 0), crv_end_t(c, 1));
        if (nk_xss_pcrv_tangent(xss->srfA, xss->srfB, xss->eps, c, a, 5)) {
            nk_xss_add_bnd_seg(xss, c, a, b, side, o->ib, vcount, ptype);
            return;
        }
    }
    nk_free_crv(&c);
    nk_free_crv(&a);
    nk_free_crv(&b);
}

// Calls fn(spline, parameter spline) for each piece of a side, in order;
// fn answers true to stop.
template <class F>
static void each_piece(NK_CURVE* crv, NK_CURVE* pcrv, F fn)
{
    if (!crv || !pcrv || !crv->bs0 || !pcrv->bs0)
        return;
    NK_SPLINE* s = crv->bs0;
    NK_SPLINE* p = pcrv->bs0;
    for (int k = 0; k < crv->nbs && k < pcrv->nbs && s && p; ++k, s = s->next, p = p->next)
        if (fn(s, p))
            return;
}

// Whether a reference point already lies within eps of P.
static bool refpt_near(NK_XSS_HEADER* xss, const double* P, double eps)
{
    bool near = false;
    nk_rec_ring_each(xss->refpt0, [&](NK_XSS_REFPT* r) {
        if (nk_v_dist_sq(r->Va, P, 3) < eps * eps)
            near = true;
    });
    return near;
}

// The largest vertex number in the header's segments and points.
static int max_vertex_id(NK_XSS_HEADER* xss)
{
    int id = 0;
    nk_rec_ring_each(xss->cseg0, [&](NK_XSS_CSEG* s) {
        id = std::max(id, std::max(s->V_id0, s->V_id1));
    });
    nk_rec_ring_each(xss->pseg0, [&](NK_XSS_PSEG* s) {
        nk_rec_ring_each(s->pt0, [&](NK_XSS_PT* p) { id = std::max(id, p->tag); });
    });
    nk_rec_ring_each(xss->refpt0, [&](NK_XSS_REFPT* r) { id = std::max(id, r->V_id); });
    return id;
}

int nk_xss_bnd_segs(NK_XSS_HEADER* xss, int mode, int* err)
{
    if (!xss || !xss->srfA || !xss->srfB || !err)
        return 0;
    NK_SURFACE* A = xss->srfA;
    NK_SURFACE* B = xss->srfB;
    const double eps = xss->eps;
    NK_CURVE *A3d[4], *Apar[4], *B3d[4], *Bpar[4];
    int ptype = 0;
    NK_XSS_OVL* ring = nk_xss_bnd_setup(A, B, A3d, Apar, B3d, Bpar, eps, &ptype, err);
    int vcount = max_vertex_id(xss);
    for (int i = 0; i < 4 && !*err; ++i)
        each_piece(A3d[i], Apar[i], [&](NK_SPLINE* D, NK_SPLINE* E) {
            NK_XSS_OVL* o = nk_xss_ovl_find(ring, D, 0, 1);
            if (o) {
                add_coinc_piece(xss, D, E, o, false, i, &vcount, ptype);
            } else if ((o = nk_xss_ovl_find(ring, D, 0, -1)) &&
                       !nk_xss_ovl_find(ring, o->sB, 1, 1)) {
                add_coinc_piece(xss, D, E, o, true, i, &vcount, ptype);
            } else if (mode == 0) {
                *err = add_lying_piece(xss, D, E, i, true, &vcount, ptype);
            }
            return *err != 0;
        });
    for (int j = 0; j < 4 && !*err; ++j)
        each_piece(B3d[j], Bpar[j], [&](NK_SPLINE* S, NK_SPLINE* E) {
            if (!nk_xss_ovl_find(ring, S, 1, 1) && !nk_xss_ovl_find(ring, S, 1, -1))
                *err = add_lying_piece(xss, S, E, j, false, &vcount, ptype);
            return *err != 0;
        });
    // Corners: a piece end of A meeting a piece end of B where no segment
    // ends becomes a reference point, once.
    for (int i = 0; i < 4 && !*err; ++i)
        each_piece(A3d[i], Apar[i], [&](NK_SPLINE* D, NK_SPLINE* E) {
            double PA[3], uvA[3] = {0.0, 0.0, 0.0}, PB[3], uvB[2] = {0.0, 0.0};
            if (!D->noden || !E->noden || nk_eval1_0(*D->noden->t, D, PA) < 0 ||
                nk_eval1_0(*E->noden->t, E, uvA) < 0)
                return false;
            if (nk_xss_corner_match(PA, eps, B3d, Bpar, PB, uvB) &&
                !nk_xss_pseg_end_id(PA, eps, xss) && !refpt_near(xss, PA, eps))
                nk_xss_add_refpt(&xss->refpt0, ++vcount, PA, PB, uvA, uvB, nk_v_dist(PA, PB, 3),
                                 ptype);
            return false;
        });
    for (int i = 0; i < 4; ++i) {
        nk_free_crv(&A3d[i]);
        nk_free_crv(&Apar[i]);
        nk_free_crv(&B3d[i]);
        nk_free_crv(&Bpar[i]);
    }
    nk_xss_ovl_free(&ring);
    return 0;
}

// ---- the closed-form route ----------------------------------------------------------

// The vertex number of a point within eps of a reference point or of a
// segment's end, else a new one.
static int vertex_id(NK_XSS_HEADER* xss, const double* P, int* vcount)
{
    const double e2 = xss->eps * xss->eps;
    int id = 0;
    nk_rec_ring_each(xss->refpt0, [&](NK_XSS_REFPT* r) {
        if (!id && nk_v_dist_sq(r->Va, P, 3) < e2)
            id = r->V_id;
    });
    nk_rec_ring_each(xss->cseg0, [&](NK_XSS_CSEG* s) {
        for (int end = 0; end < 2 && !id; ++end) {
            double Q[3];
            if (nk_eval_crv_pt(crv_end_t(s->crv, end), s->crv, Q) >= 0 && nk_v_dist_sq(Q, P, 3) < e2)
                id = end ? s->V_id1 : s->V_id0;
        }
    });
    return id ? id : ++*vcount;
}

// One curve segment per spline of the list's curves, with its parameter
// curves on both surfaces; overlap pieces get the touching codes.
static void add_ana_crvs(NK_XSS_HEADER* xss, NK_CRVS_LIST* list, bool overlap, int* vcount,
                         int* err)
{
    if (!list)
        return;
    nk_rec_ring_each(list->crvs0, [&](NK_CRVS* node) {
        if (*err)
            return;
        NK_CURVE* crv = (NK_CURVE*)node->crv;
        each_piece(crv, crv, [&](NK_SPLINE* bs, NK_SPLINE*) {
            NK_CURVE* c = bs_curve(bs);
            if (!c)
                return false;
            NK_SPLINE* qa = nk_bs_pcrv(bs, xss->srfA, xss->eps, xss->ftol, err);
            NK_SPLINE* qb = *err ? nullptr : nk_bs_pcrv(bs, xss->srfB, xss->eps, xss->ftol, err);
            NK_CURVE* a = qa ? nk_bs_to_crv(qa) : nullptr;
            NK_CURVE* b = qb ? nk_bs_to_crv(qb) : nullptr;
            if (*err) {
                nk_free_crv(&c);
                nk_free_crv(&a);
                nk_free_crv(&b);
                return true;
            }
            double P0[3], P1[3];
            nk_eval_crv_pt(crv_end_t(c, 0), c, P0);
            nk_eval_crv_pt(crv_end_t(c, 1), c, P1);
            const int id0 = vertex_id(xss, P0, vcount), id1 = vertex_id(xss, P1, vcount);
            const int tan = overlap ? 2 : 0, code = overlap ? 10 : 0;
            if (!nk_xss_add_seg(&xss->cseg0, id0, id1, c, a, b, tan, tan, code, code, code, code)) {
                nk_free_crv(&c);
                nk_free_crv(&a);
                nk_free_crv(&b);
            }
            return false;
        });
    });
}

// Closed forms of analytic pairs into the header: 1 when the pair was
// settled that way, 0 for the general passes.
static int ana_route(NK_XSS_HEADER* xss, int* vcount, int* err)
{
    NK_XSS_3D_HEADER* x3 =
        nk_bld_xss3d_header(xss->srfA, xss->srfB, nullptr, nullptr, nullptr, xss->ftol);
    if (!x3)
        return 0;
    const int done = nk_xss_ana(x3, xss->eps, err);
    if (done && !*err) {
        add_ana_crvs(xss, x3->x_crvs, false, vcount, err);
        add_ana_crvs(xss, x3->x_crvs_ov, true, vcount, err);
        NK_CP_LIST* pts = x3->x_pts;
        NK_CPOINT* cp = pts ? pts->cp1 : nullptr;
        for (int k = 0; cp && !*err && k < pts->n; ++k, cp = cp->next) {
            const int before = *vcount;
            const int id = vertex_id(xss, cp->Pw, vcount);
            if (id > before) {
                double uvA[2] = {0.0, 0.0}, uvB[2] = {0.0, 0.0};
                int e = 0;
                nk_srf_pt_global(xss->srfA, cp->Pw, uvA, &e);
                nk_srf_pt_global(xss->srfB, cp->Pw, uvB, &e);
                nk_xss_add_refpt(&xss->refpt0, id, cp->Pw, cp->Pw, uvA, uvB, 0.0, 0);
            }
        }
    }
    nk_free((void**)&x3);
    return done ? 1 : 0;
}

// ---- the driver -------------------------------------------------------------------

void nk_x_srf_srf_eps(NK_XSS_HEADER* xss, int mode, int n, int* err)
{
    (void)n;
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!xss || !xss->srfA || !xss->srfB)
        return;
    const NK_MMBOX* a = nk_ob_box(xss->srfA);
    const NK_MMBOX* b = nk_ob_box(xss->srfB);
    if (!a || !b || !nk_box_near(a, b, xss->eps, 3))
        return;
    nk_xss_bnd_segs(xss, 0, ep);
    if (*ep || xss->cseg0)
        return;  // touching along sides: nothing to march
    int vcount = max_vertex_id(xss);
    if (ana_route(xss, &vcount, ep) || *ep)
        return;
    NK_XSS_WORK work = {};
    work.srfA = xss->srfA;
    work.srfB = xss->srfB;
    work.tol = xss->eps;
    work.ftol = xss->ftol;
    int tagc = vcount + 1;
    // The tree builder takes a clipping box where the mode was; callers
    // pass 0 for the whole surfaces.
    (void)mode;
    nk_xss_passes(&work, xss, xss->eps, nullptr, 1, &tagc, ep);
    nk_xss_free_work(&work);
}

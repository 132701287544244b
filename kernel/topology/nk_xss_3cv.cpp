// nk_xss_3cv: one intersection of two surfaces within a tolerance into a
// parameter-space header. The driver rejects by boxes, then looks at the
// surfaces' sides (pieces of one surface's boundary lying on the other
// become curve segments, meeting corners become reference points); when no
// side lies on the other surface, analytic pairs are solved in closed form
// and every other pair goes through the general passes (trees,
// subdivision, tracing, linking) on one work record; each traced chain
// then becomes a 3-D curve with its parameter curve on each surface, all
// three on one parameter, chains that repeat one already kept dropped.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_topo_rec.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// ---- parameter curves of the traced curves ----------------------------------------

namespace {

// (x, y) with x Su + y Sv the tangential part of r (normal equations of
// [Su Sv]); false when Su and Sv are (nearly) parallel.
bool tangent_coords(const double* Su, const double* Sv, const double* r, double* xy)
{
    const double a = nk_v_dot(Su, Su, 3), b = nk_v_dot(Su, Sv, 3), c = nk_v_dot(Sv, Sv, 3);
    const double det = a * c - b * b;
    if (!(det > 1e-24 * a * c))
        return false;
    const double p = nk_v_dot(Su, r, 3), q = nk_v_dot(Sv, r, 3);
    xy[0] = (c * p - b * q) / det;
    xy[1] = (a * q - b * p) / det;
    return true;
}

// The foot on srf (domain dom: umin, vmin, umax, vmax) of X, by Gauss-Newton
// steps from uv kept inside the domain. The iteration settles at the first
// step that moves the surface point by at most `settle`: the foot is that
// step's end, its point the last evaluated one carried along the step and
// its partials the last evaluated ones (what is left of the error is of the
// order of the step squared times the curvature, far below the tolerances
// the settle length is taken from). *F (may be NULL) the foot's point, duv
// d(uv)/dt for the curve derivative D at X (D may be NULL), Su, Sv (may be
// NULL) the partials. False when an evaluation fails or the partials
// degenerate; *dist the distance from X to the foot.
bool foot(NK_SURFACE* srf, const double* dom, const double* X, const double* D, double settle,
          double* uv, double* duv, double* dist, double* F = nullptr, double* Su = nullptr,
          double* Sv = nullptr)
{
    double S[3], Pu[3], Pv[3], r[3], step[2];
    bool settled = false;
    for (int it = 0; it < 30 && !settled; ++it) {
        if (nk_eval_srf_d1(uv[0], uv[1], srf, S, Pu, Pv) < 0)
            return false;
        nk_v_sub(X, S, r, 3);
        if (!tangent_coords(Pu, Pv, r, step))
            return false;
        const double u = std::clamp(uv[0] + step[0], dom[0], dom[2]);
        const double v = std::clamp(uv[1] + step[1], dom[1], dom[3]);
        double moved[3];
        for (int k = 0; k < 3; ++k)
            moved[k] = (u - uv[0]) * Pu[k] + (v - uv[1]) * Pv[k];
        uv[0] = u;
        uv[1] = v;
        if (nk_v_len(moved, 3) <= settle) {
            for (int k = 0; k < 3; ++k)
                S[k] += moved[k];
            settled = true;
        }
    }
    // Not settled within the steps: the point where the iteration stopped.
    if (!settled && nk_eval_srf_d1(uv[0], uv[1], srf, S, Pu, Pv) < 0)
        return false;
    *dist = nk_v_dist(X, S, 3);
    if (F)
        nk_v_copy(S, F, 3);
    if (Su)
        nk_v_copy(Pu, Su, 3);
    if (Sv)
        nk_v_copy(Pv, Sv, 3);
    duv[0] = duv[1] = 0.0;
    return !D || tangent_coords(Pu, Pv, D, duv);
}

// A point of a parameter curve under construction: the 3-D curve's
// parameter, (u, v) and d(u, v)/dt.
struct PcPt {
    double t, uv[2], d[2];
};

// The 3-D curve's span at bs->node, evaluated with its first derivative.
bool span_eval(NK_SPLINE* bs, double t, double* X, double* D)
{
    double* rows[2] = {X, D};
    return nk_eval_bs_span(t, 1, bs, rows) == 0;
}

// The cubic Hermite of the parameter pieces from p to q at fraction s.
void herm_at(const PcPt& p, const PcPt& q, double s, double* uv)
{
    const double h = q.t - p.t, s2 = s * s, s3 = s2 * s;
    const double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
                 h11 = s3 - s2;
    for (int k = 0; k < 2; ++k)
        uv[k] = h00 * p.uv[k] + h10 * h * p.d[k] + h01 * q.uv[k] + h11 * h * q.d[k];
}

struct PcFit {
    NK_SURFACE* srf;
    NK_SPLINE* bs;  // the 3-D curve's spline, its current span the one worked on
    double dom[4];
    double tol;
    double settle;  // the step length at which a foot is taken as found
    double worst;   // the largest distance from S(pcrv(t)) to C(t) accepted
    bool pole[2];   // a side along u (v) collapses to a point
};

// Near a collapsed side (a cone's apex, a ball's pole) the point no longer
// tells the coordinate that runs along the side: where every point of the
// parameter line through the foot along it lies within half the tolerance
// of the foot, any value there passes the fit, and the foot's own value
// follows the 3-D curve's rounding about the pole, its derivative as large
// as one over the distance to it (a cubic piece then swings far out of
// the domain: a loop on a small cone was taken to run clockwise). Such a
// foot keeps the value of the one before it, ref, and runs straight into
// the pole along the line.
void hold_at_pole(const PcFit& f, const PcPt& ref, PcPt* p)
{
    double S[3], Su[3], Sv[3];
    if ((!f.pole[0] && !f.pole[1]) || nk_eval_srf_d1(p->uv[0], p->uv[1], f.srf, S, Su, Sv) < 0)
        return;
    const double within = 0.5 * f.tol;
    for (int k = 0; k < 2; ++k) {
        const double len = f.dom[2 + k] - f.dom[k];
        // The line's length from the partial first (it is short near the
        // side, within a small factor for a rational parametrisation),
        // then points along it.
        if (!f.pole[k] || !(nk_v_len(k == 0 ? Su : Sv, 3) * len <= 8.0 * within))
            continue;
        bool near = true;
        for (int i = 0; i <= 8 && near; ++i) {
            double w[2] = {p->uv[0], p->uv[1]}, P[3];
            w[k] = f.dom[k] + 0.125 * i * len;
            near = nk_eval_srf_pt(w[0], w[1], f.srf, P) >= 0 && nk_v_dist(P, S, 3) <= within;
        }
        if (near) {
            p->uv[k] = ref.uv[k];
            p->d[k] = 0.0;
        }
    }
}

// The distance between the surface point S(uv) of a parameter piece and
// the foot of the curve point X on the surface, with |S(uv) - X| in *gap
// and in seed the parameters one Gauss-Newton step nearer the foot. While X
// lies within twice the tolerance (at most 2e-5) of S(uv), the length of
// the tangential part of X - S(uv) is that distance to first order (the
// rest is of the order of that gap squared times the curvature, far below
// the tolerance) and one evaluation does; farther off the foot is found.
// Negative when an evaluation fails or the partials degenerate.
double piece_off_foot(PcFit& f, const double* uv, const double* X, double* gap, double* seed)
{
    double S[3], Su[3], Sv[3], r[3], xy[2];
    if (nk_eval_srf_d1(uv[0], uv[1], f.srf, S, Su, Sv) < 0)
        return -1.0;
    nk_v_sub(X, S, r, 3);
    if (!tangent_coords(Su, Sv, r, xy))
        return -1.0;
    *gap = nk_v_len(r, 3);
    seed[0] = std::clamp(uv[0] + xy[0], f.dom[0], f.dom[2]);
    seed[1] = std::clamp(uv[1] + xy[1], f.dom[1], f.dom[3]);
    if (*gap <= 2.0 * std::min(f.tol, 1e-5)) {
        double T[3];
        for (int k = 0; k < 3; ++k)
            T[k] = xy[0] * Su[k] + xy[1] * Sv[k];
        return nk_v_len(T, 3);
    }
    double fuv[2] = {seed[0], seed[1]}, duv[2], d, F[3];
    if (!foot(f.srf, f.dom, X, nullptr, f.settle, fuv, duv, &d, F))
        return -1.0;
    return nk_v_dist(S, F, 3);
}

// The points strictly between p and q that bring every Hermite piece within
// the tolerance, appended to out in order: false when a piece cannot be
// brought there. A piece passes when at three samples the surface point of
// the parameter piece lies within half the tolerance of the foot of the
// curve point on the surface. The middle is sampled first: a piece that
// fails is split there, its foot followed on from the sample's.
bool pc_refine(PcFit& f, const PcPt& p, const PcPt& q, int depth, std::vector<PcPt>& out)
{
    double worst = 0.0, mid_seed[2] = {0.0, 0.0};
    bool ok = true;
    for (double s : {0.5, 0.25, 0.75}) {
        double uv[2], X[3], D[3], seed[2], gap = 0.0;
        herm_at(p, q, s, uv);
        const double off = span_eval(f.bs, p.t + s * (q.t - p.t), X, D)
                               ? piece_off_foot(f, uv, X, &gap, seed)
                               : -1.0;
        if (s == 0.5) {
            mid_seed[0] = off >= 0.0 ? seed[0] : uv[0];
            mid_seed[1] = off >= 0.0 ? seed[1] : uv[1];
        }
        if (!(off >= 0.0) || off > 0.5 * f.tol) {
            ok = false;
            break;
        }
        worst = std::max(worst, gap);
    }
    if (ok) {
        f.worst = std::max(f.worst, worst);
        return true;
    }
    if (depth >= 16)
        return false;
    PcPt m;
    m.t = 0.5 * (p.t + q.t);
    m.uv[0] = mid_seed[0], m.uv[1] = mid_seed[1];
    double X[3], D[3], d;
    if (!span_eval(f.bs, m.t, X, D) || !foot(f.srf, f.dom, X, D, f.settle, m.uv, m.d, &d))
        return false;
    hold_at_pole(f, p, &m);
    if (!pc_refine(f, p, m, depth + 1, out))
        return false;
    out.push_back(m);
    return pc_refine(f, m, q, depth + 1, out);
}

// The C1 cubic through the points (values and derivatives), or NULL.
NK_SPLINE* pc_hermite(const std::vector<PcPt>& pts)
{
    const int k = (int)pts.size();
    std::vector<double> t((size_t)k);
    std::vector<NK_DRV_NODE> nd(2 * (size_t)k);
    for (int i = 0; i < k; ++i) {
        t[(size_t)i] = pts[(size_t)i].t;
        for (int j = 0; j < 2; ++j) {
            NK_DRV_NODE& q = nd[2 * (size_t)i + j];
            q.Pw = const_cast<double*>(j == 0 ? pts[(size_t)i].uv : pts[(size_t)i].d);
            q.unext = j == 0 ? &nd[2 * (size_t)i + 1] : nullptr;
            q.uprev = j == 1 ? &nd[2 * (size_t)i] : nullptr;
            q.vnext = i + 1 < k ? &nd[2 * (size_t)(i + 1) + j] : nullptr;
            q.vprev = i > 0 ? &nd[2 * (size_t)(i - 1) + j] : nullptr;
        }
    }
    return nk_bs_hermite(k, 1, 2, t.data(), nd.data());
}

}  // namespace

NK_CURVE* nk_xss_crv_pcrv(NK_SURFACE* srf, NK_CURVE* crv, const double* uv0, double tol,
                          double* dev)
{
    if (dev)
        *dev = 0.0;
    PcFit f{srf, nullptr, {0, 0, 0, 0}, tol, 0.01 * tol, 0.0, {false, false}};
    if (!srf || !crv || !crv->bs0 || crv->dim != 3 || !uv0 || !(tol > 0.0) ||
        nk_domain(srf, f.dom) != 0)
        return nullptr;
    // Sides 0 and 2 run along u, 1 and 3 along v.
    f.pole[0] = nk_q_srf_pole(srf, 0) || nk_q_srf_pole(srf, 2);
    f.pole[1] = nk_q_srf_pole(srf, 1) || nk_q_srf_pole(srf, 3);
    NK_CURVE* out = nk_bld_crv(2);
    if (!out)
        return nullptr;
    bool ok = true;
    NK_SPLINE* bs = crv->bs0;
    // The foot of the last span's end, with the partials there: the next
    // span of the same spline starts at it.
    PcPt prev{0.0, {uv0[0], uv0[1]}, {0.0, 0.0}};
    double prevSu[3] = {0, 0, 0}, prevSv[3] = {0, 0, 0};
    for (int b = 0; ok && b < crv->nbs && bs; ++b, bs = bs->next) {
        NK_NODE* keep = bs->node;
        f.bs = bs;
        bool at_last_end = false;  // prev is the foot at this span's start
        for (NK_NODE* nd = bs->node0; ok && nd && nd != bs->noden && nd->next; nd = nd->next) {
            if (!nd->t || !nd->next->t || !(*nd->next->t > *nd->t)) {
                at_last_end = false;
                continue;
            }
            // One span of the 3-D curve: its ends' feet, the start the last
            // span's end where the spans join, the end followed from the
            // start along its direction; then the pieces between refined.
            bs->node = nd;
            PcPt ends[2];
            for (int e = 0; ok && e < 2; ++e) {
                PcPt& p = ends[e];
                double X[3], D[3], d;
                p.t = e ? *nd->next->t : *nd->t;
                ok = span_eval(bs, p.t, X, D);
                if (ok && e == 0 && at_last_end && p.t == prev.t) {
                    // The same foot; the direction on this span's side.
                    p.uv[0] = prev.uv[0], p.uv[1] = prev.uv[1];
                    ok = tangent_coords(prevSu, prevSv, D, p.d);
                    if (ok)
                        hold_at_pole(f, prev, &p);
                    continue;
                }
                if (e == 0) {
                    p.uv[0] = prev.uv[0], p.uv[1] = prev.uv[1];
                } else {
                    const double h = p.t - ends[0].t;
                    p.uv[0] = std::clamp(ends[0].uv[0] + h * ends[0].d[0], f.dom[0], f.dom[2]);
                    p.uv[1] = std::clamp(ends[0].uv[1] + h * ends[0].d[1], f.dom[1], f.dom[3]);
                }
                ok = ok && foot(srf, f.dom, X, D, f.settle, p.uv, p.d, &d, nullptr, prevSu, prevSv);
                // A foot far off the curve has left its branch: start again
                // from the global search.
                if (ok && d > tol) {
                    int err = 0;
                    ok = nk_srf_pt_global(srf, X, p.uv, &err) && !err &&
                         foot(srf, f.dom, X, D, f.settle, p.uv, p.d, &d, nullptr, prevSu,
                              prevSv) &&
                         d <= tol;
                }
                if (ok)
                    hold_at_pole(f, e ? ends[0] : prev, &p);
            }
            if (ok)
                prev = ends[1];
            at_last_end = ok;
            std::vector<PcPt> pts{ends[0]};
            ok = ok && pc_refine(f, ends[0], ends[1], 0, pts);
            pts.push_back(ends[1]);
            NK_SPLINE* piece = ok ? pc_hermite(pts) : nullptr;
            ok = piece && nk_crv_add_bs(out, piece) >= 0;
            if (!ok && piece)
                nk_bs_free(&piece);
        }
        bs->node = keep;
    }
    double d[2];
    if (!ok || !out->bs0 || nk_crv_domain(crv, d) != 0) {
        nk_free_crv(&out);
        return nullptr;
    }
    nk_set_crv_nbs(out);
    nk_crv_clean(d[0], out);
    nk_set_crv_box(out);
    if (out->form >= 0)
        out->form = nk_q_crv_form(out, nk_tol.knot, nk_tol.dist);
    if (dev)
        *dev = f.worst;
    return out;
}

// ---- the duplicate test -----------------------------------------------------------

namespace {

// The side of srf's domain along which a chain starting at uv and going on
// to uv1 runs: 1 u fixed (sides 1 and 3), 2 v fixed (sides 0 and 2), 0 none.
// At a corner the side the next point also lies on is taken.
int dom_side(NK_SURFACE* srf, const double* uv, const double* uv1)
{
    double dom[4];
    if (nk_domain(srf, dom) != 0)
        return 0;
    const double e[2] = {1e-9 * std::max(1.0, dom[2] - dom[0]),
                         1e-9 * std::max(1.0, dom[3] - dom[1])};
    auto on = [&](const double* p, int k) {
        return std::fabs(p[k] - dom[k]) <= e[k] ? 1 : std::fabs(p[k] - dom[k + 2]) <= e[k] ? 2 : 0;
    };
    const int u = on(uv, 0), v = on(uv, 1);
    if (u && v)
        return on(uv1, 1) == v ? 2 : on(uv1, 0) == u ? 1 : 0;
    return u ? 1 : v ? 2 : 0;
}

}  // namespace

int nk_xss_pt_on_pseg(int mode, NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PSEG* p,
                      NK_XSS_PT* pt, double tol2, double cosang)
{
    NK_XSS_PT* f = p ? p->pt0 : nullptr;
    if (!f || !pt)
        return 0;
    const double fA[2] = {f->grpA.u, f->grpA.v}, fB[2] = {f->grpB.u, f->grpB.v};
    NK_XSS_PT* g = f->next ? f->next : f;
    const double gA[2] = {g->grpA.u, g->grpA.v}, gB[2] = {g->grpB.u, g->grpB.v};
    const double uvA[2] = {pt->grpA.u, pt->grpA.v}, uvB[2] = {pt->grpB.u, pt->grpB.v};
    // The surface along whose side p runs, S, and the other, O.
    int fixed = dom_side(srfA, fA, gA);
    const bool onA = fixed != 0;
    if (!onA)
        fixed = dom_side(srfB, fB, gB);
    if (!fixed)
        return 0;
    NK_SURFACE* S = onA ? srfA : srfB;
    NK_SURFACE* O = onA ? srfB : srfA;
    const double* fS = onA ? fA : fB;
    double snap[2] = {onA ? uvA[0] : uvB[0], onA ? uvA[1] : uvB[1]};
    snap[fixed == 1 ? 0 : 1] = fS[fixed == 1 ? 0 : 1];
    double Q[3];
    if (mode == 0) {
        double PA[3], NA[3], PB[3], NB[3];
        if (nk_srf_pt_norm(uvA[0], uvA[1], srfA, PA, NA) < 0 ||
            nk_srf_pt_norm(uvB[0], uvB[1], srfB, PB, NB) < 0)
            return 0;
        const double c = nk_v_dot(NA, NB, 3);
        if (-cosang < c && c < cosang)
            return 0;
        if (nk_eval_srf_pt(snap[0], snap[1], S, Q) < 0)
            return 0;
        return nk_v_dist(Q, PA, 3) <= tol2 && nk_v_dist(Q, PB, 3) <= tol2 ? 1 : 0;
    }
    for (int k = 1; k <= 3; ++k) {
        const double s = 0.25 * k;
        const double uv[2] = {fS[0] + s * (snap[0] - fS[0]), fS[1] + s * (snap[1] - fS[1])};
        double uvO[2] = {0.0, 0.0}, R[3];
        int err = 0;
        if (nk_eval_srf_pt(uv[0], uv[1], S, Q) < 0 || !nk_srf_pt_global(O, Q, uvO, &err) || err ||
            nk_eval_srf_pt(uvO[0], uvO[1], O, R) < 0 || nk_v_dist(Q, R, 3) > tol2)
            return 0;
    }
    return 1;
}

int nk_xss_pseg_on_pseg(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, NK_XSS_PSEG* p,
                        NK_XSS_PSEG* q)
{
    if (!p || !q || !q->pt0)
        return 0;
    const double cosang = std::cos(M_PI / 180.0);
    NK_XSS_PT* last = q->pt1 ? q->pt1 : q->pt0->prev;
    NK_XSS_PT* pt = q->pt0;
    do {
        const int mode = pt == q->pt0 || pt == last ? 0 : 1;
        if (!nk_xss_pt_on_pseg(mode, srfA, srfB, p, pt, 2.0 * tol, cosang))
            return 0;
        pt = pt->next;
    } while (pt && pt != q->pt0);
    return 1;
}

// ---- the conversion ---------------------------------------------------------------

// The progress owner of the intersection curve fitting.
enum { kFitTickOwner = 7285 };

int nk_xss_pseg_curves(NK_XSS_WORK* work, double ftol, NK_XSS_PSEG* q, NK_CURVE** crv,
                       NK_CURVE** pcrvA, NK_CURVE** pcrvB, double* dev, int* err)
{
    *crv = *pcrvA = *pcrvB = nullptr;
    if (!work || !q || !q->pt0 || !q->pt0->next || q->pt0->next == q->pt0)
        return 0;
    // The progress ticks of the curve fitting may ask to stop.
    if (!nk_tick(kFitTickOwner)) {
        *err = -1;
        return 0;
    }
    NK_CURVE* c = nk_xss_branch_crv(work, q, 1, ftol, err);
    if (!c || *err) {
        nk_free_crv(&c);
        return 0;
    }
    const double uvA[2] = {q->pt0->grpA.u, q->pt0->grpA.v};
    const double uvB[2] = {q->pt0->grpB.u, q->pt0->grpB.v};
    double d[2] = {0.0, 0.0};
    NK_CURVE* a = nk_xss_crv_pcrv(work->srfA, c, uvA, ftol, &d[0]);
    NK_CURVE* b = a ? nk_xss_crv_pcrv(work->srfB, c, uvB, ftol, &d[1]) : nullptr;
    *crv = c;
    if (!a || !b) {
        nk_free_crv(&a);
        return 2;
    }
    *pcrvA = a;
    *pcrvB = b;
    if (dev)
        dev[0] = d[0], dev[1] = d[1];
    return 1;
}

int nk_xss_psegs_to_csegs(NK_XSS_WORK* work, NK_XSS_HEADER* xss, int* err)
{
    if (!work || !xss || !err || !xss->pseg0 || !work->srfA || !work->srfB)
        return 0;
    NK_SURFACE* srf[2] = {work->srfA, work->srfB};
    NK_XSS_FORMS forms;
    nk_xss_forms_close(&forms, srf[0], srf[1]);
    const double ftol = xss->ftol > 0.0 ? xss->ftol : work->ftol;
    const int n = nk_rec_ring_count(xss->pseg0);
    std::vector<NK_XSS_PSEG*> kept;
    int count = 0;
    NK_XSS_PSEG* q = xss->pseg0;
    for (int k = 0; k < n && q && !*err; ++k, q = q->next) {
        // A chain lying along a side of a surface where an earlier kept
        // chain already runs is the same curve traced twice.
        bool dup = false;
        for (NK_XSS_PSEG* p : kept)
            dup = dup || nk_xss_pseg_on_pseg(srf[0], srf[1], ftol, p, q);
        if (dup)
            continue;
        NK_CURVE *c = nullptr, *a = nullptr, *b = nullptr;
        // A curve whose parameter curves cannot be fitted (one crossing a
        // closed surface's seam) is kept without them.
        if (!nk_xss_pseg_curves(work, ftol, q, &c, &a, &b, nullptr, err))
            continue;
        NK_XSS_PT* f = q->pt0;
        NK_XSS_PT* l = q->pt1 ? q->pt1 : f->prev;
        if (!nk_xss_add_seg(&xss->cseg0, f->tag, l->tag, c, a, b, f->inner, l->inner, q->lhsA,
                            q->rhsA, q->lhsB, q->rhsB)) {
            nk_free_crv(&c);
            nk_free_crv(&a);
            nk_free_crv(&b);
            nk_err_hook(0, 1, 904, 2, err);
            break;
        }
        kept.push_back(q);
        ++count;
    }
    nk_xss_forms_restore(&forms);
    return count + n;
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
    if (nk_xss_trace_passes(&work, xss, xss->eps, nullptr, &tagc, ep)) {
        nk_xss_psegs_to_csegs(&work, xss, ep);
        if (!*ep)
            nk_xss_bnd_pts(xss, &work);
    }
    nk_xss_free_work(&work);
}

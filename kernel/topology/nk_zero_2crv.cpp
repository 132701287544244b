// nk_zero_2crv: the parameter segments of a zero-set run turned into curve
// segments. Each piece of a segment's point chain, from an entry point to
// the following exit, becomes one rational cubic span in model space and
// one rational quadratic span in the surface's parameter space, both on
// the same parameter range; a piece is halved (at most 17 levels) until
// both spans pass through the shoulder points of its halves.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_zero_trace.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/intersect/nk_zero_curves.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kMaxDepth = 17;

// The segment's 3-D data as a cubic segment record (for the straightness
// test).
int flat(NK_ZERO_FSEG* seg, double tol)
{
    NK_CUB_SEG c = {};
    c.P0 = seg->g.P0, c.PM = seg->g.S, c.P1 = seg->g.P1;
    c.T0 = seg->g.T0, c.TM = seg->g.TS, c.T1 = seg->g.T1;
    return nk_cub_flat(&c, tol);
}

// The parameter-space kind of the segment (1 straight, 2 convex arc, 0
// neither); 0 with *err set for a null parameter chord.
void param_kind(NK_ZERO_FSEG* seg, int* err)
{
    NK_CUB_SEG2 c = {};
    c.uvA0 = seg->g.uv0, c.uvAm = seg->g.uvS, c.uvA1 = seg->g.uv1;
    c.duvA0 = seg->g.duv0, c.duvAm = seg->g.duvS, c.duvA1 = seg->g.duv1;
    nk_cub_uv_arc(0, &c, err);
    seg->pkind = c.arcA;
}

// End tangent lines, shoulder, shape values and kind of a segment, its
// cubic's inner points and weights (first: the segment's range from the
// chord polygon). 0 when no shoulder was found.
int shape_3d(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, double ftol, bool first, int* err)
{
    NK_ZERO_SEG& g = seg->g;
    const int b = nk_conic_tan_3d(g.P0, g.T0, g.P1, g.T1, seg->C0, seg->C1);
    double M[3], D[3];
    if (!nk_chord_mid_dir(g.P0, seg->C0, seg->C1, g.P1, b, M, D))
        return 0;
    if (!nk_zero_shoulder(rec, seg, nullptr, err) || *err)
        return 0;
    if (first) {
        g.t0 = 0.0;
        g.t1 = nk_v_dist(g.P0, g.S, 3) + nk_v_dist(g.S, g.P1, 3);
        g.tm = g.t1 / 2.0;
    }
    double s0 = 0.5, s1 = 0.5;
    int ok = 0;
    if (b == 1)
        ok = nk_conic_rho(g.P0, seg->C0, g.P1, g.S, &s0);
    if (b != 1 || !ok) {
        s1 = 0.5;
        ok = nk_seg_cross_t(seg->C0, seg->C1, 2, M, g.S, ftol, &s0, &s1);
    }
    seg->kind = b > 0 && ok ? b + 1 : flat(seg, ftol) ? 1 : 0;
    nk_cub_shape_pts(s0, s1, g.P0, seg->C0, seg->C1, g.P1, &seg->w0, &seg->w1);
    return 1;
}

// Middle point and weight of a half's conic through its shoulder with its
// end tangents; where the tangent lines give none, the parabola through
// the shoulder at its middle.
void half_conic(const NK_ZERO_FSEG* h, double* M, double* w)
{
    int e = 0;
    if (nk_conic_tan_2d(h->g.uv0, h->g.duv0, h->g.uvS, h->g.uv1, h->g.duv1, M, w, &e) && !e)
        return;
    for (int i = 0; i < 2; ++i)
        M[i] = 2.0 * h->g.uvS[i] - 0.5 * (h->g.uv0[i] + h->g.uv1[i]);
    *w = 1.0;
}

void set_cp2(NK_NODE* nd, const double* P, double w)
{
    nd->Pw[0] = P[0], nd->Pw[1] = P[1], nd->Pw[2] = w;
}

// Two new nodes of a rational 2-D spline after prev, (A, wa) and (B, 1),
// sharing a new knot cell t: 1, 0 when memory ran out (nothing added).
int add_two(NK_NODE* prev, double t, const double* A, double wa, const double* B)
{
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    double* Pa = (double*)nk_mem_alloc(3 * sizeof(double));
    double* Pb = (double*)nk_mem_alloc(3 * sizeof(double));
    NK_NODE* na = cell && Pa && Pb ? nk_bld_node(prev->next, prev, Pa, cell) : nullptr;
    NK_NODE* nb = na ? nk_bld_node(na->next, na, Pb, cell) : nullptr;
    if (!nb) {
        if (na) {
            na->t = nullptr;
            nk_free_node(&na, 3);
            Pa = nullptr;
        }
        nk_mem_free((void**)&Pa, 3 * sizeof(double));
        nk_mem_free((void**)&Pb, 3 * sizeof(double));
        nk_mem_free((void**)&cell, sizeof(NK_KNOT));
        return 0;
    }
    *cell = t;
    set_cp2(na, A, wa);
    set_cp2(nb, B, 1.0);
    return 1;
}

// Joins the spans into one curve of dimension dim (NULL when none).
NK_CURVE* ring_crv(std::vector<NK_SPLINE*>& spans, int dim)
{
    if (spans.empty())
        return nullptr;
    NK_CURVE* crv = nk_bld_crv(dim);
    if (!crv)
        return nullptr;
    for (NK_SPLINE*& b : spans) {
        nk_crv_add_bs(crv, b);
        b = nullptr;
    }
    nk_set_crv_box(crv);
    nk_crv_clean(0.0, crv);
    if (crv->form >= 0)
        crv->form = nk_q_crv_form(crv, nk_tol.knot, nk_tol.dist);
    return crv;
}

void free_spans(std::vector<NK_SPLINE*>& spans)
{
    for (NK_SPLINE*& b : spans)
        nk_bs_free(&b);
    spans.clear();
}

// A piece that turns at a corner of its cell (nk_zero_corner_split),
// which no arc fits and an arc rounding the corner would cut short,
// fitted as one piece along each side; false (nothing added) when it is
// not of that shape or a part does not fit.
bool fit_round_corner(NK_SURFACE* srf, NK_XSS_PT* s, NK_XSS_PT* e, double ftol, int mode,
                      std::vector<NK_SPLINE*>& s3, std::vector<NK_SPLINE*>& s2, int* err)
{
    NK_XSS_PT m0, m1;
    int keep[2] = {};
    if (!nk_zero_corner_split(srf, s, e, &m0, &m1, keep))
        return false;
    NK_SPLINE *b0 = nullptr, *p0 = nullptr, *b1 = nullptr, *p1 = nullptr;
    const bool ok =
        (!keep[0] || (nk_zero_fit_piece(srf, s, &m0, ftol, mode, &b0, &p0, err) && !*err)) &&
        (!keep[1] || (nk_zero_fit_piece(srf, &m1, e, ftol, mode, &b1, &p1, err) && !*err));
    if (!ok) {
        for (NK_SPLINE** x : {&b0, &p0, &b1, &p1})
            nk_bs_free(x);
        return false;
    }
    for (NK_SPLINE* x : {b0, b1})
        if (x)
            s3.push_back(x);
    for (NK_SPLINE* x : {p0, p1})
        if (x)
            s2.push_back(x);
    return true;
}

// A piece that does not fit whole fitted in the parts that
// nk_zero_piece_split cuts it into, appended to s3 and s2; false (nothing
// added) when it cannot be cut or a part does not fit either.
bool fit_in_parts(NK_SURFACE* srf, NK_XSS_PT* s, NK_XSS_PT* e, double ftol, int mode,
                  std::vector<NK_SPLINE*>& s3, std::vector<NK_SPLINE*>& s2, int* err)
{
    NK_XSS_PT mids[16];
    const int n = nk_zero_piece_split(srf, s, e, mids, 16);
    std::vector<NK_SPLINE*> b3, b2;
    for (int k = 0; k <= n && n > 0 && !*err; ++k) {
        NK_XSS_PT* a = k == 0 ? s : &mids[k - 1];
        NK_XSS_PT* b = k == n ? e : &mids[k];
        NK_SPLINE *bs = nullptr, *pbs = nullptr;
        if (!nk_zero_fit_piece(srf, a, b, ftol, mode, &bs, &pbs, err))
            break;
        b3.push_back(bs);
        b2.push_back(pbs);
    }
    if (n < 1 || (int)b3.size() != n + 1 || *err) {
        free_spans(b3);
        free_spans(b2);
        return false;
    }
    s3.insert(s3.end(), b3.begin(), b3.end());
    s2.insert(s2.end(), b2.begin(), b2.end());
    return true;
}

// A piece shorter than the fitting tolerance whose shoulder could not be
// told from its ends (the search wants it off both by the distance
// tolerance): the straight cubic and parameter line between its ends,
// within tolerance of it. Left out, it would leave a gap in the curve,
// which then falls apart into splines that do not meet.
bool straight_piece(NK_ZERO_FSEG* seg, NK_SPLINE** bs, NK_SPLINE** pbs)
{
    NK_ZERO_SEG& g = seg->g;
    g.t0 = 0.0;
    g.t1 = nk_v_dist(g.P0, g.P1, 3);
    g.tm = 0.5 * g.t1;
    double C0[3], C1[3];
    for (int i = 0; i < 3; ++i) {
        C0[i] = g.P0[i] + (g.P1[i] - g.P0[i]) / 3.0;
        C1[i] = g.P1[i] - (g.P1[i] - g.P0[i]) / 3.0;
    }
    for (int i = 0; i < 2; ++i)
        g.uvS[i] = 0.5 * (g.uv0[i] + g.uv1[i]);
    NK_SPLINE* b = nk_bs_rcub_bez(g.P0, C0, C1, g.P1, 1.0, 1.0, g.t0, g.t1, 3);
    NK_SPLINE* p = nk_bs_conic(g.uv0, g.uvS, g.uv1, 1.0, &g.t0, &g.t1, 2, 0);
    if (p && p->rat == 0)
        nk_bs_make_rat(p);
    if (!b || !p) {
        nk_bs_free(&b);
        nk_bs_free(&p);
        return false;
    }
    nk_set_bs_box(b);
    nk_set_bs_box(p);
    *bs = b;
    *pbs = p;
    return true;
}

}  // namespace

void nk_zero_seg_bind(NK_XSS_PT* s, NK_XSS_PT* e, NK_ZERO_FSEG* seg)
{
    *seg = NK_ZERO_FSEG{};
    NK_ZERO_SEG& g = seg->g;
    const NK_XSS_PT* pt[2] = {s, e};
    double* P[2] = {g.P0, g.P1};
    double* T[2] = {g.T0, g.T1};
    double* uv[2] = {g.uv0, g.uv1};
    double* duv[2] = {g.duv0, g.duv1};
    for (int k = 0; k < 2; ++k) {
        nk_v_copy(pt[k]->P, P[k], 3);
        nk_v_copy(pt[k]->T, T[k], 3);
        uv[k][0] = pt[k]->grpA.u, uv[k][1] = pt[k]->grpA.v;
        duv[k][0] = pt[k]->grpA.du, duv[k][1] = pt[k]->grpA.dv;
    }
    g.t0 = 0.0, g.tm = 0.5, g.t1 = 1.0;
    seg->w0 = seg->w1 = 1.0;
}

int nk_zero_shoulder(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, NK_SPLINE* pbs, int* err)
{
    NK_ZERO_SEG& g = seg->g;
    static const double frac[4] = {0.5, 0.25, 0.125, 0.0625};
    NK_NODE* keep = pbs ? pbs->node : nullptr;
    for (double f : frac) {
        const double tm = g.t0 + (g.t1 - g.t0) * f;
        double start[2], d[2], F[3];
        if (pbs) {
            // From the parameter curve's point, across it.
            double P[3], D1[3];
            pbs->node = keep;
            if (nk_eval_bs_span_d1(tm, pbs, P, D1) < 0)
                continue;
            start[0] = P[0], start[1] = P[1];
            d[0] = -D1[1], d[1] = D1[0];
        } else {
            // From the Hermite arc of the end data, across the zero set
            // (along the function's gradient).
            nk_herm2_eval(f, g.uv0, g.duv0, g.uv1, g.duv1, start);
            // (Pulled back into the cell where a piece along its side
            // bulges past it.)
            nk_zero_fpatch_clamp(rec->tag, start);
            if (!nk_zero_fpatch_eval(rec->tag, start[0], start[1], F))
                continue;
            d[0] = F[1], d[1] = F[2];
        }
        int flag = 0;
        nk_v_unit_axis(d, d, 2, &flag);
        if (flag) {
            nk_err_hook(4812, 1, 904, 2, err);
            return 0;
        }
        double uv[2] = {start[0], start[1]};
        if (!nk_zero_project(rec->tag, uv, d, nk_tol.dist))
            continue;
        double S[3][3];
        double* SD[3] = {S[0], S[1], S[2]};
        if (!nk_zero_fpatch_eval(rec->tag, uv[0], uv[1], F) ||
            nk_eval2(uv[0], uv[1], rec->srf, 1, 1, SD) < 0)
            continue;
        double duv[2] = {F[2], -F[1]}, T[3];
        if (!nk_v_unit(duv, 2))
            return 0;
        for (int i = 0; i < 3; ++i)
            T[i] = duv[0] * S[1][i] + duv[1] * S[2][i];
        if (!nk_v_unit(T, 3))
            return 0;
        g.tm = tm;
        g.uvS[0] = uv[0], g.uvS[1] = uv[1];
        g.duvS[0] = duv[0], g.duvS[1] = duv[1];
        nk_v_copy(S[0], g.S, 3);
        nk_v_copy(T, g.TS, 3);
        const double d2 = nk_v_dist_sq(g.P0, g.S, 3) + nk_v_dist_sq(g.S, g.P1, 3);
        if (d2 > nk_tol.dist * nk_tol.dist)
            return 1;
    }
    return 0;
}

NK_SPLINE* nk_zero_fit_3d(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, double ftol, int* err)
{
    if (!shape_3d(rec, seg, ftol, true, err) || *err)
        return nullptr;
    const NK_ZERO_SEG& g = seg->g;
    return nk_bs_rcub_bez(g.P0, seg->C0, seg->C1, g.P1, seg->w0, seg->w1, g.t0, g.t1, 3);
}

NK_SPLINE* nk_zero_fit_2d(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, int* err)
{
    (void)rec;
    (void)err;
    int e = 0;
    param_kind(seg, &e);
    if (e)
        return nullptr;
    const NK_ZERO_SEG& g = seg->g;
    NK_SPLINE* bs = nullptr;
    if (seg->pkind == 1 &&
        nk_q_conic_line(g.uv0, g.duv0, g.uvS, g.uv1, g.duv1, 0.1 * nk_tol.dist, 2)) {
        bs = nk_bs_line_t(g.t0, g.t1, g.uv0, g.uv1, 2);
    } else if (seg->pkind == 2) {
        double M[2], w = 1.0;
        if (!nk_conic_tan_2d(g.uv0, g.duv0, g.uvS, g.uv1, g.duv1, M, &w, &e) || e)
            return nullptr;
        bs = nk_bs_conic(g.uv0, M, g.uv1, w, &g.t0, &g.t1, 2, 0);
    }
    if (!bs)  // also a line too short to be made as one
        bs = nk_bs_conic(g.uv0, g.uvS, g.uv1, 1.0, &g.t0, &g.t1, 2, 0);
    if (bs && bs->m < 2 && nk_bs_set_deg(bs, 2) != 0)
        nk_bs_free(&bs);
    if (bs && bs->rat == 0)
        nk_bs_make_rat(bs);
    return bs;
}

void nk_zero_seg_halves(const NK_ZERO_FSEG* seg, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2)
{
    *h1 = *seg;
    *h2 = *seg;
    nk_zero_seg_halve(&seg->g, &h1->g, &h2->g);
    h1->kind = h2->kind = h1->pkind = h2->pkind = 0;
}

int nk_zero_refine_3d(NK_SPLINE* bs, int kind, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2,
                      NK_ZERO_DRECS* rec, double ftol, int* err)
{
    NK_NODE* D = bs ? bs->node : nullptr;
    NK_NODE* E = D ? D->next : nullptr;
    if (!E || !E->next || !E->next->next)
        return -1;
    for (NK_ZERO_FSEG* h : {h1, h2}) {
        int e = 0;
        if (!shape_3d(rec, h, ftol, false, err) || *err)
            return -1;
        param_kind(h, &e);
        if (e)
            return -1;
    }
    const double* P0 = h1->g.P0;
    const double* P1 = h2->g.P1;
    if (kind == 1 && h1->kind == 1 && h2->kind == 1) {
        // Straight: inner points at thirds of the chord along the tangents.
        const double L = nk_v_dist(P0, P1, 3) * 0.3333333333;
        double Q[3];
        nk_v_add_sc(P0, L, h1->g.T0, Q, 3);
        nk_cub_set_cp(E, Q, 1.0);
        nk_v_add_sc(P1, -L, h2->g.T1, Q, 3);
        nk_cub_set_cp(E->next, Q, 1.0);
        return 1;
    }
    if (kind > 1) {
        int pass = 0;
        for (NK_ZERO_FSEG* h : {h1, h2}) {
            double t = h->g.tm, X[3];
            if (nk_bs_plane_newton_span(bs, &t, h->g.S, h->g.TS, X, 0.01 * nk_tol.dist) > 0 &&
                nk_v_dist(X, h->g.S, 3) <= 0.8 * ftol)
                ++pass;
            bs->node = D;
        }
        if (pass == 2)
            return 1;
    }
    // Two cubic spans joined by a triple knot at the shoulder.
    if (!nk_cub_add_three(D, h1->g.t1, h1->C0, h1->w0, h1->C1, h1->w1, h1->g.P1))
        return -1;
    nk_cub_set_cp(E, h2->C0, h2->w0);
    nk_cub_set_cp(E->next, h2->C1, h2->w1);
    bs->n += 3;
    return 0;
}

int nk_zero_refine_2d(NK_SPLINE* pbs, int accepted3d, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2,
                      NK_ZERO_DRECS* rec, double ftol, int* err)
{
    (void)ftol;
    (void)err;
    NK_NODE* D = pbs ? pbs->node : nullptr;
    NK_NODE* E = D ? D->next : nullptr;
    if (!E || !E->next)
        return -1;
    if (accepted3d && h1->pkind && h2->pkind) {
        int pass = 0;
        for (NK_ZERO_FSEG* h : {h1, h2}) {
            double t = h->g.tm, uv[2], X[3];
            if (nk_pt_crv_pln_it2(rec->srf, pbs, &t, h->g.S, h->g.TS, uv, X,
                                  0.01 * nk_tol.dist) > 0 &&
                nk_v_dist_sq(X, h->g.S, 3) < nk_tol.dist * nk_tol.dist)
                ++pass;
            pbs->node = D;
        }
        if (pass == 2) {
            nk_set_bs_box(pbs);
            return 1;
        }
    }
    // Two conic spans joined by a double knot at the shoulder.
    double M1[2], M2[2], w1 = 1.0, w2 = 1.0;
    half_conic(h1, M1, &w1);
    half_conic(h2, M2, &w2);
    if (!add_two(D, h1->g.t1, M1, w1, h1->g.uv1))
        return -1;
    set_cp2(E, M2, w2);
    pbs->n += 2;
    return 0;
}

int nk_zero_refine(int depth, NK_SPLINE* bs, int done3d, NK_SPLINE* pbs, int done2d,
                   NK_ZERO_DRECS* rec, double ftol, NK_ZERO_FSEG* seg, int* err)
{
    if (depth >= kMaxDepth || !bs || !pbs || !bs->node || !pbs->node)
        return 0;
    NK_NODE* b0 = bs->node;
    NK_NODE* b1 = b0->next;
    NK_NODE* p0 = pbs->node;
    NK_NODE* p1 = p0->next;
    if (!b1 || !p1)
        return 0;
    NK_ZERO_FSEG h1, h2;
    nk_zero_seg_halves(seg, &h1, &h2);
    if (done3d) {
        // The halves' shoulders across the parameter span already made.
        for (NK_ZERO_FSEG* h : {&h1, &h2}) {
            int e = 0;
            if (!nk_zero_shoulder(rec, h, pbs, err) || *err)
                return -1;
            param_kind(h, &e);
            if (e)
                return -1;
        }
        pbs->node = p0;
    } else {
        done3d = nk_zero_refine_3d(bs, seg->kind, &h1, &h2, rec, ftol, err);
        if (done3d < 0 || *err)
            return 0;
    }
    if (!done2d) {
        done2d = nk_zero_refine_2d(pbs, done3d, &h1, &h2, rec, ftol, err);
        if (done2d < 0 || *err)
            return 0;
    }
    if (done3d && done2d)
        return 1;
    bs->node = b0;
    pbs->node = p0;
    const int r = nk_zero_refine(depth + 1, bs, done3d, pbs, done2d, rec, ftol, &h1, err);
    if (r == 0 || *err)
        return 0;
    bs->node = b1->prev;
    pbs->node = p1->prev;
    return nk_zero_refine(depth + 1, bs, done3d, pbs, done2d, rec, ftol, &h2, err) != 0 && !*err;
}

int nk_zero_fit_piece(NK_SURFACE* srf, NK_XSS_PT* s, NK_XSS_PT* e, double ftol, int mode,
                      NK_SPLINE** bs, NK_SPLINE** pbs, int* err)
{
    *bs = *pbs = nullptr;
    if (!s || !e || s == e || !srf)
        return 0;
    // A piece of no length is left out: its shoulder could not be told
    // from its ends.
    if (nk_zero_piece_empty(s, e))
        return 0;
    NK_ZERO_DRECS rec = {srf, s->tag};
    NK_ZERO_FSEG seg;
    nk_zero_seg_bind(s, e, &seg);
    NK_SPLINE* b = nk_zero_fit_3d(&rec, &seg, ftol, err);
    NK_SPLINE* p = b && !*err ? nk_zero_fit_2d(&rec, &seg, err) : nullptr;
    bool fitted = b && p && !*err;
    if (fitted && mode) {
        b->node = b->node0;
        p->node = p->node0;
        fitted = nk_zero_refine(0, b, 0, p, 0, &rec, ftol, &seg, err) != 0 && !*err;
        b->node = b->node0;
        p->node = p->node0;
    }
    if (!fitted) {
        nk_bs_free(&b);
        nk_bs_free(&p);
        if (*err || nk_v_dist(s->P, e->P, 3) > ftol)
            return 0;
        nk_zero_seg_bind(s, e, &seg);
        return straight_piece(&seg, bs, pbs) ? 1 : 0;
    }
    nk_set_bs_box(b);
    nk_set_bs_box(p);
    *bs = b;
    *pbs = p;
    return 1;
}

int nk_zero_pseg_curves(NK_XSS_HEADER* xss, double ftol, NK_XSS_PSEG* pseg, NK_CURVE** crv,
                        NK_CURVE** pcrv, int mode, int* err)
{
    *crv = *pcrv = nullptr;
    NK_XSS_PT* first = pseg ? pseg->pt0 : nullptr;
    if (!xss || !first)
        return 0;
    std::vector<NK_SPLINE*> s3, s2;
    NK_XSS_PT* s = first;
    for (long guard = 0; s && guard < 10000000; ++guard) {
        NK_XSS_PT* n = s->next;
        if (s->code < 0 && n && n->code > 0) {
            NK_SPLINE *b = nullptr, *p = nullptr;
            // (Back from the chain's last point to its first is no piece
            // of a cell.)
            const bool corner =
                n != first && fit_round_corner(xss->srfB, s, n, ftol, mode, s3, s2, err);
            if (!corner && !*err && nk_zero_fit_piece(xss->srfB, s, n, ftol, mode, &b, &p, err)) {
                s3.push_back(b);
                s2.push_back(p);
            } else if (!corner && !*err && n != first && !nk_zero_piece_empty(s, n) &&
                       !fit_in_parts(xss->srfB, s, n, ftol, mode, s3, s2, err)) {
                nk_zero_lost_note();
            }
            if (*err)
                break;
        }
        s = n;
        if (s == first)
            break;
    }
    if (*err) {
        free_spans(s3);
        free_spans(s2);
        return 0;
    }
    *crv = ring_crv(s3, 3);
    if (!*crv) {
        free_spans(s3);
        free_spans(s2);
        return 0;
    }
    *pcrv = ring_crv(s2, 2);
    free_spans(s2);
    return *pcrv ? 1 : 0;
}

int nk_zero_psegs_to_csegs(NK_XSS_HEADER* xss, int mode, int* err)
{
    if (!xss)
        return 0;
    xss->cseg0 = nullptr;
    NK_XSS_PSEG* q = xss->pseg0;
    int count = 0;
    for (long guard = 0; q && guard < 10000000; ++guard) {
        NK_CURVE *crv = nullptr, *pcrv = nullptr;
        const int ok = nk_zero_pseg_curves(xss, xss->ftol, q, &crv, &pcrv, mode, err);
        const NK_XSS_PT* a = q->pt0;
        const NK_XSS_PT* b = q->pt1 ? q->pt1 : q->pt0;
        if (!*err && ok &&
            nk_xss_add_seg(&xss->cseg0, a->tag, b->tag, crv, pcrv, nullptr, a->inner, b->inner,
                           q->lhsA, q->rhsA, q->lhsB, q->rhsB)) {
            ++count;
        } else {
            nk_free_crv(&crv);
            nk_free_crv(&pcrv);
        }
        if (*err)
            break;
        q = q->next;
        if (q == xss->pseg0)
            break;
    }
    return count;
}

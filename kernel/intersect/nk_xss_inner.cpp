// nk_xss_inner: the inner tracing pass of the surface-surface intersection.
// The contacts found inside every leaf pair become reference points
// (isolated tangent points) or branch points with four start points, and
// every new contact cell is copied to all span pairs around it so that
// neighbouring pairs neither report it again nor miss it when linking.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double KDIST = 1e-6;
constexpr double KPARAM = 1e-10;

// The derivative grids to second order of both surfaces at a contact.
struct Grids {
    NK_DRV_GRID2 a, b;
    NK_DRV_NODE* ga;
    NK_DRV_NODE* gb;
    Grids() : a(), b(), ga(nk_init_drv_grid2(&a)), gb(nk_init_drv_grid2(&b)) {}
};

bool box_ovl(const NK_MMBOX* a, const NK_MMBOX* b, double e)
{
    if (!a || !b)
        return false;
    for (int i = 0; i < 2; ++i)
        if (b->min[i] - a->max[i] > e || a->min[i] - b->max[i] > e)
            return false;
    return true;
}

void set_point_box(NK_MMBOX* box, const double* uv)
{
    if (!box)
        return;
    nk_v_copy(uv, box->min, 2);
    nk_v_copy(uv, box->max, 2);
}

} // namespace

// ---- the classification of the surface pair ---------------------------------------

// Pairs of analytic kinds the closed-form contact finder handles.
static bool closed_form_pair(int a, int b)
{
    auto sph_tor = [](int k) { return k == 4 || k == 5; };
    auto cyl_cne = [](int k) { return k == 2 || k == 3; };
    auto any = [](int k) { return k == 1 || k == 21 || (k >= 2 && k <= 5); };
    if ((sph_tor(a) && any(b)) || (sph_tor(b) && any(a)))
        return true;
    return cyl_cne(a) && cyl_cne(b);
}

void nk_xss_pclass_set(NK_XSS_WORK* work)
{
    if (!work || work->pclass)
        return;
    NK_XSS_PCLASS* pc = (NK_XSS_PCLASS*)nk_mem_alloc(sizeof(NK_XSS_PCLASS));
    if (!pc)
        return;
    pc->cells = nullptr;
    const int ka = nk_srf_ana_kind(work->srfA), kb = nk_srf_ana_kind(work->srfB);
    pc->kind = ka > 0 && kb > 0 && closed_form_pair(ka, kb) ? 0 : -1;
    work->pclass = pc;
}

// ---- cells ---------------------------------------------------------------------------

int nk_xss_cell_overlap(NK_XSS_CELL* a, NK_XSS_CELL* b)
{
    nk_xss_cell_boxes(a);
    nk_xss_cell_boxes(b);
    return box_ovl(a->boxA, b->boxA, KPARAM) || box_ovl(a->boxB, b->boxB, KPARAM) ? 1 : 0;
}

int nk_xss_cell_known(NK_XSS_CELL* cell, NK_XSS_CELL* ring, double eps)
{
    int known = 0;
    nk_rec_ring_each(ring, [&](NK_XSS_CELL* d) {
        if (known || d == cell)
            return;
        if (nk_xss_cell_overlap(cell, d) ||
            (nk_v_dist(cell->P0, d->P0, 3) <= eps && nk_v_dist(cell->P1, d->P1, 3) <= eps))
            known = 1;
    });
    return known;
}

int nk_xss_cell_where(NK_XSS_CELL* cell, NK_SNODE* nodeA, NK_SNODE* nodeB)
{
    const double d = KPARAM;
    nk_xss_cell_boxes(cell);
    auto rect = [](NK_SNODE* n, double* r) {
        r[0] = *n->u;
        r[1] = n->unext ? *n->unext->u : *n->u;
        r[2] = *n->v;
        r[3] = n->vnext ? *n->vnext->v : *n->v;
    };
    auto out = [d](const NK_MMBOX* b, const double* r) {
        return !b || r[0] - d > b->max[0] || b->min[0] > r[1] + d || r[2] - d > b->max[1] ||
               b->min[1] > r[3] + d;
    };
    auto inside = [d](const double* uv, const double* r) {
        return uv[0] > r[0] + d && uv[0] < r[1] - d && uv[1] > r[2] + d && uv[1] < r[3] - d;
    };
    double ra[4], rb[4];
    rect(nodeA, ra);
    rect(nodeB, rb);
    const bool oa = out(cell->boxA, ra), ob = out(cell->boxB, rb);
    if (oa && ob)
        return 0;
    if (oa)
        return 2;
    if (ob)
        return 1;
    return inside(cell->uvA0, ra) && inside(cell->uvB0, rb) ? 4 : 3;
}

// ---- contacts ------------------------------------------------------------------------

NK_XSS_PT* nk_xss_branch_starts(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_DRV_NODE* gridA,
                                NK_DRV_NODE* gridB, const double* uvA, const double* uvB,
                                const double* dir1, const double* dir2, int tag, int* err)
{
    nk_srf_find_span(uvA[0], uvA[1], srfA);
    nk_srf_find_span(uvB[0], uvB[1], srfB);
    NK_XSS_PT* ring = nullptr;
    for (int i = 0; i < 4; ++i) {
        const double* d = i < 2 ? dir1 : dir2;
        const double s = i % 2 ? -1.0 : 1.0;
        double D[3] = {s * d[0], s * d[1], s * d[2]};
        double duvA[2], duvB[2];
        int e = 0;
        if (!nk_v_unit(D, 3)) {
            e = -1;
        } else {
            nk_srf_dir_uv2(gridA, D, duvA, 1, &e);
            if (!e)
                nk_srf_dir_uv2(gridB, D, duvB, 1, &e);
        }
        NK_XSS_PT* p = e ? nullptr : nk_rec_ring_append(&ring);
        if (!p) {
            if (err)
                *err = e ? e : 1;
            nk_free_xss_pts(&ring);
            return nullptr;
        }
        p->tag = tag;
        p->inner = 1;
        p->code = i < 2 ? 2 : -2;
        nk_v_mid(gridA->Pw, gridB->Pw, p->P, 3);
        nk_v_copy(D, p->T, 3);
        p->grpA.snode = srfA->node;
        p->grpA.u = uvA[0];
        p->grpA.v = uvA[1];
        p->grpA.du = duvA[0];
        p->grpA.dv = duvA[1];
        p->grpB.snode = srfB->node;
        p->grpB.u = uvB[0];
        p->grpB.v = uvB[1];
        p->grpB.du = duvB[0];
        p->grpB.dv = duvB[1];
    }
    return ring;
}

// ---- a contact at a pole ----------------------------------------------------------

// True when the grid's first partials span no tangent plane: one of them
// vanishes (a pole) or both are parallel.
static bool grid_degenerate(NK_DRV_NODE* g)
{
    const double* Su = g->unext->Pw;
    const double* Sv = g->vnext->Pw;
    double N[3];
    nk_v_cross(Su, Sv, N);
    const double s = std::max(nk_v_len_sq(Su, 3), nk_v_len_sq(Sv, 3));
    return nk_v_len(N, 3) <= std::ldexp(1.0, -26) * s;
}

// At a pole of srf (the point uv, whose grid g is degenerate) the surface
// still has a tangent plane and curvatures, but its partials do not show
// them. g is replaced by an equivalent regular grid at the same point: unit
// partials along the tangent plane of the limit normal and second partials
// along the normal that carry the height Hessian. The Hessian comes from the
// normal curvatures of three curves through the pole (the iso-curves of the
// non-vanishing direction at three parameters spread over the other one):
// n . S'' = H(S', S') for each. False, g untouched, when the point is not a
// pole or the curves do not leave it in three independent directions.
static bool pole_grid(NK_SURFACE* srf, const double* uv, NK_DRV_NODE* g, NK_DRV_GRID2* rec)
{
    const double* Su = g->unext->Pw;
    const double* Sv = g->vnext->Pw;
    // across_v: the u partial vanishes, the curves run along v at fixed u.
    const bool across_v = nk_v_len_sq(Su, 3) < nk_v_len_sq(Sv, 3);
    double du[2], dv[2];
    nk_srf_domain(srf, du, dv);
    const double* d = across_v ? du : dv;
    const double* e = across_v ? dv : du;
    const double t = across_v ? uv[1] : uv[0];
    // The limit normal: the vanishing partial grows into the surface along
    // the mixed partial, so from the maximum end the product turns round.
    double n[3];
    nk_v_cross(g->unext->vnext->Pw, across_v ? Sv : Su, n);
    if (!across_v != (std::fabs(t - e[0]) > std::fabs(t - e[1])))
        nk_v_neg(n, n, 3);
    double z[3], x[3], y[3];
    nk_v_frame(n, z, x, y);
    if (nk_v_len_sq(x, 3) == 0)
        return false;
    const double* P = g->Pw;
    double A[3], B[3], C[3], f[3], scale = 0;
    for (int k = 0; k < 3; ++k) {
        NK_DRV_GRID2 m;
        NK_DRV_NODE* gm = nk_init_drv_grid2(&m);
        const double s = d[0] + (d[1] - d[0]) * (k + 0.5) / 3;
        if (nk_eval_srf_grid(across_v ? s : uv[0], across_v ? uv[1] : s, 2, 2, srf, gm) < 0)
            return false;
        const double* T = across_v ? gm->vnext->Pw : gm->unext->Pw;
        const double* T2 = across_v ? gm->vnext->vnext->Pw : gm->unext->unext->Pw;
        const double tt = nk_v_len_sq(T, 3);
        // Every curve must leave from the same point: else no pole.
        if (tt == 0 || nk_v_dist(gm->Pw, P, 3) > KDIST * 1e-3 * (1 + nk_v_len(P, 3)))
            return false;
        const double a1 = nk_v_dot(T, x, 3), a2 = nk_v_dot(T, y, 3);
        A[k] = a1 * a1;
        B[k] = 2 * a1 * a2;
        C[k] = a2 * a2;
        f[k] = nk_v_dot(T2, z, 3);
        scale = std::max(scale, tt);
    }
    double h[3], det = 0;
    if (nk_slv_3x3(A, B, C, f, h, &det) ||
        std::fabs(det) <= std::ldexp(1.0, -26) * scale * scale * scale)
        return false;
    NK_DRV_NODE* r = nk_init_drv_grid2(rec);
    nk_v_copy(P, r->Pw, 3);
    nk_v_copy(x, r->unext->Pw, 3);
    nk_v_copy(y, r->vnext->Pw, 3);
    for (int c = 0; c < 3; ++c) {
        r->unext->unext->Pw[c] = h[0] * z[c];
        r->unext->vnext->Pw[c] = h[1] * z[c];
        r->vnext->vnext->Pw[c] = h[2] * z[c];
    }
    return true;
}

int nk_xss_tan_point(NK_XSS_WORK* work, NK_XSS_CELL* cell, NK_XSS_PT** starts, void** out,
                     int* err)
{
    *starts = nullptr;
    if (out)
        *out = nullptr;
    if (std::fabs(cell->length) > KDIST)
        return 0;
    // A saddle whose branches pass it far off is no point of the
    // intersection: neither a reference point nor branch starts.
    if (!nk_xss_cell_contact(work->srfA, work->srfB, cell))
        return 0;
    Grids g;
    if (nk_eval_srf_grid(cell->uvA0[0], cell->uvA0[1], 2, 2, work->srfA, g.ga) < 0 ||
        nk_eval_srf_grid(cell->uvB0[0], cell->uvB0[1], 2, 2, work->srfB, g.gb) < 0)
        return 0;
    // A contact at a pole is judged on the regular grids of the poles.
    NK_DRV_GRID2 pa, pb;
    NK_DRV_NODE* ga = g.ga;
    NK_DRV_NODE* gb = g.gb;
    bool at_pole = false;
    if (grid_degenerate(ga) && pole_grid(work->srfA, cell->uvA0, ga, &pa)) {
        ga = &pa.nd[0];
        at_pole = true;
    }
    if (grid_degenerate(gb) && pole_grid(work->srfB, cell->uvB0, gb, &pb)) {
        gb = &pb.nd[0];
        at_pole = true;
    }
    double dir1[3], dir2[3];
    int e = 0;
    const int n = nk_xss_branch_dirs(ga, gb, dir1, dir2, &e);
    if (e) {
        *err = e;
        return 0;
    }
    if (n == 0)
        return 1;
    // Branches leaving a pole have no parameter direction there; they are
    // found from the pole's sides (the pole branches of the boundary pass).
    if (n < 0 || at_pole)
        return 0;
    // A crossing only within the full tolerance starts no branches: its
    // directions would not leave from a common point.
    if (std::fabs(cell->length) >= 0.1 * KDIST)
        return 0;
    *starts = nk_xss_branch_starts(work->srfA, work->srfB, g.ga, g.gb, cell->uvA0, cell->uvB0,
                                   dir1, dir2, cell->tag, err);
    return *starts && !*err ? 2 : 0;
}

// ---- spreading a cell to the span pairs around it ----------------------------------

// A copy of c in the pair (sa, sb); the caller then moves its parameters.
static NK_XSS_CELL* copy_into(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE* sa, NK_SNODE* sb)
{
    NK_XSS_SPAIR* sp = nullptr;
    nk_xss_spair_get(work, sa, sb, &sp);
    if (!sp)
        return nullptr;
    NK_XSS_CELL* d = nk_xss_cell_push(&sp->cells);
    if (d)
        nk_xss_cell_copy(c, d);
    return d;
}

void nk_xss_cell_locate(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE** snodeA, NK_SNODE** snodeB,
                        int* codeA, int* codeB)
{
    const double e = 10.0 * KDIST;
    nk_xss_cell_boxes(c);
    for (int onB = 0; onB < 2; ++onB) {
        NK_SURFACE* S = onB ? work->srfB : work->srfA;
        const double* uv0 = onB ? c->uvB0 : c->uvA0;
        double* uv1 = onB ? c->uvB1 : c->uvA1;
        const double* P = onB ? c->P1 : c->P0;
        NK_SNODE** sn = onB ? snodeB : snodeA;
        int* code = onB ? codeB : codeA;
        *code = 2;
        *sn = nk_srf_find_span(uv0[0], uv0[1], S) ? S->node : nullptr;
        if (!*sn)
            continue;
        // Only a leaf that meets the other surface has its patch, corners
        // and sides made (the overlap marks are cleared once the trees are
        // built, so they cannot tell).
        NK_XSS_TNODE* leaf = nk_xss_tree_leaf(onB ? work->treeB : work->treeA, *sn, nullptr);
        if (!leaf || !leaf->patch)
            continue;
        for (int i = 0; i < 4 && *code == 2; ++i)
            if (leaf->corner[i] && nk_v_dist(P, leaf->corner[i], 3) <= e) {
                *code = 0;
                nk_snode_corner_uv(*sn, i, &uv1[0], &uv1[1]);
            }
        for (int j = 0; j < 4 && *code == 2; ++j) {
            NK_SPLINE* bez = leaf->side[j] ? nk_ply_dat_bez(leaf->side[j]) : nullptr;
            NK_PT_CRV_REC rec{};
            if (!bez || !nk_pt_bs_ep(P, bez, e, &rec))
                continue;
            const double t = rec.near_hit && (!rec.end_hit || rec.d_near <= rec.d_end)
                                 ? rec.t_near
                                 : rec.t_end;
            const double dd = rec.near_hit && (!rec.end_hit || rec.d_near <= rec.d_end)
                                  ? rec.d_near
                                  : rec.d_end;
            if (dd < e) {
                *code = 1;
                nk_xss_side_uv(*sn, j, t, uv1);
            }
        }
    }
}

void nk_xss_spread_spans(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE* snodeA, NK_SNODE* snodeB)
{
    NK_SNODE* sa[4] = {snodeA};
    NK_SNODE* sb[4] = {snodeB};
    double ua[4] = {c->uvA0[0]}, va[4] = {c->uvA0[1]}, ub[4] = {c->uvB0[0]}, vb[4] = {c->uvB0[1]};
    const int nA = nk_snode_nbrs(work->srfA, sa, ua, va);
    const int nB = nk_snode_nbrs(work->srfB, sb, ub, vb);
    for (int i = 0; i < nA; ++i)
        for (int j = 0; j < nB; ++j) {
            NK_XSS_CELL* d = copy_into(work, c, sa[i], sb[j]);
            if (!d)
                continue;
            d->uvA0[0] = ua[i];
            d->uvA0[1] = va[i];
            d->uvB0[0] = ub[j];
            d->uvB0[1] = vb[j];
            set_point_box(d->boxA, d->uvA0);
            set_point_box(d->boxB, d->uvB0);
        }
}

void nk_xss_spread_poles(NK_XSS_WORK* work, NK_XSS_CELL* c, const int* polesA, const int* polesB)
{
    nk_xss_each_pole_span_pair(work->srfA, work->srfB, polesA, polesB,
                               [&](NK_SNODE* sa, int i, NK_SNODE* sb, int j) {
                                   NK_XSS_CELL* d = copy_into(work, c, sa, sb);
                                   if (!d)
                                       return;
                                   nk_snode_side_mid(sa, i, &d->uvA1[0], &d->uvA1[1]);
                                   nk_snode_side_mid(sb, j, &d->uvB1[0], &d->uvB1[1]);
                               });
}

// The pole sides of one surface against the spans around the cell's point
// on the other; onA 1 when the pole is on A.
static void spread_pole(NK_XSS_WORK* work, NK_XSS_CELL* c, int onA, NK_SNODE* snodeY,
                        const int* poles)
{
    NK_SURFACE* X = onA ? work->srfA : work->srfB;
    NK_SURFACE* Y = onA ? work->srfB : work->srfA;
    const double* uvY = onA ? c->uvB1 : c->uvA1;
    auto each_pair = [&](int i, NK_SNODE* sy, double u, double v) {
        nk_xss_each_side_span(X, i, [&](NK_SNODE* sx) {
            NK_XSS_CELL* d = onA ? copy_into(work, c, sx, sy) : copy_into(work, c, sy, sx);
            if (!d)
                return;
            double* uvX1 = onA ? d->uvA1 : d->uvB1;
            double* uvY1 = onA ? d->uvB1 : d->uvA1;
            nk_snode_side_mid(sx, i, &uvX1[0], &uvX1[1]);
            uvY1[0] = u;
            uvY1[1] = v;
        });
    };
    nk_xss_each_pole_side_nbr(Y, snodeY, uvY, poles, each_pair);
}

void nk_xss_spread_pole_a(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE* snodeB, const int* polesA)
{
    spread_pole(work, c, 1, snodeB, polesA);
}

void nk_xss_spread_pole_b(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE* snodeA, const int* polesB)
{
    spread_pole(work, c, 0, snodeA, polesB);
}

void nk_xss_cell_spread(NK_XSS_WORK* work, NK_XSS_CELL* c)
{
    NK_SNODE* snA = nullptr;
    NK_SNODE* snB = nullptr;
    int codeA = 2, codeB = 2;
    nk_xss_cell_locate(work, c, &snA, &snB, &codeA, &codeB);
    if (!snA || !snB)
        return;
    int polesA[4] = {}, polesB[4] = {};
    const int pa = codeA == 0 && nk_xss_pole_sides(work->srfA, c->uvA1, polesA);
    const int pb = codeB == 0 && nk_xss_pole_sides(work->srfB, c->uvB1, polesB);
    if (pa && pb)
        nk_xss_spread_poles(work, c, polesA, polesB);
    else if (pa)
        nk_xss_spread_pole_a(work, c, snB, polesA);
    else if (pb)
        nk_xss_spread_pole_b(work, c, snA, polesB);
    else
        nk_xss_spread_spans(work, c, snA, snB);
}

// ---- the pass ------------------------------------------------------------------------

void nk_xss_inner_pair(NK_XSS_CELL* cells, NK_XSS_SPAIR* spair, NK_XSS_WORK* work,
                       NK_XSS_HEADER* hdr, double eps, int* err)
{
    nk_rec_ring_each(cells, [&](NK_XSS_CELL* c) {
        if (*err || nk_xss_cell_known(c, spair->cells, eps))
            return;
        NK_XSS_PT* starts = nullptr;
        // A contact on a knot line of one surface lies in the span pairs on
        // both sides; the second sees the point the first made already.
        // It is the same point: its branches were started there, and the
        // cell takes that point's tag so that the chains through it pair.
        NK_XSS_REFPT* same = nullptr;
        nk_rec_ring_each(hdr->refpt0, [&](NK_XSS_REFPT* p) {
            if (!same && nk_v_dist(p->Va, c->P0, 3) <= eps && nk_v_dist(p->Vb, c->P1, 3) <= eps)
                same = p;
        });
        if (same) {
            c->tag = same->V_id;
            nk_xss_cell_spread(work, c);
            return;
        }
        const int r = nk_xss_tan_point(work, c, &starts, nullptr, err);
        if (*err) {
            nk_free_xss_pts(&starts);
            return;
        }
        if (r == 1 || r == 2)
            nk_xss_add_refpt(&hdr->refpt0, c->tag, c->P0, c->P1, c->uvA0, c->uvB0, c->length,
                             c->same ? 1 : -1);
        if (r == 2)
            nk_ring_join(&work->pts, starts);
        nk_xss_cell_spread(work, c);
    });
}

void nk_xss_trace_inner(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, int* tagc, int* err)
{
    (void)tol;
    if (!work || !hdr || !tagc || !err || *err)
        return;
    const double eps = work->tol < KDIST ? KDIST : work->tol;
    nk_xss_pclass_set(work);
    if (!work->pclass) {
        nk_err_hook(0, 1, 904, 2, err);
        return;
    }
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(work->treeA); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* e = l->pairs; e; e = e->next) {
            if (!e->other)
                continue;
            NK_XSS_SPAIR* sp = nullptr;
            nk_xss_spair_get(work, l->snode, e->other->snode, &sp);
            if (!sp)
                continue;
            NK_XSS_CELL* cells = nullptr;
            if (work->pclass->kind == -1)
                nk_xss_cnorm_pair(work, sp, &cells, tagc, err);
            else
                nk_cnor_spec_pair(work, sp, &cells, tagc, err);
            if (!*err)
                nk_xss_inner_pair(cells, sp, work, hdr, eps, err);
            nk_xss_free_cells(&cells);
            if (*err)
                return;
        }
}

// nk_spa_util: rays and whole lines against a surface: the line is clipped
// to the surface's box, carried by a line curve over the clipped range
// (reused from ray to ray) and intersected by the curve-surface worker. A
// hit context keeps the line curve and the surface's span-box tree between
// rays on one surface; the tree's leaves keep the Bezier and power forms
// of the spans rays have reached, so a later ray only solves against them.
// A hit on a plane, cylinder, cone, sphere or torus is found in closed form
// with its point and parameters alone (nk_x_line_ana), without records.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/objects/nk_o_recring.h"

#include <cmath>
#include <initializer_list>
#include <new>

namespace {

const double TINY = 10.0 * std::ldexp(1.0, -52);

// Parameter range of P + t D inside the box grown by x: 1 with t0 <= t1, 0
// a miss, -1 when a side is unbounded.
int ray_clip(const double* P, const double* D, const NK_MMBOX* box, double x, double* t0,
             double* t1)
{
    bool has_lo = false, has_hi = false;
    double lo_t = 0.0, hi_t = 0.0;
    auto lower = [&](double t) {
        if (!has_lo || t > lo_t)
            lo_t = t;
        has_lo = true;
    };
    auto upper = [&](double t) {
        if (!has_hi || t < hi_t)
            hi_t = t;
        has_hi = true;
    };
    for (int i = 0; i < 3; ++i) {
        const double lo = box->min[i] - P[i] - x, hi = box->max[i] - P[i] + x;
        for (const double b : {lo, hi}) {
            if (std::fabs(D[i]) > TINY * std::fabs(b)) {
                const double t = b / D[i];
                if ((b == lo) == (D[i] < 0))
                    upper(t);
                else
                    lower(t);
            } else if (lo > 0 || hi < 0) {
                return 0;
            }
        }
    }
    if (!has_lo || !has_hi)
        return -1;
    *t0 = lo_t;
    *t1 = hi_t;
    return lo_t <= hi_t;
}

struct RayCtx {
    NK_SURFACE* srf;
    NK_CURVE* line;
    NK_SPANBOX* stree;
    int kind;             // the surface's analytic kind and description,
    const NK_SRF_ANA* a;  // fetched once (NULL: none)
};

} // namespace

// ---- surface span-box trees -------------------------------------------------

namespace {

// The node after passing k non-zero spans from nd in u (dir 0) or v, and
// the number of nodes stepped over.
NK_SNODE* pass_spans(NK_SNODE* nd, int k, int dir, int* stepped)
{
    auto nx = [dir](NK_SNODE* s) { return dir ? s->vnext : s->unext; };
    auto val = [dir](const NK_SNODE* s) { return dir ? *s->v : *s->u; };
    int c = 0;
    for (int i = 0; i < k && nd && nx(nd); ++i) {
        nd = nx(nd);
        ++c;
        while (nx(nd) && nx(nd)->Pw && val(nx(nd)) == val(nd)) {
            nd = nx(nd);
            ++c;
        }
    }
    if (stepped)
        *stepped = c;
    return nd;
}

// The first node of a range: over a run of equal knots to its last node.
NK_SNODE* run_end(NK_SNODE* nd)
{
    while (nd && nd->unext && nd->unext->Pw && *nd->unext->u == *nd->u)
        nd = nd->unext;
    while (nd && nd->vnext && nd->vnext->Pw && *nd->vnext->v == *nd->v)
        nd = nd->vnext;
    return nd;
}

NK_SPANBOX* new_sbx(NK_SNODE* first, int nu, int nv, NK_SPANBOX* parent)
{
    NK_SPANBOX* b = new (std::nothrow) NK_SPANBOX{};
    NK_SBX_SPAN* r = new (std::nothrow) NK_SBX_SPAN{first, nu, nv, nullptr, 0};
    NK_MMBOX* box = nk_bld_mmbox(3);
    if (!b || !r || !box) {
        delete b;
        delete r;
        nk_free_mmbox(&box, 3);
        return nullptr;
    }
    b->span = r;
    b->box = box;
    b->parent = parent;
    return b;
}

// Box of the control points that influence the range.
void sbx_box(NK_SURFACE* srf, NK_SBX_SPAN* r, NK_MMBOX* box)
{
    int su = 0, sv = 0;
    pass_spans(r->node, r->nu, 0, &su);
    pass_spans(r->node, r->nv, 1, &sv);
    const int ncol = su + srf->mu, nrow = sv + srf->mv;
    int first = 1;
    NK_SNODE* row = r->node;
    for (int j = 0; j < nrow && row; ++j, row = row->vnext) {
        NK_SNODE* nd = row;
        for (int i = 0; i < ncol && nd; ++i, nd = nd->unext) {
            if (!nd->Pw)
                continue;
            double P[3];
            const double w = srf->ratu || srf->ratv ? nd->Pw[srf->dim] : 1.0;
            for (int k = 0; k < 3; ++k)
                P[k] = (srf->ratu == -1 || srf->ratv == -1) && w != 0.0 ? nd->Pw[k] / w : nd->Pw[k];
            if (first) {
                nk_v_copy(P, box->min, 3);
                nk_v_copy(P, box->max, 3);
                first = 0;
            } else {
                nk_box_add_pt(box, P, box, 3);
            }
        }
    }
}

} // namespace

NK_SPANBOX* nk_bld_sbx(NK_SURFACE* srf)
{
    if (!srf || !srf->node0)
        return nullptr;
    if (!srf->box || srf->box->max[0] < srf->box->min[0])
        nk_set_sbox(srf);
    NK_SPANBOX* b = new_sbx(run_end(srf->node0), nk_srf_nspan_u(srf), nk_srf_nspan_v(srf), nullptr);
    if (b && srf->box)
        nk_box_copy(srf->box, b->box, 3);
    return b;
}

int nk_sbx_split(NK_SURFACE* srf, NK_SPANBOX* node, int* n, NK_SPANBOX** out)
{
    NK_SBX_SPAN* r = (NK_SBX_SPAN*)node->span;
    if (r->nu <= 1 && r->nv <= 1) {
        *n = 1;
        out[0] = node;
        return 1;
    }
    if (!node->child0) {
        const int dir = r->nu < r->nv ? 1 : 0;
        const int c = dir ? r->nv : r->nu, h = (c + 1) / 2;
        NK_SNODE* second = pass_spans(r->node, h, dir, nullptr);
        NK_SPANBOX* a = dir ? new_sbx(r->node, r->nu, h, node) : new_sbx(r->node, h, r->nv, node);
        NK_SPANBOX* b = dir ? new_sbx(second, r->nu, c - h, node) : new_sbx(second, c - h, r->nv, node);
        if (!a || !b) {
            for (NK_SPANBOX* x : {a, b})
                if (x) {
                    x->parent = nullptr;
                    nk_free_sbx(x);
                }
            *n = 0;
            return -1;
        }
        sbx_box(srf, (NK_SBX_SPAN*)a->span, a->box);
        sbx_box(srf, (NK_SBX_SPAN*)b->span, b->box);
        node->child0 = a;
        node->child1 = b;
    }
    *n = 2;
    out[0] = node->child0;
    out[1] = node->child1;
    return 0;
}

NK_SPANBOX* nk_free_sbx(NK_SPANBOX* node)
{
    if (!node || node->parent || node->keep)
        return node;
    for (NK_SPANBOX* c : {node->child0, node->child1})
        if (c) {
            c->parent = nullptr;
            nk_free_sbx(c);
        }
    NK_SBX_SPAN* r = (NK_SBX_SPAN*)node->span;
    nk_xss_patch_free(&r->patch);
    delete r;
    nk_free_mmbox(&node->box, 3);
    delete node;
    return nullptr;
}

namespace {

// The part [t0, t1] of the ray P + t D (every t for full_line) that meets
// the surface's box grown by tol: 0 when none.
int ray_span(const double* P, const double* D, NK_SURFACE* srf, int full_line, double tol,
             double* t0, double* t1)
{
    if (!srf->box || srf->box->max[0] < srf->box->min[0])
        nk_set_sbox(srf);
    if (!srf->box || ray_clip(P, D, srf->box, tol + 1e-6, t0, t1) != 1)
        return 0;
    if (!full_line && *t0 < 0.0)
        *t0 = 0.0;
    if (*t0 - tol > *t1)
        return 0;
    if (*t1 < *t0 + tol)
        *t1 = *t0 + tol;
    return 1;
}

// The hit nearest the ray's start (t >= 0 unless back) among those that
// each(f) hands to f as (t, uv, point), into the outputs (any may be NULL):
// 1, or 0 when there is none.
template <class Each>
int give_nearest(Each each, int back, double* t, double* uv, double* Q)
{
    double bt = 0.0;
    const double* buv = nullptr;
    const double* bQ = nullptr;
    each([&](double ht, const double* huv, const double* hQ) {
        if ((back || ht >= 0.0) && (!buv || std::fabs(ht) < std::fabs(bt))) {
            bt = ht;
            buv = huv;
            bQ = hQ;
        }
    });
    if (!buv)
        return 0;
    if (t)
        *t = bt;
    if (uv) {
        uv[0] = buv[0];
        uv[1] = buv[1];
    }
    if (Q)
        nk_v_copy(bQ, Q, 3);
    return 1;
}

} // namespace

int nk_srf_ray_x(const double* P, const double* D, NK_SURFACE* srf, int full_line, double tol,
                 NK_SPANBOX** stree, NK_CURVE** line, NK_CSXD** hits)
{
    *hits = nullptr;
    if (!P || !D || !srf || !line)
        return 0;
    double t0 = 0.0, t1 = 0.0;
    if (!ray_span(P, D, srf, full_line, tol, &t0, &t1))
        return 0;
    double A[3], B[3];
    for (int i = 0; i < 3; ++i) {
        A[i] = P[i] + t0 * D[i];
        B[i] = P[i] + t1 * D[i];
    }
    NK_CURVE* crv = *line;
    if (crv && crv->bs0) {
        NK_SPLINE* bs = crv->bs0;
        *bs->node0->t = t0;
        *bs->noden->t = t1;
        nk_v_copy(A, bs->node0->Pw, 3);
        nk_v_copy(B, bs->noden->Pw, 3);
        bs->node = bs->node0;
        nk_set_bs_box(bs);
        if (!crv->box)
            nk_set_crv_box(crv);
        for (int i = 0; crv->box && i < 3; ++i) {
            crv->box->min[i] = std::fmin(A[i], B[i]);
            crv->box->max[i] = std::fmax(A[i], B[i]);
        }
    } else {
        crv = nk_crv_line_t(t0, t1, A, B, 3);
        if (!crv)
            return 0;
        *line = crv;
    }
    NK_XCS_HEADER hdr{};
    hdr.rec = NK_XCS_HEADER_ID;
    hdr.eps = tol;
    hdr.crv = crv;
    hdr.srf = srf;
    int err = 0;
    const int r = nk_x_cs_eps_bx(&hdr, &err, nullptr, stree);
    *hits = hdr.csxd0;
    return r;
}

int nk_srf_ray_new(NK_SURFACE* srf, void** ctx)
{
    if (!ctx)
        return -1;
    *ctx = nullptr;
    if (!srf)
        return -1;
    NK_SRF_ANA* a = nullptr;
    const int kind = nk_srf_ana_kind_get(srf, &a);
    RayCtx* c = new (std::nothrow) RayCtx{srf, nullptr, nullptr, kind, a};
    if (!c)
        return -1;
    *ctx = c;
    return 0;
}

int nk_srf_ray_free(void** ctx)
{
    if (!ctx || !*ctx)
        return 0;
    RayCtx* c = (RayCtx*)*ctx;
    if (c->line)
        nk_free((void**)&c->line);
    nk_free_sbx(c->stree);
    delete c;
    *ctx = nullptr;
    return 0;
}

int nk_srf_ray_hit(const double* P, const double* D, int back, void* ctx, double* t, double* uv,
                   double* Q)
{
    RayCtx* c = (RayCtx*)ctx;
    // A ray from a point or along a direction that is not finite has no hit.
    if (!c || !P || !D || !(nk_v_len_sq(D, 3) > 0.0) || !std::isfinite(nk_v_len_sq(D, 3)) ||
        !std::isfinite(P[0] + P[1] + P[2]))
        return 0;
    // A plane, cylinder, cone, sphere or torus answers in closed form with
    // the points alone; a line along the surface and other surfaces take
    // the records.
    double t0 = 0.0, t1 = 0.0;
    NK_LNX_HIT h[NK_LNX_MAX];
    int n = 0;
    if (c->a && !ray_span(P, D, c->srf, back, 1e-6, &t0, &t1))
        return 0;
    if (c->a && nk_x_line_ana_k(P, D, t0, t1, c->srf, c->kind, c->a, 1e-6, 1, h, &n))
        return give_nearest(
            [&](auto f) {
                for (int i = 0; i < n; ++i)
                    f(h[i].t, h[i].uv, h[i].P);
            },
            back, t, uv, Q);
    NK_CSXD* hits = nullptr;
    nk_srf_ray_x(P, D, c->srf, back, 1e-6, &c->stree, &c->line, &hits);
    const int found = give_nearest(
        [&](auto f) { nk_rec_ring_each(hits, [&](NK_CSXD* r) { f(r->t, r->uv, r->S); }); }, back, t,
        uv, Q);
    nk_free_csxd(&hits);
    return found;
}

// nk_xss_trace: the two tracing passes of the surface-surface intersection.
// The inner pass turns the contacts found inside every leaf pair into
// reference points and branch start points and spreads each contact cell to
// the span pairs around it; the boundary pass records the special side
// crossings as boundary segments of every span pair they touch, then makes
// the intersection points of the side crossings. Also the span utilities
// both passes share (side midpoints, corners, neighbours of a point).
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>

namespace {

// Model-space distance limit of the boundary pass. The tests below scale it: 1e-6 for a crossing
// or a nearby segment, 1e-5 for a nearby cell, 1e-7 for an ordinary side record.
constexpr double KDIST = 1e-6;
constexpr double KPARAM = 1e-10;
// About 2.2e-15 and absolute, not relative to the knot range. A parameter counts as on a span edge
// only when it is practically the knot value itself, so callers should pass edge values taken from
// the nodes.
const double EDGE = 10.0 * std::ldexp(1.0, -52);

struct Rect {
    double u0, u1, v0, v1;
};

// The upper limits come from the next nodes in u and v. A node with no successor gives a rectangle
// of zero width in that direction instead of reading through a null link.
Rect rect_of(const NK_SNODE* sn)
{
    return Rect{*sn->u, sn->unext ? *sn->unext->u : *sn->u, *sn->v,
                sn->vnext ? *sn->vnext->v : *sn->v};
}

// A copy of a point as a ring of one; NULL when memory runs out.
NK_XSS_PT* pt_dup(const NK_XSS_PT* p)
{
    NK_XSS_PT* c = (NK_XSS_PT*)nk_mem_alloc(sizeof(NK_XSS_PT));
    if (!c)
        return nullptr;
    *c = *p;
    // The assignment above also copied the ring links of the source, so they are reset here.
    // Otherwise joining the copy to a ring would splice into the ring of the original.
    c->next = c->prev = c;
    return c;
}

} // namespace

// ---- span utilities ------------------------------------------------------------

NK_SNODE* nk_xss_dom_side_first(NK_SURFACE* srf, int side)
{
    // Sides 0 and 3 begin at node0 itself. Side 1 lies nu - 1 steps along u and side 2 nv - 1
    // steps along v, so nu = 4 takes three steps. The result is NULL for a null surface or when
    // the chain ends early.
    NK_SNODE* n = srf ? srf->node0 : nullptr;
    if (side == 1)
        for (int i = 0; n && i < srf->nu - 1; ++i)
            n = n->unext;
    if (side == 2)
        for (int i = 0; n && i < srf->nv - 1; ++i)
            n = n->vnext;
    return n;
}

// Sides run 0 = low v, 1 = high u, 2 = high v, 3 = low u. The coordinate across the side is its
// knot value and the other is halfway: for u 0..2 and v 0..4, side 1 gives (2, 2).
void nk_snode_side_mid(const NK_SNODE* snode, int side, double* u, double* v)
{
    const Rect r = rect_of(snode);
    *u = side == 1 ? r.u1 : side == 3 ? r.u0 : 0.5 * (r.u0 + r.u1);
    *v = side == 0 ? r.v0 : side == 2 ? r.v1 : 0.5 * (r.v0 + r.v1);
}

// Corners run round the span from (u0, v0): 1 is (u1, v0), 2 is (u1, v1), 3 is (u0, v1). The
// neighbour table in nk_snode_nbrs depends on this order.
void nk_snode_corner_uv(const NK_SNODE* snode, int corner, double* u, double* v)
{
    const Rect r = rect_of(snode);
    *u = corner == 1 || corner == 2 ? r.u1 : r.u0;
    *v = corner == 2 || corner == 3 ? r.v1 : r.v0;
}

// Sets at most one of corner and side; both stay -1 for an interior point. The point must belong
// to the span, because a u on the low or high knot line reports a side without checking that v
// lies within the span.
void nk_snode_pt_where(const NK_SNODE* snode, double u, double v, int* corner, int* side)
{
    const Rect r = rect_of(snode);
    const bool at_v0 = std::fabs(v - r.v0) <= EDGE, at_v1 = std::fabs(v - r.v1) <= EDGE;
    *corner = -1;
    *side = -1;
    if (std::fabs(u - r.u0) <= EDGE) {
        if (at_v0)
            *corner = 0;
        else if (at_v1)
            *corner = 3;
        else
            *side = 3;
    } else if (std::fabs(u - r.u1) <= EDGE) {
        if (at_v0)
            *corner = 1;
        else if (at_v1)
            *corner = 2;
        else
            *side = 1;
    } else if (at_v0) {
        *side = 0;
    } else if (at_v1) {
        *side = 2;
    }
}

// Entry 0 of each array is input, and the arrays need room for four entries. The spans that share
// the point are appended, each with the point in its own parameters. Returns the number filled,
// from 1 for an interior point to 4 at an inner corner.
int nk_snode_nbrs(NK_SURFACE* srf, NK_SNODE** spans, double* us, double* vs)
{
    int corner, side;
    nk_snode_pt_where(spans[0], us[0], vs[0], &corner, &side);
    int n = 1;
    if (corner >= 0) {
        // Per corner: first neighbour (across side, corner there), second,
        // and the diagonal reached from the second.
        static const int T[4][6] = {
            {3, 1, 0, 3, 3, 2}, {1, 0, 0, 2, 1, 3}, {1, 3, 2, 1, 1, 0}, {3, 2, 2, 0, 3, 1}};
        // For corner 0 the row reads: across side 3 the point is corner 1 of the first neighbour,
        // across side 0 it is corner 3 of the second, and across side 3 of the second it is corner
        // 2 of the diagonal.
        const int* t = T[corner];
        NK_SNODE* first = nullptr;
        NK_SNODE* second = nullptr;
        if (nk_xss_span_across(srf, spans[0], t[0], &first, nullptr) && first) {
            spans[n] = first;
            nk_snode_corner_uv(first, t[1], &us[n], &vs[n]);
            ++n;
        }
        if (nk_xss_span_across(srf, spans[0], t[2], &second, nullptr) && second) {
            spans[n] = second;
            nk_snode_corner_uv(second, t[3], &us[n], &vs[n]);
            ++n;
        }
        NK_SNODE* diag = nullptr;
        // The diagonal is taken only when both direct neighbours exist. Entries are packed without
        // gaps, so an index above 0 does not tell the direction of a neighbour.
        if (first && second && nk_xss_span_across(srf, second, t[4], &diag, nullptr) && diag) {
            spans[n] = diag;
            nk_snode_corner_uv(diag, t[5], &us[n], &vs[n]);
            ++n;
        }
        return n;
    }
    NK_SNODE* nb = nullptr;
    if (side >= 0 && nk_xss_span_across(srf, spans[0], side, &nb, nullptr) && nb) {
        const Rect r = rect_of(nb);
        spans[n] = nb;
        // The point sits on the opposite edge of the neighbour, so the crossing coordinate is read
        // from the neighbour's own knots: leaving through side 1 enters at its u0. The coordinate
        // along the side carries over unchanged.
        us[n] = side == 1 ? r.u0 : side == 3 ? r.u1 : us[0];
        vs[n] = side == 0 ? r.v1 : side == 2 ? r.v0 : vs[0];
        ++n;
    }
    return n;
}

// ---- boundary segments ------------------------------------------------------------

NK_XSS_BSEG* nk_xss_bseg_add(NK_XSS_WORK* work, int tag, const double* PA, const double* PB,
                             const double* uvA, const double* uvB, int cornerA, int sideA,
                             int cornerB, int sideB, int kind, NK_XSS_SPAIR* spair)
{
    // seg_in relies on this test: when it gets no span pair it still calls here, and nothing is
    // recorded.
    if (!spair)
        return nullptr;
    NK_XSS_BSEG* s = nk_rec_ring_append(&spair->segs);
    if (!s)
        return nullptr;
    s->spair = spair;
    s->tag = tag;
    nk_v_copy(PA, s->PA, 3);
    nk_v_copy(PB, s->PB, 3);
    nk_v_copy(uvA, s->uvA, 2);
    nk_v_copy(uvB, s->uvB, 2);
    // The gap in space between the point on A and the point on B, kept apart from the two
    // parameter positions.
    s->dist = nk_v_dist(PA, PB, 3);
    s->cornerA = cornerA;
    s->sideA = sideA;
    s->cornerB = cornerB;
    s->sideB = sideB;
    int f[4];
    // Only the result is kept, as a flag that the end lies on a pole; the side list in f is
    // scratch. special_start later chooses its way of making points from these two flags.
    s->poleA = nk_xss_pole_sides(work->srfA, uvA, f);
    s->poleB = nk_xss_pole_sides(work->srfB, uvB, f);
    s->kind = kind;
    return s;
}

// A segment in the pair of spans (sa, sb).
static void seg_in(NK_XSS_WORK* work, NK_SNODE* sa, NK_SNODE* sb, int tag, const double* PA,
                   const double* PB, const double* uvA, const double* uvB, int cornerA, int sideA,
                   int cornerB, int sideB, int kind)
{
    NK_XSS_SPAIR* sp = nullptr;
    nk_xss_spair_get(work, sa, sb, &sp);
    nk_xss_bseg_add(work, tag, PA, PB, uvA, uvB, cornerA, sideA, cornerB, sideB, kind, sp);
}

// A pole side is a single point in space, so any parameter along it stands for the pole, and the
// middle of each span's side is used. Each pole span of A meets each pole span of B, with kind 1
// and no corner.
void nk_xss_bsegs_poles(NK_XSS_WORK* work, const double* PA, const double* PB, const int* polesA,
                        const int* polesB, int tag)
{
    nk_xss_each_pole_span_pair(work->srfA, work->srfB, polesA, polesB,
                               [&](NK_SNODE* sa, int i, NK_SNODE* sb, int j) {
                                   double uvA[2], uvB[2];
                                   nk_snode_side_mid(sa, i, &uvA[0], &uvA[1]);
                                   nk_snode_side_mid(sb, j, &uvB[0], &uvB[1]);
                                   seg_in(work, sa, sb, tag, PA, PB, uvA, uvB, -1, i, -1, j, 1);
                               });
}

// The pole sides of one surface against the spans around a point of the
// other; onA 1 when the pole is on A.
static void bsegs_pole(NK_XSS_WORK* work, int onA, const double* PA, const double* PB,
                       NK_SNODE* snodeY, const double* uvY, const int* poles, int kind, int tag)
{
    // X carries the pole and Y the ordinary point. For each pole side the point's surrounding
    // spans on Y are visited, and for each of those the spans along that side of X.
    NK_SURFACE* X = onA ? work->srfA : work->srfB;
    NK_SURFACE* Y = onA ? work->srfB : work->srfA;
    auto each_pair = [&](int i, NK_SNODE* sy, double u, double v) {
        int cY, sY;
        nk_snode_pt_where(sy, u, v, &cY, &sY);
        const double uvYk[2] = {u, v};
        nk_xss_each_side_span(X, i, [&](NK_SNODE* sx) {
            double uvX[2];
            nk_snode_side_mid(sx, i, &uvX[0], &uvX[1]);
            // Span pairs are keyed with A's span first, so the arguments are swapped when the pole
            // is on B. Mixing the order would file the segment under the wrong pair.
            if (onA)
                seg_in(work, sx, sy, tag, PA, PB, uvX, uvYk, -1, i, cY, sY, kind);
            else
                seg_in(work, sy, sx, tag, PA, PB, uvYk, uvX, cY, sY, -1, i, kind);
        });
    };
    nk_xss_each_pole_side_nbr(Y, snodeY, uvY, poles, each_pair);
}

void nk_xss_bsegs_pole_a(NK_XSS_WORK* work, const double* PA, const double* PB, NK_SNODE* snodeB,
                         const double* uvB, const int* polesA, int kind, int tag)
{
    bsegs_pole(work, 1, PA, PB, snodeB, uvB, polesA, kind, tag);
}

void nk_xss_bsegs_pole_b(NK_XSS_WORK* work, const double* PA, const double* PB, NK_SNODE* snodeA,
                         const double* uvA, const int* polesB, int kind, int tag)
{
    bsegs_pole(work, 0, PA, PB, snodeA, uvA, polesB, kind, tag);
}

// Records the crossing in each combination of spans touching it on A and on B. A corner on A (4
// spans) against a side point on B (2 spans) gives 8 segments, all with the same tag; the most is
// 16.
void nk_xss_bsegs_spans(NK_XSS_WORK* work, const double* PA, const double* PB, NK_SNODE* snodeA,
                        NK_SNODE* snodeB, const double* uvA, const double* uvB, int kind, int tag)
{
    NK_SNODE* sa[4] = {snodeA};
    NK_SNODE* sb[4] = {snodeB};
    double ua[4] = {uvA[0]}, va[4] = {uvA[1]}, ub[4] = {uvB[0]}, vb[4] = {uvB[1]};
    const int nA = nk_snode_nbrs(work->srfA, sa, ua, va);
    const int nB = nk_snode_nbrs(work->srfB, sb, ub, vb);
    for (int i = 0; i < nA; ++i) {
        int cA, sA;
        // Corner and side are worked out again for each neighbour, since the same point is, say,
        // side 1 of one span and side 3 of the next.
        nk_snode_pt_where(sa[i], ua[i], va[i], &cA, &sA);
        const double pa[2] = {ua[i], va[i]};
        for (int j = 0; j < nB; ++j) {
            int cB, sB;
            nk_snode_pt_where(sb[j], ub[j], vb[j], &cB, &sB);
            const double pb[2] = {ub[j], vb[j]};
            seg_in(work, sa[i], sb[j], tag, PA, PB, pa, pb, cA, sA, cB, sB, kind);
        }
    }
}

void nk_xss_bnd_segs(NK_XSS_WORK* work, const NK_XSS_XREF* xref, int tag)
{
    NK_SNODE* snA[2] = {};
    NK_SNODE* snB[2] = {};
    double uvA[4], uvB[4], PA[3], PB[3];
    int sides[2];
    // Up to two span pairs come back, but only the first is used below: the helpers find the other
    // spans round the point themselves.
    nk_xss_side_spans(work, xref, snA, snB, uvA, uvB, PA, PB, sides);
    int polesA[4], polesB[4];
    const int pa = nk_xss_pole_sides(work->srfA, uvA, polesA);
    const int pb = nk_xss_pole_sides(work->srfB, uvB, polesB);
    // The pole cases come first because a point on a pole touches all spans along that side, which
    // nk_snode_nbrs would not reach from one span. With poles on both surfaces the kind of the
    // crossing is not passed on.
    if (pa && pb)
        nk_xss_bsegs_poles(work, PA, PB, polesA, polesB, tag);
    else if (pa)
        nk_xss_bsegs_pole_a(work, PA, PB, snB[0], uvB, polesA, xref->kind, tag);
    else if (pb)
        nk_xss_bsegs_pole_b(work, PA, PB, snA[0], uvA, polesB, xref->kind, tag);
    else
        nk_xss_bsegs_spans(work, PA, PB, snA[0], snB[0], uvA, uvB, xref->kind, tag);
}

void nk_xss_bnd_kind_side(NK_XSS_WORK* work, int* tagc, int onA, int side, int kind,
                          NK_XSS_SPAIR* spair, NK_XSS_TNODE* leaf, NK_XSS_PAIR* tpair)
{
    if (!spair || !leaf || !tpair || !tpair->other)
        return;
    NK_SPLINE* crv = leaf->side[side] ? nk_ply_dat_bez(leaf->side[side]) : nullptr;
    NK_SURFACE* patch = tpair->other->patch ? nk_xss_patch_bez(tpair->other->patch) : nullptr;
    nk_rec_ring_each(tpair->sidex[side], [&](NK_CSXD* x) {
        // Each call handles one kind and skips the other records. The negated comparison also
        // rejects a distance that is not a number.
        if (nk_xss_side_kind(x, crv, patch) != kind || !(std::fabs(x->dist) < KDIST))
            return;
        NK_XSS_XREF xref;
        nk_xss_xref_set(&xref, onA, leaf, tpair, side, x, kind);
        double d = 0.0;
        // nk_xss_bnd_segs spreads a crossing to the neighbouring span pairs, so the same crossing
        // met again from an adjacent leaf or from the other tree finds its segment in its own pair
        // and is dropped here.
        if (nk_xss_near_seg(spair->segs, kind, &xref, &d) && d < KDIST)
            return;
        // A crossing close to a contact cell of this pair is left to that cell. The limit is ten
        // times wider than for segments, 1e-5 against 1e-6.
        if (nk_xss_near_cell(spair->cells, x, &d) && d < 10.0 * KDIST)
            return;
        // The counter is raised only for crossings that survive the tests, and all segments of one
        // crossing share the new tag. Both trees and the later start passes use the same counter,
        // so tags do not repeat.
        ++*tagc;
        nk_xss_bnd_segs(work, &xref, *tagc);
    });
}

// Calls fn(leaf, entry, spair) for every leaf pair of tree A (onA) or of
// tree B, the span pair always with A's span first.
template <class F>
static void each_leaf_pair(NK_XSS_WORK* work, int onA, F fn)
{
    // Entries without a partner leaf or a span pair are passed over. When fn returns false the
    // whole walk ends, not just the current leaf.
    NK_XSS_TNODE* root = onA ? work->treeA : work->treeB;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(root); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* e = l->pairs; e; e = e->next) {
            if (!e->other)
                continue;
            NK_XSS_SPAIR* sp = nullptr;
            if (onA)
                nk_xss_spair_get(work, l->snode, e->other->snode, &sp);
            else
                nk_xss_spair_get(work, e->other->snode, l->snode, &sp);
            if (sp && !fn(l, e, sp))
                return;
        }
}

static void bnd_kinds(NK_XSS_WORK* work, int onA, int* tagc)
{
    // The side's records are scanned once per kind, so on one side segments of a lower kind are in
    // the ring before a higher kind is tested. This pass has no error to report and runs to the
    // end.
    each_leaf_pair(work, onA, [&](NK_XSS_TNODE* l, NK_XSS_PAIR* e, NK_XSS_SPAIR* sp) {
        for (int i = 0; i < 4; ++i)
            if (e->sidex[i])
                for (int k = 1; k <= 5; ++k)
                    nk_xss_bnd_kind_side(work, tagc, onA, i, k, sp, l, e);
        return true;
    });
}

void nk_xss_bnd_kinds_a(NK_XSS_WORK* work, int* tagc)
{
    bnd_kinds(work, 1, tagc);
}

void nk_xss_bnd_kinds_b(NK_XSS_WORK* work, int* tagc)
{
    bnd_kinds(work, 0, tagc);
}

// ---- points of the side crossings -----------------------------------------------

// A recorded special point met again by an ordinary side record.
static void special_start(NK_XSS_WORK* work, const NK_XSS_XREF* xref, NK_XSS_BSEG* s, int* err)
{
    NK_SURFACE* A = work->srfA;
    NK_SURFACE* B = work->srfB;
    // Points for this tag were already made, so none are added. If the crossing is on the domain
    // boundary and away from poles, their codes are raised from -1 to -2 and from 1 to 2; code 0
    // stays.
    if (nk_xss_pts_has_tag(work->pts, s->tag)) {
        if (nk_xss_xref_on_dom(work, xref) && !s->poleA && !s->poleB)
            nk_rec_ring_each(work->pts, [&](NK_XSS_PT* p) {
                if (p->tag == s->tag && p->code != 0)
                    p->code = p->code < 0 ? -2 : 2;
            });
        return;
    }
    NK_XSS_PT* ring = nullptr;
    if (s->poleA && !s->poleB) {
        // The span search is needed for its side effect as well: it leaves the span found in
        // B->node, which the next line passes on. When it finds none, no point is made.
        if (nk_srf_find_span(s->uvB[0], s->uvB[1], B))
            ring = nk_xss_pole_pts(1, A, B, B->node, s->sideA, s->uvB, nullptr, s->tag);
    } else if (s->poleB && !s->poleA) {
        if (nk_srf_find_span(s->uvA[0], s->uvA[1], A))
            ring = nk_xss_pole_pts(0, A, B, A->node, s->sideB, s->uvA, nullptr, s->tag);
    } else if (s->poleA && s->poleB) {
        ring = nk_xss_pole2_pts(A, B, s->sideA, s->sideB, nullptr, s->tag);
    } else {
        // A common point near the segment, from its two points, then from
        // each of them alone.
        const double* starts[3][2] = {{s->PA, s->PB}, {s->PA, s->PA}, {s->PB, s->PB}};
        double uvA[2], uvB[2], PA[3], PB[3], d = 0.0;
        int n = 0;
        // The first start that converges within KDIST ends the loop. If none does, the results of
        // the last try remain and the test after the loop turns them away.
        for (const auto& st : starts) {
            d = 0.0;
            n = nk_xss_pt_refine2(A, B, s->uvA, s->uvB, st[0], st[1], uvA, uvB, PA, PB, &d);
            if (n > 0 && d <= KDIST)
                break;
        }
        if (n < 1 || !(d < KDIST))
            return;
        // Both searches must succeed before the call below, because it takes its spans from
        // A->node and B->node.
        if (!nk_srf_find_span(uvA[0], uvA[1], A) || !nk_srf_find_span(uvB[0], uvB[1], B))
            return;
        NK_XSS_PT* t = nk_xss_side_pt(A, B, A->node, B->node, -1, -1, nullptr, uvA, uvB,
                                      nullptr, s->tag, err);
        if (!t || *err)
            return;
        // The point enters the list twice, with codes of opposite sign. The size of the code is 2
        // on the domain boundary and 1 elsewhere, the same scheme the retagging at the top of this
        // function keeps.
        NK_XSS_PT* e = pt_dup(t);
        if (!e) {
            // The first point is not in any ring yet, so it has to be freed here when the copy
            // fails.
            nk_free_xss_pts(&t);
            nk_err_hook(0, 1, 904, 2, err);
            return;
        }
        const int dom = nk_xss_xref_on_dom(work, xref);
        t->code = dom ? -2 : -1;
        e->code = dom ? 2 : 1;
        nk_ring_join(&work->pts, t);
        nk_ring_join(&work->pts, e);
        return;
    }
    if (ring)
        nk_ring_join(&work->pts, ring);
}

void nk_xss_bnd_start(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, const NK_XSS_XREF* xref, int* tagc,
                      int* err)
{
    const NK_CSXD* x = xref->csxd;
    // Ten times stricter than the limit for special crossings: a record with a gap of 5e-7 can
    // become a boundary segment but does not start a point here.
    if (!x || std::fabs(x->dist) > 0.1 * KDIST)
        return;
    double d = 0.0;
    if (nk_xss_near_cell(spair->cells, x, &d) && d < 10.0 * KDIST)
        return;
    NK_XSS_BSEG* s = nk_xss_near_seg(spair->segs, 5, xref, &d);
    // A special crossing was already recorded here, so its stored segment supplies the positions
    // and the tag, and no new tag is drawn.
    if (s && d < KDIST) {
        special_start(work, xref, s, err);
        return;
    }
    const int tag = ++*tagc;
    NK_SNODE* snA[2] = {};
    NK_SNODE* snB[2] = {};
    double uvA[4], uvB[4], PA[3], PB[3];
    int sides[2];
    // One crossing can give two span pairs, each with its own side and its own u, v pair at offset
    // 2 * i. The points made for them share one tag.
    const int n = nk_xss_side_spans(work, xref, snA, snB, uvA, uvB, PA, PB, sides);
    for (int i = 0; i < n; ++i) {
        NK_XSS_SPAIR* sp = nullptr;
        nk_xss_spair_get(work, snA[i], snB[i], &sp);
        NK_XSS_PT* h = nk_xss_side_pt(work->srfA, work->srfB, snA[i], snB[i], xref->onA,
                                      sides[i], x, uvA + 2 * i, uvB + 2 * i, sp, tag, err);
        if (*err) {
            nk_free_xss_pts(&h);
            return;
        }
        if (!h)
            continue;
        // The code set when the point was made is only provisional; it is settled here from the
        // span pair and the side.
        h->code = nk_xss_sense_on_dom(work->srfA, work->srfB, snA[i], snB[i], xref->onA,
                                      sides[i], h->code);
        // The span pair takes the points over. Without a pair nothing would hold them, so they are
        // freed.
        if (sp)
            nk_xss_spair_add_pts(h, sp);
        else
            nk_free_xss_pts(&h);
    }
}

static void bnd_starts(NK_XSS_WORK* work, int onA, int* tagc, int* err)
{
    each_leaf_pair(work, onA, [&](NK_XSS_TNODE* l, NK_XSS_PAIR* e, NK_XSS_SPAIR* sp) {
        for (int i = 0; i < 4 && !*err; ++i)
            nk_rec_ring_each(e->sidex[i], [&](NK_CSXD* x) {
                // The ring walk cannot be left early, so after an error the remaining records are
                // skipped one by one. Records lacking any of the three md_ members are skipped
                // too.
                if (*err || !x->md_C_to_su || !x->md_C_to_sv || !x->md_S_to_C)
                    return;
                NK_XSS_XREF xref;
                nk_xss_xref_set(&xref, onA, l, e, i, x, 0);
                nk_xss_bnd_start(work, sp, &xref, tagc, err);
            });
        // Returning false on an error stops the walk over the remaining leaf pairs.
        return !*err;
    });
}

void nk_xss_bnd_starts_a(NK_XSS_WORK* work, int* tagc, int* err)
{
    bnd_starts(work, 1, tagc, err);
}

void nk_xss_bnd_starts_b(NK_XSS_WORK* work, int* tagc, int* err)
{
    bnd_starts(work, 0, tagc, err);
}

void nk_xss_trace_bnd(NK_XSS_WORK* work, double tol, int* tagc, int* err)
{
    (void)tol;
    if (!work || !tagc || !err || *err)
        return;
    // Both kind passes must finish before either start pass, because nk_xss_bnd_start looks for
    // the recorded segments to tell a special crossing from an ordinary one. Run the other way,
    // special crossings would be given ordinary points and a second tag.
    nk_xss_bnd_kinds_a(work, tagc);
    nk_xss_bnd_kinds_b(work, tagc);
    nk_xss_bnd_starts_a(work, tagc, err);
    if (*err)
        return;
    nk_xss_bnd_starts_b(work, tagc, err);
}

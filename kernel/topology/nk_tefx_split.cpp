// nk_tefx_split: the existing tedges of both shells are cut at every
// numbered intersection point, so that the new tedges of the face-face
// intersection can be joined to the pieces. The pieces are pinned to the
// split point and their tolerances grown to cover the gap.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <initializer_list>

namespace {

const double kDistTol = 1e-6;
const double kEps10 = 10 * 0x1p-52;
// The largest slope by which a split point's move bends an end span.
const double kBendSlope = 1e-4;

NK_TEDGE* twin_of(NK_TEDGE* te)
{
    return te && te->twin && te->twin != te ? te->twin : nullptr;
}

NK_SURFACE* te_srf(NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
}

// Sets the first (end 0) or last (end 1) control point of a clamped spline
// to P; splines not clamped at that end are left to the tolerances. Moving
// that control point bends the whole end span: a move that is small against
// the span (a split point a hair off the curve) would tilt a long stretch
// and shift a face's trim over it, so a knot is first inserted near the end
// and only the short span it leaves bends (by kBendSlope of its length).
void set_end_cp(NK_SPLINE* bs, int end, const double* P)
{
    if (!bs || !bs->node0 || !bs->noden || !nk_bs_q_clamped(bs, end))
        return;
    const int dim = bs->dim;
    auto end_node = [&]() {
        NK_NODE* nd = end ? bs->noden : bs->node0;
        for (int i = 0; end && nd && i < bs->m - 1; ++i)
            nd = nd->next;
        return nd;
    };
    auto point = [&](const NK_NODE* nd, double* X) {
        const double w = bs->rat == -1 ? nd->Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c)
            X[c] = nd->Pw[c] / w;
    };
    NK_NODE* nd = end_node();
    if (!nd || !nd->Pw || dim > NK_MAX_DIM)
        return;
    // The end span's size: its control polygon from the end point m
    // points in; its other knot: the nearest distinct knot inside.
    NK_NODE* in = nd;
    for (int i = 0; in && i < bs->m; ++i)
        in = end ? in->prev : in->next;
    const double te = end ? *bs->noden->t : *bs->node0->t;
    double other = te;
    for (NK_NODE* q = end ? bs->noden->prev : bs->node0->next; q && q->t; q = end ? q->prev : q->next)
        if (*q->t != te) {
            other = *q->t;
            break;
        }
    if (in && in->Pw && other != te) {
        double E[NK_MAX_DIM], F[NK_MAX_DIM];
        point(nd, E);
        point(in, F);
        const double move = nk_v_dist(E, P, dim), size = nk_v_dist(E, F, dim);
        // A move below 1e-8 of the span bends it too little to matter, and
        // would ask for a knot too near the end.
        const double f = move / (kBendSlope * size);
        if (f >= 1e-4 && f < 0.25) {
            nk_bs_kn_ins_tol(te + f * (other - te), 1, bs, 0.0);
            nd = end_node();
            if (!nd || !nd->Pw)
                return;
        }
    }
    const double w = bs->rat == -1 ? nd->Pw[dim] : 1.0;
    for (int c = 0; c < dim; ++c)
        nd->Pw[c] = P[c] * w;
    nk_set_bs_box(bs);
}


// The span [k0, k1] of the curve's splines holding t, with whether it is
// the first or last span of its spline: false when t lies in none.
bool find_span(NK_CURVE* crv, double t, double* k0, double* k1, bool* first, bool* last)
{
    if (!crv || !crv->bs0)
        return false;
    NK_SPLINE* bs = crv->bs0;
    for (int s = 0; s < crv->nbs && bs; ++s, bs = bs->next) {
        if (!bs->node0 || !bs->noden)
            continue;
        const double a = *bs->node0->t, b = *bs->noden->t;
        if (t < a || t > b)
            continue;
        for (NK_NODE* nd = bs->node0; nd && nd != bs->noden; nd = nd->next) {
            NK_NODE* nx = nd->next;
            if (!nx || *nx->t <= *nd->t || t > *nx->t)
                continue;
            *k0 = *nd->t;
            *k1 = *nx->t;
            *first = *k0 == a;
            *last = *k1 == b;
            return true;
        }
    }
    return false;
}

// The knot near t that costs nothing within tol on the curve (points
// compared through pt, which maps a curve parameter to a point): true with
// *k set.
template <class PtFn>
bool near_knot(NK_CURVE* crv, double t, double tol, PtFn pt, double* k)
{
    double k0, k1;
    bool first, last;
    if (!find_span(crv, t, &k0, &k1, &first, &last))
        return false;
    const double f = 0.1 * (k1 - k0);
    double P[3], Q[3];
    if (t - k0 < f && !first) {
        if (t - k0 < 1e-10 || (pt(k0, P) && pt(t, Q) && nk_v_dist(P, Q, 3) <= tol)) {
            *k = k0;
            return true;
        }
    } else if (k1 - t < f && !last) {
        if (k1 - t < 1e-10 || (pt(k1, P) && pt(t, Q) && nk_v_dist(P, Q, 3) <= tol)) {
            *k = k1;
            return true;
        }
    }
    return false;
}

// Snaps one pedge parameter: the surface points of the pedge compared.
void snap_pedge(NK_TEDGE* te, double* tp)
{
    NK_SURFACE* srf = te_srf(te);
    if (!te || !te->pedge || !srf)
        return;
    const double tol = std::fmax(kDistTol, te->pe_tol);
    auto pt = [&](double t, double* P) {
        double uv[3];
        return nk_eval_crv_pt(t, te->pedge, uv) >= 0 && nk_eval2_0(uv[0], uv[1], srf, P) >= 0;
    };
    double k;
    if (near_knot(te->pedge, *tp, tol, pt, &k))
        *tp = k;
}

// The pieces after a split, in the 3-D edge's direction (early holds the
// edge before the point) and in the loop's direction.
struct Pieces {
    NK_TEDGE* early;
    NK_TEDGE* late;
    NK_TEDGE* ring0;
    NK_TEDGE* ring1;
};

Pieces pieces_of(NK_TEDGE* piece)
{
    // The new piece holds the part before the point; it sits before its
    // partner in the loop for revedge 0, after it for revedge 1.
    Pieces r = {};
    r.early = piece;
    r.late = piece->revedge ? piece->prev : piece->next;
    r.ring0 = piece->revedge ? r.late : piece;
    r.ring1 = piece->revedge ? piece : r.late;
    return r;
}

// Pins the pedges of one side at uv and grows both pieces' tolerances to
// the gap between P and the surface there.
void pin_side(const Pieces& pc, const double* P, const double* uv)
{
    if (!pc.ring0 || !pc.ring1)
        return;
    if (pc.ring0->pedge)
        nk_crv_set_end(pc.ring0->pedge, 1, uv);
    if (pc.ring1->pedge)
        nk_crv_set_end(pc.ring1->pedge, 0, uv);
    NK_SURFACE* srf = te_srf(pc.ring0);
    double S[3];
    if (!srf || nk_eval2_0(uv[0], uv[1], srf, S) < 0)
        return;
    double g = nk_v_dist(P, S, 3);
    g = g < kEps10 ? 0 : std::fmax(g, kDistTol);
    for (NK_TEDGE* t : {pc.ring0, pc.ring1}) {
        if (t->e_tol < g)
            t->e_tol = g;
        if (t->pe_tol < g)
            t->pe_tol = g;
    }
}

}  // namespace

void nk_crv_set_end(NK_CURVE* crv, int end, const double* P)
{
    if (!crv || !crv->bs0)
        return;
    set_end_cp(end ? crv->bs0->prev : crv->bs0, end, P);
    nk_set_crv_box(crv);
}

void nk_te_reparam_pedge(NK_TEDGE* te)
{
    NK_CURVE* E = nk_te_edge(te);
    if (!E || !te->pedge)
        return;
    double d[2];
    if (nk_crv_domain(E, d) != 0)
        return;
    if (te->revedge)
        nk_crv_reparam(te->pedge, -d[1], -d[0]);
    else
        nk_crv_reparam(te->pedge, d[0], d[1]);
}

void nk_tefx_snap_knot(NK_TEFXD* p, NK_TEDGE* te)
{
    if (!p || !te)
        return;
    NK_TEDGE* tw = twin_of(te);
    if (te->edge) {
        const double tol = std::fmax(te->e_tol, kDistTol);
        auto pt = [&](double t, double* P) { return nk_eval_crv_pt(t, te->edge, P) >= 0; };
        double k;
        if (near_knot(te->edge, p->t, tol, pt, &k)) {
            p->t = k;
            p->tp = te->revedge ? -k : k;
            if (tw)
                p->tptw = tw->revedge ? -k : k;
            return;
        }
    }
    snap_pedge(te, &p->tp);
    if (tw)
        snap_pedge(tw, &p->tptw);
}

void nk_te_split_at_pt(NK_TEFXD* p, NK_TEDGE* te, int at_end, int* err)
{
    if (at_end || !p || !te)
        return;
    NK_CURVE* E = nk_te_edge(te);
    NK_TEFXD* nx = p->next;
    const bool last = !nx || nx == p || nx->t < p->t || nk_te_end_class(nx->t, te) == 1;
    // Edge: the curve keeps the part after t, the part before is new.
    NK_CURVE* Ebefore = E ? nk_crv_split_at(E, p->t) : nullptr;
    if (Ebefore == E)
        Ebefore = nullptr;
    NK_CURVE* Pbefore = te->pedge ? nk_crv_split_at(te->pedge, p->tp) : nullptr;
    if (Pbefore == te->pedge)
        Pbefore = nullptr;
    // A piece that cannot be split alike fails the split; the pieces split
    // off so far are freed (the failed boolean discards the shells).
    const auto fail = [&] {
        nk_free_crv(&Ebefore);
        nk_free_crv(&Pbefore);
        nk_err_hook(6098, 1, 904, 2, err);
    };
    if (Ebefore && !Pbefore)
        return fail();
    NK_TEDGE* tw = twin_of(te);
    NK_CURVE* TWbefore = nullptr;
    if (tw && tw->pedge) {
        TWbefore = nk_crv_split_at(tw->pedge, p->tptw);
        if (TWbefore == tw->pedge)
            TWbefore = nullptr;
        if (Ebefore && !TWbefore)
            return fail();
    }
    // With revedge 1 the pedge runs against the edge: the edge's part before
    // t is the pedge's part after tp, which stays in the old curve record.
    NK_CURVE* newPedge = Pbefore;
    if (te->revedge) {
        newPedge = te->pedge;
        te->pedge = Pbefore;
    }
    const bool ownEdge = te->edge != nullptr;
    NK_TEDGE* nxt = te->revedge ? te->next : te;
    NK_TEDGE* prv = te->revedge ? te : te->prev;
    NK_TEDGE* nte = nk_bld_te(nxt, prv, te->owner, ownEdge ? Ebefore : nullptr, te->e_tol,
                              te->revedge, te->gcon, te->mono, newPedge, te->pe_tol, nullptr);
    if (!nte) {
        nk_err_hook(6098, 1, 904, 2, err);
        return;
    }
    nk_te_reparam_pedge(nte);
    if (!tw) {
        if (last)
            nk_te_reparam_pedge(te);
        return;
    }
    NK_CURVE* newTw = TWbefore;
    if (tw->revedge) {
        newTw = tw->pedge;
        tw->pedge = TWbefore;
    }
    NK_TEDGE* tnx = tw->revedge ? tw->next : tw;
    NK_TEDGE* tpv = tw->revedge ? tw : tw->prev;
    NK_TEDGE* ntw = nk_bld_te(tnx, tpv, tw->owner, ownEdge ? nullptr : Ebefore, te->e_tol,
                              tw->revedge, tw->gcon, tw->mono, newTw, tw->pe_tol, nullptr);
    if (!ntw) {
        nk_err_hook(6098, 1, 904, 2, err);
        return;
    }
    nte->twin = ntw;
    ntw->twin = nte;
    nk_te_reparam_pedge(ntw);
    if (last) {
        nk_te_reparam_pedge(te);
        nk_te_reparam_pedge(tw);
    }
}

void nk_te_split_pin(const double* P, const double* uv, const double* uvtw, int at_end,
                     NK_TEDGE* piece)
{
    if (at_end || !piece)
        return;
    const Pieces pc = pieces_of(piece);
    if (!pc.late)
        return;
    // The 3-D edge is held by one of each twin pair.
    NK_CURVE* e0 = nk_te_edge(pc.early);
    NK_CURVE* e1 = nk_te_edge(pc.late);
    nk_crv_set_end(e0, 1, P);
    if (e1 != e0)
        nk_crv_set_end(e1, 0, P);
    pin_side(pc, P, uv);
    NK_TEDGE* tw = twin_of(piece);
    if (tw && uvtw)
        pin_side(pieces_of(tw), P, uvtw);
}

void nk_tefx_split_te(NK_TEFXL* list, int* err)
{
    *err = 0;
    if (!list || !list->first)
        return;
    NK_TEFX* head = list->first;
    NK_TEFX* e = head;
    do {
        NK_TEDGE* te = e->te;
        NK_TEFXD* s = nullptr;
        NK_TEFXD* p = e->pts;
        bool split = false;
        if (te && p) {
            const bool hasEdge = nk_te_edge(te) != nullptr;
            do {
                NK_TEFXD* next = p->next;
                if (p->kind > 0) {
                    const int cls = nk_te_end_class(p->t, te);
                    if (cls == -1) {
                        s = p;
                    } else if (cls == 0) {
                        if (hasEdge)
                            nk_tefx_snap_knot(p, te);
                        nk_te_split_at_pt(p, te, 0, err);
                        if (*err) {
                            nk_err_hook(6096, 1, 904, 2, err);
                            return;
                        }
                        split = true;
                        NK_TEDGE* piece = te->revedge ? te->next : te->prev;
                        p->mark = piece;
                        if (s) {
                            s->mark = piece;
                            s = nullptr;
                        }
                        nk_te_split_pin(p->P, p->uv, p->uvtw, 0, piece);
                    } else if (cls == 1) {
                        p->mark = te;
                    }
                }
                if (s)
                    s->mark = te;
                p = next;
            } while (p && p != e->pts);
        }
        // The piece left after the last split: its pedges take its edge's
        // domain, also where points after it were not split (crossings
        // that made no segment end), which the split of a last point
        // leaves to them.
        if (split) {
            nk_te_reparam_pedge(te);
            if (NK_TEDGE* tw = twin_of(te))
                nk_te_reparam_pedge(tw);
        }
        e = e->next;
    } while (e && e != head);
}

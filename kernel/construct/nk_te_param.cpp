// nk_te_param: the parameters on a trimmed edge's pedge and on its twin's
// pedge that match a parameter of its 3-D edge (or a point near it), and
// the split of a trimmed edge together with its twin at such parameters.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topo_rec.h"

#include <algorithm>
#include <cmath>

// The pedge parameter of one tedge for the edge point P at edge parameter
// t: 0, or -1.
static int pedge_param(NK_TEDGE* te, double t, const double* P, double* out)
{
    NK_SURFACE* srf = te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
    if (!srf || !te->pedge)
        return -1;
    const double s = te->revedge ? -t : t;
    double q[2], uv[2], S[3];
    if (nk_eval_crv_pt(s, te->pedge, q) < 0)
        return -1;
    uv[0] = q[0];
    uv[1] = q[1];
    int code = nk_srf_pt_param(srf, P, 40, uv);
    if (code >= 0 && nk_eval_srf_pt(uv[0], uv[1], srf, S) >= 0 &&
        nk_v_dist(S, P, 3) > 3 * (te->e_tol + te->pe_tol) + 0.001)
        code = nk_srf_pt_param(srf, P, 0, uv);
    if (code < 0 || code > 4)
        return -1;
    // On a collapsed side every parameter along it is the same point: keep
    // the pedge's own.
    if (code == 1 || code == 3)
        uv[0] = q[0];
    else if (code == 2 || code == 4)
        uv[1] = q[1];
    double tp = s;
    bool ok = nk_crv_pt_param(te->pedge, uv, 40, &tp) == 0;
    if (ok) {
        double w[2];
        const double tol = std::max(te->e_tol + te->pe_tol, 1e-6);
        ok = nk_eval_crv_pt(tp, te->pedge, w) >= 0 && nk_eval_srf_pt(w[0], w[1], srf, S) >= 0 &&
             nk_v_dist_sq(S, P, 3) <= tol * tol;
    }
    if (!ok) {
        tp = s;
        if (nk_crv_pt_param(te->pedge, uv, 0, &tp) != 0)
            return -1;
    }
    *out = tp;
    return 0;
}

int nk_te_pedge_t(NK_TEDGE* te, double t, double* tp, double* tq)
{
    if (!te)
        return -1;
    NK_CURVE* E = nk_te_edge(te);
    NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
    if (!E) {
        if (tp)
            *tp = t;
        if (tq)
            *tq = -t;
        return tq ? -1 : 0;
    }
    double P[3];
    if (nk_eval_crv_pt(t, E, P) < 0)
        return -1;
    if (tp && pedge_param(te, t, P, tp) != 0)
        return -1;
    if (tq && tw && pedge_param(tw, t, P, tq) != 0)
        return -1;
    return 0;
}

int nk_te_pt_params(NK_TEDGE* te, const double* P, double* t, double* tp, double* tq)
{
    NK_CURVE* E = te && P ? nk_te_edge(te) : nullptr;
    double s = 0;
    if (!E || nk_crv_pt_param(E, P, 0, &s) != 0)
        return -1;
    if (t)
        *t = s;
    return tp || tq ? nk_te_pedge_t(te, s, tp, tq) : 0;
}

namespace {

// 1 when s lies inside the curve's domain by more than 1e-10 at both ends.
bool strictly_inside(NK_CURVE* c, double s)
{
    double d[2];
    return c && nk_crv_domain(c, d) == 0 && s > d[0] + 1e-10 && s < d[1] - 1e-10;
}

// A copy of c split at s: *lo the part before s, the copy the part after.
// NULL (nothing left over) when the split fails.
NK_CURVE* split_copy(NK_CURVE* c, double s, NK_CURVE** lo)
{
    *lo = nullptr;
    NK_CURVE* hi = nk_crv_copy(c, nullptr);
    if (!hi)
        return nullptr;
    *lo = nk_crv_split_at(hi, s);
    if (!*lo || *lo == hi) {
        *lo = nullptr;
        nk_free_crv(&hi);
        return nullptr;
    }
    return hi;
}

// Gives a pedge piece the domain of its edge piece, negated and swapped for
// a reversed tedge.
void match_domain(NK_CURVE* pedge, NK_CURVE* edge_piece, int rev)
{
    double d[2];
    if (!pedge || !edge_piece || nk_crv_domain(edge_piece, d) != 0)
        return;
    if (rev)
        nk_crv_reparam(pedge, -d[1], -d[0]);
    else
        nk_crv_reparam(pedge, d[0], d[1]);
}

// Replaces *slot by c, keeping the old record's owner.
void put_curve(NK_CURVE** slot, NK_CURVE* c)
{
    if (*slot && c)
        c->owner = (*slot)->owner;
    nk_free_crv(slot);
    *slot = c;
}

// Widens a tolerance of T where its edge and its pedge on the surface part
// at an end of its domain.
void widen_tol(NK_TEDGE* T)
{
    NK_CURVE* E = nk_te_edge(T);
    NK_SURFACE* srf = T->owner && T->owner->owner ? T->owner->owner->srf : nullptr;
    double d[2];
    if (!E || !srf || !T->pedge || nk_crv_domain(T->pedge, d) != 0)
        return;
    NK_TEDGE* tw = T->twin && T->twin != T ? T->twin : nullptr;
    for (double s : d) {
        double Q[2], S[3], C[3];
        if (nk_eval_crv_pt(s, T->pedge, Q) < 0 || nk_eval_srf_pt(Q[0], Q[1], srf, S) < 0 ||
            nk_eval_crv_pt(T->revedge ? -s : s, E, C) < 0)
            continue;
        const double N = nk_v_dist(S, C, 3);
        if (N <= T->e_tol + T->pe_tol + nk_tol.eps)
            continue;
        if (T->pe_tol <= T->e_tol || (tw && tw->e_tol >= tw->pe_tol))
            T->e_tol = std::max(N, 1e-6);
        else
            T->pe_tol = std::max(N, 1e-6);
    }
}

// The new piece of a split shares its loop, tolerances and flags.
void copy_fields(NK_TEDGE* n, const NK_TEDGE* te)
{
    n->owner = te->owner;
    n->e_tol = te->e_tol;
    n->revedge = te->revedge;
    n->gcon = te->gcon;
    n->mono = te->mono;
    n->pe_tol = te->pe_tol;
}

void link_after(NK_TEDGE* n, NK_TEDGE* at)
{
    n->prev = at;
    n->next = at->next;
    at->next->prev = n;
    at->next = n;
}

void link_before(NK_TEDGE* n, NK_TEDGE* at)
{
    link_after(n, at->prev);
}

}  // namespace

int nk_te_split(NK_TEDGE* te, double t, double tp, double tq)
{
    if (!te || !te->pedge)
        return -1;
    NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
    NK_CURVE* E = nk_te_edge(te);
    if (!strictly_inside(te->pedge, tp) || (tw && (!tw->pedge || !strictly_inside(tw->pedge, tq))) ||
        (E && !strictly_inside(E, t)))
        return -1;
    // Everything is split on copies, so that a refusal or failure leaves
    // every curve (and every pointer to it) as it was.
    NK_CURVE *e_lo = nullptr, *p_lo = nullptr, *q_lo = nullptr;
    NK_CURVE* e_hi = E ? split_copy(E, t, &e_lo) : nullptr;
    NK_CURVE* p_hi = split_copy(te->pedge, tp, &p_lo);
    NK_CURVE* q_hi = tw ? split_copy(tw->pedge, tq, &q_lo) : nullptr;
    NK_TEDGE* nt = nullptr;
    NK_TEDGE* ntw = nullptr;
    bool ok = (!E || e_hi) && p_hi && (!tw || q_hi);
    if (ok) {
        nt = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 0, nullptr, 0, nullptr);
        ntw = tw ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 0, nullptr, 0, nullptr)
                 : nullptr;
        ok = nt && (!tw || ntw);
    }
    if (!ok) {
        for (NK_CURVE** c : {&e_lo, &e_hi, &p_lo, &p_hi, &q_lo, &q_hi})
            nk_free_crv(c);
        nk_free((void**)&nt);
        nk_free((void**)&ntw);
        return -1;
    }
    // The edge piece that goes with te's first half, and the other.
    NK_CURVE* first = te->revedge ? e_hi : e_lo;
    NK_CURVE* second = te->revedge ? e_lo : e_hi;
    match_domain(p_lo, first, te->revedge);
    match_domain(p_hi, second, te->revedge);
    NK_CURVE* q_first = nullptr;
    NK_CURVE* q_second = nullptr;
    const bool same_sense = tw && (te->revedge != 0) == (tw->revedge != 0);
    if (tw) {
        q_first = same_sense ? q_lo : q_hi;
        q_second = same_sense ? q_hi : q_lo;
        match_domain(q_first, first, tw->revedge);
        match_domain(q_second, second, tw->revedge);
    }

    copy_fields(nt, te);
    link_after(nt, te);
    nt->pedge = p_hi;
    p_hi->owner = te->pedge->owner == te ? nt : te->pedge->owner;
    put_curve(&te->pedge, p_lo);
    if (te->edge) {
        nt->edge = second;
        second->owner = te->edge->owner == te ? nt : te->edge->owner;
        put_curve(&te->edge, first);
    }
    if (tw) {
        copy_fields(ntw, tw);
        if (same_sense)
            link_after(ntw, tw);
        else
            link_before(ntw, tw);
        ntw->pedge = q_second;
        q_second->owner = tw->pedge->owner == tw ? ntw : tw->pedge->owner;
        put_curve(&tw->pedge, q_first);
        if (tw->edge) {
            ntw->edge = second;
            second->owner = tw->edge->owner == tw ? ntw : tw->edge->owner;
            put_curve(&tw->edge, first);
        }
        ntw->twin = nt;
        nt->twin = ntw;
    }
    // Curves not taken by any tedge (te's twin owned the edge) are gone
    // with the records they replaced.
    if (E && !te->edge && !(tw && tw->edge)) {
        nk_free_crv(&first);
        nk_free_crv(&second);
    }
    for (NK_TEDGE* T : {te, nt, tw, ntw})
        if (T && E)
            widen_tol(T);
    return 0;
}

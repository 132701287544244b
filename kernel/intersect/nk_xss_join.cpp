// nk_xss_join: the closing steps of the linking stage. Loose points that
// no piece pair could connect are joined in pairs (an arriving point with
// the leaving point that continues it) into two-point runs of the chains;
// then every chain is classified by the domain sides it runs along, moved
// to the first parameter of a seam it runs on, merged with chains ending
// at twin points, and the chain ring is ordered.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <vector>

namespace {
struct Ring {
    Ring* next;
    Ring* prev;
};
}  // namespace

void nk_ring_unlink1(void* item, void* ring)
{
    Ring* r = (Ring*)item;
    Ring** head = (Ring**)ring;
    if (r->next == r || !r->next) {
        if (*head == r)
            *head = nullptr;
        r->next = r->prev = r;
        return;
    }
    if (*head == r)
        *head = r->next;
    r->prev->next = r->next;
    r->next->prev = r->prev;
    r->next = r->prev = r;
}

void nk_ring_add1(void* item, void* ring)
{
    Ring* r = (Ring*)item;
    Ring** head = (Ring**)ring;
    if (!*head) {
        r->next = r->prev = r;
        *head = r;
        return;
    }
    Ring* last = (*head)->prev;
    r->prev = last;
    r->next = *head;
    last->next = r;
    (*head)->prev = r;
}

void nk_xss_pts_link2(NK_XSS_PT** ringP, NK_XSS_PT** ringQ, NK_XSS_PT* P, NK_XSS_PT* Q)
{
    nk_ring_cut(ringP, P, P);
    nk_ring_cut(ringQ, Q, Q);
    P->next = P->prev = Q;
    Q->next = Q->prev = P;
}

// The span pair of the spans holding uvA on A and uvB on B (made current).
static NK_XSS_SPAIR* spair_at(NK_XSS_WORK* work, double* uvA, double* uvB)
{
    nk_srf_locate(work->srfA, &uvA[0], &uvA[1]);
    nk_srf_locate(work->srfB, &uvB[0], &uvB[1]);
    NK_XSS_SPAIR* sp = nullptr;
    nk_xss_spair_get(work, work->srfA->node, work->srfB->node, &sp);
    return sp;
}

void nk_xss_pts_rehome(NK_XSS_PT* P, NK_XSS_PT* Q, NK_XSS_WORK* work, int* err)
{
    double C0[3], C2[3], M[3];
    const int a = nk_conic_tan_3d(P->P, P->T, Q->P, Q->T, C0, C2);
    if (a == 1 || a == 2) {
        for (int k = 0; k < 3; ++k)
            M[k] = 0.125 * P->P[k] + 0.375 * C0[k] + 0.375 * C2[k] + 0.125 * Q->P[k];
    } else {
        nk_v_mid(P->P, Q->P, M, 3);
    }
    double uvA[2], uvB[2];
    if (!nk_srf_pt_global(work->srfA, M, uvA, err) || *err ||
        !nk_srf_pt_global(work->srfB, M, uvB, err) || *err)
        return;
    NK_XSS_SPAIR* sp = spair_at(work, uvA, uvB);
    if (!sp)
        return;
    NK_XSS_TNODE *la = nullptr, *lb = nullptr;
    nk_xss_tree_leaf(work->treeA, work->srfA->node, &la);
    nk_xss_tree_leaf(work->treeB, work->srfB->node, &lb);
    NK_SURFACE* pa = la && la->patch ? la->patch->bez : nullptr;
    NK_SURFACE* pb = lb && lb->patch ? lb->patch->bez : nullptr;
    for (NK_XSS_PT* x : {P, Q}) {
        if (!pa || !pb ||
            !nk_xss_pt_to_spair(work->srfA, work->srfB, pa, pb, x, sp, nk_tol.dist, err))
            x->spair = sp;
        if (*err)
            return;
    }
}

// The point of the intersection at (uvA, uvB) into x (P, T and the
// parameters), its tangent the normals' cross product times sense: false
// where a normal or the tangent vanishes.
static bool xss_pt_at(NK_XSS_WORK* work, const double* uvA, const double* uvB, double sense,
                      NK_XSS_PT* x)
{
    double PA[3], PB[3], Su[3], Sv[3], NA[3], NB[3];
    if (nk_eval2_1(uvA[0], uvA[1], work->srfA, PA, Su, Sv) < 0)
        return false;
    nk_v_cross(Su, Sv, NA);
    if (nk_eval2_1(uvB[0], uvB[1], work->srfB, PB, Su, Sv) < 0)
        return false;
    nk_v_cross(Su, Sv, NB);
    nk_v_cross(NA, NB, x->T);
    for (int k = 0; k < 3; ++k)
        x->T[k] *= sense;
    nk_v_mid(PA, PB, x->P, 3);
    x->grpA.u = uvA[0], x->grpA.v = uvA[1];
    x->grpB.u = uvB[0], x->grpB.v = uvB[1];
    return nk_v_unit_tol(x->T, x->T, 3, nk_tol.eps10) != 0;
}

// How the chord test places b after a: 1 their tangents and chord agree
// within 60 degrees, 0 both tangents run ahead along the chord but turn
// more sharply, -1 neither.
static int chord_fit(NK_XSS_PT* a, NK_XSS_PT* b)
{
    double c1, c2, c3;
    if (nk_xss_chord_test(a, b, &c1, &c2, &c3) || !(c1 > 0.0) || !(c2 > 0.0))
        return -1;
    return c1 > 0.5 && c2 > 0.5 && c3 > 0.5 ? 1 : 0;
}

// Whether the intersection runs from a to b as one arc: chord_fit 1, or,
// where the curve turns more sharply than that between them (a thin
// cylinder poking through a thick one's wall turns within a hundredth of
// the size), the intersection's point on the plane halfway between them,
// near the chord's middle, makes two such arcs with them (to depth
// halvings). Ends on two pieces of the curve passing near each other have
// no such point between them, or one whose tangent runs across the chord.
// A point that cannot be found leaves the ends apart.
static bool one_arc(NK_XSS_WORK* work, NK_XSS_PT* a, NK_XSS_PT* b, double sense, int depth)
{
    const int fit = chord_fit(a, b);
    if (fit != 0 || depth == 0)
        return fit == 1;
    double M[3], N[3], uvA[2], uvB[2];
    nk_v_mid(a->P, b->P, M, 3);
    nk_v_sub(b->P, a->P, N, 3);
    const double chord = nk_v_len(N, 3);
    int e = 0;
    if (!nk_srf_pt_global(work->srfA, M, uvA, &e) || e ||
        !nk_srf_pt_global(work->srfB, M, uvB, &e) || e ||
        nk_ss_pt_on_plane(work->srfA, work->srfB, uvA, uvB, M, N, nk_tol.dist) <= 0)
        return false;
    NK_XSS_PT x = {};
    if (!xss_pt_at(work, uvA, uvB, sense, &x) || nk_v_dist(x.P, M, 3) > 0.5 * chord)
        return false;
    return one_arc(work, a, &x, sense, depth - 1) && one_arc(work, &x, b, sense, depth - 1);
}

// one_arc from the arriving point P to the leaving point Q, the sense of
// the tangents found between them taken from P's own.
static bool joins_as_one_arc(NK_XSS_WORK* work, NK_XSS_PT* P, NK_XSS_PT* Q)
{
    const int fit = chord_fit(P, Q);
    if (fit != 0)
        return fit == 1;
    const double uvA[2] = {P->grpA.u, P->grpA.v}, uvB[2] = {P->grpB.u, P->grpB.v};
    NK_XSS_PT x = {};
    if (!xss_pt_at(work, uvA, uvB, 1.0, &x))
        return false;
    return one_arc(work, P, Q, nk_v_dot(x.T, P->T, 3) < 0.0 ? -1.0 : 1.0, 3);
}

void nk_xss_join_loose(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int* err)
{
    if (!work || !hdr || !err || nk_rec_ring_count(work->pts) < 2)
        return;
    std::vector<NK_XSS_PT*> arriving;
    nk_rec_ring_each(work->pts, [&](NK_XSS_PT* p) {
        if (nk_xss_pt_sense(p) == -1)
            arriving.push_back(p);
    });
    NK_XSS_PT* R = nullptr;
    for (NK_XSS_PT* p : arriving) {
        nk_ring_cut(&work->pts, p, p);
        nk_ring_join(&R, p);
    }
    for (NK_XSS_PT* P : arriving) {
        if (!work->pts || *err)
            break;
        NK_XSS_PT* Q = nk_xss_pt_partner(P, work->pts);
        if (!Q || (std::abs(P->code) != 1 && std::abs(Q->code) != 1))
            continue;
        int cA = 0, cB = 0;
        int o = nk_xss_iso_pair(work->srfA, work->srfB, P, Q, &cA, &cB, err);
        if (*err)
            break;
        if (o != 1)
            o = 0;
        if (o == 1 && cA && cB) {
            nk_xss_pts_link2(&R, &work->pts, P, Q);
            double uvA[2] = {(P->grpA.u + Q->grpA.u) / 2, (P->grpA.v + Q->grpA.v) / 2};
            double uvB[2] = {(P->grpB.u + Q->grpB.u) / 2, (P->grpB.v + Q->grpB.v) / 2};
            NK_XSS_SPAIR* sp = spair_at(work, uvA, uvB);
            P->spair = Q->spair = sp;
        } else {
            if (!joins_as_one_arc(work, P, Q))
                continue;
            nk_xss_pts_link2(&R, &work->pts, P, Q);
            nk_xss_pts_rehome(P, Q, work, err);
        }
        NK_XSS_PT* two = P;
        nk_xss_run_to_chain(&two, P, Q, &hdr->pseg0);
    }
    nk_ring_join(&work->pts, R);
}

// Whether the points of srf at (u, v) and (u2, v2) coincide.
static bool same_pt(NK_SURFACE* srf, double u, double v, double u2, double v2)
{
    double P[3], Q[3];
    return nk_eval_srf_pt(u, v, srf, P) >= 0 && nk_eval_srf_pt(u2, v2, srf, Q) >= 0 &&
           nk_v_dist(P, Q, 3) < nk_tol.dist;
}

// The domain side (or -1) along which a step with iso code c runs from
// the point (u, v) of srf.
static int iso_side(NK_SURFACE* srf, int c, double u, double v)
{
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    const double lu = 0.001 * (u1 - u0), lv = 0.001 * (v1 - v0);
    if (std::abs(c) == 1) {
        if (std::fabs(u0 - u) < lu)
            return same_pt(srf, u, v, u0, v) ? 3 : -1;
        if (std::fabs(u1 - u) < lu)
            return same_pt(srf, u, v, u1, v) ? 1 : -1;
    } else if (std::abs(c) == 2) {
        if (std::fabs(v0 - v) < lv)
            return same_pt(srf, u, v, u, v0) ? 0 : -1;
        if (std::fabs(v1 - v) < lv)
            return same_pt(srf, u, v, u, v1) ? 2 : -1;
    }
    return -1;
}

void nk_xss_step_side(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* P, NK_XSS_PT* Q,
                      int* sideA, int* sideB, int* err)
{
    *sideA = *sideB = -1;
    int cA = 0, cB = 0;
    const int o = nk_xss_iso_pair(srfA, srfB, P, Q, &cA, &cB, err);
    if (o != 1 || (err && *err))
        return;
    *sideA = iso_side(srfA, cA, P->grpA.u, P->grpA.v);
    *sideB = iso_side(srfB, cB, P->grpB.u, P->grpB.v);
    if (*sideA >= 0)
        nk_xss_pt_set_dom(P, 0, 1);
    if (*sideB >= 0)
        nk_xss_pt_set_dom(P, 1, 1);
}

// The side of a surface from the per-side step counts c and their total j.
static int side_class(const int* c, int j, const NK_SURFACE* srf)
{
    if (j <= 0)
        return -1;
    const bool cu = srf->formu > 0, cv = srf->formv > 0;
    if (j == c[0])
        return 0;
    if (j == c[1])
        return cu ? 3 : 1;
    if (j == c[2])
        return cv ? 0 : 2;
    if (j == c[3])
        return 3;
    if (j == c[1] + c[3] && cu)
        return 3;
    if (j == c[2] + c[0] && cv)
        return 0;
    return -1;
}

void nk_xss_pseg_sides(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PSEG* pseg, int* sideA,
                       int* sideB, int* err)
{
    *sideA = *sideB = -1;
    if (!pseg || !pseg->pt0 || !pseg->pt1)
        return;
    int cA[4] = {}, cB[4] = {}, jA = 0, jB = 0;
    NK_XSS_PT* first = pseg->pt0;
    const int n = nk_rec_ring_count(first);
    NK_XSS_PT* p = first;
    // Each pass moves p at least one point on: the walk ends within the
    // chain's length even when an arriving point follows a point directly.
    for (int k = 0; k < n; ++k) {
        NK_XSS_PT* q = p->next;
        int a = -1, b = -1;
        nk_xss_step_side(srfA, srfB, p, q, &a, &b, err);
        if (err && *err)
            return;
        if (a < 0 && b < 0)
            return;
        if (a >= 0)
            ++cA[a], ++jA;
        if (b >= 0)
            ++cB[b], ++jB;
        p = q->code > 0 ? q->next : q;
        if (p == first || q == first)
            break;
    }
    *sideA = side_class(cA, jA, srfA);
    *sideB = side_class(cB, jB, srfB);
}

void nk_xss_pseg_to_seam(NK_XSS_WORK* work, NK_XSS_PSEG* pseg, int onB, int side)
{
    NK_SURFACE* S = onB ? work->srfB : work->srfA;
    nk_rec_ring_each(pseg->pt0, [&](NK_XSS_PT* p) {
        NK_XSS_GRP& g = onB ? p->grpB : p->grpA;
        if (side == 0)
            g.v = *S->node0->v;
        else
            g.u = *S->node0->u;
        NK_XSS_SPAIR* sp = p->spair;
        if (!sp || !sp->row)
            return;
        NK_SNODE* sn = onB ? sp->snodeB : sp->row->snodeA;
        NK_SNODE* other = onB ? sp->row->snodeA : sp->snodeB;
        if (side == 0)
            while (sn && sn->v != S->node0->v && sn->vprev)
                sn = sn->vprev;
        else
            while (sn && sn->u != S->node0->u && sn->uprev)
                sn = sn->uprev;
        NK_XSS_SPAIR* np = nullptr;
        if (onB)
            nk_xss_spair_get(work, other, sn, &np);
        else
            nk_xss_spair_get(work, sn, other, &np);
        if (np) {
            p->spair = np;
            g.snode = sn;
        }
    });
}

// Twin points: one crossing seen from its two chains.
static bool twins(const NK_XSS_PT* a, const NK_XSS_PT* b)
{
    const double pt = 10.0 * nk_tol.knot;
    return a->tag == b->tag && !a->inner && !b->inner && nk_v_dist(a->P, b->P, 3) < nk_tol.dist &&
           nk_v_dist(a->T, b->T, 3) < nk_tol.sin_ang && std::fabs(a->grpA.u - b->grpA.u) < pt &&
           std::fabs(a->grpA.v - b->grpA.v) < pt && std::fabs(a->grpB.u - b->grpB.u) < pt &&
           std::fabs(a->grpB.v - b->grpB.v) < pt;
}

int nk_xss_pseg_meets(const NK_XSS_PSEG* c1, const NK_XSS_PSEG* c2)
{
    if (!c1 || !c2 || c1 == c2 || !c1->pt0 || !c1->pt1 || !c2->pt0 || !c2->pt1)
        return 0;
    if (twins(c1->pt1, c2->pt0))
        return 1;
    if (twins(c2->pt1, c1->pt0))
        return 2;
    return 0;
}

void nk_xss_pseg_merge(NK_XSS_PSEG* pseg, NK_XSS_PSEG** bucket)
{
    for (;;) {
        NK_XSS_PSEG* d = nullptr;
        int r = 0;
        nk_rec_ring_each(*bucket, [&](NK_XSS_PSEG* x) {
            if (!d && (r = nk_xss_pseg_meets(pseg, x)) != 0)
                d = x;
        });
        if (!d)
            return;
        nk_ring_unlink1(d, bucket);
        if (r == 1) {
            nk_ring_join(&pseg->pt0, d->pt0);
            pseg->pt1 = d->pt1;
        } else {
            NK_XSS_PT* head = d->pt0;
            nk_ring_join(&head, pseg->pt0);
            pseg->pt0 = head;
        }
        d->pt0 = d->pt1 = nullptr;
        nk_xss_free_pseg(&d);
    }
}

void nk_xss_psegs_order(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int* err)
{
    if (!work || !hdr || !err || !hdr->pseg0 || *err)
        return;
    NK_XSS_PSEG* bucket[5][5] = {};
    while (hdr->pseg0) {
        NK_XSS_PSEG* c = hdr->pseg0;
        int sA = -1, sB = -1;
        nk_xss_pseg_sides(work->srfA, work->srfB, c, &sA, &sB, err);
        if (*err) {
            for (auto& row : bucket)
                for (NK_XSS_PSEG*& b : row)
                    nk_xss_free_psegs(&b);
            return;
        }
        if (sA == 0 && work->srfA->formv > 0)
            nk_xss_pseg_to_seam(work, c, 0, 0);
        else if (sA == 3 && work->srfA->formu > 0)
            nk_xss_pseg_to_seam(work, c, 0, 3);
        if (sB == 0 && work->srfB->formv > 0)
            nk_xss_pseg_to_seam(work, c, 1, 0);
        else if (sB == 3 && work->srfB->formu > 0)
            nk_xss_pseg_to_seam(work, c, 1, 3);
        nk_ring_unlink1(c, &hdr->pseg0);
        nk_ring_add1(c, &bucket[(sA + 5) % 5][(sB + 5) % 5]);
    }
    hdr->pseg0 = bucket[4][4];
    bucket[4][4] = nullptr;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            while (bucket[i][j]) {
                NK_XSS_PSEG* c = bucket[i][j];
                nk_ring_unlink1(c, &bucket[i][j]);
                nk_xss_pseg_merge(c, &bucket[i][j]);
                nk_ring_add1(c, &hdr->pseg0);
            }
}

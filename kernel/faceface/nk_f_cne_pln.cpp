// nk_f_cne_pln: a cone face and a plane face. A plane across the cone cuts
// a conic, built exactly span by span: each span of an arc of the cone's
// larger end circle is projected through the apex into the plane, which
// maps a rational quadratic to a rational quadratic. A plane through the
// apex touches or cuts the cone in straight rulings.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>

namespace {

struct CnePln {
    NK_FFSEG_ENTRY* pair;
    int* vid;
    double ftol;
    int code;          // 1 ellipse, 2 circle, 3 parabola, 4 hyperbola
    int runs_u;        // 1 when u runs around the axis
    NK_CURVE* circle;  // the larger end circle, owned
    const NK_SRF_CNE* cne;
    const NK_SRF_PLN* pln;
    NK_TEDL** ringA;
    NK_TEDL** ringB;
};

// The Euclidean point of a control point of bs.
void cp_point(const NK_SPLINE* bs, const NK_NODE* p, double* X)
{
    const double w = bs->rat == -1 ? p->Pw[3] : 1.0;
    for (int c = 0; c < 3; ++c)
        X[c] = p->Pw[c] / w;
}

NK_CURVE* cne_pln_crv(NK_FFSEGD* s, NK_FFSEGD* e, CnePln* c, int* err)
{
    NK_CURVE* arc = nk_ffx_circ_sub(s, e, c->runs_u ? 0 : 1, c->circle);
    if (!arc)
        return nullptr;
    NK_SPLINE* bs = arc->bs0;
    NK_SPLINE* ring = nullptr;
    bool ok = true;
    for (NK_NODE* p = bs->node0; ok && p && p != bs->noden; p = p->next) {
        if (!p->next || *p->next->t == *p->t)
            continue;
        NK_NODE* keep = bs->node;
        bs->node = p;
        NK_SPLINE* B = nk_bs_get_bez(bs, nullptr);
        bs->node = keep;
        if (!B || B->m != 2 || !B->node0->next || !B->node0->next->next) {
            nk_free((void**)&B);
            ok = false;
            break;
        }
        const double ta = *B->node0->t, tb = *B->noden->t;
        double X[3], P0[3], P1[3], P2[3], M[3];
        const bool first = p == bs->node0;
        bool last = true;
        for (NK_NODE* q = p->next; q && q != bs->noden; q = q->next)
            if (*q->next->t != *q->t)
                last = false;
        if (first)
            nk_v_copy(s->P, P0, 3);
        else
            ok = nk_eval_bs_pt(ta, B, X) >= 0 && nk_cne_pt_to_pln(c->cne, c->pln, X, P0);
        if (ok && last)
            nk_v_copy(e->P, P2, 3);
        else if (ok) {
            cp_point(B, B->node0->next->next, X);
            ok = nk_cne_pt_to_pln(c->cne, c->pln, X, P2);
        }
        if (ok) {
            cp_point(B, B->node0->next, X);
            ok = nk_cne_pt_to_pln(c->cne, c->pln, X, P1);
        }
        if (ok)
            ok = nk_eval_bs_pt(0.5 * (ta + tb), B, X) >= 0 &&
                 nk_cne_pt_to_pln(c->cne, c->pln, X, M);
        nk_free((void**)&B);
        NK_SPLINE* K = ok ? nk_bs_conic_4pt(P0, P1, P2, M, 3) : nullptr;
        if (!K) {
            ok = false;
            break;
        }
        nk_bs_reparam(K, ta, tb);
        nk_bs_ins_infl(K, c->cne->A, err);
        if (*err) {
            nk_free((void**)&K);
            ok = false;
        } else if (!ring) {
            ring = K;
        } else {
            // The join answers the form; a refused piece is left in K.
            nk_bs_join(ring, &K);
            if (K) {
                nk_free((void**)&K);
                ok = false;
            }
        }
    }
    nk_free_crv(&arc);
    if (!ok || !ring) {
        nk_free((void**)&ring);
        return nullptr;
    }
    nk_set_bs_box(ring);
    NK_CURVE* crv = nk_bs_to_crv(ring);
    if (crv)
        nk_set_crv_box(crv);
    return crv;
}

void cne_pln_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, void* data, int* err)
{
    (void)Z, (void)ang;
    CnePln* c = (CnePln*)data;
    NK_CURVE* E = cne_pln_crv(s, e, c, err);
    if (!E)
        return;
    nk_ffx_conic_edge(E, c->code == 2, s, e, c->pair, c->vid, c->ftol, c->ringA, c->ringB, err);
}

// The isocurve of the cone's larger end circle.
NK_CURVE* end_circle(NK_SURFACE* srf, int runs_u, const NK_SRF_CNE* cne)
{
    double ur[2], vr[2];
    nk_srf_domain(srf, ur, vr);
    NK_CURVE* best = nullptr;
    double rbest = -1;
    for (int i = 0; i < 2; ++i) {
        NK_SPLINE* iso = runs_u ? nk_srf_iso(1, vr[i], srf, nullptr) : nk_srf_iso(0, ur[i], srf, nullptr);
        double X[3];
        if (!iso || nk_eval_bs_pt(*iso->node0->t, iso, X) < 0) {
            nk_free((void**)&iso);
            continue;
        }
        double d[3], q[3];
        nk_v_sub(X, cne->C1, d, 3);
        nk_v_add_sc(d, -nk_v_dot(d, cne->A, 3), cne->A, q, 3);
        const double r = nk_v_len(q, 3);
        if (r > rbest) {
            nk_free_crv(&best);
            best = nk_bs_to_crv(iso);
            rbest = r;
        } else {
            nk_free((void**)&iso);
        }
    }
    return best;
}

}  // namespace

int nk_cne_pt_to_pln(const NK_SRF_CNE* cne, const NK_SRF_PLN* pln, const double* P, double* Q)
{
    const double r0 = cne->r1, r1 = cne->r2, h = cne->L;
    double w[3], D[3];
    nk_v_sub(P, cne->C1, w, 3);
    // Both forms are multiples of P minus the apex; the one chosen avoids
    // dividing by a small radius change or a small end radius.
    if (std::fabs(r0 * h) > std::fabs(r1 - r0))
        nk_v_add_sc(cne->A, (r1 - r0) / (r0 * h), w, D, 3);
    else
        nk_v_add_sc(w, r0 * h / (r1 - r0), cne->A, D, 3);
    const double f = nk_v_dot(D, pln->N, 3);
    if (std::fabs(f) < nk_tol.eps10)
        return 0;
    nk_v_add_sc(P, nk_v_difdot(pln->O, P, pln->N, 3) / f, D, Q, 3);
    return 1;
}

int nk_f_cne_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    if (!pair->segs)
        return 1;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    NK_SRF_ANA *a = nullptr, *b = nullptr;
    if (!nk_ffx_pln_pair_ana(pair, 3, &a, &b, err))
        return 1;
    double P[3], Q[3], R[3], S[3], P2[3], R2[3], T[3];
    const int code = nk_pln_cne_rel(sB, sA, &b->pln, &a->cne, nk_tol.dist, P, Q, R, S, P2, R2, T);
    const int same = pair->fA->flipnorm == pair->fB->flipnorm;
    if (code == 5 || code == 6) {
        nk_ffx_tan_ruling(pair, code, 5, a->cne.sense, P, Q, ringA, ringB);
    } else if (code == 7) {
        nk_ffx_two_rulings(pair, same, P, R, S, R2, ringA, ringB);
    } else if (code >= 1 && code <= 4) {
        CnePln c{pair, vid, ftol, code, sA->mu == 2, nullptr, &a->cne, &b->pln, ringA, ringB};
        // The walk's centre: where the plane meets the axis, else the
        // conic's own centre.
        double C[3];
        const double an = nk_v_dot(a->cne.A, b->pln.N, 3);
        if (std::fabs(an) > nk_tol.eps10)
            nk_v_add_sc(a->cne.C1, nk_v_difdot(b->pln.O, a->cne.C1, b->pln.N, 3) / an, a->cne.A, C,
                        3);
        else
            nk_v_copy(T, C, 3);
        c.circle = end_circle(sA, c.runs_u, &a->cne);
        if (!c.circle)
            return 1;
        nk_ffx_circ_walk(pair, C, b->pln.N, nk_tol.dist, cne_pln_edge, &c, err);
        nk_free_crv(&c.circle);
    }
    return 1;
}

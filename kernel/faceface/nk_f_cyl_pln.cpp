// nk_f_cyl_pln: a cylinder face and a plane face. A plane across the axis
// cuts an ellipse or circle, built exactly: the arc of a cross-section
// circle between an entry and an exit crossing, its control points moved
// along the axis into the plane (a parallel projection keeps a rational
// spline's shape), split where its height along the axis inflects. A plane
// along the axis touches or cuts the cylinder in straight rulings.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topology.h"

#include <cmath>

namespace {

struct CylPln {
    NK_FFSEG_ENTRY* pair;
    int* vid;
    double ftol;
    int code;         // 1 ellipse, 2 circle
    int runs_u;       // 1 when u runs around the axis
    NK_CURVE* circle; // a whole cross-section, owned
    const double* a;  // unit axis
    const double* O;  // the plane's origin and unit normal
    const double* N;
    NK_TEDL** ringA;
    NK_TEDL** ringB;
};

// Moves a control point (len doubles, homogeneous when hom) along a onto
// the plane, or to X when X is given.
void move_cp(double* Pw, int hom, const double* X, const double* a, const double* O,
             const double* N)
{
    const double w = hom ? Pw[3] : 1.0;
    double P[3];
    for (int c = 0; c < 3; ++c)
        P[c] = Pw[c] / w;
    if (X)
        nk_v_copy(X, P, 3);
    else
        nk_v_add_sc(P, nk_v_difdot(O, P, N, 3) / nk_v_dot(a, N, 3), a, P, 3);
    for (int c = 0; c < 3; ++c)
        Pw[c] = P[c] * w;
}

NK_CURVE* cyl_pln_crv(NK_FFSEGD* s, NK_FFSEGD* e, CylPln* c, int* err)
{
    NK_CURVE* crv = nk_ffx_circ_sub(s, e, c->runs_u ? 0 : 1, c->circle);
    if (!crv)
        return nullptr;
    NK_SPLINE* bs = crv->bs0;
    const int hom = bs->rat == -1;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw)
            continue;
        move_cp(p->Pw, hom, p == bs->node0 ? s->P : !p->next ? e->P : nullptr, c->a, c->O, c->N);
    }
    nk_bs_ins_infl(bs, c->a, err);
    if (*err) {
        nk_free_crv(&crv);
        return nullptr;
    }
    nk_set_bs_box(bs);
    nk_set_crv_box(crv);
    return crv;
}

void cyl_pln_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, void* data, int* err)
{
    (void)Z, (void)ang;
    CylPln* c = (CylPln*)data;
    NK_CURVE* E = cyl_pln_crv(s, e, c, err);
    if (!E)
        return;
    nk_ffx_conic_edge(E, c->code == 2, s, e, c->pair, c->vid, c->ftol, c->ringA, c->ringB, err);
}

}  // namespace

void nk_ffx_tan_ruling(NK_FFSEG_ENTRY* pair, int code, int tan_code, int sense, const double* P1,
                       const double* P2, NK_TEDL** ringA, NK_TEDL** ringB)
{
    if (nk_v_dist(P1, P2, 3) < nk_tol.dist || !pair->segs)
        return;
    const int fa = pair->fA->flipnorm, same = fa == pair->fB->flipnorm;
    const int g = (sense == 1) == (fa != 0) ? 2 : -2;
    const int h = (code == tan_code) != (same != 0) ? g : -g;
    nk_ffx_line_segs(pair, P1, pair->segs->T, nk_tol.dist, nk_tol.cos_ang, 1, g, g, h, h, ringA,
                     ringB);
}

void nk_ffx_two_rulings(NK_FFSEG_ENTRY* pair, int negate, const double* P1, const double* D1,
                        const double* P2, const double* D2, NK_TEDL** ringA, NK_TEDL** ringB)
{
    double E1[3], E2[3];
    nk_v_scale(negate ? -1.0 : 1.0, D1, E1, 3);
    nk_v_scale(negate ? -1.0 : 1.0, D2, E2, 3);
    nk_ffx_line_segs(pair, P1, E1, nk_tol.dist, nk_tol.cos_ang, 0, 1, -1, -1, 1, ringA, ringB);
    nk_ffx_line_segs(pair, P2, E2, nk_tol.dist, nk_tol.cos_ang, 0, 1, -1, -1, 1, ringA, ringB);
}

int nk_f_cyl_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    if (!pair->segs)
        return 1;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    NK_SRF_ANA *a = nullptr, *b = nullptr;
    if (!nk_ffx_pln_pair_ana(pair, 2, &a, &b, err))
        return 1;
    double P[3], Q[3], R[3], S[3], P2[3], R2[3], T[3];
    const int code = nk_pln_cyl_rel(sB, sA, &b->pln, &a->cyl, nk_tol.dist, P, Q, R, S, P2, R2, T);
    const int same = pair->fA->flipnorm == pair->fB->flipnorm;
    if (code == 3 || code == 4) {
        nk_ffx_tan_ruling(pair, code, 3, a->cyl.sense, P, Q, ringA, ringB);
    } else if (code == 5) {
        nk_ffx_two_rulings(pair, same, P, R, S, R2, ringA, ringB);
    } else if (code == 1 || code == 2) {
        CylPln c{pair, vid, ftol, code, sA->mu == 2, nullptr, a->cyl.A, b->pln.O, b->pln.N,
                 ringA, ringB};
        double ur[2], vr[2];
        nk_srf_domain(sA, ur, vr);
        NK_SPLINE* iso = c.runs_u ? nk_srf_iso(1, vr[0], sA, nullptr) : nk_srf_iso(0, ur[0], sA, nullptr);
        c.circle = iso ? nk_bs_to_crv(iso) : nullptr;
        if (!c.circle)
            return 1;
        nk_ffx_circ_walk(pair, T, b->pln.N, nk_tol.dist, cyl_pln_edge, &c, err);
        nk_free_crv(&c.circle);
    }
    return 1;
}

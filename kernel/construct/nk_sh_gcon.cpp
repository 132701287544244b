// nk_sh_gcon.cpp: whether the two faces that meet at a pair of twin tedges
// join smoothly or at a crease: the continuity code cached in the tedges,
// computed on demand from the faces' normals at the edge's ends and middle,
// and its reset after faces or pairings change.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>

namespace {

// Normals that agree up to sign within this cosine join smoothly.
const double SmoothCos = 1 - 1e-6;

void SetPair(NK_TEDGE* te, int gcon)
{
    te->gcon = gcon;
    if (te->twin) te->twin->gcon = gcon;
}

NK_SURFACE* TedgeSurface(NK_TEDGE* te)
{
    if (!te->owner || !te->owner->owner) return nullptr;
    return te->owner->owner->srf;
}

// The unit normal of srf at the end of te's pedge that meets the edge's
// start (at_end 0) or end (at_end 1): 0, or -1 without a regular normal.
int EndNormal(NK_TEDGE* te, NK_SURFACE* srf, int at_end, double* N)
{
    double dom[2], uv[2], P[3];
    if (!te->pedge || nk_domain(te->pedge, dom) < 0) return -1;
    const bool pedge_end = (at_end != 0) != (te->revedge != 0);
    if ((pedge_end ? nk_eval1_0_l(dom[1], te->pedge, uv) : nk_eval1_0(dom[0], te->pedge, uv)) < 0)
        return -1;
    return nk_srf_pt_norm(uv[0], uv[1], srf, P, N) == 0 ? 0 : -1;
}

// The unit normal of te's surface at the edge point P of parameter tm.
int MiddleNormal(NK_TEDGE* te, NK_SURFACE* srf, double tm, const double* P, double* N, int* err)
{
    double uv[2] = {0, 0};
    bool found = false;
    if (te->e_tol < 10 * std::ldexp(1.0, -52)) {
        int search_err = 0;
        found = nk_pt_on_srf(srf, P, &uv[0], &uv[1], 1e-6, &search_err) != 0;
        if (search_err) *err = search_err;
    }
    if (!found) {
        if (!te->pedge || nk_eval1_0(te->revedge ? -tm : tm, te->pedge, uv) < 0) return -1;
        if (!nk_srf_pt_proj(P, uv, srf)) return -1;
    }
    double S[3];
    return nk_srf_pt_norm(uv[0], uv[1], srf, S, N) == 0 ? 0 : -1;
}

double AbsDot(const double* a, const double* b)
{
    return std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

}  // namespace

int nk_te_gcon(NK_TEDGE* te, int* err)
{
    if (err) *err = 0;
    if (!te) return -1;
    if (te->gcon != -1) return te->gcon;
    return nk_te_gcon_calc(te, err);
}

int nk_te_gcon_calc(NK_TEDGE* te, int* err)
{
    int local = 0;
    if (!err) err = &local;
    *err = 0;
    if (!te) return -1;
    NK_TEDGE* tw = te->twin;
    if (!tw || tw == te) {
        te->gcon = -1;
        return -1;
    }
    NK_CURVE* E = te->edge ? te->edge : tw->edge;
    NK_SURFACE* sa = TedgeSurface(te);
    NK_SURFACE* sb = TedgeSurface(tw);
    double dom[2];
    if (!E || !sa || !sb || nk_domain(E, dom) < 0) {
        SetPair(te, -1);
        return -1;
    }
    for (int at_end = 0; at_end < 2; at_end++) {
        double Na[3], Nb[3];
        if (EndNormal(te, sa, at_end, Na) < 0 || EndNormal(tw, sb, at_end, Nb) < 0) {
            SetPair(te, -1);
            return -1;
        }
        if (AbsDot(Na, Nb) < SmoothCos) {
            SetPair(te, 0);
            return 0;
        }
    }
    const double tm = 0.5 * (dom[0] + dom[1]);
    double P[3], Na[3], Nb[3];
    if (nk_eval1_0(tm, E, P) < 0 || MiddleNormal(te, sa, tm, P, Na, err) < 0 ||
        MiddleNormal(tw, sb, tm, P, Nb, err) < 0) {
        SetPair(te, -1);
        return -1;
    }
    const int gcon = AbsDot(Na, Nb) >= SmoothCos ? 1 : 0;
    SetPair(te, gcon);
    return gcon;
}

int nk_srf_pt_proj(const double* P, double* uv, NK_SURFACE* srf)
{
    if (!P || !uv || !srf || !srf->node0 || !srf->noden) return 0;
    const double lo[2] = {*srf->node0->u, *srf->node0->v};
    const double hi[2] = {*srf->noden->u, *srf->noden->v};
    // Su x Sv below this has no normal to drop P along: 2^-26 for surfaces
    // of unit size and more, on smaller ones the same measured against
    // their size (the square of an area: the fourth power of a length).
    const NK_MMBOX* box = srf->box ? srf->box : nk_ob_box(srf);
    double size2 = box && box->min && box->max ? nk_v_dist_sq(box->min, box->max, 3) : 1.0;
    if (!(size2 < 1.0))
        size2 = 1.0;
    const double least = std::ldexp(1.0, -26) * size2 * size2;
    for (int it = 0; it < 17; it++) {
        double S[3], Su[3], Sv[3];
        if (nk_eval2_1(uv[0], uv[1], srf, S, Su, Sv) < 0) return 0;
        const double N[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                             Su[0] * Sv[1] - Su[1] * Sv[0]};
        const double n2 = N[0] * N[0] + N[1] * N[1] + N[2] * N[2];
        if (!(n2 >= least) || n2 == 0) return 0;
        // P dropped onto the tangent plane at S.
        const double h = ((P[0] - S[0]) * N[0] + (P[1] - S[1]) * N[1] + (P[2] - S[2]) * N[2]) / n2;
        const double Q[3] = {P[0] - h * N[0], P[1] - h * N[1], P[2] - h * N[2]};
        double d[2];
        if (!nk_slv_pt_2vec(Q, S, Su, Sv, d)) return 0;
        for (int k = 0; k < 2; k++) {
            uv[k] += d[k];
            if (uv[k] < lo[k]) uv[k] = lo[k];
            if (uv[k] > hi[k]) uv[k] = hi[k];
        }
        const double q2 = (Q[0] - S[0]) * (Q[0] - S[0]) + (Q[1] - S[1]) * (Q[1] - S[1]) +
                          (Q[2] - S[2]) * (Q[2] - S[2]);
        if (q2 <= 1e-16) return 1;
    }
    return 0;
}

int nk_face_gcon_reset(NK_FACE* face, int keep_paired)
{
    if (!face) return keep_paired;
    NK_BOUNDARY* b = face->bnd0;
    while (b) {
        NK_TEDGE* te = b->te0;
        while (te) {
            if (!keep_paired) {
                SetPair(te, -1);
            } else if (!te->twin) {
                te->gcon = -1;
            }
            te = te->next;
            if (te == b->te0) break;
        }
        b = b->next;
        if (b == face->bnd0) break;
    }
    return keep_paired;
}

void nk_sh_gcon_reset(NK_SHELL* sh, int keep_paired)
{
    if (!sh) return;
    NK_FACE* f = sh->face0;
    while (f) {
        nk_face_gcon_reset(f, keep_paired);
        f = f->next;
        if (f == sh->face0) break;
    }
}

// nk_sh_gcon: whether the faces on the two sides of a twin pair of trimmed
// edges join tangentially, from their normals at the edge's ends and
// middle, cached in both tedges.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

// The cached gcon is 1 for a tangential join, 0 for a crease and -1 for not known. A query returns
// a known value at once; otherwise it compares surface normals at three places and writes one
// answer to both tedges of the pair. The resets put -1 back over a face or shell, so that the next
// query measures again. The normals come from the surfaces alone, so a face's flipnorm plays no
// part.
static NK_SURFACE* te_srf(const NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
}

int nk_te_gcon(NK_TEDGE* te, int* err)
{
    if (!te)
        return -1;
    if (te->gcon != -1)
        return te->gcon;
    return nk_te_gcon_calc(te, err);
}

// Newton-style search: uv holds the start on entry and the foot point on return 1. Each pass drops
// P onto the tangent plane at S and turns the offset from S into a parameter step. uv may have
// moved even when the result is 0.
int nk_srf_pt_proj(const double* P, double* uv, NK_SURFACE* srf)
{
    if (!P || !uv || !srf || !srf->node0 || !srf->noden)
        return 0;
    const double lo[2] = {*srf->node0->u, *srf->node0->v};
    const double hi[2] = {*srf->noden->u, *srf->noden->v};
    const bool pow = srf->stype == NK_POWER || srf->stype == NK_POWER01;
    NK_DRV_GRID1 g;
    NK_DRV_NODE* grid = nk_init_drv_grid1(&g);
    double* S = grid->Pw;
    double* Su = grid->unext->Pw;
    double* Sv = grid->vnext->Pw;
    for (int it = 0; it < 17; ++it) {
        const int rc = pow ? nk_eval_pow_srf_grid(uv[0], uv[1], 1, 1, srf, grid)
                           : nk_eval_srf_d1(uv[0], uv[1], srf, S, Su, Sv);
        if (rc < 0)
            return 0;
        double N[3], W[3], Q[3], d[2];
        nk_v_cross(Su, Sv, N);
        const double nn = nk_v_len_sq(N, 3);
        // Negated so that a NaN fails too; with Su and Sv nearly parallel there is no usable
        // tangent plane to divide by.
        if (!(nn >= nk_tol.sqrt_eps))
            return 0;
        nk_v_sub(P, S, W, 3);
        nk_v_add_sc(P, -nk_v_dot(W, N, 3) / nn, N, Q, 3);
        if (!nk_slv_pt_2vec(Q, S, Su, Sv, d))
            return 0;
        for (int k = 0; k < 2; ++k)
            uv[k] = nk_v_clamp(uv[k] + d[k], lo[k], hi[k]);
        // The distance is squared, so this stops at 1e-8, with the step just taken kept.
        if (nk_v_dist_sq(Q, S, 3) <= 1e-16)
            return 1;
    }
    return 0;
}

static void store(NK_TEDGE* te, NK_TEDGE* tw, int value)
{
    te->gcon = value;
    if (tw)
        tw->gcon = value;
}

// The unit normal of te's surface at the pedge point matching the edge
// parameter t (a pedge end when at_end is 0 or 1, else found from the
// edge point P): 1, or 0 when there is no regular normal.
static int side_normal(NK_TEDGE* te, NK_SURFACE* srf, int at_end, double t, const double* P,
                       double* N)
{
    double dom[2], uv[2], S[3];
    if (nk_domain(te->pedge, dom) != 0)
        return 0;
    if (at_end >= 0) {
        // A reversed tedge's pedge runs against the edge, so edge end 0 is pedge end 1.
        const int end = te->revedge ? 1 - at_end : at_end;
        if (nk_eval_crv_pt(dom[end], te->pedge, uv) < 0)
            return 0;
    } else {
        bool found = false;
        if (te->e_tol < nk_tol.eps10) {
            int err = 0;
            found = nk_pt_on_srf(srf, P, &uv[0], &uv[1], 1e-6, &err) != 0;
        }
        if (!found) {
            // A reversed pedge runs over the negated range: the middle of an edge on [2, 6] is 4,
            // found at -4 on a pedge over [-6, -2]. This point only seeds the projection of P.
            if (nk_eval_crv_pt(te->revedge ? -t : t, te->pedge, uv) < 0 ||
                !nk_srf_pt_proj(P, uv, srf))
                return 0;
        }
    }
    return nk_srf_pt_norm(uv[0], uv[1], srf, S, N) == 0;
}

int nk_te_gcon_calc(NK_TEDGE* te, int* err)
{
    if (err)
        *err = 0;
    if (!te)
        return -1;
    NK_TEDGE* tw = te->twin;
    if (!tw || tw == te) {
        te->gcon = -1;
        return -1;
    }
    NK_CURVE* E = nk_te_edge(te);
    NK_SURFACE* sa = te_srf(te);
    NK_SURFACE* sb = te_srf(tw);
    double dom[2];
    if (!E || !sa || !sb || !te->pedge || !tw->pedge || nk_domain(E, dom) != 0) {
        store(te, tw, -1);
        return -1;
    }
    const double c = 1 - 1e-6;
    const double tm = 0.5 * (dom[0] + dom[1]);
    double P[3];
    if (nk_eval_crv_pt(tm, E, P) < 0) {
        store(te, tw, -1);
        return -1;
    }
    for (int at = 0; at < 3; ++at) {
        double Na[3], Nb[3];
        const int end = at < 2 ? at : -1;
        if (!side_normal(te, sa, end, tm, P, Na) || !side_normal(tw, sb, end, tm, P, Nb)) {
            store(te, tw, -1);
            return -1;
        }
        // The absolute value accepts opposed normals, so -0.9999995 passes. The limit is an angle
        // of about 0.0014 radians.
        if (std::fabs(nk_v_dot(Na, Nb, 3)) < c) {
            store(te, tw, 0);
            return 0;
        }
    }
    store(te, tw, 1);
    return 1;
}

int nk_face_gcon_reset(NK_FACE* face, int keep_paired)
{
    if (!face || !face->bnd0)
        return keep_paired;
    NK_BOUNDARY* b = face->bnd0;
    do {
        if (NK_TEDGE* te = b->te0)
            do {
                NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
                // The twin is cleared too, since both hold one answer. With keep_paired only
                // tedges without a twin, or twinned with themselves, are cleared.
                if (!keep_paired) {
                    te->gcon = -1;
                    if (tw)
                        tw->gcon = -1;
                } else if (!tw) {
                    te->gcon = -1;
                }
                te = te->next;
            } while (te && te != b->te0);
        b = b->next;
    } while (b && b != face->bnd0);
    return keep_paired;
}

void nk_sh_gcon_reset(NK_SHELL* sh, int keep_paired)
{
    if (!sh || !sh->face0)
        return;
    NK_FACE* f = sh->face0;
    do {
        nk_face_gcon_reset(f, keep_paired);
        f = f->next;
    } while (f && f != sh->face0);
}

// nk_shext: closed shells built directly. nk_face_extrude sweeps a lone
// face along a vector into a prism-like solid: the face is the bottom, a
// translated copy the top, and every edge of the face's loops sweeps a side
// face twinned with the bottom, the top and its neighbours.
#include "kernel/nk.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The side-th tedge of a loop.
static NK_TEDGE* loop_te(NK_BOUNDARY* b, int side)
{
    NK_TEDGE* te = b->te0;
    for (int k = 0; k < side; ++k)
        te = te->next;
    return te;
}

// 0 when the face may be swept by V: a lone, ownerless face whose tedges
// have no twins and whose tolerances are small against |V|.
static int sweepable(NK_FACE* f, double L)
{
    if (f->owner || (f->next && f->next != f) || (f->prev && f->prev != f))
        return -1;
    double tol = 1e-6;
    NK_BOUNDARY* b0 = f->bnd0;
    NK_BOUNDARY* b = b0;
    do {
        if (!b || !b->te0)
            return -1;
        NK_TEDGE* te = b->te0;
        do {
            if (te->twin)
                return -1;
            tol = std::max({tol, te->e_tol, te->pe_tol});
            te = te->next;
        } while (te && te != b->te0);
        b = b->next;
    } while (b && b != b0);
    return 2 * tol >= L ? -1 : 0;
}

// The side face swept from the loop tedge H (its copy K in the top face)
// along D by L, flipnorm s, linked at the end of the ring of first. The
// side-1 tedge is returned through *side1, side 3 through *side3.
static NK_FACE* side_face(NK_TEDGE* H, NK_TEDGE* K, const double* D, double L, int s,
                          NK_FACE* first, NK_TEDGE** side1, NK_TEDGE** side3)
{
    NK_SPLINE* C = nk_crv_to_bs(H->edge);
    if (!C)
        return nullptr;
    if (H->revedge)
        nk_bs_rev(C);
    double dom[2];
    NK_SPLINE* B = nk_bs_copy(C, nullptr, nullptr);
    double V[3];
    nk_v_scale(L, D, V, 3);
    NK_SURFACE* R = nullptr;
    if (B && nk_domain(C, dom) == 0 && nk_translate(B, V) == 0)
        R = nk_srf_rul(C, B, 0.0, L, 1);
    nk_bs_free(&C);
    nk_bs_free(&B);
    if (!R)
        return nullptr;
    NK_BOUNDARY* bnd = nk_bld_bnd_srf(R, 0);
    NK_CURVE* edge = nullptr;
    if (bnd) {
        NK_SPLINE* iso = (NK_SPLINE*)nk_split2(R, dom[1], 1);
        edge = iso ? nk_bs_to_crv(iso) : nullptr;
    }
    if (!edge) {
        if (bnd)
            nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        nk_free_srf(&R);
        return nullptr;
    }
    NK_TEDGE* t[4];
    for (int k = 0; k < 4; ++k) {
        t[k] = loop_te(bnd, k);
        t[k]->mono = 1;
        t[k]->e_tol = t[k]->pe_tol = 0;
    }
    t[0]->revedge = H->revedge ? 1 : 0;
    t[0]->gcon = 0;
    t[1]->edge = edge;
    t[1]->revedge = 0;
    t[1]->gcon = -1;
    t[2]->revedge = 1 - t[0]->revedge;
    nk_crv_reparam(t[2]->pedge, -dom[1], -dom[0]);
    t[2]->gcon = 0;
    t[3]->revedge = 1;
    nk_crv_reparam(t[3]->pedge, -L, 0);
    t[3]->gcon = -1;
    nk_set_bnd_box(bnd);
    NK_FACE* f = nk_bld_face(first, nullptr, nullptr, R, s, 0, bnd);
    if (!f) {
        nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        nk_free_srf(&R);
        return nullptr;
    }
    nk_set_face_box(f);
    t[0]->twin = H;
    H->twin = t[0];
    t[2]->twin = K;
    K->twin = t[2];
    H->gcon = K->gcon = 0;
    *side1 = t[1];
    *side3 = t[3];
    return f;
}

NK_SHELL* nk_face_extrude(NK_FACE** face, const double* V)
{
    if (!face || !*face || !V || nk_ob_rec(*face) != NK_FACE_ID)
        return nullptr;
    NK_FACE* f = *face;
    const double L = nk_v_len(V, 3);
    double dom[4], N[3];
    if (!(L > 0) || !std::isfinite(L) || !f->srf || !f->bnd0 || sweepable(f, L) != 0 ||
        nk_domain(f, dom) != 0 ||
        nk_eval2_nrm((dom[0] + dom[2]) / 2, (dom[1] + dom[3]) / 2, f, 1, N) < 0)
        return nullptr;
    if (f->flipnorm)
        nk_v_scale(-1.0, N, N, 3);
    const int s = f->flipnorm ? 0 : 1;
    double D[3];
    nk_v_scale(1.0 / L, V, D, 3);

    NK_FACE* top = (NK_FACE*)nk_copy(f);
    if (!top)
        return nullptr;
    if (nk_translate(top, V) != 0) {
        nk_free_face(&top);
        return nullptr;
    }
    top->flipnorm = f->flipnorm ? 0 : 1;
    // The face and its copy form a ring of two.
    f->next = f->prev = top;
    top->next = top->prev = f;
    *face = nullptr;

    bool ok = true;
    NK_BOUNDARY* b = f->bnd0;
    NK_BOUNDARY* bk = top->bnd0;
    do {
        NK_TEDGE* first_side3 = nullptr;
        NK_TEDGE* last_side1 = nullptr;
        int n = 0;
        NK_TEDGE* H = b->te0;
        NK_TEDGE* K = bk->te0;
        do {
            if (H->edge) {
                NK_TEDGE *s1 = nullptr, *s3 = nullptr;
                if (!side_face(H, K, D, L, s, f, &s1, &s3)) {
                    ok = false;
                    break;
                }
                if (last_side1) {
                    s3->twin = last_side1;
                    last_side1->twin = s3;
                } else {
                    first_side3 = s3;
                }
                last_side1 = s1;
                ++n;
            }
            H = H->next;
            K = K->next;
        } while (H != b->te0);
        if (!ok || n == 0) {
            ok = false;
            break;
        }
        // The first side face of the loop closes on the last one.
        first_side3->twin = last_side1;
        last_side1->twin = first_side3;
        b = b->next;
        bk = bk->next;
    } while (b != f->bnd0);

    if (ok) {
        NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, nk_v_dot(N, D, 3) > 0 ? -1 : 1, f);
        if (sh) {
            nk_set_sh_box(sh);
            return sh;
        }
    }
    // The face was taken; what has been built goes with it.
    nk_free_face_ring(&f);
    return nullptr;
}

// nk_srf_coons: the bilinearly blended (Coons) surface bounded by four
// curves, or by three with the fourth side collapsed to a point. The
// curves may come in any order and orientation: they are arranged into a
// closed loop by matching their end points.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/intersect/nk_srf_grid.h"

#include <utility>

namespace {
struct Side {
    NK_SPLINE* bs = nullptr;
    double S[3] = {0, 0, 0};
    double E[3] = {0, 0, 0};
    void ends()
    {
        nk_bs_end_pt(bs, 0, S);
        nk_bs_end_pt(bs, 1, E);
    }
    void flip()
    {
        nk_bs_flip(bs);
        ends();
    }
};
}  // namespace

static bool same(const double* P, const double* Q)
{
    return nk_q_pt_eq_eps(P, Q, 100.0 * nk_tol.knot, 3) != 0;
}

static void swap_sides(Side& x, Side& y)
{
    std::swap(x, y);
}

// Arranges the copies into the loop a (P00 -> P10), b (P10 -> P11), c
// (P01 -> P11), d (P00 -> P01); c may be missing (three curves). 0, or the
// failing corner's case 1 .. 4.
static int arrange(Side& a, Side& b, Side& c, Side& d)
{
    const bool four = c.bs != nullptr;
    if (!same(a.S, d.S)) {
        if (same(a.S, d.E)) {
            d.flip();
        } else if (four && same(a.S, c.S)) {
            swap_sides(c, d);
        } else if (four && same(a.S, c.E)) {
            c.flip();
            swap_sides(c, d);
        } else if (same(a.S, b.S)) {
            swap_sides(b, d);
        } else if (same(a.S, b.E)) {
            b.flip();
            swap_sides(b, d);
        } else {
            return 1;
        }
    }
    if (!four) {
        // The side at the end of v collapses to the end of d.
        c.bs = nk_bs_line_t(0.0, 1.0, d.E, d.E, 3);
        if (!c.bs)
            return 1;
        c.ends();
    }
    if (!same(a.E, b.S)) {
        if (same(a.E, b.E)) {
            b.flip();
        } else if (same(a.E, c.S)) {
            swap_sides(b, c);
        } else if (same(a.E, c.E)) {
            c.flip();
            swap_sides(b, c);
        } else {
            return 2;
        }
    }
    if (!same(b.E, c.E)) {
        if (same(b.E, c.S))
            c.flip();
        else
            return 3;
    }
    if (!same(c.S, d.E))
        return 4;
    return 0;
}

// Raises the surface's degree in u (dir 0) or v to m, one step at a time.
static NK_SURFACE* raise_to(NK_SURFACE* srf, int dir, int m)
{
    while (srf && (dir == 0 ? srf->mu : srf->mv) < m) {
        NK_SURFACE* up = dir == 0 ? nk_srf_elev_u(srf) : nk_srf_elev_v(srf);
        nk_free_srf(&srf);
        srf = up;
    }
    return srf;
}

NK_SURFACE* nk_srf_coons_sum(NK_SURFACE* R1, NK_SURFACE* R2, NK_SURFACE* Q, NK_SPLINE* A,
                             NK_SPLINE* B)
{
    NK_SURFACE* out = nullptr;
    if (A && B) {
        R1 = raise_to(R1, 1, B->m);
        Q = raise_to(raise_to(Q, 1, B->m), 0, A->m);
        R2 = raise_to(R2, 0, A->m);
    }
    if (A && B && R1 && R2 && Q) {
        nk_srf_add_bs_kns(R1, B, 1);
        nk_srf_add_bs_kns(Q, B, 1);
        nk_srf_add_bs_kns(R2, A, 0);
        nk_srf_add_bs_kns(Q, A, 0);
        NK_SURFACE* T = nk_srf_add_sub(R1, R2, 1);
        out = T ? nk_srf_add_sub(T, Q, 0) : nullptr;
        nk_free_srf(&T);
    }
    nk_free_srf(&R1);
    nk_free_srf(&R2);
    nk_free_srf(&Q);
    return out;
}

NK_SURFACE* nk_srf_coons_bs(NK_SPLINE* a, NK_SPLINE* b, NK_SPLINE* c, NK_SPLINE* d)
{
    NK_SPLINE* in[4] = {a, b, c, d};
    // A missing one of the first three sides is taken from the fourth.
    for (int i = 0; i < 3; ++i)
        if (!in[i]) {
            in[i] = in[3];
            in[3] = nullptr;
        }
    if (!in[0] || !in[1] || !in[2])
        return nullptr;
    if (!in[3]) {
        in[3] = in[2];
        in[2] = nullptr;
    }
    Side s[4];
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        if (!in[i])
            continue;
        if (in[i]->dim != 3 || !(s[i].bs = nk_bs_copy(in[i], nullptr, nullptr))) {
            ok = false;
            continue;
        }
        nk_bs_ext_dom(*s[i].bs->node0->t, *s[i].bs->noden->t, s[i].bs);
        s[i].ends();
    }
    ok = ok && arrange(s[0], s[1], s[2], s[3]) == 0;
    NK_SURFACE* out = nullptr;
    if (ok) {
        for (Side& x : s)
            nk_bs_shift_t(0.0, x.bs);
        NK_SPLINE *A = s[0].bs, *B = s[1].bs, *C = s[2].bs, *D = s[3].bs;
        ok = nk_bs_compat2_eps(A, 1e-8, C, 1e-8) == 0 && nk_bs_compat2_eps(B, 1e-8, D, 1e-8) == 0;
        NK_SURFACE* R1 = nullptr;
        NK_SURFACE* R2 = nullptr;
        NK_SURFACE* Q = nullptr;
        if (ok) {
            const double a0 = *A->node0->t, a1 = *A->noden->t;
            const double b0 = *B->node0->t, b1 = *B->noden->t;
            R1 = nk_srf_rul(A, C, b0, b1, 1);
            R2 = nk_srf_rul(D, B, a0, a1, 0);
            Q = nk_srf_blin(A->node0->Pw, C->node0->Pw, nk_bs_last_pw(A), nk_bs_last_pw(C));
            if (Q) {
                nk_srf_reparam(Q, 0, a0, a1);
                nk_srf_reparam(Q, 1, b0, b1);
            }
        }
        out = nk_srf_coons_sum(R1, R2, Q, A, B);
    }
    for (Side& x : s)
        nk_bs_free(&x.bs);
    if (out) {
        nk_set_srf_poles(out);
        nk_set_srf_form(out);
        nk_set_sbox(out);
    }
    return out;
}

NK_SURFACE* nk_srf_coons(NK_CURVE* a, NK_CURVE* b, NK_CURVE* c, NK_CURVE* d)
{
    NK_CURVE* in[4] = {a, b, c, d};
    NK_SPLINE* bs[4] = {nullptr, nullptr, nullptr, nullptr};
    int given = 0;
    for (int i = 0; i < 4; ++i)
        if (in[i]) {
            ++given;
            bs[i] = nk_crv_to_bs(in[i]);
        }
    NK_SURFACE* out = given >= 3 ? nk_srf_coons_bs(bs[0], bs[1], bs[2], bs[3]) : nullptr;
    for (NK_SPLINE*& x : bs)
        nk_bs_free(&x);
    return out;
}

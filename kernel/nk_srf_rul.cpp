// nk_srf_rul: the ruled surface between two compatible splines, linear
// across, with the ruling's domain given or measured.
#include "kernel/nk.h"

#include <cmath>

// Copies the control points of A and B, weights included, into the two rows of a surface of degree
// one across. A supplies the knots along the curves, so B's knots play no part in the result.
NK_SURFACE* nk_srf_rul(NK_SPLINE* A, NK_SPLINE* B, double t0, double t1, int dir)
{
    if (!A || !B || A->dim != 3 || B->dim != 3 || (dir != 0 && dir != 1) || !A->node0 ||
        !B->node0 || A->m != B->m || (A->rat != 0) != (B->rat != 0))
        return nullptr;
    // Equal t0 and t1 ask for a measured domain. Rulings of length 2, 2, 4 and 4 give L = 3 and
    // the domain [0, 3]; an average within nk_tol.dist falls back to [0, 1].
    if (t0 == t1) {
        // The average length of four rulings inside the domain.
        const double a = *A->node0->t, b = *A->noden->t;
        const double c = *B->node0->t, d = *B->noden->t;
        double L = 0.0;
        for (int i = 1; i <= 4; ++i) {
            double P[3], Q[3];
            nk_eval1_0(a + (b - a) * i / 5.0, A, P);
            nk_eval1_0(c + (d - c) * i / 5.0, B, Q);
            L += nk_v_dist(P, Q, 3) / 4.0;
        }
        t0 = 0.0;
        t1 = L > nk_tol.dist ? L : 1.0;
    }
    const double zero[1] = {0.0}, one[1] = {1.0};
    NK_SPLINE* ruling = nk_bs_line_t(t0, t1, zero, one, 1);
    if (!ruling)
        return nullptr;
    NK_SURFACE* srf = dir == 1 ? nk_bld_srf_knots(3, A, ruling) : nk_bld_srf_knots(3, ruling, A);
    nk_bs_free(&ruling);
    if (!srf)
        return nullptr;
    const int len = 3 + (A->rat ? 1 : 0);
    NK_NODE* p = A->node0;
    NK_NODE* q = B->node0;
    for (int i = 0; p && q && p->Pw && q->Pw; ++i, p = p->next, q = q->next) {
        // The curve index i goes first for dir 1 and second for dir 0, matching the order in which
        // the knot vectors were passed above.
        NK_SNODE* s0 = dir == 1 ? nk_srf_snode_at(srf, i, 0) : nk_srf_snode_at(srf, 0, i);
        NK_SNODE* s1 = dir == 1 ? nk_srf_snode_at(srf, i, 1) : nk_srf_snode_at(srf, 1, i);
        if (!s0 || !s1)
            break;
        nk_v_copy(p->Pw, s0->Pw, len);
        nk_v_copy(q->Pw, s1->Pw, len);
    }
    srf->node = srf->node0;
    nk_set_sbox(srf);
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    return srf;
}

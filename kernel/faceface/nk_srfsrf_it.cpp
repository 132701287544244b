// nk_srfsrf_it: the point where two surfaces and a plane meet, by steps
// along the line where the surfaces' tangent planes cross.
#include "kernel/intersect/nk_span_patch.h"

#include <cmath>

// Position and first partials of a bound surface at its (u, v): 1, else 0.
static int eval_d1(NK_SRFD* rec)
{
    NK_SURFACE* s = rec->srf;
    if (s->stype == NK_POWER || s->stype == NK_POWER01) {
        NK_DRV_NODE* g = rec->grid;
        NK_DRV_GRID1 local;
        // Without a node linked to both a u and a v neighbour, the results go into a temporary
        // grid and are copied out below.
        if (!g || !g->unext || !g->vnext)
            g = nk_init_drv_grid1(&local);
        if (nk_eval_pow_srf_grid(rec->uv[0], rec->uv[1], 1, 1, s, g) < 0)
            return 0;
        // The record's P may be the grid node's own storage; Su and Sv are then taken to be its
        // neighbours' storage too, so nothing is copied.
        if (g->Pw != rec->P) {
            nk_v_copy(g->Pw, rec->P, 3);
            nk_v_copy(g->unext->Pw, rec->Su, 3);
            nk_v_copy(g->vnext->Pw, rec->Sv, 3);
        }
        return 1;
    }
    return nk_eval_srf_d1(rec->uv[0], rec->uv[1], s, rec->P, rec->Su, rec->Sv) >= 0;
}

static int unit_cross(const double* a, const double* b, double* out)
{
    nk_v_cross(a, b, out);
    return nk_v_unit_tol(out, out, 3, nk_tol.eps10);
}

// Returns the step count, 1 to 17, on convergence; 0 for bad input, a failed evaluation, a
// degenerate cross product or no convergence; negative when a solve breaks down.
int nk_srfsrf_iter(NK_SRFD* recA, NK_SRFD* recB, const double* P0, const double* N0, double* X,
                   double tol)
{
    if (!recA || !recB || !recA->srf || !recB->srf || !P0 || !N0 || !X)
        return 0;
    const double tol2 = tol * tol;
    double NA[3], NB[3], L[3], M[3], Xp[3], W[3];
    for (int it = 1; it <= 17; ++it) {
        if (!eval_d1(recA) || !eval_d1(recB))
            return 0;
        if (!unit_cross(recA->Su, recA->Sv, NA) || !unit_cross(recB->Su, recB->Sv, NB) ||
            !unit_cross(NB, NA, L) || !unit_cross(L, NA, M))
            return 0;
        if (recA->N)
            nk_v_copy(NA, recA->N, 3);
        if (recB->N)
            nk_v_copy(NB, recB->N, 3);
        // M lies in A's tangent plane, square to L, so |g| is the sine of the angle between the
        // normals.
        const double g = nk_v_dot(M, NB, 3);
        // Written negated so that a NaN is refused too.
        if (!(std::fabs(g) >= nk_tol.sqrt_eps))
            return -1;
        nk_v_sub(recB->P, recA->P, W, 3);
        // Slides along M onto B's tangent plane: for planes z = 0 and x = 0 with A's point (3, 0,
        // 0), g = -1 and Xp = (0, 0, 0).
        nk_v_add_sc(recA->P, nk_v_dot(W, NB, 3) / g, M, Xp, 3);
        const double h = nk_v_dot(L, N0, 3);
        if (!(std::fabs(h) >= nk_tol.sqrt_eps))
            return -2;
        nk_v_sub(P0, Xp, W, 3);
        // Moving along L stays in both tangent planes.
        nk_v_add_sc(Xp, nk_v_dot(W, N0, 3) / h, L, X, 3);
        double dA[2], dB[2];
        if (!nk_slv_pt_2vec(X, recA->P, recA->Su, recA->Sv, dA) ||
            !nk_slv_pt_2vec(X, recB->P, recB->Su, recB->Sv, dB))
            return -3;
        // Measured before the uv step, so on return P and the partials belong to the previous uv.
        const double eA = nk_v_dist_sq(X, recA->P, 3), eB = nk_v_dist_sq(X, recB->P, 3);
        nk_uv_step_wrap(recA->uv, dA, recA->box, recA->srf);
        nk_uv_step_wrap(recB->uv, dB, recB->box, recB->srf);
        if (eA <= tol2 && eB <= tol2)
            return it;
    }
    return 0;
}

// nk_srfd: a surface bound to the caller's buffers for one point on it,
// the parameter step that wraps periodic directions and stays in a box,
// and the Newton iteration for the foot of a point on the surface.
#include "kernel/nk.h"

#include <cmath>

// Stores the caller's pointers without copying, so the buffers must outlive rec. The grid's nodes
// are pointed at the same P, Su and Sv, so values written through either are seen through both.
void nk_srfd_bind(NK_SURFACE* srf, double* uv, double* P, double* Su, double* Sv, double* N,
                  NK_DRV_NODE* grid, NK_MMBOX* box, NK_SRFD* rec)
{
    rec->srf = srf;
    rec->uv = uv;
    rec->P = P;
    rec->Su = Su;
    rec->Sv = Sv;
    rec->N = N;
    rec->grid = grid;
    rec->box = box;
    if (grid) {
        grid->Pw = P;
        if (grid->unext)
            grid->unext->Pw = Su;
        if (grid->vnext)
            grid->vnext->Pw = Sv;
    }
}

void nk_uv_step_wrap(double* uv, const double* duv, const NK_MMBOX* box, NK_SURFACE* srf)
{
    const double lo[2] = {*srf->node0->u, *srf->node0->v};
    const double hi[2] = {*srf->noden->u, *srf->noden->v};
    const int form[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 2; ++k) {
        double x = uv[k] + duv[k];
        const double period = hi[k] - lo[k];
        // Wraps into [lo, hi): with a domain of 0 to 4, 5 becomes 1 and -1 becomes 3. fmod keeps
        // the sign of its first argument, hence the added period.
        if (form[k] == 2 && period > 0 && std::isfinite(x)) {
            x = std::fmod(x - lo[k], period);
            if (x < 0)
                x += period;
            x += lo[k];
        }
        // Clamping follows the wrap, so a wrapped value outside the box lands on the box's nearer
        // end.
        if (box)
            x = nk_v_clamp(x, box->min[k], box->max[k]);
        else
            x = nk_v_clamp(x, lo[k] - 1e-10, hi[k] + 1e-10);
        uv[k] = x;
    }
}

// Position and first partials at rec's (u, v): 1, or 0 when the
// evaluation fails.
static int eval_d1(NK_SRFD* rec)
{
    NK_SURFACE* s = rec->srf;
    // Power forms are evaluated in a local grid and copied out, so both branches leave their
    // results in rec's buffers.
    if (s->stype == NK_POWER || s->stype == NK_POWER01) {
        NK_DRV_GRID1 g;
        NK_DRV_NODE* o = nk_init_drv_grid1(&g);
        if (nk_eval_pow_srf_grid(rec->uv[0], rec->uv[1], 1, 1, s, o) < 0)
            return 0;
        nk_v_copy(o->Pw, rec->P, 3);
        nk_v_copy(o->unext->Pw, rec->Su, 3);
        nk_v_copy(o->vnext->Pw, rec->Sv, 3);
        return 1;
    }
    return nk_eval_srf_d1(rec->uv[0], rec->uv[1], s, rec->P, rec->Su, rec->Sv) >= 0;
}

// Starts from the guess in rec->uv and overwrites it. Each pass drops P onto the tangent plane at
// the current point, giving Q, and solves Q - rec->P for the step in u and v. Returns the number
// of passes, or 0 on failure.
int nk_srfd_foot(const double* P, NK_SRFD* rec, double* Q, double tol)
{
    if (!P || !rec || !rec->srf || rec->srf->dim != 3 || !rec->srf->node0 || !rec->srf->noden)
        return 0;
    // A tol of zero or less asks for iteration until progress stalls; its size still serves
    // through tol2.
    const bool stall = tol <= 0;
    if (tol > 0)
        tol = std::fmax(tol, 1e-6);
    else if (tol < -1e-6)
        tol = -1e-6;
    const double tol2 = tol * tol;
    double prev = 1e10, dist2 = 0.0, N[3], W[3];
    int converged = 0;
    int it = 0;
    for (it = 1; it <= 17 && !converged; ++it) {
        if (!eval_d1(rec))
            return 0;
        nk_v_cross(rec->Su, rec->Sv, N);
        // Parallel or vanishing partials give no tangent plane; the negated test also rejects NaN.
        if (!(nk_v_len_sq(N, 3) >= nk_tol.eps))
            return 0;
        nk_v_unit(N, 3);
        if (rec->N)
            nk_v_copy(N, rec->N, 3);
        nk_v_sub(P, rec->P, W, 3);
        nk_v_add_sc(P, -nk_v_dot(W, N, 3), N, Q, 3);
        dist2 = nk_v_dist_sq(rec->P, Q, 3);
        // The point is already the foot, and uv, rec->P and Q agree, so no further step or
        // evaluation is needed.
        if (dist2 <= 1e-5 * tol2)
            return it;
        double ab[2];
        if (!nk_slv_pt_2vec(Q, rec->P, rec->Su, rec->Sv, ab))
            return 0;
        nk_uv_step_wrap(rec->uv, ab, rec->box, rec->srf);
        if (dist2 <= tol2) {
            // In stall mode the distance must more than halve to go on: after a dist2 of 4e-14,
            // prev is 1e-14, so 2e-14 stops and 5e-15 continues.
            converged = !stall || dist2 >= prev;
            prev = dist2 / 4;
        }
    }
    // The loop's increment ran once more before its test failed.
    --it;
    if (!converged && !(dist2 <= (nk_v_len(rec->P, 3) + 1) * nk_tol.eps10))
        return 0;
    // The last step moved uv after rec->P was evaluated, so the point, its partials and Q are
    // brought up to date.
    if (!eval_d1(rec))
        return 0;
    nk_v_cross(rec->Su, rec->Sv, N);
    if (nk_v_unit(N, 3)) {
        if (rec->N)
            nk_v_copy(N, rec->N, 3);
        nk_v_sub(P, rec->P, W, 3);
        nk_v_add_sc(P, -nk_v_dot(W, N, 3), N, Q, 3);
    }
    return it;
}

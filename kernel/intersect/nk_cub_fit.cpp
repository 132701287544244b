// nk_cub_fit: intersection curves of two surfaces as rational cubic
// splines of Bezier pieces joined by triple knots. Each piece between two
// chain points is built from its ends, their tangents and one middle
// sample on both surfaces; refinement halves a piece until the spline
// passes within the fitting tolerance through fresh middle samples of its
// halves. Where the end tangents are skew (a space curve) the piece is
// solved to pass through the middle sample along its tangent: its error
// then falls with about the fifth to seventh power of its length, where
// the shape parameters alone gave the third, and a space curve needs far
// fewer pieces (two crossing cones: a quarter).
#include "kernel/intersect/nk_isect_crv.h"

#include <algorithm>
#include <cmath>

namespace {
// Inner control points, weights and the end-tangent case of one piece.
struct Piece {
    double C0[3], C2[3];
    double w0 = 1.0, w1 = 1.0;
    int a = 0;
};
// Storage of a half's middle sample.
struct MidBuf {
    double PM[3], TM[3], uvAm[2], duvAm[2], uvBm[2], duvBm[2], tm;
};
}  // namespace

// The rational cubic P0, P0 + x[0] T0, P1 - x[1] T1, P1 with inner weights
// x[2], x[3] at the parameter x[4] in [0, 1]: its point X and derivative D.
// False when the shape is unusable: an inner point behind its end or
// farther out than twice the chord L, a weight outside [0.01, 100].
static bool rcub_at(const double* x, double L, const double* P0, const double* T0,
                    const double* P1, const double* T1, double* X, double* D)
{
    if (!(x[0] > 0.0 && x[1] > 0.0 && x[0] < 2.0 * L && x[1] < 2.0 * L && x[2] > 0.01 &&
          x[3] > 0.01 && x[2] < 100.0 && x[3] < 100.0 && x[4] > 0.0 && x[4] < 1.0))
        return false;
    double C0[3], C2[3];
    for (int k = 0; k < 3; ++k) {
        C0[k] = P0[k] + x[0] * T0[k];
        C2[k] = P1[k] - x[1] * T1[k];
    }
    const double s = x[4], r = 1.0 - s, w0 = x[2], w1 = x[3];
    const double b[4] = {r * r * r, 3.0 * r * r * s * w0, 3.0 * r * s * s * w1, s * s * s};
    const double db[4] = {-3.0 * r * r, 3.0 * w0 * (r * r - 2.0 * r * s),
                          3.0 * w1 * (2.0 * r * s - s * s), 3.0 * s * s};
    const double W = b[0] + b[1] + b[2] + b[3], dW = db[0] + db[1] + db[2] + db[3];
    const double* Q[4] = {P0, C0, C2, P1};
    for (int k = 0; k < 3; ++k) {
        double n = 0.0, dn = 0.0;
        for (int i = 0; i < 4; ++i)
            n += b[i] * Q[i][k], dn += db[i] * Q[i][k];
        X[k] = n / W;
        D[k] = (dn - X[k] * dW) / W;
    }
    return true;
}

// The residuals of the rational cubic x against the middle sample: its
// point at x[4] less PM, and the parts of its unit tangent there across TM
// (along E1, E2) scaled by the chord L.
static bool rcub_res(const double* x, const double* P0, const double* T0, const double* P1,
                     const double* T1, const double* PM, const double* E1, const double* E2,
                     double L, double* F)
{
    double X[3], D[3];
    if (!rcub_at(x, L, P0, T0, P1, T1, X, D))
        return false;
    const double d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    if (!(d > 0.0))
        return false;
    for (int k = 0; k < 3; ++k)
        F[k] = X[k] - PM[k];
    F[3] = L * (D[0] * E1[0] + D[1] * E1[1] + D[2] * E1[2]) / d;
    F[4] = L * (D[0] * E2[0] + D[1] * E2[1] + D[2] * E2[2]) / d;
    return true;
}

// Where the end tangent lines are skew, the rational cubic that leaves P0
// along T0, arrives at P1 along T1 and passes through the middle sample PM
// along its tangent TM (five conditions on the two inner points' places
// along the tangents, the two inner weights and the parameter of PM),
// found by Newton steps from the piece the shape parameters give (C0, C2,
// w0, w1 in and out). False, with the piece untouched, when the steps do
// not settle within 1e-3 tol or the shape leaves the usable range.
static bool through_mid(const NK_CUB_SEG* seg, double tol, double* C0, double* C2, double* w0,
                        double* w1)
{
    const double *P0 = seg->P0, *P1 = seg->P1, *T0 = seg->T0, *T1 = seg->T1;
    const double L = nk_v_dist(P0, P1, 3);
    double E1[3], E2[3], A[3] = {1.0, 0.0, 0.0};
    if (std::fabs(seg->TM[0]) > 0.6)
        A[0] = 0.0, A[1] = 1.0;
    nk_v_cross(seg->TM, A, E1);
    if (!(L > 0.0) || !nk_v_unit_tol(E1, E1, 3, nk_tol.eps))
        return false;
    nk_v_cross(seg->TM, E1, E2);
    if (!nk_v_unit_tol(E2, E2, 3, nk_tol.eps))
        return false;
    double x[5] = {nk_v_difdot(C0, P0, T0, 3), nk_v_difdot(P1, C2, T1, 3), *w0, *w1, 0.5};
    const double goal = 1e-3 * tol;
    // The Jacobian (difference quotients) is formed again only where the
    // last step did not shrink the residual tenfold.
    double J[5][5], last = 0.0;
    bool have_j = false;
    for (int it = 0; it < 16; ++it) {
        double F[5];
        if (!rcub_res(x, P0, T0, P1, T1, seg->PM, E1, E2, L, F))
            return false;
        const double res =
            std::sqrt(F[0] * F[0] + F[1] * F[1] + F[2] * F[2] + F[3] * F[3] + F[4] * F[4]);
        if (res <= goal) {
            nk_v_add_sc(P0, x[0], T0, C0, 3);
            nk_v_add_sc(P1, -x[1], T1, C2, 3);
            *w0 = x[2], *w1 = x[3];
            return true;
        }
        if (!have_j || res > 0.1 * last) {
            for (int j = 0; j < 5; ++j) {
                double y[5] = {x[0], x[1], x[2], x[3], x[4]}, G[5];
                const double h = 1e-7 * std::max(1.0, std::fabs(x[j]));
                y[j] += h;
                if (!rcub_res(y, P0, T0, P1, T1, seg->PM, E1, E2, L, G))
                    return false;
                for (int k = 0; k < 5; ++k)
                    J[k][j] = (G[k] - F[k]) / h;
            }
            have_j = true;
        }
        last = res;
        double M[5][5], d[5];
        std::copy(&J[0][0], &J[0][0] + 25, &M[0][0]);
        double* rows[5] = {M[0], M[1], M[2], M[3], M[4]};
        if (!nk_slv_lin(rows, F, d, 5))
            return false;
        for (int j = 0; j < 5; ++j)
            x[j] -= d[j];
    }
    return false;
}

// The piece construction: end-tangent case, middle sample, shape
// parameters, kind and inner points. chord: parametrise by the chord (new
// pieces; halves keep their parameters). 0 when the middle sample failed.
static int build_piece(NK_SRFD* recA, NK_SRFD* recB, NK_CUB_SEG* seg, double ftol, bool chord,
                       Piece* pc, int* err)
{
    pc->a = nk_conic_tan_3d(seg->P0, seg->T0, seg->P1, seg->T1, pc->C0, pc->C2);
    double mid[3], dir[3];
    if (!nk_chord_mid_dir(seg->P0, pc->C0, pc->C2, seg->P1, pc->a, mid, dir))
        return 0;
    if (!nk_cub_mid_sample(mid, dir, recA, recB, seg, err) || (err && *err))
        return 0;
    if (chord)
        nk_cub_chord_par(seg);
    double first = 0.5, second = 0.5;
    int ok = 0;
    if (pc->a == 1)
        ok = nk_conic_rho(seg->P0, pc->C0, seg->P1, seg->PM, &first);
    if (pc->a != 1 || !ok) {
        second = 0.5;
        ok = nk_seg_cross_t(pc->C0, pc->C2, 2, mid, seg->PM, ftol, &first, &second);
    }
    nk_cub_kind_line(pc->a, ok, seg, ftol);
    nk_cub_shape_pts(first, second, seg->P0, pc->C0, pc->C2, seg->P1, &pc->w0, &pc->w1);
    if (seg->kind == 3 && through_mid(seg, ftol, pc->C0, pc->C2, &pc->w0, &pc->w1))
        seg->kind = 4;
    return 1;
}

void nk_cub_set_cp(NK_NODE* nd, const double* P, double w)
{
    nk_v_copy(P, nd->Pw, 3);
    nd->Pw[3] = w;
}

// A new node after prev (before prev's successor) holding (P, w) and cell.
static NK_NODE* new_node(NK_NODE* prev, const double* P, double w, NK_KNOT* cell)
{
    double* Pw = (double*)nk_mem_alloc(4 * sizeof(double));
    if (!Pw)
        return nullptr;
    NK_NODE* nd = nk_bld_node(prev->next, prev, Pw, cell);
    if (!nd) {
        nk_mem_free((void**)&Pw, 4 * sizeof(double));
        return nullptr;
    }
    nk_cub_set_cp(nd, P, w);
    return nd;
}

NK_NODE* nk_cub_add_three(NK_NODE* prev, double t, const double* A, double wa, const double* B,
                          double wb, const double* C)
{
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (!cell)
        return nullptr;
    *cell = t;
    NK_NODE* n1 = new_node(prev, A, wa, cell);
    NK_NODE* n2 = n1 ? new_node(n1, B, wb, cell) : nullptr;
    NK_NODE* n3 = n2 ? new_node(n2, C, 1.0, cell) : nullptr;
    if (!n3) {
        // Unlink what was made; the cell goes with the last node freed.
        NK_NODE* made[2] = {n2, n1};
        for (NK_NODE* m : made)
            if (m) {
                m->t = nullptr;
                nk_free_node(&m, 4);
            }
        nk_mem_free((void**)&cell, sizeof(NK_KNOT));
        return nullptr;
    }
    return n1;
}

NK_SPLINE* nk_cub_seg_first(NK_SRFD* recA, NK_SRFD* recB, NK_CUB_SEG* seg, double ftol,
                            int* err)
{
    Piece pc;
    if (!build_piece(recA, recB, seg, ftol, true, &pc, err))
        return nullptr;
    return nk_bs_rcub_bez(seg->P0, pc.C0, pc.C2, seg->P1, pc.w0, pc.w1, *seg->t0, *seg->t1, 3);
}

int nk_cub_seg_append(NK_SPLINE* bs, NK_SRFD* recA, NK_SRFD* recB, NK_CUB_SEG* seg, double ftol,
                      int* err)
{
    if (!bs || bs->m != 3 || bs->rat != 1 || bs->dim != 3 || !bs->noden || !bs->noden->t)
        return 0;
    Piece pc;
    if (!build_piece(recA, recB, seg, ftol, true, &pc, err))
        return 0;
    const double l = *bs->noden->t;
    const double D = *seg->t1 - *seg->t0;
    *seg->t0 = l;
    *seg->tm = l + D / 2.0;
    *seg->t1 = l + D;
    NK_NODE* last = nk_bs_last_node(bs);
    if (!last)
        return 0;
    NK_NODE* first = nk_cub_add_three(last, *seg->t1, pc.C0, pc.w0, pc.C2, pc.w1, seg->P1);
    if (!first) {
        nk_err_hook(0, 1, 904, 2, err);
        return 0;
    }
    bs->node = last;
    bs->noden = first;
    bs->n += 3;
    return 1;
}

// Binds a half's middle-sample slots to its buffer.
static void bind_mid(NK_CUB_SEG* h, MidBuf* m)
{
    nk_cub_mid_bind_m(m->PM, m->TM, m->uvAm, m->duvAm, m->uvBm, m->duvBm, &m->tm, h);
}

// Whether the spline crosses the plane through the half's middle sample
// within 0.8 ftol of it.
static bool half_close(NK_SPLINE* bs, const NK_CUB_SEG* h, double ftol, double frac)
{
    NK_NODE* keep = bs->node;
    double t = *h->tm, X[3];
    const int n = nk_bs_plane_newton(bs, &t, h->PM, h->TM, X, 0.01 * nk_tol.dist);
    bs->node = keep;
    return n > 0 && nk_v_dist(X, h->PM, 3) <= frac * ftol;
}

int nk_cub_seg_try2(NK_SPLINE* bs, int kind, NK_CUB_SEG* h1, NK_CUB_SEG* h2, NK_SRFD* recA,
                    NK_SRFD* recB, double ftol, int* err)
{
    Piece p1, p2;
    if (!build_piece(recA, recB, h1, ftol, false, &p1, err) ||
        !build_piece(recA, recB, h2, ftol, false, &p2, err))
        return -1;
    NK_NODE* D = bs->node;
    NK_NODE* E = D ? D->next : nullptr;
    if (!E || !E->next || !E->next->next)
        return -1;
    if (kind == 1 && h1->kind == 1 && h2->kind == 1) {
        // Straight: inner points at thirds of the chord along the tangents.
        const double I = 0.3333333333 * nk_v_dist(h1->P0, h2->P1, 3);
        double Q[3];
        nk_v_add_sc(h1->P0, I, h1->T0, Q, 3);
        nk_cub_set_cp(E, Q, 1.0);
        nk_v_sub_sc(h2->P1, I, h2->T1, Q, 3);
        nk_cub_set_cp(E->next, Q, 1.0);
        return 1;
    }
    const double frac = kind == 4 ? 0.1 : 0.8;
    if (kind > 1 && half_close(bs, h1, ftol, frac) && half_close(bs, h2, ftol, frac))
        return 1;
    // Replace the piece by its two halves around the middle sample.
    if (!nk_cub_add_three(D, *h1->t1, p1.C0, p1.w0, p1.C2, p1.w1, h1->P1)) {
        nk_err_hook(0, 1, 904, 2, err);
        return -1;
    }
    nk_cub_set_cp(E, p2.C0, p2.w0);
    nk_cub_set_cp(E->next, p2.C2, p2.w1);
    bs->n += 3;
    return 0;
}

int nk_cub_seg_refine(int depth, NK_SPLINE* bs, NK_SRFD* recA, NK_SRFD* recB, double ftol,
                      NK_CUB_SEG* seg, int* err)
{
    if (depth >= 17 || !bs || !bs->node || !bs->node->next)
        return 0;
    NK_NODE* S = bs->node;
    NK_NODE* succ = S->next;
    NK_CUB_SEG h1 = {}, h2 = {};
    MidBuf m1, m2;
    nk_cub_seg_halve(seg, &h1, &h2);
    bind_mid(&h1, &m1);
    bind_mid(&h2, &m2);
    m1.tm = (*seg->t0 + *seg->tm) / 2.0;
    m2.tm = (*seg->tm + *seg->t1) / 2.0;
    const int r = nk_cub_seg_try2(bs, seg->kind, &h1, &h2, recA, recB, ftol, err);
    if ((err && *err) || r < 0)
        return 0;
    if (r == 1)
        return 1;
    bs->node = S;
    if (!nk_cub_seg_refine(depth + 1, bs, recA, recB, ftol, &h1, err))
        return 0;
    bs->node = succ->prev;
    const int ok = nk_cub_seg_refine(depth + 1, bs, recA, recB, ftol, &h2, err);
    return (err && *err) ? 0 : ok;
}

// nk_zero_drv: scalar functions on surfaces whose zero sets are curves:
// Bernstein arithmetic on one-span Bezier patches (differences, products,
// the normal patch) and the builders of the plane section, the silhouette
// and the isocline (reflection line) functions.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_zero_trace.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_zero_curves.h"
#include "kernel/intersect/nk_srf_grid.h"

#include <cmath>
#include <vector>

namespace {

// Coordinates of a control point, the weight counted.
int coords(const NK_SURFACE* S)
{
    return S->dim + (S->ratu || S->ratv ? 1 : 0);
}

// The (mu + 1) x (mv + 1) control points of a one-span patch, (i, j) at
// j (mu + 1) + i; empty when the grid is short.
std::vector<double*> grid(const NK_SURFACE* S)
{
    std::vector<double*> g;
    if (!S || !S->node0)
        return g;
    NK_SNODE* row = S->node0;
    for (int j = 0; j <= S->mv; ++j, row = row ? row->vnext : nullptr)
        for (NK_SNODE* nd = row; (int)g.size() < (j + 1) * (S->mu + 1); nd = nd->unext) {
            if (!nd || !nd->Pw)
                return {};
            g.push_back(nd->Pw);
        }
    return g;
}

// A new one-span patch of dim coordinates (plus a weight when rational) on
// [0, 1] x [0, 1], every coordinate zero.
NK_SURFACE* new_patch(int dim, int mu, int mv, int ratu, int ratv)
{
    NK_SURFACE* R = nk_bld_srf(dim, 0, mu, mv, 1, 1, ratu, ratv, 0, 0);
    if (!R)
        return nullptr;
    if (!nk_srf_unif_kn_u(R) || !nk_srf_unif_kn_v(R)) {
        nk_free_srf(&R);
        return nullptr;
    }
    const double zero[NK_MAX_DIM + 1] = {};
    nk_bez_fill(R, zero);
    return R;
}

// Difference patch along u (along_u) or v: the missing degree factor
// scales every value alike and leaves the zero sets alone.
NK_SURFACE* diff(NK_SURFACE* S, bool along_u)
{
    const std::vector<double*> P = grid(S);
    if (P.empty())
        return nullptr;
    const int m = along_u ? S->mu : S->mv;
    const int mu = along_u ? std::max(S->mu - 1, 1) : S->mu;
    const int mv = along_u ? S->mv : std::max(S->mv - 1, 1);
    NK_SURFACE* D = new_patch(S->dim, mu, mv, S->ratu, S->ratv);
    const std::vector<double*> Q = grid(D);
    if (Q.empty()) {
        nk_free_srf(&D);
        return nullptr;
    }
    const int c = coords(S), nu = S->mu + 1;
    for (int j = 0; j <= mv; ++j)
        for (int i = 0; i <= mu; ++i) {
            // With degree 1 the single difference fills both rows.
            const int a = m > 1 ? (along_u ? i : j) : 0;
            const double* p0 = along_u ? P[(size_t)(j * nu + a)] : P[(size_t)(a * nu + i)];
            const double* p1 = along_u ? P[(size_t)(j * nu + a + 1)] : P[(size_t)((a + 1) * nu + i)];
            nk_v_sub(p1, p0, Q[(size_t)(j * (mu + 1) + i)], c);
        }
    return D;
}

// A 3-D product patch of the given degrees, zero.
NK_SURFACE* product3(int mu, int mv)
{
    return new_patch(3, mu, mv, 0, 0);
}

// The cross product of two 3-D patches into the product patch N.
void cross_into(NK_SURFACE* A, NK_SURFACE* B, NK_SURFACE* N)
{
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        nk_bez_mul_add(A, j, B, k, 1.0, N, i);
        nk_bez_mul_add(A, k, B, j, -1.0, N, i);
    }
}

bool is_patch(const NK_SURFACE* S)
{
    return S && nk_ob_rec(S) == NK_SURFACE_ID && S->dim == 3 && S->nu == 1 && S->nv == 1 &&
           S->node0 && S->noden;
}

// S itself, or for plain rational points a homogeneous copy (the caller's):
// the arithmetic below reads the weight as the fourth polynomial.
NK_SURFACE* as_hom(NK_SURFACE* S)
{
    if (S->ratu != 1 && S->ratv != 1)
        return S;
    NK_SURFACE* H = nk_srf_copy(S, nullptr);
    if (H)
        nk_srf_to_hom(H);
    return H;
}

void free_copy(NK_SURFACE* H, NK_SURFACE* S)
{
    if (H != S)
        nk_free_srf(&H);
}

}  // namespace

void nk_bez_fill(NK_SURFACE* S, const double* v)
{
    if (!S || !v)
        return;
    const int c = coords(S);
    for (double* p : grid(S))
        nk_v_copy(v, p, c);
}

NK_SURFACE* nk_bez_dot(NK_SURFACE* S, const double* v)
{
    const std::vector<double*> P = grid(S);
    if (P.empty() || !v)
        return nullptr;
    NK_SURFACE* R = new_patch(1, S->mu, S->mv, 0, 0);
    const std::vector<double*> Q = grid(R);
    if (Q.empty()) {
        nk_free_srf(&R);
        return nullptr;
    }
    for (size_t k = 0; k < P.size(); ++k)
        Q[k][0] = nk_v_dot(P[k], v, coords(S));
    return R;
}

NK_SURFACE* nk_bez_diff_u(NK_SURFACE* S)
{
    return S ? diff(S, true) : nullptr;
}

NK_SURFACE* nk_bez_diff_v(NK_SURFACE* S)
{
    return S ? diff(S, false) : nullptr;
}

void nk_bez_mul_add(NK_SURFACE* A, int ia, NK_SURFACE* B, int ib, double x, NK_SURFACE* R, int ir)
{
    if (!A || !B || !R || R->mu != A->mu + B->mu || R->mv != A->mv + B->mv || ir < 0 ||
        ir >= coords(R))
        return;
    const std::vector<double*> PA = grid(A), PB = grid(B), PR = grid(R);
    if (PA.empty() || PB.empty() || PR.empty())
        return;
    const int pA = A->mu, qA = A->mv, pB = B->mu, qB = B->mv;
    const bool oneA = ia >= coords(A) || ia < 0, oneB = ib >= coords(B) || ib < 0;
    for (int j = 0; j <= qA; ++j)
        for (int i = 0; i <= pA; ++i) {
            const double a = oneA ? 1.0 : PA[(size_t)(j * (pA + 1) + i)][ia];
            const double ca = x * a * nk_v_binom(pA, i) * nk_v_binom(qA, j);
            for (int l = 0; l <= qB; ++l)
                for (int k = 0; k <= pB; ++k) {
                    const double b = oneB ? 1.0 : PB[(size_t)(l * (pB + 1) + k)][ib];
                    const double w = nk_v_binom(pB, k) * nk_v_binom(qB, l) /
                                     (nk_v_binom(pA + pB, i + k) * nk_v_binom(qA + qB, j + l));
                    PR[(size_t)((j + l) * (pA + pB + 1) + i + k)][ir] += ca * w * b;
                }
        }
}

NK_SURFACE* nk_bez_normal(NK_SURFACE* S0)
{
    NK_SURFACE* S = is_patch(S0) ? as_hom(S0) : nullptr;
    if (!S)
        return nullptr;
    NK_SURFACE* Su = nk_bez_diff_u(S);
    NK_SURFACE* Sv = nk_bez_diff_v(S);
    if (Su && Sv && (S->ratu || S->ratv)) {
        // The numerators of the rational partials: w Xu - wu X, w Xv - wv X.
        NK_SURFACE* D[2] = {Su, Sv};
        for (NK_SURFACE*& d : D) {
            NK_SURFACE* h = product3(d->mu + S->mu, d->mv + S->mv);
            if (h)
                for (int i = 0; i < 3; ++i) {
                    nk_bez_mul_add(d, i, S, 3, 1.0, h, i);
                    nk_bez_mul_add(d, 3, S, i, -1.0, h, i);
                }
            nk_free_srf(&d);
            d = h;
        }
        Su = D[0];
        Sv = D[1];
    }
    NK_SURFACE* N = Su && Sv ? product3(Su->mu + Sv->mu, Su->mv + Sv->mv) : nullptr;
    if (N)
        cross_into(Su, Sv, N);
    nk_free_srf(&Su);
    nk_free_srf(&Sv);
    free_copy(S, S0);
    return N;
}

NK_SURFACE* nk_zero_fn_isocline(NK_SURFACE* S, void* data)
{
    const NK_ZERO_ISOCLINE* d = (const NK_ZERO_ISOCLINE*)data;
    if (!is_patch(S) || !d || !d->a || !d->b || !d->c || !std::isfinite(*d->c))
        return nullptr;
    double A[3], B[3];
    int fa = 0, fb = 0;
    nk_v_unit_axis(d->a, A, 3, &fa);
    nk_v_unit_axis(d->b, B, 3, &fb);
    if (fa == -1 || fb == -1 || !std::isfinite(A[0] + A[1] + A[2] + B[0] + B[1] + B[2]))
        return nullptr;
    NK_SURFACE* N = nk_bez_normal(S);
    NK_SURFACE* R = N ? new_patch(1, 2 * N->mu, 2 * N->mv, 0, 0) : nullptr;
    NK_SURFACE* NA = R ? nk_bez_dot(N, A) : nullptr;
    NK_SURFACE* NB = NA ? nk_bez_dot(N, B) : nullptr;
    if (NB) {
        nk_bez_mul_add(NA, 0, NB, 0, 2.0, R, 0);
        const double k = nk_v_dot(A, B, 3) + *d->c;
        for (int i = 0; i < 3; ++i)
            nk_bez_mul_add(N, i, N, i, -k, R, 0);
        nk_ob_rebox(R);
    } else {
        nk_free_srf(&R);
    }
    nk_free_srf(&N);
    nk_free_srf(&NA);
    nk_free_srf(&NB);
    return R;
}

NK_SURFACE* nk_zero_fn_silhouette(NK_SURFACE* S0, void* data)
{
    const NK_ZERO_SILHOUETTE* d = (const NK_ZERO_SILHOUETTE*)data;
    NK_SURFACE* S = is_patch(S0) && d ? as_hom(S0) : nullptr;
    // T is the normal patch (for a rational S the numerator of the rational
    // normal, the weight times it); it vanishes nowhere the normal exists.
    NK_SURFACE* T = S ? nk_bez_normal(S) : nullptr;
    NK_SURFACE* R = nullptr;
    if (T && !S->ratu && !S->ratv && d->w == 0.0) {
        R = nk_bez_dot(T, d->V);
    } else if (T) {
        // R = T . (w_S V - w X), w_S S's weight (1 when not rational) and X
        // its first three (homogeneous) coordinates: T . (V - w S) times w_S.
        R = new_patch(1, T->mu + S->mu, T->mv + S->mv, 0, 0);
        for (int i = 0; R && i < 3; ++i) {
            nk_bez_mul_add(T, i, S, 3, d->V[i], R, 0);
            if (d->w != 0.0)
                nk_bez_mul_add(T, i, S, i, -d->w, R, 0);
        }
    }
    if (R)
        nk_ob_rebox(R);
    nk_free_srf(&T);
    if (S)
        free_copy(S, S0);
    return R;
}

NK_SURFACE* nk_zero_plane(NK_SURFACE* srf, void* data)
{
    const NK_ZERO_PLANE* d = (const NK_ZERO_PLANE*)data;
    if (!srf || nk_ob_rec(srf) != NK_SURFACE_ID || srf->dim != 3 || !d || !srf->node0)
        return nullptr;
    NK_SURFACE* R = nk_bld_srf(1, 0, srf->mu, srf->mv, srf->nu, srf->nv, 0, 0, srf->formu,
                               srf->formv);
    if (!R)
        return nullptr;
    if (!nk_srf_copy_kn_u(srf, R) || !nk_srf_copy_kn_v(srf, R)) {
        nk_free_srf(&R);
        return nullptr;
    }
    const double h = nk_v_dot(d->N, d->P, 3);
    const int rat = srf->ratu == -1 || srf->ratv == -1 ? -1 : (srf->ratu || srf->ratv) ? 1 : 0;
    // Both grids have one shape: walk them side by side from their first
    // nodes; the points start at node0's column and row.
    NK_SNODE* a = nk_srf_side_snode(srf, 0, 0);
    NK_SNODE* b = nk_srf_side_snode(R, 0, 0);
    for (; a && b; a = a->vnext, b = b->vnext)
        for (NK_SNODE *p = a, *q = b; p && q; p = p->unext, q = q->unext) {
            if (!p->Pw || !q->Pw)
                continue;
            const double w = rat ? p->Pw[3] : 1.0;
            // N . Xw - (N . P) w for homogeneous points, w (N . X - N . P)
            // for plain rational ones.
            q->Pw[0] = rat == 1 ? w * (nk_v_dot(d->N, p->Pw, 3) - h) : nk_v_dot(d->N, p->Pw, 3) - h * w;
        }
    nk_ob_rebox(R);
    return R;
}

// ---- the zero-set drivers ------------------------------------------------------

namespace {

// The header's surface replaced by a rational homogeneous copy; the
// original back in *keep. False when the copy fails.
bool swap_in_copy(NK_SURFACE** slot, NK_SURFACE** keep)
{
    *keep = *slot;
    NK_SURFACE* cp = *keep ? nk_srf_copy(*keep, nullptr) : nullptr;
    if (!cp)
        return false;
    nk_srf_to_rat(cp);
    nk_srf_to_hom(cp);
    *slot = cp;
    return true;
}

// An open curve whose first and last control points agree (homogeneous
// coordinates within the distance tolerance) is closed. One whose splines
// do not meet (form -1: a piece of its chain could not be fitted) stays
// so: its ends meeting would not close its gap.
void close_if_ends_meet(NK_CURVE* crv)
{
    if (!crv || !crv->bs0 || crv->form != 0)
        return;
    NK_SPLINE* a = crv->bs0;
    NK_SPLINE* b = crv->bs0->prev ? crv->bs0->prev : crv->bs0;
    NK_NODE* na = a->node0;
    NK_NODE* nb = nk_bs_last_node(b);
    if (!na || !nb || !na->Pw || !nb->Pw)
        return;
    auto hom = [](const NK_SPLINE* bs, const double* Pw, double* out) {
        const double w = bs->rat ? Pw[bs->dim] : 1.0;
        for (int k = 0; k < 3; ++k)
            out[k] = bs->rat > 0 ? Pw[k] * w : Pw[k];
        out[3] = w;
    };
    double A[4], B[4];
    hom(a, na->Pw, A);
    hom(b, nb->Pw, B);
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(A[k] - B[k]) <= nk_tol.dist))
            return;
    crv->form = 1;
}

}  // namespace

int nk_zero_set_3d_run(NK_XSS_HEADER* hdr, int mode, int* err)
{
    nk_zero_lost_reset();
    if (nk_zero_cells_init(hdr) != 0) {
        nk_zero_cells_free();
        nk_err_hook(0, 1, 904, 2, err);
        return *err;
    }
    if (nk_zero_resolve(hdr) != 0)
        nk_err_hook(0, 2, 904, 2, err);
    if (!*err)
        nk_zero_fit_branches(hdr, mode, err);
    nk_zero_cells_free();
    return *err;
}

int nk_zero_set_3d(NK_XSS_3D_HEADER* xss3d, NK_ZERO_FN fn, void* data, int mode, int* err)
{
    int e_local = 0;
    err = err ? err : &e_local;
    *err = 0;
    if (!xss3d)
        return 0;
    NK_SURFACE* keep = nullptr;
    if (!fn || !swap_in_copy(&xss3d->srfB, &keep)) {
        nk_err_hook(0, 1, 904, 2, err);
        return *err;
    }
    NK_ZERO_FUNC zf = {fn, data};
    NK_XSS_HEADER hdr = {};
    hdr.srfA = (NK_SURFACE*)(void*)&zf;
    hdr.srfB = xss3d->srfB;
    hdr.eps = hdr.ftol = xss3d->ftol;
    nk_zero_set_3d_run(&hdr, mode, err);
    if (!*err) {
        // The curves move into the 3-D header; the surfaces of the local
        // header are not read there.
        hdr.srfA = nullptr;
        nk_xss_results(xss3d, &hdr, 1);
        if (xss3d->x_crvs && xss3d->x_crvs->crvs0) {
            NK_CRVS* c = xss3d->x_crvs->crvs0;
            do {
                if (nk_ob_rec(c->crv) == 12)
                    close_if_ends_meet((NK_CURVE*)c->crv);
                c = c->next;
            } while (c && c != xss3d->x_crvs->crvs0);
        }
    }
    hdr.srfA = nullptr;
    nk_xss_free_segs(&hdr);
    nk_free_srf(&xss3d->srfB);
    xss3d->srfB = keep;
    return *err;
}

int nk_zero_set_eps_run(NK_XSS_HEADER* xss, int mode, int* err)
{
    nk_zero_lost_reset();
    if (nk_zero_cells_init(xss) != 0) {
        nk_zero_cells_free();
        nk_err_hook(0, 1, 904, 2, err);
        return *err;
    }
    if (nk_zero_resolve(xss) != 0)
        nk_err_hook(0, 2, 904, 2, err);
    if (!*err) {
        // The face's trimming reads a curve's closure from its form: the
        // parameter curve, whose ends meet only within the fit's
        // tolerance, takes its space curve's.
        nk_zero_psegs_to_csegs(xss, mode, err);
        for (NK_XSS_CSEG* c = xss->cseg0; c; c = c->next) {
            if (c->crv && c->pcrvA) c->pcrvA->form = c->crv->form;
            if (c->next == xss->cseg0) break;
        }
    }
    nk_zero_cells_free();
    return *err;
}

int nk_zero_set_eps(NK_XSS_HEADER* xss, NK_ZERO_FN fn, void* data, int mode, int* err)
{
    int e_local = 0;
    err = err ? err : &e_local;
    *err = 0;
    if (!xss)
        return 0;
    NK_SURFACE* keep = nullptr;
    if (!fn || !swap_in_copy(&xss->srfB, &keep)) {
        nk_err_hook(0, 1, 904, 2, err);
        return *err;
    }
    NK_ZERO_FUNC zf = {fn, data};
    xss->srfA = (NK_SURFACE*)(void*)&zf;
    xss->pseg0 = nullptr;
    xss->cseg0 = nullptr;
    xss->refpt0 = nullptr;
    nk_zero_set_eps_run(xss, mode, err);
    xss->srfA = nullptr;
    nk_free_srf(&xss->srfB);
    xss->srfB = keep;
    return *err;
}

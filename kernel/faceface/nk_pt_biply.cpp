// nk_pt_biply: the foot point of a point on one Bezier patch within a
// tolerance, by Newton iteration on the patch's power-basis form started
// from side results or from a search down the patch's sub-patch box tree,
// and the oriented bounding slabs of patches with their point, slab and
// capsule tests.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

// ---- oriented slabs ------------------------------------------------------------

double* nk_bip_obox_new()
{
    double* b = (double*)nk_mem_alloc(sizeof(double) * NK_OBOX_LEN);
    if (b)
        std::fill(b, b + NK_OBOX_LEN, 0.0);
    return b;
}

void nk_bip_obox_free(double** box)
{
    nk_mem_free((void**)box, sizeof(double) * NK_OBOX_LEN);
}

// Writes the slab as a base corner in 0..2, unit directions U, V and normal N in 3..11, the side
// lengths along U and V in 12 and 13, half the thickness in 14 and a flatness measure in 15. Each
// path returns 0, so a failure shows only through err, and the early exits for bad input or a
// failed copy leave box untouched.
int nk_bip_obox(NK_SURFACE* patch, double* box, int* err)
{
    if (!patch || !box || !patch->node0 || !patch->noden || patch->dim != 3) {
        if (err && !*err)
            nk_err_hook(0, 2, 904, 2, err);
        return 0;
    }
    if (nk_q_srf_prc(patch)) {
        // A measure of 1.0 is above the 0.1 limit in search_node, so such a slab is not taken for
        // flat.
        if (nk_srf_prc_frame(patch, box) != 0)
            box[15] = 1.0;
        return 0;
    }
    const double e = 0.001 * nk_tol.dist;
    NK_SURFACE* plain = patch;
    // The extents are measured on plain points, so a homogeneous patch is converted in a private
    // copy. The caller's patch keeps its form, and the copy must be freed before returning.
    if (patch->ratu == -1 || patch->ratv == -1) {
        plain = nk_srf_bez_new(patch->mu, patch->mv, 1, 1, patch->dim);
        if (!plain || !nk_srf_copy(patch, plain)) {
            nk_srf_bez_free(&plain);
            if (err && !*err)
                nk_err_hook(0, 1, 904, 2, err);
            return 0;
        }
        nk_srf_to_nonhom(plain);
    }
    const double um = (*plain->node0->u + *plain->noden->u) / 2;
    const double vm = (*plain->node0->v + *plain->noden->v) / 2;
    double S[3] = {0, 0, 0}, Su[3] = {0, 0, 0}, Sv[3] = {0, 0, 0};
    double U[3], V[3], N[3];
    nk_srf_find_span(um, vm, plain);
    nk_eval_srf_d1(um, vm, plain, S, Su, Sv);
    const double lu = nk_v_len(Su, 3), lv = nk_v_len(Sv, 3);
    bool framed = false;
    // U and V follow the two partials at the middle and need not be perpendicular; N is normal to
    // both. Nearly parallel partials give a cross product shorter than e, which would make N
    // meaningless, so they go to the fallback.
    if (lu >= e && lv >= e) {
        nk_v_scale(1 / lu, Su, U, 3);
        nk_v_scale(1 / lv, Sv, V, 3);
        nk_v_cross(U, V, N);
        const double ln = nk_v_len(N, 3);
        if (ln >= e) {
            nk_v_scale(1 / ln, N, N, 3);
            framed = true;
        }
    }
    if (!framed) {
        // A frame about the partial that does not vanish, else the axes.
        if (lu > e) {
            nk_v_frame(Su, U, V, N);
        } else if (lv > e) {
            nk_v_frame(Sv, V, N, U);
        } else {
            nk_v_set3(U, 1, 0, 0);
            nk_v_set3(V, 0, 1, 0);
            nk_v_set3(N, 0, 0, 1);
        }
    }
    // Dual axes give the oblique coordinates along U and V.
    double DU[3], DV[3], X[3];
    // DU is perpendicular to V and N and scaled so that DU.U is 1; DV likewise for V. With U =
    // (1,0,0) and V = (0.6,0.8,0), DU is (1,-0.75,0) and DV is (0,1.25,0), so X = (1.6,0.8,0)
    // gives x = 1 and y = 1, which is U + V again.
    nk_v_cross(N, V, DU);
    nk_v_scale(1 / nk_v_dot(DU, U, 3), DU, DU, 3);
    nk_v_cross(N, U, DV);
    nk_v_scale(1 / nk_v_dot(DV, V, 3), DV, DV, 3);
    // Starting the extremes at zero keeps S, the origin of these coordinates, inside the slab.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0, A = 0;
    bool monotone = true;
    NK_SNODE* row = plain->node0;
    for (int j = 0; j <= plain->mv && row; ++j, row = row->vnext) {
        NK_SNODE* q = row;
        double xprev = 0;
        for (int i = 0; i <= plain->mu && q; ++i, q = q->unext) {
            nk_v_sub(q->Pw, S, X, 3);
            const double x = nk_v_dot(DU, X, 3), y = nk_v_dot(DV, X, 3), z = nk_v_dot(N, X, 3);
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
            zmin = std::min(zmin, z);
            zmax = std::max(zmax, z);
            // A net that turns back along U within a row, or along V between rows, is folded, and
            // small leg tilts would not prove it flat.
            if (i > 0 && x < xprev)
                monotone = false;
            xprev = x;
            if (j > 0) {
                double B[3];
                nk_v_sub(q->Pw, q->vprev->Pw, B, 3);
                if (nk_v_dot(DV, B, 3) < 0)
                    monotone = false;
            }
            // A becomes the largest squared sine of the angle between a control leg and the U-V
            // plane. Legs shorter than e are skipped because their direction is mostly rounding
            // noise.
            for (NK_SNODE* nb : {i < plain->mu ? q->unext : nullptr, j < plain->mv ? q->vnext : nullptr}) {
                if (!nb || !nb->Pw)
                    continue;
                double E[3];
                nk_v_sub(nb->Pw, q->Pw, E, 3);
                const double l2 = nk_v_len_sq(E, 3);
                if (l2 >= e * e) {
                    const double en = nk_v_dot(E, N, 3);
                    A = std::max(A, en * en / l2);
                }
            }
        }
    }
    nk_v_lin3(1.0, S, xmin, U, ymin, V, box, 3);
    // The base moves to the middle of the thickness, so the tests below can treat the slab as a
    // parallelogram widened by box[14] on both sides.
    nk_v_axpy((zmin + zmax) / 2, N, box, 3);
    nk_v_copy(U, box + 3, 3);
    nk_v_copy(V, box + 6, 3);
    nk_v_copy(N, box + 9, 3);
    box[12] = xmax - xmin;
    box[13] = ymax - ymin;
    box[14] = (zmax - zmin) / 2;
    double k = 1.0;
    // Tiny or folded nets keep 1.0. For perpendicular U and V the measure is 2A / (1 + A): A =
    // 0.01 gives about 0.02, flat for search_node, while A = 0.1 gives about 0.18 and leads to a
    // split.
    if (box[12] >= 10 * e && box[13] >= 10 * e && monotone) {
        const double c = nk_v_dot(U, V, 3);
        const double den = (1 - c * c) * (1 - A) + 2 * (c + 1) * A;
        k = den == 0.0 ? 1.0 : 2 * (c + 1) * A / den;
    }
    box[15] = k;
    if (plain != patch)
        nk_srf_bez_free(&plain);
    return 0;
}

// Compares squared distances, so box[14] + tol is squared too. st receives the position along U
// and V in lengths, not fractions; search_node divides it by the sides. A null argument counts as
// not near.
int nk_bip_obox_near(const double* box, const double* P, double tol, double* st)
{
    if (!box || !P)
        return 0;
    double xy[2] = {0, 0};
    const double d2 =
        nk_v_seg_seg_dist_n(box, box + 3, box + 6, box + 9, box[12], box[13], P, xy);
    if (st)
        nk_v_copy(xy, st, 2);
    const double r = box[14] + tol;
    return d2 <= r * r ? 1 : 0;
}

// The distance of edge e (0..3) of slab a's base from slab b's base.
static double edge_gap(const double* a, int e, const double* b)
{
    // Edges 0 and 2 run along U, 1 and 3 along V. Edge 1 starts at the far end of U and edge 2 at
    // the far end of V; 0 and 3 start at the base corner.
    double S[3];
    const double* dir = e % 2 == 0 ? a + 3 : a + 6;
    const double len = e % 2 == 0 ? a[12] : a[13];
    nk_v_copy(a, S, 3);
    if (e == 1)
        nk_v_axpy(a[12], a + 3, S, 3);
    if (e == 2)
        nk_v_axpy(a[13], a + 6, S, 3);
    return nk_v_seg_pgram_dist(b, b + 9, b + 3, b + 6, b[12], b[13], S, dir, len);
}

// Two flat parallelograms that meet, or come closest, do so at an edge of at least one of them, so
// testing the four edges of each against the other is enough. Null slabs count as overlapping, so
// a pair without slabs is not ruled out.
int nk_bip_obox_overlap(const double* boxA, const double* boxB, double tol)
{
    if (!boxA || !boxB)
        return 1;
    double m = tol + boxA[14] + boxB[14];
    if (m < nk_tol.dist)
        m = nk_tol.dist;
    // Close base corners settle the answer without the eight edge tests.
    if (nk_v_dist(boxA, boxB, 3) < m)
        return 1;
    for (int e = 0; e < 4; ++e)
        if (edge_gap(boxA, e, boxB) < m || edge_gap(boxB, e, boxA) < m)
            return 1;
    return 0;
}

// Subtracts the capsule radius and half the slab thickness from the distance between axis and
// base: 5 apart with radius 1 and half thickness 0.5 leaves 3.5. Contact, overlap or a null
// argument gives 0.
double nk_cap_obox_gap(const NK_CAP* cap, const double* box)
{
    if (!cap || !box)
        return 0.0;
    const double d =
        nk_v_seg_pgram_dist(box, box + 9, box + 3, box + 6, box[12], box[13], cap->P0, cap->D, cap->len);
    return std::max(0.0, d - (cap->r + box[14]));
}

// ---- foot point ---------------------------------------------------------------

int nk_biply_newton(NK_XSS_PATCH* patch, const double* P, double* uv, double* Q, double* dist)
{
    // Returns 1 for a converged foot, 2 when ten steps ended without meeting the step test but the
    // normal test holds, 0 for bad input, a singular last step or a point held on a side, and -1
    // when no step is possible or the normal test fails. uv is both start and result, and is
    // overwritten on failure as well once iteration begins.
    NK_SURFACE* bez = nk_xss_patch_bez(patch);
    NK_SURFACE* pw = nk_xss_patch_pow(patch);
    if (!bez || !pw || !P || !uv)
        return 0;
    const double ur[2] = {*bez->node0->u, *bez->noden->u};
    const double vr[2] = {*bez->node0->v, *bez->noden->v};
    double u = uv[0], v = uv[1], prev = 100000.0;
    bool solved = true, clamped = false, conv = false;
    NK_DRV_GRID2 g;
    for (int it = 0; it < 10; ++it) {
        nk_init_drv_grid2(&g);
        nk_eval_pow_srf_grid(u, v, 2, 2, pw, g.nd);
        const double *S = g.P[0], *Su = g.P[1], *Sv = g.P[2];
        const double *Suu = g.P[3], *Suv = g.P[4], *Svv = g.P[5];
        double B[3];
        // The steps solve for Su.B = 0 and Sv.B = 0 with the second derivatives included. That
        // finds a stationary point of the distance, not necessarily the nearest one.
        nk_v_sub(S, P, B, 3);
        const double a11 = nk_v_dot(Su, Su, 3) + nk_v_dot(B, Suu, 3);
        const double a12 = nk_v_dot(Su, Sv, 3) + nk_v_dot(B, Suv, 3);
        const double a22 = nk_v_dot(Sv, Sv, 3) + nk_v_dot(B, Svv, 3);
        const double r1 = -nk_v_dot(Su, B, 3), r2 = -nk_v_dot(Sv, B, 3);
        double d[2] = {0, 0};
        const double u0 = u, v0 = v;
        solved = nk_slv_2x2(d, a11, a12, r1, a12, a22, r2) != 0;
        if (solved) {
            u += d[0];
            // Where a side collapses to a point the 2x2 system can be singular, so one parameter
            // is stepped alone.
            v += d[1];
        } else if (bez->poleu && a11 != 0.0) {
            u += r1 / a11;
        } else if (bez->polev && a22 != 0.0) {
            v += r2 / a22;
        } else {
            uv[0] = u;
            uv[1] = v;
            return -1;
        }
        clamped = nk_v_clamp_side(&u, ur[0], ur[1]) != 0;
        // The clamp call stands before the || so that v is clamped even when u already was. The
        // flag is set afresh in each pass; only the last one decides.
        clamped = nk_v_clamp_side(&v, vr[0], vr[1]) != 0 || clamped;
        const double step = std::fabs(u - u0) + std::fabs(v - v0);
        const double scale = nk_v_len_l1(Su, 3) + nk_v_len_l1(Sv, 3);
        // A small step alone does not stop the loop: it must also be at least a quarter of the
        // previous one, so iteration goes on while steps still shrink quickly. The large starting
        // prev means even an exact start needs a second pass.
        conv = scale > 0 && step < nk_tol.dist / scale && 4 * step >= prev;
        prev = step;
        if (conv)
            break;
    }
    uv[0] = u;
    uv[1] = v;
    if (!solved || clamped)
        return 0;
    double S[3], Su[3], Sv[3], N[3], D[3];
    nk_eval_srf_d1(u, v, bez, S, Su, Sv);
    nk_v_cross(Su, Sv, N);
    nk_v_sub(S, P, D, 3);
    const double nd = nk_v_dot(N, D, 3);
    const double d = nk_v_len(D, 3);
    if (Q)
        nk_v_copy(S, Q, 3);
    // The sign is negative when P lies on the side N = Su x Sv points to: S at the origin, N =
    // (0,0,1) and P = (0,0,2) give -2. Callers must compare the absolute value.
    if (dist)
        *dist = nd < 0 ? -d : d;
    // The difference of the two sides is the squared length of N x D, so this rejects points where
    // S - P is not along the normal.
    if (nk_v_len_sq(N, 3) * nk_v_len_sq(D, 3) >= nd * nd + 1e-12)
        return -1;
    return conv ? 1 : 2;
}

namespace {
// The sub-patches one search may visit. A point finds its foot within a
// few hundred; beside a collapsed side of a large patch the sub-patches
// near the point (each no smaller than the tolerance) can number millions,
// and the search stops with an error instead of reporting no foot.
constexpr long kSearchPieces = 100000;

struct Search {
    NK_XSS_PATCH* patch;
    NK_SURFACE* bez;
    const double* P;
    double tol;
    double* uv;
    double* Q;
    double* dist;
    int* err;
    long left;
};

// Sub-patches are split until flat or smaller than the tolerance (halving
// one further resolves nothing: beside a pole every sub-patch along the
// collapsed side stays near the point, and splitting them all to a fixed
// depth would take millions); a rectangle this small in parameters is
// searched by Newton from its middle whatever its slab says.
int search_node(Search& s, NK_SBX* node, int depth)
{
    double st[2] = {0, 0};
    if (!nk_bip_obox_near(node->obox, s.P, s.tol, st))
        return 0;
    // The budget is shared by the whole recursion and is spent only on sub-patches whose slab is
    // near P.
    if (--s.left < 0) {
        nk_err_hook(0, 1, 904, 2, s.err);
        return 0;
    }
    const double* box = node->obox;
    const bool unresolved = std::max({box[12], box[13], 2 * box[14]}) <= s.tol;
    if (box[15] < 0.1 || unresolved || depth >= 30) {
        const double a = box[12], b = box[13];
        // The position on the slab is carried over as a fraction of the parameter range: u from 0
        // to 0.5, side 4 and st[0] = 1 start at 0.125. A zero side falls back to the middle,
        // avoiding a division by zero.
        s.uv[0] = depth >= 30 || a <= 0 ? (node->u0 + node->u1) / 2 : node->u0 + (node->u1 - node->u0) * st[0] / a;
        s.uv[1] = depth >= 30 || b <= 0 ? (node->v0 + node->v1) / 2 : node->v0 + (node->v1 - node->v0) * st[1] / b;
        return nk_biply_newton(s.patch, s.P, s.uv, s.Q, s.dist) == 1 ? 1 : 0;
    }
    nk_sbx_split(node, s.bez, s.err);
    if (*s.err)
        return 0;
    // The extra references hold the children during the descent and are taken back in the loop
    // below; a return between the two would leave the counts raised.
    for (NK_SBX* c : node->child)
        if (c)
            ++c->refs;
    int r = 0;
    // The descent ends at the first foot found, which need not be the nearest one.
    for (int i = 0; i < 4 && !r && !*s.err; ++i)
        if (node->child[i])
            r = search_node(s, node->child[i], depth + 1);
    for (NK_SBX* c : node->child)
        if (c) {
            --c->refs;
            nk_sbx_free(&c);  // children stay with their parent
        }
    return r;
}
}  // namespace

int nk_biply_search(NK_XSS_PATCH* patch, const double* P, double tol, double* uv, double* Q,
                    double* dist, int* err)
{
    // search_node reads *err without a null check, hence the local stand-by. A caller's err must
    // be 0 on entry, or the search gives up after its first split.
    int e = 0;
    if (!err)
        err = &e;
    NK_SURFACE* bez = nk_xss_patch_bez(patch);
    if (!bez || !P || !uv)
        return 0;
    const NK_MMBOX* box = nk_ob_box(bez);
    if (!box || !nk_box_pt_near(box, P, tol * tol, 3))
        return 0;
    NK_SBX* root = nk_xss_patch_bip(patch, err);
    if (!root)
        return 0;
    Search s{patch, bez, P, tol, uv, Q, dist, err, kSearchPieces};
    const int r = search_node(s, root, 0);
    if (patch->bip != root)
        nk_sbx_free(&root);  // handed over by a cache that keeps no tree
    return r;
}

void nk_psres_side(const NK_PT_CRV_REC* side, const NK_SNODE* snode, int which,
                   NK_XSS_PSRES* res)
{
    // Sides 1 and 3 fix u, sides 0 and 2 fix v. When both sides of a pair are given, the later
    // call overwrites the earlier, so 3 wins over 1 and 2 over 0.
    if (!side || !snode || !res || !snode->unext || !snode->vnext)
        return;
    switch (which) {
    case 1:
    case 3:
        res->uhit = 1;
        res->u = which == 1 ? *snode->unext->u : *snode->u;
        res->ucrv = *side;
        break;
    default:
        res->vhit = 1;
        res->v = which == 2 ? *snode->vnext->v : *snode->v;
        res->vcrv = *side;
        break;
    }
}

// The parameter along the side a side record gives: its nearest interior
// point when found, else its end, else other.
static double side_param(const NK_PT_CRV_REC& r, double other)
{
    return r.near_hit ? r.t_near : r.end_hit ? r.t_end : other;
}

// Without side records the whole patch is searched; with one, Newton runs once from a start on or
// near that side. A return of 1 may mean just a side hit, so callers must read res->found before
// using foot and dist, which are written only then.
int nk_pt_biply_sides(const double* P, NK_XSS_PATCH* patch, double tol,
                      const NK_PT_CRV_REC* side0, const NK_PT_CRV_REC* side1,
                      const NK_PT_CRV_REC* side2, const NK_PT_CRV_REC* side3,
                      NK_XSS_PSRES* res, int* err)
{
    int e = 0;
    if (!err)
        err = &e;
    if (!res)
        return 0;
    res->found = res->uhit = res->vhit = 0;
    NK_SURFACE* bez = nk_xss_patch_bez(patch);
    if (!bez || !P)
        return 0;
    const NK_PT_CRV_REC* sides[4] = {side0, side1, side2, side3};
    for (int i = 0; i < 4; ++i)
        nk_psres_side(sides[i], bez->node0, i, res);
    double Q[3] = {0, 0, 0}, dist = 0.0;
    if (!res->uhit && !res->vhit) {
        const int r = nk_biply_search(patch, P, tol, res->uv, Q, &dist, err);
        // The search accepts a foot by convergence alone, so its distance is held against tol
        // here.
        res->found = r && std::fabs(dist) <= tol ? 1 : 0;
    } else {
        const double umid = (*bez->node0->u + *bez->noden->u) / 2;
        const double vmid = (*bez->node0->v + *bez->noden->v) / 2;
        // A side of constant u is parameterised by v, and the other way round, so each record
        // supplies the missing coordinate.
        const double pv = side_param(res->ucrv, res->vhit ? res->v : vmid);  // a v value
        const double pu = side_param(res->vcrv, res->uhit ? res->u : umid);  // a u value
        if (res->uhit && res->vhit) {
            // Near a corner both records speak for each parameter, so their mean is the start: u =
            // 1 from one side and 0.9 along the other give 0.95.
            res->uv[0] = (res->u + pu) / 2;
            res->uv[1] = (res->v + pv) / 2;
        } else if (res->uhit) {
            res->uv[0] = res->u;
            res->uv[1] = pv;
        } else {
            res->uv[0] = pu;
            res->uv[1] = res->v;
        }
        const int r = nk_biply_newton(patch, P, res->uv, Q, &dist);
        res->found = r >= 1 && std::fabs(dist) <= tol ? 1 : 0;
    }
    if (res->found) {
        nk_v_copy(Q, res->foot, 3);
        res->dist = dist;
    }
    return res->found || res->uhit || res->vhit ? 1 : 0;
}

int nk_pt_biply(const double* P, NK_XSS_PATCH* patch, double tol, NK_XSS_PSRES* res, int* err)
{
    return nk_pt_biply_sides(P, patch, tol, nullptr, nullptr, nullptr, nullptr, res, err);
}

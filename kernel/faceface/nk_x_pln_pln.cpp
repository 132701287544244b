// nk_x_pln_pln: two plane patches (planar quadrilaterals) intersected by
// clipping: the line common to the planes clipped against both quads, or,
// for coplanar quads, the edges of each clipped against the other, giving
// the boundary of their common region.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <cmath>

namespace {
struct Quad {
    double P[4][3];   // corners in edge order: P00, P10, P11, P01
    double D[4][3];   // edge directions
    double En[4][3];  // edge normals, D x N: outward for corners counter-clockwise about N
    double N[3];      // unit normal
};
}  // namespace

// The plain coordinates of a control point (a homogeneous one divided by its weight).
static void corner(const NK_SURFACE* srf, const NK_SNODE* nd, double* P)
{
    nk_v_copy(nd->Pw, P, 3);
    if ((srf->ratu < 0 || srf->ratv < 0) && nd->Pw[3] != 0.0)
        nk_v_scale(1.0 / nd->Pw[3], P, P, 3);
}

static void quad_edges(Quad* q)
{
    for (int i = 0; i < 4; ++i) {
        nk_v_sub(q->P[(i + 1) % 4], q->P[i], q->D[i], 3);
        nk_v_cross(q->D[i], q->N, q->En[i]);
    }
}

static int quad_of(NK_SURFACE* srf, Quad* q)
{
    const NK_SNODE* n0 = srf ? srf->node0 : nullptr;
    if (!n0 || !n0->unext || !n0->vnext || !n0->unext->vnext || !n0->Pw || !n0->unext->Pw ||
        !n0->vnext->Pw || !n0->unext->vnext->Pw)
        return 0;
    corner(srf, n0, q->P[0]);
    corner(srf, n0->unext, q->P[1]);
    corner(srf, n0->unext->vnext, q->P[2]);
    corner(srf, n0->vnext, q->P[3]);
    double e0[3], e3[3], e1[3], e2[3];
    nk_v_sub(q->P[1], q->P[0], e0, 3);
    nk_v_sub(q->P[3], q->P[0], e3, 3);
    nk_v_cross(e0, e3, q->N);
    if (nk_v_len(q->N, 3) <= nk_tol.dist) {
        // A collapsed first corner: the normal from the opposite corner.
        nk_v_sub(q->P[2], q->P[1], e1, 3);
        nk_v_sub(q->P[3], q->P[2], e2, 3);
        nk_v_cross(e1, e2, q->N);
    }
    if (!nk_v_unit(q->N, 3))
        return 0;
    quad_edges(q);
    return 1;
}

// The quad's corners in the opposite order, its normal negated.
static void quad_reverse(Quad* q)
{
    for (int k = 0; k < 3; ++k)
        std::swap(q->P[1][k], q->P[3][k]);
    nk_v_neg(q->N, q->N, 3);
    quad_edges(q);
}

// Cyrus-Beck clipping of S + t D against the quad: narrows [te, tl]; 0 when
// the line runs outside parallel to an edge.
static int clip(const double* S, const double* D, const Quad& q, double* te, double* tl)
{
    for (int i = 0; i < 4; ++i) {
        const double num = nk_v_difdot(q.P[i], S, q.En[i], 3);
        const double den = nk_v_dot(D, q.En[i], 3);
        if (std::fabs(den) <= 1e-6) {
            if (num < -1e-6)
                return 0;
            continue;
        }
        const double t = num / den;
        if (den <= 0.0)
            *te = std::max(*te, t);
        else
            *tl = std::min(*tl, t);
    }
    return 1;
}

static void seg_set(double (*seg)[3], const double* S, const double* D, double t0, double t1)
{
    nk_v_add_sc(S, t0, D, seg[0], 3);
    nk_v_add_sc(S, t1, D, seg[1], 3);
}

static int same(const double* a, const double* b) { return nk_q_pt_eq_l1(a, b, nk_tol.dist, 3); }

static void seg_copy(const double (*from)[3], double (*to)[3])
{
    nk_v_copy(from[0], to[0], 3);
    nk_v_copy(from[1], to[1], 3);
}

int nk_pln_pln_segs(NK_SURFACE* srfA, NK_SURFACE* srfB, double (*segs)[2][3], int* n)
{
    *n = 0;
    Quad A, B;
    if (!quad_of(srfA, &A) || !quad_of(srfB, &B))
        return 0;
    if (nk_v_dot(A.N, B.N, 3) < 0.0)
        quad_reverse(&B);
    double c[3];
    nk_v_cross(A.N, B.N, c);
    const bool coplanar = nk_v_len_l1(c, 3) < nk_tol.sin_ang &&
                          std::fabs(nk_v_difdot(A.P[0], B.P[0], A.N, 3)) < nk_tol.dist;
    if (coplanar) {
        const Quad* q[2] = {&A, &B};
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 4; ++i) {
                double te = 0.0, tl = 1.0;
                const Quad& other = *q[1 - k];
                if (!clip(q[k]->P[i], q[k]->D[i], other, &te, &tl) || tl < te)
                    continue;
                seg_set(segs[*n], q[k]->P[i], q[k]->D[i], te, tl);
                ++*n;
            }
    } else {
        double X[3], D[3];
        if (!nk_pln_pln_line(A.P[0], A.N, B.P[0], B.N, X, D) || !nk_v_unit(D, 3))
            return 0;
        double e[3], f[3];
        nk_v_sub(A.P[1], A.P[0], e, 3);
        nk_v_sub(A.P[3], A.P[0], f, 3);
        double S = nk_v_len_l1(e, 3) + nk_v_len_l1(f, 3) + nk_v_dist_l1(A.P[0], B.P[0], 3);
        nk_v_sub(B.P[1], B.P[0], e, 3);
        nk_v_sub(B.P[3], B.P[0], f, 3);
        S += nk_v_len_l1(e, 3) + nk_v_len_l1(f, 3);
        double te = -10.0 * S, tl = 10.0 * S;
        if (!clip(X, D, B, &te, &tl) || !clip(X, D, A, &te, &tl) || tl < te)
            return 0;
        seg_set(segs[0], X, D, te, tl);
        *n = 1;
    }
    // Clean-up: drop collapsed segments while others remain, then repeats.
    for (int i = 0; *n > 1 && i < *n;) {
        if (same(segs[i][0], segs[i][1]))
            seg_copy(segs[--*n], segs[i]);
        else
            ++i;
    }
    for (int i = 1; i < *n;) {
        bool dup = false;
        for (int j = 0; j < i && !dup; ++j)
            dup = same(segs[i][0], segs[j][0]) && same(segs[i][1], segs[j][1]);
        if (dup)
            seg_copy(segs[--*n], segs[i]);
        else
            ++i;
    }
    // Chain: the first later segment starting where a segment ends moves next to it.
    for (int i = 0; i + 1 < *n; ++i)
        for (int j = i + 1; j < *n; ++j)
            if (same(segs[i][1], segs[j][0])) {
                double tmp[2][3];
                seg_copy(segs[j], tmp);
                for (int k = j; k > i + 1; --k)
                    seg_copy(segs[k - 1], segs[k]);
                seg_copy(tmp, segs[i + 1]);
                break;
            }
    // Two quads on either side of a shared edge give that edge twice.
    if (*n == 2)
        *n = 1;
    return *n;
}

int nk_x_pln_pln(NK_XSS_3D_HEADER* xss3d, int* err)
{
    (void)err;
    if (!xss3d)
        return 0;
    double segs[8][2][3];
    int n = 0;
    nk_pln_pln_segs(xss3d->srfA, xss3d->srfB, segs, &n);
    if (n == 0)
        return 1;
    if (n == 1 && same(segs[0][0], segs[0][1])) {
        double M[3];
        nk_v_mid(segs[0][0], segs[0][1], M, 3);
        nk_xss3d_add_pt(xss3d, M);
        return 1;
    }
    NK_CURVE* crv = nk_xss3d_new_crv();
    if (!crv)
        return 1;
    // The lines follow on in parameter, so a chained boundary reads as one
    // open or closed curve.
    double t = 0.0;
    for (int i = 0; i < n; ++i) {
        const double len = nk_v_dist(segs[i][0], segs[i][1], 3);
        NK_SPLINE* bs = nk_bs_line_t(t, t + len, segs[i][0], segs[i][1], 3);
        if (bs) {
            nk_crv_add_bs(crv, bs);
            t += len;
        }
    }
    if (!crv->bs0) {
        nk_free_crv(&crv);
        return 1;
    }
    nk_set_crv_form(crv);
    nk_xss3d_add_crv(xss3d, crv, n > 1);
    return 1;
}

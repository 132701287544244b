// nk_wedge: small topology builders of the modelling layer: a planar face
// bounded by a triangle, the open ring of four-sided faces between two
// polygons, the closed wedge (triangular prism) shell, and the search for
// a side that two surfaces have in common.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool finite3(const double* P)
{
    return std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2]);
}

// The i-th tedge of a loop, counted from its first.
NK_TEDGE* loop_te(NK_BOUNDARY* bnd, int i)
{
    NK_TEDGE* te = bnd->te0;
    for (int k = 0; k < i; ++k)
        te = te->next;
    return te;
}

// The bilinear patch of a triangle P0, P1, P2: its fourth corner completes
// the parallelogram, so the triangle is the half below the diagonal P2-P0.
NK_SURFACE* tri_srf(const double* P0, const double* P1, const double* P2)
{
    double P3[3];
    for (int k = 0; k < 3; ++k)
        P3[k] = P2[k] - P1[k] + P0[k];
    return nk_srf_4pt(P0, P1, P2, P3);
}

// Links the lone face f at the end of the ring of first.
void ring_append(NK_FACE* first, NK_FACE* f)
{
    NK_FACE* last = first->prev;
    f->prev = last;
    f->next = first;
    last->next = f;
    first->prev = f;
}

}  // namespace

NK_BOUNDARY* nk_bnd_tri_uv(NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden)
        return nullptr;
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    const double C[4][2] = {{u[0], v[0]}, {u[1], v[0]}, {u[1], v[1]}, {u[0], v[0]}};
    NK_TEDGE* te0 = nullptr;
    for (int i = 0; i < 3; ++i) {
        NK_CURVE* pedge = nk_crv_line(C[i], C[i + 1], 2);
        NK_TEDGE* te = pedge ? nk_bld_te(te0, te0 ? te0->prev : nullptr, nullptr, nullptr, 0.0, 0,
                                         -1, 1, pedge, 0.0, nullptr)
                             : nullptr;
        if (!te) {
            nk_free_crv(&pedge);
            nk_free_te_ring(&te0);
            return nullptr;
        }
        if (!te0)
            te0 = te;
    }
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
    if (!bnd) {
        nk_free_te_ring(&te0);
        return nullptr;
    }
    nk_set_bnd_box(bnd);
    return bnd;
}

NK_FACE* nk_face_tri(const double* P0, const double* P1, const double* P2)
{
    if (!P0 || !P1 || !P2 || !finite3(P0) || !finite3(P1) || !finite3(P2))
        return nullptr;
    double tol = 0.0;
    nk_get_dist_tol(&tol);
    const double tol2 = tol * tol;
    if (nk_q_pt_eq_eps2(P0, P1, tol2, 3) || nk_q_pt_eq_eps2(P1, P2, tol2, 3) ||
        nk_q_pt_eq_eps2(P2, P0, tol2, 3))
        return nullptr;
    NK_SURFACE* srf = tri_srf(P0, P1, P2);
    NK_BOUNDARY* bnd = srf ? nk_bnd_tri_uv(srf) : nullptr;
    if (!bnd) {
        nk_free_srf(&srf);
        return nullptr;
    }
    // Each side's 3-D line runs over its pcurve's interval: the patch maps
    // parameter lines linearly onto lines, so the two agree point by point.
    const double* Q[4] = {P0, P1, P2, P0};
    for (int i = 0; i < 3; ++i) {
        NK_TEDGE* te = loop_te(bnd, i);
        double dom[2];
        NK_CURVE* edge = nk_domain(te->pedge, dom) == 0 ? nk_crv_line(Q[i], Q[i + 1], 3) : nullptr;
        if (!edge) {
            nk_free_te_ring(&bnd->te0);
            nk_free_bnd(&bnd);
            nk_free_srf(&srf);
            return nullptr;
        }
        nk_crv_reparam(edge, dom[0], dom[1]);
        te->edge = edge;
    }
    NK_FACE* face = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd);
    if (!face) {
        nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        nk_free_srf(&srf);
        return nullptr;
    }
    nk_set_face_box(face);
    return face;
}

NK_SHELL* nk_sh_prism_sides(int n, const double (*bottom)[3], const double (*top)[3])
{
    if (n < 3 || !bottom || !top)
        return nullptr;
    for (int i = 0; i < n; ++i)
        if (!finite3(bottom[i]) || !finite3(top[i]))
            return nullptr;
    std::vector<NK_SURFACE*> srf((size_t)n, nullptr);
    double vend = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        srf[(size_t)i] = nk_srf_4pt(bottom[i], bottom[j], top[j], top[i]);
        if (!srf[(size_t)i]) {
            for (NK_SURFACE*& s : srf)
                nk_free_srf(&s);
            return nullptr;
        }
        double v[2];
        nk_srf_domain(srf[(size_t)i], nullptr, v);
        vend = std::max(vend, v[1]);
    }
    // One v domain for every side face, so that the seams between
    // neighbours run over the same interval on both sides.
    std::vector<NK_FACE*> F((size_t)n, nullptr);
    for (int i = 0; i < n; ++i) {
        nk_srf_reparam_v(srf[(size_t)i], 0.0, vend);
        F[(size_t)i] = nk_srf_to_face(srf[(size_t)i]);
        if (!F[(size_t)i]) {
            for (int k = i; k < n; ++k)
                nk_free_srf(&srf[(size_t)k]);
            if (i > 0)
                nk_free_face_ring(&F[0]);
            return nullptr;
        }
        nk_set_face_box(F[(size_t)i]);
        if (i > 0)
            ring_append(F[0], F[(size_t)i]);
    }
    // The u-min side of face i + 1 runs down the edge that the u-max side
    // of face i runs up: it gives up its own copy and runs against it.
    for (int i = 0; i < n; ++i) {
        NK_TEDGE* a = loop_te(F[(size_t)((i + 1) % n)]->bnd0, 3);
        NK_TEDGE* b = loop_te(F[(size_t)i]->bnd0, 1);
        nk_free_crv(&a->edge);
        a->twin = b;
        b->twin = a;
        a->revedge = 1;
        nk_crv_flip_domain(a->pedge);
    }
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, F[0]);
    if (!sh) {
        nk_free_face_ring(&F[0]);
        return nullptr;
    }
    nk_set_sh_box(sh);
    return sh;
}

NK_SHELL* nk_sh_wedge(const double (*corners)[3])
{
    if (!corners)
        return nullptr;
    NK_SHELL* sh = nk_sh_prism_sides(3, corners, corners + 3);
    if (!sh)
        return nullptr;
    NK_FACE* side[3] = {sh->face0, sh->face0->next, sh->face0->next->next};
    for (int i = 0; i < 2; ++i) {
        // The cap meets side face k along that face's bottom (i = 0) or top
        // edge, which owns the 3-D curve: the cap's tedge k is its twin.
        NK_TEDGE* T[3];
        double dom[3][2];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            T[k] = loop_te(side[k]->bnd0, i == 0 ? 0 : 2);
            ok = ok && T[k]->edge && nk_domain(T[k]->edge, dom[k]) == 0;
        }
        const double* c = corners[3 * i];
        NK_SURFACE* cap = ok ? tri_srf(c, corners[3 * i + 1], corners[3 * i + 2]) : nullptr;
        if (cap) {
            nk_srf_reparam_u(cap, dom[0][0], dom[0][1]);
            nk_srf_reparam_v(cap, dom[1][0], dom[1][1]);
        }
        NK_BOUNDARY* bnd = cap ? nk_bnd_tri_uv(cap) : nullptr;
        NK_FACE* f = bnd ? nk_bld_face(sh->face0, sh->face0->prev, sh, cap, 1 - i, 0, bnd)
                         : nullptr;
        if (!f) {
            if (bnd)
                nk_free_te_ring(&bnd->te0);
            nk_free_bnd(&bnd);
            nk_free_srf(&cap);
            nk_free((void**)&sh);
            return nullptr;
        }
        nk_set_face_box(f);
        for (int k = 0; k < 3; ++k) {
            NK_TEDGE* te = loop_te(bnd, k);
            te->twin = T[k];
            T[k]->twin = te;
            te->revedge = i;
            if (i == 0)
                nk_crv_reparam(te->pedge, dom[k][0], dom[k][1]);
            else
                nk_crv_reparam(te->pedge, -dom[k][1], -dom[k][0]);
        }
        nk_set_bnd_box(bnd);
    }
    nk_set_sh_box(sh);
    sh->outer = 1;
    return sh;
}

void nk_srf_side_pts(NK_SURFACE* srf, int side, int n, double* P)
{
    if (!srf || !P || n < 1 || side < 1 || side > 4 || !srf->node0 || !srf->noden)
        return;
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    const bool along_u = side == 1 || side == 3;
    const double fixed = side == 1 ? v[0] : side == 2 ? u[1] : side == 3 ? v[1] : u[0];
    const double* run = along_u ? u : v;
    for (int k = 0; k < n; ++k) {
        const double t = n == 1 ? run[0] : run[0] + (run[1] - run[0]) * k / (n - 1);
        double* out = P + (size_t)k * (size_t)srf->dim;
        if (along_u)
            nk_eval_srf_pt(t, fixed, srf, out);
        else
            nk_eval_srf_pt(fixed, t, srf, out);
    }
}

int nk_srf_common_side(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, int* sideA, int* sideB,
                       int* sense)
{
    if (sideA)
        *sideA = 0;
    if (sideB)
        *sideB = 0;
    if (sense)
        *sense = 0;
    if (!srfA || !srfB || !sideA || !sideB || !sense || !(tol >= 0) || srfA->dim != 3 ||
        srfB->dim != 3)
        return -1;
    constexpr int kPts = 9;
    double A[4][kPts][3], B[4][kPts][3];
    for (int s = 0; s < 4; ++s) {
        nk_srf_side_pts(srfA, s + 1, kPts, &A[s][0][0]);
        nk_srf_side_pts(srfB, s + 1, kPts, &B[s][0][0]);
    }
    const double tol2 = tol * tol;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            bool same = true, reversed = true;
            for (int k = 0; k < kPts; ++k) {
                same = same && nk_v_dist_sq(A[a][k], B[b][k], 3) <= tol2;
                reversed = reversed && nk_v_dist_sq(A[a][k], B[b][kPts - 1 - k], 3) <= tol2;
            }
            if (same || reversed) {
                *sideA = a + 1;
                *sideB = b + 1;
                *sense = same ? 1 : -1;
                return 1;
            }
        }
    return 0;
}

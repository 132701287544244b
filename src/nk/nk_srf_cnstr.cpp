// nk_srf_cnstr: surface constructions of the surface commands: a triangle
// face through three points, edge surfaces from three or four boundary
// curves, the translational sweep of a shape along a path, the ruled
// surface from a curve towards a point, and the planar face bounded by a
// closed plane curve. A surface that is not tangent-continuous is handed
// out as a one-face shell split along its creases.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite3(const double* P)
{
    return std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2]);
}

// The surface itself when it is tangent-continuous, else the shell made of
// it: 0, or `fail` (the surface freed) when no shell can be made.
int surface_or_shell(NK_SURFACE* srf, void** out, int fail)
{
    if (nk_q_g1(srf)) {
        *out = srf;
    } else {
        NK_SHELL* sh = nk_srf_to_sh(&srf);
        if (!sh) {
            nk_free((void**)&srf);
            return fail;
        }
        *out = sh;
    }
    return nk_api_check_out(out);
}

// The tedge of a triangle face from a to b (plane parameters) with the 3-D
// line from A to B, both on [0, |B - A|].
NK_TEDGE* diagonal_te(const double* a, const double* b, const double* A, const double* B)
{
    const double L = nk_v_dist(A, B, 3);
    NK_SPLINE* pb = nk_bs_line_t(0, L, a, b, 2);
    NK_SPLINE* eb = nk_bs_line_t(0, L, A, B, 3);
    NK_CURVE* pc = pb ? nk_bs_to_crv(pb) : nullptr;
    NK_CURVE* ec = eb ? nk_bs_to_crv(eb) : nullptr;
    if (!pc || !ec) {
        if (!pc)
            nk_bs_free(&pb);
        if (!ec)
            nk_bs_free(&eb);
        nk_free_crv(&pc);
        nk_free_crv(&ec);
        return nullptr;
    }
    pb->ctype = eb->ctype = 1;
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, ec, 0.0, 0, -1, 1, pc, 0.0, nullptr);
    if (!te) {
        nk_free_crv(&pc);
        nk_free_crv(&ec);
    }
    return te;
}

// Shared body of the edge surfaces from n = 3 or 4 boundary curves.
int edges_surface(void* const* c, int n, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    for (int i = 0; i < n; ++i)
        if (!c[i])
            return -2;
    for (int i = 0; i < n; ++i)
        if (nk_ob_rec(c[i]) == NK_BOUNDARY_ID)
            return -3;
    NK_CURVE* crv[4] = {};
    int rc = 0;
    for (int i = 0; i < n && rc == 0; ++i)
        if (nk_ob_to_crv(c[i], &crv[i]) < 0 || !crv[i])
            rc = -4 - i;
    NK_SURFACE* srf = rc == 0 ? nk_srf_coons(crv[0], crv[1], crv[2], crv[3]) : nullptr;
    for (NK_CURVE*& k : crv)
        nk_free_crv(&k);
    if (rc != 0)
        return rc;
    if (!srf)
        return -4 - n;
    return surface_or_shell(srf, out, -5 - n);
}

}  // namespace

int nk_face_3corners(const double* P0, const double* P1, const double* P2, NK_FACE** face)
{
    if (!face)
        return -1;
    *face = nullptr;
    if (!P0 || !P1 || !P2 || !finite3(P0) || !finite3(P1) || !finite3(P2))
        return -2;
    double ang = 0;
    nk_get_ang_tol(&ang);
    NK_SURFACE* srf =
        nk_q_3pt_colin(P0, P1, P2, ang, 1e-6, 3) == 0 ? nk_srf_pln_3pt(P0, P1, P2) : nullptr;
    if (!srf)
        return -3;
    // The plane's corner P0 sits at (0, 0), P1 at (a, 0) and P2 at (0, b):
    // the triangle is the bottom side, the diagonal from P1 to P2 and the
    // left side, counter-clockwise.
    double dom[4];
    NK_TEDGE* te = nullptr;
    if (nk_domain(srf, dom) == 0) {
        const double a[2] = {dom[2], dom[1]}, b[2] = {dom[0], dom[3]};
        te = diagonal_te(a, b, P1, P2);
    }
    NK_CURVE* p0 = te ? nk_srf_side_pcrv(srf, 0) : nullptr;
    NK_CURVE* e0 = p0 ? nk_srf_side_crv(srf, 0) : nullptr;
    NK_TEDGE* t0 = e0 ? nk_bld_te(te, nullptr, nullptr, e0, 0.0, 0, -1, 1, p0, 0.0, nullptr)
                      : nullptr;
    NK_CURVE* p3 = t0 ? nk_srf_side_pcrv(srf, 3) : nullptr;
    NK_CURVE* e3 = p3 ? nk_srf_side_crv(srf, 3) : nullptr;
    NK_TEDGE* t3 = e3 ? nk_bld_te(t0, te, nullptr, e3, 0.0, 0, -1, 1, p3, 0.0, nullptr)
                      : nullptr;
    NK_BOUNDARY* bnd = t3 ? nk_bld_bnd(nullptr, nullptr, nullptr, 0, t0) : nullptr;
    NK_FACE* f = bnd ? nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd) : nullptr;
    if (!f) {
        if (!t0) {
            nk_free_crv(&p0);
            nk_free_crv(&e0);
        } else if (!t3) {
            nk_free_crv(&p3);
            nk_free_crv(&e3);
        }
        nk_free_te_ring(t0 ? &t0 : &te);
        nk_free_bnd(&bnd);
        nk_free_srf(&srf);
        return -5;
    }
    nk_set_bnd_box(bnd);
    nk_set_face_box(f);
    *face = f;
    return nk_api_check_out((void**)face);
}

int nk_srf_4edges(void* c0, void* c1, void* c2, void* c3, void** out)
{
    void* const c[4] = {c0, c1, c2, c3};
    return edges_surface(c, 4, out);
}

int nk_srf_3edges(void* c0, void* c1, void* c2, void** out)
{
    void* const c[3] = {c0, c1, c2};
    return edges_surface(c, 3, out);
}

int nk_srf_extrude_path(void* shape, void* path, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!shape || !path)
        return -2;
    NK_SPLINE *a = nullptr, *b = nullptr;
    if (nk_ob_to_bs(shape, &a) < 0 || !a)
        return -3;
    if (nk_ob_to_bs(path, &b) < 0 || !b) {
        nk_bs_free(&a);
        return -4;
    }
    NK_SURFACE* srf = nk_srf_sum(a, b);
    nk_bs_free(&a);
    nk_bs_free(&b);
    if (!srf)
        return -5;
    return surface_or_shell(srf, out, -6);
}

int nk_srf_extrude_pt(void* crv, const double* apex, double s0, double s1, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!crv || !apex || !finite3(apex) || !std::isfinite(s0) || !std::isfinite(s1))
        return -2;
    if (s0 == s1)
        return -3;
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(crv, &bs) < 0 || !bs)
        return -4;
    NK_SURFACE* srf = nk_srf_cone_pt(bs, apex, 0, 1, std::min(s0, s1), std::max(s0, s1));
    nk_bs_free(&bs);
    if (!srf)
        return -5;
    return surface_or_shell(srf, out, -6);
}

int nk_face_from_pl_crv(void* crv, NK_FACE** face)
{
    if (!face)
        return -1;
    *face = nullptr;
    if (!crv)
        return -2;
    NK_CURVE* c = nullptr;
    if (nk_ob_to_crv(crv, &c) < 0 || !c)
        return -3;
    double N[3];
    int rc = 0;
    if (c->form < 1)
        rc = -4;
    else if (nk_crv_plane_nrm(c, N) != 1 || nk_v_len(N, 3) == 0)
        rc = -5;
    if (rc != 0) {
        nk_free_crv(&c);
        return rc;
    }
    nk_v_scale(1.0 / nk_v_len(N, 3), N, N, 3);
    nk_crv_split_kinks(c);
    // The pieces of a polyline are straight: marked as lines, their pedges
    // need no monotone split.
    NK_SPLINE* bs = c->bs0;
    do {
        if (bs->ctype == 0 && bs->m == 1 && bs->n == 1)
            bs->ctype = 1;
        bs = bs->next;
    } while (bs && bs != c->bs0);
    // The plane frame: the start point, the unit start tangent and the
    // in-plane axis N x T.
    double dom[2], P[3], D[3], T[3], X[3];
    NK_FACE* f = nullptr;
    if (nk_domain(c->bs0, dom) == 0 && nk_eval1_1(dom[0], c->bs0, P, D) >= 0 &&
        nk_v_len(D, 3) > 0) {
        nk_v_scale(1.0 / nk_v_len(D, 3), D, T, 3);
        nk_v_cross(N, T, X);
        f = nk_bld_face_pln(&c, P, N, T, X);
    }
    nk_free_crv(&c);
    if (!f)
        return -6;
    *face = f;
    return nk_api_check_out((void**)face);
}

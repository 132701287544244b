// nk_srf_con: the kernel's elementary surfaces: a plane patch from three
// points, a bilinear patch from four corners, and the primitives built on
// the surface of revolution (cylinder, cone, sphere, torus, thick tube).
// Each records its analytic kind in stype when it is exact.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_srf_grid.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_xcc_xcs.h"

#include <algorithm>
#include <cmath>

// A degree-1 patch of one span each way on [0, ulen] x [0, vlen] with
// corners P00, P10 (u end), P11, P01 (v end).
static NK_SURFACE* bilinear(int stype, const double* P00, const double* P10, const double* P11,
                            const double* P01, double ulen, double vlen)
{
    NK_SURFACE* srf = nk_bld_srf(3, stype, 1, 1, 1, 1, 0, 0, 0, 0);
    if (!srf)
        return nullptr;
    // The knots must exist before the last node's u and v can be moved to ulen and vlen, which
    // stretches the domain to the requested lengths.
    if (!nk_srf_unif_kn_u(srf) || !nk_srf_unif_kn_v(srf)) {
        nk_free_srf(&srf);
        return nullptr;
    }
    *srf->noden->u = ulen;
    *srf->noden->v = vlen;
    // From node0, unext is the u end and vnext the v end, with noden diagonally opposite. The
    // arguments run round the outline instead, hence P01 is set before P11.
    nk_v_copy(P00, srf->node0->Pw, 3);
    nk_v_copy(P10, srf->node0->unext->Pw, 3);
    nk_v_copy(P01, srf->node0->vnext->Pw, 3);
    nk_v_copy(P11, srf->noden->Pw, 3);
    // The box depends on the corner points, so it is set after them.
    nk_set_sbox(srf);
    return srf;
}

// The fourth corner completes the parallelogram, and the edge lengths become the parameter ranges.
// Points (0,0,0), (2,0,0), (0,3,0) give a corner at (2,3,0) and the domain [0, 2] x [0, 3].
NK_SURFACE* nk_srf_pln_3pt(const double* P0, const double* P1, const double* P2)
{
    if (!P0 || !P1 || !P2)
        return nullptr;
    double P3[3];
    for (int k = 0; k < 3; ++k)
        P3[k] = P1[k] + P2[k] - P0[k];
    return bilinear(1, P0, P1, P3, P2, nk_v_dist(P1, P0, 3), nk_v_dist(P2, P0, 3));
}

NK_SURFACE* nk_srf_4pt_len(const double* P0, const double* P1, const double* P2,
                           const double* P3, double ulen, double vlen)
{
    if (!P0 || !P1 || !P2 || !P3)
        return nullptr;
    double a[3], b[3], n[3], d[3];
    nk_v_sub(P1, P0, a, 3);
    nk_v_sub(P2, P0, b, 3);
    nk_v_cross(a, b, n);
    // Stays true when the cross product cannot be normalised: P0, P1 and P2 are then in line, and
    // any fourth point shares a plane with them.
    bool flat = true;
    if (nk_v_unit(n, 3)) {
        nk_v_sub(P3, P0, d, 3);
        // n has unit length here, so the dot product is the distance of P3 from the plane of the
        // other three.
        flat = std::fabs(nk_v_dot(d, n, 3)) <= nk_tol.dist;
    }
    int stype = 0;
    // Only flat corners are classified, and only they can be refused with NULL; a skew patch goes
    // on with stype 0.
    if (flat) {
        const int q = nk_q_4pt_quad(P0, P1, P2, P3);
        if (q == 0)
            return nullptr;
        if (q == 3 || q == 4)
            stype = 21;
    }
    return bilinear(stype, P0, P1, P2, P3, ulen, vlen);
}

NK_SURFACE* nk_srf_4pt(const double* P0, const double* P1, const double* P2, const double* P3)
{
    if (!P0 || !P1 || !P2 || !P3)
        return nullptr;
    // The longer of two opposite sides sets each range: sides of 4 and 5 in the u direction give
    // ulen = 5.
    const double ulen = std::max(nk_v_dist(P1, P0, 3), nk_v_dist(P2, P3, 3));
    const double vlen = std::max(nk_v_dist(P3, P0, 3), nk_v_dist(P2, P1, 3));
    NK_SURFACE* srf = nk_srf_4pt_len(P0, P1, P2, P3, ulen, vlen);
    if (srf)
        nk_set_srf_poles(srf);
    return srf;
}

// Turns a straight profile line about the axis from A to B. A NULL return with code 0 means the
// ends were missing or coincident, or the line could not be made; other codes come from
// nk_srf_rev.
NK_SURFACE* nk_srf_cone_tol(const double* A, const double* B, double r0, double r1, double tol,
                            int* code)
{
    int dummy = 0;
    int& rc = code ? *code : dummy;
    rc = 0;
    // Coincident ends leave no axis to turn about.
    if (!A || !B || nk_v_dist(A, B, 3) <= nk_tol.dist)
        return nullptr;
    double dir[3], Z[3], X[3], Y[3], Q0[3], Q1[3];
    nk_v_sub(B, A, dir, 3);
    nk_v_frame(dir, Z, X, Y);
    // Both ends are offset along the same X, so the profile lies in one plane with the axis. For
    // an axis of length 5, r0 = 2 and r1 = 1, it runs from 2 off the axis at A to 1 off it at B.
    nk_v_add_sc(A, r0, X, Q0, 3);
    nk_v_add_sc(B, r1, X, Q1, 3);
    NK_SPLINE* line = nk_bs_line(Q0, Q1, 3);
    if (!line)
        return nullptr;
    NK_SURFACE* srf = nk_srf_rev(line, A, Z, 1, tol, &rc);
    nk_bs_free(&line);
    // Typed a cylinder only when the radii agree to rounding: the analytic
    // intersections take a cylinder's radius from one end, so a cone nearer
    // its cylinder than the model tolerance typed as one gave curves up to
    // the radii's difference off its surface.
    if (srf && tol <= 0) {
        const double L = nk_v_dist(A, B, 3);
        srf->stype = nk_cne_as_cyl(std::fmin(r0, r1), std::fmax(r0, r1), L) ? 2 : 3;
    }
    return srf;
}

NK_SURFACE* nk_srf_cone(const double* A, const double* B, double r0, double r1, int* code)
{
    return nk_srf_cone_tol(A, B, r0, r1, 0.0, code);
}

// One radius at both ends; the stype still comes from the nk_cne_as_cyl test in nk_srf_cone_tol.
NK_SURFACE* nk_srf_cyl(const double* A, const double* B, double r, int* code)
{
    return nk_srf_cone(A, B, r, r, code);
}

// The optional cubic refit of a profile; frees the original on success.
static NK_SPLINE* refit_profile(NK_SPLINE* bs, double tol, bool* failed)
{
    *failed = false;
    if (tol <= 0)
        return bs;
    int err = 0;
    NK_SPLINE* c = nk_bs_cub_refit(bs, tol, &err);
    // The original is released whether or not the refit succeeds, so a caller told of failure has
    // no profile left to free. With tol <= 0 the same pointer comes back untouched.
    nk_bs_free(&bs);
    *failed = c == nullptr;
    return c;
}

// Turns a half circle about the x direction through C. Code 1 means R is too small and 3 that the
// refit failed; other codes come from nk_srf_rev. A missing C or a failed arc gives NULL with code
// 0.
NK_SURFACE* nk_srf_sphere_tol(const double* C, double R, double tol, int* code)
{
    int dummy = 0;
    int& rc = code ? *code : dummy;
    rc = 0;
    if (!C)
        return nullptr;
    // Written as a negated >= so that a NaN radius is refused too.
    if (!(R >= nk_tol.eps)) {
        rc = 1;
        return nullptr;
    }
    // Both arc ends lie on the axis D, so they stay fixed as poles while the arc turns. For C at
    // the origin and R = 2 the arc runs from (-2,0,0) through (0,2,0) to (2,0,0).
    const double A[3] = {C[0] - R, C[1], C[2]}, M[3] = {C[0], C[1] + R, C[2]},
                 B[3] = {C[0] + R, C[1], C[2]}, D[3] = {1, 0, 0};
    int ac = 0;
    NK_SPLINE* meridian = nk_bs_arc_3pt(A, M, B, 3, &ac);
    if (!meridian)
        return nullptr;
    bool failed = false;
    meridian = refit_profile(meridian, tol, &failed);
    if (failed) {
        rc = 3;
        return nullptr;
    }
    NK_SURFACE* srf = nk_srf_rev(meridian, C, D, 1, tol, &rc);
    nk_bs_free(&meridian);
    // A positive tol makes the surface an approximation, so it gets no analytic kind.
    if (srf && tol <= 0)
        srf->stype = 4;
    return srf;
}

NK_SURFACE* nk_srf_sphere(const double* C, double R, int* code)
{
    return nk_srf_sphere_tol(C, R, 0.0, code);
}

NK_SURFACE* nk_srf_torus_tol(const double* C, double* N, double R, double r, double tol,
                             int* code)
{
    int dummy = 0;
    int& rc = code ? *code : dummy;
    rc = 0;
    if (!C || !N)
        return nullptr;
    if (!(R >= nk_tol.eps) || !(r >= nk_tol.eps)) {
        rc = 1;
        return nullptr;
    }
    // Normalises the caller's N in place, so the array passed in is changed on return.
    if (!nk_v_unit(N, 3)) {
        rc = 2;
        return nullptr;
    }
    double Z[3], X[3], Y[3], G[3], A[3], M[3], B[3];
    nk_v_frame(N, Z, X, Y);
    // G is the centre of the tube's section, R out from C. The circle passes one side of G along
    // Z, its outermost point and the other side: with R = 5 and r = 1, M lies 6 from C.
    nk_v_add_sc(C, R, X, G, 3);
    nk_v_add_sc(G, -r, Z, A, 3);
    nk_v_add_sc(G, r, X, M, 3);
    nk_v_add_sc(G, r, Z, B, 3);
    int cc = 0;
    NK_SPLINE* tube = nk_bs_cir_3pt(A, M, B, 3, &cc);
    if (!tube) {
        rc = 3;
        return nullptr;
    }
    bool failed = false;
    tube = refit_profile(tube, tol, &failed);
    if (failed) {
        rc = 4;
        return nullptr;
    }
    int rev = 0;
    NK_SURFACE* srf = nk_srf_rev(tube, C, Z, 1, tol, &rev);
    nk_bs_free(&tube);
    // Whatever nonzero code nk_srf_rev gives is reported as 5, keeping it apart from codes 1 to 4
    // set above.
    if (rev)
        rc = 5;
    if (!srf)
        return nullptr;
    srf->formu = 1;
    if (tol <= 0)
        srf->stype = 5;
    return srf;
}

NK_SURFACE* nk_srf_torus(const double* C, double* N, double R, double r, int* code)
{
    return nk_srf_torus_tol(C, N, R, r, 0.0, code);
}

// Turns a closed polyline section about the line through A and B, with inner radius a and wall
// thickness b. Type 0 leaves both ends open, 1 closes the end at B, 2 the end at A, and any other
// type gives NULL.
NK_SURFACE* nk_srf_tube(const double* A, const double* B, double a, double b, int type,
                        double tol, int* code)
{
    int dummy = 0;
    int& rc = code ? *code : dummy;
    rc = 0;
    if (!A || !B)
        return nullptr;
    if (!(a >= nk_tol.eps) || !(b >= nk_tol.eps)) {
        rc = 1;
        return nullptr;
    }
    double dir[3], Z[3], X[3], Y[3];
    // Taken from B to A, so a positive z offset moves from B towards A and a negative one from A
    // towards B. The end walls below therefore grow into the tube, not beyond it.
    nk_v_sub(A, B, dir, 3);
    if (nk_v_len(dir, 3) == 0.0) {
        rc = 2;
        return nullptr;
    }
    nk_v_frame(dir, Z, X, Y);
    // Profile points as (base, offset along Z, offset along X).
    struct Corner {
        const double* base;
        double z, x;
    };
    // Keeps the end wall's profile off the axis, leaving a small central hole: b = 2 gives a hole
    // of radius 0.02.
    const double e = 0.01 * b;
    // Each list repeats its first point at the end to close the section. With a = 3 and b = 1 the
    // open tube's section is a rectangle between radii 3 and 4.
    Corner open_ends[] = {{B, 0, a}, {B, 0, a + b}, {A, 0, a + b}, {A, 0, a}, {B, 0, a}};
    Corner closed_b[] = {{B, 0, e}, {B, 0, a + b}, {A, 0, a + b}, {A, 0, a},
                         {B, b, a}, {B, b, e}, {B, 0, e}};
    Corner closed_a[] = {{A, -b, e}, {A, -b, a}, {B, 0, a}, {B, 0, a + b},
                         {A, 0, a + b}, {A, 0, e}, {A, -b, e}};
    const Corner* pts = type == 0 ? open_ends : type == 1 ? closed_b : type == 2 ? closed_a
                                                                                : nullptr;
    // Also 7 for an unknown type, but the NULL test on pts returns before n is used.
    const int n = type == 0 ? 5 : 7;
    if (!pts)
        return nullptr;
    double P[7][3];
    NK_CPOINT cp[7];
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            P[i][k] = pts[i].base[k] + pts[i].z * Z[k] + pts[i].x * X[k];
        // Links the rows of P into a doubly linked list with NULL at both ends. Nodes and points
        // are local arrays, so the list is valid only within this call.
        cp[i] = NK_CPOINT{i + 1 < n ? &cp[i + 1] : nullptr, i > 0 ? &cp[i - 1] : nullptr, P[i]};
    }
    NK_CP_LIST cpl{};
    cpl.rec = NK_CP_LIST_ID;
    cpl.dim = 3;
    cpl.n = n;
    cpl.cp1 = &cp[0];
    cpl.cpn = &cp[n - 1];
    NK_SPLINE* profile = nk_bs_polyline(&cpl);
    if (!profile)
        return nullptr;
    int rev = 0;
    NK_SURFACE* srf = nk_srf_rev(profile, A, Z, 1, tol, &rev);
    nk_bs_free(&profile);
    if (rev)
        rc = 3;
    return srf;
}

// The primitive constructors: their codes for bad arguments, and points of
// the surfaces they build checked against the shapes asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_prim_test {

namespace {

// Distance of P from the line through A along the unit direction D.
double LineDistance(const double* P, const double* A, const double* D)
{
    double v[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
    const double t = v[0] * D[0] + v[1] * D[1] + v[2] * D[2];
    for (int i = 0; i < 3; i++) v[i] -= t * D[i];
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Calls f at a grid of points over the surface's domain.
template <typename F>
void ForGrid(NK_SURFACE* srf, F f)
{
    double dom[4];
    ASSERT_EQ(nk_domain(srf, dom), 0);
    for (int i = 0; i <= 6; i++)
        for (int j = 0; j <= 6; j++) {
            double P[3];
            // The domain is (umin, vmin, umax, vmax); 1 evaluated.
            ASSERT_EQ(nk_eval_srf_pt(dom[0] + (dom[2] - dom[0]) * i / 6,
                                     dom[1] + (dom[3] - dom[1]) * j / 6, srf, P),
                      1);
            f(P);
        }
}

const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};

struct NkPrim : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

TEST_F(NkPrim, PlaneThroughThreePoints)
{
    NK_SURFACE* srf = nullptr;
    EXPECT_EQ(nk_plane_3pts(O, X, Y, nullptr), -1);
    EXPECT_EQ(nk_plane_3pts(nullptr, X, Y, &srf), -2);
    EXPECT_EQ(nk_plane_3pts(O, O, Y, &srf), -3);
    const double X2[3] = {2, 0, 0};
    EXPECT_EQ(nk_plane_3pts(O, X, X2, &srf), -4);
    EXPECT_EQ(srf, nullptr);
    const double P1[3] = {4, 0, 1}, P2[3] = {0, 2, 1}, P0[3] = {0, 0, 1};
    ASSERT_EQ(nk_plane_3pts(P0, P1, P2, &srf), 0);
    ForGrid(srf, [](const double* P) {
        EXPECT_NEAR(P[2], 1, 1e-12);
        EXPECT_GE(P[0], -1e-12);
        EXPECT_LE(P[0], 4 + 1e-12);
        EXPECT_GE(P[1], -1e-12);
        EXPECT_LE(P[1], 2 + 1e-12);
    });
    nk_free((void**)&srf);
}

TEST_F(NkPrim, ConeAndCylinderCodes)
{
    void* ob = (void*)1;
    EXPECT_EQ(nk_cylinder(O, Z, 1, 0, nullptr), -1);
    EXPECT_EQ(nk_cylinder(O, Z, 0, 0, &ob), -2);
    EXPECT_EQ(ob, nullptr);
    EXPECT_EQ(nk_cone(O, Z, 0, 1, 0, &ob), -3);
    EXPECT_EQ(nk_cone(O, Z, 1, -1, 0, &ob), -4);
    EXPECT_EQ(nk_cone(O, O, 1, 1, 0, &ob), -5);
    EXPECT_EQ(ob, nullptr);
}

TEST_F(NkPrim, ConeSurfaceRadii)
{
    // A truncated cone, radius 2 at the base and 1 at the top, height 4:
    // every point's distance from the axis follows the height linearly.
    const double top[3] = {0, 0, 4};
    void* ob = nullptr;
    ASSERT_GE(nk_cone(O, top, 2, 1, 0, &ob), 0);
    ASSERT_NE(ob, nullptr);
    ForGrid((NK_SURFACE*)ob, [](const double* P) {
        EXPECT_NEAR(LineDistance(P, O, Z), 2 - P[2] / 4, 1e-9);
    });
    nk_free(&ob);
    // Capped: a solid, or the open surface with 1 when capping fails.
    const int rc = nk_cylinder(O, top, 3, 1, &ob);
    ASSERT_TRUE(rc == 0 || rc == 1) << rc;
    ASSERT_NE(ob, nullptr);
    if (rc == 1) {
        ForGrid((NK_SURFACE*)ob, [](const double* P) {
            EXPECT_NEAR(LineDistance(P, O, Z), 3, 1e-9);
        });
    }
    nk_free(&ob);
}

TEST_F(NkPrim, Torus)
{
    NK_SURFACE* srf = nullptr;
    EXPECT_EQ(nk_torus(O, Z, 0, 1, &srf), -2);
    EXPECT_EQ(nk_torus(O, Z, 4, 0, &srf), -2);
    EXPECT_EQ(nk_torus(O, O, 4, 1, &srf), -3);
    // Hole radius 4, minor radius 1: major radius 5.
    const double C[3] = {1, 2, 3};
    ASSERT_EQ(nk_torus(C, X, 4, 1, &srf), 0);
    ForGrid(srf, [&](const double* P) {
        // Distance from the centre circle (in the plane normal to x).
        const double d = LineDistance(P, C, X) - 5;
        const double h = P[0] - C[0];
        EXPECT_NEAR(std::sqrt(d * d + h * h), 1, 1e-9);
    });
    nk_free((void**)&srf);
    // About the z axis at the origin: the implicit equation holds closely.
    ASSERT_EQ(nk_torus(O, Z, 4, 1, &srf), 0);
    ForGrid(srf, [&](const double* P) {
        const double d = std::hypot(P[0], P[1]) - 5;
        EXPECT_NEAR(d * d + P[2] * P[2], 1, 1e-12);
    });
    nk_free((void**)&srf);
}

// Walks every face of a closed shell: its oriented normal at the centre of
// its domain must point away from the inside point M, every tedge must be
// twinned both ways with a tedge of another face, and every control point
// must lie within lo .. hi. Returns the number of twin pairs.
int CheckBoxShell(NK_SHELL* sh, const double* M, const double* lo, const double* hi)
{
    int tedges = 0;
    NK_FACE* f = sh->face0;
    do {
        double dom[4], P[3], N[3];
        EXPECT_EQ(nk_domain(f->srf, dom), 0);
        const double u = (dom[0] + dom[2]) / 2, v = (dom[1] + dom[3]) / 2;
        EXPECT_EQ(nk_eval_srf_pt(u, v, f->srf, P), 1);
        EXPECT_GE(nk_eval2_nrm(u, v, f->srf, 1, N), 0);
        const double s = (f->flipnorm ? -1 : 1) * sh->outer;
        double away = 0;
        for (int k = 0; k < 3; k++) {
            away += s * N[k] * (P[k] - M[k]);
            EXPECT_GE(P[k], lo[k] - 1e-12);
            EXPECT_LE(P[k], hi[k] + 1e-12);
        }
        EXPECT_GT(away, 0);
        NK_TEDGE* te = f->bnd0->te0;
        do {
            EXPECT_NE(te->twin, nullptr);
            if (te->twin) {
                EXPECT_EQ(te->twin->twin, te);
                EXPECT_NE(te->twin->owner->owner, f);
                EXPECT_TRUE((te->edge == nullptr) != (te->twin->edge == nullptr));
            }
            ++tedges;
            te = te->next;
        } while (te != f->bnd0->te0);
        f = f->next;
    } while (f != sh->face0);
    return tedges / 2;
}

TEST_F(NkPrim, BoxFromFourCornersAndHeight)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {2, 3, 0}, P3[3] = {0, 3, 0};
    const double V[3] = {0, 0, 4}, M[3] = {1, 1.5, 2}, lo[3] = {0, 0, 0}, hi[3] = {2, 3, 4};
    NK_SHELL* sh = nullptr;
    EXPECT_EQ(nk_box_4pts(P0, P1, P2, P3, V, nullptr), -1);
    EXPECT_EQ(nk_box_4pts(P0, P1, P2, nullptr, V, &sh), -2);
    EXPECT_EQ(nk_box_4pts(P0, P1, P2, P3, O, &sh), -3);
    EXPECT_EQ(nk_box_4pts(P0, P0, P0, P3, V, &sh), -4);
    EXPECT_EQ(sh, nullptr);
    // Downwards too: the sweep against the base's normal and along it.
    const double down[3] = {0, 0, -4}, lo2[3] = {0, 0, -4}, hi2[3] = {2, 3, 0},
                 M2[3] = {1, 1.5, -2};
    struct Case { const double *v, *m, *lo, *hi; } cases[] = {{V, M, lo, hi}, {down, M2, lo2, hi2}};
    for (const Case& c : cases) {
        ASSERT_EQ(nk_box_4pts(P0, P1, P2, P3, c.v, &sh), 0);
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(nk_count(sh), 6);
        EXPECT_EQ(CheckBoxShell(sh, c.m, c.lo, c.hi), 12);
        EXPECT_EQ(nk_check(sh), 0);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(sh->box->min[k], c.lo[k], 1e-12);
            EXPECT_NEAR(sh->box->max[k], c.hi[k], 1e-12);
        }
        nk_free((void**)&sh);
    }
}

TEST_F(NkPrim, FourCornersInAnyOrder)
{
    // The square's corners in bow-tie order still make the unit square.
    const double A[3] = {0, 0, 0}, B[3] = {1, 1, 0}, C[3] = {1, 0, 0}, D[3] = {0, 1, 0};
    NK_SURFACE* srf = nullptr;
    ASSERT_EQ(nk_srf_4corners(A, B, C, D, &srf), 0);
    int corners = 0;
    ForGrid(srf, [&](const double* P) {
        EXPECT_NEAR(P[2], 0, 1e-15);
        EXPECT_GE(P[0], -1e-15);
        EXPECT_LE(P[0], 1 + 1e-15);
        EXPECT_GE(P[1], -1e-15);
        EXPECT_LE(P[1], 1 + 1e-15);
        if ((std::fabs(P[0]) < 1e-15 || std::fabs(P[0] - 1) < 1e-15) &&
            (std::fabs(P[1]) < 1e-15 || std::fabs(P[1] - 1) < 1e-15))
            ++corners;
    });
    EXPECT_EQ(corners, 4);
    nk_free((void**)&srf);
    // Two coincident pairs pass the coincidence test (the bilinear builder
    // may still refuse the flat degenerate patch); three coincident points
    // are refused.
    EXPECT_NE(nk_srf_4corners(A, A, C, C, &srf), -3);
    nk_free((void**)&srf);
    EXPECT_EQ(nk_srf_4corners(A, A, A, C, &srf), -3);
    EXPECT_EQ(nk_srf_4corners(A, C, A, A, &srf), -3);
    EXPECT_EQ(srf, nullptr);
}

TEST_F(NkPrim, ExtrudedFaceOrientation)
{
    // The plane z = 0 faces +z: swept up, its face is flipped to face down
    // out of the solid; swept down, it keeps its orientation.
    const double P1[3] = {2, 0, 0}, P2[3] = {0, 3, 0}, up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    NK_SURFACE* pl = nk_srf_pln_3pt(O, P1, P2);
    ASSERT_NE(pl, nullptr);
    NK_SHELL* sh = nullptr;
    EXPECT_EQ(nk_sh_extrude_face(pl, O, &sh), -3);
    EXPECT_EQ(nk_sh_extrude_face(pl, P1, &sh), -5);
    // A sweep too short for the edge tolerances gives no shell: a failure,
    // not an empty success. Non-finite directions are refused.
    const double tiny[3] = {0, 0, 1e-7}, wild[3] = {0, 0, std::nan("")};
    EXPECT_EQ(nk_sh_extrude_face(pl, tiny, &sh), -6);
    EXPECT_EQ(nk_sh_extrude_face(pl, wild, &sh), -2);
    EXPECT_EQ(sh, nullptr);
    const struct { const double* dir; int flip; } cases[] = {{up, 1}, {down, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(nk_sh_extrude_face(pl, c.dir, &sh), 0);
        EXPECT_EQ(sh->face0->flipnorm, c.flip);
        EXPECT_EQ(sh->outer, 1);
        EXPECT_EQ(nk_check(sh), 0);
        nk_free((void**)&sh);
    }
    nk_free((void**)&pl);
}

// Points of both faces' surfaces at the radius from the centre, at a
// spread of parameters from a fixed-seed generator.
void ExpectOnSphere(NK_SHELL* sh, const double* C, double r, double tol)
{
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1 << 24);
    };
    NK_FACE* f = sh->face0;
    for (int face = 0; face < 2; face++, f = f->next)
        for (int i = 0; i < 1000; i++) {
            double P[3];
            ASSERT_EQ(nk_eval_srf_pt(2 * next(), 0.5 + 3 * next(), f->srf, P), 1);
            const double d[3] = {P[0] - C[0], P[1] - C[1], P[2] - C[2]};
            EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), r, tol);
        }
}

TEST_F(NkPrim, SphereOfRootTwo)
{
    NK_SHELL* sh = nk_sh_sphere(nullptr, 0);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(nk_count(sh), 2);
    NK_FACE *f1 = sh->face0, *f2 = f1->next;
    ASSERT_NE(f1, f2);
    EXPECT_EQ(f2->next, f1);
    NK_TEDGE *t1 = f1->bnd0->te0, *t2 = f2->bnd0->te0;
    EXPECT_EQ(t1->next, t1);
    EXPECT_EQ(t1->twin, t2);
    EXPECT_EQ(t2->twin, t1);
    EXPECT_EQ(t2->edge, nullptr);
    EXPECT_EQ(t2->revedge, 1);
    ASSERT_NE(t1->edge, nullptr);
    EXPECT_EQ(t1->edge->nbs, 8);
    EXPECT_EQ(t1->edge->form, 1);
    double P[3];
    ASSERT_GE(nk_eval_crv_pt(0, t1->edge, P), 0);
    EXPECT_NEAR(P[0], 0, 1e-15);
    EXPECT_NEAR(P[1], 1, 1e-15);
    EXPECT_NEAR(P[2], 1, 1e-15);
    // The middle of each face: on opposite sides of the x axis.
    const double r2 = std::sqrt(2.0);
    const double mid[2][3] = {{-r2, 0, 0}, {r2, 0, 0}};
    NK_FACE* f = f1;
    for (int k = 0; k < 2; k++, f = f->next) {
        ASSERT_EQ(nk_eval_srf_pt(1, 2, f->srf, P), 1);
        for (int c = 0; c < 3; c++) EXPECT_NEAR(P[c], mid[k][c], 1e-15);
    }
    ExpectOnSphere(sh, O, r2, 1e-14);
    // Both loops lie on the seam: face 1's at s, face 2's at -s, exactly at
    // the piece ends; in between within 1e-7 of its circles, each of which
    // lies in a plane y = +-1 or z = +-1 (pieces 0, 1: y = 1; 2, 3: z = -1;
    // 4, 5: y = -1; 6, 7: z = 1). Their tolerance, 1e-6 of the radius,
    // holds that with a margin.
    const double pe = t1->pe_tol;
    EXPECT_NEAR(pe, 1e-6 * r2, 1e-18);
    EXPECT_EQ(t2->pe_tol, pe);
    const int axis[8] = {1, 1, 2, 2, 1, 1, 2, 2};
    const double level[8] = {1, 1, -1, -1, -1, -1, 1, 1};
    double worst = 0;
    for (int i = 0; i <= 800; i++) {
        const double s = i / 100.0;
        const int k = std::min(i / 100, 7);
        double uv[2], A[3], B[3], S[3];
        ASSERT_GE(nk_eval_crv_pt(s, t1->pedge, uv), 0);
        ASSERT_EQ(nk_eval_srf_pt(uv[0], uv[1], f1->srf, A), 1);
        ASSERT_GE(nk_eval_crv_pt(-s, t2->pedge, uv), 0);
        ASSERT_EQ(nk_eval_srf_pt(uv[0], uv[1], f2->srf, B), 1);
        ASSERT_GE(nk_eval_crv_pt(s, t1->edge, S), 0);
        worst = std::max({worst, std::fabs(A[axis[k]] - level[k]), std::fabs(B[axis[k]] - level[k])});
        // Parameter for parameter: the seam's own point at a piece end, near
        // it in between (the parts are not parametrised as the circles).
        EXPECT_LE(std::hypot(A[0] - S[0], A[1] - S[1], A[2] - S[2]), i % 100 == 0 ? 1e-14 : 3e-3) << s;
        EXPECT_LE(std::hypot(B[0] - S[0], B[1] - S[1], B[2] - S[2]), i % 100 == 0 ? 1e-14 : 3e-3) << s;
    }
    EXPECT_LE(worst, 1e-7);
    EXPECT_LT(worst, pe);
    EXPECT_EQ(nk_check(sh), 0);
    nk_free((void**)&sh);
}

TEST_F(NkPrim, SphereMovedScaledAndTurnedInwards)
{
    const double C[3] = {1, 2, 3};
    NK_SHELL* sh = nk_sh_sphere(C, -2);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->outer, -1);
    EXPECT_EQ(sh->face0->flipnorm, 1);
    EXPECT_EQ(sh->face0->next->flipnorm, 1);
    ExpectOnSphere(sh, C, 2, 1e-14);
    double P[3];
    ASSERT_GE(nk_eval_crv_pt(0, sh->face0->bnd0->te0->edge, P), 0);
    EXPECT_NEAR(P[0], 1, 1e-15);
    EXPECT_NEAR(P[1], 3.414213562373095, 1e-14);
    EXPECT_NEAR(P[2], 4.414213562373095, 1e-14);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(sh->box->min[k], C[k] - 2, 1e-12);
        EXPECT_NEAR(sh->box->max[k], C[k] + 2, 1e-12);
    }
    EXPECT_EQ(nk_check(sh), 0);
    nk_free((void**)&sh);
    const double bad = std::nan("");
    const double Cbad[3] = {1, bad, 3};
    EXPECT_EQ(nk_sh_sphere(nullptr, bad), nullptr);
    EXPECT_EQ(nk_sh_sphere(nullptr, INFINITY), nullptr);
    EXPECT_EQ(nk_sh_sphere(Cbad, 1), nullptr);
}

TEST_F(NkPrim, BoxFromCornerAndExtent)
{
    NK_SHELL* sh = nullptr;
    const double P[3] = {1, 1, 1}, V[3] = {-1, 2, 3};
    EXPECT_EQ(nk_box_corner(P, V, nullptr), -1);
    EXPECT_EQ(nk_box_corner(nullptr, V, &sh), -2);
    const double bad[3] = {1, std::nan(""), 1};
    EXPECT_EQ(nk_box_corner(P, bad, &sh), -2);
    const struct { double v[3]; int rc; } flat[] = {
        {{0, 0, 1e-7}, -3}, {{1, 1, 0}, -4}, {{1, 0, 1}, -5}, {{0, 1, 1}, -6}};
    for (const auto& c : flat) EXPECT_EQ(nk_box_corner(P, c.v, &sh), c.rc);
    EXPECT_EQ(sh, nullptr);
    // The negative x extent moves the corner: the box (0,1,1) - (1,3,4).
    ASSERT_EQ(nk_box_corner(P, V, &sh), 0);
    const double lo[3] = {0, 1, 1}, hi[3] = {1, 3, 4}, M[3] = {0.5, 2, 2.5};
    EXPECT_EQ(nk_count(sh), 6);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(CheckBoxShell(sh, M, lo, hi), 12);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(sh->box->min[k], lo[k], 1e-15);
        EXPECT_NEAR(sh->box->max[k], hi[k], 1e-15);
    }
    nk_free((void**)&sh);
}

TEST_F(NkPrim, CylinderAndTubeShell)
{
    const double top[3] = {0, 0, 5};
    void* ob = nullptr;
    ASSERT_EQ(nk_cylinder(O, top, 2, 0, &ob), 0);
    NK_SURFACE* cyl = (NK_SURFACE*)ob;
    EXPECT_EQ(cyl->stype, 2);
    ForGrid(cyl, [](const double* P) {
        EXPECT_NEAR(LineDistance(P, O, Z), 2, 1e-12);
        EXPECT_GE(P[2], -1e-12);
        EXPECT_LE(P[2], 5 + 1e-12);
    });
    nk_free(&ob);
    // The tube is a one-face shell of the revolved profile.
    NK_SHELL* sh = nullptr;
    EXPECT_EQ(nk_tube(O, top, 1, 0, 0, &sh), -2);
    // A radius or a wall within 1e-6 of zero counts as zero: the wall would
    // shrink onto the axis or onto the other wall (a shell failing its check).
    EXPECT_EQ(nk_tube(O, top, 1e-9, 1, 0, &sh), -2);
    EXPECT_EQ(nk_tube(O, top, 1, -1e-9, 0, &sh), -2);
    EXPECT_EQ(sh, nullptr);
    ASSERT_EQ(nk_tube(O, top, 1, 0.5, 7, &sh), 0);
    ASSERT_NE(sh, nullptr);
    EXPECT_GE(nk_count(sh), 1);
    EXPECT_EQ(nk_check(sh), 0);
    nk_free((void**)&sh);
}

TEST_F(NkPrim, NonFiniteInputIsRefused)
{
    const double nan = std::nan(""), inf = INFINITY;
    const double B[3] = {nan, 0, 0}, I[3] = {0, 0, inf}, top[3] = {0, 0, 5};
    void* ob = nullptr;
    NK_SURFACE* srf = nullptr;
    NK_SHELL* sh = nullptr;
    EXPECT_EQ(nk_plane_3pts(O, B, Y, &srf), -2);
    EXPECT_EQ(nk_cylinder(O, I, 1, 0, &ob), -2);
    EXPECT_EQ(nk_cylinder(O, top, nan, 0, &ob), -2);
    EXPECT_EQ(nk_cone(B, top, 1, 0, 0, &ob), -2);
    EXPECT_EQ(nk_cone(O, top, 1, inf, 0, &ob), -2);
    EXPECT_EQ(nk_torus(O, Z, nan, 1, &srf), -2);
    EXPECT_EQ(nk_tube(O, top, 1, nan, 0, &sh), -2);
    EXPECT_EQ(nk_srf_4corners(O, X, B, Y, &srf), -2);
    EXPECT_EQ(nk_box_4pts(O, X, Z, Y, I, &sh), -2);
    EXPECT_EQ(ob, nullptr);
    EXPECT_EQ(srf, nullptr);
    EXPECT_EQ(sh, nullptr);
}

}  // namespace

}  // namespace nk_prim_test

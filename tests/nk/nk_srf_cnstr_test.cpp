// Surface constructions from points and curves: their codes for bad input,
// and the surfaces checked against the shapes they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/nk/nk_curve_fixture.h"

namespace nk_srf_cnstr_test {

namespace {

struct NkSrfCnstr : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

// Walks the tedges of a face's outer loop: their count, each one's 3-D
// edge checked against the surface along its pedge.
int CheckLoop(NK_FACE* f)
{
    int n = 0;
    NK_TEDGE* te = f->bnd0->te0;
    do {
        EXPECT_EQ(nk_te_interior(te), 0);
        ++n;
        te = te->next;
    } while (te != f->bnd0->te0 && n < 100);
    return n;
}

TEST_F(NkSrfCnstr, TriangleFace)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {0, 3, 0}, P3[3] = {4, 0, 0};
    NK_FACE* f = nullptr;
    EXPECT_EQ(nk_face_3corners(P0, P1, P2, nullptr), -1);
    EXPECT_EQ(nk_face_3corners(P0, nullptr, P2, &f), -2);
    EXPECT_EQ(nk_face_3corners(P0, P1, P3, &f), -3);
    const double Nan[3] = {0, std::nan(""), 0}, Inf[3] = {INFINITY, 0, 0};
    EXPECT_EQ(nk_face_3corners(P0, Nan, P2, &f), -2);
    EXPECT_EQ(nk_face_3corners(P0, P1, Inf, &f), -2);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(nk_face_3corners(P0, P1, P2, &f), 0);
    EXPECT_EQ(CheckLoop(f), 3);
    EXPECT_EQ(nk_bnd_orient(f->bnd0), 1);
    // The corners in order along the loop.
    const double* corner[3] = {P0, P1, P2};
    NK_TEDGE* te = f->bnd0->te0;
    for (int k = 0; k < 3; ++k, te = te->next) {
        double d[2], E[3];
        ASSERT_EQ(nk_crv_domain(te->edge, d), 0);
        ASSERT_GE(nk_eval_crv_pt(d[0], te->edge, E), 0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(E[c], corner[k][c], 1e-15);
    }
    EXPECT_EQ(nk_check(f), 0);
    nk_free((void**)&f);
}

TEST_F(NkSrfCnstr, EdgeSurfaces)
{
    // The sides of the unit square, in a scrambled order and direction.
    NK_CURVE* s[4] = {Line(0, 0, 1, 0), Line(1, 1, 0, 1), Line(1, 0, 1, 1), Line(0, 0, 0, 1)};
    void* out = nullptr;
    EXPECT_EQ(nk_srf_4edges(s[0], s[1], s[2], s[3], nullptr), -1);
    EXPECT_EQ(nk_srf_4edges(s[0], s[1], nullptr, s[3], &out), -2);
    ASSERT_EQ(nk_srf_4edges(s[0], s[1], s[2], s[3], &out), 0);
    ASSERT_EQ(nk_ob_rec(out), NK_SURFACE_ID);
    double dom[4];
    ASSERT_EQ(nk_domain(out, dom), 0);
    for (double a : {0.0, 0.3, 1.0})
        for (double b : {0.0, 0.6, 1.0}) {
            double P[3];
            ASSERT_EQ(nk_eval_srf_pt(dom[0] + a * (dom[2] - dom[0]),
                                     dom[1] + b * (dom[3] - dom[1]), (NK_SURFACE*)out, P), 1);
            EXPECT_NEAR(P[2], 0, 1e-15);
            EXPECT_GE(P[0], -1e-15);
            EXPECT_LE(P[0], 1 + 1e-15);
            EXPECT_GE(P[1], -1e-15);
            EXPECT_LE(P[1], 1 + 1e-15);
        }
    nk_free(&out);
    // Three sides of a triangle.
    NK_CURVE* d = Line(1, 0, 0, 1);
    ASSERT_EQ(nk_srf_3edges(s[0], d, s[3], &out), 0);
    EXPECT_EQ(nk_check(out), 0);
    nk_free(&out);
    // Sides that do not meet give no surface; a loop is refused.
    NK_CURVE* far = Line(5, 5, 6, 5);
    EXPECT_EQ(nk_srf_4edges(s[0], s[1], s[2], far, &out), -8);
    NK_FACE* f = nullptr;
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    ASSERT_EQ(nk_face_3corners(O, X, Y, &f), 0);
    EXPECT_EQ(nk_srf_3edges(s[0], f->bnd0, s[3], &out), -3);
    EXPECT_EQ(out, nullptr);
    nk_free((void**)&f);
    for (NK_CURVE* c : {s[0], s[1], s[2], s[3], d, far}) nk_free((void**)&c);
}

TEST_F(NkSrfCnstr, TranslationalSweep)
{
    // The Bezier shape moved along the rail: each v line is the shape moved
    // by the rail's point.
    NK_CURVE* shape = BezierCrv({0, 0, 0, 0, 1, 1, 0, 0, 2});
    NK_CURVE* rail = Line(0, 0, 10, 0);
    void* out = nullptr;
    EXPECT_EQ(nk_srf_extrude_path(shape, nullptr, &out), -2);
    ASSERT_EQ(nk_srf_extrude_path(shape, rail, &out), 0);
    ASSERT_EQ(nk_ob_rec(out), NK_SURFACE_ID);
    for (double u : {0.0, 0.25, 1.0})
        for (double v : {0.0, 4.0, 10.0}) {
            double P[3];
            ASSERT_EQ(nk_eval_srf_pt(u, v, (NK_SURFACE*)out, P), 1);
            const std::vector<double> S = At(shape, u);
            EXPECT_NEAR(P[0], S[0] + v, 1e-14);
            EXPECT_NEAR(P[1], S[1], 1e-14);
            EXPECT_NEAR(P[2], S[2], 1e-14);
        }
    nk_free(&out);
    // A shape with a kink sweeps a surface with a crease: a shell of two
    // faces.
    NK_SPLINE* kinked = Polyline({0, 0, 0, 0, 1, 0, 0, 1, 1});
    ASSERT_EQ(nk_srf_extrude_path(kinked, rail, &out), 0);
    ASSERT_EQ(nk_ob_rec(out), NK_SHELL_ID);
    EXPECT_EQ(nk_count(out), 2);
    EXPECT_EQ(nk_check(out), 0);
    nk_free(&out);
    nk_bs_free(&kinked);
    nk_free((void**)&shape);
    nk_free((void**)&rail);
}

TEST_F(NkSrfCnstr, RuledTowardsAPoint)
{
    NK_CURVE* c = Line(1, 0, 1, 2);
    const double apex[3] = {0, 0, 3};
    void *a = nullptr, *b = nullptr;
    EXPECT_EQ(nk_srf_extrude_pt(c, apex, 1, 1, &a), -3);
    const double nan_apex[3] = {0, 0, std::nan("")};
    EXPECT_EQ(nk_srf_extrude_pt(c, nan_apex, 0, 1, &a), -2);
    EXPECT_EQ(nk_srf_extrude_pt(c, apex, 0, INFINITY, &a), -2);
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(nk_srf_extrude_pt(c, apex, 1, 0, &a), 0);
    ASSERT_EQ(nk_srf_extrude_pt(c, apex, 0, 1, &b), 0);
    ASSERT_EQ(nk_ob_rec(a), NK_SURFACE_ID);
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
            double dom[4], P[3], Q[3];
            ASSERT_EQ(nk_domain(a, dom), 0);
            const double s = dom[0] + u * (dom[2] - dom[0]), t = dom[1] + v * (dom[3] - dom[1]);
            ASSERT_EQ(nk_eval_srf_pt(s, t, (NK_SURFACE*)a, P), 1);
            ASSERT_EQ(nk_eval_srf_pt(s, t, (NK_SURFACE*)b, Q), 1);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(P[k], Q[k]);
            // Row 0 is the apex, row 1 the curve.
            const std::vector<double> C = At(c, s);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(P[k], apex[k] + v * (C[k] - apex[k]), 1e-14);
        }
    nk_free(&a);
    nk_free(&b);
    nk_free((void**)&c);
}

TEST_F(NkSrfCnstr, PlanarFaceFromCurve)
{
    NK_FACE* f = nullptr;
    NK_SPLINE* open = Polyline({0, 0, 0, 1, 0, 0, 1, 1, 0});
    EXPECT_EQ(nk_face_from_pl_crv(open, &f), -4);
    NK_SPLINE* twisted = Polyline({0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0});
    twisted->form = 1;
    EXPECT_EQ(nk_face_from_pl_crv(twisted, &f), -5);
    // A closed polyline in z = 2: one face, four straight tedges.
    NK_SPLINE* sq = Polyline({0, 0, 2, 3, 0, 2, 3, 1, 2, 0, 1, 2, 0, 0, 2});
    sq->form = 1;
    ASSERT_EQ(nk_face_from_pl_crv(sq, &f), 0);
    EXPECT_EQ(CheckLoop(f), 4);
    EXPECT_EQ(f->srf->box->min[2], 2);
    EXPECT_EQ(f->srf->box->max[2], 2);
    EXPECT_EQ(nk_check(f), 0);
    nk_free((void**)&f);
    for (NK_SPLINE* bs : {open, twisted, sq}) nk_bs_free(&bs);
}

}  // namespace

}  // namespace nk_srf_cnstr_test

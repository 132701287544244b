// Trimmed-edge evaluation: the class each configuration of tolerances and
// faces gets, and every class evaluated on an edge that lies on both its
// surfaces, so that every way must give the 3-D edge's own point and
// derivatives (and agree with differences of its own points).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crease_fixture.h"

namespace nk_eval_te_test {

namespace {
struct EvalTe : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// Point and derivatives into out[0 .. nd].
void Eval(double t, int nd, Crease& c, int cls, double (*out)[3], int* flag, int* err,
          double* uvA = nullptr, double* uvB = nullptr, double* tA = nullptr,
          double* tB = nullptr)
{
    NK_CPOINT cp[4];
    NK_CPOINT* chain = nk_set_drv_list_ary(cp, out[0], nd, 3);
    nk_eval_te(t, nd, c.own, cls, chain, uvA, uvB, tA, tB, flag, err);
}

void EdgeAt(Crease& c, double t, int nd, double (*out)[3])
{
    NK_CPOINT cp[4];
    ASSERT_GE(nk_eval_crv_cpl(t, nd, c.own->edge, nk_set_drv_list_ary(cp, out[0], nd, 3)), 0);
}
}  // namespace

TEST_F(EvalTe, ToleranceClasses)
{
    const struct {
        double e, po, pt;
        int gcon;
        bool own_srf, twin_srf;
        int cls;
    } cases[] = {
        {1e-6, 0, 0, 0, true, true, 1},       // edge tolerance at the limit
        {1e-3, 1e-6, 0, 0, true, true, 2},
        {1e-3, 1e-3, 0, 0, true, true, 3},
        {1e-3, 1e-6, 0, 0, false, true, 3},   // no surface: not class 2
        {1e-3, 1e-3, 1e-3, 0, true, false, 4},
        {1e-3, 1e-3, 1e-3, 0, false, true, 5},
        {1e-3, 1e-3, 1e-3, 0, false, false, 1},
        {1e-3, 1e-3, 1e-3, 0, true, true, 6},  // a crease
        {1e-3, 1e-3, 1e-3, 1, true, true, 4},  // tangent faces
        {1e-3, 1e-3, 1e-3, -1, true, true, 6}, // computed: the faces meet at 90 degrees
    };
    for (const auto& k : cases) {
        Crease c(k.e, k.po, k.pt, k.gcon);
        NK_SURFACE* sa = c.sphere->srf;
        NK_SURFACE* sb = c.plane->srf;
        if (!k.own_srf)
            c.sphere->srf = nullptr;
        if (!k.twin_srf)
            c.plane->srf = nullptr;
        EXPECT_EQ(nk_te_tol_class(c.own), k.cls) << k.e << " " << k.po << " " << k.pt;
        c.sphere->srf = sa;
        c.plane->srf = sb;
    }
    // The twin's tolerance counts when smaller.
    Crease c(1e-3, 0, 0, 0);
    c.twin->e_tol = 0;
    EXPECT_EQ(nk_te_tol_class(c.own), 1);
}

TEST_F(EvalTe, EveryClassGivesTheEdge)
{
    const struct {
        double pe_own, pe_twin;
        int gcon, cls, nd;
        bool fallback;
    } cases[] = {
        {1e-3, 1e-3, 0, 1, 2, false},   // forced: the 3-D edge
        {0, 1e-3, 0, 0, 3, false},      // class 2, in the edge's parameter
        {1e-3, 0, 0, 0, 2, false},      // class 3
        {1e-3, 1e-3, 1, 0, 3, false},   // class 4: the foot on the sphere
        {1e-3, 1e-3, 0, 5, 2, false},   // forced class 5: the foot on the plane
        {1e-3, 1e-3, 0, 0, 2, false},   // class 6: both surfaces
        {1e-3, 1e-3, 0, 0, 3, true},    // class 6 cannot give order 3: class 4
    };
    const double t = 0.8, h = 1e-4;
    for (const auto& k : cases) {
        Crease c(1e-3, k.pe_own, k.pe_twin, k.gcon);
        double got[4][3], want[4][3], lo[4][3], hi[4][3], uvA[2], uvB[2], tA = 9, tB = 9;
        int flag = 0, err = 0;
        Eval(t, k.nd, c, k.cls, got, &flag, &err, uvA, uvB, &tA, &tB);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(flag != 0, k.fallback) << "class " << k.cls << " pe " << k.pe_own;
        EdgeAt(c, t, k.nd, want);
        for (int d = 0; d <= k.nd; ++d)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(got[d][i], want[d][i], 1e-8)
                    << "class " << k.cls << " pe " << k.pe_own << " order " << d;
        // Differences of the evaluated points themselves.
        Eval(t - h, 0, c, k.cls, lo, &flag, &err);
        Eval(t + h, 0, c, k.cls, hi, &flag, &err);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[1][i], (hi[0][i] - lo[0][i]) / (2 * h), 1e-6);
            EXPECT_NEAR(got[2][i], (hi[0][i] - 2 * got[0][i] + lo[0][i]) / (h * h), 1e-6);
        }
        // The matching parameters on both sides.
        EXPECT_NEAR(tA, 0.4, 1e-9);
        EXPECT_NEAR(tB, 0.4, 1e-9);
        EXPECT_NEAR(uvA[0], 0.4, 1e-9);
        EXPECT_NEAR(uvA[1], 0, 1e-9);
        EXPECT_NEAR(uvB[0], want[0][0], 1e-9);
        EXPECT_NEAR(uvB[1], want[0][1], 1e-9);
    }
}

// An explicit class 2 reads t on the own pedge: derivatives by the pedge's
// parameter are twice the edge's; tA comes from the edge at the same t.
TEST_F(EvalTe, GivenPedgeClassReadsPedgeParameter)
{
    Crease c(1e-3, 0, 1e-3, 0);
    double got[3][3], want[3][3], tA = 9;
    int flag = 0, err = 0;
    Eval(0.4, 2, c, 2, got, &flag, &err, nullptr, nullptr, &tA);
    ASSERT_EQ(flag, 0);
    EdgeAt(c, 0.8, 2, want);
    for (int d = 0; d <= 2; ++d)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[d][i], want[d][i] * std::pow(2.0, d), 1e-9) << d;
    EXPECT_NEAR(tA, 0.2, 1e-9);
}

TEST_F(EvalTe, ZeroTangentAndBadClass)
{
    Crease c(1e-3, 1e-3, 1e-3, 1);
    NK_CURVE* good = c.own->edge;
    const double P[3] = {1, 0, 0};
    c.own->edge = LineCurve(3, P, P, 0, 2);
    double got[2][3];
    int flag = 0, err = 0;
    Eval(0.8, 1, c, 4, got, &flag, &err);
    EXPECT_EQ(err, -1);
    nk_free((void**)&c.own->edge);
    c.own->edge = good;
    err = 0;
    Eval(0.8, 1, c, 7, got, &flag, &err);
    EXPECT_EQ(flag, 3);
    // Position only, without a chain.
    double uvA[2];
    nk_eval_te(0.8, 2, c.own, 0, nullptr, uvA, nullptr, nullptr, nullptr, &flag, &err);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(uvA[0], 0.4, 1e-9);
}

// A cylinder of radius 1 about z and the plane x = 1 touch along the line
// x = 1, y = 0: an edge there marked as a crease has no two-surface
// derivatives, so class 4 answers, with the parameters of the two-surface
// step.
TEST_F(EvalTe, TangentFacesFallBackToOwnSurface)
{
    NK_SURFACE* cyl = Revolve(2, {1, 0, 1, 1, 5, 1}, 1, {0, 1}, true);  // (z / 5, circle)
    const double A[] = {1, -1, 0}, B[] = {1, 1, 0}, C[] = {1, -1, 5}, D[] = {1, 1, 5};
    NK_SURFACE* pln = Bilinear(0, A, B, C, D);  // ((y + 1) / 2, z / 5)
    const double P0[3] = {1, 0, 0}, P1[3] = {1, 0, 5};
    const double a0[2] = {0, 0}, a1[2] = {1, 0}, b0[2] = {0.5, 0}, b1[2] = {0.5, 1};
    NK_TEDGE* own = nk_bld_te(nullptr, nullptr, nullptr, LineCurve(3, P0, P1, 0, 1), 1e-3, 0, 0, 1,
                              LineCurve(2, a0, a1, 0, 1), 1e-3, nullptr);
    NK_TEDGE* twin = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 1e-3, 0, 0, 1,
                               LineCurve(2, b0, b1, 0, 1), 1e-3, own);
    NK_FACE* fa = nk_bld_face(nullptr, nullptr, nullptr, cyl, 0, 0,
                              nk_bld_bnd(nullptr, nullptr, nullptr, 0, own));
    NK_FACE* fb = nk_bld_face(nullptr, nullptr, nullptr, pln, 0, 0,
                              nk_bld_bnd(nullptr, nullptr, nullptr, 0, twin));
    ASSERT_EQ(nk_te_tol_class(own), 6);
    double P[3][3], uvA[2], uvB[2];
    NK_CPOINT cp[3];
    int flag = 0, err = 0;
    nk_eval_te(0.3, 2, own, 0, nk_set_drv_list_ary(cp, P[0], 2, 3), uvA, uvB, nullptr, nullptr,
               &flag, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NE(flag, 0);
    EXPECT_EQ(own->gcon, 0);  // the edge keeps its own continuity code
    const double want[3][3] = {{1, 0, 1.5}, {0, 0, 5}, {0, 0, 0}};
    for (int d = 0; d <= 2; ++d)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(P[d][i], want[d][i], 1e-9) << d;
    EXPECT_NEAR(uvA[0], 0.3, 1e-9);
    EXPECT_NEAR(uvB[0], 0.5, 1e-9);
    EXPECT_NEAR(uvB[1], 0.3, 1e-9);
    own->twin = twin->twin = nullptr;
    nk_free((void**)&fa);
    nk_free((void**)&fb);
}

}  // namespace nk_eval_te_test

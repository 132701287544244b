// Fitting the curves of one segment of a surface-surface intersection: two
// planes give exact straight curves, a plane on a cylinder a circle arc
// within the tolerance, and a plane against itself the straight fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/nk/nk_init_fixture.h"

namespace nk_xss_seg_test {

namespace {

struct NkXssSeg : NkInitTest {
};

struct Seg {
    NK_CURVE* crv = nullptr;
    NK_CURVE* pA = nullptr;
    NK_CURVE* pB = nullptr;
    double tol3 = -1, tolA = -1, tolB = -1;
    ~Seg()
    {
        nk_free_crv(&crv);
        nk_free_crv(&pA);
        nk_free_crv(&pB);
    }
};

struct End {
    double P[3], T[3], uvA[2], duvA[2], uvB[2], duvB[2];
};

// An end of the segment: the point, its tangent, and both surfaces' data.
End MakeEnd(const double* P, const double* T, NK_SURFACE* A, NK_SURFACE* B)
{
    End e;
    for (int i = 0; i < 3; i++) e.P[i] = P[i], e.T[i] = T[i];
    EXPECT_GE(nk_srf_uv_dir(P, T, A, 0, e.uvA, e.duvA), 0);
    EXPECT_GE(nk_srf_uv_dir(P, T, B, 0, e.uvB, e.duvB), 0);
    return e;
}

int Fit(const End& a, const End& b, NK_SURFACE* A, NK_SURFACE* B, double tol, Seg* s)
{
    double domA[4], domB[4];
    nk_domain(A, domA);
    nk_domain(B, domB);
    return nk_xss_seg_fit(a.P, a.T, b.P, b.T, a.uvA, a.duvA, b.uvA, b.duvA, a.uvB, a.duvB, b.uvB,
                          b.duvB, A, B, domA, domB, tol, &s->crv, &s->pA, &s->pB, &s->tol3,
                          &s->tolA, &s->tolB);
}

std::vector<double> SegAt(void* crv, double f)
{
    double d[2];
    nk_domain(crv, d);
    std::vector<double> P(3, 0.0);
    nk_eval1_0(d[0] + f * (d[1] - d[0]), crv, P.data());
    if (nk_dim(crv) == 2) P.pop_back();
    return P;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], tol) << i;
}

TEST_F(NkXssSeg, TwoPlanesGiveStraightCurves)
{
    const double a0[3] = {0, 0, 0}, a1[3] = {4, 0, 0}, a2[3] = {0, 4, 0};
    const double b0[3] = {1, 0, -2}, b1[3] = {1, 4, -2}, b2[3] = {1, 0, 2};
    NK_SURFACE* A = nk_srf_pln_3pt(a0, a1, a2);
    NK_SURFACE* B = nk_srf_pln_3pt(b0, b1, b2);
    const double P0[3] = {1, 1, 0}, P1[3] = {1, 3, 0}, T[3] = {0, 1, 0};
    const End e0 = MakeEnd(P0, T, A, B), e1 = MakeEnd(P1, T, A, B);
    Seg s;
    ASSERT_EQ(Fit(e0, e1, A, B, 0.001, &s), 0);
    for (NK_CURVE* c : {s.crv, s.pA, s.pB}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->nbs, 1);
        EXPECT_EQ(c->bs0->m, 1);
    }
    for (double t : {s.tol3, s.tolA, s.tolB}) {
        EXPECT_GE(t, 0);
        EXPECT_LE(t, 0.001);
    }
    ExpectNear(SegAt(s.crv, 0), {1, 1, 0}, 1e-12);
    ExpectNear(SegAt(s.crv, 0.5), {1, 2, 0}, 1e-9);
    ExpectNear(SegAt(s.crv, 1), {1, 3, 0}, 1e-12);
    // A: (u, v) = (x, y); B: (u, v) = (y, z + 2).
    ExpectNear(SegAt(s.pA, 0.5), {1, 2}, 1e-9);
    ExpectNear(SegAt(s.pB, 0), {1, 2}, 1e-12);
    ExpectNear(SegAt(s.pB, 1), {3, 2}, 1e-12);
    // A non-finite end point is refused, nothing built.
    End bad = e1;
    bad.P[1] = std::nan("");
    Seg n;
    EXPECT_EQ(Fit(e0, bad, A, B, 0.001, &n), -1);
    EXPECT_EQ(n.crv, nullptr);
    EXPECT_EQ(n.pA, nullptr);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// Surfaces that touch everywhere have no bisecting-plane point: straight
// segments, a tolerance of 1e-5 raised to 1e-4, and huge tolerances.
TEST_F(NkXssSeg, OnePlaneTwiceFallsBackToSegments)
{
    const double a0[3] = {0, 0, 0}, a1[3] = {4, 0, 0}, a2[3] = {0, 4, 0};
    NK_SURFACE* A = nk_srf_pln_3pt(a0, a1, a2);
    const double P0[3] = {1, 1, 0}, P1[3] = {1, 3, 0}, T[3] = {0, 1, 0};
    const End e0 = MakeEnd(P0, T, A, A), e1 = MakeEnd(P1, T, A, A);
    Seg s;
    ASSERT_EQ(Fit(e0, e1, A, A, 1e-5, &s), 2);
    EXPECT_DOUBLE_EQ(s.tol3, 2e101);
    EXPECT_DOUBLE_EQ(s.tolA, 2e101);
    EXPECT_DOUBLE_EQ(s.tolB, 2e101);
    EXPECT_EQ(s.crv->bs0->m, 1);
    ExpectNear(SegAt(s.crv, 1), {1, 3, 0}, 0);
    double d[2];
    nk_domain(s.crv, d);
    EXPECT_EQ(d[1], 2);  // the segment's length
    nk_free((void**)&A);
}

TEST_F(NkXssSeg, PlaneOnACylinderFollowsTheCircle)
{
    const double c0[3] = {0, 0, -1}, c1[3] = {0, 0, 3};
    int code = 0;
    NK_SURFACE* cyl = nk_srf_cyl(c0, c1, 2, &code);
    ASSERT_NE(cyl, nullptr);
    const double p0[3] = {-5, -5, 1}, p1[3] = {5, -5, 1}, p2[3] = {-5, 5, 1};
    NK_SURFACE* pln = nk_srf_pln_3pt(p0, p1, p2);
    const double P0[3] = {2, 0, 1}, T0[3] = {0, 1, 0}, P1[3] = {0, 2, 1}, T1[3] = {-1, 0, 0};
    const End e0 = MakeEnd(P0, T0, cyl, pln), e1 = MakeEnd(P1, T1, cyl, pln);
    Seg s;
    const double tol = 1e-4;
    ASSERT_EQ(Fit(e0, e1, cyl, pln, tol, &s), 0);
    EXPECT_LE(s.tol3, tol);
    EXPECT_GT(s.crv->bs0->m, 1);
    for (int i = 0; i <= 40; i++) {
        const std::vector<double> P = SegAt(s.crv, i / 40.0);
        EXPECT_NEAR(std::hypot(P[0], P[1]), 2, 2 * tol) << i;
        EXPECT_NEAR(P[2], 1, 2 * tol) << i;
        // The curve on the cylinder maps onto the circle too.
        const std::vector<double> uv = SegAt(s.pA, i / 40.0);
        double S[3];
        nk_eval2_0(uv[0], uv[1], cyl, S);
        EXPECT_NEAR(S[2], 1, 2 * tol) << i;
    }
    ExpectNear(SegAt(s.crv, 1), {0, 2, 1}, 1e-12);
    nk_free((void**)&cyl);
    nk_free((void**)&pln);
}

// Also at the depth limit (i == j) 3-D points apart fail the test: a piece
// kept there must not be reported as within the tolerance.
TEST_F(NkXssSeg, DeviationCheck)
{
    const double a0[3] = {0, 0, 0}, a1[3] = {4, 0, 0}, a2[3] = {0, 4, 0};
    NK_SURFACE* A = nk_srf_pln_3pt(a0, a1, a2);
    double dom[4];
    nk_domain(A, dom);
    NK_XSS_FIT fit = {A, A, dom, dom, 1e-6, 1e-12, -1, -1, -1};
    const int sizes[3] = {3, 2, 2};
    const double x[7] = {1, 1, 0, 1, 1, 1, 1};
    const double far3[7] = {1, 1, 0.01, 1, 1, 1, 1};
    const double farA[7] = {1, 1, 0, 1.01, 1, 1, 1};
    const double farB[7] = {1, 1, 0, 1, 1, 1, 1.01};
    EXPECT_EQ(nk_xss_seg_check(7, 7, &fit, 3, sizes, x, far3), 3);
    EXPECT_DOUBLE_EQ(fit.J3, 1e-4);
    EXPECT_EQ(fit.JA, -1);
    EXPECT_EQ(nk_xss_seg_check(2, 7, &fit, 3, sizes, x, farA), 1);
    EXPECT_NEAR(fit.JA, 1e-4, 1e-15);
    EXPECT_EQ(nk_xss_seg_check(2, 7, &fit, 3, sizes, x, farB), 2);
    EXPECT_EQ(nk_xss_seg_check(2, 7, &fit, 3, sizes, x, x), 0);
    EXPECT_DOUBLE_EQ(fit.J3, 1e-4);
    nk_free((void**)&A);
}

TEST_F(NkXssSeg, LineSplines)
{
    const double P[3] = {0, 0, 0}, Q[3] = {3, 4, 0};
    NK_SPLINE* bs = nk_bs_line_dim(P, Q, 3);
    double d[2];
    nk_domain(bs, d);
    EXPECT_EQ(d[1], 5);
    nk_free((void**)&bs);
    bs = nk_bs_line_dim(P, P, 2);
    nk_domain(bs, d);
    EXPECT_EQ(d[1], 1);
    nk_free((void**)&bs);
    EXPECT_EQ(nk_bs_line_dim(P, Q, 0), nullptr);
    EXPECT_EQ(nk_bs_line_dim(nullptr, Q, 3), nullptr);
}

}  // namespace

}  // namespace nk_xss_seg_test

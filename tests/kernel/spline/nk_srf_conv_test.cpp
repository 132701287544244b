// Span forms of surfaces: bi-Bezier patches, power coefficients and back,
// rational forms, and the three-by-three solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_conv_test {

namespace {

// u knots 0 0 0 1 2 3 3 3, v knots 0 0 0 1.5 2 2 2.
NK_SURFACE* Bicubic(int rat)
{
    return WavySheet(3, 3, rat, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1.5, 2, 2, 2});
}

}  // namespace

// The patch of the span [1, 2] x [0, 1.5] matches the surface there, for
// plain and rational surfaces; its power form and back give the patch.
TEST(nk_srf_conv, PatchOfSpan)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    for (int rat = 0; rat <= 1; ++rat) {
        NK_SURFACE* s = Bicubic(rat);
        nk_srf_find_span(1.5, 0.5, s);
        int err = -1;
        NK_SURFACE* p = nk_srf_span_bez(s, nullptr, &err);
        ASSERT_TRUE(p != nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(p->ratu, rat);
        EXPECT_EQ(*p->node0->u, 1);
        EXPECT_EQ(*p->noden->u, 2);
        EXPECT_EQ(*p->noden->v, 1.5);
        for (double u : {1.0, 1.3, 2.0})
            for (double v : {0.0, 0.7, 1.5}) {
                double A[3], B[3];
                ASSERT_GE(nk_eval_srf_pt(u, v, s, A), 0);
                ASSERT_GE(nk_eval_srf_pt(u, v, p, B), 0);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(A[c], B[c], 1e-13) << rat << " " << u << " " << v;
            }
        if (!rat) {
            std::vector<double> before;
            for (NK_SNODE* r = p->node0; r; r = r->vnext)
                for (NK_SNODE* q = r; q; q = q->unext)
                    before.insert(before.end(), q->Pw, q->Pw + 3);
            p->stype = NK_BEZIER01;
            nk_srf_bez_to_pow(p);
            EXPECT_EQ(p->stype, NK_POWER01);
            // The constant coefficient is the corner point.
            EXPECT_EQ(p->node0->Pw[0], before[0]);
            nk_srf_pow_to_bez(p);
            EXPECT_EQ(p->stype, NK_BEZIER);
            size_t k = 0;
            for (NK_SNODE* r = p->node0; r; r = r->vnext)
                for (NK_SNODE* q = r; q; q = q->unext)
                    for (int c = 0; c < 3; ++c, ++k)
                        EXPECT_NEAR(q->Pw[c], before[k], 1e-13);
        }
        nk_free_srf(&p);
        // A zero-length span gives nothing.
        s->node = nk_srf_snode_at(s, -1, 0);
        EXPECT_EQ(nk_srf_span_bez(s, nullptr, &err), nullptr);
        nk_free_srf(&s);
    }
}

// Pole flags pass to the patch that touches the singular side.
TEST(nk_srf_conv, PatchPoles)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = MakeSphereOctant(2);
    ASSERT_EQ(nk_srf_add_kn_v(0.5, 1, s, 1e-10), 1);
    int err = 0;
    nk_srf_find_span(0.5, 0.75, s);
    NK_SURFACE* top = nk_srf_span_bez(s, nullptr, &err);
    ASSERT_TRUE(top != nullptr);
    EXPECT_EQ(top->polev, 2);
    EXPECT_EQ(top->ratu, 1);
    nk_srf_find_span(0.5, 0.25, s);
    NK_SURFACE* low = nk_srf_span_bez(s, nullptr, &err);
    ASSERT_TRUE(low != nullptr);
    EXPECT_EQ(low->polev, 0);
    double P[3];
    nk_eval_srf_pt(0.3, 0.6, top, P);
    EXPECT_NEAR(std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]), 2.0, 1e-14);
    nk_free_srf(&top);
    nk_free_srf(&low);
    nk_free_srf(&s);
}

// Rational forms: to_hom multiplies out and negates both flags, to_nonhom
// undoes it; to_rat gives weights 1.
TEST(nk_srf_conv, RationalForms)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = MakeSurface(1, 0, 1, 1, 1, {0, 1}, {0, 1}, {1, 2, 3, 1, 5, 4, 7, 0});
    nk_srf_to_hom(s);
    EXPECT_EQ(s->ratu, -1);
    EXPECT_EQ(s->ratv, -1);
    EXPECT_EQ(s->node0->Pw[0], 2);
    EXPECT_EQ(s->node0->unext->Pw[0], 3);
    EXPECT_EQ(s->node0->vnext->Pw[0], 20);
    EXPECT_EQ(s->node0->vnext->unext->Pw[0], 0);  // weight 0
    nk_srf_to_nonhom(s);
    EXPECT_EQ(s->ratu, 1);
    EXPECT_EQ(s->node0->Pw[0], 1);
    EXPECT_EQ(s->node0->vnext->Pw[0], 5);
    EXPECT_EQ(s->node0->vnext->unext->Pw[0], 0);  // weight 0: not divided
    nk_srf_to_rat(s);  // already rational
    EXPECT_EQ(s->ratu, 1);
    nk_free_srf(&s);
    s = MakeSurface(1, 0, 1, 1, 0, {0, 1}, {0, 1}, {1, 3, 5, 7});
    nk_srf_to_rat(s);
    EXPECT_EQ(s->ratu, 1);
    EXPECT_EQ(s->ratv, 1);
    EXPECT_EQ(s->noden->Pw[0], 7);
    EXPECT_EQ(s->noden->Pw[1], 1);
    nk_free_srf(&s);
}

TEST(nk_srf_conv, Solve3x3)
{
    const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1}, r[3] = {2, -3, 5};
    double x[3], det = 0;
    EXPECT_EQ(nk_slv_3x3(X, Y, Z, r, x, &det), 0);
    EXPECT_EQ(det, 1);
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{2, -3, 5}));
    const double A[3] = {1, 2, 0}, B[3] = {0, 1, 1}, C[3] = {1, 0, 1}, s[3] = {2, 3, 2};
    EXPECT_EQ(nk_slv_3x3(A, B, C, s, x, &det), 0);
    EXPECT_NEAR(x[0], 1, 1e-15);
    EXPECT_NEAR(x[1], 1, 1e-15);
    EXPECT_NEAR(x[2], 1, 1e-15);
    EXPECT_EQ(nk_slv_3x3(X, X, Z, r, x, &det), 1);
    EXPECT_EQ(det, 0);
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{0, 0, 0}));
}

}  // namespace nk_srf_conv_test

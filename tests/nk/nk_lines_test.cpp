// The straight curves of the construction interface: codes, the dropping of
// repeated points, and the curves built.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <gtest/gtest.h>

#include <vector>

namespace nk_lines_test {

namespace {

// The fixture's SetUp runs before each test, so nk_init is called again for the second test when
// both run in one process.
struct NkLines : testing::Test {
    void SetUp() override { nk_init(); }
};

TEST_F(NkLines, LineCodes)
{
    // C lies 1e-7 above A, close enough for nk_line to refuse the pair with -3; A to B is a proper
    // segment of length 5.
    const double A[3] = {1, 2, 3}, B[3] = {4, 6, 3}, C[3] = {1, 2, 3 + 1e-7};
    // A non-null start value, never dereferenced, lets the null checks below show that a failing
    // call clears the output.
    NK_SPLINE* bs = (NK_SPLINE*)1;
    EXPECT_EQ(nk_line(A, B, nullptr), -1);
    EXPECT_EQ(nk_line(nullptr, B, &bs), -2);
    EXPECT_EQ(bs, nullptr);
    EXPECT_EQ(nk_line(A, C, &bs), -3);
    EXPECT_EQ(bs, nullptr);
    ASSERT_EQ(nk_line(A, B, &bs), 0);
    EXPECT_EQ(bs->m, 1);
    double P[3], dom[2];
    ASSERT_EQ(nk_domain(bs, dom), 0);
    ASSERT_GE(nk_eval1_0(dom[1], bs, P), 0);
    // Compared without a tolerance: the curve must end on B exactly.
    EXPECT_EQ(std::vector<double>(P, P + 3), std::vector<double>(B, B + 3));
    nk_free((void**)&bs);
}

// Consecutive points within 1e-6 collapse; fewer than two left is -4.
TEST_F(NkLines, PolylineDropsRepeatedPoints)
{
    const double A[3] = {0, 0, 0}, B[3] = {3, 4, 0};
    // The second point is 5e-7 from the first, so it is dropped and one segment from A to B
    // remains.
    const std::vector<double> aab = {0, 0, 0, 0, 0, 5e-7, 3, 4, 0};
    const std::vector<double> aa = {0, 0, 0, 0, 0, 0};
    NK_CURVE* crv = (NK_CURVE*)1;
    EXPECT_EQ(nk_polyline(3, aab.data(), nullptr), -1);
    EXPECT_EQ(nk_polyline(0, aab.data(), &crv), -2);
    EXPECT_EQ(crv, nullptr);
    EXPECT_EQ(nk_polyline(2, nullptr, &crv), -2);
    // Two equal points collapse to one, too few for a curve.
    EXPECT_EQ(nk_polyline(2, aa.data(), &crv), -4);
    EXPECT_EQ(crv, nullptr);
    ASSERT_EQ(nk_polyline(3, aab.data(), &crv), 0);
    ASSERT_EQ(crv->nbs, 1);
    EXPECT_EQ(crv->bs0->n, 1);  // one segment
    double P[3], dom[2];
    ASSERT_EQ(nk_domain(crv, dom), 0);
    ASSERT_GE(nk_eval1_0(dom[0], crv, P), 0);
    EXPECT_EQ(std::vector<double>(P, P + 3), std::vector<double>(A, A + 3));
    ASSERT_GE(nk_eval1_0(dom[1], crv, P), 0);
    EXPECT_EQ(std::vector<double>(P, P + 3), std::vector<double>(B, B + 3));
    nk_free((void**)&crv);
}

}  // namespace

}  // namespace nk_lines_test

// Dragging a curve by one of its points: which control points move, the
// exact new points of a cubic dragged in its middle, the curves refused,
// the degree raise of bare splines and the tangent-continuous join kept.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/app.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_crv_edit_test {

namespace {

class CurveEdit : public testing::Test {
protected:
    void SetUp() override { NkStart(); }
};

std::vector<double> Point(NK_SPLINE* bs, int i)
{
    NK_NODE* p = bs->node0;
    for (int k = 0; k < i; ++k)
        p = p->next;
    return std::vector<double>(p->Pw, p->Pw + bs->dim);
}

}  // namespace

TEST_F(CurveEdit, KnotRoutines)
{
    const double U[] = {0, 0, 0, 0, 1, 1, 2, 3, 3, 3, 3};
    struct {
        int lo, hi, index, mult;
    } m[] = {{0, 10, 0, 4}, {3, 7, 3, 1}, {3, 7, 4, 2}, {3, 7, 6, 1}, {3, 7, 8, 0}};
    for (const auto& c : m)
        EXPECT_EQ(KnotMultiplicity(U, c.lo, c.hi, c.index), c.mult) << c.index;
    struct {
        double t;
        int span;
    } s[] = {{-1, 2}, {0, 3}, {0.5, 3}, {1, 5}, {2.5, 6}, {3, 7}, {4, 7}};
    for (const auto& c : s) {
        int span = -9;
        ASSERT_EQ(FindKnotSpan(U, 3, 7, c.t, &span), 0);
        EXPECT_EQ(span, c.span) << c.t;
    }
    // The cubic Bernstein values at 1/2 and, at the end, from the left.
    const double B[] = {0, 0, 0, 0, 1, 1, 1, 1};
    const double want[4] = {1 / 8.0, 3 / 8.0, 3 / 8.0, 1 / 8.0};
    for (int j = 0; j < 4; ++j) {
        double v = -1;
        ASSERT_EQ(SplineBasisRight(B, 3, j + 3, 0.5, &v), 0);
        EXPECT_DOUBLE_EQ(v, want[j]);
        SplineBasisRight(B, 3, j + 3, 1.0, &v);
        EXPECT_EQ(v, 0.0);
        SplineBasisLeft(B, 3, j + 3, 1.0, &v);
        EXPECT_EQ(v, j == 3 ? 1.0 : 0.0);
    }
    double v;
    EXPECT_EQ(SplineBasisRight(B, -1, 3, 0.5, &v), -1);
}

// The one-span cubic (0,0), (1,1), (2,1), (3,0) picked at 1/2 moves its two
// inner points so that C(1/2) = (1.5, 1.75) with C'(1/2) kept.
TEST_F(CurveEdit, CubicDraggedInItsMiddle)
{
    NK_CURVE* crv = MakeCurve({MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1},
                                          {0, 0, 1, 1, 2, 1, 3, 0})},
                              0);
    CurveEditHandle* h = nullptr;
    int editable[3] = {};
    double X[3], D[3], T[3];
    ASSERT_EQ(BeginCurveEdit(crv, 0.5, &h, editable, X, D, T), 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(std::vector<int>(editable, editable + 3), (std::vector<int>{1, 1, 1}));
    EXPECT_DOUBLE_EQ(X[0], 1.5);
    EXPECT_DOUBLE_EQ(X[1], 0.75);
    X[1] = 1.75;
    ASSERT_EQ(UpdateCurveEdit(h, 0, X, D, T), 0);
    NK_SPLINE* bs = crv->bs0;
    EXPECT_EQ(Point(bs, 0), (std::vector<double>{0, 0}));
    EXPECT_NEAR(Point(bs, 1)[0], 1, 1e-12);
    EXPECT_NEAR(Point(bs, 1)[1], 7 / 3.0, 1e-12);
    EXPECT_NEAR(Point(bs, 2)[0], 2, 1e-12);
    EXPECT_NEAR(Point(bs, 2)[1], 7 / 3.0, 1e-12);
    EXPECT_EQ(Point(bs, 3), (std::vector<double>{3, 0}));
    // A zero derivative is refused and the stored values come back.
    double Z[3] = {0, 0, 0};
    EXPECT_EQ(UpdateCurveEdit(h, 1, X, Z, T), -1);
    EXPECT_DOUBLE_EQ(Z[0], D[0]);
    ASSERT_EQ(EndCurveEdit(&h), 0);
    EXPECT_EQ(h, nullptr);
    double P[3];
    ASSERT_GE(nk_eval1_0(0.5, crv, P), 0);
    EXPECT_NEAR(P[1], 1.75, 1e-12);
    EXPECT_LE(crv->box->min[0], crv->box->max[0]);  // boxed again
    nk_free((void**)&crv);
}

// A one-span quadratic curve has one movable point and only its point is
// driven; a degree-1 curve is refused; a bare line is raised to a cubic.
TEST_F(CurveEdit, WhichCurvesAndPoints)
{
    NK_CURVE* quad = MakeCurve({MakeSpline(3, 2, 0, 0, {0, 0, 1, 1},
                                           {0, 0, 0, 1, 2, 0, 2, 0, 0})},
                               0);
    CurveEditHandle* h = nullptr;
    int editable[3] = {};
    double X[3], D[3], T[3];
    ASSERT_EQ(BeginCurveEdit(quad, 0.5, &h, editable, X, D, T), 0);
    EXPECT_EQ(std::vector<int>(editable, editable + 3), (std::vector<int>{1, 0, 0}));
    X[1] = 3;
    ASSERT_EQ(UpdateCurveEdit(h, 0, X, D, T), 0);
    EXPECT_EQ(UpdateCurveEdit(h, 1, X, D, T), -1);
    EndCurveEdit(&h);
    double P[3];
    nk_eval1_0(0.5, quad, P);
    EXPECT_NEAR(P[1], 3, 1e-12);
    nk_free((void**)&quad);

    const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0};
    NK_CURVE* line = LineCurve(3, A, B, 0, 1);
    EXPECT_EQ(BeginCurveEdit(line, 0.5, &h, editable, X, D, T), -1);
    EXPECT_EQ(h, nullptr);
    nk_free((void**)&line);

    NK_SPLINE* bare = MakeLine(3, A, B, 0, 1);
    ASSERT_EQ(BeginCurveEdit(bare, 0.3, &h, editable, X, D, T), 0);
    EXPECT_EQ(bare->m, 3);
    EXPECT_EQ(std::vector<int>(editable, editable + 3), (std::vector<int>{1, 1, 1}));
    X[2] = 1;
    ASSERT_EQ(UpdateCurveEdit(h, 0, X, D, T), 0);
    EndCurveEdit(&h);
    nk_eval1_0(0.3, bare, P);
    EXPECT_NEAR(P[2], 1, 1e-12);
    nk_free((void**)&bare);
}

// Two cubic spans meeting tangent-continuously at a knot of multiplicity 3:
// dragging the first span keeps the join tangent-continuous by turning the
// second span's first inner point, at its old distance.
TEST_F(CurveEdit, JoinStaysTangentContinuous)
{
    NK_SPLINE* bs = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2},
                               {0, 0, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 0});
    NK_CURVE* crv = MakeCurve({bs}, 0);
    CurveEditHandle* h = nullptr;
    int editable[3] = {};
    double X[3], D[3], T[3];
    ASSERT_EQ(BeginCurveEdit(crv, 0.25, &h, editable, X, D, T), 0);
    X[1] += 1;
    ASSERT_EQ(UpdateCurveEdit(h, 0, X, D, T), 0);
    const std::vector<double> P2 = Point(crv->bs0, 2), P3 = Point(crv->bs0, 3),
                              P4 = Point(crv->bs0, 4);
    const double a[2] = {P3[0] - P2[0], P3[1] - P2[1]}, b[2] = {P4[0] - P3[0], P4[1] - P3[1]};
    EXPECT_NE(P2[1], 1.0);  // the drag moved the point before the join
    EXPECT_NEAR(a[0] * b[1] - a[1] * b[0], 0, 1e-12);
    EXPECT_GT(a[0] * b[0] + a[1] * b[1], 0);
    EXPECT_NEAR(std::hypot(b[0], b[1]), 1, 1e-12);
    EndCurveEdit(&h);
    nk_free((void**)&crv);
}

}  // namespace nk_crv_edit_test

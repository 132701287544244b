// Control-point and edit-point editing of curves, and the end-derivative
// solve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hr/hr_capture.h"

namespace EDIT_test {

namespace {

// An open cubic with 6 vertices on uneven knots.
struct OpenCubic {
    // Six vertices of three coordinates, with 6 + 4 - 2 = 8 knots. c is initialized with pointers
    // into both vectors, so it must stay declared after them, and whatever moves their storage
    // must set the pointers again.
    std::vector<double> cv = {0, 0, 0, 1, 2, 0, 2, -1, 1, 4, 0, 1, 5, 2, 0, 6, 1, -1};
    std::vector<double> knot = {0, 0, 0, 1, 2.5, 3, 3, 3};
    HR_Nurb c = {3, 0, 4, 6, cv.data(), knot.data()};
};

TEST(EDIT, GrevilleEditPointDraggedOntoTheCurve)
{
    OpenCubic s;
    HR_EditInfo* ei = nullptr;
    double** cp = nullptr;
    int count = 0;
    // Hands out a record that holds the prepared solve, and one row of coordinates per edit point.
    // The caller changes the rows in place, applies the record, and ends it to release it.
    ASSERT_EQ(HR_EditNurbGrevillePointsBegin(&s.c, 0, &ei, &count, &cp), 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(ei->cv0, 0);
    EXPECT_EQ(ei->cv1, 5);
    // With the whole curve editable no vertex is held back, so there is no fixed part.
    EXPECT_EQ(ei->fixed, nullptr);
    EXPECT_EQ(ei->t, ei->greville);
    cp[2][0] += 0.7;
    cp[2][1] -= 0.3;
    cp[2][2] += 1.1;
    // A copy is needed because applying writes the points of the new curve back into cp, over the
    // dragged values.
    const std::vector<double> dragged(cp[2], cp[2] + 3);
    ASSERT_EQ(HR_EditNurbPointsApply(ei), 0);
    double P[3];
    for (int i = 0; i < count; i++) {
        HR_EvNurbPoint(&s.c, 0, ei->t[i], P);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(cp[i][k], P[k], 1e-12);
    }
    // Six points determine six vertices, so the dragged point is met exactly up to rounding, not
    // just approached.
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(cp[2][k], dragged[k], 1e-12);
    EXPECT_EQ(HR_EditNurbPointsEnd(&ei), 0);
    // Ending the record also clears the caller's pointer, so it cannot be used by accident
    // afterwards.
    EXPECT_EQ(ei, nullptr);
}

TEST(EDIT, EditPointsMoveOnlyTheEditableRange)
{
    OpenCubic s;
    const std::vector<double> before = s.cv;
    const double t[6] = {0, 0.5, 1.2, 2.0, 2.6, 3};
    HR_EditInfo* ei = nullptr;
    double** cp = nullptr;
    // Just vertices 2 and 3 may move, while six points are given. The system is overdetermined and
    // is solved by least squares.
    ASSERT_EQ(HR_EditNurbPointsBegin(&s.c, 0, 2, 3, 6, t, nullptr, 5, 7, &ei, &cp), 0);
    // Vertices outside the range still add to the points on the curve, so here the record has a
    // fixed part.
    EXPECT_NE(ei->fixed, nullptr);
    // Applying unchanged points reproduces the curve (its vertices 2 and 3
    // are the least-squares answer to their own points).
    ASSERT_EQ(HR_EditNurbPointsApply(ei), 0);
    for (size_t k = 0; k < before.size(); k++)
        EXPECT_NEAR(s.cv[k], before[k], 1e-12);
    cp[2][1] += 1.0;
    ASSERT_EQ(HR_EditNurbPointsApply(ei), 0);
    // Exact comparison is right here: the vertices outside the range must not be rewritten at all,
    // not even with rounded copies of themselves.
    for (int v : {0, 1, 4, 5})
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(s.cv[3 * v + k], before[3 * v + k]);
    // Indices 7 and 10 are the y coordinates of vertices 2 and 3. A single pulled point is not met
    // exactly by two vertices, so the test asks just for a clear rise of their sum.
    EXPECT_GT(s.cv[3 * 2 + 1] + s.cv[3 * 3 + 1], before[7] + before[10] + 0.5);
    // Tension and stiffness take no part: the same record as with 0 and 0.
    s.cv = before;
    // Assigning a vector may move its storage, so the curve's pointer is set again before the next
    // use.
    s.c.cv = s.cv.data();
    HR_EditInfo* e0 = nullptr;
    HR_EditInfo* e1 = nullptr;
    double** cp0 = nullptr;
    double** cp1 = nullptr;
    ASSERT_EQ(HR_EditNurbPointsBegin(&s.c, 0, 2, 3, 6, t, nullptr, 0, 0, &e0, &cp0), 0);
    ASSERT_EQ(HR_EditNurbPointsBegin(&s.c, 0, 2, 3, 6, t, nullptr, 5, 7, &e1, &cp1), 0);
    // pinv has one row for each editable vertex and one column for each edit point, here 2 x 6.
    // Equal entries show that tension and stiffness changed nothing in the solve.
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(e0->pinv[k][i], e1->pinv[k][i]);
    HR_EditNurbPointsEnd(&e0);
    HR_EditNurbPointsEnd(&e1);
    HR_EditNurbPointsEnd(&ei);
}

TEST(EDIT, WeightedEditPointsStillLandOnTheCurve)
{
    // Weights change the least-squares balance, not an exact answer: with
    // as many points as vertices every point is met whatever its weight.
    OpenCubic s;
    double g[6];
    // One Greville abscissa for each of the vertices 0 to 5 makes the system square, which is what
    // lets every point be met despite the weights.
    HR_GetGrevAb(4, 6, s.knot.data(), 0, 5, g);
    const double W[6] = {1, 2, 3, 0.5, 2, 4};
    HR_EditInfo* ei = nullptr;
    double** cp = nullptr;
    ASSERT_EQ(HR_EditNurbPointsBegin(&s.c, 0, 0, 5, 6, g, W, 0, 0, &ei, &cp), 0);
    cp[3][2] += 0.8;
    // The target is saved before the apply step overwrites cp.
    const double target[3] = {cp[3][0], cp[3][1], cp[3][2]};
    ASSERT_EQ(HR_EditNurbPointsApply(ei), 0);
    double P[3];
    HR_EvNurbPoint(&s.c, 0, g[3], P);
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(P[k], target[k], 1e-12);
    HR_EditNurbPointsEnd(&ei);
}

TEST(EDIT, PeriodicCubicKeepsItsSeamVertices)
{
    // Periodic cubic of 10 vertices (7 distinct) on uniform knots.
    std::vector<double> cv, knot;
    // The remainder by 7 makes vertices 7, 8 and 9 repeat 0, 1 and 2, as a periodic curve of order
    // 4 requires.
    for (int i = 0; i < 10; i++) {
        const double a = 2 * M_PI * (i % 7) / 7;
        cv.push_back(std::cos(a));
        cv.push_back(std::sin(a));
    }
    for (int i = 0; i < 12; i++)
        knot.push_back(i);
    HR_Nurb c = {2, 0, 4, 10, cv.data(), knot.data()};
    // A result of 2 means periodic, and the test relies on it both before and after the edit.
    ASSERT_EQ(HR_IsClosedNurb(&c), 2);
    HR_EditInfo* ei = nullptr;
    double** cp = nullptr;
    int count = 0;
    ASSERT_EQ(HR_EditNurbGrevillePointsBegin(&c, 2, &ei, &count, &cp), 0);
    EXPECT_EQ(count, 7);
    // The range 3 to 6 covers the four vertices without a twin across the seam. With the three
    // seam pairs that makes 4 + 3 = 7 distinct vertices, hence 7 edit points.
    EXPECT_EQ(ei->cv0, 3);
    EXPECT_EQ(ei->cv1, 6);
    cp[4][0] += 0.5;
    ASSERT_EQ(HR_EditNurbPointsApply(ei), 0);
    // The seam copies have to be bit for bit equal. Solving for each copy separately could leave
    // them apart by rounding.
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 2; k++)
            EXPECT_EQ(cv[2 * (7 + i) + k], cv[2 * i + k]);
    EXPECT_EQ(HR_IsClosedNurb(&c), 2);
    HR_EditNurbPointsEnd(&ei);
}

TEST(EDIT, RationalEditPointLandsOnTheCurve)
{
    // A quarter circle, rational quadratic.
    const double r = std::sqrt(0.5);
    // The middle control point is (1, 1) with weight r, stored multiplied as (r, r, r).
    std::vector<double> cv = {1, 0, 1, r, r, r, 0, 1, 1};
    std::vector<double> knot = {0, 0, 1, 1};
    HR_Nurb c = {2, 1, 3, 3, cv.data(), knot.data()};
    const double t[3] = {0, 0.4, 1};
    HR_EditInfo* ei = nullptr;
    double** cp = nullptr;
    ASSERT_EQ(HR_EditNurbPointsBegin(&c, 0, 0, 2, 3, t, nullptr, 0, 0, &ei, &cp), 0);
    // Edit points are plain coordinates without a weight, even though the curve is rational.
    cp[1][0] += 0.2;
    const double target[2] = {cp[1][0], cp[1][1]};
    ASSERT_EQ(HR_EditNurbPointsApply(ei), 0);
    double P[2];
    HR_EvNurbPoint(&c, 0, 0.4, P);
    EXPECT_NEAR(P[0], target[0], 1e-12);
    EXPECT_NEAR(P[1], target[1], 1e-12);
    EXPECT_EQ(cv[5], r);  // weights stay
    HR_EditNurbPointsEnd(&ei);
}

TEST(EDIT, ControlPointsOfAClosedCurve)
{
    std::vector<double> cv = {0, 0, 2, 0, 2, 2, 0, 2, 0, 0};
    std::vector<double> knot = {0, 1, 2, 3, 4};
    HR_Nurb c = {2, 0, 2, 5, cv.data(), knot.data()};
    HR_EditInfo* ei = nullptr;
    int count = 0;
    double** cp = nullptr;
    // Mode 1 treats the curve as closed. The fifth vertex repeats the first and is not handed out,
    // so the count is 4.
    ASSERT_EQ(HR_EditNurbCVsBegin(&c, 1, &ei, &count, &cp), 0);
    EXPECT_EQ(count, 4);
    cp[0][0] = -1;
    cp[0][1] = -1;
    EXPECT_EQ(HR_EditNurbCVsApply(ei), 0);
    EXPECT_EQ(cv[0], -1);
    // Moving point 0 must also move its twin, vertex 4, which is stored at indices 8 and 9.
    // Otherwise the square would open.
    EXPECT_EQ(cv[8], -1);
    EXPECT_EQ(cv[9], -1);
    HR_EditNurbCVsEnd(&ei);
    EXPECT_EQ(ei, nullptr);

    // Rational points are handed out divided and written back multiplied.
    std::vector<double> rcv = {0, 0, 1, 2, 2, 2, 4, 0, 1};
    std::vector<double> rknot = {0, 0, 1, 1};
    HR_Nurb rc = {2, 1, 3, 3, rcv.data(), rknot.data()};
    // Vertex 1 is stored as (2, 2, 2), which is the point (1, 1) with weight 2. Setting y to 3
    // therefore stores 3 * 2 = 6 and leaves the weight at 2.
    ASSERT_EQ(HR_EditNurbCVsBegin(&rc, 0, &ei, &count, &cp), 0);
    EXPECT_EQ(cp[1][0], 1);
    cp[1][1] = 3;
    HR_EditNurbCVsApply(ei);
    EXPECT_EQ(rcv[4], 6);
    EXPECT_EQ(rcv[5], 2);
    HR_EditNurbCVsEnd(&ei);
}

TEST(EDIT, BadInputIsRefusedWithEverythingCleared)
{
    OpenCubic s;
    HrCapture cap;
    // Both pointers start out as non-null junk, so the test can see that a refused call clears
    // them. They are compared but not followed.
    HR_EditInfo* ei = reinterpret_cast<HR_EditInfo*>(&s);
    double** cp = reinterpret_cast<double**>(&s);
    const double t[6] = {0, 0.5, 1.2, 2.0, 2.6, 3};
    EXPECT_EQ(HR_EditNurbPointsBegin(&s.c, 0, 0, 5, 6, t, nullptr, -1, 0, &ei, &cp),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(),
              "ILLEGAL INPUT: tension < 0.0 || stiffness < 0.0 || cv0 < 0 || cv1 <= cv0");
    EXPECT_EQ(ei, nullptr);
    EXPECT_EQ(cp, nullptr);
    // ei was cleared by the refused call above, so this is the null-record case, which has its own
    // message apart from the null address below.
    EXPECT_EQ(HR_EditNurbPointsEnd(&ei), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !ei");
    EXPECT_EQ(HR_EditNurbPointsEnd(nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !edit_info_addr");

    const double nan = std::nan("");
    // Comparisons with NaN are false, so a check that merely looks for a decreasing pair would let
    // this vector pass.
    std::vector<double> nan_knot = {0, 0, 0, nan, 2.5, 3, 3, 3};
    std::vector<double> down_knot = {0, 0, 0, 2, 1, 3, 3, 3};
    // In order: no vertices, no knots, order below 2, fewer vertices than the order, a NaN knot
    // and a decreasing knot.
    const std::vector<HR_Nurb> bad = {
        {3, 0, 4, 6, nullptr, s.knot.data()}, {3, 0, 4, 6, s.cv.data(), nullptr},
        {3, 0, 1, 6, s.cv.data(), s.knot.data()}, {3, 0, 4, 3, s.cv.data(), s.knot.data()},
        {3, 0, 4, 6, s.cv.data(), nan_knot.data()}, {3, 0, 4, 6, s.cv.data(), down_knot.data()},
    };
    int count = 0;
    for (HR_Nurb c : bad) {
        EXPECT_EQ(HR_EditNurbPointsBegin(&c, 0, 0, 5, 6, t, nullptr, 0, 0, &ei, &cp),
                  HR_ILLEGAL_INPUT);
        EXPECT_EQ(HR_EditNurbGrevillePointsBegin(&c, 0, &ei, &count, &cp), HR_ILLEGAL_INPUT);
        EXPECT_EQ(ei, nullptr);
    }
    // A periodic request on a curve too short to be periodic.
    HR_Nurb five = {3, 0, 4, 5, s.cv.data(), s.knot.data()};
    EXPECT_EQ(HR_EditNurbPointsBegin(&five, 2, 0, 4, 6, t, nullptr, 0, 0, &ei, &cp),
              HR_ILLEGAL_INPUT);
    // More editable vertices than edit points: a least-squares answer, no crash.
    ASSERT_EQ(HR_EditNurbPointsBegin(&s.c, 0, 0, 5, 2, t, nullptr, 0, 0, &ei, &cp), 0);
    EXPECT_EQ(HR_EditNurbPointsApply(ei), 0);
    HR_EditNurbPointsEnd(&ei);
}

TEST(EDIT, EndDerivatives)
{
    std::vector<double> cv = {0, 0, 1, 0, 2, 0, 3, 0};
    std::vector<double> knot = {0, 0, 0, 1, 1, 1};
    HR_Nurb c = {2, 0, 4, 4, cv.data(), knot.data()};
    // On this single span the first derivative at the start is 3 (P1 - P0), so (3, 3) puts vertex
    // 1 at (1, 1). The second is 6 (P2 - 2 P1 + P0), so zero puts vertex 2 at (2, 2). The last
    // vertex is not involved and stays at (3, 0).
    const double P[2] = {0, 0}, D1[2] = {3, 3}, D2[2] = {0, 0};
    ASSERT_EQ(HR_SetNurbEndDerivatives(P, D1, D2, 0, &c), 0);
    const std::vector<double> want = {0, 0, 1, 1, 2, 2, 3, 0};
    for (size_t k = 0; k < want.size(); k++)
        EXPECT_NEAR(cv[k], want[k], 1e-14);

    // The end of a rational curve given its own values stays unchanged; a
    // changed end gets exactly the point and derivatives asked for.
    std::vector<double> rcv = {0, 0, 1, 1, 2, 2, 3, 1, 0.5, 5, 0, 1, 6, 2, 1};
    std::vector<double> rknot = {0, 0, 0, 1, 3, 3, 3};
    HR_Nurb r = {2, 1, 4, 5, rcv.data(), rknot.data()};
    const std::vector<double> rbefore = rcv;
    double Q[2], E1[2], E2[2];
    // The side -1 evaluates from the left, which is where the curve lies at its end parameter 3.
    // The vertex next to that end group has weight 0.5, so the weights really enter the
    // derivatives.
    HR_EvNurb2Der(&r, 0, 3.0, -1, Q, E1, E2);
    ASSERT_EQ(HR_SetNurbEndDerivatives(Q, E1, E2, 1, &r), 0);
    for (size_t k = 0; k < rcv.size(); k++)
        EXPECT_NEAR(rcv[k], rbefore[k], 1e-12);
    const double Q2[2] = {6, 3}, F1[2] = {1, 2}, F2[2] = {-1, 0.5};
    // This call works on the curve left by the previous one. Its result is checked by evaluating
    // the curve again, since the quotient rule makes the expected vertices awkward to state.
    ASSERT_EQ(HR_SetNurbEndDerivatives(Q2, F1, F2, 1, &r), 0);
    HR_EvNurb2Der(&r, 0, 3.0, -1, Q, E1, E2);
    for (int k = 0; k < 2; k++) {
        EXPECT_NEAR(Q[k], Q2[k], 1e-12);
        EXPECT_NEAR(E1[k], F1[k], 1e-12);
        EXPECT_NEAR(E2[k], F2[k], 1e-12);
    }
    EXPECT_EQ(rcv[2], 1.0);  // weights stay

    HrCapture cap;
    // Order 2 is refused because three end vertices are needed to set a point and two derivatives.
    std::vector<double> line_knot = {0, 1, 2, 3};
    HR_Nurb line = {2, 0, 2, 4, cv.data(), line_knot.data()};
    EXPECT_EQ(HR_SetNurbEndDerivatives(P, D1, D2, 0, &line), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: pNurb->order < 3");
}

}  // namespace

}  // namespace EDIT_test

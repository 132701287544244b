// Tolerance queries of the construction interface: point coincidence,
// zero and parallel vectors, the normal of three points.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "kernel/objects/nk_api.h"
#include "kernel/objects/nk_q_tol.h"

namespace nk_q_tol_test {

namespace {
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;
}  // namespace

// Exactly representable distances: equality at the tolerance counts as
// equal; any coordinate, first or last, can decide.
TEST(nk_q_tol, AbsoluteCoincidence)
{
    const double O[] = {0, 0, 0};
    const struct { double Q[3]; double eps; int eq, eq2, l1; } cases[] = {
        {{0, 0, 0.5}, 0.5, 1, 1, 1},  {{0.5, 0, 0}, 0.5, 1, 1, 1},
        {{0, 0, 0.75}, 0.5, 0, 0, 0}, {{0.75, 0, 0}, 0.5, 0, 0, 0},
        {{0.25, 0.25, 0}, 0.5, 1, 1, 1}, {{0.375, 0.375, 0}, 0.5, 0, 0, 0},
        {{0.25, 0.25, 0.125}, 0.5, 1, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(nk_q_pt_eq_eps(O, c.Q, c.eps, 3), c.eq) << c.Q[0] << c.Q[1] << c.Q[2];
        EXPECT_EQ(nk_q_pt_eq_eps2(O, c.Q, c.eps * c.eps, 3), c.eq2);
        EXPECT_EQ(nk_q_pt_eq_l1(O, c.Q, c.eps, 3), c.l1);
        EXPECT_EQ(nk_q_v_zero_eps(c.Q, c.eps, 3), c.eq);
        EXPECT_EQ(nk_q_v_zero_eps2(c.Q, c.eps * c.eps, 3), c.eq2);
        EXPECT_EQ(nk_q_v_zero_l1(c.Q, c.eps, 3), c.l1);
    }
    EXPECT_EQ(nk_q_pt_eq_eps(O, O, 0, 0), 1);  // dim 0 passes
}

TEST(nk_q_tol, RelativeCoincidence)
{
    const struct { double P[3], Q[3]; int eq; } cases[] = {
        {{1e-9, 0, 0}, {0, 0, 0}, 1},        // floor dim^2 = 9 near the origin
        {{1, 0, 0}, {1.0001, 0, 0}, 0},
        {{1e9, 0, 0}, {1e9 + 1, 0, 0}, 1},   // the tolerance grows with the points
        {{1e-3, 0, 0}, {0, 0, 0}, 0},
        {{5, 5, 5}, {5, 5, 5}, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_q_pt_eq(c.P, c.Q, 3), c.eq) << c.P[0] << " " << c.Q[0];
}

TEST(nk_q_tol, ParallelVectors)
{
    const struct { double a[3], b[3]; int rel; } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 3}, {{0, 0, 0}, {1, 0, 0}, 3}, {{1, 0, 0}, {0, 0, 0}, 2},
        {{1, 0, 0}, {-1, 0, 0}, -1}, {{1, 0, 0}, {2, 0, 0}, 1}, {{1, 0, 0}, {0, 1, 0}, 0},
        {{1, 0, 0}, {1, 1e-3, 0}, 1}, {{1, 0, 0}, {1, 0.1, 0}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_q_v_par(c.a, c.b, 1e-6, 3), c.rel) << c.b[0] << " " << c.b[1];

    // Half the squared sine of 0.5 degrees: 0.4 degrees apart is parallel,
    // 0.6 is not.
    const double a[] = {1, 0, 0};
    const double in[] = {std::cos(0.4 * M_PI / 180), std::sin(0.4 * M_PI / 180), 0};
    const double out[] = {std::cos(0.6 * M_PI / 180), std::sin(0.6 * M_PI / 180), 0};
    EXPECT_EQ(nk_q_v_par_ang(a, in, 3), 1);
    EXPECT_EQ(nk_q_v_par_ang(a, out, 3), 0);
}

TEST(nk_q_tol, NormalOfThreePoints)
{
    double N[3];
    const double P[] = {1, 0, 0}, Q[] = {0, 0, 0}, R[] = {0, 1, 0};
    EXPECT_EQ(nk_v_nrm_3pt3(P, Q, R, N), 0);
    EXPECT_EQ(N[2], 1);

    // Collinear on the x axis: a unit normal perpendicular to x.
    const double A[] = {0, 0, 0}, B[] = {1, 0, 0}, C[] = {3, 0, 0};
    EXPECT_EQ(nk_v_nrm_3pt(A, B, C, 3, N), 1);
    EXPECT_NEAR(nk_v_len(N, 3), 1, 1e-15);
    EXPECT_EQ(N[0], 0);

    // Three equal points: the frame of a zero direction fails, (0, 0, 1).
    EXPECT_EQ(nk_v_nrm_3pt(A, A, A, 3, N), 1);
    EXPECT_EQ(N[0], 0);
    EXPECT_EQ(N[1], 0);
    EXPECT_EQ(N[2], 1);

    // In the plane the sign of the turn decides.
    EXPECT_EQ(nk_v_nrm_3pt(R, Q, P, 2, N), 0);
    EXPECT_EQ(N[2], -1);
    EXPECT_EQ(nk_v_nrm_3pt(P, Q, R, 2, N), 0);
    EXPECT_EQ(N[2], 1);
    EXPECT_EQ(nk_v_nrm_3pt(A, B, C, 2, N), 1);
}

// The constructors' last step: with the check flag on, a spline whose knot
// cells were never filled fails the check, is freed and gives -99; a valid
// one passes; with the flag off nothing is checked.
TEST(nk_api, CheckedResult)
{
    nk_init();
    nk_check_on();
    void* bad = nk_bld_bs(3, nullptr, nullptr, 0, 3, 2, 0, 0);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(nk_api_check_out(&bad), -99);
    EXPECT_EQ(bad, nullptr);

    NK_SPLINE* line = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, 2, 0, 0, 1);
    ASSERT_NE(line, nullptr);
    int i = 0;
    for (NK_NODE* nd = line->node0; nd; nd = nd->next)
        nk_v_set3(nd->Pw, i++, 0, 0);
    void* good = line;
    EXPECT_EQ(nk_api_check_out(&good), 0);
    EXPECT_EQ(good, line);
    nk_free(&good);

    nk_check_off();
    bad = nk_bld_bs(3, nullptr, nullptr, 0, 3, 2, 0, 0);
    void* kept = bad;
    EXPECT_EQ(nk_api_check_out(&bad), 0);
    EXPECT_EQ(bad, kept);
    nk_check_on();
    EXPECT_EQ(nk_api_check_out(&bad), -99);
    void* none = nullptr;
    EXPECT_EQ(nk_api_check_out(&none), 0);
}

}  // namespace nk_q_tol_test

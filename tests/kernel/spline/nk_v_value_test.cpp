// Scalar vector helpers: wrapping, binomials, powers, clamps and the
// segment and parallelogram distances of the box and capsule tests.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_v_value_test {

namespace {
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;
}  // namespace

TEST(nk_v_value, WrapAndSnap)
{
    const struct { double t, lo, hi, wrap; } cases[] = {
        {-0.25, 0, 1, 0.75}, {1, 0, 1, 0}, {0.5, 0, 1, 0.5}, {2.5, 0, 1, 0.5},
        {-3, 1, 3, 1},       {7, 1, 3, 1}, {0, 0, 1, 0}, {5, 2, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_v_wrap(c.t, c.lo, c.hi), c.wrap) << "t=" << c.t;

    // Both ends stay; a value from above that lands on lo becomes hi.
    const struct { double t, snapped; } snaps[] = {{1, 1}, {0, 0}, {2, 1}, {1.25, 0.25},
                                                   {-0.25, 0.75}, {-1, 0}};
    for (const auto& s : snaps) {
        double t = s.t;
        nk_v_wrap_snap(0, 1, &t);
        EXPECT_EQ(t, s.snapped) << "t=" << s.t;
    }
}

TEST(nk_v_value, Binomials)
{
    const struct { int n, k; double c; } cases[] = {
        {52, 26, 495918532948104.0}, {60, 3, 34220}, {5, 7, 0},  {5, -1, 0},
        {10, 5, 252},                {0, 0, 1},      {7, 3, 35}, {51, 25, 247959266474052.0},
        {53, 4, 292825},             {2, 2, 1},      {9, 8, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_v_binom(c.n, c.k), c.c) << c.n << " " << c.k;
    // After its exit handler the table is built again on demand.
    nk_v_binom_free();
    EXPECT_EQ(nk_v_binom(52, 26), 495918532948104.0);
    EXPECT_EQ(nk_v_binom(51, 20), 77535155627160.0);
}

TEST(nk_v_value, IntegerPowers)
{
    const struct { double x; int n; double p; } cases[] = {
        {2, -3, 0.125}, {0, 0, 1}, {0, -0, 1}, {1.5, 13, 1594323.0 / 8192.0},
        {3, -8, 1.0 / 6561.0}, {-2, 7, -128}, {2, 30, 1073741824.0}, {-1, 9, -1}, {10, 1, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_v_ipow(c.x, c.n), c.p) << c.x << "^" << c.n;
}

TEST(nk_v_value, ClampsIndicesAndLerp)
{
    const struct { double x; int side; double after; } cases[] = {
        {0, -1, 0}, {-1, -1, 0}, {2, 1, 2}, {3, 1, 2}, {1, 0, 1}, {NAN, -1, 0}};
    for (const auto& c : cases) {
        double x = c.x;
        EXPECT_EQ(nk_v_clamp_side(&x, 0, 2), c.side) << c.x;
        EXPECT_EQ(x, c.after);
    }
    EXPECT_EQ(nk_v_clamp(-1, 0, 2), 0);
    EXPECT_EQ(nk_v_clamp(5, 0, 2), 2);

    const double a[] = {3, 5, 5}, b[] = {2, 1, 1};
    EXPECT_EQ(nk_v_imax(a, 3), 1);
    EXPECT_EQ(nk_v_imin(b, 3), 1);
    EXPECT_EQ(nk_v_imax(a, 0), -1);

    double t = 1e15;
    EXPECT_EQ(nk_v_lerp_t(2, 4, &t), 1);
    EXPECT_EQ(t, 1e15);
    EXPECT_EQ(nk_v_lerp_t(2, 4, nullptr), 1);
    t = 0.25;
    EXPECT_EQ(nk_v_lerp_t(2, 4, &t), 0);
    EXPECT_EQ(t, 2.5);
}

TEST(nk_v_value, ProductsAndDeterminants)
{
    const double a[] = {1, 2, 3}, b[] = {4, 5, 6}, c[] = {0, 0, 1};
    EXPECT_EQ(nk_v_dot(a, b, 3), 32);
    EXPECT_EQ(nk_v_dist_sq(a, b, 3), 27);
    EXPECT_EQ(nk_v_dist_l1(a, b, 3), 9);
    EXPECT_EQ(nk_v_difdot(b, a, c, 3), 3);
    EXPECT_EQ(nk_v_trip(c, a, b), -3);  // z of a x b
    EXPECT_EQ(nk_v_det(c, a, b, 3), -3);
    EXPECT_EQ(nk_v_det(nullptr, a, b, 2), -3);
    EXPECT_EQ(nk_v_sum(a, 0), 0);
    EXPECT_EQ(nk_v_len(b, 0), 0);
}

// The middle weight of a quarter circle through its 45-degree point is
// cos 45; collinear control points give 1.
TEST(nk_v_value, ConicWeight)
{
    const double r = std::sqrt(0.5);
    const double p0[] = {1, 0, 0}, p1[] = {1, 1, 0}, p2[] = {0, 1, 0}, s[] = {r, r, 0};
    const double nrm[] = {0, 0, 1};
    EXPECT_NEAR(nk_v_conic_wt(p0, p1, p2, s, nrm, 2), r, 1e-15);
    EXPECT_NEAR(nk_v_conic_wt(p0, p1, p2, s, nrm, 3), r, 1e-15);
    const double q0[] = {0, 0}, q1[] = {1, 0}, q2[] = {2, 0}, qs[] = {1.5, 0};
    EXPECT_EQ(nk_v_conic_wt(q0, q1, q2, qs, nullptr, 2), 1.0);
}

TEST(nk_v_value, SegmentSegmentDistances)
{
    const double P[] = {0, 0, 0}, ux[] = {1, 0, 0}, uy[] = {0, 1, 0}, mx[] = {-1, 0, 0};
    double t, s, t2 = -9, s2 = -9;
    int par, single;

    // Skew: x axis [0, 4] against a y-parallel segment 2 above x = 1.
    const double Q1[] = {1, -1, 2};
    EXPECT_DOUBLE_EQ(nk_v_seg_seg_dist_sq(P, ux, 4, Q1, uy, 3, &t, &s, &t2, &s2, &par, &single, 3),
                     4.0);
    EXPECT_EQ(par, 0);
    EXPECT_EQ(single, 1);
    EXPECT_DOUBLE_EQ(t, 1);
    EXPECT_DOUBLE_EQ(s, 1);

    // Closest point beyond both ends: clamps to the segment ends (4, 0, 0)
    // and (6, 2, 0).
    const double Q2[] = {6, 2, 0};
    EXPECT_DOUBLE_EQ(nk_v_seg_seg_dist_sq(P, ux, 4, Q2, uy, 3, &t, &s, &t2, &s2, &par, &single, 3),
                     8.0);
    EXPECT_DOUBLE_EQ(t, 4);
    EXPECT_DOUBLE_EQ(s, 0);

    // Collinear overlap: the range [2, 4] on both, distance 0.
    const double Q3[] = {2, 0, 0};
    EXPECT_EQ(nk_v_seg_seg_dist_sq(P, ux, 4, Q3, ux, 5, &t, &s, &t2, &s2, &par, &single, 3), 0.0);
    EXPECT_EQ(par, 1);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t2, 4);
    EXPECT_EQ(s2, 2);

    // Parallel and opposite, one unit apart, projections disjoint beyond x = 4.
    const double Q4[] = {8, 1, 0};
    EXPECT_DOUBLE_EQ(nk_v_seg_seg_dist_sq(P, ux, 4, Q4, mx, 3, &t, &s, &t2, &s2, &par, &single, 3),
                     2.0);
    EXPECT_EQ(par, 1);
    EXPECT_EQ(single, 1);
    EXPECT_DOUBLE_EQ(t, 4);
    EXPECT_DOUBLE_EQ(s, 3);

    // Parallel and disjoint, segment 2 entirely before segment 1.
    const double Q5[] = {-5, 0, 0};
    EXPECT_DOUBLE_EQ(nk_v_seg_seg_dist_sq(P, ux, 4, Q5, ux, 2, &t, &s, &t2, &s2, &par, &single, 3),
                     9.0);
    EXPECT_EQ(single, 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(s, 2);
}

// Unit square in the xy plane at the origin.
TEST(nk_v_value, SegmentAndPointToParallelogram)
{
    const double P[] = {0, 0, 0}, u[] = {1, 0, 0}, w[] = {0, 1, 0}, n[] = {0, 0, 1};
    const double down[] = {0, 0, -1}, along[] = {1, 0, 0};
    const struct { double Q[3]; const double* d; double c, dist; } segs[] = {
        {{0.5, 0.5, 1}, down, 2, 0},        // pierces the square
        {{0.5, 0.5, 3}, down, 1, 2},        // stops 2 above it
        {{0.25, 0.5, -2}, along, 0.5, 2},   // parallel, 2 below
        {{3, 0.5, 0}, along, 1, 2},         // in the plane, beyond the x = 1 side
        {{2, 2, 1}, down, 2, std::sqrt(2.0)}};  // beside the far corner
    for (const auto& c : segs)
        EXPECT_NEAR(nk_v_seg_pgram_dist(P, n, u, w, 1, 1, c.Q, c.d, c.c), c.dist, 1e-12)
            << c.Q[0] << " " << c.Q[1] << " " << c.Q[2];

    // Points: beyond the far corner, beyond the far side only, inside above.
    const struct { double Q[3], d2, x, y; } pts[] = {
        {{3, 4, 1}, 4 + 9 + 1, 1, 1}, {{3, 0.5, 2}, 4 + 4, 1, 0.5}, {{0.5, 0.25, -3}, 9, 0.5, 0.25}};
    for (const auto& c : pts) {
        double xy[2];
        EXPECT_NEAR(nk_v_seg_seg_dist_n(P, u, w, n, 1, 1, c.Q, xy), c.d2, 1e-12);
        EXPECT_NEAR(xy[0], c.x, 1e-15);
        EXPECT_NEAR(xy[1], c.y, 1e-15);
    }
}

}  // namespace nk_v_value_test

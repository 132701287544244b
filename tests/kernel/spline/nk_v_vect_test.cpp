// Vector helpers: frames, normalisation against the fixed tolerances,
// cross-product codes, rational blends and aliasing of outputs.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_v_vect_test {

namespace {
// The constructor of the namespace-scope object calls nk_init_globals during static
// initialisation, before gtest runs a test body, so the tests below need no setup call of their
// own.
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;
}  // namespace

TEST(nk_v_vect, FrameOfAxisAndZero)
{
    const double dir[] = {0, 0, 5};
    double z[3], x[3], y[3];
    nk_v_frame(dir, z, x, y);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[1], 0);
    EXPECT_EQ(z[2], 1);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(x[2], 0);
    // Negative zero compares equal to 0, so the equality above accepts either sign; only the sign
    // bit pins it.
    EXPECT_TRUE(std::signbit(x[2]));  // -z_j / h with z_j = 0
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[1], 1);
    EXPECT_EQ(y[2], 0);

    const double zero[] = {0, 0, 0};
    // A zero direction gives three zero vectors, not a default frame, so a caller cannot count on
    // unit axes for such input.
    nk_v_frame(zero, z, x, y);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(z[i], 0);
        EXPECT_EQ(x[i], 0);
        EXPECT_EQ(y[i], 0);
    }
}

// Any direction gives a right-handed orthonormal frame with z along it.
TEST(nk_v_vect, FrameIsOrthonormal)
{
    const double dirs[][3] = {{1, 2, 3}, {-4, 0.5, 0}, {0, -7, 0}, {1e-3, 1e-3, 1e-3}, {1, 1, 0}};
    for (const auto& d : dirs) {
        double z[3], x[3], y[3], c[3];
        nk_v_frame(d, z, x, y);
        EXPECT_NEAR(nk_v_len(x, 3), 1, 1e-15);
        EXPECT_NEAR(nk_v_len(y, 3), 1, 1e-15);
        EXPECT_NEAR(nk_v_dot(x, z, 3), 0, 1e-15);
        EXPECT_NEAR(nk_v_dot(z, d, 3), nk_v_len(d, 3), 1e-15 * nk_v_len(d, 3));
        // x and y are not tested against each other directly. The cross product of two unit
        // vectors has length 1 only when they are at right angles, and a left-handed pair would
        // give -z, so comparing it with z covers both.
        nk_v_cross(x, y, c);
        EXPECT_NEAR(nk_v_dist(c, z, 3), 0, 1e-15);
    }
}

TEST(nk_v_vect, Normalisation)
{
    double v[] = {3, 0, 4};
    EXPECT_EQ(nk_v_unit(v, 3), 1);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);

    // 1e-40 is below 2^-104: no direction, the zero vector is left.
    double small[] = {1e-20, 0, 0};
    // The squared length is what is compared: 1e-20 itself lies above 2^-104, about 4.9e-32. The
    // input is overwritten with 0, so its small component is lost.
    EXPECT_EQ(nk_v_unit(small, 3), 0);
    EXPECT_EQ(small[0], 0);

    double out[3];
    int flag = 5;
    const double zero[] = {0, 0, 0};
    // Unlike nk_v_unit, a zero vector here yields the z axis, and only the flag tells that from a
    // real direction. Starting the flag at 5 shows that it is written.
    nk_v_unit_axis(zero, out, 3, &flag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
    const double two[] = {0, 2};
    nk_v_unit_axis(two, out, 2, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(out[1], 1);

    // Below the caller's tolerance the vector is copied, not scaled.
    const double w[] = {0, 0.5, 0};
    EXPECT_EQ(nk_v_unit_tol(w, out, 3, 1.0), 0);
    EXPECT_EQ(out[1], 0.5);
    // A length equal to the tolerance is still scaled: 0.5 against 0.5 gives 1.
    EXPECT_EQ(nk_v_unit_tol(w, out, 3, 0.5), 1);
    EXPECT_EQ(out[1], 1.0);
}

TEST(nk_v_vect, CrossProductCodes)
{
    // Codes 1, 2 and 3 mean a zero first, second or both inputs; 4 means parallel, opposite
    // directions included. The last pair has a cross product of length 1e-9, an angle of about
    // 3.3e-10, and still counts as parallel.
    const struct { double a[3], b[3]; int code; } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 3}, {{1, 0, 0}, {2, 0, 0}, 4}, {{0, 0, 0}, {1, 0, 0}, 1},
        {{1, 0, 0}, {0, 0, 0}, 2}, {{1, 0, 0}, {0, 1, 0}, 0}, {{1, 0, 0}, {-3, 1e-9, 0}, 4}};
    for (const auto& c : cases) {
        double out[3];
        EXPECT_EQ(nk_v_cross_chk(c.a, c.b, out), c.code)
            << c.a[0] << "," << c.a[1] << " x " << c.b[0] << "," << c.b[1];
    }
    // The output may be an input.
    double a[] = {1, 0, 0};
    const double b[] = {0, 1, 0};
    // Writing each component straight into a would replace a[0] = 1 by 0 before z = a[0] * b[1] -
    // a[1] * b[0] is formed, giving 0 instead of 1.
    nk_v_cross(a, b, a);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 1);
}

// The plain rational blend equals the homogeneous blend brought back to
// plain form.
TEST(nk_v_vect, RationalBlendAndConversions)
{
    const double p[] = {1, 2, 0, 2}, q[] = {3, 0, 1, 0.5};
    const double s = 0.25, t = 0.75;
    double out[4], hp[4], hq[4], h[4], e[4];
    // The first factor, s, belongs to q and t to p. The blended weight is 0.75 * 2 + 0.25 * 0.5 =
    // 1.625, and x is (1.5 * 1 + 0.125 * 3) / 1.625, about 1.154.
    nk_v_rat_mix(s, t, p, q, out, 1, 3);
    nk_v_euc_to_hom(p, hp, 3);
    nk_v_euc_to_hom(q, hq, 3);
    nk_v_lin2(t, hp, s, hq, h, 4);
    nk_v_hom_to_euc(h, e, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], e[i], 1e-15) << i;
    EXPECT_EQ(out[3], 0.75 * 2 + 0.25 * 0.5);

    // With the flag at 0 the weights do not enter the coordinates: x is 1.5.
    nk_v_rat_mix(s, t, p, q, out, 0, 3);
    EXPECT_EQ(out[0], 0.75 * 1 + 0.25 * 3);

    double hq_back[4];
    nk_v_hom_to_euc(hq, hq_back, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hq_back[i], q[i]);
}

TEST(nk_v_vect, PerpendicularsAndFlush)
{
    const double nrm[] = {0, 0, 1}, v[] = {1, 0, 0};
    double out[3];
    // Flag 0 gives nrm x v and flag 1 the opposite; without a normal, the 2D cases turn the same
    // way, counterclockwise for 0.
    nk_v_perp(nrm, 0, v, out, 3);
    EXPECT_EQ(out[1], 1);
    nk_v_perp(nrm, 1, v, out, 3);
    EXPECT_EQ(out[1], -1);
    const double v2[] = {2, 3};
    nk_v_perp(nullptr, 0, v2, out, 2);
    EXPECT_EQ(out[0], -3);
    EXPECT_EQ(out[1], 2);
    nk_v_perp(nullptr, 1, v2, out, 2);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], -2);

    const double eps = std::ldexp(1.0, -52);
    const double src[] = {eps, -eps / 2, 1, -1e-300};
    double dst[4];
    nk_v_flush(src, dst, 4);
    EXPECT_EQ(dst[0], eps);  // equal to eps in size: kept
    EXPECT_EQ(dst[1], 0);
    EXPECT_EQ(dst[2], 1);
    EXPECT_EQ(dst[3], 0);
}

TEST(nk_v_vect, LinearCombinations)
{
    const double a[] = {1, 2}, b[] = {10, 20}, c[] = {100, 200}, d[] = {1000, 2000};
    double o[2];
    // Inputs a decade apart give each term its own digit, 4321 here, so a swapped factor or vector
    // would show.
    nk_v_lin4(1, a, 2, b, 3, c, 4, d, o, 2);
    EXPECT_EQ(o[0], 1 + 20 + 300 + 4000);
    nk_v_lin2_sub(2, a, 1, b, c, o, 2);
    EXPECT_EQ(o[1], 4 + 20 - 200);
    nk_v_add_lin2(c, 2, a, 1, b, o, 2);
    EXPECT_EQ(o[0], 100 + 2 + 10);
    nk_v_sub_sc(c, 2, b, o, 2);
    EXPECT_EQ(o[0], 80);
    nk_v_mul_sc(2, a, b, o, 2);
    EXPECT_EQ(o[1], 80);
    double x[] = {1, 2}, y[] = {3, 4};
    nk_v_axpy(2, x, y, 2);
    EXPECT_EQ(y[1], 8);
    // This undoes the axpy, 8 - 2 * 2 = 4, so the swap below starts from y = {3, 4} again.
    nk_v_axmy(2, x, y, 2);
    EXPECT_EQ(y[1], 4);
    nk_v_swap(x, y, 2);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(y[0], 1);
    // A count of 0 leaves the output alone.
    o[0] = 7;
    nk_v_add(a, b, o, 0);
    EXPECT_EQ(o[0], 7);
}

}  // namespace nk_v_vect_test

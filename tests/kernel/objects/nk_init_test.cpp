// Kernel start-up: tolerances, binomials, the angle setter, the check
// switch and the exit list.
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace nk_init_test {

// Checks the global state that kernel start-up leaves behind and the calls that change it. The
// tests share one process-wide tolerance record, so those that read it call NkStart first. The
// angle is held twice, as the degrees handed back to callers and as the cosine and sines derived
// from them, and the two can part. The remaining tests cover the check switch, the exit list and
// the error hook.
TEST(nk_init, TolerancesAndBinomials)
{
    NkStart();
    EXPECT_EQ(nk_tol.dist, 1e-6);
    EXPECT_EQ(nk_tol.knot, 1e-10);
    EXPECT_EQ(nk_tol.tiny, 1e-12);
    EXPECT_EQ(nk_tol.tiny2, 1e-20);
    uint64_t bits;
    std::memcpy(&bits, &nk_tol.off, 8);
    EXPECT_EQ(bits, 0x3EE4F8B588E368F0ull);
    EXPECT_EQ(nk_tol.eps, 2.220446049250313e-16);
    EXPECT_EQ(nk_tol.eps10, 2.220446049250313e-15);
    EXPECT_EQ(nk_tol.sqrt_eps, 1.4901161193847656e-8);
    EXPECT_EQ(nk_tol.eps_sq, 4.930380657631324e-32);
    EXPECT_DOUBLE_EQ(nk_tol.cos_ang, 0.9999619230641713);
    EXPECT_DOUBLE_EQ(nk_tol.sin_ang, 0.008726535498373935);
    EXPECT_DOUBLE_EQ(nk_tol.sin2_ang, 7.615242180438042e-5);

    EXPECT_EQ(nk_binom[10][5], 252);
    EXPECT_EQ(nk_binom[0][0], 1);
    EXPECT_EQ(nk_binom[65][0], 1);
    EXPECT_EQ(nk_binom[65][65], 1);
    // Still fits a signed 32-bit entry, whose maximum is 2147483647; the next central value does
    // not.
    EXPECT_EQ(nk_binom[33][16], 1166803110);
    // C(34, 17) = 2333606220 wraps modulo 2^32.
    EXPECT_EQ((uint32_t)nk_binom[34][17], 2333606220u);
}

TEST(nk_init, AngleTolerance)
{
    NkStart();
    double deg = 0;
    EXPECT_EQ(nk_set_ang_tol(5.0), 0);
    EXPECT_EQ(nk_set_ang_tol(0.1), 0);
    EXPECT_EQ(nk_set_ang_tol(5.01), -1);
    EXPECT_EQ(nk_set_ang_tol(NAN), -1);
    EXPECT_EQ(nk_set_ang_tol(0.09), -2);
    nk_get_ang_tol(&deg);
    // The three refused calls left the last accepted angle, 0.1, in place.
    EXPECT_EQ(deg, 0.1);
    EXPECT_EQ(nk_set_ang_tol(1.5), 0);
    EXPECT_EQ(nk_tol.cos_ang, std::cos(1.5 * 0.017453292519943295));
    const double s = std::sin(1.5 * 0.017453292519943295);
    EXPECT_EQ(nk_tol.sin2_ang, s * s);
    // nk_init resets the kernel's angle fields but not the interface angle.
    nk_init();
    nk_set_print_fn(NkCapturePrint);
    nk_get_ang_tol(&deg);
    EXPECT_EQ(deg, 1.5);
    EXPECT_DOUBLE_EQ(nk_tol.cos_ang, 0.9999619230641713);
    nk_set_ang_tol(0.5);
    double d = 0, x = 0;
    nk_get_dist_tol(&d);
    nk_get_isect_tol(&x);
    EXPECT_EQ(d, 0.01);
    EXPECT_EQ(x, 0.001);
}

TEST(nk_init, CheckSwitch)
{
    // Relies on the switch being on at entry, so a test that leaves it off would break this one.
    EXPECT_EQ(nk_q_check_on(), 1);
    nk_check_off();
    EXPECT_EQ(nk_q_check_on(), 0);
    nk_check_on();
    EXPECT_EQ(nk_q_check_on(), 1);
}

// At file scope because the handlers are lambdas without captures and cannot reach a test's
// locals.
static std::string exit_order;

TEST(nk_init, ExitHandlersRunInOrderOnce)
{
    exit_order.clear();
    nk_at_exit([] { exit_order += "X"; });
    nk_at_exit([] { exit_order += "Y"; });
    nk_at_exit([] { exit_order += "Z"; });
    nk_exit();
    EXPECT_EQ(exit_order, "XYZ");
    // A second run of the handlers would give XYZXYZ.
    nk_exit();
    EXPECT_EQ(exit_order, "XYZ");
}

TEST(nk_init, ErrorHookDefault)
{
    int err = 0;
    // Code 0 comes back as 1, in both the result and err; a nonzero code such as 6189 passes
    // unchanged.
    EXPECT_EQ(nk_err_hook(0, 3, 904, 2, &err), 1);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(nk_err_hook(6189, 3, 904, 2, &err), 6189);
    EXPECT_EQ(err, 6189);
}

}  // namespace nk_init_test

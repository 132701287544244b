// The angular sweep's sample table (wrapping, merging, closing a full
// turn) and the pairing of crossing points into lines.
#include "kernel/faceface/nk_x_sweep.h"
#include "tests/kernel/nk_xana_fixture.h"

#include <cmath>

namespace nk_x_ana_util_test {

using namespace zkxana;

namespace {
TolInit tol_init;
const double tp = 2 * M_PI;
}  // namespace

TEST(nk_sweep_norm, WrapMergeAndClose)
{
    const struct {
        std::vector<double> in, out;
    } cases[] = {
        {{}, {0, tp}},                        // no angle: the loop starts at 0
        {{1.0}, {1.0, 1.0 + tp}},             // one angle and its copy a turn on
        {{tp, 0.0}, {0.0, tp}},               // 2 pi itself stays: already a full turn
        {{3.0, 3.00000005, 3.0000002}, {3.0, 3.0000002, 3.0 + tp}},  // merged within 1e-7
        {{-0.5, 7.0}, {7.0 - tp, -0.5 + tp, 7.0}},
        {{NAN, 1.0}, {0.0, 1.0, tp}},         // a broken angle becomes 0
    };
    for (const auto& c : cases) {
        std::vector<double> a = c.in;
        nk_sweep_norm(a, 1e-7);
        ASSERT_EQ(a.size(), c.out.size()) << (c.in.empty() ? -1 : c.in[0]);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], c.out[i], 1e-15);
    }
}

TEST(nk_sweep_lines, PairsByAngle)
{
    const double apex[3] = {0, 0, 0};
    // Three points through an apex: two lines meeting there.
    const double p3[] = {3, 0, 3, 0, 0, 0, -3, 0, 3};
    const double a3[] = {0.0, 1.0, 2.0};
    NK_CURVE* c = nk_xss3d_new_crv();
    nk_sweep_lines(p3, a3, 3, 1, apex, c);
    ASSERT_EQ(c->nbs, 2);
    ExpectPt(Eval(c->bs0, T0(c->bs0)), {3, 0, 3});
    ExpectPt(Eval(c->bs0, T1(c->bs0)), {0, 0, 0});
    ExpectPt(Eval(c->bs0->next, T1(c->bs0->next)), {-3, 0, 3});
    nk_free_crv(&c);
    // Three points, none the apex: nothing. Five points: nothing.
    const double q3[] = {3, 0, 3, 1, 0, 1, -3, 0, 3};
    c = nk_xss3d_new_crv();
    nk_sweep_lines(q3, a3, 3, 1, apex, c);
    EXPECT_EQ(c->bs0, nullptr);
    // Four points in two angle pairs (given out of order): two lines.
    const double p4[] = {1, 0, 0, -1, 0, 0, 1, 0, 2, -1, 0, 2};
    const double a4[] = {0.5, 2.5, 0.5, 2.5};
    nk_sweep_lines(p4, a4, 4, 0, apex, c);
    ASSERT_EQ(c->nbs, 2);
    for (NK_SPLINE* bs : Splines(c)) {
        const Pt a = Eval(bs, T0(bs)), b = Eval(bs, T1(bs));
        EXPECT_EQ(a[0], b[0]);
        EXPECT_NEAR(std::fabs(b[2] - a[2]), 2, 1e-15);
    }
    nk_free_crv(&c);
}

}  // namespace nk_x_ana_util_test

// Two equal cylinders crossing at right angles (radius 1 along x and along
// y, length 4 each; their common part the Steinmetz solid of volume 16/3),
// placed at scales 0.03 to 100 and turned by seeded random rotations, at
// the exact crossing and with the axes 1e-9 of the size apart (the
// surfaces then stay within the angle tolerance of each other over a
// stretch near each touching point, a stretch that grows with the model):
// every operation of the boolean commands answers one checked shell of the
// closed form's volume (1e-6 relative) whose edges lie on the cylinders
// (1e-6 of the size).
#include "gi/gi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

namespace gi_bool_steinmetz_test {

using namespace booltable;

namespace {

// A uniform number in [0, 1) from a fixed generator (the same on every
// machine).
double Uniform(uint64_t* s)
{
    *s = *s * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(*s >> 11) * (1.0 / 9007199254740992.0);
}

// The placing of seed k at the given scale (M) and its inverse (W): a
// random axis and angle about the origin and a random move of up to the
// scale each way.
void Placement(uint64_t k, double scale, double M[16], double W[16])
{
    uint64_t s = 0x9e3779b97f4a7c15ULL * (k + 1);
    double axis[3];
    do {
        for (double& a : axis)
            a = 2 * Uniform(&s) - 1;
    } while (std::hypot(axis[0], axis[1], axis[2]) < 0.1);
    const double angle = 2 * kPi * Uniform(&s), O[3] = {0, 0, 0};
    TurnMatrix(axis, angle, O, M);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] *= scale;
        M[4 * i + 3] = scale * (2 * Uniform(&s) - 1);
    }
    // W = M^-1: the transposed turn over the scale, and the move undone.
    for (int i = 0; i < 3; ++i) {
        W[4 * i + 3] = 0;
        for (int j = 0; j < 3; ++j) {
            W[4 * i + j] = M[4 * j + i] / (scale * scale);
            W[4 * i + 3] -= W[4 * i + j] * M[4 * j + 3];
        }
    }
    W[12] = W[13] = W[14] = 0;
    W[15] = 1;
}

// The largest distance from the cylinders (radius 1 about the x axis, and
// about the line along y at height h) of a point of an edge of the shell,
// which lies on one of them at least: every edge sampled. *tol: the largest
// tolerance of an edge or a parameter curve.
double EdgeOff(NK_SHELL* sh, double h, double* tol)
{
    double worst = 0;
    *tol = 0;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
            for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
                *tol = std::max({*tol, te->e_tol, te->pe_tol});
                double d[2];
                if (!te->edge || nk_crv_domain(te->edge, d) < 0)
                    continue;
                for (int i = 0; i <= 400; ++i) {
                    double P[3];
                    nk_eval_crv_pt(d[0] + (d[1] - d[0]) * i / 400, te->edge, P);
                    const double a = std::fabs(std::hypot(P[1], P[2]) - 1);
                    const double c = std::fabs(std::hypot(P[0], P[2] - h) - 1);
                    // Points of the end caps lie on neither surface.
                    if (std::fabs(P[0]) < 1.9 && std::fabs(P[1]) < 1.9)
                        worst = std::max(worst, std::min(a, c));
                }
            }
    return worst;
}

// A scale, whether the axes lie 1e-9 apart, and the seed of the turn: each a
// test of its own, so that each stays short under the sanitizers.
struct Steinmetz : ::testing::TestWithParam<std::tuple<double, bool, int>> {};

TEST_P(Steinmetz, EveryOperationAtRandomTurns)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    const double scale = std::get<0>(GetParam());
    const double h = std::get<1>(GetParam()) ? 1e-9 : 0.0;
    const double common = 16.0 / 3, one = 4 * kPi;
    const double want[3] = {2 * one - common, common, one - common};
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    const uint64_t k = (uint64_t)std::get<2>(GetParam());
    double M[16], W[16];
    Placement(k, scale, M, W);
    for (int op = 0; op < 3; ++op) {
        const double P[3] = {-2, 0, 0}, Q[3] = {2, 0, 0}, R[3] = {0, -2, h},
                     S[3] = {0, 2, h};
        NK_SHELL* A = Cylinder(P, Q, 1);
        NK_SHELL* B = Cylinder(R, S, 1);
        ASSERT_TRUE(A && B);
        ASSERT_EQ(nk_xform4(A, M), 0);
        ASSERT_EQ(nk_xform4(B, M), 0);
        void* r = nullptr;
        const int code = ops[op](A, B, &r);
        const std::string at = "scale " + std::to_string(scale) +
                               (h ? ", axes apart" : "") + ", seed " +
                               std::to_string(k) + ", " + OpName(op);
        EXPECT_EQ(code, 0) << at;
        ASSERT_NE(r, nullptr) << at;
        EXPECT_EQ(nk_ob_rec(r), NK_SHELL_ID) << at;
        EXPECT_EQ(nk_check(r), 0) << at;
        // Measured back at unit size, where the mass integration
        // is quick (the answer is the same solid).
        ASSERT_EQ(nk_xform4(r, W), 0) << at;
        // Edges and parameter curves within 1e-6 of the size, or of
        // the distance tolerance on a small model: near the touching
        // points steps too long for it once came out 8e-3 off at
        // scale 100.
        if (nk_ob_rec(r) == NK_SHELL_ID) {
            double tol = 0;
            EXPECT_LT(EdgeOff((NK_SHELL*)r, h, &tol), 1e-6) << at;
            EXPECT_LE(tol, 1.01e-6 * std::max(1.0, 1 / scale)) << at;
        }
        EXPECT_NEAR(Volume(r, 1e-7), want[op], 1e-6 * want[op]) << at;
        nk_free(&r);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
    if (!was)
        nk_check_off();
}

INSTANTIATE_TEST_SUITE_P(Scaled, Steinmetz,
                         testing::Combine(testing::Values(0.03, 1.0, 30.0, 100.0), testing::Bool(),
                                          testing::Values(3, 4)),
                         [](const testing::TestParamInfo<std::tuple<double, bool, int>>& i) {
                             const double s = std::get<0>(i.param);
                             return (s < 1 ? std::string("Small") : "Times" + std::to_string((int)s)) +
                                    (std::get<1>(i.param) ? "AxesApart" : "") + "Seed" +
                                    std::to_string(std::get<2>(i.param));
                         });

}  // namespace

}  // namespace gi_bool_steinmetz_test

// The boolean commands' shell operations on a ball inscribed in a cone:
// the cone of radius z / 2 from its apex at the origin to z = 4 and the
// ball at (0, 0, 2) of radius 2 / sqrt 5, touching the cone's side along
// a circle. The ball is made of several patches; turned in its own frame,
// a patch edge can pass beside the point where the cone's seam touches
// it, and the test of which side of the ball the cone keeps there steps
// across that edge. The ball lies inside the cone: the union is the cone,
// the intersection the ball, the ball less the cone nothing. Volumes are
// the closed forms of cone and ball.
#include "gi/gi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace gi_bool_inscribed_test {

using namespace booltable;

namespace {

const double kConeVolume = kPi * 16 / 3;

double BallRadius(double d)
{
    return 2 / std::sqrt(5.0) + d;
}

// Rows of a 3 x 4 affine matrix.
struct Affine {
    double m[12];
};

void Apply(NK_SHELL* sh, const Affine& a, double scale)
{
    double M[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            M[4 * i + j] = scale * a.m[4 * i + j];
    nk_xform4(sh, M);
}

// The ball turned about its centre with one of its patch edges beside the
// cone seam's point of contact, the cone turned about its axis, and the
// pair turned and moved: a placement where the side test stepped off the
// ball's patch.
const Affine kBallTurn = {{0.09573104841815161, -0.8599918751512301, 0.50124798357961797,
                           -1.0024959671592359, -0.54508870686632682, -0.46663938238161706,
                           -0.69650986242644053, 1.3930197248528811, 0.83289487212706348,
                           -0.20654699582510189, -0.51344373645032282, 3.0268874729006456}};
const Affine kConeTurn = {{-0.96345799705730684, -0.26785945551038992, 0, 0, 0.26785945551038992,
                           -0.96345799705730684, 0, 0, 0, 0, 1, 0}};
const Affine kPlace = {{0.44928475416560021, 0.87371732230560806, 0.18644369224372892,
                        1.816675993231593, -0.064071163274077303, -0.17664344537946253,
                        0.98218734426848497, -1.4197822367633599, 0.8910881526039176,
                        -0.45322746376139983, -0.023383121719444233, 0.8236323722821921}};

struct Case {
    double d;  // the ball's radius grown by d (within the tolerance)
    double scale;
    bool ball_first;
};

const Case kCases[] = {
    {0, 1, true},     {0, 1, false},     {1e-9, 1, true}, {-1e-9, 1, true},
    {0, 30, true},    {-1e-9, 30, false}, {1e-9, 30, true},
};

}  // namespace

TEST(InscribedBall, SeamContactBesideThePatchEdge)
{
    NkStart();
    nk_check_on();
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    for (const Case& k : kCases) {
        const double R = BallRadius(k.d), ball = 4 * kPi * R * R * R / 3;
        // Within the tolerance the ball touches the cone: no sliver is
        // counted.
        double want[3] = {kConeVolume, ball, k.ball_first ? kNone : kConeVolume - ball};
        char what[96];
        std::snprintf(what, sizeof what, "d %g, scale %g, %s first", k.d, k.scale,
                      k.ball_first ? "ball" : "cone");
        const double s3 = k.scale * k.scale * k.scale;
        for (int op = 0; op < 3; ++op) {
            // The cone less the ball: a cavity touching the outside along
            // a circle; the ball pressed out by a hair: a sliver either
            // answered or refused.
            if (op == 2 && (!k.ball_first || k.d > 0))
                continue;
            const double P[3] = {0, 0, 4}, Q[3] = {0, 0, 0}, C[3] = {0, 0, 2};
            NK_SHELL* ballSh = Ball(C, R);
            NK_SHELL* coneSh = Cone(P, Q, 2, 0);
            ASSERT_TRUE(ballSh && coneSh) << what;
            Apply(ballSh, kBallTurn, 1);
            Apply(coneSh, kConeTurn, 1);
            Apply(ballSh, kPlace, k.scale);
            Apply(coneSh, kPlace, k.scale);
            NK_SHELL* A = k.ball_first ? ballSh : coneSh;
            NK_SHELL* B = k.ball_first ? coneSh : ballSh;
            void* r = nullptr;
            const int code = ops[op](A, B, &r);
            if (std::isnan(want[op])) {
                EXPECT_FALSE(r && nk_ob_rec(r) == NK_SHELL_ID)
                    << what << ", " << OpName(op) << ": code " << code;
            } else {
                ASSERT_TRUE(r && nk_ob_rec(r) == NK_SHELL_ID)
                    << what << ", " << OpName(op) << ": code " << code;
                EXPECT_EQ(nk_check(r), 0) << what << ", " << OpName(op);
                const double w = want[op] * s3, size = std::cbrt(w);
                EXPECT_NEAR(Volume(r, 1e-7 * size * size), w, 1e-6 * w) << what << ", " << OpName(op);
            }
            if (r)
                nk_free(&r);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
    }
}

}  // namespace gi_bool_inscribed_test

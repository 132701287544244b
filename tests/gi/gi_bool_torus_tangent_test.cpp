// The boolean commands' shell operations on a ring torus (spine radius 1,
// tube 0.3, about z) and a cone about the same axis whose side touches the
// tube along a whole circle: a shade over the torus (apex above the hole,
// touching the tube's inner upper side) and a funnel holding it (apex
// below, touching the tube's outer lower side). Each solid is turned about
// its own axis first (its seam anywhere relative to the contact), then
// both are turned, moved and scaled. At the contact and pressed in by less
// than the distance tolerance the solids touch: the union is one shell of
// both volumes (the shade) or the funnel, the difference the torus or
// nothing. Volumes are Pappus's for the torus and the cone's closed form.
#include "gi/gi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace gi_bool_torus_tangent_test {

using namespace booltable;

namespace {

const double kR = 1, kr = 0.3;

double TorusVolume()
{
    return 2 * kPi * kPi * kR * kr * kr;
}

// One case: the shade (apex above) or the funnel (apex below), the cone
// moved along its axis by d toward the tube (d > 0 presses it in), the own
// turns of the torus and the cone about z, the common turn and the scale.
struct Case {
    bool funnel;
    double d;
    double torus_turn, cone_turn;
    double axis[3], angle, scale;
};

// The cone's ends: the shade's 45-degree side x + z = c touches the tube
// at c = R - r sqrt 2 (apex at z = c, base at z = -0.6); the funnel's side
// x - z = c at c = R + r sqrt 2 (apex at z = -c, top at z = 0.6). Moved
// d sqrt 2 along the axis, the side moves d across itself.
void ConeEnds(const Case& k, double P[3], double Q[3], double* base)
{
    const double up = k.d * std::sqrt(2.0);
    P[0] = P[1] = Q[0] = Q[1] = 0;
    if (!k.funnel) {
        const double apex = kR - kr * std::sqrt(2.0) + up, low = -0.6 + up;
        P[2] = low;
        Q[2] = apex;
        *base = apex - low;
    } else {
        const double apex = -(kR + kr * std::sqrt(2.0)) + up, top = 0.6 + up;
        P[2] = top;
        Q[2] = apex;
        *base = top - apex;
    }
}

// The wanted volumes of union, intersection and difference (kNone where
// no single closed shell is the answer). Within the tolerance the sliver
// pressed in is taken as touching, its volume (a circular segment of the
// tube's section of depth |d| swept round the contact circle) within the
// allowance.
void Wanted(const Case& k, double want[3])
{
    double P[3], Q[3], H = 0;
    ConeEnds(k, P, Q, &H);
    const double torus = TorusVolume(), cone = kPi * H * H * H / 3;
    if (!k.funnel) {
        want[0] = torus + cone;
        want[1] = kNone;
        want[2] = torus;
    } else {
        want[0] = cone;
        want[1] = torus;
        want[2] = kNone;
    }
}

void Place(NK_SHELL* sh, double own, const Case& k)
{
    const double Z[3] = {0, 0, 1}, O[3] = {0, 0, 0}, T[3] = {0.41, -1.3, 0.77};
    double M[16];
    TurnMatrix(Z, own, O, M);
    nk_xform4(sh, M);
    TurnMatrix(k.axis, k.angle, O, M);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] *= k.scale;
        M[4 * i + 3] = k.scale * T[i];
    }
    nk_xform4(sh, M);
}

const Case kCases[] = {
    // At the contact, as built and turned, at three scales.
    {false, 0, 0, 0, {0, 0, 1}, 0, 1},
    {false, 0, 0.7, 2.3, {1, 2, 3}, 0.9, 1},
    {false, 0, -1.9, 0.4, {-0.4, 1, 0.2}, 2.6, 0.03},
    {false, 0, 2.8, -1.1, {0.3, -0.2, 1}, -1.7, 30},
    // Pressed in, within the distance tolerance: two crossing circles a
    // sliver apart, a hair below the angle tolerance.
    {false, 1e-6, 1.2, -2.4, {1, -1, 0.5}, 1.3, 1},
    {false, 1e-9, -0.3, 1.7, {0.2, 1, -0.6}, -2.2, 1},
    {false, 1e-6, 2.2, 0.1, {-1, 0.3, 0.8}, 0.6, 0.03},
    {false, 1e-9, 0.5, -0.8, {0.7, 0.7, 0.1}, 2.0, 30},
    // The funnel holding the torus.
    {true, 0, 0.9, -2.0, {0.5, 1, -1}, 1.1, 1},
    {true, 1e-6, -1.4, 2.5, {1, 0.1, 0.4}, -0.5, 1},
};

}  // namespace

TEST(ConeTangentToTorusTube, TouchesAlongTheCircle)
{
    NkStart();
    nk_check_on();
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    for (const Case& k : kCases) {
        double want[3];
        Wanted(k, want);
        char what[96];
        std::snprintf(what, sizeof what, "%s, d %g, scale %g, turn %g", k.funnel ? "funnel" : "shade",
                      k.d, k.scale, k.angle);
        const double s3 = k.scale * k.scale * k.scale;
        for (int op = 0; op < 3; ++op) {
            double P[3], Q[3], H = 0;
            ConeEnds(k, P, Q, &H);
            NK_SHELL* A = Torus(0, 0, 0, kR, kr);
            NK_SHELL* B = Cone(P, Q, H, 0);
            ASSERT_TRUE(A && B) << what;
            Place(A, k.torus_turn, k);
            Place(B, k.cone_turn, k);
            void* r = nullptr;
            const int code = ops[op](A, B, &r);
            if (std::isnan(want[op])) {
                // No single closed shell: no solid, whichever way refused.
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

}  // namespace gi_bool_torus_tangent_test

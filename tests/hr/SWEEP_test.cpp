// Rail frames (rotation-minimising, planar, between two rails) and the
// one-rail and two-rail sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hr/hr_capture.h"

namespace {

struct OwnedNurb {
    HR_Nurb c = {};
    ~OwnedNurb()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Every frame orthonormal and right-handed with Y = Z x X.
void ExpectOrthonormal(const double* F)
{
    const double *X = F + 3, *Y = F + 6, *Z = F + 9;
    EXPECT_NEAR(Dot(X, X), 1.0, 1e-12);
    EXPECT_NEAR(Dot(Y, Y), 1.0, 1e-12);
    EXPECT_NEAR(Dot(Z, Z), 1.0, 1e-12);
    EXPECT_NEAR(Dot(X, Y), 0.0, 1e-12);
    EXPECT_NEAR(Dot(X, Z), 0.0, 1e-9);
    const double ZxX[3] = {Z[1] * X[2] - Z[2] * X[1], Z[2] * X[0] - Z[0] * X[2],
                           Z[0] * X[1] - Z[1] * X[0]};
    EXPECT_NEAR(Dot(ZxX, Y), 1.0, 1e-9);
}

// A twisted cubic-like space curve, 3 spans.
struct SpaceCubic {
    std::vector<double> cv = {0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 2, 1, 3, 3, 2, 2, 4, 2};
    std::vector<double> knot = {0, 0, 0, 1, 2, 3, 3, 3};
    HR_Nurb c = {3, 0, 4, 6, cv.data(), knot.data()};
};

TEST(SWEEP, OneRailFramesOnAPlanarCircleKeepTheNormal)
{
    OwnedNurb circle;
    const double a0[3] = {1, 0, 0}, a1[3] = {0, 1, 0};
    ASSERT_EQ(HR_QuadraticNurbEllipse(3, nullptr, a0, a1, &circle.c), 0);
    double t0, t1;
    HR_GetNurbDomain(&circle.c, &t0, &t1);
    const int n = 41;
    std::vector<double> t(n), frames(12 * n);
    for (int i = 0; i < n; i++)
        t[i] = t0 + (t1 - t0) * i / (n - 1);
    const double N[3] = {0, 0, 1};
    ASSERT_EQ(HR_Get1RailFrames(N, &circle.c, n, t.data(), frames.data()), 0);
    for (int i = 0; i < n; i++) {
        const double* F = &frames[12 * i];
        EXPECT_NEAR(F[3], 0.0, 1e-9);
        EXPECT_NEAR(F[4], 0.0, 1e-9);
        EXPECT_NEAR(F[5], 1.0, 1e-9);
        EXPECT_NEAR(std::hypot(F[0], F[1]), 1.0, 1e-12);
        ExpectOrthonormal(F);
    }
    // Planar frames of the same circle: X in the plane, Y the normal.
    ASSERT_EQ(HR_GetPlanarRailFrames(N, &circle.c, n, t.data(), frames.data()), 0);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(frames[12 * i + 5], 0.0, 1e-12);
        EXPECT_NEAR(frames[12 * i + 8], 1.0, 1e-12);
        ExpectOrthonormal(&frames[12 * i]);
    }
}

TEST(SWEEP, OneRailFramesDoNotTwistAboutTheTangent)
{
    SpaceCubic s;
    const int n = 301;
    std::vector<double> t(n + 2), frames(12 * (n + 2));
    for (int i = 0; i < n; i++)
        t[i] = 3.0 * i / (n - 1);
    // Repeated parameters at a knot and at the end give equal frames.
    t.insert(t.begin() + 100, t[100]);
    t[n + 1] = 3.0;
    ASSERT_EQ(HR_Get1RailFrames(nullptr, &s.c, n + 2, t.data(), frames.data()), 0);
    for (int k = 0; k < 12; k++) {
        EXPECT_NEAR(frames[12 * 100 + k], frames[12 * 101 + k], 1e-12);
        EXPECT_NEAR(frames[12 * n + k], frames[12 * (n + 1) + k], 1e-12);
    }
    // Rotation about the tangent from one frame to the next: the change of
    // X has no component along Y (to second order in the step).
    double twist = 0.0;
    for (int i = 0; i + 1 < n + 2; i++) {
        const double* F = &frames[12 * i];
        const double* G = &frames[12 * (i + 1)];
        ExpectOrthonormal(F);
        double dX[3], Ym[3];
        for (int k = 0; k < 3; k++) {
            dX[k] = G[3 + k] - F[3 + k];
            Ym[k] = 0.5 * (F[6 + k] + G[6 + k]);
        }
        twist = std::fmax(twist, std::fabs(Dot(dX, Ym)));
    }
    EXPECT_LT(twist, 1e-5);
    // The first X is the principal normal: the curve bends towards it.
    double P[3], D1[3], D2[3];
    HR_EvNurb2Der(&s.c, 0, 0.0, 1, P, D1, D2);
    EXPECT_GT(Dot(D2, &frames[3]), 0.0);
}

TEST(SWEEP, OneRailFramesCheckTheGivenFirstAxis)
{
    SpaceCubic s;
    HrCapture cap;
    double t[2] = {0.0, 1.0}, frames[24];
    // Tangent at the start is x; normal plane is yz.
    const double too_long[3] = {0, 1.001, 0};
    EXPECT_EQ(HR_Get1RailFrames(too_long, &s.c, 2, t, frames), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: HR_Get1RailFrames: |UnitFrameX0| != 1");
    const double off_plane[3] = {0, 0, 1.0};
    const double tilted[3] = {std::sin(0.3 * M_PI / 180), 0, std::cos(0.3 * M_PI / 180)};
    EXPECT_EQ(HR_Get1RailFrames(tilted, &s.c, 2, t, frames), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: HR_Get1RailFrames: |UnitFrameX0 o T| > 0.001");
    const double a = 0.05 * M_PI / 180;
    const double slight[3] = {std::sin(a), std::cos(a), 0};
    ASSERT_EQ(HR_Get1RailFrames(slight, &s.c, 2, t, frames), 0);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(frames[3 + k], slight[k]);
    ASSERT_EQ(HR_Get1RailFrames(off_plane, &s.c, 2, t, frames), 0);
}

TEST(SWEEP, FrameRoutinesRefuseBadRails)
{
    SpaceCubic s;
    HrCapture cap;
    double frames[36];
    const double t[3] = {0, 1, 2};
    const double nan = std::nan("");
    std::vector<double> bad_knot = {0, 0, 0, nan, 2, 3, 3, 3};
    std::vector<double> down_knot = {0, 0, 0, 2, 1, 3, 3, 3};
    // Which routines refuse the case: 1 one rail, 2 planar, 4 two rails.
    struct Case {
        HR_Nurb c;
        const double* t;
        int refused_by;
    };
    const double t_down[3] = {0, 2, 1};
    const double t_nan[3] = {0, nan, 2};
    const double t_out[3] = {-1, 1, 2};
    const std::vector<Case> cases = {
        {{3, 0, 4, 6, nullptr, s.knot.data()}, t, 7},
        {{3, 0, 4, 6, s.cv.data(), nullptr}, t, 7},
        {{3, 0, 1, 6, s.cv.data(), s.knot.data()}, t, 7},
        {{3, 0, 4, 3, s.cv.data(), s.knot.data()}, t, 7},
        {{3, 0, 4, 6, s.cv.data(), bad_knot.data()}, t, 7},
        {{3, 0, 4, 6, s.cv.data(), down_knot.data()}, t, 7},
        {{2, 0, 4, 6, s.cv.data(), s.knot.data()}, t, 3},
        {s.c, t_down, 1},
        {s.c, t_nan, 1},
        {s.c, t_out, 7},
    };
    const double N[3] = {0, 0, 1};
    for (const Case& k : cases) {
        auto expect = [&](int bit, int rc) {
            if (k.refused_by & bit)
                EXPECT_EQ(rc, HR_ILLEGAL_INPUT);
            else
                EXPECT_GE(rc, -3);
        };
        expect(1, HR_Get1RailFrames(nullptr, &k.c, 3, k.t, frames));
        expect(2, HR_GetPlanarRailFrames(N, &k.c, 3, k.t, frames));
        expect(4, HR_Get2RailFrames(&k.c, &s.c, 3, k.t, t, nullptr, frames));
    }
    EXPECT_EQ(HR_Get1RailFrames(nullptr, nullptr, 3, t, frames), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !rail || !t || !frame");
}

TEST(SWEEP, SingleFramesOfDegenerateInput)
{
    HrCapture cap;
    double X[3], Y[3], T[3], O[3], Z[3], scale = -1;
    const double N[3] = {0, 0, 1};
    const double along[3] = {0, 0, 2}, zero[3] = {0, 0, 0};
    EXPECT_EQ(HR_GetPlanarRailFrame(along, N, X, Y, T), -2);
    EXPECT_EQ(cap.LastError(), "HR_GetPlanarRailFrame: |Unit normal X rail derivative = 0");
    // Orthonormal, though not necessarily right-handed.
    const double* axes3[3] = {X, Y, T};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(Dot(axes3[i], axes3[j]), i == j ? 1.0 : 0.0, 1e-12);
    EXPECT_EQ(HR_GetPlanarRailFrame(zero, N, X, Y, T), -1);
    EXPECT_EQ(cap.LastError(), "HR_GetPlanarRailFrame: |rail derivative| = 0");

    const double P[3] = {1, 2, 3}, Dx[3] = {1, 0, 0}, Dy[3] = {0, 1, 0}, Dmx[3] = {-1, 0, 0};
    ASSERT_EQ(HR_Get2RailFrame(P, Dx, P, Dy, &scale, O, X, Y, Z), 1);
    EXPECT_EQ(scale, 0.0);
    const double r = std::sqrt(0.5);
    const double Zx[3] = {r, r, 0}, Yx[3] = {0, 0, -1}, Xx[3] = {r, -r, 0};
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(Z[k], Zx[k], 1e-15);
        EXPECT_NEAR(Y[k], Yx[k], 1e-15);
        EXPECT_NEAR(X[k], Xx[k], 1e-15);
    }
    EXPECT_EQ(HR_Get2RailFrame(P, Dx, P, Dmx, &scale, O, X, Y, Z), -2);
    EXPECT_EQ(cap.LastError(), "HR_Get2RailFrame: rails close together and forward = 0.");
    const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(X[k], axes[k]);
        EXPECT_EQ(Y[k], axes[3 + k]);
        EXPECT_EQ(Z[k], axes[6 + k]);
    }
    EXPECT_EQ(HR_Get2RailFrame(P, Dx, P, Dx, &scale, O, X, Y, Z), -3);
}

TEST(SWEEP, TwoRailFramesPointFromTheFirstRailToTheSecond)
{
    // Two 2-D lines leaving the origin along x and y, and two parallel 3-D
    // lines two apart.
    std::vector<double> cv0 = {0, 0, 4, 0}, cv1 = {0, 0, 0, 4}, knot = {0, 4};
    HR_Nurb r0 = {2, 0, 2, 2, cv0.data(), knot.data()};
    HR_Nurb r1 = {2, 0, 2, 2, cv1.data(), knot.data()};
    const double t[3] = {0, 1, 2};
    double frames[36], scale[3];
    ASSERT_EQ(HR_Get2RailFrames(&r0, &r1, 3, t, t, scale, frames), 0);
    const double r = std::sqrt(0.5);
    for (int i = 0; i < 3; i++) {
        const double* F = frames + 12 * i;
        ExpectOrthonormal(F);
        EXPECT_NEAR(F[3], -r, 1e-12);
        EXPECT_NEAR(F[4], r, 1e-12);
        EXPECT_NEAR(scale[i], t[i] * r, 1e-12);
        EXPECT_NEAR(F[0], 0.5 * t[i], 1e-12);
        EXPECT_NEAR(F[1], 0.5 * t[i], 1e-12);
    }
    // Frames 1 and 2 are not touching: their Y = Z x X agrees with frame 0.
    EXPECT_NEAR(frames[8], frames[12 + 8], 1e-12);
}

}  // namespace

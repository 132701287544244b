// The winding count of Twist: the cursor dragged around the axis adds or
// takes away whole turns on each crossing of the first reference.
#include "commands/transform_ask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace deform_test {

namespace {

// Twist about z from the origin, first reference along x; the cursor set
// at the start angle, then moved in steps of 30 degrees by each sweep in
// turn (multiples of 30). The twist angle in degrees.
double TwistAfterSweeps(double start, std::initializer_list<double> sweeps)
{
    TwistSpec t = {};
    t.axis[5] = 10;
    EXPECT_EQ(PrepareTwistAxis(&t), 1);
    t.first[0] = 1;
    t.q1[0] = 1;
    t.q2[1] = 1;
    double angle = start;
    auto move = [&t](double degrees) {
        const double cursor[3] = {std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180), 0};
        TrackTwistWinding(&t, cursor);
        t.second[0] = cursor[0];
        t.second[1] = cursor[1];
    };
    move(angle);
    for (double sweep : sweeps)
        for (int i = 0; i < (int)std::lround(std::fabs(sweep) / 30); i++)
            move(angle += sweep < 0 ? -30 : 30);
    double theta = 0;
    EXPECT_EQ(GetPlaneAngle(&t.plane, t.axis, t.first, t.second, &theta), 1);
    return (t.direction < 0 ? -(2 * M_PI - theta) - t.turns * 2 * M_PI
                            : theta + t.turns * 2 * M_PI) * 180 / M_PI;
}

TEST(TwistWinding, TurnsAddUpEitherWay)
{
    EXPECT_NEAR(TwistAfterSweeps(30, {510}), 540, 1e-9);  // one and a half turns
    EXPECT_NEAR(TwistAfterSweeps(30, {60}), 90, 1e-9);
    EXPECT_NEAR(TwistAfterSweeps(-30, {-60}), -90, 1e-9);
    EXPECT_NEAR(TwistAfterSweeps(-15, {-690}), -705, 1e-9);
    // Round once and back again: no turn is left.
    EXPECT_NEAR(TwistAfterSweeps(30, {360, -360}), 30, 1e-9);
    // Back across the reference from the counter-clockwise side.
    EXPECT_NEAR(TwistAfterSweeps(30, {-90}), -60, 1e-9);
}

}  // namespace

}  // namespace deform_test

// AutoCAD colour indexes, object coordinate systems and insertion
// transforms against values worked out by hand from the palette rule and
// the arbitrary-axis rule.
#include <gtest/gtest.h>

#include <cmath>

#include "hr/hr_capture.h"
#include "src/hr/hr.h"

namespace HR_ACAD_test {

namespace {

void ExpectVector(const double* v, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(v[0], x, 1e-8) << what;
    EXPECT_NEAR(v[1], y, 1e-8) << what;
    EXPECT_NEAR(v[2], z, 1e-8) << what;
}

// The columns of an OCS transform are Ax, Ay and N; the last row and
// column are those of the identity.
void ExpectColumns(const HR_Xform m, const double* ax, const double* ay, const double* n)
{
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR(m[4 * r + 0], ax[r], 1e-12) << "row " << r;
        EXPECT_NEAR(m[4 * r + 1], ay[r], 1e-12) << "row " << r;
        EXPECT_NEAR(m[4 * r + 2], n[r], 1e-12) << "row " << r;
        EXPECT_EQ(m[4 * r + 3], 0.0);
        EXPECT_EQ(m[12 + r], 0.0);
    }
    EXPECT_EQ(m[15], 1.0);
}

}  // namespace

TEST(HR_ACAD, PaletteEntries)
{
    const struct { int index, r, g, b; } cases[] = {
        {0, 0, 0, 0},         {1, 255, 0, 0},       {7, 255, 255, 255},  {8, 128, 128, 128},
        {9, 220, 220, 220},   {10, 255, 0, 0},      {11, 255, 127, 127}, {20, 255, 63, 0},
        {21, 255, 159, 127},  {46, 149, 112, 0},    {100, 0, 255, 63},   {249, 114, 57, 71},
        {250, 84, 84, 84},    {251, 118, 118, 118}, {252, 152, 152, 152},
        {253, 186, 186, 186}, {254, 220, 220, 220}, {255, 255, 255, 255},
        {256, 255, 255, 255}, {-1, 255, 255, 255}};
    for (const auto& c : cases) {
        int r = -1, g = -1, b = -1;
        HR_GetAutoCADColorRGB(c.index, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.index;
        EXPECT_EQ(g, c.g) << c.index;
        EXPECT_EQ(b, c.b) << c.index;
        if (c.index >= 0 && c.index < 256) {
            EXPECT_EQ(HR_AutoCADPalette[c.index][0], c.r);
            EXPECT_EQ(HR_AutoCADPalette[c.index][2], c.b);
        }
    }
    int g = -1;
    HR_GetAutoCADColorRGB(3, nullptr, &g, nullptr);  // null outputs are skipped
    EXPECT_EQ(g, 255);
}

// Ties go to the lower index: pure red is entry 1 and entry 10 alike, white
// is 7 and 255; anything nearer black than every entry is 0.
TEST(HR_ACAD, NearestIndex)
{
    const struct { int r, g, b, index; } cases[] = {
        {255, 0, 0, 1},     {255, 255, 255, 7}, {0, 0, 0, 0},       {300, -5, 0, 1},
        {128, 128, 128, 8}, {100, 100, 100, 250}, {149, 112, 0, 46}, {10, 0, 0, 0}};
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(HR_GetAutoCADColorIndex(c.r, c.g, c.b, &index), HR_SUCCESS);
        EXPECT_EQ(index, c.index) << c.r << "," << c.g << "," << c.b;
    }
    HrCapture capture;
    EXPECT_EQ(HR_GetAutoCADColorIndex(1, 2, 3, nullptr), HR_ILLEGAL_INPUT);
    ASSERT_EQ(HrCapture::Errors().size(), 1u);
    EXPECT_EQ(HrCapture::Errors()[0].source, "HR_ACAD");
    EXPECT_EQ(HrCapture::Errors()[0].message, "ILLEGAL INPUT: !AutoCADcolor");
}

TEST(HR_ACAD, ArbitraryAxes)
{
    double ax[3], ay[3];
    const double x[3] = {1, 0, 0};
    HR_GetAutoCADArbitraryAxes(x, ax, ay);
    ExpectVector(ax, 0, 1, 0, "Ax of (1,0,0)");
    ExpectVector(ay, 0, 0, 1, "Ay of (1,0,0)");
    // Not normalised by the routine: (1, 1, 1) gives the same axes as its unit vector.
    const double d[3] = {1, 1, 1};
    HR_GetAutoCADArbitraryAxes(d, ax, ay);
    ExpectVector(ax, -0.70710678, 0.70710678, 0, "Ax of (1,1,1)");
    ExpectVector(ay, -0.40824829, -0.40824829, 0.81649658, "Ay of (1,1,1)");
    // Inside the 1/64 square about z the x axis comes from world Y.
    const double nz[3] = {0.015, 0, 1};
    HR_GetAutoCADArbitraryAxes(nz, ax, nullptr);
    double len = std::hypot(1.0, 0.015);
    ExpectVector(ax, 1 / len, 0, -0.015 / len, "Ax near z");
}

TEST(HR_ACAD, OCSXform)
{
    HR_Xform m;
    const double identity_normals[][3] = {{0, 0, 1}, {0, 0, 5}, {1e-11, 0, 1}, {0, 0, 0}};
    for (const auto& n : identity_normals) {
        m[3] = 99;
        HR_GetAutoCADOCSXform(n, m);
        EXPECT_TRUE(HR_IsIdentityXform(m)) << n[0] << "," << n[1] << "," << n[2];
    }
    const double down[3] = {0, 0, -1};
    HR_GetAutoCADOCSXform(down, m);
    const double mx[3] = {-1, 0, 0}, y[3] = {0, 1, 0};
    ExpectColumns(m, mx, y, down);
    const double px[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    HR_GetAutoCADOCSXform(px, m);
    ExpectColumns(m, y, z, px);
    // A long normal is divided by its length first.
    const double d[3] = {2, 2, 2};
    HR_GetAutoCADOCSXform(d, m);
    const double s = 1 / std::sqrt(3.0);
    const double ax[3] = {-std::sqrt(0.5), std::sqrt(0.5), 0};
    const double ay[3] = {-1 / std::sqrt(6.0), -1 / std::sqrt(6.0), 2 / std::sqrt(6.0)};
    const double n[3] = {s, s, s};
    ExpectColumns(m, ax, ay, n);
}

TEST(HR_ACAD, InsertXform)
{
    const double pi = 3.14159265358979323846;
    const struct {
        double point[3], scale[3];
        bool has_point, has_scale;
        double angle, in[3], out[3];
    } cases[] = {
        {{10, 0, 0}, {}, true, false, pi / 2, {1, 0, 0}, {10, 1, 0}},
        {{10, 0, 0}, {2, 2, 2}, true, true, 0.0, {1, 0, 0}, {12, 0, 0}},
        {{1, 2, 3}, {2, 3, 4}, true, true, pi / 6, {1, 1, 1}, {1.2320508075688772, 5.598076211353316, 7}},
        {{}, {1, -1, 1}, false, true, -0.0, {1, 2, 3}, {1, -2, 3}},
    };
    for (const auto& c : cases) {
        HR_Xform m;
        HR_GetAutoCADInsertXform(c.has_point ? c.point : nullptr,
                                 c.has_scale ? c.scale : nullptr, c.angle, m);
        double p[3];
        HR_Xform3DPoint(m, c.in, p);
        ExpectVector(p, c.out[0], c.out[1], c.out[2], "insert");
        EXPECT_EQ(m[12], 0.0);
        EXPECT_EQ(m[15], 1.0);
    }
    HR_Xform m;
    HR_GetAutoCADInsertXform(nullptr, nullptr, 0.0, m);
    EXPECT_TRUE(HR_IsIdentityXform(m));
}

}  // namespace HR_ACAD_test

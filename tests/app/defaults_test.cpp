// Start-up values of the program-wide settings read from "Zelko.ini":
// what a key gives when well formed, and that a malformed, overlong or
// missing key leaves the built-in default.
#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace defaults_test {

namespace {

struct Defaults : testing::Test {
    zktest::TempDir dir;
    void SetUp() override { ZkAutoReset(); }
    void TearDown() override {
        FreeGlobalDefaults();
        FreeWorldAxesPens();
    }
    // Writes the settings file (a new name each time, so no cached copy
    // of an older one is read) and runs the start-up defaults on it.
    void Start(const std::string& text) {
        static int n;
        std::string path = dir.path + "/Zelko" + std::to_string(++n) + ".ini";
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        fputs(text.c_str(), f);
        fclose(f);
        snprintf(SettingsPath, 512, "%s", path.c_str());
        InitGlobalDefaults();
    }
};

TEST_F(Defaults, ColoursFromTheFileOrBuiltIn) {
    std::string junk(3000, 'q');
    Start("[Colors]\nSelect=300, -5, 20\nGrid=1,2\nThickGrid=10 20 30\nGridXAxis=" + junk +
          "\nGridYAxis=1, 2, three\n[Render]\nShadowSamples=many\n");
    EXPECT_EQ(SelectColorIndex, RgbToPaletteIndex(255, 0, 20));
    EXPECT_EQ(GridColorIndex, RgbToPaletteIndex(192, 192, 192));
    EXPECT_EQ(ThickGridColorIndex, RgbToPaletteIndex(10, 20, 30));
    EXPECT_EQ(GridXAxisColorIndex, RgbToPaletteIndex(255, 0, 0));
    EXPECT_EQ(GridYAxisColorIndex, RgbToPaletteIndex(0, 255, 0));
    EXPECT_EQ(BackgroundIndex, RgbToPaletteIndex(160, 160, 160));
    EXPECT_EQ(ShadowSamples, 3);
    EXPECT_TRUE(SelectPen);
}

TEST_F(Defaults, SelectRectMode) {
    const struct { const char* text; int mode; } cases[] = {
        {"[Stuff]\nSelectRect=crossing\n", 1}, {"[Stuff]\nSelectRect=WINDOW\n", 0},
        {"[Stuff]\nSelectRect=Combo\n", 2},    {"[Stuff]\nSelectRect=both\n", 2},
        {"[Other]\nSelectRect=Window\n", 2},   {"garbage without sections\n", 2}};
    for (const auto& c : cases) {
        Start(c.text);
        EXPECT_EQ(SelectRectMode, c.mode) << c.text;
    }
}

// Values the file never holds, whatever it says.
TEST_F(Defaults, FixedStartValues) {
    Start("[Render]\nShadowSamples=5\n");
    EXPECT_EQ(ShadowSamples, 5);
    EXPECT_EQ(OrthoOn, 0);
    EXPECT_EQ(GridSnapOn, 0);
    EXPECT_DOUBLE_EQ(OrthoAngle, 1.5707963267948966);
    EXPECT_DOUBLE_EQ(ZoomInFactor, 0.9);
    EXPECT_DOUBLE_EQ(ZoomOutFactor * 0.9, 1.0);
    EXPECT_DOUBLE_EQ(RotateStep, 0.087266462599716474);
    EXPECT_DOUBLE_EQ(PickTolerance, 5.5);
    EXPECT_EQ(MeshDensities[4], 30);
    EXPECT_EQ(RenderAntiAlias, 1);
    EXPECT_EQ(RenderBackground.green, 160);
    EXPECT_EQ(ShadowMapSize, 512);
    EXPECT_EQ(NamedViewList.element_size, 184);
    EXPECT_EQ(NamedCplaneList.element_size, 96);
    // The world-axes icon: palette-relative red, green and blue with pens.
    EXPECT_EQ(WorldAxesColors[0], 0x020000FFu);
    EXPECT_EQ(WorldAxesColors[1], 0x0200FF00u);
    EXPECT_EQ(WorldAxesColors[2], 0x02FF0000u);
    for (HPEN pen : WorldAxesPens) EXPECT_TRUE(pen);
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(WorldPlane.origin[i], 0.0);
        EXPECT_EQ(WorldPlane.x[i], x[i]);
        EXPECT_EQ(WorldPlane.y[i], y[i]);
    }
}

}  // namespace

}  // namespace defaults_test

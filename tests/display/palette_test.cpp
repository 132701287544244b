// Colour indices of the display and picker layouts, and their colour
// tables on a screen that is not 8-bit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display.h"
#include "platform/gdi.h"

namespace palette_test {

TEST(Palette, ColourIndicesWithBase10)
{
    PaletteBase = 10;
    const struct { int r, g, b, display, picker; } cases[] = {
        {0, 0, 0, 10, 226},       {255, 255, 255, 73, 244}, {128, 128, 128, 42, 235},
        {160, 160, 160, 50, -1},  {192, 192, 192, 57, -1},  {2, 2, 2, 10, -1},
        {3, 3, 3, 11, -1},        {255, 0, 0, 174, 190},    {255, 255, 0, 194, 220},
        {128, 64, 0, 129, 124},   {31, 0, 0, 74, -1},       {32, 0, 0, 99, -1},
        {0, 0, 255, 78, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(RgbToPaletteIndex(c.r, c.g, c.b), c.display) << c.r << "," << c.g << "," << c.b;
        if (c.picker >= 0) {
            EXPECT_EQ(RgbToPickerIndex(c.r, c.g, c.b), c.picker) << c.r << "," << c.g << "," << c.b;
        }
    }
}

TEST(Palette, ColourTablesOnATrueColourScreen)
{
    DisplayBitDepth = 24;
    PaletteBase = 10;
    DIB* d = CreateDIB(4, 4, 8);
    ASSERT_NE(d, nullptr);
    const uint8_t* t = reinterpret_cast<uint8_t*>(d) + 40;
    reinterpret_cast<uint8_t*>(d)[40 + 4 * 100 + 3] = 0x77;  // fourth bytes are left alone
    SetDIBDisplayColors(d);
    auto rgb = [&](int i) { return t[4 * i + 2] << 16 | t[4 * i + 1] << 8 | t[4 * i]; };
    EXPECT_EQ(rgb(9), 0xA6CAF0);
    EXPECT_EQ(rgb(246), 0xFFFBF0);
    EXPECT_EQ(rgb(255), 0xFFFFFF);
    EXPECT_EQ(rgb(10), 0x000000);
    EXPECT_EQ(rgb(42), 0x818181);  // grey 32: 255 x 32 / 63 = 129
    EXPECT_EQ(rgb(73), 0xFFFFFF);
    EXPECT_EQ(rgb(174), 0xFF0000);
    EXPECT_EQ(rgb(129), 0x7F3F00);
    EXPECT_EQ(rgb(199), 0x000000);
    EXPECT_EQ(rgb(245), 0x0000FF);  // no reserved entry: the ramp ends in pure blue
    EXPECT_EQ(t[4 * 100 + 3], 0x77);
    // Every colour reaches its own index through the table.
    for (int r = 0; r < 256; r += 51)
        for (int b = 0; b < 256; b += 85) {
            const int i = RgbToPaletteIndex(r, 0, b);
            EXPECT_NEAR(t[4 * i + 2], r, 32);
            EXPECT_NEAR(t[4 * i], b, 32);
        }

    SetDIBPickerColors(d);
    EXPECT_EQ(rgb(190), 0xFF0000);
    EXPECT_EQ(rgb(124), 0x993300);
    EXPECT_EQ(rgb(225), 0xFFFFFF);
    std::free(d);

    // Only 256-colour pictures take a layout.
    DIB* small = CreateDIB(4, 4, 4);
    reinterpret_cast<uint8_t*>(small)[40 + 4 * 9] = 0x11;
    SetDIBSystemColors(small);
    SetDIBDisplayColors(small);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(small)[40 + 4 * 9], 0x11);
    std::free(small);
}

// Start-up on a screen that is not 8-bit: base 10 and the stock palette in
// place of logical palettes.
TEST(Palette, StartUpOnATrueColourScreen)
{
    InitPalettes();
    EXPECT_NE(DisplayBitDepth, 8);
    EXPECT_EQ(PaletteBase, 10);
    EXPECT_EQ(GetPaletteBase(), 10);
    EXPECT_EQ(DisplayPalette, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(PickerPalette, GetStockObject(DEFAULT_PALETTE));
    HPALETTE grey = CreateGrayPalette();
    ASSERT_NE(grey, nullptr);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(grey, 0, 256, e), 256u);
    EXPECT_EQ(e[77].peRed, 77);
    EXPECT_EQ(e[77].peFlags, PC_NOCOLLAPSE);
    DeleteObject(grey);
    FreePalettes();
    EXPECT_EQ(DisplayPalette, nullptr);
}

}  // namespace palette_test

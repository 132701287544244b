// Bitmap files through ImageMagick both ways, the PostScript print file
// through Ghostscript, and the display window worked as a user would: the
// "Display" command, its capture, and saving from its menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "support/support.h"
#include "winclasses.h"

namespace bitmapfile_test {

namespace {

const uint8_t kSix[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                            {255, 255, 0}, {0, 255, 255}, {40, 80, 120}};

// A 3 x 2 picture: the six colours, the first three on the top row.
DIB* SixColours()
{
    DIB* d = CreateDIB(3, 2, 24);
    for (int i = 0; i < 6; i++)
        SetDIBPixel24(d, i % 3, 1 - i / 3, kSix[i][0], kSix[i][1], kSix[i][2]);
    return d;
}

std::string Run(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

// What a call printed (there is no console window here: standard output).
template <class F>
std::string Said(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

bool HaveTool(const char* check)
{
    return std::system(check) == 0;
}

// Pixel colours of an image file as ImageMagick reads it, top row first.
std::vector<std::vector<int>> MagickPixels(const std::string& path)
{
    std::vector<std::vector<int>> px;
    const std::string text = Run("convert '" + path + "' -depth 8 txt:- 2>/dev/null");
    size_t at = 0;
    while ((at = text.find('#', at)) != std::string::npos) {
        if (text.compare(at, 2, "# ") == 0) {  // the header line
            at++;
            continue;
        }
        const unsigned v = unsigned(std::strtoul(text.substr(at + 1, 6).c_str(), nullptr, 16));
        px.push_back({int(v >> 16), int(v >> 8 & 255), int(v & 255)});
        at = text.find('\n', at);
    }
    return px;
}

class BitmapFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZkAutoReset();
        DisplayBitDepth = 24;
        PaletteBase = 10;
        ASSERT_TRUE(RegisterPictureWindowClasses());
    }
    zktest::TempDir dir;
};

}  // namespace

TEST_F(BitmapFiles, WrittenFilesReadBackByImageMagick)
{
    if (!HaveTool("convert -version > /dev/null 2>&1"))
        GTEST_SKIP() << "ImageMagick is not installed";
    DIB* d = SixColours();
    for (const char* ext : {".bmp", ".PNG", ".tif", ".tga", ".pcx"}) {
        const std::string path = dir.path + "/six" + ext;
        ASSERT_EQ(WriteBitmapFile(d, path.c_str()), 1) << ext;
        const auto px = MagickPixels(path);
        ASSERT_EQ(px.size(), 6u) << ext;
        for (int i = 0; i < 6; i++)
            for (int c = 0; c < 3; c++)
                EXPECT_EQ(px[i][c], kSix[i][c]) << ext << " pixel " << i;
    }
    // JPEG shares colour between neighbouring pixels, so six colours in
    // six pixels cannot survive; a 16 x 16 picture of one colour does.
    DIB* flat = CreateDIB(16, 16, 24);
    FillDIB24(flat, 40, 80, 120);
    const std::string jpg = dir.path + "/flat.jpg";
    ASSERT_EQ(WriteBitmapFile(flat, jpg.c_str()), 1);
    std::free(flat);
    const auto px = MagickPixels(jpg);
    ASSERT_EQ(px.size(), 256u);
    for (const auto& p : px) {
        EXPECT_NEAR(p[0], 40, 8);
        EXPECT_NEAR(p[1], 80, 8);
        EXPECT_NEAR(p[2], 120, 8);
    }
    EXPECT_EQ(GetBitmapFileFormat("picture.BMP"), 6);
    EXPECT_EQ(GetBitmapFileFormat("picture.bmp"), 6);
    EXPECT_EQ(GetBitmapFileFormat("picture.jpeg"), -1);
    EXPECT_EQ(Said([&] { EXPECT_EQ(WriteBitmapFile(d, "picture.jpeg"), 0); }),
              "Unable to save file picture.jpeg : unknown file extension.\n");
    // A save the codec refuses reports its reason.
    const std::string nowhere = dir.path + "/missing/x.png";
    const std::string said = Said([&] { EXPECT_EQ(WriteBitmapFile(d, nowhere.c_str()), 0); });
    EXPECT_EQ(said.rfind("Unable to save file " + nowhere + " : ", 0), 0u) << said;
    EXPECT_GT(said.size(), nowhere.size() + 24);
    std::free(d);
}

TEST_F(BitmapFiles, ImageMagickPalettedFilesKeepTheirColours)
{
    if (!HaveTool("convert -version > /dev/null 2>&1"))
        GTEST_SKIP() << "ImageMagick is not installed";
    DIB* d = SixColours();
    const std::string src = dir.path + "/src.png";
    ASSERT_EQ(WriteBitmapFile(d, src.c_str()), 1);
    std::free(d);
    // ImageMagick stores a TGA's rows top first whatever origin it
    // declares; a top-left origin makes that true. The colours are
    // quantised into a palette once, for the PNG (ImageMagick's quantiser
    // takes 130 MB and seconds even for six pixels); the BMP and the TGA are
    // made from that paletted PNG, their palette taken as it is.
    std::string from = src;
    for (const char* as : {"PNG8:p8.png", "BMP3:p8.bmp", "TGA:p8.tga"}) {
        const std::string target = as;  // format prefix, then the file name
        const std::string out = dir.path + "/" + target.substr(target.find(':') + 1);
        const std::string cmd = "convert '" + from + "' -type Palette -orient TopLeft " +
                                target.substr(0, target.find(':') + 1) + "'" + out + "'";
        if (from == src)
            from = out;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        DIB* read = ReadBitmapFile(out.c_str());
        ASSERT_NE(read, nullptr) << as;
        ASSERT_EQ(GetDIBWidth(read), 3);
        ASSERT_EQ(GetDIBHeight(read), 2);
        for (int i = 0; i < 6; i++) {
            uint8_t r, g, b;
            ASSERT_TRUE(GetDIBPixel(read, i % 3, 1 - i / 3, &r, &g, &b));
            EXPECT_EQ(r, kSix[i][0]) << as << " " << i;
            EXPECT_EQ(g, kSix[i][1]) << as << " " << i;
            EXPECT_EQ(b, kSix[i][2]) << as << " " << i;
        }
        std::free(read);
    }
}

TEST_F(BitmapFiles, UnreadableFilesGiveNoPicture)
{
    const std::string bad = dir.path + "/bad.png";
    FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("\x89PNG\r\n\x1a\n garbage", f);
    std::fclose(f);
    std::string long_path = dir.path + "/" + std::string(511 - dir.path.size() - 5, 'x') + ".png";
    for (const std::string& p : {bad, dir.path + "/none.bmp", long_path}) {
        EXPECT_EQ(Said([&] { EXPECT_EQ(ReadBitmapFile(p.c_str()), nullptr); }),
                  "Couldn't read bitmap " + p + "\n");
    }
}

TEST_F(BitmapFiles, PrintWritesAPostScriptPageGhostscriptShows)
{
    if (!HaveTool("gs -v > /dev/null 2>&1") || !HaveTool("convert -version > /dev/null 2>&1"))
        GTEST_SKIP() << "Ghostscript or ImageMagick is not installed";
    DIB* d = SixColours();
    const std::string ps = dir.path + "/page.ps";
    ZkAutoAnswer("file", ps.c_str());
    ASSERT_EQ(PrintDIB(d), 1);
    std::free(d);
    // One point per pixel at 72 dpi: the page's bottom-left 3 x 2 pixels.
    const std::string png = dir.path + "/page.png";
    const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -g3x2 -o '" +
                            png + "' '" + ps + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto px = MagickPixels(png);
    ASSERT_EQ(px.size(), 6u);
    for (int i = 0; i < 6; i++)
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(px[i][c], kSix[i][c], 1) << i;
    ZkAutoAnswer("file", "");
    DIB* e = SixColours();
    EXPECT_EQ(PrintDIB(e), 0);  // cancelled
    std::free(e);
}

// On an 8-bit screen the display window makes its own 8-bit copy when
// given none: greys through the display palette's ramp, colours dithered
// into the picker palette (pure red is one of its entries).
TEST_F(BitmapFiles, EightBitScreensGetAnEightBitCopy)
{
    DisplayBitDepth = 8;
    for (int grey : {1, 0}) {
        DIB* d = CreateDIB(16, 8, 24);
        FillDIB24(d, grey ? 100 : 255, grey ? 100 : 0, grey ? 100 : 0);
        HWND w = CreateDisplayWindow(d, nullptr, grey);
        ASSERT_NE(w, nullptr);
        DIB* const* rec = reinterpret_cast<DIB* const*>(GetWindowLongPtr(w, 0));
        ASSERT_NE(rec[1], nullptr);
        EXPECT_EQ(rec[1]->biBitCount, 8);
        uint8_t r = 0, g = 0, b = 0;
        ASSERT_EQ(GetDIBPixel(rec[1], 5, 3, &r, &g, &b), 1);
        if (grey) {
            EXPECT_NEAR(r, 100, 8);
            EXPECT_EQ(r, g);
            EXPECT_EQ(g, b);
        } else {
            EXPECT_EQ(r, 255);
            EXPECT_EQ(g, 0);
            EXPECT_EQ(b, 0);
        }
        DestroyWindow(w);  // frees both pictures
    }
    DisplayBitDepth = 24;
}

TEST_F(BitmapFiles, DisplayCommandShowsThePictureAndSavesFromItsMenu)
{
    // A 64 x 32 picture of distinct pixels, written as PNG.
    DIB* d = CreateDIB(64, 32, 24);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++)
            SetDIBPixel24(d, x, y, uint8_t(4 * x), uint8_t(8 * y), uint8_t(x ^ y));
    const std::string png = dir.path + "/pic.png";
    ASSERT_EQ(WriteBitmapFile(d, png.c_str()), 1);

    ZkAutoAnswer("file", png.c_str());
    ASSERT_EQ(DisplayCommand(), 1);
    ZkAutoPump();
    HWND w = ZkAutoFindWindow(nullptr, "Display Window");
    ASSERT_NE(w, nullptr);
    RECT rc;
    GetClientRect(w, &rc);
    EXPECT_EQ(rc.right - rc.left, 64);
    EXPECT_EQ(rc.bottom - rc.top, 32);
    ZkSurface* s = ZkAutoCapture(w, FALSE);
    int wrong = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++) {
            uint8_t r, g, b;
            GetDIBPixel(d, x, 31 - y, &r, &g, &b);
            wrong += ZkAutoPixel(s, x, y) != (uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
    EXPECT_EQ(wrong, 0);
    ZkAutoFreeSurface(s);

    // Save As with the TIFF filter and no extension writes render.tif.
    const std::string base = dir.path + "/render";
    const std::string answer = base + " | 5";
    ZkAutoAnswer("file", answer.c_str());
    ASSERT_TRUE(ZkAutoChooseMenu(w, "Save As..."));
    ZkAutoPump();
    if (HaveTool("convert -version > /dev/null 2>&1")) {
        EXPECT_EQ(MagickPixels(base + ".tif").size(), 64u * 32u);
    }
    DIB* back = ReadBitmapFile((base + ".tif").c_str());
    ASSERT_NE(back, nullptr);
    uint8_t r, g, b;
    GetDIBPixel(back, 5, 7, &r, &g, &b);
    EXPECT_EQ(r, 20);
    EXPECT_EQ(g, 56);
    std::free(back);

    // Again: the replace question; No reopens the dialog proposing the name
    // in the same folder, where a cancel ends it.
    ZkAutoAnswer("file", answer.c_str());
    ZkAutoAnswer("messagebox", "No");
    ZkAutoAnswer("file", "cancel");
    ASSERT_TRUE(ZkAutoChooseMenu(w, "Save As..."));
    ZkAutoPump();
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_EQ(std::string(ZkAutoMessageBoxText(0)),
              base + ".tif already exists.\nDo you want to replace it?");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Save Bitmap");

    // Close frees the window's pictures (checked by the sanitizer run).
    ASSERT_TRUE(ZkAutoChooseMenu(w, "Close"));
    ZkAutoPump();
    EXPECT_EQ(ZkAutoFindWindow(nullptr, "Display Window"), nullptr);
    std::free(d);

    // Cancelled, and unreadable: 0.
    ZkAutoAnswer("file", "");
    EXPECT_EQ(DisplayCommand(), 0);
    EXPECT_EQ(ShowDIBWindow(nullptr, 0), nullptr);
}

}  // namespace bitmapfile_test

// The bitmap editor's picture exchange: BMP export checked byte for byte
// and by ImageMagick, imports of our own and ImageMagick's files, refusals,
// the clipboard, and the screen grab with its inverted frame.
#include "toolbox_fixture.h"

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <vector>

namespace bmpexchange_test {

using namespace zktest;

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
           (uint32_t)b[at + 3] << 24;
}

struct Exchange : PictureFixture {
    static void Click(int x, int y) {
        ZkAutoClick(EditorDrawWindow, x, y, ZK_LEFT, 0);
        ZkAutoPump();
    }
    static void Menu(const char* path) {
        EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, path)) << path;
        ZkAutoPump();
    }
};

TEST_F(Exchange, ExportWritesA24BitBmpThatComesBack) {
    std::string path = TempPath("button.bmp");
    remove(path.c_str());
    Then([this, path] {
        Click(16, 16);  // pixel (1, 1) white
        ZkAutoAnswer("file", path.c_str());
        Menu("File/Export BMP...");
        Menu("Edit/Clear");
        EXPECT_EQ(At(5, 5), 0u);
        ZkAutoAnswer("file", path.c_str());
        Menu("File/Import BMP...");
        EXPECT_EQ(At(5, 5), 0x0000FFu);
        EXPECT_EQ(At(1, 1), 0xFFFFFFu);
    });
    OpenEditor();
    std::vector<uint8_t> b = ReadAll(path);
    ASSERT_EQ(b.size(), 1782u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), 0x6F6u);
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(b[28], 24);
    std::string txt = zktest::ShellOutput("convert '" + path + "' txt:- 2>/dev/null");
    if (txt.empty()) GTEST_SKIP() << "ImageMagick's convert is not available";
    EXPECT_NE(txt.find("0,0: (0,0,255)"), std::string::npos) << txt.substr(0, 200);
    EXPECT_NE(txt.find("1,1: (255,255,255)"), std::string::npos);
}

TEST_F(Exchange, ImageMagickEightBitPictureIsCentredWithItsColours) {
    std::string path = TempPath("small8.bmp");
    remove(path.c_str());
    // Twenty colours in the bottom row, so the palette needs 8 bits.
    std::string draw = " -fill 'rgb(255,255,0)' -draw 'point 0,0'";
    for (int i = 0; i < 16; i++)
        draw += " -fill 'rgb(" + std::to_string(i * 16) + ",0,200)' -draw 'point " +
                std::to_string(i) + ",15'";
    for (int i = 1; i < 5; i++)
        draw += " -fill 'rgb(0," + std::to_string(i * 40) + ",255)' -draw 'point " +
                std::to_string(i) + ",0'";
    zktest::ShellOutput("convert -size 16x16 xc:'rgb(0,128,0)'" + draw + " -type Palette -compress None BMP3:'" + path +
          "' 2>/dev/null");
    std::vector<uint8_t> b = ReadAll(path);
    if (b.size() < 54) GTEST_SKIP() << "ImageMagick's convert is not available";
    ASSERT_EQ(b[28], 8);
    Then([this, path] {
        ZkAutoAnswer("file", path.c_str());
        Menu("File/Import BMP...");
        EXPECT_EQ(At(3, 3), 0xBEBEBEu);  // the grey margin
        EXPECT_EQ(At(4, 4), 0xFFFF00u);  // the picture's top-left pixel
        EXPECT_EQ(At(5, 4), 0x0028FFu);
        EXPECT_EQ(At(10, 10), 0x008000u);
        EXPECT_EQ(At(19, 19), 0xF000C8u);
        EXPECT_EQ(At(20, 20), 0xBEBEBEu);
        Menu("Edit/Undo");
        EXPECT_EQ(At(3, 3), 0x0000FFu);
    });
    OpenEditor();
}

TEST_F(Exchange, UnreadableFileIsRefusedAndChangesNothing) {
    std::string path = TempPath("bad.bmp");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> bytes(200, 0);
    bytes[0] = 'B';
    bytes[1] = 'X';
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    ZkAutoAnswer("messagebox", "OK");
    Then([this, path] {
        ZkAutoAnswer("file", path.c_str());
        Menu("File/Import BMP...");
        EXPECT_EQ(At(3, 3), 0x0000FFu);
        EXPECT_EQ(UndoPicture, nullptr);
        EXPECT_FALSE(ZkAutoChooseMenu(EditorDialog, "Edit/Undo"));
    });
    OpenEditor();
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Error reading bitmap file");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "File Error");
}

// A compressed file (ImageMagick's run-length 8-bit) is refused like an
// unreadable one; a picture that cannot be written is said.
TEST_F(Exchange, CompressedFilesAndFailedWritesAreSaid) {
    std::string rle = TempPath("rle8.bmp");
    remove(rle.c_str());
    zktest::ShellOutput("convert -size 16x16 xc:'rgb(0,128,0)' -fill red -draw 'point 1,1' -type Palette "
          "-compress RLE BMP3:'" + rle + "' 2>/dev/null");
    std::vector<uint8_t> b = ReadAll(rle);
    if (b.size() < 54) GTEST_SKIP() << "ImageMagick's convert is not available";
    ASSERT_EQ(U32(b, 30), 1u);  // BI_RLE8
    // A file name standing for a full disk: every write to it fails.
    std::string full = TempPath("full.bmp");
    remove(full.c_str());
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    ZkAutoAnswer("messagebox", "OK");
    ZkAutoAnswer("messagebox", "Yes");  // replace the existing "file"
    ZkAutoAnswer("messagebox", "OK");
    Then([this, rle, full] {
        ZkAutoAnswer("file", rle.c_str());
        Menu("File/Import BMP...");
        EXPECT_EQ(At(3, 3), 0x0000FFu);
        EXPECT_EQ(UndoPicture, nullptr);
        ZkAutoAnswer("file", full.c_str());
        Menu("File/Export BMP...");
    });
    OpenEditor();
    ASSERT_EQ(ZkAutoMessageBoxCount(), 3);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Error reading bitmap file");
    EXPECT_STREQ(ZkAutoMessageBoxText(2), "Error writing bitmap file");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(2), "File Error");
    remove(full.c_str());
}

TEST_F(Exchange, CopyThenPasteKeepsThePictureAndEnablesUndo) {
    Then([this] {
        Menu("Edit/Copy");
        Menu("Edit/Paste");
        EXPECT_EQ(At(0, 0), 0x0000FFu);
        EXPECT_EQ(At(23, 23), 0x0000FFu);
        ASSERT_TRUE(UndoPicture);
        EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "Edit/Undo"));
        ZkAutoPump();
    });
    OpenEditor();
}

// The grab copies the screen under the frame at the click: the red picture
// of the first button, whose centre is clicked.
TEST_F(Exchange, GrabCopiesTheScreenUnderTheClick) {
    // Away from the editor, which would hide it.
    RECT r = Rect(main->window);
    MoveWindow(main->window, 800, 600, r.right - r.left, r.bottom - r.top, TRUE);
    ZkAutoPump();
    POINT centre = {2 + 12, 18 + 12};
    ClientToScreen(main->window, &centre);
    Then([] { EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "Edit/Grab")); });
    Then([centre] {
        ZkAutoMouseMove(nullptr, centre.x + 40, centre.y, 0);
        ZkAutoMouseMove(nullptr, centre.x, centre.y, 0);
        ZkAutoMouseDown(nullptr, centre.x, centre.y, ZK_LEFT, 0);
    });
    Then([this] {
        EXPECT_EQ(At(0, 0), 0xFF0000u);
        EXPECT_EQ(At(23, 23), 0xFF0000u);
        ASSERT_TRUE(UndoPicture);
    });
    OpenEditor();
    // The frame was taken away again: the toolbox shows what it did.
    EXPECT_EQ(Pixel(main->window, 2, 18), 0xFF0000u);
    EXPECT_EQ(Pixel(main->window, 1, 17), 0xC0C0C0u);
}

TEST_F(Exchange, GrabWithoutAClickChangesNothing) {
    Then([] { EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "Edit/Grab")); });
    Then([] { ReleaseCapture(); });
    Then([this] {
        EXPECT_EQ(At(0, 0), 0x0000FFu);
        EXPECT_EQ(UndoPicture, nullptr);
    });
    OpenEditor();
}

// The grab frame is drawn on the screen by inverting: it shows on the
// windows under it, and drawing it again restores every pixel.
TEST_F(Exchange, GrabFrameInvertsAndDrawnTwiceRestores) {
    Then([] {
        ZkSurface* before = ZkAutoCapture(nullptr, FALSE);
        DrawGrabFrame(600, 500);
        ZkSurface* drawn = ZkAutoCapture(nullptr, FALSE);
        // Corners at (588, 488) and (612, 512), over the main window.
        EXPECT_EQ(ZkAutoPixel(drawn, 588, 488), ~ZkAutoPixel(before, 588, 488) & 0xFFFFFFu);
        EXPECT_EQ(ZkAutoPixel(drawn, 600, 512), ~ZkAutoPixel(before, 600, 512) & 0xFFFFFFu);
        EXPECT_EQ(ZkAutoPixel(drawn, 600, 500), ZkAutoPixel(before, 600, 500));
        DrawGrabFrame(600, 500);
        ZkSurface* after = ZkAutoCapture(nullptr, FALSE);
        int differ = 0;
        for (int y = 480; y < 520; y++)
            for (int x = 580; x < 620; x++)
                differ += ZkAutoPixel(after, x, y) != ZkAutoPixel(before, x, y);
        EXPECT_EQ(differ, 0);
        ZkAutoFreeSurface(before);
        ZkAutoFreeSurface(drawn);
        ZkAutoFreeSurface(after);
    });
    OpenEditor();
}

}  // namespace

}  // namespace bmpexchange_test

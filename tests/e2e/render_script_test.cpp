// The render commands typed into the program: an empty scene, the line
// switches, the bump factor's prompt, and a sphere mesh rendered fully and
// quickly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if ZK_HAVE_PNG
#include <png.h>
#endif

#include "app/app.h"
#include "display/display.h"
#include "display/render.h"
#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

namespace render_script_test {

namespace {

struct Look {
    int quick = -1;
    int window = 0;
};

void Capture(void* ctx)
{
    Look* l = static_cast<Look*>(ctx);
    l->quick = ActiveViewport ? ActiveViewport->QuickRendered : -1;
    l->window = LastRenderWindow != nullptr;
    // The display window is closed as a user would, before the program exits.
    if (LastRenderWindow)
        DestroyWindow(LastRenderWindow);
    LastRenderWindow = nullptr;
}

}  // namespace

TEST(RenderScript, CommandsAsTyped)
{
    ZkAutoReset();
    Look after_quick, after_render;
    ZkAutoTypeLine("Render");
    ZkAutoTypeLine("RenderCurves");
    ZkAutoTypeLine("RenderCurves");
    ZkAutoTypeLine("SetBumpFactor");
    ZkAutoTypeLine("0.5");
    ZkAutoTypeLine("SetBumpFactor");
    ZkAutoTypeLine("!");
    ZkAutoTypeLine("MeshSphere");
    ZkAutoTypeLine("0,0,0");
    ZkAutoTypeLine("10");
    ZkAutoTypeLine("QRender1");
    ZkAutoQueueStep(Capture, &after_quick);
    ZkAutoTypeLine("Render");
    ZkAutoQueueStep(Capture, &after_render);
    ZkAutoTypeLine("Exit");
    ZkAutoAnswer("messagebox", "No");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = ZkAutoTakeConsoleOutput();
    EXPECT_NE(out.find("Nothing to render.\n"), std::string::npos) << out;
    // The messages have no line end of their own: the next prompt starts
    // the next line.
    EXPECT_NE(out.find("Curve Rendering is now On\nCommand: RenderCurves\nCurve Rendering is now Off\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Bump Factor <0.5>"), std::string::npos) << out;
    EXPECT_NE(out.find("Rendering...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("seconds elapsed"), std::string::npos) << out;
    EXPECT_EQ(after_quick.quick, 1);
    EXPECT_EQ(after_render.window, 1);
}

namespace {

struct Frame {
    int count = 0;
    std::string texture;
    WorldBox box = {};
};

void LookAtFrame(void* ctx)
{
    Frame* f = static_cast<Frame*>(ctx);
    *f = Frame{};
    for (Header* h = FirstHeader; h; h = h->next) {
        f->count++;
        if (h->strings[1])
            f->texture = h->strings[1];
        if (ClassTable[h->class_index].world_box)
            ClassTable[h->class_index].world_box(h, &f->box);
    }
}

}  // namespace

TEST(RenderScript, PictureFrameStandsOnThePlane)
{
    zktest::TempDir dir;
    const std::string pic = dir.path + "/frame.bmp";
    DIB* d = CreateDIB(400, 200, 24);
    ASSERT_EQ(WriteBitmapFile(d, pic.c_str()), 1);
    std::free(d);
    ZkAutoReset();
    Frame made, undone;
    ZkAutoAnswer("file", pic.c_str());
    ZkAutoTypeLine("PictureFrame");
    ZkAutoTypeLine("0,0,0");
    ZkAutoTypeLine("10,0,0");
    ZkAutoQueueStep(LookAtFrame, &made);
    ZkAutoTypeLine("Undo");
    ZkAutoQueueStep(LookAtFrame, &undone);
    ZkAutoTypeLine("Exit");
    ZkAutoAnswer("messagebox", "No");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = ZkAutoTakeConsoleOutput();
    EXPECT_EQ(made.count, 1) << out;
    EXPECT_EQ(made.texture, pic);
    EXPECT_NEAR(made.box.min[0], 0, 1e-6);
    EXPECT_NEAR(made.box.max[0], 10, 1e-6);
    EXPECT_NEAR(made.box.min[2], 0, 1e-6);
    EXPECT_NEAR(made.box.max[2], 5, 1e-6);
    EXPECT_NEAR(made.box.max[1] - made.box.min[1], 0, 1e-6);
    EXPECT_EQ(undone.count, 0);
}


namespace {

// Saves the rendering through its window's "Save As..." item and keeps a
// copy of the picture shown, then closes the window.
struct Saved {
    std::string path;
    DIB* shown = nullptr;
};

void SaveRendering(void* ctx)
{
    Saved* s = static_cast<Saved*>(ctx);
    ASSERT_NE(LastRenderWindow, nullptr);
    DIB* d = *reinterpret_cast<DIB**>(GetWindowLongPtr(LastRenderWindow, 0));
    ASSERT_NE(d, nullptr);
    s->shown = CreateDIB(GetDIBWidth(d), GetDIBHeight(d), 24);
    ASSERT_NE(s->shown, nullptr);
    DIBBlt(s->shown, 0, 0, GetDIBWidth(d), GetDIBHeight(d), d, 0, 0);
    ZkAutoAnswer("file", s->path.c_str());
    SendMessage(LastRenderWindow, WM_COMMAND, 101, 0);
    DestroyWindow(LastRenderWindow);
    LastRenderWindow = nullptr;
}

}  // namespace

// A custom width typed as -5 is kept as typed and refused by "Render";
// back at the viewport's size the rendering renders, and the picture saved
// from its window as PNG reads back, through libpng itself (not the
// program's reader), pixel for pixel.
TEST(RenderScript, RefusedCustomSizeAndSavedPicture)
{
#if !ZK_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#else
    zktest::TempDir dir;
    Saved saved;
    saved.path = dir.path + "/render.png";
    ZkAutoReset();
    ZkAutoTypeLine("MeshSphere");
    ZkAutoTypeLine("0,0,0");
    ZkAutoTypeLine("10");
    for (const char* a : {"110 = 1", "111 = -5", "OK"})
        ZkAutoAnswer("dialog", a);
    ZkAutoTypeLine("RenderOptions");
    ZkAutoTypeLine("Render");
    for (const char* a : {"109 = 1", "OK"})
        ZkAutoAnswer("dialog", a);
    ZkAutoTypeLine("RenderOptions");
    ZkAutoTypeLine("Render");
    ZkAutoQueueStep(SaveRendering, &saved);
    ZkAutoTypeLine("Exit");
    ZkAutoAnswer("messagebox", "No");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = ZkAutoTakeConsoleOutput();
    EXPECT_EQ(RenderWidth, -5);
    EXPECT_NE(out.find("Invalid render size -5 x "), std::string::npos) << out;
    EXPECT_NE(out.find("Rendering...\n"), std::string::npos) << out;
    ASSERT_NE(saved.shown, nullptr);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&img, saved.path.c_str()), 0) << img.message;
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_NE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr), 0) << img.message;
    const int w = GetDIBWidth(saved.shown), h = GetDIBHeight(saved.shown);
    EXPECT_EQ((int)img.width, w);
    EXPECT_EQ((int)img.height, h);
    int pixels = 0, differ = 0, sphere = 0;
    uint8_t r0 = 0, g0 = 0, b0 = 0;
    GetDIBPixel(saved.shown, 0, 0, &r0, &g0, &b0);  // a corner: background
    for (int y = 0; y < (int)img.height; ++y)
        for (int x = 0; x < (int)img.width; ++x) {
            const uint8_t* p = &px[3 * ((size_t)y * img.width + (size_t)x)];
            uint8_t R = 0, G = 0, B = 0;
            ASSERT_EQ(GetDIBPixel(saved.shown, x, h - 1 - y, &R, &G, &B), 1) << x << "," << y;
            differ += p[0] != R || p[1] != G || p[2] != B;
            sphere += p[0] != r0 || p[1] != g0 || p[2] != b0;
            pixels++;
        }
    std::free(saved.shown);
    EXPECT_EQ(pixels, w * h);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(sphere, w * h / 20);  // the sphere is in the picture, not just background
#endif
}

}  // namespace render_script_test

// The render commands typed into the program: an empty scene, the line
// switches, the bump factor's prompt, and a sphere mesh rendered fully and
// quickly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace render_script_test

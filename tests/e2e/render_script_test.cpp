// The render commands typed into the program: an empty scene, the line
// switches, the bump factor's prompt, and a sphere mesh rendered fully and
// quickly.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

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
}

// Reads the open options dialog's width field, then cancels it.
void ReadWidthAndCancel(void* ctx)
{
    char text[64] = "";
    GetDlgItemText(GetActiveWindow(), 111, text, sizeof text);
    *static_cast<std::string*>(ctx) = text;
    ZkAutoAnswer("dialog", "Cancel");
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
    // A custom width of -5 is stored, shown unsigned, and refused by Render.
    std::string shown;
    ZkAutoAnswer("dialog", "Custom:");
    ZkAutoAnswer("dialog", "x = -5");
    ZkAutoAnswer("dialog", "OK");
    ZkAutoTypeLine("RenderOptions");
    ZkAutoTypeLine("RenderOptions");
    ZkAutoQueueStep(ReadWidthAndCancel, &shown);
    ZkAutoTypeLine("Render");
    ZkAutoTypeLine("Exit");
    ZkAutoAnswer("messagebox", "No");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = ZkAutoTakeConsoleOutput();
    EXPECT_NE(out.find("Nothing to render.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Curve Rendering is now OnCurve Rendering is now Off"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Bump Factor <0.5>"), std::string::npos) << out;
    EXPECT_NE(out.find("Rendering...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("seconds elapsed"), std::string::npos) << out;
    EXPECT_EQ(shown, "4294967291");
    EXPECT_NE(out.find("Invalid render size -5 x 600.\n"), std::string::npos) << out;
    EXPECT_EQ(after_quick.quick, 1);
    EXPECT_EQ(after_render.window, 1);
}

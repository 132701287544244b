// The trace commands typed into the program: placing a picture, moving it
// by its corners, a refused scale, ending it, and the model file keeping
// its path and rectangle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "support/support.h"

namespace trace_script_test {

namespace {

// What one Look step records. has_trace starts at -1, so a step that never ran can't pass for one
// that found no trace (0).
struct Seen {
    int has_trace = -1;
    RectangleSpec frame = {};
    std::string path;
};

// Runs as a queued step inside the session; ctx is a Seen that has to outlive the run.
void Look(void* ctx)
{
    Seen* s = static_cast<Seen*>(ctx);
    // The active viewport, or after opening a model the one with the trace.
    Viewport* vp = ActiveViewport;
    // Doesn't loop at all when the active viewport has a trace. If no viewport has one, vp stays
    // the active viewport, and its frame and path are still recorded.
    for (Viewport* v = FirstViewport; v && !(vp && vp->trace); v = v->next)
        if (v->trace)
            vp = v;
    s->has_trace = vp && vp->trace ? 1 : 0;
    if (vp) {
        s->frame = vp->traceframe;
        s->path = vp->tracepath;
    }
}

}  // namespace

TEST(TraceScript, PlaceMoveScaleEnd)
{
    zktest::TempDir dir;
    const std::string pic = dir.path + "/pic.png";
    // At 200 by 100 the picture has the same 2:1 shape as the 10 by 5 rectangle typed below.
    DIB* d = CreateDIB(200, 100, 24);
    FillDIB24(d, 200, 200, 200);
    ASSERT_EQ(WriteBitmapFile(d, pic.c_str()), 1);
    std::free(d);
    const std::string model = dir.path + "/traced.3dm";

    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    Seen placed, moved, scaled, reopened, ended;
    ZkAutoAnswer("file", pic.c_str());
    ZkAutoTypeLine("TraceBitmap");
    ZkAutoTypeLine("0,0,0");
    ZkAutoTypeLine("10,5,0");
    ZkAutoQueueStep(Look, &placed);
    // Moving corner1 onto CORNER3 shifts the frame by its own diagonal, so the origin goes from
    // 0,0,0 to 10,5,0.
    ZkAutoTypeLine("MoveTrace");
    ZkAutoTypeLine("corner1");
    ZkAutoTypeLine("CORNER3");
    ZkAutoQueueStep(Look, &moved);
    // The second reference point equals the base point, which makes the factor 0 / 1 = 0; it is
    // refused and len1 stays 10.
    ZkAutoTypeLine("ScaleTrace");
    ZkAutoTypeLine("0,0,0");
    ZkAutoTypeLine("1,0,0");
    ZkAutoTypeLine("0,0,0");
    ZkAutoQueueStep(Look, &scaled);
    // Saved before EndTrace, so the file holds the moved trace that Open brings back.
    ZkAutoAnswer("file", model.c_str());
    ZkAutoTypeLine("SaveAs");
    ZkAutoTypeLine("EndTrace");
    ZkAutoQueueStep(Look, &ended);
    ZkAutoAnswer("messagebox", "No");  // the ended trace is not saved
    ZkAutoAnswer("file", model.c_str());
    ZkAutoTypeLine("Open");
    ZkAutoQueueStep(Look, &reopened);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);

    EXPECT_EQ(placed.has_trace, 1) << out;
    EXPECT_EQ(placed.frame.len1, 10);
    EXPECT_EQ(placed.frame.len2, 5);
    EXPECT_EQ(placed.path, pic);
    EXPECT_EQ(moved.frame.origin[0], 10);
    EXPECT_EQ(moved.frame.origin[1], 5);
    EXPECT_EQ(moved.frame.origin[2], 0);
    EXPECT_NE(out.find("Pick Base Point:\n"), std::string::npos);
    EXPECT_NE(out.find("Invalid Scale Factor\n"), std::string::npos) << out;
    EXPECT_EQ(scaled.frame.len1, 10);
    EXPECT_EQ(reopened.has_trace, 1);
    EXPECT_EQ(reopened.path, pic);
    EXPECT_EQ(reopened.frame.origin[0], 10);
    EXPECT_EQ(reopened.frame.len2, 5);
    EXPECT_EQ(ended.has_trace, 0);
    EXPECT_EQ(ended.path, "");
}

}  // namespace trace_script_test

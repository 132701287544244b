// Keys of the main window: Delete queues its command without cancelling a
// waiting input, and the view keys change the active viewport (and nothing
// without one).
#include "app/app.h"
#include "app_fixture.h"
#include "display/display.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace keys_test {

namespace {

std::string answer;
int deletes;

int AskName()
{
    char text[TOKEN_SIZE] = "";
    if (GetString("Name", 0, text, sizeof text) == 0) answer = text;
    return 1;
}

int CountDelete()
{
    deletes++;
    return 1;
}

struct Keys : zktest::AppState {
    void SetUp() override {
        AppState::SetUp();
        RegisterCommand("Delete", CountDelete);
        RegisterCommand("AskName", AskName);
        answer.clear();
        deletes = 0;
    }
    // Runs what is queued, as the main loop does.
    static void RunQueued() {
        testing::internal::CaptureStdout();
        while (PendingCommandText()[0]) DispatchTypedCommand();
        testing::internal::GetCapturedStdout();
    }
};

// The key echoes "Delete" and queues it without "!": a command waiting for
// a word is not cancelled, it reads the name, which ends it and runs (as
// every command name does at every prompt).
TEST_F(Keys, DeleteKeyQueuesWithoutCancel) {
    testing::internal::CaptureStdout();
    QueueCommandText("AskName");
    ProcessKeyDown(VK_DELETE, 0);
    std::string echo = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echo, "Delete\n");
    EXPECT_EQ(std::string(PendingCommandText()).find('!'), std::string::npos);
    RunQueued();
    // The name ends the waiting command as a typed name does, and runs.
    EXPECT_EQ(answer, "");
    EXPECT_EQ(deletes, 1);

    testing::internal::CaptureStdout();
    ProcessKeyDown(VK_DELETE, 0);
    testing::internal::GetCapturedStdout();
    RunQueued();
    EXPECT_EQ(deletes, 2);
}

struct ViewKeys : testing::Test {
    Viewport vp = {};
    ViewRecord undo[4] = {}, redo[4] = {};
    void SetUp() override {
        vp.projection = PARALLEL;
        vp.viewplanesize = 10.0;
        vp.cameradist = 100.0;
        vp.clipdist = 1.0;
        vp.viewundo = undo;
        vp.viewredo = redo;
        vp.numviewundo = 4;
        ActiveViewport = &vp;
    }
    void TearDown() override { ActiveViewport = nullptr; }
    void Press(int key, int ctrl, int shift) {
        testing::internal::CaptureStdout();
        ProcessViewKey(key, ctrl, shift);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(ViewKeys, ZoomKeysAndViewUndo) {
    Press(VK_PRIOR, 0, 0);
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 9.0);
    Press(VK_NEXT, 1, 1);  // both modifiers: zoom out by the factor
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 10.0);
    Press(VK_HOME, 0, 0);  // undo the last view change
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 9.0);
    Press(VK_END, 0, 0);
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 10.0);

    // Shift changes the lens of perspective views only.
    Press(VK_PRIOR, 0, 1);
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 10.0);
    vp.projection = PERSPECTIVE;
    Press(VK_PRIOR, 0, 1);
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 9.0);
    EXPECT_DOUBLE_EQ(vp.cameradist, 100.0);
    Press(VK_PRIOR, 0, 0);  // a perspective zoom moves the camera
    EXPECT_DOUBLE_EQ(vp.cameradist, 90.0);
}

TEST_F(ViewKeys, CtrlDigitsAndProjection) {
    const struct { int key, ctrl, shift; double size, clip; } cases[] = {
        {'1', 0, 0, 10.0, 1.0},  {'1', 1, 0, 0.12, 1.0}, {'2', 1, 0, 11.0, 1.0},
        {'2', 1, 1, 9.0, 1.0},   {'5', 1, 0, 10.0, 11.0}, {'6', 1, 1, 10.0, -9.0},
        {'5', 0, 0, 10.0, 1.0},  {'P', 0, 0, 10.0, 1.0}};
    for (const auto& c : cases) {
        vp.viewplanesize = 10.0;
        vp.clipdist = 1.0;
        Press(c.key, c.ctrl, c.shift);
        EXPECT_DOUBLE_EQ(vp.viewplanesize, c.size) << (char)c.key << c.ctrl << c.shift;
        EXPECT_DOUBLE_EQ(vp.clipdist, c.clip) << (char)c.key << c.ctrl << c.shift;
        EXPECT_EQ(vp.projection, PARALLEL);
    }
    // Ctrl+P switches to perspective with the default perspective size and
    // back, each projection keeping its own size.
    Press('P', 1, 0);
    EXPECT_EQ(vp.projection, PERSPECTIVE);
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 0.12);
    Press('P', 1, 0);
    EXPECT_EQ(vp.projection, PARALLEL);
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 10.0);
    EXPECT_DOUBLE_EQ(vp.otherviewplanesize, 0.12);
}

TEST_F(ViewKeys, NothingWithoutActiveViewport) {
    ActiveViewport = nullptr;
    testing::internal::CaptureStdout();
    for (int key : {VK_PRIOR, VK_LEFT, VK_HOME, VK_F3, (int)'P'}) ProcessViewKey(key, 1, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_DOUBLE_EQ(vp.viewplanesize, 10.0);
}

}  // namespace

}  // namespace keys_test

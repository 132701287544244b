// Quick help: the title of the button under the mouse after 900 ms, below
// its cell, sized to its text; never for an empty title, with pending
// command text, or while the main window is disabled.
#include "toolbox_fixture.h"

namespace quickhelp_test {

using zktest::ToolboxFixture;

namespace {

struct QuickHelp : ToolboxFixture {
    Toolbox* main = nullptr;
    void SetUp() override {
        ToolboxFixture::SetUp();
        main = Named("Main");
        AddButton(main, 255, 0, 0, "Draw a line", "Line");
        AddButton(main, 0, 0, 255, "", "Blue");
        AddButton(main, 0, 255, 0, "Green things", "Green");
        Show(main);
    }
    // Hovers at a client point until the help shows (a first empty step,
    // then the timer), runs `look` and ends the hover with a key.
    void Hover(int x, int y, void (*look)(void*)) {
        ZkAutoMouseMove(main->window, x, y, 0);
        ZkAutoQueueStep([](void*) {}, nullptr);
        ZkAutoQueueStep(look, this);
        ZkAutoPump();
    }
};

// The help of the first cell: left edge + 2 and bottom edge - 1 of the cell
// on the screen, the client at (124, 124): (126, 167).
TEST_F(QuickHelp, ShowsTheTitleBelowTheButton) {
    Hover(10, 30, [](void*) {
        HWND help = FindWindow(QuickHelpClassName, nullptr);
        ASSERT_TRUE(help);
        EXPECT_EQ(help, QuickHelpWindow);
        char text[64] = {};
        GetWindowText(help, text, sizeof text);
        EXPECT_STREQ(text, "Draw a line");
        RECT r = Rect(help);
        EXPECT_EQ(r.left, 126);
        EXPECT_EQ(r.top, 167);
        RECT m = {0, 0, 0, 0};
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, ToolboxTextFont);
        DrawText(dc, "Draw a line", -1, &m, DT_CALCRECT | DT_CENTER);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        EXPECT_EQ(r.right - r.left, m.right + 8);
        EXPECT_EQ(r.bottom - r.top, m.bottom + 3);
        EXPECT_EQ(Pixel(help, 1, 1), 0xFFFF96u);
        // Following the mouse: the empty title hides it, the next shows
        // its own at once.
        ZkAutoMouseMove(nullptr, 124 + 40, 124 + 30, 0);
        ZkAutoQueueStep(
            [](void*) {
                EXPECT_EQ(QuickHelpWindow, nullptr);
                ZkAutoMouseMove(nullptr, 124 + 66, 124 + 30, 0);
                ZkAutoQueueStep(
                    [](void*) {
                        ASSERT_TRUE(QuickHelpWindow);
                        EXPECT_EQ(Rect(QuickHelpWindow).left, 124 + 56 + 2);
                        ZkAutoKey('A', 0);
                    },
                    nullptr);
            },
            nullptr);
    });
    EXPECT_EQ(QuickHelpWindow, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(QuickHelp, NoneForAnEmptyTitle) {
    Hover(40, 30, [](void*) {
        EXPECT_EQ(FindWindow(QuickHelpClassName, nullptr), nullptr);
        ZkAutoKey('A', 0);
    });
}

TEST_F(QuickHelp, NoneWithPendingTextOrADisabledMainWindow) {
    QueueCommandText("Line");
    ZkAutoMouseMove(main->window, 10, 30, 0);
    ZkAutoPump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(QuickHelpWindow, nullptr);
    while (PendingCommandText()[0]) {
        char token[TOKEN_SIZE];
        NextToken(token);
    }
    EnableWindow(MainWindow, FALSE);
    ZkAutoMouseMove(main->window, 12, 30, 0);
    ZkAutoPump();
    EXPECT_EQ(QuickHelpWindow, nullptr);
    EnableWindow(MainWindow, TRUE);
}

}  // namespace

}  // namespace quickhelp_test

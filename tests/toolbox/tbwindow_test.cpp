// Toolbox windows: the layout rule, the hit test and the pixels of the
// caption and of raised, linked and grid-snap buttons.
#include "toolbox_fixture.h"

namespace tbwindow_test {

using zktest::ToolboxFixture;

static const uint32_t red = 0xFF0000, blue = 0x0000FF, white = 0xFFFFFF, light = 0xC0C0C0,
                      dark = 0x808080;

// Empty: three cells and the caption, with the sizing frame of 4. Seven
// buttons sized to a client width of 100 wrap into three columns.
TEST_F(ToolboxFixture, LayoutSnapsToWholeCells) {
    Toolbox* t = CreateToolbox();
    RECT r = Rect(t->window);
    // Empty: at least three cells, and whole cells wide enough for the title.
    EXPECT_GE(r.right - r.left, 92);
    EXPECT_EQ((r.right - r.left - 8) % 28, 0);
    EXPECT_EQ(r.bottom - r.top, 52);
    for (int i = 0; i < 7; i++) CreateButton(t);
    MoveWindow(t->window, r.left, r.top, 108, 300, TRUE);
    r = Rect(t->window);
    EXPECT_EQ(t->columns, 3);
    EXPECT_EQ(t->rows, 3);
    EXPECT_EQ(r.right - r.left, 92);
    EXPECT_EQ(r.bottom - r.top, 108);
    // Wider than all buttons: one row.
    MoveWindow(t->window, r.left, r.top, 600, 50, TRUE);
    r = Rect(t->window);
    EXPECT_EQ(t->rows, 1);
    EXPECT_EQ(r.right - r.left, 7 * 28 + 8);
}

TEST_F(ToolboxFixture, HitTest) {
    Toolbox* t = CreateToolbox();
    CreateButton(t);
    FitToolboxWindow(t);
    ASSERT_EQ(t->columns, 1);
    RECT c;
    GetClientRect(t->window, &c);
    ASSERT_EQ(c.right, 28);
    struct { int x, y, area; } one[] = {{11, 5, 2}, {12, 5, 1}, {15, 5, 1}, {16, 5, 3},
                                       {14, 16, 1}, {5, 17, 4}, {-1, 20, 6}, {28, 20, 6}};
    for (auto k : one) EXPECT_EQ(HitTestToolbox(t, k.x, k.y), k.area) << k.x << "," << k.y;
    CreateButton(t);
    RECT w = Rect(t->window);
    MoveWindow(t->window, w.left, w.top, 300, 100, TRUE);
    ASSERT_EQ(t->columns, 2);
    struct { int x, y, area; } two[] = {{15, 5, 2}, {16, 5, 1}, {39, 5, 1}, {40, 5, 3}};
    for (auto k : two) EXPECT_EQ(HitTestToolbox(t, k.x, k.y), k.area) << k.x << "," << k.y;
    // Hit rows start at CaptionHeight though cells are drawn a pixel higher.
    EXPECT_EQ(ButtonIndexFromPoint(t, 5, 16), -1);
    EXPECT_EQ(ButtonIndexFromPoint(t, 5, 17), 0);
    EXPECT_EQ(ButtonIndexFromPoint(t, 30, 44), 1);
    EXPECT_EQ(ButtonIndexFromPoint(t, 30, 45), 3);
}

// "Main" with a red and a blue button at (120, 120).
TEST_F(ToolboxFixture, PaintsRaisedButtonsAndTheLinkMark) {
    Toolbox* main = Named("Main");
    ToolboxButton* a = AddButton(main, 255, 0, 0);
    AddButton(main, 0, 0, 255);
    Show(main);
    RECT r = Rect(main->window);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 120);
    struct { int x, y; uint32_t c; } cases[] = {{2, 18, red},   {25, 41, red},  {30, 18, blue},
                                               {0, 30, white}, {1, 30, light}, {26, 30, dark},
                                               {5, 43, dark},  {27, 30, dark}, {53, 41, blue}};
    for (auto k : cases) EXPECT_EQ(Pixel(main->window, k.x, k.y), k.c) << k.x << "," << k.y;
    // The close box's white bar and the caption's black text.
    EXPECT_EQ(Pixel(main->window, 3, 5), white);
    int black = 0;
    for (int x = 16; x < 40; x++)
        for (int y = 0; y < 15; y++) black += Pixel(main->window, x, y) == 0;
    EXPECT_GT(black, 5);

    // A link to an existing toolbox draws the mark; to a missing one not.
    SetText(&a->linkedToolbox, "nowhere");
    Show(main);
    EXPECT_EQ(Pixel(main->window, 25, 41), red);
    Named("Tools");
    SetText(&a->linkedToolbox, "tools");
    Show(main);
    EXPECT_EQ(Pixel(main->window, 25, 41), white);
    EXPECT_EQ(Pixel(main->window, 23, 41), dark);
}

// The grid-snap look follows the setting; the command "GridSnap" repaints
// every toolbox after changing it.
TEST_F(ToolboxFixture, GridSnapButtonLooksPressedWhileSnapIsOn) {
    Toolbox* main = Named("Main");
    AddButton(main, 255, 0, 0, "Snap", "GridSnap Toggle");
    Show(main);
    QueueCommandText("On");
    EXPECT_EQ(GridSnapCommand(), 1);
    ZkAutoPump();
    EXPECT_EQ(Pixel(main->window, 3, 19), red);
    EXPECT_EQ(Pixel(main->window, 26, 42), red);
    EXPECT_EQ(Pixel(main->window, 2, 18), light);
    EXPECT_EQ(Pixel(main->window, 1, 30), dark);
    QueueCommandText("Off");
    EXPECT_EQ(GridSnapCommand(), 1);
    ZkAutoPump();
    EXPECT_EQ(Pixel(main->window, 2, 18), red);
    EXPECT_EQ(Pixel(main->window, 26, 42), dark);
    ZkAutoTakeConsoleOutput();
}

// The close box hides; the minimize box minimizes, and only a double click
// opens the toolbox again.
TEST_F(ToolboxFixture, CloseAndMinimizeBoxes) {
    Toolbox* main = Named("Main");
    AddButton(main, 255, 0, 0);
    AddButton(main, 0, 0, 255);
    Show(main);
    main->modified = 0;
    ZkAutoClick(main->window, 5, 5, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_FALSE(IsWindowVisible(main->window));
    EXPECT_EQ(main->modified, 1);
    ShowWindow(main->window, SW_SHOWNOACTIVATE);
    ZkAutoClick(main->window, 50, 5, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_TRUE(IsIconic(main->window));
    EXPECT_EQ(main->minimized, 1);
    EXPECT_EQ(SendMessage(main->window, WM_QUERYOPEN, 0, 0), 0);
}

TEST_F(ToolboxFixture, EnableFollowsTheMainWindow) {
    Toolbox* main = Named("Main");
    EnableToolboxes(0);
    EXPECT_FALSE(IsWindowEnabled(main->window));
    EnableToolboxes(1);
    EXPECT_TRUE(IsWindowEnabled(main->window));
}

}  // namespace tbwindow_test

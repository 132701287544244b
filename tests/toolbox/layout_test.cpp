// The main window's layout: a main window handle left from a destroyed
// window (as after a shut-down, before the next start has made its own)
// lays out nothing.
#include "app/app.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

#include <gtest/gtest.h>

namespace {
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
}  // namespace

TEST(Layout, DestroyedMainWindowLaysOutNothing) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "LayoutTestWindow";
    RegisterClass(&wc);
    HWND old_main = CreateWindowEx(0, "LayoutTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                                   200, nullptr, nullptr, nullptr, nullptr);
    HWND frame = CreateWindowEx(0, "LayoutTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    HWND container = CreateWindowEx(0, "LayoutTestWindow", "", WS_CHILD, 7, 9, 40, 30, frame,
                                    nullptr, nullptr, nullptr);
    ASSERT_TRUE(old_main && container);
    DestroyWindow(old_main);

    HWND saved_main = MainWindow, saved_container = ViewportContainer;
    MainWindow = old_main;
    ViewportContainer = container;
    LayoutMainWindow();
    RECT r = {};
    GetWindowRectInParent(container, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.right, 47);
    EXPECT_EQ(r.bottom, 39);

    // The same container under a live main window is laid out in it.
    MainWindow = frame;
    LayoutMainWindow();
    RECT client = {};
    GetClientRect(frame, &client);
    GetWindowRectInParent(container, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);

    MainWindow = saved_main;
    ViewportContainer = saved_container;
    DestroyWindow(frame);
}

#include "toolbox_fixture.h"

namespace layout_test {

using zktest::ToolboxFixture;

// The drop zones reach 29 pixels beyond each edge of the container; at
// corners top and bottom win.
TEST_F(ToolboxFixture, DockSides) {
    RECT f = Rect(ViewportContainer);
    int mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
    struct { int x, y, side; } cases[] = {
        {mx, (int)f.top - 29, DOCK_TOP},     {mx, (int)f.top - 30, DOCK_NONE},
        {mx, (int)f.top + 29, DOCK_TOP},     {mx, (int)f.bottom + 10, DOCK_BOTTOM},
        {(int)f.left + 5, my, DOCK_LEFT},    {(int)f.right - 29, my, DOCK_RIGHT},
        {(int)f.left + 5, (int)f.top + 5, DOCK_TOP}, {mx, my, DOCK_NONE}};
    for (auto c : cases) EXPECT_EQ(GetDockSide(c.x, c.y), c.side) << c.x << "," << c.y;
}

// Dragging the caption onto the container's top edge docks; the second one
// docked at the top lies below the first; Control keeps it floating, and
// Escape changes nothing.
TEST_F(ToolboxFixture, DragDocksAndFloats) {
    Toolbox* a = Named("A");
    Toolbox* b = Named("B");
    AddButton(a, 255, 0, 0);
    AddButton(b, 0, 0, 255);
    Show(a);
    Show(b);
    int console = GetConsoleHeight();
    ASSERT_GT(console, 0);
    RECT f = Rect(ViewportContainer);
    ASSERT_EQ(f.top, console);

    // Escape: nothing moves.
    RECT before = Rect(a->window);
    ZkAutoMouseDown(a->window, 13, 5, ZK_LEFT, 0);
    ZkAutoQueueStep(
        [](void*) {
            ZkAutoMouseMove(nullptr, 600, 500, 0);
            ZkAutoKey(VK_ESCAPE, 0);
        },
        nullptr);
    ZkAutoPump();
    RECT after = Rect(a->window);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(a->dockState, TOOLBOX_FLOATING);

    // Control held: moved by the drag, never docked.
    ZkAutoMouseDown(a->window, 13, 5, ZK_LEFT, MK_CONTROL);
    ZkAutoQueueStep(
        [](void*) {
            RECT f = Rect(ViewportContainer);
            ZkAutoMouseMove(nullptr, 400, f.top + 2, 0);
            ZkAutoMouseUp(nullptr, 400, f.top + 2, ZK_LEFT, 0);
        },
        nullptr);
    ZkAutoPump();
    EXPECT_EQ(a->dockState, TOOLBOX_FLOATING);
    after = Rect(a->window);
    EXPECT_EQ(after.left - before.left, 400 - (before.left + 4 + 13));

    for (Toolbox* t : {a, b}) {
        POINT grab = {13, 5};
        ClientToScreen(t->window, &grab);
        ZkAutoMouseDown(nullptr, grab.x, grab.y, ZK_LEFT, 0);
        ZkAutoQueueStep(
            [](void*) {
                RECT f = Rect(ViewportContainer);
                ZkAutoMouseMove(nullptr, 400, f.top + 2, 0);
                ZkAutoMouseUp(nullptr, 400, f.top + 2, ZK_LEFT, 0);
            },
            nullptr);
        ZkAutoPump();
    }
    ASSERT_EQ(a->dockState, TOOLBOX_DOCK_TOP);
    ASSERT_EQ(b->dockState, TOOLBOX_DOCK_TOP);
    EXPECT_LT(a->dockOrder, b->dockOrder);
    RECT ra, rb;
    GetWindowRectInParent(a->window, &ra);
    GetWindowRectInParent(b->window, &rb);
    EXPECT_EQ(ra.top, console);
    EXPECT_EQ(ra.bottom - ra.top, 30);
    EXPECT_EQ(rb.top, console + 30);
    EXPECT_EQ(Rect(ViewportContainer).top, console + 60);
    EXPECT_EQ(GetParent(a->window), MainWindow);
    EXPECT_EQ(GetWindowToolbox(a->window), a);

    // A docked toolbox paints its button beside the grip.
    ZkAutoPump();
    EXPECT_EQ(Pixel(a->window, 8 + 2, 2), 0xFF0000u);

    // Dragged from its grip onto the left edge: 58 wide, beside the console.
    ZkAutoMouseDown(b->window, 3, 10, ZK_LEFT, 0);
    ZkAutoQueueStep(
        [](void*) {
            RECT f = Rect(ViewportContainer);
            ZkAutoMouseMove(nullptr, f.left + 3, 600, 0);
            ZkAutoMouseUp(nullptr, f.left + 3, 600, ZK_LEFT, 0);
        },
        nullptr);
    ZkAutoPump();
    ASSERT_EQ(b->dockState, TOOLBOX_DOCK_LEFT);
    GetWindowRectInParent(b->window, &rb);
    EXPECT_EQ(rb.right - rb.left, 58);
    EXPECT_EQ(rb.top, console + 30);
    EXPECT_EQ(Rect(ViewportContainer).left, 58);

    // Into open space: floating again with its old size.
    ZkAutoMouseDown(b->window, 10, 3, ZK_LEFT, 0);
    ZkAutoQueueStep(
        [](void*) {
            ZkAutoMouseMove(nullptr, 600, 500, 0);
            ZkAutoMouseUp(nullptr, 600, 500, ZK_LEFT, 0);
        },
        nullptr);
    ZkAutoPump();
    EXPECT_EQ(b->dockState, TOOLBOX_FLOATING);
    rb = Rect(b->window);
    EXPECT_EQ(rb.left, 570);
    EXPECT_EQ(rb.top, 495);
    EXPECT_EQ(rb.right - rb.left, 28 + 8);
    EXPECT_EQ(Rect(ViewportContainer).left, 0);
}

// Equal dock orders (a foreign file's) are both placed, in list order.
TEST_F(ToolboxFixture, EqualDockOrdersAreBothPlaced) {
    Toolbox* a = Named("A");
    Toolbox* b = Named("B");
    for (Toolbox* t : {a, b}) {
        DockToolboxWindow(t);
        t->dockState = TOOLBOX_DOCK_LEFT;
        t->dockOrder = 7;
    }
    LayoutMainWindow();
    RECT ra, rb;
    GetWindowRectInParent(a->window, &ra);
    GetWindowRectInParent(b->window, &rb);
    EXPECT_EQ(rb.left, 0);   // B is nearer the head
    EXPECT_EQ(ra.left, 58);
    EXPECT_EQ(Rect(ViewportContainer).left, 116);
}

// The drag frame is inverted on the screen over the windows under it, and
// taken away again by inverting it once more: after Escape every pixel of
// the screen is as before the drag.
TEST_F(ToolboxFixture, DragFrameShowsOnTheScreenAndGoesAway) {
    Toolbox* a = Named("A");
    AddButton(a, 255, 0, 0);
    Show(a);
    RECT r = Rect(a->window);
    POINT press = {13, 5};
    ClientToScreen(a->window, &press);
    ZkSurface* before = ZkAutoCapture(nullptr, FALSE);
    ZkAutoMouseDown(a->window, 13, 5, ZK_LEFT, 0);
    Then([] { ZkAutoMouseMove(nullptr, 600, 500, 0); });
    Then([&] {
        ZkSurface* during = ZkAutoCapture(nullptr, FALSE);
        int dx = 600 - press.x, dy = 500 - press.y;
        // The frame's left edge at mid height, the pen two pixels wide.
        int y = (r.top + r.bottom) / 2 + dy, inverted = 0;
        for (int x = r.left + dx - 1; x <= r.left + dx + 1; x++)
            inverted += ZkAutoPixel(during, x, y) == (~ZkAutoPixel(before, x, y) & 0xFFFFFFu);
        EXPECT_GE(inverted, 1);
        // Inside the frame nothing changes.
        EXPECT_EQ(ZkAutoPixel(during, r.left + dx + 10, y), ZkAutoPixel(before, r.left + dx + 10, y));
        ZkAutoFreeSurface(during);
        ZkAutoKey(VK_ESCAPE, 0);
    });
    ZkAutoPump();
    ZkSurface* after = ZkAutoCapture(nullptr, FALSE);
    int differ = 0;
    for (int y = 0; y < 1024; y++)
        for (int x = 0; x < 1280; x++) differ += ZkAutoPixel(after, x, y) != ZkAutoPixel(before, x, y);
    EXPECT_EQ(differ, 0);
    ZkAutoFreeSurface(before);
    ZkAutoFreeSurface(after);
}

}  // namespace layout_test

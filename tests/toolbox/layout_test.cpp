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

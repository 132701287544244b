// Interruption tests of long work: which queued messages stop a redraw, a
// preview or a computation, which are handed on again, which are dropped,
// and that paint messages are dispatched on the way.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pump_test {

namespace {

std::vector<std::string> seen;

LRESULT PumpProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        seen.push_back("paint");
        return 0;
    }
    case WM_KEYDOWN: seen.push_back("key" + std::to_string(wp)); return 0;
    case WM_CHAR: seen.push_back("char" + std::to_string(wp)); return 0;
    case WM_MOUSEMOVE: seen.push_back("move"); return 0;
    case WM_LBUTTONDOWN: seen.push_back("ldown"); return 0;
    case WM_LBUTTONUP: seen.push_back("lup"); return 0;
    case WM_RBUTTONUP: seen.push_back("rup"); return 0;
    case WM_USER: seen.push_back("user"); return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

struct Pump : testing::Test {
    HWND w = nullptr;
    void SetUp() override {
        ZkAutoReset();
        // These interruption tests meet paint messages in the queue, as
        // with a display.
        ZkAutoSetPaintsWait(FALSE);
        ViewDragActive = 0;
        WNDCLASS wc = {};
        wc.lpfnWndProc = PumpProc;
        wc.lpszClassName = "PumpTest";
        RegisterClass(&wc);
        w = CreateWindowEx(0, "PumpTest", "", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                           nullptr);
        ShowWindow(w, SW_SHOW);
        ZkAutoPump();
        seen.clear();
    }
    void TearDown() override { ViewDragActive = 0; }
    void Post(UINT m, WPARAM wp = 0) { PostMessage(w, m, wp, 0); }
    // What the window receives when the remaining queue is dispatched.
    std::string Rest() {
        seen.clear();
        ZkAutoPump();
        std::string s;
        for (auto& e : seen) s += e + " ";
        return s;
    }
};

TEST_F(Pump, InterruptKeys) {
    const struct { int key, interrupts; } cases[] = {
        {27, 1}, {33, 1}, {34, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 1},
        {36, 0}, {35, 0}, {41, 0}, {13, 0}, {'A', 0}};
    for (const auto& c : cases) EXPECT_EQ(IsInterruptKey(c.key), c.interrupts) << c.key;
}

// A redraw stops on an arrow key, which stays where it is so that it then
// turns the view; key releases and modifiers before it are dropped; a key
// typed before it stops the search and stays, with everything after it.
TEST_F(Pump, ViewportInterruptStopsOnInterruptKeyAndKeepsTypedKeys) {
    EXPECT_EQ(ViewportInterrupt(), 0);  // empty queue
    Post(WM_KEYUP, 'A');
    Post(WM_KEYDOWN, VK_SHIFT);
    Post(WM_KEYDOWN, VK_LEFT);
    Post(WM_CHAR, 'b');
    EXPECT_EQ(ViewportInterrupt(), 1);
    EXPECT_EQ(Rest(), "key37 char98 ");

    Post(WM_KEYDOWN, 'A');
    Post(WM_KEYDOWN, VK_LEFT);
    Post(WM_USER);
    EXPECT_EQ(ViewportInterrupt(), 0);
    EXPECT_EQ(Rest(), "key65 char97 key37 user ");

    Post(WM_MOUSEMOVE);  // no key queued: nothing is looked at
    EXPECT_EQ(ViewportInterrupt(), 0);
    EXPECT_EQ(Rest(), "move ");
}

// During a drag only the mouse counts: a move stops the frame at once and
// stays for the drag; keys typed meanwhile stay in their order.
TEST_F(Pump, ViewportInterruptDuringDragWatchesTheMouse) {
    ViewDragActive = 1;
    Post(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(ViewportInterrupt(), 0);  // only a key: the queue is not searched
    Post(WM_MOUSEMOVE);
    EXPECT_EQ(ViewportInterrupt(), 1);
    EXPECT_EQ(Rest(), "key37 move ");

    Post(WM_LBUTTONDOWN);
    EXPECT_EQ(ViewportInterrupt(), 0);
    EXPECT_EQ(Rest(), "");
    Post(WM_RBUTTONUP);
    EXPECT_EQ(ViewportInterrupt(), 1);
    EXPECT_EQ(Rest(), "rup ");
}

TEST_F(Pump, ViewportInterruptDispatchesAPaint) {
    InvalidateRect(w, nullptr, TRUE);
    Post(WM_KEYUP, 'A');
    EXPECT_EQ(ViewportInterrupt(), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "paint");
    EXPECT_EQ(Rest(), "");
}

// The drain before a click's own handling stops at a typed key, which it
// keeps; it does nothing while a mouse button waits.
TEST_F(Pump, DrainKeepsTypedKeys) {
    Post(WM_USER);
    Post(WM_MOUSEMOVE);
    Post(WM_CHAR, 'a');
    Post(WM_USER);
    testing::internal::CaptureStdout();
    DrainQueueUntilPaint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Rest(), "char97 user ");

    Post(WM_LBUTTONUP);
    Post(WM_USER);
    DrainQueueUntilPaint();  // a button message waits: nothing is drained
    EXPECT_EQ(Rest(), "lup user ");
}

TEST_F(Pump, MouseInterrupt) {
    // Shift and Ctrl are dropped without stopping, a right release too.
    Post(WM_KEYDOWN, VK_SHIFT);
    Post(WM_KEYDOWN, VK_CONTROL);
    Post(WM_RBUTTONUP);
    EXPECT_EQ(MouseInterrupt(), 0);
    EXPECT_EQ(Rest(), "");

    // A typed key or character stops it and stays where it is, before what
    // came after it, so that typed text keeps its order.
    Post(WM_KEYDOWN, VK_SHIFT);
    Post(WM_KEYDOWN, 'A');
    Post(WM_USER);
    EXPECT_EQ(MouseInterrupt(), 1);
    EXPECT_EQ(Rest(), "key65 char97 user ");
    Post(WM_CHAR, 'a');
    Post(WM_USER);
    EXPECT_EQ(MouseInterrupt(), 1);
    EXPECT_EQ(Rest(), "char97 user ");

    // A move stops it and stays in its place, before what came after it.
    Post(WM_MOUSEMOVE);
    Post(WM_CHAR, 'a');
    EXPECT_EQ(MouseInterrupt(), 1);
    EXPECT_EQ(Rest(), "move char97 ");

    // Paint is dispatched and the search goes on.
    seen.clear();
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(MouseInterrupt(), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "paint");
}

LRESULT LazyPaintProc(HWND, UINT m, WPARAM, LPARAM)
{
    if (m == WM_PAINT) seen.push_back("lazy");
    return 0;  // never validates
}

// A window that does not validate on paint keeps handing the same paint
// out; the search that goes on past paints must still end.
TEST_F(Pump, MouseInterruptEndsOnAWindowThatNeverValidates) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = LazyPaintProc;
    wc.lpszClassName = "LazyPaint";
    RegisterClass(&wc);
    HWND lazy = CreateWindowEx(0, "LazyPaint", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    ShowWindow(lazy, SW_SHOW);
    seen.clear();
    InvalidateRect(lazy, nullptr, FALSE);
    EXPECT_EQ(MouseInterrupt(), 0);
    EXPECT_EQ(seen.size(), 1u);
    DestroyWindow(lazy);
}

// Esc is consumed; a typed key before it stops the search and stays with
// what follows it (the Esc then reaches the prompt in its turn).
TEST_F(Pump, CheckEscapeKeyConsumesEscOnly) {
    Post(WM_KEYUP, 'A');
    Post(WM_KEYDOWN, VK_ESCAPE);
    Post(WM_USER);
    EXPECT_EQ(CheckEscapeKey(), 1);
    EXPECT_EQ(Rest(), "user ");

    Post(WM_KEYDOWN, 'A');
    Post(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(CheckEscapeKey(), 0);
    EXPECT_EQ(Rest(), "key65 char97 key27 char27 ");
}

// A quit stops long work even behind typed keys, and is put back, so the
// main loop still ends.
TEST_F(Pump, QuitIsPutBack) {
    Post(WM_KEYDOWN, 'A');
    PostQuitMessage(3);
    EXPECT_EQ(CheckEscapeKey(), 1);
    EXPECT_EQ(ViewportInterrupt(), 1);
    MSG m;
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);  // the key first
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Pump, DispatchOneMessage) {
    Post(WM_USER);
    Post(WM_MOUSEMOVE);
    DispatchOneMessage();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "user");
    DispatchOneMessage();
    DispatchOneMessage();  // empty queue: nothing
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace

}  // namespace pump_test

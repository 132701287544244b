// Window device contexts draw into the top-level window's picture at the
// window's client origin, clipped to what of the client area is visible.
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/win.h"
#include "gdi_fixture.h"

#include <gtest/gtest.h>
#include <malloc.h>

namespace gdi_window_test {

static LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProc(h, m, w, l);
}

TEST(GdiWindow, ChildDrawsAtItsOriginClipped) {
    ZkAutoReset();
    WNDCLASS wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiWindowTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindowEx(0, "GdiWindowTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80,
                              nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "GdiWindowTest", "", WS_CHILD | WS_VISIBLE, 10, 20, 30, 15,
                                top, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    HDC tdc = GetDC(top);
    RECT all = {0, 0, 100, 80};
    FillRect(tdc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(top, tdc);

    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    RECT huge = {-50, -50, 500, 500};
    FillRect(dc, &huge, (HBRUSH)GetStockObject(BLACK_BRUSH));
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 30, 0), CLR_INVALID);  // outside the client area
    ReleaseDC(child, dc);

    ZkSurface* s = ZkAutoCapture(top, FALSE);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 100; x++) {
            bool in = x >= 10 && x < 40 && y >= 20 && y < 35;
            uint32_t want = !in ? 0xFFFFFF : (x == 10 && y == 20) ? 0xFF0000 : 0x000000;
            ASSERT_EQ(ZkAutoPixel(s, x, y), want) << x << "," << y;
        }
    ZkAutoFreeSurface(s);

    // A hidden window takes a DC, and drawing through it changes nothing.
    ShowWindow(child, SW_HIDE);
    dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    FillRect(dc, &huge, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(child, dc);
    s = ZkAutoCapture(top, FALSE);
    EXPECT_EQ(ZkAutoPixel(s, 15, 25), 0x000000u);
    ZkAutoFreeSurface(s);
    DestroyWindow(top);
    UnregisterClass("GdiWindowTest", nullptr);
}

// An 8-bit back buffer copied into a window shows what the buffer held at
// the copy, whatever the buffer holds later; drawing, scrolling and later
// copies over the same place keep their order, and a part copied again
// replaces only that part. (Headless, such copies are made only when the
// picture is read or drawn on; the result must be the same as at once.)
TEST(GdiWindow, CopiesFromBackBuffersShowTheBufferAsItWas) {
    ZkAutoReset();
    WNDCLASS wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiCopyTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindowEx(0, "GdiCopyTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr,
                              nullptr, nullptr, nullptr);
    HWND a = CreateWindowEx(0, "GdiCopyTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top,
                            nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "GdiCopyTest", "", WS_CHILD | WS_VISIBLE, 20, 0, 20, 20, top,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(a && b);
    TestPic back(20, 20, 8);  // grey ramp: index i shows (i, i, i)
    auto grey = [](uint32_t i) { return i | (i << 8) | (i << 16); };
    auto pixel = [&](int x, int y) {
        ZkSurface* s = ZkAutoCapture(top, FALSE);
        uint32_t v = ZkAutoPixel(s, x, y);
        ZkAutoFreeSurface(s);
        return v;
    };
    HDC da = GetDC(a), db = GetDC(b);
    // Fills the buffer with index v and copies its part (x, y, w, h) there.
    auto copy = [&](HDC dc, uint32_t v, int x, int y, int w, int h) {
        back.Fill(v);
        BitBlt(dc, x, y, w, h, back.dc, x, y, SRCCOPY);
    };
    copy(da, 10, 0, 0, 20, 20);
    copy(db, 20, 0, 0, 20, 20);
    back.Fill(30);  // neither window shows this
    EXPECT_EQ(pixel(5, 5), grey(10));
    EXPECT_EQ(pixel(25, 5), grey(20));

    // A part copied again, then a whole copy and drawing over part of it.
    copy(da, 40, 0, 0, 20, 20);
    copy(da, 50, 2, 2, 3, 3);
    back.Fill(60);
    EXPECT_EQ(pixel(3, 3), grey(50));
    EXPECT_EQ(pixel(10, 10), grey(40));
    copy(db, 70, 0, 0, 20, 20);
    RECT bar = {0, 0, 20, 2};
    FillRect(db, &bar, (HBRUSH)GetStockObject(BLACK_BRUSH));
    back.Fill(80);
    EXPECT_EQ(pixel(25, 1), 0x000000u);
    EXPECT_EQ(pixel(25, 5), grey(70));

    // A copy reaching past a waiting one partly: both show.
    copy(da, 90, 0, 0, 10, 10);
    copy(da, 100, 5, 5, 10, 10);
    back.Fill(110);
    EXPECT_EQ(pixel(1, 1), grey(90));
    EXPECT_EQ(pixel(7, 7), grey(100));
    EXPECT_EQ(pixel(12, 12), grey(100));
    EXPECT_EQ(pixel(17, 17), grey(40));

    // Scrolling moves what the copy put there; reading through GetPixel sees it.
    copy(db, 120, 0, 0, 20, 20);
    copy(db, 0, 0, 10, 20, 10);
    ScrollWindow(b, 0, -10, nullptr, nullptr);
    EXPECT_EQ(pixel(25, 5), grey(0));
    EXPECT_EQ(GetPixel(db, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(da, 1, 1), RGB(90, 90, 90));
    ReleaseDC(a, da);
    ReleaseDC(b, db);
    DestroyWindow(top);
    UnregisterClass("GdiCopyTest", nullptr);
}

// Overlapping windows draw as they are stacked, whatever the order of
// their drawing: a clip-siblings window leaves the siblings above it alone,
// a clip-children window its children; the mouse goes to the window on top
// at a point, and a window hidden or disabled takes none.
TEST(GdiWindow, StackedWindowsLeaveTheOnesAboveAlone) {
    ZkAutoReset();
    WNDCLASS wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiStackTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindowEx(0, "GdiStackTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    HWND parent = CreateWindowEx(0, "GdiStackTest", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200,
                                 100, top, nullptr, nullptr, nullptr);
    // b is made after a: it lies above a.
    HWND a = CreateWindowEx(0, "GdiStackTest", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 50,
                            parent, nullptr, nullptr, nullptr);
    HWND b = CreateWindowEx(0, "GdiStackTest", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 60, 30, 100, 60,
                            parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent && a && b);
    auto fill = [](HWND h, COLORREF c) {
        HDC dc = GetDC(h);
        RECT all = {-500, -500, 500, 500};
        HBRUSH br = CreateSolidBrush(c);
        FillRect(dc, &all, br);
        DeleteObject(br);
        ReleaseDC(h, dc);
    };
    auto pixel = [&](int x, int y) {
        ZkSurface* s = ZkAutoCapture(top, FALSE);
        uint32_t v = ZkAutoPixel(s, x, y);
        ZkAutoFreeSurface(s);
        return v;
    };
    fill(b, RGB(0, 0, 255));
    fill(a, RGB(255, 0, 0));
    fill(parent, RGB(0, 255, 0));
    EXPECT_EQ(pixel(20, 20), 0xFF0000u);  // a alone
    EXPECT_EQ(pixel(80, 40), 0x0000FFu);  // under b
    EXPECT_EQ(pixel(150, 80), 0x0000FFu);
    EXPECT_EQ(pixel(5, 5), 0x00FF00u);    // the parent around them
    EXPECT_EQ(pixel(180, 20), 0x00FF00u);

    // Lines, an inverting line and copies from bitmaps (8 and 32 bits)
    // drawn in a across b stop at b.
    HDC da = GetDC(a);
    MoveToEx(da, 0, 35, nullptr);
    LineTo(da, 100, 35);
    SetROP2(da, R2_NOT);
    MoveToEx(da, 0, 36, nullptr);
    LineTo(da, 100, 36);
    SetROP2(da, R2_COPYPEN);
    TestPic grey(100, 50, 8), deep(100, 50, 32);
    grey.Fill(40);
    BitBlt(da, 0, 20, 100, 10, grey.dc, 0, 0, SRCCOPY);
    deep.Fill(0x123456);
    BitBlt(da, 0, 40, 100, 10, deep.dc, 0, 0, SRCCOPY);
    ReleaseDC(a, da);
    EXPECT_EQ(pixel(20, 45), 0x000000u);
    EXPECT_EQ(pixel(20, 46), 0x00FFFFu);  // red inverted
    EXPECT_EQ(pixel(80, 45), 0x0000FFu);
    EXPECT_EQ(pixel(80, 46), 0x0000FFu);
    EXPECT_EQ(pixel(20, 35), 0x282828u);
    EXPECT_EQ(pixel(80, 35), 0x0000FFu);
    EXPECT_EQ(pixel(20, 55), 0x123456u);
    EXPECT_EQ(pixel(80, 55), 0x0000FFu);

    POINT over = {80, 40};
    EXPECT_EQ(WindowFromPoint(over), b);
    // Put at the bottom, b is drawn over by a and gives it the mouse.
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
    EXPECT_EQ(WindowFromPoint(over), a);
    fill(a, RGB(255, 0, 0));
    fill(b, RGB(0, 0, 255));
    EXPECT_EQ(pixel(80, 40), 0xFF0000u);
    EXPECT_EQ(pixel(150, 80), 0x0000FFu);
    BringWindowToTop(b);
    EXPECT_EQ(WindowFromPoint(over), b);
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(over), a);
    EnableWindow(a, FALSE);
    EXPECT_EQ(WindowFromPoint(over), parent);
    DestroyWindow(top);
    UnregisterClass("GdiStackTest", nullptr);
}

// Reading the screen composes a picture of it for the call; calls that
// only read (a pixel, the nearest colour, the clip box, a copy out of the
// screen) give it back, so a long session reading the screen does not grow.
TEST(GdiWindow, ReadingTheScreenKeepsNoPicture) {
    ZkAutoReset();
    WNDCLASS wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "GdiScreenReadTest";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindowEx(0, "GdiScreenReadTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    HDC tdc = GetDC(top);
    RECT all = {0, 0, 100, 80};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(tdc, &all, red);
    ReleaseDC(top, tdc);
    TestPic pic(8, 8, 32);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    auto in_use = [] {
        struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // Warm up once, then many reads: each would keep a whole-screen
    // picture (several megabytes) if it were not given back.
    EXPECT_EQ(GetPixel(screen, 5, 5), RGB(255, 0, 0));
    const size_t before = in_use();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(GetPixel(screen, 5, 5), RGB(255, 0, 0));
        EXPECT_EQ(GetNearestColor(screen, RGB(1, 2, 3)), RGB(1, 2, 3));
        RECT box;
        EXPECT_EQ(GetClipBox(screen, &box), SIMPLEREGION);
        EXPECT_TRUE(BitBlt(pic.dc, 0, 0, 8, 8, screen, 0, 0, SRCCOPY));
    }
    EXPECT_LT(in_use(), before + (size_t)(1 << 20));
    EXPECT_EQ(pic.At(3, 3), 0x00FF0000u);
    ReleaseDC(nullptr, screen);
    DeleteObject(red);
    DestroyWindow(top);
    UnregisterClass("GdiScreenReadTest", nullptr);
}

}  // namespace gdi_window_test

// Window device contexts draw into the top-level window's picture at the
// window's client origin, clipped to what of the client area is visible.
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "platform/win.h"

#include <gtest/gtest.h>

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

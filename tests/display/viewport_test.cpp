// Viewports with real (headless) windows: the list, destruction, the active
// viewport, the back buffer with its blit, and the picture and clipboard
// exchanges that need the window system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"

namespace viewport_test {

namespace {

// Stands in for the viewport window procedure: destroying the window
// destroys its record.
LRESULT TestViewportProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        for (Viewport* vp = FirstViewport; vp; vp = vp->next)
            if (vp->hwnd == hwnd) {
                DestroyViewport(vp);
                break;
            }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

class Viewports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh window system: the viewport class is this test's own.
        ZkAutoReset();
        char name[64];
        GetViewportClassName(name, sizeof name);
        WNDCLASS wc = {};
        wc.lpfnWndProc = TestViewportProc;
        wc.cbWndExtra = sizeof(void*);
        wc.hInstance = AppInstance;
        wc.lpszClassName = name;
        RegisterClass(&wc);  // the first test registers it
        WNDCLASS cc = {};
        cc.lpfnWndProc = DefWindowProc;
        cc.hInstance = AppInstance;
        cc.lpszClassName = "Test Viewport Container";
        RegisterClass(&cc);
        ViewportContainer = CreateWindowEx(0, "Test Viewport Container", "", WS_OVERLAPPEDWINDOW,
                                           0, 0, 400, 300, nullptr, nullptr, AppInstance, nullptr);
        ASSERT_NE(ViewportContainer, nullptr);
        ShowWindow(ViewportContainer, SW_SHOWNORMAL);
        ASSERT_EQ(FirstViewport, nullptr);
    }
    void TearDown() override
    {
        DestroyAllViewports();
        EXPECT_EQ(FirstViewport, nullptr);
        DestroyWindow(ViewportContainer);
        ViewportContainer = nullptr;
    }
};

}  // namespace

TEST_F(Viewports, ListOrderAndDestruction)
{
    Viewport* first = CreateViewport();
    Viewport* second = CreateViewport();
    Viewport* third = CreateViewport();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(FirstViewport, third);
    EXPECT_EQ(third->next, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(third->prev, nullptr);
    EXPECT_EQ(first->prev, second);
    EXPECT_EQ(CountViewports(), 3);
    EXPECT_EQ(GetLastViewport(), first);
    // The window's extra data leads back to the record: a full pointer.
    EXPECT_EQ(GetWindowLongPtr(second->hwnd, 0), LONG_PTR(second));

    // Defaults of a new viewport.
    EXPECT_EQ(first->projection, PARALLEL);
    EXPECT_EQ(first->viewplanesize, 16.0);
    EXPECT_EQ(first->cameradist, 100.0);
    EXPECT_EQ(first->gridlines, 70);
    EXPECT_EQ(first->gridmajor, 5);
    EXPECT_EQ(first->numviewundo, 20);
    EXPECT_EQ(first->right, 0.5);
    EXPECT_EQ(first->cplane.y[1], 1.0);
    EXPECT_EQ(first->clipdist, 1e-5);
    EXPECT_EQ(first->width, 0);
    EXPECT_EQ(first->dibsection, nullptr);

    SetActiveViewport(second);
    EXPECT_EQ(ActiveViewport, second);
    SetActiveViewport(nullptr);
    EXPECT_EQ(ActiveViewport, second);
    DestroyWindow(second->hwnd);  // the middle one: the others relink
    EXPECT_EQ(ActiveViewport, nullptr);
    EXPECT_EQ(FirstViewport, third);
    EXPECT_EQ(third->next, first);
    EXPECT_EQ(first->prev, third);
    DestroyWindow(third->hwnd);  // the head: the list starts at the next
    EXPECT_EQ(FirstViewport, first);
    EXPECT_EQ(first->prev, nullptr);
    EXPECT_EQ(CountViewports(), 1);
}

TEST_F(Viewports, PlanViewAndCopiedSettings)
{
    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    vp->camera[2] = 100.0;
    EXPECT_EQ(IsPlanView(vp), 1);
    vp->camera[1] = -1.0;  // a slight tilt
    EXPECT_EQ(IsPlanView(vp), 0);
    std::memcpy(vp->camera, vp->target, sizeof vp->camera);
    EXPECT_EQ(IsPlanView(vp), 0);

    Viewport copy = {};
    vp->Angle2 = 0.5;
    vp->gridspacing = 2.5;
    vp->showgridaxes = 0;
    EXPECT_EQ(CopyViewSettings(&copy, vp), &copy);
    EXPECT_EQ(copy.Angle2, 0.5);
    EXPECT_EQ(copy.gridspacing, 2.5);
    EXPECT_EQ(copy.showgridaxes, 0);
    EXPECT_EQ(copy.viewplanesize, 16.0);
    EXPECT_EQ(copy.clipdist, 0.001);
    EXPECT_EQ(copy.hwnd, nullptr);
}

// A window 101 pixels wide gets rows of 104 bytes; drawing in the back
// buffer and blitting shows the colours on the window with row 0 at the
// bottom.
TEST_F(Viewports, BackBufferAndBlit)
{
    // Each blit lands at once, as with a display (the back buffer here is
    // not the window's size, which a paint would refuse).
    ZkAutoSetPaintsWait(FALSE);
    DisplayBitDepth = 24;
    PaletteBase = 10;
    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    MoveWindow(vp->hwnd, 0, 0, 200, 200, FALSE);
    ShowWindow(vp->hwnd, SW_SHOWNORMAL);
    RECT client;
    GetClientRect(vp->hwnd, &client);
    vp->width = 101;
    vp->height = 50;
    ASSERT_EQ(CreateBackBuffer(vp), 1);
    EXPECT_EQ(vp->stride, 104);
    EXPECT_EQ(vp->zbwidth, 104);
    EXPECT_EQ(vp->zbheight, 50);
    EXPECT_EQ(vp->zbstride, 208);
    EXPECT_EQ(vp->imagesize, 104 * 50);
    EXPECT_EQ(vp->dibheader->biWidth, 104);
    EXPECT_EQ(vp->dibheader->biBitCount, 8);
    ASSERT_NE(vp->bits, nullptr);
    EXPECT_EQ(vp->rows[7], vp->bits + 7 * 104);

    std::memset(vp->bits, RgbToPaletteIndex(255, 0, 0), size_t(vp->imagesize));
    SetDrawViewport(vp);
    SetDrawColor(RgbToPaletteIndex(0, 0, 255));
    const ScreenSegment bottom = {0, 0, 100, 0};
    DrawDibLine(&bottom);
    vp->showworldaxes = 0;
    BlitViewport(vp, nullptr);
    EXPECT_EQ(GetPixel(vp->hdc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 10, 49), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(vp->hdc, 10, 48), RGB(255, 0, 0));

    // A disabled viewport and an empty rectangle are not blitted.
    std::memset(vp->bits, RgbToPaletteIndex(0, 255, 0), size_t(vp->imagesize));
    const RECT none = {5, 5, 5, 40};
    BlitViewport(vp, &none);
    vp->disabled = 1;
    BlitViewport(vp, nullptr);
    EXPECT_EQ(GetPixel(vp->hdc, 10, 10), RGB(255, 0, 0));
    vp->disabled = 0;
    const RECT part = {0, 0, 20, 20};
    BlitViewport(vp, &part);
    EXPECT_EQ(GetPixel(vp->hdc, 10, 10), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 30, 30), RGB(255, 0, 0));

    // Resizing rebuilds the buffer; a size of zero leaves none.
    vp->width = 2560;
    vp->height = 8;
    ASSERT_EQ(CreateBackBuffer(vp), 1);
    EXPECT_EQ(vp->stride, 2560);
    vp->width = 0;
    ASSERT_EQ(CreateBackBuffer(vp), 1);
    EXPECT_EQ(vp->dibsection, nullptr);
    EXPECT_EQ(vp->bits, nullptr);
    EXPECT_EQ(vp->rows, nullptr);
}

TEST_F(Viewports, DepthBufferPicture)
{
    ActiveViewport = nullptr;
    EXPECT_EQ(ShowZBuffer(), 0);
    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(MakeZBufferImage(vp), nullptr);
    vp->width = 4;
    vp->height = 2;
    ASSERT_EQ(CreateBackBuffer(vp), 1);
    const uint16_t depths[4] = {0, 32767, 65535, 16384};
    std::memcpy(vp->zbuffer + 4, depths, sizeof depths);  // row 1
    DIB* pic = MakeZBufferImage(vp);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(GetDIBWidth(pic), 4);
    EXPECT_EQ(GetDIBBitCount(pic), 24);
    const uint8_t want[4] = {255, 0, 1, 128};
    for (int x = 0; x < 4; x++) {
        uint8_t r = 0, g = 0, b = 0;
        GetDIBPixel(pic, x, 1, &r, &g, &b);
        EXPECT_EQ(r, want[x]) << x;
        EXPECT_EQ(b, want[x]);
    }
    std::free(pic);
}

TEST_F(Viewports, ClipboardRoundTripAndBadBlocks)
{
    DIB* d = CreateDIB(5, 3, 24);
    ASSERT_NE(d, nullptr);
    FillDIB24(d, 1, 2, 3);
    SetDIBPixel24(d, 4, 2, 9, 8, 7);
    CopyDIBToClipboard(d);
    DIB* back = PasteDIBFromClipboard();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, d, size_t(GetDIBTotalSize(d))), 0);
    std::free(back);

    // A block from another program whose header claims more than it holds.
    d->biHeight = 300;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 40 + 48);
    std::memcpy(GlobalLock(mem), d, 40 + 48);
    GlobalUnlock(mem);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_DIB, mem);
    CloseClipboard();
    EXPECT_EQ(PasteDIBFromClipboard(), nullptr);
    std::free(d);
}

TEST_F(Viewports, DeviceBitmapsRoundTrip)
{
    DIB* d = CreateDIB(6, 4, 24);
    ASSERT_NE(d, nullptr);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++)
            SetDIBPixel24(d, x, y, uint8_t(40 * x), uint8_t(60 * y), 200);
    HBITMAP bmp = DIBToBitmap(d, nullptr);
    ASSERT_NE(bmp, nullptr);
    DIB* back = BitmapToDIB(bmp, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetDIBWidth(back), 6);
    EXPECT_EQ(GetDIBHeight(back), 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) {
            uint8_t r = 0, g = 0, b = 0;
            ASSERT_EQ(GetDIBPixel(back, x, y, &r, &g, &b), 1);
            EXPECT_EQ(r, 40 * x);
            EXPECT_EQ(g, 60 * y);
            EXPECT_EQ(b, 200);
        }
    std::free(back);
    DeleteObject(bmp);
    std::free(d);
    EXPECT_EQ(DIBToBitmap(nullptr, nullptr), nullptr);
    EXPECT_EQ(BitmapToDIB(nullptr, nullptr), nullptr);
}

// The commands answer 0 without an active viewport and print their timings
// in the fixed formats; a paint with no back buffer is reported.
TEST_F(Viewports, CommandsAndPaint)
{
    ActiveViewport = nullptr;
    EXPECT_EQ(TestBlitSpeed(), 0);
    EXPECT_EQ(TestRegenSpeed(), 0);

    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    MoveWindow(vp->hwnd, 0, 0, 60, 60, FALSE);
    ShowWindow(vp->hwnd, SW_SHOWNORMAL);
    RECT client;
    GetClientRect(vp->hwnd, &client);
    vp->width = client.right;
    vp->height = client.bottom;
    vp->showworldaxes = 0;
    SetActiveViewport(vp);
    testing::internal::CaptureStdout();
    EXPECT_EQ(TestBlitSpeed(), 1);
    InvalidateRect(vp->hwnd, nullptr, FALSE);
    PaintViewport(vp);  // the window's size matches, but there is no buffer
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Time to FlushViewport() 100 times = "), std::string::npos) << out;
    EXPECT_NE(out.find("Time to PrepBlitViewport() 100 times = "), std::string::npos);
    EXPECT_NE(out.find("Time to BlitViewport(NULL) 100 times = "), std::string::npos);
    EXPECT_NE(out.find("Error - bitmap is NULL\n"), std::string::npos);
}

// Destroying the maximised viewport takes the restore button off the menu
// bar; the other items stay.
TEST_F(Viewports, DestroyingTheMaximisedViewportRemovesTheRestoreItem)
{
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 101, "&File");
    AppendMenu(bar, MF_STRING, 999, "Restore");
    HWND saved = MainWindow;
    MainWindow = ViewportContainer;
    ASSERT_TRUE(SetMenu(MainWindow, bar));
    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    MaximizedViewport = vp;
    DestroyWindow(vp->hwnd);
    EXPECT_EQ(MaximizedViewport, nullptr);
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_NE(GetMenuState(bar, 101, MF_BYCOMMAND), 0xFFFFFFFFu);
    MainWindow = saved;
}

}  // namespace viewport_test

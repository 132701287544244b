// vpfixture.h: viewports with real (headless) windows for the display
// tests: a container, the program's viewport window procedure and windows
// sized to an exact client area.
#pragma once
#include <gtest/gtest.h>

#include "app/startup.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/win.h"

// The viewport window procedure, except that moves skip the tile snapping
// unless a test asks for it: the tests size windows to exact pixels.
inline bool SnapViewportMoves = false;
inline LRESULT TestViewportProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_WINDOWPOSCHANGING && !SnapViewportMoves)
        return DefWindowProc(hwnd, msg, wp, lp);
    return ViewportWndProc(hwnd, msg, wp, lp);
}

// The zoom, pan and rotate settings at their start values.
inline void ResetNavigationSettings()
{
    ZoomInFactor = 0.9, ZoomOutFactor = 1 / 0.9, ZoomOutIsInverse = 1;
    ZoomExtentsBorder = 1.1, ZoomExtentsPerspBorder = 0.9;
    PanMode = 0, PanDistance = 3, PanFactor = 0.25, PanReverse = 0;
    RotateMode = 0, RotateReverse = 0, RotateStopAtPoles = 1, RotateAbout = 0;
    RotateStep = 3.14159265358979323846 / 36, RotateDivisions = 60;
}

class ViewportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZkAutoReset();
        SnapViewportMoves = false;
        DisplayBitDepth = 24;
        PaletteBase = 10;
        ResetScreenYSign();
        char name[64];
        GetViewportClassName(name, sizeof name);
        WNDCLASS wc = {};
        wc.lpfnWndProc = TestViewportProc;
        wc.cbWndExtra = sizeof(void*);
        wc.hInstance = AppInstance;
        wc.lpszClassName = name;
        ASSERT_TRUE(RegisterClass(&wc));
        WNDCLASS cc = {};
        cc.lpfnWndProc = DefWindowProc;
        cc.hInstance = AppInstance;
        cc.lpszClassName = "Test Viewport Container";
        ASSERT_TRUE(RegisterClass(&cc));
        ViewportContainer = CreateWindowEx(0, "Test Viewport Container", "", WS_OVERLAPPEDWINDOW,
                                           0, 0, 900, 700, nullptr, nullptr, AppInstance, nullptr);
        ASSERT_NE(ViewportContainer, nullptr);
        ShowWindow(ViewportContainer, SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        DestroyAllViewports();
        DestroyWindow(ViewportContainer);
        ViewportContainer = nullptr;
        ActiveViewport = nullptr;
        ResetScreenYSign();
    }
    // A shown viewport whose client area is w x h, its projection set up
    // (a Top view unless the caller changes the view and sets up again).
    Viewport* MakeViewport(int w, int h)
    {
        Viewport* vp = CreateViewport();
        if (!vp)
            return nullptr;
        vp->showworldaxes = 0;
        SizeClient(vp, w, h);
        ShowWindow(vp->hwnd, SW_SHOWNORMAL);
        SetupViewportProjection(vp);
        return vp;
    }
    // Turns the view into the default perspective (camera 100 above the
    // target, looking down) with the given near distance; 1 when set up.
    static int SetPerspective(Viewport* vp, double clipdist)
    {
        vp->projection = PERSPECTIVE;
        vp->viewplanesize = 0.12;
        vp->clipdist = clipdist;
        return SetupViewportProjection(vp);
    }
    static void SizeClient(Viewport* vp, int w, int h)
    {
        MoveWindow(vp->hwnd, 0, 0, w + 100, h + 100, FALSE);
        RECT c;
        GetClientRect(vp->hwnd, &c);
        MoveWindow(vp->hwnd, 0, 0, w + 100 + (w - c.right), h + 100 + (h - c.bottom), FALSE);
    }
};

// One 200 x 100 Top view, active, with the navigation settings at their
// start values.
class NavigationTest : public ViewportTest {
protected:
    Viewport* vp = nullptr;
    void SetUp() override
    {
        ViewportTest::SetUp();
        ResetNavigationSettings();
        vp = MakeViewport(200, 100);
        ASSERT_NE(vp, nullptr);
        SetActiveViewport(vp);
    }
    // Views on the view-undo stack.
    int Pushed() const
    {
        int n = 0;
        for (int i = 0; i < vp->numviewundo; i++)
            n += vp->viewundo[i].valid;
        return n;
    }
};

// vpfixture.h: viewports with real (headless) windows for the display
// tests: a container, the program's viewport window procedure and windows
// sized to an exact client area.
#pragma once
#include <gtest/gtest.h>

#include "display/display.h"
#include "platform/automation.h"
#include "platform/win.h"

class ViewportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZkAutoReset();
        DisplayBitDepth = 24;
        PaletteBase = 10;
        ResetScreenYSign();
        char name[64];
        GetViewportClassName(name, sizeof name);
        WNDCLASS wc = {};
        wc.lpfnWndProc = ViewportWndProc;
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

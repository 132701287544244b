// nk_scene_fixture.h: the kernel-object scene class registered over real
// (headless) viewports, with small kernel curves to put into the scene.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/displaynode.h"
#include "display/vpfixture.h"
#include "files/files.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_topo_fixture.h"

// A cubic Bezier span in the plane z = 0 (dim 3), or its 2-D shadow.
inline NK_SPLINE* CubicSpline(int dim)
{
    std::vector<double> pts;
    const double P[4][3] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    // Only the first dim coordinates of each point are copied, so dim 2 drops z and gives 8
    // numbers instead of 12.
    for (const auto& p : P)
        pts.insert(pts.end(), p, p + dim);
    // Four points of degree 3 take 4 + 3 - 1 = 6 knots, so each end knot appears three times.
    return MakeSpline(dim, 3, 0, 0, {0, 0, 0, 1, 1, 1}, pts);
}

// The parameter runs from 0 to 1 whatever the length: LineSpline(2, 6) is at x = 4 for 0.5.
inline NK_SPLINE* LineSpline(double x0, double x1)
{
    return MakeSpline(3, 1, 0, 0, {0, 1}, {x0, 0, 0, x1, 0, 0});
}

inline DisplayNode* Root(Header* h)
{
    return static_cast<DisplayNode*>(h->display);
}

// Counts direct children only, by following the sibling links; n must not be null.
inline int Children(DisplayNode* n)
{
    int k = 0;
    for (DisplayNode* c = n->child; c; c = c->next)
        ++k;
    return k;
}

class NkScene : public ViewportTest {
protected:
    void SetUp() override
    {
        ViewportTest::SetUp();
        NkStart();
        ASSERT_TRUE(CreateClassTable());
        // Stored globally because the slot setup below and Class() both index by it.
        NkObjectClassIndex = NextClassIndex();
        SetNkObjectClassSlots(NkObjectClassIndex);
        InstallDisplayHooks();
        InitLayers();
        CheckLayers();
        InitUndoStacks();
        NumUndo = NumRedo = 5;
        InitUndoRecord(&CommandUndoRecord);
        ConstantParameterDensity = 1;
        BackgroundIndex = RgbToPaletteIndex(0, 0, 0);
        SelectColorIndex = RgbToPaletteIndex(255, 255, 0);
        // Layer 0 becomes pure red, distinct from the black background and yellow selection
        // colours set above.
        LayerRecord* l = (LayerRecord*)GetListItem(&Layers, 0);
        l->red = 255, l->green = 0, l->blue = 0;
    }
    void TearDown() override
    {
        FreeAllHeaders();
        FreeUndoStacks();
        BeginCommandRecord();
        FreeList(&CommandUndoRecord.active);
        FreeList(&CommandUndoRecord.undone);
        FreeClassTable();
        FreeLayers();
        // From here until the next SetUp, Class() has no valid entry to return.
        NkObjectClassIndex = -1;
        ConstantParameterDensity = 1;
        ViewportTest::TearDown();
    }
    static const ClassRecord& Class() { return ClassTable[NkObjectClassIndex]; }
    // Captures must not nest, so fn may not start a stdout capture itself.
    static std::string Captured(void (*fn)(void*), void* arg)
    {
        testing::internal::CaptureStdout();
        fn(arg);
        return testing::internal::GetCapturedStdout();
    }
    static void ClearBuffer(Viewport* vp)
    {
        // memset works in bytes, so the palette index has to fit in one.
        memset(vp->bits, BackgroundIndex, (size_t)vp->imagesize);
    }
    // The back-buffer pixel under a world point.
    static int PixelAt(Viewport* vp, const double* P, int drow = 0)
    {
        double s[2];
        if (!ProjectWorldPoint(P, s, vp))
            return -1;
        // Adding 0.5 before truncation rounds to the nearest pixel, 10.6 to 11; drow then shifts
        // by whole rows.
        const int x = (int)(s[0] + 0.5), row = (int)(s[1] + 0.5) + drow;
        return vp->rows[row][x];
    }
};


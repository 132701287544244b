// The button bitmap editor: its layout, the pen, bucket and line in the
// zoomed grid, the palette and tool windows, Clear, Undo and the zoom,
// checked on the strip and on the drawing area's pixels.
#include "toolbox_fixture.h"

#include <vector>

namespace bmpeditor_test {

using zktest::PictureFixture;

namespace {

struct Editor : PictureFixture {
    static void Click(HWND w, int x, int y, int which = ZK_LEFT) {
        ZkAutoClick(w, x, y, which, 0);
        ZkAutoPump();
    }
};

TEST_F(Editor, LayoutFollowsZoomAndPictureSize) {
    Then([] {
        RECT d = Rect(EditorDrawWindow), dlg = Rect(EditorDialog);
        EXPECT_EQ(d.right - d.left, 361);
        EXPECT_EQ(d.bottom - d.top, 361);
        EXPECT_EQ(dlg.right - dlg.left, 448);
        RECT pal = Rect(EditorPaletteWindow);
        EXPECT_EQ(pal.right - pal.left, 52);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(EditorDialog, 901)));
        // The preview at the right column's top, at actual size.
        RECT p = Rect(GetDlgItem(EditorDialog, 101));
        EXPECT_EQ(p.left - d.left, 361 + 15);
        EXPECT_EQ(p.right - p.left, 24);
    });
    OpenEditor();
}

TEST_F(Editor, PenPaintsWithEitherButton) {
    Then([this] {
        Click(EditorDrawWindow, 16, 16);
        EXPECT_EQ(At(1, 1), 0xFFFFFFu);
        ZkSurface* s = ZkAutoCapture(EditorDrawWindow, FALSE);
        EXPECT_EQ(ZkAutoPixel(s, 16, 16), 0xFFFFFFu);
        EXPECT_EQ(ZkAutoPixel(s, 29, 29), 0xFFFFFFu);
        EXPECT_EQ(ZkAutoPixel(s, 15, 16), 0u);   // the grid line
        EXPECT_EQ(ZkAutoPixel(s, 30, 16), 0u);
        EXPECT_EQ(ZkAutoPixel(s, 31, 16), 0x0000FFu);
        ZkAutoFreeSurface(s);
        // The grid line belongs to the square on its left; the border to column 0.
        Click(EditorDrawWindow, 15, 16);
        EXPECT_EQ(At(0, 1), 0xFFFFFFu);
        Click(EditorDrawWindow, 0, 0);
        EXPECT_EQ(At(0, 0), 0xFFFFFFu);
        Click(EditorDrawWindow, 16, 16, ZK_RIGHT);
        EXPECT_EQ(At(1, 1), 0u);
        // A drag sets the pixels under the reported moves, clamped at the edge.
        ZkAutoMouseDown(EditorDrawWindow, 50, 50, ZK_LEFT, 0);
        ZkAutoPump();  // the press takes the capture before the moves are sent
        ZkAutoMouseMove(EditorDrawWindow, 140, 50, MK_LBUTTON);
        ZkAutoMouseMove(EditorDrawWindow, 400, 50, MK_LBUTTON);
        ZkAutoMouseUp(EditorDrawWindow, 400, 50, ZK_LEFT, 0);
        ZkAutoPump();
        EXPECT_EQ(At(3, 3), 0xFFFFFFu);
        EXPECT_EQ(At(9, 3), 0xFFFFFFu);
        EXPECT_EQ(At(5, 3), 0x0000FFu);  // a fast move leaves gaps
        EXPECT_EQ(At(23, 3), 0xFFFFFFu);
    });
    OpenEditor();
    // The toolbox shows the new picture when next painted: pixel (0, 0) of
    // the second cell.
    InvalidateRect(main->window, nullptr, TRUE);
    ZkAutoPump();
    EXPECT_EQ(Pixel(main->window, 30, 18), 0xFFFFFFu);
}

TEST_F(Editor, ClearUndoAndRedo) {
    Then([this] {
        EXPECT_FALSE(ZkAutoChooseMenu(EditorDialog, "Edit/Undo"));  // greyed at first
        EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "Edit/Clear"));
        ZkAutoPump();
        for (int y = 0; y < 24; y += 23)
            for (int x = 0; x < 24; x += 23) EXPECT_EQ(At(x, y), 0u);
        EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "Edit/Undo"));
        ZkAutoPump();
        EXPECT_EQ(At(5, 5), 0x0000FFu);
        EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "Edit/Undo"));
        ZkAutoPump();
        EXPECT_EQ(At(5, 5), 0u);
        // The drawing area shows it too.
        ZkSurface* s = ZkAutoCapture(EditorDrawWindow, FALSE);
        EXPECT_EQ(ZkAutoPixel(s, 80, 80), 0u);
        ZkAutoFreeSurface(s);
    });
    OpenEditor();
}

TEST_F(Editor, ZoomStepsByTwoDownToTwo) {
    Then([] {
        const int out[] = {13, 11, 9, 7, 5, 3, 2, 2};
        for (int z : out) {
            EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "View/Zoom Out"));
            ZkAutoPump();
            EXPECT_EQ(ZoomFactor, z);
        }
        EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "View/Zoom In"));
        ZkAutoPump();
        EXPECT_EQ(ZoomFactor, 4);
        RECT d = Rect(EditorDrawWindow);
        EXPECT_EQ(d.right - d.left, 24 * 4 + 1);
    });
    OpenEditor();
    EXPECT_EQ(ZoomFactor, 4);  // kept for the next opening
}

TEST_F(Editor, PaletteAndToolClicks) {
    Then([this] {
        Click(EditorPaletteWindow, 30, 30);
        EXPECT_EQ(LeftColor, 15);
        Click(EditorPaletteWindow, 30, 50);
        EXPECT_EQ(LeftColor, 8);
        Click(EditorPaletteWindow, 10, 70, ZK_RIGHT);
        EXPECT_EQ(RightColor, 1);
        Click(EditorDrawWindow, 16, 16);
        EXPECT_EQ(At(1, 1), 0x808080u);
        // The swatch of the left colour shows it.
        EXPECT_EQ(Pixel(EditorPaletteWindow, 15, 15), 0x808080u);
        const struct { int x, y, tool; } tools[] = {{40, 10, 1}, {10, 40, 2}, {40, 40, 2}, {10, 10, 0}};
        for (auto t : tools) {
            Click(EditorToolWindow, t.x, t.y);
            EXPECT_EQ(EditorTool, t.tool) << t.x << "," << t.y;
        }
    });
    OpenEditor();
    EXPECT_EQ(EditorTool, 0);
}

TEST_F(Editor, BucketFillsTheRegionOfTheSeedColour) {
    Then([this] {
        Click(EditorDrawWindow, 16, 16);  // a white pixel in the blue
        Click(EditorToolWindow, 40, 10);
        Click(EditorDrawWindow, 100, 100, ZK_RIGHT);
        EXPECT_EQ(At(0, 0), 0u);
        EXPECT_EQ(At(23, 23), 0u);
        EXPECT_EQ(At(1, 1), 0xFFFFFFu);
    });
    OpenEditor();
}

// The line runs from the press to the last move's pixel, both ends drawn;
// the rubber line leaves the picture alone until the release.
TEST_F(Editor, LineEndsAtTheLastMove) {
    Then([this] {
        Click(EditorToolWindow, 10, 40);
        ZkAutoMouseDown(EditorDrawWindow, 8, 8, ZK_LEFT, 0);
        ZkAutoMouseMove(EditorDrawWindow, 4 * 15 + 8, 2 * 15 + 8, MK_LBUTTON);
        ZkAutoPump();
        EXPECT_EQ(At(4, 2), 0x0000FFu);
        ZkSurface* s = ZkAutoCapture(EditorDrawWindow, FALSE);
        EXPECT_EQ(ZkAutoPixel(s, 4 * 15 + 8, 2 * 15 + 8), 0xFFFFFFu);
        ZkAutoFreeSurface(s);
        ZkAutoMouseUp(EditorDrawWindow, 10 * 15 + 8, 8 * 15 + 8, ZK_LEFT, 0);
        ZkAutoPump();
        // Both walks: (0,0) (1,1) (2,1) (3,2) one way, (4,2) (3,1) (2,1) (1,0) back.
        const int line[][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 2}};
        for (auto p : line) EXPECT_EQ(At(p[0], p[1]), 0xFFFFFFu) << p[0] << "," << p[1];
        EXPECT_EQ(At(2, 0), 0x0000FFu);
        EXPECT_EQ(At(2, 2), 0x0000FFu);
        EXPECT_EQ(At(10, 8), 0x0000FFu);
    });
    OpenEditor();
}

TEST(EditorLine, WalkFollowsTheDisplayRuleWithoutTheLastPoint) {
    std::vector<std::pair<int, int>> pts;
    auto visit = [](int x, int y, void* ctx) {
        ((std::vector<std::pair<int, int>>*)ctx)->push_back({x, y});
    };
    WalkEditorLine(0, 0, 4, 2, visit, &pts);
    std::vector<std::pair<int, int>> want = {{0, 0}, {1, 1}, {2, 1}, {3, 2}};
    EXPECT_EQ(pts, want);
    pts.clear();
    WalkEditorLine(4, 2, 0, 0, visit, &pts);
    want = {{4, 2}, {3, 1}, {2, 1}, {1, 0}};
    EXPECT_EQ(pts, want);
    pts.clear();
    WalkEditorLine(3, 3, 3, 3, visit, &pts);
    EXPECT_TRUE(pts.empty());
}

}  // namespace

}  // namespace bmpeditor_test

// View undo and redo on a viewport record of 20 slots.
#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"

namespace viewundo_test {

namespace {

struct Views {
    explicit Views(int n) : undo(size_t(n)), redo(size_t(n))
    {
        vp.viewundo = undo.data();
        vp.viewredo = redo.data();
        vp.numviewundo = n;
        vp.projection = PARALLEL;
        vp.viewplanesize = 1.0;
        vp.cameradist = 100.0;
    }
    // A view told apart by its zoom; the other fields follow it.
    void Show(double zoom)
    {
        vp.viewplanesize = zoom;
        vp.target[0] = zoom * 2;
        vp.Angle2 = zoom / 10;
    }
    Viewport vp = {};
    std::vector<ViewRecord> undo, redo;
};

}  // namespace

TEST(ViewUndo, TwentyOneViewsKeepTheLastTwenty)
{
    Views v(20);
    EXPECT_EQ(TryUndoView(&v.vp), 0);  // a new viewport has nothing to undo
    EXPECT_EQ(v.vp.viewplanesize, 1.0);
    for (int i = 1; i <= 21; i++) {
        v.Show(i);
        EXPECT_EQ(PushViewUndo(&v.vp), 1);
    }
    v.Show(22);
    for (int i = 21; i >= 2; i--) {
        ASSERT_EQ(TryUndoView(&v.vp), 1) << i;
        EXPECT_EQ(v.vp.viewplanesize, double(i));
        EXPECT_EQ(v.vp.target[0], 2.0 * i);
    }
    EXPECT_EQ(TryUndoView(&v.vp), 0);
    EXPECT_EQ(v.vp.viewplanesize, 2.0);
    // The bottom slot is cleared after each undo.
    EXPECT_EQ(v.undo[19].valid, 0);
}

TEST(ViewUndo, RedoRestoresExactlyAndSurvivesNewViews)
{
    Views v(20);
    v.Show(1);
    PushViewUndo(&v.vp);
    v.vp.projection = PERSPECTIVE;
    v.Show(2);
    ASSERT_EQ(UndoView(&v.vp), 1);
    EXPECT_EQ(v.vp.projection, PARALLEL);
    ASSERT_EQ(RedoView(&v.vp), 1);
    EXPECT_EQ(v.vp.projection, PERSPECTIVE);
    EXPECT_EQ(v.vp.viewplanesize, 2.0);
    EXPECT_EQ(v.vp.Angle2, 0.2);

    // Undo, a new zoom (pushing the view it leaves), then redo: the redo
    // brings back the view the undo left, not the zoom.
    ASSERT_EQ(UndoView(&v.vp), 1);
    PushViewUndo(&v.vp);
    v.Show(7);
    ASSERT_EQ(TryRedoView(&v.vp), 1);
    EXPECT_EQ(v.vp.viewplanesize, 2.0);
    EXPECT_EQ(TryRedoView(&v.vp), 0);
    ASSERT_EQ(TryUndoView(&v.vp), 1);
    EXPECT_EQ(v.vp.viewplanesize, 7.0);

    ClearViewUndo(&v.vp);
    ClearViewRedo(&v.vp);
    EXPECT_EQ(UndoView(&v.vp), 0);
    EXPECT_EQ(RedoView(&v.vp), 0);
}

TEST(ViewUndo, ShortStacks)
{
    // Fewer than two slots: nothing is pushed. Two slots: pushes work but
    // the guarded undo refuses.
    Views one(1);
    EXPECT_EQ(PushViewUndo(&one.vp), 0);
    Views two(2);
    EXPECT_EQ(PushViewUndo(&two.vp), 1);
    EXPECT_EQ(TryUndoView(&two.vp), 0);
    EXPECT_EQ(UndoView(&two.vp), 1);
    ActiveViewport = nullptr;
    EXPECT_EQ(UndoActiveView(), 0);
}

}  // namespace viewundo_test

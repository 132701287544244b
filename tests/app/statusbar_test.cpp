// The status bar: the main window's eight panes laid out in groups, texts
// repainted only when they change, groups that do not fit neither drawn
// nor hit, mouse presses reported to the parent; and, in the running
// program, the coordinate panes with their labels.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace statusbar_test {

namespace {

std::vector<std::pair<UINT, LPARAM>> reports;

LRESULT ParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m >= 1125 && m <= 1128) {
        reports.push_back({m, lp});
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

struct Bar : testing::Test {
    static int tag;
    HWND parent = nullptr;
    StatusBar* bar = nullptr;
    HWND win = nullptr;
    int widths[8] = {2, 8, 2, 8, 2, 8, 8, 8};
    int flags[8] = {0, 1, 1, 1, 1, 1, 0, 0};

    void SetUp() override {
        ZkAutoReset();
        reports.clear();
        HINSTANCE inst = (HINSTANCE)&tag;
        ASSERT_TRUE(RegisterStatusBarClass(inst));
        WNDCLASS wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "BarParent";
        RegisterClass(&wc);
        parent = CreateWindowEx(0, "BarParent", "", WS_POPUP, 0, 0, 800, 100, nullptr, nullptr,
                                inst, nullptr);
        ShowWindow(parent, SW_SHOW);
        bar = CreateStatusBar(parent, inst);
        ASSERT_TRUE(bar);
        win = GetStatusBarWindow(bar);
        ASSERT_TRUE(SetStatusPanes(bar, 8, widths, flags));
        MoveWindow(win, 0, 0, 800, GetStatusBarHeightOf(), TRUE);
        ShowWindow(win, SW_SHOW);
        ZkAutoPump();
    }
    void TearDown() override { DestroyWindow(parent); }
    int GetStatusBarHeightOf() {
        StatusBar* keep = TheStatusBar;
        TheStatusBar = bar;
        int h = GetStatusBarHeight();
        TheStatusBar = keep;
        return h;
    }
    RECT Pane(int i) {
        RECT r = {};
        EXPECT_TRUE(GetStatusPaneRect(bar, i, &r));
        return r;
    }
    bool PaneNeedsPaint() {
        RECT r;
        return GetUpdateRect(win, &r, FALSE);
    }
};
int Bar::tag;

// Panes 0 to 5 form one group (no gaps), 6 and 7 stand alone with a gap of
// 3 plus the frame; widths are whole characters.
TEST_F(Bar, Layout) {
    int cw = (Pane(0).right - Pane(0).left + 2) / 2;
    ASSERT_GT(cw, 0);
    EXPECT_EQ(Pane(0).left, 10);
    EXPECT_EQ(Pane(0).right, 10 + 2 * cw - 2);
    for (int i = 1; i < 8; i++) {
        int gap = flags[i] & 1 ? 0 : 4;
        EXPECT_EQ(Pane(i).left, Pane(i - 1).right + 2 + gap) << i;
        EXPECT_EQ(Pane(i).right - Pane(i).left, widths[i] * cw - 2) << i;
        EXPECT_EQ(Pane(i).top, 3) << i;
    }
    int w[8], f[8];
    EXPECT_EQ(GetStatusPaneWidths(bar, 8, w, f), 8);
    const int joined[8] = {2, 3, 3, 3, 3, 1, 0, 0};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(w[i], widths[i]) << i;
        EXPECT_EQ(f[i], joined[i]) << i;
    }
    EXPECT_EQ(GetStatusPaneFlags(bar, 8), -1);
}

TEST_F(Bar, SameTextRepaintsOnce) {
    ZkAutoSetPaintsWait(FALSE);  // the pump paints the pane, as with a display
    char buf[16];
    EXPECT_EQ(SetStatusPaneText(bar, 8, "x"), 0);
    EXPECT_TRUE(SetStatusPaneText(bar, 1, "1.000"));
    EXPECT_TRUE(PaneNeedsPaint());
    ZkAutoPump();
    EXPECT_TRUE(SetStatusPaneText(bar, 1, "1.000"));
    EXPECT_FALSE(PaneNeedsPaint());
    EXPECT_EQ(GetStatusPaneText(bar, 1, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "1.000");
    EXPECT_TRUE(SetStatusPaneText(bar, 1, nullptr));
    EXPECT_FALSE(PaneNeedsPaint());
    EXPECT_EQ(GetStatusPaneText(bar, 1, buf, sizeof buf), 0);

    EXPECT_EQ(SetStatusPaneDimmed(bar, 6, 1), 0);
    EXPECT_TRUE(PaneNeedsPaint());
    ZkAutoPump();
    EXPECT_EQ(SetStatusPaneFlags(bar, 6, -1), 4);  // only reads
    EXPECT_FALSE(PaneNeedsPaint());
}

// A press inside a pane is reported with its index; in a bar too narrow
// for pane 7 that pane is neither hit nor framed.
TEST_F(Bar, NarrowBarHidesGroupsThatDoNotFit) {
    RECT p6 = Pane(6), p7 = Pane(7);
    int y = (p6.top + p6.bottom) / 2;
    ZkAutoClick(win, (p7.left + p7.right) / 2, y, ZK_LEFT, 0);
    ZkAutoPump();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, 1125u);
    EXPECT_EQ(reports[0].second, 7);
    EXPECT_EQ(reports[1].first, 1127u);

    reports.clear();
    int narrow = p7.right - 5;  // pane 7 ends beyond width - right margin
    MoveWindow(win, 0, 0, narrow, GetStatusBarHeightOf(), TRUE);
    ZkAutoPump();
    ZkAutoClick(win, (p7.left + narrow) / 2, y, ZK_LEFT, 0);
    ZkAutoClick(win, (p6.left + p6.right) / 2, y, ZK_RIGHT, 0);
    ZkAutoPump();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, 1126u);
    EXPECT_EQ(reports[0].second, 6);

    // Pane 6's frame is drawn (its left edge in the shadow colour), pane 7's not.
    ZkSurface* s = ZkAutoCapture(win, FALSE);
    uint32_t face = ZkAutoPixel(s, 2, y);
    EXPECT_NE(ZkAutoPixel(s, p6.left - 1, y), face);
    EXPECT_EQ(ZkAutoPixel(s, p7.left - 1, y), face);
    ZkAutoFreeSurface(s);
}

struct Look {
    bool looked = false;
    std::string texts[8];
    int label_pixels = 0;
};

void LookAtStatusBar(void* ctx)
{
    Look* l = (Look*)ctx;
    l->looked = true;
    double p[3] = {1.5, -2, 1000.25};
    ShowCoordinates(p);
    ShowStatusValue(3.14159);
    ZkAutoPump();
    for (int i = 0; i < 8; i++) {
        char buf[64];
        GetStatusPaneText(TheStatusBar, i, buf, sizeof buf);
        l->texts[i] = buf;
    }
    // The label "x" is drawn in dark pixels inside pane 0.
    HWND w = GetStatusBarWindow(TheStatusBar);
    RECT r;
    GetStatusPaneRect(TheStatusBar, 0, &r);
    ZkSurface* s = ZkAutoCapture(w, FALSE);
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) l->label_pixels += ZkAutoPixel(s, x, y) < 0x404040;
    ZkAutoFreeSurface(s);
}

// The running program's status bar shows the labels and the coordinates
// written by point input.
TEST(StatusBarInProgram, CoordinatePanesWithLabels) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    Look look;
    ZkAutoQueueStep(LookAtStatusBar, &look);
    ZkAutoTypeLine("Exit");
    testing::internal::CaptureStdout();
    zktest::RunWinMainInProcess();
    testing::internal::GetCapturedStdout();
    ZkSetProgramFolder(nullptr);
    ASSERT_TRUE(look.looked);
    const char* want[8] = {"x", "1.500", "y", "-2.000", "z", "1000.250", "3.142", ""};
    for (int i = 0; i < 8; i++) EXPECT_EQ(look.texts[i], want[i]) << i;
    EXPECT_GT(look.label_pixels, 3);
}

}  // namespace

}  // namespace statusbar_test

// Regeneration, redraw and the grid, with a small scene class of the
// test's own: line objects that keep a display list per viewport and
// record which class operations ran.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/layers.h"
#include "app/scene.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/gdi.h"
#include "vpfixture.h"

namespace regen_test {

namespace {

struct LineObject {
    Header h;
    WorldSegment seg;
    int color;
    Dlist* lists;
    DWORD draw_delay;  // virtual milliseconds each draw takes
};

std::string Log;

LineObject* Obj(Header* h)
{
    return reinterpret_cast<LineObject*>(h);
}

int DropList(Header* h, Viewport* v)
{
    FreeDlist(&Obj(h)->lists, v);
    return 1;
}

int ResetList(Header* h, Viewport* v)
{
    Dlist* d = GetDlist(&Obj(h)->lists, v, 0, 0);
    if (d)
        d->numlines = 0;
    return 1;
}

int BuildList(Header* h, Viewport* v)
{
    Log += "b";
    Dlist* d = GetDlist(&Obj(h)->lists, v, 0, 0);
    ScreenSegment s;
    int n = 0;
    ProjectSegments(v, &Obj(h)->seg, &s, 1, &n);
    if (d && n == 1)
        AddDlistLine(d, &s);
    return 1;
}

int Draw(Header* h, Viewport* v, InterruptTest)
{
    Log += "d";
    Dlist* d = FindDlist(Obj(h)->lists, v);
    SetDrawColor(Obj(h)->color);
    for (int i = 0; d && i < d->numlines; i++)
        DrawDibLine(&d->lines[i]);
    if (Obj(h)->draw_delay)
        ZkAutoAdvanceClock(Obj(h)->draw_delay);
    return 1;
}

int DrawSelected(Header*, Viewport*, InterruptTest)
{
    Log += "s";
    return 1;
}

int ScreenRectOf(Header* h, Viewport* v, double* r)
{
    Dlist* d = FindDlist(Obj(h)->lists, v);
    r[0] = r[1] = r[2] = r[3] = 0;
    if (!d || d->numlines == 0)
        return 0;
    ScreenRect sr;
    ComputeLinesScreenRect(d->lines, d->numlines, &sr);
    r[0] = sr.x0, r[1] = sr.y0, r[2] = sr.x1, r[3] = sr.y1;
    return 1;
}

int RegisterLineClass(const char* name)
{
    const int i = NextClassIndex();
    ClassRecord& c = ClassTable[i];
    c.name = strdup(name);
    c.drop_dlist = DropList;
    c.reset_dlist = ResetList;
    c.build_dlist = BuildList;
    c.draw = Draw;
    c.draw_selected = DrawSelected;
    c.screen_rect = ScreenRectOf;
    return i;
}

int Index(int r, int g, int b)
{
    return RgbToPaletteIndex(r, g, b);
}

class RegenTest : public ViewportTest {
protected:
    void SetUp() override
    {
        ViewportTest::SetUp();
        ASSERT_TRUE(CreateClassTable());
        line_class = RegisterLineClass("Lines");
        point_class = RegisterLineClass("Point");
        GridColorIndex = Index(255, 0, 255);
        ThickGridColorIndex = Index(0, 0, 255);
        GridXAxisColorIndex = Index(255, 0, 0);
        GridYAxisColorIndex = Index(0, 255, 0);
        BackgroundIndex = Index(0, 0, 0);
        RedrawInterruptMode = 0;
        ClearExtraDraw();
        Log.clear();
    }
    void TearDown() override
    {
        ViewportTest::TearDown();  // drops the objects' lists with the viewports
        for (LineObject* o : objects) {
            FreeDlists(&o->lists);
            delete o;
        }
        FirstHeader = nullptr;
        FreeClassTable();
    }
    LineObject* Add(int cls, double x0, double y0, double x1, double y1, int color)
    {
        auto* o = new LineObject{};
        o->h.class_index = int16_t(cls);
        o->seg = WorldSegment{{x0, y0, 0}, {x1, y1, 0}};
        o->color = color;
        o->h.next = FirstHeader;
        if (FirstHeader)
            FirstHeader->prev = &o->h;
        FirstHeader = &o->h;
        objects.push_back(o);
        return o;
    }
    static uint8_t At(Viewport* vp, int x, int row)
    {
        return vp->rows[row][x];
    }
    std::vector<LineObject*> objects;
    int line_class = -1, point_class = -1;
};

int HookRuns = 0;
void CountHook(Viewport*, void*)
{
    HookRuns++;
}

}  // namespace

// The default grid: 141 lines each way, 29 of them thick (every fifth,
// the centre line included), and the two positive axis lines.
TEST_F(RegenTest, GridGeometry)
{
    Viewport* vp = CreateViewport();
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->nummajorlines, 58);
    EXPECT_EQ(vp->numthinlines, 224);
    const WorldSegment& first = vp->majorlines[0];  // x = -70, along y
    EXPECT_EQ(first.p0[0], -70);
    EXPECT_EQ(first.p0[1], -70);
    EXPECT_EQ(first.p1[1], 70);
    const WorldSegment& firstx = vp->majorlines[29];  // y = -70, along x
    EXPECT_EQ(firstx.p0[1], -70);
    EXPECT_EQ(firstx.p1[0], 70);
    EXPECT_EQ(vp->thinlines[0].p0[0], -69);
    EXPECT_EQ(vp->xaxisline.p1[0], 70);
    EXPECT_EQ(vp->yaxisline.p1[1], 70);
    EXPECT_EQ(vp->cplanenormal[2], 1);

    // A Front plane, spacing 2, 3 sections, every second line thick.
    vp->cplane.y[1] = 0;
    vp->cplane.y[2] = 1;
    vp->gridspacing = 2;
    vp->gridlines = 3;
    vp->gridmajor = 2;
    ASSERT_EQ(BuildViewportGrid(vp), 1);
    EXPECT_EQ(vp->cplanenormal[1], -1);
    EXPECT_EQ(vp->nummajorlines, 6);  // -2, 0, 2 each way
    EXPECT_EQ(vp->numthinlines, 8);   // -3, -1, 1, 3 each way
    EXPECT_EQ(vp->thinlines[0].p0[0], -6);
    EXPECT_EQ(vp->thinlines[0].p0[2], -6);
    EXPECT_EQ(vp->thinlines[0].p1[2], 6);
    EXPECT_EQ(vp->yaxisline.p1[2], 6);
    // A thick frequency that is not positive gives thin lines only.
    vp->gridmajor = 0;
    ASSERT_EQ(BuildViewportGrid(vp), 1);
    EXPECT_EQ(vp->nummajorlines, 0);
    EXPECT_EQ(vp->numthinlines, 14);
}

// A regenerated 200 x 100 Top view: the green y axis on columns 99-100
// from row 49 up, the red x axis on rows 49-50 to the right, the negative
// x half in the thick-grid colour; on the window row r shows at 99 - r.
TEST_F(RegenTest, RegeneratedTopView)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    ASSERT_EQ(RegenViewport(vp), 1);
    const int red = Index(255, 0, 0), green = Index(0, 255, 0), thick = Index(0, 0, 255);
    for (int row = 49; row < 100; row++) {
        EXPECT_EQ(At(vp, 99, row), green) << row;
        EXPECT_EQ(At(vp, 100, row), green) << row;
    }
    for (int x = 101; x < 200; x++) {
        EXPECT_EQ(At(vp, x, 49), red) << x;
        EXPECT_EQ(At(vp, x, 50), red) << x;
    }
    for (int x = 0; x < 99; x++)
        EXPECT_EQ(At(vp, x, 49), thick) << x;
    EXPECT_EQ(At(vp, 99, 48), thick);  // the y = 0 line below the axis
    EXPECT_EQ(At(vp, 103, 30), Index(255, 0, 255));  // the thin line x = 1
    EXPECT_EQ(At(vp, 104, 30), Index(0, 0, 0));
    EXPECT_EQ(At(vp, 104, 19), Index(0, 0, 255));  // y = -10, thick: rows 19 and 20
    EXPECT_EQ(At(vp, 104, 20), Index(0, 0, 255));
    EXPECT_EQ(GetPixel(vp->hdc, 150, 99 - 49), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 99, 99 - 80), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 150, 99 - 51), RGB(0, 0, 0));

    // Without grid and axes only the background is left.
    vp->showgrid = vp->showgridaxes = 0;
    ASSERT_EQ(RegenViewport(vp), 1);
    EXPECT_EQ(At(vp, 99, 60), Index(0, 0, 0));
    EXPECT_EQ(vp->numthinsegs, 0);
    EXPECT_EQ(vp->xaxisvisible, 0);
}

// The passes: points only in the second; the hook after the objects; a
// hidden viewport not at all; a redraw reproduces the regeneration.
TEST_F(RegenTest, PassesAndRedraw)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    Add(point_class, 1, 1, 1, 1, Index(255, 255, 0));
    LineObject* line = Add(line_class, -5, -5, 5, 5, Index(0, 255, 255));
    Add(line_class, -5, 5, 5, -5, Index(255, 255, 0));
    line->h.flags = HEADER_SELECTED;
    HookRuns = 0;
    SetExtraDraw(CountHook, nullptr);
    Log.clear();
    ASSERT_EQ(RegenViewport(vp), 1);
    EXPECT_EQ(Log, "bdbdsss");
    EXPECT_EQ(HookRuns, 1);
    ASSERT_NE(FindDlist(line->lists, vp), nullptr);
    EXPECT_EQ(FindDlist(line->lists, vp)->numlines, 1);

    std::vector<uint8_t> before(vp->bits, vp->bits + vp->imagesize);
    std::memset(vp->bits, 7, size_t(vp->imagesize));
    Log.clear();
    RedrawAllViewports();
    UpdateDisplay();
    // Unselected first (draw, then draw selected), then the selected one.
    EXPECT_EQ(Log, "ddssds");
    EXPECT_EQ(std::memcmp(before.data(), vp->bits, before.size()), 0);

    vp->disabled = 1;
    Log.clear();
    EXPECT_EQ(RegenViewport(vp), 0);
    EXPECT_EQ(Log, "");
    EXPECT_EQ(HookRuns, 1);
}

// Mode 0: a key waiting before the first pass stops the regeneration at
// once; the hook still runs and the key stays queued for its handler.
// Mode 1 does not look at the queue.
TEST_F(RegenTest, InterruptedByAKey)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    Add(line_class, -5, -5, 5, 5, Index(0, 255, 255));
    HookRuns = 0;
    SetExtraDraw(CountHook, nullptr);
    SetFocus(vp->hwnd);
    ZkAutoKey(VK_ESCAPE, 0);
    Log.clear();
    EXPECT_EQ(RegenViewport(vp), 0);
    EXPECT_EQ(Log, "");
    EXPECT_EQ(HookRuns, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(VK_ESCAPE));

    RedrawInterruptMode = 1;
    Log.clear();
    EXPECT_EQ(RegenViewport(vp), 1);
    EXPECT_EQ(Log, "bds");
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
}

// A regeneration that takes longer than a second shows what is done: at
// the hook (before the last blit) the window holds the first two objects,
// blitted once 1000 ms had passed, but not the third.
TEST_F(RegenTest, IntermediateBlit)
{
    // What a display shows while the regeneration goes on: headless, the
    // window is only painted when looked at.
    ZkAutoSetPaintsWait(FALSE);
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    vp->showgrid = vp->showgridaxes = 0;
    struct Seen {
        COLORREF first, third;
    } seen = {};
    // Objects are drawn newest first: a (row 10), b (row 20), c (row 30).
    LineObject* c = Add(line_class, -20, (30 - 49.49) / 3.093125, 20, (30 - 49.49) / 3.093125,
                        Index(0, 0, 255));
    LineObject* b = Add(line_class, -20, (20 - 49.49) / 3.093125, 20, (20 - 49.49) / 3.093125,
                        Index(0, 255, 0));
    LineObject* a = Add(line_class, -20, (10 - 49.49) / 3.093125, 20, (10 - 49.49) / 3.093125,
                        Index(255, 0, 0));
    a->draw_delay = b->draw_delay = c->draw_delay = 600;
    SetExtraDraw(
        [](Viewport* v, void* data) {
            auto* s = static_cast<Seen*>(data);
            s->first = GetPixel(v->hdc, 100, 99 - 10);
            s->third = GetPixel(v->hdc, 100, 99 - 30);
        },
        &seen);
    ASSERT_EQ(RegenViewport(vp), 1);
    EXPECT_EQ(seen.first, RGB(255, 0, 0));
    EXPECT_EQ(seen.third, RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(vp->hdc, 100, 99 - 30), RGB(0, 0, 255));
}

// The three-view layout: list order, active view, titles, placement in the
// container, and each view's grid axes on its window.
TEST_F(RegenTest, ThreeViewLayout)
{
    Make3ViewLayout();
    ASSERT_EQ(CountViewports(), 3);
    Viewport* front = FirstViewport;
    Viewport* persp = front->next;
    Viewport* top = persp->next;
    char title[64];
    GetWindowText(front->hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Front");
    GetWindowText(top->hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Top");
    EXPECT_EQ(ActiveViewport, persp);
    EXPECT_EQ(persp->projection, PERSPECTIVE);
    EXPECT_EQ(front->cplane.y[2], 1.0);

    RECT c, r;
    GetClientRect(ViewportContainer, &c);
    GetWindowRectInParent(top->hwnd, &r);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, -1);
    EXPECT_EQ(r.right, RoundToInt(0.5 * c.right));
    EXPECT_EQ(r.bottom, c.bottom);
    LayoutViewports();
    GetWindowRectInParent(top->hwnd, &r);
    EXPECT_EQ(r.right, RoundToInt(0.5 * c.right) + 1);
    EXPECT_EQ(r.bottom, c.bottom + 1);

    // Each window shows its grid axes through the origin's pixel: red to
    // the right, green up (window rows run downward).
    for (Viewport* vp : {top, front}) {
        double o[2];
        const double origin[3] = {0, 0, 0};
        ProjectWorldPointToWindow(origin, o, vp);
        const int x = int(o[0] + 0.5), y = int(o[1] + 0.5);
        EXPECT_EQ(GetPixel(vp->hdc, x + 20, y), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(vp->hdc, x, y - 20), RGB(0, 255, 0));
        EXPECT_EQ(GetPixel(vp->hdc, x - 20, y), RGB(0, 0, 255));
    }
    int red = 0, green = 0;
    RECT pc;
    GetClientRect(persp->hwnd, &pc);
    for (int y = 0; y < pc.bottom; y++)
        for (int x = 0; x < pc.right; x++) {
            red += GetPixel(persp->hdc, x, y) == RGB(255, 0, 0);
            green += GetPixel(persp->hdc, x, y) == RGB(0, 255, 0);
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
}

// ----- feedback over the picture ---------------------------------------------

namespace {

std::vector<COLORREF> Window(Viewport* vp)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < vp->height; y++)
        for (int x = 0; x < vp->width; x++)
            out.push_back(GetPixel(vp->hdc, x, y));
    return out;
}

int FeedbackCalls = 0;
int StopAtOnce(Viewport* vp, void*)
{
    FeedbackCalls++;
    const WorldSegment s = {{-3, -3, 0}, {3, 3, 0}};
    DrawWorldLine(vp, &s, DRAW_WINDOW);
    return 0;
}

}  // namespace

// Feedback drawn on the window is erased pixel for pixel from the back
// buffer; a callback answering 0 leaves the other viewports alone.
TEST_F(RegenTest, FeedbackAndErase)
{
    // The two views overlap: each blit lands at once, as with a display.
    ZkAutoSetPaintsWait(FALSE);
    Viewport* a = MakeViewport(200, 100);
    Viewport* b = MakeViewport(120, 80);
    ASSERT_TRUE(a && b);
    // a lies over b, where its feedback is drawn.
    BringWindowToTop(a->hwnd);
    RegenAllViewports();
    const std::vector<COLORREF> clean = Window(a);
    FeedbackCalls = 0;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(a->hdc, pen);
    DrawFeedback(a, StopAtOnce, nullptr);
    EXPECT_EQ(FeedbackCalls, 1);
    EXPECT_EQ(b->damaged.right, 0);
    EXPECT_NE(a->damaged.right, 0);
    EXPECT_TRUE(Window(a) != clean);
    EraseFeedback();
    EXPECT_TRUE(Window(a) == clean);
    EXPECT_EQ(a->damaged.right, 0);
    EraseFeedback();  // nothing damaged: one pixel copied, still nothing damaged
    EXPECT_EQ(a->damaged.right, 0);
    EXPECT_EQ(a->damaged.bottom, 0);
    SelectObject(a->hdc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

// Before a drag the selected object leaves the back buffer: its rectangle
// gets the background and the grid again, and an unselected object
// crossing it is drawn again. With nothing selected nothing changes.
TEST_F(RegenTest, EraseRestoreUnderSelection)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    vp->showgrid = 0;
    LineObject* moving = Add(line_class, -5, -3, 5, -3, Index(0, 255, 255));
    Add(line_class, 0, -8, 0, 2, Index(255, 255, 0));  // crosses it
    ASSERT_EQ(RegenViewport(vp), 1);
    const std::vector<uint8_t> before(vp->bits, vp->bits + vp->imagesize);
    EraseRestore();
    EXPECT_TRUE(before == std::vector<uint8_t>(vp->bits, vp->bits + vp->imagesize));

    moving->h.flags = HEADER_SELECTED;
    EraseRestore();
    const int row = int(49.49 - 3 * 3.093125 + 0.5);
    EXPECT_EQ(At(vp, 90, row), Index(0, 0, 0));           // erased
    EXPECT_EQ(At(vp, 99, row), Index(255, 255, 0));       // the crossing line again
    EXPECT_EQ(At(vp, 99, 60), Index(0, 255, 0));          // the y axis untouched
    EXPECT_EQ(At(vp, 99, row + 1), Index(255, 255, 0));
}

// Rectangles beyond the back buffer are refused with a message (on the
// console in a headless run) instead of writing outside it.
TEST_F(RegenTest, EraseRectBounds)
{
    Viewport* vp = MakeViewport(20, 10);
    ASSERT_NE(vp, nullptr);
    std::memset(vp->bits, 1, size_t(vp->imagesize));
    testing::internal::CaptureStdout();
    EraseRect(vp, 0, 0, 20, 2);
    EraseRect(vp, -1, 0, 5, 2);
    EraseRect(vp, 2, 8, 3, 11);
    EraseRect(vp, 2, -1, 3, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Error in EraseRect - x out of bounds\n"
              "Error in EraseRect - x out of bounds\n"
              "Error in EraseRect - y out of bounds\n"
              "Error in EraseRect - y out of bounds\n"
              "Error in EraseRect - y out of bounds\n");
    EXPECT_EQ(At(vp, 2, 9), BackgroundIndex);
    EXPECT_EQ(At(vp, 3, 0), BackgroundIndex);
    EXPECT_EQ(At(vp, 4, 9), 1);
    EXPECT_EQ(At(vp, 0, 1), 1);
}

namespace {

struct DragInput {
    HWND hwnd;
    int x, y;
};

void MoveThere(void* p)
{
    auto* d = static_cast<DragInput*>(p);
    ZkAutoMouseMove(d->hwnd, d->x, d->y, 0);
}

void ClickThere(void* p)
{
    auto* d = static_cast<DragInput*>(p);
    ZkAutoMouseDown(d->hwnd, d->x, d->y, ZK_LEFT, 0);
}

void PressA(void*)
{
    ZkAutoKey('A', 0);
}

}  // namespace

// The rubber band: released at the starting column, mode 2 becomes 1
// (crossing); a letter key cancels and stays first in the queue, and the
// viewport hands it to the main window.
TEST_F(RegenTest, RubberBandRectangle)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    MainWindow = ViewportContainer;
    DragInput move = {vp->hwnd, 140, 70}, click = {vp->hwnd, 100, 80};
    ZkAutoQueueStep(MoveThere, &move);
    ZkAutoQueueStep(ClickThere, &click);
    double corner[2] = {100, 90}, other[2] = {0, 0};
    int mode = 2;
    EXPECT_EQ(DragSelectionRect(vp, corner, other, &mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(corner[0], 100);
    EXPECT_EQ(corner[1], 80);
    EXPECT_EQ(other[0], 100);
    EXPECT_EQ(other[1], 90);
    EXPECT_EQ(GetFocus(), MainWindow);

    ZkAutoQueueStep(PressA, nullptr);
    SetFocus(vp->hwnd);
    EXPECT_EQ(DragSelectionRect(vp, corner, other, &mode), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, WPARAM('A'));
    static UINT main_got = 0;
    WNDCLASS wc = {};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_KEYDOWN) main_got = UINT(wp);
        return DefWindowProc(h, m, wp, lp);
    };
    wc.lpszClassName = "RegenKeyTaker";
    RegisterClass(&wc);
    MainWindow = CreateWindowEx(0, "RegenKeyTaker", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DispatchMessage(&msg);
    EXPECT_EQ(main_got, UINT('A'));
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
}

}  // namespace regen_test

// linetests.cpp: the line-drawing timings of keys F3 to F7: a set of 40000
// short random lines for the active viewport, drawn into its back buffer
// by the three rasterisers or through GDI, each run timed and reported.
#include "display/display.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"

#include <cmath>
#include <cstdlib>

enum { TEST_LINE_COUNT = 40000 };

// The current test set, TEST_LINE_COUNT segments, or null; owned here and
// replaced by every MakeTestLines.
static ScreenSegment* TestLines;

void MakeTestLines(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return;
    free(TestLines);
    TestLines = (ScreenSegment*)calloc(TEST_LINE_COUNT, sizeof(ScreenSegment));
    if (!TestLines) return;
    RECT rc = {};
    GetClientRect(vp->hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    srand(GetTickCount());
    for (int i = 0; i < TEST_LINE_COUNT; i++) {
        ScreenSegment* s = &TestLines[i];
        int x0 = (rand() % 32768) * (w - 1) / 32767;
        int y0 = (rand() % 32768) * (h - 1) / 32767;
        int x1 = (rand() % 32768) * (w - 1) / 32767;
        int y1 = (rand() % 32768) * (h - 1) / 32767;
        // Shorten the line to 20 pixels along its direction when that end
        // still lies inside the window.
        double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
        if (len > 0) dx /= len, dy /= len;
        int u = (int)std::trunc(x0 + 20 * dx), v = (int)std::trunc(y0 + 20 * dy);
        if (u >= 0 && u < w - 1 && v >= 0 && v < h - 1) x1 = u, y1 = v;
        *s = {(int16_t)x0, (int16_t)y0, (int16_t)x1, (int16_t)y1};
    }
}

// The rasterisers do not clip: a set made for a larger window than the
// present back buffer is refused rather than drawn outside it.
static bool TestLinesFit(const Viewport* vp)
{
    if (!vp->bits) return false;
    for (int i = 0; i < TEST_LINE_COUNT; i++) {
        const ScreenSegment& s = TestLines[i];
        if (s.x0 < 0 || s.x1 < 0 || s.y0 < 0 || s.y1 < 0 || s.x0 >= vp->width ||
            s.x1 >= vp->width || s.y0 >= vp->height || s.y1 >= vp->height) {
            ConsolePrint("The test lines do not fit this viewport: press F3 again.\n");
            return false;
        }
    }
    return true;
}

static void TimeDibLines(void (*draw)(const ScreenSegment*), const char* format)
{
    Viewport* vp = ActiveViewport;
    if (!vp || !TestLines || !TestLinesFit(vp)) return;
    SetDrawViewport(vp);
    DWORD start = timeGetTime();
    for (int i = 0; i < TEST_LINE_COUNT; i++) draw(&TestLines[i]);
    ConsolePrint(format, TEST_LINE_COUNT, (int)(timeGetTime() - start));
    FlushViewport(vp);
}

void TimeNewBresenham(void)
{
    TimeDibLines(DrawDibLine, "New Bresenham %d lines time = %d\n");
}

void TimeOldBresenham(void)
{
    TimeDibLines(DrawDibLineSimple, "Old Bresenham %d lines time = %d\n");
}

void TimeDDALine(void)
{
    TimeDibLines(DrawDibLineDDA, "DDALine %d lines time = %d\n");
}

static void DrawGdiLines(HDC dc, const char* format)
{
    DWORD start = timeGetTime();
    for (int i = 0; i < TEST_LINE_COUNT; i++) {
        MoveToEx(dc, TestLines[i].x0, TestLines[i].y0, nullptr);
        LineTo(dc, TestLines[i].x1, TestLines[i].y1);
    }
    ConsolePrint(format, TEST_LINE_COUNT, (int)(timeGetTime() - start));
}

void TimeGdiLines(void)
{
    Viewport* vp = ActiveViewport;
    if (!vp || !TestLines || !vp->hdc || !vp->memdc) return;
    DrawGdiLines(vp->hdc, "GDI to video %d lines time = %d\n");
    DrawGdiLines(vp->memdc, "GDI memory bitmap %d lines time = %d\n");
}

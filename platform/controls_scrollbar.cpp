// controls_scrollbar.cpp: the scroll bar control: arrows, track and
// thumb, horizontal or vertical, telling its parent what was pressed.
#include "platform/ctlpriv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zkctl {

// The bar turns presses, drags and keys into WM_HSCROLL or WM_VSCROLL messages for its parent
// through sb_send. scroll_proc moves pos only on SBM_SETPOS and SBM_SETRANGE, so the parent has to
// answer a scroll message with a new position before the thumb moves. sb_thumb supplies the
// thumb's place for both painting and hit testing. A drag lasts from the press on the thumb to the
// button release, with tracking and drag_offset carrying it between messages.
static bool horizontal(HWND h) { return (style_of(h) & SBS_VERT) == 0; }

static int sb_len(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return horizontal(h) ? rc.right : rc.bottom;
}

// The size across the bar is also the side of each square arrow button.
static int sb_thick(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return horizontal(h) ? rc.bottom : rc.right;
}

// Thumb start within the track (pixels from the bar's start).
static void sb_thumb(HWND h, Ctl* c, int* start, int* size)
{
    // Example: a bar 200 long and 16 thick has a track of 168 and a thumb of 16. Position 50 in 0
    // to 100 gives 50 * 152 / 100 = 76, so the thumb starts at 92.
    int a = sb_thick(h), len = sb_len(h), track = std::max(0, len - 2 * a);
    int sz = std::min(track, std::max(8, a));
    int range = c->max - c->min;
    // An empty or reversed range leaves the thumb at the start. The product is formed in 64 bits
    // so a large range does not overflow it.
    int p = range > 0 ? (int)((long long)(c->pos - c->min) * (track - sz) / range) : 0;
    *start = a + p;
    *size = sz;
}

void sb_send(HWND h, int code, int pos)
{
    HWND p = GetParent(h);
    if (p) SendMessage(p, horizontal(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, pos), (LPARAM)h);
}

LRESULT scroll_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) return r;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        fill_track(dc, &rc);
        int a = sb_thick(h), len = sb_len(h), ts, tsz;
        sb_thumb(h, c, &ts, &tsz);
        bool hz = horizontal(h), en = IsWindowEnabled(h) != FALSE;
        RECT b1 = hz ? RECT{0, 0, a, a} : RECT{0, 0, a, a};
        RECT b2 = hz ? RECT{len - a, 0, len, a} : RECT{0, len - a, a, len};
        RECT th = hz ? RECT{ts, 0, ts + tsz, a} : RECT{0, ts, a, ts + tsz};
        for (RECT* b : {&b1, &b2, &th}) {
            FillRect(dc, b, GetSysColorBrush(COLOR_BTNFACE));
            edge(dc, *b, false);
        }
        arrow(dc, b1, hz ? 2 : 0, en);
        arrow(dc, b2, hz ? 3 : 1, en);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int v = horizontal(h) ? GET_X_LPARAM(lp) : GET_Y_LPARAM(lp);
        int a = sb_thick(h), len = sb_len(h), ts, tsz;
        sb_thumb(h, c, &ts, &tsz);
        // The up and down codes have the same values as the left and right ones, so they serve
        // both directions.
        if (v < a) sb_send(h, SB_LINEUP, 0);
        else if (v >= len - a) sb_send(h, SB_LINEDOWN, 0);
        else if (v < ts) sb_send(h, SB_PAGEUP, 0);
        else if (v >= ts + tsz) sb_send(h, SB_PAGEDOWN, 0);
        else {
            c->tracking = true;
            // Remembers where the thumb was grabbed, so it does not jump to the pointer on the
            // first move.
            c->drag_offset = v - ts;
            SetCapture(h);
            return 0;
        }
        // The parent's handler has just run and may have destroyed the bar, so the window is
        // checked before it is used again.
        if (ZkWin(h)) sb_send(h, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (!c->tracking) return 0;
        int v = horizontal(h) ? GET_X_LPARAM(lp) : GET_Y_LPARAM(lp);
        int a = sb_thick(h), len = sb_len(h), ts, tsz;
        sb_thumb(h, c, &ts, &tsz);
        // At least 1, because the next line divides by it.
        int track = std::max(1, len - 2 * a - tsz);
        // Reverses sb_thumb: with 152 pixels of travel, 76 pixels in a range of 0 to 100 gives
        // position 50.
        int pos = c->min + (int)((long long)std::clamp(v - c->drag_offset - a, 0, track) * (c->max - c->min) / track);
        if (msg == WM_MOUSEMOVE) {
            sb_send(h, SB_THUMBTRACK, pos);
        } else {
            // The drag is ended before the parent is told, so moves that arrive during its handler
            // are not taken as dragging.
            c->tracking = false;
            ReleaseCapture();
            sb_send(h, SB_THUMBPOSITION, pos);
            if (ZkWin(h)) sb_send(h, SB_ENDSCROLL, 0);
        }
        return 0;
    }
    case SBM_SETPOS: {
        int old = c->pos;
        // min may be larger than max, so the bounds are put in order first, as std::clamp
        // requires.
        c->pos = std::clamp((int)(intptr_t)wp, std::min(c->min, c->max), std::max(c->min, c->max));
        if (lp) InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS: return c->pos;
    case SBM_SETRANGE:
        c->min = (int)(intptr_t)wp;
        c->max = (int)lp;
        c->pos = std::clamp(c->pos, std::min(c->min, c->max), std::max(c->min, c->max));
        InvalidateRect(h, nullptr, FALSE);
        return c->pos;
    case SBM_GETRANGE:
        if (wp) *(int*)wp = c->min;
        if (lp) *(int*)lp = c->max;
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (wp == VK_UP || wp == VK_LEFT) sb_send(h, SB_LINEUP, 0);
        else if (wp == VK_DOWN || wp == VK_RIGHT) sb_send(h, SB_LINEDOWN, 0);
        else if (wp == VK_PRIOR) sb_send(h, SB_PAGEUP, 0);
        else if (wp == VK_NEXT) sb_send(h, SB_PAGEDOWN, 0);
        else return 0;
        if (ZkWin(h)) sb_send(h, SB_ENDSCROLL, 0);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace zkctl

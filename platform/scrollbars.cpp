// scrollbars.cpp: the scroll bars of windows with WS_VSCROLL or WS_HSCROLL.
// They are drawn into the window's picture beside its client area (arrows,
// track, a thumb at the position within the range) and worked with the
// mouse through DefWindowProc: the arrows and the track send line and page
// steps, the thumb is dragged in a loop of its own (SB_THUMBTRACK while it
// moves, SB_THUMBPOSITION where it is let go), as the system does.
#include <algorithm>

#include "platform/gdi.h"
#include "platform/winpriv.h"

namespace {

const int bar = 16;  // thickness, and the length of the arrows and the thumb

uint32_t rgb(int sys_colour)
{
    COLORREF c = GetSysColor(sys_colour);
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

// The track: halfway between the face and the highlight, so the thumb
// stands out from it.
uint32_t track_colour(void)
{
    uint32_t a = rgb(COLOR_BTNFACE), b = rgb(COLOR_BTNHIGHLIGHT), r = 0;
    for (int s = 0; s < 24; s += 8) r |= ((((a >> s) & 255) + ((b >> s) & 255)) / 2) << s;
    return r;
}

struct Painter {
    ZkSurface* s;
    RECT clip;
    std::vector<RECT> holes;  // windows above this one
    void fill(RECT r, uint32_t px)
    {
        r.left = std::max(r.left, clip.left);
        r.top = std::max(r.top, clip.top);
        r.right = std::min(r.right, clip.right);
        r.bottom = std::min(r.bottom, clip.bottom);
        uint32_t* p = s->pixels;
        const size_t W = (size_t)s->width;
        for (int y = r.top; y < r.bottom; ++y)
            ZkVisibleRuns(holes, y, r.left, r.right,
                          [&](int a, int b) { std::fill(p + y * W + a, p + y * W + b, px); });
    }
    void button(RECT r)
    {
        fill(r, rgb(COLOR_BTNFACE));
        fill(RECT{r.left, r.top, r.right, r.top + 1}, rgb(COLOR_BTNHIGHLIGHT));
        fill(RECT{r.left, r.top, r.left + 1, r.bottom}, rgb(COLOR_BTNHIGHLIGHT));
        fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, rgb(COLOR_BTNSHADOW));
        fill(RECT{r.right - 1, r.top, r.right, r.bottom}, rgb(COLOR_BTNSHADOW));
    }
    // A small filled triangle pointing up (0), down (1), left (2) or right (3).
    void arrow(RECT r, int dir, bool enabled)
    {
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        uint32_t px = rgb(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        for (int k = 0; k < 4; ++k)
            for (int j = -k; j <= k; ++j) {
                int x = dir >= 2 ? cx + (dir == 2 ? k - 2 : 2 - k) : cx + j;
                int y = dir >= 2 ? cy + j : cy + (dir == 0 ? k - 2 : 2 - k);
                fill(RECT{x, y, x + 1, y + 1}, px);
            }
    }
};

// The bar's rectangle in the window's own coordinates (its top-left corner
// is the window rectangle's), and the thumb's offset along it.
bool bar_geometry(ZkWindow* w, int which, RECT* r, int* thumb)
{
    DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (!(w->style & bit)) return false;
    RECT c = ZkClientInWindow(w);
    *r = which == SB_VERT ? RECT{c.right, c.top, c.right + bar, c.bottom} : RECT{c.left, c.bottom, c.right, c.bottom + bar};
    int len = which == SB_VERT ? r->bottom - r->top : r->right - r->left;
    int track = std::max(0, len - 3 * bar);
    const ZkScrollBar& b = w->bars[which];
    int lo = std::min(b.min, b.max), hi = std::max(b.min, b.max);
    *thumb = bar + (hi > lo ? (int)((long long)(b.pos - lo) * track / (hi - lo)) : 0);
    return true;
}

}  // namespace

void ZkDrawScrollBars(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL)) || !IsWindowVisible(hwnd)) return;
    ZkWindow* top = ZkTopLevelOf(w);
    if (!top->surface.pixels) return;
    // Where the window's rectangle starts in its top-level picture, and
    // what of it can be seen (a child: within its parent's client area).
    POINT co = ZkClientOrigin(w), to = ZkClientOrigin(top);
    RECT tc = ZkClientInWindow(top), wc = ZkClientInWindow(w);
    int ox = co.x - to.x + tc.left - wc.left, oy = co.y - to.y + tc.top - wc.top;
    Painter p = {&top->surface, RECT{0, 0, top->surface.width, top->surface.height}, {}};
    if (w != top) {
        ZkTarget t;
        if (!ZkGetWindowFrameTarget(hwnd, &t)) return;
        p.clip = t.clip;
        p.holes.swap(t.holes);
    }
    ZkMakePendingCopies((HWND)top, &p.clip);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT dirty = {0, 0, 0, 0};
    for (int which : {SB_VERT, SB_HORZ}) {
        RECT r;
        int thumb;
        if (!bar_geometry(w, which, &r, &thumb)) continue;
        r = RECT{r.left + ox, r.top + oy, r.right + ox, r.bottom + oy};
        p.fill(r, track_colour());
        bool v = which == SB_VERT;
        RECT a = v ? RECT{r.left, r.top, r.right, r.top + bar} : RECT{r.left, r.top, r.left + bar, r.bottom};
        RECT b = v ? RECT{r.left, r.bottom - bar, r.right, r.bottom} : RECT{r.right - bar, r.top, r.right, r.bottom};
        RECT t = v ? RECT{r.left, r.top + thumb, r.right, r.top + thumb + bar}
                   : RECT{r.left + thumb, r.top, r.left + thumb + bar, r.bottom};
        for (const RECT& x : {a, b}) p.button(x);
        if ((v ? r.bottom - r.top : r.right - r.left) >= 3 * bar) p.button(t);
        p.arrow(a, v ? 0 : 2, enabled);
        p.arrow(b, v ? 1 : 3, enabled);
        dirty = dirty.right > dirty.left ? RECT{std::min(dirty.left, r.left), std::min(dirty.top, r.top),
                                                std::max(dirty.right, r.right), std::max(dirty.bottom, r.bottom)}
                                         : r;
    }
    if (dirty.right > dirty.left) ZkSurfaceChanged((HWND)top, &dirty);
}

void ZkScrollBarClick(HWND hwnd, int hit, POINT screen)
{
    ZkWindow* w = ZkWin(hwnd);
    int which = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    RECT r;
    int thumb;
    if (!w || !bar_geometry(w, which, &r, &thumb)) return;
    UINT msg = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    bool v = which == SB_VERT;
    int at = v ? screen.y - wr.top - r.top : screen.x - wr.left - r.left;
    int len = v ? r.bottom - r.top : r.right - r.left;
    int code = -1;
    if (at < bar) code = SB_LINEUP;
    else if (at >= len - bar) code = SB_LINEDOWN;
    else if (at < thumb) code = SB_PAGEUP;
    else if (at >= thumb + bar) code = SB_PAGEDOWN;
    if (code >= 0) {
        SendMessage(hwnd, msg, MAKEWPARAM(code, 0), 0);
        if (IsWindow(hwnd)) SendMessage(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        return;
    }
    // The thumb: followed until the button is let go.
    const ZkScrollBar& b = w->bars[which];
    int lo = std::min(b.min, b.max), hi = std::max(b.min, b.max);
    int grab = at - thumb, track = std::max(1, len - 3 * bar), pos = b.pos;
    SetCapture(hwnd);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        if (!IsWindow(hwnd)) return;
        // Pointer messages queued before the capture may still be frame
        // ones, with screen positions.
        bool nc = m.message == WM_NCMOUSEMOVE || m.message == WM_NCLBUTTONUP;
        bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
        if (m.hwnd == hwnd && (move || m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)) {
            POINT c = {GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            if (!nc) ClientToScreen(hwnd, &c);
            int a = (v ? c.y - wr.top - r.top : c.x - wr.left - r.left) - grab - bar;
            int np = lo + (int)((long long)std::clamp(a, 0, track) * (hi - lo) / track);
            if (move) {
                if (np != pos) SendMessage(hwnd, msg, MAKEWPARAM(SB_THUMBTRACK, (WORD)np), 0);
                pos = np;
                continue;
            }
            ReleaseCapture();
            SendMessage(hwnd, msg, MAKEWPARAM(SB_THUMBPOSITION, (WORD)np), 0);
            if (IsWindow(hwnd)) SendMessage(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
            return;
        }
        if (m.message == WM_CAPTURECHANGED && GetCapture() != hwnd) return;
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (GetCapture() != hwnd) return;
    }
    if (m.message == WM_QUIT) PostQuitMessage((int)m.wParam);
    ReleaseCapture();
}

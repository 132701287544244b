// controls_updown.cpp: the up-down control: two arrows that step a
// number in a range, optionally shown in a buddy edit control, with
// acceleration while held.
#include "platform/ctlpriv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zkctl {

// A step on either arrow goes through ud_step, which reads the buddy's number, asks the parent by
// UDN_DELTAPOS, updates pos, writes the buddy and sends the scroll messages. Holding the button
// repeats this from a timer, with ud_increment choosing the step size from held_ms and the accel
// table. The range may run backwards, min above max, so limits are put in order wherever pos is
// clamped. Parent handlers run in the middle of a step, which is why the control is looked up
// again after them.
static void ud_set_buddy_text(HWND h, Ctl* c)
{
    if (!(style_of(h) & UDS_SETBUDDYINT) || !c->buddy || !ZkWin(c->buddy)) return;
    char t[32];
    std::snprintf(t, sizeof t, "%d", c->pos);
    SetWindowText(c->buddy, t);
}

// Reads the buddy's number into the position; false when it is not one.
bool ud_read_buddy(HWND h, Ctl* c)
{
    // With no buddy number to read, the stored position stands and counts as good.
    if (!(style_of(h) & UDS_SETBUDDYINT) || !c->buddy || !ZkWin(c->buddy)) return true;
    char t[64] = "";
    GetWindowText(c->buddy, t, sizeof t);
    char* end = nullptr;
    long v = std::strtol(t, &end, 10);
    // Both "" and "12a" are refused and pos stays as it was. A number outside the range is
    // accepted but clamped, so 150 in 0 to 100 becomes 100.
    if (end == t || *end) return false;
    c->pos = (int)std::clamp<long>(v, std::min(c->min, c->max), std::max(c->min, c->max));
    return true;
}

void ud_step(HWND h, int delta)
{
    Ctl* c = ctl_of(h);
    if (!c || delta == 0) return;
    // Picks up a number typed since the last step, so the step starts from what the user sees.
    // Unreadable text is passed over and the last position is used.
    ud_read_buddy(h, c);
    NMUPDOWN nm = {{h, (UINT_PTR)ctl_id(h), UDN_DELTAPOS}, c->pos, delta};
    HWND p = GetParent(h);
    // A nonzero answer cancels the step. The parent may also change nm.iDelta, which is why the
    // new position is worked out from nm and not from delta.
    if (p && SendMessage(p, WM_NOTIFY, (WPARAM)ctl_id(h), (LPARAM)&nm)) return;
    c = ctl_of(h);
    if (!c) return;
    int lo = std::min(c->min, c->max), hi = std::max(c->min, c->max);
    int np = c->pos + nm.iDelta;
    // Wrapping goes to the opposite end and drops the excess: in 0 to 100, 98 + 5 gives 0, not 2.
    if (style_of(h) & UDS_WRAP) {
        if (np > hi) np = lo;
        else if (np < lo) np = hi;
    }
    c->pos = std::clamp(np, lo, hi);
    // The buddy is updated before the parent hears of the change, so a handler that reads the
    // buddy finds the new number.
    ud_set_buddy_text(h, c);
    if (p && ZkWin(h))
        SendMessage(p, (style_of(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c->pos),
                    (LPARAM)h);
    if (p && ZkWin(h))
        SendMessage(p, (style_of(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, c->pos),
                    (LPARAM)h);
}

// The last entry whose time has passed wins, so the table should be in rising order of nSec. With
// {0, 1} and {2, 5}, a hold of 1900 ms steps by 1 and one of 2000 ms by 5. An empty table steps by
// 1.
int ud_increment(Ctl* c)
{
    int inc = c->accel.empty() ? 1 : (int)c->accel[0].nInc;
    for (const UDACCEL& a : c->accel)
        if (c->held_ms >= (int)a.nSec * 1000) inc = (int)a.nInc;
    return inc;
}

static void ud_attach(HWND h, Ctl* c, HWND buddy)
{
    c->buddy = buddy;
    DWORD s = style_of(h);
    // The buddy is remembered even when no alignment style asks for the windows to be moved.
    if (!buddy || !(s & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    RECT br{}, me{};
    GetWindowRect(buddy, &br);
    GetWindowRect(h, &me);
    HWND p = GetParent(buddy);
    POINT tl = {br.left, br.top};
    // GetWindowRect gives screen coordinates, while MoveWindow places a child window within its
    // parent's client area.
    if (p) ScreenToClient(p, &tl);
    int bw = br.right - br.left, bh = br.bottom - br.top, w = me.right - me.left;
    // The control takes its width out of the buddy. A buddy 100 wide at x = 10 with a control 16
    // wide becomes 84 wide, and the control goes to x = 94.
    if (s & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, tl.x, tl.y, std::max(0, bw - w), bh, TRUE);
        MoveWindow(h, tl.x + std::max(0, bw - w), tl.y, w, bh, TRUE);
    } else {
        MoveWindow(buddy, tl.x + w, tl.y, std::max(0, bw - w), bh, TRUE);
        MoveWindow(h, tl.x, tl.y, w, bh, TRUE);
    }
}

LRESULT updown_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) return r;
    bool hz = (style_of(h) & UDS_HORZ) != 0;
    switch (msg) {
    case WM_CREATE:
        // The default range runs from 100 down to 0.
        c->min = 100;
        c->max = 0;
        c->accel = {{0, 1}};
        if (style_of(h) & UDS_AUTOBUDDY) {
            // The control made just before this one sits below it in z-order.
            HWND prev = GetWindow(h, GW_HWNDNEXT);
            if (prev) ud_attach(h, c, prev);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        RECT a = rc, b = rc;
        if (hz) a.right = b.left = (rc.left + rc.right) / 2;
        else a.bottom = b.top = (rc.top + rc.bottom) / 2;
        bool en = IsWindowEnabled(h) != FALSE;
        for (RECT* x : {&a, &b}) {
            FillRect(dc, x, GetSysColorBrush(COLOR_BTNFACE));
            edge(dc, *x, c->tracking && ((x == &a) == (c->step_sign > 0)));
        }
        arrow(dc, a, hz ? 2 : 0, en);
        arrow(dc, b, hz ? 3 : 1, en);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RECT rc;
        GetClientRect(h, &rc);
        bool first_half = hz ? GET_X_LPARAM(lp) < rc.right / 2 : GET_Y_LPARAM(lp) < rc.bottom / 2;
        // Up (or right) moves towards the maximum.
        int towards_max = c->max >= c->min ? 1 : -1;
        // With the default range, max 0 lies below min 100, so the upper arrow gives -1 and still
        // moves towards max.
        c->step_sign = (hz ? !first_half : first_half) ? towards_max : -towards_max;
        c->tracking = true;
        c->held_ms = 0;
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        ud_step(h, c->step_sign * ud_increment(c));
        // The first step is made at once and repeating starts after 400 ms, unless a handler
        // destroyed the control during that step.
        if (ZkWin(h)) SetTimer(h, 1, 400, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wp == 1 && c->tracking) {
            // Counts the time held: the first tick stands for the 400 ms wait, later ones for 100
            // ms each, giving 400, 500, 600.
            c->held_ms += c->held_ms == 0 ? 400 : 100;
            // Setting the same timer id again replaces the 400 ms wait with a 100 ms period. It
            // comes before ud_step, whose handlers may destroy the window.
            SetTimer(h, 1, 100, nullptr);
            ud_step(h, c->step_sign * ud_increment(c));
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (c->tracking) {
            // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED back here, and that
            // second pass must find nothing to do.
            c->tracking = false;
            KillTimer(h, 1);
            if (msg == WM_LBUTTONUP) ReleaseCapture();
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case UDM_SETRANGE:
        // The maximum is in the low word and the minimum in the high word, both signed 16-bit. pos
        // is not adjusted until a later step, set or buddy read clamps it.
        c->max = (short)LOWORD(lp);
        c->min = (short)HIWORD(lp);
        return 0;
    case UDM_GETRANGE: return MAKELONG(c->max, c->min);
    case UDM_SETRANGE32:
        c->min = (int)(intptr_t)wp;
        c->max = (int)lp;
        return 0;
    case UDM_GETRANGE32:
        if (wp) *(int*)wp = c->min;
        if (lp) *(int*)lp = c->max;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = c->pos;
        int v = msg == UDM_SETPOS ? (short)LOWORD(lp) : (int)lp;
        c->pos = std::clamp(v, std::min(c->min, c->max), std::max(c->min, c->max));
        ud_set_buddy_text(h, c);
        return old;
    }
    case UDM_GETPOS: {
        bool ok = ud_read_buddy(h, c);
        // Reading the buddy first refreshes pos. A high word of 1 tells the caller that the text
        // was not a number and the low word is the last known position.
        return MAKELONG(c->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = ud_read_buddy(h, c);
        if (lp) *(BOOL*)lp = ok ? FALSE : TRUE;
        return c->pos;
    }
    case UDM_SETBUDDY: {
        HWND old = c->buddy;
        ud_attach(h, c, (HWND)wp);
        return (LRESULT)old;
    }
    case UDM_GETBUDDY: return (LRESULT)c->buddy;
    case UDM_SETACCEL: {
        const UDACCEL* a = (const UDACCEL*)lp;
        if (!a || wp == 0) return FALSE;
        // The table is copied, so the caller's array need not outlive the call.
        c->accel.assign(a, a + wp);
        return TRUE;
    }
    case UDM_GETACCEL: {
        UDACCEL* a = (UDACCEL*)lp;
        size_t n = std::min((size_t)wp, c->accel.size());
        for (size_t i = 0; a && i < n; ++i) a[i] = c->accel[i];
        // Returns the full table size, not the number copied, so a caller can pass 0 to learn how
        // much room it needs.
        return (LRESULT)c->accel.size();
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace zkctl

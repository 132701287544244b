// controls_button.cpp: the button control: push buttons, check boxes,
// radio buttons and group boxes, drawn in their states; a click changes an
// automatic button first, then tells the parent.
#include "platform/ctlpriv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zkctl {

// Turns mouse, key and dialog messages into button state, drawing and parent notifications.
// button_proc keeps pushed, tracking, focused and check in the Ctl record and invalidates the
// window when the look changes; paint_button only reads them, together with the style bits.
// Releasing the mouse, releasing Space and BM_CLICK all lead to button_click, which changes the
// check mark by sending BM_SETCHECK back to button_proc. The type is read from the window style
// for each message, so a BM_SETSTYLE change applies from the next one.
static DWORD button_type(HWND h) { return style_of(h) & BS_TYPEMASK; }

static bool is_radio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Includes the radio buttons, so code that treats them differently must also ask is_radio.
static bool is_check(DWORD t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || is_radio(t);
}

// A click: auto buttons change their state first, then the parent hears
// BN_CLICKED.
static void button_click(HWND h)
{
    Ctl* c = ctl_of(h);
    if (!c) return;
    DWORD t = button_type(h);
    // Sending BM_SETCHECK, not writing check directly, brings the repaint and the radio tab stop
    // with it. A three-state box goes 0, 1, 2 and back to 0.
    if (t == BS_AUTOCHECKBOX) SendMessage(h, BM_SETCHECK, c->check ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (t == BS_AUTO3STATE) SendMessage(h, BM_SETCHECK, (WPARAM)((c->check + 1) % 3), 0);
    else if (t == BS_AUTORADIOBUTTON) {
        HWND p = GetParent(h);
        // Clear the other auto radio buttons of the group.
        if (p) {
            HWND g = h;
            // The walk is circular: in a group A, B, C with B clicked it visits C, then A, and
            // stops at B. The limit of 256 ends a walk that never comes back to h.
            for (int k = 0; k < 256; ++k) {
                g = GetNextDlgGroupItem(p, g, FALSE);
                if (!g || g == h) break;
                // The kind is checked first because the same style bits mean something else in
                // other classes.
                if (ZkControlKind(g) == ZK_CTL_BUTTON && button_type(g) == BS_AUTORADIOBUTTON)
                    SendMessage(g, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    }
    // The messages above may have led to the window's destruction.
    if (ZkWin(h)) notify(h, BN_CLICKED);
}

static void paint_button(HWND h, Ctl* c, HDC dc)
{
    RECT rc;
    GetClientRect(h, &rc);
    DWORD s = style_of(h), t = s & BS_TYPEMASK;
    bool enabled = IsWindowEnabled(h) != FALSE;
    std::string text(GetWindowTextLength(h) + 1, '\0');
    GetWindowText(h, text.data(), (int)text.size());
    // Drops the terminating zero, so that size() is the real length when the title is measured.
    text.resize(std::strlen(text.c_str()));
    HGDIOBJ old = SelectObject(dc, font_of(c));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    if (t == BS_OWNERDRAW) {
        UINT state = (c->pushed ? ODS_SELECTED : 0) | (c->focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        DRAWITEMSTRUCT d = {ODT_BUTTON, (UINT)ctl_id(h), 0, ODA_DRAWENTIRE, state, h, dc, rc, 0};
        SendMessage(GetParent(h), WM_DRAWITEM, (WPARAM)ctl_id(h), (LPARAM)&d);
    } else if (t == BS_GROUPBOX) {
        // Only the frame and the title: the controls inside show through.
        int fh = font_height(c);
        // The frame starts half a text line down, so its top edge runs through the middle of the
        // title: with a height of 16 it lies at 8.
        RECT f = {rc.left, rc.top + fh / 2, rc.right, rc.bottom};
        edge(dc, f, true);
        if (!text.empty()) {
            SIZE sz = {};
            GetTextExtentPoint32(dc, text.c_str(), (int)text.size(), &sz);
            // Blanks the frame behind the title with 2 pixels to spare on both sides. For a title
            // 40 wide the gap runs from 6 to 50 and the text from 8 to 48.
            RECT tr = {rc.left + 6, rc.top, rc.left + 10 + sz.cx, rc.top + fh};
            FillRect(dc, &tr, ctl_brush(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
            tr.left += 2;
            DrawText(dc, text.c_str(), -1, &tr, DT_SINGLELINE);
        }
    } else if (is_check(t) && !(s & BS_PUSHLIKE)) {
        FillRect(dc, &rc, ctl_brush(h, dc, WM_CTLCOLORBTN, COLOR_BTNFACE));
        // Centres the box vertically: in a height of 21 it starts at 4 and ends at 17.
        int box = 13, y = (rc.top + rc.bottom - box) / 2;
        int x = (s & BS_LEFTTEXT) ? rc.right - box : rc.left;
        RECT b = {x, y, x + box, y + box};
        HBRUSH white = GetSysColorBrush(c->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
        if (is_radio(t)) {
            HGDIOBJ ob = SelectObject(dc, white);
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
            if (c->check) {
                HGDIOBJ dot = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
                // An inset of 4 on each side of the 13 pixel circle leaves a dot 5 pixels wide.
                Ellipse(dc, b.left + 4, b.top + 4, b.right - 4, b.bottom - 4);
                SelectObject(dc, dot);
            }
            SelectObject(dc, ob);
        } else {
            FillRect(dc, &b, white);
            edge(dc, b, true);
            if (c->check) {
                COLORREF col = GetSysColor(c->check == BST_INDETERMINATE ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
                for (int k = 0; k < 7; ++k) {
                    // The tick goes down and up again: for k from 0 to 6 the offsets from the top
                    // are 5, 6, 7, 8, 7, 6, 5, each drawn two pixels high.
                    int px = b.left + 3 + k, py = k < 3 ? b.top + 5 + k : b.top + 9 - (k - 2);
                    for (int d = 0; d < 2; ++d) SetPixel(dc, px, py + d, col);
                }
            }
        }
        RECT tr = rc;
        if (s & BS_LEFTTEXT) tr.right -= box + 4;
        else tr.left += box + 4;
        DrawText(dc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER);
        if (c->focused) frame(dc, tr, COLOR_BTNSHADOW);
    } else {
        // A check box or radio button with BS_PUSHLIKE stays down as long as it is checked.
        bool down = c->pushed || (is_check(t) && c->check);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        RECT r = rc;
        if (t == BS_DEFPUSHBUTTON || c->focused) {
            frame(dc, r, COLOR_WINDOWFRAME);
            // The dark border takes the outermost pixel, so the raised or sunken edge moves in by
            // one.
            r.left++, r.top++, r.right--, r.bottom--;
        }
        edge(dc, r, down);
        RECT tr = rc;
        // The caption shifts one pixel right and down with the pressed face.
        if (down) tr = RECT{tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1};
        DrawText(dc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (c->focused) {
            RECT f = {rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
            frame(dc, f, COLOR_BTNSHADOW);
        }
    }
    SelectObject(dc, old);
}

LRESULT button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) return r;
    DWORD t = button_type(h);
    switch (msg) {
    case WM_SETTEXT:
        DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        paint_button(h, c, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (t == BS_GROUPBOX) return 0;
        // These types report the double click and are not pressed by it. For other buttons the
        // second press is an ordinary one, so rapid clicking counts every click.
        if (msg == WM_LBUTTONDBLCLK && (t == BS_OWNERDRAW || is_radio(t) || (style_of(h) & BS_NOTIFY))) {
            notify(h, BN_DOUBLECLICKED);
            return 0;
        }
        SetFocus(h);
        SetCapture(h);
        // tracking marks a press made with the mouse, while pushed says whether the button looks
        // down at the moment.
        c->tracking = true;
        c->pushed = true;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (c->tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // Capture also delivers moves outside the window, where coordinates can be negative.
            // The right and bottom limits are exclusive: at a width of 80, x = 79 is inside and 80
            // is not.
            bool in = p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
            if (in != c->pushed) {
                c->pushed = in;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (c->tracking) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that case
            // would otherwise treat the release as a cancelled press.
            c->tracking = false;
            bool click = c->pushed;
            c->pushed = false;
            ReleaseCapture();
            InvalidateRect(h, nullptr, FALSE);
            // Comes last because the parent's handler may destroy the window and its record.
            if (click) button_click(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the press without a click.
        if (c->tracking && (HWND)lp != h) {
            c->tracking = false;
            c->pushed = false;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && t != BS_GROUPBOX) {
            c->pushed = true;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case WM_KEYUP:
        // pushed is tested so that a Space release without a press still in force does nothing.
        if (wp == VK_SPACE && c->pushed) {
            c->pushed = false;
            InvalidateRect(h, nullptr, FALSE);
            button_click(h);
        }
        return 0;
    case WM_SETFOCUS:
        c->focused = true;
        InvalidateRect(h, nullptr, FALSE);
        if (style_of(h) & BS_NOTIFY) notify(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        // Drops a press made with Space, so a later key release does not click. A mouse press is
        // left to the capture handling.
        if (c->pushed && !c->tracking) c->pushed = false;
        InvalidateRect(h, nullptr, FALSE);
        if (style_of(h) & BS_NOTIFY) notify(h, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return is_check(t) ? c->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        int v = (int)wp;
        // Buttons with two states have no indeterminate mark, so 2 becomes 1.
        if (t != BS_3STATE && t != BS_AUTO3STATE && v == BST_INDETERMINATE) v = BST_CHECKED;
        if (!is_check(t)) return 0;
        if (v != c->check) {
            c->check = v;
            InvalidateRect(h, nullptr, FALSE);
        }
        // Checking a radio button makes it reachable by Tab, as in dialogs.
        if (is_radio(t)) {
            DWORD s = style_of(h);
            // Runs even if the check did not change. As button_click unchecks the other automatic
            // radio buttons, they lose their tab stop and Tab reaches the checked one.
            SetWindowLong(h, GWL_STYLE, (LONG)(v ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP)));
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value fills the low bits and the flags sit above it: checked, pushed and
        // focused gives 1 + 4 + 8 = 13.
        return (is_check(t) ? c->check : 0) | (c->pushed ? BST_PUSHED : 0) | (c->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Changes only the look; no click follows.
        if ((wp != 0) != c->pushed) {
            c->pushed = wp != 0;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case BM_SETSTYLE: {
        DWORD s = style_of(h);
        // Replaces the type bits alone, keeping the rest of the style.
        SetWindowLong(h, GWL_STYLE, (LONG)((s & ~BS_TYPEMASK) | ((DWORD)wp & BS_TYPEMASK)));
        if (lp) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Clicks at once without the pressed look, and a disabled button ignores it.
        if (IsWindowEnabled(h) && t != BS_GROUPBOX) button_click(h);
        return 0;
    case WM_GETDLGCODE:
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // The dialog manager uses these two answers to move the default border between push
        // buttons.
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace zkctl

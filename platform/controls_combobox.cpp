// controls_combobox.cpp: the combo box: a list box that drops down under
// a static field or an edit control.
#include "platform/ctlpriv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zkctl {

// The low two style bits hold one of three exclusive kinds, simple, drop-down or drop-down list,
// so the result has to be compared for equality and not tested as flags.
static DWORD combo_type(HWND cb) { return style_of(cb) & 3; }

// Height of the combo without its list: a font height of 16 gives 24. WM_CREATE uses the same
// figure for the edit's height and for the width kept free for the button, so the three stay in
// step.
static int combo_closed_h(Ctl* c) { return font_height(c) + 8; }

// Brings the visible field in line with the list's current selection. In a combo without an edit
// the repaint is enough, since paint_combo reads the selection from the list itself.
static void combo_sync_edit(HWND cb, Ctl* c)
{
    int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
    if (c->edit) {
        std::string t;
        if (i >= 0) {
            int len = (int)SendMessage(c->list, LB_GETTEXTLEN, (WPARAM)i, 0);
            // One extra byte takes the terminator that LB_GETTEXT writes, and max turns an error
            // length of -1 into 0. The resize below then drops the spare byte again.
            t.assign((size_t)std::max(len, 0) + 1, '\0');
            SendMessage(c->list, LB_GETTEXT, (WPARAM)i, (LPARAM)t.data());
            t.resize(std::strlen(t.c_str()));
        }
        // The edit shows the item without reporting it as typed.
        Ctl* e = ctl_of(c->edit);
        if (e) {
            // The edit's fields are set directly because WM_SETTEXT would make it send EN_UPDATE
            // and EN_CHANGE, which WM_COMMAND in combo_proc passes on as CBN_EDITUPDATE and
            // CBN_EDITCHANGE. With no selection t is empty and the field is cleared.
            e->text = t;
            e->anchor = 0;
            e->caret = (int)t.size();
            InvalidateRect(c->edit, nullptr, FALSE);
        }
    }
    InvalidateRect(cb, nullptr, FALSE);
}

// Drops the list under the combo. A simple combo is left alone, as its list is a child that is
// visible from the start.
void combo_open(HWND cb)
{
    Ctl* c = ctl_of(cb);
    if (!c || c->dropped || combo_type(cb) == CBS_SIMPLE) return;
    // Sent before the list is measured and shown, so the parent can fill it at this moment. The
    // handler may also destroy the combo, hence the window check that follows.
    notify(cb, CBN_DROPDOWN);
    if (!ZkWin(cb) || !c->list) return;
    RECT r;
    GetWindowRect(cb, &r);
    // drop_h covers the closed part as well as the list, so the closed height comes off: 120 asked
    // for and 24 closed leave 96. However small the request, one item and two pixels more remain.
    int h = std::max(c->drop_h - (r.bottom - r.top), ctl_of(c->list)->item_h + 2);
    // SWP_NOACTIVATE keeps the activation, and with it the keyboard, where it was; the combo goes
    // on receiving keys and hands them to the list.
    SetWindowPos(c->list, HWND_TOP, r.left, r.bottom, r.right - r.left, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    c->dropped = true;
    InvalidateRect(cb, nullptr, FALSE);
}

// Hides the list and tells the parent how it ended; ok chooses the notification and does not touch
// the selection. An accept is reported even if the list was not down, a cancel only if it was, so
// closing a closed combo with ok false sends nothing.
void combo_close(HWND cb, bool ok)
{
    Ctl* c = ctl_of(cb);
    if (!c) return;
    bool was = c->dropped;
    if (was) {
        // Cleared before any notification goes out, so a handler that leads back here finds the
        // list closed and does not close it twice.
        c->dropped = false;
        ShowWindow(c->list, SW_HIDE);
        InvalidateRect(cb, nullptr, FALSE);
    }
    if (ok) notify(cb, CBN_SELENDOK);
    else if (was) notify(cb, CBN_SELENDCANCEL);
    if (was && ZkWin(cb)) notify(cb, CBN_CLOSEUP);
}

static void paint_combo(HWND cb, Ctl* c, HDC dc)
{
    RECT rc;
    GetClientRect(cb, &rc);
    bool enabled = IsWindowEnabled(cb) != FALSE;
    // The button is a square as wide as the client area is high: in a 120 by 24 combo the field
    // spans 0 to 96 and the button 96 to 120.
    int bw = rc.bottom - rc.top;
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    // Just this kind draws its own field; the others have an edit child there.
    if (combo_type(cb) == CBS_DROPDOWNLIST) {
        RECT box = {rc.left, rc.top, rc.right - bw, rc.bottom};
        FillRect(dc, &box, ctl_brush(cb, dc, WM_CTLCOLOREDIT, COLOR_WINDOW));
        int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
        Ctl* l = ctl_of(c->list);
        RECT ir = {box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
        if (l && i >= 0 && owner_drawn(c->list, l)) {
            UINT state = (c->focused ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            // The item is drawn by the parent, which is given the combo's own id and window
            // instead of the list's, so it can recognise the control it created. The item data
            // comes from the list, where the items live.
            DRAWITEMSTRUCT d = {ODT_COMBOBOX, (UINT)ctl_id(cb), (UINT)i, ODA_DRAWENTIRE, state, cb, dc, ir,
                                l->items[(size_t)i].data};
            SendMessage(GetParent(cb), WM_DRAWITEM, (WPARAM)ctl_id(cb), (LPARAM)&d);
        } else if (l && i >= 0) {
            // The highlight marks the focused field while the list is up and hidden; once the list
            // is down the field goes back to plain colours. The text colour below follows the same
            // condition.
            if (c->focused && !c->dropped) FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
            HGDIOBJ old = SelectObject(dc, font_of(c));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                         : c->focused && !c->dropped ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            DrawText(dc, l->items[(size_t)i].text.c_str(), -1, &ir, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            SelectObject(dc, old);
        }
        frame(dc, box, COLOR_WINDOWFRAME);
    }
    if (combo_type(cb) != CBS_SIMPLE) {
        RECT b = {rc.right - bw, rc.top, rc.right, rc.bottom};
        edge(dc, b, c->dropped);
        arrow(dc, b, 1, enabled);
    }
}

// Handles a message in three stages: the CB_ range is translated for the list or the edit, then
// common gets its chance, and what is left reaches the switch below. A CB_ message without a case
// ends in CB_ERR and does not go on to the later stages.
LRESULT combo_proc(HWND cb, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(cb);
    if (!c) return DefWindowProc(cb, msg, wp, lp);
    // Item messages go to the list.
    if (msg >= CB_GETEDITSEL && msg <= CB_FINDSTRINGEXACT && c->list) {
        switch (msg) {
        case CB_ADDSTRING: return SendMessage(c->list, LB_ADDSTRING, wp, lp);
        case CB_INSERTSTRING: return SendMessage(c->list, LB_INSERTSTRING, wp, lp);
        case CB_DELETESTRING: return SendMessage(c->list, LB_DELETESTRING, wp, lp);
        case CB_GETCOUNT: return SendMessage(c->list, LB_GETCOUNT, wp, lp);
        case CB_GETCURSEL: return SendMessage(c->list, LB_GETCURSEL, wp, lp);
        case CB_GETLBTEXT: return SendMessage(c->list, LB_GETTEXT, wp, lp);
        case CB_GETLBTEXTLEN: return SendMessage(c->list, LB_GETTEXTLEN, wp, lp);
        case CB_FINDSTRING: return SendMessage(c->list, LB_FINDSTRING, wp, lp);
        case CB_FINDSTRINGEXACT: return SendMessage(c->list, LB_FINDSTRINGEXACT, wp, lp);
        case CB_GETITEMDATA: return SendMessage(c->list, LB_GETITEMDATA, wp, lp);
        case CB_SETITEMDATA: return SendMessage(c->list, LB_SETITEMDATA, wp, lp);
        // Index -1 asks for the height of the selection field. As an unsigned value it is huge, so
        // it fails the comparison and item 0 is asked instead.
        case CB_GETITEMHEIGHT: return SendMessage(c->list, LB_GETITEMHEIGHT, wp < 0x7FFFFFFF ? wp : 0, lp);
        case CB_SETITEMHEIGHT: return SendMessage(c->list, LB_SETITEMHEIGHT, wp, lp);
        case CB_RESETCONTENT:
            SendMessage(c->list, LB_RESETCONTENT, 0, 0);
            combo_sync_edit(cb, c);
            return CB_OKAY;
        case CB_SETCURSEL: {
            LRESULT r = SendMessage(c->list, LB_SETCURSEL, wp, lp);
            // Synced whatever r is: clearing the selection with index -1 returns LB_ERR by
            // definition of the message, yet the field has to be emptied.
            combo_sync_edit(cb, c);
            return r;
        }
        case CB_SELECTSTRING: {
            LRESULT r = SendMessage(c->list, LB_SELECTSTRING, wp, lp);
            if (r >= 0) combo_sync_edit(cb, c);
            return r;
        }
        case CB_SHOWDROPDOWN:
            if (wp) combo_open(cb);
            else combo_close(cb, false);
            return TRUE;
        case CB_GETDROPPEDSTATE: return c->dropped;
        case CB_LIMITTEXT: return c->edit ? SendMessage(c->edit, EM_LIMITTEXT, wp, 0) : CB_ERR;
        case CB_GETEDITSEL: return c->edit ? SendMessage(c->edit, EM_GETSEL, wp, lp) : CB_ERR;
        case CB_SETEDITSEL:
            // Both ends are packed in lp as 16-bit values, and the casts to short keep -1 as -1.
            // So 0 and -1 reach EM_SETSEL intact and select the whole text, where 65535 would have
            // been an ordinary offset.
            return c->edit ? (SendMessage(c->edit, EM_SETSEL, (WPARAM)(short)LOWORD(lp), (short)HIWORD(lp)), TRUE)
                           : CB_ERR;
        }
        return CB_ERR;
    }
    bool done;
    LRESULT r = common(cb, c, msg, wp, lp, &done);
    if (done) {
        // The children draw with their own font, so a font set on the combo has to be handed to
        // both.
        if (msg == WM_SETFONT) {
            if (c->list) SendMessage(c->list, WM_SETFONT, wp, lp);
            if (c->edit) SendMessage(c->edit, WM_SETFONT, wp, lp);
        }
        return r;
    }
    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lp;
        DWORD type = cs->style & 3;
        // The height asked for at creation includes the dropped list. It must be saved here,
        // because the window is shrunk to its closed height further down.
        c->drop_h = cs->cy;
        // Scroll bars asked of a combo box are its list's.
        SetWindowLong(cb, GWL_STYLE, (LONG)(style_of(cb) & ~(WS_VSCROLL | WS_HSCROLL)));
        HINSTANCE inst = cs->hInstance;
        int closed = combo_closed_h(c);
        if (type == CBS_SIMPLE) {
            c->list = CreateWindowEx(0, "ComboLBox", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0,
                                     closed, cs->cx, std::max(cs->cy - closed, 10), cb, (HMENU)1000, inst, cb);
        } else {
            // A popup is owned by a top-level window, so the search climbs past child windows such
            // as nested panels.
            HWND owner = GetParent(cb);
            while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
            // A popup, unlike a child, can reach beyond the parent's edges. It has no WS_VISIBLE
            // and stays hidden until combo_open places it.
            c->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", nullptr,
                                     WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0, cs->cx, std::max(cs->cy - closed, 10),
                                     owner, nullptr, inst, cb);
            SetWindowPos(cb, nullptr, 0, 0, cs->cx, closed, SWP_NOMOVE | SWP_NOZORDER);
        }
        // Returning -1 from WM_CREATE makes the creation of the combo fail.
        if (!c->list) return -1;
        if (type != CBS_DROPDOWNLIST) {
            int bw = type == CBS_SIMPLE ? 0 : closed;
            // The combo is the edit's parent, so the edit's notifications arrive in WM_COMMAND
            // below and are translated there.
            c->edit = CreateWindowEx(0, "Edit", cs->lpszName, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0,
                                     0, cs->cx - bw, closed, cb, (HMENU)1001, inst, nullptr);
            if (!c->edit) return -1;
        }
        return 0;
    }
    case WM_NCDESTROY:
        // A popup list is not destroyed along with the combo as a child would be, so it is done by
        // hand. The window check covers a list that already went down with its owner.
        if (c->list && ZkWin(c->list) && !(GetWindowLong(c->list, GWL_STYLE) & WS_CHILD)) DestroyWindow(c->list);
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(cb, &ps);
        paint_combo(cb, c, dc);
        EndPaint(cb, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        DefWindowProc(cb, msg, wp, lp);
        if (c->edit) return SendMessage(c->edit, WM_SETTEXT, wp, lp);
        // Without an edit, setting the text means choosing the item that matches it exactly.
        // Starting at -1 searches from the top; with no match the selection stays as it is.
        int i = (int)SendMessage(c->list, LB_FINDSTRINGEXACT, (WPARAM)-1, lp);
        if (i < 0) return CB_ERR;
        SendMessage(c->list, LB_SETCURSEL, (WPARAM)i, 0);
        combo_sync_edit(cb, c);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (c->edit) return SendMessage(c->edit, msg, wp, lp);
        int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
        int len = i >= 0 ? (int)SendMessage(c->list, LB_GETTEXTLEN, (WPARAM)i, 0) : 0;
        if (msg == WM_GETTEXTLENGTH) return len;
        char* buf = (char*)lp;
        if (!buf || wp == 0) return 0;
        // LB_GETTEXT takes no buffer size, so the item goes into a full-sized copy first. For
        // "Hello" and wp 4 the caller then gets "Hel" with a terminator and the result 3.
        std::string t((size_t)len + 1, '\0');
        if (i >= 0) SendMessage(c->list, LB_GETTEXT, (WPARAM)i, (LPARAM)t.data());
        size_t n = std::min((size_t)len, (size_t)wp - 1);
        std::memcpy(buf, t.data(), n);
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_COMMAND: {
        HWND from = (HWND)lp;
        int code = HIWORD(wp);
        if (from == c->edit) {
            if (code == EN_CHANGE) notify(cb, CBN_EDITCHANGE);
            else if (code == EN_UPDATE) notify(cb, CBN_EDITUPDATE);
        } else if (from == c->list && code == LBN_SELCHANGE) {
            // The field is updated before the parent hears of the change, so a handler that reads
            // the combo's text gets the new item.
            combo_sync_edit(cb, c);
            notify(cb, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        // Set before the focus moves on to the edit: that move sends WM_KILLFOCUS back here, which
        // returns early for the combo's own children and leaves the flag true.
        c->focused = true;
        if (c->edit) SetFocus(c->edit);
        InvalidateRect(cb, nullptr, FALSE);
        notify(cb, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        HWND to = (HWND)wp;
        if (to && (to == c->edit || to == c->list)) return 0;
        c->focused = false;
        // Losing the focus counts as a cancel, and the parent is told of the closing before it
        // gets CBN_KILLFOCUS.
        if (c->dropped) combo_close(cb, false);
        InvalidateRect(cb, nullptr, FALSE);
        notify(cb, CBN_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (!c->edit) SetFocus(cb);
        if (c->dropped) combo_close(cb, false);
        else combo_open(cb);
        return 0;
    case WM_KEYDOWN: {
        if (wp == VK_F4 || (wp == VK_DOWN && GetKeyState(VK_MENU) < 0)) {
            // Closing by key accepts the selection, whereas closing by a click on the combo
            // cancels.
            if (c->dropped) combo_close(cb, true);
            else combo_open(cb);
            return 0;
        }
        if (c->dropped && (wp == VK_RETURN || wp == VK_ESCAPE)) {
            combo_close(cb, wp == VK_RETURN);
            return 0;
        }
        if (wp == VK_UP || wp == VK_DOWN || wp == VK_HOME || wp == VK_END || wp == VK_PRIOR || wp == VK_NEXT) {
            Ctl* l = ctl_of(c->list);
            if (l && l->cur < 0 && !l->items.empty()) {
                // From no selection the first key picks the first item.
                user_choose(c->list, l, 0, 0);
                return 0;
            }
            // The list moves its own selection; an LBN_SELCHANGE from it comes back through
            // WM_COMMAND, which updates the field.
            SendMessage(c->list, WM_KEYDOWN, wp, lp);
        }
        return 0;
    }
    case WM_CHAR:
        if (!c->edit) SendMessage(c->list, WM_CHAR, wp, lp);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // While the list is down Enter and Escape must close it. Without this code a dialog would
        // take them for its default and cancel buttons.
        if (c->dropped) code |= DLGC_WANTALLKEYS;
        return code;
    }
    }
    return DefWindowProc(cb, msg, wp, lp);
}

}  // namespace zkctl

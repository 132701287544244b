// controls_listbox.cpp: the list box: sorted or in order, single or
// multiple selection, owner-drawn rows of fixed or varying height, and its
// own vertical scroll bar; also the list inside a combo box.
#include "platform/ctlpriv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zkctl {

// list_proc offers each message to common first, then works on the items, the caret cur and the
// first shown row top, all kept in Ctl. A choice by mouse or key goes through user_choose, which
// changes the selection, scrolls to the row, repaints through list_changed and only then notifies
// through list_notify. The LB_ messages change the same state without that notification. Painting
// and hit testing share item_rect and bar_rect, so a row responds where it is drawn. When combo is
// set, the tests for row kind and sorting read the combo box's CBS_ flags instead of the list's
// own LBS_ flags.
static bool has_strings(HWND h, Ctl* c)
{
    DWORD s = style_of(h);
    if (c->combo) {
        DWORD cs = style_of(c->combo);
        return !(cs & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (cs & CBS_HASSTRINGS);
    }
    return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}

// For a list inside a combo box the answer comes from the combo's flags, so both windows agree on
// who paints the rows.
bool owner_drawn(HWND h, Ctl* c)
{
    if (c->combo) return (style_of(c->combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    return (style_of(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// Variable rows keep their own height in Item::height; all other lists share c->item_h.
static bool variable(HWND h, Ctl* c)
{
    if (c->combo) return (style_of(c->combo) & CBS_OWNERDRAWVARIABLE) != 0;
    return (style_of(h) & LBS_OWNERDRAWVARIABLE) != 0;
}

// A combo box's list is single selection whatever its own style bits say.
bool multi(HWND h, Ctl* c) { return !c->combo && (style_of(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)); }

// Where owner-draw requests go: the list's parent, or the combo box's.
static HWND draw_target(HWND h, Ctl* c) { return c->combo ? GetParent(c->combo) : GetParent(h); }
// A combo's list reports the combo's id, so the parent sees the request as coming from the combo
// box it created.
static UINT draw_id(HWND h, Ctl* c) { return (UINT)ctl_id(c->combo ? c->combo : h); }

// An index out of range falls back to the common height. LB_GETITEMRECT relies on this when it
// asks for row 0 of an empty list. The result is at least 1, so loops that add up heights always
// advance.
static int list_item_h(HWND h, Ctl* c, int i)
{
    if (variable(h, c) && i >= 0 && i < (int)c->items.size()) return std::max(1, c->items[(size_t)i].height);
    return std::max(1, c->item_h);
}

// Asks the parent for a row height. The structure goes out with the font height already filled in,
// so a parent that ignores WM_MEASUREITEM, or a list with no parent, still gets a usable row. A
// reply of 0 becomes 1.
static int measure(HWND h, Ctl* c, int index, ULONG_PTR data)
{
    MEASUREITEMSTRUCT m = {(UINT)(c->combo ? ODT_COMBOBOX : ODT_LISTBOX), draw_id(h, c), (UINT)index, 0,
                           (UINT)font_height(c), data};
    HWND p = draw_target(h, c);
    if (p) SendMessage(p, WM_MEASUREITEM, (WPARAM)m.CtlID, (LPARAM)&m);
    return (int)std::max(1u, m.itemHeight);
}

const int bar_w = 16;

static int visible_rows(HWND h, Ctl* c);

// The list's scroll bar, when it has one and the items do not fit: the
// right edge of the client area.
static bool bar_shown(HWND h, Ctl* c)
{
    // LBS_DISABLENOSCROLL keeps the bar in place even when everything fits. Otherwise it appears
    // once there are more items than rows, for example 13 items in a 12-row list.
    return c->own_bar && ((style_of(h) & LBS_DISABLENOSCROLL) || (int)c->items.size() > visible_rows(h, c));
}

static RECT bar_rect(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    // The bar sits inside the one-pixel border, which paint_list draws last around the whole
    // client area.
    int b = (style_of(h) & WS_BORDER) ? 1 : 0;
    return RECT{rc.right - b - bar_w, rc.top + b, rc.right - b, rc.bottom - b};
}

// Thumb top and height within the bar's track.
static void bar_thumb(HWND h, Ctl* c, int* top, int* height)
{
    // Example: a bar 200 high with 16-pixel rows and 48 items has a track of 200 - 32 = 168 and
    // shows 12 rows. The thumb is 168 * 12 / 48 = 42 high. With top at 18 of a possible 36 it
    // starts at 16 + 126 * 18 / 36 = 79 below the bar's top.
    RECT b = bar_rect(h);
    int track = std::max(0, (int)(b.bottom - b.top) - 2 * bar_w);
    int n = (int)c->items.size(), rows = visible_rows(h, c), max_top = std::max(0, n - rows);
    // The upper bound is raised to 8 because std::clamp needs its bounds in order. The next line
    // then trims the thumb to a track shorter than 8 pixels.
    int th = n > 0 ? std::clamp(track * rows / std::max(n, 1), 8, std::max(8, track)) : track;
    th = std::min(th, track);
    *height = th;
    *top = b.top + bar_w + (max_top > 0 ? (track - th) * c->top / max_top : 0);
}

// Walks from the top row to row i, adding heights below it and subtracting them above it, so rows
// scrolled off get a negative y. With 16-pixel rows, top at 2 and a border, row 4 starts at 33 and
// row 1 at -15.
static RECT item_rect(HWND h, Ctl* c, int i)
{
    RECT rc;
    GetClientRect(h, &rc);
    if (bar_shown(h, c)) rc.right -= bar_w;
    int y = 0;
    if (i >= c->top)
        for (int k = c->top; k < i; ++k) y += list_item_h(h, c, k);
    else
        for (int k = i; k < c->top; ++k) y -= list_item_h(h, c, k);
    if (style_of(h) & WS_BORDER) y += 1;
    return RECT{rc.left + 1, y, rc.right - 1, y + list_item_h(h, c, i)};
}

// Counts whole rows of the common height item_h: 100 pixels at 16 per row gives 6. The minimum of
// 1 keeps paging moving in a list shorter than one row.
static int visible_rows(HWND h, Ctl* c)
{
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(1, (rc.bottom - rc.top) / std::max(1, c->item_h));
}

static void list_scrollbar(HWND h, Ctl* c)
{
    // own_bar has to be tested as well, because WM_CREATE takes WS_VSCROLL off a list that draws
    // its own bar.
    if (!(style_of(h) & WS_VSCROLL) && !c->own_bar) return;
    int rows = visible_rows(h, c);
    int max_top = std::max(0, (int)c->items.size() - rows);
    SetScrollRange(h, SB_VERT, 0, max_top, FALSE);
    SetScrollPos(h, SB_VERT, std::min(c->top, max_top), TRUE);
}

// The last step after a change to items, selection or scrolling. It pulls top back onto an
// existing item, or to 0 when the list is empty, before anything is painted from it. With redraw
// off nothing is invalidated; WM_SETREDRAW calls this again when drawing is switched back on.
void list_changed(HWND h, Ctl* c)
{
    c->top = std::clamp(c->top, 0, std::max(0, (int)c->items.size() - 1));
    list_scrollbar(h, c);
    if (c->redraw) InvalidateRect(h, nullptr, TRUE);
}

// Moves top by the least amount that shows row i. With 6 rows and top at 0, row 8 sets top to 3,
// so rows 3 to 8 show. It does not repaint, so callers follow it with list_changed.
static void ensure_visible(HWND h, Ctl* c, int i)
{
    if (i < 0) return;
    int rows = visible_rows(h, c);
    if (i < c->top) c->top = i;
    else if (i >= c->top + rows) c->top = i - rows + 1;
}

static int compare_nocase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values other than EOF, so bytes above 127 must be made
        // unsigned first.
        int x = std::tolower((unsigned char)a[i]), y = std::tolower((unsigned char)b[i]);
        if (x != y) return x - y;
    }
    // When one text begins with the other, the shorter sorts first: "abc" comes before "abcd".
    return (int)a.size() - (int)b.size();
}

static bool sorted(HWND h, Ctl* c)
{
    // Without stored text there is nothing to compare, so the sort flag has no effect.
    if (!has_strings(h, c)) return false;
    return c->combo ? (style_of(c->combo) & CBS_SORT) != 0 : (style_of(h) & LBS_SORT) != 0;
}

// Returns the index where the item landed. Sorting overrides the requested place, -1 appends, and
// any other index outside 0 to n gives LB_ERR with the list unchanged.
static int list_insert(HWND h, Ctl* c, int at, LPARAM lp, bool sort)
{
    Item it = {};
    bool strings = has_strings(h, c);
    if (strings) it.text = lp ? (const char*)lp : "";
    else it.data = (ULONG_PTR)lp;
    int n = (int)c->items.size();
    if (sort && sorted(h, c)) {
        // The new item goes before the first one that is greater, so it lands after its equals:
        // "b" added to a, b, c gets index 2.
        at = n;
        for (int i = 0; i < n; ++i)
            if (compare_nocase(it.text, c->items[(size_t)i].text) < 0) {
                at = i;
                break;
            }
    } else if (at < 0 || at > n) {
        if (at != -1) return LB_ERR;
        at = n;
    }
    // The height is asked for once and stored, so later layout does not call the parent for each
    // row.
    if (variable(h, c)) it.height = measure(h, c, at, it.data);
    c->items.insert(c->items.begin() + at, it);
    // Items from here on have moved down by one, so the caret moves with them and stays on the
    // same item.
    if (c->cur >= at) c->cur++;
    list_changed(h, c);
    return at;
}

// Searches from the item after "after", wraps round, and tries "after" itself last. With 5 items
// and after at 3 the order is 4, 0, 1, 2, 3. Starting at -1 searches from the beginning.
static int find_string(Ctl* c, int after, const char* s, bool exact)
{
    if (!s) return LB_ERR;
    int n = (int)c->items.size();
    std::string want = s;
    for (int k = 1; k <= n; ++k) {
        int i = (after + k) % n;
        // A start outside the list would give a bad index, even a negative one, so the search then
        // simply runs from 0 to n - 1.
        if (after < -1 || after >= n) i = k - 1;
        const std::string& t = c->items[(size_t)i].text;
        if (exact ? compare_nocase(t, want) == 0
                  : (t.size() >= want.size() && compare_nocase(t.substr(0, want.size()), want) == 0))
            return i;
    }
    return LB_ERR;
}

// Passing -1 matches no item, so it clears the whole selection and the caret together.
static void select_only(Ctl* c, int i)
{
    for (size_t k = 0; k < c->items.size(); ++k) c->items[k].sel = (int)k == i;
    c->cur = i;
}

static int cur_sel(HWND h, Ctl* c)
{
    // In a multiple-selection list the answer is the caret. In a single-selection list the sel
    // flags are searched instead, since taking the focus can put the caret on item 0 without
    // selecting it.
    if (multi(h, c)) return c->cur;
    for (size_t k = 0; k < c->items.size(); ++k)
        if (c->items[k].sel) return (int)k;
    return LB_ERR;
}

void list_notify(HWND h, Ctl* c, int code)
{
    // Only a selection change is passed on to the combo box. Focus and double-click notices from
    // its list are dropped here.
    if (c->combo) {
        // The combo box tells its own parent.
        if (code == LBN_SELCHANGE) SendMessage(c->combo, WM_COMMAND, MAKEWPARAM(ctl_id(h), LBN_SELCHANGE), (LPARAM)h);
        return;
    }
    if (style_of(h) & LBS_NOTIFY) notify(h, code);
}

static void paint_list(HWND h, Ctl* c, HDC dc)
{
    RECT rc;
    GetClientRect(h, &rc);
    bool enabled = IsWindowEnabled(h) != FALSE;
    HBRUSH bg = ctl_brush(c->combo ? c->combo : h, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
    FillRect(dc, &rc, bg);
    HGDIOBJ old = SelectObject(dc, font_of(c));
    SetBkMode(dc, TRANSPARENT);
    bool od = owner_drawn(h, c);
    int n = (int)c->items.size();
    // A click does not give a combo's list the focus, so its dropped state stands in for focus
    // when the caret row is marked.
    bool focus = c->focused || (c->combo && c->dropped);
    for (int i = c->top; i < n; ++i) {
        RECT r = item_rect(h, c, i);
        // Rows run downwards, so the first one that starts below the client area ends the
        // painting.
        if (r.top >= rc.bottom) break;
        const Item& it = c->items[(size_t)i];
        if (od) {
            UINT state = (it.sel ? ODS_SELECTED : 0) | (focus && i == c->cur ? ODS_FOCUS : 0) |
                         (enabled ? 0 : ODS_DISABLED);
            DRAWITEMSTRUCT d = {(UINT)(c->combo ? ODT_COMBOBOX : ODT_LISTBOX), draw_id(h, c), (UINT)i,
                                ODA_DRAWENTIRE, state, h, dc, r, it.data};
            SendMessage(draw_target(h, c), WM_DRAWITEM, (WPARAM)d.CtlID, (LPARAM)&d);
            // The parent draws in the same dc and may leave another font selected, which would
            // carry over into the next row.
            SelectObject(dc, font_of(c));
            continue;
        }
        if (it.sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : it.sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT tr = r;
        tr.left += 2;
        DrawText(dc, it.text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
        if (focus && i == c->cur) frame(dc, r, COLOR_BTNSHADOW);
    }
    // The bar is painted after the rows, and the thumb after the track and in the same place that
    // bar_press tests.
    if (bar_shown(h, c)) {
        RECT b = bar_rect(h);
        fill_track(dc, &b);
        RECT up = {b.left, b.top, b.right, b.top + bar_w}, down = {b.left, b.bottom - bar_w, b.right, b.bottom};
        int tt, th;
        bar_thumb(h, c, &tt, &th);
        RECT thumb = {b.left, tt, b.right, tt + th};
        for (RECT* r : {&up, &down, &thumb}) {
            FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
            edge(dc, *r, false);
        }
        arrow(dc, up, 0, enabled);
        arrow(dc, down, 1, enabled);
    }
    if (style_of(h) & WS_BORDER) frame(dc, rc, COLOR_WINDOWFRAME);
    // Puts back the font that was selected before painting, so the list's font is not left in use
    // by the dc.
    SelectObject(dc, old);
}

// A press on the list's own scroll bar; false when the point is not on it.
static bool bar_press(HWND h, Ctl* c, POINT p)
{
    if (!bar_shown(h, c)) return false;
    RECT b = bar_rect(h);
    if (p.x < b.left || p.x >= b.right || p.y < b.top || p.y >= b.bottom) return false;
    int tt, th;
    bar_thumb(h, c, &tt, &th);
    int code;
    if (p.y < b.top + bar_w) code = SB_LINEUP;
    else if (p.y >= b.bottom - bar_w) code = SB_LINEDOWN;
    else if (p.y < tt) code = SB_PAGEUP;
    else if (p.y >= tt + th) code = SB_PAGEDOWN;
    else {
        // Keeps the distance from the thumb's top plus 1, so that 0 can mean no drag. Grabbing the
        // thumb's very first pixel stores 1.
        c->bar_drag = p.y - tt + 1;
        SetCapture(h);
        return true;
    }
    // Arrow and page presses go through WM_VSCROLL like any other scroll request, so the limits on
    // top are applied in one place.
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    return true;
}

// Looks only at y. Below the last row it returns the last index with outside set, and for an empty
// list it returns -1, so callers must test both results.
static int item_at(HWND h, Ctl* c, int y, bool* outside)
{
    RECT rc;
    GetClientRect(h, &rc);
    *outside = y < 0 || y >= rc.bottom;
    int n = (int)c->items.size();
    for (int i = c->top; i < n; ++i) {
        RECT r = item_rect(h, c, i);
        if (y < r.bottom) return i;
    }
    *outside = true;
    return n - 1;
}

// A person chose item i (click or key): selection, caret and notification.
void user_choose(HWND h, Ctl* c, int i, UINT mods)
{
    int n = (int)c->items.size();
    if (i < 0 || i >= n || (style_of(h) & LBS_NOSEL)) return;
    DWORD s = style_of(h);
    if (multi(h, c)) {
        // A plain click in an extended list drops the earlier selection. With Shift, every item
        // between the caret and i is selected and the rest are cleared: caret 2 and item 5 select
        // 2 to 5. Ctrl, or any click in an LBS_MULTIPLESEL list, flips just item i.
        if ((s & LBS_EXTENDEDSEL) && !(mods & MK_CONTROL) && !(mods & MK_SHIFT)) select_only(c, i);
        else if ((s & LBS_EXTENDEDSEL) && (mods & MK_SHIFT) && c->cur >= 0) {
            int a = std::min(c->cur, i), b = std::max(c->cur, i);
            for (int k = 0; k < n; ++k) c->items[(size_t)k].sel = k >= a && k <= b;
        } else {
            c->items[(size_t)i].sel = !c->items[(size_t)i].sel;
        }
        // The caret is moved only after the range above has been worked out from its old place.
        c->cur = i;
    } else {
        select_only(c, i);
    }
    ensure_visible(h, c, i);
    list_changed(h, c);
    // Notifying comes last: the parent may read the new selection from its handler, and nothing
    // here uses c once that handler has run.
    list_notify(h, c, LBN_SELCHANGE);
}


LRESULT list_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) {
        if (msg == WM_SETFONT) {
            // Fixed owner-drawn rows keep the height the parent chose. Other lists take the new
            // font's height plus 2 pixels.
            c->item_h = owner_drawn(h, c) && !variable(h, c) ? c->item_h : font_height(c) + 2;
            list_changed(h, c);
        }
        return r;
    }
    // This count is taken before the message acts, so cases that add or remove items must not rely
    // on it afterwards.
    int n = (int)c->items.size();
    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lp;
        // The creation parameter is taken as the owning combo box only if it really is one. This
        // has to come before the height is worked out, since owner_drawn, variable and measure all
        // look at c->combo.
        if (cs && cs->lpCreateParams && ZkControlKind((HWND)cs->lpCreateParams) == ZK_CTL_COMBOBOX)
            c->combo = (HWND)cs->lpCreateParams;
        c->item_h = font_height(c) + 2;
        if (owner_drawn(h, c) && !variable(h, c)) c->item_h = measure(h, c, 0, 0);
        // The list draws and works its scroll bar itself, inside its area.
        if (style_of(h) & WS_VSCROLL) {
            c->own_bar = true;
            // With the style bit gone, own_bar is the only record that the list has a scroll bar.
            SetWindowLong(h, GWL_STYLE, (LONG)(style_of(h) & ~WS_VSCROLL));
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even while redraw is off. They validate the window; without
        // them Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(h, &ps);
        if (c->redraw) paint_list(h, c, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SIZE:
        list_scrollbar(h, c);
        return 0;
    case WM_SETREDRAW:
        c->redraw = wp != 0;
        if (c->redraw) list_changed(h, c);
        return 0;
    case WM_SETFOCUS:
        c->focused = true;
        // Gives the keyboard a starting row without selecting it.
        if (c->cur < 0 && n > 0) c->cur = 0;
        InvalidateRect(h, nullptr, FALSE);
        list_notify(h, c, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        InvalidateRect(h, nullptr, FALSE);
        list_notify(h, c, LBN_KILLFOCUS);
        return 0;
    case WM_MOUSEACTIVATE:
        // Clicking in the dropped list must not take activation away from the window that holds
        // the combo box.
        return c->combo ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_MOUSEMOVE:
        if (c->bar_drag) {
            RECT b = bar_rect(h);
            int tt, th;
            bar_thumb(h, c, &tt, &th);
            // Here track is the distance the thumb can travel, without the arrows and the thumb
            // itself. The minimum of 1 avoids a division by zero when there is no room to move.
            int track = std::max(1, (int)(b.bottom - b.top) - 2 * bar_w - th);
            int max_top = std::max(0, n - visible_rows(h, c));
            // Reverses bar_thumb: take off the grab distance, then scale. With 126 pixels of
            // travel and a max_top of 36, y = 63 gives (63 * 36 + 63) / 126 = 18. Adding half the
            // track rounds to the nearest row.
            int y = GET_Y_LPARAM(lp) - (c->bar_drag - 1) - (b.top + bar_w);
            int t = std::clamp((y * max_top + track / 2) / track, 0, max_top);
            if (t != c->top) SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, t), 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (c->bar_drag) {
            c->bar_drag = 0;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!c->combo) SetFocus(h);
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (bar_press(h, c, pt)) return 0;
        bool outside;
        int i = item_at(h, c, GET_Y_LPARAM(lp), &outside);
        if (c->combo) {
            // The combo handle is copied first because user_choose notifies the parent, whose code
            // may do anything, before combo_close needs it.
            HWND cb = c->combo;
            if (!outside && i >= 0) {
                user_choose(h, c, i, 0);
                combo_close(cb, true);
            } else {
                combo_close(cb, false);
            }
            return 0;
        }
        if (msg == WM_LBUTTONDBLCLK) {
            if (!outside) list_notify(h, c, LBN_DBLCLK);
            return 0;
        }
        if (!outside) user_choose(h, c, i, (UINT)wp);
        return 0;
    }
    case WM_KEYDOWN: {
        int to = c->cur;
        switch (wp) {
        case VK_UP: to = c->cur - 1; break;
        case VK_DOWN: to = c->cur + 1; break;
        case VK_PRIOR: to = c->cur - visible_rows(h, c); break;
        case VK_NEXT: to = c->cur + visible_rows(h, c); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_SPACE:
            // MK_CONTROL makes user_choose flip the caret item, even in an extended list where a
            // plain choice would clear the others.
            if (multi(h, c) && c->cur >= 0) user_choose(h, c, c->cur, MK_CONTROL);
            return 0;
        case VK_RETURN:
            if (c->combo) combo_close(c->combo, true);
            return 0;
        case VK_ESCAPE:
            if (c->combo) combo_close(c->combo, false);
            return 0;
        default: return 0;
        }
        // The clamp below needs an upper bound of at least 0, which an empty list cannot give.
        if (n == 0) return 0;
        to = std::clamp(to, 0, n - 1);
        // In an LBS_MULTIPLESEL list the arrow keys move only the caret, and Space does the
        // selecting. In other lists moving also chooses the item.
        if (multi(h, c) && !(style_of(h) & LBS_EXTENDEDSEL)) {
            c->cur = to;
            ensure_visible(h, c, to);
            list_changed(h, c);
        } else {
            user_choose(h, c, to, GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
        }
        return 0;
    }
    case WM_CHAR: {
        if (!has_strings(h, c) || wp < 32 || n == 0) return 0;
        char s[2] = {(char)wp, 0};
        // Starting from the caret makes a repeated letter step through the items that begin with
        // it, wrapping at the end.
        int i = find_string(c, c->cur, s, false);
        if (i >= 0) user_choose(h, c, i, 0);
        return 0;
    }
    case WM_VSCROLL: {
        int rows = visible_rows(h, c), t = c->top;
        switch (LOWORD(wp)) {
        case SB_LINEUP: t--; break;
        case SB_LINEDOWN: t++; break;
        case SB_PAGEUP: t -= rows; break;
        case SB_PAGEDOWN: t += rows; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: t = HIWORD(wp); break;
        case SB_TOP: t = 0; break;
        case SB_BOTTOM: t = n; break;
        default: return 0;
        }
        // Requests may overshoot: SB_BOTTOM asks for n and is cut back to n - rows, which shows
        // the last full page.
        c->top = std::clamp(t, 0, std::max(0, n - rows));
        list_changed(h, c);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // The high word is signed, and rolling forward is positive. Two notches forward take top
        // from 10 to 4, three rows for each.
        int notches = (short)HIWORD(wp) / WHEEL_DELTA;
        c->top = std::clamp(c->top - 3 * notches, 0, std::max(0, n - visible_rows(h, c)));
        list_changed(h, c);
        return 0;
    }
    case LB_ADDSTRING: return list_insert(h, c, -1, lp, true);
    case LB_INSERTSTRING: return list_insert(h, c, (int)(intptr_t)wp, lp, false);
    case LB_DELETESTRING: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n) return LB_ERR;
        c->items.erase(c->items.begin() + i);
        // Keeps the caret on its item when an earlier one goes. If the last item was deleted while
        // holding the caret, the caret moves to the new last item, or to -1 when the list is now
        // empty.
        if (c->cur > i || c->cur >= (int)c->items.size()) c->cur--;
        list_changed(h, c);
        return (LRESULT)c->items.size();
    }
    case LB_RESETCONTENT:
        c->items.clear();
        c->cur = -1;
        c->top = 0;
        list_changed(h, c);
        return 0;
    case LB_GETCOUNT: return n;
    case LB_GETCURSEL: return cur_sel(h, c);
    case LB_SETCURSEL: {
        int i = (int)(intptr_t)wp;
        if (multi(h, c)) return LB_ERR;
        if (i < 0 || i >= n) {
            // -1 clears the selection; either way there is none after.
            select_only(c, -1);
            list_changed(h, c);
            return LB_ERR;
        }
        select_only(c, i);
        ensure_visible(h, c, i);
        list_changed(h, c);
        return i;
    }
    case LB_GETSEL: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n) return LB_ERR;
        return c->items[(size_t)i].sel ? 1 : 0;
    }
    case LB_SETSEL: {
        if (!multi(h, c)) return LB_ERR;
        int i = (int)lp;
        // An index of -1 applies to the whole list and leaves the caret alone.
        if (i == -1) {
            for (Item& it : c->items) it.sel = wp != 0;
        } else {
            if (i < 0 || i >= n) return LB_ERR;
            c->items[(size_t)i].sel = wp != 0;
            c->cur = i;
        }
        list_changed(h, c);
        return 0;
    }
    case LB_SELITEMRANGE: {
        if (!multi(h, c)) return LB_ERR;
        int a = LOWORD(lp), b = HIWORD(lp);
        // The two ends may come in either order, and a range that runs past the last item is cut
        // short.
        for (int k = std::min(a, b); k <= std::max(a, b) && k < n; ++k) c->items[(size_t)k].sel = wp != 0;
        list_changed(h, c);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!multi(h, c)) return LB_ERR;
        int k = 0;
        for (const Item& it : c->items) k += it.sel;
        return k;
    }
    case LB_GETSELITEMS: {
        if (!multi(h, c)) return LB_ERR;
        int* out = (int*)lp;
        int k = 0;
        // Writes at most wp indexes in rising order. A null buffer gives 0.
        for (int i = 0; i < n && k < (int)wp && out; ++i)
            if (c->items[(size_t)i].sel) out[k++] = i;
        return k;
    }
    case LB_GETTEXT: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n || !lp) return LB_ERR;
        if (!has_strings(h, c)) {
            // A list without strings hands back the item's data value in place of text, so the
            // buffer must hold a ULONG_PTR.
            std::memcpy((void*)lp, &c->items[(size_t)i].data, sizeof(ULONG_PTR));
            return sizeof(ULONG_PTR);
        }
        const std::string& t = c->items[(size_t)i].text;
        // The terminator is copied but not counted in the result, so the caller needs room for
        // LB_GETTEXTLEN plus one byte.
        std::memcpy((char*)lp, t.c_str(), t.size() + 1);
        return (LRESULT)t.size();
    }
    case LB_GETTEXTLEN: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n) return LB_ERR;
        return has_strings(h, c) ? (LRESULT)c->items[(size_t)i].text.size() : (LRESULT)sizeof(ULONG_PTR);
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        if (!has_strings(h, c) || n == 0) return LB_ERR;
        return find_string(c, (int)(intptr_t)wp, (const char*)lp, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (!has_strings(h, c) || n == 0) return LB_ERR;
        int i = find_string(c, (int)(intptr_t)wp, (const char*)lp, false);
        if (i < 0) return LB_ERR;
        if (multi(h, c)) c->items[(size_t)i].sel = true, c->cur = i;
        else select_only(c, i);
        ensure_visible(h, c, i);
        list_changed(h, c);
        return i;
    }
    case LB_GETITEMDATA: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n) return LB_ERR;
        return (LRESULT)c->items[(size_t)i].data;
    }
    case LB_SETITEMDATA: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n) return LB_ERR;
        c->items[(size_t)i].data = (ULONG_PTR)lp;
        return 0;
    }
    case LB_GETTOPINDEX: return c->top;
    case LB_SETTOPINDEX: {
        int i = (int)(intptr_t)wp;
        // An empty list accepts any index from 0 up, and list_changed then brings top back to 0.
        if (i < 0 || (n > 0 && i >= n)) return LB_ERR;
        c->top = i;
        list_changed(h, c);
        return 0;
    }
    case LB_GETCARETINDEX: return c->cur;
    case LB_SETCARETINDEX: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n) return LB_ERR;
        c->cur = i;
        ensure_visible(h, c, i);
        list_changed(h, c);
        return 0;
    }
    case LB_GETITEMHEIGHT: return list_item_h(h, c, (int)(intptr_t)wp);
    case LB_SETITEMHEIGHT: {
        int ht = LOWORD(lp);
        if (ht <= 0 || ht > 255) return LB_ERR;
        int i = (int)(intptr_t)wp;
        if (variable(h, c)) {
            if (i < 0 || i >= n) return LB_ERR;
            c->items[(size_t)i].height = ht;
        } else {
            c->item_h = ht;
        }
        list_changed(h, c);
        return 0;
    }
    case LB_GETITEMRECT: {
        int i = (int)(intptr_t)wp;
        // Index 0 is allowed on an empty list, which lets a caller learn where the first row would
        // go.
        if (i < 0 || (i >= n && !(i == 0 && n == 0)) || !lp) return LB_ERR;
        *(RECT*)lp = item_rect(h, c, i);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        bool outside;
        int i = item_at(h, c, GET_Y_LPARAM(lp), &outside);
        // The low word is the nearest index, 0 for an empty list, and the high word is 1 when the
        // point is on no row.
        return MAKELONG(std::max(i, 0), outside ? 1 : 0);
    }
    case LB_SETTABSTOPS: return TRUE;
    // Asks the dialog manager to leave arrow keys and characters to the list, where they move the
    // caret and search.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace zkctl

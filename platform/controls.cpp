// controls.cpp: the standard controls (static, button, edit, list box,
// combo box, scroll bar, up-down) and the system classes, which are
// registered on first use. Each control keeps its state in a record held in
// its first extra word; what it draws follows the usual look closely
// enough that a screenshot shows what the program put in it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/dlgpriv.h"
#include "platform/system.h"
#include "platform/winpriv.h"

namespace {

struct Item {
    std::string text;
    ULONG_PTR data;
    bool sel;
    int height;
};

// One record serves every kind; each uses its own fields.
struct Ctl {
    ZkCtlKind kind;
    HFONT font;
    bool focused;
    // button
    int check;
    bool pushed;
    bool tracking;
    // edit
    std::string text, undo;
    int anchor, caret;  // selection anchor..caret (either order)
    int limit;
    bool modified;
    int scroll;         // first character shown (single line)
    bool dragging;
    // list box (and the list of a combo box)
    std::vector<Item> items;
    int cur;            // caret item, -1 none
    int top;
    int item_h;
    bool redraw;
    HWND combo;         // the combo box owning this list, or null
    bool own_bar;       // draws its vertical scroll bar inside its client area
    int bar_drag;       // thumb dragged: pointer offset into the thumb + 1; 0 when not
    // combo box
    HWND list, edit;
    bool dropped;
    int drop_h;
    // scroll bar and up-down
    int min, max, pos;
    int drag_offset;
    HWND buddy;
    std::vector<UDACCEL> accel;
    int held_ms;
    int step_sign;
};

// Every control record alive, so a platform reset (which drops windows
// without messages) can free them.
std::set<Ctl*> live;

Ctl* ctl_of(HWND h) { return ZkWin(h) ? (Ctl*)GetWindowLongPtr(h, 0) : nullptr; }

DWORD style_of(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }

int ctl_id(HWND h) { return GetDlgCtrlID(h); }

void notify(HWND h, int code)
{
    HWND p = GetParent(h);
    if (p) SendMessage(p, WM_COMMAND, MAKEWPARAM(ctl_id(h), code), (LPARAM)h);
}

HFONT font_of(Ctl* c) { return c && c->font ? c->font : ZkDialogFont(); }

int font_height(Ctl* c)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_of(c));
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

int text_width(HDC dc, const std::string& s, int n)
{
    if (n <= 0) return 0;
    SIZE sz = {};
    GetTextExtentPoint32(dc, s.c_str(), n, &sz);
    return sz.cx;
}

// The track of scroll bars: halfway between the face and the highlight.
COLORREF track_colour(void)
{
    COLORREF a = GetSysColor(COLOR_BTNFACE), b = GetSysColor(COLOR_BTNHIGHLIGHT);
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

void fill_track(HDC dc, const RECT* r)
{
    HBRUSH b = CreateSolidBrush(track_colour());
    FillRect(dc, r, b);
    DeleteObject(b);
}

HBRUSH ctl_brush(HWND h, HDC dc, UINT msg, int fallback)
{
    HWND p = GetParent(h);
    HBRUSH b = p ? (HBRUSH)SendMessage(p, msg, (WPARAM)dc, (LPARAM)h) : nullptr;
    return b ? b : GetSysColorBrush(fallback);
}

void edge(HDC dc, RECT r, bool sunken)
{
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, sunken ? dark : light);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, sunken ? light : dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
}

void frame(HDC dc, RECT r, int color)
{
    HBRUSH b = CreateSolidBrush(GetSysColor(color));
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void arrow(HDC dc, RECT r, int dir, bool enabled)  // 0 up, 1 down, 2 left, 3 right
{
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    COLORREF col = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int k = 0; k < 4; ++k)
        for (int j = -k; j <= k; ++j) {
            int dx = 0, dy = 0;
            switch (dir) {
            case 0: dx = j, dy = k - 2; break;
            case 1: dx = j, dy = 2 - k; break;
            case 2: dx = k - 2, dy = j; break;
            default: dx = 2 - k, dy = j; break;
            }
            SetPixel(dc, cx + dx, cy + dy, col);
        }
}

LRESULT common(HWND h, Ctl* c, UINT msg, WPARAM wp, LPARAM lp, bool* done)
{
    *done = true;
    switch (msg) {
    case WM_SETFONT:
        c->font = (HFONT)wp;
        if (lp) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)c->font;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // each control paints its whole area
    }
    *done = false;
    return 0;
}

// ===== static =====

LRESULT static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) return r;
    DWORD s = style_of(h);
    DWORD type = s & SS_TYPEMASK;
    switch (msg) {
    case WM_SETTEXT:
        DefWindowProc(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        if (type == SS_OWNERDRAW) {
            DRAWITEMSTRUCT d = {ODT_STATIC, (UINT)ctl_id(h), 0, ODA_DRAWENTIRE,
                                IsWindowEnabled(h) ? 0u : (UINT)ODS_DISABLED, h, dc, rc, 0};
            SendMessage(GetParent(h), WM_DRAWITEM, (WPARAM)ctl_id(h), (LPARAM)&d);
        } else if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
            static const int colours[] = {COLOR_WINDOWFRAME, COLOR_BTNSHADOW, COLOR_WINDOW};
            int col = colours[(type - SS_BLACKRECT) % 3];
            if (type <= SS_WHITERECT) FillRect(dc, &rc, GetSysColorBrush(col));
            else frame(dc, rc, col);
        } else if (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME) {
            edge(dc, rc, true);
        } else if (type != SS_ICON) {
            HBRUSH b = ctl_brush(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
            FillRect(dc, &rc, b);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            HGDIOBJ old = SelectObject(dc, font_of(c));
            UINT fmt = DT_EXPANDTABS;
            if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
            else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
            else if (type == SS_LEFT) fmt |= DT_WORDBREAK;
            else fmt |= DT_SINGLELINE;
            if (s & SS_NOPREFIX) fmt |= DT_NOPREFIX;
            std::string t(GetWindowTextLength(h) + 1, '\0');
            GetWindowText(h, t.data(), (int)t.size());
            DrawText(dc, t.c_str(), -1, &rc, fmt);
            SelectObject(dc, old);
        }
        if (s & SS_SUNKEN) edge(dc, rc, true);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (s & SS_NOTIFY) notify(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (s & SS_NOTIFY) notify(h, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ===== button =====

DWORD button_type(HWND h) { return style_of(h) & BS_TYPEMASK; }

bool is_radio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

bool is_check(DWORD t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || is_radio(t);
}

// A click: auto buttons change their state first, then the parent hears
// BN_CLICKED.
void button_click(HWND h)
{
    Ctl* c = ctl_of(h);
    if (!c) return;
    DWORD t = button_type(h);
    if (t == BS_AUTOCHECKBOX) SendMessage(h, BM_SETCHECK, c->check ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (t == BS_AUTO3STATE) SendMessage(h, BM_SETCHECK, (WPARAM)((c->check + 1) % 3), 0);
    else if (t == BS_AUTORADIOBUTTON) {
        HWND p = GetParent(h);
        // Clear the other auto radio buttons of the group.
        if (p) {
            HWND g = h;
            for (int k = 0; k < 256; ++k) {
                g = GetNextDlgGroupItem(p, g, FALSE);
                if (!g || g == h) break;
                if (ZkControlKind(g) == ZK_CTL_BUTTON && button_type(g) == BS_AUTORADIOBUTTON)
                    SendMessage(g, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (ZkWin(h)) notify(h, BN_CLICKED);
}

void paint_button(HWND h, Ctl* c, HDC dc)
{
    RECT rc;
    GetClientRect(h, &rc);
    DWORD s = style_of(h), t = s & BS_TYPEMASK;
    bool enabled = IsWindowEnabled(h) != FALSE;
    std::string text(GetWindowTextLength(h) + 1, '\0');
    GetWindowText(h, text.data(), (int)text.size());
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
        RECT f = {rc.left, rc.top + fh / 2, rc.right, rc.bottom};
        edge(dc, f, true);
        if (!text.empty()) {
            SIZE sz = {};
            GetTextExtentPoint32(dc, text.c_str(), (int)text.size(), &sz);
            RECT tr = {rc.left + 6, rc.top, rc.left + 10 + sz.cx, rc.top + fh};
            FillRect(dc, &tr, ctl_brush(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
            tr.left += 2;
            DrawText(dc, text.c_str(), -1, &tr, DT_SINGLELINE);
        }
    } else if (is_check(t) && !(s & BS_PUSHLIKE)) {
        FillRect(dc, &rc, ctl_brush(h, dc, WM_CTLCOLORBTN, COLOR_BTNFACE));
        int box = 13, y = (rc.top + rc.bottom - box) / 2;
        int x = (s & BS_LEFTTEXT) ? rc.right - box : rc.left;
        RECT b = {x, y, x + box, y + box};
        HBRUSH white = GetSysColorBrush(c->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
        if (is_radio(t)) {
            HGDIOBJ ob = SelectObject(dc, white);
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
            if (c->check) {
                HGDIOBJ dot = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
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
        bool down = c->pushed || (is_check(t) && c->check);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        RECT r = rc;
        if (t == BS_DEFPUSHBUTTON || c->focused) {
            frame(dc, r, COLOR_WINDOWFRAME);
            r.left++, r.top++, r.right--, r.bottom--;
        }
        edge(dc, r, down);
        RECT tr = rc;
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
        if (msg == WM_LBUTTONDBLCLK && (t == BS_OWNERDRAW || is_radio(t) || (style_of(h) & BS_NOTIFY))) {
            notify(h, BN_DOUBLECLICKED);
            return 0;
        }
        SetFocus(h);
        SetCapture(h);
        c->tracking = true;
        c->pushed = true;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (c->tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            bool in = p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
            if (in != c->pushed) {
                c->pushed = in;
                InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (c->tracking) {
            c->tracking = false;
            bool click = c->pushed;
            c->pushed = false;
            ReleaseCapture();
            InvalidateRect(h, nullptr, FALSE);
            if (click) button_click(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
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
        if (c->pushed && !c->tracking) c->pushed = false;
        InvalidateRect(h, nullptr, FALSE);
        if (style_of(h) & BS_NOTIFY) notify(h, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return is_check(t) ? c->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        int v = (int)wp;
        if (t != BS_3STATE && t != BS_AUTO3STATE && v == BST_INDETERMINATE) v = BST_CHECKED;
        if (!is_check(t)) return 0;
        if (v != c->check) {
            c->check = v;
            InvalidateRect(h, nullptr, FALSE);
        }
        // Checking a radio button makes it reachable by Tab, as in dialogs.
        if (is_radio(t)) {
            DWORD s = style_of(h);
            SetWindowLong(h, GWL_STYLE, (LONG)(v ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP)));
        }
        return 0;
    }
    case BM_GETSTATE:
        return (is_check(t) ? c->check : 0) | (c->pushed ? BST_PUSHED : 0) | (c->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if ((wp != 0) != c->pushed) {
            c->pushed = wp != 0;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case BM_SETSTYLE: {
        DWORD s = style_of(h);
        SetWindowLong(h, GWL_STYLE, (LONG)((s & ~BS_TYPEMASK) | ((DWORD)wp & BS_TYPEMASK)));
        if (lp) InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(h) && t != BS_GROUPBOX) button_click(h);
        return 0;
    case WM_GETDLGCODE:
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ===== edit =====

int sel_lo(Ctl* c) { return std::min(c->anchor, c->caret); }
int sel_hi(Ctl* c) { return std::max(c->anchor, c->caret); }

void edit_caret(HWND h, Ctl* c);
void ud_step(HWND h, int delta);
int ud_increment(Ctl* c);

void edit_changed(HWND h, Ctl* c, bool notify_parent)
{
    c->modified = true;
    InvalidateRect(h, nullptr, FALSE);
    edit_caret(h, c);
    if (notify_parent) {
        notify(h, EN_UPDATE);
        if (ZkWin(h)) notify(h, EN_CHANGE);
    }
}

// Puts text in place of the selection; false when nothing could go in.
bool edit_replace(HWND h, Ctl* c, const std::string& in, bool notify_parent)
{
    std::string t = in;
    DWORD s = style_of(h);
    if (!(s & ES_MULTILINE)) {
        size_t nl = t.find_first_of("\r\n");
        if (nl != std::string::npos) t.resize(nl);
    }
    if (s & ES_UPPERCASE) for (char& ch : t) ch = (char)std::toupper((unsigned char)ch);
    if (s & ES_LOWERCASE) for (char& ch : t) ch = (char)std::tolower((unsigned char)ch);
    int lo = sel_lo(c), hi = sel_hi(c);
    int room = c->limit - ((int)c->text.size() - (hi - lo));
    if ((int)t.size() > room) {
        t.resize((size_t)std::max(room, 0));
        if (notify_parent) notify(h, EN_MAXTEXT);
        if (!ZkWin(h)) return false;
    }
    if (t.empty() && lo == hi) return false;
    c->undo = c->text;
    c->text.replace((size_t)lo, (size_t)(hi - lo), t);
    c->anchor = c->caret = lo + (int)t.size();
    edit_changed(h, c, notify_parent);
    return true;
}

const int edit_pad = 2;

std::string shown_text(HWND h, Ctl* c)
{
    if (style_of(h) & ES_PASSWORD) return std::string(c->text.size(), '*');
    return c->text;
}

// Lines of a multi-line edit: start offsets into the text.
std::vector<int> line_starts(const std::string& t)
{
    std::vector<int> out = {0};
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n') out.push_back((int)i + 1);
    return out;
}

void edit_caret(HWND h, Ctl* c)
{
    if (!c->focused) return;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font_of(c));
    std::string t = shown_text(h, c);
    RECT rc;
    GetClientRect(h, &rc);
    int fh = font_height(c);
    int x, y;
    if (style_of(h) & ES_MULTILINE) {
        std::vector<int> ls = line_starts(t);
        int line = (int)(std::upper_bound(ls.begin(), ls.end(), c->caret) - ls.begin()) - 1;
        x = edit_pad + text_width(dc, t.substr((size_t)ls[(size_t)line]), c->caret - ls[(size_t)line]);
        y = edit_pad + line * fh;
    } else {
        if (c->caret < c->scroll) c->scroll = c->caret;
        int width = rc.right - 2 * edit_pad;
        while (c->scroll < c->caret &&
               text_width(dc, t.substr((size_t)c->scroll), c->caret - c->scroll) > width - 2)
            ++c->scroll;
        x = edit_pad + text_width(dc, t.substr((size_t)c->scroll), c->caret - c->scroll);
        y = std::max(0, (rc.bottom - fh) / 2);
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    SetCaretPos(x, y);
}

int edit_hit(HWND h, Ctl* c, POINT p)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font_of(c));
    std::string t = shown_text(h, c);
    int start = 0, end = (int)t.size();
    if (style_of(h) & ES_MULTILINE) {
        std::vector<int> ls = line_starts(t);
        int line = std::clamp((p.y - edit_pad) / std::max(1, font_height(c)), 0, (int)ls.size() - 1);
        start = ls[(size_t)line];
        end = line + 1 < (int)ls.size() ? ls[(size_t)line + 1] - 1 : (int)t.size();
    } else {
        start = c->scroll;
    }
    int best = start;
    std::string from = t.substr((size_t)start);
    for (int i = start; i <= end; ++i) {
        int w = edit_pad + text_width(dc, from, i - start);
        if (w <= p.x + 2) best = i;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return best;
}

void paint_edit(HWND h, Ctl* c, HDC dc)
{
    RECT rc;
    GetClientRect(h, &rc);
    DWORD s = style_of(h);
    bool enabled = IsWindowEnabled(h) != FALSE;
    bool ro = (s & ES_READONLY) || !enabled;
    HBRUSH b = ro ? ctl_brush(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE) : ctl_brush(h, dc, WM_CTLCOLOREDIT, COLOR_WINDOW);
    FillRect(dc, &rc, b);
    HGDIOBJ old = SelectObject(dc, font_of(c));
    SetBkMode(dc, TRANSPARENT);
    std::string t = shown_text(h, c);
    int fh = font_height(c);
    bool show_sel = c->focused || (s & ES_NOHIDESEL);
    int lo = sel_lo(c), hi = sel_hi(c);
    std::vector<int> ls = (s & ES_MULTILINE) ? line_starts(t) : std::vector<int>{0};
    for (size_t li = 0; li < ls.size(); ++li) {
        int a = ls[li];
        int e = li + 1 < ls.size() ? ls[li + 1] - 1 : (int)t.size();
        if (e > a && t[(size_t)e - 1] == '\r') --e;
        int first = (s & ES_MULTILINE) ? a : c->scroll;
        int x0 = edit_pad;
        int y = (s & ES_MULTILINE) ? edit_pad + (int)li * fh : std::max(0, (rc.bottom - fh) / 2);
        std::string line = t.substr((size_t)first, (size_t)std::max(0, e - first));
        if (show_sel && hi > lo) {
            int sa = std::clamp(lo, first, e) - first, sb = std::clamp(hi, first, e) - first;
            if (sb > sa) {
                RECT sr = {x0 + text_width(dc, line, sa), y, x0 + text_width(dc, line, sb), y + fh};
                FillRect(dc, &sr, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
        }
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        int len = (int)line.size();
        if (show_sel && hi > lo) {
            // Draw in three runs so the selected one can be in its own colour.
            int sa = std::clamp(lo, first, e) - first, sb = std::clamp(hi, first, e) - first;
            TextOut(dc, x0, y, line.c_str(), sa);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOut(dc, x0 + text_width(dc, line, sa), y, line.c_str() + sa, sb - sa);
            SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            TextOut(dc, x0 + text_width(dc, line, sb), y, line.c_str() + sb, len - sb);
        } else {
            TextOut(dc, x0, y, line.c_str(), len);
        }
    }
    if (s & WS_BORDER) frame(dc, rc, COLOR_WINDOWFRAME);
    SelectObject(dc, old);
}

void edit_move(HWND h, Ctl* c, int to, bool extend)
{
    c->caret = std::clamp(to, 0, (int)c->text.size());
    if (!extend) c->anchor = c->caret;
    InvalidateRect(h, nullptr, FALSE);
    edit_caret(h, c);
}

void edit_copy(Ctl* c, HWND h)
{
    int lo = sel_lo(c), hi = sel_hi(c);
    if (hi <= lo || (style_of(h) & ES_PASSWORD)) return;
    if (!OpenClipboard(h)) return;
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (size_t)(hi - lo) + 1);
    if (g) {
        char* p = (char*)GlobalLock(g);
        std::memcpy(p, c->text.data() + lo, (size_t)(hi - lo));
        p[hi - lo] = 0;
        GlobalUnlock(g);
        if (!SetClipboardData(CF_TEXT, g)) GlobalFree(g);
    }
    CloseClipboard();
}

void edit_paste(HWND h, Ctl* c)
{
    if (!OpenClipboard(h)) return;
    HGLOBAL g = GetClipboardData(CF_TEXT);
    std::string t;
    if (g) {
        const char* p = (const char*)GlobalLock(g);
        size_t n = GlobalSize(g);
        if (p) t.assign(p, strnlen(p, n));
        GlobalUnlock(g);
    }
    CloseClipboard();
    if (!t.empty()) edit_replace(h, c, t, true);
}

bool edit_accepts(HWND h, unsigned char ch)
{
    DWORD s = style_of(h);
    if (s & ES_READONLY) return false;
    if ((s & ES_NUMBER) && !std::isdigit(ch)) return false;
    return true;
}

LRESULT edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) return r;
    DWORD s = style_of(h);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lp;
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) c->text = cs->lpszName;
        return 0;
    }
    case WM_SETTEXT: {
        c->text = lp ? (const char*)lp : "";
        if ((int)c->text.size() > c->limit) c->text.resize((size_t)c->limit);
        c->anchor = c->caret = c->scroll = 0;
        c->modified = false;
        c->undo.clear();
        InvalidateRect(h, nullptr, FALSE);
        edit_caret(h, c);
        // A single-line edit reports a new text like a typed one.
        if (!(s & ES_MULTILINE)) {
            notify(h, EN_UPDATE);
            if (ZkWin(h)) notify(h, EN_CHANGE);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = (char*)lp;
        if (!buf || wp == 0) return 0;
        size_t n = std::min(c->text.size(), (size_t)wp - 1);
        std::memcpy(buf, c->text.data(), n);
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)c->text.size();
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        paint_edit(h, c, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        c->focused = true;
        CreateCaret(h, nullptr, 1, font_height(c));
        edit_caret(h, c);
        ShowCaret(h);
        InvalidateRect(h, nullptr, FALSE);
        notify(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        DestroyCaret();
        InvalidateRect(h, nullptr, FALSE);
        notify(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        edit_move(h, c, edit_hit(h, c, p), shift);
        SetCapture(h);
        c->dragging = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (c->dragging) {
            POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            edit_move(h, c, edit_hit(h, c, p), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (c->dragging) {
            c->dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        c->anchor = 0;
        edit_move(h, c, (int)c->text.size(), true);
        return 0;
    case WM_KEYDOWN:
        switch (wp) {
        case VK_LEFT: edit_move(h, c, (shift || c->anchor == c->caret) ? c->caret - 1 : sel_lo(c), shift); return 0;
        case VK_RIGHT: edit_move(h, c, (shift || c->anchor == c->caret) ? c->caret + 1 : sel_hi(c), shift); return 0;
        case VK_HOME: edit_move(h, c, 0, shift); return 0;
        case VK_END: edit_move(h, c, (int)c->text.size(), shift); return 0;
        case VK_DELETE:
            if (s & ES_READONLY) return 0;
            if (c->anchor == c->caret) {
                if (c->caret >= (int)c->text.size()) return 0;
                c->caret++;
            }
            if (shift) edit_copy(c, h);
            edit_replace(h, c, "", true);
            return 0;
        case VK_UP:
        case VK_DOWN: {
            // The buddy of an up-down control with arrow keys steps it.
            HWND p = GetParent(h);
            for (HWND s2 = p ? GetWindow(p, GW_CHILD) : nullptr; s2; s2 = GetWindow(s2, GW_HWNDNEXT)) {
                Ctl* u = ctl_of(s2);
                if (u && u->kind == ZK_CTL_UPDOWN && u->buddy == h && (style_of(s2) & UDS_ARROWKEYS)) {
                    int towards_max = u->max >= u->min ? 1 : -1;
                    ud_step(s2, (wp == VK_UP ? towards_max : -towards_max) * ud_increment(u));
                    break;
                }
            }
            return 0;
        }
        case VK_INSERT:
            if (shift) edit_paste(h, c);
            else if (GetKeyState(VK_CONTROL) < 0) edit_copy(c, h);
            return 0;
        }
        return 0;
    case WM_CHAR: {
        unsigned char ch = (unsigned char)wp;
        if (ch == 8) {
            if (s & ES_READONLY) return 0;
            if (c->anchor == c->caret) {
                if (c->caret == 0) return 0;
                c->anchor = c->caret - 1;
            }
            edit_replace(h, c, "", true);
            return 0;
        }
        if (ch == 1) {  // Ctrl+A
            c->anchor = 0;
            edit_move(h, c, (int)c->text.size(), true);
            return 0;
        }
        if (ch == 3) { edit_copy(c, h); return 0; }
        if (ch == 22) { if (!(s & ES_READONLY)) edit_paste(h, c); return 0; }
        if (ch == 24) {
            if (!(s & ES_READONLY)) { edit_copy(c, h); edit_replace(h, c, "", true); }
            return 0;
        }
        if (ch == 26) { SendMessage(h, EM_UNDO, 0, 0); return 0; }
        if (ch == '\r') {
            if ((s & ES_MULTILINE) && !(s & ES_READONLY)) edit_replace(h, c, "\r\n", true);
            return 0;
        }
        if (ch < 32 || ch == 127) return 0;
        if (!edit_accepts(h, ch)) {
            MessageBeep(0xFFFFFFFF);
            return 0;
        }
        edit_replace(h, c, std::string(1, (char)ch), true);
        return 0;
    }
    case WM_COPY: edit_copy(c, h); return 0;
    case WM_CUT:
        if (!(s & ES_READONLY)) { edit_copy(c, h); edit_replace(h, c, "", true); }
        return 0;
    case WM_PASTE: if (!(s & ES_READONLY)) edit_paste(h, c); return 0;
    case WM_CLEAR: if (!(s & ES_READONLY)) edit_replace(h, c, "", true); return 0;
    case EM_GETSEL:
        if (wp) *(DWORD*)wp = (DWORD)sel_lo(c);
        if (lp) *(DWORD*)lp = (DWORD)sel_hi(c);
        return MAKELONG(sel_lo(c), sel_hi(c));
    case EM_SETSEL: {
        int n = (int)c->text.size();
        int a = (int)(intptr_t)wp, b = (int)lp;
        if (a == -1) {
            c->anchor = c->caret;
        } else {
            if (b < 0 || b > n) b = n;
            c->anchor = std::clamp(a, 0, n);
            c->caret = b;
        }
        InvalidateRect(h, nullptr, FALSE);
        edit_caret(h, c);
        return 0;
    }
    case EM_REPLACESEL:
        edit_replace(h, c, lp ? (const char*)lp : "", true);
        return 0;
    case EM_GETMODIFY: return c->modified;
    case EM_SETMODIFY: c->modified = wp != 0; return 0;
    case EM_LIMITTEXT:
        c->limit = wp ? (int)std::min<WPARAM>(wp, 0x7FFFFFFE) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT: return c->limit;
    case EM_GETLINECOUNT: return (LRESULT)line_starts(c->text).size();
    case EM_GETLINE: {
        std::vector<int> ls = line_starts(c->text);
        char* buf = (char*)lp;
        if (!buf || wp >= ls.size()) return 0;
        WORD size;
        std::memcpy(&size, buf, sizeof size);
        int a = ls[wp];
        int e = wp + 1 < ls.size() ? ls[wp + 1] - 1 : (int)c->text.size();
        if (e > a && c->text[(size_t)e - 1] == '\r') --e;
        int n = std::min(e - a, (int)size);
        std::memcpy(buf, c->text.data() + a, (size_t)n);
        return n;  // not terminated, as the message is defined
    }
    case EM_CANUNDO: return !c->undo.empty() || c->modified;
    case EM_UNDO: {
        std::string t = c->undo;
        c->undo = c->text;
        c->text = t;
        c->anchor = c->caret = (int)t.size();
        edit_changed(h, c, true);
        return TRUE;
    }
    case EM_SETREADONLY:
        SetWindowLong(h, GWL_STYLE, (LONG)(wp ? (s | ES_READONLY) : (s & ~ES_READONLY)));
        InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    case EM_SCROLLCARET: edit_caret(h, c); return TRUE;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if ((s & ES_MULTILINE) && (s & ES_WANTRETURN) && lp) {
            const MSG* m = (const MSG*)lp;
            if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ===== list box =====

bool has_strings(HWND h, Ctl* c)
{
    DWORD s = style_of(h);
    if (c->combo) {
        DWORD cs = style_of(c->combo);
        return !(cs & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (cs & CBS_HASSTRINGS);
    }
    return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}

bool owner_drawn(HWND h, Ctl* c)
{
    if (c->combo) return (style_of(c->combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    return (style_of(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

bool variable(HWND h, Ctl* c)
{
    if (c->combo) return (style_of(c->combo) & CBS_OWNERDRAWVARIABLE) != 0;
    return (style_of(h) & LBS_OWNERDRAWVARIABLE) != 0;
}

bool multi(HWND h, Ctl* c) { return !c->combo && (style_of(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)); }

// Where owner-draw requests go: the list's parent, or the combo box's.
HWND draw_target(HWND h, Ctl* c) { return c->combo ? GetParent(c->combo) : GetParent(h); }
UINT draw_id(HWND h, Ctl* c) { return (UINT)ctl_id(c->combo ? c->combo : h); }

int list_item_h(HWND h, Ctl* c, int i)
{
    if (variable(h, c) && i >= 0 && i < (int)c->items.size()) return std::max(1, c->items[(size_t)i].height);
    return std::max(1, c->item_h);
}

int measure(HWND h, Ctl* c, int index, ULONG_PTR data)
{
    MEASUREITEMSTRUCT m = {(UINT)(c->combo ? ODT_COMBOBOX : ODT_LISTBOX), draw_id(h, c), (UINT)index, 0,
                           (UINT)font_height(c), data};
    HWND p = draw_target(h, c);
    if (p) SendMessage(p, WM_MEASUREITEM, (WPARAM)m.CtlID, (LPARAM)&m);
    return (int)std::max(1u, m.itemHeight);
}

const int bar_w = 16;

int visible_rows(HWND h, Ctl* c);

// The list's scroll bar, when it has one and the items do not fit: the
// right edge of the client area.
bool bar_shown(HWND h, Ctl* c)
{
    return c->own_bar && ((style_of(h) & LBS_DISABLENOSCROLL) || (int)c->items.size() > visible_rows(h, c));
}

RECT bar_rect(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    int b = (style_of(h) & WS_BORDER) ? 1 : 0;
    return RECT{rc.right - b - bar_w, rc.top + b, rc.right - b, rc.bottom - b};
}

// Thumb top and height within the bar's track.
void bar_thumb(HWND h, Ctl* c, int* top, int* height)
{
    RECT b = bar_rect(h);
    int track = std::max(0, (int)(b.bottom - b.top) - 2 * bar_w);
    int n = (int)c->items.size(), rows = visible_rows(h, c), max_top = std::max(0, n - rows);
    int th = n > 0 ? std::clamp(track * rows / std::max(n, 1), 8, std::max(8, track)) : track;
    th = std::min(th, track);
    *height = th;
    *top = b.top + bar_w + (max_top > 0 ? (track - th) * c->top / max_top : 0);
}

RECT item_rect(HWND h, Ctl* c, int i)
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

int visible_rows(HWND h, Ctl* c)
{
    RECT rc;
    GetClientRect(h, &rc);
    return std::max(1, (rc.bottom - rc.top) / std::max(1, c->item_h));
}

void list_scrollbar(HWND h, Ctl* c)
{
    if (!(style_of(h) & WS_VSCROLL) && !c->own_bar) return;
    int rows = visible_rows(h, c);
    int max_top = std::max(0, (int)c->items.size() - rows);
    SetScrollRange(h, SB_VERT, 0, max_top, FALSE);
    SetScrollPos(h, SB_VERT, std::min(c->top, max_top), TRUE);
}

void list_changed(HWND h, Ctl* c)
{
    c->top = std::clamp(c->top, 0, std::max(0, (int)c->items.size() - 1));
    list_scrollbar(h, c);
    if (c->redraw) InvalidateRect(h, nullptr, TRUE);
}

void ensure_visible(HWND h, Ctl* c, int i)
{
    if (i < 0) return;
    int rows = visible_rows(h, c);
    if (i < c->top) c->top = i;
    else if (i >= c->top + rows) c->top = i - rows + 1;
}

int compare_nocase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = std::tolower((unsigned char)a[i]), y = std::tolower((unsigned char)b[i]);
        if (x != y) return x - y;
    }
    return (int)a.size() - (int)b.size();
}

bool sorted(HWND h, Ctl* c)
{
    if (!has_strings(h, c)) return false;
    return c->combo ? (style_of(c->combo) & CBS_SORT) != 0 : (style_of(h) & LBS_SORT) != 0;
}

int list_insert(HWND h, Ctl* c, int at, LPARAM lp, bool sort)
{
    Item it = {};
    bool strings = has_strings(h, c);
    if (strings) it.text = lp ? (const char*)lp : "";
    else it.data = (ULONG_PTR)lp;
    int n = (int)c->items.size();
    if (sort && sorted(h, c)) {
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
    if (variable(h, c)) it.height = measure(h, c, at, it.data);
    c->items.insert(c->items.begin() + at, it);
    if (c->cur >= at) c->cur++;
    list_changed(h, c);
    return at;
}

int find_string(Ctl* c, int after, const char* s, bool exact)
{
    if (!s) return LB_ERR;
    int n = (int)c->items.size();
    std::string want = s;
    for (int k = 1; k <= n; ++k) {
        int i = (after + k) % n;
        if (after < -1 || after >= n) i = k - 1;
        const std::string& t = c->items[(size_t)i].text;
        if (exact ? compare_nocase(t, want) == 0
                  : (t.size() >= want.size() && compare_nocase(t.substr(0, want.size()), want) == 0))
            return i;
    }
    return LB_ERR;
}

void select_only(Ctl* c, int i)
{
    for (size_t k = 0; k < c->items.size(); ++k) c->items[k].sel = (int)k == i;
    c->cur = i;
}

int cur_sel(HWND h, Ctl* c)
{
    if (multi(h, c)) return c->cur;
    for (size_t k = 0; k < c->items.size(); ++k)
        if (c->items[k].sel) return (int)k;
    return LB_ERR;
}

void list_notify(HWND h, Ctl* c, int code)
{
    if (c->combo) {
        // The combo box tells its own parent.
        if (code == LBN_SELCHANGE) SendMessage(c->combo, WM_COMMAND, MAKEWPARAM(ctl_id(h), LBN_SELCHANGE), (LPARAM)h);
        return;
    }
    if (style_of(h) & LBS_NOTIFY) notify(h, code);
}

void paint_list(HWND h, Ctl* c, HDC dc)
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
    bool focus = c->focused || (c->combo && c->dropped);
    for (int i = c->top; i < n; ++i) {
        RECT r = item_rect(h, c, i);
        if (r.top >= rc.bottom) break;
        const Item& it = c->items[(size_t)i];
        if (od) {
            UINT state = (it.sel ? ODS_SELECTED : 0) | (focus && i == c->cur ? ODS_FOCUS : 0) |
                         (enabled ? 0 : ODS_DISABLED);
            DRAWITEMSTRUCT d = {(UINT)(c->combo ? ODT_COMBOBOX : ODT_LISTBOX), draw_id(h, c), (UINT)i,
                                ODA_DRAWENTIRE, state, h, dc, r, it.data};
            SendMessage(draw_target(h, c), WM_DRAWITEM, (WPARAM)d.CtlID, (LPARAM)&d);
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
    SelectObject(dc, old);
}

// A press on the list's own scroll bar; false when the point is not on it.
bool bar_press(HWND h, Ctl* c, POINT p)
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
        c->bar_drag = p.y - tt + 1;
        SetCapture(h);
        return true;
    }
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    return true;
}

int item_at(HWND h, Ctl* c, int y, bool* outside)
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
        if ((s & LBS_EXTENDEDSEL) && !(mods & MK_CONTROL) && !(mods & MK_SHIFT)) select_only(c, i);
        else if ((s & LBS_EXTENDEDSEL) && (mods & MK_SHIFT) && c->cur >= 0) {
            int a = std::min(c->cur, i), b = std::max(c->cur, i);
            for (int k = 0; k < n; ++k) c->items[(size_t)k].sel = k >= a && k <= b;
        } else {
            c->items[(size_t)i].sel = !c->items[(size_t)i].sel;
        }
        c->cur = i;
    } else {
        select_only(c, i);
    }
    ensure_visible(h, c, i);
    list_changed(h, c);
    list_notify(h, c, LBN_SELCHANGE);
}

void combo_close(HWND cb, bool ok);

LRESULT list_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) {
        if (msg == WM_SETFONT) {
            c->item_h = owner_drawn(h, c) && !variable(h, c) ? c->item_h : font_height(c) + 2;
            list_changed(h, c);
        }
        return r;
    }
    int n = (int)c->items.size();
    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lp;
        if (cs && cs->lpCreateParams && ZkControlKind((HWND)cs->lpCreateParams) == ZK_CTL_COMBOBOX)
            c->combo = (HWND)cs->lpCreateParams;
        c->item_h = font_height(c) + 2;
        if (owner_drawn(h, c) && !variable(h, c)) c->item_h = measure(h, c, 0, 0);
        // The list draws and works its scroll bar itself, inside its area.
        if (style_of(h) & WS_VSCROLL) {
            c->own_bar = true;
            SetWindowLong(h, GWL_STYLE, (LONG)(style_of(h) & ~WS_VSCROLL));
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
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
        return c->combo ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_MOUSEMOVE:
        if (c->bar_drag) {
            RECT b = bar_rect(h);
            int tt, th;
            bar_thumb(h, c, &tt, &th);
            int track = std::max(1, (int)(b.bottom - b.top) - 2 * bar_w - th);
            int max_top = std::max(0, n - visible_rows(h, c));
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
        if (n == 0) return 0;
        to = std::clamp(to, 0, n - 1);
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
        c->top = std::clamp(t, 0, std::max(0, n - rows));
        list_changed(h, c);
        return 0;
    }
    case WM_MOUSEWHEEL: {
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
        for (int i = 0; i < n && k < (int)wp && out; ++i)
            if (c->items[(size_t)i].sel) out[k++] = i;
        return k;
    }
    case LB_GETTEXT: {
        int i = (int)(intptr_t)wp;
        if (i < 0 || i >= n || !lp) return LB_ERR;
        if (!has_strings(h, c)) {
            std::memcpy((void*)lp, &c->items[(size_t)i].data, sizeof(ULONG_PTR));
            return sizeof(ULONG_PTR);
        }
        const std::string& t = c->items[(size_t)i].text;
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
        if (i < 0 || (i >= n && !(i == 0 && n == 0)) || !lp) return LB_ERR;
        *(RECT*)lp = item_rect(h, c, i);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        bool outside;
        int i = item_at(h, c, GET_Y_LPARAM(lp), &outside);
        return MAKELONG(std::max(i, 0), outside ? 1 : 0);
    }
    case LB_SETTABSTOPS: return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ===== combo box =====

DWORD combo_type(HWND cb) { return style_of(cb) & 3; }

int combo_closed_h(Ctl* c) { return font_height(c) + 8; }

void combo_sync_edit(HWND cb, Ctl* c)
{
    int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
    if (c->edit) {
        std::string t;
        if (i >= 0) {
            int len = (int)SendMessage(c->list, LB_GETTEXTLEN, (WPARAM)i, 0);
            t.assign((size_t)std::max(len, 0) + 1, '\0');
            SendMessage(c->list, LB_GETTEXT, (WPARAM)i, (LPARAM)t.data());
            t.resize(std::strlen(t.c_str()));
        }
        // The edit shows the item without reporting it as typed.
        Ctl* e = ctl_of(c->edit);
        if (e) {
            e->text = t;
            e->anchor = 0;
            e->caret = (int)t.size();
            InvalidateRect(c->edit, nullptr, FALSE);
        }
    }
    InvalidateRect(cb, nullptr, FALSE);
}

void combo_open(HWND cb)
{
    Ctl* c = ctl_of(cb);
    if (!c || c->dropped || combo_type(cb) == CBS_SIMPLE) return;
    notify(cb, CBN_DROPDOWN);
    if (!ZkWin(cb) || !c->list) return;
    RECT r;
    GetWindowRect(cb, &r);
    int h = std::max(c->drop_h - (r.bottom - r.top), ctl_of(c->list)->item_h + 2);
    SetWindowPos(c->list, HWND_TOP, r.left, r.bottom, r.right - r.left, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    c->dropped = true;
    InvalidateRect(cb, nullptr, FALSE);
}

void combo_close(HWND cb, bool ok)
{
    Ctl* c = ctl_of(cb);
    if (!c) return;
    bool was = c->dropped;
    if (was) {
        c->dropped = false;
        ShowWindow(c->list, SW_HIDE);
        InvalidateRect(cb, nullptr, FALSE);
    }
    if (ok) notify(cb, CBN_SELENDOK);
    else if (was) notify(cb, CBN_SELENDCANCEL);
    if (was && ZkWin(cb)) notify(cb, CBN_CLOSEUP);
}

void paint_combo(HWND cb, Ctl* c, HDC dc)
{
    RECT rc;
    GetClientRect(cb, &rc);
    bool enabled = IsWindowEnabled(cb) != FALSE;
    int bw = rc.bottom - rc.top;
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    if (combo_type(cb) == CBS_DROPDOWNLIST) {
        RECT box = {rc.left, rc.top, rc.right - bw, rc.bottom};
        FillRect(dc, &box, ctl_brush(cb, dc, WM_CTLCOLOREDIT, COLOR_WINDOW));
        int i = (int)SendMessage(c->list, LB_GETCURSEL, 0, 0);
        Ctl* l = ctl_of(c->list);
        RECT ir = {box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
        if (l && i >= 0 && owner_drawn(c->list, l)) {
            UINT state = (c->focused ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            DRAWITEMSTRUCT d = {ODT_COMBOBOX, (UINT)ctl_id(cb), (UINT)i, ODA_DRAWENTIRE, state, cb, dc, ir,
                                l->items[(size_t)i].data};
            SendMessage(GetParent(cb), WM_DRAWITEM, (WPARAM)ctl_id(cb), (LPARAM)&d);
        } else if (l && i >= 0) {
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
        case CB_GETITEMHEIGHT: return SendMessage(c->list, LB_GETITEMHEIGHT, wp < 0x7FFFFFFF ? wp : 0, lp);
        case CB_SETITEMHEIGHT: return SendMessage(c->list, LB_SETITEMHEIGHT, wp, lp);
        case CB_RESETCONTENT:
            SendMessage(c->list, LB_RESETCONTENT, 0, 0);
            combo_sync_edit(cb, c);
            return CB_OKAY;
        case CB_SETCURSEL: {
            LRESULT r = SendMessage(c->list, LB_SETCURSEL, wp, lp);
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
            return c->edit ? (SendMessage(c->edit, EM_SETSEL, (WPARAM)(short)LOWORD(lp), (short)HIWORD(lp)), TRUE)
                           : CB_ERR;
        }
        return CB_ERR;
    }
    bool done;
    LRESULT r = common(cb, c, msg, wp, lp, &done);
    if (done) {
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
        c->drop_h = cs->cy;
        // Scroll bars asked of a combo box are its list's.
        SetWindowLong(cb, GWL_STYLE, (LONG)(style_of(cb) & ~(WS_VSCROLL | WS_HSCROLL)));
        HINSTANCE inst = cs->hInstance;
        int closed = combo_closed_h(c);
        if (type == CBS_SIMPLE) {
            c->list = CreateWindowEx(0, "ComboLBox", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0,
                                     closed, cs->cx, std::max(cs->cy - closed, 10), cb, (HMENU)1000, inst, cb);
        } else {
            HWND owner = GetParent(cb);
            while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
            c->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", nullptr,
                                     WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0, cs->cx, std::max(cs->cy - closed, 10),
                                     owner, nullptr, inst, cb);
            SetWindowPos(cb, nullptr, 0, 0, cs->cx, closed, SWP_NOMOVE | SWP_NOZORDER);
        }
        if (!c->list) return -1;
        if (type != CBS_DROPDOWNLIST) {
            int bw = type == CBS_SIMPLE ? 0 : closed;
            c->edit = CreateWindowEx(0, "Edit", cs->lpszName, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0,
                                     0, cs->cx - bw, closed, cb, (HMENU)1001, inst, nullptr);
            if (!c->edit) return -1;
        }
        return 0;
    }
    case WM_NCDESTROY:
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
            combo_sync_edit(cb, c);
            notify(cb, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        c->focused = true;
        if (c->edit) SetFocus(c->edit);
        InvalidateRect(cb, nullptr, FALSE);
        notify(cb, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        HWND to = (HWND)wp;
        if (to && (to == c->edit || to == c->list)) return 0;
        c->focused = false;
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
            SendMessage(c->list, WM_KEYDOWN, wp, lp);
        }
        return 0;
    }
    case WM_CHAR:
        if (!c->edit) SendMessage(c->list, WM_CHAR, wp, lp);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        if (c->dropped) code |= DLGC_WANTALLKEYS;
        return code;
    }
    }
    return DefWindowProc(cb, msg, wp, lp);
}

// ===== scroll bar =====

bool horizontal(HWND h) { return (style_of(h) & SBS_VERT) == 0; }

int sb_len(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return horizontal(h) ? rc.right : rc.bottom;
}

int sb_thick(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return horizontal(h) ? rc.bottom : rc.right;
}

// Thumb start within the track (pixels from the bar's start).
void sb_thumb(HWND h, Ctl* c, int* start, int* size)
{
    int a = sb_thick(h), len = sb_len(h), track = std::max(0, len - 2 * a);
    int sz = std::min(track, std::max(8, a));
    int range = c->max - c->min;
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
        if (v < a) sb_send(h, SB_LINEUP, 0);
        else if (v >= len - a) sb_send(h, SB_LINEDOWN, 0);
        else if (v < ts) sb_send(h, SB_PAGEUP, 0);
        else if (v >= ts + tsz) sb_send(h, SB_PAGEDOWN, 0);
        else {
            c->tracking = true;
            c->drag_offset = v - ts;
            SetCapture(h);
            return 0;
        }
        if (ZkWin(h)) sb_send(h, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (!c->tracking) return 0;
        int v = horizontal(h) ? GET_X_LPARAM(lp) : GET_Y_LPARAM(lp);
        int a = sb_thick(h), len = sb_len(h), ts, tsz;
        sb_thumb(h, c, &ts, &tsz);
        int track = std::max(1, len - 2 * a - tsz);
        int pos = c->min + (int)((long long)std::clamp(v - c->drag_offset - a, 0, track) * (c->max - c->min) / track);
        if (msg == WM_MOUSEMOVE) {
            sb_send(h, SB_THUMBTRACK, pos);
        } else {
            c->tracking = false;
            ReleaseCapture();
            sb_send(h, SB_THUMBPOSITION, pos);
            if (ZkWin(h)) sb_send(h, SB_ENDSCROLL, 0);
        }
        return 0;
    }
    case SBM_SETPOS: {
        int old = c->pos;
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

// ===== up-down =====

void ud_set_buddy_text(HWND h, Ctl* c)
{
    if (!(style_of(h) & UDS_SETBUDDYINT) || !c->buddy || !ZkWin(c->buddy)) return;
    char t[32];
    std::snprintf(t, sizeof t, "%d", c->pos);
    SetWindowText(c->buddy, t);
}

// Reads the buddy's number into the position; false when it is not one.
bool ud_read_buddy(HWND h, Ctl* c)
{
    if (!(style_of(h) & UDS_SETBUDDYINT) || !c->buddy || !ZkWin(c->buddy)) return true;
    char t[64] = "";
    GetWindowText(c->buddy, t, sizeof t);
    char* end = nullptr;
    long v = std::strtol(t, &end, 10);
    if (end == t || *end) return false;
    c->pos = (int)std::clamp<long>(v, std::min(c->min, c->max), std::max(c->min, c->max));
    return true;
}

void ud_step(HWND h, int delta)
{
    Ctl* c = ctl_of(h);
    if (!c || delta == 0) return;
    ud_read_buddy(h, c);
    NMUPDOWN nm = {{h, (UINT_PTR)ctl_id(h), UDN_DELTAPOS}, c->pos, delta};
    HWND p = GetParent(h);
    if (p && SendMessage(p, WM_NOTIFY, (WPARAM)ctl_id(h), (LPARAM)&nm)) return;
    c = ctl_of(h);
    if (!c) return;
    int lo = std::min(c->min, c->max), hi = std::max(c->min, c->max);
    int np = c->pos + nm.iDelta;
    if (style_of(h) & UDS_WRAP) {
        if (np > hi) np = lo;
        else if (np < lo) np = hi;
    }
    c->pos = std::clamp(np, lo, hi);
    ud_set_buddy_text(h, c);
    if (p && ZkWin(h))
        SendMessage(p, (style_of(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c->pos),
                    (LPARAM)h);
    if (p && ZkWin(h))
        SendMessage(p, (style_of(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, c->pos),
                    (LPARAM)h);
}

int ud_increment(Ctl* c)
{
    int inc = c->accel.empty() ? 1 : (int)c->accel[0].nInc;
    for (const UDACCEL& a : c->accel)
        if (c->held_ms >= (int)a.nSec * 1000) inc = (int)a.nInc;
    return inc;
}

void ud_attach(HWND h, Ctl* c, HWND buddy)
{
    c->buddy = buddy;
    DWORD s = style_of(h);
    if (!buddy || !(s & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    RECT br, me;
    GetWindowRect(buddy, &br);
    GetWindowRect(h, &me);
    HWND p = GetParent(buddy);
    POINT tl = {br.left, br.top};
    if (p) ScreenToClient(p, &tl);
    int bw = br.right - br.left, bh = br.bottom - br.top, w = me.right - me.left;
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
        c->step_sign = (hz ? !first_half : first_half) ? towards_max : -towards_max;
        c->tracking = true;
        c->held_ms = 0;
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        ud_step(h, c->step_sign * ud_increment(c));
        if (ZkWin(h)) SetTimer(h, 1, 400, nullptr);
        return 0;
    }
    case WM_TIMER:
        if (wp == 1 && c->tracking) {
            c->held_ms += c->held_ms == 0 ? 400 : 100;
            SetTimer(h, 1, 100, nullptr);
            ud_step(h, c->step_sign * ud_increment(c));
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (c->tracking) {
            c->tracking = false;
            KillTimer(h, 1);
            if (msg == WM_LBUTTONUP) ReleaseCapture();
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case UDM_SETRANGE:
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
        c->accel.assign(a, a + wp);
        return TRUE;
    }
    case UDM_GETACCEL: {
        UDACCEL* a = (UDACCEL*)lp;
        size_t n = std::min((size_t)wp, c->accel.size());
        for (size_t i = 0; a && i < n; ++i) a[i] = c->accel[i];
        return (LRESULT)c->accel.size();
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

// ===== classes =====

// Every control's record is made at WM_NCCREATE and freed at WM_NCDESTROY,
// around the kind's own procedure.
template <ZkCtlKind K, WNDPROC P>
LRESULT wrapped(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        Ctl* c = new Ctl();
        live.insert(c);
        c->kind = K;
        c->cur = -1;
        c->limit = 30000;
        c->redraw = true;
        c->item_h = 15;
        c->min = 0;
        c->max = 100;
        SetWindowLongPtr(h, 0, (LONG_PTR)c);
        return DefWindowProc(h, msg, wp, lp);
    }
    if (msg == WM_NCDESTROY) {
        P(h, msg, wp, lp);
        Ctl* c = (Ctl*)GetWindowLongPtr(h, 0);
        SetWindowLongPtr(h, 0, 0);
        live.erase(c);
        delete c;
        return 0;
    }
    return P(h, msg, wp, lp);
}

struct SysClass {
    const char* name;
    WNDPROC proc;
    UINT style;
    int extra;
    int brush;  // COLOR_* + 1, 0 for none
};

const SysClass sys_classes[] = {
    {"Static", wrapped<ZK_CTL_STATIC, static_proc>, 0, 8, 0},
    {"Button", wrapped<ZK_CTL_BUTTON, button_proc>, CS_DBLCLKS, 8, 0},
    {"Edit", wrapped<ZK_CTL_EDIT, edit_proc>, CS_DBLCLKS, 8, 0},
    {"ListBox", wrapped<ZK_CTL_LISTBOX, list_proc>, CS_DBLCLKS, 8, 0},
    {"ComboLBox", wrapped<ZK_CTL_LISTBOX, list_proc>, CS_DBLCLKS | CS_SAVEBITS, 8, 0},
    {"ComboBox", wrapped<ZK_CTL_COMBOBOX, combo_proc>, CS_DBLCLKS, 8, 0},
    {"ScrollBar", wrapped<ZK_CTL_SCROLLBAR, scroll_proc>, CS_DBLCLKS, 8, 0},
    {UPDOWN_CLASS, wrapped<ZK_CTL_UPDOWN, updown_proc>, 0, 8, 0},
    {"#32770", DefDlgProc, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, COLOR_BTNFACE + 1},
};

bool same_name(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    return *a == *b;
}

}  // namespace

bool ZkRegisterSystemClass(const char* name)
{
    if (!name || IS_INTRESOURCE(name)) return false;
    for (const SysClass& s : sys_classes) {
        if (!same_name(s.name, name)) continue;
        WNDCLASS wc = {};
        if (GetClassInfo(nullptr, s.name, &wc)) return true;
        wc.style = s.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = s.proc;
        wc.cbWndExtra = s.extra;
        wc.hCursor = LoadCursor(nullptr, same_name(s.name, "Edit") ? IDC_IBEAM : IDC_ARROW);
        wc.hbrBackground = s.brush ? (HBRUSH)(uintptr_t)s.brush : nullptr;
        wc.lpszClassName = s.name;
        return RegisterClass(&wc) != 0;
    }
    return false;
}

ZkCtlKind ZkControlKind(HWND hwnd)
{
    if (!ZkWin(hwnd)) return ZK_CTL_OTHER;
    WNDCLASS wc = {};
    char name[64];
    if (!GetClassName(hwnd, name, sizeof name)) return ZK_CTL_OTHER;
    for (const SysClass& s : sys_classes)
        if (same_name(s.name, name) && GetClassInfo(nullptr, s.name, &wc) && wc.lpfnWndProc == s.proc) {
            Ctl* c = (Ctl*)GetWindowLongPtr(hwnd, 0);
            return c && s.proc != DefDlgProc ? c->kind : ZK_CTL_OTHER;
        }
    return ZK_CTL_OTHER;
}

HFONT ZkDialogFont(void) { return (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

bool ZkListUserSelect(HWND lb, const std::vector<int>& indices)
{
    Ctl* c = ctl_of(lb);
    if (!c || c->kind != ZK_CTL_LISTBOX) return false;
    int n = (int)c->items.size();
    for (int i : indices)
        if (i < 0 || i >= n) return false;
    if (multi(lb, c)) {
        for (Item& it : c->items) it.sel = false;
        for (int i : indices) c->items[(size_t)i].sel = true;
        if (!indices.empty()) c->cur = indices.back();
        list_changed(lb, c);
        list_notify(lb, c, LBN_SELCHANGE);
        return true;
    }
    if (indices.size() != 1) return false;
    user_choose(lb, c, indices[0], 0);
    return true;
}

bool ZkComboUserSelect(HWND cb, int index)
{
    Ctl* c = ctl_of(cb);
    if (!c || c->kind != ZK_CTL_COMBOBOX) return false;
    Ctl* l = ctl_of(c->list);
    if (!l || index < 0 || index >= (int)l->items.size()) return false;
    combo_open(cb);
    if (!ZkWin(cb) || !ZkWin(c->list)) return false;
    user_choose(c->list, l, index, 0);
    if (ZkWin(cb)) {
        if (c->dropped) combo_close(cb, true);
        else notify(cb, CBN_SELENDOK);
    }
    return true;
}

void ZkEditUserType(HWND edit, const std::string& text)
{
    Ctl* c = ctl_of(edit);
    if (!c || c->kind != ZK_CTL_EDIT) return;
    c->anchor = 0;
    c->caret = (int)c->text.size();
    if (text.empty() || !c->text.empty()) SendMessage(edit, WM_CLEAR, 0, 0);
    for (unsigned char ch : text) {
        if (!ZkWin(edit)) return;
        if (ch == '\t') continue;
        SendMessage(edit, WM_CHAR, ch, 1);
    }
}

HWND ZkComboEdit(HWND cb)
{
    Ctl* c = ctl_of(cb);
    return c && c->kind == ZK_CTL_COMBOBOX ? c->edit : nullptr;
}

void ZkUpDownUserStep(HWND ud, int delta) { ud_step(ud, delta); }

void ZkScrollUserSet(HWND sb, int pos)
{
    Ctl* c = ctl_of(sb);
    if (!c) return;
    sb_send(sb, SB_THUMBTRACK, pos);
    if (ZkWin(sb)) sb_send(sb, SB_THUMBPOSITION, pos);
    if (ZkWin(sb)) sb_send(sb, SB_ENDSCROLL, 0);
}

void ZkRangeOf(HWND ctl, int* min, int* max, int* pos)
{
    Ctl* c = ctl_of(ctl);
    *min = c ? c->min : 0;
    *max = c ? c->max : 0;
    if (c && c->kind == ZK_CTL_UPDOWN) ud_read_buddy(ctl, c);
    *pos = c ? c->pos : 0;
}

void ZkResetControls(void)
{
    for (Ctl* c : live) delete c;
    live.clear();
}

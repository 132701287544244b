// controls.cpp: the standard controls' shared drawing and messages, the
// static control, and the system classes, which are registered on first use.
// Each control keeps its state in a record held in its first extra word;
// what it draws follows the usual look closely enough that a screenshot
// shows what the program put in it. Each other control has a file of its
// own (controls_button.cpp ... controls_updown.cpp).
#include "platform/ctlpriv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace zkctl {

// Messages for a standard control enter through wrapped, which makes the Ctl record, stores it in
// the window and hands later messages to the control's own procedure. static_proc shows the
// pattern: fetch the record with ctl_of, offer the message to common, then handle what common
// leaves. ZkRegisterSystemClass and ZkControlKind both work from the sys_classes table. The
// functions with User in their names act as a user would, and several check the window handle
// again between steps because a handler in the program may have destroyed the window.
Ctl* ctl_of(HWND h) { return ZkWin(h) ? (Ctl*)GetWindowLongPtr(h, 0) : nullptr; }

DWORD style_of(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }

int ctl_id(HWND h) { return GetDlgCtrlID(h); }

// The send is synchronous, so the parent's handler has finished when this returns and may have
// destroyed h. Callers must check ZkWin(h) before they use the window or its record again.
void notify(HWND h, int code)
{
    HWND p = GetParent(h);
    if (p) SendMessage(p, WM_COMMAND, MAKEWPARAM(ctl_id(h), code), (LPARAM)h);
}

HFONT font_of(Ctl* c) { return c && c->font ? c->font : ZkDialogFont(); }

// Measures in a temporary memory DC, so it also works outside painting. A height of 13 stands in
// when the metrics give none.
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
static COLORREF track_colour(void)
{
    COLORREF a = GetSysColor(COLOR_BTNFACE), b = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Averages each channel with integer division: 192 and 255 give 223.
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

void fill_track(HDC dc, const RECT* r)
{
    HBRUSH b = CreateSolidBrush(track_colour());
    FillRect(dc, r, b);
    DeleteObject(b);
}

// The parent chooses the brush in its reply to msg, and fallback is a COLOR_ index used when there
// is no parent or no reply. The caller must not delete the result, which belongs to the parent or
// the system.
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
    // LineTo leaves out its end point, so the second pen starts on the top right corner and no
    // pixel is drawn twice. For a 10 by 10 rectangle at 0,0 the first pen covers (0,9) to (8,0),
    // the second (9,0) to (1,9).
    SelectObject(dc, sunken ? light : dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    // The pens must be out of the DC before they are deleted.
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
    // Row k lies k pixels from the tip and is 2k + 1 wide, giving 1, 3, 5 and 7 pixels. Pointing
    // up, the tip is at cy - 2 and the widest row at cy + 1.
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

// When *done comes back true the message is finished and the caller must return the result;
// otherwise the result means nothing.
LRESULT common(HWND h, Ctl* c, UINT msg, WPARAM wp, LPARAM lp, bool* done)
{
    *done = true;
    switch (msg) {
    case WM_SETFONT:
        // Only the handle is kept. The font still belongs to the sender and must outlive its use
        // here.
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

}  // namespace zkctl

using namespace zkctl;

namespace {

// Every control record alive, so a platform reset (which drops windows
// without messages) can free them.
std::set<Ctl*> live;

// ===== static =====

LRESULT static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Ctl* c = ctl_of(h);
    // There is no record before WM_NCCREATE stores it or after WM_NCDESTROY clears it, so such
    // messages get the default handling.
    if (!c) return DefWindowProc(h, msg, wp, lp);
    bool done;
    LRESULT r = common(h, c, msg, wp, lp, &done);
    if (done) return r;
    DWORD s = style_of(h);
    // The type is a number in the low style bits, not a set of flags, hence the equality and range
    // tests below.
    DWORD type = s & SS_TYPEMASK;
    switch (msg) {
    case WM_SETTEXT:
        // The default procedure stores the text, and WM_PAINT reads it back with GetWindowText.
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
            // The three rectangles and three frames follow each other in the same colour order.
            // SS_GRAYFRAME is 8, so (8 - 4) % 3 = 1 picks the shadow colour, and being above
            // SS_WHITERECT it is drawn as a frame.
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
            // Left, centred and right text wraps at words; the remaining types stay on one line.
            if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
            else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
            else if (type == SS_LEFT) fmt |= DT_WORDBREAK;
            else fmt |= DT_SINGLELINE;
            // Without this flag DrawText takes & as the mark of an underlined letter.
            if (s & SS_NOPREFIX) fmt |= DT_NOPREFIX;
            // The extra character leaves room for the terminating zero that GetWindowText writes.
            std::string t(GetWindowTextLength(h) + 1, '\0');
            GetWindowText(h, t.data(), (int)t.size());
            DrawText(dc, t.c_str(), -1, &rc, fmt);
            SelectObject(dc, old);
        }
        // Drawn last, or the background fill would cover it.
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

// ===== classes =====


// Every control's record is made at WM_NCCREATE and freed at WM_NCDESTROY,
// around the kind's own procedure.
template <ZkCtlKind K, WNDPROC P>
LRESULT wrapped(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // Each pair of K and P makes a separate function, which is how a window procedure with a fixed
    // signature knows its kind.
    if (msg == WM_NCCREATE) {
        Ctl* c = new Ctl();
        live.insert(c);
        c->kind = K;
        // cur is an item index, so -1 stands for no item where 0 would name the first.
        c->cur = -1;
        c->limit = 30000;
        c->redraw = true;
        c->item_h = 15;
        c->min = 0;
        c->max = 100;
        SetWindowLongPtr(h, 0, (LONG_PTR)c);
        // The default procedure must still run, since its result decides whether window creation
        // goes on.
        return DefWindowProc(h, msg, wp, lp);
    }
    if (msg == WM_NCDESTROY) {
        // The control's own procedure sees this last message while its record still exists.
        P(h, msg, wp, lp);
        Ctl* c = (Ctl*)GetWindowLongPtr(h, 0);
        // With the slot cleared, ctl_of gives null for a late message instead of a freed record.
        // Leaving live before the delete keeps ZkResetControls from freeing the record twice.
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

// The 8 extra bytes hold the record pointer. The dialog class is the exception: it runs DefDlgProc
// without wrapped, so its first extra word is not a Ctl.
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
    // Equal only if both strings ended together: "Edit" against "EditX" compares a zero with X and
    // fails.
    return *a == *b;
}

}  // namespace

bool ZkRegisterSystemClass(const char* name)
{
    // A class may be named by an atom instead of a string, which must be ruled out before the
    // pointer is read.
    if (!name || IS_INTRESOURCE(name)) return false;
    for (const SysClass& s : sys_classes) {
        if (!same_name(s.name, name)) continue;
        WNDCLASS wc = {};
        // A class that is already registered counts as success, so repeated calls do no harm.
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

// A matching name is not enough, because a program can register its own class under it. The
// procedure must match too before the first extra word is read as a record.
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

// All indices are checked before anything changes: with three items, {0, 3} fails and leaves the
// selection alone. A multiple-selection list takes the whole set with one LBN_SELCHANGE, and an
// empty set clears it but keeps cur. Other lists need exactly one index.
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
    // c is freed with the window, so it may be read only while cb still exists.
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
    // Selects the whole text, so that the first typed character replaces it.
    c->anchor = 0;
    c->caret = (int)c->text.size();
    // The clear is skipped only when the edit is already empty and there is something to type.
    if (text.empty() || !c->text.empty()) SendMessage(edit, WM_CLEAR, 0, 0);
    // Unsigned bytes keep characters above 127 positive: 0xE9 is sent as 233.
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
    // Plays a whole drag: move, release, end. The handler of each step may destroy the bar, hence
    // the checks.
    sb_send(sb, SB_THUMBTRACK, pos);
    if (ZkWin(sb)) sb_send(sb, SB_THUMBPOSITION, pos);
    if (ZkWin(sb)) sb_send(sb, SB_ENDSCROLL, 0);
}

void ZkRangeOf(HWND ctl, int* min, int* max, int* pos)
{
    Ctl* c = ctl_of(ctl);
    *min = c ? c->min : 0;
    *max = c ? c->max : 0;
    // Must come before pos is read below, so that any change it makes is in the result.
    if (c && c->kind == ZK_CTL_UPDOWN) ud_read_buddy(ctl, c);
    *pos = c ? c->pos : 0;
}

// Frees the records but leaves the windows' extra words as they are, so no window may receive
// WM_NCDESTROY afterwards.
void ZkResetControls(void)
{
    for (Ctl* c : live) delete c;
    live.clear();
}

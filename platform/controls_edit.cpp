// controls_edit.cpp: the edit control: single and multi-line text with a
// selection, the caret, the clipboard, a length limit and numbers only, and
// the arrow keys that step an up-down control attached to it.
#include "platform/ctlpriv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zkctl {

// The anchor stays where a selection began and the caret is the end that moves, so either may be
// the larger. Anchor 7 and caret 3 give the range 3 to 7, with the upper end excluded; equal
// values mean no selection.
static int sel_lo(Ctl* c) { return std::min(c->anchor, c->caret); }
static int sel_hi(Ctl* c) { return std::max(c->anchor, c->caret); }

static void edit_caret(HWND h, Ctl* c);

// Common ending of each edit that replaces or undoes text. The notifications come last because a
// handler may destroy the window; after them c is not touched, and EN_CHANGE is sent only if the
// window survived EN_UPDATE.
static void edit_changed(HWND h, Ctl* c, bool notify_parent)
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
static bool edit_replace(HWND h, Ctl* c, const std::string& in, bool notify_parent)
{
    std::string t = in;
    DWORD s = style_of(h);
    if (!(s & ES_MULTILINE)) {
        // A single-line edit keeps what comes before the first line break: "ab\r\ncd" goes in as
        // "ab".
        size_t nl = t.find_first_of("\r\n");
        if (nl != std::string::npos) t.resize(nl);
    }
    if (s & ES_UPPERCASE) for (char& ch : t) ch = (char)std::toupper((unsigned char)ch);
    if (s & ES_LOWERCASE) for (char& ch : t) ch = (char)std::tolower((unsigned char)ch);
    int lo = sel_lo(c), hi = sel_hi(c);
    // The selected text is about to go, so its length counts as free. With a limit of 10, 8
    // characters and 3 of them selected, room is 10 - (8 - 3) = 5, and 7 incoming characters are
    // cut to 5. A limit lowered below the present length makes room negative, which the max below
    // turns into 0.
    int room = c->limit - ((int)c->text.size() - (hi - lo));
    if ((int)t.size() > room) {
        t.resize((size_t)std::max(room, 0));
        if (notify_parent) notify(h, EN_MAXTEXT);
        if (!ZkWin(h)) return false;
    }
    // Nothing to insert and nothing to remove leaves the undo text and the modified flag alone. An
    // empty t with a selection goes on: that is how Delete, Backspace, cut and clear remove text.
    if (t.empty() && lo == hi) return false;
    // One level of undo, held as a copy of the whole text before the change.
    c->undo = c->text;
    c->text.replace((size_t)lo, (size_t)(hi - lo), t);
    c->anchor = c->caret = lo + (int)t.size();
    edit_changed(h, c, notify_parent);
    return true;
}

// Margin in pixels, shared by painting, caret placement and hit testing. They must use the same
// value or clicks and caret drift away from the drawn characters.
const int edit_pad = 2;

// The stars match the text in length, so offsets such as caret, anchor and scroll are valid in
// both strings.
static std::string shown_text(HWND h, Ctl* c)
{
    if (style_of(h) & ES_PASSWORD) return std::string(c->text.size(), '*');
    return c->text;
}

// Lines of a multi-line edit: start offsets into the text.
static std::vector<int> line_starts(const std::string& t)
{
    std::vector<int> out = {0};
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n') out.push_back((int)i + 1);
    return out;
}

// Moves the system caret to the text caret and, in a single-line edit, first scrolls so that it is
// in view. It has to run after each change of text or caret.
static void edit_caret(HWND h, Ctl* c)
{
    // The system caret exists only between WM_SETFOCUS and WM_KILLFOCUS, so without the focus
    // there is nothing to place.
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
        // Drops characters on the left one at a time until the caret fits, with two pixels to
        // spare for the caret itself. The scroll < caret test ends the loop even if the control is
        // narrower than one character.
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

// Turns a client point into a text offset by measuring the text up to each offset on the line, the
// reverse of edit_caret.
static int edit_hit(HWND h, Ctl* c, POINT p)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, font_of(c));
    std::string t = shown_text(h, c);
    int start = 0, end = (int)t.size();
    if (style_of(h) & ES_MULTILINE) {
        std::vector<int> ls = line_starts(t);
        // Points above or below the text, as when dragging outside, are held to the first or last
        // line. The max guards against division by zero.
        int line = std::clamp((p.y - edit_pad) / std::max(1, font_height(c)), 0, (int)ls.size() - 1);
        start = ls[(size_t)line];
        // Ends at the '\n' itself, so a click far to the right does not land at the start of the
        // next line.
        end = line + 1 < (int)ls.size() ? ls[(size_t)line + 1] - 1 : (int)t.size();
    } else {
        start = c->scroll;
    }
    int best = start;
    std::string from = t.substr((size_t)start);
    for (int i = start; i <= end; ++i) {
        int w = edit_pad + text_width(dc, from, i - start);
        // The last offset whose left edge is at most two pixels right of the point wins. With
        // characters 8 wide the edges lie at 2, 10 and 18: x = 9 gives offset 1 and x = 7 gives
        // offset 0.
        if (w <= p.x + 2) best = i;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return best;
}

static void paint_edit(HWND h, Ctl* c, HDC dc)
{
    RECT rc;
    GetClientRect(h, &rc);
    DWORD s = style_of(h);
    bool enabled = IsWindowEnabled(h) != FALSE;
    bool ro = (s & ES_READONLY) || !enabled;
    // A read-only or disabled edit asks its parent for colours as a static control does, with the
    // button face as the fallback.
    HBRUSH b = ro ? ctl_brush(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE) : ctl_brush(h, dc, WM_CTLCOLOREDIT, COLOR_WINDOW);
    FillRect(dc, &rc, b);
    HGDIOBJ old = SelectObject(dc, font_of(c));
    SetBkMode(dc, TRANSPARENT);
    std::string t = shown_text(h, c);
    int fh = font_height(c);
    bool show_sel = c->focused || (s & ES_NOHIDESEL);
    int lo = sel_lo(c), hi = sel_hi(c);
    // A single-line edit is painted as one line from offset 0, so both kinds share the loop below.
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
            // Cuts the selection to this line and makes it relative to the first character drawn.
            // For a line from 4 to 10 and a selection from 2 to 6 this gives 0 and 2; a line
            // outside the selection gets two equal values and no bar.
            int sa = std::clamp(lo, first, e) - first, sb = std::clamp(hi, first, e) - first;
            if (sb > sa) {
                RECT sr = {x0 + text_width(dc, line, sa), y, x0 + text_width(dc, line, sb), y + fh};
                // The bar must be painted before the text, which is drawn with a transparent
                // background on top of it.
                FillRect(dc, &sr, GetSysColorBrush(COLOR_HIGHLIGHT));
            }
        }
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        int len = (int)line.size();
        if (show_sel && hi > lo) {
            // Draw in three runs so the selected one can be in its own colour.
            int sa = std::clamp(lo, first, e) - first, sb = std::clamp(hi, first, e) - first;
            // With sa 2, sb 5 and len 9 the runs are 2, 3 and 4 characters long. On a line the
            // selection does not touch, the middle run is empty.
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

// Common path for the arrow keys, the mouse and select all. The clamp lets callers pass caret - 1
// or caret + 1 without checking the ends; without extend the anchor follows and the selection
// collapses.
static void edit_move(HWND h, Ctl* c, int to, bool extend)
{
    c->caret = std::clamp(to, 0, (int)c->text.size());
    if (!extend) c->anchor = c->caret;
    InvalidateRect(h, nullptr, FALSE);
    edit_caret(h, c);
}

static void edit_copy(Ctl* c, HWND h)
{
    int lo = sel_lo(c), hi = sel_hi(c);
    // A password is not put on the clipboard, and an empty selection leaves the present clipboard
    // contents alone.
    if (hi <= lo || (style_of(h) & ES_PASSWORD)) return;
    if (!OpenClipboard(h)) return;
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (size_t)(hi - lo) + 1);
    if (g) {
        char* p = (char*)GlobalLock(g);
        std::memcpy(p, c->text.data() + lo, (size_t)(hi - lo));
        p[hi - lo] = 0;
        GlobalUnlock(g);
        // Once the clipboard accepts the block the system owns it and it must not be freed here; a
        // refused block is still ours.
        if (!SetClipboardData(CF_TEXT, g)) GlobalFree(g);
    }
    CloseClipboard();
}

static void edit_paste(HWND h, Ctl* c)
{
    if (!OpenClipboard(h)) return;
    HGLOBAL g = GetClipboardData(CF_TEXT);
    std::string t;
    if (g) {
        const char* p = (const char*)GlobalLock(g);
        size_t n = GlobalSize(g);
        // The block comes from another program perhaps and need not be terminated, so the search
        // for the end stops at its size.
        if (p) t.assign(p, strnlen(p, n));
        GlobalUnlock(g);
    }
    // Closed before the text goes in, because edit_replace notifies the parent, whose handler may
    // want the clipboard itself. That is also why the text was copied out of the block.
    CloseClipboard();
    if (!t.empty()) edit_replace(h, c, t, true);
}

// Filter for typed characters; edit_proc beeps when it refuses one.
static bool edit_accepts(HWND h, unsigned char ch)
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
        // A window name may be a small resource number instead of a pointer, which must not be
        // read as a string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) c->text = cs->lpszName;
        return 0;
    }
    case WM_SETTEXT: {
        c->text = lp ? (const char*)lp : "";
        if ((int)c->text.size() > c->limit) c->text.resize((size_t)c->limit);
        // A text set by the program starts afresh: caret and view go to the beginning, and the
        // modified flag and undo text are cleared.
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
        // wp counts the terminator, so one byte is kept back for it; the result is the number of
        // characters without it.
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
        // The order matters: edit_caret does nothing until focused is set, and the caret must
        // exist before it can be placed. A new caret is hidden, so it is shown last.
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
        // Capture keeps the mouse messages coming when the drag leaves the control, until
        // WM_LBUTTONUP releases it.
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
        // Without Shift, an arrow key on a selection collapses it to the edge on that side instead
        // of moving: with 3 to 7 selected, Left goes to 3 and Right to 7.
        case VK_LEFT: edit_move(h, c, (shift || c->anchor == c->caret) ? c->caret - 1 : sel_lo(c), shift); return 0;
        case VK_RIGHT: edit_move(h, c, (shift || c->anchor == c->caret) ? c->caret + 1 : sel_hi(c), shift); return 0;
        case VK_HOME: edit_move(h, c, 0, shift); return 0;
        case VK_END: edit_move(h, c, (int)c->text.size(), shift); return 0;
        case VK_DELETE:
            if (s & ES_READONLY) return 0;
            if (c->anchor == c->caret) {
                if (c->caret >= (int)c->text.size()) return 0;
                // Selects the character after the caret and lets edit_replace remove it: caret 2
                // in "abcd" becomes the range 2 to 3 and takes out the "c".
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
                    // Up moves towards max, even when the range is reversed: with min 100 and max
                    // 0 the sign is -1, so Up lowers the value.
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
                // Backspace works like Delete, but pulls the anchor back over the character before
                // the caret.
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
        // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 22, X is
        // 24 and Z is 26.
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
        // Other control characters are dropped before the filter, so they cause no beep.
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
        // The packed result has 16 bits for each end, so offsets above 65535 come whole only
        // through the two pointers.
        return MAKELONG(sel_lo(c), sel_hi(c));
    case EM_SETSEL: {
        int n = (int)c->text.size();
        int a = (int)(intptr_t)wp, b = (int)lp;
        // A start of -1 just drops the selection. Otherwise an end that is negative or past the
        // text means the end of the text, so 0 and -1 select everything. The caret goes to the
        // second value, which may lie before the first.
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
        // Zero means no limit of its own and is stored as the largest value allowed. Text already
        // longer than the new limit is not cut.
        c->limit = wp ? (int)std::min<WPARAM>(wp, 0x7FFFFFFE) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT: return c->limit;
    case EM_GETLINECOUNT: return (LRESULT)line_starts(c->text).size();
    case EM_GETLINE: {
        std::vector<int> ls = line_starts(c->text);
        char* buf = (char*)lp;
        if (!buf || wp >= ls.size()) return 0;
        WORD size;
        // The caller passes the buffer's capacity in its first two bytes, so it has to be read
        // before the line overwrites them.
        std::memcpy(&size, buf, sizeof size);
        int a = ls[wp];
        int e = wp + 1 < ls.size() ? ls[wp + 1] - 1 : (int)c->text.size();
        if (e > a && c->text[(size_t)e - 1] == '\r') --e;
        int n = std::min(e - a, (int)size);
        std::memcpy(buf, c->text.data() + a, (size_t)n);
        return n;  // not terminated, as the message is defined
    }
    // The first typing into an empty edit saves an empty undo text, so the modified flag is
    // consulted as well.
    case EM_CANUNDO: return !c->undo.empty() || c->modified;
    case EM_UNDO: {
        std::string t = c->undo;
        // The two texts change places, so a second undo brings back what the first one took away.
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
            // Enter is claimed only when the dialog asks about that very key, so Tab and Escape
            // keep working in the dialog.
            if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace zkctl

// ui.cpp: default window handling, message boxes (printed and answered by
// a line headless), the caret, cursors and icons, and the clipboard.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <strings.h>

#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/winpriv.h"

// ---- default handling ----

static bool focus_within(HWND hwnd)
{
    for (HWND f = GetFocus(); f; f = (GetWindowLong(f, GWL_STYLE) & WS_CHILD) ? GetParent(f) : nullptr)
        if (f == hwnd) return true;
    return false;
}

// The caption's double click and the maximise button ask the window to
// maximise or restore itself (its WM_SYSCOMMAND may do that its own way).
static void toggle_maximized(HWND hwnd, LPARAM lp)
{
    SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lp);
}

// The window a drag of its frame moves or sizes (track_frame).
static HWND frame_tracking;

HWND ZkFrameTrackingWindow(void) { return ZkWin(frame_tracking) ? frame_tracking : nullptr; }

// Moves (edges 0) or sizes a child window as a person dragging its caption
// or border with the left button, from screen point start; edges is the
// sizing code of SC_SIZE (1 left, 2 right, 3 top, 4 top left, 5 top right,
// 6 bottom, 7 bottom left, 8 bottom right). Every step goes through
// SetWindowPos, so the window's WM_WINDOWPOSCHANGING sees it, and a size
// stays within the tracking limits of its WM_GETMINMAXINFO. The button's
// release or a key ends the drag where it is; Esc puts the window back.
static void track_frame(HWND hwnd, int edges, POINT start)
{
    HWND parent = GetParent(hwnd);
    RECT r0;
    if (!parent || !GetWindowRect(hwnd, &r0)) return;
    MapWindowPoints(nullptr, parent, (POINT*)&r0, 2);
    MINMAXINFO mmi = {};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{32767, 32767};
    if (edges) SendMessage(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    const int min_w = mmi.ptMinTrackSize.x, min_h = mmi.ptMinTrackSize.y;
    const int max_w = std::max(min_w, (int)mmi.ptMaxTrackSize.x), max_h = std::max(min_h, (int)mmi.ptMaxTrackSize.y);
    const bool left = edges == 1 || edges == 4 || edges == 7, right = edges == 2 || edges == 5 || edges == 8;
    const bool top = edges >= 3 && edges <= 5, bottom = edges >= 6 && edges <= 8;
    auto place = [&](const RECT& r) {
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    bool moved = false;
    POINT last = start;
    auto follow = [&](POINT p) {
        if (p.x == last.x && p.y == last.y) return;  // a click moves nothing
        last = p;
        moved = true;
        const int dx = p.x - start.x, dy = p.y - start.y;
        RECT r = r0;
        if (!edges) {
            r = RECT{r0.left + dx, r0.top + dy, r0.right + dx, r0.bottom + dy};
        } else {
            if (left) r.left = std::clamp((int)r0.left + dx, (int)r0.right - max_w, (int)r0.right - min_w);
            if (right) r.right = std::clamp((int)r0.right + dx, (int)r0.left + min_w, (int)r0.left + max_w);
            if (top) r.top = std::clamp((int)r0.top + dy, (int)r0.bottom - max_h, (int)r0.bottom - min_h);
            if (bottom) r.bottom = std::clamp((int)r0.bottom + dy, (int)r0.top + min_h, (int)r0.top + max_h);
        }
        place(r);
    };
    // The mouse is the window's until the button's release, wherever the
    // pointer goes.
    const HWND outer = frame_tracking;
    frame_tracking = hwnd;
    SetCapture(hwnd);
    while (IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG m;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) break;
            WaitMessage();
            continue;
        }
        if (m.message == WM_QUIT) {
            PostQuitMessage((int)m.wParam);
            break;
        }
        if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
            follow(m.pt);
            continue;
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            follow(m.pt);
            break;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            if (moved) place(r0);
            break;
        }
        const bool key = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        const bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                           (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONDBLCLK);
        if (mouse) continue;  // the other buttons do nothing meanwhile
        TranslateMessage(&m);
        DispatchMessage(&m);
        if (key) break;
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    frame_tracking = outer;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        else ValidateRect(hwnd, nullptr);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH b = w->cls->wc.hbrBackground;
        if (!b || !wp) return 0;
        // A class brush may name a system colour as COLOR_* + 1.
        if ((uintptr_t)b <= 64) b = GetSysColorBrush((int)(uintptr_t)b - 1);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect((HDC)wp, &rc, b);
        return 1;
    }
    case WM_SETCURSOR: {
        if ((w->style & WS_CHILD) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
        if (LOWORD(lp) == HTCLIENT && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return TRUE;
        }
        if (LOWORD(lp) != HTCLIENT) SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_GETTEXT: {
        char* buf = (char*)lp;
        if (!buf || wp == 0) return 0;
        size_t n = std::min(w->title.size(), (size_t)wp - 1);
        std::memcpy(buf, w->title.data(), n);
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->title.size();
    case WM_SETTEXT:
        w->title = lp ? (const char*)lp : "";
        DrawMenuBar(hwnd);
        if (w->style & WS_CHILD) ZkPaintFrame(hwnd);
        return TRUE;
    case WM_NCACTIVATE:
        // A child's caption shows the state it is told; a top-level
        // window's follows the active window.
        if (w->style & WS_CHILD) {
            w->nc_active = wp != 0;
            ZkPaintFrame(hwnd);
        }
        return TRUE;
    case WM_SYSCOMMAND:
        switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE:
        case SC_SIZE:
            if (w->style & WS_CHILD)
                track_frame(hwnd, (wp & 0xFFF0) == SC_SIZE ? (int)(wp & 0xF) : 0,
                            POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            break;
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp) && !focus_within(hwnd)) SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCHITTEST: {
        POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        return ZkHitTest(w, p);
    }
    case WM_NCLBUTTONDOWN:
        if (wp == HTCLOSE) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
        else if (wp == HTMAXBUTTON) toggle_maximized(hwnd, lp);
        else if (wp == HTMINBUTTON) SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lp);
        else if (wp == HTVSCROLL || wp == HTHSCROLL) ZkScrollBarClick(hwnd, (int)wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // A child's caption moves it and its sizing border sizes it (a
        // manager does that for top-level windows on a display).
        else if ((w->style & WS_CHILD) && wp == HTCAPTION && !IsZoomed(hwnd))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
        else if ((w->style & WS_CHILD) && (w->style & WS_THICKFRAME) && wp >= HTLEFT && wp <= HTBOTTOMRIGHT &&
                 !IsZoomed(hwnd))
            SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | (wp - HTLEFT + 1), lp);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wp == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) toggle_maximized(hwnd, lp);
        return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_F4 && !(w->style & WS_CHILD)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_QUERYDRAGICON:
        return (LRESULT)w->cls->wc.hIcon;
    }
    return 0;
}

// ---- message boxes ----

struct Button {
    const char* name;
    int id;
};

static int buttons_of(UINT type, Button* out)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: out[0] = {"OK", IDOK}; out[1] = {"Cancel", IDCANCEL}; return 2;
    case MB_ABORTRETRYIGNORE:
        out[0] = {"Abort", IDABORT}; out[1] = {"Retry", IDRETRY}; out[2] = {"Ignore", IDIGNORE}; return 3;
    case MB_YESNOCANCEL:
        out[0] = {"Yes", IDYES}; out[1] = {"No", IDNO}; out[2] = {"Cancel", IDCANCEL}; return 3;
    case MB_YESNO: out[0] = {"Yes", IDYES}; out[1] = {"No", IDNO}; return 2;
    case MB_RETRYCANCEL: out[0] = {"Retry", IDRETRY}; out[1] = {"Cancel", IDCANCEL}; return 2;
    }
    out[0] = {"OK", IDOK};
    return 1;
}

// Answer text to button: an empty answer is the default; otherwise the
// first letter of a button's name; -1 when it names none.
static int match_answer(const std::string& answer, const Button* b, int n, int def)
{
    size_t i = 0;
    while (i < answer.size() && std::isspace((unsigned char)answer[i])) ++i;
    if (i == answer.size()) return b[def].id;
    char c = (char)std::tolower((unsigned char)answer[i]);
    for (int k = 0; k < n; ++k)
        if (std::tolower((unsigned char)b[k].name[0]) == c) return b[k].id;
    return -1;
}

// Whether an answer is a button's first letter or its whole name (letter
// case ignored), blanks around it allowed.
static bool names_button(const std::string& answer, const Button* b, int n)
{
    size_t i = 0, e = answer.size();
    while (i < e && std::isspace((unsigned char)answer[i])) ++i;
    while (e > i && std::isspace((unsigned char)answer[e - 1])) --e;
    const std::string word = answer.substr(i, e - i);
    if (word.size() == 1) return match_answer(word, b, n, 0) >= 0;
    for (int k = 0; k < n; ++k)
        if (strcasecmp(word.c_str(), b[k].name) == 0) return true;
    return false;
}

// The button a message box takes when the input ends before its answer:
// the one that goes no further, so that a script that stops early never
// writes or replaces a file it was asked about ("No", else "Cancel", else
// "Abort", else "OK").
static int end_of_input_button(const Button* b, int n)
{
    for (int id : {IDNO, IDCANCEL, IDABORT, IDOK})
        for (int k = 0; k < n; ++k)
            if (b[k].id == id) return k;
    return 0;
}

// The button Esc stands for: "Cancel" where the box has one, else the one
// that goes no further.
static int escape_button(const Button* b, int n)
{
    for (int k = 0; k < n; ++k)
        if (b[k].id == IDCANCEL) return k;
    return end_of_input_button(b, n);
}

// Tests see what each message box said (automation.cpp).
void ZkAutoNoteMessageBox(const char* caption, const char* text);

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    Button b[3];
    int n = buttons_of(type, b);
    int def = (int)((type >> 8) & 3);
    if (def >= n) def = 0;
    const char* cap = caption ? caption : "Error";
    const char* txt = text ? text : "";
    // Asked while its command is ending: the box takes Esc at once.
    if (ZkCommandEnding()) return b[escape_button(b, n)].id;
    if (ZkX11Active()) return ZkWindowMessageBox(owner, txt, cap, type);
    if (ZkMode() == ZK_MODE_AUTOMATION) {
        ZkAutoNoteMessageBox(cap, txt);
        std::string answer;
        if (!ZkReadAnswerLine("messagebox", &answer)) {
            ZkAutoFail(std::string("unexpected message box \"") + cap + "\": " + txt);
            return b[def].id;
        }
        int id = match_answer(answer, b, n, def);
        if (id < 0) {
            ZkAutoFail("the answer \"" + answer + "\" names no button of message box \"" + cap + "\"");
            return b[def].id;
        }
        return id;
    }
    std::string prompt;
    for (int k = 0; k < n; ++k) prompt += std::string(k ? " " : "") + "(" + b[k].name[0] + ")" + (b[k].name + 1);
    prompt += std::string(", Enter = ") + b[def].name + ": ";
    ZkWriteOut(std::string("[") + cap + "] " + txt + "\n" + prompt);
    while (true) {
        std::string answer;
        if (!ZkReadAnswerLine("messagebox", &answer)) {
            const Button& chosen = b[end_of_input_button(b, n)];
            ZkWriteOut(std::string(chosen.name) + "\nThe input ended without an answer: \"" +
                       chosen.name + "\" is chosen, which writes nothing.\n");
            return chosen.id;
        }
        // A click line that cannot click was said and answers nothing.
        if (ZkUnusableClickLine(answer)) {
            ZkWriteOut(prompt);
            continue;
        }
        // A click line is no answer: the box takes its default button and
        // the click goes on to whatever waits after it.
        if (ZkIsClickLine(answer)) {
            ZkWriteOut(std::string(b[def].name) + "\na click is no answer here: the box takes its default \"" +
                       b[def].name + "\"\n");
            ZkUnreadLine(answer);
            return b[def].id;
        }
        // A command name ends the question as Esc would (the answer that
        // goes no further) and runs next, as it does at a prompt, unless it
        // is a button's letter or name; any other line that names no
        // button is said to be of no use and the question asked again.
        if (!names_button(answer, b, n) && ZkIsCommandLine(answer)) {
            const Button& chosen = b[escape_button(b, n)];
            if (ZkMode() == ZK_MODE_SCRIPT) ZkWriteOut(answer + "\n");
            ZkWriteOut("\"" + answer + "\" is no answer: the box takes \"" + chosen.name + "\", and \"" +
                       answer + "\" runs next.\n");
            ZkUnreadLine(answer);
            return chosen.id;
        }
        int id = match_answer(answer, b, n, def);
        if (id >= 0) {
            if (ZkMode() == ZK_MODE_SCRIPT) {
                for (int k = 0; k < n; ++k)
                    if (b[k].id == id) ZkWriteOut(std::string(b[k].name) + "\n");
            }
            return id;
        }
        if (ZkMode() == ZK_MODE_SCRIPT) ZkWriteOut(answer + "\n");
        ZkWriteOut("Can't use \"" + answer + "\" here.\n");
        ZkWriteOut(prompt);
    }
}

BOOL MessageBeep(UINT) { return TRUE; }

int ZkHeadless(void) { return ZkX11Active() ? 0 : 1; }

// ---- caret ----

static struct {
    HWND owner;
    int width, height;
    POINT pos;
    int hide_count;
} caret;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
    if (!ZkWin(hwnd)) return FALSE;
    caret.owner = hwnd;
    caret.width = width > 0 ? width : 1;
    caret.height = height > 0 ? height : 16;
    caret.pos = POINT{0, 0};
    caret.hide_count = 1;
    return TRUE;
}

BOOL DestroyCaret(void)
{
    if (!caret.owner) return FALSE;
    caret.owner = nullptr;
    return TRUE;
}

static bool caret_ours(HWND hwnd) { return caret.owner && ZkWin(caret.owner) && (!hwnd || hwnd == caret.owner); }

BOOL SetCaretPos(int x, int y)
{
    if (!caret_ours(nullptr)) return FALSE;
    caret.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(POINT* pt)
{
    if (!pt || !caret_ours(nullptr)) return FALSE;
    *pt = caret.pos;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    if (!caret_ours(hwnd) || caret.hide_count == 0) return FALSE;
    --caret.hide_count;
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    if (!caret_ours(hwnd)) return FALSE;
    ++caret.hide_count;
    return TRUE;
}

UINT GetCaretBlinkTime(void) { return 530; }

// For automation.cpp: the caret's owner, rectangle and visibility.
bool ZkCaretState(HWND* owner, RECT* rc, bool* visible)
{
    if (!caret_ours(nullptr)) return false;
    *owner = caret.owner;
    *rc = RECT{caret.pos.x, caret.pos.y, caret.pos.x + caret.width, caret.pos.y + caret.height};
    *visible = caret.hide_count == 0;
    return true;
}

// ---- cursors and icons ----

struct ZkCursor {
    std::string name;
    int hot_x, hot_y;
    COLORREF color;
    bool icon;
};

static std::map<std::string, std::unique_ptr<ZkCursor>> cursor_table;  // "std:<n>", "cur:<name>", "ico:<name>"
static HCURSOR current_cursor;
static int cursor_count;

static std::string res_key(const char* prefix, const char* name)
{
    if (IS_INTRESOURCE(name)) return std::string(prefix) + "#" + std::to_string((unsigned)(uintptr_t)name);
    std::string k = name ? name : "";
    for (char& c : k) c = (char)std::tolower((unsigned char)c);
    return prefix + k;
}

static HCURSOR add_cursor(const std::string& key, int hx, int hy, COLORREF color, bool icon)
{
    auto& slot = cursor_table[key];
    if (!slot) slot = std::make_unique<ZkCursor>();
    *slot = ZkCursor{key, hx, hy, color, icon};
    return (HCURSOR)slot.get();
}

static HCURSOR find_cursor(const std::string& key)
{
    auto it = cursor_table.find(key);
    return it == cursor_table.end() ? nullptr : (HCURSOR)it->second.get();
}

BOOL ZkRegisterCursorResource(const char* name, int hot_x, int hot_y)
{
    if (!name || (!IS_INTRESOURCE(name) && !name[0])) return FALSE;
    add_cursor(res_key("cur:", name), hot_x, hot_y, 0, false);
    return TRUE;
}

BOOL ZkRegisterIconResource(const char* name, COLORREF color)
{
    if (!name || (!IS_INTRESOURCE(name) && !name[0])) return FALSE;
    add_cursor(res_key("ico:", name), 16, 16, color, true);
    return TRUE;
}

const char* ZkCursorResourceName(HCURSOR cursor)
{
    if (!cursor) return nullptr;
    const std::string& key = ((ZkCursor*)cursor)->name;
    return key.compare(0, 4, "cur:") == 0 ? key.c_str() + 4 : nullptr;
}

static bool standard_cursor(const char* name)
{
    if (!IS_INTRESOURCE(name)) return false;
    unsigned n = (unsigned)(uintptr_t)name;
    return (n >= 32512 && n <= 32516) || (n >= 32642 && n <= 32649 && n != 32647);
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name)
{
    if (!name) return nullptr;
    if (instance) {
        HCURSOR c = find_cursor(res_key("cur:", name));
        if (c) return c;
    }
    if (!standard_cursor(name)) return nullptr;
    std::string key = res_key("std:", name);
    HCURSOR c = find_cursor(key);
    return c ? c : add_cursor(key, 0, 0, 0, false);
}

HICON LoadIcon(HINSTANCE instance, const char* name)
{
    if (!name) return nullptr;
    if (instance) {
        HICON c = find_cursor(res_key("ico:", name));
        if (c) return c;
    }
    if (!IS_INTRESOURCE(name) || (uintptr_t)name < 32512 || (uintptr_t)name > 32516) return nullptr;
    std::string key = res_key("stdicon:", name);
    HICON c = find_cursor(key);
    return c ? c : add_cursor(key, 16, 16, RGB(0, 0, 128), true);
}

BOOL DestroyCursor(HCURSOR cursor) { return cursor ? TRUE : FALSE; }
BOOL DestroyIcon(HICON icon) { return icon ? TRUE : FALSE; }

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    ZkCursor* c = (ZkCursor*)icon;
    if (!hdc || !c) return FALSE;
    bool known = false;
    for (auto& e : cursor_table)
        if (e.second.get() == c) known = true;
    if (!known) return FALSE;
    HBRUSH b = CreateSolidBrush(c->color);
    RECT rc = {x, y, x + 32, y + 32};
    FillRect(hdc, &rc, b);
    DeleteObject(b);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = current_cursor;
    current_cursor = cursor;
    return old;
}

HCURSOR GetCursor(void) { return current_cursor; }

int ShowCursor(BOOL show)
{
    cursor_count += show ? 1 : -1;
    return cursor_count;
}

BOOL ClipCursor(const RECT*) { return TRUE; }

// ---- clipboard ----

static struct {
    bool open;
    HWND owner;
    std::map<UINT, HGLOBAL> data;
    bool changed;  // emptied or given data since it was opened
} clip;

// What the clipboard holds is freed at the end of the process. The handler
// is registered once the clipboard is first given data, which is after the
// global memory blocks and the clipboard itself were made, so it runs before
// either is destroyed.
static void free_clipboard_at_exit(void)
{
    for (auto& d : clip.data) GlobalFree(d.second);
    clip.data.clear();
}

static void free_clipboard_at_exit_later(void)
{
    static bool registered = std::atexit(free_clipboard_at_exit) == 0;
    (void)registered;
}

// On a display, another program's clipboard (an X selection) replaces
// what is held here when the program looks at the clipboard.
static void take_foreign_clipboard(void)
{
    std::string text;
    std::vector<uint8_t> dib;
    if (!ZkX11ForeignClipboard(&text, &dib)) return;
    for (auto& d : clip.data) GlobalFree(d.second);
    clip.data.clear();
    auto put = [](UINT format, const void* p, size_t n, bool terminate) {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n + (terminate ? 1 : 0));
        if (!g) return;
        char* q = (char*)GlobalLock(g);
        std::memcpy(q, p, n);
        if (terminate) q[n] = 0;
        GlobalUnlock(g);
        clip.data[format] = g;
        free_clipboard_at_exit_later();
    };
    if (!text.empty()) put(CF_TEXT, text.data(), text.size(), true);
    if (!dib.empty()) put(CF_DIB, dib.data(), dib.size(), false);
}

BOOL OpenClipboard(HWND hwnd)
{
    if (clip.open || (hwnd && !ZkWin(hwnd))) return FALSE;
    clip.open = true;
    clip.owner = hwnd;
    clip.changed = false;
    take_foreign_clipboard();
    return TRUE;
}

BOOL CloseClipboard(void)
{
    if (!clip.open) return FALSE;
    clip.open = false;
    // What the program put on the clipboard is offered to other programs.
    if (clip.changed) ZkX11ClaimClipboard();
    clip.changed = false;
    return TRUE;
}

BOOL EmptyClipboard(void)
{
    if (!clip.open) return FALSE;
    for (auto& d : clip.data) GlobalFree(d.second);
    clip.data.clear();
    clip.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    // Rendering on request is not offered: data must be given now.
    if (!clip.open || !data || !GlobalSize(data)) return nullptr;
    if (format == CF_TEXT) {
        const char* p = (const char*)GlobalLock(data);
        size_t n = GlobalSize(data);
        bool terminated = p && std::memchr(p, 0, n) != nullptr;
        GlobalUnlock(data);
        if (!terminated) return nullptr;
    }
    auto it = clip.data.find(format);
    if (it != clip.data.end() && it->second != data) GlobalFree(it->second);
    clip.data[format] = data;
    clip.changed = true;
    free_clipboard_at_exit_later();
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    if (!clip.open) return nullptr;
    auto it = clip.data.find(format);
    return it == clip.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (!clip.open) take_foreign_clipboard();
    return clip.data.count(format) ? TRUE : FALSE;
}

UINT RegisterClipboardFormat(const char* name) { return ZkNameAtom(name); }

UINT GetDoubleClickTime(void) { return 500; }

void ZkResetCursorsAndClipboard(void)
{
    caret.owner = nullptr;
    current_cursor = nullptr;
    cursor_count = 0;
    if (clip.open) EmptyClipboard();
    else {
        clip.open = true;
        EmptyClipboard();
    }
    clip.open = false;
    clip.owner = nullptr;
    // Cursor and icon records stay: handles the program keeps stay valid.
}

// statusbar.cpp: the status bar, a strip of framed text panes along the
// bottom of the main window, and the writers of its coordinate panes.
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstdlib>
#include <cstring>

// Draws a strip of framed text panes in a child window and reports mouse buttons on them to the
// parent. RegisterStatusBarClass has to run before CreateStatusBar, which derives the bar's height
// from its font; SetStatusPanes then lays the panes out, and their texts are set after that.
// Setting a new text invalidates the pane's rectangle, and the text appears when WM_PAINT reaches
// PaintStatusBar. The bar's record hangs on the window and is freed with it. The coordinate
// writers reach the bar through the global TheStatusBar.
struct StatusPane {
    int left, top, right, bottom;  // text rectangle in the bar's client area
    int flags;                     // STATUS_JOIN_PREV, STATUS_JOIN_NEXT, ...
    char* text;                    // heap copy or null
};

// Allocated by CreateStatusBar and freed in WM_DESTROY, so a pointer to it must not be used once
// the window is gone.
struct StatusBar {
    HWND window;
    HFONT font;  // owned
    int top_margin, inset, right_margin, gap;
    int height;
    int char_width;
    int pane_count;
    StatusPane* panes;  // owned
};

// The STATUS_ values are bits that combine in a pane's flags; the WM_STATUS_ values are messages
// sent to the bar's parent.
enum {
    STATUS_JOIN_PREV = 1,
    STATUS_JOIN_NEXT = 2,
    STATUS_DIMMED = 4,
    STATUS_OWNER_DRAWN = 8,
    WM_STATUS_LBUTTONDOWN = 1125,
    WM_STATUS_RBUTTONDOWN = 1126,
    WM_STATUS_LBUTTONUP = 1127,
    WM_STATUS_RBUTTONUP = 1128,
    WM_STATUS_DRAWPANE = 1129,
};

StatusBar* TheStatusBar;
static char status_class[64];

// The last pane of the group that starts at i (the panes joined after it).
static int GroupEnd(StatusBar* b, int i)
{
    while (i + 1 < b->pane_count && (b->panes[i + 1].flags & STATUS_JOIN_PREV)) i++;
    return i;
}

// Tests the end of the group rather than the pane itself, so joined panes show or vanish together
// when the window gets narrow.
static bool PaneFits(StatusBar* b, int i, int client_width)
{
    return b->panes[GroupEnd(b, i)].right < client_width - b->right_margin;
}

static void FreePanes(StatusBar* b)
{
    for (int i = 0; i < b->pane_count; i++) free(b->panes[i].text);
    free(b->panes);
    b->panes = nullptr;
    b->pane_count = 0;
}

static void PaintStatusBar(StatusBar* b)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(b->window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(b->window, &client);
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old_pen = SelectObject(dc, light);
    if (ps.rcPaint.top <= b->top_margin) {
        MoveToEx(dc, 0, b->top_margin, nullptr);
        LineTo(dc, client.right, b->top_margin);
    }
    HGDIOBJ old_font = SelectObject(dc, b->font);
    for (int i = 0; i < b->pane_count; i++) {
        StatusPane* p = &b->panes[i];
        if (!PaneFits(b, i, client.right)) continue;
        // The frame lies one pixel outside the text rectangle. Joined neighbours share a column: a
        // pane ending at right 22 and the next starting at left 24 both have their edge at 23.
        int l = p->left - 1, t = p->top - 1, r = p->right + 1, bt = p->bottom + 1;
        if (r < ps.rcPaint.left || l > ps.rcPaint.right || bt < ps.rcPaint.top ||
            t > ps.rcPaint.bottom)
            continue;
        SelectObject(dc, dark);
        MoveToEx(dc, l, t, nullptr);
        // LineTo leaves out its end point, hence the + 1 to reach the corner pixel.
        LineTo(dc, r + 1, t);
        if (!(p->flags & STATUS_JOIN_PREV)) {
            MoveToEx(dc, l, t, nullptr);
            LineTo(dc, l, bt + 1);
        }
        SelectObject(dc, light);
        MoveToEx(dc, l, bt, nullptr);
        LineTo(dc, r + 1, bt);
        if (!(p->flags & STATUS_JOIN_NEXT)) {
            MoveToEx(dc, r, t, nullptr);
            LineTo(dc, r, bt + 1);
        }
        if (p->flags & STATUS_OWNER_DRAWN) {
            // The record lives on the stack and the parent gets its address, so it is valid only
            // until SendMessage returns. Its area is the rectangle being repainted, not the pane's
            // own.
            struct {
                StatusPane* pane;
                int index;
                HDC dc;
                RECT area;
                HWND window;
                HFONT font;
                HPEN pens[2];
            } item = {p, i, dc, ps.rcPaint, b->window, b->font, {light, dark}};
            SendMessage(GetParent(b->window), WM_STATUS_DRAWPANE, 0, (LPARAM)&item);
        } else if (p->text) {
            RECT tr = {p->left + 2, p->top, p->right - 1, p->bottom};
            SetTextColor(dc, GetSysColor((p->flags & STATUS_DIMMED) ? COLOR_BTNSHADOW
                                                                     : COLOR_BTNTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            ExtTextOut(dc, tr.left, tr.top, ETO_OPAQUE | ETO_CLIPPED, &tr, p->text,
                       (UINT)strlen(p->text), nullptr);
        }
    }
    // The pens must be out of the device context before they are deleted; GDI does not delete a
    // selected pen properly.
    SelectObject(dc, old_font);
    SelectObject(dc, old_pen);
    DeleteObject(light);
    DeleteObject(dark);
    EndPaint(b->window, &ps);
}

// Returns the pane under a client point, or -1. The comparisons on x are strict, so a click on a
// frame line belongs to no pane, and panes too far right to be drawn cannot be hit.
static int HitPane(StatusBar* b, int x, int y)
{
    RECT client;
    GetClientRect(b->window, &client);
    if (y < b->top_margin + b->inset || y > b->height - b->inset) return -1;
    for (int i = 0; i < b->pane_count; i++)
        if (x > b->panes[i].left && x < b->panes[i].right && PaneFits(b, i, client.right))
            return i;
    return -1;
}

static LRESULT StatusBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    StatusBar* b = (StatusBar*)GetWindowLongPtr(hwnd, 0);
    // Messages that arrive while CreateWindowEx still runs, or after WM_DESTROY has cleared the
    // slot, find no record and get default handling.
    if (!b) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_PAINT:
        PaintStatusBar(b);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        int i = HitPane(b, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (i >= 0) {
            UINT m = msg == WM_LBUTTONDOWN ? WM_STATUS_LBUTTONDOWN
                     : msg == WM_LBUTTONUP ? WM_STATUS_LBUTTONUP
                     : msg == WM_RBUTTONDOWN ? WM_STATUS_RBUTTONDOWN
                                             : WM_STATUS_RBUTTONUP;
            // The key state is passed on in wp, but lp now carries the pane index instead of the
            // mouse position.
            SendMessage(GetParent(hwnd), m, wp, i);
        }
        return 0;
    }
    case WM_DESTROY:
        SetWindowLongPtr(hwnd, 0, 0);
        FreePanes(b);
        DeleteObject(b->font);
        // With the global cleared, GetStatusBarHeight gives 0 and the pane writers do nothing
        // instead of touching freed memory.
        if (TheStatusBar == b) TheStatusBar = nullptr;
        free(b);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

ATOM RegisterStatusBarClass(HINSTANCE instance)
{
    // The name stays in status_class because creating the window and unregistering the class both
    // need it.
    snprintf(status_class, sizeof status_class, "Zelko Status Bar %d", (int)(intptr_t)instance);
    WNDCLASS wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = StatusBarProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = status_class;
    return RegisterClass(&wc);
}

void UnregisterStatusBarClass(HINSTANCE instance)
{
    UnregisterClass(status_class, instance);
}

StatusBar* CreateStatusBar(HWND parent, HINSTANCE instance)
{
    StatusBar* b = (StatusBar*)calloc(1, sizeof *b);
    if (!b) return nullptr;
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    // A negative height asks for a character height without internal leading: 10 points at 96 dpi
    // give 960 / 72 = 13 pixels.
    b->font = CreateFont(-(10 * dpi / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                         VARIABLE_PITCH | FF_SWISS, "Helv");
    if (!b->font) {
        if (dc) ReleaseDC(nullptr, dc);
        free(b);
        return nullptr;
    }
    TEXTMETRIC tm = {};
    if (dc) {
        HGDIOBJ old = SelectObject(dc, b->font);
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    b->top_margin = 0;
    b->inset = 2;
    b->right_margin = 8;
    b->gap = 3;
    // The extra 3 pixels and the two insets are what SetStatusPanes takes off again: a text height
    // of 16 gives a bar of 23, with panes from 3 to 19, again 16 high.
    b->height = tm.tmHeight + tm.tmExternalLeading + 2 * b->inset + b->top_margin + 3;
    // The fallback also keeps the width from being zero, since GetStatusPaneWidths divides by it.
    b->char_width = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 7;
    b->window = CreateWindowEx(0, status_class, "", WS_CHILD, 0, 0, 100, 100, parent, nullptr,
                               instance, nullptr);
    if (!b->window) {
        DeleteObject(b->font);
        free(b);
        return nullptr;
    }
    SetWindowLongPtr(b->window, 0, (LONG_PTR)b);
    return b;
}

HWND GetStatusBarWindow(StatusBar* b)
{
    return b ? b->window : nullptr;
}

// Replaces all panes; old texts are lost. Widths count average characters. If memory runs out it
// returns 0 and the old panes stay, because the new array is allocated first.
int SetStatusPanes(StatusBar* b, int count, const int* widths, int* flags)
{
    StatusPane* panes = (StatusPane*)calloc((size_t)(count > 0 ? count : 1), sizeof *panes);
    if (!panes) return 0;
    // Changes the caller's array. The first pane has nothing before it, and without this the loop
    // would write to panes[-1].
    if (count > 0) flags[0] &= ~STATUS_JOIN_PREV;
    FreePanes(b);
    // Taking the gap off first cancels the one added for pane 0. With 7-pixel characters and width
    // 2, x goes from 5 to 9, left is 10, x becomes 23 and right is 22.
    int x = b->right_margin - b->gap;
    for (int i = 0; i < count; i++) {
        StatusPane* p = &panes[i];
        p->flags = flags[i];
        p->top = b->top_margin + b->inset + 1;
        p->bottom = b->height - b->inset - 2;
        if (p->flags & STATUS_JOIN_PREV)
            panes[i - 1].flags |= STATUS_JOIN_NEXT;
        else
            x += b->gap + 1;
        p->left = x + 1;
        x += widths[i] * b->char_width;
        p->right = x - 1;
    }
    if (count > 0) panes[count - 1].flags &= ~STATUS_JOIN_NEXT;
    b->panes = panes;
    b->pane_count = count;
    return 1;
}

int SetStatusPaneText(StatusBar* b, int index, const char* text)
{
    if (!b || index < 0 || index >= b->pane_count) return 0;
    StatusPane* p = &b->panes[index];
    if (!text) {
        free(p->text);
        p->text = nullptr;
        return 1;
    }
    // An unchanged text causes no repaint, which matters for coordinates written over and over.
    if (p->text && strcmp(p->text, text) == 0) return 1;
    char* copy = strdup(text);
    if (!copy) return 0;
    free(p->text);
    p->text = copy;
    RECT r = {p->left, p->top, p->right, p->bottom};
    InvalidateRect(b->window, &r, TRUE);
    return 1;
}

// ---- accessors ---------------------------------------------------------------------

int GetStatusPaneWidths(StatusBar* b, int max, int* widths, int* flags)
{
    if (!b) return 0;
    int n = max < b->pane_count ? max : b->pane_count;
    for (int i = 0; i < n; i++) {
        const StatusPane* p = &b->panes[i];
        // Undoes the layout sum: left 10 and right 22 give 14 / 7 = 2 characters.
        if (widths) widths[i] = (p->right - p->left + 2) / b->char_width;
        if (flags) flags[i] = p->flags;
    }
    return n < 0 ? 0 : n;
}

int GetStatusPaneRect(StatusBar* b, int index, RECT* rect)
{
    if (!b || index < 0 || index >= b->pane_count) return 0;
    const StatusPane* p = &b->panes[index];
    *rect = {p->left, p->top, p->right, p->bottom};
    return 1;
}

// Returns the length of what fitted in buf, which may be a cut text; buf is emptied even when
// there is no such pane.
int GetStatusPaneText(StatusBar* b, int index, char* buf, int size)
{
    if (size <= 0) return 0;
    buf[0] = 0;
    if (!b || index < 0 || index >= b->pane_count || !b->panes[index].text) return 0;
    snprintf(buf, (size_t)size, "%s", b->panes[index].text);
    return (int)strlen(buf);
}

int GetStatusPaneFlags(StatusBar* b, int index)
{
    if (!b || index < 0 || index >= b->pane_count) return -1;
    return b->panes[index].flags;
}

// Returns the old flags, or -1 for a bad pane. Negative flags change nothing and just query.
int SetStatusPaneFlags(StatusBar* b, int index, int flags)
{
    if (!b || index < 0 || index >= b->pane_count) return -1;
    StatusPane* p = &b->panes[index];
    int old = p->flags;
    if (flags < 0) return old;
    p->flags = flags;
    if ((old ^ flags) & STATUS_DIMMED) {
        RECT r = {p->left, p->top, p->right, p->bottom};
        InvalidateRect(b->window, &r, TRUE);
    }
    return old;
}

int SetStatusPaneDimmed(StatusBar* b, int index, int dimmed)
{
    int flags = GetStatusPaneFlags(b, index);
    if (flags < 0) return -1;
    flags = dimmed ? flags | STATUS_DIMMED : flags & ~STATUS_DIMMED;
    return SetStatusPaneFlags(b, index, flags);
}

int GetStatusBarHeight(void)
{
    return TheStatusBar ? TheStatusBar->height : 0;
}

// ---- the writers of the coordinate and value panes ---------------------------------

void ShowCoordinates(const double* point)
{
    char text[64];
    for (int i = 0; i < 3; i++) {
        snprintf(text, sizeof text, "%.3lf", point[i]);
        // The numbers go to panes 1, 3 and 5; CreateMainWindows puts the letters x, y and z in
        // panes 0, 2 and 4.
        SetStatusPaneText(TheStatusBar, 1 + 2 * i, text);
    }
}

void ShowStatusValue(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%.3lf", value);
    SetStatusPaneText(TheStatusBar, 6, text);
}

void ClearStatusValue(void)
{
    // A blank, unlike null, takes the path that invalidates the pane, so the old number is painted
    // over.
    SetStatusPaneText(TheStatusBar, 6, " ");
}

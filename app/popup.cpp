// popup.cpp: the pop-up message window, a small borderless yellow tip
// that shows a short text next to the cursor. It never takes the focus,
// the cursor or a click, and hands mouse moves on to the viewport beneath
// it so that tracking there goes on.
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstdio>
#include <cstring>

enum { POPUP_TEXT_SIZE = 2000 };

static HWND popup_window;
static HFONT popup_font;
static HBRUSH popup_brush;
static char popup_class[64];

// Copies at most 1998 characters of the text into buf (POPUP_TEXT_SIZE
// bytes); an empty or missing text becomes a single space.
static void CopyPopupText(char* buf, const char* text)
{
    if (!text || !*text) text = " ";
    size_t n = strnlen(text, POPUP_TEXT_SIZE - 2);
    memcpy(buf, text, n);
    buf[n] = 0;
}

// The text's rectangle with the tip's font, lines centred, its top-left
// corner at (x, y).
static RECT MeasureText(const char* text, int x, int y)
{
    RECT r = {x, y, x, y};
    HDC dc = GetDC(nullptr);
    if (!dc) return r;
    HGDIOBJ old = SelectObject(dc, popup_font);
    DrawText(dc, text, -1, &r, DT_CALCRECT | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r;
}

static void SizeToText(HWND hwnd, const char* text)
{
    char buf[POPUP_TEXT_SIZE];
    CopyPopupText(buf, text);
    RECT w;
    GetWindowRect(hwnd, &w);
    RECT r = MeasureText(buf, w.left, w.top);
    r.right += 8;
    r.bottom += 3;
    ClampRectToScreen(&r);
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

static void PaintPopup(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    char text[POPUP_TEXT_SIZE];
    GetWindowText(hwnd, text, POPUP_TEXT_SIZE);
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ old = SelectObject(dc, popup_font);
    SetBkMode(dc, TRANSPARENT);
    // Centre the block of lines vertically too: DT_VCENTER serves one line only.
    RECT size = {0, 0, client.right, 0};
    DrawText(dc, text, -1, &size, DT_CALCRECT | DT_CENTER | DT_NOPREFIX);
    RECT r = client;
    r.top = (client.bottom - size.bottom) / 2;
    r.bottom = r.top + size.bottom;
    DrawText(dc, text, -1, &r, DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// Passes a mouse move over the tip to the viewport window beneath it, with
// its key state (Ctrl held snaps the tracked position to the grid there).
static void PassMouseMove(HWND hwnd, WPARAM wp, LPARAM lp)
{
    if (!ViewportContainer) return;
    POINT screen = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(hwnd, &screen);
    POINT in_container = screen;
    ScreenToClient(ViewportContainer, &in_container);
    HWND child = ChildWindowFromPoint(ViewportContainer, in_container);
    if (!child || child == ViewportContainer) return;
    if (SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) != HTCLIENT) return;
    POINT client = screen;
    ScreenToClient(child, &client);
    PostMessage(child, WM_MOUSEMOVE, wp, MAKELPARAM(client.x, client.y));
}

static LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETTEXT: {
        char buf[POPUP_TEXT_SIZE];
        CopyPopupText(buf, (const char*)lp);
        LRESULT r = DefWindowProc(hwnd, msg, wp, (LPARAM)buf);
        SizeToText(hwnd, buf);
        return r;
    }
    case WM_PAINT:
        PaintPopup(hwnd);
        return 0;
    case WM_SETCURSOR:
        return TRUE;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATEANDEAT;
    case WM_MOUSEMOVE:
        PassMouseMove(hwnd, wp, lp);
        return 0;
    case WM_DESTROY:
        if (popup_window == hwnd) popup_window = nullptr;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

void RegisterPopupMessageClass(void)
{
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    popup_font = CreateFont(-(8 * dpi / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                            VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    popup_brush = CreateSolidBrush(RGB(255, 255, 150));
    snprintf(popup_class, sizeof popup_class, "Zelko message class %d",
             (int)(intptr_t)AppInstance);
    WNDCLASS wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PopupProc;
    wc.hInstance = AppInstance;
    wc.hbrBackground = popup_brush;
    wc.lpszClassName = popup_class;
    RegisterClass(&wc);
}

void FreePopupMessageClass(void)
{
    if (popup_window) DestroyWindow(popup_window);
    popup_window = nullptr;
    if (popup_font) DeleteObject(popup_font);
    popup_font = nullptr;
    if (popup_class[0]) UnregisterClass(popup_class, AppInstance);
    popup_class[0] = 0;
    if (popup_brush) DeleteObject(popup_brush);
    popup_brush = nullptr;
}

void ShowPopupMessage(const char* text, int x, int y)
{
    if (!text || !*text || !popup_class[0]) return;
    if (popup_window) {
        ShowWindow(popup_window, SW_HIDE);
        MoveWindow(popup_window, x, y, 1, 1, FALSE);
    } else {
        popup_window = CreateWindowEx(0, popup_class, "", WS_POPUP | WS_BORDER, x, y, 1, 1,
                                      MainWindow, nullptr, AppInstance, nullptr);
        if (!popup_window) return;
    }
    SetWindowText(popup_window, text);
    ShowWindow(popup_window, SW_SHOWNOACTIVATE);
}

int HidePopupMessage(void)
{
    if (!popup_window) return 0;
    DestroyWindow(popup_window);
    popup_window = nullptr;
    return 1;
}

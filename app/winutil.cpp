// winutil.cpp: small window routines that dialogs throughout the program
// use, and the message boxes of consistency failures.
#include "app/app.h"
#include "platform/win.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Thin wrappers over Win32 calls for message boxes, window placement, dialog item text and
// numbers, and key state. The two number getters return 1 and store a value only when the text
// parses; otherwise they return 0 and leave the caller's variable as it was. Rectangles come from
// Windows in screen coordinates, and GetDlgItemRect relies on GetWindowRectInParent to convert
// them.
void ShowErrorBox(const char* text)
{
    MessageBox(MainWindow, text, nullptr, MB_OK);
}

void ShowErrorBoxNoOwner(const char* text)
{
    MessageBox(nullptr, text, nullptr, MB_OK);
}

void CenterWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2;
    int y = GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2;
    MoveWindow(hwnd, x, y, w, h, TRUE);
}

void SetDlgItemPrintf(HWND dialog, int item, const char* format, double value)
{
    char text[300];
    snprintf(text, sizeof text, format, value);
    SetWindowText(GetDlgItem(dialog, item), text);
}

int GetDlgItemDouble(HWND dialog, int item, double* value)
{
    // Parsing stops at the first character that does not fit, so "2.5 mm" gives 2.5.
    char text[300];
    GetWindowText(GetDlgItem(dialog, item), text, 300);
    double v;
    // "nan", "inf" and overflowing exponents are no usable value.
    if (sscanf(text, "%lf", &v) != 1 || !std::isfinite(v)) return 0;
    *value = v;
    return 1;
}

void SetDlgItemInteger(HWND dialog, int item, int value)
{
    char text[32];
    snprintf(text, sizeof text, "%d", value);
    SetWindowText(GetDlgItem(dialog, item), text);
}

int GetDlgItemInteger(HWND dialog, int item, int* value)
{
    char text[200];
    GetWindowText(GetDlgItem(dialog, item), text, 200);
    int v;
    if (sscanf(text, "%d", &v) != 1) return 0;
    *value = v;
    return 1;
}

void GetWindowRectInParent(HWND hwnd, RECT* rect)
{
    GetWindowRect(hwnd, rect);
    POINT pts[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    // Null as the source window means screen coordinates; the points become relative to the
    // parent's client area, the form MoveWindow expects for a child window.
    MapWindowPoints(nullptr, GetParent(hwnd), pts, 2);
    *rect = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

// If the dialog has no such item, *rect keeps its former contents.
void GetDlgItemRect(HWND dialog, int item, RECT* rect)
{
    HWND h = GetDlgItem(dialog, item);
    if (h) GetWindowRectInParent(h, rect);
}

// The copy comes from malloc, so the caller must free it; null means no window or no memory.
char* GetWindowTextCopy(HWND hwnd)
{
    if (!hwnd) return nullptr;
    int n = GetWindowTextLength(hwnd);
    char* text = (char*)malloc((size_t)n + 2);
    if (!text) return nullptr;
    GetWindowText(hwnd, text, n + 2);
    return text;
}

int IsShiftDown(void)
{
    // The high bit of the SHORT marks a held key, which makes the value negative.
    return GetKeyState(VK_SHIFT) < 0;
}

int IsControlDown(void)
{
    return GetKeyState(VK_CONTROL) < 0;
}

// Shifts the rectangle without resizing it: on a 1920 wide screen, 1800..2100 becomes 1620..1920.
// The left and top tests come last, so a rectangle larger than the screen starts at 0 and runs
// over the right or bottom edge.
void ClampRectToScreen(RECT* r)
{
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int w = r->right - r->left, h = r->bottom - r->top;
    if (r->right > sw) r->right = sw, r->left = sw - w;
    if (r->left < 0) r->left = 0, r->right = w;
    if (r->bottom > sh) r->bottom = sh, r->top = sh - h;
    if (r->top < 0) r->top = 0, r->bottom = h;
}

int IsWindowMaximized(HWND hwnd)
{
    return IsZoomed(hwnd) ? 1 : 0;
}

int GetHighWord(uint32_t value)
{
    return (int)(value >> 16);
}

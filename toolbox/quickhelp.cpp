// quickhelp.cpp: the quick-help pop-up, a light-yellow window below a
// toolbox button that shows its title once the mouse has rested on it for
// 900 ms, then follows the mouse from button to button at once.
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

#include <cstring>

// Keeps one help window at a time in QuickHelpWindow, which ShowQuickHelp creates or reuses and
// DestroyQuickHelp clears. ShowQuickHelp only places a 1 by 1 window and sets its text; the
// WM_SETTEXT case of QuickHelpWndProc measures that text and gives the window its real size.
// TrackQuickHelp runs inside the toolbox's mouse-move message with a message loop of its own: a
// first loop waits out the delay, a second moves the title along with the mouse. Both loops read
// the queue through PeekHover, and both end when the capture is lost, the main window is disabled
// or a message arrives that they don't handle.
HWND QuickHelpWindow = nullptr;

static const DWORD quick_help_delay_ms = 900;
static const UINT_PTR quick_help_timer_id = 0x7B02;
static const UINT system_timer_message = 0x118;
enum { QUICK_HELP_TEXT = 2000 };  // the buffer; 1998 characters are used

// Can be called at any time, with or without a window. IsWindow guards against a handle that
// outlived its window, since the pop-up is owned by MainWindow and is destroyed along with it.
void DestroyQuickHelp(void)
{
    if (QuickHelpWindow && IsWindow(QuickHelpWindow)) DestroyWindow(QuickHelpWindow);
    QuickHelpWindow = nullptr;
}

// x and y are screen coordinates of the top left corner. A null or empty text takes the pop-up
// away instead of showing an empty box.
void ShowQuickHelp(const char* text, int x, int y)
{
    if (!text || !*text) {
        DestroyQuickHelp();
        return;
    }
    if (QuickHelpWindow && IsWindow(QuickHelpWindow)) {
        // Hidden before the move, so the old title is not seen at the new place. The move has to
        // precede SetWindowText, because WM_SETTEXT takes the window's current corner as its
        // anchor.
        ShowWindow(QuickHelpWindow, SW_HIDE);
        MoveWindow(QuickHelpWindow, x, y, 1, 1, FALSE);
    } else {
        QuickHelpWindow = CreateWindowEx(WS_EX_TOPMOST, QuickHelpClassName, "", WS_POPUP | WS_BORDER,
                                         x, y, 1, 1, MainWindow, nullptr, AppInstance, nullptr);
        if (!QuickHelpWindow) return;
    }
    SetWindowText(QuickHelpWindow, text);
    ShowWindow(QuickHelpWindow, SW_SHOWNOACTIVATE);
}

LRESULT QuickHelpWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETTEXT: {
        char text[QUICK_HELP_TEXT] = {};
        const char* given = (const char*)lp;
        // Copies at most 1998 characters into the zeroed buffer, so a longer title is cut and
        // still ends in a null.
        if (given) strncpy(text, given, QUICK_HELP_TEXT - 2);
        // A blank stands in for empty text so that the measurement yields the height of a line.
        if (!text[0]) strcpy(text, " ");
        RECT w;
        GetWindowRect(hwnd, &w);
        RECT r = {w.left, w.top, w.left, w.top};
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, ToolboxTextFont);
        // DT_CALCRECT draws nothing; it stretches r from the anchor to the text's extent. A text
        // of 60 by 13 pixels gives a window of 68 by 16 after the margins below.
        DrawText(dc, text, -1, &r, DT_CALCRECT | DT_CENTER);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        r.right += 8;
        r.bottom += 3;
        // Near the right or bottom edge of the screen this shifts the window away from the
        // requested point.
        ClampRectToScreen(&r);
        MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        InvalidateRect(hwnd, nullptr, TRUE);
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HGDIOBJ old = SelectObject(dc, ToolboxTextFont);
        SetBkMode(dc, TRANSPARENT);
        char text[QUICK_HELP_TEXT] = {};
        GetWindowText(hwnd, text, QUICK_HELP_TEXT - 1);
        RECT rc;
        GetClientRect(hwnd, &rc);
        DrawText(dc, text, -1, &rc, DT_CENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_GETMINMAXINFO:
        ((MINMAXINFO*)lp)->ptMinTrackSize = POINT{2, 2};
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

static int CommandTextPending(void)
{
    return PendingCommandText()[0] != 0;
}

// The title of b at its cell: left edge + 2, bottom edge - 1.
static void ShowTitleAtCell(ToolboxButton* b)
{
    Toolbox* t = b->toolbox;
    // Zeroed because GetButtonRect leaves the rectangle untouched for a negative index or a
    // toolbox without columns.
    RECT r = {};
    GetButtonRect(t, GetButtonIndex(b), &r);
    POINT p = {r.left + 2, r.bottom - 1};
    ClientToScreen(t->window, &p);
    ShowQuickHelp(b->title, p.x, p.y);
}

// What a queued message means to the hover loops.
enum { HOVER_NONE, HOVER_SERVED, HOVER_MOVE, HOVER_END };

// Looks at the next message: serves timers and paints, and leaves a mouse
// move in `window` (its point in *p) or anything else queued.
static int PeekHover(HWND window, MSG* msg, POINT* p)
{
    // Looks without removing, so a message that ends the hover is still queued for the main loop,
    // WM_QUIT included. *p is set for HOVER_MOVE alone.
    if (!PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) return HOVER_NONE;
    if (msg->message == WM_TIMER) {
        // Dropped without dispatch: the timer's one task is to wake WaitMessage, and the loops
        // read the clock themselves.
        PeekMessage(msg, msg->hwnd, WM_TIMER, WM_TIMER, PM_REMOVE);
        return HOVER_SERVED;
    }
    if (msg->message == system_timer_message) {
        PeekMessage(msg, msg->hwnd, msg->message, msg->message, PM_REMOVE);
        TranslateMessage(msg);
        DispatchMessage(msg);
        return HOVER_SERVED;
    }
    if (msg->message == WM_PAINT) {
        // Painting at once validates the window, which takes its WM_PAINT off the queue; otherwise
        // the next peek would find the same message again.
        UpdateWindow(msg->hwnd);
        return HOVER_SERVED;
    }
    if (msg->message == WM_MOUSEMOVE && msg->hwnd == window) {
        *p = POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        return HOVER_MOVE;
    }
    return HOVER_END;
}

static void RemoveMove(HWND window)
{
    MSG m;
    PeekMessage(&m, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
}

// Returns once the hover is over, so the WM_MOUSEMOVE that led here stays in progress the whole
// time.
void TrackQuickHelp(ToolboxButton* b)
{
    if (CommandTextPending()) return;
    Toolbox* t = b->toolbox;
    HWND window = t->window;
    UpdateWindow(window);
    // With the capture, moves beyond the window's edge still arrive here and are recognised by the
    // hit test as leaving the buttons.
    SetCapture(window);
    DWORD start = GetTickCount();
    SetTimer(window, quick_help_timer_id, quick_help_delay_ms, nullptr);
    int show = 0;
    for (;;) {
        if (GetCapture() != window || !IsWindowEnabled(MainWindow)) break;
        // The unsigned difference stays right when the tick count wraps. Moves within b don't
        // restart the delay: entering at tick 5000 shows the title at 5900 even if the mouse moved
        // at 5600.
        if (GetTickCount() - start >= quick_help_delay_ms) {
            show = 1;
            break;
        }
        MSG msg;
        POINT p;
        int kind = PeekHover(window, &msg, &p);
        if (kind == HOVER_NONE) WaitMessage();
        if (kind == HOVER_END) break;
        if (kind != HOVER_MOVE) continue;
        SetToolboxCursor(t, p.x, p.y);
        // Leaving b breaks before RemoveMove, so the move stays queued and the window procedure
        // can start a fresh wait on the button now under the mouse.
        if (HitTestToolbox(t, p.x, p.y) != TOOLBOX_AREA_BUTTONS ||
            GetButtonAt(t, ButtonIndexFromPoint(t, p.x, p.y)) != b)
            break;
        RemoveMove(window);
        if (CommandTextPending()) break;
    }
    if (IsWindow(window)) KillTimer(window, quick_help_timer_id);
    if (show) {
        // The button whose title is up, or null over an empty cell. Comparing against it avoids
        // rebuilding the pop-up on each move within one cell.
        ToolboxButton* shown = b;
        ShowTitleAtCell(b);
        for (;;) {
            if (!IsWindowEnabled(MainWindow) || GetCapture() != window) break;
            MSG msg;
            POINT p;
            int kind = PeekHover(window, &msg, &p);
            if (kind == HOVER_NONE) WaitMessage();
            if (kind == HOVER_END) break;
            if (kind != HOVER_MOVE) continue;
            SetToolboxCursor(t, p.x, p.y);
            if (HitTestToolbox(t, p.x, p.y) != TOOLBOX_AREA_BUTTONS) break;
            RemoveMove(window);
            ToolboxButton* now = GetButtonAt(t, ButtonIndexFromPoint(t, p.x, p.y));
            if (now == shown) continue;
            // An empty cell hides the title but keeps the loop going, so the next button shows its
            // title without a new delay.
            if (!now) DestroyQuickHelp();
            else ShowTitleAtCell(now);
            shown = now;
        }
    }
    DestroyQuickHelp();
    // Released only if still held here, so that a capture taken by another window meanwhile is
    // left alone.
    if (GetCapture() == window) ReleaseCapture();
}

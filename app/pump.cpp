// pump.cpp: the interruption tests of long work (redraws, previews,
// imports) and the dispatch of one message. Each test looks into the
// queue, takes out what it looks for, hands paint messages on and posts
// user input again, so that the interactive loop that follows still sees
// the key or mouse message that stopped the work.
#include "app/app.h"
#include "platform/win.h"

int ViewDragActive;

static bool IsPaint(UINT message)
{
    return message == WM_PAINT || message == WM_PAINTICON;
}

// Kinds of message now waiting in the queue (the high word of the status).
static UINT Queued(UINT kinds)
{
    return HIWORD(GetQueueStatus(kinds));
}

// Takes the next message; a WM_QUIT is put back and ends the search, so
// that the main loop still leaves when a test meets it.
static bool TakeMessage(MSG* msg, bool* quit)
{
    *quit = false;
    if (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg->message == WM_QUIT) {
        PostQuitMessage((int)msg->wParam);
        *quit = true;
        return false;
    }
    return true;
}

// Dispatches a paint message. A window that leaves itself invalid would
// hand the same paint out again at once and keep a test that goes on
// searching in a loop: its second paint within one search is validated.
static void DispatchPaint(const MSG* msg, HWND* last_painted, bool translate)
{
    if (*last_painted == msg->hwnd && msg->hwnd) {
        ValidateRect(msg->hwnd, nullptr);
        return;
    }
    *last_painted = msg->hwnd;
    if (translate) TranslateMessage(msg);
    DispatchMessage(msg);
}

int IsInterruptKey(int key)
{
    return key == VK_ESCAPE || key == VK_PRIOR || key == VK_NEXT ||
           (key >= VK_LEFT && key <= VK_DOWN);
}

void DrainQueueUntilPaint(void)
{
    if (Queued(QS_MOUSEBUTTON)) return;
    MSG msg;
    bool quit;
    while (TakeMessage(&msg, &quit)) {
        if (msg.message == WM_LBUTTONDOWN) ConsolePrint("Cleared a mouse button event...\n");
        if (IsPaint(msg.message)) return;
    }
}

int ViewportInterrupt(void)
{
    MSG msg;
    bool quit;
    HWND painted = nullptr;
    if (ViewDragActive == 1) {
        // A drag redraws at every mouse move: only mouse input counts.
        if (!Queued(QS_MOUSEMOVE | QS_MOUSEBUTTON)) return 0;
        while (TakeMessage(&msg, &quit)) {
            if (IsPaint(msg.message)) {
                DispatchPaint(&msg, &painted, true);
                return 0;
            }
            if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP ||
                msg.message == WM_RBUTTONUP) {
                PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
                return 1;
            }
        }
        return quit;
    }
    if (!Queued(QS_KEY)) return 0;
    while (TakeMessage(&msg, &quit)) {
        if (IsPaint(msg.message)) {
            DispatchPaint(&msg, &painted, false);
            return 0;
        }
        if (msg.message == WM_KEYDOWN && IsInterruptKey((int)msg.wParam)) {
            DrainQueueUntilPaint();
            if (!PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam))
                ConsolePrint("PostMessage on ViewportInterrupt failure\n");
            return 1;
        }
    }
    return quit;
}

// A typed key or its character: the interruption tests stop at it and leave
// it where it is, so that typed text reaches the command line whole and in
// its order (taken out and posted again it would come after keys typed
// later; a character taken out would be lost).
static bool IsTypedInput(const MSG& msg)
{
    return (msg.message == WM_KEYDOWN && msg.wParam != VK_SHIFT && msg.wParam != VK_CONTROL) ||
           msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
}

int MouseInterrupt(void)
{
    if (!Queued(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_PAINT)) return 0;
    MSG msg;
    bool quit = false;
    HWND painted = nullptr;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (IsTypedInput(msg)) return 1;
        if (!TakeMessage(&msg, &quit)) return quit;
        if (IsPaint(msg.message)) {
            DispatchPaint(&msg, &painted, true);
            continue;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
            // Holding a modifier while a preview draws must not stop it
            // (any other key stayed queued above).
            continue;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_NCMOUSEMOVE:
            DrainQueueUntilPaint();
            if (!PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam))
                ConsolePrint("PostMessage failure on MouseInterrupt.\n");
            return 1;
        }
    }
    return quit;
}

int CheckEscapeKey(void)
{
    if (!Queued(QS_KEY | QS_PAINT)) return 0;
    MSG msg;
    bool quit;
    HWND painted = nullptr;
    while (TakeMessage(&msg, &quit)) {
        if (IsPaint(msg.message)) {
            DispatchPaint(&msg, &painted, false);
            return 0;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return 1;
    }
    return quit;
}

void DispatchOneMessage(void)
{
    MSG msg;
    bool quit;
    if (!TakeMessage(&msg, &quit)) return;
    if (IsPaint(msg.message)) TranslateMessage(&msg);
    DispatchMessage(&msg);
}

// pump.cpp: the interruption tests of long work (redraws, previews,
// imports) and the dispatch of one message. Each test looks into the
// queue, hands paint messages on and leaves the user input that stopped
// the work where it is, so that the interactive loop that follows sees it
// in its order; typed keys are never taken out.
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

// A typed key or its character: the interruption tests leave it where it
// is and look no further, so that typed text reaches the command line whole
// and in its order (taken out and posted again it would come after keys
// typed later; a character taken out would be lost).
static bool IsTypedInput(const MSG& msg)
{
    return (msg.message == WM_KEYDOWN && msg.wParam != VK_SHIFT && msg.wParam != VK_CONTROL) ||
           msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
}

// A quit asked for stops every long work; it stays for the main loop.
static bool QuitWaiting(void)
{
    MSG msg;
    return PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && msg.message == WM_QUIT;
}

// The first waiting message of the kinds lo..hi, left in the queue.
static bool FirstOf(UINT lo, UINT hi, MSG* msg)
{
    return PeekMessage(msg, nullptr, lo, hi, PM_NOREMOVE) && msg->message != WM_QUIT;
}

static void DropFirstOf(UINT lo, UINT hi)
{
    MSG msg;
    PeekMessage(&msg, nullptr, lo, hi, PM_REMOVE);
}

// A waiting paint is dispatched (the work drawn so far reaches the screen).
static void DispatchWaitingPaint(bool translate)
{
    MSG msg;
    HWND painted = nullptr;
    if (!Queued(QS_PAINT) || !PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) return;
    // A quit comes out of any search: it is put back for the main loop.
    if (msg.message == WM_QUIT)
        PostQuitMessage((int)msg.wParam);
    else
        DispatchPaint(&msg, &painted, translate);
}

// The keys waiting before the first typed one: true at the first key-down
// that `stops` takes (left in the queue); modifiers and key releases on the
// way are dropped.
static bool KeyBeforeTypedInput(bool (*stops)(WPARAM))
{
    MSG msg;
    while (FirstOf(WM_KEYFIRST, WM_KEYLAST, &msg)) {
        if (msg.message == WM_KEYDOWN && stops(msg.wParam)) return true;
        if (IsTypedInput(msg)) return false;
        DropFirstOf(WM_KEYFIRST, WM_KEYLAST);
    }
    return false;
}

void DrainQueueUntilPaint(void)
{
    if (Queued(QS_MOUSEBUTTON)) return;
    MSG msg;
    bool quit;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && !IsTypedInput(msg) &&
           TakeMessage(&msg, &quit)) {
        if (msg.message == WM_LBUTTONDOWN) ConsolePrint("Cleared a mouse button event...\n");
        if (IsPaint(msg.message)) return;
    }
}

static bool StopsRedraw(WPARAM key)
{
    return IsInterruptKey((int)key) != 0;
}

// The input that stops a redraw stays where it is in the queue, before
// whatever came after it, for the loop that follows to take.
int ViewportInterrupt(void)
{
    if (QuitWaiting()) return 1;
    MSG msg;
    if (ViewDragActive == 1) {
        // A drag redraws at every mouse move: only mouse input counts.
        if (!Queued(QS_MOUSEMOVE | QS_MOUSEBUTTON)) return 0;
        while (FirstOf(WM_MOUSEFIRST, WM_MOUSELAST, &msg)) {
            if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP ||
                msg.message == WM_RBUTTONUP)
                return 1;
            DropFirstOf(WM_MOUSEFIRST, WM_MOUSELAST);
        }
        DispatchWaitingPaint(true);
        return 0;
    }
    if (!Queued(QS_KEY)) return 0;
    if (KeyBeforeTypedInput(StopsRedraw)) return 1;
    DispatchWaitingPaint(false);
    return 0;
}

int MouseInterrupt(void)
{
    if (!Queued(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_PAINT)) return 0;
    if (QuitWaiting()) return 1;
    MSG msg;
    bool quit = false;
    HWND painted = nullptr;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (IsTypedInput(msg)) return 1;
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_NCMOUSEMOVE:
            // Left where it is, before any key typed after it.
            return 1;
        }
        if (!TakeMessage(&msg, &quit)) return quit;
        // Paints are dispatched and the search goes on; holding a modifier
        // while a preview draws must not stop it.
        if (IsPaint(msg.message)) DispatchPaint(&msg, &painted, true);
    }
    return quit;
}

static bool IsEscape(WPARAM key)
{
    return key == VK_ESCAPE;
}

int CheckEscapeKey(void)
{
    if (!Queued(QS_KEY | QS_PAINT)) return 0;
    if (QuitWaiting()) return 1;
    if (KeyBeforeTypedInput(IsEscape)) {
        // The Esc is taken: it stops the work and nothing else.
        DropFirstOf(WM_KEYDOWN, WM_KEYDOWN);
        return 1;
    }
    DispatchWaitingPaint(false);
    return 0;
}

void DispatchOneMessage(void)
{
    MSG msg;
    bool quit;
    if (!TakeMessage(&msg, &quit)) return;
    if (IsPaint(msg.message)) TranslateMessage(&msg);
    DispatchMessage(&msg);
}

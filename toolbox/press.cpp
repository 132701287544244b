// press.cpp: pressing a toolbox button. The press tracks the mouse from
// button to button and issues the command of the button under it at the
// release; holding a button that links another toolbox opens that toolbox
// as a cascade pop-up next to it, with a modal loop of its own, from which
// a button is chosen, or the toolbox torn off and carried away.
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

static const DWORD hold_delay_ms = 400;
static const UINT_PTR hold_timer_id = 0x7B01;
// A system timer message: dispatched by the waits rather than dropped.
static const UINT system_timer_message = 0x118;

// The fields a cascade changes on the record of the toolbox it shows; only
// these are written back when it closes, so that what happened to the
// record meanwhile (a new picture strip and its bitmap, `modified`) stays.
struct CascadeSave {
    HWND window;
    int32_t dockState, cascadeOpen, rows, columns;
};

static CascadeSave SaveCascadeFields(const Toolbox* t)
{
    return CascadeSave{t->window, t->dockState, t->cascadeOpen, t->rows, t->columns};
}

static void RestoreCascadeFields(Toolbox* t, const CascadeSave& s)
{
    t->window = s.window;
    t->dockState = s.dockState;
    t->cascadeOpen = s.cascadeOpen;
    t->rows = s.rows;
    t->columns = s.columns;
}

static void MainWindowFocus(void)
{
    if (!MainWindow) return;
    SetFocus(MainWindow);
    BringWindowToTop(MainWindow);
}

// The toolbox a button links to, if its name resolves.
static Toolbox* LinkedToolbox(const ToolboxButton* b)
{
    return b->linkedToolbox && *b->linkedToolbox ? FindToolbox(b->linkedToolbox) : nullptr;
}

static void SetRaised(ToolboxButton* b, int raised)
{
    b->raised = raised;
    RepaintButtonCell(b->toolbox, b);
}

static void IssueCommand(const char* text)
{
    if (text && *text) QueueAndEchoCommand(text);
}

// Removes the next message, waiting for one; 0 at WM_QUIT, which is put
// back for the main loop.
static int TakeMessage(MSG* msg)
{
    while (!PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) WaitMessage();
    if (msg->message == WM_QUIT) {
        PostQuitMessage((int)msg->wParam);
        return 0;
    }
    return 1;
}

// The point of a mouse message in the client coordinates of `window`.
static POINT MessagePoint(const MSG& msg, HWND window)
{
    POINT p = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (msg.hwnd && msg.hwnd != window) MapWindowPoints(msg.hwnd, window, &p, 1);
    return p;
}

// The button at a client point of t's window, in the button area only.
static ToolboxButton* ButtonAtPoint(const Toolbox* t, POINT p)
{
    if (HitTestToolbox(t, p.x, p.y) != TOOLBOX_AREA_BUTTONS) return nullptr;
    return GetButtonAt(t, ButtonIndexFromPoint(t, p.x, p.y));
}

// The hold wait shared by PressButton and WaitOnButton: 1 when the mouse
// rested on b for the hold delay, 0 when another message came first (it
// stays queued). `keep_going` is asked on every pass (PressButton stops
// waiting when the link no longer resolves).
static int HoldOnButton(ToolboxButton* b, int (*keep_going)(ToolboxButton*))
{
    Toolbox* t = b->toolbox;
    HWND window = t->window;
    DWORD start = GetTickCount();
    // The timer only wakes the wait when nothing else comes.
    SetTimer(window, hold_timer_id, hold_delay_ms, nullptr);
    int result = 0;
    for (;;) {
        if (keep_going && !keep_going(b)) break;
        if (GetTickCount() - start >= hold_delay_ms) {
            result = 1;
            break;
        }
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_TIMER) {
            PeekMessage(&msg, msg.hwnd, WM_TIMER, WM_TIMER, PM_REMOVE);
        } else if (msg.message == system_timer_message) {
            PeekMessage(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (msg.message == WM_PAINT) {
            UpdateWindow(msg.hwnd);
        } else if (msg.message == WM_MOUSEMOVE && msg.hwnd == window) {
            POINT p = MessagePoint(msg, window);
            SetToolboxCursor(t, p.x, p.y);
            if (ButtonAtPoint(t, p) != b) break;
            PeekMessage(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        } else {
            break;
        }
    }
    if (IsWindow(window)) KillTimer(window, hold_timer_id);
    return result;
}

static int LinkStillResolves(ToolboxButton* b)
{
    return LinkedToolbox(b) != nullptr;
}

int WaitOnButton(ToolboxButton* b)
{
    return HoldOnButton(b, nullptr);
}

// What the cascade's loop does next.
enum { CASCADE_GO_ON, CASCADE_CLOSE };

struct Cascade {
    ToolboxButton* opener;   // the button that opened it
    Toolbox* owner;          // T, the opener's toolbox
    Toolbox* shown;          // L, the toolbox shown in the pop-up
    HWND popup;
    CascadeSave saved;       // L's fields before it was borrowed
    ToolboxButton* current;  // the button under the mouse, or null
};

// The quick help of a button in the pop-up, at once, below its cell.
static void ShowCascadeTitle(Cascade* c, ToolboxButton* b)
{
    RECT r = {};
    GetButtonRect(c->shown, GetButtonIndex(b), &r);
    POINT p = {r.left + 2, r.bottom - 1};
    ClientToScreen(c->popup, &p);
    ShowQuickHelp(b->title, p.x, p.y);
}

static void Hover(Cascade* c, const MSG& msg, int press)
{
    Toolbox* l = c->shown;
    POINT p = MessagePoint(msg, c->popup);
    int held = (msg.wParam & (MK_LBUTTON | MK_RBUTTON)) != 0;
    ToolboxButton* now = nullptr;
    int area = HitTestToolbox(l, p.x, p.y);
    if (area == TOOLBOX_AREA_CAPTION) {
        SetCursor(held ? ToolboxArrowCursor : ToolboxFourArrowCursor);
    } else {
        if (area == TOOLBOX_AREA_BUTTONS) now = GetButtonAt(l, ButtonIndexFromPoint(l, p.x, p.y));
        SetCursor(ToolboxArrowCursor);
    }
    if (now == c->current && msg.message == WM_MOUSEMOVE) return;
    if (c->current) SetRaised(c->current, 1);
    DestroyQuickHelp();
    c->current = now;
    if (!now) return;
    ShowCascadeTitle(c, now);
    if (held || press) SetRaised(now, 0);
}

static void TearOff(Cascade* c)
{
    Toolbox* l = c->shown;
    MainWindowFocus();
    DestroyQuickHelp();
    if (c->current) SetRaised(c->current, 1);
    c->current = nullptr;
    ReleaseCapture();
    RECT popup_rect;
    GetWindowRect(c->popup, &popup_rect);
    RestoreCascadeFields(l, c->saved);
    SetWindowLongPtr(c->popup, 0, 0);
    DestroyWindow(c->popup);
    c->popup = nullptr;
    if (l->window && IsIconic(l->window)) {
        l->minimized = 0;
        ShowWindow(l->window, SW_RESTORE);
    }
    if (l->dockState == TOOLBOX_FLOATING && l->window) {
        RECT r;
        GetWindowRect(l->window, &r);
        MoveWindow(l->window, popup_rect.left - 2, popup_rect.top - 2, r.right - r.left,
                   r.bottom - r.top, TRUE);
    }
    if (l->window) EnableWindow(l->window, TRUE);
    UpdateAllToolboxes();
    l->modified = 1;
    if (l->window) {
        DragToolbox(l, 1);
        ShowWindow(l->window, SW_SHOWNOACTIVATE);
    }
    c->saved = SaveCascadeFields(l);
}

static int Press(Cascade* c, const MSG& msg)
{
    Toolbox* l = c->shown;
    POINT p = MessagePoint(msg, c->popup);
    int area = HitTestToolbox(l, p.x, p.y);
    if (area == TOOLBOX_AREA_CAPTION) {
        TearOff(c);
        return CASCADE_CLOSE;
    }
    if (area != TOOLBOX_AREA_BUTTONS) return CASCADE_CLOSE;
    ToolboxButton* b = GetButtonAt(l, ButtonIndexFromPoint(l, p.x, p.y));
    if (b) {
        SetRaised(b, 0);
        Toolbox* next = LinkedToolbox(b);
        if (next && !next->cascadeOpen && WaitOnButton(b)) {
            RunCascade(b);
            SetRaised(b, 1);
            if (c->current == b) c->current = nullptr;
            return CASCADE_CLOSE;
        }
    }
    Hover(c, msg, 1);
    return CASCADE_GO_ON;
}

static int Release(Cascade* c, const MSG& msg)
{
    ToolboxButton* b = c->current;
    if (!b) return CASCADE_GO_ON;
    SetRaised(b, 1);
    c->current = nullptr;
    IssueCommand(msg.message == WM_LBUTTONUP ? b->leftCommand : b->rightCommand);
    if (c->opener->floatToTop) {
        CopyButtonContents(c->opener, b);
        c->owner->modified = 1;
    }
    return CASCADE_CLOSE;
}

void RunCascade(ToolboxButton* button)
{
    Toolbox* t = button->toolbox;
    Toolbox* l = LinkedToolbox(button);
    if (!l || l->cascadeOpen || l == t) return;
    t->cascadeOpen = 1;
    DestroyQuickHelp();
    EnableWindow(t->window, FALSE);
    RECT cell = {};
    GetButtonRect(t, GetButtonIndex(button), &cell);
    POINT anchor = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ClientToScreen(t->window, &anchor);

    Cascade c = {};
    c.opener = button;
    c.owner = t;
    c.shown = l;
    c.saved = SaveCascadeFields(l);
    l->cascadeOpen = 1;
    int cw = t->buttonWidth + 2 * ButtonBorder, ch = t->buttonHeight + 2 * ButtonBorder;
    int dx = cw / 3 + 1, dy = ch / 2;
    int lw = l->buttonWidth + 2 * ButtonBorder, lh = l->buttonHeight + 2 * ButtonBorder;
    if (l->dockState != TOOLBOX_FLOATING) {
        l->rows = l->floatRows;
        l->columns = l->floatColumns;
    }
    int w = lw * l->columns + 2 * GetSystemMetrics(SM_CXBORDER);
    int h = lh * l->rows + 2 * GetSystemMetrics(SM_CYBORDER) + CaptionHeight - 1;
    int screen_w = (int16_t)GetSystemMetrics(SM_CXSCREEN);
    int screen_h = (int16_t)GetSystemMetrics(SM_CYSCREEN);
    int x = anchor.x + w > screen_w ? anchor.x - w - dx : anchor.x + dx;
    int y = anchor.y + h > screen_h ? anchor.y + dy - h : anchor.y - dy;
    RECT r = {x, y, x + w, y + h};
    ClampRectToScreen(&r);
    c.popup = CreateWindowEx(WS_EX_TOPMOST, CascadeClassName, "", WS_POPUP | WS_BORDER, r.left,
                             r.top, w, h, nullptr, nullptr, AppInstance, nullptr);
    if (!c.popup) {
        // No window, no cascade: everything as it was before the press.
        RestoreCascadeFields(l, c.saved);
        EnableWindow(t->window, TRUE);
        t->cascadeOpen = 0;
        return;
    }
    l->window = c.popup;
    l->dockState = TOOLBOX_CASCADE;
    SetWindowLongPtr(c.popup, 0, (LONG_PTR)l);
    ShowWindow(c.popup, SW_SHOWNOACTIVATE);
    InvalidateRect(c.popup, nullptr, TRUE);
    UpdateWindow(c.popup);
    SetCapture(c.popup);

    MSG msg;
    int action = CASCADE_GO_ON;
    while (action == CASCADE_GO_ON && TakeMessage(&msg)) {
        switch (msg.message) {
        case WM_KEYDOWN: action = CASCADE_CLOSE; break;
        case WM_PAINT: UpdateWindow(msg.hwnd); break;
        case WM_MOUSEMOVE: Hover(&c, msg, 0); break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: action = Press(&c, msg); break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: action = Release(&c, msg); break;
        }
    }
    if (c.current) SetRaised(c.current, 1);
    DestroyQuickHelp();
    MainWindowFocus();
    ReleaseCapture();
    if (c.popup && IsWindow(c.popup)) {
        SetWindowLongPtr(c.popup, 0, 0);
        DestroyWindow(c.popup);
    }
    RestoreCascadeFields(l, c.saved);
    EnableToolboxes(1);
    t->cascadeOpen = 0;
    InvalidateAllToolboxesNoErase();
}

void PressButton(Toolbox* t, int mouse_button, int x, int y)
{
    ClipCursor(nullptr);
    ToolboxButton* current = GetButtonAt(t, ButtonIndexFromPoint(t, x, y));
    if (!current) return;
    HWND window = t->window;
    SetRaised(current, 0);
    SetCapture(window);
    int done = 0;
    if (LinkedToolbox(current) && mouse_button == 1 && !*current->leftCommand) {
        RunCascade(current);
        done = 1;
    } else if (LinkedToolbox(current) && HoldOnButton(current, LinkStillResolves)) {
        RunCascade(current);
        done = 1;
    }
    UINT down = mouse_button == 1 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    UINT up = mouse_button == 1 ? WM_LBUTTONUP : WM_RBUTTONUP;
    UINT other_down = mouse_button == 1 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    MSG msg;
    while (!done && GetCapture() == window && TakeMessage(&msg)) {
        if (msg.message == WM_MOUSEMOVE) {
            ToolboxButton* now = ButtonAtPoint(t, MessagePoint(msg, window));
            if (now != current) {
                if (current) SetRaised(current, 1);
                current = now;
                if (current) SetRaised(current, 0);
            }
        } else if (msg.message == WM_PAINT) {
            UpdateWindow(msg.hwnd);
        } else if (msg.message == down) {
            done = 1;
        } else if (msg.message == other_down) {
            if (current && LinkedToolbox(current)) {
                RunCascade(current);
                done = 1;
            }
        } else if (msg.message == up) {
            if (current) IssueCommand(mouse_button == 1 ? current->leftCommand : current->rightCommand);
            done = 1;
        }
    }
    if (current) SetRaised(current, 1);
    ReleaseCapture();
    MainWindowFocus();
}

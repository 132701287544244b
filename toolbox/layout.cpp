// layout.cpp: the layout of the main window's children: the status bar
// along the bottom, the console's command window at the top or just above
// the status bar, the docked toolboxes along their sides in the order they
// were docked, and the viewport container in what is left. Also the
// re-creation of a toolbox window when it docks or floats, and the modal
// drag that moves, docks and undocks a toolbox.
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Cuts strips off one rectangle, child after child, so a child's place depends on those placed
// before it. A drag keeps its state in file statics that the dock test and the frame drawing
// share; a drop re-creates the window if it changes between docked and floating, writes dock state
// and order, and lays out again. NextDockOrder is the order given to the next toolbox docked, and
// higher orders lie further in. A toolbox window holds its record's pointer in its window data at
// offset 0.
int NextDockOrder = 0;

// The drag in progress, for the frame drawing.
static Toolbox* drag_toolbox;
// Nonzero makes GetDockSide answer DOCK_NONE, so frame and drop both treat the toolbox as
// floating.
static int drag_no_dock;
// Screen coordinates, each cut to a signed 16-bit value.
static POINT drag_start, drag_current;

// Picture width plus a border on both sides: a width of 24 with a border of 2 gives 28.
static int CellW(const Toolbox* t)
{
    return t->buttonWidth + 2 * ButtonBorder;
}

static int CellH(const Toolbox* t)
{
    return t->buttonHeight + 2 * ButtonBorder;
}

// The toolbox list is not kept in dock order, so the whole list is scanned for the lowest. On
// equal orders the earlier one in the list wins; null means that all are floating.
Toolbox* FirstDockedToolbox(void)
{
    Toolbox* best = nullptr;
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->dockState != TOOLBOX_FLOATING && (!best || t->dockOrder < best->dockOrder)) best = t;
    return best;
}

// Scans again for the lowest order strictly above that of `after`, so repeated calls climb and end
// with null. With orders 3, 5, 5, 8 a walk visits 3, the first 5, then 8.
Toolbox* NextDockedToolbox(Toolbox* after)
{
    Toolbox* best = nullptr;
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->dockState != TOOLBOX_FLOATING && t->dockOrder > after->dockOrder &&
            (!best || t->dockOrder < best->dockOrder))
            best = t;
    return best;
}

void LayoutMainWindow(void)
{
    // A minimised window has no useful client area; laying out then would squash the children to
    // nothing.
    if (!MainWindow || IsIconic(MainWindow)) return;
    // A handle left from a window already destroyed lays out nothing.
    RECT r;
    if (!GetClientRect(MainWindow, &r)) return;
    int status_height = GetStatusBarHeight();
    HWND status = GetStatusBarWindow(TheStatusBar);
    if (status) MoveWindow(status, 0, r.bottom - status_height, r.right, status_height, TRUE);
    // From here on r is the space still free, and each child placed takes its share off it.
    r.bottom -= status_height;
    int console_height = GetConsoleHeight();
    HWND console = GetConsolePaneWindow(TheConsole, 1);
    if (console && console_height > 0) {
        if (ConsoleOnTop) {
            MoveWindow(console, 0, r.top, r.right, console_height, TRUE);
            r.top += console_height;
        } else {
            MoveWindow(console, 0, r.bottom - console_height, r.right, console_height, TRUE);
            r.bottom -= console_height;
        }
    }
    // Docked toolboxes in ascending dock order; equal orders (which only a
    // foreign file can give) are all placed, in list order, rather than the
    // later ones left lying under the others.
    std::vector<Toolbox*> docked;
    // Hidden toolboxes take no room, so a toolbox that is shown or hidden needs a new layout.
    // IsWindowVisible is also false for a child while the main window itself is hidden.
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->dockState != TOOLBOX_FLOATING && t->dockState != TOOLBOX_CASCADE && t->window &&
            IsWindowVisible(t->window))
            docked.push_back(t);
    std::stable_sort(docked.begin(), docked.end(),
                     [](const Toolbox* a, const Toolbox* b) { return a->dockOrder < b->dockOrder; });
    // Each toolbox gets the full remaining length of its side, so the order settles the corners: a
    // left one docked first runs the full height and a later top one starts beside it; the other
    // way round the top row spans the full width.
    for (Toolbox* t : docked) {
        // A side toolbox is two cells wide, plus one pixel of window border on each side: cells of
        // 28 give 58. The free lengths are clamped, since toolboxes may have used up more than
        // there is.
        int side_w = 2 * CellW(t) + 2, free_h = std::max(0, (int)(r.bottom - r.top));
        int row_h = CellH(t) + 2, free_w = std::max(0, (int)(r.right - r.left));
        switch (t->dockState) {
        case TOOLBOX_DOCK_LEFT:
            MoveWindow(t->window, r.left, r.top, side_w, free_h, TRUE);
            r.left += side_w;
            break;
        case TOOLBOX_DOCK_RIGHT:
            MoveWindow(t->window, r.right - side_w, r.top, side_w, free_h, TRUE);
            r.right -= side_w;
            break;
        case TOOLBOX_DOCK_TOP:
            MoveWindow(t->window, r.left, r.top, free_w, row_h, TRUE);
            r.top += row_h;
            break;
        case TOOLBOX_DOCK_BOTTOM:
            MoveWindow(t->window, r.left, r.bottom - row_h, free_w, row_h, TRUE);
            r.bottom -= row_h;
            break;
        }
    }
    // Must come last, as the viewport gets whatever the others left.
    if (ViewportContainer)
        MoveWindow(ViewportContainer, r.left, r.top, std::max(0, (int)(r.right - r.left)),
                   std::max(0, (int)(r.bottom - r.top)), TRUE);
}

// Replaces the toolbox's window by a child of the main window and saves the floating shape for a
// later undocking. It sets neither dock state nor order and gives no final place: that is left to
// the caller and to LayoutMainWindow.
void DockToolboxWindow(Toolbox* t)
{
    t->floatRows = t->rows;
    t->floatColumns = t->columns;
    RECT client = {0, 0, 0, 0};
    int visible = 0;
    if (t->window) {
        // Size and visibility must be read before the window is destroyed. Visibility is carried
        // over because the layout skips hidden toolboxes.
        GetWindowRect(t->window, &t->floatRect);
        GetClientRect(t->window, &client);
        visible = IsWindowVisible(t->window);
        // Destroying a toolbox window frees the record it points to. The pointer is cleared first
        // because t lives on with the new window.
        SetWindowLongPtr(t->window, 0, 0);
        DestroyWindow(t->window);
    }
    t->window = CreateWindowEx(0, ToolboxClassName, t->name,
                               WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0),
                               0, 0, client.right + 2, client.bottom + 2, MainWindow, nullptr,
                               AppInstance, nullptr);
    // Stored only now, so messages sent during the creation find no record.
    if (t->window) SetWindowLongPtr(t->window, 0, (LONG_PTR)t);
}

// Counterpart of DockToolboxWindow: makes an owned popup at the corner saved in floatRect. The
// dock state is left to the caller, who must also expect a null window when the creation fails.
void FloatToolboxWindow(Toolbox* t)
{
    if (t->window) {
        SetWindowLongPtr(t->window, 0, 0);
        DestroyWindow(t->window);
    }
    t->window = CreateWindowEx(0, ToolboxClassName, t->name, WS_POPUP | WS_BORDER | WS_THICKFRAME,
                               0, 0, 10, 10, MainWindow, nullptr, AppInstance, nullptr);
    if (!t->window) return;
    SetWindowLongPtr(t->window, 0, (LONG_PTR)t);
    // The tiny size is provisional; DragToolbox follows with the size from floatRect.
    MoveWindow(t->window, t->floatRect.left, t->floatRect.top, 2, 2, TRUE);
    ShowWindow(t->window, SW_SHOWNOACTIVATE);
}

// Tells which edge of the viewport container a screen point is near, meaning less than 30 pixels
// inside or outside it. Top and bottom are tested first and so win the corners: with the
// container's corner at (100, 200), the point (110, 215) gives DOCK_TOP though the left edge is
// closer.
int GetDockSide(int x, int y)
{
    if (drag_no_dock || !ViewportContainer) return DOCK_NONE;
    RECT f;
    GetWindowRect(ViewportContainer, &f);
    if (f.left - 30 < x && x < f.right + 30) {
        if (std::abs(y - (int)f.top) < 30) return DOCK_TOP;
        if (std::abs(y - (int)f.bottom) < 30) return DOCK_BOTTOM;
    }
    if (f.top - 30 < y && y < f.bottom + 30) {
        if (std::abs(x - (int)f.left) < 30) return DOCK_LEFT;
        if (std::abs(x - (int)f.right) < 30) return DOCK_RIGHT;
    }
    return DOCK_NONE;
}

// Inverts screen pixels, so a second call with the same state erases the frame. Between the two
// calls the pointer position, the dock state and the window's place must not change, or traces
// stay on the screen.
void DrawDragFrame(void)
{
    Toolbox* t = drag_toolbox;
    if (!t) return;
    int x = drag_current.x, y = drag_current.y;
    int side = GetDockSide(x, y);
    HDC dc = GetDC(nullptr);
    int old_rop = SetROP2(dc, R2_NOT);
    // Without the empty brush the inside of the rectangle would be inverted too.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RECT f = {};
    if (ViewportContainer) GetWindowRect(ViewportContainer, &f);
    if (side == DOCK_NONE) {
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        HGDIOBJ old_pen = SelectObject(dc, pen);
        RECT r;
        if (t->dockState == TOOLBOX_FLOATING) {
            GetWindowRect(t->window, &r);
            int dx = (int16_t)(drag_current.x - drag_start.x);
            int dy = (int16_t)(drag_current.y - drag_start.y);
            Rectangle(dc, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
        } else {
            // A docked toolbox being pulled off shows its saved floating size, with the pointer 30
            // pixels in and 5 down from the corner. The drop uses the same offsets.
            int w = t->floatRect.right - t->floatRect.left, h = t->floatRect.bottom - t->floatRect.top;
            Rectangle(dc, x - 30, y - 5, x - 30 + w, y - 5 + h);
        }
        // The pen must be out of the DC before it can be deleted.
        SelectObject(dc, old_pen);
        DeleteObject(pen);
    } else if (side == DOCK_LEFT || side == DOCK_RIGHT) {
        // Half sizes, for a frame centred on the pointer: a button width of 24 gives a = 28, a
        // frame 56 wide and as high as the container.
        int a = (2 * t->buttonWidth + 8) / 2, b = (f.bottom - f.top) / 2;
        Rectangle(dc, x - a, y - b, x + a, y + b);
    } else {
        int a = (f.right - f.left) / 2, b = (t->buttonWidth + 4) / 2;
        Rectangle(dc, x - a, y - b, x + a, y + b);
    }
    SelectObject(dc, old_brush);
    SetROP2(dc, old_rop);
    ReleaseDC(nullptr, dc);
}

// Waits for the next message and hands it over undispatched. Returns 0 on WM_QUIT or, if `capture`
// is given, once that window no longer holds the mouse capture.
int NextToolboxMessage(HWND capture, MSG* msg)
{
    for (;;) {
        if (capture && GetCapture() != capture) return 0;
        if (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) break;
        WaitMessage();
    }
    if (msg->message == WM_QUIT) {
        // The quit message was taken off the queue here, so it is posted again for the outer
        // message loop.
        PostQuitMessage((int)msg->wParam);
        return 0;
    }
    return 1;
}

void DragToolbox(Toolbox* t, int no_dock)
{
    ClipCursor(nullptr);
    drag_toolbox = t;
    // Ctrl is read once, so holding it at the start rules out docking for the whole drag.
    drag_no_dock = no_dock ? no_dock : GetKeyState(VK_CONTROL) < 0;
    DWORD pos = GetMessagePos();
    // The signed casts keep coordinates negative on a monitor left of or above the primary one:
    // -20 arrives as 65516.
    drag_start = drag_current = POINT{(int16_t)LOWORD(pos), (int16_t)HIWORD(pos)};
    HWND window = t->window;
    // From here to the end of the loop the frame is on the screen whenever a message is awaited;
    // each branch that erases it draws it again.
    DrawDragFrame();
    SetCapture(window);
    MSG msg;
    int dropped = 0;
    while (NextToolboxMessage(nullptr, &msg)) {
        if (msg.message == WM_MOUSEMOVE) {
            POINT p = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // Mouse positions are relative to the window that got the message, while the drag
            // works in screen coordinates.
            ClientToScreen(msg.hwnd ? msg.hwnd : window, &p);
            // Erases at the old position, so it must run before drag_current changes.
            DrawDragFrame();
            drag_current = POINT{(int16_t)p.x, (int16_t)p.y};
            DrawDragFrame();
        } else if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP) {
            dropped = 1;
            break;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            break;
        } else if (msg.message == WM_PAINT) {
            // The frame is taken off while the window paints, or the next inversion would leave
            // traces over the fresh pixels. UpdateWindow does the painting at once; a WM_PAINT
            // left undone would keep coming back.
            DrawDragFrame();
            UpdateWindow(msg.hwnd);
            DrawDragFrame();
        }
    }
    // Erases the frame for good, before the docking below alters what it is drawn from.
    DrawDragFrame();
    ReleaseCapture();
    // Escape or a quit message: the toolbox stays where it was.
    if (!dropped) {
        drag_toolbox = nullptr;
        return;
    }
    int side = GetDockSide(drag_current.x, drag_current.y);
    int was_docked = t->dockState != TOOLBOX_FLOATING;
    // Only a change between floating and docked needs a new window; a move from one side to
    // another keeps the old one.
    if (side != DOCK_NONE && !was_docked) DockToolboxWindow(t);
    if (side == DOCK_NONE && was_docked) FloatToolboxWindow(t);
    if (side == DOCK_NONE && was_docked) {
        t->dockState = TOOLBOX_FLOATING;
        if (t->window)
            MoveWindow(t->window, drag_current.x - 30, drag_current.y - 5,
                       t->floatRect.right - t->floatRect.left,
                       t->floatRect.bottom - t->floatRect.top, TRUE);
    } else if (side == DOCK_NONE) {
        RECT r;
        GetWindowRect(t->window, &r);
        // A floating toolbox moves as far as the pointer did: from (100, 100) to (140, 90) is 40
        // right and 10 up.
        int dx = (int16_t)(drag_current.x - drag_start.x);
        int dy = (int16_t)(drag_current.y - drag_start.y);
        MoveWindow(t->window, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
    } else {
        // Indexed by the side, so it relies on the DOCK_ values running 1 to 4 as left, top,
        // right, bottom. Entry 0 is not reached, as DOCK_NONE was handled above.
        static const int state_of_side[5] = {0, TOOLBOX_DOCK_LEFT, TOOLBOX_DOCK_TOP,
                                             TOOLBOX_DOCK_RIGHT, TOOLBOX_DOCK_BOTTOM};
        t->dockState = state_of_side[side];
        // A fresh order on each drop at a side puts the toolbox innermost, even if it was docked
        // before.
        t->dockOrder = NextDockOrder++;
    }
    drag_toolbox = nullptr;
    if (t->window) BringWindowToTop(t->window);
    // Needs the dock state and order written above; it gives a docked window its real place and
    // the viewport the space that is left.
    LayoutMainWindow();
    if (MainWindow) {
        BringWindowToTop(MainWindow);
        SetFocus(MainWindow);
    }
}

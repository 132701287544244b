// btnedit.cpp: editing toolbox buttons with the mouse. A button dragged
// with Shift moves, with Control copies, with Control and the right button
// links: it is dropped on a cell of the same or another toolbox; a moved
// button dropped on no toolbox is deleted after a question.
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

int IsToolboxWindow(HWND hwnd)
{
    char name[180] = {};
    if (!hwnd || !GetClassName(hwnd, name, 180)) return 0;
    return strcasecmp(name, ToolboxClassName) == 0;
}

// The toolbox and button under a screen point: *target null when the point
// is on no toolbox's button area; *button null over an empty cell.
static void FindDropTarget(POINT screen, Toolbox** target, ToolboxButton** button)
{
    *target = nullptr;
    *button = nullptr;
    HWND w = WindowFromPoint(screen);
    if (!IsToolboxWindow(w)) return;
    Toolbox* d = GetWindowToolbox(w);
    if (!d) return;
    POINT p = screen;
    ScreenToClient(w, &p);
    if (HitTestToolbox(d, p.x, p.y) != TOOLBOX_AREA_BUTTONS) return;
    *target = d;
    *button = GetButtonAt(d, ButtonIndexFromPoint(d, p.x, p.y));
}

// The screen under the drag image: saved before the image is drawn and put
// back before it moves.
struct DragImage {
    HDC screen, saved_dc;
    HBITMAP saved;
    HGDIOBJ old;
    int w, h;
    POINT at;     // top-left corner of the saved block
    int present;  // the block is saved and the image drawn over it
};

static void PutBack(DragImage* d)
{
    if (!d->present) return;
    BitBlt(d->screen, d->at.x, d->at.y, d->w, d->h, d->saved_dc, 0, 0, SRCCOPY);
    d->present = 0;
}

static void SaveAt(DragImage* d, POINT at)
{
    d->at = at;
    BitBlt(d->saved_dc, 0, 0, d->w, d->h, d->screen, at.x, at.y, SRCCOPY);
    d->present = 1;
}

// Refits a toolbox's window after its buttons changed and repaints it.
static void Refit(Toolbox* t)
{
    FitToolboxWindow(t);
    if (t->window) InvalidateRect(t->window, nullptr, TRUE);
}

// Returns 1 when the source button was freed (moved away or deleted).
static int Drop(Toolbox* t, ToolboxButton* s, POINT screen, int mode)
{
    Toolbox* d;
    ToolboxButton* a;
    FindDropTarget(screen, &d, &a);
    if (!d) {
        if (mode != BUTTON_DRAG_MOVE) return 0;
        if (MessageBox(t->window, "Ok to delete button?", "Delete Button",
                       MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return 0;
        FreeButton(s);
        t->modified = 1;
        Refit(t);
        return 1;
    }
    if (mode == BUTTON_DRAG_LINK && d == t) return 0;
    if (mode == BUTTON_DRAG_COPY && d == t &&
        MessageBox(t->window, "Ok to duplicate button?", "Duplicate Button?",
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    // Moved forwards within its toolbox, the button lands after the target.
    if (mode == BUTTON_DRAG_MOVE && d == t && a && GetButtonIndex(a) > GetButtonIndex(s))
        a = GetButtonAt(d, GetButtonIndex(a) + 1);
    ToolboxButton* n = InsertButtonCopy(d, a, s);
    if (!n) return 0;
    d->modified = 1;
    int freed = 0;
    if (mode == BUTTON_DRAG_MOVE) {
        t->modified = 1;
        FreeButton(s);
        freed = 1;
        Refit(t);
    }
    if (mode == BUTTON_DRAG_LINK) {
        char* name = strdup(t->name);
        if (name) {
            free(n->linkedToolbox);
            n->linkedToolbox = name;
        }
    }
    Refit(d);
    return freed;
}

void DragButton(Toolbox* t, int x, int y, int mode)
{
    ClipCursor(nullptr);
    ToolboxButton* s = GetButtonAt(t, ButtonIndexFromPoint(t, x, y));
    if (!s) return;
    HWND window = t->window;
    int w = t->buttonWidth > 24 ? t->buttonWidth : 24;
    int h = t->buttonHeight > 24 ? t->buttonHeight : 24;
    RECT cell = {};
    GetButtonRect(t, GetButtonIndex(s), &cell);
    POINT grab = {x - cell.left, y - cell.top};
    s->raised = 0;
    RepaintButtonCell(t, s);
    SetCapture(window);
    SetFocus(window);

    POINT p = {x, y};
    ClientToScreen(window, &p);
    DragImage d = {};
    d.w = w;
    d.h = h;
    d.screen = GetDC(nullptr);
    d.saved_dc = CreateCompatibleDC(d.screen);
    d.saved = CreateCompatibleBitmap(d.screen, w, h);
    d.old = SelectObject(d.saved_dc, d.saved);
    SaveAt(&d, POINT{p.x - grab.x, p.y - grab.y});
    HDC pictures = CreateCompatibleDC(d.screen);
    HCURSOR cursors[3] = {ToolboxCopyCursor, ToolboxMoveCursor, ToolboxLinkCursor};
    SetCursor(cursors[mode]);

    int dropped = 0;
    POINT release = p;
    MSG msg;
    while (GetFocus() == window && NextToolboxMessage(window, &msg)) {
        if (msg.message == WM_MOUSEMOVE) {
            POINT q = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ClientToScreen(msg.hwnd ? msg.hwnd : window, &q);
            PutBack(&d);
            p = q;
            POINT at = {p.x - grab.x, p.y - grab.y};
            SaveAt(&d, at);
            Toolbox* target;
            ToolboxButton* under;
            FindDropTarget(p, &target, &under);
            if (target && under != s && t->bitmap) {
                HGDIOBJ old = SelectObject(pictures, t->bitmap);
                BitBlt(d.screen, at.x, at.y, w, h, pictures, s->cell * t->buttonWidth, 0, SRCCOPY);
                SelectObject(pictures, old);
            } else if (!target) {
                HGDIOBJ old = SelectObject(pictures, ToolboxNoDropBitmap);
                BitBlt(d.screen, at.x, at.y, 24, 24, pictures, 0, 0, SRCCOPY);
                SelectObject(pictures, old);
            }
        } else if (msg.message == WM_PAINT) {
            PutBack(&d);
            UpdateWindow(msg.hwnd);
            SaveAt(&d, d.at);
        } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
            release = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ClientToScreen(msg.hwnd ? msg.hwnd : window, &release);
            dropped = 1;
            break;
        }
    }
    int s_alive = 1;
    if (dropped) {
        ReleaseCapture();
        PutBack(&d);
        s_alive = !Drop(t, s, release, mode);
    }
    PutBack(&d);
    SetCursor(ToolboxArrowCursor);
    SelectObject(d.saved_dc, d.old);
    DeleteObject(d.saved);
    DeleteDC(d.saved_dc);
    DeleteDC(pictures);
    ReleaseDC(nullptr, d.screen);
    if (s_alive) {
        s->raised = 1;
        RepaintButtonCell(t, s);
    }
    ReleaseCapture();
    if (MainWindow) BringWindowToTop(MainWindow);
}

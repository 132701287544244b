// tbwindow.cpp: the toolbox window and the cascade pop-up's window: the
// layout of buttons in cells, the hit test, the cursor, the painting of the
// caption and of raised, pressed and grid-snap buttons, and the operations
// on all toolbox windows at once.
#include "toolbox/toolbox.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstring>
#include <strings.h>

// Ties each toolbox window to its Toolbox record through the pointer in the window's extra bytes
// at offset 0; while that slot is zero, both window procedures leave messages to DefWindowProc.
// ComputeToolboxLayout turns a window width into t->columns and t->rows, and cell rectangles,
// point lookup and painting all work from those fields. The dock state decides which strip
// precedes the cells: a caption above when floating or in a cascade, a grip above at the sides, a
// grip at the left otherwise. Mouse messages go through the hit test first and then to the press,
// drag or quick-help code, which runs its own loop before returning.
Toolbox* GetWindowToolbox(HWND hwnd)
{
    return (Toolbox*)GetWindowLongPtr(hwnd, 0);
}

// The picture plus a border on both sides: 16 pixels with a border of 3 make a cell of 22.
// RunCascade repeats this sum to size its pop-up, so the two must agree.
static int CellWidth(const Toolbox* t)
{
    return t->buttonWidth + 2 * ButtonBorder;
}

static int CellHeight(const Toolbox* t)
{
    return t->buttonHeight + 2 * ButtonBorder;
}

// A cascade pop-up counts as floating because it has a caption instead of a grip.
static int IsFloatingLayout(const Toolbox* t)
{
    return t->dockState == TOOLBOX_FLOATING || t->dockState == TOOLBOX_CASCADE;
}

static int IsSideDocked(const Toolbox* t)
{
    return t->dockState == TOOLBOX_DOCK_LEFT || t->dockState == TOOLBOX_DOCK_RIGHT;
}

// Reads the style from the live window, so the answer follows a change of style; without a window
// it is 0.
int IsToolboxSizable(const Toolbox* t)
{
    return t->window && (GetWindowLong(t->window, GWL_STYLE) & WS_THICKFRAME) != 0;
}

// The thick frame is wider than a plain border, so taking the wrong one would put the column count
// and the outer size off.
int GetToolboxFrameWidth(const Toolbox* t)
{
    return GetSystemMetrics(IsToolboxSizable(t) ? SM_CXFRAME : SM_CXBORDER);
}

int GetToolboxFrameHeight(const Toolbox* t)
{
    return GetSystemMetrics(IsToolboxSizable(t) ? SM_CYFRAME : SM_CYBORDER);
}

// Takes an outer width and returns the outer size that fits whole cells; the height passed in is
// ignored. It also stores the new columns and rows in t, whatever the dock state. With 22-pixel
// cells, a frame of 4 and 7 buttons, a width of 120 gives (120 - 8) / 22 = 5 columns, 2 rows and a
// width of 118, and 118 again gives 5 columns.
void ComputeToolboxLayout(Toolbox* t, int width, int, int* out_width, int* out_height)
{
    int fx = GetToolboxFrameWidth(t), fy = GetToolboxFrameHeight(t);
    int n = CountButtons(t);
    int columns = (width - 2 * fx) / CellWidth(t);
    if (n < columns) columns = n;
    // Must come after the cap at n, which yields 0 for an empty toolbox; the division below would
    // otherwise be by zero.
    if (columns <= 0) columns = 1;
    int rows = n / columns + (n % columns ? 1 : 0);
    if (rows < 1) rows = 1;
    if (n == 0) {
        // Wide enough for three cells and for the whole title between the
        // caption's two boxes.
        columns = 3;
        rows = 1;
        int title = 0;
        if (t->name && ToolboxCaptionFont) {
            HDC dc = GetDC(nullptr);
            HGDIOBJ old = SelectObject(dc, ToolboxCaptionFont);
            SIZE size = {0, 0};
            if (GetTextExtentPoint32(dc, t->name, (int)strlen(t->name), &size)) title = size.cx;
            SelectObject(dc, old);
            ReleaseDC(nullptr, dc);
        }
        // With a title of 90 and a caption height of 12 this is 118, so cells of 22 pixels widen
        // the toolbox from 3 to 6 columns. The limit of 64 bounds the loop for very long names.
        const int needed = title + 2 * CaptionHeight + 4;
        while (columns < 64 && columns * CellWidth(t) < needed) columns++;
    }
    t->columns = columns;
    t->rows = rows;
    *out_width = columns * CellWidth(t) + 2 * fx;
    *out_height = rows * CellHeight(t) + 2 * fy + CaptionHeight - 1;
}

// Lays the buttons out again at the current width. A docked window keeps its size and just gets
// new rows and columns. An iconic one is skipped, since the icon's width would give a meaningless
// column count.
void FitToolboxWindow(Toolbox* t)
{
    if (!t->window || IsIconic(t->window)) return;
    RECT r;
    GetWindowRect(t->window, &r);
    int w, h;
    ComputeToolboxLayout(t, r.right - r.left, r.bottom - r.top, &w, &h);
    if (t->dockState == TOOLBOX_FLOATING) MoveWindow(t->window, r.left, r.top, w, h, TRUE);
}

// Client coordinates, filled row by row. Index 7 in 5 columns of 22-pixel cells is column 2, row
// 1, so x is 44 and y is 22 before the strip is added. Leaves *rect as it was for a negative index
// or no columns, so callers zero it first.
void GetButtonRect(const Toolbox* t, int index, RECT* rect)
{
    if (index < 0 || t->columns <= 0) return;
    int c = index % t->columns, r = index / t->columns;
    int x = c * CellWidth(t), y = r * CellHeight(t);
    // The same CaptionHeight - 1 is part of the height in ComputeToolboxLayout; change both
    // together.
    if (IsFloatingLayout(t)) y += CaptionHeight - 1;
    else if (IsSideDocked(t)) y += GripWidth;
    else x += GripWidth;
    *rect = RECT{x, y, x + CellWidth(t), y + CellHeight(t)};
}

int HitTestToolbox(const Toolbox* t, int x, int y)
{
    RECT rc = {};
    GetClientRect(t->window, &rc);
    int cw = rc.right, ch = rc.bottom;
    // Points outside do occur, because a window holding the mouse capture also gets moves from
    // beyond its edges.
    if (x < 0 || x >= cw || y < 0 || y >= ch) return TOOLBOX_AREA_OUTSIDE;
    switch (t->dockState) {
    case TOOLBOX_FLOATING:
        if (y >= CaptionHeight) return TOOLBOX_AREA_BUTTONS;
        // A single column is so narrow that the boxes must shrink to leave some caption to drag.
        // With a width of 22 and a caption height of 12, this leaves x from 7 to 14; the limits
        // used for wider toolboxes would leave nothing.
        if (t->columns == 1) {
            if (x < CaptionHeight - 5) return TOOLBOX_AREA_CLOSE;
            if (x > cw - CaptionHeight + 4) return TOOLBOX_AREA_MINIMIZE;
        } else {
            if (x < CaptionHeight - 1) return TOOLBOX_AREA_CLOSE;
            if (x > cw - CaptionHeight) return TOOLBOX_AREA_MINIMIZE;
        }
        return TOOLBOX_AREA_CAPTION;
    case TOOLBOX_CASCADE:
        // The whole strip is caption here, as a pop-up has no close or minimise box; a press on it
        // tears the toolbox off.
        return y < CaptionHeight ? TOOLBOX_AREA_CAPTION : TOOLBOX_AREA_BUTTONS;
    case TOOLBOX_DOCK_LEFT:
    case TOOLBOX_DOCK_RIGHT:
        return y < GripWidth ? TOOLBOX_AREA_GRIP : TOOLBOX_AREA_BUTTONS;
    default:
        return x < GripWidth ? TOOLBOX_AREA_GRIP : TOOLBOX_AREA_BUTTONS;
    }
}

// Inverse of GetButtonRect for hit purposes: -1 for the caption, the grip or a point right of the
// last column. The index is not checked against the number of buttons, so callers must allow for
// GetButtonAt returning null in a partly filled last row.
int ButtonIndexFromPoint(const Toolbox* t, int x, int y)
{
    if (IsFloatingLayout(t)) {
        if (y < CaptionHeight) return -1;
        y -= CaptionHeight;
    } else if (IsSideDocked(t)) {
        if (y < GripWidth) return -1;
        y -= GripWidth;
    } else {
        if (x < GripWidth) return -1;
        x -= GripWidth;
    }
    // Integer division rounds toward zero, so an x of -5 would otherwise count as column 0.
    if (x < 0 || t->columns <= 0) return -1;
    int column = x / CellWidth(t), row = y / CellHeight(t);
    // Without this a point past the last column would land in the next row: column 5 of 5 in row 0
    // would give index 5, the first button of row 1.
    if (column >= t->columns) return -1;
    return row * t->columns + column;
}

// The modifier cursors announce the drags and the edit dialog of ButtonAreaPress, and appear over
// an actual button only, not over an empty cell.
void SetToolboxCursor(const Toolbox* t, int x, int y)
{
    int shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    int area = HitTestToolbox(t, x, y);
    HCURSOR cursor = ToolboxArrowCursor;
    if (area == TOOLBOX_AREA_CAPTION || area == TOOLBOX_AREA_GRIP)
        cursor = ToolboxFourArrowCursor;
    else if (area == TOOLBOX_AREA_BUTTONS && GetButtonAt(t, ButtonIndexFromPoint(t, x, y))) {
        if (shift && control) cursor = ToolboxShiftControlCursor;
        else if (shift) cursor = ToolboxShiftCursor;
        else if (control) cursor = ToolboxControlCursor;
    }
    // Falls back to the system arrow, because SetCursor with null would make the pointer
    // disappear.
    SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
}

// Touches only windows whose state differs. Both sides are reduced to 0 or 1 first, as
// IsWindowEnabled promises no more than nonzero.
void EnableToolboxes(int enable)
{
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->window && (IsWindowEnabled(t->window) != 0) != (enable != 0))
            EnableWindow(t->window, enable);
}

void InvalidateAllToolboxes(void)
{
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->window) InvalidateRect(t->window, nullptr, TRUE);
}

// Skips the background erase, which avoids flicker when the layout is unchanged and the buttons
// cover their old images.
void InvalidateAllToolboxesNoErase(void)
{
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->window) InvalidateRect(t->window, nullptr, FALSE);
}

// Paints pending areas at once instead of waiting for the queue; TearOff uses it before it starts
// the drag.
void UpdateAllToolboxes(void)
{
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->window) UpdateWindow(t->window);
}

// Paints immediately, so that a button is seen to go down or up before the press loops wait for
// the next message. Does nothing without a window or for a button that has no index.
void RepaintButtonCell(const Toolbox* t, const ToolboxButton* b)
{
    if (!t->window) return;
    RECT r = {};
    int index = GetButtonIndex(b);
    if (index < 0) return;
    GetButtonRect(t, index, &r);
    InvalidateRect(t->window, &r, FALSE);
    UpdateWindow(t->window);
}

// ---- painting ----

static void Lines(HDC dc, HPEN pen, int x0, int y0, int x1, int y1, int x2, int y2)
{
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out its end pixel, which is why callers pass ends one beyond the last pixel
    // they want.
    LineTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

// Besides a held button, the one whose left command is exactly "gridsnap toggle", in any case,
// looks pressed while grid snap is on. Extra blanks or further commands in the text prevent the
// match.
static int DrawnPressed(const ToolboxButton* b)
{
    if (!b->raised) return 1;
    return GridSnapOn == 1 && b->leftCommand && strcasecmp(b->leftCommand, "gridsnap toggle") == 0;
}

// mem holds the toolbox's picture strip, with the pictures side by side; cell 4 of 16-pixel
// pictures starts at x 64. Dark lines above and at the left make a button look sunken, white ones
// there make it look raised.
static void PaintButton(const Toolbox* t, const ToolboxButton* b, HDC dc, HDC mem, int x0,
                        int y0)
{
    int x1 = x0 + CellWidth(t), y1 = y0 + CellHeight(t);
    int sx = b->cell * t->buttonWidth;
    if (DrawnPressed(b)) {
        Lines(dc, ToolboxDarkPen, x1, y0 + 1, x0 + 1, y0 + 1, x0 + 1, y1);
        Lines(dc, ToolboxDarkPen, x1, y0, x0, y0, x0, y1);
        Lines(dc, ToolboxWhitePen, x1 - 1, y0, x1 - 1, y1 - 1, x0 - 1, y1 - 1);
        // The offset is a fixed 3 here but ButtonBorder for a raised button, so changing
        // ButtonBorder alone shifts the picture between the two states.
        BitBlt(dc, x0 + 3, y0 + 3, t->buttonWidth, t->buttonHeight, mem, sx, 0, SRCCOPY);
        return;
    }
    Lines(dc, ToolboxWhitePen, x1, y0, x0, y0, x0, y1);
    Lines(dc, ToolboxLightPen, x1, y0 + 1, x0 + 1, y0 + 1, x0 + 1, y1);
    Lines(dc, ToolboxDarkPen, x1 - 1, y0, x1 - 1, y1 - 1, x0 - 1, y1 - 1);
    Lines(dc, ToolboxDarkPen, x1 - 2, y0 + 1, x1 - 2, y1 - 2, x0, y1 - 2);
    BitBlt(dc, x0 + ButtonBorder, y0 + ButtonBorder, t->buttonWidth, t->buttonHeight, mem, sx, 0,
           SRCCOPY);
    const Toolbox* link = b->linkedToolbox && *b->linkedToolbox ? FindToolbox(b->linkedToolbox)
                                                                 : nullptr;
    // Marks a button that links an existing toolbox with a small white square in its lower right
    // corner. The mark is left out while that toolbox is open in a cascade.
    if (link && !link->cascadeOpen) {
        HGDIOBJ old_pen = SelectObject(dc, ToolboxDarkPen);
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, x1 - 5, y1 - 5, x1, y1);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_pen);
    }
}

void PaintToolbox(Toolbox* t)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(t->window, &ps);
    HDC mem = CreateCompatibleDC(dc);
    // A toolbox without a bitmap is still painted; the null kept here tells the end of the
    // function that there is nothing to select back.
    HGDIOBJ old_bitmap = t->bitmap ? SelectObject(mem, t->bitmap) : nullptr;
    HPALETTE old_pal = SelectPalette(dc, DisplayPalette, TRUE);
    RealizePalette(dc);
    HPALETTE old_mem_pal = SelectPalette(mem, DisplayPalette, FALSE);
    RECT rc;
    GetClientRect(t->window, &rc);
    int cw = rc.right;
    const RECT& up = ps.rcPaint;
    int stop = 0;
    if (IsFloatingLayout(t) && up.top <= CaptionHeight) {
        RECT text = {CaptionHeight - 1, 0, cw - CaptionHeight + 1, CaptionHeight - 2};
        // With no boxes at the ends, a pop-up's title may use nearly the full width.
        if (t->dockState == TOOLBOX_CASCADE) text.left = 2, text.right = cw - 2;
        HGDIOBJ old_font = SelectObject(dc, ToolboxCaptionFont);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        DrawText(dc, t->name ? t->name : "", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old_font);
        if (t->dockState == TOOLBOX_FLOATING) {
            HDC boxes = CreateCompatibleDC(dc);
            HGDIOBJ old_box = SelectObject(boxes, ToolboxSysBtnBitmap);
            BitBlt(dc, 0, 0, 11, 11, boxes, 0, 0, SRCCOPY);
            SelectObject(boxes, ToolboxMinBtnBitmap);
            BitBlt(dc, cw - 11, 0, 11, 11, boxes, 0, 0, SRCCOPY);
            SelectObject(boxes, old_box);
            DeleteDC(boxes);
        }
        // The damaged area ends inside the caption, so the walk over the buttons can be skipped.
        if (up.bottom < CaptionHeight) stop = 1;
    }
    // The walk follows the prev links from the first button, row by row. b must advance in step
    // with the cell position, so the skip below uses continue, which still runs the loop's step.
    ToolboxButton* b = GetFirstButton(t);
    for (int r = 0; !stop && b && r < t->rows; r++) {
        for (int c = 0; b && c < t->columns; c++, b = b->prev) {
            RECT cell = {};
            GetButtonRect(t, r * t->columns + c, &cell);
            // The slack of 2 pixels allows for edge lines that reach beyond a cell: the top line
            // starts at x1, already in the cell to the right.
            if (cell.left - 2 > up.right || cell.right + 2 < up.left || cell.top - 2 > up.bottom ||
                cell.bottom + 2 < up.top)
                continue;
            PaintButton(t, b, dc, mem, cell.left, cell.top);
        }
    }
    // Everything is selected back before the DC goes, since GDI refuses to delete a bitmap that is
    // still selected into a DC.
    SelectPalette(dc, old_pal, TRUE);
    SelectPalette(mem, old_mem_pal, FALSE);
    if (old_bitmap) SelectObject(mem, old_bitmap);
    DeleteDC(mem);
    EndPaint(t->window, &ps);
}

// ---- window procedures ----

static void MainWindowToTop(int focus)
{
    if (!MainWindow) return;
    BringWindowToTop(MainWindow);
    if (focus) SetFocus(MainWindow);
}

// Realizes the palette in the foreground. If any system entries changed, colours already on the
// screen may be wrong, so the viewports and toolboxes are all repainted. Returns the number of
// changed entries, or 0 on failure.
static LRESULT RealizeToolboxPalette(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    HPALETTE old = SelectPalette(dc, DisplayPalette, FALSE);
    UINT changed = RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
    ReleaseDC(hwnd, dc);
    if (changed && changed != GDI_ERROR) {
        InvalidateAllViewports();
        InvalidateAllToolboxes();
    }
    return changed == GDI_ERROR ? 0 : (LRESULT)changed;
}

// A press with the left (1) or right (2) mouse button over the button area.
static void ButtonAreaPress(Toolbox* t, int mouse_button, int x, int y, WPARAM keys)
{
    ToolboxButton* b = GetButtonAt(t, ButtonIndexFromPoint(t, x, y));
    if (!b) return;
    int shift = (keys & MK_SHIFT) != 0, control = (keys & MK_CONTROL) != 0;
    // No modifier is a press. With the left button, Shift moves, Ctrl copies, and both together
    // open the edit dialog. With the right button, Ctrl links and Shift opens the dialog, while
    // both together match no branch and do nothing.
    if (!shift && !control) PressButton(t, mouse_button, x, y);
    else if (mouse_button == 1 && shift && !control) DragButton(t, x, y, BUTTON_DRAG_MOVE);
    else if (mouse_button == 1 && control && !shift) DragButton(t, x, y, BUTTON_DRAG_COPY);
    else if (mouse_button == 2 && control && !shift) DragButton(t, x, y, BUTTON_DRAG_LINK);
    else if (mouse_button == 1 || !control)
        DialogBoxParam(AppInstance, "EditButton", MainWindow, EditButtonDlgProc, (LPARAM)b);
}

LRESULT ToolboxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Toolbox* t = GetWindowToolbox(hwnd);
    if (!t) return DefWindowProc(hwnd, msg, wp, lp);
    // Computed for every message but meaningful only for the mouse messages that use them.
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    switch (msg) {
    case WM_PAINT:
        if (IsIconic(hwnd)) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            DrawIcon(dc, (rc.right - 32) / 2, (rc.bottom - 32) / 2, ToolboxIcon);
            EndPaint(hwnd, &ps);
        } else {
            PaintToolbox(t);
        }
        return 0;
    case WM_DESTROY:
        // Destroying the window also gives up its record, so t must not be used after this call.
        FreeToolbox(t);
        return 0;
    // Any move marks the toolbox modified, including moves made by the program, and the focus goes
    // back to the main window so typing continues there.
    case WM_MOVE:
        t->modified = 1;
        MainWindowToTop(1);
        return 0;
    case WM_SIZE:
        t->modified = 1;
        MainWindowToTop(0);
        return 0;
    case WM_CLOSE:
        // Closing only hides the window; the record and its buttons stay, ready to be shown again.
        ShowWindow(hwnd, SW_HIDE);
        t->modified = 1;
        return 0;
    case WM_QUERYOPEN:
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        // Zero refuses the restore while t->minimized is set. Code that really wants the window
        // open must clear the flag first, as the double click below and TearOff do.
        return t->minimized ? 0 : 1;
    case WM_SYSCOMMAND:
        // The low four bits of the command are used by the system and have to be masked off before
        // comparing.
        if ((wp & 0xFFF0) == SC_MINIMIZE) {
            t->minimized = 1;
            ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
            MainWindowToTop(0);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_NCLBUTTONDBLCLK:
        // Cleared before DefWindowProc, whose restore asks WM_QUERYOPEN and would be refused with
        // the flag still set.
        if (IsIconic(hwnd)) t->minimized = 0;
        DefWindowProc(hwnd, msg, wp, lp);
        MainWindowToTop(0);
        return 0;
    case WM_SHOWWINDOW:
        // The owner is being minimised: remember whether this one showed.
        if (lp == SW_PARENTCLOSING) t->shown = IsWindowVisible(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            POINT p;
            // WM_SETCURSOR carries no coordinates, so the position is fetched and converted.
            // Returning 1 keeps the default handling from setting the cursor again.
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            SetToolboxCursor(t, p.x, p.y);
            return 1;
        }
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_GETMINMAXINFO:
        ((MINMAXINFO*)lp)->ptMinTrackSize = POINT{10, 10};
        return 0;
    case WM_MOUSEACTIVATE:
        // A click on a toolbox doesn't activate it, so the main window stays the active one.
        return MA_NOACTIVATE;
    case WM_WINDOWPOSCHANGING: {
        WINDOWPOS* pos = (WINDOWPOS*)lp;
        if (IsIconic(hwnd) || (pos->flags & SWP_NOSIZE)) return DefWindowProc(hwnd, msg, wp, lp);
        int w, h;
        // Done before the dock test, so a docked toolbox also gets its columns and rows from the
        // new width. A floating one then has the proposed size replaced, which makes it snap to
        // whole cells while it is being dragged larger or smaller.
        ComputeToolboxLayout(t, pos->cx, pos->cy, &w, &h);
        if (t->dockState != TOOLBOX_FLOATING) return DefWindowProc(hwnd, msg, wp, lp);
        pos->cx = w;
        pos->cy = h;
        return 0;
    }
    case WM_QUERYDRAGICON:
        return (LRESULT)ToolboxIcon;
    case WM_QUERYNEWPALETTE:
        return RealizeToolboxPalette(hwnd);
    case WM_PALETTECHANGED:
        // Ignores the change this window caused itself; answering it would realize the palette
        // again and could go on without end.
        if ((HWND)wp == hwnd) return 0;
        return RealizeToolboxPalette(hwnd);
    case WM_MOUSEMOVE:
        if (!IsIconic(hwnd) && HitTestToolbox(t, x, y) == TOOLBOX_AREA_BUTTONS &&
            MainWindow && IsWindowEnabled(MainWindow)) {
            ToolboxButton* b = GetButtonAt(t, ButtonIndexFromPoint(t, x, y));
            // Doesn't return until the hover ends. It isn't started while the main window is
            // disabled, as it is during a modal dialog.
            if (b) TrackQuickHelp(b);
        }
        return 0;
    case WM_LBUTTONDOWN:
        switch (HitTestToolbox(t, x, y)) {
        case TOOLBOX_AREA_CAPTION:
        case TOOLBOX_AREA_GRIP: DragToolbox(t, 0); break;
        case TOOLBOX_AREA_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case TOOLBOX_AREA_MINIMIZE: SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
        case TOOLBOX_AREA_BUTTONS: ButtonAreaPress(t, 1, x, y, wp); break;
        }
        // Reached after the press or drag loop has finished; brings the main window up without
        // taking the focus.
        MainWindowToTop(0);
        return 0;
    case WM_RBUTTONDOWN:
        if (HitTestToolbox(t, x, y) == TOOLBOX_AREA_BUTTONS) ButtonAreaPress(t, 2, x, y, wp);
        MainWindowToTop(0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// RunCascade takes the mouse messages from the queue and handles them itself, so none are needed
// here. There is no WM_DESTROY case either: the shown toolbox is only borrowed, and its record
// must survive the pop-up.
LRESULT CascadeWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Toolbox* t = GetWindowToolbox(hwnd);
    if (!t) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_PAINT: PaintToolbox(t); return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

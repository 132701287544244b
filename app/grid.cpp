// grid.cpp: a grid control of rows and columns under a heading band, with
// a heading column that numbers the rows. The grid keeps no cell data: it
// asks its parent for each cell as it draws it and reports clicks, keys and
// in-cell edits, all through WM_NOTIFY with a GridNotify record. One cell is
// current; its row is marked in the heading column.
#include "app/grid.h"
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Column positions start after this strip, so x coordinates below 36 belong to the row headings.
const int kHeadingWidth = 36;  // the heading column
const int kCheckSize = 11;

// One record per grid window, allocated in WM_NCCREATE and freed in WM_NCDESTROY. current_row is
// -1 while no row is current, and top_row is kept between 0 and the last useful scroll position by
// UpdateScrollBar. edit_column and edit_row have meaning only while editing is 1.
struct GridState {
    HWND self;
    int columns, rows;
    int widths[GRID_MAX_COLUMNS];
    int current_column, current_row;
    int top_row;     // first row shown
    int row_height;  // also the heading band's height
    HWND editor;     // the in-cell editor, made on first use
    int editing;     // 1 while the editor is open
    int edit_column, edit_row;
};

// The edit control's own window procedure, shared by the editors of all grids. EditorProc passes
// on to it whatever it does not take itself.
WNDPROC EditorBaseProc;

// Null until WM_NCCREATE has stored the pointer and again once WM_NCDESTROY has cleared it, so
// callers test the result.
GridState* StateOf(HWND grid)
{
    return (GridState*)GetWindowLongPtr(grid, 0);
}

// Sends a notification to the parent; the record comes back filled.
void Notify(GridState* g, GridNotify* n, UINT code, int column, int row)
{
    n->hdr.hwndFrom = g->self;
    n->hdr.idFrom = (UINT_PTR)GetDlgCtrlID(g->self);
    n->hdr.code = code;
    n->column = column;
    n->row = row;
    // SendMessage returns only after the parent has handled the record, so records and text
    // buffers on the caller's stack are enough. The parent may send messages back to the grid
    // meanwhile, for example to open the editor.
    SendMessage(GetParent(g->self), WM_NOTIFY, n->hdr.idFrom, (LPARAM)n);
}

// Counts whole rows below the heading band and answers at least 1, so that paging always moves.
// With a client height of 200 and rows of 18, (200 - 18) / 18 gives 10; the partly visible row is
// not counted.
int VisibleRows(GridState* g)
{
    RECT rc;
    GetClientRect(g->self, &rc);
    return std::max(1, (rc.bottom - g->row_height) / std::max(1, g->row_height));
}

// Must run after any change of the row count or the window height. It clamps top_row so that the
// last page stays filled: 30 rows with 10 visible allow a top row of at most 20.
void UpdateScrollBar(GridState* g)
{
    int last_top = std::max(0, g->rows - VisibleRows(g));
    g->top_row = std::clamp(g->top_row, 0, last_top);
    SetScrollRange(g->self, SB_VERT, 0, last_top, FALSE);
    SetScrollPos(g->self, SB_VERT, g->top_row, TRUE);
}

// A column equal to the column count is allowed and gives the right edge of the last column, which
// Paint and HitCell use.
int ColumnLeft(GridState* g, int column)
{
    int x = kHeadingWidth;
    for (int c = 0; c < column; c++) x += g->widths[c];
    return x;
}

// The cell's rectangle in client coordinates; column -1 is the heading
// column, row -1 the heading band. FALSE for a row scrolled out of sight.
BOOL CellRect(GridState* g, int column, int row, RECT* rc)
{
    // Only rows above the view are refused. A row below it still gets a rectangle, which lies
    // outside the client area. With top_row 5 and rows of 18, row 7 starts at 18 * (1 + 2) = 54.
    if (row >= 0 && row < g->top_row) return FALSE;
    rc->left = column < 0 ? 0 : ColumnLeft(g, column);
    rc->right = column < 0 ? kHeadingWidth : rc->left + g->widths[column];
    rc->top = row < 0 ? 0 : g->row_height * (1 + row - g->top_row);
    rc->bottom = rc->top + g->row_height;
    return TRUE;
}

// The cell under a client point: 1 with the column and row (-1 for the
// headings), 0 outside every cell.
int HitCell(GridState* g, int x, int y, int* column, int* row)
{
    if (y < 0 || x < 0) return 0;
    *row = y < g->row_height ? -1 : g->top_row + (y - g->row_height) / g->row_height;
    // Reached with the row already computed, the inverse of CellRect: y 60 with rows of 18 and
    // top_row 5 gives 5 + 42 / 18 = 7. Space below the last row is no cell.
    if (*row >= g->rows) return 0;
    if (x < kHeadingWidth) {
        *column = -1;
        return 1;
    }
    // The first column whose right edge lies beyond x wins, so a column of width 0 can never be
    // hit.
    for (int c = 0; c < g->columns; c++)
        if (x < ColumnLeft(g, c + 1)) {
            *column = c;
            return 1;
        }
    return 0;
}

// No erase is asked for, since painting fills the background of each cell itself.
void InvalidateCell(GridState* g, int column, int row)
{
    RECT rc;
    if (CellRect(g, column, row, &rc)) InvalidateRect(g->self, &rc, FALSE);
}

// Centres the box in the cell: a cell from 100 to 150 puts its left edge at (250 - 11) / 2 = 119.
// Stock pens and brushes are used, so nothing has to be deleted.
void DrawCheck(HDC dc, const RECT* rc, int checked)
{
    int x = (rc->left + rc->right - kCheckSize) / 2, y = (rc->top + rc->bottom - kCheckSize) / 2;
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, x, y, x + kCheckSize, y + kCheckSize);
    if (checked)
        for (int d = 0; d < 2; d++) {  // a tick two pixels wide
            MoveToEx(dc, x + 2, y + 5 + d, nullptr);
            LineTo(dc, x + 4, y + 7 + d);
            LineTo(dc, x + 9, y + 2 + d);
        }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
}

// One cell as its parent describes it.
void DrawCell(GridState* g, HDC dc, int column, int row)
{
    RECT rc;
    if (!CellRect(g, column, row, &rc)) return;
    // The row headings and the heading band share button colours and centred text. These are
    // defaults set before the parent is asked, and it may change them in the record.
    const bool heading = column < 0 || row < 0;
    char text[GRID_TEXT_SIZE] = "";
    GridNotify n = {};
    n.text = text;
    n.text_size = sizeof text;
    n.kind = GRID_CELL_TEXT;
    n.text_color = heading ? GetSysColor(COLOR_BTNTEXT) : RGB(0, 0, 0);
    n.back_color = heading ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255);
    n.dc = dc;
    n.rect = rc;
    // The parent may draw an owner-drawn cell at once, so the background
    // goes first.
    HBRUSH back = CreateSolidBrush(n.back_color);
    FillRect(dc, &rc, back);
    DeleteObject(back);
    Notify(g, &n, GN_GETCELL, column, row);
    // Ends the text even if the parent filled the whole buffer.
    text[sizeof text - 1] = 0;
    // The parent has painted this cell during the notification, so nothing may be drawn over it.
    if (n.kind == GRID_CELL_OWNERDRAWN) return;
    // A second fill is needed only when the parent chose another background than the one already
    // painted.
    if (n.back_color != (heading ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255))) {
        back = CreateSolidBrush(n.back_color);
        FillRect(dc, &rc, back);
        DeleteObject(back);
    }
    if (n.kind == GRID_CELL_CHECK) {
        DrawCheck(dc, &rc, n.checked);
        return;
    }
    SetTextColor(dc, n.text_color);
    SetBkMode(dc, TRANSPARENT);
    RECT inner = {rc.left + 3, rc.top, rc.right - 2, rc.bottom};
    DrawText(dc, text, -1, &inner,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (heading ? DT_CENTER : DT_LEFT));
}

// Draws everything in layers: workspace, cells, grid lines, then the frame of the current cell,
// which would be overdrawn if it came before the lines.
void Paint(GridState* g)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(g->self, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(g->self, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // One row more than the whole ones fills the partly visible strip at the bottom, but never
    // past the last row: 12 rows from top row 5 with 10 visible give min(7, 11) = 7.
    const int shown = std::min(g->rows - g->top_row, VisibleRows(g) + 1);
    for (int c = -1; c < g->columns; c++) DrawCell(g, dc, c, -1);
    for (int r = g->top_row; r < g->top_row + shown; r++)
        for (int c = -1; c < g->columns; c++) DrawCell(g, dc, c, r);
    // Lines between the cells, and a frame around the current one.
    HPEN lines = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old_pen = SelectObject(dc, lines);
    const int right = ColumnLeft(g, g->columns), bottom = g->row_height * (1 + shown);
    // Starting at -1 also draws the right edge of the heading column, at x 35. Each line takes the
    // last pixel column of its cell.
    for (int c = -1; c < g->columns; c++) {
        int x = ColumnLeft(g, c + 1) - 1;
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, bottom);
    }
    for (int r = 0; r <= shown; r++) {
        int y = g->row_height * (r + 1) - 1;
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, right, y);
    }
    // The pen must be out of the device context before it is deleted.
    SelectObject(dc, old_pen);
    DeleteObject(lines);
    RECT cur;
    if (g->current_row >= 0 && g->current_row < g->rows && g->current_column >= 0 &&
        CellRect(g, g->current_column, g->current_row, &cur)) {
        FrameRect(dc, &cur, (HBRUSH)GetStockObject(BLACK_BRUSH));
        // A second frame one pixel further in makes the border two pixels wide.
        cur.left++, cur.top++, cur.right--, cur.bottom--;
        FrameRect(dc, &cur, (HBRUSH)GetStockObject(BLACK_BRUSH));
    }
    SelectObject(dc, old_font);
    EndPaint(g->self, &ps);
}

// Ends the editing: the editor goes and the parent gets the text.
BOOL EndEdit(GridState* g)
{
    if (!g->editing) return FALSE;
    g->editing = 0;  // first: hiding the editor moves the focus, which comes back here
    char text[GRID_TEXT_SIZE] = "";
    GetWindowText(g->editor, text, sizeof text);
    // The focus goes back to the grid only if the editor still has it. When the editing ends
    // because the user went to another window, that window keeps the focus.
    if (GetFocus() == g->editor) SetFocus(g->self);
    ShowWindow(g->editor, SW_HIDE);
    GridNotify n = {};
    n.text = text;
    n.text_size = sizeof text;
    // Reports the cell the editor was opened on, not the current one: SetCurrent may already have
    // moved on when its scrolling ends the editing.
    Notify(g, &n, GN_EDITDONE, g->edit_column, g->edit_row);
    InvalidateCell(g, g->edit_column, g->edit_row);
    return TRUE;
}

// Every scroll passes through here, with top clamped, so callers may pass positions out of range.
void ScrollTo(GridState* g, int top)
{
    int last_top = std::max(0, g->rows - VisibleRows(g));
    top = std::clamp(top, 0, last_top);
    if (top == g->top_row) return;
    // The editor sits at a fixed place in the window and would not follow its cell, so the editing
    // ends while the old top row still holds.
    EndEdit(g);
    g->top_row = top;
    UpdateScrollBar(g);
    InvalidateRect(g->self, nullptr, FALSE);
}

// Makes the cell current and scrolls its row into sight.
void SetCurrent(GridState* g, int column, int row)
{
    // A target outside the grid is ignored, not clamped. The arrow keys rely on this to stop at
    // the edges, and an empty grid accepts no cell.
    if (row < 0 || row >= g->rows || column < 0 || column >= g->columns) return;
    if (column != g->current_column || row != g->current_row) {
        // The old cell and its row heading are invalidated before the fields change, because both
        // lose their mark.
        InvalidateCell(g, g->current_column, g->current_row);
        InvalidateCell(g, -1, g->current_row);
        g->current_column = column;
        g->current_row = row;
        InvalidateCell(g, column, row);
        InvalidateCell(g, -1, row);
    }
    // Scrolls by the least amount that shows the row: with 10 visible rows, going down to row 20
    // makes row 11 the top. This runs even if the cell was already current, which StartEdit uses.
    if (row < g->top_row) ScrollTo(g, row);
    else if (row >= g->top_row + VisibleRows(g)) ScrollTo(g, row - VisibleRows(g) + 1);
}

// The editor takes the keys that end or move the editing to the parent.
LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND grid = GetParent(hwnd);
    GridState* g = grid ? StateOf(grid) : nullptr;
    switch (msg) {
    case WM_GETDLGCODE:
        if (lp) {
            const MSG* m = (const MSG*)lp;
            // Claims Enter and Esc from a surrounding dialog, which would otherwise take them for
            // its default and cancel buttons. Tab keeps its dialog meaning.
            if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
                return CallWindowProc(EditorBaseProc, hwnd, msg, wp, lp) | DLGC_WANTALLKEYS;
        }
        break;
    case WM_KEYDOWN:
        if (g && g->editing && (wp == VK_RETURN || wp == VK_ESCAPE || wp == VK_UP || wp == VK_DOWN)) {
            GridNotify n = {};
            n.key = (int)wp;
            // The parent decides what the key does. The editor stays open unless the parent ends
            // the editing or moves on.
            Notify(g, &n, GN_EDITKEY, g->edit_column, g->edit_row);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wp == '\r' || wp == 27) return 0;  // taken as keys above
        break;
    case WM_KILLFOCUS: {
        // The edit control handles the loss of focus first, then the editing ends. When EndEdit
        // itself moved the focus, editing is already 0 and nothing is reported twice.
        LRESULT r = CallWindowProc(EditorBaseProc, hwnd, msg, wp, lp);
        if (g && g->editing) EndEdit(g);
        return r;
    }
    }
    return CallWindowProc(EditorBaseProc, hwnd, msg, wp, lp);
}

// Opens the editor on the current cell with the cell's text.
BOOL StartEdit(GridState* g, int limit)
{
    // An edit still open is delivered to the parent before the single editor is reused.
    EndEdit(g);
    if (g->current_row < 0 || g->current_row >= g->rows || g->current_column < 0) return FALSE;
    SetCurrent(g, g->current_column, g->current_row);  // into sight
    RECT rc;
    if (!CellRect(g, g->current_column, g->current_row, &rc)) return FALSE;
    // Created once and then only hidden and shown again. As a child window it is destroyed
    // together with the grid.
    if (!g->editor) {
        g->editor = CreateWindowEx(0, "edit", "", WS_CHILD | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 1, 1,
                                   g->self, (HMENU)(INT_PTR)GRID_EDITOR_ID, nullptr, nullptr);
        if (!g->editor) return FALSE;
        WNDPROC base = (WNDPROC)SetWindowLongPtr(g->editor, GWLP_WNDPROC, (LONG_PTR)EditorProc);
        if (!EditorBaseProc) EditorBaseProc = base;
        SendMessage(g->editor, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), 0);
    }
    char text[GRID_TEXT_SIZE] = "";
    GridNotify n = {};
    n.text = text;
    n.text_size = sizeof text;
    // The same request as in painting, but with no device context or rectangle in the record, so a
    // parent that draws cells itself has to check dc.
    Notify(g, &n, GN_GETCELL, g->current_column, g->current_row);
    text[sizeof text - 1] = 0;
    // Kept at 1 or more because the edit control takes a limit of 0 as its largest size, and below
    // the buffer size to leave room for the terminator.
    SendMessage(g->editor, EM_LIMITTEXT, (WPARAM)std::clamp(limit, 1, GRID_TEXT_SIZE - 1), 0);
    SetWindowText(g->editor, text);
    // One pixel is left free on each side, so the cell's border stays visible around the editor.
    MoveWindow(g->editor, rc.left + 1, rc.top + 1, rc.right - rc.left - 2, rc.bottom - rc.top - 2, TRUE);
    g->edit_column = g->current_column;
    g->edit_row = g->current_row;
    // Set after the cell is recorded and before the editor gets the focus, so that its messages
    // find a complete state.
    g->editing = 1;
    ShowWindow(g->editor, SW_SHOW);
    SetFocus(g->editor);
    // Selects the whole text, so typing replaces it.
    SendMessage(g->editor, EM_SETSEL, 0, -1);
    return TRUE;
}

// Only tells the parent. Whether a cell toggles, opens the editor or does nothing is the parent's
// answer, often by sending GM_STARTEDIT back.
void Activate(GridState* g, int column, int row)
{
    GridNotify n = {};
    Notify(g, &n, GN_ACTIVATE, column, row);
}

// Movement keys, Space and F2 are used up here, even when a move is refused at an edge. The rest
// go to the parent with the current cell, whose row is -1 if there is none.
void KeyDown(GridState* g, int key)
{
    switch (key) {
    case VK_UP: SetCurrent(g, g->current_column, g->current_row - 1); return;
    case VK_DOWN: SetCurrent(g, g->current_column, g->current_row + 1); return;
    case VK_LEFT: SetCurrent(g, g->current_column - 1, g->current_row); return;
    case VK_RIGHT: SetCurrent(g, g->current_column + 1, g->current_row); return;
    case VK_PRIOR: SetCurrent(g, g->current_column, std::max(0, g->current_row - VisibleRows(g))); return;
    case VK_NEXT:
        // Stops at the last row: from row 5 of 12 with 10 visible, min(11, 15) gives 11.
        SetCurrent(g, g->current_column, std::min(g->rows - 1, g->current_row + VisibleRows(g)));
        return;
    case VK_SPACE:
    case VK_F2:
        if (g->current_row >= 0 && g->current_row < g->rows) Activate(g, g->current_column, g->current_row);
        return;
    }
    GridNotify n = {};
    n.key = key;
    Notify(g, &n, GN_KEYDOWN, g->current_column, g->current_row);
}

void LeftButtonDown(GridState* g, int x, int y)
{
    // Comes before the hit test, so the old cell's text reaches the parent before another cell
    // becomes current.
    SetFocus(g->self);  // an open editor loses the focus and ends
    int column, row;
    if (!HitCell(g, x, y, &column, &row) || row < 0) return;
    // A click on a row heading is reported without changing the current cell.
    if (column < 0) {
        GridNotify n = {};
        Notify(g, &n, GN_HEADINGCLICK, -1, row);
        return;
    }
    SetCurrent(g, column, row);
    Activate(g, column, row);
}

// What the grid shows, as text: the headings, the current cell, then each
// row's cells ("on" / "off" for check cells).
std::string Describe(GridState* g)
{
    // Asks the parent just as DrawCell does, so the description follows the live data. The record
    // carries no device context.
    auto cell = [g](int column, int row) {
        char text[GRID_TEXT_SIZE] = "";
        GridNotify n = {};
        n.text = text;
        n.text_size = sizeof text;
        Notify(g, &n, GN_GETCELL, column, row);
        text[sizeof text - 1] = 0;
        return n.kind == GRID_CELL_CHECK ? std::string(n.checked ? "on" : "off") : std::string(text);
    };
    // For two columns and one row the result reads "(A, B) current 0,1; 0: x, on", with the
    // current row before the column.
    std::string out = "(";
    for (int c = 0; c < g->columns; c++) out += (c ? ", " : "") + cell(c, -1);
    out += ") current " + std::to_string(g->current_row) + "," + std::to_string(g->current_column) + ";";
    for (int r = 0; r < g->rows; r++) {
        out += (r ? " | " : " ") + std::to_string(r) + ":";
        for (int c = 0; c < g->columns; c++) out += (c ? ", " : " ") + cell(c, r);
    }
    return out;
}

// An answer of the headless form: "row" clicks the row's heading, "row,
// column" clicks the cell, "row, column: text" clicks it and, when that
// opened the editor, enters the text.
BOOL TakeAnswer(GridState* g, const char* answer)
{
    // A whole number below limit at *p, blanks skipped; -1 when there is none.
    auto number = [](const char** p, int limit) {
        while (**p == ' ') (*p)++;
        // Signs and letters are refused here, so a negative number never gets through.
        if (**p < '0' || **p > '9') return -1;
        char* end = nullptr;
        long v = strtol(*p, &end, 10);
        *p = end;
        while (**p == ' ') (*p)++;
        return v < limit ? (int)v : -1;
    };
    const char* rest = answer;
    const int row = number(&rest, g->rows);
    if (row < 0) return FALSE;
    // Nothing after the row number means a heading click, as in "2".
    if (!*rest) {
        GridNotify n = {};
        Notify(g, &n, GN_HEADINGCLICK, -1, row);
        return TRUE;
    }
    if (*rest++ != ',') return FALSE;
    const int column = number(&rest, g->columns);
    if (column < 0 || (*rest && *rest != ':')) return FALSE;
    // Takes the same steps as a mouse click on the cell. For "2, 1: abc" row 2, column 1 is
    // selected and activated, and "abc" remains for the editor.
    SetCurrent(g, column, row);
    Activate(g, column, row);
    if (*rest != ':') return TRUE;
    // The editor is open only if the parent started it while handling GN_ACTIVATE. Otherwise the
    // text is refused, though the click has already taken effect.
    if (!g->editing) return FALSE;
    rest++;
    while (*rest == ' ') rest++;
    SetWindowText(g->editor, rest);
    return EndEdit(g);
}

// Creates the state on WM_NCCREATE, serves messages from it and frees it on WM_NCDESTROY. The GM_
// messages are the parent's way in and may arrive while a notification is still being handled.
LRESULT GridProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    GridState* g = StateOf(hwnd);
    if (msg == WM_NCCREATE) {
        g = (GridState*)calloc(1, sizeof(GridState));
        // A FALSE answer to WM_NCCREATE makes the window creation fail.
        if (!g) return FALSE;
        g->self = hwnd;
        // calloc leaves row 0 current, so "none" has to be set explicitly.
        g->current_row = -1;
        HDC dc = GetDC(hwnd);
        TEXTMETRIC tm = {};
        if (dc) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            GetTextMetrics(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(hwnd, dc);
        }
        // A font height of 13 gives rows of 18. If no device context was available the height is 0
        // and the minimum of 16 applies, so later divisions never meet a zero.
        g->row_height = std::max(16, (int)tm.tmHeight + 5);
        SetWindowLongPtr(hwnd, 0, (LONG_PTR)g);
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    // Windows sends some messages before WM_NCCREATE, when there is no state yet.
    if (!g) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        // Cleared before the memory goes, so a later message takes the null path above.
        SetWindowLongPtr(hwnd, 0, 0);
        free(g);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_PAINT: Paint(g); return 0;
    // Claims the erasing as done, because Paint covers the whole client area; this avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: UpdateScrollBar(g); return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const MSG* m = (const MSG*)lp;
        // Esc is asked for so that it reaches KeyDown and the parent as GN_KEYDOWN instead of
        // cancelling a surrounding dialog.
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN: KeyDown(g, (int)wp); return 0;
    case WM_LBUTTONDOWN:
    // The casts keep the sign of the coordinates, and HitCell refuses negative ones.
    case WM_LBUTTONDBLCLK: LeftButtonDown(g, (short)LOWORD(lp), (short)HIWORD(lp)); return 0;
    // One wheel notch moves three rows; turning away from the user is positive and lowers the top
    // row.
    case WM_MOUSEWHEEL: ScrollTo(g, g->top_row - (short)HIWORD(wp) / WHEEL_DELTA * 3); return 0;
    case WM_VSCROLL:
        switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollTo(g, g->top_row - 1); break;
        case SB_LINEDOWN: ScrollTo(g, g->top_row + 1); break;
        case SB_PAGEUP: ScrollTo(g, g->top_row - VisibleRows(g)); break;
        case SB_PAGEDOWN: ScrollTo(g, g->top_row + VisibleRows(g)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(g, (short)HIWORD(wp)); break;
        }
        return 0;
    case GM_SETSIZE:
        // Ends the editing while its cell still exists in the old size.
        EndEdit(g);
        g->columns = std::clamp((int)wp, 0, GRID_MAX_COLUMNS);
        g->rows = std::max(0, (int)lp);
        // A shrinking grid pulls the current cell back to the last row and column; with no rows
        // the current row becomes -1.
        if (g->current_row >= g->rows) g->current_row = g->rows - 1;
        if (g->current_column >= g->columns) g->current_column = g->columns - 1;
        UpdateScrollBar(g);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case GM_SETCOLUMNWIDTH:
        // Checked against the array size, not the current column count, so widths can be set
        // before GM_SETSIZE.
        if ((int)wp < 0 || (int)wp >= GRID_MAX_COLUMNS) return FALSE;
        g->widths[wp] = std::max(0, (int)lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    // Column -1, left by a grid that had no columns, becomes 0 here so that a row can be made
    // current again.
    case GM_SETCURRENTROW: SetCurrent(g, std::max(0, g->current_column), (int)wp); return 0;
    case GM_GETCURRENTROW: return g->current_row >= 0 && g->current_row < g->rows ? g->current_row : -1;
    case GM_STARTEDIT: return StartEdit(g, (int)wp);
    case GM_ENDEDIT: return EndEdit(g);
    case GM_ISEDITING: return g->editing;
    case GM_REDRAWCELL: InvalidateCell(g, (int)wp, (int)lp); return 0;
    case GM_REFRESH:
        UpdateScrollBar(g);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case ZK_WM_GETVALUE: {
        std::string v = Describe(g);
        if (lp && wp) snprintf((char*)lp, (size_t)wp, "%s", v.c_str());
        // Returns the size needed with the terminator, whether or not the text fitted, so a caller
        // can ask with a null buffer first.
        return (LRESULT)v.size() + 1;
    }
    case ZK_WM_SETVALUE: return lp ? TakeAnswer(g, (const char*)lp) : FALSE;
    // Column and row are packed as signed 16-bit halves, so -1 can name the headings.
    case GM_GETCELLRECT: return CellRect(g, (short)LOWORD(wp), (short)HIWORD(wp), (RECT*)lp);
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

// May be called repeatedly: a class already registered counts as success.
BOOL RegisterGridClass(HINSTANCE instance)
{
    WNDCLASS wc = {};
    if (GetClassInfo(instance, GRID_CLASS, &wc)) return TRUE;
    // With this style the second click of a quick pair arrives as WM_LBUTTONDBLCLK, which GridProc
    // treats like any other press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = GridProc;
    // Room in each window for the state pointer that StateOf reads at offset 0.
    wc.cbWndExtra = sizeof(GridState*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = GRID_CLASS;
    return RegisterClass(&wc) != 0;
}

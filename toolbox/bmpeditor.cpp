// bmpeditor.cpp: the button bitmap editor: a zoomed grid in which one
// button's picture is drawn with a pen, a bucket fill or a line in 16
// colours, with an actual-size preview, a palette, a tool window, zoom,
// Clear and a one-step Undo. It changes the toolbox's strip in place.
#include "toolbox/toolbox.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstdlib>
#include <cstring>

// The picture being edited is one cell of the toolbox's strip, and changes are written there
// first. RebuildToolboxBitmap then renews the toolbox's bitmap, from which both the zoomed grid
// and the preview are painted. The dialog procedure sets the shared globals on opening, the child
// windows' procedures read them, and a null EditorButton means that nothing is being edited.
// Strokes and commands keep the old picture in UndoPicture before they change the strip.
struct EditorColor {
    uint8_t r, g, b;
};
// LeftColor, RightColor and the palette window's swatches are indexes into this table, so its
// order is also theirs: 0 to 7 down the first column, 8 to 15 down the second.
static const EditorColor EditorColors[16] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

HWND EditorDialog, EditorDrawWindow, EditorPaletteWindow, EditorToolWindow;
ToolboxButton* EditorButton;
Toolbox* EditorToolbox;
// 0 is the pen, 1 the fill, 2 the line. The dialog goes back to 0 each time it opens, while
// colours and zoom keep their last values.
int EditorTool = 0;
uint8_t LeftColor = 15, RightColor = 0;
int ZoomFactor = 15;
DIB* UndoPicture = nullptr;
// Nonzero from a button press in the drawing window to the release; moves and releases count only
// while it is set.
static int drawing;
static POINT line_start, line_end;
static HBRUSH editor_brushes[16];

static COLORREF ColorOf(int index)
{
    const EditorColor& c = EditorColors[index & 15];
    return RGB(c.r, c.g, c.b);
}

void CreateEditorBrushes(void)
{
    for (int i = 0; i < 16; i++) editor_brushes[i] = CreateSolidBrush(ColorOf(i));
}

void FreeEditorResources(void)
{
    for (HBRUSH& b : editor_brushes) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    free(UndoPicture);
    UndoPicture = nullptr;
}

void SaveEditorUndo(void)
{
    DIB* copy = ExtractButtonPicture(EditorButton);
    if (!copy) return;  // without memory the older undo picture stays
    free(UndoPicture);
    UndoPicture = copy;
}

// Takes over the picture and frees it, so the caller must not touch it afterwards. The strip is
// changed first, the bitmap rebuilt next and the windows invalidated last, because they paint from
// the bitmap.
void ReplaceEditorPicture(DIB* picture)
{
    SetButtonPicture(EditorButton, picture);
    free(picture);
    RebuildToolboxBitmap(EditorToolbox);
    InvalidateRect(EditorDrawWindow, nullptr, TRUE);
    InvalidateRect(GetDlgItem(EditorDialog, 101), nullptr, TRUE);
}

void WalkEditorLine(int x0, int y0, int x1, int y1, void (*visit)(int x, int y, void* ctx),
                    void* ctx)
{
    // The display's line rule: the minor coordinate nearest the ideal line,
    // halves rounded away from the start, the last point left out.
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int n = dx > dy ? dx : dy, minor = dx > dy ? dy : dx;
    for (int i = 0; i < n; i++) {
        // Adding n before dividing by 2n rounds i * minor / n to the nearest whole number. From
        // (0,0) to (4,2), n is 4 and minor 2, so m runs 0, 1, 1, 2 and the points are (0,0),
        // (1,1), (2,1), (3,2). With equal ends n is 0 and the loop, with its division, does not
        // run.
        int m = (2 * i * minor + n) / (2 * n);
        if (dx >= dy) visit(x0 + sx * i, y0 + sy * m, ctx);
        else visit(x0 + sx * m, y0 + sy * i, ctx);
    }
}

// Each walk leaves out its last point and rounds halves away from its own start, so the second
// adds b and perhaps more: back from (4,2) to (0,0) it gives (3,1) and (1,0) where the first gave
// (3,2) and (1,1). The line is thus the same whichever end comes first. A point may be visited
// twice, which the visitors must bear.
static void WalkBothWays(POINT a, POINT b, void (*visit)(int x, int y, void* ctx), void* ctx)
{
    WalkEditorLine(a.x, a.y, b.x, b.y, visit, ctx);
    WalkEditorLine(b.x, b.y, a.x, a.y, visit, ctx);
    // A line of one point walks nothing either way.
    if (a.x == b.x && a.y == b.y) visit(a.x, a.y, ctx);
}

// ---- layout ----

static SIZE WindowSize(HWND w)
{
    RECT r = {};
    GetWindowRect(w, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void LayoutBitmapEditor(void)
{
    Toolbox* t = EditorToolbox;
    SIZE palette = WindowSize(EditorPaletteWindow);
    SIZE arrow = WindowSize(GetDlgItem(EditorDialog, 901));
    int c = t->buttonWidth > palette.cx ? t->buttonWidth : palette.cx;
    // One pixel more than the squares need, for the closing grid line: 24 pixels at zoom 15 give
    // 24 * 15 + 1 = 361.
    int w = t->buttonWidth * ZoomFactor + 1, h = t->buttonHeight * ZoomFactor + 1;
    MoveWindow(EditorDrawWindow, 10, 10, w, h, TRUE);
    int x = w + 25;
    MoveWindow(GetDlgItem(EditorDialog, 101), x, 10, t->buttonWidth, t->buttonHeight, TRUE);
    int y = 10 + t->buttonHeight + 10;
    MoveWindow(GetDlgItem(EditorDialog, 901), x, y, arrow.cx, arrow.cy, TRUE);
    MoveWindow(GetDlgItem(EditorDialog, 902), x + arrow.cx + 5, y, arrow.cx, arrow.cy, TRUE);
    y += arrow.cy + 10;
    MoveWindow(EditorPaletteWindow, x, y, palette.cx, palette.cy, TRUE);
    y += palette.cy + 10;
    SIZE tool = WindowSize(EditorToolWindow);
    MoveWindow(EditorToolWindow, x, y, tool.cx, tool.cy, TRUE);
    int extra = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
    int height = h + extra + 25;
    // The dialog must hold the taller of the grid and the right column. Here y is the top of the
    // tool window, so 70 covers its 56 pixels and a margin.
    if (y + extra + 70 > height) height = y + extra + 70;
    RECT r = {};
    GetWindowRect(EditorDialog, &r);
    MoveWindow(EditorDialog, r.left, r.top, w + 35 + c, height, TRUE);
}

// ---- the drawing area ----

static void FillSquare(HDC dc, int x, int y, HBRUSH brush)
{
    // Fills only the inside of a square, sparing the grid lines: at zoom 15, x = 2 covers pixels
    // 31 to 44 between the lines at 30 and 45, as FillRect leaves out the right and bottom edges.
    RECT r = {x * ZoomFactor + 1, y * ZoomFactor + 1, x * ZoomFactor + ZoomFactor,
              y * ZoomFactor + ZoomFactor};
    FillRect(dc, &r, brush);
}

static void PaintDrawingArea(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Toolbox* t = EditorToolbox;
    int bw = t->buttonWidth, bh = t->buttonHeight, z = ZoomFactor;
    if (t->bitmap) {
        HPALETTE old_pal = SelectPalette(dc, DisplayPalette, TRUE);
        RealizePalette(dc);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, t->bitmap);
        // Exactly z screen pixels per picture pixel, so every square shows
        // its own pixel; the grid covers the last line.
        StretchBlt(dc, 0, 0, bw * z, bh * z, mem, EditorButton->cell * bw, 0, bw, bh, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        SelectPalette(dc, old_pal, TRUE);
    }
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int i = 0; i <= bw; i++) {
        MoveToEx(dc, i * z, 0, nullptr);
        LineTo(dc, i * z, bh * z);
    }
    for (int j = 0; j <= bh; j++) {
        MoveToEx(dc, 0, j * z, nullptr);
        LineTo(dc, bw * z, j * z);
    }
    SelectObject(dc, old_pen);
    EndPaint(hwnd, &ps);
}

struct LineVisit {
    HDC dc;
    int color;  // -1: the strip's own colour (erasing the rubber line)
};

// Paints the window only and leaves the strip alone, so a rubber line can be wiped by painting the
// strip's own colours again.
static void VisitSquare(int x, int y, void* ctx)
{
    LineVisit* v = (LineVisit*)ctx;
    Toolbox* t = EditorToolbox;
    if (x < 0 || y < 0 || x >= t->buttonWidth || y >= t->buttonHeight) return;
    if (v->color >= 0) {
        FillSquare(v->dc, x, y, editor_brushes[v->color]);
        return;
    }
    int row = y;
    FlipDIBRow(t->strip, &row);
    uint8_t r = 0, g = 0, b = 0;
    uint8_t* bits = GetDIBBits(t->strip) + (size_t)row * (size_t)GetDIBStride(t->strip);
    GetDIBRowPixel(t->strip, bits, EditorButton->cell * t->buttonWidth + x, &r, &g, &b);
    HBRUSH brush = CreateSolidBrush(RGB(r, g, b));
    FillSquare(v->dc, x, y, brush);
    DeleteObject(brush);
}

static void SetStripPixel(int x, int y, int color)
{
    Toolbox* t = EditorToolbox;
    const EditorColor& c = EditorColors[color & 15];
    // Row 0 is the bottom one, so y is turned over: in a picture 24 high, y = 0 writes row 23. The
    // caller must keep x within the button, or a neighbouring cell would be changed.
    SetDIBPixel24(t->strip, EditorButton->cell * t->buttonWidth + x, t->buttonHeight - y - 1, c.r,
                  c.g, c.b);
}

static void VisitStrip(int x, int y, void* ctx)
{
    Toolbox* t = EditorToolbox;
    if (x < 0 || y < 0 || x >= t->buttonWidth || y >= t->buttonHeight) return;
    SetStripPixel(x, y, *(int*)ctx);
}

// Updates strip, square and preview directly, so that a pen stroke shows without waiting for
// WM_PAINT, then rebuilds the bitmap that later paints use. The colour indexes editor_brushes
// unmasked, so it must be 0 to 15.
static void SetEditorPixel(HDC dc, int x, int y, int color)
{
    SetStripPixel(x, y, color);
    FillSquare(dc, x, y, editor_brushes[color]);
    HWND preview = GetDlgItem(EditorDialog, 101);
    HDC pdc = GetDC(preview);
    SetPixel(pdc, x, y, ColorOf(color));
    ReleaseDC(preview, pdc);
    RebuildToolboxBitmap(EditorToolbox);
}

// The fill works on a copy holding just this button's picture, so it cannot spread into
// neighbouring cells of the strip. Without memory for the copy the picture stays as it is.
static void FillFrom(int x, int y, int color)
{
    Toolbox* t = EditorToolbox;
    DIB* copy = ExtractButtonPicture(EditorButton);
    if (!copy) return;
    const EditorColor& c = EditorColors[color];
    FloodFillDIB(copy, x, t->buttonHeight - y - 1, c.r, c.g, c.b);
    SetButtonPicture(EditorButton, copy);
    free(copy);
    RebuildToolboxBitmap(t);
    InvalidateRect(EditorDrawWindow, nullptr, FALSE);
    InvalidateRect(GetDlgItem(EditorDialog, 101), nullptr, FALSE);
}

static void MoveRubberLine(HDC dc, POINT p, int color)
{
    if (p.x == line_end.x && p.y == line_end.y) return;
    LineVisit erase = {dc, -1};
    // The old line is wiped while line_end still holds its end; walking the same two ends again
    // meets the very squares that were drawn.
    WalkBothWays(line_start, line_end, VisitSquare, &erase);
    line_end = p;
    LineVisit draw = {dc, color};
    WalkBothWays(line_start, line_end, VisitSquare, &draw);
}

static void DrawFinalLine(int color)
{
    WalkBothWays(line_start, line_end, VisitStrip, &color);
    RebuildToolboxBitmap(EditorToolbox);
    InvalidateRect(GetDlgItem(EditorDialog, 101), nullptr, FALSE);
}

LRESULT BitmapEditWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT && EditorButton) {
        PaintDrawingArea(hwnd);
        return 0;
    }
    int down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
    int up = (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) && drawing;
    int move = msg == WM_MOUSEMOVE && (wp & (MK_LBUTTON | MK_RBUTTON)) && EditorTool != 1 && drawing;
    if (!EditorButton || !(down || up || move)) return DefWindowProc(hwnd, msg, wp, lp);
    if (down) {
        // A second button pressed during a stroke is ignored, so the undo picture stays the one
        // from before the stroke.
        if (drawing) return 0;
        drawing = 1;
        // With the capture, the release reaches this window even when the mouse has left it;
        // otherwise drawing would stay set.
        SetCapture(hwnd);
        // Saved once for each press, so one Undo takes back a whole stroke and not just its last
        // pixel.
        SaveEditorUndo();
    }
    Toolbox* t = EditorToolbox;
    // The - 1 gives a grid line to the square before it: at zoom 15, position 31 gives 30 / 15 =
    // 2, but 30 gives 29 / 15 = 1.
    int x = (GET_X_LPARAM(lp) - 1) / ZoomFactor, y = (GET_Y_LPARAM(lp) - 1) / ZoomFactor;
    // Truncation toward zero puts the border line left of the picture into
    // column 0, as the clamp does for points outside.
    x = x < 0 ? 0 : x >= t->buttonWidth ? t->buttonWidth - 1 : x;
    y = y < 0 ? 0 : y >= t->buttonHeight ? t->buttonHeight - 1 : y;
    // A move names no button, so its held-button flags decide, and the left one wins if both are
    // held.
    int left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || (move && (wp & MK_LBUTTON));
    int color = left ? LeftColor : RightColor;
    HDC dc = GetDC(hwnd);
    POINT p = {x, y};
    switch (EditorTool) {
    case 0:
        if (!up) SetEditorPixel(dc, x, y, color);
        break;
    case 1:
        if (down) FillFrom(x, y, color);
        break;
    case 2:
        if (down) line_start = line_end = p;
        else if (move) MoveRubberLine(dc, p, color);
        else DrawFinalLine(color);
        break;
    default: break;
    }
    ReleaseDC(hwnd, dc);
    if (up) {
        drawing = 0;
        ReleaseCapture();
    }
    return 0;
}

// ---- palette and tools ----

static void DrawSwatch(HDC dc, int c, int r, int color)
{
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(dc, editor_brushes[color & 15]);
    // Swatches step by 20 but are 21 wide, so neighbours share a border line: column 0 covers 5 to
    // 25, column 1 covers 25 to 45.
    Rectangle(dc, c * 20 + 5, r * 20 + 5, c * 20 + 26, r * 20 + 26);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
}

LRESULT BitmapPaletteWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawSwatch(dc, 0, 0, LeftColor);
        DrawSwatch(dc, 1, 0, RightColor);
        for (int c = 0; c < 2; c++)
            for (int r = 2; r < 10; r++) DrawSwatch(dc, c, r, c * 8 + r - 2);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        // The reverse of the drawing above: a click at (30, 90) gives c = 25 / 20 = 1 and r = 85 /
        // 20 - 2 = 2, so colour 10. The chosen pair and the gap below it give a negative r and are
        // ignored.
        int c = (GET_X_LPARAM(lp) - 5) / 20, r = (GET_Y_LPARAM(lp) - 5) / 20 - 2;
        if (c < 0 || c > 1 || r < 0 || r > 7) return 0;
        int left = msg == WM_LBUTTONDOWN;
        (left ? LeftColor : RightColor) = (uint8_t)(c * 8 + r);
        HDC dc = GetDC(hwnd);
        DrawSwatch(dc, left ? 0 : 1, 0, left ? LeftColor : RightColor);
        ReleaseDC(hwnd, dc);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT BitmapToolWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // ToolboxEditorBitmaps: bucketup, bucketdn, penup, pendn, lineup, linedn.
        struct { int x, y, up, down, tool; } tools[3] = {
            {1, 1, 2, 3, 0}, {31, 1, 0, 1, 1}, {1, 31, 4, 5, 2}};
        HDC mem = CreateCompatibleDC(dc);
        for (const auto& k : tools) {
            HBITMAP bmp = ToolboxEditorBitmaps[EditorTool == k.tool ? k.down : k.up];
            if (!bmp) continue;
            HGDIOBJ old = SelectObject(mem, bmp);
            BitBlt(dc, k.x, k.y, 24, 24, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
        }
        DeleteDC(mem);
        HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, 25, 25);
        Rectangle(dc, 31, 0, 56, 25);
        Rectangle(dc, 0, 30, 25, 55);
        SelectObject(dc, old_brush);
        SelectObject(dc, old_pen);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_LBUTTONDOWN) {
        // Two tools to a row: (40, 10) gives 1, (10, 40) gives 2, and (40, 40) gives 3, which is
        // no tool and leaves the choice unchanged.
        int i = GET_X_LPARAM(lp) / 27 + (GET_Y_LPARAM(lp) / 27) * 2;
        if (i >= 0 && i <= 2) EditorTool = i;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// ---- the dialog ----

static void PaintPreview(const DRAWITEMSTRUCT* d)
{
    FillRect(d->hDC, &d->rcItem, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    DrawButtonPicture(d->hDC, EditorButton);
}

// Draws at actual size at the DC's origin. The pictures lie side by side in the bitmap, so cell *
// buttonWidth is the left edge: cell 3 of 24-pixel buttons starts at 72.
void DrawButtonPicture(HDC dc, const ToolboxButton* b)
{
    Toolbox* t = b->toolbox;
    if (!t->bitmap) return;
    HPALETTE old_pal = SelectPalette(dc, DisplayPalette, TRUE);
    RealizePalette(dc);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, t->bitmap);
    BitBlt(dc, 0, 0, t->buttonWidth, t->buttonHeight, mem, b->cell * t->buttonWidth, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    SelectPalette(dc, old_pal, TRUE);
}

static void EditorCommand(HWND dialog, int id)
{
    // Without a button only the two closing ids are served, since the other commands work on
    // EditorButton or EditorToolbox.
    if (!EditorButton && id != 1 && id != 2) return;
    switch (id) {
    case 202: {
        SaveEditorUndo();
        DIB* copy = ExtractButtonPicture(EditorButton);
        if (!copy) return;
        const EditorColor& c = EditorColors[RightColor & 15];
        FillDIB24(copy, c.r, c.g, c.b);
        ReplaceEditorPicture(copy);
        return;
    }
    case 204: {
        if (!UndoPicture) return;
        DIB* current = ExtractButtonPicture(EditorButton);
        if (!current) return;
        DIB* undo = UndoPicture;
        // The current picture becomes the undo picture, so a second Undo brings the change back.
        // UndoPicture must be set anew before ReplaceEditorPicture frees the old one, or it would
        // point to freed memory.
        UndoPicture = current;
        ReplaceEditorPicture(undo);
        return;
    }
    case 301:
        ZoomFactor += 2;
        LayoutBitmapEditor();
        return;
    case 302:
        ZoomFactor -= 2;
        // From 15 the steps go down to 3, then to 1, which is raised to 2: the least that leaves a
        // square one pixel between its grid lines.
        if (ZoomFactor <= 2) ZoomFactor = 2;
        LayoutBitmapEditor();
        return;
    case 1:
    case 2:
        EndDialog(dialog, 0);
        FreeEditorResources();
        // EndDialog does not destroy the dialog at once, so messages may still come; a null
        // EditorButton makes the painting and mouse code pass them by.
        EditorButton = nullptr;
        EditorToolbox = nullptr;
        return;
    default: ExchangeEditorPicture(dialog, id); return;
    }
}

INT_PTR EditBitmapDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        EditorDialog = dialog;
        EditorButton = (ToolboxButton*)lp;
        EditorToolbox = EditorButton->toolbox;
        drawing = 0;
        // A button always owns a cell of a 24-bit strip; anything else has
        // no picture to edit.
        if (!EditorToolbox->strip || GetDIBBitCount(EditorToolbox->strip) != 24 ||
            EditorButton->cell < 0 || EditorButton->cell >= EditorToolbox->cellCount) {
            EditorButton = nullptr;
            EditorToolbox = nullptr;
            EndDialog(dialog, 0);
            return FALSE;
        }
        SetMenu(dialog, LoadMenu(AppInstance, "BITMAPMENU"));
        CreateEditorBrushes();
        EditorTool = 0;
        int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
        EditorDrawWindow = CreateWindowEx(0, BmpEditClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                          10, dialog, nullptr, AppInstance, nullptr);
        EditorPaletteWindow = CreateWindowEx(0, BmpPaletteClassName, "",
                                             WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 2 * bx + 50,
                                             2 * by + 210, dialog, nullptr, AppInstance, nullptr);
        EditorToolWindow = CreateWindowEx(0, BmpToolClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 56,
                                          56, dialog, nullptr, AppInstance, nullptr);
        ShowWindow(GetDlgItem(dialog, 901), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, 902), SW_HIDE);
        LayoutBitmapEditor();
        SetFocus(GetDlgItem(dialog, 101));
        // FALSE, because the focus was set here and the system must not move it.
        return FALSE;
    }
    case WM_DRAWITEM:
        if (EditorButton) PaintPreview((const DRAWITEMSTRUCT*)lp);
        return TRUE;
    case WM_INITMENUPOPUP: {
        HMENU menu = (HMENU)wp;
        EnableMenuItem(menu, 203, IsClipboardFormatAvailable(CF_DIB) ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(menu, 204, UndoPicture ? MF_ENABLED : MF_GRAYED);
        return TRUE;
    }
    case WM_COMMAND:
        // The menu's ids meet the preview's: a click on the preview is no
        // command.
        if (lp) return FALSE;
        EditorCommand(dialog, LOWORD(wp));
        return TRUE;
    default: return FALSE;
    }
}

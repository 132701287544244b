// toolbox.cpp: the toolbox and button records, the list of toolboxes, the
// picture strip that holds a toolbox's button pictures, and the start-up and
// shut-down of the toolbox windows with their classes, pens, fonts, cursors,
// icon and the small bitmaps drawn here in code.
#include "toolbox/toolbox.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Head of a doubly linked list through next and prev. The newest toolbox comes first, and the
// head's prev is null.
Toolbox* FirstToolbox = nullptr;
// Zero until LoadToolboxResources measures the caption font. CreateToolbox also uses it as the
// step between the positions of new windows.
int CaptionHeight = 0;
int ButtonBorder = 2;
int GripWidth = 8;
// Where the next new toolbox opens, in screen pixels. CreateToolbox moves it on after each window.
POINT NewToolboxPosition = {120, 120};
HFONT ToolboxCaptionFont = nullptr;
HFONT ToolboxTextFont = nullptr;
HPEN ToolboxDarkPen = nullptr, ToolboxLightPen = nullptr, ToolboxWhitePen = nullptr;
HBITMAP ToolboxSysBtnBitmap = nullptr, ToolboxMinBtnBitmap = nullptr, ToolboxNoDropBitmap = nullptr;
// Indexed by tool * 2 + pressed, the same number DrawToolButton takes as its argument: entry 3 is
// the pressed pen.
HBITMAP ToolboxEditorBitmaps[6] = {};
HBITMAP ToolboxCheckBitmap = nullptr;
HICON ToolboxIcon = nullptr;
HCURSOR ToolboxArrowCursor = nullptr, ToolboxFourArrowCursor = nullptr, ToolboxShiftCursor = nullptr,
        ToolboxControlCursor = nullptr, ToolboxShiftControlCursor = nullptr,
        ToolboxCopyCursor = nullptr, ToolboxLinkCursor = nullptr, ToolboxMoveCursor = nullptr;
// Empty until RegisterToolboxClasses fills them in, which must happen before CreateToolbox asks
// for a window by class name.
char ToolboxClassName[64], CascadeClassName[64], QuickHelpClassName[64];
char BmpEditClassName[64], BmpPaletteClassName[64], BmpToolClassName[64];

// The grey level, used for red, green and blue alike, of a new cell and of the margin around a
// picture smaller than its cell.
static const uint8_t cell_grey = 190;

// ---- start-up and shut-down ----

// The instance handle as the decimal number the class names carry.
static unsigned long long InstanceNumber(void)
{
    return (unsigned long long)(uintptr_t)AppInstance;
}

// Builds the six class names and registers a class for each. The instance number in the names
// keeps them apart for different instances; an instance number of 4194304 gives "Zelko Toolbox
// Class 4194304". The longest text is 24 characters and a 64-bit number has at most 20 digits, so
// 64 bytes are enough.
void RegisterToolboxClasses(void)
{
    unsigned long long n = InstanceNumber();
    snprintf(ToolboxClassName, sizeof ToolboxClassName, "Zelko Toolbox Class %llu", n);
    snprintf(CascadeClassName, sizeof CascadeClassName, "Zelko Cascade Class %llu", n);
    snprintf(QuickHelpClassName, sizeof QuickHelpClassName, "Zelko qhelp class %llu", n);
    snprintf(BmpEditClassName, sizeof BmpEditClassName, "Zelko Bmp Edit Class %llu", n);
    snprintf(BmpPaletteClassName, sizeof BmpPaletteClassName, "Zelko Bmp Palette Class %llu", n);
    snprintf(BmpToolClassName, sizeof BmpToolClassName, "Zelko Bmp Tool Class %llu", n);
    struct {
        const char* name;
        UINT style;
        // Extra bytes kept with each window. Pointer-sized room at offset 0 is where CreateToolbox
        // stores the Toolbox record, so the toolbox class cannot do without it.
        int extra;
        int icon;
        // Either a real brush handle or a system colour index plus one, the form WNDCLASS accepts
        // in place of a brush.
        HBRUSH brush;
        WNDPROC proc;
    } classes[] = {
        {ToolboxClassName, CS_HREDRAW | CS_VREDRAW, (int)sizeof(void*), 0,
         (HBRUSH)GetStockObject(LTGRAY_BRUSH), ToolboxWndProc},
        {CascadeClassName, CS_HREDRAW | CS_VREDRAW, (int)sizeof(void*), 1,
         (HBRUSH)GetStockObject(LTGRAY_BRUSH), CascadeWndProc},
        {QuickHelpClassName, CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS, 0, 1,
         CreateSolidBrush(RGB(255, 255, 150)), QuickHelpWndProc},
        {BmpEditClassName, CS_HREDRAW | CS_VREDRAW, 0, 0, (HBRUSH)GetStockObject(WHITE_BRUSH),
         BitmapEditWndProc},
        {BmpPaletteClassName, CS_HREDRAW | CS_VREDRAW, 0, 0, (HBRUSH)(COLOR_BTNFACE + 1),
         BitmapPaletteWndProc},
        {BmpToolClassName, CS_HREDRAW | CS_VREDRAW, 0, 0, (HBRUSH)(COLOR_BTNFACE + 1),
         BitmapToolWndProc},
    };
    for (const auto& c : classes) {
        WNDCLASS wc = {};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.extra;
        wc.hInstance = AppInstance;
        wc.hIcon = c.icon ? LoadIcon(AppInstance, "TOOLBOX") : nullptr;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = c.brush;
        wc.lpszClassName = c.name;
        // The quick help's own brush goes with its class, unless the class
        // was there already.
        if (!RegisterClass(&wc) && c.proc == QuickHelpWndProc) DeleteObject(c.brush);
    }
}

// A bitmap of w x h drawn by `draw` on a memory context.
static HBITMAP DrawnBitmap(int w, int h, void (*draw)(HDC dc, int arg), int arg)
{
    // The bitmap is made to match the screen and not the memory context, because a fresh memory
    // context holds a one-pixel monochrome bitmap and a match for that would lose the colours.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!bmp || !mem) {
        if (mem) DeleteDC(mem);
        if (bmp) DeleteObject(bmp);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    draw(mem, arg);
    // The bitmap must leave the context before the context goes, since a bitmap still selected
    // somewhere can neither be selected into another context nor be deleted. The caller owns the
    // result.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bmp;
}

// Right and bottom are exclusive, as in FillRect: 0, 0, 11, 11 covers pixels 0 to 10 each way.
static void Fill(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    RECT rc = {l, t, r, b};
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &rc, br);
    DeleteObject(br);
}

// LineTo leaves out the end point, so callers that want the last pixel pass one further: a line
// from (10, 0) to (10, 11) paints rows 0 to 10.
static void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c)
{
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The caption's close box: a white bar outlined in black with a dark shadow
// on grey.
static void DrawSysBtn(HDC dc, int)
{
    Fill(dc, 0, 0, 11, 11, RGB(192, 192, 192));
    // The order makes the picture: the shadow lies one pixel right of and below the black bar,
    // which then covers all but its edge, and the white core goes on last, leaving a one-pixel
    // black outline.
    Fill(dc, 2, 5, 10, 8, RGB(128, 128, 128));
    Fill(dc, 1, 4, 9, 7, RGB(0, 0, 0));
    Fill(dc, 2, 5, 8, 6, RGB(255, 255, 255));
}

// The caption's minimize box: a raised grey button with a black downward
// triangle.
static void DrawMinBtn(HDC dc, int)
{
    Fill(dc, 0, 0, 11, 11, RGB(192, 192, 192));
    Line(dc, 0, 10, 0, 0, RGB(255, 255, 255));
    Line(dc, 0, 0, 10, 0, RGB(255, 255, 255));
    // The dark edges come after the white ones and so win at the corners where they meet.
    Line(dc, 10, 0, 10, 11, RGB(0, 0, 0));
    Line(dc, 0, 10, 10, 10, RGB(0, 0, 0));
    Line(dc, 9, 1, 9, 10, RGB(128, 128, 128));
    Line(dc, 1, 9, 9, 9, RGB(128, 128, 128));
    // Each row is two pixels shorter than the one above. With the end point left out, the rows
    // cover x 3 to 7, 4 to 6 and 5 alone, at y 4, 5 and 6.
    for (int i = 0; i < 3; i++) Line(dc, 3 + i, 4 + i, 8 - i, 4 + i, RGB(0, 0, 0));
}

// Where nothing can be dropped: a red ring crossed out on grey.
static void DrawNoDrop(HDC dc, int)
{
    Fill(dc, 0, 0, 24, 24, RGB(192, 192, 192));
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // Ellipse fills its inside with the current brush, so the null brush is needed to keep the
    // grey ground within the ring.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 3, 3, 21, 21);
    MoveToEx(dc, 6, 6, nullptr);
    LineTo(dc, 18, 18);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

// The bitmap editor's tool buttons, raised (arg even) or pressed, with a
// bucket, a pen or a line (arg / 2).
static void DrawToolButton(HDC dc, int arg)
{
    // Argument 5 gives tool 2, the line, pressed. The offset d moves the picture one pixel right
    // and down when pressed, while the swapped edge colours make the button look sunken.
    int pressed = arg & 1, tool = arg / 2, d = pressed;
    Fill(dc, 0, 0, 24, 24, RGB(192, 192, 192));
    COLORREF hi = pressed ? RGB(128, 128, 128) : RGB(255, 255, 255);
    COLORREF lo = pressed ? RGB(255, 255, 255) : RGB(128, 128, 128);
    Line(dc, 0, 23, 0, 0, hi);
    Line(dc, 0, 0, 23, 0, hi);
    Line(dc, 23, 0, 23, 24, lo);
    Line(dc, 0, 23, 23, 23, lo);
    if (tool == 0) {
        Fill(dc, 7 + d, 9 + d, 16 + d, 18 + d, RGB(0, 0, 0));
        Fill(dc, 8 + d, 10 + d, 15 + d, 17 + d, RGB(0, 0, 255));
        Line(dc, 7 + d, 9 + d, 11 + d, 5 + d, RGB(0, 0, 0));
        Line(dc, 11 + d, 5 + d, 16 + d, 9 + d, RGB(0, 0, 0));
    } else if (tool == 1) {
        for (int i = 0; i < 3; i++) Line(dc, 6 + d + i, 17 + d, 16 + d + i, 6 + d, RGB(0, 0, 0));
    } else {
        Line(dc, 5 + d, 18 + d, 19 + d, 5 + d, RGB(0, 0, 0));
    }
}

// The toolbox list's check mark, black on white.
static void DrawCheck(HDC dc, int)
{
    Fill(dc, 0, 0, 13, 14, RGB(255, 255, 255));
    // Two passes, the second a pixel lower, make the strokes two pixels thick. The second stroke
    // starts at the point the first one leaves out.
    for (int i = 0; i < 2; i++) {
        Line(dc, 2, 7 + i, 5, 10 + i, RGB(0, 0, 0));
        Line(dc, 5, 10 + i, 11, 3 + i, RGB(0, 0, 0));
    }
}

int GetFontHeight(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // Zeroed first, so that a failed GetTextMetrics gives a height of 0 and not a random one.
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}

// tmHeight already contains the descent, so the result is one descent taller than the font itself.
// LoadToolboxResources takes its caption height from here.
int GetFontHeightAndDescent(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight + tm.tmDescent;
}

// The value is unsigned, so the result runs from 0 to 65535 and is never negative: 0x00120034
// gives 18.
int ToolboxHighWord(uint32_t value)
{
    return (int)(value >> 16);
}

// Makes the shared drawing objects and sets the measures, and returns the caption height. The
// program's own cursors are registered by name before LoadCursor asks for the same names, so a new
// cursor needs a line in both groups and one in CleanupToolboxes.
int LoadToolboxResources(void)
{
    NewToolboxPosition = POINT{120, 120};
    // The cursors and the icon are resources of the program; the names
    // stand for the pictures of the drag feedback.
    ZkRegisterCursorResource("fourarrow", 15, 15);
    ZkRegisterCursorResource("tbxshift", 0, 0);
    ZkRegisterCursorResource("tbxcontrol", 0, 0);
    ZkRegisterCursorResource("tbxshiftcontrol", 0, 0);
    ZkRegisterCursorResource("tbxcopy", 0, 0);
    ZkRegisterCursorResource("tbxlink", 0, 0);
    ZkRegisterCursorResource("tbxmove", 0, 0);
    ZkRegisterIconResource("TOOLBOX", RGB(128, 128, 128));

    ToolboxSysBtnBitmap = DrawnBitmap(11, 11, DrawSysBtn, 0);
    ToolboxMinBtnBitmap = DrawnBitmap(11, 11, DrawMinBtn, 0);
    ToolboxNoDropBitmap = DrawnBitmap(24, 24, DrawNoDrop, 0);
    for (int i = 0; i < 6; i++) ToolboxEditorBitmaps[i] = DrawnBitmap(24, 24, DrawToolButton, i);
    ToolboxCheckBitmap = DrawnBitmap(13, 14, DrawCheck, 0);

    ToolboxArrowCursor = LoadCursor(nullptr, IDC_ARROW);
    ToolboxFourArrowCursor = LoadCursor(AppInstance, "fourarrow");
    ToolboxShiftCursor = LoadCursor(AppInstance, "tbxshift");
    ToolboxControlCursor = LoadCursor(AppInstance, "tbxcontrol");
    ToolboxShiftControlCursor = LoadCursor(AppInstance, "tbxshiftcontrol");
    ToolboxCopyCursor = LoadCursor(AppInstance, "tbxcopy");
    ToolboxLinkCursor = LoadCursor(AppInstance, "tbxlink");
    ToolboxMoveCursor = LoadCursor(AppInstance, "tbxmove");
    ToolboxIcon = LoadIcon(AppInstance, "TOOLBOX");

    ToolboxDarkPen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    ToolboxLightPen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    ToolboxWhitePen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HDC dc = GetDC(nullptr);
    // Eight points in pixels, with 36, half of 72, added for rounding: at 96 dots per inch 804 /
    // 72 gives 11. The minus sign asks CreateFont for the character height without the internal
    // leading.
    int height = -(8 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;
    ReleaseDC(nullptr, dc);
    ToolboxCaptionFont = CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    ToolboxTextFont = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    // Must follow the creation of the caption font, which it measures.
    CaptionHeight = GetFontHeightAndDescent(ToolboxCaptionFont);
    ButtonBorder = 2;
    GripWidth = 8;
    return CaptionHeight;
}

// AppInstance must be set beforehand, as the class names, the classes and the loaded cursors and
// icon all depend on it.
void InitToolboxes(void)
{
    RegisterToolboxClasses();
    LoadToolboxResources();
    RegisterToolboxDialogs();
}

// Gives back what start-up made but frees no Toolbox records. The toolbox windows should be gone
// by now, because UnregisterClass fails for a class that still has a window.
void CleanupToolboxes(void)
{
    HGDIOBJ objects[] = {ToolboxSysBtnBitmap, ToolboxMinBtnBitmap, ToolboxNoDropBitmap,
                         ToolboxCheckBitmap,  ToolboxDarkPen,      ToolboxLightPen,
                         ToolboxWhitePen,     ToolboxCaptionFont,  ToolboxTextFont};
    for (HGDIOBJ o : objects)
        if (o) DeleteObject(o);
    for (HBITMAP& b : ToolboxEditorBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    if (ToolboxIcon) DestroyIcon(ToolboxIcon);
    // The arrow is left out on purpose: it is the system's own cursor, loaded without an instance,
    // and not ours to destroy.
    HCURSOR cursors[] = {ToolboxFourArrowCursor, ToolboxShiftCursor, ToolboxControlCursor,
                         ToolboxShiftControlCursor, ToolboxCopyCursor, ToolboxLinkCursor,
                         ToolboxMoveCursor};
    for (HCURSOR c : cursors)
        if (c) DestroyCursor(c);
    // Cleared so that a second call finds nothing to delete twice and later code can see that the
    // objects are gone.
    ToolboxSysBtnBitmap = ToolboxMinBtnBitmap = ToolboxNoDropBitmap = ToolboxCheckBitmap = nullptr;
    ToolboxDarkPen = ToolboxLightPen = ToolboxWhitePen = nullptr;
    ToolboxCaptionFont = ToolboxTextFont = nullptr;
    ToolboxIcon = nullptr;
    ToolboxArrowCursor = ToolboxFourArrowCursor = ToolboxShiftCursor = ToolboxControlCursor =
        ToolboxShiftControlCursor = ToolboxCopyCursor = ToolboxLinkCursor = ToolboxMoveCursor =
            nullptr;
    WNDCLASS wc = {};
    if (GetClassInfo(AppInstance, QuickHelpClassName, &wc) && wc.hbrBackground)
        DeleteObject(wc.hbrBackground);
    const char* names[] = {ToolboxClassName, CascadeClassName, QuickHelpClassName,
                           BmpEditClassName,   BmpPaletteClassName, BmpToolClassName};
    // A name that is still empty means RegisterToolboxClasses has not run, so there is nothing to
    // unregister.
    for (const char* n : names)
        if (*n) UnregisterClass(n, AppInstance);
}

// ---- the toolbox list ----

Toolbox* LinkToolboxAtHead(Toolbox* t)
{
    t->prev = nullptr;
    t->next = FirstToolbox;
    if (FirstToolbox) FirstToolbox->prev = t;
    FirstToolbox = t;
    return t;
}

// Takes t out of the list without freeing it. Clearing both links makes a second call, or a call
// for a toolbox that was never linked, do nothing.
Toolbox* UnlinkToolbox(Toolbox* t)
{
    if (t->prev) t->prev->next = t->next;
    else if (FirstToolbox == t) FirstToolbox = t->next;
    if (t->next) t->next->prev = t->prev;
    t->prev = t->next = nullptr;
    return t;
}

// Links a toolbox whose record is already built, before docking it, so that the list contains it
// while DockToolboxWindow runs. The result is 1 in every case.
int AttachLoadedToolbox(Toolbox* t)
{
    LinkToolboxAtHead(t);
    if (t->dockState != TOOLBOX_FLOATING) DockToolboxWindow(t);
    return 1;
}

// The comparison ignores case, so "Draw" and "draw" count as one name. The search starts at the
// head, and of two equal names the one linked last is found.
Toolbox* FindToolbox(const char* name)
{
    if (!name) return nullptr;
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->name && strcasecmp(t->name, name) == 0) return t;
    return nullptr;
}

int ToolboxNameExists(const char* name)
{
    return FindToolbox(name) != nullptr;
}

// Tries noname00 to noname99, then noname100 to noname999, and takes the first one free in the
// list. The buffer must have room for 255 bytes.
void MakeDefaultToolboxName(char* buffer)
{
    for (int n = 0; n < 1000; n++) {
        snprintf(buffer, 255, n < 100 ? "noname%2.2d" : "noname%3.3d", n);
        if (!ToolboxNameExists(buffer)) return;
    }
    snprintf(buffer, 255, "noname");
}

// Always renames, even when the present name is unique: it appends a number of at least three
// digits, counting from 1, so "draw" becomes "draw001", or "draw002" if that is taken.
void MakeToolboxNameUnique(Toolbox* t)
{
    char name[300];
    for (int n = 1;; n++) {
        snprintf(name, sizeof name, "%s%3.3d", t->name ? t->name : "", n);
        if (!ToolboxNameExists(name)) break;
    }
    char* copy = strdup(name);
    // Without memory for the copy the toolbox keeps its old name, which is why the old one is
    // freed only afterwards.
    if (!copy) return;
    free(t->name);
    t->name = copy;
    if (t->window) {
        SetWindowText(t->window, copy);
        // The toolbox window has no system caption that SetWindowText would redraw, so the window
        // is invalidated and painted at once to show the new name.
        InvalidateRect(t->window, nullptr, TRUE);
        UpdateWindow(t->window);
    }
}

// Tells whether a button in some other toolbox refers to t by name, ignoring case. Links from t's
// own buttons do not count. The link is text and not a pointer, so renaming t breaks it. t must
// have a name.
int IsToolboxLinked(const Toolbox* t)
{
    for (Toolbox* o = FirstToolbox; o; o = o->next) {
        if (o == t) continue;
        for (ToolboxButton* b = o->buttons; b; b = b->next)
            if (b->linkedToolbox && strcasecmp(b->linkedToolbox, t->name) == 0) return 1;
    }
    return 0;
}

int CountToolboxes(void)
{
    int n = 0;
    for (Toolbox* t = FirstToolbox; t; t = t->next) n++;
    return n;
}

// A toolbox without a window is not counted, nor is one whose parent window is hidden, because
// IsWindowVisible looks at the parents too.
int CountVisibleToolboxes(void)
{
    int n = 0;
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->window && IsWindowVisible(t->window)) n++;
    return n;
}

int AnyToolboxModified(void)
{
    for (Toolbox* t = FirstToolbox; t; t = t->next)
        if (t->modified) return 1;
    return 0;
}

// Makes an empty, named toolbox with 24 x 24 cells and links it. It starts out modified. If only
// the window cannot be made, the toolbox is still returned, with a null window, so callers must
// check that field.
Toolbox* CreateToolbox(void)
{
    Toolbox* t = (Toolbox*)calloc(1, sizeof(Toolbox));
    char* name = (char*)calloc(255, 1);
    if (!t || !name) {
        free(t);
        free(name);
        return nullptr;
    }
    // Done while t is still outside the list, so the name is compared with those of the other
    // toolboxes only.
    MakeDefaultToolboxName(name);
    t->name = name;
    t->buttonWidth = t->buttonHeight = 24;
    t->modified = 1;
    t->window = CreateWindowEx(0, ToolboxClassName, name, WS_POPUP | WS_BORDER | WS_THICKFRAME,
                               0, 0, 10, 10, MainWindow, nullptr, AppInstance, nullptr);
    if (t->window) {
        // The record is stored before MoveWindow, so the size message that the move causes already
        // finds it. Messages sent during CreateWindowEx itself see a zero there.
        SetWindowLongPtr(t->window, 0, (LONG_PTR)t);
        MoveWindow(t->window, NewToolboxPosition.x, NewToolboxPosition.y, 100, 100, TRUE);
    }
    // Steps right and down by a caption and a pixel, so each new window leaves the caption before
    // it in view: with a caption of 16, 120 is followed by 137. When a 100-pixel window would pass
    // the screen's edge, both coordinates go back to 150.
    NewToolboxPosition.x += CaptionHeight + 1;
    NewToolboxPosition.y += CaptionHeight + 1;
    if (NewToolboxPosition.x + 100 > GetSystemMetrics(SM_CXSCREEN))
        NewToolboxPosition = POINT{150, 150};
    if (NewToolboxPosition.y + 100 > GetSystemMetrics(SM_CYSCREEN))
        NewToolboxPosition = POINT{150, 150};
    return LinkToolboxAtHead(t);
}

// Frees the record with its buttons, strip and bitmap. The window itself is not destroyed.
void FreeToolbox(Toolbox* t)
{
    if (!t) return;
    FreeToolboxButtons(t);
    UnlinkToolbox(t);
    if (t->bitmap) DeleteObject(t->bitmap);
    free(t->strip);
    // The window may outlive the record, so its stored pointer is cleared, but only if it still
    // refers to this toolbox.
    if (t->window && GetWindowToolbox(t->window) == t) SetWindowLongPtr(t->window, 0, 0);
    free(t->name);
    free(t);
}

// ---- buttons ----

// Puts b at the head of t's list: last in display order.
static void LinkButtonAtHead(Toolbox* t, ToolboxButton* b)
{
    b->prev = nullptr;
    b->next = t->buttons;
    if (t->buttons) t->buttons->prev = b;
    t->buttons = b;
}

// One zero byte on the heap, so that the field can be freed or replaced like any other string.
static char* EmptyString(void)
{
    return (char*)calloc(1, 1);
}

// free accepts null, so this also serves records whose strings were only partly allocated.
static void FreeButtonStrings(ToolboxButton* b)
{
    free(b->linkedToolbox);
    free(b->title);
    free(b->spare);
    free(b->leftCommand);
    free(b->rightCommand);
}

// Makes a blank button with its own cell in the strip, last in display order. It is linked only
// after everything that can fail has succeeded, so a null result leaves the button list unchanged.
ToolboxButton* CreateButton(Toolbox* t)
{
    ToolboxButton* b = (ToolboxButton*)calloc(1, sizeof(ToolboxButton));
    if (!b) return nullptr;
    b->linkedToolbox = EmptyString();
    b->title = EmptyString();
    b->spare = EmptyString();
    b->leftCommand = EmptyString();
    b->rightCommand = EmptyString();
    if (!b->linkedToolbox || !b->title || !b->spare || !b->leftCommand || !b->rightCommand) {
        FreeButtonStrings(b);
        free(b);
        return nullptr;
    }
    // No button without a cell: a strip that cannot grow refuses the button.
    int cell = AddBitmapCell(t);
    if (cell < 0) {
        FreeButtonStrings(b);
        free(b);
        return nullptr;
    }
    b->cell = cell;
    b->raised = 1;
    b->toolbox = t;
    RebuildToolboxBitmap(t);
    LinkButtonAtHead(t, b);
    t->modified = 1;
    return b;
}

// Makes a bare record, last in display order: its strings are null, its cell is 0 and the strip
// does not grow. The caller has to supply strings and picture, unlike with CreateButton.
ToolboxButton* AppendButtonRecord(Toolbox* t)
{
    ToolboxButton* b = (ToolboxButton*)calloc(1, sizeof(ToolboxButton));
    if (!b) return nullptr;
    b->raised = 1;
    b->toolbox = t;
    LinkButtonAtHead(t, b);
    t->modified = 1;
    return b;
}

// Turns null into an empty string, so a null result can only mean that memory ran out.
static char* CopyString(const char* s)
{
    return strdup(s ? s : "");
}

// Copies the strings but takes over all other fields as they are, including prev, next, toolbox
// and cell. The copy is in no list, and the caller must replace those fields before linking or
// freeing it with FreeButton.
ToolboxButton* CopyToolboxButton(const ToolboxButton* src)
{
    ToolboxButton* b = (ToolboxButton*)malloc(sizeof(ToolboxButton));
    if (!b) return nullptr;
    *b = *src;
    b->linkedToolbox = CopyString(src->linkedToolbox);
    b->title = CopyString(src->title);
    b->spare = CopyString(src->spare);
    b->leftCommand = CopyString(src->leftCommand);
    b->rightCommand = CopyString(src->rightCommand);
    if (!b->linkedToolbox || !b->title || !b->spare || !b->leftCommand || !b->rightCommand) {
        FreeButtonStrings(b);
        free(b);
        return nullptr;
    }
    return b;
}

// Copies source, which may belong to another toolbox, into t. The anchor must be in t's list;
// without one the copy goes last in display order.
ToolboxButton* InsertButtonCopy(Toolbox* t, ToolboxButton* anchor, ToolboxButton* source)
{
    ToolboxButton* b = CopyToolboxButton(source);
    if (!b) return nullptr;
    int cell = AddBitmapCell(t);
    if (cell < 0) {
        // FreeButton would be wrong here: prev and next still hold the source's neighbours, and
        // unlinking through them would cut the source out of its own list.
        FreeButtonStrings(b);
        free(b);
        return nullptr;
    }
    b->raised = 1;
    b->toolbox = t;
    b->prev = b->next = nullptr;
    b->cell = cell;
    // Read only after the strip has grown, which works even when source is in t, since widening
    // keeps the existing cells. SetButtonPicture needs the copy's own toolbox and cell, set just
    // above; otherwise it would write to the source's cell.
    DIB* picture = ExtractButtonPicture(source);
    SetButtonPicture(b, picture);
    free(picture);
    RebuildToolboxBitmap(t);
    if (anchor) {
        // Between the anchor and its next: just before it in display order.
        b->prev = anchor;
        b->next = anchor->next;
        if (anchor->next) anchor->next->prev = b;
        anchor->next = b;
    } else {
        LinkButtonAtHead(t, b);
    }
    return b;
}

// Copies before freeing, so a failed copy keeps the old text and value may be the very string the
// field holds.
static void ReplaceString(char** field, const char* value)
{
    char* copy = CopyString(value);
    if (!copy) return;
    free(*field);
    *field = copy;
}

// Takes over the texts and the picture. The linked toolbox, the cell and the place in the list
// stay those of b.
void CopyButtonContents(ToolboxButton* b, ToolboxButton* source)
{
    ReplaceString(&b->title, source->title);
    ReplaceString(&b->spare, source->spare);
    ReplaceString(&b->leftCommand, source->leftCommand);
    ReplaceString(&b->rightCommand, source->rightCommand);
    DIB* picture = ExtractButtonPicture(source);
    SetButtonPicture(b, picture);
    free(picture);
    RebuildToolboxBitmap(b->toolbox);
}

// Unlinks and frees the button. Its cell stays in the strip, so the cell numbers of the other
// buttons remain right.
void FreeButton(ToolboxButton* b)
{
    if (!b) return;
    Toolbox* t = b->toolbox;
    if (b->prev) b->prev->next = b->next;
    else if (t && t->buttons == b) t->buttons = b->next;
    if (b->next) b->next->prev = b->prev;
    FreeButtonStrings(b);
    free(b);
}

// The loop ends only because FreeButton moves t->buttons on, which requires each button's toolbox
// field to point to t.
void FreeToolboxButtons(Toolbox* t)
{
    if (!t) return;
    while (t->buttons) FreeButton(t->buttons);
}

int CountButtons(const Toolbox* t)
{
    int n = 0;
    for (ToolboxButton* b = t->buttons; b; b = b->next) n++;
    return n;
}

// The list runs from last to first, so the first button in display order is the tail. For A, B and
// C created in that order, the list is C, B, A and this returns A.
ToolboxButton* GetFirstButton(const Toolbox* t)
{
    ToolboxButton* b = t->buttons;
    while (b && b->next) b = b->next;
    return b;
}

// Counts in display order from 0, walking from the tail through prev. The result is -1 for null,
// for a button without a toolbox and for one not in its toolbox's list.
int GetButtonIndex(const ToolboxButton* b)
{
    if (!b || !b->toolbox) return -1;
    int i = 0;
    for (ToolboxButton* o = GetFirstButton(b->toolbox); o; o = o->prev, i++)
        if (o == b) return i;
    return -1;
}

// The reverse of GetButtonIndex; null for a negative index or one past the last button.
ToolboxButton* GetButtonAt(const Toolbox* t, int index)
{
    if (index < 0) return nullptr;
    ToolboxButton* b = GetFirstButton(t);
    for (int i = 0; b && i < index; i++) b = b->prev;
    return b;
}

// ---- the picture strip ----

int AddBitmapCell(Toolbox* t)
{
    DIB* strip;
    if (t->strip && t->cellCount)
        strip = WidenDIB24(t->strip, t->buttonWidth, cell_grey, cell_grey, cell_grey);
    else {
        // The first cell gets a new strip of exactly one cell, in the button size of that moment.
        strip = CreateDIB(t->buttonWidth, t->buttonHeight, 24);
        if (strip) FillDIB24(strip, cell_grey, cell_grey, cell_grey);
    }
    // A strip that cannot grow stays as it was, with every picture.
    if (!strip) return -1;
    free(t->strip);
    t->strip = strip;
    // The old count is the new cell's number: with three cells, 0 to 2, this returns 3 and the
    // count becomes 4.
    return t->cellCount++;
}

// Returns a new 24-bit picture of the button's cell, which the caller releases with free, or null
// if there is no button or no memory. Cell n starts at x = n * buttonWidth.
DIB* ExtractButtonPicture(const ToolboxButton* b)
{
    if (!b) return nullptr;
    Toolbox* t = b->toolbox;
    DIB* picture = CreateDIB(t->buttonWidth, t->buttonHeight, 24);
    // A button without a valid cell still yields a picture of the right size, with nothing copied
    // into it.
    if (!picture || !t->strip || b->cell < 0 || b->cell >= t->cellCount) return picture;
    DIBBlt(picture, 0, 0, t->buttonWidth, t->buttonHeight, t->strip, b->cell * t->buttonWidth, 0);
    return picture;
}

// Writes picture into the button's cell, centred if smaller and cropped evenly if larger, without
// scaling. The picture remains the caller's. Only the strip changes, so RebuildToolboxBitmap must
// follow before the change can show.
void SetButtonPicture(ToolboxButton* b, DIB* picture)
{
    if (!b || !picture) return;
    Toolbox* t = b->toolbox;
    if (!t->strip || b->cell < 0 || b->cell >= t->cellCount) return;
    int cw = t->buttonWidth, ch = t->buttonHeight;
    int pw = GetDIBWidth(picture), ph = GetDIBHeight(picture);
    int w = cw < pw ? cw : pw, h = ch < ph ? ch : ph;
    int x0 = b->cell * cw;
    int tx = x0, sx = 0, ty = 0, sy = 0;
    // In a cell 24 wide, a picture 16 wide starts 4 pixels in, and one 32 wide loses 4 pixels on
    // each side.
    if (pw < cw) tx += (cw - pw) / 2;
    else sx = (pw - cw) / 2;
    // Rows are stored bottom-up in both pictures; the centring is symmetric
    // up to the odd pixel, which goes below as it goes to the right.
    if (ph < ch) ty = ch - ph - (ch - ph) / 2;
    else sy = ph - ch - (ph - ch) / 2;
    // The whole cell is cleared first, or the edges of a larger earlier picture would remain
    // around a smaller one.
    DIBRect r = {x0, 0, x0 + cw, ch};
    SetDIBColorRect(t->strip, &r, cell_grey, cell_grey, cell_grey);
    DIBBlt(t->strip, tx, ty, w, h, picture, sx, sy);
}

// The strip is the master copy and the bitmap is derived from it for the display, so this has to
// run after each change to the strip. The old bitmap is deleted here, so no handle to it may be
// kept across the call.
void RebuildToolboxBitmap(Toolbox* t)
{
    if (t->bitmap) DeleteObject(t->bitmap);
    t->bitmap = t->strip ? DIBToDisplayBitmap(t->strip, DisplayPalette) : nullptr;
}

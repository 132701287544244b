// console.cpp: the console, a small text editor of 500 fixed-pitch lines
// shown in two windows (the command line and the "History" window), with a
// caret, insert and overwrite modes, a selection with copy and paste, and
// ConsolePrint, the program's one output channel. Everything the console
// adds to its history is also echoed through the platform (standard output
// when headless).
#include "app/app.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "platform/win.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>

enum {
    LINE_CAPACITY = 255,  // characters of a line
    LINE_COUNT = 500,
    PANE_MAGIC = 1997,
    MARGIN = 4,
    COMMAND_PANE = 1,
    HISTORY_PANE = 2,
};

struct ConsoleLine {
    int kind;        // 0 input, CONSOLE_OUTPUT program output
    int length;
    int capacity;    // LINE_CAPACITY
    int edit_start;  // leading characters that belong to the prompt
    int cut;         // 1 when typed characters were lost for want of room
    char* text;      // LINE_CAPACITY + 1 bytes
};

struct ConsolePane {
    int magic;  // PANE_MAGIC once the console is built
    int kind;   // COMMAND_PANE or HISTORY_PANE
    Console* owner;
    HWND window;
    int rows, columns;
    HFONT font;
    int char_width, line_height;
    int first_column, first_line;
    int scroll_step;
    int caret_height;
    COLORREF text_color, back_color;
    HBRUSH back_brush;  // owned: the window's background
    ConsoleLineHook line_hook;
    ConsoleLineHook second_hook;  // never called
    void (*escape_hook)(void);
    int16_t anchor_col, anchor_line;
    int16_t end_col, end_line;
    int dragging;
    int shift_selecting;
};

struct Console {
    ConsolePane command;
    ConsolePane history;
    int line_capacity;
    int last;  // index of the line that takes input and output
    ConsoleLine* records;  // LINE_COUNT records, one block
    char* texts;           // their text buffers, one block
    ConsoleLine* lines[LINE_COUNT];
    ConsoleLine prompt;
    // The last line's characters from this column on were typed (or
    // pasted) since its prompt or its last output: text typed ahead of a
    // prompt, kept whole when output or the next prompt arrives.
    int typed_from;
    int16_t caret_col, caret_line;
    int insert_mode;
};

Console* TheConsole;
static char command_class[64], history_class[64];
static HWND caret_owner;

// ---- echo to the platform ---------------------------------------------------------

static void Echo(const char* text, size_t n)
{
    if (n) ZkConsoleEcho(text, n);
}

static void EchoText(const char* text)
{
    Echo(text, strlen(text));
}

// ---- geometry and painting ----------------------------------------------------------

static ConsoleLine* Line(Console* c, int i)
{
    return c->lines[i];
}

static bool PaneReady(ConsolePane* p)
{
    return p && p->magic == PANE_MAGIC && p->window;
}

static int CompareCells(int l1, int c1, int l2, int c2)
{
    if (l1 != l2) return l1 < l2 ? -1 : 1;
    return c1 < c2 ? -1 : c1 > c2;
}

static bool HasSelection(ConsolePane* p)
{
    return p->anchor_col != p->end_col || p->anchor_line != p->end_line;
}

// Selection in reading order: (l0, c0) before (l1, c1).
static void SelectionRange(ConsolePane* p, int* l0, int* c0, int* l1, int* c1)
{
    if (CompareCells(p->anchor_line, p->anchor_col, p->end_line, p->end_col) <= 0) {
        *l0 = p->anchor_line, *c0 = p->anchor_col, *l1 = p->end_line, *c1 = p->end_col;
    } else {
        *l0 = p->end_line, *c0 = p->end_col, *l1 = p->anchor_line, *c1 = p->anchor_col;
    }
}

static void DrawSpan(HDC dc, ConsolePane* p, int y, int col0, int col1, const char* text,
                     bool selected)
{
    if (col1 <= col0) return;
    RECT r = {(col0 - p->first_column) * p->char_width + MARGIN, y,
              (col1 - p->first_column) * p->char_width + MARGIN, y + p->line_height};
    SetTextColor(dc, selected ? RGB(255, 255, 255) : p->text_color);
    SetBkColor(dc, selected ? RGB(128, 0, 0) : p->back_color);
    ExtTextOut(dc, r.left, y, ETO_OPAQUE, &r, text + col0, (UINT)(col1 - col0), nullptr);
}

// Draws row `line` from column `from` to the right edge, or to column `to`
// when the columns after it are known to be drawn already.
static void PaintRow(ConsolePane* p, HDC dc, int line, int from, int to = INT_MAX)
{
    Console* c = p->owner;
    if (line < p->first_line || line > c->last) return;
    int y = (line - p->first_line) * p->line_height + MARGIN;
    ConsoleLine* ln = Line(c, line);
    // Pad the row with blanks so that the background is drawn to the edge.
    char row[LINE_CAPACITY + 512];
    int end = p->first_column + p->columns + 1;
    if (end > (int)sizeof row - 1) end = (int)sizeof row - 1;
    if (end > to) end = to;
    for (int i = 0; i < end; i++) row[i] = i < ln->length ? ln->text[i] : ' ';
    int start = from > p->first_column ? from : p->first_column;
    if (start >= end) return;
    int l0, c0, l1, c1;
    SelectionRange(p, &l0, &c0, &l1, &c1);
    int s0 = end, s1 = end;  // selected columns of this row
    if (HasSelection(p) && line >= l0 && line <= l1) {
        s0 = line == l0 ? c0 : 0;
        s1 = line == l1 ? c1 : ln->length;
    }
    HGDIOBJ old = SelectObject(dc, p->font);
    auto clamp = [&](int v) { return v < start ? start : v > end ? end : v; };
    DrawSpan(dc, p, y, start, clamp(s0), row, false);
    DrawSpan(dc, p, y, clamp(s0), clamp(s1), row, true);
    DrawSpan(dc, p, y, clamp(s1), end, row, false);
    SelectObject(dc, old);
}

static void RepaintRow(ConsolePane* p, int line, int from, int to = INT_MAX)
{
    if (!PaneReady(p) || !IsWindowVisible(p->window) || IsIconic(p->window)) return;
    // With nobody looking, the row is marked for its pane's paint: a pane
    // that changes many times before it is looked at is drawn once.
    if (ZkPaintsWait()) {
        if (line < p->first_line) return;
        RECT client;
        GetClientRect(p->window, &client);
        const int y = (line - p->first_line) * p->line_height + MARGIN;
        RECT r = {0, y, client.right, y + p->line_height};
        InvalidateRect(p->window, &r, FALSE);
        return;
    }
    bool caret = caret_owner == p->window;
    if (caret) HideCaret(p->window);
    HDC dc = GetDC(p->window);
    if (dc) {
        PaintRow(p, dc, line, from, to);
        ReleaseDC(p->window, dc);
    }
    if (caret) ShowCaret(p->window);
}

static void RepaintRowBoth(Console* c, int line, int from, int to = INT_MAX)
{
    RepaintRow(&c->command, line, from, to);
    RepaintRow(&c->history, line, from, to);
}

static void RepaintRows(ConsolePane* p, int a, int b)
{
    if (a > b) std::swap(a, b);
    for (int i = a; i <= b; i++) RepaintRow(p, i, 0);
}

static void PaintPane(ConsolePane* p)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(p->window, &ps);
    if (dc && p->line_height > 0) {
        int top = (ps.rcPaint.top - MARGIN) / p->line_height + p->first_line;
        int bottom = (ps.rcPaint.bottom - MARGIN) / p->line_height + p->first_line;
        if (top < p->first_line) top = p->first_line;
        for (int l = top; l <= bottom && l <= p->owner->last; l++) PaintRow(p, dc, l, 0);
    }
    EndPaint(p->window, &ps);
}

// ---- caret and scrolling -------------------------------------------------------------

void UpdateConsoleCaret(ConsolePane* p)
{
    if (!PaneReady(p)) return;
    Console* c = p->owner;
    int d = c->caret_col - p->first_column;
    int old_first = p->first_column;
    if (d >= p->columns) {
        p->first_column += ((d - p->columns + 10) / 10) * 10;
    } else if (d < 0 && p->first_column > 0) {
        p->first_column += ((d - 10) / 10) * 10;
        if (p->first_column < 0) p->first_column = 0;
    }
    if (p->first_column != old_first) InvalidateRect(p->window, nullptr, TRUE);
    if (caret_owner != p->window) return;
    int x = (c->caret_col - p->first_column) * p->char_width + MARGIN;
    int y = (c->caret_line - p->first_line) * p->line_height + MARGIN;
    if (c->insert_mode) y += p->line_height;
    SetCaretPos(x, y);
}

void CreateConsoleCaret(ConsolePane* p)
{
    if (!PaneReady(p)) return;
    Console* c = p->owner;
    CreateCaret(p->window, nullptr, p->char_width,
                c->insert_mode ? p->caret_height : p->line_height);
    caret_owner = p->window;
    UpdateConsoleCaret(p);
}

static void UpdateBothCarets(Console* c)
{
    UpdateConsoleCaret(&c->command);
    UpdateConsoleCaret(&c->history);
}

static void ScrollConsolePane(ConsolePane* p, int delta)
{
    Console* c = p->owner;
    int old = p->first_line;
    int first = old + delta;
    if (first > c->last - p->rows + 2) first = c->last - p->rows + 2;
    if (first < 0) first = 0;
    p->first_line = first;
    ConsoleLine* ln = Line(c, c->caret_line);
    if (c->caret_col > ln->length) c->caret_col = (int16_t)ln->length;
    if (first == old || !PaneReady(p)) return;
    if (p->kind == HISTORY_PANE) SetScrollPos(p->window, SB_VERT, first, TRUE);
    // A hidden window is painted whole when it is shown again.
    if (!IsWindowVisible(p->window)) return;
    // With nobody looking, the pane is painted whole when it is next
    // looked at, instead of moving its pixels now.
    if (ZkPaintsWait()) {
        InvalidateRect(p->window, nullptr, TRUE);
        return;
    }
    ScrollWindow(p->window, 0, (old - first) * p->line_height, nullptr, nullptr);
    // The margins move with the text: repaint the top margin and the last
    // row with the margin below it, whichever way the text moved.
    RECT client;
    GetClientRect(p->window, &client);
    RECT top = client, bottom = client;
    top.bottom = MARGIN;
    bottom.top = client.bottom - MARGIN - p->line_height;
    // The top margin holds no text: fill it at once, so that the update
    // region stays the small strip at the bottom.
    HDC dc = GetDC(p->window);
    if (dc) {
        FillRect(dc, &top, p->back_brush);
        ReleaseDC(p->window, dc);
    }
    InvalidateRect(p->window, &bottom, TRUE);
    UpdateWindow(p->window);
}

// Scrolls so that `line` is the bottom row of the pane.
static void ShowLineAtBottom(ConsolePane* p, int line)
{
    ScrollConsolePane(p, line - (p->first_line + p->rows - 1));
}

static void ShowLastLine(Console* c)
{
    ShowLineAtBottom(&c->command, c->last);
    ShowLineAtBottom(&c->history, c->last);
}

// ---- the text store -------------------------------------------------------------------

// Opens a new last line; `echo` says whether the line break is echoed
// here (a completed typed line echoes its own).
static void NewConsoleLine(Console* c, bool echo = true)
{
    if (c->last < c->line_capacity - 2) {
        c->last++;
    } else {
        ConsoleLine* oldest = c->lines[0];
        memmove(&c->lines[0], &c->lines[1], sizeof(ConsoleLine*) * (LINE_COUNT - 1));
        c->lines[LINE_COUNT - 1] = oldest;
        // Every line moved one place towards the front: the view follows so
        // that it stays on the same text.
        for (ConsolePane* p : {&c->command, &c->history})
            if (p->first_line > 0) p->first_line--;
    }
    ConsoleLine* ln = Line(c, c->last);
    ln->length = 0;
    ln->edit_start = 0;
    ln->cut = 0;
    ln->kind = 0;
    memset(ln->text, 0, LINE_CAPACITY + 1);
    c->typed_from = 0;
    if (echo) Echo("\n", 1);
}

// The text of the completed last line that goes to the hook: what was
// typed on it (after its prompt, or after the program's output on it);
// on a line that holds only typed text, what follows the prompt when the
// line begins with it.
static void InputText(Console* c, ConsoleLine* ln, char* out)
{
    ln->text[ln->length] = 0;
    const int from = c->typed_from < ln->length ? c->typed_from : ln->length;
    const char* t = ln->text + from;
    size_t plen = (size_t)c->prompt.length;
    if (from == 0 && plen && (size_t)ln->length >= plen && strncasecmp(t, c->prompt.text, plen) == 0)
        t += plen;
    snprintf(out, 500, "%s", t);
}

// Text typed ahead on the last line, taken off it while the program's
// output or a new prompt takes the line, and put back after them.
struct TypedAhead {
    std::string text;
    int cut;
};

static TypedAhead LiftTypedText(Console* c)
{
    ConsoleLine* ln = Line(c, c->last);
    TypedAhead t = {};
    if (c->typed_from < ln->length) {
        t.text.assign(ln->text + c->typed_from, (size_t)(ln->length - c->typed_from));
        memset(ln->text + c->typed_from, 0, (size_t)(ln->length - c->typed_from));
        ln->length = c->typed_from;
        RepaintRowBoth(c, c->last, c->typed_from);
    }
    t.cut = ln->cut;
    ln->cut = 0;
    return t;
}

// Puts lifted text back at the end of the last line (on a line of its own
// when it no longer fits after the line's text); it is typed text again.
static void PutBackTypedText(Console* c, const TypedAhead& t)
{
    ConsoleLine* ln = Line(c, c->last);
    c->typed_from = ln->length;
    if (t.text.empty() && !t.cut) return;
    const int room = ln->capacity - 1;
    if (ln->length + (int)t.text.size() > room && ln->length > ln->edit_start) {
        NewConsoleLine(c, false);
        ln = Line(c, c->last);
    }
    int n = (int)t.text.size();
    if (n > room - ln->length) n = room - ln->length;
    memcpy(ln->text + ln->length, t.text.data(), (size_t)n);
    ln->length += n;
    ln->text[ln->length] = 0;
    ln->cut = t.cut || n < (int)t.text.size();
    ln->kind = 0;
    c->caret_line = (int16_t)c->last;
    c->caret_col = (int16_t)ln->length;
}

// The characters a line holds: printable ASCII and every 8-bit character
// (the code page's letters, or the bytes of UTF-8 text), as window titles
// and file names take them.
static bool Typeable(unsigned char ch)
{
    return ch >= 0x80 || isprint(ch);
}

// Hands a completed typed line to the hook. A line that lost characters
// because it did not fit is not run: it could name another file or
// another value than the one typed. A cancel goes in its place, so that a
// command waiting for the line stops.
static void DeliverLine(ConsoleLineHook hook, const char* text, bool cut)
{
    if (!cut) {
        hook(text);
        return;
    }
    ConsolePrint("The typed line is longer than the console holds; it was not used.\n");
    hook("!");
}

static ConsolePane* FocusPane(Console* c)
{
    HWND f = GetFocus();
    if (f && f == c->command.window) return &c->command;
    if (f && f == c->history.window) return &c->history;
    return nullptr;
}

void AppendConsoleText(Console* c, const char* text, int kind)
{
    if (!c) return;
    c->caret_line = (int16_t)c->last;
    ShowLastLine(c);
    // The program's output goes before what was typed ahead on the line,
    // which stays the line's input, whole and after it.
    const bool output = kind != 0;
    const TypedAhead typed = output ? LiftTypedText(c) : TypedAhead{};
    ConsoleLine* ln = Line(c, c->last);
    ln->kind = kind;
    c->caret_col = (int16_t)ln->length;
    int from = ln->length;
    std::string echo;
    for (const char* s = text; *s;) {
        const bool line_end = *s == '\r' || *s == '\n';
        if (ln->length >= ln->capacity && !(kind == 0 && line_end)) {
            if (kind == 0) {
                // Typed text beyond the line's room: the line is refused
                // when it completes.
                ln->cut = 1;
                s++;
                continue;
            }
            // Program output that fills its line goes on in a new line:
            // dropping the rest would also drop every later message appended
            // to the full line, error reports included, until the next prompt.
            RepaintRowBoth(c, c->last, from);
            Echo(echo.data(), echo.size());
            echo.clear();
            NewConsoleLine(c);
            ln = Line(c, c->last);
            ln->kind = kind;
            c->caret_line = (int16_t)c->last;
            from = 0;
            ShowLastLine(c);
            continue;
        }
        unsigned char ch = (unsigned char)*s;
        if (ch == '\r' || ch == '\n') {
            RepaintRowBoth(c, c->last, from);
            while (*s == '\r' || *s == '\n') s++;
            char finished[500];
            InputText(c, ln, finished);
            const bool cut = ln->cut;
            Echo(echo.data(), echo.size());
            echo.clear();
            NewConsoleLine(c);
            ln = Line(c, c->last);
            ln->kind = kind;
            c->caret_line = (int16_t)c->last;
            from = 0;
            ShowLastLine(c);
            if (kind == 0) {
                ConsolePane* p = FocusPane(c);
                if (p && p->line_hook) DeliverLine(p->line_hook, finished, cut);
                // The hook may have printed a message: go on after it.
                ln = Line(c, c->last);
                ln->kind = kind;
                from = ln->length;
            }
            continue;
        }
        if (Typeable(ch)) {
            ln->text[ln->length++] = (char)ch;
            c->caret_col = (int16_t)ln->length;
            echo += (char)ch;
        } else if (ch == 8) {
            // The command window deletes the character before the caret.
            echo += '\b';
            if (PaneReady(&c->command)) SendMessage(c->command.window, WM_CHAR, 8, 1);
            if (from > ln->length) from = ln->length;
        } else if (ch == 7) {
            MessageBeep(0xFFFFFFFF);
        }
        s++;
    }
    Echo(echo.data(), echo.size());
    c->caret_col = (int16_t)ln->length;
    if (ln->length <= ln->edit_start) ln->kind = 0;
    if (output) PutBackTypedText(c, typed);
    RepaintRowBoth(c, c->last, from);
    UpdateBothCarets(c);
}

void SetConsolePrompt(Console* c, const char* text)
{
    if (!c) return;
    snprintf(c->prompt.text, LINE_CAPACITY + 1, "%s", text);
    c->prompt.length = (int)strlen(c->prompt.text);
    // Text typed ahead of the prompt (after Enter, while the command
    // worked) is the prompt's answer begun: it moves onto the prompt's line
    // whole, instead of staying on the line above, where it would be lost.
    const TypedAhead typed = LiftTypedText(c);
    if (Line(c, c->last)->length > 0) NewConsoleLine(c);
    ConsoleLine* ln = Line(c, c->last);
    c->caret_line = (int16_t)c->last;
    ln->kind = 0;
    memcpy(ln->text, c->prompt.text, (size_t)c->prompt.length + 1);
    ln->length = ln->edit_start = c->prompt.length;
    c->caret_col = (int16_t)ln->length;
    EchoText(c->prompt.text);
    PutBackTypedText(c, typed);
    ShowLastLine(c);
    UpdateBothCarets(c);
    RepaintRowBoth(c, c->last, 0);
}

static void CutLine(ConsoleLine* ln, int at)
{
    memset(ln->text + at, 0, (size_t)(LINE_CAPACITY + 1 - at));
    ln->length = at;
}

void ClearConsoleInput(void)
{
    Console* c = TheConsole;
    if (!c) return;
    ConsoleLine* ln = Line(c, c->last);
    CutLine(ln, ln->edit_start);
    ln->cut = 0;
    c->typed_from = ln->edit_start;
    c->caret_line = (int16_t)c->last;
    c->caret_col = (int16_t)ln->edit_start;
    RepaintRowBoth(c, c->last, 0);
    UpdateBothCarets(c);
}

int GetConsoleLineText(Console* c, int back, char* buf, int size)
{
    if (!c || back < 0 || back > c->last || size <= 0) return 0;
    ConsoleLine* ln = Line(c, c->last - back);
    snprintf(buf, (size_t)size, "%.*s", ln->length, ln->text);
    return 1;
}

// ---- editing -----------------------------------------------------------------------------

static void ClearSelection(ConsolePane* p)
{
    if (!HasSelection(p)) {
        p->anchor_col = p->end_col = p->owner->caret_col;
        p->anchor_line = p->end_line = p->owner->caret_line;
        return;
    }
    int a = p->anchor_line, b = p->end_line;
    p->anchor_col = p->end_col = p->owner->caret_col;
    p->anchor_line = p->end_line = p->owner->caret_line;
    RepaintRows(p, a, b);
}

// The first column of the last line that editing may change: after the
// prompt, and after the program's output on the line.
static int InputStart(Console* c)
{
    const ConsoleLine* ln = Line(c, c->last);
    return c->typed_from > ln->edit_start ? c->typed_from : ln->edit_start;
}

static void DeleteAt(Console* c, int col)
{
    ConsoleLine* ln = Line(c, c->last);
    if (col < InputStart(c) || col >= ln->length) return;
    memmove(ln->text + col, ln->text + col + 1, (size_t)(ln->length - col - 1));
    ln->text[ln->length - 1] = ' ';
    ln->length--;
    ln->text[ln->length] = 0;
    RepaintRowBoth(c, c->last, col);
}

static void CaretToLastLine(Console* c)
{
    c->caret_line = (int16_t)c->last;
    c->caret_col = (int16_t)Line(c, c->last)->length;
    ShowLastLine(c);
}

// Enter, line feed or the space bar.
static void CompleteLine(ConsolePane* p)
{
    Console* c = p->owner;
    if (c->caret_line != c->last) {
        CaretToLastLine(c);
        return;
    }
    ConsoleLine* ln = Line(c, c->last);
    char text[500];
    InputText(c, ln, text);
    // The typed part reaches the history (and its echo) as the line closes.
    const int from = InputStart(c) < ln->length ? InputStart(c) : ln->length;
    std::string typed(ln->text + from, (size_t)(ln->length - from));
    typed += '\n';
    ZkConsoleEchoInput(typed.data(), typed.size());
    const bool cut = ln->cut;
    NewConsoleLine(c, false);
    CaretToLastLine(c);
    // Text typed after the program's output on a line is input as well:
    // Enter there hands it on like any typed line.
    if (p->line_hook) DeliverLine(p->line_hook, text, cut);
    CaretToLastLine(c);
}

static void TypeChar(ConsolePane* p, int ch)
{
    Console* c = p->owner;
    // A key typed with the caret in the history or in the program's output
    // goes to the end of the input.
    if (c->caret_line != c->last || c->caret_col < InputStart(c)) CaretToLastLine(c);
    ConsoleLine* ln = Line(c, c->last);
    if (c->caret_col >= ln->capacity - 1) {
        MessageBeep(0xFFFFFFFF);
        ln->cut = 1;
        return;
    }
    int col = c->caret_col;
    // A character added at the end changes its own cell only: the row
    // after the text is already blank.
    const int to = col == ln->length ? col + 1 : INT_MAX;
    if (col >= ln->length) {
        ln->text[ln->length++] = (char)ch;
    } else if (c->insert_mode) {
        if (ln->length >= ln->capacity - 1) {
            ln->length--;  // the last character makes room
            ln->cut = 1;
        }
        memmove(ln->text + col + 1, ln->text + col, (size_t)(ln->length - col));
        ln->text[col] = (char)ch;
        ln->length++;
    } else {
        ln->text[col] = (char)ch;
    }
    ln->text[ln->length] = 0;
    c->caret_col++;
    RepaintRowBoth(c, c->last, col, to);
}

static void OnChar(ConsolePane* p, int ch, int repeat)
{
    Console* c = p->owner;
    for (int i = 0; i < (repeat > 0 ? repeat : 1); i++) {
        ClearSelection(p);
        if (ch == 8) {
            if (c->caret_line == c->last && c->caret_col > InputStart(c)) {
                c->caret_col--;
                DeleteAt(c, c->caret_col);
            }
        } else if (ch == '\r' || ch == '\n' || ch == ' ') {
            CompleteLine(p);
        } else if (ch >= 0 && ch < 256 && Typeable((unsigned char)ch)) {
            TypeChar(p, ch);
        }
    }
    UpdateBothCarets(c);
}

// ---- clipboard ------------------------------------------------------------------------------

static void CopyConsoleSelection(ConsolePane* p)
{
    if (!HasSelection(p)) return;
    Console* c = p->owner;
    int l0, c0, l1, c1;
    SelectionRange(p, &l0, &c0, &l1, &c1);
    std::string text;
    for (int l = l0; l <= l1 && l <= c->last; l++) {
        ConsoleLine* ln = Line(c, l);
        int a = l == l0 ? c0 : 0, b = l == l1 ? c1 : ln->length;
        if (b > ln->length) b = ln->length;
        if (a < b) text.append(ln->text + a, (size_t)(b - a));
        if (l < l1) text += "\r\n";
    }
    HGLOBAL mem = GlobalAlloc(GHND, text.size() + 1);
    char* dst = mem ? (char*)GlobalLock(mem) : nullptr;
    if (!dst) {
        if (mem) GlobalFree(mem);
        MessageBeep(0xFFFFFFFF);
        return;
    }
    memcpy(dst, text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    if (!OpenClipboard(p->window)) {
        GlobalFree(mem);
        MessageBeep(0xFFFFFFFF);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
    CloseClipboard();
}

static int PasteIntoConsole(ConsolePane* p)
{
    Console* c = p->owner;
    if (!OpenClipboard(p->window)) return 0;
    HANDLE h = GetClipboardData(CF_TEXT);
    const char* src = h ? (const char*)GlobalLock(h) : nullptr;
    std::string text = src ? std::string(src, strnlen(src, GlobalSize(h))) : std::string();
    if (src) GlobalUnlock(h);
    CloseClipboard();
    if (!src) return 0;
    ConsoleLine* ln = Line(c, c->last);
    if (c->caret_line != c->last || c->caret_col >= ln->length || c->caret_col < InputStart(c)) {
        AppendConsoleText(c, text.c_str(), 0);
        return 1;
    }
    std::string kept(ln->text + c->caret_col, (size_t)(ln->length - c->caret_col));
    CutLine(ln, c->caret_col);
    AppendConsoleText(c, text.c_str(), 0);
    int16_t col = c->caret_col, line = c->caret_line;
    AppendConsoleText(c, kept.c_str(), 0);
    c->caret_col = col;
    c->caret_line = line;
    UpdateBothCarets(c);
    return 1;
}

// ---- keys ------------------------------------------------------------------------------------

static void MoveCaretKey(ConsolePane* p, int key, bool ctrl)
{
    Console* c = p->owner;
    ConsoleLine* ln = Line(c, c->caret_line);
    switch (key) {
    case VK_END:
        if (ctrl) {
            CaretToLastLine(c);
        } else {
            c->caret_col = (int16_t)ln->length;
        }
        break;
    case VK_HOME:
        if (ctrl) {
            c->caret_line = 0;
            c->caret_col = (int16_t)Line(c, 0)->edit_start;
            for (ConsolePane* q : {&c->command, &c->history}) ScrollConsolePane(q, -q->first_line);
        } else {
            c->caret_col = (int16_t)ln->edit_start;
        }
        break;
    case VK_LEFT:
        if (c->caret_col > ln->edit_start) c->caret_col--;
        break;
    case VK_RIGHT:
        if (c->caret_col < ln->length && c->caret_col < LINE_CAPACITY - 1) c->caret_col++;
        break;
    case VK_UP:
    case VK_DOWN: {
        int l = c->caret_line + (key == VK_UP ? -1 : 1);
        if (l < 0 || l > c->last) break;
        c->caret_line = (int16_t)l;
        ConsoleLine* n = Line(c, l);
        if (c->caret_col < n->edit_start) c->caret_col = (int16_t)n->edit_start;
        if (c->caret_col > n->length) c->caret_col = (int16_t)n->length;
        if (l < p->first_line) ScrollConsolePane(p, -1);
        if (l >= p->first_line + p->rows) ScrollConsolePane(p, 1);
        break;
    }
    }
}

static void OnKeyDown(ConsolePane* p, int key)
{
    Console* c = p->owner;
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
    case VK_TAB: {
        HWND frame = GetParent(c->command.window);
        SetActiveWindow(frame);
        SetFocus(frame);
        break;
    }
    case VK_ESCAPE:
        if (p->escape_hook) p->escape_hook();
        ClearConsoleInput();
        break;
    case VK_PRIOR:
        ScrollConsolePane(p, 1 - p->rows);
        return;
    case VK_NEXT:
        ScrollConsolePane(p, p->rows - 1);
        return;
    case VK_F2:
        ToggleHistoryWindow(c);
        return;
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (shift) {
            if (!HasSelection(p)) {
                p->anchor_col = c->caret_col;
                p->anchor_line = c->caret_line;
            }
            p->shift_selecting = 1;
            int old = p->end_line;
            MoveCaretKey(p, key, ctrl);
            p->end_col = c->caret_col;
            p->end_line = c->caret_line;
            RepaintRows(p, old, p->end_line);
        } else {
            ClearSelection(p);
            MoveCaretKey(p, key, ctrl);
            ClearSelection(p);
        }
        break;
    case VK_INSERT:
        if (shift) {
            ClearSelection(p);
            PasteIntoConsole(p);
        } else if (ctrl) {
            CopyConsoleSelection(p);
        } else {
            c->insert_mode = !c->insert_mode;
            if (caret_owner == p->window) {
                DestroyCaret();
                CreateConsoleCaret(p);
                ShowCaret(p->window);
            }
        }
        break;
    case VK_DELETE:
        if (c->caret_line == c->last) {
            ClearSelection(p);
            DeleteAt(c, c->caret_col);
        }
        break;
    case 'C':
        if (ctrl) CopyConsoleSelection(p);
        break;
    case 'V':
        if (ctrl) {
            ClearSelection(p);
            PasteIntoConsole(p);
        }
        break;
    }
    UpdateBothCarets(c);
}

// ---- mouse selection (History window) ------------------------------------------------------

static void CellAt(ConsolePane* p, int x, int y, bool clamp_view, int* line, int* col)
{
    Console* c = p->owner;
    int l = (y - MARGIN) / p->line_height + p->first_line;
    int k = (x - MARGIN) / p->char_width + p->first_column;
    if (clamp_view) {
        if (l < p->first_line) l = p->first_line;
        if (l > p->first_line + p->rows - 1) l = p->first_line + p->rows - 1;
        if (k < p->first_column) k = p->first_column;
        if (k > p->first_column + p->columns) k = p->first_column + p->columns;
    }
    if (l > c->last) l = c->last;
    if (l < 0) l = 0;
    if (k < 0) k = 0;
    if (k > Line(c, l)->length) k = Line(c, l)->length;
    *line = l;
    *col = k;
}

static void OnMouse(ConsolePane* p, UINT msg, int x, int y)
{
    Console* c = p->owner;
    int line, col;
    if (msg == WM_LBUTTONDOWN) {
        DestroyCaret();
        caret_owner = nullptr;
        ClearSelection(p);
        CellAt(p, x, y, false, &line, &col);
        p->anchor_line = p->end_line = (int16_t)line;
        p->anchor_col = p->end_col = (int16_t)col;
        p->dragging = 1;
        SetCapture(p->window);
    } else if (msg == WM_MOUSEMOVE && p->dragging) {
        CellAt(p, x, y, true, &line, &col);
        if (line == p->end_line && col == p->end_col) return;
        int old = p->end_line;
        c->caret_line = p->end_line = (int16_t)line;
        c->caret_col = p->end_col = (int16_t)col;
        RepaintRows(p, old, line);
    } else if (msg == WM_LBUTTONUP && p->dragging) {
        int l = (y - MARGIN) / p->line_height + p->first_line;
        if (l > c->last) {
            CaretToLastLine(c);
        } else {
            CellAt(p, x, y, true, &line, &col);
            ConsoleLine* ln = Line(c, line);
            if (col < ln->edit_start) col = ln->edit_start;
            c->caret_line = (int16_t)line;
            c->caret_col = (int16_t)col;
        }
        int old = p->end_line;
        p->end_line = c->caret_line;
        p->end_col = c->caret_col;
        RepaintRows(p, old, p->end_line);
        p->dragging = 0;
        CreateConsoleCaret(p);
        ShowCaret(p->window);
        ReleaseCapture();
    }
}

// ---- window procedures -------------------------------------------------------------------------

static void MeasurePane(ConsolePane* p, int width, int height)
{
    if (p->char_width <= 0 || p->line_height <= 0) return;
    p->columns = (width - 8) / p->char_width;
    if (p->kind == HISTORY_PANE) p->rows = (height - 4) / p->line_height;
}

static LRESULT ConsolePaneProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ConsolePane* p = (ConsolePane*)GetWindowLongPtr(hwnd, 0);
    if (!p || p->magic != PANE_MAGIC) return DefWindowProc(hwnd, msg, wp, lp);
    Console* c = p->owner;
    switch (msg) {
    case WM_PAINT:
        PaintPane(p);
        return 0;
    case WM_SIZE:
        MeasurePane(p, LOWORD(lp), HIWORD(lp));
        return 0;
    case WM_WINDOWPOSCHANGING: {
        WINDOWPOS* pos = (WINDOWPOS*)lp;
        if (p->kind == COMMAND_PANE && !(pos->flags & SWP_NOSIZE)) {
            int h = p->rows * p->line_height + 8;
            if (!(pos->flags & SWP_NOMOVE)) pos->y += pos->cy - h;
            pos->cy = h;
        } else if (p->kind == HISTORY_PANE && !(pos->flags & SWP_NOSIZE)) {
            pos->cy = p->line_height * ((pos->cy - 8) / p->line_height) + 8;
        }
        return 0;
    }
    case WM_KEYDOWN:
        OnKeyDown(p, (int)wp);
        return 0;
    case WM_KEYUP:
        if (wp == VK_SHIFT) p->shift_selecting = 0;
        return 0;
    case WM_CHAR:
        OnChar(p, (int)wp, (int)(lp & 0xFFFF));
        return 0;
    case WM_SETFOCUS:
        CreateConsoleCaret(p);
        ShowCaret(hwnd);
        return 0;
    case WM_KILLFOCUS:
        if (p->dragging) {
            p->dragging = 0;
            ReleaseCapture();
            ClearSelection(p);
        }
        if (caret_owner == hwnd) {
            HideCaret(hwnd);
            DestroyCaret();
            caret_owner = nullptr;
        }
        return 0;
    case WM_NCDESTROY:
        // The main window's destruction takes the panes with it: forget the
        // handles so that later output only reaches the store.
        if (caret_owner == hwnd) caret_owner = nullptr;
        p->window = nullptr;
        SetWindowLongPtr(hwnd, 0, 0);
        break;
    case WM_COPY:
        CopyConsoleSelection(p);
        return 0;
    case WM_PASTE:
        return PasteIntoConsole(p);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (p->kind != HISTORY_PANE) break;
        if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);
        OnMouse(p, msg, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_VSCROLL:
        if (p->kind != HISTORY_PANE) break;
        switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollConsolePane(p, -1); break;
        case SB_LINEDOWN: ScrollConsolePane(p, 1); break;
        case SB_PAGEUP: ScrollConsolePane(p, 1 - p->rows); break;
        case SB_PAGEDOWN: ScrollConsolePane(p, p->rows - 1); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollConsolePane(p, (int)(int16_t)HIWORD(wp) - p->first_line); break;
        }
        return 0;
    case WM_SYSCOMMAND:
        // Closing the History window only hides it.
        if (p->kind == HISTORY_PANE && (wp & 0xFFF0) == SC_CLOSE) {
            ShowWindow(hwnd, SW_HIDE);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (p->kind == HISTORY_PANE) {
            ShowWindow(hwnd, SW_HIDE);
            return 0;
        }
        break;
    }
    (void)c;
    return DefWindowProc(hwnd, msg, wp, lp);
}

// ---- set-up ------------------------------------------------------------------------------------

int RegisterConsoleClasses(HINSTANCE instance)
{
    snprintf(command_class, sizeof command_class, "Zelko Console Command %d",
             (int)(intptr_t)instance);
    snprintf(history_class, sizeof history_class, "Zelko Console History %d",
             (int)(intptr_t)instance);
    WNDCLASS wc = {};
    wc.lpfnWndProc = ConsolePaneProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "zelko1");
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = command_class;
    if (!RegisterClass(&wc)) return 0;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = history_class;
    if (!RegisterClass(&wc)) return 0;
    return 1;
}

void UnregisterConsoleClasses(HINSTANCE instance)
{
    UnregisterClass(command_class, instance);
    UnregisterClass(history_class, instance);
}

static void SetPaneBrush(ConsolePane* p, COLORREF color)
{
    HDC dc = GetDC(nullptr);
    p->back_color = dc ? GetNearestColor(dc, color) : color;
    if (dc) ReleaseDC(nullptr, dc);
    HBRUSH old = p->back_brush;
    p->back_brush = CreateSolidBrush(p->back_color);
    if (p->window) SetClassLongPtr(p->window, GCLP_HBRBACKGROUND, (LONG_PTR)p->back_brush);
    if (old) DeleteObject(old);
}

Console* CreateConsole(HWND parent, HINSTANCE instance)
{
    Console* c = (Console*)calloc(1, sizeof *c);
    if (!c) return nullptr;
    c->records = (ConsoleLine*)calloc(LINE_COUNT, sizeof(ConsoleLine));
    c->texts = (char*)calloc(LINE_COUNT + 1, LINE_CAPACITY + 1);
    if (!c->records || !c->texts) {
        DestroyConsole(c);
        return nullptr;
    }
    for (int i = 0; i < LINE_COUNT; i++) {
        c->records[i].capacity = LINE_CAPACITY;
        c->records[i].text = c->texts + (size_t)i * (LINE_CAPACITY + 1);
        c->lines[i] = &c->records[i];
    }
    c->prompt.capacity = LINE_CAPACITY + 1;
    c->prompt.text = c->texts + (size_t)LINE_COUNT * (LINE_CAPACITY + 1);
    c->line_capacity = LINE_COUNT;
    c->insert_mode = 1;

    ConsolePane* p = &c->command;
    p->kind = COMMAND_PANE;
    p->owner = c;
    p->rows = (int)GetPrivateProfileInt("Stuff", "ConsoleHeight", 4, SettingsPath);
    // The pane's pixel height is rows x line height: a negative or huge
    // count from the settings file would give a negative or overflowing
    // window height. More rows than the store holds show nothing more.
    if (p->rows < 0) p->rows = 0;
    if (p->rows > LINE_COUNT) p->rows = LINE_COUNT;
    p->font = (HFONT)GetStockObject(ANSI_FIXED_FONT);
    HDC dc = GetDC(nullptr);
    if (!dc) {
        MessageBox(nullptr, "GetDC -> NULL DC bailing...", nullptr, MB_OK);
        DestroyConsole(c);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, p->font);
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    p->char_width = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
    p->line_height = tm.tmHeight > 0 ? tm.tmHeight : 16;
    p->scroll_step = 10;
    p->caret_height = 2;
    p->text_color = RGB(0, 0, 0);
    p->line_hook = nullptr;
    SetPaneBrush(p, RGB(160, 160, 160));
    p->window = CreateWindowEx(0, command_class, "", WS_CHILD, 0, 0, 100, 100, parent, nullptr,
                               instance, nullptr);
    if (!p->window) {
        DestroyConsole(c);
        return nullptr;
    }
    SetWindowLongPtr(p->window, 0, (LONG_PTR)p);
    SetClassLongPtr(p->window, GCLP_HBRBACKGROUND, (LONG_PTR)p->back_brush);

    c->history = c->command;
    ConsolePane* h = &c->history;
    h->kind = HISTORY_PANE;
    h->back_brush = nullptr;
    h->window = nullptr;
    SetPaneBrush(h, RGB(192, 192, 192));
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    h->window = CreateWindowEx(0, history_class, "History",
                               WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                   WS_MAXIMIZEBOX | WS_VSCROLL,
                               sw / 4 - 1, sh / 6 - 1, sw / 2, (sh / 3) * 2, parent, nullptr,
                               instance, nullptr);
    if (!h->window) {
        MessageBox(nullptr, "No history window", nullptr, MB_OK);
        DestroyConsole(c);
        return nullptr;
    }
    SetWindowLongPtr(h->window, 0, (LONG_PTR)h);
    SetClassLongPtr(h->window, GCLP_HBRBACKGROUND, (LONG_PTR)h->back_brush);
    SetScrollRange(h->window, SB_VERT, 0, LINE_COUNT, FALSE);
    RECT r;
    GetClientRect(h->window, &r);
    MeasurePane(h, r.right, r.bottom);
    GetClientRect(p->window, &r);
    MeasurePane(p, r.right, r.bottom);
    c->command.magic = PANE_MAGIC;
    c->history.magic = PANE_MAGIC;
    return c;
}

void DestroyConsole(Console* c)
{
    if (!c) return;
    if (TheConsole == c) TheConsole = nullptr;
    for (ConsolePane* p : {&c->command, &c->history}) {
        p->magic = 0;
        if (p->window && IsWindow(p->window)) {
            SetWindowLongPtr(p->window, 0, 0);
            DestroyWindow(p->window);
        }
        if (p->back_brush) DeleteObject(p->back_brush);
    }
    free(c->texts);
    free(c->records);
    free(c);
}

ConsolePane* GetConsolePane(Console* c, int pane)
{
    if (!c) return nullptr;
    return pane == COMMAND_PANE ? &c->command : pane == HISTORY_PANE ? &c->history : nullptr;
}

HWND GetConsolePaneWindow(Console* c, int pane)
{
    ConsolePane* p = GetConsolePane(c, pane);
    return p ? p->window : nullptr;
}

int GetConsolePaneHeight(Console* c, int pane)
{
    ConsolePane* p = GetConsolePane(c, pane);
    if (!p || p->magic != PANE_MAGIC) return -1;
    return p->rows * p->line_height + 8;
}

int ToggleHistoryWindow(Console* c)
{
    if (!c) return 0;
    HWND h = c->history.window;
    if (IsWindowVisible(h)) {
        ShowWindow(h, SW_HIDE);
        SetFocus(GetParent(c->command.window));
        return 1;
    }
    ShowWindow(h, SW_RESTORE);
    SetFocus(h);
    return 0;
}

void SetConsoleLineHook(ConsolePane* p, ConsoleLineHook hook)
{
    if (p) p->line_hook = hook;
}

void SetConsoleEscapeHook(ConsolePane* p, void (*hook)(void))
{
    if (p) p->escape_hook = hook;
}

void SetConsoleTextColor(ConsolePane* p, COLORREF color)
{
    if (p) p->text_color = color;
}

void SetConsoleBackColor(ConsolePane* p, COLORREF color)
{
    if (p) SetPaneBrush(p, color);
}

void SetConsoleRows(ConsolePane* p, int rows)
{
    if (p && rows > 0) p->rows = rows;
}

// ---- output --------------------------------------------------------------------------------------

int ConsolePrint(const char* format, ...)
{
    char buf[10000];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);  // longer output is cut, never overrun
    va_end(ap);
    if (TheConsole)
        AppendConsoleText(TheConsole, buf, CONSOLE_OUTPUT);
    else
        fputs(buf, stdout);
    return 0;
}

int ShowPrompt(const char* text)
{
    // A prompt of a command that is ending answers as Esc without being shown.
    if (!text || IsCommandEnding()) return 0;
    if (!TheConsole) {
        fputs(text, stdout);
        return 1;
    }
    SetConsolePrompt(TheConsole, text);
    HWND f = GetFocus();
    ConsolePane* p = f && f == TheConsole->history.window ? &TheConsole->history
                                                          : &TheConsole->command;
    UpdateConsoleCaret(p);
    return 1;
}

// grid.h: a grid control. A window of the class GRID_CLASS shows rows of
// cells under a heading band, with a heading column that numbers the rows. It keeps no cell data: it
// asks its parent for every cell it draws and reports what the user does,
// by WM_NOTIFY with a GridNotify. A click on a cell makes it current and
// activates it (so do Space and F2 on the current cell); arrows move the
// current cell; the in-cell editor is opened and closed by the parent.
#pragma once
#include "platform/dialogs.h"
#include "platform/win.h"

#define GRID_CLASS "ZelkoGrid"
#define GRID_MAX_COLUMNS 16
#define GRID_TEXT_SIZE 256  // cell texts, the editor's included, with the terminator
#define GRID_EDITOR_ID 1000

// Cell kinds, answered to GN_GETCELL.
enum { GRID_CELL_TEXT = 0, GRID_CELL_CHECK = 1, GRID_CELL_OWNERDRAWN = 2 };

// Notification codes (GridNotify.hdr.code).
enum {
    GN_GETCELL = 1,      // fill in the cell: column -1 is the heading column, row -1 the heading band
    GN_ACTIVATE = 2,     // a cell was clicked, or Space / F2 pressed on it
    GN_KEYDOWN = 3,      // a key the grid does not use itself (key)
    GN_HEADINGCLICK = 4, // a click on the heading of row
    GN_EDITKEY = 5,      // Enter, Esc, Up or Down in the editor (key)
    GN_EDITDONE = 6,     // the editing of (column, row) ended with text
};

struct GridNotify {
    NMHDR hdr;
    int column, row;
    int key;               // virtual key of GN_KEYDOWN and GN_EDITKEY
    char* text;            // GN_GETCELL: to fill; GN_EDITDONE: the edited text
    int text_size;
    int kind;              // GN_GETCELL answer: GRID_CELL_*
    int checked;           // GN_GETCELL answer for a check cell
    COLORREF text_color;   // GN_GETCELL answers, preset to the grid's colours
    COLORREF back_color;
    HDC dc;                // GN_GETCELL: where an owner-drawn cell is drawn now
    RECT rect;             // the cell in dc's coordinates
};

// Messages to the grid.
#define GM_SETSIZE (WM_USER + 300)         // wParam columns, lParam rows
#define GM_SETCOLUMNWIDTH (WM_USER + 301)  // wParam column, lParam pixels
#define GM_SETCURRENTROW (WM_USER + 302)   // wParam row, scrolled into sight
#define GM_GETCURRENTROW (WM_USER + 303)   // the current row, -1 for none
#define GM_STARTEDIT (WM_USER + 304)       // edits the current cell, wParam characters at most
#define GM_ENDEDIT (WM_USER + 305)         // TRUE when an editing ended (GN_EDITDONE sent)
#define GM_ISEDITING (WM_USER + 306)
#define GM_REDRAWCELL (WM_USER + 307)      // wParam column, lParam row
#define GM_REFRESH (WM_USER + 308)         // after rows were added or removed
#define GM_GETCELLRECT (WM_USER + 309)     // wParam MAKEWPARAM(column, row), lParam RECT*; FALSE when out of sight

// Registers the class for the instance once; TRUE when it is there.
BOOL RegisterGridClass(HINSTANCE instance);

// ctlpriv.h: what the standard controls share: the record each control keeps
// in its first extra word, the drawing helpers, and the entries one control
// (or the class table in controls.cpp) uses of another. Private to the
// controls files of platform/.
#pragma once
#include <string>
#include <vector>

#include "platform/dlgpriv.h"
#include "platform/system.h"
#include "platform/winpriv.h"

namespace zkctl {

struct Item {
    std::string text;
    ULONG_PTR data;
    bool sel;
    int height;
};

// One record serves every kind; each uses its own fields.
struct Ctl {
    ZkCtlKind kind;
    HFONT font;
    bool focused;
    // button
    int check;
    bool pushed;
    bool tracking;
    // edit
    std::string text, undo;
    int anchor, caret;  // selection anchor..caret (either order)
    int limit;
    bool modified;
    int scroll;         // first character shown (single line)
    bool dragging;
    // list box (and the list of a combo box)
    std::vector<Item> items;
    int cur;            // caret item, -1 none
    int top;
    int item_h;
    bool redraw;
    HWND combo;         // the combo box owning this list, or null
    bool own_bar;       // draws its vertical scroll bar inside its client area
    int bar_drag;       // thumb dragged: pointer offset into the thumb + 1; 0 when not
    // combo box
    HWND list, edit;
    bool dropped;
    int drop_h;
    // scroll bar and up-down
    int min, max, pos;
    int drag_offset;
    HWND buddy;
    std::vector<UDACCEL> accel;
    int held_ms;
    int step_sign;
};

Ctl* ctl_of(HWND h);
DWORD style_of(HWND h);
int ctl_id(HWND h);
// WM_COMMAND with the control's id and the code, to its parent.
void notify(HWND h, int code);
HFONT font_of(Ctl* c);
int font_height(Ctl* c);
// Width of the first n characters of s.
int text_width(HDC dc, const std::string& s, int n);
void fill_track(HDC dc, const RECT* r);
// The brush the parent gives for msg (WM_CTLCOLOR*), else the system colour.
HBRUSH ctl_brush(HWND h, HDC dc, UINT msg, int fallback);
void edge(HDC dc, RECT r, bool sunken);
void frame(HDC dc, RECT r, int color);
void arrow(HDC dc, RECT r, int dir, bool enabled);  // 0 up, 1 down, 2 left, 3 right
// The messages every control answers alike; *done false for any other.
LRESULT common(HWND h, Ctl* c, UINT msg, WPARAM wp, LPARAM lp, bool* done);

// The window procedures, around which the class table keeps each record.
LRESULT button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT list_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT combo_proc(HWND cb, UINT msg, WPARAM wp, LPARAM lp);
LRESULT scroll_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT updown_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// list box
bool owner_drawn(HWND h, Ctl* c);
bool multi(HWND h, Ctl* c);
void list_changed(HWND h, Ctl* c);
void list_notify(HWND h, Ctl* c, int code);
// A person chose item i (click or key): selection, caret and notification.
void user_choose(HWND h, Ctl* c, int i, UINT mods);

// combo box
void combo_open(HWND cb);
void combo_close(HWND cb, bool ok);

// scroll bar
void sb_send(HWND h, int code, int pos);

// up-down
void ud_step(HWND h, int delta);
int ud_increment(Ctl* c);
// Reads the buddy's number into the position; false when it is not one.
bool ud_read_buddy(HWND h, Ctl* c);

}  // namespace zkctl

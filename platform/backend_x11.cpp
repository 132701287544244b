// backend_x11.cpp: real windows on an X display. Each visible top-level
// window is an X window showing its whole picture (frame, caption and menu
// bar drawn by the window part, the titles and menu texts written over
// them here); child windows are parts of that picture. X input becomes the
// same messages the headless devices post: mouse through the same routing
// (capture, frame hits, double clicks), keys as virtual-key codes with the
// typed character. Time is real. Menus, pop-up menus and message boxes are
// real windows. Without a display, or with ZELKO_HEADLESS=1, nothing here
// is used.
//
// Under a window manager (one that announces itself the EWMH way) the
// manager frames and titles the windows it places: the picture's frame is
// then the manager's, never shown, and the X window holds the rest. The
// window rectangles the program sees are the outer frames, the manager
// maximises, minimises and closes, and maximised windows fill the work
// area it leaves beside its panels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/imaging.h"
#include "platform/system.h"
#include "platform/winpriv.h"

#if ZK_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace {

Display* dpy;
int screen_no;
Visual* visual;
int depth;
GC gc;
Atom wm_protocols, wm_delete, wm_state;
Atom a_clipboard, a_targets, a_utf8, a_text, a_bmp, a_prop;
Window sel_window;  // owns the program's selections; never shown
bool active;
// What a window manager reads and writes.
Atom a_net_wm_name, a_wm_pid, a_wm_type, a_net_state, a_extents, a_workarea, a_desktop, a_check, a_supported,
    a_request_extents;
Atom t_normal, t_dialog, t_popup_menu, t_tooltip, t_combo;
Atom st_modal, st_max_v, st_max_h;
Atom a_motif_hints;
bool managed;  // a window manager frames and places the top-level windows
// The check window the root's property names, watched: its end tells that
// the manager went, and its own check property that it has come (a manager
// may name the window on the root before it marks the window as its own).
Window wm_check_window;

struct XWin {
    Window xw;
    RECT rect;        // screen rectangle last given to X
    std::string title;
    bool mapped;
    bool dirty;
    RECT dirty_rect;  // window (picture) coordinates
    Cursor cursor;
    RECT caret;       // where the caret was drawn (picture coordinates), empty when none
    bool override_redirect;  // placed by the program, not by a window manager
    // Under a window manager: the maximised state last asked for or heard
    // of, whether an answer to asking is awaited (and since when), an
    // iconify request sent, and news of it to be read (moved, reframed,
    // state changed). The manager's first change of the state after the
    // request reached X (a later serial) is its answer, even when the
    // state has changed again by the time it is read.
    bool max_told;
    bool asking;
    std::chrono::steady_clock::time_point asked_at;
    unsigned long asked_serial;
    bool answer_seen;
    bool iconify_sent;
    bool follow;
    RECT given;  // the place last given to X (rect is the place X has, as far as known)
    // The window rectangle before the manager last changed it.
    RECT before;
    bool before_valid;
    // The size in the newest ConfigureNotify read (the manager's own
    // report may come before X has the size, and X may have a size whose
    // report is still to be read): while X has another, the place is in
    // flux.
    int told_w, told_h;
    bool told_valid;
};

std::map<HWND, XWin> xwins;
std::map<unsigned, Cursor> cursors;  // by cursor-font shape
std::vector<Window> stacking;         // the X windows' order last given, top first
// Under a manager: each window placed by the program with the framed
// window it was put below (null: on top), as last done.
std::vector<std::pair<HWND, HWND>> stacked_under;
HWND focused_top;                     // the top-level window last given the X focus
Window grabbed;                       // the X window holding the pointer for a capture, or 0

const int menu_h = 20;

std::string latin1_to_utf8(const std::string& s);
HWND hwnd_of(Window xw);

// The child of the root that holds an X window (the manager's frame of a
// framed one), or 0.
Window frame_of(Window xw)
{
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    for (int depth = 0; depth < 16; ++depth) {
        if (!XQueryTree(dpy, xw, &root, &parent, &kids, &n)) return 0;
        if (kids) XFree(kids);
        kids = nullptr;
        if (!parent) return 0;
        if (parent == root) return xw;
        xw = parent;
    }
    return 0;
}

// A window manager frames this window (it is placed by one).
bool framed(HWND h)
{
    ZkWindow* w = ZkWin(h);
    return managed && w && ZkManagedStyle(w->style);
}

// Where the X window of a top-level window goes, as given to X: its outer
// corner (a window manager puts the frame there, the north-west gravity of
// the hints says so) and its size without the manager's frame. A managed
// window that is maximised or minimised keeps its normal place here: the
// manager sizes it for those states itself.
RECT x_place(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    if (framed(h) && (IsZoomed(h) || IsIconic(h))) {
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof wp;
        GetWindowPlacement(h, &wp);
        r = wp.rcNormalPosition;
    }
    RECT f = ZkManagerFrameOf(h);
    int w = std::max<LONG>(1, r.right - r.left - f.left - f.right);
    int ht = std::max<LONG>(1, r.bottom - r.top - f.top - f.bottom);
    return RECT{r.left, r.top, r.left + w, r.top + ht};
}

// The whole picture of a top-level window.
RECT picture_rect(HWND h)
{
    ZkWindow* w = ZkWin(h);
    return w ? RECT{0, 0, w->surface.width, w->surface.height} : RECT{0, 0, 0, 0};
}

// A property of 32-bit items of the given type; empty when it is missing,
// of another type or format, or longer than max items.
std::vector<long> get_longs(Window w, Atom prop, Atom type, long max)
{
    std::vector<long> out;
    Atom t;
    int f;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, prop, 0, max, False, type, &t, &f, &n, &after, &data) == Success && data &&
        t == type && f == 32 && after == 0 && n <= (unsigned long)max)
        out.assign((const long*)data, (const long*)data + n);
    if (data) XFree(data);
    return out;
}

bool has_atom(const std::vector<long>& list, Atom a)
{
    return std::find(list.begin(), list.end(), (long)a) != list.end();
}

int quiet_error(Display*, XErrorEvent*) { return 0; }

// Whether an EWMH manager runs: the root's check property names a window
// that names itself. That window is watched from before it is read, so a
// mark it gets after the reading, or its end, is heard of whatever the
// order the manager does things in; one that is gone already (a manager
// that went away may leave the root's property behind) tells nothing. A
// window of the program's own (or the root) is no manager's and is not
// watched: that would take the events the program asked for on it.
bool manager_check(void)
{
    Window root = RootWindow(dpy, screen_no);
    std::vector<long> a = get_longs(root, a_check, XA_WINDOW, 1);
    wm_check_window = a.size() == 1 ? (Window)a[0] : 0;
    if (wm_check_window == root || wm_check_window == sel_window || hwnd_of(wm_check_window)) wm_check_window = 0;
    if (!wm_check_window) return false;
    XSync(dpy, False);
    XErrorHandler old = XSetErrorHandler(quiet_error);
    XSelectInput(dpy, wm_check_window, StructureNotifyMask | PropertyChangeMask);
    std::vector<long> b = get_longs(wm_check_window, a_check, XA_WINDOW, 1);
    XSync(dpy, False);
    XSetErrorHandler(old);
    return b.size() == 1 && b[0] == a[0];
}

// The frame widths (left, top, right, bottom) the manager gives window xw;
// false when it tells none. Widths that cannot be a frame (negative, or a
// good part of the screen) are taken as no frame at all.
bool frame_extents(Window xw, RECT* f)
{
    std::vector<long> e = get_longs(xw, a_extents, XA_CARDINAL, 4);
    if (e.size() != 4) return false;
    long limit = std::min<long>(256, std::min(DisplayWidth(dpy, screen_no), DisplayHeight(dpy, screen_no)) / 4);
    *f = RECT{0, 0, 0, 0};
    for (long v : e)
        if (v < 0 || v > limit) return true;
    *f = RECT{(LONG)e[0], (LONG)e[2], (LONG)e[1], (LONG)e[3]};  // the property's order: left, right, top, bottom
    return true;
}

// The frame the manager gives a normal window, asked for before any is
// shown (where it takes such questions); none when it does not answer.
RECT typical_frame(void)
{
    RECT f = {0, 0, 0, 0};
    Window root = RootWindow(dpy, screen_no);
    if (!has_atom(get_longs(root, a_supported, XA_ATOM, 4096), a_request_extents)) return f;
    XSetWindowAttributes a = {};
    a.event_mask = PropertyChangeMask;
    Window p = XCreateWindow(dpy, root, 0, 0, 200, 200, 0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &a);
    XChangeProperty(dpy, p, a_wm_type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&t_normal, 1);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = p;
    e.xclient.message_type = a_request_extents;
    e.xclient.format = 32;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        XEvent got;
        if (XCheckTypedWindowEvent(dpy, p, PropertyNotify, &got) && got.xproperty.atom == a_extents) break;
        struct pollfd pf = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&pf, 1, 10);
    }
    if (!frame_extents(p, &f)) f = RECT{0, 0, 0, 0};
    XDestroyWindow(dpy, p);
    return f;
}

// The work area of the current desktop, as the manager tells it; the whole
// screen without a manager.
void read_work_area(void)
{
    RECT all = {0, 0, ZkScreenWidth(), ZkScreenHeight()};
    Window root = RootWindow(dpy, screen_no);
    std::vector<long> a = managed ? get_longs(root, a_workarea, XA_CARDINAL, 4 * 64) : std::vector<long>();
    std::vector<long> d = get_longs(root, a_desktop, XA_CARDINAL, 1);
    size_t k = d.size() == 1 && d[0] >= 0 && d[0] < 64 ? (size_t)d[0] : 0;
    if (a.size() < 4 * (k + 1)) k = 0;
    if (a.size() % 4 != 0 || a.size() < 4) {
        ZkSetWorkArea(all);
        return;
    }
    const long* v = &a[4 * k];
    for (int i = 0; i < 4; ++i)
        if (v[i] < 0 || v[i] > 65536) {
            ZkSetWorkArea(all);
            return;
        }
    ZkSetWorkArea(RECT{(LONG)v[0], (LONG)v[1], (LONG)(v[0] + v[2]), (LONG)(v[1] + v[3])});
}

// Tells the manager a window's maximised state (once it manages it).
void tell_maximised(XWin& x, bool max)
{
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = x.xw;
    e.xclient.message_type = a_net_state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = max ? 1 : 0;  // add or remove
    e.xclient.data.l[1] = (long)st_max_v;
    e.xclient.data.l[2] = (long)st_max_h;
    e.xclient.data.l[3] = 1;  // asked by an application
    x.asked_serial = NextRequest(dpy);
    x.answer_seen = false;
    XSendEvent(dpy, RootWindow(dpy, screen_no), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    x.max_told = max;
    x.asking = true;
    x.asked_at = std::chrono::steady_clock::now();
}

// What the manager may offer for the window (the Motif hints most managers
// read): moving and closing always; sizing, minimising and maximising only
// when its style has the sizing frame and the boxes for them, so that fixed
// dialogs and message boxes offer none of these.
void offered_buttons(HWND h, XWin& x)
{
    enum { FUNCTIONS = 1, DECORATIONS = 2 };
    enum { F_RESIZE = 2, F_MOVE = 4, F_MINIMIZE = 8, F_MAXIMIZE = 16, F_CLOSE = 32 };
    enum { D_BORDER = 2, D_RESIZEH = 4, D_TITLE = 8, D_MENU = 16, D_MINIMIZE = 32, D_MAXIMIZE = 64 };
    ZkWindow* w = ZkWin(h);
    if (!w || x.override_redirect) return;
    long hints[5] = {FUNCTIONS | DECORATIONS, F_MOVE | F_CLOSE, D_BORDER | D_TITLE | D_MENU, 0, 0};
    if (w->style & WS_THICKFRAME) hints[1] |= F_RESIZE, hints[2] |= D_RESIZEH;
    if (w->style & WS_MINIMIZEBOX) hints[1] |= F_MINIMIZE, hints[2] |= D_MINIMIZE;
    if (w->style & WS_MAXIMIZEBOX) hints[1] |= F_MAXIMIZE, hints[2] |= D_MAXIMIZE;
    XChangeProperty(dpy, x.xw, a_motif_hints, a_motif_hints, 32, PropModeReplace, (unsigned char*)hints, 5);
}

// Names and kinds a desktop shows and groups windows by, set before the X
// window is first mapped.
void describe(HWND h, XWin& x)
{
    XClassHint ch = {(char*)"zelko", (char*)"Zelkora"};
    XSetClassHint(dpy, x.xw, &ch);
    long pid = (long)getpid();
    XChangeProperty(dpy, x.xw, a_wm_pid, XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&pid, 1);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(dpy, x.xw, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace, (unsigned char*)host,
                        (int)strnlen(host, sizeof host));
    char cls[64] = "";
    GetClassName(h, cls, sizeof cls);
    Atom type = !x.override_redirect ? (strcasecmp(cls, "#32770") == 0 ? t_dialog : t_normal)
                : strcasecmp(cls, "ComboLBox") == 0 ? t_combo : t_tooltip;
    XChangeProperty(dpy, x.xw, a_wm_type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&type, 1);
    Atom state[3];
    int n = 0;
    if (ZkIsModalDialog(h)) state[n++] = st_modal;
    if (IsZoomed(h)) state[n++] = st_max_v, state[n++] = st_max_h;
    XChangeProperty(dpy, x.xw, a_net_state, XA_ATOM, 32, PropModeReplace, (unsigned char*)state, n);
    x.max_told = IsZoomed(h);
    x.asking = x.max_told;
    x.asked_at = std::chrono::steady_clock::now();
    x.asked_serial = NextRequest(dpy);  // after the program's own change above
    x.answer_seen = false;
    offered_buttons(h, x);
}

// Where the window goes (see x_place); a window without a sizing frame
// keeps its size.
void size_hints(HWND h, Window xw, const RECT& place)
{
    XSizeHints hints = {};
    hints.flags = PPosition | USPosition | PWinGravity;
    hints.x = place.left;
    hints.y = place.top;
    hints.win_gravity = NorthWestGravity;
    ZkWindow* w = ZkWin(h);
    if (w && !(w->style & WS_THICKFRAME)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = place.right - place.left;
        hints.min_height = hints.max_height = place.bottom - place.top;
    }
    XSetWMNormalHints(dpy, xw, &hints);
}

void set_title(XWin& x, const std::string& title)
{
    // WM_NAME is Latin-1 as the program's text is; the desktop's own name
    // is UTF-8.
    XChangeProperty(dpy, x.xw, XA_WM_NAME, XA_STRING, 8, PropModeReplace, (const unsigned char*)title.data(),
                    (int)title.size());
    std::string u = latin1_to_utf8(title);
    XChangeProperty(dpy, x.xw, a_net_wm_name, a_utf8, 8, PropModeReplace, (const unsigned char*)u.data(),
                    (int)u.size());
}

RECT unite(const RECT& a, const RECT& b)
{
    if (a.right <= a.left || a.bottom <= a.top) return b;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

HWND hwnd_of(Window xw)
{
    for (auto& e : xwins)
        if (e.second.xw == xw) return e.first;
    return nullptr;
}

std::string title_of(HWND h)
{
    char buf[256] = "";
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

// ---- menu bar layout (texts written over the window part's band) ----

struct BarItem {
    int x0, x1;
    std::string text;
};

std::string strip_amp(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != '&' || (i + 1 < s.size() && s[i + 1] == '&' && (++i, true))) r += s[i];
    return r;
}

std::vector<BarItem> bar_items(HWND h)
{
    std::vector<BarItem> out;
    HMENU m = GetMenu(h);
    ZkWindow* w = ZkWin(h);
    if (!m || !w) return out;
    RECT c = ZkClientInWindow(w);
    XFontStruct* f = XQueryFont(dpy, XGContextFromGC(gc));
    int x = c.left + 4;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
        char buf[128] = "";
        GetMenuString(m, (UINT)i, buf, sizeof buf, MF_BYPOSITION);
        std::string t = strip_amp(buf);
        int tw = f ? XTextWidth(f, t.c_str(), (int)t.size()) : 6 * (int)t.size();
        out.push_back(BarItem{x, x + tw + 12, t});
        x += tw + 12;
    }
    if (f) XFreeFontInfo(nullptr, f, 1);  // with its per-character table
    return out;
}

// ---- presenting ----

void present(HWND h, XWin& xw)
{
    ZkWindow* w = ZkWin(h);
    if (!w || !w->surface.pixels || !xw.mapped) return;
    ZkSurface& s = w->surface;
    RECT r = xw.dirty_rect;
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, s.width);
    r.bottom = std::min<LONG>(r.bottom, s.height);
    xw.dirty = false;
    xw.dirty_rect = RECT{0, 0, 0, 0};
    if (r.right <= r.left || r.bottom <= r.top) return;
    // A window manager's frame is not part of the X window.
    RECT f = ZkManagerFrameOf(h);
    XImage* img = XCreateImage(dpy, visual, (unsigned)depth, ZPixmap, 0, (char*)s.pixels, (unsigned)s.width,
                               (unsigned)s.height, 32, s.width * 4);
    if (!img) return;
    XPutImage(dpy, xw.xw, gc, img, r.left, r.top, r.left - f.left, r.top - f.top, (unsigned)(r.right - r.left),
              (unsigned)(r.bottom - r.top));
    img->data = nullptr;  // the pixels stay the window's
    XDestroyImage(img);
    // The menu bar's texts (the caption's title is in the picture).
    RECT c = ZkClientInWindow(w);
    if (w->menu && r.top < c.top) {
        XSetForeground(dpy, gc, 0x000000);
        for (const BarItem& b : bar_items(h))
            XDrawString(dpy, xw.xw, gc, b.x0 + 6 - f.left, c.top - 6 - f.top, b.text.c_str(), (int)b.text.size());
    }
}

unsigned cursor_shape(HCURSOR cur)
{
    static const struct {
        const char* name;
        unsigned shape;
    } table[] = {
        {IDC_ARROW, XC_left_ptr},     {IDC_IBEAM, XC_xterm},       {IDC_WAIT, XC_watch},
        {IDC_CROSS, XC_crosshair},    {IDC_UPARROW, XC_sb_up_arrow}, {IDC_SIZENWSE, XC_bottom_right_corner},
        {IDC_SIZENESW, XC_bottom_left_corner}, {IDC_SIZEWE, XC_sb_h_double_arrow},
        {IDC_SIZENS, XC_sb_v_double_arrow}, {IDC_SIZEALL, XC_fleur}, {IDC_NO, XC_pirate}, {IDC_HAND, XC_hand2},
    };
    for (const auto& t : table)
        if (cur && cur == LoadCursor(nullptr, t.name)) return t.shape;
    // The program's own cursors have no picture here: each gets the
    // cursor-font shape nearest its meaning.
    static const struct {
        const char* name;
        unsigned shape;
    } own[] = {{"crosshair", XC_crosshair}, {"invalid", XC_X_cursor}, {"hand", XC_fleur}, {"mag", XC_sizing}};
    const char* name = ZkCursorResourceName(cur);
    for (const auto& t : own)
        if (name && strcmp(name, t.name) == 0) return t.shape;
    return cur ? XC_crosshair : XC_left_ptr;
}

// Brings the X windows in line with the top-level windows: created,
// moved, titled, shown or hidden, destroyed; then presents what changed.
void sync_windows(void)
{
    const std::vector<HWND>& tops = ZkTopLevelWindows();
    for (auto it = xwins.begin(); it != xwins.end();) {
        if (!ZkWin(it->first) || std::find(tops.begin(), tops.end(), it->first) == tops.end()) {
            XDestroyWindow(dpy, it->second.xw);
            it = xwins.erase(it);
        } else {
            ++it;
        }
    }
    for (auto t = tops.rbegin(); t != tops.rend(); ++t) {
        HWND h = *t;
        ZkWindow* w = ZkWin(h);
        if (!w) continue;
        bool visible = IsWindowVisible(h) && !IsIconic(h);
        bool by_manager = framed(h);
        RECT r;
        GetWindowRect(h, &r);
        RECT all = picture_rect(h);
        RECT place = x_place(h);
        int ww = place.right - place.left, wh = place.bottom - place.top;
        auto it = xwins.find(h);
        if (it == xwins.end()) {
            if (!visible) continue;
            XSetWindowAttributes a = {};
            a.background_pixel = 0xC0C0C0;
            a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
            // Pop-ups without a caption (lists of combo boxes, tool windows)
            // are placed by us, not by a window manager.
            a.override_redirect = !ZkManagedStyle(w->style);
            Window xw = XCreateWindow(dpy, RootWindow(dpy, screen_no), place.left, place.top, (unsigned)ww,
                                      (unsigned)wh, 0, depth, InputOutput, visual,
                                      CWBackPixel | CWEventMask | CWOverrideRedirect, &a);
            XSetWMProtocols(dpy, xw, &wm_delete, 1);
            size_hints(h, xw, place);
            if (ZkWin(GetWindow(h, GW_OWNER))) {
                auto o = xwins.find(GetWindow(h, GW_OWNER));
                if (o != xwins.end()) XSetTransientForHint(dpy, xw, o->second.xw);
            }
            XWin x = {};
            x.xw = xw;
            x.rect = x.given = place;
            x.dirty = true;
            x.dirty_rect = all;
            x.override_redirect = a.override_redirect;
            it = xwins.emplace(h, x).first;
            describe(h, it->second);
        }
        XWin& x = it->second;
        std::string title = title_of(h);
        if (title != x.title) {
            set_title(x, title);
            x.title = title;
            x.dirty = true;
            x.dirty_rect = unite(x.dirty_rect, RECT{0, 0, all.right, 24});
        }
        // The manager hears of a new maximised state before of the place.
        if (by_manager && x.mapped && !IsIconic(h) && IsZoomed(h) != x.max_told) tell_maximised(x, IsZoomed(h));
        bool placed_by_manager = by_manager && (IsZoomed(h) || IsIconic(h));
        if (std::memcmp(&place, &x.rect, sizeof place) != 0 && !placed_by_manager && !(by_manager && x.asking)) {
            if (by_manager) size_hints(h, x.xw, place);
            XMoveResizeWindow(dpy, x.xw, place.left, place.top, (unsigned)ww, (unsigned)wh);
            x.rect = x.given = place;
            x.dirty = true;
            x.dirty_rect = all;
        }
        if (visible && !x.mapped) {
            XMapRaised(dpy, x.xw);
            x.mapped = true;
            x.iconify_sent = false;
            x.dirty = true;
            x.dirty_rect = all;
        } else if (!visible && x.mapped) {
            if (by_manager && IsWindowVisible(h)) {
                // Minimised: the manager iconifies it (and says so when it
                // has unmapped it).
                if (!x.iconify_sent) XIconifyWindow(dpy, x.xw, screen_no);
                x.iconify_sent = true;
            } else {
                if (by_manager) XWithdrawWindow(dpy, x.xw, screen_no);
                else XUnmapWindow(dpy, x.xw);
                x.mapped = false;
            }
        }
        // The caret is drawn over the picture: where it was is presented
        // again when it moves or hides.
        RECT caret = {0, 0, 0, 0};
        HWND owner = nullptr;
        RECT cr;
        BOOL shown = FALSE;
        if (ZkAutoCaret(&owner, &cr, &shown) && shown && IsWindowVisible(owner) && GetFocus() == owner) {
            HWND top = owner;
            while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
            if (top == h) {
                POINT o = {0, 0};
                ClientToScreen(owner, &o);
                caret = RECT{o.x - r.left + cr.left, o.y - r.top + cr.top, o.x - r.left + cr.right, o.y - r.top + cr.bottom};
            }
        }
        if (std::memcmp(&caret, &x.caret, sizeof caret) != 0) {
            x.dirty = true;
            x.dirty_rect = unite(x.dirty_rect, x.caret);
        }
        if (x.dirty) {
            present(h, x);
            x.caret = caret;
            if (caret.right > caret.left && x.mapped) {
                RECT f = ZkManagerFrameOf(h);
                XSetForeground(dpy, gc, 0x000000);
                XFillRectangle(dpy, x.xw, gc, caret.left - f.left, caret.top - f.top,
                               (unsigned)(caret.right - caret.left), (unsigned)(caret.bottom - caret.top));
            }
        }
    }
    // The X windows stack as the windows do (a window manager stacks those
    // it frames).
    if (!managed) {
        stacked_under.clear();
        std::vector<Window> order;
        for (HWND t : tops) {
            auto it = xwins.find(t);
            if (it != xwins.end() && it->second.mapped) order.push_back(it->second.xw);
        }
        if (order != stacking && !order.empty()) {
            XRestackWindows(dpy, order.data(), (int)order.size());
            stacking = order;
        }
    } else {
        // A window the program places itself would stay above every frame:
        // each one goes below the frame of the nearest framed window above
        // it (a tool window under a dialog), those with none above on top,
        // in the windows' order.
        stacking.clear();
        std::vector<std::pair<HWND, HWND>> anchors;
        HWND above = nullptr;
        for (HWND t : tops) {
            auto it = xwins.find(t);
            if (it == xwins.end() || !it->second.mapped) continue;
            if (framed(t)) above = t;
            else anchors.push_back({t, above});
        }
        if (anchors != stacked_under) {
            stacked_under = anchors;
            for (auto a = anchors.rbegin(); a != anchors.rend(); ++a)
                if (!a->second) XRaiseWindow(dpy, xwins[a->first].xw);
            Window previous = 0;
            HWND previous_anchor = nullptr;
            for (const auto& [u, f] : anchors) {
                if (!f) continue;
                const Window sibling = f == previous_anchor && previous ? previous : frame_of(xwins[f].xw);
                if (!sibling) continue;
                XWindowChanges c = {};
                c.sibling = sibling;
                c.stack_mode = Below;
                XConfigureWindow(dpy, xwins[u].xw, CWSibling | CWStackMode, &c);
                previous = xwins[u].xw;
                previous_anchor = f;
            }
        }
    }
    // The active window has the keyboard (once it can be seen).
    HWND active_top = GetActiveWindow();
    auto a = xwins.find(active_top);
    if (active_top != focused_top && a != xwins.end() && a->second.mapped) {
        XWindowAttributes attr;
        if (XGetWindowAttributes(dpy, a->second.xw, &attr) && attr.map_state == IsViewable) {
            XSetInputFocus(dpy, a->second.xw, RevertToParent, CurrentTime);
            focused_top = active_top;
        }
    }
    // A window with the capture gets the pointer's events even outside its
    // X window, as on the system the program was written for.
    HWND cap = GetCapture();
    while (cap && (GetWindowLong(cap, GWL_STYLE) & WS_CHILD)) cap = GetParent(cap);
    auto c = xwins.find(cap);
    Window want = c != xwins.end() && c->second.mapped ? c->second.xw : 0;
    if (want != grabbed) {
        if (grabbed) XUngrabPointer(dpy, CurrentTime);
        grabbed = 0;
        if (want && XGrabPointer(dpy, want, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
            grabbed = want;
    }
    // The cursor the program chose, over the window under the pointer.
    POINT p;
    GetCursorPos(&p);
    HWND under = WindowFromPoint(p);
    while (under && (GetWindowLong(under, GWL_STYLE) & WS_CHILD)) under = GetParent(under);
    auto u = xwins.find(under);
    if (u != xwins.end()) {
        unsigned shape = cursor_shape(GetCursor());
        Cursor& c = cursors[shape];
        if (!c) c = XCreateFontCursor(dpy, shape);
        if (u->second.cursor != c) {
            XDefineCursor(dpy, u->second.xw, c);
            u->second.cursor = c;
        }
    }
    XFlush(dpy);
}

// ---- keys ----

int vk_of(KeySym k)
{
    if (k >= XK_a && k <= XK_z) return (int)(k - XK_a) + 'A';
    if (k >= XK_A && k <= XK_Z) return (int)(k - XK_A) + 'A';
    if (k >= XK_0 && k <= XK_9) return (int)(k - XK_0) + '0';
    if (k >= XK_F1 && k <= XK_F12) return VK_F1 + (int)(k - XK_F1);
    if (k >= XK_KP_0 && k <= XK_KP_9) return VK_NUMPAD0 + (int)(k - XK_KP_0);
    static const struct {
        KeySym k;
        int vk;
    } table[] = {
        {XK_Return, VK_RETURN},   {XK_KP_Enter, VK_RETURN}, {XK_Linefeed, VK_RETURN},
        {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB}, {XK_Escape, VK_ESCAPE},  {XK_Delete, VK_DELETE},    {XK_KP_Delete, VK_DELETE},
        {XK_Insert, VK_INSERT},   {XK_Home, VK_HOME},       {XK_End, VK_END},          {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},       {XK_Left, VK_LEFT},       {XK_Right, VK_RIGHT},      {XK_Up, VK_UP},
        {XK_Down, VK_DOWN},       {XK_KP_Left, VK_LEFT},    {XK_KP_Right, VK_RIGHT},   {XK_KP_Up, VK_UP},
        {XK_KP_Down, VK_DOWN},    {XK_KP_Home, VK_HOME},    {XK_KP_End, VK_END},       {XK_KP_Prior, VK_PRIOR},
        {XK_KP_Next, VK_NEXT},    {XK_KP_Insert, VK_INSERT}, {XK_Shift_L, VK_SHIFT},   {XK_Shift_R, VK_SHIFT},    {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},    {XK_Alt_R, VK_MENU},       {XK_space, VK_SPACE},
        {XK_Pause, VK_PAUSE},     {XK_Caps_Lock, VK_CAPITAL}, {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL},
        {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD}, {XK_KP_Subtract, VK_SUBTRACT},
        {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE}, {XK_semicolon, VK_OEM_1}, {XK_colon, VK_OEM_1},
        {XK_equal, VK_OEM_PLUS},  {XK_plus, VK_OEM_PLUS},   {XK_comma, VK_OEM_COMMA},  {XK_less, VK_OEM_COMMA},
        {XK_minus, VK_OEM_MINUS}, {XK_underscore, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD},
        {XK_greater, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},  {XK_question, VK_OEM_2},   {XK_grave, VK_OEM_3},
        {XK_asciitilde, VK_OEM_3}, {XK_bracketleft, VK_OEM_4}, {XK_braceleft, VK_OEM_4},
        {XK_backslash, VK_OEM_5}, {XK_bar, VK_OEM_5},       {XK_bracketright, VK_OEM_6},
        {XK_braceright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7}, {XK_quotedbl, VK_OEM_7},
    };
    for (const auto& t : table)
        if (t.k == k) return t.vk;
    return 0;
}

void key_event(XKeyEvent* e, bool down)
{
    char text[8] = "";
    KeySym ks = 0;
    int n = XLookupString(e, text, sizeof text, &ks, nullptr);
    int vk = vk_of(ks);
    // Shifted digits and other characters without a key of their own
    // arrive as VK_PACKET with the character.
    int ch = n == 1 ? (unsigned char)text[0] : 0;
    if (!vk && ch >= 32) vk = VK_PACKET;
    if (vk >= '0' && vk <= '9' && ch && ch != vk) vk = VK_PACKET;
    if (!vk) return;
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    if (!target) {
        ZkSetAsyncKey(vk, down);
        return;
    }
    bool alt = (e->state & Mod1Mask) || vk == VK_MENU || vk == VK_F10;
    bool ctrl = (e->state & ControlMask) != 0;
    int scan = ch >= 32 && !ctrl ? ch : 0;
    LPARAM lp = 1 | ((LPARAM)scan << 16);
    if (!down) lp |= (LPARAM)0xC0000000u;
    else if (ZkAsyncKeyDown(vk)) lp |= (LPARAM)1 << 30;
    UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    ZkPostInput(target, msg, (WPARAM)vk, lp);
}

// ---- menus ----

struct MenuLine {
    UINT flags;
    UINT id;
    HMENU sub;
    std::string label, accel;
    int y0, y1;
};

// Where a submenu's parent pop-up lies on the screen, and its line that
// opened the submenu: the pointer back on the parent, off that line, closes
// the submenu (back set) and the parent goes on with that event.
struct PopupParent {
    RECT menu;
    RECT line;
    bool back;
};

static bool in_rect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Shows menu at a screen point as an X pop-up and lets the user choose;
// returns the chosen command id, 0 for none. A submenu opens when the
// pointer rests on its line, as on a click or Enter.
UINT run_popup(HMENU menu, int x, int y, HWND owner, PopupParent* parent = nullptr)
{
    if (owner) SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)menu, 0);
    std::vector<MenuLine> lines;
    XFontStruct* f = XQueryFont(dpy, XGContextFromGC(gc));
    int width = 80, top = 2;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MenuLine l = {};
        l.id = GetMenuItemID(menu, i);
        l.sub = GetSubMenu(menu, i);
        // For a submenu the state's high byte is its item count, which may
        // set any flag of that byte (the separator's among them): only the
        // low byte holds flags then.
        const UINT state = GetMenuState(menu, (UINT)i, MF_BYPOSITION);
        l.flags = l.sub ? (state & 0xFF) : state;
        char buf[256] = "";
        GetMenuString(menu, (UINT)i, buf, sizeof buf, MF_BYPOSITION);
        std::string t = strip_amp(buf);
        size_t tab = t.find('\t');
        l.label = t.substr(0, tab);
        if (tab != std::string::npos) l.accel = t.substr(tab + 1);
        int h = (l.flags & MF_SEPARATOR) ? 8 : 18;
        l.y0 = top;
        l.y1 = top + h;
        top += h;
        int tw = f ? XTextWidth(f, l.label.c_str(), (int)l.label.size()) + XTextWidth(f, l.accel.c_str(), (int)l.accel.size())
                   : 6 * (int)(l.label.size() + l.accel.size());
        width = std::max(width, tw + 60);
        lines.push_back(l);
    }
    if (f) XFreeFontInfo(nullptr, f, 1);  // with its per-character table
    int height = top + 2;
    XSetWindowAttributes a = {};
    a.override_redirect = True;
    a.background_pixel = 0xF0F0F0;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    Window pw = XCreateWindow(dpy, RootWindow(dpy, screen_no), x, y, (unsigned)width, (unsigned)height, 1, depth,
                              InputOutput, visual, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    const int ox = x + 1, oy = y + 1;  // the inside of its border on the screen
    XChangeProperty(dpy, pw, a_wm_type, XA_ATOM, 32, PropModeReplace, (unsigned char*)&t_popup_menu, 1);
    XMapRaised(dpy, pw);
    XGrabPointer(dpy, pw, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync,
                 None, None, CurrentTime);
    XGrabKeyboard(dpy, pw, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int hot = -1;
    UINT chosen = 0;
    bool done = false, drawn = false;
    auto draw = [&] {
        XClearWindow(dpy, pw);
        for (size_t i = 0; i < lines.size(); ++i) {
            const MenuLine& l = lines[i];
            if (l.flags & MF_SEPARATOR) {
                XSetForeground(dpy, gc, 0x808080);
                XDrawLine(dpy, pw, gc, 4, (l.y0 + l.y1) / 2, width - 4, (l.y0 + l.y1) / 2);
                continue;
            }
            bool grey = (l.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            if ((int)i == hot && !grey) {
                XSetForeground(dpy, gc, 0x000080);
                XFillRectangle(dpy, pw, gc, 2, l.y0, (unsigned)width - 4, (unsigned)(l.y1 - l.y0));
            }
            XSetForeground(dpy, gc, grey ? 0x808080 : (int)i == hot ? 0xFFFFFF : 0x000000);
            if (l.flags & MF_CHECKED) XDrawString(dpy, pw, gc, 6, l.y1 - 5, "x", 1);
            XDrawString(dpy, pw, gc, 20, l.y1 - 5, l.label.c_str(), (int)l.label.size());
            XDrawString(dpy, pw, gc, width - 12 - 6 * (int)l.accel.size(), l.y1 - 5, l.accel.c_str(), (int)l.accel.size());
            if (l.sub) XDrawString(dpy, pw, gc, width - 10, l.y1 - 5, ">", 1);
        }
        XFlush(dpy);
    };
    auto line_at = [&](int py) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (py >= lines[i].y0 && py < lines[i].y1) return (int)i;
        return -1;
    };
    // Opens the submenu of line i beside it: what is chosen there ends this
    // menu too, unless the pointer came back here first.
    auto open_sub = [&](int i) {
        const MenuLine& l = lines[(size_t)i];
        PopupParent here = {RECT{x, y, x + width + 2, y + height + 2},
                            RECT{x, oy + l.y0, x + width + 2, oy + l.y1}, false};
        XUngrabPointer(dpy, CurrentTime);
        chosen = run_popup(l.sub, x + width - 4, y + l.y0, owner, &here);
        if (!here.back) {
            done = true;
            return;
        }
        XGrabPointer(dpy, pw, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime);
        XGrabKeyboard(dpy, pw, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    };
    // Back on the parent menu, off the line that opened this one: this one
    // closes and the parent takes the event.
    auto back_to_parent = [&](XEvent* e, int rx, int ry) {
        if (!parent || !in_rect(parent->menu, rx, ry) || in_rect(parent->line, rx, ry)) return false;
        parent->back = true;
        XPutBackEvent(dpy, e);
        done = true;
        return true;
    };
    while (!done) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.xany.window != pw && e.type == Expose) {
            HWND h = hwnd_of(e.xany.window);
            auto it = xwins.find(h);
            if (it != xwins.end()) {
                it->second.dirty_rect = picture_rect(h);
                present(h, it->second);
            }
            continue;
        }
        switch (e.type) {
        case Expose:
            draw();
            drawn = true;
            break;
        // The pointer's events are taken where they happened on the screen:
        // until the grab holds, and for the release of the press that
        // opened the menu, they arrive for the window under the pointer,
        // whose own coordinates mean nothing here.
        case MotionNotify: {
            int mx = e.xmotion.x_root - ox, my = e.xmotion.y_root - oy;
            bool inside = mx >= 0 && mx < width && my >= 0 && my < height;
            if (!inside && back_to_parent(&e, e.xmotion.x_root, e.xmotion.y_root)) break;
            int i = mx >= 0 && mx < width ? line_at(my) : -1;
            if (i != hot) {
                hot = i;
                if (drawn) draw();
                if (i >= 0 && lines[(size_t)i].sub && !(lines[(size_t)i].flags & (MF_GRAYED | MF_DISABLED)))
                    open_sub(i);
            }
            break;
        }
        case ButtonRelease:
        case ButtonPress: {
            int bx = e.xbutton.x_root - ox, by = e.xbutton.y_root - oy;
            bool inside = bx >= 0 && bx < width && by >= 0 && by < height;
            if (!inside) {
                if (e.type == ButtonPress && !back_to_parent(&e, e.xbutton.x_root, e.xbutton.y_root) &&
                    !(parent && in_rect(parent->line, e.xbutton.x_root, e.xbutton.y_root)))
                    done = true;
                break;
            }
            if (e.type == ButtonPress) break;
            int i = line_at(by);
            if (i < 0) break;
            const MenuLine& l = lines[(size_t)i];
            if (l.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) break;
            if (l.sub) {
                open_sub(i);
                break;
            }
            chosen = l.id;
            done = true;
            break;
        }
        case KeyPress: {
            KeySym ks = XLookupKeysym(&e.xkey, 0);
            if (ks == XK_Escape) done = true;
            else if (ks == XK_Down || ks == XK_Up) {
                int n = (int)lines.size();
                for (int k = 1; k <= n; ++k) {
                    int i = ((hot < 0 ? (ks == XK_Down ? -1 : 0) : hot) + (ks == XK_Down ? k : -k) + n * 2) % n;
                    if (!(lines[(size_t)i].flags & MF_SEPARATOR)) {
                        hot = i;
                        break;
                    }
                }
                draw();
            } else if ((ks == XK_Return || ks == XK_KP_Enter) && hot >= 0) {
                const MenuLine& l = lines[(size_t)hot];
                if (l.sub) {
                    open_sub(hot);
                    break;
                }
                if (!(l.flags & (MF_GRAYED | MF_DISABLED))) chosen = l.id;
                done = true;
            }
            break;
        }
        }
    }
    XUngrabPointer(dpy, CurrentTime);
    grabbed = 0;  // a capture's grab, if any, is taken again at the next turn
    XUngrabKeyboard(dpy, CurrentTime);
    XDestroyWindow(dpy, pw);
    XFlush(dpy);
    return chosen;
}

// A click on a window's menu bar opens the menu of the item under it.
bool menu_bar_click(HWND h, POINT screen)
{
    HMENU bar = GetMenu(h);
    ZkWindow* w = ZkWin(h);
    if (!bar || !w) return false;
    RECT r;
    GetWindowRect(h, &r);
    RECT c = ZkClientInWindow(w);
    int x = screen.x - r.left, y = screen.y - r.top;
    if (y < c.top - menu_h || y >= c.top) return false;
    std::vector<BarItem> items = bar_items(h);
    for (size_t i = 0; i < items.size(); ++i) {
        if (x < items[i].x0 || x >= items[i].x1) continue;
        SendMessage(h, WM_INITMENU, (WPARAM)bar, 0);
        HMENU sub = GetSubMenu(bar, (int)i);
        UINT id = 0;
        if (sub)
            id = run_popup(sub, r.left + items[i].x0, r.top + c.top, h);
        else if (!(GetMenuState(bar, (UINT)i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
            id = GetMenuItemID(bar, (int)i);
        if (id && id != (UINT)-1 && ZkWin(h)) PostMessage(h, WM_COMMAND, id, 0);
        return true;
    }
    return true;
}

// ---- the clipboard as the X selection CLIPBOARD ----

std::string latin1_to_utf8(const std::string& s)
{
    std::string o;
    for (unsigned char c : s) {
        if (c < 0x80) o += (char)c;
        else o += (char)(0xC0 | (c >> 6)), o += (char)(0x80 | (c & 0x3F));
    }
    return o;
}

std::string utf8_to_latin1(const std::string& s)
{
    std::string o;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        unsigned cp = c, n = 0;
        if (c >= 0xF0) cp = c & 7, n = 3;
        else if (c >= 0xE0) cp = c & 15, n = 2;
        else if (c >= 0xC0) cp = c & 31, n = 1;
        ++i;
        for (unsigned k = 0; k < n && i < s.size(); ++k, ++i) cp = cp << 6 | ((unsigned char)s[i] & 0x3F);
        o += cp <= 0xFF ? (char)cp : '?';
    }
    return o;
}

// The program's clipboard as the formats other programs ask for.
bool own_clipboard(std::string* text, std::vector<uint8_t>* bmp)
{
    if (!OpenClipboard(nullptr)) return false;
    if (HGLOBAL g = GetClipboardData(CF_TEXT)) {
        const char* p = (const char*)GlobalLock(g);
        if (p) text->assign(p, strnlen(p, GlobalSize(g)));
        GlobalUnlock(g);
    }
    if (HGLOBAL g = GetClipboardData(CF_DIB)) {
        const uint8_t* p = (const uint8_t*)GlobalLock(g);
        size_t n = GlobalSize(g);
        if (p && n >= 40) {
            // A BMP file: the 14-byte file header before the packed DIB.
            BITMAPINFOHEADER bh;
            std::memcpy(&bh, p, 40);
            size_t colours = bh.biBitCount <= 8 ? (bh.biClrUsed ? bh.biClrUsed : 1u << bh.biBitCount) : 0;
            if (bh.biCompression == BI_BITFIELDS) colours = 3;
            uint32_t size = (uint32_t)(14 + n), off = (uint32_t)(14 + bh.biSize + 4 * colours);
            uint8_t head[14] = {'B', 'M'};
            std::memcpy(head + 2, &size, 4);
            std::memcpy(head + 10, &off, 4);
            bmp->assign(head, head + 14);
            bmp->insert(bmp->end(), p, p + n);
        }
        GlobalUnlock(g);
    }
    CloseClipboard();
    return true;
}

void serve_selection(XSelectionRequestEvent& r)
{
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = dpy;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    std::string text;
    std::vector<uint8_t> bmp;
    Atom prop = r.property != None ? r.property : r.target;
    if (r.selection == a_clipboard && own_clipboard(&text, &bmp)) {
        if (r.target == a_targets) {
            Atom t[5] = {a_targets};
            int n = 1;
            if (!text.empty()) t[n++] = a_utf8, t[n++] = XA_STRING, t[n++] = a_text;
            if (!bmp.empty()) t[n++] = a_bmp;
            XChangeProperty(dpy, r.requestor, prop, XA_ATOM, 32, PropModeReplace, (unsigned char*)t, n);
            reply.property = prop;
        } else if ((r.target == a_utf8 || r.target == XA_STRING || r.target == a_text) && !text.empty()) {
            std::string v = r.target == XA_STRING ? text : latin1_to_utf8(text);
            XChangeProperty(dpy, r.requestor, prop, r.target == XA_STRING ? XA_STRING : a_utf8, 8, PropModeReplace,
                            (const unsigned char*)v.data(), (int)v.size());
            reply.property = prop;
        } else if (r.target == a_bmp && !bmp.empty()) {
            XChangeProperty(dpy, r.requestor, prop, a_bmp, 8, PropModeReplace, bmp.data(), (int)bmp.size());
            reply.property = prop;
        }
    }
    XSendEvent(dpy, r.requestor, False, 0, (XEvent*)&reply);
    XFlush(dpy);
}

// Asks the owner of CLIPBOARD for target; the bytes, or false when it has
// none or does not answer within two seconds (then *silent is set, and the
// caller asks it nothing more).
bool fetch_selection(Atom target, std::vector<uint8_t>* out, bool* silent)
{
    if (*silent) return false;
    XDeleteProperty(dpy, sel_window, a_prop);
    XConvertSelection(dpy, a_clipboard, target, a_prop, sel_window, CurrentTime);
    XFlush(dpy);
    XEvent e;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (XCheckTypedWindowEvent(dpy, sel_window, SelectionNotify, &e)) break;
        // Requests for our own selections must still be served meanwhile.
        if (XCheckTypedWindowEvent(dpy, sel_window, SelectionRequest, &e)) {
            serve_selection(e.xselectionrequest);
            continue;
        }
        if (std::chrono::steady_clock::now() >= until) {
            *silent = true;
            return false;
        }
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 10);
    }
    if (e.xselection.property == None) return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // At most 64 MB; a larger answer (sent in pieces) is not taken.
    if (XGetWindowProperty(dpy, sel_window, a_prop, 0, 16 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success || !data)
        return false;
    bool ok = format == 8 && after == 0 && type != XInternAtom(dpy, "INCR", False);
    if (ok) out->assign(data, data + count);
    XFree(data);
    return ok;
}

// ---- events ----

POINT screen_point(Window xw, int x, int y)
{
    HWND h = hwnd_of(xw);
    RECT r = {0, 0, 0, 0};
    if (h) GetWindowRect(h, &r);
    RECT f = ZkManagerFrameOf(h);
    return POINT{r.left + f.left + x, r.top + f.top + y};
}

// A window manager changed the place, frame or state of a window: the
// window follows. The state is read first, so a window the manager has
// just maximised is not given the maximised size as its normal one.
bool same_rect(const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An outer rectangle as a manager maximises into the work area (a frame
// side it hides may lie beyond it).
bool fills_work_area(const RECT& outer, const RECT& f)
{
    RECT wa = ZkWorkArea();
    return outer.left <= wa.left + f.left && outer.top <= wa.top + f.top && outer.right >= wa.right - f.right &&
           outer.bottom >= wa.bottom - f.bottom;
}

// A window the manager iconified that is shown again instead of minimised:
// one a modal dialog waits over (it takes no command until the dialog
// ends), and one without a minimise box whose owner is not minimised (a
// fixed dialog: the program offers no minimising for it, and a manager that
// iconifies a dialog with its owner would hide the whole program, the
// dialog the user must answer included). Mapped again, it comes back with
// every window the manager iconified along with it.
bool kept_shown(HWND h)
{
    if (!IsWindowEnabled(h)) return true;
    if (GetWindowLong(h, GWL_STYLE) & WS_MINIMIZEBOX) return false;
    HWND owner = GetWindow(h, GW_OWNER);
    return !owner || !IsIconic(owner);
}

void follow(HWND h, XWin& x)
{
    x.follow = false;
    // A state the program gave the window and has not told the manager
    // yet: what X says is older than that.
    if (!IsIconic(h) && IsZoomed(h) != x.max_told) return;
    std::vector<long> st = get_longs(x.xw, a_net_state, XA_ATOM, 64);
    bool max = has_atom(st, st_max_v) && has_atom(st, st_max_h);
    // While an answer to a request is awaited, what is read may be older
    // than the request; a manager that does not do as asked within a few
    // seconds has the last word.
    bool answered = false;
    if (x.asking && (x.answer_seen || max == x.max_told ||
                     std::chrono::steady_clock::now() - x.asked_at > std::chrono::seconds(5))) {
        x.asking = false;
        x.answer_seen = false;
        answered = true;
    }
    if (x.asking) return;  // the place is in flux until the answer
    // Only a window the manager has taken in (it sets WM_STATE then) has
    // a frame around it; before, X has the place the program gave.
    std::vector<long> ws = get_longs(x.xw, wm_state, wm_state, 2);
    Window root, child;
    int gx, gy, rx = 0, ry = 0;
    unsigned gw = 0, gh = 0, border, d;
    bool placed = !ws.empty() && ws[0] == NormalState && x.mapped &&
                  XGetGeometry(dpy, x.xw, &root, &gx, &gy, &gw, &gh, &border, &d) &&
                  XTranslateCoordinates(dpy, x.xw, RootWindow(dpy, screen_no), 0, 0, &rx, &ry, &child);
    RECT f;
    if (!placed || !frame_extents(x.xw, &f)) f = ZkManagerFrameOf(h);
    RECT inner = {rx, ry, rx + (int)gw, ry + (int)gh};
    RECT outer = {inner.left - f.left, inner.top - f.top, inner.right + f.right, inner.bottom + f.bottom};
    bool restored = answered && !max;
    if (max != x.max_told && !IsIconic(h)) {
        // Maximised or restored by the manager (its buttons, say).
        x.max_told = max;
        restored = !max;
        // It may size a window it maximises before it says so: the
        // maximised place taken for the normal one is given back. Only a
        // place that fills the work area is taken for that: a window at
        // its normal place when the state comes keeps it.
        RECT now;
        GetWindowRect(h, &now);
        bool undo = max && !IsZoomed(h) && placed && x.before_valid && same_rect(now, outer) &&
                    fills_work_area(outer, f);
        ShowWindow(h, max ? SW_MAXIMIZE : SW_RESTORE);
        if (!ZkWin(h)) return;
        if (undo) {
            WINDOWPLACEMENT wp = {};
            wp.length = sizeof wp;
            GetWindowPlacement(h, &wp);
            wp.rcNormalPosition = x.before;
            wp.showCmd = SW_SHOWMAXIMIZED;
            SetWindowPlacement(h, &wp);
            if (!ZkWin(h)) return;
        }
    }
    if (!placed) return;
    bool in_flux = x.told_valid && ((int)gw != x.told_w || (int)gh != x.told_h);
    if (restored) {
        // Back from maximised, the manager puts the window where it was
        // before, on its way through places that are neither: those are
        // followed as they come, and none is given to it meanwhile.
        ZkManagerPlaced(h, f, inner, true);
        if (ZkWin(h)) x.rect = x_place(h);
        return;
    }
    // A place on the manager's way to another (moved before it is sized,
    // or the other way round) is not taken: the rest is on its way.
    if (in_flux) return;
    // Where the manager put the window as it was asked, only its frame is
    // news: the window keeps its outer rectangle (and its inner part is
    // sized again at the next turn). A window that has followed the
    // manager elsewhere since (a place on the way back from maximised)
    // takes the place X has instead.
    const RECT given = x.given;
    bool as_given = rx == given.left + f.left && ry == given.top + f.top && (int)gw == given.right - given.left &&
                    (int)gh == given.bottom - given.top;
    if (as_given) x.given = RECT{-1, -1, -1, -1};  // answered
    bool keep_outer = as_given && same_rect(x_place(h), given);
    // What X has now, as it would be given (a different place of the
    // program's own is given at the next turn).
    x.rect = RECT{outer.left, outer.top, outer.left + (int)gw, outer.top + (int)gh};
    RECT now;
    GetWindowRect(h, &now);
    if (!as_given && !IsZoomed(h) && !IsIconic(h) && !same_rect(now, outer)) {
        x.before = now;
        x.before_valid = true;
    }
    ZkManagerPlaced(h, f, inner, keep_outer);
}

// A window manager came or went: the windows are framed again, by it or
// by the program, and given their places anew.
void manager_changed(void)
{
    bool now = manager_check();
    if (now == managed) return;
    managed = now;
    ZkSetManagerFrames(now, now ? typical_frame() : RECT{0, 0, 0, 0});
    read_work_area();
    for (auto& e : xwins) {
        e.second.rect = RECT{-1, -1, -1, -1};
        e.second.max_told = false;
        e.second.asking = false;
        e.second.dirty = true;
        e.second.dirty_rect = picture_rect(e.first);
    }
}

void handle(XEvent& e)
{
    if (e.type == SelectionRequest) {
        serve_selection(e.xselectionrequest);
        return;
    }
    if (e.type == MappingNotify) {
        // The keyboard's layout changed (a tool may map a key for a moment).
        XRefreshKeyboardMapping(&e.xmapping);
        return;
    }
    if (wm_check_window &&
        ((e.type == DestroyNotify && e.xdestroywindow.window == wm_check_window) ||
         (e.type == PropertyNotify && e.xproperty.window == wm_check_window && e.xproperty.atom == a_check))) {
        manager_changed();
        return;
    }
    if ((e.type == ConfigureNotify && e.xconfigure.event == RootWindow(dpy, screen_no)) ||
        (e.type == MapNotify && e.xmap.event == RootWindow(dpy, screen_no))) {
        // A window of the screen came or moved in the stacking order (the
        // manager raised a frame, say): the windows the program places
        // itself are put in their places among the frames again. Their own
        // moves, which that causes, change nothing.
        const Window w = e.type == ConfigureNotify ? e.xconfigure.window : e.xmap.window;
        const HWND own = hwnd_of(w);
        if (managed && !(own && xwins[own].override_redirect)) stacked_under.clear();
        return;
    }
    if (e.type == PropertyNotify && e.xproperty.window == RootWindow(dpy, screen_no)) {
        if (e.xproperty.atom == a_check) manager_changed();
        if (e.xproperty.atom == a_workarea || e.xproperty.atom == a_desktop) read_work_area();
        return;
    }
    HWND h = hwnd_of(e.xany.window);
    if (!h) return;
    if (e.type == DestroyNotify && e.xdestroywindow.window == xwins[h].xw) {
        // Destroyed by someone else: made again at the next turn while the
        // window is still visible.
        xwins.erase(h);
        return;
    }
    if (!ZkWin(h)) return;
    XWin& xw = xwins[h];
    switch (e.type) {
    case Expose: {
        // X window coordinates; the picture also holds a manager's frame.
        RECT f = ZkManagerFrameOf(h);
        xw.dirty = true;
        xw.dirty_rect = unite(xw.dirty_rect, RECT{e.xexpose.x + f.left, e.xexpose.y + f.top,
                                                  e.xexpose.x + e.xexpose.width + f.left,
                                                  e.xexpose.y + e.xexpose.height + f.top});
        break;
    }
    case PropertyNotify:
        if (framed(h) && (e.xproperty.atom == a_extents || e.xproperty.atom == a_net_state ||
                          e.xproperty.atom == wm_state))
            xw.follow = true;
        // The answer is noted as it comes: the manager may have changed
        // the state again (its own button, another client) before the
        // window follows, and what is read then is newer than the answer.
        if (e.xproperty.atom == a_net_state && xw.asking && e.xproperty.serial >= xw.asked_serial)
            xw.answer_seen = true;
        break;
    case ConfigureNotify: {
        // Moved or sized by the window manager or the user.
        if (framed(h)) {
            xw.follow = true;
            xw.told_w = e.xconfigure.width;
            xw.told_h = e.xconfigure.height;
            xw.told_valid = true;
            break;
        }
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy, xw.xw, RootWindow(dpy, screen_no), 0, 0, &rx, &ry, &child);
        RECT r;
        GetWindowRect(h, &r);
        if (e.xconfigure.width != r.right - r.left || e.xconfigure.height != r.bottom - r.top)
            ZkUserResize(h, e.xconfigure.width, e.xconfigure.height);
        if (ZkWin(h) && (rx != r.left || ry != r.top) && !(GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            SetWindowPos(h, nullptr, rx, ry, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (ZkWin(h)) xwins[h].rect = x_place(h);
        break;
    }
    case UnmapNotify:
        // Iconified by the window manager (it says so in WM_STATE before
        // it unmaps): the window is minimised as by its minimise box.
        if (xw.mapped) {
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            bool iconic = XGetWindowProperty(dpy, xw.xw, wm_state, 0, 2, False, wm_state, &type, &format, &n, &after,
                                             &data) == Success &&
                          data && format == 32 && n >= 1 && ((long*)data)[0] == IconicState;
            if (data) XFree(data);
            if (iconic) {
                xw.mapped = false;
                // The answer to the program's own iconify request may come
                // after the program restored the window: then the next sync
                // maps it again instead of minimising the program anew. So
                // it does with a window that is not to be minimised.
                if (!(xw.iconify_sent && !IsIconic(h)) && !kept_shown(h)) ShowWindow(h, SW_MINIMIZE);
            }
        }
        break;
    case MapNotify:
        // Mapped again from outside (restored from its icon).
        if (!xw.mapped && IsIconic(h)) {
            xw.mapped = true;
            ShowWindow(h, SW_RESTORE);
        }
        break;
    case FocusIn:
        if (e.xfocus.mode == NotifyNormal && GetActiveWindow() != h && IsWindowEnabled(h)) SetActiveWindow(h);
        break;
    case ClientMessage:
        if ((Atom)e.xclient.data.l[0] == wm_delete) {
            // A disabled owner (a modal dialog is open) does not close.
            if (IsWindowEnabled(h)) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
    case KeyPress:
    case KeyRelease:
        key_event(&e.xkey, e.type == KeyPress);
        break;
    case MotionNotify: {
        POINT p = screen_point(e.xmotion.window, e.xmotion.x, e.xmotion.y);
        ZkAutoMouseMove(nullptr, p.x, p.y, 0);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        POINT p = screen_point(e.xbutton.window, e.xbutton.x, e.xbutton.y);
        unsigned b = e.xbutton.button;
        if (b == 4 || b == 5) {
            if (e.type == ButtonPress) ZkAutoWheel(nullptr, p.x, p.y, b == 4 ? 1 : -1, 0);
            break;
        }
        int button = b == 3 ? ZK_RIGHT : b == 2 ? ZK_MIDDLE : ZK_LEFT;
        if (e.type == ButtonPress) {
            if (!IsWindowEnabled(h)) break;
            if (GetActiveWindow() != h) SetActiveWindow(h);
            if (button == ZK_LEFT && !GetCapture() &&
                SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTMENU && menu_bar_click(h, p))
                break;
            ZkAutoMouseMove(nullptr, p.x, p.y, 0);
            ZkAutoMouseDown(nullptr, p.x, p.y, button, 0);
        } else {
            ZkAutoMouseUp(nullptr, p.x, p.y, button, 0);
        }
        break;
    }
    }
}

// A request that failed (a window another client destroyed, say) is
// reported, not fatal.
int x_error(Display* d, XErrorEvent* e)
{
    char text[256] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "zelko: X request %d failed: %s\n", e->request_code, text);
    return 0;
}

void pump_events(void)
{
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        handle(e);
    }
    // What a window manager did is taken in once its events are all read.
    std::vector<HWND> moved;
    for (auto& e : xwins)
        if (e.second.follow) moved.push_back(e.first);
    for (HWND h : moved) {
        auto it = xwins.find(h);
        if (it != xwins.end() && ZkWin(h)) follow(h, it->second);
    }
}

}  // namespace

bool ZkX11Active(void) { return active; }

bool ZkStartX11(void)
{
    if (active) return true;
    const char* headless = std::getenv("ZELKO_HEADLESS");
    if ((headless && std::strcmp(headless, "1") == 0) || !std::getenv("DISPLAY")) return false;
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        // Said once, so a run that was meant to show windows is not
        // silently headless.
        std::fprintf(stderr, "zelko: cannot open display %s: running without windows\n", std::getenv("DISPLAY"));
        return false;
    }
    screen_no = DefaultScreen(dpy);
    visual = DefaultVisual(dpy, screen_no);
    depth = DefaultDepth(dpy, screen_no);
    // Pictures are 0x00RRGGBB words: the display must take them as they are.
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF || ImageByteOrder(dpy) != LSBFirst) {
        std::fprintf(stderr, "zelko: display %s is not a 24-bit true-colour display: running without windows\n",
                     std::getenv("DISPLAY"));
        XCloseDisplay(dpy);
        dpy = nullptr;
        return false;
    }
    gc = XCreateGC(dpy, RootWindow(dpy, screen_no), 0, nullptr);
    XSetErrorHandler(x_error);
    wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    wm_state = XInternAtom(dpy, "WM_STATE", False);
    a_clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    a_targets = XInternAtom(dpy, "TARGETS", False);
    a_utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    a_text = XInternAtom(dpy, "TEXT", False);
    a_bmp = XInternAtom(dpy, "image/bmp", False);
    a_prop = XInternAtom(dpy, "ZELKO_SELECTION", False);
    a_net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    a_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    a_wm_type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    a_net_state = XInternAtom(dpy, "_NET_WM_STATE", False);
    a_motif_hints = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    a_extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    a_workarea = XInternAtom(dpy, "_NET_WORKAREA", False);
    a_desktop = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
    a_check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    a_supported = XInternAtom(dpy, "_NET_SUPPORTED", False);
    a_request_extents = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    t_normal = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    t_dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    t_popup_menu = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    t_tooltip = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    t_combo = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_COMBO", False);
    st_modal = XInternAtom(dpy, "_NET_WM_STATE_MODAL", False);
    st_max_v = XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    st_max_h = XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    sel_window = XCreateWindow(dpy, RootWindow(dpy, screen_no), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                               nullptr);
    if (!std::getenv("ZELKO_SCREEN"))
        ZkSetScreenSize(DisplayWidth(dpy, screen_no), DisplayHeight(dpy, screen_no));
    // A window manager is looked for once now, and again when one comes or
    // goes (the root's check property changes).
    // Changes of the stacking order come too (SubstructureNotify), for the
    // windows placed among the manager's frames.
    XSelectInput(dpy, RootWindow(dpy, screen_no), PropertyChangeMask | SubstructureNotifyMask);
    managed = manager_check();
    if (managed) ZkSetManagerFrames(true, typical_frame());
    read_work_area();
    // Real time; standard input is not read while windows are real.
    ZkSetMode(ZK_MODE_TERMINAL);
    active = true;
    return true;
}

void ZkStopX11(void)
{
    if (!active) return;
    for (auto& e : xwins) XDestroyWindow(dpy, e.second.xw);
    xwins.clear();
    if (managed) ZkSetManagerFrames(false, RECT{0, 0, 0, 0});
    managed = false;
    wm_check_window = 0;
    stacking.clear();
    focused_top = nullptr;
    grabbed = 0;
    for (auto& c : cursors) XFreeCursor(dpy, c.second);
    cursors.clear();
    XDestroyWindow(dpy, sel_window);
    XFreeGC(dpy, gc);
    XCloseDisplay(dpy);
    dpy = nullptr;
    active = false;
}

bool ZkX11Wait(void)
{
    if (!active) return false;
    pump_events();
    sync_windows();
    if (XPending(dpy)) return true;
    uint64_t due = 0;
    int timeout = -1;
    if (ZkNextTimerDue(&due)) {
        uint64_t now = ZkNow();
        timeout = due <= now ? 0 : (int)std::min<uint64_t>(due - now, 1000);
    }
    if (timeout != 0) {
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, timeout);
    }
    pump_events();
    return true;
}

bool ZkX11Sync(void)
{
    if (!active) return false;
    pump_events();
    sync_windows();
    XSync(dpy, False);
    bool any = XPending(dpy) > 0;
    pump_events();
    return any;
}

void ZkX11SurfaceChanged(HWND top, const RECT* r)
{
    if (!active) return;
    auto it = xwins.find(top);
    if (it == xwins.end()) return;
    it->second.dirty = true;
    it->second.dirty_rect = unite(it->second.dirty_rect, r ? *r : picture_rect(top));
}

bool ZkX11ForeignClipboard(std::string* text, std::vector<uint8_t>* dib)
{
    if (!active) return false;
    Window owner = XGetSelectionOwner(dpy, a_clipboard);
    if (owner == None || owner == sel_window) return false;
    std::vector<uint8_t> bytes;
    bool silent = false;
    // UTF8_STRING is the usual answer; STRING is Latin-1 already.
    if (fetch_selection(a_utf8, &bytes, &silent))
        *text = utf8_to_latin1(std::string(bytes.begin(), bytes.end()));
    else if (fetch_selection(XA_STRING, &bytes, &silent))
        text->assign(bytes.begin(), bytes.end());
    // The program's text is a C string: it ends at a zero byte.
    text->resize(strnlen(text->c_str(), text->size()));
    // A picture of another program is read as a file would be: checked,
    // and handed on in 8 or 24 bits, the depths the program takes.
    bytes.clear();
    if (fetch_selection(XInternAtom(dpy, "image/png", False), &bytes, &silent) ||
        fetch_selection(a_bmp, &bytes, &silent)) {
        HGLOBAL g = ZkImageDecode(bytes.data(), bytes.size(), nullptr, 0);
        if (g) {
            const uint8_t* p = (const uint8_t*)GlobalLock(g);
            dib->assign(p, p + GlobalSize(g));
            GlobalUnlock(g);
            GlobalFree(g);
        }
    }
    return !text->empty() || !dib->empty();
}

void ZkX11ClaimClipboard(void)
{
    if (!active) return;
    XSetSelectionOwner(dpy, a_clipboard, sel_window, CurrentTime);
    XFlush(dpy);
}

UINT ZkX11TrackPopupMenu(HMENU menu, int x, int y, HWND owner)
{
    if (!active) return 0;
    sync_windows();
    return run_popup(menu, x, y, owner);
}

#else

bool ZkX11Active(void) { return false; }
bool ZkStartX11(void) { return false; }
void ZkStopX11(void) {}
bool ZkX11Wait(void) { return false; }
bool ZkX11Sync(void) { return false; }
void ZkX11SurfaceChanged(HWND, const RECT*) {}
UINT ZkX11TrackPopupMenu(HMENU, int, int, HWND) { return 0; }
bool ZkX11ForeignClipboard(std::string*, std::vector<uint8_t>*) { return false; }
void ZkX11ClaimClipboard(void) {}

#endif

// backend_x11.cpp: real windows on an X display. Each visible top-level
// window is an X window showing its whole picture (frame, caption and menu
// bar drawn by the window part, the titles and menu texts written over
// them here); child windows are parts of that picture. X input becomes the
// same messages the headless devices post: mouse through the same routing
// (capture, frame hits, double clicks), keys as virtual-key codes with the
// typed character. Time is real. Menus, pop-up menus and message boxes are
// real windows. Without a display, or with ZELKO_HEADLESS=1, nothing here
// is used.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <poll.h>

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

struct XWin {
    Window xw;
    RECT rect;        // screen rectangle last given to X
    std::string title;
    bool mapped;
    bool dirty;
    RECT dirty_rect;  // window (picture) coordinates
    Cursor cursor;
    RECT caret;       // where the caret was drawn (picture coordinates), empty when none
};

std::map<HWND, XWin> xwins;
std::map<unsigned, Cursor> cursors;  // by cursor-font shape
std::vector<Window> stacking;         // the X windows' order last given, top first
HWND focused_top;                     // the top-level window last given the X focus
Window grabbed;                       // the X window holding the pointer for a capture, or 0

const int menu_h = 20;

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
    XImage* img = XCreateImage(dpy, visual, (unsigned)depth, ZPixmap, 0, (char*)s.pixels, (unsigned)s.width,
                               (unsigned)s.height, 32, s.width * 4);
    if (!img) return;
    XPutImage(dpy, xw.xw, gc, img, r.left, r.top, r.left, r.top, (unsigned)(r.right - r.left),
              (unsigned)(r.bottom - r.top));
    img->data = nullptr;  // the pixels stay the window's
    XDestroyImage(img);
    // The caption's title and the menu bar's texts.
    RECT c = ZkClientInWindow(w);
    XSetForeground(dpy, gc, 0xFFFFFF);
    if ((w->style & WS_CAPTION) == WS_CAPTION && r.top < c.left + 20) {
        std::string t = title_of(h);
        XDrawString(dpy, xw.xw, gc, c.left + 6, c.left + 15, t.c_str(), (int)t.size());
    }
    if (w->menu && r.top < c.top) {
        XSetForeground(dpy, gc, 0x000000);
        for (const BarItem& b : bar_items(h))
            XDrawString(dpy, xw.xw, gc, b.x0 + 6, c.top - 6, b.text.c_str(), (int)b.text.size());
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
    return cur ? XC_crosshair : XC_left_ptr;  // the program's own cursors have no picture here
}

// Brings the X windows in line with the top-level windows: created,
// moved, titled, shown or hidden, destroyed; then presents what changed.
void sync(void)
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
        RECT r;
        GetWindowRect(h, &r);
        int ww = std::max<LONG>(1, r.right - r.left), wh = std::max<LONG>(1, r.bottom - r.top);
        auto it = xwins.find(h);
        if (it == xwins.end()) {
            if (!visible) continue;
            XSetWindowAttributes a = {};
            a.background_pixel = 0xC0C0C0;
            a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | StructureNotifyMask | FocusChangeMask;
            // Pop-ups without a caption (lists of combo boxes, tool windows)
            // are placed by us, not by a window manager.
            a.override_redirect = (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION;
            Window xw = XCreateWindow(dpy, RootWindow(dpy, screen_no), r.left, r.top, (unsigned)ww, (unsigned)wh, 0,
                                      depth, InputOutput, visual, CWBackPixel | CWEventMask | CWOverrideRedirect, &a);
            XSetWMProtocols(dpy, xw, &wm_delete, 1);
            XSizeHints hints = {};
            hints.flags = PPosition | USPosition;
            hints.x = r.left;
            hints.y = r.top;
            XSetWMNormalHints(dpy, xw, &hints);
            if (ZkWin(GetWindow(h, GW_OWNER))) {
                auto o = xwins.find(GetWindow(h, GW_OWNER));
                if (o != xwins.end()) XSetTransientForHint(dpy, xw, o->second.xw);
            }
            XWin x = {xw, r, "", false, true, RECT{0, 0, ww, wh}, 0, RECT{0, 0, 0, 0}};
            it = xwins.emplace(h, x).first;
        }
        XWin& x = it->second;
        std::string title = title_of(h);
        if (title != x.title) {
            XStoreName(dpy, x.xw, title.c_str());
            x.title = title;
            x.dirty = true;
            x.dirty_rect = unite(x.dirty_rect, RECT{0, 0, ww, 24});
        }
        if (std::memcmp(&r, &x.rect, sizeof r) != 0) {
            XMoveResizeWindow(dpy, x.xw, r.left, r.top, (unsigned)ww, (unsigned)wh);
            x.rect = r;
            x.dirty = true;
            x.dirty_rect = RECT{0, 0, ww, wh};
        }
        if (visible && !x.mapped) {
            XMapRaised(dpy, x.xw);
            x.mapped = true;
            x.dirty = true;
            x.dirty_rect = RECT{0, 0, ww, wh};
        } else if (!visible && x.mapped) {
            XUnmapWindow(dpy, x.xw);
            x.mapped = false;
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
                XSetForeground(dpy, gc, 0x000000);
                XFillRectangle(dpy, x.xw, gc, caret.left, caret.top, (unsigned)(caret.right - caret.left),
                               (unsigned)(caret.bottom - caret.top));
            }
        }
    }
    // The X windows stack as the windows do; the active one has the
    // keyboard (once it can be seen).
    std::vector<Window> order;
    for (HWND t : tops) {
        auto it = xwins.find(t);
        if (it != xwins.end() && it->second.mapped) order.push_back(it->second.xw);
    }
    if (order != stacking && !order.empty()) {
        XRestackWindows(dpy, order.data(), (int)order.size());
        stacking = order;
    }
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
        {XK_Return, VK_RETURN},   {XK_KP_Enter, VK_RETURN}, {XK_BackSpace, VK_BACK},   {XK_Tab, VK_TAB},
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

// Shows menu at a screen point as an X pop-up and lets the user choose;
// returns the chosen command id, 0 for none.
UINT run_popup(HMENU menu, int x, int y, HWND owner)
{
    if (owner) SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)menu, 0);
    std::vector<MenuLine> lines;
    XFontStruct* f = XQueryFont(dpy, XGContextFromGC(gc));
    int width = 80, top = 2;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MenuLine l = {};
        l.flags = GetMenuState(menu, (UINT)i, MF_BYPOSITION);
        l.id = GetMenuItemID(menu, i);
        l.sub = GetSubMenu(menu, i);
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
    while (!done) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.xany.window != pw && e.type == Expose) {
            HWND h = hwnd_of(e.xany.window);
            auto it = xwins.find(h);
            if (it != xwins.end()) {
                it->second.dirty_rect = RECT{0, 0, it->second.rect.right - it->second.rect.left,
                                             it->second.rect.bottom - it->second.rect.top};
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
            int i = mx >= 0 && mx < width ? line_at(my) : -1;
            if (i != hot) {
                hot = i;
                if (drawn) draw();
            }
            break;
        }
        case ButtonRelease:
        case ButtonPress: {
            int bx = e.xbutton.x_root - ox, by = e.xbutton.y_root - oy;
            bool inside = bx >= 0 && bx < width && by >= 0 && by < height;
            if (!inside) {
                if (e.type == ButtonPress) done = true;
                break;
            }
            if (e.type == ButtonPress) break;
            int i = line_at(by);
            if (i < 0) break;
            const MenuLine& l = lines[(size_t)i];
            if (l.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) break;
            if (l.sub) {
                XUngrabPointer(dpy, CurrentTime);
                chosen = run_popup(l.sub, x + width - 4, y + l.y0, owner);
                done = true;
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
                if (l.sub) chosen = run_popup(l.sub, x + width - 4, y + l.y0, owner);
                else if (!(l.flags & (MF_GRAYED | MF_DISABLED))) chosen = l.id;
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
    return POINT{r.left + x, r.top + y};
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
    case Expose:
        xw.dirty = true;
        xw.dirty_rect = unite(xw.dirty_rect, RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                                  e.xexpose.y + e.xexpose.height});
        break;
    case ConfigureNotify: {
        // Moved or sized by the window manager or the user.
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy, xw.xw, RootWindow(dpy, screen_no), 0, 0, &rx, &ry, &child);
        RECT r;
        GetWindowRect(h, &r);
        if (e.xconfigure.width != r.right - r.left || e.xconfigure.height != r.bottom - r.top)
            ZkUserResize(h, e.xconfigure.width, e.xconfigure.height);
        if (ZkWin(h) && (rx != r.left || ry != r.top) && !(GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            SetWindowPos(h, nullptr, rx, ry, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (ZkWin(h)) GetWindowRect(h, &xwins[h].rect);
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
                ShowWindow(h, SW_MINIMIZE);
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
    sel_window = XCreateWindow(dpy, RootWindow(dpy, screen_no), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                               nullptr);
    if (!std::getenv("ZELKO_SCREEN"))
        ZkSetScreenSize(DisplayWidth(dpy, screen_no), DisplayHeight(dpy, screen_no));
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
    sync();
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
    sync();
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
    RECT all = {0, 0, it->second.rect.right - it->second.rect.left, it->second.rect.bottom - it->second.rect.top};
    it->second.dirty_rect = unite(it->second.dirty_rect, r ? *r : all);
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
    sync();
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

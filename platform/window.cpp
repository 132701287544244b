// window.cpp: window classes and windows: creation and destruction, the
// parent/child tree and z-order, positions and sizes with their frames,
// show states and placement, painting and update rectangles, extra bytes,
// activation, focus and scroll-bar state. Each top-level window owns the
// picture its children draw into.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>

#include "platform/gdi.h"
#include "platform/winpriv.h"

// Held by pointer so a ZkClass keeps its address while the vector grows: windows point at it
// through cls, and its own wc points into its name strings. Entries leave only in ZkResetWindows;
// UnregisterClass just makes one impossible to find.
static std::vector<std::unique_ptr<ZkClass>> classes;
// Every window record ever made since the last reset: a destroyed window's
// record stays so that its stale handle is never taken for a new window.
static std::vector<std::unique_ptr<ZkWindow>> records;
// A handle is simply the address of its record. ZkWin looks the address up here before reading
// through it, so an arbitrary or outdated value is rejected without being dereferenced.
static std::unordered_set<const ZkWindow*> known;
static std::vector<HWND> top_levels;      // z-order, top first
// DestroyWindow does not take entries out of this list, so a reader has to pass each handle
// through ZkWin, as ZkMainWindow does.
static std::vector<HWND> creation_order;  // top-level windows as created
// Only the address matters: it is the desktop's handle. It is not entered in known, so ZkWin
// answers null for it, and functions that accept the desktop compare against this address before
// they call ZkWin.
static ZkWindow desktop_record;
// This handle, the focus and the capture may briefly name a window that is gone. The getters test
// them with ZkWin before handing them out, and code that sends messages to them has to do the
// same.
static HWND active_window;
static HWND focus_window;
static HWND capture_window;
static int screen_w = 1280, screen_h = 1024;
// The rectangle a maximised top-level window fills, and the source of the default maximum size.
// ZkSetScreenSize sets it back to the whole screen, so a narrower area must be set after the
// screen size, not before.
static RECT work_area = {0, 0, 1280, 1024};
// A window manager frames the managed windows (real windows under one).
static bool wm_frames;
// Stands in for a manager frame that is not known yet: new windows start with it, and
// AdjustWindowRectEx, which has no window to ask, uses it directly.
static RECT wm_typical;
static int default_pos_count;
// ZkResetWindows leaves this counter running, so an atom kept from before a reset does not match a
// class registered soon after it.
static ATOM next_atom = 0xC000;

// 16 << 20 is 16,777,216 pixels, which at four bytes a pixel makes 64 MiB for one window's
// picture.
static const int64_t max_picture_pixels = 16 << 20;
// Layout, painting, hit testing and GetSystemMetrics all read these same values. Changing one
// moves client areas and the reported metrics together, whereas a literal put in one place would
// let them drift apart.
static const int caption_h = 20, menu_h = 20, frame_w = 4, dlgframe_w = 3, scroll_w = 16;

// Null becomes the empty string. The cast to unsigned char is needed because std::tolower is
// undefined for the negative values that plain char can give to bytes above 127.
static std::string lower(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r) c = (char)std::tolower((unsigned char)c);
    return r;
}

// The gate nearly every entry point goes through. Any SendMessage can run program code that
// destroys the window, so callers repeat this test after each message before touching it again.
// The alive flag falls only after WM_NCDESTROY has been delivered, so a window still passes while
// its destroy messages are handled.
ZkWindow* ZkWin(HWND hwnd)
{
    ZkWindow* w = (ZkWindow*)hwnd;
    if (!w || w == &desktop_record || !known.count(w)) return nullptr;
    return w->alive ? w : nullptr;
}

// The window record for hwnd even while it is being destroyed (its
// WM_DESTROY and WM_NCDESTROY still reach it).
static ZkWindow* win_any(HWND hwnd)
{
    ZkWindow* w = (ZkWindow*)hwnd;
    if (!w || w == &desktop_record || !known.count(w)) return nullptr;
    return (w->alive || w->destroying) ? w : nullptr;
}

// Only WS_CHILD links are followed, so an owned popup is its own top-level window and its owner is
// not considered. Null in gives null out.
ZkWindow* ZkTopLevelOf(ZkWindow* w)
{
    while (w && (w->style & WS_CHILD) && w->parent) w = (ZkWindow*)w->parent;
    return w;
}

int ZkScreenWidth(void) { return screen_w; }
int ZkScreenHeight(void) { return screen_h; }

// Sizes outside 64 to 16384 on either axis are ignored without notice. Existing windows keep their
// rectangles, since nothing is sent to them here.
void ZkSetScreenSize(int w, int h)
{
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return;
    screen_w = w;
    screen_h = h;
    work_area = RECT{0, 0, w, h};
}

const std::vector<HWND>& ZkTopLevelWindows(void) { return top_levels; }

// The oldest top-level window still alive. Raising or activating other windows does not change the
// answer, because creation order is searched rather than z-order.
HWND ZkMainWindow(void)
{
    for (HWND h : creation_order)
        if (ZkWin(h)) return h;
    return nullptr;
}

static int rw(const RECT& r) { return r.right - r.left; }
static int rh(const RECT& r) { return r.bottom - r.top; }

static RECT make_rect(int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

// Rectangles are half open: right and bottom lie just outside. Reversed edges therefore count as
// empty as well as equal ones.
static bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

static RECT intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Disjoint inputs would leave reversed edges, so they are normalised to zeros. For example
    // columns 0..10 and 10..20 only touch, and the result is {0,0,0,0} and not a zero-width strip
    // at 10.
    if (rect_empty(r)) r = make_rect(0, 0, 0, 0);
    return r;
}

// Gives the bounding box, which may cover ground neither input had: {0,0,10,10} and {20,20,30,30}
// give {0,0,30,30}. An empty input is passed over, since its coordinates would otherwise stretch
// the box.
static RECT unite(const RECT& a, const RECT& b)
{
    if (rect_empty(a)) return b;
    if (rect_empty(b)) return a;
    return make_rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom));
}

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask has to be compared.
// A popup with just WS_BORDER has one of them and stays unmanaged, while a popup with a full
// caption is managed.
bool ZkManagedStyle(DWORD style)
{
    return !(style & WS_CHILD) && !((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION);
}

static bool manager_framed(DWORD style) { return wm_frames && ZkManagedStyle(style); }

// Frame widths of a style: left/right/bottom border and the caption and
// menu above the client area. Under a window manager the frame is the
// manager's (of window w, or a typical one) and only the menu bar is ours.
static void frame_of(const ZkWindow* w, DWORD style, DWORD ex_style, bool menu, RECT* f)
{
    // The style's border bits add nothing here, as the manager's widths already stand for them;
    // the client edge and the menu still lie inside. With a manager frame of {4,24,4,4}, a client
    // edge and a menu the result is {6,46,6,6}, the top being 24 + 2 + 20.
    if (manager_framed(style)) {
        RECT m = w ? w->wm_frame : wm_typical;
        int e = (ex_style & WS_EX_CLIENTEDGE) ? 2 : 0;
        *f = make_rect(m.left + e, m.top + e + (menu ? menu_h : 0), m.right + e, m.bottom + e);
        return;
    }
    // The widest border wins: thick frame, then dialog frame, then thin line. A caption without
    // WS_THICKFRAME gets 3 pixels, since WS_CAPTION contains WS_DLGFRAME. A thick frame with
    // caption and menu gives left, right and bottom 4 and top 4 + 20 + 20 = 44.
    int b = 0;
    if (style & WS_THICKFRAME)
        b = frame_w;
    else if (style & WS_DLGFRAME)
        b = dlgframe_w;
    else if (style & WS_BORDER)
        b = 1;
    if (ex_style & WS_EX_CLIENTEDGE) b += 2;
    int top = b;
    if ((style & WS_CAPTION) == WS_CAPTION) top += caption_h;
    if (menu && !(style & WS_CHILD)) top += menu_h;
    *f = make_rect(b, top, b, b);
}

// The client area in window coordinates, measured from the window's own top-left corner; scroll
// bars are taken from its right and bottom. A 200 by 100 window with thick frame, caption and
// vertical bar has the frame {4,24,4,4} and so the client {4,24,180,96}. Painting, hit testing and
// coordinate mapping all start from this result.
RECT ZkClientInWindow(const ZkWindow* w)
{
    RECT f;
    frame_of(w, w->style, w->ex_style, w->menu != nullptr, &f);
    RECT r = make_rect(f.left, f.top, rw(w->rect) - f.right, rh(w->rect) - f.bottom);
    if (w->style & WS_VSCROLL) r.right -= scroll_w;
    if (w->style & WS_HSCROLL) r.bottom -= scroll_w;
    // A minimised window has an empty client area at its usual corner, and because of that
    // InvalidateRect records nothing for it.
    if (w->show_state == ZK_SHOW_MIN) r = make_rect(r.left, r.top, r.left, r.top);
    // A window smaller than its own frame would give reversed edges; they are closed up so that
    // widths and heights taken from the result are not negative.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Screen position of the window rectangle's top-left corner.
static POINT window_origin(const ZkWindow* w)
{
    // A child's rectangle is relative to its parent's client area, so this function and
    // ZkClientOrigin call each other up the tree until a top-level window ends the climb. A window
    // at (100,100) with client inset (4,24) and a child at (10,10) puts that child at (114,134).
    POINT p = {w->rect.left, w->rect.top};
    if ((w->style & WS_CHILD) && w->parent) {
        POINT o = ZkClientOrigin((ZkWindow*)w->parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

POINT ZkClientOrigin(const ZkWindow* w)
{
    if (w == &desktop_record) return POINT{0, 0};
    POINT p = window_origin(w);
    RECT c = ZkClientInWindow(w);
    p.x += c.left;
    p.y += c.top;
    return p;
}

// True when the window and every parent up to its top-level window have WS_VISIBLE. Owners are not
// examined. A child whose parent link is null runs off the end with w null and counts as not
// visible.
static bool visible_chain(const ZkWindow* w)
{
    for (; w; w = (w->style & WS_CHILD) ? (ZkWindow*)w->parent : nullptr) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD)) break;
    }
    return w != nullptr;
}

// ---- the picture of a top-level window ----

static COLORREF frame_colour(const ZkWindow* w)
{
    // Picture pixels hold red in the high byte, whereas a COLORREF made by RGB holds it in the low
    // one. The active value is the same colour paint_child_frame writes as RGB(0xA0, 0x60, 0x20),
    // so the two notations must not be swapped.
    return w == (ZkWindow*)active_window ? 0x00A06020u : 0x00808080u;  // 0x00RRGGBB
}

// Only pixels of another colour are written: a frame painted again (on
// every activation, title or menu change) mostly finds its bands as they
// were, and its side bands cross every row of the picture, so writing
// them all would touch each page of it; a picture shared with a forked
// copy of the program would then be copied whole.
static void fill_surface(ZkSurface* s, RECT r, uint32_t px)
{
    // The picture can be smaller than the window, as size_surface caps it and keeps the old one
    // when memory runs out. Clipping to the picture keeps the row pointers in range; an empty
    // result makes both loops run zero times.
    r = intersect(r, make_rect(0, 0, s->width, s->height));
    for (int y = r.top; y < r.bottom; ++y)
        for (uint32_t *p = s->pixels + (size_t)y * s->width + r.left, *end = p + (r.right - r.left); p < end; ++p)
            if (*p != px) *p = px;
}

// The title in a caption band (window coordinates), white on the active
// colour, light grey on the inactive one, cut at the band's end.
static void draw_caption_text(ZkWindow* w, RECT band, bool active)
{
    // A caller without a caption passes an empty band, so it need not test for one itself.
    if (w->title.empty() || rect_empty(band)) return;
    HDC dc = GetWindowDC((HWND)w);
    if (!dc) return;
    IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, active ? RGB(255, 255, 255) : RGB(0xD8, 0xD8, 0xD8));
    // Four pixels in from the left and centred vertically: in a 20-pixel band a font 14 high
    // starts 3 rows down. A font taller than the band gives a negative offset, and the clip above
    // cuts what sticks out.
    TextOut(dc, band.left + 4, band.top + (rh(band) - tm.tmHeight) / 2, w->title.c_str(),
            (int)w->title.size());
    // The earlier font has to be back in the device context before it is released; a stock font
    // selected in it must not be left behind.
    SelectObject(dc, old);
    ReleaseDC((HWND)w, dc);
}

// A child's frame in its top-level window's picture: border bands and,
// with a caption, the caption band in the colour WM_NCACTIVATE last set,
// with the title.
static void paint_child_frame(ZkWindow* w)
{
    RECT f;
    // The menu flag is false because a child has no menu bar: the menu argument given at its
    // creation is kept as its id.
    frame_of(w, w->style, w->ex_style, false, &f);
    if (f.left <= 0 && f.top <= 0 && f.right <= 0 && f.bottom <= 0) return;
    HDC dc = GetWindowDC((HWND)w);
    if (!dc) return;
    const int W = rw(w->rect), H = rh(w->rect);
    HBRUSH border = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    // The top band takes the full width, the side bands start below it, and the bottom band fits
    // between them, so the corners are painted once. The caption area is first filled as part of
    // the top band and then painted over below.
    for (RECT band : {make_rect(0, 0, W, f.top), make_rect(0, f.top, f.left, H),
                      make_rect(W - f.right, f.top, W, H), make_rect(f.left, H - f.bottom, W - f.right, H)})
        if (!rect_empty(band)) FillRect(dc, &band, border);
    DeleteObject(border);
    RECT band = make_rect(0, 0, 0, 0);
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int b = f.left;
        // The caption is the last caption_h rows above the client area. With a 4-pixel border
        // f.top is 24, so the band runs from row 4 to row 24.
        band = make_rect(b, f.top - caption_h, W - f.right, f.top);
        COLORREF c = w->nc_active ? RGB(0xA0, 0x60, 0x20) : RGB(0x80, 0x80, 0x80);
        HBRUSH caption = CreateSolidBrush(c);
        FillRect(dc, &band, caption);
        DeleteObject(caption);
    }
    // This context is given back before draw_caption_text obtains its own, and the title must
    // follow the fills or the caption brush would cover it.
    ReleaseDC((HWND)w, dc);
    draw_caption_text(w, band, w->nc_active);
    ZkDrawScrollBars((HWND)w);
}

// Draws the frame, caption and menu bar of a window: plain bands, enough
// to tell the parts of a screenshot apart, and the title in the caption.
static void paint_frame(ZkWindow* w)
{
    if (w->style & WS_CHILD) {
        paint_child_frame(w);
        return;
    }
    // A hidden window's frame is painted when it shows again, as its
    // client area is.
    if (!w->surface.pixels || !(w->style & WS_VISIBLE)) return;
    ZkSurface* s = &w->surface;
    // The picture begins at the window's top-left corner, so these window coordinates serve
    // directly as picture coordinates. The right and bottom edges come from the picture's size,
    // which may differ from the window's.
    RECT c = ZkClientInWindow(w);
    RECT all = make_rect(0, 0, s->width, s->height);
    for (const RECT& band : {make_rect(0, 0, all.right, c.top), make_rect(0, c.top, c.left, all.bottom),
                             make_rect(c.right, c.top, all.right, all.bottom),
                             make_rect(c.left, c.bottom, c.right, all.bottom)})
        ZkMakePendingCopies((HWND)w, &band);
    // Waiting copies that touch the frame bands were made just above. Left waiting, they would be
    // written later, over the bands about to be painted.
    RECT f;
    frame_of(w, w->style, w->ex_style, w->menu != nullptr, &f);
    uint32_t border = 0x00C0C0C0u;
    fill_surface(s, make_rect(0, 0, all.right, c.top), border);
    fill_surface(s, make_rect(0, c.top, c.left, all.bottom), border);
    fill_surface(s, make_rect(c.right, c.top, all.right, all.bottom), border);
    fill_surface(s, make_rect(c.left, c.bottom, c.right, all.bottom), border);
    RECT caption = make_rect(0, 0, 0, 0);
    // Under a window manager the caption is not drawn here. The rectangle then stays empty and
    // draw_caption_text returns at once.
    if ((w->style & WS_CAPTION) == WS_CAPTION && !manager_framed(w->style)) {
        int b = f.left;
        caption = make_rect(b, b, all.right - b, b + caption_h);
        fill_surface(s, caption, frame_colour(w));
    }
    // The menu strip is the menu_h rows directly above the client area, whichever frame lies over
    // it.
    if (w->menu) {
        int top = c.top - menu_h;
        fill_surface(s, make_rect(f.left, top, all.right - f.right, c.top), 0x00E0E0E0u);
    }
    RECT r = make_rect(0, 0, s->width, s->height);
    ZkSurfaceChanged((HWND)w, &r);
    draw_caption_text(w, caption, w == (ZkWindow*)active_window);
    ZkDrawScrollBars((HWND)w);
}

void ZkPaintFrame(HWND hwnd)
{
    if (ZkWindow* w = ZkWin(hwnd)) paint_frame(w);
}

// ---- paints waiting to be made ----

static int paint_depth;
// Stamps invalidations: InvalidateRect raises it first and stores the result in update_seq, so the
// first stamp is 1 and a larger one is later. Paint order and the limit in paints_before both rest
// on comparing these stamps.
static uint64_t invalidation_count;
static bool paints_may_wait = true;
// While paints are being made, those asked for before this may still be
// made first (all of them when no paint is being made).
static uint64_t paints_before = UINT64_MAX;

// Put on the stack around a WM_PAINT, this limits which other paints may be made from inside it.
// For a window stamped 7 only paints stamped below 7 qualify, so the window cannot be entered
// again for the same request. It must be built before the message goes out, since BeginPaint
// clears has_update.
ZkPaintScope::ZkPaintScope(HWND painting) : outer_before(paints_before)
{
    ZkWindow* w = ZkWin(painting);
    // A window with nothing to update takes the next stamp as its limit, which admits every paint
    // asked for so far and bars those asked for while it draws.
    const uint64_t asked = w && w->has_update ? w->update_seq : invalidation_count + 1;
    // The limit can only go down as scopes nest. A paint started inside another must not reopen
    // paints the outer one has shut out.
    paints_before = std::min(paints_before, asked);
    ++paint_depth;
}

// Restores the limit the constructor saved, which is right only when scopes end in the reverse
// order of their making, as local objects do.
ZkPaintScope::~ZkPaintScope()
{
    --paint_depth;
    paints_before = outer_before;
}

// With an X11 display active this answers 0, and ZkMakePendingPaints then returns without painting
// anything.
int ZkPaintsWait(void) { return paints_may_wait && !ZkX11Active() ? 1 : 0; }

void ZkSetPaintsMayWait(bool wait) { paints_may_wait = wait; }

static bool meets(const RECT& a, const RECT& b);

// The visible window of w's tree invalidated longest ago (and before
// paints_before) whose update area meets r (picture pixels of the top-level
// window `top`; any when r is null), kept in *best unless *best was
// invalidated earlier. Painting in the order of invalidation puts the
// picture together as if each window had been drawn when it changed:
// windows overlapping one another end up with the one changed last on top,
// and a parent's paint, which marks the children it covers, comes before
// theirs.
static void find_waiting_paint(ZkWindow* w, ZkWindow* top, const RECT* r, ZkWindow** best)
{
    // A hidden window conceals its whole subtree. Their updates are kept, not dropped, and are
    // found once it shows again.
    if (!(w->style & WS_VISIBLE)) return;
    if (w->has_update && w->update_seq < paints_before && (!*best || w->update_seq < (*best)->update_seq)) {
        bool hit = !r;
        if (r) {
            // The update area is in client coordinates and r in picture pixels, so it is shifted
            // by the client origin less the picture origin. With the client at (114,134) and the
            // top-level window at (100,100), {0,0,10,10} becomes {14,34,24,44}.
            POINT o = ZkClientOrigin(w), to = window_origin(top);
            RECT u = make_rect(w->update.left + o.x - to.x, w->update.top + o.y - to.y,
                               w->update.right + o.x - to.x, w->update.bottom + o.y - to.y);
            hit = meets(u, *r);
        }
        if (hit) *best = w;
    }
    for (HWND h : w->children)
        if (ZkWindow* k = ZkWin(h)) find_waiting_paint(k, top, r, best);
}

// Paints overdue windows one at a time, oldest request first. With a window it searches the whole
// tree of its top-level window for updates meeting r; without one it searches every top-level
// window and r is ignored. A handle that is given but not alive does nothing, and must not be
// taken for the search of all windows.
void ZkMakePendingPaints(HWND hwnd, const RECT* r)
{
    if (!ZkPaintsWait()) return;
    ZkWindow* w = hwnd ? ZkWin(hwnd) : nullptr;
    if (hwnd && !w) return;
    ZkWindow* last = nullptr;
    uint64_t last_asked = 0;
    int again = 0;
    // The search starts afresh each round because a paint may invalidate, hide or destroy any
    // window. The bound ends the loop even if windows keep invalidating one another.
    for (int guard = 0; guard < 100000; ++guard) {
        ZkWindow* f = nullptr;
        if (w) {
            ZkWindow* top = ZkTopLevelOf(w);
            find_waiting_paint(top, top, r, &f);
        } else {
            for (HWND t : top_levels)
                if (ZkWindow* top = ZkWin(t)) find_waiting_paint(top, top, nullptr, &f);
        }
        if (!f) break;
        // A window that leaves itself invalid is painted once; one whose
        // paint asked for another paint of it is painted again (a few
        // times, so that one asking every time still ends).
        if (f == last && (f->update_seq == last_asked || ++again > 3)) {
            // Dropping the request without painting is what lets the next search find a different
            // window. A window that asks again in each paint is painted four times in a row, and
            // the fifth time it is found it ends here.
            ValidateRect((HWND)f, nullptr);
            continue;
        }
        if (f != last) again = 0;
        last = f;
        // Noted before the message goes out, so that a different stamp found afterwards proves
        // InvalidateRect was called meanwhile, and the same stamp means the window did not
        // validate itself.
        last_asked = f->update_seq;
        ZkPaintScope scope((HWND)f);
        SendMessage((HWND)f, WM_PAINT, 0, 0);
    }
}

// ---- copies waiting to be made ----

static bool meets(const RECT& a, const RECT& b)
{
    // Rectangles that merely share an edge do not meet. Emptiness is not tested: a zero-size
    // rectangle strictly inside the other still counts as meeting it.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Turns the stored 8-bit indices into pixels through the copy's own colour table. Rows and columns
// outside the picture are skipped while the source is still addressed from dst, so nothing shifts:
// with dst.left at -3, column 0 reads index 3 of its row.
static void make_copy(ZkWindow* top, const ZkPendingCopy& c)
{
    ZkSurface* s = &top->surface;
    if (!s->pixels) return;
    const int w = c.dst.right - c.dst.left;
    for (int y = c.dst.top; y < c.dst.bottom; ++y) {
        if (y < 0 || y >= s->height) continue;
        const uint8_t* src = c.index.data() + (size_t)(y - c.dst.top) * w;
        uint32_t* d = s->pixels + (size_t)y * s->width;
        const int x0 = std::max(0, (int)c.dst.left), x1 = std::min(s->width, (int)c.dst.right);
        for (int x = x0; x < x1; ++x) d[x] = c.color[src[x - c.dst.left]];
    }
}

bool ZkMayDeferCopies(void) { return !ZkX11Active(); }

// Reserves a rectangle n, in pixels of the top-level picture, and returns the buffer for its
// colour indices, top row first and *stride bytes apart. The colours are looked up when the copy
// is made, so the caller can fill the buffer after the call. The pointer holds until the waiting
// list next changes. A dead window or an empty n yields null and leaves *stride unset.
uint8_t* ZkDeferCopy(HWND hwnd, const RECT& n, const uint32_t color[256], size_t* stride)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || n.right <= n.left || n.bottom <= n.top) return nullptr;
    ZkWindow* top = ZkTopLevelOf(w);
    auto& list = top->pending;
    const size_t nw = (size_t)(n.right - n.left);
    // A buffer of a copy this one replaces serves again, so a viewport
    // copied after every change allocates nothing.
    std::vector<uint8_t> spare;
    // Waiting copies never overlap one another, so the order in which
    // they are made later does not matter.
    for (size_t i = 0; i < list.size();) {
        ZkPendingCopy& o = list[i];
        const RECT& od = o.dst;
        if (!meets(od, n)) {
            ++i;
            continue;
        }
        // A part of a waiting copy copied again with the same colours (a
        // viewport erasing its feedback) only changes the waiting indices.
        if (n.left >= od.left && n.top >= od.top && n.right <= od.right && n.bottom <= od.bottom &&
            std::memcmp(o.color, color, sizeof o.color) == 0) {
            *stride = (size_t)(od.right - od.left);
            // Points into the middle of the waiting buffer. For a copy at {0,0,100,50} and n at
            // {10,5,20,8} the offset is 5 * 100 + 10 = 510, and the stride stays 100, not the 10
            // of the new width. As n lies inside this copy and waiting copies are disjoint, no
            // other entry needs a look.
            return o.index.data() + (size_t)(n.top - od.top) * *stride + (n.left - od.left);
        }
        if (!(n.left <= od.left && n.top <= od.top && n.right >= od.right && n.bottom >= od.bottom))
            make_copy(top, o);
        else if (o.index.capacity() > spare.capacity())
            spare.swap(o.index);
        // A copy partly covered by n was made just above, because its uncovered part must still
        // appear; one wholly covered gave up only its buffer, the largest being kept. The index
        // stays put since the next entry moves into its place.
        list.erase(list.begin() + (ptrdiff_t)i);
    }
    list.emplace_back();
    ZkPendingCopy& c = list.back();
    c.dst = n;
    std::memcpy(c.color, color, sizeof c.color);
    c.index.swap(spare);
    // Resizing does not clear a buffer taken over from an older copy, so old indices may remain in
    // it. The caller has to write every pixel of n.
    c.index.resize(nw * (size_t)(n.bottom - n.top));
    *stride = nw;
    return c.index.data();
}

// Brings the picture up to date where r lies, or everywhere when r is null; code that reads or
// writes the pixels directly calls this first. A copy that r merely touches is made whole, not in
// part.
void ZkMakePendingCopies(HWND hwnd, const RECT* r)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return;
    ZkWindow* top = ZkTopLevelOf(w);
    auto& list = top->pending;
    for (size_t i = 0; i < list.size();) {
        if (r && !meets(list[i].dst, *r)) {
            ++i;
            continue;
        }
        make_copy(top, list[i]);
        list.erase(list.begin() + (ptrdiff_t)i);
    }
}

static void size_surface(ZkWindow* w)
{
    // A child draws into its top-level window's picture and has none to size.
    if (w->style & WS_CHILD) return;
    // A picture larger than a few screens is cut: nothing beyond it can be
    // seen, and a window of absurd size must not exhaust memory.
    int nw = std::clamp(rw(w->rect), 1, 8192), nh = std::clamp(rh(w->rect), 1, 8192);
    // The height gives way when the area is too large: 8192 by 8192 is cut to 16,777,216 / 8192 =
    // 2048 rows. The width is kept, and at least one row remains.
    if ((int64_t)nw * nh > max_picture_pixels) nh = (int)std::max<int64_t>(1, max_picture_pixels / nw);
    if (w->surface.pixels && nw == w->surface.width && nh == w->surface.height) return;
    // Made into the old picture first, so that the pixels carried over below already contain them.
    ZkMakePendingCopies((HWND)w, nullptr);
    ZkPixelPages px;
    // The new picture starts white, which is what shows in any part the old one does not fill.
    // When allocation fails the old width, height and pixels stay together, which is why drawing
    // code takes its bounds from the surface and not from the window's rectangle.
    if (!px.allocate((size_t)nw * nh, 0x00FFFFFFu)) return;  // the old picture stays
    // Copied row by row because the two pictures have different row lengths. Only the common
    // top-left part survives a resize.
    if (w->surface.pixels) {
        int cw = std::min(nw, w->surface.width), ch = std::min(nh, w->surface.height);
        for (int y = 0; y < ch; ++y)
            std::copy(w->surface.pixels + (size_t)y * w->surface.width,
                      w->surface.pixels + (size_t)y * w->surface.width + cw, px.data() + (size_t)y * nw);
    }
    // After the swap px holds the old pages and frees them on return. The surface fields must be
    // set again at once, since surface.pixels still points into those pages.
    w->pixels.swap(px);
    w->surface.width = nw;
    w->surface.height = nh;
    w->surface.pixels = w->pixels.data();
}

// clip cut to the client areas of a and its ancestors up to its top-level
// window, whose picture origin is at screen point to.
static RECT clip_to_clients(const ZkWindow* a, POINT to, RECT clip)
{
    for (; a; a = (a->style & WS_CHILD) ? (ZkWindow*)a->parent : nullptr) {
        POINT ao = ZkClientOrigin(a);
        RECT c = ZkClientInWindow(a);
        // The client rectangle of each level, moved from screen to picture coordinates. Cutting by
        // every level matters because a child may reach outside its parent, and that parent
        // outside its own.
        RECT ac = make_rect(ao.x - to.x, ao.y - to.y, ao.x - to.x + rw(c), ao.y - to.y + rh(c));
        clip = intersect(clip, ac);
        if (!(a->style & WS_CHILD)) break;
    }
    return clip;
}

static RECT screen_rect_of(const ZkWindow* w);

// The parts of clip (picture pixels of a top-level window whose origin is
// at screen point to) that w leaves alone: its visible children when it
// clips them, and, at w and at each of its ancestors below the top-level
// window that clips its siblings, the visible siblings above it.
static void clip_holes(const ZkWindow* w, POINT to, const RECT& clip, std::vector<RECT>* holes)
{
    holes->clear();
    if (rect_empty(clip)) return;
    // A hole is the whole window rectangle, frame included, cut to clip. Holes may overlap one
    // another, so code that subtracts them must allow for the same pixel being listed twice.
    auto add = [&](const ZkWindow* k) {
        if (!(k->style & WS_VISIBLE)) return;
        RECT ks = screen_rect_of(k);
        RECT r = intersect(make_rect(ks.left - to.x, ks.top - to.y, ks.right - to.x, ks.bottom - to.y), clip);
        if (!rect_empty(r)) holes->push_back(r);
    };
    if (w->style & WS_CLIPCHILDREN)
        for (HWND h : w->children)
            if (const ZkWindow* k = ZkWin(h)) add(k);
    // Other top-level windows make no holes, because each has a picture of its own; the climb
    // therefore ends below the top level.
    for (const ZkWindow* a = w; a->style & WS_CHILD;) {
        const ZkWindow* p = ZkWin(a->parent);
        if (!p) break;
        if (a->style & WS_CLIPSIBLINGS)
            for (HWND h : p->children) {
                // Children are listed top first, so everything before a lies above it and
                // everything after it lies below and cannot cover it.
                if (h == (HWND)a) break;
                if (const ZkWindow* k = ZkWin(h)) add(k);
            }
        a = p;
    }
}

// The picture of w's top-level window and whether w shows in it.
static ZkSurface* picture_of(ZkWindow* w, ZkWindow** top)
{
    *top = ZkTopLevelOf(w);
    // The top-level window is reported in every case, but the picture only when something of w can
    // be seen: none for a window without pixels, hidden anywhere in its chain, or inside a
    // minimised top-level window.
    ZkSurface* s = (*top)->surface.pixels ? &(*top)->surface : nullptr;
    return s && visible_chain(w) && (*top)->show_state != ZK_SHOW_MIN ? s : nullptr;
}

// Where w's client area (or, with frame, its whole window rectangle) lies
// in its top-level picture.
static void window_target(ZkWindow* w, bool frame, ZkTarget* t)
{
    ZkWindow* top;
    ZkSurface* shown = picture_of(w, &top);
    t->surface = top->surface.pixels ? &top->surface : nullptr;
    POINT o = frame ? window_origin(w) : ZkClientOrigin(w), to = window_origin(top);
    t->origin.x = o.x - to.x;
    t->origin.y = o.y - to.y;
    t->clip = make_rect(0, 0, 0, 0);
    t->holes.clear();
    // A window that does not show still gets its surface and origin, but the empty clip lets
    // nothing be drawn.
    if (!shown) return;
    // A client target is cut by w's own client area and those of its ancestors. A child's frame
    // target is cut by its window rectangle and its ancestors' client areas, since the frame lies
    // outside its own client area. A top-level frame may use the whole picture.
    RECT clip = make_rect(0, 0, shown->width, shown->height);
    if (!frame)
        clip = clip_to_clients(w, to, clip);
    else if (w->style & WS_CHILD)
        clip = clip_to_clients((ZkWindow*)w->parent, to,
                               intersect(clip, make_rect(t->origin.x, t->origin.y, t->origin.x + rw(w->rect),
                                                         t->origin.y + rh(w->rect))));
    t->clip = clip;
    clip_holes(w, to, clip, &t->holes);
}

BOOL ZkGetWindowTarget(HWND hwnd, ZkTarget* t)
{
    if (t && hwnd == (HWND)&desktop_record) {
        // The desktop has no picture of its own: its DC draws nowhere.
        *t = ZkTarget{nullptr, POINT{0, 0}, RECT{0, 0, 0, 0}, {}};
        return TRUE;
    }
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !t) return FALSE;
    window_target(w, false, t);
    return TRUE;
}

BOOL ZkGetWindowFrameTarget(HWND hwnd, ZkTarget* t)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !t) return FALSE;
    window_target(w, true, t);
    return TRUE;
}

void ZkSurfaceChanged(HWND hwnd, const RECT* surface_rect)
{
    // Headless pictures are read directly; a real display presents them.
    ZkWindow* w = ZkWin(hwnd);
    if (w) ZkX11SurfaceChanged((HWND)ZkTopLevelOf(w), surface_rect);
}

// ---- classes ----

static ZkClass* find_class(const char* name, HINSTANCE inst, bool exact_instance)
{
    if (!name) return nullptr;
    // A small integer passed in place of the name is a class atom, and the instance plays no part
    // in matching it. This test must come first, as such a value is no string and must not be
    // read.
    if (IS_INTRESOURCE(name)) {
        for (auto& c : classes)
            if (c->atom == (ATOM)(uintptr_t)name) return c.get();
        return nullptr;
    }
    // Names match without regard to case. A class of the same instance wins; failing that the
    // first one registered under the name is used, unless the caller insists on the instance. So
    // instance B can create windows of A's class and still register its own class by that name.
    std::string n = lower(name);
    ZkClass* any = nullptr;
    for (auto& c : classes)
        if (lower(c->name.c_str()) == n) {
            if (c->wc.hInstance == inst) return c.get();
            if (!any) any = c.get();
        }
    return exact_instance ? nullptr : any;
}

// Returns 0, which is not an atom, for a missing procedure, a null, empty or integer name, extra
// sizes outside 0 to 1024, or a name already registered by the same instance.
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        !wc->lpszClassName[0] || wc->cbWndExtra < 0 || wc->cbWndExtra > 1024 ||
        wc->cbClsExtra < 0 || wc->cbClsExtra > 1024)
        return 0;
    if (find_class(wc->lpszClassName, wc->hInstance, true)) return 0;
    auto c = std::make_unique<ZkClass>();
    // The copied structure still holds the caller's name pointers, which need not outlive the
    // call. They are replaced below with pointers into the class object's own strings, or with the
    // integer again when the menu was named by number.
    c->wc = *wc;
    c->name = wc->lpszClassName;
    c->menu_int = 0;
    if (wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName))
        c->menu_int = (uintptr_t)wc->lpszMenuName;
    else if (wc->lpszMenuName)
        c->menu_name = wc->lpszMenuName;
    c->extra.assign((size_t)wc->cbClsExtra, 0);
    c->windows = 0;
    c->atom = next_atom++;
    c->wc.lpszClassName = c->name.c_str();
    c->wc.lpszMenuName = c->menu_int ? (const char*)c->menu_int
                                     : (c->menu_name.empty() ? nullptr : c->menu_name.c_str());
    classes.push_back(std::move(c));
    return classes.back()->atom;
}

BOOL UnregisterClass(const char* class_name, HINSTANCE instance)
{
    // Only a class of exactly this instance is removed, unlike the lookup for creating a window.
    // It is refused while live windows use it; that count falls in send_ncdestroy, not at the
    // start of DestroyWindow.
    ZkClass* c = find_class(class_name, instance, true);
    if (!c || c->windows > 0) return FALSE;
    // Records of destroyed windows still point at their class: keep the
    // class object alive but unreachable until the next reset.
    c->name = std::string("\x01") + c->name;
    c->atom = 0;
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE instance, const char* class_name, WNDCLASS* wc)
{
    ZkClass* c = find_class(class_name, instance, false);
    if (!c || !wc) return FALSE;
    *wc = c->wc;
    return TRUE;
}

int GetClassName(HWND hwnd, char* buf, int size)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !buf || size <= 0) return 0;
    // One byte is kept for the terminator, so a six-letter name read into a buffer of 4 gives
    // three letters and returns 3. The terminator is not counted in the result.
    int n = std::min((int)w->cls->name.size(), size - 1);
    std::memcpy(buf, w->cls->name.data(), (size_t)n);
    buf[n] = 0;
    return n;
}

// ---- creation and destruction ----

// The limits a top-level window has before its WM_GETMINMAXINFO changes them.
static MINMAXINFO default_minmax(void)
{
    MINMAXINFO mmi = {};
    // On a 1280 by 1024 screen the largest tracked size is 1288 by 1032: a window whose thick
    // frame lies just beyond each screen edge. The smallest, 112 by 27, agrees with what
    // GetSystemMetrics reports.
    mmi.ptMaxSize = POINT{rw(work_area), rh(work_area)};
    mmi.ptMaxTrackSize = POINT{screen_w + 2 * frame_w, screen_h + 2 * frame_w};
    mmi.ptMinTrackSize = POINT{112, 27};
    return mmi;
}

static void invalidate_tree(ZkWindow* w, bool erase)
{
    // Parents are stamped before their children, and a paint goes by stamp, so a parent's
    // background is drawn before the children that lie on it. InvalidateRect sends no messages, so
    // walking the live child list is sound.
    InvalidateRect((HWND)w, nullptr, erase);
    for (HWND c : w->children)
        if (ZkWin(c)) invalidate_tree((ZkWindow*)c, erase);
}

static void send_size_move(ZkWindow* w)
{
    RECT c = ZkClientInWindow(w);
    WPARAM kind = w->show_state == ZK_SHOW_MIN ? SIZE_MINIMIZED
                  : w->show_state == ZK_SHOW_MAX ? SIZE_MAXIMIZED : SIZE_RESTORED;
    HWND h = (HWND)w;
    // WM_SIZE carries the client size and not the window's, packed into 16 bits each. Its handler
    // may destroy the window, hence the test before WM_MOVE.
    SendMessage(h, WM_SIZE, kind, MAKELPARAM(rw(c), rh(c)));
    if (!ZkWin(h)) return;
    // WM_MOVE reports the corner of the client area, for a child in its parent's client
    // coordinates and for a top-level window on the screen.
    POINT o = {w->rect.left + c.left, w->rect.top + c.top};
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
}

HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* title, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param)
{
    // Finds or registers the class, records the window, links it into the tree, then sends
    // WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE before it is shown. The handle must work inside
    // those handlers, so the record and its links are complete before the first message. Null is
    // returned if the class or parent is missing or the window does not survive its own creation.
    ZkClass* cls = find_class(class_name, instance, false);
    if (!cls && ZkRegisterSystemClass(class_name)) cls = find_class(class_name, instance, false);
    if (!cls) return nullptr;
    bool child = (style & WS_CHILD) != 0;
    ZkWindow* pw = nullptr;
    // The desktop as parent is treated as no parent. A child window needs a real one, so WS_CHILD
    // with the desktop fails below.
    if (parent && parent != GetDesktopWindow()) {
        pw = ZkWin(parent);
        if (!pw) return nullptr;
    }
    if (child && !pw) return nullptr;

    auto rec = std::make_unique<ZkWindow>();
    ZkWindow* w = rec.get();
    records.push_back(std::move(rec));
    known.insert(w);
    w->alive = true;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // The window starts hidden and in normal state whatever was asked. ShowWindow applies these
    // bits at the end, after WM_CREATE, so that showing takes its ordinary path with its messages;
    // CREATESTRUCT still carries the style as given.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->ex_style = ex_style;
    if (title && !IS_INTRESOURCE(title)) w->title = title;
    w->instance = instance;
    w->extra.assign((size_t)cls->wc.cbWndExtra, 0);
    w->show_state = ZK_SHOW_NORMAL;
    w->wm_frame = wm_typical;
    w->min_pos = POINT{-1, -1};
    w->max_pos = POINT{-1, -1};
    if (child) {
        w->parent = parent;
        // For a child the menu argument is its numeric id, the value GetDlgItem later searches
        // for.
        w->id = (UINT_PTR)menu;
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    } else {
        // A top-level window is owned by a top-level window: a child given here is replaced by the
        // window that contains it.
        w->owner = pw ? (HWND)ZkTopLevelOf(pw) : nullptr;
        if (menu)
            w->menu = menu;
        else if (cls->wc.lpszMenuName)
            w->menu = LoadMenu(instance, cls->wc.lpszMenuName);
        if (x == CW_USEDEFAULT) {
            // Default positions step diagonally by 26 pixels and start over after eight windows:
            // 0, 26, 52 up to 182, then 0 again. The y given by the caller is ignored as soon as x
            // is CW_USEDEFAULT.
            int k = default_pos_count++ % 8;
            x = y = 26 * k;
        }
        if (width == CW_USEDEFAULT) {
            // Three quarters of the screen: 960 by 768 on the 1280 by 1024 default. As with the
            // position, a default width replaces the height too.
            width = screen_w * 3 / 4;
            height = screen_h * 3 / 4;
        }
    }
    w->rect = make_rect(x, y, x + std::max(0, width), y + std::max(0, height));
    cls->windows++;

    if (child) {
        // The front of the list is the top of the z-order, so a new child starts above its
        // siblings.
        pw->children.insert(pw->children.begin(), (HWND)w);
    } else {
        top_levels.insert(top_levels.begin(), (HWND)w);
        creation_order.push_back((HWND)w);
        MINMAXINFO mmi = default_minmax();
        // Sent for the window's information; the answer is not applied to the rectangle. The
        // limits take effect in track_limits, when the user or the window manager sizes the
        // window.
        SendMessage((HWND)w, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    }
    w->normal_rect = w->rect;
    size_surface(w);
    paint_frame(w);

    CREATESTRUCT cs = {};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = (LONG)style;
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    HWND h = (HWND)w;
    // A zero answer refuses the window. The handler may also have destroyed it already, in which
    // case the DestroyWindow call finds nothing alive and does no harm.
    if (!SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs) || !ZkWin(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    // Here it is -1 that refuses, not 0 as with WM_NCCREATE.
    if (SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1 || !ZkWin(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    send_size_move(w);
    if (!ZkWin(h)) return nullptr;
    if (child && !(ex_style & WS_EX_NOPARENTNOTIFY) && ZkWin(parent))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, (WORD)w->id), (LPARAM)h);
    // One state is applied: maximised goes before minimised and either before plain visible. Each
    // of them shows the window even when WS_VISIBLE was not given.
    if (style & WS_MAXIMIZE)
        ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE)
        ShowWindow(h, SW_SHOWMINIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    // Showing the window sends further messages, any of which may destroy it, so the handle is
    // tested once more before it is returned.
    return ZkWin(h) ? h : nullptr;
}

HWND CreateWindow(const char* class_name, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, menu, instance,
                          param);
}

static bool in_tree(HWND h, ZkWindow* root)
{
    // The root counts as part of its own tree. Owner links are not followed, so a dialog is not
    // inside the window that owns it.
    for (ZkWindow* w = win_any(h); w; w = (w->style & WS_CHILD) ? win_any(w->parent) : nullptr)
        if (w == root) return true;
    return false;
}

static void send_destroy(ZkWindow* w)
{
    // Raised before the message so that a DestroyWindow call from the WM_DESTROY handler returns
    // at once and does not start over.
    w->destroying = true;
    CallWindowProc(w->proc, (HWND)w, WM_DESTROY, 0, 0);
    // WM_DESTROY goes to the parent first and then down the tree. The children are walked from a
    // copy, as a handler may change the list.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        ZkWindow* cw = ZkWin(c);
        if (cw) send_destroy(cw);
    }
}

static void send_ncdestroy(ZkWindow* w)
{
    // The second pass runs the other way: children receive WM_NCDESTROY before their parent, whose
    // record is therefore still whole. Children not marked by send_destroy are passed over.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        ZkWindow* cw = win_any(c);
        if (cw && cw->destroying) send_ncdestroy(cw);
    }
    CallWindowProc(w->proc, (HWND)w, WM_NCDESTROY, 0, 0);
    // From here ZkWin no longer accepts the handle. The record itself remains, stripped of what it
    // owned: the menu, the child list, the pixels and the waiting copies.
    w->destroying = false;
    w->alive = false;
    w->cls->windows--;
    if (w->menu) {
        DestroyMenu(w->menu);
        w->menu = nullptr;
    }
    ZkForgetWindowMessages((HWND)w);
    w->children.clear();
    w->pixels.release();
    // Swapping with an empty vector gives the memory back, where clear would keep its capacity for
    // as long as the record lasts.
    std::vector<ZkPendingCopy>().swap(w->pending);
    w->surface = ZkSurface{};
}

static void activate_next(HWND leaving);

// The steps are ordered so that each handler still finds a working window: owned windows go first,
// then hiding, the notice to the parent, loss of focus and capture, the two destroy passes, and
// last the removal from the lists. A window that disappears during one of the messages counts as
// success.
BOOL DestroyWindow(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || w->destroying) return FALSE;
    // Windows it owns go first.
    std::vector<HWND> owned;
    // Gathered before any is destroyed, because each DestroyWindow call changes top_levels and
    // would upset the walk.
    for (HWND t : top_levels)
        if (ZkWin(t) && ((ZkWindow*)t)->owner == hwnd) owned.push_back(t);
    for (HWND t : owned) DestroyWindow(t);
    if (!ZkWin(hwnd)) return TRUE;

    bool child = (w->style & WS_CHILD) != 0;
    // Hiding first hands the activation or focus to another window while this one can still answer
    // messages.
    if (w->style & WS_VISIBLE) ShowWindow(hwnd, SW_HIDE);
    if (!ZkWin(hwnd)) return TRUE;
    if (child && !(w->ex_style & WS_EX_NOPARENTNOTIFY) && ZkWin(w->parent))
        SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, (WORD)w->id), (LPARAM)hwnd);
    if (!ZkWin(hwnd)) return TRUE;
    // Covers focus anywhere inside the window. The variable is cleared before WM_KILLFOCUS, so a
    // handler asking GetFocus does not see the dying window.
    if (focus_window && in_tree(focus_window, w)) {
        HWND f = focus_window;
        focus_window = nullptr;
        SendMessage(f, WM_KILLFOCUS, 0, 0);
        if (!ZkWin(hwnd)) return TRUE;
    }
    if (capture_window && in_tree(capture_window, w)) capture_window = nullptr;
    send_destroy(w);
    send_ncdestroy(w);
    if (child) {
        ZkWindow* p = win_any(w->parent);
        if (p) p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd),
                                 p->children.end());
    } else {
        top_levels.erase(std::remove(top_levels.begin(), top_levels.end(), hwnd), top_levels.end());
        // Hiding has normally moved the activation already; this is for a window still recorded as
        // active, such as one that was not visible. Its record no longer passes win_any, so
        // activate_next picks by z-order and does not look for the owner.
        if (active_window == hwnd) {
            active_window = nullptr;
            activate_next(hwnd);
        }
    }
    return TRUE;
}

// ---- the window tree ----

BOOL IsWindow(HWND hwnd) { return hwnd == (HWND)&desktop_record || ZkWin(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    return w && visible_chain(w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing is sent when the state would not change. The return value is the earlier disabled
    // state, not success: enabling a disabled window returns TRUE.
    if ((enable != 0) == !was_disabled) return was_disabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else {
        w->style |= WS_DISABLED;
        // A disabled window must not go on receiving input, so focus and capture are taken from
        // its whole subtree before WM_ENABLE tells it.
        if (focus_window && in_tree(focus_window, w)) SetFocus(nullptr);
        if (capture_window && in_tree(capture_window, w)) ReleaseCapture();
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsIconic(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    return w && w->show_state == ZK_SHOW_MIN ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    return w && w->show_state == ZK_SHOW_MAX ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    // Any depth of nesting counts, but a window is not its own child, and a window that is merely
    // owned does not qualify.
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = ZkWin(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return nullptr;
    // For a window that is not a child this is the owner, which may be null.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND hwnd, HWND parent)
{
    ZkWindow* w = ZkWin(hwnd);
    ZkWindow* p = ZkWin(parent);
    // Works for child windows only. A new parent inside w itself is refused, since the link would
    // close a loop and every climb to the top level would run for ever.
    if (!w || !(w->style & WS_CHILD) || !p || in_tree(parent, w)) return nullptr;
    HWND old = w->parent;
    ZkWindow* op = ZkWin(old);
    if (op) op->children.erase(std::remove(op->children.begin(), op->children.end(), hwnd),
                               op->children.end());
    w->parent = parent;
    // The window goes on top of its new siblings. Its rectangle is left as it was, so it now
    // counts from the new parent's client area.
    p->children.insert(p->children.begin(), hwnd);
    invalidate_tree(w, true);
    return old;
}

HWND GetDesktopWindow(void) { return (HWND)&desktop_record; }

HWND GetActiveWindow(void) { return ZkWin(active_window) ? active_window : nullptr; }

HWND GetForegroundWindow(void) { return GetActiveWindow(); }

static void raise_one(HWND hwnd)
{
    auto it = std::find(top_levels.begin(), top_levels.end(), hwnd);
    if (it == top_levels.end()) return;
    top_levels.erase(it);
    // Topmost windows stay above the others.
    auto pos = top_levels.begin();
    // An ordinary window is put below the leading run of topmost ones. With T1, T2, A, B, raising
    // B gives T1, T2, B, A; a topmost window goes straight to the front.
    if (!(((ZkWindow*)hwnd)->ex_style & WS_EX_TOPMOST))
        while (pos != top_levels.end() && ZkWin(*pos) && (((ZkWindow*)*pos)->ex_style & WS_EX_TOPMOST))
            ++pos;
    top_levels.insert(pos, hwnd);
}

// Raises a top-level window; the windows it owns stay above it.
static void raise_top(HWND hwnd)
{
    raise_one(hwnd);
    std::vector<HWND> owned;
    // Owned windows are collected from the bottom up and raised in that order, which keeps their
    // order among themselves. From O1, O2, W, raising W and then O2 and O1 ends at O1, O2, W
    // again. They are gathered first because raising changes the list being walked.
    for (auto it = top_levels.rbegin(); it != top_levels.rend(); ++it)
        if (ZkWin(*it) && ((ZkWindow*)*it)->owner == hwnd) owned.push_back(*it);
    for (HWND o : owned) raise_top(o);
}

// The outgoing window is told first, then the focus is taken if it lies outside the target, then
// the target is raised and told. A child handle stands for its top-level window and null
// deactivates. The window active before is returned; a handle that is not alive changes nothing
// and returns null.
HWND SetActiveWindow(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (w) w = ZkTopLevelOf(w);
    HWND target = (HWND)w;
    HWND old = GetActiveWindow();
    if (hwnd && !w) return nullptr;
    if (old == target) return old;
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        if (ZkWin(old)) paint_frame((ZkWindow*)old);
        if (ZkWin(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), (LPARAM)target);
    }
    active_window = target;
    // Focus already inside the new window stays. Otherwise it is dropped and not placed anywhere:
    // giving it to a window is the work of SetFocus.
    if (focus_window && !(w && in_tree(focus_window, w))) {
        HWND f = focus_window;
        focus_window = nullptr;
        if (ZkWin(f)) SendMessage(f, WM_KILLFOCUS, (WPARAM)target, 0);
    }
    if (w) {
        raise_top(target);
        SendMessage(target, WM_NCACTIVATE, TRUE, 0);
        // Painted after active_window was set above, since the caption takes its colour from that
        // variable.
        if (ZkWin(target)) paint_frame(w);
        if (ZkWin(target))
            SendMessage(target, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(target)), (LPARAM)old);
    }
    return old;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    if (!ZkWin(hwnd)) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

// Puts a child window just below sibling `after` in its parent's z-order:
// at the top for HWND_TOP (or a window that is no sibling), at the bottom
// for HWND_BOTTOM. When its place changes, it and the visible siblings it
// overlaps are drawn again, each showing what the new stack leaves of it.
static void restack_child(ZkWindow* w, HWND after)
{
    ZkWindow* p = ZkWin(w->parent);
    if (!p) return;
    std::vector<HWND>& k = p->children;
    const std::vector<HWND> before = k;
    k.erase(std::remove(k.begin(), k.end(), (HWND)w), k.end());
    auto pos = k.begin();
    // With siblings A, B, C, placing A after C gives B, C, A. A window that is no sibling is not
    // found and leaves the position at the top.
    if (after == HWND_BOTTOM)
        pos = k.end();
    else if (after != HWND_TOP && after != (HWND)w)
        if (auto it = std::find(k.begin(), k.end(), after); it != k.end()) pos = it + 1;
    k.insert(pos, (HWND)w);
    // An unchanged order or a hidden window needs no drawing, so the full list was copied
    // beforehand to compare with.
    if (k == before || !(w->style & WS_VISIBLE)) return;
    const RECT wr = w->rect;
    // Sibling rectangles share the parent's coordinates and can be compared directly. The moved
    // window is invalidated after them and so gets the latest stamps.
    for (HWND h : before)
        if (ZkWindow* o = ZkWin(h); o && o != w && (o->style & WS_VISIBLE) && meets(o->rect, wr))
            invalidate_tree(o, true);
    invalidate_tree(w, true);
}

BOOL BringWindowToTop(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    if (w->style & WS_CHILD) {
        restack_child(w, HWND_TOP);
        return TRUE;
    }
    // Activation raises only a window that was not active already.
    if (IsWindowVisible(hwnd)) SetActiveWindow(hwnd);
    raise_top(hwnd);
    return TRUE;
}

static void activate_next(HWND leaving)
{
    // The owner is preferred when it can be seen and used, so closing a dialog returns to the
    // window it belongs to. Otherwise the highest visible and enabled window is taken, and with
    // none the activation is cleared. The window leaving is excluded by name because a minimised
    // one still has WS_VISIBLE.
    ZkWindow* lw = win_any(leaving);
    HWND owner = lw ? lw->owner : nullptr;
    if (ZkWin(owner) && IsWindowVisible(owner) && IsWindowEnabled(owner)) {
        SetActiveWindow(owner);
        return;
    }
    for (HWND t : top_levels)
        if (t != leaving && IsWindowVisible(t) && IsWindowEnabled(t)) {
            SetActiveWindow(t);
            return;
        }
    SetActiveWindow(nullptr);
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) {
        // The desktop has no record, but its children are the top-level windows, so asking for its
        // first child gives the topmost one.
        if (hwnd == GetDesktopWindow() && relation == GW_CHILD)
            return top_levels.empty() ? nullptr : top_levels.front();
        return nullptr;
    }
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
    // Siblings are the other top-level windows, or for a child those of the same parent. Lists run
    // from top to bottom, so GW_HWNDNEXT goes down the z-order and GW_HWNDPREV up; both give null
    // past the end.
    const std::vector<HWND>* sib = &top_levels;
    if (w->style & WS_CHILD) {
        ZkWindow* p = ZkWin(w->parent);
        if (!p) return nullptr;
        sib = &p->children;
    }
    auto it = std::find(sib->begin(), sib->end(), hwnd);
    if (it == sib->end()) return nullptr;
    switch (relation) {
    case GW_HWNDFIRST: return sib->front();
    case GW_HWNDLAST: return sib->back();
    case GW_HWNDNEXT: return it + 1 == sib->end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == sib->begin() ? nullptr : *(it - 1);
    }
    return nullptr;
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) return top_levels.empty() ? nullptr : top_levels.front();
    return GetWindow(hwnd, GW_CHILD);
}

static RECT screen_rect_of(const ZkWindow* w)
{
    POINT o = window_origin(w);
    return make_rect(o.x, o.y, o.x + rw(w->rect), o.y + rh(w->rect));
}

static bool contains(const RECT& r, POINT p)
{
    // The right and bottom edges are outside, so two windows side by side do not both claim the
    // point on their common edge.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible child of w under the screen point, or w.
static ZkWindow* deepest_at(ZkWindow* w, POINT pt, bool skip_disabled)
{
    POINT co = ZkClientOrigin(w);
    RECT c = ZkClientInWindow(w);
    RECT cs = make_rect(co.x, co.y, co.x + rw(c), co.y + rh(c));
    // A point on the frame, a scroll bar or the menu belongs to w itself, and its children are not
    // searched.
    if (!contains(cs, pt)) return w;
    for (HWND h : w->children) {
        ZkWindow* k = ZkWin(h);
        // The first child hit from the top decides. Hidden children and those with
        // WS_EX_TRANSPARENT let the point fall through to whatever lies below them.
        if (!k || !(k->style & WS_VISIBLE) || (k->ex_style & WS_EX_TRANSPARENT)) continue;
        if (!contains(screen_rect_of(k), pt)) continue;
        // A disabled child still covers what is below it: the point goes to its parent and not to
        // a sibling underneath.
        if (skip_disabled && (k->style & WS_DISABLED)) return w;
        return deepest_at(k, pt, skip_disabled);
    }
    return w;
}

HWND WindowFromPoint(POINT pt)
{
    for (HWND t : top_levels) {
        ZkWindow* w = ZkWin(t);
        if (!w || !(w->style & WS_VISIBLE) || !contains(screen_rect_of(w), pt)) continue;
        return (HWND)deepest_at(w, pt, true);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    ZkWindow* w = ZkWin(parent);
    if (!w) return nullptr;
    RECT c = ZkClientInWindow(w);
    // The point is in the parent's client coordinates. Outside the client area the answer is null,
    // while inside it without a child there the parent itself is returned.
    if (pt.x < 0 || pt.y < 0 || pt.x >= rw(c) || pt.y >= rh(c)) return nullptr;
    POINT co = ZkClientOrigin(w);
    POINT s = {pt.x + co.x, pt.y + co.y};
    // Looks one level down and no deeper, and unlike WindowFromPoint it counts hidden and disabled
    // children too.
    for (HWND h : w->children) {
        ZkWindow* k = ZkWin(h);
        if (k && contains(screen_rect_of(k), s)) return h;
    }
    return parent;
}

HWND GetDlgItem(HWND parent, int id)
{
    ZkWindow* w = ZkWin(parent);
    if (!w) return nullptr;
    // Searches direct children only. Should two share an id, the one higher in the z-order is
    // returned.
    for (HWND h : w->children) {
        ZkWindow* k = ZkWin(h);
        if (k && (int)k->id == id) return h;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    return w && (w->style & WS_CHILD) ? (int)w->id : 0;
}

HWND FindWindow(const char* class_name, const char* title)
{
    for (HWND t : top_levels) {
        ZkWindow* w = ZkWin(t);
        if (!w) continue;
        // A null class or title matches anything. The class is compared without regard to case,
        // the title exactly, and the topmost match wins.
        if (class_name && lower(class_name) != lower(w->cls->name.c_str())) continue;
        if (title && w->title != title) continue;
        return t;
    }
    return nullptr;
}

static bool enum_children(ZkWindow* w, WNDENUMPROC proc, LPARAM lp)
{
    // Visits each child and then its descendants. The callback may create, destroy or reorder
    // windows, so a copy of the list is walked and each handle tested again, before the call and
    // before going into its children. A false answer ends the walk at every level.
    std::vector<HWND> kids = w->children;
    for (HWND h : kids) {
        ZkWindow* k = ZkWin(h);
        if (!k) continue;
        if (!proc(h, lp)) return false;
        if (ZkWin(h) && !enum_children(k, proc, lp)) return false;
    }
    return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp)
{
    ZkWindow* w = ZkWin(parent);
    if (!w || !proc) return FALSE;
    enum_children(w, proc, lp);
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp)
{
    if (!proc) return FALSE;
    // Works on a copy for the same reason as enum_children. The callback ending the walk early
    // still counts as success.
    std::vector<HWND> tops = top_levels;
    for (HWND t : tops)
        if (ZkWin(t) && !proc(t, lp)) break;
    return TRUE;
}

// ---- text ----

BOOL SetWindowText(HWND hwnd, const char* text)
{
    if (!ZkWin(hwnd)) return FALSE;
    // Text passes through messages and not straight to the title, so a window procedure can keep
    // or change its own text. Null text is sent as an empty string.
    return SendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* buf, int size)
{
    if (!ZkWin(hwnd) || !buf || size <= 0) return 0;
    // Terminated beforehand, so a procedure that ignores WM_GETTEXT leaves the caller an empty
    // string and not leftover bytes.
    buf[0] = 0;
    return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)size, (LPARAM)buf);
}

int GetWindowTextLength(HWND hwnd)
{
    if (!ZkWin(hwnd)) return 0;
    return (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

// ---- extra bytes and fields ----

template <typename T>
static bool extra_access(std::vector<uint8_t>& bytes, int index, T* get, const T* set)
{
    // The whole value must fit: with 8 extra bytes a 4-byte value may start at 4 but not at 5,
    // since 5 + 4 exceeds 8. The sign is tested before the cast, which would turn -1 into a huge
    // index.
    if (index < 0 || (size_t)index + sizeof(T) > bytes.size()) return false;
    // Reading before writing is what lets one call return the old value and store the new one. The
    // bytes are copied with memcpy because the index need not be aligned for the type.
    if (get) std::memcpy(get, bytes.data() + index, sizeof(T));
    if (set) std::memcpy(bytes.data() + index, set, sizeof(T));
    return true;
}

static LONG_PTR get_field(ZkWindow* w, int index, bool* ok)
{
    *ok = true;
    switch (index) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT: return (LONG_PTR)((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return (LONG_PTR)w->id;
    case GWL_STYLE: {
        // The minimised and maximised bits are not kept in style; they are added here from
        // show_state, which is the one place that records them.
        DWORD st = w->style;
        if (w->show_state == ZK_SHOW_MIN) st |= WS_MINIMIZE;
        if (w->show_state == ZK_SHOW_MAX) st |= WS_MAXIMIZE;
        return (LONG_PTR)(LONG)st;
    }
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->ex_style;
    case GWLP_USERDATA: return w->userdata;
    }
    *ok = false;
    return 0;
}

static LONG_PTR set_field(ZkWindow* w, int index, LONG_PTR v, bool* ok)
{
    // Reading the old value also checks the index, so an unknown one leaves the window untouched.
    // Changing a style here neither recomputes the frame nor repaints; SetWindowPos with
    // SWP_FRAMECHANGED does that.
    LONG_PTR old = get_field(w, index, ok);
    if (!*ok) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        if (!v) {
            *ok = false;
            return 0;
        }
        w->proc = (WNDPROC)v;
        break;
    case GWLP_HINSTANCE: w->instance = (HINSTANCE)v; break;
    case GWLP_HWNDPARENT:
        // For a child the call changes nothing, although it returns the present parent; SetParent
        // is the way to move it.
        if (!(w->style & WS_CHILD)) w->owner = (HWND)v;
        break;
    case GWLP_ID: w->id = (UINT_PTR)v; break;
    case GWL_STYLE:
        // Visibility, childhood and the show state change only through their calls.
        w->style = ((DWORD)v & ~(WS_VISIBLE | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE)) |
                   (w->style & (WS_VISIBLE | WS_CHILD));
        break;
    case GWL_EXSTYLE: w->ex_style = (DWORD)v; break;
    case GWLP_USERDATA: w->userdata = v; break;
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return 0;
    // Indices from zero up address the window's extra bytes, negative ones the named fields. The
    // same split holds in the other three window accessors, and the class accessors follow it for
    // class bytes.
    if (index >= 0) {
        LONG v = 0;
        return extra_access<LONG>(w->extra, index, &v, nullptr) ? v : 0;
    }
    bool ok;
    // The value is cut to a LONG, so where pointers are 64 bits wide the pointer fields come back
    // incomplete; GetWindowLongPtr gives them whole.
    return (LONG)get_field(w, index, &ok);
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        LONG old = 0;
        return extra_access<LONG>(w->extra, index, &old, &value) ? old : 0;
    }
    // A pointer-sized field cannot be set through 32 bits.
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) return 0;
    bool ok;
    return (LONG)set_field(w, index, (LONG_PTR)value, &ok);
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        LONG_PTR v = 0;
        return extra_access<LONG_PTR>(w->extra, index, &v, nullptr) ? v : 0;
    }
    bool ok;
    return get_field(w, index, &ok);
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        LONG_PTR old = 0;
        return extra_access<LONG_PTR>(w->extra, index, &old, &value) ? old : 0;
    }
    bool ok;
    return set_field(w, index, value, &ok);
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return 0;
    // These values belong to the class and are shared by all of its windows; hwnd merely names
    // which class is meant.
    ZkClass* c = w->cls;
    if (index >= 0) {
        ULONG_PTR v = 0;
        return extra_access<ULONG_PTR>(c->extra, index, &v, nullptr) ? v : 0;
    }
    switch (index) {
    case GCLP_MENUNAME: return (ULONG_PTR)c->wc.lpszMenuName;
    case GCLP_HBRBACKGROUND: return (ULONG_PTR)c->wc.hbrBackground;
    case GCLP_HCURSOR: return (ULONG_PTR)c->wc.hCursor;
    case GCLP_HICON: return (ULONG_PTR)c->wc.hIcon;
    case GCLP_WNDPROC: return (ULONG_PTR)c->wc.lpfnWndProc;
    case GCL_STYLE: return c->wc.style;
    }
    return 0;
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return 0;
    ZkClass* c = w->cls;
    if (index >= 0) {
        ULONG_PTR old = 0, v = (ULONG_PTR)value;
        return extra_access<ULONG_PTR>(c->extra, index, &old, &v) ? old : 0;
    }
    // The old value is read first, and an index the switch does not list returns 0 and stores
    // nothing. The menu name can therefore be read but not replaced.
    ULONG_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND: c->wc.hbrBackground = (HBRUSH)value; break;
    case GCLP_HCURSOR: c->wc.hCursor = (HCURSOR)value; break;
    case GCLP_HICON: c->wc.hIcon = (HICON)value; break;
    case GCLP_WNDPROC:
        // Affects windows created from now on, because each window took its own copy of the
        // procedure at creation. Zero is not stored, so a class cannot lose its procedure.
        if (value) c->wc.lpfnWndProc = (WNDPROC)value;
        break;
    case GCL_STYLE: c->wc.style = (UINT)value; break;
    default: return 0;
    }
    return old;
}

// ---- position, size and show state ----

// Moves and sizes w to r (parent coordinates), telling the window.
static void apply_rect(ZkWindow* w, RECT r, UINT flags)
{
    HWND h = (HWND)w;
    // WM_WINDOWPOSCHANGING lets the program alter the proposed place, so the position and size are
    // read back from wp afterwards, each only when the flags allow it to change.
    WINDOWPOS wp = {h, nullptr, r.left, r.top, rw(r), rh(r), flags};
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!ZkWin(h)) return;
    if (!(flags & SWP_NOMOVE)) {
        r.left = wp.x;
        r.top = wp.y;
    }
    r.right = r.left + ((flags & SWP_NOSIZE) ? rw(w->rect) : std::max(0, wp.cx));
    r.bottom = r.top + ((flags & SWP_NOSIZE) ? rh(w->rect) : std::max(0, wp.cy));
    bool moved = r.left != w->rect.left || r.top != w->rect.top;
    bool sized = rw(r) != rw(w->rect) || rh(r) != rh(w->rect);
    // When nothing changes the window hears no more about it. SWP_FRAMECHANGED forces the rest
    // through, for callers whose client area changed while the rectangle did not.
    if (!moved && !sized && !(flags & SWP_FRAMECHANGED)) return;
    w->rect = r;
    // Followed only in the normal state, so that a minimised or maximised window still knows the
    // rectangle it returns to.
    if (w->show_state == ZK_SHOW_NORMAL) w->normal_rect = r;
    // The picture has to have its new size before the frame is painted into it.
    size_surface(w);
    paint_frame(w);
    if (w->style & WS_CHILD) {
        // The parent is marked before the window itself and so gets the earlier stamp: its
        // background, drawn where the window used to be, comes first and the window afterwards.
        ZkWindow* p = ZkWin(w->parent);
        if (p && !(flags & SWP_NOREDRAW)) InvalidateRect(w->parent, nullptr, TRUE);
    }
    if (!(flags & SWP_NOREDRAW) && (sized || moved || (flags & SWP_FRAMECHANGED))) invalidate_tree(w, true);
    WINDOWPOS done = {h, nullptr, r.left, r.top, rw(r), rh(r), flags};
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&done);
    if (!ZkWin(h)) return;
    // A new size or frame sends WM_SIZE and WM_MOVE; a plain move sends just WM_MOVE. Both follow
    // WM_WINDOWPOSCHANGED.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        send_size_move(w);
    } else if (moved) {
        RECT c = ZkClientInWindow(w);
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
    }
}

static RECT maximized_rect(const ZkWindow* w)
{
    // A maximised child fills its parent's client area, in that area's own coordinates, hence the
    // zero corner.
    if (w->style & WS_CHILD) {
        ZkWindow* p = ZkWin(w->parent);
        RECT c = p ? ZkClientInWindow(p) : make_rect(0, 0, 0, 0);
        return make_rect(0, 0, rw(c), rh(c));
    }
    return work_area;
}

static RECT minimized_rect(const ZkWindow* w)
{
    // A negative coordinate means no position was set. On a screen 1024 high the default for a
    // top-level window is {0,996,160,1024}, the bottom left corner.
    int x = w->min_pos.x >= 0 ? w->min_pos.x : 0;
    int y = w->min_pos.y >= 0 ? w->min_pos.y : ((w->style & WS_CHILD) ? 0 : screen_h - 28);
    return make_rect(x, y, x + 160, y + 28);
}

// Hides a visible window, telling it why (WM_SHOWWINDOW's lParam).
static void hide_window(HWND hwnd, ZkWindow* w, LPARAM why)
{
    bool top = !(w->style & WS_CHILD);
    SendMessage(hwnd, WM_SHOWWINDOW, FALSE, why);
    if (!ZkWin(hwnd)) return;
    // Cleared after WM_SHOWWINDOW and before the activation moves on, since activate_next and the
    // painting code judge windows by this bit.
    w->style &= ~WS_VISIBLE;
    // A top-level window's focus moves with the activation below.
    if (!top && focus_window && in_tree(focus_window, w)) SetFocus(w->parent);
    if (capture_window && in_tree(capture_window, w)) ReleaseCapture();
    // The parent draws what the child was covering. A top-level window covers nothing in another
    // picture and needs no such step.
    if (!top && ZkWin(w->parent)) InvalidateRect(w->parent, nullptr, TRUE);
    if (top && active_window == hwnd) activate_next(hwnd);
}

// Shows a hidden window, telling it why; false when it went away meanwhile.
static bool reveal_window(HWND hwnd, ZkWindow* w, LPARAM why)
{
    SendMessage(hwnd, WM_SHOWWINDOW, TRUE, why);
    if (!ZkWin(hwnd)) return false;
    w->style |= WS_VISIBLE;
    invalidate_tree(w, true);
    // The caption's title is drawn only where the window shows.
    if (!(w->style & WS_CHILD)) paint_frame(w);
    return true;
}

// As the system does, a minimised window takes the windows it owns out
// of sight, and its restoring brings back those it took.
static void owned_follow_owner(ZkWindow* w, bool minimised)
{
    std::vector<HWND> owned;
    for (HWND t : top_levels)
        if (ZkWin(t) && ((ZkWindow*)t)->owner == (HWND)w) owned.push_back(t);
    for (HWND t : owned) {
        ZkWindow* o = ZkWin(t);
        if (!o) continue;
        if (minimised && (o->style & WS_VISIBLE)) {
            hide_window(t, o, SW_PARENTCLOSING);
            // Marks just the windows taken down here, so that one the program had hidden itself
            // does not appear when the owner is restored. ShowWindow clears the mark, so a later
            // choice by the program takes precedence.
            if (ZkWin(t)) o->hidden_by_owner = true;
        } else if (!minimised && o->hidden_by_owner) {
            o->hidden_by_owner = false;
            reveal_window(t, o, SW_PARENTOPENING);
        }
    }
}

static void set_show_state(ZkWindow* w, int state)
{
    if (w->show_state == state) return;
    int old = w->show_state;
    // Remembers, on the way to minimised, whether the window was maximised, for SW_RESTORE to
    // return to. The new state is stored before apply_rect, which sizes the client area and
    // chooses the WM_SIZE kind by it.
    if (state == ZK_SHOW_MIN) w->restore_max = old == ZK_SHOW_MAX;
    w->show_state = state;
    RECT r = state == ZK_SHOW_MAX ? maximized_rect(w)
             : state == ZK_SHOW_MIN ? minimized_rect(w) : w->normal_rect;
    // The state changed even if the rectangle did not: make apply_rect tell.
    apply_rect(w, r, SWP_FRAMECHANGED);
    if (!ZkWin((HWND)w) || (w->style & WS_CHILD)) return;
    // Owned windows follow only when the window enters or leaves the minimised state, not between
    // normal and maximised.
    if (state == ZK_SHOW_MIN || old == ZK_SHOW_MIN) owned_follow_owner(w, state == ZK_SHOW_MIN);
}

// Makes a hidden window visible first, then applies the show state, then the activation. The
// return value says whether the window was visible before the call, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = !(w->style & WS_CHILD);
    // Any explicit call settles the window's visibility, so the owner's restoring must no longer
    // act on it.
    w->hidden_by_owner = false;
    if (cmd == SW_HIDE) {
        if (!was_visible) return FALSE;
        hide_window(hwnd, w, 0);
        return was_visible;
    }
    bool activate = top && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA &&
                    cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
    if (!was_visible && !reveal_window(hwnd, w, 0)) return FALSE;
    switch (cmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: set_show_state(w, ZK_SHOW_MIN); break;
    case SW_SHOWMAXIMIZED: set_show_state(w, ZK_SHOW_MAX); break;
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        set_show_state(w, ZK_SHOW_NORMAL);
        break;
    case SW_RESTORE:
        // A window minimised from maximised returns to maximised, and a second SW_RESTORE then
        // makes it normal, as show_state is no longer ZK_SHOW_MIN.
        set_show_state(w, w->show_state == ZK_SHOW_MIN && w->restore_max ? ZK_SHOW_MAX : ZK_SHOW_NORMAL);
        break;
    default: break;
    }
    if (!ZkWin(hwnd)) return was_visible;
    if (activate) SetActiveWindow(hwnd);
    // SW_MINIMIZE passes the activation to another window, whereas SW_SHOWMINIMIZED leaves the
    // minimised window active.
    if (cmd == SW_MINIMIZE && active_window == hwnd) activate_next(hwnd);
    return was_visible;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    // The z-order comes first, then the rectangle, then showing or hiding. The topmost bit has to
    // be set before raise_top, which reads it to choose the place.
    if (!(flags & SWP_NOZORDER)) {
        if (!(w->style & WS_CHILD)) {
            if (insert_after == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
            if (insert_after == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
            if (insert_after == HWND_BOTTOM) {
                top_levels.erase(std::remove(top_levels.begin(), top_levels.end(), hwnd), top_levels.end());
                top_levels.push_back(hwnd);
            } else {
                raise_top(hwnd);
            }
        } else if (insert_after != HWND_TOPMOST && insert_after != HWND_NOTOPMOST) {
            restack_child(w, insert_after);
        }
    }
    RECT r = w->rect;
    // Begins with the present rectangle, so a part excluded by the flags keeps its value. A move
    // carries the size along, and the size is then measured from the possibly new corner; negative
    // sizes become zero.
    if (!(flags & SWP_NOMOVE)) r = make_rect(x, y, x + rw(r), y + rh(r));
    if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, cx), r.bottom = r.top + std::max(0, cy);
    apply_rect(w, r, flags);
    if (!ZkWin(hwnd)) return TRUE;
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetClientRect(HWND hwnd, RECT* rc)
{
    if (!rc) return FALSE;
    if (hwnd == GetDesktopWindow()) {
        *rc = make_rect(0, 0, screen_w, screen_h);
        return TRUE;
    }
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    // The result is in client coordinates, so its corner is (0,0) and right and bottom are simply
    // the width and height.
    RECT c = ZkClientInWindow(w);
    *rc = make_rect(0, 0, rw(c), rh(c));
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rc)
{
    if (!rc) return FALSE;
    if (hwnd == GetDesktopWindow()) {
        *rc = make_rect(0, 0, screen_w, screen_h);
        return TRUE;
    }
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    *rc = screen_rect_of(w);
    return TRUE;
}

static bool origin_of(HWND hwnd, POINT* o)
{
    // Null and the desktop both stand for screen coordinates, which lets MapWindowPoints convert
    // to or from the screen with a null handle.
    if (!hwnd || hwnd == GetDesktopWindow()) {
        *o = POINT{0, 0};
        return true;
    }
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return false;
    *o = ZkClientOrigin(w);
    return true;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    POINT o;
    if (!pt || !origin_of(hwnd, &o)) return FALSE;
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    POINT o;
    if (!pt || !origin_of(hwnd, &o)) return FALSE;
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count)
{
    POINT a, b;
    if (!origin_of(from, &a) || !origin_of(to, &b)) return 0;
    // One offset serves all points. From a client origin at (114,134) to one at (100,100) each
    // point gains (14,34). The same offset is returned packed, so 0 may mean a failure or two
    // equal origins.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; pts && i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD ex_style)
{
    if (!rc) return FALSE;
    RECT f;
    // There is no window to ask, so under a manager the typical frame is used. Without one,
    // {0,0,300,200} with thick frame, caption and menu grows to {-4,-44,304,204}. Scroll bars are
    // not allowed for.
    frame_of(nullptr, style, ex_style, menu != 0, &f);
    rc->left -= f.left;
    rc->top -= f.top;
    rc->right += f.right;
    rc->bottom += f.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu) { return AdjustWindowRectEx(rc, style, menu, 0); }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp)
{
    ZkWindow* w = ZkWin(hwnd);
    // The caller must have filled in length, and a structure of another size is refused before
    // anything is written to it.
    if (!w || !wp || wp->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    wp->flags = (w->show_state == ZK_SHOW_MIN && w->restore_max) ? WPF_RESTORETOMAXIMIZED : 0;
    wp->showCmd = w->show_state == ZK_SHOW_MIN ? SW_SHOWMINIMIZED
                  : w->show_state == ZK_SHOW_MAX ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp->ptMinPosition = w->min_pos;
    wp->ptMaxPosition = w->max_pos;
    wp->rcNormalPosition = w->show_state == ZK_SHOW_NORMAL ? w->rect : w->normal_rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !wp || wp->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    // Reversed edges are closed to zero size. The rectangle is stored whatever the present state
    // is, so a minimised or maximised window uses it when it next becomes normal.
    RECT n = wp->rcNormalPosition;
    if (n.right < n.left) n.right = n.left;
    if (n.bottom < n.top) n.bottom = n.top;
    w->normal_rect = n;
    if (wp->flags & WPF_SETMINPOSITION) w->min_pos = wp->ptMinPosition;
    w->max_pos = wp->ptMaxPosition;
    w->restore_max = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
    // Moves the window at once only if it is normal and is to stay visible or hidden in that
    // state. In the other cases ShowWindow below sets the rectangle along with the new state.
    if (w->show_state == ZK_SHOW_NORMAL && wp->showCmd != SW_SHOWMAXIMIZED &&
        wp->showCmd != SW_SHOWMINIMIZED && wp->showCmd != SW_MINIMIZE &&
        wp->showCmd != SW_SHOWMINNOACTIVE)
        apply_rect(w, n, SWP_NOZORDER);
    if (!ZkWin(hwnd)) return TRUE;
    if (wp->showCmd == SW_HIDE)
        ShowWindow(hwnd, SW_HIDE);
    else
        ShowWindow(hwnd, wp->showCmd == SW_SHOWNORMAL ? SW_SHOWNORMAL : (int)wp->showCmd);
    return TRUE;
}

// ---- painting ----

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase)
{
    if (!hwnd) {
        for (HWND t : top_levels)
            if (ZkWin(t)) invalidate_tree((ZkWindow*)t, erase != 0);
        return TRUE;
    }
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    RECT c = ZkClientInWindow(w);
    RECT all = make_rect(0, 0, rw(c), rh(c));
    // Cut to the client area. If nothing is left, as with a minimised window, the call succeeds
    // without marking the window.
    RECT r = rc ? intersect(*rc, all) : all;
    if (rect_empty(r)) return TRUE;
    // Grows the one update rectangle to enclose both areas, which may include ground nobody asked
    // for.
    w->update = w->has_update ? unite(w->update, r) : r;
    w->has_update = true;
    // Every call gives a new stamp, so a window invalidated again moves behind those marked in
    // between. The erase wish, in contrast, is kept: a later call without it does not withdraw it.
    w->update_seq = ++invalidation_count;
    if (erase) w->erase = true;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rc)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    if (!rc) {
        w->has_update = false;
        w->erase = false;
        return TRUE;
    }
    // The update area is kept as one rectangle: validating a part that
    // covers it whole empties it; a smaller part leaves it for repainting.
    RECT u = w->update;
    if (w->has_update && rc->left <= u.left && rc->top <= u.top && rc->right >= u.right &&
        rc->bottom >= u.bottom) {
        w->has_update = false;
        w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    if (rc) *rc = w->has_update ? w->update : make_rect(0, 0, 0, 0);
    return w->has_update ? TRUE : FALSE;
}

// The first visible window (parents before their children, top-level
// windows from the top) that needs painting; only within `only` when given.
static HWND find_paint(ZkWindow* w, HWND only)
{
    if (!(w->style & WS_VISIBLE)) return nullptr;
    if (w->has_update && (!only || only == (HWND)w)) return (HWND)w;
    for (HWND h : w->children) {
        ZkWindow* k = ZkWin(h);
        if (!k) continue;
        HWND f = find_paint(k, only);
        if (f) return f;
    }
    return nullptr;
}

// Chooses by place in the tree and not by age, unlike ZkMakePendingPaints. With `only` given just
// that one window qualifies, not its children, and it must be visible along with its parents.
HWND ZkWindowNeedingPaint(HWND only)
{
    for (HWND t : top_levels) {
        ZkWindow* w = ZkWin(t);
        if (!w) continue;
        HWND f = find_paint(w, only);
        if (f) return f;
    }
    return nullptr;
}

BOOL UpdateWindow(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    if (w->has_update && visible_chain(w)) {
        // Opened while has_update is still set, so that the scope takes this window's stamp as its
        // limit.
        ZkPaintScope scope(hwnd);
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
    // The children are updated even when the window itself had nothing to draw. Handlers may
    // change the list during this, so a copy is walked.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        if (ZkWin(c)) UpdateWindow(c);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN, UINT flags)
{
    if (hwnd && !ZkWin(hwnd)) return FALSE;
    if (flags & RDW_INVALIDATE) {
        // With RDW_ALLCHILDREN the whole client areas of the tree are marked and rc is not used,
        // since it is in the coordinates of hwnd alone.
        if (hwnd && (flags & RDW_ALLCHILDREN))
            invalidate_tree((ZkWindow*)hwnd, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(hwnd, rc, (flags & RDW_ERASE) ? TRUE : FALSE);
    }
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rc);
    if (hwnd && (flags & RDW_FRAME)) paint_frame(ZkTopLevelOf((ZkWindow*)hwnd));
    // Last, so that it paints what the earlier flags have just marked. Without a window neither
    // the frame nor the immediate update is done.
    if (hwnd && (flags & RDW_UPDATENOW)) UpdateWindow(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !ps) return nullptr;
    std::memset(ps, 0, sizeof(*ps));
    RECT c;
    GetClientRect(hwnd, &c);
    // The area is saved and the request cleared before any drawing, so an InvalidateRect made
    // during the paint counts as a new request and is not lost. A call with nothing to update gets
    // an empty area.
    ps->rcPaint = w->has_update ? w->update : make_rect(0, 0, 0, 0);
    bool erase = w->erase;
    w->has_update = false;
    w->erase = false;
    // A parent painting over its children covers their frames too.
    if (w->style & WS_CHILD) paint_child_frame(w);
    HDC dc = GetDC(hwnd);
    ps->hdc = dc;
    if (!dc) return nullptr;
    IntersectClipRect(dc, ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right, ps->rcPaint.bottom);
    // fErase ends up true when the window did not erase its background itself, leaving that to the
    // painting code.
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    // A parent without WS_CLIPCHILDREN paints over its children: those it
    // touches are drawn again after it (those of a parent that clips them
    // too, as the program has always seen).
    if (!rect_empty(ps->rcPaint)) {
        // Child rectangles are brought into this window's client coordinates to compare with
        // rcPaint. Those marked here get later stamps than this paint and are therefore drawn
        // after it.
        POINT po = ZkClientOrigin(w);
        for (HWND h : w->children) {
            ZkWindow* k = ZkWin(h);
            if (!k || !(k->style & WS_VISIBLE)) continue;
            RECT ks = screen_rect_of(k);
            RECT kr = make_rect(ks.left - po.x, ks.top - po.y, ks.right - po.x, ks.bottom - po.y);
            if (!rect_empty(intersect(kr, ps->rcPaint))) invalidate_tree(k, true);
        }
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps) return FALSE;
    if (ps->hdc) ReleaseDC(hwnd, ps->hdc);
    ZkDrawScrollBars(hwnd);
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    RECT c;
    GetClientRect(hwnd, &c);
    // Two limits apply: area is what moves, and lim is where moved pixels may land. Both are kept
    // within the client area.
    RECT area = rc ? intersect(*rc, c) : c;
    RECT lim = clip ? intersect(*clip, c) : c;
    ZkTarget t = {};
    const bool shown = ZkGetWindowTarget(hwnd, &t) && t.surface && !rect_empty(t.clip);
    // Under windows above it the window's pixels are theirs: a window
    // partly covered draws the scrolled area again instead of moving it.
    if (shown && !t.holes.empty()) {
        InvalidateRect(hwnd, &area, TRUE);
    } else if (shown) {
        // Pixels are about to be moved, so overdue paints and copies go into the picture first;
        // made afterwards they would land at places that have already scrolled on. Paints come
        // before copies because painting may leave new copies waiting.
        ZkMakePendingPaints(hwnd, &t.clip);
        ZkMakePendingCopies(hwnd, &t.clip);
        // Source pixels that land inside lim move; rows are walked so that
        // no source is overwritten before it is read.
        RECT dst = intersect(make_rect(area.left + dx, area.top + dy, area.right + dx, area.bottom + dy), lim);
        int W = t.surface->width;
        uint32_t* px = t.surface->pixels;
        // Picture columns where both the target and its source lie in the
        // visible part; a row moves as one block.
        const int cx0 = std::max({(int)dst.left + (int)t.origin.x, (int)t.clip.left, (int)t.clip.left + dx});
        // With a client 100 wide at picture column 14 and dx = 10, the target is columns 24 to
        // 114: cx0 is max(24, 14, 24) and cx1 is min(114, 114, 124). The 90 pixels of each row
        // come from column 14 on, so source and target both stay in the clip.
        const int cx1 = std::min({(int)dst.right + (int)t.origin.x, (int)t.clip.right, (int)t.clip.right + dx});
        int y0 = dst.top, y1 = dst.bottom, ys = 1;
        // Moving down, the rows are taken from the bottom up, as going downwards would overwrite
        // rows still to be read. Sideways overlap within a row is left to memmove.
        if (dy > 0) y0 = dst.bottom - 1, y1 = dst.top - 1, ys = -1;
        if (cx1 > cx0)
            for (int y = y0; y != y1; y += ys) {
                const int ty = t.origin.y + y, sy = ty - dy;
                // A row whose source or target lies outside the visible part is skipped, since its
                // pixels belong to something else.
                if (ty < t.clip.top || ty >= t.clip.bottom || sy < t.clip.top || sy >= t.clip.bottom) continue;
                std::memmove(px + (size_t)ty * W + cx0, px + (size_t)sy * W + (cx0 - dx),
                             sizeof(uint32_t) * (size_t)(cx1 - cx0));
            }
    }
    // What the move uncovered: the strips of area that no source reached.
    if (dy > 0) {
        // Scrolling down by 5 uncovers the top 5 rows of area, and scrolling up the bottom ones.
        // Strips are marked even when the window does not show, so they are drawn once it does.
        RECT r = make_rect(area.left, area.top, area.right, area.top + dy);
        InvalidateRect(hwnd, &r, TRUE);
    } else if (dy < 0) {
        RECT r = make_rect(area.left, area.bottom + dy, area.right, area.bottom);
        InvalidateRect(hwnd, &r, TRUE);
    }
    if (dx > 0) {
        RECT r = make_rect(area.left, area.top, area.left + dx, area.bottom);
        InvalidateRect(hwnd, &r, TRUE);
    } else if (dx < 0) {
        RECT r = make_rect(area.right + dx, area.top, area.right, area.bottom);
        InvalidateRect(hwnd, &r, TRUE);
    }
    // Child windows move with the contents.
    std::vector<HWND> kids = w->children;
    // Moved through apply_rect, so each child receives its position messages. Handlers may alter
    // the child list, hence the copy.
    for (HWND h : kids) {
        ZkWindow* k = ZkWin(h);
        if (k) apply_rect(k, make_rect(k->rect.left + dx, k->rect.top + dy, k->rect.right + dx,
                                       k->rect.bottom + dy), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

// ---- focus and capture ----

HWND SetFocus(HWND hwnd)
{
    HWND old = ZkWin(focus_window) ? focus_window : nullptr;
    if (hwnd) {
        ZkWindow* w = ZkWin(hwnd);
        if (!w) return nullptr;
        HWND top = (HWND)ZkTopLevelOf(w);
        // Focus belongs in the active window, so the top-level window is activated first. Its
        // handlers may set the focus or destroy the target, which is why both are looked at again
        // afterwards. A null hwnd skips this and leaves the activation alone.
        if (GetActiveWindow() != top) {
            SetActiveWindow(top);
            if (!ZkWin(hwnd)) return nullptr;
            old = ZkWin(focus_window) ? focus_window : old;
        }
    }
    if (focus_window == hwnd) return old;
    HWND prev = focus_window;
    // Stored before any message, so a handler that calls GetFocus already sees the new window.
    focus_window = hwnd;
    if (ZkWin(prev)) SendMessage(prev, WM_KILLFOCUS, (WPARAM)hwnd, 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere or destroyed the window;
    // WM_SETFOCUS goes out only if this window still has it.
    if (hwnd && ZkWin(hwnd) && focus_window == hwnd) SendMessage(hwnd, WM_SETFOCUS, (WPARAM)prev, 0);
    return old;
}

HWND GetFocus(void) { return ZkWin(focus_window) ? focus_window : nullptr; }

HWND SetCapture(HWND hwnd)
{
    HWND old = GetCapture();
    // A dead or null handle changes nothing; ReleaseCapture is the way to end a capture.
    if (!ZkWin(hwnd)) return old;
    capture_window = hwnd;
    if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
    return old;
}

BOOL ReleaseCapture(void)
{
    HWND old = GetCapture();
    // Cleared before the message, so a handler that calls GetCapture or ReleaseCapture finds the
    // capture already gone and cannot start a loop.
    capture_window = nullptr;
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture(void) { return ZkWin(capture_window) ? capture_window : nullptr; }

// ---- hit testing ----

int ZkHitTest(ZkWindow* w, POINT s)
{
    // Works from a screen point in a fixed order: outside, client area, scroll bars, border, menu,
    // caption. Each test relies on the earlier ones having ruled out their parts, so the order
    // cannot be changed freely.
    RECT wr = screen_rect_of(w);
    if (!contains(wr, s)) return HTNOWHERE;
    POINT co = ZkClientOrigin(w);
    RECT c = ZkClientInWindow(w);
    RECT cs = make_rect(co.x, co.y, co.x + rw(c), co.y + rh(c));
    if (contains(cs, s)) return HTCLIENT;
    RECT f;
    frame_of(w, w->style, w->ex_style, w->menu != nullptr, &f);
    int x = s.x - wr.left, y = s.y - wr.top;
    // The scroll bars lie between the client area and the border, just past the client's right and
    // bottom edges, where ZkClientInWindow left room for them.
    if ((w->style & WS_VSCROLL) && x >= c.right && x < c.right + scroll_w && y >= c.top && y < c.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && y >= c.bottom && y < c.bottom + scroll_w && x >= c.left && x < c.right)
        return HTHSCROLL;
    // f.top includes caption and menu, so the top border's thickness is taken from the left one.
    // With a frame of {4,24,4,4}, rows 0 to 3 are border and rows 4 to 23 caption.
    if (x < f.left || x >= rw(wr) - f.right || y < std::min(f.left, f.top) || y >= rh(wr) - f.bottom) {
        // Only a thick frame can be dragged, so other borders give HTBORDER and no sizing
        // direction. For a thick one the corners are tested before the edges, as a corner point
        // satisfies both edge tests.
        if (!(w->style & WS_THICKFRAME)) return HTBORDER;
        bool l = x < f.left, r = x >= rw(wr) - f.right, t = y < f.left, b = y >= rh(wr) - f.bottom;
        if (t && l) return HTTOPLEFT;
        if (t && r) return HTTOPRIGHT;
        if (b && l) return HTBOTTOMLEFT;
        if (b && r) return HTBOTTOMRIGHT;
        if (l) return HTLEFT;
        if (r) return HTRIGHT;
        if (t) return HTTOP;
        return HTBOTTOM;
    }
    if (w->menu && y >= c.top - menu_h && y < c.top) return HTMENU;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        // Buttons are caption_h wide, counted from the right. In a 200-pixel window with a 4-pixel
        // border, right is 196: close starts at 176, maximise at 156 and minimise at 136. A
        // missing maximise box leaves its slot to the minimise test. The system menu takes the
        // first 20 pixels inside the left border.
        int right = rw(wr) - f.right;
        if ((w->style & WS_SYSMENU) && x >= right - caption_h) return HTCLOSE;
        if ((w->style & WS_MAXIMIZEBOX) && x >= right - 2 * caption_h) return HTMAXBUTTON;
        if ((w->style & WS_MINIMIZEBOX) && x >= right - 3 * caption_h) return HTMINBUTTON;
        if ((w->style & WS_SYSMENU) && x < f.left + caption_h) return HTSYSMENU;
        return HTCAPTION;
    }
    return HTBORDER;
}

// ---- scroll bars ----

static ZkScrollBar* bar_of(HWND hwnd, int bar)
{
    ZkWindow* w = ZkWin(hwnd);
    // SB_HORZ and SB_VERT serve directly as indices into bars, so any other value must be turned
    // away here.
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &w->bars[bar];
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL)
{
    ZkScrollBar* b = bar_of(hwnd, bar);
    if (!b) return 0;
    int old = b->pos;
    // The ends are sorted first, because a range may be set with min above max and std::clamp is
    // undefined for reversed bounds. In a range of 0 to 100 a position of 150 is stored as 100.
    b->pos = std::clamp(pos, std::min(b->min, b->max), std::max(b->min, b->max));
    ZkDrawScrollBars(hwnd);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    ZkScrollBar* b = bar_of(hwnd, bar);
    return b ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL)
{
    ZkScrollBar* b = bar_of(hwnd, bar);
    if (!b) return FALSE;
    b->min = min;
    b->max = max;
    // A narrower range pulls the present position inside it, so that a position read later lies
    // within the range.
    b->pos = std::clamp(b->pos, std::min(min, max), std::max(min, max));
    ZkDrawScrollBars(hwnd);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
    ZkScrollBar* b = bar_of(hwnd, bar);
    if (!b || !min || !max) return FALSE;
    *min = b->min;
    *max = b->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    // One bar per call: any value besides SB_HORZ and SB_VERT gives no bits and fails.
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : 0;
    if (!bits) return FALSE;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style != w->style) {
        w->style = style;
        // The rectangle stays the same but the client area gains or loses 16 pixels, so
        // SWP_FRAMECHANGED is needed to get the frame repainted and WM_SIZE sent.
        apply_rect(w, w->rect, SWP_FRAMECHANGED | SWP_NOZORDER);
    }
    ZkDrawScrollBars(hwnd);
    return TRUE;
}

// ---- menu bars ----

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || (w->style & WS_CHILD)) return FALSE;
    if (menu && !IsMenu(menu)) return FALSE;
    // The menu attached before is not destroyed and is left to the caller. The one attached when
    // the window is destroyed goes with it, in send_ncdestroy. Null takes the menu bar away.
    w->menu = menu;
    apply_rect(w, w->rect, SWP_FRAMECHANGED | SWP_NOZORDER);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return FALSE;
    paint_frame(w);
    return TRUE;
}

// ---- system metrics ----

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return screen_w;
    case SM_CYSCREEN: return screen_h;
    case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return rw(work_area);
    case SM_CYMAXIMIZED: return rh(work_area);
    // The work area less one caption: 1004 rows on the default screen. An index the switch does
    // not know yields 0.
    case SM_CYFULLSCREEN: return rh(work_area) - caption_h;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return scroll_w;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return scroll_w;
    case SM_CYCAPTION: return caption_h;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return dlgframe_w;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return menu_h;
    case SM_MOUSEPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return caption_h - 2;
    case SM_CXFRAME: case SM_CYFRAME: return frame_w;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    }
    return 0;
}

void InitCommonControls(void) {}

// ---- sizing by the user ----

// The size a person dragging the frame ends with: the window's own limits
// (WM_GETMINMAXINFO) apply, as they do not for MoveWindow. False when the
// window went away meanwhile.
static bool track_limits(HWND hwnd, int* width, int* height)
{
    MINMAXINFO mmi = default_minmax();
    // The defaults go out and the window may change them in place. Below, the upper limit is
    // raised to the lower one where needed, as std::clamp is undefined when they are reversed.
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    if (!ZkWin(hwnd)) return false;
    *width = std::clamp(*width, (int)mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    *height = std::clamp(*height, (int)mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    return true;
}

BOOL ZkUserResize(HWND hwnd, int width, int height)
{
    ZkWindow* w = ZkWin(hwnd);
    // Only a top-level window in its normal state can be dragged to a new size; a child, minimised
    // or maximised window is refused.
    if (!w || (w->style & WS_CHILD) || w->show_state != ZK_SHOW_NORMAL) return FALSE;
    if (!track_limits(hwnd, &width, &height)) return FALSE;
    return SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- a window manager's frames and the work area ----

void ZkSetManagerFrames(bool on, RECT typical)
{
    wm_frames = on;
    wm_typical = on ? typical : make_rect(0, 0, 0, 0);
    // Every live window starts again from the typical frame until ZkManagerPlaced gives its own.
    // Outer rectangles are kept, so it is the client areas that change. Handlers run during this,
    // hence the copy.
    std::vector<HWND> tops = top_levels;
    for (HWND h : tops) {
        ZkWindow* w = ZkWin(h);
        if (!w) continue;
        w->wm_frame = wm_typical;
        apply_rect(w, w->rect, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

RECT ZkManagerFrameOf(HWND hwnd)
{
    ZkWindow* w = ZkWin(hwnd);
    return w && manager_framed(w->style) ? w->wm_frame : make_rect(0, 0, 0, 0);
}

void ZkManagerPlaced(HWND hwnd, RECT frame, RECT inner, bool keep_outer)
{
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !manager_framed(w->style)) return;
    // Noted before the frame is overwritten. A changed frame alters the client area even if the
    // outer rectangle is the same, and apply_rect has to be told so through SWP_FRAMECHANGED.
    bool reframed = std::memcmp(&frame, &w->wm_frame, sizeof frame) != 0;
    w->wm_frame = frame;
    // A minimised window keeps its place for when it comes back.
    if (w->show_state == ZK_SHOW_MIN) return;
    if (keep_outer) {
        if (reframed) apply_rect(w, w->rect, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // inner is what the manager's frame encloses, and the window's rectangle includes that frame.
    // An inner area of {104,124,504,424} with a frame of {4,24,4,4} gives {100,100,508,428}.
    RECT r = make_rect(inner.left - frame.left, inner.top - frame.top, inner.right + frame.right,
                       inner.bottom + frame.bottom);
    // The window's own limits apply to a new size in the normal state; a mere move does not ask
    // for them, and a maximised window takes the size it is given. The top-left corner stays where
    // the manager put it.
    if (w->show_state == ZK_SHOW_NORMAL && (rw(r) != rw(w->rect) || rh(r) != rh(w->rect))) {
        int width = rw(r), height = rh(r);
        if (!track_limits(hwnd, &width, &height)) return;
        r.right = r.left + width;
        r.bottom = r.top + height;
    }
    apply_rect(w, r, SWP_NOZORDER | SWP_NOACTIVATE | (reframed ? SWP_FRAMECHANGED : 0));
}

void ZkSetWorkArea(RECT r)
{
    RECT s = make_rect(0, 0, screen_w, screen_h);
    // The area is accepted only if it lies wholly on the screen, so that cutting it changes
    // nothing, and measures at least 64 by 64. Otherwise the whole screen is used. Windows already
    // maximised are not resized here.
    RECT in = intersect(r, s);
    bool sensible = std::memcmp(&in, &r, sizeof r) == 0 && rw(r) >= 64 && rh(r) >= 64;
    work_area = sensible ? r : s;
}

RECT ZkWorkArea(void) { return work_area; }

// ---- reset ----

void ZkResetWindows(void)
{
    paints_may_wait = true;
    invalidation_count = 0;
    // Dropped without messages: the procedures may belong to program state
    // a previous test has already freed.
    records.clear();
    // Must be emptied together with records: its addresses now point at freed memory, and ZkWin
    // would read through any that stayed.
    known.clear();
    top_levels.clear();
    creation_order.clear();
    classes.clear();
    active_window = focus_window = capture_window = nullptr;
    default_pos_count = 0;
    screen_w = 1280;
    screen_h = 1024;
    work_area = make_rect(0, 0, screen_w, screen_h);
    wm_frames = false;
    wm_typical = make_rect(0, 0, 0, 0);
}

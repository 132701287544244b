// automation.cpp: the test side of the headless platform: resetting it,
// queued typing and steps, answers for prompts, mouse and key input as a
// person makes it, the console capture, and reading pictures back.
#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#ifdef ZK_HAVE_PNG
#include <png.h>
#endif

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/winpriv.h"

// Turns a test's calls into posted input messages, and feeds queued steps and prompt answers to
// the platform when it asks for them. Key and mouse calls go through ZkPostInput, and window
// procedures handle them once ZkAutoPump or the program's own loop dispatches them. Typed lines
// and steps share one queue and answers have another, while message box texts and console output
// come in through the hooks and are kept for the test to read. This is file-level state that
// outlives a single test, so a test begins with ZkAutoReset.
void ZkResetProfiles(void);
UINT ZkFindMenuPath(HWND hwnd, const char* path);
bool ZkCaretState(HWND* owner, RECT* rc, bool* visible);

namespace {

// is_line decides which half counts: the text to type, or the function and its ctx. Only the ctx
// pointer is kept, so what it points to must live until the step runs.
struct Step {
    bool is_line;
    std::string line;
    ZkAutoStep fn;
    void* ctx;
};

struct Answer {
    std::string kind, text;
};

std::deque<Step> steps;
std::deque<Answer> answers;
std::vector<std::pair<std::string, std::string>> boxes;
// Two buffers, so that the text handed out last stays intact while new output collects in echo.
std::string echo, echo_taken;
ZkAutoFailureHook failure_hook;
// Counts faults only while no hook is set; a test's own hook does its own counting.
int failures;
std::vector<std::string> simulated_modules;
UINT buttons_down;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON

// The last single press, which the next press is compared with to find a double click. With valid
// false the next press cannot be a double.
struct LastClick {
    HWND hwnd;
    int button;
    POINT pt;
    DWORD time;
    bool valid;
} last_click;

void default_failure(const char* what)
{
    ++failures;
    std::fprintf(stderr, "automation: %s\n", what);
}

}  // namespace

// ---- hooks the platform calls ----

void ZkAutoFail(const std::string& what)
{
    if (failure_hook)
        failure_hook(what.c_str());
    else
        default_failure(what.c_str());
}

bool ZkAutoHasSteps(void) { return !steps.empty(); }

bool ZkAutoRunStep(void)
{
    if (steps.empty()) return false;
    // The step is copied and removed before it runs, so it may queue more steps, and a wait inside
    // it gets the following step instead of this one again.
    Step s = steps.front();
    steps.pop_front();
    // A step with a null function does nothing but still counts as run.
    if (s.is_line)
        ZkTypeLine(s.line);
    else if (s.fn)
        s.fn(s.ctx);
    return true;
}

bool ZkAutoTakeAnswer(const char* kind, std::string* answer)
{
    // Takes the oldest answer of this kind and leaves the others in place, so kinds may be queued
    // interleaved. With menu, messagebox, menu queued, a request for messagebox takes the second
    // and the two menu answers keep their order.
    for (auto it = answers.begin(); it != answers.end(); ++it)
        if (it->kind == kind) {
            *answer = it->text;
            answers.erase(it);
            return true;
        }
    return false;
}

void ZkAutoNoteMessageBox(const char* caption, const char* text) { boxes.emplace_back(caption, text); }

void ZkAutoCaptureEcho(const char* text, size_t n) { echo.append(text, n); }

// ---- reset and failures ----

void ZkAutoReset(void)
{
    ZkSetMode(ZK_MODE_AUTOMATION);
    ZkResetDialogs();
    ZkResetWindows();
    ZkResetMenus();
    ZkResetQueue();
    ZkResetCursorsAndClipboard();
    ZkResetProfiles();
    // The names must be used before the list is cleared, or the modules would stay registered for
    // the next test.
    for (const std::string& m : simulated_modules) ZkUnregisterModule(m.c_str());
    simulated_modules.clear();
    steps.clear();
    answers.clear();
    boxes.clear();
    echo.clear();
    echo_taken.clear();
    // The count restarts here, but failure_hook is not touched: a hook set earlier stays in force
    // across resets.
    failures = 0;
    buttons_down = 0;
    last_click = LastClick{};
    ZkSetProgramFolder(nullptr);
}

void ZkAutoRunAsScript(void)
{
    // Drops buffered input and the end-of-input stage, so that a further script run in the same
    // process reads its standard input afresh.
    ZkResetBackend();
    ZkSetMode(ZK_MODE_SCRIPT);
}

void ZkAutoSetPaintsWait(BOOL wait) { ZkSetPaintsMayWait(wait != FALSE); }

void ZkAutoSetFailureHook(ZkAutoFailureHook hook) { failure_hook = hook; }
int ZkAutoFailureCount(void) { return failures; }

// ---- time ----

DWORD ZkAutoNow(void) { return (DWORD)ZkNow(); }
void ZkAutoAdvanceClock(DWORD ms) { ZkAdvanceClock(ms); }
void ZkAutoSetScreenSize(int width, int height) { ZkSetScreenSize(width, height); }

int ZkAutoPump(void)
{
    int n = 0;
    MSG m;
    while (ZkPeekQuiet(&m)) {
        if (m.message == WM_QUIT) {
            // The quit message has already been taken, so it is posted again with its exit code
            // for the program's own loop.
            PostQuitMessage((int)m.wParam);
            return -1;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        // An invalid window gets WM_PAINT again and again, which would keep this loop going
        // forever. At a million messages the fault is reported and the count is returned as usual.
        if (++n >= 1000000) {
            ZkAutoFail("the queue never empties (a window that does not validate on WM_PAINT?)");
            break;
        }
    }
    return n;
}

// ---- keyboard ----

void ZkAutoTypeLine(const char* line) { steps.push_back(Step{true, line ? line : "", nullptr, nullptr}); }

// Shares the queue with ZkAutoTypeLine, which keeps lines and steps in the order the test gave
// them.
void ZkAutoQueueStep(ZkAutoStep step, void* ctx) { steps.push_back(Step{false, "", step, ctx}); }

int ZkAutoPendingSteps(void) { return (int)steps.size(); }

// Focus first, then the active window, then the main window; null when there is none of them. The
// backend picks its typing target in the same order.
static HWND key_target(void)
{
    HWND f = GetFocus();
    if (f) return f;
    HWND a = GetActiveWindow();
    return a ? a : ZkMainWindow();
}

void ZkAutoKeyDown(int vk)
{
    HWND h = key_target();
    // The low word is a repeat count of 1. Bit 30 says the key was already down, so a second
    // key-down without a key-up looks like auto-repeat.
    LPARAM lp = 1 | (ZkAsyncKeyDown(vk) ? (LPARAM)1 << 30 : 0);
    if (h) ZkPostInput(h, WM_KEYDOWN, (WPARAM)vk, lp);
    else ZkSetAsyncKey(vk, true);
}

void ZkAutoKeyUp(int vk)
{
    HWND h = key_target();
    // Bits 30 and 31 mark a key that was down and is now released.
    if (h) ZkPostInput(h, WM_KEYUP, (WPARAM)vk, (LPARAM)(1 | 0xC0000000u));
    else ZkSetAsyncKey(vk, false);
}

static void mods_down(UINT mods)
{
    if (mods & MK_SHIFT) ZkAutoKeyDown(VK_SHIFT);
    if (mods & MK_CONTROL) ZkAutoKeyDown(VK_CONTROL);
}

// Releases in the reverse order of mods_down. It also releases a key the test was already holding,
// so a caller that holds Shift through ZkAutoKeyDown passes no MK_SHIFT in mods.
static void mods_up(UINT mods)
{
    if (mods & MK_CONTROL) ZkAutoKeyUp(VK_CONTROL);
    if (mods & MK_SHIFT) ZkAutoKeyUp(VK_SHIFT);
}

void ZkAutoKey(int vk, UINT mods)
{
    mods_down(mods);
    ZkAutoKeyDown(vk);
    ZkAutoKeyUp(vk);
    mods_up(mods);
}

void ZkAutoTypeText(const char* text) { ZkTypeText(text ? text : ""); }

// ---- mouse ----

static UINT mouse_bits(void)
{
    // Builds the wParam of a mouse message from the held buttons and the modifier keys: the left
    // button with Shift gives MK_LBUTTON | MK_SHIFT, which is 5.
    UINT b = buttons_down;
    if (ZkAsyncKeyDown(VK_SHIFT)) b |= MK_SHIFT;
    if (ZkAsyncKeyDown(VK_CONTROL)) b |= MK_CONTROL;
    return b;
}

static POINT to_screen(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    if (hwnd) ClientToScreen(hwnd, &p);
    return p;
}

// The window that takes the mouse whatever is under it: the capture, except
// that a window dragged by its frame holds it only while the left button
// is down (the drag ends with the button's release, and what comes after
// goes where the pointer is).
static HWND capture_now(void)
{
    HWND cap = GetCapture();
    if (cap && cap == ZkFrameTrackingWindow() && !(buttons_down & MK_LBUTTON)) return nullptr;
    return cap;
}

// Posts a mouse message of kind (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) at a
// screen point, to the window cap or, without one, the window under the
// point.
static void post_mouse(UINT client_msg, POINT s, HWND cap)
{
    // The pointer moves even when no window is found to receive the message.
    ZkSetCursorPosInternal(s);
    HWND target = cap ? cap : WindowFromPoint(s);
    if (!target) return;
    // The hit test is sent, not posted, so the window procedure runs during this call. A capturing
    // window is not asked: it gets client messages wherever the pointer is.
    int hit = cap ? HTCLIENT : (int)SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
    if (hit == HTCLIENT || hit == HTNOWHERE) {
        POINT c = s;
        // With a capture the point may lie outside the target, so the client coordinates can be
        // negative.
        ScreenToClient(target, &c);
        ZkPostInput(target, client_msg, mouse_bits(), MAKELPARAM(c.x, c.y));
        return;
    }
    // Client and frame messages run in the same order, so the distance from the move message
    // carries over: WM_LBUTTONDOWN 0x201 becomes 0xA1, WM_NCLBUTTONDOWN. Frame messages carry the
    // hit code and screen coordinates.
    UINT nc = client_msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    if (client_msg > WM_RBUTTONDBLCLK) return;  // no frame messages of the middle button
    ZkPostInput(target, nc, (WPARAM)hit, MAKELPARAM(s.x, s.y));
}

static UINT button_bit(int button)
{
    return button == ZK_RIGHT ? MK_RBUTTON : button == ZK_MIDDLE ? MK_MBUTTON : MK_LBUTTON;
}

static UINT down_msg(int button)
{
    return button == ZK_RIGHT ? WM_RBUTTONDOWN : button == ZK_MIDDLE ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}

// The button as the device has it, whether or not a window is under the
// pointer to hear of it.
static void set_button(int button, bool down)
{
    if (down)
        buttons_down |= button_bit(button);
    else
        buttons_down &= ~button_bit(button);
    ZkSetAsyncKey(button == ZK_RIGHT ? VK_RBUTTON : button == ZK_MIDDLE ? VK_MBUTTON : VK_LBUTTON, down);
}

void ZkAutoMouseMove(HWND hwnd, int x, int y, UINT mods)
{
    mods_down(mods);
    post_mouse(WM_MOUSEMOVE, to_screen(hwnd, x, y), capture_now());
    mods_up(mods);
}

void ZkAutoMouseDown(HWND hwnd, int x, int y, int button, UINT mods)
{
    POINT s = to_screen(hwnd, x, y);
    mods_down(mods);
    // The capture is read before set_button, because capture_now looks at the left button: a
    // window still listed as frame-tracked would otherwise take this new press.
    HWND cap = capture_now();
    HWND under = cap ? cap : WindowFromPoint(s);
    UINT msg = down_msg(button);
    ZkWindow* w = ZkWin(under);
    DWORD now = (DWORD)ZkNow();
    // Double clicks on a frame come whether or not the class asks for them.
    const bool doubles = w && ((w->cls->wc.style & CS_DBLCLKS) ||
                               (!cap && SendMessage(under, WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)) != HTCLIENT));
    // The second press must hit the same window with the same button, in time and within 4 pixels
    // on each axis. After a press at (100, 100), one at (104, 97) is a double click and one at
    // (105, 100) starts anew. The unsigned time difference stays right when the clock wraps.
    if (doubles && last_click.valid && last_click.hwnd == under &&
        last_click.button == button && now - last_click.time <= GetDoubleClickTime() &&
        std::abs(last_click.pt.x - s.x) <= 4 && std::abs(last_click.pt.y - s.y) <= 4) {
        msg += 2;  // the DBLCLK message of that button
        // Forgetting the pair makes a third quick press a plain button-down again.
        last_click.valid = false;
    } else {
        last_click = LastClick{under, button, s, now, true};
    }
    // The state changes before the message is posted, so that its wParam already includes this
    // button.
    set_button(button, true);
    post_mouse(msg, s, cap);
    mods_up(mods);
}

void ZkAutoMouseUp(HWND hwnd, int x, int y, int button, UINT mods)
{
    mods_down(mods);
    // Read before the button is cleared: a window dragged by its frame loses its hold once the
    // left button is up, yet this release must reach it to end the drag.
    HWND cap = capture_now();
    set_button(button, false);
    // The button-up message follows the button-down message by one, and its wParam no longer
    // includes the released button.
    post_mouse(down_msg(button) + 1, to_screen(hwnd, x, y), cap);
    mods_up(mods);
}

void ZkAutoClick(HWND hwnd, int x, int y, int button, UINT mods)
{
    // The pointer arrives before the press, as with a real mouse. The modifiers are pressed and
    // released separately around the press and the release.
    ZkAutoMouseMove(hwnd, x, y, 0);
    ZkAutoMouseDown(hwnd, x, y, button, mods);
    ZkAutoMouseUp(hwnd, x, y, button, mods);
}

void ZkAutoDoubleClick(HWND hwnd, int x, int y, int button, UINT mods)
{
    // Without this, the first press could pair with an earlier click nearby and the second would
    // then be a plain press.
    last_click.valid = false;
    ZkAutoClick(hwnd, x, y, button, mods);
    ZkAutoClick(hwnd, x, y, button, mods);
}

void ZkAutoDrag(HWND hwnd, int x0, int y0, int x1, int y1, int button, int steps_count, UINT mods)
{
    // Screen points are fixed first: the window may move while dragged.
    POINT a = to_screen(hwnd, x0, y0), b = to_screen(hwnd, x1, y1);
    mods_down(mods);
    post_mouse(WM_MOUSEMOVE, a, capture_now());
    // A drag begins with a plain press, even just after a click at the same place.
    last_click.valid = false;
    // The points are already screen coordinates, hence the null window. The modifiers are held
    // around the whole drag, hence 0 here.
    ZkAutoMouseDown(nullptr, a.x, a.y, button, 0);
    int n = std::max(1, steps_count);
    for (int i = 1; i <= n; ++i) {
        // Multiplying before dividing makes the last move land exactly on b. From 10 to 20 in 3
        // steps, x is 13, 16, 20.
        POINT p = {a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n};
        post_mouse(WM_MOUSEMOVE, p, capture_now());
    }
    ZkAutoMouseUp(nullptr, b.x, b.y, button, 0);
    mods_up(mods);
}

void ZkAutoWheel(HWND hwnd, int x, int y, int notches, UINT mods)
{
    POINT s = to_screen(hwnd, x, y);
    ZkSetCursorPosInternal(s);
    // The wheel goes to the keyboard's target; the window under the pointer gets it only when
    // there is no such target.
    HWND target = key_target();
    if (!target) target = WindowFromPoint(s);
    if (!target) return;
    mods_down(mods);
    // The high word is the signed distance: with a WHEEL_DELTA of 120, 2 notches give 240 and -1
    // gives -120.
    WPARAM wp = MAKEWPARAM(mouse_bits(), (WORD)(short)(notches * WHEEL_DELTA));
    ZkPostInput(target, WM_MOUSEWHEEL, wp, MAKELPARAM(s.x, s.y));
    mods_up(mods);
}

BOOL ZkAutoResizeWindow(HWND hwnd, int width, int height) { return ZkUserResize(hwnd, width, height); }

// ---- menus and answers ----

BOOL ZkAutoChooseMenu(HWND hwnd, const char* path)
{
    UINT id = ZkFindMenuPath(hwnd, path);
    if (!id) return FALSE;
    // Posted, not sent: the command runs when the queue is next dispatched, after this call has
    // returned.
    return PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void ZkAutoAnswer(const char* kind, const char* answer)
{
    // A null answer is stored as an empty text, which is still an answer and is taken like the
    // others.
    answers.push_back(Answer{kind ? kind : "", answer ? answer : ""});
}

int ZkAutoPendingAnswers(const char* kind)
{
    int n = 0;
    for (const Answer& a : answers)
        if (!kind || a.kind == kind) ++n;
    return n;
}

int ZkAutoMessageBoxCount(void) { return (int)boxes.size(); }

const char* ZkAutoMessageBoxCaption(int i)
{
    // The pointer leads into boxes, so it holds only until another message box is noted or the
    // state is reset.
    return i >= 0 && i < (int)boxes.size() ? boxes[(size_t)i].first.c_str() : nullptr;
}

const char* ZkAutoMessageBoxText(int i)
{
    return i >= 0 && i < (int)boxes.size() ? boxes[(size_t)i].second.c_str() : nullptr;
}

const char* ZkAutoTakeConsoleOutput(void)
{
    // The swap moves the new text to echo_taken, where later output cannot disturb it; the old
    // text lands in echo and is cleared.
    echo_taken.swap(echo);
    echo.clear();
    return echo_taken.c_str();
}

// ---- looking ----

static void list_into(HWND h, int depth, std::vector<ZkWindowInfo>* out)
{
    ZkWindow* w = ZkWin(h);
    if (!w) return;
    ZkWindowInfo info = {};
    info.hwnd = h;
    info.parent = GetParent(h);
    // Names are cut to the fixed arrays, at 127 and 255 characters, and ZkAutoFindWindow compares
    // with these cut copies.
    std::snprintf(info.class_name, sizeof info.class_name, "%s", w->cls->name.c_str());
    std::snprintf(info.title, sizeof info.title, "%s", w->title.c_str());
    GetWindowRect(h, &info.rect);
    info.visible = IsWindowVisible(h);
    info.depth = depth;
    // A window is added before its children, which gives the listing its depth-first order.
    out->push_back(info);
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) list_into(c, depth + 1, out);
}

static std::vector<ZkWindowInfo> all_windows(void)
{
    std::vector<ZkWindowInfo> v;
    std::vector<HWND> tops = ZkTopLevelWindows();
    for (HWND t : tops) list_into(t, 0, &v);
    return v;
}

int ZkAutoListWindows(ZkWindowInfo* out, int max)
{
    std::vector<ZkWindowInfo> v = all_windows();
    // The full count is returned even when fewer entries are written, so a first call with null
    // gives the size needed. With 5 windows and max 3, three are filled and 5 is returned.
    for (int i = 0; out && i < max && i < (int)v.size(); ++i) out[i] = v[(size_t)i];
    return (int)v.size();
}

HWND ZkAutoFindWindow(const char* class_name, const char* title)
{
    for (const ZkWindowInfo& i : all_windows()) {
        // Class names match without regard to case, as window classes do; titles must match
        // exactly.
        if (class_name && strcasecmp(class_name, i.class_name) != 0) continue;
        if (title && std::strcmp(title, i.title) != 0) continue;
        return i.hwnd;
    }
    return nullptr;
}

BOOL ZkAutoCaret(HWND* owner, RECT* rc, BOOL* visible)
{
    HWND o;
    RECT r;
    bool v;
    // Without a caret the caller's variables are left as they were.
    if (!ZkCaretState(&o, &r, &v)) return FALSE;
    if (owner) *owner = o;
    if (rc) *rc = r;
    if (visible) *visible = v ? TRUE : FALSE;
    return TRUE;
}

static ZkSurface* new_surface(int w, int h, uint32_t fill)
{
    w = std::max(0, w);
    h = std::max(0, h);
    // The extra element keeps the array from having length zero for an empty surface. The caller
    // owns the surface and releases it with ZkAutoFreeSurface.
    ZkSurface* s = new ZkSurface{w, h, new uint32_t[(size_t)w * h + 1]};
    std::fill(s->pixels, s->pixels + (size_t)w * h, fill);
    return s;
}

// Copies the part of src at (sx, sy) of size w x h to dst at (dx, dy).
static void copy_pixels(const ZkSurface* src, int sx, int sy, int w, int h, ZkSurface* dst, int dx, int dy)
{
    for (int y = 0; y < h; ++y) {
        int ty = dy + y, fy = sy + y;
        // Rows and columns outside either surface are skipped, so a window partly off the screen
        // is clipped and uncovered pixels keep their fill.
        if (ty < 0 || ty >= dst->height || fy < 0 || fy >= src->height) continue;
        for (int x = 0; x < w; ++x) {
            int tx = dx + x, fx = sx + x;
            if (tx < 0 || tx >= dst->width || fx < 0 || fx >= src->width) continue;
            dst->pixels[(size_t)ty * dst->width + tx] = src->pixels[(size_t)fy * src->width + fx];
        }
    }
}

ZkSurface* ZkAutoCapture(HWND hwnd, BOOL frame)
{
    // Paints that waited are made before the pixels are looked at.
    ZkMakePendingPaints(nullptr, nullptr);
    if (!hwnd) {
        ZkSurface* s = new_surface(ZkScreenWidth(), ZkScreenHeight(), 0x00008080u);
        std::vector<HWND> tops = ZkTopLevelWindows();
        // The list runs from the top of the z-order down, so it is walked backwards to let upper
        // windows cover lower ones.
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            ZkWindow* w = ZkWin(*it);
            if (!w || !(w->style & WS_VISIBLE) || !w->surface.pixels) continue;
            ZkMakePendingCopies(*it, nullptr);
            copy_pixels(&w->surface, 0, 0, w->surface.width, w->surface.height, s, w->rect.left, w->rect.top);
        }
        return s;
    }
    ZkWindow* w = ZkWin(hwnd);
    if (!w) return nullptr;
    ZkWindow* top = ZkTopLevelOf(w);
    RECT tr, r;
    GetWindowRect((HWND)top, &tr);
    if (frame) {
        GetWindowRect(hwnd, &r);
    } else {
        GetClientRect(hwnd, &r);
        // The rectangle is mapped as two points, its corners, from client to screen coordinates.
        MapWindowPoints(hwnd, nullptr, (POINT*)&r, 2);
    }
    ZkSurface* s = new_surface(r.right - r.left, r.bottom - r.top, 0);
    ZkMakePendingCopies((HWND)top, nullptr);
    // The part wanted is cut out of the top-level picture by its offset there: a child at screen
    // (130, 150) in a window at (100, 100) is read from (30, 50). Without a picture the result
    // stays black.
    if (top->surface.pixels)
        copy_pixels(&top->surface, r.left - tr.left, r.top - tr.top, s->width, s->height, s, 0, 0);
    return s;
}

void ZkAutoFreeSurface(ZkSurface* s)
{
    if (!s) return;
    delete[] s->pixels;
    delete s;
}

uint32_t ZkAutoPixel(const ZkSurface* s, int x, int y)
{
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
    return s->pixels[(size_t)y * s->width + x];
}

BOOL ZkAutoSavePng(const ZkSurface* s, const char* path)
{
#ifdef ZK_HAVE_PNG
    if (!s || !path || s->width <= 0 || s->height <= 0) return FALSE;
    std::vector<uint8_t> rgb((size_t)s->width * s->height * 3);
    for (size_t i = 0; i < (size_t)s->width * s->height; ++i) {
        uint32_t p = s->pixels[i];
        // Drops the unused top byte and stores red, green, blue: 0x00FF8040 becomes FF, 80, 40.
        rgb[i * 3] = (uint8_t)(p >> 16);
        rgb[i * 3 + 1] = (uint8_t)(p >> 8);
        rgb[i * 3 + 2] = (uint8_t)p;
    }
    png_image img;
    // libpng's simplified interface needs the structure zeroed and its version set before use.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)s->width;
    img.height = (png_uint_32)s->height;
    img.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding, as rgb is.
    return png_image_write_to_file(&img, path, 0, rgb.data(), 0, nullptr) ? TRUE : FALSE;
#else
    (void)s;
    (void)path;
    return FALSE;
#endif
}

BOOL ZkAutoRegisterModule(const char* file_name, const ZkModuleExport* exports, int count)
{
    if (!ZkRegisterModule(file_name, exports, count)) return FALSE;
    // Remembered only after registration succeeded, so the next reset removes just the modules
    // added here.
    simulated_modules.push_back(file_name);
    return TRUE;
}

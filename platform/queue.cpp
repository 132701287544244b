// queue.cpp: the thread's message queue: posted and input messages, WM_QUIT,
// WM_PAINT and WM_TIMER in that order; key state; timers; the clock
// (virtual in scripts and tests). When the queue has nothing to hand out,
// the backend waits for input (backend_headless.cpp).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include <unistd.h>

#include "platform/system.h"
#include "platform/winpriv.h"

// A timer set with SetTimer. It is never put in the queue: peek_one_unnoted makes a WM_TIMER on
// the spot when due, an absolute time in ZkNow's milliseconds, has been reached. A null hwnd marks
// a thread timer, whose id is chosen by SetTimer.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    uint64_t due;
    TIMERPROC proc;
};

// A queued message; input comes from the devices (or automation acting as
// them) and moves the key state when taken, unlike a message posted again.
struct Queued {
    // Carries the time and cursor position from when it was queued, not from when it is taken.
    MSG m;
    bool input;
};
static std::deque<Queued> queue;
static std::vector<Timer> timers;
// Counts up with each thread timer, so two of them never share an id between resets.
static UINT_PTR next_thread_timer = 0x7F00;
// WM_QUIT is kept as this flag rather than as a queue entry, which is what lets it wait behind
// posted messages.
static bool quit_pending;
static int quit_code;
static DWORD new_bits;  // QS_ kinds queued since the last look
static MSG last_msg;
// The keyboard as the program has seen it through the messages taken so far: 0x80 is down, 1 is
// the toggle of a lock key. async_state instead moves as soon as input arrives.
static BYTE key_state[256];
static BYTE async_state[256];
static POINT cursor_pos;
static std::map<std::string, UINT> registered_messages;

static ZkRunMode mode = ZK_MODE_AUTOMATION;
// Milliseconds, used in every mode but the terminal one. It stands still unless something here
// moves it, so a script sees the same times on each run however fast the machine is.
static uint64_t virtual_now;
static std::chrono::steady_clock::time_point real_start = std::chrono::steady_clock::now();

// ---- mode and clock ----

ZkRunMode ZkMode(void) { return mode; }

void ZkSetMode(ZkRunMode m) { mode = m; }

void ZkStartHeadless(void)
{
    // Decided by standard input alone: a terminal there gives real time, a pipe or file gives the
    // virtual clock.
    mode = isatty(0) ? ZK_MODE_TERMINAL : ZK_MODE_SCRIPT;
    // ZELKO_SCREEN=WIDTHxHEIGHT sets the virtual screen.
    int w = 0, h = 0;
    if (const char* s = std::getenv("ZELKO_SCREEN"); s && std::sscanf(s, "%dx%d", &w, &h) == 2)
        ZkSetScreenSize(w, h);
}

uint64_t ZkNow(void)
{
    // The steady clock is used because it does not jump when the system time is changed.
    if (mode == ZK_MODE_TERMINAL)
        return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - real_start).count();
    return virtual_now;
}

void ZkAdvanceClock(uint64_t ms)
{
    if (mode != ZK_MODE_TERMINAL) virtual_now += ms;
}

void ZkJumpClock(uint64_t to)
{
    // Never moves back: a target already passed leaves the clock alone, so timers and message
    // times stay in order.
    if (mode != ZK_MODE_TERMINAL) virtual_now = std::max(virtual_now, to);
}

// Cut to 32 bits, so it wraps to 0 after about 49.7 days; differences taken in DWORD stay right
// across the wrap.
DWORD GetTickCount(void) { return (DWORD)ZkNow(); }
DWORD timeGetTime(void) { return (DWORD)ZkNow(); }

void Sleep(DWORD ms)
{
    // Outside terminal mode the call returns at once and only the virtual clock moves, by the full
    // time asked for.
    if (mode == ZK_MODE_TERMINAL)
        usleep((useconds_t)ms * 1000);
    else
        virtual_now += ms;
}

// ---- classification ----

static DWORD kind_of(UINT m)
{
    // Sorts by message number alone, so a key message posted by the program counts as QS_KEY just
    // like one from a device.
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) return QS_KEY;
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
    if ((m > WM_MOUSEMOVE && m <= WM_MOUSELAST) || (m > WM_NCMOUSEMOVE && m <= WM_NCRBUTTONDBLCLK))
        return QS_MOUSEBUTTON;
    return QS_POSTMESSAGE;
}

// 0, 0 means no filter, as in PeekMessage and GetMessage.
static bool in_range(UINT m, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); }

static bool window_matches(HWND msg_hwnd, HWND filter)
{
    if (!filter) return true;
    // A filter of -1 asks for messages that belong to no window. Any other filter must match
    // exactly; messages for the window's children do not pass.
    if (filter == (HWND)-1) return msg_hwnd == nullptr;
    return msg_hwnd == filter;
}

static void stamp(MSG* m)
{
    m->time = (DWORD)ZkNow();
    m->pt = cursor_pos;
}

// ---- posting ----

static BOOL post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool input)
{
    // A null hwnd is accepted and makes a message for the thread; a handle that names no window is
    // refused.
    if (hwnd && !ZkWin(hwnd)) return FALSE;
    MSG m = {hwnd, msg, wp, lp, 0, {0, 0}};
    stamp(&m);
    queue.push_back(Queued{m, input});
    new_bits |= kind_of(msg);
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return post(hwnd, msg, wp, lp, false); }

// The thread id is ignored, as there is one queue and GetCurrentThreadId always gives 1.
BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wp, LPARAM lp) { return PostMessage(nullptr, msg, wp, lp); }

// The key a mouse-button message presses (> 0) or releases (< 0); 0 for
// other messages. The buttons count as keys for GetKeyState.
static int button_key(UINT m)
{
    // A double-click message stands in for the second press, so it counts as a button going down.
    switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
        return VK_LBUTTON;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: return -VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
        return VK_RBUTTON;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: return -VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: return VK_MBUTTON;
    case WM_MBUTTONUP: return -VK_MBUTTON;
    }
    return 0;
}

void ZkPostInput(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // The async state changes now, while GetKeyState follows only when the message is taken. With
    // a press and a release both still queued, GetAsyncKeyState already reports the key up, and
    // GetKeyState will report it down once the press has been taken.
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ZkSetAsyncKey((int)(wp & 0xFF), true);
    if (msg == WM_KEYUP || msg == WM_SYSKEYUP) ZkSetAsyncKey((int)(wp & 0xFF), false);
    if (int b = button_key(msg)) ZkSetAsyncKey(b > 0 ? b : -b, b > 0);
    post(hwnd, msg, wp, lp, true);
}

void PostQuitMessage(int exit_code)
{
    // A second call before WM_QUIT is taken replaces the exit code; still only one WM_QUIT comes
    // out.
    quit_pending = true;
    quit_code = exit_code;
    new_bits |= QS_POSTMESSAGE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Calls the window procedure directly, past the queue, so it runs before this returns and
    // messages already queued wait. An unknown window gives 0.
    ZkWindow* w = ZkWin(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wp, lp);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return proc ? proc(hwnd, msg, wp, lp) : 0;
}

// One table of names for registered messages and clipboard formats, as
// the system keeps: a name gives the same number to both.
UINT ZkNameAtom(const char* name)
{
    if (!name || !name[0]) return 0;
    std::string n = name;
    // Names differing only in case share one number.
    for (char& c : n) c = (char)std::tolower((unsigned char)c);
    auto it = registered_messages.find(n);
    if (it != registered_messages.end()) return it->second;
    // Numbers run from 0xC000 to 0xFFFE, 16383 names in all. Using the map's size as the next
    // number works because names are never removed one at a time.
    if (registered_messages.size() >= 0x3FFF) return 0;
    UINT id = 0xC000 + (UINT)registered_messages.size();
    registered_messages[n] = id;
    return id;
}

UINT RegisterWindowMessage(const char* name) { return ZkNameAtom(name); }

// ---- key state ----

void ZkSetAsyncKey(int vk, bool down)
{
    vk &= 0xFF;
    if (down)
        async_state[vk] = (BYTE)(async_state[vk] | 0x80);
    else
        async_state[vk] = (BYTE)(async_state[vk] & ~0x80);
}

bool ZkAsyncKeyDown(int vk) { return (async_state[vk & 0xFF] & 0x80) != 0; }

static bool is_toggle_key(int vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

void ZkNoteKeyTaken(const MSG* m)
{
    int vk = (int)(m->wParam & 0xFF);
    if (m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN) {
        // Toggles only when the key goes from up to down, so the repeated WM_KEYDOWN of a held
        // Caps Lock does not flip it again.
        if (is_toggle_key(vk) && !(key_state[vk] & 0x80)) key_state[vk] ^= 1;
        key_state[vk] |= 0x80;
    } else if (m->message == WM_KEYUP || m->message == WM_SYSKEYUP) {
        key_state[vk] &= (BYTE)~0x80;
    } else if (int b = button_key(m->message)) {
        if (b > 0)
            key_state[b] |= 0x80;
        else
            key_state[-b] &= (BYTE)~0x80;
    }
}

SHORT GetKeyState(int vk)
{
    BYTE s = key_state[vk & 0xFF];
    // The down bit is the sign bit of a SHORT, so callers may test for a negative result as well
    // as for 0x8000.
    return (SHORT)(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

SHORT GetAsyncKeyState(int vk) { return (SHORT)((async_state[vk & 0xFF] & 0x80) ? 0x8000 : 0); }

void ZkSetCursorPosInternal(POINT pt) { cursor_pos = pt; }

BOOL GetCursorPos(POINT* pt)
{
    if (!pt) return FALSE;
    *pt = cursor_pos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Kept on the screen: on one 640 wide, x = 700 becomes 639. No mouse message is queued for the
    // move.
    cursor_pos.x = std::clamp(x, 0, ZkScreenWidth() - 1);
    cursor_pos.y = std::clamp(y, 0, ZkScreenHeight() - 1);
    return TRUE;
}

// ---- taking messages ----

// What happens when a person's input message is taken: key state follows
// it; a mouse message sets the cursor shape and a click activates.
static void note_taken(const MSG& m)
{
    ZkNoteKeyTaken(&m);
    DWORD k = kind_of(m.message);
    if ((k == QS_MOUSEMOVE || k == QS_MOUSEBUTTON) && m.hwnd && ZkWin(m.hwnd)) {
        bool nc = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONDBLCLK;
        // Non-client mouse messages carry the hit-test code in wParam; in client messages wParam
        // holds key flags, so HTCLIENT is used instead.
        int hit = nc ? (int)m.wParam : HTCLIENT;
        bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN ||
                    m.message == WM_MBUTTONDOWN || m.message == WM_NCLBUTTONDOWN ||
                    m.message == WM_NCRBUTTONDOWN;
        if (down) {
            // A press activates the window's top-level window when that is not
            // active; a press into a child window is announced to it even when
            // it is (as the desktop does), so a child such as a viewport
            // becomes the active one of its kind on every click into it.
            ZkWindow* top = ZkTopLevelOf(ZkWin(m.hwnd));
            const bool inactive = top && GetActiveWindow() != (HWND)top;
            if (inactive || (top && (HWND)top != m.hwnd)) {
                LRESULT r = SendMessage(m.hwnd, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(hit, m.message));
                // The window procedure just called may have destroyed windows, so the handle is
                // looked up again before use. The same holds for m.hwnd below.
                if (inactive && r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT && ZkWin((HWND)top))
                    SetActiveWindow((HWND)top);
            }
        }
        // While a window has the mouse captured, the cursor shape is left alone.
        if (ZkWin(m.hwnd) && !GetCapture())
            SendMessage(m.hwnd, WM_SETCURSOR, (WPARAM)m.hwnd, MAKELPARAM(hit, m.message));
    }
}

static const Timer* due_timer(HWND filter)
{
    const Timer* best = nullptr;
    uint64_t now = ZkNow();
    // Picks the timer that has been due longest; on a tie the one earlier in the list wins. The
    // pointer is good only until timers is changed.
    for (const Timer& t : timers)
        if (t.due <= now && window_matches(t.hwnd, filter) && (!best || t.due < best->due)) best = &t;
    return best;
}

static bool peek_one_unnoted(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove);

// Tells the backend about messages really taken; a look that leaves the message in place is not
// reported.
static bool peek_one(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove)
{
    if (!peek_one_unnoted(out, hwnd, lo, hi, remove)) return false;
    if (remove) ZkBackendNoteTaken();
    return true;
}

static bool peek_one_unnoted(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove)
{
    // Sources are tried in a fixed order, and a lower one is reached only when nothing above it
    // passes the filters. A program that keeps its queue full therefore holds back painting and
    // timers.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!window_matches(it->m.hwnd, hwnd) || !in_range(it->m.message, lo, hi)) continue;
        MSG m = it->m;
        bool input = it->input;
        if (remove) {
            // Taken out before note_taken runs, because that can call window procedures which post
            // or forget messages and so make the iterator invalid.
            queue.erase(it);
            if (input) note_taken(m);
        }
        *out = m;
        last_msg = m;
        return true;
    }
    // The message range is not checked, so a loop that filters by message number can still end; a
    // filter for one window does hold WM_QUIT back.
    if (quit_pending && (!hwnd || hwnd == (HWND)-1)) {
        MSG m = {nullptr, WM_QUIT, (WPARAM)quit_code, 0, 0, {0, 0}};
        stamp(&m);
        if (remove) quit_pending = false;
        *out = m;
        return true;
    }
    // remove plays no part here: nothing in this branch marks the window as painted, so WM_PAINT
    // comes again for as long as ZkWindowNeedingPaint names it.
    if (in_range(WM_PAINT, lo, hi) && hwnd != (HWND)-1 && !ZkPaintsWait()) {
        HWND p = ZkWindowNeedingPaint(hwnd);
        if (p) {
            MSG m = {p, WM_PAINT, 0, 0, 0, {0, 0}};
            stamp(&m);
            *out = m;
            last_msg = m;
            return true;
        }
    }
    if (in_range(WM_TIMER, lo, hi)) {
        const Timer* t = due_timer(hwnd);
        if (t) {
            MSG m = {t->hwnd, WM_TIMER, t->id, (LPARAM)t->proc, 0, {0, 0}};
            stamp(&m);
            // Counted from now, not from the old due time, so missed periods merge into one
            // message: period 100, due at 100 and taken at 350, is next due at 450. A look without
            // remove leaves the timer due.
            if (remove) const_cast<Timer*>(t)->due = ZkNow() + t->period;
            *out = m;
            last_msg = m;
            return true;
        }
    }
    return false;
}

// Empty looks in a busy loop let a little virtual time pass, so a loop that
// polls the clock or waits for a timer with PeekMessage moves on.
static void note_empty_peek(void)
{
    if (mode != ZK_MODE_TERMINAL) virtual_now += 1;
}

// Takes the next message of any kind, but neither clears new_bits nor moves the virtual clock when
// there is none.
bool ZkPeekQuiet(MSG* msg) { return peek_one(msg, nullptr, 0, 0, true); }

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove)
{
    if (!msg) return FALSE;
    // Any look counts for GetQueueStatus, even one whose filter passes over the new messages.
    new_bits = 0;
    if (peek_one(msg, hwnd, min, max, (remove & PM_REMOVE) != 0)) return TRUE;
    note_empty_peek();
    return FALSE;
}


BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max)
{
    if (!msg) return -1;
    if (hwnd && hwnd != (HWND)-1 && !ZkWin(hwnd)) return -1;
    new_bits = 0;
    while (!peek_one(msg, hwnd, min, max, true)) {
        // The window may have been destroyed during the look or the wait; without this check the
        // loop could wait for messages that can no longer come.
        if (hwnd && hwnd != (HWND)-1 && !ZkWin(hwnd)) return -1;
        ZkBackendWait();
    }
    if (msg->message != WM_QUIT) ZkBackendNoteProgress();
    // 0 for WM_QUIT ends the usual loop. The -1 returned for errors is also nonzero, so callers
    // that can pass a bad window must test for it.
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL WaitMessage(void)
{
    MSG m;
    while (!peek_one(&m, nullptr, 0, 0, false)) ZkBackendWait();
    // The message was only looked at, so the next GetMessage or PeekMessage can still take it.
    if (m.message != WM_QUIT) ZkBackendNoteProgress();
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    DWORD have = 0;
    for (const Queued& q : queue) have |= kind_of(q.m.message);
    if (quit_pending) have |= QS_POSTMESSAGE;
    if (!ZkPaintsWait() && ZkWindowNeedingPaint(nullptr)) have |= QS_PAINT;
    if (due_timer(nullptr)) have |= QS_TIMER;
    // The low word tells what arrived since the last look, the high word what is there now. After
    // one post, the first call shows QS_POSTMESSAGE in both and a second only in the high word.
    // Paints and timers never enter new_bits, so they show in the high word alone.
    DWORD fresh = new_bits & flags;
    new_bits &= ~flags;
    return ((have & flags) << 16) | fresh;
}

BOOL GetInputState(void)
{
    // Mouse moves do not count as input here.
    for (const Queued& q : queue)
        if (kind_of(q.m.message) == QS_KEY || kind_of(q.m.message) == QS_MOUSEBUTTON) return TRUE;
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    int vk = (int)(msg->wParam & 0xFF);
    int scan = (int)((msg->lParam >> 16) & 0xFF);
    // Uses the state as of the messages taken, so a Shift released later but still queued does not
    // change this character.
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int ch = -1;
    // Tried first, so Ctrl+C gives 3 whatever the scan byte holds. The branches after it run from
    // the typed character to plain key codes: 'A' without Shift gives 65 + 32 = 97, or 'a'.
    if (ctrl && vk >= 'A' && vk <= 'Z')
        ch = vk - 'A' + 1;
    else if (scan && vk != VK_RETURN && vk != VK_BACK && vk != VK_ESCAPE && vk != VK_TAB)
        ch = scan;  // a typed character carries itself in the scan-code byte
    else if (vk >= 'A' && vk <= 'Z')
        ch = shift ? vk : vk + 32;
    else if (vk >= '0' && vk <= '9' && !shift)
        ch = vk;
    else if (vk == VK_SPACE)
        ch = ' ';
    else if (vk == VK_RETURN)
        ch = '\r';
    else if (vk == VK_BACK)
        ch = 8;
    else if (vk == VK_ESCAPE)
        ch = 27;
    else if (vk == VK_TAB)
        ch = '\t';
    if (ch < 0) return FALSE;
    UINT m = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The character comes straight after its key, before anything queued later.
    MSG c = *msg;
    c.message = m;
    c.wParam = (WPARAM)ch;
    // Marked as not input, so taking it does not go through note_taken; the key itself has already
    // moved the key state.
    queue.push_front(Queued{c, false});
    new_bits |= QS_KEY;
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure some timer was given is called: a WM_TIMER posted
        // by hand must not turn any number into a call.
        TIMERPROC proc = nullptr;
        // A timer killed after its message was taken is no longer in the list, so unless another
        // timer shares the procedure, it is not called.
        for (const Timer& t : timers)
            if ((LPARAM)t.proc == msg->lParam) proc = t.proc;
        if (proc) proc(msg->hwnd, WM_TIMER, (UINT_PTR)msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    ZkWindow* w = ZkWin(msg->hwnd);
    if (!w) return 0;
    if (msg->message == WM_PAINT) {
        // Lives until the window procedure has returned, so the whole of the painting happens
        // inside it.
        ZkPaintScope scope(msg->hwnd);
        return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    }
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Looks that leave the message queued set last_msg as well, so this can describe a message not yet
// taken.
DWORD GetMessageTime(void) { return last_msg.time; }
DWORD GetMessagePos(void) { return (DWORD)MAKELONG(last_msg.pt.x, last_msg.pt.y); }
DWORD GetCurrentThreadId(void) { return 1; }

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC proc)
{
    if (hwnd && !ZkWin(hwnd)) return 0;
    // Periods under 10 ms are raised to 10, so a period of 0 cannot make a timer that is due again
    // at once and fills every look.
    period = std::max<UINT>(period, 10);
    if (hwnd) {
        // Setting a window's timer again with the same id changes it in place and starts its
        // period afresh, rather than adding a second one.
        for (Timer& t : timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.period = period;
                t.due = ZkNow() + period;
                t.proc = proc;
                return id;
            }
    } else {
        // The caller's id is ignored without a window; the returned one is needed for KillTimer.
        id = next_thread_timer++;
    }
    timers.push_back(Timer{hwnd, id, period, ZkNow() + period, proc});
    // 0 means failure, so a new window timer with id 0 reports 1, though it is stored, and killed,
    // under 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

void ZkForgetWindowMessages(HWND hwnd)
{
    // Drops both the messages and the timers of a window, so a handle used again later does not
    // receive what was meant for the old one.
    queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const Queued& q) { return q.m.hwnd == hwnd; }),
                queue.end());
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

bool ZkNextTimerDue(uint64_t* due)
{
    if (timers.empty()) return false;
    // Gives the earliest due time as an absolute value, which may already be past. With no timers,
    // *due is left untouched.
    uint64_t d = UINT64_MAX;
    for (const Timer& t : timers) d = std::min(d, t.due);
    *due = d;
    return true;
}

// Puts the queue, key state and virtual clock back to their start, so one run cannot affect the
// next. The mode and the real clock's start are kept. Numbers for registered names begin again at
// 0xC000, so those handed out earlier must not be used after this.
void ZkResetQueue(void)
{
    queue.clear();
    timers.clear();
    quit_pending = false;
    quit_code = 0;
    new_bits = 0;
    last_msg = MSG{};
    std::memset(key_state, 0, sizeof key_state);
    std::memset(async_state, 0, sizeof async_state);
    cursor_pos = POINT{0, 0};
    registered_messages.clear();
    virtual_now = 0;
    next_thread_timer = 0x7F00;
    ZkResetBackend();
}

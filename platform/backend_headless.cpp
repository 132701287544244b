// backend_headless.cpp: where input comes from without a display. Standard
// input is the keyboard: a line is typed into the focus window whenever the
// program waits with nothing to do (a second of virtual time after the last
// line, so timers due before it still run), and the end of input closes the
// main window. On a terminal time is real and waiting polls standard input
// and the next timer together. Under automation the test's queued steps
// take the place of standard input.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/winpriv.h"

// Standard input, read a line at a time with our own buffer so that a
// terminal can be polled together with the timers.
static std::string in_buf;
static bool in_eof;
static bool in_discarding;  // dropping the rest of an overlong line
static uint64_t last_line_time;
static int eof_stage;
static int hopeless_waits;  // automation: waits with nothing left to give
static uint64_t eof_time;
static uint64_t taken_since_wait;  // messages taken since the last wait
// A line a prompt read and gave back (a click line at a dialog, a command
// name at a question), and how many prompts in turn gave it back.
static std::string unread_line;
static bool has_unread;
static bool line_was_unread;  // the line read last had been given back
static int unread_times;
// Answers asked for after the end of input.
static int answers_after_end;

// A person types the next line about a second after the last one; timers
// due before that still fire, so a command queued behind another runs on
// its timer tick before the next line arrives.
static const uint64_t typing_delay_ms = 1000;
// After the end of input: how long the program may keep running before it
// is asked to quit, and then stopped.
static const uint64_t close_grace_ms = 10000;
// After the end of input: how many messages the program may take without
// ever waiting before it is asked to quit, and then stopped. A loop that
// takes the close, cancels and asks again never waits, so virtual time
// would never run out for it.
static const uint64_t busy_limit = 1000000;
static const size_t max_line = 1000;
static const size_t max_pending = 65536;
// A line given back goes on to the next reader; one given back by this
// many prompts in turn (a program that opens its question again after each
// answer the line gave it) is dropped, so that the input goes on.
static const int max_unread_times = 16;
// After the end of input every question takes the answer that goes no
// further; a program that keeps asking after this many is closed, then
// asked to quit, then stopped, as one that never waits.
static const int max_answers_after_end = 200;

// ---- standard input ----

void ZkWriteOut(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Reads until a whole line is buffered (or, for a line without end that
// grows past max_pending, its start); false when nothing is left, or, not
// blocking, when nothing is ready.
static bool fill_line(bool block)
{
    while (true) {
        if (in_discarding) {
            size_t nl = in_buf.find('\n');
            if (nl != std::string::npos) {
                in_buf.erase(0, nl + 1);
                in_discarding = false;
            } else {
                in_buf.clear();
            }
        }
        if (!in_discarding && (in_buf.find('\n') != std::string::npos || in_buf.size() >= max_pending))
            return true;
        if (in_eof) return !in_discarding && !in_buf.empty();
        if (!block) {
            struct pollfd p = {0, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return false;
        }
        char buf[4096];
        ssize_t n = read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            in_eof = true;
        else
            in_buf.append(buf, (size_t)n);
    }
}

// The next line of standard input without its line end; false at the end.
// An overlong line is cut (the rest of it is dropped, never typed as
// another line).
static bool read_stdin_line(std::string* line)
{
    std::fflush(stdout);
    if (has_unread && unread_times > max_unread_times) {
        has_unread = false;
        std::fprintf(stderr, "zelko: \"%s\" was given back by %d questions in turn; it is not used\n",
                     unread_line.c_str(), unread_times);
    }
    if (has_unread) {
        has_unread = false;
        line_was_unread = true;
        *line = unread_line;
        return true;
    }
    line_was_unread = false;
    if (!fill_line(true)) return false;
    size_t nl = in_buf.find('\n');
    if (nl == std::string::npos) {
        nl = in_buf.size();
        if (!in_eof) in_discarding = true;  // the line goes on past what is read
    }
    *line = in_buf.substr(0, nl);
    in_buf.erase(0, std::min(in_buf.size(), nl + 1));
    if (!line->empty() && line->back() == '\r') line->pop_back();
    if (line->size() > max_line || in_discarding) {
        std::fprintf(stderr, "zelko: an input line longer than %zu characters was cut\n", max_line);
        if (line->size() > max_line) line->resize(max_line);
    }
    return true;
}

// Automation hands lines and answers in through these (automation.cpp).
bool ZkAutoTakeLine(std::string* line);
bool ZkAutoHasSteps(void);
bool ZkAutoRunStep(void);
bool ZkAutoTakeAnswer(const char* kind, std::string* answer);

static void end_of_input(void);
static void give_up_stage(void);

bool ZkReadAnswerLine(const char* kind, std::string* line)
{
    if (ZkMode() == ZK_MODE_AUTOMATION) return ZkAutoTakeAnswer(kind, line);
    if (read_stdin_line(line)) return true;
    // A program that asks again after every question the end of input
    // answered would never end: it is closed, then asked to quit, then
    // stopped.
    if (++answers_after_end > max_answers_after_end) {
        answers_after_end = 0;
        if (eof_stage == 0)
            end_of_input();
        else
            give_up_stage();
    }
    return false;
}

void ZkUnreadLine(const std::string& line)
{
    unread_times = line_was_unread && line == unread_line ? unread_times + 1 : 1;
    unread_line = line;
    has_unread = true;
}

// ---- typing ----

struct KeyOf {
    int vk;
    bool shift;
};

static KeyOf key_of(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return {c - 32, false};
    if (c >= 'A' && c <= 'Z') return {c, true};
    if (c >= '0' && c <= '9') return {c, false};
    static const char* const plain = " ;=,-./`[\\]'";
    static const int plain_vk[] = {VK_SPACE, VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS,
                                   VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5,
                                   VK_OEM_6, VK_OEM_7};
    static const char* const shifted = ")!@#$%^&*(";
    static const char* const shifted_oem = ":+<_>?~{|}\"";
    static const int shifted_oem_vk[] = {VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS,
                                         VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4,
                                         VK_OEM_5, VK_OEM_6, VK_OEM_7};
    if (c == '\t') return {VK_TAB, false};
    if (c && std::strchr(plain, c)) return {plain_vk[std::strchr(plain, c) - plain], false};
    if (c && std::strchr(shifted, c)) return {'0' + (int)(std::strchr(shifted, c) - shifted), true};
    if (c && std::strchr(shifted_oem, c))
        return {shifted_oem_vk[std::strchr(shifted_oem, c) - shifted_oem], true};
    return {VK_PACKET, false};
}

static HWND typing_target(void)
{
    HWND f = GetFocus();
    if (f) return f;
    HWND a = GetActiveWindow();
    return a ? a : ZkMainWindow();
}

static void post_key(HWND h, int vk, int scan, bool down)
{
    LPARAM lp = 1 | ((LPARAM)(scan & 0xFF) << 16);
    if (!down) lp |= (LPARAM)0xC0000000u;
    ZkPostInput(h, down ? WM_KEYDOWN : WM_KEYUP, (WPARAM)vk, lp);
}

void ZkTypeText(const std::string& text)
{
    HWND h = typing_target();
    if (!h) return;
    for (unsigned char c : text) {
        KeyOf k = key_of(c);
        // A tab reaches the console as the Tab key; every other byte is
        // carried in the scan-code byte so TranslateMessage gives it back.
        int scan = k.vk == VK_TAB ? 0 : c;
        if (k.shift) post_key(h, VK_SHIFT, 0, true);
        post_key(h, k.vk, scan, true);
        post_key(h, k.vk, scan, false);
        if (k.shift) post_key(h, VK_SHIFT, 0, false);
    }
}

void ZkTypeLine(const std::string& line)
{
    ZkTypeText(line);
    HWND h = typing_target();
    if (!h) return;
    post_key(h, VK_RETURN, '\r', true);
    post_key(h, VK_RETURN, '\r', false);
}

// ---- click lines ----

static ZkClickResolver click_resolver;

void ZkSetClickResolver(ZkClickResolver resolver) { click_resolver = resolver; }

static ZkCommandNameTest command_name_test;

void ZkSetCommandNameTest(ZkCommandNameTest test) { command_name_test = test; }

bool ZkIsCommandLine(const std::string& line)
{
    return command_name_test && command_name_test(line.c_str());
}

static ZkCommandEndingTest command_ending_test;

void ZkSetCommandEndingTest(ZkCommandEndingTest test) { command_ending_test = test; }

bool ZkCommandEnding(void) { return command_ending_test && command_ending_test(); }

// Parses "x,y" or "x,y,z" with nothing else around it.
static bool parse_world_point(const std::string& text, double w[3])
{
    w[2] = 0;
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        errno = 0;
        w[i] = std::strtod(p, &end);
        if (end == p || errno == ERANGE || !std::isfinite(w[i])) return false;
        p = end;
        if (*p == 0) return i >= 1;
        if (*p != ',' || i == 2) return false;
        ++p;
    }
    return false;
}

static const char click_prefix[] = "@click";

bool ZkIsClickLine(const std::string& line)
{
    const size_t n = sizeof click_prefix - 1;
    if (line.compare(0, n, click_prefix) != 0) return false;
    return line.size() == n || line[n] == ' ' || line[n] == '\t';
}

// Where a click line clicks: false, with the reason said on standard
// error, when it cannot be clicked.
static bool resolve_click(const std::string& line, HWND* hwnd, int* x, int* y)
{
    // The viewport name is everything between the word and the last field,
    // so a name may hold blanks.
    std::string rest = line.substr(sizeof click_prefix - 1);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!rest.empty() && blank(rest.back())) rest.pop_back();
    size_t cut = rest.size();
    while (cut > 0 && !blank(rest[cut - 1])) --cut;
    std::string point = rest.substr(cut), name = rest.substr(0, cut);
    while (!name.empty() && blank(name.back())) name.pop_back();
    while (!name.empty() && blank(name.front())) name.erase(0, 1);
    double w[3];
    if (name.empty() || !parse_world_point(point, w)) {
        std::fprintf(stderr, "zelko: a click line reads \"@click <viewport> x,y,z\"; \"%s\" was not used\n",
                     line.c_str());
        return false;
    }
    const char* why = "the program takes no clicks";
    if (!click_resolver || !click_resolver(name.c_str(), w, hwnd, x, y, &why)) {
        std::fprintf(stderr, "zelko: %s; \"%s\" was not used\n", why, line.c_str());
        return false;
    }
    return true;
}

bool ZkUnusableClickLine(const std::string& line)
{
    HWND hwnd = nullptr;
    int x = 0, y = 0;
    return ZkIsClickLine(line) && !resolve_click(line, &hwnd, &x, &y);
}

// A click line is handled here (posted, or refused with the reason on
// standard error) and never typed; false for every other line.
static bool click_line(const std::string& line)
{
    if (!ZkIsClickLine(line)) return false;
    HWND hwnd = nullptr;
    int x = 0, y = 0;
    if (!resolve_click(line, &hwnd, &x, &y)) return true;
    ZkAutoMouseMove(hwnd, x, y, 0);
    ZkAutoClick(hwnd, x, y, ZK_LEFT, 0);
    return true;
}

// A line of standard input reaches the program: clicked or typed.
static void take_line(const std::string& line)
{
    if (!click_line(line)) ZkTypeLine(line);
}

// ---- waiting ----

// After the end of input, a program that did not close when asked: ask it
// to quit; one that did not quit either is stopped.
static void give_up_stage(void)
{
    taken_since_wait = 0;
    if (eof_stage == 1) {
        eof_stage = 2;
        std::fprintf(stderr, "zelko: the program did not close at the end of input; quitting\n");
        PostQuitMessage(1);
        return;
    }
    std::fprintf(stderr, "zelko: the program did not quit at the end of input; stopping\n");
    std::fflush(stdout);
    std::_Exit(1);
}

// End of input: close the main window; if the program keeps running, ask
// it to quit, and finally stop it, so a script never hangs.
static void end_of_input(void)
{
    uint64_t now = ZkNow();
    if (eof_stage == 0) {
        eof_stage = 1;
        eof_time = now;
        HWND main = ZkMainWindow();
        if (main)
            PostMessage(main, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
        return;
    }
    uint64_t due;
    bool timer = ZkNextTimerDue(&due);
    uint64_t limit = eof_time + close_grace_ms * (uint64_t)eof_stage;
    if (timer && due < limit) {
        ZkJumpClock(due);
        return;
    }
    ZkJumpClock(limit);
    give_up_stage();
}

static void wait_script(void)
{
    uint64_t due = 0;
    bool timer = ZkNextTimerDue(&due);
    if (timer && due <= ZkNow()) return;
    bool more = eof_stage == 0;
    uint64_t type_at = last_line_time + typing_delay_ms;
    if (more && (!timer || type_at <= due)) {
        ZkJumpClock(type_at);
        std::string line;
        if (read_stdin_line(&line)) {
            last_line_time = ZkNow();
            take_line(line);
        } else {
            end_of_input();
        }
        return;
    }
    if (timer && eof_stage == 0) {
        ZkJumpClock(due);
        return;
    }
    end_of_input();
}

// Automation: the test's queued steps play the part of standard input; a
// wait with no step and no timer is the test's fault.
static void wait_automation(void)
{
    uint64_t due = 0;
    bool timer = ZkNextTimerDue(&due);
    if (timer && due <= ZkNow()) return;
    uint64_t type_at = last_line_time + typing_delay_ms;
    if (ZkAutoHasSteps() && (!timer || type_at <= due)) {
        ZkJumpClock(type_at);
        last_line_time = ZkNow();
        hopeless_waits = 0;
        ZkAutoRunStep();
        return;
    }
    if (timer && due <= last_line_time + 60000) {
        ZkJumpClock(due);
        return;
    }
    // Nothing will ever come: report it and ask the program to quit; a
    // program that still waits (a loop for one window's messages) is stopped
    // rather than left to hang the test run.
    if (hopeless_waits++ == 0) {
        ZkAutoFail("the program waits for input and the test gave none");
        PostQuitMessage(1);
        return;
    }
    std::fprintf(stderr, "automation: the program waits for input that will never come; stopping\n");
    std::abort();
}

static void wait_terminal(void)
{
    uint64_t due = 0;
    bool timer = ZkNextTimerDue(&due);
    uint64_t now = ZkNow();
    if (timer && due <= now) return;
    std::fflush(stdout);
    if (eof_stage == 0) {
        if (has_unread || fill_line(false)) {
            std::string line;
            if (read_stdin_line(&line)) take_line(line);
            return;
        }
        if (in_eof) {
            end_of_input();
            return;
        }
        struct pollfd p = {0, POLLIN, 0};
        int ms = timer ? (int)std::min<uint64_t>(due - now, 60000) : -1;
        poll(&p, 1, ms);
        return;
    }
    if (timer)
        usleep((useconds_t)std::min<uint64_t>(due - now, 1000) * 1000);
    else
        end_of_input();
}

void ZkBackendNoteTaken(void)
{
    // A program that keeps taking messages after the end of input without
    // waiting goes through the last stages as one that waits too long.
    if (eof_stage > 0 && ZkMode() != ZK_MODE_AUTOMATION && ++taken_since_wait > busy_limit)
        give_up_stage();
}

void ZkBackendWait(void)
{
    taken_since_wait = 0;
    // Real windows wait for their own input; a dialog waiting for its user
    // takes the next answer first.
    if (ZkX11Wait() || ZkDialogWait()) return;
    switch (ZkMode()) {
    case ZK_MODE_SCRIPT: wait_script(); break;
    case ZK_MODE_TERMINAL: wait_terminal(); break;
    default: wait_automation(); break;
    }
}

void ZkBackendNoteProgress(void) { hopeless_waits = 0; }

void ZkResetBackend(void)
{
    in_buf.clear();
    in_eof = false;
    in_discarding = false;
    last_line_time = 0;
    eof_stage = 0;
    eof_time = 0;
    taken_since_wait = 0;
    hopeless_waits = 0;
    has_unread = false;
    unread_line.clear();
    line_was_unread = false;
    unread_times = 0;
    answers_after_end = 0;
}

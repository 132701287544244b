// The console as a user types into it: line completion by Enter and the
// space bar, the line hook, line breaks in printed text, the 499-line
// store, the prompt that typing cannot enter, and pasting.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/surface.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include "support/support.h"

#include <cstring>
#include <string>
#include <vector>

namespace console_test {

namespace {
std::vector<std::string> hooked;
int Hook(const char* text)
{
    hooked.push_back(text);
    return 1;
}
LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
}  // namespace

struct ConsoleTest : testing::Test {
    HWND parent = nullptr;
    HWND command = nullptr;
    void SetUp() override {
        // Every time: another test may have reset the platform, classes
        // included (registering an existing class just fails).
        WNDCLASS wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "ConsoleTestParent";
        RegisterClass(&wc);
        RegisterConsoleClasses(nullptr);
        parent = CreateWindowEx(0, "ConsoleTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
        TheConsole = CreateConsole(parent, nullptr);
        ASSERT_NE(TheConsole, nullptr);
        command = GetConsolePaneWindow(TheConsole, 1);
        SetConsoleLineHook(GetConsolePane(TheConsole, 1), Hook);
        ShowWindow(parent, SW_SHOW);
        ShowWindow(command, SW_SHOW);
        SetFocus(command);
        hooked.clear();
    }
    void TearDown() override {
        DestroyConsole(TheConsole);
        TheConsole = nullptr;
        DestroyWindow(parent);
    }
    void TypeText(const std::string& s) {
        for (unsigned char c : s) SendMessage(command, WM_CHAR, c, 1);
    }
    std::string LineBack(int back) {
        char buf[300] = "?";
        GetConsoleLineText(TheConsole, back, buf, sizeof buf);
        return buf;
    }
};

TEST_F(ConsoleTest, EnterAndSpaceCompleteLines) {
    ShowPrompt("Command: ");
    TypeText("Line 1,2\r");
    EXPECT_EQ(hooked, (std::vector<std::string>{"Line", "1,2"}));
    EXPECT_EQ(LineBack(2), "Command: Line");
    EXPECT_EQ(LineBack(1), "1,2");
    EXPECT_EQ(LineBack(0), "");

    // Enter at a bare prompt passes the empty text.
    ShowPrompt("Command: ");
    TypeText("\r");
    EXPECT_EQ(hooked.back(), "");
    // Backspace never enters the prompt.
    ShowPrompt("Command: ");
    TypeText("ab\b\b\b\bc\r");
    EXPECT_EQ(hooked.back(), "c");
    EXPECT_EQ(LineBack(1), "Command: c");
}

TEST_F(ConsoleTest, PrintedLineBreaks) {
    ConsolePrint("one\n\n\ntwo\n");
    EXPECT_EQ(LineBack(2), "one");
    EXPECT_EQ(LineBack(1), "two");
    EXPECT_EQ(LineBack(0), "");
    EXPECT_TRUE(hooked.empty());  // program output never reaches the hook
    // A message longer than a line's 255 characters goes on in the next
    // line, and what is printed after it is still shown.
    ConsolePrint("%s\n", std::string(300, 'x').c_str());
    ConsolePrint("after\n");
    EXPECT_EQ(LineBack(3), std::string(255, 'x'));
    EXPECT_EQ(LineBack(2), std::string(45, 'x'));
    EXPECT_EQ(LineBack(1), "after");
}

TEST_F(ConsoleTest, StoreKeepsTheNewest499Lines) {
    for (int i = 0; i < 600; i++) ConsolePrint("line %d\n", i);
    EXPECT_EQ(LineBack(1), "line 599");
    EXPECT_EQ(LineBack(498), "line 102");
    EXPECT_FALSE(GetConsoleLineText(TheConsole, 499, nullptr, 10));
}

TEST_F(ConsoleTest, PasteRunsCompleteLines) {
    ShowPrompt("Command: ");
    HGLOBAL mem = GlobalAlloc(GHND, 32);
    strcpy((char*)GlobalLock(mem), "Circle\nLine");
    GlobalUnlock(mem);
    ASSERT_TRUE(OpenClipboard(command));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
    SendMessage(command, WM_PASTE, 0, 0);
    EXPECT_EQ(hooked, (std::vector<std::string>{"Circle"}));
    EXPECT_EQ(LineBack(0), "Line");  // typed on the new input line
    TypeText("\r");
    EXPECT_EQ(hooked.back(), "Line");
}

// A typed or pasted line longer than the console's line loses characters:
// it is refused with a message and a cancel goes to the hook in its place.
// A line that just fits, and lines after a refused one, run as typed;
// Escape clears a line that lost characters. 8-bit characters (code page
// letters, UTF-8 bytes) are kept.
TEST_F(ConsoleTest, OverlongLinesRefusedAndEightBitCharactersKept) {
    const std::string refused = "The typed line is longer than the console holds; it was not used.";
    ShowPrompt("Command: ");
    TypeText(std::string(300, 'a') + "\r");
    EXPECT_EQ(hooked, (std::vector<std::string>{"!"}));
    EXPECT_EQ(LineBack(1), refused);
    ShowPrompt("Command: ");
    TypeText(std::string(245, 'b') + "\r");  // 9 + 245 = 254 characters: the room
    EXPECT_EQ(hooked.back(), std::string(245, 'b'));
    ShowPrompt("Command: ");
    TypeText(std::string(246, 'c'));
    SendMessage(command, WM_KEYDOWN, VK_ESCAPE, 1);
    TypeText("Arc\r");
    EXPECT_EQ(hooked.back(), "Arc");

    // Inserting into a full line pushes its last character out.
    ShowPrompt("Command: ");
    TypeText(std::string(245, 'd'));
    SendMessage(command, WM_KEYDOWN, VK_HOME, 1);
    TypeText("e\r");
    EXPECT_EQ(hooked.back(), "!");

    ShowPrompt("Command: ");
    HGLOBAL mem = GlobalAlloc(GHND, 400);
    strcpy((char*)GlobalLock(mem), (std::string(300, 'p') + "\nLine\n").c_str());
    GlobalUnlock(mem);
    ASSERT_TRUE(OpenClipboard(command));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
    hooked.clear();
    SendMessage(command, WM_PASTE, 0, 0);
    EXPECT_EQ(hooked, (std::vector<std::string>{"!", "Line"}));

    ShowPrompt("Command: ");
    TypeText("M\xfcller \xc3\xbc.3dm\r");
    EXPECT_EQ(hooked.back(), "\xc3\xbc.3dm");
    EXPECT_EQ(hooked[hooked.size() - 2], "M\xfcller");
}

TEST_F(ConsoleTest, EnterOnAnOldLinePassesNothing) {
    ShowPrompt("Command: ");
    TypeText("Line\r");
    ShowPrompt("Command: ");
    SendMessage(command, WM_KEYDOWN, VK_UP, 1);
    TypeText("\r");
    EXPECT_EQ(hooked, (std::vector<std::string>{"Line"}));
    // The caret is back on the last line: typing goes there.
    TypeText("Arc\r");
    EXPECT_EQ(hooked.back(), "Arc");
    EXPECT_EQ(LineBack(1), "Command: Arc");
}

// Text typed ahead of a prompt (after Enter, while the command still
// works and prints) goes to that prompt whole: output goes before it, the
// next prompt takes it onto its own line, and Enter hands on just what was
// typed. Before, the prompt opened a line below and left it behind.
TEST_F(ConsoleTest, TextTypedAheadGoesToTheNextPrompt) {
    ShowPrompt("Command: ");
    TypeText("Line\r11.1429,19");
    ConsolePrint("Working...\n");
    ConsolePrint("Still ");
    EXPECT_EQ(LineBack(2), "Command: Line");
    EXPECT_EQ(LineBack(1), "Working...");
    EXPECT_EQ(LineBack(0), "Still 11.1429,19");
    ShowPrompt("Start of line: ");
    EXPECT_EQ(LineBack(1), "Still ");
    EXPECT_EQ(LineBack(0), "Start of line: 11.1429,19");
    TypeText(".3333,8.1818\r");
    EXPECT_EQ(hooked, (std::vector<std::string>{"Line", "11.1429,19.3333,8.1818"}));

    // On a line of output, Backspace stops at the output, Enter hands on
    // what was typed after it (an empty Enter too).
    ConsolePrint("Done: ");
    TypeText("\b\b5\r");
    ConsolePrint("Done: ");
    TypeText("\r");
    EXPECT_EQ(hooked, (std::vector<std::string>{"Line", "11.1429,19.3333,8.1818", "5", ""}));
    EXPECT_EQ(LineBack(2), "Done: 5");

    // A prompt on a line of typed text only takes that line; a name the
    // program echoes after Enter keeps what was typed after it too.
    TypeText("z");
    ShowPrompt("Command: ");
    EXPECT_EQ(LineBack(1), "Done: ");
    EXPECT_EQ(LineBack(0), "Command: z");
    TypeText("e\r0,0");
    ConsolePrint("Sphere\n");
    EXPECT_EQ(LineBack(1), "Sphere");
    EXPECT_EQ(LineBack(0), "0,0");
    EXPECT_EQ(hooked.back(), "ze");
}

// A selection made upward copies the same text as the same selection made
// downward; lines are joined with CR LF.
TEST_F(ConsoleTest, SelectionCopiesTheSameEitherWay) {
    ConsolePrint("alpha\nbravo\ncharlie\n");
    HWND history = GetConsolePaneWindow(TheConsole, 2);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    auto at = [&](int line, int col) {
        return MAKELPARAM(col * tm.tmAveCharWidth + 4 + 1, line * tm.tmHeight + 4 + 1);
    };
    auto drag_and_copy = [&](LPARAM from, LPARAM to) {
        SendMessage(history, WM_LBUTTONDOWN, MK_LBUTTON, from);
        SendMessage(history, WM_MOUSEMOVE, MK_LBUTTON, to);
        SendMessage(history, WM_LBUTTONUP, 0, to);
        SendMessage(history, WM_COPY, 0, 0);
        std::string text;
        if (OpenClipboard(history)) {
            HANDLE h = GetClipboardData(CF_TEXT);
            if (h) {
                text = (const char*)GlobalLock(h);
                GlobalUnlock(h);
            }
            CloseClipboard();
        }
        return text;
    };
    EXPECT_EQ(drag_and_copy(at(0, 2), at(2, 3)), "pha\r\nbravo\r\ncha");
    EXPECT_EQ(drag_and_copy(at(2, 3), at(0, 2)), "pha\r\nbravo\r\ncha");
}

// Editing keys never reach into the prompt or into earlier lines; overwrite
// mode replaces inside the line and extends it at the end; a line holds at
// most 254 typed columns.
TEST_F(ConsoleTest, EditingKeysKeepThePromptAndOldLines) {
    auto key = [&](int vk, int times = 1) {
        for (int i = 0; i < times; i++) SendMessage(command, WM_KEYDOWN, vk, 1);
    };
    ConsolePrint("old line\n");
    ShowPrompt("Command: ");
    TypeText("abc");
    key(VK_LEFT, 5);
    TypeText("X");
    EXPECT_EQ(LineBack(0), "Command: Xabc");
    key(VK_HOME);
    key(VK_DELETE);
    EXPECT_EQ(LineBack(0), "Command: abc");
    key(VK_INSERT);  // overwrite
    TypeText("Z");
    key(VK_END);
    TypeText("d");
    EXPECT_EQ(LineBack(0), "Command: Zbcd");
    key(VK_INSERT);  // insert again
    key(VK_UP);
    key(VK_DELETE);  // on an earlier line: nothing
    EXPECT_EQ(LineBack(1), "old line");
    TypeText("e");  // typing goes back to the end of the last line
    EXPECT_EQ(LineBack(0), "Command: Zbcde");
    TypeText(std::string(300, 'y'));
    EXPECT_EQ(LineBack(0).size(), 254u);
    EXPECT_TRUE(hooked.empty());
}

// The command pane's row count comes from the settings file; a negative or
// huge count is kept within 0 .. 500 rows, so the pane's height is sound.
// Typing repaints only what changed; the pane then looks exactly as when
// it is painted whole: characters added at the end, one inserted before
// others, and one taken back.
TEST_F(ConsoleTest, TypedTextLooksAsWhenPaintedWhole) {
    auto capture = [&] {
        ZkSurface* s = ZkAutoCapture(command, FALSE);
        std::vector<uint32_t> px;
        for (int y = 0; y < s->height; y++)
            for (int x = 0; x < s->width; x++) px.push_back(ZkAutoPixel(s, x, y));
        ZkAutoFreeSurface(s);
        return px;
    };
    auto same_as_whole = [&](const char* what) {
        const std::vector<uint32_t> typed = capture();
        InvalidateRect(command, nullptr, TRUE);
        UpdateWindow(command);
        const std::vector<uint32_t> whole = capture();
        ASSERT_EQ(typed.size(), whole.size());
        int diffs = 0;
        size_t first = 0;
        for (size_t i = 0; i < typed.size(); i++)
            if (typed[i] != whole[i] && !diffs++) first = i;
        EXPECT_EQ(diffs, 0) << what << ": the first at pixel " << first;
    };
    MoveWindow(command, 0, 0, 600, 100, TRUE);
    ShowPrompt("Command: ");
    UpdateWindow(command);
    for (const char* keys : {"Line", "\x25\x25X", "\b"}) {
        for (const char* k = keys; *k; k++) {
            if (*k == 0x25)  // the left arrow key
                SendMessage(command, WM_KEYDOWN, VK_LEFT, 1);
            else
                SendMessage(command, WM_CHAR, (unsigned char)*k, 1);
        }
        same_as_whole(keys);
    }
    // Text typed ahead moves when output or the next prompt takes its line.
    TypeText("\r1,2");
    ConsolePrint("Still ");
    same_as_whole("output before typed text");
    ShowPrompt("Next: ");
    same_as_whole("prompt taking typed text");
}

TEST(ConsoleRows, SettingsCountIsBounded) {
    zktest::TempDir dir;
    std::string saved = SettingsPath;
    std::string path = dir.path + "/Zelko.ini";
    snprintf(SettingsPath, 512, "%s", path.c_str());
    WNDCLASS wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "ConsoleTestParent";
    RegisterClass(&wc);
    RegisterConsoleClasses(nullptr);
    HWND parent = CreateWindowEx(0, "ConsoleTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                 nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const struct {
        const char* value;  // null: no key
        int rows;
    } cases[] = {{nullptr, 4}, {"6", 6}, {"0", 0}, {"-3", 0}, {"2000000000", 500}};
    for (const auto& c : cases) {
        WritePrivateProfileString("Stuff", "ConsoleHeight", c.value, path.c_str());
        Console* console = CreateConsole(parent, nullptr);
        ASSERT_NE(console, nullptr);
        EXPECT_EQ(GetConsolePaneHeight(console, 1), c.rows * tm.tmHeight + 8)
            << (c.value ? c.value : "missing");
        DestroyConsole(console);
    }
    DestroyWindow(parent);
    snprintf(SettingsPath, 512, "%s", saved.c_str());
}

}  // namespace console_test

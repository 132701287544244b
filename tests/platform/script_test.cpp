// A headless run driven by standard input, as `zelko < script.txt` is: lines
// typed when the program waits, message boxes answered by lines, the main
// window closed at the end of input, time that jumps instead of sleeping.
// Each case runs in a child process with its standard input and output on
// files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

void ZkStartHeadless(void);

namespace script_test {

namespace {

std::string typed;
bool refuse_close;
bool busy_close;  // the close meets a loop that cancels and asks again

void Echo(const std::string& s) { ZkConsoleEcho(s.data(), s.size()); }

LRESULT ScriptProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_CHAR:
        if (wp != '\r') {
            typed += (char)wp;
            return 0;
        }
        Echo("> " + typed + " @" + std::to_string(GetTickCount()) + "\n");
        if (typed == "ask") {
            int r = MessageBox(h, "Save changes?", "Zelkora", MB_YESNOCANCEL);
            Echo("answer " + std::to_string(r) + "\n");
        }
        if (typed == "ask every kind")
            for (UINT type : {MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO,
                              MB_RETRYCANCEL})
                Echo("answer " + std::to_string(MessageBox(h, "?", "Kind", type)) + "\n");
        // A program that asks again after every answer but Cancel, and one
        // that never stops asking.
        if (typed == "retry")
            while (MessageBox(h, "Retry?", "Zelkora", MB_RETRYCANCEL) == IDRETRY) {
            }
        if (typed == "ask forever")
            for (;;) Echo("answer " + std::to_string(MessageBox(h, "Again?", "Zelkora", MB_YESNO)) + "\n");
        typed.clear();
        return 0;
    case WM_CLOSE:
        Echo("close\n");
        if (refuse_close) return 0;
        // A command's loop that takes the close as a cancel, posts it again
        // for later and asks again at once, never waiting.
        while (busy_close) {
            MSG m;
            if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_QUIT)
                PostQuitMessage((int)m.wParam);
            PostMessage(h, WM_CLOSE, 0, 0);
        }
        DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(h, m, wp, lp);
}

// Clicks land on the program's window.
bool ClickOnMain(const char*, const double*, HWND* hwnd, int* x, int* y, const char**)
{
    *hwnd = FindWindow("Script Main", nullptr);
    *x = *y = 1;
    return *hwnd != nullptr;
}

// The program's loop: wait, empty the queue, again.
int RunMain()
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = ScriptProc;
    wc.lpszClassName = "Script Main";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "Script Main", "Zelkora", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                            CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, SW_SHOW);
    UINT_PTR t = SetTimer(nullptr, 0, 100, nullptr);
    MSG m;
    for (;;) {
        WaitMessage();
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                KillTimer(nullptr, t);
                Echo("quit " + std::to_string(m.wParam) + " @" + std::to_string(GetTickCount()) + "\n");
                return (int)m.wParam;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

// Runs RunMain in a child with input on standard input; returns its output.
std::string RunScript(const std::string& input, bool refuse, int* code, bool busy = false)
{
    zktest::TempDir dir;
    std::string in = dir.path + "/in.txt", out = dir.path + "/out.txt";
    FILE* f = std::fopen(in.c_str(), "wb");
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(i, 0);
        dup2(o, 1);
        ZkAutoReset();
        ZkStartHeadless();
        refuse_close = refuse;
        busy_close = busy;
        ZkSetClickResolver(ClickOnMain);
        int rc = RunMain();
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return zktest::ReadFile(out);
}

TEST(HeadlessScript, LinesAnswersAndTheEndOfInput)
{
    int code = -1;
    std::string out = RunScript("hello world\r\nask\nn\nask\n\n", false, &code);
    EXPECT_EQ(code, 0);
    // One line a second of virtual time; the answers are read in between;
    // at the end of input the main window is asked to close.
    EXPECT_EQ(out,
              "> hello world @1000\n"
              "> ask @2000\n"
              "[Zelkora] Save changes?\n(Y)es (N)o (C)ancel, Enter = Yes: No\n"
              "answer 7\n"
              "> ask @3000\n"
              "[Zelkora] Save changes?\n(Y)es (N)o (C)ancel, Enter = Yes: Yes\n"
              "answer 6\n"
              "close\n"
              "quit 0 @4000\n");
}

// A question left open when the input ends gets the answer that writes
// nothing, whatever its default, and the output says so.
TEST(HeadlessScript, MessageBoxAtTheEndOfInputWritesNothing)
{
    int code = -1;
    std::string out = RunScript("ask", false, &code);
    const std::string said = "\" is chosen, which writes nothing.\n";
    EXPECT_NE(out.find("Enter = Yes: No\nThe input ended without an answer: \"No" + said +
                       "answer 7\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(code, 0);

    out = RunScript("ask every kind", false, &code);
    struct Case {
        const char* buttons;
        const char* chosen;
        int id;
    };
    const Case cases[] = {{"(O)K, Enter = OK", "OK", IDOK},
                          {"(O)K (C)ancel, Enter = OK", "Cancel", IDCANCEL},
                          {"(A)bort (R)etry (I)gnore, Enter = Abort", "Abort", IDABORT},
                          {"(Y)es (N)o (C)ancel, Enter = Yes", "No", IDNO},
                          {"(Y)es (N)o, Enter = Yes", "No", IDNO},
                          {"(R)etry (C)ancel, Enter = Retry", "Cancel", IDCANCEL}};
    std::string expected;
    for (const Case& c : cases)
        expected += std::string("[Kind] ?\n") + c.buttons + ": " + c.chosen +
                    "\nThe input ended without an answer: \"" + c.chosen + said + "answer " +
                    std::to_string(c.id) + "\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// A click line goes on after the question it came to; one that every
// question gives back to the same question asked again is dropped after
// a few, and the next line is read. A click line that cannot click (here
// a malformed one) answers nothing: it is said, and the question asked
// again.
TEST(HeadlessScript, AQuestionAskedAgainDoesNotKeepAClick)
{
    int code = -1;
    std::string out = RunScript("retry\n@click Top 0,0\nmaybe\nc\nafter\n", false, &code);
    EXPECT_EQ(code, 0);
    const int asked = Count(out, "[Zelkora] Retry?\n");
    EXPECT_GE(asked, 2) << out;
    EXPECT_LE(asked, 20) << out;
    EXPECT_NE(out.find("Enter = Retry: maybe\nCan't use \"maybe\" here.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Enter = Retry: Cancel\n> after @"), std::string::npos) << out;

    out = RunScript("ask\n@click Top 0\nc\n", false, &code);
    EXPECT_NE(out.find("Enter = Yes: (Y)es (N)o (C)ancel, Enter = Yes: Cancel\nanswer 2\n"), std::string::npos)
        << out;
}

// After the end of input each question takes the answer that goes no
// further; a program that asks without end is closed, asked to quit and
// then stopped.
TEST(HeadlessScript, AProgramThatAsksWithoutEndIsStoppedNotHung)
{
    int code = -1;
    std::string out = RunScript("ask forever\n", false, &code);
    EXPECT_EQ(code, 1);
    const int asked = Count(out, "[Zelkora] Again?\n");
    EXPECT_GT(asked, 100) << out.substr(0, 2000);
    EXPECT_LT(asked, 1000) << out.substr(0, 2000);
}

TEST(HeadlessScript, AProgramThatWillNotCloseIsStoppedNotHung)
{
    int code = -1;
    std::string out = RunScript("x\n", true, &code);
    // Asked to close, then to quit once virtual time has run on.
    EXPECT_NE(out.find("close\n"), std::string::npos);
    EXPECT_NE(out.find("quit 1"), std::string::npos) << out;
    EXPECT_EQ(code, 1);
}

TEST(HeadlessScript, AProgramBusyAfterTheEndOfInputIsStoppedNotHung)
{
    int code = -1;
    std::string out = RunScript("x\n", false, &code, true);
    EXPECT_NE(out.find("close\n"), std::string::npos) << out;
    EXPECT_EQ(code, 1);
}

}  // namespace

}  // namespace script_test

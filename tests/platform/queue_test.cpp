// The message queue: send against post, the order of the kinds of
// messages, filters, queue status, timers on the virtual clock, typed keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

namespace queue_test {

namespace {

std::vector<std::string> log_;

LRESULT LogProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_USER: log_.push_back("user" + std::to_string(wp)); return 0;
    case WM_CHAR: log_.push_back(std::string("char:") + (char)wp); return 0;
    case WM_KEYDOWN:
        if (wp == 'A') log_.push_back(GetKeyState(VK_SHIFT) < 0 ? "A+shift" : "A");
        return 0;
    case WM_TIMER: log_.push_back("timer" + std::to_string(wp) + "@" + std::to_string(GetTickCount())); return 0;
    case WM_PAINT:
        log_.push_back("paint");
        break;
    }
    return DefWindowProc(h, m, wp, lp);
}

struct Queue : ::testing::Test {
    HWND w = nullptr;
    void SetUp() override
    {
        ZkAutoReset();
        ZkAutoSetPaintsWait(FALSE);  // the queue's own paint messages, as with a display
        log_.clear();
        WNDCLASS wc = {};
        wc.lpfnWndProc = LogProc;
        wc.lpszClassName = "Q";
        RegisterClass(&wc);
        w = CreateWindowEx(0, "Q", "q", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(w, SW_SHOW);
        ZkAutoPump();
        log_.clear();
    }
    // Runs the program's kind of loop until WM_QUIT; returns its code.
    int Loop()
    {
        MSG m;
        BOOL r;
        while ((r = GetMessage(&m, nullptr, 0, 0)) > 0) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return r == 0 ? (int)m.wParam : -1;
    }
};

TEST_F(Queue, SendRunsAtOncePostWaitsItsTurn)
{
    PostMessage(w, WM_USER, 1, 0);
    SendMessage(w, WM_USER, 2, 0);
    PostMessage(w, WM_USER, 3, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"user2"}));
    PostQuitMessage(5);
    InvalidateRect(w, nullptr, FALSE);
    // Posted messages first, then the quit; the paint would come after.
    EXPECT_EQ(Loop(), 5);
    EXPECT_EQ(log_, (std::vector<std::string>{"user2", "user1", "user3"}));
    // Paint comes before timers and is not removed until validated.
    MSG m;
    SetTimer(w, 9, 10, nullptr);
    ZkAutoAdvanceClock(10);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_PAINT);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_PAINT);
    ValidateRect(w, nullptr);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
}

TEST_F(Queue, PeekFiltersAndQueueStatus)
{
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    GetQueueStatus(QS_ALLINPUT);
    PostMessage(w, WM_USER, 1, 0);
    PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessage(nullptr, WM_USER, 2, 0);
    DWORD st = GetQueueStatus(QS_KEY | QS_MOUSE | QS_POSTMESSAGE);
    EXPECT_EQ(HIWORD(st), QS_KEY | QS_POSTMESSAGE);
    EXPECT_EQ(LOWORD(st), QS_KEY | QS_POSTMESSAGE);
    EXPECT_EQ(LOWORD(GetQueueStatus(QS_KEY)), 0);  // nothing new since the last look
    // A range filter picks the key out of the middle; NOREMOVE leaves it.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)VK_ESCAPE);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_KEY)), 0);
    // (HWND)-1 takes thread messages only.
    ASSERT_TRUE(PeekMessage(&m, (HWND)-1, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_EQ(m.hwnd, nullptr);
    // WM_QUIT comes whatever the range.
    PostQuitMessage(3);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    // A destroyed window's queued messages go with it.
    DestroyWindow(w);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
}

void CALLBACK_timer(HWND, UINT, UINT_PTR id, DWORD time)
{
    log_.push_back("proc" + std::to_string(id) + "@" + std::to_string(time));
}

TEST_F(Queue, TimersRunOnVirtualTime)
{
    // A thread timer without window gets its own id; waiting jumps the
    // clock to it instead of sleeping.
    UINT_PTR t = SetTimer(nullptr, 0, 100, CALLBACK_timer);
    ASSERT_NE(t, 0u);
    SetTimer(w, 4, 250, nullptr);
    MSG m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
        DispatchMessage(&m);
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"proc" + std::to_string(t) + "@100",
                                              "proc" + std::to_string(t) + "@200", "timer4@250"}));
    EXPECT_TRUE(KillTimer(nullptr, t));
    EXPECT_FALSE(KillTimer(nullptr, t));
    // Resetting a window timer's period restarts it; one WM_TIMER however late.
    SetTimer(w, 4, 1000, nullptr);
    ZkAutoAdvanceClock(5000);
    log_.clear();
    ZkAutoPump();
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(Queue, TypedLinesArriveAsKeysWhenTheProgramWaits)
{
    SetFocus(w);
    ZkAutoTypeLine("Ab !");
    PostMessage(w, WM_USER, 7, 0);
    MSG m;
    // The queued message comes first: the line is typed only once the
    // queue runs dry.
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    DispatchMessage(&m);
    EXPECT_EQ(log_, (std::vector<std::string>{"user7"}));
    EXPECT_EQ(ZkAutoPendingSteps(), 1);
    while (ZkAutoPendingSteps() || PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"user7", "A+shift", "char:A", "char:b", "char: ",
                                              "char:!", "char:\r"}));
    EXPECT_GE(GetTickCount(), 1000u);  // a person takes a moment to type a line
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

// An interrupt test takes a key and posts it again behind the key's release:
// the key state must follow the keyboard, not the repost.
TEST_F(Queue, KeyStateFollowsInputNotPostedCopies)
{
    SetFocus(w);
    ZkAutoKey(VK_ESCAPE, 0);
    MSG down, m;
    ASSERT_TRUE(PeekMessage(&down, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    PostMessage(down.hwnd, down.message, down.wParam, down.lParam);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_KEYUP);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(GetKeyState(VK_ESCAPE), 0);
}

TEST_F(Queue, WaitingWithoutInputIsReportedNotHung)
{
    static int failures;
    failures = 0;
    ZkAutoSetFailureHook([](const char*) { ++failures; });
    MSG m;
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);  // WM_QUIT instead of waiting forever
    EXPECT_EQ(failures, 1);
    ZkAutoSetFailureHook(nullptr);
}

// A loop for one window's messages cannot see the WM_QUIT: it is stopped.
TEST_F(Queue, AWaitThatCanNeverEndStopsTheRun)
{
    ZkAutoSetFailureHook([](const char*) {});
    EXPECT_DEATH(
        {
            MSG m;
            GetMessage(&m, w, 0, 0);
        },
        "will never come");
    ZkAutoSetFailureHook(nullptr);
}

TEST_F(Queue, RegisteredMessagesAreStablePerName)
{
    UINT a = RegisterWindowMessage("MscribeUpdate");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("mscribeupdate"), a);
    EXPECT_NE(RegisterWindowMessage("ZelkoMscribeMessage"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

}  // namespace

}  // namespace queue_test

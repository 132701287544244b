// Typed values with a prompt, read from the command buffer as a command's
// input routines read them.
#include "app_fixture.h"
#include "platform/automation.h"
#include "platform/win.h"

#include <string>

namespace input_test {

using zktest::AppState;

struct Input : AppState {
    std::string out;
    // Queues the text, then runs the request, capturing what it printed.
    template <class F>
    int Run(const char* typed, F request) {
        QueueCommandText(typed);
        testing::internal::CaptureStdout();
        int r = request();
        out = testing::internal::GetCapturedStdout();
        return r;
    }
};

TEST_F(Input, NumbersWithAndWithoutDefault) {
    double d = 2.5;
    EXPECT_EQ(Run("", [&] { return GetNumber("Radius", 1, &d); }), 0);  // Enter keeps it
    EXPECT_EQ(out, "Radius <2.5>: ");
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(Run("abc", [&] { return GetNumber("Radius", 1, &d); }), -1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(Run("7.25", [&] { return GetNumber("Radius", 1, &d); }), 0);
    EXPECT_EQ(d, 7.25);
    EXPECT_EQ(Run("!", [&] { return GetNumber("Radius", 1, &d); }), -1);  // cancel

    int i = 3;
    EXPECT_EQ(Run("12", [&] { return GetInteger(nullptr, 0, &i); }), 0);
    EXPECT_EQ(out, "Choose a Number: ");
    EXPECT_EQ(i, 12);
    EXPECT_EQ(Run("", [&] { return GetInteger(nullptr, 0, &i); }), -1);  // no default to keep
    EXPECT_EQ(i, 12);
}

TEST_F(Input, Words) {
    char text[8] = "old";
    EXPECT_EQ(Run("", [&] { return GetString("Name", 1, text, sizeof text); }), 0);
    EXPECT_EQ(out, "Name <old>: ");
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(Run("", [&] { return GetString(nullptr, 0, text, sizeof text); }), 0);
    EXPECT_EQ(out, "Enter text: ");
    EXPECT_STREQ(text, "");
    // One word is read; the rest stays for the next request. A word longer
    // than the caller's buffer is cut to it.
    EXPECT_EQ(Run("first second", [&] { return GetString("Name", 0, text, sizeof text); }), 0);
    EXPECT_STREQ(text, "first");
    EXPECT_STREQ(PendingCommandText(), " second");
    EXPECT_EQ(Run("", [&] { return GetString("Name", 0, text, 4); }), 0);
    EXPECT_STREQ(text, "sec");
}

// The ways a typed-token wait ends: a token (Enter included), or a cancel
// by "!", Esc or WM_QUIT, which is posted again for the main loop. Mouse
// clicks are dropped; the modal flag is restored in every case.
TEST_F(Input, TypedTokenWaitEndsAndCancels) {
    ZkAutoReset();
    SetInModalInput(0);
    char token[TOKEN_SIZE];
    PostMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
    QueueCommandText("5");
    EXPECT_EQ(WaitForTypedToken(token), 1);
    EXPECT_STREQ(token, "5");
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));  // the click was dropped

    int value = 4;
    QueueCommandText("");
    EXPECT_EQ(ReadTypedIntOrEnter(&value), 1);  // Enter keeps the default
    EXPECT_EQ(value, 4);

    QueueCommandText("! 6");
    EXPECT_EQ(WaitForTypedToken(token), 0);
    EXPECT_STREQ(PendingCommandText(), " 6");
    NextToken(token);

    PostMessage(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    QueueCommandText("7");
    EXPECT_EQ(ReadTypedInt(&value), 0);
    EXPECT_EQ(value, 4);
    NextToken(token);

    PostQuitMessage(3);
    EXPECT_EQ(WaitForTypedToken(token), 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, (WPARAM)3);
    EXPECT_EQ(InModalInput, 0);
}

}  // namespace input_test

// Button presses: the command under the mouse at the release is queued
// and echoed whole; a held linking button opens its toolbox as a cascade.
#include "toolbox_fixture.h"

#include "platform/system.h"

namespace press_test {

using zktest::ToolboxFixture;

namespace {

std::string Pending()
{
    return PendingCommandText();
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int CountLines(const std::string& s)
{
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

}  // namespace

TEST_F(ToolboxFixture, ClickQueuesAndEchoesTheCommandWhole) {
    Toolbox* main = Named("Main");
    AddButton(main, 255, 0, 0, "Line", "Line 0,0,0 10,0,0");
    Show(main);
    ZkAutoClick(main->window, 10, 30, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_TRUE(EndsWith(Pending(), " Line 0,0,0 10,0,0")) << Pending();
    std::string echo = ZkAutoTakeConsoleOutput();
    EXPECT_EQ(CountLines(echo), 1) << echo;
    EXPECT_NE(echo.find("Line 0,0,0 10,0,0"), std::string::npos) << echo;
    EXPECT_EQ(main->buttons->raised, 1);
}

// Press on A, slide to B, release: only B's command; a release over an
// empty cell or outside the toolbox issues nothing.
TEST_F(ToolboxFixture, ReleaseIssuesTheButtonUnderTheMouse) {
    Toolbox* main = Named("Main");
    AddButton(main, 255, 0, 0, "A", "CommandA");
    AddButton(main, 0, 255, 0, "B", "CommandB");
    AddButton(main, 0, 0, 255, "C", "CommandC");
    RECT r = Rect(main->window);
    MoveWindow(main->window, r.left, r.top, 2 * 28 + 8, 300, TRUE);
    ASSERT_EQ(main->columns, 2);
    ZkAutoPump();
    ZkAutoMouseDown(main->window, 10, 30, ZK_LEFT, 0);
    ZkAutoMouseMove(main->window, 40, 30, 0);
    ZkAutoMouseUp(main->window, 40, 30, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_EQ(Pending(), " CommandB");

    struct { int x, y; } nowhere[] = {{40, 60}, {200, 30}};
    for (auto p : nowhere) {
        static POINT at;
        static HWND w;
        at = POINT{p.x, p.y};
        w = main->window;
        ZkAutoMouseDown(main->window, 10, 30, ZK_LEFT, 0);
        ZkAutoQueueStep(
            [](void*) {
                ZkAutoMouseMove(w, at.x, at.y, 0);
                ZkAutoMouseUp(w, at.x, at.y, ZK_LEFT, 0);
            },
            nullptr);
        ZkAutoPump();
        EXPECT_EQ(Pending(), " CommandB") << p.x << "," << p.y;
        EXPECT_EQ(GetButtonAt(main, 0)->raised, 1);
    }
}

struct Cascade : ToolboxFixture {
    Toolbox* main = nullptr;
    Toolbox* tools = nullptr;
    ToolboxButton* opener = nullptr;
    void SetUp() override {
        ToolboxFixture::SetUp();
        main = Named("Main");
        tools = Named("Tools");
        opener = AddButton(main, 255, 0, 0, "Open tools", "Line");
        SetText(&opener->linkedToolbox, "TOOLS");
        AddButton(main, 0, 0, 255, "Blue", "Blue");
        AddButton(tools, 0, 255, 0, "Green", "Green");
        AddButton(tools, 255, 255, 0, "Yellow", "Yellow 1 2");
        AddButton(tools, 0, 255, 255, "Cyan", "Cyan");
        Show(main);
        Show(tools);
        ASSERT_EQ(Rect(main->window).left, 120);
    }
    // A first step that does nothing: the next one comes a second later,
    // after the hold timer of 400 ms.
    static void HoldPastTheDelay() {
        ZkAutoQueueStep([](void*) {}, nullptr);
    }
};

// A queued step runs at the first wait, before the hold timer is due.
TEST_F(Cascade, QuickReleaseIssuesTheCommand) {
    static DWORD pressed;
    static HWND w;
    w = main->window;
    pressed = GetTickCount();
    ZkAutoMouseDown(main->window, 10, 30, ZK_LEFT, 0);
    ZkAutoQueueStep(
        [](void*) {
            ZkAutoAdvanceClock(399 - (GetTickCount() - pressed));
            ZkAutoMouseUp(w, 10, 30, ZK_LEFT, 0);
        },
        nullptr);
    ZkAutoPump();
    EXPECT_EQ(Pending(), " Line");
    EXPECT_EQ(FindWindow(CascadeClassName, nullptr), nullptr);
}

// At 400 ms the cascade opens next to the button: three 24 x 24 buttons
// make 86 x 46; the centre of the first cell is (138, 154) on the screen.
TEST_F(Cascade, HoldOpensTheCascadeAndAKeyClosesIt) {
    static Cascade* self;
    self = this;
    ZkAutoMouseDown(main->window, 10, 30, ZK_LEFT, 0);
    HoldPastTheDelay();
    ZkAutoQueueStep(
        [](void*) {
            HWND popup = FindWindow(CascadeClassName, nullptr);
            ASSERT_TRUE(popup);
            RECT r = Rect(popup);
            EXPECT_EQ(r.left, 148);
            EXPECT_EQ(r.top, 140);
            EXPECT_EQ(r.right - r.left, 86);
            EXPECT_EQ(r.bottom - r.top, 46);
            EXPECT_FALSE(IsWindowEnabled(self->main->window));
            EXPECT_EQ(self->main->cascadeOpen, 1);
            EXPECT_EQ(self->tools->cascadeOpen, 1);
            EXPECT_EQ(self->tools->window, popup);
            // The shown toolbox's buttons in the pop-up, green first.
            EXPECT_EQ(Pixel(popup, 2, 18), 0x00FF00u);
            ZkAutoKey(VK_ESCAPE, 0);
        },
        nullptr);
    HWND tools_window = tools->window;
    ZkAutoPump();
    EXPECT_EQ(Pending(), "");
    EXPECT_EQ(FindWindow(CascadeClassName, nullptr), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main->window));
    EXPECT_EQ(main->cascadeOpen, 0);
    EXPECT_EQ(tools->cascadeOpen, 0);
    EXPECT_EQ(tools->window, tools_window);
    EXPECT_EQ(tools->dockState, TOOLBOX_FLOATING);
}

// Choosing Yellow in the cascade of a Float to Top button issues Yellow's
// command and makes the opener a copy of Yellow.
TEST_F(Cascade, FloatToTopTakesOverTheChosenButton) {
    opener->floatToTop = 1;
    main->modified = 0;
    ZkAutoMouseDown(main->window, 10, 30, ZK_LEFT, 0);
    HoldPastTheDelay();
    ZkAutoQueueStep(
        [](void*) {
            HWND popup = FindWindow(CascadeClassName, nullptr);
            ASSERT_TRUE(popup);
            ZkAutoClick(popup, 40, 30, ZK_LEFT, 0);
        },
        nullptr);
    ZkAutoPump();
    EXPECT_EQ(Pending(), " Yellow 1 2");
    EXPECT_STREQ(opener->title, "Yellow");
    EXPECT_STREQ(opener->leftCommand, "Yellow 1 2");
    EXPECT_STREQ(opener->linkedToolbox, "TOOLS");
    EXPECT_EQ(main->modified, 1);
    ZkAutoPump();
    EXPECT_EQ(Pixel(main->window, 10, 30), 0xFFFF00u);
}

// A link to the button's own toolbox: a quick click issues, a hold nothing.
TEST_F(Cascade, LinkToItsOwnToolboxOpensNothing) {
    SetText(&opener->linkedToolbox, "main");
    ZkAutoMouseDown(main->window, 10, 30, ZK_LEFT, 0);
    HoldPastTheDelay();
    ZkAutoPump();
    ZkAutoMouseUp(main->window, 10, 30, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_EQ(Pending(), "");
    EXPECT_EQ(main->cascadeOpen, 0);
}

// A pop-up that cannot be made opens no cascade and changes nothing.
TEST_F(Cascade, NoWindowNoCascade) {
    ASSERT_TRUE(UnregisterClass(CascadeClassName, AppInstance));
    ZkAutoMouseDown(main->window, 10, 30, ZK_LEFT, 0);
    HoldPastTheDelay();
    HWND tools_window = tools->window;
    ZkAutoPump();
    EXPECT_TRUE(IsWindowEnabled(main->window));
    EXPECT_EQ(main->cascadeOpen, 0);
    EXPECT_EQ(tools->cascadeOpen, 0);
    EXPECT_EQ(tools->window, tools_window);
    EXPECT_EQ(tools->dockState, TOOLBOX_FLOATING);
    ZkAutoMouseUp(main->window, 10, 30, ZK_LEFT, 0);
    ZkAutoPump();
    EXPECT_EQ(Pending(), "");
    RegisterToolboxClasses();
}

}  // namespace press_test

// Menus from resources, menu commands, popup menus, message boxes and the
// clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

namespace menu_test {

namespace {

// Drives menus, message boxes and the clipboard without a person, through the automation calls.
// The window procedure records what it receives in two vectors, which the fixture clears before
// each test. Chosen items arrive as posted messages, so a test pumps the queue before it reads the
// commands. Popup menus and message boxes return within the call, so their answer is queued
// beforehand. The last two tests use no fixture and reset the automation state themselves.
std::vector<UINT> commands;
std::vector<int> popups_opened;

LRESULT MenuProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COMMAND) commands.push_back(LOWORD(wp));
    if (m == WM_INITMENUPOPUP) {
        // Here wp is the popup's handle and the low word of lp its position in the parent menu.
        popups_opened.push_back(LOWORD(lp));
        // The program updates item states as a popup opens.
        EnableMenuItem((HMENU)wp, 102, MF_GRAYED);
    }
    return DefWindowProc(h, m, wp, lp);
}

// The first number is the depth: an entry belongs to the nearest popup above it that is one level
// shallower. "One" at depth 2 thus lies in Recent, and "&Edit" at depth 0 returns to the bar.
const ZkMenuItemDef menu_1[] = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, 101, "&New\tCtrl+N"},
    {1, 0, 102, "&Save"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_POPUP, 0, "&Recent"},
    {2, 0, 110, "One"},
    {0, MF_POPUP, 0, "&Edit"},
    {1, MF_CHECKED, 201, "&Undo"},
};

struct Menus : ::testing::Test {
    HWND w = nullptr;
    void SetUp() override
    {
        ZkAutoReset();
        commands.clear();
        popups_opened.clear();
        // Must come before the window is created, which loads the class menu by name. The class
        // spells that name in lower case, so the lookup has to ignore case.
        ASSERT_TRUE(ZkRegisterMenuResource("MENU_1", menu_1, (int)(sizeof menu_1 / sizeof menu_1[0])));
        WNDCLASS wc = {};
        wc.lpfnWndProc = MenuProc;
        wc.lpszClassName = "M";
        wc.lpszMenuName = "menu_1";
        RegisterClass(&wc);
        w = CreateWindowEx(0, "M", "m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
        ZkAutoPump();
    }
    void TearDown() override
    {
        // The handle is still null if the assertion in SetUp stopped it early.
        if (IsWindow(w)) DestroyWindow(w);  // with the menu it holds
    }
};

TEST_F(Menus, ClassMenuFromResourceAndItemStates)
{
    HMENU bar = GetMenu(w);
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    // The separator counts as an item: New, Save, separator and Recent take positions 0 to 3.
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 1), 102u);
    EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);  // a popup has no id
    EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 3), 0), 110u);
    // By command searches submenus; the previous state comes back.
    EXPECT_EQ(CheckMenuItem(bar, 201, MF_UNCHECKED), (DWORD)MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 201, MF_CHECKED), (DWORD)MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_CHECKED), 0xFFFFFFFFu);
    char text[32];
    // The length leaves out the terminator but counts the ampersand and the tab: 4 + 1 + 6 = 11.
    EXPECT_EQ(GetMenuString(bar, 101, text, sizeof text, MF_BYCOMMAND), 11);
    EXPECT_STREQ(text, "&New\tCtrl+N");
    // The menu bar takes room from the client area.
    RECT c, r;
    GetClientRect(w, &c);
    GetWindowRect(w, &r);
    // A client rectangle starts at 0, so its bottom is its height.
    EXPECT_EQ((r.bottom - r.top) - c.bottom, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) +
                                                 2 * GetSystemMetrics(SM_CYFRAME));
    // Unknown resources and badly nested tables are refused.
    EXPECT_EQ(LoadMenu(nullptr, "NOMENU"), nullptr);
    // The second entry is one level deeper, but the entry above it is no popup.
    const ZkMenuItemDef bad[] = {{0, 0, 1, "a"}, {1, 0, 2, "b"}};
    EXPECT_FALSE(ZkRegisterMenuResource("BAD", bad, 2));
}

TEST_F(Menus, ChoosingAnItemPostsItsCommand)
{
    // Paths match the item text without ampersand or shortcut, and without regard to case.
    EXPECT_TRUE(ZkAutoChooseMenu(w, "File/New"));
    EXPECT_TRUE(ZkAutoChooseMenu(w, "file/recent/one"));
    // Opening File greys Save before it can be chosen.
    EXPECT_FALSE(ZkAutoChooseMenu(w, "File/Save"));
    EXPECT_FALSE(ZkAutoChooseMenu(w, "File/Missing"));
    EXPECT_FALSE(ZkAutoChooseMenu(w, "File"));
    ZkAutoPump();
    EXPECT_EQ(commands, (std::vector<UINT>{101, 110}));
    EXPECT_FALSE(popups_opened.empty());
}

TEST_F(Menus, PopupMenuTakesItsAnswer)
{
    HMENU p = CreatePopupMenu();
    AppendMenu(p, MF_STRING, 301, "&Top");
    AppendMenu(p, MF_SEPARATOR, 0, nullptr);
    AppendMenu(p, MF_STRING, 302, "&Front");
    ZkAutoAnswer("menu", "front");
    // With TPM_RETURNCMD the id is the result and no command is posted, so 302 is missing from the
    // list checked below.
    EXPECT_EQ(TrackPopupMenu(p, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 302);
    // A number picks by position, counted from 1, so this is item 301.
    ZkAutoAnswer("menu", "1");
    EXPECT_TRUE(TrackPopupMenu(p, 0, 0, 0, 0, w, nullptr));
    // An empty answer dismisses the menu, which gives 0.
    ZkAutoAnswer("menu", "");
    EXPECT_EQ(TrackPopupMenu(p, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 0);
    ZkAutoPump();
    EXPECT_EQ(commands, (std::vector<UINT>{301}));
    DestroyMenu(p);
    EXPECT_FALSE(IsMenu(p));
}

TEST(MessageBox, AnswersPickButtons)
{
    ZkAutoReset();
    // An empty or blank answer takes the default button, so MB_DEFBUTTON3 on Yes, No, Cancel gives
    // Cancel. Other answers match a first letter or a whole name in either case.
    const struct {
        UINT type;
        const char* answer;
        int result;
    } cases[] = {
        {MB_OK, "", IDOK},
        {MB_YESNOCANCEL, "", IDYES},
        {MB_YESNOCANCEL, "n", IDNO},
        {MB_YESNOCANCEL, "Cancel", IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, " ", IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, "", IDCANCEL},
        {MB_ABORTRETRYIGNORE, "i", IDIGNORE},
        {MB_RETRYCANCEL, "R", IDRETRY},
    };
    for (const auto& c : cases) {
        ZkAutoAnswer("messagebox", c.answer);
        EXPECT_EQ(MessageBox(nullptr, "text", "cap", c.type), c.result) << c.answer;
    }
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "cap");
    // No caption reads "Error"; an unexpected box is a fault of the test and
    // gets the default button.
    static std::string fault;
    // The hook is a plain function pointer, so the lambda can't capture, and the string it fills
    // has to be static.
    ZkAutoSetFailureHook([](const char* what) { fault = what; });
    EXPECT_EQ(MessageBox(nullptr, "Error - FirstViewport is not NULL", nullptr, MB_YESNO), IDYES);
    EXPECT_NE(fault.find("FirstViewport"), std::string::npos);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(ZkAutoMessageBoxCount() - 1), "Error");
    ZkAutoAnswer("messagebox", "x");
    fault.clear();
    EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNO), IDYES);
    EXPECT_NE(fault.find("names no button"), std::string::npos);
    ZkAutoSetFailureHook(nullptr);
}

TEST(Clipboard, TextRoundTripAndOwnership)
{
    ZkAutoReset();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
    std::strcpy((char*)GlobalLock(h), "Line 0,0 1,1\r\n");
    GlobalUnlock(h);
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);  // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // one at a time
    EXPECT_TRUE(EmptyClipboard());
    // From here the clipboard owns the block, so the test doesn't free it. The refused call above
    // left it with the caller.
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // only while open
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE got = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(got);
    EXPECT_STREQ((const char*)GlobalLock(got), "Line 0,0 1,1\r\n");
    GlobalUnlock(got);
    // Text without a terminator in its block is refused.
    HGLOBAL raw = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(raw), "abc", 3);
    GlobalUnlock(raw);
    EXPECT_EQ(SetClipboardData(CF_TEXT, raw), nullptr);
    // A refused block still belongs to the caller.
    GlobalFree(raw);
    // Emptying frees the blocks the clipboard owned.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(h), 0u);
    CloseClipboard();
}

}  // namespace

}  // namespace menu_test

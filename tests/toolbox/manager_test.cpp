// The toolbox manager ("toolbox") and its rename and button-size dialogs,
// answered as a person would, with their effects on the toolbox records.
#include "toolbox_fixture.h"

namespace manager_test {

using zktest::ToolboxFixture;

namespace {

// Starts each case with one shown toolbox, Main, holding a single red button. Cases queue their
// answers first and then run the manager, checking the records either from steps while it is open
// or after it has closed.
struct Manager : ToolboxFixture {
    Toolbox* main = nullptr;
    void SetUp() override {
        ToolboxFixture::SetUp();
        main = Named("Main");
        AddButton(main, 255, 0, 0, "A");
        Show(main);
    }
    // The manager and the dialogs it opens draw on the same queue in order, so an id belongs to
    // whichever dialog is open at that moment: 101 is the manager's list, but the name field once
    // Rename is open.
    static void Answers(std::initializer_list<const char*> lines) {
        for (const char* l : lines) ZkAutoAnswer("dialog", l);
    }
    // Blocks until the manager is closed, so the queued answers or steps must end with its OK.
    static int Open() {
        int r = ToolboxCommand();
        ZkAutoPump();
        return r;
    }
};

TEST_F(Manager, RenameRefusesDuplicatesAndEmptyNamesAndRewritesLinks) {
    Toolbox* tools = Named("Tools");
    ToolboxButton* link = AddButton(tools, 0, 0, 255, "to main");
    SetText(&link->linkedToolbox, "mAIN");
    Show(tools);
    // Cleared after the setup, so the flags checked below can only have been set by the rename.
    main->modified = tools->modified = 0;
    ZkAutoAnswer("messagebox", "OK");
    ZkAutoAnswer("messagebox", "OK");
    // MAIN is refused although only the toolbox being renamed bears that name, since case is
    // ignored. The empty name is refused next and Big is accepted; the rename dialog stays open
    // after each refusal, so one "Rename" serves all three tries.
    Answers({"101 = Main", "Rename", "101 = MAIN", "OK", "101 = ", "OK", "101 = Big", "OK", "OK"});
    EXPECT_EQ(Open(), 1);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 2);
    EXPECT_STREQ(ZkAutoMessageBoxText(0),
                 "A Toolbox named MAIN is already in use. Please choose a different name.");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Duplicate Name");
    EXPECT_STREQ(ZkAutoMessageBoxText(1), "Invalid Name. Please choose a different name.");
    EXPECT_STREQ(main->name, "Big");
    // The link was stored as "mAIN"; it is matched without regard to case and rewritten, which
    // also marks Tools as modified.
    EXPECT_STREQ(link->linkedToolbox, "Big");
    EXPECT_EQ(main->modified, 1);
    EXPECT_EQ(tools->modified, 1);
    char title[32] = "";
    GetWindowText(main->window, title, sizeof title);
    EXPECT_STREQ(title, "Big");
    // An empty queue shows that every answer found its dialog, so no refusal closed the rename
    // early.
    EXPECT_EQ(ZkAutoPendingAnswers("dialog"), 0);
}

TEST_F(Manager, ButtonSizeTakesFourTo256AndKeepsPicturesCentred) {
    // 3 and 300 are refused without a word; 30 x 30 is applied.
    Answers({"101 = Main", "Button Size", "101 = 3", "102 = 30", "OK",
             "Button Size", "101 = 300", "102 = 30", "OK",
             "Button Size", "101 = 30", "102 = 30", "OK", "OK"});
    Open();
    EXPECT_EQ(ZkAutoMessageBoxCount(), 0);
    EXPECT_EQ(main->buttonWidth, 30);
    EXPECT_EQ(main->buttonHeight, 30);
    // The extracted picture belongs to the caller, who releases it with free.
    DIB* p = ExtractButtonPicture(GetFirstButton(main));
    ASSERT_TRUE(p);
    EXPECT_EQ(GetDIBWidth(p), 30);
    uint8_t r = 0, g = 0, b = 0;
    // The 24-pixel picture is centred in 30, leaving (30 - 24) / 2 = 3 pixels on each side. It
    // therefore covers 3 to 26, while 2 and 27 show the grey 190 filling.
    GetDIBPixel(p, 2, 2, &r, &g, &b);
    EXPECT_EQ(r, 190);
    GetDIBPixel(p, 3, 3, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    GetDIBPixel(p, 26, 26, &r, &g, &b);
    EXPECT_EQ(r, 255);
    GetDIBPixel(p, 27, 27, &r, &g, &b);
    EXPECT_EQ(g, 190);
    free(p);
    // The window follows: one 34-pixel cell plus the frame and caption.
    RECT w = Rect(main->window);
    // A cell is the button plus 4 pixels, 30 + 4 = 34, and the frame counts once on each side.
    EXPECT_EQ(w.right - w.left, 34 * main->columns + 2 * GetSystemMetrics(SM_CXFRAME));
}

TEST_F(Manager, ButtonSizeOfADockedToolboxIsRefused) {
    main->dockState = TOOLBOX_DOCK_TOP;
    DockToolboxWindow(main);
    LayoutMainWindow();
    ZkAutoAnswer("messagebox", "OK");
    Answers({"101 = Main", "Button Size", "OK"});
    Open();
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    // rfind with position 0 can match only at the start, so this checks the opening sentence and
    // leaves the rest of the message open.
    EXPECT_EQ(std::string(ZkAutoMessageBoxText(0))
                  .rfind("You can only change the button size on a floating toolbox.", 0),
              0u);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Can't change button size");
    EXPECT_EQ(main->buttonWidth, 24);
}

TEST_F(Manager, DeleteAsksFirst) {
    ZkAutoAnswer("messagebox", "No");
    ZkAutoAnswer("messagebox", "Yes");
    // Main is selected again before the second Delete; the first is declined and the second
    // confirmed.
    Answers({"101 = Main", "Delete", "101 = Main", "Delete", "OK"});
    Open();
    ASSERT_EQ(ZkAutoMessageBoxCount(), 2);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Do you want to delete the toolbox named Main?");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Delete Toolbox?");
    // Main was the only toolbox, so the list is now empty. The fixture's main pointer must not be
    // used after this.
    EXPECT_EQ(FirstToolbox, nullptr);
}

TEST_F(Manager, OpenCloseNewToolboxAndNewButton) {
    Answers({"101 = Main", "Close"});
    // Runs while the manager is still open, so it sees the effect of Close before queuing Open.
    // Each step supplies the answers for the next stage, and the last one brings the OK that lets
    // Open() return.
    Then([this] {
        EXPECT_FALSE(IsWindowVisible(main->window));
        Answers({"Open"});
    });
    Then([this] {
        EXPECT_TRUE(IsWindowVisible(main->window));
        Answers({"New Button", "New Toolbox", "OK"});
    });
    Open();
    EXPECT_EQ(CountButtons(main), 2);
    // The toolbox had one cell for its one button, so the new button adds a cell.
    EXPECT_EQ(main->cellCount, 2);
    Toolbox* made = FindToolbox("noname00");
    ASSERT_TRUE(made);
    EXPECT_TRUE(IsWindowVisible(made->window));
}

// After "New Toolbox" the dialog is active again with the new toolbox just
// above it (it may be placed where the dialog is: it is seen), and the new
// toolbox is wide enough for its whole title between the caption's boxes.
TEST_F(Manager, NewToolboxAboveTheActiveDialogShowsItsTitle) {
    Answers({"New Toolbox"});
    Then([] {
        HWND dialog = ZkAutoFindWindow("#32770", "Toolboxes");
        Toolbox* made = FindToolbox("noname00");
        ASSERT_TRUE(made && made->window);
        EXPECT_EQ(GetActiveWindow(), dialog);
        EXPECT_EQ(GetTopWindow(nullptr), made->window);
        EXPECT_EQ(GetWindow(made->window, GW_HWNDNEXT), dialog);
        HDC dc = GetDC(nullptr);
        // Text width depends on the selected font, so the title is measured in the caption's own
        // font.
        HGDIOBJ old = SelectObject(dc, ToolboxCaptionFont);
        SIZE title = {0, 0};
        GetTextExtentPoint32(dc, "noname00", 8, &title);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        RECT client;
        GetClientRect(made->window, &client);
        // Guards the next check, which a failed measurement of zero would pass trivially.
        EXPECT_GT(title.cx, 20);
        EXPECT_GE(client.right - 2 * (CaptionHeight - 1), title.cx);
        Answers({"OK"});
    });
    Open();
}

// A double click on a name hides a shown toolbox and shows a hidden one.
TEST_F(Manager, DoubleClickTogglesTheToolbox) {
    Answers({"101 = Main"});
    // Main starts out shown, so the first double click must hide it and the second show it again.
    // The loop value is captured by copy because the steps run later, inside Open().
    for (int shown = 0; shown < 2; shown++)
        Then([this, shown] {
            HWND list = GetDlgItem(ZkAutoFindWindow("#32770", "Toolboxes"), 101);
            ZkAutoDoubleClick(list, 20, 5, ZK_LEFT, 0);
            ZkAutoPump();
            EXPECT_EQ(IsWindowVisible(main->window) != 0, shown == 1);
        });
    Then([] { Answers({"OK"}); });
    Open();
    EXPECT_TRUE(IsWindowVisible(main->window));
}

// The check mark shows for a shown toolbox only; both names move right by
// the system font's height + 4.
TEST_F(Manager, CheckMarkOnlyForShownToolboxes) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would give a monochrome one here.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    int indent = GetFontHeight((HFONT)GetStockObject(SYSTEM_FONT)) + 4;
    for (int shown = 1; shown >= 0; shown--) {
        ShowWindow(main->window, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
        RECT all = {0, 0, 40, 20};
        // Repainted white on each pass, or the mark drawn for the shown toolbox would still be
        // counted in the hidden pass.
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        RECT r = {0, 0, 40, 20};
        DrawToolboxCheckMark(dc, main, &r);
        // The indent is the same with or without a mark, which keeps the names aligned in the
        // list.
        EXPECT_EQ(r.left, indent);
        int dark = 0;
        for (int y = 4; y < 17; y++)
            for (int x = 2; x < 15; x++) dark += GetPixel(dc, x, y) == RGB(0, 0, 0);
        EXPECT_EQ(dark > 0, shown == 1);
    }
    RECT r = {0, 0, 40, 20};
    // With no toolbox the rectangle stays as it was, so nothing is indented.
    DrawToolboxCheckMark(dc, nullptr, &r);
    EXPECT_EQ(r.left, 0);
    // The bitmap has to be deselected before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

}  // namespace

}  // namespace manager_test

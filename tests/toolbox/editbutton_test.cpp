// The Edit Command Button dialog: its fields filled from the button, OK
// taking the texts over, Cancel putting back the pictures changed through
// the bitmap editor, the link controls shown only for a resolving link.
#include "toolbox_fixture.h"

#include <vector>

namespace editbutton_test {

using zktest::PictureFixture;

namespace {

// Puts known texts into the button under test so each case can tell a kept value from a replaced
// one. The modified flag is cleared last, so a later 1 can only come from what the test itself
// does.
struct EditButton : PictureFixture {
    void SetUp() override {
        PictureFixture::SetUp();
        SetText(&button->leftCommand, "Line 0,0,0 1,0,0");
        SetText(&button->rightCommand, "Circle");
        SetText(&button->spare, "kept");
        main->modified = 0;
    }
    // DialogBoxParam is modal and returns only once the dialog has ended, so answers and steps
    // must be queued before this call. The pump afterwards lets pending repaints reach the window
    // before pixels are read.
    INT_PTR Open() {
        INT_PTR r = DialogBoxParam(AppInstance, "EditButton", MainWindow, EditButtonDlgProc,
                                   (LPARAM)button);
        ZkAutoPump();
        return r;
    }
    static HWND Dialog() { return ZkAutoFindWindow("#32770", "Edit Command Button"); }
    static std::string Field(int id) {
        char text[200] = "";
        GetDlgItemText(Dialog(), id, text, sizeof text);
        return text;
    }
    // Returns a copy of the pixel data, so a snapshot taken earlier stays unchanged while the
    // editor draws into the strip.
    std::vector<uint8_t> StripBytes() {
        const uint8_t* p = GetDIBBits(main->strip);
        return std::vector<uint8_t>(p, p + GetDIBImageSize(main->strip));
    }
};

TEST_F(EditButton, FieldsShowTheButtonAndOkTakesThemOver) {
    Then([] {
        EXPECT_EQ(Field(101), "second");
        EXPECT_EQ(Field(103), "Line 0,0,0 1,0,0");
        EXPECT_EQ(Field(104), "Circle");
        ZkAutoAnswer("dialog", "101 = Lines");
        ZkAutoAnswer("dialog", "104 = ");
        ZkAutoAnswer("dialog", "OK");
    });
    EXPECT_EQ(Open(), 1);
    EXPECT_STREQ(button->title, "Lines");
    EXPECT_STREQ(button->leftCommand, "Line 0,0,0 1,0,0");
    EXPECT_STREQ(button->rightCommand, "");
    // The spare text is emptied by OK although no answer touched it.
    EXPECT_STREQ(button->spare, "");
    EXPECT_EQ(main->modified, 1);
}

// OK does not compare old and new texts: even with no edits the toolbox counts as modified.
TEST_F(EditButton, OkUnchangedStillEmptiesSpareAndMarksModified) {
    ZkAutoAnswer("dialog", "OK");
    Open();
    EXPECT_STREQ(button->spare, "");
    EXPECT_STREQ(button->title, "second");
    EXPECT_EQ(main->modified, 1);
}

TEST_F(EditButton, EnterInACommandFieldIsALineBreak) {
    Then([] {
        HWND field = GetDlgItem(Dialog(), 103);
        SetFocus(field);
        // Selecting from 0 to -1 marks the whole text, so the typing replaces the old Line command
        // instead of adding to it.
        SendMessage(field, EM_SETSEL, 0, -1);
        ZkAutoTypeText("Point 0,0,0");
        ZkAutoKey(VK_RETURN, 0);
        ZkAutoTypeText("Point 1,1,1");
    });
    // OK is given in a later step, so the dialog must still be open after Return; had Return
    // pressed the default button, the second line would be lost.
    Then([] { ZkAutoAnswer("dialog", "OK"); });
    EXPECT_EQ(Open(), 1);
    EXPECT_STREQ(button->leftCommand, "Point 0,0,0\r\nPoint 1,1,1");
}

TEST_F(EditButton, LinkControlsOnlyForAResolvingLink) {
    button->floatToTop = 1;
    SetText(&button->linkedToolbox, "Nowhere");
    Then([] {
        for (int id = 107; id <= 109; id++) EXPECT_FALSE(IsWindowVisible(GetDlgItem(Dialog(), id)));
        ZkAutoAnswer("dialog", "OK");
    });
    Open();
    EXPECT_EQ(button->floatToTop, 1);  // the hidden box kept its state

    Toolbox* tools = Named("Tools");
    // The link is found regardless of case, yet the field shows it as stored, "tools" and not
    // "Tools".
    SetText(&button->linkedToolbox, "tools");
    Then([] {
        for (int id = 107; id <= 109; id++) EXPECT_TRUE(IsWindowVisible(GetDlgItem(Dialog(), id)));
        EXPECT_EQ(Field(108), "tools");
        ZkAutoAnswer("dialog", "Float to Top = 0");
        ZkAutoAnswer("dialog", "OK");
    });
    Open();
    EXPECT_EQ(button->floatToTop, 0);
    EXPECT_TRUE(tools);
}

// A stroke in the bitmap editor changes the strip at once; Cancel puts every
// byte back, OK keeps the stroke.
TEST_F(EditButton, CancelAfterEditBitmapRestoresTheStrip) {
    // Cancel runs first because it leaves the strip as it was, so the OK pass starts from the same
    // picture.
    for (int ok = 0; ok < 2; ok++) {
        std::vector<uint8_t> before = StripBytes();
        ZkAutoAnswer("dialog", "Edit Bitmap");
        Then([] { ZkAutoClick(EditorDrawWindow, 16, 16, ZK_LEFT, 0); });
        Then([] { EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "File/Exit")); });
        Then([ok] { ZkAutoAnswer("dialog", ok ? "OK" : "Cancel"); });
        Open();
        if (ok) {
            EXPECT_NE(StripBytes(), before);
        } else {
            EXPECT_EQ(StripBytes(), before);
            // The window shows the old picture again: blue at pixel (1, 1).
            EXPECT_EQ(Pixel(main->window, 28 + 3, CaptionHeight - 1 + 2 + 1), 0x0000FFu);
        }
    }
    // The stroke from the OK pass is white. In x, 28 skips the first cell, 2 the button's edge,
    // and 1 is the picture column.
    EXPECT_EQ(Pixel(main->window, 28 + 3, CaptionHeight - 1 + 2 + 1), 0xFFFFFFu);
}

}  // namespace

}  // namespace editbutton_test

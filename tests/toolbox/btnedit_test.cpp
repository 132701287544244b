// Editing buttons by mouse: Shift-drags move, Control-drags copy (asking
// within the own toolbox), Control-right-drags link, and a moved button
// dropped on no toolbox is deleted after a question.
#include "toolbox_fixture.h"

namespace btnedit_test {

using zktest::ToolboxFixture;

namespace {

struct Edit : ToolboxFixture {
    Toolbox* main = nullptr;
    void SetUp() override {
        ToolboxFixture::SetUp();
        main = Named("Main");
        AddButton(main, 255, 0, 0, "A");
        AddButton(main, 0, 255, 0, "B");
        AddButton(main, 0, 0, 255, "C");
        Show(main);
    }
    std::string Order(Toolbox* t) {
        std::string s;
        for (ToolboxButton* b = GetFirstButton(t); b; b = b->prev) s += b->title;
        return s;
    }
    // Drags from a client point of `from` to a screen point.
    static void Drag(Toolbox* from, int x, int y, POINT to, int button, UINT mods) {
        static POINT target;
        static int which;
        target = to;
        which = button;
        ZkAutoMouseDown(from->window, x, y, button, mods);
        ZkAutoQueueStep(
            [](void*) {
                ZkAutoMouseMove(nullptr, target.x, target.y, 0);
                ZkAutoMouseUp(nullptr, target.x, target.y, which, 0);
            },
            nullptr);
        ZkAutoPump();
    }
    POINT Cell(Toolbox* t, int i) {
        RECT r = {};
        GetButtonRect(t, i, &r);
        POINT p = {r.left + 5, r.top + 10};
        ClientToScreen(t->window, &p);
        return p;
    }
};

TEST_F(Edit, ShiftDragMovesWithinTheToolbox) {
    struct { int from, to; const char* order; } cases[] = {
        {0, 1, "BAC"}, {0, 2, "BCA"}, {2, 0, "CAB"}, {1, 1, "ABC"}};
    for (auto c : cases) {
        while (main->buttons) FreeButton(main->buttons);
        AddButton(main, 255, 0, 0, "A");
        AddButton(main, 0, 255, 0, "B");
        AddButton(main, 0, 0, 255, "C");
        Show(main);
        RECT from = {};
        GetButtonRect(main, c.from, &from);
        Drag(main, from.left + 5, from.top + 10, Cell(main, c.to), ZK_LEFT, MK_SHIFT);
        EXPECT_EQ(Order(main), c.order) << c.from << " onto " << c.to;
        EXPECT_EQ(GetButtonAt(main, 0)->raised, 1);
    }
}

TEST_F(Edit, MovedOffEveryToolboxAsksToDelete) {
    ZkAutoAnswer("messagebox", "Cancel");
    Drag(main, 5, 30, POINT{700, 600}, ZK_LEFT, MK_SHIFT);
    EXPECT_EQ(Order(main), "ABC");
    ZkAutoAnswer("messagebox", "OK");
    main->modified = 0;
    int cells = main->cellCount;
    Drag(main, 5, 30, POINT{700, 600}, ZK_LEFT, MK_SHIFT);
    EXPECT_EQ(Order(main), "BC");
    EXPECT_EQ(main->modified, 1);
    EXPECT_EQ(main->cellCount, cells);
    EXPECT_EQ(Rect(main->window).right - Rect(main->window).left, 2 * 28 + 8);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 2);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Ok to delete button?");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Delete Button");
}

TEST_F(Edit, ControlDragDuplicatesAfterAQuestion) {
    ZkAutoAnswer("messagebox", "OK");
    Drag(main, 5, 30, Cell(main, 2), ZK_LEFT, MK_CONTROL);
    EXPECT_EQ(Order(main), "ABAC");
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Ok to duplicate button?");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Duplicate Button?");
    // Off every toolbox a copy does nothing.
    Drag(main, 5, 30, POINT{700, 600}, ZK_LEFT, MK_CONTROL);
    EXPECT_EQ(Order(main), "ABAC");
}

// Control and the right button from Main onto Tools: a button there that
// opens Main; onto Main itself nothing.
TEST_F(Edit, ControlRightDragLinks) {
    Toolbox* tools = Named("Tools");
    AddButton(tools, 9, 9, 9, "T");
    Show(tools);
    MoveWindow(tools->window, 400, 400, 100, 100, TRUE);
    ZkAutoPump();
    Drag(main, 35, 30, Cell(tools, 0), ZK_RIGHT, MK_CONTROL);
    ASSERT_EQ(Order(tools), "BT");
    ToolboxButton* link = GetFirstButton(tools);
    EXPECT_STREQ(link->linkedToolbox, "Main");
    EXPECT_EQ(tools->modified, 1);
    EXPECT_EQ(Order(main), "ABC");
    Drag(main, 35, 30, Cell(main, 0), ZK_RIGHT, MK_CONTROL);
    EXPECT_EQ(Order(main), "ABC");
    // The link shows its mark, and the picture came along.
    ZkAutoPump();
    EXPECT_EQ(Pixel(tools->window, 25, 41), 0xFFFFFFu);
    EXPECT_EQ(Pixel(tools->window, 5, 25), 0x00FF00u);
}

}  // namespace

}  // namespace btnedit_test

// Toolbox records: default and unique names, the placement of new toolbox
// windows, button order and copies, and pictures put into cells.
#include "toolbox_fixture.h"

namespace toolbox_test {

using zktest::ToolboxFixture;

TEST_F(ToolboxFixture, CaptionHeightComesFromTheBoldCaptionFont) {
    EXPECT_EQ(CaptionHeight, 17);
    EXPECT_EQ(ButtonBorder, 2);
    EXPECT_EQ(GripWidth, 8);
}

// Names compare without regard to case; a hundred taken two-digit names
// give the three-digit form; a unique form counts on from 001.
TEST_F(ToolboxFixture, DefaultAndUniqueNames) {
    Toolbox* first = CreateToolbox();
    EXPECT_STREQ(first->name, "noname00");
    strcpy(first->name, "NONAME00");
    EXPECT_STREQ(CreateToolbox()->name, "noname01");

    char name[255];
    for (int i = 2; i < 100; i++) CreateToolbox();
    MakeDefaultToolboxName(name);
    EXPECT_STREQ(name, "noname100");

    Toolbox* main = Named("Main");
    Named("main001");
    MakeToolboxNameUnique(main);
    EXPECT_STREQ(main->name, "Main002");
    char text[64] = {};
    GetWindowText(main->window, text, sizeof text);
    EXPECT_STREQ(text, "Main002");
    EXPECT_EQ(FindToolbox("MAIN002"), main);
}

// New windows step by CaptionHeight + 1 from (120, 120); the 46th would
// leave the 1024-pixel screen and starts again at (150, 150).
TEST_F(ToolboxFixture, NewToolboxesStepDiagonally) {
    for (int i = 0; i < 46; i++) {
        Toolbox* t = CreateToolbox();
        RECT r = Rect(t->window);
        int expect = i < 45 ? 120 + 18 * i : 150;
        ASSERT_EQ(r.left, expect) << i;
        ASSERT_EQ(r.top, expect) << i;
    }
    // Newest first.
    EXPECT_EQ(CountToolboxes(), 46);
    EXPECT_EQ(FirstToolbox->prev, nullptr);
    EXPECT_EQ(FirstToolbox->next->prev, FirstToolbox);
}

TEST_F(ToolboxFixture, ButtonOrderCopiesAndCells) {
    Toolbox* t = CreateToolbox();
    EXPECT_EQ(CountButtons(t), 0);
    EXPECT_EQ(GetFirstButton(t), nullptr);
    EXPECT_EQ(GetButtonAt(t, 0), nullptr);
    ToolboxButton* a = AddButton(t, 255, 0, 0, "A");
    ToolboxButton* b = AddButton(t, 0, 255, 0, "B");
    ToolboxButton* c = AddButton(t, 0, 0, 255, "C");
    EXPECT_EQ(GetButtonIndex(a), 0);
    EXPECT_EQ(GetButtonIndex(c), 2);
    EXPECT_EQ(GetButtonAt(t, 1), b);
    EXPECT_EQ(GetButtonAt(t, 3), nullptr);
    EXPECT_EQ(GetButtonAt(t, -1), nullptr);

    ToolboxButton* x = InsertButtonCopy(t, b, c);
    EXPECT_STREQ(x->title, "C");
    EXPECT_NE(x->title, c->title);
    ToolboxButton* y = InsertButtonCopy(t, nullptr, a);
    const char* order[] = {"A", "C", "B", "C", "A"};
    for (int i = 0; i < 5; i++) EXPECT_STREQ(GetButtonAt(t, i)->title, order[i]) << i;
    EXPECT_EQ(y, t->buttons);

    // The copy's picture is the source's, in a new cell of its own.
    EXPECT_EQ(t->cellCount, 5);
    DIB* p = ExtractButtonPicture(x);
    uint8_t r = 0, g = 0, bl = 0;
    GetDIBPixel(p, 12, 12, &r, &g, &bl);
    EXPECT_EQ(bl, 255);
    free(p);

    // Freeing keeps the cell.
    FreeButton(b);
    EXPECT_EQ(CountButtons(t), 4);
    EXPECT_EQ(t->cellCount, 5);

    // A button whose owner field names a toolbox that does not hold it.
    Toolbox* other = CreateToolbox();
    ToolboxButton stray = *a;
    stray.toolbox = other;
    EXPECT_EQ(GetButtonIndex(&stray), -1);
}

// A small picture is centred with a grey margin; a large one is cut to its
// middle. Pixels are read top-down from the picture of the cell.
TEST_F(ToolboxFixture, PicturesAreCentredOrCut) {
    Toolbox* t = CreateToolbox();
    ToolboxButton* b = CreateButton(t);
    DIB* small = Picture(20, 20, 255, 0, 0);
    SetButtonPicture(b, small);
    free(small);
    DIB* cell = ExtractButtonPicture(b);
    struct { int x, y, grey; } cases[] = {{0, 0, 1}, {1, 12, 1}, {2, 2, 0}, {21, 21, 0},
                                         {22, 12, 1}, {12, 23, 1}};
    for (auto c : cases) {
        uint8_t r, g, bl;
        int row = c.y;
        FlipDIBRow(cell, &row);
        GetDIBPixel(cell, c.x, row, &r, &g, &bl);
        EXPECT_EQ(r, c.grey ? 190 : 255) << c.x << "," << c.y;
        EXPECT_EQ(g, c.grey ? 190 : 0) << c.x << "," << c.y;
    }
    free(cell);

    // A 30 x 30 picture with a marked pixel at (3, 3) top-down shows it at
    // the cell's corner.
    DIB* big = Picture(30, 30, 0, 0, 255);
    int row = 3;
    FlipDIBRow(big, &row);
    SetDIBPixel24(big, 3, row, 0, 255, 0);
    SetButtonPicture(b, big);
    free(big);
    cell = ExtractButtonPicture(b);
    uint8_t r, g, bl;
    row = 0;
    FlipDIBRow(cell, &row);
    GetDIBPixel(cell, 0, row, &r, &g, &bl);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(bl, 0);
    free(cell);
}

TEST_F(ToolboxFixture, ModifiedAndLinks) {
    Toolbox* main = Named("Main");
    Toolbox* tools = Named("Tools");
    main->modified = tools->modified = 0;
    EXPECT_EQ(AnyToolboxModified(), 0);
    ToolboxButton* b = AddButton(tools, 1, 2, 3);
    EXPECT_EQ(tools->modified, 1);
    EXPECT_EQ(AnyToolboxModified(), 1);
    EXPECT_EQ(IsToolboxLinked(main), 0);
    SetText(&b->linkedToolbox, "MAIN");
    EXPECT_EQ(IsToolboxLinked(main), 1);
    EXPECT_EQ(CountVisibleToolboxes(), 2);
}

// A strip that cannot grow (here one the widening refuses) keeps its
// pictures and cell count, and no button is made without a cell.
TEST_F(ToolboxFixture, NoButtonWithoutACell) {
    Toolbox* t = CreateToolbox();
    ToolboxButton* a = AddButton(t, 255, 0, 0, "A");
    DIB* odd = CreateDIB(24, 24, 8);
    free(t->strip);
    t->strip = odd;
    EXPECT_EQ(CreateButton(t), nullptr);
    EXPECT_EQ(t->strip, odd);
    EXPECT_EQ(t->cellCount, 1);
    EXPECT_EQ(CountButtons(t), 1);
    EXPECT_EQ(InsertButtonCopy(t, nullptr, a), nullptr);
    EXPECT_EQ(CountButtons(t), 1);
}

}  // namespace toolbox_test

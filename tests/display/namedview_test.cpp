// Named views and construction planes: saving over a name, renaming,
// getting into another viewport, and the dialogs worked as a user does.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "vpfixture.h"

namespace namedview_test {

namespace {

// Sets up two viewports, a ("Top", active) and b ("Other"), and two empty lists. Tests queue the
// dialog answers first and then call the command, which uses them up before it returns.
class NamedTest : public ViewportTest {
protected:
    Viewport* a = nullptr;
    Viewport* b = nullptr;
    void SetUp() override
    {
        ViewportTest::SetUp();
        InitList(&NamedViewList, int(sizeof(NamedView)), 10);
        InitList(&NamedCplaneList, int(sizeof(NamedCplane)), 10);
        a = MakeViewport(200, 100);
        b = MakeViewport(200, 100);
        ASSERT_TRUE(a && b);
        SetWindowText(a->hwnd, "Top");
        SetWindowText(b->hwnd, "Other");
        SetActiveViewport(a);
    }
    void TearDown() override
    {
        for (List* l : {&NamedViewList, &NamedCplaneList}) {
            // Each name is a separate heap string, freed before the list that points to it. The
            // cast reads the item's first bytes as that pointer, so name must stay the first
            // member of both NamedView and NamedCplane.
            for (int i = 0; i < l->count; i++)
                std::free(*static_cast<char**>(GetListItem(l, i)));
            FreeList(l);
        }
        ViewportTest::TearDown();
    }
    static NamedView* View(int i) { return static_cast<NamedView*>(GetListItem(&NamedViewList, i)); }
    static void Name(const char* name)
    {
        ZkAutoAnswer("dialog", (std::string("101 = ") + name).c_str());
        ZkAutoAnswer("dialog", "OK");
    }
    static std::string Title(Viewport* vp)
    {
        char t[64];
        GetWindowText(vp->hwnd, t, sizeof t);
        return t;
    }
};

}  // namespace

TEST_F(NamedTest, SavingOverANameAsks)
{
    ZkAutoAnswer("dialog", "OK");  // the proposed name: the window's title
    ASSERT_EQ(SaveNamedView(nullptr), 1);
    ASSERT_EQ(NamedViewList.count, 1);
    EXPECT_STREQ(View(0)->name, "Top");
    EXPECT_EQ(View(0)->view.valid, 1);

    // Makes the live view differ from the saved one, so the stored size tells whether the
    // overwrite happened: 16 after No, 5 after Yes.
    a->viewplanesize = 5;
    Name("top");
    ZkAutoAnswer("messagebox", "No");
    EXPECT_EQ(SaveNamedView(nullptr), 0);
    ASSERT_EQ(NamedViewList.count, 1);
    EXPECT_EQ(View(0)->view.viewplanesize, 16);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Overwrite?");
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "That name is already in use - do you want to overwrite it?");

    Name("top");
    ZkAutoAnswer("messagebox", "Yes");
    EXPECT_EQ(SaveNamedView(nullptr), 1);
    ASSERT_EQ(NamedViewList.count, 1);
    // Names match without regard to case, but the overwrite also takes over the new spelling.
    EXPECT_STREQ(View(0)->name, "top");
    EXPECT_EQ(View(0)->view.viewplanesize, 5);

    ZkAutoAnswer("dialog", "Cancel");
    EXPECT_EQ(SaveNamedView(nullptr), 0);
    EXPECT_EQ(NamedViewList.count, 1);
    // The result is an index from 0, so a found first entry looks like false; only -1 means not
    // found.
    EXPECT_EQ(FindNamedView("TOP"), 0);
    EXPECT_EQ(FindNamedView("Front"), -1);
}

TEST_F(NamedTest, RenameRefusesTakenNames)
{
    Name("Top");
    SaveNamedView(nullptr);
    Name("Front");
    SaveNamedView(nullptr);
    // The clash is with the view's own name: "tOP" equals "Top" when case is ignored, so even a
    // change of case alone is refused.
    Name("tOP");
    EXPECT_EQ(RenameNamedView("Top", nullptr), 0);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Can't rename");
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "There is already a view with that name.");
    EXPECT_STREQ(View(0)->name, "Top");
    Name("Plan");
    EXPECT_EQ(RenameNamedView("top", nullptr), 1);
    EXPECT_STREQ(View(0)->name, "Plan");
    testing::internal::CaptureStdout();
    ListNamedViews();
    // The listing numbers views from 1, while FindNamedView counts from 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "view 1 = Plan\nview 2 = Front\n");
    EXPECT_EQ(DeleteNamedView("FRONT"), 1);
    EXPECT_EQ(NamedViewList.count, 1);
    EXPECT_EQ(DeleteNamedView("Front"), 0);
}

// A view brought into another viewport renames it and brings the
// construction plane and grid; Home then undoes what came before the Get.
TEST_F(NamedTest, GetIntoAnotherViewport)
{
    a->Angle2 = 1.2;
    // An upright plane through (1, 2, 3), with its x axis along world x and its y axis along world
    // z.
    a->cplane = AxisFrame{{1, 2, 3}, {1, 0, 0}, {0, 0, 1}};
    a->gridspacing = 2.5, a->gridlines = 9, a->showworldaxes = 0;
    Name("Side");
    ASSERT_EQ(SaveNamedView(nullptr), 1);

    SetActiveViewport(b);
    ZoomByFactor(b, 0.5);
    ASSERT_EQ(GetNamedView("side"), 1);
    EXPECT_EQ(Title(b), "Side");
    EXPECT_EQ(b->Angle2, 1.2);
    EXPECT_EQ(b->cplane.origin[2], 3);
    EXPECT_EQ(b->gridspacing, 2.5);
    EXPECT_EQ(b->gridlines, 9);
    EXPECT_EQ(b->showworldaxes, 0);
    // A single undo passes over both the Get and the zoom: the size returns to 16, not to the
    // zoomed value, and Angle2 to 0.
    ASSERT_EQ(TryUndoView(b), 1);
    EXPECT_EQ(b->viewplanesize, 16);  // the view before the zoom
    EXPECT_EQ(b->Angle2, 0);
    EXPECT_EQ(GetNamedView("none"), 0);
}

TEST_F(NamedTest, CplanesKeepTitleAndView)
{
    a->cplane = AxisFrame{{0, 0, 5}, {0, 1, 0}, {0, 0, 1}};
    a->gridmajor = 3;
    Name("Wall");
    ASSERT_EQ(SaveNamedCplane(nullptr), 1);
    EXPECT_EQ(FindNamedCplane("WALL"), 0);
    SetActiveViewport(b);
    // Unlike a named view, a plane must leave the viewport's camera and title alone, so this angle
    // has to survive the Get.
    b->Angle2 = 0.4;
    ASSERT_EQ(GetNamedCplane("wall"), 1);
    EXPECT_EQ(b->cplane.origin[2], 5);
    EXPECT_EQ(b->gridmajor, 3);
    EXPECT_EQ(Title(b), "Other");
    EXPECT_EQ(b->Angle2, 0.4);
    Name("wall");
    EXPECT_EQ(RenameNamedCplane("Wall", nullptr), 0);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "There is already a cplane with that name.");
}

namespace {

// The states start at -1, so a step that never ran fails the checks for 0 and 1 alike.
struct DialogLook {
    int save = -1, get = -1, rename = -1;
    std::vector<std::string> answers;
};

// Runs as a queued step while the command's dialog is open, which is why the active window is the
// dialog. The button states are read before the answers are queued, since those change the
// selection and close the dialog.
void LookAndAnswer(void* ctx)
{
    auto* d = static_cast<DialogLook*>(ctx);
    HWND dlg = GetActiveWindow();
    d->save = IsWindowEnabled(GetDlgItem(dlg, 102));
    d->get = IsWindowEnabled(GetDlgItem(dlg, 103));
    d->rename = IsWindowEnabled(GetDlgItem(dlg, 104));
    for (const std::string& l : d->answers)
        ZkAutoAnswer("dialog", l.c_str());
}

}  // namespace

TEST_F(NamedTest, DialogGetsTheSelectedView)
{
    a->Angle3 = 0.25;
    Name("Turned");
    SaveNamedView(nullptr);
    SetActiveViewport(b);
    DialogLook look;
    look.answers = {"101 = Turned", "Get"};
    ZkAutoQueueStep(LookAndAnswer, &look);
    EXPECT_EQ(NamedViewsCommand(), 1);
    EXPECT_EQ(look.save, 1);
    // Nothing is selected when the dialog opens, so Get and Rename are disabled, while Save needs
    // only an active viewport. Choosing "Turned" in control 101 comes before pressing Get.
    EXPECT_EQ(look.get, 0);
    EXPECT_EQ(look.rename, 0);
    EXPECT_EQ(b->Angle3, 0.25);
    EXPECT_EQ(Title(b), "Turned");

    // Without an active viewport only OK works.
    ActiveViewport = nullptr;
    DialogLook none;
    none.answers = {"OK"};
    // The same look works on the construction plane dialog because its Save button also has the id
    // 102.
    ZkAutoQueueStep(LookAndAnswer, &none);
    EXPECT_EQ(NamedCplanesCommand(), 1);
    EXPECT_EQ(none.save, 0);
}

}  // namespace namedview_test

// Importing toolboxes from a workspace file through the manager's "Import":
// only the selected ones come, a name in use is replaced or renamed after a
// question, docked ones dock after the others, hidden ones are shown.
#include "toolbox_fixture.h"

namespace import_test {

using zktest::ToolboxFixture;

namespace {

struct Import : ToolboxFixture {
    std::string path;
    void SetUp() override {
        ToolboxFixture::SetUp();
        // The file: "Main" (one green button, hidden) and "Side" (docked left).
        Toolbox* main = Named("Main");
        AddButton(main, 0, 255, 0, "from file");
        Show(main);
        ShowWindow(main->window, SW_HIDE);
        Toolbox* side = Named("Side");
        AddButton(side, 0, 0, 255, "side");
        side->dockState = TOOLBOX_DOCK_LEFT;
        DockToolboxWindow(side);
        path = zktest::TempPath("import.WS");
        ASSERT_EQ(WriteWorkspace(path.c_str()), 1);
        DestroyAllToolboxes();
        ASSERT_EQ(FirstToolbox, nullptr);
        // What is here now: "main" with one red button.
        Toolbox* here = Named("main");
        AddButton(here, 255, 0, 0, "here");
        Show(here);
    }
    void RunImport(std::initializer_list<const char*> import_answers) {
        ZkAutoAnswer("dialog", "Import");
        ZkAutoAnswer("file", path.c_str());
        for (const char* a : import_answers) ZkAutoAnswer("dialog", a);
        ZkAutoAnswer("dialog", "OK");
        ToolboxCommand();
        ZkAutoPump();
    }
};

TEST_F(Import, ClashAnsweredNoGetsANumberedName) {
    ZkAutoAnswer("messagebox", "No");
    RunImport({"101 = Main; Side", "Import"});
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0),
                 "A Toolbox named Main is already in use. Do you want to overwrite it?");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Duplicate Toolbox Name");
    Toolbox* kept = FindToolbox("main");
    Toolbox* came = FindToolbox("Main001");
    ASSERT_TRUE(kept && came);
    EXPECT_STREQ(GetFirstButton(kept)->title, "here");
    EXPECT_STREQ(GetFirstButton(came)->title, "from file");
    EXPECT_TRUE(IsWindowVisible(came->window));  // hidden in the file, shown now
    Toolbox* side = FindToolbox("Side");
    ASSERT_TRUE(side);
    EXPECT_EQ(side->dockState, TOOLBOX_DOCK_LEFT);
    EXPECT_EQ(GetParent(side->window), MainWindow);
    EXPECT_EQ(side->dockOrder, 0);
    EXPECT_EQ(NextDockOrder, 1);
    EXPECT_EQ(CountToolboxes(), 3);
}

TEST_F(Import, ClashAnsweredYesReplaces) {
    ZkAutoAnswer("messagebox", "Yes");
    RunImport({"101 = Main", "Import"});
    EXPECT_EQ(CountToolboxes(), 1);
    Toolbox* t = FindToolbox("Main");
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->name, "Main");
    EXPECT_STREQ(GetFirstButton(t)->title, "from file");
    EXPECT_EQ(t->modified, 1);
}

TEST_F(Import, NothingSelectedOrCancelledChangesNothing) {
    Toolbox* before = FirstToolbox;
    RunImport({"Import"});
    RunImport({"101 = Side", "Cancel"});
    EXPECT_EQ(CountToolboxes(), 1);
    EXPECT_EQ(FirstToolbox, before);
    // A file dialog cancelled imports nothing either.
    ZkAutoAnswer("dialog", "Import");
    ZkAutoAnswer("file", "cancel");
    ZkAutoAnswer("dialog", "OK");
    ToolboxCommand();
    EXPECT_EQ(CountToolboxes(), 1);
}

TEST_F(Import, UnreadableFileClosesTheImportAtOnce) {
    ZkAutoAnswer("messagebox", "OK");
    path = zktest::TempPath("other.WS");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite("ws3X\1\0\0\0", 1, 8, f);
    fclose(f);
    ZkAutoAnswer("dialog", "Import");
    ZkAutoAnswer("file", path.c_str());
    ZkAutoAnswer("dialog", "OK");
    ToolboxCommand();
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Unknown file format");
    EXPECT_EQ(CountToolboxes(), 1);
}

}  // namespace

}  // namespace import_test

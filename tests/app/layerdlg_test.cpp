// The layer dialog's working table: OK puts it in place, Cancel drops it,
// and deleting a layer is refused, asked about or done as the objects on
// it require.
#include "app/app.h"
#include "app/grid.h"
#include "app_fixture.h"
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace layerdlg_test {

namespace {

// A command that adds a bare object on the layer (undoable).
template <int layer>
int AddOnLayer()
{
    Header* h = (Header*)calloc(1, sizeof(Header));
    h->class_index = (int16_t)FindClassByName("Bare");
    h->layer = layer;
    CreateHeader(h);
    return 1;
}

struct LayerDialog : zktest::AppState {
    void SetUp() override {
        AppState::SetUp();
        ZkAutoReset();
        MainWindow = nullptr;  // a program run by another test left its handle
        CheckLayers();  // "Default"
        CreateLayer("A");
        CreateLayer("B");
    }
    Header* Add(int layer) {
        Header* h = NewBare();
        h->layer = layer;
        HookupHeader(h);
        return h;
    }
    static std::vector<std::string> Names(List* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->count; i++) names.push_back(((LayerRecord*)GetListItem(list, i))->name);
        return names;
    }
};

TEST_F(LayerDialog, NewRowsAndOkOrCancel)
{
    ASSERT_TRUE(BeginLayerEdit());
    EXPECT_EQ(AddWorkLayer(), 3);
    EXPECT_EQ(AddWorkLayer(), 4);
    ((LayerRecord*)GetListItem(&WorkLayers, 1))->visible = 0;
    EXPECT_TRUE(SetWorkCurrentLayer(4));
    EXPECT_FALSE(SetWorkCurrentLayer(5));
    EndLayerEdit(0);  // Cancel: nothing changed
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "A", "B"}));
    EXPECT_EQ(((LayerRecord*)GetListItem(&Layers, 1))->visible, 1);
    EXPECT_EQ(CurrentLayer, 0);

    ASSERT_TRUE(BeginLayerEdit());
    AddWorkLayer();
    AddWorkLayer();
    SetWorkCurrentLayer(3);
    EndLayerEdit(1);
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "A", "B", "Layer 3", "Layer 4"}));
    EXPECT_EQ(CurrentLayer, 3);
    EXPECT_EQ(DocumentModified, 1);
}

TEST_F(LayerDialog, DeleteIsRefusedForTheCurrentAndTheLastLayer)
{
    ASSERT_TRUE(BeginLayerEdit());
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 0), 0);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Can't delete the current layer.");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Can't delete this layer");
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 7), 0);
    EndLayerEdit(0);

    FreeList(&Layers);
    CheckLayers();
    ASSERT_EQ(Layers.count, 1);
    ASSERT_TRUE(BeginLayerEdit());
    WorkCurrentLayer = -1;  // so that only the count refuses
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 0), 0);
    EXPECT_STREQ(ZkAutoMessageBoxText(1), "Can't delete the last layer.");
    EndLayerEdit(0);
}

// Deleting A with a live object on it asks; Yes frees the object and the
// layer, B's objects move down to 1, and the deletion stays after Cancel.
// What is freed cannot come back: the undo lists go with it, so an Undo
// cannot take back the command before instead.
TEST_F(LayerDialog, DeleteLayerInUse)
{
    Add(1);
    RegisterCommand("AddOnB", AddOnLayer<2>);
    RegisterCommand("Undo", Undo);
    Type("AddOnB");
    ASSERT_EQ(UndoStack.count, 1);
    Header* on_b = FirstHeader;
    CurrentLayer = 2;
    ASSERT_TRUE(BeginLayerEdit());
    ZkAutoAnswer("messagebox", "No");
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 1), 0);
    EXPECT_EQ(Layers.count, 3);
    ZkAutoAnswer("messagebox", "Yes");
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 1), 1);
    EXPECT_EQ(ZkAutoMessageBoxCount(), 2);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(1), "Layer is being used");
    EXPECT_EQ(FirstHeader, on_b);
    EXPECT_EQ(on_b->next, nullptr);
    EXPECT_EQ(on_b->layer, 1);
    EXPECT_EQ(CurrentLayer, 1);
    EXPECT_EQ(WorkCurrentLayer, 1);
    EndLayerEdit(0);
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "B"}));
    EXPECT_EQ(Type("Undo"), "Nothing to undo.\n");
    EXPECT_EQ(FirstHeader, on_b);
}

// Objects held only for undo give way without a question: the undo and
// redo stacks are emptied.
TEST_F(LayerDialog, DeleteLayerUsedOnlyByUndo)
{
    RegisterCommand("AddOnA", AddOnLayer<1>);
    RegisterCommand("DropIt", [] {
        DeleteHeader(FirstHeader);
        return 1;
    });
    Type("AddOnA");
    Type("DropIt");
    ASSERT_EQ(FirstHeader, nullptr);
    ASSERT_NE(UndoHeader, nullptr);
    ASSERT_TRUE(BeginLayerEdit());
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 1), 1);
    EXPECT_EQ(ZkAutoMessageBoxCount(), 0);
    EXPECT_EQ(UndoStack.count, 0);
    EXPECT_EQ(UndoHeader, nullptr);
    EndLayerEdit(1);
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "B"}));
}

// A row added in the dialog only leaves the working copy.
TEST_F(LayerDialog, DeleteNewRow)
{
    ASSERT_TRUE(BeginLayerEdit());
    AddWorkLayer();
    SetWorkCurrentLayer(3);
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 3), 0);
    SetWorkCurrentLayer(2);
    EXPECT_EQ(DeleteLayerFromDialog(nullptr, 3), 1);
    EXPECT_EQ(WorkLayers.count, 3);
    EXPECT_EQ(Layers.count, 3);
    EndLayerEdit(0);
}

// ---- the dialog, worked as a person works it ----

// Steps run in order whenever the dialog waits: clicks and keys first, then
// the answers a step queues (buttons, message boxes).
struct LayerDialogRun : LayerDialog {
    std::list<std::function<void()>> steps;

    void Step(std::function<void()> f) {
        steps.push_back(std::move(f));
        ZkAutoQueueStep([](void* ctx) { (*(std::function<void()>*)ctx)(); }, &steps.back());
    }
    static HWND Dialog() { return ZkAutoFindWindow("#32770", "Edit Layers"); }
    static HWND Grid() { return GetDlgItem(Dialog(), 101); }
    static RECT Cell(int column, int row) {
        RECT rc = {};
        EXPECT_TRUE(SendMessage(Grid(), GM_GETCELLRECT, MAKEWPARAM(column, row), (LPARAM)&rc));
        return rc;
    }
    static void Click(int column, int row) {
        RECT rc = Cell(column, row);
        ZkAutoClick(Grid(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, ZK_LEFT, 0);
    }
    static int Editing() { return (int)SendMessage(Grid(), GM_ISEDITING, 0, 0); }
    static std::string CurrentName() {
        char text[300] = "";
        GetDlgItemText(Dialog(), 107, text, sizeof text);
        return text;
    }
    // Runs the command; its result, and no fault of the script.
    int Run() {
        int r = LayerCommand();
        EXPECT_EQ(ZkAutoPendingSteps(), 0);
        EXPECT_EQ(ZkAutoPendingAnswers("dialog"), 0);
        EXPECT_EQ(ZkAutoFailureCount(), 0);
        return r;
    }
    LayerRecord* At(int i) { return (LayerRecord*)GetListItem(&Layers, i); }
};

TEST_F(LayerDialogRun, NewTwiceSetCurrentAndOk)
{
    std::string shown;
    Step([&] {
        shown = CurrentName();
        ZkAutoAnswer("dialog", "New");
        ZkAutoAnswer("dialog", "New");
        ZkAutoAnswer("dialog", "Set Current");
    });
    Step([&] {
        shown += "|" + CurrentName();
        ZkAutoAnswer("dialog", "OK");
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(shown, "Default|Layer 4");
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "A", "B", "Layer 3", "Layer 4"}));
    EXPECT_EQ(CurrentLayer, 4);
    EXPECT_EQ(DocumentModified, 1);
    EXPECT_EQ(At(4)->visible, 1);
    EXPECT_EQ(At(4)->flag3, 1);
}

// The same edits, kept by OK and dropped by Cancel: a name typed in the
// cell, Show and Pick toggled by clicks, a new row.
TEST_F(LayerDialogRun, EditsAreKeptByOkOnly)
{
    for (const char* button : {"Cancel", "OK"}) {
        Step([&] { Click(0, 1); });  // keys go where the focus is when they are typed
        Step([&] {
            ZkAutoTypeText("Walls");
            ZkAutoKey(VK_RETURN, 0);
            Click(1, 1);
            Click(2, 2);
            Click(2, 2);
            Click(2, 0);
        });
        Step([&] {
            EXPECT_EQ(Editing(), 0);
            ZkAutoAnswer("dialog", "New");
            ZkAutoAnswer("dialog", button);
        });
        DocumentModified = 0;
        EXPECT_EQ(Run(), button[0] == 'O') << button;
        if (button[0] == 'C') {
            EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "A", "B"}));
            EXPECT_EQ(At(1)->visible, 1);
            EXPECT_EQ(At(0)->selectable, 1);
            EXPECT_EQ(DocumentModified, 0);
        } else {
            EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "Walls", "B", "Layer 3"}));
            EXPECT_EQ(At(1)->visible, 0);
            EXPECT_EQ(At(2)->selectable, 1);  // toggled twice
            EXPECT_EQ(At(0)->selectable, 0);
            EXPECT_EQ(DocumentModified, 1);
        }
    }
}

// Up and Down carry the editor between rows: Up on the first row keeps
// editing, Down on the last ends it. Names keep 255 characters.
TEST_F(LayerDialogRun, EditorMovesWithUpAndDown)
{
    int editing_after_up = -1, editing_at_end = -1;
    Step([&] { Click(0, 0); });
    Step([&] {
        ZkAutoTypeText("x");
        ZkAutoKey(VK_UP, 0);
    });
    Step([&] {
        editing_after_up = Editing();
        ZkAutoKey(VK_DOWN, 0);
        ZkAutoTypeText(std::string(300, 'y').c_str());
        ZkAutoKey(VK_DOWN, 0);
        ZkAutoTypeText("z");
        ZkAutoKey(VK_DOWN, 0);
    });
    Step([&] {
        editing_at_end = Editing();
        ZkAutoAnswer("dialog", "OK");
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(editing_after_up, 1);
    EXPECT_EQ(editing_at_end, 0);
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"x", std::string(255, 'y'), "z"}));
}

// Esc in the editor or in the grid ends the dialog as Cancel.
TEST_F(LayerDialogRun, EscapeCancels)
{
    for (bool in_editor : {true, false}) {
        Step([&] { Click(0, 2); });
        Step([&] {
            ZkAutoTypeText("gone");
            if (!in_editor) ZkAutoKey(VK_RETURN, 0);
        });
        Step([&] { ZkAutoKey(VK_ESCAPE, 0); });
        EXPECT_EQ(Run(), 0) << in_editor;
        EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "A", "B"})) << in_editor;
    }
}

// Deleting the current layer is refused; deleting A, made current from its
// row heading, asks because an object lives on it. Yes frees the object and
// the layer, B's object moves down to 1, and Cancel keeps the deletion.
TEST_F(LayerDialogRun, DeleteFromTheGrid)
{
    Add(1);
    Header* on_b = Add(2);
    ZkAutoAnswer("messagebox", "OK");
    ZkAutoAnswer("messagebox", "Yes");
    int rows_after = -1;
    Step([&] { ZkAutoAnswer("dialog", "Delete"); });
    Step([&] { Click(-1, 1); });
    Step([&] { ZkAutoAnswer("dialog", "Delete"); });
    Step([&] {
        rows_after = (int)SendMessage(Grid(), GM_GETCURRENTROW, 0, 0);
        ZkAutoAnswer("dialog", "Cancel");
    });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 2);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Can't delete the current layer.");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Can't delete this layer");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(1), "Layer is being used");
    EXPECT_EQ(rows_after, 1);  // the grid keeps a valid row: now B's
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "B"}));
    EXPECT_EQ(FirstHeader, on_b);
    EXPECT_EQ(on_b->next, nullptr);
    EXPECT_EQ(on_b->layer, 1);
}

// The colour cell shows the layer colour; the current row's heading is
// white on dark blue. A click on the colour cell opens the colour choice,
// where OK without a change keeps the colour.
TEST_F(LayerDialogRun, ColourCellAndCurrentRowHeading)
{
    At(2)->red = 255;
    uint32_t colour = 0, heading = 0, other_heading = 0;
    Step([&] {
        ZkSurface* s = ZkAutoCapture(Grid(), FALSE);
        RECT c = Cell(3, 2), h = Cell(-1, 0), o = Cell(-1, 1);
        colour = ZkAutoPixel(s, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
        heading = ZkAutoPixel(s, h.left + 2, h.top + 2);
        other_heading = ZkAutoPixel(s, o.left + 2, o.top + 2);
        ZkAutoFreeSurface(s);
        Click(3, 2);
    });
    // OK in the colour dialog, then in the layer dialog.
    Step([&] {
        ZkAutoAnswer("dialog", "OK");
        ZkAutoAnswer("dialog", "OK");
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(colour, 0xFF0000u);
    EXPECT_EQ(heading, 0x000080u);
    EXPECT_NE(other_heading, 0x000080u);
    EXPECT_EQ(At(2)->red, 255);
    EXPECT_EQ(At(2)->green, 0);
}

// Without a mouse the grid is read and worked by answer lines: a row
// number clicks its heading, "row,column" a cell, ": text" enters a name.
std::vector<std::string> refusals;
TEST_F(LayerDialogRun, AnsweredByLines)
{
    At(2)->red = 255;
    std::string shown;
    refusals.clear();
    ZkAutoSetFailureHook([](const char* what) { refusals.push_back(what); });
    Step([&] {
        char text[400] = "";
        SendMessage(Grid(), ZK_WM_GETVALUE, sizeof text, (LPARAM)text);
        shown = text;
        for (const char* line : {"101 = 1,0: Walls", "101 = 2,1", "101 = 1", "Set Current", "101 = 3",
                                 "101 = 1,4", "101 = 0,2: x", "101 = 1,0 z", "OK"})
            ZkAutoAnswer("dialog", line);
    });
    EXPECT_EQ(LayerCommand(), 1);
    ZkAutoSetFailureHook(nullptr);
    EXPECT_EQ(shown,
              "(Name, Show, Pick, Color) current 0,0; 0: Default, on, on, 0 0 0 | 1: A, on, on, 0 0 0 | "
              "2: B, on, on, 255 0 0");
    EXPECT_EQ(refusals.size(), 4u);
    EXPECT_EQ(Names(&Layers), (std::vector<std::string>{"Default", "Walls", "B"}));
    EXPECT_EQ(CurrentLayer, 1);
    EXPECT_EQ(At(2)->visible, 0);
    EXPECT_EQ(At(0)->selectable, 0);  // "0,2: x" is a click on a check cell that opens no editor
}

// A new row below the visible ones is scrolled into sight; clicks hit the
// rows shown after the scroll.
TEST_F(LayerDialogRun, NewRowIsScrolledIntoSight)
{
    for (int i = 3; i < 30; i++) CreateLayer(nullptr);
    int first_shown = -1, last_shown = -1;
    Step([&] { ZkAutoAnswer("dialog", "New"); });
    Step([&] {
        RECT rc;
        first_shown = (int)SendMessage(Grid(), GM_GETCELLRECT, MAKEWPARAM(0, 0), (LPARAM)&rc);
        last_shown = (int)SendMessage(Grid(), GM_GETCELLRECT, MAKEWPARAM(0, 30), (LPARAM)&rc);
        Click(0, 29);
    });
    Step([&] { ZkAutoTypeText("Walls"); });
    Step([&] { ZkAutoAnswer("dialog", "OK"); });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(first_shown, 0);
    EXPECT_EQ(last_shown, 1);
    ASSERT_EQ(Layers.count, 31);
    EXPECT_STREQ(At(29)->name, "Walls");
    EXPECT_STREQ(At(30)->name, "Layer 30");
}

}  // namespace

}  // namespace layerdlg_test

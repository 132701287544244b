// The layer dialog's working table: OK puts it in place, Cancel drops it,
// and deleting a layer is refused, asked about or done as the objects on
// it require.
#include "app/app.h"
#include "app_fixture.h"
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LayerDialog : zktest::AppState {
    void SetUp() override {
        AppState::SetUp();
        ZkAutoReset();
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
TEST_F(LayerDialog, DeleteLayerInUse)
{
    Add(1);
    Header* on_b = Add(2);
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
}

// Objects held only for undo give way without a question: the undo and
// redo stacks are emptied.
TEST_F(LayerDialog, DeleteLayerUsedOnlyByUndo)
{
    RegisterCommand("AddOnA", [] {
        Header* h = (Header*)calloc(1, sizeof(Header));
        h->class_index = (int16_t)FindClassByName("Bare");
        h->layer = 1;
        CreateHeader(h);
        return 1;
    });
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

}  // namespace

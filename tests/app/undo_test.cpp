// Undo and redo through commands typed at the prompt: the NumUndo limit,
// redo emptied by a new command, replacement restored with the same
// headers, and headers created and deleted in one command.
#include "app_fixture.h"

namespace undo_test {

using zktest::AppState;
using zktest::CountPool;
using zktest::CountScene;

namespace {
int bare_class;
Header* NewObject()
{
    Header* h = (Header*)calloc(1, sizeof(Header));
    h->class_index = (int16_t)bare_class;
    return h;
}
int AddOne()
{
    CreateHeader(NewObject());
    return 1;
}
// Replaces the newest object by a new one.
int ReplaceNewest()
{
    DeleteHeader(FirstHeader);
    CreateHeader(NewObject());
    return 1;
}
int AddAndDrop()
{
    Header* h = NewObject();
    CreateHeader(h);
    DeleteHeader(h);
    return 1;
}
int ViewOnly() { return 1; }
}  // namespace

struct UndoTest : AppState {
    void SetUp() override {
        AppState::SetUp();
        bare_class = AppState::bare_class;
        RegisterCommand("Add", AddOne);
        RegisterCommand("Replace", ReplaceNewest);
        RegisterCommand("AddAndDrop", AddAndDrop);
        RegisterCommand("View", ViewOnly);
        RegisterCommand("Undo", Undo);
        RegisterCommand("Redo", Redo);
        RegisterCommand("ClearUndo", ClearUndo);
        RegisterCommand("NumUndo", NumUndoCommand);
    }
};

TEST_F(UndoTest, KeepsNumUndoRecords) {
    for (int i = 0; i < 6; i++) Type("Add");
    EXPECT_EQ(CountScene(), 6);
    EXPECT_EQ(UndoStack.count, 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(Type("Undo"), "") << i;
    EXPECT_EQ(CountScene(), 1);  // the first object stays
    EXPECT_EQ(CountPool(), 5);
    EXPECT_EQ(Type("Undo"), "Nothing to undo.\n");
    EXPECT_EQ(CountScene(), 1);

    // Redo brings them back, newest undo first.
    EXPECT_EQ(Type("Redo"), "");
    EXPECT_EQ(CountScene(), 2);
    // A command that creates an object empties the redo stack and frees
    // the headers only redo could have restored.
    Type("Add");
    EXPECT_EQ(Type("Redo"), "Nothing to redo.\n");
    EXPECT_EQ(CountScene(), 3);
    EXPECT_EQ(CountPool(), 0);
}

TEST_F(UndoTest, CommandsThatCreateNothingLeaveTheStacks) {
    Type("View");
    EXPECT_EQ(DocumentModified, 0);
    Type("Add");
    EXPECT_EQ(DocumentModified, 1);
    Type("Undo");
    Type("View");
    EXPECT_EQ(RedoStack.count, 1);
    EXPECT_EQ(Type("Redo"), "");
    EXPECT_EQ(CountScene(), 1);
    EXPECT_EQ(Type("Undo Undo"), "Nothing to undo.\n");  // the second finds nothing
}

TEST_F(UndoTest, ReplacementSwapsTheSameHeaders) {
    Type("Add");
    Header* original = FirstHeader;
    Type("Replace");
    Header* replacement = FirstHeader;
    ASSERT_NE(original, replacement);
    Type("Undo");
    EXPECT_EQ(FirstHeader, original);
    EXPECT_EQ(UndoHeader, replacement);
    EXPECT_EQ(original->flags & HEADER_IN_UNDO, 0u);
    EXPECT_NE(replacement->flags & HEADER_IN_UNDO, 0u);
    Type("Redo");
    EXPECT_EQ(FirstHeader, replacement);
    EXPECT_EQ(UndoHeader, original);
    EXPECT_EQ(CountScene(), 1);
    EXPECT_EQ(DocumentModified, 1);
}

TEST_F(UndoTest, CreatedAndDeletedInOneCommandIsFreedAtOnce) {
    Type("AddAndDrop");
    EXPECT_EQ(CountScene(), 0);
    EXPECT_EQ(CountPool(), 0);
    EXPECT_EQ(UndoStack.count, 0);
}

TEST_F(UndoTest, NumUndoZeroFreesThePool) {
    Type("Add Replace Replace");
    EXPECT_EQ(CountPool(), 2);
    Type("NumUndo 0");
    EXPECT_EQ(NumUndo, 0);
    EXPECT_EQ(NumRedo, 0);
    EXPECT_EQ(CountPool(), 0);
    EXPECT_EQ(UndoStack.count, 0);
    Type("Replace");
    EXPECT_EQ(CountPool(), 0);  // recorded and trimmed at once
    EXPECT_EQ(Type("Undo"), "Nothing to undo.\n");

    // Enter keeps a default; a negative count is taken as 0.
    Type("NumUndo 3 \xff");
    EXPECT_EQ(NumUndo, 3);
    EXPECT_EQ(NumRedo, 0);
    Type("NumUndo -4");
    EXPECT_EQ(NumUndo, 0);
}

TEST_F(UndoTest, ClearUndo) {
    Type("Add Replace");
    EXPECT_EQ(Type("ClearUndo"), "Clearing undo and redo lists.\n");
    EXPECT_EQ(CountPool(), 0);
    EXPECT_EQ(CountScene(), 1);
    EXPECT_EQ(Type("Undo"), "Nothing to undo.\n");
}

// The end of every command keeps the layer table sound: a default layer
// exists and every header's layer number is valid.
TEST_F(UndoTest, CommandEndChecksLayers) {
    Type("Add");
    FirstHeader->layer = 7;
    Type("View");
    ASSERT_EQ(Layers.count, 1);
    EXPECT_STREQ(((LayerRecord*)GetListItem(&Layers, 0))->name, "Default");
    EXPECT_EQ(FirstHeader->layer, 0);
    EXPECT_EQ(CurrentLayer, 0);
}

// Objects added or removed between commands (not by one) belong to no
// record: Undo takes back only what the last command did, and a header
// removed between commands is freed rather than kept for an undo that can
// never come.
TEST_F(UndoTest, ChangesBetweenCommandsStayOutOfTheRecords) {
    Type("Add");
    Header* by_command = FirstHeader;
    for (int i = 0; i < 4; i++) CreateHeader(NewObject());
    DeleteHeader(FirstHeader);
    EXPECT_EQ(CountPool(), 1);
    EXPECT_EQ(Type("Undo"), "");
    EXPECT_EQ(CountScene(), 3);
    EXPECT_EQ(UndoHeader, by_command);
    EXPECT_EQ(CountPool(), 1);
    EXPECT_EQ(Type("Redo"), "");
    EXPECT_EQ(CountScene(), 4);
    EXPECT_EQ(CountPool(), 0);
}

// Before any command has run: the objects made and deleted at start-up
// are collected like those between commands, and the first command frees
// the deleted one instead of keeping it for an undo.
TEST_F(UndoTest, ChangesBeforeTheFirstCommand) {
    Header* kept = NewObject();
    Header* dropped = NewObject();
    CreateHeader(kept);
    CreateHeader(dropped);
    DeleteHeader(dropped);
    ASSERT_EQ(CommandUndoRecord.active.count, 2);
    EXPECT_EQ(*(Header**)GetListItem(&CommandUndoRecord.active, 0), kept);
    EXPECT_EQ(*(Header**)GetListItem(&CommandUndoRecord.undone, 0), dropped);
    EXPECT_EQ(Type("View"), "");
    EXPECT_EQ(CountScene(), 1);
    EXPECT_EQ(CountPool(), 0);
    EXPECT_EQ(Type("Undo"), "Nothing to undo.\n");
    EXPECT_EQ(FirstHeader, kept);
}

// A cancel at the redo question keeps the new undo count, and the stack is
// trimmed to it at once.
TEST_F(UndoTest, NumUndoCancelledAtTheRedoQuestion) {
    Type("Add Add Add");
    Type("NumUndo 1 !");
    EXPECT_EQ(NumUndo, 1);
    EXPECT_EQ(NumRedo, 5);
    EXPECT_EQ(UndoStack.count, 1);
}

TEST_F(UndoTest, PrintUndoListsTheUndoStackNewestFirst) {
    RegisterCommand("PrintUndo", PrintUndo);
    Type("Add");
    Header* first = FirstHeader;
    Type("Replace");
    Header* second = FirstHeader;
    Type("Undo");  // the redo stack is not printed
    char want[400];
    snprintf(want, sizeof want,
             "Undo 0\n   Activedata 0 = %p\n", (void*)first);
    EXPECT_EQ(Type("PrintUndo"), want);
    Type("Redo");
    snprintf(want, sizeof want,
             "Undo 0\n   Undodata   0 = %p\n   Activedata 0 = %p\nUndo 1\n   Activedata 0 = %p\n",
             (void*)first, (void*)second, (void*)first);
    EXPECT_EQ(Type("PrintUndo"), want);
}

}  // namespace undo_test

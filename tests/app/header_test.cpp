// Scene headers: the two lists, the class table and user strings.
#include "app_fixture.h"
#include "platform/automation.h"

#include <cstring>

namespace header_test {

using zktest::AppState;

struct Headers : AppState {};

TEST_F(Headers, UnlinkFromThePoolMovesThePoolHead) {
    Header* a = NewBare();
    Header* b = NewBare();
    Header* c = NewBare();
    Header* live = NewBare();
    Header* live2 = NewBare();
    HookupHeader(live);
    HookupHeader(live2);
    AddUndoHeader(a);
    AddUndoHeader(b);
    AddUndoHeader(c);
    EXPECT_EQ(UndoHeader, c);
    UnlinkHeader(c);
    EXPECT_EQ(UndoHeader, b);
    EXPECT_EQ(FirstHeader, live2);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->prev, nullptr);
    EXPECT_EQ(b->flags & HEADER_IN_UNDO, (uint32_t)HEADER_IN_UNDO);
    free(c);
    // A linked header is refused by both lists, which stay as they were.
    testing::internal::CaptureStdout();
    HookupHeader(b);
    AddUndoHeader(live2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error - hookup object - prev or next is not NULL\n"
              "Error - AddUndoHeader - prev or next is not NULL\n");
    EXPECT_EQ(FirstHeader, live2);
    EXPECT_EQ(UndoHeader, b);
    EXPECT_EQ(zktest::CountScene(), 2);
    EXPECT_EQ(zktest::CountPool(), 2);
    while (UndoHeader) {
        Header* h = UndoHeader;
        UnlinkHeader(h);
        free(h);
    }
}

TEST_F(Headers, ClassTable) {
    EXPECT_EQ(FindClassByName("bare"), bare_class);
    EXPECT_EQ(FindClassByName("Mesh"), -1);
    // The table holds 25 classes; the next registration is refused.
    testing::internal::CaptureStdout();
    int last = -1;
    while (ClassCount < CLASS_TABLE_CAPACITY) last = NextClassIndex();
    EXPECT_EQ(last, CLASS_TABLE_CAPACITY - 1);
    EXPECT_EQ(NextClassIndex(), -1);
    EXPECT_EQ(ClassCount, CLASS_TABLE_CAPACITY);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("class table is full"),
              std::string::npos);
}

TEST_F(Headers, UserStrings) {
    Header* h = NewBare();
    Header* other = NewBare();
    UserString* s = AddUserString(h, "ZkHidePrevLayer");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(AddUserString(h, "zkhideprevlayer"), s);
    s->data = strdup("Layer 2");
    s->size = 8;
    UserString* t = AddUserString(h, "ZkAnnotateDot");
    EXPECT_EQ(h->user_strings, t);  // newest first
    EXPECT_EQ(FindUserString(h, "ZKANNOTATEDOT"), t);
    EXPECT_EQ(FindUserString(h, "missing"), nullptr);

    // An attachment of another header is left alone.
    UserString* foreign = AddUserString(other, "ZkAnnotateDot");
    RemoveUserString(h, foreign);
    EXPECT_EQ(FindUserString(other, "ZkAnnotateDot"), foreign);
    EXPECT_EQ(FindUserString(h, "ZkAnnotateDot"), t);

    RemoveUserString(h, s);
    EXPECT_EQ(FindUserString(h, "ZkHidePrevLayer"), nullptr);
    RemoveUserString(nullptr, t);
    FreeUserStrings(h);
    EXPECT_EQ(h->user_strings, nullptr);
    FreeHeader(h);
    FreeHeader(other);  // frees its user strings too
}

TEST_F(Headers, FreeHeaderForgetsItInEveryRecord) {
    Header* h = NewBare();
    UndoRecord r;
    InitUndoRecord(&r);
    HookupHeader(h);
    AddToList(&r.active, &h);
    AddToList(&UndoStack, &r);
    FreeHeader(h);
    EXPECT_EQ(FirstHeader, nullptr);
    UndoRecord* kept = (UndoRecord*)GetListItem(&UndoStack, 0);
    EXPECT_EQ(*(Header**)GetListItem(&kept->active, 0), nullptr);
}

namespace {
Header* twice;
Header* linked;
int CreateLinkedAndTwice()
{
    CreateHeader(linked);  // already in the scene: refused
    CreateHeader(twice);
    UnlinkHeader(twice);
    CreateHeader(twice);  // again in the same command: recorded once
    DeleteHeader(twice);
    UnlinkHeader(twice);
    twice->flags &= ~(uint32_t)HEADER_IN_UNDO;
    DeleteHeader(twice);  // again in the same command: recorded once
    return 1;
}
}  // namespace

// Consistency failures are shown and change nothing: a linked header is not
// linked again, and a header is recorded once however often one command
// creates or deletes it.
TEST_F(Headers, LinkingErrorsAndDoubleRecords) {
    ZkAutoReset();
    for (int i = 0; i < 3; i++) ZkAutoAnswer("messagebox", "");
    Header* older = NewBare();
    linked = NewBare();
    HookupHeader(older);
    HookupHeader(linked);  // linked to the older one
    twice = NewBare();
    RegisterCommand("Twice", CreateLinkedAndTwice);
    EXPECT_EQ(Type("Twice"), "Error - hookup object - prev or next is not NULL\n");
    ASSERT_EQ(ZkAutoMessageBoxCount(), 3);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "Error - CreateHeader - next or prev != NULL");
    EXPECT_STREQ(ZkAutoMessageBoxText(1), "Same Header Created twice in one command!");
    EXPECT_STREQ(ZkAutoMessageBoxText(2), "Same Header Deleted twice in one command!");
    EXPECT_EQ(FirstHeader, linked);
    EXPECT_EQ(zktest::CountScene(), 2);
    // Created and deleted by the one command: freed when it ended.
    EXPECT_EQ(UndoHeader, nullptr);
    EXPECT_EQ(UndoStack.count, 0);
}

}  // namespace header_test

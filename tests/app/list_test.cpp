// The growable list: growth by its step, insertion and removal keeping the
// order, and reuse after FreeList.
#include "app/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace list_test {

static std::vector<int> Items(List* l)
{
    std::vector<int> v;
    for (int i = 0; i < l->count; i++) v.push_back(*(int*)GetListItem(l, i));
    return v;
}

TEST(List, GrowsByItsStep) {
    List l;
    InitList(&l, sizeof(int), 3);
    const int expected_capacity[] = {3, 3, 3, 6, 6, 6, 9};
    for (int i = 0; i < 7; i++) {
        ASSERT_TRUE(AddToList(&l, &i));
        EXPECT_EQ(l.capacity, expected_capacity[i]) << "after append " << i + 1;
    }
    EXPECT_EQ(Items(&l), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    FreeList(&l);

    // Step 0 means 10; a negative step fails and changes nothing.
    InitList(&l, sizeof(int), 0);
    int x = 1;
    AddToList(&l, &x);
    EXPECT_EQ(l.capacity, 10);
    EXPECT_FALSE(GrowList(&l, -1));
    EXPECT_EQ(l.capacity, 10);
    EXPECT_FALSE(GrowList(nullptr, 1));
    FreeList(&l);
}

// A list that InitList never set up has no element size: it takes nothing
// rather than handing out a block too small for the items.
TEST(List, RefusesAListNeverSetUp) {
    List l = {};
    int x = 5;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AddToList(&l, &x));
    EXPECT_FALSE(GrowList(&l, 4));
    EXPECT_FALSE(InsertListItem(&l, &x, 0));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("before it was set up"), std::string::npos) << out;
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.capacity, 0);
    EXPECT_EQ(l.data, nullptr);
}

TEST(List, InsertRemoveAndBounds) {
    List l;
    InitList(&l, sizeof(int), 2);
    int a = 10, b = 20, c = 30, d = 5;
    EXPECT_TRUE(InsertListItem(&l, &a, 0));  // empty list: appends
    EXPECT_TRUE(AddToList(&l, &b));
    EXPECT_FALSE(InsertListItem(&l, &c, 3));  // past count
    EXPECT_FALSE(InsertListItem(&l, &c, -1));
    EXPECT_TRUE(InsertListItem(&l, &d, 0));  // full list grows, then inserts
    EXPECT_EQ(Items(&l), (std::vector<int>{5, 10, 20}));
    EXPECT_TRUE(InsertListItem(&l, &c, 3));  // index == count appends
    EXPECT_EQ(Items(&l), (std::vector<int>{5, 10, 20, 30}));

    EXPECT_EQ(GetListItem(&l, 4), nullptr);
    EXPECT_EQ(GetListItem(&l, -1), nullptr);
    RemoveListItem(&l, 9);
    RemoveListItem(&l, -1);
    EXPECT_EQ(Items(&l), (std::vector<int>{5, 10, 20, 30}));
    RemoveListItem(&l, 0);
    EXPECT_EQ(Items(&l), (std::vector<int>{10, 20, 30}));
    RemoveListItem(&l, 1);
    RemoveListItem(&l, 1);  // the last item
    EXPECT_EQ(Items(&l), (std::vector<int>{10}));

    FreeList(&l);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.data, nullptr);
    EXPECT_TRUE(AddToList(&l, &c));  // usable again without InitList
    EXPECT_EQ(Items(&l), (std::vector<int>{30}));
    FreeList(&l);
}

}  // namespace list_test

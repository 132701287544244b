// Sub-structure lists: the add modes, finding the newest, removal, and
// freeing with each key's freer (plain data and length caches).
#include <gtest/gtest.h>

#include "kernel/nk.h"

namespace nk_sub_str_test {

namespace {
int* Data(int v)
{
    int* d = (int*)nk_mem_alloc(sizeof(int));
    *d = v;
    return d;
}
}  // namespace

TEST(nk_sub_str, AddModes)
{
    NK_SUB_STR* list = nullptr;
    int* a = Data(1);
    EXPECT_EQ(nk_sub_add(&list, a, 40, sizeof(int), 1), 1);
    EXPECT_EQ(nk_sub_find(&list, 40), a);

    // Mode 1: the existing element wins; the caller keeps its data.
    int* b = Data(2);
    EXPECT_EQ(nk_sub_add(&list, b, 40, sizeof(int), 1), 0);
    EXPECT_EQ(nk_sub_find(&list, 40), a);
    EXPECT_EQ(list->next, nullptr);

    // Mode 2: the old data is freed, the new element is found first.
    EXPECT_EQ(nk_sub_add(&list, b, 40, sizeof(int), 2), 1);
    EXPECT_EQ(nk_sub_find(&list, 40), b);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->data, nullptr);

    // Mode 3 pushes without looking.
    int* c = Data(3);
    EXPECT_EQ(nk_sub_add(&list, c, 41, sizeof(int), 3), 1);
    EXPECT_EQ(nk_sub_find(&list, 41), c);
    EXPECT_EQ(nk_sub_find(&list, 99), nullptr);

    EXPECT_EQ(nk_sub_remove(&list, 41), c);
    EXPECT_EQ(nk_sub_find(&list, 41), nullptr);
    EXPECT_EQ(nk_sub_remove(&list, 41), nullptr);
    nk_mem_free((void**)&c, sizeof(int));

    nk_sub_free_all(&list);
    EXPECT_EQ(list, nullptr);
    nk_sub_free_all(&list);
}

// A length cache with two span records is freed whole through its key.
TEST(nk_sub_str, LengthCacheKey)
{
    NK_LEN_CACHE* rec = nk_len_cache_new(1e-3);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->length, 0);
    EXPECT_EQ(rec->spans, nullptr);
    rec->spans = nk_len_span_new(nullptr, nullptr);
    NK_LEN_SPAN* second = nk_len_span_new(rec->spans, nullptr);
    EXPECT_EQ(rec->spans->next, second);
    EXPECT_EQ(second->next, rec->spans);

    NK_SUB_STR* list = nullptr;
    nk_sub_add(&list, rec, 21, sizeof(NK_LEN_CACHE), 0);
    nk_sub_add(&list, Data(7), 12, sizeof(int), 0);
    nk_sub_free_all(&list);
    EXPECT_EQ(list, nullptr);

    NK_LEN_CACHE* none = nullptr;
    nk_len_cache_free(&none);
    nk_len_cache_free(nullptr);
}

}  // namespace nk_sub_str_test

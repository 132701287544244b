// The heap sort and its wrappers: exact orders, the unstable handling of
// equal keys the kernel's callers see, and agreement with std::sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/nk.h"

namespace nk_heap_sort_test {

TEST(nk_heap_sort, SmallCases)
{
    double v[] = {3, 1, 2};
    nk_sort_dbl(v, 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3);

    const double key[] = {3, 1, 2};
    int idx[3];
    nk_sort_idx_dbl(key, idx, 3);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 2);
    EXPECT_EQ(idx[2], 0);
    EXPECT_EQ(key[0], 3);

    // Three equal keys: the heap's exchanges give (1, 2, 0).
    const double same[] = {5, 5, 5};
    nk_sort_idx_dbl(same, idx, 3);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 2);
    EXPECT_EQ(idx[2], 0);
    const int isame[] = {4, 4, 4};
    nk_sort_idx_int(isame, idx, 3);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[2], 0);

    // n = 1 still fills idx[0]; n = 0 touches nothing.
    idx[0] = 9;
    nk_sort_idx_int(isame, idx, 1);
    EXPECT_EQ(idx[0], 0);
    double one[] = {7};
    nk_sort_dbl(one, 0);
    nk_sort_dbl(one, 1);
    EXPECT_EQ(one[0], 7);
}

TEST(nk_heap_sort, AgreesWithStdSort)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> small(-20, 20);
    for (int n : {2, 5, 16, 17, 100, 257}) {
        std::vector<double> v(n);
        std::vector<int> ik(n);
        for (int i = 0; i < n; ++i) {
            v[i] = small(rng) * 0.5;
            ik[i] = small(rng);
        }
        std::vector<double> keys = v, want = v;
        std::sort(want.begin(), want.end());
        nk_sort_dbl(v.data(), n);
        EXPECT_EQ(v, want) << "n=" << n;

        std::vector<int> idx(n);
        nk_sort_idx_dbl(keys.data(), idx.data(), n);
        std::vector<int> seen(idx);
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(seen[i], i) << "not a permutation, n=" << n;
        for (int i = 1; i < n; ++i)
            EXPECT_LE(keys[idx[i - 1]], keys[idx[i]]);

        nk_sort_idx_int(ik.data(), idx.data(), n);
        for (int i = 1; i < n; ++i)
            EXPECT_LE(ik[idx[i - 1]], ik[idx[i]]);
    }
}

// The bare heap sort drives any data through its two callbacks.
static char letters[] = "heapsort";
static int letter_greater(int i, int j) { return letters[i] > letters[j]; }
static int letter_swap(int i, int j)
{
    std::swap(letters[i], letters[j]);
    return 0;
}

TEST(nk_heap_sort, Callbacks)
{
    nk_heap_sort(letter_swap, letter_greater, 8);
    EXPECT_STREQ(letters, "aehoprst");
}

}  // namespace nk_heap_sort_test

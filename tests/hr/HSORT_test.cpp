// Heap sort of records and of index arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "hr/hr_capture.h"

namespace HSORT_test {

namespace {
// Compares instead of subtracting, because x - y can overflow for ints far apart.
int CompareInt(const void* a, const void* b)
{
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y;
}
// A large record whose padding must travel with its key.
struct Big {
    double key;
    char pad[92];
};
int CompareBig(const void* a, const void* b)
{
    const double x = static_cast<const Big*>(a)->key, y = static_cast<const Big*>(b)->key;
    return x < y ? -1 : x > y;
}
// i and j are positions in the array behind user, not values.
int CompareValues(void* user, int i, int j)
{
    const double* v = static_cast<const double*>(user);
    return v[i] < v[j] ? -1 : v[i] > v[j];
}
}  // namespace

TEST(HSORT, HeapSortRecords) {
    int a[] = {5, 3, 9, 1, 5};
    HR_HeapSort(a, 5, sizeof(int), CompareInt);
    EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{1, 3, 5, 5, 9}));
    // The smaller 2 lies just past a count of 1, so a sort that reads too far would move it to the
    // front.
    int one[] = {7, 2};
    HR_HeapSort(one, 1, sizeof(int), CompareInt);
    HR_HeapSort(one, 0, sizeof(int), CompareInt);
    EXPECT_EQ(one[0], 7);
    // Every permutation of a small array; and 100-byte records.
    std::vector<int> p = {0, 1, 2, 3, 4, 5};
    // Starts from the sorted order, so the loop covers all 720 arrangements before
    // next_permutation returns false.
    do {
        std::vector<int> q = p;
        HR_HeapSort(q.data(), q.size(), sizeof(int), CompareInt);
        EXPECT_EQ(q, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    } while (std::next_permutation(p.begin(), p.end()));
    std::vector<Big> big(50);
    for (int i = 0; i < 50; i++) {
        // 37 and 50 share no factor, so each key from 0 to 49 occurs once.
        big[i].key = (i * 37) % 50;
        std::memset(big[i].pad, i, sizeof big[i].pad);
    }
    HR_HeapSort(big.data(), big.size(), sizeof(Big), CompareBig);
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(big[i].key, i);
        // Record 23 has key 37 * 23 = 851, which is 1 mod 50, so key i comes from record i * 23
        // mod 50. Testing the last byte shows that whole records were moved.
        EXPECT_EQ(big[i].pad[91], char((i * 23) % 50));  // 37 * 23 = 1 mod 50
    }
}

TEST(HSORT, SortIndices) {
    HrCapture capture;
    double v[] = {30, 10, 20};
    // Left unset: the sort fills in the indices itself.
    int idx[3];
    // The counter is global and may already be above 0, so only its change is tested.
    const uint32_t warnings = HR_Counters.warnings;
    HR_SortIndices(0, v, idx, 3, CompareValues);
    EXPECT_EQ(std::vector<int>(idx, idx + 3), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(HR_Counters.warnings, warnings);
    // Method 1 gives the same order but adds one warning.
    HR_SortIndices(1, v, idx, 3, CompareValues);
    EXPECT_EQ(std::vector<int>(idx, idx + 3), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(HR_Counters.warnings, warnings + 1);
    EXPECT_EQ(capture.LastWarning(), "quick sort not implemented - using heap sort.");
}

}  // namespace HSORT_test

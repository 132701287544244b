// HSORT.cpp: the toolkit's heap sort of fixed-size records and of index
// arrays by a caller's comparison.
#include <cstdlib>
#include <cstring>

#include "src/hr/hr_local.h"

// Two in-place heap sorts, one moving whole records bytewise, the other permuting an index array
// through which the caller reaches its data. Both build a max-heap, then move the root behind the
// shrinking heap and sift the displaced element down from the top. Neither keeps ties in order:
// two equal records come out swapped.
static const char* const hr_source = "HSORT";

void HR_HeapSort(void* base, size_t count, size_t size,
                 int (*compare)(const void* a, const void* b))
{
    if (count < 2 || !base || !compare || size == 0)
        return;
    char* a = static_cast<char*>(base);
    // The taken element waits outside the array while others move.
    unsigned char stack_area[64];
    unsigned char* taken = stack_area;
    if (size > sizeof stack_area) {
        taken = static_cast<unsigned char*>(std::malloc(size));
        if (!taken)
            return;
    }
    auto at = [&](size_t i) { return a + i * size; };
    auto sift = [&](size_t i, size_t r) {
        // The children of i are 2i + 1 and 2i + 2, and r is the last heap position, inclusive.
        size_t j = 2 * i + 1;
        while (j <= r) {
            if (j < r && compare(at(j), at(j + 1)) < 0)
                j++;
            if (compare(taken, at(j)) < 0) {
                std::memcpy(at(i), at(j), size);
                i = j;
                j = 2 * j + 1;
            } else {
                break;
            }
        }
        std::memcpy(at(i), taken, size);
    };
    // Nodes from count / 2 on have no children. With 5 records the first sift is at 1, whose
    // children are 3 and 4.
    for (size_t l = count / 2; l-- > 0;) {
        std::memcpy(taken, at(l), size);
        sift(l, count - 1);
    }
    for (size_t r = count - 1;;) {
        std::memcpy(taken, at(r), size);
        std::memcpy(at(r), at(0), size);
        if (--r == 0) {
            std::memcpy(at(0), taken, size);
            break;
        }
        sift(0, r);
    }
    if (taken != stack_area)
        std::free(taken);
}

void HR_SortIndices(int method, void* user, int* index, int count,
                    int (*compare)(void* user, int i, int j))
{
    if (!index || count < 1)
        return;
    if (method == 1)
        HR_WARNING("quick sort not implemented - using heap sort.");
    // Filled before the next return, so a null compare still leaves a valid permutation.
    for (int i = 0; i < count; i++)
        index[i] = i;
    if (count < 2 || !compare)
        return;
    // Here taken is an index value, not a position; compare receives such values.
    auto sift = [&](int taken, int i, int r) {
        int j = 2 * i + 1;
        while (j <= r) {
            if (j < r && compare(user, index[j], index[j + 1]) < 0)
                j++;
            if (compare(user, taken, index[j]) < 0) {
                index[i] = index[j];
                i = j;
                j = 2 * j + 1;
            } else {
                break;
            }
        }
        index[i] = taken;
    };
    for (int l = count / 2 - 1; l >= 0; l--)
        sift(index[l], l, count - 1);
    for (int r = count - 1;;) {
        const int taken = index[r];
        index[r] = index[0];
        if (--r == 0) {
            index[0] = taken;
            break;
        }
        sift(taken, 0, r);
    }
}

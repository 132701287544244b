// Every routine of the short-line table against the closed form of the line
// rule: pixel k lies k steps along the major axis and
// floor((2 a k + b) / (2 b)) steps along the minor one.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "display/linetable/linetable.h"

namespace shortline_test {

namespace {

constexpr int kPitch = 128;  // canvas 128 x 128, start pixel in the middle
constexpr int kMid = 64;

struct Table {
    Table() { EXPECT_EQ(BuildShortLineTable(), 1); }
    ~Table() { FreeShortLineTable(); }
};

// Offsets (column, row) written by entry (dy, dx) called with the given
// signs, read back from a canvas filled with a marker byte.
std::set<std::pair<int, int>> Written(int dy, int dx, int sx, int sy, uint32_t colour,
                                      int* count, uint8_t* value)
{
    std::vector<uint8_t> canvas(kPitch * kPitch, 0xEE);
    uint8_t* start = canvas.data() + kMid * kPitch + kMid;
    ShortLineRows[dy][dx](start, colour, sx, sy * kPitch);
    std::set<std::pair<int, int>> out;
    *count = 0;
    for (int i = 0; i < kPitch * kPitch; i++)
        if (canvas[i] != 0xEE) {
            ++*count;
            *value = canvas[i];
            out.insert({(i % kPitch) - kMid, (i / kPitch) - kMid});
        }
    return out;
}

std::set<std::pair<int, int>> Rule(int dy, int dx, int sx, int sy)
{
    const int b = dx > dy ? dx : dy, a = dx > dy ? dy : dx;
    std::set<std::pair<int, int>> out;
    for (int k = 0; k <= b; k++) {
        const int m = b == 0 ? 0 : (2 * a * k + b) / (2 * b);
        const int col = dx >= dy ? k : m, row = dx >= dy ? m : k;
        out.insert({sx * col, sy * row});
    }
    return out;
}

}  // namespace

TEST(ShortLineTable, BuildFillsEveryEntryAndRowPointers)
{
    Table t;
    ASSERT_NE(ShortLineTable, nullptr);
    ASSERT_NE(ShortLineRows, nullptr);
    EXPECT_EQ(ShortLineBound, 45);
    for (int r = 0; r < 45; r++) {
        EXPECT_EQ(ShortLineRows[r], ShortLineTable + r * 45);
        for (int c = 0; c < 45; c++)
            EXPECT_NE(ShortLineRows[r][c], nullptr);
    }
    FreeShortLineTable();
    EXPECT_EQ(ShortLineTable, nullptr);
    EXPECT_EQ(ShortLineRows, nullptr);
}

// All 2025 shapes in all four directions: the rule's pixels, each once,
// nothing else, in the colour's low byte.
TEST(ShortLineTable, EveryEntryWritesTheRuleInEveryDirection)
{
    Table t;
    const int signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int dy = 0; dy < 45; dy++)
        for (int dx = 0; dx < 45; dx++)
            for (const auto& s : signs) {
                int count = 0;
                uint8_t value = 0;
                const auto got = Written(dy, dx, s[0], s[1], 0xABCDEF17u, &count, &value);
                const int b = dx > dy ? dx : dy;
                ASSERT_EQ(count, b + 1) << "dy=" << dy << " dx=" << dx;
                ASSERT_EQ(value, 0x17);
                ASSERT_EQ(got, Rule(dy, dx, s[0], s[1]))
                    << "dy=" << dy << " dx=" << dx << " sx=" << s[0] << " sy=" << s[1];
            }
}

// The listed shapes, written out: ties round toward the end point.
TEST(ShortLineTable, ListedShapes)
{
    Table t;
    using P = std::set<std::pair<int, int>>;
    const struct {
        int dy, dx;
        P pixels;
    } cases[] = {
        {0, 0, {{0, 0}}},
        {1, 2, {{0, 0}, {1, 1}, {2, 1}}},
        {2, 1, {{0, 0}, {1, 1}, {1, 2}}},
        {7, 7, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
        {1, 4, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
    };
    for (const auto& c : cases) {
        int count = 0;
        uint8_t value = 0;
        EXPECT_EQ(Written(c.dy, c.dx, 1, 1, 9, &count, &value), c.pixels)
            << "dy=" << c.dy << " dx=" << c.dx;
    }
    // A zero x step on a vertical shape and any row step on a horizontal one
    // are not used.
    int count = 0;
    uint8_t value = 0;
    EXPECT_EQ(Written(44, 0, 0, 1, 9, &count, &value).size(), 45u);
    EXPECT_EQ(Written(0, 44, 1, 0, 9, &count, &value).size(), 45u);
}

}  // namespace shortline_test

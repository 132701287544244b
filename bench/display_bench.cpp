// Line drawing into a 1920 x 1080 back buffer: 100,000 random segments per
// iteration, drawn through the short-line table and through the plain loop
// that long lines use, so the table's worth is measured. Sets: short lines
// (both differences under 45, the table's range) and long lines (ends
// anywhere in the picture); a third set keeps short lines inside a 256 x 256
// corner, where the pixels stay in cache and the drawing code itself shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "display/display.h"
#include "display/linetable/linetable.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kLines = 100000;

struct Target {
    Target() : pixels(size_t(GetDibRowBytes8(kWidth)) * kHeight)
    {
        vp.width = kWidth;
        vp.height = kHeight;
        vp.stride = GetDibRowBytes8(kWidth);
        vp.bits = pixels.data();
        for (int y = 0; y < kHeight; y++)
            rows.push_back(pixels.data() + size_t(y) * vp.stride);
        vp.rows = rows.data();
    }
    Viewport vp = {};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t*> rows;
};

std::vector<ScreenSegment> MakeLines(bool short_lines, int region_w = kWidth,
                                     int region_h = kHeight)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> x(0, region_w - 1), y(0, region_h - 1), d(-44, 44);
    std::vector<ScreenSegment> out;
    out.reserve(kLines);
    while (int(out.size()) < kLines) {
        const int x0 = x(rng), y0 = y(rng);
        const int x1 = short_lines ? x0 + d(rng) : x(rng);
        const int y1 = short_lines ? y0 + d(rng) : y(rng);
        if (x1 < 0 || x1 >= region_w || y1 < 0 || y1 >= region_h)
            continue;
        out.push_back(ScreenSegment{int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)});
    }
    return out;
}

// state.range(0): 1 short lines, 0 long lines, 2 short lines in the corner;
// state.range(1): 1 through the table, 0 through the loop alone.
void BM_DrawDibLine(benchmark::State& state)
{
    static Target target;
    static const std::vector<ScreenSegment> short_lines = MakeLines(true);
    static const std::vector<ScreenSegment> long_lines = MakeLines(false);
    static const std::vector<ScreenSegment> corner_lines = MakeLines(true, 256, 256);
    const auto& lines = state.range(0) == 2 ? corner_lines
                        : state.range(0)    ? short_lines
                                            : long_lines;
    BuildShortLineTable();
    ShortLineRoutine** table = ShortLineRows;
    if (!state.range(1))
        ShortLineRows = nullptr;
    SetDrawViewport(&target.vp);
    int colour = 0;
    for (auto _ : state) {
        SetDrawColor(++colour);
        for (const auto& s : lines)
            DrawDibLine(&s);
        benchmark::ClobberMemory();
    }
    ShortLineRows = table;
    FreeShortLineTable();
    state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
}

}  // namespace

BENCHMARK(BM_DrawDibLine)
    ->ArgNames({"short", "table"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond);

// Picture reductions and stretching over a 1920 x 1080 picture, one core:
// OrderedDitherDIB of a 24-bit picture of varied colours into the picker
// cube, and StretchDIB of an 8-bit 640 x 360 picture onto the whole frame,
// as the trace picture is stretched behind a viewport (aims: 10 and 4 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "display/display.h"

namespace dibpixels_bench {

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Pic {
    Pic(int w, int h, int bits) : dib(CreateDIB(w, h, bits)), rows(CreateDIBRowTable(dib)) {}
    ~Pic()
    {
        std::free(rows);
        std::free(dib);
    }
    DIB* dib;
    uint8_t** rows;
};

void BM_OrderedDitherDIB(benchmark::State& state)
{
    Pic src(kWidth, kHeight, 24), dst(kWidth, kHeight, 8);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            SetRowPixel24(x, src.rows[y], uint8_t(x), uint8_t(y), uint8_t(x + y));
    SetDIBPickerColors(dst.dib);
    for (auto _ : state) {
        OrderedDitherDIB(src.dib, src.rows, dst.dib, dst.rows);
        benchmark::DoNotOptimize(dst.rows[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_OrderedDitherDIB)->Unit(benchmark::kMillisecond);

void BM_StretchDIB(benchmark::State& state)
{
    Pic src(640, 360, 8), dst(kWidth, kHeight, 8);
    for (int y = 0; y < 360; y++)
        for (int x = 0; x < 640; x++)
            src.rows[y][x] = uint8_t(x ^ y);
    const DIBRectD from = {0, 0, 639, 359};
    const DIBRect to = {0, 0, kWidth - 1, kHeight - 1};
    for (auto _ : state) {
        StretchDIB(src.dib, src.rows, dst.dib, dst.rows, &from, &to);
        benchmark::DoNotOptimize(dst.rows[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_StretchDIB)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace dibpixels_bench

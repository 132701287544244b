// Projection and regeneration: ProjectSegments of 100,000 world segments
// into a 1920 x 1080 Top view, and regenerating and redrawing such a view
// holding 10,000 one-span cubics (aims: 50 ms and 10 ms on one core).
//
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

#include "app/scene.h"
#include "app/startup.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "display/linetable/linetable.h"
#include "bench/bench_view.h"

namespace display_bench {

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

namespace {

// A viewport record of 1920 x 1080 pixels without a window: enough for
// the projection.
void BM_ProjectSegments(benchmark::State& state)
{
    Viewport vp = {};
    vp.width = kWidth;
    vp.height = kHeight;
    vp.projection = PARALLEL;
    vp.viewplanesize = 16;
    vp.cameradist = 100;
    UpdateViewportProjection(&vp);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> c(-40, 40);
    std::vector<WorldSegment> segs(kLines);
    for (WorldSegment& s : segs)
        s = WorldSegment{{c(rng), c(rng), c(rng)}, {c(rng), c(rng), c(rng)}};
    std::vector<ScreenSegment> out(kLines);
    int n = 0;
    for (auto _ : state) {
        ProjectSegments(&vp, segs.data(), out.data(), kLines, &n);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kLines));
}

// A one-span cubic keeping its chords per viewport in a display list.
struct Cubic {
    Header h;
    double cv[16];  // homogeneous, weights 1
    Dlist* lists;
};

int AddChord(int x0, int y0, int x1, int y1, double, double, void* data)
{
    const ScreenSegment s = {int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)};
    AddDlistLine(static_cast<Dlist*>(data), &s);
    return 0;
}

int ResetCubic(Header* h, Viewport* v)
{
    if (Dlist* d = GetDlist(&reinterpret_cast<Cubic*>(h)->lists, v, 0, 0))
        d->numlines = 0;
    return 1;
}

int BuildCubic(Header* h, Viewport* v)
{
    Cubic* c = reinterpret_cast<Cubic*>(h);
    if (Dlist* d = GetDlist(&c->lists, v, 0, 0))
        FlattenBezier(c->cv, 4, v, v->bbmatrix, 1.0, AddChord, d);
    return 1;
}

int DrawCubic(Header* h, Viewport* v, InterruptTest)
{
    Dlist* d = FindDlist(reinterpret_cast<Cubic*>(h)->lists, v);
    for (int i = 0; d && i < d->numlines; i++)
        DrawDibLine(&d->lines[i]);
    return 1;
}

struct Scene {
    Scene()
    {
        bench_view::OpenContainer("Bench Container");
        vp = bench_view::OpenViewport(kWidth, kHeight);
        CreateClassTable();
        const int cls = NextClassIndex();
        ClassTable[cls].reset_dlist = ResetCubic;
        ClassTable[cls].build_dlist = BuildCubic;
        ClassTable[cls].draw = DrawCubic;
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> c0(-28, 28), d(-3, 3);
        cubics.resize(10000);
        for (Cubic& k : cubics) {
            k.h.class_index = int16_t(cls);
            double p[3] = {c0(rng), c0(rng) * 0.55, 0};
            for (int i = 0; i < 4; i++) {
                p[0] += d(rng), p[1] += d(rng);
                k.cv[4 * i] = p[0], k.cv[4 * i + 1] = p[1], k.cv[4 * i + 2] = 0;
                k.cv[4 * i + 3] = 1;
            }
            k.h.next = FirstHeader;
            FirstHeader = &k.h;
        }
        RedrawInterruptMode = 1;
    }
    Viewport* vp = nullptr;
    std::vector<Cubic> cubics;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_RegenViewport(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(RegenViewport(s.vp));
    state.SetItemsProcessed(state.iterations() * int64_t(s.cubics.size()));
}

void BM_RedrawViewport(benchmark::State& state)
{
    Scene& s = TheScene();
    RegenViewport(s.vp);
    for (auto _ : state) {
        RedrawViewport(s.vp);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.cubics.size()));
}

}  // namespace

BENCHMARK(BM_ProjectSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegenViewport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawViewport)->Unit(benchmark::kMillisecond);

}  // namespace display_bench

// One mouse move with the end snap over a scene of 2,000 curves, with the
// point snap over a 10,000-vertex mesh showing its points, the hit list of
// the object input over 2,000 drawn curves, and the nearest-segment search
// of a 2,000-segment display list (aim: each under 5 ms per move).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "app/app.h"
#include "app/displaynode.h"
#include "app/mesh.h"
#include "display/display.h"
#include "kernel/nk.h"

namespace snap_bench {

namespace {

// Times SnapToEnd on headers and display nodes built by hand, without a class table, each holding
// one straight kernel curve with random ends in the z = 0 plane. Setup and teardown stay outside
// the timed loop.
void BM_EndSnapOver2000Curves(benchmark::State& state)
{
    nk_init();
    Viewport vp = {};
    vp.width = 1280;
    vp.height = 1024;
    vp.projection = PARALLEL;
    vp.viewplanesize = 120;
    vp.cameradist = 100;
    vp.cplane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    UpdateViewportProjection(&vp);

    // The headers below carry class index 7, the value given to NkObjectClassIndex here, which is
    // what marks them as kernel objects. The old value is put back at the end so that later
    // benchmarks don't inherit it.
    const int saved_class = NkObjectClassIndex;
    NkObjectClassIndex = 7;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> c(-50, 50);
    // Both vectors get their full size now and must not grow afterwards: the scene list holds the
    // addresses of the headers, and each header points at its node.
    std::vector<Header> headers(2000);
    std::vector<DisplayNode> nodes(2000);
    for (size_t i = 0; i < headers.size(); i++) {
        const double a[3] = {c(rng), c(rng), 0}, b[3] = {c(rng), c(rng), 0};
        nodes[i] = {};
        nodes[i].nkobp = nk_crv_line(a, b, 3);
        headers[i] = {};
        headers[i].class_index = 7;
        headers[i].display = &nodes[i];
        HookupHeader(&headers[i]);
    }
    std::uniform_int_distribution<int> x(0, vp.width - 1), y(0, vp.height - 1);
    size_t found = 0;
    for (auto _ : state) {
        const double screen[2] = {double(x(rng)), double(y(rng))};
        double p[3];
        void* ob = nullptr;
        found += SnapToEnd(screen, 10, p, &vp, &ob);
    }
    benchmark::DoNotOptimize(found);
    // The headers live in the vector, so they are unlinked before it goes away and not freed one
    // by one; only the kernel curve of each node is released.
    for (size_t i = 0; i < headers.size(); i++) {
        UnlinkHeader(&headers[i]);
        nk_free(&nodes[i].nkobp);
    }
    NkObjectClassIndex = saved_class;
}
BENCHMARK(BM_EndSnapOver2000Curves)->Unit(benchmark::kMillisecond);

void BM_NearestDlistLine(benchmark::State& state)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> c(0, 1279);
    std::vector<ScreenSegment> segs(2000);
    for (ScreenSegment& s : segs)
        s = {int16_t(c(rng)), int16_t(c(rng)), int16_t(c(rng)), int16_t(c(rng))};
    size_t found = 0;
    for (auto _ : state) {
        const double p[2] = {double(c(rng)), double(c(rng))};
        double d;
        // A result of zero or more counts as a hit, so segment 0 counts too and a negative result
        // adds nothing.
        found += NearestDlistLine(p, 5, segs.data(), int(segs.size()), 1, &d) >= 0;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_NearestDlistLine)->Unit(benchmark::kMicrosecond);

// A 1280 x 1024 top view of the square [-60, 60] x [-60, 60] or so.
void SetUpBenchView(Viewport* vp)
{
    *vp = {};
    vp->width = 1280;
    vp->height = 1024;
    vp->projection = PARALLEL;
    vp->viewplanesize = 120;
    vp->cameradist = 100;
    vp->cplane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Comes last, once the size, projection and construction plane above are set.
    UpdateViewportProjection(vp);
}

void BM_PointSnapOver10000VertexMesh(benchmark::State& state)
{
    Viewport vp;
    SetUpBenchView(&vp);
    FreeClassTable();
    CreateClassTable();
    const int mesh_class = NextClassIndex();
    ClassTable[mesh_class] = {};
    ClassTable[mesh_class].name = strdup("Mesh");
    const int side = 100;
    std::vector<double> points;
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++) {
            // Vertex i * 100 + j lies at (i - 50, j - 50, 0): the first at (-50, -50, 0), the
            // last, 9,999, at (49, 49, 0).
            points.push_back(-50 + i);
            points.push_back(-50 + j);
            points.push_back(0);
        }
    // One byte per vertex, all zero, so that no vertex is marked hidden.
    std::vector<uint8_t> hidden(side * side, 0);
    MeshObject mesh = {};
    mesh.h.class_index = int16_t(mesh_class);
    mesh.points_mode = 1;
    mesh.point_count = side * side;
    // The mesh borrows the storage of the two vectors, which must stay unchanged while it is in
    // the scene. For that reason it is only unlinked at the end, not freed as an object.
    mesh.points = points.data();
    mesh.hidden = hidden.data();
    HookupHeader(&mesh.h);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, vp.width - 1), y(0, vp.height - 1);
    size_t found = 0;
    for (auto _ : state) {
        const double screen[2] = {double(x(rng)), double(y(rng))};
        double p[3];
        found += SnapToPoint(screen, 50, p, &vp);
    }
    benchmark::DoNotOptimize(found);
    UnlinkHeader(&mesh.h);
    FreeClassTable();
}
BENCHMARK(BM_PointSnapOver10000VertexMesh)->Unit(benchmark::kMillisecond);

void BM_FindPickHitsOver2000DrawnCurves(benchmark::State& state)
{
    nk_init();
    Viewport vp;
    SetUpBenchView(&vp);
    FreeClassTable();
    CreateClassTable();
    // The class index and its slots are set before the first object is made, since NewNkObject
    // builds objects of this class.
    NkObjectClassIndex = NextClassIndex();
    SetNkObjectClassSlots(NkObjectClassIndex);
    InstallDisplayHooks();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> c(-50, 50);
    std::vector<Header*> headers;
    for (int i = 0; i < 2000; i++) {
        const double a[3] = {c(rng), c(rng), 0}, b[3] = {c(rng), c(rng), 0};
        Header* h = NewNkObject(nk_crv_line(a, b, 3));
        // An object that could not be made is skipped, so the scene may hold fewer than 2,000
        // curves.
        if (!h) continue;
        // Builds the object's display for this view ahead of the timed loop, which then measures
        // the picking and not the drawing.
        regenobject(static_cast<DisplayNode*>(h->display), &vp);
        HookupHeader(h);
        headers.push_back(h);
    }
    std::uniform_int_distribution<int> x(0, vp.width - 1), y(0, vp.height - 1);
    size_t found = 0;
    for (auto _ : state) {
        const double screen[2] = {double(x(rng)), double(y(rng))};
        PickHit* hits = nullptr;
        int count = 0;
        FindPickHits(screen, 10, &vp, &hits, &count);
        found += size_t(count);
        // The hit list belongs to the caller and is released for each move, inside the timed part;
        // the null start makes this harmless when no list was made.
        free(hits);
    }
    benchmark::DoNotOptimize(found);
    // The mean number of hits per move: 3,000 hits in 1,000 moves give 3.
    state.counters["hits"] = double(found) / double(state.iterations());
    for (Header* h : headers) {
        UnlinkHeader(h);
        FreeHeader(h);
    }
    FreeClassTable();
    // The slot this index named went with the class table, so the index is reset too.
    NkObjectClassIndex = -1;
}
BENCHMARK(BM_FindPickHitsOver2000DrawnCurves)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace snap_bench

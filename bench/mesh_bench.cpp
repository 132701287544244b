// Meshes: BreakAngle's crease split at 60 degrees on spheres of density 30,
// 100 and 300 (aim: density 100 under 1 s), and the display list of a
// 180,000-face sphere (density 300) built for a 1920 x 1080 Top view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "app/mesh.h"
#include "bench/bench_view.h"
#include "platform/automation.h"
#include "platform/win.h"

namespace mesh_bench {

namespace {

MeshArrays* Sphere(int density)
{
    const CircleSpec s = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 20};
    return MakeSphereMesh(&s, density, density);
}

// FreeMeshArrays leaves the struct itself, so that is released separately, and last because the
// first call still needs it.
void Free(MeshArrays* a)
{
    FreeMeshArrays(a);
    free(a);
}

void BM_BreakAngle(benchmark::State& state)
{
    MeshArrays* sphere = Sphere(int(state.range(0)));
    for (auto _ : state) {
        // Each split is freed inside the timed loop, while the one sphere serves every pass.
        MeshArrays* split = SplitMeshByAngle(sphere, M_PI / 3);
        benchmark::DoNotOptimize(split);
        Free(split);
    }
    state.counters["faces"] = sphere->face_count;
    Free(sphere);
}
BENCHMARK(BM_BreakAngle)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

struct MeshView {
    MeshView()
    {
        // Created only when absent, so the view also works after other code has set up these
        // globals.
        if (!ViewportContainer)
            bench_view::OpenContainer("Mesh Bench Container");
        vp = bench_view::OpenViewport(1920, 1080);
        SetupViewportProjection(vp);
        if (!ClassTable) CreateClassTable();
        if (!Layers.element_size) InitLayers();
        if (Layers.count == 0) CreateLayer("Default");
        // The table must exist before a class index is used, and the slots must be registered
        // before build_dlist is called through them.
        MeshClass = NextClassIndex();
        ClassTable[MeshClass] = {};
        RegisterMeshDisplaySlots(&ClassTable[MeshClass]);
        MeshArrays* a = Sphere(300);
        mesh = NewMeshObject(a);
        // The arrays go away here, so the mesh object must not rely on them later.
        Free(a);
    }
    Viewport* vp = nullptr;
    Header* mesh = nullptr;
};

void BM_MeshDisplayList(benchmark::State& state)
{
    // Static because the library may call this function several times while choosing the iteration
    // count; the class and viewport are then set up once.
    static MeshView view;
    ClassRecord& c = ClassTable[MeshClass];
    for (auto _ : state) benchmark::DoNotOptimize(c.build_dlist(view.mesh, view.vp));
    state.counters["faces"] = reinterpret_cast<MeshObject*>(view.mesh)->face_count;
}
BENCHMARK(BM_MeshDisplayList)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mesh_bench

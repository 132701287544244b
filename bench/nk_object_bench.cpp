// Regenerating kernel objects' display lists (regenobject) in an 800 x 600
// view: a shell of 1000 square faces (4000 edge curves) and one cubic of
// 5000 spans (aim: under 16 ms each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "src/nk/nkscene.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_object_bench {

namespace {

// Times the rebuilding of display lists for two kernel objects in one shared viewport. The first
// call of TheScene builds the viewport, the shell and the cubic, and later calls return the same
// scene, so that cost stays out of the timed loops. Regen rebuilds one object's tree in each pass,
// then counts its lines once at the end. The class index has to be set before Wrap, which stamps
// it into each header.
struct Scene {
    Viewport vp = {};
    Header* shell = nullptr;
    Header* cubic = nullptr;
    Scene()
    {
        nk_init();
        CreateClassTable();
        NkObjectClassIndex = NextClassIndex();
        SetNkObjectClassSlots(NkObjectClassIndex);
        InitLayers();
        CheckLayers();
        vp.width = 800;
        vp.height = 600;
        vp.projection = PARALLEL;
        vp.viewplanesize = 24;
        vp.cameradist = 100;
        UpdateViewportProjection(&vp);

        // Faces of side 0.8 on a 40 x 25 grid, linked into one ring.
        NK_FACE* first = nullptr;
        for (int i = 0; i < 1000; ++i) {
            NK_FACE* f = SquareFace();
            // The column is i % 40 and the row is i / 40 in whole numbers: i = 41 gives column 1,
            // row 1 and the offset (-19, -11.5, 0).
            const double V[3] = {-20.0 + i % 40, -12.5 + i / 40, 0};
            nk_scale(f, V, 1.0);
            nk_translate(f, V);
            if (first) {
                // Inserts f at the ring's tail, just before first. The old tail is reached through
                // first->prev, so that pointer must change last.
                f->prev = first->prev;
                f->next = first;
                first->prev->next = f;
                first->prev = f;
            } else {
                first = f;
            }
        }
        NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, first);
        nk_set_sh_box(sh);
        // No iso-curves: the faces' spans are their edges.
        ConstantParameterDensity = -1;
        shell = Wrap(sh);

        const int spans = 5000, m = 3;
        // Each end value appears three times: 2 + 5001 + 2 = 5005 knots for 5003 points, which is
        // points + degree - 1.
        std::vector<double> knots(m - 1, 0.0), pts;
        for (int k = 0; k <= spans; ++k)
            knots.push_back(k);
        knots.insert(knots.end(), m - 1, double(spans));
        for (int i = 0; i < spans + m; ++i)
            pts.insert(pts.end(), {-30.0 + 60.0 * i / (spans + m), 15 * std::sin(0.05 * i), 0});
        cubic = Wrap(nk_bs_to_crv(MakeSpline(3, m, 0, 0, knots, pts)));
    }
    static Header* Wrap(void* ob)
    {
        NkObjectHeader* k = (NkObjectHeader*)calloc(1, sizeof(NkObjectHeader));
        k->h.class_index = (int16_t)NkObjectClassIndex;
        AttachDisplayTree(&k->h, ob);
        return &k->h;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Regen(benchmark::State& state, Header* h)
{
    Scene& s = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(regenobject((DisplayNode*)h->display, &s.vp));
    // Every node's lines, to show that the geometry lies in the view.
    struct Count {
        Viewport* vp;
        long lines;
    } count = {&s.vp, 0};
    // The callback captures nothing, so the viewport and the running total reach it through the
    // void pointer.
    ForEachDisplayNode(
        (DisplayNode*)h->display,
        [](DisplayNode* n, void* c) {
            Count* k = (Count*)c;
            if (const Dlist* dl = FindDlist(n->dlists, k->vp))
                k->lines += dl->numlines;
        },
        &count);
    state.counters["lines"] = (double)count.lines;
}

void BM_RegenShell1000Faces(benchmark::State& state)
{
    Regen(state, TheScene().shell);
}

void BM_RegenCubic5000Spans(benchmark::State& state)
{
    Regen(state, TheScene().cubic);
}

}  // namespace

BENCHMARK(BM_RegenShell1000Faces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegenCubic5000Spans)->Unit(benchmark::kMillisecond);

}  // namespace nk_object_bench

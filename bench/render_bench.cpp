// The renderers at 1024 x 768 in a parallel Top view, antialiasing off:
// the quick renderer and the full renderer on a sphere mesh of about
// 100,000 triangles, the full renderer on a sphere of about 2,000
// triangles, and that sphere over a ground square lit by a spotlight with
// Normal shadows (aims 10, 150, 50 and 300 ms on one core); and ten
// renderings of the small sphere in a row, frame by frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/app.h"
#include "display/display.h"
#include "display/render.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "display/winclasses.h"

namespace render_bench {

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A scene object that is nothing but its render mesh.
struct BenchMesh {
    Header h;
    RenderMesh mesh;
    std::vector<double> points, fn, vn;
    std::vector<int32_t> faces;
};

int BenchMeshRender(Header* h, RenderMesh* out)
{
    *out = reinterpret_cast<BenchMesh*>(h)->mesh;
    return 1;
}

int BenchMeshBox(Header* h, WorldBox* box)
{
    const BenchMesh* m = reinterpret_cast<BenchMesh*>(h);
    ComputeWorldBox(m->points.data(), int(m->points.size() / 3), box);
    return box->valid;
}

// The viewport window procedure without its tile snapping of moves, so the
// window takes exactly the size asked.
LRESULT BenchViewportProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_WINDOWPOSCHANGING)
        return DefWindowProc(hwnd, msg, wp, lp);
    return ViewportWndProc(hwnd, msg, wp, lp);
}

LRESULT ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(hwnd, msg, wp, lp);
}

// The program's pieces the renderers need, set up once, and a viewport of
// the benchmark's size.
struct Stage {
    int mesh_class = -1;
    Viewport* vp = nullptr;
    bool ok = false;

    Stage()
    {
        ZkAutoReset();
        DisplayBitDepth = 24;
        PaletteBase = 10;
        ResetScreenYSign();
        char name[64];
        GetViewportClassName(name, sizeof name);
        WNDCLASS wc = {};
        wc.lpfnWndProc = BenchViewportProc;
        wc.cbWndExtra = sizeof(void*);
        wc.hInstance = AppInstance;
        wc.lpszClassName = name;
        WNDCLASS cc = {};
        cc.lpfnWndProc = ContainerProc;
        cc.hInstance = AppInstance;
        cc.lpszClassName = "Bench Viewport Container";
        if (!RegisterClass(&wc) || !RegisterClass(&cc) || !CreateClassTable() ||
            !RegisterPictureWindowClasses() || !InitReciprocalTable() || !InitRenderWorkBuffers())
            return;
        ViewportContainer = CreateWindowEx(0, "Bench Viewport Container", "", WS_OVERLAPPEDWINDOW, 0,
                                           0, kWidth + 200, kHeight + 200, nullptr, nullptr,
                                           AppInstance, nullptr);
        ShowWindow(ViewportContainer, SW_SHOWNORMAL);
        mesh_class = NextClassIndex();
        ClassTable[mesh_class] = {};
        ClassTable[mesh_class].name = strdup("BenchMesh");
        ClassTable[mesh_class].get_render_mesh = BenchMeshRender;
        ClassTable[mesh_class].world_box = BenchMeshBox;
        RegisterSpotlightClass();
        InitRenderSettings();
        RenderAntiAlias = 0;
        BackgroundIndex = 0;
        vp = CreateViewport();
        if (!vp)
            return;
        vp->showworldaxes = 0;
        // The client area made exactly the benchmark's size.
        MoveWindow(vp->hwnd, 0, 0, kWidth + 100, kHeight + 100, FALSE);
        RECT c;
        GetClientRect(vp->hwnd, &c);
        MoveWindow(vp->hwnd, 0, 0, kWidth + 100 + (kWidth - c.right), kHeight + 100 + (kHeight - c.bottom),
                   FALSE);
        ShowWindow(vp->hwnd, SW_SHOWNORMAL);
        vp->viewplanesize = 25;
        SetupViewportProjection(vp);
        SetActiveViewport(vp);
        ok = vp->width == kWidth && vp->height == kHeight;
    }

    void Link(Header* h)
    {
        h->next = FirstHeader;
        h->prev = nullptr;
        if (FirstHeader)
            FirstHeader->prev = h;
        FirstHeader = h;
    }

    void AddMesh(const MeshArrays* a)
    {
        auto* m = new BenchMesh{};
        m->h.class_index = int16_t(mesh_class);
        m->h.color[0] = m->h.color[1] = m->h.color[2] = 255;
        m->points.assign(a->points, a->points + 3 * size_t(a->point_count));
        m->faces.assign(a->faces, a->faces + 3 * size_t(a->face_count));
        const int np = a->point_count, nf = a->face_count;
        m->fn.assign(3 * size_t(nf), 0);
        m->vn.assign(3 * size_t(np), 0);
        ComputeFaceNormals(nf, m->points.data(), m->faces.data(), m->fn.data());
        ComputeVertexNormals(np, nf, m->faces.data(), m->fn.data(), m->vn.data());
        m->mesh = RenderMesh{m->points.data(), m->faces.data(), np, nf, m->fn.data(), m->vn.data(),
                             nullptr, nullptr};
        Link(&m->h);
    }

    void AddSphere(int circle_points, int layers)
    {
        const CircleSpec sphere = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 10};
        MeshArrays* a = MakeSphereMesh(&sphere, circle_points, layers);
        if (a) {
            AddMesh(a);
            FreeMeshArrays(a);
            std::free(a);
        }
    }

    void AddGround()
    {
        double p[12] = {-40, -40, -10, 40, -40, -10, 40, 40, -10, -40, 40, -10};
        int32_t f[6] = {0, 1, 2, 0, 2, 3};
        MeshArrays a = {p, f, 4, 2, 4, 2};
        AddMesh(&a);
    }

    void AddSpot()
    {
        ConeRecord c = {{15, 0, -10}, {1, 0, 0}, {0, 1, 0}, 40, 40};
        Header* h = NewSpotlightObject(&c);
        if (!h)
            return;
        reinterpret_cast<SpotlightObject*>(h)->hotspot = 1;
        h->color[0] = h->color[1] = h->color[2] = 255;
        Link(h);
    }

    // Empties the scene (the spotlight's header is the program's).
    void Clear()
    {
        while (FirstHeader) {
            Header* h = FirstHeader;
            FirstHeader = h->next;
            if (h->class_index == mesh_class)
                delete reinterpret_cast<BenchMesh*>(h);
            else
                FreeHeader(h);
        }
    }
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

void CloseRendering()
{
    if (LastRenderWindow)
        DestroyWindow(LastRenderWindow);
    LastRenderWindow = nullptr;
}

// state.range(0): 0 the 100,000-triangle sphere, 1 the 2,000-triangle one,
// 2 that one over the ground under a spotlight with Normal shadows, 3 the
// ground square alone (the cost of a picture whatever it shows).
void SetScene(benchmark::State& state)
{
    Stage& s = TheStage();
    s.Clear();
    if (state.range(0) == 3) {
        s.AddGround();
    } else if (state.range(0) == 0) {
        s.AddSphere(250, 200);
    } else {
        s.AddSphere(40, 25);
        if (state.range(0) == 2) {
            s.AddGround();
            s.AddSpot();
        }
    }
    RenderShadows = state.range(0) == 2 ? 1 : 0;
    RenderUseViewportSize = 1;
}

void BM_QuickRender(benchmark::State& state)
{
    Stage& s = TheStage();
    if (!s.ok) {
        state.SkipWithError("the viewport could not be made");
        return;
    }
    SetScene(state);
    for (auto _ : state)
        if (!QuickRender(s.vp))
            state.SkipWithError("QuickRender failed");
    s.Clear();
}
BENCHMARK(BM_QuickRender)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Render(benchmark::State& state)
{
    Stage& s = TheStage();
    if (!s.ok) {
        state.SkipWithError("the viewport could not be made");
        return;
    }
    SetScene(state);
    for (auto _ : state) {
        const int r = RenderScene(s.vp);
        state.PauseTiming();
        CloseRendering();
        state.ResumeTiming();
        if (r != 1)
            state.SkipWithError("RenderScene failed");
    }
    s.Clear();
}
BENCHMARK(BM_Render)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

long MinorFaults()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

long ResidentKb()
{
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ten renderings in a row of a scene as BM_Render's (state.range(0)), each
// display window closed before the next, as a user renders, looks and
// renders again. Each frame's time and page faults are kept apart: the
// last frames must cost what the first do, and the memory in use must not
// grow from one rendering to the next.
void BM_RenderTenFrames(benchmark::State& state)
{
    constexpr int kFrames = 10;
    Stage& s = TheStage();
    if (!s.ok) {
        state.SkipWithError("the viewport could not be made");
        return;
    }
    SetScene(state);
    double ms[kFrames] = {};
    long faults[kFrames] = {}, resident[kFrames] = {};
    for (auto _ : state) {
        for (int f = 0; f < kFrames; f++) {
            const long f0 = MinorFaults();
            const auto t0 = std::chrono::steady_clock::now();
            const int r = RenderScene(s.vp);
            CloseRendering();
            ms[f] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            faults[f] += MinorFaults() - f0;
            resident[f] = ResidentKb();
            if (r != 1)
                state.SkipWithError("RenderScene failed");
        }
    }
    const double n = double(state.iterations());
    state.counters["first_ms"] = ms[0] / n;
    state.counters["last_ms"] = ms[kFrames - 1] / n;
    state.counters["first_faults"] = double(faults[0]) / n;
    state.counters["last_faults"] = double(faults[kFrames - 1]) / n;
    state.counters["resident_growth_kb"] = double(resident[kFrames - 1] - resident[0]);
    s.Clear();
}
BENCHMARK(BM_RenderTenFrames)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace render_bench

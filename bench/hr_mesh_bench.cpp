// The mesher's grid preparation and build of the wavy graph at 20 degrees,
// aspect 4 and 20000 triangles, the flattening of a 1000-span curve at 15
// degrees, and the graph with a round hole meshed end to end beside
// OpenCASCADE's BRepMesh on the same face. Each checks its result once
// before timing.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/occt_grid_surface.h"
#include "hr/hr_mesh_fixture.h"
#include "hr/hr_trim_fixture.h"

namespace hr_mesh_bench {

namespace {

void BM_MeshWavyGraph(benchmark::State& state)
{
    WavyGraph S;
    HR_MeshParams p = MeshParamsForAngle(20);
    p.aspect_ratio = 4;
    p.max_triangles = 20000;
    auto run = [&]() {
        HR_MeshInput* in = nullptr;
        HR_Mesh* m = nullptr;
        int leaves = -1;
        if (HR_PrepareMeshInput(&S.s, 0, 0, 0, 0, &p, &in) == 0 && HR_BuildMesh(in, &m) == 0)
            leaves = m->leaf_count;
        std::free(in);
        HR_DestroyMesh(&m);
        return leaves;
    };
    if (run() < 16) {
        state.SkipWithError("the wavy graph was not meshed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}
BENCHMARK(BM_MeshWavyGraph)->Unit(benchmark::kMillisecond);

// A cubic of 1000 spans winding in the plane.
void BM_FlattenLongCurve(benchmark::State& state)
{
    const int spans = 1000, count = spans + 3;
    std::vector<double> cv, knot{0, 0};
    for (int i = 0; i < count; i++)
        cv.insert(cv.end(), {double(i), std::sin(0.8 * i), 0.3 * std::cos(0.5 * i)});
    for (int i = 0; i <= spans; i++)
        knot.push_back(i);
    knot.insert(knot.end(), {double(spans), double(spans)});
    HR_Nurb c = {3, 0, 4, count, cv.data(), knot.data()};
    const double angle = 15 * 0.017453292519943295;
    auto run = [&]() {
        HR_Polyline pl = {};
        const int rc = HR_NurbToPolyline(&c, 0, spans, 1, 0, 0, angle, 0, 0, 0, 0, &pl);
        const int n = rc == 0 ? pl.count : -1;
        HR_FreePolyline(&pl);
        return n;
    };
    if (run() < spans) {
        state.SkipWithError("the curve was not flattened");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}
BENCHMARK(BM_FlattenLongCurve)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the wavy graph with a round hole, end to end, against BRepMesh ---------


namespace {

// Triangles and the largest distance of the surface, at each triangle's
// parameter centroid, from the triangle's own centroid.
struct MeshResult {
    int triangles = -1;
    double deviation = 0;
    int root_cells = 0;  // the prepared grid
};

MeshResult MeshHoledGraph(const WavyGraph& S, double d)
{
    MeshResult r;
    HR_MeshParams p = MeshParamsForAngle(20);
    // The grid is chosen from iso-curves flattened within d too, not only
    // refined to it.
    p.max_chord = d;
    HR_MeshInput* in = nullptr;
    HR_Mesh* m = nullptr;
    if (HR_PrepareMeshInput(&S.s, 0, 0, 0, 0, &p, &in) != 0)
        return r;
    // The cells are held to d inside as well as along their sides, on the
    // grid their bound asks for (as the kernel bridge meshes a face under a
    // chord limit): on the grid of the three iso-curves alone the cells are
    // cut four ways where one direction needs it (2,588 triangles at 0.01).
    in->max_chord = d;
    in->test = HR_TestMeshCellChord;
    double* grid[2] = {nullptr, nullptr};
    int32_t lines[2] = {0, 0};
    if (HR_MeshChordGrid(&S.s, in, d, 4096, grid, lines) == 0)
        for (int k = 0; k < 2; k++) {
            in->grid[k] = grid[k];
            in->grid_count[k] = lines[k];
        }
    r.root_cells = (in->grid_count[0] - 1) * (in->grid_count[1] - 1);
    const int rc = HR_BuildMesh(in, &m);
    std::free(in);
    std::free(grid[0]);
    std::free(grid[1]);
    if (rc != 0)
        return r;
    // The hole: a rational circle of radius 2 about (5, 5) in the
    // parameter plane, clockwise, flattened to within d.
    std::vector<double> cv;
    for (const auto& V : kUnitCircle)
        cv.insert(cv.end(), {(5 + 2 * V[0]) * V[2], (5 - 2 * V[1]) * V[2], V[2]});
    const double knot[10] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    HR_Nurb circle = {2, 1, 3, 9, cv.data(), const_cast<double*>(knot)};
    HR_Polyline pl = {};
    const double angle = 20 * 0.017453292519943295;
    std::vector<double> uv;
    if (HR_NurbToPolyline(&circle, 0, 4, 1, 0, 0, angle, p.chord_ratio, 0, d, 0, &pl) == 0)
        uv.assign(pl.P, pl.P + 2 * (pl.count - 1));  // the last sample repeats the first
    HR_FreePolyline(&pl);
    if (uv.size() < 8 || AddLoop(m, uv, true, true) != 0 || HR_FinishMesh(&m) != 0) {
        HR_DestroyMesh(&m);
        return r;
    }
    const auto tris = MeshTriangles(m);
    r.triangles = int(tris.size());
    for (const auto& t : tris) {
        double u = 0, v = 0, C[3] = {0, 0, 0};
        for (int k : t) {
            u += m->vertices[k].u / 3;
            v += m->vertices[k].v / 3;
            for (int c = 0; c < 3; c++)
                C[c] += m->points[m->vertices[k].point][c] / 3;
        }
        double P[3], N[3];
        HR_EvMeshPoint(const_cast<HR_NurbSrf*>(&S.s), u, v, 1, P, N);
        r.deviation = std::max(r.deviation, HR_Distance(3, P, C));
    }
    HR_DestroyMesh(&m);
    return r;
}

void BM_MeshHoledGraph(benchmark::State& state)
{
    WavyGraph S;
    const double d = state.range(0) == 0 ? 0.01 : 0.001;
    const MeshResult first = MeshHoledGraph(S, d);
    if (first.triangles < 100 || first.deviation > 2 * d) {
        const std::string why = "the holed graph was not meshed within 2 d: " +
                                std::to_string(first.triangles) + " triangles, deviation " +
                                std::to_string(first.deviation);
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(MeshHoledGraph(S, d).triangles);
    state.counters["triangles"] = first.triangles;
    state.counters["deviation"] = first.deviation;
    state.counters["root_cells"] = first.root_cells;
}
BENCHMARK(BM_MeshHoledGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same face for OpenCASCADE: the graph as a B-spline surface with a
// circular hole given by its parameter-plane curve.
TopoDS_Face OcctHoledGraph(const WavyGraph& S)
{
    Handle(Geom_BSplineSurface) srf = OcctGridBicubic(S.cv.data());
    TopoDS_Face outer = BRepBuilderAPI_MakeFace(srf, 1e-7).Face();
    Handle(Geom2d_Circle) c = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(5, 5), gp_Dir2d(1, 0)), 2);
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c, srf).Edge();
    BRepLib::BuildCurves3d(e);
    TopoDS_Wire w = BRepBuilderAPI_MakeWire(e).Wire();
    w.Reverse();
    BRepBuilderAPI_MakeFace mf(outer, w);
    return mf.IsDone() ? mf.Face() : TopoDS_Face();
}

MeshResult OcctMesh(const TopoDS_Face& face, const WavyGraph& S, double d)
{
    MeshResult r;
    TopoDS_Face f = face;
    BRepTools::Clean(f);
    BRepMesh_IncrementalMesh mesh(f, d, false, 20 * 0.017453292519943295);
    TopLoc_Location loc;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(f, loc);
    if (t.IsNull() || !t->HasUVNodes())
        return r;
    r.triangles = t->NbTriangles();
    for (int i = 1; i <= t->NbTriangles(); i++) {
        int n[3];
        t->Triangle(i).Get(n[0], n[1], n[2]);
        double u = 0, v = 0, C[3] = {0, 0, 0};
        for (int k : n) {
            u += t->UVNode(k).X() / 3;
            v += t->UVNode(k).Y() / 3;
            const gp_Pnt q = t->Node(k);
            C[0] += q.X() / 3;
            C[1] += q.Y() / 3;
            C[2] += q.Z() / 3;
        }
        double P[3], N[3];
        HR_EvMeshPoint(const_cast<HR_NurbSrf*>(&S.s), u, v, 1, P, N);
        r.deviation = std::max(r.deviation, HR_Distance(3, P, C));
    }
    return r;
}

void BM_OcctMeshHoledGraph(benchmark::State& state)
{
    WavyGraph S;
    const double d = state.range(0) == 0 ? 0.01 : 0.001;
    const TopoDS_Face face = OcctHoledGraph(S);
    const MeshResult first = face.IsNull() ? MeshResult{} : OcctMesh(face, S, d);
    if (first.triangles < 100) {
        state.SkipWithError("OpenCASCADE did not mesh the holed graph");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctMesh(face, S, d).triangles);
    state.counters["triangles"] = first.triangles;
    state.counters["deviation"] = first.deviation;
}
BENCHMARK(BM_OcctMeshHoledGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace hr_mesh_bench

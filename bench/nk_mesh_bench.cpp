// Kernel shells meshed to a chord height through the path the Mesh command
// and the exports take (HR_ConvertNKToMeshes at 20 degrees with the chord
// limit d), beside OpenCASCADE's BRepMesh_IncrementalMesh at the same
// deflection and angle on the same solids: the sphere of radius 10, the box
// less a cylinder, the capped bicubic tube, the bump slab and the slab with
// a round hole, at d = 0.1, 0.01 and 0.001, and ours of the sphere at
// 1e-4 too (about 900,000 triangles). Each reports its triangles and the
// largest distance of a vertex, triangle centre or edge middle from the
// face's surface, measured once before the timing. The timed loops are
// marked for bench/ir.sh (instructions per meshing).
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/ir_region.h"
#include "bench/occt_grid_surface.h"
#include "hr/hr_mesh_fixture.h"
#include "hr/hr_trim_fixture.h"
#include "nk/nk_mesh_shapes.h"

namespace nk_mesh_bench {

namespace {

// Both libraries' benchmarks take the same path: the first argument picks a solid, the second a
// chord height, the solid is meshed once to count triangles and measure deviation, and only then
// is the meshing timed. A first mesh of fewer than eight triangles ends the run with an error. The
// first argument indexes these names as well as KernelShape and OcctShape, so the three must keep
// the same order.
const char* const kShapeName[5] = {"sphere", "box less cylinder", "bicubic tube", "bump slab",
                                   "slab with hole"};

// The second argument is an index, not a height, and must stay within 0 to 3; 2 gives 0.001.
double Chord(const benchmark::State& state)
{
    static const double chord[4] = {0.1, 0.01, 0.001, 0.0001};
    return chord[state.range(1)];
}

// The zero defaults matter: a solid that could not be made or meshed reports 0 triangles and so
// fails the callers' test for 8.
struct Measure {
    int triangles = 0;
    double deviation = 0;
};

// ---- ours

NK_SHELL* KernelShape(int which)
{
    static bool started = false;
    if (!started)
        nk_init();
    started = true;
    switch (which) {
    case 0:
        return MeshShapeSphere();
    case 1:
        return MeshShapeBoxMinusCylinder();
    case 2:
        return MeshShapeTube();
    case 3:
        return MeshShapeBumpSlab();
    default:
        return MeshShapeBumpSlabWithHole();
    }
}

// Owns the meshes of one conversion, so that their life is the scope of the object. It must not be
// copied, since both copies would destroy the same meshes and free the same array.
struct KernelMeshes {
    int count = 0;
    HR_Mesh** m = nullptr;
    KernelMeshes(NK_SHELL* sh, double d)
    {
        HR_MeshParams p = MeshParamsForAngle(20);
        p.max_chord = d;
        // With the count at 0 after a failure the destructor touches no mesh, and the benchmark
        // sees no triangles.
        if (HR_ConvertNKToMeshes(sh, &p, &count, &m) != 0)
            count = 0;
    }
    ~KernelMeshes()
    {
        for (int i = 0; i < count; i++)
            HR_DestroyMesh(&m[i]);
        std::free(m);
    }
};

// The meshes live until the return, after the measuring has read them; only the numbers leave.
Measure MeasureKernel(NK_SHELL* sh, double d)
{
    const KernelMeshes k(sh, d);
    const ShellMeshMeasure got = MeasureShellMeshes(sh, k.m, k.count);
    return {int(got.triangles), got.deviation};
}

void BM_KernelMesh(benchmark::State& state)
{
    NK_SHELL* sh = KernelShape(int(state.range(0)));
    const double d = Chord(state);
    const Measure first = sh ? MeasureKernel(sh, d) : Measure{};
    if (first.triangles < 8) {
        state.SkipWithError("the shell was not meshed");
        nk_free((void**)&sh);
        return;
    }
    for (auto _ : state) {
        // The inner braces end the life of k before the region closes, so destroying the meshes is
        // counted as part of each round.
        ZK_IR_BEGIN();
        {
            const KernelMeshes k(sh, d);
            benchmark::DoNotOptimize(k.count);
        }
        ZK_IR_END();
    }
    ZkIrCount(state, 1);
    nk_free((void**)&sh);
    state.SetLabel(kShapeName[state.range(0)]);
    state.counters["triangles"] = first.triangles;
    state.counters["deviation"] = first.deviation;
}
// 5 solids by 3 chords, and the sphere alone at index 3 (0.0001): 16 runs.
BENCHMARK(BM_KernelMesh)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->Args({0, 3})
    ->Unit(benchmark::kMillisecond);

// ---- OpenCASCADE

// The tube's surface as a B-spline with the caps over its two end curves,
// sewn into one shell.
TopoDS_Shape OcctTube()
{
    const MeshTube T;
    TColgp_Array2OfPnt poles(1, MeshTube::kU, 1, MeshTube::kV);
    for (int i = 0; i < MeshTube::kU; i++)
        for (int j = 0; j < MeshTube::kV; j++) {
            // The points are stored with v running fastest, three numbers each, while the poles
            // count from 1: with 5 points in v, i = 1 and j = 2 read from 3 * (5 + 2) = 21 into
            // pole (2, 3).
            const double* c = &T.cv[3 * size_t(i * MeshTube::kV + j)];
            poles.SetValue(i + 1, j + 1, gp_Pnt(c[0], c[1], c[2]));
        }
    // Distinct knots with multiplicities: 0..11 in u, 0..2 in v.
    TColStd_Array1OfReal ku(1, 12), kv(1, 3);
    TColStd_Array1OfInteger mu(1, 12), mv(1, 3);
    // Full multiplicity 4 clamps the ends. The sums must equal poles + degree + 1: in u 4 + 10 + 4
    // = 18 for 14 poles, in v 4 + 1 + 4 = 9 for 5, so a change of kU or kV needs new knots here.
    for (int i = 0; i < 12; i++) {
        ku.SetValue(i + 1, i);
        mu.SetValue(i + 1, i == 0 || i == 11 ? 4 : 1);
    }
    for (int i = 0; i < 3; i++) {
        kv.SetValue(i + 1, i);
        mv.SetValue(i + 1, i == 1 ? 1 : 4);
    }
    Handle(Geom_BSplineSurface) srf = new Geom_BSplineSurface(poles, ku, kv, mu, mv, 3, 3);
    const TopoDS_Face side = BRepBuilderAPI_MakeFace(srf, 1e-7).Face();
    BRepBuilderAPI_Sewing sew(1e-6);
    sew.Add(side);
    for (TopExp_Explorer ex(side, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        // An edge closed on the side face is the seam where the surface meets itself, and a
        // degenerate one has no length; neither bounds an opening to cap.
        if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e, side))
            continue;
        // True asks for a plane only, so a wire that is not flat gives no cap.
        BRepBuilderAPI_MakeFace cap(BRepBuilderAPI_MakeWire(e).Wire(), true);
        if (cap.IsDone())
            sew.Add(cap.Face());
    }
    sew.Perform();
    return sew.SewedShape();
}

// The bump as a B-spline face extruded 4 down, with the hole when asked.
TopoDS_Shape OcctBumpSlab(bool hole)
{
    const MeshBump B;
    // Only a bare pointer is handed on, so the build stops here if the grid's size changes.
    static_assert(MeshBump::kN == 13);
    Handle(Geom_BSplineSurface) srf = OcctGridBicubic(B.cv.data());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(srf, 1e-7).Face();
    const TopoDS_Shape slab = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, -4)).Shape();
    if (!hole)
        return slab;
    // The cylinder runs from z = -8 to -8 + 12 = 4, three times as long as the extrusion.
    return BRepAlgoAPI_Cut(
               slab,
               BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2.5, 7.5, -8), gp_Dir(0, 0, 1)), 1.5, 12)
                   .Shape())
        .Shape();
}

TopoDS_Shape OcctShape(int which)
{
    if (which == 0)
        return BRepPrimAPI_MakeSphere(10.0).Shape();
    // The cylinder spans z = -1 to 3 and so passes the box by 1 at both ends, which keeps its caps
    // off the box's faces.
    if (which == 1)
        return BRepAlgoAPI_Cut(
                   BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape(),
                   BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, -1), gp_Dir(0, 0, 1)), 0.5, 4).Shape())
            .Shape();
    if (which == 2)
        return OcctTube();
    return OcctBumpSlab(which == 4);
}

// The triangulation is stored in the faces, which copies of a shape share. Without the cleaning a
// later round could find the earlier mesh and reuse it. False makes d an absolute distance rather
// than a share of edge size, and the angle is 20 degrees in radians, as for the kernel.
void OcctMesh(TopoDS_Shape& s, double d)
{
    BRepTools::Clean(s);
    BRepMesh_IncrementalMesh mesh(s, d, false, 20 * 0.017453292519943295);
}

Measure MeasureOcct(TopoDS_Shape s, double d)
{
    Measure r;
    OcctMesh(s, d);
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(ex.Current());
        TopLoc_Location loc;
        const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, loc);
        const Handle(Geom_Surface) srf = BRep_Tool::Surface(face);
        // A face without a mesh adds nothing to either number, so a partly meshed solid shows only
        // as a lower count.
        if (t.IsNull() || !t->HasUVNodes() || srf.IsNull())
            continue;
        auto eval = [&srf](double u, double v, double* P, double* Su, double* Sv) {
            gp_Pnt p;
            gp_Vec a, b;
            srf->D1(u, v, p, a, b);
            const double x[9] = {p.X(), p.Y(), p.Z(), a.X(), a.Y(), a.Z(), b.X(), b.Y(), b.Z()};
            std::copy(x, x + 3, P);
            std::copy(x + 3, x + 6, Su);
            std::copy(x + 6, x + 9, Sv);
        };
        // The nodes are in the triangulation's own frame, while the surface already has the face's
        // location applied; the nodes must be moved before the two are compared.
        const gp_Trsf to_world = loc.Transformation();
        for (int i = 1; i <= t->NbTriangles(); i++) {
            int n[3];
            t->Triangle(i).Get(n[0], n[1], n[2]);
            // The corners, the side middles and the centre.
            const double w[7][3] = {{1, 0, 0},     {0, 1, 0},     {0, 0, 1},        {.5, .5, 0},
                                    {0, .5, .5}, {.5, 0, .5}, {1. / 3, 1. / 3, 1. / 3}};
            // The same weights blend the corners in space and in (u, v), so the sample on the flat
            // triangle comes with a matching parameter: {.5, .5, 0} takes the middle of the first
            // side in both. Sides shared by triangles are measured twice, which cannot change a
            // maximum.
            for (const auto& x : w) {
                double C[3] = {0, 0, 0}, u = 0, v = 0;
                for (int k = 0; k < 3; k++) {
                    const gp_Pnt q = t->Node(n[k]).Transformed(to_world);
                    const gp_Pnt2d uv = t->UVNode(n[k]);
                    u += x[k] * uv.X();
                    v += x[k] * uv.Y();
                    C[0] += x[k] * q.X();
                    C[1] += x[k] * q.Y();
                    C[2] += x[k] * q.Z();
                }
                r.deviation = std::max(r.deviation, DistanceToSurface(eval, C, u, v));
            }
            r.triangles++;
        }
    }
    return r;
}

void BM_OcctMesh(benchmark::State& state)
{
    const TopoDS_Shape shape = OcctShape(int(state.range(0)));
    const double d = Chord(state);
    const Measure first = MeasureOcct(shape, d);
    if (first.triangles < 8) {
        state.SkipWithError("OpenCASCADE did not mesh the solid");
        return;
    }
    for (auto _ : state) {
        // This copies a handle, not the geometry, so the round still works on the faces of shape;
        // OcctMesh drops the previous round's mesh inside the counted region.
        TopoDS_Shape s = shape;
        ZK_IR_BEGIN();
        OcctMesh(s, d);
        ZK_IR_END();
        benchmark::DoNotOptimize(s);
    }
    ZkIrCount(state, 1);
    state.SetLabel(kShapeName[state.range(0)]);
    state.counters["triangles"] = first.triangles;
    state.counters["deviation"] = first.deviation;
}
BENCHMARK(BM_OcctMesh)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nk_mesh_bench

// Booleans of free-form solids through the commands' shell operations (the
// copies of the operands and the check of every answer included), beside
// OpenCASCADE's fuse, common and cut of the same solids: prisms of closed
// spline profiles (a ten-pointed star, radii 1 and 0.45 by turns, and a
// wavy profile, radii 1 and 0.8) crossed at angles, a ring turned from a
// closed spline profile, and small primitives against a prism.
//
// Both sides build the same curves: a periodic uniform cubic B-spline of the
// profile's points (the kernel's form repeats the first three points over
// knots -2 .. n + 2, OpenCASCADE's is periodic over knots 0 .. n), a planar
// face of it, swept straight up or turned a full turn. Ours report the
// result's volume (`vol`; the three operations of a pair satisfy
// union + intersection = both solids to 1e-9), the peer's whether its
// checker finds its result valid (`valid`): its own volume integration is
// off by up to a third on planar faces bounded by these splines (the star
// prism, 1.35074 by Green's theorem, measures 1.34550 by default and
// 0.99109 asked to 1e-7), so it says nothing about its answers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr_nurb.h"
#include "src/nk/nkapi.h"
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

namespace nk_freeform_bool_bench {

namespace {

const double kPi = 3.14159265358979323846;

// A profile: n points in a plane, (x, y) in that plane's own axes.
struct Profile {
    int n;
    double r0, r1;   // radii of the even and odd points
    double cx, sy;   // centre shift along x, squash of y (the ring's profile)
};

const Profile kStar = {10, 1.0, 0.45, 0, 1};
const Profile kWavy = {10, 1.0, 0.8, 0, 1};
const Profile kBlob = {8, 0.4, 0.25, 1, 0.8};

void ProfilePoint(const Profile& p, int k, double* xy)
{
    const double r = k % 2 ? p.r1 : p.r0, a = 2 * kPi * (k % p.n) / p.n;
    xy[0] = p.cx + r * std::cos(a);
    xy[1] = p.sy * r * std::sin(a);
}

// The placement applied to a solid after it is made: a turn of angle a
// about the axis U (any length) through the origin, then a move by T.
struct Place {
    double U[3], a, T[3];
};

const Place kStay = {{0, 0, 1}, 0, {0, 0, 0}};

void Matrix(const Place& p, double M[16])
{
    const double c = std::cos(p.a), s = std::sin(p.a), t = 1 - c;
    const double n = std::sqrt(p.U[0] * p.U[0] + p.U[1] * p.U[1] + p.U[2] * p.U[2]);
    const double x = p.U[0] / n, y = p.U[1] / n, z = p.U[2] / n;
    const double R[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
                         t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
                         t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) M[4 * i + j] = R[3 * i + j];
        M[4 * i + 3] = p.T[i];
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

NK_SHELL* Placed(NK_SHELL* sh, const Place& p)
{
    double M[16];
    Matrix(p, M);
    if (sh && nk_xform4(sh, M) != 0) nk_free((void**)&sh);
    return sh;
}

TopoDS_Shape Placed(const TopoDS_Shape& s, const Place& p)
{
    gp_Trsf turn, move;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(p.U[0], p.U[1], p.U[2])), p.a);
    move.SetTranslation(gp_Vec(p.T[0], p.T[1], p.T[2]));
    return BRepBuilderAPI_Transform(s, move * turn, true).Shape();
}

// The kernel's closed spline of the profile in the plane through O spanned
// by U and V.
NK_SPLINE* OurCurve(const Profile& p, const double* O, const double* U, const double* V)
{
    const int count = p.n + 3;
    std::vector<double> cv(3 * count), knot(count + 2);
    for (int k = 0; k < count; ++k) {
        double xy[2];
        ProfilePoint(p, k, xy);
        for (int c = 0; c < 3; ++c) cv[3 * k + c] = O[c] + xy[0] * U[c] + xy[1] * V[c];
    }
    for (int k = 0; k < count + 2; ++k) knot[k] = k - 2;
    const HR_Nurb nurb = {3, 0, 4, count, cv.data(), knot.data()};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0) bs = nullptr;
    return bs;
}

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The prism of the profile from z0 to z1.
NK_SHELL* OurPrism(const Profile& p, double z0, double z1, const Place& at)
{
    const double O[3] = {0, 0, z0}, up[3] = {0, 0, z1 - z0};
    NK_SPLINE* bs = OurCurve(p, O, kX, kY);
    NK_FACE* face = nullptr;
    NK_SHELL* sh = nullptr;
    if (bs && nk_face_from_pl_crv(bs, &face) == 0 && face && nk_sh_extrude_face(face, up, &sh) != 0)
        sh = nullptr;
    nk_free((void**)&face);
    nk_free((void**)&bs);
    return Placed(sh, at);
}

// The profile in the plane y = 0 (x, z) turned a full turn about z.
NK_SHELL* OurRing(const Profile& p, const Place& at)
{
    const double O[3] = {0, 0, 0}, A[3] = {0, 0, 0};
    NK_SPLINE* bs = OurCurve(p, O, kX, kZ);
    NK_SURFACE* srf = nullptr;
    if (bs && qzr_srf_rev(bs, A, kZ, 0, 360, 0, &srf) != 0) srf = nullptr;
    nk_free((void**)&bs);
    return Placed(srf ? nk_srf_to_sh(&srf) : nullptr, at);
}

// A closed cone frustum (or cylinder) from A to B, radii r0 at A and r1 at B.
NK_SHELL* OurCone(const double* A, const double* B, double r0, double r1)
{
    int code = 0;
    NK_SURFACE* s = r0 == r1 ? nk_srf_cyl(A, B, r0, &code) : nk_srf_cone(A, B, r0, r1, &code);
    NK_SHELL* sh = nullptr;
    if (s && nk_srf_cap_sh(s, &sh) != 0) sh = nullptr;
    nk_free_srf(&s);
    return sh;
}

TopoDS_Shape PeerFace(const Profile& p, const gp_Pnt& O, const gp_Vec& U, const gp_Vec& V)
{
    TColgp_Array1OfPnt poles(1, p.n);
    for (int k = 0; k < p.n; ++k) {
        double xy[2];
        ProfilePoint(p, k, xy);
        poles(k + 1) = O.Translated(U * xy[0] + V * xy[1]);
    }
    TColStd_Array1OfReal knots(1, p.n + 1);
    TColStd_Array1OfInteger mults(1, p.n + 1);
    for (int k = 0; k <= p.n; ++k) {
        knots(k + 1) = k;
        mults(k + 1) = 1;
    }
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, knots, mults, 3, true);
    const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c).Edge();
    const TopoDS_Wire w = BRepBuilderAPI_MakeWire(e).Wire();
    return BRepBuilderAPI_MakeFace(w, true).Face();
}

TopoDS_Shape PeerPrism(const Profile& p, double z0, double z1, const Place& at)
{
    const TopoDS_Shape f = PeerFace(p, gp_Pnt(0, 0, z0), gp_Vec(1, 0, 0), gp_Vec(0, 1, 0));
    return Placed(BRepPrimAPI_MakePrism(f, gp_Vec(0, 0, z1 - z0)).Shape(), at);
}

TopoDS_Shape PeerRing(const Profile& p, const Place& at)
{
    const TopoDS_Shape f = PeerFace(p, gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0), gp_Vec(0, 0, 1));
    return Placed(BRepPrimAPI_MakeRevol(f, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape(), at);
}

TopoDS_Shape PeerCone(const double* A, const double* B, double r0, double r1)
{
    const gp_Vec d(B[0] - A[0], B[1] - A[1], B[2] - A[2]);
    const gp_Ax2 ax(gp_Pnt(A[0], A[1], A[2]), gp_Dir(d));
    if (r0 == r1) return BRepPrimAPI_MakeCylinder(ax, r0, d.Magnitude()).Shape();
    return BRepPrimAPI_MakeCone(ax, r0, r1, d.Magnitude()).Shape();
}

// The commands' operation op on a and b (never changed by it), which must
// answer a shell (code 0); its volume is the counter `vol`. a and b are
// freed at the end.
void Command(benchmark::State& state, NK_SHELL* a, NK_SHELL* b, GiBoolOp op)
{
    if (!a || !b) {
        state.SkipWithError("operands not made");
        nk_free((void**)&a);
        nk_free((void**)&b);
        return;
    }
    double vol = 0;
    for (auto _ : state) {
        void* r = nullptr;
        const int code = op(a, b, &r);
        const bool made = r && code == 0;
        state.PauseTiming();
        if (made && vol == 0) GI_ShellVolume((NK_SHELL*)r, 1e-8, &vol);
        if (r) nk_free(&r);
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("the operation gave no shell");
            break;
        }
    }
    state.counters["vol"] = vol;
    nk_free((void**)&a);
    nk_free((void**)&b);
}

enum PeerOp { kFuse, kCommon, kCut };

void Peer(benchmark::State& state, const TopoDS_Shape& a, const TopoDS_Shape& b, PeerOp op)
{
    int valid = -1;
    for (auto _ : state) {
        TopoDS_Shape r;
        if (op == kFuse) r = BRepAlgoAPI_Fuse(a, b).Shape();
        if (op == kCommon) r = BRepAlgoAPI_Common(a, b).Shape();
        if (op == kCut) r = BRepAlgoAPI_Cut(a, b).Shape();
        state.PauseTiming();
        if (valid < 0) valid = BRepCheck_Analyzer(r).IsValid() ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["valid"] = valid;
}

// The pairs. The star prism stands from z = 0 to 1; the wavy prism crosses
// it lying along y, turned a little about z; the ring is halved through the
// star's points; a cone and a thin cylinder pass slanted through the star.
const Place kWavyAcross = {{0.93, 0.30, 0.21}, 1.48, {0.1, 0.05, 0.45}};
const Place kStarTurned = {{0, 0, 1}, 0.13, {0, 0, -0.2}};
const double kConeA[3] = {0.15, 0.1, -0.5}, kConeB[3] = {0.35, -0.05, 1.5};
const double kPinA[3] = {-0.6, 0.62, -0.3}, kPinB[3] = {0.7, -0.55, 1.4};

void BM_FreeStarUnionWavy(benchmark::State& state)
{
    nk_init();
    Command(state, OurPrism(kStar, 0, 1, kStay), OurPrism(kWavy, -0.4, 0.4, kWavyAcross), GI_ShellUnion);
}

void BM_FreeStarIsectWavy(benchmark::State& state)
{
    nk_init();
    Command(state, OurPrism(kStar, 0, 1, kStay), OurPrism(kWavy, -0.4, 0.4, kWavyAcross),
            GI_ShellIntersection);
}

void BM_FreeStarMinusCone(benchmark::State& state)
{
    nk_init();
    Command(state, OurPrism(kStar, 0, 1, kStay), OurCone(kConeA, kConeB, 0.3, 0.1), GI_ShellDifference);
}

void BM_FreeStarMinusPin(benchmark::State& state)
{
    nk_init();
    Command(state, OurPrism(kStar, 0, 1, kStay), OurCone(kPinA, kPinB, 0.08, 0.08), GI_ShellDifference);
}

void BM_FreeRingIsectStar(benchmark::State& state)
{
    nk_init();
    Command(state, OurRing(kBlob, kStay), OurPrism(kStar, 0, 0.6, kStarTurned), GI_ShellIntersection);
}

void BM_FreeRingMinusStar(benchmark::State& state)
{
    nk_init();
    Command(state, OurRing(kBlob, kStay), OurPrism(kStar, 0, 0.6, kStarTurned), GI_ShellDifference);
}

void BM_PeerFreeStarUnionWavy(benchmark::State& state)
{
    Peer(state, PeerPrism(kStar, 0, 1, kStay), PeerPrism(kWavy, -0.4, 0.4, kWavyAcross), kFuse);
}

void BM_PeerFreeStarIsectWavy(benchmark::State& state)
{
    Peer(state, PeerPrism(kStar, 0, 1, kStay), PeerPrism(kWavy, -0.4, 0.4, kWavyAcross), kCommon);
}

void BM_PeerFreeStarMinusCone(benchmark::State& state)
{
    Peer(state, PeerPrism(kStar, 0, 1, kStay), PeerCone(kConeA, kConeB, 0.3, 0.1), kCut);
}

void BM_PeerFreeStarMinusPin(benchmark::State& state)
{
    Peer(state, PeerPrism(kStar, 0, 1, kStay), PeerCone(kPinA, kPinB, 0.08, 0.08), kCut);
}

void BM_PeerFreeRingIsectStar(benchmark::State& state)
{
    Peer(state, PeerRing(kBlob, kStay), PeerPrism(kStar, 0, 0.6, kStarTurned), kCommon);
}

void BM_PeerFreeRingMinusStar(benchmark::State& state)
{
    Peer(state, PeerRing(kBlob, kStay), PeerPrism(kStar, 0, 0.6, kStarTurned), kCut);
}

}  // namespace

BENCHMARK(BM_FreeStarUnionWavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeStarUnionWavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeStarIsectWavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeStarIsectWavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeStarMinusCone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeStarMinusCone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeStarMinusPin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeStarMinusPin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeRingIsectStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeRingIsectStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeRingMinusStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerFreeRingMinusStar)->Unit(benchmark::kMillisecond);

}  // namespace nk_freeform_bool_bench

// Volume and centroid of closed shells by the mass-property integration:
// the two-face unit sphere and a torus face of radii 2 and 0.5, at the
// accuracies 1e-2 (Arg 2) and 1e-6 (Arg 6). The counter rel_err is the
// relative error against the exact volume. Beside them OpenCASCADE's
// BRepGProp::VolumeProperties on its own sphere and torus at the same
// relative tolerance.
//
// Thin solids (`BM_GiVolumeThin`), each measured with the accuracy 1e-9
// times its largest extent (about 1e-9 of its volume): the intersection of
// two stacked tori pressed 1e-6 together (a ring of volume 4.6e-9, made by
// the boolean outside the timing), the same pressed 4e-5 at scale 30 and
// off the origin, and a box 2^-20 thick far from the origin. Counters: the
// true relative error of the volume (rel_err) beside the reported one
// (rel_est), the true centroid error (c_err) beside the reported one
// (c_est), and the result code.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>

namespace gi_mass_bench {

namespace {

NK_SHELL* TorusShell()
{
    const double C[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    if (nk_torus(C, axis, 1.5, 0.5, &srf) != 0) return nullptr;
    NK_FACE* face = nk_srf_to_face(srf);
    NK_SHELL* sh = face ? nk_bld_sh(nullptr, nullptr, nullptr, 1, face) : nullptr;
    if (sh) {
        nk_set_face_box(face);
        nk_set_sh_box(sh);
    }
    return sh;
}

// which 0: the sphere, 1: the torus.
void BM_GiVolumeCentroid(benchmark::State& state, int which)
{
    nk_init();
    const double accuracy = std::pow(10.0, -(double)state.range(0));
    const double O[3] = {0, 0, 0};
    NK_SHELL* sh = which == 0 ? nk_sh_sphere(O, 1) : TorusShell();
    NK_PART* part = sh ? nk_bld_part_sh(sh) : nullptr;
    if (!part) {
        state.SkipWithError("no shell");
        return;
    }
    const double exact = which == 0 ? 4.0 * M_PI / 3.0 : M_PI * M_PI;
    double c[3], volume = 0, cerr, verr;
    for (auto _ : state) {
        GI_VolumeCentroid(part, accuracy, c, &volume, &cerr, &verr);
        benchmark::DoNotOptimize(volume);
    }
    state.counters["rel_err"] = std::fabs(volume - exact) / exact;
    nk_free((void**)&part);
}
BENCHMARK_CAPTURE(BM_GiVolumeCentroid, sphere, 0)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GiVolumeCentroid, torus, 1)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

// The torus about the z axis through (x, y, z) of spine radius R and tube
// radius r.
NK_SHELL* TorusShellAt(double x, double y, double z, double R, double r)
{
    const double C[3] = {x, y, z}, axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    return nk_torus(C, axis, R - r, r, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
}

// The area of the segment of height h cut off a circle of radius r, by the
// half angle t (sin(t/2) = sqrt(h / 2r)) and r^2 (2t - sin 2t) / 2, whose
// difference takes its series for small angles.
double SegmentArea(double r, double h)
{
    const double x = 4 * std::asin(std::sqrt(h / (2 * r)));
    double d = x - std::sin(x);
    if (x < 0.1) {
        d = 0;
        double term = x * x * x / 6;
        for (int k = 0; k < 6; ++k) {
            d += term;
            term *= -x * x / ((2 * k + 4) * (2 * k + 5));
        }
    }
    return r * r * d / 2;
}

struct Thin {
    NK_SHELL* sh;
    double volume, c[3], extent;
};

// which 0: the stacked tori of spine radius 1 and tube 0.3 pressed 1e-6
// together, their intersection; 1: the same at scale 30 about (40, -20, 7),
// pressed 4e-5; 2: the box [1024, 1025] x [-2048, -2046] x [512, 512 + 2^-20].
Thin ThinSolid(int which)
{
    Thin t = {};
    if (which == 2) {
        const double P[3] = {1024, -2048, 512}, S[3] = {1, 2, std::ldexp(1.0, -20)};
        t.sh = nk_sh_box_solid(P, S);
        t.volume = 2 * S[2];
        t.c[0] = P[0] + 0.5;
        t.c[1] = P[1] + 1;
        t.c[2] = P[2] + S[2] / 2;
        t.extent = 2;
        return t;
    }
    const double s = which == 0 ? 1 : 30, e = which == 0 ? 1e-6 : 4e-5;
    const double o[3] = {which == 0 ? 0.0 : 40.0, which == 0 ? 0.0 : -20.0, which == 0 ? 0.0 : 7.0};
    NK_SHELL* a = TorusShellAt(o[0], o[1], o[2], s, 0.3 * s);
    NK_SHELL* b = TorusShellAt(o[0], o[1], o[2] + 0.6 * s - e, s, 0.3 * s);
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    int err = 0;
    t.sh = a && b ? nk_sh_isect(a, b, tol, &err) : nullptr;
    if (err && t.sh) nk_free((void**)&t.sh);
    nk_free((void**)&a);
    nk_free((void**)&b);
    // Pappus: the lens of the two tube sections turned about the axis, its
    // centre on the spine circle.
    t.volume = 2 * M_PI * s * 2 * SegmentArea(0.3 * s, e / 2);
    t.c[0] = o[0];
    t.c[1] = o[1];
    t.c[2] = o[2] + (0.6 * s - e) / 2;
    t.extent = 2.6 * s;
    return t;
}

void BM_GiVolumeThin(benchmark::State& state, int which)
{
    nk_init();
    Thin t = ThinSolid(which);
    NK_PART* part = t.sh ? nk_bld_part_sh(t.sh) : nullptr;
    if (!part) {
        state.SkipWithError("no thin solid");
        return;
    }
    const double accuracy = 1e-9 * t.extent;
    double c[3] = {0, 0, 0}, volume = 0, cerr = 0, verr = 0;
    int code = 2;
    for (auto _ : state) {
        code = GI_VolumeCentroid(part, accuracy, c, &volume, &cerr, &verr);
        benchmark::DoNotOptimize(volume);
    }
    state.counters["rel_err"] = std::fabs(volume - t.volume) / t.volume;
    state.counters["rel_est"] = verr / t.volume;
    state.counters["c_err"] = std::fabs(c[0] - t.c[0]) + std::fabs(c[1] - t.c[1]) +
                              std::fabs(c[2] - t.c[2]);
    state.counters["c_est"] = cerr;
    state.counters["code"] = code;
    nk_free((void**)&part);
}
BENCHMARK_CAPTURE(BM_GiVolumeThin, stacked_tori, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GiVolumeThin, ring_scale30, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GiVolumeThin, slab, 2)->Unit(benchmark::kMillisecond);

void BM_OcctVolumeProperties(benchmark::State& state, int which)
{
    const double eps = std::pow(10.0, -(double)state.range(0));
    const TopoDS_Shape shape = which == 0 ? BRepPrimAPI_MakeSphere(1.0).Shape()
                                          : BRepPrimAPI_MakeTorus(2.0, 0.5).Shape();
    const double exact = which == 0 ? 4.0 * M_PI / 3.0 : M_PI * M_PI;
    double volume = 0;
    for (auto _ : state) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props, eps);
        volume = props.Mass();
        benchmark::DoNotOptimize(volume);
    }
    state.counters["rel_err"] = std::fabs(volume - exact) / exact;
}
BENCHMARK_CAPTURE(BM_OcctVolumeProperties, sphere, 0)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OcctVolumeProperties, torus, 1)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gi_mass_bench

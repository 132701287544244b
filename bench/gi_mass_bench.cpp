// Volume and centroid of closed shells by the mass-property integration:
// the two-face unit sphere and a torus face of radii 2 and 0.5, at the
// accuracies 1e-2 (Arg 2) and 1e-6 (Arg 6). The counter rel_err is the
// relative error against the exact volume. Beside them OpenCASCADE's
// BRepGProp::VolumeProperties on its own sphere and torus at the same
// relative tolerance.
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

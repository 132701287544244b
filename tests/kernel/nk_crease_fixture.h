// nk_crease_fixture.h: two faces meeting at a right angle along a quarter
// circle: the octant of the unit sphere (the own side) and the plane z = 0
// (the twin's side, x = u, y = v). The 3-D edge runs on [0, 2], the own
// pedge (the sphere's equator v = 0) and the twin's pedge (the circle in
// the plane's parameters) on [0, 1], so a pedge parameter is half the
// edge's.
#pragma once
#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <cmath>

struct Crease {
    NK_FACE* sphere = nullptr;
    NK_FACE* plane = nullptr;
    NK_TEDGE* own = nullptr;
    NK_TEDGE* twin = nullptr;

    // e_tol, the two pe_tols and the continuity code of the pair.
    Crease(double e_tol, double pe_own, double pe_twin, int gcon)
    {
        const double w = std::sqrt(0.5);
        NK_CURVE* edge = MakeCurve(
            {MakeSpline(3, 2, 1, 0, {0, 0, 2, 2}, {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1})}, 0);
        const double a[2] = {0, 0}, b[2] = {1, 0};
        NK_CURVE* pa = LineCurve(2, a, b, 0, 1);
        NK_CURVE* pb =
            MakeCurve({MakeSpline(2, 2, 1, 0, {0, 0, 1, 1}, {1, 0, 1, 1, 1, w, 0, 1, 1})}, 0);
        own = nk_bld_te(nullptr, nullptr, nullptr, edge, e_tol, 0, gcon, 1, pa, pe_own, nullptr);
        twin = nk_bld_te(nullptr, nullptr, nullptr, nullptr, e_tol, 0, gcon, 1, pb, pe_twin, own);
        NK_SURFACE* s = MakeSphereOctant(1);
        nk_set_sbox(s);
        const double P00[] = {0, 0, 0}, P10[] = {1, 0, 0}, P01[] = {0, 1, 0}, P11[] = {1, 1, 0};
        sphere = nk_bld_face(nullptr, nullptr, nullptr, s, 0, 0,
                             nk_bld_bnd(nullptr, nullptr, nullptr, 0, own));
        plane = nk_bld_face(nullptr, nullptr, nullptr, Bilinear(0, P00, P10, P01, P11), 0, 0,
                            nk_bld_bnd(nullptr, nullptr, nullptr, 0, twin));
    }
    ~Crease()
    {
        own->twin = twin->twin = nullptr;
        nk_free((void**)&sphere);
        nk_free((void**)&plane);
    }
    Crease(const Crease&) = delete;
    Crease& operator=(const Crease&) = delete;
};

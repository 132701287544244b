// nk_face_fixture.h: planar faces with straight or curved loops in the
// parameter plane of S(u, v) = (u, v, 0).
#pragma once
#include "tests/kernel/nk_topo_fixture.h"
#include "tests/nk/nk_curve_fixture.h"

#include <vector>

// A loop of 2-D pedge curves (each becomes a tedge, in order); straight
// ones also get their 3-D edge (u, v, 0) on the same parameters.
inline NK_BOUNDARY* PedgeLoop(const std::vector<NK_CURVE*>& pedges, int btype)
{
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (NK_CURVE* pc : pedges) {
        NK_CURVE* edge = nullptr;
        if (pc->nbs == 1 && pc->bs0->m == 1 && pc->bs0->n == 1) {
            double d[2], A[3] = {0, 0, 0}, B[3] = {0, 0, 0};
            nk_crv_domain(pc, d);
            nk_eval1_0(d[0], pc, A);
            nk_eval1_0(d[1], pc, B);
            A[2] = B[2] = 0;
            edge = LineCurve(3, A, B, d[0], d[1]);
        }
        last = nk_bld_te(nullptr, last, nullptr, edge, 0.01, 0, -1, 1, pc, 0, nullptr);
        if (!first)
            first = last;
    }
    return nk_bld_bnd(nullptr, nullptr, nullptr, btype, first);
}

// A loop of straight pedges through the corners (closed back to the first),
// each on [0, its length].
inline NK_BOUNDARY* PolygonLoop(const std::vector<double>& uv, int btype)
{
    std::vector<NK_CURVE*> pc;
    const size_t n = uv.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const double* a = &uv[2 * i];
        const double* b = &uv[2 * ((i + 1) % n)];
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        pc.push_back(LineCurve(2, a, b, 0, len));
    }
    return PedgeLoop(pc, btype);
}

// A face on S(u, v) = (u, v, 0) over [0, 2] x [0, 3] with the given loops,
// the outer one first.
inline NK_FACE* PlaneFace(const std::vector<NK_BOUNDARY*>& loops)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {0, 3, 0};
    NK_SURFACE* srf = nk_srf_pln_3pt(P0, P1, P2);
    for (size_t i = 1; i < loops.size(); ++i) {
        NK_BOUNDARY* b = loops[i];
        NK_BOUNDARY* prev = loops[i - 1];
        b->prev = prev;
        b->next = prev->next;
        prev->next->prev = b;
        prev->next = b;
    }
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, loops.empty() ? nullptr : loops[0]);
    for (NK_BOUNDARY* b : loops) {
        b->owner = f;
        nk_ob_rebox(b);
    }
    return f;
}

// Fixture F: the square [0.5, 1.5] x [0.5, 2.5] with the clockwise square
// hole [0.8, 1.2] x [1.2, 1.6].
inline NK_FACE* FaceF(bool with_hole = true)
{
    std::vector<NK_BOUNDARY*> loops{
        PolygonLoop({0.5, 0.5, 1.5, 0.5, 1.5, 2.5, 0.5, 2.5}, 0)};
    if (with_hole)
        loops.push_back(PolygonLoop({0.8, 1.2, 0.8, 1.6, 1.2, 1.6, 1.2, 1.2}, 1));
    return PlaneFace(loops);
}

// planeface.cpp: trimmed planar faces built in-process for the scripted
// tests, on the surface (u, v, 0) so that parameters are coordinates.
#include "support.h"

#include "kernel/nk.h"

namespace zktest {

namespace {

// A loop of straight tedges through the (u, v) corners, closed back to the
// first, each with its 3-D edge (u, v, 0).
NK_BOUNDARY* PolygonLoop(const std::vector<double>& uv, int btype)
{
    NK_TEDGE *first = nullptr, *last = nullptr;
    const size_t n = uv.size() / 2;
    for (size_t i = 0; i < n; i++) {
        const double* a = &uv[2 * i];
        const double* b = &uv[2 * ((i + 1) % n)];
        const double A[3] = {a[0], a[1], 0}, B[3] = {b[0], b[1], 0};
        last = nk_bld_te(nullptr, last, nullptr, nk_crv_line(A, B, 3), 0.01, 0, -1, 1,
                         nk_crv_line(a, b, 2), 0, nullptr);
        if (!first) first = last;
    }
    return nk_bld_bnd(nullptr, nullptr, nullptr, btype, first);
}

}  // namespace

NK_FACE* PlaneFaceXY(double width, double height, const std::vector<std::vector<double>>& loops)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {width, 0, 0}, P2[3] = {0, height, 0};
    NK_BOUNDARY* first = nullptr;
    for (size_t i = 0; i < loops.size(); i++) {
        NK_BOUNDARY* b = PolygonLoop(loops[i], i == 0 ? 0 : 1);
        if (!first) {
            first = b;
            continue;
        }
        b->prev = first->prev;
        b->next = first;
        first->prev->next = b;
        first->prev = b;
    }
    NK_FACE* face = nk_bld_face(nullptr, nullptr, nullptr, nk_srf_pln_3pt(P0, P1, P2), 0, 0, first);
    NK_BOUNDARY* b = first;
    for (size_t i = 0; b && i < loops.size(); i++, b = b->next) {
        b->owner = face;
        nk_ob_rebox(b);
    }
    return face;
}

}  // namespace zktest

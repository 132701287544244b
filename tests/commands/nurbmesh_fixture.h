// nurbmesh_fixture.h: trimmed faces the meshing tests share.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

// A plane face over [0, 4]^2 at z = 0 with a clockwise polygon hole through
// the parameter points given as fractions of the domain; null when the
// plane cannot be made.
inline NK_FACE* PlaneWithPolygonHole(const std::vector<std::pair<double, double>>& hole)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {4, 0, 0}, P2[3] = {4, 4, 0}, P3[3] = {0, 4, 0};
    NK_FACE* face = nk_srf_to_face(nk_srf_4pt(P0, P1, P2, P3));
    if (!face)
        return nullptr;
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    NK_CURVE* crv = nullptr;
    for (size_t i = 0; i + 1 < hole.size(); i++) {
        const double A[3] = {u[0] + hole[i].first * (u[1] - u[0]),
                             v[0] + hole[i].second * (v[1] - v[0]), 0};
        const double B[3] = {u[0] + hole[i + 1].first * (u[1] - u[0]),
                             v[0] + hole[i + 1].second * (v[1] - v[0]), 0};
        NK_SPLINE* bs = nk_bs_line(A, B, 2);
        if (!crv)
            crv = nk_bs_to_crv(bs);
        else
            nk_crv_add_bs(crv, bs);
    }
    nk_set_crv_form(crv);
    EXPECT_EQ(nk_crv_orient2(crv), -1);
    EXPECT_GT(nk_face_add_loop(face, crv, 0.01), 0);
    nk_free_crv(&crv);
    return face;
}

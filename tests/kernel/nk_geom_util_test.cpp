// Small builders: surface point maps and transforms, point and parameter
// lists, the least-squares plane, the guarded unit cross product, and the
// refusals of the hole and capping routines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace {
int Shift(double* P, void* data)
{
    P[2] += *(const double*)data;
    return 0;
}
}  // namespace

TEST(nk_geom_util, SurfaceMapsAndTransforms)
{
    NkStart();
    int err = 0;
    NK_SURFACE* s = nk_bld_srf_arr(1, 1, nullptr, 1, 1, nullptr, 0, 0, nullptr, 3, 0, &err);
    ASSERT_NE(s, nullptr);
    double dz = 2.0;
    nk_srf_map_pts(s, Shift, &dz, nk_box_by_fn);
    EXPECT_EQ(s->node0->Pw[2], 2.0);
    nk_srf_map_pts(s, Shift, &dz, nk_box_by_fn);  // now the box exists
    EXPECT_EQ(s->node0->Pw[2], 4.0);
    EXPECT_EQ(s->box->min[2], 4.0);
    EXPECT_EQ(s->box->max[2], 4.0);
    // A translation by (1, 0, 0) as a 4 x 4 matrix; the box recomputed.
    double m[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double* M[4] = {m[0], m[1], m[2], m[3]};
    nk_srf_xform_mat(s, M);
    EXPECT_EQ(s->box->min[0], 1.0);
    EXPECT_EQ(s->box->max[0], 2.0);
    nk_free_srf(&s);
    NK_SHELL* sh = (NK_SHELL*)1;
    EXPECT_EQ(nk_srf_cap_sh(nullptr, &sh), -2);
    EXPECT_EQ(sh, nullptr);
    EXPECT_EQ(nk_srf_cap_sh(nullptr, nullptr), -1);
}

TEST(nk_geom_util, PointAndParameterLists)
{
    NkStart();
    NK_CP_LIST* cpl = (NK_CP_LIST*)1;
    const double pts[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(nk_cpl_from_pts(0, pts, &cpl), -2);
    EXPECT_EQ(cpl, nullptr);
    ASSERT_EQ(nk_cpl_from_pts(2, pts, &cpl), 0);
    EXPECT_EQ(cpl->n, 2);
    EXPECT_EQ(cpl->cpn->Pw[2], 6.0);
    EXPECT_EQ(cpl->box->max[0], 4.0);
    nk_free_cp_list(&cpl);
    NK_CP_LIST* par = nullptr;
    for (double t : {0.5, 0.1, 0.9, 0.5, 0.3})
        nk_par_list_add(t, &par);
    std::vector<double> got;
    for (NK_CPOINT* c = par->cp1; c; c = c == par->cpn ? nullptr : c->next)
        got.push_back(c->Pw[0]);
    EXPECT_EQ(got, (std::vector<double>{0.1, 0.3, 0.5, 0.5, 0.9}));
    EXPECT_EQ(par->n, 5);
    nk_free_cp_list(&par);
}

TEST(nk_geom_util, PlaneFitAndUnitCross)
{
    NkStart();
    // Points of the plane x + y + z = 1: no spread off it (up to the square
    // root of rounding) and a clear plane.
    const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1}, d[3] = {1, 1, -1},
                 e[3] = {2, -3, 2};
    const double* pts[5] = {a, b, c, d, e};
    double C[3], N[3];
    int flag = -2;
    EXPECT_NEAR(nk_pts_plane_fit(5, pts, C, N, &flag), 0.0, 1e-7);
    EXPECT_EQ(flag, 0);
    const double s = 1 / std::sqrt(3.0);
    EXPECT_NEAR(std::fabs(N[0]), s, 1e-12);
    EXPECT_NEAR(N[0] * N[1], s * s, 1e-12);
    EXPECT_NEAR(N[0] * N[2], s * s, 1e-12);
    EXPECT_NEAR(C[0] + C[1] + C[2], 1.0, 1e-12);
    const double X[3] = {2, 0, 0}, Y[3] = {0, 3, 0}, mX[3] = {-1, 0, 0};
    double U[3];
    EXPECT_EQ(nk_v_unit_cross(X, Y, U), 0);
    EXPECT_EQ(U[2], 1.0);
    EXPECT_EQ(nk_v_unit_cross(X, X, U), 1);
    EXPECT_EQ(nk_v_len(U, 3), 0.0);
    EXPECT_EQ(nk_v_unit_cross(X, mX, U), -1);
    // Points spread evenly in all directions: no clear plane.
    const double f[3] = {-1, 0, 0}, g[3] = {0, -1, 0}, h[3] = {0, 0, -1};
    const double* cube[6] = {a, b, c, f, g, h};
    nk_pts_plane_fit(6, cube, C, N, &flag);
    EXPECT_EQ(flag, 1);
}

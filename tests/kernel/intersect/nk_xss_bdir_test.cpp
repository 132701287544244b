// Branch directions at contacts, from derivative grids written out for
// surfaces touching the plane z = 0 at the origin: a sphere, a cylinder, a
// saddle, and a surface against itself; the parameter direction of a 3-D
// direction.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"

namespace nk_xss_bdir_test {

namespace {

struct Grid {
    NK_DRV_GRID2 g;
    NK_DRV_NODE* node;
};

// S = 0, Su = (1, 0, 0), Sv = (0, 1, 0) (or Sv = (0, -1, 0) with flip, the
// normal then -z), and the second derivatives as the height's Hessian.
void Height(Grid* G, double zuu, double zuv, double zvv, bool flip = false)
{
    G->node = nk_init_drv_grid2(&G->g);
    const double P[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, flip ? -1.0 : 1.0, 0},
                            {0, 0, zuu}, {0, 0, flip ? -zuv : zuv}, {0, 0, zvv}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c)
            G->g.P[i][c] = P[i][c];
}

// |a . b| = 1 for unit vectors along one line.
void ExpectAlong(const double* d, double x, double y, double z)
{
    const double n = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(std::fabs(d[0] * x + d[1] * y + d[2] * z) / n, 1.0, 1e-12)
        << d[0] << " " << d[1] << " " << d[2];
}

}  // namespace

TEST(nk_xss_bdir, ContactsWithThePlane)
{
    nk_init_globals();
    Grid plane, sphere, cyl, saddle;
    Height(&plane, 0, 0, 0);
    Height(&sphere, 1, 0, 1);
    Height(&cyl, 0, 0, 1);  // axis along x
    Height(&saddle, 2, 0, -2);
    double d1[3], d2[3];
    int err = 0;
    EXPECT_EQ(nk_xss_branch_dirs(sphere.node, plane.node, d1, d2, &err), 0);
    EXPECT_EQ(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2], 0.0);
    EXPECT_EQ(nk_xss_branch_dirs(cyl.node, plane.node, d1, d2, &err), 1);
    ExpectAlong(d1, 1, 0, 0);
    ExpectAlong(d2, 1, 0, 0);
    EXPECT_EQ(nk_xss_branch_dirs(saddle.node, saddle.node, d1, d2, &err), -1);
    EXPECT_EQ(nk_xss_branch_dirs(saddle.node, plane.node, d1, d2, &err), 2);
    double e1[3], e2[3];
    EXPECT_EQ(nk_xss_branch_dirs(plane.node, saddle.node, e1, e2, &err), 2);
    ExpectAlong(d1, 1, 1, 0);
    ExpectAlong(d2, 1, -1, 0);
    // Exchanging the surfaces exchanges the order.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(e1[c], d2[c], 1e-15);
        EXPECT_NEAR(e2[c], d1[c], 1e-15);
    }
    // So does turning the plane's normal over.
    Grid down;
    Height(&down, 0, 0, 0, true);
    EXPECT_EQ(nk_xss_branch_dirs(saddle.node, down.node, e1, e2, &err), 2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(e1[c], d2[c], 1e-15);
        EXPECT_NEAR(e2[c], d1[c], 1e-15);
    }
    EXPECT_EQ(err, 0);
}

TEST(nk_xss_bdir, ParameterDirections)
{
    const double Su[3] = {2, 0, 0}, Sv[3] = {1, 1, 0}, D[3] = {3, 1, 5};
    double duv[2];
    EXPECT_EQ(nk_uv_of_dir(D, Su, Sv, duv), 0);
    EXPECT_NEAR(duv[0], 1.0, 1e-15);  // D's tangential part (3, 1, 0) = Su + Sv
    EXPECT_NEAR(duv[1], 1.0, 1e-15);
    EXPECT_EQ(nk_uv_of_dir(D, Su, Su, duv), 1);
    Grid g;
    Height(&g, 0, 0, 0);
    int err = 0;
    const double N[3] = {0, 0, 1};
    nk_srf_dir_uv2(g.node, N, duv, 1, &err);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(duv[1], 1.0);
}

}  // namespace nk_xss_bdir_test

// Surface queries: poles from flags or points, pole sides of parameter
// points, knots under a parameter, parallelograms and planarity.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_q_srf_test {

namespace {
// A degree-1 patch on [0, 1] x [0, 2] with the given four corners
// (P00, P10, P01, P11).
NK_SURFACE* Patch(const std::vector<double>& pts)
{
    return MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 2}, pts);
}
}  // namespace

TEST(nk_q_srf, PolesFromFlagsOrPoints)
{
    NkStart();
    NK_SURFACE* s = MakeSphereOctant(1);
    s->poleu = s->polev = 0;
    // Flags clear: the collapsed top row is found from the points.
    EXPECT_EQ(nk_q_srf_pole(s, 2), 1);
    EXPECT_EQ(nk_q_srf_pole(s, 0), 0);
    EXPECT_EQ(nk_q_srf_pole(s, 4), 0);
    // Flags set: they decide alone.
    s->polev = 1;
    EXPECT_EQ(nk_q_srf_pole(s, 0), 1);
    EXPECT_EQ(nk_q_srf_pole(s, 2), 0);
    EXPECT_EQ(nk_q_srf_side_coinc(s, 0), 0);
    EXPECT_EQ(nk_q_srf_side_end_coinc(s, 0), 1);
    nk_free_srf(&s);

    // A quadratic in u whose first knot has multiplicity 2 only is not
    // clamped there: its collapsed first column is no pole.
    struct Case {
        std::vector<double> ku;
        int pole;
    } cases[] = {{{0, 0, 0, 1, 1, 1}, 1}, {{-1, 0, 0, 1, 1, 1}, 0}};
    for (const Case& c : cases) {
        std::vector<double> pts;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 4; ++i) {
                pts.insert(pts.end(), {i == 0 ? 0.0 : (double)i, i == 0 ? 0.0 : (double)j, 0});
            }
        NK_SURFACE* q = MakeSurface(3, 0, 3, 1, 0, c.ku, {0, 1}, pts);
        EXPECT_EQ(nk_q_srf_pole(q, 3), c.pole) << c.ku[0];
        EXPECT_EQ(nk_srf_q_uclamp(q), c.pole);
        nk_free_srf(&q);
    }
}

TEST(nk_q_srf, SideEndCoincidence)
{
    NkStart();
    // Side 0's first two points coincide, the others do not.
    std::vector<double> pts = {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
    NK_SURFACE* s = MakeSurface(3, 0, 2, 1, 0, {0, 0, 1, 1}, {0, 1}, pts);
    EXPECT_EQ(nk_q_srf_side_end_coinc(s, 0), 1);
    EXPECT_EQ(nk_q_srf_side_end_coinc(s, 2), 0);
    EXPECT_EQ(nk_q_srf_side_coinc(s, 0), 1);
    EXPECT_EQ(nk_q_srf_pole(s, 0), 0);
    nk_free_srf(&s);
}

TEST(nk_q_srf, PoleSideOfParameterPoint)
{
    NkStart();
    // The u-min column collapses onto the origin: a triangle.
    NK_SURFACE* s = Patch({0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0});
    ASSERT_EQ(nk_set_srf_poles(s), 0);
    EXPECT_EQ(s->poleu, 1);
    EXPECT_EQ(s->polev, 0);
    EXPECT_EQ(nk_srf_uv_pole_side(s, 0.0, 0.5), 3);
    EXPECT_EQ(nk_srf_uv_pole(s, 0.0, 0.5), 1);
    EXPECT_EQ(nk_srf_uv_pole(s, 1e-17, 0.5), 1);  // within 10 x 2^-52 of the side
    EXPECT_EQ(nk_srf_uv_pole(s, 0.5, 0.5), 0);
    EXPECT_EQ(nk_srf_uv_pole_side(s, 1.0, 0.5), -1);
    s->poleu = 0;
    EXPECT_EQ(nk_srf_uv_pole(s, 0.0, 0.5), 0);
    EXPECT_EQ(nk_srf_uv_pole_side(nullptr, 0.0, 0.0), -1);
    nk_free_srf(&s);
}

TEST(nk_q_srf, KnotsUnderParameter)
{
    NkStart();
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1, 3}, {0, 1}, std::vector<double>(18, 0.0));
    struct Case {
        double u;
        int on;
    } cases[] = {{1 + 0.5e-10, 1}, {1 - 0.5e-10, 1}, {0 - 2e-10, 0}, {0, 1},
                 {3 + 0.5e-10, 1}, {3 + 2e-10, 0},   {2, 0},         {1 + 2e-10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(nk_srf_q_uknot(c.u, s), c.on) << c.u;
    EXPECT_EQ(s->node, s->node0);  // the current node is restored
    EXPECT_EQ(nk_srf_q_vknot(1.0, s), 1);
    EXPECT_EQ(nk_srf_q_vknot(0.5, s), 0);
    nk_free_srf(&s);
}

TEST(nk_q_srf, ParallelogramAndPlanarity)
{
    NkStart();
    NK_SURFACE* s = Patch({0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0});
    EXPECT_EQ(nk_q_srf_parallelogram(s), 1);
    double P[3], N[3];
    EXPECT_EQ(nk_q_srf_planar(s, 1e-9, P, N), 1);
    EXPECT_NEAR(std::fabs(N[2]), 1.0, 1e-15);
    EXPECT_NEAR(P[0], 1.0, 1e-15);
    s->noden->Pw[0] = 2.01;
    EXPECT_EQ(nk_q_srf_parallelogram(s), 0);
    s->noden->Pw[2] = 0.5;  // twisted
    EXPECT_EQ(nk_q_srf_planar(s, 1e-3, P, N), 0);
    EXPECT_EQ(nk_q_srf_planar(s, 1.0, P, N), 1);

    // A procedural surface is never planar by its control points.
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    s->noden->Pw[2] = 0.0;
    EXPECT_EQ(nk_q_srf_in_plane(s, 1e-9, O, Z), 1);
    void* data = nk_mem_alloc(8);
    ASSERT_EQ(nk_sub_add(&s->sub, data, 38, 8, 3), 1);
    EXPECT_EQ(nk_q_srf_in_plane(s, 1e-9, O, Z), 0);
    data = nk_sub_remove(&s->sub, 38);
    nk_mem_free(&data, 8);
    nk_free_srf(&s);
}

}  // namespace nk_q_srf_test

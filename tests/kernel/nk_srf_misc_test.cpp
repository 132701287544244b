// Whole-surface operations: the exchange of u and v.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"

// T(v, u) = S(u, v) everywhere; degrees, spans, flags exchanged; twice is
// the identity.
TEST(nk_srf_misc, Transpose)
{
    NkStart();
    NK_SURFACE* s = MakeSphereOctant(2);
    NK_SURFACE* t = MakeSphereOctant(2);
    t->formu = 1;
    nk_srf_transpose(t);
    EXPECT_EQ(s->polev, 2);
    EXPECT_EQ(t->poleu, 2);
    EXPECT_EQ(t->polev, 0);
    EXPECT_EQ(t->formv, 1);
    EXPECT_EQ(t->formu, 0);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6, 1.0}) {
            double P[3], Q[3];
            ASSERT_GE(nk_eval2_0(u, v, s, P), 0);
            ASSERT_GE(nk_eval2_0(v, u, t, Q), 0);
            EXPECT_LT(nk_v_dist(P, Q, 3), 1e-14) << u << " " << v;
        }
    nk_srf_transpose(t);
    t->formu = 0;
    EXPECT_EQ(nk_compare(s, t), 0);
    nk_free_srf(&s);
    nk_free_srf(&t);
    nk_srf_transpose(nullptr);
}

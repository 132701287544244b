// Splitting a curve at a parameter or at the point nearest a point.
#include "tests/nk/nk_curve_fixture.h"

TEST(nk_crv_split, PiecesShareTheSplitPoint)
{
    NkStart();
    NK_CURVE* c = BezierCrv({0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0});
    void* out = nullptr;
    const double t = 0.3;
    ASSERT_EQ(nk_crv_split_pt(c, nullptr, &t, &out), 0);
    NK_LIST* list = (NK_LIST*)out;
    ASSERT_EQ(list->length, 2);
    void* a = list->link0->ob;
    void* b = list->link0->next->ob;
    EXPECT_EQ(Domain(a), (std::vector<double>{0, 0.3}));
    EXPECT_EQ(Domain(b), (std::vector<double>{0.3, 1}));
    double E[3], S[3];
    nk_ob_end_pt(a, E);
    nk_ob_start_pt(b, S);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(E[i], S[i]);
    ExpectAllNear({E[0], E[1], E[2]}, {1.116, 1.26, 0}, 1e-15);
    nk_free(&out);

    // By the nearest point; the ends of the domain do not split.
    const double P[3] = {2, 5, 0};
    ASSERT_EQ(nk_crv_split_pt(c, P, nullptr, &out), 0);
    ExpectAllNear(At(((NK_LIST*)out)->link0->next->ob, 0.5), {2, 1.5, 0}, 1e-12);
    nk_free(&out);
    for (double e : {0.0, 1.0, 2.0}) {
        EXPECT_EQ(nk_crv_split_pt(c, nullptr, &e, &out), -5) << e;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(nk_crv_split_pt(c->bs0, nullptr, &t, &out), -3);
    EXPECT_EQ(nk_crv_split_pt(nullptr, nullptr, &t, &out), -2);
    EXPECT_EQ(nk_crv_split_pt(c, nullptr, &t, nullptr), -1);
    nk_free_crv(&c);
}

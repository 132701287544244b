// A trimmed edge against the boundary of the unit square face: a plain
// crossing, a touch at a corner (two boundary tedges, one record), no edge,
// and the sorting and merging of point records.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_x_te_bnd_test {

namespace {
struct XTeBnd : ::testing::Test {
    NK_FACE* face = nullptr;
    std::vector<NK_TEDGE*> tes;
    void SetUp() override
    {
        NkStart();
        face = SquareFace();
    }
    void TearDown() override
    {
        for (NK_TEDGE* te : tes)
            nk_free_te(&te);
        nk_free_face(&face);
    }
    // A tedge without loop on the line P-Q over [0, 1].
    NK_TEDGE* Lone(const double* P, const double* Q)
    {
        NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, LineCurve(3, P, Q, 0, 1), 0, 0, -1, 1,
                                 nullptr, 0, nullptr);
        tes.push_back(te);
        return te;
    }
    std::vector<NK_TEFXD*> Run(NK_TEDGE* te, int* status, int* err)
    {
        NK_TEFXD* list = nullptr;
        nk_x_te_bnd(te, face, 1e-6, &list, status, err);
        std::vector<NK_TEFXD*> v;
        for (NK_TEFXD* d = list; d; d = d->next == list ? nullptr : d->next)
            v.push_back(d);
        got = list;
        return v;
    }
    NK_TEFXD* got = nullptr;
};
}  // namespace

// A lone tedge crossing the bottom side at its middle: the raw point and
// parameter, no face relations, the boundary tedge and its parameter.
TEST_F(XTeBnd, LoneCrossing)
{
    const double P[3] = {0.5, -0.5, 0}, Q[3] = {0.5, 0.5, 0};
    int status = 9, err = 0;
    std::vector<NK_TEFXD*> v = Run(Lone(P, Q), &status, &err);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(v.size(), 1u);
    const NK_TEFXD* d = v[0];
    EXPECT_EQ(d->kind, 1);
    EXPECT_NEAR(d->t, 0.5, 1e-12);
    EXPECT_NEAR(d->P[0], 0.5, 1e-12);
    EXPECT_NEAR(d->P[1], 0, 1e-12);
    EXPECT_EQ(d->uv[0], 1e11);
    EXPECT_EQ(d->tp, 1e11);
    ASSERT_NE(d->hits, nullptr);
    const NK_TEFXV* h = d->hits;
    EXPECT_EQ(h->face, face);
    EXPECT_EQ(h->bte, face->bnd0->te0);
    EXPECT_NEAR(h->bt, 0.5, 1e-12);
    EXPECT_NEAR(h->uv[0], 0.5, 1e-12);
    EXPECT_NEAR(h->uv[1], 0, 1e-12);
    EXPECT_EQ(h->on_own, 11111);
    EXPECT_EQ(h->on_twin, 11111);
    EXPECT_EQ(h->from, 100);
    EXPECT_EQ(h->to, 100);
    nk_free_tefxd(&got);
}

// Through the corner (0, 0) only: the ends of two boundary tedges give one
// record.
TEST_F(XTeBnd, CornerTouchMerges)
{
    const double P[3] = {-1, 1, 0}, Q[3] = {1, -1, 0};
    int status = 9, err = 0;
    std::vector<NK_TEFXD*> v = Run(Lone(P, Q), &status, &err);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0]->t, 0.5, 1e-12);
    EXPECT_NEAR(v[0]->hits->uv[0], 0, 1e-12);
    EXPECT_NEAR(v[0]->hits->uv[1], 0, 1e-12);
    nk_free_tefxd(&got);
}

// No 3-D edge of its own and no twin: nothing, and no error.
TEST_F(XTeBnd, NoEdge)
{
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1, nullptr, 0, nullptr);
    tes.push_back(te);
    int status = 9, err = 0;
    EXPECT_TRUE(Run(te, &status, &err).empty());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(got, nullptr);
}

// Sorting: records out of order come back by t; two at one boundary place
// merge into the later, which takes the earlier one's run-along side;
// more records than any fixed table would hold.
TEST_F(XTeBnd, SortAndMerge)
{
    NK_TEDGE* bte = face->bnd0->te0;
    auto make = [&](NK_TEFXD* ring, double t, double x, int from, int to) {
        const double P[3] = {x, 0, 0}, uv[4] = {x, 0, 0, 0};
        const int on[2] = {11111, 11111}, side[2] = {from, to};
        NK_TEFXD* d = nk_bld_tefxd(ring, 1, P, uv, t, 0, 0, nullptr, nullptr);
        d->hits = nk_bld_tefxv(nullptr, face, uv, on, side, bte, t);
        return d;
    };
    NK_TEFXD* ring = make(nullptr, 0.7, 0.7, 100, 100);
    make(ring, 0.2, 0.2, 4, 100);
    make(ring, 0.2, 0.2, 100, 100);
    for (int i = 0; i < 150; ++i)
        make(ring, 1 + i, 1 + i, 100, 100);
    NK_TEFXD* head = nk_tefx_sort(&ring);
    EXPECT_EQ(head, ring);
    std::vector<double> ts;
    for (NK_TEFXD* d = head; d; d = d->next == head ? nullptr : d->next)
        ts.push_back(d->t);
    ASSERT_EQ(ts.size(), 152u);
    EXPECT_EQ(ts[0], 0.2);
    EXPECT_EQ(ts[1], 0.7);
    EXPECT_EQ(ts[151], 150);
    EXPECT_EQ(head->hits->from, 4);
    EXPECT_EQ(head->hits->to, 100);
    EXPECT_EQ(head->prev->next, head);
    nk_free_tefxd(&ring);
}

}  // namespace nk_x_te_bnd_test

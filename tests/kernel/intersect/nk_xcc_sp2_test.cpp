// Span pairs within a tolerance: shared ends, coincident spans, crossings
// found by the closed forms and by the capsule-tree search with the same
// answers, Newton on a tangential contact, the side codes, and the tidying
// of near-duplicate tangential records.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_crv_fixture.h"

namespace nk_xcc_sp2_test {

namespace {
// A pair of spans as the span-pair entry holds them.
struct Pair {
    NK_SPLINE* a;
    NK_SPLINE* b;
    NK_SP2_WORK work = {};
    Pair(NK_SPLINE* sa, NK_SPLINE* sb, double eps = 1e-6) : a(sa), b(sb)
    {
        work.eps = eps;
        work.pdA = Cache(a);
        work.pdB = Cache(b);
    }
    ~Pair()
    {
        nk_free_ccxd(&work.ring);
        nk_free_ply_dat(&work.pdA);
        nk_free_ply_dat(&work.pdB);
        nk_bs_free(&a);
        nk_bs_free(&b);
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;
    static NK_PLY_DAT* Cache(NK_SPLINE* bs)
    {
        NK_PLY_REQ req = {{bs, bs->node0, 0}, nullptr};
        NK_PLY_DAT* pd = nullptr;
        EXPECT_EQ(nk_ply_dat_of_span(&req, &pd), 1);
        return pd;
    }
    int Count() const
    {
        int n = 0;
        if (NK_CCXD* r = work.ring)
            do {
                ++n;
                r = r->next;
            } while (r != work.ring);
        return n;
    }
};

NK_SPLINE* Seg(double x0, double y0, double x1, double y1)
{
    return MakeBs(2, 1, 0, {0, 1}, {x0, y0, x1, y1});
}

// y = 6 t (1 - t), x = 3 t.
NK_SPLINE* Arch()
{
    return MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 2, 2, 2, 3, 0});
}

const double kLo = (1 - 1 / std::sqrt(3.0)) / 2, kHi = (1 + 1 / std::sqrt(3.0)) / 2;

struct Sp2 : ::testing::Test {
    void SetUp() override { NkStart(); }
};
}  // namespace

TEST_F(Sp2, SharedEnds)
{
    {
        Pair p(Seg(0, 0, 1, 0), Seg(1, 0, 2, 0));  // continuing each other
        int err = 0;
        ASSERT_EQ(nk_sp2_shared_end(&p.work, &err), 1);
        ASSERT_EQ(p.Count(), 1);
        EXPECT_EQ(p.work.ring->s, 1);
        EXPECT_EQ(p.work.ring->t, 0);
        EXPECT_EQ(p.work.ring->from, 1);
        EXPECT_EQ(p.work.ring->to, -1);
    }
    const struct {
        double x1, y1;
    } undecided[] = {{1, 1}, {0.5, 0.1}};  // a right angle, an acute one
    for (const auto& u : undecided) {
        Pair p(Seg(0, 0, 1, 0), Seg(1, 0, u.x1, u.y1));
        int err = 0;
        EXPECT_EQ(nk_sp2_shared_end(&p.work, &err), -1) << u.x1;
        EXPECT_EQ(err, 0);
    }
    Pair apart(Seg(0, 0, 1, 0), Seg(2, 0, 3, 0));
    int err = 0;
    EXPECT_EQ(nk_sp2_shared_end(&apart.work, &err), 0);
    Pair flat(Seg(0, 0, 0, 0), Seg(0, 0, 1, 0));
    EXPECT_EQ(nk_sp2_shared_end(&flat.work, &err), 0);
    EXPECT_EQ(err, 1);
}

// A span against its reversed copy: the shared ends cannot decide, the
// control polygons agree reversed: one overlap from end to end.
TEST_F(Sp2, ReversedCopyOverlaps)
{
    Pair p(Arch(), MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {3, 0, 2, 2, 1, 2, 0, 0}));
    int err = 0;
    ASSERT_EQ(nk_sp2_shared_end(&p.work, &err), -1);
    ASSERT_NE(nk_sp2_same_span(&p.work, &err), 0);
    ASSERT_EQ(p.Count(), 2);
    const NK_CCXD* r0 = p.work.ring;
    const NK_CCXD* r1 = r0->next;
    EXPECT_EQ(r0->s, 0);
    EXPECT_EQ(r0->t, 1);
    EXPECT_EQ(r0->from, -1);
    EXPECT_EQ(r0->to, 0);
    EXPECT_EQ(r1->s, 1);
    EXPECT_EQ(r1->t, 0);
    EXPECT_EQ(r1->from, 0);
    EXPECT_EQ(r1->to, -1);
    EXPECT_EQ(r0->parallel, -1);
}

// The arch crosses y = 1 at t = (1 -+ 1 / sqrt 3) / 2 on both spans: as a
// straight span (closed form) and as a straight cubic (capsule search).
TEST_F(Sp2, CrossingsByClosedFormAndBySearch)
{
    const struct {
        NK_SPLINE* (*make)();
        const char* what;
    } cases[] = {
        {[] { return Seg(0, 1, 3, 1); }, "line"},
        {[] { return MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 2, 1, 3, 1}); }, "cubic"},
    };
    for (const auto& c : cases) {
        Pair p(Arch(), c.make());
        int err = 0;
        nk_ply2_x_ends(&p.work, nullptr, nullptr, nullptr, nullptr, &err);
        ASSERT_EQ(err, 0) << c.what;
        ASSERT_EQ(p.Count(), 2) << c.what;
        const NK_CCXD* r = p.work.ring;
        const double want[2] = {kLo, kHi};
        for (int i = 0; i < 2; ++i, r = r->next) {
            EXPECT_NEAR(r->s, want[i], 1e-9) << c.what;
            EXPECT_NEAR(r->t, want[i], 1e-9) << c.what;
            EXPECT_LT(r->dist, 1e-9);
            EXPECT_EQ(r->parallel, 0);
            EXPECT_EQ(r->from, 1);  // apart before, between and after
            EXPECT_EQ(r->to, 1);
        }
    }
}

// A quarter of the unit circle against a line through its middle.
TEST_F(Sp2, ArcAgainstCubic)
{
    const double w = std::sqrt(0.5);
    Pair p(MakeBs(2, 2, 1, {0, 0, 1, 1}, {1, 0, 1, 1, 1, w, 0, 1, 1}),
           MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1, 2, 2}));
    int kA = 0, kB = 0;
    NK_SPLINE* bezA = nk_ply_dat_bez(p.work.pdA);
    NK_SPLINE* bezB = nk_ply_dat_bez(p.work.pdB);
    ASSERT_EQ(nk_sp2_kinds(bezA, bezB, &kA, &kB), 1);
    EXPECT_EQ(kA, 3);
    int err = 0;
    nk_ply2_x_ends(&p.work, nullptr, nullptr, nullptr, nullptr, &err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(p.Count(), 1);
    EXPECT_NEAR(p.work.ring->s, 0.5, 1e-9);  // the arc's middle, by symmetry
    EXPECT_NEAR(p.work.ring->A[0], w, 1e-9);
    EXPECT_NEAR(p.work.ring->t, w / 2, 1e-9);
}

// A parabola touching the x axis at its vertex: the distance is quartic
// along the contact, so the steps shrink only linearly; 10 steps leave it
// short, more reach it.
TEST_F(Sp2, NewtonOnTangentialContact)
{
    Pair p(MakeBs(2, 2, 0, {0, 0, 1, 1}, {-1, 1, 0, -1, 1, 1}),
           MakeBs(2, 2, 0, {0, 0, 1, 1}, {-1, 0, 0, 0, 1, 0}));
    NK_SPLINE* pa = nk_ply_dat_pow(p.work.pdA);
    NK_SPLINE* pb = nk_ply_dat_pow(p.work.pdB);
    double s, t, ea, eb;
    int hit = 0, err = 0;
    EXPECT_EQ(nk_ply2_newton(pa, pb, 10, 0, 1, 0, 1, 0.8, 0.3, &s, &t, 1e-6, &hit, &ea, &eb, &err),
              0);
    EXPECT_EQ(hit, 0);
    EXPECT_NEAR(s, 0.5, 1e-2);
    EXPECT_EQ(nk_ply2_newton(pa, pb, 60, 0, 1, 0, 1, 0.8, 0.3, &s, &t, 1e-6, &hit, &ea, &eb, &err),
              1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(hit, 1);
    EXPECT_NEAR(s, 0.5, 1e-5);
    EXPECT_NEAR(t, 0.5, 1e-5);
    // Crossing spans converge to their crossing from inside.
    Pair q(Arch(), MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 2, 1, 3, 1}));
    ASSERT_EQ(nk_ply2_newton(nk_ply_dat_pow(q.work.pdA), nk_ply_dat_pow(q.work.pdB), 10, 0, 1, 0,
                             1, 0.3, 0.1, &s, &t, 1e-6, &hit, &ea, &eb, &err),
              1);
    EXPECT_NEAR(s, kLo, 1e-12);
    EXPECT_NEAR(t, kLo, 1e-12);
    EXPECT_EQ(hit, 1);
}

// Records kept in (s, t) order; a record within the tolerances merges.
TEST_F(Sp2, RecordsStaySortedAndMerge)
{
    Pair p(Arch(), Seg(0, 1, 3, 1));
    const double s[] = {0.5, 0.2, 0.9, 0.2};
    const double t[] = {0.1, 0.7, 0.3, 0.4};
    int err = 0;
    for (int i = 0; i < 4; ++i) {
        NK_CCXD* r = nk_sp2_new_pt(s[i], t[i], &p.work, &err);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(nk_sp2_add_pt(r, &p.work, 1e-10, 1e-10), 1);
    }
    NK_CCXD* r = nk_sp2_new_pt(0.5 + 1e-12, 0.1, &p.work, &err);
    EXPECT_EQ(nk_sp2_add_pt(r, &p.work, 1e-10, 1e-10), 0);
    nk_free_ccxd(&r);
    ASSERT_EQ(p.Count(), 4);
    const double want[4][2] = {{0.2, 0.4}, {0.2, 0.7}, {0.5, 0.1}, {0.9, 0.3}};
    r = p.work.ring;
    for (const auto& w : want) {
        EXPECT_EQ(r->s, w[0]);
        EXPECT_EQ(r->t, w[1]);
        r = r->next;
    }
    // Deleting a record whose side was apart passes that on.
    NK_CCXD* third = p.work.ring->next->next;
    third->to = 1;
    NK_CCXD* second = third->prev;
    second->to = 0;
    nk_sp2_del_pt(&p.work, &third);
    EXPECT_EQ(second->to, 1);
    EXPECT_EQ(p.Count(), 3);
}

// Two tangential records 2e-6 apart, one at an s-knot and the other at a
// t-knot, describe one contact: the nearer one stays (deleting both lost
// the contact).
TEST_F(Sp2, CleanKeepsOneOfKnotDuplicates)
{
    Pair p(Arch(), Seg(0, 1, 3, 1), 1e-5);
    const double A0[3] = {1, 1, 0}, A1[3] = {1 + 2e-6, 1, 0};
    NK_CCXD* a = nk_bld_ccxd(nullptr, nullptr, 0.3, 0.5, A0, A0, 2e-10, 0, 2);
    NK_CCXD* b = nk_bld_ccxd(nullptr, nullptr, 0.3 + 1e-6, 0.5 + 1e-6, A1, A1, 1e-10, 0, 2);
    for (NK_CCXD* r : {a, b}) {
        r->md_A_to_B = r->md_B_to_A = r->parallel = 1;
        nk_sp2_add_pt(r, &p.work, 1e-10, 1e-10);
    }
    a->at_s_knot = 1;
    b->at_t_knot = 1;
    const NK_CCXD* far_rec = nullptr;
    nk_sp2_clean(&p.work);
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p.work.ring, b);
    EXPECT_EQ(far_rec, nullptr);
    // A record farther apart than eps is dropped.
    const double B0[3] = {2, 1, 0}, B1[3] = {2, 1.1, 0};
    NK_CCXD* f = nk_bld_ccxd(nullptr, nullptr, 0.7, 0.6, B0, B1, 0.1, 0, 2);
    nk_sp2_add_pt(f, &p.work, 1e-10, 1e-10);
    nk_sp2_clean(&p.work);
    EXPECT_EQ(p.Count(), 1);
}

TEST_F(Sp2, SideOfPlane)
{
    NK_SPLINE* bs = Arch();
    const double P[3] = {0, -1, 0}, N[3] = {0, 1, 0}, O[3] = {0, 0, 0};
    EXPECT_EQ(nk_pts_side_pln(P, N, bs, 0), 1);
    EXPECT_EQ(nk_pts_side_pln(O, N, bs, 0), 0);    // the end points touch
    EXPECT_EQ(nk_pts_side_pln(O, N, bs, -1), 0);   // the last still does
    const double Q[3] = {0, 1, 0};
    EXPECT_EQ(nk_pts_side_pln(Q, N, bs, 0), 0);    // mixed
    const double R[3] = {0, 5, 0};
    EXPECT_EQ(nk_pts_side_pln(R, N, bs, 1), -1);
    nk_bs_free(&bs);
}

// Spans leaving one point at a small angle, one above and one below the
// difference of their directions: one Newton solve settles them; with
// nothing tangential recorded the capsules must search.
TEST_F(Sp2, MethodAtACommonEnd)
{
    Pair p(MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 0.1, 2, 0.5}),
           MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, -0.1, 2, -0.5}));
    EXPECT_EQ(nk_sp2_method(&p.work), 0);
    int err = 0;
    NK_CCXD* r = nk_sp2_new_pt(0, 0, &p.work, &err);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->at_s_knot, 1);
    EXPECT_EQ(r->md_A_to_B, 1);
    nk_sp2_add_pt(r, &p.work, 1e-10, 1e-10);
    EXPECT_EQ(nk_sp2_method(&p.work), -1);
}

}  // namespace nk_xcc_sp2_test

// Curve-curve intersection within a tolerance: the driver on segments, the
// order, insertion and merging of records, and the closed-form segment
// worker's side codes.
#include "tests/kernel/nk_o_fixture.h"

#include <vector>

namespace nk_xcc_test {

namespace {

NK_CURVE* Seg(double x0, double y0, double x1, double y1)
{
    const double P[3] = {x0, y0, 0}, Q[3] = {x1, y1, 0};
    return nk_crv_line(P, Q, 3);
}

struct Rec {
    double s, t;
    int from, to;
};

std::vector<Rec> Records(const NK_XCC_HEADER* x)
{
    std::vector<Rec> out;
    const NK_CCXD* r = x->ccxd0;
    for (int i = 0; r && i < 100; ++i) {
        out.push_back({r->s, r->t, r->from, r->to});
        r = r->next;
        if (r == x->ccxd0)
            break;
    }
    return out;
}

// Runs the driver on two segments and returns the records.
std::vector<Rec> Intersect(NK_CURVE* a, NK_CURVE* b, double eps, int* err, NK_XCC_HEADER** keep = nullptr)
{
    NK_XCC_HEADER* x = nk_bld_xcc_header(a, b, eps, nullptr);
    nk_xcc_eps(x, err);
    std::vector<Rec> r = Records(x);
    if (keep)
        *keep = x;
    else
        nk_free_xcc_header(&x);
    return r;
}

} // namespace

TEST(nk_xcc, SegmentCases)
{
    NkStart();
    struct Case {
        const char* name;
        double a[4], b[4];
        std::vector<Rec> want;
    } cases[] = {
        // collinear overlap: its two ends, side codes 0 toward the overlap
        {"overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, {{1, 0, 1, 0}, {2, 1, 0, -1}}},
        // end to end: one record, the last sample of A
        {"touch", {0, 0, 1, 0}, {1, 0, 1, 1}, {{1, 0, 1, -1}}},
        // crossing in the middle
        {"cross", {0, 0, 2, 2}, {0, 2, 2, 0}, {{std::sqrt(2.0), std::sqrt(2.0), 1, 1}}},
        // parallel and apart, and apart by the boxes
        {"parallel", {0, 0, 2, 0}, {0, 1, 2, 1}, {}},
        {"far", {0, 0, 1, 0}, {5, 5, 6, 6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NK_CURVE* a = Seg(c.a[0], c.a[1], c.a[2], c.a[3]);
        NK_CURVE* b = Seg(c.b[0], c.b[1], c.b[2], c.b[3]);
        int err = -1;
        const std::vector<Rec> got = Intersect(a, b, 1e-6, &err);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].s, c.want[i].s, 1e-12);
            EXPECT_NEAR(got[i].t, c.want[i].t, 1e-12);
            EXPECT_EQ(got[i].from, c.want[i].from);
            EXPECT_EQ(got[i].to, c.want[i].to);
        }
        nk_free((void**)&a);
        nk_free((void**)&b);
    }
}

TEST(nk_xcc, CrossingIsClassified)
{
    NkStart();
    NK_CURVE* a = Seg(0, 0, 2, 2);
    NK_CURVE* b = Seg(0, 2, 2, 0);
    NK_XCC_HEADER* x = nullptr;
    int err = -1;
    Intersect(a, b, 0.0, &err, &x);
    EXPECT_DOUBLE_EQ(x->eps, 1e-6); // a zero tolerance is raised to the kernel's
    ASSERT_NE(x->ccxd0, nullptr);
    const NK_CCXD* r = x->ccxd0;
    EXPECT_EQ(r->parallel, 0);
    EXPECT_EQ(r->md_A_to_B, 1);
    EXPECT_EQ(r->md_B_to_A, 1);
    EXPECT_EQ(r->at_s_knot, 0);
    EXPECT_NEAR(r->A[0], 1.0, 1e-12);
    EXPECT_NEAR(r->B[1], 1.0, 1e-12);
    EXPECT_NEAR(r->dist, 0.0, 1e-12);
    nk_free_xcc_header(&x);
    EXPECT_EQ(x, nullptr);

    // the segments' shared end is a knot of both: flags from the geometry
    NK_CURVE* c = Seg(2, 2, 4, 0);
    Intersect(a, c, 1e-6, &err, &x);
    ASSERT_NE(x->ccxd0, nullptr);
    EXPECT_EQ(x->ccxd0->at_s_knot, 1);
    EXPECT_EQ(x->ccxd0->at_t_knot, 1);
    EXPECT_EQ(x->ccxd0->parallel, 0);
    EXPECT_EQ(x->ccxd0->md_A_to_B, 1); // A - B is zero
    nk_free_xcc_header(&x);
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_free((void**)&c);
}

TEST(nk_xcc, SelfAndMismatchedInput)
{
    NkStart();
    NK_CURVE* a = Seg(0, 0, 1, 0);
    int err = -1;
    EXPECT_TRUE(Intersect(a, a, 1e-6, &err).empty());
    EXPECT_EQ(err, 0);
    const double P[2] = {0, 0}, Q[2] = {1, 1};
    NK_CURVE* b = nk_crv_line(P, Q, 2);
    EXPECT_TRUE(Intersect(a, b, 1e-6, &err).empty());
    EXPECT_EQ(err, 4);
    nk_xcc_eps(nullptr, &err);
    EXPECT_EQ(err, 0);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_xcc, ZeroLengthSegmentIsAPoint)
{
    NkStart();
    const double P[3] = {1, 0, 0}, Z[3] = {1, 0, 0};
    NK_SPLINE* pt = nk_bs_line_t(0, 1, P, Z, 3);
    ASSERT_NE(pt, nullptr);
    NK_CURVE* a = Seg(0, 0, 2, 0);
    NK_XCC_HEADER* x = nk_bld_xcc_header(a, a, 1e-6, nullptr);
    int err = -1;
    EXPECT_EQ(nk_xcc_line_line(x, a->bs0, pt, 0, &err), 1);
    ASSERT_NE(x->ccxd0, nullptr);
    EXPECT_NEAR(x->ccxd0->s, 1.0, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(x->ccxd0->B[i]));
    nk_free_xcc_header(&x);
    nk_free((void**)&pt);
    nk_free((void**)&a);
}

TEST(nk_xcc, InsertSortsAndMerges)
{
    NkStart();
    NK_XCC_HEADER* x = nk_bld_xcc_header(nullptr, nullptr, 1e-6, nullptr);
    const double P[3] = {0, 0, 0};
    NK_CCXD* cursor = nullptr;
    // s values out of order; 2 twice (the second within 1e-10, from 0)
    const double s[] = {2, 0.5, 3, 1, 2 + 1e-11, 0.5};
    const int from[] = {1, -1, 1, 1, 0, 1};
    for (int i = 0; i < 6; ++i) {
        NK_CCXD* r = nk_bld_ccxd(nullptr, nullptr, s[i], 0, P, P, 0, 0, 3);
        r->from = from[i];
        nk_ccxd_insert(x, &cursor, &r);
        EXPECT_EQ(r == nullptr, i >= 4) << i; // merged records are freed
    }
    const std::vector<Rec> got = Records(x);
    ASSERT_EQ(got.size(), 4u);
    const double want_s[] = {0.5, 1, 2, 3};
    const int want_from[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(got[i].s, want_s[i]);
        EXPECT_EQ(got[i].from, want_from[i]);
    }
    // a knot side orders records at one parameter
    NK_CCXD a{}, b{};
    a.s = b.s = 1;
    a.at_s_knot = -1;
    b.at_s_knot = 1;
    EXPECT_EQ(nk_ccxd_cmp(&a, &b), -1);
    EXPECT_EQ(nk_ccxd_cmp(&b, &a), 1);
    b.at_s_knot = 0;
    EXPECT_EQ(nk_ccxd_cmp(&a, &b), 0);
    nk_free_xcc_header(&x);
}

TEST(nk_xcc, ParallelogramsNear)
{
    // unit square in z = 0 against a unit square moved by an offset
    const double P[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    struct Case {
        double off[3];
        int want;
    } cases[] = {
        {{0.5, 0.5, 0}, 1},    // overlapping
        {{1.05, 0, 0}, 0},     // beside, 0.05 apart
        {{1.005, 0, 0}, 1},    // beside within 0.01
        {{0.2, 0.2, 0.5}, 0},  // above, parallel
        {{0.2, 0.2, 0.009}, 1},
    };
    for (const Case& c : cases) {
        const double Q[3] = {c.off[0], c.off[1], c.off[2]};
        EXPECT_EQ(nk_pgram_near(P, X, Y, 1, 1, Z, Q, X, Y, 1, 1, Z, 0.01), c.want)
            << c.off[0] << " " << c.off[2];
    }
    // a vertical square standing in the middle of the first: its edge meets
    const double Q[3] = {0.5, 0, 0.005};
    EXPECT_EQ(nk_pgram_near(P, X, Y, 1, 1, Z, Q, Y, Z, 1, 1, X, 0.01), 1);
}

}  // namespace nk_xcc_test

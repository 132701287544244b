// The bridge between toolkit records and kernel splines and surfaces:
// exact round trips, knot sharing, excess multiplicity, rational forms,
// the reported argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "hr/hr_capture.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace HR_NK_test {

namespace {

// Toolkit error reports of the running test.
using ReportCatcher = HrCapture;
// The reference binds to the capture's own list, not a copy, so a test sees each report as it
// arrives and can empty the list with clear().
std::vector<HrReport>& reports = HrCapture::Errors();

// The record borrows the storage of both vectors. They must outlive it and must not be resized
// while it is in use, and it must not be given to FreeNurbArrays.
HR_Nurb Curve(int dim, int is_rat, int order, std::vector<double>& knot, std::vector<double>& cv)
{
    // A weight counts as one more number per point: 10 numbers with dim 2 and no weights make 5
    // points, 9 numbers with dim 2 and weights make 3.
    const int cv_count = (int)cv.size() / (dim + is_rat);
    return HR_Nurb{dim, is_rat, order, cv_count, cv.data(), knot.data()};
}

// The count comes from the caller because a bare array carries none. A curve record has order +
// cv_count - 2 knots and cv_count * (dim + is_rat) point numbers.
std::vector<double> Vec(const double* p, size_t n)
{
    return std::vector<double>(p, p + n);
}

// For records filled by a converter, whose arrays come from the heap while the record itself stays
// with the test. Clearing the record afterwards means a second call frees only null pointers.
void FreeNurbArrays(HR_Nurb& c)
{
    std::free(c.cv);
    std::free(c.knot);
    c = HR_Nurb{};
}

}  // namespace

// Order 4, knots 0 0 0 1 2 2 2: two spans, three cells, back unchanged.
TEST(HR_NK, CurveRoundTrip)
{
    NkStart();
    // Order 4 with 5 points needs 4 + 5 - 2 = 7 knots.
    std::vector<double> knot = {0, 0, 0, 1, 2, 2, 2};
    std::vector<double> cv = {0, 0, 1, 2, 3, 2, 4, 0, 5, -1};
    HR_Nurb in = Curve(2, 0, 4, knot, cv);
    // A nonzero junk address goes in, so the converter has to overwrite the pointer without
    // reading through it.
    NK_SPLINE* bs = reinterpret_cast<NK_SPLINE*>(1);
    ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), 0);
    // m is the order less one, and n is the number of control points less m: 5 - 3 = 2.
    EXPECT_EQ(bs->m, 3);
    EXPECT_EQ(bs->n, 2);
    EXPECT_EQ(bs->rat, 0);
    EXPECT_EQ(bs->ctype, 0);
    EXPECT_EQ(bs->node, bs->node0);
    // One cell for each distinct knot value: 0, 1 and 2.
    EXPECT_EQ(CellCount(bs), 3);
    EXPECT_EQ(Knots(bs), knot);
    HR_Nurb out;
    ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &out), 0);
    EXPECT_EQ(out.order, 4);
    EXPECT_EQ(out.cv_count, 5);
    EXPECT_EQ(out.is_rat, 0);
    EXPECT_EQ(Vec(out.knot, 7), knot);
    EXPECT_EQ(Vec(out.cv, 10), cv);
    FreeNurbArrays(out);
    nk_bs_free(&bs);
}

// Knots that decrease (or are NaN) give -2 and no spline; repeated knots
// share cells; an interior knot of order multiplicity loses one copy and
// one control point.
TEST(HR_NK, KnotVectors)
{
    NkStart();
    {
        // Order 3 with 3 points needs 4 knots, so the length is right and only the step from 2
        // down to 1 is at fault.
        std::vector<double> knot = {0, 2, 1, 3}, cv = {0, 1, 2};
        HR_Nurb in = Curve(1, 0, 3, knot, cv);
        NK_SPLINE* bs = nullptr;
        EXPECT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), -2);
        EXPECT_EQ(bs, nullptr);
        // NaN compares false with everything, so a plain test for a smaller next knot would miss
        // it. The record is built again because assigning to a vector may move its storage.
        knot = {0, NAN, 1, 3};
        in = Curve(1, 0, 3, knot, cv);
        EXPECT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), -2);
        EXPECT_EQ(bs, nullptr);
    }
    {
        // The double knot 1 stays below the order 3, so no copy is dropped. Six knots still share
        // three cells.
        std::vector<double> knot = {0, 0, 1, 1, 2, 2}, cv = {0, 1, 2, 3, 4};
        HR_Nurb in = Curve(1, 0, 3, knot, cv);
        NK_SPLINE* bs = nullptr;
        ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), 0);
        EXPECT_EQ(CellCount(bs), 3);
        // 5 points less degree 2. The count includes the empty span between the two copies of 1,
        // so it is not the number of distinct spans.
        EXPECT_EQ(bs->n, 3);
        nk_bs_free(&bs);
    }
    {
        // c0 .. c5 on a curve with a corner at the triple knot 1.
        std::vector<double> knot = {0, 0, 1, 1, 1, 2, 2};
        // Six points (0,0) (1,2) (2,2) (3,1) (4,0) (5,1), matching 3 + 6 - 2 = 7 knots.
        std::vector<double> cv = {0, 0, 1, 2, 2, 2, 3, 1, 4, 0, 5, 1};
        HR_Nurb in = Curve(2, 0, 3, knot, cv);
        NK_SPLINE* bs = nullptr;
        ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), 0);
        HR_Nurb out;
        ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &out), 0);
        EXPECT_EQ(out.cv_count, 5);
        // One of the three copies of 1 is gone, which leaves 3 + 5 - 2 = 6 knots for the five
        // remaining points.
        EXPECT_EQ(Vec(out.knot, 6), (std::vector<double>{0, 0, 1, 1, 2, 2}));
        // The point removed is the third, (2, 2); its successor (3, 1) now follows (1, 2).
        EXPECT_EQ(Vec(out.cv, 10), (std::vector<double>{0, 0, 1, 2, 3, 1, 4, 0, 5, 1}));
        FreeNurbArrays(out);
        nk_bs_free(&bs);
    }
}

// Every argument check reports the source path, its line and its text.
TEST(HR_NK, ReportedChecks)
{
    NkStart();
    // Has to exist before the table below is built, because the table's initializers make the
    // failing calls.
    ReportCatcher catcher;
    std::vector<double> knot = {0, 1}, cv = {0, 1};
    HR_Nurb c = Curve(1, 0, 2, knot, cv);
    // Shares its arrays with c and differs only in is_rat, so no other part of that check can be
    // what fails.
    HR_Nurb bad = c;
    bad.is_rat = 2;
    HR_NurbSrf sbad = {};
    NK_SPLINE* bs = nullptr;
    NK_SURFACE* srf = nullptr;
    NK_SPLINE empty = {};
    NK_SURFACE sempty = {};
    // Braced initializers run from left to right, so report i belongs to row i. A new row must
    // keep this order, and its number is the source line that the report is expected to carry.
    const struct { int rc, line; } cases[] = {
        {HR_ConvertNurbToNK_SPLINE(&c, nullptr), 206},
        {HR_ConvertNurbToNK_SPLINE(&bad, &bs), 208},
        {HR_ConvertNurbSrfToNK_SURFACE(&sbad, nullptr), 300},
        {HR_ConvertNurbSrfToNK_SURFACE(&sbad, &srf), 302},
        {HR_ConvertNK_SPLINEToNurb(&empty, nullptr), 778},
        {HR_ConvertNK_SPLINEToNurb(nullptr, &c), 780},
        {HR_ConvertNK_SPLINEToNurb(&empty, &c), 781},
        {HR_ConvertNKObjectToNurb(&empty, nullptr), 811},
        {HR_ConvertNKObjectToNurb(nullptr, &c), 813},
        {HR_ConvertNK_SURFACEToNurbSrf(&sempty, nullptr), 1002},
        {HR_ConvertNK_SURFACEToNurbSrf(nullptr, &sbad), 1004},
        {HR_ConvertNK_SURFACEToNurbSrf(&sempty, &sbad), 1005}};
    // Must stop the test on a mismatch, since the loop and the fixed indices below rely on one
    // report per row.
    ASSERT_EQ(reports.size(), std::size(cases));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(cases[i].rc, -32101) << cases[i].line;
        EXPECT_EQ(reports[i].line, cases[i].line);
        EXPECT_EQ(reports[i].source, "C:\\src\\nk\\HR_NK");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(reports[i].message.rfind("ILLEGAL INPUT: ", 0), 0u) << reports[i].message;
    }
    EXPECT_EQ(reports[0].message, "ILLEGAL INPUT: !bs_addr");
    EXPECT_EQ(reports[1].message,
              "ILLEGAL INPUT: !pNurb||!pNurb->knot||!pNurb->cv||pNurb->dim<1||pNurb->is_rat<0||"
              "pNurb->is_rat>1 ||pNurb->order<2||pNurb->cv_count<pNurb->order");
    // Row 6 passes the zeroed spline, whose m of 0 already breaks the first condition.
    EXPECT_EQ(reports[6].message, "ILLEGAL INPUT: bs->m < 1 || bs->n < 1 || bs->dim < 1");
    // Records cleared before the object is looked at.
    EXPECT_EQ(c.cv, nullptr);
    EXPECT_EQ(sbad.cv, nullptr);
    // Another class: refused without a report.
    reports.clear();
    // The class id settles it: a list is not curve-like, so the usual error code comes back while
    // the emptied report list stays empty.
    NK_OB other = {NK_LIST_ID, nullptr};
    EXPECT_EQ(HR_ConvertNKObjectToNurb(&other, &c), -32101);
    EXPECT_TRUE(reports.empty());
}

// Negative weights are turned positive; the kernel spline is plain
// rational; types LINE and BEZIER; nk_bs_bezier leaves the type 0.
TEST(HR_NK, WeightsAndTypes)
{
    NkStart();
    const double r = std::sqrt(0.5);
    std::vector<double> knot = {0, 0, 1, 1};
    // Homogeneous points with all signs flipped: (-1, 0, -1) is the point (1, 0), and (-r, -r, -r)
    // is (1, 1) with weight size r. Together they describe a quarter of the unit circle.
    std::vector<double> cv = {-1, 0, -1, -r, -r, -r, 0, -1, -1};
    HR_Nurb in = Curve(2, 1, 3, knot, cv);
    NK_SPLINE* bs = nullptr;
    ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), 0);
    EXPECT_EQ(bs->rat, 1);
    EXPECT_EQ(bs->ctype, NK_BEZIER);
    // The second control point is held as plain coordinates beside its weight: (-r, -r, -r)
    // becomes (1, 1, r). That is why Pw[0] is 1 and not r.
    EXPECT_EQ(bs->node0->next->Pw[0], 1);
    EXPECT_EQ(bs->node0->next->Pw[2], r);
    double P[2];
    nk_eval_bs_pt(0.5, bs, P);
    // At the middle the homogeneous sum is (0.25 + r/2, 0.25 + r/2, 0.5 + r/2), and dividing gives
    // (0.7071, 0.7071), at distance 1 from the origin.
    EXPECT_NEAR(std::hypot(P[0], P[1]), 1, 1e-15);
    HR_Nurb out;
    ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &out), 0);
    EXPECT_EQ(out.is_rat, 1);
    // On the way back the coordinates are multiplied by the weight again, so (1, 1, r) returns as
    // (r, r, r), now with positive signs.
    EXPECT_EQ(Vec(out.cv, 9), (std::vector<double>{1, 0, 1, r, r, r, 0, 1, 1}));
    FreeNurbArrays(out);
    nk_bs_free(&bs);

    std::vector<double> lk = {0, 1}, lcv = {0, 0, 3, 4};
    in = Curve(2, 0, 2, lk, lcv);
    ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), 0);
    EXPECT_EQ(bs->ctype, 1);
    nk_bs_free(&bs);

    // The same two points got type 1 from the converter above; built directly, the spline has type
    // 0.
    EXPECT_EQ(nk_bs_bezier(2, 0, 2, lcv.data(), &bs), 0);
    EXPECT_EQ(bs->ctype, 0);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 1}));
    nk_bs_free(&bs);
    EXPECT_EQ(nk_bs_bezier(2, 1, 3, cv.data(), &bs), 0);
    EXPECT_EQ(bs->rat, 1);
    // cv still holds its negative weights, so this builder turns the signs as well.
    EXPECT_EQ(bs->node0->next->Pw[2], r);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(CellCount(bs), 2);
    nk_bs_free(&bs);
    // The three refusals are an order below 2, a dim below 1 and missing points.
    EXPECT_EQ(nk_bs_bezier(2, 0, 1, lcv.data(), &bs), -1);
    EXPECT_EQ(bs, nullptr);
    EXPECT_EQ(nk_bs_bezier(0, 0, 2, lcv.data(), &bs), -1);
    EXPECT_EQ(nk_bs_bezier(2, 0, 2, nullptr, &bs), -1);
}

// One-span Bezier and power forms take their knots from the type; power
// coefficients reach the toolkit as the span's Bezier points; a periodic
// spline keeps its unclamped knots.
TEST(HR_NK, SpanFormsAndPeriodic)
{
    NkStart();
    // Dimension 1, degree 3, and a single span from 5 to 7.
    NK_SPLINE* bs = MakeSpline(1, 3, 0, 0, {5, 5, 5, 7, 7, 7}, {0, 1, 3, 4});
    bs->ctype = NK_BEZIER01;
    HR_Nurb out;
    ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &out), 0);
    // NK_BEZIER01 stands for the span 0 to 1, so the stored 5 and 7 are passed over. With NK_POWER
    // below they do come out.
    EXPECT_EQ(Vec(out.knot, 6), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    FreeNurbArrays(out);
    bs->ctype = NK_BEZIER;
    bs->node = bs->node0;
    nk_bs_bez_to_pow(bs);
    ASSERT_EQ(bs->ctype, NK_POWER);
    ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &out), 0);
    EXPECT_EQ(Vec(out.knot, 6), (std::vector<double>{5, 5, 5, 7, 7, 7}));
    // On a unit parameter the cubic with points 0, 1, 3, 4 has the coefficients 0, 3, 3, -2.
    // Getting the points back shows that they were computed and not copied from the coefficients.
    EXPECT_EQ(Vec(out.cv, 4), (std::vector<double>{0, 1, 3, 4}));
    FreeNurbArrays(out);
    nk_bs_free(&bs);

    // Four distinct points on a diamond, with the first three repeated at the end. That makes 7
    // points and 4 + 7 - 2 = 9 knots.
    bs = MakeSpline(2, 3, 0, 2, {-2, -1, 0, 1, 2, 3, 4, 5, 6},
                    {1, 0, 0, 1, -1, 0, 0, -1, 1, 0, 0, 1, -1, 0});
    ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &out), 0);
    EXPECT_EQ(Vec(out.knot, 9), (std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(out.cv_count, 7);
    // Eight numbers are four planar points, so this compares points five to seven with one to
    // three, the overlap that closes the curve.
    EXPECT_EQ(Vec(out.cv + 8, 6), Vec(out.cv, 6));
    NK_SPLINE* back = nullptr;
    ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&out, &back), 0);
    // Only knots and points pass through the record, so the converter has to recognize the
    // periodic form from them.
    EXPECT_EQ(back->form, 2);
    FreeNurbArrays(out);
    nk_bs_free(&back);
    nk_bs_free(&bs);
}

// Curve-like objects: a one-spline curve through its spline, a trimmed
// edge through its edge, reversed when the edge runs against it.
TEST(HR_NK, CurveLikeObjects)
{
    NkStart();
    NK_SPLINE* bs = MakeSpline(2, 1, 0, 0, {0, 1}, {0, 0, 3, 4});
    HR_Nurb out;
    ASSERT_EQ(HR_ConvertNKObjectToNurb(bs, &out), 0);
    EXPECT_EQ(Vec(out.cv, 4), (std::vector<double>{0, 0, 3, 4}));
    FreeNurbArrays(out);
    // The curve is made from bs, and the edge below only points to it. Freeing bs is therefore the
    // last step, and nothing else is freed.
    NK_CURVE* crv = nk_bs_as_crv(bs);
    NK_TEDGE te = {};
    te.rec = NK_TEDGE_ID;
    te.edge = crv;
    te.revedge = 1;
    // Checking is switched on to show that the conversion leaves it on, then off again so that
    // later tests do not inherit it.
    nk_check_on();
    ASSERT_EQ(HR_ConvertNKObjectToNurb(&te, &out), 0);
    EXPECT_EQ(nk_q_check_on(), 1);
    nk_check_off();
    // The line runs from (0, 0) to (3, 4), so the reversed edge lists (3, 4) first.
    EXPECT_EQ(Vec(out.cv, 4), (std::vector<double>{3, 4, 0, 0}));
    FreeNurbArrays(out);
    nk_bs_free(&bs);
}

// Random curves and surfaces (orders 2 to 6, rational or not, interior
// knots below order multiplicity) come back unchanged and evaluate alike
// in the kernel and the toolkit.
TEST(HR_NK, RandomRoundTrips)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    // The fixed seed repeats the same trials on each run, so the trial number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> coord(-10, 10), weight(0.3, 3);
    // Builds order - 1 equal knots at each end and cv_count - order between them. Order 4 with 6
    // points gives 3 + 2 + 3 = 8.
    auto knots = [&](int order, int cv_count) {
        std::vector<double> k;
        double t = coord(rng);
        for (int i = 0; i < order - 1; ++i)
            k.push_back(t);
        while ((int)k.size() < cv_count - 1) {
            // A step of at least 0.1 keeps each new value apart from the last, so multiplicities
            // cannot run together.
            t += std::uniform_real_distribution<double>(0.1, 2)(rng);
            // At most order - 1 copies, cut to the room left. One copy more would make the
            // converter drop a knot and a point, and the round trip would no longer be exact.
            const int mult = std::min<int>(1 + (int)(rng() % (order - 1)), cv_count - 1 - (int)k.size());
            for (int i = 0; i < mult; ++i)
                k.push_back(t);
        }
        t += 1;
        for (int i = 0; i < order - 1; ++i)
            k.push_back(t);
        return k;
    };
    // Coordinates are multiplied by their weight because the toolkit record is homogeneous. The
    // weights stay positive, so no signs are turned.
    auto points = [&](int count, int dim, int is_rat) {
        std::vector<double> cv;
        for (int j = 0; j < count; ++j) {
            const double w = is_rat ? weight(rng) : 1;
            for (int c = 0; c < dim; ++c)
                cv.push_back(coord(rng) * w);
            if (is_rat)
                cv.push_back(w);
        }
        return cv;
    };
    // Weighted points are divided by the weight and multiplied again, which may round. Points
    // without weights must match bit for bit.
    auto same = [](double a, double b, bool exact) {
        return exact ? a == b : std::fabs(a - b) <= 1e-15 * std::fabs(b);
    };
    for (int trial = 0; trial < 40; ++trial) {
        // Weights switch every five trials, after a full round of orders, and dim has period 3.
        // All 30 combinations thus occur within the first 30 trials.
        const int order = 2 + trial % 5, is_rat = (trial / 5) % 2, dim = 1 + trial % 3;
        const int cv_count = order + (int)(rng() % 5);
        std::vector<double> knot = knots(order, cv_count), cv = points(cv_count, dim, is_rat);
        HR_Nurb in = Curve(dim, is_rat, order, knot, cv);
        NK_SPLINE* bs = nullptr;
        ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&in, &bs), 0) << trial;
        HR_Nurb out;
        ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &out), 0);
        ASSERT_EQ(out.cv_count, cv_count);
        EXPECT_EQ(Vec(out.knot, knot.size()), knot) << trial;
        for (size_t i = 0; i < cv.size(); ++i)
            EXPECT_TRUE(same(out.cv[i], cv[i], !is_rat)) << trial << " " << i;
        // The domain runs from knot[order - 2] to knot[cv_count - 1]: indices 2 and 5 of the 8
        // knots for order 4 with 6 points.
        const double t0 = knot[(size_t)order - 2], t1 = knot[(size_t)cv_count - 1];
        for (int s = 0; s <= 10; ++s) {
            const double t = t0 + (t1 - t0) * s / 10;
            double A[3], B[3];
            ASSERT_GE(nk_eval_bs_pt(t, bs, A), 0);
            ASSERT_GE(HR_EvNurbPoint(&in, 0, t, B), 0);
            for (int c = 0; c < dim; ++c)
                EXPECT_NEAR(A[c], B[c], 1e-12 * (1 + std::fabs(B[c]))) << trial << " t=" << t;
        }
        FreeNurbArrays(out);
        nk_bs_free(&bs);
    }
    for (int trial = 0; trial < 20; ++trial) {
        // The two orders are two steps apart in a cycle of five and so are never equal, which
        // makes an exchange of u and v show up.
        const int ou = 2 + trial % 5, ov = 2 + (trial + 2) % 5, is_rat = trial % 2;
        const int cu = ou + (int)(rng() % 4), cvn = ov + (int)(rng() % 4);
        std::vector<double> ku = knots(ou, cu), kv = knots(ov, cvn), cv = points(cu * cvn, 3, is_rat);
        HR_NurbSrf in = {3, is_rat, {ou, ov}, {cu, cvn}, {ku.data(), kv.data()}, cv.data()};
        NK_SURFACE* srf = nullptr;
        ASSERT_EQ(HR_ConvertNurbSrfToNK_SURFACE(&in, &srf), 0) << trial;
        HR_NurbSrf out;
        ASSERT_EQ(HR_ConvertNK_SURFACEToNurbSrf(srf, &out), 0);
        EXPECT_EQ(Vec(out.knot[0], ku.size()), ku);
        EXPECT_EQ(Vec(out.knot[1], kv.size()), kv);
        for (size_t i = 0; i < cv.size(); ++i)
            EXPECT_TRUE(same(out.cv[i], cv[i], !is_rat)) << trial << " " << i;
        // Fractions of the domain: 0 and 1 place samples on its edges, the middle value inside.
        for (double a : {0.0, 0.3, 1.0})
            for (double b : {0.0, 0.6, 1.0}) {
                const double u = ku[(size_t)ou - 2] + a * (ku[(size_t)cu - 1] - ku[(size_t)ou - 2]);
                const double v = kv[(size_t)ov - 2] + b * (kv[(size_t)cvn - 1] - kv[(size_t)ov - 2]);
                double A[3], B[3];
                ASSERT_GE(nk_eval_srf_pt(u, v, srf, A), 0);
                ASSERT_GE(HR_EvNurbSrfPoint(&in, nullptr, u, v, B), 0);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(A[c], B[c], 1e-11 * (1 + std::fabs(B[c]))) << trial;
            }
        // The points and the two knot arrays are separate allocations, and all three belong to the
        // caller.
        std::free(out.cv);
        std::free(out.knot[0]);
        std::free(out.knot[1]);
        nk_free_srf(&srf);
    }
}

// A surface with a u knot of order multiplicity keeps the degree's
// multiplicity; decreasing v knots give -2 and no surface.
TEST(HR_NK, SurfaceKnots)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    std::vector<double> ku = {0, 1, 1, 2}, kv = {0, 1};
    std::vector<double> cv;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            // The rows lie at x = 0, 1, 1, 3. The two rows that meet at the double knot coincide,
            // so dropping one leaves the shape as it was.
            cv.push_back(i == 2 ? 1 : i);
            cv.push_back(j);
            cv.push_back(0);
        }
    HR_NurbSrf in = {3, 0, {2, 2}, {4, 2}, {ku.data(), kv.data()}, cv.data()};
    NK_SURFACE* srf = nullptr;
    ASSERT_EQ(HR_ConvertNurbSrfToNK_SURFACE(&in, &srf), 0);
    // Three rows remain at degree 1, so nu is 3 - 1 = 2.
    EXPECT_EQ(srf->nu, 2);
    HR_NurbSrf out;
    ASSERT_EQ(HR_ConvertNK_SURFACEToNurbSrf(srf, &out), 0);
    EXPECT_EQ(out.cv_count[0], 3);
    EXPECT_EQ(Vec(out.knot[0], 3), (std::vector<double>{0, 1, 2}));
    std::free(out.cv);
    std::free(out.knot[0]);
    std::free(out.knot[1]);
    nk_free_srf(&srf);
    kv = {1, 0};
    // Set again because the assignment to kv may have moved its storage.
    in.knot[1] = kv.data();
    // The counter is static and carries over from earlier surfaces, so only the difference counts:
    // the refused surface is freed exactly once.
    const int freed = zktest::SurfaceClassStub::frees;
    EXPECT_EQ(HR_ConvertNurbSrfToNK_SURFACE(&in, &srf), -2);
    EXPECT_EQ(srf, nullptr);
    EXPECT_EQ(zktest::SurfaceClassStub::frees, freed + 1);
}

namespace {
// Here the record is on the heap as well, so it is freed after its two arrays, which are reached
// through it.
void FreeNurb(HR_Nurb** n)
{
    if (!*n)
        return;
    std::free((*n)->cv);
    std::free((*n)->knot);
    std::free(*n);
    *n = nullptr;
}
}  // namespace

TEST(HR_NK, PointsToCurveChecks)
{
    NkStart();
    ReportCatcher catcher;
    const double pts[9] = {0, 0, 0, 3, 4, 0, 6, 0, 0};
    // Starts as junk so that the null expected after the refused calls can only have been written
    // by them.
    HR_Nurb* nurb = (HR_Nurb*)1;
    const struct { int rc, line; const char* text; } cases[] = {
        {HR_ConvertPointsToNK_CURVE(3, 3, pts, 0.01, 0, nullptr, nullptr, 1, nullptr), 1881,
         "ILLEGAL INPUT: !nurb_addr"},
        {HR_ConvertPointsToNK_CURVE(0, 3, pts, 0.01, 0, nullptr, nullptr, 1, &nurb), 1882,
         "ILLEGAL INPUT: dim < 1 || !points"},
        {HR_ConvertPointsToNK_CURVE(3, 1, pts, 0.01, 0, nullptr, nullptr, 1, &nurb), 1883,
         "ILLEGAL INPUT: point_count < 2"},
        {HR_ConvertPointsToNK_CURVE(3, 2, pts, 0.01, 1, nullptr, nullptr, 1, &nurb), 1884,
         "ILLEGAL INPUT: is_closed && point_count == 2"}};
    ASSERT_EQ(reports.size(), std::size(cases));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(cases[i].rc, HR_ILLEGAL_INPUT);
        EXPECT_EQ(reports[i].source, "C:\\src\\nk\\HR_NK");
        EXPECT_EQ(reports[i].line, cases[i].line);
        EXPECT_EQ(reports[i].message, cases[i].text);
    }
    EXPECT_EQ(nurb, nullptr);
    // Coincident consecutive points: the kernel refuses, nothing is handed out.
    const double dup[9] = {0, 0, 0, 0, 0, 0, 1, 1, 0};
    // The arguments pass the checks, so the result is the kernel's -1 and not HR_ILLEGAL_INPUT.
    EXPECT_EQ(HR_ConvertPointsToNK_CURVE(3, 3, dup, 0.01, 0, nullptr, nullptr, 1, &nurb), -1);
    EXPECT_EQ(HR_ConvertPointsToNK_CURVE(3, 2, dup, 0.01, 0, nullptr, nullptr, 1, &nurb), -1);
    EXPECT_EQ(nurb, nullptr);
}

TEST(HR_NK, PointsToCurve)
{
    NkStart();
    HR_Nurb* nurb = nullptr;
    // Two open points without tangents: the line record, knots 0 and 5.
    const double two[6] = {0, 0, 0, 3, 4, 0};
    ASSERT_EQ(HR_ConvertPointsToNK_CURVE(3, 2, two, 0.01, 0, nullptr, nullptr, 1, &nurb), 0);
    EXPECT_EQ(nurb->order, 2);
    EXPECT_EQ(nurb->cv_count, 2);
    EXPECT_EQ(nurb->is_rat, 0);
    EXPECT_EQ(nurb->knot[0], 0.0);
    // The end knot is the distance between the points: the square root of 9 + 16 is 5.
    EXPECT_EQ(nurb->knot[1], 5.0);
    FreeNurb(&nurb);
    // With a start tangent the kernel makes a cubic.
    const double T[3] = {0, 1, 0};
    ASSERT_EQ(HR_ConvertPointsToNK_CURVE(3, 2, two, 0.01, 0, T, nullptr, 1, &nurb), 0);
    EXPECT_EQ(nurb->order, 4);
    EXPECT_EQ(T[1], 1.0);
    FreeNurb(&nurb);
    // A closed triangle on the circle of radius 1: the periodic cubic's
    // control points lie twice as far out, knots k sqrt 3.
    const double s = std::sqrt(3.0) / 2;
    const double tri[9] = {1, 0, 0, -0.5, s, 0, -0.5, -s, 0};
    ASSERT_EQ(HR_ConvertPointsToNK_CURVE(3, 3, tri, 0.01, 1, nullptr, nullptr, 1, &nurb), 0);
    EXPECT_EQ(nurb->order, 4);
    // Three distinct points plus the three repeated ones that a periodic cubic needs.
    ASSERT_EQ(nurb->cv_count, 6);
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(nk_v_len(nurb->cv + 3 * j, 3), 2.0, 1e-12) << j;
    // The spacing is the triangle's side, sqrt 3. The domain starts at index 2 with 0 and ends at
    // index 5 after three sides.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(nurb->knot[k], (k - 2) * std::sqrt(3.0), 1e-12) << k;
    FreeNurb(&nurb);
}

}  // namespace HR_NK_test

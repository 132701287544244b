// Cuts of face loops by lines of constant u or v.
#include "tests/nk/nk_face_fixture.h"

#include <cmath>
#include <vector>

namespace nk_x_bnd_ray_test {

namespace {
// A null list gives an empty vector, so a case that expects no cut can be compared with {}. The
// walk stops after l->n points or at a null link, whichever comes first, and takes each point's
// value from Pw[0].
std::vector<double> Values(NK_CP_LIST* l)
{
    std::vector<double> out;
    NK_CPOINT* p = l ? l->cp1 : nullptr;
    for (int i = 0; p && i < l->n; ++i, p = p->next)
        out.push_back(p->Pw[0]);
    return out;
}

// Order and duplicates count, since values are compared by position. The size assertion guards the
// indexing of got; being an ASSERT in a helper, it leaves only this function, so the caller still
// runs on to its frees.
void ExpectValues(NK_CP_LIST* l, const std::vector<double>& want, const char* what)
{
    const std::vector<double> got = Values(l);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-14) << what << " " << i;
}
}  // namespace

TEST(nk_bnds_ucut, CrossingsRunsAndVertices)
{
    NkStart();
    NK_FACE* f = FaceF();
    struct Case {
        const char* what;
        // With dir 0 the line is u = x and the lists hold v values; with dir 1 it is v = x and
        // they hold u values.
        int dir;
        double x;
        // cross and along are checked separately because a run along a side may appear in one or
        // both: the hole's side at u = 0.8 gives 1.2 and 1.6 in both lists, while the bottom at v
        // = 0.5 gives its ends in along only.
        std::vector<double> cross, along;
    } cases[] = {
        {"through the hole", 0, 1.0, {0.5, 1.2, 1.6, 2.5}, {}},
        {"along the hole's side", 0, 0.8, {0.5, 1.2, 1.6, 2.5}, {1.2, 1.6}},
        {"v line through the hole", 1, 1.4, {0.5, 0.8, 1.2, 1.5}, {}},
        {"v line along the bottom", 1, 0.5, {}, {0.5, 1.5}},
        {"beside the loops", 0, 1.7, {}, {}},
    };
    for (const Case& c : cases) {
        NK_CP_LIST* cross = nullptr;
        NK_CP_LIST* along = nullptr;
        // Starts nonzero so that the check for 0 below proves the call writes err.
        int err = 7;
        EXPECT_EQ(c.dir == 0 ? nk_bnds_ucut(c.x, f->bnd0, &cross, &along, &err)
                             : nk_bnds_vcut(c.x, f->bnd0, &cross, &along, &err),
                  0);
        EXPECT_EQ(err, 0) << c.what;
        ExpectValues(cross, c.cross, c.what);
        ExpectValues(along, c.along, c.what);
        nk_free_cp_list(&cross);
        nk_free_cp_list(&along);
    }
    nk_free((void**)&f);

    // A loop with a notch vertex at (1, 2) that the line u = 1 passes
    // through, a diamond whose bottom and top vertices it passes and whose
    // side vertex at u = 1.5 it only touches.
    struct Loop {
        const char* what;
        // Corners as u, v pairs in loop order. The notch's neighbours (1.5, 2.5) and (0.5, 2.5)
        // lie on opposite sides of u = 1, so the vertex counts as one crossing at v = 2. The
        // diamond's corner at u = 1.5 has both neighbours on the same side: no crossing, but a run
        // of zero length, listed as 1.5 twice.
        std::vector<double> uv;
        double u;
        std::vector<double> cross, along;
    } loops[] = {
        {"notch", {0.5, 0.5, 1.5, 0.5, 1.5, 2.5, 1.0, 2.0, 0.5, 2.5}, 1.0, {0.5, 2.0}, {}},
        {"diamond", {1.0, 0.5, 1.5, 1.5, 1.0, 2.5, 0.5, 1.5}, 1.0, {0.5, 2.5}, {}},
        {"diamond touched", {1.0, 0.5, 1.5, 1.5, 1.0, 2.5, 0.5, 1.5}, 1.5, {}, {1.5, 1.5}},
    };
    for (const Loop& l : loops) {
        NK_FACE* g = PlaneFace({PolygonLoop(l.uv, 0)});
        NK_CP_LIST* cross = nullptr;
        NK_CP_LIST* along = nullptr;
        int err = 0;
        nk_bnds_ucut(l.u, g->bnd0, &cross, &along, &err);
        EXPECT_EQ(err, 0);
        ExpectValues(cross, l.cross, l.what);
        ExpectValues(along, l.along, l.what);
        nk_free_cp_list(&cross);
        nk_free_cp_list(&along);
        nk_free((void**)&g);
    }
}

TEST(nk_bnds_ucut, WindowStopsAtTheFirstHit)
{
    NkStart();
    NK_FACE* f = FaceF();
    NK_CP_LIST* cross = nullptr;
    NK_CP_LIST* along = nullptr;
    int err = 0;
    // The line u = 1 crosses the loops at v = 0.5, 1.2, 1.6 and 2.5. 1.205 is 0.005 from the
    // crossing at 1.2, inside the 0.01 given, so the result is 1; 1.4 is 0.2 from both 1.2 and
    // 1.6, so it is 0.
    EXPECT_EQ(nk_bnds_ucut_w(1.0, f->bnd0, &cross, &along, 0.01, 1.205, &err), 1);
    EXPECT_EQ(nk_bnds_ucut_w(1.0, f->bnd0, &cross, &along, 0.01, 1.4, &err), 0);
    nk_free_cp_list(&cross);
    nk_free_cp_list(&along);
    nk_free((void**)&f);
}

TEST(nk_cpl_clamp_dom, EveryValueIncludingAfterAZero)
{
    NkStart();
    NK_FACE* f = FaceF();  // surface domain [0, 2] x [0, 3]
    NK_CP_LIST* l = nullptr;
    for (double t : {0.0, -1.0, 3.5, 1.0, -1e-12})
        nk_par_list_add(t, &l);
    // The result counts the values moved: -1 and -1e-12 go to 0 and 3.5 goes to 3. Even the tiny
    // undershoot counts, and equal values stay as separate entries in ascending order.
    EXPECT_EQ(nk_cpl_clamp_dom(&l, f->bnd0, 1), 3);
    ExpectValues(l, {0.0, 0.0, 0.0, 1.0, 3.0}, "clamped to v");
    EXPECT_EQ(nk_cpl_clamp_dom(&l, f->bnd0, 0), 1);  // 3 above the u range [0, 2]
    // Without a boundary there is no domain to clamp to, and nothing is counted.
    EXPECT_EQ(nk_cpl_clamp_dom(&l, nullptr, 0), 0);
    nk_free_cp_list(&l);
    nk_free((void**)&f);
}

TEST(nk_bs_ucut, LineAndCubicSplines)
{
    NkStart();
    const double A[2] = {0, 0}, B[2] = {4, 2};
    // The parameter runs from 10 to 14 while u goes from 0 to 4, so t = 10 + u and v = u / 2: u =
    // 1 gives t = 11, v = 0.5, and v = 1.5 gives u = 3, t = 13.
    NK_CURVE* line = LineCurve(2, A, B, 10, 14);
    double v = 0, t = 0;
    int err = 0;
    EXPECT_EQ(nk_bs_ucut(1.0, line->bs0, &v, &t, &err), 1);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_DOUBLE_EQ(t, 11.0);
    double u = 0;
    EXPECT_EQ(nk_bs_vcut(1.5, line->bs0, &u, &t, &err), 1);
    EXPECT_DOUBLE_EQ(u, 3.0);
    EXPECT_DOUBLE_EQ(t, 13.0);
    EXPECT_EQ(nk_bs_ucut(5.0, line->bs0, &v, &t, &err), 0);  // never reached
    nk_free((void**)&line);

    // A cubic Bezier with u = 3s: the line u = 1 meets it at s = 1/3.
    NK_SPLINE* cub = MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 0.5, 2, 1.5, 3, 3});
    EXPECT_EQ(nk_bs_ucut(1.0, cub, &v, &t, &err), 1);
    EXPECT_EQ(err, 0);
    // At s = 1/3 the v ordinates 0, 0.5, 1.5, 3 weigh in as 2/9 + 3/9 + 1/9 = 2/3.
    EXPECT_NEAR(v, 2.0 / 3, 1e-15);
    EXPECT_NEAR(t, 1.0 / 3, 1e-15);
    nk_bs_free(&cub);
}

namespace {
// Counts from te0, so i = 0 is te0 itself; the case table below names its expected tedges by this
// index.
NK_TEDGE* NthTedge(NK_BOUNDARY* b, int i)
{
    NK_TEDGE* te = b->te0;
    while (i-- > 0)
        te = te->next;
    return te;
}
}  // namespace

TEST(nk_bnd_ucut_low, LowestCutTedgeAndEndCode)
{
    NkStart();
    NK_FACE* f = FaceF();
    NK_BOUNDARY* outer = f->bnd0;
    NK_BOUNDARY* hole = outer->next;
    NK_FACE* diamond = PlaneFace({PolygonLoop({1.0, 0.5, 1.5, 1.5, 1.0, 2.5, 0.5, 1.5}, 0)});
    // A loop whose lowest side is one two-span pedge with its middle knot
    // at (1, 0.5).
    NK_CURVE* vee = nk_bs_to_crv(MakeSpline(2, 1, 0, 0, {0, 1, 2}, {0.5, 1, 1, 0.5, 1.5, 1}));
    // These three sides close the loop from the vee's end (1.5, 1) back to its start (0.5, 1).
    const double A[2] = {1.5, 1}, B[2] = {1.5, 2}, C[2] = {0.5, 2}, D[2] = {0.5, 1};
    NK_FACE* knot = PlaneFace(
        {PedgeLoop({vee, LineCurve(2, A, B, 0, 1), LineCurve(2, B, C, 0, 1), LineCurve(2, C, D, 0, 1)}, 0)});
    struct Case {
        const char* what;
        int dir;
        double x;
        NK_BOUNDARY* bnd;
        double best;
        // The expected end is 0 for a cut inside a span, 1 for one at a pedge's end or an inner
        // knot, and 2 where the line runs along the tedge. t is the pedge's own parameter: the
        // outer left side runs down from v = 2.5, so v = 1.4 is at t = 1.1.
        int te, end;
        double t;
    } cases[] = {
        {"bottom side", 0, 1.0, outer, 0.5, 0, 0, 0.5},
        {"hole's lower side", 0, 1.0, hole, 1.2, 3, 0, 0.2},
        {"left side", 1, 1.4, outer, 0.5, 3, 0, 1.1},
        {"hole's left side", 1, 1.4, hole, 0.8, 0, 0, 0.2},
        {"along the left side", 0, 0.5, outer, 0.5, 3, 2, 2.0},
        // The left side ends at the bottom's lower end: taken last, end 1.
        {"along the bottom", 1, 0.5, outer, 0.5, 3, 1, 2.0},
        {"diamond's bottom vertex", 0, 1.0, diamond->bnd0, 0.5, 3, 1, std::sqrt(1.25)},
        {"middle knot", 0, 1.0, knot->bnd0, 0.5, 0, 1, 1.0},
    };
    for (const Case& c : cases) {
        // best is both input and output: it comes in as the bound a cut must lie below and goes
        // out as the lowest cut found, so it is reset for each case.
        double best = 10;
        NK_TEDGE* te = nullptr;
        double t = -1;
        int end = -1, err = 7;
        const int r = c.dir == 0 ? nk_bnd_ucut_low(c.x, c.bnd, 1e-9, &best, &te, &t, &end, &err)
                                 : nk_bnd_vcut_low(c.x, c.bnd, 1e-9, &best, &te, &t, &end, &err);
        EXPECT_EQ(r, 1) << c.what;
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_NEAR(best, c.best, 1e-15) << c.what;
        EXPECT_EQ(te, NthTedge(c.bnd, c.te)) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
        EXPECT_NEAR(t, c.t, 1e-15) << c.what;
    }

    // Beside the loop, and above a bound below it: nothing.
    double best = 10;
    NK_TEDGE* te = nullptr;
    double t = 0;
    int end = 0, err = 0;
    EXPECT_EQ(nk_bnd_ucut_low(1.7, outer, 1e-9, &best, &te, &t, &end, &err), -1);
    // The lowest cut at u = 1 is 0.5, above this bound, so the call returns -1 and leaves best and
    // te as they were.
    best = 0.4;
    EXPECT_EQ(nk_bnd_ucut_low(1.0, outer, 1e-9, &best, &te, &t, &end, &err), -1);
    EXPECT_EQ(te, nullptr);
    EXPECT_EQ(best, 0.4);

    // Bottom and top made a slit pair: the line u = 1 meets nothing else.
    NK_TEDGE* bottom = NthTedge(outer, 0);
    NK_TEDGE* top = NthTedge(outer, 2);
    // The pair counts as a slit with mutual twins, gcon -2 and one owner. Both cuts of u = 1, at
    // 0.5 and 2.5, lie on these two tedges and are passed over, hence the -1 below.
    bottom->twin = top;
    top->twin = bottom;
    bottom->gcon = top->gcon = -2;
    EXPECT_EQ(nk_q_te_slit(bottom), 1);
    best = 10;
    EXPECT_EQ(nk_bnd_ucut_low(1.0, outer, 1e-9, &best, &te, &t, &end, &err), -1);
    top->owner = hole;  // a twin in another loop is no slit
    EXPECT_EQ(nk_q_te_slit(bottom), 0);
    // The owner is put back first, so that the next check fails on gcon alone; the twins are
    // cleared after it, before the face is freed.
    top->owner = outer;
    bottom->gcon = top->gcon = 0;
    EXPECT_EQ(nk_q_te_slit(bottom), 0);
    bottom->twin = top->twin = nullptr;
    EXPECT_EQ(nk_q_te_slit(nullptr), 0);

    nk_free((void**)&f);
    nk_free((void**)&diamond);
    nk_free((void**)&knot);
}

}  // namespace nk_x_bnd_ray_test

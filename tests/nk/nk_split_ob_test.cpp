// An object split by a cutter, the split chosen by the object's class: a
// curve at a point and where a box meets it, a face along a line, a box by
// a plane, and the classes that are refused.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

namespace nk_split_ob_test {

namespace {

NK_SHELL* Box()
{
    const double P[3] = {0, 0, 0}, S[3] = {4, 2, 1};
    return nk_sh_box_solid(P, S);
}

NK_POINT* Point(int dim, double x, double y, double z)
{
    NK_POINT* p = nk_bld_pt(dim, nullptr);
    const double c[3] = {x, y, z};
    for (int i = 0; i < dim; ++i)
        p->array[i] = c[i];
    return p;
}

NK_FACE* Top(NK_SHELL* sh)
{
    NK_FACE* f = sh->face0;
    for (int i = 0; i < 6; ++i, f = f->next)
        if (f->box->min[2] > 0.999)
            return f;
    return nullptr;
}

// The x range of every piece of a list of curves.
std::vector<std::pair<double, double>> CurveXs(void* out)
{
    std::vector<std::pair<double, double>> xs;
    NK_LIST* l = (NK_LIST*)out;
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length; ++i, k = k->next) {
        double d[2], A[3], B[3];
        NK_CURVE* c = (NK_CURVE*)k->ob;
        nk_crv_domain(c, d);
        nk_eval_crv_pt(d[0], c, A);
        nk_eval_crv_pt(d[1], c, B);
        xs.push_back({A[0], B[0]});
    }
    return xs;
}

} // namespace

TEST(nk_split_ob, ACurveSplitAtAPointAndWhereABoxMeetsIt)
{
    NkStart();
    const double A[3] = {-1, 1, 0.5}, B[3] = {5, 1, 0.5};
    NK_CURVE* line = nk_crv_line_t(0, 6, A, B, 3);
    NK_POINT* pt = Point(3, 1.5, 1, 0.5);
    void* out = nullptr;
    ASSERT_EQ(nk_split_ob(line, pt, &out), 0);
    ASSERT_EQ(nk_ob_rec(out), NK_LIST_ID);
    auto xs = CurveXs(out);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0].second, 1.5, 1e-9);
    EXPECT_NEAR(xs[1].first, 1.5, 1e-9);
    nk_free(&out);

    // A line through the box [0,4]x[0,2]x[0,1]: three pieces, cut at x = 0
    // and x = 4.
    NK_SHELL* box = Box();
    ASSERT_EQ(nk_split_ob(line, box, &out), 0);
    ASSERT_NE(out, nullptr);
    xs = CurveXs(out);
    ASSERT_EQ(xs.size(), 3u);
    const double ends[3][2] = {{-1, 0}, {0, 4}, {4, 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(xs[i].first, ends[i][0], 1e-9) << i;
        EXPECT_NEAR(xs[i].second, ends[i][1], 1e-9) << i;
    }
    nk_free(&out);
    // A point with fewer coordinates than the curve fails.
    NK_POINT* flat = Point(2, 1.5, 1, 0);
    out = line;
    EXPECT_EQ(nk_split_ob(line, flat, &out), -6);
    EXPECT_EQ(out, nullptr);
    nk_free((void**)&flat);
    nk_free((void**)&box);
    nk_free((void**)&pt);
    nk_free_crv(&line);
}

TEST(nk_split_ob, FacesAlongACurveShellsByAPlane)
{
    NkStart();
    NK_SHELL* box = Box();
    const double A[3] = {2, -1, 1}, B[3] = {2, 3, 1};
    NK_CURVE* line = nk_crv_line_t(0, 4, A, B, 3);
    // The top face alone: two faces.
    void* out = nullptr;
    ASSERT_EQ(nk_split_ob(Top(box), line, &out), 0);
    ASSERT_EQ(nk_ob_rec(out), NK_LIST_ID);
    EXPECT_EQ(((NK_LIST*)out)->length, 2);
    nk_free(&out);
    // The whole box by the plane x = 2: two closed shells.
    const double Q0[3] = {2, -1, -1}, Q1[3] = {2, 3, -1}, Q2[3] = {2, 3, 2}, Q3[3] = {2, -1, 2};
    NK_FACE* plane = nk_srf_to_face(nk_srf_4pt(Q0, Q1, Q2, Q3));
    ASSERT_EQ(nk_split_ob(box, plane, &out), 0);
    ASSERT_EQ(nk_ob_rec(out), NK_LIST_ID);
    NK_LIST* halves = (NK_LIST*)out;
    ASSERT_EQ(halves->length, 2);
    EXPECT_EQ(nk_ob_rec(halves->link0->ob), NK_SHELL_ID);
    EXPECT_EQ(nk_ob_rec(halves->link0->next->ob), NK_SHELL_ID);
    nk_free(&out);
    nk_free((void**)&plane);
    nk_free_crv(&line);
    nk_free((void**)&box);
}

TEST(nk_split_ob, RefusedClassesAndMissingOperands)
{
    NkStart();
    NK_SHELL* box = Box();
    NK_FACE* top = Top(box);
    const double A[3] = {2, -1, 1}, B[3] = {2, 3, 1};
    NK_CURVE* line = nk_crv_line_t(0, 4, A, B, 3);
    NK_POINT* pt = Point(3, 1, 1, 1);
    void* out = line;
    EXPECT_EQ(nk_split_ob(line, line, nullptr), -1);
    EXPECT_EQ(nk_split_ob(nullptr, line, &out), -2);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_split_ob(top, nullptr, &out), -2);
    const struct {
        void* ob;
        int rc;
    } cases[] = {{pt, -3}, {top->bnd0->te0, -4}, {top->bnd0, -5}};
    for (const auto& c : cases) {
        out = line;
        EXPECT_EQ(nk_split_ob(c.ob, line, &out), c.rc);
        EXPECT_EQ(out, nullptr);
    }
    // A class that is not split this way: 0 with nothing made.
    NK_PART* part = nk_bld_part(nullptr, nullptr, nullptr, nullptr);
    if (part) {
        EXPECT_EQ(nk_split_ob(part, line, &out), 0);
        EXPECT_EQ(out, nullptr);
        nk_free((void**)&part);
    }
    // A line that misses the face: the split fails.
    const double C[3] = {10, -1, 1}, D[3] = {10, 3, 1};
    NK_CURVE* miss = nk_crv_line_t(0, 4, C, D, 3);
    out = line;
    EXPECT_EQ(nk_split_ob(top, miss, &out), -6);
    EXPECT_EQ(out, nullptr);
    nk_free_crv(&miss);
    nk_free((void**)&pt);
    nk_free_crv(&line);
    nk_free((void**)&box);
}

}  // namespace nk_split_ob_test

// Holes drilled one by one into a plate, each difference taking the
// previous result: the plate's top and bottom faces keep every hole drilled
// before, and a last wide hole swallows four of them (they go with the
// region it cuts away). Every result checks, its faces hold the holes they
// should, and its volume is the plate's less the holes'.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

namespace nk_sh_drill_test {

namespace {

// The plate's top face (the face on z = 1 whose box spans the plate) and
// the number of its holes.
int TopHoles(NK_SHELL* sh)
{
    int best = -1;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        const NK_MMBOX* b = nk_ob_box(f);
        if (!b || std::fabs(b->min[2] - 1) > 1e-9 || std::fabs(b->max[2] - 1) > 1e-9 ||
            b->max[0] - b->min[0] < 4.9)
            continue;
        int n = 0;
        for (NK_BOUNDARY* l = f->bnd0; l; l = l->next != f->bnd0 ? l->next : nullptr)
            n += l->btype == 1;
        best = n;
    }
    return best;
}

// The closed cylinder of radius r through the plate along the vertical
// through (x, y).
NK_SHELL* Drill(double x, double y, double r)
{
    const double A[3] = {x, y, -1}, B[3] = {x, y, 2};
    return booltable::Cylinder(A, B, r);
}

// The holes of the faces on z = 1 other than the plate's (a disc left by a
// tube): one count per face.
std::vector<int> OtherTopHoles(NK_SHELL* sh)
{
    std::vector<int> out;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        const NK_MMBOX* b = nk_ob_box(f);
        if (!b || std::fabs(b->min[2] - 1) > 1e-9 || std::fabs(b->max[2] - 1) > 1e-9 ||
            b->max[0] - b->min[0] >= 4.9)
            continue;
        int n = 0;
        for (NK_BOUNDARY* l = f->bnd0; l; l = l->next != f->bnd0 ? l->next : nullptr)
            n += l->btype == 1;
        out.push_back(n);
    }
    return out;
}

// The result's outer flag, set from its operands, against the one a ray
// from the shell finds afresh.
int RayOuter(NK_SHELL* sh)
{
    const int kept = sh->outer;
    sh->outer = 0;
    const int found = nk_set_sh_outer(sh);
    sh->outer = kept;
    return found;
}

}  // namespace

TEST(NkShDrill, HolesOneByOneThenOneSwallowingFour)
{
    NkStart();
    const double pi = std::acos(-1.0), small = pi * 0.09, P[3] = {0, 0, 0}, S[3] = {5, 5, 1};
    NK_SHELL* R = nk_sh_box_solid(P, S);
    ASSERT_NE(R, nullptr);
    int holes = 0;
    double volume = 25;
    auto drill = [&](double x, double y, double r) {
        NK_SHELL* H = Drill(x, y, r);
        ASSERT_NE(H, nullptr);
        int err = 0;
        NK_SHELL* D = nk_sh_diff(R, H, 0.01, &err);
        nk_free((void**)&H);
        ASSERT_EQ(err, 0) << x << " " << y;
        ASSERT_NE(D, nullptr) << x << " " << y;
        nk_free((void**)&R);
        R = D;
        EXPECT_EQ(nk_check(R), 0) << x << " " << y;
        EXPECT_EQ(R->outer, 1) << x << " " << y;
        EXPECT_EQ(RayOuter(R), R->outer) << x << " " << y;
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            drill(1 + i, 1 + j, 0.3);
            ++holes;
            volume -= small;
            EXPECT_EQ(TopHoles(R), holes);
        }
    EXPECT_NEAR(booltable::Volume(R, 1e-7), volume, 1e-6 * volume);
    // Radius 1.05 about (1.5, 1.5) holds the holes about (1, 1), (2, 1),
    // (1, 2) and (2, 2) (their far sides 1.007 from its axis) and clears
    // the others: five small holes and the wide one are left.
    drill(1.5, 1.5, 1.05);
    EXPECT_EQ(TopHoles(R), 6);
    volume += 4 * small - pi * 1.05 * 1.05;
    EXPECT_NEAR(booltable::Volume(R, 1e-7), volume, 1e-6 * volume);
    nk_free((void**)&R);
}

// A tube drilled round an earlier hole leaves a disc face that keeps that
// hole, while the holes drilled elsewhere stay on the plate's face; a hole
// drilled later inside the disc goes to the disc. The plate's face then
// holds, besides holes that lie apart, a loop that is no hole of its own.
TEST(NkShDrill, TubeRoundAnEarlierHoleThenAHoleInsideItsDisc)
{
    NkStart();
    const double pi = std::acos(-1.0), P[3] = {0, 0, 0}, S[3] = {5, 5, 1};
    NK_SHELL* R = nk_sh_box_solid(P, S);
    ASSERT_NE(R, nullptr);
    double volume = 25;
    auto cut = [&](NK_SHELL* H, const char* what) {
        ASSERT_NE(H, nullptr) << what;
        int err = 0;
        NK_SHELL* D = nk_sh_diff(R, H, 0.01, &err);
        nk_free((void**)&H);
        ASSERT_EQ(err, 0) << what;
        ASSERT_NE(D, nullptr) << what;
        nk_free((void**)&R);
        R = D;
        EXPECT_EQ(nk_check(R), 0) << what;
    };
    const double holes[4][2] = {{1, 1}, {3, 1}, {1, 3}, {2.5, 2.5}};
    for (const auto& h : holes) {
        cut(Drill(h[0], h[1], 0.3), "small hole");
        volume -= pi * 0.09;
    }
    ASSERT_EQ(TopHoles(R), 4);
    // The tube between radii 0.8 and 1.2 about (2.5, 2.5): its disc keeps
    // the hole at its centre.
    NK_SHELL* outer = Drill(2.5, 2.5, 1.2);
    NK_SHELL* inner = Drill(2.5, 2.5, 0.8);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    int err = 0;
    NK_SHELL* tube = nk_sh_diff(outer, inner, 0.01, &err);
    nk_free((void**)&outer);
    nk_free((void**)&inner);
    ASSERT_EQ(err, 0);
    cut(tube, "tube");
    volume -= pi * (1.44 - 0.64);
    EXPECT_EQ(TopHoles(R), 4);
    EXPECT_EQ(OtherTopHoles(R), std::vector<int>{1});
    EXPECT_NEAR(booltable::Volume(R, 1e-7), volume, 1e-6 * volume);
    // A hole inside the disc, off its centre: the disc holds two holes.
    cut(Drill(2.5, 1.95, 0.2), "hole in the disc");
    volume -= pi * 0.04;
    EXPECT_EQ(TopHoles(R), 4);
    EXPECT_EQ(OtherTopHoles(R), std::vector<int>{2});
    // And one more on the plate, outside the tube.
    cut(Drill(4, 4, 0.3), "hole on the plate");
    volume -= pi * 0.09;
    EXPECT_EQ(TopHoles(R), 5);
    EXPECT_EQ(OtherTopHoles(R), std::vector<int>{2});
    EXPECT_NEAR(booltable::Volume(R, 1e-7), volume, 1e-6 * volume);
    nk_free((void**)&R);
}

// The union, intersection and difference of a plate and a cylinder through
// it, of the plate and a cylinder turned inside out, and the difference the
// other way round: each result's outer flag, known from the operands', is
// the one a ray finds.
TEST(NkShDrill, ResultSideFromTheOperandsAsTheRayFindsIt)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {5, 5, 1};
    typedef NK_SHELL* (*Op)(NK_SHELL*, NK_SHELL*, double, int*);
    const struct {
        const char* name;
        Op op;
        bool turned, swapped;
    } cases[] = {{"union", nk_sh_union, false, false},      {"intersection", nk_sh_isect, false, false},
                 {"difference", nk_sh_diff, false, false},  {"cylinder less plate", nk_sh_diff, false, true},
                 {"union, turned", nk_sh_union, true, false}, {"intersection, turned", nk_sh_isect, true, false}};
    for (const auto& c : cases) {
        NK_SHELL* plate = nk_sh_box_solid(P, S);
        NK_SHELL* cyl = Drill(2, 2, 0.6);
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(cyl, nullptr);
        if (c.turned)
            nk_sh_flip(cyl);
        int err = 0;
        NK_SHELL* R = c.swapped ? c.op(cyl, plate, 0.01, &err) : c.op(plate, cyl, 0.01, &err);
        EXPECT_EQ(err, 0) << c.name;
        if (R) {
            EXPECT_EQ(RayOuter(R), R->outer) << c.name;
            EXPECT_NE(R->outer, 0) << c.name;
            nk_free((void**)&R);
        }
        nk_free((void**)&plate);
        nk_free((void**)&cyl);
    }
}

}  // namespace nk_sh_drill_test

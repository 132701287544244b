// Direction breaks: a parabola-like Bezier, a polyline with a flat
// stretch, a line along the direction, and splines without spans.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_bs_dir_breaks_test {

namespace {

struct Rec {
    int before, after;
    double t;
};

std::vector<Rec> Breaks(NK_SPLINE* bs, const double* p)
{
    NK_DBRK* list = nullptr;
    int err = -1;
    nk_bs_dir_breaks(p, bs, &list, &err);
    EXPECT_EQ(err, 0);
    std::vector<Rec> out;
    if (NK_DBRK* r = list)
        do {
            out.push_back({r->before, r->after, r->t});
            r = r->next;
        } while (r != list);
    nk_dbrk_free(&list);
    EXPECT_EQ(list, nullptr);
    return out;
}

void Expect(const std::vector<Rec>& got, const std::vector<Rec>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].before, want[i].before) << i;
        EXPECT_EQ(got[i].after, want[i].after) << i;
        EXPECT_NEAR(got[i].t, want[i].t, 1e-12) << i;
    }
}

TEST(NkBsDirBreaks, ParabolaPolylineAndLine)
{
    NkStart();
    const double py[3] = {0, 1, 0}, px[3] = {1, 0, 0};
    NK_SPLINE* bez = nk_bld_bs_kn(3, nullptr, nullptr, 0, 2, 1, 0, 0, 1);
    SetPoints(bez, {0, 0, 0, 1, 2, 0, 2, 0, 0});
    Expect(Breaks(bez, py), {{3, 1, 0}, {2, -2, 0.5}, {-1, 3, 1}});
    // Along x the parabola runs straight on: its two ends only.
    Expect(Breaks(bez, px), {{3, 1, 0}, {1, 3, 1}});
    nk_bs_free(&bez);

    NK_SPLINE* poly = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, 3, 0, 0, 1);
    SetPoints(poly, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 1, 0});
    Expect(Breaks(poly, py), {{3, 0, 0}, {0, 1, 2}, {1, 3, 3}});
    nk_bs_free(&poly);

    // A cubic flat over its middle span: (+2, 0) where the stretch begins,
    // (0, -2) where it ends, each side's slope vanishing there.
    NK_SPLINE* flat = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 3, 0, 0, 1);
    SetPoints(flat, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0, 4, 1, 0, 5, 0, 0});
    Expect(Breaks(flat, py), {{3, 1, 0}, {2, 0, 1}, {0, -2, 2}, {-1, 3, 3}});
    nk_bs_free(&flat);

    // No spline: no records, no error.
    NK_DBRK* list = reinterpret_cast<NK_DBRK*>(&list);
    int err = -1;
    nk_bs_dir_breaks(py, nullptr, &list, &err);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(err, 0);
}

}  // namespace

}  // namespace nk_bs_dir_breaks_test

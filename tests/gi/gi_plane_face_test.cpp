// Planar faces bounded by closed cubic curves with many turning points:
// stars of 4 to 20 points at sizes from 0.001 to 1e6, clamped on a
// corner and periodic, and concave blobs. Each face must be valid, its
// pedges monotone, and its area the one Green's theorem gives for the
// curve, integrated here from a reference evaluator of the B-spline.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "support/area.h"
#include "support/closed_profile.h"
#include "tests/kernel/nk_eval_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gi_plane_face_test {

namespace {

using zktest::Closed;
using zktest::GreenArea;
using zktest::Profile;
using zktest::Star;

struct GiPlaneFace : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// A concave blob: the radius 1 + a cos(m t) + b sin(l t) at n points.
std::vector<double> Blob(int n, double a, int m, double b, int l, double s)
{
    std::vector<double> xy;
    for (int j = 0; j < n; ++j) {
        const double t = 2 * M_PI * j / n, r = s * (1 + a * std::cos(m * t) + b * std::sin(l * t));
        xy.push_back(r * std::cos(t));
        xy.push_back(r * std::sin(t));
    }
    return xy;
}

// The kernel spline of a profile (periodic ones get form 2).
NK_SPLINE* Spline(const Profile& p, bool periodic)
{
    return MakeSpline(3, p.order - 1, 0, periodic ? 2 : 1, p.knot, p.cv);
}

// The face of nk_face_from_pl_crv: its code, validity, monotone pedges
// (flagged so, and u and v of every pedge spline sampled never turning back
// by more than `slack`) and area.
struct Made {
    int code = 0, check = -1, mono = 1, turns = 0;
    double area = 0;
};

int TurnsBack(NK_SPLINE* bs, double slack)
{
    double dom[2];
    if (nk_domain(bs, dom) != 0) return 1;
    double prev[2] = {0, 0}, dir[2] = {0, 0};
    for (int i = 0; i <= 32; ++i) {
        double P[3], D[3];
        if (nk_eval1_1(dom[0] + (dom[1] - dom[0]) * i / 32, bs, P, D) < 0) return 1;
        for (int k = 0; k < 2 && i > 0; ++k) {
            const double step = P[k] - prev[k];
            if (std::fabs(step) <= slack) continue;
            if (dir[k] * step < 0) return 1;
            dir[k] = step;
        }
        prev[0] = P[0];
        prev[1] = P[1];
    }
    return 0;
}

Made MakeFace(const Profile& p, bool periodic, double slack)
{
    Made m;
    NK_SPLINE* bs = Spline(p, periodic);
    NK_FACE* f = nullptr;
    m.code = nk_face_from_pl_crv(bs, &f);
    nk_free((void**)&bs);
    if (!f) return m;
    m.check = nk_check(f);
    for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr) {
        NK_TEDGE* te = b->te0;
        do {
            m.mono &= te->mono;
            NK_SPLINE* bs = te->pedge->bs0;
            do {
                m.turns += TurnsBack(bs, slack);
                bs = bs->next;
            } while (bs && bs != te->pedge->bs0);
            te = te->next;
        } while (te && te != b->te0);
    }
    double err = 0;
    GI_IntegrateFace(f, zktest::AreaIntegrand, nullptr, 1e-12, 1e-11, 0, &m.area, &err);
    nk_free((void**)&f);
    return m;
}

}  // namespace

TEST_F(GiPlaneFace, StarsAndBlobsAtEverySize)
{
    struct Case {
        std::string name;
        std::vector<double> xy;
    };
    std::vector<Case> cases;
    for (int k : {4, 5, 8})
        for (double s : {0.01, 1.0, 5.0, 100.0})
            cases.push_back({std::to_string(k) + "-star size " + std::to_string(s), Star(k, s)});
    // Below the construction tolerance, and large enough that rounding
    // moves control points by more than the parameter tolerance.
    cases.push_back({"20-star size 0.001", Star(20, 0.001)});
    cases.push_back({"10-star size 1e6", Star(10, 1e6)});
    cases.push_back({"blob 5 lobes", Blob(16, 0.35, 5, 0.0, 1, 1)});
    cases.push_back({"blob 3 + 7", Blob(24, 0.3, 3, 0.15, 7, 2)});
    cases.push_back({"blob lopsided", Blob(12, 0.25, 2, 0.3, 3, 50)});
    for (const Case& c : cases)
        for (bool periodic : {false, true}) {
            SCOPED_TRACE(c.name + (periodic ? " periodic" : " clamped"));
            const Profile p = Closed(c.xy, 0.5, periodic);
            const double want = std::fabs(GreenArea(p));
            double size = 0;
            for (double x : c.xy) size = std::max(size, std::fabs(x));
            const Made m = MakeFace(p, periodic, 1e-12 * size);
            EXPECT_EQ(m.code, 0);
            if (m.code != 0) continue;
            EXPECT_EQ(m.check, 0);
            EXPECT_EQ(m.mono, 1);
            EXPECT_EQ(m.turns, 0);
            EXPECT_NEAR(m.area, want, 1e-9 * want);
        }
}

}  // namespace gi_plane_face_test

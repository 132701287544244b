// "proj" and "pull" typed into the program: a line above a plane square
// projected down along the construction plane's normal and pulled back by
// nearest points, each giving the line's image on the square; a line
// beside the square adds nothing.
#include "app/app.h"
#include "kernel/nk.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace proj_script_test {

namespace {

using zktest::ClickAt;
using zktest::T;

struct Segment {
    double a[3], b[3];
};

// The end points of every curve of the scene.
std::vector<Segment> curves;

void CollectCurves(void*)
{
    curves.clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob) continue;
        const int id = nk_ob_rec(ob);
        if (id != NK_CURVE_ID && id != NK_SPLINE_ID) continue;
        double d[2];
        Segment s;
        if (nk_domain(ob, d) < 0 || nk_eval1_0(d[0], ob, s.a) < 0 || nk_eval1_0(d[1], ob, s.b) < 0)
            continue;
        curves.push_back(s);
    }
}

// Curves from (1,1,0) to (3,2,0), either way round.
int ImagesOnTheSquare()
{
    int n = 0;
    for (const Segment& s : curves) {
        auto at = [](const double* P, double x, double y) {
            return std::hypot(P[0] - x, P[1] - y) < 1e-6 && std::fabs(P[2]) < 1e-6;
        };
        if ((at(s.a, 1, 1) && at(s.b, 3, 2)) || (at(s.a, 3, 2) && at(s.b, 1, 1))) ++n;
    }
    return n;
}

const std::vector<zktest::Step> kScene = {
    T("Plane"), T("0,0,0"), T("4,4,0"),
    T("Line"), T("1,1,2"), T("3,2,2"),
    T("Line"), T("6,1,1"), T("7,1,1"),
};

}  // namespace

TEST(ProjScript, ProjectAlongTheConstructionPlaneNormal)
{
    const std::string out = zktest::PlayScript(kScene + std::vector<zktest::Step>{
        T("proj"), ClickAt("Top", 0.5, 3.5, 0), ClickAt("Top", 2, 1.5, 2), ClickAt("Top", 6.5, 1, 1),
        T(""), zktest::In(CollectCurves), zktest::Answer("No"),
    });
    EXPECT_EQ(out.find("*Cancel*"), std::string::npos) << out;
    EXPECT_EQ(curves.size(), 3u) << out;
    EXPECT_EQ(ImagesOnTheSquare(), 1) << out;
}

TEST(ProjScript, PullBackByNearestPoints)
{
    const std::string out = zktest::PlayScript(kScene + std::vector<zktest::Step>{
        T("pull"), ClickAt("Top", 0.5, 3.5, 0), ClickAt("Top", 2, 1.5, 2), ClickAt("Top", 6.5, 1, 1),
        T(""), zktest::In(CollectCurves), zktest::Answer("No"),
    });
    EXPECT_EQ(curves.size(), 3u) << out;
    EXPECT_EQ(ImagesOnTheSquare(), 1) << out;
}

}  // namespace proj_script_test

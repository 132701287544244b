// "CplaneObject" typed into the program with the object clicked: a circle
// drawn in the Front view gives the construction plane of its frame (at the
// circle's start, x along its start tangent, in the circle's plane); a
// curve that leaves its plane, and a cancelled pick, change nothing.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace cplaneobject_script_test {

namespace {

using zktest::In;
using zktest::T;

void MakeActive(void* name)
{
    Viewport* vp = zktest::ViewportNamed(static_cast<const char*>(name));
    ASSERT_NE(vp, nullptr);
    SetActiveViewport(vp);
}

struct Seen {
    AxisFrame plane = {};
    bool has_circle = false;
    double start[3] = {}, tangent[3] = {};
};

// The active construction plane, and the start point and unit start tangent
// of the scene's circle (the closed curve) by the kernel's evaluation.
void Look(void* ctx)
{
    Seen* s = static_cast<Seen*>(ctx);
    ASSERT_NE(ActiveViewport, nullptr);
    s->plane = ActiveViewport->cplane;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob || nk_ob_rec(ob) != NK_CURVE_ID || ((NK_CURVE*)ob)->form == 0) continue;
        double dom[2], K[3];
        ASSERT_EQ(nk_domain(ob, dom), 0);
        ASSERT_GE(nk_tan_crvtr1(dom[0], ob, 1, s->start, s->tangent, K), 0);
        const double len = std::sqrt(s->tangent[0] * s->tangent[0] + s->tangent[1] * s->tangent[1] +
                                     s->tangent[2] * s->tangent[2]);
        ASSERT_GT(len, 0);
        for (double& c : s->tangent) c /= len;
        s->has_circle = true;
    }
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::string Play(std::vector<zktest::Step> steps)
{
    steps.push_back(In([](void*) { DocumentModified = 0; }));
    return zktest::PlayScript(steps);
}

}  // namespace

TEST(CplaneObjectScript, CircleInFrontAndACurveOffItsPlane)
{
    Seen circle, bent, cancelled;
    const std::string out = Play({
        In(MakeActive, (void*)"Top"), T("Polyline"), T("-10,0,0"), T("-6,0,0"), T("-6,3,0"), T("-6,3,3"),
        T(""),
        In(MakeActive, (void*)"Front"), T("Circle"), T("1,2"), T("3"),  // centre (1, 0, 2)
        T("CplaneObject"), zktest::ClickAt("Front", 4, 0, 2), In(Look, &circle),
        T("CplaneObject"), zktest::ClickAt("Top", -6, 1.5, 0), In(Look, &bent),
        T("CplaneObject"), T("!"), In(Look, &cancelled),
    });
    EXPECT_NE(out.find("Choose a planar object"), std::string::npos) << out;
    ASSERT_TRUE(circle.has_circle) << out;

    // The plane of the circle's frame: its start point, its start tangent,
    // the y axis in the circle's plane (the world's y = 0).
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(circle.plane.origin[i], circle.start[i], 1e-9) << i;
        EXPECT_NEAR(circle.plane.x[i], circle.tangent[i], 1e-9) << i;
    }
    const double centre[3] = {1, 0, 2};
    double radial[3];
    for (int i = 0; i < 3; i++) radial[i] = circle.plane.origin[i] - centre[i];
    EXPECT_NEAR(std::sqrt(Dot(radial, radial)), 3, 1e-9);
    EXPECT_NEAR(circle.plane.origin[1], 0, 1e-9);
    EXPECT_NEAR(circle.plane.x[1], 0, 1e-9);
    EXPECT_NEAR(circle.plane.y[1], 0, 1e-9);
    EXPECT_NEAR(Dot(circle.plane.x, circle.plane.y), 0, 1e-12);
    EXPECT_NEAR(Dot(circle.plane.y, circle.plane.y), 1, 1e-12);
    // The y axis lies along the radius (inwards or outwards).
    EXPECT_NEAR(std::fabs(Dot(circle.plane.y, radial)), 3, 1e-9);

    // The bent polyline is refused and the Top plane stays the world's.
    EXPECT_NE(out.find("That curve does not lie in one plane.\n"), std::string::npos) << out;
    const double world[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(bent.plane.origin[i], world[0][i]);
        EXPECT_EQ(bent.plane.x[i], world[1][i]);
        EXPECT_EQ(bent.plane.y[i], world[2][i]);
        EXPECT_EQ(cancelled.plane.x[i], world[1][i]);
    }
}

}  // namespace cplaneobject_script_test

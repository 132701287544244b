// The boolean commands typed as a user would on a prism of a control-point
// profile with a flat side, and a cylinder whose end cap lies on that side
// (a boss outside, a blind hole inside). The expected volumes come from the
// profile's own area (Green's theorem over the reference evaluator), which
// shares nothing with the kernel.
#include "app/app.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "src/nk/nkapi.h"
#include "support/closed_profile.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace boolean_freeform_script_test {

namespace {

using zktest::Answer;
using zktest::ClickAt;
using zktest::In;
using zktest::Step;
using zktest::T;

// The volumes of the solids in the scene, newest first (-1 for a shell the
// mass integration refused), and whether each checks out.
struct Seen {
    double volume;
    int check;
};
std::vector<Seen> Solids;
void LookAtSolids(void*)
{
    Solids.clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob || nk_ob_rec(ob) != NK_SHELL_ID) continue;
        NK_PART part = {};
        part.rec = NK_PART_ID;
        part.next = part.prev = &part;
        part.oshell = (NK_SHELL*)ob;
        double c[3], v = 0, cerr = 0, verr = 0;
        if (GI_VolumeCentroid(&part, 1e-8, c, &v, &cerr, &verr) == 2) v = -1;
        Solids.push_back({std::fabs(v), nk_check(ob)});
    }
    DocumentModified = 0;
}

// Typed lines of a point list: "x,y,z" each.
std::vector<std::string> Lines(const std::vector<double>& P)
{
    std::vector<std::string> out;
    for (size_t i = 0; i + 2 < P.size(); i += 3) {
        char line[96];
        std::snprintf(line, sizeof line, "%.12g,%.12g,%.12g", P[i], P[i + 1], P[i + 2]);
        out.push_back(line);
    }
    return out;
}

// The profile of the prism, turned by angle a about z: a closed clamped
// cubic whose control points 3 .. 6 lie on x = 0.5, evenly spaced, so that
// its fourth span is the straight side x = 0.5, |y| <= 0.5 (unturned);
// every other point lies behind that line, so the side is the prism's
// flattest and farthest. Closed on its first point with a corner.
const double kPrismXY[] = {-2, 0, -0.8, -1.2, 0, -1.6, 0.5, -1.5, 0.5, -0.5,
                           0.5, 0.5, 0.5, 1.5, 0, 1.6, -0.8, 1.2};

void Turn(double a, double x, double y, double* out)
{
    out[0] = std::cos(a) * x - std::sin(a) * y;
    out[1] = std::sin(a) * x + std::cos(a) * y;
}

// One typed session: the steps that make both solids, then the command
// with a click on each, then a look at the scene. The console from the
// command on.
std::string Play(std::vector<Step> steps, const char* command, const Step& pick1, const Step& pick2)
{
    steps.push_back(In(LookAtSolids));
    steps.insert(steps.end(), {T(command), pick1, pick2, In(LookAtSolids)});
    const std::string out = zktest::PlayScript(steps);
    const size_t at = out.find(std::string("Command: ") + command);
    return at == std::string::npos ? out : out.substr(at);
}

// What one operation must leave: the volume of its one solid, or (0) the
// failure message with both solids as they were.
struct Op {
    const char* command;
    double volume;
};

void Expect(const std::string& what, const std::vector<Step>& make, const Step& pick1,
            const Step& pick2, const std::vector<Op>& ops, double before0, double before1)
{
    for (const Op& op : ops) {
        std::vector<Seen> before;
        std::vector<Step> steps = make;
        steps.push_back(In([](void* ctx) {
            LookAtSolids(nullptr);
            *(std::vector<Seen>*)ctx = Solids;
        }, &before));
        const std::string out = Play(steps, op.command, pick1, pick2);
        const std::string name = what + " " + op.command;
        ASSERT_EQ(before.size(), 2u) << name << out;
        EXPECT_NEAR(before[0].volume + before[1].volume, before0 + before1, 1e-6 * (before0 + before1))
            << name;
        if (op.volume == 0) {
            EXPECT_NE(out.find("Unable to perform"), std::string::npos) << name << out;
            EXPECT_EQ(Solids.size(), 2u) << name << out;
            continue;
        }
        EXPECT_EQ(out.find("Unable to perform"), std::string::npos) << name << out;
        ASSERT_EQ(Solids.size(), 1u) << name << out;
        EXPECT_EQ(Solids[0].check, 0) << name;
        EXPECT_NEAR(Solids[0].volume, op.volume, 1e-6 * op.volume) << name << out;
    }
}

// The prism of height h of the profile turned by a, typed with "Curve" and
// "kmsxtrd" (picked on its first span), then a cylinder of radius r along
// the side's normal from the side's middle at height zc to depth (positive
// outward), itself turned about its own axis by b with "Rotate3D" before
// the prism is made. The prism's volume and the cylinder's; the clicks on
// the prism's top edge and on the cylinder's far end circle.
struct PrismAndCylinder {
    std::vector<Step> steps;
    std::vector<std::string> typed;  // storage of the typed lines
    double prism, cylinder;
    double pick1[3], pick2[3];
};

void MakePrismAndCylinder(double a, double b, double h, double r, double zc, double depth,
                          PrismAndCylinder* out)
{
    std::vector<double> xy, P;
    for (size_t i = 0; i < sizeof kPrismXY / sizeof kPrismXY[0]; i += 2) {
        double q[2];
        Turn(a, kPrismXY[i], kPrismXY[i + 1], q);
        xy.insert(xy.end(), {q[0], q[1]});
        P.insert(P.end(), {q[0], q[1], 0});
    }
    const zktest::Profile profile = zktest::Closed(xy, 0, false);
    out->prism = std::fabs(zktest::GreenArea(profile)) * h;
    out->cylinder = M_PI * r * r * std::fabs(depth);
    double c0[2], c1[2];
    Turn(a, 0.5, 0, c0);
    Turn(a, 0.5 + depth, 0, c1);
    char line[160];
    std::vector<std::string>& t = out->typed;
    t.clear();
    std::snprintf(line, sizeof line, "%.12g,%.12g,%.12g", c0[0], c0[1], zc);
    t.push_back(line);
    std::snprintf(line, sizeof line, "%.12g", r);
    t.push_back(line);
    std::snprintf(line, sizeof line, "%.12g,%.12g,%.12g", c1[0], c1[1], zc);
    t.push_back(line);
    std::snprintf(line, sizeof line, "%.12g", b);
    t.push_back(line);
    std::snprintf(line, sizeof line, "%.12g", h);
    t.push_back(line);
    for (const std::string& l : Lines(P)) t.push_back(l);
    // The point of the profile in the middle of its first span, on top.
    const auto d = deboorref::CurveDerivatives(3, 0, profile.order, profile.count,
                                               profile.cv.data(), profile.knot.data(), 0.5, 1, 0);
    out->pick1[0] = d[0][0], out->pick1[1] = d[0][1], out->pick1[2] = h;
    double e[2];
    Turn(a, 0.5 + depth, 0.6 * r, e);
    out->pick2[0] = e[0], out->pick2[1] = e[1], out->pick2[2] = zc;
    std::vector<Step>& s = out->steps;
    s = {T("Cylinder"), T(t[0].c_str()), T(t[1].c_str()), T(t[2].c_str())};
    if (b != 0)
        s.insert(s.end(), {T("All"), T("Rotate3D"), T(t[0].c_str()), T(t[2].c_str()),
                           T(t[3].c_str()), T("None")});
    s.push_back(T("Curve"));
    for (size_t i = 5; i < t.size(); ++i) s.push_back(T(t[i].c_str()));
    s.push_back(T(t[5].c_str()));
    s.insert(s.end(), {Answer("Yes"), T("kmsxtrd"), ClickAt("Top", out->pick1[0], out->pick1[1], 0), T(t[4].c_str())});
}

}  // namespace

// A cylinder of radius 0.2 along the normal of the prism's flat side, its
// end cap on that side: outside (a boss) the union is both, the difference
// the prism, and nothing is common; inside (a blind hole, 0.8 deep) the
// union is the prism and the difference and the intersection part it. The
// prism as typed, and turned by 0.7 with the cylinder turned about its own
// axis by 50 degrees (its seam elsewhere on the cap).
TEST(BooleanFreeFormScript, CylinderOnAFlatSideOfASplinePrism)
{
    for (const double turn : {0.0, 0.7}) {
        for (const double depth : {1.0, -0.8}) {
            PrismAndCylinder pc;
            MakePrismAndCylinder(turn, turn ? 50 : 0, 0.5, 0.2, 0.25, depth, &pc);
            const std::string what =
                std::string(depth > 0 ? "boss" : "hole") + (turn ? " turned" : "");
            const Step p1 = ClickAt("Top", pc.pick1[0], pc.pick1[1], pc.pick1[2]);
            const Step p2 = ClickAt("Top", pc.pick2[0], pc.pick2[1], pc.pick2[2]);
            const double P = pc.prism, C = pc.cylinder;
            if (depth > 0)
                Expect(what, pc.steps, p1, p2, {{"bu", P + C}, {"bd", P}, {"bi", 0}}, P, C);
            else
                Expect(what, pc.steps, p1, p2, {{"bu", P}, {"bd", P - C}, {"bi", C}}, P, C);
        }
    }
}

}  // namespace boolean_freeform_script_test

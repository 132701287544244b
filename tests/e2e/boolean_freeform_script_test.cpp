// The boolean commands typed as a user would on a prism of a control-point
// profile with a flat side, and a cylinder whose end cap lies on that side
// (a boss outside, a blind hole inside); and on a ball pressed into a torus
// along a circle. The expected volumes come from the profile's own area
// (Green's theorem over the reference evaluator) and from the lens's own
// integral, which share nothing with the kernel.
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
// mass integration refused), and whether each checks out. A face closed on
// itself (a profile turned a whole turn between two poles) is a solid too.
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
        NK_SHELL* own = nullptr;
        if (ob && nk_ob_rec(ob) == NK_FACE_ID &&
            (nk_ob_to_sh(ob, &own) != 0 || !own || nk_sh_unpaired_te(own, 1))) {
            if (own) nk_free((void**)&own);
            continue;
        }
        if (!own && (!ob || nk_ob_rec(ob) != NK_SHELL_ID)) continue;
        NK_PART part = {};
        part.rec = NK_PART_ID;
        part.next = part.prev = &part;
        part.oshell = own ? own : (NK_SHELL*)ob;
        double c[3], v = 0, cerr = 0, verr = 0;
        if (GI_VolumeCentroid(&part, 1e-8, c, &v, &cerr, &verr) == 2) v = -1;
        Solids.push_back({std::fabs(v), nk_check(ob)});
        if (own) nk_free((void**)&own);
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

namespace {

// The volume common to the ball of radius Rb about (0, 0, h) and the torus
// of spine radius R and tube radius r about z, where the ball's circle
// crosses the tube's circle twice in a plane through the axis: between the
// heights of the crossings the lens runs from the tube's inner circle out
// to the ball's, and each slice is an annulus, integrated by 20-point
// Gauss-Legendre (the integrand is smooth there: no circle turns within
// the lens).
double BallTorusLens(double Rb, double h, double R, double r)
{
    const double D = std::hypot(R, h), a = (r * r - Rb * Rb + D * D) / (2 * D);
    const double k = std::sqrt(r * r - a * a), u[2] = {-R / D, h / D};
    const double z0 = a * u[1] - k * u[0], z1 = a * u[1] + k * u[0];
    static const double x[10] = {0.0765265211334973, 0.2277858511416451, 0.3737060887154195,
                                 0.5108670019508271, 0.6360536807265150, 0.7463319064601508,
                                 0.8391169718222188, 0.9122344282513259, 0.9639719272779138,
                                 0.9931285991850949};
    static const double w[10] = {0.1527533871307258, 0.1491729864726037, 0.1420961093183820,
                                 0.1316886384491766, 0.1181945319615184, 0.1019301198172404,
                                 0.0832767415767048, 0.0626720483341091, 0.0406014298003869,
                                 0.0176140071391521};
    const double mid = 0.5 * (z0 + z1), half = 0.5 * std::fabs(z1 - z0);
    double sum = 0;
    for (int i = 0; i < 10; ++i)
        for (const double sg : {-1.0, 1.0}) {
            const double z = mid + sg * half * x[i];
            const double inner = R - std::sqrt(r * r - z * z);
            const double outer = std::sqrt(Rb * Rb - (z - h) * (z - h));
            sum += w[i] * M_PI * (outer * outer - inner * inner);
        }
    return sum * half;
}

}  // namespace

// "Sphere" of radius 2 about (0, 0, 1.499) and "Torus" of radii 2 and 0.5
// about the origin: the ball touches the tube along a circle with its
// centre at height 1.5 and is pressed 1e-3 into it, so that the two meet
// in two circles about 0.04 apart (each operation was refused: the ends
// of the traced crossings on the ball's faces were left unpaired). The
// lens between them is a sliver of area 0.9 whose volume moves with the
// fitted circles: within 1e-8.
TEST(BooleanFreeFormScript, BallPressedIntoATorusAlongACircle)
{
    const double ball = 4 * M_PI * 8 / 3, torus = 2 * M_PI * M_PI * 2 * 0.25;
    const double lens = BallTorusLens(2, 1.499, 2, 0.5);
    ASSERT_GT(lens, 1.7e-4);
    ASSERT_LT(lens, 1.8e-4);
    const std::vector<Step> make = {T("Sphere"), T("0,0,1.499"), T("2"),
                                    T("Torus"),  T("0,0,0"),     T("2"), T("0.5")};
    // The ball alone shows at the origin in the Top view, the torus alone
    // beyond the ball's outline. The primitives are no shells until an
    // operation makes one, so only the result is measured.
    const Step onBall = ClickAt("Top", 0, 0, 0), onTorus = ClickAt("Top", 2.45, 0, 0);
    const struct {
        const char* command;
        bool ballFirst;
        double volume, tol;
    } ops[] = {{"bu", true, ball + torus - lens, 1e-6 * ball},
               {"bi", true, lens, 1e-8},
               {"bd", true, ball - lens, 1e-6 * ball},
               {"bd", false, torus - lens, 1e-6 * torus}};
    for (const auto& op : ops) {
        const std::string name = std::string(op.command) + (op.ballFirst ? " ball, torus" : " torus, ball");
        const std::string out =
            Play(make, op.command, op.ballFirst ? onBall : onTorus, op.ballFirst ? onTorus : onBall);
        EXPECT_EQ(out.find("Unable to perform"), std::string::npos) << name << out;
        ASSERT_EQ(Solids.size(), 1u) << name << out;
        EXPECT_EQ(Solids[0].check, 0) << name;
        EXPECT_NEAR(Solids[0].volume, op.volume, op.tol) << name << out;
    }
}

namespace {

// The profile of the turned solid in the xz plane: a clamped cubic from the
// axis at z = 0 to the axis at z = 1.8 whose control points 2 .. 6 lie on
// x = 0.8, so that its spans 2 and 3 are the straight stretch x = 0.8, 0.5
// <= z <= 1.1, and every other point lies inside it. Its ends leave the
// axis square to it: the turned face closes at two poles.
const double kVaseXZ[] = {0, 0, 0.6, 0, 0.8, 0.2, 0.8, 0.5, 0.8, 0.8,
                          0.8, 1.1, 0.8, 1.4, 0.6, 1.7, 0.3, 1.8, 0, 1.8};

// The volume of the profile turned about z by Pappus: the integral of pi
// x^2 z' over each span (degree 8, exact by 5-point Gauss); z grows along
// the whole profile.
double TurnedVolume(const zktest::Profile& p)
{
    static const double g[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    double v = 0;
    for (int span = 0; span + 3 < p.count; ++span)
        for (int i = 0; i < 5; ++i) {
            const double t = span + 0.5 + 0.5 * g[i];
            const auto d = deboorref::CurveDerivatives(3, 0, p.order, p.count, p.cv.data(),
                                                       p.knot.data(), t, 1, 1);
            v += 0.5 * w[i] * M_PI * d[0][0] * d[0][0] * d[1][2];
        }
    return v;
}

}  // namespace

// A sleeve on the straight stretch of a turned profile: the profile typed
// with "Curve", turned a whole turn about z with "rev", and a cylinder of
// the stretch's radius 0.8 about z from z = 0.62 to 0.97 (its wall lies on
// the turned face), also turned about its own axis by 50 degrees so that
// its seam lies elsewhere on the face; and one 1e-8 wider, within the
// tolerance of the face (it was refused). The cylinder lies within the
// turned solid: the union is that solid, the intersection the cylinder,
// the difference the solid less it (each within 1e-6 of the solids as
// typed: moved onto the face, the wider sleeve changes them by 2e-8).
TEST(BooleanFreeFormScript, SleeveOnAStraightStretchOfATurnedProfile)
{
    std::vector<double> P;
    for (size_t i = 0; i < sizeof kVaseXZ / sizeof kVaseXZ[0]; i += 2)
        P.insert(P.end(), {kVaseXZ[i], 0, kVaseXZ[i + 1]});
    zktest::Profile profile;
    profile.count = (int)P.size() / 3;
    profile.cv = P;
    profile.knot = {0, 0};
    for (int i = 2; i < profile.count; ++i) profile.knot.push_back(i - 2);
    profile.knot.insert(profile.knot.end(), {(double)profile.count - 3, (double)profile.count - 3});
    const double z0 = 0.62, z1 = 0.97;
    const double V = TurnedVolume(profile);
    // The solid lies between the volumes of the cylinders on its straight
    // stretch and about its widest control point: the integral is sane.
    ASSERT_GT(V, M_PI * 0.64 * 0.6);
    ASSERT_LT(V, M_PI * 0.64 * 1.8);
    const std::vector<std::string> typed = Lines(P);
    // The profile picked on its first span in the Top view, where it shows
    // edge on (a pick in the Front view would make the axis typed next
    // that view's plane); the turned solid picked at the same point in the
    // Front view, where it alone shows.
    const auto d = deboorref::CurveDerivatives(3, 0, profile.order, profile.count, profile.cv.data(),
                                               profile.knot.data(), 0.5, 1, 0);
    const Step onTop = ClickAt("Top", d[0][0], 0, d[0][2]);
    const Step onProfile = ClickAt("Front", d[0][0], 0, d[0][2]);
    for (const double r : {0.8, 0.8 + 1e-8})
        for (const double turn : {0.0, 50.0}) {
            char radius[32];
            std::snprintf(radius, sizeof radius, "%.12g", r);
            std::vector<Step> make = {T("Cylinder"), T("0,0,0.62"), T(radius), T("0,0,0.97")};
            if (turn != 0)
                make.insert(make.end(), {T("All"), T("Rotate3D"), T("0,0,0.62"), T("0,0,0.97"),
                                         T("50"), T("None")});
            make.push_back(T("Curve"));
            for (const std::string& l : typed) make.push_back(T(l.c_str()));
            make.insert(make.end(), {T(""), T("rev"), onTop, T("0,0,0"), T("0,0,1"), T("0"),
                                     Answer("Yes"), T("360")});
            // The cylinder picked on its top circle, seen edge on in the
            // Front view away from the solid's lines.
            const Step onCylinder = ClickAt("Front", 0.21, 0, z1);
            const double C = M_PI * r * r * (z1 - z0), common = M_PI * 0.64 * (z1 - z0);
            const std::string what = std::string(r > 0.8 ? "wider sleeve" : "sleeve") + (turn ? " turned" : "");
            Expect(what, make, onProfile, onCylinder, {{"bu", V + C - common}, {"bi", common}, {"bd", V - common}},
                   V, C);
        }
}

}  // namespace boolean_freeform_script_test

// Mass properties of kernel solids against closed forms: the volume,
// centroid and area of a box and of a sphere, and the refusal of an
// object without volume.
#include "gi/gi.h"
#include "nk/nk_scene_fixture.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_loop_fixture.h"

#include <cmath>
#include <string>

namespace gi_mass_test {

namespace {

struct Mass {
    int code;
    double c[3], volume, cerr, verr;
};

Mass Measure(NK_SHELL* sh, double accuracy)
{
    Mass m = {};
    NK_PART* part = nk_bld_part_sh(sh);
    EXPECT_NE(part, nullptr);
    m.code = GI_VolumeCentroid(part, accuracy, m.c, &m.volume, &m.cerr, &m.verr);
    nk_free((void**)&part);
    return m;
}

}  // namespace

TEST_F(NkScene, BoxVolumeCentroidAndArea)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_NE(box, nullptr);
    double area = 0, aerr = 0;
    EXPECT_NE(GI_ShellArea(box, 1e10, 1e-4, &area, &aerr), 2);
    EXPECT_NEAR(area, 22, 1e-9);
    const Mass m = Measure(box, 0.01);
    EXPECT_EQ(m.code, 0);
    EXPECT_NEAR(m.volume, 6, 1e-9);
    EXPECT_NEAR(m.c[0], 0.5, 1e-9);
    EXPECT_NEAR(m.c[1], 1, 1e-9);
    EXPECT_NEAR(m.c[2], 1.5, 1e-9);
    EXPECT_LE(m.cerr, 0.01);
}

// The two-face sphere: its faces' trimming curves follow the seam closely
// enough that the accuracy asked for is reached (a single conic per corner
// of the seam once made both 1e-3 too large).
TEST_F(NkScene, SphereVolumeAndAreaWithinTheAccuracy)
{
    const double C[3] = {1, -2, 3};
    NK_SHELL* sphere = nk_sh_sphere(C, 1);
    ASSERT_NE(sphere, nullptr);
    double area = 0, aerr = 0;
    EXPECT_EQ(GI_ShellArea(sphere, 0, 1e-6, &area, &aerr), 0);
    EXPECT_NEAR(area, 4 * M_PI, 1e-6 * 4 * M_PI);
    EXPECT_LE(aerr, 1e-6 * area);
    const Mass m = Measure(sphere, 1e-6);
    EXPECT_EQ(m.code, 0);
    EXPECT_NEAR(m.volume, 4.1887902047863905, 1e-6 * 4.1887902047863905);
    EXPECT_LE(m.cerr, 1e-6);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.c[i], C[i], 1e-6) << i;
}

// A torus face of major radius 2 and minor 0.5 (its natural loop): the
// volume 2 pi^2 R r^2 = pi^2 and area 4 pi^2 R r = 4 pi^2, over knot
// rectangles whose common sides have different derivatives on either side.
// The measured shell goes with its part.
NK_SHELL* Torus()
{
    const double C[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    if (nk_torus(C, axis, 1.5, 0.5, &srf) != 0) return nullptr;
    NK_FACE* face = nk_srf_to_face(srf);
    NK_SHELL* sh = face ? nk_bld_sh(nullptr, nullptr, nullptr, 1, face) : nullptr;
    if (sh) {
        nk_set_face_box(face);
        nk_set_sh_box(sh);
    }
    return sh;
}

TEST_F(NkScene, TorusVolumeAndArea)
{
    NK_SHELL* torus = Torus();
    ASSERT_NE(torus, nullptr);
    double area = 0, aerr = 0;
    EXPECT_EQ(GI_ShellArea(torus, 0, 1e-8, &area, &aerr), 0);
    EXPECT_NEAR(area, 4 * M_PI * M_PI, 1e-8 * 4 * M_PI * M_PI);
    nk_free((void**)&torus);
    // The estimates may be reported as short of the accuracy (1) while the
    // values themselves are within it.
    for (double accuracy : {1e-2, 1e-6}) {
        const Mass m = Measure(Torus(), accuracy);
        EXPECT_NE(m.code, 2) << accuracy;
        EXPECT_NEAR(m.volume, M_PI * M_PI, accuracy * M_PI * M_PI) << accuracy;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.c[i], 0, accuracy) << i;
    }
}

// Lunes of the sphere of one face (rotation u over [0, U], meridian v over
// [0, V], knot lines at the quarter turns and at V / 2), trimmed by
// rectangles of straight parameter lines whose sides start and end on knot
// lines: the sampling of each side for knot crossings lands exactly on the
// knot line V / 2, which must still cut the side there. The lune of
// rotation angle a has the area 2a and, about the centre, the moment
// integral 2a / 3 (the volume of the wedge).
TEST_F(NkScene, TrimmedSphereFacesCrossingKnotLinesAtSamples)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* probe = nk_srf_sphere(C, 1, &code);
    ASSERT_NE(probe, nullptr);
    const double U = *probe->noden->u, V = *probe->noden->v;
    nk_free((void**)&probe);
    const struct {
        double u0, u1, angle;
    } lunes[] = {{0, U / 4, M_PI / 2}, {3 * U / 4, U, M_PI / 2}, {U / 4, U, 1.5 * M_PI}};
    for (const auto& l : lunes) {
        NK_SURFACE* srf = nk_srf_sphere(C, 1, &code);
        ASSERT_NE(srf, nullptr);
        NK_BOUNDARY* loop = RectLoop(l.u0, 0, l.u1, V, 0);
        NK_FACE* face = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, loop);
        loop->owner = face;
        double area = 0, err = 0;
        EXPECT_NE(GI_FaceArea(face, 1e-10, 1e-10, &area, &err), 2) << l.u0;
        EXPECT_NEAR(area, 2 * l.angle, 1e-8) << l.u0;
        nk_free((void**)&face);
    }
}

// The error reported with an area covers trims whose parameter curves miss
// their 3-D edges: the square [0, 4]^2 on a plane over [0, 5]^2 whose top
// edge runs 0.01 above its parameter line has the area 16 by its parameter
// curves and 16.04 by its edges; the bound is that strip, 0.04, where the
// untouched square's is 0.
TEST_F(NkScene, AreaErrorCoversTrimsOffTheirEdges)
{
    for (double lift : {0.0, 0.01}) {
        NK_BOUNDARY* loop = RectLoop(0, 0, 4, 4, 0);
        NK_TEDGE* top = loop->te0->next->next;
        nk_free_crv(&top->edge);
        const double A[3] = {4, 4 + lift, 0}, B[3] = {0, 4 + lift, 0};
        top->edge = LineCurve(3, A, B, 0, 1);
        NK_FACE* face = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 5, 0, 5), 0, 0, loop);
        loop->owner = face;
        double area = 0, err = -1;
        EXPECT_EQ(GI_FaceArea(face, 0, 1e-10, &area, &err), 0);
        EXPECT_NEAR(area, 16, 1e-12);
        EXPECT_NEAR(err, 4 * lift, 1e-12) << lift;
        nk_free((void**)&face);
    }
}

// The scalar Romberg integration: a polynomial exact at level 2, a smooth
// function to the tolerance, a function that never settles stops short
// with 1, and bad boxes are refused.
double Poly(const double* x, void*)
{
    return 3 * x[0] * x[0] * x[1] - x[1] + 2;
}
double Wave(const double* x, void*)
{
    return std::sin(x[0]) * std::exp(x[1]);
}
double Noise(const double* x, void*)
{
    return std::sin(1e7 * (x[0] + 3 * x[1]));
}
double NotFinite(const double*, void*)
{
    return NAN;
}

TEST(GI_Romberg2D, LevelsToleranceAndRefusals)
{
    const double lo[2] = {0, 0}, hi[2] = {2, 1};
    double r = 0, e = 0;
    // Integral of 3 x^2 y - y + 2 over [0,2] x [0,1]: 4 - 1 + 4 = 7.
    EXPECT_EQ(GI_Romberg2D(Poly, nullptr, lo, hi, 2, 0, 1e-12, 20, &r, &e), 0);
    EXPECT_NEAR(r, 7, 1e-12);
    const double hi2[2] = {M_PI, 1};
    EXPECT_EQ(GI_Romberg2D(Wave, nullptr, lo, hi2, 2, 0, 1e-10, 20, &r, &e), 0);
    EXPECT_NEAR(r, 2 * (M_E - 1), 1e-9);
    EXPECT_LE(e, 1e-10 * r);
    EXPECT_EQ(GI_Romberg2D(Noise, nullptr, lo, hi, 2, 0, 1e-12, 8, &r, &e), 1);
    EXPECT_EQ(GI_Romberg2D(NotFinite, nullptr, lo, hi, 2, 0, 1e-6, 20, &r, &e), 2);
    EXPECT_EQ(GI_Romberg2D(Poly, nullptr, lo, hi, 0, 0, 1e-6, 20, &r, &e), 2);
    EXPECT_EQ(GI_Romberg2D(nullptr, nullptr, lo, hi, 2, 0, 1e-6, 20, &r, &e), 2);
}

// Thin solids against closed forms, each measured to 1e-9 of its largest
// extent: the ring where two stacked tori (spine radius 1, tube 0.3) are
// pressed e together, the lens where two balls of radius 0.5 are, and a
// box 2^-20 thick far from the origin. The tube sections' lens has two
// segments of height e / 2; its centre lies on the spine circle (Pappus).
// The errors reported must cover the true ones. The box is exact and meets
// the accuracy; the booleans' trims lie some 1e-10 off each other and off
// the exact circles, which the errors report (a lens 1e-6 thick
// moves by 1e-7 of its volume when its circle moves by 1e-14).
NK_SHELL* TorusAt(double z, double R, double r)
{
    const double C[3] = {0, 0, z}, axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    return nk_torus(C, axis, R - r, r, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
}

// The half angle t of the segment of height h of a circle of radius r
// (sin(t / 2) = sqrt(h / 2r)) and the segment's area r^2 (2t - sin 2t) / 2,
// the difference by its series for small angles.
double HalfAngle(double r, double h)
{
    return 2 * std::asin(std::sqrt(h / (2 * r)));
}

double SegmentArea(double r, double h)
{
    const double x = 2 * HalfAngle(r, h);
    double d = 0, term = x * x * x / 6;
    for (int k = 0; k < 8; ++k) {
        d += term;
        term *= -x * x / ((2 * k + 4) * (2 * k + 5));
    }
    return r * r * d / 2;
}

struct ThinCase {
    const char* name;
    NK_SHELL* sh;
    double volume, area, c[3], extent;
};

NK_SHELL* Meet(NK_SHELL* a, NK_SHELL* b)
{
    int err = 0;
    NK_SHELL* r = a && b ? nk_sh_isect(a, b, 0.001, &err) : nullptr;
    if (err && r) nk_free((void**)&r);
    nk_free((void**)&a);
    nk_free((void**)&b);
    return r;
}

TEST_F(NkScene, ThinSolidsMeasuredWithinTheirReportedErrors)
{
    const double e = 1e-6, r = 0.3, h = e / 2;
    const double Pb[3] = {-1024, 512, 2048}, Sb[3] = {1, std::ldexp(1.0, -20), 2};
    const double C1[3] = {0.5, 0.25, 0}, C2[3] = {0.5, 0.25, 1 - 1e-5};
    const ThinCase cases[] = {
        {"stacked tori", Meet(TorusAt(0, 1, r), TorusAt(2 * r - e, 1, r)),
         2 * M_PI * 2 * SegmentArea(r, h), 8 * M_PI * r * HalfAngle(r, h), {0, 0, r - e / 2}, 2.6},
        {"balls", Meet(nk_sh_sphere(C1, 0.5), nk_sh_sphere(C2, 0.5)),
         2 * M_PI * 0.5e-5 * 0.5e-5 * (1.5 - 0.5e-5) / 3, 2 * M_PI * 0.5 * 1e-5,
         {0.5, 0.25, (1 - 1e-5) / 2}, 2 * std::sqrt(1e-5 * 0.5)},
        {"slab", nk_sh_box_solid(Pb, Sb), 2 * Sb[1],
         2 * (Sb[0] * Sb[1] + Sb[1] * Sb[2] + Sb[2] * Sb[0]),
         {Pb[0] + 0.5, Pb[1] + Sb[1] / 2, Pb[2] + 1}, 2},
    };
    for (const ThinCase& t : cases) {
        ASSERT_NE(t.sh, nullptr) << t.name;
        double area = 0, aerr = 0;
        EXPECT_NE(GI_ShellArea(t.sh, 0, 1e-9, &area, &aerr), 2) << t.name;
        EXPECT_LE(std::fabs(area - t.area), aerr + 1e-12 * t.area) << t.name << " " << area;
        EXPECT_LE(aerr, 1e-6 * t.area) << t.name;
        const double accuracy = 1e-9 * t.extent;
        const bool exact = std::string(t.name) == "slab";
        const Mass m = Measure(t.sh, accuracy);
        EXPECT_EQ(m.code, exact ? 0 : 1) << t.name;
        EXPECT_LE(std::fabs(m.volume - t.volume), m.verr + 1e-15 * t.volume) << t.name;
        EXPECT_LE(m.verr, (exact ? 1e-9 : 1e-5) * t.volume) << t.name;
        double cerr = 0;
        for (int i = 0; i < 3; ++i) cerr += std::fabs(m.c[i] - t.c[i]);
        EXPECT_LE(cerr, m.cerr) << t.name;
        if (exact) {
            EXPECT_LE(m.cerr, accuracy);
        }
    }
}

// Every primitive constructor at heights, radii and walls from 1e-9 to 1e6
// (the other sizes 1): either a closed solid, by the one test of
// closedness, whose volume is the closed form within the error reported,
// or a refusal (a negative code, or 1 with the open surface when its caps
// could not be sewn on). A cylinder lower than 1.2e-4 once came back as
// its open side with the code 0 (its two end circles chained into one
// loop), and one of radius 1e-9 searched for minutes.
struct Built {
    int code;
    void* ob;
};

Built Cylinder(double h, double r)
{
    const double P[3] = {0, 0, 0}, Q[3] = {0, 0, h};
    void* ob = nullptr;
    return {nk_cylinder(P, Q, r, 1, &ob), ob};
}

Built Cone(double h, double r1, double r2)
{
    const double P[3] = {0, 0, 0}, Q[3] = {0, 0, h};
    void* ob = nullptr;
    return {nk_cone(P, Q, r1, r2, 1, &ob), ob};
}

Built Box4(double h)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0}, P2[3] = {1, 1, 0}, P3[3] = {0, 1, 0},
                 V[3] = {0, 0, h};
    NK_SHELL* sh = nullptr;
    return {nk_box_4pts(P0, P1, P2, P3, V, &sh), sh};
}

Built BoxCorner(double h)
{
    const double P[3] = {0, 0, 0}, V[3] = {1, 1, h};
    NK_SHELL* sh = nullptr;
    return {nk_box_corner(P, V, &sh), sh};
}

// The sphere is never refused as it is built; a radius far below the
// distance tolerance fails the kernel's check, as a constructor's result
// that fails it is refused (-99).
Built Sphere(double r)
{
    NK_SHELL* sh = nk_sh_sphere(nullptr, r);
    return {nk_check(sh) == 0 ? 0 : -99, sh};
}

Built Torus(double hole, double minor)
{
    const double C[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    return {nk_torus(C, axis, hole, minor, &srf), srf};
}

Built Tube(double h, double inner, double wall)
{
    const double P[3] = {0, 0, 0}, Q[3] = {0, 0, h};
    NK_SHELL* sh = nullptr;
    return {nk_tube(P, Q, inner, wall, 0, &sh), sh};
}

TEST_F(NkScene, PrimitivesClosedOrRefusedAtEverySize)
{
    const double pi = M_PI;
    for (double s : {1e-9, 1e-6, 2e-6, 1e-5, 1e-4, 1e-3, 1.0, 1e3, 1e6}) {
        const struct {
            const char* name;
            Built b;
            double volume, extent;
        } cases[] = {
            {"cylinder height", Cylinder(s, 1), pi * s, std::max(s, 2.0)},
            {"cylinder radius", Cylinder(1, s), pi * s * s, std::max(1.0, 2 * s)},
            {"cone height", Cone(s, 1, 0), pi * s / 3, std::max(s, 2.0)},
            {"cone radius", Cone(1, s, 0), pi * s * s / 3, std::max(1.0, 2 * s)},
            {"truncated cone height", Cone(s, 1, 0.5), pi * s * 1.75 / 3, std::max(s, 2.0)},
            {"box height", Box4(s), s, std::max(s, 1.0)},
            {"box extent", BoxCorner(s), s, std::max(s, 1.0)},
            {"sphere", Sphere(s), 4 * pi * s * s * s / 3, 2 * s},
            {"torus", Torus(s, s / 2), 2 * pi * pi * 1.5 * s * s * s / 4, 4 * s},
            {"torus tube", Torus(1, s), 2 * pi * pi * (1 + s) * s * s, 2 + 4 * s},
            {"tube wall", Tube(1, 1, s), pi * s * (2 + s), 2 + 2 * s},
            {"tube height", Tube(s, 1, 1), 3 * pi * s, std::max(s, 4.0)},
            {"tube radius", Tube(1, s, s), 3 * pi * s * s, std::max(1.0, 4 * s)},
        };
        for (const auto& c : cases) {
            void* ob = c.b.ob;
            NK_SHELL* sh = nullptr;
            if (ob && c.b.code >= 0) {
                ASSERT_EQ(nk_ob_to_sh(ob, &sh), 0) << c.name << " " << s;
            }
            const bool closed = sh && GI_IsClosedSolid(sh);
            if (c.b.code != 0) {
                // Refused: nothing, or the open surface with 1.
                EXPECT_TRUE(c.b.code < 0 || (c.b.code == 1 && !closed)) << c.name << " " << s;
            } else {
                ASSERT_TRUE(closed) << c.name << " " << s;
                const Mass m = Measure(sh, 1e-7 * c.extent);
                sh = nullptr;
                EXPECT_NE(m.code, 2) << c.name << " " << s;
                EXPECT_LE(std::fabs(m.volume - c.volume), m.verr + 1e-14 * c.volume)
                    << c.name << " " << s << " " << m.volume;
                EXPECT_LE(m.verr, 1e-4 * c.volume) << c.name << " " << s;
            }
            nk_free((void**)&sh);
            nk_free(&ob);
        }
    }
}

// The error reported with a volume and a centroid covers the true one at
// accuracies from 1e-3 to 1e-9: balls (their two faces' trims cross each
// other by up to 8e-8 along the seam, which moved a ball of radius 1.3 by
// 2.5e-9 while 4.4e-11 was reported), a half ball cut by a box, and a
// slab 1e-5 thick. The half ball's centroid lies 3r/8 above its centre.
TEST_F(NkScene, ReportedVolumeErrorsCoverTheTrueOnes)
{
    const double O[3] = {0, 0, 0}, C[3] = {3, -2, 1}, B0[3] = {-2, -2, 0}, BS[3] = {4, 4, 3};
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0}, P2[3] = {1, 1, 0}, P3[3] = {0, 1, 0},
                 V[3] = {0, 0, 1e-5};
    const double r = 1.3, ball = 4 * M_PI * r * r * r / 3;
    for (double accuracy : {1e-3, 1e-6, 1e-9}) {
        NK_SHELL* slab = nullptr;
        ASSERT_EQ(nk_box_4pts(P0, P1, P2, P3, V, &slab), 0);
        const struct {
            const char* name;
            NK_SHELL* sh;
            double volume, c[3];
        } cases[] = {
            {"ball", nk_sh_sphere(O, r), ball, {0, 0, 0}},
            {"small ball", nk_sh_sphere(C, 0.7), 4 * M_PI * 0.343 / 3, {3, -2, 1}},
            {"half ball", Meet(nk_sh_sphere(O, r), nk_sh_box_solid(B0, BS)), ball / 2,
             {0, 0, 3 * r / 8}},
            {"slab", slab, 1e-5, {0.5, 0.5, 0.5e-5}},
        };
        for (const auto& t : cases) {
            ASSERT_NE(t.sh, nullptr) << t.name;
            const Mass m = Measure(t.sh, accuracy);
            EXPECT_NE(m.code, 2) << t.name << " " << accuracy;
            EXPECT_LE(std::fabs(m.volume - t.volume), m.verr) << t.name << " " << accuracy;
            double cerr = 0;
            for (int i = 0; i < 3; ++i) cerr += std::fabs(m.c[i] - t.c[i]);
            EXPECT_LE(cerr, m.cerr) << t.name << " " << accuracy;
            // Met is said only where it holds.
            if (m.code == 0) {
                EXPECT_LE(cerr, accuracy) << t.name << " " << accuracy;
            }
        }
    }
}

TEST_F(NkScene, MomentsWithoutVolumeAndMissingPartFail)
{
    const double m[4] = {1, 2, 3, 0}, R[3] = {0, 0, 0}, e[4] = {0, 0, 0, 0};
    double c[3], v, errs[4];
    EXPECT_EQ(GI_MomentsToCentroid(m, R, e, c, &v, errs), 1);
    double cerr, verr;
    EXPECT_EQ(GI_VolumeCentroid(nullptr, 0.01, c, &v, &cerr, &verr), 2);
}

}  // namespace gi_mass_test

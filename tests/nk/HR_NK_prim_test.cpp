// Primitive records to kernel shells and surfaces: closed solids with the
// volume of their closed forms, blocks that collapse into wedges or whose
// top is not a translated base, frustum surface kinds and caps, slab
// profiles that the record cannot hold, the reported argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gi/gi.h"
#include "kernel/nk.h"
#include "nk/nk_init_fixture.h"
#include "hr/hr_capture.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace HR_NK_prim_test {

namespace {

// Toolkit error reports of the running test.
using ReportCatcher = HrCapture;
std::vector<HrReport>& reports = HrCapture::Errors();

int FaceCount(NK_SHELL* sh)
{
    int n = 0;
    NK_FACE* f = sh->face0;
    do {
        ++n;
        f = f->next;
    } while (f && f != sh->face0);
    return n;
}

// Volume of a closed shell by the solid-modelling layer's integration
// (the shell is taken).
double Volume(NK_SHELL* sh, double accuracy = 1e-9)
{
    NK_PART* part = nk_bld_part_sh(sh);
    double c[3], v = 0, cerr, verr;
    EXPECT_EQ(GI_VolumeCentroid(part, accuracy, c, &v, &cerr, &verr), 0);
    nk_free((void**)&part);
    return v;
}

HR_Block UnitCube()
{
    HR_Block b = {};
    HR_SetIdentityXform(b.xform);
    const double C[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::memcpy(b.corner, C, sizeof(C));
    return b;
}

struct PrimTest : NkInitTest {};

}  // namespace

TEST_F(PrimTest, UnitCubeBlockIsAClosedSixFaceShell)
{
    HR_Block b = UnitCube();
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertBlockToNK_SHELL(&b, &sh), 0);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(FaceCount(sh), 6);
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_NEAR(Volume(sh), 1.0, 1e-9);

    // A translation placement moves the solid; the all-zero one is ignored.
    HR_GetTranslationXform(std::vector<double>{5, 0, 0}.data(), b.xform);
    ASSERT_EQ(HR_ConvertBlockToNK_SHELL(&b, &sh), 0);
    double lo[3], hi[3];
    ASSERT_EQ(nk_ob_box_pts(sh, lo, hi), 0);
    EXPECT_NEAR(lo[0], 5.0, 1e-12);
    EXPECT_NEAR(hi[0], 6.0, 1e-12);
    nk_free((void**)&sh);
    std::memset(b.xform, 0, sizeof(b.xform));
    ASSERT_EQ(HR_ConvertBlockToNK_SHELL(&b, &sh), 0);
    ASSERT_EQ(nk_ob_box_pts(sh, lo, hi), 0);
    EXPECT_NEAR(lo[0], 0.0, 1e-12);
    nk_free((void**)&sh);
}

TEST_F(PrimTest, BlockWithCollapsedCornersIsAWedge)
{
    HR_Block b = UnitCube();
    // Corners 1 and 2 coincide at the bottom and at the top: a triangular
    // prism of half the cube.
    std::memcpy(b.corner[2], b.corner[1], sizeof(b.corner[1]));
    std::memcpy(b.corner[6], b.corner[5], sizeof(b.corner[5]));
    HR_GetTranslationXform(std::vector<double>{0, 0, 2}.data(), b.xform);
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertBlockToNK_SHELL(&b, &sh), 0);
    EXPECT_EQ(FaceCount(sh), 5);
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    double lo[3], hi[3];
    ASSERT_EQ(nk_ob_box_pts(sh, lo, hi), 0);
    EXPECT_NEAR(lo[2], 2.0, 1e-12);
    EXPECT_NEAR(hi[2], 3.0, 1e-12);
    EXPECT_NEAR(Volume(sh), 0.5, 1e-9);
}

TEST_F(PrimTest, BlockWhoseTopIsNotTheBaseMovedIsBuiltFromAllCorners)
{
    // A frustum of a square pyramid: base 2 x 2 at z = 0, top 1 x 1 at
    // z = 1, volume (4 + 1 + 2) / 3. A swept base would give 4.
    HR_Block b = {};
    HR_SetIdentityXform(b.xform);
    const double C[8][3] = {{0, 0, 0},     {2, 0, 0},     {2, 2, 0},     {0, 2, 0},
                            {0.5, 0.5, 1}, {1.5, 0.5, 1}, {1.5, 1.5, 1}, {0.5, 1.5, 1}};
    std::memcpy(b.corner, C, sizeof(C));
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertBlockToNK_SHELL(&b, &sh), 0);
    EXPECT_EQ(FaceCount(sh), 6);
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_NEAR(Volume(sh), 7.0 / 3.0, 1e-9);
}

TEST_F(PrimTest, WedgeRecord)
{
    HR_Wedge w = {};
    HR_SetIdentityXform(w.xform);
    const double C[6][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3}, {2, 0, 3}, {0, 1, 3}};
    std::memcpy(w.corner, C, sizeof(C));
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertWedgeToNK_SHELL(&w, &sh), 0);
    EXPECT_EQ(FaceCount(sh), 5);
    EXPECT_NEAR(Volume(sh), 3.0, 1e-9);
}

TEST_F(PrimTest, FrustumKindsAndCaps)
{
    HR_Frustrum f = {};
    HR_SetIdentityXform(f.xform);
    f.height = 2;
    f.rx[0] = f.rx[1] = f.ry[0] = f.ry[1] = 1;
    NK_SURFACE* srf = nullptr;
    ASSERT_EQ(HR_ConvertFrustrumToNK_SURFACE(&f, &srf), 0);
    EXPECT_EQ(srf->stype, 2);
    nk_free_srf(&srf);
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertFrustrumToNK_SHELL(&f, &sh), 0);
    EXPECT_EQ(FaceCount(sh), 3);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    EXPECT_NEAR(Volume(sh), 2 * M_PI, 1e-6);

    // A cone to a point: one cap.
    f.rx[1] = f.ry[1] = 0;
    ASSERT_EQ(HR_ConvertFrustrumToNK_SURFACE(&f, &srf), 0);
    EXPECT_EQ(srf->stype, 3);
    nk_free_srf(&srf);
    ASSERT_EQ(HR_ConvertFrustrumToNK_SHELL(&f, &sh), 0);
    EXPECT_EQ(FaceCount(sh), 2);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_NEAR(Volume(sh), 2 * M_PI / 3, 1e-6);
}

TEST_F(PrimTest, SlabProfiles)
{
    // The unit square extruded up and down.
    const double pts[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const unsigned char lines[4] = {0, 0, 0, 0};
    HR_Slab s = {};
    HR_SetIdentityXform(s.xform);
    s.height = 2;
    s.segment_count = 4;
    s.point_count = 5;
    s.points = &pts[0][0];
    s.arc_flags = lines;
    for (double h : {2.0, -2.0}) {
        s.height = h;
        NK_SHELL* sh = nullptr;
        ASSERT_EQ(HR_ConvertSlabToNK_SHELL(&s, &sh), 0);
        EXPECT_EQ(FaceCount(sh), 6);
        double lo[3], hi[3];
        ASSERT_EQ(nk_ob_box_pts(sh, lo, hi), 0);
        EXPECT_NEAR(h > 0 ? hi[2] : lo[2], h, 1e-12);
        EXPECT_NEAR(Volume(sh), 2.0, 1e-9);
    }

    // A half disc: the line (-1, 0) -> (1, 0), then an arc back through
    // (0, 1) about the origin.
    const double disc[5][2] = {{-1, 0}, {1, 0}, {0, 0}, {0, 1}, {-1, 0}};
    const unsigned char flags[2] = {0, 1};
    s.points = &disc[0][0];
    s.arc_flags = flags;
    s.segment_count = 2;
    s.point_count = 5;
    s.height = 1;
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertSlabToNK_SHELL(&s, &sh), 0);
    EXPECT_EQ(FaceCount(sh), 4);
    EXPECT_NEAR(Volume(sh), M_PI / 2, 1e-6);

    ReportCatcher catcher;
    // The arc needs four points after the line's first: five in all.
    s.point_count = 4;
    EXPECT_EQ(HR_ConvertSlabToNK_SHELL(&s, &sh), HR_ILLEGAL_INPUT);
    EXPECT_EQ(sh, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "ILLEGAL INPUT: pSlab->point_count too small");
    s.point_count = 5;
    for (double zero : {0.0, -0.0}) {
        s.height = zero;
        EXPECT_EQ(HR_ConvertSlabToNK_SHELL(&s, &sh), HR_ILLEGAL_INPUT);
        EXPECT_EQ(reports.back().line, 1425);
        EXPECT_EQ(reports.back().message, "ILLEGAL INPUT: pSlab->height == 0.0");
        EXPECT_EQ(reports.back().source, "C:\\src\\nk\\HR_NK");
    }
}

TEST_F(PrimTest, ReportedArgumentChecks)
{
    ReportCatcher catcher;
    NK_SHELL* sh = nullptr;
    NK_SURFACE* srf = nullptr;
    struct Case {
        int rc, line;
        const char* message;
    };
    HR_Sphere sphere = {};
    HR_SetIdentityXform(sphere.xform);
    const Case cases[] = {
        {HR_ConvertSphereToNK_SHELL(nullptr, nullptr), 1065, "ILLEGAL INPUT: !sh_addr"},
        {HR_ConvertSphereToNK_SHELL(nullptr, &sh), 1067, "ILLEGAL INPUT: !pSphere"},
        {HR_ConvertSphereToNK_SHELL(&sphere, &sh), 1068, "ILLEGAL INPUT: pSphere->radius <= 0.0"},
        {HR_ConvertSphereToNK_SURFACE(nullptr, nullptr), 1046, "ILLEGAL INPUT: !srf_addr"},
        {HR_ConvertTorusToNK_SURFACE(nullptr, nullptr), 1085, "ILLEGAL INPUT: !srf_addr"},
        {HR_ConvertBlockToNK_SHELL(nullptr, nullptr), 1103, "ILLEGAL INPUT: !sh_addr"},
        {HR_ConvertBlockToNK_SHELL(nullptr, &sh), 1105, "ILLEGAL INPUT: !pBlock"},
        {HR_ConvertWedgeToNK_SHELL(nullptr, nullptr), 1151, "ILLEGAL INPUT: !sh_addr"},
        {HR_ConvertWedgeToNK_SHELL(nullptr, &sh), 1153, "ILLEGAL INPUT: !pWedge"},
        {HR_ConvertFrustrumToNK_SURFACE(nullptr, nullptr), 1358, "ILLEGAL INPUT: !srf_addr"},
        {HR_ConvertFrustrumToNK_SURFACE(nullptr, &srf), 1360, "ILLEGAL INPUT: !pFrustrum"},
        {HR_ConvertFrustrumToNK_SHELL(nullptr, nullptr), 1384, "ILLEGAL INPUT: !sh_addr"},
        {HR_ConvertFrustrumToNK_SHELL(nullptr, &sh), 1386, "ILLEGAL INPUT: !pFrustrum"},
        {HR_ConvertSlabToNK_SHELL(nullptr, nullptr), 1422, "ILLEGAL INPUT: !sh_addr"},
        {HR_ConvertSlabToNK_SHELL(nullptr, &sh), 1424, "ILLEGAL INPUT: !pSlab"},
        {HR_ConvertChamferToNK_SHELL(nullptr, nullptr), 1743, "ILLEGAL INPUT: !sh_addr"},
        {HR_ConvertChamferToNK_SHELL(nullptr, &sh), 1745, "ILLEGAL INPUT: !pChamfer"},
        {HR_ConvertChamferToNK_SURFACE(nullptr, nullptr), 1795, "ILLEGAL INPUT: !srf_addr"},
        {HR_ConvertChamferToNK_SURFACE(nullptr, &srf), 1797, "ILLEGAL INPUT: !pChamfer"},
        {HR_ConvertFilletToNK_SHELL(nullptr, nullptr), 1779, "ILLEGAL INPUT: !sh_addr"},
        {HR_ConvertFilletToNK_SHELL(nullptr, &sh), 1781, "ILLEGAL INPUT: !pFillet"},
        {HR_ConvertFilletToNK_SURFACE(nullptr, nullptr), 1819, "ILLEGAL INPUT: !srf_addr"},
        {HR_ConvertFilletToNK_SURFACE(nullptr, &srf), 1821, "ILLEGAL INPUT: !pFillet"},
    };
    ASSERT_EQ(reports.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].rc, HR_ILLEGAL_INPUT) << i;
        EXPECT_EQ(reports[i].line, cases[i].line) << i;
        EXPECT_EQ(reports[i].message, cases[i].message) << i;
    }
    EXPECT_EQ(sh, nullptr);
    EXPECT_EQ(srf, nullptr);
}

TEST_F(PrimTest, SphereShellAndSurface)
{
    HR_Sphere s = {};
    HR_SetIdentityXform(s.xform);
    s.radius = 2;
    HR_GetTranslationXform(std::vector<double>{1, 2, 3}.data(), s.xform);
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertSphereToNK_SHELL(&s, &sh), 0);
    ASSERT_NE(sh, nullptr);
    // Points of every face's surface lie on the placed sphere.
    NK_FACE* f = sh->face0;
    do {
        double fu[2], fv[2];
        nk_srf_domain(f->srf, fu, fv);
        for (double a : {0.2, 0.5, 0.9}) {
            double P[3];
            ASSERT_GE(nk_eval_srf_pt(fu[0] + a * (fu[1] - fu[0]), fv[0] + 0.4 * (fv[1] - fv[0]),
                                     f->srf, P),
                      0);
            EXPECT_NEAR(std::hypot(P[0] - 1, P[1] - 2, P[2] - 3), 2.0, 1e-12);
        }
        f = f->next;
    } while (f && f != sh->face0);
    nk_free((void**)&sh);
    NK_SURFACE* srf = nullptr;
    ASSERT_EQ(HR_ConvertSphereToNK_SURFACE(&s, &srf), 0);
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    for (double a : {0.1, 0.35, 0.8}) {
        double P[3];
        ASSERT_GE(nk_eval_srf_pt(u[0] + a * (u[1] - u[0]), v[0] + 0.3 * (v[1] - v[0]), srf, P), 0);
        EXPECT_NEAR(std::hypot(P[0] - 1, P[1] - 2, P[2] - 3), 2.0, 1e-12);
    }
    nk_free_srf(&srf);
}

TEST_F(PrimTest, ExtrudedAndRevolvedFillets)
{
    // A quarter-circle fillet of radius 1 in the corner at the origin: the
    // section is the unit square less the quarter disc about (1, 1).
    HR_Arc arc = {};
    const double C[3] = {1, 1, 0}, S[3] = {1, 0, 0}, E[3] = {0, 1, 0};
    std::memcpy(arc.center, C, sizeof(C));
    std::memcpy(arc.start, S, sizeof(S));
    std::memcpy(arc.end, E, sizeof(E));
    arc.mid[0] = arc.mid[1] = 1 - std::sqrt(0.5);
    arc.normal[2] = -1;
    arc.dim = 3;
    HR_Fillet f = {};
    HR_SetIdentityXform(f.xform);
    ASSERT_EQ(HR_ArcToNurb(&arc, &f.profile), 0);
    f.cuts.start_normal[2] = -1;
    f.cuts.end_normal[2] = 1;
    f.sweep = 3;
    NK_SHELL* sh = nullptr;
    ASSERT_EQ(HR_ConvertFilletToNK_SHELL(&f, &sh), 0);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(FaceCount(sh), 5);
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    EXPECT_NEAR(Volume(sh), 3 * (1 - M_PI / 4), 1e-6);
    NK_SURFACE* srf = nullptr;
    ASSERT_EQ(HR_ConvertFilletToNK_SURFACE(&f, &srf), 0);
    EXPECT_EQ(srf->stype, 2);
    nk_free_srf(&srf);

    std::free(f.profile.cv);
    std::free(f.profile.knot);
}

TEST_F(PrimTest, ExtrudedAndRevolvedChamfers)
{
    // A right triangle of legs 1: in the xy plane with its corner at the
    // origin, extruded by 3 along z, a prism of volume 1.5 with five faces;
    // in the xz plane with its corner at (2, 0, 0), revolved a whole turn
    // about z, a closed ring of three faces whose volume is the area times
    // the path of its centroid (Pappus).
    const struct {
        int revolve;
        double sweep;
        double P[3][3];
        int faces;
        double volume;
    } cases[] = {{0, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 5, 1.5},
                 {1, 2 * M_PI, {{2, 0, 0}, {3, 0, 0}, {2, 0, 1}}, 3,
                  0.5 * 2 * M_PI * (2 + 1.0 / 3)}};
    for (const auto& c : cases) {
        HR_Chamfer ch = {};
        HR_SetIdentityXform(ch.xform);
        std::memcpy(ch.point, c.P, sizeof c.P);
        ch.revolve = c.revolve;
        ch.sweep = c.sweep;
        ch.cuts.start_normal[2] = -1;
        ch.cuts.end_normal[2] = 1;
        NK_SHELL* sh = nullptr;
        ASSERT_EQ(HR_ConvertChamferToNK_SHELL(&ch, &sh), 0) << c.revolve;
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(FaceCount(sh), c.faces) << c.revolve;
        EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0) << c.revolve;
        EXPECT_NEAR(std::fabs(Volume(sh, 1e-7)), c.volume, 1e-6 * c.volume) << c.revolve;
    }
}

}  // namespace HR_NK_prim_test

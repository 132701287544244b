// Tests of the IGES type readers of solid primitives, structure entities
// and B-rep topology, and of the parametric spline surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/hr/iges_text.h"

namespace IGESR_solid_test {

namespace {

using iges_test::Entity;
using iges_test::File;
using iges_test::Reader;

// Builds a file from just the listed entities, replacing the ones a File starts with. The entity
// at place n, counted from 1, is read under directory number 2n - 1, so the third is entity 5.
// Inserting one in the middle shifts the numbers of those after it, both in the Get calls and in
// the pointers inside parameters.
File Of(std::initializer_list<Entity> entities)
{
    File file;
    file.entities = entities;
    return file;
}

void ExpectPoint(const double* P, double x, double y, double z)
{
    EXPECT_NEAR(P[0], x, 1e-15);
    EXPECT_NEAR(P[1], y, 1e-15);
    EXPECT_NEAR(P[2], z, 1e-15);
}

}  // namespace

TEST(IGESRSolid, Primitives)
{
    Reader r(Of({{154, 0, "154,10.,2.,0.,0.,0.,1.,0.,0.;"},
                 {152, 0, "152,1.,1.,1.,0.;"},
                 {150, 0, "150,1.,1.,-2.;"},
                 {160, 0, "160,2.,3.;"},
                 {160, 0, "160,-3.,1.;"},
                 {156, 0, "156,4.,2.,1.,0.,0.,0.,0.,0.,-1.;"},
                 {158, 0, "158,2.,1.,2.,3.;"}}));
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    // The cylinder along x: the placement takes z to x.
    ASSERT_EQ(r.Get(1, &e), 0);
    EXPECT_EQ(e->frustrum.height, 10.0);
    // The single radius 2 must reach the x and the y radii; checking index 0 of one and index 1 of
    // the other covers both ends of the frustrum.
    EXPECT_EQ(e->frustrum.rx[0], 2.0);
    EXPECT_EQ(e->frustrum.ry[1], 2.0);
    const double z[3] = {0, 0, 1};
    double v[3];
    HR_Xform3DVector(e->frustrum.xform, z, v);
    ExpectPoint(v, 1, 0, 0);
    // A wedge with LTX 0: its third corner is its fourth.
    ASSERT_EQ(r.Get(3, &e), 0);
    ExpectPoint(e->block.corner[2], 0, 1, 0);
    ExpectPoint(e->block.corner[3], 0, 1, 0);
    ExpectPoint(e->block.corner[1], 1, 0, 0);
    // A block with negative LZ: the corner moves down, z points up.
    ASSERT_EQ(r.Get(5, &e), 0);
    // LZ is -2, so the base moves to z = 0 + (-2) = -2 and corner 4, above corner 0, lies at -2 +
    // 2 = 0.
    ExpectPoint(e->block.corner[0], 0, 0, -2);
    ExpectPoint(e->block.corner[4], 0, 0, 0);
    ExpectPoint(e->block.corner[2], 1, 1, -2);
    // Entity 7 has major radius 2 below minor radius 3 and is refused. Entity 9 gives -3 and 1 and
    // is taken, with the sign of the major radius dropped.
    EXPECT_EQ(r.Get(7, &e), HR_UNEXPECTED_VALUE);
    ASSERT_EQ(r.Get(9, &e), 0);
    EXPECT_EQ(e->torus.maj_radius, 3.0);
    EXPECT_EQ(e->torus.min_radius, 1.0);
    // A cone pointing down: the axis opposite to z.
    ASSERT_EQ(r.Get(11, &e), 0);
    HR_Xform3DVector(e->frustrum.xform, z, v);
    ExpectPoint(v, 0, 0, -1);
    EXPECT_EQ(e->frustrum.rx[1], 1.0);
    ASSERT_EQ(r.Get(13, &e), 0);
    EXPECT_EQ(e->sphere.radius, 2.0);
    // The placement is 3 rows of 4 numbers with the translation in the last column, so index 11 =
    // 2 * 4 + 3 holds the z of the centre.
    EXPECT_EQ(e->sphere.xform[11], 3.0);
}

TEST(IGESRSolid, BRepTopology)
{
    const char* bilinear =
        "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,"
        "0.,0.,0.,1.,0.,0.,0.,1.,0.,1.,1.,0.,0.,1.,0.,1.;";
    // A loop with one edge element followed by 17 pairs of a flag and a curve pointer. The text
    // comes to 85 characters, more than the 64 data columns of one record.
    std::string many = "508,1,0,5,1,1,17";
    for (int i = 0; i < 17; i++)
        many += ",0,3";
    many += ";";
    Reader r(Of({{502, 1, "502,2,0.,0.,0.,1.,0.,0.;"},  // 1
                 {110, 0, "110,0.,0.,0.,1.,0.,0.;"},    // 3
                 {504, 1, "504,1,3,1,1,1,2;"},          // 5
                 {508, 1, "508,1,0,5,1,1,1,0,3;"},      // 7
                 {128, 0, bilinear},                    // 9
                 {510, 1, "510,9,1,1,7;"},              // 11
                 {514, 1, "514,1,11,1;"},               // 13
                 {186, 0, "186,13,1,0;"},               // 15
                 {508, 1, "508,1,0,5,1,1,1,0,9;"},      // 17: a surface as parameter curve
                 {504, 1, "504,1,3,1,0,1,2;"},          // 19: vertex index 0
                 {514, 1, "514,1,7,1;"},                // 21: a loop as face
                 {508, 1, "508,1,1,1,2,0,0;"},          // 23: a vertex element
                 {508, 1, many}}));                     // 25: 17 parameter curves
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(r.Get(7, &e), 0);
    ASSERT_EQ(e->e508.count, 1);
    const HR_IGESLoopElement& el = e->e508.elements[0];
    // The loop itself names only edge 1 of list 5; curve 3 is found by following that edge. The
    // file's orientation flag 1 means agreement, so it is stored inverted as reversed 0.
    EXPECT_EQ(el.curve, 3);
    EXPECT_EQ(el.reversed, 0);
    EXPECT_EQ(el.is_vertex, 0);
    ASSERT_EQ(el.k, 1);
    EXPECT_EQ(el.pcurves[0], 3);
    ASSERT_EQ(r.Get(11, &e), 0);
    EXPECT_EQ(e->bounded.type, 510);
    EXPECT_EQ(e->bounded.surface, 9);
    EXPECT_EQ(e->bounded.boundary_kind, 1);
    EXPECT_EQ(e->bounded.boundaries[0], 7);
    ASSERT_EQ(r.Get(13, &e), 0);
    EXPECT_EQ(e->solids.count, 1);
    EXPECT_EQ(e->solids.items[0], 11);
    EXPECT_EQ(e->solids.flags[0], 0);
    ASSERT_EQ(r.Get(15, &e), 0);
    EXPECT_EQ(e->solids.items[0], 13);
    // The next three reads fail because a pointer or index leads to the wrong thing: a surface
    // where a curve belongs, vertex index 0 although indices count from 1, and a loop where a face
    // belongs.
    EXPECT_EQ(r.Get(17, &e), HR_UNEXPECTED_VALUE);
    EXPECT_EQ(r.Get(19, &e), HR_UNEXPECTED_VALUE);
    EXPECT_EQ(r.Get(21, &e), HR_UNEXPECTED_VALUE);
    ASSERT_EQ(r.Get(23, &e), 0);
    EXPECT_EQ(e->e508.elements[0].is_vertex, 1);
    EXPECT_EQ(e->e508.elements[0].reversed, 1);
    // Index 2 picks the second point of vertex list 1, and the record holds its coordinates rather
    // than the index.
    ExpectPoint(e->e508.elements[0].vertex, 1, 0, 0);
    ASSERT_EQ(r.Get(25, &e), 0);
    ASSERT_EQ(e->e508.elements[0].k, 17);
    EXPECT_EQ(e->e508.elements[0].pcurves[16], 3);
}

TEST(IGESRSolid, StructureEntities)
{
    Reader r(Of({{308, 0, "308,0,5Hgroup,1,3;"},
                 {110, 0, "110,0.,0.,0.,1.,0.,0.;"},
                 {408, 0, "408,1,1.,2.,3.,2.;"},
                 {314, 0, "314,100.,50.,0.,6Horange;"},
                 {402, 1, "402,2,1,3;"},
                 {402, 1, "402,1,40;"},
                 {408, 0, "408,3;"}}));
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(r.Get(1, &e), 0);
    EXPECT_STREQ(e->e308.name, "group");
    EXPECT_EQ(e->e308.de[0], 3);
    ASSERT_EQ(r.Get(5, &e), 0);
    EXPECT_EQ(e->e408.scale, 2.0);
    EXPECT_EQ(e->e408.translation[2], 3.0);
    ASSERT_EQ(r.Get(7, &e), 0);
    // The file gives colours in percent and the record holds fractions: 100 becomes 1 and 50
    // becomes 0.5, both exact in a float.
    EXPECT_EQ(e->e314.rgb[0], 1.0f);
    EXPECT_EQ(e->e314.rgb[1], 0.5f);
    EXPECT_STREQ(e->e314.name, "orange");
    ASSERT_EQ(r.Get(9, &e), 0);
    EXPECT_EQ(e->pointers.count, 2);
    // Pointer 40 is even and lies past the last directory number, 13.
    EXPECT_EQ(r.Get(11, &e), HR_ILLEGAL_INPUT);
    // Pointer 3 leads to a line, not to a subfigure definition, and the entity ends before its
    // translation.
    EXPECT_EQ(r.Get(13, &e), HR_UNEXPECTED_VALUE);
}

TEST(IGESRSolid, ParametricSplineSurface)
{
    // One bicubic patch on [0, 2] x [0, 1]: x = s, y = t, z = s t.
    std::string params = "114,3,1,1,1,0.,2.,0.,1.,0.,1.";
    // Each coordinate has 16 coefficients, with the power of s running fastest. The text above
    // already holds x's first two, 0 and 1, which give x = s. Index 20 = 16 + 4 is the t term of
    // y, and 37 = 32 + 5 is the s t term of z.
    for (int i = 2; i < 48; i++)
        params += i == 20 || i == 37 ? ",1." : ",0.";
    params += ";";
    Reader r(Of({{114, 0, params}}));
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(r.Get(1, &e), 0);
    const HR_NurbSrf* s = e->surface.srf;
    double P[3];
    ASSERT_GE(HR_EvNurbSrfPoint(s, nullptr, 1.0, 0.5, P), 0);
    ExpectPoint(P, 1.0, 0.5, 0.5);
    // The far corner shows that the s domain keeps its length 2: z = 2 * 1 = 2.
    ASSERT_GE(HR_EvNurbSrfPoint(s, nullptr, 2.0, 1.0, P), 0);
    ExpectPoint(P, 2.0, 1.0, 2.0);
}

}  // namespace IGESR_solid_test

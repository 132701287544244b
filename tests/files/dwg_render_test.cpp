// The DWG drawing walker: drawings from the test writer rendered into
// segments, checked against points worked out by hand: circles and arcs as
// chords, colours by layer and by block, blocks, dimensions and external
// drawings through the transform, polylines, meshes and polyface meshes,
// the segment filter, the coordinate stack and the matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/dwg_fixture.h"

namespace dwg_render_test {

using dwgw::Ent;

using dwgt::Seg;
using dwgt::Segments;

void ExpectNear(const double* p, double x, double y, double z, const char* what = "")
{
    EXPECT_NEAR(p[0], x, 1e-5) << what;
    EXPECT_NEAR(p[1], y, 1e-5) << what;
    EXPECT_NEAR(p[2], z, 1e-5) << what;
}

// Layers "0" (colour 7), "RED" (1), "OFF" (-3, off), "ICE" (2, frozen).
dwgw::Drawing Layers()
{
    dwgw::Drawing d;
    d.tables[DWG_TABLE_LAYER] = {dwgw::Layer("0", 0, 7), dwgw::Layer("RED", 0, 1),
                                 dwgw::Layer("OFF", 0, -3), dwgw::Layer("ICE", 0x1, 2)};
    return d;
}

struct Rendered {
    dwgt::Doc doc;
    int result;
    std::vector<Seg> segs;
    explicit Rendered(dwgw::Drawing& d) : doc(d)
    {
        EXPECT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
        result = RenderDwgDrawing(doc.reader, doc.id);
        segs = Segments(doc.file());
    }
};

TEST(DwgRender, CircleIsSixteenChordsOnTheCircle)
{
    dwgw::Drawing d = Layers();
    Ent c = dwgw::Circle(3, 4, 2);
    c.layer = 1;
    d.entities = {c};
    Rendered r(d);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.segs.size(), 16u);
    for (size_t i = 0; i < r.segs.size(); i++) {
        const Seg& s = r.segs[i];
        EXPECT_NEAR(std::hypot(s.a[0] - 3, s.a[1] - 4), 2, 1e-5) << i;
        EXPECT_EQ(s.colour, 1) << i;  // by layer
        if (i > 0)
            ExpectNear(s.a, r.segs[i - 1].b[0], r.segs[i - 1].b[1], 0, "chained");
    }
    // The first half runs counter-clockwise from (5, 4) over (3, 6).
    ExpectNear(r.segs[0].a, 5, 4, 0);
    ExpectNear(r.segs[7].b, 1, 4, 0);
    ExpectNear(r.segs[3].b, 3, 6, 0);
    ExpectNear(r.segs[15].b, 5, 4, 0);
    DwgFile* f = r.doc.file();
    ExpectNear(f->extents_min, 1, 2, 0);
    ExpectNear(f->extents_max, 5, 6, 0);
}

TEST(DwgRender, ArcAcrossZeroSweepsTwentyDegrees)
{
    dwgw::Drawing d = Layers();
    const double deg = M_PI / 180;
    d.entities = {dwgw::Arc(0, 0, 10, 350 * deg, 10 * deg)};
    Rendered r(d);
    // Bulge tan(5 degrees) = 0.0874887 is below 0.2: two chords through
    // the arc's middle (10, 0).
    EXPECT_NEAR(std::tan(20 * deg / 4), 0.0874887, 1e-7);
    ASSERT_EQ(r.segs.size(), 2u);
    ExpectNear(r.segs[0].a, 10 * std::cos(10 * deg), -10 * std::sin(10 * deg), 0);
    ExpectNear(r.segs[0].b, 10, 0, 0);
    ExpectNear(r.segs[1].b, 10 * std::cos(10 * deg), 10 * std::sin(10 * deg), 0);
}

TEST(DwgRender, WhatDrawsNothing)
{
    dwgw::Drawing d = Layers();
    Ent off = dwgw::Line(0, 0, 0, 1, 0, 0, 2);     // layer colour -3
    Ent frozen = dwgw::Line(0, 0, 0, 1, 0, 0, 3);  // frozen layer
    Ent nowhere = dwgw::Line(0, 0, 0, 1, 0, 0, 9);  // no such layer
    Ent paper = dwgw::Line(0, 0, 0, 1, 0, 0);
    paper.flags = 0x40;
    paper.extra = 0x04;
    paper.paper_space = 1;
    d.entities = {dwgw::Line(1, 1, 1, 1, 1, 1), off, frozen, nowhere, paper, dwgw::Circle(0, 0, 0)};
    Rendered r(d);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.segs.empty());
    EXPECT_EQ(r.doc.file()->extents_min[0], 1e300);
}

TEST(DwgRender, NegativeDrawingHasNegativeExtents)
{
    dwgw::Drawing d = Layers();
    d.entities = {dwgw::Line(-5, -6, -7, -1, -2, -3)};
    Rendered r(d);
    ASSERT_EQ(r.segs.size(), 1u);
    DwgFile* f = r.doc.file();
    ExpectNear(f->extents_min, -5, -6, -7);
    ExpectNear(f->extents_max, -1, -2, -3);
}

// Block "B": base (1, 2), a line (1, 2)-(2, 2) of colour 0 (by block).
dwgw::Block ByBlockLine()
{
    dwgw::Block b;
    b.name = "B";
    Ent line = dwgw::Line(1, 2, 0, 2, 2, 0);
    line.flags = 0x01;
    line.colour = 0;
    b.entities = {dwgw::BlockStart(1, 2), line, dwgw::Endblk()};
    return b;
}

TEST(DwgRender, InsertPlacesTheBlockAndLendsItsLayerColour)
{
    dwgw::Drawing d = Layers();
    d.blocks = {ByBlockLine()};
    Ent ins = dwgw::InsertScaled(0, 10, 0, 2, 2, 2, M_PI / 2);
    ins.layer = 1;
    Ent top = dwgw::Line(0, 0, 0, 0, 1, 0);
    top.flags = 0x01;
    top.colour = 0;
    d.entities = {ins, top, dwgw::Insert(0, 0, 0)};
    Rendered r(d);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.segs.size(), 3u);
    // The base point goes to (10, 0); the unit line, doubled and turned a
    // quarter, runs to (10, 2); by block it takes the INSERT's layer, red.
    ExpectNear(r.segs[0].a, 10, 0, 0);
    ExpectNear(r.segs[0].b, 10, 2, 0);
    EXPECT_EQ(r.segs[0].colour, 1);
    // At the top colour 0 takes layer 0's colour; the transform is back.
    ExpectNear(r.segs[1].b, 0, 1, 0);
    EXPECT_EQ(r.segs[1].colour, 7);
    ExpectNear(r.segs[2].a, 0, 0, 0);
    EXPECT_EQ(r.segs[2].colour, 7);
}

TEST(DwgRender, DimensionDrawsItsBlockAtTheInsertionPoint)
{
    dwgw::Drawing d = Layers();
    d.blocks = {ByBlockLine()};
    Ent dim = dwgw::Dimension(0, 5, 5);
    dim.layer = 1;
    d.entities = {dim};
    Rendered r(d);
    ASSERT_EQ(r.segs.size(), 1u);
    ExpectNear(r.segs[0].a, 5, 5, 0);
    ExpectNear(r.segs[0].b, 6, 5, 0);
}

TEST(DwgRender, SelfInsertingBlockStopsAtTheNestingLimit)
{
    dwgw::Drawing d = Layers();
    dwgw::Block b;
    b.name = "LOOP";
    b.entities = {dwgw::BlockStart(0, 0), dwgw::Line(0, 0, 0, 0, 1, 0), dwgw::Insert(0, 1, 0),
                  dwgw::Endblk()};
    d.blocks = {b};
    d.entities = {dwgw::Insert(0, 0, 0), dwgw::Line(5, 5, 0, 6, 5, 0)};
    Rendered r(d);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.segs.size(), (size_t)DWG_MAX_NESTING + 1);
    ExpectNear(r.segs[DWG_MAX_NESTING - 1].a, DWG_MAX_NESTING - 1, 0, 0);
    ExpectNear(r.segs[DWG_MAX_NESTING].a, 5, 5, 0);
}

// Blocks inserting the block below four times, eight levels deep: 4^7
// lines from a few hundred bytes (sixteen levels would be 4^15, hours of
// drawing). The k-th line drawn lies at y = k. Past the limit on entities
// met inside blocks the lines drawn are exactly the first ones, the entity
// section is drawn to its end and the console says so.
TEST(DwgRender, NestedInsertsStopAtTheEntityLimit)
{
    dwgw::Drawing d = Layers();
    const int levels = 8;
    int copies = 1;  // lines below one insert of the level
    for (int level = 0; level < levels; level++) {
        dwgw::Block b;
        b.name = "L" + std::to_string(level);
        b.entities = {dwgw::BlockStart(0, 0)};
        if (level == 0)
            b.entities.push_back(dwgw::Line(0, 0, 0, 1, 0, 0));
        else
            for (int i = 0; i < 4; i++)
                b.entities.push_back(dwgw::Insert(level - 1, 0, i * copies));
        if (level > 0)
            copies *= 4;
        b.entities.push_back(dwgw::Endblk());
        d.blocks.push_back(b);
    }
    d.entities = {dwgw::Insert(levels - 1, 0, 0), dwgw::Line(5, -1, 0, 6, -1, 0),
                  dwgw::Insert(levels - 1, 10, 0)};
    struct Case {
        int64_t limit;  // 0: the default
        size_t min, max;  // lines drawn by the first insert
    };
    // A line costs three entities (BLOCK, LINE, ENDBLK) and its share of
    // the inserting blocks' six; the first one is the 16th entity (the
    // BLOCK and INSERT of the seven levels above it and its own BLOCK).
    const Case cases[] = {{0, 16384, 16384}, {1000, 1000 / 6, 1000 / 3}, {16, 1, 1}, {15, 0, 0}};
    for (const Case& c : cases) {
        SetDwgBlockEntityLimit(c.limit);
        testing::internal::CaptureStdout();
        Rendered r(d);
        SetDwgBlockEntityLimit(0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.result, 0) << c.limit;
        const std::string message = "The blocks of " + std::string(r.doc.file()->path) +
                                    " insert more than " + std::to_string(c.limit) +
                                    " entities; the blocks past them were not drawn.\n";
        EXPECT_EQ(out.find(message) != std::string::npos, c.limit > 0) << out;
        ASSERT_GE(r.segs.size(), c.min + 1) << c.limit;
        size_t k = 0;
        while (k < r.segs.size() && r.segs[k].a[0] == 0) {
            ExpectNear(r.segs[k].a, 0, (double)k, 0, "in order");
            k++;
        }
        EXPECT_GE(k, c.min) << c.limit;
        EXPECT_LE(k, c.max) << c.limit;
        // The top-level line after it is drawn; the second insert only
        // without the limit.
        ASSERT_LT(k, r.segs.size());
        ExpectNear(r.segs[k].a, 5, -1, 0, "top level");
        EXPECT_EQ(r.segs.size(), c.limit == 0 ? 2 * k + 1 : k + 1) << c.limit;
    }
}

TEST(DwgRender, ThicknessAndFaces)
{
    dwgw::Drawing d = Layers();
    Ent thick = dwgw::Line(0, 0, 0, 1, 0, 0);
    thick.flags = 0x08;
    thick.thickness = 2;
    const double tri[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    const double quad[4][3] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}};
    Ent solid = dwgw::Quad(DWG_SOLID, tri);
    solid.flags = 0x08;
    solid.thickness = 1;
    d.entities = {thick, solid, dwgw::Quad(DWG_TRACE, quad), dwgw::Quad(DWG_3DFACE, quad)};
    Rendered r(d);
    // Line: 1 + 3; solid of three corners: 3 + 3 + 3 verticals; trace 4; face 4.
    ASSERT_EQ(r.segs.size(), 4u + 9u + 4u + 4u);
    ExpectNear(r.segs[3].a, 0, 0, 2);
    ExpectNear(r.segs[3].b, 1, 0, 2);
    ExpectNear(r.segs[6].a, 0, 1, 0);  // c3 back to c1
    ExpectNear(r.segs[6].b, 0, 0, 0);
    ExpectNear(r.segs[12].b, 0, 1, 1);  // the last vertical
    ExpectNear(r.segs[20].a, 0, 1, 4);
    ExpectNear(r.segs[20].b, 0, 0, 1);
}

TEST(DwgRender, PolylinesWithBulgesAndClosing)
{
    dwgw::Drawing d = Layers();
    // Closed: (0,0) - (4,0) as a half circle below (bulge 1), (4,0) - (4,4),
    // the last vertex's bulge unused by the straight closing segment.
    d.entities = {dwgw::PolylineFlags(1), dwgw::BulgeVertex(0, 0, 1), dwgw::Vertex(4, 0),
                  dwgw::BulgeVertex(4, 4, 1), dwgw::Seqend(),
                  // A spline frame point is passed over.
                  dwgw::PolylineFlags(0), dwgw::Vertex(0, 10), dwgw::FlaggedVertex(5, 15, 0x10),
                  dwgw::Vertex(1, 10), dwgw::Seqend(), dwgw::Line(0, 20, 0, 1, 20, 0)};
    Rendered r(d);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.segs.size(), 8u + 1u + 1u + 1u + 1u);
    ExpectNear(r.segs[3].b, 2, -2, 0);  // the half circle's lowest point
    ExpectNear(r.segs[7].b, 4, 0, 0);
    ExpectNear(r.segs[8].b, 4, 4, 0);
    ExpectNear(r.segs[9].a, 4, 4, 0);
    ExpectNear(r.segs[9].b, 0, 0, 0);
    ExpectNear(r.segs[10].a, 0, 10, 0);
    ExpectNear(r.segs[10].b, 1, 10, 0);
    // After the SEQEND the walker is back.
    ExpectNear(r.segs[11].a, 0, 20, 0);
    EXPECT_EQ(r.doc.reader->entity_callback, DrawDwgEntity);
}

TEST(DwgRender, MeshRowsColumnsAndClosing)
{
    dwgw::Drawing d = Layers();
    // 2 rows of 3, closed in M (0x1) and N (0x20).
    d.entities = {dwgw::PolylineFlags(0x10 | 0x1 | 0x20, 2, 3)};
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++) d.entities.push_back(dwgw::Vertex(j, i));
    d.entities.push_back(dwgw::Seqend());
    Rendered r(d);
    // Per row 2 + 1 closing; 3 between the rows; 3 from the last row back.
    ASSERT_EQ(r.segs.size(), 3u + 3u + 3u + 3u);
    ExpectNear(r.segs[2].a, 2, 0, 0);
    ExpectNear(r.segs[2].b, 0, 0, 0);
    ExpectNear(r.segs[6].a, 0, 0, 0);
    ExpectNear(r.segs[6].b, 0, 1, 0);
    ExpectNear(r.segs[11].a, 2, 1, 0);
    ExpectNear(r.segs[11].b, 2, 0, 0);
}

TEST(DwgRender, PolyfaceEdgesSkipHiddenAndMissingVertices)
{
    dwgw::Drawing d = Layers();
    d.entities = {dwgw::PolylineFlags(0x40), dwgw::FlaggedVertex(0, 0, 0xC0),
                  dwgw::FlaggedVertex(1, 0, 0xC0), dwgw::FlaggedVertex(1, 1, 0xC0),
                  dwgw::FlaggedVertex(0, 1, 0xC0),
                  dwgw::FaceRecord(1, 2, 3, 4),   // four edges
                  dwgw::FaceRecord(1, -2, 3, 0),  // A-B, C-A
                  dwgw::FaceRecord(1, 9, 3, 0),   // B is not stored: only C-A
                  dwgw::Seqend()};
    Rendered r(d);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.segs.size(), 4u + 2u + 1u);
    ExpectNear(r.segs[3].a, 0, 1, 0);
    ExpectNear(r.segs[3].b, 0, 0, 0);
    ExpectNear(r.segs[5].a, 1, 1, 0);
    ExpectNear(r.segs[5].b, 0, 0, 0);
    ExpectNear(r.segs[6].a, 1, 1, 0);
}

TEST(DwgRender, UnfinishedPolylineInABlockIsClosedOff)
{
    dwgw::Drawing d = Layers();
    dwgw::Block b;
    b.name = "OPEN";
    b.entities = {dwgw::BlockStart(0, 0), dwgw::PolylineFlags(0), dwgw::Vertex(0, 0),
                  dwgw::Vertex(1, 0), dwgw::Endblk()};
    d.blocks = {b};
    // A POLYLINE inside an open one starts afresh.
    d.entities = {dwgw::Insert(0, 10, 0), dwgw::Line(0, 5, 0, 1, 5, 0), dwgw::PolylineFlags(0),
                  dwgw::Vertex(0, 7), dwgw::PolylineFlags(0), dwgw::Vertex(0, 8),
                  dwgw::Vertex(1, 8), dwgw::Seqend(), dwgw::Line(0, 9, 0, 1, 9, 0)};
    testing::internal::CaptureStderr();
    Rendered r(d);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(r.segs.size(), 4u);
    ExpectNear(r.segs[0].b, 11, 0, 0);
    ExpectNear(r.segs[1].a, 0, 5, 0);  // drawn, and without the block's offset
    ExpectNear(r.segs[2].a, 0, 8, 0);
    ExpectNear(r.segs[3].a, 0, 9, 0);
}

TEST(DwgRender, ManySegmentsFillBlocksOf2048)
{
    dwgw::Drawing d = Layers();
    for (int k = 0; k < 130; k++) d.entities.push_back(dwgw::Circle(k, 0, 1));
    Rendered r(d);
    EXPECT_EQ(r.segs.size(), 130u * 16u);
    DwgFile* f = r.doc.file();
    ASSERT_NE(f->segment_blocks, nullptr);
    EXPECT_EQ(f->segment_blocks->used, 130 * 16 - DWG_SEGMENTS_PER_BLOCK);
    ASSERT_NE(f->segment_blocks->next, nullptr);
    EXPECT_EQ(f->segment_blocks->next->used, DWG_SEGMENTS_PER_BLOCK);
    // Rendering again starts from nothing.
    EXPECT_EQ(RenderDwgDrawing(r.doc.reader, r.doc.id), 0);
    EXPECT_EQ(Segments(f).size(), 130u * 16u);
}

int filter_calls = 0;
int DropOrStop(DwgFile*, const double* a, const double*, int)
{
    filter_calls++;
    return a[0] < 0 ? -1 : a[0] < 1 ? 0 : 1;
}

TEST(DwgRender, SegmentFilterDropsAndStops)
{
    dwgw::Drawing d = Layers();
    d.entities = {dwgw::Line(0, 0, 0, 1, 0, 0), dwgw::Line(2, 0, 0, 3, 0, 0),
                  dwgw::Line(-1, 0, 0, 3, 0, 0), dwgw::Line(5, 0, 0, 6, 0, 0)};
    SetDwgSegmentCallback(DropOrStop);
    filter_calls = 0;
    Rendered r(d);
    SetDwgSegmentCallback(nullptr);
    EXPECT_EQ(r.result, DWG_SEGMENT_FAILED);
    EXPECT_EQ(filter_calls, 3);
    ASSERT_EQ(r.segs.size(), 1u);
    ExpectNear(r.segs[0].a, 2, 0, 0);
}

TEST(DwgRender, ExternalDrawingIsDrawnThroughTheSupportFolders)
{
    zktest::TempDir support;
    dwgw::Drawing ext = Layers();
    ext.entities = {dwgw::Line(0, 0, 0, 0, 0, 3)};
    ASSERT_TRUE(dwgw::WriteFile(support.path + "/PART.dwg", ext.Build()));
    dwgw::Drawing d = Layers();
    dwgw::Block xref, bad;
    xref.name = "PART";
    xref.flags = 0x4;
    xref.entities = {dwgw::BlockXref("PART"), dwgw::Endblk()};
    bad.name = "BAD";
    bad.flags = 0x4;
    bad.entities = {dwgw::BlockXref("../PART"), dwgw::Endblk()};
    d.blocks = {xref, bad};
    d.entities = {dwgw::Insert(1, 0, 0), dwgw::Insert(0, 7, 0)};
    dwgt::AcadFolders acad("/nonexistent;" + support.path);
    Rendered r(d);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.segs.size(), 1u);
    ExpectNear(r.segs[0].a, 7, 0, 0);
    ExpectNear(r.segs[0].b, 7, 0, 3);
    // The external drawing was closed again.
    EXPECT_EQ(r.doc.reader->files->next, nullptr);
}

TEST(DwgRender, CoordinateStackUnderflowIsReported)
{
    double m[16];
    DwgSetIdentity(m);
    m[3] = 5;
    testing::internal::CaptureStderr();
    PopDwgTransform(m);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nCoordinate stack underflow.\n");
    EXPECT_EQ(m[3], 5);
    double pushed[16];
    DwgSetIdentity(pushed);
    pushed[7] = 2;
    ASSERT_EQ(PushDwgTransform(pushed), 0);
    PopDwgTransform(m);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[7], 2);
}

TEST(DwgRender, ObjectCoordinateSystems)
{
    double m[16], p[3];
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, east[3] = {1, 0, 0};
    const double q[3] = {1, 2, 3};
    DwgOcsMatrix(up, m);
    DwgXformPoint(m, q, p);
    ExpectNear(p, 1, 2, 3);
    // Seen from below: x mirrored, z reversed.
    DwgOcsMatrix(down, m);
    DwgXformPoint(m, q, p);
    ExpectNear(p, -1, 2, -3);
    // Normal +x: the x axis is z x n = +y, the y axis n x Ax = +z.
    DwgOcsMatrix(east, m);
    DwgXformPoint(m, q, p);
    ExpectNear(p, 3, 1, 2);
    double ax[3];
    DwgArbitraryAxis(east, ax);
    ExpectNear(ax, 0, 1, 0);
    // A normal of no length leaves the world system.
    const double none[3] = {0, 0, 0};
    DwgOcsMatrix(none, m);
    DwgXformPoint(m, q, p);
    ExpectNear(p, 1, 2, 3);
    // A quarter turn about z by both rotation builders.
    double r1[16], r2[16];
    DwgRotationMatrix(M_PI / 2, 2, r1);
    DwgAxisRotationMatrix(up, M_PI / 2, r2);
    DwgXformVector(r1, east, p);
    ExpectNear(p, 0, 1, 0);
    DwgXformVector(r2, east, p);
    ExpectNear(p, 0, 1, 0);
    DwgRotationMatrix(M_PI / 2, 0, r1);  // about x: y goes to z
    const double north[3] = {0, 1, 0};
    DwgXformVector(r1, north, p);
    ExpectNear(p, 0, 0, 1);
}

}  // namespace dwg_render_test

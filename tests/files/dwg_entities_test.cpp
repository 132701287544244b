// DWG entities: drawings from the test writer read back field by field:
// the common fields of every flag bit, every body with and without its
// option bits, the entity section loop and block definitions with their
// nesting, and the loop's answers to entities that lie about their length.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "files/dwg_fixture.h"

namespace dwg_entities_test {

using dwgt::Doc;
using dwgt::Recorder;
using dwgw::Ent;

// Compares exactly, without a tolerance: the doubles are stored and read back unchanged, and z
// comes from the file, from the elevation or is 0.
void ExpectPoint(const double* p, double x, double y, double z, const char* what = "")
{
    EXPECT_EQ(p[0], x) << what;
    EXPECT_EQ(p[1], y) << what;
    EXPECT_EQ(p[2], z) << what;
}

// Layers "0" and "WALLS" (colour -3, off), one STYLE, no VIEWPORT records,
// and a block "DOOR" holding one line.
dwgw::Drawing SmallDrawing(int version = 3)
{
    dwgw::Drawing d;
    d.version = version;
    dwgw::Rec layer0, walls, style;
    layer0.name = "0";
    layer0.fields.i16(7).i16(0);
    walls.name = "WALLS";
    walls.fields.i16(-3).i16(0);
    // The order gives the layer indices the tests use: "0" is 0 and "WALLS" is 1.
    d.tables[DWG_TABLE_LAYER] = {layer0, walls};
    style.name = "STANDARD";
    style.fields.f64(0).f64(1).f64(0).u8(0).f64(2.5).text("txt", 64).text("", 64);
    d.tables[DWG_TABLE_STYLE] = {style};
    dwgw::Block door;
    door.name = "DOOR";
    // A block's list holds its own BLOCK and ENDBLK entities, so reading DOOR delivers three
    // entities, not one. As the first block it has index 0.
    door.entities = {dwgw::BlockStart(1, 2), dwgw::Line(0, 0, 0, 0, 2, 0), dwgw::Endblk()};
    d.blocks = {door};
    return d;
}

TEST(DwgEntities, WholeDrawingInOrder)
{
    dwgw::Drawing d = SmallDrawing();
    Ent line = dwgw::Line(1, 2, 3, 4, 5, 6, 1);
    Ent circle;
    circle.type = DWG_CIRCLE;
    // Bit 0x01 announces the colour and 0x04 the elevation. The centre is stored in two dimensions
    // and takes z = 7 from the elevation.
    circle.flags = 0x01 | 0x04;
    circle.colour = 5;
    circle.elevation = 7;
    circle.body.pt(10, 20).f64(3);
    Ent arc = dwgw::Arc(1, 1, 2, 0.5, 1.5);
    Ent text = dwgw::Text(3, 4, 0.25, "HELLO");
    Ent solid;
    solid.type = DWG_SOLID;
    solid.body.pt(0, 0).pt(1, 0).pt(0, 1).pt(1, 1);
    Ent face;
    face.type = DWG_3DFACE;
    face.body.pt(0, 0, 1).pt(1, 0, 2).pt(1, 1, 3).pt(0, 1, 4);
    Ent pline = dwgw::Polyline(0x1);
    pline.body.u8(1);
    Ent insert = dwgw::Insert(0, 5, 6);
    d.entities = {line,  circle, arc, text, solid, face, pline, dwgw::Vertex(1, 1),
                  dwgw::Vertex(2, 2), dwgw::Seqend(), insert};
    Doc doc(d);
    ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
    Recorder r;
    // The recorder answers an INSERT by reading its block within the callback, so the block's
    // three entities follow the eleven of the section in r.seen, fourteen in all.
    r.expand_inserts = true;
    dwgt::Listen(doc, r);
    EXPECT_EQ(ReadDwgEntities(doc.reader, doc.id), DWG_END_OF_ENTITIES);
    EXPECT_EQ(r.insert_result, 0);
    const int types[] = {DWG_LINE, DWG_CIRCLE, DWG_ARC,    DWG_TEXT,   DWG_SOLID,
                         DWG_3DFACE, DWG_POLYLINE, DWG_VERTEX, DWG_VERTEX, DWG_SEQEND,
                         DWG_INSERT, DWG_BLOCK,  DWG_LINE,   DWG_ENDBLK};
    ASSERT_EQ(r.seen.size(), std::size(types));
    for (size_t i = 0; i < std::size(types); i++) EXPECT_EQ(r.seen[i].e.type, types[i]) << i;
    const DwgEntity& l = r.seen[0].e;
    ExpectPoint(l.line.start, 1, 2, 3);
    ExpectPoint(l.line.end, 4, 5, 6);
    EXPECT_EQ(l.layer, 1);
    // No flag bit is set on the line, so colour 256 and line type -1 are the values for an absent
    // field, as are the extrusion (0, 0, 1) and, for the INSERT below, the scale (1, 1, 1).
    EXPECT_EQ(l.colour, 256);
    EXPECT_EQ(l.line_type, -1);
    ExpectPoint(l.extrusion, 0, 0, 1);
    const DwgEntity& c = r.seen[1].e;
    ExpectPoint(c.circle.centre, 10, 20, 7);
    EXPECT_EQ(c.circle.radius, 3);
    EXPECT_EQ(c.colour, 5);
    EXPECT_EQ(c.elevation, 7);
    const DwgEntity& a = r.seen[2].e;
    ExpectPoint(a.arc.centre, 1, 1, 0);
    EXPECT_EQ(a.arc.radius, 2);
    EXPECT_EQ(a.arc.start_angle, 0.5);
    EXPECT_EQ(a.arc.end_angle, 1.5);
    EXPECT_EQ(r.seen[3].texts[0], "HELLO");
    EXPECT_EQ(r.seen[3].e.text.height, 0.25);
    ExpectPoint(r.seen[3].e.text.point, 3, 4, 0);
    ExpectPoint(r.seen[4].e.trace.corners[3], 1, 1, 0);
    ExpectPoint(r.seen[5].e.trace.corners[2], 1, 1, 3);
    EXPECT_EQ(r.seen[6].e.polyline.polyline_flags, 1);
    ExpectPoint(r.seen[8].e.vertex.point, 2, 2, 0);
    ExpectPoint(r.seen[8].e.extrusion, 0, 0, 1);
    EXPECT_EQ(r.seen[10].e.insert.block_index, 0);
    ExpectPoint(r.seen[10].e.insert.point, 5, 6, 0);
    ExpectPoint(r.seen[10].e.insert.scale, 1, 1, 1);
    // The block level: depth 1 until its ENDBLK, the inserting layer as value.
    EXPECT_EQ(r.seen[11].depth, 1);
    ExpectPoint(r.seen[11].e.block.base, 1, 2, 0);
    EXPECT_EQ(r.seen[11].e.block.block_index, 0);
    ExpectPoint(r.seen[12].e.line.end, 0, 2, 0);
    EXPECT_EQ(r.seen[13].e.endblk.block_start, r.seen[11].e.position);
    // Positions follow one another by the stored lengths.
    EXPECT_EQ(r.seen[0].e.position, doc.file()->sections[0]);
    // Eight bytes of common head and six doubles for the two 3D points: 8 + 48 = 56.
    EXPECT_EQ(r.seen[1].e.position - r.seen[0].e.position, 8 + 48);

    // The block alone: BLOCK, LINE, ENDBLK and 0.
    Recorder b;
    dwgt::Listen(doc, b);
    // The last argument is handed on to the callback as value; the LINE below shows the 3.
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, 0, 3), 0);
    ASSERT_EQ(b.seen.size(), 3u);
    EXPECT_EQ(b.seen[0].e.type, DWG_BLOCK);
    EXPECT_EQ(b.seen[1].e.type, DWG_LINE);
    EXPECT_EQ(b.seen[1].value, 3);
    EXPECT_EQ(b.seen[2].e.type, DWG_ENDBLK);
    EXPECT_EQ(doc.file()->cursors, nullptr);

    // A second reading starts at the section start again.
    Recorder again;
    dwgt::Listen(doc, again);
    EXPECT_EQ(ReadDwgEntities(doc.reader, doc.id), DWG_END_OF_ENTITIES);
    EXPECT_EQ(again.seen.size(), 11u);

    int16_t index = -1;
    // Layer names are found without regard to case: "walls" finds "WALLS".
    EXPECT_EQ(FindDwgLayer(doc.reader, doc.id, "walls", &index), 0);
    EXPECT_EQ(index, 1);
    DwgVport* vp = nullptr;
    ASSERT_EQ(GetDwgActiveViewport(doc.reader, doc.id, &vp), 0);
    EXPECT_STREQ(vp->e.name, "*ACTIVE");
    EXPECT_EQ(vp->e.flags, 64);
}

// Every common field, in both versions and at both depths where they differ.
TEST(DwgEntities, CommonFields)
{
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        dwgw::Drawing d = SmallDrawing(version);
        Ent all;
        all.type = DWG_CIRCLE;
        all.erased = true;
        all.layer = 1;
        // Bit by bit: 0x01 colour, 0x02 line type, 0x04 elevation, 0x08 thickness, 0x20 handle,
        // and 0x40 the extra byte, whose 0x02 announces the extended data and 0x04 the paper-space
        // value.
        all.flags = 0x40 | 0x01 | 0x02 | 0x04 | 0x08 | 0x20;
        all.extra = 0x02 | 0x04;
        all.xdata = {9, 8, 7};
        all.colour = 200;
        all.line_type = -2;
        all.elevation = 1.5;
        all.thickness = 2.5;
        // A short handle is right-aligned in the eight bytes: two bytes land in places 6 and 7,
        // with zeros before them.
        all.handle = {0x12, 0x34};
        all.paper_space = 1;
        all.body.pt(1, 2).f64(3);
        Ent long_handle;  // more than 8 handle bytes: 8 are read
        long_handle.type = DWG_POINT;
        long_handle.flags = 0x20 | 0x04;
        long_handle.handle = {1, 2, 3, 4, 5, 6, 7, 8};
        // The entity keeps the stored length of 12 although the handle holds eight bytes, so code
        // that uses handle_length as a copy size must cap it at 8.
        long_handle.handle_length = 12;
        long_handle.body.pt(1, 2);
        // A LINE with the elevation flag reads no elevation: 2D points at z = 0.
        Ent flat = dwgw::Line(0, 0, 0, 0, 0, 0);
        flat.flags = 0x04;
        // The body built by Line holds 3D points, so it is replaced by two 2D points and the
        // extrusion that option bit 0x1 announces.
        flat.body = dwgw::Bytes();
        flat.body.pt(1, 2).pt(3, 4).pt(0, 0, -1);
        flat.opts = 0x1;
        d.entities = {all, long_handle, flat};
        // In a block of a version 2 file the handle is not there.
        Ent in_block = dwgw::Line(1, 1, 1, 2, 2, 2);
        in_block.flags = 0x20;
        in_block.handle = {0x55};
        d.blocks[0].entities = {dwgw::BlockStart(0, 0), in_block, dwgw::Endblk()};
        Doc doc(d);
        ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
        Recorder r;
        dwgt::Listen(doc, r);
        ASSERT_EQ(ReadDwgEntities(doc.reader, doc.id), DWG_END_OF_ENTITIES);
        ASSERT_EQ(ReadDwgBlock(doc.reader, doc.id, 0, 0), 0);
        // Three from the section, then BLOCK, LINE and ENDBLK from block 0, so the line in the
        // block is r.seen[4].
        ASSERT_EQ(r.seen.size(), 6u);
        const DwgEntity& e = r.seen[0].e;
        EXPECT_EQ(e.erased, 1);
        EXPECT_EQ(e.layer, 1);
        EXPECT_EQ(e.colour, 200);
        EXPECT_EQ(e.line_type, -2);
        EXPECT_EQ(e.elevation, 1.5);
        EXPECT_EQ(e.thickness, 2.5);
        EXPECT_EQ(e.handle_length, 2);
        const unsigned char handle[8] = {0, 0, 0, 0, 0, 0, 0x12, 0x34};
        EXPECT_EQ(std::memcmp(e.handle, handle, 8), 0);
        EXPECT_EQ(r.seen[0].xdata, (std::vector<uint8_t>{9, 8, 7}));
        EXPECT_EQ(e.paper_space, version == 3 ? 1 : 0);
        ExpectPoint(e.circle.centre, 1, 2, 1.5);
        EXPECT_EQ(e.circle.radius, 3);
        const DwgEntity& p = r.seen[1].e;
        EXPECT_EQ(p.handle_length, 12);
        const unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_EQ(std::memcmp(p.handle, eight, 8), 0);
        ExpectPoint(p.point.point, 1, 2, 0);
        EXPECT_EQ(p.elevation, 0);
        const DwgEntity& l = r.seen[2].e;
        ExpectPoint(l.line.start, 1, 2, 0);
        ExpectPoint(l.line.end, 3, 4, 0);
        ExpectPoint(l.extrusion, 0, 0, -1);
        const DwgEntity& b = r.seen[4].e;
        EXPECT_EQ(b.handle_length, version == 3 ? 1 : 0);
        // The end point comes out right in both versions only if the reader takes the handle bytes
        // where they exist and nothing where they do not.
        ExpectPoint(b.line.end, 2, 2, 2);
    }
}

// Bodies with every option bit set, and TEXT with none.
TEST(DwgEntities, BodiesWithAllOptions)
{
    dwgw::Drawing d = SmallDrawing(3);
    Ent text;
    text.type = DWG_TEXT;
    text.flags = 0x04;
    text.elevation = 2;
    // Nine bits for nine optional fields, stored in the order rotation, width factor, oblique
    // angle, style, generation flags, horizontal alignment, alignment point, extrusion, vertical
    // alignment. Each field is there only if its bit is set, so bits and bytes must be changed
    // together.
    text.opts = 0x1FF;
    text.body.pt(1, 2).f64(0.5).str("AB").f64(0.1).f64(0.8).f64(0.2).u8(0).u8(2).u8(1)
        .pt(5, 6).pt(0, 1, 0).u8(3);
    // No option bits: the absent fields get defaults, rotation 0 and width factor 1.
    Ent plain = dwgw::Text(0, 0, 1, "");
    Ent attdef;
    attdef.type = DWG_ATTDEF;
    // After the flags byte 8, which has no bit of its own, ten bits announce ten fields: the field
    // length 12 and then the same nine as in TEXT.
    attdef.opts = 0x3FF;
    attdef.body.pt(1, 1).f64(2).str("dflt").str("prompt?").str("TAG").u8(8).u8(12).f64(0.3)
        .f64(0.9).f64(0.4).u8(0).u8(4).u8(2).pt(7, 8).pt(1, 0, 0).u8(1);
    Ent attrib;
    attrib.type = DWG_ATTRIB;
    // Bit 0x4 alone picks the width factor, the third optional field after field length and
    // rotation. An ATTRIB has no prompt, which is why the middle text is expected empty.
    attrib.opts = 0x4;
    attrib.body.pt(2, 2).f64(1).str("val").str("T2").u8(1).f64(0.7);
    Ent insert = dwgw::Insert(0, 1, 2);
    insert.flags = 0x80;
    insert.opts = 0x1FF;
    // The stored order is x scale, y scale, rotation, z scale, so 2, 3, 0.5, 4 must come back as
    // scale (2, 3, 4) and rotation 0.5.
    insert.body.f64(2).f64(3).f64(0.5).f64(4).i16(3).i16(2).f64(10).f64(20).pt(0, 0, -1);
    Ent pline = dwgw::Polyline(0x1FF);
    pline.body.u8(16).f64(0.1).f64(0.2).pt(0, 0, -1).i16(4).i16(5).i16(6).i16(7).i16(8);
    Ent vertex = dwgw::Vertex(3, 4);
    vertex.opts = 0x1F;
    // The five bits bring two widths, bulge, flags and tangent. The vertex stores no extrusion; it
    // takes (0, 0, -1) from the polyline before it.
    vertex.body.f64(0.1).f64(0.2).f64(0.5).u8(32).f64(1.25);
    // A face record: no point, the polyline's extrusion, two face indices.
    Ent face_vertex;
    face_vertex.type = DWG_VERTEX;
    // 0x4000 says that no point is stored, so it stays (0, 0, 0); 0x20 and 0x40 bring the first
    // two face indices, and faces[2] stays 0.
    face_vertex.opts = 0x4000 | 0x20 | 0x40;
    face_vertex.body.i16(1).i16(-2);
    Ent dim;
    dim.type = DWG_DIMENSION;
    dim.opts = 0xFFFF & ~0x1800;
    dim.body.i16(0).pt(1, 2, 3).pt(4, 5).pt(6, 7).u8(1).str("12.5").pt(1, 1, 1).pt(2, 2, 2)
        .pt(3, 3, 3).pt(9, 9).f64(1).f64(2).f64(3).f64(4).f64(5).pt(0, 0, 1).i16(2);
    Ent view;
    view.type = DWG_VIEWPORT;
    view.body.pt(1, 2, 3).f64(4).f64(5).i16(6);
    Ent point;
    point.type = DWG_POINT;
    point.opts = 0x1;
    point.body.pt(1, 2, 3).pt(0, 1, 0).f64(0.75);
    Ent face;
    face.type = DWG_3DFACE;
    face.flags = 0x04;
    // The same bit means different things by type: on a 3DFACE 0x1 announces the word of invisible
    // edges, on a TRACE the extrusion. With common flag 0x04 the corners are 2D; without it a
    // 3DFACE stores z for each corner.
    face.opts = 0x1;
    face.body.pt(0, 0).pt(1, 0).pt(1, 1).pt(0, 1).i16(5);
    Ent trace;
    trace.type = DWG_TRACE;
    trace.opts = 0x1;
    trace.body.pt(0, 0).pt(1, 0).pt(1, 1).pt(0, 1).pt(0, 0, -1);
    Ent shape;
    shape.type = DWG_SHAPE;
    shape.body.pt(1, 2).f64(3).i16(4);
    Ent block = dwgw::BlockStart(1, 2);
    // Three bits: the base point's z, then two texts. The x and y from BlockStart are there
    // without a bit.
    block.opts = 0x7;
    block.body.f64(3).str("xref.dwg").str("other");
    d.entities = {text, plain, attdef, attrib, insert, pline, vertex, face_vertex,
                  dim,  view,  point,  face,   trace,  shape, block};
    Doc doc(d);
    ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
    Recorder r;
    dwgt::Listen(doc, r);
    ASSERT_EQ(ReadDwgEntities(doc.reader, doc.id), DWG_END_OF_ENTITIES);
    ASSERT_EQ(r.seen.size(), d.entities.size());

    const DwgTextBody& t = r.seen[0].e.text;
    EXPECT_EQ(r.seen[0].texts[0], "AB");
    ExpectPoint(t.point, 1, 2, 2);
    EXPECT_EQ(t.height, 0.5);
    EXPECT_EQ(t.rotation, 0.1);
    EXPECT_EQ(t.width_factor, 0.8);
    EXPECT_EQ(t.oblique, 0.2);
    EXPECT_EQ(t.style, 0);
    EXPECT_EQ(t.generation_flags, 2);
    EXPECT_EQ(t.horizontal_alignment, 1);
    ExpectPoint(t.alignment_point, 5, 6, 2);
    ExpectPoint(r.seen[0].e.extrusion, 0, 1, 0);
    EXPECT_EQ(t.vertical_alignment, 3);
    const DwgTextBody& p = r.seen[1].e.text;
    EXPECT_EQ(p.rotation, 0);
    EXPECT_EQ(p.width_factor, 1);
    ExpectPoint(p.alignment_point, 0, 0, 0);
    ExpectPoint(r.seen[1].e.extrusion, 0, 0, 1);

    const DwgAttributeBody& ad = r.seen[2].e.attribute;
    EXPECT_EQ(r.seen[2].texts, (std::vector<std::string>{"dflt", "prompt?", "TAG"}));
    EXPECT_EQ(ad.attribute_flags, 8);
    EXPECT_EQ(ad.field_length, 12);
    EXPECT_EQ(ad.rotation, 0.3);
    EXPECT_EQ(ad.width_factor, 0.9);
    EXPECT_EQ(ad.oblique, 0.4);
    EXPECT_EQ(ad.generation_flags, 4);
    EXPECT_EQ(ad.horizontal_alignment, 2);
    ExpectPoint(ad.alignment_point, 7, 8, 0);
    ExpectPoint(r.seen[2].e.extrusion, 1, 0, 0);
    EXPECT_EQ(ad.vertical_alignment, 1);
    const DwgAttributeBody& ab = r.seen[3].e.attribute;
    EXPECT_EQ(r.seen[3].texts, (std::vector<std::string>{"val", "", "T2"}));
    EXPECT_EQ(ab.width_factor, 0.7);
    EXPECT_EQ(ab.rotation, 0);

    const DwgInsertBody& in = r.seen[4].e.insert;
    EXPECT_EQ(in.attributes_follow, 1);
    ExpectPoint(in.scale, 2, 3, 4);
    EXPECT_EQ(in.rotation, 0.5);
    EXPECT_EQ(in.columns, 3);
    EXPECT_EQ(in.rows, 2);
    EXPECT_EQ(in.column_spacing, 10);
    EXPECT_EQ(in.row_spacing, 20);
    ExpectPoint(r.seen[4].e.extrusion, 0, 0, -1);

    const DwgPolylineBody& pl = r.seen[5].e.polyline;
    EXPECT_EQ(pl.polyline_flags, 16);
    EXPECT_EQ(pl.start_width, 0.1);
    EXPECT_EQ(pl.end_width, 0.2);
    EXPECT_EQ(pl.m_count, 4);
    EXPECT_EQ(pl.n_count, 5);
    EXPECT_EQ(pl.words[2], 8);
    const DwgVertexBody& v = r.seen[6].e.vertex;
    ExpectPoint(v.point, 3, 4, 0);
    EXPECT_EQ(v.bulge, 0.5);
    EXPECT_EQ(v.vertex_flags, 32);
    EXPECT_EQ(v.tangent, 1.25);
    ExpectPoint(r.seen[6].e.extrusion, 0, 0, -1);
    const DwgVertexBody& fv = r.seen[7].e.vertex;
    ExpectPoint(fv.point, 0, 0, 0);
    ExpectPoint(r.seen[7].e.extrusion, 0, 0, -1);
    EXPECT_EQ(fv.faces[0], 1);
    EXPECT_EQ(fv.faces[1], -2);
    EXPECT_EQ(fv.faces[2], 0);

    const DwgDimensionBody& dm = r.seen[8].e.dimension;
    EXPECT_EQ(r.seen[8].texts[0], "12.5");
    ExpectPoint(dm.definition_point, 1, 2, 3);
    ExpectPoint(dm.text_point, 4, 5, 0);
    ExpectPoint(dm.insert_point, 6, 7, 0);
    EXPECT_EQ(dm.dimension_type, 1);
    ExpectPoint(dm.points[2], 3, 3, 3);
    ExpectPoint(dm.point2, 9, 9, 0);
    EXPECT_EQ(dm.values[4], 5);
    EXPECT_EQ(dm.dimstyle, 2);

    const DwgViewportBody& vp = r.seen[9].e.viewport;
    ExpectPoint(vp.centre, 1, 2, 3);
    EXPECT_EQ(vp.height, 5);
    EXPECT_EQ(vp.value, 6);
    ExpectPoint(r.seen[10].e.point.point, 1, 2, 3);
    EXPECT_EQ(r.seen[10].e.point.angle, 0.75);
    ExpectPoint(r.seen[11].e.trace.corners[2], 1, 1, 0);
    EXPECT_EQ(r.seen[11].e.trace.invisible_edges, 5);
    ExpectPoint(r.seen[12].e.extrusion, 0, 0, -1);
    EXPECT_EQ(r.seen[13].e.type, DWG_SHAPE);
    ExpectPoint(r.seen[14].e.block.base, 1, 2, 3);
    EXPECT_EQ(r.seen[14].texts, (std::vector<std::string>{"xref.dwg", "other"}));
    EXPECT_EQ(r.seen[14].e.block.block_flags, 0);
}

// The loop's ends: an empty section, types without a record, a callback's
// answer, and entities whose stored length is not what they hold.
TEST(DwgEntities, LoopEnds)
{
    Ent repeat;
    // A REPEAT has no record to read into, so the loop ends with -1 after the line before it was
    // delivered.
    repeat.type = DWG_REPEAT;
    Ent zero = dwgw::Line(0, 0, 0, 1, 1, 1);
    // The next position is the old one plus the stored length, so a length of 0 would hold the
    // loop at the same entity; it ends with an error instead.
    zero.length = 0;
    Ent huge = dwgw::Line(0, 0, 0, 1, 1, 1);
    huge.length = DWG_BUFFER_SIZE + 1;
    Ent short_body = dwgw::Line(0, 0, 0, 1, 1, 1);
    // A whole LINE takes 8 + 48 bytes; with 40 left for the body, the z of the end point is
    // missing.
    short_body.length = 8 + 40;  // the end point runs past the entity
    Ent long_text = dwgw::Text(0, 0, 1, "abc");
    // The 2D point takes 16 bytes and the height 8, so byte 24 is the low byte of the text's
    // count.
    long_text.body.b[24] = 200;  // the counted string claims 200 bytes
    Ent bad_xdata = dwgw::Line(0, 0, 0, 1, 1, 1);
    bad_xdata.flags = 0x40;
    bad_xdata.extra = 0x02;
    bad_xdata.xdata = {1, 2};
    bad_xdata.body = dwgw::Bytes();
    // The common head, the extra byte, a two-byte count and one byte of data: the entity ends
    // inside its two bytes of extended data, before the body.
    bad_xdata.length = 8 + 1 + 2 + 1;
    const struct {
        std::vector<Ent> entities;
        int result;
        // How many entities reach the callback. A broken one is refused before it is handed on,
        // while those before it have already been delivered.
        size_t seen;
    } cases[] = {
        {{}, DWG_END_OF_ENTITIES, 0},
        {{dwgw::Line(0, 0, 0, 1, 1, 1), repeat}, -1, 1},
        {{zero}, DWG_ERR_SHORT, 0},
        {{huge}, DWG_ERR_SHORT, 0},
        {{short_body}, DWG_ERR_SHORT, 0},
        {{long_text}, DWG_ERR_SHORT, 0},
        {{bad_xdata}, DWG_ERR_SHORT, 0},
    };
    for (size_t k = 0; k < std::size(cases); k++) {
        dwgw::Drawing d = SmallDrawing();
        d.entities = cases[k].entities;
        Doc doc(d);
        ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
        Recorder r;
        dwgt::Listen(doc, r);
        EXPECT_EQ(ReadDwgEntities(doc.reader, doc.id), cases[k].result) << k;
        EXPECT_EQ(r.seen.size(), cases[k].seen) << k;
        EXPECT_EQ(doc.reader->error, 0) << k;  // cleared after each entity
        EXPECT_EQ(doc.file()->cursors, nullptr);
    }
    // A callback's non-zero answer ends the loop with that value.
    dwgw::Drawing d = SmallDrawing();
    d.entities = {dwgw::Line(0, 0, 0, 1, 1, 1), dwgw::Line(0, 0, 0, 1, 1, 1)};
    Doc doc(d);
    ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
    Recorder r;
    // The recorder gives its answer 7 after the first entity, so the second line is not delivered.
    r.stop_after = 1;
    dwgt::Listen(doc, r);
    EXPECT_EQ(ReadDwgEntities(doc.reader, doc.id), 7);
    EXPECT_EQ(r.seen.size(), 1u);
    // An entity section that runs past the file's end stops at the end.
    dwgw::Drawing plain;
    plain.entities = d.entities;
    std::vector<uint8_t> bytes = plain.Build();
    bytes.resize(bytes.size() - 10);
    Doc cut(bytes);
    ASSERT_EQ(ReadDwgHeaderAndTables(cut.reader, cut.id), 0);
    EXPECT_EQ(ReadDwgEntities(cut.reader, cut.id), DWG_ERR_SHORT);
    // Reading before the header is refused.
    Doc fresh(d);
    EXPECT_EQ(ReadDwgEntities(fresh.reader, fresh.id), DWG_ERR_NO_HEADER);
    EXPECT_EQ(ReadDwgEntities(fresh.reader, 9), DWG_ERR_NO_FILE);
}

TEST(DwgEntities, BlockDefinitions)
{
    dwgw::Drawing d = SmallDrawing();
    // Block 1 is skipped (0x80); block 2 is an external reference whose
    // texts are not handed on; block 3 inserts itself.
    dwgw::Block skipped, xref, self;
    // With 0x80 set the reading answers 0 without calling the callback, so a skipped block looks
    // like success, not like an error.
    skipped.flags = 0x80;
    skipped.name = "SKIP";
    skipped.entities = {dwgw::BlockStart(0, 0), dwgw::Line(0, 0, 0, 1, 0, 0), dwgw::Endblk()};
    xref.flags = 0x4;
    xref.name = "XREF";
    // Of the two texts only the one before the BLOCK arrives; the line inside does too, which
    // makes four entities.
    xref.entities = {dwgw::Text(0, 0, 1, "before"), dwgw::BlockStart(0, 0),
                     dwgw::Text(0, 0, 1, "inside"), dwgw::Line(0, 0, 0, 1, 0, 0), dwgw::Endblk()};
    self.name = "SELF";
    // DOOR, SKIP and XREF take indices 0 to 2, so 3 is this block itself. The order of the
    // push_back calls below must keep it so.
    self.entities = {dwgw::BlockStart(0, 0), dwgw::Insert(3, 0, 0), dwgw::Endblk()};
    dwgw::Block outside;
    outside.name = "FAR";
    // 16 MiB, far past the end of this small file, so the index is valid but the read fails with
    // DWG_ERR_STREAM.
    outside.offset = 1 << 24;
    outside.entities = {};
    d.blocks.push_back(skipped);
    d.blocks.push_back(xref);
    d.blocks.push_back(self);
    d.blocks.push_back(outside);
    Doc doc(d);
    ASSERT_EQ(LoadDwgTable(doc.reader, doc.id, DWG_TABLE_BLOCK), DWG_ERR_NO_HEADER);
    doc.reader->error = 0;
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, 0, 0), DWG_ERR_NO_HEADER);
    doc.reader->error = 0;
    ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
    Recorder r;
    dwgt::Listen(doc, r);
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, 1, 0), 0);
    EXPECT_TRUE(r.seen.empty());
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, 2, 0), 0);
    ASSERT_EQ(r.seen.size(), 4u);
    EXPECT_EQ(r.seen[0].texts[0], "before");
    EXPECT_EQ(r.seen[1].e.type, DWG_BLOCK);
    EXPECT_EQ(r.seen[1].e.block.block_flags, 0x4);
    EXPECT_EQ(r.seen[2].e.type, DWG_LINE);
    EXPECT_EQ(r.seen[3].e.type, DWG_ENDBLK);
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, 4, 0), DWG_ERR_STREAM);
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, 5, 0), DWG_ERR_BLOCK_INDEX);
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, -1, 0), DWG_ERR_BLOCK_INDEX);
    // The self-inserting block nests 64 levels and the 65th is refused.
    Recorder deep;
    deep.expand_inserts = true;
    dwgt::Listen(doc, deep);
    EXPECT_EQ(ReadDwgBlock(doc.reader, doc.id, 3, 0), DWG_ERR_BLOCK_INDEX);
    // Each of the 64 levels hands on its BLOCK and its INSERT. The refusal at level 65 ends them
    // all before an ENDBLK is read, so 128 entities arrive, not 192.
    EXPECT_EQ(deep.seen.size(), 64u * 2);
    EXPECT_EQ(doc.file()->cursors, nullptr);
    // The nesting count must return to 0 after the refusal too, or later blocks would start with
    // fewer levels left.
    EXPECT_EQ(doc.file()->block_levels, 0);
}

TEST(DwgEntities, TypeTable)
{
    DwgReader* reader = NewDwgReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->entity_callback, DrawDwgEntity);
    EXPECT_STREQ(GetDwgEntityTypeName(DWG_3DFACE), "3DFACE");
    EXPECT_STREQ(GetDwgEntityTypeName(DWG_ENT18), "ENT18");
    EXPECT_EQ(GetDwgEntityTypeName(25), nullptr);
    EXPECT_EQ(GetDwgEntityTypeName(0), nullptr);
    // Size 0 is the answer both for REPEAT, which has no record, and for the number 26, so a
    // caller cannot tell the two apart by size.
    EXPECT_EQ(GetDwgEntitySize(DWG_REPEAT), 0);
    EXPECT_EQ(GetDwgEntitySize(26), 0);
    EXPECT_GT(GetDwgEntitySize(DWG_TEXT), GetDwgEntitySize(DWG_SEQEND));
    EXPECT_EQ(FindDwgEntityType("VIEWPORT"), DWG_VIEWPORT);
    // Type names are matched with case, unlike layer names, and 0 means not found, which is no
    // valid type.
    EXPECT_EQ(FindDwgEntityType("line"), 0);
    EXPECT_EQ(NewDwgEntity(DWG_ENDREP), nullptr);
    DwgEntity* e = NewDwgEntity(DWG_TEXT);
    ASSERT_NE(e, nullptr);
    // FreeDwgEntity releases the text with the entity, so it has to be set through SetDwgString
    // and not by assigning a literal.
    EXPECT_EQ(SetDwgString(&e->text.text, "kept"), 0);
    FreeDwgEntity(e);  // frees the text too (leak-checked under ASan)
    FreeDwgReader(&reader);
    EXPECT_EQ(reader, nullptr);
}

}  // namespace dwg_entities_test

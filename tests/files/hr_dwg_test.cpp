// The DWG converter: drawings of the test writer converted to export
// records, checked against exact corners, control points and knots:
// lines, circles, arcs, traces and solids, handles and colours,
// polylines with bulges and widths, polygon and polyface meshes, AME
// nodes, blocks inserting themselves and deep INSERT chains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "files/dwg_fixture.h"
#include "files/hr_dwg.h"

namespace hr_dwg_test {

using dwgw::Bytes;
using dwgw::Drawing;
using dwgw::Ent;

const double kPi = 3.14159265358979323846;

// What a record held, copied out during the callback.
struct Got {
    int kind = 0;
    int colour = 0;
    std::string layer, handle;
    std::vector<std::vector<double>> pts;  // points, control points (homogeneous)
    // For a curve, knot holds its one knot vector. For a surface, knot0 runs along the rows and
    // knot along the columns.
    std::vector<double> knot, knot0;
    int order = 0, is_rat = 0, rows = 0, cols = 0;
    std::vector<std::vector<int>> faces;
    HR_Block block = {};
    HR_Frustrum frustrum = {};
    int operation = 0;
    std::string operands[2];
    std::string text;
};

// The geometry callback that Convert installs: user is the address of a vector of Got, and one Got
// is appended for each record. It copies by the record's kind, since the fields that mean
// something depend on it; kinds without a case still add an entry with kind, colour, layer and
// handle. The return value is 0 for each record, so a test sees the whole stream.
int Keep(intptr_t user, DwgExport* r)
{
    auto* out = reinterpret_cast<std::vector<Got>*>(user);
    Got g;
    g.kind = r->kind;
    g.colour = r->colour;
    g.layer = r->layer;
    g.handle = r->handle;
    // Cuts a flat array into points of cvdim doubles: point i takes the values from i * cvdim up
    // to, not including, (i + 1) * cvdim.
    auto vertices = [&](const double* cv, int count, int cvdim) {
        for (int i = 0; i < count; i++) g.pts.emplace_back(cv + i * cvdim, cv + (i + 1) * cvdim);
    };
    switch (r->kind) {
    case DWGX_POINT:
    case DWGX_LINE:
    case DWGX_TRIANGLE:
    // The kind doubles as the number of points here, so the values of these four enumerators must
    // stay equal to their point counts, such as 4 for a quadrangle.
    case DWGX_QUADRANGLE: vertices(r->points[0], r->kind, 3); break;
    case DWGX_NURB:
        g.order = r->nurb.order;
        g.is_rat = r->nurb.is_rat;
        // A rational point has its weight as one more value after the coordinates, so a rational
        // curve in 3-D gives points of four doubles and a plain one points of three.
        vertices(r->nurb.cv, r->nurb.cv_count, r->nurb.dim + r->nurb.is_rat);
        // The toolkit's knot vectors have order + cv_count - 2 entries, without the extra knot at
        // either end that other conventions keep: order 2 with 5 points gives 5 knots.
        g.knot.assign(r->nurb.knot, r->nurb.knot + r->nurb.order + r->nurb.cv_count - 2);
        break;
    case DWGX_NURBSRF:
    case DWGX_REVOLUTION: {
        const HR_NurbSrf& s = r->srf;
        g.rows = s.cv_count[0];
        g.cols = s.cv_count[1];
        g.is_rat = s.is_rat;
        // The surface's points are read as one packed run, row after row, so row i and column j is
        // found at pts[i * cols + j]. The tests index it that way.
        vertices(s.cv, s.cv_count[0] * s.cv_count[1], s.dim + s.is_rat);
        g.knot0.assign(s.knot[0], s.knot[0] + s.order[0] + s.cv_count[0] - 2);
        g.knot.assign(s.knot[1], s.knot[1] + s.order[1] + s.cv_count[1] - 2);
        break;
    }
    case DWGX_MESH:
        vertices(r->mesh.vertices[0], r->mesh.vertex_count, 3);
        // A face takes four indices even when it is a triangle; the fourth is then -1.
        for (int i = 0; i < r->mesh.face_count; i++)
            g.faces.emplace_back(r->mesh.faces[i], r->mesh.faces[i] + 4);
        break;
    case DWGX_TEXT:
        // For a text, pts holds three entries in a fixed order: the insertion point, the reading
        // direction and the height vector.
        g.pts = {std::vector<double>(r->text.point, r->text.point + 3),
                 std::vector<double>(r->text.direction, r->text.direction + 3),
                 std::vector<double>(r->text.height, r->text.height + 3)};
        g.text = r->text.text;
        break;
    case DWGX_BLOCK: g.block = r->block; break;
    case DWGX_FRUSTRUM: g.frustrum = r->frustrum; break;
    case DWGX_BOOLEAN:
        g.operation = r->boolean.operation;
        g.operands[0] = r->boolean.operand[0];
        g.operands[1] = r->boolean.operand[1];
        break;
    default: break;
    }
    out->push_back(g);
    return 0;
}

// Converts the drawing; the records that are not block brackets.
std::vector<Got> Convert(Drawing& d, int* result = nullptr)
{
    dwgt::Doc doc(d);
    std::vector<Got> got;
    DwgConverterOptions o = {};
    o.tolerance = 1e-6;
    o.geometry_callback = Keep;
    // The callback gets its target through this integer, so got has to outlive the
    // ConvertDwgDrawing call.
    o.user_data = reinterpret_cast<intptr_t>(&got);
    DwgConverter* cv = NewDwgConverter(&o);
    const int rc = ConvertDwgDrawing(cv, doc.reader, doc.id);
    if (result)
        *result = rc;
    // The converter can go before the records are looked at, because Keep copied their values into
    // got.
    FreeDwgConverter(&cv);
    std::vector<Got> kept;
    // The begin and end group records are dropped here so that tests can count geometry alone; a
    // test of the brackets themselves could not use this helper.
    for (const Got& g : got)
        if (g.kind != DWGX_BEGIN_GROUP && g.kind != DWGX_END_GROUP)
            kept.push_back(g);
    return kept;
}

// The toolkit's error reports, "source: message", while it lives.
struct ErrorLog {
    // The hook is a plain function pointer and its lambda can capture nothing, so the target is
    // reached through this static. It is shared, so one log should be live at a time.
    static std::vector<std::string>* sink;
    std::vector<std::string> lines;
    HR_ReportHook old;
    // The old hook is saved in the initialiser, before the body replaces it; the destructor then
    // puts it back, also when a failed ASSERT leaves the test early.
    ErrorLog() : old(HR_ErrorHook)
    {
        sink = &lines;
        HR_ErrorHook = [](const char* source, int, const char* message) {
            sink->push_back(std::string(source) + ": " + message);
        };
    }
    ~ErrorLog() { HR_ErrorHook = old; }
};
std::vector<std::string>* ErrorLog::sink;

Bytes& Pt3(Bytes& b, double x, double y, double z)
{
    return b.pt(x, y, z);
}

Ent Circle(double cx, double cy, double r, const double* extrusion = nullptr)
{
    Ent e;
    e.type = DWG_CIRCLE;
    e.body.pt(cx, cy).f64(r);
    // The option bit announces the extrusion that follows the radius. Bit and bytes must be set
    // together, or the entity's data would be read out of step.
    if (extrusion) {
        e.opts = 1;
        Pt3(e.body, extrusion[0], extrusion[1], extrusion[2]);
    }
    return e;
}

Ent Corners(int type, std::initializer_list<std::pair<double, double>> c)
{
    Ent e;
    e.type = type;
    for (auto& p : c) e.body.pt(p.first, p.second);
    return e;
}

Ent Point3(double x, double y, double z, int layer)
{
    Ent e;
    e.type = DWG_POINT;
    e.layer = layer;
    Pt3(e.body, x, y, z);
    return e;
}

// POLYLINE with flags, optional default widths and counts.
Ent Pline(int flags, double width = 0, int m = 0, int n = 0)
{
    Ent e;
    e.type = DWG_POLYLINE;
    // Option bits say which values the body holds: 0x1 the flags, 0x2 and 0x4 the two widths, 0x10
    // and 0x20 the two counts. The values must be appended in this same order, so the blocks below
    // cannot be swapped.
    e.opts = 0x1;
    e.body.u8(flags);
    if (width > 0) {
        e.opts |= 0x2 | 0x4;
        e.body.f64(width).f64(width);
    }
    if (m || n) {
        e.opts |= 0x10 | 0x20;
        e.body.i16(m).i16(n);
    }
    return e;
}

Ent Vertex(double x, double y, double bulge = 0, int flags = 0)
{
    Ent e;
    e.type = DWG_VERTEX;
    e.body.pt(x, y);
    // A zero bulge is left out of the record together with its bit, so the default vertex also
    // tests that the converter handles the absent field.
    if (bulge != 0) {
        e.opts |= 0x4;
        e.body.f64(bulge);
    }
    if (flags) {
        e.opts |= 0x8;
        e.body.u8(flags);
    }
    return e;
}

// A version 3 polyface face record of four indices.
Ent Face(int a, int b, int c, int d)
{
    Ent e;
    e.type = DWG_VERTEX;
    // No point is written for a face record: the bits 0x8 and 0x20 to 0x100 stand for the flags
    // byte and the four indices appended next, in that order.
    e.opts = 0x4000 | 0x8 | 0x20 | 0x40 | 0x80 | 0x100;
    e.body.u8(0x80).i16(a).i16(b).i16(c).i16(d);
    return e;
}

Drawing WithLayers(std::initializer_list<std::pair<std::string, int>> layers)
{
    Drawing d;
    // Layers are stored in the order given, so an entity's layer number is the index into this
    // list. They all get colour 5, which is what an entity coloured by layer should report.
    for (auto& l : layers) d.tables[DWG_TABLE_LAYER].push_back(dwgw::Layer(l.first, l.second, 5));
    dwgw::Rec app;
    app.name = "AME_SOL";
    d.tables[DWG_TABLE_APPID].push_back(app);
    return d;
}

TEST(DwgConverter, LinesPointsAndTheirSkips)
{
    Drawing d = WithLayers({{"0", 0}, {"cold", 1}});
    Ent thick = dwgw::Line(0, 0, 0, 1, 0, 0);
    // These bits go with the thickness, colour and handle set below; a field without its bit would
    // not belong to the record.
    thick.flags |= 0x08 | 0x01 | 0x20;
    thick.thickness = 2;
    thick.colour = 0;
    thick.handle = {0, 0, 0, 0, 0, 0, 0x01, 0x2A};
    Ent erased = dwgw::Line(0, 0, 0, 5, 0, 0);
    erased.erased = true;
    // Five entities should give two records: the erased line and the line of no length disappear,
    // and of the two points, which lie on layers with different flags, one comes through.
    d.entities = {thick, erased, dwgw::Line(1, 1, 1, 1, 1, 1), Point3(1, 2, 3, 1), Point3(4, 5, 6, 0)};
    std::vector<Got> got = Convert(d);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, DWGX_QUADRANGLE);
    // The line from (0,0,0) to (1,0,0) swept by its thickness 2 along z. The corners go round the
    // outline: along the bottom, up, and back along the top.
    const double want[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {0, 0, 2}};
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(got[0].pts[i][k], want[i][k]);
    EXPECT_EQ(got[0].handle, "12A");
    EXPECT_EQ(got[0].colour, 7);  // by block outside a block
    EXPECT_EQ(got[0].layer, "0");
    EXPECT_EQ(got[1].kind, DWGX_POINT);
    EXPECT_EQ(got[1].colour, 5);  // by layer
    EXPECT_EQ(got[1].handle, "0");
}

// Handles are eight bytes, highest first, printed as hexadecimal without leading zeros. Zeros
// after the first digit stay, a lone 0x0A gives one digit, and an all-zero handle still gives "0"
// and not an empty text.
TEST(DwgConverter, HandleTexts)
{
    const struct {
        unsigned char h[8];
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 1, 0x2A}, "12A"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
        {{0xFF, 0, 0, 0, 0, 0, 0, 0x01}, "FF00000000000001"},
        {{0, 0, 0, 0, 0, 0, 0, 0x0A}, "A"},
    };
    for (const auto& c : cases) {
        // The buffer must take the longest case, 16 digits, and the terminating zero.
        char out[DWGX_HANDLE_SIZE];
        DwgHandleText(c.h, out);
        EXPECT_STREQ(out, c.text);
    }
}

TEST(DwgConverter, CircleInItsCoordinateSystemAndArcAcrossZero)
{
    Drawing d;
    // With the extrusion pointing down, the entity's x axis becomes (-1, 0, 0) and its y axis
    // stays (0, 1, 0). The stored centre (1, 1) therefore lies at (-1, 1) in the world.
    const double down[3] = {0, 0, -1};
    // The arc's start angle is larger than its end angle, so it must run through zero and sweep 20
    // degrees, not 340 the other way. The last circle's radius is far below the tolerance of 1e-6
    // and must give no record.
    d.entities = {Circle(1, 1, 2, down), dwgw::Arc(0, 0, 3, 350 * kPi / 180, 10 * kPi / 180),
                  Circle(0, 0, 1e-9)};
    std::vector<Got> got = Convert(d);
    ASSERT_EQ(got.size(), 2u);
    const Got& c = got[0];
    EXPECT_EQ(c.kind, DWGX_NURB);
    EXPECT_EQ(c.order, 3);
    EXPECT_EQ(c.is_rat, 1);
    // Four quarter-turn spans of order 3 share their end points, which makes 2 * 4 + 1 = 9 control
    // points; the odd ones lie off the circle.
    ASSERT_EQ(c.pts.size(), 9u);
    // The span ends (weight 1) lie on the circle about (-1, 1).
    for (int i = 0; i < 9; i += 2) {
        const double* P = c.pts[i].data();
        EXPECT_EQ(P[3], 1.0);
        EXPECT_NEAR((P[0] + 1) * (P[0] + 1) + (P[1] - 1) * (P[1] - 1), 4.0, 1e-12);
        EXPECT_NEAR(P[2], 0.0, 1e-15);
    }
    const Got& a = got[1];
    EXPECT_EQ(a.kind, DWGX_NURB);
    const std::vector<double>& S = a.pts.front();
    const std::vector<double>& E = a.pts.back();
    // Control points are homogeneous, so coordinates are divided by the weight before they are
    // compared. The start, 350 degrees, is checked as -10.
    EXPECT_NEAR(S[0] / S[3], 3 * std::cos(-10 * kPi / 180), 1e-12);
    EXPECT_NEAR(S[1] / S[3], 3 * std::sin(-10 * kPi / 180), 1e-12);
    EXPECT_NEAR(E[1] / E[3], 3 * std::sin(10 * kPi / 180), 1e-12);
    // Sweep of 20 degrees: the knots span its length.
    EXPECT_NEAR(a.knot.back() - a.knot.front(), 3 * 20 * kPi / 180, 1e-9);
    // One span: its middle point is (r, 0).
    ASSERT_EQ(a.pts.size(), 3u);
    double mid[4];
    // A quadratic span at its middle is (P0 + 2 P1 + P2) / 4; the factor 4 cancels in the division
    // by the weight below.
    for (int k = 0; k < 4; k++) mid[k] = a.pts[0][k] + 2 * a.pts[1][k] + a.pts[2][k];
    EXPECT_NEAR(mid[0] / mid[3], 3, 1e-12);
    EXPECT_NEAR(mid[1] / mid[3], 0, 1e-12);
}

TEST(DwgConverter, SolidCornersTraceAndDegenerates)
{
    Drawing d;
    d.entities = {Corners(DWG_SOLID, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
                  Corners(DWG_TRACE, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}),   // collinear
                  Corners(DWG_SOLID, {{0, 0}, {0, 0}, {0, 0}, {0, 0}})};  // no area
    std::vector<Got> got = Convert(d);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, DWGX_QUADRANGLE);
    // A SOLID stores its corners in zigzag order, so the third and fourth are exchanged to go
    // round the outline: (0,1), (1,1) in the file becomes (1,1), (0,1) here.
    const double want[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(got[0].pts[i][0], want[i][0]);
        EXPECT_EQ(got[0].pts[i][1], want[i][1]);
    }
}

// A closed unit square, counterclockwise. The bulge belongs to the first vertex and so bends just
// the side from (0,0) to (1,0), while the width is the default for all sides.
Drawing Square(double bulge, double width = 0)
{
    Drawing d;
    d.entities = {Pline(1, width), Vertex(0, 0, bulge), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1),
                  dwgw::Seqend()};
    return d;
}

TEST(DwgConverter, ClosedSquarePolylines)
{
    Drawing plain = Square(0);
    std::vector<Got> got = Convert(plain);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, DWGX_NURB);
    EXPECT_EQ(got[0].order, 2);
    // Closing adds a fifth point equal to the first. The knots advance by the length of the sides,
    // here 1 for each of the four.
    ASSERT_EQ(got[0].pts.size(), 5u);
    EXPECT_EQ(got[0].knot, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(got[0].pts[4], got[0].pts[0]);

    Drawing bulged = Square(1);
    got = Convert(bulged);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].order, 3);
    EXPECT_EQ(got[0].is_rat, 1);
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means a half circle. On a chord
    // of length 1 its radius is 0.5 and its length pi / 2; the three straight sides add 3.
    EXPECT_NEAR(got[0].knot.back() - got[0].knot.front(), 3 + kPi / 2, 1e-12);
    EXPECT_EQ(got[0].knot.size(), got[0].pts.size() + 1);
    // A positive bulge turns counterclockwise, so the half circle from (0,0) to (1,0) dips below
    // its chord. Its lowest point (0.5, -0.5) is where two quarter spans meet, hence a control
    // point of weight 1.
    bool below = false;
    for (const auto& P : got[0].pts)
        below = below || (P[3] == 1 && std::fabs(P[0] - 0.5) < 1e-12 && std::fabs(P[1] + 0.5) < 1e-12);
    EXPECT_TRUE(below);

    Drawing wide = Square(0, 2);
    got = Convert(wide);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, DWGX_NURBSRF);
    // A polyline with width becomes a strip: one row of points for each edge, and five columns
    // because the closed square repeats its first corner.
    EXPECT_EQ(got[0].rows, 2);
    EXPECT_EQ(got[0].cols, 5);
    // The first side (0,0)-(1,0) runs between y = 1 and y = -1.
    const std::vector<double>& L = got[0].pts[1];
    const std::vector<double>& R = got[0].pts[5 + 1];
    EXPECT_NEAR(L[1], 1, 1e-12);
    EXPECT_NEAR(R[1], -1, 1e-12);
    EXPECT_NEAR(L[0], 0, 1e-12);  // the corner (1, 0) mitred: x = 1 -/+ 1
    EXPECT_NEAR(R[0], 2, 1e-12);
}

TEST(DwgConverter, PolygonAndPolyfaceMeshes)
{
    // Builds an m by n polygon mesh with vertex i at x = i % n, y = i / n. The number of vertices
    // is given apart from m and n so that a mesh can be made too short.
    auto mesh = [](int m, int n, int vertices, int flags) {
        Drawing d;
        d.entities.push_back(Pline(0x10 | flags, 0, m, n));
        for (int i = 0; i < vertices; i++) d.entities.push_back(Vertex(i % n, i / n, 0, 0x40));
        d.entities.push_back(dwgw::Seqend());
        return d;
    };
    Drawing closed_n = mesh(3, 4, 12, 0x20);
    std::vector<Got> got = Convert(closed_n);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, DWGX_NURBSRF);
    EXPECT_EQ(got[0].rows, 3);
    EXPECT_EQ(got[0].cols, 5);
    EXPECT_EQ(got[0].pts[4], got[0].pts[0]);  // each row closed by its first point
    // The knots count steps, not lengths: the closing step goes from x = 3 back to x = 0 and still
    // takes one unit.
    EXPECT_EQ(got[0].knot, (std::vector<double>{0, 1, 2, 3, 4}));
    // Eleven vertices where 3 x 4 are announced: the mesh gives no record at all, not a smaller
    // one.
    Drawing short_mesh = mesh(3, 4, 11, 0);
    EXPECT_TRUE(Convert(short_mesh).empty());

    Drawing face;
    face.entities = {Pline(0x40), Vertex(0, 0, 0, 0xC0), Vertex(1, 0, 0, 0xC0), Vertex(1, 1, 0, 0xC0),
                     Vertex(0, 1, 0, 0xC0), Face(1, 2, -3, 0), Face(1, 0, 2, 3), Face(1, 2, 9, 0),
                     dwgw::Seqend()};
    got = Convert(face);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, DWGX_MESH);
    // The face with a zero second index is skipped; the one naming vertex
    // 9 of 4 is dropped.
    ASSERT_EQ(got[0].faces.size(), 1u);
    // File indices count from 1 and may be negative, here -3, so the sign is dropped and one
    // subtracted. The zero in fourth place marks a triangle and becomes -1.
    EXPECT_EQ(got[0].faces[0], (std::vector<int>{0, 1, 2, -1}));
}

TEST(DwgConverter, SecondPolylineStopsTheWalk)
{
    Drawing d;
    // The second POLYLINE comes before the SEQEND of the first. The walk has to end there, so the
    // sound LINE at the end must not be converted either.
    d.entities = {Pline(0), Vertex(0, 0), Pline(0), Vertex(1, 0), dwgw::Seqend(), dwgw::Line(0, 0, 0, 1, 0, 0)};
    ErrorLog log;
    std::vector<std::string>& errors = log.lines;
    int rc = 0;
    std::vector<Got> got = Convert(d, &rc);
    EXPECT_EQ(rc, HR_FAILURE);
    EXPECT_TRUE(got.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "hr_dwg: StartPolyline: already reading a polyline");
}

TEST(DwgConverter, CancelEndsTheWalk)
{
    Drawing d;
    for (int i = 0; i < 5; i++) d.entities.push_back(Circle(i, 0, 1));
    int (*old)(void) = HR_CancelHook;
    HR_CancelHook = [] { return 1; };
    int rc = 0;
    std::vector<Got> got = Convert(d, &rc);
    // The hook is global to the process, so it is put back as soon as the conversion returns,
    // before the checks; otherwise later tests would be cancelled too.
    HR_CancelHook = old;
    EXPECT_EQ(rc, HR_FAILURE);
    EXPECT_EQ(got.size(), 1u);  // the first curve reached the callback
}

// ---- AME ---------------------------------------------------------------------------

// An AME node's data built value by value.
struct Ame {
    Bytes b;
    // The stored type is the kind with the 0x30 bits set, so tests name the bare kind: 0 comes out
    // as a block, 2 as a frustrum, 7 as a boolean.
    explicit Ame(int kind) : b(dwgw::AmeNode(kind | 0x30)) {}
    Ame& Short(int v)
    {
        dwgw::AmeShort(b, v);
        return *this;
    }
    Ame& Point(double x, double y, double z)
    {
        dwgw::AmePoint(b, x, y, z);
        return *this;
    }
    Ame& Handle(int low)
    {
        dwgw::AmeHandle(b, low);
        return *this;
    }
};

Ent AmeInsert(const Ame& a, int layer, int handle, double x = 0)
{
    return dwgw::AmeInsert(0, a.b, layer, handle, x, 0);
}

Drawing AmeDrawing(const char* block)
{
    Drawing d = WithLayers({{"0", 0}, {"AME_FRZ", 1}});
    dwgw::Block b;
    // The block holds nothing between its start and end, so what the tests get out comes from the
    // node data carried by the INSERT.
    b.name = block;
    b.entities = {dwgw::BlockStart(0, 0), dwgw::Endblk()};
    d.blocks.push_back(b);
    return d;
}

TEST(DwgConverter, AmeNodes)
{
    Drawing d = AmeDrawing("*U1");
    Ame box(0);
    // The negative size is deliberate input: the block expected below is 2 wide, so the sign is
    // dropped.
    box.Point(-2, 3, 1);
    Ame cyl(2);
    cyl.Point(1, 1 + 1e-9, 4);
    Ame boolean(7);
    boolean.Short(1).Handle(0x2A).Handle(0x2B);
    Ame bad(12);
    Ame cut(0);
    cut.b.b.resize(cut.b.b.size() - 1);  // the word after the type cut short
    d.entities = {AmeInsert(box, 0, 1, 5), AmeInsert(cyl, 0, 2), AmeInsert(boolean, 0, 3),
                  AmeInsert(bad, 0, 4), AmeInsert(cut, 0, 5)};
    int rc = -1;
    std::vector<Got> got = Convert(d, &rc);
    // The node of unknown kind and the cut one are passed over; they neither fail the conversion
    // nor keep the others from coming through.
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].kind, DWGX_BLOCK);
    // A 2 x 3 x 1 block from the origin, placed by the INSERT at x = 5.
    EXPECT_EQ(got[0].block.corner[2][0], 2);
    EXPECT_EQ(got[0].block.corner[2][1], 3);
    EXPECT_EQ(got[0].block.corner[6][2], 1);
    EXPECT_EQ(got[0].block.xform[3], 5);
    EXPECT_EQ(got[1].kind, DWGX_FRUSTRUM);
    EXPECT_EQ(got[1].frustrum.rx[0], 1);
    // The second radius was stored as 1 + 1e-9 and is compared exactly: radii this close must come
    // out equal, which makes the cylinder truly round.
    EXPECT_EQ(got[1].frustrum.ry[1], 1);
    EXPECT_EQ(got[1].frustrum.height, 4);
    EXPECT_EQ(got[2].kind, DWGX_BOOLEAN);
    // The operation is translated, not copied: the node's 1 comes out as 3. The operands are the
    // handles of the two nodes, as text like that of DwgHandleText.
    EXPECT_EQ(got[2].operation, 3);
    EXPECT_EQ(got[2].operands[0], "2A");
    EXPECT_EQ(got[2].operands[1], "2B");
}

TEST(DwgConverter, AmeDataReadsAreBounded)
{
    DwgEntity e = {};
    unsigned char data[64] = {1, 0, 0};
    e.extended_data = data;
    DwgExport r = {};
    // Ends right after the application name.
    e.extended_data_length = 3;
    // The codes tell the stages apart: -1 when the data ends before a node type, -3 for a kind out
    // of range, and 1 with an empty record when the node's own values do not fit.
    EXPECT_EQ(ConvertAmeSolid(nullptr, &e, 3, &r), -1);
    // A kind of 11 or more.
    Ame k(11);
    e.extended_data = k.b.b.data();
    e.extended_data_length = (int16_t)k.b.b.size();
    EXPECT_EQ(ConvertAmeSolid(nullptr, &e, 3, &r), -3);
    // A slab of more points than the data holds.
    Ame slab(8);
    slab.Short(1000);
    slab.b.u8(0x28).f64(1).u8(0x28).f64(0);
    // The pointer is taken after the last append, because growing the buffer may move its bytes.
    // The entity does not own them, so slab must outlive the call.
    e.extended_data = slab.b.b.data();
    e.extended_data_length = (int16_t)slab.b.b.size();
    EXPECT_EQ(ConvertAmeSolid(nullptr, &e, 3, &r), 1);
    EXPECT_EQ(r.kind, DWGX_NOTHING);
}

TEST(DwgConverter, FilletMessages)
{
    ErrorLog log;
    std::vector<std::string>& errors = log.lines;
    const struct {
        int type;
        double radius, theta;
        int rc;
        const char* message;
    } cases[] = {
        {0, 1, kPi, -4, "hr_dwg: ExportAMEFillet: \"theta\" >= pi"},
        {0, 1, 0, -3, "hr_dwg: ExportAMEFillet: \"theta\" = 0"},
        {0, 0, 1, -2, "hr_dwg: ExportAMEFillet: \"radius\" <= 0"},
        {2, 1, 1, -1, "hr_dwg: ExportAMEFillet: unknown \"type\" (not 0 or 1)"},
    };
    for (const auto& c : cases) {
        // One log serves all cases, so it is emptied first; the check for exactly one message then
        // holds for this case alone.
        errors.clear();
        AmeNode n = {};
        n.kind = 5;
        n.sub_type = c.type;
        // The first point of a fillet node holds three numbers, not a position: radius, angle
        // between the faces, and length. Points 2 and 3 give the unit x and y axes.
        n.points[0][0] = c.radius;
        n.points[0][1] = c.theta;
        n.points[0][2] = 3;
        n.points[2][0] = n.points[3][1] = 1;
        DwgExport r = {};
        EXPECT_EQ(ExportAMEFillet(&n, &r), c.rc);
        EXPECT_EQ(r.kind, 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.message);
    }
    // A quarter-turn straight fillet of radius 1: its arc ends on both faces.
    AmeNode n = {};
    n.kind = 5;
    n.points[0][0] = 1;
    n.points[0][1] = kPi / 2;
    n.points[0][2] = 3;
    n.points[2][0] = n.points[3][1] = 1;
    DwgExport r = {};
    errors.clear();
    ASSERT_EQ(ExportAMEFillet(&n, &r), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(r.kind, DWGX_FILLET);
    const HR_Nurb& arc = r.fillet.profile;
    const double* S = arc.cv;
    // The profile is rational in 3-D, so points are 4 doubles apart and the last one starts at
    // (cv_count - 1) * 4.
    const double* E = arc.cv + (arc.cv_count - 1) * 4;
    // The arc touches the faces at distance d = radius / tan(theta / 2) from the edge, here 1 /
    // tan 45 = 1. It starts on the face at angle theta and ends on the one along x.
    EXPECT_NEAR(S[0] / S[3], 0, 1e-12);  // (d cos 90, d sin 90) = (0, 1)
    EXPECT_NEAR(S[1] / S[3], 1, 1e-12);
    EXPECT_NEAR(E[0] / E[3], 1, 1e-12);
    EXPECT_NEAR(E[1] / E[3], 0, 1e-12);
    // The export allocated the profile's arrays for the caller to release; S and E point into them
    // and are not used after this.
    FreeExportArrays(&r);
}

// ---- blocks ------------------------------------------------------------------------

TEST(DwgConverter, BlocksNestSkipSelfInsertsAndStopAtTheDepthLimit)
{
    Drawing d = dwgw::SelfInsertingDrawing(10);
    testing::internal::CaptureStdout();
    std::vector<Got> got = Convert(d);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Skipping a block that inserts itself: loop.\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].pts[0][0], 10);  // placed by the INSERT
    // The stack was restored: the last line is where the file puts it.
    EXPECT_EQ(got[1].pts[1], (std::vector<double>{0, 1, 0}));

    // A chain of 70 blocks, each inserting the next and holding a line.
    Drawing chain;
    for (int i = 0; i < 70; i++) {
        dwgw::Block b;
        b.name = "b" + std::to_string(i);
        b.entities = {dwgw::BlockStart(0, 0), dwgw::Line(0, 0, 0, 1, 0, 0)};
        // The INSERT is placed one unit up in y from its parent, so the line of block k lies at y
        // = k. It follows the line, so lines arrive from the outermost block inwards.
        if (i + 1 < 70)
            b.entities.push_back(dwgw::Insert(i + 1, 0, 1));
        b.entities.push_back(dwgw::Endblk());
        chain.blocks.push_back(b);
    }
    chain.entities = {dwgw::Insert(0, 0, 0)};
    int rc = 0;
    got = Convert(chain, &rc);
    EXPECT_EQ(rc, HR_FAILURE);
    // The levels up to the limit deliver their lines before the failure, and the deepest one is at
    // y = limit - 1. The chain must stay longer than DWG_MAX_BLOCK_LEVELS for this to test
    // anything.
    ASSERT_EQ(got.size(), (size_t)DWG_MAX_BLOCK_LEVELS);
    EXPECT_EQ(got.back().pts[0][1], DWG_MAX_BLOCK_LEVELS - 1);
}

// TEXT angles are stored in radians: a text turned 30 degrees and slanted
// 10 degrees reads along 30 degrees with its height vector at 110 degrees
// (rotation + 90 - oblique), scaled by the height.
TEST(DwgConverter, TextAnglesInRadians)
{
    Drawing d = WithLayers({{"0", 0}});
    d.entities = {dwgw::TextStyled(3, 4, 2, "Angled", kPi / 6, 1, kPi / 18, 0, 0)};
    std::vector<Got> got = Convert(d);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].kind, DWGX_TEXT);
    EXPECT_EQ(got[0].text, "Angled");
    EXPECT_DOUBLE_EQ(got[0].pts[0][0], 3);
    EXPECT_DOUBLE_EQ(got[0].pts[0][1], 4);
    // The direction has unit length, (cos 30, sin 30); the text's size of 2 is carried by the
    // height vector alone.
    EXPECT_NEAR(got[0].pts[1][0], std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(got[0].pts[1][1], 0.5, 1e-12);
    const double up = 110 * kPi / 180;
    EXPECT_NEAR(got[0].pts[2][0], 2 * std::cos(up), 1e-12);
    EXPECT_NEAR(got[0].pts[2][1], 2 * std::sin(up), 1e-12);
}

}  // namespace hr_dwg_test

// DWG texts drawn with shape fonts written by the test's font writer: the
// "%%" sequences, the two symbol numberings, placement (rotation, width,
// backwards), the shape bytes (moves, arcs, sub-shapes, skips, scale),
// finding fonts by extension and through "ACAD", the cache, the box of a
// text without font, and the loader's refusals of damaged fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "files/dwg_fixture.h"
#include "files/shx_writer.h"

namespace dwg_shapes_test {

using dwgw::Ent;

using dwgt::Seg;
using dwgt::Segments;

void ExpectSeg(const Seg& s, double x0, double y0, double x1, double y1, const std::string& what = "")
{
    EXPECT_NEAR(s.a[0], x0, 1e-5) << what;
    EXPECT_NEAR(s.a[1], y0, 1e-5) << what;
    EXPECT_NEAR(s.b[0], x1, 1e-5) << what;
    EXPECT_NEAR(s.b[1], y1, 1e-5) << what;
}

// A drawing whose STYLE 0 names `font_name`, with these entities, rendered
// with the font folder as "ACAD" (font files written there beforehand).
struct TextDrawing {
    zktest::TempDir fonts;
    std::vector<Seg> segs;
    int result = 0;

    void Font(const std::string& name, const shxw::Font& f)
    {
        ASSERT_TRUE(dwgw::WriteFile(fonts.path + "/" + name, f.Build()));
    }
    void Render(const std::string& font_name, const std::vector<Ent>& entities, int style_gen = 0)
    {
        dwgw::Drawing d;
        d.tables[DWG_TABLE_LAYER] = {dwgw::Layer("0", 0, 7)};
        d.tables[DWG_TABLE_STYLE] = {dwgw::StyleRecord("STANDARD", font_name, style_gen)};
        d.entities = entities;
        dwgt::Doc doc(d);
        ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
        dwgt::AcadFolders acad(fonts.path);
        result = RenderDwgDrawing(doc.reader, doc.id);
        segs = Segments(doc.file());
    }
};

// Height 10 over above 10: one shape unit is one drawing unit.
Ent Text(const std::string& s, double x = 0, double y = 0)
{
    return dwgw::Text(x, y, 10, s);
}

TEST(DwgShapes, PercentSequences)
{
    struct Case {
        const char* text;
        std::vector<std::vector<double>> segs;
    };
    const Case cases[] = {
        // shape 123 from (0,0) to (10,0), then X from there.
        {"%%123X", {{0, 0, 10, 0}, {10, 0, 20, 10}}},
        {"%%%", {{0, 0, 0, 10}}},
        {"%%u", {}},
        {"%%", {}},
        {"X%", {{0, 0, 10, 10}, {12, 0, 12, 10}}},
        // Symbols of a font whose version text is not " 1.0": 129, 127, 128.
        {"%%c%%D%%p", {{0, 0, 0, 3}, {0, 0, 0, 1}, {0, 0, 0, 2}}},
        // A character the font lacks, and a byte above 127, draw "?".
        {"a\xE9", {{0, 0, 0, 10}, {0, 0, 0, 10}}},
        // Digits past any shape number draw "?".
        {"%%99999999999", {{0, 0, 0, 10}}},
    };
    TextDrawing t;
    t.Font("small.shx", shxw::SmallFont());
    for (const Case& c : cases) {
        t.Render("small", {Text(c.text)});
        EXPECT_EQ(t.result, 0) << c.text;
        ASSERT_EQ(t.segs.size(), c.segs.size()) << c.text;
        for (size_t i = 0; i < c.segs.size(); i++)
            ExpectSeg(t.segs[i], c.segs[i][0], c.segs[i][1], c.segs[i][2], c.segs[i][3], c.text);
    }
}

TEST(DwgShapes, VersionOneZeroNumbersSymbolsFrom256)
{
    TextDrawing t;
    t.Font("new.SHX", shxw::SmallFont(" 1.0"));
    t.Render("new.SHX", {Text("%%C%%d%%P")});
    ASSERT_EQ(t.segs.size(), 3u);
    ExpectSeg(t.segs[0], 0, 0, 0, 6);
    ExpectSeg(t.segs[1], 0, 0, 0, 4);
    ExpectSeg(t.segs[2], 0, 0, 0, 5);
}

TEST(DwgShapes, PlacementRotationWidthObliqueAndBackwards)
{
    TextDrawing t;
    t.Font("small.shx", shxw::SmallFont());
    const double q = M_PI / 2;
    // X's stroke (0,0)-(10,10) and its advance to (12, 0), then "%" there.
    t.Render("small", {dwgw::TextStyled(5, 5, 10, "X%", 0, 1, 0, 0, 0x2),   // backwards
                       dwgw::TextStyled(0, 0, 10, "X", q, 1, 0, 0, 0),      // turned a quarter
                       dwgw::TextStyled(0, 0, 20, "X", 0, 2, 0, 0, 0),      // twice as high, wide
                       dwgw::TextStyled(0, 0, 10, "%", 0, 1, M_PI / 4, 0, 0),  // slanted 45 degrees
                       dwgw::TextStyled(0, 0, 10, "X", 0, 1, 0, 0, 0x4)});  // upside down
    ASSERT_EQ(t.segs.size(), 6u);
    ExpectSeg(t.segs[0], 5, 5, -5, 15, "backwards mirrors about the insertion point");
    ExpectSeg(t.segs[1], -7, 5, -7, 15, "backwards advances to the left");
    ExpectSeg(t.segs[2], 0, 0, -10, 10, "rotated");
    ExpectSeg(t.segs[3], 0, 0, 40, 20, "height and width factor");
    ExpectSeg(t.segs[4], 0, 0, 10, 10, "oblique");
    ExpectSeg(t.segs[5], 0, 0, 10, -10, "upside down");
}

TEST(DwgShapes, ShapeBytes)
{
    shxw::Font f;
    f.Info(10, 2);
    f.Shape('?', {1, 8, 0, 10, 0});
    // 10 skips two bytes; 3 with 0 is ignored; 4 doubles; 9 runs to (0,0).
    f.Shape('A', {1, 10, 0x44, 0x44, 3, 0, 4, 2, 9, 1, 0, 0, 1, 0, 0, 0x14});
    // 12: a half circle to (0, 10) bulging left (bulge -1); 13: a half
    // circle to the right bulging down, a straight piece, and the end.
    f.Shape('B', {1, 12, 0, 10, (uint8_t)-127, 13, 10, 0, 127, 0, 10, 0, 0, 0});
    // 5/6 push and pop the pen; 2 lifts it; 0x14 is length 1 direction 4.
    f.Shape('C', {1, 5, 0x10, 6, 0x14, 2, 0x10, 1, 0x1C});
    // 7 draws shape 'C' and the pen comes back; shape 'R' inserts itself.
    f.Shape('D', {7, 'C', 1, 0x40});
    f.Shape('R', {7, 'R', 1, 0x10});
    // 14 skips the next command for horizontal text (here a run of 9).
    f.Shape('E', {1, 14, 9, 5, 5, 0, 0, 0x10});
    // A command cut short by the count ends the shape.
    f.Shape('F', {1, 0x10, 8, 5});
    TextDrawing t;
    t.Font("bytes.shx", f);
    struct Case {
        const char* text;
        std::vector<std::vector<double>> segs;
    };
    const Case cases[] = {
        {"A", {{0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 2, 4}}},
        {"B", {{0, 0, -5, 5}, {-5, 5, 0, 10}, {0, 10, 5, 5}, {5, 5, 10, 10}, {10, 10, 10, 15}, {10, 15, 10, 20}}},
        {"C", {{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}}},
        {"D", {{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}, {0, 0, 4, 0}}},
        {"E", {{0, 0, 1, 0}}},
        {"F", {{0, 0, 1, 0}}},
    };
    for (const Case& c : cases) {
        t.Render("bytes", {Text(c.text)});
        EXPECT_EQ(t.result, 0) << c.text;
        ASSERT_EQ(t.segs.size(), c.segs.size()) << c.text;
        for (size_t i = 0; i < c.segs.size(); i++)
            ExpectSeg(t.segs[i], c.segs[i][0], c.segs[i][1], c.segs[i][2], c.segs[i][3],
                      std::string(c.text) + " " + std::to_string(i));
    }
    // The self-inserting shape stops at 16 levels and draws its own stroke
    // at each level, all from the same pen.
    t.Render("bytes", {Text("R")});
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(t.segs.size(), 17u);
}

// A shape that draws itself k times at each of 16 levels is k^16 drawings
// (4^16 took minutes for one letter): the commands of one shape's drawing,
// its subshapes' included, are bounded, and the shape is drawn as far as
// the bound goes. Each letter of a text has a bound of its own.
TEST(DwgShapes, SelfDrawingShapesStopAtTheBound)
{
    struct Case {
        int calls;
        bool stroke;  // a stroke before the calls
    };
    const Case cases[] = {{2, true}, {3, true}, {4, true}, {8, true}, {4, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        if (c.stroke)
            bytes = {1, 0x10};
        for (int k = 0; k < c.calls; k++) {
            bytes.push_back(7);
            bytes.push_back('A');
        }
        shxw::Font f;
        f.Info(10, 2);
        f.Shape('?', {1, 8, 0, 10, 0});
        f.Shape('A', bytes);
        TextDrawing t;
        t.Font("self.shx", f);
        t.Render("self", {Text("A")});
        EXPECT_EQ(t.result, 0) << c.calls;
        const size_t one = t.segs.size();
        if (c.stroke) {
            // A stroke takes two commands (pen down and the vector); a
            // drawing of 'A' takes 2 + calls commands, so at least the bound
            // over that many drawings are made, each with its stroke.
            EXPECT_LE(one, size_t(DWG_MAX_SHAPE_WORK / 2)) << c.calls;
            EXPECT_GE(one, size_t(DWG_MAX_SHAPE_WORK / (2 + c.calls))) << c.calls;
            ASSERT_FALSE(t.segs.empty());
            ExpectSeg(t.segs[0], 0, 0, 1, 0);
        } else {
            EXPECT_EQ(one, 0u);
        }
        t.Render("self", {Text("AA")});
        EXPECT_EQ(t.segs.size(), 2 * one) << c.calls;
    }
}

TEST(DwgShapes, VerticalTextRunsTheCommandAfter14)
{
    shxw::Font f;
    f.Info(10, 2);
    f.Shape('?', {1, 8, 0, 10, 0});
    f.Shape('E', {1, 14, 8, 0, 5, 0x10});
    TextDrawing t;
    t.Font("v.shx", f);
    t.Render("v", {Text("E")}, 0x4);  // the style's vertical flag
    ASSERT_EQ(t.segs.size(), 2u);
    ExpectSeg(t.segs[0], 0, 0, 0, 5);
    ExpectSeg(t.segs[1], 0, 5, 1, 5);
}

TEST(DwgShapes, FontNamesAndTheBoxOfATextWithoutFont)
{
    TextDrawing t;
    t.Font("simplex.shx", shxw::SmallFont());
    // "pfb" becomes simplex.shx, found through "ACAD".
    t.Render("x.pfb", {Text("X")});
    EXPECT_EQ(t.result, 0);
    ASSERT_EQ(t.segs.size(), 1u);
    // Another extension, or a font that is not there: the box, and -120
    // through the error callback (which answers the code).
    for (const char* name : {"x.ttf", "missing", "missing.SHX"}) {
        t.Render(name, {dwgw::TextStyled(1, 1, 2, "ABC", 0, 1, 0, 0, 0), Text("X")});
        EXPECT_EQ(t.result, DWG_ERR_FONT) << name;
        ASSERT_EQ(t.segs.size(), 4u) << name;  // the box only: the loop ended
        const double L = 3 * 1 * 2 * 0.85;
        ExpectSeg(t.segs[0], 1, 1, 1 + L, 1, name);
        ExpectSeg(t.segs[1], 1 + L, 1, 1 + L, 3, name);
        ExpectSeg(t.segs[2], 1 + L, 3, 1, 3, name);
        ExpectSeg(t.segs[3], 1, 3, 1, 1, name);
    }
}

TEST(DwgShapes, FontPathAndCache)
{
    zktest::TempDir dir;
    const std::string path = dir.path + "/Cached.SHX";
    ASSERT_TRUE(dwgw::WriteFile(path, shxw::SmallFont().Build()));
    DwgShapeFont* first = nullptr;
    ASSERT_EQ(FindDwgShapeFont(path.c_str(), &first), 0);
    EXPECT_EQ(first->first, 0);
    EXPECT_EQ(first->last, 258);
    EXPECT_EQ(first->above, 10);
    EXPECT_EQ(first->below, 2);
    EXPECT_EQ(first->version_flag, 0);
    std::remove(path.c_str());
    // Named in other case, the font is not read again (the file is gone).
    std::string other = dir.path + "/cached.shx";
    DwgShapeFont* again = nullptr;
    ASSERT_EQ(FindDwgShapeFont(other.c_str(), &again), 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(LoadDwgShapeFont(other.c_str(), &again), -1);
}

TEST(DwgShapes, DamagedFontsAreRefused)
{
    zktest::TempDir dir;
    shxw::Font no_zero;
    no_zero.Shape('?', {1, 0x10, 0});
    shxw::Font beyond_last = shxw::SmallFont();
    beyond_last.last = 100;
    shxw::Font flat = shxw::SmallFont();
    flat.shapes[0].second = {'T', 0, 0, 2, 0, 0};  // above 0
    shxw::Font twice = shxw::SmallFont();
    twice.Shape('X', {1, 0});
    std::vector<std::vector<uint8_t>> files = {no_zero.Build(), beyond_last.Build(), flat.Build(),
                                               twice.Build()};
    std::vector<uint8_t> good = shxw::SmallFont().Build();
    files.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));  // last shape short
    files.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 40));  // index short
    files.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 29));  // header short
    std::vector<uint8_t> magic = good;
    magic[3] = 'c';
    files.push_back(magic);
    for (size_t k = 0; k < files.size(); k++) {
        const std::string path = dir.path + "/bad" + std::to_string(k) + ".shx";
        ASSERT_TRUE(dwgw::WriteFile(path, files[k]));
        DwgShapeFont* font = nullptr;
        EXPECT_EQ(LoadDwgShapeFont(path.c_str(), &font), -1) << k;
        EXPECT_EQ(font, nullptr) << k;
    }
}

TEST(DwgShapes, FontWithoutQuestionMarkEndsTheText)
{
    shxw::Font f;
    f.Info(10, 2);
    f.Shape('X', {1, 8, 10, 10, 0});
    TextDrawing t;
    t.Font("noq.shx", f);
    t.Render("noq", {Text("XaX")});
    EXPECT_EQ(t.result, -1);
    EXPECT_EQ(t.segs.size(), 1u);
}

TEST(DwgShapes, AttributesAndDefinitions)
{
    TextDrawing t;
    t.Font("small.shx", shxw::SmallFont());
    // ATTRIB draws its value unless invisible; ATTDEF its tag at the top only.
    t.Render("small", {dwgw::Attribute(DWG_ATTRIB, 0, 0, 10, "X", "%", 0),
                       dwgw::Attribute(DWG_ATTRIB, 0, 0, 10, "X", "%", 1),
                       dwgw::Attribute(DWG_ATTDEF, 20, 0, 10, "X", "%", 0)});
    EXPECT_EQ(t.result, 0);
    ASSERT_EQ(t.segs.size(), 2u);
    ExpectSeg(t.segs[0], 0, 0, 10, 10);
    ExpectSeg(t.segs[1], 20, 0, 20, 10);
}

TEST(DwgShapes, UnderlineAndOverline)
{
    zktest::TempDir dir;
    const std::string path = dir.path + "/lines.shx";
    ASSERT_TRUE(dwgw::WriteFile(path, shxw::SmallFont().Build()));
    DwgShapeFont* font = nullptr;
    ASSERT_EQ(FindDwgShapeFont(path.c_str(), &font), 0);
    ResetDwgTransform();
    SetDwgSegmentCallback([](DwgFile*, const double* a, const double* b, int) {
        EXPECT_NEAR(a[0], 1, 1e-12);
        EXPECT_NEAR(b[0], 13, 1e-12);
        EXPECT_NEAR(a[1], b[1], 1e-12);
        EXPECT_TRUE(std::fabs(a[1] - (2 - 1)) < 1e-12 || std::fabs(a[1] - (2 + 1)) < 1e-12) << a[1];
        return 0;
    });
    DwgTextState s = {};
    s.origin[0] = 1;
    s.origin[1] = 2;
    s.pen[0] = 12;
    s.scale = 6;  // a sixth of it: 1
    s.unit = 0.1;
    s.cos_rotation = 1;
    s.colour = 7;
    s.font = font;
    const double start[3] = {0, 0, 0};
    EXPECT_EQ(DrawDwgUnderline(start, &s), 0);
    EXPECT_EQ(DrawDwgOverline(start, &s), 0);
    EXPECT_EQ(s.pen[0], 12);
    SetDwgSegmentCallback(nullptr);
}

}  // namespace dwg_shapes_test

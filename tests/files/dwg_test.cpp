// DWG import through the program: drawings of the test writer read by
// ReadDWGFile, "Open" and "Merge": the scene objects made of lines,
// polyface meshes and AME solids (boxes, a union and a difference checked
// by their volumes), the console lines, a self-inserting block and Undo
// after Merge.
#include <cmath>
#include <string>
#include <vector>

#include "app/mesh.h"
#include "files/dwg_writer.h"
#include "files_fixture.h"
#include "gi/gi.h"
#include "kernel/nk.h"

namespace dwg_test {

using dwgw::Bytes;
using dwgw::Drawing;
using dwgw::Ent;
using zktest::Session;

const double kPi = 3.14159265358979323846;

int SceneCount()
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next) n++;
    return n;
}

int FaceCount(const NK_SHELL* sh)
{
    int n = 0;
    const NK_FACE* f = sh->face0;
    do {
        ++n;
        f = f->next;
    } while (f && f != sh->face0);
    return n;
}

// Volume of a copy of the closed shell. The accuracy may be out of reach
// (1): the two faces of a ball meet along trims up to 8e-8 apart, which
// the centroid's error reports.
double Volume(const NK_SHELL* sh)
{
    NK_PART* part = nk_bld_part_sh(static_cast<NK_SHELL*>(nk_copy(const_cast<NK_SHELL*>(sh))));
    double c[3], v = 0, cerr, verr;
    EXPECT_NE(GI_VolumeCentroid(part, 1e-9, c, &v, &cerr, &verr), 2);
    nk_free((void**)&part);
    return v;
}

// The one shell of the scene, or null.
const NK_SHELL* OnlyShell()
{
    if (SceneCount() != 1)
        return nullptr;
    void* ob = GetHeaderNkObject(FirstHeader);
    return nk_ob_rec(ob) == NK_SHELL_ID ? static_cast<const NK_SHELL*>(ob) : nullptr;
}

// Layers "0" and the frozen "AME_FRZ", the application "AME_SOL", and
// the blocks "*U1" and "AME_NIL" that AME solids insert.
Drawing AmeDrawing()
{
    Drawing d;
    d.tables[DWG_TABLE_LAYER] = {dwgw::Layer("0"), dwgw::Layer("AME_FRZ", 1)};
    dwgw::Rec app;
    app.name = "AME_SOL";
    d.tables[DWG_TABLE_APPID].push_back(app);
    for (const char* name : {"*U1", "AME_NIL"}) {
        dwgw::Block b;
        b.name = name;
        b.entities = {dwgw::BlockStart(0, 0), dwgw::Endblk()};
        d.blocks.push_back(b);
    }
    return d;
}

Bytes AmeBox(double a, double b, double c)
{
    Bytes x = dwgw::AmeNode(0);
    return dwgw::AmePoint(x, a, b, c);
}

Bytes AmeBoolean(int operation, int first, int second)
{
    Bytes x = dwgw::AmeNode(7);
    dwgw::AmeShort(x, operation);
    dwgw::AmeHandle(x, first);
    return dwgw::AmeHandle(x, second);
}

using dwgw::AmeInsert;

std::string Write(Session& s, const char* name, Drawing& d)
{
    const std::string path = s.Path(name);
    EXPECT_TRUE(dwgw::WriteFile(path, d.Build()));
    return path;
}

TEST(DwgImport, LinesCountedAndMissingFile)
{
    Session s;
    Drawing d = AmeDrawing();
    d.tables[DWG_TABLE_LAYER][1].name = "cold";
    Ent thick = dwgw::Line(0, 0, 0, 1, 0, 0);
    thick.flags |= 0x08;
    thick.thickness = 2;
    Ent erased = dwgw::Line(0, 0, 0, 5, 0, 0);
    erased.erased = true;
    Ent point;
    point.type = DWG_POINT;
    point.layer = 1;
    point.body.pt(1, 2, 3);
    d.entities = {thick, erased, dwgw::Line(1, 1, 1, 1, 1, 1), point};
    const std::string path = Write(s, "lines.dwg", d);
    s.Step([&] {
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(ReadDWGFile(s.Path("missing.dwg").c_str()), 0);
        EXPECT_EQ(std::string(ZkAutoTakeConsoleOutput()),
                  "Unable to open file " + s.Path("missing.dwg") + ".\n");
        EXPECT_EQ(ReadDWGFile(path.c_str()), 1);
        EXPECT_EQ(std::string(ZkAutoTakeConsoleOutput()), "Read 1 entities from DWG file.\n");
        ASSERT_EQ(SceneCount(), 1);
        void* ob = GetHeaderNkObject(FirstHeader);
        ASSERT_EQ(nk_ob_rec(ob), NK_FACE_ID);
        const NK_MMBOX* box = static_cast<NK_FACE*>(ob)->box;
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->min[0], 0, 1e-12);
        EXPECT_NEAR(box->max[0], 1, 1e-12);
        EXPECT_NEAR(box->max[1] - box->min[1], 0, 1e-12);
        EXPECT_NEAR(box->max[2], 2, 1e-12);
    });
    s.Run();
}

TEST(DwgImport, PolyfaceBecomesAMesh)
{
    Session s;
    Drawing d;
    Ent pl = dwgw::Polyline(0x1);
    pl.body.u8(0x40);
    d.entities.push_back(pl);
    for (auto [x, y] : {std::pair<double, double>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        Ent v = dwgw::Vertex(x, y);
        v.opts = 0x8;
        v.body.u8(0xC0);
        d.entities.push_back(v);
    }
    Ent face;
    face.type = DWG_VERTEX;
    face.opts = 0x4000 | 0x8 | 0x20 | 0x40 | 0x80 | 0x100;
    face.body.u8(0x80).i16(1).i16(2).i16(-3).i16(0);
    d.entities.push_back(face);
    d.entities.push_back(dwgw::Seqend());
    const std::string path = Write(s, "mesh.dwg", d);
    s.Step([&] {
        EXPECT_EQ(ReadDWGFile(path.c_str()), 1);
        ASSERT_EQ(SceneCount(), 1);
        EXPECT_EQ(FirstHeader->class_index, MeshClass);
        const MeshObject* m = reinterpret_cast<const MeshObject*>(FirstHeader);
        EXPECT_EQ(m->point_count, 4);
        ASSERT_EQ(m->face_count, 1);
        EXPECT_EQ(m->faces[0], 0);
        EXPECT_EQ(m->faces[1], 1);
        EXPECT_EQ(m->faces[2], 2);
    });
    s.Run();
}

TEST(DwgImport, AmeBoxUnionAndDifference)
{
    Session s;
    // A lone box node on layer "0".
    Drawing one = AmeDrawing();
    one.entities = {AmeInsert(0, AmeBox(-2, 3, 1), 0, 1)};
    const std::string box_path = Write(s, "box.dwg", one);
    // Two primitives on "AME_FRZ", then their union.
    Drawing uni = AmeDrawing();
    uni.entities = {AmeInsert(1, AmeBox(2, 3, 1), 1, 0x10), AmeInsert(1, AmeBox(1, 1, 1), 1, 0x11, 5, 0),
                    AmeInsert(0, AmeBoolean(2, 0x10, 0x11), 0, 0x12)};
    const std::string union_path = Write(s, "union.dwg", uni);
    // A 2 x 2 x 2 box less the unit box in its corner (sharing three of
    // its faces' pieces): the corner's unit cube goes.
    Drawing diff = AmeDrawing();
    Ent corner = AmeInsert(1, AmeBox(1, 1, 1), 1, 0x21, 1, 1);
    corner.flags |= 0x04;  // the insertion point's z from the elevation
    corner.elevation = 1;
    diff.entities = {AmeInsert(1, AmeBox(2, 2, 2), 1, 0x20), corner,
                     AmeInsert(0, AmeBoolean(0, 0x20, 0x21), 0, 0x22)};
    const std::string diff_path = Write(s, "diff.dwg", diff);
    // A boolean whose operands never came, and primitives no boolean used.
    Drawing orphans = AmeDrawing();
    orphans.entities = {AmeInsert(1, AmeBox(1, 1, 1), 1, 0x30), AmeInsert(0, AmeBoolean(2, 0x40, 0x41), 0, 0x31)};
    const std::string orphan_path = Write(s, "orphans.dwg", orphans);

    s.Type("Open " + box_path);
    s.Step([&] {
        const NK_SHELL* sh = OnlyShell();
        ASSERT_TRUE(sh);
        EXPECT_EQ(sh->outer, 1);
        EXPECT_NEAR(Volume(sh), 6, 1e-9);
        ZkAutoTakeConsoleOutput();
    });
    s.Type("Open " + union_path);
    s.Step([&] {
        const NK_SHELL* sh = OnlyShell();
        ASSERT_TRUE(sh);
        EXPECT_EQ(FaceCount(sh), 12);
        EXPECT_NEAR(Volume(sh), 7, 1e-9);
        const std::string out = ZkAutoTakeConsoleOutput();
        EXPECT_NE(out.find("Read 1 entities from DWG file.\n"), std::string::npos) << out;
    });
    s.Type("Open " + diff_path);
    s.Step([&] {
        const std::string out = ZkAutoTakeConsoleOutput();
        EXPECT_NE(out.find("Read 1 entities from DWG file.\n"), std::string::npos) << out;
        const NK_SHELL* sh = OnlyShell();
        ASSERT_TRUE(sh);
        EXPECT_EQ(sh->outer, 1);
        EXPECT_NEAR(Volume(sh), 7, 1e-9);
    });
    s.Type("Open " + orphan_path);
    s.Step([&] { EXPECT_EQ(SceneCount(), 0); });
    s.Run();
}

// Primitive nodes on layer "0" become closed shells of their volume.
TEST(DwgImport, AmePrimitiveVolumes)
{
    Session s;
    auto node = [](int kind, double a, double b, double c) {
        Bytes x = dwgw::AmeNode(kind);
        return dwgw::AmePoint(x, a, b, c);
    };
    auto profile = [](int kind, std::initializer_list<std::pair<double, double>> points) {
        Bytes x = dwgw::AmeNode(kind);
        dwgw::AmeShort(x, (int)points.size());
        x.u8(0x28).f64(kind == 8 ? 2 : 360);
        if (kind == 8)
            x.u8(0x28).f64(0);
        for (auto& p : points) dwgw::AmePoint(x, p.first, p.second, 0);
        return x;
    };
    const struct {
        const char* name;
        Bytes data;
        double volume;
    } cases[] = {
        {"cylinder", node(2, 1, 1, 2), 2 * kPi},
        {"cone", node(1, 1, 1, 3), kPi},
        {"sphere", node(3, 1, 0, 0), 4 * kPi / 3},
        {"wedge", node(10, 1, 2, 3), 3},
        {"slab", profile(8, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}), 4},
        {"revolution", profile(9, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}), kPi},
    };
    for (const auto& c : cases) {
        Drawing d = AmeDrawing();
        d.entities = {AmeInsert(0, c.data, 0, 1)};
        const std::string path = Write(s, (std::string(c.name) + ".dwg").c_str(), d);
        s.Type("Open " + path);
        s.Step([&c] {
            const NK_SHELL* sh = OnlyShell();
            ASSERT_TRUE(sh) << c.name;
            EXPECT_NEAR(Volume(sh), c.volume, 1e-6) << c.name;
        });
    }
    s.Run();
}

TEST(DwgImport, SelfInsertingBlockAndUndoAfterMerge)
{
    Session s;
    Drawing d = dwgw::SelfInsertingDrawing(0);
    const std::string path = Write(s, "loop.dwg", d);
    s.Step([&] { ZkAutoTakeConsoleOutput(); });
    s.Type("Merge " + path);
    s.Step([&] {
        const std::string out = ZkAutoTakeConsoleOutput();
        EXPECT_NE(out.find("Skipping a block that inserts itself: loop.\n"), std::string::npos);
        EXPECT_NE(out.find("Read 2 entities from DWG file.\n"), std::string::npos);
        EXPECT_EQ(SceneCount(), 2);
    });
    s.Type("Undo");
    s.Step([&] { EXPECT_EQ(SceneCount(), 0); });
    s.Run();
}

// Blocks inserting the block below ten times: a drawing of a few kilobytes
// that would draw a million lines (six levels) or read half a million
// polyline vertices (five levels over a polyline of 50). Every entity inside
// an insert counts against the budget, the blocks' own BLOCK, ENDBLK and
// INSERT entities and a polyline's vertices with the rest; the import stops
// at the budget with a message, and what was read stays.
TEST(DwgImport, NestedInsertsStopAtTheBudget)
{
    std::vector<Ent> polyline = {dwgw::Polyline()};
    for (int i = 0; i < 50; i++) polyline.push_back(dwgw::Vertex(i, i % 2));
    polyline.push_back(dwgw::Seqend());
    const struct {
        const char* name;
        std::vector<Ent> innermost;
        int levels, top_inserts;
        int min, max;  // objects read
    } cases[] = {
        // About four entities per line.
        {"nested.dwg", {dwgw::Line(0, 0, 0, 1, 0, 0)}, 6, 10, 601, 799},
        // 54 per polyline (a count without the vertices read 692 of them).
        {"vertices.dwg", polyline, 5, 1, 3000 / 60, 3000 / 50},
    };
    Session s;
    for (const auto& c : cases) {
        Drawing d;
        for (int level = 0; level < c.levels; level++) {
            dwgw::Block b;
            b.name = "level" + std::to_string(level);
            b.entities = {dwgw::BlockStart(0, 0)};
            if (level == 0)
                b.entities.insert(b.entities.end(), c.innermost.begin(), c.innermost.end());
            else
                for (int i = 0; i < 10; i++)
                    b.entities.push_back(dwgw::Insert(level - 1, 0, i));
            b.entities.push_back(dwgw::Endblk());
            d.blocks.push_back(b);
        }
        for (int i = 0; i < c.top_inserts; i++)
            d.entities.push_back(dwgw::Insert(c.levels - 1, i, 0));
        const std::string path = Write(s, c.name, d);
        s.Step([&c, path] {
            const int before = SceneCount();
            DwgImportInsertBudget = 3000;
            ZkAutoTakeConsoleOutput();
            EXPECT_EQ(ReadDWGFile(path.c_str()), 1);
            DwgImportInsertBudget = 0;
            const std::string out = ZkAutoTakeConsoleOutput();
            EXPECT_NE(out.find("The blocks of " + path +
                               " insert more than 3000 entities; the import stopped there.\n"),
                      std::string::npos)
                << out;
            const int read = SceneCount() - before;
            EXPECT_GE(read, c.min) << c.name;
            EXPECT_LE(read, c.max) << c.name;
            EXPECT_NE(out.find("Read " + std::to_string(read) + " entities from DWG file.\n"),
                      std::string::npos);
        });
    }
    ZkAutoAnswer("messagebox", "n");
    s.Run();
}

}  // namespace dwg_test

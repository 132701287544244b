// The Mesh class: the builder and its checks, the edge list, normals and
// box, the model file's chunk byte for byte and back, bad chunks, the older
// scene payload, duplicates, transforms and control points.
#include "app/mesh.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "files/files_fixture.h"
#include "objclass_fixture.h"
#include "src/hr/hr.h"

namespace mesh_test {

namespace {

class MeshTest : public ObjectClassTest {
protected:
    void RegisterMeshClassForTests() override
    {
        RegisterMeshClass();
        const int index = NextClassIndex();
        ClassTable[index] = {};
        ClassTable[index].name = strdup("nk_object");
    }
    ClassRecord& Cls() { return ClassTable[MeshClass]; }
    static MeshObject* M(Header* h) { return reinterpret_cast<MeshObject*>(h); }

    // A builder of the points (x, y, z triples) and faces given.
    static MeshArrays Builder(std::initializer_list<double> points,
                              std::initializer_list<int32_t> faces)
    {
        MeshArrays b;
        EXPECT_EQ(InitMeshArrays(&b, 4), 1);
        auto p = points.begin();
        for (size_t i = 0; i < points.size() / 3; i++, p += 3) {
            const double q[3] = {p[0], p[1], p[2]};
            AddMeshPoint(&b, q);
        }
        auto f = faces.begin();
        for (size_t i = 0; i < faces.size() / 3; i++, f += 3) AddMeshFace(&b, f[0], f[1], f[2]);
        return b;
    }
    static MeshObject* Triangle()
    {
        MeshArrays b = Builder({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        return M(NewMeshObject(&b));
    }
    static std::string Edges(const MeshObject* m)
    {
        std::string s;
        for (int e = 0; e < m->edge_count; e++)
            s += "(" + std::to_string(m->edges[2 * e]) + "," + std::to_string(m->edges[2 * e + 1]) +
                 ")";
        return s;
    }
    // The bytes WriteMeshChunk writes.
    static std::string Written(Header* h)
    {
        FILE* f = tmpfile();
        EXPECT_EQ(WriteMeshChunk(h, f), 1);
        std::string bytes(size_t(ftell(f)), '\0');
        rewind(f);
        EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        fclose(f);
        return bytes;
    }
    // ReadMeshChunk of bytes that begin with the mesh chunk's header.
    static Header* ReadBack(const std::string& bytes)
    {
        FILE* f = tmpfile();
        fwrite(bytes.data(), 1, bytes.size(), f);
        rewind(f);
        HR_ChunkHeader c;
        Header* h = nullptr;
        if (HR_BeginReadChunk(&c, f) == HR_SUCCESS) h = ReadMeshChunk(&c, f);
        fclose(f);
        return h;
    }
};

TEST_F(MeshTest, EdgesInTheOrderTheFacesNameThem)
{
    MeshArrays b = Builder({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
    MeshObject* m = M(NewMeshObject(&b));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(b.points, nullptr);  // taken over
    EXPECT_EQ(b.point_count, 0);
    EXPECT_EQ(Edges(m), "(0,1)(1,2)(2,0)(2,3)(3,0)");
    // Unit face normals up, vertex normals up, the box of the points.
    for (int i = 0; i < 2; i++) EXPECT_EQ(m->face_normals[3 * i + 2], 1);
    EXPECT_EQ(m->vertex_normals[3 * 3 + 2], 1);
    EXPECT_EQ(m->box.max[0], 1);
    EXPECT_EQ(m->box.max[1], 1);
    EXPECT_EQ(m->h.color[0] & m->h.color[1] & m->h.color[2], 255);
    FreeHeader(&m->h);
}

TEST_F(MeshTest, BadBuildersAreRefusedAndKept)
{
    MeshArrays b = Builder({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3});
    Header* h = nullptr;
    EXPECT_EQ(ConsoleOf([&] { h = NewMeshObject(&b); }), "face index 3 out of bounds: max = 3\n");
    EXPECT_EQ(h, nullptr);
    EXPECT_NE(b.points, nullptr);
    EXPECT_EQ(b.point_count, 3);
    b.faces[2] = -1;
    EXPECT_EQ(ConsoleOf([&] { h = NewMeshObject(&b); }), "face index -1 out of bounds: max = 3\n");
    b.face_count = 0;
    EXPECT_EQ(NewMeshObject(&b), nullptr);
    FreeMeshArrays(&b);
    EXPECT_EQ(b.points, nullptr);
}

TEST_F(MeshTest, ModelFileChunkBytesAndRoundTrip)
{
    MeshObject* m = Triangle();
    const std::string bytes = Written(&m->h);
    ASSERT_EQ(bytes.size(), 132u);
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x11\0\x10\0\x7C\0\0\0\x03\0\0\0\x01\0\0\0", 16));
    double x;
    memcpy(&x, bytes.data() + 16 + 24, 8);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(bytes.substr(16 + 72, 12), std::string("\0\0\0\0\x01\0\0\0\x02\0\0\0", 12));
    EXPECT_EQ(bytes.substr(100), std::string("\x01\0\0\xA0\0\0\0\0"
                                             "\x01\0\x40\x80\xFF\xFF\xFF\0"
                                             "\x04\0\x40\x80\0\0\0\0"
                                             "\xFF\xFF\xFF\xFF\0\0\0\0",
                                             32));
    Header* r = ReadBack(bytes);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(FirstHeader, r);  // linked into the scene
    EXPECT_EQ(Written(r), bytes);

    // Everything optional: textures, given normals, strings, other values;
    // an unknown nested chunk is skipped.
    MeshObject* full = Triangle();
    full->texture_u = static_cast<double*>(calloc(3, sizeof(double)));
    full->texture_v = static_cast<double*>(calloc(3, sizeof(double)));
    full->texture_u[1] = 0.5;
    full->texture_v[2] = 0.25;
    full->normals_given = 1;
    full->vertex_normals[0] = 0.6;
    full->h.layer = 1;
    full->h.color[3] = 9;
    full->h.value = -7;
    full->h.strings[1] = strdup("second");
    full->h.strings[2] = strdup("");
    std::string fb = Written(&full->h);
    // Put an unknown long chunk before the end marker and fix the length.
    const std::string unknown("\x55\0\x10\0\x04\0\0\0abcd", 12);
    fb.insert(fb.size() - 8, unknown);
    const uint32_t length = uint32_t(fb.size() - 8);
    memcpy(fb.data() + 4, &length, 4);
    Header* fr = ReadBack(fb);
    ASSERT_NE(fr, nullptr);
    fb.erase(fb.size() - 8 - unknown.size(), unknown.size());
    const uint32_t plain = uint32_t(fb.size() - 8);
    memcpy(fb.data() + 4, &plain, 4);
    EXPECT_EQ(Written(fr), fb);
    EXPECT_STREQ(fr->strings[1], "second");
    EXPECT_EQ(M(fr)->texture_v[2], 0.25);
    FreeHeader(&m->h);
    FreeHeader(&full->h);
}

static std::string Bytes(double d)
{
    return std::string(reinterpret_cast<const char*>(&d), sizeof d);
}

// Counts that the chunk cannot hold, cut chunks, points that are no finite
// number and bad indices give no object and leave the file readable; a
// chunk without an end marker ends at its length.

TEST_F(MeshTest, DamagedChunksGiveNoObject)
{
    MeshObject* m = Triangle();
    const std::string good = Written(&m->h);
    FreeHeader(&m->h);
    auto with = [&](size_t at, const std::string& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    const std::string huge("\xFF\xFF\xFF\x7F", 4);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"point count too large", with(8, huge)},
        {"face count too large", with(12, huge)},
        {"negative count", with(8, std::string("\xFF\xFF\xFF\xFF", 4))},
        {"face index out of range", with(88, std::string("\x09\0\0\0", 4))},
        {"point that is no number", with(16 + 8, Bytes(std::nan("")))},
        {"infinite point", with(16 + 8 * 7, Bytes(-HUGE_VAL))},
        {"cut in the points", with(4, std::string("\x20\0\0\0", 4)).substr(0, 40)},
        {"nested chunk longer than the mesh chunk",
         with(100, std::string("\x12\0\x10\0\x00\x01\0\0", 8))},
    };
    for (const Case& c : cases) {
        Header* h = reinterpret_cast<Header*>(1);
        ConsoleOf([&] { h = ReadBack(c.bytes); });
        EXPECT_EQ(h, nullptr) << c.what;
    }
    EXPECT_EQ(FirstHeader, nullptr);
    // Without its end marker the chunk ends at its length.
    std::string open_end = good.substr(0, good.size() - 8);
    const uint32_t length = uint32_t(open_end.size() - 8);
    memcpy(open_end.data() + 4, &length, 4);
    Header* h = ReadBack(open_end);
    ASSERT_NE(h, nullptr);
}

TEST_F(MeshTest, OlderScenePayload)
{
    MeshObject* m = Triangle();
    void* buffer = nullptr;
    int size = 0;
    EXPECT_EQ(ConsoleOf([&] { Cls().write_chunk(&m->h, &buffer, &size); }),
              "called mesh->makechunk() pts 3 faces 1 chunksize 92\n");
    ASSERT_EQ(size, 92);
    SceneChunk chunk = {0, 92, buffer};
    MeshObject* r = M(Cls().read_chunk(&chunk));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(memcmp(r->points, m->points, 72), 0);
    EXPECT_EQ(r->faces[2], 2);
    struct Case {
        int size;
        const char* message;
    } cases[] = {{7, "mesh chunk is empty\n"},
                 {91,
                  "error - incorrect chunksize for a mesh entity:\n"
                  "pts = 3 faces = 1 chunksize = 92 ch->chunksize = 91\n"}};
    for (const Case& c : cases) {
        SceneChunk bad = {0, c.size, buffer};
        Header* h = nullptr;
        EXPECT_EQ(ConsoleOf([&] { h = Cls().read_chunk(&bad); }), c.message);
        EXPECT_EQ(h, nullptr);
    }
    memset(buffer, 0, 4);
    EXPECT_EQ(ConsoleOf([&] { Cls().read_chunk(&chunk); }), "found an empty mesh.. not parsing\n");
    free(buffer);
    FreeHeader(&m->h);
    FreeHeader(&r->h);
}

TEST_F(MeshTest, MirrorFlipsFacesAndPointsModeMovesSelectedPoints)
{
    MeshObject* m = Triangle();
    auto mirror_x = [](const double* in, double* out, void*) {
        out[0] = -in[0];
        out[1] = in[1];
        out[2] = in[2];
    };
    ASSERT_EQ(Cls().transform(&m->h, mirror_x, nullptr, 1, 1), 1);
    EXPECT_EQ(m->faces[1], 2);
    EXPECT_EQ(m->faces[2], 1);
    EXPECT_EQ(m->face_normals[2], 1);  // still facing up
    EXPECT_EQ(m->box.min[0], -1);

    Cls().points_on(&m->h);
    EXPECT_EQ(Cls().deletable(&m->h), 0);
    EXPECT_EQ(Cls().can_transform(&m->h, mirror_x, nullptr, 1, 0), 0);
    double* points = nullptr;
    uint8_t* selected = nullptr;
    int count = 0;
    m->hidden[0] = 1;
    ASSERT_EQ(Cls().get_points(&m->h, &points, &selected, &count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[0], -1);  // point 1, after the hidden point 0
    selected[0] = 1;
    Cls().release_points(&m->h, &points, &selected, &count);
    EXPECT_EQ(m->selected[1], 1);
    EXPECT_EQ(m->selected[2], 0);
    ASSERT_EQ(Cls().transform(&m->h, mirror_x, nullptr, 1, 1), 1);
    EXPECT_EQ(m->points[3], 1);   // moved
    EXPECT_EQ(m->points[0], 0);   // not selected
    EXPECT_EQ(m->faces[1], 2);    // no flip in points mode

    Header* d = Cls().duplicate(&m->h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(M(d)->points_mode, 1);
    EXPECT_EQ(M(d)->hidden[0], 1);
    EXPECT_EQ(M(d)->edge_count, 3);
    EXPECT_EQ(M(d)->faces[1], 2);
    FreeHeader(d);
    FreeHeader(&m->h);
}

// The edges appear in the layer colour, selected in the selection colour;
// a click on an edge picks it; a dynamic draw that is told to stop draws
// nothing.
TEST_F(MeshTest, DrawnEdgesPicksAndStoppedDynamicDraw)
{
    MeshArrays b = Builder({-3, -3, 0, 3, -3, 0, 0, 3, 0}, {0, 1, 2});
    MeshObject* m = M(NewMeshObject(&b));
    ASSERT_EQ(Cls().build_dlist(&m->h, vp), 1);
    Dlist* d = FindDlist(static_cast<Dlist*>(m->h.display), vp);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numlines, 3);
    DrawBoth(&m->h, vp);
    const int plain = Count(layer_color);
    EXPECT_GT(plain, 10);
    const double mid[3] = {0, -3, 0};
    EXPECT_EQ(PixelAt(mid), layer_color);
    Clear();
    m->h.flags = HEADER_SELECTED;
    DrawBoth(&m->h, vp);
    EXPECT_EQ(Count(select_color), plain);
    EXPECT_EQ(Count(layer_color), 0);

    double s[2];
    ASSERT_TRUE(ProjectWorldPoint(mid, s, vp));
    FlipScreenY(vp, s);
    double dist = -1;
    EXPECT_EQ(Cls().pick_nearest(&m->h, vp, s, 5.5, &dist), 1);
    EXPECT_LE(dist, 1);
    const double corner[2] = {1, 1};
    EXPECT_EQ(Cls().pick_nearest(&m->h, vp, corner, 5.5, &dist), 0);

    Clear();
    vp->damaged = RECT{0, 0, 0, 0};
    EXPECT_EQ(Cls().dynamic_draw(&m->h, vp, [] { return 1; }, nullptr, nullptr, 1, 0), 0);
    EXPECT_EQ(vp->damaged.right, 0);
    EXPECT_EQ(Drawn(), 0);

    // In points mode the screen rectangle is the whole port.
    m->points_mode = 1;
    ASSERT_EQ(Cls().build_dlist(&m->h, vp), 1);
    double r[4];
    ASSERT_EQ(Cls().screen_rect(&m->h, vp, r), 1);
    EXPECT_EQ(r[0], vp->portrect[0]);
    EXPECT_EQ(r[3], vp->portrect[3]);
    m->points_mode = 0;

    // An edge with one end far left of the view is clipped, not dropped;
    // one with both ends there gives no line.
    m->points[0] = m->points[3] = -1e4;
    ComputeWorldBox(m->points, 3, &m->box);
    ASSERT_EQ(Cls().build_dlist(&m->h, vp), 1);
    EXPECT_EQ(d->numlines, 2);
    for (int i = 0; i < d->numlines; i++) EXPECT_GE(d->lines[i].x0, vp->cliprect[0]);

    // Hidden layer: an empty list.
    m->h.layer = 1;
    ASSERT_EQ(Cls().build_dlist(&m->h, vp), 1);
    EXPECT_EQ(d->numlines, 0);
    FreeHeader(&m->h);
}

// A point that became no finite number (here set by hand: the builder
// refuses such points) counts as clipped: both edges at it are left out,
// drawn still or moved, and the third edge stays.
TEST_F(MeshTest, PointThatIsNoNumberIsClipped)
{
    MeshArrays b = Builder({-3, -3, 0, 3, -3, 0, 0, 3, 0}, {0, 1, 2});
    MeshObject* m = M(NewMeshObject(&b));
    ASSERT_NE(m, nullptr);
    for (double bad : {std::nan(""), HUGE_VAL}) {
        m->points[7] = bad;
        ASSERT_EQ(Cls().build_dlist(&m->h, vp), 1);
        Dlist* d = FindDlist(static_cast<Dlist*>(m->h.display), vp);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->numlines, 1) << bad;
        Clear();
        DrawBoth(&m->h, vp);
        const double mid[3] = {0, -3, 0};
        EXPECT_EQ(PixelAt(mid), layer_color);
        EXPECT_EQ(Cls().dynamic_draw(&m->h, vp, nullptr, nullptr, nullptr, 1, 0), 1);
    }
    FreeHeader(&m->h);
}

// A mesh saved in a model file and opened again keeps its points, faces,
// layer and colour.
TEST(MeshModelFile, SavedAndOpened)
{
    zktest::Session s;
    const std::string path = s.Path("mesh.3dm");
    std::string saved, opened;
    auto describe = [] {
        std::string text;
        for (Header* h = FirstHeader; h; h = h->next) {
            if (h->class_index != MeshClass) continue;
            const MeshObject* m = reinterpret_cast<MeshObject*>(h);
            char line[160];
            snprintf(line, sizeof line, "%d/%d layer %d color %d last %g,%d;", m->point_count,
                     m->face_count, h->layer, h->color[1], m->points[3 * m->point_count - 1],
                     m->faces[3 * m->face_count - 1]);
            text += line;
        }
        return text;
    };
    s.Type("MeshSphere");
    s.Type("1,2,3");
    s.Type("2");
    s.Step([&] {
        FirstHeader->color[1] = 17;
        saved = describe();
    });
    s.Type("SaveAs " + path);
    s.Type("Open " + path);
    s.Step([&] { opened = describe(); });
    s.Run();
    EXPECT_EQ(saved.substr(0, 8), "902/1800");
    EXPECT_EQ(opened, saved);
}

}  // namespace

}  // namespace mesh_test

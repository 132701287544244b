// The older SCN20 model file: the magic alone, a scene saved and opened
// back through the Open command, and chunks made by hand that are short,
// unknown or larger than the file.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/mesh.h"
#include "commands/commands.h"
#include "files_fixture.h"
#include "kernel/nk.h"

namespace scn20_test {

using zktest::Session;

namespace {

// Builds the front of one chunk: tag, name length and size, each low byte first, then the name
// without a terminator. ChunkHead(0x59AB, "Mesh", 3) gives AB 59 04 00 03 00 00 00 and the four
// letters. The size is only a claim, as no data is appended, so a caller can make it disagree with
// the bytes that follow.
std::string ChunkHead(uint16_t tag, const std::string& name, uint32_t size)
{
    std::string s(8, 0);
    s[0] = char(tag & 0xFF);
    s[1] = char(tag >> 8);
    s[2] = char(name.size() & 0xFF);
    s[3] = char(name.size() >> 8);
    for (int i = 0; i < 4; i++) s[4 + i] = char(size >> (8 * i));
    return s + name;
}

// The class names of the scene's objects, newest first.
std::vector<std::string> SceneClasses()
{
    std::vector<std::string> out;
    for (Header* h = FirstHeader; h; h = h->next) out.push_back(ClassTable[h->class_index].name);
    return out;
}

bool Has(const std::string& out, const std::string& text)
{
    return out.find(text) != std::string::npos;
}

}  // namespace

// The steps store what they find in locals captured by reference, compared after Run. The viewport
// counts start at -1, so a step that never ran fails the comparison.
TEST(SCN20Files, SavedSceneOpensBack) {
    Session s;
    const std::string magic = s.Path("magic.3dm"), scene = s.Path("scene.scn");
    std::ofstream(magic, std::ios::binary) << "scn20";
    int viewports_of_magic = -1, viewports = -1;
    std::string name_after;
    std::vector<std::string> saved, opened;
    std::vector<double> mesh_points;
    s.Type("Open " + magic);
    s.Step([&] {
        viewports_of_magic = CountViewports();
        MeshArrays a = {};
        InitMeshArrays(&a, 3);
        const double p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2}};
        for (const auto& q : p) AddMeshPoint(&a, q);
        AddMeshFace(&a, 0, 1, 2);
        HookupHeader(NewMeshObject(&a));
        const double point[3] = {7, 8, 9}, pair[6] = {0, 0, 0, 3, 4, 0};
        HookupHeader(NewPointObject(point));
        // A failed ASSERT_EQ leaves only this lambda; saved then stays empty and its comparison
        // after Run fails too.
        ASSERT_EQ(AddToScene(NewLineCurve(pair)), 1);
        saved = SceneClasses();
        EXPECT_EQ(SaveScene(scene.c_str()), 1);
        EXPECT_EQ(std::string(DocumentName), scene);
    });
    ZkAutoAnswer("messagebox", "No");
    s.Type("Open " + scene);
    s.Step([&] {
        viewports = CountViewports();
        opened = SceneClasses();
        name_after = DocumentName;
        for (Header* h = FirstHeader; h; h = h->next)
            if (h->class_index == MeshClass) {
                const MeshObject* m = reinterpret_cast<MeshObject*>(h);
                // Copied out, three numbers per point, so the comparison after Run does not need
                // the mesh to be still in the scene.
                mesh_points.assign(m->points, m->points + 3 * m->point_count);
            }
    });
    const std::string out = s.Run();
    EXPECT_EQ(viewports_of_magic, 3);
    EXPECT_EQ(viewports, 3);
    EXPECT_EQ(saved, (std::vector<std::string>{"nk_object", "Point", "Mesh"}));
    // The order turns round: before saving the list starts with the curve, added last; after
    // opening it starts with the mesh, added first.
    EXPECT_EQ(opened, (std::vector<std::string>{"Mesh", "Point", "nk_object"}));
    EXPECT_EQ(mesh_points, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 2}));
    // Saving made the scene's path the document name; opening this format leaves the untitled name
    // instead.
    EXPECT_EQ(name_after, "Untitled.3dm");
    EXPECT_TRUE(Has(out, "Found a chunk named VIEWPORT20\nTaking Care of Viewport chunk...\n")) << out;
}

TEST(SCN20Files, DamagedChunks) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::vector<const char*> messages;
        int viewports;
    };
    // Claimed size and data agree here; the chunk is just one byte shorter than the 192 of the
    // divisor case.
    const std::string short_viewport = "SCN20" + ChunkHead(0x59AB, "VIEWPORT20", 191) + std::string(191, '\0');
    std::string perspective(192, '\0');
    perspective[32] = 2;  // a perspective view whose divisor is 0
    // Damaged chunks still give result 1 and three viewports; only the missing magic gives 0.
    // Behind the unknown Teapot comes a second chunk, its own magic cut off by substr(5), whose
    // message shows that the reader stepped over "ab" and went on. The name case keeps just the
    // tag, then claims 65535 name bytes where two follow.
    const Case cases[] = {
        {"191-byte viewport", short_viewport, 1,
         {"Bogus Viewport Chunk\n", "Error reading Viewport Chunk\n"}, 3},
        {"divisor 0", "SCN20" + ChunkHead(0x59AB, "VIEWPORT20", 192) + perspective, 1,
         {"Bogus Viewport Chunk\n"}, 3},
        {"unknown class", "SCN20" + ChunkHead(0x59AB, "Teapot", 2) + "ab" + short_viewport.substr(5), 1,
         {"Found an unidentified Chunk\n", "Bogus Viewport Chunk\n"}, 3},
        {"size beyond the file", "SCN20" + ChunkHead(0x59AB, "Mesh", 0xFFFFFFF0u) + "abc", 1,
         {"Encountered a bogus chunk - aborting read\n"}, 3},
        {"name beyond the file", "SCN20" + ChunkHead(0x59AB, "", 0).substr(0, 2) + "\xFF\xFF" +
                                     std::string(4, '\0') + "Me", 1,
         {"Encountered a bogus chunk - aborting read\n"}, 3},
        {"wrong tag", "SCN20" + ChunkHead(0x1234, "Mesh", 0), 1,
         {"Encountered a bogus chunk - aborting read\n"}, 3},
        {"bad mesh block", "SCN20" + ChunkHead(0x59AB, "Mesh", 3) + "abc", 1,
         {"Error decoding chunk named Mesh\n"}, 3},
        {"no magic", "SCN2", 0, {"File Error - Unknown file format or corrupted file\n"}, 0},
    };
    Session s;
    for (const Case& c : cases) {
        s.Step([&c, &s] {
            const std::string path = s.Path("d.scn");
            std::ofstream(path, std::ios::binary) << c.bytes;
            FreeAllHeaders();
            // Cleared first, so that the count below holds only viewports made by OpenScene.
            DestroyAllViewports();
            ZkAutoTakeConsoleOutput();
            EXPECT_EQ(OpenScene(path.c_str()), c.result) << c.name;
            const std::string out = ZkAutoTakeConsoleOutput();
            for (const char* m : c.messages) EXPECT_TRUE(Has(out, m)) << c.name << ": " << out;
            EXPECT_EQ(FirstHeader, nullptr) << c.name;
            EXPECT_EQ(CountViewports(), c.viewports) << c.name;
            // The refused file leaves no viewport, so the layout is put back before the session
            // goes on.
            if (!FirstViewport) Make3ViewLayout();
        });
    }
    s.Run();
}

}  // namespace scn20_test

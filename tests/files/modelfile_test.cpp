// The native model file: the bytes of a new document, documents that come
// back whole through Save and Open, files made by hand with odd values, and
// every cut and every changed byte of a saved file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/displaynode.h"
#include "files_fixture.h"
#include "kernel/nk.h"

namespace modelfile_test {

using zktest::Session;

namespace {

uint32_t U32(const std::string& b, size_t at)
{
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

// Three viewports as the default layout makes them, created first-to-last
// Top, Perspective, Front, so that the list runs Front, Perspective, Top.
void MakeThreeViewports()
{
    DestroyAllViewports();
    for (const char* title : {"Top", "Perspective", "Front"}) {
        Viewport* vp = CreateViewport();
        ASSERT_TRUE(vp);
        SetWindowText(vp->hwnd, title);
    }
}

// A file held in memory that the reader opens by its name: the thousands
// of cut and changed copies the tests below open cost no disk writes (a
// file rewritten on disk costs ten times the read itself).
struct MemoryFile {
    int fd = memfd_create("zk-model", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);

    MemoryFile() { EXPECT_GE(fd, 0); }
    ~MemoryFile() { close(fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void Hold(const std::string& data) const {
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(pwrite(fd, data.data(), data.size(), 0), ssize_t(data.size()));
    }
};

void EmptyDocument()
{
    FreeAllHeaders();
    DestroyAllViewports();
    FreeList(&Layers);
    CurrentLayer = 0;
    for (List* l : {&NamedViewList, &NamedCplaneList}) {
        for (int i = 0; i < l->count; i++) free(*static_cast<char**>(GetListItem(l, i)));
        FreeList(l);
    }
}

// What OpenEachCopy saw: copies read whole and in part, what the reads
// printed and the name they were read under.
struct Opened {
    int whole = 0, partial = 0;
    std::string out, path;
};
using OpenCopy = std::function<void(const std::string&)>;

// Opens each copy that `each` hands to its argument as a model file, from
// an empty document; the messages of thousands of reads go to standard
// output, not through the console window's scrolling.
Opened OpenEachCopy(const std::function<void(const OpenCopy&)>& each)
{
    Opened opened;
    MemoryFile file;
    opened.path = file.path;
    Console* console = TheConsole;
    TheConsole = nullptr;
    // Each read places and draws the file's viewports; a small main window
    // keeps that drawing from outweighing the reading under test.
    RECT frame;
    GetWindowRect(MainWindow, &frame);
    MoveWindow(MainWindow, frame.left, frame.top, 160, 120, TRUE);
    testing::internal::CaptureStdout();
    each([&](const std::string& data) {
        EmptyDocument();
        file.Hold(data);
        const int rc = ReadModelFile(file.path.c_str(), 0);
        EXPECT_TRUE(rc == 0 || rc == 1);
        (rc == 1 ? opened.whole : opened.partial)++;
    });
    EmptyDocument();
    opened.out = testing::internal::GetCapturedStdout();
    MoveWindow(MainWindow, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, TRUE);
    TheConsole = console;
    return opened;
}

}  // namespace

// New, then SaveAs: the current layer, the layer "Default" and the three
// viewports, each container with the length its chunks give. The
// viewports are made here while the default layout is not available; once
// it is, New makes the same three.
TEST(ModelFile, NewDocumentAsWritten) {
    Session s;
    const std::string path = s.Path("a.3dm");
    s.Type("New");
    s.Step(MakeThreeViewports);
    s.Type("SaveAs " + path);
    std::string title;
    s.Step([&] { title = zktest::WindowTitle(MainWindow); });
    s.Run();

    EXPECT_EQ(title, "Zelkora Beta 12-9-96 - " + path);
    const std::string body = zktest::BodyOf(path);
    ASSERT_EQ(body.size(), 8u + 99 + 305 + 311 + 303) << body.size();
    EXPECT_EQ(body.substr(0, 8), std::string("\x25\x00\x40\x80\x00\x00\x00\x00", 8));
    EXPECT_EQ(U32(body, 8), 0x00400010u);
    EXPECT_EQ(U32(body, 12), 91u);
    EXPECT_EQ(body.substr(16, 19), std::string("\x11\x00\x40\x00\x0b\0\0\0\x07\0\0\0Default", 19));
    EXPECT_EQ(body.substr(99, 8), std::string("\xff\xff\xff\xff\0\0\0\0", 8));
    const struct {
        const char* name;
        uint32_t length;
    } viewports[] = {{"Front", 297}, {"Perspective", 303}, {"Top", 295}};
    size_t at = 107;
    for (const auto& v : viewports) {
        EXPECT_EQ(U32(body, at), 0x02000006u);
        EXPECT_EQ(U32(body, at + 4), v.length) << v.name;
        EXPECT_EQ(U32(body, at + 8), 0x02000001u);
        EXPECT_EQ(body.substr(at + 20, strlen(v.name)), v.name);
        at += 8 + v.length;
    }
}

// Layers, named planes and views and viewports come back through Open;
// the viewports in reverse order, so a second round gives the first file.
TEST(ModelFile, SaveOpenSaveKeepsTheDocument) {
    Session s;
    const std::string a = s.Path("a.3dm"), b = s.Path("b.3dm"), c = s.Path("c.3dm");
    s.Type("New");
    s.Step([] {
        MakeThreeViewports();
        int walls = CreateLayer("Walls");
        LayerRecord* l = zktest::LayerAt(walls);
        l->red = 10;
        l->green = 20;
        l->blue = 250;
        l->selectable = 0;
        l->flag4 = 0;
        CurrentLayer = walls;
        FirstViewport->projection = PERSPECTIVE;
        FirstViewport->target[1] = -3.25;
        FirstViewport->Angle2 = 0.5;
        FirstViewport->gridspacing = 2;
        FirstViewport->gridlines = 12;
        FirstViewport->snapsize = 0.25;
        FirstViewport->left = 0.5;
        FirstViewport->showgrid = 0;
        NamedCplane nc = {strdup("Tilted"), {{{1, 2, 3}, {0, 1, 0}, {0, 0, 1}}, 3.5, 7, 4}};
        AddToList(&NamedCplaneList, &nc);
        NamedView nv = {strdup("Corner"), {PERSPECTIVE, 1, {1, 1, 1}, 0.1, 0.2, 0.3, 8, 90},
                        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 70, 5}, 1, 0, 1};
        AddToList(&NamedViewList, &nv);
    });
    s.Type("SaveAs " + a);
    s.Type("Open " + a);
    std::string order;
    s.Step([&] {
        ASSERT_EQ(Layers.count, 2);
        EXPECT_STREQ(zktest::LayerAt(1)->name, "Walls");
        EXPECT_EQ(zktest::LayerAt(1)->blue, 250);
        EXPECT_EQ(zktest::LayerAt(1)->selectable, 0);
        EXPECT_EQ(CurrentLayer, 1);
        ASSERT_EQ(NamedViewList.count, 1);
        NamedView* nv = static_cast<NamedView*>(GetListItem(&NamedViewList, 0));
        EXPECT_STREQ(nv->name, "Corner");
        EXPECT_EQ(nv->view.cameradist, 90);
        EXPECT_EQ(nv->cplane.sections, 70);
        EXPECT_EQ(nv->showgridaxes, 0);
        ASSERT_EQ(NamedCplaneList.count, 1);
        NamedCplane* nc = static_cast<NamedCplane*>(GetListItem(&NamedCplaneList, 0));
        EXPECT_STREQ(nc->name, "Tilted");
        EXPECT_EQ(nc->cplane.frame.origin[2], 3);
        EXPECT_EQ(nc->cplane.gridsize, 3.5);
        for (Viewport* vp = FirstViewport; vp; vp = vp->next)
            order += zktest::WindowTitle(vp->hwnd) + " ";
        Viewport* front = GetLastViewport();
        EXPECT_EQ(front->projection, PERSPECTIVE);
        EXPECT_EQ(front->target[1], -3.25);
        EXPECT_EQ(front->gridlines, 12);
        EXPECT_EQ(front->snapsize, 0.25);
        EXPECT_EQ(front->left, 0.5);
        EXPECT_EQ(front->showgrid, 0);
        EXPECT_EQ(a, DocumentName);
    });
    s.Type("SaveAs " + b);
    s.Type("Open " + b);
    s.Type("SaveAs " + c);
    s.Run();
    EXPECT_EQ(order, "Top Perspective Front ");
    const std::string body_a = zktest::BodyOf(a);
    EXPECT_GT(body_a.size(), 1000u);
    EXPECT_NE(zktest::BodyOf(b), body_a);
    EXPECT_EQ(zktest::BodyOf(c), body_a);
}

// A file of the header alone opens as an empty document; the layer check
// after the command gives it the layer "Default".
TEST(ModelFile, HeaderOnlyFileOpensEmpty) {
    Session s;
    const std::string path = s.Path("empty.3dm");
    zktest::WriteChunkFile(path, [](FILE*) {});
    s.Type("Open " + path);
    s.Step([&] {
        EXPECT_EQ(FirstHeader, nullptr);
        ASSERT_EQ(Layers.count, 1);
        EXPECT_STREQ(zktest::LayerAt(0)->name, "Default");
        EXPECT_EQ(path, DocumentName);
        EXPECT_EQ(DocumentModified, 0);
    });
    s.Run();
}

// Files made by hand: values the program does not write, chunks it does
// not know, containers without end marks, names longer than their fields.
TEST(ModelFile, ValuesAndChunksFromOtherWriters) {
    Session s;
    const std::string odd = s.Path("odd.3dm");
    zktest::WriteChunkFile(odd, [](FILE* f) {
        using namespace zktest;
        HR_ChunkHeader layer, vp, unknown;
        HR_BeginWriteChunk(TCODE_LAYER, 0, &layer, f);
        StringChunk(f, TCODE_LAYER_NAME, std::string(300, 'n'));
        ShortChunk(f, TCODE_LAYER_SHOW, 5);
        ShortChunk(f, TCODE_LAYER_PICK, 0);
        ShortChunk(f, 0x80400099, 7);
        StringChunk(f, 0x00400099, "later");
        HR_EndWriteChunk(&layer);  // no end mark: the container's end closes it
        HR_BeginWriteChunk(0x00900000, 0, &unknown, f);
        HR_WriteInt(42, &unknown);
        HR_EndWriteChunk(&unknown);
        HR_BeginWriteChunk(TCODE_VIEWPORT, 0, &vp, f);
        StringChunk(f, TCODE_NAME, std::string(250, 'v'));
        {
            HR_ChunkHeader h;
            HR_BeginWriteChunk(TCODE_CPLANE_RECORD, 0, &h, f);
            for (double d : {0., 0., 0., 1., 0., 0., 0., 1., 0., 2.5}) HR_WriteDouble(d, &h);
            HR_WriteInt(9, &h);
            HR_WriteInt(3, &h);
            HR_EndWriteChunk(&h);
        }
        DoublesChunk(f, TCODE_SNAP_SIZE, {0.0});
        {
            HR_ChunkHeader t;  // a trace picture named by 600 characters
            HR_BeginWriteChunk(TCODE_TRACE_BITMAP, 0, &t, f);
            for (int i = 0; i < 11; i++) HR_WriteDouble(i, &t);
            HR_WriteString(std::string(600, 't').c_str(), &t);
            HR_EndWriteChunk(&t);
        }
        ShortChunk(f, TCODE_END_MARK, 0);
        HR_EndWriteChunk(&vp);
    });
    s.Type("Open " + odd);
    s.Step([] {
        ASSERT_EQ(Layers.count, 1);
        EXPECT_EQ(strlen(zktest::LayerAt(0)->name), 255u);
        EXPECT_EQ(zktest::LayerAt(0)->visible, 1);
        EXPECT_EQ(zktest::LayerAt(0)->selectable, 0);
        ASSERT_NE(FirstViewport, nullptr);
        EXPECT_EQ(FirstViewport->next, nullptr);
        EXPECT_EQ(FirstViewport->gridspacing, 2.5);
        EXPECT_EQ(FirstViewport->snapsize, 2.5);
        EXPECT_EQ(zktest::WindowTitle(FirstViewport->hwnd), std::string(199, 'v'));
        EXPECT_EQ(FirstViewport->tracepath, std::string(511, 't'));
        EXPECT_EQ(FirstViewport->traceframe.len2, 10);
        EXPECT_EQ(FirstViewport->trace, nullptr);  // no such picture file
    });

    // Damaged files: what was read stays, the document is left untitled.
    const std::string empty_unknown = s.Path("zero.3dm");
    zktest::WriteChunkFile(empty_unknown, [](FILE* f) {
        zktest::ShortChunk(f, TCODE_CURRENT_LAYER, 0);
        HR_ChunkHeader h;
        HR_BeginWriteChunk(0x00900000, 0, &h, f);
        HR_EndWriteChunk(&h);
    });
    const std::string overrun = s.Path("overrun.3dm");
    zktest::WriteChunkFile(overrun, [](FILE* f) {
        HR_ChunkHeader layer;
        HR_BeginWriteChunk(TCODE_LAYER, 0, &layer, f);
        zktest::StringChunk(f, TCODE_LAYER_NAME, "Cut");
        HR_EndWriteChunk(&layer);
        // The inner name chunk claims more than its container holds.
        fseek(f, -11, SEEK_END);
        const uint32_t big = 12;
        fwrite(&big, 4, 1, f);
    });
    for (const std::string& path : {empty_unknown, overrun}) {
        s.Type("Open " + path);
        s.Step([path] {
            EXPECT_STREQ(DocumentName, "Untitled.3dm") << path;
            EXPECT_EQ(Layers.count, 1);
        });
    }
    const std::string out = s.Run();
    EXPECT_NE(out.find("Only part of \"" + empty_unknown + "\" could be read.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Only part of \"" + overrun + "\" could be read.\n"), std::string::npos);
}

// A document with one of each kind of record: three viewports, two
// layers, a named construction plane and a named view, saved to path.
void SaveDocumentOfEveryRecord(Session& s, const std::string& path)
{
    s.Type("New");
    s.Step([] {
        MakeThreeViewports();
        CreateLayer("Walls");
        NamedCplane nc = {strdup("P"), {{{1, 2, 3}, {0, 1, 0}, {0, 0, 1}}, 3.5, 7, 4}};
        AddToList(&NamedCplaneList, &nc);
        NamedView nv = {strdup("V"), {PARALLEL, 1, {1, 1, 1}, 0, 0, 0, 8, 90},
                        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 70, 5}, 1, 1, 1};
        AddToList(&NamedViewList, &nv);
    });
    s.Type("SaveAs " + path);
}

// Every cut of a saved file: each opens in part (or, cut between two
// records, whole) without a fault, and leaks nothing (the sanitizers
// watch).
TEST(ModelFile, EveryCutOpensSafely) {
    Session s;
    const std::string good = s.Path("good.3dm");
    SaveDocumentOfEveryRecord(s, good);
    Opened opened;
    s.Step([&] {
        const std::string bytes = zktest::ReadFile(good);
        ASSERT_GT(bytes.size(), 800u);
        opened = OpenEachCopy([&](const OpenCopy& open) {
            for (size_t n = 0; n < bytes.size(); n++) open(bytes.substr(0, n));
        });
    });
    s.Run();
    EXPECT_GT(opened.partial, 1000);
    EXPECT_NE(opened.out.find("Only part of \"" + opened.path + "\" could be read.\n"),
              std::string::npos);
}

// Every byte of a saved file changed three ways: each copy opens in whole
// or in part without a fault and leaks nothing. A change that makes a
// grid count huge opens with the default grid.
TEST(ModelFile, EveryChangedByteOpensSafely) {
    Session s;
    const std::string good = s.Path("good.3dm");
    SaveDocumentOfEveryRecord(s, good);
    Opened opened;
    s.Step([&] {
        const std::string bytes = zktest::ReadFile(good);
        ASSERT_GT(bytes.size(), 800u);
        opened = OpenEachCopy([&](const OpenCopy& open) {
            for (size_t i = 0; i < bytes.size(); i++)
                for (unsigned char x : {0x01, 0x80, 0xFF}) {
                    std::string changed = bytes;
                    changed[i] = char(changed[i] ^ x);
                    open(changed);
                }
        });
    });
    s.Run();
    EXPECT_GT(opened.whole, 100);  // changed values inside records still read
    EXPECT_NE(opened.out.find("Only part of \"" + opened.path + "\" could be read.\n"),
              std::string::npos);
}

// A write made to fail at every point (the file size limited byte by
// byte) returns 0, names the file and leaves the old file as it was.
TEST(ModelFile, FailedWriteLeavesTheOldFile) {
    Session s;
    const std::string path = s.Path("keep.3dm");
    {
        FILE* f = fopen(path.c_str(), "wb");
        fputs("the old file", f);
        fclose(f);
    }
    s.Type("New");
    s.Step([] { MakeThreeViewports(); });
    int failures = 0;
    size_t size = 0;
    s.Step([&] {
        ASSERT_EQ(WriteModelFile(s.Path("full.3dm").c_str(), 0), 1);
        size = zktest::ReadFile(s.Path("full.3dm")).size();
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit;
        getrlimit(RLIMIT_FSIZE, &old_limit);
        for (size_t limit = 0; limit < size; limit += 7) {
            rlimit l = old_limit;
            l.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &l);
            const int rc = WriteModelFile(path.c_str(), 0);
            setrlimit(RLIMIT_FSIZE, &old_limit);
            failures += rc == 0;
            EXPECT_EQ(zktest::ReadFile(path), "the old file") << limit;
        }
        signal(SIGXFSZ, old_handler);
        EXPECT_NE(std::string(ZkAutoTakeConsoleOutput())
                      .find("Unable to write \"" + path +
                            "\"; the file was not changed. File too large.\n"),
                  std::string::npos);
    });
    s.Run();
    EXPECT_EQ(failures, int((size + 6) / 7));
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(s.dir.path))
        EXPECT_EQ(entry.path().string().find(".zk-"), std::string::npos) << entry.path();
}

// The scene data of a kernel object between its chunk header and its data
// chunk: colour, layer, transparency, texture and render mesh; a mesh whose
// faces name missing points is dropped.
TEST(ModelFile, KernelObjectSceneData) {
    zktest::TempDir dir;
    const std::string path = dir.path + "/nk.bin";
    for (int bad_index : {0, 1}) {
        FILE* f = fopen(path.c_str(), "wb+");
        zktest::ShortChunk(f, TCODE_LAYER_INDEX, 3);
        zktest::ShortChunk(f, TCODE_COLOR, int32_t(0x40302010));
        zktest::ShortChunk(f, TCODE_TRANSPARENCY, 17);
        zktest::StringChunk(f, TCODE_TEXTURE_NAME, "wood.bmp");
        {
            HR_ChunkHeader h;
            HR_BeginWriteChunk(TCODE_RENDER_MESH, 0, &h, f);
            HR_WriteInt(3, &h);
            HR_WriteInt(1, &h);
            for (double d : {0., 0., 0., 2., 0., 0., 0., 2., 0.}) HR_WriteDouble(d, &h);
            for (int i : {0, 1, bad_index ? 3 : 2}) HR_WriteInt(i, &h);
            for (int i = 0; i < 15; i++) HR_WriteDouble(0.5, &h);
            HR_EndWriteChunk(&h);
        }
        {
            HR_ChunkHeader data;  // the data chunk, which the kernel bridge reads
            HR_BeginWriteChunk(0x00010177, 0, &data, f);
            HR_WriteBytes(4, "data", &data);
            HR_EndWriteChunk(&data);
        }
        rewind(f);
        Header* h = nullptr;
        ASSERT_EQ(ReadNkAppData(0x00010077, 0x00010177, 0, &h, f), HR_SUCCESS);
        char rest[5] = {};
        EXPECT_EQ(fread(rest, 1, 4, f), 4u);
        EXPECT_STREQ(rest, "data");
        fclose(f);
        ASSERT_TRUE(h);
        NkObjectHeader* nh = reinterpret_cast<NkObjectHeader*>(h);
        EXPECT_EQ(h->layer, 3);
        EXPECT_EQ(h->value, 17);
        EXPECT_EQ(h->color[0], 0x10);
        EXPECT_EQ(h->color[3], 0x40);
        EXPECT_STREQ(h->strings[1], "wood.bmp");
        EXPECT_EQ(nh->density, 1);
        if (bad_index) {
            EXPECT_EQ(nh->point_count, 0);
            EXPECT_EQ(nh->points, nullptr);
        } else {
            ASSERT_EQ(nh->point_count, 3);
            EXPECT_EQ(nh->face_count, 1);
            EXPECT_EQ(nh->face_normals[2], 1.0);
            EXPECT_EQ(nh->vertex_v[2], 0.5);
        }
        for (void* p : {(void*)nh->points, (void*)nh->vertex_normals, (void*)nh->vertex_u,
                        (void*)nh->vertex_v, (void*)nh->faces, (void*)nh->face_normals})
            free(p);
        free(h->strings[1]);
        free(h);
    }
}

// A Point object's chunk: the point, its layer and one chunk per user
// string in the object's list order (a reader puts each first, so the list
// comes back reversed), then the end mark.
TEST(ModelFile, PointChunkWithUserStrings) {
    Session s;
    const std::string path = s.Path("point.3dm");
    std::string body;
    s.Step([&] {
        DestroyAllViewports();
        // The Point class, or a stand-in of that name while it is not built.
        int index = FindClassByName("Point");
        if (index < 0) {
            index = NextClassIndex();
            ASSERT_GE(index, 0);
            ClassTable[index] = {};
            ClassTable[index].name = strdup("Point");
            ClassTable[index].free_object = zktest::FreeBareObject;
        }
        PointObject* p = static_cast<PointObject*>(calloc(1, sizeof(PointObject)));
        p->h.class_index = int16_t(index);
        p->h.layer = 2;
        p->point[0] = 1.5;
        for (const char* name : {"ZkAnnotateArrow", "ZkAnnotateDot"}) {
            UserString* u = AddUserString(&p->h, name);
            u->size = 3;
            u->data = strdup("hi");
        }
        HookupHeader(&p->h);
        ASSERT_EQ(WriteModelFile(path.c_str(), 0), 1);
        FreeAllHeaders();
        body = zktest::BodyOf(path);
    });
    s.Run();
    // After the current layer and the layer "Default" (8 + 99 bytes).
    const size_t at = 107;
    ASSERT_GE(body.size(), at + 8 + 24 + 8);
    EXPECT_EQ(U32(body, at), 0x00100001u);
    EXPECT_EQ(U32(body, at + 4), body.size() - at - 8);
    double x;
    memcpy(&x, body.data() + at + 8, 8);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(U32(body, at + 32), 0xA0000001u);
    EXPECT_EQ(U32(body, at + 36), 2u);
    EXPECT_EQ(body.substr(body.size() - 8), std::string("\xff\xff\xff\xff\0\0\0\0", 8));

    // The user strings read back through their own chunks.
    FILE* f = fmemopen(body.data(), body.size(), "rb");
    ASSERT_TRUE(f);
    fseek(f, long(at + 40), SEEK_SET);
    std::string names;
    for (int i = 0; i < 2; i++) {
        HR_ChunkHeader c;
        ASSERT_EQ(HR_BeginReadChunk(&c, f), HR_SUCCESS);
        EXPECT_EQ(c.typecode, 0x40000001u);
        UserString* u = ReadUserString(&c);
        ASSERT_TRUE(u);
        names += std::string(u->name) + ":" + std::string((char*)u->data, 3) + " ";
        free(u->name);
        free(u->data);
        free(u);
    }
    fclose(f);
    EXPECT_EQ(names, std::string("ZkAnnotateDot:hi") + '\0' + " ZkAnnotateArrow:hi" + '\0' + " ");
}

namespace {

// The shape of a display tree: each node's children in brackets, a "t"
// for a node with a twin.
std::string TreeShape(const DisplayNode* n)
{
    std::string s;
    for (; n; n = n->next) {
        s += n->twin ? "t" : "n";
        if (n->child) s += "(" + TreeShape(n->child) + ")";
    }
    return s;
}

void* SceneObject(Header* h)
{
    return static_cast<DisplayNode*>(h->display)->nkobp;
}

}  // namespace

// A line, a circle, an arc and a box saved and opened: each object comes
// back equal, with a display tree of the same shape, its twins paired.
// Then every cut of the file and changed bytes of its kernel objects open
// without a crash or a leak.
TEST(ModelFile, KernelObjectsComeBack) {
    Session s;
    const std::string path = s.Path("nk.3dm");
    std::vector<void*> saved;
    std::vector<std::string> shapes;
    s.Type("New");
    s.Step([&] {
        MakeThreeViewports();
        const double P[3] = {0, 0, 0}, Q[3] = {3, 1, 0}, R[3] = {1, 4, 2}, S[3] = {2, 3, 4};
        int code = 0;
        for (void* ob : {(void*)nk_crv_line(P, Q, 3), (void*)nk_crv_cir_3pt(P, Q, R, 3, &code),
                         (void*)nk_crv_arc_3pt(Q, R, S, 3, &code), (void*)nk_sh_box_solid(P, S)}) {
            ASSERT_TRUE(ob);
            Header* h = NewNkObject(ob);
            ASSERT_TRUE(h);
            CreateHeader(h);
        }
        for (Header* h = FirstHeader; h; h = h->next) {
            saved.push_back(nk_copy(SceneObject(h)));
            shapes.push_back(TreeShape(static_cast<DisplayNode*>(h->display)));
        }
    });
    s.Type("SaveAs " + path);
    s.Type("Open " + path);
    s.Step([&] {
        std::vector<Header*> read;
        for (Header* h = FirstHeader; h; h = h->next) read.push_back(h);
        ASSERT_EQ(read.size(), saved.size());
        for (size_t i = 0; i < saved.size(); i++) {
            bool found = false;
            for (Header* h : read)
                if (nk_ob_rec(SceneObject(h)) == nk_ob_rec(saved[i]) &&
                    nk_compare(SceneObject(h), saved[i]) == 0) {
                    EXPECT_EQ(TreeShape(static_cast<DisplayNode*>(h->display)), shapes[i]);
                    found = true;
                }
            EXPECT_TRUE(found) << nk_class_name(nk_ob_rec(saved[i]));
        }
        for (void*& ob : saved) nk_free(&ob);
    });
    s.Step([&] {
        const std::string bytes = zktest::ReadFile(path);
        const size_t first = bytes.find(std::string("\x08\x00\x01\x00", 4));
        ASSERT_NE(first, std::string::npos);
        OpenEachCopy([&](const OpenCopy& open) {
            for (size_t n = first; n < bytes.size(); n += 13) open(bytes.substr(0, n));
            std::mt19937 rng(3);
            for (int i = 0; i < 800; i++) {
                std::string changed = bytes;
                const size_t at = first + rng() % (bytes.size() - first);
                changed[at] = char(changed[at] ^ (1 + rng() % 255));
                open(changed);
            }
        });
    });
    s.Run();
}

namespace {

void LayerChunk(FILE* f, const char* name)
{
    HR_ChunkHeader layer;
    HR_BeginWriteChunk(TCODE_LAYER, 0, &layer, f);
    zktest::StringChunk(f, TCODE_LAYER_NAME, name);
    zktest::ShortChunk(f, TCODE_END_MARK, 0);
    HR_EndWriteChunk(&layer);
}

// A Point chunk at (x, 0, 0); `user_string_size` > 0 adds a user string
// whose data size says that many bytes although it holds none.
void PointChunk(FILE* f, double x, int32_t user_string_size)
{
    HR_ChunkHeader p, u;
    HR_BeginWriteChunk(TCODE_POINT, 0, &p, f);
    for (double d : {x, 0.0, 0.0}) HR_WriteDouble(d, &p);
    if (user_string_size > 0) {
        HR_BeginWriteChunk(TCODE_USER_STRING, 0, &u, f);
        HR_WriteInt(1, &u);
        HR_WriteInt(user_string_size, &u);
        HR_WriteBytes(1, "n", &u);
        HR_EndWriteChunk(&u);
    }
    zktest::ShortChunk(f, TCODE_END_MARK, 0);
    HR_EndWriteChunk(&p);
}

}  // namespace

// Object chunks that are well framed but whose contents cannot be read (a
// mesh whose counts do not fit its 132 bytes, a point whose user string
// runs past its chunk) are each dropped with a message naming them; the
// layers and objects after them are read. The document stays untitled, so
// Save cannot write over the file that still holds the damaged objects.
TEST(ModelFile, DamagedObjectIsDroppedAndTheRestRead) {
    Session s;
    const std::string path = s.Path("damaged.3dm");
    int64_t mesh_at = 0, point_at = 0;
    zktest::WriteChunkFile(path, [&](FILE* f) {
        LayerChunk(f, "Default");
        mesh_at = ftello(f);
        HR_ChunkHeader m;
        HR_BeginWriteChunk(TCODE_MESH, 0, &m, f);
        HR_WriteInt(1000, &m);  // points: 24 000 bytes would follow
        HR_WriteInt(1, &m);
        for (int i = 0; i < 15; i++) HR_WriteDouble(i, &m);
        HR_EndWriteChunk(&m);
        ASSERT_EQ(m.length, 128);
        point_at = ftello(f);
        PointChunk(f, 7, 1000);
        LayerChunk(f, "Roof");
        PointChunk(f, 2.5, 0);
    });
    s.Type("Open " + path);
    s.Step([&] {
        ASSERT_EQ(Layers.count, 2);
        EXPECT_STREQ(zktest::LayerAt(0)->name, "Default");
        EXPECT_STREQ(zktest::LayerAt(1)->name, "Roof");
        ASSERT_NE(FirstHeader, nullptr);
        EXPECT_EQ(FirstHeader->next, nullptr);
        EXPECT_EQ(reinterpret_cast<PointObject*>(FirstHeader)->point[0], 2.5);
        EXPECT_STREQ(DocumentName, "Untitled.3dm");
    });
    const std::string out = s.Run();
    for (auto [kind, at] : {std::pair{"mesh", mesh_at}, std::pair{"point", point_at}})
        EXPECT_NE(out.find("The " + std::string(kind) + " stored at byte " + std::to_string(at) +
                           " of \"" + path + "\" is damaged and was left out.\n"),
                  std::string::npos)
            << out;
    EXPECT_NE(out.find("Only part of \"" + path + "\" could be read.\n"), std::string::npos);
}

// Grid counts in a file are bounded to 1 .. 10,000: a forged viewport with
// 3,000,000 sections (which asked for gigabytes of grid lines) and a named
// plane with counts of 0 and 20,000 get the new viewport's 70 and 5.
TEST(ModelFile, GridCountsFromTheFileBounded) {
    Session s;
    const std::string path = s.Path("grid.3dm");
    auto cplane = [](FILE* f, int32_t sections, int32_t major) {
        HR_ChunkHeader h;
        HR_BeginWriteChunk(TCODE_CPLANE_RECORD, 0, &h, f);
        for (double d : {0., 0., 0., 1., 0., 0., 0., 1., 0., 1.0}) HR_WriteDouble(d, &h);
        HR_WriteInt(sections, &h);
        HR_WriteInt(major, &h);
        HR_EndWriteChunk(&h);
    };
    zktest::WriteChunkFile(path, [&](FILE* f) {
        HR_ChunkHeader named, vp;
        HR_BeginWriteChunk(TCODE_NAMED_CPLANE, 0, &named, f);
        zktest::StringChunk(f, TCODE_NAME, "Forged");
        cplane(f, 0, 20000);
        zktest::ShortChunk(f, TCODE_END_MARK, 0);
        HR_EndWriteChunk(&named);
        HR_BeginWriteChunk(TCODE_VIEWPORT, 0, &vp, f);
        zktest::StringChunk(f, TCODE_NAME, "Top");
        cplane(f, 3000000, -1);
        zktest::ShortChunk(f, TCODE_END_MARK, 0);
        HR_EndWriteChunk(&vp);
    });
    s.Type("Open " + path);
    s.Step([] {
        ASSERT_NE(FirstViewport, nullptr);
        EXPECT_EQ(FirstViewport->gridlines, 70);
        EXPECT_EQ(FirstViewport->gridmajor, 5);
        EXPECT_EQ(FirstViewport->numthinlines + FirstViewport->nummajorlines, 2 * 141);
        ASSERT_EQ(NamedCplaneList.count, 1);
        const auto* n = static_cast<NamedCplane*>(GetListItem(&NamedCplaneList, 0));
        EXPECT_EQ(n->cplane.sections, 70);
        EXPECT_EQ(n->cplane.major, 5);
    });
    s.Run();
}

namespace {

void WriteText(const std::string& path, const char* text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs(text, f);
    fclose(f);
}

// The names in a folder that a save's temporaries have.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".zk-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save of path in a child process killed by the file size limit after
// its first bytes, as a save cut off by a crash: its temporary stays.
void KilledSave(const std::string& path)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        rlimit l;
        getrlimit(RLIMIT_FSIZE, &l);
        l.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &l);
        WriteModelFile(path.c_str(), 0);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

}  // namespace

// A save that cannot make its file says why, names the file and leaves it
// as it was.
TEST(ModelFile, FailedSaveGivesTheReason) {
    Session s;
    const std::string blocked = s.Path("blocked");
    WriteText(blocked, "a file, not a folder");
    struct Case {
        std::string path, reason;
    };
    std::vector<Case> cases = {
        {s.Path("missing/a.3dm"), "No such file or directory"},
        {blocked + "/a.3dm", "Not a directory"},
    };
    const std::string locked = s.Path("locked");
    std::filesystem::create_directory(locked);
    WriteText(locked + "/a.3dm", "the old file");
    chmod(locked.c_str(), 0555);
    if (geteuid() != 0) cases.push_back({locked + "/a.3dm", "Permission denied"});
    s.Type("New");
    s.Step([&] {
        MakeThreeViewports();
        for (const Case& c : cases) {
            ZkAutoTakeConsoleOutput();
            EXPECT_EQ(WriteModelFile(c.path.c_str(), 0), 0);
            EXPECT_EQ(std::string(ZkAutoTakeConsoleOutput()),
                      "Unable to write \"" + c.path + "\"; the file was not changed. " + c.reason +
                          ".\n");
        }
    });
    s.Run();
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(zktest::ReadFile(locked + "/a.3dm"), "the old file");
}

// A name of 255 bytes (the longest a folder holds) is saved and read back.
// A save killed while writing leaves its temporary, which the next save of
// the same file removes; a temporary of another file, and one that a
// running save holds, stay.
TEST(ModelFile, LongNamesAndTemporariesOfKilledSaves) {
    Session s;
    const std::string longest = s.Path((std::string(251, 'n') + ".3dm").c_str());
    const std::string a = s.Path("a.3dm"), b = s.Path("b.3dm");
    s.Type("New");
    s.Step([&] {
        MakeThreeViewports();
        ASSERT_EQ(WriteModelFile(longest.c_str(), 0), 1);
        ASSERT_EQ(ReadModelFile(longest.c_str(), 1), 1);

        KilledSave(a);
        const std::vector<std::string> of_a = Temporaries(s.dir.path);
        ASSERT_EQ(of_a.size(), 1u);
        KilledSave(b);
        std::vector<std::string> both = Temporaries(s.dir.path);
        ASSERT_EQ(both.size(), 2u);
        const std::string of_b = both[0] == of_a[0] ? both[1] : both[0];
        // A temporary of a's that a running save holds.
        std::string held = of_a[0];
        held.replace(held.size() - 6, 6, "RUNNIN");
        const int fd = open(s.Path(held.c_str()).c_str(), O_CREAT | O_RDWR, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);

        ASSERT_EQ(WriteModelFile(a.c_str(), 0), 1);
        EXPECT_EQ(Temporaries(s.dir.path), (std::vector<std::string>{std::min(held, of_b),
                                                                     std::max(held, of_b)}));
        close(fd);
        ASSERT_EQ(WriteModelFile(a.c_str(), 0), 1);
        EXPECT_EQ(Temporaries(s.dir.path), std::vector<std::string>{of_b});
        ASSERT_EQ(WriteModelFile(b.c_str(), 0), 1);
        EXPECT_TRUE(Temporaries(s.dir.path).empty());
    });
    s.Run();
}

// A document opened through a symbolic link (relative, and through a
// second link) is saved into the file the links name; the links stay.
// Links that name each other in a ring are refused with the reason.
TEST(ModelFile, SaveThroughSymbolicLinks) {
    Session s;
    const std::string real = s.Path("data/real.3dm"), link = s.Path("link.3dm"),
                      outer = s.Path("outer.3dm"), ring = s.Path("ring.3dm");
    std::filesystem::create_directory(s.Path("data"));
    std::filesystem::create_symlink("data/real.3dm", link);
    std::filesystem::create_symlink(link, outer);
    std::filesystem::create_symlink("ring2.3dm", ring);
    std::filesystem::create_symlink("ring.3dm", s.Path("ring2.3dm"));
    s.Type("New");
    s.Step([&] {
        MakeThreeViewports();
        ASSERT_EQ(WriteModelFile(real.c_str(), 0), 1);
    });
    s.Type("Open " + outer);
    s.Step([&] {
        CreateLayer("Added");
        DocumentModified = 1;
    });
    s.Type("Save");
    s.Step([&] {
        EXPECT_TRUE(std::filesystem::is_symlink(outer));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_NE(zktest::ReadFile(real).find("Added"), std::string::npos);
        EXPECT_EQ(DocumentModified, 0);
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(WriteModelFile(ring.c_str(), 0), 0);
        EXPECT_EQ(std::string(ZkAutoTakeConsoleOutput()),
                  "Unable to write \"" + ring +
                      "\"; the file was not changed. Too many levels of symbolic links.\n");
        EXPECT_TRUE(std::filesystem::is_symlink(ring));
    });
    s.Run();
    EXPECT_TRUE(Temporaries(s.dir.path).empty());
    EXPECT_TRUE(Temporaries(s.Path("data")).empty());
}

// A typed path longer than the console's line is refused, not cut to a
// shorter name (each of four shifts of a name made of ".3dm" would leave
// a name ending in ".3dm" at some cut); a name with 8-bit characters is
// saved as typed.
TEST(ModelFile, TypedPathsAreSavedAsTypedOrNotAtAll) {
    Session s;
    const std::string umlaut = s.Path("M\xc3\xbcller.3dm");
    s.Type("New");
    for (int pad = 0; pad < 4; pad++) {
        std::string path = s.Path(std::string(size_t(pad), 'p').c_str());
        while (path.size() + 4 <= 298) path += ".3dm";
        s.Type("SaveAs " + path);
    }
    s.Type("SaveAs " + umlaut);
    s.Step([&] { EXPECT_EQ(DocumentName, umlaut); });
    const std::string out = s.Run();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(s.dir.path))
        if (entry.path().filename().string().find(".3dm") != std::string::npos)
            files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"M\xc3\xbcller.3dm"});
    size_t refusals = 0;
    for (size_t at = 0; (at = out.find("longer than the console holds", at)) != std::string::npos;
         at++)
        refusals++;
    EXPECT_EQ(refusals, 4u) << out;
}

}  // namespace modelfile_test

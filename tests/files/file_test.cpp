// The document commands typed as a user types them: files of unknown kinds
// and missing files, the save-changes question, Save and SaveAs with the
// title, Merge with its layers, an Import that reads nothing, the recent
// files in the settings file and in the File menu.
#include <fstream>
#include <iterator>

#include "app/app_fixture.h"
#include "files_fixture.h"
#include "kernel/nk.h"

namespace file_test {

using zktest::Session;

namespace {

Header* AddBareObject(int layer)
{
    static int bare_class = -1;
    if (bare_class < 0 || bare_class >= ClassCount) bare_class = zktest::RegisterBareClass();
    Header* h = static_cast<Header*>(calloc(1, sizeof(Header)));
    h->class_index = int16_t(bare_class);
    h->layer = layer;
    HookupHeader(h);
    return h;
}

bool Has(const std::string& out, const std::string& text)
{
    return out.find(text) != std::string::npos;
}

}  // namespace

TEST(DocumentCommands, UnknownAndMissingFiles) {
    Session s;
    const std::string obj = s.Path("x.obj"), bare = s.Path("noext");
    for (const std::string& p : {obj, bare}) fclose(fopen(p.c_str(), "wb"));
    std::string titles;
    auto title = [&] { titles += zktest::WindowTitle(MainWindow) + "|"; };
    s.Type("SaveAs " + s.Path("named.3dm"));
    s.Type("Open " + obj);
    s.Step(title);
    s.Type("SaveAs " + s.Path("named.3dm"));
    s.Type("Open " + bare);
    s.Step(title);
    s.Type("SaveAs " + s.Path("a.xyz"));
    s.Type("SaveAs " + s.Path("a.dwg"));
    s.Type("Open " + s.Path("missing.3dm"));
    s.Type("Open " + s.dir.path);
    s.Type("Merge " + s.Path("missing.3dm"));
    s.Type("Merge " + obj);
    const std::string out = s.Run();
    EXPECT_EQ(titles, "Zelkora Beta 12-9-96 - Untitled.3dm|Zelkora Beta 12-9-96 - Untitled.3dm|");
    const char* expected[] = {
        "Unknown file extension. Unable to read that file.\n",
        "Unknown file extension - unable to write file.\n",
        "File Error - Invalid filename in OpenFile - Aborting Open\n",
        "File Error - Invalid filename in Merge.\n",
    };
    for (const char* text : expected) EXPECT_TRUE(Has(out, text)) << text << " in\n" << out;
    size_t n = 0;
    for (size_t at = 0; (at = out.find("Unknown file extension", at)) != std::string::npos; at++) n++;
    EXPECT_EQ(n, 5u);  // two Opens, two SaveAs, one Merge
    EXPECT_EQ(zktest::ReadFile(s.Path("a.xyz")), "");
}

// An Import that brings in no object says so, whatever the format and
// whether the file was empty, garbage or only of things the reader passes
// over; a file that gives something still passes over the rest unsaid.
TEST(DocumentCommands, ImportThatReadsNothingSaysSo) {
    Session s;
    const std::string unknown_only =
        "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n0\n20\n0\n30\n0\n40\n1\n0\nENDSEC\n0\nEOF\n";
    const std::string circle_and_line =
        "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n10\n0\n20\n0\n30\n0\n40\n1\n"
        "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* name;
        std::string text;
        bool reads_something;
    } cases[] = {
        {"empty.dxf", "", false},
        {"garbage.dxf", "not a\ndrawing at all\n", false},
        {"unknown.dxf", unknown_only, false},
        {"empty.3ds", "", false},
        {"garbage.3ds", std::string("MM\x06\0\0\0junk", 10), false},
        {"empty.raw", "", false},
        {"garbage.raw", "no triangles\n1 2 3\n", false},
        {"mixed.dxf", circle_and_line, true},
        {"one.raw", "0 0 0 1 0 0 0 1 0\n", true},
    };
    std::vector<std::string> outputs;
    std::vector<int> added;
    for (const auto& c : cases) {
        std::ofstream(s.Path(c.name), std::ios::binary) << c.text;
        s.Step([&outputs] { ZkAutoTakeConsoleOutput(); });
        s.Type("Import " + s.Path(c.name));
        s.Step([&outputs, &added] {
            outputs.push_back(ZkAutoTakeConsoleOutput());
            int n = 0;
            for (Header* h = FirstHeader; h; h = h->next) n++;
            added.push_back(n);
            FreeAllHeaders();
        });
    }
    s.Run();
    ASSERT_EQ(outputs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        const std::string said = "No objects were read from " + s.Path(cases[i].name) + ".\n";
        EXPECT_EQ(Has(outputs[i], said), !cases[i].reads_something) << cases[i].name << ":\n" << outputs[i];
        EXPECT_EQ(added[i] > 0, cases[i].reads_something) << cases[i].name;
    }
}

// New and Open of a changed document ask first; Cancel, or Yes with a save
// that does not happen, leave the document as it was.
TEST(DocumentCommands, SaveChangesQuestion) {
    Session s;
    int objects = -1;
    auto count = [&] {
        objects = 0;
        for (Header* h = FirstHeader; h; h = h->next) objects++;
    };
    s.Step([] {
        DocumentModified = 1;  // changed, but nothing in the scene: no question
    });
    s.Type("New");
    s.Step([] {
        EXPECT_EQ(ZkAutoMessageBoxCount(), 0);
        AddBareObject(0);
        DocumentModified = 1;
    });
    ZkAutoAnswer("messagebox", "Cancel");
    s.Type("New");
    ZkAutoAnswer("messagebox", "Yes");
    ZkAutoAnswer("file", "");
    s.Type("New");
    s.Step(count);
    int kept = -1;
    s.Step([&] { kept = objects; });
    ZkAutoAnswer("messagebox", "No");
    s.Type("New");
    s.Step(count);
    s.Run();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(objects, 0);
    ASSERT_EQ(ZkAutoMessageBoxCount(), 3);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Zelkora");
    EXPECT_STREQ(ZkAutoMessageBoxText(0),
                 "Untitled.3dm\nThis model has changed.\nSave current changes?");
}

// Save of an untitled document asks for a name and takes it; SaveAs to a
// model file renames the document; both clear the changed flag.
TEST(DocumentCommands, SaveAndSaveAs) {
    Session s;
    const std::string a = s.Path("a.3dm"), b = s.Path("b.3dm");
    s.Step([] { DocumentModified = 1; });
    ZkAutoAnswer("file", a.c_str());
    s.Type("Save");
    std::string name_after_save;
    int modified = -1;
    s.Step([&] {
        name_after_save = DocumentName;
        modified = DocumentModified;
        CreateLayer("Second");
    });
    s.Type("Save");  // titled: no dialog
    s.Type("SaveAs " + b);
    std::string title;
    s.Step([&] { title = zktest::WindowTitle(MainWindow); });
    s.Run();
    EXPECT_EQ(name_after_save, a);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(title, "Zelkora Beta 12-9-96 - " + b);
    EXPECT_NE(zktest::BodyOf(a).find("Second"), std::string::npos);
    EXPECT_EQ(zktest::BodyOf(a), zktest::BodyOf(b));
    EXPECT_EQ(ZkAutoPendingAnswers("file"), 0);
}

// Merge keeps the document's layers, adds the file's new ones, skips its
// viewports and current layer, and keeps the document's name.
TEST(DocumentCommands, MergeLayersByName) {
    Session s;
    const std::string file = s.Path("walls.3dm"), doc = s.Path("doc.3dm");
    zktest::WriteChunkFile(file, [](FILE* f) {
        zktest::ShortChunk(f, TCODE_CURRENT_LAYER, 1);
        for (const char* name : {"Default", "Walls"}) {
            HR_ChunkHeader h;
            HR_BeginWriteChunk(TCODE_LAYER, 0, &h, f);
            zktest::StringChunk(f, TCODE_LAYER_NAME, name);
            zktest::ShortChunk(f, TCODE_END_MARK, 0);
            HR_EndWriteChunk(&h);
        }
        HR_ChunkHeader vp;
        HR_BeginWriteChunk(TCODE_VIEWPORT, 0, &vp, f);
        zktest::ShortChunk(f, TCODE_END_MARK, 0);
        HR_EndWriteChunk(&vp);
    });
    s.Type("SaveAs " + doc);
    std::string layers;
    int viewports = -1;
    s.Step([&] {
        snprintf(zktest::LayerAt(0)->name, 256, "default");
        CreateLayer("Roof");
        CurrentLayer = 1;
        viewports = CountViewports();
    });
    s.Type("Import " + file);
    s.Step([&] {
        for (int i = 0; i < Layers.count; i++) layers += std::string(zktest::LayerAt(i)->name) + " ";
        EXPECT_EQ(CurrentLayer, 1);
        EXPECT_EQ(CountViewports(), viewports);
        EXPECT_EQ(doc, DocumentName);
        EXPECT_EQ(MergeInProgress, 1);
        // Objects read from the merged file came on the layers after the
        // old ones (2 and 3): they move with their layers.
        Header* on_default = AddBareObject(2);
        Header* on_walls = AddBareObject(3);
        Header* old = AddBareObject(1);
        const int old_count = Layers.count;
        CreateLayer("DEFAULT");
        CreateLayer("Walls");
        on_default->layer = old_count;
        on_walls->layer = old_count + 1;
        MergeLayers(old_count);
        EXPECT_EQ(Layers.count, 3);
        EXPECT_EQ(on_default->layer, 0);
        EXPECT_EQ(on_walls->layer, 2);
        EXPECT_EQ(old->layer, 1);
        FreeAllHeaders();
    });
    s.Run();
    EXPECT_EQ(layers, "default Roof Walls ");
}

// Recent files through a whole session: Max 3 keeps the three newest, a
// path used again moves to the front; the keys are written at exit.
TEST(DocumentCommands, RecentFilesInTheSettingsFile) {
    zktest::TempDir dir;
    const std::string ini = dir.path + "/Zelko.ini";
    auto run = [&](const std::string& settings, const std::string& script) {
        FILE* f = fopen(ini.c_str(), "w");
        fputs(settings.c_str(), f);
        fclose(f);
        int rc = -1;
        zktest::RunProgram(script, dir.path, "", &rc);
        EXPECT_EQ(rc, 0);
        return zktest::ReadFile(ini);
    };
    std::string script;
    for (const char* name : {"a", "b", "c", "d", "a"})
        script += "SaveAs " + dir.path + "/" + name + ".3dm\n";
    std::string text = run("[RecentFiles]\nMax=3\n", script);
    const std::string keys = "1=" + dir.path + "/a.3dm\n2=" + dir.path + "/d.3dm\n3=" +
                             dir.path + "/c.3dm\n";
    EXPECT_NE(text.find(keys), std::string::npos) << text;
    EXPECT_EQ(text.find("4="), std::string::npos) << text;

    // An entry holding a double quote is skipped; a negative Max counts as 0
    // and clears the list.
    text = run("[RecentFiles]\nMax=5\n1=" + dir.path + "/q\"x.3dm\n2=" + dir.path + "/b.3dm\n",
               "");
    EXPECT_NE(text.find("1=" + dir.path + "/b.3dm\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("q\""), std::string::npos) << text;
    text = run("[RecentFiles]\nMax=-2\n1=" + dir.path + "/b.3dm\n", "SaveAs " + dir.path + "/e.3dm\n");
    EXPECT_EQ(text.find("1="), std::string::npos) << text;
}

// The File popup lists the recent files after Exit with their access keys;
// the items queue Open with the quoted path, those beyond the eleventh
// nothing.
TEST(DocumentCommands, RecentFilesInTheFileMenu) {
    Session s;
    std::vector<std::string> labels;
    std::string queued, beyond;
    s.Step([&] {
        RecentFileMax = RecentFileMenuCount = 12;
        for (int i = 12; i >= 1; i--) {
            char path[64];
            snprintf(path, sizeof path, "/models/m%d.3dm", i);
            AddRecentFile(path);
        }
        HMENU popup = GetSubMenu(GetMenu(MainWindow), 0);
        AppendMenu(popup, MF_STRING, 555, "stale");
        InitMenuPopup(popup, 0, 0);
        InitMenuPopup(popup, 0, 0);  // built again, not appended twice
        int exit_at = 0;
        while (exit_at < GetMenuItemCount(popup) && GetMenuItemID(popup, exit_at) != 109) exit_at++;
        for (int i = exit_at + 1; i < GetMenuItemCount(popup); i++) {
            char text[400] = "";
            GetMenuString(popup, UINT(i), text, sizeof text, MF_BYPOSITION);
            labels.push_back(std::to_string(GetMenuItemID(popup, i)) + " " + text);
        }
        MenuCommand(131);
        beyond = PendingCommandText();
        MenuCommand(121);
        queued = PendingCommandText();
    });
    const std::string out = s.Run();
    ASSERT_EQ(labels.size(), 13u);
    EXPECT_EQ(labels[1], "120 &1 /models/m1.3dm");
    EXPECT_EQ(labels[9], "128 &9 /models/m9.3dm");
    EXPECT_EQ(labels[10], "129 1&0 /models/m10.3dm");
    EXPECT_EQ(labels[12], "131 12 /models/m12.3dm");
    EXPECT_EQ(beyond, "");
    EXPECT_NE(queued.find("Open \"/models/m2.3dm\""), std::string::npos) << queued;
    // It runs as the Open command with the quoted path.
    EXPECT_TRUE(Has(out, "File Error - Invalid filename in OpenFile - Aborting Open\n")) << out;
}

// Parts of a kernel object counted depth first: the splines of a curve in
// ring order.
TEST(DocumentCommands, SubObjectsOfACurve) {
    nk_init();
    NK_CURVE* crv = static_cast<NK_CURVE*>(nk_new(NK_CURVE_ID));
    ASSERT_TRUE(crv);
    NK_SPLINE* bs[3];
    for (NK_SPLINE*& s : bs) {
        s = nk_bs_bez_bld(3, NK_BEZIER, 1, 0, 0);
        ASSERT_TRUE(s);
    }
    for (int i = 0; i < 3; i++) {
        bs[i]->next = bs[(i + 1) % 3];
        bs[i]->prev = bs[(i + 2) % 3];
    }
    crv->bs0 = bs[0];
    crv->nbs = 3;
    crv->dim = 3;
    EXPECT_EQ(FindSubObjectIndex(crv, bs[2]), 2);
    EXPECT_EQ(FindSubObjectIndex(crv, crv), -1);
    EXPECT_EQ(FindSubObject(crv, NK_SPLINE_ID, 1), bs[1]);
    EXPECT_EQ(FindSubObject(crv, NK_SPLINE_ID, 3), nullptr);
    EXPECT_EQ(FindSubObject(crv, NK_SPLINE_ID, -1), nullptr);
    EXPECT_EQ(FindSubObject(crv, NK_FACE_ID, 0), nullptr);
    void* ob = crv;
    nk_free(&ob);
}

// SaveAs through its dialog: a name without extension takes the chosen
// filter's; an existing file of that name must be confirmed, and No shows
// the dialog again.
TEST(DocumentCommands, SaveAsDialogAddsTheFiltersExtension) {
    Session s;
    const std::string part = s.Path("part");
    fclose(fopen((part + ".obj").c_str(), "wb"));
    ZkAutoAnswer("file", (part + " | 3").c_str());
    ZkAutoAnswer("messagebox", "No");
    ZkAutoAnswer("file", (part + ".3dm").c_str());
    s.Type("SaveAs");
    s.Run();
    ASSERT_GE(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Save As");
    EXPECT_EQ(std::string(ZkAutoMessageBoxText(0)),
              part + ".obj already exists.\nDo you want to replace it?");
    EXPECT_NE(zktest::BodyOf(part + ".3dm"), "");
    EXPECT_EQ(zktest::ReadFile(part + ".obj"), "");
    EXPECT_EQ(ZkAutoPendingAnswers("file"), 0);
}

}  // namespace file_test

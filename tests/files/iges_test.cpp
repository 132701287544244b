// IGES import and export run in the program: the flavour settings, the
// file of an empty export, the import journal and its name, and failures
// that must leave no partial files behind.
#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "files_fixture.h"
#include "kernel/nk.h"
#include "tests/hr/iges_text.h"

namespace iges_test {

using zktest::Session;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

bool Has(const std::string& out, const std::string& text)
{
    return out.find(text) != std::string::npos;
}

std::vector<std::string> FolderNames(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' && std::string(e->d_name) != "Zelko.ini")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(IGESFiles, EmptyExportWithAFlavour)
{
    Session s;
    WriteText(s.Path("Zelko.ini"), "[IGES]\nCurrent=Mine\n[Mine]\nEOL=cr\nFace=510\n");
    const std::string path = s.Path("empty.igs");
    int exported = -1, imported = -1;
    s.Step([&] {
        exported = ExportIGES(path.c_str(), 1);
        imported = ImportIGES(path.c_str());
    });
    const std::string out = s.Run();
    EXPECT_EQ(exported, 1);
    // The project's reader wants a D section after the G section.
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(Has(out, "Reading IGES file " + path + "\nUnable to read IGES file " + path +
                             "\n"))
        << out;
    const std::string text = zktest::ReadFile(path);
    ASSERT_EQ(text.size() % 81, 0u);
    const size_t n = text.size() / 81;
    ASSERT_EQ(n, 21u);
    for (size_t i = 0; i < n; i++) {
        EXPECT_EQ(text[i * 81 + 80], '\r') << i;
        EXPECT_EQ(text[i * 81 + 72], i < 8 ? 'S' : i < 20 ? 'G' : 'T') << i;
    }
    EXPECT_EQ(text.substr(20 * 81, 32), "S0000008G0000012D0000000P0000000");
    EXPECT_TRUE(Has(text, "23HZelkora ( Dec  4 1996 ),")) << text;
    EXPECT_TRUE(Has(text, "13HNot specified,")) << text;
    EXPECT_TRUE(Has(text, "1.0D0,10,2HCM,1,0.0254D0,")) << text;
    // Only the file is left: no temporary file.
    const std::vector<std::string> names = {"empty.igs"};
    EXPECT_EQ(FolderNames(s.dir.path), names);
}

TEST(IGESFiles, ImportJournal)
{
    Session s;
    WriteText(s.Path("Zelko.ini"), "[IGES]\nCreateImportLog=y\n");
    iges_test::File file;
    file.entities.push_back({124, 0, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;"});
    const std::string path = s.Path("part.igs"), log = s.Path("part.log");
    const std::string logfile = s.Path("notes.log");
    WriteText(path, file.Text());
    WriteText(logfile, file.Text());
    int imported = -1, from_log = -1;
    s.Step([&] {
        imported = ImportIGES(path.c_str());
        from_log = ImportIGES(logfile.c_str());
    });
    const std::string out = s.Run();
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(from_log, 1);
    // The line comes in; the transform is no geometry of its own.
    EXPECT_TRUE(Has(out, "Imported 1 entities from IGES file " + path + ".\n")) << out;
    EXPECT_TRUE(Has(out, "The import journal would overwrite " + logfile +
                             "; no journal written.\n"))
        << out;
    EXPECT_EQ(zktest::ReadFile(logfile), file.Text());
    const std::string journal = zktest::ReadFile(log);
    const std::string head = "Zelko IGES import journal (build date: Dec  4 1996)\n" +
                             std::string(78, '=') + "\nIGES File: " + path + "\nTime: ";
    EXPECT_EQ(journal.substr(0, head.size()), head);
    for (const char* text :
         {"Start Section:\ntest file    ", "    \n=====", "Global Section:\nSoftware that created the model",
          "  Sender's File Name:     part.igs\n",
          "Directory Entries (sorted):\nEnt. Name  Blank Ent. use Subordinate Level Color  "
          "Type Form Hierarchy DEptr Xfrm Label   Subscr\n",
          "Line         On  Geometry Independent     0 None    110    0 Top Down      1    0 ",
          "Transform    On  Geometry Independent     0 None    124    0 Top Down      3    0 "})
        EXPECT_TRUE(Has(journal, text)) << text << " in\n" << journal;
}

TEST(IGESFiles, ExportWritesTheSceneAndRefusesLongPaths)
{
    Session s;
    const std::string path = s.Path("model.igs");
    const std::string long_path = s.Path(std::string(1100, 'x').c_str()) + ".igs";
    int exported = -1, too_long = -1, import_long = -1, imported = -1;
    s.Step([&] {
        double cv[] = {0, 0, 0, 1, 1, 0};
        double knot[] = {0, 1};
        const HR_Nurb line = {3, 0, 2, 2, cv, knot};
        ASSERT_EQ(AddNurbToScene(&line), 1);
        exported = ExportIGES(path.c_str(), 0);
        too_long = ExportIGES(long_path.c_str(), 0);
        import_long = ImportIGES(long_path.c_str());
        imported = ImportIGES(path.c_str());
    });
    const std::string out = s.Run();
    EXPECT_EQ(exported, 1);
    EXPECT_TRUE(Has(zktest::ReadFile(path), "126,1,1,")) << zktest::ReadFile(path);
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(Has(out, "Imported 1 entities from IGES file " + path + ".\n")) << out;
    EXPECT_EQ(too_long, 0);
    EXPECT_EQ(import_long, 0);
    EXPECT_TRUE(Has(out, "The file name is longer than 1023 characters; the IGES file was not "
                         "used.\n"))
        << out;
    // Only the file written is left: no temporary file.
    EXPECT_EQ(FolderNames(s.dir.path), std::vector<std::string>{"model.igs"});
}

// A shell written as a solid assembly (the flavour's Shell=184) comes back
// in: the assembly is marked as a definition and its faces as dependent,
// so the import takes the assembly itself, and through it the six faces.
TEST(IGESFiles, ShellWrittenAsAnAssemblyComesBack)
{
    Session s;
    WriteText(s.Path("Zelko.ini"), "[IGES]\nCurrent=Mine\n[Mine]\nShell=184\n");
    const std::string path = s.Path("box.igs");
    int exported = -1, imported = -1;
    s.Step([&] {
        const double O[3] = {0, 0, 0}, V[3] = {1, 2, 3};
        NK_SHELL* box = nullptr;
        ASSERT_EQ(nk_box_corner(O, V, &box), 0);
        ASSERT_EQ(AddToScene(box), 1);
        exported = ExportIGES(path.c_str(), 0);
        imported = ImportIGES(path.c_str());
    });
    const std::string out = s.Run();
    EXPECT_EQ(exported, 1);
    const std::string text = zktest::ReadFile(path);
    EXPECT_TRUE(Has(text, "184,6,")) << text;
    EXPECT_EQ(imported, 1);
    EXPECT_TRUE(Has(out, "Imported 6 entities from IGES file " + path + ".\n")) << out;
}

}  // namespace iges_test

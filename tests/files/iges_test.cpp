// IGES import and export run in the program: the flavour settings, the
// file of an empty export, the import journal and its name, and failures
// that must leave no partial files behind.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "files_fixture.h"
#include "kernel/nk.h"
#include "tests/hr/iges_text.h"

namespace iges_test {

using zktest::Session;

namespace {

using zktest::WriteText;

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

namespace {

// The start of the record of section letter `section` and sequence number
// seq (columns 73 and 74-80), npos when there is none.
size_t Record(const std::string& text, char section, int seq)
{
    for (size_t at = 0; at + 80 <= text.size();) {
        if (text[at + 72] == section && std::atoi(text.substr(at + 73, 7).c_str()) == seq)
            return at;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return std::string::npos;
}

}  // namespace

// The program's own export of a cylinder with one character pair changed:
// the first piece of the first composite (a 2-D parameter-space curve, use
// 05) marked as model geometry (use 00). Its 3-D spline was chained with
// the 2-D ones and read and written beyond their points; now the piece
// takes the composite's dimension and the cylinder comes back whole.
TEST(IGESFiles, CompositeWithAPieceOfAnotherUseComesBack)
{
    Session s;
    const std::string path = s.Path("cylinder.igs");
    s.Type("Cylinder");
    s.Type("0,0,0");
    s.Type("5");
    s.Type("0,0,10");
    std::string out;
    s.Step([&] {
        ASSERT_EQ(ExportIGES(path.c_str(), 0), 1);
        std::string text = zktest::ReadFile(path);
        // The first composite's entry, its parameters "102,count,first,...",
        // and the entry of its first piece.
        size_t composite = std::string::npos;
        for (int de = 1; composite == std::string::npos; de += 2) {
            const size_t at = Record(text, 'D', de);
            ASSERT_NE(at, std::string::npos);
            if (std::atoi(text.substr(at, 8).c_str()) == 102)
                composite = at;
        }
        const size_t params =
            Record(text, 'P', std::atoi(text.substr(composite + 8, 8).c_str()));
        ASSERT_EQ(text.substr(params, 4), "102,");
        const int first = std::atoi(text.c_str() + text.find(',', params + 4) + 1);
        const size_t line = Record(text, 'D', first);
        ASSERT_NE(line, std::string::npos);
        ASSERT_EQ(text.substr(line + 68, 2), "05");
        text.replace(line + 68, 2, "00");
        WriteText(path, text);
        FreeAllHeaders();
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(ImportIGES(path.c_str()), 1);
        out = ZkAutoTakeConsoleOutput();
        int objects = 0;
        for (Header* h = FirstHeader; h; h = h->next) {
            void* ob = GetHeaderNkObject(h);
            ASSERT_NE(ob, nullptr);
            EXPECT_EQ(nk_check(ob), 0);
            ++objects;
        }
        EXPECT_EQ(objects, 3);
    });
    ZkAutoAnswer("messagebox", "n");
    s.Run();
    EXPECT_TRUE(Has(out, "Imported 3 entities from IGES file " + path + ".\n")) << out;
}

// Groups naming the group below ten times, six levels over one line: the
// members converted over the whole file stop at the budget with a message.
TEST(IGESFiles, NestedGroupsStopAtTheBudget)
{
    Session s;
    File file;
    file.entities = {{110, 0, "110,0.,0.,0.,1.,0.,0.;"}};
    for (int k = 1; k <= 6; k++) {
        std::string params = "402,10";
        for (int i = 0; i < 10; i++)
            params += "," + std::to_string(2 * k - 1);
        file.entities.push_back({402, 1, params + ";"});
    }
    const std::string path = s.Path("nested.igs");
    WriteText(path, file.Text());
    std::string out;
    int objects = 0;
    s.Step([&] {
        IgesImportMemberBudget = 3000;
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(ImportIGES(path.c_str()), 1);
        IgesImportMemberBudget = 0;
        out = ZkAutoTakeConsoleOutput();
        for (Header* h = FirstHeader; h; h = h->next)
            ++objects;
    });
    ZkAutoAnswer("messagebox", "n");
    s.Run();
    EXPECT_TRUE(Has(out, "The groups and subfigures of " + path +
                             " give more than 3000 objects; the import stopped there.\n"))
        << out;
    // The line itself, the ten of the first group, then lines of the deeper
    // groups up to the budget.
    EXPECT_GT(objects, 2000);
    EXPECT_LE(objects, 3000);
    EXPECT_TRUE(Has(out, "Imported " + std::to_string(objects) + " entities")) << out;
}

}  // namespace iges_test

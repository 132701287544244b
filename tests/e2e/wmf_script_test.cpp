// Metafiles and printouts typed into the program: "WMF" of the Top view
// with a line, the annotation font asked for once, "SetWMFRes" refusing a
// sheet too large for the format, a cancelled save leaving no temporary
// file; "Print" of the three-viewport layout through the file printer,
// read back with Ghostscript.
#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/ps_pages.h"
#include "support/script.h"
#include "support/support.h"
#include "support/wmf_read.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace wmf_script_test {

using zktest::In;
using zktest::T;

namespace {

std::string Folder;  // the test's own folder for written files

struct Seen {
    int width = 0, height = 0;  // the active viewport when the file was written
    COLORREF layer = 0;
};

void TopActive(void*)
{
    Viewport* vp = zktest::ViewportNamed("Top");
    ASSERT_NE(vp, nullptr);
    SetActiveViewport(vp);
}

void Look(void* ctx)
{
    Seen* s = static_cast<Seen*>(ctx);
    s->width = ActiveViewport ? ActiveViewport->width : 0;
    s->height = ActiveViewport ? ActiveViewport->height : 0;
    const LayerRecord* l = (const LayerRecord*)GetListItem(&Layers, 0);
    s->layer = RGB(l->red, l->green, l->blue);
}

void AnswerFile(void* name)
{
    ZkAutoAnswer("file", (Folder + "/" + static_cast<const char*>(name)).c_str());
}

void CancelFile(void*)
{
    ZkAutoAnswer("file", "");
}

void HideLayer0(void*)
{
    ((LayerRecord*)GetListItem(&Layers, 0))->visible = 0;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// The extents the sheet gives a viewport of w x h pixels.
void Extents(int w, int h, double sw, double sh, int dpi, int* ext)
{
    const double a = double(w) / h;
    if (sw / sh > a) {
        ext[1] = int(std::lround(sh * dpi));
        ext[0] = int(std::lround(a * sh * dpi));
    } else {
        ext[0] = int(std::lround(sw * dpi));
        ext[1] = int(std::lround(sw * dpi / a));
    }
}

// The script, then the model marked saved so that Exit asks nothing.
std::string Play(std::vector<zktest::Step> steps)
{
    steps.push_back(In([](void*) { DocumentModified = 0; }));
    return zktest::PlayScript(steps);
}

class WmfScript : public ::testing::Test {
protected:
    zktest::TempDir dir;
    void SetUp() override { Folder = dir.path; }
};

}  // namespace

// The Top view with the line (0,0,0)-(10,0,0): the header for the
// viewport's shape at 3.5 x 10 inches and 600 dpi, records adding up to
// the file, the window extent, one 5-wide pen in the layer's colour, and
// no font asked for without annotations.
TEST_F(WmfScript, TopViewWithALine)
{
    Seen seen;
    const std::string out = Play({T("Line"), T("0,0,0"), T("10,0,0"), In(TopActive),
                                                In(Look, &seen), In(AnswerFile, (void*)"top.wmf"),
                                                T("WMF")});
    const zktest::WmfFile w = zktest::ReadWmf(Folder + "/top.wmf");
    ASSERT_EQ(w.error, "") << out;
    ASSERT_TRUE(w.placeable);
    int ext[2];
    Extents(seen.width, seen.height, 3.5, 10, 600, ext);
    EXPECT_EQ(w.placeable_words[5], ext[0]);
    EXPECT_EQ(w.placeable_words[6], ext[1]);
    EXPECT_EQ(w.placeable_words[7], 600);
    uint16_t x = 0;
    for (uint16_t v : w.placeable_words) x ^= v;
    EXPECT_EQ(x, 0);
    int pens = 0, lines = 0;
    for (const zktest::WmfRecord& r : w.records) {
        if (r.function == 0x020C) {
            EXPECT_EQ(r.params, std::vector<uint16_t>({uint16_t(ext[1]), uint16_t(ext[0])}));
        }
        if (r.function == 0x02FA) {
            pens++;
            EXPECT_EQ(r.S(1), 5);
            EXPECT_EQ(r.Color(3), seen.layer);
        }
        if (r.function == 0x0213) lines++;
        EXPECT_NE(r.function, 0x02FB);
    }
    EXPECT_EQ(pens, 1);
    EXPECT_GE(lines, 1);
}

// An annotation dot asks for the font once (its height -(s x d / 720));
// the dot's text is drawn in white.
TEST_F(WmfScript, AnnotationAsksForTheFont)
{
    ZkAutoReset();
    const std::string out = Play(
        {T("AnnotateDot"), T("hi"), T("0,0,0"), In(TopActive), In(AnswerFile, (void*)"a.wmf"),
         In([](void*) { ZkAutoAnswer("font", "DejaVu Sans, 12"); }), T("WMF"),
         In(AnswerFile, (void*)"b.wmf"), T("WMF")});
    EXPECT_NE(out.find("Using font DejaVu Sans set for 600 dpi.\n"), std::string::npos) << out;
    for (const char* name : {"a.wmf", "b.wmf"}) {
        const zktest::WmfFile w = zktest::ReadWmf(Folder + "/" + name);
        ASSERT_EQ(w.error, "") << name << out;
        int fonts = 0, texts = 0;
        for (const zktest::WmfRecord& r : w.records) {
            if (r.function == 0x02FB && r.S(0) == -(120 * 600 / 720)) fonts++;
            if (r.function == 0x0521) {
                texts++;
                EXPECT_EQ(r.params[0], 2);
                EXPECT_EQ(r.params[1], 'h' | 'i' << 8);
            }
        }
        EXPECT_EQ(fonts, 1) << name;
        EXPECT_EQ(texts, 1) << name;
    }
}

// SetWMFRes asks again for a non-positive size and refuses a resolution
// whose drawing would not fit the header's 16-bit fields.
TEST_F(WmfScript, SetWMFResRefusesTooLargeAndWritesAtTheNewResolution)
{
    Seen seen;
    const std::string out = Play(
        {T("SetWMFRes"), T("-2"), T("4"), T("2"), T("10000"), T("300"), In(TopActive),
         In(Look, &seen), In(AnswerFile, (void*)"r.wmf"), T("WMF")});
    EXPECT_NE(out.find("The metafile would be too large; choose a smaller sheet or resolution.\n"),
              std::string::npos)
        << out;
    const zktest::WmfFile w = zktest::ReadWmf(Folder + "/r.wmf");
    ASSERT_EQ(w.error, "") << out;
    int ext[2];
    Extents(seen.width, seen.height, 4, 2, 300, ext);
    EXPECT_EQ(w.placeable_words[5], ext[0]);
    EXPECT_EQ(w.placeable_words[6], ext[1]);
    EXPECT_EQ(w.placeable_words[7], 300);
}

// A cancelled save dialog writes nothing and leaves no temporary file.
TEST_F(WmfScript, CancelledSaveLeavesNoTemporaryFile)
{
    zktest::TempDir tmp;
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", tmp.path.c_str(), 1);
    Play({T("Line"), T("0,0,0"), T("10,0,0"), In(CancelFile), T("QWMF")});
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    EXPECT_TRUE(FilesIn(tmp.path).empty());
}

namespace {

// Printing answers: the file, the resolution, the copies, all viewports.
struct PrintJob {
    const char* file;
    const char* dpi;
    const char* copies;
};
void AnswerPrint(void* ctx)
{
    const PrintJob* j = static_cast<const PrintJob*>(ctx);
    ZkAutoAnswer("dialog", ("file = " + Folder + "/" + j->file).c_str());
    ZkAutoAnswer("dialog", (std::string("dpi = ") + j->dpi).c_str());
    ZkAutoAnswer("dialog", (std::string("copies = ") + j->copies).c_str());
    ZkAutoAnswer("dialog", "1057 = 1");
    ZkAutoAnswer("dialog", "OK");
}

struct Area {
    double left, top, right, bottom;  // placement fractions
};
void Placements(void* ctx)
{
    std::vector<std::pair<std::string, Area>>* out = static_cast<std::vector<std::pair<std::string, Area>>*>(ctx);
    for (Viewport* v = FirstViewport; v; v = v->next) {
        char title[64];
        GetWindowText(v->hwnd, title, sizeof title);
        out->push_back({title, Area{v->left, v->top, v->right, v->bottom}});
    }
}

// Rows of the area (fractions of the page) where the pages differ.
std::vector<int> DifferingRows(const zktest::GreyPage& a, const zktest::GreyPage& b, const Area& r)
{
    std::vector<int> rows;
    const int x0 = int(r.left * a.width), x1 = int(r.right * a.width);
    const int y0 = int(r.top * a.height), y1 = int(r.bottom * a.height);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if ((a.At(x, y) < 128) != (b.At(x, y) < 128)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

}  // namespace

// All three viewports printed at 300 dpi with and without a line off the
// grid's lines and axes (which print black too): one
// letter page each; the pages differ in the Top and Front areas by one
// band of the 3-pixel pen and in the Perspective area; two copies make
// two pages; a hidden layer prints nothing.
TEST_F(WmfScript, PrintAllViewports)
{
    std::vector<std::pair<std::string, Area>> areas;
    PrintJob empty = {"empty.ps", "300", "1"}, line = {"line.ps", "300", "2"},
             hidden = {"hidden.ps", "300", "1"};
    const std::string out = Play(
        {In(Placements, &areas), In(AnswerPrint, &empty), T("Print"), T("Line"), T("0,0.5,0.5"),
         T("10,0.5,0.5"), In(AnswerPrint, &line), T("Print"), In(HideLayer0), In(AnswerPrint, &hidden),
         T("Print")});
    const std::vector<zktest::GreyPage> a = zktest::RenderPostScript(Folder + "/empty.ps", 300, Folder);
    const std::vector<zktest::GreyPage> b = zktest::RenderPostScript(Folder + "/line.ps", 300, Folder);
    const std::vector<zktest::GreyPage> c = zktest::RenderPostScript(Folder + "/hidden.ps", 300, Folder);
    ASSERT_EQ(a.size(), 1u) << out;
    ASSERT_EQ(b.size(), 2u) << out;
    ASSERT_EQ(c.size(), 1u) << out;
    EXPECT_EQ(a[0].width, 2550);
    EXPECT_EQ(a[0].height, 3300);
    EXPECT_EQ(b[0].pixels, b[1].pixels);
    EXPECT_EQ(a[0].pixels, c[0].pixels);
    ASSERT_EQ(areas.size(), 3u);
    for (const auto& [title, r] : areas) {
        const std::vector<int> rows = DifferingRows(a[0], b[0], r);
        if (title == "Perspective") {
            EXPECT_FALSE(rows.empty()) << title;
            continue;
        }
        ASSERT_FALSE(rows.empty()) << title;
        EXPECT_TRUE(rows.back() - rows.front() + 1 == 3 || rows.back() - rows.front() + 1 == 4)
            << title << " rows " << rows.front() << ".." << rows.back();
        EXPECT_EQ(int(rows.size()), rows.back() - rows.front() + 1) << title;  // one band
    }
}

// At 600 dpi the curve pen is 5 pixels (a line off the grid) and a Point's
// circle has half-size 9.
TEST_F(WmfScript, PrintAt600Dpi)
{
    std::vector<std::pair<std::string, Area>> areas;
    PrintJob empty = {"e.ps", "600", "1"}, line = {"l.ps", "600", "1"}, point = {"p.ps", "600", "1"};
    const std::string out = Play(
        {In(Placements, &areas), In(AnswerPrint, &empty), T("Print"), T("Line"), T("0,0.5,0.5"),
         T("10,0.5,0.5"), In(AnswerPrint, &line), T("Print"), T("Undo"), T("Point"), T("0,0,0"),
         In(AnswerPrint, &point), T("Print")});
    const auto e = zktest::RenderPostScript(Folder + "/e.ps", 600, Folder);
    const auto l = zktest::RenderPostScript(Folder + "/l.ps", 600, Folder);
    const auto p = zktest::RenderPostScript(Folder + "/p.ps", 600, Folder);
    ASSERT_EQ(e.size(), 1u) << out;
    ASSERT_EQ(l.size(), 1u) << out;
    ASSERT_EQ(p.size(), 1u) << out;
    EXPECT_EQ(e[0].width, 5100);
    Area top{};
    for (const auto& [title, r] : areas)
        if (title == "Top") top = r;
    const std::vector<int> rows = DifferingRows(e[0], l[0], top);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.back() - rows.front() + 1 == 5 || rows.back() - rows.front() + 1 == 6)
        << rows.front() << ".." << rows.back();
    // The point's circle: rows and columns of ink it adds in the Top area.
    const std::vector<int> prows = DifferingRows(e[0], p[0], top);
    ASSERT_FALSE(prows.empty());
    const int height = prows.back() - prows.front() + 1;
    EXPECT_GE(height, 19) << out;  // 2 x 9 + 1 pixels across, the pen's width around it
    EXPECT_LE(height, 19 + 4);
}

namespace {

// The solid [10, 12] x [0, 2] x [0, 2] less the box [11, 13] x [1, 3] x [1, 3].
void AddBooleanResult(void*)
{
    const double a[6] = {10, 0, 0, 2, 2, 2}, b[6] = {11, 1, 1, 2, 2, 2};
    void* first = nk_sh_box_solid(a, a + 3);
    void* second = nk_sh_box_solid(b, b + 3);
    void* result = nullptr;
    ASSERT_EQ(GI_ShellDifference(first, second, &result), 0);
    nk_free(&first);
    nk_free(&second);
    ASSERT_EQ(AddToScene(result), 1);
    RegenAllViewports();
}

// The runs of page columns that hold ink, as first and last column.
std::vector<std::pair<int, int>> InkedColumns(const zktest::GreyPage& p)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < p.width; x++) {
        bool ink = false;
        for (int y = 0; y < p.height && !ink; y++) ink = p.At(x, y) < 128;
        if (!ink) continue;
        if (!runs.empty() && runs.back().second >= x - 2)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

void AnswerActivePrint(void* file)
{
    ZkAutoAnswer("dialog", ("file = " + Folder + "/" + static_cast<const char*>(file)).c_str());
    ZkAutoAnswer("dialog", "dpi = 100");
    ZkAutoAnswer("dialog", "1056 = 1");
    ZkAutoAnswer("dialog", "OK");
}

}  // namespace

// A box, a sphere and a boolean result lying apart along x in the Top
// view, its grid off, printed as the active viewport: three separate runs
// of inked columns whose widths keep the solids' proportions (2, 2 and 2
// units across, the gaps between them 3 units).
TEST_F(WmfScript, PrintSurfacesAndSolids)
{
    const std::string out = Play({In(TopActive), T("ShowGrid"), T("Box"), T("0,0,0"), T("2,2,0"), T("2"),
                                  T("Sphere"), T("6,1,0"), T("1"), In(AddBooleanResult), T("ze"),
                                  In(AnswerActivePrint, (void*)"solids.ps"), T("Print")});
    const std::vector<zktest::GreyPage> pages = zktest::RenderPostScript(Folder + "/solids.ps", 100, Folder);
    ASSERT_EQ(pages.size(), 1u) << out;
    const std::vector<std::pair<int, int>> runs = InkedColumns(pages[0]);
    ASSERT_EQ(runs.size(), 3u) << out;
    const double unit = (runs[2].second - runs[0].first) / 12.0;  // x from 0 to 12
    ASSERT_GT(unit, 10);
    const double starts[3] = {0, 5, 10};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(runs[i].first, runs[0].first + starts[i] * unit, 0.05 * unit + 3) << i;
        EXPECT_NEAR(runs[i].second - runs[i].first, 2 * unit, 0.05 * unit + 6) << i;
    }
}

// "Setup..." in the print dialog hands its settings to the printout and to
// the next dialog, and gives the default printer; "Print to File" writes
// another file, named when asked; the quality list sets the resolution;
// "Help" asks for the help on "Print".
TEST_F(WmfScript, PrintSetupButtonAndPrintToFile)
{
    auto setup = [](void*) {
        ZkAutoAnswer("dialog", ("file = " + Folder + "/first.ps").c_str());
        ZkAutoAnswer("dialog", "Setup...");
        ZkAutoAnswer("dialog", ("file = " + Folder + "/setup.ps").c_str());
        ZkAutoAnswer("dialog", "dpi = 150");
        ZkAutoAnswer("dialog", "OK");
        ZkAutoAnswer("dialog", "1056 = 1");
        ZkAutoAnswer("dialog", "OK");
    };
    auto to_file = [](void*) {
        ZkAutoAnswer("dialog", "Print to File = 1");
        ZkAutoAnswer("dialog", "OK");
        ZkAutoAnswer("file", (Folder + "/other.ps").c_str());
    };
    // The quality list sets the resolution; help is asked for "Print".
    auto quality_and_help = [](void*) {
        ZkAutoAnswer("dialog", ("file = " + Folder + "/draft.ps").c_str());
        ZkAutoAnswer("dialog", "Print Quality = 72 dpi");
        ZkAutoAnswer("dialog", "Help");
        ZkAutoAnswer("dialog", "OK");
    };
    static bool had_default_before = true, has_default_after = false;
    auto default_dc = [](void* after) {
        HDC dc = GetDefaultPrinterDC();
        (after ? has_default_after : had_default_before) = dc != nullptr;
        if (dc) DeleteDC(dc);
    };
    for (HGLOBAL& kept : PrinterSetupBlocks) {  // no printer chosen yet
        if (kept) GlobalFree(kept);
        kept = nullptr;
    }
    const std::string out = Play({In(default_dc), In(TopActive), T("Line"), T("0,0,0"), T("10,0,0"), In(setup),
                                  T("Print"), In(default_dc, (void*)1), In(to_file), T("Print"),
                                  In(quality_and_help), T("Print")});
    EXPECT_FALSE(had_default_before);
    EXPECT_TRUE(has_default_after);
    EXPECT_NE(out.find("Unable to show help on \"Print command\""), std::string::npos) << out;
    const auto draft = zktest::RenderPostScript(Folder + "/draft.ps", 72, Folder);
    ASSERT_EQ(draft.size(), 1u) << out;
    EXPECT_EQ(draft[0].width, 612);  // 8.5 inches at 72 dpi
    const auto setup_pages = zktest::RenderPostScript(Folder + "/setup.ps", 150, Folder);
    ASSERT_EQ(setup_pages.size(), 1u) << out;
    EXPECT_EQ(setup_pages[0].width, 1275);  // 8.5 inches at 150 dpi
    // The second dialog, answered with nothing but the check box, starts
    // from the set-up's resolution: the same page at 150 dpi, in the file
    // named for it.
    const auto other = zktest::RenderPostScript(Folder + "/other.ps", 150, Folder);
    ASSERT_EQ(other.size(), 1u) << out;
    EXPECT_EQ(other[0].pixels, setup_pages[0].pixels);
    const std::vector<std::string> files = FilesIn(Folder);
    EXPECT_EQ(std::count(files.begin(), files.end(), "first.ps"), 0);
}

}  // namespace wmf_script_test

// Metafile DCs: the records written for what is drawn, the object table
// (lowest free slot, deletion), read back by our reader and by libwmf's
// converter; the file printer's pages through PostScript and Ghostscript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"
#include "support/ps_pages.h"
#include "support/wmf_read.h"

namespace gdi_meta_test {

using zktest::ReadWmf;
using zktest::WmfFile;
using zktest::WmfRecord;

const WmfRecord* Find(const WmfFile& w, uint16_t function, int nth = 0)
{
    for (const WmfRecord& r : w.records)
        if (r.function == function && nth-- == 0) return &r;
    return nullptr;
}

// A line and a circle with a 5-wide red pen, and the pen deleted: every
// record at its documented size, in the order drawn, coordinates as given.
TEST(GdiMeta, LineAndCircleRecords)
{
    zktest::TempDir dir;
    const std::string path = dir.path + "/a.wmf";
    HDC dc = CreateMetaFile(path.c_str());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    EXPECT_TRUE(SetWindowOrgEx(dc, 0, 0, nullptr));
    EXPECT_TRUE(SetWindowExtEx(dc, 2100, 1050, nullptr));
    HPEN pen = CreatePen(PS_SOLID, 5, RGB(255, 0, 0));
    SelectObject(dc, pen);
    MoveToEx(dc, 100, 525, nullptr);
    LineTo(dc, 2000, 525);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 950, 425, 1150, 625);
    DeleteObject(pen);
    HPEN second = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    SelectObject(dc, second);  // takes the freed slot 0
    HMETAFILE mf = CloseMetaFile(dc);
    ASSERT_NE(mf, nullptr);
    EXPECT_TRUE(DeleteMetaFile(mf));
    DeleteObject(second);

    const WmfFile w = ReadWmf(path);
    ASSERT_EQ(w.error, "");
    EXPECT_FALSE(w.placeable);
    EXPECT_EQ(w.type, 2);
    EXPECT_EQ(w.header_words, 9);
    EXPECT_EQ(w.version, 0x0300);
    EXPECT_EQ(w.objects, 2);  // the pen (slot 0, reused) and the brush (slot 1)
    const std::vector<uint16_t> functions = {0x0103, 0x020B, 0x020C, 0x02FA, 0x012D, 0x0214,
                                             0x0213, 0x02FC, 0x012D, 0x0418, 0x01F0, 0x02FA,
                                             0x012D, 0x0000};
    ASSERT_EQ(w.records.size(), functions.size());
    for (size_t i = 0; i < functions.size(); i++) EXPECT_EQ(w.records[i].function, functions[i]) << i;
    EXPECT_EQ(w.records[0].params, std::vector<uint16_t>({8}));
    EXPECT_EQ(w.records[2].params, std::vector<uint16_t>({1050, 2100}));  // y first
    const WmfRecord& p = w.records[3];
    ASSERT_EQ(p.params.size(), 5u);
    EXPECT_EQ(p.S(0), PS_SOLID);
    EXPECT_EQ(p.S(1), 5);
    EXPECT_EQ(p.Color(3), RGB(255, 0, 0));
    EXPECT_EQ(w.records[4].params, std::vector<uint16_t>({0}));
    EXPECT_EQ(w.records[5].params, std::vector<uint16_t>({525, 100}));
    EXPECT_EQ(w.records[6].params, std::vector<uint16_t>({525, 2000}));
    EXPECT_EQ(w.records[7].params.size(), 4u);  // style, colour, hatch
    EXPECT_EQ(w.records[7].S(0), BS_NULL);
    EXPECT_EQ(w.records[8].params, std::vector<uint16_t>({1}));
    EXPECT_EQ(w.records[9].params, std::vector<uint16_t>({625, 1150, 425, 950}));
    EXPECT_EQ(w.records[10].params, std::vector<uint16_t>({0}));
    EXPECT_EQ(w.records[11].Color(3), RGB(1, 2, 3));
    EXPECT_EQ(w.records[12].params, std::vector<uint16_t>({0}));
}

// Text, a polyline and a font: lengths padded to words, the face name in
// its 32 bytes.
TEST(GdiMeta, TextPolylineAndFont)
{
    zktest::TempDir dir;
    const std::string path = dir.path + "/t.wmf";
    HDC dc = CreateMetaFile(path.c_str());
    ASSERT_NE(dc, nullptr);
    HFONT font = CreateFont(-50, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, 10, 20, "abc", 3);
    const POINT pts[3] = {{1, 2}, {3, -4}, {70000, 6}};
    Polyline(dc, pts, 3);
    HMETAFILE written = CloseMetaFile(dc);
    ASSERT_NE(written, nullptr);
    DeleteMetaFile(written);
    DeleteObject(font);
    const WmfFile w = ReadWmf(path);
    ASSERT_EQ(w.error, "");
    const WmfRecord* f = Find(w, 0x02FB);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->params.size(), 25u);
    EXPECT_EQ(f->S(0), -50);
    EXPECT_EQ(f->S(4), FW_BOLD);
    std::string face;
    for (size_t i = 9; i < 25; i++) face += char(f->params[i] & 0xFF), face += char(f->params[i] >> 8);
    EXPECT_STREQ(face.c_str(), "DejaVu Sans");
    const WmfRecord* t = Find(w, 0x0521);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->params, std::vector<uint16_t>({3, 'a' | 'b' << 8, 'c', 20, 10}));
    EXPECT_EQ(Find(w, 0x0102)->params, std::vector<uint16_t>({TRANSPARENT}));
    EXPECT_EQ(Find(w, 0x0209)->Color(0), RGB(255, 255, 255));
    const WmfRecord* pl = Find(w, 0x0325);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->params, std::vector<uint16_t>({3, 1, 2, 3, (uint16_t)-4, 32767, 6}));  // clamped
}

TEST(GdiMeta, RefusedWithoutAFile)
{
    EXPECT_EQ(CreateMetaFile(nullptr), nullptr);
    EXPECT_EQ(CreateMetaFile("/nonexistent-folder/x.wmf"), nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SetMapMode(mem, MM_ANISOTROPIC), 0);  // pixels are drawn one unit a pixel
    EXPECT_FALSE(SetWindowExtEx(mem, 10, 10, nullptr));
    EXPECT_EQ(CloseMetaFile(mem), nullptr);
    DeleteDC(mem);
}

// libwmf's converter draws our line where we put it (with a placeable
// header in front, which is how programs exchange metafiles).
TEST(GdiMeta, LibwmfReadsTheLine)
{
    if (zktest::ShellOutput("command -v wmf2svg").empty()) GTEST_SKIP() << "wmf2svg is not installed";
    zktest::TempDir dir;
    const std::string raw = dir.path + "/raw.wmf", path = dir.path + "/p.wmf";
    HDC dc = CreateMetaFile(raw.c_str());
    ASSERT_NE(dc, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 1000, 500, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 255));
    SelectObject(dc, pen);
    MoveToEx(dc, 100, 250, nullptr);
    LineTo(dc, 900, 250);
    HMETAFILE written = CloseMetaFile(dc);
    ASSERT_NE(written, nullptr);
    DeleteMetaFile(written);
    DeleteObject(pen);
    // The placeable header by hand: box (0,0)-(1000,500) at 100 units an inch.
    std::vector<uint8_t> b = zktest::ReadFileBytes(raw);
    uint16_t h[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 500, 100, 0, 0, 0};
    for (int i = 0; i < 10; i++) h[10] ^= h[i];
    std::ofstream out(path, std::ios::binary);
    for (uint16_t v : h) out.put(char(v & 0xFF)), out.put(char(v >> 8));
    out.write((const char*)b.data(), std::streamsize(b.size()));
    out.close();
    const std::string svg = zktest::ShellOutput("wmf2svg -o " + dir.path + "/p.svg " + path + " 2>&1; cat " + dir.path + "/p.svg");
    // One horizontal stroke in blue across the middle of the picture (libwmf
    // frames the picture by what is drawn, so the ends meet its sides).
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("width=\"([0-9.]+)\"[^>]*height=\"([0-9.]+)\""))) << svg;
    const double W = std::stod(m[1]), H = std::stod(m[2]);
    EXPECT_NEAR(W / H, 2.0, 0.02) << svg;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("x1=\"([0-9.]+)\"[^>]*y1=\"([0-9.]+)\"[^>]*x2=\"([0-9.]+)\"[^>]*y2=\"([0-9.]+)\"")) ||
                std::regex_search(svg, m, std::regex("M *([0-9.]+)[ ,]+([0-9.]+) *L *([0-9.]+)[ ,]+([0-9.]+)")))
        << svg;
    EXPECT_GT((std::stod(m[3]) - std::stod(m[1])) / W, 0.9) << svg;
    EXPECT_NEAR(std::stod(m[2]) / H, 0.5, 0.01) << svg;
    EXPECT_NEAR(std::stod(m[4]) / H, 0.5, 0.01) << svg;
    EXPECT_NE(svg.find("stroke:blue"), std::string::npos) << svg;
}

// The file printer: the dialog's answers make a DC of a letter page at the
// resolution; each page a white sheet with what was drawn, pixel for pixel.
TEST(FilePrinter, PagesThroughPostScript)
{
    zktest::TempDir dir;
    const std::string ps = dir.path + "/out.ps";
    ZkAutoReset();
    ZkAutoAnswer("dialog", ("file = " + ps).c_str());
    ZkAutoAnswer("dialog", "dpi = 300");
    ZkAutoAnswer("dialog", "copies = 2");
    ZkAutoAnswer("dialog", "1057 = 1");
    ZkAutoAnswer("dialog", "OK");
    PRINTDLG pd = {};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS;
    pd.nCopies = 1;
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(pd.nCopies, 2);
    EXPECT_TRUE(pd.Flags & PD_SELECTION);
    EXPECT_NE(pd.hDevMode, nullptr);
    HDC dc = pd.hDC;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2550);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3300);
    DOCINFO di = {};
    di.cbSize = sizeof di;
    di.lpszDocName = "test";
    ASSERT_GT(StartDoc(dc, &di), 0);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    for (int page = 0; page < 2; page++) {
        ASSERT_GT(StartPage(dc), 0);
        SelectObject(dc, pen);
        MoveToEx(dc, 100, 1000 + 500 * page, nullptr);
        LineTo(dc, 2000, 1000 + 500 * page);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    DeleteObject(pen);
    const std::vector<zktest::GreyPage> pages = zktest::RenderPostScript(ps, 300, dir.path);
    ASSERT_EQ(pages.size(), 2u);
    for (int page = 0; page < 2; page++) {
        const zktest::GreyPage& p = pages[size_t(page)];
        ASSERT_EQ(p.width, 2550);
        ASSERT_EQ(p.height, 3300);
        int ink = 0, rows_lo = 99999, rows_hi = -1;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++)
                if (p.At(x, y) < 128) {
                    ink++;
                    rows_lo = std::min(rows_lo, y);
                    rows_hi = std::max(rows_hi, y);
                }
        EXPECT_EQ(rows_hi - rows_lo + 1, 3) << page;  // the 3-pixel pen
        EXPECT_NEAR(rows_lo, 999 + 500 * page, 1) << page;
        EXPECT_NEAR(ink, 3 * 1900, 3 * 4) << page;
    }
    // The settings come back in the next dialog; Cancel makes no DC.
    ZkAutoAnswer("dialog", "Cancel");
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, nullptr);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

// A document that cannot be written, or one abandoned, leaves no file.
TEST(FilePrinter, UnfinishedDocumentsLeaveNoFile)
{
    zktest::TempDir dir;
    const std::string ps = dir.path + "/gone.ps";
    ZkAutoReset();
    ZkAutoAnswer("dialog", ("file = " + ps).c_str());
    ZkAutoAnswer("dialog", "OK");
    PRINTDLG pd = {};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    DOCINFO di = {};
    di.cbSize = sizeof di;
    ASSERT_GT(StartDoc(pd.hDC, &di), 0);
    ASSERT_GT(StartPage(pd.hDC), 0);
    DeleteDC(pd.hDC);
    EXPECT_TRUE(zktest::ReadFileBytes(ps).empty());
    FILE* f = std::fopen(ps.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    pd = PRINTDLG{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC;
    ZkAutoAnswer("dialog", "file = /nonexistent-folder/x.ps");
    ZkAutoAnswer("dialog", "OK");
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(StartDoc(pd.hDC, &di), SP_ERROR);
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

}  // namespace gdi_meta_test

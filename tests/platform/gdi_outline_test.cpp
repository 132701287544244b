// Glyph outlines in GDI's native layout and the outline metrics, read from
// DejaVu Sans (design units per em 2048).
#include "gdi_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace gdi_outline_test {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool HaveDejaVuSans()
{
    struct stat st;
    return stat(kDejaVuSans, &st) == 0;
}

// A DC with DejaVu Sans at an em of `em` pixels selected.
struct OutlineDC {
    TestPic pic{1, 1, 32};
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    explicit OutlineDC(int em)
    {
        LOGFONT lf = {};
        lf.lfHeight = -em;
        lf.lfWeight = FW_NORMAL;
        strcpy(lf.lfFaceName, "DejaVu Sans");
        font = CreateFontIndirect(&lf);
        old = SelectObject(pic.dc, font);
    }
    ~OutlineDC()
    {
        SelectObject(pic.dc, old);
        DeleteObject(font);
    }
};

double Fx(const FIXED& f)
{
    return f.value + f.fract / 65536.0;
}

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The records of a native buffer: per polygon its start, then (type, points).
struct Polygon {
    double start[2];
    std::vector<std::pair<int, std::vector<double>>> curves;
};

std::vector<Polygon> Walk(const std::vector<uint8_t>& buf)
{
    std::vector<Polygon> out;
    size_t pos = 0;
    while (pos + sizeof(TTPOLYGONHEADER) <= buf.size()) {
        TTPOLYGONHEADER h;
        memcpy(&h, &buf[pos], sizeof h);
        EXPECT_EQ(h.dwType, (DWORD)TT_POLYGON_TYPE);
        EXPECT_LE(pos + h.cb, buf.size());
        if (h.cb < sizeof h || pos + h.cb > buf.size()) break;
        Polygon p;
        p.start[0] = Fx(h.pfxStart.x);
        p.start[1] = Fx(h.pfxStart.y);
        for (size_t q = pos + sizeof h; q < pos + h.cb;) {
            WORD head[2];
            memcpy(head, &buf[q], sizeof head);
            std::vector<double> pts;
            for (int i = 0; i < head[1]; i++) {
                POINTFX fx;
                memcpy(&fx, &buf[q + 4 + i * sizeof fx], sizeof fx);
                pts.push_back(Fx(fx.x));
                pts.push_back(Fx(fx.y));
            }
            p.curves.push_back({head[0], pts});
            q += 4 + head[1] * sizeof(POINTFX);
        }
        out.push_back(p);
        pos += h.cb;
    }
    EXPECT_EQ(pos, buf.size());
    return out;
}

std::vector<uint8_t> Outline(HDC dc, UINT ch, GLYPHMETRICS* gm)
{
    const DWORD need = GetGlyphOutline(dc, ch, GGO_NATIVE, gm, 0, nullptr, &kIdentity);
    EXPECT_NE(need, GDI_ERROR);
    if (need == GDI_ERROR) return {};
    std::vector<uint8_t> buf(need);
    if (need) {
        // One byte short is refused rather than cut.
        EXPECT_EQ(GetGlyphOutline(dc, ch, GGO_NATIVE, gm, need - 1, buf.data(), &kIdentity), GDI_ERROR);
        EXPECT_EQ(GetGlyphOutline(dc, ch, GGO_NATIVE, gm, need, buf.data(), &kIdentity), need);
    }
    return buf;
}

TEST(GdiOutline, LetterOInDesignUnits)
{
    if (!HaveDejaVuSans()) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
    OutlineDC dc(2048);
    OUTLINETEXTMETRIC otm = {};
    const UINT size = GetOutlineTextMetrics(dc.pic.dc, 0, nullptr);
    ASSERT_EQ(size, (UINT)sizeof otm);
    ASSERT_EQ(GetOutlineTextMetrics(dc.pic.dc, size, &otm), size);
    EXPECT_EQ(otm.otmEMSquare, 2048u);

    GLYPHMETRICS gm;
    std::vector<Polygon> o = Walk(Outline(dc.pic.dc, 'O', &gm));
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].start[0], 807);
    EXPECT_EQ(o[0].start[1], 1356);
    for (const Polygon& p : o) {
        ASSERT_EQ(p.curves.size(), 4u);
        for (const auto& c : p.curves) {
            EXPECT_EQ(c.first, TT_PRIM_QSPLINE);
            EXPECT_EQ(c.second.size(), 6u);
        }
        // Each contour ends where it starts.
        const std::vector<double>& last = p.curves.back().second;
        EXPECT_EQ(last[last.size() - 2], p.start[0]);
        EXPECT_EQ(last[last.size() - 1], p.start[1]);
    }
    EXPECT_EQ(gm.gmCellIncX, 1612);

    // A space has no outline, only its advance; "l" is straight lines.
    Outline(dc.pic.dc, ' ', &gm);
    EXPECT_EQ(GetGlyphOutline(dc.pic.dc, ' ', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), 0u);
    EXPECT_EQ(gm.gmCellIncX, 651);
    std::vector<Polygon> l = Walk(Outline(dc.pic.dc, 'l', &gm));
    ASSERT_EQ(l.size(), 1u);
    for (const auto& c : l[0].curves) EXPECT_EQ(c.first, TT_PRIM_LINE);
}

TEST(GdiOutline, ScaledMissingAndRefused)
{
    if (!HaveDejaVuSans()) GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is not installed";
    // At an em of 1024 pixels every coordinate halves.
    OutlineDC half(1024);
    GLYPHMETRICS gm;
    std::vector<Polygon> o = Walk(Outline(half.pic.dc, 'O', &gm));
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].start[0], 403.5);
    EXPECT_EQ(o[0].start[1], 678);
    EXPECT_EQ(gm.gmCellIncX, 806);
    // A character outside the font gets its missing glyph, which has an
    // outline.
    OutlineDC full(2048);
    EXPECT_FALSE(Walk(Outline(full.pic.dc, 0x81, &gm)).empty());
    // Formats other than the native outline and metrics, and missing
    // metrics, are refused.
    EXPECT_EQ(GetGlyphOutline(full.pic.dc, 'O', 1, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutline(full.pic.dc, 'O', GGO_NATIVE, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetOutlineTextMetrics(nullptr, 0, nullptr), 0u);
}

}  // namespace gdi_outline_test

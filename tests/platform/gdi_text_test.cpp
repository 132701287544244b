// Fonts, text metrics and text output.
#include "gdi_fixture.h"

#include <gtest/gtest.h>

namespace gdi_text_test {

// Bounding box of the pixels that differ from bg; empty when none.
static RECT InkBox(const TestPic& p, uint32_t bg)
{
    RECT r = {p.w, p.h, 0, 0};
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            if (p.At(x, y) != bg) {
                r.left = std::min(r.left, (LONG)x);
                r.top = std::min(r.top, (LONG)y);
                r.right = std::max(r.right, (LONG)x + 1);
                r.bottom = std::max(r.bottom, (LONG)y + 1);
            }
    return r;
}

// A fixed-pitch font lays out in equal cells; its metrics add up.
TEST(GdiText, FixedPitchMetrics) {
    TestPic p(1, 1, 32);
    SelectObject(p.dc, GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRIC tm = {};
    ASSERT_TRUE(GetTextMetrics(p.dc, &tm));
    EXPECT_GT(tm.tmAscent, 0);
    EXPECT_GT(tm.tmDescent, 0);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_EQ(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_GE(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // clear means fixed
    SIZE sz = {};
    ASSERT_TRUE(GetTextExtentPoint32(p.dc, "iW.m_@ 1|x", 10, &sz));
    EXPECT_EQ(sz.cx, 10 * tm.tmAveCharWidth);
    EXPECT_EQ(sz.cy, tm.tmHeight);

    SelectObject(p.dc, GetStockObject(ANSI_VAR_FONT));
    TEXTMETRIC vt = {};
    ASSERT_TRUE(GetTextMetrics(p.dc, &vt));
    EXPECT_NE(vt.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    SIZE narrow, wide;
    GetTextExtentPoint32(p.dc, "iiii", 4, &narrow);
    GetTextExtentPoint32(p.dc, "WWWW", 4, &wide);
    EXPECT_LT(narrow.cx, wide.cx);
}

// Negative heights ask for the character height, positive ones for the cell.
TEST(GdiText, FontHeights) {
    TestPic p(1, 1, 32);
    const struct { int height, weight, italic; const char* face; } cases[] = {
        {-13, FW_NORMAL, 0, "Helv"}, {-11, FW_NORMAL, 0, "MS Sans Serif"},
        {-20, FW_BOLD, 1, "Courier New"}, {-16, FW_NORMAL, 1, "Times New Roman"}};
    for (const auto& c : cases) {
        HFONT f = CreateFont(c.height, 0, 0, 0, c.weight, c.italic, 0, 0, ANSI_CHARSET, 0, 0, 0,
                             VARIABLE_PITCH | FF_SWISS, c.face);
        HGDIOBJ old = SelectObject(p.dc, f);
        TEXTMETRIC tm = {};
        ASSERT_TRUE(GetTextMetrics(p.dc, &tm)) << c.face;
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << c.face;
        EXPECT_EQ(tm.tmItalic, c.italic) << c.face;
        EXPECT_EQ(tm.tmWeight, c.weight) << c.face;
        SIZE sz;
        EXPECT_TRUE(GetTextExtentPoint32(p.dc, "Ag", 2, &sz)) << c.face;
        SelectObject(p.dc, old);
        DeleteObject(f);
    }
    LOGFONT lf = {};
    lf.lfHeight = 16;
    HFONT f = CreateFontIndirect(&lf);
    SelectObject(p.dc, f);
    TEXTMETRIC tm = {};
    GetTextMetrics(p.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 16, 1);
    LOGFONT back = {};
    EXPECT_EQ(GetObject(f, sizeof back, &back), (int)sizeof back);
    EXPECT_EQ(back.lfHeight, 16);
    DeleteObject(f);  // selected: freed when the DC lets go
}

// Transparent text leaves only ink of the text colour, inside its extent;
// opaque text fills the whole cell with the background colour first.
TEST(GdiText, TextOutStaysInsideItsCell) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
        TestPic p(90, 30, 32);
        p.Fill(0xFFFFFF);
        SelectObject(p.dc, GetStockObject(ANSI_FIXED_FONT));
        SetTextColor(p.dc, RGB(0, 0, 255));
        SetBkColor(p.dc, RGB(1, 2, 3));
        SetBkMode(p.dc, mode);
        const char* s = "Hg_|";
        SIZE sz;
        GetTextExtentPoint32(p.dc, s, 4, &sz);
        ASSERT_TRUE(TextOut(p.dc, 5, 4, s, 4));
        int ink = 0, bk = 0;
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) {
                uint32_t v = p.At(x, y);
                bool in = x >= 5 && x < 5 + sz.cx && y >= 4 && y < 4 + sz.cy;
                if (!in) {
                    EXPECT_EQ(v, 0xFFFFFFu) << x << "," << y;
                    continue;
                }
                ink += v == 0x0000FF;
                bk += v == 0x010203;
                if (mode == TRANSPARENT) {
                    EXPECT_TRUE(v == 0x0000FF || v == 0xFFFFFF) << x << "," << y;
                }
            }
        EXPECT_GT(ink, 20);
        if (mode == OPAQUE) {
            EXPECT_EQ(ink + bk, sz.cx * sz.cy);
        }
    }
}

// A fixed-pitch line drawn whole and drawn a character at a time at
// multiples of the character width give the same pixels (the console relies
// on it); on an 8-bit target the ink is the nearest index.
TEST(GdiText, FixedCellsAndIndexedInk) {
    TestPic whole(120, 20, 8), parts(120, 20, 8);
    const char* s = "Command: Line";
    int cw = 0;
    for (TestPic* p : {&whole, &parts}) {
        p->Fill(255);
        SelectObject(p->dc, GetStockObject(ANSI_FIXED_FONT));
        SetTextColor(p->dc, RGB(100, 100, 100));
        SetBkMode(p->dc, TRANSPARENT);
        TEXTMETRIC tm;
        GetTextMetrics(p->dc, &tm);
        cw = tm.tmAveCharWidth;
    }
    TextOut(whole.dc, 2, 2, s, 13);
    for (int i = 0; i < 13; i++) TextOut(parts.dc, 2 + i * cw, 2, s + i, 1);
    EXPECT_EQ(whole.Map(255, 100), parts.Map(255, 100));
    EXPECT_EQ(whole.Map(255, 100).find('?'), std::string::npos);
}

TEST(GdiText, AlignmentAndDrawText) {
    TestPic p(120, 60, 32);
    p.Fill(0xFFFFFF);
    SelectObject(p.dc, GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(p.dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(p.dc, &tm);
    SIZE sz;
    GetTextExtentPoint32(p.dc, "Ab", 2, &sz);
    SetTextAlign(p.dc, TA_RIGHT | TA_BASELINE);
    TextOut(p.dc, 50, 30, "Ab", 2);
    RECT ink = InkBox(p, 0xFFFFFF);
    EXPECT_GE(ink.left, 50 - sz.cx);
    EXPECT_LE(ink.right, 50);
    EXPECT_GE(ink.top, 30 - tm.tmAscent);
    EXPECT_LE(ink.bottom, 30);  // "Ab" has no descender

    SetTextAlign(p.dc, TA_LEFT | TA_TOP);
    RECT r = {10, 10, 10, 10};
    EXPECT_EQ(DrawText(p.dc, "ab\r\ncd", -1, &r, DT_CALCRECT), 2 * tm.tmHeight);
    EXPECT_EQ(r.right, 10 + 2 * tm.tmAveCharWidth);
    EXPECT_EQ(r.bottom, 10 + 2 * tm.tmHeight);
    r = RECT{0, 0, 0, 0};
    DrawText(p.dc, "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, 4 * tm.tmAveCharWidth);  // the prefix mark is not shown
    r = RECT{0, 0, 0, 0};
    DrawText(p.dc, "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.right, 5 * tm.tmAveCharWidth);

    // Centred in a box, clipped to it.
    p.Fill(0xFFFFFF);
    RECT box = {20, 10, 100, 50};
    DrawText(p.dc, "MMMM", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ink = InkBox(p, 0xFFFFFF);
    int x0 = 20 + (80 - 4 * tm.tmAveCharWidth) / 2;
    EXPECT_GE(ink.left, x0);
    EXPECT_LE(ink.right, x0 + 4 * tm.tmAveCharWidth);
    int y0 = 10 + (40 - tm.tmHeight) / 2;
    EXPECT_GE(ink.top, y0);
    EXPECT_LE(ink.bottom, y0 + tm.tmHeight);
    p.Fill(0xFFFFFF);
    RECT tiny = {20, 10, 24, 12};
    DrawText(p.dc, "MMMM", -1, &tiny, DT_SINGLELINE);
    ink = InkBox(p, 0xFFFFFF);
    EXPECT_TRUE(ink.right <= ink.left || (ink.left >= 20 && ink.right <= 24 && ink.bottom <= 12));
}

// Freeing the face cache at shut-down leaves fonts that outlive it (stock
// fonts, a font still selected) usable: they make their faces again and
// draw the same pixels.
TEST(GdiText, FontsDrawAgainAfterTheFaceCacheIsFreed) {
    TestPic p(80, 24, 32);
    HFONT own = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                           VARIABLE_PITCH | FF_SWISS, "Arial");
    std::string before[2];
    HGDIOBJ fonts[2] = {GetStockObject(ANSI_VAR_FONT), own};
    for (int i = 0; i < 2; i++) {
        SelectObject(p.dc, fonts[i]);
        p.Fill(0xFFFFFF);
        TextOut(p.dc, 2, 2, "Zelkora", 7);
        before[i] = p.Map(0xFFFFFF, 0x000000);
        ASSERT_NE(before[i].find('#'), std::string::npos);
    }
    ZkFreeFontCache();
    for (int i = 1; i >= 0; i--) {
        SelectObject(p.dc, fonts[i]);
        p.Fill(0xFFFFFF);
        TextOut(p.dc, 2, 2, "Zelkora", 7);
        EXPECT_EQ(p.Map(0xFFFFFF, 0x000000), before[i]) << i;
    }
    ZkFreeFontCache();
    SelectObject(p.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(own);
}

}  // namespace gdi_text_test

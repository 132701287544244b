// Metafile output of a viewport: the placeable header for the viewport's
// shape on the default sheet, the records of a line read back (window
// extent, its pen, its ends where the viewport shows them, scaled to the
// metafile), the grey passes of the highlighted output, and refusals.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "kernel/nk.h"
#include "nk/nk_scene_fixture.h"
#include "platform/gdi.h"
#include "support/support.h"
#include "support/wmf_read.h"

namespace wmf_test {

using zktest::ReadWmf;
using zktest::WmfFile;
using zktest::WmfRecord;

class WmfOutput : public NkScene {
protected:
    zktest::TempDir dir;
    void SetUp() override
    {
        NkScene::SetUp();
        ASSERT_TRUE(InitCommandBuffers());
        InModalInput = 0;
    }
    void TearDown() override
    {
        FreeCommandBuffers();
        NkScene::TearDown();
    }
    Header* AddLine(double x0, double x1)
    {
        const double P[3] = {x0, 0, 0}, Q[3] = {x1, 0, 0};
        EXPECT_EQ(AddToScene(LineCurve(3, P, Q, 0, 1)), 1);
        return FirstHeader;
    }
    // The placeable file of the viewport at the defaults; its extents.
    std::string Write(Viewport* vp, int highlight, int* ext)
    {
        const std::string raw = dir.path + "/raw.wmf", out = dir.path + "/out.wmf";
        int spare = -1;
        HMETAFILE mf = MakeViewMetafile(vp, 600, 3.5, 10.0, ext, &spare, raw.c_str(), highlight);
        EXPECT_NE(mf, nullptr);
        if (!mf) return "";
        DeleteMetaFile(mf);
        EXPECT_EQ(WritePlaceableMetafile(raw.c_str(), out.c_str(), ext[0], ext[1], 600), 1);
        return out;
    }
};

std::string Hex(const std::vector<uint8_t>& b, size_t n)
{
    std::string s;
    char t[4];
    for (size_t i = 0; i < n && i < b.size(); i++) {
        std::snprintf(t, sizeof t, i ? " %02X" : "%02X", b[i]);
        s += t;
    }
    return s;
}

// A viewport twice as wide as high fills the sheet's 3.5 inches across:
// 2100 x 1050 units at 600 an inch; a square one 2100 x 2100.
TEST_F(WmfOutput, PlaceableHeaderForTheViewportsShape)
{
    const struct {
        int w, h;
        const char* header;
    } cases[] = {
        {400, 200, "D7 CD C6 9A 00 00 00 00 00 00 34 08 1A 04 58 02 00 00 00 00 67 59"},
        {300, 300, "D7 CD C6 9A 00 00 00 00 00 00 34 08 34 08 58 02 00 00 00 00 49 55"},
    };
    for (const auto& c : cases) {
        Viewport* vp = MakeViewport(c.w, c.h);
        ASSERT_NE(vp, nullptr);
        int ext[2] = {0, 0};
        const std::string out = Write(vp, 0, ext);
        EXPECT_EQ(Hex(zktest::ReadFileBytes(out), 22), c.header);
        const WmfFile w = ReadWmf(out);
        EXPECT_EQ(w.error, "");
        uint16_t x = 0;
        for (uint16_t v : w.placeable_words) x ^= v;
        EXPECT_EQ(x, 0);  // the checksum closes the eleven words
        DestroyAllViewports();
    }
}

// The line (0,0,0)-(10,0,0) of the Top view: one 5-wide pen in its
// layer's colour (red), its ends where the viewport shows them, scaled
// from the viewport's pixels to the metafile's units.
TEST_F(WmfOutput, LineInItsLayerColourAtTheResolution)
{
    Viewport* vp = MakeViewport(400, 200);
    ASSERT_NE(vp, nullptr);
    vp->viewplanesize = 8;
    ASSERT_TRUE(SetupViewportProjection(vp));
    AddLine(0, 10);
    int ext[2];
    const WmfFile w = ReadWmf(Write(vp, 0, ext));
    ASSERT_EQ(w.error, "");
    ASSERT_TRUE(w.placeable);
    std::vector<const WmfRecord*> pens, ends;
    const WmfRecord* extent = nullptr;
    for (const WmfRecord& r : w.records) {
        if (r.function == 0x02FA) pens.push_back(&r);
        if (r.function == 0x0214 || r.function == 0x0213) ends.push_back(&r);
        if (r.function == 0x020C) extent = &r;
    }
    ASSERT_NE(extent, nullptr);
    EXPECT_EQ(extent->params, std::vector<uint16_t>({1050, 2100}));
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0]->S(1), 5);
    EXPECT_EQ(pens[0]->Color(3), RGB(255, 0, 0));
    ASSERT_GE(ends.size(), 2u);
    // Where the viewport puts the ends, mapped to the metafile's scale.
    const double s_m = ((1050 - 1) / 2.0 - 0.01) / 8.0;
    const double xoff_m = (2100 - 1) / 2.0 - 0.01, yoff_m = (1050 - 1) / 2.0 - 0.01;
    int lo = 1 << 30, hi = -(1 << 30);
    for (const WmfRecord* r : ends) {
        lo = std::min<int>(lo, r->S(1));
        hi = std::max<int>(hi, r->S(1));
        EXPECT_NEAR(r->S(0), yoff_m, 1.0);  // y first: the line runs across the middle
    }
    for (double x : {0.0, 10.0}) {
        const double P[3] = {x, 0, 0};
        double win[2];
        ASSERT_TRUE(ProjectWorldPointToWindow(P, win, vp));
        const double want = xoff_m + (win[0] - vp->xoff) * s_m / vp->scale;
        EXPECT_NEAR(x == 0 ? lo : hi, want, 1.0);
    }
    EXPECT_NEAR(hi - lo, 10 * s_m, 1.5);
    for (const WmfRecord& r : w.records) EXPECT_NE(r.function, 0x02FB);  // no font without annotations
}

// The highlighted output: nothing selected draws grey pens only; the
// selected line gets a black pen 5 wide.
TEST_F(WmfOutput, HighlightedDrawsGreyAndTheSelectionBlack)
{
    Viewport* vp = MakeViewport(300, 200);
    ASSERT_NE(vp, nullptr);
    Header* a = AddLine(0, 10);
    AddLine(-5, 0);
    for (int selected = 0; selected < 2; selected++) {
        if (selected) a->flags |= HEADER_SELECTED;
        int ext[2];
        const WmfFile w = ReadWmf(Write(vp, 1, ext));
        ASSERT_EQ(w.error, "");
        int grey = 0, black = 0;
        for (const WmfRecord& r : w.records) {
            if (r.function != 0x02FA) continue;
            if (r.Color(3) == RGB(180, 180, 180)) grey++;
            else if (r.Color(3) == RGB(0, 0, 0) && r.S(1) == 5) black++;
            else ADD_FAILURE() << "a pen of colour " << std::hex << r.Color(3);
        }
        EXPECT_EQ(grey, selected ? 1 : 2);
        EXPECT_EQ(black, selected ? 1 : 0);
    }
}

// Sizes that are not positive or do not fit the format's 16 bits make no
// metafile; a missing metafile or an unwritable target writes nothing.
TEST_F(WmfOutput, RefusedSizesAndFiles)
{
    Viewport* vp = MakeViewport(300, 200);
    ASSERT_NE(vp, nullptr);
    const std::string raw = dir.path + "/raw.wmf";
    int ext[2];
    EXPECT_EQ(MakeViewMetafile(vp, 0, 3.5, 10, ext, nullptr, raw.c_str(), 0), nullptr);
    EXPECT_EQ(MakeViewMetafile(vp, 600, -1, 10, ext, nullptr, raw.c_str(), 0), nullptr);
    EXPECT_EQ(MakeViewMetafile(vp, 600, NAN, 10, ext, nullptr, raw.c_str(), 0), nullptr);
    EXPECT_EQ(MakeViewMetafile(vp, 10000, 3.5, 10, ext, nullptr, raw.c_str(), 0), nullptr);
    const std::string target = dir.path + "/t.wmf";
    EXPECT_EQ(WritePlaceableMetafile((dir.path + "/missing.wmf").c_str(), target.c_str(), 10, 10, 600), 0);
    EXPECT_TRUE(zktest::ReadFileBytes(target).empty());
    HMETAFILE mf = MakeViewMetafile(vp, 600, 3.5, 10, ext, nullptr, raw.c_str(), 0);
    ASSERT_NE(mf, nullptr);
    DeleteMetaFile(mf);
    EXPECT_EQ(WritePlaceableMetafile(raw.c_str(), "/nonexistent-folder/t.wmf", ext[0], ext[1], 600), 0);
}

}  // namespace wmf_test

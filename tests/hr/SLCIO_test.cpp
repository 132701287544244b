// Tests of the SLC writer: the whole one-triangle file byte for byte, the
// extents rounding, package names, the sampling-table limit, boundary
// counts patched later, joined curves and refused or failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/hr/hr.h"
#include "tests/hr/hr_capture.h"

namespace SLCIO_test {

namespace {

// Drives the SLC writer into a temporary file and compares the bytes that reach it. The calls run
// in file order: HR_SLC_Begin, sampling entries, then for each layer HR_SLC_BeginLayer and its
// contours, and HR_SLC_End last. They share one HR_SLCInfo, which holds the file, the collected
// points, and the offsets and counts used to patch earlier fields. Slc owns that state for a test,
// and Bytes can be called between writer calls because it restores the file position.
struct Slc {
    HR_SLCInfo info = {};
    explicit Slc(const char* package = "Hollin Reach SLC IO", int unit = 2)
    {
        info.pFile = std::tmpfile();
        info.unit = unit;
        // No terminator is copied. Shorter names end at the zeros that info was initialised with,
        // and longer ones are cut at the array's size.
        std::memcpy(info.package, package, std::min(std::strlen(package), sizeof info.package));
        info.chord_dev = 0.01;
        info.tess_min_chord = 0.02;
        info.tess_max_chord = 1e10;
        info.tess_rel_dev = 0.03125;
        info.tess_depth = 8;
    }
    ~Slc()
    {
        std::fclose(info.pFile);
        // A test that ends without HR_SLC_End may still hold a point buffer. After HR_SLC_End the
        // pointer is null, which free accepts.
        std::free(info.points);
    }
    // A copy would share the file and the buffer, and both destructors would release them.
    Slc(const Slc&) = delete;
    Slc& operator=(const Slc&) = delete;

    std::string Bytes()
    {
        std::fflush(info.pFile);
        long here = std::ftell(info.pFile);
        std::rewind(info.pFile);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, info.pFile)) > 0)
            s.append(buf, n);
        // Going back to the saved position lets the next writer call continue where the last one
        // stopped, and gives the stream the repositioning it needs between reading and writing.
        std::fseek(info.pFile, here, SEEK_SET);
        return s;
    }
};

// Shifting out the low byte first gives little-endian output on any host: 4 becomes 04 00 00 00.
void PutU32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back((char)((v >> (8 * i)) & 0xFF));
}

void PutFloat(std::string& s, float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    PutU32(s, b);
}

uint32_t U32At(const std::string& s, size_t at)
{
    uint32_t v = 0;
    // The cast to unsigned char matters: a negative char would be sign-extended and set the higher
    // bytes too.
    for (int i = 0; i < 4; ++i)
        v |= (uint32_t)(unsigned char)s[at + i] << (8 * i);
    return v;
}

const std::string kHeaderText =
    "-SLCVER 2.0\r\n-UNIT MM\r\n-TYPE PART\r\n-PACKAGE Hollin Reach SLC IO\r\n"
    "-EXTENTS        0.00,       1.00        0.00,       1.00        0.50,       0.50\r\n"
    "-CHORDDEV 0.010000\r\n-ARCRES 0.0\r\n-SURFTOL 0.0\r\n-GAPTOL 0.0\r\n"
    "-MAXGAPFOUND 0.0\r\n-EXTLWC 0.0\r\n";

// Three x, y pairs without a repeated first point; the writer adds the closing vertex itself.
const float kTriangle[6] = {0, 0, 1, 0, 0, 1};

}  // namespace

TEST(SLCIO, OneTriangleFileByteForByte)
{
    Slc f;
    ASSERT_EQ(HR_SLC_Begin(&f.info), 0);
    ASSERT_EQ(HR_SLC_AddSamplingEntry(0.5, 0.1, 0.0, &f.info), 0);
    ASSERT_EQ(HR_SLC_BeginLayer(0.5, &f.info), 0);
    ASSERT_EQ(HR_SLC_WriteContour(3, kTriangle, &f.info), 0);
    ASSERT_EQ(HR_SLC_End(0.5, &f.info), 0);

    std::string want = kHeaderText;
    ASSERT_EQ(want.size(), 238u);
    EXPECT_EQ(want.find("-EXTENTS"), 65u);
    // The text is followed by one 0x1A byte, 256 zero bytes and a one-byte count of sampling
    // entries. An entry is four floats: the three arguments, then 0.
    want.push_back('\x1A');
    want.append(256, '\0');
    want.push_back('\x01');
    PutFloat(want, 0.5f);
    PutFloat(want, 0.1f);
    PutFloat(want, 0.0f);
    PutFloat(want, 0.0f);
    // The layer starts with its height and boundary count 1. The contour then gives 4 vertices,
    // the triangle's 3 plus the closing one, and a zero word before the coordinates.
    PutFloat(want, 0.5f);
    PutU32(want, 1);
    PutU32(want, 4);
    PutU32(want, 0);
    for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f})
        PutFloat(want, v);
    // The end looks like another layer, with 0xFFFFFFFF where the boundary count would stand.
    PutFloat(want, 0.5f);
    PutU32(want, 0xFFFFFFFFu);
    // 238 + 1 + 256 + 1 + 16 for header and table, 8 for the layer, 8 + 32 for the contour and 8
    // for the end make 568.
    EXPECT_EQ(want.size(), 568u);
    EXPECT_EQ(f.Bytes(), want);
    EXPECT_EQ(f.info.points, nullptr);
}

TEST(SLCIO, ExtentsRoundOutwardAndKeepTheLineLength)
{
    Slc f;
    ASSERT_EQ(HR_SLC_Begin(&f.info), 0);
    ASSERT_EQ(HR_SLC_BeginLayer(-2.004, &f.info), 0);
    const float quad[8] = {0.123f, 1.0f, 4.561f, 1.0f, 4.561f, 2.0f, 0.123f, 2.0f};
    ASSERT_EQ(HR_SLC_WriteContour(4, quad, &f.info), 0);
    ASSERT_EQ(HR_SLC_End(3.0, &f.info), 0);
    std::string s = f.Bytes();
    // Minimums round down and maximums up, so the box still contains the data: 4.561 becomes 4.57
    // and -2.004 becomes -2.01.
    EXPECT_EQ(s.substr(65, 82),
              "-EXTENTS        0.12,       4.57        1.00,       2.00       -2.01,       3.00\r\n");

    // Numbers wider than their 11 columns would overwrite the next line.
    HrCapture capture;
    f.info.extents[3] = 1e12f;
    EXPECT_EQ(HR_SLC_WriteExtents(&f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(f.Bytes(), s);
}

TEST(SLCIO, PackageNamesOfOneToThirtyCharactersAreWritten)
{
    // The limits are tried from both sides: lengths 0 and 31 fall back to Unknown while
    // HR_SLC_Begin still succeeds, and length 30 is kept.
    struct Case {
        const char* package;
        const char* line;
    } cases[] = {
        {"", "-PACKAGE Unknown\r\n"},
        {"abcdefghijabcdefghijabcdefghij", "-PACKAGE abcdefghijabcdefghijabcdefghij\r\n"},
        {"abcdefghijabcdefghijabcdefghijK", "-PACKAGE Unknown\r\n"},
    };
    for (const Case& c : cases) {
        Slc f(c.package, 1);
        ASSERT_EQ(HR_SLC_Begin(&f.info), 0);
        std::string s = f.Bytes();
        EXPECT_EQ(s.substr(13, 12), "-UNIT INCH\r\n");
        EXPECT_NE(s.find(c.line), std::string::npos) << c.package;
    }
}

TEST(SLCIO, AtMost254SamplingEntries)
{
    HrCapture capture;
    Slc f;
    ASSERT_EQ(HR_SLC_Begin(&f.info), 0);
    // The position of the count byte is saved now, to look it up after the table has been filled.
    long table_at = f.info.offset_table_size;
    for (int i = 0; i < 254; ++i)
        ASSERT_EQ(HR_SLC_AddSamplingEntry(i, 1, 0, &f.info), 0);
    EXPECT_EQ(HR_SLC_AddSamplingEntry(254, 1, 0, &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(),
              "ILLEGAL INPUT: !pInfo || pInfo->table_size < 0 || pInfo->table_size >= 254");
    ASSERT_EQ(HR_SLC_BeginLayer(0, &f.info), 0);
    std::string s = f.Bytes();
    EXPECT_EQ((unsigned char)s[(size_t)table_at], 254);
    // One count byte, 254 entries of 16 bytes and 4 bytes of layer height: the boundary count is
    // not in the file until a contour or the layer's end needs it.
    EXPECT_EQ(s.size(), (size_t)table_at + 1 + 254 * 16 + 4);
}

TEST(SLCIO, BoundaryCountsArePatchedAndEmptyLayersGetZero)
{
    Slc f;
    ASSERT_EQ(HR_SLC_Begin(&f.info), 0);
    ASSERT_EQ(HR_SLC_AddSamplingEntry(0, 1, 0, &f.info), 0);
    ASSERT_EQ(HR_SLC_BeginLayer(0, &f.info), 0);
    // The file now ends just after the layer's height, which is where the first contour will
    // reserve the boundary count.
    long count_at = std::ftell(f.info.pFile);
    ASSERT_EQ(HR_SLC_WriteContour(3, kTriangle, &f.info), 0);
    ASSERT_EQ(HR_SLC_WriteContour(3, kTriangle, &f.info), 0);
    EXPECT_EQ(f.info.offset_boundary_count, count_at);
    EXPECT_EQ(U32At(f.Bytes(), (size_t)count_at), 0u);  // not known yet
    ASSERT_EQ(HR_SLC_BeginLayer(1, &f.info), 0);          // all its loops were open
    ASSERT_EQ(HR_SLC_BeginLayer(2, &f.info), 0);
    ASSERT_EQ(HR_SLC_End(2, &f.info), 0);
    std::string s = f.Bytes();
    EXPECT_EQ(U32At(s, (size_t)count_at), 2u);
    // Past the 4-byte count lie two contours, each with 8 bytes of counts and 4 vertices of 8
    // bytes, so the next layer starts 84 bytes on.
    size_t layer1 = (size_t)count_at + 4 + 2 * (8 + 4 * 8);
    std::string tail;
    PutFloat(tail, 1.0f);
    PutU32(tail, 0);
    PutFloat(tail, 2.0f);
    PutU32(tail, 0);
    PutFloat(tail, 2.0f);
    PutU32(tail, 0xFFFFFFFFu);
    EXPECT_EQ(s.substr(layer1), tail);
}

TEST(SLCIO, RefusedContoursWriteNothingAndClearTheirPoints)
{
    HrCapture capture;
    Slc f;
    ASSERT_EQ(HR_SLC_Begin(&f.info), 0);
    ASSERT_EQ(HR_SLC_BeginLayer(0, &f.info), 0);
    size_t before = f.Bytes().size();
    // Set by hand so that the reset to 0 shows even though the contour is refused.
    f.info.point_count = 2;
    EXPECT_EQ(HR_SLC_WriteContour(2, kTriangle, &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: vertex_count < 3 || !aVertex");
    EXPECT_EQ(f.info.point_count, 0);
    EXPECT_EQ(HR_SLC_WriteContour(3, nullptr, &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(f.Bytes().size(), before);

    // Offset and count must be both zero, before a layer's first contour, or both set. The two
    // mixed states are tried in turn.
    f.info.offset_boundary_count = 0;
    f.info.boundary_count = 1;
    EXPECT_EQ(HR_SLC_WriteContour(3, kTriangle, &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !pInfo->offset_boundary_count");
    f.info.offset_boundary_count = 300;
    f.info.boundary_count = 0;
    EXPECT_EQ(HR_SLC_WriteContour(3, kTriangle, &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !pInfo->boundary_count");

    EXPECT_EQ(HR_SLC_WriteString("", &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !(*s)");
    EXPECT_EQ(HR_SLC_WriteString(nullptr, &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !s");
    EXPECT_EQ(HR_SLC_WriteByte(0, "x", &f.info), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !count || !ptr || !pInfo || !pInfo->pFile");
    // The starting value 7 makes it visible that a refused seek still writes 0 to its output.
    long previous = 7;
    EXPECT_EQ(HR_SLC_Seek(&f.info, 0, &previous), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: offset <= 0 || !pInfo || !pInfo->pFile");
    EXPECT_EQ(previous, 0);
}

TEST(SLCIO, CurvesOfOneLoopShareTheirJoints)
{
    // Three straight sides sample to two points each; each side's end is
    // the next one's start, so the loop keeps 3 points and writes 4.
    Slc f;
    ASSERT_EQ(HR_SLC_Begin(&f.info), 0);
    ASSERT_EQ(HR_SLC_BeginLayer(0, &f.info), 0);
    const double corners[4][2] = {{0, 0}, {2, 0}, {0, 2}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        double cv[6] = {corners[i][0], corners[i][1], 0, corners[i + 1][0], corners[i + 1][1], 0};
        double knot[2] = {0, 1};
        HR_Nurb side = {3, 0, 2, 2, cv, knot};
        ASSERT_EQ(HR_SLC_AddCurve(&side, &f.info), 0);
    }
    ASSERT_EQ(f.info.point_count, 3);
    EXPECT_EQ(f.info.point_capacity, 2500);
    const float want[6] = {0, 0, 2, 0, 0, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.info.points[i], want[i]);
    long at = std::ftell(f.info.pFile);
    ASSERT_EQ(HR_SLC_WriteContour(f.info.point_count, f.info.points, &f.info), 0);
    EXPECT_EQ(f.info.point_count, 0);
    // This is the layer's first contour, so its vertex count follows the 4-byte boundary count
    // reserved at the old end of the file.
    EXPECT_EQ(U32At(f.Bytes(), (size_t)at + 4), 4u);
}

TEST(SLCIO, FailedWritesAreReturned)
{
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    // Without a buffer the device's refusal reaches the writer at the write itself. A buffered
    // stream could accept the bytes and fail later, at a flush.
    std::setvbuf(full, nullptr, _IONBF, 0);
    HrCapture capture;
    HR_SLCInfo info = {};
    info.pFile = full;
    EXPECT_EQ(HR_SLC_Begin(&info), HR_UNABLE_TO_WRITE);
    EXPECT_EQ(capture.LastError(), "HR_SLC_WriteByte");
    EXPECT_EQ(HR_SLC_WriteContour(3, kTriangle, &info), HR_UNABLE_TO_SEEK);
    EXPECT_LT(HR_SLC_End(0, &info), 0);
    std::fclose(full);
}

}  // namespace SLCIO_test

// The object stream: byte layout in files and memory buffers, round trips,
// and streams that are cut short or corrupted.
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <random>

namespace nk_o_io_test {

static std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::string s = zktest::ReadFile(path);
    return std::vector<unsigned char>(s.begin(), s.end());
}

TEST(nk_o_io, FileLayoutIsBigEndian)
{
    NkStart();
    zktest::TempDir dir;
    const std::string path = dir.path + "/line.nk";
    const double P[3] = {0, 0, 0}, Q[3] = {1, 2, 3};
    NK_SPLINE* bs = MakeLine(3, P, Q, 1.0, 2.0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(nk_write(bs, f), 0);
    std::fclose(f);
    std::vector<unsigned char> b = FileBytes(path);
    const unsigned char head[] = {0x4E, 0x4B, 0x5F, 0x53, 0x50, 0x4C, 0x49, 0x4E,
                                  0x45, 0x00, 0x00, 0x00, 0x00, 0x03};
    ASSERT_GT(b.size(), 46u);
    EXPECT_EQ(std::memcmp(b.data(), head, sizeof head), 0);
    // Name 10, six integers, the first multiplicity: the first knot 1.0.
    const unsigned char one[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b.data() + 38, one, 8), 0);

    NK_MEM_BUF* buf = nk_write_mem(bs);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf->length, (int32_t)b.size());
    const unsigned char host_one[] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(buf->bytes + 38, host_one, 8), 0);
    nk_mem_buf_free(&buf);

    f = std::fopen(path.c_str(), "rb");
    NK_SPLINE* back = (NK_SPLINE*)nk_read(f);
    std::fclose(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_compare(bs, back), 0);
    nk_free((void**)&back);
    nk_free((void**)&bs);
}

// A curve of two 2-D lines of 15 and 16 spans without boxes writes
// 9 + 12 + (66 + 28 * 15) + (66 + 28 * 16) + 4 = 1025 bytes.
TEST(nk_o_io, MemoryBlockRoundsUpTo1024)
{
    NkStart();
    std::vector<NK_SPLINE*> parts;
    int start = 0;
    for (int n : {15, 16}) {
        NK_SPLINE* bs = nk_bld_bs_kn(2, nullptr, nullptr, 0, 1, n, 0, 0, 1);
        ShiftKnots(bs, start);
        std::vector<double> pts;
        for (int i = 0; i <= n; ++i)
            pts.push_back(start + i), pts.push_back(0);
        SetPoints(bs, pts);
        parts.push_back(bs);
        start += n;
    }
    NK_CURVE* c = MakeCurve(parts, 0);
    nk_free_mmbox(&c->box, 2);
    for (NK_SPLINE* bs : parts)
        nk_free_mmbox(&bs->box, 2);
    NK_MEM_BUF* buf = nk_write_mem(c);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf->length, 1025);
    EXPECT_GE(malloc_usable_size(buf->bytes), 2048u);
    NK_CURVE* back = (NK_CURVE*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_compare(c, back), 0);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);
    nk_free((void**)&c);
}

TEST(nk_o_io, PeriodicCubicRoundTrips)
{
    NkStart();
    zktest::TempDir dir;
    const std::string path = dir.path + "/p.nk";
    NK_SPLINE* bs = MakePeriodicCubic();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(nk_write(bs, f), 0);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    NK_SPLINE* a = (NK_SPLINE*)nk_read(f);
    std::fclose(f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(nk_compare(bs, a), 0);
    EXPECT_EQ(nk_check(a), 0);
    NK_MEM_BUF* buf = nk_write_mem(bs);
    NK_SPLINE* b = (NK_SPLINE*)nk_read_mem(buf);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(nk_compare(bs, b), 0);
    nk_mem_buf_free(&buf);
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_free((void**)&bs);
}

TEST(nk_o_io, OverlongNameConsumes100Bytes)
{
    NkStart();
    zktest::TempDir dir;
    const std::string path = dir.path + "/long.nk";
    FILE* f = std::fopen(path.c_str(), "wb");
    for (int i = 0; i < 150; ++i)
        std::fputc('A', f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(nk_read(f), nullptr);
    EXPECT_EQ(std::ftell(f), 100);
    std::fclose(f);
    EXPECT_EQ(nk_read(nullptr), nullptr);
}

// A failed memory write puts the byte-swapping file writer back.
TEST(nk_o_io, FailedMemoryWriteRestoresCallback)
{
    NkStart();
    NK_SPLINE* bad = MakeCubic(2);
    NK_NODE* node0 = bad->node0;
    bad->node0 = nullptr;
    EXPECT_EQ(nk_write_mem(bad), nullptr);
    bad->node0 = node0;
    // A curve type the reader refuses is not written either: such a stream
    // could never be read back.
    bad->ctype = 256;
    EXPECT_EQ(nk_write_mem(bad), nullptr);
    bad->ctype = 0;
    zktest::TempDir dir;
    const std::string path = dir.path + "/after.nk";
    FILE* f = std::fopen(path.c_str(), "wb");
    nk_io_put_i32(f, 3);
    std::fclose(f);
    const std::vector<unsigned char> want = {0, 0, 0, 3};
    EXPECT_EQ(FileBytes(path), want);
    nk_free((void**)&bad);
}

TEST(nk_o_io, PrintLevels)
{
    NkStart();
    NK_SPLINE* bs = MakeCubic(2);
    NkPrinted().clear();
    EXPECT_EQ(nk_print(bs, 0), 0);
    EXPECT_EQ(NkPrinted().rfind("CLASS: NK_SPLINE  (", 0), 0u);
    EXPECT_EQ(NkPrinted().find('\n'), NkPrinted().size() - 1);
    NkPrinted().clear();
    EXPECT_EQ(nk_print(bs, 2), 0);
    const std::string& t = NkPrinted();
    EXPECT_NE(t.find("dimension: 3\ndegree 3  spans 2\n->rat 0 (not rational)\n"
                     "B-spline type: 0 (nothing special)\n->form 0  (open)\n"),
              std::string::npos);
    EXPECT_NE(t.find("knot vector (multiplicity) value\n(3) 0  (1) 1  (3) 2\n"),
              std::string::npos);
    EXPECT_NE(t.find("\nControl points: { 0, 0, 1 }, ... ( 3 control points ) ..., "
                     "{ 4, 4, 1 }\n"),
              std::string::npos);
    // A missing end point: marked in the short form, listed as NULL in full.
    NK_NODE* last = bs->node0;
    while (last->next)
        last = last->next;
    double* pw = last->Pw;
    last->Pw = nullptr;
    NkPrinted().clear();
    nk_print(bs, 2);
    EXPECT_NE(NkPrinted().find("..., { NULL!? }\n"), std::string::npos);
    NkPrinted().clear();
    nk_print(bs, 3);
    EXPECT_NE(NkPrinted().find("  4: { NULL }\n"), std::string::npos);
    last->Pw = pw;
    EXPECT_EQ(nk_print(nullptr, 1), -1);
    nk_free((void**)&bs);
}

// A list holding a curve, a periodic spline and a nested list: the richest
// stream the object model writes.
static NK_MEM_BUF* SampleStream()
{
    const double A[2] = {0, 0}, B[2] = {1, 0}, C[2] = {1, 1};
    NK_CURVE* c = MakeCurve({MakeLine(2, A, B, 0, 1), MakeLine(2, B, C, 1, 2)}, 0);
    NK_LIST* inner = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(inner, MakeCubic(2), 1);
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(l, c, 1);
    nk_list_add(l, MakePeriodicCubic(), 1);
    nk_list_add(l, inner, 1);
    NK_MEM_BUF* buf = nk_write_mem(l);
    nk_free((void**)&l);
    return buf;
}

// Every proper prefix of a stream is refused and frees what it built (the
// sanitizer build reports any leak or stray access).
TEST(nk_o_io, TruncatedStreamsAreRefused)
{
    NkStart();
    NK_MEM_BUF* buf = SampleStream();
    ASSERT_NE(buf, nullptr);
    void* whole = nk_read_mem(buf);
    ASSERT_NE(whole, nullptr);
    nk_free(&whole);
    for (int32_t n = 0; n < buf->length; ++n) {
        NK_MEM_BUF cut = {n, buf->bytes};
        void* ob = nk_read_mem(&cut);
        EXPECT_EQ(ob, nullptr) << "prefix " << n;
        nk_free(&ob);
    }
    nk_mem_buf_free(&buf);
}

// Corrupted bytes give either a refusal or an object that can be checked
// and freed: never a crash or a huge allocation.
TEST(nk_o_io, CorruptedStreamsAreSafe)
{
    NkStart();
    NK_MEM_BUF* buf = SampleStream();
    ASSERT_NE(buf, nullptr);
    std::mt19937 rng(12345);
    std::vector<unsigned char> bytes;
    for (int trial = 0; trial < 3000; ++trial) {
        bytes.assign(buf->bytes, buf->bytes + buf->length);
        const int flips = 1 + trial % 3;
        for (int k = 0; k < flips; ++k) {
            const size_t at = rng() % bytes.size();
            bytes[at] = trial % 2 ? (unsigned char)rng() : bytes[at] ^ (1u << (rng() % 8));
        }
        NK_MEM_BUF bad = {buf->length, bytes.data()};
        void* ob = nk_read_mem(&bad);
        if (ob) {
            nk_check(ob);
            nk_free(&ob);
        }
    }
    nk_mem_buf_free(&buf);
}

// Lists nested far deeper than any model are refused before the stack runs
// out.
TEST(nk_o_io, DeepNestingIsRefused)
{
    NkStart();
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 100000; ++i) {
        const char name[] = "NK_LIST";
        bytes.insert(bytes.end(), name, name + 8);
        const int32_t one = 1;
        const unsigned char* p = (const unsigned char*)&one;
        bytes.insert(bytes.end(), p, p + 4);
    }
    NK_MEM_BUF buf = {(int32_t)bytes.size(), bytes.data()};
    EXPECT_EQ(nk_read_mem(&buf), nullptr);
}

}  // namespace nk_o_io_test

// Kernel objects as chunks of the geometry file: the exact bytes of a
// curve, round trips of every stored class, the reported refusals of the
// writer, and damaged chunks (cut, changed, out of range) that the reader
// refuses without leaking what it built.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/nk.h"
#include "kernel/objects/nk_o_int.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace HR_NKIO_test {

namespace {

using Bytes = std::vector<uint8_t>;

struct Report {
    std::string message;
    int line;
};
std::vector<Report> reports;

void Collect(const char*, int line, const char* message)
{
    reports.push_back({message, line});
}

class NkIo : public testing::Test {
protected:
    HR_ReportHook saved = HR_ErrorHook;
    void SetUp() override
    {
        NkStart();
        reports.clear();
        HR_ErrorHook = Collect;
        HR_SetNKIOCallbacks(nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        HR_ErrorHook = saved;
        HR_SetNKIOCallbacks(nullptr, nullptr, nullptr);
    }
};

// The object written as one object chunk: the write's code and the bytes.
int Write(void* ob, Bytes* out)
{
    FILE* f = tmpfile();
    const int rc = HR_WriteNKObject(ob, f);
    const long n = ftell(f);
    out->assign(size_t(n > 0 ? n : 0), 0);
    rewind(f);
    if (n > 0) {
        EXPECT_EQ(fread(out->data(), 1, size_t(n), f), size_t(n));
    }
    fclose(f);
    return rc;
}

Bytes Written(void* ob)
{
    Bytes b;
    EXPECT_EQ(Write(ob, &b), HR_SUCCESS);
    return b;
}

// Reads the first chunk of the bytes as a kernel object; *end gets the
// file position afterwards.
int Read(const Bytes& b, void** ob, long* end = nullptr)
{
    FILE* f = tmpfile();
    if (!b.empty())
        fwrite(b.data(), 1, b.size(), f);
    rewind(f);
    HR_ChunkHeader c;
    int rc = HR_BeginReadChunk(&c, f);
    *ob = nullptr;
    if (rc == HR_SUCCESS)
        rc = HR_ReadNKObject(&c, 0, ob);
    if (end)
        *end = ftell(f);
    fclose(f);
    return rc;
}

// Reads the bytes back and compares the object with the original.
void ExpectRoundTrip(void* ob)
{
    const Bytes b = Written(ob);
    void* back = nullptr;
    long end = 0;
    ASSERT_EQ(Read(b, &back, &end), HR_SUCCESS);
    ASSERT_TRUE(back);
    EXPECT_EQ(end, long(b.size()));
    EXPECT_EQ(nk_compare(ob, back), 0) << nk_msg(nk_ob_rec(ob), nk_compare(ob, back));
    EXPECT_EQ(nk_check(back), nk_check(ob));
    nk_free(&back);
}

uint32_t U32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

NK_CURVE* BezierCurve()
{
    NK_SPLINE* bs = MakeSpline(3, 3, 0, 0, {0, 0, 0, 1, 1, 1},
                               {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0});
    bs->ctype = NK_BEZIER;
    return nk_bs_to_crv(bs);
}

// Two unit squares side by side sharing the edge x = 1: the first owns
// the edge, the second's tedge along it is its twin.
NK_SHELL* TwoFaceShell()
{
    NK_FACE* a = SquareFace();
    std::vector<NK_TEDGE*> ta = LoopTedges(a);
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                {1, 0, 0, 2, 0, 0, 1, 1, 0, 2, 1, 0});
    nk_set_sbox(s);
    NK_TEDGE* twins[4] = {nullptr, nullptr, nullptr, ta[1]};
    NK_BOUNDARY* loop = SquareLoop(true, twins);
    NK_TEDGE* shared = loop->te0->prev;
    nk_free((void**)&shared->edge);  // the first face's tedge keeps the edge
    NK_FACE* b = nk_bld_face(nullptr, a, nullptr, s, 0, 0, loop);
    (void)b;
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, a);
    nk_ob_rebox(sh);
    return sh;
}

}  // namespace

// The clamped cubic Bezier of one span as a curve: every byte of the
// spline chunk's head, the box, the flags and knots, both check values.
TEST_F(NkIo, BezierCurveBytes)
{
    NK_CURVE* crv = BezierCurve();
    const Bytes b = Written(crv);
    ASSERT_EQ(b.size(), 256u);
    const Bytes head = {0x08, 0x00, 0x01, 0x00, 0xF8, 0x00, 0x00, 0x00};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
    EXPECT_EQ(b[254], 0xC5);
    EXPECT_EQ(b[255], 0x68);
    // The spline chunk after the curve's fields (dim, form, nbs, box).
    const size_t s = 8 + 8 + 4 + 48;
    const Bytes spline = {0x09, 0x00, 0x01, 0x00, 0xB2, 0x00, 0x00, 0x00, 0x09, 0x01, 0x01, 0x00,
                          0xAA, 0x00, 0x00, 0x00, 0x03, 0x00, 0x04, 0x04, 0x00, 0x00, 0x67};
    EXPECT_TRUE(std::equal(spline.begin(), spline.end(), b.begin() + s));
    double box[6], knots[2], pts[12];
    memcpy(box, &b[s + 23], sizeof box);
    EXPECT_EQ(b[s + 71], 0x03);
    memcpy(knots, &b[s + 72], sizeof knots);
    memcpy(pts, &b[s + 88], sizeof pts);
    const double want_box[6] = {0, 0, 0, 4, 2, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], want_box[i]);
    EXPECT_EQ(knots[0], 0.0);
    EXPECT_EQ(knots[1], 1.0);
    EXPECT_EQ(pts[3], 1.0);
    EXPECT_EQ(pts[4], 2.0);
    EXPECT_EQ(b[s + 184], 0xA9);
    EXPECT_EQ(b[s + 185], 0x02);

    void* back = nullptr;
    ASSERT_EQ(Read(b, &back), HR_SUCCESS);
    EXPECT_EQ(nk_compare(crv, back), 0);
    NK_SPLINE* bs = ((NK_CURVE*)back)->bs0;
    NK_NODE* first = bs->node0->prev->prev;
    EXPECT_EQ(first->t, bs->node0->t);
    EXPECT_EQ(first->next->t, bs->node0->t);
    EXPECT_EQ(bs->noden->next->t, bs->noden->t);
    EXPECT_EQ(bs->noden->next->next->t, bs->noden->t);
    EXPECT_NE(bs->node0->t, bs->noden->t);
    nk_free(&back);
    nk_free((void**)&crv);
}

// Every class the file stores comes back equal: a line (order 2, no flag
// byte, all knots stored), a rational arc, a periodic cubic with distinct
// end knots, a curve of three splines, a bare spline and surface, a face,
// and shells with twins across faces.
TEST_F(NkIo, RoundTripOfEveryClass)
{
    const double P[3] = {0, 0, 0}, Q[3] = {2, 1, 0}, R[3] = {1, 3, 1};
    int code = 0;
    std::vector<void*> obs = {
        LineCurve(3, P, Q, 0, 1),
        nk_crv_arc_3pt(P, R, Q, 3, &code),
        MakeCurve({MakeSpline(3, 3, 0, 2, {-2, -1, 0, 1, 2, 3, 4, 5, 6},
                              {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1,
                               0})},
                  2),
        MakeCurve({MakeLine(3, P, Q, 0, 1), MakeLine(3, Q, R, 1, 2), MakeLine(3, R, P, 2, 3)}, 1),
        MakeSpline(2, 2, 1, 0, {0, 0, 1, 1}, {0, 0, 1, 1, 1, 0.5, 2, 0, 1}),
        UnitPlane(),
        SquareFace(),
        Pillow(),
        TwoFaceShell(),
    };
    for (void* ob : obs) {
        SCOPED_TRACE(nk_class_name(nk_ob_rec(ob)));
        ASSERT_TRUE(ob);
        ExpectRoundTrip(ob);
        nk_free(&ob);
    }
}

// The writer's twin lists: a shell of two faces sharing one edge stores
// twin count 2 in the shell's data and 0 in each face; they pair again.
TEST_F(NkIo, TwinListsOfAShell)
{
    NK_SHELL* sh = TwoFaceShell();
    const Bytes b = Written(sh);
    EXPECT_EQ(U32(b, 16 + 56), 2u);  // outer, count and box, then the count
    EXPECT_EQ(b[76] | b[77] << 8, 1);
    EXPECT_EQ(b[78] | b[79] << 8, 0);
    // Each face chunk: its data's twin count after flipnorm, ftype, loops, box.
    int faces = 0;
    for (size_t at = 80; at + 16 < b.size() && faces < 2; ++faces) {
        ASSERT_EQ(U32(b, at), TCODE_NK_FACE);
        EXPECT_EQ(U32(b, at + 16 + 60), 0u);
        at += 8 + U32(b, at + 4);
    }
    EXPECT_EQ(faces, 2);
    void* back = nullptr;
    ASSERT_EQ(Read(b, &back), HR_SUCCESS);
    std::vector<NK_TEDGE*> tes;
    ASSERT_TRUE(nk_sh_tedges((NK_SHELL*)back, tes));
    ASSERT_EQ(tes.size(), 8u);
    EXPECT_EQ(tes[1]->twin, tes[7]);
    EXPECT_EQ(tes[7]->twin, tes[1]);
    EXPECT_EQ(tes[7]->edge, nullptr);
    for (NK_TEDGE* te : tes)
        EXPECT_EQ(te->spare, 0);
    nk_free(&back);
    nk_free((void**)&sh);
}

// A face closed on itself along a seam lists its two seam edges: twin
// count 2, indices 1 and 0; they pair again when read.
TEST_F(NkIo, SeamTwinsOfAFace)
{
    NK_FACE* face = SquareFace();
    std::vector<NK_TEDGE*> te = LoopTedges(face);
    te[1]->twin = te[3];
    te[3]->twin = te[1];
    nk_free((void**)&te[3]->edge);
    const Bytes b = Written(face);
    const size_t at = 16 + 60;  // flipnorm, ftype, loops word, box
    EXPECT_EQ(U32(b, at), 2u);
    EXPECT_EQ(b[at + 4] | b[at + 5] << 8, 1);
    EXPECT_EQ(b[at + 6] | b[at + 7] << 8, 0);
    void* back = nullptr;
    ASSERT_EQ(Read(b, &back), HR_SUCCESS);
    std::vector<NK_TEDGE*> r = LoopTedges((NK_FACE*)back);
    EXPECT_EQ(r[1]->twin, r[3]);
    EXPECT_EQ(r[3]->twin, r[1]);
    EXPECT_EQ(r[0]->twin, nullptr);
    nk_free(&back);
    nk_free((void**)&face);
}

// A face whose loops word is even gets the rectangle of its surface's
// domain first, then its stored loops.
TEST_F(NkIo, EvenLoopsWordAddsTheRectangle)
{
    NK_FACE* face = SquareFace();
    Bytes b = Written(face);
    b[16 + 8] = 2;
    b[16 + 8 + 1] = b[16 + 8 + 2] = b[16 + 8 + 3] = 0;
    // The check value again over the face's own fields (the nested
    // chunks have their own): flipnorm, ftype, word, box, twin count.
    static const uint8_t zeros[2] = {0, 0};
    const int crc = HR_CRC16(HR_CRC16(1, 64, &b[16]), 2, zeros);
    b[b.size() - 2] = uint8_t(crc >> 8);
    b[b.size() - 1] = uint8_t(crc);
    void* back = nullptr;
    ASSERT_EQ(Read(b, &back), HR_SUCCESS);
    NK_FACE* r = (NK_FACE*)back;
    EXPECT_EQ(nk_ring_count(r->bnd0), 2);
    EXPECT_EQ(nk_ring_count(r->bnd0->te0), 4);
    EXPECT_EQ(nk_compare(face->bnd0, r->bnd0->next), 0);
    nk_free(&back);
    nk_free((void**)&face);
}

// The writer's refusals, each reported with its line and text.
TEST_F(NkIo, WriterRefusals)
{
    Bytes b;
    EXPECT_EQ(Write(nullptr, &b), HR_ILLEGAL_INPUT);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].line, 1181);
    EXPECT_EQ(reports[0].message, "ILLEGAL INPUT: !object || !fileptr");

    // A class that is not stored: refused without a report.
    reports.clear();
    NK_CP_LIST* cpl = (NK_CP_LIST*)nk_new(NK_CP_LIST_ID);
    EXPECT_EQ(Write(cpl, &b), HR_ILLEGAL_INPUT);
    EXPECT_TRUE(reports.empty());
    nk_free((void**)&cpl);

    // A loop of 10001 trimmed edges.
    NK_TEDGE* te0 = nullptr;
    for (int i = 0; i < 10001; ++i)
        te0 = nk_bld_te(te0, te0 ? te0->prev : nullptr, nullptr, nullptr, 0, 0, 0, 1, nullptr, 0,
                        nullptr)->next;
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
    ASSERT_EQ(nk_ring_count(bnd->te0), 10001);
    EXPECT_EQ(Write(bnd, &b), HR_ILLEGAL_INPUT);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().line, 690);
    EXPECT_EQ(reports.back().message, "ILLEGAL INPUT: te != te0");
    nk_free((void**)&bnd);

    // A curve whose ring holds fewer splines than it counts.
    NK_CURVE* crv = BezierCurve();
    crv->nbs = 2;
    EXPECT_EQ(Write(crv, &b), HR_ILLEGAL_INPUT);
    EXPECT_EQ(reports.back().line, 269);
    nk_free((void**)&crv);
}

// A face with more twin pairs than 16-bit indices can name is refused.
TEST_F(NkIo, WriterRefusesATwinListBeyondSixteenBits)
{
    NK_FACE* face = SquareFace();
    // Seven more loops of 9400 edges paired among themselves.
    std::vector<NK_TEDGE*> all;
    for (int l = 0; l < 7; ++l) {
        NK_TEDGE* te0 = nullptr;
        for (int i = 0; i < 9400; ++i) {
            NK_TEDGE* te = nk_bld_te(te0, te0 ? te0->prev : nullptr, nullptr, nullptr, 0, 0, 0, 1,
                                     nullptr, 0, (i % 2) ? all.back() : nullptr);
            all.push_back(te);
            if (!te0)
                te0 = te;
        }
        nk_ring_append((void**)&face->bnd0, nk_bld_bnd(nullptr, nullptr, nullptr, 1, te0), face);
    }
    Bytes b;
    EXPECT_EQ(Write(face, &b), HR_ILLEGAL_INPUT);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().line, 845);
    EXPECT_EQ(reports.back().message, "ILLEGAL INPUT: twincnt > 65536");
    nk_free((void**)&face);
}

// Damaged chunks: each gives its code and leaves nothing allocated (the
// sanitizer build checks the leaks).
TEST_F(NkIo, DamagedChunks)
{
    NK_CURVE* crv = BezierCurve();
    const Bytes good = Written(crv);
    const size_t s = 68;  // the spline chunk
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        int rc;
        bool object;  // the object read is handed back (after its own CRC failed)
    } cases[] = {
        {"low byte of a control point", s + 88 + 8, 0x5A, HR_CRC_FAILED, false},
        {"low byte of the curve's box", 20, 0x5A, HR_CRC_FAILED, true},
        {"dim 0", s + 16, 0, HR_UNEXPECTED_VALUE, false},
        {"rat 3", s + 17, 3, HR_UNEXPECTED_VALUE, false},
        {"order 1", s + 18, 1, HR_UNEXPECTED_VALUE, false},
        {"order 34", s + 18, 34, HR_UNEXPECTED_VALUE, false},
        {"cv count below the order", s + 19, 3, HR_UNEXPECTED_VALUE, false},
        {"cv count negative", s + 20, 0x80, HR_UNEXPECTED_VALUE, false},
        {"form 4", s + 21, 4, HR_UNEXPECTED_VALUE, false},
        {"clamp flags 4", s + 71, 4, HR_UNEXPECTED_VALUE, false},
        {"decreasing knots", s + 72 + 7, 0x40, HR_UNEXPECTED_VALUE, false},
        {"a NaN knot", s + 72 + 7, 0x7F, HR_UNEXPECTED_VALUE, false},
        {"a surface where a spline belongs", s, 0x07, HR_UNEXPECTED_VALUE, false},
        {"curve dim 65", 16, 65, HR_UNEXPECTED_VALUE, false},
        {"curve form -2", 17, 0xFE, HR_UNEXPECTED_VALUE, false},
        {"nbs beyond the chunk", 19, 0x10, HR_UNEXPECTED_VALUE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        b[c.at] = c.value;
        if (std::string(c.what) == "a NaN knot")
            b[c.at - 1] = 0xF8;
        void* ob = nullptr;
        EXPECT_EQ(Read(b, &ob), c.rc);
        EXPECT_EQ(ob != nullptr, c.object);
        nk_free(&ob);
    }
    nk_free((void**)&crv);

    // A twin index equal to the twin count.
    NK_SHELL* sh = TwoFaceShell();
    Bytes b = Written(sh);
    b[76] = 2;
    void* ob = nullptr;
    EXPECT_EQ(Read(b, &ob), HR_UNEXPECTED_VALUE);
    EXPECT_EQ(ob, nullptr);
    // Twins that are not mutual.
    b[76] = 0;
    EXPECT_EQ(Read(b, &ob), HR_UNEXPECTED_VALUE);
    EXPECT_EQ(ob, nullptr);
    nk_free((void**)&sh);
}

// Typecodes of the category that are not stored are passed over by their
// length; other categories and short lengths are refused with reports.
TEST_F(NkIo, UnknownTypecodesAndHeaders)
{
    Bytes b = {0x0A, 0x00, 0x01, 0x00, 0x0C, 0, 0, 0};
    b.resize(b.size() + 12, 0xEE);
    void* ob = nullptr;
    long end = 0;
    EXPECT_EQ(Read(b, &ob, &end), HR_SUCCESS);
    EXPECT_EQ(ob, nullptr);
    EXPECT_EQ(end, 20);

    b[2] = 0x02;  // another category
    EXPECT_EQ(Read(b, &ob), HR_ILLEGAL_INPUT);
    EXPECT_EQ(reports.back().line, 1265);
    b[2] = 0x01;
    b[0] = 0x09;
    b[4] = 9;  // shorter than the least object chunk
    EXPECT_EQ(Read(b, &ob), HR_ILLEGAL_INPUT);
    EXPECT_EQ(reports.back().line, 1265);
    EXPECT_EQ(HR_ReadNKObject(nullptr, 0, &ob), HR_ILLEGAL_INPUT);
    EXPECT_EQ(reports.back().line, 1264);
    EXPECT_EQ(reports.back().message, "ILLEGAL INPUT: !objectheader || !objectheader->file");
}

// The hooks: the write hook's chunks come before the data chunk; a reader
// without a read hook passes over them; a hook's code aborts the object.
namespace {
int app_chunks(void*, uint32_t, FILE* f)
{
    HR_ChunkHeader h;
    HR_BeginWriteChunk(0x00020001, 0, &h, f);
    HR_WriteInt(42, &h);
    HR_EndWriteChunk(&h);
    HR_BeginWriteChunk(0x80020002u, 7, &h, f);
    return HR_SUCCESS;
}
int after_reads;
int count_after(void*, int, Header*)
{
    ++after_reads;
    return HR_SUCCESS;
}
int refuse_after(void*, int nested, Header*)
{
    return nested ? HR_SUCCESS : -7;
}
}  // namespace

TEST_F(NkIo, Hooks)
{
    NK_SHELL* sh = TwoFaceShell();
    HR_SetNKIOCallbacks(app_chunks, nullptr, count_after);
    const Bytes b = Written(sh);
    EXPECT_EQ(U32(b, 8), 0x00020001u);
    after_reads = 0;
    void* back = nullptr;
    ASSERT_EQ(Read(b, &back), HR_SUCCESS);
    EXPECT_EQ(nk_compare(sh, back), 0);
    // The shell, 2 faces, 2 surfaces, 2 loops, 8 tedges with 7 edges and
    // 8 pedges of one spline each.
    EXPECT_EQ(after_reads, 1 + 2 + 2 + 2 + 8 + 2 * (7 + 8));
    nk_free(&back);
    HR_SetNKIOCallbacks(nullptr, nullptr, refuse_after);
    EXPECT_EQ(Read(b, &back), -7);
    EXPECT_TRUE(back);  // the object read is the caller's
    nk_free(&back);
    nk_free((void**)&sh);
}

// Every prefix of a file of a curve and a shell, and 10,000 random byte
// changes, read without a crash or a leak.
TEST_F(NkIo, EveryPrefixAndRandomChanges)
{
    NK_CURVE* crv = BezierCurve();
    NK_SHELL* sh = TwoFaceShell();
    const Bytes files[2] = {Written(crv), Written(sh)};
    int failed = 0;
    for (const Bytes& full : files)
        for (size_t n = 0; n < full.size(); ++n) {
            void* ob = nullptr;
            const int rc = Read(Bytes(full.begin(), full.begin() + long(n)), &ob);
            failed += rc != HR_SUCCESS;
            nk_free(&ob);
        }
    EXPECT_EQ(failed, int(files[0].size() + files[1].size()));
    std::mt19937 rng(25);
    for (int i = 0; i < 10000; ++i) {
        Bytes b = files[i % 2];
        const size_t at = rng() % b.size();
        b[at] = uint8_t(b[at] ^ (1 + rng() % 255));
        void* ob = nullptr;
        Read(b, &ob);
        nk_free(&ob);
    }
    reports.clear();
    nk_free((void**)&crv);
    nk_free((void**)&sh);
}

}  // namespace HR_NKIO_test

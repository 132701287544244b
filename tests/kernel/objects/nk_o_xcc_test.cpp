// Intersection result headers: checks, comparisons, copies that share the
// intersected objects, frees that leave them alone, prints, and the refusal
// of the object stream.
#include "tests/kernel/nk_o_fixture.h"

#include <cstdio>

namespace nk_o_xcc_test {

static NK_CURVE* Line3(double x0, double x1)
{
    const double P[3] = {x0, 0, 0}, Q[3] = {x1, 1, 0};
    return nk_crv_line(P, Q, 3);
}

// A ring of n records at s = 0, 1, ... with A = B = (s, 0, 0).
static NK_CCXD* Ring(int n)
{
    NK_CCXD* first = nullptr;
    for (int i = 0; i < n; ++i) {
        const double P[3] = {(double)i, 0, 0};
        NK_CCXD* r = nk_bld_ccxd(first, first ? first->prev : nullptr, i, i, P, P, 0.0, 0, 3);
        if (!first)
            first = r;
    }
    return first;
}

TEST(nk_o_xcc, CheckCompareCopy)
{
    NkStart();
    NK_CURVE* a = Line3(0, 1);
    NK_CURVE* b = Line3(0, 2);
    NK_XCC_HEADER* x = nk_bld_xcc_header(a, b, 1e-3, nullptr);
    EXPECT_EQ(nk_check(x), 4);
    x->ccxd0 = Ring(3);
    EXPECT_EQ(nk_check(x), 0);
    NK_XCC_HEADER* y = nk_bld_xcc_header(a, b, 1e-3, Ring(2));
    EXPECT_EQ(nk_compare(x, y), 503);
    EXPECT_EQ(nk_compare(y, x), 504);
    EXPECT_EQ(nk_count(x), 0);

    NK_XCC_HEADER* c = (NK_XCC_HEADER*)nk_copy(x);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->eps, -1.0);
    EXPECT_EQ(c->crvA, a);
    EXPECT_EQ(nk_compare(x, c), 0);
    c->ccxd0->next->parallel = 1;
    EXPECT_EQ(nk_compare(x, c), 514);
    c->ccxd0->B[1] = 0.5;  // an earlier record decides
    EXPECT_EQ(nk_compare(x, c), 508);
    EXPECT_EQ(nk_nbytes(x), (int)(sizeof(NK_XCC_HEADER) + 3 * sizeof(NK_CCXD)));

    NkPrinted().clear();
    nk_print(c, 2);
    EXPECT_NE(NkPrinted().find("eps = -1  crvA = "), std::string::npos) << NkPrinted();
    EXPECT_NE(NkPrinted().find("3 points.\n"), std::string::npos);
    nk_free((void**)&c);
    nk_free((void**)&y);
    nk_free((void**)&x);
    // The curves belong to the caller and are still whole.
    EXPECT_EQ(nk_check(a), 0);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_o_xcc, CurveSurfaceRecords)
{
    NkStart();
    NK_XCS_HEADER* x = (NK_XCS_HEADER*)nk_new(NK_XCS_HEADER_ID);
    EXPECT_EQ(nk_check(x), 0);  // no points, no curve, no surface
    NK_CSXD* r = (NK_CSXD*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_CSXD));
    r->S[2] = 1.0;
    r->dist = 1.0;
    x->csxd0 = r;
    EXPECT_EQ(nk_check(x), 0);
    r->dist = 1.5;
    EXPECT_EQ(nk_check(x), 5);
    r->dist = 1.0;
    x->eps = -1;
    EXPECT_EQ(nk_check(x), 4);
    x->eps = 0.01;
    EXPECT_EQ(nk_count(x), 1);

    NK_XCS_HEADER* c = (NK_XCS_HEADER*)nk_copy(x);
    EXPECT_EQ(c->eps, 0.01);
    EXPECT_EQ(nk_compare(x, c), 0);
    c->eps = 0.02;
    EXPECT_EQ(nk_compare(x, c), 518);
    c->eps = 0.01;
    c->csxd0->uv[1] = 1e-9;
    EXPECT_EQ(nk_compare(x, c), 506);

    NkPrinted().clear();
    nk_print(x, 1);
    char want[128];
    std::snprintf(want, sizeof want, "eps = 0.01  crv = %p  srf = %p  1 intersection points.\n",
                  (void*)nullptr, (void*)nullptr);
    EXPECT_EQ(NkPrinted().substr(NkPrinted().find('\n') + 1), want);
    r->parallel = 1;
    r->from = -2;
    r->to = 1;
    NkPrinted().clear();
    nk_print(x, 2);
    EXPECT_NE(NkPrinted().find("|C - S| = 1\nThe curve's tangent is perpidicular to the "
                               "surface's normal.\nCurve is from left end of curve, to above "
                               "surface.\n"),
              std::string::npos)
        << NkPrinted();
    nk_free((void**)&c);
    nk_free((void**)&x);
}

// Headers have no stream form: writing one fails before anything reaches
// the stream, so a file never holds half an object.
TEST(nk_o_xcc, HeadersAreNotStreamed)
{
    NkStart();
    static size_t written;
    written = 0;
    NK_WRITE_FN old = nk_set_write_fn([](const void*, size_t size, size_t count, void*) {
        written += size * count;
        return count;
    });
    for (int id : {NK_XCC_HEADER_ID, NK_XCS_HEADER_ID, NK_XSS_3D_HEADER_ID, NK_XSS_HEADER_ID,
                   NK_XFF_HEADER_ID}) {
        void* h = nk_new(id);
        char stream = 0;
        EXPECT_EQ(nk_write(h, &stream), -2) << id;
        nk_free(&h);
    }
    nk_set_write_fn(old);
    EXPECT_EQ(written, 0u);
    // A stream naming such a class reads nothing.
    const char name[] = "NK_XCC_HEADER";
    NK_MEM_BUF buf = {(int32_t)sizeof name, (unsigned char*)name};
    EXPECT_EQ(nk_read_mem(&buf), nullptr);
}

}  // namespace nk_o_xcc_test

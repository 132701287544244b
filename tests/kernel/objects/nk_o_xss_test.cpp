// Surface-surface and face-face intersection results: ring checks,
// comparisons by ring lengths and fields, children and counts, frees of
// everything owned.
#include "tests/kernel/nk_o_fixture.h"

namespace nk_o_xss_test {

static NK_CURVE* Line(double y)
{
    const double P[3] = {0, y, 0}, Q[3] = {1, y, 0};
    return nk_crv_line(P, Q, 3);
}

// A header with n csegs (curves at y = 0, 1, ...), p psegs of two points
// and r refpts, on two stand-in surfaces (any checkable objects).
static NK_XSS_HEADER* Xss(int n, int p, int r, void* srf)
{
    // Both sides get the same pointer, and the header does not own it: one srf serves several
    // headers in turn and is checked and freed by the test after they are gone.
    NK_XSS_HEADER* x = nk_bld_xss_header((NK_SURFACE*)srf, (NK_SURFACE*)srf, 1e-6, 1e-4,
                                         nullptr, nullptr, nullptr);
    // Each segment takes a fresh curve that is freed along with the header; no test frees it
    // separately.
    for (int i = 0; i < n; ++i)
        nk_xss_add_seg(&x->cseg0, i, i + 1, Line(i), nullptr, nullptr, 0, 0, 1, -1, 1, -1);
    for (int i = 0; i < p; ++i) {
        NK_XSS_PT* a = (NK_XSS_PT*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_XSS_PT));
        // Passing a as both neighbours closes a ring of two: a, b and back to a.
        NK_XSS_PT* b = (NK_XSS_PT*)nk_bld_dbl(a, a, sizeof(NK_XSS_PT));
        nk_xss_add_pseg(&x->pseg0, a, b, 0, 0, 0, 0);
    }
    for (int i = 0; i < r; ++i) {
        // Va and Vb differ only in z, by 5 - 3 = 2, which is the 2.0 handed over below.
        const double Va[3] = {1, 2, 3}, Vb[3] = {1, 2, 5}, uv[2] = {0.5, 0.5};
        nk_xss_add_refpt(&x->refpt0, i, Va, Vb, uv, uv, 2.0, 0);
    }
    return x;
}

TEST(nk_o_xss, ChecksAndComparisons)
{
    NkStart();
    NK_XSS_HEADER* e = (NK_XSS_HEADER*)nk_new(NK_XSS_HEADER_ID);
    EXPECT_EQ(nk_check(e), 2);
    EXPECT_EQ(nk_copy(e), nullptr);
    nk_free((void**)&e);

    NK_CURVE* srf = Line(9);
    NK_XSS_HEADER* a = Xss(2, 1, 2, srf);
    EXPECT_EQ(nk_check(a), 0);
    EXPECT_EQ(nk_count(a), 2);
    EXPECT_EQ(nk_child(a, 1), a->cseg0->next->crv);
    // In a ring of two, children 1 and -1 are the same curve, reached once through next and once
    // through prev.
    EXPECT_EQ(nk_child(a, -1), a->cseg0->prev->crv);
    const struct { int n, p, r, want; } cases[] = {
        {3, 1, 2, 505}, {2, 2, 2, 506}, {2, 1, 1, 507}, {2, 1, 2, 0}};
    // Against a's counts 2, 1, 2, each of the first three rows changes one ring, so the code tells
    // which length differs. The last row gives 0 although its curves are separate objects, so they
    // are not compared by address.
    for (const auto& c : cases) {
        NK_XSS_HEADER* b = Xss(c.n, c.p, c.r, srf);
        EXPECT_EQ(nk_compare(a, b), c.want) << c.n << c.p << c.r;
        nk_free((void**)&b);
    }
    NK_XSS_HEADER* b = Xss(2, 1, 2, srf);
    // The ring lengths agree here, so the comparison gets as far as the fields, and a change in
    // the second refpt is enough.
    b->refpt0->next->Va[0] = 7;
    EXPECT_EQ(nk_compare(a, b), 520);
    nk_free((void**)&b);

    // A cseg ring left open at its end.
    NK_XSS_CSEG* last = a->cseg0->prev;
    last->next = nullptr;
    EXPECT_EQ(nk_check(a), 6);
    // The ring has to be closed again before the header is printed and freed.
    last->next = a->cseg0;
    NkPrinted().clear();
    nk_print(a, 1);
    EXPECT_NE(NkPrinted().find("Number of psegs:  1\nNumber of csegs:  2\nNumber of refpts: 2\n"),
              std::string::npos);
    nk_free((void**)&a);
    EXPECT_EQ(nk_check(srf), 0);
    nk_free((void**)&srf);
}

TEST(nk_o_xss, ModelSpaceResult)
{
    NkStart();
    NK_XSS_3D_HEADER* e = (NK_XSS_3D_HEADER*)nk_new(NK_XSS_3D_HEADER_ID);
    // Unlike NK_XSS_HEADER, this class passes its check with no surfaces, curves or points.
    EXPECT_EQ(nk_check(e), 0);
    EXPECT_EQ(nk_count(e), 0);
    NkPrinted().clear();
    nk_print(e, 1);
    EXPECT_NE(NkPrinted().find("->ftol              0\n"), std::string::npos);
    EXPECT_NE(NkPrinted().find("( 0 points )"), std::string::npos);
    nk_free((void**)&e);

    NK_CURVE* srf = Line(9);
    NK_CRVS_LIST* crvs = nk_bld_crvl(Line(0));
    nk_crvs_add(crvs, Line(1));
    NK_CP_LIST* pts = nk_bld_cp_list(nullptr, nullptr, 1, 3);
    pts->cp1->Pw[0] = pts->cp1->Pw[1] = pts->cp1->Pw[2] = 0;
    // The header takes over both lists, so freeing x releases them; the surface stays with the
    // test.
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header((NK_SURFACE*)srf, (NK_SURFACE*)srf, crvs, pts,
                                              nullptr, 1e-3);
    EXPECT_EQ(nk_check(x), 0);
    EXPECT_EQ(nk_count(x), 2);
    EXPECT_EQ(nk_child(x, 1), crvs->crvs0->next->crv);
    NK_XSS_3D_HEADER* c = (NK_XSS_3D_HEADER*)nk_copy(x);
    ASSERT_NE(c, nullptr);
    // A copy gets its own curve list but shares the surfaces.
    EXPECT_NE(c->x_crvs, x->x_crvs);
    EXPECT_EQ(c->srfA, x->srfA);
    EXPECT_EQ(nk_compare(x, c), 0);
    c->ftol = 1;
    EXPECT_EQ(nk_compare(x, c), 506);
    // Zero passed on the empty header above; a negative ftol is refused.
    x->ftol = -1;
    EXPECT_EQ(nk_check(x), 7);
    nk_free((void**)&c);
    nk_free((void**)&x);
    nk_free((void**)&srf);
}

// A bare object stands in for a tedge: the header only frees, measures
// and hands on its tedges.
static NK_TEDGE* Tedge()
{
    // Only an NK_OB lies behind this pointer, so reading any NK_TEDGE field through it would run
    // past the object.
    return (NK_TEDGE*)nk_new(NK_OB_ID);
}

TEST(nk_o_xff, RingsChildrenAndFree)
{
    NkStart();
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)nk_new(NK_XFF_HEADER_ID);
    EXPECT_EQ(nk_check(x), 2);
    NK_XFF_HEADER* y = (NK_XFF_HEADER*)nk_new(NK_XFF_HEADER_ID);
    EXPECT_EQ(nk_compare(x, y), -2);
    EXPECT_EQ(nk_copy(x), nullptr);
    nk_free((void**)&y);
    NK_TEDGE* A[3];
    for (int i = 0; i < 3; ++i) {
        A[i] = Tedge();
        // The new entry goes between the last one and the head, which keeps the order A[0], A[1],
        // A[2]; the head is set only once.
        NK_TEDL* r = nk_bld_tedl(x->nteAdp, x->nteAdp ? x->nteAdp->prev : nullptr, i, i + 1, A[i], 0, 0, 1, -1);
        if (!x->nteAdp)
            x->nteAdp = r;
    }
    for (int i = 0; i < 2; ++i) {
        NK_TEDL* r = nk_bld_tedl(x->nteBdp, x->nteBdp ? x->nteBdp->prev : nullptr, i, i + 1,
                                 i ? Tedge() : nullptr, 0, 0, -1, 1);
        if (!x->nteBdp)
            x->nteBdp = r;
    }
    // Only face A's ring is counted; the two entries for face B do not show.
    EXPECT_EQ(nk_count(x), 3);
    EXPECT_EQ(nk_child(x, 0), A[0]);
    EXPECT_EQ(nk_child(x, -1), x->nteAdp->prev->te);
    // Five steps round a ring of three pass the head once and stop at entry 2, the last.
    EXPECT_EQ(nk_child(x, 5), x->nteAdp->prev->te);  // the walk goes round
    // Five entries; one of face B's has no tedge; each tedge is a bare object.
    EXPECT_EQ(nk_nbytes(x), (int)(sizeof(NK_XFF_HEADER) + 5 * sizeof(NK_TEDL) +
                                  4 * sizeof(NK_OB)));
    NkPrinted().clear();
    nk_print(x, 2);
    EXPECT_NE(NkPrinted().find("Number new face A tedges:  3\nNumber new face B tedges:  2\n"),
              std::string::npos);
    EXPECT_NE(NkPrinted().find("ote0: 0\n\note1: 0\n\n"), std::string::npos);
    // The tedges go with the header, so the pointers in A are dead after this.
    nk_free((void**)&x);
}

}  // namespace nk_o_xss_test

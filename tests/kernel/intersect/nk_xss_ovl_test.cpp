// The common region of coplanar patches: shared sides once, overlap pieces
// split at the crossings, a corner contact as a point, and a partner whose
// normal is turned.
#include "tests/kernel/nk_xana_fixture.h"

namespace nk_xss_ovl_test {

using namespace zkxana;

namespace {
TolInit tol_init;

int Region(NK_XSS_3D_HEADER* h, int* e) { return nk_xss_ovl_region(h, 1e-6, e); }

// The rectangle [x0, x1] x [y0, y1] in z = 0, normal +z (or -z when flipped).
NK_SURFACE* Rect(double x0, double x1, double y0, double y1, bool flipped = false)
{
    return flipped ? Pln3({x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0})
                   : Pln3({x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0});
}

double TotalLength(const std::vector<NK_CURVE*>& crvs)
{
    double L = 0;
    for (NK_CURVE* c : crvs)
        L += Length(c);
    return L;
}
}  // namespace

TEST(nk_xss_ovl_region, CoplanarPatches)
{
    const struct {
        double b[4];
        bool flipped;
        double length;  // of the overlap curves
        size_t npts;
        const char* what;
    } cases[] = {
        {{0, 2, 0, 1}, false, 6, 0, "identical"},
        {{0, 2, 0, 1}, true, 6, 0, "identical, B turned"},
        {{1, 3, 0, 1}, false, 4, 0, "overlapping in [1,2]x[0,1]"},
        {{1, 3, 0, 1}, true, 4, 0, "overlapping, B turned"},
        {{2, 3, 1, 2}, false, 0, 1, "touching at a corner"},
        {{0.5, 1.5, 0.25, 0.75}, false, 3, 0, "B inside A"},
    };
    NK_SURFACE* A = Rect(0, 2, 0, 1);
    for (const auto& c : cases) {
        NK_SURFACE* B = Rect(c.b[0], c.b[1], c.b[2], c.b[3], c.flipped);
        Result r;
        RunPair(&r, A, B, Region);
        EXPECT_EQ(r.answer, 1) << c.what;
        EXPECT_EQ(r.err, 0) << c.what;
        EXPECT_TRUE(r.crvs.empty()) << c.what;
        EXPECT_NEAR(TotalLength(r.ov), c.length, 1e-9) << c.what;
        EXPECT_EQ(r.pts.size(), c.npts) << c.what;
        if (c.npts == 1)
            ExpectPt(r.pts[0], {2, 1, 0}, 1e-9);
        nk_free_srf(&B);
    }
    nk_free_srf(&A);
}

TEST(nk_xss_ovl_region, SharedSidesComeFromAOnly)
{
    NK_SURFACE* A = Rect(0, 2, 0, 1);
    NK_SURFACE* B = Rect(0, 2, 0, 1);
    Result r;
    RunPair(&r, A, B, Region);
    ASSERT_EQ(r.ov.size(), 4u);
    // A's loop order: bottom, right, top (reversed), left (reversed).
    const Pt starts[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    for (size_t i = 0; i < 4; ++i)
        ExpectPt(Eval(r.ov[i]->bs0, T0(r.ov[i]->bs0)), starts[i], 1e-12);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

TEST(nk_srf_bnd_loop, TurnsEitherWayAndSkipsPoles)
{
    NK_SURFACE* A = Rect(0, 2, 0, 1);
    NK_CURVE *crv[4], *pcrv[4];
    for (int rev = 0; rev < 2; ++rev) {
        nk_srf_bnd_loop(A, rev, crv, pcrv);
        // Each side ends where the next begins, in the loop's direction.
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(crv[i], nullptr);
            const int k = rev ? (i + 3) % 4 : (i + 1) % 4;
            const Pt end = Eval(crv[i]->bs0, T1(crv[i]->bs0));
            ExpectPt(end, Eval(crv[k]->bs0, T0(crv[k]->bs0)), 1e-12);
            // The parameter line runs with the 3-D side.
            double u0, v0, u1, v1;
            nk_srf_dom_corners(A, &u0, &v0, &u1, &v1);
            const Pt uv = Eval(pcrv[i]->bs0, T1(pcrv[i]->bs0));
            double P[3];
            nk_eval_srf_pt(uv[0], uv[1], A, P);
            ExpectPt({P[0], P[1], P[2]}, end, 1e-12);
        }
        for (int i = 0; i < 4; ++i) {
            nk_free_crv(&crv[i]);
            nk_free_crv(&pcrv[i]);
        }
    }
    nk_free_srf(&A);
    NK_SURFACE* S = Sphere({0, 0, 0}, 1);
    nk_srf_bnd_loop(S, 0, crv, pcrv);
    int sides = 0;
    for (int i = 0; i < 4; ++i) {
        sides += crv[i] != nullptr;
        nk_free_crv(&crv[i]);
        nk_free_crv(&pcrv[i]);
    }
    EXPECT_EQ(sides, 2);  // the two pole sides have no curve
    nk_free_srf(&S);
}

TEST(nk_srf_same_sense, ByNormalsAndSenses)
{
    NK_SURFACE* A = Rect(0, 2, 0, 1);
    NK_SURFACE* B = Rect(0, 2, 0, 1, true);
    NK_SURFACE* S = Sphere({0, 0, 0}, 1);
    NK_SURFACE* S2 = Sphere({0, 0, 0}, 1);
    int err = 0;
    EXPECT_EQ(nk_srf_same_sense(A, A, &err), 1);
    EXPECT_EQ(nk_srf_same_sense(A, B, &err), -1);
    EXPECT_EQ(nk_srf_same_sense(A, S, &err), 0);
    EXPECT_EQ(nk_srf_same_sense(S, S2, &err), 1);
    EXPECT_EQ(err, 0);
    nk_free_srf(&A);
    nk_free_srf(&B);
    nk_free_srf(&S);
    nk_free_srf(&S2);
}

TEST(nk_xss_ovl_region, EqualSpheresShareOnlyTheirSeam)
{
    // The pole sides have no curve; the two seam meridians of A lie on B.
    NK_SURFACE* A = Sphere({0, 0, 0}, 1);
    NK_SURFACE* B = Sphere({0, 0, 0}, 1);
    Result r;
    RunPair(&r, A, B, Region);
    EXPECT_EQ(r.err, 0);
    EXPECT_TRUE(r.pts.empty());
    EXPECT_NEAR(TotalLength(r.ov), 2 * M_PI, 1e-6);
    for (NK_CURVE* c : r.ov)
        for (const Pt& p : Samples(c, 8))
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1, 1e-6);
    nk_free_srf(&A);
    nk_free_srf(&B);
}

}  // namespace nk_xss_ovl_test

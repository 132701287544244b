// Iso-curves of faces: the pieces of a surface's iso-curve inside the loops.
#include "tests/nk/nk_face_fixture.h"

namespace nk_crv_iso_test {

TEST(nk_crv_uface, PiecesBetweenTheLoops)
{
    NkStart();
    NK_FACE* f = FaceF();
    // Starts at -1 so that the zero checked below must have been written by the call.
    int err = -1;
    NK_CURVE* c = (NK_CURVE*)nk_crv_uface(1, f->srf, f->bnd0, &err);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(err, 0);
    // At u = 1 the line is inside the face from v = 0.5 to 2.5 except across the hole, 1.2 to 1.6,
    // which leaves two pieces; form -1 marks them as unconnected.
    ASSERT_EQ(c->nbs, 2);
    EXPECT_EQ(c->form, -1);
    NK_SPLINE* a = c->bs0;
    NK_SPLINE* b = a->next;
    // Each piece keeps the surface's own v as its parameter, so evaluating it at 0.5 gives the
    // point at v = 0.5.
    EXPECT_EQ(Domain(a), (std::vector<double>{0.5, 1.2}));
    EXPECT_EQ(Domain(b), (std::vector<double>{1.6, 2.5}));
    ExpectAllNear(At(a, 0.5), {1, 0.5, 0}, 1e-15);
    ExpectAllNear(At(a, 1.2), {1, 1.2, 0}, 1e-15);
    ExpectAllNear(At(b, 1.6), {1, 1.6, 0}, 1e-15);
    ExpectAllNear(At(b, 2.5), {1, 2.5, 0}, 1e-15);
    nk_free_crv(&c);
    // Along v through the hole, beside it, along a hole side, and outside.
    c = (NK_CURVE*)nk_crv_vface(1.4, f->srf, f->bnd0, &err);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nbs, 2);
    EXPECT_EQ(Domain(c->bs0), (std::vector<double>{0.5, 0.8}));
    nk_free_crv(&c);
    c = (NK_CURVE*)nk_crv_vface(2.0, f->srf, f->bnd0, &err);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nbs, 1);
    EXPECT_EQ(c->form, 0);
    nk_free_crv(&c);
    // Finding nothing inside the loops is a null result with err at 0, not an error.
    EXPECT_EQ(nk_crv_uface(0.3, f->srf, f->bnd0, &err), nullptr);
    EXPECT_EQ(nk_crv_uface(5, f->srf, f->bnd0, &err), nullptr);
    EXPECT_EQ(nk_crv_uface(1, f->srf, nullptr, &err), nullptr);
    EXPECT_EQ(err, 0);
    nk_free((void**)&f);
}

TEST(nk_crv_uface, UntrimmedBicubicGivesTheWholeIsoCurve)
{
    NkStart();
    NK_SURFACE* s = WavySheet(3, 3, 1, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 2, 2, 2});
    NK_BOUNDARY* bnd = nk_bld_bnd_srf(s, 0);
    ASSERT_NE(bnd, nullptr);
    // 0 and 3 are the ends of the u range, where the iso-curve runs along the loop itself; 1 is an
    // interior knot.
    for (double u : {0.0, 0.7, 1.0, 2.5, 3.0}) {
        int err = 0;
        NK_CURVE* c = (NK_CURVE*)nk_crv_uface(u, s, bnd, &err);
        ASSERT_NE(c, nullptr) << u;
        EXPECT_EQ(c->nbs, 1);
        EXPECT_EQ(Domain(c), (std::vector<double>{0, 2}));
        // Steps of 0.125 are exact in binary, so the last sample is exactly v = 2.
        for (double v = 0; v <= 2; v += 0.125)
            ExpectAllNear(At(c, v), SurfacePoint(s, u, v), 1e-14);
        nk_free_crv(&c);
    }
    nk_free((void**)&bnd);
    nk_free_srf(&s);
}

}  // namespace nk_crv_iso_test

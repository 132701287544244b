// Topology builders: ring insertion and owners, the default loop of a whole
// surface across closed seams, and the frees of single records and rings.
#include <gtest/gtest.h>

#include <vector>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_bld_solid_test {

namespace {
std::vector<NK_TEDGE*> Ring(NK_TEDGE* first)
{
    std::vector<NK_TEDGE*> v;
    NK_TEDGE* te = first;
    do {
        v.push_back(te);
        te = te->next;
    } while (te && te != first && v.size() < 10);
    return v;
}

NK_CURVE* Pedge()
{
    const double a[2] = {0, 0}, b[2] = {1, 0};
    return LineCurve(2, a, b, 0, 1);
}
}  // namespace

TEST(nk_bld_solid, RingInsertionAndOwners)
{
    NkStart();
    NK_TEDGE* a = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1, Pedge(), 0, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(a->prev, a);
    NK_TEDGE* b = nk_bld_te(nullptr, a, nullptr, nullptr, 0, 0, -1, 1, Pedge(), 0, nullptr);
    NK_TEDGE* c = nk_bld_te(a, nullptr, nullptr, nullptr, 0, 0, -1, 1, Pedge(), 0, nullptr);
    NK_TEDGE* d = nk_bld_te(b, a, nullptr, nullptr, 0.5, 1, 2, 0, Pedge(), 0.25, c);
    EXPECT_EQ(Ring(a), (std::vector<NK_TEDGE*>{a, d, b, c}));
    EXPECT_EQ(a->prev, c);
    // mono is passed before pedge; the twin is linked both ways.
    EXPECT_EQ(d->mono, 0);
    EXPECT_NE(d->pedge, nullptr);
    EXPECT_EQ(d->e_tol, 0.5);
    EXPECT_EQ(d->pe_tol, 0.25);
    EXPECT_EQ(d->revedge, 1);
    EXPECT_EQ(d->gcon, 2);
    EXPECT_EQ(d->twin, c);
    EXPECT_EQ(c->twin, d);

    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, a);
    for (NK_TEDGE* te : Ring(a))
        EXPECT_EQ(te->owner, bnd);
    NK_FACE* f0 = nk_bld_face(nullptr, nullptr, nullptr, nullptr, 0, 0, bnd);
    EXPECT_EQ(bnd->owner, f0);
    EXPECT_GT(f0->box->min[0], f0->box->max[0]);  // no surface: empty
    NK_SURFACE* plane = UnitPlane();
    NK_FACE* f1 = nk_bld_face(nullptr, f0, nullptr, plane, 1, 0, nullptr);
    EXPECT_EQ(f0->next, f1);
    EXPECT_EQ(f1->box->max[0], 1.0);
    plane->box->max[0] = 7.0;  // the face keeps its own copy
    EXPECT_EQ(f1->box->max[0], 1.0);
    nk_set_face_box(f1);
    EXPECT_EQ(f1->box->max[0], 7.0);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, f0);
    EXPECT_EQ(f0->owner, sh);
    EXPECT_EQ(f1->owner, sh);
    NK_PART* part = nk_bld_part(nullptr, nullptr, nullptr, sh);
    EXPECT_EQ(sh->owner, part);
    nk_free((void**)&part);
}

// An open chain of tedges: the loop builder stops at its end.
TEST(nk_bld_solid, OpenChainAndRingFrees)
{
    NkStart();
    NK_TEDGE* a = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1, Pedge(), 0, nullptr);
    NK_TEDGE* b = nk_bld_te(nullptr, a, nullptr, nullptr, 0, 0, -1, 1, Pedge(), 0, nullptr);
    b->next = nullptr;
    a->prev = nullptr;
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 1, a);
    EXPECT_EQ(a->owner, bnd);
    EXPECT_EQ(b->owner, bnd);
    // Freeing the ring clears the caller's pointer and the loop's first
    // tedge, so nothing points at freed memory (AddressSanitizer checks).
    NK_TEDGE* p = b;
    nk_free_te_ring(&p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(bnd->te0, nullptr);
    nk_free_bnd(&bnd);
    EXPECT_EQ(bnd, nullptr);

    NK_FACE* f = SquareFace();
    NK_TEDGE* te = f->bnd0->te0->next->next;
    nk_free_te_ring(&te);
    EXPECT_EQ(te, nullptr);
    EXPECT_EQ(f->bnd0->te0, nullptr);
    nk_free_face(&f);

    NK_TEDGE* one = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1, Pedge(), 0, nullptr);
    nk_free_te_ring(&one);
    EXPECT_EQ(one, nullptr);
    NK_FACE* none = nullptr;
    nk_free_face_ring(&none);
    nk_free_face_ring(nullptr);
    nk_free_te_ring(nullptr);

    // A shell's faces freed as a ring: the shell's first face is cleared.
    NK_SHELL* sh = Pillow();
    NK_FACE* f0 = sh->face0->next;
    nk_free_face_ring(&f0);
    EXPECT_EQ(f0, nullptr);
    EXPECT_EQ(sh->face0, nullptr);
    nk_free((void**)&sh);
}

TEST(nk_bld_solid, LoopOfAWholeSurface)
{
    NkStart();
    NK_SURFACE* plane = UnitPlane();
    for (int with : {1, 0}) {
        NK_BOUNDARY* bnd = nk_bld_bnd_srf(plane, with);
        ASSERT_NE(bnd, nullptr);
        EXPECT_EQ(bnd->btype, 0);
        const std::vector<NK_TEDGE*> te = Ring(bnd->te0);
        ASSERT_EQ(te.size(), 4u);
        for (NK_TEDGE* t : te) {
            EXPECT_EQ(t->twin, nullptr);
            EXPECT_EQ(t->revedge, with ? 0 : -1);
            EXPECT_EQ(t->edge != nullptr, with == 1);
            EXPECT_EQ(t->gcon, -1);
            EXPECT_EQ(t->mono, 1);
            EXPECT_EQ(t->owner, bnd);
        }
        EXPECT_EQ(nk_bnd_orient(bnd), 1);  // counter-clockwise
        EXPECT_EQ(std::vector<double>(bnd->box->min, bnd->box->min + 2),
                  (std::vector<double>{0, 0}));
        EXPECT_EQ(std::vector<double>(bnd->box->max, bnd->box->max + 2),
                  (std::vector<double>{1, 1}));
        nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
    }
    EXPECT_EQ(nk_bld_bnd_srf(nullptr, 1), nullptr);
    nk_free_srf(&plane);

    // Closed in u (the cylinder turns in u): side 3 twins side 1.
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2};
    int code = 0;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 1.0, &code);
    double dom[4];
    ASSERT_EQ(nk_domain(cyl, dom), 0);
    NK_BOUNDARY* bnd = nk_bld_bnd_srf(cyl, 1);
    ASSERT_NE(bnd, nullptr);
    std::vector<NK_TEDGE*> te = Ring(bnd->te0);
    EXPECT_EQ(te[3]->edge, nullptr);
    EXPECT_EQ(te[3]->revedge, 1);
    EXPECT_EQ(te[3]->twin, te[1]);
    EXPECT_EQ(te[1]->twin, te[3]);
    EXPECT_EQ(te[2]->twin, nullptr);
    double pd[2];
    ASSERT_EQ(nk_domain(te[3]->pedge, pd), 0);
    EXPECT_EQ(pd[0], -dom[3]);
    EXPECT_EQ(pd[1], -dom[1]);
    // Each tedge's edge (its own or its twin's) follows its pedge on the
    // surface: pedge parameter t meets edge parameter -t when reversed.
    for (NK_TEDGE* t : te) {
        NK_CURVE* edge = t->edge ? t->edge : t->twin->edge;
        double d[2], uv[2], S[3], E[3];
        ASSERT_EQ(nk_domain(t->pedge, d), 0);
        const double tm = 0.3 * d[0] + 0.7 * d[1];
        ASSERT_GE(nk_eval1_0(tm, t->pedge, uv), 0);
        ASSERT_GE(nk_eval2_0(uv[0], uv[1], cyl, S), 0);
        ASSERT_GE(nk_eval1_0(t->revedge == 1 ? -tm : tm, edge, E), 0);
        EXPECT_LT(nk_v_dist(S, E, 3), 1e-12);
    }
    // Freeing side 1 hands its edge to side 3.
    NK_CURVE* edge1 = te[1]->edge;
    nk_free_te(&te[1]);
    EXPECT_EQ(te[3]->twin, nullptr);
    EXPECT_EQ(te[3]->gcon, -1);
    EXPECT_EQ(te[3]->edge, edge1);
    nk_free_te_ring(&bnd->te0);
    nk_free_bnd(&bnd);
    nk_free_srf(&cyl);

    // Closed both ways: two twin pairs.
    const double C[3] = {0, 0, 0};
    double N[3] = {0, 0, 1};
    NK_SURFACE* tor = nk_srf_torus(C, N, 2.0, 0.5, &code);
    ASSERT_NE(tor, nullptr);
    ASSERT_EQ(tor->formv, 1);
    bnd = nk_bld_bnd_srf(tor, 1);
    te = Ring(bnd->te0);
    EXPECT_EQ(te[2]->twin, te[0]);
    EXPECT_EQ(te[3]->twin, te[1]);
    EXPECT_EQ(te[2]->edge, nullptr);
    EXPECT_EQ(te[3]->edge, nullptr);
    nk_free_te_ring(&bnd->te0);
    nk_free_bnd(&bnd);
    nk_free_srf(&tor);
}

}  // namespace nk_bld_solid_test

// Surface knots: insertion in u and v, the periodic road, removal,
// clamping and end extension.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_kn_test {

namespace {

// Knot values along u (the bottom row) or v (the left column).
std::vector<double> KnotsU(const NK_SURFACE* s)
{
    std::vector<double> k;
    const NK_SNODE* p = nk_srf_snode_at(s, -(s->mu - 1), 0);
    for (; p; p = p->unext)
        k.push_back(*p->u);
    return k;
}

std::vector<double> KnotsV(const NK_SURFACE* s)
{
    std::vector<double> k;
    const NK_SNODE* p = nk_srf_snode_at(s, 0, -(s->mv - 1));
    for (; p; p = p->vnext)
        k.push_back(*p->v);
    return k;
}

// Surface points on a grid of [u0, u1] x [v0, v1].
std::vector<double> Samples(NK_SURFACE* s, double u0, double u1, double v0, double v1)
{
    std::vector<double> out;
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            double P[3];
            EXPECT_GE(nk_eval_srf_pt(u0 + (u1 - u0) * i / 6, v0 + (v1 - v0) * j / 6, s, P), 0);
            out.insert(out.end(), P, P + 3);
        }
    return out;
}

std::vector<double> Net(const NK_SURFACE* s)
{
    const int g = s->dim + (s->ratu || s->ratv ? 1 : 0);
    std::vector<double> v;
    for (const NK_SNODE* r = s->node0; r; r = r->vnext)
        for (const NK_SNODE* q = r; q; q = q->unext)
            v.insert(v.end(), q->Pw, q->Pw + g);
    return v;
}

}  // namespace

// One-span bicubic: mult 5 is capped at the degree; the shape stays, the
// three new columns share one cell; a second call inserts nothing.
TEST(nk_srf_kn, InsertCappedAtDegree)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    for (int rat = 0; rat <= 1; ++rat) {
        NK_SURFACE* s = WavySheet(3, 3, rat, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
        s->stype = NK_BEZIER;
        const std::vector<double> before = Samples(s, 0, 1, 0, 1);
        EXPECT_EQ(nk_srf_add_kn(0.5, 5, s, 0, 1e-10), 3);
        EXPECT_EQ(nk_srf_add_kn(0.5, 5, s, 0, 1e-10), 0);
        EXPECT_EQ(s->nu, 4);
        EXPECT_EQ(s->stype, 0);
        EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}));
        NK_SNODE* c = nk_srf_snode_at(s, 1, 2);
        EXPECT_EQ(nk_snode_kn_mult(c, 0), 3);
        EXPECT_EQ(nk_snode_kn_mult(s->node0, 0), 3);
        EXPECT_EQ(nk_snode_kn_mult(s->node0, 1), 3);
        EXPECT_EQ(nk_snode_kn_mult(nullptr, 0), 0);
        ExpectAllNear(Samples(s, 0, 1, 0, 1), before, 1e-13);
        // In v, snapping onto a knot within tol, none near the ends.
        EXPECT_EQ(nk_srf_add_kn(0.25, 1, s, 1, 1e-10), 1);
        EXPECT_EQ(nk_srf_add_kn(0.25 + 1e-12, 2, s, 1, 1e-10), 1);
        EXPECT_EQ(nk_srf_add_kn(1e-11, 1, s, 1, 1e-10), 0);
        EXPECT_EQ(KnotsV(s), (std::vector<double>{0, 0, 0, 0.25, 0.25, 1, 1, 1}));
        EXPECT_EQ(s->nv, 3);
        ExpectAllNear(Samples(s, 0, 1, 0, 1), before, 1e-13);
        nk_free_srf(&s);
    }
    EXPECT_EQ(nk_srf_add_kn(0.5, 1, nullptr, 0, 1e-10), 0);
}

// A knot just inserted tests as removable with an error near 0; removing
// it gives back the control net.
TEST(nk_srf_kn, RemoveInsertedKnot)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    for (int dir = 0; dir <= 1; ++dir)
        for (int rat = 0; rat <= 1; ++rat) {
            NK_SURFACE* s = WavySheet(3, 2, rat, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 1.5, 2, 2});
            const std::vector<double> net = Net(s);
            const std::vector<double> before = Samples(s, 0, 3, 0, 2);
            ASSERT_EQ(nk_srf_add_kn(dir ? 0.7 : 1.3, 1, s, dir, 1e-10), 1);
            s->node = dir ? nk_srf_snode_at(s, 0, 1) : nk_srf_snode_at(s, 2, 0);
            ASSERT_EQ(*(dir ? s->node->v : s->node->u), dir ? 0.7 : 1.3);
            int err = -1;
            EXPECT_NEAR(nk_srf_kn_rem(s, dir, -1, 1, &err), 0.0, 1e-13);
            EXPECT_EQ(err, 0);
            EXPECT_EQ(dir ? s->nv : s->nu, dir ? 3 : 4);
            EXPECT_EQ(nk_srf_kn_rem(s, dir, -1, 0, &err), 0.0);
            EXPECT_EQ(dir ? s->nv : s->nu, dir ? 2 : 3);
            ExpectAllNear(Net(s), net, 1e-13);
            ExpectAllNear(Samples(s, 0, 3, 0, 2), before, 1e-13);
            EXPECT_EQ(nk_srf_kn_rem(s, dir, 0, 0, &err), 0.0);
            EXPECT_EQ(err, 1);
            nk_free_srf(&s);
        }
}

// Clamping: a clamped surface is left alone; an unclamped one keeps its
// shape on the domain and gets full end multiplicity.
TEST(nk_srf_kn, ClampEnds)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = WavySheet(3, 2, 0, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 1.5, 2, 2});
    const std::vector<double> net = Net(s);
    nk_srf_clamp_u(0, 3, s);
    EXPECT_EQ(Net(s), net);
    s->formu = 2;
    EXPECT_EQ(nk_srf_clamp(s, 0, -2), 0);
    EXPECT_EQ(s->formu, 1);
    EXPECT_EQ(Net(s), net);
    for (const int* bad : {(const int[]){2, 0}, (const int[]){0, -3}})
        EXPECT_EQ(nk_srf_clamp(s, bad[0], bad[1]), 1);
    EXPECT_EQ(nk_srf_clamp(nullptr, 0, 0), 1);
    nk_free_srf(&s);

    // Uniform unclamped knots in u: -2 .. 5 for the domain [0, 3].
    s = WavySheet(3, 2, 1, {-2, -1, 0, 1, 2, 3, 4, 5}, {0, 0, 1.5, 2, 2});
    const std::vector<double> before = Samples(s, 0, 3, 0, 2);
    nk_srf_clamp_u(0, 3, s);
    EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    ExpectAllNear(Samples(s, 0, 3, 0, 2), before, 1e-13);
    nk_free_srf(&s);

    // Through the checked entry: each end moved by the extension.
    s = WavySheet(3, 2, 0, {-2, -1, 0, 1, 2, 3, 4, 5}, {0, 0, 1.5, 2, 2});
    const std::vector<double> again = Samples(s, 0, 3, 0, 2);
    EXPECT_EQ(nk_srf_clamp(s, 0, 0), 0);
    EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(KnotsV(s), (std::vector<double>{0, 0, 1.5, 2, 2}));
    ExpectAllNear(Samples(s, 0, 3, 0, 2), again, 1e-13);
    nk_free_srf(&s);
}

// Extending the end beyond the domain keeps the old part and continues
// the last span's polynomial; moving it inward shortens the surface.
TEST(nk_srf_kn, EndExtension)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = WavySheet(3, 2, 0, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 1.5, 2, 2});
    NK_SURFACE* ref = WavySheet(3, 2, 0, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 1.5, 2, 2});
    const std::vector<double> before = Samples(s, 0, 3, 0, 2);
    EXPECT_EQ(nk_srf_ext_u_end(s, 2.0), 0);
    EXPECT_EQ(nk_srf_ext_u_end(s, 3.5), 1);
    EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 0, 1, 2, 3.5, 3.5, 3.5}));
    ExpectAllNear(Samples(s, 0, 3, 0, 2), before, 1e-12);
    // The new end lies on the last span's polynomial continued.
    for (double v : {0.0, 0.8, 2.0}) {
        double A[3], B[3];
        nk_eval_srf_pt(3.5, v, s, A);
        ref->node = nk_srf_snode_at(ref, 2, 0);
        nk_srf_find_span(2.5, v, ref);
        double* D[1] = {B};
        nk_eval_srf_span(3.5, v, 0, 0, ref, D);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(A[c], B[c], 1e-12);
    }
    EXPECT_EQ(nk_srf_ext_v_start(s, 0.5), 1);
    EXPECT_EQ(KnotsV(s), (std::vector<double>{0.5, 0.5, 1.5, 2, 2}));
    ExpectAllNear(Samples(s, 0, 3, 0.5, 2), Samples(ref, 0, 3, 0.5, 2), 1e-12);
    nk_free_srf(&s);
    nk_free_srf(&ref);
}

// A u-periodic biquadratic (period 4): inserting near the start keeps the
// repeated columns and the outer knots; a knot within tol of one gives 0.
TEST(nk_srf_kn, PeriodicInsertion)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    const double ring[6][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    std::vector<double> pts;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 6; ++i) {
            pts.push_back(ring[i][0]);
            pts.push_back(ring[i][1]);
            pts.push_back(j);
        }
    for (double t : {0.5, 3.5}) {
        NK_SURFACE* s = MakeSurface(3, 0, 2, 1, 0, {-1, 0, 1, 2, 3, 4, 5}, {0, 1}, pts);
        s->formu = 2;
        ASSERT_EQ(nk_srf_q_uperiodic(s), 1);
        EXPECT_EQ(nk_srf_q_vperiodic(s), 0);
        const std::vector<double> before = Samples(s, 0, 4, 0, 1);
        EXPECT_EQ(nk_srf_add_kn(t, 1, s, 0, 1e-10), 1) << t;
        EXPECT_EQ(s->nu, 5);
        EXPECT_EQ(nk_srf_q_uperiodic(s), 1);
        ExpectAllNear(Samples(s, 0, 4, 0, 1), before, 1e-13);
        const std::vector<double> k = KnotsU(s);
        ASSERT_EQ(k.size(), 8u);
        EXPECT_DOUBLE_EQ(k[0], k[5] - 4);
        EXPECT_DOUBLE_EQ(k[7], k[2] + 4);
        for (int j = 0; j < 2; ++j)
            for (int c = 0; c < 2; ++c) {
                NK_SNODE* a = nk_srf_snode_at(s, c, j);
                NK_SNODE* b = nk_srf_snode_at(s, 5 + c, j);
                EXPECT_EQ(a->Pw[0], b->Pw[0]) << t;
                EXPECT_EQ(a->Pw[1], b->Pw[1]) << t;
            }
        EXPECT_EQ(nk_srf_add_kn(t + 1e-12, 1, s, 0, 1e-10), 0);
        nk_free_srf(&s);
    }
}

}  // namespace nk_srf_kn_test

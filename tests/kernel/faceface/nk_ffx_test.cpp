// Face-face intersection: pruning of boundary records, exchanging a pair and
// back, the overlap edges of two faces on one plane, a swapped closed-form
// call that leaves the pair as it was, the driver's early exits, and a
// plane and a cylinder intersected both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_ffx_test {

namespace {
struct Ffx : ::testing::Test {
    void SetUp() override { NkStart(); }
};

int RingSize(NK_FFSEGD* r)
{
    int n = 0;
    for (NK_FFSEGD* p = r; p && (n == 0 || p != r); p = p->next)
        ++n;
    return n;
}

// A crossing record with the fields the tests read.
NK_FFSEGD* Rec(NK_FFSEGD* next, int vid, const double* P, const double* T, int kind,
               const double* uvA, const double* uvB, NK_TEDGE* teA, double tA, int onA)
{
    return nk_bld_ffsegd(next, vid, vid, P, T, kind, 0, uvA, uvB, nullptr, nullptr, 0, 0, teA,
                         nullptr, tA, 0.0, onA, 0);
}

// The square [x0, x0 + 1] x [0, 1] of the plane z = 0 as a face on a PLANE
// surface with a counter-clockwise loop of straight tedges on [0, 1].
NK_FACE* PlaneSquare(double x0)
{
    NK_SURFACE* s = MakeSurface(3, 1, 1, 1, 0, {0, 1}, {0, 1},
                                {x0, 0, 0, x0 + 1, 0, 0, x0, 1, 0, x0 + 1, 1, 0});
    nk_set_sbox(s);
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (int i = 0; i < 4; ++i) {
        const double* a = Corner(i);
        const double* b = Corner(i + 1);
        const double A[3] = {x0 + a[0], a[1], 0}, B[3] = {x0 + b[0], b[1], 0};
        last = nk_bld_te(nullptr, last, nullptr, LineCurve(3, A, B, 0, 1), 0, 0, -1, 1,
                         LineCurve(2, a, b, 0, 1), 0, nullptr);
        if (!first)
            first = last;
    }
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, s, 0, 0,
                             nk_bld_bnd(nullptr, nullptr, nullptr, 0, first));
    nk_set_face_box(f);
    return f;
}

void FreeFace(NK_FACE* f)
{
    nk_free((void**)&f);
}
}  // namespace

TEST_F(Ffx, PruneKeepsOverlapRecordsAndDropsEmptyEntries)
{
    double P[3] = {0, 0, 0};
    NK_FACE* f[3] = {(NK_FACE*)8, (NK_FACE*)16, (NK_FACE*)24};
    // Entry 1: only records on boundary edges. Entry 2: an overlap record on
    // an edge and an inner one. Entry 3: one of each kind of the first.
    NK_FFSEGD* r1 = Rec(nullptr, 1, P, P, 2, nullptr, nullptr, nullptr, 0, 1);
    Rec(r1, 2, P, P, -2, nullptr, nullptr, nullptr, 0, 1);
    NK_FFSEGD* r2 = Rec(nullptr, 3, P, P, 3, nullptr, nullptr, nullptr, 0, 1);
    Rec(r2, 4, P, P, -2, nullptr, nullptr, nullptr, 0, 0);
    NK_FFSEGD* r3 = Rec(nullptr, 5, P, P, -2, nullptr, nullptr, nullptr, 0, 0);
    NK_FFSEGD* x = Rec(r3, 6, P, P, 2, nullptr, nullptr, nullptr, 0, 0);
    x->clsB = 1;
    NK_FFSEGL L{nk_bld_ffseg_entry(nullptr, f[0], f[1], r1), 0, 0};
    nk_bld_ffseg_entry(L.first, f[0], f[2], r2);
    nk_bld_ffseg_entry(L.first, f[1], f[2], r3);
    nk_ffsegl_prune(&L);
    ASSERT_TRUE(L.first);
    std::vector<int> sizes;
    NK_FFSEG_ENTRY* e = L.first;
    do {
        sizes.push_back(RingSize(e->segs));
        e = e->next;
    } while (e != L.first);
    EXPECT_EQ(sizes, (std::vector<int>{2, 1}));
    EXPECT_EQ(L.first->fB, f[2]);
    EXPECT_EQ(L.first->next->segs->V_id0, 5);
    while (L.first) {
        NK_FFSEG_ENTRY* n = L.first->next == L.first ? nullptr : L.first->next;
        nk_free_ffseg_entry(&L.first);
        L.first = n;
    }
    // A list whose every record goes ends with a NULL head.
    NK_FFSEGL M{nk_bld_ffseg_entry(nullptr, f[0], f[1],
                                   Rec(nullptr, 1, P, P, 2, nullptr, nullptr, nullptr, 0, 1)), 0, 0};
    nk_ffsegl_prune(&M);
    EXPECT_EQ(M.first, nullptr);
}

TEST_F(Ffx, SwapTwiceRestoresThePair)
{
    double P[3] = {1, 2, 3}, T[3] = {0, 1, 0}, uvA[2] = {0.1, 0.2}, uvB[2] = {0.3, 0.4};
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 7, 9, P, T, -2, 1, uvA, uvB, uvA, uvB, 1, 0,
                                 (NK_TEDGE*)16, nullptr, 0.25, 0.75, 1, 0);
    NK_FFSEGD before = *r;
    NK_FFSEG_ENTRY* e = nk_bld_ffseg_entry(nullptr, (NK_FACE*)8, (NK_FACE*)24, r);
    nk_ffx_pair_swap(e);
    EXPECT_EQ(e->fA, (NK_FACE*)24);
    EXPECT_EQ(r->V_id0, 9);
    EXPECT_EQ(r->dir, 2);
    EXPECT_EQ(r->T[1], -1.0);
    EXPECT_EQ(r->uvA[0], 0.3);
    EXPECT_EQ(r->duvA[0], -0.3);
    EXPECT_EQ(r->teB, (NK_TEDGE*)16);
    EXPECT_EQ(r->tA, 0.75);
    EXPECT_EQ(r->clsB, 1);
    EXPECT_EQ(r->sideB, 1);
    nk_ffx_pair_swap(e);
    EXPECT_EQ(e->fA, (NK_FACE*)8);
    EXPECT_EQ(0, std::memcmp(&before.V_id0, &r->V_id0,
                             sizeof(NK_FFSEGD) - offsetof(NK_FFSEGD, V_id0)));
    nk_free_ffseg_entry(&e);
}

TEST_F(Ffx, CoplanarFacesGiveOnlyOverlapEdges)
{
    NK_FACE* A = PlaneSquare(0.0);
    NK_FACE* B = PlaneSquare(0.5);
    ASSERT_EQ(nk_srf_ana_kind(A->srf), 1);
    // A's side x = 1 lies inside B: it enters B's region at (1, 0) and
    // leaves at (1, 1).
    NK_TEDGE* te1 = A->bnd0->te0->next;
    double P0[3] = {1, 0, 0}, P1[3] = {1, 1, 0}, Z[3] = {0, 0, 0}, Y[3] = {0, 1, 0};
    double a0[2] = {1, 0}, a1[2] = {1, 1}, b0[2] = {0.5, 0}, b1[2] = {0.5, 1};
    NK_FFSEGD* r = Rec(nullptr, 1, P0, Z, -3, a0, b0, te1, 0.0, 1);
    Rec(r, 2, P1, Y, 3, a1, b1, te1, 1.0, 1);
    NK_FFSEG_ENTRY* e = nk_bld_ffseg_entry(nullptr, A, B, r);
    int vid = 2, err = 0;
    NK_TEDL *ra = nullptr, *rb = nullptr;
    EXPECT_EQ(nk_ffx_pair_isect(&vid, e, 1e-6, &ra, &rb, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->next, ra);
    EXPECT_EQ(rb->next, rb);
    EXPECT_EQ(ra->lhs, 3);
    EXPECT_EQ(ra->rhs, 0);
    EXPECT_EQ(rb->lhs, 3);
    EXPECT_EQ(ra->V_id0, 1);
    EXPECT_EQ(ra->V_id1, 2);
    ASSERT_TRUE(ra->te && rb->te);
    EXPECT_EQ(ra->te->gcon, 2);
    EXPECT_EQ(rb->te->gcon, 2);
    EXPECT_EQ(rb->te->edge, nullptr);
    EXPECT_EQ(rb->te->twin, ra->te);
    // The end data come from the records; the curve runs from (1,0) to (1,1)
    // and lies on x = 0.5 of B's parameters.
    EXPECT_EQ(ra->ote0, te1);
    EXPECT_EQ(ra->ote1, te1);
    double d[2], Q[3], uv[2];
    ASSERT_GE(nk_crv_domain(ra->te->edge, d), 0);
    nk_eval_crv_pt(d[0], ra->te->edge, Q);
    EXPECT_NEAR(Q[0], 1, 1e-12);
    EXPECT_NEAR(Q[1], 0, 1e-12);
    nk_eval_crv_pt(d[1], ra->te->edge, Q);
    EXPECT_NEAR(Q[1], 1, 1e-12);
    double pd[2];
    ASSERT_GE(nk_crv_domain(rb->te->pedge, pd), 0);
    for (double t : {pd[0], 0.5 * (pd[0] + pd[1]), pd[1]}) {
        nk_eval_crv_pt(t, rb->te->pedge, uv);
        EXPECT_NEAR(uv[0], 0.5, 1e-6);
    }
    nk_free_tedls(&rb);
    nk_free_tedls(&ra);
    nk_free_ffseg_entry(&e);
    FreeFace(A);
    FreeFace(B);
}

TEST_F(Ffx, SwappedPairComesBackUnchanged)
{
    NK_FACE* A = PlaneSquare(0.0);
    double a[3] = {0.5, 0.5, -1}, b[3] = {0.5, 0.5, 1};
    int code = 0;
    NK_SURFACE* cyl = nk_srf_cyl(a, b, 0.25, &code);
    ASSERT_TRUE(cyl);
    NK_FACE* B = nk_bld_face(nullptr, nullptr, nullptr, cyl, 0, 0, nullptr);
    ASSERT_EQ(nk_srf_ana_kind(cyl), 2);
    double P[3] = {0.75, 0.5, 0}, T[3] = {0, 1, 0}, uvA[2] = {0.75, 0.5}, uvB[2] = {0.1, 0.5};
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 1, 1, P, T, -2, 0, uvA, uvB, uvA, uvB, 1, 0, nullptr,
                                 nullptr, 0, 0, 0, 0);
    NK_FFSEGD before = *r;
    NK_FFSEG_ENTRY* e = nk_bld_ffseg_entry(nullptr, A, B, r);
    int vid = 1, err = 0;
    NK_TEDL *ra = nullptr, *rb = nullptr;
    nk_ffx_pair_isect(&vid, e, 1e-6, &ra, &rb, &err);
    EXPECT_EQ(e->fA, A);
    EXPECT_EQ(e->fB, B);
    EXPECT_EQ(e->segs, r);
    EXPECT_EQ(0, std::memcmp(&before.V_id0, &r->V_id0,
                             sizeof(NK_FFSEGD) - offsetof(NK_FFSEGD, V_id0)));
    nk_free_tedls(&rb);
    nk_free_tedls(&ra);
    nk_free_ffseg_entry(&e);
    FreeFace(A);
    FreeFace(B);
}

TEST_F(Ffx, DriverLeavesFarOrEqualFacesAlone)
{
    NK_FACE* A = PlaneSquare(0.0);
    NK_FACE* B = PlaneSquare(1.01);
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)nk_new(NK_XFF_HEADER_ID);
    ASSERT_TRUE(x);
    x->fA = A;
    x->fB = B;
    x->ftol = 0.005;
    int err = 77;
    nk_x_face_face_eps(x, &err);
    EXPECT_EQ(err, 77);
    EXPECT_EQ(x->nteAdp, nullptr);
    EXPECT_EQ(x->nteBdp, nullptr);
    x->fB = A;
    nk_x_face_face_eps(x, &err);
    EXPECT_EQ(err, 77);
    nk_x_face_face_eps(nullptr, &err);
    EXPECT_EQ(err, 77);
    x->fA = x->fB = nullptr;
    nk_free((void**)&x);
    FreeFace(A);
    FreeFace(B);
}

namespace {

// Points of the ring's parameter curves: each record's start, middle and end.
std::vector<std::array<double, 2>> RingPoints(NK_TEDL* ring)
{
    std::vector<std::array<double, 2>> pts;
    for (NK_TEDL* r = ring; r; r = r->next != ring ? r->next : nullptr) {
        double d[2];
        if (!r->te || nk_crv_domain(r->te->pedge, d) < 0)
            continue;
        for (double t : {d[0], 0.5 * (d[0] + d[1]), d[1]}) {
            double P[3] = {0, 0, 0};
            nk_eval_crv_pt(t, r->te->pedge, P);
            pts.push_back({P[0], P[1]});
        }
    }
    return pts;
}

}  // namespace

// The top face of the box [0,2]^3 against the side of the cylinder from
// (1,1,-1) to (1,1,3) of radius 0.5, then the same pair the other way: the
// rings come back exchanged (the same parameter curves on each face) and
// the faces stay as they were.
TEST_F(Ffx, PlaneCylinderEqualsCylinderPlaneWithRingsExchanged)
{
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    int code = 0;
    NK_SURFACE* s = nk_srf_cyl(A, B, 0.5, &code);
    NK_SHELL* cyl = nullptr;
    ASSERT_EQ(nk_srf_cap_sh(s, &cyl), 0);
    nk_free_srf(&s);
    NK_FACE* top = nullptr;
    for (NK_FACE* f = box->face0; f; f = f->next != box->face0 ? f->next : nullptr)
        if (f->box->min[2] > 1.99)
            top = f;
    NK_FACE* side = nullptr;
    for (NK_FACE* f = cyl->face0; f; f = f->next != cyl->face0 ? f->next : nullptr)
        if (nk_srf_ana_kind(f->srf) == 2)
            side = f;
    ASSERT_TRUE(top && side);
    const int flips[2] = {top->flipnorm, side->flipnorm};
    std::vector<std::array<double, 2>> ring[2][2];  // [call][face: plane, cylinder]
    for (int call = 0; call < 2; ++call) {
        NK_XFF_HEADER* x = (NK_XFF_HEADER*)nk_new(NK_XFF_HEADER_ID);
        ASSERT_TRUE(x);
        x->fA = call == 0 ? top : side;
        x->fB = call == 0 ? side : top;
        x->ftol = 0.01;
        int err = 0;
        nk_x_face_face_eps(x, &err);
        EXPECT_EQ(err, 0) << call;
        EXPECT_EQ(x->fA, call == 0 ? top : side);
        ring[call][call == 0 ? 0 : 1] = RingPoints(x->nteAdp);
        ring[call][call == 0 ? 1 : 0] = RingPoints(x->nteBdp);
        x->fA = x->fB = nullptr;
        nk_free((void**)&x);
    }
    EXPECT_EQ(top->flipnorm, flips[0]);
    EXPECT_EQ(side->flipnorm, flips[1]);
    for (int f = 0; f < 2; ++f) {
        ASSERT_FALSE(ring[0][f].empty()) << f;
        ASSERT_EQ(ring[0][f].size(), ring[1][f].size()) << f;
        // Every point of one call's curves on a face is a point of the other's.
        for (const auto& p : ring[0][f]) {
            double best = 1e300;
            for (const auto& q : ring[1][f])
                best = std::min(best, std::hypot(p[0] - q[0], p[1] - q[1]));
            EXPECT_LT(best, 1e-9) << f << " " << p[0] << " " << p[1];
        }
    }
    // On the plane the curves lie on the circle of radius 0.5 about (1, 1).
    for (const auto& p : ring[0][0])
        EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), 0.5, 1e-3);
    nk_free((void**)&box);
    nk_free((void**)&cyl);
}

}  // namespace nk_ffx_test

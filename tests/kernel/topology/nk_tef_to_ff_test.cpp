// Segment ends of face-face intersections from tedge-face points: the
// direction helpers, and two overlapping boxes after their tedge-face stage.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "kernel/boolean/nk_boolean.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/support/bool_table.h"

namespace nk_tef_to_ff_test {

namespace {

struct NkTefToFf : ::testing::Test {
    static void SetUpTestSuite()
    {
        static const int done = nk_init();
        (void)done;
    }
};

TEST_F(NkTefToFf, FfxDir)
{
    const struct {
        double N1[3], N2[3];
        int rc;
        double T[3];
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 0, {0, 1, 0}},
        {{0, 0, 2}, {0, 0, 1}, 1, {0, 0, 0}},
        {{0, 0, 1}, {0, 0, -3}, -1, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, 2, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        double T[3] = {9, 9, 9};
        EXPECT_EQ(nk_ffx_dir(c.N1, c.N2, T), c.rc);
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(T[k], c.T[k]) << c.rc << " " << k;
    }
}

TEST_F(NkTefToFf, DirInBasis)
{
    const double r = std::sqrt(0.5);
    const struct {
        int neg;
        double P[3], A[3], B[3], out[2];
    } cases[] = {
        {0, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {-r, r}},
        {1, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {r, -r}},
        {0, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1}},
        {0, {-2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1}},
        {1, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, -1}},
        {0, {2, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0}},
    };
    for (const auto& c : cases) {
        double out[2] = {7, 7};
        nk_dir_in_basis(c.neg, c.P, c.A, c.B, out);
        EXPECT_NEAR(out[0], c.out[0], 1e-8);
        EXPECT_NEAR(out[1], c.out[1], 1e-8);
    }
    // Both basis vectors zero: out is left alone.
    const double Z[3] = {0, 0, 0}, P[3] = {1, 0, 0};
    double out[2] = {7, 7};
    nk_dir_in_basis(0, P, Z, Z, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 7);
}

// The outward normal of an axis-aligned box face: the axis and sign.
std::array<double, 3> FaceNormal(NK_FACE* f)
{
    double N[3] = {};
    double d[4];
    nk_domain(f->srf, d);
    nk_face_nrm(0.5 * (d[0] + d[1]), 0.5 * (d[2] + d[3]), f, nullptr, N);
    return {N[0], N[1], N[2]};
}

double FaceOffset(NK_FACE* f)
{
    double d[4], P[3], N[3];
    nk_domain(f->srf, d);
    nk_face_nrm(0.5 * (d[0] + d[1]), 0.5 * (d[2] + d[3]), f, P, N);
    return nk_v_dot(P, N, 3);
}

// A = [0,1]^3 and B = [0.5,1.5]^3 meet along a closed curve through six
// vertices, where an edge of one crosses a face of the other.
TEST_F(NkTefToFf, OverlappingBoxes)
{
    const double A0[3] = {0, 0, 0}, B0[3] = {0.5, 0.5, 0.5}, S[3] = {1, 1, 1};
    NK_SHELL* A = nk_sh_box_solid(A0, S);
    NK_SHELL* B = nk_sh_box_solid(B0, S);
    ASSERT_TRUE(A && B);
    NK_TEFXL* la = nk_bld_tefxl(nullptr);
    NK_TEFXL* lb = nk_bld_tefxl(nullptr);
    int err = 0;
    nk_x_te_ob(A, B, 0.0, 0, la, &err);
    nk_x_te_ob(B, A, 0.0, 0, lb, &err);
    ASSERT_EQ(err, 0);
    nk_tefx_share_ends(la, lb);
    NK_FFSEGL* segs = nk_bld_ffsegl(nullptr);
    int counter = 0;
    EXPECT_EQ(nk_tefx_to_ffseg(la, lb, &counter, segs, 1), 0);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(segs->nfail, 0);
    int entries = 0;
    std::map<int, std::vector<std::pair<NK_FFSEG_ENTRY*, NK_FFSEGD*>>> byId;
    bool found = false;
    NK_FFSEG_ENTRY* e = segs->first;
    ASSERT_NE(e, nullptr);
    do {
        ++entries;
        EXPECT_EQ(e->fA->owner, A);
        EXPECT_EQ(e->fB->owner, B);
        int n = 0;
        NK_FFSEGD* r = e->segs;
        do {
            ++n;
            EXPECT_EQ(r->V_id0, r->V_id1);
            // The new tedge follows T on A's face and runs against it on
            // B's, whichever list the event came from.
            EXPECT_EQ(r->sideA, 0) << r->V_id0;
            EXPECT_EQ(r->sideB, 1) << r->V_id0;
            byId[r->V_id0].push_back({e, r});
            // A's face y = 1 against B's face x = 0.5: the piece of the
            // intersection, oriented by T = N_B x N_A, runs down from
            // (0.5, 1, 1) into the face, so it starts there (dir -2).
            const auto na = FaceNormal(e->fA), nb = FaceNormal(e->fB);
            if (std::fabs(na[1] - 1) < 1e-12 && std::fabs(nb[0] + 1) < 1e-12 &&
                std::fabs(r->P[2] - 1) < 1e-9) {
                found = true;
                EXPECT_NEAR(r->P[0], 0.5, 1e-9);
                EXPECT_NEAR(r->P[1], 1, 1e-9);
                EXPECT_EQ(r->dir, -2);
                EXPECT_NEAR(r->T[0], 0, 1e-12);
                EXPECT_NEAR(r->T[1], 0, 1e-12);
                EXPECT_NEAR(r->T[2], -1, 1e-12);
                EXPECT_NE(r->teA, nullptr);
            }
            r = r->next;
        } while (r != e->segs);
        EXPECT_EQ(n, 2);
        // One piece per pair: it starts (dir -2) at one record and ends
        // (dir 2) at the other, further along T.
        NK_FFSEGD* s0 = e->segs->dir < 0 ? e->segs : e->segs->next;
        NK_FFSEGD* s1 = s0->next;
        EXPECT_EQ(s0->dir, -2);
        EXPECT_EQ(s1->dir, 2);
        double D[3];
        nk_v_sub(s1->P, s0->P, D, 3);
        EXPECT_NEAR(nk_v_dot(D, s0->T, 3), 0.5, 1e-9);
        e = e->next;
    } while (e != segs->first);
    EXPECT_EQ(entries, 6);
    EXPECT_TRUE(found);
    ASSERT_EQ(byId.size(), 6u);
    for (int id = 1; id <= 6; ++id) {
        const auto& v = byId[id];
        ASSERT_EQ(v.size(), 2u) << id;
        EXPECT_NE(v[0].first, v[1].first) << id;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(v[0].second->P[k], v[1].second->P[k]) << id;
    }
    // The six face pairs are those of A's faces x, y, z = 1 with B's
    // faces x, y, z = 0.5, the two axes different.
    std::set<std::pair<double, double>> pairs;
    e = segs->first;
    do {
        pairs.insert({FaceOffset(e->fA), FaceOffset(e->fB)});
        e = e->next;
    } while (e != segs->first);
    EXPECT_EQ(pairs.size(), 1u);  // offsets 1 and -0.5 for every pair
    EXPECT_EQ(nk_free_ffsegl(&segs), 0);
    EXPECT_EQ(segs, nullptr);
    EXPECT_EQ(nk_free_ffsegl(&segs), 1);
    nk_free_tefxl(&la);
    nk_free_tefxl(&lb);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// A stop of the progress ticks ends the stage at once with 99.
TEST_F(NkTefToFf, StopByTicks)
{
    const double A0[3] = {0, 0, 0}, B0[3] = {0.5, 0.5, 0.5}, S[3] = {1, 1, 1};
    NK_SHELL* A = nk_sh_box_solid(A0, S);
    NK_SHELL* B = nk_sh_box_solid(B0, S);
    NK_TEFXL* la = nk_bld_tefxl(nullptr);
    NK_TEFXL* lb = nk_bld_tefxl(nullptr);
    int err = 0;
    nk_x_te_ob(A, B, 0.0, 0, la, &err);
    nk_x_te_ob(B, A, 0.0, 0, lb, &err);
    NK_FFSEGL* segs = nk_bld_ffsegl(nullptr);
    int counter = 0;
    NK_TICK_FN old = nk_tick_callback([](int, int) { return 1; });
    nk_tick_begin(6188, 12);
    EXPECT_EQ(nk_tefx_to_ffseg(la, lb, &counter, segs, 1), 99);
    nk_tick_end(6188);
    nk_tick_callback(old);
    EXPECT_LE(counter, 1);
    nk_free_ffsegl(&segs);
    nk_free_tefxl(&la);
    nk_free_tefxl(&lb);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

}  // namespace

// A tedge of A = [0,1]^3 on x = 1 whose edge lies, between its two
// points, in the face x = 1 of B = [1,2] x [-0.5,1.5]^2 (the face records
// built by hand): one segment end at each point, the piece starting at
// one and running along T to the other; with mode 1 filed the other way
// round with the tedge on B's side.
TEST_F(NkTefToFf, OverlapPieceEnds)
{
    const double A0[3] = {0, 0, 0}, SA[3] = {1, 1, 1}, B0[3] = {1, -0.5, -0.5}, SB[3] = {1, 2, 2};
    NK_SHELL* A = nk_sh_box_solid(A0, SA);
    NK_SHELL* B = nk_sh_box_solid(B0, SB);
    ASSERT_TRUE(A && B);
    NK_FACE* o = nullptr;
    for (NK_FACE* f = B->face0; f; f = f->next != B->face0 ? f->next : nullptr)
        if (std::fabs(FaceOffset(f) + 1) < 1e-12)
            o = f;
    NK_TEDGE* te = nullptr;
    double E0[3], E1[3];
    for (NK_FACE* f = A->face0; f && !te; f = f->next != A->face0 ? f->next : nullptr) {
        NK_TEDGE* t = f->bnd0->te0;
        do {
            if (t->edge) {
                nk_crv_end_pt(t->edge, 0, E0);
                nk_crv_end_pt(t->edge, 1, E1);
                if (std::fabs(E0[0] - 1) < 1e-12 && std::fabs(E1[0] - 1) < 1e-12)
                    te = t;
            }
            t = t->next;
        } while (!te && t != f->bnd0->te0);
    }
    ASSERT_TRUE(o && te);
    double ed[2], pd[2], od[4];
    nk_domain(te->edge, ed);
    nk_domain(te->pedge, pd);
    nk_domain(o->srf, od);
    const double uvo[2] = {0.5 * (od[0] + od[1]), 0.5 * (od[2] + od[3])};
    for (int mode = 0; mode < 2; ++mode) {
        const int on[2] = {0, 0}, s0[2] = {1, 3}, s1[2] = {3, 1};
        NK_TEFXV* d0 = nk_bld_tefxv(nullptr, o, uvo, on, s0, nullptr, 0);
        NK_TEFXV* d1 = nk_bld_tefxv(nullptr, o, uvo, on, s1, nullptr, 0);
        NK_TEFXD* p0 = nk_bld_tefxd(nullptr, 0, E0, nullptr, ed[0], pd[0], 0, nullptr, d0);
        nk_bld_tefxd(p0, 0, E1, nullptr, ed[1], pd[1], 0, nullptr, d1);
        NK_TEFXL* la = nk_bld_tefxl(nk_bld_tefx(nullptr, te, p0));
        NK_TEFXL* lb = nk_bld_tefxl(nullptr);
        NK_FFSEGL* segs = nk_bld_ffsegl(nullptr);
        int counter = 0, err = 0;
        nk_tefx_overlap_segs(la, lb, &counter, segs, mode, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(counter, 2);
        NK_FFSEG_ENTRY* e = segs->first;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->next, e);
        EXPECT_EQ(mode ? e->fA : e->fB, o);
        EXPECT_EQ(mode ? e->fB : e->fA, te->owner->owner);
        NK_FFSEGD* r0 = e->segs;
        ASSERT_TRUE(r0 && r0->next != r0 && r0->next->next == r0);
        NK_FFSEGD* st = r0->dir < 0 ? r0 : r0->next;
        NK_FFSEGD* en = st->next;
        EXPECT_EQ(st->dir, -2);
        EXPECT_EQ(en->dir, 2);
        EXPECT_NE(st->V_id0, en->V_id0);
        double D[3];
        nk_v_sub(en->P, st->P, D, 3);
        EXPECT_NEAR(nk_v_dot(D, st->T, 3), 1, 1e-12) << mode;
        EXPECT_NEAR(nk_v_dot(D, en->T, 3), 1, 1e-12) << mode;
        EXPECT_EQ(mode ? st->teB : st->teA, te);
        EXPECT_EQ(mode ? st->clsB : st->clsA, 1);
        nk_free_ffsegl(&segs);
        nk_free_tefxl(&la);
        nk_free_tefxl(&lb);
    }
    nk_free((void**)&A);
    nk_free((void**)&B);
}

}  // namespace nk_tef_to_ff_test

namespace nk_tef_to_ff_test {

namespace {

// A sphere of one face (poles at (+-1, 0, 0)) and the plane face z = 0 of
// [-2,2]^2 through both poles, their tedge-face points in the lists as
// the boolean makes them: the sphere's in list A (sphere_first) or B.
struct PoleCut {
    NK_SHELL* sph = nullptr;
    NK_FACE* pl = nullptr;
    NK_TEFXL* la = nullptr;
    NK_TEFXL* lb = nullptr;
    NK_FFSEGL* segs = nullptr;
    int counter = 0;

    explicit PoleCut(bool sphere_first)
    {
        const double C[3] = {0, 0, 0};
        int code = 0;
        NK_SURFACE* s = nk_srf_sphere(C, 1, &code);
        sph = s ? nk_srf_to_sh(&s) : nullptr;
        const double O[3] = {-2, -2, 0}, U[3] = {2, -2, 0}, V[3] = {-2, 2, 0};
        pl = nk_srf_to_face(nk_srf_pln_3pt(O, U, V));
        if (!sph || !pl)
            return;
        nk_set_face_box(pl);
        la = nk_bld_tefxl(nullptr);
        lb = nk_bld_tefxl(nullptr);
        int err = 0;
        void* a = sphere_first ? (void*)sph : (void*)pl;
        void* b = sphere_first ? (void*)pl : (void*)sph;
        nk_x_te_ob(a, b, 0.0, 0, la, &err);
        nk_x_te_ob(b, a, 0.0, 0, lb, &err);
        nk_tefx_share_ends(la, lb);
        segs = nk_bld_ffsegl(nullptr);
    }
    ~PoleCut()
    {
        nk_free_ffsegl(&segs);
        nk_free_tefxl(&la);
        nk_free_tefxl(&lb);
        nk_free((void**)&sph);
        nk_free((void**)&pl);
    }
    // The records of every entry.
    std::vector<NK_FFSEGD*> Records() const
    {
        std::vector<NK_FFSEGD*> out;
        NK_FFSEG_ENTRY* e = segs ? segs->first : nullptr;
        for (; e; e = e->next != segs->first ? e->next : nullptr) {
            NK_FFSEGD* r = e->segs;
            for (; r; r = r->next != e->segs ? r->next : nullptr)
                out.push_back(r);
        }
        return out;
    }
};

}  // namespace

// The plane through both poles: each pole's degenerate tedge gives the two
// branches of the circle z = 0 through it as one end and one start of the
// piece on the sphere, with one vertex id per pole, T the circle's tangent
// there (the same for both, so the curve runs on through the pole), and
// the branch's place on the pole side as the sphere's parameters. From
// list B the same records are filed under (plane, sphere), turned.
TEST_F(NkTefToFf, BranchesLeavingAPole)
{
    for (int sphere_first = 1; sphere_first >= 0; --sphere_first) {
        PoleCut x(sphere_first != 0);
        ASSERT_TRUE(x.sph && x.pl && x.segs);
        EXPECT_EQ(nk_tefx_to_ffseg(x.la, x.lb, &x.counter, x.segs, 1), 0);
        EXPECT_EQ(x.segs->nfail, 0);
        EXPECT_EQ(x.counter, 2);
        const std::vector<NK_FFSEGD*> recs = x.Records();
        ASSERT_EQ(recs.size(), 4u) << sphere_first;
        ASSERT_EQ(x.segs->first->next, x.segs->first);  // one face pair
        EXPECT_EQ(x.segs->first->fA, sphere_first ? x.sph->face0 : x.pl);
        std::map<int, std::vector<NK_FFSEGD*>> byId;
        for (NK_FFSEGD* r : recs)
            byId[r->V_id0].push_back(r);
        ASSERT_EQ(byId.size(), 2u);
        for (auto& [id, rs] : byId) {
            ASSERT_EQ(rs.size(), 2u) << id;
            NK_FFSEGD *a = rs[0], *b = rs[1];
            EXPECT_EQ(std::abs(a->dir), 3);
            EXPECT_EQ(a->dir, -b->dir);
            EXPECT_NEAR(std::fabs(a->P[0]), 1, 1e-12);
            EXPECT_NEAR(a->P[0], b->P[0], 1e-12);
            // The circle's tangent at a pole is +-y.
            EXPECT_NEAR(std::fabs(a->T[1]), 1, 1e-9);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a->T[k], b->T[k], 1e-9) << id;
            const double* uvS0 = sphere_first ? a->uvA : a->uvB;
            const double* uvS1 = sphere_first ? b->uvA : b->uvB;
            EXPECT_GT(std::fabs(uvS0[0] - uvS1[0]) + std::fabs(uvS0[1] - uvS1[1]), 0.1);
            EXPECT_EQ(sphere_first ? a->teA : a->teB, sphere_first ? b->teA : b->teB);
            EXPECT_NE(sphere_first ? a->teA : a->teB, nullptr);
        }
        // The two poles' pieces: the piece starting at one pole runs away
        // from the other (the circle goes round the same way through both).
        NK_FFSEGD* s0 = byId.begin()->second[0]->dir < 0 ? byId.begin()->second[0]
                                                          : byId.begin()->second[1];
        NK_FFSEGD* s1 = byId.rbegin()->second[0]->dir < 0 ? byId.rbegin()->second[0]
                                                           : byId.rbegin()->second[1];
        EXPECT_LT(s0->T[1] * s1->T[1], 0);
    }
}

// A branch whose pole segment is missing loses that pole's records only;
// the event is counted and case 7 answered.
TEST_F(NkTefToFf, PoleBranchWithoutSegmentIsLost)
{
    PoleCut x(true);
    ASSERT_TRUE(x.sph && x.segs);
    NK_TEFX* e = x.la->first;
    NK_TEFX* pole = nullptr;
    do {
        if (!nk_te_edge(e->te) && e->pts)
            pole = e;
        e = e->next;
    } while (e != x.la->first && !pole);
    ASSERT_NE(pole, nullptr);
    nk_xss_segs_free(&pole->pts->xseg);
    EXPECT_EQ(nk_tefx_to_ffseg(x.la, x.lb, &x.counter, x.segs, 1), 7);
    EXPECT_EQ(x.segs->nfail, 1);
    EXPECT_EQ(x.Records().size(), 2u);
}

// Two shells after the stages up to the segment ends, as the union runs
// them.
struct Staged {
    NK_TEFXL* la = nk_bld_tefxl(nullptr);
    NK_TEFXL* lb = nk_bld_tefxl(nullptr);
    NK_FFSEGL* segs = nk_bld_ffsegl(nullptr);
    int counter = 0;
    int rc = -1;
    Staged(NK_SHELL* A, NK_SHELL* B)
    {
        int err = 0;
        nk_x_te_ob(A, B, 0.0, 0, la, &err);
        nk_x_te_ob(B, A, 0.0, 0, lb, &err);
        EXPECT_EQ(err, 0);
        nk_tefx_share_ends(la, lb);
        rc = nk_tefx_to_ffseg(la, lb, &counter, segs, 1);
    }
    ~Staged()
    {
        nk_free_ffsegl(&segs);
        nk_free_tefxl(&la);
        nk_free_tefxl(&lb);
    }
    // Every record of code 2 with its entry.
    std::vector<std::pair<NK_FFSEG_ENTRY*, NK_FFSEGD*>> Coincident() const
    {
        std::vector<std::pair<NK_FFSEG_ENTRY*, NK_FFSEGD*>> out;
        NK_FFSEG_ENTRY* e = segs->first;
        for (; e; e = e->next != segs->first ? e->next : nullptr)
            for (NK_FFSEGD* r = e->segs; r; r = r->next != e->segs ? r->next : nullptr)
                if (r->tcode == 2)
                    out.push_back({e, r});
        return out;
    }
};

double ShellVolume(NK_SHELL* sh)
{
    return booltable::ShellVolume(sh, 1e-9);
}

// A = [0,1]^3 and B = [0.5,1.5] x [-0.5,1.5] x [0.5,1]: their tops lie in
// the plane z = 1 with agreeing normals and share [0.5,1] x [0,1]. A's top
// edges bound that part where they run in B's top: x = 1 whole (its ends
// are A's corners inside B's top), y = 0 and y = 1 from their crossings
// with B's edge x = 0.5. Each such stretch has an entering record where it
// starts and a leaving one where it ends, in A's loop's way round, on A's
// tedge (class 1, code 2) with the tedge's direction; the face-face stage
// pairs them. B's edge x = 0.5, inside A's top, gives none: A's copy of the
// common part stays and B's top is cut along A's edges. The booleans then
// answer the right solids.
TEST_F(NkTefToFf, CoincidentTopsGiveRecordsAlongAsEdges)
{
    const double A0[3] = {0, 0, 0}, SA[3] = {1, 1, 1}, B0[3] = {0.5, -0.5, 0.5}, SB[3] = {1, 2, 0.5};
    NK_SHELL* A = nk_sh_box_solid(A0, SA);
    NK_SHELL* B = nk_sh_box_solid(B0, SB);
    ASSERT_TRUE(A && B);
    {
        Staged x(A, B);
        EXPECT_EQ(x.rc, 0);
        EXPECT_EQ(x.segs->nfail, 0);
        EXPECT_GT(x.segs->ncoinc, 0);
        const auto recs = x.Coincident();
        ASSERT_EQ(recs.size(), 6u);
        NK_FFSEG_ENTRY* pair = recs[0].first;
        // The stretches found from the entering records, each as its two
        // ends' points rounded to quarters.
        std::set<std::array<int, 6>> stretches;
        for (const auto& [e, r] : recs) {
            EXPECT_EQ(e, pair);
            EXPECT_NEAR(FaceNormal(e->fA)[2], 1, 1e-12);
            EXPECT_NEAR(FaceNormal(e->fB)[2], 1, 1e-12);
            EXPECT_EQ(r->V_id0, r->V_id1);
            EXPECT_GT(r->V_id0, 0);
            EXPECT_EQ(r->clsA, 1);
            ASSERT_NE(r->teA, nullptr);
            EXPECT_EQ(r->teA->owner->owner, e->fA);
            EXPECT_EQ(r->sideA, e->fA->flipnorm ? 1 : 0);
            EXPECT_EQ(r->sideB, e->fB->flipnorm ? 0 : 1);
            EXPECT_NEAR(r->P[2], 1, 1e-12);
            // T runs along the tedge in its face's orientation: round A's
            // top counter-clockwise seen from above.
            EXPECT_NEAR(nk_v_len(r->T, 3), 1, 1e-12);
            const double C[3] = {0.5, 0.5, 1};
            double D[3], X[3];
            nk_v_sub(r->P, C, D, 3);
            nk_v_cross(D, r->T, X);
            EXPECT_GT(X[2], 0.2);
            EXPECT_TRUE(r->dir == 2 || r->dir == -2);
            if (r->dir > 0)
                continue;
            NK_FFSEGD* to = nk_ffx_rec_partner(r, pair);
            ASSERT_NE(to, nullptr);
            EXPECT_EQ(to->teA, r->teA);
            EXPECT_EQ(to->dir, 2);
            stretches.insert({(int)std::lround(4 * r->P[0]), (int)std::lround(4 * r->P[1]),
                              (int)std::lround(4 * r->P[2]), (int)std::lround(4 * to->P[0]),
                              (int)std::lround(4 * to->P[1]), (int)std::lround(4 * to->P[2])});
        }
        const std::set<std::array<int, 6>> want = {
            {2, 0, 4, 4, 0, 4}, {4, 0, 4, 4, 4, 4}, {4, 4, 4, 2, 4, 4}};
        EXPECT_EQ(stretches, want);
    }
    // Union, intersection, difference.
    const double volumes[3] = {1.75, 0.25, 0.75};
    for (int op = 0; op < 3; ++op) {
        NK_SHELL* a = nk_sh_box_solid(A0, SA);
        NK_SHELL* b = nk_sh_box_solid(B0, SB);
        int err = 0;
        NK_SHELL* R = op == 0   ? nk_sh_union(a, b, 1e-6, &err)
                      : op == 1 ? nk_sh_isect(a, b, 1e-6, &err)
                                : nk_sh_diff(a, b, 1e-6, &err);
        EXPECT_EQ(err, 0) << op;
        ASSERT_NE(R, nullptr) << op;
        EXPECT_EQ(nk_check(R), 0) << op;
        EXPECT_NEAR(ShellVolume(R), volumes[op], 1e-9) << op;
        nk_free((void**)&R);
        nk_free((void**)&a);
        nk_free((void**)&b);
    }
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// The slab [0,2] x [0,1] x [0,1] with the wall [1,2] x [0,1] x [1,2] on
// it: its top at z = 1 meets the wall along a concave edge at x = 1.
NK_SHELL* SlabWithWall()
{
    const double S0[3] = {0, 0, 0}, SS[3] = {2, 1, 2}, C0[3] = {0, -1, 1}, SC[3] = {1, 3, 2};
    NK_SHELL* s = nk_sh_box_solid(S0, SS);
    NK_SHELL* c = nk_sh_box_solid(C0, SC);
    int err = 0;
    NK_SHELL* l = nk_sh_diff(s, c, 1e-6, &err);
    EXPECT_EQ(err, 0);
    nk_free((void**)&s);
    nk_free((void**)&c);
    return l;
}

// The same tops where A's solid goes on beyond its edge: A the slab with
// its wall, B = [0.5,1.5] x [0.25,0.75] x [0,1] in the slab, its top on
// the slab's top and under the wall. The part of B's top beyond A's edge
// x = 1 lies inside A, so that edge cuts nothing there and gives no
// record; the common part's other sides are B's edges, inside A's top.
TEST_F(NkTefToFf, NoCoincidentRecordsWhereTheSolidGoesOnBeyondTheEdge)
{
    const double B0[3] = {0.5, 0.25, 0}, SB[3] = {1, 0.5, 1};
    NK_SHELL* A = SlabWithWall();
    NK_SHELL* B = nk_sh_box_solid(B0, SB);
    ASSERT_TRUE(A && B);
    EXPECT_NEAR(ShellVolume(A), 3, 1e-9);
    {
        Staged x(A, B);
        EXPECT_EQ(x.rc, 0);
        EXPECT_GT(x.segs->ncoinc, 0);
        EXPECT_TRUE(x.Coincident().empty());
    }
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// The slab with its wall and a box on the slab's floor whose top lies on
// the slab's top, under the wall and, longer, out past the slab's end (x =
// 2.5): each boolean in both orders. The wall meets the box's top along
// the concave edge and cuts nothing there (it cut the box's top keeping
// the part on the slab's top, and the union failed with that face loose). Where the box
// lies in the slab, union and intersection may have nothing to combine
// (NULL, err 0, the caller answers by containment); every other answer is
// the closed solid of the right volume, or nothing for an empty difference.
TEST_F(NkTefToFf, BoxUnderAWallOnTheSlabsTop)
{
    for (const double len : {1.0, 2.0}) {
        const double B0[3] = {0.5, 0.25, 0}, SB[3] = {len, 0.5, 1};
        const double box = 0.5 * len, in = 0.5 * std::fmin(len, 1.5);
        // Union, intersection, L less the box, the box less L.
        const double want[4] = {3 + box - in, in, 3 - in, box - in};
        for (int order = 0; order < 2; ++order)
            for (int op = 0; op < 3; ++op) {
                NK_SHELL* l = SlabWithWall();
                NK_SHELL* b = nk_sh_box_solid(B0, SB);
                ASSERT_TRUE(l && b);
                NK_SHELL* x = order ? b : l;
                NK_SHELL* y = order ? l : b;
                int err = 0;
                NK_SHELL* R = op == 0   ? nk_sh_union(x, y, 1e-6, &err)
                              : op == 1 ? nk_sh_isect(x, y, 1e-6, &err)
                                        : nk_sh_diff(x, y, 1e-6, &err);
                const double v = op < 2 ? want[op] : want[2 + order];
                EXPECT_EQ(err, 0) << len << " " << order << " " << op;
                // The box in the slab: union and intersection may have
                // nothing to combine.
                const bool inside = len == 1.0 && op < 2;
                if (v < 1e-9)
                    EXPECT_EQ(R, nullptr) << len << " " << order << " " << op;
                else if (R) {
                    EXPECT_EQ(nk_check(R), 0) << len << " " << order << " " << op;
                    EXPECT_NEAR(ShellVolume(R), v, 1e-9) << len << " " << order << " " << op;
                } else if (!inside) {
                    ADD_FAILURE() << "no shell: " << len << " " << order << " " << op;
                }
                nk_free((void**)&R);
                nk_free((void**)&l);
                nk_free((void**)&b);
            }
    }
}

// A tube and a ball touching along a circle of an edge of the tube, each
// boolean in both orders, as built and turned about three axes: the
// segment ends lose no event and every result is closed with the given
// volume (union, intersection, the tube less the ball, the ball less it).
void ExpectTubeAndBall(double z0, double z1, double r, const double* C, double R,
                       const double want[4])
{
    const double axes[3][3] = {{0, 0, 1}, {1, 2, 3}, {-0.6, 0.3, 0.8}};
    const double O[3] = {0.3, -0.2, 0.1};
    for (int turn = 0; turn < 3; ++turn)
        for (int order = 0; order < 2; ++order)
            for (int op = 0; op < 3; ++op) {
                NK_SHELL* t = booltable::CylinderZ(0, 0, z0, z1, r);
                NK_SHELL* b = nk_sh_sphere(C, R);
                ASSERT_TRUE(t && b);
                double M[16];
                booltable::TurnMatrix(axes[turn], 1.3 * turn, O, M);
                ASSERT_EQ(nk_xform4(t, M), 0);
                ASSERT_EQ(nk_xform4(b, M), 0);
                NK_SHELL* x = order ? b : t;
                NK_SHELL* y = order ? t : b;
                if (op == 0) {
                    Staged s(x, y);
                    EXPECT_EQ(s.rc, 0) << turn << " " << order;
                    EXPECT_EQ(s.segs->nfail, 0) << turn << " " << order;
                }
                int err = 0;
                NK_SHELL* R = op == 0   ? nk_sh_union(x, y, 1e-6, &err)
                              : op == 1 ? nk_sh_isect(x, y, 1e-6, &err)
                                        : nk_sh_diff(x, y, 1e-6, &err);
                EXPECT_EQ(err, 0) << turn << " " << order << " " << op;
                EXPECT_NE(R, nullptr) << turn << " " << order << " " << op;
                if (R) {
                    EXPECT_EQ(nk_check(R), 0) << turn << " " << order << " " << op;
                    const double v = op < 2 ? want[op] : want[2 + order];
                    EXPECT_NEAR(ShellVolume(R), v, 1e-6) << turn << " " << order << " " << op;
                }
                nk_free((void**)&R);
                nk_free((void**)&t);
                nk_free((void**)&b);
            }
}

// The capsule: a ball of the tube's radius centred on its end cap (tube of
// radius 1 from z = 0 to 2, ball at (0, 0, 2)). The ball's equator lies on
// the tube's end circle, tangent to its side along it and crossing the cap
// there. The side only touches the ball (no record); the cap crosses it
// along its own edge, which cuts the ball in every boolean, however the
// solids are turned inside out.
TEST_F(NkTefToFf, BallOnATubesEndCircle)
{
    const double pi = booltable::kPi, C[3] = {0, 0, 2};
    const double want[4] = {8 * pi / 3, 2 * pi / 3, 4 * pi / 3, 2 * pi / 3};
    ExpectTubeAndBall(0, 2, 1, C, 1, want);
    // The ball a hair up the axis: its meridians pass just above the rim
    // and meet the cap alone, where the tube's end circle still finds them
    // touching the side.
    const double up[3] = {0, 0, 2 + 1e-9};
    ExpectTubeAndBall(0, 2, 1, up, 1, want);
}

// A tube of radius 0.6 from z = 0.8 to 2 whose bottom circle lies on the
// unit ball at the origin: the circle is the tube's edge, closed and
// smooth where it closes, and lies on the ball from end to end. Its points
// at both ends of its domain are one vertex: the cap's crossing along it
// made two full circles on the ball and on the cap, one per point.
TEST_F(NkTefToFf, TubesEndCircleOnABall)
{
    const double pi = booltable::kPi, C[3] = {0, 0, 0};
    // The ball above z = 0.8 lies in the tube.
    const double in = pi * (0.2 - (1 - 0.512) / 3), tube = pi * 0.36 * 1.2, ball = 4 * pi / 3;
    const double want[4] = {tube + ball - in, in, tube - in, ball - in};
    ExpectTubeAndBall(0.8, 2, 0.6, C, 1, want);
}

}  // namespace nk_tef_to_ff_test

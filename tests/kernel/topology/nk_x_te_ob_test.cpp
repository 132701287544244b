// Tedge-object intersection: the edges of one box against the faces of
// another, the list's order and merging, and the end tests of parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/support/bool_table.h"

namespace nk_x_te_ob_test {

namespace {

struct NkXTeOb : ::testing::Test {
    static void SetUpTestSuite()
    {
        static const int done = nk_init();
        (void)done;
    }
};

using Pt = std::array<double, 3>;

// Every entry of the list: its points, checking the order invariants.
std::vector<std::vector<Pt>> Entries(NK_TEFXL* list)
{
    std::vector<std::vector<Pt>> out;
    NK_TEFX* e = list->first;
    std::set<const void*> seen;
    for (; e; e = e->next == list->first ? nullptr : e->next) {
        EXPECT_TRUE(seen.insert(e->te).second) << "one entry per tedge";
        std::vector<Pt> pts;
        double t = -1e300;
        for (NK_TEFXD* d = e->pts; d; d = d->next == e->pts ? nullptr : d->next) {
            EXPECT_GT(d->t, t + 1e-7) << "points ascend by t";
            t = d->t;
            pts.push_back({d->P[0], d->P[1], d->P[2]});
        }
        out.push_back(pts);
    }
    return out;
}

TEST_F(NkXTeOb, OverlappingBoxes)
{
    const double A0[3] = {0, 0, 0}, B0[3] = {0.5, 0.5, 0.5}, S[3] = {1, 1, 1};
    NK_SHELL* A = nk_sh_box_solid(A0, S);
    NK_SHELL* B = nk_sh_box_solid(B0, S);
    ASSERT_TRUE(A && B);
    struct Case {
        NK_SHELL* a;
        NK_SHELL* b;
        std::vector<Pt> want;
    } cases[] = {
        {A, B, {{0.5, 1, 1}, {1, 0.5, 1}, {1, 1, 0.5}}},
        {B, A, {{0.5, 0.5, 1}, {0.5, 1, 0.5}, {1, 0.5, 0.5}}},
    };
    for (const Case& c : cases) {
        NK_TEFXL* list = nk_bld_tefxl(nullptr);
        int err = 0;
        nk_x_te_ob(c.a, c.b, 0.0, 0, list, &err);
        EXPECT_EQ(err, 0);
        std::vector<Pt> got;
        for (const auto& pts : Entries(list)) {
            EXPECT_EQ(pts.size(), 1u);
            got.insert(got.end(), pts.begin(), pts.end());
        }
        ASSERT_EQ(got.size(), 3u);
        std::sort(got.begin(), got.end());
        for (size_t i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[i][k], c.want[i][k], 1e-9) << i << "," << k;
        nk_free_tefxl(&list);
    }
    // A single face of A against B: only that face's edges.
    NK_TEFXL* list = nk_bld_tefxl(nullptr);
    int err = 0;
    nk_x_te_ob(A->face0, B, 0.0, 0, list, &err);  // the bottom, z = 0: far from B
    EXPECT_EQ(err, 0);
    EXPECT_EQ(list->first, nullptr);
    // Other classes, and an error already set.
    nk_x_te_ob(A->face0->srf, B, 0.0, 0, list, &err);
    EXPECT_EQ(err, -1);
    err = 5;
    nk_x_te_ob(A, B, 0.0, 0, list, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(list->first, nullptr);
    nk_free_tefxl(&list);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// Points merged into an entry: 0.3 and 0.7 around 0.5, and one within
// 1e-7 of 0.5 whose face record joins the existing point.
TEST_F(NkXTeOb, AddMergesByParameter)
{
    NK_TEFXL* list = nk_bld_tefxl(nullptr);
    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0};
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, nk_crv_line(A, B, 3), 0, 0, -1, 0, nullptr,
                             0, nullptr);
    const double uv[2] = {0, 0};
    const int on[2] = {0, 0}, side[2] = {1, -1};
    auto pt = [&](double t, NK_TEFXD* next) {
        return nk_bld_tefxd(next, 0, nullptr, nullptr, t, t, -t, nullptr,
                            nk_bld_tefxv(nullptr, nullptr, uv, on, side, nullptr, 1e11));
    };
    int err = 0;
    NK_TEFXD* ring = pt(0.5, nullptr);
    nk_tefx_add(te, &ring, list, &err);
    EXPECT_EQ(ring, nullptr);
    ring = pt(0.3, nullptr);
    pt(0.5 + 5e-8, ring);
    pt(0.7, ring);
    nk_tefx_add(te, &ring, list, &err);
    EXPECT_EQ(err, 0);
    NK_TEFX* e = nk_tefx_find(te, list);
    ASSERT_NE(e, nullptr);
    std::vector<double> ts;
    std::vector<int> hits;
    for (NK_TEFXD* d = e->pts; d; d = d->next == e->pts ? nullptr : d->next) {
        ts.push_back(d->t);
        int n = 0;
        for (NK_TEFXV* h = d->hits; h; h = h->next == d->hits ? nullptr : h->next)
            ++n;
        hits.push_back(n);
    }
    EXPECT_EQ(ts, (std::vector<double>{0.3, 0.5, 0.7}));
    EXPECT_EQ(hits, (std::vector<int>{1, 2, 1}));
    EXPECT_NE(nk_tefx_pt_at(0.5 + 1e-11, e), nullptr);
    EXPECT_EQ(nk_tefx_pt_at(0.6, e), nullptr);
    nk_free_tefxl(&list);
    nk_free((void**)&te);
}

TEST_F(NkXTeOb, EndClasses)
{
    const double P[3] = {0, 0, 0}, Q[3] = {2, 0, 0};
    NK_CURVE* c = nk_crv_line(P, Q, 3);  // on [0, 2]
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(nk_crv_end_class(1e-10, c), -1);
    EXPECT_EQ(nk_crv_end_class(2 - 1e-10, c), 1);
    EXPECT_EQ(nk_crv_end_class(1.0, c), 0);
    EXPECT_EQ(nk_crv_end_class(1.0, nullptr), 2);
    nk_free_crv(&c);
}

}  // namespace

namespace {

// Points at a vertex of both objects: the other list's point there snaps
// its t, and the bt of its records on te's face, to the nearer ends.
TEST_F(NkXTeOb, ShareEndsSnapsAtVertices)
{
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    NK_FACE* F = box->face0;
    NK_TEDGE* te = F->bnd0->te0;  // owns its edge
    NK_TEDGE* bte = te->next;
    ASSERT_TRUE(te->edge && bte->edge);
    double d[2], bd[2], P[3];
    nk_crv_domain(te->edge, d);
    nk_crv_domain(bte->edge, bd);
    nk_eval1_0(d[0], te->edge, P);
    const double uv[2] = {0, 0};
    const int on[2] = {0, 0}, side[2] = {0, 0};
    NK_TEFXL* la = nk_bld_tefxl(nullptr);
    NK_TEFXL* lb = nk_bld_tefxl(nullptr);
    nk_tefx_entry(te, la)->pts = nk_bld_tefxd(
        nullptr, 0, P, nullptr, d[0], d[0], 0, nullptr,
        nk_bld_tefxv(nullptr, F, uv, on, side, bte, bd[1] - 5e-7));
    NK_TEFXD* q = nk_bld_tefxd(nullptr, 0, P, nullptr, bd[1] - 3e-7, 0, 0, nullptr,
                               nk_bld_tefxv(nullptr, F, uv, on, side, bte, bd[1] - 4e-7));
    nk_tefx_entry(bte, lb)->pts = q;
    nk_tefx_share_ends(la, lb);
    EXPECT_EQ(q->t, bd[1]);
    EXPECT_EQ(q->hits->bt, bd[1]);
    // An empty first list does nothing.
    q->t = bd[1] - 3e-7;
    NK_TEFXL* empty = nk_bld_tefxl(nullptr);
    nk_tefx_share_ends(empty, lb);
    EXPECT_EQ(q->t, bd[1] - 3e-7);
    for (NK_TEFXL** l : {&la, &lb, &empty})
        nk_free_tefxl(l);
    nk_free((void**)&box);
}

// Unit balls d apart cross at a grazing angle of d along the circle
// x = d / 2, and each seam runs within the tolerance of the other ball over
// a stretch there, passing 2.5e-7 from the other seam where it crosses.
// Each seam crosses the other ball at four points, each on both balls and
// on the other seam, from one side to the other, and meets it nowhere
// else: its closing point, 5e-4 from a crossing and 5e-7 off the other
// ball, is no touch of its own. The same with both balls turned and moved
// (there a touch at the closing point was filed with both faces of the
// other ball and the faces' intersection lost an arc), and scaled by 100
// and moved 1e-3 apart (they cross at 1e-5, the stretches are 0.1 long and
// the crossings lie a hair beyond the pieces the curve-surface search
// gives).
TEST_F(NkXTeOb, SeamsOfBallsCrossingAtAGrazingAngle)
{
    // Placed as the boolean tables place their solids.
    for (const booltable::Placing& at :
         {booltable::kAsBuilt, booltable::kTurned, booltable::Placing{100, true}}) {
        double M[16];
        booltable::PlacingMatrix(at, M);
        const double s = at.scale;
        for (const double d : {1e-3, -1e-3}) {
            double C[2][3] = {{0, 0, 0}, {d / s, 0, 0}};
            NK_SHELL* ball[2] = {nk_sh_sphere(C[0], 1), nk_sh_sphere(C[1], 1)};
            ASSERT_TRUE(ball[0] && ball[1]);
            for (int k = 0; k < 2; ++k) {
                ASSERT_EQ(nk_xform4(ball[k], M), 0);
                double P[3];
                for (int i = 0; i < 3; ++i)
                    P[i] = M[4 * i] * C[k][0] + M[4 * i + 1] * C[k][1] + M[4 * i + 2] * C[k][2] +
                           M[4 * i + 3];
                std::copy(P, P + 3, C[k]);
            }
            const std::string what = booltable::PlacingName(at) + " " + std::to_string(d);
            for (int k = 0; k < 2; ++k) {
                NK_TEFXL* list = nk_bld_tefxl(nullptr);
                int err = 0;
                nk_x_te_ob(ball[k], ball[1 - k], 0.0, 0, list, &err);
                EXPECT_EQ(err, 0);
                int crossings = 0, others = 0;
                for (NK_TEFX* e = list->first; e; e = e->next == list->first ? nullptr : e->next)
                    for (NK_TEFXD* p = e->pts; p; p = p->next == e->pts ? nullptr : p->next) {
                        const NK_TEFXV* h = p->hits;
                        ASSERT_TRUE(h);
                        if (h->from == h->to) {
                            ++others;
                            continue;
                        }
                        ++crossings;
                        EXPECT_TRUE(h->from == 1 || h->from == -1) << h->from;
                        EXPECT_EQ(h->to, -h->from);
                        EXPECT_TRUE(h->bte) << "on the other seam";
                        for (const double* O : C)
                            EXPECT_NEAR(std::hypot(p->P[0] - O[0], p->P[1] - O[1], p->P[2] - O[2]), s,
                                        1e-12 * s)
                                << what << " " << k;
                    }
                EXPECT_EQ(crossings, 4) << what << " " << k;
                EXPECT_EQ(others, 0) << what << " " << k;
                nk_free_tefxl(&list);
            }
            for (NK_SHELL*& b : ball)
                nk_free((void**)&b);
        }
    }
}

}  // namespace

}  // namespace nk_x_te_ob_test

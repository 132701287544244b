// Whole-surface operations: changes of parametrisation, reversal and
// transposition, copies, degree elevation, Bezier splits, sums and joins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace {

std::vector<double> KnotsU(const NK_SURFACE* s)
{
    std::vector<double> k;
    for (const NK_SNODE* p = nk_srf_snode_at(s, -(s->mu - 1), 0); p; p = p->unext)
        k.push_back(*p->u);
    return k;
}

std::vector<double> KnotsV(const NK_SURFACE* s)
{
    std::vector<double> k;
    for (const NK_SNODE* p = nk_srf_snode_at(s, 0, -(s->mv - 1)); p; p = p->vnext)
        k.push_back(*p->v);
    return k;
}

int CellsU(const NK_SURFACE* s)
{
    int n = 0;
    for (const NK_SNODE* p = nk_srf_snode_at(s, -(s->mu - 1), 0); p; p = p->unext)
        n += !p->uprev || p->uprev->u != p->u;
    return n;
}

// Every node of every column (row) holds its column's (row's) cell.
void ExpectCellsShared(const NK_SURFACE* s)
{
    const NK_SNODE* c = s->node0;
    while (c->uprev)
        c = c->uprev;
    while (c->vprev)
        c = c->vprev;
    for (const NK_SNODE* r = c; r; r = r->vnext)
        for (const NK_SNODE* p = r; p; p = p->unext) {
            if (p->vprev) {
                EXPECT_EQ(p->u, p->vprev->u);
            }
            if (p->uprev) {
                EXPECT_EQ(p->v, p->uprev->v);
            }
        }
}

std::vector<double> Pt(NK_SURFACE* s, double u, double v)
{
    std::vector<double> P((size_t)s->dim);
    EXPECT_GE(nk_eval_srf_pt(u, v, s, P.data()), 0);
    return P;
}

}  // namespace

TEST(nk_srf_misc, ReparamKeepsSharedCellsAndShape)
{
    NkStart();
    NK_SURFACE* s = WavySheet(2, 1, 1, {2, 2, 3, 3, 4, 4}, {0, 1});
    NK_SURFACE* ref = nk_srf_copy(s, nullptr);
    ASSERT_EQ(CellsU(s), 3);
    EXPECT_EQ(nk_srf_reparam_u(s, 0, 1), 1);
    EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 0.5, 0.5, 1, 1}));
    EXPECT_EQ(CellsU(s), 3);
    ExpectCellsShared(s);
    for (double x : {0.0, 0.3, 0.5, 0.8, 1.0})
        ExpectAllNear(Pt(s, x, 0.4), Pt(ref, 2 + 2 * x, 0.4), 1e-14);
    EXPECT_EQ(nk_srf_shift_u(10, s), 1);
    EXPECT_EQ(KnotsU(s), (std::vector<double>{10, 10, 10.5, 10.5, 11, 11}));
    EXPECT_EQ(nk_srf_reparam(s, 1, -1, 3), 1);
    EXPECT_EQ(KnotsV(s), (std::vector<double>{-1, 3}));
    EXPECT_EQ(nk_srf_shift_v(5, s), 1);
    double u[2], v[2];
    nk_srf_domain(s, u, v);
    EXPECT_EQ(u[0], 10);
    EXPECT_EQ(u[1], 11);
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 9);
    EXPECT_EQ(nk_srf_reparam_u(nullptr, 0, 1), 0);
    nk_free((void**)&s);
    nk_free((void**)&ref);
}

TEST(nk_srf_misc, ReversalMirrorsTheDomain)
{
    NkStart();
    for (int dir = 0; dir < 2; ++dir) {
        NK_SURFACE* s = WavySheet(3, 2, 1, {0, 0, 0, 0.3, 0.3, 1, 1, 1}, {0, 0, 0.6, 2, 2});
        NK_SURFACE* ref = nk_srf_copy(s, nullptr);
        (dir ? s->polev : s->poleu) = 1;
        dir ? nk_srf_rev_v(s) : nk_srf_rev_u(s);
        EXPECT_EQ(dir ? s->polev : s->poleu, 2);
        ExpectCellsShared(s);
        if (dir)
            EXPECT_EQ(KnotsV(s), (std::vector<double>{-2, -2, -0.6, 0, 0}));
        else
            EXPECT_EQ(KnotsU(s), (std::vector<double>{-1, -1, -1, -0.3, -0.3, 0, 0, 0}));
        for (double a : {0.0, 0.2, 0.3, 0.7, 1.0})
            for (double b : {0.0, 0.5, 1.4, 2.0})
                ExpectAllNear(dir ? Pt(s, a, -b) : Pt(s, -a, b), Pt(ref, a, b), 1e-13);
        dir ? nk_srf_rev_v(s) : nk_srf_rev_u(s);
        EXPECT_EQ(dir ? s->polev : s->poleu, 1);
        EXPECT_EQ(KnotsU(s), KnotsU(ref));
        EXPECT_EQ(KnotsV(s), KnotsV(ref));
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 4; ++j)
                ExpectAllNear(std::vector<double>(nk_srf_snode_at(s, i, j)->Pw,
                                                  nk_srf_snode_at(s, i, j)->Pw + 4),
                              std::vector<double>(nk_srf_snode_at(ref, i, j)->Pw,
                                                  nk_srf_snode_at(ref, i, j)->Pw + 4),
                              0);
        nk_free((void**)&s);
        nk_free((void**)&ref);
    }
}

TEST(nk_srf_misc, TranspositionExchangesTheDirections)
{
    NkStart();
    NK_SURFACE* s = WavySheet(3, 1, 0, {0, 0, 0, 0.4, 1, 1, 1}, {0, 0.5, 2});
    NK_SURFACE* ref = nk_srf_copy(s, nullptr);
    s->poleu = 2;
    nk_srf_transpose(s);
    EXPECT_EQ(s->mu, 1);
    EXPECT_EQ(s->mv, 3);
    EXPECT_EQ(s->nu, 2);
    EXPECT_EQ(s->nv, 2);
    EXPECT_EQ(s->polev, 2);
    EXPECT_EQ(s->poleu, 0);
    EXPECT_EQ(KnotsV(s), KnotsU(ref));
    for (double a : {0.0, 0.4, 0.9})
        for (double b : {0.0, 0.5, 1.7})
            ExpectAllNear(Pt(s, b, a), Pt(ref, a, b), 1e-14);
    nk_srf_transpose(s);
    EXPECT_EQ(KnotsU(s), KnotsU(ref));
    EXPECT_EQ(KnotsV(s), KnotsV(ref));
    EXPECT_EQ(s->poleu, 2);
    nk_free((void**)&s);
    nk_free((void**)&ref);
}

TEST(nk_srf_misc, CopyPointLine)
{
    NkStart();
    NK_SURFACE* s = WavySheet(1, 1, 0, {0, 1, 2}, {0, 1});
    // Row 0 onto row 1, two of the three points.
    nk_srf_copy_pw_line(s->node0, s->node0->vnext, 1, 2, 3);
    EXPECT_EQ(s->node0->vnext->Pw[0], s->node0->Pw[0]);
    EXPECT_EQ(s->node0->unext->vnext->Pw[2], s->node0->unext->Pw[2]);
    EXPECT_NE(s->node0->unext->unext->vnext->Pw[1], s->node0->unext->unext->Pw[1]);
    nk_srf_copy_pw_line(nullptr, s->node0, 1, 3, 3);
    nk_free((void**)&s);
}

TEST(nk_srf_misc, CurvatureComparison)
{
    NkStart();
    NK_SURFACE* a = MakeSphereOctant(1);
    NK_SURFACE* b = MakeSphereOctant(2);
    const double uv[2] = {0.4, 0.3}, D[3] = {0, 0, 1};
    int before = 0, after = 0, err = 0;
    nk_srf_crvtr_cmp(D, 1, 0, uv, a, 0, uv, a, &before, &after, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    int ab = 0, ba = 0;
    nk_srf_crvtr_cmp(D, 1, 0, uv, a, 0, uv, b, &ab, &after, &err);
    nk_srf_crvtr_cmp(D, 1, 0, uv, b, 0, uv, a, &ba, &after, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(std::abs(ab), 2);
    EXPECT_EQ(ab, -ba);
    EXPECT_EQ(after, ba);
    // B's direction reversed: the same curvature sums, never alike.
    nk_srf_crvtr_cmp(D, 0, 0, uv, a, 0, uv, a, &before, &after, &err);
    EXPECT_EQ(std::abs(before), 2);
    // A degenerate direction fails on A.
    const double Z[3] = {0, 0, 0};
    nk_srf_crvtr_cmp(Z, 1, 0, uv, a, 0, uv, b, &before, &after, &err);
    EXPECT_EQ(err, 1);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

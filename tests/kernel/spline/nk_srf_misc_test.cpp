// Whole-surface operations: changes of parametrisation, reversal and
// transposition, copies, degree elevation, Bezier splits, sums and joins.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_misc_test {

namespace {

// Counts the separate u cells along the bottom row. Neighbours with one knot value may point to
// the same cell, so the test compares addresses, not values: knots 2, 2, 3, 3, 4, 4 held in shared
// cells give 3, and private cells per node would give 6.
int CellsU(const NK_SURFACE* s)
{
    int n = 0;
    // Index -(mu - 1) lies left of node0 and holds the first knot, so the outer knots before the
    // domain are counted too.
    for (const NK_SNODE* p = nk_srf_snode_at(s, -(s->mu - 1), 0); p; p = p->unext)
        n += !p->uprev || p->uprev->u != p->u;
    return n;
}

// Every node of every column (row) holds its column's (row's) cell.
void ExpectCellsShared(const NK_SURFACE* s)
{
    // node0 is where the domain starts, not the corner of the grid. Stepping back through uprev
    // and vprev brings the outer knot nodes into the check.
    const NK_SNODE* c = s->node0;
    while (c->uprev)
        c = c->uprev;
    while (c->vprev)
        c = c->vprev;
    for (const NK_SNODE* r = c; r; r = r->vnext)
        for (const NK_SNODE* p = r; p; p = p->unext) {
            // The compared fields are pointers, so equal values in two different cells fail. This
            // matters because writing a knot through one node must reach the whole column.
            if (p->vprev) {
                EXPECT_EQ(p->u, p->vprev->u);
            }
            if (p->uprev) {
                EXPECT_EQ(p->v, p->uprev->v);
            }
        }
}

// A rational bicubic by biquadratic sheet with a double u knot.
NK_SURFACE* Sheet3()
{
    // Eight u knots at degree 3 make 6 columns, and five v knots at degree 2 make 4 rows. nu is 3
    // here, since the empty span between the two 0.3 knots counts as well.
    return WavySheet(3, 2, 1, {0, 0, 0, 0.3, 0.3, 1, 1, 1}, {0, 0, 0.6, 2, 2});
}

}  // namespace

TEST(nk_srf_misc, ReparamKeepsSharedCellsAndShape)
{
    NkStart();
    // The double knot at 3 sits inside the domain, so a shared cell is tested away from the ends
    // too.
    NK_SURFACE* s = WavySheet(2, 1, 1, {2, 2, 3, 3, 4, 4}, {0, 1});
    NK_SURFACE* ref = nk_srf_copy(s, nullptr);
    ASSERT_EQ(CellsU(s), 3);
    // The map is x -> (x - 2) / 2, which takes 3 to 0.5. Each cell must be changed once, not once
    // per node: a second pass over the cell of 3 would turn 0.5 into -0.75.
    EXPECT_EQ(nk_srf_reparam_u(s, 0, 1), 1);
    EXPECT_EQ(SurfaceKnotsU(s), (std::vector<double>{0, 0, 0.5, 0.5, 1, 1}));
    EXPECT_EQ(CellsU(s), 3);
    ExpectCellsShared(s);
    for (double x : {0.0, 0.3, 0.5, 0.8, 1.0})
        ExpectAllNear(SurfacePoint(s, x, 0.4), SurfacePoint(ref, 2 + 2 * x, 0.4), 1e-14);
    // The first argument is the new start of the domain. With the start at 0 this looks the same
    // as an offset; the v case below tells the two apart.
    EXPECT_EQ(nk_srf_shift_u(10, s), 1);
    EXPECT_EQ(SurfaceKnotsU(s), (std::vector<double>{10, 10, 10.5, 10.5, 11, 11}));
    EXPECT_EQ(nk_srf_reparam(s, 1, -1, 3), 1);
    EXPECT_EQ(SurfaceKnotsV(s), (std::vector<double>{-1, 3}));
    // v runs from -1 to 3 before this call and from 5 to 9 after it: the start is moved to 5, a
    // shift by 6, not by 5.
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
    // Pass 0 reverses u and pass 1 reverses v, with the same checks on the other set of fields.
    for (int dir = 0; dir < 2; ++dir) {
        NK_SURFACE* s = WavySheet(3, 2, 1, {0, 0, 0, 0.3, 0.3, 1, 1, 1}, {0, 0, 0.6, 2, 2});
        NK_SURFACE* ref = nk_srf_copy(s, nullptr);
        (dir ? s->polev : s->poleu) = 1;
        // The pole flag was set by hand, so only its bookkeeping is tested: start and end change
        // places, and 1 must become 2. Knots are negated and put in reverse order, so the u domain
        // [0, 1] becomes [-1, 0] and 0.3 becomes -0.3.
        dir ? nk_srf_rev_v(s) : nk_srf_rev_u(s);
        EXPECT_EQ(dir ? s->polev : s->poleu, 2);
        ExpectCellsShared(s);
        if (dir)
            EXPECT_EQ(SurfaceKnotsV(s), (std::vector<double>{-2, -2, -0.6, 0, 0}));
        else
            EXPECT_EQ(SurfaceKnotsU(s), (std::vector<double>{-1, -1, -1, -0.3, -0.3, 0, 0, 0}));
        // The point once found at a is now found at -a, while the other parameter is unchanged.
        for (double a : {0.0, 0.2, 0.3, 0.7, 1.0})
            for (double b : {0.0, 0.5, 1.4, 2.0})
                ExpectAllNear(dir ? SurfacePoint(s, a, -b) : SurfacePoint(s, -a, b), SurfacePoint(ref, a, b), 1e-13);
        // A second reversal has to restore everything. The control points are compared with
        // tolerance 0, because reversing moves them without any arithmetic that could round.
        dir ? nk_srf_rev_v(s) : nk_srf_rev_u(s);
        EXPECT_EQ(dir ? s->polev : s->poleu, 1);
        EXPECT_EQ(SurfaceKnotsU(s), SurfaceKnotsU(ref));
        EXPECT_EQ(SurfaceKnotsV(s), SurfaceKnotsV(ref));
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
    // The flag is set by hand to follow it through the exchange: it must turn up in polev, leave
    // poleu at 0, and return with the second call.
    s->poleu = 2;
    nk_srf_transpose(s);
    EXPECT_EQ(s->mu, 1);
    EXPECT_EQ(s->mv, 3);
    EXPECT_EQ(s->nu, 2);
    EXPECT_EQ(s->nv, 2);
    EXPECT_EQ(s->polev, 2);
    EXPECT_EQ(s->poleu, 0);
    EXPECT_EQ(SurfaceKnotsV(s), SurfaceKnotsU(ref));
    // The transposed surface takes its parameters in the other order, so (b, a) on it is (a, b) on
    // the reference.
    for (double a : {0.0, 0.4, 0.9})
        for (double b : {0.0, 0.5, 1.7})
            ExpectAllNear(SurfacePoint(s, b, a), SurfacePoint(ref, a, b), 1e-14);
    nk_srf_transpose(s);
    EXPECT_EQ(SurfaceKnotsU(s), SurfaceKnotsU(ref));
    EXPECT_EQ(SurfaceKnotsV(s), SurfaceKnotsV(ref));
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
    // The count of 2 stops the copy before the third point, which must keep its own value.
    EXPECT_NE(s->node0->unext->unext->vnext->Pw[1], s->node0->unext->unext->Pw[1]);
    // There is no result to check; the call with a null source just has to return.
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
    // The same surface on both sides, in the same direction, must be reported as alike, which is
    // code 3, both before and after the point.
    nk_srf_crvtr_cmp(D, 1, 0, uv, a, 0, uv, a, &before, &after, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    int ab = 0, ba = 0;
    nk_srf_crvtr_cmp(D, 1, 0, uv, a, 0, uv, b, &ab, &after, &err);
    nk_srf_crvtr_cmp(D, 1, 0, uv, b, 0, uv, a, &ba, &after, &err);
    EXPECT_EQ(err, 0);
    // Which surface gets the plus sign is left open. The test asks for size 2 and for a change of
    // sign when the surfaces are swapped.
    EXPECT_EQ(std::abs(ab), 2);
    EXPECT_EQ(ab, -ba);
    // after was overwritten by the second call, so it belongs to the order b, a and is compared
    // with ba.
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

namespace {

// A 1-D surface of degree mu in u (one row of points pts) and degree 1 in
// v (a second row of zeros), on the u knots ku.
NK_SURFACE* RowSurface(int mu, const std::vector<double>& ku, const std::vector<double>& row)
{
    // Row 0 holds the given points, so along v = 0 the surface is the curve with these control
    // points.
    std::vector<double> pts = row;
    pts.insert(pts.end(), row.size(), 0.0);
    return MakeSurface(1, 0, mu, 1, 0, ku, {0, 1}, pts);
}

// Reads the first coordinate along the bottom row from node0 onwards, without the outer knot nodes
// before it. That is the whole point for the 1-D, non-rational surfaces built above.
std::vector<double> RowOf(const NK_SURFACE* s)
{
    std::vector<double> v;
    for (const NK_SNODE* p = s->node0; p; p = p->unext)
        v.push_back(p->Pw[0]);
    return v;
}

void ExpectSameSurface(NK_SURFACE* a, NK_SURFACE* b, double tol)
{
    double ua[2], va[2];
    // The sample grid comes from the domain of a alone, so b has to cover the same domain.
    nk_srf_domain(a, ua, va);
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double u = ua[0] + (ua[1] - ua[0]) * i / 6, v = va[0] + (va[1] - va[0]) * j / 6;
            ExpectAllNear(SurfacePoint(a, u, v), SurfacePoint(b, u, v), tol);
        }
}

}  // namespace

TEST(nk_srf_misc, CopyKeepsDomainSharingAndRecord)
{
    NkStart();
    // The domain [2, 5] x [1, 3] is not the unit square, so a copy that fell back to [0, 1] would
    // show in the knots.
    NK_SURFACE* patch = WavySheet(3, 3, 1, {2, 2, 2, 5, 5, 5}, {1, 1, 1, 3, 3, 3});
    NK_SURFACE* c = nk_srf_copy(patch, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SurfaceKnotsU(c), SurfaceKnotsU(patch));
    EXPECT_EQ(SurfaceKnotsV(c), SurfaceKnotsV(patch));
    ExpectSameSurface(c, patch, 0);
    nk_srf_bez_free(&c);
    NK_SURFACE* two = Sheet3();
    c = nk_srf_copy(two, nullptr);
    EXPECT_EQ(CellsU(c), CellsU(two));
    ExpectCellsShared(c);
    // Into a surface of another grid: refused.
    EXPECT_EQ(nk_srf_copy(two, patch), nullptr);
    nk_free((void**)&c);
    nk_free((void**)&two);
    nk_free((void**)&patch);
}

TEST(nk_srf_misc, DegreeElevation)
{
    NkStart();
    // A quadratic Bezier row 0, 1, 0 in place.
    NK_SURFACE* s = RowSurface(2, {0, 0, 1, 1}, {0, 1, 0});
    // Elevation by one gives 0, 0/3 + 2 * 1/3 = 2/3, 2 * 1/3 + 0/3 = 2/3, 0, and each end knot
    // gains one repeat.
    nk_srf_bez_elev(s, 0);
    EXPECT_EQ(s->mu, 3);
    ExpectAllNear(RowOf(s), {0, 2.0 / 3, 2.0 / 3, 0}, 1e-15);
    EXPECT_EQ(SurfaceKnotsU(s), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    nk_free((void**)&s);

    // In place in v on a rational patch: the same surface.
    NK_SURFACE* p = WavySheet(2, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
    NK_SURFACE* ref = nk_srf_copy(p, nullptr);
    nk_srf_bez_elev(p, 1);
    EXPECT_EQ(p->mv, 3);
    ExpectSameSurface(p, ref, 1e-14);
    nk_free((void**)&p);
    nk_srf_bez_free(&ref);

    // Row 0, 1, 3, 2 on knots 0,0,0.5,1,1: 0, 2/3, 4/3, 8/3, 8/3, 2 with 0.5
    // double.
    s = RowSurface(2, {0, 0, 0.5, 1, 1}, {0, 1, 3, 2});
    // Doubling 0.5 adds the midpoint of 1 and 3, which leaves the Bezier pieces 0, 1, 2 and 2, 3,
    // 2. Elevated they are 0, 2/3, 4/3, 2 and 2, 8/3, 8/3, 2. The joint point 2 is the mean of 4/3
    // and 8/3, so it can go, and 0.5 stays double instead of triple.
    NK_SURFACE* e = nk_srf_elev_u(s);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mu, 3);
    EXPECT_EQ(e->nu, 3);
    EXPECT_EQ(SurfaceKnotsU(e), (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    ExpectAllNear(RowOf(e), {0, 2.0 / 3, 4.0 / 3, 8.0 / 3, 8.0 / 3, 2}, 1e-15);
    nk_free((void**)&e);
    nk_free((void**)&s);

    // Whole rational sheets in u and in v keep their shape.
    s = Sheet3();
    for (int dir = 0; dir < 2; ++dir) {
        // In u the double knot 0.3 becomes triple and nu goes from 3 to 4; in v the single 0.6
        // becomes double and nv goes from 2 to 3.
        e = dir ? nk_srf_elev_v(s) : nk_srf_elev_u(s);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(dir ? e->mv : e->mu, dir ? 3 : 4);
        EXPECT_EQ(dir ? e->nv : e->nu, dir ? 3 : 4);  // each interior knot once more
        ExpectSameSurface(e, s, 1e-13);
        nk_free((void**)&e);
    }
    EXPECT_EQ(s->mu, 3);  // the source is back in its own orientation
    nk_free((void**)&s);
    // 33 points and 32 knots at each end make a single span of degree 32. Raising that to 33 must
    // be refused with null.
    std::vector<double> row(33, 1.0), ku(32, 0.0);
    ku.insert(ku.end(), 32, 1.0);
    s = RowSurface(32, ku, row);
    EXPECT_EQ(nk_srf_elev_u(s), nullptr);
    nk_free((void**)&s);
}

TEST(nk_srf_misc, SplineKnotsSumAndDifference)
{
    NkStart();
    NK_SURFACE* a = Sheet3();
    NK_SURFACE* ref = nk_srf_copy(a, nullptr);
    NK_SPLINE* bs = MakeSpline(1, 2, 0, 0, {0, 0, 0.25, 0.25, 0.7, 2, 2}, std::vector<double>(5, 0.0));
    // The spline shares the v domain [0, 2]. Its interior knots come over with their multiplicity,
    // 0.25 twice and 0.7 once, and the sheet's own 0.6 stays in its place between them.
    EXPECT_GT(nk_srf_add_bs_kns(a, bs, 1), 0);
    EXPECT_EQ(SurfaceKnotsV(a), (std::vector<double>{0, 0, 0.25, 0.25, 0.6, 0.7, 2, 2}));
    ExpectSameSurface(a, ref, 1e-13);
    nk_bs_free(&bs);
    nk_free((void**)&a);

    // A plain sheet plus and minus a shifted copy of itself.
    NK_SURFACE* p = WavySheet(2, 1, 0, {0, 0, 0.5, 1, 1}, {0, 1});
    NK_SURFACE* q = nk_srf_copy(p, nullptr);
    // The sheet is not rational, so Pw is the point itself and adding 1 to Pw[2] lifts the whole
    // copy by 1. The sum then has height 2z + 1 and the difference is (0, 0, -1) everywhere.
    for (NK_SNODE* r = q->node0; r; r = r->vnext)
        for (NK_SNODE* n = r; n; n = n->unext)
            n->Pw[2] += 1;
    NK_SURFACE* sum = nk_srf_add_sub(p, q, 1);
    NK_SURFACE* dif = nk_srf_add_sub(p, q, 0);
    ASSERT_NE(sum, nullptr);
    ASSERT_NE(dif, nullptr);
    for (double u : {0.0, 0.3, 0.8})
        for (double v : {0.0, 0.5}) {
            const std::vector<double> P = SurfacePoint(p, u, v);
            ExpectAllNear(SurfacePoint(sum, u, v), {2 * P[0], 2 * P[1], 2 * P[2] + 1}, 1e-14);
            ExpectAllNear(SurfacePoint(dif, u, v), {0, 0, -1}, 1e-14);
        }
    // ref is a copy of the rational sheet with other degrees and knots, so the two nets cannot be
    // added point by point.
    EXPECT_EQ(nk_srf_add_sub(p, ref, 1), nullptr);
    nk_free((void**)&sum);
    nk_free((void**)&dif);
    nk_free((void**)&q);
    nk_free((void**)&p);
    nk_free((void**)&ref);
}

TEST(nk_srf_misc, BezierSplit)
{
    NkStart();
    for (int rel = 0; rel < 2; ++rel) {
        NK_SURFACE* s = WavySheet(3, 2, 1, {0, 0, 0, 2, 2, 2}, {1, 1, 3, 3});
        s->stype = rel ? NK_BEZIER01 : 0;
        NK_SURFACE* ref = nk_srf_copy(s, nullptr);
        NK_SURFACE* out = nk_srf_bez_new(3, 2, 1, 1, 3);
        // With NK_BEZIER01 the parameter is a fraction of the domain: 0.25 of [0, 2] is 0.5, the
        // same place as the plain value in the other pass. out receives the part before the cut
        // and s keeps the rest.
        ASSERT_EQ(nk_srf_bez_split_u(s, rel ? 0.25 : 0.5, out), 1);
        double u[2], v[2];
        nk_srf_domain(out, u, v);
        EXPECT_EQ(u[0], 0);
        EXPECT_EQ(u[1], 0.5);
        EXPECT_EQ(v[0], 1);
        EXPECT_EQ(v[1], 3);
        nk_srf_domain(s, u, v);
        EXPECT_EQ(u[0], 0.5);
        EXPECT_EQ(u[1], 2);
        for (double x : {0.0, 0.2, 0.5})
            for (double y : {1.0, 2.2})
                ExpectAllNear(SurfacePoint(out, x, y), SurfacePoint(ref, x, y), 1e-14);
        for (double x : {0.5, 1.1, 2.0})
            for (double y : {1.0, 2.2})
                ExpectAllNear(SurfacePoint(s, x, y), SurfacePoint(ref, x, y), 1e-14);
        nk_srf_bez_free(&out);
        // In v; and a patch of other degrees is refused.
        out = nk_srf_bez_new(3, 2, 1, 1, 3);
        // s now covers [0.5, 2] in u, so the samples at u = 1 are still inside it. As a fraction,
        // 0.5 of [1, 3] cuts at v = 2; v = 1.5 is then looked up in out and v = 2.5 in s.
        ASSERT_EQ(nk_srf_bez_split_v(s, rel ? 0.5 : 2, out), 1);
        ExpectAllNear(SurfacePoint(out, 1.0, 1.5), SurfacePoint(ref, 1.0, 1.5), 1e-14);
        ExpectAllNear(SurfacePoint(s, 1.0, 2.5), SurfacePoint(ref, 1.0, 2.5), 1e-14);
        nk_srf_bez_free(&out);
        out = nk_srf_bez_new(2, 2, 1, 1, 3);
        // out has degree 2 in u where s has degree 3, so the split returns 0.
        EXPECT_EQ(nk_srf_bez_split_u(s, 1, out), 0);
        nk_srf_bez_free(&out);
        nk_srf_bez_free(&ref);
        nk_free((void**)&s);
    }
}

TEST(nk_srf_misc, JoinsAlongASharedColumn)
{
    NkStart();
    for (int dir = 0; dir < 2; ++dir) {
        // Two bicubic patches on [0, 1]; the second starts on the first's
        // last column.
        NK_SURFACE* a = WavySheet(3, 3, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
        NK_SURFACE* b = WavySheet(3, 3, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
        // Transposing both patches turns the u join into a v join on the same data.
        if (dir) {
            nk_srf_transpose(a);
            nk_srf_transpose(b);
        }
        // Bends b away from a. Without this both patches would have the same shape, and mixing
        // them up after the join would go unnoticed.
        for (NK_SNODE* r = b->node0; r; r = dir ? r->unext : r->vnext)
            for (NK_SNODE* n = r; n; n = dir ? n->vnext : n->unext)
                n->Pw[2] += 0.5 * n->Pw[0] * n->Pw[1];
        NK_SNODE* la = nk_srf_snode_at(a, dir ? 0 : 3, dir ? 3 : 0);
        // Copies all four coordinates, weight included, of the last line of a onto the first line
        // of b. This has to come after the bending, which would move the shared line apart again.
        nk_srf_copy_pw_line(la, b->node0, dir, 4, 4);
        // The join changes a and takes b over, so the shapes to compare with are saved first.
        NK_SURFACE* ra = nk_srf_copy(a, nullptr);
        NK_SURFACE* rb = nk_srf_copy(b, nullptr);
        if (!dir) {
            // The order of arguments matters: the end of the first must meet the start of the
            // second. The end of b does not meet the start of a.
            EXPECT_EQ(nk_srf_q_join_u(a, b), 1);
            EXPECT_EQ(nk_srf_q_join_u(b, a), 0);
        }
        // On success b is absorbed and the caller's pointer is set to null. Its domain [0, 1] is
        // moved to [1, 2], and the joint knot 1 is triple, as often as the degree, which makes nu
        // 3 + 1 = 4.
        ASSERT_EQ(dir ? nk_srf_join_v(a, &b) : nk_srf_join_u(a, &b), 1);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(dir ? a->nv : a->nu, 4);
        EXPECT_EQ(dir ? SurfaceKnotsV(a) : SurfaceKnotsU(a),
                  (std::vector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
        ExpectCellsShared(a);
        for (double s : {0.0, 0.4, 1.0, 1.3, 2.0})
            for (double t : {0.0, 0.7}) {
                // Parameters beyond 1 belong to the second patch, at s - 1 in its old domain; 1.3
                // is read at 0.3. The joint itself is checked against the first patch.
                NK_SURFACE* r = s <= 1 ? ra : rb;
                const double s0 = s <= 1 ? s : s - 1;
                ExpectAllNear(dir ? SurfacePoint(a, t, s) : SurfacePoint(a, s, t), dir ? SurfacePoint(r, t, s0) : SurfacePoint(r, s0, t),
                              1e-13);
            }
        nk_free((void**)&a);
        nk_srf_bez_free(&ra);
        nk_srf_bez_free(&rb);
    }
    // Grids that do not match across the join are refused untouched.
    NK_SURFACE* a = Sheet3();
    NK_SURFACE* b = WavySheet(3, 3, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(nk_srf_q_join_u(a, b), 0);
    EXPECT_EQ(nk_srf_join_u(a, &b), 0);
    // A refused join leaves b with the caller, who still has to free it.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->nu, 3);
    EXPECT_EQ(nk_srf_join_u(a, nullptr), 0);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_srf_misc, GenericJoinCodes)
{
    NkStart();
    NK_SURFACE* s = Sheet3();
    NK_SPLINE* bs = MakeSpline(3, 1, 0, 0, {0, 1}, {0, 0, 0, 1, 1, 1});
    // Starts as a non-null value, so that the null found after the first failed join proves the
    // call cleared it.
    void* out = &out;
    // The codes are -1 for no place to put the result, -2 for a null object or the same object
    // twice, and -3 for a surface with a spline, in either order.
    EXPECT_EQ(nk_join(s, bs, nullptr), -1);
    EXPECT_EQ(nk_join(s, s, &out), -2);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_join(nullptr, bs, &out), -2);
    EXPECT_EQ(nk_join(s, bs, &out), -3);
    EXPECT_EQ(nk_join(bs, s, &out), -3);
    nk_bs_free(&bs);
    nk_free((void**)&s);
}

// T(v, u) = S(u, v) everywhere; degrees, spans, flags exchanged; twice is
// the identity.
TEST(nk_srf_misc, Transpose)
{
    NkStart();
    NK_SURFACE* s = MakeSphereOctant(2);
    NK_SURFACE* t = MakeSphereOctant(2);
    // Set on t alone, so that the exchange of formu and formv can be seen.
    t->formu = 1;
    nk_srf_transpose(t);
    EXPECT_EQ(s->polev, 2);
    EXPECT_EQ(t->poleu, 2);
    EXPECT_EQ(t->polev, 0);
    EXPECT_EQ(t->formv, 1);
    EXPECT_EQ(t->formu, 0);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6, 1.0}) {
            double P[3], Q[3];
            ASSERT_GE(nk_eval2_0(u, v, s, P), 0);
            ASSERT_GE(nk_eval2_0(v, u, t, Q), 0);
            EXPECT_LT(nk_v_dist(P, Q, 3), 1e-14) << u << " " << v;
        }
    nk_srf_transpose(t);
    // The second transposition brought back the flag set by hand. It is cleared so that t can
    // compare equal to s, which never had it.
    t->formu = 0;
    EXPECT_EQ(nk_compare(s, t), 0);
    nk_free_srf(&s);
    nk_free_srf(&t);
    nk_srf_transpose(nullptr);
}

}  // namespace nk_srf_misc_test

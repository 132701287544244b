// Property test of the curve toolkit: random clamped and periodic,
// rational and polynomial splines of degree 1 to 5 go through splits,
// pieces, Bezier form, degree elevation, compatibility, joins, cleaning,
// merging, double reversal and whole-curve conversion, and every result
// must trace the original curve, checked by our own de Boor evaluator.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace nk_crv_prop_test {

namespace {

struct Rng {
    std::mt19937 gen{20261212};
    double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); }
    int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gen); }
};

NK_SPLINE* RandomSpline(Rng& r, int m, int rat, bool periodic)
{
    const int n = m + r.pick(0, 3);
    const int dim = 3, g = dim + (rat ? 1 : 0);
    std::vector<double> knots, pts;
    if (periodic) {
        const double step = r.uni(0.5, 2);
        for (int i = 0; i < 2 * m + n - 1; ++i)
            knots.push_back((i - (m - 1)) * step);
    } else {
        std::vector<double> in;
        for (int i = 0; i < n - 1; ++i)
            in.push_back(r.uni(0.1, 0.9 * n));
        // Now and then a repeated knot (a joint of lower continuity).
        if (m >= 2 && n >= 3 && r.pick(0, 2) == 0)
            in[1] = in[0];
        std::sort(in.begin(), in.end());
        const double L = n;
        knots.assign((size_t)m, 0.0);
        knots.insert(knots.end(), in.begin(), in.end());
        knots.insert(knots.end(), (size_t)m, L);
    }
    for (int i = 0; i < m + n; ++i)
        for (int c = 0; c < g; ++c)
            pts.push_back(c < dim ? r.uni(-1, 1) : r.uni(0.5, 2));
    if (periodic)
        for (int i = 0; i < m; ++i)
            for (int c = 0; c < g; ++c)
                pts[(size_t)(n + i) * g + c] = pts[(size_t)i * g + c];
    return MakeBs(dim, m, rat, knots, pts, periodic ? 2 : 0);
}

double Diag(const BsData& d)
{
    const int g = d.dim + (d.rat ? 1 : 0);
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (size_t i = 0; i < d.pts.size(); i += g)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], d.pts[i + c]);
            hi[c] = std::max(hi[c], d.pts[i + c]);
        }
    return std::max(1.0, std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]));
}

// The pieces of a result, each with its domain.
struct Piece {
    BsData d;
    double a, b;
};

std::vector<Piece> PiecesOf(const std::vector<NK_SPLINE*>& v)
{
    std::vector<Piece> out;
    for (NK_SPLINE* bs : v)
        out.push_back({Read(bs), Start(bs), End(bs)});
    return out;
}

std::vector<Piece> PiecesOf(const NK_CURVE* crv)
{
    std::vector<NK_SPLINE*> v;
    NK_SPLINE* bs = crv->bs0;
    do {
        v.push_back(bs);
        bs = bs->next;
    } while (bs != crv->bs0);
    return PiecesOf(v);
}

// Every piece's points at its own parameters against the original's at
// map(t).
template <class Map>
void ExpectTraces(const std::vector<Piece>& pieces, const BsData& orig, Map map, const char* what)
{
    const double tol = 1e-12 * Diag(orig);
    for (const Piece& p : pieces)
        for (int i = 0; i <= 24; ++i) {
            const double t = p.a + (p.b - p.a) * i / 24;
            const std::vector<double> P = DeBoor(p.d, t), Q = DeBoor(orig, map(t));
            const double e = std::hypot(P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]);
            ASSERT_LE(e, tol) << what << " at t=" << t << " degree " << orig.m << " rat "
                              << orig.rat;
        }
}

const auto same = [](double t) { return t; };

}  // namespace

TEST(nk_crv_prop, RandomSplinesKeepTheirShape)
{
    NkStart();
    nk_bs_g1_check_off();  // random joints of full multiplicity may be corners
    Rng r;
    for (int round = 0; round < 120; ++round) {
        const int m = 1 + round % 5, rat = (round / 5) % 2;
        const bool periodic = m >= 2 && (round / 10) % 3 == 0;
        NK_SPLINE* bs = RandomSpline(r, m, rat, periodic);
        ASSERT_EQ(nk_check(bs), 0);
        const BsData orig = Read(bs);
        const double s = Start(bs), e = End(bs);
        const double t = r.uni(s + 0.1 * (e - s), e - 0.1 * (e - s));

        // Split: the two pieces meet at t and trace the curve.
        NK_SPLINE* cp = nk_bs_copy(bs, nullptr, nullptr);
        NK_SPLINE* left = nk_bs_split_at(cp, t);
        ASSERT_TRUE(left && left != cp);
        ExpectTraces(PiecesOf({left, cp}), orig, same, "split");
        // Join: the pieces back into one.
        if (cp->form == 0 && left->form == 0) {
            ASSERT_GE(nk_bs_join(left, &cp), 0);
            ExpectTraces(PiecesOf({left}), orig, same, "join");
            nk_bs_free(&left);
        } else {
            nk_bs_free(&left);
            nk_bs_free(&cp);
        }

        // Piece between two parameters.
        const double t1 = r.uni(t, e);
        NK_SPLINE* sub = nk_bs_sub(t, t1, bs);
        ASSERT_NE(sub, nullptr);
        EXPECT_DOUBLE_EQ(Start(sub), t);
        ExpectTraces(PiecesOf({sub}), orig, same, "sub");
        nk_bs_free(&sub);

        // Bezier form and degree elevation.
        cp = nk_bs_copy(bs, nullptr, nullptr);
        nk_bs_to_bez(cp);
        ExpectTraces(PiecesOf({cp}), orig, same, "Bezier form");
        nk_bs_free(&cp);
        NK_SPLINE* up = nk_bs_deg_raise(bs);
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->m, m + 1);
        ExpectTraces(PiecesOf({up}), orig, same, "degree raise");
        nk_bs_free(&up);

        // Double reversal restores the data exactly.
        cp = nk_bs_copy(bs, nullptr, nullptr);
        nk_bs_rev(cp);
        ExpectTraces(PiecesOf({cp}), orig, [](double x) { return -x; }, "reversal");
        nk_bs_rev(cp);
        EXPECT_EQ(Read(cp).pts, orig.pts);
        EXPECT_EQ(Read(cp).knots, orig.knots);
        nk_bs_free(&cp);

        // Three pieces as a curve: cleaned, merged, converted to one spline.
        cp = nk_bs_copy(bs, nullptr, nullptr);
        NK_SPLINE* p0 = nk_bs_split_at(cp, t);
        NK_SPLINE* p1 = nk_bs_split_at(cp, t1);
        ASSERT_TRUE(p0 && p1);
        NK_CURVE* crv = nk_bld_crv(3);
        nk_crv_add_bs(crv, p0);  // the whole ring p0, p1, cp
        nk_set_crv_form(crv);
        nk_set_crv_box(crv);
        ASSERT_EQ(crv->nbs, 3);
        NK_SPLINE* whole = nk_crv_to_bs(crv);
        ASSERT_NE(whole, nullptr);
        ExpectTraces(PiecesOf({whole}), orig, same, "whole-curve conversion");
        nk_bs_free(&whole);
        NK_CURVE* c2 = nk_crv_copy(crv, nullptr);
        nk_crv_merge_bs(c2);
        ExpectTraces(PiecesOf(c2), orig, same, "merge");
        nk_free_crv(&c2);
        nk_crv_clean(s, crv);
        EXPECT_EQ(crv->nbs, 1);
        ExpectTraces(PiecesOf(crv), orig, same, "clean");
        nk_free_crv(&crv);

        // Compatibility with another random spline, up to the common
        // reparametrisation of each onto the mean domain.
        if (!periodic) {
            NK_SPLINE* other = RandomSpline(r, 1 + r.pick(0, 4), r.pick(0, 1), false);
            const BsData od = Read(other);
            cp = nk_bs_copy(bs, nullptr, nullptr);
            ASSERT_EQ(nk_bs_compat2(cp, other), 0);
            EXPECT_EQ(cp->m, other->m);
            EXPECT_EQ(cp->n, other->n);
            EXPECT_EQ(Knots(cp), Knots(other));
            if (cp->rat) {
                // A rational pair also changes parameter rationally to get
                // end weights 1: the points of the original lie on the result.
                for (int i = 0; i <= 10; ++i) {
                    const std::vector<double> Q = DeBoor(orig, s + (e - s) * i / 10);
                    double u = 0, C[3];
                    ASSERT_EQ(nk_crv_pt_param(cp, Q.data(), 0, &u), 0);
                    nk_eval1_0(u, cp, C);
                    EXPECT_LE(std::hypot(C[0] - Q[0], C[1] - Q[1], C[2] - Q[2]), 1e-11 * Diag(orig))
                        << "compatible (rational) degree " << m;
                }
            } else {
                const double ns = Start(cp), ne = End(cp);
                ExpectTraces(PiecesOf({cp}), orig,
                             [&](double x) { return s + (x - ns) / (ne - ns) * (e - s); },
                             "compatible (a)");
                const double os = od.knots[(size_t)od.m - 1],
                             oe = od.knots[od.knots.size() - (size_t)od.m];
                ExpectTraces(PiecesOf({other}), od,
                             [&](double x) { return os + (x - ns) / (ne - ns) * (oe - os); },
                             "compatible (b)");
            }
            nk_bs_free(&cp);
            nk_bs_free(&other);
        }
        nk_bs_free(&bs);
    }
    nk_bs_g1_check_on();
}

}  // namespace nk_crv_prop_test

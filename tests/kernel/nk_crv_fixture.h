// nk_crv_fixture.h: splines from written-out knots and points, and an
// evaluator of our own (de Boor on the full knot vector) against which the
// curve toolkit's results are checked.
#pragma once
#include "tests/kernel/nk_o_fixture.h"

#include <cmath>
#include <vector>

// A spline of degree m with the given knots of all 2m + n - 1 nodes (equal
// neighbours share one cell) and m + n control points of dim (+1) doubles.
inline NK_SPLINE* MakeBs(int dim, int m, int rat, const std::vector<double>& knots,
                         const std::vector<double>& pts, int form = 0)
{
    const int n = (int)knots.size() - 2 * m + 1;
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, m, n, rat, form, 0);
    NK_NODE* p = bs->node0;
    while (p->prev)
        p = p->prev;
    for (size_t i = 0; p; p = p->next, ++i) {
        if (p->prev && knots[i] == knots[i - 1]) {
            p->t = p->prev->t;
        } else {
            p->t = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            *p->t = knots[i];
        }
    }
    SetPoints(bs, pts);
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    return bs;
}

// What a spline holds, read straight from its nodes.
struct BsData {
    int dim = 0, m = 0, rat = 0;
    std::vector<double> knots;  // all nodes' knots
    std::vector<double> pts;    // control points from node0 on
};

inline BsData Read(const NK_SPLINE* bs)
{
    BsData d;
    d.dim = bs->dim;
    d.m = bs->m;
    d.rat = bs->rat;
    d.knots = Knots(bs);
    const int g = bs->dim + (bs->rat ? 1 : 0);
    for (const NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw)
            d.pts.insert(d.pts.end(), p->Pw, p->Pw + g);
    return d;
}

// De Boor on the full knot vector (the nodes' knots with one more at each
// end, which no point of the domain reads); rational points are blended
// homogeneously. t in [knot of node0, knot of noden].
inline std::vector<double> DeBoor(const BsData& d, double t)
{
    const int m = d.m, g = d.dim + 1;
    std::vector<double> U;
    U.push_back(d.knots.front());
    U.insert(U.end(), d.knots.begin(), d.knots.end());
    U.push_back(d.knots.back());
    const int npts = (int)(d.pts.size() / (d.dim + (d.rat ? 1 : 0)));
    // span k with U[k] <= t < U[k+1], m <= k <= npts - 1
    int k = m;
    while (k < npts - 1 && U[k + 1] <= t)
        ++k;
    std::vector<double> P((size_t)(m + 1) * g);
    for (int j = 0; j <= m; ++j) {
        const double* q = &d.pts[(size_t)(k - m + j) * (d.dim + (d.rat ? 1 : 0))];
        const double w = d.rat ? q[d.dim] : 1.0;
        for (int c = 0; c < d.dim; ++c)
            P[(size_t)j * g + c] = d.rat == 1 ? q[c] * w : q[c];
        P[(size_t)j * g + d.dim] = w;
    }
    for (int r = 1; r <= m; ++r)
        for (int j = m; j >= r; --j) {
            const int i = k - m + j;
            const double den = U[i + m - r + 1] - U[i];
            const double a = den > 0 ? (t - U[i]) / den : 0.0;
            for (int c = 0; c < g; ++c)
                P[(size_t)j * g + c] = (1 - a) * P[(size_t)(j - 1) * g + c] + a * P[(size_t)j * g + c];
        }
    std::vector<double> out((size_t)d.dim);
    for (int c = 0; c < d.dim; ++c)
        out[(size_t)c] = P[(size_t)m * g + c] / P[(size_t)m * g + d.dim];
    return out;
}

inline double Start(const NK_SPLINE* bs) { return *bs->node0->t; }
inline double End(const NK_SPLINE* bs) { return *bs->noden->t; }

// The distinct knot values of node0 .. noden with their multiplicities
// counted along the whole list.
inline std::vector<std::pair<double, int>> KnotRuns(const NK_SPLINE* bs)
{
    std::vector<std::pair<double, int>> v;
    for (double k : Knots(bs)) {
        if (!v.empty() && v.back().first == k)
            ++v.back().second;
        else
            v.push_back({k, 1});
    }
    return v;
}

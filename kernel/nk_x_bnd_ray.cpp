// nk_x_bnd_ray: crossings of the ray from a parameter point towards
// increasing v with the parameter curves of a loop's trimmed edges, with
// vertices on the ray's line decided by the spline that ends there.
#include "kernel/nk.h"

#include <cmath>

namespace {
// Margin in v for a point on a curve, and the base that box_tol scales for u.
constexpr double kEps = 1e-10;
constexpr long kWalkLimit = 10000000;  // splines visited along one boundary

// Plain (u, v) of a control point.
void cp_uv(const NK_SPLINE* bs, const NK_NODE* nd, double* P)
{
    P[0] = nd->Pw[0];
    P[1] = nd->Pw[1];
    // Only rat == -1 is taken to mean coordinates multiplied by the weight; a zero weight leaves
    // them undivided.
    if (bs->rat == -1 && nd->Pw[2] != 0.0) {
        P[0] /= nd->Pw[2];
        P[1] /= nd->Pw[2];
    }
}

// Takes the first and last control points as the curve's ends; on false, F and L are not set.
bool ends(const NK_SPLINE* bs, double* F, double* L)
{
    if (!bs || !bs->node0 || !bs->node0->Pw || bs->dim < 2)
        return false;
    const NK_NODE* last = nk_bs_tail_node(bs);
    if (!last || !last->Pw)
        return false;
    cp_uv(bs, bs->node0, F);
    cp_uv(bs, last, L);
    return true;
}

// Scales with the width plus the distance of the middle from zero: u from 10 to 14 gives 4 + 12 =
// 16, so 1.6e-9.
double box_tol(const double* mn, const double* mx)
{
    return kEps * std::fmax(1.0, (mx[0] - mn[0]) + std::fabs(mx[0] + mn[0]) / 2);
}
}  // namespace

// The box spans the two ends only, not the curve between them. Without usable ends mn and mx stay
// as they were.
void nk_bs_end_box(const NK_SPLINE* bs, double* mn, double* mx)
{
    double F[2], L[2];
    if (!ends(bs, F, L))
        return;
    for (int i = 0; i < 2; ++i) {
        mn[i] = mx[i] = L[i];
        if (F[i] < mn[i])
            mn[i] = F[i];
        if (F[i] > mx[i])
            mx[i] = F[i];
    }
}

// Classes run from a towards b, whichever is larger: -2 before a, -1 at a, 0 inside, 1 at b, 2
// past b. For a = 5, b = 2, tol = 0.1, u = 4.95 gives -1 and 1.5 gives 2. In a span shorter than
// tol, a's end is tested first.
int nk_span_u_class(double u, double a, double b, double tol)
{
    if (b > a) {
        if (u < a - tol)
            return -2;
        if (u < a + tol)
            return -1;
        if (u > b + tol)
            return 2;
        if (u > b - tol)
            return 1;
        return 0;
    }
    if (u > a + tol)
        return -2;
    if (u > a - tol)
        return -1;
    if (u < b - tol)
        return 2;
    if (u < b + tol)
        return 1;
    return 0;
}

// A u outside the spline's range is not an error: the bisection runs to the nearer end and returns
// the v there.
int nk_bs_v_at_u(NK_SPLINE* bs, double u, double* v)
{
    double F[2], L[2];
    if (!v || !ends(bs, F, L) || !bs->noden || !std::isfinite(u))
        return -1;
    // The spline is monotone in u: bisect its parameter for the point at u.
    const bool inc = L[0] > F[0];
    double lo = *bs->node0->t, hi = *bs->noden->t;
    double Q[NK_MAX_DIM];
    for (int i = 0; i < 200 && hi > lo; ++i) {
        const double mid = 0.5 * (lo + hi);
        // No double is left between lo and hi, so halving further cannot help.
        if (mid <= lo || mid >= hi)
            break;
        if (nk_eval1_0(mid, bs, Q) < 0 || !std::isfinite(Q[0]))
            return -1;
        if (Q[0] == u) {
            lo = hi = mid;
            break;
        }
        // Keeps the half still ahead of the point. On a curve falling from 5 to 1 with u = 2, a
        // value of 3 makes both sides false, so lo moves up.
        if ((Q[0] < u) == inc)
            lo = mid;
        else
            hi = mid;
    }
    if (nk_eval1_0(0.5 * (lo + hi), bs, Q) < 0 || !std::isfinite(Q[1]))
        return -1;
    *v = Q[1];
    return 0;
}

// Returns 1 for a crossing above the point, 0 for none, -1 for a point on the curve. The caller
// must ensure that u lies inside the spline's range, since a polygon wholly above counts as 1
// without looking at u.
int nk_bs_ray_cross(double u, double v, NK_SPLINE* bs, int* err)
{
    if (err)
        *err = 0;
    double F[2], L[2];
    if (!ends(bs, F, L)) {
        if (err)
            *err = 2;
        return 0;
    }
    // The curve lies in the hull of its control points: a polygon wholly
    // above or below the point settles the count.
    bool above = true, below = true;
    double P[2];
    for (const NK_NODE* nd = bs->node0; nd; nd = nd->next) {
        if (!nd->Pw)
            continue;
        cp_uv(bs, nd, P);
        above = above && P[1] > v + kEps;
        below = below && P[1] < v - kEps;
    }
    if (above)
        return 1;
    if (below)
        return 0;
    double at = 0.0;
    if (nk_bs_v_at_u(bs, u, &at) != 0) {
        if (err)
            *err = 2;
        return 0;
    }
    if (std::fabs(v - at) < kEps)
        return -1;
    return v < at ? 1 : 0;
}

// Decides a vertex only for the spline whose last end lies on the ray's line; at its first end it
// returns 0, leaving that vertex to the spline before, so it is not counted twice.
int nk_bs_ray_end(double u, double v, NK_SPLINE* bs, NK_TEDGE* te, double tol)
{
    double F[2], L[2];
    if (!ends(bs, F, L) || !te || !te->pedge)
        return 0;
    if (!(std::fabs(u - L[0]) < tol))
        return 0;
    // A spline lying along the line can only hold the point; its crossing is decided by the spline
    // that arrived at the line.
    if (std::fabs(u - F[0]) < tol)
        return v >= std::fmin(F[1], L[1]) && v <= std::fmax(F[1], L[1]) ? -1 : 0;
    const bool d_in = L[0] > F[0];
    // Walk on along the boundary to the first spline that leaves the line.
    NK_TEDGE* cur_te = te;
    NK_SPLINE* g = bs;
    double S[2], Q[2];
    for (long step = 0;; ++step) {
        if (step > kWalkLimit)
            return 0;
        // The splines of an edge may form a ring, so returning to bs0 also means moving on to the
        // next edge.
        if (g->next && g->next != cur_te->pedge->bs0) {
            g = g->next;
        } else {
            cur_te = cur_te->next;
            if (!cur_te || !cur_te->pedge || !cur_te->pedge->bs0)
                return 0;
            g = cur_te->pedge->bs0;
            if (g == bs)
                return 0;
        }
        if (!ends(g, S, Q))
            return 0;
        if (!(std::fabs(Q[0] - u) < tol))
            break;
    }
    const bool d_out = Q[0] > L[0];
    // From L to S the boundary runs along the line, so a v in that stretch is on the boundary.
    // Past this test both ends are on the same side of v, and L alone decides.
    if (v >= std::fmin(L[1], S[1]) && v <= std::fmax(L[1], S[1]))
        return -1;
    if (L[1] <= v)
        return 0;
    // Arriving from u = 0 at u = 1 and leaving towards 2 crosses the line; turning back towards 0
    // only touches it.
    return d_in == d_out ? 1 : 0;
}

// Adds up the crossings of one edge's splines; a point found on the boundary gives a negative
// result instead.
int nk_te_ray_cross(double u, double v, NK_TEDGE* te, int* err)
{
    if (err)
        *err = 0;
    if (!te || !te->pedge || !te->pedge->bs0)
        return 0;
    int count = 0;
    NK_SPLINE* bs = te->pedge->bs0;
    for (int i = 0; bs && count >= 0 && i < 10000000; ++i) {
        double mn[2] = {0, 0}, mx[2] = {0, 0};
        double F[2], L[2];
        if (ends(bs, F, L)) {
            nk_bs_end_box(bs, mn, mx);
            if (!(mx[1] < v)) {
                const double tb = box_tol(mn, mx);
                int r = 0;
                // Both tests share tb, so a u too close to an end for the interior test goes to
                // the vertex test, which returns 0 if u is off the line.
                if (mn[0] + tb <= u && u <= mx[0] - tb) {
                    // Counting from the ends alone relies on the curve not dipping below them in
                    // between.
                    if (mn[1] > v) {
                        r = 1;
                    } else {
                        int e = 0;
                        r = nk_bs_ray_cross(u, v, bs, &e);
                        // A failed spline adds 0 and the walk goes on, so the count is usable only
                        // while err stays 0.
                        if (e && err)
                            *err = 1;
                    }
                } else {
                    r = nk_bs_ray_end(u, v, bs, te, tb);
                }
                // The negative value replaces the sum and ends the loop through its count >= 0
                // condition.
                if (r < 0)
                    count = r;
                else
                    count += r;
            }
        }
        bs = bs->next;
        if (bs == te->pedge->bs0)
            break;
    }
    return count;
}

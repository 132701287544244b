// nk_x_bnd_ray: crossings of the ray from a parameter point towards
// increasing v with the parameter curves of a loop's trimmed edges, with
// vertices on the ray's line decided by the spline that ends there.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"

#include <cmath>

namespace {
constexpr double kEps = 1e-10;
constexpr long kWalkLimit = 10000000;  // splines visited along one boundary

// Plain (u, v) of a control point.
void cp_uv(const NK_SPLINE* bs, const NK_NODE* nd, double* P)
{
    P[0] = nd->Pw[0];
    P[1] = nd->Pw[1];
    if (bs->rat == -1 && nd->Pw[2] != 0.0) {
        P[0] /= nd->Pw[2];
        P[1] /= nd->Pw[2];
    }
}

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

double box_tol(const double* mn, const double* mx)
{
    return kEps * std::fmax(1.0, (mx[0] - mn[0]) + std::fabs(mx[0] + mn[0]) / 2);
}
}  // namespace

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

int nk_bs_ray_end(double u, double v, NK_SPLINE* bs, NK_TEDGE* te, double tol)
{
    double F[2], L[2];
    if (!ends(bs, F, L) || !te || !te->pedge)
        return 0;
    if (!(std::fabs(u - L[0]) < tol))
        return 0;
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
    if (v >= std::fmin(L[1], S[1]) && v <= std::fmax(L[1], S[1]))
        return -1;
    if (L[1] <= v)
        return 0;
    return d_in == d_out ? 1 : 0;
}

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
                if (mn[0] + tb <= u && u <= mx[0] - tb) {
                    if (mn[1] > v) {
                        r = 1;
                    } else {
                        int e = 0;
                        r = nk_bs_ray_cross(u, v, bs, &e);
                        if (e && err)
                            *err = 1;
                    }
                } else {
                    r = nk_bs_ray_end(u, v, bs, te, tb);
                }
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

// ---- cuts of loops by lines of constant u or v ---------------------------------
//
// Both line directions share one body: a point (u, v) is viewed as (a, b)
// with a the coordinate held constant on the line and b the one running
// along it. For the v line the view is (v, -u), a quarter turn, so that
// orientation (the sign of 2-D cross products) is the same in both and the
// rules written for the u line serve unchanged.
namespace {
constexpr int kRoutineCut = 7770;

struct CutView {
    int dir;  // 0: the line u = const, 1: v = const
    void ab(const double* uv, double* P) const
    {
        if (dir == 0) {
            P[0] = uv[0];
            P[1] = uv[1];
        } else {
            P[0] = uv[1];
            P[1] = -uv[0];
        }
    }
    // A value along the line back in the surface's coordinate.
    double out(double b) const { return dir == 0 ? b : -b; }
    bool ends(const NK_SPLINE* bs, double* F, double* L) const
    {
        double f[2], l[2];
        if (!::ends(bs, f, l))
            return false;
        ab(f, F);
        ab(l, L);
        return true;
    }
    void cp(const NK_SPLINE* bs, const NK_NODE* nd, double* P) const
    {
        double uv[2];
        cp_uv(bs, nd, uv);
        ab(uv, P);
    }
};

double eps_at(double x)
{
    return 10.0 * std::ldexp(1.0, -52) * std::fmax(1.0, std::fabs(x));
}

bool spline_domain(NK_SPLINE* bs, double* t0, double* t1)
{
    double dom[2];
    if (nk_domain(bs, dom) != 0 || !(dom[1] > dom[0]))
        return false;
    *t0 = dom[0];
    *t1 = dom[1];
    return true;
}

// The point of a spline (monotone along the line's coordinate) where it
// meets the line a = x: the value b there and the spline parameter t.
// 1 found, 0 the control points never reach x; *err 2 for a degree-1 span
// without extent across the line or a failed evaluation.
int cut_core(const CutView& V, double x, NK_SPLINE* bs, double* y, double* t, int* err)
{
    *err = 0;
    double F[2], L[2];
    if (!V.ends(bs, F, L) || !std::isfinite(x)) {
        *err = 2;
        return 0;
    }
    const bool inc = L[0] > F[0];
    const double eps = eps_at(x);
    // The first control point after the first that reaches the line.
    const NK_NODE* prev = bs->node0;
    const NK_NODE* nd = prev->next;
    double P[2] = {0, 0}, Q[2] = {0, 0};
    for (; nd && nd->Pw; prev = nd, nd = nd->next) {
        V.cp(bs, nd, P);
        if (inc ? P[0] >= x : P[0] <= x)
            break;
    }
    if (!nd || !nd->Pw)
        return 0;
    if (bs->m == 1 && bs->rat == 0 && nd->t && prev->t) {
        if (std::fabs(x - P[0]) < eps) {
            *y = P[1];
            *t = *nd->t;
            return 1;
        }
        V.cp(bs, prev, Q);
        if (std::fabs(P[0] - Q[0]) < eps) {
            *err = 2;
            return 0;
        }
        const double s = (x - Q[0]) / (P[0] - Q[0]);
        *y = Q[1] + s * (P[1] - Q[1]);
        *t = *prev->t + s * (*nd->t - *prev->t);
        return 1;
    }
    // Higher degrees: bisection of the parameter down to adjacent doubles.
    double lo = 0, hi = 0;
    if (!spline_domain(bs, &lo, &hi)) {
        *err = 2;
        return 0;
    }
    double R[NK_MAX_DIM], S[2];
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        if (nk_eval1_0(mid, bs, R) < 0 || !std::isfinite(R[0]) || !std::isfinite(R[1])) {
            *err = 2;
            return 0;
        }
        V.ab(R, S);
        if (S[0] == x) {
            lo = hi = mid;
            break;
        }
        if ((S[0] < x) == inc)
            lo = mid;
        else
            hi = mid;
    }
    *t = 0.5 * (lo + hi);
    if (nk_eval1_0(*t, bs, R) < 0 || !std::isfinite(R[1])) {
        *err = 2;
        return 0;
    }
    V.ab(R, S);
    *y = S[1];
    return 1;
}

int cut_report(const CutView& V, double x, NK_SPLINE* bs, double* y, double* t, int* err)
{
    int e = 0;
    const int r = cut_core(V, x, bs, y, t, &e);
    if (e && V.dir == 0) {
        int hook = 0;
        nk_err_hook(kRoutineCut, e, 904, 2, &hook);
    }
    if (err)
        *err = e;
    return r;
}

// Where the boundary goes on after bs ends on the line a = La: the first
// following spline (along te's pedge, then the pedges of the following
// trimmed edges) whose last control point leaves the line by tol. NULL when
// the ring ends or comes back to bs.
NK_SPLINE* leave_line(const CutView& V, NK_SPLINE* bs, NK_TEDGE* te, double La, double tol,
                      NK_TEDGE** g_te)
{
    NK_TEDGE* cur = te;
    NK_SPLINE* g = bs;
    double S[2], Q[2];
    for (long step = 0; step <= kWalkLimit; ++step) {
        if (g->next && g->next != cur->pedge->bs0) {
            g = g->next;
        } else {
            cur = cur->next;
            if (!cur || !cur->pedge || !cur->pedge->bs0)
                return nullptr;
            g = cur->pedge->bs0;
            if (g == bs)
                return nullptr;
        }
        if (!V.ends(g, S, Q))
            return nullptr;
        if (!(std::fabs(Q[0] - La) < tol)) {
            if (g_te)
                *g_te = cur;
            return g;
        }
    }
    return nullptr;
}

// Unit tangent of a spline at a parameter, in the view's coordinates.
bool unit_tan(const CutView& V, NK_SPLINE* bs, double t, double* T)
{
    double P[NK_MAX_DIM], D[NK_MAX_DIM];
    if (nk_eval1_1(t, bs, P, D) < 0)
        return false;
    V.ab(D, T);
    const double n = std::hypot(T[0], T[1]);
    if (!(n > 0) || !std::isfinite(n))
        return false;
    T[0] /= n;
    T[1] /= n;
    return true;
}

// Direction comparison of two unit tangents: 0 the same way within the
// angle tolerance, 3 opposite ways, else the sign of their cross product
// (4 when it is exactly 0).
int dir_cmp(const double* A, const double* B)
{
    const double dot = A[0] * B[0] + A[1] * B[1];
    const double cr = A[0] * B[1] - A[1] * B[0];
    const double c = nk_tol.cos_ang > 0 ? nk_tol.cos_ang : std::cos(0.5 * M_PI / 180);
    if (dot >= c)
        return 0;
    if (dot <= -c)
        return 3;
    if (cr == 0.0)
        return 4;
    return cr > 0 ? 1 : -1;
}

struct CutOut {
    NK_CP_LIST** cross;
    NK_CP_LIST** along;
    double hw, centre;
    // Inserts b (in view coordinates) into a list: true on a window hit.
    bool put(const CutView& V, NK_CP_LIST** l, double b) const
    {
        const double v = V.out(b);
        nk_par_list_add(v, l);
        return std::fabs(v - centre) < hw;
    }
};

int bs_cut_in(const CutView& V, double x, NK_SPLINE* bs, const CutOut& o, int* err)
{
    double y = 0, t = 0;
    if (cut_report(V, x, bs, &y, &t, err) != 1)
        return 0;
    return o.put(V, o.cross, y) ? 1 : 0;
}

int bs_cut_end(const CutView& V, double x, NK_SPLINE* bs, NK_TEDGE* te, const CutOut& o)
{
    double F[2], L[2];
    if (!V.ends(bs, F, L) || !(std::fabs(x - L[0]) < kEps))
        return 0;
    if (std::fabs(x - F[0]) < kEps) {  // the spline runs along the line
        const bool hit = o.put(V, o.along, F[1]);
        return o.put(V, o.along, L[1]) || hit ? 1 : 0;
    }
    NK_TEDGE* g_te = te;
    NK_SPLINE* g = leave_line(V, bs, te, L[0], kEps, &g_te);
    double S[2], Q[2];
    if (!g || !V.ends(g, S, Q))
        return 0;
    const bool in_plus = L[0] > F[0];
    const bool out_plus = Q[0] > L[0];
    if (in_plus == out_plus)  // the boundary passes the line
        return o.put(V, o.cross, in_plus ? std::fmax(L[1], S[1]) : std::fmin(L[1], S[1])) ? 1 : 0;
    const double d = in_plus ? L[1] - S[1] : S[1] - L[1];
    if (d < -kEps)
        return 0;
    bool to_cross = d > kEps;
    if (!to_cross) {
        // It turns back at the vertex: the tangents decide.
        double t0 = 0, t1 = 0, g0 = 0, g1 = 0, Ti[2], To[2];
        int k = 99;
        if (spline_domain(bs, &t0, &t1) && spline_domain(g, &g0, &g1) && unit_tan(V, bs, t1, Ti) &&
            unit_tan(V, g, g0, To)) {
            k = dir_cmp(Ti, To);
            if (k == 0)
                k = (Ti[1] <= kEps) == !in_plus ? 1 : -1;
        }
        to_cross = k == -1;
    }
    NK_CP_LIST** l = to_cross ? o.cross : o.along;
    const bool hit = o.put(V, l, L[1]);
    return o.put(V, l, S[1]) || hit ? 1 : 0;
}

int te_cut(const CutView& V, double x, NK_TEDGE* te, const CutOut& o, int* err)
{
    *err = 0;
    if (!te || !te->pedge || !te->pedge->bs0)
        return 0;
    const double eps = eps_at(x);
    NK_SPLINE* bs = te->pedge->bs0;
    for (long i = 0; bs && i < kWalkLimit; ++i) {
        double F[2], L[2];
        if (V.ends(bs, F, L)) {
            const double lo = std::fmin(F[0], L[0]), hi = std::fmax(F[0], L[0]);
            const double dl = x - lo, dr = hi - x;
            int r = 0;
            if (dl >= eps && dr >= eps) {
                int e = 0;
                r = bs_cut_in(V, x, bs, o, &e);
                if (e)
                    *err = 1;
            } else if (std::fabs(dl) < eps) {
                r = bs_cut_end(V, lo, bs, te, o);
            } else if (std::fabs(dr) < eps) {
                r = bs_cut_end(V, hi, bs, te, o);
            }
            if (r)
                return 1;
        }
        bs = bs->next;
        if (bs == te->pedge->bs0)
            break;
    }
    return 0;
}

// Whether the line a = x passes a 2-D parameter box within eps.
bool box_holds(const CutView& V, const NK_MMBOX* box, double x, double eps)
{
    if (!box || !box->min || !box->max)
        return true;
    const double lo = V.dir == 0 ? box->min[0] : box->min[1];
    const double hi = V.dir == 0 ? box->max[0] : box->max[1];
    return lo - eps <= x && x <= hi + eps;
}

int bnds_cut_w(const CutView& V, double x, NK_BOUNDARY* bnd0, NK_CP_LIST** cross,
               NK_CP_LIST** along, double hw, double centre, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!cross || !along)
        return 0;
    const CutOut o{cross, along, hw, centre};
    const double eps = eps_at(x);
    NK_BOUNDARY* bnd = bnd0;
    for (long b = 0; bnd && b < kWalkLimit; ++b) {
        if (box_holds(V, bnd->box, x, eps)) {
            NK_TEDGE* te = bnd->te0;
            for (long i = 0; te && i < kWalkLimit; ++i) {
                if (te->pedge && box_holds(V, te->pedge->box, x, eps)) {
                    int e = 0;
                    if (te_cut(V, x, te, o, &e))
                        return 1;
                    if (e)
                        *err = 1;
                }
                te = te->next;
                if (te == bnd->te0)
                    break;
            }
        }
        bnd = bnd->next;
        if (bnd == bnd0)
            break;
    }
    // Values along the line are clamped to the surface's range in its
    // running direction.
    nk_cpl_clamp_dom(cross, bnd0, 1 - V.dir);
    nk_cpl_clamp_dom(along, bnd0, 1 - V.dir);
    return 0;
}
}  // namespace

int nk_bs_ucut(double u, NK_SPLINE* bs, double* v, double* t, int* err)
{
    double y = 0, s = 0;
    const int r = cut_report(CutView{0}, u, bs, &y, &s, err);
    if (r == 1) {
        if (v)
            *v = y;
        if (t)
            *t = s;
    }
    return r;
}

int nk_bs_vcut(double v, NK_SPLINE* bs, double* u, double* t, int* err)
{
    const CutView V{1};
    double y = 0, s = 0;
    const int r = cut_report(V, v, bs, &y, &s, err);
    if (r == 1) {
        if (u)
            *u = V.out(y);
        if (t)
            *t = s;
    }
    return r;
}

int nk_te_ucut(double u, NK_TEDGE* te, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
               double centre, int* err)
{
    int e = 0;
    const int r = cross && along ? te_cut(CutView{0}, u, te, CutOut{cross, along, hw, centre}, &e) : 0;
    if (err)
        *err = e;
    return r;
}

int nk_te_vcut(double v, NK_TEDGE* te, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
               double centre, int* err)
{
    int e = 0;
    const int r = cross && along ? te_cut(CutView{1}, v, te, CutOut{cross, along, hw, centre}, &e) : 0;
    if (err)
        *err = e;
    return r;
}

int nk_bnds_ucut_w(double u, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
                   double centre, int* err)
{
    return bnds_cut_w(CutView{0}, u, bnd0, cross, along, hw, centre, err);
}

int nk_bnds_vcut_w(double v, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
                   double centre, int* err)
{
    return bnds_cut_w(CutView{1}, v, bnd0, cross, along, hw, centre, err);
}

int nk_bnds_ucut(double u, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, int* err)
{
    nk_bnds_ucut_w(u, bnd0, cross, along, 0.0, 1e10, err);
    return 0;
}

int nk_bnds_vcut(double v, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, int* err)
{
    nk_bnds_vcut_w(v, bnd0, cross, along, 0.0, 1e10, err);
    return 0;
}

int nk_cpl_clamp_dom(NK_CP_LIST** cpl, NK_BOUNDARY* bnd0, int dir)
{
    if (!cpl || !*cpl || !bnd0 || !bnd0->owner || !bnd0->owner->srf || (dir != 0 && dir != 1))
        return 0;
    double dom[4];
    if (nk_domain(bnd0->owner->srf, dom) != 0)
        return 0;
    const double lo = dom[dir], hi = dom[dir + 2];
    int moved = 0;
    NK_CPOINT* p = (*cpl)->cp1;
    for (int i = 0; p && i < (*cpl)->n; ++i, p = p->next) {
        if (!p->Pw)
            continue;
        // Every value is clamped, zeros included.
        if (p->Pw[0] < lo) {
            p->Pw[0] = lo;
            ++moved;
        } else if (p->Pw[0] > hi) {
            p->Pw[0] = hi;
            ++moved;
        }
    }
    return moved;
}

int nk_bs_v_at_u(NK_SPLINE* bs, double u, double* v)
{
    double t = 0;
    int e = 0;
    if (!v || !bs)
        return -1;
    return cut_core(CutView{0}, u, bs, v, &t, &e) == 1 ? 0 : -1;
}

// ---- lowest cuts of one loop -----------------------------------------------------
//
// The cut of a single loop by the line that lies lowest along it: the
// smallest v on u = const, the smallest u on v = const. In the view of the
// v line the running coordinate is -u, so candidates are compared on the
// surface's own value (CutView::out). An end code flags a cut that falls on
// a spline end or knot (1) or on a spline lying along the line (2): there
// the loop's direction is not read reliably.
namespace {
constexpr double kLowBox = 10.0 * 0x1p-52;  // pedge and spline boxes, unscaled
constexpr double kLowKnot = 1e-9;           // knot closeness of a cut

struct LowCut {
    double best;  // lowest value so far, in the surface's coordinate
    double t = 0;
    int end = 0;
};

// The minimum of a 2-D box along the line (v for u = const, u for v = const).
double run_min(const CutView& V, const double* mn)
{
    return mn[1 - V.dir];
}

int bs_cut_low(const CutView& V, double x, NK_SPLINE* bs, LowCut& c, int* err)
{
    double y = 0, t = 0;
    if (cut_report(V, x, bs, &y, &t, err) != 1)
        return 0;
    const double val = V.out(y);
    int end = 0;
    nk_bs_find_span(t, bs);
    if (bs->node && bs->node->t && bs->node->next && bs->node->next->t &&
        (std::fabs(t - *bs->node->t) < kLowKnot || std::fabs(*bs->node->next->t - t) < kLowKnot))
        end = 1;
    if (!(val < c.best) && end != 1)
        return 0;
    c.best = val;
    c.t = t;
    c.end = end;
    return 1;
}

int bs_cut_low_end(const CutView& V, double x, NK_SPLINE* bs, LowCut& c)
{
    double F[2], L[2], t0 = 0, t1 = 0;
    if (!V.ends(bs, F, L) || !(std::fabs(x - L[0]) < kEps) || !spline_domain(bs, &t0, &t1))
        return 0;
    const double f = V.out(F[1]), l = V.out(L[1]);
    if (!(std::fabs(x - F[0]) < kEps)) {
        if (!(l <= c.best))
            return 0;
        c = LowCut{l, t1, 1};
        return 1;
    }
    // Both ends on the line: the lower one.
    const bool last = l < f;
    const double val = last ? l : f;
    if (!(val <= c.best))
        return 0;
    c = LowCut{val, last ? t1 : t0, 2};
    return 1;
}

int te_cut_low(const CutView& V, double x, NK_TEDGE* te, LowCut& c, int* err)
{
    *err = 0;
    if (!te || !te->pedge || !te->pedge->bs0)
        return 0;
    int taken = 0;
    NK_SPLINE* bs = te->pedge->bs0;
    for (long i = 0; bs && i < kWalkLimit; ++i) {
        double F[2], L[2], mn[2] = {0, 0}, mx[2] = {0, 0};
        if (V.ends(bs, F, L)) {
            nk_bs_end_box(bs, mn, mx);
            if (run_min(V, mn) <= c.best) {
                const double lo = std::fmin(F[0], L[0]), hi = std::fmax(F[0], L[0]);
                const double dl = x - lo, dr = hi - x;
                if (dl >= kLowBox && dr >= kLowBox) {
                    int e = 0;
                    taken |= bs_cut_low(V, x, bs, c, &e);
                    if (e)
                        *err = 1;
                } else if (std::fabs(dl) < kLowBox) {
                    taken |= bs_cut_low_end(V, lo, bs, c);
                } else if (std::fabs(dr) < kLowBox) {
                    taken |= bs_cut_low_end(V, hi, bs, c);
                }
            }
        }
        bs = bs->next;
        if (bs == te->pedge->bs0)
            break;
    }
    return taken;
}

int bnd_cut_low(const CutView& V, double x, NK_BOUNDARY* bnd, double* best, NK_TEDGE** te, double* t,
                int* end, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    if (te)
        *te = nullptr;
    if (end)
        *end = 0;
    *err = 0;
    if (!bnd || !best)
        return -1;
    int result = -1;
    NK_TEDGE* cur = bnd->te0;
    for (long i = 0; cur && i < kWalkLimit; ++i) {
        const NK_MMBOX* box = cur->pedge ? cur->pedge->box : nullptr;
        const bool low_enough = !box || !box->min || !box->max || run_min(V, box->min) <= *best;
        if (!nk_q_te_slit(cur) && cur->pedge && low_enough && box_holds(V, box, x, kLowBox)) {
            LowCut c{*best};
            int e = 0;
            if (te_cut_low(V, x, cur, c, &e) && (c.best < *best || c.end > 0)) {
                *best = c.best;
                if (te)
                    *te = cur;
                if (t)
                    *t = c.t;
                if (end)
                    *end = c.end;
                result = 1;
            }
            if (e)
                *err = 1;
        }
        cur = cur->next;
        if (cur == bnd->te0)
            break;
    }
    return result;
}
}  // namespace

int nk_bnd_ucut_low(double u, NK_BOUNDARY* bnd, double tol, double* best_v, NK_TEDGE** te, double* t,
                    int* end, int* err)
{
    (void)tol;  // knot closeness is fixed at 1e-9
    return bnd_cut_low(CutView{0}, u, bnd, best_v, te, t, end, err);
}

int nk_bnd_vcut_low(double v, NK_BOUNDARY* bnd, double tol, double* best_u, NK_TEDGE** te, double* t,
                    int* end, int* err)
{
    (void)tol;
    return bnd_cut_low(CutView{1}, v, bnd, best_u, te, t, end, err);
}

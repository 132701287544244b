// nk_zero_res: the zero set of a scalar function F(u, v) on a surface,
// resolved span by span. A builder turns each bi-Bezier span patch into a
// scalar Bezier patch of F; the points where F's zero set crosses the span
// sides become pairs of root records (an exit and an entry), the spans are
// split until each part holds one simple piece (or a two-branch crossing),
// and the roots are linked into chains that follow the zero set along the
// direction (Fv, -Fu), F positive on its left.
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_root_buf.h"
#include "kernel/intersect/nk_zero_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

const int kMaxDepth = 10;
const int kMaxRoots = 10;

// A scalar Bezier patch over [u0, u1] x [v0, v1]: control value (i, j) at
// c[i + (mu + 1) j].
struct ZBez {
    int mu = 0, mv = 0;
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    std::vector<double> c;
    double at(int i, int j) const { return c[(size_t)(i + (mu + 1) * j)]; }
    double& at(int i, int j) { return c[(size_t)(i + (mu + 1) * j)]; }
};

// Bernstein values of degree m at s with their first and second
// derivatives (by s).
void bernstein(int m, double s, double* b, double* db, double* ddb)
{
    std::vector<double> lo(m + 1, 0.0);
    auto basis = [&](int deg, double* out) {
        for (int i = 0; i <= m; ++i)
            out[i] = 0.0;
        if (deg < 0)
            return;
        out[0] = 1.0;
        for (int k = 1; k <= deg; ++k) {
            for (int i = k; i >= 0; --i)
                out[i] = (i <= k - 1 ? (1 - s) * out[i] : 0.0) + (i > 0 ? s * out[i - 1] : 0.0);
        }
    };
    basis(m, b);
    std::vector<double> b1(m + 1), b2(m + 1);
    basis(m - 1, b1.data());
    basis(m - 2, b2.data());
    for (int i = 0; i <= m; ++i) {
        db[i] = m * ((i > 0 ? b1[i - 1] : 0.0) - (i < m ? b1[i] : 0.0));
        const double a = i >= 2 ? b2[i - 2] : 0.0, b0 = i >= 1 && i - 1 <= m - 2 ? b2[i - 1] : 0.0,
                     c = i <= m - 2 ? b2[i] : 0.0;
        ddb[i] = m * (m - 1) * (a - 2 * b0 + c);
    }
}

// F, Fu, Fv, Fuu, Fuv, Fvv at (u, v).
void bez_eval(const ZBez& f, double u, double v, double* out)
{
    const double hu = f.u1 - f.u0, hv = f.v1 - f.v0;
    const double s = (u - f.u0) / hu, t = (v - f.v0) / hv;
    std::vector<double> bu(f.mu + 1), du(f.mu + 1), ddu(f.mu + 1), bv(f.mv + 1), dv(f.mv + 1),
        ddv(f.mv + 1);
    bernstein(f.mu, s, bu.data(), du.data(), ddu.data());
    bernstein(f.mv, t, bv.data(), dv.data(), ddv.data());
    for (int k = 0; k < 6; ++k)
        out[k] = 0.0;
    for (int j = 0; j <= f.mv; ++j)
        for (int i = 0; i <= f.mu; ++i) {
            const double c = f.at(i, j);
            out[0] += c * bu[i] * bv[j];
            out[1] += c * du[i] * bv[j] / hu;
            out[2] += c * bu[i] * dv[j] / hv;
            out[3] += c * ddu[i] * bv[j] / (hu * hu);
            out[4] += c * du[i] * dv[j] / (hu * hv);
            out[5] += c * bu[i] * ddv[j] / (hv * hv);
        }
}

// The patch cut at s along u (along_u) or v: the part before s and after.
void bez_split(const ZBez& f, bool along_u, double s, ZBez* lo, ZBez* hi)
{
    *lo = f;
    *hi = f;
    const double a = along_u ? f.u0 : f.v0, b = along_u ? f.u1 : f.v1;
    const double r = (s - a) / (b - a);
    const int m = along_u ? f.mu : f.mv, other = along_u ? f.mv : f.mu;
    for (int k = 0; k <= other; ++k) {
        std::vector<double> p(m + 1);
        for (int i = 0; i <= m; ++i)
            p[i] = along_u ? f.at(i, k) : f.at(k, i);
        std::vector<double> L(m + 1), H(m + 1);
        for (int lev = 0; lev <= m; ++lev) {
            L[lev] = p[0];
            H[m - lev] = p[m - lev];
            for (int i = 0; i < m - lev; ++i)
                p[i] = (1 - r) * p[i] + r * p[i + 1];
        }
        for (int i = 0; i <= m; ++i) {
            (along_u ? lo->at(i, k) : lo->at(k, i)) = L[i];
            (along_u ? hi->at(i, k) : hi->at(k, i)) = H[i];
        }
    }
    if (along_u) {
        lo->u1 = hi->u0 = s;
    } else {
        lo->v1 = hi->v0 = s;
    }
}

struct ZCell {
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int tag = 0;  // the top-level cell number (1 up)
    ZBez f;
    std::vector<NK_XSS_PT*> roots;  // newest last
};

// The span grid of the run and its function patches (top-level cells).
struct ZGrid {
    int nu = 0, nv = 0;
    std::vector<ZCell> cells;          // i * nv + j
    std::vector<NK_SURFACE*> spans;    // span patches
    std::vector<int> have;             // 1 when the cell's function patch was built
    NK_XSS_HEADER* xss = nullptr;
    std::unordered_map<NK_XSS_PT*, NK_XSS_PSEG*> chain;
    int dilemma = 0;
    // The pairs made at grid corners, and those made for zero sides
    // (zside set when a zero side uses the pair).
    struct Pair {
        NK_XSS_PT* p;
        NK_XSS_PT* q;
        bool zside;
    };
    std::vector<Pair> pairs;
};
ZGrid g_grid;

double tol() { return nk_tol.dist; }

bool unit2(double* d)
{
    const double l = std::hypot(d[0], d[1]);
    if (!(l > 10 * 2.220446049250313e-16))
        return false;
    d[0] /= l;
    d[1] /= l;
    return true;
}

// The unit 3-D tangent du Su + dv Sv and point at (u, v) on a span patch.
bool span_tangent(NK_SURFACE* span, double u, double v, const double* duv, double* P, double* T)
{
    double S[6][3];
    double* D[6] = {S[0], S[1], S[2], S[3], S[4], S[5]};
    if (!span || nk_eval2(u, v, span, 1, 1, D) < 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        P[k] = S[0][k];
        T[k] = duv[0] * S[1][k] + duv[1] * S[2][k];
    }
    const double l = nk_v_len(T, 3);
    if (!(l > 10 * 2.220446049250313e-16))
        return false;
    nk_v_scale(1.0 / l, T, T, 3);
    return true;
}

void set_used(NK_XSS_PT* p, int used) { p->spare = used; }
bool used(const NK_XSS_PT* p) { return p->spare != 0; }

// Registers the two-record ring p, q as a new chain at the head of pseg0.
void new_chain(NK_XSS_PT* p, NK_XSS_PT* q)
{
    NK_XSS_HEADER* xss = g_grid.xss;
    NK_XSS_PSEG* seg = nk_xss_add_pseg(&xss->pseg0, p, q, 0, 0, 0, 0);
    if (!seg)
        return;
    xss->pseg0 = seg;
    g_grid.chain[p] = seg;
    g_grid.chain[q] = seg;
}

// One pair of records (codes cp > 0, cq < 0) at (u, v) with direction duv,
// or nothing when the 3-D tangent fails. The positive record, or NULL.
NK_XSS_PT* make_pair(NK_SURFACE* span, double u, double v, const double* duv, int cp, int cq)
{
    double P[3], T[3];
    if (!span_tangent(span, u, v, duv, P, T))
        return nullptr;
    const double uv[2] = {u, v};
    NK_XSS_PT* p = nk_bld_xss_pt(nullptr, P, T, uv, duv, cp);
    NK_XSS_PT* q = nk_bld_xss_pt(nullptr, P, T, uv, duv, cq);
    if (!p || !q) {
        nk_rec_ring_del(&p);
        nk_rec_ring_del(&q);
        return nullptr;
    }
    p->next = p->prev = q;
    q->next = q->prev = p;
    new_chain(p, q);
    return p;
}

// The pairs at a singular point of F: up to four along the two branches.
int sing_roots(const ZBez& f, NK_SURFACE* span, double u, double v, const double* F,
               std::vector<NK_XSS_PT*>* out)
{
    const double Fuu = F[3], Fuv = F[4], Fvv = F[5];
    const double D = Fuv * Fuv - Fuu * Fvv;
    (void)f;
    if (D < 0.0)
        return 0;
    const double r = std::sqrt(D);
    double d1[2], d2[2];
    if (std::fabs(Fuu) > tol()) {
        d1[0] = (r - Fuv) / Fuu, d1[1] = 1;
        d2[0] = -(Fuv + r) / Fuu, d2[1] = 1;
    } else if (std::fabs(Fvv) > tol()) {
        d1[0] = 1, d1[1] = (r - Fuv) / Fvv;
        d2[0] = 1, d2[1] = -(Fuv + r) / Fvv;
    } else if (Fuv > tol()) {
        d1[0] = 0, d1[1] = 1, d2[0] = 1, d2[1] = 0;
    } else if (Fuv < -tol()) {
        d1[0] = 1, d1[1] = 0, d2[0] = 0, d2[1] = 1;
    } else {
        return 0;
    }
    int n = 0;
    const double* dirs[2] = {d1, d2};
    for (int k = 0; k < 4; ++k) {
        const double* d = dirs[k / 2];
        double duv[2] = {k % 2 ? -d[0] : d[0], k % 2 ? -d[1] : d[1]};
        if (!unit2(duv))
            continue;
        NK_XSS_PT* p = k < 2 ? make_pair(span, u, v, duv, 1, -2) : make_pair(span, u, v, duv, 2, -1);
        if (p) {
            out->push_back(p);
            ++n;
        }
    }
    return n;
}

// The pairs of records at (u, v): the positive record of each.
int root_pair(const ZBez& f, NK_SURFACE* span, double u, double v, std::vector<NK_XSS_PT*>* out)
{
    double F[6];
    bez_eval(f, u, v, F);
    if (std::fabs(F[1]) >= tol() || std::fabs(F[2]) >= tol()) {
        double duv[2] = {F[2], -F[1]};
        if (!unit2(duv))
            return 0;
        NK_XSS_PT* p = make_pair(span, u, v, duv, 1, -1);
        if (!p)
            return 0;
        out->push_back(p);
        return 1;
    }
    return sing_roots(f, span, u, v, F, out);
}

// Offers one record to the cell: an exit (code 1) unless a side it lies on
// sees its direction pointing in, an entry (code -1) unless one sees it
// pointing out; nothing outside the rectangle or for codes of magnitude 2.
void cell_offer(ZCell* c, NK_XSS_PT* r)
{
    const double u = r->grpA.u, v = r->grpA.v, du = r->grpA.du, dv = r->grpA.dv;
    const double e = tol();
    if (std::abs(r->code) != 1 || u < c->u0 - e || u > c->u1 + e || v < c->v0 - e ||
        v > c->v1 + e)
        return;
    bool in = false, out = false;
    auto judge = [&](bool on, double d) {  // d > 0 points into the cell
        if (!on)
            return;
        if (d > e)
            in = true;
        else if (d < -e)
            out = true;
    };
    judge(std::fabs(u - c->u0) <= e, du);
    judge(std::fabs(u - c->u1) <= e, -du);
    judge(std::fabs(v - c->v0) <= e, dv);
    judge(std::fabs(v - c->v1) <= e, -dv);
    if (r->code > 0 ? !in : !out)
        c->roots.push_back(r);
}

// Offers the pair whose positive record is p (its successor the negative).
void cell_add_root(ZCell* c, NK_XSS_PT* p)
{
    cell_offer(c, p);
    cell_offer(c, p->next);
}

void link(NK_XSS_PT* a, NK_XSS_PT* b, int tag);

// The pair at (u, v) that runs along duv: one made at a grid corner, or a
// new one (where F is singular there, as at a pole, the corner made none).
// Its index in the registry, -1 when the surface gives no tangent there.
int side_pair(NK_SURFACE* span, double u, double v, const double* duv)
{
    const double e = tol();
    for (size_t k = 0; k < g_grid.pairs.size(); ++k) {
        const NK_XSS_PT* p = g_grid.pairs[k].p;
        if (std::fabs(p->grpA.u - u) <= e && std::fabs(p->grpA.v - v) <= e &&
            p->grpA.du * duv[0] + p->grpA.dv * duv[1] > 0.9)
            return (int)k;
    }
    NK_XSS_PT* p = make_pair(span, u, v, duv, 1, -1);
    if (!p)
        return -1;
    g_grid.pairs.push_back({p, p->next, false});
    return (int)g_grid.pairs.size() - 1;
}

// True when the span patch's side at fixed u (or v) = x collapses to one
// point (a pole).
bool pole_side(NK_SURFACE* span, bool fixed_u, double x, double s0, double s1)
{
    double P[3][3];
    for (int k = 0; k < 3; ++k) {
        const double s = s0 + 0.5 * k * (s1 - s0);
        if (nk_eval2_0(fixed_u ? x : s, fixed_u ? s : x, span, P[k]) < 0)
            return false;
    }
    return nk_v_dist(P[0], P[1], 3) <= tol() && nk_v_dist(P[1], P[2], 3) <= tol();
}

// A grid side along which F vanishes while keeping one sign beside it (on
// the high side: s_high) is itself a piece of the zero set, running from
// corner to corner with F positive on its left. The entry at its start is
// linked to the exit at its end; sides on the last knot of a closed
// direction repeat the first and are left out, as are pole sides.
void zero_side(const ZCell* src, bool fixed_u, bool far, double s_high, NK_SURFACE* span)
{
    NK_SURFACE* srf = g_grid.xss->srfB;
    double ud[2], vd[2];
    nk_srf_domain(srf, ud, vd);
    const double x = fixed_u ? (far ? src->u1 : src->u0) : (far ? src->v1 : src->v0);
    const double s0 = fixed_u ? src->v0 : src->u0, s1 = fixed_u ? src->v1 : src->u1;
    if ((fixed_u && srf->formu && std::fabs(x - ud[1]) < tol()) ||
        (!fixed_u && srf->formv && std::fabs(x - vd[1]) < tol()) || !span ||
        pole_side(span, fixed_u, x, s0, s1))
        return;
    // Along +v F is positive on the low-u side; along +u on the high-v side.
    const int dir = fixed_u ? (s_high < 0 ? 1 : -1) : (s_high > 0 ? 1 : -1);
    const double duv[2] = {fixed_u ? 0.0 : (double)dir, fixed_u ? (double)dir : 0.0};
    const double a = dir > 0 ? s0 : s1, b = dir > 0 ? s1 : s0;
    const int X = side_pair(span, fixed_u ? x : a, fixed_u ? a : x, duv);
    const int Y = X < 0 ? -1 : side_pair(span, fixed_u ? x : b, fixed_u ? b : x, duv);
    if (X < 0 || Y < 0 || X == Y)
        return;
    g_grid.pairs[(size_t)X].zside = g_grid.pairs[(size_t)Y].zside = true;
    link(g_grid.pairs[(size_t)X].q, g_grid.pairs[(size_t)Y].p, src->tag);
}

// Roots of F along a side of the grid or a split line, at fixed u (along
// v) or fixed v, between cell A (may be NULL) and cell B (may be NULL).
// 1 when F vanishes along the whole side and it is not a pole side. On a
// grid side (grid_side) where F vanishes with one sign beside it, the side
// itself becomes a piece of the zero set.
int edge_roots(ZCell* A, ZCell* B, bool fixed_u, NK_SURFACE* span, bool grid_side = false)
{
    const ZCell* src = A ? A : B;
    const ZBez& f = src->f;
    const bool far = A != nullptr;
    const int m = fixed_u ? f.mv : f.mu;
    std::vector<double> vals(m + 1);
    for (int k = 0; k <= m; ++k)
        vals[k] = fixed_u ? f.at(far ? f.mu : 0, k) : f.at(k, far ? f.mv : 0);
    const double e = tol();
    auto all_above = [&](const std::vector<double>& x) {
        return std::all_of(x.begin(), x.end(), [&](double y) { return y > e; });
    };
    auto all_below = [&](const std::vector<double>& x) {
        return std::all_of(x.begin(), x.end(), [&](double y) { return y < -e; });
    };
    if (all_above(vals) || all_below(vals))
        return 0;
    int result = 0;
    if (std::all_of(vals.begin(), vals.end(), [&](double y) { return std::fabs(y) <= e; })) {
        const int pole = span ? (fixed_u ? span->poleu : span->polev) : 0;
        if (!(pole & (A ? 2 : 1)))
            result = 1;
        // The differences of the two control rows next to the side.
        const int n = fixed_u ? f.mu : f.mv;
        for (int k = 0; k <= m; ++k) {
            const int a = far ? n : 0, b = far ? n - 1 : 1;
            vals[k] = fixed_u ? f.at(a, k) - f.at(b, k) : f.at(k, a) - f.at(k, b);
            if (!far)
                vals[k] = -vals[k];
        }
        const bool lo = std::any_of(vals.begin(), vals.end(), [&](double y) { return y < -e; });
        const bool hi = std::any_of(vals.begin(), vals.end(), [&](double y) { return y > e; });
        if (grid_side && lo != hi)
            zero_side(src, fixed_u, far, hi ? 1.0 : -1.0, span);
        if (!lo || !hi)
            return 0;
    }
    NkRootBuf buf(m);
    const int nr = nk_bez_roots(vals.data(), m, 0.0, 0, 1.0, 0, buf.p);
    const double fixed = fixed_u ? (far ? src->u1 : src->u0) : (far ? src->v1 : src->v0);
    const double s0 = fixed_u ? src->v0 : src->u0, s1 = fixed_u ? src->v1 : src->u1;
    for (int r = 0; r < nr; ++r) {
        const double t = buf.p[r];
        const double s = (1 - t) * s0 + t * s1;
        if (std::fabs(s - s0) <= e || std::fabs(s - s1) <= e)
            continue;
        std::vector<NK_XSS_PT*> pairs;
        root_pair(f, span, fixed_u ? fixed : s, fixed_u ? s : fixed, &pairs);
        for (NK_XSS_PT* p : pairs) {
            if (A)
                cell_add_root(A, p);
            if (B)
                cell_add_root(B, p);
        }
    }
    return result;
}

ZCell* grid_cell(int a, int b)
{
    if (a < 0 || b < 0 || a >= g_grid.nu || b >= g_grid.nv)
        return nullptr;
    return &g_grid.cells[(size_t)(a * g_grid.nv + b)];
}

void corner_roots(ZCell* c, int a, int b, int i, int j, NK_SURFACE* span)
{
    const ZBez& f = c->f;
    const double val = f.at(a > i ? f.mu : 0, b > j ? f.mv : 0);
    if (std::fabs(val) > tol())
        return;
    std::vector<NK_XSS_PT*> pairs;
    root_pair(f, span, a > i ? c->u1 : c->u0, b > j ? c->v1 : c->v0, &pairs);
    for (NK_XSS_PT* p : pairs)
        g_grid.pairs.push_back({p, p->next, false});
    for (NK_XSS_PT* p : pairs)
        for (ZCell* o : {grid_cell(a, b), grid_cell(a - 1, b), grid_cell(a, b - 1),
                         grid_cell(a - 1, b - 1)})
            if (o)
                cell_add_root(o, p);
}

// ---- linking -------------------------------------------------------------------

// p's ring (chain chp) spliced into q's (chain chq) after q; chp is taken
// out of pseg0.
void merge_after(NK_XSS_PT* q, NK_XSS_PSEG* chq, NK_XSS_PT* p, NK_XSS_PSEG* chp)
{
    NK_XSS_PT* qn = q->next;
    NK_XSS_PT* plast = p->prev;
    q->next = p;
    p->prev = q;
    plast->next = qn;
    qn->prev = plast;
    if (chq->pt1 == q)
        chq->pt1 = plast;
    for (NK_XSS_PT* r = p;; r = r->next) {
        g_grid.chain[r] = chq;
        if (r == plast)
            break;
    }
    NK_XSS_HEADER* xss = g_grid.xss;
    if (xss->pseg0 == chp)
        xss->pseg0 = chp->next == chp ? nullptr : chp->next;
    chp->pt0 = chp->pt1 = nullptr;
    nk_rec_ring_del(&chp);
    if (!xss->pseg0)
        xss->pseg0 = chq;
}

void link(NK_XSS_PT* a, NK_XSS_PT* b, int tag)
{
    if ((a->code > 0) == (b->code > 0) || a->code == 0 || b->code == 0)
        return;
    NK_SURFACE* srf = g_grid.xss->srfB;
    const double e = tol();
    double ud[2], vd[2];
    nk_srf_domain(srf, ud, vd);
    if (srf->formu && std::fabs(a->grpA.u - ud[1]) < e && std::fabs(b->grpA.u - ud[1]) < e &&
        std::fabs(a->grpA.du) < e && std::fabs(b->grpA.du) < e)
        return;
    if (srf->formv && std::fabs(a->grpA.v - vd[1]) < e && std::fabs(b->grpA.v - vd[1]) < e &&
        std::fabs(a->grpA.dv) < e && std::fabs(b->grpA.dv) < e)
        return;
    NK_XSS_PT* q = a->code < 0 ? a : b;
    NK_XSS_PT* p = a->code < 0 ? b : a;
    set_used(p, 1);
    set_used(q, 1);
    auto cp = g_grid.chain.find(p), cq = g_grid.chain.find(q);
    if (cp == g_grid.chain.end() || cq == g_grid.chain.end())
        return;
    q->tag = tag;
    NK_XSS_PSEG* chp = cp->second;
    NK_XSS_PSEG* chq = cq->second;
    if (chp == chq) {
        chq->pt0 = chq->pt1;
        return;
    }
    merge_after(q, chq, p, chp);
}

// Perimeter coordinate of (u, v), clockwise from (u0, v1); -1 off the sides.
double perim_coord(const ZCell& c, double u, double v)
{
    const double e = tol(), w = c.u1 - c.u0, h = c.v1 - c.v0;
    if (std::fabs(v - c.v1) <= e)
        return u - c.u0;
    if (std::fabs(u - c.u1) <= e)
        return w + (c.v1 - v);
    if (std::fabs(v - c.v0) <= e)
        return w + h + (c.u1 - u);
    if (std::fabs(u - c.u0) <= e)
        return 2 * w + h + (v - c.v0);
    return -1.0;
}

void perim_point(const ZCell& c, double s, double* uv)
{
    const double w = c.u1 - c.u0, h = c.v1 - c.v0, L = 2 * (w + h);
    for (int k = 0; k < 4 && s > L; ++k)
        s -= L;
    if (s <= w) {
        uv[0] = c.u0 + s, uv[1] = c.v1;
    } else if (s <= w + h) {
        uv[0] = c.u1, uv[1] = c.v1 - (s - w);
    } else if (s <= 2 * w + h) {
        uv[0] = c.u1 - (s - w - h), uv[1] = c.v0;
    } else {
        uv[0] = c.u0, uv[1] = c.v0 + (s - 2 * w - h);
    }
}

// Two entries and two exits: 1 linked, 0 undecided; -1 a root on no side.
int pair4(const ZCell& c, NK_XSS_PT* e0, NK_XSS_PT* e1, NK_XSS_PT* x0, NK_XSS_PT* x1, int tag)
{
    NK_XSS_PT* r[4] = {e0, x0, e1, x1};
    double s[4];
    for (int k = 0; k < 4; ++k) {
        s[k] = perim_coord(c, r[k]->grpA.u, r[k]->grpA.v);
        if (s[k] < 0.0) {
            std::fputs("Dilemma: a boundary root not on any boundary.\n", stderr);
            return -1;
        }
    }
    const double L = 2 * ((c.u1 - c.u0) + (c.v1 - c.v0));
    // Entries and exits alternate round the cell: the roots are taken in
    // that order from e0, the exit after it first. In the order of the
    // lists the arcs between them could overlap, and their middles and the
    // chords through them would pair roots that the curve does not join.
    auto after_e0 = [&](int k) { return std::fmod(s[k] - s[0] + L, L); };
    if (after_e0(3) < after_e0(2) && after_e0(2) < after_e0(1)) {
        std::swap(r[1], r[3]);
        std::swap(s[1], s[3]);
    }
    double m[4][2];
    for (int k = 0; k < 4; ++k) {
        double arc = s[(k + 1) % 4] - s[k];
        if (arc < 0)
            arc += L;
        perim_point(c, s[k] + 0.5 * arc, m[k]);
    }
    auto score = [&](const double* a, const double* b) {
        const double ch[2] = {b[0] - a[0], b[1] - a[1]};
        const double len = std::hypot(ch[0], ch[1]);
        double sum = 0.0;
        for (NK_XSS_PT* p : r)
            sum += std::fabs(p->grpA.du * ch[0] + p->grpA.dv * ch[1]);
        return len > 0 ? sum / len : 1e300;
    };
    const bool useB = score(m[0], m[2]) <= score(m[1], m[3]);
    const double* a = useB ? m[1] : m[0];
    const double* b = useB ? m[3] : m[2];
    bool neg = false, pos = false;
    for (double f = 0.05; f < 1.0 && !(neg && pos); f += 0.1) {
        double F[6];
        bez_eval(c.f, a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), F);
        neg = neg || F[0] < -tol();
        pos = pos || F[0] > tol();
    }
    if (neg && pos)
        return 0;
    if (!useB) {
        link(r[0], r[3], tag);
        link(r[1], r[2], tag);
    } else {
        link(r[0], r[1], tag);
        link(r[2], r[3], tag);
    }
    return 1;
}

// Newton on the gradient from (u, v): 1 converged.
int crit_newton(const ZBez& f, double* u, double* v)
{
    for (int it = 0; it < 10; ++it) {
        double F[6];
        bez_eval(f, *u, *v, F);
        const double H = F[3] * F[5] - F[4] * F[4];
        if (std::fabs(H) < tol())
            return 0;
        if (std::fabs(F[1]) < tol() && std::fabs(F[2]) < tol())
            return 1;
        if (it == 9)
            return 0;
        *u += (F[2] * F[4] - F[1] * F[5]) / H;
        *v += (F[1] * F[4] - F[3] * F[2]) / H;
        if (!std::isfinite(*u) || !std::isfinite(*v))
            return 0;
    }
    return 0;
}

int crit_find(const ZBez& f, double* su, double* sv)
{
    for (int b = 0; b <= f.mv; ++b)
        for (int a = 0; a <= f.mu; ++a) {
            const double x = f.at(a, b);
            bool q = false;
            if (a > 0 && a < f.mu) {
                const double l = f.at(a - 1, b), r = f.at(a + 1, b);
                q = (x >= l && x >= r) || (x <= l && x <= r);
            }
            if (!q && b > 0 && b < f.mv) {
                const double l = f.at(a, b - 1), r = f.at(a, b + 1);
                q = (x >= l && x >= r) || (x <= l && x <= r);
            }
            if (!q)
                continue;
            double u = ((f.mu - a) * f.u0 + a * f.u1) / f.mu;
            double v = ((f.mv - b) * f.v0 + b * f.v1) / f.mv;
            if (!crit_newton(f, &u, &v))
                continue;
            const double d[4] = {u - f.u0, f.u1 - u, v - f.v0, f.v1 - v};
            int above = 0;
            bool neg = false;
            for (double x2 : d) {
                neg = neg || x2 < -tol();
                above += x2 > tol();
            }
            if (neg || above <= 2)
                continue;
            *su = u;
            *sv = v;
            if (above == 4)
                return 7;
            return d[0] > tol() && d[1] > tol() ? 5 : 6;
        }
    return 0;
}

void resolve(ZCell* c, int depth, int tag, NK_SURFACE* span);

// Splits the cell at s (along u: at u = s) and resolves both halves.
void split(ZCell* c, bool along_u, double s, int depth, int tag, NK_SURFACE* span, bool then_v,
           double sv)
{
    ZCell lo, hi;
    bez_split(c->f, along_u, s, &lo.f, &hi.f);
    lo.u0 = hi.u0 = c->u0, lo.v0 = hi.v0 = c->v0, lo.u1 = hi.u1 = c->u1, lo.v1 = hi.v1 = c->v1;
    if (along_u)
        lo.u1 = hi.u0 = s;
    else
        lo.v1 = hi.v0 = s;
    for (NK_XSS_PT* r : c->roots) {
        cell_offer(&lo, r);
        cell_offer(&hi, r);
    }
    c->roots.clear();
    if (edge_roots(&lo, &hi, along_u, span) == 1) {
        std::vector<NK_XSS_PT*> on;
        for (NK_XSS_PT* p : lo.roots) {
            const double x = along_u ? p->grpA.u : p->grpA.v;
            const double d = along_u ? p->grpA.du : p->grpA.dv;
            if (!used(p) && std::fabs(x - s) < tol() && std::fabs(d) < tol())
                on.push_back(p);
        }
        // Along the line; at one place an entry running down (or an exit
        // running up) comes first.
        auto before = [&](NK_XSS_PT* a, NK_XSS_PT* b) {
            const double pa = along_u ? a->grpA.v : a->grpA.u, pb = along_u ? b->grpA.v : b->grpA.u;
            if (std::fabs(pa - pb) > tol())
                return pa < pb;
            const double da = along_u ? a->grpA.dv : a->grpA.du;
            return (a->code < 0 && da < 0) || (a->code > 0 && da > 0);
        };
        for (size_t i = 0; i + 1 < on.size(); ++i)
            for (size_t k = 0; k + 1 < on.size() - i; ++k)
                if (before(on[k + 1], on[k]))
                    std::swap(on[k], on[k + 1]);
        for (size_t k = 0; k + 1 < on.size(); k += 2)
            link(on[k], on[k + 1], tag);
    }
    if (then_v) {
        split(&lo, false, sv, depth, tag, span, false, 0.0);
        split(&hi, false, sv, depth, tag, span, false, 0.0);
        return;
    }
    resolve(&lo, depth + 1, tag, span);
    resolve(&hi, depth + 1, tag, span);
}

int decide(ZCell* c, int depth, int tag, double* su, double* sv)
{
    if (c->u1 - c->u0 < tol() || c->v1 - c->v0 < tol() || depth > kMaxDepth)
        return 0;
    const int crit = crit_find(c->f, su, sv);
    std::vector<NK_XSS_PT*> ent, ext;
    for (auto it = c->roots.rbegin(); it != c->roots.rend(); ++it) {
        NK_XSS_PT* r = *it;
        if (used(r))
            continue;
        if (r->code == -1 && (int)ent.size() < kMaxRoots)
            ent.push_back(r);
        else if (r->code == 1 && (int)ext.size() < kMaxRoots)
            ext.push_back(r);
    }
    if (crit)
        return crit;
    const int key = (int)ent.size() + 11 * (int)ext.size();
    if (key == 0 || key == 1 || key == 11)
        return 0;
    if (key == 12) {
        link(ent[0], ext[0], tag);
        return 0;
    }
    if (key == 24) {
        const int r = pair4(*c, ent[0], ent[1], ext[0], ext[1], tag);
        if (r < 0) {
            g_grid.dilemma = 1;
            return 0;
        }
        if (r == 1)
            return 0;
    }
    std::vector<NK_XSS_PT*> all = ent;
    all.insert(all.end(), ext.begin(), ext.end());
    const int n = (int)all.size();
    std::vector<double> us(n), vs(n);
    for (int k = 0; k < n; ++k) {
        us[k] = all[k]->grpA.u;
        vs[k] = all[k]->grpA.v;
    }
    std::stable_sort(us.begin(), us.end());
    std::stable_sort(vs.begin(), vs.end());
    double best = -1.0;
    int code = 0;
    for (int k = n / 2; k <= (n + 1) / 2 && k < n; ++k) {
        if (k < 1)
            continue;
        const double sc = (c->u1 - c->u0) * (us[k] - us[k - 1]);
        if (sc > best) {
            best = sc;
            code = 1;
            *su = 0.5 * (us[k - 1] + us[k]);
        }
    }
    for (int k = n / 2; k <= (n + 1) / 2 && k < n; ++k) {
        if (k < 1)
            continue;
        const double sc = (c->v1 - c->v0) * (vs[k] - vs[k - 1]);
        if (sc > best) {
            best = sc;
            code = 2;
            *sv = 0.5 * (vs[k - 1] + vs[k]);
        }
    }
    // A split must fall strictly inside the cell.
    if (code == 1 && !(*su > c->u0 + tol() && *su < c->u1 - tol()))
        code = 0;
    if (code == 2 && !(*sv > c->v0 + tol() && *sv < c->v1 - tol()))
        code = 0;
    return code;
}

void resolve(ZCell* c, int depth, int tag, NK_SURFACE* span)
{
    if (g_grid.dilemma)
        return;
    double mn = c->f.c.empty() ? 0 : c->f.c[0], mx = mn;
    for (double x : c->f.c) {
        mn = std::min(mn, x);
        mx = std::max(mx, x);
    }
    if (mn > tol() || mx < -tol())
        return;
    double su = 0.0, sv = 0.0;
    switch (decide(c, depth, tag, &su, &sv)) {
    case 1:
    case 5:
        split(c, true, su, depth, tag, span, false, 0.0);
        break;
    case 2:
    case 6:
        split(c, false, sv, depth, tag, span, false, 0.0);
        break;
    case 7:
        split(c, true, su, depth, tag, span, true, sv);
        break;
    default:
        c->roots.clear();
        break;
    }
}

// Splices the chain that starts with the exit p after the chain that ends
// with the entry q (one chain closes); both records lose their codes, so
// the fitting makes no piece between them.
void splice_ends(NK_XSS_PT* q, NK_XSS_PT* p)
{
    NK_XSS_PSEG* c1 = g_grid.chain[q];
    NK_XSS_PSEG* c2 = g_grid.chain[p];
    set_used(q, 1);
    set_used(p, 1);
    q->code = p->code = 0;
    if (c1 == c2) {
        c1->pt0 = c1->pt1 = p->next;
        return;
    }
    // q ends c1 and p starts c2: c2's ring goes in after q.
    merge_after(q, c1, p, c2);
}

// Chains of zero sides meeting at a pole or across a closed seam: the
// loose entry ending one and the loose exit starting another lie at one
// 3-D point with one tangent (at different parameters). They are joined.
void join_zero_sides()
{
    for (const ZGrid::Pair& e : g_grid.pairs) {
        NK_XSS_PT* q = e.q;
        auto cq = g_grid.chain.find(q);
        if (!e.zside || used(q) || !used(e.p) || cq == g_grid.chain.end() || cq->second->pt1 != q)
            continue;
        for (const ZGrid::Pair& s : g_grid.pairs) {
            NK_XSS_PT* p = s.p;
            auto cp = g_grid.chain.find(p);
            if (!s.zside || &s == &e || used(p) || !used(s.q) || cp == g_grid.chain.end() ||
                cp->second->pt0 != p || nk_v_dist(q->P, p->P, 3) > tol() ||
                nk_v_dot(q->T, p->T, 3) < 0.99)
                continue;
            splice_ends(q, p);
            break;
        }
    }
}

// Span starts along one direction from node0: the nodes where each
// distinct knot begins.
std::vector<NK_SNODE*> span_starts(NK_SURFACE* srf, NK_SNODE* from, int along_u)
{
    std::vector<NK_SNODE*> out;
    for (NK_SNODE* nd = from; nd && (long)out.size() < 100000;
         nd = nk_snode_next_knot(srf, nd, along_u))
        out.push_back(nd);
    return out;
}

void free_grid()
{
    for (NK_SURFACE*& s : g_grid.spans)
        if (s)
            nk_free_srf(&s);
    g_grid = ZGrid();
}

}  // namespace

NK_XSS_PT* nk_bld_xss_pt(NK_SNODE* node, const double* P, const double* T, const double* uv,
                         const double* duv, int code)
{
    NK_XSS_PT* p = nullptr;
    if (!nk_rec_ring_append(&p))
        return nullptr;
    p->code = code;
    for (int k = 0; k < 3; ++k) {
        p->P[k] = P ? P[k] : 0.0;
        p->T[k] = T ? T[k] : 0.0;
    }
    p->grpA.snode = node;
    if (uv)
        p->grpA.u = uv[0], p->grpA.v = uv[1];
    if (duv)
        p->grpA.du = duv[0], p->grpA.dv = duv[1];
    return p;
}

int nk_zero_cells_init(NK_XSS_HEADER* xss)
{
    free_grid();
    NK_SURFACE* srf = xss ? xss->srfB : nullptr;
    const NK_ZERO_FUNC* zf = xss ? (const NK_ZERO_FUNC*)xss->srfA : nullptr;
    if (!srf || !zf || !zf->fn || !srf->node0)
        return -1;
    g_grid.xss = xss;
    const std::vector<NK_SNODE*> cols = span_starts(srf, srf->node0, 1);
    const std::vector<NK_SNODE*> rows = span_starts(srf, srf->node0, 0);
    g_grid.nu = (int)cols.size();
    g_grid.nv = (int)rows.size();
    const int nu = g_grid.nu, nv = g_grid.nv;
    g_grid.cells.assign((size_t)nu * nv, ZCell());
    g_grid.spans.assign((size_t)nu * nv, nullptr);
    double ud[2], vd[2];
    nk_srf_domain(srf, ud, vd);
    std::vector<NK_SNODE*> nodes((size_t)nu * nv, nullptr);
    for (int j = 0; j < nv; ++j) {
        const std::vector<NK_SNODE*> row = span_starts(srf, rows[(size_t)j], 1);
        for (int i = 0; i < nu && i < (int)row.size(); ++i) {
            ZCell& c = g_grid.cells[(size_t)(i * nv + j)];
            c.tag = i * nv + j + 1;
            NK_SNODE* nd = row[(size_t)i];
            nodes[(size_t)(i * nv + j)] = nd;
            c.u0 = *nd->u;
            c.v0 = *nd->v;
            c.u1 = i + 1 < nu ? *cols[(size_t)i + 1]->u : ud[1];
            c.v1 = j + 1 < nv ? *rows[(size_t)j + 1]->v : vd[1];
        }
    }
    NK_SNODE* keep = srf->node;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const size_t k = (size_t)(i * nv + j);
            ZCell& c = g_grid.cells[k];
            if (!nodes[k])
                continue;
            srf->node = nodes[k];
            int err = 0;
            NK_SURFACE* span = nk_srf_span_bez(srf, nullptr, &err);
            if (!span || err) {
                nk_free_srf(&span);
                continue;
            }
            *span->node0->u = c.u0;
            *span->node0->v = c.v0;
            *span->noden->u = c.u1;
            *span->noden->v = c.v1;
            g_grid.spans[k] = span;
            NK_SURFACE* F = zf->fn(span, zf->data);
            if (!F || !F->node0 || F->dim != 1) {
                nk_free_srf(&F);
                continue;
            }
            c.f.mu = F->mu;
            c.f.mv = F->mv;
            c.f.u0 = c.u0, c.f.u1 = c.u1, c.f.v0 = c.v0, c.f.v1 = c.v1;
            c.f.c.assign((size_t)(F->mu + 1) * (F->mv + 1), 0.0);
            NK_SNODE* r = F->node0;
            for (int b = 0; b <= F->mv && r; ++b, r = r->vnext) {
                NK_SNODE* p = r;
                for (int a = 0; a <= F->mu && p; ++a, p = p->unext)
                    c.f.at(a, b) = p->Pw ? p->Pw[0] : 0.0;
            }
            nk_free_srf(&F);
            g_grid.have.resize((size_t)nu * nv, 0);
            g_grid.have[k] = 1;
            if (i == 0 && j == 0)
                corner_roots(&c, 0, 0, i, j, span);
            if (i == 0)
                corner_roots(&c, 0, j + 1, i, j, span);
            if (i == 0)
                edge_roots(nullptr, &c, true, span, true);
            if (j == 0)
                corner_roots(&c, i + 1, 0, i, j, span);
            if (j == 0)
                edge_roots(nullptr, &c, false, span, true);
            corner_roots(&c, i + 1, j + 1, i, j, span);
            edge_roots(&c, grid_cell(i + 1, j), true, span, true);
            edge_roots(&c, grid_cell(i, j + 1), false, span, true);
        }
    srf->node = keep;
    return 0;
}

int nk_zero_resolve(NK_XSS_HEADER* xss)
{
    if (!xss || g_grid.xss != xss)
        return -1;
    for (int j = 0; j < g_grid.nv; ++j)
        for (int i = 0; i < g_grid.nu; ++i) {
            const size_t k = (size_t)(i * g_grid.nv + j);
            if (k < g_grid.have.size() && g_grid.have[k])
                resolve(&g_grid.cells[k], 0, (int)k + 1, g_grid.spans[k]);
        }
    join_zero_sides();
    return g_grid.dilemma ? -1 : 0;
}

int nk_zero_fpatch_eval(int tag, double u, double v, double* F)
{
    const size_t k = (size_t)(tag - 1);
    if (tag < 1 || k >= g_grid.have.size() || !g_grid.have[k])
        return 0;
    const ZBez& f = g_grid.cells[k].f;
    const double e = nk_tol.dist;
    if (u < f.u0 - e || u > f.u1 + e || v < f.v0 - e || v > f.v1 + e)
        return 0;
    double out[6];
    bez_eval(f, u, v, out);
    F[0] = out[0], F[1] = out[1], F[2] = out[2];
    return 1;
}

int nk_zero_fpatch_clamp(int tag, double* uv)
{
    const size_t k = (size_t)(tag - 1);
    if (tag < 1 || k >= g_grid.have.size() || !g_grid.have[k])
        return 0;
    const ZBez& f = g_grid.cells[k].f;
    uv[0] = std::clamp(uv[0], f.u0, f.u1);
    uv[1] = std::clamp(uv[1], f.v0, f.v1);
    return 1;
}

void nk_zero_cells_free() { free_grid(); }

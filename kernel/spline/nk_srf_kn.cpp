// nk_srf_kn: knots of kernel surfaces: insertion of a knot in u or v (a
// whole column or row of nodes), the periodic road that keeps a periodic
// surface periodic, removal of one knot (a whole row or column), and
// clamping of the parameter ends. Each routine is written once for a
// direction; the u and v entries choose it.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_srf_dir.h"
#include "kernel/intersect/nk_srf_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

static int point_len(const NK_SURFACE* srf)
{
    return srf->dim + (srf->ratu || srf->ratv ? 1 : 0);
}

// One cell is shared by a whole line of nodes across the direction and by neighbouring lines with
// the same knot, so code that changes or frees a cell must think of all its holders. Null when the
// allocation fails.
static NK_KNOT* new_cell(double v)
{
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (c)
        *c = v;
    return c;
}

// A := (1 - alpha) A + alpha B; with rat 1 the blend is made on the
// homogeneous points and brought back to plain coordinates.
static void blend(double* A, const double* B, double alpha, int dim, int len, int rat)
{
    if (rat == 1)
        nk_v_rat_mix(alpha, 1.0 - alpha, A, B, A, 1, dim);
    else
        nk_v_lin2(1.0 - alpha, A, alpha, B, A, len);
}

// Blends line A with line B (both across the direction), node by node
// where both have points: A := (1 - alpha) A + alpha B.
static void blend_lines(const NkSrfDir& d, NK_SURFACE* srf, NK_SNODE* A, NK_SNODE* B,
                        double alpha)
{
    const int rat = d.u ? srf->ratu : srf->ratv;
    const int dim = srf->dim, len = point_len(srf);
    for (NK_SNODE *a = d.base(A), *b = d.base(B); a && b; a = d.across(a), b = d.across(b))
        if (a->Pw && b->Pw)
            blend(a->Pw, b->Pw, alpha, dim, len, rat);
}

// mult is the multiplicity the knot should end up with, capped at the degree, not the number of
// copies to add. Returns the number of lines inserted; 0 covers bad input, a t outside the domain
// and a knot that already has enough copies.
static int add_kn(const NkSrfDir& d, double t, int mult, NK_SURFACE* srf, double tol)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    const int m = d.u ? srf->mu : srf->mv;
    mult = std::min(mult, m);
    NK_SNODE* n0 = srf->node0;
    NK_SNODE* nn = d.u ? nk_srf_snode_at(srf, srf->nu, 0) : nk_srf_snode_at(srf, 0, srf->nv);
    if (!nn || !d.cell(n0) || !d.cell(nn))
        return 0;
    // Written as negations so that a NaN t is turned away too.
    if (!(t - *d.cell(n0) >= tol) || !(*d.cell(nn) - t >= tol))
        return 0;
    // The span holding t, along node0's line: never a zero-length one.
    NK_SNODE* s = n0;
    for (NK_SNODE* p = d.next(n0); p && p != nn; p = d.next(p))
        if (d.cell(p) && *d.cell(p) <= t && d.cell(d.next(p)) != d.cell(p))
            s = p;
    if (!d.next(s) || !d.cell(d.next(s)))
        return 0;
    int k = 0;
    NK_KNOT* cell = nullptr;
    // t is snapped to a knot closer than tol, and k counts the copies already there. In both cases
    // s ends just before the first copy, so s + k + 1 is the first line after them. With knots 0,
    // 1, 1, 2 and t = 1 the search stops on the second 1, k becomes 2 and s moves back to 0.
    if (t - *d.cell(s) >= tol) {
        if (*d.cell(d.next(s)) - t < tol) {
            t = *d.cell(d.next(s));
            cell = d.cell(d.next(s));
            for (NK_SNODE* p = d.next(s); p && d.cell(p) && *d.cell(p) == t; p = d.next(p))
                ++k;
        }
    } else {
        t = *d.cell(s);
        cell = d.cell(s);
        NK_SNODE* p = s;
        while (d.prev(p) && d.cell(d.prev(p)) && *d.cell(d.prev(p)) == t)
            p = d.prev(p);
        for (NK_SNODE* q = p; q != d.next(s); q = d.next(q))
            ++k;
        if (!d.prev(p))
            return 0;
        s = d.prev(p);
    }
    // srf->node is moved to this span even when the count below turns out to be 0.
    srf->node = s;
    const int count = mult - k;
    if (count <= 0)
        return 0;
    if (!cell && !(cell = new_cell(t)))
        return 0;
    // R is the line the new ones go in front of, L the lowest knot used in the ratios. For m = 3
    // and k = 0 they are s + 1 and s - 2.
    NK_SNODE* R = d.walk(s, k + 1);
    NK_SNODE* L = m - k > 1 ? d.walk(s, -(m - k - 1)) : s;
    if (!R || !L)
        return 0;
    const int len = point_len(srf);
    for (int i = 0; i < count; ++i) {
        // A new line of nodes between R's predecessor line and R's line.
        NK_SNODE* made = nullptr;
        for (NK_SNODE* r = d.base(R); r; r = d.across(r)) {
            NK_SNODE* before = d.prev(r);
            double* Pw = nullptr;
            // The new line starts as a copy of the line before it, and where that has no point the
            // new node gets none either.
            if (before && before->Pw) {
                Pw = (double*)nk_mem_alloc((size_t)len * sizeof(double));
                if (Pw)
                    nk_v_copy(before->Pw, Pw, len);
            }
            NK_SNODE* nd = d.u ? nk_bld_snode(r, before, nullptr, made, Pw, cell, r->v)
                               : nk_bld_snode(nullptr, made, r, before, Pw, r->u, cell);
            made = nd;
        }
        NK_SNODE* A = d.prev(R);
        NK_SNODE* B = R;
        NK_SNODE* Lj = d.walk(L, i);
        // Round i makes m - k - i blends, so raising a new knot to multiplicity 3 at m = 3 takes
        // 3, 2 and 1. The order must run forward: A is blended with B's old point before B is
        // overwritten in its turn.
        for (int j = 0; j <= m - k - i - 1 && A && B && Lj; ++j) {
            const double den = *d.cell(B) - *d.cell(Lj);
            blend_lines(d, srf, A, B, den != 0.0 ? (t - *d.cell(Lj)) / den : 0.0);
            A = B;
            B = d.next(B);
            Lj = d.next(Lj);
        }
    }
    if (d.u)
        srf->nu += count;
    else
        srf->nv += count;
    srf->noden = nk_srf_snode_at(srf, srf->nu, srf->nv);
    if (srf->stype == NK_BEZIER || srf->stype == NK_BEZIER01)
        srf->stype = 0;
    nk_set_sbox(srf);
    return count;
}

int nk_srf_add_kn_u(double t, int mult, NK_SURFACE* srf, double tol)
{
    return add_kn(NkSrfDir{true}, t, mult, srf, tol);
}

int nk_srf_add_kn_v(double t, int mult, NK_SURFACE* srf, double tol)
{
    return add_kn(NkSrfDir{false}, t, mult, srf, tol);
}

// Gives the nodes from first on (count lines along d) cells holding vals,
// equal neighbours sharing one cell (also with the line before first); the
// old cells of those lines are freed once.
static void reset_cells(const NkSrfDir& d, NK_SNODE* first, int count,
                        const std::vector<double>& vals, bool backwards)
{
    std::vector<NK_SNODE*> line;
    for (NK_SNODE* p = first; p && (int)line.size() < count; p = backwards ? d.prev(p) : d.next(p))
        line.push_back(p);
    // The neighbour on the domain side, node0 or noden when called from add_kn_per, keeps its
    // cell, so that cell is left out of the freeing.
    NK_SNODE* inner = backwards ? d.next(first) : d.prev(first);
    NK_KNOT* keep = inner ? d.cell(inner) : nullptr;
    NK_KNOT* last = nullptr;
    for (NK_SNODE* p : line) {
        NK_KNOT* c = d.cell(p);
        // Lines sharing a cell are adjacent, so comparing with the last freed cell is enough to
        // free it once.
        if (c && c != keep && c != last) {
            last = c;
            nk_mem_free((void**)&c, sizeof(NK_KNOT));
        }
    }
    NK_KNOT* prev = keep;
    for (size_t i = 0; i < line.size(); ++i) {
        NK_KNOT* c = prev && *prev == vals[i] ? prev : new_cell(vals[i]);
        nk_srf_each_across(d, line[i], [&](NK_SNODE* q) { d.cell(q) = c; });
        prev = c;
    }
}

// Copies the points of a line onto another, node by node.
static void copy_line(const NkSrfDir& d, NK_SNODE* from, NK_SNODE* to, int len)
{
    for (NK_SNODE *a = d.base(from), *b = d.base(to); a && b; a = d.across(a), b = d.across(b))
        if (a->Pw && b->Pw)
            nk_v_copy(a->Pw, b->Pw, len);
}

// Inserts t once with add_kn, then repairs the points and outer knots that repeat across the
// period. Returns 1 on insertion and 0 otherwise; a t within tol of an existing knot is refused.
static int add_kn_per(const NkSrfDir& d, double t, NK_SURFACE* srf, double tol)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    const int m = d.u ? srf->mu : srf->mv;
    const int n = d.u ? srf->nu : srf->nv;
    if (n < m || !(d.u ? nk_srf_q_uperiodic(srf) : nk_srf_q_vperiodic(srf)))
        return 0;
    const double u0 = *d.cell(srf->node0), un = *d.cell(srf->noden);
    if (!(t - u0 >= tol) || !(un - t >= tol))
        return 0;
    // j becomes the index, counted from node0, that the new line will have. Knots 0, 1, 2, 3, 4
    // and t = 2.5 give j = 3.
    int j = 0;
    NK_SNODE* p = srf->node0;
    while (p && d.cell(p) && *d.cell(p) + tol <= t) {
        p = d.next(p);
        ++j;
    }
    if (!p || !d.cell(p) || *d.cell(p) - tol < t)
        return 0;
    if (add_kn(d, t, 1, srf, tol) == 0)
        return 0;
    const int N = n + 1, len = point_len(srf);
    if (j < m || j > N - m) {
        // The m lines from noden's on repeat the m from node0's on.
        NK_SNODE* base0 = srf->node0;
        if (j > N - m)
            for (int c = 0; c < j - N + m; ++c)
                copy_line(d, d.walk(base0, N + c), d.walk(base0, c), len);
        else
            for (int c = 0; c < m - j; ++c)
                copy_line(d, d.walk(base0, j + c), d.walk(base0, N + j + c), len);
        const double P = un - u0;
        std::vector<double> left, right;
        // The outer knots repeat the inner ones a period away. With m = 3, knots 0 to 4 and 3.5
        // just inserted, left becomes 3.5 - 4 = -0.5 and 3 - 4 = -1.
        for (int k = 1; k < m; ++k) {
            NK_SNODE* a = d.walk(srf->noden, -k);
            NK_SNODE* b = d.walk(srf->node0, k);
            left.push_back(a && d.cell(a) ? *d.cell(a) - P : u0);
            right.push_back(b && d.cell(b) ? *d.cell(b) + P : un);
        }
        if (m > 1) {
            reset_cells(d, d.prev(srf->node0), m - 1, left, true);
            reset_cells(d, d.next(srf->noden), m - 1, right, false);
        }
    }
    if (srf->stype == NK_BEZIER || srf->stype == NK_BEZIER01)
        srf->stype = 0;
    return 1;
}

int nk_srf_add_kn_per_u(double t, NK_SURFACE* srf, double tol)
{
    return add_kn_per(NkSrfDir{true}, t, srf, tol);
}

int nk_srf_add_kn_per_v(double t, NK_SURFACE* srf, double tol)
{
    return add_kn_per(NkSrfDir{false}, t, srf, tol);
}

int nk_srf_add_kn(double t, int mult, NK_SURFACE* srf, int dir, double tol)
{
    if (!srf)
        return 0;
    const NkSrfDir d{dir == 0};
    // A periodic direction takes one new knot per call, so mult is ignored there.
    if (d.u ? nk_srf_q_uperiodic(srf) : nk_srf_q_vperiodic(srf))
        return add_kn_per(d, t, srf, tol);
    return add_kn(d, t, mult, srf, tol);
}

// Brings both ends to multiplicity m by knot insertion in place: no lines are added, the outer
// ones take over the end knot. The start goes to the larger of a and node0's knot, the end to the
// smaller of b and noden's.
static void clamp(const NkSrfDir& d, double a, double b, NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden)
        return;
    const int m = d.u ? srf->mu : srf->mv;
    NK_SNODE* n0 = srf->node0;
    NK_SNODE* nn = srf->noden;
    NK_SNODE* first = d.walk(n0, -(m - 1));
    NK_SNODE* last = d.walk(nn, m - 1);
    if (!first || !last || !d.cell(n0) || !d.cell(nn))
        return;
    const double u0 = *d.cell(n0), un = *d.cell(nn);
    // Start: insert o until its multiplicity is m, in place.
    double o = a;
    int c = 0;
    if (u0 >= a) {
        o = u0;
        for (NK_SNODE* p = n0; p && d.cell(p) == d.cell(n0); p = d.prev(p))
            ++c;
    }
    // With m = 3 and c = 1 there are two rounds, of 2 and 1 blends. f runs forward so that A still
    // holds its value from before this round when B is blended with it.
    for (int e = 0; e < m - c; ++e)
        for (int f = 0; f < m - c - e; ++f) {
            NK_SNODE* A = d.walk(n0, f + 1);
            NK_SNODE* B = d.walk(n0, f);
            NK_SNODE* lo = d.walk(first, e + f);
            if (!A || !B || !lo)
                return;
            const double den = *d.cell(A) - *d.cell(lo);
            blend_lines(d, srf, B, A, den != 0.0 ? (o - *d.cell(lo)) / den : 0.0);
        }
    *d.cell(n0) = o;
    // The lines before node0 now all take its cell. Their old cells are freed on the way, a cell
    // held by several lines only once.
    NK_KNOT* last_freed = nullptr;
    for (NK_SNODE* p = d.prev(n0); p; p = d.prev(p)) {
        NK_KNOT* cl = d.cell(p);
        if (cl && cl != d.cell(n0) && cl != last_freed) {
            last_freed = cl;
            nk_mem_free((void**)&cl, sizeof(NK_KNOT));
        }
        NK_KNOT* keep = d.cell(n0);
        nk_srf_each_across(d, p, [&](NK_SNODE* q) { d.cell(q) = keep; });
    }
    // End: the mirror image, from the last line backwards.
    double dv = b;
    int mult = 0;
    if (un <= b) {
        dv = un;
        for (NK_SNODE* p = nn; p && d.cell(p) == d.cell(nn); p = d.next(p))
            ++mult;
    }
    // Here f runs from the last line inwards, so F is still unchanged in this round when E is
    // blended with it.
    for (int e = 0; e < m - mult; ++e)
        for (int f = 0; f < m - mult - e; ++f) {
            NK_SNODE* E = d.walk(last, -f);
            NK_SNODE* F = E ? d.prev(E) : nullptr;
            NK_SNODE* lo = d.walk(nn, -(f + 1));
            NK_SNODE* hi = d.walk(last, -(e + f));
            if (!E || !F || !lo || !hi)
                return;
            const double den = *d.cell(hi) - *d.cell(lo);
            // blend_lines weights its second line, here F, so it is given 1 - alpha.
            const double alpha = den != 0.0 ? (dv - *d.cell(lo)) / den : 0.0;
            // E := (1 - alpha) F + alpha E.
            blend_lines(d, srf, E, F, 1.0 - alpha);
        }
    *d.cell(nn) = dv;
    last_freed = nullptr;
    for (NK_SNODE* p = d.next(nn); p; p = d.next(p)) {
        NK_KNOT* cl = d.cell(p);
        if (cl && cl != d.cell(nn) && cl != last_freed) {
            last_freed = cl;
            nk_mem_free((void**)&cl, sizeof(NK_KNOT));
        }
        NK_KNOT* keep = d.cell(nn);
        nk_srf_each_across(d, p, [&](NK_SNODE* q) { d.cell(q) = keep; });
    }
}

void nk_srf_clamp_u(double a, double b, NK_SURFACE* srf)
{
    clamp(NkSrfDir{true}, a, b, srf);
}

void nk_srf_clamp_v(double a, double b, NK_SURFACE* srf)
{
    clamp(NkSrfDir{false}, a, b, srf);
}

// Whether one end can be clamped (0) or not (code); *move when it must be.
static int end_check(const NkSrfDir& d, NK_SURFACE* srf, bool at_end, int code, bool* move)
{
    const int m = d.u ? srf->mu : srf->mv;
    NK_SNODE* e = at_end ? srf->noden : srf->node0;
    NK_SNODE* in = e ? (at_end ? d.prev(e) : d.next(e)) : nullptr;
    if (!e || !in || !d.cell(e) || !d.cell(in))
        return code;
    const int side = d.u ? (at_end ? 1 : 3) : (at_end ? 2 : 0);
    const int mult = nk_srf_side_mult(srf, side);
    if (mult > m)
        return code;
    *move = mult < m;
    // An end with too few copies can be clamped only if the span next to it has length.
    if (*move && !(std::fabs(*d.cell(e) - *d.cell(in)) > 1e-10))
        return code;
    return 0;
}

// uend and vend choose the ends: -1 the start, 1 the end, 0 both, -2 neither. Returns 1 for bad
// arguments, 2 if a start cannot be clamped and 3 if an end cannot.
int nk_srf_clamp(NK_SURFACE* srf, int uend, int vend)
{
    if (uend < -2 || uend > 1 || vend < -2 || vend > 1 || !srf || srf->mu < 1 || srf->mv < 1)
        return 1;
    const NkSrfDir U{true}, V{false};
    bool mv[4] = {false, false, false, false};  // u start, u end, v start, v end
    const int want[4] = {uend == -1 || uend == 0, uend == 0 || uend == 1,
                         vend == -1 || vend == 0, vend == 0 || vend == 1};
    // The wanted ends are all checked before the first one is clamped, so a refusal comes before
    // any change of shape.
    for (int i = 0; i < 4; ++i) {
        if (!want[i])
            continue;
        const int rc = end_check(i < 2 ? U : V, srf, i % 2 == 1, i % 2 ? 3 : 2, &mv[i]);
        if (rc)
            return rc;
    }
    // Each end judged by its own multiplicity, u ends first.
    if (mv[0])
        nk_srf_ext_u_start(srf, *srf->node0->u);
    if (mv[1])
        nk_srf_ext_u_end(srf, *srf->noden->u);
    if (mv[2])
        nk_srf_ext_v_start(srf, *srf->node0->v);
    if (mv[3])
        nk_srf_ext_v_end(srf, *srf->noden->v);
    // Form 2 drops to 1 whenever an end in this direction was asked for, even if it was clamped
    // already.
    if (uend != -2 && srf->formu == 2)
        srf->formu = 1;
    if (vend != -2 && srf->formv == 2)
        srf->formv = 1;
    return 0;
}

// Removes the first line of the knot at srf->node by undoing an insertion. A nonzero mode only
// returns the largest deviation; mode 0 removes the line whatever the deviation and returns 0.0,
// so ask for the deviation first. 0.0 also comes back when the grid around the knot is too short.
static double kn_rem(const NkSrfDir& d, NK_SURFACE* srf, int mode)
{
    NK_SNODE* nd = srf->node;
    if (!nd || !d.cell(nd))
        return 0.0;
    const int m = d.u ? srf->mu : srf->mv;
    NK_KNOT* cell = d.cell(nd);
    NK_SNODE* R0 = nd;
    while (d.prev(R0) && d.cell(d.prev(R0)) == cell)
        R0 = d.prev(R0);
    // Knots around the removed line: m before, tau, m after.
    std::vector<double> K((size_t)(2 * m + 1));
    for (int i = -m; i <= m; ++i) {
        NK_SNODE* p = d.walk(R0, i);
        if (!p || !d.cell(p))
            return 0.0;
        K[(size_t)(i + m)] = *d.cell(p);
    }
    const double tau = K[(size_t)m];
    const int dim = srf->dim, len = point_len(srf);
    const bool plain = srf->ratu == 1 || srf->ratv == 1;
    std::vector<NK_SNODE*> lines;  // the nodes of line R0 - 1 that have points
    NK_SNODE* below = d.prev(R0);
    if (!below)
        return 0.0;
    nk_srf_each_across(d, below, [&](NK_SNODE* q) {
        if (q->Pw)
            lines.push_back(q);
    });
    std::vector<double> V((size_t)(m + 1) * len), P((size_t)len);
    std::vector<double> out(lines.size() * (size_t)std::max(m - 1, 0) * len);
    double worst = 0.0;
    for (size_t l = 0; l < lines.size(); ++l) {
        auto fetch = [&](NK_SNODE* q, double* g) {
            nk_v_copy(q->Pw, g, len);
            if (plain)
                for (int c = 0; c < dim; ++c)
                    g[c] *= g[dim];
        };
        NK_SNODE* q = lines[l];
        fetch(q, &V[0]);  // V(-1)
        for (int i = 0; i < m; ++i) {
            q = d.walk(lines[l], i + 1);
            if (!q || !q->Pw)
                return 0.0;
            fetch(q, P.data());
            const double lo = K[(size_t)i], hi = K[(size_t)(m + i + 1)];
            // Solves the insertion formula for the unknown point, so with rising knots alpha is at
            // least 1 and the step extrapolates. With lo = 0, tau = 1 and hi = 2 it is 2, giving v
            // = 2 P - vp.
            const double alpha = tau != lo ? (hi - lo) / (tau - lo) : 0.0;
            double* v = &V[(size_t)(i + 1) * len];
            const double* vp = &V[(size_t)i * len];
            for (int c = 0; c < len; ++c)
                v[c] = (1.0 - alpha) * vp[c] + alpha * P[(size_t)c];
        }
        NK_SNODE* top = d.walk(lines[l], m + 1);
        if (!top || !top->Pw)
            return 0.0;
        fetch(top, P.data());
        // There are m equations for m - 1 unknown points, so the last computed point should meet
        // the known one on the far side; the gap is the deviation, taken on homogeneous points for
        // a rational surface.
        worst = std::max(worst, nk_v_dist_l1(&V[(size_t)m * len], P.data(), len));
        for (int i = 0; i < m - 1; ++i)
            nk_v_copy(&V[(size_t)(i + 1) * len], &out[(l * (m - 1) + i) * len], len);
    }
    // No point or link has changed up to here, so a trial call and the early returns above leave
    // the surface intact.
    if (mode != 0)
        return worst;
    for (size_t l = 0; l < lines.size(); ++l)
        for (int i = 0; i < m - 1; ++i) {
            double* g = &out[(l * (m - 1) + i) * len];
            if (plain && g[dim] != 0.0)
                for (int c = 0; c < dim; ++c)
                    g[c] /= g[dim];
            // The new points go to lines R0 + 1 to R0 + m - 1; the point of R0 goes with its line.
            nk_v_copy(g, d.walk(lines[l], i + 2)->Pw, len);
        }
    // Unlink and free the line R0, then its cell unless the next line
    // shares it.
    NK_SNODE* after = d.next(R0);
    const bool shared = after && d.cell(after) == cell;
    for (NK_SNODE* q = d.base(R0); q;) {
        // The neighbours are read first, since q is freed below. Links across the line need no
        // repair because the whole line goes.
        NK_SNODE* nx = d.across(q);
        NK_SNODE* p = d.prev(q);
        NK_SNODE* s = d.next(q);
        if (d.u) {
            if (p) p->unext = s;
            if (s) s->uprev = p;
        } else {
            if (p) p->vnext = s;
            if (s) s->vprev = p;
        }
        nk_mem_free((void**)&q->Pw, (size_t)len * sizeof(double));
        nk_mem_free((void**)&q, sizeof(NK_SNODE));
        q = nx;
    }
    if (!shared)
        nk_mem_free((void**)&cell, sizeof(NK_KNOT));
    if (d.u)
        srf->nu -= 1;
    else
        srf->nv -= 1;
    // srf->node stood on the removed knot and may point to a freed node.
    srf->node = srf->node0;
    nk_set_sbox(srf);
    return 0.0;
}

// which must be -1, meaning the knot at srf->node; another value or a null surface sets err to 1.
// dir 0 is u, other values are v.
double nk_srf_kn_rem(NK_SURFACE* srf, int dir, int which, int mode, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!srf || which != -1) {
        *err = 1;
        return 0.0;
    }
    return kn_rem(NkSrfDir{dir == 0}, srf, mode);
}

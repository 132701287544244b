// nk_mvs: the constrained least-squares system on the control points of
// kernel splines and surfaces. Conditions on points and derivatives at
// given parameters are added row by row, either as weighted wishes (folded
// into the normal equations) or as exact equalities (bordering rows); one
// solve writes the solution into the objects' control points.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The index buffer that orders a row's entries; shared by all systems and
// freed with any of them.
static int* idx_buf = nullptr;
// Counts ints, not bytes. It must change together with idx_buf, because it gives the size passed
// to nk_mem_free.
static int idx_cap = 0;

// A flat view of one spline or surface. cps holds pointers into the object's own nodes, so a solve
// changes the object directly, and the object with its nodes must outlive the system.
struct NK_LSQ_OB {
    int kind;          // 1 spline, 2 surface
    int dim;
    int rat;           // weights present
    int ndir;          // 1 or 2
    int deg[2], nspan[2], ncp[2], closed[2];
    std::vector<double> knots[2];  // from the leftmost node; node0's at deg - 1
    std::vector<double*> cps;      // spline order, or (i, j) at i * ncp[1] + j
    void* ob;
    // The object owns the slots first_slot to first_slot + nslots - 1: one per control point in
    // mode 1, one per coordinate in mode 0.
    int first_slot, nslots;
};

// The equations collected so far and the row now being built. Rows 0 to n - 1 belong to the free
// variables, later ones to exact conditions. pos must be -1 for any variable without an entry in
// the current row, otherwise add_coef would write to a stale position.
struct NK_LSQ_ACC {
    int width, cap, n, active;
    std::vector<std::vector<double>> lower;  // row q: columns 0 .. q (normal equations)
    std::vector<std::vector<std::pair<int, double>>> exact;  // rows n .. active - 1
    std::vector<double> rhs;                  // cap rows of width numbers
    std::vector<int> var;                     // current row: variables
    std::vector<double> coef;                 //   and coefficients
    std::vector<int> pos;                     //   variable -> entry, -1 none
    std::vector<double> row_rhs;              //   right-hand side
};

// In mode 0 a variable is a single coordinate and the right-hand side has width 1. In mode 1 a
// variable is a whole control point and the right-hand side has width dim, so one matrix serves
// all coordinates. acc is null until nk_lsq_begin, and fixing is refused once it is set.
struct NK_LSQ {
    int mode, nob, dim, width, nslot, nvar;
    std::vector<NK_LSQ_OB> obs;
    std::vector<int> slot_map;  // -2 free, -1 fixed, else the variable
    NK_LSQ_ACC* acc;
};

// ---- building ------------------------------------------------------------------

static bool fill_spline(NK_LSQ_OB& o, NK_SPLINE* bs)
{
    o.kind = 1;
    o.ndir = 1;
    o.dim = bs->dim;
    o.rat = bs->rat != 0;
    o.deg[0] = bs->m;
    o.nspan[0] = bs->n;
    o.ncp[0] = bs->m + bs->n;
    o.closed[0] = bs->form != 0;
    // The n + 1 knots of the spans have m - 1 more on either side. A cubic with 4 spans has 9
    // knots, node0's at index 2, and 7 control points.
    o.knots[0].assign((size_t)(2 * bs->m + bs->n - 1), 0.0);
    nk_bs_kn_get(bs, o.knots[0].data() + (bs->m - 1));
    NK_NODE* p = bs->node0;
    // Control points are taken from node0 onwards. A list that ends before m + n nodes, or a node
    // without a point, makes the fill fail.
    for (int r = 0; r < o.ncp[0]; ++r, p = p ? p->next : nullptr) {
        if (!p || !p->Pw)
            return false;
        o.cps.push_back(p->Pw);
    }
    return true;
}

static bool fill_surface(NK_LSQ_OB& o, NK_SURFACE* srf)
{
    o.kind = 2;
    o.ndir = 2;
    o.dim = srf->dim;
    o.rat = srf->ratu || srf->ratv;
    o.deg[0] = srf->mu;
    o.deg[1] = srf->mv;
    o.nspan[0] = srf->nu;
    o.nspan[1] = srf->nv;
    o.ncp[0] = srf->mu + srf->nu;
    o.ncp[1] = srf->mv + srf->nv;
    o.closed[0] = srf->formu != 0;
    o.closed[1] = srf->formv != 0;
    // The walk starts at node 1 - mu, which puts the knot of node 0 at index mu - 1, the same
    // layout as for a spline.
    for (NK_SNODE* p = nk_srf_snode_at(srf, 1 - srf->mu, 0); p; p = p->unext)
        o.knots[0].push_back(p->u ? *p->u : 0.0);
    for (NK_SNODE* p = nk_srf_snode_at(srf, 0, 1 - srf->mv); p; p = p->vnext)
        o.knots[1].push_back(p->v ? *p->v : 0.0);
    // The walks end where the links end, so the lengths are checked afterwards. Extra knots are
    // harmless, but too few would let find_span and the basis functions read past the end.
    if ((int)o.knots[0].size() < 2 * srf->mu + srf->nu - 1 ||
        (int)o.knots[1].size() < 2 * srf->mv + srf->nv - 1)
        return false;
    for (int i = 0; i < o.ncp[0]; ++i)
        for (int j = 0; j < o.ncp[1]; ++j) {
            NK_SNODE* q = nk_srf_snode_at(srf, i, j);
            if (!q || !q->Pw)
                return false;
            o.cps.push_back(q->Pw);
        }
    return true;
}

// Sets err to 3 for bad arguments, 1 for an object of the wrong kind or one that cannot be read,
// and 2 for differing dimensions in mode 1, where all objects share right-hand sides of one width.
// Mode 0 allows mixed dimensions, since each coordinate is its own variable.
NK_LSQ* nk_lsq_new(void** objects, int count, int mode, int* err)
{
    *err = 0;
    if (count <= 0 || !objects || (mode != 0 && mode != 1)) {
        *err = 3;
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const int id = nk_ob_rec(objects[i]);
        if (id != NK_SPLINE_ID && id != NK_SURFACE_ID) {
            *err = 1;
            return nullptr;
        }
    }
    const int dim = nk_dim(objects[0]);
    if (mode == 1)
        for (int i = 1; i < count; ++i)
            if (nk_dim(objects[i]) != dim) {
                *err = 2;
                return nullptr;
            }
    NK_LSQ* sys = new NK_LSQ();
    sys->mode = mode;
    sys->nob = count;
    sys->dim = dim;
    sys->width = mode == 1 ? dim : 1;
    sys->obs.resize((size_t)count);
    int slot = 0;
    for (int i = 0; i < count; ++i) {
        NK_LSQ_OB& o = sys->obs[(size_t)i];
        o.ob = objects[i];
        const bool ok = nk_ob_rec(objects[i]) == NK_SPLINE_ID
                            ? fill_spline(o, (NK_SPLINE*)objects[i])
                            : fill_surface(o, (NK_SURFACE*)objects[i]);
        // Here the half-built system is returned along with err 1, not null, so the caller still
        // has to pass it to nk_lsq_free.
        if (!ok) {
            *err = 1;
            return sys;
        }
        o.first_slot = slot;
        // A 3D spline with 7 control points takes 21 slots in mode 0 and 7 in mode 1.
        o.nslots = (int)o.cps.size() * (mode == 1 ? 1 : o.dim);
        slot += o.nslots;
    }
    sys->nslot = slot;
    sys->slot_map.assign((size_t)slot, -2);
    return sys;
}

NK_LSQ* nk_lsq_new1(void* object, int mode, int* err)
{
    void* obs[1] = {object};
    NK_LSQ* sys = nk_lsq_new(obs, 1, mode, err);
    // With a single object there are no dimensions to compare, so the only code above 1 that can
    // arrive is the 3 for a bad mode, reported here as 2.
    if (*err > 1)
        *err = 2;
    return sys;
}

// The slot of control point cp (linear index) and coordinate c.
static int slot_of(const NK_LSQ* sys, const NK_LSQ_OB& o, int cp, int c)
{
    // In mode 0 with dim 3, coordinate 1 of control point 2 is slot first_slot + 7. In mode 1, c
    // is ignored.
    return o.first_slot + (sys->mode == 1 ? cp : cp * o.dim + c);
}

// Keeps one slot at its present value and returns its number, or -1 on error. rec holds the index
// of the control point, one number for a spline and two for a surface, followed in mode 0 by the
// coordinate. Must be called before nk_lsq_begin, which numbers the variables.
int nk_lsq_fix(NK_LSQ* sys, int obi, const int* rec, int* err)
{
    *err = 0;
    if (!sys || !rec || obi < 0 || obi >= sys->nob || sys->acc) {
        *err = 1;
        return -1;
    }
    const NK_LSQ_OB& o = sys->obs[(size_t)obi];
    int cp = rec[0];
    if (cp < 0 || cp >= o.ncp[0]) {
        *err = 1;
        return -1;
    }
    if (o.kind == 2) {
        if (rec[1] < 0 || rec[1] >= o.ncp[1]) {
            *err = 1;
            return -1;
        }
        // With 5 control points in the second direction, rec = (2, 3) becomes the linear index 13,
        // matching the order of cps.
        cp = cp * o.ncp[1] + rec[1];
    }
    const int c = sys->mode == 0 ? rec[o.ndir] : 0;
    if (c < 0 || c >= o.dim) {
        *err = 1;
        return -1;
    }
    const int s = slot_of(sys, o, cp, c);
    sys->slot_map[(size_t)s] = -1;
    return s;
}

// Fixes border strips of a surface: a at low j, b at high i, c at high j and d at low i. On a 5 by
// 5 net with all four at 1, 16 points are fixed and 9 stay free. The result counts control points,
// not slots, and includes points that were fixed before.
int nk_lsq_fix_border(NK_LSQ* sys, int obi, int a, int b, int c, int d, int* err)
{
    *err = 0;
    if (!sys || obi < 0 || obi >= sys->nob || sys->acc || sys->obs[(size_t)obi].kind != 2) {
        *err = 1;
        return 0;
    }
    const NK_LSQ_OB& o = sys->obs[(size_t)obi];
    const int nu = o.ncp[0], nv = o.ncp[1];
    const bool all = a + c >= nv || b + d > nu;
    int fixed = 0;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            if (!all && !(j < a || i >= nu - b || j >= nv - c || i < d))
                continue;
            ++fixed;
            const int per = sys->mode == 1 ? 1 : o.dim;
            for (int k = 0; k < per; ++k)
                sys->slot_map[(size_t)slot_of(sys, o, i * nv + j, k)] = -1;
        }
    return fixed;
}

// Numbers the slots that are not fixed and sets up empty equations. A map of (-2, -1, -2) becomes
// (0, -1, 1). From here on the choice of fixed slots is frozen, because the sizes below depend on
// it.
int nk_lsq_begin(NK_LSQ* sys, int* err)
{
    *err = 0;
    if (!sys || sys->acc) {
        *err = 1;
        return -1;
    }
    int n = 0;
    for (int& s : sys->slot_map)
        if (s != -1)
            s = n++;
    sys->nvar = n;
    NK_LSQ_ACC* acc = new NK_LSQ_ACC();
    acc->width = sys->width;
    acc->n = n;
    // Leaves room for n exact conditions on top of the n variables; more than n could not be
    // independent.
    acc->cap = 2 * n;
    acc->active = n;
    acc->lower.resize((size_t)n);
    for (int q = 0; q < n; ++q)
        acc->lower[(size_t)q].assign((size_t)q + 1, 0.0);
    acc->rhs.assign((size_t)acc->cap * (size_t)acc->width, 0.0);
    acc->pos.assign((size_t)n, -1);
    acc->row_rhs.assign((size_t)acc->width, 0.0);
    sys->acc = acc;
    return 0;
}

// ---- rows ------------------------------------------------------------------------

static void add_coef(NK_LSQ* sys, const NK_LSQ_OB& o, int cp, int c, double a)
{
    if (a == 0.0)
        return;
    NK_LSQ_ACC* acc = sys->acc;
    const int s = slot_of(sys, o, cp, c);
    const int q = sys->slot_map[(size_t)s];
    // The coordinates are read while the row is built, so a fixed control point must already have
    // its final position at this time.
    if (q < 0) {
        // A fixed slot: its known term goes to the right-hand side.
        if (sys->mode == 1)
            nk_v_axmy(a, o.cps[(size_t)cp], acc->row_rhs.data(), o.dim);
        else
            acc->row_rhs[0] -= a * o.cps[(size_t)cp][c];
        return;
    }
    // Repeated contributions to one variable are merged into one entry. nk_lsq_commit relies on
    // this: with two entries a and b for the same variable its triangular loop would add a * b
    // once, where the square needs it twice.
    int& at = acc->pos[(size_t)q];
    if (at < 0) {
        at = (int)acc->var.size();
        acc->var.push_back(q);
        acc->coef.push_back(0.0);
    }
    acc->coef[(size_t)at] += a;
}

// Span of t among the knot positions 0 .. N of one direction (K[0] the
// knot of node0); t is wrapped for a closed direction and taken from the
// left for a negative order.
static int find_span(const NK_LSQ_OB& o, int dir, double* t, int order)
{
    const double* K = o.knots[dir].data() + (o.deg[dir] - 1);
    const int N = o.nspan[dir];
    double x = *t;
    if (o.closed[dir]) {
        const double per = K[N] - K[0];
        // A period of zero would make the loops below run forever. With knots from 0 to 4, t = 5.5
        // becomes 1.5.
        if (per > 0.0) {
            while (x < K[0])
                x += per;
            while (x > K[N])
                x -= per;
        }
    }
    double delta = 0.0;
    // Only the search uses the shifted value; *t receives the unshifted one. With knots 0, 1, 2, 3
    // and t = 1, order 0 gives span 1, while order -1 searches just below 1 and gives span 0.
    if (order < 0)
        delta = std::fabs(x) * 1e-10 + 10.0 * 1e-10;
    const double y = x - delta;
    *t = x;
    // A parameter outside the knot range of an open direction falls into the first or last span
    // instead of failing.
    if (y < K[1])
        return 0;
    if (y >= K[N - 1])
        return N - 1;
    // The search keeps K[lo] <= y < K[hi], which the two early returns have established.
    int lo = 1, hi = N - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (K[mid] <= y)
            lo = mid;
        else
            hi = mid;
    }
    while (lo + 1 < N && K[lo + 1] <= y)
        ++lo;
    return lo;
}

// Coefficients s * (basis derivative) of every affected control point into
// the current row, for coordinate c (mode 0) or the vector (mode 1);
// scale[c] multiplies per coordinate when given.
static int add_basis(NK_LSQ* sys, int obi, const double* par, const int* ord, double s, int c,
                     const double* scale)
{
    if (obi < 0 || obi >= sys->nob || !par)
        return 1;
    const NK_LSQ_OB& o = sys->obs[(size_t)obi];
    // The size of an order is the derivative order and its sign picks the side at a knot. A null
    // ord asks for the value itself.
    const int ko[2] = {ord ? ord[0] : 0, ord && o.ndir == 2 ? ord[1] : 0};
    double t[2] = {par[0], o.ndir == 2 ? par[1] : 0.0};
    int span[2] = {0, 0};
    std::vector<double> B[2];
    for (int d = 0; d < o.ndir; ++d) {
        span[d] = find_span(o, d, &t[d], ko[d]);
        B[d].assign((size_t)o.deg[d] + 1, 0.0);
    }
    const int mu = o.deg[0];
    const int du = std::abs(ko[0]), dv = std::abs(ko[1]);
    if (o.kind == 1) {
        // K points at the knot that starts the span. The basis functions that are non-zero there
        // belong to control points span to span + mu, so a cubic in span 2 touches points 2 to 5.
        const double* K = o.knots[0].data() + (mu - 1) + span[0];
        if (!o.rat) {
            nk_bs_basis_drv(K, mu, t[0], B[0].data(), du);
        } else {
            // A rational derivative is built from the lower orders as well, so the tables hold
            // orders 0 to du, though only the last is used.
            std::vector<std::vector<double>> N((size_t)du + 1, std::vector<double>((size_t)mu + 1)),
                R = N;
            std::vector<double*> Np, Rp;
            for (int k = 0; k <= du; ++k) {
                Np.push_back(N[(size_t)k].data());
                Rp.push_back(R[(size_t)k].data());
            }
            std::vector<double> w((size_t)mu + 1);
            // The weight follows the coordinates at index dim. It is read as a known number and is
            // not a variable of the system.
            for (int i = 0; i <= mu; ++i)
                w[(size_t)i] = o.cps[(size_t)(span[0] + i)][o.dim];
            nk_bs_basis_drvs(K, mu, t[0], Np.data(), du);
            nk_bs_rat_basis_drvs(mu, Np.data(), du, w.data(), Rp.data());
            B[0] = R[(size_t)du];
        }
        for (int i = 0; i <= mu; ++i) {
            const double a = s * B[0][(size_t)i];
            // With scale, one row couples all coordinates of a point, which is how nk_lsq_add_dot
            // gets a dot product.
            if (scale)
                for (int cc = 0; cc < o.dim; ++cc)
                    add_coef(sys, o, span[0] + i, cc, a * scale[cc]);
            else
                add_coef(sys, o, span[0] + i, c, a);
        }
        return 0;
    }
    const int mv = o.deg[1];
    const double* Ku = o.knots[0].data() + (mu - 1) + span[0];
    const double* Kv = o.knots[1].data() + (mv - 1) + span[1];
    std::vector<std::vector<double>> T((size_t)mu + 1, std::vector<double>((size_t)mv + 1));
    if (!o.rat) {
        nk_bs_basis_drv(Ku, mu, t[0], B[0].data(), du);
        nk_bs_basis_drv(Kv, mv, t[1], B[1].data(), dv);
        for (int i = 0; i <= mu; ++i)
            for (int j = 0; j <= mv; ++j)
                T[(size_t)i][(size_t)j] = B[0][(size_t)i] * B[1][(size_t)j];
    } else {
        std::vector<std::vector<double>> W = T;
        std::vector<double*> Wp, Tp;
        for (int i = 0; i <= mu; ++i) {
            for (int j = 0; j <= mv; ++j)
                W[(size_t)i][(size_t)j] =
                    o.cps[(size_t)((span[0] + i) * o.ncp[1] + span[1] + j)][o.dim];
            Wp.push_back(W[(size_t)i].data());
            Tp.push_back(T[(size_t)i].data());
        }
        // This failure comes before any coefficient is added, so the current row is left as it
        // was.
        if (nk_srf_rat_basis_tab(Ku, Kv, Wp.data(), mu, mv, t[0], t[1], Tp.data(), du, dv) != 0)
            return 1;
    }
    for (int i = 0; i <= mu; ++i)
        for (int j = 0; j <= mv; ++j) {
            const double a = s * T[(size_t)i][(size_t)j];
            const int cp = (span[0] + i) * o.ncp[1] + span[1] + j;
            if (scale)
                for (int cc = 0; cc < o.dim; ++cc)
                    add_coef(sys, o, cp, cc, a * scale[cc]);
            else
                add_coef(sys, o, cp, c, a);
        }
    return 0;
}

// Drops the small entries of the current row: -1 when nothing is left (err
// 1 or 2), else the number kept. The position map is reset either way.
static int tidy_row(NK_LSQ_ACC* acc, int* err)
{
    // Must come before the compaction, because a dropped variable would otherwise keep its old
    // position in pos.
    for (int q : acc->var)
        acc->pos[(size_t)q] = -1;
    double A = 0.0, R = 0.0;
    for (double a : acc->coef)
        A += std::fabs(a);
    for (double r : acc->row_rhs)
        R += std::fabs(r);
    const double eps = nk_tol.eps;
    // The cut is relative to the sizes of the coefficients and the right-hand side, with a tiny
    // absolute part for a row of zeros.
    const double cut = 1000.0 * eps * (eps + A + R);
    size_t k = 0;
    for (size_t i = 0; i < acc->var.size(); ++i)
        if (std::fabs(acc->coef[i]) > cut) {
            acc->var[k] = acc->var[i];
            acc->coef[k] = acc->coef[i];
            ++k;
        }
    acc->var.resize(k);
    acc->coef.resize(k);
    // With no coefficient left, a right-hand side above eps means a condition that cannot be met,
    // err 2; otherwise the row says nothing, err 1.
    if (k == 0) {
        *err = R > eps ? 2 : 1;
        return -1;
    }
    return (int)k;
}

// pos is not reset here. A row that has entries must go through tidy_row first, as nk_lsq_commit
// and nk_lsq_constrain do.
static void clear_row(NK_LSQ_ACC* acc)
{
    acc->var.clear();
    acc->coef.clear();
    std::fill(acc->row_rhs.begin(), acc->row_rhs.end(), 0.0);
}

// Folds w times the squared error of the current row into the normal equations, then empties the
// row even on failure. For the row 3x = 6 with w = 1, g is 6, so 18 is added to the matrix and 36
// to the right-hand side, which gives x = 2.
int nk_lsq_commit(NK_LSQ* sys, double w, int* err)
{
    *err = 0;
    if (!sys || !sys->acc) {
        *err = 4;
        return -1;
    }
    NK_LSQ_ACC* acc = sys->acc;
    const int k = tidy_row(acc, err);
    if (k > 0) {
        if (k > idx_cap) {
            // The new buffer is obtained before the old one is released, so a failed allocation
            // leaves idx_buf and idx_cap valid.
            int* grown = (int*)nk_mem_alloc(sizeof(int) * (size_t)k);
            if (!grown) {
                *err = 5;
                clear_row(acc);
                return -1;
            }
            nk_mem_free((void**)&idx_buf, sizeof(int) * (size_t)idx_cap);
            idx_buf = grown;
            idx_cap = k;
        }
        nk_sort_idx_int(acc->var.data(), idx_buf, k);
        const int width = acc->width;
        for (int a = 0; a < k; ++a) {
            const int ia = idx_buf[a];
            const int q = acc->var[(size_t)ia];
            const double g = 2.0 * w * acc->coef[(size_t)ia];
            std::vector<double>& row = acc->lower[(size_t)q];
            // The variables are visited in ascending order, so the column never exceeds q and
            // stays inside the q + 1 numbers stored for that row.
            for (int b = 0; b <= a; ++b) {
                const int ib = idx_buf[b];
                row[(size_t)acc->var[(size_t)ib]] += g * acc->coef[(size_t)ib];
            }
            nk_v_axpy(g, acc->row_rhs.data(), &acc->rhs[(size_t)q * (size_t)width], width);
        }
    }
    clear_row(acc);
    return *err ? -1 : 0;
}

// Closes the current row as an exact condition, which gets the next number after the variables and
// carries no weight. err 3 means there is no room for another one; the row is emptied in that case
// too.
int nk_lsq_constrain(NK_LSQ* sys, int* err)
{
    *err = 0;
    if (!sys || !sys->acc) {
        *err = 4;
        return -1;
    }
    NK_LSQ_ACC* acc = sys->acc;
    const int k = tidy_row(acc, err);
    if (k > 0) {
        if (acc->active >= acc->cap) {
            *err = 3;
        } else {
            const int d = acc->active++;
            std::vector<std::pair<int, double>> row;
            for (int i = 0; i < k; ++i)
                row.push_back({acc->var[(size_t)i], acc->coef[(size_t)i]});
            std::sort(row.begin(), row.end());
            acc->exact.push_back(row);
            nk_v_copy(acc->row_rhs.data(), &acc->rhs[(size_t)d * (size_t)acc->width], acc->width);
        }
    }
    clear_row(acc);
    return *err ? -1 : 0;
}

// One point condition: per coordinate in mode 0, one vector row in mode 1.
static int point_rows(NK_LSQ* sys, double s, const double* P, int obi, const double* par,
                      const int* ord, double w, bool exact, int* err)
{
    *err = 0;
    if (!sys || !sys->acc || !P || obi < 0 || obi >= sys->nob) {
        *err = 4;
        return -1;
    }
    NK_LSQ_ACC* acc = sys->acc;
    const int dim = sys->obs[(size_t)obi].dim;
    // Mode 1 needs a single row because its right-hand side takes the whole vector P at once.
    const int rows = sys->mode == 1 ? 1 : dim;
    int worst = 0;
    for (int c = 0; c < rows; ++c) {
        clear_row(acc);
        if (sys->mode == 1)
            nk_v_copy(P, acc->row_rhs.data(), dim);
        else
            acc->row_rhs[0] = P[c];
        // s multiplies the basis side only, so the condition reads s times the point or derivative
        // equals P.
        if (add_basis(sys, obi, par, ord, s, c, nullptr) != 0) {
            clear_row(acc);
            *err = 4;
            return -1;
        }
        int e = 0;
        if (exact)
            nk_lsq_constrain(sys, &e);
        else
            nk_lsq_commit(sys, w, &e);
        // One coordinate's failure does not stop the others, so rows may have been added even when
        // the result is -1. The highest code is reported.
        worst = std::max(worst, e);
    }
    *err = worst;
    return worst ? -1 : 0;
}

int nk_lsq_add_pt(NK_LSQ* sys, double s, const double* P, int obi, const double* par,
                  const int* ord, double w, int* err)
{
    return point_rows(sys, s, P, obi, par, ord, w, false, err);
}

int nk_lsq_add_pt0(NK_LSQ* sys, const double* P, int obi, const double* par, double w, int* err)
{
    const int ord[2] = {0, 0};
    return point_rows(sys, 1.0, P, obi, par, ord, w, false, err);
}

int nk_lsq_fix_pt(NK_LSQ* sys, double s, const double* P, int obi, const double* par,
                  const int* ord, int* err)
{
    // The weight 0.0 is not used on the exact path.
    return point_rows(sys, s, P, obi, par, ord, 0.0, true, err);
}

// Adds s times the dot product of V and a point or derivative to the current row, and leaves the
// row open. Several calls may build one condition, such as s = 1 and s = -1 on two curves to match
// their components along V. The row takes effect when nk_lsq_commit or nk_lsq_constrain closes it.
// Mode 0 is required, since mode 1 has no separate coordinates.
int nk_lsq_add_dot(NK_LSQ* sys, double s, const double* V, int obi, const double* par,
                   const int* ord, int* err)
{
    *err = 0;
    if (!sys || !sys->acc || !V || sys->mode != 0) {
        *err = 4;
        return -1;
    }
    if (add_basis(sys, obi, par, ord, s, 0, V) != 0) {
        *err = 4;
        return -1;
    }
    return 0;
}

// ---- solving ---------------------------------------------------------------------

namespace {
// A row of the elimination: dense values over [lead, lead + v.size()).
struct ElimRow {
    // v[0] is the entry in column lead. An empty v marks a row with nothing left to eliminate, and
    // r is its right-hand side.
    int lead;
    std::vector<double> v;
    std::vector<double> r;
};
}  // namespace

// Gaussian elimination with partial pivoting over rows kept dense from
// their first non-zero column on: a banded system stays in its band and
// bordering rows fill only as far as they must. 1 singular, else 0.
static int sparse_solve(std::vector<ElimRow>& rows, int N, int width, std::vector<double>& x)
{
    double scale = 0.0;
    for (const ElimRow& row : rows)
        for (double a : row.v)
            scale = std::max(scale, std::fabs(a));
    // A system without variables or with only zeros is reported as singular.
    if (!(scale > 0.0))
        return 1;
    const double tiny = 1e-13 * scale;
    // Rows are filed by their first column, so the candidates for pivot c are found without
    // searching the others.
    std::vector<std::vector<int>> bucket((size_t)N);
    for (int i = 0; i < (int)rows.size(); ++i)
        if (!rows[(size_t)i].v.empty())
            bucket[(size_t)rows[(size_t)i].lead].push_back(i);
    std::vector<int> piv((size_t)N, -1);
    for (int c = 0; c < N; ++c) {
        std::vector<int>& cand = bucket[(size_t)c];
        int best = -1;
        double big = 0.0;
        for (int i : cand)
            if (std::fabs(rows[(size_t)i].v[0]) > big) {
                big = std::fabs(rows[(size_t)i].v[0]);
                best = i;
            }
        if (best < 0 || !(big > tiny))
            return 1;
        piv[(size_t)c] = best;
        const ElimRow& p = rows[(size_t)best];
        for (int i : cand) {
            if (i == best)
                continue;
            ElimRow& r = rows[(size_t)i];
            const double f = r.v[0] / p.v[0];
            // A shorter row is widened to the pivot row's end, and this is the only place where
            // fill arises.
            if (r.v.size() < p.v.size())
                r.v.resize(p.v.size(), 0.0);
            for (size_t j = 1; j < p.v.size(); ++j)
                r.v[j] -= f * p.v[j];
            for (int k = 0; k < width; ++k)
                r.r[(size_t)k] -= f * p.r[(size_t)k];
            // Leading zeros are stripped so that v[0] is non-zero again. Pivot (2, 4, 1) against
            // row (1, 2, 3) leaves (0, 2.5) behind the cancelled entry, so lead moves on by 2. It
            // moves by at least 1, so the push below never touches the bucket being walked.
            size_t z = 1;
            while (z < r.v.size() && r.v[z] == 0.0)
                ++z;
            if (z >= r.v.size()) {
                // There are as many rows as columns, so losing one leaves some column without a
                // pivot and the singular return follows there.
                r.v.clear();  // a dependent row
                continue;
            }
            r.v.erase(r.v.begin(), r.v.begin() + (long)z);
            r.lead += (int)z;
            bucket[(size_t)r.lead].push_back(i);
        }
        std::vector<int>().swap(cand);
    }
    x.assign((size_t)N * (size_t)width, 0.0);
    // Entry j of the pivot row belongs to column c + j, whose solution is already known because
    // the columns run backwards.
    for (int c = N - 1; c >= 0; --c) {
        const ElimRow& p = rows[(size_t)piv[(size_t)c]];
        for (int k = 0; k < width; ++k) {
            double s = p.r[(size_t)k];
            for (size_t j = 1; j < p.v.size(); ++j)
                s -= p.v[j] * x[(size_t)(c + (int)j) * (size_t)width + (size_t)k];
            x[(size_t)c * (size_t)width + (size_t)k] = s / p.v[0];
        }
    }
    return 0;
}

// Works on copies of the collected equations and writes no control point until the elimination has
// succeeded, so a singular system, err 1, leaves the objects unchanged.
int nk_lsq_solve(NK_LSQ* sys, int* err)
{
    *err = 0;
    if (!sys || !sys->acc) {
        *err = 1;
        return -1;
    }
    NK_LSQ_ACC* acc = sys->acc;
    const int n = acc->n, N = acc->active, width = acc->width;
    // The symmetric matrix from the lower triangle, bordered by the exact
    // conditions' rows and columns (zero diagonal there).
    std::vector<std::vector<std::pair<int, double>>> full((size_t)N);
    for (int q = 0; q < n; ++q)
        for (int p = 0; p <= q; ++p) {
            const double a = acc->lower[(size_t)q][(size_t)p];
            if (a == 0.0)
                continue;
            full[(size_t)q].push_back({p, a});
            if (p != q)
                full[(size_t)p].push_back({q, a});
        }
    for (int d = n; d < N; ++d)
        for (const auto& e : acc->exact[(size_t)(d - n)]) {
            full[(size_t)d].push_back({e.first, e.second});
            // The mirrored entry lets the multiplier of an exact condition act on the equations of
            // the variables. Without it the matrix would not describe a constrained minimum.
            full[(size_t)e.first].push_back({d, e.second});
        }
    std::vector<ElimRow> rows((size_t)N);
    for (int i = 0; i < N; ++i) {
        auto& f = full[(size_t)i];
        ElimRow& r = rows[(size_t)i];
        r.r.assign(&acc->rhs[(size_t)i * (size_t)width], &acc->rhs[(size_t)i * (size_t)width] + width);
        // A variable that no condition mentions has no entries. Its v stays empty, it never
        // becomes a pivot candidate, and the solve ends as singular.
        if (f.empty()) {
            r.lead = 0;
            continue;
        }
        std::sort(f.begin(), f.end());
        r.lead = f.front().first;
        r.v.assign((size_t)(f.back().first - r.lead + 1), 0.0);
        for (const auto& e : f)
            r.v[(size_t)(e.first - r.lead)] += e.second;
        std::vector<std::pair<int, double>>().swap(f);
    }
    std::vector<double> x;
    if (sparse_solve(rows, N, width, x) != 0) {
        *err = 1;
        return -1;
    }
    // The solution into the free slots; the multipliers of the exact
    // conditions are dropped.
    for (const NK_LSQ_OB& o : sys->obs)
        for (int s = 0; s < o.nslots; ++s) {
            const int q = sys->slot_map[(size_t)(o.first_slot + s)];
            if (q < 0)
                continue;
            // Only the dim coordinates are replaced, so the weight of a rational control point
            // stays as it is.
            if (sys->mode == 1)
                nk_v_copy(&x[(size_t)q * (size_t)width], o.cps[(size_t)s], o.dim);
            else
                o.cps[(size_t)(s / o.dim)][s % o.dim] = x[(size_t)q];
        }
    // The boxes are set after the loop above, when all control points have their new coordinates.
    for (const NK_LSQ_OB& o : sys->obs) {
        if (o.kind == 1)
            nk_set_bs_box((NK_SPLINE*)o.ob);
        else
            nk_set_sbox((NK_SURFACE*)o.ob);
    }
    return 0;
}

// The index buffer is released even when sys is null. The zero capacity makes the next
// nk_lsq_commit of any remaining system allocate a new one. The control points belong to the
// objects and are not freed. Unlike in the other functions, err may be null.
int nk_lsq_free(NK_LSQ** sys, int* err)
{
    if (err)
        *err = 0;
    nk_mem_free((void**)&idx_buf, sizeof(int) * (size_t)idx_cap);
    idx_cap = 0;
    if (!sys || !*sys)
        return 0;
    delete (*sys)->acc;
    delete *sys;
    *sys = nullptr;
    return 0;
}

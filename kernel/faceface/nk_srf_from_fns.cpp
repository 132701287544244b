// nk_srf_from_fns: a bicubic surface approximating one known only through
// callbacks (point, first partials, twist). The points of a rectangular
// grid of parameter lines are interpolated with the cross-boundary
// derivatives and corner twists as Hermite data; after each fit new lines
// halfway between knot lines are sampled, and lines through failing
// samples become knot lines of the next fit. The grid is file-level: one
// surface at a time.
#include "kernel/faceface/nk_ff_math.h"

#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <vector>

// A crossing of a column (u = const) and a row (v = const) of the grid.
struct NK_SGRID_NODE {
    NK_SGRID_NODE *un, *up, *vn, *vp;      // neighbours in the full grid
    NK_SGRID_NODE *aun, *aup, *avn, *avp;  // next active nodes along row and column
    double* Pw;                            // points at pt
    double pt[3];                          // the point callback's value
    NK_SGRID_LINE* col;                    // shared by the column's nodes
    NK_SGRID_LINE* row;                    // shared by the row's nodes
    int32_t status;  // 4 new or failed, 3 to test, 2 accepted, 1 knot-grid point
};

// A column (derivatives by v at vmin and vmax) or a row (by u at umin and
// umax), with its parameter; cp[] are chained across the active lines.
struct NK_SGRID_LINE {
    NK_CPOINT cp[3];  // Pw: d0, d1, t
    double d0[3];
    double d1[3];
    double t;
    int32_t active;  // 0 at creation, never cleared
};

namespace {

// The work state of the running fit.
struct SgridState {
    NK_SRF_PT_FN fpt = nullptr;
    NK_SRF_PT_FN fdu = nullptr;
    NK_SRF_PT_FN fdv = nullptr;
    NK_SRF_TW_FN ftw = nullptr;
    void* data = nullptr;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    NK_SGRID_NODE* head = nullptr;
    int bad = 0;  // a callback gave a value that is not finite
};
SgridState g;

bool finite3(const double* P)
{
    return std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2]);
}

void call(NK_SRF_PT_FN f, double u, double v, double* out)
{
    out[0] = out[1] = out[2] = 0;
    f(u, v, g.data, out);
    if (!finite3(out))
        g.bad = 1;
}

}  // namespace

NK_SGRID_NODE* nk_sgrid_node_new(double u, double v)
{
    NK_SGRID_NODE* nd = new NK_SGRID_NODE();
    nd->Pw = nd->pt;
    call(g.fpt, u, v, nd->pt);
    return nd;
}

static NK_SGRID_LINE* line_new(double t)
{
    NK_SGRID_LINE* ln = new NK_SGRID_LINE();
    ln->t = t;
    ln->cp[0].Pw = ln->d0;
    ln->cp[1].Pw = ln->d1;
    ln->cp[2].Pw = &ln->t;
    return ln;
}

NK_SGRID_LINE* nk_sgrid_uline_new(double u)
{
    NK_SGRID_LINE* ln = line_new(u);
    call(g.fdv, u, g.vmin, ln->d0);
    call(g.fdv, u, g.vmax, ln->d1);
    return ln;
}

NK_SGRID_LINE* nk_sgrid_vline_new(double v)
{
    NK_SGRID_LINE* ln = line_new(v);
    call(g.fdu, g.umin, v, ln->d0);
    call(g.fdu, g.umax, v, ln->d1);
    return ln;
}

void nk_sgrid_add_u(double u, int status)
{
    if (!g.head) {
        g.head = nk_sgrid_node_new(u, g.vmin);
        g.head->col = nk_sgrid_uline_new(u);
        g.head->row = nk_sgrid_vline_new(g.vmin);
        g.head->status = status;
        return;
    }
    NK_SGRID_NODE* at = g.head;
    while (at->un && u > at->un->col->t)
        at = at->un;
    NK_SGRID_LINE* col = nk_sgrid_uline_new(u);
    NK_SGRID_NODE* above = nullptr;
    for (NK_SGRID_NODE* r = at; r; r = r->vn) {
        NK_SGRID_NODE* nd = nk_sgrid_node_new(u, r->row->t);
        nd->col = col;
        nd->row = r->row;
        nd->status = status;
        nd->up = r;
        nd->un = r->un;
        if (r->un)
            r->un->up = nd;
        r->un = nd;
        nd->vp = above;
        if (above)
            above->vn = nd;
        above = nd;
    }
}

void nk_sgrid_add_v(double v, int status)
{
    if (!g.head)
        return;
    NK_SGRID_NODE* at = g.head;
    while (at->vn && v > at->vn->row->t)
        at = at->vn;
    NK_SGRID_LINE* row = nk_sgrid_vline_new(v);
    NK_SGRID_NODE* left = nullptr;
    for (NK_SGRID_NODE* c = at; c; c = c->un) {
        NK_SGRID_NODE* nd = nk_sgrid_node_new(c->col->t, v);
        nd->col = c->col;
        nd->row = row;
        nd->status = status;
        nd->vp = c;
        nd->vn = c->vn;
        if (c->vn)
            c->vn->vp = nd;
        c->vn = nd;
        nd->up = left;
        if (left)
            left->un = nd;
        left = nd;
    }
}

void nk_sgrid_activate()
{
    for (NK_SGRID_NODE* r = g.head; r; r = r->vn)
        for (NK_SGRID_NODE* nd = r; nd; nd = nd->un) {
            if (nd->status != 4)
                continue;
            const bool along_v = (nd->vn && nd->vn->status == 4) || (nd->vp && nd->vp->status == 4);
            const bool along_u = (nd->un && nd->un->status == 4) || (nd->up && nd->up->status == 4);
            if (along_v)
                nd->col->active = 1;
            if (along_u)
                nd->row->active = 1;
            if (!along_v && !along_u)
                nd->col->active = nd->row->active = 1;
        }
    for (NK_SGRID_NODE* r = g.head; r; r = r->vn)
        for (NK_SGRID_NODE* nd = r; nd; nd = nd->un) {
            if (nd->col->active && nd->row->active)
                nd->status = 1;
            else if (nd->status == 4)
                nd->status = 3;
        }
}

// Chains the cp[0 .. 2] of the active lines met along a row (along_u) or a
// column.
static void chain_lines(bool along_u)
{
    NK_SGRID_LINE* prev = nullptr;
    for (NK_SGRID_NODE* nd = g.head; nd; nd = along_u ? nd->un : nd->vn) {
        NK_SGRID_LINE* ln = along_u ? nd->col : nd->row;
        for (int i = 0; i < 3; ++i)
            ln->cp[i].next = ln->cp[i].prev = nullptr;
        if (!ln->active)
            continue;
        if (prev)
            for (int i = 0; i < 3; ++i) {
                prev->cp[i].next = &ln->cp[i];
                ln->cp[i].prev = &prev->cp[i];
            }
        prev = ln;
    }
}

void nk_sgrid_link()
{
    for (NK_SGRID_NODE* r = g.head; r; r = r->vn)
        for (NK_SGRID_NODE* nd = r; nd; nd = nd->un) {
            NK_SGRID_NODE* a = nd->un;
            while (a && !a->col->active)
                a = a->un;
            nd->aun = a;
            a = nd->up;
            while (a && !a->col->active)
                a = a->up;
            nd->aup = a;
            a = nd->vn;
            while (a && !a->row->active)
                a = a->vn;
            nd->avn = a;
            a = nd->vp;
            while (a && !a->row->active)
                a = a->vp;
            nd->avp = a;
        }
    chain_lines(true);
    chain_lines(false);
}

void nk_sgrid_refine()
{
    // Midpoints are gathered first: inserting while walking would meet the
    // new lines.
    std::vector<double> us, vs;
    for (NK_SGRID_NODE* nd = g.head; nd && nd->un; nd = nd->un)
        if (nd->col->active && nd->un->col->active)
            us.push_back(0.5 * (nd->col->t + nd->un->col->t));
    for (NK_SGRID_NODE* nd = g.head; nd && nd->vn; nd = nd->vn)
        if (nd->row->active && nd->vn->row->active)
            vs.push_back(0.5 * (nd->row->t + nd->vn->row->t));
    for (double u : us)
        nk_sgrid_add_u(u, 3);
    for (double v : vs)
        nk_sgrid_add_v(v, 3);
}

int nk_sgrid_test(NK_SURFACE* srf, double tol)
{
    int failed = 0;
    for (NK_SGRID_NODE* r = g.head; r; r = r->vn)
        for (NK_SGRID_NODE* nd = r; nd; nd = nd->un) {
            if (nd->status != 3)
                continue;
            double P[3];
            if (nk_eval2_0(nd->col->t, nd->row->t, srf, P) >= 0 &&
                nk_v_dist_sq(P, nd->pt, 3) <= tol * tol) {
                nd->status = 2;
            } else {
                nd->status = 4;
                failed = 1;
            }
        }
    return failed;
}

void nk_sgrid_free()
{
    // Line records are shared along their lines: the first row frees the
    // columns', the first column the rows'.
    for (NK_SGRID_NODE* nd = g.head; nd; nd = nd->un)
        delete nd->col;
    for (NK_SGRID_NODE* nd = g.head; nd; nd = nd->vn)
        delete nd->row;
    NK_SGRID_NODE* r = g.head;
    while (r) {
        NK_SGRID_NODE* below = r->vn;
        NK_SGRID_NODE* nd = r;
        while (nd) {
            NK_SGRID_NODE* next = nd->un;
            delete nd;
            nd = next;
        }
        r = below;
    }
    g.head = nullptr;
}

// ---- fitting ---------------------------------------------------------------------

int nk_bs_herm_interp(NK_SPLINE** bs, const double* params, int count, NK_CPOINT* points,
                      const double* d0, const double* d1, int dim, int* err)
{
    if (!bs || !params || count < 2 || !points || dim < 1) {
        if (err)
            *err = 1;
        return -1;
    }
    const int n = count - 1;
    bool made = false;
    if (!*bs) {
        *bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, 3, n, 0, 0, 1);
        if (!*bs) {
            if (err)
                *err = 1;
            return -1;
        }
        made = true;
    }
    NK_SPLINE* s = *bs;
    NK_NODE* nd = s->node0;
    for (int i = 0; i <= n && nd; ++i, nd = nd->next)
        *nd->t = params[i];
    const double* Q0 = points->Pw;
    NK_CPOINT* last = points;
    for (int i = 0; i < n; ++i)
        last = last->next;
    // The end control points from the end derivatives: P1 = Q0 + h0/3 d0
    // and Pn+1 = Qn - hn/3 d1 (code bits 1 and 2); a missing end derivative
    // leaves a natural end.
    const int code0 = d0 ? 2 : 3, code1 = d1 ? 2 : 3;
    std::vector<double> z((size_t)dim, 0.0);
    nk_bs_cub_ends(s, Q0, d0 ? d0 : z.data(), last->Pw, d1 ? d1 : z.data(),
                   (d0 ? 1 : 0) | (d1 ? 2 : 0));
    int e = 0;
    nk_bs_cub_solve(s, n - 1, points->next, code0, code1, &e);
    if (e) {
        if (made)
            nk_bs_free(bs);
        if (err)
            *err = e;
        return -1;
    }
    s->node = s->node0;
    return 0;
}

NK_CPOINT* nk_sgrid_row_pts(NK_SGRID_NODE* row, NK_CPOINT* chain, int count, int dim)
{
    (void)dim;
    // A chain of count records is made when none is passed; its Pw point at
    // the row's points.
    if (!chain) {
        std::vector<NK_CPOINT*> recs((size_t)count);
        for (int i = 0; i < count; ++i)
            recs[(size_t)i] = new NK_CPOINT();
        for (int i = 0; i < count; ++i) {
            recs[(size_t)i]->next = i + 1 < count ? recs[(size_t)i + 1] : nullptr;
            recs[(size_t)i]->prev = i > 0 ? recs[(size_t)i - 1] : nullptr;
        }
        chain = recs[0];
    }
    NK_CPOINT* c = chain;
    for (NK_SGRID_NODE* nd = row; nd && c; nd = nd->aun, c = c->next)
        c->Pw = nd->Pw;
    return chain;
}

static void free_chain(NK_CPOINT* c)
{
    while (c) {
        NK_CPOINT* next = c->next;
        delete c;
        c = next;
    }
}

NK_CPOINT* nk_sgrid_col_pts(NK_SPLINE** rows, NK_CPOINT* chain, int count, int k)
{
    NK_CPOINT* c = chain;
    for (int i = 0; i < count && c; ++i, c = c->next) {
        NK_NODE* nd = rows[i]->node0;
        for (int j = 0; j < k && nd; ++j)
            nd = nd->next;
        c->Pw = nd ? nd->Pw : nullptr;
    }
    return chain;
}

void nk_srf_set_col(NK_SPLINE* bs, NK_SNODE* snode)
{
    const int len = bs->dim + (bs->rat ? 1 : 0);
    NK_SNODE* s = snode;
    for (NK_NODE* nd = bs->node0; nd && nd->Pw && s; nd = nd->next, s = s->vnext)
        for (int i = 0; i < len; ++i)
            s->Pw[i] = nd->Pw[i];
}

NK_SURFACE* nk_sgrid_srf(NK_SGRID_NODE* head, NK_SGRID_LINE* row0, NK_SGRID_LINE* col0,
                         const double* tw00, const double* tw10, const double* tw01,
                         const double* tw11, NK_CPOINT* uchain, NK_CPOINT* vchain, int dim,
                         int* err)
{
    std::vector<double> us, vs;
    for (NK_CPOINT* c = uchain; c; c = c->next)
        us.push_back(*c->Pw);
    for (NK_CPOINT* c = vchain; c; c = c->next)
        vs.push_back(*c->Pw);
    const int nu = (int)us.size(), nv = (int)vs.size();
    (void)col0;
    std::vector<NK_SPLINE*> rows((size_t)nv, nullptr);
    NK_SPLINE *bot = nullptr, *topc = nullptr, *colk = nullptr;
    NK_SURFACE* srf = nullptr;
    NK_CPOINT* chain = nullptr;
    auto cleanup = [&]() {
        for (NK_SPLINE*& r : rows)
            nk_bs_free(&r);
        nk_bs_free(&bot);
        nk_bs_free(&topc);
        nk_bs_free(&colk);
        free_chain(chain);
    };
    // The first active row's nodes: the head's row is always active (vmin).
    (void)row0;
    NK_SGRID_NODE* rnode = head;
    for (int j = 0; j < nv; ++j, rnode = rnode ? rnode->avn : nullptr) {
        NK_SGRID_LINE* rline = rnode ? rnode->row : nullptr;
        if (!rnode || !rline) {
            *err = 1;
            cleanup();
            return nullptr;
        }
        chain = nk_sgrid_row_pts(rnode, chain, nu, dim);
        if (nk_bs_herm_interp(&rows[(size_t)j], us.data(), nu, chain, rline->d0, rline->d1, dim,
                              err) != 0) {
            cleanup();
            return nullptr;
        }
        if (j == 0 || j == nv - 1) {
            // The twist curves: the columns' v-derivatives at the side, with
            // the corner twists at its ends.
            NK_CPOINT* cc = chain;
            int i = 0;
            for (NK_SGRID_NODE* nd = rnode; nd && cc; nd = nd->aun, cc = cc->next, ++i)
                cc->Pw = j == 0 ? nd->col->d0 : nd->col->d1;
            NK_SPLINE** tc = j == 0 ? &bot : &topc;
            if (nk_bs_herm_interp(tc, us.data(), nu, chain, j == 0 ? tw00 : tw01,
                                  j == 0 ? tw10 : tw11, dim, err) != 0) {
                cleanup();
                return nullptr;
            }
        }
    }
    free_chain(chain);
    chain = nullptr;
    // Columns of control points: the k-th control points of the row curves
    // interpolated in v, the twist curves' k-th points as end derivatives.
    std::vector<NK_CPOINT> col((size_t)nv);
    for (int j = 0; j < nv; ++j) {
        col[(size_t)j].next = j + 1 < nv ? &col[(size_t)j + 1] : nullptr;
        col[(size_t)j].prev = j > 0 ? &col[(size_t)j - 1] : nullptr;
    }
    NK_SNODE* scol = nullptr;
    for (int k = 0; k < nu + 2; ++k) {
        nk_sgrid_col_pts(rows.data(), col.data(), nv, k);
        NK_NODE* b = bot->node0;
        NK_NODE* t = topc->node0;
        for (int i = 0; i < k; ++i)
            b = b->next, t = t->next;
        if (nk_bs_herm_interp(&colk, vs.data(), nv, col.data(), b->Pw, t->Pw, dim, err) != 0) {
            nk_free_srf(&srf);
            cleanup();
            return nullptr;
        }
        if (k == 0) {
            srf = nk_bld_srf_knots(dim, rows[0], colk);
            if (!srf) {
                nk_err_hook(4283, 1, 904, 2, err);
                cleanup();
                return nullptr;
            }
            scol = srf->node0;
        }
        nk_srf_set_col(colk, scol);
        scol = scol->unext;
    }
    cleanup();
    return srf;
}

// ---- the driver ------------------------------------------------------------------

NK_SURFACE* nk_srf_from_fns(NK_SRF_PT_FN fpt, NK_SRF_PT_FN fdu, NK_SRF_PT_FN fdv,
                            NK_SRF_TW_FN ftw, NK_CPOINT* ulist, NK_CPOINT* vlist, void* data,
                            double tol, int maxpass, int* npass, int* err)
{
    int e = 0, np = 0;
    int* ep = err ? err : &e;
    int* npp = npass ? npass : &np;
    *ep = 0;
    *npp = 0;
    // Parameter lists: at least two finite values each, strictly increasing.
    auto list_ok = [](NK_CPOINT* c) {
        int n = 0;
        double last = 0;
        for (; c; c = c->next, ++n) {
            if (!c->Pw || !std::isfinite(*c->Pw) || (n > 0 && !(*c->Pw > last)))
                return false;
            last = *c->Pw;
        }
        return n >= 2;
    };
    if (!fpt || !fdu || !fdv || !ftw || !list_ok(ulist) || !list_ok(vlist)) {
        *ep = -2;
        return nullptr;
    }
    g = SgridState();
    g.fpt = fpt, g.fdu = fdu, g.fdv = fdv, g.ftw = ftw, g.data = data;
    g.umin = *ulist->Pw, g.vmin = *vlist->Pw;
    for (NK_CPOINT* c = ulist; c; c = c->next)
        g.umax = *c->Pw;
    for (NK_CPOINT* c = vlist; c; c = c->next)
        g.vmax = *c->Pw;
    for (NK_CPOINT* c = ulist; c; c = c->next)
        nk_sgrid_add_u(*c->Pw, 4);
    for (NK_CPOINT* c = vlist->next; c; c = c->next)
        nk_sgrid_add_v(*c->Pw, 4);

    double tw[4][3];
    const double cu[4] = {g.umin, g.umax, g.umin, g.umax}, cv[4] = {g.vmin, g.vmin, g.vmax, g.vmax};
    for (int i = 0; i < 4; ++i) {
        tw[i][0] = tw[i][1] = tw[i][2] = 0;
        const int rc = ftw(cu[i], cv[i], data, tw[i]);
        if (rc != 0) {
            *ep = rc;
            nk_sgrid_free();
            return nullptr;
        }
        if (!finite3(tw[i]))
            g.bad = 1;
    }
    NK_SURFACE* srf = nullptr;
    int failed = 0;
    do {
        if (g.bad)
            break;
        nk_sgrid_activate();
        nk_sgrid_link();
        nk_free_srf(&srf);
        // The active parameter chains: cp[2] of the first active column and
        // row records (those through the head).
        srf = nk_sgrid_srf(g.head, g.head->row, g.head->col, tw[0], tw[1], tw[2], tw[3],
                           &g.head->col->cp[2], &g.head->row->cp[2], 3, ep);
        if (*ep) {
            nk_free_srf(&srf);
            nk_sgrid_free();
            return nullptr;
        }
        if (srf)
            nk_sgrid_refine();
        ++*npp;
        failed = srf ? nk_sgrid_test(srf, tol) : 0;
    } while (*npp <= maxpass && srf && failed && !g.bad);
    const int bad = g.bad;
    nk_sgrid_free();
    if (bad) {
        // A callback answered something that is not a number.
        nk_free_srf(&srf);
        *ep = -3;
        return nullptr;
    }
    if (srf) {
        nk_set_sbox(srf);
        nk_set_srf_form(srf);
    }
    return srf;
}

// ---- the fitting entry of the surface offset -------------------------------------

namespace {
NK_SRF_GRID_FN g_grid_fn = nullptr;
void* g_grid_data = nullptr;

// The twist is the (1, 1) entry of the caller's derivative grid.
int twist_from_grid(double u, double v, void* data, double* out)
{
    (void)data;
    NK_DRV_GRID5 rec;
    NK_DRV_NODE* grid = nk_init_drv_grid5(&rec);
    const int rc = g_grid_fn(u, v, g_grid_data, grid);
    if (rc != 0)
        return rc;
    nk_v_copy(rec.P[6 * 1 + 1], out, 3);
    return 0;
}
}  // namespace

NK_SURFACE* nk_srf_fit_cb(NK_SRF_PT_FN pt_fn, NK_SRF_PT_FN du_fn, NK_SRF_PT_FN dv_fn,
                          NK_SRF_GRID_FN grid_fn, NK_CPOINT* uknots, NK_CPOINT* vknots,
                          void* data, double tol, int nfit, int* aux, int* err)
{
    if (!grid_fn) {
        if (err)
            *err = -2;
        return nullptr;
    }
    g_grid_fn = grid_fn;
    g_grid_data = data;
    NK_SURFACE* srf = nk_srf_from_fns(pt_fn, du_fn, dv_fn, twist_from_grid, uknots, vknots,
                                      data, tol, nfit, aux, err);
    g_grid_fn = nullptr;
    g_grid_data = nullptr;
    return srf;
}

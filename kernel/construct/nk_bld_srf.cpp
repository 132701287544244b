// nk_bld_srf: the surface record's builders: the bare grid of control
// nodes (every other surface constructor starts from it), the grid with the
// knots of two splines, the one-patch Bezier surface on [0, 1] x [0, 1],
// the validated surface from plain arrays, and the freer.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_srf_grid.h"

#include <cmath>
#include <vector>

// Frees the nodes built so far (their points, no cells: none are set yet).
static void free_partial(std::vector<NK_SNODE*>& nodes, int nc)
{
    for (NK_SNODE*& nd : nodes) {
        if (!nd)
            continue;
        nk_mem_free((void**)&nd->Pw, (size_t)nc * sizeof(double));
        nk_mem_free((void**)&nd, sizeof(NK_SNODE));
    }
}

NK_SURFACE* nk_bld_srf(int dim, int stype, int mu, int mv, int nu, int nv, int ratu,
                       int ratv, int formu, int formv)
{
    // The grid needs one node left of node0 per degree above one: degree 0
    // or an empty span count has no layout.
    if (dim < 1 || mu < 1 || mv < 1 || nu < 1 || nv < 1)
        return nullptr;
    NK_SURFACE* srf = (NK_SURFACE*)nk_new(NK_SURFACE_ID);
    if (!srf)
        return nullptr;
    srf->dim = dim;
    srf->stype = stype;
    srf->mu = mu;
    srf->mv = mv;
    srf->nu = nu;
    srf->nv = nv;
    srf->ratu = ratu;
    srf->ratv = ratv;
    srf->formu = formu;
    srf->formv = formv;
    srf->poleu = srf->polev = 0;
    srf->sub = nullptr;
    srf->box = nk_bld_mmbox(dim);

    const int cols = nu + 2 * mu - 1, rows = nv + 2 * mv - 1;
    const int nc = dim + (ratu || ratv ? 1 : 0);
    std::vector<NK_SNODE*> nodes((size_t)cols * rows, nullptr);
    bool ok = srf->box != nullptr;
    // Row by row from the lower left; each node links to its left and lower
    // neighbours, which link back.
    for (int r = 0; ok && r < rows; ++r)
        for (int c = 0; ok && c < cols; ++c) {
            double* Pw = nullptr;
            if (c >= mu - 1 && r >= mv - 1) {
                Pw = (double*)nk_mem_alloc((size_t)nc * sizeof(double));
                ok = Pw != nullptr;
                if (!ok)
                    break;
            }
            NK_SNODE* left = c > 0 ? nodes[(size_t)r * cols + c - 1] : nullptr;
            NK_SNODE* below = r > 0 ? nodes[(size_t)(r - 1) * cols + c] : nullptr;
            NK_SNODE* nd = nk_bld_snode(nullptr, left, nullptr, below, Pw, nullptr, nullptr);
            if (!nd) {
                nk_mem_free((void**)&Pw, (size_t)nc * sizeof(double));
                ok = false;
                break;
            }
            nodes[(size_t)r * cols + c] = nd;
        }
    if (!ok) {
        free_partial(nodes, nc);
        nk_free_mmbox(&srf->box, dim);
        nk_mem_free((void**)&srf, sizeof(NK_SURFACE));
        return nullptr;
    }
    srf->node0 = nodes[(size_t)(mv - 1) * cols + (mu - 1)];
    srf->noden = nodes[(size_t)(mv - 1 + nv) * cols + (mu - 1 + nu)];
    srf->node = srf->node0;
    return srf;
}

NK_SURFACE* nk_bld_srf_bez(int dim, int stype, int mu, int mv, int ratu, int ratv,
                           int formu, int formv)
{
    NK_SURFACE* srf = nk_bld_srf(dim, stype, mu, mv, 1, 1, ratu, ratv, formu, formv);
    if (!srf)
        return nullptr;
    if (!nk_srf_unif_kn_u(srf) || !nk_srf_unif_kn_v(srf)) {
        nk_free_srf(&srf);
        return nullptr;
    }
    return srf;
}

int nk_free_srf(NK_SURFACE** srf)
{
    if (!srf)
        return 0;
    nk_free((void**)srf);
    *srf = nullptr;
    return 0;
}

// A new knot cell holding value; NULL when memory runs out.
static NK_KNOT* new_cell(double value)
{
    NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (cell)
        *cell = value;
    return cell;
}

static void put_cell(NK_SNODE* q, NK_KNOT* cell, bool along_u)
{
    if (along_u)
        q->u = cell;
    else
        q->v = cell;
}

// Knot cells along one direction of the grid from the corner node, taken
// from a spline's node list: a new cell wherever the spline starts a new
// one, the previous cell where the spline shares its cell.
static bool knots_from_bs(NK_SNODE* corner, const NK_SPLINE* bs, bool along_u)
{
    const NK_NODE* sn = bs->node0;
    for (int i = 0; i < bs->m - 1 && sn && sn->prev; ++i)
        sn = sn->prev;
    NK_KNOT* cell = nullptr;
    for (NK_SNODE* q = corner; q && sn; q = along_u ? q->unext : q->vnext, sn = sn->next) {
        if ((!cell || !sn->prev || sn->t != sn->prev->t) &&
            !(cell = new_cell(sn->t ? *sn->t : 0.0)))
            return false;
        put_cell(q, cell, along_u);
    }
    return true;
}

// Copies the bottom row's u cells up every column and the first column's v
// cells along every row.
static void spread_cells(NK_SNODE* corner)
{
    for (NK_SNODE* c = corner; c; c = c->unext)
        for (NK_SNODE* q = c->vnext; q; q = q->vnext)
            q->u = c->u;
    for (NK_SNODE* r = corner; r; r = r->vnext)
        for (NK_SNODE* q = r->unext; q; q = q->unext)
            q->v = r->v;
}

NK_SURFACE* nk_bld_srf_knots(int dim, NK_SPLINE* bsu, NK_SPLINE* bsv)
{
    if (!bsu || !bsv || !bsu->node0 || !bsv->node0)
        return nullptr;
    NK_SURFACE* srf = nk_bld_srf(dim, 0, bsu->m, bsv->m, bsu->n, bsv->n, bsu->rat, bsv->rat,
                                 bsu->form, bsv->form);
    if (!srf)
        return nullptr;
    NK_SNODE* corner = nk_srf_side_snode(srf, 0, 0);
    const bool ok = knots_from_bs(corner, bsu, true) && knots_from_bs(corner, bsv, false);
    if (!ok) {
        // The cells made so far sit on the bottom row and the first column,
        // where the class free looks for them.
        nk_free_srf(&srf);
        return nullptr;
    }
    spread_cells(corner);
    return srf;
}

// ---- the validated builder from arrays -------------------------------------

// Checks one direction's knot vector (n + 2m - 1 values): the domain longer
// than the knot tolerance, never decreasing, no run longer than m. Gives
// the direction's tolerance; false on a bad vector.
static bool knots_ok(const double* K, int m, int n, double* tol)
{
    *tol = nk_tol.knot;
    if (!K)
        return true;
    const double L = K[n + m - 1] - K[m - 1];
    if (!(L > nk_tol.knot))
        return false;
    if (L > 1.0)
        *tol = nk_tol.knot * L;
    double last = K[0];
    int run = 1;
    for (int k = 1; k < n + 2 * m - 1; ++k) {
        if (std::fabs(K[k] - last) > *tol) {
            if (K[k] < last)
                return false;
            last = K[k];
            run = 1;
        } else if (++run > m) {
            return false;
        }
    }
    return true;
}

// Cells along one direction from the grid corner: values from K or, without
// an array, 0 .. n clamped; a new cell where the value exceeds the previous
// one by more than tol.
static bool knots_from_arr(NK_SNODE* corner, const double* K, int m, int n, double tol,
                           bool along_u)
{
    double value = K ? K[0] : 0.0;
    NK_KNOT* cell = nullptr;
    int k = 0;
    for (NK_SNODE* q = corner; q; q = along_u ? q->unext : q->vnext, ++k) {
        if (k > 0) {
            const int col = k + 1 - m;  // columns are numbered from 1 - m
            const double next = K ? K[k] : (col >= 1 && col <= n ? value + 1.0 : value);
            if (next - value > tol)
                cell = nullptr;
            value = next;
        }
        if (!cell && !(cell = new_cell(value)))
            return false;
        put_cell(q, cell, along_u);
    }
    return true;
}

NK_SURFACE* nk_bld_srf_arr(int mu, int nu, const double* uknots, int mv, int nv,
                           const double* vknots, int pstride, int rstride, const double* points,
                           int dim, int rational, int* err)
{
    int dummy = 0;
    int& e = err ? *err : dummy;
    e = 0;
    double tolu = 0.0, tolv = 0.0;
    if (mu < 1)
        e = -1;
    else if (mv < 1)
        e = -4;
    else if (nu < 1)
        e = -2;
    else if (nv < 1)
        e = -5;
    else if (!knots_ok(uknots, mu, nu, &tolu))
        e = -3;
    else if (!knots_ok(vknots, mv, nv, &tolv))
        e = -6;
    else if (dim < 1)
        e = -7;
    if (e)
        return nullptr;
    const int r = rational ? -1 : 0;
    NK_SURFACE* srf = nk_bld_srf(dim, 0, mu, mv, nu, nv, r, r, 0, 0);
    NK_SNODE* corner = srf ? nk_srf_side_snode(srf, 0, 0) : nullptr;
    if (!srf || !knots_from_arr(corner, uknots, mu, nu, tolu, true) ||
        !knots_from_arr(corner, vknots, mv, nv, tolv, false)) {
        nk_free_srf(&srf);
        e = -7;
        return nullptr;
    }
    spread_cells(corner);

    const int len = dim + (rational ? 1 : 0);
    if (pstride < 1)
        pstride = len;
    if (rstride < 1)
        rstride = (mu + nu) * len;
    bool positive = true;
    int j = 0;
    for (NK_SNODE* row = srf->node0; row; row = row->vnext, ++j) {
        int i = 0;
        for (NK_SNODE* q = row; q; q = q->unext, ++i) {
            double* Pw = q->Pw;
            if (points) {
                const double* src = points + (size_t)j * rstride + (size_t)i * pstride;
                for (int c = 0; c < len; ++c)
                    Pw[c] = src[c];
                if (rational && !(Pw[dim] > 0.0))
                    positive = false;
            } else {
                for (int c = 0; c < len; ++c)
                    Pw[c] = 0.0;
                if (dim > 1) {
                    Pw[0] = i;
                    Pw[1] = j;
                }
                if (rational)
                    Pw[dim] = 1.0;
            }
        }
    }
    if (points && positive) {
        // Points come as plain coordinates with the weight last: the
        // non-homogeneous rational form.
        if (rational)
            srf->ratu = srf->ratv = 1;
        nk_set_sbox(srf);
        nk_set_srf_poles(srf);
        nk_set_srf_form(srf);
        nk_set_srf_plane(srf);
    }
    srf->node = srf->node0;
    return srf;
}

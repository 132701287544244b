// nk_srf_misc: whole-surface operations: the deep copy of a surface into a
// new one or into a surface of like structure, with its knot cells shared
// exactly where the source shares them; degree elevation, Bezier splits,
// sums and joins; changes of parametrisation that keep the shape (linear
// maps, shifts, reversal, transposition) and the matching of two surfaces.
#include "kernel/nk.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// Lower left node of the grid: mu - 1 left of and mv - 1 below node0.
static NK_SNODE* corner_of(const NK_SURFACE* s)
{
    NK_SNODE* p = s->node0;
    for (int i = 0; p && i < s->mu - 1; ++i)
        p = p->uprev;
    for (int j = 0; p && j < s->mv - 1; ++j)
        p = p->vprev;
    return p;
}

// Walks src's bottom row (u) or left column (v) beside dst's: a new cell for
// every run of src, given to every node of dst's matching columns (rows).
static NK_KNOT* copy_kn(const NK_SURFACE* src, NK_SURFACE* dst, bool u)
{
    if (!src || !dst)
        return nullptr;
    NK_SNODE* s = corner_of(src);
    NK_SNODE* d = corner_of(dst);
    NK_KNOT* cell = nullptr;
    const NK_KNOT* from = nullptr;
    for (; s && d; s = u ? s->unext : s->vnext, d = u ? d->unext : d->vnext) {
        const NK_KNOT* sc = u ? s->u : s->v;
        if (!sc)
            return nullptr;
        if (!cell || sc != from) {
            if (!(cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT))))
                return nullptr;
            *cell = *sc;
            from = sc;
        }
        for (NK_SNODE* p = d; p; p = u ? p->vnext : p->unext)
            (u ? p->u : p->v) = cell;
    }
    return cell;
}

NK_KNOT* nk_srf_copy_kn_u(const NK_SURFACE* srf, NK_SURFACE* dst)
{
    return copy_kn(srf, dst, true);
}

NK_KNOT* nk_srf_copy_kn_v(const NK_SURFACE* srf, NK_SURFACE* dst)
{
    return copy_kn(srf, dst, false);
}

// Writes src's knot values into dst's existing cells, line by line.
static void write_kn(const NK_SURFACE* src, NK_SURFACE* dst, bool u)
{
    NK_SNODE* s = corner_of(src);
    NK_SNODE* d = corner_of(dst);
    for (; s && d; s = u ? s->unext : s->vnext, d = u ? d->unext : d->vnext) {
        const NK_KNOT* sc = u ? s->u : s->v;
        NK_KNOT* dc = u ? d->u : d->v;
        if (sc && dc)
            *dc = *sc;
    }
}

NK_SURFACE* nk_srf_copy(NK_SURFACE* srf, NK_SURFACE* dst)
{
    if (!srf || !srf->node0 || srf->dim < 1 || srf->mu < 1 || srf->mv < 1 || srf->nu < 1 ||
        srf->nv < 1)
        return nullptr;
    const int g = srf->dim + (srf->ratu || srf->ratv ? 1 : 0);
    NK_SURFACE* out = dst;
    if (out) {
        // Points of another length would not fit dst's arrays.
        if (out->dim + (out->ratu || out->ratv ? 1 : 0) != g || out->mu != srf->mu || out->mv != srf->mv || out->nu != srf->nu ||
            out->nv != srf->nv || !out->node0)
            return nullptr;
        out->ratu = srf->ratu;
        out->ratv = srf->ratv;
        out->formu = srf->formu;
        out->formv = srf->formv;
        out->stype = srf->stype;
        out->dim = srf->dim;
        write_kn(srf, out, true);
        write_kn(srf, out, false);
    } else {
        out = nk_bld_srf(srf->dim, srf->stype, srf->mu, srf->mv, srf->nu, srf->nv, srf->ratu,
                         srf->ratv, srf->formu, srf->formv);
        if (!out)
            return nullptr;
        if (!nk_srf_copy_kn_u(srf, out) || !nk_srf_copy_kn_v(srf, out)) {
            nk_free((void**)&out);
            return nullptr;
        }
    }
    out->poleu = srf->poleu;
    out->polev = srf->polev;
    NK_SNODE* rs = srf->node0;
    NK_SNODE* rd = out->node0;
    for (; rs && rd; rs = rs->vnext, rd = rd->vnext)
        for (NK_SNODE *s = rs, *d = rd; s && d; s = s->unext, d = d->unext) {
            if (!s->Pw || !d->Pw) {
                if (!dst)
                    nk_free((void**)&out);
                return nullptr;
            }
            std::memcpy(d->Pw, s->Pw, sizeof(double) * g);
        }
    if (srf->box && srf->box->min && srf->box->max) {
        if (!out->box)
            out->box = nk_bld_mmbox(out->dim);
        nk_box_copy(srf->box, out->box, out->dim);
    } else if (!dst) {
        nk_free_mmbox(&out->box, out->dim);
    }
    out->node = out->node0;
    return out;
}

// ---- reparametrisation, reversal, transposition ---------------------------

// Steps of the grid along u (dir 0) or v, and the knot cell of that direction.
static NK_SNODE* step_of(NK_SNODE* p, int dir) { return dir ? p->vnext : p->unext; }
static NK_SNODE* back_of(NK_SNODE* p, int dir) { return dir ? p->vprev : p->uprev; }
static NK_KNOT*& cell_of(NK_SNODE* p, int dir) { return dir ? p->v : p->u; }

// First node of node0's row (dir 0) or column (dir 1).
static NK_SNODE* line_head(const NK_SURFACE* srf, int dir)
{
    NK_SNODE* p = srf->node0;
    while (back_of(p, dir))
        p = back_of(p, dir);
    return p;
}

// Maps every cell of one direction once: t -> a (1 - d) + b d on the domain,
// the domain ends written exactly.
static int reparam_dir(NK_SURFACE* srf, int dir, double a, double b)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    nk_sub_free_all(&srf->sub);
    const double t0 = *cell_of(srf->node0, dir), tn = *cell_of(srf->noden, dir);
    const double L = tn - t0;
    for (NK_SNODE* p = line_head(srf, dir); p; p = step_of(p, dir))
        if (!back_of(p, dir) || cell_of(back_of(p, dir), dir) != cell_of(p, dir)) {
            const double d = L != 0.0 ? (*cell_of(p, dir) - t0) / L : 0.0;
            *cell_of(p, dir) = a * (1 - d) + b * d;
        }
    *cell_of(srf->node0, dir) = a;
    *cell_of(srf->noden, dir) = b;
    return 1;
}

int nk_srf_reparam_u(NK_SURFACE* srf, double a, double b) { return reparam_dir(srf, 0, a, b); }
int nk_srf_reparam_v(NK_SURFACE* srf, double a, double b) { return reparam_dir(srf, 1, a, b); }

int nk_srf_reparam(NK_SURFACE* srf, int dir, double a, double b)
{
    return reparam_dir(srf, dir ? 1 : 0, a, b);
}

static int shift_dir(double t0, NK_SURFACE* srf, int dir)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    const double L = *cell_of(srf->noden, dir) - *cell_of(srf->node0, dir);
    return reparam_dir(srf, dir, t0, t0 + L);
}

int nk_srf_shift_u(double t0, NK_SURFACE* srf) { return shift_dir(t0, srf, 0); }
int nk_srf_shift_v(double t0, NK_SURFACE* srf) { return shift_dir(t0, srf, 1); }

// Reverses one direction: the cells of node0's line are mirrored end for end
// and negated once each, every other line takes them, and the control
// points of every control line are swapped end for end.
static void rev_dir(NK_SURFACE* srf, int dir)
{
    if (!srf || !srf->node0 || !srf->noden)
        return;
    nk_sub_free_all(&srf->sub);
    const int across = 1 - dir;
    std::vector<NK_KNOT*> cells;
    for (NK_SNODE* p = line_head(srf, dir); p; p = step_of(p, dir))
        cells.push_back(cell_of(p, dir));
    for (size_t i = 0; i < cells.size(); ++i)
        if (i == 0 || cells[i] != cells[i - 1])
            *cells[i] = -*cells[i];
    // Every line, from the first across, takes the mirrored cells.
    NK_SNODE* first = line_head(srf, dir);
    while (back_of(first, across))
        first = back_of(first, across);
    for (NK_SNODE* l = first; l; l = step_of(l, across)) {
        size_t i = cells.size();
        for (NK_SNODE* p = l; p && i > 0; p = step_of(p, dir))
            cell_of(p, dir) = cells[--i];
    }
    // Points: the control lines from node0's on, node0's column (row) to the
    // last one.
    const int npts = dir ? srf->mv + srf->nv : srf->mu + srf->nu;
    std::vector<NK_SNODE*> line((size_t)npts);
    for (NK_SNODE* l = srf->node0; l; l = step_of(l, across)) {
        int k = 0;
        for (NK_SNODE* p = l; p && k < npts; p = step_of(p, dir))
            line[(size_t)k++] = p;
        for (int i = 0, j = k - 1; i < j; ++i, --j)
            std::swap(line[(size_t)i]->Pw, line[(size_t)j]->Pw);
    }
    int& pole = dir ? srf->polev : srf->poleu;
    if (pole == 1 || pole == 2)
        pole = 3 - pole;
    srf->node = srf->node0;
}

void nk_srf_rev_u(NK_SURFACE* srf) { rev_dir(srf, 0); }
void nk_srf_rev_v(NK_SURFACE* srf) { rev_dir(srf, 1); }

void nk_srf_transpose(NK_SURFACE* srf)
{
    if (!srf || !srf->node0)
        return;
    nk_sub_free_all(&srf->sub);
    std::vector<NK_SNODE*> all;
    for (NK_SNODE* r = corner_of(srf); r; r = r->vnext)
        for (NK_SNODE* p = r; p; p = p->unext)
            all.push_back(p);
    for (NK_SNODE* p : all) {
        std::swap(p->unext, p->vnext);
        std::swap(p->uprev, p->vprev);
        std::swap(p->u, p->v);
    }
    std::swap(srf->mu, srf->mv);
    std::swap(srf->nu, srf->nv);
    std::swap(srf->ratu, srf->ratv);
    std::swap(srf->formu, srf->formv);
    std::swap(srf->poleu, srf->polev);
    srf->node = srf->node0;
}

void nk_srf_domain(const NK_SURFACE* srf, double* u, double* v)
{
    if (!srf || !srf->node0 || !srf->noden)
        return;
    if (u) {
        u[0] = *srf->node0->u;
        u[1] = *srf->noden->u;
    }
    if (v) {
        v[0] = *srf->node0->v;
        v[1] = *srf->noden->v;
    }
}

void nk_srf_copy_pw_line(NK_SNODE* from, NK_SNODE* to, int along_u, int count, int len)
{
    for (int i = 0; i < count && from && to; ++i) {
        if (from->Pw && to->Pw && from != to)
            std::memcpy(to->Pw, from->Pw, sizeof(double) * (size_t)len);
        from = along_u ? from->unext : from->vnext;
        to = along_u ? to->unext : to->vnext;
    }
}

// 1 when t lies within the knot tolerance of an interior knot of srf in
// direction dir (0 u).
static int at_interior_knot(double t, const NK_SURFACE* srf, int dir)
{
    NK_SNODE* p = step_of(srf->node0, dir);
    for (; p && p != srf->noden && cell_of(p, dir) != cell_of(srf->noden, dir); p = step_of(p, dir))
        if (cell_of(p, dir) != cell_of(back_of(p, dir), dir) &&
            std::fabs(*cell_of(p, dir) - t) <= nk_tol.knot)
            return 1;
    return 0;
}

// The classification of a curvature difference e.
static int crvtr_class(double e, int r)
{
    if (e <= -1e-6)
        return 2;
    if (e >= 1e-6)
        return -2;
    return r ? -3 : 3;
}

void nk_srf_crvtr_cmp(const double* D, int sign, int swapA, const double* uvA,
                      NK_SURFACE* srfA, int swapB, const double* uvB, NK_SURFACE* srfB,
                      int* before, int* after, int* err)
{
    int dummy_b = 0, dummy_a = 0, dummy_e = 0;
    if (!before)
        before = &dummy_b;
    if (!after)
        after = &dummy_a;
    if (!err)
        err = &dummy_e;
    *before = *after = *err = 0;
    if (!D || !uvA || !uvB || !srfA || !srfB) {
        *err = 1;
        return;
    }
    int e1 = 0;
    double kA = 0, kB = 0;
    if (nk_srf_plane_crvtr(uvA, D, 0, swapA, srfA, &kA, &e1) != 0) {
        *err = 1;
        return;
    }
    const int r = sign < 1;
    if (nk_srf_plane_crvtr(uvB, D, r, swapB, srfB, &kB, &e1) != 0) {
        *err = 2;
        return;
    }
    double e = r ? kB + kA : kB - kA;
    *before = crvtr_class(e, r);
    bool again = false;
    if (at_interior_knot(uvA[0], srfA, 0) || at_interior_knot(uvA[1], srfA, 1)) {
        if (nk_srf_plane_crvtr(uvA, D, 1, swapA, srfA, &kA, &e1) != 0) {
            *err = 1;
            return;
        }
        again = true;
    }
    if (at_interior_knot(uvB[0], srfB, 0) || at_interior_knot(uvB[1], srfB, 1)) {
        if (nk_srf_plane_crvtr(uvB, D, !r, swapB, srfB, &kB, &e1) != 0) {
            *err = 2;
            return;
        }
        again = true;
    }
    if (again)
        e = r ? kB + kA : kB - kA;
    *after = crvtr_class(e, r);
}

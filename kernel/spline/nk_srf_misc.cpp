// nk_srf_misc: whole-surface operations: the deep copy of a surface into a
// new one or into a surface of like structure, with its knot cells shared
// exactly where the source shares them; degree elevation, Bezier splits,
// sums and joins; changes of parametrisation that keep the shape (linear
// maps, shifts, reversal, transposition) and the matching of two surfaces.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_srf_grid.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// Lower left node of the grid: mu - 1 left of and mv - 1 below node0.
static NK_SNODE* corner_of(const NK_SURFACE* s)
{
    // node0 starts the domain, and mu - 1 further knot columns lie before it, so degree 3 steps
    // back twice and degree 1 not at all. mu and mv must describe the links as they stand; a grid
    // that is too short yields null.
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
    // The result doubles as the success flag: it is the last cell made, and null when an
    // allocation fails, a source node has no cell or either grid is empty. After a failure dst may
    // hold new cells in some columns only, which nk_srf_copy handles by freeing the whole surface.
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
        // Runs are told apart by cell address, not by value. Two equal knots in separate cells
        // therefore stay separate in dst, and later code that compares cell pointers sees the same
        // runs in both surfaces.
        if (!cell || sc != from) {
            if (!(cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT))))
                return nullptr;
            *cell = *sc;
            from = sc;
        }
        // d lies on the bottom row (left column), so this walk reaches the whole column (row),
        // including the nodes before node0 that carry no points.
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
    // Unlike copy_kn this allocates nothing and leaves dst's own sharing of cells as it is. A cell
    // spanning several lines is simply written once for each of them.
    NK_SNODE* s = corner_of(src);
    NK_SNODE* d = corner_of(dst);
    for (; s && d; s = u ? s->unext : s->vnext, d = u ? d->unext : d->vnext) {
        const NK_KNOT* sc = u ? s->u : s->v;
        NK_KNOT* dc = u ? d->u : d->v;
        if (sc && dc)
            *dc = *sc;
    }
}

// Copies in one of three ways: into a given dst of like structure, into a pooled patch, or into a
// newly built grid with its own knot cells. The three meet again for poles, points, box and sub.
// With dst null the caller gets a new surface, which is freed again on failure; a given dst is
// never freed here.
NK_SURFACE* nk_srf_copy(NK_SURFACE* srf, NK_SURFACE* dst)
{
    if (!srf || !srf->node0 || srf->dim < 1 || srf->mu < 1 || srf->mv < 1 || srf->nu < 1 ||
        srf->nv < 1)
        return nullptr;
    // g is the number of doubles in one control point: the coordinates plus one weight if either
    // direction is rational, so 4 for a rational surface of dim 3.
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
    } else if (srf->nu == 1 && srf->nv == 1 && nk_srf_q_uclamp(srf) && nk_srf_q_vclamp(srf)) {
        // One clamped patch: a pooled patch takes the copy.
        out = nk_srf_bez_new(srf->mu, srf->mv, srf->ratu, srf->ratv, srf->dim);
        if (!out)
            return nullptr;
        out->formu = srf->formu;
        out->formv = srf->formv;
        out->stype = srf->stype;
        *out->node0->u = *srf->node0->u;
        *out->node0->v = *srf->node0->v;
        *out->noden->u = *srf->noden->u;
        *out->noden->v = *srf->noden->v;
    } else {
        out = nk_bld_srf(srf->dim, srf->stype, srf->mu, srf->mv, srf->nu, srf->nv, srf->ratu,
                         srf->ratv, srf->formu, srf->formv);
        if (!out)
            return nullptr;
        // The knots must be in place before the surface can be used, since nk_bld_srf is given
        // only degrees, span counts and flags here.
        if (!nk_srf_copy_kn_u(srf, out) || !nk_srf_copy_kn_v(srf, out)) {
            nk_free((void**)&out);
            return nullptr;
        }
    }
    out->poleu = srf->poleu;
    out->polev = srf->polev;
    // Points sit on the nodes from node0 to the right and upwards, so both walks start there and
    // not at the corner.
    NK_SNODE* rs = srf->node0;
    NK_SNODE* rd = out->node0;
    for (; rs && rd; rs = rs->vnext, rd = rd->vnext)
        for (NK_SNODE *s = rs, *d = rd; s && d; s = s->unext, d = d->unext) {
            // A missing point array on either side ends the copy. A given dst then keeps the knots
            // and flags, and the points copied so far.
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
    // The working pointer node is set back to node0, as the in-place operations below also do when
    // they finish.
    out->node = out->node0;
    // This comes last because it works on a finished copy; a negative result makes the whole copy
    // fail.
    if (nk_sub_find(&srf->sub, 38) && nk_srf_prc_copy(srf, out, 0) < 0) {
        if (!dst)
            nk_free((void**)&out);
        return nullptr;
    }
    return out;
}

// ---- reparametrisation, reversal, transposition ---------------------------

// Steps of the grid along u (dir 0) or v, and the knot cell of that direction.
static NK_SNODE* step_of(NK_SNODE* p, int dir) { return dir ? p->vnext : p->unext; }
static NK_SNODE* back_of(NK_SNODE* p, int dir) { return dir ? p->vprev : p->uprev; }
// Returns a reference to the node's pointer, so callers can either rebind the node to another
// cell, as rev_dir does, or write the shared value through it, as reparam_dir does.
static NK_KNOT*& cell_of(NK_SNODE* p, int dir) { return dir ? p->v : p->u; }

// First node of node0's row (dir 0) or column (dir 1).
static NK_SNODE* line_head(const NK_SURFACE* srf, int dir)
{
    // One line is enough for work on the knots of a direction, because all lines across share the
    // same cells.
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
    // Both ends are read by value before the loop, which overwrites the very cells they come from.
    const double t0 = *cell_of(srf->node0, dir), tn = *cell_of(srf->noden, dir);
    const double L = tn - t0;
    // A cell is mapped only at the first node of its run. Mapping it at every node would apply the
    // change again for each repeat of the knot.
    for (NK_SNODE* p = line_head(srf, dir); p; p = step_of(p, dir))
        if (!back_of(p, dir) || cell_of(back_of(p, dir), dir) != cell_of(p, dir)) {
            // Taking [2, 6] to [0, 1], knot 3 has d = 0.25 and becomes 0.25. Knots outside the
            // domain get d below 0 or above 1 and follow the same line. A domain of length zero
            // gives d = 0, so every knot goes to a before the end is set to b. Knots keep their
            // ascending order only for a < b.
            const double d = L != 0.0 ? (*cell_of(p, dir) - t0) / L : 0.0;
            *cell_of(p, dir) = a * (1 - d) + b * d;
        }
    *cell_of(srf->node0, dir) = a;
    *cell_of(srf->noden, dir) = b;
    return 1;
}

int nk_srf_reparam_u(NK_SURFACE* srf, double a, double b) { return reparam_dir(srf, 0, a, b); }
int nk_srf_reparam_v(NK_SURFACE* srf, double a, double b) { return reparam_dir(srf, 1, a, b); }

// Any nonzero dir means v; it is reduced to 0 or 1 here because rev_dir and its like compute the
// other direction as 1 - dir.
int nk_srf_reparam(NK_SURFACE* srf, int dir, double a, double b)
{
    return reparam_dir(srf, dir ? 1 : 0, a, b);
}

static int shift_dir(double t0, NK_SURFACE* srf, int dir)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    // The length is kept and only the start moves: [2, 5] shifted to 10 becomes [10, 13].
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
    // Nodes never move in a reversal; only their cell pointers and point arrays change places.
    // Knots 0, 0, 1, 3, 3 become -3, -3, -1, 0, 0, so the domain [0, 3] turns into [-3, 0] and is
    // not moved back to its old place.
    if (!srf || !srf->node0 || !srf->noden)
        return;
    nk_sub_free_all(&srf->sub);
    const int across = 1 - dir;
    // The cell pointers are gathered before any node is changed, since the rebinding below would
    // otherwise read cells it had already replaced.
    std::vector<NK_KNOT*> cells;
    for (NK_SNODE* p = line_head(srf, dir); p; p = step_of(p, dir))
        cells.push_back(cell_of(p, dir));
    // Adjacent nodes of a run hold the same pointer, and negating it twice would restore the old
    // value.
    for (size_t i = 0; i < cells.size(); ++i)
        if (i == 0 || cells[i] != cells[i - 1])
            *cells[i] = -*cells[i];
    // Every line, from the first across, takes the mirrored cells.
    NK_SNODE* first = line_head(srf, dir);
    while (back_of(first, across))
        first = back_of(first, across);
    // node0 and noden can stay where they are because equally many knots, degree - 1, lie before
    // the one and after the other. With degree 2 and one span there are four nodes, and mirroring
    // exchanges positions 1 and 2, the two domain ends.
    for (NK_SNODE* l = first; l; l = step_of(l, across)) {
        size_t i = cells.size();
        for (NK_SNODE* p = l; p && i > 0; p = step_of(p, dir))
            cell_of(p, dir) = cells[--i];
    }
    // Points: the control lines from node0's on, node0's column (row) to the
    // last one.
    const int npts = dir ? srf->mv + srf->nv : srf->mu + srf->nu;
    // A control line has degree + spans points, so degree 3 with two spans gives 5. These are
    // exactly the nodes from node0 to the end of the line.
    std::vector<NK_SNODE*> line((size_t)npts);
    for (NK_SNODE* l = srf->node0; l; l = step_of(l, across)) {
        int k = 0;
        for (NK_SNODE* p = l; p && k < npts; p = step_of(p, dir))
            line[(size_t)k++] = p;
        // Only the array pointers are exchanged, so no coordinates are copied and each node still
        // owns one array.
        for (int i = 0, j = k - 1; i < j; ++i, --j)
            std::swap(line[(size_t)i]->Pw, line[(size_t)j]->Pw);
    }
    int& pole = dir ? srf->polev : srf->poleu;
    // Codes 1 and 2 trade places, as 3 - 1 = 2 and 3 - 2 = 1; any other code is left alone.
    if (pole == 1 || pole == 2)
        pole = 3 - pole;
    srf->node = srf->node0;
}

void nk_srf_rev_u(NK_SURFACE* srf) { rev_dir(srf, 0); }
void nk_srf_rev_v(NK_SURFACE* srf) { rev_dir(srf, 1); }

// Exchanges the roles of u and v in place, without moving a point or allocating a node. node0 and
// noden remain the same nodes, and a second call restores the links, knots and flags. The sub
// entries do not come back, which matters to callers that transpose a surface only for a while.
void nk_srf_transpose(NK_SURFACE* srf)
{
    if (!srf || !srf->node0)
        return;
    nk_sub_free_all(&srf->sub);
    // All nodes are listed before any link changes, because swapping links during the walk would
    // send it off in the other direction. corner_of also needs the old mu and mv, so these are
    // swapped afterwards.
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

// Either output may be null if it is not wanted. Without a grid both are left untouched, so a
// caller can preset them, as nk_srf_match_pair does with 0 and 1.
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

// Copies up to count points of len doubles each, where len must include the weight if there is
// one. It stops early when either line runs out.
void nk_srf_copy_pw_line(NK_SNODE* from, NK_SNODE* to, int along_u, int count, int len)
{
    for (int i = 0; i < count && from && to; ++i) {
        // A node without points is passed over but still counts. from == to is skipped because
        // memcpy must not be given overlapping memory.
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
    // The walk starts after node0 and stops at the first node sharing noden's cell, and a node
    // sharing its predecessor's cell is not tested. Knots held in the cells of the domain ends
    // thus never count as interior.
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
    // The sign of the class is opposite to that of e: 0.5 gives -2 and -0.5 gives 2. The flag r
    // matters only inside the band of 1e-6, where it picks -3 over 3.
    if (e <= -1e-6)
        return 2;
    if (e >= 1e-6)
        return -2;
    return r ? -3 : 3;
}

// Compares the curvatures of two surfaces in the plane data D twice, with the result classes in
// before and after. err is 1 for missing input or a failure on srfA and 2 for one on srfB. A
// failure in the second round leaves before already set.
void nk_srf_crvtr_cmp(const double* D, int sign, int swapA, const double* uvA,
                      NK_SURFACE* srfA, int swapB, const double* uvB, NK_SURFACE* srfB,
                      int* before, int* after, int* err)
{
    // The stand-by variables let a caller pass null for any output it does not need.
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
    // With sign of 1 or more the curvatures are subtracted, otherwise added, and the same flag
    // chooses the side on which srfB is evaluated. For kA = 0.2 and kB = 0.5, e is 0.3 in the
    // first case and 0.7 in the second.
    const int r = sign < 1;
    if (nk_srf_plane_crvtr(uvB, D, r, swapB, srfB, &kB, &e1) != 0) {
        *err = 2;
        return;
    }
    double e = r ? kB + kA : kB - kA;
    *before = crvtr_class(e, r);
    bool again = false;
    // A second evaluation with the side flag turned round is made only for a surface whose
    // parameter point lies on an interior knot. The other surface keeps its first value, and if
    // neither is on a knot, after equals before.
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

// ---- degree elevation ------------------------------------------------------

static int point_len(const NK_SURFACE* s) { return s->dim + (s->ratu || s->ratv ? 1 : 0); }

// Raises the u degree of a surface of one span in u by one, in place: a
// column without points before the first, a new last column with points,
// and every control row's points elevated.
static void bez_elev_u(NK_SURFACE* srf)
{
    const int g = point_len(srf), m = srf->mu;
    const bool rat = srf->ratu == 1 || srf->ratv == 1;
    // A flag of 1 means points stored with their weight beside them, -1 means coordinates already
    // multiplied by it. The elevation blends points linearly, which is right only for the
    // multiplied form, so the surface is converted for the work and back at the end.
    if (rat)
        nk_srf_to_hom(srf);
    NK_SNODE* first = corner_of(srf);
    NK_SNODE* last = first;
    while (last->unext)
        last = last->unext;
    // New nodes, bottom row first: each row gains one node at either end.
    NK_SNODE* below_first = nullptr;
    NK_SNODE* below_last = nullptr;
    // The new nodes share the knot cells of their neighbours, which raises the multiplicity of
    // both end knots by one. A cubic patch with 6 columns gets 8, the number a patch of degree 4
    // needs.
    for (NK_SNODE *f = first, *l = last; f && l; f = f->vnext, l = l->vnext) {
        NK_SNODE* a = nk_bld_snode(f, nullptr, nullptr, below_first, nullptr, f->u, f->v);
        // Only rows that carry points get a new array; the rows below node0 hold knots alone.
        double* Pw = l->Pw ? (double*)nk_mem_alloc(sizeof(double) * (size_t)g) : nullptr;
        NK_SNODE* b = nk_bld_snode(nullptr, l, nullptr, below_last, Pw, l->u, l->v);
        if (!a || !b)
            break;  // out of memory: the grid stays linked, with fewer nodes
        below_first = a;
        below_last = b;
    }
    for (NK_SNODE* row = srf->node0; row; row = row->vnext) {
        std::vector<double*> P;
        for (NK_SNODE* p = row; p; p = p->unext)
            P.push_back(p->Pw);
        // A row that did not gain its node, or has no array on it, is left out, as the blend below
        // writes to index m + 1.
        if ((int)P.size() != m + 2 || !P[(size_t)m + 1])
            continue;
        // The last point of the raised row equals the old last point, and the first stays as it
        // is.
        std::memcpy(P[(size_t)m + 1], P[(size_t)m], sizeof(double) * (size_t)g);
        // New point i is i/(m+1) of old point i - 1 plus the rest of old point i. Running
        // downwards keeps point i - 1 old until it has been used. For m = 2, the points 0, 3, 6
        // become 0, 2, 4, 6.
        for (int i = m; i >= 1; --i) {
            const double a = (double)i / (m + 1);
            for (int c = 0; c < g; ++c)
                P[(size_t)i][c] = a * P[(size_t)i - 1][c] + (1 - a) * P[(size_t)i][c];
        }
    }
    // The degree rises only now; with the extra column in front, mu - 1 steps back from node0
    // again end at the corner.
    srf->mu = m + 1;
    nk_sub_free_all(&srf->sub);
    if (rat)
        nk_srf_to_nonhom(srf);
}

void nk_srf_bez_elev(NK_SURFACE* srf, int dir)
{
    // Does nothing unless the surface has exactly one span in the chosen direction; the other
    // direction may have more.
    if (!srf || !srf->node0 || (dir ? srf->nv : srf->nu) != 1)
        return;
    // The v case is turned into the u case by transposing, and transposed back afterwards.
    if (dir)
        nk_srf_transpose(srf);
    bez_elev_u(srf);
    if (dir)
        nk_srf_transpose(srf);
}

// The spline of one control row of srf (from the row's node0-column node
// along u), on the surface's u knots, points in the surface's form.
static NK_SPLINE* row_spline(const NK_SURFACE* srf, NK_SNODE* row)
{
    const int rat = srf->ratu == -1 || srf->ratv == -1 ? -1 : (srf->ratu || srf->ratv ? 1 : 0);
    NK_SPLINE* bs = nk_bld_bs(srf->dim, nullptr, nullptr, 0, srf->mu, srf->nu, rat, srf->formu);
    if (!bs)
        return nullptr;
    NK_NODE* b = nk_bs_head_node(bs);
    // The knots are read from node0's row whichever control row is asked for, since all rows share
    // them. Both walks start at the very first knot, before the domain.
    for (NK_SNODE* p = line_head(srf, 0); p && b; p = p->unext, b = b->next) {
        // Where the surface shares a cell with the previous node the spline does too, so runs of
        // repeated knots arrive unchanged.
        if (b->prev && p->uprev && p->uprev->u == p->u) {
            b->t = b->prev->t;
        } else if ((b->t = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT)))) {
            *b->t = *p->u;
        } else {
            nk_bs_free(&bs);
            return nullptr;
        }
    }
    const int g = point_len(srf);
    // Points begin at node0 in both structures, so this second walk starts there and not at the
    // head.
    b = bs->node0;
    for (NK_SNODE* p = row; p && b; p = p->unext, b = b->next)
        if (p->Pw && b->Pw)
            std::memcpy(b->Pw, p->Pw, sizeof(double) * (size_t)g);
    return bs;
}

// Raises each control row as a curve of its own and collects the results in a new surface, which
// the caller owns; srf is only read. The first raised row fixes the degree, span count and u knots
// of the new grid. Returns null for a degree outside 1 to 31 or when any step fails.
NK_SURFACE* nk_srf_elev_u(NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden || srf->mu < 1 || srf->mu > 31 || srf->dim < 1)
        return nullptr;
    const int g = point_len(srf);
    NK_SURFACE* out = nullptr;
    NK_SNODE* orow = nullptr;
    for (NK_SNODE* row = srf->node0; row; row = row->vnext) {
        NK_SPLINE* bs = row_spline(srf, row);
        NK_SPLINE* up = bs ? nk_bs_deg_raise(bs) : nullptr;
        nk_bs_free(&bs);
        // The raised curve may come back in the other rational form, so it is brought to the form
        // of srf before its points are copied.
        const bool hom = srf->ratu == -1 || srf->ratv == -1;
        if (up && up->rat == -1 && !hom)
            nk_bs_to_nonhom(up);
        else if (up && up->rat == 1 && hom)
            nk_bs_to_hom(up);
        // All rows must end with the same number of spans as the first, or their points would not
        // fit the one grid.
        if (!up || (out && up->n != out->nu)) {
            nk_bs_free(&up);
            nk_free((void**)&out);
            return nullptr;
        }
        if (!out) {
            // The new grid: the raised row's u knots, the surface's v knots.
            out = nk_bld_srf(srf->dim, 0, up->m, srf->mv, up->n, srf->nv, srf->ratu, srf->ratv,
                             srf->formu, srf->formv);
            if (!out || !nk_srf_copy_kn_v(srf, out)) {
                nk_bs_free(&up);
                nk_free((void**)&out);
                return nullptr;
            }
            NK_NODE* b = nk_bs_head_node(up);
            NK_KNOT* cell = nullptr;
            for (NK_SNODE* c = line_head(out, 0); c && b; c = c->unext, b = b->next) {
                // A new cell is made for each run of the curve's knots, so up can be freed while
                // the surface keeps its own cells.
                if (!cell || !b->prev || b->prev->t != b->t) {
                    if (!(cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT)))) {
                        nk_bs_free(&up);
                        nk_free((void**)&out);
                        return nullptr;
                    }
                    *cell = *b->t;
                }
                // c lies on node0's row, so the walk first drops to the bottom row and then gives
                // the cell to the whole column.
                NK_SNODE* q = c;
                while (q->vprev)
                    q = q->vprev;
                for (; q; q = q->vnext)
                    q->u = cell;
            }
            orow = out->node0;
        }
        NK_NODE* b = up->node0;
        for (NK_SNODE* p = orow; p && b; p = p->unext, b = b->next)
            std::memcpy(p->Pw, b->Pw, sizeof(double) * (size_t)g);
        nk_bs_free(&up);
        orow = orow->vnext;
    }
    out->poleu = srf->poleu;
    out->polev = srf->polev;
    out->node = out->node0;
    nk_set_sbox(out);
    return out;
}

// Works through nk_srf_elev_u on the transposed surface. srf is turned back whether or not that
// succeeds, but it loses its sub entries on the way, and the grid is changed while the call runs.
NK_SURFACE* nk_srf_elev_v(NK_SURFACE* srf)
{
    if (!srf)
        return nullptr;
    nk_srf_transpose(srf);
    NK_SURFACE* out = nk_srf_elev_u(srf);
    nk_srf_transpose(srf);
    if (out)
        nk_srf_transpose(out);
    return out;
}

int nk_srf_add_bs_kns(NK_SURFACE* srf, NK_SPLINE* bs, int dir)
{
    if (!srf || !bs || !bs->node0 || !bs->noden)
        return 0;
    // Each interior knot of bs is inserted once, at the first node of its run and with its full
    // multiplicity. r holds the result of the last insertion only, and is 0 when bs has no
    // interior knot.
    int r = 0;
    for (NK_NODE* p = bs->node0->next; p && p->t != bs->noden->t; p = p->next)
        if (p->t != p->prev->t)
            r = nk_srf_add_kn(*p->t, nk_bs_kn_mult(p), srf, dir ? 1 : 0, 1e-10);
    return r;
}

// 1 when both surfaces have the same grid and point length.
static bool same_grid(const NK_SURFACE* a, const NK_SURFACE* b)
{
    // Only dim is compared, not the presence of a weight, so a rational and a nonrational surface
    // can pass together. The knots are not compared either.
    return a->mu == b->mu && a->mv == b->mv && a->nu == b->nu && a->nv == b->nv &&
           a->dim == b->dim && a->node0 && b->node0;
}

// Adds or subtracts the control points one by one into a new surface. Its knots come from the
// copied operand, so the two must already be on like knots, for instance after nk_srf_match_pair.
NK_SURFACE* nk_srf_add_sub(NK_SURFACE* srfA, NK_SURFACE* srfB, int add)
{
    if (!srfA || !srfB || !same_grid(srfA, srfB))
        return nullptr;
    const bool ra = srfA->ratu || srfA->ratv, rb = srfB->ratu || srfB->ratv;
    if (srfA->ratu == -1 || srfA->ratv == -1 || srfB->ratu == -1 || srfB->ratv == -1)
        return nullptr;  // plain points only
    // If only srfB has weights it is the one copied, because the result then needs arrays with
    // room for a weight. The coordinates are overwritten below in either case.
    NK_SURFACE* out = nk_srf_copy(!ra && rb ? srfB : srfA, nullptr);
    if (!out)
        return nullptr;
    nk_sub_free_all(&out->sub);
    const int dim = out->dim;
    const double s = add ? 1.0 : -1.0;
    NK_SNODE *ra_row = srfA->node0, *rb_row = srfB->node0, *ro = out->node0;
    for (; ra_row && rb_row && ro; ra_row = ra_row->vnext, rb_row = rb_row->vnext, ro = ro->vnext)
        for (NK_SNODE *a = ra_row, *b = rb_row, *o = ro; a && b && o;
             a = a->unext, b = b->unext, o = o->unext) {
            for (int c = 0; c < dim; ++c)
                o->Pw[c] = a->Pw[c] + s * b->Pw[c];
            // Two weights are multiplied; a single one is already in place from the copy.
            if (ra && rb)
                o->Pw[dim] = a->Pw[dim] * b->Pw[dim];
        }
    out->ratu = srfA->ratu || srfB->ratu ? 1 : 0;
    out->ratv = srfA->ratv || srfB->ratv ? 1 : 0;
    out->stype = 0;
    nk_set_sbox(out);
    nk_set_srf_form(out);
    nk_set_srf_poles(out);
    return out;
}

// ---- splitting a Bezier patch ----------------------------------------------

static int bez_split(NK_SURFACE* srf, double t, NK_SURFACE* out, int dir)
{
    if (!srf || !out || srf == out || !srf->node0 || !out->node0)
        return 0;
    // Surfaces with this sub entry are split by another routine, whose 0 for success is turned
    // into the 1 used here.
    if (nk_sub_find(&srf->sub, 38))
        return nk_srf_prc_split(srf, dir, t, out) == 0;
    const int m = dir ? srf->mv : srf->mu;
    const int g = point_len(srf);
    // out must be a ready patch of one span each way with the same degrees and point length, since
    // its nodes and arrays are reused and nothing is allocated for it.
    if ((dir ? srf->nv : srf->nu) != 1 || out->mu != srf->mu || out->mv != srf->mv ||
        out->nu != 1 || out->nv != 1 || point_len(out) != g || srf->dim < 1)
        return 0;
    const double t0 = *cell_of(srf->node0, dir), t1 = *cell_of(srf->noden, dir);
    // split is the knot value of the cut and x its fraction of the domain. On [2, 6] a NK_BEZIER01
    // patch takes t = 0.25 and is cut at 3, while other kinds take t = 3 and get x = 0.25. A
    // domain of almost no length uses x = 0.
    double split = t, x = t;
    if (srf->stype == NK_BEZIER01) {
        split = t0 + t * (t1 - t0);
    } else {
        x = std::fabs(t1 - t0) < 1e-20 ? 0.0 : (t - t0) / (t1 - t0);
    }
    out->ratu = srf->ratu;
    out->ratv = srf->ratv;
    out->dim = srf->dim;
    out->stype = srf->stype;
    // out receives the part from t0 to split and srf keeps the part from split to its old end.
    // Across the cut both have the same knots.
    const int across = 1 - dir;
    *cell_of(out->node0, across) = *cell_of(srf->node0, across);
    *cell_of(out->noden, across) = *cell_of(srf->noden, across);
    *cell_of(out->node0, dir) = t0;
    *cell_of(out->noden, dir) = split;
    *cell_of(srf->node0, dir) = split;
    // De Casteljau on every line across, in homogeneous form.
    const bool rat = srf->ratu == 1 || srf->ratv == 1;
    std::vector<double> Q((size_t)(m + 1) * g);
    NK_SNODE* ls = srf->node0;
    NK_SNODE* lo = out->node0;
    std::vector<NK_SNODE*> ps, po;
    ps.reserve((size_t)m + 1);
    po.reserve((size_t)m + 1);
    for (; ls && lo; ls = step_of(ls, across), lo = step_of(lo, across)) {
        ps.clear();
        po.clear();
        for (NK_SNODE *p = ls, *q = lo; p && q && (int)ps.size() <= m; p = step_of(p, dir), q = step_of(q, dir)) {
            ps.push_back(p);
            po.push_back(q);
        }
        if ((int)ps.size() != m + 1)
            break;
        // The line is worked on in a buffer, with plain rational points multiplied by their
        // weights, so the nodes can be overwritten freely.
        for (int i = 0; i <= m; ++i) {
            double* d = &Q[(size_t)i * g];
            std::memcpy(d, ps[(size_t)i]->Pw, sizeof(double) * (size_t)g);
            if (rat)
                for (int c = 0; c < srf->dim; ++c)
                    d[c] *= d[srf->dim];
        }
        // Stores one buffer point in a node and returns it to the plain form. A zero weight cannot
        // be divided by, so the multiplied coordinates are then kept.
        auto put = [&](NK_SNODE* nd, const double* v) {
            std::memcpy(nd->Pw, v, sizeof(double) * (size_t)g);
            if (rat && v[srf->dim] != 0.0)
                for (int c = 0; c < srf->dim; ++c)
                    nd->Pw[c] = v[c] / v[srf->dim];
        };
        put(po[0], &Q[0]);
        // After round r the first entry is point r of the left part, while the entries left behind
        // form the right part. With x = 0.5 the points 0, 0, 8 become 0, 4, 8 and then 2, 4, 8:
        // out gets 0, 0, 2 and srf gets 2, 4, 8.
        for (int r = 1; r <= m; ++r) {
            for (int i = 0; i <= m - r; ++i)
                for (int c = 0; c < g; ++c)
                    Q[(size_t)i * g + c] = (1 - x) * Q[(size_t)i * g + c] + x * Q[(size_t)(i + 1) * g + c];
            put(po[(size_t)r], &Q[0]);
        }
        for (int i = 0; i <= m; ++i)
            put(ps[(size_t)i], &Q[(size_t)i * g]);
    }
    nk_sub_free_all(&srf->sub);
    srf->node = srf->node0;
    out->node = out->node0;
    nk_set_sbox(srf);
    nk_set_sbox(out);
    return 1;
}

int nk_srf_bez_split_u(NK_SURFACE* srf, double t, NK_SURFACE* out)
{
    return bez_split(srf, t, out, 0);
}

int nk_srf_bez_split_v(NK_SURFACE* srf, double t, NK_SURFACE* out)
{
    return bez_split(srf, t, out, 1);
}

// ---- joins -----------------------------------------------------------------

// The column (row) of a surface at index i from its first, by steps.
static NK_SNODE* line_at(const NK_SURFACE* srf, int dir, int i)
{
    // Steps back in both directions, so index 0 is the corner of the grid and not node0, which has
    // index degree - 1. An index past the end gives null.
    NK_SNODE* p = line_head(srf, dir);
    while (back_of(p, 1 - dir))
        p = back_of(p, 1 - dir);
    for (int k = 0; k < i && p; ++k)
        p = step_of(p, dir);
    return p;
}

static NK_SNODE* line_last(const NK_SURFACE* srf, int dir)
{
    // The result lies on the first line across, so callers must step across from here to reach the
    // others.
    NK_SNODE* p = line_at(srf, dir, 0);
    while (p && step_of(p, dir))
        p = step_of(p, dir);
    return p;
}

// Returns 1 when the last line of A coincides with the first control line of B, in knots across
// the join as well as in points. Nothing is changed, and the knots along the join direction are
// not compared.
static int q_join(NK_SURFACE* A, NK_SURFACE* B, int dir)
{
    if (!A || !B || !A->node0 || !B->node0)
        return 0;
    const int ma = dir ? A->mv : A->mu, mb = dir ? B->mv : B->mu;
    const int xa = dir ? A->mu : A->mv, xb = dir ? B->mu : B->mv;
    const int na = dir ? A->nu : A->nv, nb = dir ? B->nu : B->nv;
    if (ma != mb || xa != xb || na != nb || A->ratu != B->ratu || A->ratv != B->ratv ||
        A->dim != B->dim)
        return 0;
    const int across = 1 - dir, g = point_len(A);
    // From the top (right) end of both lines downwards.
    NK_SNODE* a = line_last(A, dir);
    NK_SNODE* b = B->node0;
    while (a && step_of(a, across))
        a = step_of(a, across);
    while (b && step_of(b, across))
        b = step_of(b, across);
    // Knots may differ by 1e-10. Points are compared by squared distance, so 1e-12 stands for a
    // distance of 1e-6, and the weight counts as one more coordinate.
    for (; a && b; a = back_of(a, across), b = back_of(b, across)) {
        if (std::fabs(*cell_of(a, across) - *cell_of(b, across)) > 1e-10)
            return 0;
        if ((a->Pw != nullptr) != (b->Pw != nullptr))
            return 0;
        if (a->Pw && nk_v_dist_sq(a->Pw, b->Pw, g) > 1e-12)
            return 0;
    }
    // Both lines must run out together; a leftover node means the grids differ in size.
    return !a && !b;
}

int nk_srf_q_join_u(NK_SURFACE* srfA, NK_SURFACE* srfB) { return q_join(srfA, srfB, 0); }

// Appends *srf2 after srf along u (dir 0) or v: srf's last line stands for
// srf2's first control line; srf2 is consumed.
static int join_dir(NK_SURFACE* srf, NK_SURFACE** srf2, int dir)
{
    if (!srf || !srf2)
        return 0;
    // A null surface counts as nothing to append and succeeds. Each return of 0 leaves *srf2 with
    // the caller.
    NK_SURFACE* s2 = *srf2;
    if (!s2)
        return 1;
    if (s2 == srf || !srf->node0 || !s2->node0)
        return 0;
    const int m = dir ? srf->mv : srf->mu;
    const int across = 1 - dir;
    // The two grids must match line for line across the join, and srf2's
    // kept lines must not share a cell with the lines left out.
    if (m != (dir ? s2->mv : s2->mu) || (dir ? srf->mu : srf->mv) != (dir ? s2->mu : s2->mv) ||
        (dir ? srf->nu : srf->nv) != (dir ? s2->nu : s2->nv) || point_len(srf) != point_len(s2) ||
        srf->dim != s2->dim)
        return 0;
    // node0 of srf2 has index m - 1, so the m lines up to and including it go, and the line after
    // it becomes the first one kept.
    NK_SNODE* keep = line_at(s2, dir, m);  // first line of srf2 that stays
    NK_SNODE* drop = line_at(s2, dir, m - 1);
    if (!keep || !drop || cell_of(keep, dir) == cell_of(drop, dir))
        return 0;
    // srf2 is moved so that its domain starts where srf ends; a gap within 1e-10 is closed by
    // writing the value itself.
    const double end = *cell_of(srf->noden, dir);
    if (std::fabs(*cell_of(s2->node0, dir) - end) > 1e-10)
        shift_dir(end, s2, dir);
    else
        *cell_of(s2->node0, dir) = end;
    // srf2's v (u) cells and the cells of the lines left out, each once.
    std::vector<NK_KNOT*> cells;
    for (NK_SNODE* p = line_at(s2, across, 0); p; p = step_of(p, across))
        if (!back_of(p, across) || cell_of(back_of(p, across), across) != cell_of(p, across))
            cells.push_back(cell_of(p, across));
    // The cells are listed while srf2 is still intact, because the loop below frees nodes and
    // relinks the rest. They are freed only when no node uses them any more.
    for (NK_SNODE* p = line_at(s2, dir, 0); p != keep; p = step_of(p, dir))
        if (!back_of(p, dir) || cell_of(back_of(p, dir), dir) != cell_of(p, dir))
            cells.push_back(cell_of(p, dir));
    // Line by line across: srf's last node meets srf2's kept node.
    NK_SNODE* a = line_last(srf, dir);
    NK_SNODE* b = keep;
    while (back_of(a, across))
        a = back_of(a, across);
    while (back_of(b, across))
        b = back_of(b, across);
    const int g = point_len(srf);
    for (; a && b; a = step_of(a, across), b = step_of(b, across)) {
        // Free the left-out nodes of this line.
        for (NK_SNODE* p = back_of(b, dir); p;) {
            NK_SNODE* q = back_of(p, dir);
            nk_mem_free((void**)&p->Pw, sizeof(double) * (size_t)g);
            nk_mem_free((void**)&p, sizeof(NK_SNODE));
            p = q;
        }
        (dir ? a->vnext : a->unext) = b;
        (dir ? b->vprev : b->uprev) = a;
        // The kept nodes take srf's cells across the join, so later changes to those knots reach
        // the joined part too.
        for (NK_SNODE* p = b; p; p = step_of(p, dir))
            cell_of(p, across) = cell_of(a, across);
    }
    for (NK_KNOT* c : cells)
        nk_mem_free((void**)&c, sizeof(NK_KNOT));
    // The join knot keeps its m copies from srf, which adds m - 1 spans of zero length. Cubic
    // surfaces with 2 and 1 spans therefore give 2 + 1 + 2 = 5.
    srf->noden = s2->noden;
    (dir ? srf->nv : srf->nu) += (dir ? s2->nv : s2->nu) + m - 1;
    if (srf->box && s2->box)
        nk_box_union(srf->box, s2->box, srf->box, srf->dim);
    nk_sub_free_all(&srf->sub);
    // The nodes now belong to srf, so srf2 must let go of them before its shell is freed.
    s2->node0 = s2->noden = s2->node = nullptr;
    nk_free_srf(srf2);
    *srf2 = nullptr;
    srf->stype = 0;
    srf->node = srf->node0;
    nk_set_srf_form(srf);
    nk_set_srf_poles(srf);
    return 1;
}

int nk_srf_join_u(NK_SURFACE* srf, NK_SURFACE** srf2) { return join_dir(srf, srf2, 0); }
int nk_srf_join_v(NK_SURFACE* srf, NK_SURFACE** srf2) { return join_dir(srf, srf2, 1); }

// ---- matching two surfaces -------------------------------------------------

int nk_srf_match_pair(NK_SURFACE** srfA, NK_SURFACE** srfB, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!srfA || !srfB || !*srfA || !*srfB)
        return 0;
    // Stacked in v (one column of two rows), then side by side in u.
    NK_SURFACE* col0[1] = {*srfA};
    NK_SURFACE* col1[1] = {*srfB};
    NK_SURFACE** stacked[2] = {col0, col1};
    int e = 0;
    nk_srf_ary_compat(stacked, 1, 2, -7, &e);
    *srfA = col0[0];
    *srfB = col1[0];
    if (e != 0) {
        *err = 1;
        return -1;
    }
    NK_SURFACE* row[2] = {*srfA, *srfB};
    NK_SURFACE** side[1] = {row};
    nk_srf_ary_compat(side, 2, 1, -7, &e);
    *srfA = row[0];
    *srfB = row[1];
    if (e != 0) {
        *err = 2;
        return -1;
    }
    nk_set_sbox(*srfA);
    nk_set_sbox(*srfB);
    // srfA keeps its parameters; only srfB is mapped linearly, which leaves its shape alone.
    double u[2] = {0, 1}, v[2] = {0, 1};
    nk_srf_domain(*srfA, u, v);
    nk_srf_reparam_u(*srfB, u[0], u[1]);
    nk_srf_reparam_v(*srfB, v[0], v[1]);
    return 0;
}

// nk_pcrv_srf.cpp: the parameter curve of a 3-D spline lying on a surface.
// The curve is walked through a grid of the surface's span cells: where it
// leaves a cell comes from its crossings with the cell's four boundary
// curves, one 2-D piece is fitted per cell, and the pieces are joined. A
// plane with a curve of degree at most 2 is mapped exactly instead.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/intersect/nk_intersect.h"
#include "src/nk/nk_fit_edge.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// PTOL separates curve and surface parameters that count as equal; KDIST is the looser limit, used
// for 3-D distances and, in step_cell, for the gap between a parameter and a cell bound.
constexpr double PTOL = 1e-10;
constexpr double KDIST = 1e-6;
constexpr int FIT_SAMPLES = 8;

// The first node after p along u (along v when in_v) with another knot cell.
NK_SNODE* next_cell(NK_SNODE* p, bool in_v)
{
    // Knots are compared by pointer, not by value: nodes that share one knot cell form a run, and
    // the walk skips the rest of the run.
    NK_SNODE* f = in_v ? p->vnext : p->unext;
    while (f && (in_v ? f->v == p->v : f->u == p->u))
        f = in_v ? f->vnext : f->unext;
    return f;
}

// Of several nodes on one knot, the last is the one whose successor lies on the next knot, so it
// can stand as the start of a span.
NK_SNODE* last_of_run(NK_SNODE* p, bool in_v)
{
    for (;;) {
        NK_SNODE* f = in_v ? p->vnext : p->unext;
        if (!f || (in_v ? f->v != p->v : f->u != p->u))
            return p;
        p = f;
    }
}

// Start nodes of the non-empty spans along u (in_v false) or v from node0.
std::vector<NK_SNODE*> span_starts(NK_SURFACE* srf, bool in_v)
{
    std::vector<NK_SNODE*> out;
    const double end = in_v ? *srf->noden->v : *srf->noden->u;
    // With knots 0 0 0 1 2 2 2 the walk records the third 0 and the 1, then stops because the next
    // knot value has reached the end of the domain. Repeated end knots therefore give no cell.
    for (NK_SNODE* c = last_of_run(srf->node0, in_v); c;) {
        NK_SNODE* f = next_cell(c, in_v);
        if (!f)
            break;
        out.push_back(c);
        if ((in_v ? *f->v : *f->u) >= end)
            break;
        c = last_of_run(f, in_v);
    }
    return out;
}

// The cell bounds are read through the start node. cu1 and cv1 dereference next_cell without a
// test, which holds because span_starts records a node only after finding its successor.
double cu0(const NK_PCRV_CELL* c) { return *c->snode->u; }
double cv0(const NK_PCRV_CELL* c) { return *c->snode->v; }
double cu1(const NK_PCRV_CELL* c) { return *next_cell(c->snode, false)->u; }
double cv1(const NK_PCRV_CELL* c) { return *next_cell(c->snode, true)->v; }

// Sides are numbered 0 low v, 1 high u, 2 high v, 3 low u, so the opposite side is (i + 2) % 4.
// Crossing arrays, flags and side_uv all depend on this order.
NK_PCRV_CELL* neighbour(NK_PCRV_CELL* c, int side)
{
    switch (side) {
    case 0: return c->down;
    case 1: return c->right;
    case 2: return c->up;
    default: return c->left;
    }
}

// The cell whose span holds (u, v), walking from any cell of the grid.
NK_PCRV_CELL* cell_at(NK_PCRV_CELL* c, double u, double v)
{
    // The comparisons are strict, so a point on a shared knot line stays in whichever of the two
    // cells the walk reaches first: u = 1 is accepted by both [0,1] and [1,2]. A point outside the
    // domain ends in a border cell. The guard bounds the number of steps.
    for (int guard = 0; c && guard < 1 << 20; ++guard) {
        if (u < cu0(c) && c->left)
            c = c->left;
        else if (u > cu1(c) && c->right)
            c = c->right;
        else if (v < cv0(c) && c->down)
            c = c->down;
        else if (v > cv1(c) && c->up)
            c = c->up;
        else
            return c;
    }
    return c;
}

// The patch is built on first need and kept in the cell until nk_srf_cell_grid_free runs with mode
// 0 or 2.
bool make_patch(NK_PCRV_CELL* cell, NK_SURFACE* srf, int* err)
{
    if (cell->patch)
        return true;
    NK_SNODE* keep = srf->node;
    // The span to extract is passed through srf->node, so the caller's current node is put back
    // right after the call.
    srf->node = cell->snode;
    int e = 0;
    cell->patch = nk_srf_span_bez(srf, nullptr, &e);
    srf->node = keep;
    if (e)
        *err = e;
    return cell->patch != nullptr;
}

// The crossings of the wrapped curve with the sides of cell that are not
// known yet; a ring found here is shared with the neighbour across it.
void cell_sides(NK_CURVE* wrap, double tol, NK_PCRV_CELL* cell, NK_SURFACE* srf, int* err)
{
    // A non-zero flag means the side has been dealt with, even if its ring is null because there
    // are no crossings. The rings belong to one curve, so a grid must have them cleared before it
    // serves another.
    if (cell->flag[0] && cell->flag[1] && cell->flag[2] && cell->flag[3])
        return;
    for (int i = 0; i < 4; ++i) {
        if (cell->flag[i])
            continue;
        if (!make_patch(cell, srf, err))
            return;
        NK_CURVE* side = nk_srf_side_crv(cell->patch, i);
        NK_CCXD* ring = nullptr;
        if (side) {
            if (i >= 2) {
                // Every side runs in increasing surface parameter.
                nk_bs_rev(side->bs0);
                // After the reversal the side's parameter is shifted to begin at the cell's low u
                // (side 2) or low v (side 3). A crossing's side parameter can then be used
                // directly as a surface parameter in side_uv.
                nk_bs_shift_t(i == 2 ? cu0(cell) : cv0(cell), side->bs0);
                nk_set_bs_box(side->bs0);
                nk_set_crv_box(side);
            }
            // The wrapped curve goes in first and the side second, so in the records s is the
            // parameter on the curve and t the one on the side.
            NK_XCC_HEADER* x = nk_bld_xcc_header(wrap, side, std::max(tol, KDIST), nullptr);
            int e = 0;
            const bool made = x != nullptr;
            if (x)
                nk_xcc_eps(x, &e);
            if (x) {
                // The ring is detached before the header is freed so that it outlives the header
                // and can pass to the cell.
                ring = x->ccxd0;
                x->ccxd0 = nullptr;
                nk_free_xcc_header(&x);
            }
            nk_free_crv(&side);
            // On failure the ring is released and the flag stays 0, so the side still counts as
            // unknown. Sides finished earlier in the loop keep their results.
            if (e || !made) {
                nk_free_ccxd(&ring);
                *err = e ? e : 1;
                return;
            }
        }
        cell->xing[i] = ring;
        // Flag 1 marks the cell that owns the ring and flag 2 the neighbour that borrows it. For
        // example, side 1 of this cell is side (1 + 2) % 4 = 3 of the cell to its right.
        cell->flag[i] = 1;
        NK_PCRV_CELL* nb = neighbour(cell, i);
        if (nb) {
            nb->xing[(i + 2) % 4] = ring;
            nb->flag[(i + 2) % 4] = 2;
        }
    }
}

bool proper(const NK_CCXD* r)
{
    return r->md_A_to_B && r->md_B_to_A;
}

// The surface point of side `side` of cell at side parameter s.
void side_uv(const NK_PCRV_CELL* cell, int side, double s, double* uv)
{
    // The fixed coordinate is taken from the knot itself, so an exit point lies exactly on the
    // grid line. In a cell [0,1] x [2,3], side 1 at s = 2.5 gives (1, 2.5).
    switch (side) {
    case 0: uv[0] = s; uv[1] = cv0(cell); break;
    case 1: uv[0] = cu1(cell); uv[1] = s; break;
    case 2: uv[0] = s; uv[1] = cv1(cell); break;
    default: uv[0] = cu0(cell); uv[1] = s; break;
    }
}

// Walks each ring once from its head; false when the ring is empty.
template <class F>
void each_record(NK_CCXD* ring, F f)
{
    if (!ring)
        return;
    // The ring is circular, so the end is recognised by coming back to the head. The callback ends
    // the walk early by returning false.
    NK_CCXD* r = ring;
    do {
        if (!f(r))
            return;
        r = r->next;
    } while (r != ring);
}

}  // namespace

// Mode 0 asks whether the curve is on a side of the cell at t; other modes look for the earliest
// exit after t. Only stored rings are read, so cell_sides must have run for the cell, and records
// are expected in increasing s. When 0 is returned the outputs are unchanged.
int nk_pcrv_cell_exit(double t, NK_PCRV_CELL* cell, int mode, double* t_out, double* s_out,
                      int* side)
{
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        NK_CCXD* ring = cell->xing[i];
        if (!ring)
            continue;
        // R: the first record not below t by more than the tolerance.
        NK_CCXD* R = nullptr;
        each_record(ring, [&](NK_CCXD* r) {
            if (r->s >= t - PTOL) {
                R = r;
                return false;
            }
            return true;
        });
        if (!R)
            continue;
        if (mode == 0) {
            // Several records can share one parameter, so those within PTOL of t are tried until
            // one is proper. The reported parameter is t itself, not the record's s.
            for (NK_CCXD* r = R;; r = r->next) {
                if (std::fabs(r->s - t) > PTOL)
                    break;
                if (proper(r)) {
                    *t_out = t;
                    *s_out = r->t;
                    *side = i;
                    return 1;
                }
                if (r->next == ring)
                    break;
            }
            continue;
        }
        double f = t;
        NK_CCXD* r = R;
        // The curve already touches this side at t. Linked records at nearly the same side
        // parameter count as one contact, and f moves to the last of them, so that the contact
        // just used to enter the cell is not taken for the next exit.
        if (std::fabs(R->s - t) <= PTOL) {
            while (r->next != ring && r->to == 0 && r->next->from == 0 &&
                   std::fabs(r->next->t - R->t) <= KDIST)
                r = r->next;
            f = r->s;
        }
        for (;; r = r->next) {
            if (r->s > f + PTOL && proper(r)) {
                // An overlap start followed by a later crossing is passed.
                const bool overlap_start = r->parallel != 0 && r->to == 0 && r->next != ring &&
                                           proper(r->next) && r->next->s > r->s;
                if (!overlap_start) {
                    // The earliest exit over the four sides wins. On a tie within PTOL, as at a
                    // corner, the lower side number stays: exits at 0.4 on sides 1 and 2 report
                    // side 1.
                    if (!found || r->s < *t_out - PTOL) {
                        *t_out = r->s;
                        *s_out = r->t;
                        *side = i;
                        found = true;
                    }
                    // The ring is ordered by s, so later records of this side cannot give an
                    // earlier exit.
                    break;
                }
            }
            if (r->next == ring)
                break;
        }
    }
    return found ? 1 : 0;
}

// Returns the cell at low u and low v, or null if the surface has no usable span or memory runs
// out. The caller owns the grid and releases it with nk_srf_cell_grid_free; patches and crossings
// are filled in later, on demand.
NK_PCRV_CELL* nk_srf_cell_grid(NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden)
        return nullptr;
    const std::vector<NK_SNODE*> us = span_starts(srf, false);
    const std::vector<NK_SNODE*> vs = span_starts(srf, true);
    const size_t nu = us.size(), nv = vs.size();
    if (!nu || !nv)
        return nullptr;
    // Rows as steps along v from the first row.
    std::vector<int> vstep(nv);
    // The number of vnext steps to a row is counted once in the first column and then repeated
    // from the start node of every other column.
    for (size_t j = 0; j < nv; ++j) {
        int k = 0;
        for (NK_SNODE* p = srf->node0; p && p != vs[j]; p = p->vnext)
            ++k;
        vstep[j] = k;
    }
    std::vector<NK_PCRV_CELL*> cells(nu * nv, nullptr);
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j < nv; ++j) {
            NK_PCRV_CELL* c = (NK_PCRV_CELL*)nk_mem_alloc(sizeof(NK_PCRV_CELL));
            if (!c) {
                for (NK_PCRV_CELL*& x : cells)
                    nk_mem_free((void**)&x, sizeof(NK_PCRV_CELL));
                return nullptr;
            }
            *c = NK_PCRV_CELL{};
            NK_SNODE* p = us[i];
            for (int k = 0; k < vstep[j] && p; ++k)
                p = p->vnext;
            c->snode = p;
            cells[i * nv + j] = c;
        }
    // Linking needs a second pass because the right and upper neighbours must already exist.
    // Border links stay null even on a closed surface; crossing a seam is left to next_cell_of.
    for (size_t i = 0; i < nu; ++i)
        for (size_t j = 0; j < nv; ++j) {
            NK_PCRV_CELL* c = cells[i * nv + j];
            c->left = i > 0 ? cells[(i - 1) * nv + j] : nullptr;
            c->right = i + 1 < nu ? cells[(i + 1) * nv + j] : nullptr;
            c->down = j > 0 ? cells[i * nv + j - 1] : nullptr;
            c->up = j + 1 < nv ? cells[i * nv + j + 1] : nullptr;
        }
    return cells[0];
}

// Mode 0 frees everything, mode 1 only the crossings, mode 2 only the patches. Mode 1 prepares the
// grid for another curve while keeping the patches, which depend on the surface alone. The pointer
// must be the low corner cell, since the walk goes only right and up.
void nk_srf_cell_grid_free(int mode, NK_PCRV_CELL** grid)
{
    if (!grid || !*grid)
        return;
    std::vector<NK_PCRV_CELL*> all;
    for (NK_PCRV_CELL* col = *grid; col; col = col->right)
        for (NK_PCRV_CELL* c = col; c; c = c->up)
            all.push_back(c);
    for (NK_PCRV_CELL* c : all) {
        if (mode == 0 || mode == 1) {
            for (int i = 0; i < 4; ++i) {
                // A shared ring is freed through its owner alone; the borrowed pointer is just
                // cleared, otherwise the ring would be freed twice.
                if (c->flag[i] == 1)
                    nk_free_ccxd(&c->xing[i]);
                c->xing[i] = nullptr;
                c->flag[i] = 0;
            }
        }
        if (mode == 0 || mode == 2) {
            nk_free_srf(&c->patch);
            nk_free_srf(&c->patch2);
        }
    }
    if (mode == 0) {
        for (NK_PCRV_CELL* c : all)
            nk_mem_free((void**)&c, sizeof(NK_PCRV_CELL));
        *grid = nullptr;
    }
}

NK_PCRV_CELL* nk_srf_cell_find(NK_PCRV_CELL* cell, NK_SNODE* snode)
{
    if (!cell || !snode)
        return nullptr;
    // Cells are matched by exact knot value, so another node of the same knot finds the same cell.
    // A node on the last knot of a direction starts no span, and the walk runs off the grid to
    // null.
    const double u = *snode->u, v = *snode->v;
    NK_PCRV_CELL* c = cell;
    while (c && cu0(c) != u)
        c = cu0(c) < u ? c->right : c->left;
    while (c && cv0(c) != v)
        c = cv0(c) < v ? c->up : c->down;
    return c;
}

namespace {

int sgn(double d)
{
    return d > PTOL ? 1 : d < -PTOL ? -1 : 0;
}

int toward_zero(int c)
{
    return c > 0 ? c - 1 : c < 0 ? c + 1 : 0;
}

// A null cell is passed through, so diagonal steps can be chained as horiz(vert(c, cv), cu)
// without tests in between. A zero code would go right, so callers pass non-zero codes only.
NK_PCRV_CELL* horiz(NK_PCRV_CELL* c, int cu)
{
    return c ? (cu < 0 ? c->left : c->right) : nullptr;
}

NK_PCRV_CELL* vert(NK_PCRV_CELL* c, int cv)
{
    return c ? (cv < 0 ? c->down : c->up) : nullptr;
}

// The parameter point of a curve point: on the collapsed side at a pole,
// else by the global search.
bool point_uv(NK_SURFACE* srf, const double* P, const double* D, double* uv, int* err)
{
    // At a pole one surface point corresponds to a whole side of the parameter domain, so the
    // curve direction is handed over as well. If that gives no answer the global search still
    // runs.
    if (srf->poleu || srf->polev) {
        double duv[2];
        if (nk_srf_pole_dir(srf, P, D, 0, uv, duv, err) == 1)
            return true;
    }
    return nk_srf_pt_global(srf, P, uv, err) == 1;
}

// The ends of a surface's domain in u and v, and which directions close.
struct Domain {
    double lo[2], hi[2];
    int closed[2];
};

Domain domain_of(const NK_SURFACE* srf)
{
    return {{*srf->node0->u, *srf->node0->v},
            {*srf->noden->u, *srf->noden->v},
            {srf->formu, srf->formv}};
}

// The cell from which the curve runs on at its start point uv. On a knot
// line the point lies on two cells: the one its direction points into. On
// the seam of a closed surface it has two parameter points: the low end
// when the direction increases that parameter, the high end when it
// decreases it (uv is moved there).
NK_PCRV_CELL* start_cell(NK_PCRV_CELL* grid, NK_SURFACE* srf, const double* D, double* uv)
{
    double duv[2];
    int e = 0;
    // Without a direction the point stays as the search found it.
    if (nk_srf_dir_to_uv(srf, D, uv, duv, &e) != 1 || e)
        duv[0] = duv[1] = 0.0;
    const Domain d = domain_of(srf);
    double probe[2];
    for (int k = 0; k < 2; ++k) {
        const int dir = sgn(duv[k]);
        // Only a closed direction has two parameter values for one seam point. Moving to the low
        // end for an increasing parameter leaves the whole domain ahead of the curve.
        if (d.closed[k] && dir != 0 &&
            (std::fabs(uv[k] - d.lo[k]) <= PTOL || std::fabs(uv[k] - d.hi[k]) <= PTOL))
            uv[k] = dir > 0 ? d.lo[k] : d.hi[k];
        // Only the probe is nudged, by 1e-7 of the domain width; uv keeps its exact value for the
        // fit. On the knot line u = 1 of a domain [0,2] with u increasing, the probe 1.0000002
        // falls in the cell above the line.
        probe[k] = uv[k] + dir * 1e-7 * (d.hi[k] - d.lo[k]);
    }
    return cell_at(grid, probe[0], probe[1]);
}

// A closed curve's parameter curve ends where it starts, or one period
// away in a closed direction when the curve goes once round it.
void close_ends(NK_SPLINE* out, NK_SURFACE* srf)
{
    // With rat == -1 the control points are stored multiplied by their weight, so they are divided
    // here and multiplied back at the end.
    const double w0 = out->rat == -1 ? out->node0->Pw[2] : 1.0;
    const double w1 = out->rat == -1 ? out->noden->Pw[2] : 1.0;
    const Domain d = domain_of(srf);
    for (int k = 0; k < 2; ++k) {
        const double a = out->node0->Pw[k] / w0, b = out->noden->Pw[k] / w1;
        const double period = d.hi[k] - d.lo[k];
        double e = a;
        // A gap over half a period is read as one full turn. With period 1 and start 0.25, an end
        // at 1.2500001 becomes 1.25, while one at 0.2500001 becomes 0.25. Only the last control
        // point moves.
        if (d.closed[k] && std::fabs(b - a) > 0.5 * period)
            e = b > a ? a + period : a - period;
        out->noden->Pw[k] = e * w1;
    }
}

double dist3(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Between cells A and B, the one the curve runs through after t.
NK_PCRV_CELL* pick_cell(NK_CURVE* wrap, NK_SPLINE* bs, double t, NK_SURFACE* srf,
                        NK_PCRV_CELL* A, NK_PCRV_CELL* B, double tol, bool* onbnd, int* err)
{
    *onbnd = false;
    // Both cells need their crossings before their exits can be compared, because
    // nk_pcrv_cell_exit reads only what is stored.
    cell_sides(wrap, tol, A, srf, err);
    if (*err)
        return nullptr;
    cell_sides(wrap, tol, B, srf, err);
    if (*err)
        return nullptr;
    double ta = 0, tb = 0, s = 0;
    int side = 0;
    const bool ea = nk_pcrv_cell_exit(t, A, 1, &ta, &s, &side) == 1;
    const bool eb = nk_pcrv_cell_exit(t, B, 1, &tb, &s, &side) == 1;
    // If just one of the cells has an exit still ahead, the curve is taken to run through that
    // one.
    if (eb && !ea)
        return B;
    if (ea && !eb)
        return A;
    double tq;
    // With no exit ahead in either cell, the curve's end point decides.
    if (!ea) {
        tq = *bs->noden->t;
    } else {
        // Different exits: the cell left first is the one entered now, so 0.4 for A against 0.7
        // for B gives A. Equal exits say nothing, so the point halfway is located instead: t = 0.4
        // and exits at 0.6 test 0.5.
        if (std::fabs(ta - tb) >= PTOL)
            return ta < tb ? A : B;
        tq = 0.5 * (t + ta);
    }
    double P[3], u = 0, v = 0;
    if (nk_eval1_0(tq, bs, P) < 0 || !nk_pt_on_srf(srf, P, &u, &v, std::max(tol, KDIST), err))
        return nullptr;
    if (ea) {
        // On the knot line the two cells share.
        const bool same_col = cu0(A) == cu0(B);
        const double line = same_col ? (cv0(A) < cv0(B) ? cv0(B) : cv0(A))
                                     : (cu0(A) < cu0(B) ? cu0(B) : cu0(A));
        *onbnd = std::fabs((same_col ? v : u) - line) <= PTOL;
    }
    NK_PCRV_CELL* c = cell_at(A, u, v);
    // A point that lands in a third cell settles nothing, and null is returned without an error
    // code.
    return c == A || c == B ? c : nullptr;
}

// The cell the curve moves into when it leaves cell at t, (u, v).
NK_PCRV_CELL* step_cell(NK_CURVE* wrap, NK_SURFACE* srf, NK_SPLINE* bs, double tol, double t,
                        double u, double v, NK_PCRV_CELL* cell, bool* left, int* err)
{
    *left = false;
    const double u0 = cu0(cell), u1 = cu1(cell), v0 = cv0(cell), v1 = cv1(cell);
    double C[4][3];
    const double cuv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // The corners are needed in 3-D because a curve point may coincide with a corner in space
    // while its parameters are still apart, as on a collapsed side.
    for (int k = 0; k < 4; ++k)
        if (nk_eval2_0(cuv[k][0], cuv[k][1], srf, C[k]) < 0)
            return nullptr;
    t = std::clamp(t, *bs->node0->t, *bs->noden->t);
    double W[3], D[3], duv[2];
    const double uv[2] = {u, v};
    if (nk_eval1_1(t, bs, W, D) < 0 || nk_srf_dir_to_uv(srf, D, uv, duv, err) != 1 || *err)
        return nullptr;
    // pu and pv hold the position in the cell: -2 at the low bound, 2 at the high bound, 0 in
    // between.
    int pu = 0, pv = 0;
    if (std::fabs(u - u0) <= KDIST || dist3(W, C[0]) <= KDIST || dist3(W, C[3]) <= KDIST)
        pu = -2;
    else if (std::fabs(u - u1) <= KDIST || dist3(W, C[1]) <= KDIST || dist3(W, C[2]) <= KDIST)
        pu = 2;
    if (std::fabs(v - v0) <= KDIST || dist3(W, C[0]) <= KDIST || dist3(W, C[1]) <= KDIST)
        pv = -2;
    else if (std::fabs(v - v1) <= KDIST || dist3(W, C[2]) <= KDIST || dist3(W, C[3]) <= KDIST)
        pv = 2;
    // When no side is within tolerance, a band of a tenth of the cell is tried, and only the
    // nearer side is kept. In a unit cell, (0.95, 0.02) lies in both bands, but 0.02 < 0.05, so it
    // counts as the low v side.
    if (pu == 0 && pv == 0) {
        const double hv = 0.1 * (v1 - v0), hu = 0.1 * (u1 - u0);
        const double dv = std::min(v - v0, v1 - v), du = std::min(u - u0, u1 - u);
        pv = v - v0 < hv ? -2 : v1 - v < hv ? 2 : 0;
        pu = u - u0 < hu ? -2 : u1 - u < hu ? 2 : 0;
        if (pu && pv) {
            if (dv <= du)
                pu = 0;
            else
                pv = 0;
        }
    }
    // On a side, the tangent must be nearly perpendicular to the surface normal; otherwise the
    // curve is not following the surface and the step is refused.
    if (pu || pv) {
        double P[3], N[3];
        if (nk_srf_pt_norm(u, v, srf, P, N) < 0 ||
            std::fabs(N[0] * D[0] + N[1] * D[1] + N[2] * D[2]) > 0.1)
            return nullptr;
    }
    // Position and direction combine into one code. At the high side, moving outward gives 2 + 1 =
    // 3, then 2: cross. Moving along the side gives 2, then 1: undecided. Moving inward gives 1,
    // then 0: stay. The sign tells which neighbour is meant.
    const int cu = toward_zero(pu + sgn(duv[0])), cv = toward_zero(pv + sgn(duv[1]));
    NK_PCRV_CELL* Y = cell;
    NK_PCRV_CELL* X = nullptr;
    const int au = std::abs(cu), av = std::abs(cv);
    // Both directions cross, so the target is the diagonal cell. If the grid ends there, the left
    // flag is set, which makes next_cell_of try the other side of a seam.
    if (au == 2 && av == 2) {
        NK_PCRV_CELL* h = horiz(cell, cu);
        if (h) {
            Y = vert(h, cv) ? vert(h, cv) : h;
            *left = !vert(h, cv);
        } else {
            Y = vert(cell, cv) ? vert(cell, cv) : cell;
            *left = true;
        }
    } else if (au == 2 && av == 1) {
        // u surely crosses but v is undecided, so the side neighbour and the diagonal cell beyond
        // it are both candidates, and pick_cell chooses below.
        NK_PCRV_CELL* h = horiz(cell, cu);
        if (h) {
            Y = h;
            X = horiz(vert(cell, cv), cu);
        } else {
            X = vert(cell, cv);
            *left = true;
        }
    } else if (au == 2) {
        Y = horiz(cell, cu) ? horiz(cell, cu) : cell;
        *left = !horiz(cell, cu);
    } else if (au == 1 && av == 2) {
        NK_PCRV_CELL* w = vert(cell, cv);
        if (w) {
            Y = w;
            X = vert(horiz(cell, cu), cv);
        } else {
            X = horiz(cell, cu);
            *left = true;
        }
    } else if (au == 1 && av == 1) {
        *left = true;
    } else if (au == 1) {
        // The curve runs along a side of this cell, so the cell itself competes with its neighbour
        // across that side.
        X = horiz(cell, cu);
    } else if (av == 2) {
        Y = vert(cell, cv) ? vert(cell, cv) : cell;
        *left = !vert(cell, cv);
    } else if (av == 1) {
        X = vert(cell, cv);
    }
    bool onbnd = false;
    if (X) {
        const bool was_this = Y == cell;
        Y = pick_cell(wrap, bs, t, srf, Y, X, tol, &onbnd, err);
        if (*err)
            return nullptr;
        // The curve runs on the line between this cell and its neighbour, so neither is entered;
        // the step is reported as unresolved.
        if (was_this && onbnd) {
            *left = true;
            return cell;
        }
    }
    if (!Y) {
        *left = true;
        return cell;
    }
    if (Y == cell)
        return cell;
    // The candidate must also win against the cell being left. This catches a curve that merely
    // touches the side and turns back.
    NK_PCRV_CELL* Z = pick_cell(wrap, bs, t, srf, Y, cell, tol, &onbnd, err);
    if (*err)
        return nullptr;
    if (!Z || onbnd || Z == cell) {
        *left = true;
        return cell;
    }
    return Z;
}

// step_cell, retried across the seams of a closed surface.
NK_PCRV_CELL* next_cell_of(NK_CURVE* wrap, NK_SURFACE* srf, NK_SPLINE* bs, double tol,
                           double t, double* u, double* v, NK_PCRV_CELL* cell, int* err)
{
    bool left = false;
    NK_PCRV_CELL* c = step_cell(wrap, srf, bs, tol, t, *u, *v, cell, &left, err);
    if (*err)
        return nullptr;
    if (c && !left)
        return c;
    // On a seam the same surface point has a second parameter value. The step is repeated from
    // there, across u, then v, then both. With closed u on [0,1] and u = 1, the retry starts from
    // u = 0 in the first column.
    const double ua = *srf->node0->u, ub = *srf->noden->u;
    const double va = *srf->node0->v, vb = *srf->noden->v;
    double wu = *u, wv = *v;
    bool can_u = false, can_v = false;
    if (srf->formu && std::fabs(*u - ua) <= PTOL) {
        wu = ub;
        can_u = true;
    } else if (srf->formu && std::fabs(*u - ub) <= PTOL) {
        wu = ua;
        can_u = true;
    }
    if (srf->formv && std::fabs(*v - va) <= PTOL) {
        wv = vb;
        can_v = true;
    } else if (srf->formv && std::fabs(*v - vb) <= PTOL) {
        wv = va;
        can_v = true;
    }
    const double tries[3][2] = {{wu, *v}, {*u, wv}, {wu, wv}};
    const bool use[3] = {can_u, can_v, can_u && can_v};
    for (int k = 0; k < 3; ++k) {
        if (!use[k])
            continue;
        NK_PCRV_CELL* from = cell_at(cell, tries[k][0], tries[k][1]);
        c = step_cell(wrap, srf, bs, tol, t, tries[k][0], tries[k][1], from, &left, err);
        if (*err)
            return nullptr;
        // On success the caller's uv moves to the other side of the seam, so the next piece starts
        // there.
        if (c && !left) {
            *u = tries[k][0];
            *v = tries[k][1];
            return c;
        }
    }
    return nullptr;
}

// The exact image of a spline in a single parallelogram plane patch: each
// control point replaced by its plane parameters, weights kept.
NK_SPLINE* plane_image(NK_SPLINE* bs, NK_SURFACE* srf)
{
    // The patch must be a single bilinear span. On a parallelogram the map from parameters to
    // space is affine, so mapping the control points maps the curve exactly.
    if (srf->mu != 1 || srf->mv != 1 || srf->nu != 1 || srf->nv != 1 || bs->dim != 3)
        return nullptr;
    int e = 0;
    NK_SRF_ANA* ana = nk_srf_ana_get(srf, &e);
    if (!ana || e || !ana->pln.pgram || ana->pln.det == 0.0)
        return nullptr;
    const NK_SRF_PLN& p = ana->pln;
    const double ua = *srf->node0->u, ub = *srf->noden->u;
    const double va = *srf->node0->v, vb = *srf->noden->v;
    NK_SPLINE* out = nk_bld_bs_like(bs, 2, nullptr, nullptr, 0, bs->rat, bs->form, 0.0);
    if (!out)
        return nullptr;
    NK_NODE* q = out->node0;
    for (NK_NODE* n = bs->node0; n && q; n = n->next, q = q->next) {
        if (!n->Pw || !q->Pw)
            break;
        // The weight is present for any rational spline, but the coordinates are premultiplied by
        // it only when rat == -1; h undoes just that case.
        const double w = bs->rat ? n->Pw[3] : 1.0;
        const double h = bs->rat == -1 ? w : 1.0;
        const double d[3] = {n->Pw[0] / h - p.O[0], n->Pw[1] / h - p.O[1], n->Pw[2] / h - p.O[2]};
        const double d1 = d[0] * p.E1[0] + d[1] * p.E1[1] + d[2] * p.E1[2];
        const double d2 = d[0] * p.E2[0] + d[1] * p.E2[1] + d[2] * p.E2[2];
        // Gram system [uu uv; uv vv] (a, b) = (d1, d2); det = uv^2 - uu vv.
        const double a = -(p.vv * d1 - p.uv * d2) / p.det;
        // With E1 = (2,0,0) and E2 = (0,1,0), uu = 4, uv = 0, vv = 1 and det = -4. For d = (1,
        // 0.5, 0), d1 = 2 and d2 = 0.5, so a = 0.5 and b = 0.5.
        const double b = -(p.uu * d2 - p.uv * d1) / p.det;
        // a and b are fractions of the patch edges, so they are scaled to the surface's own knot
        // range.
        const double uv[2] = {ua + a * (ub - ua), va + b * (vb - va)};
        q->Pw[0] = bs->rat == -1 ? uv[0] * w : uv[0];
        q->Pw[1] = bs->rat == -1 ? uv[1] * w : uv[1];
        if (bs->rat)
            q->Pw[2] = w;
    }
    out->node = out->node0;
    nk_set_bs_box(out);
    return out;
}

void free_pieces(std::vector<NK_SPLINE*>& pieces)
{
    for (NK_SPLINE*& p : pieces)
        nk_bs_free(&p);
    pieces.clear();
}

}  // namespace

// Returns a new spline owned by the caller, or null. Status is 0 for the exact plane image, 1 for
// a fitted curve and -1 on failure. *err is tested but not cleared here, so it must be zero on
// entry. The grid stays with the caller and keeps this curve's crossings.
NK_SPLINE* nk_bs_pcrv_on_srf(NK_SPLINE* bs, NK_SURFACE* srf, NK_PCRV_CELL* grid, double tol,
                             double ftol, int* status, int* err)
{
    int dummy_s = 0, dummy_e = 0;
    if (!status)
        status = &dummy_s;
    if (!err)
        err = &dummy_e;
    *status = -1;
    if (!bs || !srf || !grid || bs->dim != 3 || srf->dim != 3 || !bs->node0 || !bs->noden)
        return nullptr;
    // If the plane is not a single parallelogram patch, plane_image gives null and the general
    // walk below takes over.
    if (bs->m <= 2 && nk_srf_ana_kind(srf) == 1) {
        NK_SPLINE* out = plane_image(bs, srf);
        if (out) {
            *status = 0;
            return out;
        }
    }
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    double P0[3], D0[3], S[3], uv[2] = {0, 0};
    // The start point is evaluated back on the surface; a curve that starts farther away than tol
    // + KDIST is rejected before any cell work.
    if (nk_eval1_1(t0, bs, P0, D0) < 0 || !point_uv(srf, P0, D0, uv, err) || *err ||
        nk_eval2_0(uv[0], uv[1], srf, S) < 0 || dist3(S, P0) > tol + KDIST)
        return nullptr;
    // The wrapper takes over the spline it is given and is freed after the walk, so it gets a copy
    // and the caller's spline stays intact.
    NK_SPLINE* copy = nk_bs_copy(bs, nullptr, nullptr);
    NK_CURVE* wrap = copy ? nk_bs_to_crv(copy) : nullptr;
    if (!wrap) {
        nk_bs_free(&copy);
        *err = 1;
        return nullptr;
    }
    NK_PCRV_CELL* cell = start_cell(grid, srf, D0, uv);
    cell_sides(wrap, tol, cell, srf, err);
    double te = 0, se = 0;
    int side = 0;
    const bool closed = bs->form != 0;
    bool on_xing = false;
    if (!*err) {
        // This records whether the start, or the end of a closed curve, lies on a side of the
        // start cell. The ends are later matched only in that case.
        on_xing = nk_pcrv_cell_exit(t0, cell, 0, &te, &se, &side) == 1;
        if (closed && !on_xing)
            on_xing = nk_pcrv_cell_exit(t1, cell, 0, &te, &se, &side) == 1;
    }
    std::vector<NK_SPLINE*> pieces;
    double t = t0;
    bool first = true, produced = true, failed = *err != 0;
    while (!failed && t < t1 - PTOL) {
        // A pass without a piece means t did not advance by PTOL; going on could loop without end.
        if (!produced) {
            failed = true;
            break;
        }
        if (!first) {
            cell = next_cell_of(wrap, srf, bs, tol, t, &uv[0], &uv[1], cell, err);
            if (!cell || *err) {
                failed = true;
                break;
            }
            cell_sides(wrap, tol, cell, srf, err);
            if (*err) {
                failed = true;
                break;
            }
        }
        double uv_exit[2];
        // Without an exit the curve finishes inside this cell. The piece then runs to t1, and the
        // fit gets no prescribed end point.
        const bool has_exit = nk_pcrv_cell_exit(t, cell, 1, &te, &se, &side) == 1;
        if (has_exit)
            side_uv(cell, side, se, uv_exit);
        else
            te = t1;
        produced = false;
        if (te - t >= PTOL) {
            NK_SPLINE* piece = nullptr;
            nk_fit_pedge(srf, bs, t, uv, nullptr, te, has_exit ? uv_exit : nullptr, nullptr, ftol,
                         FIT_SAMPLES, &piece);
            if (!piece) {
                *err = -1;
                failed = true;
                break;
            }
            pieces.push_back(piece);
            double Q[2];
            // The next piece starts where this one really ends, not at the computed crossing,
            // which keeps the pieces joined.
            if (nk_eval1_0(*piece->noden->t, piece, Q) >= 0) {
                uv[0] = Q[0];
                uv[1] = Q[1];
            }
            produced = true;
        }
        t = te;
        first = false;
    }
    NK_CURVE* keep = wrap;
    nk_free_crv(&keep);
    if (failed || pieces.empty()) {
        free_pieces(pieces);
        return nullptr;
    }
    NK_CURVE* joined = nk_bs_to_crv(pieces[0]);
    if (!joined) {
        free_pieces(pieces);
        *err = 1;
        return nullptr;
    }
    for (size_t k = 1; k < pieces.size(); ++k)
        nk_crv_add_bs(joined, pieces[k]);
    // The pieces now belong to the joined curve, so the list is emptied without freeing them.
    pieces.clear();
    nk_set_crv_box(joined);
    NK_SPLINE* out = nk_crv_to_bs(joined);
    nk_free_crv(&joined);
    if (!out) {
        *err = 1;
        return nullptr;
    }
    if (closed && on_xing && out->node0->Pw && out->noden->Pw)
        close_ends(out, srf);
    nk_bs_improve(out, 0, 1, 1, KDIST);
    nk_set_bs_box(out);
    *status = 1;
    return out;
}

NK_SPLINE* nk_bs_pcrv(NK_SPLINE* bs, NK_SURFACE* srf, double tol, double ftol, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    // The grid lives for this one call. To map several curves onto one surface, keep a grid, call
    // nk_bs_pcrv_on_srf directly and clear the crossings with mode 1 between curves.
    NK_PCRV_CELL* grid = nk_srf_cell_grid(srf);
    if (!grid) {
        *err = 1;
        return nullptr;
    }
    int status = -1;
    NK_SPLINE* out = nk_bs_pcrv_on_srf(bs, srf, grid, tol, ftol, &status, err);
    nk_srf_cell_grid_free(0, &grid);
    // A curve that comes with a non-zero error code is released instead of being handed to the
    // caller.
    if (*err)
        nk_bs_free(&out);
    return out;
}

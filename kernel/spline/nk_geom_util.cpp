// nk_geom_util: small builders and helpers shared by the construction
// interface and the topology code: trimming loops from curves on a face and
// holes made of them, splitting a trimmed edge, control-point maps and
// transforms of surfaces, capping into a closed shell, point and parameter
// lists, the least-squares plane of a point set, the guarded unit cross
// product, and the principal axes of a point set's moments.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/spline/nk_crv_int.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_api.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_topo_rec.h"

#include <cmath>
#include <utility>
#include <vector>

// ---- loops from curves -------------------------------------------------------

static NK_SPLINE* last_bs(const NK_CURVE* crv)
{
    return crv->bs0->prev ? crv->bs0->prev : crv->bs0;
}

// A new curve of dimension dim holding the spline, boxed.
static NK_CURVE* crv_of(NK_SPLINE* bs, int dim)
{
    // On null the spline still belongs to the caller, who must free it; on success it goes with
    // the curve.
    NK_CURVE* c = nk_bld_crv(dim);
    if (!c)
        return nullptr;
    nk_crv_add_bs(c, bs);
    nk_set_crv_box(c);
    return c;
}

// The first (last) control point of a spline as n plain coordinates.
static void end_pt(const NK_SPLINE* bs, int last, double* P, int n)
{
    const NK_NODE* nd = last ? nk_bs_last_node(bs) : bs->node0;
    // With rat -1 the stored coordinates are multiplied by the weight in Pw[dim]: (2, 4, 2) in 2-D
    // gives the point (1, 2).
    const double w = bs->rat == -1 ? nd->Pw[bs->dim] : 1.0;
    for (int c = 0; c < n; ++c)
        P[c] = nd->Pw[c] / w;
}

// next is read before the loop is freed, and a loop that is its own next ends the walk; this
// counts on nk_free_bnd closing the ring round the gap.
static void free_bnd_ring(NK_BOUNDARY** ring)
{
    while (*ring) {
        NK_BOUNDARY* next = (*ring)->next != *ring ? (*ring)->next : nullptr;
        nk_free_bnd(ring);
        *ring = next;
    }
}

// Each spline of crv gives one tedge, with a copy as its edge and a 2-D image on the face's
// surface as its pedge. Form -1 makes a separate loop of each piece, other forms a single loop.
// The loops are not linked to the face, crv stays the caller's, and a failure returns null with
// *err nonzero.
NK_BOUNDARY* nk_bld_bnd_crv(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    NK_SURFACE* srf = face ? face->srf : nullptr;
    if (!crv || !crv->bs0 || crv->dim != 3 || !srf || srf->dim != 3) {
        *ep = 1;
        return nullptr;
    }
    NK_PCRV_CELL* grid = nk_srf_cell_grid(srf);
    if (!grid) {
        *ep = 1;
        return nullptr;
    }
    const bool apart = crv->form == -1;
    NK_BOUNDARY* ring = nullptr;  // the loops of a curve in pieces
    NK_TEDGE* first = nullptr;    // the tedges of one loop
    bool ok = true;
    const std::vector<NK_SPLINE*> splines = nk_crv_ring(crv);
    for (size_t i = 0; i < splines.size() && ok; ++i) {
        if (i > 0)
            nk_srf_cell_grid_free(1, &grid);
        int status = -1;
        NK_SPLINE* pbs = nk_bs_pcrv_on_srf(splines[i], srf, grid, tol, pe_tol, &status, ep);
        NK_SPLINE* ebs = pbs && !*ep && status >= 0 ? nk_bs_copy(splines[i], nullptr, nullptr)
                                                    : nullptr;
        // Ownership moves step by step: a spline passes into its curve, and where that fails the
        // spline is freed here, which leaves at most pc to free.
        NK_CURVE* pc = ebs ? crv_of(pbs, 2) : nullptr;
        if (!pc)
            nk_bs_free(&pbs);
        NK_CURVE* ec = pc ? crv_of(ebs, 3) : nullptr;
        if (!ec)
            nk_bs_free(&ebs);
        if (!ec) {
            nk_free_crv(&pc);
            ok = false;
            break;
        }
        // A status of 0 records a pedge tolerance of zero, and nk_te_split then cuts the pedge
        // without moving the ends to a new foot point.
        const double ptol = status > 0 ? pe_tol : 0.0;
        if (apart) {
            NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, ec, tol, 0, -1, 0, pc, ptol,
                                     nullptr);
            NK_BOUNDARY* b = te ? nk_bld_bnd(ring, nullptr, nullptr, -1, te) : nullptr;
            if (te && !b)
                nk_free_te(&te);
            else if (!te) {
                nk_free_crv(&ec);
                nk_free_crv(&pc);
            }
            ok = b != nullptr;
            if (b && !ring)
                ring = b;
            continue;
        }
        if (first) {
            // The pieces of one loop meet exactly.
            NK_SPLINE* a = last_bs(first->prev->pedge);
            nk_bs_meet_ends(a, pc->bs0);
            nk_set_bs_box(a);
            nk_set_crv_box(first->prev->pedge);
            nk_set_bs_box(pc->bs0);
            nk_set_crv_box(pc);
        }
        // Passing first as the next neighbour puts te at the end of the ring, which is why
        // first->prev above is the piece just before.
        NK_TEDGE* te = nk_bld_te(first, nullptr, nullptr, ec, tol, 0, -1, 0, pc, ptol, nullptr);
        if (!te) {
            nk_free_crv(&ec);
            nk_free_crv(&pc);
            ok = false;
            break;
        }
        if (!first)
            first = te;
        nk_xss_split_bs(te, te, srf, ep);
        ok = *ep == 0;
    }
    nk_srf_cell_grid_free(0, &grid);
    if (ok && !apart && first) {
        int btype = -1;
        if (crv->form == 1 || crv->form == 2) {
            // A closed curve: the loop's ends are made to meet when they
            // lie within a quarter of the domain of each other.
            NK_SPLINE* a = last_bs(first->prev->pedge);
            NK_SPLINE* b = first->pedge->bs0;
            double P[2], Q[2], u[2], v[2];
            end_pt(a, 1, P, 2);
            end_pt(b, 0, Q, 2);
            nk_srf_domain(srf, u, v);
            // Ends further apart are left alone, as on a loop running round a closed surface: in a
            // u domain of 0 to 1, ends at 0.1 and 0.9 differ by 0.8 and stay, while 0.30 and 0.31
            // are joined if v is close too.
            if (std::fabs(P[0] - Q[0]) < 0.25 * (u[1] - u[0]) &&
                std::fabs(P[1] - Q[1]) < 0.25 * (v[1] - v[0])) {
                nk_bs_meet_ends(a, b);
                nk_set_bs_box(a);
                nk_set_bs_box(b);
                nk_set_crv_box(first->prev->pedge);
                nk_set_crv_box(first->pedge);
                btype = -2;
            }
        }
        ring = nk_bld_bnd(nullptr, nullptr, nullptr, btype, first);
        ok = ring != nullptr;
        if (ring)
            first = nullptr;
    }
    if (!ok || !ring) {
        nk_free_te_ring(&first);
        free_bnd_ring(&ring);
        if (!*ep)
            *ep = 1;
        return nullptr;
    }
    NK_BOUNDARY* b = ring;
    do {
        nk_set_bnd_box(b);
        b = b->next;
    } while (b && b != ring);
    return ring;
}

// ---- splitting a trimmed edge -------------------------------------------------

// Writes (u, v) into a 2-D node, keeping its weight.
static void put_uv(const NK_SPLINE* bs, NK_NODE* nd, const double* uv)
{
    // Multiplying by the weight makes end_pt give the same uv back.
    const double w = bs->rat == -1 ? nd->Pw[bs->dim] : 1.0;
    nd->Pw[0] = uv[0] * w;
    nd->Pw[1] = uv[1] * w;
}

// The edge must start at the split point, where pedge_a ends and pedge_b begins. The foot of that
// point on srf becomes the common end of both pedges, and its parameter their end knot.
void nk_te_split_uv(int rev, NK_CURVE* edge, NK_CURVE* pedge_a, NK_CURVE* pedge_b,
                    NK_SURFACE* srf, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!edge || !edge->bs0 || !edge->bs0->node0 || edge->dim != 3 || !pedge_a ||
        !pedge_a->bs0 || pedge_a->dim != 2 || !pedge_b || !pedge_b->bs0 || pedge_b->dim != 2 ||
        !srf || srf->dim != 3 || !srf->node0) {
        *ep = 1;
        return;
    }
    NK_SPLINE* eb = edge->bs0;
    double X[3];
    end_pt(eb, 0, X, 3);
    // A reversed edge runs on negated parameters: an edge start of -0.4 is 0.4 on the pedges.
    const double k = rev ? -*eb->node0->t : *eb->node0->t;
    NK_SPLINE* a = last_bs(pedge_a);
    NK_SPLINE* b = pedge_b->bs0;
    double uv[2], S[3], Su[3], Sv[3], N[3];
    NK_DRV_GRID1 g;
    NK_SRFD rec;
    nk_srfd_bind(srf, uv, S, Su, Sv, N, nk_init_drv_grid1(&g), nullptr, &rec);
    if (nk_srf_ana_kind(srf) == 1) {
        if (!nk_srfd_fd(&rec)) {
            *ep = 2;
            return;
        }
        const NK_PLN_FRAME f = {srf, uv, X, Su, Sv};
        nk_pln_pt_uv(&f, ep);
        if (*ep)
            return;
    } else {
        // uv is bound to rec above, so the old start of pedge_b serves as the first guess, and the
        // foot is read from the same array below.
        end_pt(b, 0, uv, 2);
        double Q[3];
        if (nk_srfd_foot(X, &rec, Q, 1e-8) <= 0) {
            *ep = 3;
            return;
        }
    }
    // The pedges are not written before this point, so an error return leaves both as they were.
    put_uv(a, nk_bs_last_node(a), uv);
    put_uv(b, b->node0, uv);
    *a->noden->t = k;
    *b->node0->t = k;
    nk_set_bs_box(a);
    nk_set_bs_box(b);
    nk_set_crv_box(pedge_a);
    nk_set_crv_box(pedge_b);
}

// The new tedge returned takes the part before t and te keeps the part after. *err is 1 for a bad
// t or tedge, 2 for a tedge with a twin, 3 when cutting or building fails and 4 when the new pedge
// ends cannot be placed.
NK_TEDGE* nk_te_split(double t, NK_TEDGE* te, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    double pd[2], ed[2];
    if (!te || !te->pedge || !std::isfinite(t) || nk_crv_domain(te->pedge, pd) != 0) {
        *ep = 1;
        return nullptr;
    }
    // A shared edge would have to be split on the twin's side as well.
    if (te->twin) {
        *ep = 2;
        return nullptr;
    }
    const double ktol = nk_tol.knot;
    const double s = te->revedge ? -t : t;
    // t must lie inside both domains by more than the knot tolerance, so that neither piece
    // shrinks to nothing.
    if (!(t > pd[0] + ktol && t < pd[1] - ktol) ||
        (te->edge && (nk_crv_domain(te->edge, ed) != 0 || !(s > ed[0] + ktol && s < ed[1] - ktol)))) {
        *ep = 1;
        return nullptr;
    }
    int gerr = 0;
    const int gcon = nk_te_gcon(te, &gerr);
    // The pieces are cut from copies, so a failure leaves te as it was.
    NK_CURVE* pc = nk_crv_copy(te->pedge, nullptr);
    NK_CURVE* ec = te->edge ? nk_crv_copy(te->edge, nullptr) : nullptr;
    // nk_crv_split_at returns the part before and leaves the rest in its argument; getting the
    // argument itself back counts as no cut.
    NK_CURVE* pa = pc ? nk_crv_split_at(pc, t) : nullptr;
    NK_CURVE* ea = ec ? nk_crv_split_at(ec, s) : nullptr;
    auto drop = [&]() {
        if (pa != pc)
            nk_free_crv(&pa);
        if (ea != ec)
            nk_free_crv(&ea);
        nk_free_crv(&pc);
        nk_free_crv(&ec);
    };
    if (!pa || pa == pc || (te->edge && (!ec || !ea || ea == ec))) {
        drop();
        *ep = 3;
        return nullptr;
    }
    // ec now runs from the split point on: the piece after t, or before it
    // when the edge runs against the pedge.
    NK_SURFACE* srf = te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
    if (ec && srf && te->pe_tol > nk_tol.eps) {
        nk_te_split_uv(te->revedge, ec, pa, pc, srf, ep);
        if (*ep) {
            drop();
            *ep = 4;
            return nullptr;
        }
    }
    // For a reversed edge the pieces change places: t 0.3 on a pedge of 0 to 1 cuts the edge at
    // -0.3 on -1 to 0, and ec, from -0.3 to 0, matches t from 0 to 0.3.
    NK_CURVE* e_before = te->revedge ? ec : ea;
    NK_CURVE* e_after = te->revedge ? ea : ec;
    NK_TEDGE* nt = nk_bld_te(nullptr, nullptr, te->owner, e_before, te->e_tol, te->revedge, gcon,
                             te->mono, pa, te->pe_tol, nullptr);
    if (!nt) {
        drop();
        *ep = 3;
        return nullptr;
    }
    // te is first changed here, after the last error return. In a ring of te alone, te->prev is te
    // itself, so the two end up as each other's neighbours.
    nt->next = te;
    nt->prev = te->prev;
    if (te->prev)
        te->prev->next = nt;
    te->prev = nt;
    // The loop keeps its starting point.
    if (te->owner && te->owner->te0 == te)
        te->owner->te0 = nt;
    // The owners are read before the old curves are freed. A curve owned by te passes to the tedge
    // that now uses it; another owner is kept for both halves.
    void* eowner = te->edge ? te->edge->owner : nullptr;
    void* powner = te->pedge->owner;
    nk_free_crv(&te->edge);
    nk_free_crv(&te->pedge);
    te->edge = e_after;
    te->pedge = pc;
    pc->owner = powner;
    pa->owner = powner == te ? nt : powner;
    if (e_after) {
        e_after->owner = eowner;
        e_before->owner = eowner == te ? nt : eowner;
    }
    if (te->owner)
        nk_set_bnd_box(te->owner);
    return nt;
}

// Whether a new loop lies inside the face as it is (points on its loops
// count as inside): samples of every pedge tested against the face's
// loops, so that a hole crossing the outer loop or lying outside it is
// refused.
static bool loop_inside_face(NK_BOUNDARY* bnd, NK_FACE* face)
{
    const int per_pedge = 8;
    NK_TEDGE* te = bnd->te0;
    for (int guard = 0; te && guard < 100000; ++guard) {
        double dom[2];
        if (te->pedge && nk_crv_domain(te->pedge, dom) == 0) {
            for (int k = 0; k < per_pedge; ++k) {
                double uv[3] = {0.0, 0.0, 0.0};
                // The samples run from 0 to 7/8 of the pedge: its end is left out, being the start
                // of the next one.
                const double t = dom[0] + (dom[1] - dom[0]) * k / per_pedge;
                if (nk_eval_crv_pt(t, te->pedge, uv) < 0)
                    continue;
                int on = 0;
                if (nk_q_uv_in_face(face, uv[0], uv[1], &on) == 0 && !on)
                    return false;
            }
        }
        te = te->next;
        if (te == bnd->te0)
            break;
    }
    return true;
}

// Returns 0 on success, 1 when the loop cannot be built, 2 when nk_q_sh_outer gives less than 1, 3
// for a face without loops and 4 when a sample lies outside. *err reports the building alone and
// stays 0 with 2, 3 and 4.
int nk_face_add_hole(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    NK_BOUNDARY* bnd = nk_bld_bnd_crv(crv, face, tol, pe_tol, ep);
    if (!bnd || *ep) {
        nk_free_bnd(&bnd);
        return 1;
    }
    if (!face->bnd0) {
        nk_free_bnd(&bnd);
        return 3;
    }
    if (nk_q_sh_outer(bnd) < 1) {
        nk_free_bnd(&bnd);
        return 2;
    }
    if (!loop_inside_face(bnd, face)) {
        nk_free_bnd(&bnd);
        return 4;
    }
    // The new loop goes at the end of the face's ring, before its first.
    bnd->btype = 1;
    bnd->owner = face;
    // A lone loop without a prev counts as its own last, so its next and prev both end up at bnd.
    NK_BOUNDARY* first = face->bnd0;
    NK_BOUNDARY* last = first->prev ? first->prev : first;
    bnd->next = first;
    bnd->prev = last;
    last->next = bnd;
    first->prev = bnd;
    return 0;
}

// The stored point of a control point as 3 coordinates (z 0 in 2-D).
static void get3(const double* Pw, int dim, double* P)
{
    P[0] = P[1] = P[2] = 0.0;
    for (int k = 0; k < dim && k < 3; ++k)
        P[k] = Pw[k];
}

// Serves as a marker: nk_srf_map_pts compares boxfn with its address and calls nk_box_map2
// instead.
int nk_box_by_fn(NK_MMBOX* box, void* data)
{
    (void)box;
    (void)data;
    return 0;
}

// fn gets up to three stored coordinates of each control point, padded with zeros, and the first
// dim of them are written back. The weight is neither passed nor changed.
void nk_srf_map_pts(NK_SURFACE* srf, NK_MAP_FN fn, void* data, NK_BOX_FN boxfn)
{
    if (!srf || !fn || !srf->node0)
        return;
    nk_sub_free_all(&srf->sub);
    const int dim = srf->dim < 3 ? srf->dim : 3;
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* q = row; q; q = q->unext) {
            if (!q->Pw)
                continue;
            double P[3];
            get3(q->Pw, dim, P);
            fn(P, data);
            nk_v_copy(P, q->Pw, dim);
        }
    // A box not yet made cannot be mapped: make it from the points.
    if (!boxfn || !srf->box || srf->dim != 3 || srf->box->max[0] < srf->box->min[0]) {
        // A max below the min marks a box not made yet. A null boxfn also ends here, as from
        // nk_srf_xform_mat, whose matrix may turn the surface.
        nk_set_sbox(srf);
    } else if (boxfn == nk_box_by_fn) {
        nk_box_map2(srf->box, fn, data);
    } else {
        boxfn(srf->box, data);
    }
}

// The two corners alone are mapped, so fn has to treat each axis apart and keep its direction:
// scaling by 2 takes 0 to 1 into 0 to 2, but a rotation can leave a max below its min.
int nk_box_map2(NK_MMBOX* box, NK_MAP_FN fn, void* data)
{
    if (!box || !fn)
        return 0;
    fn(box->max, data);
    return fn(box->min, data);
}

struct XformData {
    double** M;
    int dim;
};

static int xform_pt(double* P, void* data)
{
    const XformData* x = (const XformData*)data;
    double out[3];
    nk_mat_xform_pt(x->M, P, out, x->dim, x->dim);
    nk_v_copy(out, P, x->dim);
    return 0;
}

void nk_srf_xform_mat(NK_SURFACE* srf, double** M)
{
    if (!srf || !M || srf->dim < 1 || srf->dim > 3)
        return;
    XformData x = {M, srf->dim};
    nk_srf_map_pts(srf, xform_pt, &x, nullptr);
}

// *sh stays null until capping has succeeded. The codes are -1 for no sh, -2 for no object, -3
// when no shell can be made of it and -4 when capping fails.
int nk_srf_cap_sh(void* ob, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!ob)
        return -2;
    NK_SHELL* s = nullptr;
    if (nk_ob_to_sh(ob, &s) != 0 || !s)
        return -3;
    int err = 0;
    if (nk_sh_cap_planar(s, nk_tol.dist, nk_tol.dist, &err) < 0) {
        nk_free((void**)&s);
        return -4;
    }
    *sh = s;
    return nk_api_check_out((void**)sh);
}

int nk_pts_to_cpl(int dim, int n, const double* P, NK_CP_LIST** cpl)
{
    if (!cpl)
        return -1;
    *cpl = nullptr;
    if (dim < 1 || n < 1 || !P)
        return -1;
    NK_CP_LIST* list = nk_bld_cp_list(nullptr, nullptr, n, dim);
    if (!list)
        return -1;
    int i = 0;
    for (NK_CPOINT* cp = list->cp1; cp && i < n; cp = cp->next, ++i)
        nk_v_copy(P + (size_t)i * (size_t)dim, cp->Pw, dim);
    nk_set_cp_list_box(list);
    *cpl = list;
    return 0;
}

int nk_cpl_from_pts(int n, const double* pts, NK_CP_LIST** cpl)
{
    if (!cpl)
        return -1;
    *cpl = nullptr;
    if (n <= 0 || !pts)
        return -2;
    return nk_pts_to_cpl(3, n, pts, cpl) == 0 ? 0 : -2;
}

// Keeps the list ascending and duplicates in it: 2 put into 1, 2, 3 goes in just before the old 2.
// If the new point cannot be built, the list stays unchanged.
void nk_par_list_ins(double t, NK_CP_LIST* cpl)
{
    if (!cpl)
        return;
    NK_CPOINT* at = cpl->cp1;
    if (!at || t < at->Pw[0]) {
        NK_CPOINT* cp = nk_bld_cpt(at, nullptr, 1);
        if (!cp)
            return;
        cp->Pw[0] = t;
        cpl->cp1 = cp;
        if (!cpl->cpn)
            cpl->cpn = cp;
        ++cpl->n;
        return;
    }
    while (at != cpl->cpn && at->next && at->next->Pw[0] < t)
        at = at->next;
    NK_CPOINT* cp = nk_bld_cpt(at == cpl->cpn ? nullptr : at->next, at, 1);
    if (!cp)
        return;
    cp->Pw[0] = t;
    if (at == cpl->cpn)
        cpl->cpn = cp;
    ++cpl->n;
}

void nk_par_list_add(double t, NK_CP_LIST** cpl)
{
    if (!cpl)
        return;
    // A null *cpl stands for a list not begun yet: an empty one of dimension 1 is made, and the
    // insertion then fills its head and tail.
    if (!*cpl && !(*cpl = nk_bld_cp_list(nullptr, nullptr, 0, 1)))
        return;
    nk_par_list_ins(t, *cpl);
}

// mom holds the count, the sums of x, y, z, then those of xx, yy, zz, yz, xz, xy, taken about P;
// they are shifted to Q before the axes are found. The outputs are written even when nk_mat_jacobi
// sets *err, so the caller has to test it.
void nk_inertia_axes(const double* mom, const double* P, const double* Q, double tol, double* E1,
                     double* E2, double* E3, double* l1, double* l2, double* l3, int* err)
{
    const double n = mom[0];
    const double d[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
    const double* S = mom + 1;
    // Second moments about d: sums of squares (xx, yy, zz) and products.
    double I[3];
    // This is the sum of (x - d) squared, multiplied out: for x of 1 and 3 with d 2 it is 10 - 16
    // + 8 = 2.
    for (int k = 0; k < 3; ++k)
        I[k] = mom[4 + k] - 2.0 * d[k] * S[k] + n * d[k] * d[k];
    const double Iyz = mom[7] - d[1] * S[2] - d[2] * S[1] + n * d[1] * d[2];
    const double Ixz = mom[8] - d[0] * S[2] - d[2] * S[0] + n * d[0] * d[2];
    const double Ixy = mom[9] - d[0] * S[1] - d[1] * S[0] + n * d[0] * d[1];
    double a[3][3] = {{I[1] + I[2], -Ixy, -Ixz}, {-Ixy, I[0] + I[2], -Iyz}, {-Ixz, -Iyz, I[0] + I[1]}};
    double v[3][3];
    double* A[3] = {a[0], a[1], a[2]};
    double* V[3] = {v[0], v[1], v[2]};
    nk_mat_jacobi(A, V, 3, 100, tol, err);
    // Rows of R are the eigenvectors; pick the right-handed arrangement
    // nearest the coordinate axes.
    double r[3][3];
    // v has the eigenvectors as columns, hence the transposition; a now has the eigenvalues on its
    // diagonal.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = v[j][i];
    double* R[3] = {r[0], r[1], r[2]};
    int perm[3], sign[3];
    nk_mat_axis_perm(R, perm, sign);
    double* E[3] = {E1, E2, E3};
    double* l[3] = {l1, l2, l3};
    for (int k = 0; k < 3; ++k) {
        // One index picks both the vector and its moment, so the two stay paired.
        nk_v_scale((double)sign[k], r[perm[k]], E[k], 3);
        *l[k] = a[perm[k]][perm[k]];
    }
}

// C gets the centroid, N the axis of least spread, and the result is the root mean square distance
// from that plane. *flag is -1 on failure, 1 when the points are closer to a line than to a plane,
// else 0: spreads of 100, 1, 1 give 1 and 8, 8, 0 give 0.
double nk_pts_plane_fit(int n, const double* const* pts, double* C, double* N, int* flag)
{
    *flag = -1;
    if (n < 1 || !pts)
        return 0.0;
    nk_v_zero(C, 3);
    for (int i = 0; i < n; ++i)
        nk_v_axpy(1.0, pts[i], C, 3);
    nk_v_scale(1.0 / n, C, C, 3);
    // About the centroid the first moments vanish, so mom[1] to mom[3] stay 0 and no shift is
    // needed below.
    double mom[10] = {(double)n, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        double p[3];
        nk_v_sub(pts[i], C, p, 3);
        mom[4] += p[0] * p[0];
        mom[5] += p[1] * p[1];
        mom[6] += p[2] * p[2];
        mom[7] += p[1] * p[2];
        mom[8] += p[0] * p[2];
        mom[9] += p[0] * p[1];
    }
    const double O[3] = {0, 0, 0};
    double E[3][3], Ik[3];
    int err = 0;
    nk_inertia_axes(mom, O, O, nk_tol.eps, E[0], E[1], E[2], &Ik[0], &Ik[1], &Ik[2], &err);
    if (err)
        return 0.0;
    // Moments of inertia hold two second moments each: the spread along
    // axis k is Ij + Il - Ik.
    double x[3];
    int ax[3] = {0, 1, 2};
    // x[k] is twice the sum of squares along axis k: four corners at (±1, ±1, 0) have moments 4,
    // 4, 8, which give 8, 8, 0. fabs takes care of a small negative value from rounding.
    for (int k = 0; k < 3; ++k)
        x[k] = std::fabs(Ik[(k + 1) % 3] + Ik[(k + 2) % 3] - Ik[k]);
    auto order = [&](int i, int j) {
        if (x[j] > x[i]) {
            std::swap(x[i], x[j]);
            std::swap(ax[i], ax[j]);
        }
    };
    // Three conditional swaps sort x in descending order, with ax following: 1, 5, 3 becomes 5, 3,
    // 1 and ax becomes 1, 2, 0, so N is E[0].
    order(0, 1);
    order(1, 2);
    order(0, 1);
    nk_v_copy(E[ax[2]], N, 3);
    *flag = x[0] * x[2] >= x[1] * x[1] ? 1 : 0;
    // The 2 undoes the doubling in x.
    return std::sqrt(x[2] / n / 2.0);
}

// Returns 0 with a unit N. When the cross product is too short, N is zero and the result tells the
// direction: 1 for vectors pointing the same way, -1 for opposite ones or when either is zero.
int nk_v_unit_cross(const double* A, const double* B, double* N)
{
    nk_v_cross(A, B, N);
    const double len = nk_v_len(N, 3);
    if (len <= nk_tol.sqrt_eps) {
        nk_v_zero(N, 3);
        return nk_v_dot(A, B, 3) > 0.0 ? 1 : -1;
    }
    nk_v_scale(1.0 / len, N, N, 3);
    return 0;
}

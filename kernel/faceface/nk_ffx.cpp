// nk_ffx: intersection of two trimmed faces. The driver runs each face's
// tedges against the other face, turns the points into crossing records of
// the face pair and intersects the pair: closed forms by surface kinds, else
// the general case; then end data, orientation and the edges along common
// boundary stretches of faces that touch.
//
// Crossing records are NK_FFSEGD: V_id0 is the vertex id, V_id1 the second
// id, T the direction, dir the kind (negative entering, positive leaving,
// magnitude 3 for overlap stretches), tcode the tangency mark, sideA/sideB
// the reverse flags of the edges ending there, clsA/clsB the on-edge flags.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_face_pt.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

typedef int (*PAIR_FN)(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** r1, NK_TEDL** r2,
                       int* err);

double dist_tol()
{
    return nk_tol.dist > 0.0 ? nk_tol.dist : 1e-6;
}
double knot_tol()
{
    return nk_tol.knot > 0.0 ? nk_tol.knot : 1e-10;
}

// The 3-D curve of a tedge: its own, else its twin's.
NK_CURVE* te_curve(NK_TEDGE* te)
{
    if (!te)
        return nullptr;
    if (te->edge)
        return te->edge;
    return te->twin ? te->twin->edge : nullptr;
}

// Unit tangent of a curve at t, from the right (side > 0) or the left: 1, 0
// when it has none.
int unit_tan(NK_CURVE* crv, double t, int side, double* T)
{
    if (!crv)
        return 0;
    int r = side > 0 ? nk_tan1(t, crv, T) : nk_tan1_l(t, crv, T);
    if (r < 0)
        return 0;
    double l = std::sqrt(nk_v_dot(T, T, 3));
    if (!(l > 0.0) || !std::isfinite(l))
        return 0;
    for (int k = 0; k < 3; ++k)
        T[k] /= l;
    return 1;
}

// Unit normal of a face's surface at uv, turned with flipnorm: 1, 0 when
// the surface has none there.
int face_normal(NK_FACE* f, const double* uv, double* N)
{
    double P[3], Su[3], Sv[3];
    if (!f || !f->srf || nk_eval_srf_d1(uv[0], uv[1], f->srf, P, Su, Sv) < 0)
        return 0;
    nk_v_cross(Su, Sv, N);
    double l = std::sqrt(nk_v_dot(N, N, 3));
    if (!(l > 0.0))
        return 0;
    for (int k = 0; k < 3; ++k)
        N[k] = (f->flipnorm ? -N[k] : N[k]) / l;
    return 1;
}

// Kinds of the dispatch: 1 plane, 2 cylinder, 3 cone, 4 sphere, 5 torus,
// 0 other.
int kind_of(NK_SURFACE* s)
{
    int k = s ? nk_srf_ana_kind(s) : 0;
    if (k == 21)
        return 1;
    return k >= 1 && k <= 5 ? k : 0;
}

// Appends ring e at the end of *ring (e becomes the ring when it is empty).
void tedl_append(NK_TEDL** ring, NK_TEDL* e)
{
    if (!e)
        return;
    if (!*ring) {
        *ring = e;
        return;
    }
    NK_TEDL* last = (*ring)->prev;
    NK_TEDL* elast = e->prev;
    last->next = e;
    e->prev = last;
    elast->next = *ring;
    (*ring)->prev = elast;
}

// The parameter of a tedge's pedge for parameter t of its 3-D edge.
double pe_param(const NK_TEDGE* te, double t)
{
    return te->revedge ? -t : t;
}

// Both rings of new edges freed and cleared.
void free_rings(NK_TEDL** a, NK_TEDL** b)
{
    nk_free_tedls(a);
    nk_free_tedls(b);
    *a = *b = nullptr;
}

// Unlinks one record from its entry's ring and frees it.
void drop_rec(NK_FFSEG_ENTRY* e, NK_FFSEGD* r)
{
    if (r->next == r) {
        e->segs = nullptr;
    } else {
        r->prev->next = r->next;
        r->next->prev = r->prev;
        if (e->segs == r)
            e->segs = r->next;
    }
    nk_mem_free((void**)&r, sizeof(NK_FFSEGD));
}

// Frees every entry of a list and clears its head.
void free_entries(NK_FFSEGL* list)
{
    while (list->first) {
        NK_FFSEG_ENTRY* e = list->first;
        list->first = e->next == e ? nullptr : e->next;
        nk_free_ffseg_entry(&e);
    }
}

// One closed-form routine with faces A and B exchanged: its first ring goes
// to *teB, its second to *teA; the pair is always exchanged back.
int call_swapped(PAIR_FN fn, int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA,
                 NK_TEDL** teB, int* err)
{
    nk_ffx_pair_swap(pair);
    int h = fn(vid, pair, ftol, teB, teA, err);
    if (!*err)
        nk_tedls_rev(*teA, *teB);
    nk_ffx_pair_swap(pair);
    return h;
}

// The closed-form routine of the kinds (kA, kB): handled (1 or 2) or
// declined (0).
int dispatch(int kA, int kB, int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA,
             NK_TEDL** teB, int* err)
{
    switch (kA * 10 + kB) {
    case 11:
        nk_f_pln_pln(pair, ftol, teA, teB);
        return 1;
    case 12:
        call_swapped(nk_f_cyl_pln, vid, pair, ftol, teA, teB, err);
        return 1;
    case 13:
        call_swapped(nk_f_cne_pln, vid, pair, ftol, teA, teB, err);
        return 1;
    case 14:
        call_swapped(nk_f_sph_pln, vid, pair, ftol, teA, teB, err);
        return 1;
    case 21:
        nk_f_cyl_pln(vid, pair, ftol, teA, teB, err);
        return 1;
    case 22:
        return nk_f_cyl_cyl(vid, pair, ftol, teA, teB, err);
    case 23:
        return nk_f_cyl_cne(vid, pair, ftol, teA, teB, err);
    case 24:
        return call_swapped(nk_f_sph_cyl, vid, pair, ftol, teA, teB, err);
    case 31:
        nk_f_cne_pln(vid, pair, ftol, teA, teB, err);
        return 1;
    case 32:
        return call_swapped(nk_f_cyl_cne, vid, pair, ftol, teA, teB, err);
    case 33:
        return nk_f_cne_cne(vid, pair, ftol, teA, teB, err);
    case 34:
        return call_swapped(nk_f_sph_cne, vid, pair, ftol, teA, teB, err);
    case 41:
        nk_f_sph_pln(vid, pair, ftol, teA, teB, err);
        return 1;
    case 42:
        return nk_f_sph_cyl(vid, pair, ftol, teA, teB, err);
    case 43:
        return nk_f_sph_cne(vid, pair, ftol, teA, teB, err);
    case 44:
        nk_f_sph_sph(vid, pair, ftol, teA, teB, err);
        return 1;
    case 25:
        if (call_swapped(nk_f_tor_tube, vid, pair, ftol, teA, teB, err))
            return 1;
        return call_swapped(nk_f_tor_rev, vid, pair, ftol, teA, teB, err);
    case 35:
    case 45:
        return call_swapped(nk_f_tor_rev, vid, pair, ftol, teA, teB, err);
    case 52:
        if (nk_f_tor_tube(vid, pair, ftol, teA, teB, err))
            return 1;
        return nk_f_tor_rev(vid, pair, ftol, teA, teB, err);
    case 53:
    case 54:
        return nk_f_tor_rev(vid, pair, ftol, teA, teB, err);
    case 55:
        // Two tori side by side sharing a meridian circle; any other two
        // tori go to the general intersection.
        return nk_f_tor_tube(vid, pair, ftol, teA, teB, err);
    default:
        // Two tori on one axis go to the general intersection too:
        // pressed 1e-6 together, with their seams turned apart, the closed
        // form's circles gave a union off by a thousandth that every check
        // passed.
        return 0;
    }
}

// One record's parameter on the common tedge of rec and partner: 0 (face
// A's tedge), 1 (face B's) or -1 when they share none; *te and the two
// parameters are set.
int common_te(const NK_FFSEGD* rec, const NK_FFSEGD* partner, NK_TEDGE** te, double* t0,
              double* t1)
{
    if (rec->clsA && partner->clsA && rec->teA && rec->teA == partner->teA) {
        *te = rec->teA;
        *t0 = rec->tA;
        *t1 = partner->tA;
        return 0;
    }
    if (rec->clsB && partner->clsB && rec->teB && rec->teB == partner->teB) {
        *te = rec->teB;
        *t0 = rec->tB;
        *t1 = partner->tB;
        return 1;
    }
    return -1;
}

// A copy of crv between the parameters a and b, running from a to b
// (reversed when b < a, onto the domain [min, max]).
NK_CURVE* piece(NK_CURVE* crv, double a, double b)
{
    NK_CURVE* c = nk_crv_sub(crv, a < b ? a : b, a < b ? b : a);
    if (c && b < a) {
        nk_crv_rev(c);
        nk_crv_flip_domain(c);
    }
    return c;
}

// One spline in a curve of its own, or NULL.
NK_CURVE* single(NK_CURVE* crv)
{
    if (!crv)
        return nullptr;
    if (crv->nbs == 1)
        return crv;
    NK_SPLINE* bs = nk_crv_to_bs(crv);
    nk_free_crv(&crv);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

// The pedges of a boundary's tedges appended into one new curve, or NULL.
NK_CURVE* bnd_pedges(NK_BOUNDARY* bnd)
{
    if (!bnd || !bnd->te0)
        return nullptr;
    NK_CURVE* all = nullptr;
    NK_TEDGE* te = bnd->te0;
    do {
        if (!te->pedge) {
            nk_free_crv(&all);
            return nullptr;
        }
        NK_CURVE* c = nk_crv_copy(te->pedge, nullptr);
        if (!c) {
            nk_free_crv(&all);
            return nullptr;
        }
        if (!all) {
            all = c;
        } else {
            // The append moves c's splines into all and leaves c empty;
            // splines it refuses would leave a gap in the boundary.
            nk_crv_append(all, c);
            const bool moved = !c->bs0;
            nk_free_crv(&c);
            if (!moved) {
                nk_free_crv(&all);
                return nullptr;
            }
        }
        te = te->next;
    } while (te && te != bnd->te0);
    return all;
}

// Walks the parallel rings a and b; fn(a, b) on every pair.
template <class F>
void each_pair(NK_TEDL* ra, NK_TEDL* rb, F fn)
{
    if (!ra || !rb)
        return;
    NK_TEDL* a = ra;
    NK_TEDL* b = rb;
    do {
        NK_TEDL* an = a->next;
        NK_TEDL* bn = b->next;
        fn(a, b);
        a = an;
        b = bn;
    } while (a && b && a != ra && b != rb);
}

// The 3-D curve of a new edge pair.
NK_CURVE* pair_curve(NK_TEDL* a, NK_TEDL* b)
{
    NK_CURVE* e = a->te ? a->te->edge : nullptr;
    if (!e && b->te)
        e = te_curve(b->te);
    return e;
}

// The record matching the start of edge pair (a, b), else the end; NULL.
NK_FFSEGD* end_match(NK_FFSEG_ENTRY* pair, NK_TEDL* a, NK_TEDL* b, int at_end)
{
    NK_CURVE* E = pair_curve(a, b);
    double d[2], T[3];
    if (!E || nk_crv_domain(E, d) < 0)
        return nullptr;
    if (!at_end)
        return unit_tan(E, d[0], 1, T) ? nk_ffx_rec_match(a->V_id0, -1, T, pair->segs,
                                                          nk_tol.sin_ang)
                                       : nullptr;
    return unit_tan(E, d[1], -1, T)
               ? nk_ffx_rec_match(a->V_id1, 1, T, pair->segs, nk_tol.sin_ang)
               : nullptr;
}

// Normals of both faces at the ends of the pedges of a and b at the edge
// parameter t: N = unit(nA x nB); 1, 0 on failure.
int cross_normal(NK_FACE* fA, NK_FACE* fB, NK_TEDL* a, NK_TEDL* b, double t, double* N)
{
    if (!a->te || !b->te || !a->te->pedge || !b->te->pedge)
        return 0;
    double uvA[2], uvB[2], nA[3], nB[3];
    if (nk_eval_crv_pt(pe_param(a->te, t), a->te->pedge, uvA) < 0 ||
        nk_eval_crv_pt(pe_param(b->te, t), b->te->pedge, uvB) < 0)
        return 0;
    if (!face_normal(fA, uvA, nA) || !face_normal(fB, uvB, nB))
        return 0;
    return nk_v_unit_cross(nA, nB, N) >= 0 && nk_v_dot(N, N, 3) > 0.5;
}

}  // namespace

void nk_ffsegl_prune(NK_FFSEGL* list)
{
    if (!list || !list->first)
        return;
    NK_FFSEG_ENTRY* e = list->first;
    // Walk by count: entries leave the ring while we go.
    int n = 0;
    for (NK_FFSEG_ENTRY* p = e; n == 0 || p != e; p = p->next)
        ++n;
    for (int i = 0; i < n; ++i) {
        NK_FFSEG_ENTRY* next = e->next;
        int m = 0;
        if (e->segs) {
            NK_FFSEGD* r = e->segs;
            do {
                ++m;
                r = r->next;
            } while (r != e->segs);
        }
        NK_FFSEGD* r = e->segs;
        for (int j = 0; j < m; ++j) {
            NK_FFSEGD* rn = r->next;
            if ((r->clsA || r->clsB) && r->dir != 3 && r->dir != -3)
                drop_rec(e, r);
            r = rn;
        }
        if (!e->segs) {
            if (list->first == e)
                list->first = e->next == e ? nullptr : e->next;
            nk_free_ffseg_entry(&e);
        }
        e = next;
    }
}

void nk_ffx_rec_swap(NK_FFSEGD* r, int negate)
{
    std::swap(r->V_id0, r->V_id1);
    r->dir = -r->dir;
    for (int k = 0; k < 2; ++k) {
        std::swap(r->uvA[k], r->uvB[k]);
        std::swap(r->duvA[k], r->duvB[k]);
    }
    if (negate) {
        for (int k = 0; k < 3; ++k)
            r->T[k] = -r->T[k];
        for (int k = 0; k < 2; ++k) {
            r->duvA[k] = -r->duvA[k];
            r->duvB[k] = -r->duvB[k];
        }
    }
    std::swap(r->sideA, r->sideB);
    std::swap(r->teA, r->teB);
    std::swap(r->tA, r->tB);
    std::swap(r->clsA, r->clsB);
}

void nk_ffx_pair_swap(NK_FFSEG_ENTRY* pair)
{
    if (!pair)
        return;
    std::swap(pair->fA, pair->fB);
    if (!pair->segs)
        return;
    NK_FFSEGD* r = pair->segs;
    do {
        nk_ffx_rec_swap(r, 1);
        r = r->next;
    } while (r != pair->segs);
}

NK_FFSEGD* nk_ffx_rec_next_on_te(NK_FFSEGD* rec, NK_FFSEG_ENTRY* pair, int side, int sense,
                                 NK_TEDGE* te, double t)
{
    if (!pair || !pair->segs)
        return nullptr;
    double kt = knot_tol();
    NK_FFSEGD* best = nullptr;
    double bt = 0.0;
    NK_FFSEGD* r = pair->segs;
    do {
        if (r != rec && r->dir > 0) {
            int on = side == 0 ? (r->clsA && r->teA == te) : (r->clsB && r->teB == te);
            double rt = side == 0 ? r->tA : r->tB;
            if (on && sense < 0 && rt < t - kt && (!best || rt > bt))
                best = r, bt = rt;
            if (on && sense > 0 && rt > t + kt && (!best || rt < bt))
                best = r, bt = rt;
        }
        r = r->next;
    } while (r != pair->segs);
    return best;
}

namespace {

// The partner along te as nk_ffx_rec_next_on_te finds it; on a closed
// edge where the search runs out, the stretch runs on to the closing point.
// From rec's place at the end of the domain it leaves (a cylinder's rim met
// at its closing point, the stretch running on past it) the search starts
// again from the other end, rec's parameter moving there. From inside the
// domain, nothing met up to its end, the partner is the one met at the
// closing point (a vertex of the loop there, filed at the other end), its
// parameter moving to this end, so that the stretch ends at the closing
// point instead of being lost.
NK_FFSEGD* next_round_te(NK_FFSEGD* rec, NK_FFSEG_ENTRY* pair, int side, int sense, NK_TEDGE* te)
{
    double& t = side == 0 ? rec->tA : rec->tB;
    NK_FFSEGD* p = nk_ffx_rec_next_on_te(rec, pair, side, sense, te, t);
    NK_CURVE* E = te_curve(te);
    double d[2], P[3], Q[3];
    if (p || !E || nk_crv_domain(E, d) < 0 || nk_eval_crv_pt(d[0], E, P) < 0 ||
        nk_eval_crv_pt(d[1], E, Q) < 0 || nk_v_dist(P, Q, 3) > dist_tol())
        return p;
    const double kt = knot_tol() * std::fmax(1.0, d[1] - d[0]);
    const double from = sense < 0 ? d[0] : d[1];
    const double other = sense < 0 ? d[1] : d[0];
    if (std::fabs(t - from) > kt) {
        // From the other end itself the way round is the whole loop.
        if (std::fabs(t - other) <= kt)
            return nullptr;
        p = nk_ffx_rec_next_on_te(rec, pair, side, sense, te, other - 2 * sense * kt);
        double* pt = p ? (side == 0 ? &p->tA : &p->tB) : nullptr;
        if (!pt || std::fabs(*pt - other) > kt)
            return nullptr;
        *pt = from;
        return p;
    }
    p = nk_ffx_rec_next_on_te(rec, pair, side, sense, te, other);
    if (p)
        t = other;
    return p;
}

// How far the curve C lies off the surface from cd[0] to cd[1]: the largest
// distance of its points at the ends and evenly between them from their
// feet; -1 when a foot is not found.
double off_surface(NK_CURVE* C, const double* cd, NK_SURFACE* srf)
{
    const int n = 8;
    double off = 0;
    for (int i = 0; i <= n; ++i) {
        double P[3], Q[3], w[2] = {0, 0};
        int e = 0;
        if (nk_eval_crv_pt(cd[0] + (cd[1] - cd[0]) * i / n, C, P) < 0 ||
            nk_srf_pt_global(srf, P, w, &e) != 1 || e || nk_eval_srf_pt(w[0], w[1], srf, Q) < 0)
            return -1;
        off = std::fmax(off, nk_v_dist(P, Q, 3));
    }
    return off;
}

}  // namespace

NK_FFSEGD* nk_ffx_rec_partner(NK_FFSEGD* rec, NK_FFSEG_ENTRY* pair)
{
    if (!rec || !pair)
        return nullptr;
    double T[3];
    NK_CURVE* E = rec->clsA ? te_curve(rec->teA) : nullptr;
    if (E && unit_tan(E, rec->tA, 1, T)) {
        int sense = rec->teA->revedge == pair->fA->flipnorm ? 1 : -1;
        for (int k = 0; k < 3; ++k)
            rec->T[k] = sense * T[k];
        return next_round_te(rec, pair, 0, sense, rec->teA);
    }
    E = rec->clsB ? te_curve(rec->teB) : nullptr;
    if (!E || !unit_tan(E, rec->tB, 1, T))
        return nullptr;
    double nA[3], nB[3];
    if (!face_normal(pair->fA, rec->uvA, nA) || !face_normal(pair->fB, rec->uvB, nB))
        return nullptr;
    double x = nk_v_dot(nA, nB, 3);
    int sense;
    // Faces lying on each other there (normals parallel): the overlap runs
    // along B's loop when the normals agree, against it when they are
    // opposite. Faces meeting at an angle: the record's direction, which
    // the normals' cross product gave, stands (the sign of nA . nB says
    // nothing of which way the piece runs there: it changes with the
    // slope of a cone met along its edge).
    if (std::sqrt(std::fmax(0.0, 1.0 - x * x)) <= nk_tol.sin_ang) {
        int flip = (rec->teB->revedge == pair->fB->flipnorm) != (x < 0.0);
        sense = flip ? -1 : 1;
        for (int k = 0; k < 3; ++k)
            rec->T[k] = sense * T[k];
    } else {
        sense = nk_v_dot(T, rec->T, 3) > 0.0 ? 1 : -1;
    }
    return next_round_te(rec, pair, 1, sense, rec->teB);
}

void nk_ffx_bnd_overlap(NK_FFSEGD* rec, NK_FFSEGD* partner, NK_FFSEG_ENTRY* pair, double ftol,
                        NK_TEDL** outA, NK_TEDL** outB, int* err)
{
    *outA = *outB = nullptr;
    bool useA = rec->clsA && partner->clsA && rec->teA && rec->teA == partner->teA &&
                te_curve(rec->teA);
    bool useB = rec->clsB && partner->clsB && rec->teB && rec->teB == partner->teB &&
                te_curve(rec->teB);
    if (useA && useB)
        useA = !(rec->teA->e_tol >= rec->teB->e_tol);
    if (!useA && !useB)
        return;
    NK_TEDGE* te = useA ? rec->teA : rec->teB;
    double t0 = useA ? rec->tA : rec->tB, t1 = useA ? partner->tA : partner->tB;
    NK_FACE* other = useA ? pair->fB : pair->fA;
    NK_CURVE* C = piece(te_curve(te), t0, t1);
    NK_CURVE* pcOwn = te->pedge ? single(piece(te->pedge, pe_param(te, t0), pe_param(te, t1)))
                                : nullptr;
    NK_CURVE* pcOther = nullptr;
    double cd[2], fd[2];
    if (C && pcOwn && nk_crv_domain(C, cd) >= 0) {
        nk_crv_reparam(pcOwn, cd[0], cd[1]);
        int e = 0;
        // C is the edge's curve on both faces, so its curve on the other
        // face must follow C to within the distance tolerance: one fitted
        // to ftol cuts the other face along a loop up to ftol apart from
        // the own face's (a boss's rim laid on a spline side leaves the
        // side's hole a hundredth of the size off the cap).
        // It is laid to twice the distance it lies off the face (at least
        // the distance tolerance), not to ftol: its crossings with the
        // surface's span lines are found within that, and where ftol is a
        // good share of the curve's size a span line running beside it
        // within ftol reads as lying on it, the laid curve jumping there.
        const double off = off_surface(C, cd, other->srf);
        const double lay = off < 0 ? ftol : std::fmin(ftol, std::fmax(dist_tol(), 2 * off));
        NK_BOUNDARY* bnd = nk_bld_bnd_crv(C, other, lay, dist_tol(), &e);
        pcOther = single(bnd_pedges(bnd));
        nk_free_bnd(&bnd);
        // The first spline's end: the laid curve must cover C's start span.
        double first_end = *C->bs0->noden->t;
        if (pcOther && (pcOther->form == -1 || nk_crv_domain(pcOther, fd) < 0 ||
                        fd[0] > cd[0] + knot_tol() || fd[1] < first_end - knot_tol()))
            nk_free_crv(&pcOther);
    }
    if (!C || !pcOwn || !pcOther) {
        nk_free_crv(&C);
        nk_free_crv(&pcOwn);
        nk_free_crv(&pcOther);
        return;
    }
    NK_CURVE* pcA = useA ? pcOwn : pcOther;
    NK_CURVE* pcB = useA ? pcOther : pcOwn;
    double P[3];
    if (nk_eval_crv_pt(cd[0], C, P) >= 0)
        nk_v_copy(P, rec->P, 3);
    if (nk_eval_crv_pt(cd[1], C, P) >= 0)
        nk_v_copy(P, partner->P, 3);
    nk_crv_shift_t(cd[0], pcA);
    nk_crv_shift_t(cd[0], pcB);
    double d[2], uv[2];
    if (nk_crv_domain(pcA, d) >= 0) {
        if (nk_eval_crv_pt(d[0], pcA, uv) >= 0)
            nk_v_copy(uv, rec->uvA, 2);
        if (nk_eval_crv_pt(d[1], pcA, uv) >= 0)
            nk_v_copy(uv, partner->uvA, 2);
    }
    if (nk_crv_domain(pcB, d) >= 0) {
        if (nk_eval_crv_pt(d[0], pcB, uv) >= 0)
            nk_v_copy(uv, rec->uvB, 2);
        if (nk_eval_crv_pt(d[1], pcB, uv) >= 0)
            nk_v_copy(uv, partner->uvB, 2);
    }
    NK_TEDGE* ta = nk_bld_te(nullptr, nullptr, nullptr, C, ftol, 0, 2, 0, pcA, ftol, nullptr);
    NK_TEDGE* tb = ta ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, ftol, 0, 2, 0, pcB, ftol, ta)
                      : nullptr;
    if (!ta || !tb) {
        if (ta)
            nk_free_te(&ta);
        else {
            nk_free_crv(&C);
            nk_free_crv(&pcA);
        }
        nk_free_crv(&pcB);
        *err = 1;
        return;
    }
    *outA = nk_bld_tedl(nullptr, nullptr, rec->V_id0, partner->V_id0, ta, rec->tcode,
                        partner->tcode, 3, 0);
    *outB = nk_bld_tedl(nullptr, nullptr, rec->V_id0, partner->V_id0, tb, rec->tcode,
                        partner->tcode, 3, 0);
    if (!*outA || !*outB) {
        nk_free_tedls(outA);
        nk_free_tedls(outB);
        *outA = *outB = nullptr;
        *err = 1;
    }
}

// The share of the distance tolerance two faces' loops may lie apart and
// still be cut as faces on one surface.
static const double kCoincGap = 1e-3;

// Point i of own's outer loop, n + 1 of them along each tedge: the loop's
// parameter uv on own's surface and its point P; false when it cannot be
// evaluated.
static bool loop_pt(NK_TEDGE* te, int i, int n, double* uv, double* P, NK_FACE* own)
{
    double d[2];
    NK_CURVE* pc = te->pedge;
    return pc && nk_crv_domain(pc, d) >= 0 &&
           nk_eval_crv_pt(d[0] + (d[1] - d[0]) * i / n, pc, uv) >= 0 &&
           nk_eval_srf_pt(uv[0], uv[1], own->srf, P) >= 0;
}

// P on other's surface within the distance tolerance (w its parameters).
static bool on_other(const double* P, NK_FACE* other, double* w)
{
    int err = 0;
    return other->box && nk_box_pt_near(other->box, P, dist_tol() * dist_tol(), 3) &&
           nk_pt_on_srf(other->srf, P, &w[0], &w[1], dist_tol(), &err) && !err;
}

// How far P lies from other's surface at w (Q, the point there): along the
// surface's normal. The foot w is found to a parameter tolerance, and on a
// large surface that leaves Q a little aside from the true foot, along the
// surface (1e-9 at a size of 30): the distance from Q would count that as a
// gap between surfaces that lie on each other. Without a normal there, the
// distance from Q.
static double normal_gap(const double* P, NK_FACE* other, const double* w, double* Q)
{
    double N[3];
    if (nk_face_nrm(w[0], w[1], other, Q, N) >= 0 && nk_v_len(N, 3) > 0.5) {
        const double d[3] = {P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]};
        return std::fabs(nk_v_dot(d, N, 3));
    }
    if (nk_eval_srf_pt(w[0], w[1], other->srf, Q) < 0)
        return 0;
    return nk_v_dist(P, Q, 3);
}

// Whether P lies inside face f, off its edges by more than a few
// tolerances: a point of a line the faces share only as an edge of each
// (a face split along the line where its surface leaves a plane, beside a
// face that ends on the same line) tells nothing of a common region. A
// seam bounds nothing: the face runs on across it.
static bool inside_face(NK_FACE* f, const double* P)
{
    double w[2] = {0, 0}, Q[3];
    int err = 0, on_bnd = 0;
    if (nk_srf_pt_global(f->srf, P, w, &err) != 1 || err || nk_eval_srf_pt(w[0], w[1], f->srf, Q) < 0 ||
        nk_v_dist(P, Q, 3) > dist_tol() || nk_face_pt_near_edge(f, P, 10 * dist_tol(), 0))
        return false;
    // Off every edge but the seams, a point on the loops lies on a seam.
    return nk_q_uv_in_face(f, w[0], w[1], &on_bnd) == 1 || on_bnd;
}

// How own's outer loop lies on other's surface: 2 when every sampled point
// of it lies there, with the surfaces lying on each other about one of
// them; 1 when they lie on each other about some point of it; else 0.
// *gap: the farthest a sampled point that lies there is from other.
static int loop_on(NK_FACE* own, NK_FACE* other, bool own_is_A, double* gap, bool edges_only)
{
    NK_BOUNDARY* b = own->bnd0;
    NK_TEDGE* te = b ? b->te0 : nullptr;
    const int n = 8;
    bool all = te != nullptr, coinc = false;
    for (int k = 0; te && k < 64; ++k) {
        for (int i = 0; i <= n; ++i) {
            double uv[2], P[3], w[2], Q[3];
            if (!loop_pt(te, i, n, uv, P, own) || !on_other(P, other, w)) {
                all = false;
                continue;
            }
            *gap = std::max(*gap, normal_gap(P, other, w, Q));
            // Where the loop runs along an edge of other, the faces may only
            // meet there: the surfaces lying on each other about such a
            // point are taken as lying on each other over the faces only
            // where other's face holds the point off its edges.
            coinc = coinc || ((own_is_A ? nk_srf_coinc_near(uv, own->srf, w, other->srf, dist_tol())
                                        : nk_srf_coinc_near(w, other->srf, uv, own->srf, dist_tol())) &&
                              (!edges_only || inside_face(other, P)));
        }
        te = te->next != b->te0 ? te->next : nullptr;
    }
    return coinc ? (all ? 2 : 1) : 0;
}

// How the faces of a pair whose surfaces are not both analytic lie on each
// other (a free-form surface flat or straight over part of its extent): 1
// when they do about some crossing record or some point of either outer
// loop, and one face's outer loop lies on the other's surface all round, so
// that the common region is bounded by existing edges as for analytic
// faces; -1 when they lie on each other but neither loop lies on the
// other all round (the common region ends where a surface parts from the
// other inside both faces, which no edge follows); 0 when they do not.
static int pair_coinc_near(NK_FFSEG_ENTRY* pair)
{
    // The region is cut as that of faces on one surface: faces that only
    // lie within the tolerance of each other, a gap between them, are
    // refused rather than joined across it.
    double gap = 0;
    const int b = loop_on(pair->fB, pair->fA, false, &gap, false);
    if (b == 2)
        return gap <= kCoincGap * dist_tol() ? 1 : -1;
    const int a = loop_on(pair->fA, pair->fB, true, &gap, false);
    if (a == 2)
        return gap <= kCoincGap * dist_tol() ? 1 : -1;
    // Surfaces lying on each other only about points on edges of the
    // faces (a face split along the line where its surface leaves the
    // other's, beside a face ending on that line): the faces meet along
    // the edge and share no region.
    const bool edge_only = (a || b) && !loop_on(pair->fB, pair->fA, false, &gap, true) &&
                           !loop_on(pair->fA, pair->fB, true, &gap, true);
    if ((a || b) && !edge_only)
        return -1;
    NK_FFSEGD* r = pair->segs;
    for (int k = 0; r && k < 64; ++k) {
        if (nk_srf_coinc_near(r->uvA, pair->fA->srf, r->uvB, pair->fB->srf, dist_tol()) &&
            (!edge_only || inside_face(pair->fA, r->P) || inside_face(pair->fB, r->P)))
            return -1;
        r = r->next != pair->segs ? r->next : nullptr;
    }
    return 0;
}

// Whether free-form face f and plane face g, lying on each other about
// some point though neither loop lies on the other surface all round,
// share a region that existing edges bound (a box lying against a prism's
// flat span up to the prism's seam, where its profile has a corner). A
// polynomial patch lies on a plane over its whole knot cell or meets it
// along curves: the cells of f's surface lying on g's plane make up where
// the surfaces lie on each other, and where that set ends (a cell side
// towards a cell off the plane) it must not run inside both faces, off
// their edges and seams. A set running on across f's seam is left alone.
static bool flat_region_bounded(NK_FACE* f, NK_FACE* g)
{
    NK_SURFACE* s = f->srf;
    double du[2], dv[2], P0[3], N0[3], uv0[2];
    nk_srf_domain(g->srf, du, dv);
    uv0[0] = du[0];
    uv0[1] = dv[0];
    if (nk_eval_srf_pt(uv0[0], uv0[1], g->srf, P0) < 0 || !face_normal(g, uv0, N0))
        return false;
    const std::vector<double> k[2] = {nk_srf_knots_along(s, 1), nk_srf_knots_along(s, 0)};
    const int n[2] = {(int)k[0].size() - 1, (int)k[1].size() - 1};
    if (n[0] < 1 || n[1] < 1 || n[0] * n[1] > 4096)
        return false;
    const double agree = kCoincGap * dist_tol();
    auto at = [&](int i, int j, double a, double b, double* uv, double* X) {
        uv[0] = k[0][(size_t)i] + a * (k[0][(size_t)i + 1] - k[0][(size_t)i]);
        uv[1] = k[1][(size_t)j] + b * (k[1][(size_t)j + 1] - k[1][(size_t)j]);
        return nk_eval_srf_pt(uv[0], uv[1], s, X) >= 0;
    };
    std::vector<char> on((size_t)(n[0] * n[1]), 0);
    bool any = false;
    for (int i = 0; i < n[0]; ++i)
        for (int j = 0; j < n[1]; ++j) {
            bool flat = true;
            for (int a = 0; a <= 4 && flat; ++a)
                for (int b = 0; b <= 4 && flat; ++b) {
                    double uv[2], X[3], D[3];
                    if (!at(i, j, a / 4.0, b / 4.0, uv, X))
                        return false;
                    nk_v_sub(X, P0, D, 3);
                    flat = std::fabs(nk_v_dot(D, N0, 3)) <= agree;
                }
            on[(size_t)(i * n[1] + j)] = flat ? 1 : 0;
            any = any || flat;
        }
    if (!any)
        return false;
    const int form[2] = {s->formu, s->formv};
    for (int i = 0; i < n[0]; ++i)
        for (int j = 0; j < n[1]; ++j) {
            if (!on[(size_t)(i * n[1] + j)])
                continue;
            // The four sides: across u (dir 0) or v, to the lower or upper
            // neighbour.
            for (int side = 0; side < 4; ++side) {
                const int dir = side / 2, step = side % 2 ? 1 : -1;
                int c[2] = {i, j};
                c[dir] += step;
                const bool past = c[dir] < 0 || c[dir] >= n[dir];
                if (past && form[dir] > 0) {
                    c[dir] = (c[dir] + n[dir]) % n[dir];
                    if (on[(size_t)(c[0] * n[1] + c[1])])
                        return false;
                } else if (!past && on[(size_t)(c[0] * n[1] + c[1])]) {
                    continue;
                }
                for (int m = 0; m < 9; ++m) {
                    const double t = (m + 0.5) / 9, e = step > 0 ? 1 : 0;
                    double uv[2], X[3];
                    int on_bnd = 0;
                    if (!at(i, j, dir == 0 ? e : t, dir == 0 ? t : e, uv, X))
                        return false;
                    if (nk_q_uv_in_face(f, uv[0], uv[1], &on_bnd) == 1 && !on_bnd &&
                        !nk_face_pt_near_edge(f, X, 10 * dist_tol(), 1) && inside_face(g, X))
                        return false;
                }
            }
        }
    return true;
}

// Whether the overlap from rec to partner runs along a whole closed tedge
// that is its loop alone, from its vertex round to it: a face's whole loop
// (a prism's rim with a corner where its profile closes) lying in the other
// face. Such a loop cuts the other face only where the face beside it
// crosses or meets the other face, and that face pair cuts it there; a
// closed tedge smooth where it closes has no vertex to give records and is
// left to that pair alike. An edge built from the records would cut the
// other face along the loop even where the solids only touch there.
namespace {

bool whole_closed_loop(const NK_FFSEGD* rec, const NK_FFSEGD* partner)
{
    // The tedge alone in its loop is closed: from a point back to it is
    // either nothing or the whole loop, read as the whole loop.
    NK_TEDGE* te = nullptr;
    double t0 = 0, t1 = 0;
    return common_te(rec, partner, &te, &t0, &t1) >= 0 && te->next == te &&
           nk_v_dist(rec->P, partner->P, 3) <= dist_tol();
}

}  // namespace

int nk_ffx_coinc(NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB, int* err)
{
    *teA = *teB = nullptr;
    double measure = 0.0;
    int c = nk_srf_ana_coinc(pair->fA->srf, pair->fB->srf, dist_tol(), &measure, err);
    if (!*err && c == -1) {
        c = pair_coinc_near(pair);
        // A plane face against a free-form face flat over part of it,
        // where the faces' edges bound the common region: cut as faces on
        // one surface.
        if (c < 0 && !pair->lying) {
            const int kA = kind_of(pair->fA->srf), kB = kind_of(pair->fB->srf);
            if ((kA == 0 && kB == 1 && flat_region_bounded(pair->fA, pair->fB)) ||
                (kA == 1 && kB == 0 && flat_region_bounded(pair->fB, pair->fA)))
                c = 1;
        }
        // Faces lying on each other over a region no edge bounds: tracing
        // their crossing would run along the whole region, and answering by
        // containment could be wrong. The edge-face stage finds such
        // regions where an edge runs into them (pair->lying). Faces of
        // agreeing orientation there with nothing met on their edges are
        // left uncut: the solids lie on one side of the region, which is
        // an answer only when nothing else is cut, as the boolean checks.
        if (c != 1 && pair->lying == 2 && !pair->segs) {
            pair->lying = 3;
            return 1;
        }
        // Of opposite orientation, the region is cut out of both faces:
        // the caller cuts them where it ends.
        if (c != 1 && pair->lying == -2)
            return 2;
        if (c < 0 || pair->lying) {
            *err = 1;
            return 0;
        }
    }
    if (*err || c != 1)
        return 0;
    if (pair->segs) {
        // New records are never added here, so one walk of the ring is bounded.
        NK_FFSEGD* r = pair->segs;
        do {
            if (r->dir < 0) {
                NK_FFSEGD* p = nk_ffx_rec_partner(r, pair);
                if (p && !whole_closed_loop(r, p)) {
                    NK_TEDL *a = nullptr, *b = nullptr;
                    nk_ffx_bnd_overlap(r, p, pair, ftol, &a, &b, err);
                    if (*err)
                        return 0;
                    if (a && b) {
                        tedl_append(teA, a);
                        tedl_append(teB, b);
                    }
                }
            }
            r = r->next;
        } while (r != pair->segs);
    }
    return 1;
}

void nk_tedl_rev(NK_TEDL* e)
{
    if (!e)
        return;
    if (e->te) {
        if (e->te->pedge)
            nk_crv_rev(e->te->pedge);
        e->te->revedge = !e->te->revedge;
    }
    std::swap(e->V_id0, e->V_id1);
    std::swap(e->eonf0, e->eonf1);
    std::swap(e->ff_tan0, e->ff_tan1);
    std::swap(e->ote0, e->ote1);
    std::swap(e->t0, e->t1);
    std::swap(e->pe_t0, e->pe_t1);
    std::swap(e->tw_t0, e->tw_t1);
    std::swap(e->tw_uv0, e->tw_uv1);
}

void nk_ffx_tedl_ends(NK_FFSEG_ENTRY* pair, NK_TEDL** teA, NK_TEDL** teB)
{
    if (!pair || !teA || !teB)
        return;
    each_pair(*teA, *teB, [&](NK_TEDL* a, NK_TEDL* b) {
        NK_FFSEGD* m = end_match(pair, a, b, 0);
        if (m) {
            a->ote0 = m->teA, a->t0 = m->tA, a->eonf0 = m->clsA;
            b->ote0 = m->teB, b->t0 = m->tB, b->eonf0 = m->clsB;
        }
        m = end_match(pair, a, b, 1);
        if (m) {
            a->ote1 = m->teA, a->t1 = m->tA, a->eonf1 = m->clsA;
            b->ote1 = m->teB, b->t1 = m->tB, b->eonf1 = m->clsB;
        }
    });
}

void nk_ffx_tedl_orient(NK_FFSEG_ENTRY* pair, NK_TEDL** teA, NK_TEDL** teB)
{
    if (!pair || !teA || !teB)
        return;
    each_pair(*teA, *teB, [&](NK_TEDL* a, NK_TEDL* b) {
        NK_FFSEGD* m = end_match(pair, a, b, 0);
        if (!m)
            m = end_match(pair, a, b, 1);
        bool ra = m ? m->sideA != 0 : pair->fA->flipnorm != 0;
        bool rb = m ? m->sideB != 0 : pair->fB->flipnorm == 0;
        if (ra)
            nk_tedl_rev(a);
        if (rb)
            nk_tedl_rev(b);
    });
}

int nk_ffx_tedl_dir_ok(NK_FACE* fA, NK_FACE* fB, NK_TEDL* a, NK_TEDL* b)
{
    NK_CURVE* E = pair_curve(a, b);
    double d[2], N[3], T[3];
    if (!E || nk_crv_domain(E, d) < 0)
        return 1;
    double t = d[0];
    bool ok = !a->ff_tan0 && cross_normal(fA, fB, a, b, t, N);
    if (!ok) {
        t = d[1];
        ok = !a->ff_tan1 && cross_normal(fA, fB, a, b, t, N);
    }
    if (!ok) {
        // The middle of the edge, away from tangent ends.
        t = (d[0] + d[1]) * 0.5;
        if (!cross_normal(fA, fB, a, b, t, N))
            return 1;
    }
    if (fA->flipnorm != fB->flipnorm)
        for (int k = 0; k < 3; ++k)
            N[k] = -N[k];
    if (!unit_tan(E, t, t < d[1] ? 1 : -1, T))
        return 1;
    return nk_v_dot(T, N, 3) >= 0.0 ? 1 : 0;
}

void nk_ffx_ana_orient(NK_FACE* fA, NK_FACE* fB, NK_TEDL* ringA, NK_TEDL* ringB,
                       NK_FFSEG_ENTRY* pair)
{
    if (!ringA || !ringB || !fA || !fB)
        return;
    int kA = kind_of(fA->srf), kB = kind_of(fB->srf);
    bool test = (kA == 3 && kB >= 2 && kB <= 4) || (kB == 3 && kA >= 2 && kA <= 4);
    if (!test)
        return;
    each_pair(ringA, ringB, [&](NK_TEDL* a, NK_TEDL* b) {
        // A piece built from the crossing records already runs their way:
        // the records orient it.
        if (pair && (end_match(pair, a, b, 0) || end_match(pair, a, b, 1)))
            return;
        if (nk_ffx_tedl_dir_ok(fA, fB, a, b))
            return;
        NK_CURVE* E = pair_curve(a, b);
        nk_crv_rev(E);
        nk_crv_flip_domain(E);
        for (NK_TEDL* x : {a, b})
            if (x->te && x->te->pedge) {
                nk_crv_rev(x->te->pedge);
                nk_crv_flip_domain(x->te->pedge);
            }
        std::swap(a->V_id0, a->V_id1);
        std::swap(a->ff_tan0, a->ff_tan1);
        b->V_id0 = a->V_id0, b->V_id1 = a->V_id1;
        b->ff_tan0 = a->ff_tan0, b->ff_tan1 = a->ff_tan1;
    });
}

int nk_ffx_bnd_covered(NK_FFSEGD* rec, NK_FFSEGD* partner, NK_TEDL* ringA, NK_TEDL* ringB,
                       double ftol)
{
    NK_TEDGE* te = nullptr;
    double t0, t1, P[3];
    if (common_te(rec, partner, &te, &t0, &t1) < 0 || !ringA)
        return 0;
    NK_CURVE* E = te_curve(te);
    if (!E || nk_eval_crv_pt(0.63 * t1 + 0.37 * t0, E, P) < 0)
        return 0;
    int covered = 0;
    each_pair(ringA, ringB, [&](NK_TEDL* a, NK_TEDL* b) {
        NK_CURVE* C = pair_curve(a, b);
        double t = 0.0, Q[3];
        int e = 0;
        if (covered || !C || !nk_crv_near_pt(C, P, &t, &e) || nk_eval_crv_pt(t, C, Q) < 0)
            return;
        double dx = P[0] - Q[0], dy = P[1] - Q[1], dz = P[2] - Q[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < ftol)
            covered = 1;
    });
    return covered;
}

int nk_ffx_bnd_complete(NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB,
                        int* err)
{
    int count = 0;
    if (!pair || !pair->segs)
        return 0;
    NK_FFSEGD* r = pair->segs;
    do {
        if (r->dir < 0) {
            NK_FFSEGD* p = nk_ffx_rec_partner(r, pair);
            if (p && !whole_closed_loop(r, p) && !nk_ffx_bnd_covered(r, p, *teA, *teB, ftol)) {
                NK_TEDL *a = nullptr, *b = nullptr;
                nk_ffx_bnd_overlap(r, p, pair, ftol, &a, &b, err);
                if (*err)
                    break;
                if (a && b) {
                    nk_ffx_tedl_ends(pair, &a, &b);
                    nk_ffx_tedl_orient(pair, &a, &b);
                    ++count;
                    tedl_append(teA, a);
                    tedl_append(teB, b);
                }
            }
        }
        r = r->next;
    } while (r != pair->segs);
    return count;
}

std::vector<double> nk_srf_knots_along(NK_SURFACE* s, int along_u)
{
    std::vector<double> k;
    double u[2], v[2];
    nk_srf_domain(s, u, v);
    if (!nk_srf_find_span(u[0], v[0], s) || !s->node)
        return k;
    NK_SNODE* nd = s->node;
    k.push_back(along_u ? *nd->u : *nd->v);
    while ((nd = nk_snode_next_knot(s, nd, along_u)) != nullptr && k.size() < 4096)
        k.push_back(along_u ? *nd->u : *nd->v);
    const double end = along_u ? u[1] : v[1];
    if (k.empty() || end > k.back())
        k.push_back(end);
    return k;
}

int nk_ffx_rec_at_pole(NK_FFSEG_ENTRY* pair)
{
    if (!pair || !pair->segs)
        return 0;
    NK_FFSEGD* r = pair->segs;
    do {
        if (nk_ffx_uv_on_pole(pair->fA->srf, r->uvA) || nk_ffx_uv_on_pole(pair->fB->srf, r->uvB))
            return 1;
        r = r->next;
    } while (r != pair->segs);
    return 0;
}

int nk_ffx_uv_on_pole(NK_SURFACE* srf, const double* uv)
{
    if (!srf || !srf->node0)
        return 0;
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    double ku = knot_tol() * std::fmax(1.0, u[1] - u[0]);
    double kv = knot_tol() * std::fmax(1.0, v[1] - v[0]);
    const double d[4] = {std::fabs(uv[1] - v[0]) / kv, std::fabs(uv[0] - u[1]) / ku,
                         std::fabs(uv[1] - v[1]) / kv, std::fabs(uv[0] - u[0]) / ku};
    for (int side = 0; side < 4; ++side)
        if (d[side] <= 1.0 && nk_q_srf_pole(srf, side))
            return 1;
    return 0;
}

int nk_ffx_pair_isect(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** teA, NK_TEDL** teB,
                      int* err)
{
    if (!vid || !pair || !pair->fA || !pair->fB || !teA || !teB || !err)
        return 0;
    int c = nk_ffx_coinc(pair, ftol, teA, teB, err);
    if (*err)
        return 0;
    int handled = 0;
    if (c == 2) {
        // Faces lying on each other over a region no edge bounds, their
        // orientations opposite: both are cut where the region ends, a
        // plane on a turned face's level stretch along the circles there.
        const int rA = kind_of(pair->fA->srf), rB = kind_of(pair->fB->srf);
        if (rA == 1 && rB == 0)
            handled = nk_f_pln_turned_level(vid, pair, ftol, teA, teB, err);
        else if (rA == 0 && rB == 1)
            handled = call_swapped(nk_f_pln_turned_level, vid, pair, ftol, teA, teB, err);
        if (!*err && (!handled || !*teA))
            *err = 1;
        if (*err)
            return 0;
        c = 0;
    }
    int kA = kind_of(pair->fA->srf);
    if ((kA == 3 || kA == 4) && nk_ffx_rec_at_pole(pair))
        kA = 0;
    int kB = 0;
    if (kA) {
        kB = kind_of(pair->fB->srf);
        if ((kB == 3 || kB == 4) && nk_ffx_rec_at_pole(pair))
            kB = 0;
    }
    if (c == 0 && !handled && kA && kB)
        handled = dispatch(kA, kB, vid, pair, ftol, teA, teB, err);
    // A plane across the axis of a spline surface turned about it, or a
    // ball centred on that axis: the kinds do not tell, the routines' tests
    // of the control net do.
    if (c == 0 && !handled && !*err) {
        const int rA = kind_of(pair->fA->srf), rB = kind_of(pair->fB->srf);
        if (rA == 1 && rB == 0)
            handled = nk_f_pln_turned(vid, pair, ftol, teA, teB, err);
        else if (rA == 0 && rB == 1)
            handled = call_swapped(nk_f_pln_turned, vid, pair, ftol, teA, teB, err);
        else if (rA == 4 && rB == 0)
            handled = nk_f_sph_turned(vid, pair, ftol, teA, teB, err);
        else if (rA == 0 && rB == 4)
            handled = call_swapped(nk_f_sph_turned, vid, pair, ftol, teA, teB, err);
    }
    if (c == 0 && handled && pair->segs && (*err || (!*teA && handled == 1))) {
        // The closed form failed on a pair whose crossings are known: the
        // general case can still trace it. Surfaces the closed form found
        // only touching along a circle (2) have no crossing to trace: their
        // records are touches of a face's edge (the seam of a ball turned
        // in its own frame meeting the circle), and the general tracing
        // would close a sliver loop within the tolerance of the circle,
        // joining what lies either side of it.
        free_rings(teA, teB);
        *err = 0;
        handled = 0;
    }
    if (*err)
        return 0;
    if (c == 0 && !handled) {
        nk_xff_general(vid, pair, ftol, teA, teB, err);
        if (*err)
            return 0;
    }
    if (handled)
        nk_ffx_ana_orient(pair->fA, pair->fB, *teA, *teB, pair);
    else if (c == 0 && pair->fA->flipnorm != pair->fB->flipnorm)
        nk_tedls_rev(*teA, *teB);
    nk_ffx_tedl_ends(pair, teA, teB);
    nk_ffx_tedl_orient(pair, teA, teB);
    return nk_ffx_bnd_complete(pair, ftol, teA, teB, err);
}

void nk_x_face_face_eps(NK_XFF_HEADER* xff, int* err)
{
    if (!xff || !err || !xff->fA || !xff->fB || xff->fA == xff->fB)
        return;
    NK_FACE* fA = xff->fA;
    NK_FACE* fB = xff->fB;
    double tol1 = std::fmax(2.0 * dist_tol(), xff->ftol);
    if (!fA->box || fA->box->max[0] < fA->box->min[0])
        nk_set_face_box(fA);
    if (!fB->box || fB->box->max[0] < fB->box->min[0])
        nk_set_face_box(fB);
    if (!fA->box || !fB->box || !nk_box_near(fA->box, fB->box, tol1, 3))
        return;
    *err = 0;
    NK_TEFXL* LA = nk_bld_tefxl(nullptr);
    NK_TEFXL* LB = nk_bld_tefxl(nullptr);
    NK_FFSEGL S{nullptr, 0, 0};
    int vid = 0;
    do {
        if (!LA || !LB) {
            *err = 1;
            break;
        }
        nk_x_te_ob(fA, fB, 0.0, 1, LA, err);
        if (*err)
            break;
        nk_x_te_ob(fB, fA, 0.0, 1, LB, err);
        if (*err)
            break;
        nk_tefx_share_ends(LA, LB);
        nk_tefx_to_ffseg(LA, LB, &vid, &S, 0);
        nk_ffsegl_prune(&S);
        nk_tefx_overlap_segs(LA, LB, &vid, &S, 0, err);
        if (*err)
            break;
        nk_tefx_overlap_segs(LB, LA, &vid, &S, 1, err);
        if (*err)
            break;
        NK_FFSEG_ENTRY* entry = nullptr;
        if (S.first) {
            NK_FFSEG_ENTRY* e = S.first;
            do {
                if (e->fA == fA && e->fB == fB) {
                    entry = e;
                    break;
                }
                e = e->next;
            } while (e != S.first);
        }
        if (!entry) {
            entry = nk_bld_ffseg_entry(S.first, fA, fB, nullptr);
            if (!entry) {
                *err = 1;
                break;
            }
            S.first = entry;
        }
        nk_ffx_pair_isect(&vid, entry, xff->ftol, &xff->nteAdp, &xff->nteBdp, err);
    } while (false);
    nk_free_tefxl(&LA);
    nk_free_tefxl(&LB);
    free_entries(&S);
}

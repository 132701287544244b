// nk_xss_ovl: the common region of two coincident surfaces, described by
// its boundary: the pieces of each surface's domain boundary that lie on
// the other become overlap curves, and corners where the two boundaries
// only touch become points. Both boundary loops are split at each other's
// corners and at their crossings first, so that shared pieces can be
// matched spline by spline.
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// Builds the curves and points that bound the area two surfaces share. nk_xss_ovl_region drives
// the work: nk_xss_bnd_overlaps makes a loop of up to four sides per surface, cuts both loops, and
// only then records matching splines in a ring, because the records point straight at splines of
// the loops. Each side is a pair of curves, one in space and one in (u, v), cut at the same
// parameters so that their splines stay in step by position. The region step copies the pieces it
// keeps into the header, then frees loops and ring.
static double t0_of(const NK_SPLINE* bs) { return *bs->node0->t; }
static double t1_of(const NK_SPLINE* bs) { return *bs->noden->t; }

// The splines of a curve in ring order, through f; stops when f answers 1.
template <class F>
static bool each_bs(NK_CURVE* crv, F f)
{
    // The count ends the walk, not a null link, because the splines form a closed ring in which
    // bs0->prev is the last one. A null curve gives false without calling f.
    NK_SPLINE* bs = crv ? crv->bs0 : nullptr;
    for (int i = 0; bs && i < crv->nbs; ++i, bs = bs->next)
        if (f(bs))
            return true;
    return false;
}

// Reads the domain rectangle from the first and last nodes, which must be the low and high corners
// of the span grid; neither may be null.
void nk_srf_dom_corners(NK_SURFACE* srf, double* umin, double* vmin, double* umax, double* vmax)
{
    *umin = *srf->node0->u;
    *vmin = *srf->node0->v;
    *umax = *srf->noden->u;
    *vmax = *srf->noden->v;
}

// The orientation sign of a curved kind's description (0 for others).
static int sense_of(const NK_SRF_ANA* a, int kind)
{
    switch (kind) {
    case 2:
        return a->cyl.sense;
    case 3:
        return a->cne.sense;
    case 4:
        return a->sph.sense;
    case 5:
        return a->tor.sense;
    default:
        return 0;
    }
}

// Answers 1 for agreeing orientation and -1 for opposed analytic surfaces. 0 covers the rest:
// mixed plane and curved kinds, a failed evaluation, a missing sense, and freeform normals that do
// not agree. The caller here reads everything but 1 as a reason to reverse.
int nk_srf_same_sense(NK_SURFACE* srfA, NK_SURFACE* srfB, int* err)
{
    const int kA = nk_srf_ana_kind(srfA), kB = nk_srf_ana_kind(srfB);
    auto analytic = [](int k) { return (k >= 1 && k <= 5) || k == 21; };
    auto plane = [](int k) { return k == 1 || k == 21; };
    if (!analytic(kA) || !analytic(kB)) {
        // Without an analytic description on both sides, the normals at the two domain middles are
        // compared instead. This branch never answers -1.
        double u0, v0, u1, v1, P[3], NA[3], NB[3];
        nk_srf_dom_corners(srfA, &u0, &v0, &u1, &v1);
        if (nk_srf_pt_norm(0.5 * (u0 + u1), 0.5 * (v0 + v1), srfA, P, NA) < 0)
            return 0;
        nk_srf_dom_corners(srfB, &u0, &v0, &u1, &v1);
        if (nk_srf_pt_norm(0.5 * (u0 + u1), 0.5 * (v0 + v1), srfB, P, NB) < 0)
            return 0;
        return nk_v_dot(NA, NB, 3) > 0.0 ? 1 : 0;
    }
    if (plane(kA) != plane(kB))
        return 0;
    const NK_SRF_ANA* a = nk_srf_ana_get(srfA, err);
    // The second description is fetched only if the first came without an error, so the first
    // error code is kept.
    const NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(srfB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    // Planes go by the sign of the dot product of their normals and must be handled before
    // sense_of, which answers 0 for them.
    if (plane(kA))
        return nk_v_dot(a->pln.N, b->pln.N, 3) > 0.0 ? 1 : -1;
    const int sA = sense_of(a, kA), sB = sense_of(b, kB);
    if (sA == 0 || sB == 0)
        return 0;
    return sA == sB ? 1 : -1;
}

// Fills four slots in the order low v, high u, high v, low u. A side that collapses to a pole, or
// whose curves cannot be built, stays null. The caller owns the curves and frees them.
void nk_srf_bnd_loop(NK_SURFACE* srf, int reversed, NK_CURVE** crv, NK_CURVE** pcrv)
{
    for (int i = 0; i < 4; ++i)
        crv[i] = pcrv[i] = nullptr;
    double u0, v0, u1, v1;
    nk_srf_dom_corners(srf, &u0, &v0, &u1, &v1);
    const double c[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // Side i runs from corner a[i] to corner b[i] in increasing parameter.
    const int a[4] = {0, 1, 3, 0}, b[4] = {1, 2, 2, 3};
    // A pole value of 1 marks the low end, 2 the high end and 3 both. With polev 3, for example,
    // sides 0 and 2 are points and get no curve.
    const bool pole[4] = {srf->polev == 1 || srf->polev == 3, srf->poleu == 2 || srf->poleu == 3,
                          srf->polev == 2 || srf->polev == 3, srf->poleu == 1 || srf->poleu == 3};
    for (int i = 0; i < 4; ++i) {
        if (pole[i])
            continue;
        const bool along_u = i % 2 == 0;
        crv[i] = along_u ? nk_srf_iso_v_crv(c[a[i]][1], srf, nullptr)
                         : nk_srf_iso_u_crv(c[a[i]][0], srf, nullptr);
        // The parameter line gets the side's own range, so a parameter found on the space curve
        // names the same place on both. split_pair depends on this.
        const double t0 = along_u ? u0 : v0, t1 = along_u ? u1 : v1;
        const double P0[3] = {c[a[i]][0], c[a[i]][1], 0.0};
        const double P1[3] = {c[b[i]][0], c[b[i]][1], 0.0};
        pcrv[i] = nk_crv_line_t(t0, t1, P0, P1, 2);
        // A side is kept only with both of its curves, since the matching loop tests crv and then
        // reads pcrv unchecked.
        if (!crv[i] || !pcrv[i]) {
            nk_free_crv(&crv[i]);
            nk_free_crv(&pcrv[i]);
            continue;
        }
        // Sides 2 and 3 are built against the loop direction, so turning them gives corners
        // 0-1-2-3-0. With reversed set, sides 0 and 1 are turned instead and the loop runs
        // 0-3-2-1-0.
        if ((i >= 2) != (reversed != 0)) {
            nk_crv_rev(crv[i]);
            nk_crv_rev(pcrv[i]);
        }
    }
}

// Gives crv a spline boundary at t (within its domain, not at an end).
static void split_in_place(NK_CURVE* crv, double t)
{
    // A successful search leaves the spline that holds t in crv->bs, which the next step picks up.
    if (!crv || !nk_crv_find_bs(t, crv))
        return;
    NK_SPLINE* bs = crv->bs;
    // A cut this close to a spline end would leave a sliver. The test also makes a repeated cut at
    // the same parameter harmless.
    if (t - t0_of(bs) <= nk_tol.knot || t1_of(bs) - t <= nk_tol.knot)
        return;
    // The returned piece is taken as the part before t, with bs keeping the rest, so the curve's
    // start must move when its first spline was cut. The count has to grow too, as the walks over
    // the splines rely on it.
    NK_SPLINE* before = nk_bs_split_at(bs, t);
    if (!before || before == bs)
        return;
    if (crv->bs0 == bs)
        crv->bs0 = before;
    crv->bs = before;
    ++crv->nbs;
}

// Cutting both curves at one t keeps the k-th spline of each describing the same piece.
static void split_pair(NK_CURVE* crv, NK_CURVE* pcrv, double t)
{
    split_in_place(crv, t);
    split_in_place(pcrv, t);
}

// Tries all four sides, because a point near a corner of the loop or on a seam can lie on more
// than one. Null sides are passed over.
void nk_xss_split_at_pt(const double* P, double tol, NK_CURVE** crv, NK_CURVE** pcrv, int* err)
{
    for (int i = 0; i < 4 && !*err; ++i) {
        NK_CURVE* c = crv[i];
        if (!c || !c->box || !nk_box_pt_near(c->box, P, tol * tol, 3))
            continue;
        // A point within tol of either end of the side is already a spline boundary there, so no
        // cut is wanted.
        double S[3], E[3];
        nk_eval1_0(t0_of(c->bs0), c->bs0, S);
        nk_eval1_0(t1_of(c->bs0->prev), c->bs0->prev, E);
        if (nk_v_dist(P, S, 3) <= tol || nk_v_dist(P, E, 3) <= tol)
            continue;
        NK_PT_CRV_REC rec = {};
        nk_pt_crv_ep(P, c, nullptr, tol, &rec, err);
        if (!*err && rec.near_hit && std::fabs(rec.d_near) < tol)
            split_pair(c, pcrv[i], rec.t_near);
    }
}

// Decides whether a crossing record deserves a cut: the gap must be within tolerance, the record
// not marked parallel, and the place away from the ends of both curves.
int nk_xss_xing_ok(const NK_XCC_HEADER* xcc, const NK_CCXD* x)
{
    const double e = std::max(xcc->eps, nk_tol.dist);
    if (std::fabs(x->dist) > e || !x->md_A_to_B || x->parallel != 0)
        return 0;
    auto near_end = [e](NK_CURVE* c, const double* P) {
        double S[3], E[3];
        nk_eval1_0(t0_of(c->bs0), c->bs0, S);
        nk_eval1_0(t1_of(c->bs0->prev), c->bs0->prev, E);
        return nk_v_dist(P, S, 3) <= e || nk_v_dist(P, E, 3) <= e;
    };
    if (near_end(xcc->crvA, x->A) || near_end(xcc->crvB, x->B))
        return 0;
    // A neighbour at the same place with a smaller gap stands for it.
    auto better = [&](const NK_CCXD* y) {
        return y && y != x && nk_v_dist(y->A, x->A, 3) <= e && nk_v_dist(y->B, x->B, 3) <= e &&
               std::fabs(y->dist) < std::fabs(x->dist);
    };
    if (better(x->prev))
        return 0;
    // In a ring of two records prev and next are the same one, which has just been tested, so next
    // is looked at only when there are at least three. Records with equal gaps do not displace
    // each other.
    const bool three = x->next && x->next != x && x->next->next != x;
    if (three && better(x->next))
        return 0;
    return 1;
}

// Appends at the tail, so the ring keeps the order in which pairs were found. The splines are
// borrowed from the loops, not copied.
void nk_xss_ovl_add(NK_XSS_OVL** ring, int ia, int ib, NK_SPLINE* sA, NK_SPLINE* sB,
                    NK_SPLINE* pA, NK_SPLINE* pB, int sense)
{
    // The initializer runs sA, pA, sB, pB while the arguments come as sA, sB, pA, pB. All four
    // share one type, so the compiler would not notice a swap.
    NK_XSS_OVL* r = new NK_XSS_OVL{nullptr, nullptr, ia, ib, sA, pA, sB, pB, sense};
    if (!*ring) {
        r->next = r->prev = r;
        *ring = r;
        return;
    }
    NK_XSS_OVL* last = (*ring)->prev;
    r->prev = last;
    r->next = *ring;
    last->next = r;
    (*ring)->prev = r;
}

// Deletes the records but not the splines they point to, which belong to the loops.
void nk_xss_ovl_free(NK_XSS_OVL** ring)
{
    if (!ring || !*ring)
        return;
    NK_XSS_OVL* r = *ring;
    // Opening the ring at its tail gives the walk a null to stop at, also when there is a single
    // record.
    r->prev->next = nullptr;
    while (r) {
        NK_XSS_OVL* n = r->next;
        delete r;
        r = n;
    }
    *ring = nullptr;
}

// Matches by pointer identity, so it works only with splines taken from the same loops the ring
// was built on. An empty ring gives null.
NK_XSS_OVL* nk_xss_ovl_find(NK_XSS_OVL* ring, const NK_SPLINE* spline, int which, int sense)
{
    NK_XSS_OVL* r = ring;
    do {
        if (r && (which ? r->sB : r->sA) == spline && r->sense == sense)
            return r;
        r = r ? r->next : nullptr;
    } while (r && r != ring);
    return nullptr;
}

// Any record naming spline as sA (which 0) or sB (which 1).
static NK_XSS_OVL* ovl_any(NK_XSS_OVL* ring, const NK_SPLINE* spline, int which)
{
    NK_XSS_OVL* r = nk_xss_ovl_find(ring, spline, which, 1);
    return r ? r : nk_xss_ovl_find(ring, spline, which, -1);
}

// Looks for a spline end of the loop within tol of P and takes the first found, not the nearest. Q
// receives that end; uv is written only if the side has a parameter curve.
int nk_xss_pt_on_bnd_end(const double* P, double tol, NK_CURVE** crvs, NK_CURVE** pcrvs,
                         double* Q, double* uv)
{
    for (int i = 0; i < 4; ++i) {
        if (!crvs[i])
            continue;
        NK_SPLINE* pb = pcrvs[i] ? pcrvs[i]->bs0 : nullptr;
        NK_SPLINE* bs = crvs[i]->bs0;
        for (int k = 0; bs && k < crvs[i]->nbs; ++k, bs = bs->next, pb = pb ? pb->next : nullptr) {
            double E[3];
            nk_eval1_0(t1_of(bs), bs, E);
            if (nk_v_dist(P, E, 3) > tol)
                continue;
            nk_v_copy(E, Q, 3);
            if (pb) {
                double W[3] = {0, 0, 0};
                nk_eval1_0(t1_of(pb), pb, W);
                uv[0] = W[0];
                uv[1] = W[1];
            }
            return 1;
        }
    }
    return 0;
}

// The start of the first spline is tested apart, then the end of each spline, which covers the
// joints in between. A null list answers 0.
int nk_xss_pt_near_crv_ends(const double* P, double tol, NK_CRVS_LIST* crvs)
{
    for (NK_CRVS* c = crvs ? crvs->crvs0 : nullptr; c; c = c->next) {
        NK_CURVE* crv = (NK_CURVE*)c->crv;
        if (!crv || !crv->bs0)
            continue;
        double S[3];
        nk_eval1_0(t0_of(crv->bs0), crv->bs0, S);
        if (nk_v_dist(P, S, 3) <= tol)
            return 1;
        if (each_bs(crv, [&](NK_SPLINE* bs) {
                double E[3];
                nk_eval1_0(t1_of(bs), bs, E);
                return nk_v_dist(P, E, 3) <= tol;
            }))
            return 1;
    }
    return 0;
}

// The corners of srf that lie near other's box split other's loop.
static void corner_splits(NK_SURFACE* srf, NK_SURFACE* other, NK_CURVE** crv, NK_CURVE** pcrv,
                          double tol, int* err)
{
    double u0, v0, u1, v1;
    nk_srf_dom_corners(srf, &u0, &v0, &u1, &v1);
    const double c[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const NK_MMBOX* box = nk_ob_box(other);
    for (int k = 0; k < 4 && !*err; ++k) {
        double P[3];
        // The box test spares the costlier curve search for corners far from the other surface; a
        // corner that cannot be evaluated is skipped.
        if (nk_eval_srf_pt(c[k][0], c[k][1], srf, P) >= 0 && box &&
            nk_box_pt_near(box, P, tol * tol, 3))
            nk_xss_split_at_pt(P, tol, crv, pcrv, err);
    }
}

// Fills all sixteen curve slots on every path, also on error, and the caller must free them. B's
// loop is reversed when the surfaces do not agree in orientation, so that a record's sense tells
// whether both run the same way along a shared piece.
NK_XSS_OVL* nk_xss_bnd_overlaps(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_CURVE** crvA,
                                NK_CURVE** crvB, NK_CURVE** pcrvA, NK_CURVE** pcrvB, double tol,
                                int* reversed, int* err)
{
    nk_srf_bnd_loop(srfA, 0, crvA, pcrvA);
    *reversed = nk_srf_same_sense(srfA, srfB, err) == 1 ? 0 : 1;
    if (*err) {
        for (int i = 0; i < 4; ++i)
            crvB[i] = pcrvB[i] = nullptr;
        return nullptr;
    }
    nk_srf_bnd_loop(srfB, *reversed, crvB, pcrvB);
    corner_splits(srfB, srfA, crvA, pcrvA, tol, err);
    if (!*err)
        corner_splits(srfA, srfB, crvB, pcrvB, tol, err);
    if (*err)
        return nullptr;
    const NK_MMBOX* boxB = nk_ob_box(srfB);
    for (int i = 0; i < 4; ++i) {
        if (!crvA[i] || !crvA[i]->box || !boxB || !nk_box_near(crvA[i]->box, boxB, tol, 3))
            continue;
        for (int j = 0; j < 4; ++j) {
            if (!crvB[j])
                continue;
            NK_XCC_HEADER* x = nk_bld_xcc_header(crvA[i], crvB[j], tol, nullptr);
            if (!x) {
                *err = 1;
                return nullptr;
            }
            nk_xcc_eps(x, err);
            // Parameters first: splitting changes the curves the ring refers to.
            std::vector<std::array<double, 2>> at;
            NK_CCXD* r = x->ccxd0;
            for (int guard = 0; r && !*err && guard < 100000; ++guard) {
                if (nk_xss_xing_ok(x, r))
                    at.push_back({r->s, r->t});
                r = r->next;
                if (r == x->ccxd0)
                    break;
            }
            nk_free((void**)&x);
            if (*err)
                return nullptr;
            // Each cut looks up its spline afresh by parameter, so earlier cuts do not upset later
            // ones.
            for (const auto& st : at) {
                split_pair(crvA[i], pcrvA[i], st[0]);
                split_pair(crvB[j], pcrvB[j], st[1]);
            }
        }
    }
    NK_XSS_OVL* ring = nullptr;
    for (int i = 0; i < 4 && !*err; ++i) {
        if (!crvA[i])
            continue;
        NK_SPLINE* sA = crvA[i]->bs0;
        NK_SPLINE* pA = pcrvA[i]->bs0;
        for (int a = 0; a < crvA[i]->nbs && !*err; ++a, sA = sA->next, pA = pA->next)
            for (int j = 0; j < 4 && !*err; ++j) {
                if (!crvB[j])
                    continue;
                NK_SPLINE* sB = crvB[j]->bs0;
                NK_SPLINE* pB = pcrvB[j]->bs0;
                for (int b = 0; b < crvB[j]->nbs && !*err; ++b, sB = sB->next, pB = pB->next) {
                    // Every A piece meets every B piece, so one spline may end up in several
                    // records, as on a seam where two sides coincide.
                    const int sense = nk_bs_coinc(sA, sB, tol, err);
                    if (sense && !*err)
                        nk_xss_ovl_add(&ring, i, j, sA, sB, pA, pB, sense);
                }
            }
    }
    // On error the partial ring is dropped, so the caller gets null and never half a result.
    if (*err)
        nk_xss_ovl_free(&ring);
    return ring;
}

// 1 when the middle of bs lies on srf within tol (the point search may set *err).
static int mid_on(NK_SPLINE* bs, NK_SURFACE* srf, double tol, int* err)
{
    // The earlier cuts at corners and crossings are what let one sample in the middle stand for
    // the whole piece.
    double M[3];
    nk_eval1_0(0.5 * (t0_of(bs) + t1_of(bs)), bs, M);
    double work[2] = {0, 0};
    NK_XSS_PSRES res = {};
    nk_xss_pt_patch(M, srf, tol, work, &res, err);
    return !*err && res.found && std::fabs(res.dist) < tol;
}

static void add_copy(NK_XSS_3D_HEADER* xss3d, NK_SPLINE* bs)
{
    // The original spline goes away with its loop at the end of nk_xss_ovl_region, so the result
    // needs a copy of its own.
    NK_SPLINE* cp = nk_bs_copy(bs, nullptr, nullptr);
    if (!cp)
        return;
    NK_CURVE* crv = nk_bs_to_crv(cp);
    if (!crv) {
        nk_free((void**)&cp);
        return;
    }
    if (!xss3d->x_crvs_ov)
        xss3d->x_crvs_ov = nk_bld_crvl(nullptr);
    if (xss3d->x_crvs_ov)
        nk_crvs_add(xss3d->x_crvs_ov, crv);
    else
        nk_free_crv(&crv);
}

// Answers 0 only when an error was raised; missing surfaces count as nothing to do and give 1.
// Curves added before an error stay in the header.
int nk_xss_ovl_region(NK_XSS_3D_HEADER* xss3d, double tol, int* err)
{
    if (!xss3d || !xss3d->srfA || !xss3d->srfB)
        return 1;
    NK_CURVE *crvA[4], *crvB[4], *pcrvA[4], *pcrvB[4];
    int reversed = 0;
    NK_XSS_OVL* ring = nk_xss_bnd_overlaps(xss3d->srfA, xss3d->srfB, crvA, crvB, pcrvA, pcrvB,
                                           tol, &reversed, err);
    int answer = 1;
    // A piece matched in the same direction is kept. One matched only in the opposite direction is
    // kept unless its partner also has a same-direction match, which would bring the same curve in
    // twice. Unmatched pieces are kept if their middle lies on B.
    for (int i = 0; i < 4 && !*err; ++i)
        each_bs(crvA[i], [&](NK_SPLINE* r) {
            bool add;
            NK_XSS_OVL* o;
            if (nk_xss_ovl_find(ring, r, 0, 1))
                add = true;
            else if ((o = nk_xss_ovl_find(ring, r, 0, -1)))
                add = !nk_xss_ovl_find(ring, o->sB, 1, 1);
            else
                add = mid_on(r, xss3d->srfB, tol, err);
            if (*err)
                return true;
            if (add)
                add_copy(xss3d, r);
            return false;
        });
    for (int j = 0; j < 4 && !*err; ++j)
        each_bs(crvB[j], [&](NK_SPLINE* s) {
            // Matched B pieces were settled in the pass over A, so only unmatched ones are tested
            // here.
            if (!ovl_any(ring, s, 1) && mid_on(s, xss3d->srfA, tol, err))
                add_copy(xss3d, s);
            return *err != 0;
        });
    if (*err)
        answer = 0;
    // Must follow both curve passes: a shared corner becomes a point only if no overlap curve
    // already has a spline end there.
    for (int i = 0; i < 4 && !*err; ++i)
        each_bs(crvA[i], [&](NK_SPLINE* r) {
            double P[3], Q[3], uv[2];
            nk_eval1_0(t1_of(r), r, P);
            if (nk_xss_pt_on_bnd_end(P, tol, crvB, pcrvB, Q, uv) &&
                !nk_xss_pt_near_crv_ends(P, tol, xss3d->x_crvs_ov)) {
                if (!xss3d->x_pts)
                    xss3d->x_pts = nk_bld_cp_list(nullptr, nullptr, 0, 3);
                if (xss3d->x_pts)
                    nk_cp_list_add(xss3d->x_pts, P, 3);
            }
            return false;
        });
    for (int i = 0; i < 4; ++i) {
        nk_free_crv(&crvA[i]);
        nk_free_crv(&crvB[i]);
        nk_free_crv(&pcrvA[i]);
        nk_free_crv(&pcrvB[i]);
    }
    // The ring can go after the curves because freeing it does not follow the spline pointers.
    nk_xss_ovl_free(&ring);
    return answer;
}

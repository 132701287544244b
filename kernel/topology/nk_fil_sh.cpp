// nk_fil_sh: the constant-radius rolling-ball fillet between two faces (or
// rings of faces). The two surfaces are offset by their signed radii, the
// offsets intersected into the ball centre's path, the fillet fitted to the
// ball's sections, clipped to where both contact curves (rails) lie inside
// their faces, and on request the two face rings trimmed back along the
// rails.
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/construct/nk_srf_sub.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_fil_ss.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_fil_sh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kKnotTol = 1e-10;
const long kRingLimit = 1000000;
const double kUnitTol = 10.0 * 2.220446049250313e-16;
// Sides of a surface this close are one seam: the tolerance that pairs the
// edges of a shell's faces.
const double kSeamTol = 1e-5;
// Half the gap, as a share of the domain, between the two pieces of a
// surface filleted across its own seam.
const double kSeamGap = 0.05;
// Points a side of the grid that looks for offsets lying on each other.
const int kOverlapGrid = 8;

template <typename T>
std::vector<T*> ring_of(T* first)
{
    return nk_rec_ring_vec(first, kRingLimit);
}

// The first or last control point of a spline as a plain point (the
// homogeneous form divided by its weight), and setting it keeping the weight.
double* end_pw(NK_SPLINE* bs, int end)
{
    NK_NODE* nd = end ? nk_bs_last_node(bs) : bs->node0;
    return nd ? nd->Pw : nullptr;
}

void put_pt(double* Pw, int dim, int rat, const double* P)
{
    const double w = rat < 0 ? Pw[dim] : 1.0;
    for (int k = 0; k < dim; ++k)
        Pw[k] = P[k] * w;
}

void put_spt(NK_SURFACE* srf, NK_SNODE* nd, const double* P)
{
    if (nd && nd->Pw)
        put_pt(nd->Pw, srf->dim, srf->ratu < 0 || srf->ratv < 0 ? -1 : 0, P);
}

void get_spt(NK_SURFACE* srf, NK_SNODE* nd, double* P)
{
    const bool hom = srf->ratu < 0 || srf->ratv < 0;
    const double w = hom ? nd->Pw[srf->dim] : 1.0;
    for (int k = 0; k < srf->dim; ++k)
        P[k] = nd->Pw[k] / w;
}

// Unlinks seg from the ring of ctx (the head moves on, or becomes NULL).
void seg_unlink(NK_FIL_SFSF* ctx, NK_FIL_SEG* seg)
{
    if (ctx->segs == seg)
        ctx->segs = seg->next == seg ? nullptr : seg->next;
    seg->prev->next = seg->next;
    seg->next->prev = seg->prev;
    seg->next = seg->prev = seg;
}

// Puts the ring first .. (its last) in place of seg; seg becomes a ring of one.
void seg_replace(NK_FIL_SFSF* ctx, NK_FIL_SEG* seg, NK_FIL_SEG* first)
{
    NK_FIL_SEG* last = first->prev;
    if (seg->next == seg) {
        ctx->segs = first;
    } else {
        NK_FIL_SEG* before = seg->prev;
        NK_FIL_SEG* after = seg->next;
        before->next = first;
        first->prev = before;
        last->next = after;
        after->prev = last;
        if (ctx->segs == seg)
            ctx->segs = first;
    }
    seg->next = seg->prev = seg;
}

void free_seg(NK_FIL_SEG* seg)
{
    seg->next = seg->prev = seg;
    nk_free_fil_segs(&seg);
}

// Snaps one end of a rail onto its surface: 1 when the point was farther
// than ftol (nothing changed), 0 done; the parameter point in uv.
int snap_rail_end(NK_SPLINE* rail, NK_SPLINE* prail, NK_SURFACE* srf, int end, double ftol,
                  double* Q, double* uv)
{
    double* Pw = end_pw(rail, end);
    double* Uw = prail ? end_pw(prail, end) : nullptr;
    if (!Pw)
        return 1;
    double P[3];
    const double w = rail->rat < 0 ? Pw[rail->dim] : 1.0;
    for (int k = 0; k < 3; ++k)
        P[k] = Pw[k] / w;
    int e = 0;
    if (nk_srf_pt_global(srf, P, uv, &e) != 1 || nk_eval2_0(uv[0], uv[1], srf, Q) < 0 ||
        !(nk_v_dist(P, Q, 3) <= ftol))
        return 1;
    put_pt(Pw, 3, rail->rat, Q);
    if (Uw)
        put_pt(Uw, 2, prail->rat, uv);
    return 0;
}

// The end snap of a clipped segment (the start when end is 0): the rails'
// ends onto their surfaces, the surface's end column onto the two points
// with its middle point in the plane between them normal to n_A x n_B.
// 1 when a point could not be snapped (the rest left unsnapped).
int snap_seg_end(NK_FIL_SFSF* ctx, NK_FIL_SEG* seg, int end)
{
    double QA[3], QB[3], uvA[2], uvB[2];
    if (!seg->crvA || !seg->crvB ||
        snap_rail_end(seg->crvA, seg->pcrvA, ctx->srfA, end, ctx->ftol, QA, uvA) ||
        snap_rail_end(seg->crvB, seg->pcrvB, ctx->srfB, end, ctx->ftol, QB, uvB))
        return 1;
    NK_SURFACE* f = seg->srf;
    if (!f || !f->node0)
        return 0;
    NK_SNODE* c = f->node0;
    if (end)
        while (c->unext && c->unext->Pw)
            c = c->unext;
    NK_SNODE* top = c;
    while (top->vnext && top->vnext->Pw)
        top = top->vnext;
    if (top == c)
        return 0;
    // The row nearer A's point takes it.
    double P0[3], P1[3];
    get_spt(f, c, P0);
    get_spt(f, top, P1);
    const bool c_is_A = nk_v_dist(P0, QA, 3) + nk_v_dist(P1, QB, 3) <=
                        nk_v_dist(P0, QB, 3) + nk_v_dist(P1, QA, 3);
    put_spt(f, c, c_is_A ? QA : QB);
    put_spt(f, top, c_is_A ? QB : QA);
    if (c->vnext == top || c->vnext->vnext != top)
        return 0;
    double NA[3], NB[3], N[3], M[3], X[3];
    if (nk_eval2_nrm(uvA[0], uvA[1], ctx->srfA, 1, NA) < 0 ||
        nk_eval2_nrm(uvB[0], uvB[1], ctx->srfB, 1, NB) < 0)
        return 1;
    nk_v_cross(NA, NB, N);
    const double len = nk_v_len(N, 3);
    if (!(len > kUnitTol))
        return 1;
    for (int k = 0; k < 3; ++k) {
        N[k] /= len;
        M[k] = 0.5 * (QA[k] + QB[k]);
    }
    get_spt(f, c->vnext, X);
    double d = 0.0;
    for (int k = 0; k < 3; ++k)
        d += (X[k] - M[k]) * N[k];
    for (int k = 0; k < 3; ++k)
        X[k] -= d * N[k];
    put_spt(f, c->vnext, X);
    return 0;
}

void reset_boxes(NK_FIL_SEG* seg)
{
    for (NK_SPLINE* bs : {seg->crv, seg->crvA, seg->crvB, seg->pcrvA, seg->pcrvB})
        if (bs)
            nk_set_bs_box(bs);
    if (seg->srf)
        nk_set_sbox(seg->srf);
}

// A new segment holding the pieces of R over [t0, t1], ends snapped.
NK_FIL_SEG* sub_seg(NK_FIL_SFSF* ctx, NK_FIL_SEG* R, NK_FIL_SEG* prev, double t0, double t1)
{
    auto sub = [&](NK_SPLINE* bs) { return bs ? nk_bs_sub(t0, t1, bs) : nullptr; };
    NK_FIL_SEG* s = nk_bld_fil_seg(prev, nullptr, nullptr, R->lhsA, R->rhsA, R->lhsB, R->rhsB,
                                   sub(R->crv), sub(R->crvA), sub(R->crvB), sub(R->pcrvA),
                                   sub(R->pcrvB));
    if (!s)
        return nullptr;
    if (R->srf) {
        double ud[2], vd[2];
        nk_srf_domain(R->srf, ud, vd);
        s->srf = nk_srf_copy(R->srf, nullptr);
        const double P0[2] = {std::max(t0, ud[0]), vd[0]}, P1[2] = {std::min(t1, ud[1]), vd[1]};
        if (s->srf)
            nk_srf_sub(P0, P1, s->srf);
    }
    if (snap_seg_end(ctx, s, 0) == 0)
        snap_seg_end(ctx, s, 1);
    reset_boxes(s);
    return s;
}

// The classification of the piece of a cut ring holding t: its io code.
int piece_io(NK_CPIECE* ring, double t)
{
    int io = 0;
    for (NK_CPIECE* p : ring_of(ring))
        if (p->next != ring && p->t <= t && t <= p->next->t)
            io = p->io;
    return io;
}

// A fresh curve holding a copy of a spline.
NK_CURVE* crv_of(const NK_SPLINE* bs)
{
    NK_SPLINE* cp = bs ? nk_bs_copy(bs, nullptr, nullptr) : nullptr;
    NK_CURVE* c = cp ? nk_bs_to_crv(cp) : nullptr;
    if (cp && !c)
        nk_free((void**)&cp);
    return c;
}

bool uv_inside(NK_FACE* face, NK_SPLINE* pcrv, double t)
{
    double uv[2];
    int on = 0;
    return pcrv && nk_eval1_0(t, pcrv, uv) >= 0 &&
           nk_q_uv_in_face(face, uv[0], uv[1], &on) == 1 && !on;
}

// Planar faces: the fillet surface becomes the ruled surface between its
// end sections, the spine and the rails straight lines.
void straighten(NK_FIL_SFSF* ctx, NK_FIL_SEG* seg)
{
    if (!seg->srf)
        return;
    double ud[2], vd[2];
    nk_srf_domain(seg->srf, ud, vd);
    NK_SPLINE* a = nk_srf_iso_u(ud[0], seg->srf, nullptr);
    NK_SPLINE* b = nk_srf_iso_u(ud[1], seg->srf, nullptr);
    NK_SURFACE* rul = a && b ? nk_srf_rul(a, b, ud[0], ud[1], 0) : nullptr;
    nk_free((void**)&a);
    nk_free((void**)&b);
    if (rul) {
        rul->stype = 0;
        nk_free((void**)&seg->srf);
        seg->srf = rul;
    }
    auto line = [](NK_SPLINE** bs, int dim) {
        double d[2], P0[3], P1[3];
        if (!*bs || nk_domain(*bs, d) != 0 || nk_eval1_0(d[0], *bs, P0) < 0 ||
            nk_eval1_0(d[1], *bs, P1) < 0)
            return;
        NK_SPLINE* l = nk_bs_line_t(d[0], d[1], P0, P1, dim);
        if (l) {
            nk_free((void**)bs);
            *bs = l;
        }
    };
    line(&seg->crv, 3);
    line(&seg->crvA, 3);
    line(&seg->crvB, 3);
    NK_SPLINE* pc[2] = {seg->pcrvA, seg->pcrvB};
    NK_SPLINE* rc[2] = {seg->crvA, seg->crvB};
    NK_SURFACE* srf[2] = {ctx->srfA, ctx->srfB};
    for (int k = 0; k < 2; ++k) {
        if (!pc[k])
            continue;
        if (srf[k]->stype == 1) {
            line(&pc[k], 2);
        } else if (rc[k]) {
            double d[2], P0[3], P1[3], uv0[2], uv1[2];
            if (nk_domain(pc[k], d) != 0 || nk_eval1_0(d[0], rc[k], P0) < 0 ||
                nk_eval1_0(d[1], rc[k], P1) < 0 || nk_eval1_0(d[0], pc[k], uv0) < 0 ||
                nk_eval1_0(d[1], pc[k], uv1) < 0)
                continue;
            NK_CURVE* c = nk_plnquad_pcrv(srf[k], P0, P1, d[0], d[1], uv0, uv1);
            NK_SPLINE* one = c ? nk_crv_to_bs(c) : nullptr;
            nk_free((void**)&c);
            if (one) {
                nk_free((void**)&pc[k]);
                pc[k] = one;
            }
        }
    }
    seg->pcrvA = pc[0];
    seg->pcrvB = pc[1];
    reset_boxes(seg);
}

bool q_planar(NK_SURFACE* srf)
{
    const int k = nk_srf_ana_kind(srf);
    return k == 1 || k == 21;
}

// The control points of the u-end column of F and the u-start column of G
// agree (equal degrees and counts, v knots within 1e-10, points within 1e-6).
bool seam_matches(NK_SURFACE* F, NK_SURFACE* G)
{
    if (F->mu != G->mu || F->mv != G->mv || F->nv != G->nv || F->ratu != G->ratu ||
        F->ratv != G->ratv || F->dim != G->dim)
        return false;
    NK_SNODE* a = F->node0;
    while (a && a->unext && a->unext->Pw)
        a = a->unext;
    NK_SNODE* b = G->node0;
    const int w = F->dim + (F->ratu || F->ratv ? 1 : 0);
    for (; a && b && a->Pw && b->Pw; a = a->vnext, b = b->vnext) {
        if (std::fabs(*a->v - *b->v) > kKnotTol)
            return false;
        double d = 0.0;
        for (int k = 0; k < w; ++k)
            d = std::max(d, std::fabs(a->Pw[k] - b->Pw[k]));
        if (d > nk_tol.dist)
            return false;
    }
    return !(a && a->Pw) && !(b && b->Pw);
}

// The direction (0 u, 1 v) in which srf closes on itself with a crease:
// its two sides across that direction meet within the pairing tolerance and
// its normals there differ by more than the angle tolerance somewhere. -1
// when no direction is such a seam, or both are.
int crease_seam_dir(NK_SURFACE* srf, const double* dom)
{
    const int samples = 7;
    int found = -1;
    for (int dir = 0; dir < 2; ++dir) {
        const double a = dom[dir], b = dom[dir + 2];
        const double c = dom[1 - dir], d = dom[3 - dir];
        bool closed = true, creased = false;
        for (int k = 1; k <= samples && closed; ++k) {
            const double s = c + (d - c) * k / (samples + 1);
            double uv0[2], uv1[2], P0[3], P1[3], N0[3], N1[3];
            uv0[dir] = a;
            uv1[dir] = b;
            uv0[1 - dir] = uv1[1 - dir] = s;
            if (nk_eval2_0(uv0[0], uv0[1], srf, P0) < 0 || nk_eval2_0(uv1[0], uv1[1], srf, P1) < 0 ||
                !(nk_v_dist(P0, P1, 3) <= kSeamTol)) {
                closed = false;
                break;
            }
            // A pole or another point without a normal says nothing of a crease.
            if (nk_eval2_nrm(uv0[0], uv0[1], srf, 1, N0) >= 0 &&
                nk_eval2_nrm(uv1[0], uv1[1], srf, 1, N1) >= 0 &&
                nk_v_dot(N0, N1, 3) < nk_tol.cos_ang)
                creased = true;
        }
        if (closed && creased) {
            if (found >= 0)
                return -1;
            found = dir;
        }
    }
    return found;
}

// A face filleted with itself along its seam: the ball touches the surface
// on both sides of the crease where the surface closes on itself. The two
// offsets are then those of two pieces of the surface, one holding each side
// of the seam, kept apart by a gap about the middle of the domain so that
// they meet only near the seam. Offsetting the whole surface for both sides
// would ask the intersection for a surface against itself, coincident
// everywhere, which no amount of subdivision resolves. false when the
// surface has no single creased seam.
bool seam_pieces(NK_SURFACE* srf, NK_SURFACE** pieceA, NK_SURFACE** pieceB)
{
    double dom[4];
    if (nk_domain(srf, dom) != 0)
        return false;
    const int dir = crease_seam_dir(srf, dom);
    if (dir < 0)
        return false;
    const double a = dom[dir], b = dom[dir + 2];
    const double mid = 0.5 * (a + b), gap = kSeamGap * (b - a);
    double A0[2] = {dom[0], dom[1]}, A1[2] = {dom[2], dom[3]};
    double B0[2] = {dom[0], dom[1]}, B1[2] = {dom[2], dom[3]};
    A1[dir] = mid - gap;
    B0[dir] = mid + gap;
    *pieceA = nk_srf_sub_copy(A0, A1, srf);
    *pieceB = nk_srf_sub_copy(B0, B1, srf);
    if (*pieceA && *pieceB)
        return true;
    nk_free((void**)pieceA);
    nk_free((void**)pieceB);
    return false;
}

// The number of points of a grid over F's domain that lie on G within the
// distance tolerance.
int grid_pts_on(NK_SURFACE* F, NK_SURFACE* G)
{
    double dom[4];
    if (nk_domain(F, dom) != 0)
        return 0;
    int on = 0;
    for (int i = 0; i < kOverlapGrid; ++i)
        for (int j = 0; j < kOverlapGrid; ++j) {
            const double u = dom[0] + (dom[2] - dom[0]) * (i + 0.5) / kOverlapGrid;
            const double v = dom[1] + (dom[3] - dom[1]) * (j + 0.5) / kOverlapGrid;
            double P[3], Q[3], uv[2];
            if (nk_eval2_0(u, v, F, P) >= 0 && nk_srf_pt_param(G, P, 0, uv) >= 0 &&
                nk_eval2_0(uv[0], uv[1], G, Q) >= 0 && nk_v_dist(P, Q, 3) <= nk_tol.dist)
                ++on;
        }
    return on;
}

// Offsets that lie on each other over an area (a face against a copy of
// itself, a tube whose wall is the ball's diameter): the balls touching
// both faces fill a region, not a spine, and the intersection would split
// that region without end trying to resolve it into curves. A crossing
// curve passes within the tolerance of a grid point only by chance, so
// more than one such point on either side means an overlap.
bool offsets_overlap(NK_SURFACE* offA, NK_SURFACE* offB)
{
    return grid_pts_on(offA, offB) > 1 || grid_pts_on(offB, offA) > 1;
}

void join_segs(NK_FIL_SFSF* ctx)
{
    for (int pass = 0; pass < 1000; ++pass) {
        bool joined = false;
        for (NK_FIL_SEG* F : ring_of(ctx->segs)) {
            for (NK_FIL_SEG* G : ring_of(ctx->segs)) {
                if (F == G || !F->srf || !G->srf || F->srf->poleu == 2 || F->srf->poleu == 3 ||
                    G->srf->poleu == 1 || G->srf->poleu == 3 || !seam_matches(F->srf, G->srf))
                    continue;
                if (nk_srf_join_u(F->srf, &G->srf) == 1) {
                    joined = true;
                    break;
                }
            }
            if (joined)
                break;
        }
        if (!joined)
            return;
    }
}

// Trims one face ring along its rail (steps 6 and 7 of the driver): the
// number of new faces, -1 on an error; *face the ring's face kept or NULL.
// Only the face that was cut and its pieces are judged by the rail; the
// ring's other faces stay.
int trim_ring(NK_FACE** face, NK_CURVE* rail, NK_CURVE* prail, int k, double ftol)
{
    if (!rail)
        return -1;
    std::vector<NK_FACE*> others = ring_of(*face);
    others.erase(others.begin());
    int n = 0;
    if (!nk_face_q_joined(*face) || k == 1) {
        int e2 = 0;
        const int ok = nk_face_q_joined(*face) ? nk_fil_loop_ok(*face, rail, prail, &e2) : 1;
        if (e2)
            return -1;
        if (ok != 1)
            return 0;
        int nnew = 0, nslit = 0, err = 0;
        n = nk_face_cut_crvs(*face, rail, prail, ftol, 1, &nnew, &nslit, &err);
        if (err)
            return -1;
        n = n < 0 ? 0 : n;
    }
    if (n > 0) {
        NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, *face);
        if (!sh)
            return -1;
        for (NK_FACE* f : ring_of(sh->face0)) {
            if (std::find(others.begin(), others.end(), f) != others.end() ||
                nk_face_has_te_along(f, rail, ftol))
                continue;
            if (nk_sh_del_face(sh, f) == 1)
                nk_free((void**)&f);
            else if (sh->face0 == f) {  // its last face
                sh->face0 = nullptr;
                f->owner = nullptr;
                f->next = f->prev = f;
                nk_free((void**)&f);
            }
        }
        *face = sh->face0;
        for (NK_FACE* f : ring_of(sh->face0))
            f->owner = nullptr;
        sh->face0 = nullptr;
        nk_free((void**)&sh);
    }
    return n;
}

}  // namespace

int nk_crv_q_along(void* crvA, void* crvB, int nsamp, double tol)
{
    const int ra = nk_ob_rec(crvA), rb = nk_ob_rec(crvB);
    if ((ra != 11 && ra != 12) || (rb != 11 && rb != 12))
        return 0;
    double da[2], db[2];
    if (nk_domain(crvA, da) != 0 || nk_domain(crvB, db) != 0)
        return 0;
    const int dim = ra == 11 ? ((NK_SPLINE*)crvA)->dim : ((NK_CURVE*)crvA)->dim;
    const int dimB = rb == 11 ? ((NK_SPLINE*)crvB)->dim : ((NK_CURVE*)crvB)->dim;
    if (dim != dimB || (dim != 2 && dim != 3))
        return 0;
    // Point and tangent of A at t, B's nearest point and its tangent: the
    // distance and the tangents' dot product; false on failure.
    auto probe = [&](double t, double* dist, double* dot) {
        double PA[3] = {0, 0, 0}, TA[3] = {0, 0, 0}, PB[3] = {0, 0, 0}, TB[3] = {0, 0, 0}, s = 0;
        if (nk_eval1_1(t, crvA, PA, TA) < 0 || nk_ob_near_pt(crvB, PA, &s) != 0 ||
            nk_eval1_1(s, crvB, PB, TB) < 0)
            return false;
        *dist = nk_v_dist(PA, PB, dim);
        *dot = nk_v_dot(TA, TB, dim);
        return true;
    };
    double dist = 0, dot = 0;
    if (!probe(0.5 * (da[0] + da[1]), &dist, &dot) || !(dist <= tol))
        return 0;
    const int res = dot > 0.0 ? 1 : -1;
    // The ends: A's start at B's start (or end), A's end at B's end (or start).
    for (int end = 0; end < 2; ++end) {
        double PA[3] = {0, 0, 0}, TA[3] = {0, 0, 0}, PB[3] = {0, 0, 0}, TB[3] = {0, 0, 0};
        const double tb = (res > 0) == (end == 0) ? db[0] : db[1];
        if (nk_eval1_1(da[end], crvA, PA, TA) < 0 || nk_eval1_1(tb, crvB, PB, TB) < 0 ||
            !(nk_v_dist(PA, PB, dim) <= tol))
            return 0;
        const double d = nk_v_dot(TA, TB, dim);
        if (res > 0 ? d < 0.0 : d > 0.0)
            return 0;
    }
    for (int i = 1; i <= nsamp; ++i) {
        const double t = ((nsamp + 1 - i) * da[0] + i * da[1]) / (nsamp + 1);
        if (!probe(t, &dist, &dot) || !(dist <= tol) || (res > 0 ? !(dot > 0.0) : !(dot < 0.0)))
            return 0;
    }
    return res;
}

NK_TEDGE* nk_face_te_along(NK_FACE* face, void* bs, double tol)
{
    const int rec = nk_ob_rec(bs);
    if (!face || (rec != 11 && rec != 12))
        return nullptr;
    for (NK_BOUNDARY* bnd : ring_of(face->bnd0))
        for (NK_TEDGE* te : ring_of(bnd->te0)) {
            NK_CURVE* edge = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
            if (edge && nk_crv_q_along(bs, edge, 10, tol) == (te->revedge ? -1 : 1))
                return te;
        }
    return nullptr;
}

int nk_face_has_te_along(NK_FACE* face, NK_CURVE* crv, double tol)
{
    if (!crv)
        return 0;
    for (NK_SPLINE* bs : ring_of(crv->bs0))
        if (nk_face_te_along(face, bs, tol))
            return 1;
    return 0;
}

int nk_face_q_joined(NK_FACE* face)
{
    if (!face)
        return 0;
    for (NK_BOUNDARY* bnd : ring_of(face->bnd0))
        for (NK_TEDGE* te : ring_of(bnd->te0))
            if (te->twin && te->twin != te && te->twin->owner && te->twin->owner->owner != face)
                return 1;
    return 0;
}

int nk_fil_loop_ok(NK_FACE* face, NK_CURVE* rail, NK_CURVE* prail, int* err2)
{
    (void)err2;
    if (!face || !rail || !prail || !rail->bs0 || !prail->bs0)
        return 0;
    double d3[2], d2[2], P0[3], P1[3], Q0[2], Q1[2];
    if (nk_crv_domain(rail, d3) != 0 || nk_crv_domain(prail, d2) != 0 ||
        nk_eval1_0(d3[0], rail, P0) < 0 || nk_eval1_0(d3[1], rail, P1) < 0 ||
        nk_eval1_0(d2[0], prail, Q0) < 0 || nk_eval1_0(d2[1], prail, Q1) < 0)
        return 0;
    if (!(nk_v_dist(P0, P1, 3) <= nk_tol.dist) || !(nk_v_dist(Q0, Q1, 2) <= kKnotTol))
        return 0;
    NK_CURVE* e = nk_crv_copy(rail, nullptr);
    NK_CURVE* p = nk_crv_copy(prail, nullptr);
    NK_TEDGE* te = e && p ? nk_bld_te(nullptr, nullptr, nullptr, e, 0.0, 0, 1, 0, p, 0.0, nullptr)
                          : nullptr;
    if (!te) {
        nk_free((void**)&e);
        nk_free((void**)&p);
        return 0;
    }
    int err = 0;
    nk_xss_split_bs(te, te, face->srf, &err);
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te);
    if (!bnd) {
        for (NK_TEDGE* t : ring_of(te))
            nk_free((void**)&t);
        return 0;
    }
    nk_set_bnd_box(bnd);
    int ok = 0;
    if (!err && nk_q_sh_outer(bnd) == 1) {
        ok = 1;
        for (NK_BOUNDARY* b : ring_of(face->bnd0)) {
            if (b->btype != 1 || !b->te0 || !b->te0->pedge)
                continue;
            double dom[2], uv[2];
            int on = 0;
            if (nk_crv_domain(b->te0->pedge, dom) != 0 ||
                nk_eval1_0(dom[0], b->te0->pedge, uv) < 0 ||
                nk_q_uv_in_bnd(uv[0], uv[1], bnd->te0, 1, &on) != 1 || on)
                ok = 0;
        }
    }
    nk_free((void**)&bnd);
    return ok;
}

int nk_fil_rail(NK_FIL_SFSF* ctx, NK_FIL_SEG* seg, int which, NK_SPLINE** rail,
                NK_SPLINE** prail)
{
    *rail = *prail = nullptr;
    double d[2];
    if (!seg->crvA || !seg->crvB || !(which ? seg->pcrvB : seg->pcrvA) ||
        nk_domain(seg->crvA, d) != 0)
        return 0;
    const double t = 0.9 * d[0] + 0.1 * d[1];
    double PA[3], TA[3], PB[3], TB[3], uvA[2], uvB[2];
    int e = 0;
    if (nk_eval1_1(t, seg->crvA, PA, TA) < 0 || nk_eval1_1(t, seg->crvB, PB, TB) < 0 ||
        nk_srf_pt_global(ctx->srfA, PA, uvA, &e) != 1 ||
        nk_srf_pt_global(ctx->srfB, PB, uvB, &e) != 1)
        return 0;
    NK_SPLINE* src = which ? seg->crvB : seg->crvA;
    NK_SPLINE* psrc = which ? seg->pcrvB : seg->pcrvA;
    *rail = nk_bs_copy(src, nullptr, nullptr);
    *prail = nk_bs_copy(psrc, nullptr, nullptr);
    if (!*rail || !*prail) {
        nk_free((void**)rail);
        nk_free((void**)prail);
        return 0;
    }
    double N[3], C[3];
    const double* uv = which ? uvB : uvA;
    if (nk_srf_norm(uv[0], uv[1], which ? ctx->srfB : ctx->srfA, N) >= 0) {
        const double* T = which ? TB : TA;
        const double* Pt = which ? PB : PA;
        const double* Po = which ? PA : PB;
        nk_v_cross(N, T, C);
        double s = 0.0;
        for (int k = 0; k < 3; ++k)
            s += (Po[k] - Pt[k]) * C[k];
        if (s > 0.0) {
            nk_bs_rev(*rail);
            nk_bs_rev(*prail);
        }
    }
    return 1;
}

int nk_fil_clip(NK_FACE* faceA, NK_FACE* faceB, NK_FIL_SFSF* ctx, NK_FIL_SEG** seg, int side,
                int* err2)
{
    (void)side;
    NK_FIL_SEG* R = *seg;
    double dom[2];
    if (!R || !R->crvA || !R->crvB || !R->pcrvA || !R->pcrvB || nk_domain(R->crvA, dom) != 0)
        return 0;
    NK_CURVE* cA = crv_of(R->crvA);
    NK_CURVE* cB = crv_of(R->crvB);
    int e = 0;
    NK_CPIECE* pa = cA ? nk_crv_face_pieces(faceA, cA, ctx->ftol, &e) : nullptr;
    NK_CPIECE* pb = cB && !e ? nk_crv_face_pieces(faceB, cB, ctx->ftol, &e) : nullptr;
    nk_free_crv(&cA);
    nk_free_crv(&cB);
    if (!pa || !pb) {
        nk_free_cpieces(&pa);
        nk_free_cpieces(&pb);
        *err2 = e ? e : 1;
        return -1;
    }
    // Every cut of either rail, in order; pieces shorter than the knot
    // tolerance are dropped.
    std::vector<double> ts = {dom[0], dom[1]};
    for (NK_CPIECE* ring : {pa, pb})
        for (NK_CPIECE* p : ring_of(ring))
            if (p->t > dom[0] + kKnotTol && p->t < dom[1] - kKnotTol)
                ts.push_back(p->t);
    std::sort(ts.begin(), ts.end());
    std::vector<double> cuts;
    for (double t : ts)
        if (cuts.empty() || t - cuts.back() > kKnotTol)
            cuts.push_back(t);
    cuts.back() = dom[1];
    // Kept intervals, neighbours merged.
    std::vector<std::pair<double, double>> kept;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double tm = 0.5 * (cuts[i] + cuts[i + 1]);
        const bool keep = piece_io(pa, tm) != 2 && piece_io(pb, tm) != 2 &&
                          uv_inside(faceA, R->pcrvA, tm) && uv_inside(faceB, R->pcrvB, tm);
        if (!keep)
            continue;
        if (!kept.empty() && std::fabs(kept.back().second - cuts[i]) <= kKnotTol)
            kept.back().second = cuts[i + 1];
        else
            kept.push_back({cuts[i], cuts[i + 1]});
    }
    nk_free_cpieces(&pa);
    nk_free_cpieces(&pb);
    if (kept.empty()) {
        seg_unlink(ctx, R);
        free_seg(R);
        *seg = nullptr;
        return -1;
    }
    if (kept.size() == 1 && kept[0].first <= dom[0] + kKnotTol &&
        kept[0].second >= dom[1] - kKnotTol)
        return 0;
    NK_FIL_SEG* first = nullptr;
    for (const auto& k : kept) {
        NK_FIL_SEG* s = sub_seg(ctx, R, first, k.first, k.second);
        if (!s) {
            nk_free_fil_segs(&first);
            *err2 = 1;
            return -1;
        }
        if (!first)
            first = s;
    }
    seg_replace(ctx, R, first);
    free_seg(R);
    *seg = first;
    return (int)kept.size();
}

int nk_fil_segs(NK_FACE* faceA, NK_FACE* faceB, NK_FIL_SFSF* ctx, int side, double sin_ang,
                int* err2)
{
    NK_XSS_WORK work;
    NK_XSS_HEADER xss = {};
    int flag = 1;
    nk_fil_spine(ctx, &flag, &work, &xss, err2);
    nk_xss_free_work(&work);
    nk_xss_free_segs(&xss);
    if (!*err2 && ctx->segs)
        nk_fil_fit_segs(ctx, 1, sin_ang, err2);
    if (!*err2 && ctx->segs)
        nk_fil_srfs_finish(ctx, !side, err2);
    if (*err2 || !ctx->segs)
        return -1;
    if (q_planar(ctx->srfA) && q_planar(ctx->srfB))
        for (NK_FIL_SEG* s : ring_of(ctx->segs))
            straighten(ctx, s);
    for (NK_FIL_SEG* s : ring_of(ctx->segs)) {
        NK_FIL_SEG* r = s;
        nk_fil_clip(faceA, faceB, ctx, &r, side, err2);
        if (*err2)
            return -1;
    }
    return ctx->segs ? nk_rec_ring_count(ctx->segs) : -1;
}

NK_SHELL* nk_fil_sh(NK_FACE** faceA, NK_FACE** faceB, double rA, double rB, double ftol,
                    double sin_ang, int side, int mode, int* err, int* err2)
{
    int e_dummy = 0, e2_dummy = 0;
    err = err ? err : &e_dummy;
    err2 = err2 ? err2 : &e2_dummy;
    *err = 0;
    *err2 = 0;
    if (!faceA || !faceB || !*faceA || !*faceB || !(*faceA)->srf || !(*faceB)->srf ||
        !std::isfinite(rA) || !std::isfinite(rB) || !(ftol > 0.0) || !std::isfinite(ftol)) {
        *err = 3;
        return nullptr;
    }
    NK_SURFACE* srfA = (*faceA)->srf;
    NK_SURFACE* srfB = (*faceB)->srf;
    if ((*faceA)->flipnorm)
        rA = -rA;
    if ((*faceB)->flipnorm)
        rB = -rB;
    // One surface on both sides: the fillet across its seam, from two pieces
    // that share its parametrisation (the contacts are evaluated on the
    // whole surface); trimming a face against itself is not offered.
    NK_SURFACE* piece[2] = {nullptr, nullptr};
    if (srfA == srfB && (mode == 2 || !seam_pieces(srfA, &piece[0], &piece[1]))) {
        *err = 3;
        return nullptr;
    }
    int oe = 0;
    NK_SURFACE* offA = nk_srf_off_obj(piece[0] ? piece[0] : srfA, rA, 1, &oe);
    NK_SURFACE* offB = offA ? nk_srf_off_obj(piece[1] ? piece[1] : srfB, rB, 1, &oe) : nullptr;
    if (!offA || !offB) {
        *err = offA ? 2 : 1;
        nk_free((void**)&offA);
        for (NK_SURFACE*& p : piece)
            nk_free((void**)&p);
        return nullptr;
    }
    nk_set_sbox(offA);
    nk_set_sbox(offB);
    if (offsets_overlap(offA, offB)) {
        *err = 3;
        nk_free((void**)&offA);
        nk_free((void**)&offB);
        for (NK_SURFACE*& p : piece)
            nk_free((void**)&p);
        return nullptr;
    }
    NK_FIL_SFSF ctx = {srfA, srfB, offA, offB, nk_tol.dist, ftol, nullptr};
    NK_SHELL* sh = nullptr;
    NK_CURVE* rail[2] = {nullptr, nullptr};
    NK_CURVE* prail[2] = {nullptr, nullptr};
    int kcount[2] = {0, 0};
    if (nk_fil_segs(*faceA, *faceB, &ctx, side, sin_ang, err2) < 0 || *err2 || !ctx.segs) {
        *err = 3;
    } else {
        join_segs(&ctx);
        for (NK_FIL_SEG* s : ring_of(ctx.segs)) {
            if (s->srf) {
                NK_FACE* f = nk_srf_to_face(s->srf);
                if (f) {
                    s->srf = nullptr;
                    if (mode == 1 && f->bnd0 && f->bnd0->te0) {
                        NK_TEDGE* t0 = f->bnd0->te0;
                        for (NK_TEDGE* t : {t0, t0->next->next}) {
                            t->e_tol = ftol;
                            t->pe_tol = ftol;
                        }
                    }
                    int pe = 0;
                    if (nk_sh_put_face(f, &sh, 1, &pe) < 0)
                        nk_free((void**)&f);
                }
            }
            for (int w = 0; w < 2; ++w) {
                NK_SPLINE *r = nullptr, *pr = nullptr;
                if (!nk_fil_rail(&ctx, s, w, &r, &pr))
                    continue;
                if (!rail[w]) {
                    rail[w] = nk_bs_to_crv(r);
                    prail[w] = nk_bs_to_crv(pr);
                } else {
                    rail[w]->form = -1;
                    prail[w]->form = -1;
                    nk_crv_add_bs(rail[w], r);
                    nk_crv_add_bs(prail[w], pr);
                }
                ++kcount[w];
            }
        }
        if (!sh) {
            *err = 4;
        } else if (mode == 2) {
            const int nA = trim_ring(faceA, rail[0], prail[0], kcount[0], ftol);
            const int nB = nA < 0 ? -1 : trim_ring(faceB, rail[1], prail[1], kcount[1], ftol);
            if (nA < 0 || nB < 0 || !*faceA)
                *err = 7;
            else if (!*faceB)
                *err = 6;
            else if (nA == 0 && nB == 0)
                *err = 7;
            else if (nA == 0)
                *err = 5;
            else if (nB == 0)
                *err = 6;
        }
    }
    nk_free_fil_segs(&ctx.segs);
    nk_free((void**)&offA);
    nk_free((void**)&offB);
    for (NK_SURFACE*& p : piece)
        nk_free((void**)&p);
    for (int w = 0; w < 2; ++w) {
        nk_free_crv(&rail[w]);
        nk_free_crv(&prail[w]);
    }
    return sh;
}

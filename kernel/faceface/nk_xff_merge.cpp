// nk_xff_merge: the traced branches of two whole surfaces cut down to the
// pieces that lie inside both faces of a pair. Every crossing record of the
// pair (a face boundary meeting the other face) becomes a marked point of a
// branch; the branches are cut between entering and leaving marks, and a
// branch that runs along a side of a surface's domain is snapped onto it.
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <vector>

NK_FFSEGD* nk_ffx_rec_match(int vid, int sense, const double* T, NK_FFSEGD* ring, double ang)
{
    if (!ring || !T)
        return nullptr;
    NK_FFSEGD* r = ring;
    do {
        bool same_sign = sense < 0 ? r->dir < 0 : r->dir > 0;
        if (r->V_id0 == vid && same_sign && nk_v_dot(r->T, T, 3) > 1.0 - ang)
            return r;
        r = r->next;
    } while (r != ring);
    return nullptr;
}

namespace {
// The points of a branch from its first to its last (bounded by the ring).
std::vector<NK_XSS_PT*> branch_pts(NK_XSS_PSEG* b)
{
    std::vector<NK_XSS_PT*> out;
    if (!b || !b->pt0)
        return out;
    const int n = nk_rec_ring_count(b->pt0);
    NK_XSS_PT* p = b->pt0;
    for (int i = 0; i < n; ++i, p = p->next) {
        out.push_back(p);
        if (p == b->pt1)
            break;
    }
    return out;
}

std::vector<NK_XSS_PSEG*> branches(NK_XSS_PSEG* ring)
{
    return nk_rec_ring_vec(ring, 1L << 30);
}

// Links p in after q (before q when before is set) in q's ring; the branch's
// ends follow.
void link_pt(NK_XSS_PSEG* b, NK_XSS_PT* q, NK_XSS_PT* p, bool before)
{
    NK_XSS_PT* a = before ? q->prev : q;
    NK_XSS_PT* c = a->next;
    p->prev = a;
    p->next = c;
    a->next = p;
    c->prev = p;
    if (before && q == b->pt0)
        b->pt0 = p;
    if (!before && q == b->pt1)
        b->pt1 = p;
}

double tdot(const NK_XSS_PT* a, const NK_XSS_PT* b)
{
    return nk_v_dot(a->T, b->T, 3);
}

// Code -3 or 3 by the point's sense.
int cross_code(int sense)
{
    return sense == -1 ? -3 : 3;
}

void set_grp(NK_SURFACE* srf, NK_XSS_GRP* g, const double* uv, const double* duv, double s)
{
    g->u = uv[0];
    g->v = uv[1];
    g->du = s * duv[0];
    g->dv = s * duv[1];
    if (srf && nk_srf_find_span(uv[0], uv[1], srf))
        g->snode = srf->node;
}

// The record as a new point (a ring of one), or NULL.
NK_XSS_PT* rec_to_pt(const NK_FFSEGD* r, NK_SURFACE* SA, NK_SURFACE* SB, bool differ)
{
    NK_XSS_PT* ring = nullptr;
    NK_XSS_PT* p = nk_rec_ring_append(&ring);
    if (!p)
        return nullptr;
    const double s = differ ? -1.0 : 1.0;
    p->tag = r->V_id0;
    p->inner = r->tcode;
    p->code = differ ? -r->dir : r->dir;
    nk_v_copy(r->P, p->P, 3);
    for (int i = 0; i < 3; ++i)
        p->T[i] = s * r->T[i];
    set_grp(SA, &p->grpA, r->uvA, r->duvA, s);
    set_grp(SB, &p->grpB, r->uvB, r->duvB, s);
    return p;
}

// Q takes the crossing's vertex id and becomes a crossing mark.
void mark_as_crossing(NK_XSS_PT* Q, const NK_XSS_PT* P)
{
    Q->code = cross_code(nk_xss_pt_sense(Q));
    Q->tag = P->tag;
}

// Whether the parameters of g and h lie on the same side of every seam of
// srf: apart by less than half its domain each way.
bool same_sheet(NK_SURFACE* srf, const NK_XSS_GRP& g, const NK_XSS_GRP& h)
{
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    return std::fabs(g.u - h.u) < 0.5 * (u[1] - u[0]) && std::fabs(g.v - h.v) < 0.5 * (v[1] - v[0]);
}

// Q, a traced point taken for the crossing P, becomes the crossing
// itself: its place, tangent and parameters are P's, so that the piece
// ends exactly where the pieces of the neighbouring faces end at the same
// vertex (on a small model a point of a knot line a hair from the vertex
// would leave the loops open by that hair). Where P lies on a pole of a
// surface its parameter along the pole side is arbitrary: Q keeps its own,
// which with its direction says where the branch leaves the pole, and takes
// only the pole's parameter. With seams, a surface's parameters stay Q's
// where P's lie across a seam.
void take_crossing(NK_XSS_PT* Q, const NK_XSS_PT* P, NK_SURFACE* SA, NK_SURFACE* SB, bool seams)
{
    mark_as_crossing(Q, P);
    nk_v_copy(P->P, Q->P, 3);
    nk_v_copy(P->T, Q->T, 3);
    for (int s = 0; s < 2; ++s) {
        NK_XSS_GRP& g = s ? Q->grpB : Q->grpA;
        const NK_XSS_GRP& h = s ? P->grpB : P->grpA;
        NK_SURFACE* srf = s ? SB : SA;
        const double uv[2] = {h.u, h.v};
        int pole[4];
        if (srf && nk_xss_pole_sides(srf, uv, pole)) {
            if (pole[0] || pole[2])
                g.v = h.v;
            if (pole[1] || pole[3])
                g.u = h.u;
        } else if (!seams || !srf || same_sheet(srf, g, h)) {
            g.u = h.u, g.v = h.v, g.du = h.du, g.dv = h.dv;
        }
    }
}

// A hundredth of the diagonal of the faces' joint box, at most 1.0 (1.0
// without boxes): the reach of a near match.
double near_limit(const NK_FFSEG_ENTRY* pair)
{
    const NK_MMBOX* a = pair->fA->box;
    const NK_MMBOX* b = pair->fB->box;
    if (!a || !b || !a->min || !a->max || !b->min || !b->max)
        return 1.0;
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = std::fmax(a->max[i], b->max[i]) - std::fmin(a->min[i], b->min[i]);
        s += d * d;
    }
    return std::fmin(0.01 * std::sqrt(s), 1.0);
}

// The point on the cubic of the step p0 -> p1 where it crosses the plane
// through P normal to P's tangent nearest P: 1 with the point, else 0.
// Only a point within reach of P, or within the step's own length of it,
// counts: a step crossing the plane farther off belongs to another stretch
// of the curve (one that comes round through the plane elsewhere), and a
// crossing linked in there would cut the branch at the wrong place.
int step_cross(const NK_XSS_PT* p0, const NK_XSS_PT* p1, const NK_XSS_PT* P, double reach,
               double* best, double* X)
{
    const double d = nk_v_dist(p0->P, p1->P, 3);
    if (d <= 0.01 * nk_tol.dist)
        return 0;
    const double c = d / 3.0;
    double C[4][3];
    for (int i = 0; i < 3; ++i) {
        C[0][i] = p0->P[i];
        C[1][i] = p0->P[i] + c * p0->T[i];
        C[2][i] = p1->P[i] - c * p1->T[i];
        C[3][i] = p1->P[i];
    }
    double f[4];
    for (int k = 0; k < 4; ++k) {
        double D[3];
        nk_v_sub(C[k], P->P, D, 3);
        f[k] = nk_v_dot(D, P->T, 3);
    }
    std::vector<double> roots((size_t)nk_bez_roots_cap(3) + 1);
    const int n = nk_bez_roots(f, 3, 0.0, 1, 1.0, 1, roots.data());
    int found = 0;
    for (int k = 0; k < n; ++k) {
        const double t = roots[(size_t)k], s = 1.0 - t;
        const double b[4] = {s * s * s, 3.0 * s * s * t, 3.0 * s * t * t, t * t * t};
        double Q[3] = {};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 3; ++i)
                Q[i] += b[j] * C[j][i];
        const double dq = nk_v_dist(Q, P->P, 3);
        if (dq < *best && dq <= std::fmax(d, reach)) {
            *best = dq;
            nk_v_copy(Q, X, 3);
            found = 1;
        }
    }
    return found;
}

struct MergeCtx {
    NK_FFSEG_ENTRY* pair;
    NK_XSS_HEADER* R;
    NK_XSS_WORK* C;
    double ftol;
    int* err;
};

// Step 3 of the insertion: P linked in on the step of a branch that crosses
// its plane nearest to it. 1 done, 0 no step crosses near P (a stretch of
// the curve the trace missed: the crossing is then lost, not misplaced).
int insert_crossing(MergeCtx& m, NK_XSS_PT* P)
{
    NK_XSS_PSEG* bb = nullptr;
    NK_XSS_PT* at = nullptr;
    double best = HUGE_VAL, X[3];
    const double reach = near_limit(m.pair);
    for (NK_XSS_PSEG* b : branches(m.R->pseg0)) {
        const std::vector<NK_XSS_PT*> pts = branch_pts(b);
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            if (step_cross(pts[i], pts[i + 1], P, reach, &best, X)) {
                bb = b;
                at = pts[i];
            }
    }
    if (!at)
        return 0;
    NK_XSS_PT* after = at->next;
    link_pt(bb, at, P, false);
    P->code = cross_code(nk_xss_pt_sense(P));
    NK_XSS_SPAIR* sp = after->spair;
    P->spair = sp;
    NK_SURFACE *pa = nullptr, *pb = nullptr;
    if (sp && sp->row && m.C) {
        NK_XSS_TNODE *la = nullptr, *lb = nullptr;
        nk_xss_tree_leaf(m.C->treeA, sp->row->snodeA, &la);
        nk_xss_tree_leaf(m.C->treeB, sp->snodeB, &lb);
        pa = la && la->patch ? nk_xss_patch_bez(la->patch) : nullptr;
        pb = lb && lb->patch ? nk_xss_patch_bez(lb->patch) : nullptr;
    }
    nk_xss_pt_to_spair(m.R->srfA, m.R->srfB, pa, pb, P, sp, m.ftol, m.err);
    return *m.err ? 0 : 1;
}

// P merged into the branches (P is taken over or freed): 1, or 0 when no
// branch takes it (P is still the caller's).
int insert_pt(MergeCtx& m, NK_XSS_PT* P)
{
    const int sense = nk_xss_pt_sense(P);
    const double dtol = nk_tol.dist;
    const std::vector<NK_XSS_PSEG*> bs = branches(m.R->pseg0);
    // An existing point at the crossing becomes the mark.
    for (NK_XSS_PSEG* b : bs)
        for (NK_XSS_PT* Q : branch_pts(b))
            if (std::abs(Q->code) <= 2 && nk_xss_pt_sense(Q) == sense && tdot(Q, P) > 0.99999 &&
                nk_v_dist(Q->P, P->P, 3) <= dtol) {
                take_crossing(Q, P, m.R->srfA, m.R->srfB, true);
                nk_free_xss_pts(&P);
                return 1;
            }
    // A crossing mark of the other sense at the same place: P goes beside it.
    for (NK_XSS_PSEG* b : bs)
        for (NK_XSS_PT* Q : branch_pts(b))
            if (std::abs(Q->code) == 3 && nk_xss_pt_sense(Q) == -sense && tdot(Q, P) > 0.99999 &&
                nk_v_dist(Q->P, P->P, 3) <= dtol) {
                const bool before = nk_xss_pt_sense(Q) == -1;
                P->code = before ? 3 : -3;
                link_pt(b, Q, P, before);
                return 1;
            }
    if (insert_crossing(m, P))
        return 1;
    if (*m.err)
        return 0;
    // The nearest point of the same sense and direction within reach.
    NK_XSS_PT* near = nullptr;
    double dn = near_limit(m.pair);
    for (NK_XSS_PSEG* b : bs)
        for (NK_XSS_PT* Q : branch_pts(b)) {
            const double d = nk_v_dist(Q->P, P->P, 3);
            if (std::abs(Q->code) <= 2 && nk_xss_pt_sense(Q) == sense && tdot(Q, P) > 0.999 &&
                d < dn) {
                dn = d;
                near = Q;
            }
        }
    if (!near)
        return 0;
    take_crossing(near, P, m.R->srfA, m.R->srfB, false);
    nk_free_xss_pts(&P);
    return 1;
}

// -1 on the boundary, 0 outside (or the location failed), 1 inside.
int face_side(NK_FACE* f, const double* uv)
{
    int st = 0, degen = 0;
    double E[3], t = 0.0, tp = 0.0, sd = 0.0;
    NK_TEDGE* te = nullptr;
    nk_face_pt_on_bnd(f, uv, nk_tol.dist, &st, E, &te, &t, &tp, &sd, &degen);
    if (st == 4 || st == -4)
        return 0;
    return st < -1 ? 0 : st > 1 ? 1 : -1;
}

bool inside_both(const NK_FFSEG_ENTRY* pair, const double* uvA, const double* uvB)
{
    return face_side(pair->fA, uvA) == 1 && face_side(pair->fB, uvB) == 1;
}

bool pt_inside(const NK_FFSEG_ENTRY* pair, const NK_XSS_PT* p)
{
    const double uvA[2] = {p->grpA.u, p->grpA.v}, uvB[2] = {p->grpB.u, p->grpB.v};
    return inside_both(pair, uvA, uvB);
}

// Whether a branch with no crossing mark lies inside both faces, judged at
// its middle.
bool branch_inside(MergeCtx& m, NK_XSS_PSEG* b)
{
    const std::vector<NK_XSS_PT*> pts = branch_pts(b);
    if (pts.size() < 2)
        return false;
    if (pts.size() > 2)
        return pt_inside(m.pair, pts[pts.size() / 2]);
    // Two points: the middle of their Hermite cubic on both surfaces.
    NK_XSS_PT *p = pts[0], *q = pts[1];
    double uv[2][2], S[2][3], Su[2][3], Sv[2][3], N[2][3];
    NK_SRFD rec[2];
    nk_srfd_bind(m.R->srfA, uv[0], S[0], Su[0], Sv[0], N[0], nullptr, nullptr, &rec[0]);
    nk_srfd_bind(m.R->srfB, uv[1], S[1], Su[1], Sv[1], N[1], nullptr, nullptr, &rec[1]);
    double PM[3], TM[3], uvAm[2], duvAm[2], uvBm[2], duvBm[2], t0 = 0.0, tm = 0.5, t1 = 1.0;
    NK_CUB_SEG seg{};
    seg.P0 = p->P, seg.T0 = p->T;
    seg.uvA0 = &p->grpA.u, seg.duvA0 = &p->grpA.du;
    seg.uvB0 = &p->grpB.u, seg.duvB0 = &p->grpB.du;
    seg.P1 = q->P, seg.T1 = q->T;
    seg.uvA1 = &q->grpA.u, seg.duvA1 = &q->grpA.du;
    seg.uvB1 = &q->grpB.u, seg.duvB1 = &q->grpB.du;
    nk_cub_mid_bind(PM, TM, uvAm, duvAm, uvBm, duvBm, &t0, &tm, &t1, &seg);
    double C0[3], C2[3], mid[3], dir[3];
    const int a = nk_conic_tan_3d(p->P, p->T, q->P, q->T, C0, C2);
    int e = 0;
    if (!nk_chord_mid_dir(p->P, C0, C2, q->P, a, mid, dir) ||
        !nk_cub_mid_sample(mid, dir, &rec[0], &rec[1], &seg, &e) || e)
        return false;
    return inside_both(m.pair, uvAm, uvBm);
}

// Entry (-1) or exit (+1) mark: a crossing of that sense, or a marked
// domain-side point of that sense inside both faces.
bool is_end(const NK_FFSEG_ENTRY* pair, const NK_XSS_PT* p, int sense)
{
    if (p->code == 3 * sense)
        return true;
    return p->code == 2 * sense && p->inner && pt_inside(pair, p);
}

// Cuts the pieces of one branch between entry and exit marks into *out:
// the count cut.
int cut_pieces(const NK_FFSEG_ENTRY* pair, NK_XSS_PSEG* b, NK_XSS_PSEG** out, int* err)
{
    std::vector<NK_XSS_PT*> pts = branch_pts(b);
    int cut = 0;
    size_t i = 0;
    while (i < pts.size()) {
        size_t e = i;
        while (e < pts.size() && !is_end(pair, pts[e], -1))
            ++e;
        size_t x = e + 1;
        while (x < pts.size() && !is_end(pair, pts[x], 1))
            ++x;
        if (x >= pts.size())
            break;
        nk_ring_cut(&b->pt0, pts[e], pts[x]);
        if (!nk_xss_add_pseg(out, pts[e], pts[x], b->lhsA, b->rhsA, b->lhsB, b->rhsB)) {
            // Back into the old branch so that it is freed with it.
            NK_XSS_PT* run = pts[e];
            if (b->pt0)
                nk_ring_join(&b->pt0, run);
            else
                b->pt0 = run;
            *err = 1;
            return cut;
        }
        ++cut;
        i = x + 1;
    }
    return cut;
}

// Rotates a closed loop to start at its first entering crossing.
void rotate_loop(NK_XSS_PSEG* b)
{
    NK_XSS_PT *F = b->pt0, *L = b->pt1;
    if (!F || !L || F->code != -1 || F->inner || L->code != 1 || L->inner || F->tag != L->tag)
        return;
    for (NK_XSS_PT* p : branch_pts(b))
        if (p->code == -3) {
            b->pt0 = p;
            b->pt1 = p->prev;
            return;
        }
}

// Keeps only the pieces of the branches inside both faces: 1, 0 on error.
int trim_branches(MergeCtx& m)
{
    NK_XSS_PSEG* kept = nullptr;
    const std::vector<NK_XSS_PSEG*> bs = branches(m.R->pseg0);
    for (NK_XSS_PSEG* b : bs) {
        rotate_loop(b);
        const std::vector<NK_XSS_PT*> pts = branch_pts(b);
        bool marked = false;
        for (size_t i = 1; i + 1 < pts.size(); ++i)
            marked = marked || std::abs(pts[i]->code) == 3;
        const int cut = cut_pieces(m.pair, b, &kept, m.err);
        if (*m.err)
            break;
        if (cut == 0 && !marked && branch_inside(m, b)) {
            nk_xss_add_pseg(&kept, b->pt0, b->pt1, b->lhsA, b->rhsA, b->lhsB, b->rhsB);
            b->pt0 = b->pt1 = nullptr;
        }
    }
    nk_xss_free_psegs(&m.R->pseg0);
    m.R->pseg0 = kept;
    return *m.err ? 0 : 1;
}

// The domain side of surface s (0 A, 1 B) nearest the record.
int rec_side(NK_SURFACE* srf, const NK_FFSEGD* r, int s)
{
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    const double* uv = s ? r->uvB : r->uvA;
    const double du = s ? r->duvB[0] : r->duvA[0];
    if (std::fabs(du) > 0.5)
        return std::fabs(uv[1] - v[0]) >= std::fabs(uv[1] - v[1]) ? 2 : 0;
    return std::fabs(uv[0] - u[0]) >= std::fabs(uv[0] - u[1]) ? 1 : 3;
}
}  // namespace

void nk_xss_branch_snap(NK_XSS_WORK* work, NK_XSS_PSEG* b, int onB, int side)
{
    if (!work || !b)
        return;
    if (side == 0 || side == 3) {
        nk_xss_pseg_to_seam(work, b, onB, side);
        return;
    }
    NK_SURFACE* S = onB ? work->srfB : work->srfA;
    double u[2], v[2];
    nk_srf_domain(S, u, v);
    nk_rec_ring_each(b->pt0, [&](NK_XSS_PT* p) {
        NK_XSS_GRP& g = onB ? p->grpB : p->grpA;
        if (side == 1)
            g.u = u[1];
        else
            g.v = v[1];
    });
}

int nk_xff_merge(NK_FFSEG_ENTRY* pair, NK_XSS_HEADER* R, NK_XSS_WORK* C, double ftol, int* err)
{
    if (!pair || !pair->fA || !pair->fB || !R || !err)
        return 3;
    MergeCtx m{pair, R, C, ftol, err};
    const bool differ = pair->fA->flipnorm != pair->fB->flipnorm;
    for (NK_FFSEGD* r : nk_rec_ring_vec(pair->segs, 1L << 30)) {
        NK_XSS_PT* P = rec_to_pt(r, R->srfA, R->srfB, differ);
        if (!P)
            return 1;
        if (!insert_pt(m, P)) {
            nk_free_xss_pts(&P);
            return 2;
        }
    }
    if (!trim_branches(m) || *err)
        return 3;
    if (!R->pseg0)
        return 0;
    const double ang = nk_tol.sin_ang;
    for (NK_XSS_PSEG* b : branches(R->pseg0)) {
        int sA = -1, sB = -1;
        nk_xss_pseg_sides(R->srfA, R->srfB, b, &sA, &sB, err);
        if (*err)
            return 3;
        if (sA == -1 && sB == -1)
            continue;
        NK_XSS_PT* F = b->pt0;
        double T[3];
        for (int i = 0; i < 3; ++i)
            T[i] = differ ? -F->T[i] : F->T[i];
        NK_FFSEGD* r = nk_ffx_rec_match(F->tag, differ ? 1 : -1, T, pair->segs, ang);
        if (!r)
            continue;
        if (sA != -1) {
            const int f = rec_side(R->srfA, r, 0);
            if (f % 2 == sA % 2)
                nk_xss_branch_snap(C, b, 0, f);
        }
        if (sB != -1) {
            const int f = rec_side(R->srfB, r, 1);
            if (f % 2 == sB % 2)
                nk_xss_branch_snap(C, b, 1, f);
        }
    }
    return 0;
}

// nk_x_te_fac: which representation of a trimmed edge can be trusted, from
// its tolerances and the faces on its two sides; how two faces lie against
// each other at a point; and the points where a trimmed edge meets a face,
// each placed against the face's boundary with the sides the edge runs on.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_pt.h"

#include <algorithm>
#include <cmath>
#include <vector>

static NK_SURFACE* te_srf(const NK_TEDGE* te)
{
    return te && te->owner && te->owner->owner ? te->owner->owner->srf : nullptr;
}

int nk_te_tol_class(NK_TEDGE* te)
{
    if (!te)
        return 1;
    NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
    double e = te->e_tol;
    if (tw && tw->e_tol < e)
        e = tw->e_tol;
    const double p = te->pe_tol, pt = tw ? tw->pe_tol : 0.0;
    const bool own = te_srf(te) != nullptr, twin = te_srf(tw) != nullptr;
    const double tol = nk_tol.dist;
    if (e <= tol)
        return 1;
    if (p <= tol && own)
        return 2;
    if (pt <= tol && twin)
        return 3;
    if (own && !twin)
        return 4;
    if (twin && !own)
        return 5;
    if (!own)
        return 1;
    int err = 0;
    return nk_te_gcon(te, &err) == 0 && !err ? 6 : 4;
}

// ---- trimmed edge against a face ---------------------------------------------

namespace {

constexpr double kBig = 1e11;        // a parameter block not computed yet
constexpr int kUnknownRel = 11111;   // a face relation not computed yet
constexpr double kKnot = 1e-10;
constexpr double kSnapT = 1e-7;      // 1000 times the knot tolerance
constexpr double kDist = 1e-6;
constexpr double kDist2 = 1e-12;
constexpr int kDropBelow = -5;       // work codes below this go (outside)

// Marks a face record whose place against the face's boundary is not known
// yet; it never leaves this file.
NK_TEDGE g_unclassified{};
NK_TEDGE* const kUnclassified = &g_unclassified;

using Pts = std::vector<NK_TEFXD*>;  // points in order along the edge, each a ring of one

NK_FACE* te_face(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

NK_TEDGE* twin_of(NK_TEDGE* te)
{
    return te && te->twin && te->twin != te ? te->twin : nullptr;
}

// The tedge that owns the 3-D curve used for te: itself, else its twin.
NK_TEDGE* curve_holder(NK_TEDGE* te)
{
    if (te->edge)
        return te;
    NK_TEDGE* tw = twin_of(te);
    return tw && tw->edge ? tw : nullptr;
}

bool crv_dom(NK_CURVE* c, double* dom)
{
    return c && nk_domain(c, dom) == 0 && dom[0] <= dom[1];
}

void free_pts(Pts& pts)
{
    for (NK_TEFXD*& d : pts)
        nk_free_tefxd1(&d);
    pts.clear();
}

void free_pt(Pts& pts, size_t i)
{
    nk_free_tefxd1(&pts[i]);
    pts.erase(pts.begin() + (long)i);
}

// Links the points into one ring in order; NULL when none.
NK_TEFXD* link_ring(Pts& pts)
{
    NK_TEFXD* first = nullptr;
    for (NK_TEFXD* d : pts) {
        if (!first) {
            first = d;
            d->next = d->prev = d;
            continue;
        }
        d->prev = first->prev;
        d->next = first;
        first->prev->next = d;
        first->prev = d;
    }
    pts.clear();
    return first;
}

// Face records of a point as a vector (ring order).
std::vector<NK_TEFXV*> hits_of(NK_TEFXD* d)
{
    std::vector<NK_TEFXV*> out;
    out.reserve(4);
    NK_TEFXV* h = d->hits;
    for (size_t g = 0; h && g < 100000; ++g) {
        out.push_back(h);
        h = h->next;
        if (h == d->hits)
            break;
    }
    return out;
}

// Appends ring b's face records to a's.
void join_hits(NK_TEFXD* a, NK_TEFXD* b)
{
    NK_TEFXV* hb = b->hits;
    b->hits = nullptr;
    if (!hb)
        return;
    if (!a->hits) {
        a->hits = hb;
        return;
    }
    NK_TEFXV* ha = a->hits;
    NK_TEFXV* alast = ha->prev;
    NK_TEFXV* blast = hb->prev;
    alast->next = hb;
    hb->prev = alast;
    blast->next = ha;
    ha->prev = blast;
}

void drop_hit(NK_TEFXD* d, NK_TEFXV* h)
{
    if (d->hits == h)
        d->hits = h->next != h ? h->next : nullptr;
    nk_free_tefxv(&h);
}

bool on_bnd(const NK_TEFXD* d)
{
    return d->hits && d->hits->bte && d->hits->bte != kUnclassified;
}

int side_code(int s, int parallel, int flip)
{
    if (s == 1 || s == -1)
        return s * (parallel ? 2 : 1) * (flip ? -1 : 1);
    return s == 0 ? 3 : 0;
}

// One point with one face record per curve-surface record.
void from_csxd(NK_FACE* face, NK_XCS_HEADER* hdr, Pts& pts)
{
    const double big4[4] = {kBig, kBig, kBig, kBig};
    const int on[2] = {kUnknownRel, kUnknownRel};
    NK_CSXD* r = hdr->csxd0;
    for (size_t g = 0; r && g < 1000000; ++g) {
        const int side[2] = {side_code(r->from, r->parallel, face->flipnorm),
                             side_code(r->to, r->parallel, face->flipnorm)};
        NK_TEFXV* h = nk_bld_tefxv(nullptr, face, r->uv, on, side, kUnclassified, kBig);
        pts.push_back(nk_bld_tefxd(nullptr, -999, r->C, big4, r->t, kBig, kBig, nullptr, h));
        r = r->next;
        if (r == hdr->csxd0)
            break;
    }
}

// 1 when some curve-surface record lies in the surface on one side.
int xcs_has_in(NK_XCS_HEADER* hdr)
{
    NK_CSXD* r = hdr->csxd0;
    for (size_t g = 0; r && g < 1000000; ++g) {
        if (r->from == 0 || r->to == 0)
            return 1;
        r = r->next;
        if (r == hdr->csxd0)
            break;
    }
    return 0;
}

// Unit normal of a face's surface (before flipnorm): 0, -1 on failure.
int unit_normal(NK_FACE* f, const double* uv, double* N)
{
    return f && f->srf && nk_srf_norm(uv[0], uv[1], f->srf, N) >= 0 ? 0 : -1;
}

// Parameters of P on a tedge's face surface by its pedge (tp in/out), else
// by global inversion.
void pedge_uv(NK_TEDGE* t, NK_SURFACE* srf, const double* P, const double* T, double t0,
              bool have_tp, double* tp, double* uv)
{
    if (!t->pedge) {
        double w[2] = {0, 0};
        if (nk_pt_param(srf, P, w) == 0)
            uv[0] = w[0], uv[1] = w[1];
        return;
    }
    if (have_tp) {
        double Q[3];
        if (nk_eval1_0(*tp, t->pedge, Q) >= 0)
            uv[0] = Q[0], uv[1] = Q[1];
    } else {
        // The point of the pedge whose surface point lies in the plane
        // through P normal to the edge.
        double s = t->revedge ? -t0 : t0, S[3];
        nk_pt_crv_pln_it(srf, t->pedge, &s, P, T, uv, S, kDist);
        *tp = s;
    }
    if (t->pe_tol > 0) {
        double w[2] = {uv[0], uv[1]};
        if (nk_srf_pt_proj(P, w, srf))
            uv[0] = w[0], uv[1] = w[1];
    }
}

// Step 2 of the classification: brings a point of an edge not trusted as
// a 3-D curve onto the trimmed edge. 0, or -1 with *err set.
int refine_pt(NK_TEDGE* te, NK_CURVE* crv, const double* dom, NK_TEFXD* d, int* err)
{
    NK_TEFXV* h = d->hits;
    NK_SURFACE* srf = h->face->srf;
    double C[3], T[3], P[3], Su[3], Sv[3], N[3];
    if (nk_eval_crv_d1(d->t, crv, C, T) < 0 || nk_eval_srf_d1(h->uv[0], h->uv[1], srf, P, Su, Sv) < 0) {
        *err = 1;
        return -1;
    }
    nk_v_cross(Su, Sv, N);
    auto n1 = [](const double* a) { return std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]); };
    const bool transversal = std::fabs(nk_v_dot(N, T, 3)) >= 1e-6 * n1(N) * n1(T);
    const bool at_end = std::fabs(d->t - dom[0]) < 1e-9 || std::fabs(d->t - dom[1]) < 1e-9;
    if (transversal && at_end && nk_v_dist(C, P, 3) <= kDist) {
        nk_v_copy(P, d->P, 3);
        return 0;
    }
    double sdom[4];
    if (nk_domain(srf, sdom) != 0) {
        *err = 1;
        return -1;
    }
    const double du[2] = {sdom[0], sdom[2]}, dv[2] = {sdom[1], sdom[3]};
    double t = d->t, u = h->uv[0], v = h->uv[1], Cn[3], Sn[3];
    int e = 0;
    const int r = nk_te_srf_near(te, srf, 10, dom, du, dv, &t, &u, &v, Cn, Sn, &e);
    if (e) {
        *err = e;
        return -1;
    }
    if (transversal) {
        if (r != 0) {
            d->t = t, h->uv[0] = u, h->uv[1] = v;
            nk_v_copy(Cn, d->P, 3);
        }
        return 0;
    }
    // Tangential: the touch refiner too; the good result nearer the old
    // point wins.
    double t2 = d->t, u2 = h->uv[0], v2 = h->uv[1], C2[3], S2[3];
    const int r2 = nk_te_srf_touch(te, srf, 10, dom, du, dv, &t2, &u2, &v2, C2, S2, &e);
    if (e) {
        *err = e;
        return -1;
    }
    const bool g1 = r != 0 && nk_v_dist(Cn, Sn, 3) <= kDist;
    const bool g2 = r2 != 0 && nk_v_dist(C2, S2, 3) <= kDist;
    if (g1 && (!g2 || nk_v_dist(Cn, d->P, 3) <= nk_v_dist(C2, d->P, 3))) {
        d->t = t, h->uv[0] = u, h->uv[1] = v;
        nk_v_copy(Cn, d->P, 3);
    } else if (g2) {
        d->t = t2, h->uv[0] = u2, h->uv[1] = v2;
        nk_v_copy(C2, d->P, 3);
    }
    return 0;
}

// Parameters on the edge's own and twin faces, and how the face met lies
// against them. 0, or -1 with *err set.
int classify(NK_TEDGE* te, NK_CURVE* crv, Pts& pts, bool zero_etol, int* err)
{
    NK_TEDGE* holder = curve_holder(te);
    const double saved = holder ? holder->e_tol : 0.0;
    if (zero_etol && holder)
        holder->e_tol = 0.0;
    const int cls = nk_te_tol_class(te);
    if (zero_etol && holder)
        holder->e_tol = saved;
    double dom[2];
    if (!crv_dom(crv, dom)) {
        *err = 1;
        return -1;
    }
    NK_TEDGE* tw = twin_of(te);
    NK_FACE* own = te_face(te);
    NK_FACE* twf = te_face(tw);
    for (NK_TEFXD* d : pts) {
        NK_TEFXV* h = d->hits;
        if (cls != 1 && refine_pt(te, crv, dom, d, err) != 0)
            return -1;
        if (!own || !own->srf) {
            d->uv[0] = d->uv[1] = d->uvtw[0] = d->uvtw[1] = kBig;
            d->tp = d->tptw = kBig;
            h->on_own = h->on_twin = kUnknownRel;
        } else {
            double C[3], T[3];
            if (nk_eval_crv_d1(d->t, crv, C, T) < 0 ||
                nk_eval_srf_pt(h->uv[0], h->uv[1], h->face->srf, d->P) < 0) {
                *err = 1;
                return -1;
            }
            const double len = nk_v_len(T, 3);
            if (len > 0)
                nk_v_scale(1.0 / len, T, T, 3);
            double tp = kBig, tq = kBig;
            const bool ok = te->pedge && nk_te_pedge_t(te, d->t, &tp, tw && tw->pedge ? &tq : nullptr) == 0;
            pedge_uv(te, own->srf, d->P, T, d->t, ok, &tp, d->uv);
            d->tp = te->pedge ? tp : kBig;
            if (twf && twf->srf) {
                pedge_uv(tw, twf->srf, d->P, T, d->t, ok, &tq, d->uvtw);
                d->tptw = tw->pedge ? tq : kBig;
            } else {
                d->uvtw[0] = d->uvtw[1] = kBig;
                d->tptw = kBig;
            }
            double NX[3], NE[3], NT[3];
            h->on_own = h->on_twin = 0;
            if (unit_normal(h->face, h->uv, NX) == 0) {
                if (unit_normal(own, d->uv, NE) == 0)
                    h->on_own = nk_face_face_rel(h->face, h->uv, NX, own, d->uv, NE);
                if (twf && twf->srf && unit_normal(twf, d->uvtw, NT) == 0)
                    h->on_twin = nk_face_face_rel(h->face, h->uv, NX, twf, d->uvtw, NT);
            }
        }
        d->mark = nullptr;
        h->bte = nullptr;
    }
    return 0;
}

// Whether parameter t lies near the end e of the domain dom for snapping
// a point within the distance tolerance of that end onto it: within 1000
// knot tolerances, or (an edge a hair beside the face's boundary meets it
// that far from its end at a slower rate) within a thousandth of the
// domain, never near the other end of a closed curve.
bool near_end(double t, const double* dom, int e)
{
    const double d = std::fabs(t - dom[e]);
    return d < kSnapT || (d <= 1e-3 * (dom[1] - dom[0]) && d < std::fabs(t - dom[1 - e]));
}

// Points at the edge's ends snapped onto them; double points removed.
void snap_ends(NK_TEDGE* te, NK_CURVE* crv, Pts& pts)
{
    double dom[2];
    if (!crv_dom(crv, dom))
        return;
    NK_TEDGE* tw = twin_of(te);
    for (NK_TEFXD* d : pts) {
        bool snapped = false;
        for (int e = 0; e < 2 && !snapped; ++e) {
            double E[3];
            if (near_end(d->t, dom, e) && nk_eval1_0(dom[e], crv, E) >= 0 &&
                nk_v_dist(E, d->P, 3) <= kDist) {
                nk_v_copy(E, d->P, 3);
                d->t = dom[e];
                d->tp = te->revedge ? -d->t : d->t;
                if (tw)
                    d->tptw = -d->tp;
                snapped = true;
            }
        }
        if (snapped || !on_bnd(d))
            continue;
        NK_TEFXV* h = d->hits;
        NK_CURVE* be = nk_te_edge(h->bte);
        double bd[2];
        if (!crv_dom(be, bd))
            continue;
        for (int e = 0; e < 2; ++e) {
            double E[3];
            if (std::fabs(h->bt - bd[e]) < kSnapT && nk_eval1_0(bd[e], be, E) >= 0 &&
                nk_v_dist(E, d->P, 3) <= kDist) {
                nk_v_copy(E, d->P, 3);
                h->bt = bd[e];
                break;
            }
        }
    }
    // Double points: of two that agree, the one on the edge (and on the
    // face's boundary) stays.
    auto off2 = [&](NK_TEFXD* d) {
        double E[3];
        return nk_eval1_0(d->t, crv, E) >= 0 ? nk_v_dist_sq(E, d->P, 3) : 1e300;
    };
    double sdom[4] = {0, 0, 0, 0};
    size_t a = 0, b = 1;
    for (size_t guard = 0; b < pts.size() && guard < 1000000; ++guard) {
        NK_TEFXD* A = pts[a];
        NK_TEFXD* B = pts[b];
        if (nk_v_dist(A->P, B->P, 3) > kDist || std::fabs(A->t - B->t) >= kDist) {
            a = b++;
            continue;
        }
        NK_SURFACE* fs = A->hits->face->srf;
        if (fs && nk_domain(fs, sdom) == 0 &&
            (std::fabs(A->hits->uv[0] - B->hits->uv[0]) >= 0.2 * (sdom[2] - sdom[0]) ||
             std::fabs(A->hits->uv[1] - B->hits->uv[1]) >= 0.2 * (sdom[3] - sdom[1]))) {
            if (++b >= pts.size()) {
                ++a;
                b = a + 1;
            }
            continue;
        }
        const double da = off2(A), db = off2(B);
        const bool offa = da > kDist2, offb = db > kDist2;
        const bool ba = on_bnd(A), bb = on_bnd(B);
        bool a_goes;
        if (!offa && !offb)
            a_goes = ba != bb ? !ba : db < da;
        else if (offa != offb)
            a_goes = offa;
        else
            a_goes = ba != bb ? ba : db < da;
        if (a_goes) {
            if (A->hits->from)
                B->hits->from = A->hits->from;
            free_pt(pts, a);
            b = a + 1;
        } else {
            if (B->hits->to)
                A->hits->to = B->hits->to;
            free_pt(pts, b);
        }
    }
}

// Consecutive coincident points become one.
void merge_pts(Pts& pts)
{
    for (size_t i = 0; i + 1 < pts.size();) {
        NK_TEFXD* A = pts[i];
        NK_TEFXD* B = pts[i + 1];
        if (!(nk_v_dist_sq(A->P, B->P, 3) <= kDist2 && std::fabs(A->t - B->t) < kDist)) {
            ++i;
            continue;
        }
        A->kind = std::max(A->kind, B->kind);
        if (on_bnd(A) && on_bnd(B)) {
            double bd[2];
            NK_CURVE* be = nk_te_edge(B->hits->bte);
            if (crv_dom(be, bd) &&
                (std::fabs(B->hits->bt - bd[0]) < kKnot || std::fabs(B->hits->bt - bd[1]) < kKnot)) {
                nk_v_copy(B->P, A->P, 3);
                nk_v_copy(B->V, A->V, 3);
                A->t = B->t, A->tp = B->tp, A->tptw = B->tptw;
            }
        }
        join_hits(A, B);
        free_pt(pts, i + 1);
    }
}

// Face records of one point at the same face parameters become one.
void merge_hits(Pts& pts)
{
    for (NK_TEFXD* d : pts) {
        std::vector<NK_TEFXV*> hs = hits_of(d);
        for (size_t i = 0; i < hs.size(); ++i) {
            NK_TEFXV* a = hs[i];
            if (!a)
                continue;
            for (size_t j = i + 1; j < hs.size(); ++j) {
                NK_TEFXV* b = hs[j];
                if (!b || b->face != a->face || nk_v_dist_sq(a->uv, b->uv, 2) > kDist2)
                    continue;
                if (!a->bte && b->bte)
                    a->bte = b->bte, a->bt = b->bt;
                int* mine[2] = {&a->from, &a->to};
                const int theirs[2] = {b->from, b->to};
                for (int k = 0; k < 2; ++k) {
                    const int o = theirs[k];
                    if (*mine[k] != 4 && (o == 4 || o == 3 || *mine[k] == 100)) {
                        *mine[k] = o;
                        if (o == 4)
                            a->bte = b->bte, a->bt = b->bt;
                    }
                }
                drop_hit(d, b);
                hs[j] = nullptr;
            }
        }
    }
}

// Each face record placed against its face's boundary. 0, -1 with *err.
int bnd_status(Pts& pts, double tol)
{
    for (NK_TEFXD* d : pts) {
        bool any_on = false;
        for (NK_TEFXV* h : hits_of(d)) {
            int p = 0, degen = 0;
            double E[3], t = kBig, tp = 0, sd = 0;
            NK_TEDGE* bte = nullptr;
            nk_face_pt_on_bnd(h->face, h->uv, tol, &p, E, &bte, &t, &tp, &sd, &degen);
            h->dist = sd;
            if ((p == 1 || p == -1) && bte) {
                h->bte = bte;
                h->bt = t;
                any_on = true;
            } else {
                h->bte = nullptr;
            }
            d->kind = std::max(d->kind, p - 4);
        }
        if (any_on)
            for (NK_TEFXV* h : hits_of(d))
                if (!h->bte)
                    drop_hit(d, h);
    }
    return 0;
}

void drop_kind(Pts& pts, int limit)
{
    for (size_t i = 0; i < pts.size();)
        if (pts[i]->kind < limit)
            free_pt(pts, i);
        else
            ++i;
}

void drop_on_bnd(Pts& pts)
{
    for (size_t i = 0; i < pts.size();)
        if (on_bnd(pts[i]))
            free_pt(pts, i);
        else
            ++i;
}

void snap_ends(NK_TEDGE* te, NK_CURVE* crv, Pts& pts);
void merge_pts(Pts& pts);
void merge_hits(Pts& pts);

// The points of a ring, in ring order, each made a ring of one.
Pts ring_pts(NK_TEFXD* ring)
{
    Pts out;
    NK_TEFXD* d = ring;
    for (size_t g = 0; d && g < 1000000; ++g) {
        out.push_back(d);
        d = d->next;
        if (d == ring)
            break;
    }
    for (NK_TEFXD* x : out)
        x->next = x->prev = x;
    return out;
}

// Whether two face parameters lie within a hundredth of the surface's
// domain size of each other in u and in v.
bool uv_close(NK_SURFACE* srf, const double* a, const double* b)
{
    double sd[4];
    if (!srf || nk_domain(srf, sd) != 0)
        return false;
    return std::fabs(a[0] - b[0]) <= 0.01 * (sd[2] - sd[0]) &&
           std::fabs(a[1] - b[1]) <= 0.01 * (sd[3] - sd[1]);
}

// m takes the place of the boundary crossing b it stands for. The point
// found in the surface, where an edge lying in it leaves the surface's
// patch, lies on the edge only as closely as that overlap's end can be
// traced, which along the edge is the parameter tolerance times its speed:
// on a large model more than the distance tolerance. The crossing with the
// boundary tedge is exact, and the face on that tedge's other side finds
// the same one, so that both faces' points of the vertex are one.
void take_place(NK_TEFXD* m, const NK_TEFXD* b)
{
    if (!(b->uv[0] < kBig) || !(b->tp < kBig))
        return;
    m->t = b->t;
    m->tp = b->tp;
    nk_v_copy(b->P, m->P, 3);
    nk_v_copy(b->uv, m->uv, 2);
    if (b->tptw < kBig && b->uvtw[0] < kBig) {
        m->tptw = b->tptw;
        nk_v_copy(b->uvtw, m->uvtw, 2);
    }
}

// The boundary crossings (second ring) merged into the points found in the
// surface (first ring): a crossing matching a point's face record replaces
// that record, keeping the point's side codes where its own are not 4
// (along the boundary); others are inserted in order.
void merge_bnd(Pts& pts, Pts& bnd)
{
    if (pts.empty()) {
        pts.swap(bnd);
        merge_pts(pts);
        return;
    }
    if (bnd.size() == 1 && bnd[0]->hits && bnd[0]->hits->from == 4 && bnd[0]->hits->to == 4) {
        free_pts(pts);
        pts.swap(bnd);
        return;
    }
    for (NK_TEFXD* b : bnd) {
        NK_TEFXV* hb = b->hits;
        bool placed = false;
        for (NK_TEFXD* m : pts) {
            if (std::fabs(m->t - b->t) > kDist)
                continue;
            for (NK_TEFXV* h : hits_of(m)) {
                if (!hb || h->face != hb->face || !uv_close(h->face->srf, h->uv, hb->uv))
                    continue;
                if (hb->from != 4)
                    hb->from = h->from;
                if (hb->to != 4)
                    hb->to = h->to;
                // b's record takes h's place in m's ring; b goes with h.
                b->hits = hb->next != hb ? hb->next : nullptr;
                hb->prev->next = hb->next;
                hb->next->prev = hb->prev;
                hb->next = h->next == h ? hb : h->next;
                hb->prev = h->prev == h ? hb : h->prev;
                hb->next->prev = hb;
                hb->prev->next = hb;
                if (m->hits == h)
                    m->hits = hb;
                h->next = h->prev = h;
                nk_free_tefxv(&h);
                m->kind = 2;
                take_place(m, b);
                placed = true;
                break;
            }
            if (placed)
                break;
        }
        if (placed) {
            nk_free_tefxd1(&b);
            continue;
        }
        size_t i = 0;
        while (i < pts.size() && pts[i]->t < b->t)
            ++i;
        pts.insert(pts.begin() + (long)i, b);
    }
    bnd.clear();
}

// Boundary crossings of edge pieces that lie in the face's surface, from
// the edge-against-boundary intersection, merged into the points. 0, or -1
// with *err set.
int overlap_bnd(NK_TEDGE* te, NK_CURVE* crv, NK_FACE* face, double tol, Pts& pts, int* status,
                int* err)
{
    NK_TEFXD* ring = nullptr;
    int st = 0;
    nk_x_te_bnd(te, face, tol, &ring, &st, err);
    if (st || *err) {
        nk_free_tefxd(&ring);
        if (st)
            *status = st;
        return *err ? -1 : 0;
    }
    Pts bnd = ring_pts(ring);
    snap_ends(te, crv, bnd);
    merge_bnd(pts, bnd);
    // Points not on the boundary drop boundary tedges they lie away from.
    for (NK_TEFXD* d : pts)
        if (d->kind < 1)
            for (NK_TEFXV* h : hits_of(d))
                if (h->bte && std::fabs(h->dist) > kDist) {
                    h->bte = nullptr;
                    h->bt = kBig;
                }
    merge_pts(pts);
    merge_hits(pts);
    for (NK_TEFXD* d : pts)
        for (NK_TEFXV* h : hits_of(d)) {
            if (h->from == 100)
                h->from = 3;
            if (h->to == 100)
                h->to = 3;
        }
    double dom[2];
    if (!crv_dom(crv, dom)) {
        *err = 1;
        return -1;
    }
    // Near neighbours become one: the one on the boundary stays, else the
    // higher work code, the later on a tie.
    for (size_t i = 0; i + 1 < pts.size();) {
        NK_TEFXD* A = pts[i];
        NK_TEFXD* B = pts[i + 1];
        if (nk_v_dist(A->P, B->P, 3) > kDist || std::fabs(A->t - B->t) > 0.1 * (dom[1] - dom[0])) {
            ++i;
            continue;
        }
        const bool ba = on_bnd(A), bb = on_bnd(B);
        const bool a_goes = ba != bb ? bb : B->kind >= A->kind;
        if (a_goes) {
            if (A->hits && B->hits && A->hits->from)
                B->hits->from = A->hits->from;
            free_pt(pts, i);
        } else {
            if (A->hits && B->hits && B->hits->to)
                A->hits->to = B->hits->to;
            free_pt(pts, i + 1);
        }
    }
    for (NK_TEFXD* d : pts)
        if (d->kind == 2)
            d->kind = 1;
    // A piece between two points whose middle lies outside the face is not
    // in the face.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        NK_TEFXD* A = pts[i];
        NK_TEFXD* B = pts[i + 1];
        if (!A->hits || !B->hits || A->hits->to != 3)
            continue;
        double M[3], uv[2] = {(A->hits->uv[0] + B->hits->uv[0]) / 2,
                              (A->hits->uv[1] + B->hits->uv[1]) / 2};
        int p = -1, degen = 0;
        if (nk_eval1_0((A->t + B->t) / 2, crv, M) >= 0 && nk_srf_pt_proj(M, uv, face->srf)) {
            double E[3], bt = kBig, btp = 0, sd = 0;
            NK_TEDGE* bte = nullptr;
            nk_face_pt_on_bnd(face, uv, tol, &p, E, &bte, &bt, &btp, &sd, &degen);
        }
        if (p < -1) {
            for (NK_TEFXV* h : hits_of(A))
                h->to = 0;
            for (NK_TEFXV* h : hits_of(B))
                h->from = 0;
        }
    }
    if (crv->form == 0)
        for (NK_TEFXD* d : pts) {
            if (!d->hits)
                continue;
            if (std::fabs(d->t - dom[0]) < kKnot)
                d->hits->from = 0;
            if (std::fabs(d->t - dom[1]) < kKnot)
                d->hits->to = 0;
        }
    return 0;
}

// Steps 11 to 13 of the intersection: side codes at the ends of the edge,
// tangency to the edge's own faces, work codes cleared.
// A tedge that is the whole loop of its face along a closed curve, its
// twin too, has no vertex: its start and end are one point. A crossing there is found at
// both ends of the domain, each half known (the side before it from the
// point at the end, after it from the point at the start); the two become
// one point at the start with both sides, which later stages take as a
// crossing inside the tedge.
void join_closure(NK_TEDGE* te, NK_CURVE* crv, Pts& pts, const double* dom)
{
    NK_TEDGE* tw = twin_of(te);
    if (pts.size() < 2 || te->next != te || (tw && tw->next != tw) || nk_q_crv_closed(crv) <= 0)
        return;
    NK_TEFXD* f = pts.front();
    NK_TEFXD* l = pts.back();
    if (!(std::fabs(f->t - dom[0]) < kKnot) || !(std::fabs(l->t - dom[1]) < kKnot) ||
        nk_v_dist_sq(f->P, l->P, 3) > kDist2)
        return;
    const std::vector<NK_TEFXV*> hf = hits_of(f), hl = hits_of(l);
    if (hf.size() != hl.size())
        return;
    for (size_t i = 0; i < hf.size(); ++i)
        if (hf[i]->face != hl[i]->face)
            return;
    for (size_t i = 0; i < hf.size(); ++i)
        hf[i]->from = hl[i]->from;
    free_pt(pts, pts.size() - 1);
}

void finish_codes(Pts& pts, const double* dom, bool closure = false)
{
    if (!pts.empty()) {
        NK_TEFXD* f = pts.front();
        const bool at = std::fabs(f->t - dom[0]) < kKnot && !closure;
        for (NK_TEFXV* h : hits_of(f))
            if (at || h->from == 100 || (h->bte && std::abs(h->from) > 2))
                h->from = 0;
        NK_TEFXD* l = pts.back();
        const bool atl = std::fabs(l->t - dom[1]) < kKnot;
        for (NK_TEFXV* h : hits_of(l))
            if (atl || h->to == 100 || (h->bte && std::abs(h->to) > 2))
                h->to = 0;
    }
    for (NK_TEFXD* d : pts) {
        for (NK_TEFXV* h : hits_of(d)) {
            if (std::abs(h->on_own) == 1 || std::abs(h->on_twin) == 1) {
                if (std::abs(h->from) == 1)
                    h->from *= 2;
                if (std::abs(h->to) == 1)
                    h->to *= 2;
            }
        }
        d->kind = 0;
    }
}

// Whether side codes s and e (before and after a place) put the edge on
// one side of the face: above or below both, either way tangential or not.
bool same_side(int s, int e)
{
    const bool ok = (std::abs(s) == 1 || std::abs(s) == 2) && (std::abs(e) == 1 || std::abs(e) == 2);
    return ok && (s > 0) == (e > 0);
}

// A point's one face record off the face's boundary, else NULL.
NK_TEFXV* lone_inner_hit(NK_TEFXD* d)
{
    NK_TEFXV* h = d->hits;
    return h && h->next == h && !h->bte ? h : nullptr;
}

// The face record of point d on face whose parameters lie near uv, else
// NULL.
NK_TEFXV* hit_near(NK_TEFXD* d, NK_FACE* face, const double* uv)
{
    for (NK_TEFXV* h : hits_of(d))
        if (h->face == face && uv_close(face->srf, h->uv, uv))
            return h;
    return nullptr;
}

// An edge touching the face where it crosses the face's boundary (two tori
// pressed together, each one's seam circle through a point where their
// surfaces touch, on the other's seam): the edge lies within the tolerance
// of the surface over a stretch about the touching point, which the
// curve-surface records give as a lone point inside the face, where the
// stretch begins (or ends), beside the boundary point. That point is no
// crossing: it goes when the touching point found from it is the boundary
// point, whose record takes the side beyond it.
void band_ends_at_touch(NK_TEDGE* te, NK_FACE* face, const double* dom, double tol, Pts& pts)
{
    double sd[4];
    if (!face->srf || nk_domain(face->srf, sd) != 0)
        return;
    const double du[2] = {sd[0], sd[2]}, dv[2] = {sd[1], sd[3]};
    for (size_t i = 0; i < pts.size();) {
        NK_TEFXD* a = pts[i];
        NK_TEFXV* ha = lone_inner_hit(a);
        const bool enters = ha && ha->to == 3 && ha->from != 3 && i + 1 < pts.size();
        const bool leaves = ha && ha->from == 3 && ha->to != 3 && i > 0;
        if (!ha || ha->face != face || enters == leaves) {
            ++i;
            continue;
        }
        NK_TEFXD* b = pts[enters ? i + 1 : i - 1];
        NK_TEFXV* hb = on_bnd(b) ? hit_near(b, face, ha->uv) : nullptr;
        if (!hb || (std::abs(hb->on_own) != 1 && std::abs(hb->on_twin) != 1)) {
            ++i;
            continue;
        }
        double t = a->t, u = ha->uv[0], v = ha->uv[1], C[3], S[3];
        int e = 0;
        const int r = nk_te_srf_touch(te, face->srf, 10, dom, du, dv, &t, &u, &v, C, S, &e);
        if (r == 0 || e || !(nk_v_dist(C, S, 3) <= tol) || !(nk_v_dist(C, b->P, 3) <= tol)) {
            ++i;
            continue;
        }
        if (enters)
            hb->from = ha->from;
        else
            hb->to = ha->to;
        free_pt(pts, i);
    }
}

// Where the edge comes to the face and goes back to the side it came from,
// it does not cross the face: at a touching point, or between the two
// crossings a hair apart of an edge pressed into the face by less than the
// tolerance, the piece between them lying on the face within it (a
// cylinder's end circle on a plane it lies on, pressed 1e-9 into it). When
// a face of the edge touches the face met there (the surfaces touch along a
// curve through the place), the place becomes one point where the edge's
// tangent lies in the surface's tangent plane, its relations to the edge's
// faces taken there: the crossings' points, or a touching point found a
// little off the exact one, lie where the faces' normals part by more than
// the tangency test allows, and surfaces that touch would be taken there
// for surfaces that cross. A place where no face of the edge touches the
// face (a coin's rim on a plane) stays as it is.
void touch_points(NK_TEDGE* te, NK_CURVE* crv, NK_FACE* face, const double* dom, double tol,
                  Pts& pts, int* err)
{
    double sd[4];
    if (!face->srf || nk_domain(face->srf, sd) != 0)
        return;
    const double du[2] = {sd[0], sd[2]}, dv[2] = {sd[1], sd[3]};
    for (size_t i = 0; i < pts.size(); ++i) {
        NK_TEFXD* a = pts[i];
        NK_TEFXV* ha = lone_inner_hit(a);
        if (!ha || ha->face != face)
            continue;
        size_t j = i;
        if (!same_side(ha->from, ha->to)) {
            NK_TEFXV* hb = i + 1 < pts.size() ? lone_inner_hit(pts[i + 1]) : nullptr;
            if (ha->to != 3 || !hb || hb->face != face || !same_side(ha->from, hb->to) ||
                !uv_close(face->srf, ha->uv, hb->uv))
                continue;
            j = i + 1;
        }
        NK_TEFXD* b = pts[j];
        NK_TEFXV* hb = b->hits;
        if (!(a->t - dom[0] >= kKnot) || !(dom[1] - b->t >= kKnot))
            continue;
        // The touching point, near the place.
        double t = 0.5 * (a->t + b->t), u = 0.5 * (ha->uv[0] + hb->uv[0]),
               v = 0.5 * (ha->uv[1] + hb->uv[1]), C[3], S[3];
        int e = 0;
        const double w = std::max(b->t - a->t, 1e-3 * (dom[1] - dom[0]));
        if (nk_te_srf_touch(te, face->srf, 10, dom, du, dv, &t, &u, &v, C, S, &e) != 1 || e ||
            !(nk_v_dist(C, S, 3) <= tol) || !(t > a->t - w && t < b->t + w))
            continue;
        const double uv[2] = {u, v}, uv4[4] = {kBig, kBig, kBig, kBig};
        const int side[2] = {ha->from, hb->to};
        NK_TEFXV* h = nk_bld_tefxv(nullptr, face, uv, nullptr, side, nullptr, kBig);
        NK_TEFXD* x = h ? nk_bld_tefxd(nullptr, -999, S, uv4, t, kBig, kBig, nullptr, h) : nullptr;
        if (!x) {
            if (h)
                nk_free_tefxv(&h);
            *err = 1;
            return;
        }
        // Kept only inside the face, off its boundary (bnd_status: kind -2
        // or -1), where a face of the edge touches the face met.
        Pts one{x};
        int ce = 0;
        const bool ok = classify(te, crv, one, false, &ce) == 0 && !ce &&
                        bnd_status(one, tol) == 0 && !h->bte && x->kind >= -2;
        const int own = std::abs(h->on_own), twin = std::abs(h->on_twin);
        if (!ok || own == 2 || twin == 2 || (own != 1 && twin != 1)) {
            free_pts(one);
            continue;
        }
        h->from = side[0];
        h->to = side[1];
        for (size_t k = i; k <= j; ++k)
            nk_free_tefxd1(&pts[k]);
        pts.erase(pts.begin() + (long)i + 1, pts.begin() + (long)j + 1);
        pts[i] = x;
    }
}

// Side codes of the straight-segment path.
void seg_pln_sides(NK_TEDGE* te, NK_CURVE* crv, NK_FACE* face, Pts& pts)
{
    double dom[2], A[3], B[3];
    if (!crv_dom(crv, dom) || nk_eval1_0(dom[0], crv, A) < 0 || nk_eval1_0(dom[1], crv, B) < 0)
        return;
    if (pts.size() == 1) {
        double sd[4], N[3], D[3];
        NK_TEFXV* h = pts[0]->hits;
        h->from = h->to = 0;
        if (nk_domain(face->srf, sd) == 0 &&
            nk_srf_norm((sd[0] + sd[2]) / 2, (sd[1] + sd[3]) / 2, face->srf, N) >= 0) {
            if (face->flipnorm)
                nk_v_scale(-1.0, N, N, 3);
            nk_v_sub(B, A, D, 3);
            const double len = nk_v_len(D, 3);
            const double c = len > 0 ? nk_v_dot(D, N, 3) / len : 0.0;
            if (c < -nk_tol.eps)
                h->from = 1, h->to = -1;
            else if (c > nk_tol.eps)
                h->from = -1, h->to = 1;
        }
    } else {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            NK_TEFXV* a = pts[i]->hits;
            NK_TEFXV* b = pts[i + 1]->hits;
            if (a->to == 4 && b->from == 4)
                continue;
            const double tm = (pts[i]->t + pts[i + 1]->t) / 2;
            double M[3], uv[2] = {(a->uv[0] + b->uv[0]) / 2, (a->uv[1] + b->uv[1]) / 2}, dist = 1;
            int e = 0, on = 0;
            const bool in = nk_eval1_0(tm, crv, M) >= 0 &&
                            nk_pt_srf_ep(face->srf, M, &uv[0], &uv[1], 2 * kDist, &dist, &e) == 1 &&
                            nk_q_uv_in_face(face, uv[0], uv[1], &on) == 1;
            a->to = b->from = in ? 3 : 0;
        }
    }
    NK_TEDGE* tw = twin_of(te);
    const double ends[2][3] = {{A[0], A[1], A[2]}, {B[0], B[1], B[2]}};
    NK_TEFXD* fl[2] = {pts.front(), pts.back()};
    for (int e = 0; e < 2; ++e) {
        NK_TEFXD* d = fl[e];
        if (nk_v_dist_sq(d->P, ends[e], 3) <= kDist2) {
            nk_v_copy(ends[e], d->P, 3);
            d->t = dom[e];
            d->tp = te->revedge ? -d->t : d->t;
            d->tptw = tw ? -d->tp : 0.0;
        }
    }
    for (NK_TEFXD* d : pts)
        for (NK_TEFXV* h : hits_of(d)) {
            if (std::fabs(d->t - dom[0]) < kKnot)
                h->from = 0;
            if (std::fabs(d->t - dom[1]) < kKnot)
                h->to = 0;
            if (h->from == 100)
                h->from = 0;
            if (h->to == 100)
                h->to = 0;
        }
    for (NK_TEFXV* h : hits_of(pts.front()))
        if (std::abs(h->from) != 1)
            h->from = 0;
    for (NK_TEFXV* h : hits_of(pts.back()))
        if (std::abs(h->to) != 1)
            h->to = 0;
}

// How many ends of a straight span lie within eps of a plane surface (its
// whole plane, not only its patch).
int ends_in_plane(NK_SPLINE* bs, NK_SURFACE* srf, double eps)
{
    const double ts[2] = {*bs->node0->t, *bs->noden->t};
    int n = 0;
    for (double t : ts) {
        double P[3];
        int e = 0;
        if (nk_eval_bs_pt(t, bs, P) < 0)
            return 0;
        const double d = nk_srf_ana_sdist(P, srf, &e);
        if (!e && std::fabs(d) <= eps)
            ++n;
    }
    return n;
}

// The straight-segment fast path for a one-span line against a plane: 1
// handled (the points in pts), 0 not this case, -1 with *err or *status.
int seg_pln(NK_TEDGE* te, NK_CURVE* crv, double eps, NK_FACE* face, double tol, Pts& pts,
            int* status, int* err)
{
    NK_SURFACE* srf = face->srf;
    NK_SPLINE* bs = crv->bs0;
    // A polyline of several spans takes the general path, so that no
    // crossing on a later span is missed.
    if (!bs || crv->nbs != 1 || bs->next != bs || bs->m != 1 || bs->n != 1 ||
        (srf->stype != 1 && srf->stype != 21))
        return 0;
    const NK_MMBOX* cb = nk_ob_box(crv);
    const NK_MMBOX* sb = nk_ob_box(srf);
    if (cb && sb && !nk_box_near(cb, sb, kDist, 3))
        return 1;
    NK_XCS_HEADER hdr{};
    hdr.rec = NK_XCS_HEADER_ID;
    // An end placed exactly the tolerance off the plane (an apex pushed
    // through a face by it) lies in it or not by the rounding of its
    // coordinates alone; taken as off, a crossing would be found a hair
    // from the end, whose circle on a cone there is smaller than the
    // tolerance and can be built by no later stage.
    hdr.eps = eps + nk_q_box_round(cb, 3);
    hdr.crv = crv;
    hdr.srf = srf;
    int e = 0;
    nk_xcs_bez_ends(bs, &hdr, &e);
    if (!e && hdr.csxd0)
        from_csxd(face, &hdr, pts);
    nk_free_csxd(&hdr.csxd0);
    if (e) {
        *err = e;
        return -1;
    }
    if (!pts.empty()) {
        if (classify(te, crv, pts, true, err) != 0 || bnd_status(pts, tol) != 0)
            return -1;
        drop_on_bnd(pts);
        drop_kind(pts, kDropBelow);
        // Where the segment meets the face's boundary (an end on it, or a
        // piece lying in the plane): the boundary crossings.
        if (overlap_bnd(te, crv, face, tol, pts, status, err) != 0)
            return -1;
    } else if (ends_in_plane(bs, srf, eps) > 0) {
        // The segment lies in the plane, or ends in it, off the surface's
        // patch (just outside the face, within the tolerance of its
        // boundary): the face's boundary crossings are still its points.
        if (overlap_bnd(te, crv, face, tol, pts, status, err) != 0)
            return -1;
    }
    if (pts.empty()) {
        const int cap = nk_bez_roots_cap(1);
        std::vector<double> roots((size_t)cap), xroots((size_t)cap);
        int nc = 0, nx = 0;
        nk_xcs_bez_pln(bs, &hdr, roots.data(), &nc, xroots.data(), &nx, &e);
        if (e) {
            nk_free_csxd(&hdr.csxd0);
            *err = e;
            return -1;
        }
        // The one point nearest the plane away from the segment's ends.
        double dom[2];
        NK_CSXD* keep = nullptr;
        if (crv_dom(crv, dom)) {
            NK_CSXD* r = hdr.csxd0;
            for (size_t g = 0; r && g < 100000; ++g) {
                if (r->t - dom[0] > kKnot && dom[1] - r->t > kKnot && (!keep || r->dist < keep->dist))
                    keep = r;
                r = r->next;
                if (r == hdr.csxd0)
                    break;
            }
        }
        if (keep) {
            keep->prev->next = keep->next;
            keep->next->prev = keep->prev;
            if (hdr.csxd0 == keep)
                hdr.csxd0 = keep->next != keep ? keep->next : nullptr;
            keep->next = keep->prev = keep;
            NK_XCS_HEADER one = hdr;
            one.csxd0 = keep;
            from_csxd(face, &one, pts);
            nk_free_csxd(&one.csxd0);
        }
        nk_free_csxd(&hdr.csxd0);
        if (!pts.empty()) {
            if (classify(te, crv, pts, true, err) != 0 || bnd_status(pts, tol) != 0)
                return -1;
            drop_kind(pts, kDropBelow);
        }
    }
    if (!pts.empty())
        seg_pln_sides(te, crv, face, pts);
    for (NK_TEFXD* d : pts)
        d->kind = 0;
    return 1;
}

// An edge lying on a sphere meets another sphere where it crosses their
// radical plane: the difference of the two spheres' equations is linear,
// so that crossing is sharp however small the angle between the surfaces.
// Where the edge meets the other sphere at a grazing angle it lies within
// the tolerance of it over a stretch, which the curve-surface search gives
// as a piece lying on the surface (on a closed edge it may run across the
// closing point); a piece running from one side to the other over which
// the plane distance changes sign once is that one crossing, at the
// plane's root.
struct SphCross {
    NK_CURVE* crv;
    const double* Ca;  // the edge's sphere's centre
    double D[3];       // from the other sphere's centre to it
    double L, k;
    int sense;    // +1: the other sphere's normal points out of it
    double zero;  // a plane distance taken for 0, by the spheres' size and angle
};

// The signed distance of the curve's point at t from the plane, positive
// outside the other sphere (P the point); false on a failed evaluation.
bool sph_cross_h(const SphCross& c, double t, double* P, double* h)
{
    if (nk_eval_crv_pt(t, c.crv, P) < 0)
        return false;
    double Q[3];
    nk_v_sub(P, c.Ca, Q, 3);
    *h = (2 * nk_v_dot(Q, c.D, 3) + c.k) / (2 * c.L);
    return true;
}

// The crossing between t0 and t1, where the edge leaves side s of the
// other sphere's surface (its sides: above along its normal): *t and the
// point P. False unless the plane distance, on side s at t0 or zero there,
// goes over to the other side once and stays there (or zero) up to t1. The
// piece's ends come from the curve-surface search, so the root may lie a
// hair beyond either of them: a plane distance within zero at the end is
// the crossing there.
bool sph_cross_root(const SphCross& c, double t0, double t1, int s, double* t, double* P)
{
    const double sg = s * c.sense;
    const int kSamples = 16;
    double ts[kSamples + 1], v[kSamples + 1];  // v: positive on side s
    bool left = false;                         // some sample lay off side s
    for (int i = 0; i <= kSamples; ++i) {
        ts[i] = i == kSamples ? t1 : t0 + (t1 - t0) * i / kSamples;
        double h = 0;
        if (!sph_cross_h(c, ts[i], P, &h))
            return false;
        v[i] = h * sg;
        if (v[i] > c.zero && left)
            return false;  // back again: more than one crossing
        left = left || !(v[i] > c.zero);
    }
    if (!left)
        return false;
    // The first sample on the plane or beyond it: the root lies between it
    // and the sample before; none, the last sample lies within zero.
    int j = 0;
    while (j <= kSamples && v[j] > 0)
        ++j;
    if (j == 0 && v[0] < -c.zero)
        return false;  // off side s from the start
    if (j == 0 || j > kSamples) {
        *t = j == 0 ? t0 : t1;
    } else {
        double lo = ts[j - 1], hi = ts[j];
        for (int i = 0; i < 80 && hi - lo > 1e-15 * std::fmax(1.0, std::fabs(hi)); ++i) {
            const double mid = 0.5 * (lo + hi);
            double h = 0;
            if (!sph_cross_h(c, mid, P, &h))
                return false;
            (h * sg > 0 ? lo : hi) = mid;
        }
        *t = 0.5 * (lo + hi);
    }
    double h = 0;
    return sph_cross_h(c, *t, P, &h);
}

// Record r moved to the crossing at t, P on the other sphere's surface.
bool sph_cross_set(NK_CSXD* r, double t, const double* P, NK_SURFACE* srf, double eps)
{
    double uv[2] = {r->uv[0], r->uv[1]}, S[3];
    int e = 0;
    if (!nk_pt_on_sph(srf, P, &uv[0], &uv[1], eps, &e) || e ||
        nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0)
        return false;
    r->t = t;
    nk_v_copy(P, r->C, 3);
    nk_v_copy(S, r->S, 3);
    nk_v_copy(uv, r->uv, 2);
    r->dist = nk_v_dist(P, S, 3);
    r->at_t_knot = r->at_u_knot = r->at_v_knot = 0;
    r->parallel = 0;
    return true;
}

bool side_code_ok(int s)
{
    return s == 1 || s == -1;
}

// The side of the other sphere that the curve's point at t lies on by the
// plane: 1 above, -1 below, 0 in the plane or on a failed evaluation.
int sph_cross_side(const SphCross& c, double t)
{
    double P[3], h;
    if (!sph_cross_h(c, t, P, &h))
        return 0;
    const double s = h * c.sense;
    return s > c.zero ? 1 : s < -c.zero ? -1 : 0;
}

// Frees record x of hdr's ring, the ring's head moving on past it (none
// left when x was the only one).
void drop_record(NK_XCS_HEADER* hdr, NK_CSXD* x)
{
    if (hdr->csxd0 == x)
        hdr->csxd0 = x->next != x ? x->next : nullptr;
    nk_del_csxd(&x);
}

// The piece between consecutive records r and n, the edge on side s of the
// other sphere before r and after n, and within it or on the other side
// in between by the records' codes: when the plane puts the edge on the
// other side somewhere in between, r and n become the crossings where it
// leaves side s and comes back (at the plane's roots). True when they did.
bool two_crossings(const SphCross& c, NK_CSXD* r, NK_CSXD* n, NK_SURFACE* srf, double eps)
{
    const int s = r->from;
    if ((r->to != 0 && r->to != -s) || (n->from != 0 && n->from != -s) ||
        (r->to == -s && n->from == -s))
        return false;
    // The sample farthest on the other side, by the plane.
    const int kSamples = 16;
    double tm = 0, far = 0;
    for (int i = 1; i < kSamples; ++i) {
        const double t = r->t + (n->t - r->t) * i / kSamples;
        double P[3], h = 0;
        if (!sph_cross_h(c, t, P, &h))
            return false;
        const double off = -h * c.sense * s;  // positive on the other side
        if (off > c.zero && off > far) {
            far = off;
            tm = t;
        }
    }
    if (!(far > 0))
        return false;
    double t0, t1, P0[3], P1[3];
    NK_CSXD a = *r, b = *n;
    if (!sph_cross_root(c, r->t, tm, s, &t0, P0) || !sph_cross_root(c, tm, n->t, -s, &t1, P1) ||
        !(t1 > t0) || !sph_cross_set(&a, t0, P0, srf, eps) || !sph_cross_set(&b, t1, P1, srf, eps))
        return false;
    *r = a;
    *n = b;
    r->to = n->from = -s;
    return true;
}

// The side of the other sphere that the plane puts the piece between t0
// and t1 on, at its interior samples: 1 or -1 when every one lies beyond
// zero on that side, else 0.
int sph_piece_side(const SphCross& c, double t0, double t1)
{
    const int kSamples = 16;
    int side = 0;
    for (int i = 1; i < kSamples; ++i) {
        const int s = sph_cross_side(c, t0 + (t1 - t0) * i / kSamples);
        if (s == 0 || (side != 0 && s != side))
            return 0;
        side = s;
    }
    return side;
}

// The side of the other sphere that the plane puts the edge on just
// beyond t in direction dir (1 along the edge, -1 against it): at a step
// of half the way to the neighbouring record (span along the edge, across
// a closed edge's closing point), at most 1/4096 of the edge's domain. 1 or
// -1, or 0 when the point there lies within the plane's zero.
int side_beyond(const SphCross& c, const double* dom, bool closed, double t, int dir, double span)
{
    const double len = dom[1] - dom[0];
    double u = t + dir * std::fmin(0.5 * span, len / 4096);
    if (u < dom[0] || u > dom[1]) {
        if (!closed)
            return 0;
        u += u < dom[0] ? len : -len;
    }
    return sph_cross_side(c, u);
}

// Records that the search gives a side code within the other sphere
// toward a piece that the plane puts on one side (the edge within eps of
// it there): all along up to the next record, or, where the next record
// lies on another face's surface or none follows, just beyond the record.
// The code becomes that side. A record left on one side both ways, whose
// codes were within the sphere, marks no meeting and goes. True when the
// result changed.
bool settle_sides(const SphCross& c, const double* dom, bool closed, NK_XCS_HEADER* hdr)
{
    const auto plain = [](int s) { return s == 0 || s == 1 || s == -1; };
    std::vector<NK_CSXD*> settled;
    const auto settle = [&](NK_CSXD* x, int32_t* code, int side) {
        *code = side;
        settled.push_back(x);
    };
    // Pieces between consecutive records.
    NK_CSXD* r = hdr->csxd0;
    for (size_t g = 0; r && r->next != hdr->csxd0 && g < 100000; ++g, r = r->next) {
        NK_CSXD* n = r->next;
        if (!(n->t > r->t) || (r->to != 0 && n->from != 0) || !plain(r->to) || !plain(n->from))
            continue;
        const int side = sph_piece_side(c, r->t, n->t);
        if (side == 0 || r->to == -side || n->from == -side)
            continue;
        if (r->to == 0)
            settle(r, &r->to, side);
        if (n->from == 0)
            settle(n, &n->from, side);
    }
    // Codes still within the sphere: the side just beyond the record.
    const double len = dom[1] - dom[0];
    r = hdr->csxd0;
    for (size_t g = 0; r && g < 100000; ++g) {
        NK_CSXD* n = r->next;
        NK_CSXD* p = r->prev;
        const double ahead = n == r            ? len
                             : n->t > r->t     ? n->t - r->t
                             : closed          ? n->t - r->t + len
                                               : dom[1] - r->t;
        const double back = p == r            ? len
                            : p->t < r->t     ? r->t - p->t
                            : closed          ? r->t - p->t + len
                                              : r->t - dom[0];
        for (int k = 0; k < 2; ++k) {
            int32_t* code = k == 0 ? &r->to : &r->from;
            if (*code != 0 || !plain(k == 0 ? r->from : r->to))
                continue;
            const int side = side_beyond(c, dom, closed, r->t, k == 0 ? 1 : -1, k == 0 ? ahead : back);
            if (side != 0)
                settle(r, code, side);
        }
        r = r->next;
        if (r == hdr->csxd0)
            break;
    }
    std::sort(settled.begin(), settled.end());
    settled.erase(std::unique(settled.begin(), settled.end()), settled.end());
    for (NK_CSXD* x : settled) {
        if (side_code_ok(x->from) && x->to == x->from)
            drop_record(hdr, x);
    }
    return !settled.empty();
}

// Where the edge crosses the other sphere and the spheres meet there at a
// small angle a, the edge stays within eps of it over a stretch of about
// eps / sin a on each side of the crossing, and the curve-surface search
// can leave records there (a touch, or a piece within the surface of no
// length, at a knot or at a closed edge's closing point) although the
// plane shows the curve on one side all along: on balls crossing at 1e-3
// such a record lies 5e-4 from the crossing and 5e-7 off the surface, a
// second meeting that no intersection curve of the faces passes. Such
// records go: one beside a crossing, on the crossing's side by the plane,
// facing the crossing with that side or within the surface and facing
// away with that side, or at a closed edge's closing point whose record at
// the other end faces the curve with that side too (the two go together).
// An open edge's end is a vertex and stays. True when a record went.
bool drop_band_records(const SphCross& c, double ra, double rb, const double* dom,
                       NK_XCS_HEADER* hdr)
{
    ra = std::fabs(ra);
    rb = std::fabs(rb);
    double Cb[3];
    nk_v_sub(c.Ca, c.D, Cb, 3);
    bool dropped = false;
    for (size_t g = 0; hdr->csxd0 && g < 1000; ++g) {
        bool went = false;
        NK_CSXD* x = hdr->csxd0;
        do {
            if (!side_code_ok(x->from) || x->to != -x->from)
                continue;
            double NA[3], NB[3], X[3];
            nk_v_sub(x->C, c.Ca, NA, 3);
            nk_v_sub(x->C, Cb, NB, 3);
            nk_v_cross(NA, NB, X);
            const double sina = nk_v_len(X, 3) / (ra * rb);
            if (!(sina > 0))
                continue;
            const double band = std::fmin(2 * hdr->eps / sina, 0.1 * std::fmin(ra, rb));
            for (int k = 0; k < 2 && !went; ++k) {
                NK_CSXD* r = k == 0 ? x->prev : x->next;
                const int want = k == 0 ? x->from : x->to;
                const int facing = k == 0 ? r->to : r->from;
                const int away = k == 0 ? r->from : r->to;
                if (r == x || (facing != 0 && facing != want) || (away != want && away != -2) ||
                    nk_v_dist(r->C, x->C, 3) > band || sph_cross_side(c, r->t) != want)
                    continue;
                if (away != -2) {
                    drop_record(hdr, r);
                    went = true;
                    continue;
                }
                NK_CSXD* first = hdr->csxd0;
                NK_CSXD* last = first->prev;
                if ((r != first && r != last) || first == last || first->t != dom[0] ||
                    last->t != dom[1] || first->from != -2 || last->to != -2 ||
                    nk_v_dist(first->C, last->C, 3) > kDist ||
                    (r == first ? last->from : first->to) != want ||
                    first->next == last || first->next == last->prev)
                    continue;
                hdr->csxd0 = first->next;
                nk_del_csxd(&first);
                nk_del_csxd(&last);
                went = true;
            }
        } while (!went && (x = x->next) != hdr->csxd0);
        if (!went)
            break;
        dropped = true;
    }
    return dropped;
}

// Whether the edge stays on side s of the other sphere by the plane from
// t0 to t1: no sample beyond it on the other side (finer than the
// crossings' search, so that a dip across the other sphere and back
// within the piece shows).
bool sph_stays_side(const SphCross& c, double t0, double t1, int s)
{
    const int kSamples = 64;
    for (int i = 0; i <= kSamples; ++i) {
        const double t = i == kSamples ? t1 : t0 + (t1 - t0) * i / kSamples;
        double P[3], h = 0;
        if (!sph_cross_h(c, t, P, &h))
            return false;
        if (h * c.sense * s < -c.zero)
            return false;
    }
    return true;
}

// An edge on a sphere that comes near the other sphere at a grazing angle
// without crossing it can come back from the curve-surface search as a
// piece lying within the other's surface, entered and left on the same
// side: equal balls a hair off touching from inside lie within the
// tolerance of each other over a band round the contact (at 1e-5 apart,
// one reaching nearly half their radius from it, at any size), which an
// edge of either may run through. Where the plane keeps the edge on that
// side all along the piece, the edge meets the other sphere nowhere but
// perhaps at one point of contact: the piece's records go, as for an edge
// that only comes near the surface. True when a piece went.
bool drop_touch_pieces(const SphCross& c, NK_XCS_HEADER* hdr)
{
    bool dropped = false;
    NK_CSXD* r = hdr->csxd0;
    for (size_t g = 0; r && g < 100000; ++g) {
        NK_CSXD* n = r->next;
        if (n != r && n->t > r->t && r->to == 0 && n->from == 0 && side_code_ok(r->from) &&
            n->to == r->from && sph_stays_side(c, r->t, n->t, r->from)) {
            NK_CSXD* after = n->next;
            const bool all = after == r;
            drop_record(hdr, r);
            drop_record(hdr, n);
            dropped = true;
            if (all)
                break;
            r = after;
            continue;
        }
        r = r->next;
        if (r == hdr->csxd0)
            break;
    }
    return dropped;
}

// The curve-surface result of an edge on a sphere against another sphere
// with each grazing piece (within the other sphere from one side to the
// other) replaced by its one crossing at the radical plane, a piece that
// leaves the other sphere and comes back within it by its two crossings,
// side codes within the sphere toward pieces the plane puts on one side
// set to that side, and the records left beside a crossing in its grazing
// stretch dropped. The plane tells the side of a point far closer to the
// other sphere than the search's eps can. True when the result changed.
bool sph_sph_cross(NK_TEDGE* te, NK_CURVE* crv, NK_FACE* face, NK_XCS_HEADER* hdr)
{
    NK_FACE* own = te_face(te);
    if (!hdr->csxd0 || !own || !own->srf || nk_srf_ana_kind(own->srf) != 4 ||
        nk_srf_ana_kind(face->srf) != 4)
        return false;
    int e = 0;
    NK_SRF_ANA* a = nk_srf_ana_get(own->srf, &e);
    NK_SRF_ANA* b = a && !e ? nk_srf_ana_get(face->srf, &e) : nullptr;
    double dom[2];
    if (!a || !b || e || !crv_dom(crv, dom))
        return false;
    SphCross c{crv, a->sph.C, {0, 0, 0}, 0, 0, b->sph.sense, 0};
    nk_v_sub(a->sph.C, b->sph.C, c.D, 3);
    c.L = nk_v_len(c.D, 3);
    if (!(c.L > kDist))
        return false;  // concentric: no plane
    // A point of the edge (on its own sphere) a distance e off the other
    // sphere lies about e r / L from the plane (r the other's radius): the
    // spheres' grazing angle magnifies the search's error at the pieces'
    // ends. Distances below a millionth of a millionth of the spheres'
    // size count as none.
    const double rb = std::fabs(b->sph.r);
    c.zero = 1e-12 * (std::fabs(a->sph.r) + rb) * std::fmax(1.0, rb / c.L);
    c.k = c.L * c.L + a->sph.r * a->sph.r - b->sph.r * b->sph.r;
    bool changed = false;
    double t, P[3];
    // Pieces inside the edge's domain.
    NK_CSXD* r = hdr->csxd0;
    for (size_t g = 0; r && g < 100000; ++g) {
        NK_CSXD* n = r->next;
        if (n != r && n->t > r->t && r->to == 0 && n->from == 0 && side_code_ok(r->from) &&
            n->to == -r->from && sph_cross_root(c, r->t, n->t, r->from, &t, P) &&
            sph_cross_set(r, t, P, face->srf, hdr->eps)) {
            r->to = n->to;
            if (hdr->csxd0 == n)
                hdr->csxd0 = r;
            nk_del_csxd(&n);
            changed = true;
        }
        r = r->next;
        if (r == hdr->csxd0)
            break;
    }
    // A piece that leaves side s and comes back to it while staying within
    // eps of the other sphere (a seam crossing the circle twice at a
    // shallow angle, at most eps outside in between), which the search
    // gives as a touch or with a side code within the surface at one end:
    // where the plane shows the edge on the other side, it leaves there
    // and comes back, two crossings at the plane's roots. Balls whose
    // centres lie within 50 times the distance tolerance lie within it of
    // each other over much of their surfaces: there the search's verdicts
    // stand, here and in the settling of the sides below (small balls a
    // hair apart, which the commands answer as the exact position).
    const bool apart = c.L > 50 * kDist;
    r = apart ? hdr->csxd0 : nullptr;
    for (size_t g = 0; r && g < 100000; ++g) {
        NK_CSXD* n = r->next;
        if (n != r && n->t > r->t && side_code_ok(r->from) && n->to == r->from &&
            two_crossings(c, r, n, face->srf, hdr->eps))
            changed = true;
        r = r->next;
        if (r == hdr->csxd0)
            break;
    }
    // A piece across a closed edge's closing point: the first record at
    // the start and the last at the end, one of them inside the piece.
    NK_CSXD* first = hdr->csxd0;
    NK_CSXD* last = first ? first->prev : nullptr;
    if (first && last != first && first->next != last && first->t == dom[0] &&
        last->t == dom[1] && first->from == -2 && last->to == -2 &&
        nk_v_dist(first->C, last->C, 3) <= kDist) {
        NK_CSXD* n = first->next;
        NK_CSXD* p = last->prev;
        if (first->to == 0 && n->from == 0 && side_code_ok(last->from) &&
            n->to == -last->from && sph_cross_root(c, first->t, n->t, last->from, &t, P) &&
            sph_cross_set(n, t, P, face->srf, hdr->eps)) {
            first->to = n->from = last->from;
            changed = true;
        } else if (last->from == 0 && p->to == 0 && side_code_ok(p->from) &&
                   first->to == -p->from && sph_cross_root(c, p->t, last->t, p->from, &t, P) &&
                   sph_cross_set(p, t, P, face->srf, hdr->eps)) {
            p->to = last->from = first->to;
            changed = true;
        }
    }
    double E0[3], E1[3];
    const bool closed = nk_eval_crv_pt(dom[0], crv, E0) >= 0 &&
                        nk_eval_crv_pt(dom[1], crv, E1) >= 0 && nk_v_dist(E0, E1, 3) <= kDist;
    if (apart && hdr->csxd0 && settle_sides(c, dom, closed, hdr))
        changed = true;
    const bool dropped = hdr->csxd0 && drop_band_records(c, a->sph.r, b->sph.r, dom, hdr);
    const bool touch = hdr->csxd0 && drop_touch_pieces(c, hdr);
    return changed || dropped || touch;
}

// Where the curve-surface result holds overlap pieces only (every point's
// codes among 0, 3 and 4): each point brought back onto the edge, its
// signed distance to the face's oriented surface kept in dist, and the
// codes of the pieces next to a point set from it: 2s for a point off the
// surface on side s, 3 for one on it. 1 when every point lies on the
// surface, 2 when all lie off it on one side, else 0 (and 0 at once when
// some point has other codes). -1 with *err set on a failed evaluation.
int srf_side(NK_TEDGE* holder, const double* dom, NK_FACE* face, Pts& pts, int* err)
{
    for (NK_TEFXD* d : pts) {
        const int f = d->hits->from, t = d->hits->to;
        if (!((f == 0 || f == 3 || f == 4) && (t == 0 || t == 3 || t == 4)))
            return 0;
    }
    bool all_on = true, none_on = true;
    int sides = 0;  // bit 1: a point above, bit 2: below
    for (size_t i = 0; i < pts.size(); ++i) {
        NK_TEFXD* d = pts[i];
        double t = d->t, C[3];
        int e = 0;
        if (nk_te_pt_foot(d->P, holder, 10, dom, &t, C, &e) != 0 && !e) {
            d->t = t;
            nk_v_copy(C, d->P, 3);
        }
        if (e) {
            *err = e;
            return -1;
        }
        double S[3], N[3];
        if (nk_face_pt_norm(d->hits->uv[0], d->hits->uv[1], face, S, nullptr, nullptr, N) < 0) {
            *err = 1;
            return -1;
        }
        double D[3];
        nk_v_sub(d->P, S, D, 3);
        const double dist = nk_v_dot(D, N, 3);
        d->hits->dist = dist;
        const int sg = dist > 0 ? 1 : dist < 0 ? -1 : 0;
        const bool on = std::fabs(dist) <= kDist;
        all_on = all_on && on;
        none_on = none_on && !on;
        sides |= sg > 0 ? 1 : sg < 0 ? 2 : 0;
        if (sg == 0)
            continue;
        const int code = on ? 3 : 2 * sg;
        if (d->hits->from != 0 && i > 0)
            pts[i - 1]->hits->to = code;
        if (d->hits->to != 0 && i + 1 < pts.size())
            pts[i + 1]->hits->from = code;
    }
    if (all_on)
        return 1;
    return none_on && (sides == 1 || sides == 2) ? 2 : 0;
}

// The pole side (0..3) of srf whose pole and P lie within tol of one
// point (twice tol apart), or -1.
int pole_side_near(NK_SURFACE* srf, const double* P, double tol)
{
    double du[2], dv[2];
    nk_srf_domain(srf, du, dv);
    for (int side = 0; side < 4; ++side) {
        if (!nk_q_srf_pole(srf, side))
            continue;
        double Q[3];
        const double u = side == 1 ? du[1] : du[0], v = side == 2 ? dv[1] : dv[0];
        if (nk_eval_srf_pt(u, v, srf, Q) >= 0 && nk_v_dist_sq(P, Q, 3) <= 4 * tol * tol)
            return side;
    }
    return -1;
}

// Whether a branch leaves the point where pole side own_side of own meets
// pole side side of srf: along a direction common to both poles' fans.
// True too when that cannot be told.
bool pole2_branches(NK_SURFACE* own, int own_side, NK_SURFACE* srf, int side)
{
    int e = 0;
    NK_XSS_SEG* segs = nk_xss_pole2_segs(own, own_side, srf, side, &e);
    bool any = e != 0;
    for (NK_XSS_SEG* g = segs; g && !any; g = g->next != segs ? g->next : nullptr)
        any = !g->degen;
    nk_xss_segs_free(&segs);
    return any;
}

// A tedge without 3-D curve along a pole side of its surface: its points
// come from the pole's intersection segments with the face's surface. Each
// branch of the intersection through the pole leaves it along one
// direction of the pole's fan, that is at one parameter s of the pole
// side; the branch whose s lies inside the tedge's piece of the side
// becomes a point of the tedge at the pedge parameter of s.
void x_te_fac_sing(const double* pole, NK_TEDGE* te, NK_FACE* face, double tol, Pts& out,
                   int* status, int* err)
{
    double uv[2] = {0, 0}, dist = 0;
    int e = 0;
    if (!face->srf) {
        *status = 91;
        return;
    }
    if (!nk_pt_srf_ep(face->srf, pole, &uv[0], &uv[1], tol, &dist, &e)) {
        if (e)
            *status = 92;
        return;  // the pole lies off the surface
    }
    int p = 0, degen = 0;
    double E[3], bt = kBig, btp = 0, bdist = 0;
    NK_TEDGE* bte = nullptr;
    nk_face_pt_on_bnd(face, uv, tol, &p, E, &bte, &bt, &btp, &bdist, &degen);
    if (!(p == 1 || p == 2 || p == 3 || ((p == -1 || p == -2) && std::fabs(bdist) <= tol)))
        return;
    NK_FACE* own_face = te_face(te);
    NK_SURFACE* own = own_face ? own_face->srf : nullptr;
    const int side = nk_q_te_sing(te, 1, nullptr);  // 1..4: sides 0..3
    // The pedge must be one straight polynomial span along the side.
    const NK_SPLINE* bs = te->pedge ? te->pedge->bs0 : nullptr;
    if (!own || side < 1 || !bs || bs->next != bs || bs->m != 1 || bs->n != 1 || bs->rat) {
        nk_err_hook(7396, 1, 904, 2, err);
        if (!*err)
            *err = 7396;
        return;
    }
    const bool along_u = side == 1 || side == 3;
    const int k = along_u ? 0 : 1;
    const double s0 = bs->node0->Pw[k], s1 = bs->node0->next->Pw[k];
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    double du[2], dv[2];
    nk_srf_domain(own, du, dv);
    const double widen = 1e-10 * (along_u ? du[1] - du[0] : dv[1] - dv[0]);
    const double lo = std::min(s0, s1) - widen, hi = std::max(s0, s1) + widen;
    if (!(s1 != s0) || !(t1 > t0)) {
        nk_err_hook(7396, 1, 904, 2, err);
        if (!*err)
            *err = 7396;
        return;
    }
    // The pole lies on a pole of the face's surface too: that surface has
    // no tangent plane there to cut the pole's fan with. Branches leave
    // only along directions common to both fans; with none the poles only
    // touch (two cones apex to apex), and no branch starts at the tedge.
    const int other_side = pole_side_near(face->srf, pole, tol);
    if (other_side >= 0 && !pole2_branches(own, side - 1, face->srf, other_side))
        return;
    const bool backward = s1 < s0;
    NK_XSS_SEG* segs = nk_xss_pole_segs(own, side - 1, face->srf, uv[0], uv[1], &e);
    if (e) {
        nk_xss_segs_free(&segs);
        *status = 93;
        return;
    }
    const int on[2] = {0, 0};
    const double flip = face->flipnorm ? -1.0 : 1.0;
    for (NK_XSS_SEG* g = segs; g;) {
        NK_XSS_SEG* nx = g->next != segs ? g->next : nullptr;
        const double s = along_u ? g->uvA[0] : g->uvA[1];
        if (g->kind != 1 || g->degen || !(s > lo && s < hi)) {
            g->kind = 2;  // rejected
            g = nx;
            continue;
        }
        // Unlink the node: the point owns it.
        if (g->prev)
            g->prev->next = g->next;
        if (g->next)
            g->next->prev = g->prev;
        if (segs == g)
            segs = nx;
        g->next = g->prev = nullptr;
        const double t = t0 + (t1 - t0) * (s - s0) / (s1 - s0);
        const int mult = g->order > 1 ? 2 : 1;
        int before = (int)(g->side_before * flip) * mult, after = (int)(g->side_after * flip) * mult;
        if (backward)
            std::swap(before, after);
        const int sd[2] = {before, after};
        const bool on_b = p < 3 && bte;
        NK_TEFXV* h = nk_bld_tefxv(nullptr, face, uv, on, sd, on_b ? bte : nullptr,
                                   on_b ? bt : kBig);
        const double uv4[4] = {g->uvA[0], g->uvA[1], kBig, kBig};
        NK_TEFXD* d = h ? nk_bld_tefxd(nullptr, 0, pole, uv4, t, t, kBig, nullptr, h) : nullptr;
        if (!d) {
            nk_free_tefxv(&h);
            nk_xss_seg_free(&g);
            nk_xss_segs_free(&segs);
            free_pts(out);
            *err = 1;
            return;
        }
        h->dist = on_b ? bdist : 1;
        nk_v_copy(g->vecA, h->vec, 3);
        for (int c = 0; c < 3; ++c) {
            d->V[c] = 0;
            d->W[c] = g->dir[c];
            d->W[3 + c] = g->vecA[c];
        }
        d->xseg = g;
        out.push_back(d);
        g = nx;
    }
    nk_xss_segs_free(&segs);
    // In order along the edge; a root on a knot of the side comes from both
    // spans there and is kept once.
    std::sort(out.begin(), out.end(), [](const NK_TEFXD* a, const NK_TEFXD* b) { return a->t < b->t; });
    for (size_t i = 1; i < out.size();)
        if (out[i]->t - out[i - 1]->t <= kKnot * (t1 - t0))
            free_pt(out, i);
        else
            ++i;
}

}  // namespace

int nk_face_face_rel(NK_FACE* faceX, const double* uvX, const double* NX, NK_FACE* faceE,
                     const double* uvE, const double* NE)
{
    if (!faceX || !faceE || !NX || !NE || !faceX->srf || !faceE->srf)
        return 0;
    double d = nk_v_dot(NX, NE, 3);
    if ((faceX->flipnorm != 0) != (faceE->flipnorm != 0))
        d = -d;
    double m = 0;
    const NK_MMBOX* bx = nk_ob_box(faceX);
    const NK_MMBOX* be = nk_ob_box(faceE);
    if (bx && be)
        m = std::min(nk_v_dist_sq(bx->min, bx->max, 3), nk_v_dist_sq(be->min, be->max, 3));
    double X[3];
    nk_v_cross(NX, NE, X);
    // A face without extent has no scale: its normals count as parallel
    // only when they are exactly so.
    const double x2 = nk_v_dot(X, X, 3);
    const bool parallel = m > 0 ? x2 <= 1e-12 / m : x2 == 0.0;
    const int tx = faceX->srf->stype, te = faceE->srf->stype;
    if ((tx == 1 || tx == 21) && (te == 1 || te == 21)) {
        if (parallel && d > nk_tol.cos_ang)
            return 2;
        if (parallel && d < -nk_tol.cos_ang)
            return -2;
        return 0;
    }
    if (!parallel || !uvX || !uvE)
        return 0;
    const int c = d > 0 ? 1 : -1;
    int err = 0;
    const int co = nk_srf_coinc_at(uvX, faceX->srf, uvE, faceE->srf, kDist, &err);
    return !err && co == 1 ? 2 * c : c;
}

void nk_x_te_fac(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err)
{
    nk_x_te_fac_bx(te, face, tol, pts, status, err, nullptr);
}

void nk_x_te_fac_bx(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err,
                    NK_SPANBOX** stree)
{
    int st_dummy = 0, err_dummy = 0;
    if (!status)
        status = &st_dummy;
    if (!err)
        err = &err_dummy;
    if (pts)
        *pts = nullptr;
    *status = 0;
    *err = 0;
    tol = std::max(tol, kDist);
    if (!te || !face || !pts) {
        *status = 1;
        return;
    }
    if (!face->srf || !face->bnd0)
        return;
    NK_TEDGE* holder = curve_holder(te);
    NK_CURVE* crv = holder ? holder->edge : nullptr;
    if (!crv) {
        double pole[3];
        if (nk_q_te_sing(te, 1, pole) > 0) {
            Pts P;
            x_te_fac_sing(pole, te, face, tol, P, status, err);
            if (*err)
                free_pts(P);
            *pts = link_ring(P);
        }
        return;
    }
    double dom[2];
    if (!crv_dom(crv, dom) || crv->dim != 3)
        return;
    const double eps = holder->e_tol + tol;
    Pts P;
    const int fast = seg_pln(te, crv, eps, face, tol, P, status, err);
    if (fast != 0) {
        if (fast < 0 || *err)
            free_pts(P);
        *pts = link_ring(P);
        return;
    }
    NK_XCS_HEADER hdr{};
    hdr.rec = NK_XCS_HEADER_ID;
    hdr.eps = eps;
    hdr.crv = crv;
    hdr.srf = face->srf;
    nk_x_cs_eps_bx(&hdr, err, nullptr, stree);
    bool ok = !*err && hdr.csxd0;
    int has_in = 0;
    if (ok) {
        has_in = xcs_has_in(&hdr);
        nk_xcs_clean(&hdr);
        if (sph_sph_cross(te, crv, face, &hdr))
            has_in = xcs_has_in(&hdr);
        ok = hdr.csxd0 != nullptr;
    }
    if (ok) {
        from_csxd(face, &hdr, P);
        // Overlap pieces only: the points' distances decide the pieces'
        // sides; an edge that only comes near the surface has no points.
        const int side = srf_side(holder, dom, face, P, err);
        if (side < 0 || side == 2)
            ok = false;
        if (ok)
            ok = classify(te, crv, P, false, err) == 0;
        if (ok) {
            snap_ends(te, crv, P);
            merge_pts(P);
            merge_hits(P);
            ok = bnd_status(P, tol) == 0;
        }
        if (ok && has_in)
            ok = overlap_bnd(te, crv, face, tol, P, status, err) == 0;
        if (ok) {
            drop_kind(P, kDropBelow);
            const size_t n = P.size();
            join_closure(te, crv, P, dom);
            const bool closure = P.size() < n;
            touch_points(te, crv, face, dom, tol, P, err);
            band_ends_at_touch(te, face, dom, tol, P);
            ok = !*err;
            if (ok)
                finish_codes(P, dom, closure);
        }
    }
    nk_free_csxd(&hdr.csxd0);
    if (!ok || *err)
        free_pts(P);
    *pts = link_ring(P);
}

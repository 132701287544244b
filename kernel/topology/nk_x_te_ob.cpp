// nk_x_te_ob: every trimmed edge of one object (a face or a shell) against
// every near face of another, gathered in a tedge-face intersection list:
// one entry per tedge, in the order the tedges were first met (walking the
// objects' rings: the same on every run, as an order by address is not),
// its points sorted along the tedge. Also the list's lookups, the snapping
// of points that lie at a vertex of both objects onto the ends of their
// tedges, and the edge-edge crossings that one side alone found dropped
// where its edge passes outside the face.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_face_pt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kKnot = 1e-10;
constexpr double kMerge = 1e-7;  // 1000 times the knot tolerance
constexpr double kDist = 1e-6;
constexpr int kTickOwner = 6188;

// The faces of a face (itself) or of a shell (its ring).
bool faces_of(void* ob, std::vector<NK_FACE*>& out)
{
    const int rec = nk_ob_rec(ob);
    if (rec == NK_FACE_ID) {
        out.push_back((NK_FACE*)ob);
        return true;
    }
    if (rec != NK_SHELL_ID)
        return false;
    NK_FACE* f0 = ((NK_SHELL*)ob)->face0;
    NK_FACE* f = f0;
    for (size_t g = 0; f && g < 10000000; ++g) {
        out.push_back(f);
        f = f->next;
        if (f == f0)
            break;
    }
    return true;
}

NK_FACE* face_of(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

bool crv_dom(NK_CURVE* c, double* dom)
{
    return c && nk_domain(c, dom) == 0;
}

// bt of each face record on a boundary tedge snapped to the nearer end of
// that tedge's edge (a tie goes to the end).
void snap_bt(NK_TEFXV* h)
{
    double dom[2];
    if (!h->bte || !crv_dom(nk_te_edge(h->bte), dom))
        return;
    h->bt = std::fabs(h->bt - dom[0]) >= std::fabs(h->bt - dom[1]) ? dom[1] : dom[0];
}

template <typename Fn>
void each_hit(NK_TEFXD* d, Fn fn)
{
    NK_TEFXV* h = d->hits;
    for (size_t g = 0; h && g < 1000000; ++g) {
        NK_TEFXV* nx = h->next;
        fn(h);
        if (nx == d->hits)
            break;
        h = nx;
    }
}

void append_hits(NK_TEFXD* e, NK_TEFXD* p)
{
    NK_TEFXV* hp = p->hits;
    p->hits = nullptr;
    if (!hp)
        return;
    if (!e->hits) {
        e->hits = hp;
        return;
    }
    NK_TEFXV* ea = e->hits->prev;
    NK_TEFXV* pa = hp->prev;
    ea->next = hp;
    hp->prev = ea;
    pa->next = e->hits;
    e->hits->prev = pa;
}

// The vertex a face record's boundary parameter lies at: true with its
// point when bt is an end of the boundary tedge's edge.
bool bte_vertex(const NK_TEFXV* h, double* V)
{
    double dom[2];
    NK_CURVE* c = h->bte ? nk_te_edge(h->bte) : nullptr;
    return crv_dom(c, dom) && (std::fabs(h->bt - dom[0]) < kKnot || std::fabs(h->bt - dom[1]) < kKnot) &&
           nk_eval_crv_pt(h->bt, c, V) >= 0;
}

// Whether two face records on one edge name points of it within the
// distance tolerance of each other (parameters a little apart).
bool bte_pts_near(const NK_TEFXV* h, const NK_TEFXV* g)
{
    if (std::fabs(g->bt - h->bt) <= kMerge)
        return true;
    NK_CURVE* c = nk_te_edge(h->bte);
    double A[3], B[3];
    return c && nk_eval_crv_pt(h->bt, c, A) >= 0 && nk_eval_crv_pt(g->bt, c, B) >= 0 &&
           nk_q_pt_eq_eps(A, B, kDist, 3);
}

// Whether two points of one tedge are one meeting with the other object's
// boundary: both lie on one of its edges (on one of its tedges, or on
// twins) at the same parameter there, or both at one of its vertices, and
// within the distance tolerance of each other, a little apart along the
// tedge (dt at most; a closed tedge's two ends stay two points). An edge
// passing a hair beside the other's edge or vertex meets the faces there a
// hair apart along itself; those are one vertex, not two.
bool same_edge_point(NK_TEFXD* e, NK_TEFXD* p, double dt)
{
    if (!nk_q_pt_eq_eps(e->P, p->P, kDist, 3) || !(std::fabs(e->t - p->t) <= dt))
        return false;
    bool same = false;
    each_hit(e, [&](NK_TEFXV* h) {
        if (!h->bte || same)
            return;
        double Vh[3];
        const bool hv = bte_vertex(h, Vh);
        each_hit(p, [&](NK_TEFXV* g) {
            if (!g->bte || same)
                return;
            double Vg[3];
            same = ((g->bte == h->bte || g->bte == h->bte->twin) && bte_pts_near(h, g)) ||
                   (hv && bte_vertex(g, Vg) && nk_q_pt_eq_eps(Vh, Vg, kDist, 3));
        });
    });
    return same;
}

// A point within the distance tolerance of an end of the boundary tedge it
// lies on lies at that vertex: its parameter there becomes the end's.
void snap_bt_to_vertex(NK_TEFXD* ring)
{
    NK_TEFXD* p = ring;
    for (size_t g = 0; p && g < 1000000; ++g) {
        each_hit(p, [&](NK_TEFXV* h) {
            double dom[2], V[3];
            NK_CURVE* c = h->bte ? nk_te_edge(h->bte) : nullptr;
            if (!crv_dom(c, dom) || h->bt == dom[0] || h->bt == dom[1])
                return;
            const double end = std::fabs(h->bt - dom[0]) <= std::fabs(h->bt - dom[1]) ? dom[0] : dom[1];
            if (nk_eval_crv_pt(end, c, V) >= 0 && nk_q_pt_eq_eps(V, p->P, kDist, 3))
                h->bt = end;
        });
        p = p->next;
        if (p == ring)
            break;
    }
}

// Unlinks p from its ring; returns the ring's new first when p was first.
NK_TEFXD* unlink_pt(NK_TEFXD* p, NK_TEFXD* first)
{
    NK_TEFXD* nx = p->next != p ? p->next : nullptr;
    p->prev->next = p->next;
    p->next->prev = p->prev;
    p->next = p->prev = p;
    return p == first ? nx : first;
}

void insert_before(NK_TEFXD* p, NK_TEFXD* e)
{
    p->prev = e->prev;
    p->next = e;
    e->prev->next = p;
    e->prev = p;
}

void snap_end(const double* P, NK_TEFXL* other, NK_TEFXV* r, NK_FACE* F)
{
    double s[2];
    if (!r->bte || !crv_dom(nk_te_edge(r->bte), s))
        return;
    if (!(std::fabs(r->bt - s[0]) <= kDist || std::fabs(r->bt - s[1]) <= kDist))
        return;
    NK_TEFX* e = other->first;
    for (size_t g = 0; e && g < 10000000; ++g) {
        double d[2];
        const bool has = crv_dom(nk_te_edge(e->te), d);
        NK_TEFXD* q = e->pts;
        for (size_t k = 0; q && k < 10000000; ++k) {
            if (nk_q_pt_eq_eps(q->P, P, kDist, 3)) {
                if (has)
                    q->t = std::fabs(q->t - d[0]) >= std::fabs(q->t - d[1]) ? d[1] : d[0];
                each_hit(q, [&](NK_TEFXV* h) {
                    if (h->face == F)
                        snap_bt(h);
                });
            }
            q = q->next;
            if (q == e->pts)
                break;
        }
        e = e->next;
        if (e == other->first)
            break;
    }
}

// Whether te's point p meets face h->face on its boundary tedge h->bte at
// an edge-edge crossing that only this side found, and te in fact passes
// outside the face: the boundary tedge's own point there (in other) meets
// te's face inside it, a hair off te, and te's own point at p's parameter
// lies outside the face. Each side decides whether edges passing within
// the distance tolerance of each other meet by a test of its own (a curve
// against the boundary's curves, a parameter point against the face's
// loops); at a distance of the tolerance itself they can disagree, and the
// crossing then becomes two vertices a hair apart, one on te and one
// beside it. Along a closed face's seam the curve cut between the two ran
// the long way round the face: a box side 1e-6 from a cylinder's seam kept
// the whole cylinder band instead of the sliver between them.
bool lone_crossing_outside(NK_TEDGE* te, NK_TEFXD* p, const NK_TEFXV* h, NK_TEFXL* other)
{
    // Ends of te are vertices, snapped by snap_end.
    NK_TEFX* entry = h->bte && nk_te_end_class(p->t, te) == 0 ? nk_tefx_find(h->bte, other) : nullptr;
    NK_TEFXD* q = entry ? entry->pts : nullptr;
    NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
    bool found = false;
    for (size_t g = 0; q && g < 10000000 && !found; ++g) {
        if (nk_q_pt_eq_eps(q->P, p->P, kDist, 3))
            each_hit(q, [&](NK_TEFXV* w) {
                found = found ||
                        (!w->bte && (w->face == face_of(te) || (tw && w->face == face_of(tw))));
            });
        q = q->next;
        if (q == entry->pts)
            break;
    }
    // te's own point against the boundary tedge where it runs in h's loop:
    // the face lies to the left of the loop in its parameters, so
    // N x T (the surface's normal, the loop's direction in space) points
    // into it.
    NK_CURVE* c = nk_te_edge(te);
    NK_FACE* f = h->face;
    double S[3], uv[3] = {0, 0, 0}, duv[3] = {0, 0, 0}, E[3], Su[3], Sv[3], N[3], T[3], In[3], D[3];
    if (!found || !c || !f || !f->srf || nk_eval_crv_pt(p->t, c, S) < 0)
        return false;
    // The boundary's point nearest the record's parameters (on the
    // boundary), its pedge parameter there.
    int status = 0, degen = 0;
    double t = 0, tp = 0, sd = 0;
    NK_TEDGE* b = nullptr;
    nk_face_pt_on_bnd(f, h->uv, kDist, &status, E, &b, &t, &tp, &sd, &degen);
    if ((status != 1 && status != -1) || !b || !b->pedge ||
        nk_eval_crv_d1(tp, b->pedge, uv, duv) < 0 ||
        nk_eval_srf_d1(uv[0], uv[1], f->srf, E, Su, Sv) < 0)
        return false;
    nk_v_cross(Su, Sv, N);
    for (int k = 0; k < 3; ++k)
        T[k] = Su[k] * duv[0] + Sv[k] * duv[1];
    nk_v_cross(N, T, In);
    nk_v_sub(S, E, D, 3);
    const double l = nk_v_len(In, 3);
    return l > 0 && nk_v_dot(D, In, 3) < 0;
}

// Takes the face records of p that lone_crossing_outside finds out of it;
// p itself out of te's entry e when none is left. The point after p, or
// NULL when p was the entry's last.
NK_TEFXD* drop_lone_crossings(NK_TEFX* e, NK_TEFXD* p, NK_TEFXL* other)
{
    std::vector<NK_TEFXV*> lone;
    each_hit(p, [&](NK_TEFXV* r) {
        if (r->bte && lone_crossing_outside(e->te, p, r, other))
            lone.push_back(r);
    });
    for (NK_TEFXV* r : lone) {
        if (p->hits == r)
            p->hits = r->next != r ? r->next : nullptr;
        nk_free_tefxv(&r);
    }
    NK_TEFXD* nx = p->next != e->pts ? p->next : nullptr;
    if (!p->hits) {
        e->pts = unlink_pt(p, e->pts);
        nk_free_tefxd1(&p);
    }
    return nx;
}

}  // namespace

NK_CURVE* nk_te_xedge(int twin_edges, NK_TEDGE* te)
{
    if (!te)
        return nullptr;
    if (te->edge)
        return te->edge;
    NK_TEDGE* tw = te->twin;
    if (twin_edges && tw && tw != te && tw->edge && face_of(tw) != face_of(te))
        return tw->edge;
    return nullptr;
}

NK_TEFX* nk_tefx_entry(NK_TEDGE* te, NK_TEFXL* list)
{
    if (!list)
        return nullptr;
    if (!list->first) {
        list->first = nk_bld_tefx(nullptr, te, nullptr);
        return list->first;
    }
    NK_TEFX* e = list->first;
    for (size_t g = 0; g < 10000000; ++g) {
        if (e->te == te)
            return e;
        e = e->next;
        if (e == list->first)
            break;
    }
    // A new tedge goes at the end of the ring.
    return nk_bld_tefx(list->first, te, nullptr);
}

void nk_tefx_add(NK_TEDGE* te, NK_TEFXD** pts, NK_TEFXL* list, int* err)
{
    if (!pts || !*pts)
        return;
    NK_TEFX* entry = nk_tefx_entry(te, list);
    if (!entry) {
        nk_err_hook(6896, 1, 904, 2, err);
        return;
    }
    if (!entry->pts) {
        entry->pts = *pts;
        *pts = nullptr;
        return;
    }
    NK_TEFXD* N = *pts;
    *pts = nullptr;
    NK_TEFXD* e = entry->pts;
    double ted[2] = {0, 0};
    const double dt = crv_dom(nk_te_edge(te), ted) ? 1e-3 * (ted[1] - ted[0]) : 0;
    for (size_t g = 0; N && g < 10000000; ++g) {
        NK_TEFXD* p = N;
        const bool same = same_edge_point(e, p, dt);
        if (!same && e->t - kMerge > p->t) {
            N = unlink_pt(p, N);
            insert_before(p, e);
            if (e == entry->pts)
                entry->pts = p;
            continue;
        }
        if (same || e->t + kMerge > p->t) {
            // One point: p's face records join e's.
            N = unlink_pt(p, N);
            double dom[2];
            if (p->hits && e->hits && p->hits->bte && e->hits->bte &&
                crv_dom(nk_te_edge(p->hits->bte), dom) &&
                (std::fabs(p->hits->bt - dom[0]) < kKnot || std::fabs(p->hits->bt - dom[1]) < kKnot)) {
                for (int k = 0; k < 3; ++k)
                    e->P[k] = p->P[k], e->V[k] = p->V[k];
                e->t = p->t;
                e->tp = p->tp;
                each_hit(e, [](NK_TEFXV* h) { snap_bt(h); });
            }
            append_hits(e, p);
            nk_free_tefxd1(&p);
            continue;
        }
        if (e->next == entry->pts) {
            // The rest of N after the last point.
            NK_TEFXD* last = e;
            NK_TEFXD* nlast = N->prev;
            NK_TEFXD* first = entry->pts;
            last->next = N;
            N->prev = last;
            nlast->next = first;
            first->prev = nlast;
            N = nullptr;
            break;
        }
        e = e->next;
    }
}

NK_TEFX* nk_tefx_find(NK_TEDGE* te, NK_TEFXL* list)
{
    if (!te || !list || !list->first)
        return nullptr;
    if (!te->edge && te->twin && te->twin != te)
        te = te->twin;
    NK_TEFX* e = list->first;
    for (size_t g = 0; g < 10000000; ++g) {
        if (e->te == te)
            return e;
        e = e->next;
        if (e == list->first)
            break;
    }
    return nullptr;
}

NK_TEFXD* nk_tefx_pt_at(double t, NK_TEFX* entry)
{
    NK_TEFXD* d = entry ? entry->pts : nullptr;
    for (size_t g = 0; d && g < 10000000; ++g) {
        if (std::fabs(d->t - t) <= kKnot)
            return d;
        d = d->next;
        if (d == entry->pts)
            break;
    }
    return nullptr;
}

int nk_crv_end_class(double t, NK_CURVE* crv)
{
    double dom[2];
    if (!crv_dom(crv, dom))
        return 2;
    if (t <= dom[0] + kKnot)
        return -1;
    if (t >= dom[1] - kKnot)
        return 1;
    return 0;
}

int nk_te_end_class(double t, NK_TEDGE* te)
{
    NK_CURVE* c = nk_te_edge(te);
    return nk_crv_end_class(t, c ? c : (te ? te->pedge : nullptr));
}

void nk_tefx_share_ends(NK_TEFXL* listA, NK_TEFXL* listB)
{
    NK_TEFXL* lists[2][2] = {{listA, listB}, {listB, listA}};
    for (auto& pass : lists) {
        NK_TEFXL* mine = pass[0];
        NK_TEFXL* other = pass[1];
        if (!mine || !mine->first)
            return;
        if (!other)
            continue;
        NK_TEFX* e = mine->first;
        for (size_t g = 0; g < 10000000; ++g) {
            double dom[2];
            NK_TEDGE* te = e->te;
            if (te && te->edge && crv_dom(te->edge, dom)) {
                NK_FACE* F = face_of(te);
                NK_TEFXD* p = e->pts;
                for (size_t k = 0; p && k < 10000000; ++k) {
                    if ((std::fabs(p->t - dom[0]) < kKnot || std::fabs(p->t - dom[1]) < kKnot) &&
                        p->hits && p->hits->bte)
                        each_hit(p, [&](NK_TEFXV* r) { snap_end(p->P, other, r, F); });
                    p = drop_lone_crossings(e, p, other);
                }
            }
            e = e->next;
            if (e == mine->first)
                break;
        }
    }
}

void nk_x_te_ob(void* A, void* B, double tol, int twin_edges, NK_TEFXL* list, int* err)
{
    if (!err || *err)
        return;
    const double d = 2 * kDist;
    std::vector<NK_FACE*> fa, fb;
    if (!list || !faces_of(A, fa) || !faces_of(B, fb)) {
        *err = -1;
        return;
    }
    // The faces' boxes, each asked once rather than once for every face of
    // the other object (a plate drilled hole after hole has many faces).
    auto near = [d](const NK_MMBOX* x, const NK_MMBOX* y) {
        return x && y && nk_box_near(x, y, d, 3);
    };
    const NK_MMBOX* boxA = nk_ob_box(A);
    std::vector<const NK_MMBOX*> boxesA;
    for (NK_FACE* f : fb) {
        const NK_MMBOX* fbox = nk_face_box(f);
        if (!near(boxA, fbox))
            continue;
        if (boxesA.empty())
            for (NK_FACE* g : fa)
                boxesA.push_back(nk_face_box(g));
        for (size_t i = 0; i < fa.size(); ++i) {
            NK_FACE* g = fa[i];
            if (!near(boxesA[i], fbox))
                continue;
            std::vector<NK_TEDGE*> tes;
            nk_face_tedges(g, tes);
            for (NK_TEDGE* te : tes) {
                NK_CURVE* c = nk_te_xedge(twin_edges, te);
                bool cand = false;
                if (c) {
                    double t = std::max(te->e_tol, d);
                    if (te->twin && te->twin != te)
                        t = std::max(t, te->twin->e_tol);
                    const NK_MMBOX* cb = nk_crv_box(c);
                    cand = cb && fbox && nk_box_near(cb, fbox, t, 3);
                } else {
                    double P[3];
                    cand = nk_q_te_sing(te, 1, P) > 0 && fbox && nk_box_pt_near(fbox, P, d * d, 3);
                }
                if (!cand)
                    continue;
                if (!nk_tick(kTickOwner)) {
                    *err = 1;
                    return;
                }
                NK_TEFXD* pts = nullptr;
                int status = 0;
                nk_x_te_fac(te, f, tol, &pts, &status, err);
                if (*err) {
                    nk_free_tefxd(&pts);
                    return;
                }
                if (pts) {
                    snap_bt_to_vertex(pts);
                    nk_tefx_add(te, &pts, list, err);
                    nk_free_tefxd(&pts);
                    if (*err)
                        return;
                }
            }
        }
    }
}

// nk_face_cut: a face cut along new trimmed edges lying on it (NK_TEDL
// rings). Each new tedge is inserted into the face of the block that holds
// it: the face splits where the tedge joins existing edges, a hole and a
// new face appear where it closes on itself, two loops become one where it
// connects them, and a slit stays where it ends in the open.
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_face_te.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/intersect/nk_pcrv.h"

#include <cmath>
#include <vector>

namespace {

const double kKnotTol = 1e-10;
const long kRingLimit = 1000000;
// Kinks sharper than this are cut into separate tedges first.
const double kKinkCos = 0.99619469809174553;  // cos 5 degrees

template <typename T>
std::vector<T*> ring_of(T* first)
{
    return nk_rec_ring_vec(first, kRingLimit);
}

std::vector<NK_TEDGE*> face_tedges(NK_FACE* f)
{
    std::vector<NK_TEDGE*> out;
    nk_face_tedges(f, out);
    return out;
}

// The end data of one end of a record.
struct TedlEnd {
    NK_TEDGE** ote;
    double* pe_t;
    double* t;
    double* tw_t;
    double* tw_uv;
};

TedlEnd end_of(NK_TEDL* r, int end)
{
    if (end == 0)
        return {&r->ote0, &r->pe_t0, &r->t0, &r->tw_t0, r->tw_uv0};
    return {&r->ote1, &r->pe_t1, &r->t1, &r->tw_t1, r->tw_uv1};
}

bool in_domain(NK_TEDGE* te, double s)
{
    double d[2];
    return te && te->pedge && nk_crv_domain(te->pedge, d) == 0 && s >= d[0] - kKnotTol &&
           s <= d[1] + kKnotTol;
}

// Ends naming x or its new half nx move to the half whose pedge holds them.
void nk_tedls_ote_upd(NK_TEDL* tedls, NK_TEDGE* x, NK_TEDGE* nx)
{
    for (NK_TEDL* r : ring_of(tedls))
        for (int end = 0; end < 2; ++end) {
            TedlEnd e = end_of(r, end);
            if (*e.ote != x && *e.ote != nx)
                continue;
            if (in_domain(x, *e.pe_t) && !in_domain(nx, *e.pe_t))
                *e.ote = x;
            else if (in_domain(nx, *e.pe_t))
                *e.ote = nx;
        }
}

// Whether uv, a crossing's point on the face of tw, is known and lies on
// that face within tol of the 3-D point P.
bool twin_uv_ok(NK_TEDGE* tw, const double* uv, const double* P, double tol)
{
    NK_FACE* f = tw->owner ? tw->owner->owner : nullptr;
    double S[3];
    if (!f || !f->srf || !std::isfinite(uv[0]) || !std::isfinite(uv[1]) ||
        std::fabs(uv[0]) >= 99999.0 || std::fabs(uv[1]) >= 99999.0 ||
        nk_eval_srf_pt(uv[0], uv[1], f->srf, S) < 0)
        return false;
    return nk_v_dist(S, P, 3) <= tol + nk_tol.dist;
}

// The existing tedge at one end of a record cut there (with its twin): 0
// done or nothing to do, 1 on failure.
int nk_tedl_split_ote(NK_TEDL* tedls, NK_TEDL* rec, int end)
{
    NK_TEDGE* nte = rec->te;
    if (!nte || !nte->edge || !nte->pedge)
        return 1;
    TedlEnd e = end_of(rec, end);
    NK_TEDGE* ote = *e.ote;
    if (!ote)
        return 0;
    double d[2];
    if (!ote->pedge || nk_crv_domain(ote->pedge, d) != 0)
        return 1;
    const double tp = *e.pe_t;
    if (tp <= d[0] + kKnotTol || tp >= d[1] - kKnotTol)
        return 0;
    NK_TEDGE* tw = ote->twin;
    const double t = ote->revedge ? -tp : tp;  // the edge's parameter
    const double t_tw = tw && tw->revedge ? -t : t;
    if (nk_te_split_at(tp, t, t_tw, ote) != 0)
        return 1;
    // The halves meet exactly where the new tedge ends.
    double s = 0.0, uv[2], P[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    if (nk_crv_end_at(nte->pedge, end, &s, uv)) {
        nk_crv_snap_end(ote->pedge, 1, 0.0, uv);
        nk_crv_snap_end(ote->next->pedge, 0, 0.0, uv);
    }
    if (nk_crv_end_at(nte->edge, end, &s, P)) {
        NK_CURVE* a = nk_te_edge(ote);
        NK_CURVE* b = nk_te_edge(ote->next);
        if (a && b) {
            nk_crv_snap_end(a, ote->revedge ? 0 : 1, 0.0, P);
            nk_crv_snap_end(b, ote->revedge ? 1 : 0, 0.0, P);
        }
    }
    // The twin's halves meet where the crossing lies on the twin's face.
    if (tw && tw->prev != tw && twin_uv_ok(tw, e.tw_uv, P, std::fmax(nte->e_tol, ote->e_tol))) {
        nk_crv_snap_end(tw->prev->pedge, 1, 0.0, e.tw_uv);
        nk_crv_snap_end(tw->pedge, 0, 0.0, e.tw_uv);
    }
    nk_tedls_ote_upd(tedls, ote, ote->next);
    if (tw)
        nk_tedls_ote_upd(tedls, tw, tw->prev);
    return 0;
}

// New ends within tol of a vertex of the tedge they cross snap onto it.
int nk_tedls_snap_ote(NK_TEDL* tedls, double tol)
{
    int n = 0;
    for (NK_TEDL* r : ring_of(tedls)) {
        if (!r->te || !r->te->edge || !r->te->pedge)
            continue;
        for (int end = 0; end < 2; ++end) {
            TedlEnd e = end_of(r, end);
            NK_TEDGE* ote = *e.ote;
            NK_CURVE* E = ote ? nk_te_edge(ote) : nullptr;
            double s = 0.0, P[3], A[3], B[3], a0 = 0.0, a1 = 0.0;
            if (!E || !ote->pedge || !nk_crv_end_at(r->te->edge, end, &s, P) ||
                !nk_crv_end_at(E, 0, &a0, A) || !nk_crv_end_at(E, 1, &a1, B))
                continue;
            const double d0 = nk_v_dist(P, A, 3), d1 = nk_v_dist(P, B, 3);
            if (tol <= std::fmin(d0, d1))
                continue;
            const int at_end = d1 <= d0;  // which end of E
            nk_crv_snap_end(r->te->edge, end, 0.0, at_end ? B : A);
            // The pedge end that matches that end of E.
            const int pend = ote->revedge ? 1 - at_end : at_end;
            double pt = 0.0, uv[2];
            if (nk_crv_end_at(ote->pedge, pend, &pt, uv))
                nk_crv_snap_end(r->te->pedge, end, 0.0, uv);
            *e.pe_t = pt;
            *e.t = at_end ? a1 : a0;
            if (NK_TEDGE* tw = ote->twin) {
                double twt = 0.0, twuv[2];
                if (nk_crv_end_at(tw->pedge, tw->revedge ? 1 - at_end : at_end, &twt, twuv)) {
                    *e.tw_t = twt;
                    e.tw_uv[0] = twuv[0];
                    e.tw_uv[1] = twuv[1];
                }
            }
            ++n;
        }
    }
    return n;
}

// The length of a curve estimated by five chords.
double nk_crv_len5(NK_CURVE* crv)
{
    double d[2], P[3], Q[3];
    if (!crv || crv->dim > 3 || nk_crv_domain(crv, d) != 0 || nk_eval_crv_pt(d[0], crv, P) < 0)
        return 0.0;
    double len = 0.0;
    for (int k = 1; k <= 5; ++k) {
        if (nk_eval_crv_pt(d[0] + k * (d[1] - d[0]) / 5.0, crv, Q) < 0)
            return len;
        len += nk_v_dist(P, Q, crv->dim);
        for (int c = 0; c < crv->dim; ++c)
            P[c] = Q[c];
    }
    return len;
}

// One end of a record: the record, which end, its 3-D and pedge points.
struct EndRef {
    NK_TEDL* r;
    int end;
};

bool end_points(const EndRef& x, double* P, double* uv)
{
    double s = 0.0;
    return nk_crv_end_at(x.r->te->edge, x.end, &s, P) &&
           nk_crv_end_at(x.r->te->pedge, x.end, &s, uv);
}

// Every end of the ring's usable records for which keep holds, in ring
// order (a record's start before its end).
template <typename Keep>
std::vector<EndRef> ends_where(NK_TEDL* tedls, Keep keep)
{
    std::vector<EndRef> out;
    for (NK_TEDL* r : ring_of(tedls)) {
        if (!r->te || !r->te->edge || !r->te->pedge || r->te->edge->dim != 3 ||
            r->te->pedge->dim != 2)
            continue;
        for (int end = 0; end < 2; ++end)
            if (keep(r, end))
                out.push_back({r, end});
    }
    return out;
}

// For every pair of the ends (the earlier first) whose 3-D points lie
// nearer than tol: the later end's 3-D edge end moves onto the earlier
// end's point, then fn(earlier, later, the earlier end's pedge point). The
// number of pairs.
template <typename Fn>
int each_near_pair(const std::vector<EndRef>& ends, double tol, Fn fn)
{
    int n = 0;
    for (size_t i = 0; i < ends.size(); ++i)
        for (size_t j = i + 1; j < ends.size(); ++j) {
            double Pi[3], uvi[2], Pj[3], uvj[2];
            if (!end_points(ends[i], Pi, uvi) || !end_points(ends[j], Pj, uvj) ||
                !(nk_v_dist(Pi, Pj, 3) < tol))
                continue;
            nk_crv_snap_end(ends[j].r->te->edge, ends[j].end, 0.0, Pi);
            fn(ends[i], ends[j], uvi);
            ++n;
        }
    return n;
}

// New ends lying in the open near each other meet: the later end moves
// onto the earlier, in space and in the face's parameters. The joining
// distance is at most a third of the shortest new tedge.
int nk_tedls_snap_free(NK_TEDL* tedls, double tol)
{
    double tol2 = tol;
    for (NK_TEDL* r : ring_of(tedls))
        if (r->te && r->te->edge)
            tol2 = std::fmin(tol2, nk_crv_len5(r->te->edge) / 3.0);
    const std::vector<EndRef> ends =
        ends_where(tedls, [](NK_TEDL* r, int end) { return !*end_of(r, end).ote; });
    return each_near_pair(ends, tol2, [](const EndRef&, const EndRef& y, const double* uv) {
        nk_crv_snap_end(y.r->te->pedge, y.end, 0.0, uv);
    });
}

// New ends crossing existing tedges at inner points near each other meet:
// on one tedge they take one crossing; on a tedge and its twin (a seam of
// the face) the later end goes to the twin's side of the seam.
int nk_tedls_snap_shared(NK_TEDL* tedls, double tol)
{
    const std::vector<EndRef> ends = ends_where(tedls, [](NK_TEDL* r, int end) {
        TedlEnd e = end_of(r, end);
        double d[2];
        return *e.ote && (*e.ote)->pedge && nk_crv_domain((*e.ote)->pedge, d) == 0 &&
               *e.pe_t > d[0] + kKnotTol && *e.pe_t < d[1] - kKnotTol;
    });
    return each_near_pair(ends, tol, [](const EndRef& x, const EndRef& y, const double* uvi) {
        TedlEnd a = end_of(x.r, x.end);
        TedlEnd b = end_of(y.r, y.end);
        NK_TEDGE* oa = *a.ote;
        NK_TEDGE* ob = *b.ote;
        if (ob == oa) {
            nk_crv_snap_end(y.r->te->pedge, y.end, 0.0, uvi);
            *b.pe_t = *a.pe_t;
            *b.t = *a.t;
        } else if (ob == oa->twin && ob->pedge) {
            double uv[2] = {uvi[0], uvi[1]};
            NK_MMBOX* ab = oa->pedge->box;
            NK_MMBOX* tb = ob->pedge->box;
            if (oa->gcon != -2 && ab && tb) {
                // The crossed seam's constant coordinate is the twin's.
                const int c = ab->max[1] - ab->min[1] > ab->max[0] - ab->min[0] ? 0 : 1;
                uv[c] = tb->min[c];
            }
            nk_crv_snap_end(y.r->te->pedge, y.end, 0.0, uv);
            a.tw_uv[0] = uv[0];
            a.tw_uv[1] = uv[1];
            double q = *b.pe_t;
            int e = 0;
            if (nk_crv_near_pt(ob->pedge, uv, &q, &e) && !e) {
                *a.tw_t = q;
                *b.pe_t = q;
            }
        }
    });
}

// A straight pedge of several degree-1 spans (a collapsed side whose
// pieces were joined again, with a knot left where they met) made one
// segment from its first to its last point, when every point lies on the
// side (the other coordinate within tol of the first point's) and runs one
// way along it. True when te's pedge is, or now is, one segment.
bool pole_side_segment(NK_TEDGE* te, double tol_u, double tol_v)
{
    NK_CURVE* pc = te->pedge;
    NK_SPLINE* bs = pc->bs0;
    if (bs->m != 1 || bs->rat || !bs->node0 || !bs->noden || !bs->node0->Pw || !bs->noden->Pw)
        return false;
    if (bs->n == 1)
        return bs->node0->next && bs->node0->next->Pw;
    const double* A = bs->node0->Pw;
    const double* B = bs->noden->Pw;
    const int c = std::fabs(B[0] - A[0]) >= std::fabs(B[1] - A[1]) ? 0 : 1;
    const double across = c == 0 ? tol_v : tol_u;
    const double dir = B[c] - A[c];
    double last = A[c];
    for (NK_NODE* p = bs->node0->next; p; p = p->next) {
        if (!p->Pw || std::fabs(p->Pw[1 - c] - A[1 - c]) > across || (p->Pw[c] - last) * dir < 0)
            return false;
        last = p->Pw[c];
        if (p == bs->noden)
            break;
    }
    double d[2];
    if (nk_crv_domain(pc, d) != 0 || !(d[1] > d[0]))
        return false;
    NK_CURVE* line = nk_crv_line_t(d[0], d[1], A, B, 2);
    if (!line)
        return false;
    nk_free_crv(&te->pedge);
    te->pedge = line;
    return true;
}

}  // namespace

// The loops of a face on a surface with a pole: every straight pedge of
// the outer loop without twin or 3-D edge (a collapsed side) runs over the
// values of the coordinate it varies in.
void nk_face_pole_te_reparam(NK_FACE* face)
{
    NK_SURFACE* srf = face->srf;
    if (!srf || (!srf->poleu && !srf->polev) || !face->bnd0 || !srf->node0 || !srf->noden)
        return;
    // The parameter tolerances of the surface's domain, as the test of a
    // collapsed side takes them.
    const double tol_u = 1e-10 * (*srf->noden->u - *srf->node0->u);
    const double tol_v = 1e-10 * (*srf->noden->v - *srf->node0->v);
    for (NK_TEDGE* te : ring_of(face->bnd0->te0)) {
        NK_CURVE* pc = te->pedge;
        if (te->twin || nk_te_edge(te) || !pc || pc->nbs != 1 || pc->dim != 2 || !pc->bs0)
            continue;
        if (!pole_side_segment(te, tol_u, tol_v))
            continue;
        pc = te->pedge;
        const NK_SPLINE* bs = pc->bs0;
        const double* A = bs->node0->Pw;
        const double* B = bs->node0->next->Pw;
        const int c = std::fabs(B[0] - A[0]) >= std::fabs(B[1] - A[1]) ? 0 : 1;
        const double lo = std::fmin(A[c], B[c]), hi = std::fmax(A[c], B[c]);
        if (hi > lo)
            nk_crv_reparam(pc, lo, hi);
    }
}

namespace {

// The face of the block (n faces from face on) that holds a new tedge:
// *found 1 by the inside test, 0 by the nearest tedge end, -1 none.
NK_FACE* nk_faces_find_te(NK_FACE* face, int n, NK_CURVE* pedge, NK_CURVE* edge, int* found)
{
    *found = 1;
    if (n <= 1)
        return face;
    double d[2], uv[2];
    if (!pedge || nk_crv_domain(pedge, d) != 0 ||
        nk_eval_crv_pt(0.625 * d[0] + 0.375 * d[1], pedge, uv) < 0) {
        *found = -1;
        return nullptr;
    }
    const std::vector<NK_FACE*> block = nk_rec_ring_vec(face, (long)n);
    if (NK_FACE* f = nk_faces_at_uv(block, uv))
        return f;
    *found = 0;
    double s = 0.0, P[3];
    if (!nk_crv_end_at(edge, 0, &s, P)) {
        *found = -1;
        return nullptr;
    }
    NK_FACE* best = nullptr;
    double best_d = 0.0;
    for (NK_FACE* f : block)
        for (NK_TEDGE* te : face_tedges(f)) {
            double Q[3];
            if (!te->edge || te->gcon == -2 || !te->owner || te->owner->btype < 0 ||
                !nk_crv_end_at(te->edge, te->revedge ? 0 : 1, &s, Q))
                continue;
            const double dd = nk_v_dist(P, Q, 3);
            if (!best || dd < best_d) {
                best = f;
                best_d = dd;
            }
        }
    if (!best)
        *found = -1;
    return best;
}

// Whether te, arriving where cand ends, lies between cand and its
// successor (in the face's parameter plane).
int nk_te_wedge_ok(NK_TEDGE* cand, NK_TEDGE* te, int end)
{
    if (cand->twin == cand->next && cand->gcon == -2)
        return 1;
    NK_CURVE* c0 = nk_crv_copy(te->pedge, nullptr);
    NK_CURVE* c1 = nk_crv_copy(cand->pedge, nullptr);
    NK_CURVE* c2 = nk_crv_copy(cand->next->pedge, nullptr);
    int ok = 0;
    if (c0 && c1 && c2) {
        nk_crv_add_dim(c0, 0.0);
        nk_crv_add_dim(c1, 0.0);
        nk_crv_add_dim(c2, 0.0);
        double t0 = 0.0, t1 = 0.0, t2 = 0.0;
        nk_crv_end_at(c0, end, &t0, nullptr);
        nk_crv_end_at(c1, 1, &t1, nullptr);
        nk_crv_end_at(c2, 0, &t2, nullptr);
        const double N[3] = {0, 0, 1};
        int tan1 = 0, tan2 = 0, err = 0;
        ok = nk_crv3_between(0, N, end == 1 ? 1 : 0, t0, c0, 0, t1, c1, 0, t2, c2, &tan1, &tan2,
                             &err) == 1;
    }
    nk_free_crv(&c0);
    nk_free_crv(&c1);
    nk_free_crv(&c2);
    return ok;
}

// The existing tedge of the face ending where te's pedge starts (end 0)
// or ends (end 1); among several the wedge test decides when check is on.
NK_TEDGE* nk_face_te_at_pt(int check, NK_FACE* face, NK_TEDGE* te, int end)
{
    return nk_face_te_meeting(check, face, te, end, nk_te_wedge_ok, nullptr);
}

// Exchanges the geometry of two faces: surfaces, loop rings, boxes.
void nk_face_swap_geom(NK_FACE* a, NK_FACE* b)
{
    std::swap(a->srf, b->srf);
    std::swap(a->bnd0, b->bnd0);
    std::swap(a->box, b->box);
    for (NK_BOUNDARY* l : ring_of(a->bnd0))
        l->owner = a;
    for (NK_BOUNDARY* l : ring_of(b->bnd0))
        l->owner = b;
}

// Tedges marked as slit halves in the block, halved.
int nk_faces_slit_count(NK_FACE* face, int n)
{
    int c = 0;
    for (NK_FACE* f : nk_rec_ring_vec(face, (long)n))
        for (NK_TEDGE* te : face_tedges(f))
            if (te->gcon == -2)
                ++c;
    return c / 2;
}

int cut_tedls(NK_FACE* face, double tol, NK_TEDL* tedls, int trim, int* nnew, int* nslit,
              int* err, int* skipped)
{
    int e = 0;
    int* ep = err ? err : &e;
    if (nnew)
        *nnew = 0;
    if (nslit)
        *nslit = 0;
    if (!face || !tedls)
        return -1;
    nk_tedls_snap(tedls, face, tol);
    for (NK_TEDL* r : ring_of(tedls))
        if (nk_tedl_split_ote(tedls, r, 0) != 0 || nk_tedl_split_ote(tedls, r, 1) != 0)
            return -1;
    nk_face_pole_te_reparam(face);
    int n = 0;
    for (NK_TEDL* r : ring_of(tedls)) {
        if (!r->te || !r->te->pedge || !r->te->edge)
            continue;
        int c = -1;
        NK_FACE* f = nk_faces_find_te(face, n + 1, r->te->pedge, r->te->edge, &c);
        if (!f) {
            if (skipped)
                ++*skipped;
            continue;
        }
        NK_CURVE* ec = nk_crv_copy(r->te->edge, nullptr);
        NK_CURVE* pc = nk_crv_copy(r->te->pedge, nullptr);
        NK_TEDGE* copy = ec && pc ? nk_bld_te(nullptr, nullptr, nullptr, ec, r->te->e_tol, 0, -1, 0,
                                              pc, r->te->pe_tol, nullptr)
                                  : nullptr;
        if (!copy) {
            nk_free_crv(&ec);
            nk_free_crv(&pc);
            *ep = 1;
            return -1;
        }
        int me = 0;
        nk_xss_split_bs(copy, copy, f->srf, &me);
        if (me) {
            nk_free_te(&copy);
            *ep = me;
            return -2;
        }
        NK_BOUNDARY* F = nk_bld_bnd(nullptr, nullptr, nullptr, -1, copy);
        if (!F) {
            nk_free_te(&copy);
            *ep = 1;
            return -1;
        }
        nk_set_bnd_box(F);
        double s = 0.0, Ps[3], Pe[3];
        NK_TEDGE* last = copy->prev;
        if (nk_crv_end_at(copy->edge, 0, &s, Ps) && nk_crv_end_at(last->edge, 1, &s, Pe) &&
            nk_v_dist(Ps, Pe, 3) <= nk_tol.dist) {
            const int o = nk_bnd_orient(F);
            F->btype = o == 1 ? 0 : o == -1 ? 1 : (nk_q_sh_outer(F) == 1 ? 1 : 0);
        }
        NK_BOUNDARY* R = nk_bnd_rev_copy(F);
        if (!R) {
            nk_free_bnd(&F);
            *ep = 1;
            return -1;
        }
        NK_TEDGE* teB = nk_face_te_at_pt(c == 1, f, copy, 0);
        NK_TEDGE* teA = nk_face_te_at_pt(c == 1, f, last, 1);
        const int before = n;
        int pe = 0;
        if (!teA && !teB) {
            if (F->btype == 1) {
                nk_face_hole_trim(f, F, R, trim, &pe);
                ++n;
                F = R = nullptr;
            } else if (F->btype == 0) {
                nk_face_hole_trim(f, R, F, trim, &pe);
                ++n;
                F = R = nullptr;
            } else {
                nk_face_add_slit(f, F, R);
                F = nullptr;
            }
        } else if (teA && teB) {
            if (teA->owner == teB->owner) {
                if (nk_face_slice_trim(0, R, F, teA, teB, trim, &pe))
                    ++n;
            } else {
                nk_bnd_join_chain(F, R, teB, teA);
            }
        } else {
            NK_BOUNDARY* A = teB ? F : R;
            NK_BOUNDARY* B = teB ? R : F;
            NK_TEDGE* at = nk_face_te_at_pt(1, f, A->te0, 0);
            if (at) {
                nk_bnd_add_spur(A, B, at);
            } else {
                nk_face_add_slit(f, F, R);
                F = nullptr;
            }
        }
        nk_free_bnd(&F);
        nk_free_bnd(&R);
        if (n > before) {
            // The face found keeps the side of the cut that holds the copy.
            NK_FACE* g = f->next;
            for (int k = 0; k < n - before && g && g != f; ++k, g = g->next)
                if (copy->owner && copy->owner->owner == g) {
                    nk_face_swap_geom(f, g);
                    break;
                }
        }
        if (pe) {
            *ep = pe;
            break;
        }
    }
    const int ns = nk_faces_slit_count(face, n + 1);
    if (nnew)
        *nnew = n;
    if (nslit)
        *nslit = ns;
    return n == 0 && ns == 0 ? -1 : n;
}

// One spline of a curve as a curve of its own.
NK_CURVE* spline_crv(NK_CURVE* crv, int i)
{
    NK_SPLINE* bs = crv->bs0;
    for (int k = 0; k < i && bs; ++k)
        bs = bs->next;
    NK_SPLINE* c = bs ? nk_bs_copy(bs, nullptr, nullptr) : nullptr;
    return c ? nk_bs_to_crv(c) : nullptr;
}

} // namespace

int nk_tedls_snap(NK_TEDL* tedls, NK_FACE* face, double tol)
{
    (void)face;
    if (!tedls)
        return 0;
    return nk_tedls_snap_ote(tedls, tol) + nk_tedls_snap_free(tedls, tol) +
           nk_tedls_snap_shared(tedls, tol);
}

int nk_crv_smooth_at(NK_CURVE* crv3d, NK_CURVE* pcrv, NK_SURFACE* srf, double cos_tol, double t)
{
    double R[3] = {}, L[3] = {};
    if (crv3d) {
        const int a = nk_tan1(t, crv3d, R);
        if (a < 0)
            return 0;
        if (nk_tan1_l(t, crv3d, L) < 0)
            return 0;
    } else {
        double P[2], DR[2] = {}, DL[2] = {};
        double* dr[2] = {P, DR};
        double* dl[2] = {P, DL};
        if (nk_eval1(t, pcrv, 1, 1, dr) < 0 || nk_eval1(t, pcrv, -1, 1, dl) < 0)
            return 0;
        double S[3], Su[3], Sv[3];
        if (!srf || nk_eval_srf_d1(P[0], P[1], srf, S, Su, Sv) < 0)
            return 0;
        for (int c = 0; c < 3; ++c) {
            R[c] = Su[c] * DR[0] + Sv[c] * DR[1];
            L[c] = Su[c] * DL[0] + Sv[c] * DL[1];
        }
        const double lr = nk_v_len(R, 3), ll = nk_v_len(L, 3);
        if (lr < nk_tol.eps10 || ll < nk_tol.eps10)
            return 0;
        for (int c = 0; c < 3; ++c) {
            R[c] /= lr;
            L[c] /= ll;
        }
    }
    return nk_v_dot(R, L, 3) >= cos_tol;
}

int nk_crv_find_kink(NK_CURVE* crv3d, NK_CURVE* pcrv, NK_SURFACE* srf, double cos_tol, double* t)
{
    NK_CURVE* c = crv3d ? crv3d : pcrv;
    if (!c || !c->bs0)
        return 0;
    const std::vector<NK_SPLINE*> splines = ring_of(c->bs0);
    for (size_t i = 0; i < splines.size(); ++i) {
        NK_SPLINE* bs = splines[i];
        double prev = 0.0;
        bool have = false;
        for (NK_NODE* n = bs->node0; n; n = n->next) {
            const double k = *n->t;
            const bool is_last = n == bs->noden;
            if (have && k > prev + kKnotTol && (!is_last || i + 1 < splines.size()) &&
                !nk_crv_smooth_at(crv3d, pcrv, srf, cos_tol, k)) {
                *t = k;
                return 1;
            }
            prev = k;
            have = true;
            if (is_last)
                break;
        }
    }
    return 0;
}

int nk_pcrv_split_at_3d(NK_FACE* face, NK_CURVE* crv3d, double t, NK_CURVE** before, NK_CURVE* pcrv)
{
    *before = nullptr;
    double q = t, d[2];
    if (!pcrv || nk_crv_domain(pcrv, d) != 0)
        return 0;
    if (crv3d) {
        double P[3], uv[2];
        int e = 0;
        if (nk_eval_crv_pt(t, crv3d, P) < 0 || !nk_srf_pt_global(face->srf, P, uv, &e) || e ||
            nk_crv_pt_param(pcrv, uv, 0, &q) != 0)
            return 0;
    }
    NK_CURVE* b = (NK_CURVE*)nk_split1(pcrv, q);
    if (!b || b == pcrv)
        return 0;
    nk_crv_reparam(b, d[0], q);
    nk_crv_reparam(pcrv, q, d[1]);
    *before = b;
    return 1;
}

void nk_crv_face_tedls_g1(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                          NK_TEDL** list, int* err)
{
    while (pcrv && pcrv->dim > 2)
        nk_crv_del_dim(pcrv, pcrv->dim - 1);
    double t = 0.0;
    if (!nk_crv_find_kink(crv3d, pcrv, face->srf, kKinkCos, &t)) {
        int e = 0;
        nk_tedls_append(list, nk_crv_face_tedls(face, pcrv, crv3d, tol, flag, &e));
        return;
    }
    NK_CURVE* pb = nullptr;
    NK_CURVE* eb = nullptr;
    if (pcrv && !nk_pcrv_split_at_3d(face, crv3d, t, &pb, pcrv)) {
        *err = 1;
        return;
    }
    if (crv3d) {
        eb = (NK_CURVE*)nk_split1(crv3d, t);
        if (!eb || eb == crv3d) {
            nk_free_crv(&pb);
            *err = 1;
            return;
        }
    }
    nk_crv_face_tedls_g1(face, pb, eb, tol, flag, list, err);
    if (!*err)
        nk_crv_face_tedls_g1(face, pcrv, crv3d, tol, flag, list, err);
    nk_free_crv(&pb);
    nk_free_crv(&eb);
}

int nk_face_cut_tedls_trim(NK_FACE* face, double tol, NK_TEDL* tedls, int trim, int* nnew,
                           int* nslit, int* err)
{
    return cut_tedls(face, tol, tedls, trim, nnew, nslit, err, nullptr);
}

int nk_face_cut_tedls(NK_FACE* face, double tol, NK_TEDL* tedls, int* nnew, int* nslit, int* err)
{
    return cut_tedls(face, tol, tedls, 1, nnew, nslit, err, nullptr);
}

int nk_face_cut_crvs_trim(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, int trim, double tol,
                          int flag, int* nnew, int* nslit, int* err)
{
    if (nnew)
        *nnew = 0;
    if (nslit)
        *nslit = 0;
    if (!face || (!crv3d && !pcrv))
        return -1;
    const bool apart = (crv3d && crv3d->form == -1) || (pcrv && pcrv->form == -1);
    if (apart && crv3d && pcrv && crv3d->nbs != pcrv->nbs)
        return -1;
    NK_TEDL* list = nullptr;
    int e = 0;
    const int count = apart ? (crv3d ? crv3d->nbs : pcrv->nbs) : 1;
    for (int i = 0; i < count && !e; ++i) {
        NK_CURVE* c3 = crv3d ? (apart ? spline_crv(crv3d, i) : nk_crv_copy(crv3d, nullptr)) : nullptr;
        NK_CURVE* c2 = pcrv ? (apart ? spline_crv(pcrv, i) : nk_crv_copy(pcrv, nullptr)) : nullptr;
        nk_crv_face_tedls_g1(face, c2, c3, tol, flag, &list, &e);
        nk_free_crv(&c3);
        nk_free_crv(&c2);
    }
    if (!list) {
        if (err && e)
            *err = e;
        return -1;
    }
    const int rc = nk_face_cut_tedls_trim(face, tol, list, trim, nnew, nslit, err);
    nk_free_tedls(&list);
    return rc;
}

int nk_face_cut_crvs(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, double tol, int flag,
                     int* nnew, int* nslit, int* err)
{
    return nk_face_cut_crvs_trim(face, crv3d, pcrv, 1, tol, flag, nnew, nslit, err);
}

int nk_face_slice_tedls(NK_FACE* faces, double tol, double tol2, NK_TEDL* tedls, int* n,
                        int* unresolved, int* err)
{
    (void)tol2;
    if (n)
        *n = 0;
    if (unresolved)
        *unresolved = 0;
    if (!faces || !tedls)
        return -1;
    const std::vector<NK_FACE*> ring = ring_of(faces);
    const std::vector<NK_TEDL*> recs = ring_of(tedls);
    // Each record goes to the face of the ring whose loops hold it.
    std::vector<std::vector<NK_TEDL*>> per(ring.size());
    int lost = 0;
    for (NK_TEDL* r : recs) {
        int c = -1;
        NK_FACE* f = ring.size() == 1 ? ring[0]
                                      : (r->te ? nk_faces_find_te(faces, (int)ring.size(),
                                                                  r->te->pedge, r->te->edge, &c)
                                               : nullptr);
        size_t k = 0;
        while (f && k < ring.size() && ring[k] != f)
            ++k;
        if (!f || k == ring.size())
            ++lost;
        else
            per[k].push_back(r);
    }
    int total = 0, e = 0;
    for (size_t k = 0; k < ring.size() && !e; ++k) {
        if (per[k].empty())
            continue;
        // A temporary ring of the face's records: their end data are
        // rewritten in place, their tedges borrowed.
        std::vector<NK_TEDL> tmp(per[k].size());
        for (size_t i = 0; i < per[k].size(); ++i) {
            tmp[i] = *per[k][i];
            tmp[i].next = &tmp[(i + 1) % tmp.size()];
            tmp[i].prev = &tmp[(i + tmp.size() - 1) % tmp.size()];
        }
        int nnew = 0, nslit = 0, skipped = 0;
        cut_tedls(ring[k], tol, &tmp[0], 1, &nnew, &nslit, &e, &skipped);
        total += nnew;
        lost += skipped;
        for (size_t i = 0; i < per[k].size(); ++i) {
            NK_TEDL* r = per[k][i];
            NK_TEDL* next = r->next;
            NK_TEDL* prev = r->prev;
            *r = tmp[i];
            r->next = next;
            r->prev = prev;
        }
    }
    if (n)
        *n = total;
    if (unresolved)
        *unresolved = lost;
    if (err && e)
        *err = e;
    return e ? -1 : 0;
}

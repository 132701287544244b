// nk_ff_tedls: new tedges on two faces at once. One intersection curve of
// two faces becomes two parallel rings of new tedges, each cut at the
// boundary crossings of both faces and kept only where the curve lies
// inside both; and the pieces of one face's boundary edges that lie on the
// other face's surface become new tedges of that face.
#include "kernel/objects/nk_o_recring.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/topology/nk_topology.h"
#include "src/nk/nk_fit_edge.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <vector>

namespace {

const long kRingLimit = 1000000;
const double kUnset = 99999.0;

// |C'(t)| of the 3-D curve; 0 when it cannot be evaluated.
double speed_at(NK_CURVE* crv, double t)
{
    double P[3], T[3];
    if (!crv || nk_eval_crv_pt_tan(t, crv, P, T) < 0)
        return 0.0;
    return std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
}

// The interval code of the ring at the 3-D parameter t: the after-code of
// the last event at or before t (the first event's for t before it).
int code_at(const std::vector<NK_CFXD*>& ev, double t)
{
    int code = ev.empty() ? -1 : ev.front()->to;
    for (size_t i = 0; i + 1 < ev.size(); ++i)
        if (ev[i]->t <= t)
            code = ev[i]->to;
    return code;
}

// Combines the codes of a piece on its own face (mine) and on the other
// face: inside both, or inside mine and along the other's boundary, makes
// a tedge (1); along my boundary and not outside the other makes none (0);
// anything outside either face is -1.
int combine(int mine, int other)
{
    if (mine == -1 || other == -1)
        return -1;
    if (mine == 1 && (other == 1 || other == 0))
        return 1;
    if (mine == 0)
        return 0;
    return -1;
}

// Adds to ring X a copy of every event of ring Y that no event of X
// stands for (within half the tolerance along the 3-D curve), then gives
// every interval of X the combined code of both faces.
void merge_into(NK_CFXD** X, const std::vector<NK_CFXD*>& own, const std::vector<NK_CFXD*>& other,
                NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol)
{
    for (size_t i = 0; i < other.size(); ++i) {
        NK_CFXD* r = other[i];
        const double sp = speed_at(crv3d, r->t);
        const double delta = sp < nk_tol.sqrt_eps * tol / 2 ? tol / 2 : (tol / 2) / sp;
        bool matched = false;
        for (NK_CFXD* s : own)
            if (std::fabs(s->t - r->t) <= delta) {
                matched = true;
                break;
            }
        if (matched)
            continue;
        NK_CFXD* c = nk_event_to_face(r, pcrv, crv3d, face);
        if (!c)
            continue;
        // Inserted before the first event lying after it along the curve.
        NK_CFXD* head = *X;
        NK_CFXD* at = head;
        long k = 0;
        while (at->t <= c->t && k < kRingLimit) {
            at = at->next;
            ++k;
            if (at == head)
                break;
        }
        c->next = at;
        c->prev = at->prev;
        at->prev->next = c;
        at->prev = c;
        if (at == head && c->t < head->t)
            *X = c;
    }
    // The codes of every interval from both faces' own classifications,
    // taken at its middle.
    const std::vector<NK_CFXD*> ev = nk_rec_ring_vec(*X, kRingLimit);
    for (size_t i = 0; i + 1 < ev.size(); ++i) {
        const double tm = 0.5 * (ev[i]->t + ev[i + 1]->t);
        ev[i]->to = combine(code_at(own, tm), code_at(other, tm));
        ev[i + 1]->from = ev[i]->to;
    }
}

// Appends crv at the end of the list's NULL-ended chain (the list made on
// first use): false without memory, crv then not taken.
bool crvl_push(NK_CRVS_LIST** l, NK_CURVE* crv)
{
    if (!*l)
        *l = nk_bld_crvl(nullptr);
    if (!*l)
        return false;
    NK_CRVS* tail = (*l)->crvs0;
    for (long k = 0; tail && tail->next && k < kRingLimit; ++k)
        tail = tail->next;
    NK_CRVS* c = nk_bld_crvs(nullptr, tail, crv);
    if (!c)
        return false;
    if (!tail)
        (*l)->crvs0 = c;
    ++(*l)->n;
    return true;
}

bool listed(NK_CRVS_LIST* l, NK_CURVE* crv)
{
    for (NK_CRVS* c = l ? l->crvs0 : nullptr; c; c = c->next)
        if (c->crv == crv)
            return true;
    return false;
}

}  // namespace

void nk_tedls_append(NK_TEDL** ring, NK_TEDL* more)
{
    if (!ring || !more)
        return;
    if (!*ring) {
        *ring = more;
        return;
    }
    NK_TEDL* a_last = (*ring)->prev;
    NK_TEDL* b_last = more->prev;
    a_last->next = more;
    more->prev = a_last;
    b_last->next = *ring;
    (*ring)->prev = b_last;
}

NK_CFXD* nk_event_to_face(NK_CFXD* ev, NK_CURVE* pcrv, NK_CURVE* crv3d, NK_FACE* face)
{
    (void)crv3d;
    if (!ev || !pcrv || !face || !face->srf)
        return nullptr;
    double uv[2] = {0, 0};
    int e = 0;
    if (!nk_srf_pt_global(face->srf, ev->P, uv, &e) || e)
        return nullptr;
    double tp = ev->t;
    const double UV[3] = {uv[0], uv[1], 0};
    if (nk_crv_pt_param(pcrv, UV, 12, &tp) != 0)
        return nullptr;
    NK_CFXD* ring = nullptr;
    return nk_cfxd_new(&ring, face, nullptr, ev->t, ev->P, tp, uv, 0.0, nullptr, 0.0, nullptr,
                       0.0, nullptr, 0.0, 0.0, ev->from, ev->to, ev->src);
}

void nk_ff_events_merge(NK_CFXD** evA, NK_CFXD** evB, NK_FACE* fA, NK_FACE* fB, NK_CURVE* pcA,
                        NK_CURVE* pcB, NK_CURVE* crv3d, double tol)
{
    if (!evA || !evB || !*evA || !*evB)
        return;
    // Both rings' own codes are read before either changes.
    std::vector<NK_CFXD> copyA, copyB;
    for (NK_CFXD* r : nk_rec_ring_vec(*evA, kRingLimit))
        copyA.push_back(*r);
    for (NK_CFXD* r : nk_rec_ring_vec(*evB, kRingLimit))
        copyB.push_back(*r);
    std::vector<NK_CFXD*> pa, pb;
    for (NK_CFXD& r : copyA)
        pa.push_back(&r);
    for (NK_CFXD& r : copyB)
        pb.push_back(&r);
    merge_into(evA, pa, pb, fA, pcA, crv3d, tol);
    merge_into(evB, pb, pa, fB, pcB, crv3d, tol);
}

NK_TEDL* nk_ff_crv_tedls(NK_FACE* fA, NK_FACE* fB, NK_CURVE* crv3d, NK_CURVE* pcA, NK_CURVE* pcB,
                         double tol, NK_TEDL** ringA, NK_TEDL** ringB, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (ringA)
        *ringA = nullptr;
    if (ringB)
        *ringB = nullptr;
    if (!fA || !fB || !fA->srf || !fB->srf || !crv3d || !pcA || !pcB || !ringA || !ringB) {
        *ep = 1;
        return nullptr;
    }
    const double h = tol / 2;
    NK_CFXD* evA = nk_pcrv_face_events(fA, pcA, crv3d, h);
    NK_CFXD* evB = nk_pcrv_face_events(fB, pcB, crv3d, h);
    nk_ff_events_merge(&evA, &evB, fA, fB, pcA, pcB, crv3d, tol);
    // The pieces are cut from copies; the caller's curves stay whole.
    NK_CURVE* c3 = nk_crv_copy(crv3d, nullptr);
    NK_CURVE* ca = nk_crv_copy(pcA, nullptr);
    NK_CURVE* cb = nk_crv_copy(pcB, nullptr);
    int ea = 0, eb = 0;
    if (evA && c3 && ca)
        *ringA = nk_events_tedls(evA, fA, ca, c3, h, 1, &ea);
    if (evB && c3 && cb)
        *ringB = nk_events_tedls(evB, fB, cb, c3, h, 1, &eb);
    if (ea || eb || !c3 || !ca || !cb)
        *ep = 1;
    nk_free_crv(&c3);
    nk_free_crv(&ca);
    nk_free_crv(&cb);
    nk_cfxd_free_ring(&evA);
    nk_cfxd_free_ring(&evB);
    return *ringB;
}

int nk_crv_srf_overlaps(NK_CURVE* crv, NK_SURFACE* srf, double tol, NK_CRVS_LIST** l3d,
                        NK_CRVS_LIST** lp)
{
    tol = std::fmax(tol, 1e-6);
    if (!crv || !srf || !l3d || !lp)
        return -1;
    NK_XCS_HEADER* x = nk_bld_xcs_header(crv, srf, tol, nullptr);
    if (!x)
        return -2;
    int err = 0;
    nk_x_cs_eps(x, &err);
    if (err) {
        x->crv = nullptr;
        x->srf = nullptr;
        nk_free((void**)&x);
        return -2;
    }
    int count = 0;
    if (x->csxd0)
        nk_xcs_clean(x);
    const std::vector<NK_CSXD*> recs = nk_rec_ring_vec(x->csxd0, kRingLimit);
    bool any_within = false;
    for (NK_CSXD* r : recs)
        any_within |= r->to == 0;
    if (recs.size() >= 2 && any_within) {
        NK_CURVE* copy = nk_crv_copy(crv, nullptr);
        size_t i = 0;
        while (copy && i + 1 < recs.size()) {
            // The next record from which the curve stays on the surface.
            while (i + 1 < recs.size() && recs[i]->to != 0)
                ++i;
            if (i + 1 >= recs.size())
                break;
            // Records bunched together at the start count as one.
            while (i + 2 < recs.size()) {
                const double sp = speed_at(crv, recs[i]->t);
                const double near = sp < 10 * nk_tol.eps ? nk_tol.sqrt_eps : 10 * 1e-6 / sp;
                if (recs[i + 1]->t - recs[i]->t > near)
                    break;
                ++i;
            }
            NK_CSXD* s = recs[i];
            NK_CSXD* f = recs[i + 1];
            const double sp = speed_at(crv, f->t);
            const double least = sp < 10 * nk_tol.eps ? tol : tol / sp;
            if (f->from == 0 && f->t - s->t >= least) {
                NK_CURVE* piece = nk_crv_sub(copy, s->t, f->t);
                NK_SPLINE* bs = nullptr;
                if (piece)
                    nk_fit_pedge(srf, piece, s->t, s->uv, nullptr, f->t, f->uv, nullptr, tol, 8,
                                 &bs);
                NK_CURVE* pc = bs ? nk_bs_to_crv(bs) : nullptr;
                if (piece && pc && crvl_push(l3d, piece) && crvl_push(lp, pc)) {
                    ++count;
                } else {
                    // A piece whose curve did not reach its list is freed
                    // here; one that did goes with the list.
                    if (!listed(*l3d, piece))
                        nk_free_crv(&piece);
                    nk_free_crv(&pc);
                }
            }
            ++i;
        }
        nk_free_crv(&copy);
    }
    x->crv = nullptr;
    x->srf = nullptr;
    nk_free((void**)&x);
    return count;
}

NK_TEDL* nk_ff_edge_overlaps(NK_FACE* fA, NK_FACE* fB, double tol, int* flag)
{
    int f0 = 0;
    int* fp = flag ? flag : &f0;
    if (!fA || !fB || !fA->srf)
        return nullptr;
    NK_TEDL* out = nullptr;
    NK_BOUNDARY* b = fB->bnd0;
    for (long i = 0; b && i < kRingLimit; ++i) {
        NK_TEDGE* te = b->te0;
        for (long j = 0; te && j < kRingLimit; ++j) {
            if (te->edge) {
                NK_CRVS_LIST* l3d = nullptr;
                NK_CRVS_LIST* lp = nullptr;
                const int n = nk_crv_srf_overlaps(te->edge, fA->srf, tol, &l3d, &lp);
                if (n != 0)
                    *fp = 1;
                NK_CRVS* c = l3d ? l3d->crvs0 : nullptr;
                NK_CRVS* p = lp ? lp->crvs0 : nullptr;
                for (int k = 0; k < n && c && p; ++k, c = c->next, p = p->next) {
                    int e = 0;
                    // The pieces are copied by the builder, never consumed.
                    nk_tedls_append(&out, nk_crv_face_tedls(fA, (NK_CURVE*)p->crv,
                                                            (NK_CURVE*)c->crv, tol, 1, &e));
                    if (e)
                        *fp = 1;
                }
                nk_free_crvl(&l3d);
                nk_free_crvl(&lp);
            }
            te = te->next;
            if (te == b->te0)
                break;
        }
        b = b->next;
        if (b == fB->bnd0)
            break;
    }
    return out;
}

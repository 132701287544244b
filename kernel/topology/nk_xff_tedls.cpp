// nk_xff_tedls: the NK_TEDL record, one new trimmed edge of a face-face
// intersection kept in a ring per face, its builder and its freers, and the
// rings made from the branches of a surface-surface intersection.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topology.h"

#include <algorithm>
#include <utility>

NK_TEDL* nk_bld_tedl(NK_TEDL* next, NK_TEDL* prev, int V_id0, int V_id1, NK_TEDGE* te,
                     int ff_tan0, int ff_tan1, int lhs, int rhs)
{
    // One given neighbour stands for both: right for a ring of one.
    if (next && !prev)
        prev = next;
    else if (prev && !next)
        next = prev;
    NK_TEDL* r = (NK_TEDL*)nk_mem_alloc(sizeof(NK_TEDL));
    if (!r)
        return nullptr;
    *r = NK_TEDL{};
    r->V_id0 = V_id0;
    r->V_id1 = V_id1;
    r->te = te;
    r->ff_tan0 = ff_tan0;
    r->ff_tan1 = ff_tan1;
    r->lhs = lhs;
    r->rhs = rhs;
    if (!next) {
        r->next = r->prev = r;
        return r;
    }
    r->next = next;
    r->prev = prev;
    next->prev = r;
    prev->next = r;
    return r;
}

int nk_free_tedl(NK_TEDL** tedl)
{
    if (!tedl || !*tedl)
        return 0;
    NK_TEDL* r = *tedl;
    if (r->next && r->next != r)
        r->next->prev = r->prev;
    if (r->prev && r->prev != r)
        r->prev->next = r->next;
    nk_free_te(&r->te);
    nk_mem_free((void**)tedl, sizeof(NK_TEDL));
    return 0;
}

void nk_free_tedls(NK_TEDL** ring)
{
    if (!ring || !*ring)
        return;
    // Open the ring first, then free along the chain.
    NK_TEDL* r = *ring;
    if (r->prev)
        r->prev->next = nullptr;
    while (r) {
        NK_TEDL* next = r->next;
        r->prev = nullptr;
        r->next = nullptr;
        nk_free_tedl(&r);
        r = next;
    }
}

namespace {

// The curve runs the other way over its own domain.
void crv_turn(NK_CURVE* c)
{
    if (!c)
        return;
    nk_crv_rev(c);
    nk_crv_flip_domain(c);
}

}  // namespace

void nk_tedls_rev(NK_TEDL* ringA, NK_TEDL* ringB)
{
    if (!ringA || !ringB)
        return;
    NK_TEDL* a = ringA;
    NK_TEDL* b = ringB;
    do {
        NK_TEDGE* ta = a->te;
        NK_TEDGE* tb = b->te;
        crv_turn(ta && ta->edge ? ta->edge : tb ? tb->edge : nullptr);
        if (ta)
            crv_turn(ta->pedge);
        if (tb)
            crv_turn(tb->pedge);
        std::swap(a->V_id0, a->V_id1);
        std::swap(a->ff_tan0, a->ff_tan1);
        b->V_id0 = a->V_id0;
        b->V_id1 = a->V_id1;
        b->ff_tan0 = a->ff_tan0;
        b->ff_tan1 = a->ff_tan1;
        a = a->next;
        b = b->next;
    } while (a && b && a != ringA && b != ringB);
}

namespace {

// The vertex id an end point of a branch carries: the crossing record's id
// where the branch was cut at a face boundary, else none.
int end_vid(const NK_XSS_PT* p)
{
    return p && (p->code == 3 || p->code == -3) && p->tag > 0 ? p->tag : 0;
}

// The tangency code of an end: 2 or -2 on a side of a surface's domain,
// 0 for a traced point.
int end_tan(const NK_XSS_PT* p)
{
    return p && (p->code == 2 || p->code == -2) ? p->code : 0;
}

// The surfaces' periodic directions seen as closed for the work; restore()
// puts the old forms back.
struct Forms {
    NK_SURFACE* srf[2];
    int fu[2], fv[2];
    Forms(NK_SURFACE* a, NK_SURFACE* b) : srf{a, b}, fu{0, 0}, fv{0, 0}
    {
        for (int k = 0; k < 2; ++k) {
            if (!srf[k])
                continue;
            fu[k] = srf[k]->formu;
            fv[k] = srf[k]->formv;
            if (srf[k]->formu == 2)
                srf[k]->formu = 1;
            if (srf[k]->formv == 2)
                srf[k]->formv = 1;
        }
    }
    void restore()
    {
        for (int k = 0; k < 2; ++k)
            if (srf[k]) {
                srf[k]->formu = fu[k];
                srf[k]->formv = fv[k];
            }
    }
};

// Appends a record (a ring of one) at the end of a ring.
void ring_append(NK_TEDL** ring, NK_TEDL* r)
{
    if (!*ring) {
        *ring = r;
        return;
    }
    NK_TEDL* last = (*ring)->prev;
    last->next = r;
    r->prev = last;
    r->next = *ring;
    (*ring)->prev = r;
}

// One branch as a pair of twin tedges, the face-A one owning the fitted
// 3-D edge, each in a new record (a ring of one): 1, 0 with both NULL for a
// branch of fewer than two points or a failed fit (*err -1 on a stop).
int nk_pseg_tedls(NK_FACE* fA, NK_FACE* fB, NK_XSS_PSEG* pseg, double ftol, NK_TEDL** tedlA,
                  NK_TEDL** tedlB, int* err)
{
    *tedlA = *tedlB = nullptr;
    NK_XSS_PT* first = pseg ? pseg->pt0 : nullptr;
    NK_XSS_PT* last = pseg ? pseg->pt1 : nullptr;
    if (!first || !last || first == last || !fA->srf || !fB->srf)
        return 0;
    // The marched chain is fitted step by step in one run: a 3-D curve and
    // a parameter curve on each surface.
    double uvA[2], PA[3], SuA[3], SvA[3], NA[3], uvB[2], PB[3], SuB[3], SvB[3], NB[3];
    NK_SRFD recA = {}, recB = {};
    nk_srfd_bind(fA->srf, uvA, PA, SuA, SvA, NA, nullptr, nullptr, &recA);
    nk_srfd_bind(fB->srf, uvB, PB, SuB, SvB, NB, nullptr, nullptr, &recB);
    NK_CURVE *crv = nullptr, *pa = nullptr, *pb = nullptr;
    double eC = 0, eA = 0, eB = 0;
    const int ok = nk_xss_march_crvs(&recA, &recB, nullptr, nullptr, fA->srf, fB->srf, ftol, ftol,
                                     nullptr, first, last, &crv, &pa, &pb, &eC, &eA, &eB, err);
    if (!ok || !crv || !pa || !pb) {
        nk_free_crv(&crv);
        nk_free_crv(&pa);
        nk_free_crv(&pb);
        return 0;
    }
    const double etol = std::max(eC, 0.0);
    NK_TEDGE* ta = nk_bld_te(nullptr, nullptr, nullptr, crv, etol, 0, 0, 0, pa, std::max(eA, 0.0),
                             nullptr);
    NK_TEDGE* tb = ta ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, etol, 0, 0, 0, pb,
                                  std::max(eB, 0.0), ta)
                      : nullptr;
    if (!ta || !tb) {
        if (ta)
            nk_free_te(&ta);
        else {
            nk_free_crv(&crv);
            nk_free_crv(&pa);
        }
        nk_free_crv(&pb);
        return 0;
    }
    const int v0 = end_vid(first), v1 = end_vid(last);
    const int t0 = end_tan(first), t1 = end_tan(last);
    *tedlA = nk_bld_tedl(nullptr, nullptr, v0, v1, ta, t0, t1, 1, -1);
    *tedlB = nk_bld_tedl(nullptr, nullptr, v0, v1, tb, t0, t1, -1, 1);
    if (!*tedlA || !*tedlB) {
        nk_free_tedls(tedlA);
        nk_free_tedls(tedlB);
        *tedlA = *tedlB = nullptr;
        return 0;
    }
    return 1;
}

// Each pair's 3-D edge and both pedges cleaned onto the edge's own range.
void nk_tedls_clean(NK_TEDL* ringA, NK_TEDL* ringB)
{
    if (!ringA || !ringB)
        return;
    NK_TEDL* a = ringA;
    NK_TEDL* b = ringB;
    do {
        NK_CURVE* E = a->te ? a->te->edge : nullptr;
        double d[2];
        if (E && nk_crv_domain(E, d) >= 0) {
            nk_crv_clean(d[0], E);
            if (a->te->pedge)
                nk_crv_clean(d[0], a->te->pedge);
            if (b->te && b->te->pedge)
                nk_crv_clean(d[0], b->te->pedge);
        }
        a = a->next;
        b = b->next;
    } while (a && b && a != ringA && b != ringB);
}

}  // namespace

int nk_xss_tedls(NK_FACE* fA, NK_FACE* fB, NK_XSS_WORK* work, NK_XSS_HEADER* xss, NK_TEDL** ringA,
                 NK_TEDL** ringB, int* err)
{
    (void)work;  // the fitter works on whole chains and needs no leaf patches
    if (!xss || !xss->pseg0 || !fA || !fB || !ringA || !ringB || !err)
        return 0;
    *ringA = *ringB = nullptr;
    int count = 0;
    Forms forms(fA->srf, fB->srf);
    NK_XSS_PSEG* s = xss->pseg0;
    do {
        NK_TEDL *a = nullptr, *b = nullptr;
        const int r = nk_pseg_tedls(fA, fB, s, xss->ftol, &a, &b, err);
        if (*err) {
            nk_free_tedls(&a);
            nk_free_tedls(&b);
            break;
        }
        if (r == 1) {
            ++count;
            ring_append(ringA, a);
            ring_append(ringB, b);
        }
        s = s->next;
    } while (s && s != xss->pseg0);
    forms.restore();
    if (count < 1) {
        nk_free_tedls(ringA);
        nk_free_tedls(ringB);
        *ringA = *ringB = nullptr;
    } else {
        nk_tedls_clean(*ringA, *ringB);
    }
    return count;
}

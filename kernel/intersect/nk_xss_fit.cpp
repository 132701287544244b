// nk_xss_fit: the last stage of the surface-surface intersection: every
// traced chain of intersection points becomes a 3-D curve of rational
// cubic pieces, recorded as a curve segment of the result header. A chain
// is fitted run by run (the stretches of points in one span pair), on the
// surfaces themselves or, failing that, on the span pair's power forms.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_sh_isect.h"

#include <utility>
#include <vector>

namespace {
// One bound surface point with its own storage.
struct SrfdBuf {
    double uv[2], P[3], Su[3], Sv[3], N[3];
    NK_SRFD rec;
    void bind(NK_SURFACE* s) { nk_srfd_bind(s, uv, P, Su, Sv, N, nullptr, nullptr, &rec); }
};
// Storage of one segment's middle sample and parameters.
struct SegBuf {
    double PM[3], TM[3], uvAm[2], duvAm[2], uvBm[2], duvBm[2];
    double t0, tm, t1;
};
}  // namespace

// Binds the points p and q as the ends of seg, the middle into buf.
static void fit_bind(NK_XSS_PT* p, NK_XSS_PT* q, SegBuf* buf, NK_CUB_SEG* seg)
{
    *seg = NK_CUB_SEG{};
    seg->P0 = p->P, seg->T0 = p->T;
    seg->uvA0 = &p->grpA.u, seg->duvA0 = &p->grpA.du;
    seg->uvB0 = &p->grpB.u, seg->duvB0 = &p->grpB.du;
    seg->P1 = q->P, seg->T1 = q->T;
    seg->uvA1 = &q->grpA.u, seg->duvA1 = &q->grpA.du;
    seg->uvB1 = &q->grpB.u, seg->duvB1 = &q->grpB.du;
    nk_cub_mid_bind(buf->PM, buf->TM, buf->uvAm, buf->duvAm, buf->uvBm, buf->duvBm, &buf->t0,
                    &buf->tm, &buf->t1, seg);
}

// The spline of the run first .. last on srfA and srfB, or NULL when a
// piece was refused (the spline made so far freed). check: refine every
// piece to the fitting tolerance. limit bounds the walk.
static NK_SPLINE* fit_run(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* first, NK_XSS_PT* last,
                          int check, double ftol, int limit, int* err)
{
    SrfdBuf a, b;
    a.bind(srfA);
    b.bind(srfB);
    NK_SPLINE* bs = nullptr;
    NK_XSS_PT* p = first;
    for (int k = 0; k < limit && p->next; ++k) {
        NK_XSS_PT* q = p->next;
        SegBuf buf;
        NK_CUB_SEG seg;
        fit_bind(p, q, &buf, &seg);
        bool ok;
        if (!bs) {
            bs = nk_cub_seg_first(&a.rec, &b.rec, &seg, ftol, err);
            ok = bs != nullptr;
            if (bs)
                bs->node = bs->node0;
        } else {
            ok = nk_cub_seg_append(bs, &a.rec, &b.rec, &seg, ftol, err) == 1;
        }
        if (ok && check && !*err)
            ok = nk_cub_seg_refine(0, bs, &a.rec, &b.rec, ftol, &seg, err) == 1;
        if (!ok || *err)
            break;
        nk_set_bs_box(bs);
        if (q == last) {
            bs->node = bs->node0;
            return bs;
        }
        if (q->code == 0) {
            p = q;
        } else if (q->code == 1 && q->next && q->next->code == -1) {
            p = q->next;
            if (p == last) {
                bs->node = bs->node0;
                return bs;
            }
        } else {
            break;
        }
    }
    nk_bs_free(&bs);
    return nullptr;
}

NK_CURVE* nk_xss_branch_crv(NK_XSS_WORK* work, NK_XSS_PSEG* pseg, int check, double ftol,
                            int* err)
{
    NK_XSS_PT* head = pseg->pt0;
    const int npts = nk_rec_ring_count(head);
    if (npts < 2)
        return nullptr;
    std::vector<NK_SPLINE*> made;
    // The curve stands for the whole chain or for none of it: a run left
    // out would end the curve short of the chain's last point (or leave a
    // gap) while its ends still carry the chain's end vertices.
    bool whole = false;
    NK_XSS_PT* p = head;
    for (int guard = 0; guard < npts && !*err; ++guard) {
        // The run: consecutive points sharing p's span pair.
        NK_XSS_PT* last = p;
        while (last->next && last->next != head && last->next->spair == p->spair)
            last = last->next;
        if (last == p)
            break;
        NK_SPLINE* bs = fit_run(work->srfA, work->srfB, p, last, check, ftol, npts, err);
        if (!bs && !*err && p->spair && p->spair->row) {
            NK_XSS_TNODE *la = nullptr, *lb = nullptr;
            nk_xss_tree_leaf(work->treeA, p->spair->row->snodeA, &la);
            nk_xss_tree_leaf(work->treeB, p->spair->snodeB, &lb);
            if (la && lb && la->patch && lb->patch && la->patch->pow && lb->patch->pow)
                bs = fit_run(la->patch->pow, lb->patch->pow, p, last, check, ftol, npts, err);
        }
        if (!bs)
            break;
        made.push_back(bs);
        if (!last->next || last->next == head) {
            whole = true;
            break;
        }
        p = last->next;
    }
    if (*err || !whole || made.empty()) {
        for (NK_SPLINE* bs : made)
            nk_bs_free(&bs);
        return nullptr;
    }
    NK_CURVE* crv = nk_bld_crv(3);
    if (!crv) {
        for (NK_SPLINE* bs : made)
            nk_bs_free(&bs);
        nk_err_hook(0, 1, 904, 2, err);
        return nullptr;
    }
    for (NK_SPLINE* bs : made)
        nk_crv_add_bs(crv, bs);
    nk_set_crv_box(crv);
    nk_crv_clean(0.0, crv);
    if (crv->form >= 0)
        crv->form = nk_q_crv_form(crv, nk_tol.knot, nk_tol.dist);
    return crv;
}

void nk_xss_forms_close(NK_XSS_FORMS* saved, NK_SURFACE* srfA, NK_SURFACE* srfB)
{
    NK_SURFACE* srf[2] = {srfA, srfB};
    for (int i = 0; i < 2; ++i) {
        saved->srf[i] = srf[i];
        saved->formu[i] = srf[i]->formu;
        saved->formv[i] = srf[i]->formv;
        if (srf[i]->formu == 2)
            srf[i]->formu = 1;
        if (srf[i]->formv == 2)
            srf[i]->formv = 1;
    }
}

void nk_xss_forms_restore(const NK_XSS_FORMS* saved)
{
    for (int i = 0; i < 2; ++i) {
        saved->srf[i]->formu = saved->formu[i];
        saved->srf[i]->formv = saved->formv[i];
    }
}

void nk_xss_fit_branches(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int* tagc, int fit, int* err)
{
    (void)tagc;
    if (!work || !hdr || !err || !work->srfA || !work->srfB)
        return;
    nk_rec_ring_free(&hdr->cseg0, [](NK_XSS_CSEG* s) {
        nk_free((void**)&s->crv);
        nk_free((void**)&s->pcrvA);
        nk_free((void**)&s->pcrvB);
    });
    if (!hdr->pseg0)
        return;
    NK_XSS_FORMS forms;
    nk_xss_forms_close(&forms, work->srfA, work->srfB);
    const double ftol = hdr->ftol > 0.0 ? hdr->ftol : work->ftol;
    nk_rec_ring_each(hdr->pseg0, [&](NK_XSS_PSEG* c) {
        if (*err)
            return;
        NK_CURVE* crv = nk_xss_branch_crv(work, c, fit, ftol, err);
        if (!crv)
            return;
        NK_XSS_PT* f = c->pt0;
        NK_XSS_PT* l = c->pt1 ? c->pt1 : f->prev;
        if (!nk_xss_add_seg(&hdr->cseg0, f->tag, l->tag, crv, nullptr, nullptr, f->inner,
                            l->inner, c->lhsA, c->rhsA, c->lhsB, c->rhsB)) {
            nk_free_crv(&crv);
            nk_err_hook(0, 1, 904, 2, err);
        }
    });
    nk_xss_forms_restore(&forms);
}

// nk_xss_bld: the records of a surface-surface intersection: the two
// result headers, the rings of parameter segments (with their marched
// points), curve segments (with their curves) and reference points, their
// builders and their freers.
#include "kernel/nk_o_recring.h"

// Surfaces and ring heads are stored as given, not copied. nk_xss_free_segs later frees the three
// rings through this header and leaves the surfaces alone. If nk_new fails, the rings stay with
// the caller.
NK_XSS_HEADER* nk_bld_xss_header(NK_SURFACE* srfA, NK_SURFACE* srfB, double eps, double ftol,
                                 NK_XSS_PSEG* pseg0, NK_XSS_CSEG* cseg0, NK_XSS_REFPT* refpt0)
{
    NK_XSS_HEADER* x = (NK_XSS_HEADER*)nk_new(NK_XSS_HEADER_ID);
    if (!x)
        return nullptr;
    x->srfA = srfA;
    x->srfB = srfB;
    x->eps = eps;
    x->ftol = ftol;
    x->pseg0 = pseg0;
    x->cseg0 = cseg0;
    x->refpt0 = refpt0;
    return x;
}

// The surfaces and the three lists are stored by pointer, and a NULL result leaves them untouched
// with the caller.
NK_XSS_3D_HEADER* nk_bld_xss3d_header(NK_SURFACE* srfA, NK_SURFACE* srfB,
                                      NK_CRVS_LIST* x_crvs, NK_CP_LIST* x_pts,
                                      NK_CRVS_LIST* x_crvs_ov, double ftol)
{
    NK_XSS_3D_HEADER* x = (NK_XSS_3D_HEADER*)nk_new(NK_XSS_3D_HEADER_ID);
    if (!x)
        return nullptr;
    x->srfA = srfA;
    x->srfB = srfB;
    x->x_crvs = x_crvs;
    x->x_pts = x_pts;
    x->x_crvs_ov = x_crvs_ov;
    x->ftol = ftol;
    return x;
}

// The segment takes over the point ring headed by pt0, which nk_xss_free_segs frees with it; pt1
// is only stored and gets no free of its own. On NULL the points still belong to the caller.
NK_XSS_PSEG* nk_xss_add_pseg(NK_XSS_PSEG** ring, NK_XSS_PT* pt0, NK_XSS_PT* pt1, int lhsA,
                             int rhsA, int lhsB, int rhsB)
{
    NK_XSS_PSEG* r = nk_rec_ring_append(ring);
    if (!r)
        return nullptr;
    r->pt0 = pt0;
    r->pt1 = pt1;
    r->lhsA = lhsA;
    r->rhsA = rhsA;
    r->lhsB = lhsB;
    r->rhsB = rhsB;
    return r;
}

// The segment owns crv, pcrvA and pcrvB from here on: nk_xss_free_segs frees all three, so a curve
// must not be shared between segments.
NK_XSS_CSEG* nk_xss_add_seg(NK_XSS_CSEG** ring, int V_id0, int V_id1, NK_CURVE* crv,
                            NK_CURVE* pcrvA, NK_CURVE* pcrvB, int tan0, int tan1, int lhsA,
                            int rhsA, int lhsB, int rhsB)
{
    NK_XSS_CSEG* r = nk_rec_ring_append(ring);
    if (!r)
        return nullptr;
    r->V_id0 = V_id0;
    r->V_id1 = V_id1;
    r->crv = crv;
    r->pcrvA = pcrvA;
    r->pcrvB = pcrvB;
    r->tan0 = tan0;
    r->tan1 = tan1;
    r->lhsA = lhsA;
    r->rhsA = rhsA;
    r->lhsB = lhsB;
    r->rhsB = rhsB;
    return r;
}

NK_XSS_REFPT* nk_xss_add_refpt(NK_XSS_REFPT** ring, int V_id, const double* Va,
                               const double* Vb, const double* pVa, const double* pVb,
                               double dist, int ptype)
{
    NK_XSS_REFPT* r = nk_rec_ring_append(ring);
    if (!r)
        return nullptr;
    r->V_id = V_id;
    for (int i = 0; i < 3; ++i) {
        // Coordinates are copied, so the caller's arrays may be temporary. A NULL array is stored
        // as zeros, which later reads cannot tell from a real origin.
        r->Va[i] = Va ? Va[i] : 0.0;
        r->Vb[i] = Vb ? Vb[i] : 0.0;
    }
    for (int i = 0; i < 2; ++i) {
        r->pVa[i] = pVa ? pVa[i] : 0.0;
        r->pVb[i] = pVb ? pVb[i] : 0.0;
    }
    r->dist = dist;
    r->ptype = ptype;
    return r;
}

int nk_xss_free_segs(NK_XSS_HEADER* xss)
{
    if (!xss)
        return 0;
    // The points hang from their segment, so the callback has to free that inner ring as well.
    nk_rec_ring_free(&xss->pseg0, [](NK_XSS_PSEG* s) { nk_rec_ring_free(&s->pt0); });
    nk_rec_ring_free(&xss->cseg0, [](NK_XSS_CSEG* s) {
        nk_free((void**)&s->crv);
        nk_free((void**)&s->pcrvA);
        nk_free((void**)&s->pcrvB);
    });
    // Reference points carry their coordinates in the record and need no callback. The header
    // itself is not freed.
    nk_rec_ring_free(&xss->refpt0);
    return 0;
}

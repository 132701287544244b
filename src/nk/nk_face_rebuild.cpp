// nk_face_rebuild: the 3-D edges of a stand-alone face recomputed from its
// parameter curves after its surface changed: exactly as iso-curves where a
// parameter curve runs along a parameter direction, fitted otherwise; and
// the test whether a face is just its surface's whole parameter rectangle.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

// The one spline of a parameter curve (a spline, or a curve of one spline).
static NK_SPLINE* single_spline(void* pcrv)
{
    switch (nk_ob_rec(pcrv)) {
    case NK_SPLINE_ID:
        return (NK_SPLINE*)pcrv;
    case NK_CURVE_ID: {
        NK_CURVE* c = (NK_CURVE*)pcrv;
        return c->nbs == 1 && c->bs0 && c->bs0->next == c->bs0 ? c->bs0 : nullptr;
    }
    default:
        return nullptr;
    }
}

int nk_pcrv_iso_dir(void* pcrv)
{
    NK_SPLINE* bs = single_spline(pcrv);
    if (!bs || bs->dim != 2 || bs->m != 1 || bs->n != 1 || bs->rat != 0 || !bs->node0 ||
        !bs->noden || !bs->node0->Pw || !bs->noden->Pw)
        return 0;
    const double du = bs->noden->Pw[0] - bs->node0->Pw[0];
    const double dv = bs->noden->Pw[1] - bs->node0->Pw[1];
    if (dv == 0.0 && du != 0.0)
        return du > 0.0 ? 1 : 3;
    if (du == 0.0 && dv != 0.0)
        return dv > 0.0 ? 2 : 4;
    return 0;
}

// The iso-curve of srf under a straight axis-parallel pedge segment, cut to
// the segment's extent, turned to run with it and mapped onto [t0, t1].
static NK_SPLINE* iso_under(NK_SURFACE* srf, const NK_SPLINE* seg, int d, double t0, double t1)
{
    const double* A = seg->node0->Pw;
    const double* B = seg->noden->Pw;
    const int run = d == 1 || d == 3 ? 0 : 1;  // the coordinate the segment runs along
    NK_SPLINE* iso = nk_srf_iso(run == 1 ? 0 : 1, A[1 - run], srf, nullptr);
    if (!iso)
        return nullptr;
    nk_bs_clamp(iso, 0);
    double a = A[run], b = B[run];
    const bool reversed = a > b;
    if (reversed) {
        const double x = a;
        a = b, b = x;
    }
    double dom[2];
    if (nk_domain(iso, dom) != 0) {
        nk_free((void**)&iso);
        return nullptr;
    }
    if (a > dom[0] + 1e-10 || b < dom[1] - 1e-10) {
        NK_SPLINE* cut = nk_bs_sub(a, b, iso);
        nk_free((void**)&iso);
        if (!cut)
            return nullptr;
        iso = cut;
    }
    if (reversed)
        nk_bs_flip(iso);
    nk_bs_reparam(iso, t0, t1);
    return iso;
}

// The edge's 3-D curve given the new spline as its only one; the record is
// kept, so whatever points at it stays valid.
static void replace_splines(NK_TEDGE* te, NK_SPLINE* bs)
{
    NK_CURVE* fresh = nk_bs_to_crv(bs);
    if (!fresh)
        return;
    fresh->form = nk_q_bs_closed(bs) ? 1 : 0;
    nk_set_crv_box(fresh);
    NK_CURVE* old = te->edge;
    if (!old) {
        te->edge = fresh;
        return;
    }
    NK_SPLINE* s0 = old->bs0;
    NK_SPLINE* s = old->bs;
    NK_MMBOX* box = old->box;
    const int nbs = old->nbs, form = old->form;
    old->bs0 = fresh->bs0, old->bs = fresh->bs, old->box = fresh->box;
    old->nbs = fresh->nbs, old->form = fresh->form;
    fresh->bs0 = s0, fresh->bs = s, fresh->box = box;
    fresh->nbs = nbs, fresh->form = form;
    nk_free_crv(&fresh);
}

int nk_te_rebuild_edge(NK_SURFACE* srf, NK_TEDGE* te, double tol)
{
    if (!srf || !te || !te->pedge)
        return -1;
    if (!te->edge)
        return 0;
    double dom[2];
    if (nk_domain(te->pedge, dom) != 0)
        return -1;
    const int d = nk_pcrv_iso_dir(te->pedge);
    NK_SPLINE* bs = nullptr;
    double e_tol;
    if (d == 0) {
        nk_fit_edge(te->pedge, srf, dom[0], nullptr, nullptr, dom[1], nullptr, nullptr, tol, 20,
                    &bs);
        e_tol = tol;
    } else {
        bs = iso_under(srf, single_spline(te->pedge), d, dom[0], dom[1]);
        te->pe_tol = 0.0;
        e_tol = 0.0;
    }
    if (!bs)
        return -1;
    replace_splines(te, bs);
    te->e_tol = e_tol;
    te->gcon = -1;
    te->revedge = 0;
    if (te->twin) {
        te->twin->e_tol = e_tol;
        te->twin->gcon = -1;
        te->twin->revedge = 1;
    }
    return 0;
}

// Calls f on every trimmed edge of the loop in ring order until one answers
// non-zero; that answer, or 0.
template <typename F>
static int each_te(NK_BOUNDARY* bnd, F f)
{
    NK_TEDGE* te = bnd->te0;
    for (NK_TEDGE* p = te; p;) {
        const int rc = f(p);
        if (rc != 0)
            return rc;
        p = p->next;
        if (p == te)
            break;
    }
    return 0;
}

// -1 when an edge of the loop has its twin on another face.
static int foreign_twin(NK_BOUNDARY* bnd)
{
    return each_te(bnd, [](NK_TEDGE* te) {
        return te->twin && nk_te_face(te->twin) != nk_te_face(te) ? -1 : 0;
    });
}

int nk_bnd_rebuild_edges(NK_SURFACE* srf, NK_BOUNDARY* bnd, double tol)
{
    if (!srf || !bnd)
        return -1;
    if (foreign_twin(bnd) != 0)
        return -1;
    return each_te(bnd, [&](NK_TEDGE* te) { return nk_te_rebuild_edge(srf, te, tol); });
}

int nk_face_rebuild_edges(NK_FACE* face, double tol)
{
    if (!face || face->owner || !face->bnd0 || !face->srf)
        return -1;
    // Checked before anything changes: a failure leaves the face as it was.
    NK_BOUNDARY* b0 = face->bnd0;
    for (NK_BOUNDARY* b = b0; b;) {
        if (foreign_twin(b) != 0)
            return -1;
        b = b->next;
        if (b == b0)
            break;
    }
    for (NK_BOUNDARY* b = b0; b;) {
        if (nk_bnd_rebuild_edges(face->srf, b, tol) != 0)
            return -1;
        b = b->next;
        if (b == b0)
            break;
    }
    nk_set_face_box(face);
    return 0;
}

int nk_q_face_untrimmed(NK_FACE* face)
{
    if (!face || !face->srf || !face->bnd0)
        return 0;
    NK_BOUNDARY* bnd = face->bnd0;
    if (bnd->next && bnd->next != bnd)
        return 0;
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    // Side i: its direction code, its start and end corners.
    const double corner[5][2] = {{u[0], v[0]}, {u[1], v[0]}, {u[1], v[1]}, {u[0], v[1]},
                                 {u[0], v[0]}};
    NK_TEDGE* te = bnd->te0;
    for (int i = 1; i <= 4; ++i) {
        if (!te || nk_pcrv_iso_dir(te->pedge) != i)
            return 0;
        const NK_SPLINE* bs = single_spline(te->pedge);
        const double* A = bs->node0->Pw;
        const double* B = bs->noden->Pw;
        if (A[0] != corner[i - 1][0] || A[1] != corner[i - 1][1] || B[0] != corner[i][0] ||
            B[1] != corner[i][1])
            return 0;
        te = te->next;
    }
    if (te != bnd->te0)
        return 0;
    return face->flipnorm ? -1 : 1;
}

// nk_srf_ana: closed-form descriptions of planes, planar quadrilaterals,
// cylinders, cones, spheres, tori and surfaces of revolution. A surface's
// stype only claims a shape; the builders verify the claim from the control
// net (circular sections, axis, the point at the centre of the domain) and
// the result is cached on the surface, so that a failed claim simply sends
// the caller down its general path.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <cstring>

namespace {
const double tol = 1e-6;

// Sense of a surface from the signed distance d expected to be R (or -R):
// +1, -1, or 0 when neither holds.
int sense_of(double d, double R)
{
    if (R - tol < d && d <= R + tol)
        return 1;
    if (-(R + tol) < d && d <= tol - R)
        return -1;
    return 0;
}

// The 3-D coordinates of a control point (zero beyond the dimension).
void pt3(const NK_SURFACE* srf, const NK_SNODE* s, double* X)
{
    X[0] = X[1] = X[2] = 0.0;
    nk_v_copy(s->Pw, X, srf->dim < 3 ? srf->dim : 3);
}

// The check at the middle of the domain: E, the offset of the mid-point
// from its expected centre, has length r within tol; *sense from E.Nm.
bool radial(const double* E, const double* Nm, double r, int32_t* sense)
{
    if (!(std::fabs(nk_v_len(E, 3) - r) <= tol))
        return false;
    *sense = sense_of(nk_v_dot(E, Nm, 3), r);
    return *sense != 0;
}

// Clears a record (its first field srf, size bytes), sets srf, and tells
// whether the surface claims the kind and can be examined.
bool start(NK_SURFACE** head, size_t size, NK_SURFACE* srf, int stype)
{
    std::memset(head, 0, size);
    *head = srf;
    return srf->stype == stype && srf->dim == 3 && srf->node0;
}

// Unit v with its component along the unit axis A removed; 0 when shorter
// than tol.
int unit_perp(const double* v, const double* A, double* out)
{
    double w[3];
    nk_v_add_sc(v, -nk_v_dot(v, A, 3), A, w, 3);
    return nk_v_unit_tol(w, out, 3, tol);
}

bool procedural(NK_SURFACE* srf)
{
    return nk_sub_find(&srf->sub, 38) != nullptr;
}

int key_of(int kind)
{
    switch (kind) {
    case 1:
    case 21:
        return 32;
    case 2:
        return 33;
    case 3:
        return 34;
    case 4:
        return 35;
    case 5:
        return 36;
    case 6:
        return 37;
    default:
        return 0;
    }
}

// A quadric's view over a line of its net, on the builder's own storage.
struct View {
    NK_NET_BS v;
    NK_NODE nodes[NK_NET_MAX];
    bool lay(NK_SURFACE* srf, NK_SNODE* sn, int dir)
    {
        std::memset(&v, 0, sizeof v);
        v.nodes = nodes;
        v.count = NK_NET_MAX;
        return sn && nk_srf_net_bs(srf, sn, dir, &v) != nullptr;
    }
};

// Spans of a view into recs (1 .. 4), and the circle of its first span.
bool section(NK_NET_BS* view, NK_CONIC_SPAN* recs, int* n, double* C, double* r, double* N)
{
    *n = nk_bs_conic_spans(&view->bs, recs);
    if (*n < 1)
        return false;
    view->bs.node = view->bs.node0;
    return nk_bs_circ_prop(&view->bs, &recs[0], C, r, N) == 1;
}

// The circle of a view's first span (a local analysis).
bool circle(NK_NET_BS* view, double* C, double* r, double* N)
{
    view->bs.node = view->bs.node0;
    return nk_bs_circ_prop(&view->bs, nullptr, C, r, N) == 1;
}

// Centre point and unit normal at the middle of the domain.
bool mid(NK_SURFACE* srf, double* M, double* Nm)
{
    return srf->dim == 3 && nk_srf_mid_norm(srf, M, Nm) >= 0;
}

// Section choice of spheres and surfaces of revolution: the row and the
// column examined, and the provisional code (1, 0 or 2).
void sphere_lines(NK_SURFACE* srf, NK_SNODE** row, NK_SNODE** col, int* code)
{
    NK_SNODE* f = srf->node0;
    if (srf->polev >= 1) {
        *code = 1;
        *row = f->vnext;
        *col = f;
    } else if (srf->poleu < 1) {
        *code = 0;
        *row = f;
        *col = f;
    } else {
        *code = 2;
        *row = f;
        *col = f->unext;
    }
}
}  // namespace

double nk_v_max_dif(const double* lo, const double* hi, int n)
{
    double m = 0.0;
    for (int i = 0; i < n; ++i)
        if (hi[i] - lo[i] > m)
            m = hi[i] - lo[i];
    return m;
}

int nk_srf_net_count(NK_SURFACE* srf, int dir)
{
    if (!srf || !srf->node)
        return 0;
    NK_SNODE* s = srf->node;
    while (dir == 1 ? s->uprev : s->vprev)
        s = dir == 1 ? s->uprev : s->vprev;
    int n = 0;
    for (; s; s = dir == 1 ? s->unext : s->vnext)
        ++n;
    return n;
}

NK_MMBOX* nk_srf_net_bs(NK_SURFACE* srf, NK_SNODE* snode, int dir, NK_NET_BS* view)
{
    if (!srf || !snode || !view || !view->nodes || (dir != 1 && dir != 2) || srf->dim > 3 ||
        srf->dim < 1)
        return nullptr;
    const bool along_u = dir == 1;
    NK_SNODE* s = snode;
    while (along_u ? s->uprev : s->vprev)
        s = along_u ? s->uprev : s->vprev;
    const int m = along_u ? srf->mu : srf->mv, n = along_u ? srf->nu : srf->nv;
    const int cap = view->count < NK_NET_MAX ? view->count : NK_NET_MAX;
    // The line must be a whole row (column) of the grid: m - 1 nodes of
    // knots only, then the m + n control points.
    int k = 0;
    for (NK_SNODE* p = s; p; p = along_u ? p->unext : p->vnext, ++k) {
        if (k >= cap)
            return nullptr;
        NK_NODE* nd = &view->nodes[k];
        nd->Pw = p->Pw;
        nd->t = along_u ? p->u : p->v;
        nd->prev = k ? &view->nodes[k - 1] : nullptr;
        nd->next = nullptr;
        if (k)
            view->nodes[k - 1].next = nd;
    }
    if (m < 1 || k != 2 * m + n - 1)
        return nullptr;
    view->count = k;
    NK_SPLINE* bs = &view->bs;
    std::memset(bs, 0, sizeof *bs);
    bs->rec = NK_SPLINE_ID;
    bs->ctype = NK_CIRCLE;
    bs->dim = 3;
    bs->m = m;
    bs->n = n;
    bs->rat = along_u ? (srf->ratu ? srf->ratu : srf->ratv) : (srf->ratv ? srf->ratv : srf->ratu);
    bs->form = along_u ? srf->formu : srf->formv;
    bs->node0 = &view->nodes[m - 1];
    bs->noden = &view->nodes[m - 1 + n];
    bs->node = bs->node0;
    // A surface of dimension below 3 gives a view of its own dimension.
    bs->dim = srf->dim;
    view->box.min = view->lo;
    view->box.max = view->hi;
    bs->box = &view->box;
    bool first = true;
    for (NK_NODE* p = bs->node0; p; p = p->next) {
        if (!p->Pw)
            return nullptr;
        double X[3] = {0, 0, 0};
        const double w = bs->rat == -1 ? p->Pw[srf->dim] : 1.0;
        if (w == 0.0)
            return nullptr;
        for (int c = 0; c < srf->dim; ++c)
            X[c] = p->Pw[c] / w;
        for (int c = 0; c < 3; ++c) {
            view->lo[c] = first ? X[c] : std::fmin(view->lo[c], X[c]);
            view->hi[c] = first ? X[c] : std::fmax(view->hi[c], X[c]);
        }
        first = false;
    }
    return &view->box;
}

int nk_bs_conic_spans(NK_SPLINE* bs, NK_CONIC_SPAN* recs)
{
    if (!bs || !recs || !bs->node0 || !bs->noden)
        return 0;
    int n = 0;
    for (NK_NODE* nd = bs->node0; nd && nd != bs->noden && nd->next; nd = nd->next) {
        if (nd->t == nd->next->t)
            continue;
        if (n == 5)
            return 0;
        bs->node = nd;
        nk_bs_conic_span(bs, &recs[n++]);
    }
    if (n < 1 || n > 4)
        return 0;
    bs->node = bs->node0;
    return n;
}

int nk_srf_ana_pln(NK_SURFACE* srf, NK_SRF_ANA* rec)
{
    if (!srf || !rec)
        return 0;
    NK_SRF_PLN* p = &rec->pln;
    std::memset(p, 0, sizeof *p);
    p->srf = srf;
    p->code = 1;
    if (!nk_srf_is_bilin(srf) || srf->dim != 3 || procedural(srf))
        return 0;
    if (!nk_q_srf_planar(srf, tol, p->O, p->N))
        return 0;
    p->pgram = nk_q_srf_parallelogram(srf);
    if (srf->stype == 21)
        return nk_srf_mid_norm(srf, p->O, p->N) == 0 ? 1 : 0;
    NK_SNODE* f = srf->node0;
    double P00[3], P10[3], P01[3], P11[3];
    pt3(srf, f, P00);
    pt3(srf, f->unext, P10);
    pt3(srf, f->vnext, P01);
    pt3(srf, f->unext->vnext, P11);
    nk_v_sub(P10, P00, p->E1, 3);
    nk_v_sub(P01, P00, p->E2, 3);
    // The normal from the edges scaled to the longer one, so that its
    // length measures the angle between them.
    auto normal = [&](double* N) {
        const double h = std::fmax(nk_v_len(p->E1, 3), nk_v_len(p->E2, 3));
        if (!(h >= nk_tol.eps10))
            return false;
        double a[3], b[3];
        nk_v_scale(1 / h, p->E1, a, 3);
        nk_v_scale(1 / h, p->E2, b, 3);
        nk_v_cross(a, b, N);
        return true;
    };
    double N[3];
    if (!normal(N))
        return 0;
    if (nk_v_len(N, 3) <= tol) {
        // A collapsed corner at P00: the edges meeting at the opposite one.
        nk_v_sub(P11, P01, p->E1, 3);
        nk_v_sub(P11, P10, p->E2, 3);
        if (!normal(N) || !nk_v_unit_tol(N, p->N, 3, tol))
            return 0;
    } else {
        nk_v_unit_tol(N, p->N, 3, 0.0);
    }
    nk_v_copy(P00, p->O, 3);
    p->uu = nk_v_dot(p->E1, p->E1, 3);
    p->vv = nk_v_dot(p->E2, p->E2, 3);
    p->uv = nk_v_dot(p->E1, p->E2, 3);
    p->det = p->uv * p->uv - p->uu * p->vv;
    return 1;
}

int nk_srf_ana_cyl(NK_SURFACE* srf, NK_SRF_ANA* rec)
{
    if (!srf || !rec)
        return 0;
    NK_SRF_CYL* c = &rec->cyl;
    if (!start(&c->srf, sizeof *c, srf, 2))
        return 0;
    NK_SNODE* f = srf->node0;
    const bool u_lines = srf->mu == 1;
    c->code = u_lines ? 1 : 2;
    NK_SNODE* nb = u_lines ? f->unext : f->vnext;
    View sec;
    double Nc[3];
    if (!nb || !sec.lay(srf, f, u_lines ? 2 : 1) ||
        !section(&sec.v, c->spans, &c->nspan, c->C0, &c->r, Nc))
        return 0;
    double P0[3], P1[3], M[3], Nm[3], D[3], Q[3];
    pt3(srf, f, P0);
    pt3(srf, nb, P1);
    nk_v_sub(P1, P0, c->A, 3);
    c->L = nk_v_len(c->A, 3);
    if (c->L == 0.0 || !mid(srf, M, Nm))
        return 0;
    nk_v_add(c->C0, c->A, c->C1, 3);
    nk_v_scale(1 / c->L, c->A, c->A, 3);
    nk_v_sub(M, c->C0, D, 3);
    const double d = nk_v_dot(D, c->A, 3);
    if (!(c->L / 2 - tol <= d && d <= c->L / 2 + tol))
        return 0;
    nk_v_add_sc(D, -d, c->A, Q, 3);
    return radial(Q, Nm, c->r, &c->sense);
}

int nk_srf_ana_cne(NK_SURFACE* srf, NK_SRF_ANA* rec)
{
    if (!srf || !rec)
        return 0;
    NK_SRF_CNE* c = &rec->cne;
    if (!start(&c->srf, sizeof *c, srf, 3))
        return 0;
    NK_SNODE* f = srf->node0;
    const bool u_lines = srf->mu == 1;
    c->code = u_lines ? 3 : 0;
    NK_SNODE* nb = u_lines ? f->unext : f->vnext;
    const int dir = u_lines ? 2 : 1, pole = u_lines ? srf->poleu : srf->polev;
    View v1, v2;
    if (!nb || !v1.lay(srf, f, dir) || !v2.lay(srf, nb, dir))
        return 0;
    const double e1 = nk_v_max_dif(v1.v.lo, v1.v.hi, 3), e2 = nk_v_max_dif(v2.v.lo, v2.v.hi, 3);
    double N[3];
    // The wider end is analysed into the record; the other end is an
    // apex when the pole flag says its side collapses.
    if (e2 < e1) {
        if (!section(&v1.v, c->spans, &c->nspan, c->C1, &c->r1, N))
            return 0;
        if (pole == 2) {
            c->r2 = 0.0;
            pt3(srf, nb, c->C2);
        } else if (!circle(&v2.v, c->C2, &c->r2, N)) {
            return 0;
        }
    } else {
        if (!section(&v2.v, c->spans, &c->nspan, c->C2, &c->r2, N))
            return 0;
        if (pole == 1) {
            c->r1 = 0.0;
            pt3(srf, f, c->C1);
        } else if (!circle(&v1.v, c->C1, &c->r1, N)) {
            return 0;
        }
    }
    nk_v_sub(c->C2, c->C1, c->A, 3);
    c->L = nk_v_len(c->A, 3);
    if (c->L < tol)
        return 0;
    nk_v_scale(1 / c->L, c->A, c->A, 3);
    if (c->r1 > c->r2) {
        std::swap(c->r1, c->r2);
        nk_v_swap(c->C1, c->C2, 3);
        nk_v_neg(c->A, c->A, 3);
        c->code = c->code == 3 ? 1 : 2;
    }
    if (std::fabs(c->r2 - c->r1) < nk_tol.eps10)
        return 0;
    double M[3], Nm[3], D[3], Q[3];
    if (!mid(srf, M, Nm))
        return 0;
    nk_v_sub(M, c->C1, D, 3);
    const double d = nk_v_dot(D, c->A, 3);
    if (!(c->L / 2 - tol <= d && d <= c->L / 2 + tol))
        return 0;
    nk_v_add_sc(D, -d, c->A, Q, 3);
    const double k = (c->r2 - c->r1) / c->L;
    const double w = 0.5 * (c->r1 + c->r2) / std::sqrt(1 + k * k);
    c->sense = sense_of(nk_v_dot(Q, Nm, 3), w);
    return c->sense != 0;
}

int nk_srf_ana_sph(NK_SURFACE* srf, NK_SRF_ANA* rec)
{
    if (!srf || !rec)
        return 0;
    NK_SRF_SPH* s = &rec->sph;
    if (!start(&s->srf, sizeof *s, srf, 4))
        return 0;
    NK_SNODE* f = srf->node0;
    NK_SNODE *row, *col;
    sphere_lines(srf, &row, &col, &s->code);
    View vr, vc;
    double Nu[3], Nv[3];
    if (!vr.lay(srf, row, 1) || !section(&vr.v, s->uspans, &s->nu, s->Cu, &s->ru, Nu) ||
        !vc.lay(srf, col, 2) || !section(&vc.v, s->vspans, &s->nv, s->Cv, &s->rv, Nv))
        return 0;
    if (s->code == 0) {
        View next;
        s->code = next.lay(srf, f->vnext, 1) && nk_bs_conic_type(&next.v.bs) == NK_CIRCLE ? 1 : 2;
    }
    double Rp[3], D[3], M[3], Nm[3], E[3];
    const bool around_u = s->code == 1;
    nk_v_copy(around_u ? s->Cv : s->Cu, s->C, 3);
    nk_v_copy(around_u ? Nu : Nv, s->A, 3);
    s->r = around_u ? s->rv : s->ru;
    NK_SNODE* refn = around_u ? f->vnext : f->unext;
    if (!refn)
        return 0;
    pt3(srf, refn, Rp);
    nk_v_sub(Rp, s->C, D, 3);
    if (!unit_perp(D, s->A, s->ref) || !mid(srf, M, Nm))
        return 0;
    nk_v_sub(M, s->C, E, 3);
    return radial(E, Nm, s->r, &s->sense);
}

int nk_srf_ana_tor(NK_SURFACE* srf, NK_SRF_ANA* rec)
{
    if (!srf || !rec)
        return 0;
    NK_SRF_TOR* s = &rec->tor;
    if (!start(&s->srf, sizeof *s, srf, 5))
        return 0;
    NK_SNODE* f = srf->node0;
    View vr, vc, next;
    double Nu[3], Nv[3];
    if (!vr.lay(srf, f, 1) || !section(&vr.v, s->uspans, &s->nu, s->Cu, &s->ru, Nu) ||
        !vc.lay(srf, f, 2) || !section(&vc.v, s->vspans, &s->nv, s->Cv, &s->rv, Nv))
        return 0;
    s->code = next.lay(srf, f->vnext, 1) && nk_bs_conic_type(&next.v.bs) == NK_CIRCLE ? 1 : 2;
    const bool around_u = s->code == 1;
    const double* E = around_u ? s->Cu : s->Cv;
    const double* T = around_u ? s->Cv : s->Cu;
    nk_v_copy(around_u ? Nu : Nv, s->A, 3);
    s->r = around_u ? s->rv : s->ru;
    double D[3], M[3], Nm[3], F[3], S[3], O[3];
    nk_v_sub(T, E, D, 3);
    nk_v_add_sc(E, nk_v_dot(D, s->A, 3), s->A, s->C, 3);
    nk_v_sub(T, s->C, s->ref, 3);
    s->R = nk_v_len(s->ref, 3);
    if (s->R < tol || !mid(srf, M, Nm))
        return 0;
    nk_v_scale(1 / s->R, s->ref, s->ref, 3);
    nk_v_sub(M, s->C, D, 3);
    if (!unit_perp(D, s->A, F))
        return 0;
    nk_v_add_sc(s->C, s->R, F, S, 3);
    nk_v_sub(M, S, O, 3);
    return radial(O, Nm, s->r, &s->sense);
}

// Unit normal of the plane of the first three points of a view.
static int view_normal(const NK_NET_BS* view, double* N)
{
    const NK_NODE* p = view->bs.node0;
    if (!p || !p->next || !p->next->next || view->bs.dim != 3)
        return 0;
    double a[3], b[3], c[3];
    nk_v_sub(p->Pw, p->next->Pw, a, 3);
    nk_v_sub(p->next->next->Pw, p->next->Pw, b, 3);
    nk_v_cross(a, b, c);
    return nk_v_unit_tol(c, N, 3, tol);
}

int nk_srf_ana_rev(NK_SURFACE* srf, NK_SRF_ANA* rec)
{
    if (!srf || !rec)
        return 0;
    NK_SRF_REV* s = &rec->rev;
    if (!start(&s->srf, sizeof *s, srf, 6))
        return 0;
    NK_SNODE* f = srf->node0;
    NK_SNODE *row, *col;
    sphere_lines(srf, &row, &col, &s->code);
    if (!row || !col)
        return 0;
    NK_SNODE* const cur = srf->node;
    srf->node = row;
    const int nu = nk_srf_net_count(srf, 1);
    srf->node = col;
    const int nv = nk_srf_net_count(srf, 2);
    srf->node = cur;
    if (nu > NK_NET_MAX || nv > NK_NET_MAX)
        return 0;
    s->uview.nodes = (NK_NODE*)nk_mem_alloc(sizeof(NK_NODE) * (size_t)nu);
    s->vview.nodes = (NK_NODE*)nk_mem_alloc(sizeof(NK_NODE) * (size_t)nv);
    s->uview.count = nu;
    s->vview.count = nv;
    auto fail = [&]() {
        nk_srf_ana_rev_free(rec);
        return 0;
    };
    if (!s->uview.nodes || !s->vview.nodes || !nk_srf_net_bs(srf, row, 1, &s->uview) ||
        !nk_srf_net_bs(srf, col, 2, &s->vview))
        return fail();
    if (nk_bs_conic_type(&s->uview.bs) != NK_CIRCLE)
        s->code = 2;
    if (nk_bs_conic_type(&s->vview.bs) != NK_CIRCLE)
        s->code = 1;
    if (s->code == 0) {
        // Both sections circular: the around-axis direction is the one
        // whose curves' planes stay parallel.
        View r1, c1;
        double nr0[3], nr1[3], nc0[3], nc1[3], d[3];
        if (!r1.lay(srf, f->vnext, 1) || !c1.lay(srf, f->unext, 2))
            return fail();
        View r0, c0;
        if (!r0.lay(srf, f, 1) || !c0.lay(srf, f, 2) || !view_normal(&r0.v, nr0) ||
            !view_normal(&r1.v, nr1) || !view_normal(&c0.v, nc0) || !view_normal(&c1.v, nc1))
            return fail();
        nk_v_sub(nc0, nc1, d, 3);
        const double dc = nk_v_len_sq(d, 3);
        nk_v_sub(nr0, nr1, d, 3);
        s->code = dc > nk_v_len_sq(d, 3) ? 1 : 2;
    }
    NK_NET_BS* circ = s->code == 1 ? &s->uview : &s->vview;
    NK_SNODE* refn = s->code == 1 ? f->vnext : f->unext;
    if (!refn || !section(circ, s->spans, &s->nspan, s->C, &s->r, s->A))
        return fail();
    double Rp[3], D[3];
    pt3(srf, refn, Rp);
    nk_v_sub(Rp, s->C, D, 3);
    if (!unit_perp(D, s->A, s->ref))
        return fail();
    return 1;
}

void nk_srf_ana_rev_free(NK_SRF_ANA* rec)
{
    if (!rec)
        return;
    NK_SRF_REV* s = &rec->rev;
    nk_mem_free((void**)&s->uview.nodes, sizeof(NK_NODE) * (size_t)s->uview.count);
    nk_mem_free((void**)&s->vview.nodes, sizeof(NK_NODE) * (size_t)s->vview.count);
}

// The builder of the surface's kind, 0 for kinds without a description.
static int build(NK_SURFACE* srf, NK_SRF_ANA* rec)
{
    switch (srf->stype) {
    case 1:
    case 21:
        return nk_srf_ana_pln(srf, rec);
    case 2:
        return nk_srf_ana_cyl(srf, rec);
    case 3:
        return nk_srf_ana_cne(srf, rec);
    case 4:
        return nk_srf_ana_sph(srf, rec);
    case 5:
        return nk_srf_ana_tor(srf, rec);
    case 6:
        return nk_srf_ana_rev(srf, rec);
    default:
        return 0;
    }
}

int nk_srf_ana_bld(NK_SURFACE* srf, NK_SRF_ANA_REC* rec)
{
    if (!srf || !rec)
        return 0;
    rec->kind = srf->stype;
    return build(srf, &rec->ana);
}

NK_SRF_ANA* nk_srf_ana_get(NK_SURFACE* srf, int* err)
{
    if (err)
        *err = 0;
    if (!srf)
        return nullptr;
    const int key = key_of(srf->stype);
    if (!key)
        return nullptr;
    NK_SRF_ANA* rec = (NK_SRF_ANA*)nk_sub_find(&srf->sub, key);
    if (rec)
        return rec;
    // Built in place: a revolution's views point into the record itself.
    rec = (NK_SRF_ANA*)nk_mem_alloc(sizeof(NK_SRF_ANA));
    if (!rec)
        return nullptr;
    std::memset(rec, 0, sizeof *rec);
    if (!build(srf, rec) || !nk_sub_add(&srf->sub, rec, key, (int)sizeof(NK_SRF_ANA), 2)) {
        if (key == 37)
            nk_srf_ana_rev_free(rec);
        nk_mem_free((void**)&rec, sizeof(NK_SRF_ANA));
        return nullptr;
    }
    return rec;
}

int nk_srf_ana_kind_get(NK_SURFACE* srf, NK_SRF_ANA** a)
{
    *a = nullptr;
    if (!srf)
        return 0;
    // The procedural record and the description looked up in one walk of
    // the list (each key's first element, as nk_sub_find answers).
    const int key = key_of(srf->stype);
    bool seen_prc = false, seen_key = false;
    void* prc = nullptr;
    void* rec = nullptr;
    for (NK_SUB_STR* e = srf->sub; e && !(seen_prc && (seen_key || !key)); e = e->next) {
        if (e->key == 38 && !seen_prc) {
            seen_prc = true;
            prc = e->data;
        } else if (key && e->key == key && !seen_key) {
            seen_key = true;
            rec = e->data;
        }
    }
    if (prc)
        return 0;
    if (!key)
        return srf->stype;
    if (rec) {
        *a = (NK_SRF_ANA*)rec;
        return srf->stype;
    }
    int err = 0;
    *a = nk_srf_ana_get(srf, &err);
    return *a ? srf->stype : 0;
}

int nk_srf_ana_kind(NK_SURFACE* srf)
{
    NK_SRF_ANA* a = nullptr;
    return nk_srf_ana_kind_get(srf, &a);
}

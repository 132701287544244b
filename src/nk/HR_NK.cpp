// HR_NK: the bridge between the toolkit's curve and surface records and the
// kernel's splines and surfaces, both ways and exactly: the same degree,
// knots, control points and weights. Toolkit points are homogeneous; the
// kernel objects made here hold plain coordinates and the weight (rat 1).
// Argument checks report through the toolkit's error hook with this
// source's path and their fixed line numbers.
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

static const char* const hr_nk_source = "C:\\src\\nk\\HR_NK";

static int illegal(int line, const char* text)
{
    HR_ReportError(hr_nk_source, line, text);
    return HR_ILLEGAL_INPUT;
}

static NK_KNOT* new_cell(double v)
{
    NK_KNOT* c = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (c)
        *c = v;
    return c;
}

// The cell for the next knot of a run: the previous cell when the value is
// exactly equal, else a new one. False for a decreasing (or NaN) knot.
static bool next_cell(NK_KNOT* prev, double v, NK_KNOT** cell)
{
    if (prev && *prev == v) {
        *cell = prev;
        return true;
    }
    if (prev && !(*prev < v))
        return false;
    *cell = new_cell(v);
    return *cell != nullptr;
}

// Steps shared by the curve conversions once knots and points are in:
// positive weights, plain rational form or box, excess multiplicity
// removed, the form.
static void finish_spline(NK_SPLINE* bs)
{
    const int dim = bs->dim, len = dim + (bs->rat ? 1 : 0);
    if (bs->rat) {
        if (bs->node0->Pw[dim] < 0)
            for (NK_NODE* p = bs->node0; p; p = p->next)
                for (int c = 0; c < len; ++c)
                    p->Pw[c] = -p->Pw[c];
        nk_bs_to_nonhom(bs);
    } else {
        nk_set_bs_box(bs);
    }
    // A knot of more than degree multiplicity loses its extra copies; the
    // curve becomes continuous there.
    for (NK_NODE* p = bs->node0->next; p && p->next;) {
        const int mult = nk_bs_kn_mult(p);
        NK_NODE* after = p;
        for (int k = 0; k < mult && after; ++k)
            after = after->next;
        if (mult > bs->m && after)
            for (int k = 0; k < mult - bs->m; ++k) {
                bs->node = after->prev;
                nk_bs_kn_rem(bs, 0.0, 2);
            }
        if (mult > bs->m)
            nk_set_bs_box(bs);
        p = after;
    }
    bs->form = nk_q_crv_form(bs, 1e-10, 1e-6);
}

int HR_ConvertNurbToNK_SPLINE(const HR_Nurb* pNurb, NK_SPLINE** bs_addr)
{
    if (!bs_addr)
        return illegal(206, "ILLEGAL INPUT: !bs_addr");
    *bs_addr = nullptr;
    if (!pNurb || !pNurb->knot || !pNurb->cv || pNurb->dim < 1 || pNurb->is_rat < 0 ||
        pNurb->is_rat > 1 || pNurb->order < 2 || pNurb->cv_count < pNurb->order)
        return illegal(208, "ILLEGAL INPUT: !pNurb||!pNurb->knot||!pNurb->cv||pNurb->dim<1||"
                            "pNurb->is_rat<0||pNurb->is_rat>1 ||pNurb->order<2||"
                            "pNurb->cv_count<pNurb->order");
    const int m = pNurb->order - 1, n = pNurb->cv_count - pNurb->order + 1;
    NK_SPLINE* bs = nk_bld_bs(pNurb->dim, nullptr, nullptr, 0, m, n, pNurb->is_rat ? -1 : 0, 0);
    if (!bs)
        return HR_OUT_OF_MEMORY;
    NK_KNOT* prev = nullptr;
    int k = 0;
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next, ++k) {
        if (!next_cell(prev, pNurb->knot[k], &p->t)) {
            nk_bs_free(&bs);
            return -2;
        }
        prev = p->t;
    }
    const int len = pNurb->dim + pNurb->is_rat;
    int j = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next, ++j)
        std::memcpy(p->Pw, pNurb->cv + (size_t)j * len, (size_t)len * sizeof(double));
    finish_spline(bs);
    if (m == 1 && bs->n == 1 && !bs->rat)
        bs->ctype = 1;  // LINE
    else if (nk_q_bs_bez(bs))
        bs->ctype = NK_BEZIER;
    bs->node = bs->node0;
    *bs_addr = bs;
    return HR_SUCCESS;
}

int nk_bs_bezier(int dim, int is_rat, int cv_count, const double* cv, NK_SPLINE** bs)
{
    if (bs)
        *bs = nullptr;
    if (dim < 1 || cv_count < 2 || !cv || !bs || is_rat < 0 || is_rat > 1)
        return -1;
    NK_SPLINE* s = nk_bld_bs(dim, nullptr, nullptr, 0, cv_count - 1, 1, is_rat ? -1 : 0, 0);
    if (!s)
        return -1;
    NK_KNOT* a = new_cell(0.0);
    NK_KNOT* b = new_cell(1.0);
    if (!a || !b) {
        nk_mem_free((void**)&a, sizeof(NK_KNOT));
        nk_mem_free((void**)&b, sizeof(NK_KNOT));
        nk_bs_free(&s);
        return -1;
    }
    for (NK_NODE* p = s->node0; p; p = p->prev)
        p->t = a;
    for (NK_NODE* p = s->noden; p; p = p->next)
        p->t = b;
    const int len = dim + is_rat;
    int j = 0;
    for (NK_NODE* p = s->node0; p; p = p->next, ++j)
        std::memcpy(p->Pw, cv + (size_t)j * len, (size_t)len * sizeof(double));
    finish_spline(s);
    s->node = s->node0;
    *bs = s;
    return 0;
}

// Bezier points from power coefficients, in place: m + 1 points of len
// doubles, stride doubles apart.
static void pow_to_bez(double* P, int m, size_t stride, int len)
{
    std::vector<double*> pts((size_t)(m + 1));
    for (int i = 0; i <= m; ++i)
        pts[(size_t)i] = P + (size_t)i * stride;
    nk_pow_pts_to_bez(pts.data(), m, len);
}

static bool is_span_form(int type)
{
    return type == NK_POWER || type == NK_POWER01 || type == NK_BEZIER || type == NK_BEZIER01;
}

// The 2m + n - 1 knots of one direction: fixed values for a one-span
// Bezier or power form, else read from the cells from start on. A new heap
// block, or null when a node or cell is missing or the knots decrease.
template <class Next, class Cell>
static double* collect_knots(int type, int m, int n, double k0, double kn, const void* start,
                             Next next, Cell cell)
{
    const int count = 2 * m + n - 1;
    double* knot = (double*)std::malloc((size_t)count * sizeof(double));
    if (!knot)
        return nullptr;
    if (is_span_form(type) && n == 1) {
        const bool unit = type == NK_BEZIER01 || type == NK_POWER01;
        for (int i = 0; i < m; ++i) {
            knot[i] = unit ? 0.0 : k0;
            knot[m + i] = unit ? 1.0 : kn;
        }
    } else {
        const void* p = start;
        for (int i = 0; i < count; ++i, p = p ? next(p) : nullptr) {
            const double* c = p ? cell(p) : nullptr;
            if (!c) {
                std::free(knot);
                return nullptr;
            }
            knot[i] = *c;
        }
    }
    for (int i = 1; i < count; ++i)
        if (!(knot[i - 1] <= knot[i])) {
            std::free(knot);
            return nullptr;
        }
    return knot;
}

int HR_ConvertNK_SPLINEToNurb(const NK_SPLINE* bs, HR_Nurb* pNurb)
{
    if (!pNurb)
        return illegal(778, "ILLEGAL INPUT: !pNurb");
    *pNurb = HR_Nurb{};
    if (!bs)
        return illegal(780, "ILLEGAL INPUT: !bs");
    if (bs->m < 1 || bs->n < 1 || bs->dim < 1)
        return illegal(781, "ILLEGAL INPUT: bs->m < 1 || bs->n < 1 || bs->dim < 1");
    const int m = bs->m, n = bs->n, dim = bs->dim;
    if (!bs->node0 || !bs->noden || !bs->node0->t || !bs->noden->t)
        return -2;
    const NK_NODE* start = bs->node0;
    for (int k = 1; k < m && start; ++k)
        start = start->prev;
    double* knot = collect_knots(
        bs->ctype, m, n, *bs->node0->t, *bs->noden->t, start,
        [](const void* p) -> const void* { return ((const NK_NODE*)p)->next; },
        [](const void* p) -> const double* { return ((const NK_NODE*)p)->t; });
    if (!knot)
        return -2;
    const int len = dim + (bs->rat ? 1 : 0);
    double* cv = (double*)std::malloc((size_t)(m + n) * len * sizeof(double));
    const NK_NODE* p = bs->node0;
    for (int j = 0; cv && j < m + n; ++j, p = p->next) {
        if (!p || !p->Pw) {
            std::free(cv);
            cv = nullptr;
            break;
        }
        double* q = cv + (size_t)j * len;
        std::memcpy(q, p->Pw, (size_t)len * sizeof(double));
        if (bs->rat == 1)
            for (int c = 0; c < dim; ++c)
                q[c] *= q[dim];
    }
    if (!cv) {
        std::free(knot);
        return -3;
    }
    // Power coefficients are not control points: the toolkit gets the
    // span's Bezier points.
    if ((bs->ctype == NK_POWER || bs->ctype == NK_POWER01) && n == 1)
        pow_to_bez(cv, m, (size_t)len, len);
    pNurb->dim = dim;
    pNurb->is_rat = bs->rat ? 1 : 0;
    pNurb->order = m + 1;
    pNurb->cv_count = m + n;
    pNurb->cv = cv;
    pNurb->knot = knot;
    return HR_SUCCESS;
}

int HR_ConvertNKObjectToNurb(void* ob, HR_Nurb* pNurb)
{
    if (!pNurb)
        return illegal(811, "ILLEGAL INPUT: !pNurb");
    *pNurb = HR_Nurb{};
    if (!ob)
        return illegal(813, "ILLEGAL INPUT: !ob");
    const bool was_on = nk_q_check_on() != 0;
    if (was_on)
        nk_check_off();
    int rc = HR_ILLEGAL_INPUT;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        rc = HR_ConvertNK_SPLINEToNurb((NK_SPLINE*)ob, pNurb);
        break;
    case NK_CURVE_ID:
    case NK_BOUNDARY_ID: {
        void* only = nullptr;
        if (nk_ob_rec(ob) == NK_CURVE_ID) {
            NK_CURVE* crv = (NK_CURVE*)ob;
            if (crv->bs0 && crv->bs0->next == crv->bs0)
                only = crv->bs0;
        } else {
            NK_TEDGE* te = ((NK_BOUNDARY*)ob)->te0;
            if (te && te->next == te)
                only = te;
        }
        if (only) {
            rc = HR_ConvertNKObjectToNurb(only, pNurb);
        } else {
            NK_SPLINE* joined = nullptr;
            rc = nk_ob_to_bs(ob, &joined) == 0 && joined
                     ? HR_ConvertNK_SPLINEToNurb(joined, pNurb)
                     : HR_FAILURE;
            nk_bs_free(&joined);
        }
        break;
    }
    case NK_TEDGE_ID: {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        NK_CURVE* edge = nk_te_edge(te);
        rc = edge ? HR_ConvertNKObjectToNurb(edge, pNurb) : HR_FAILURE;
        if (rc >= 0 && te->revedge)
            HR_ReverseNurb(pNurb);
        break;
    }
    default:
        break;
    }
    if (was_on)
        nk_check_on();
    return rc;
}

// The snode at the grid's lower left corner.
static NK_SNODE* corner(NK_SURFACE* srf)
{
    NK_SNODE* p = srf->node0;
    while (p->uprev)
        p = p->uprev;
    while (p->vprev)
        p = p->vprev;
    return p;
}

// Frees the cells set along the bottom row and the left column (once per
// run) and the surface.
static void free_half_built(NK_SURFACE* srf)
{
    NK_SNODE* c0 = corner(srf);
    for (NK_SNODE* p = c0; p; p = p->unext)
        if (p->u && !(p->unext && p->unext->u == p->u))
            nk_mem_free((void**)&p->u, sizeof(NK_KNOT));
    for (NK_SNODE* p = c0; p; p = p->vnext)
        if (p->v && !(p->vnext && p->vnext->v == p->v))
            nk_mem_free((void**)&p->v, sizeof(NK_KNOT));
    for (NK_SNODE* p = c0; p; p = p->unext)
        p->u = nullptr;
    for (NK_SNODE* p = c0; p; p = p->vnext)
        p->v = nullptr;
    nk_free_srf(&srf);
}

int HR_ConvertNurbSrfToNK_SURFACE(const HR_NurbSrf* pNurbSrf, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(300, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    const HR_NurbSrf* s = pNurbSrf;
    if (!s || !s->knot[0] || !s->knot[1] || !s->cv || s->dim < 1 || s->is_rat < 0 ||
        s->is_rat > 1 || s->order[0] < 2 || s->order[1] < 2 || s->cv_count[0] < s->order[0] ||
        s->cv_count[1] < s->order[1])
        return illegal(302, "ILLEGAL INPUT: !pNurbSrf||!pNurbSrf->knot[0]||!pNurbSrf->knot[1]||"
                            "!pNurbSrf->cv||pNurbSrf->dim<1||pNurbSrf->is_rat<0||"
                            "pNurbSrf->is_rat>1 ||pNurbSrf->order[0]<2||pNurbSrf->order[1]<2||"
                            "pNurbSrf->cv_count[0]<pNurbSrf->order[0]||"
                            "pNurbSrf->cv_count[1]<pNurbSrf->order[1]");
    NK_SURFACE* srf = nk_bld_srf(s->dim, 0, s->order[0] - 1, s->order[1] - 1,
                                 s->cv_count[0] - s->order[0] + 1, s->cv_count[1] - s->order[1] + 1,
                                 -s->is_rat, -s->is_rat, 0, 0);
    if (!srf)
        return HR_OUT_OF_MEMORY;
    NK_SNODE* c0 = corner(srf);
    NK_KNOT* prev = nullptr;
    int k = 0;
    for (NK_SNODE* p = c0; p; p = p->unext, ++k) {
        if (!next_cell(prev, s->knot[0][k], &p->u)) {
            free_half_built(srf);
            return -2;
        }
        prev = p->u;
    }
    prev = nullptr;
    k = 0;
    for (NK_SNODE* p = c0; p; p = p->vnext, ++k) {
        if (!next_cell(prev, s->knot[1][k], &p->v)) {
            free_half_built(srf);
            return -2;
        }
        prev = p->v;
    }
    for (NK_SNODE* col = c0; col; col = col->unext)
        for (NK_SNODE* q = col->vnext; q; q = q->vnext)
            q->u = col->u;
    for (NK_SNODE* row = c0; row; row = row->vnext)
        for (NK_SNODE* q = row->unext; q; q = q->unext)
            q->v = row->v;
    const int len = s->dim + s->is_rat;
    const double* src = s->cv;
    for (NK_SNODE* col = srf->node0; col; col = col->unext)
        for (NK_SNODE* q = col; q; q = q->vnext, src += len)
            std::memcpy(q->Pw, src, (size_t)len * sizeof(double));
    if (s->is_rat) {
        if (srf->node0->Pw[s->dim] < 0)
            for (NK_SNODE* col = srf->node0; col; col = col->unext)
                for (NK_SNODE* q = col; q; q = q->vnext)
                    for (int c = 0; c < len; ++c)
                        q->Pw[c] = -q->Pw[c];
        nk_srf_to_nonhom(srf);
    } else {
        nk_set_sbox(srf);
    }
    // Knots of order multiplicity keep the degree's multiplicity.
    for (int d = 0; d < 2; ++d) {
        NK_SNODE* p = d == 0 ? srf->node0->unext : srf->node0->vnext;
        while (p && (d == 0 ? p->unext : p->vnext)) {
            const int mult = nk_snode_kn_mult(p, d);
            NK_SNODE* after = p;
            for (int i = 0; i < mult && after; ++i)
                after = d == 0 ? after->unext : after->vnext;
            if (mult >= s->order[d] && after) {
                for (int i = 0; i < mult - s->order[d] + 1; ++i) {
                    srf->node = d == 0 ? after->uprev : after->vprev;
                    int err = 0;
                    nk_srf_kn_rem(srf, d, -1, 0, &err);
                }
            }
            p = after;
        }
    }
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    srf->stype = 0;
    srf->node = srf->node0;
    *srf_addr = srf;
    return HR_SUCCESS;
}

int HR_ConvertNK_SURFACEToNurbSrf(const NK_SURFACE* srf, HR_NurbSrf* pNurbSrf)
{
    if (!pNurbSrf)
        return illegal(1002, "ILLEGAL INPUT: !pNurbSrf");
    *pNurbSrf = HR_NurbSrf{};
    if (!srf)
        return illegal(1004, "ILLEGAL INPUT: !srf");
    if (srf->mu < 1 || srf->nu < 1 || srf->mv < 1 || srf->nv < 1 || srf->dim < 1)
        return illegal(1005, "ILLEGAL INPUT: srf->mu < 1 || srf->nu < 1 || srf->mv < 1 || "
                             "srf->nv < 1 || srf->dim < 1");
    if (!srf->node0 || !srf->noden || !srf->node0->u || !srf->node0->v || !srf->noden->u ||
        !srf->noden->v)
        return -2;
    const int mu = srf->mu, mv = srf->mv, nu = srf->nu, nv = srf->nv, dim = srf->dim;
    const NK_SNODE* su = srf->node0;
    for (int k = 1; k < mu && su; ++k)
        su = su->uprev;
    const NK_SNODE* sv = srf->node0;
    for (int k = 1; k < mv && sv; ++k)
        sv = sv->vprev;
    double* ku = collect_knots(
        srf->stype, mu, nu, *srf->node0->u, *srf->noden->u, su,
        [](const void* p) -> const void* { return ((const NK_SNODE*)p)->unext; },
        [](const void* p) -> const double* { return ((const NK_SNODE*)p)->u; });
    if (!ku)
        return -2;
    double* kv = collect_knots(
        srf->stype, mv, nv, *srf->node0->v, *srf->noden->v, sv,
        [](const void* p) -> const void* { return ((const NK_SNODE*)p)->vnext; },
        [](const void* p) -> const double* { return ((const NK_SNODE*)p)->v; });
    if (!kv) {
        std::free(ku);
        return -2;
    }
    const bool rat = srf->ratu || srf->ratv;
    const bool plain = srf->ratu > 0 || (srf->ratu == 0 && srf->ratv > 0);
    const int len = dim + (rat ? 1 : 0);
    const size_t cu = (size_t)(mu + nu), cvn = (size_t)(mv + nv);
    double* cv = (double*)std::malloc(cu * cvn * len * sizeof(double));
    size_t cols = 0;
    bool ok = cv != nullptr;
    for (const NK_SNODE* col = srf->node0; ok && col; col = col->unext, ++cols) {
        size_t rows = 0;
        for (const NK_SNODE* q = col; q; q = q->vnext, ++rows) {
            if (!q->Pw || cols >= cu || rows >= cvn) {
                ok = false;
                break;
            }
            double* g = cv + (cols * cvn + rows) * len;
            std::memcpy(g, q->Pw, (size_t)len * sizeof(double));
            if (plain)
                for (int c = 0; c < dim; ++c)
                    g[c] *= g[dim];
        }
        ok = ok && rows == cvn;
    }
    if (!ok || cols != cu) {
        std::free(cv);
        std::free(ku);
        std::free(kv);
        return -3;
    }
    if (srf->stype == NK_POWER || srf->stype == NK_POWER01) {
        if (nv == 1)
            for (size_t i = 0; i < cu; ++i)
                pow_to_bez(cv + i * cvn * len, mv, (size_t)len, len);
        if (nu == 1)
            for (size_t j = 0; j < cvn; ++j)
                pow_to_bez(cv + j * len, mu, cvn * len, len);
    }
    pNurbSrf->dim = dim;
    pNurbSrf->is_rat = rat ? 1 : 0;
    pNurbSrf->order[0] = mu + 1;
    pNurbSrf->order[1] = mv + 1;
    pNurbSrf->cv_count[0] = (int)cu;
    pNurbSrf->cv_count[1] = (int)cvn;
    pNurbSrf->knot[0] = ku;
    pNurbSrf->knot[1] = kv;
    pNurbSrf->cv = cv;
    return HR_SUCCESS;
}

// ---- points to an interpolating curve ----------------------------------------

// The filled record moved into a new heap record.
static int hand_out(const HR_Nurb& rec, HR_Nurb** nurb)
{
    HR_Nurb* out = (HR_Nurb*)std::malloc(sizeof(HR_Nurb));
    if (!out) {
        std::free(rec.cv);
        std::free(rec.knot);
        return HR_OUT_OF_MEMORY;
    }
    *out = rec;
    *nurb = out;
    return HR_SUCCESS;
}

int HR_ConvertPointsToNK_CURVE(int dim, int point_count, const double* points, double tolerance,
                               int is_closed, const double* start_tangent,
                               const double* end_tangent, int param_type, HR_Nurb** nurb_addr)
{
    if (!nurb_addr)
        return illegal(1881, "ILLEGAL INPUT: !nurb_addr");
    *nurb_addr = nullptr;
    if (dim < 1 || !points)
        return illegal(1882, "ILLEGAL INPUT: dim < 1 || !points");
    if (point_count < 2)
        return illegal(1883, "ILLEGAL INPUT: point_count < 2");
    if (is_closed && point_count == 2)
        return illegal(1884, "ILLEGAL INPUT: is_closed && point_count == 2");
    if (!is_closed && point_count == 2 && !start_tangent && !end_tangent) {
        // A straight segment needs no kernel curve.
        const double d = HR_Distance(dim, points, points + dim);
        if (!(d > 1e-6))
            return -1;
        HR_Nurb rec = {};
        rec.dim = dim;
        rec.order = 2;
        rec.cv_count = 2;
        rec.cv = (double*)std::malloc(2 * (size_t)dim * sizeof(double));
        rec.knot = (double*)std::malloc(2 * sizeof(double));
        if (!rec.cv || !rec.knot) {
            std::free(rec.cv);
            std::free(rec.knot);
            return HR_OUT_OF_MEMORY;
        }
        std::memcpy(rec.cv, points, 2 * (size_t)dim * sizeof(double));
        rec.knot[0] = 0.0;
        rec.knot[1] = d;
        return hand_out(rec, nurb_addr);
    }
    NK_CP_LIST* cpl = nullptr;
    if (nk_pts_to_cpl(dim, point_count, points, &cpl) != 0)
        return -1;
    if (is_closed) {
        NK_CPOINT* cp = nk_bld_cpt(nullptr, cpl->cpn, dim);
        if (!cp) {
            nk_free_cp_list(&cpl);
            return -1;
        }
        nk_v_copy(points, cp->Pw, dim);
        cpl->cpn = cp;
        ++cpl->n;
    }
    const int mode = param_type == 1 ? 0 : (param_type == 2 ? 2 : 1);
    // The kernel normalises given tangents in place: hand it copies.
    std::vector<double> T0(start_tangent ? start_tangent : points,
                           (start_tangent ? start_tangent : points) + dim);
    std::vector<double> T1(end_tangent ? end_tangent : points,
                           (end_tangent ? end_tangent : points) + dim);
    int err = 0;
    NK_SPLINE* bs = nullptr;
    if (!is_closed || end_tangent)
        bs = nk_bs_cub_approx(cpl, tolerance, start_tangent ? T0.data() : nullptr,
                              start_tangent ? 2 : 1, end_tangent ? T1.data() : nullptr,
                              end_tangent ? 2 : 1, mode, &err);
    else
        bs = nk_bs_cub_approx_per(cpl, tolerance, mode, &err);
    nk_free_cp_list(&cpl);
    if (!bs)
        return -1;
    HR_Nurb rec = {};
    const int rc = HR_ConvertNK_SPLINEToNurb(bs, &rec);
    nk_bs_free(&bs);
    if (rc != HR_SUCCESS)
        return rc;
    return hand_out(rec, nurb_addr);
}

// ---- primitive records to kernel shells and surfaces -----------------------------
//
// The solid primitives of the drawing and IGES imports, built in their own
// frame and then moved by their placement (unless it is the identity or all
// zero).

static int place_ob(void* ob, const HR_Xform xform)
{
    if (HR_IsIdentityXform(xform) || HR_IsZeroXform(xform))
        return 0;
    return nk_xform4(ob, xform);
}

// Moves a finished shell into *sh_addr: 0, or -1 (shell freed) when the
// placement fails.
static int hand_out_placed(void* ob, const HR_Xform xform, void** out)
{
    if (place_ob(ob, xform) != 0) {
        nk_free(&ob);
        return -1;
    }
    *out = ob;
    return HR_SUCCESS;
}

static void free_nurb_arrays(HR_Nurb* n)
{
    std::free(n->cv);
    std::free(n->knot);
    n->cv = nullptr;
    n->knot = nullptr;
}

static void free_nurbsrf_arrays(HR_NurbSrf* s)
{
    std::free(s->cv);
    std::free(s->knot[0]);
    std::free(s->knot[1]);
    s->cv = s->knot[0] = s->knot[1] = nullptr;
}

int HR_ConvertSphereToNK_SHELL(const HR_Sphere* pSphere, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1065, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pSphere)
        return illegal(1067, "ILLEGAL INPUT: !pSphere");
    if (!(pSphere->radius > 0.0))
        return illegal(1068, "ILLEGAL INPUT: pSphere->radius <= 0.0");
    const double C[3] = {0.0, 0.0, 0.0};
    NK_SHELL* sh = nk_sh_sphere(C, pSphere->radius);
    if (!sh)
        return -1;  // never success without a shell
    return hand_out_placed(sh, pSphere->xform, (void**)sh_addr);
}

// A toolkit surface built into temporary storage and converted.
static int convert_built_srf(int built, HR_NurbSrf* tmp, NK_SURFACE** srf_addr)
{
    if (built < 0) {
        free_nurbsrf_arrays(tmp);
        return built;
    }
    const int rc = HR_ConvertNurbSrfToNK_SURFACE(tmp, srf_addr);
    free_nurbsrf_arrays(tmp);
    return rc < 0 ? rc : HR_SUCCESS;
}

int HR_ConvertSphereToNK_SURFACE(const HR_Sphere* pSphere, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1046, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    HR_NurbSrf tmp = {};
    return convert_built_srf(HR_NurbSphere(pSphere, &tmp), &tmp, srf_addr);
}

int HR_ConvertTorusToNK_SURFACE(const HR_Torus* pTorus, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1085, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    HR_NurbSrf tmp = {};
    return convert_built_srf(HR_NurbTorus(pTorus, &tmp), &tmp, srf_addr);
}

static bool finite_pts(int n, const double (*P)[3])
{
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(P[i][k]))
                return false;
    return true;
}

// The closed shell of six bilinear faces between the bottom quadrilateral
// and the top one: four sides paired among themselves, then the two ends
// sewn on along their open edges. NULL when a face fails or does not close.
static NK_SHELL* six_face_block(const double (*corner)[3])
{
    NK_SHELL* sh = nk_sh_prism_sides(4, corner, corner + 4);
    if (!sh)
        return nullptr;
    const double* B = corner[0];
    const double* T = corner[4];
    NK_SURFACE* end_srf[2] = {nk_srf_4pt(B, corner[3], corner[2], corner[1]),
                              nk_srf_4pt(T, corner[5], corner[6], corner[7])};
    bool ok = true;
    for (NK_SURFACE*& s : end_srf) {
        NK_FACE* f = ok && s ? nk_srf_to_face(s) : nullptr;
        if (!f) {
            nk_free_srf(&s);
            ok = false;
            continue;
        }
        nk_set_face_box(f);
        int err = 0;
        if (nk_sh_add_face(sh, f, 0.0, &err) <= 0) {
            nk_free_face(&f);
            ok = false;
        }
    }
    if (!ok || nk_sh_unpaired_te(sh, 1)) {
        nk_free((void**)&sh);
        return nullptr;
    }
    sh->outer = 0;
    nk_set_sh_box(sh);
    if (nk_set_sh_outer(sh) == -1)
        nk_sh_flip(sh);
    return sh;
}

int HR_ConvertBlockToNK_SHELL(const HR_Block* pBlock, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1103, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pBlock)
        return illegal(1105, "ILLEGAL INPUT: !pBlock");
    const double (*C)[3] = pBlock->corner;
    if (!finite_pts(8, C))
        return -1;
    const double eps2 = 2.220446049250313e-16;  // 2^-52
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (HR_IsNearPoint(3, C[i], C[j], eps2) && HR_IsNearPoint(3, C[4 + i], C[4 + j], eps2)) {
            // Two corner pairs collapsed: a wedge of the other three of
            // each quadrilateral, in their order.
            HR_Wedge w = {};
            std::memcpy(w.xform, pBlock->xform, sizeof(HR_Xform));
            int k = 0;
            for (int c = 0; c < 4; ++c)
                if (c != j) {
                    std::memcpy(w.corner[k], C[c], sizeof(w.corner[k]));
                    std::memcpy(w.corner[3 + k], C[4 + c], sizeof(w.corner[k]));
                    ++k;
                }
            return HR_ConvertWedgeToNK_SHELL(&w, sh_addr);
        }
    }
    // A parallelepiped when every top corner is its bottom corner moved by
    // one vector: the swept base. Any other block gets six bilinear faces,
    // so that no corner is ignored.
    double V[3];
    nk_v_sub(C[4], C[0], V, 3);
    bool swept = true;
    for (int i = 1; i < 4 && swept; ++i) {
        double Q[3];
        nk_v_add(C[i], V, Q, 3);
        swept = HR_IsNearPoint(3, Q, C[4 + i], eps2 * std::max(1.0, nk_v_dot(Q, Q, 3)));
    }
    NK_SHELL* sh = nullptr;
    if (swept) {
        NK_SURFACE* srf = nk_srf_4pt(C[0], C[3], C[2], C[1]);
        NK_FACE* face = srf ? nk_srf_to_face(srf) : nullptr;
        if (!face)
            nk_free_srf(&srf);
        else
            nk_set_face_box(face);
        sh = face ? nk_face_extrude(&face, V) : nullptr;
        if (face)
            nk_free_face(&face);
    } else {
        sh = six_face_block(C);
    }
    if (!sh)
        return -1;
    return hand_out_placed(sh, pBlock->xform, (void**)sh_addr);
}

int HR_ConvertWedgeToNK_SHELL(const HR_Wedge* pWedge, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1151, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pWedge)
        return illegal(1153, "ILLEGAL INPUT: !pWedge");
    NK_SHELL* sh = nk_sh_wedge(pWedge->corner);
    if (!sh)
        return -1;
    return hand_out_placed(sh, pWedge->xform, (void**)sh_addr);
}

// The frustum's side surface, typed as a cylinder or a cone.
static int frustrum_srf(const HR_Frustrum* pFrustrum, NK_SURFACE** srf_addr)
{
    HR_NurbSrf tmp = {};
    if (HR_NurbFrustrum(pFrustrum, &tmp) < 0) {
        free_nurbsrf_arrays(&tmp);
        HR_ReportError(hr_nk_source, 1367,
                       "HR_ConvertFrustrumToNK_SURFACE: Unable to make valid NK surface");
        return -1;
    }
    const int rc = convert_built_srf(0, &tmp, srf_addr);
    if (rc != HR_SUCCESS)
        return rc;
    const bool cyl = pFrustrum->rx[0] == pFrustrum->rx[1] && pFrustrum->ry[0] == pFrustrum->ry[1] &&
                     pFrustrum->rx[0] == pFrustrum->ry[0];
    (*srf_addr)->stype = cyl ? 2 : 3;
    return HR_SUCCESS;
}

int HR_ConvertFrustrumToNK_SURFACE(const HR_Frustrum* pFrustrum, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1358, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    if (!pFrustrum)
        return illegal(1360, "ILLEGAL INPUT: !pFrustrum");
    return frustrum_srf(pFrustrum, srf_addr);
}

int HR_ConvertFrustrumToNK_SHELL(const HR_Frustrum* pFrustrum, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1384, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pFrustrum)
        return illegal(1386, "ILLEGAL INPUT: !pFrustrum");
    NK_SURFACE* srf = nullptr;
    int rc = frustrum_srf(pFrustrum, &srf);
    if (rc != HR_SUCCESS)
        return rc;
    NK_FACE* face = nk_srf_to_face(srf);
    if (!face) {
        nk_free_srf(&srf);
        return -1;
    }
    nk_set_face_box(face);
    NK_SHELL* sh = nk_faces_to_sh(face);
    if (!sh) {
        nk_free_face(&face);
        return -1;
    }
    sh->outer = 0;
    NK_TEDGE* ends[2] = {face->bnd0->te0, face->bnd0->te0->next->next};
    bool closed = true;
    for (int k = 0; k < 2; ++k) {
        if (pFrustrum->rx[k] <= 0.0)
            continue;  // the end is a point
        NK_TEDGE* te = ends[k];
        if (CapTedgeLoopWithPlane(1, &te) != 0)
            closed = false;
    }
    if (closed)
        sh->outer = 1;
    nk_set_sh_box(sh);
    return hand_out_placed(sh, pFrustrum->xform, (void**)sh_addr);
}

// Degree-1 toolkit line from P to Q in dim 3, knots 0 and their distance
// (at least a tiny positive length so that the knots increase).
static int nurb_line(const double* P, const double* Q, HR_Nurb* n)
{
    *n = HR_Nurb{};
    n->dim = 3;
    n->order = 2;
    n->cv_count = 2;
    n->cv = (double*)std::malloc(6 * sizeof(double));
    n->knot = (double*)std::malloc(2 * sizeof(double));
    if (!n->cv || !n->knot) {
        free_nurb_arrays(n);
        return HR_OUT_OF_MEMORY;
    }
    std::memcpy(n->cv, P, 3 * sizeof(double));
    std::memcpy(n->cv + 3, Q, 3 * sizeof(double));
    n->knot[0] = 0.0;
    n->knot[1] = HR_Distance(3, P, Q);
    return n->knot[1] > 0.0 ? HR_SUCCESS : -1;
}

int HR_ConvertSlabToNK_SHELL(const HR_Slab* pSlab, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1422, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pSlab)
        return illegal(1424, "ILLEGAL INPUT: !pSlab");
    if (pSlab->height == 0.0)
        return illegal(1425, "ILLEGAL INPUT: pSlab->height == 0.0");
    if (pSlab->segment_count < 1 || !pSlab->points || !pSlab->arc_flags ||
        !std::isfinite(pSlab->height))
        return illegal(1426, "ILLEGAL INPUT: pSlab->segment_count < 1 || !pSlab->points || "
                             "!pSlab->arc_flags");
    // The profile needs segments + 2 x arcs + 1 points; the record says how
    // many it holds.
    int64_t need = 1;
    for (int s = 0; s < pSlab->segment_count; ++s)
        need += pSlab->arc_flags[s] ? 3 : 1;
    if (pSlab->point_count < need)
        return illegal(1427, "ILLEGAL INPUT: pSlab->point_count too small");
    NK_CURVE* crv = nk_bld_crv(3);
    if (!crv)
        return -1;
    int i = 0;
    for (int s = 0; s < pSlab->segment_count; ++s) {
        const double* p = pSlab->points + 2 * (size_t)i;
        HR_Nurb n = {};
        int rc;
        if (!pSlab->arc_flags[s]) {
            const double P[3] = {p[0], p[1], 0.0}, Q[3] = {p[2], p[3], 0.0};
            rc = nurb_line(P, Q, &n);
            i += 1;
        } else {
            HR_Arc arc = {};
            for (int k = 0; k < 2; ++k) {
                arc.start[k] = p[k];
                arc.center[k] = p[2 + k];
                arc.mid[k] = p[4 + k];
                arc.end[k] = p[6 + k];
            }
            arc.normal[2] = 1.0;
            arc.dim = 3;
            rc = HR_ArcToNurb(&arc, &n);
            i += 3;
        }
        NK_SPLINE* bs = nullptr;
        if (rc == HR_SUCCESS)
            rc = HR_ConvertNurbToNK_SPLINE(&n, &bs);
        free_nurb_arrays(&n);
        if (rc != HR_SUCCESS || !bs) {
            nk_free_crv(&crv);
            return -1;
        }
        nk_crv_add_bs(crv, bs);
    }
    crv->form = 1;
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_FACE* face = nk_bld_face_pln(&crv, O, N, X, Y);
    if (!face) {
        nk_free_crv(&crv);
        return -1;
    }
    if (pSlab->height > 0.0)
        face->flipnorm = face->flipnorm ? 0 : 1;
    const double V[3] = {0.0, 0.0, pSlab->height};
    NK_SHELL* sh = nk_face_extrude(&face, V);
    if (face)
        nk_free_face(&face);
    if (!sh)
        return -1;
    return hand_out_placed(sh, pSlab->xform, (void**)sh_addr);
}

// The point of control point p of bs in plain coordinates.
static void plain_cp(const NK_SPLINE* bs, const NK_NODE* p, double* P)
{
    const int dim = bs->dim;
    for (int k = 0; k < 3; ++k)
        P[k] = k < dim ? p->Pw[k] : 0.0;
    if (bs->rat == -1 && p->Pw[dim] != 0.0)
        for (int k = 0; k < 3; ++k)
            P[k] /= p->Pw[dim];
}

// Calls f(P) for every control point of the curve's splines.
template <class F>
static void for_each_cp(NK_CURVE* crv, F f)
{
    NK_SPLINE* bs = crv->bs0;
    for (int s = 0; s < crv->nbs && bs; ++s, bs = bs->next)
        for (NK_NODE* p = bs->node0; p && p->Pw; p = p->next) {
            double P[3];
            plain_cp(bs, p, P);
            f(P);
            if (p == bs->noden)
                break;
        }
}

static NK_FACE* te_face(const NK_TEDGE* te)
{
    return te->owner ? te->owner->owner : nullptr;
}

// Whether the cap runs this tedge's edge backwards.
static int cap_reversed(const NK_TEDGE* te)
{
    const NK_FACE* f = te_face(te);
    return f ? te->revedge == f->flipnorm : te->revedge == 0;
}

int CapTedgeLoopWithPlane(int count, NK_TEDGE** tedges)
{
    if (count < 1 || !tedges)
        return -1;
    std::vector<double> P((size_t)count * 3);
    std::vector<double> dom((size_t)count * 2);
    for (int i = 0; i < count; ++i) {
        NK_TEDGE* te = tedges[i];
        if (!te || te->twin || !te->edge || te->edge->dim != 3)
            return -1;
        if (nk_domain(te->edge, &dom[2 * (size_t)i]) != 0)
            return -2;
        const NK_FACE* f = te_face(te);
        const double t = f && f->flipnorm ? dom[2 * (size_t)i] : dom[2 * (size_t)i + 1];
        if (nk_eval1_0(t, te->edge, &P[3 * (size_t)i]) < 0)
            return -3;
    }
    double Q[3][3], X[3], Y[3], N[3];
    if (count == 1) {
        const double t0 = dom[0], t1 = dom[1];
        const double h = cap_reversed(tedges[0]) ? 0.25 : 0.75;
        const double ts[3] = {t0, 0.5 * (t0 + t1), (1.0 - h) * t1 + h * t0};
        for (int k = 0; k < 3; ++k)
            if (nk_eval1_0(ts[k], tedges[0]->edge, Q[k]) < 0)
                return -3;
        nk_v_sub(Q[0], Q[2], X, 3);
    } else {
        for (int k = 0; k < 3; ++k)
            std::memcpy(Q[k], &P[3 * (size_t)(k < count ? k : count - 1)], sizeof(Q[k]));
        nk_v_sub(Q[2], Q[1], X, 3);
    }
    if (HR_UnitVector(3, X, X) != 0)
        return -4;
    if (HR_NormalTo3Points(Q[0], Q[1], Q[2], N) < 0)
        return -5;
    nk_v_cross(N, X, Y);
    if (HR_UnitVector(3, Y, Y) != 0)
        return -5;
    const double* O = Q[0];
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < count; ++i)
        for_each_cp(tedges[i]->edge, [&](const double* C) {
            double D[3];
            nk_v_sub(C, O, D, 3);
            const double c[2] = {nk_v_dot(D, X, 3), nk_v_dot(D, Y, 3)};
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        });
    for (int k = 0; k < 2; ++k) {
        const double w = (hi[k] - lo[k]) * 0.0625;
        lo[k] -= w;
        hi[k] += w;
        if (!(hi[k] > lo[k]))
            return -6;
    }
    // The bilinear cap: corners O + x X + y Y at the widened extremes.
    double cv[12], ku[2] = {lo[0], hi[0]}, kv[2] = {lo[1], hi[1]};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 3; ++k)
                cv[(i * 2 + j) * 3 + k] = O[k] + (i ? hi[0] : lo[0]) * X[k] +
                                          (j ? hi[1] : lo[1]) * Y[k];
    HR_NurbSrf cap = {};
    cap.dim = 3;
    cap.order[0] = cap.order[1] = 2;
    cap.cv_count[0] = cap.cv_count[1] = 2;
    cap.knot[0] = ku;
    cap.knot[1] = kv;
    cap.cv = cv;
    NK_SURFACE* srf = nullptr;
    if (HR_ConvertNurbSrfToNK_SURFACE(&cap, &srf) != HR_SUCCESS || !srf)
        return -6;
    srf->stype = 1;  // PLANE
    NK_TEDGE* te0 = nullptr;
    for (int i = 0; i < count; ++i) {
        NK_TEDGE* in = tedges[i];
        const int rev = cap_reversed(in) ? 1 : 0;
        NK_CURVE* pc = nk_crv_to_plane2d(in->edge, O, N, X, Y);
        double off = 0.0;
        for_each_cp(in->edge, [&](const double* C) {
            double D[3];
            nk_v_sub(C, O, D, 3);
            off = std::max(off, std::fabs(nk_v_dot(D, N, 3)));
        });
        NK_TEDGE* te = nullptr;
        if (pc) {
            if (rev)
                nk_crv_rev(pc);
            te = nk_bld_te(te0, te0 ? te0->prev : nullptr, nullptr, nullptr,
                           off > 1e-6 ? off : 0.0, rev, -1, 0, pc, 0.0, nullptr);
        }
        if (!te) {
            nk_free_crv(&pc);
            nk_free_te_ring(&te0);
            nk_free_srf(&srf);
            return -7;
        }
        if (!te0)
            te0 = te;
    }
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
    NK_FACE* face = bnd ? nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd) : nullptr;
    if (!face) {
        if (bnd)
            nk_free_bnd(&bnd);
        else
            nk_free_te_ring(&te0);
        nk_free_srf(&srf);
        return -8;
    }
    int err = 0;
    nk_face_te_count(face, &err);
    if (err) {
        nk_free_face(&face);
        return -9;
    }
    nk_set_bnd_box(bnd);
    nk_set_face_box(face);
    NK_TEDGE* te = bnd->te0;
    for (int i = 0; i < count; ++i, te = te->next) {
        te->twin = tedges[i];
        tedges[i]->twin = te;
    }
    NK_FACE* host = te_face(tedges[0]);
    if (host && host->owner) {
        face->next = host;
        face->prev = host->prev;
        host->prev->next = face;
        host->prev = face;
        face->owner = host->owner;
    }
    return 0;
}

// The i-th tedge of a loop.
static NK_TEDGE* nth_te(NK_BOUNDARY* bnd, int i)
{
    NK_TEDGE* te = bnd->te0;
    for (int k = 0; k < i; ++k)
        te = te->next;
    return te;
}

NK_SHELL* JoinThreeSurfacesToNK_SHELL(NK_SURFACE** srf)
{
    if (!srf)
        return nullptr;
    NK_FACE* F[3] = {};
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        ok = ok && srf[i] && srf[i]->formv == 0 && srf[i]->polev == 0;
    for (int i = 0; i < 3 && ok; ++i) {
        F[i] = nk_srf_to_face(srf[i]);
        ok = F[i] != nullptr;
    }
    if (!ok) {
        for (int i = 0; i < 3; ++i) {
            if (F[i])
                nk_free_face(&F[i]);
            else
                nk_free_srf(&srf[i]);
        }
        return nullptr;
    }
    // Face i's start section (first tedge) is the end section (third
    // tedge) of face i - 1, which gives up its own copy of the edge.
    for (int i = 0; i < 3; ++i) {
        NK_TEDGE* a = nth_te(F[i]->bnd0, 0);
        NK_TEDGE* b = nth_te(F[(i + 2) % 3]->bnd0, 2);
        double dom[2] = {0.0, 1.0};
        nk_domain(a->edge, dom);
        nk_free_crv(&b->edge);
        b->revedge = 1;
        nk_crv_reparam(b->pedge, -dom[1], -dom[0]);
        a->twin = b;
        b->twin = a;
    }
    // Ring 0, 2, 1.
    F[0]->next = F[2];
    F[2]->next = F[1];
    F[1]->next = F[0];
    F[0]->prev = F[1];
    F[1]->prev = F[2];
    F[2]->prev = F[0];
    for (NK_FACE* f : F)
        nk_set_face_box(f);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, F[0]);
    if (!sh) {
        NK_FACE* f0 = F[0];
        nk_free_face_ring(&f0);
        return nullptr;
    }
    nk_set_sh_box(sh);
    int closed_u = 0;
    for (NK_FACE* f : F)
        closed_u += f->srf->formu != 0;
    if (closed_u == 3) {
        sh->outer = 1;
    } else if (closed_u == 0) {
        NK_TEDGE* last[3] = {nth_te(F[0]->bnd0, 3), nth_te(F[1]->bnd0, 3), nth_te(F[2]->bnd0, 3)};
        NK_TEDGE* second[3] = {nth_te(F[0]->bnd0, 1), nth_te(F[2]->bnd0, 1),
                               nth_te(F[1]->bnd0, 1)};
        if (CapTedgeLoopWithPlane(3, last) == 0 && CapTedgeLoopWithPlane(3, second) == 0)
            sh->outer = 1;
        nk_set_sh_box(sh);
    }
    return sh;
}

// Projects the vertices of section column (0 the start, 1 the end of the
// sweep) along z onto the plane through (0, 0, z0) with normal N.
static void cut_section(HR_NurbSrf* s, int column, const double* N, double z0)
{
    const double E[4] = {N[0], N[1], N[2], -N[2] * z0};
    HR_Xform M;
    if (HR_GetSkewProjectionXform(E, nullptr, M) != 0)
        return;
    const int cvdim = s->dim + s->is_rat;
    const int i = column == 0 ? 0 : s->cv_count[0] - 1;
    double* row = s->cv + (size_t)i * (size_t)s->cv_count[1] * (size_t)cvdim;
    HR_XformPoints(M, s->dim, s->is_rat, s->cv_count[1], cvdim, row, cvdim, row);
}

int ConvertFilletOrChamferToNK_SHELL(int revolve, const HR_Nurb* profile, const double* corner,
                                     double sweep, const HR_EndCuts* cuts, const HR_Xform xform,
                                     int make_shell, void** out)
{
    *out = nullptr;
    const int n_crv = make_shell ? 3 : 1;
    HR_Nurb legs[2] = {};
    HR_NurbSrf srf[3] = {};
    NK_SURFACE* ksrf[3] = {};
    int rc = HR_SUCCESS;
    if (make_shell) {
        double P0[3] = {}, P1[3] = {};
        HR_EvNurbPoint(profile, 0, profile->knot[profile->order - 2], P0);
        HR_EvNurbPoint(profile, 0, profile->knot[profile->cv_count - 1], P1);
        rc = nurb_line(P1, corner, &legs[0]);
        if (rc == HR_SUCCESS)
            rc = nurb_line(corner, P0, &legs[1]);
    }
    const HR_Nurb* section[3] = {profile, &legs[0], &legs[1]};
    double umax = 0.0;
    for (int k = 0; k < n_crv && rc == HR_SUCCESS; ++k) {
        HR_ProfileInput in = {};
        in.pProfileNurb = const_cast<HR_Nurb*>(section[k]);
        if (revolve) {
            in.Point1[2] = 1.0;
            in.angle1 = sweep;
            rc = HR_RevolveNurb(&in, &srf[k]) < 0 ? -1 : HR_SUCCESS;
        } else {
            in.Direction[2] = sweep;
            rc = HR_ExtrudeNurb(&in, &srf[k]) < 0 ? -1 : HR_SUCCESS;
        }
        double t0 = 0.0, t1 = 0.0;
        if (rc == HR_SUCCESS && HR_GetNurbSrfDomain(&srf[k], 0, &t0, &t1) == 0)
            umax = std::max(umax, t1 - t0);
    }
    for (int k = 0; k < n_crv && rc == HR_SUCCESS; ++k) {
        if (make_shell)
            HR_SetNurbSrfDomain(0, 0.0, umax, &srf[k]);
        if (!revolve && cuts) {
            if (cuts->start_normal[2] != -1.0)
                cut_section(&srf[k], 0, cuts->start_normal, 0.0);
            if (cuts->end_normal[2] != 1.0)
                cut_section(&srf[k], 1, cuts->end_normal, sweep);
        }
        if (HR_ConvertNurbSrfToNK_SURFACE(&srf[k], &ksrf[k]) != HR_SUCCESS)
            rc = -1;
        else
            ksrf[k]->stype = k == 0 ? (revolve ? 5 : 2) : (revolve ? 6 : 1);
    }
    for (int k = 0; k < 3; ++k)
        free_nurbsrf_arrays(&srf[k]);
    free_nurb_arrays(&legs[0]);
    free_nurb_arrays(&legs[1]);
    void* result = nullptr;
    if (rc == HR_SUCCESS) {
        if (make_shell)
            result = JoinThreeSurfacesToNK_SHELL(ksrf);  // takes the surfaces
        else
            result = ksrf[0];
    } else {
        for (NK_SURFACE*& s : ksrf)
            nk_free_srf(&s);
    }
    if (!result) {
        HR_ReportWarning(hr_nk_source, 1731, "ConvertFilletOrChamferToNK_SHELL: unable to convert.");
        return HR_FAILURE;
    }
    if (place_ob(result, xform) != 0) {
        nk_free(&result);
        return HR_FAILURE;
    }
    *out = result;
    return HR_SUCCESS;
}

// The chamfer's straight profile, P1 to P2 or (backwards) P2 to P1.
static int chamfer_profile(const HR_Chamfer* c, bool forward, HR_Nurb* n)
{
    return nurb_line(forward ? c->point[1] : c->point[2], forward ? c->point[2] : c->point[1], n);
}

static int convert_chamfer(const HR_Chamfer* c, bool forward, int make_shell, void** out)
{
    HR_Nurb profile = {};
    if (chamfer_profile(c, forward, &profile) != HR_SUCCESS) {
        free_nurb_arrays(&profile);
        HR_ReportWarning(hr_nk_source, 1731, "ConvertFilletOrChamferToNK_SHELL: unable to convert.");
        return HR_FAILURE;
    }
    const int rc = ConvertFilletOrChamferToNK_SHELL(c->revolve, &profile, c->point[0], c->sweep,
                                                    &c->cuts, c->xform, make_shell, out);
    free_nurb_arrays(&profile);
    return rc;
}

int HR_ConvertChamferToNK_SHELL(const HR_Chamfer* pChamfer, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1743, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pChamfer)
        return illegal(1745, "ILLEGAL INPUT: !pChamfer");
    return convert_chamfer(pChamfer, pChamfer->revolve != 0, 1, (void**)sh_addr);
}

int HR_ConvertChamferToNK_SURFACE(const HR_Chamfer* pChamfer, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1795, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    if (!pChamfer)
        return illegal(1797, "ILLEGAL INPUT: !pChamfer");
    return convert_chamfer(pChamfer, true, 0, (void**)srf_addr);
}

static bool usable_profile(const HR_Nurb* n)
{
    return n->cv && n->knot && n->dim == 3 && (n->is_rat == 0 || n->is_rat == 1) &&
           n->order >= 2 && n->cv_count >= n->order;
}

int HR_ConvertFilletToNK_SHELL(const HR_Fillet* pFillet, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1779, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pFillet)
        return illegal(1781, "ILLEGAL INPUT: !pFillet");
    if (!usable_profile(&pFillet->profile))
        return HR_FAILURE;
    return ConvertFilletOrChamferToNK_SHELL(pFillet->revolve, &pFillet->profile, pFillet->corner,
                                            pFillet->sweep, &pFillet->cuts, pFillet->xform, 1,
                                            (void**)sh_addr);
}

int HR_ConvertFilletToNK_SURFACE(const HR_Fillet* pFillet, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1819, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    if (!pFillet)
        return illegal(1821, "ILLEGAL INPUT: !pFillet");
    if (!usable_profile(&pFillet->profile))
        return HR_FAILURE;
    return ConvertFilletOrChamferToNK_SHELL(pFillet->revolve, &pFillet->profile, pFillet->corner,
                                            pFillet->sweep, &pFillet->cuts, pFillet->xform, 0,
                                            (void**)srf_addr);
}

// ---- kernel objects to meshes and polylines -----------------------------------------
//
// Surfaces, faces and shells go through the toolkit's surface mesher on a
// toolkit copy of their surface. Trimming edges are sampled once per edge
// and the same samples go into both neighbouring faces' meshes, so that a
// shell's meshes meet without cracks; the meshes are then stitched.

namespace {

struct MeshFaceRec {
    NK_FACE* face = nullptr;
    NK_SURFACE* srf = nullptr;
    HR_NurbSrf* tsrf = nullptr;  // owned by the mesh once built
    HR_Mesh* mesh = nullptr;
    double step = 0.0;           // the larger of the u and v grid steps
};

struct EdgePiece {
    int side_face[2] = {-1, -1};
    NK_TEDGE* te[2] = {};
    NK_TEDGE* owner = nullptr;   // the tedge holding the edge curve
    NK_CURVE* edge = nullptr;
    HR_Polyline poly = {};
    bool closed = false;
    int bnd[2] = {0, 0};
    int end_vertex[2] = {0, 0};
};

void release_toolkit_srf(void* p)
{
    HR_NurbSrf* s = static_cast<HR_NurbSrf*>(p);
    free_nurbsrf_arrays(s);
    std::free(s);
}

double to_radians(const HR_MeshParams* p, double a)
{
    if (p->angle_unit == 1)
        return a * 0.017453292519943295;
    if (p->angle_unit == 2)
        return a * 0.015707963267948967;
    return a;
}

// The mean grid step of a built mesh in direction dir.
double grid_step(const HR_Mesh* m, int dir)
{
    const int n = dir == 0 ? m->cell_count_u : m->cell_count_v;
    const double* g = dir == 0 ? m->u_grid : m->v_grid;
    return n > 0 ? (g[n] - g[0]) / n : 0.0;
}

// Toolkit copy of srf in a new heap record.
HR_NurbSrf* toolkit_copy(NK_SURFACE* srf)
{
    HR_NurbSrf* t = (HR_NurbSrf*)std::calloc(1, sizeof(HR_NurbSrf));
    if (!t)
        return nullptr;
    if (HR_ConvertNK_SURFACEToNurbSrf(srf, t) != HR_SUCCESS) {
        std::free(t);
        return nullptr;
    }
    return t;
}

// Builds the (untriangulated) mesh of rec's surface over [u0, u1] x [v0,
// v1]: 0, or -2 when the mesher cannot be prepared (the copy freed).
int build_mesh(MeshFaceRec& rec, const double* dom, const HR_MeshParams* p)
{
    HR_MeshInput* in = nullptr;
    if (HR_PrepareMeshInput(rec.tsrf, dom[0], dom[1], dom[2], dom[3], p, &in) != HR_SUCCESS ||
        !in) {
        std::free(in);
        release_toolkit_srf(rec.tsrf);
        rec.tsrf = nullptr;
        return -2;
    }
    in->release = release_toolkit_srf;
    const int rc = HR_BuildMesh(in, &rec.mesh);
    std::free(in);
    if (rc != HR_SUCCESS || !rec.mesh) {
        release_toolkit_srf(rec.tsrf);
        rec.tsrf = nullptr;
        return -2;
    }
    rec.tsrf = nullptr;  // the mesh releases it
    rec.step = std::max(grid_step(rec.mesh, 0), grid_step(rec.mesh, 1));
    return 0;
}

// Complexity of a face's loops for its least grid: 0, 4, 7, 8 or 10.
int loop_complexity(NK_FACE* face)
{
    int sum = 0, loops = 0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        ++loops;
        NK_TEDGE* te = b->te0;
        do {
            if (te->pedge) {
                NK_SPLINE* bs = te->pedge->bs0;
                for (int s = 0; s < te->pedge->nbs && bs && sum < 200; ++s, bs = bs->next)
                    sum += bs->m + bs->n;
            }
            te = te->next;
        } while (te && te != b->te0 && sum < 200);
        b = b->next;
    } while (b && b != face->bnd0);
    int c = sum >= 100 ? 8 : sum >= 50 ? 7 : sum >= 25 ? 4 : 0;
    if (loops > 2)
        c = 10;
    else if (loops == 2)
        c = std::max(c, 7);
    return c;
}

// Face set-up: toolkit copy, domain narrowed to the outer loop's box, the
// least grid from the loops' complexity, the mesh built.
int setup_face(MeshFaceRec& rec, const HR_MeshParams* params)
{
    rec.srf = rec.face->srf;
    rec.tsrf = rec.srf ? toolkit_copy(rec.srf) : nullptr;
    if (!rec.tsrf)
        return -1;
    double dom[4];
    HR_GetNurbSrfDomain(rec.tsrf, 0, &dom[0], &dom[1]);
    HR_GetNurbSrfDomain(rec.tsrf, 1, &dom[2], &dom[3]);
    NK_BOUNDARY* b0 = rec.face->bnd0;
    if (b0 && !b0->box)
        nk_set_bnd_box(b0);
    if (b0 && b0->box)
        for (int d = 0; d < 2; ++d) {
            const double lo = b0->box->min[d], hi = b0->box->max[d];
            const double range = dom[2 * d + 1] - dom[2 * d];
            if (!(hi > lo))
                continue;
            if (lo - dom[2 * d] > range / 64)
                dom[2 * d] = lo;
            if (dom[2 * d + 1] - hi > range / 64)
                dom[2 * d + 1] = hi;
        }
    HR_MeshParams p = *params;
    if (p.min_quads < 100 && rec.face->bnd0) {
        const int c = loop_complexity(rec.face);
        if (p.min_quads < c * c) {
            p.min_quads = c * c;
            if (p.max_triangles > 1 && p.max_triangles / 2 < c * c)
                p.min_quads = p.max_triangles / 2;
        }
    }
    return build_mesh(rec, dom, &p);
}

NK_FACE* tedge_face(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// Samples the piece's edge curve into its polyline.
int sample_piece(EdgePiece& pc, double angle, const HR_MeshParams* p, double max_length)
{
    HR_InitPolyline(3, &pc.poly);
    NK_SPLINE* bs = pc.edge->bs0;
    for (int s = 0; s < pc.edge->nbs && bs; ++s, bs = bs->next) {
        HR_Nurb n = {};
        int rc = HR_ConvertNK_SPLINEToNurb(bs, &n);
        if (rc == HR_SUCCESS) {
            double t0 = 0, t1 = 0;
            HR_GetNurbDomain(&n, &t0, &t1);
            rc = HR_NurbToPolyline(&n, t0, t1, s == 0, 0, 0, angle, p->chord_ratio, 0.0,
                                   p->max_chord, max_length, &pc.poly);
        }
        free_nurb_arrays(&n);
        if (rc != HR_SUCCESS)
            return rc;
    }
    const int n = pc.poly.count;
    pc.closed = n >= 4 && (pc.edge->form >= 1 ||
                           HR_IsSamePoint(3, pc.poly.P, pc.poly.P + 3 * (size_t)(n - 1)));
    return HR_SUCCESS;
}

// Puts the piece into the mesh of side k as a boundary.
int insert_piece(EdgePiece& pc, int k, MeshFaceRec& rec)
{
    NK_TEDGE* te = pc.te[k];
    HR_Mesh* m = rec.mesh;
    const int n = pc.poly.count;
    if (n < 2 || !te->pedge)
        return 0;
    double pd[2];
    if (nk_domain(te->pedge, pd) != 0)
        return -1;
    double ud[2], vd[2];
    HR_GetMeshDomain(m, 0, &ud[0], &ud[1]);
    HR_GetMeshDomain(m, 1, &vd[0], &vd[1]);
    const bool backwards = te->revedge != 0;
    std::vector<int> vi;
    vi.reserve((size_t)n);
    for (int j = 0; j < n; ++j) {
        const int idx = backwards ? n - 1 - j : j;
        double uv[2] = {0, 0};
        if (j == 0 || j == n - 1) {
            if (nk_eval1_0(j == 0 ? pd[0] : pd[1], te->pedge, uv) < 0)
                return -1;
        } else {
            double tp = 0, tq = 0;
            if (nk_te_pedge_t(pc.owner, pc.poly.t[idx], &tp, &tq) != 0)
                return -1;
            if (nk_eval1_0(te == pc.owner ? tp : tq, te->pedge, uv) < 0)
                return -1;
        }
        uv[0] = std::clamp(uv[0], ud[0], ud[1]);
        uv[1] = std::clamp(uv[1], vd[0], vd[1]);
        int v = HR_FindMeshVertex(m, uv[0], uv[1]);
        if (v <= 0) {
            double N[3] = {0, 0, 0};
            nk_eval2_nrm(uv[0], uv[1], rec.srf, 1, N);
            const int pt = HR_AddMeshPoint(m, pc.poly.P + 3 * (size_t)idx);
            const int nr = HR_AddMeshNormal(m, N);
            if (pt < 0 || nr < 0)
                return HR_OUT_OF_MEMORY;
            v = HR_AddCellVertex(m, pt, nr, uv[0], uv[1], nullptr);
            if (v < 0)
                return v;
        }
        if (vi.empty() || vi.back() != v)
            vi.push_back(v);
    }
    const bool pcurve_closed = te->pedge->form >= 1;
    if (pc.closed && pcurve_closed) {
        if (vi.size() < 4) {
            HR_ReportError(hr_nk_source, 5289, "Mesher will ignore degenerate closed boundary");
            return 0;
        }
        vi.back() = vi.front();
    } else if (pc.closed && vi.size() >= 2) {
        m->vertices[vi.back()].point = m->vertices[vi.front()].point;
        m->vertices[vi.back()].normal = m->vertices[vi.front()].normal;
    }
    if (vi.size() < 2)
        return 0;
    const int inner = te->owner && te->owner->btype != 0 ? 1 : 0;
    const int before = m->boundary_count;
    const int rc = HR_AddMeshBoundary(m, inner, 1, (int)vi.size(), vi.data(), nullptr);
    if (rc == 0 && m->boundary_count > before)
        pc.bnd[k] = m->boundary_count - 1;  // the boundary just added
    return rc < 0 ? rc : 0;
}

// The unit normal of the mesh at boundary vertex v.
void vertex_normal(const HR_Mesh* m, int v, double* N)
{
    const int n = m->vertices[v].normal;
    for (int c = 0; c < 3; ++c)
        N[c] = n > 0 && n < m->normal_count ? m->normals[n][c] : 0.0;
}

// Shared vertex numbers and facing edge links between the two sides'
// meshes of every piece, creases where the faces' normals part by more
// than 10 degrees.
void stitch(std::vector<EdgePiece>& pieces, std::vector<MeshFaceRec>& recs)
{
    int next_number = 0;
    // Polyline ends: one number per distinct end point.
    for (size_t i = 0; i < pieces.size(); ++i) {
        EdgePiece& a = pieces[i];
        if (a.poly.count < 1)
            continue;
        for (int e = 0; e < 2; ++e) {
            if (a.end_vertex[e])
                continue;
            a.end_vertex[e] = e == 1 && a.closed ? a.end_vertex[0] : ++next_number;
            const double* P = a.poly.P + 3 * (size_t)(e ? a.poly.count - 1 : 0);
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                EdgePiece& b = pieces[j];
                for (int f = 0; f < 2 && b.poly.count > 0; ++f)
                    if (!b.end_vertex[f] &&
                        HR_IsSamePoint(3, P, b.poly.P + 3 * (size_t)(f ? b.poly.count - 1 : 0)))
                        b.end_vertex[f] = a.end_vertex[e];
            }
        }
    }
    const double cos10 = 0.98480775301220802;
    for (EdgePiece& pc : pieces) {
        if (pc.side_face[1] < 0 || !pc.bnd[0] || !pc.bnd[1])
            continue;
        HR_Mesh* m[2] = {recs[(size_t)pc.side_face[0]].mesh, recs[(size_t)pc.side_face[1]].mesh};
        const HR_MeshBoundary* B[2] = {&m[0]->boundaries[pc.bnd[0]], &m[1]->boundaries[pc.bnd[1]]};
        if (B[0]->skipped || B[1]->skipped || B[0]->vertex_count != B[1]->vertex_count ||
            B[0]->vertex_count < 2)
            continue;
        const int n = B[0]->vertex_count;
        // The second side runs the other way round when its first point is
        // the first side's last.
        const int* V0 = B[0]->vertices;
        const int* V1 = B[1]->vertices;
        const double* P00 = m[0]->points[m[0]->vertices[V0[0]].point];
        const double* P10 = m[1]->points[m[1]->vertices[V1[0]].point];
        const bool same_way = HR_IsSamePoint(3, P00, P10) && !pc.closed;
        auto other = [&](int k) { return same_way ? k : n - 1 - k; };
        bool crease = false;
        for (int k : {0, n - 1}) {
            double N0[3], N1[3];
            vertex_normal(m[0], V0[k], N0);
            vertex_normal(m[1], V1[other(k)], N1);
            if (nk_v_dot(N0, N1, 3) < cos10)
                crease = true;
        }
        for (int k = 0; k + 1 < n; ++k) {
            const int e0 = B[0]->edges[k];
            const int e1 = B[1]->edges[same_way ? k : n - 2 - k];
            if (e0 <= 0 || e1 <= 0 || e0 >= m[0]->edge_count || e1 >= m[1]->edge_count)
                continue;
            HR_MeshEdge& E0 = m[0]->edges[e0];
            HR_MeshEdge& E1 = m[1]->edges[e1];
            E0.link_mesh = pc.side_face[1] + 1;
            E0.link_edge = e1;
            E1.link_mesh = pc.side_face[0] + 1;
            E1.link_edge = e0;
            E0.crease = E1.crease = crease ? 1 : 0;
        }
        for (int k = 0; k < n; ++k) {
            HR_MeshVertex& A = m[0]->vertices[V0[k]];
            HR_MeshVertex& C = m[1]->vertices[V1[other(k)]];
            if (k == 0 || k == n - 1) {
                const int num = pc.end_vertex[k == 0 ? 0 : 1];
                A.shared = C.shared = num;
                continue;
            }
            const int num = A.shared ? A.shared : C.shared ? C.shared : ++next_number;
            A.shared = C.shared = num;
        }
    }
}

void destroy_all(std::vector<MeshFaceRec>& recs, std::vector<EdgePiece>& pieces)
{
    for (MeshFaceRec& r : recs) {
        HR_DestroyMesh(&r.mesh);
        if (r.tsrf)
            release_toolkit_srf(r.tsrf);
        r.tsrf = nullptr;
    }
    for (EdgePiece& pc : pieces)
        HR_FreePolyline(&pc.poly);
}

// The sampling angle of the edges: 10 degrees or more halved, between 5
// and 10 degrees 5 degrees.
double edge_angle(const HR_MeshParams* p)
{
    double a = to_radians(p, p->angle);
    const double five = 0.0872664626, ten = 2 * 0.087266462599716474;
    if (a >= ten)
        a *= 0.5;
    else if (a > five)
        a = five;
    return a;
}

// Meshes the faces with their edge pieces: samples every piece once,
// inserts it into its sides' meshes, triangulates, finishes and flips.
int mesh_faces(std::vector<MeshFaceRec>& recs, std::vector<EdgePiece>& pieces,
               const HR_MeshParams* p)
{
    const double angle = edge_angle(p);
    for (EdgePiece& pc : pieces) {
        double lim = 0.0;
        for (int k = 0; k < 2; ++k) {
            if (pc.side_face[k] < 0)
                continue;
            const double s = recs[(size_t)pc.side_face[k]].step;
            if (s > 0 && (lim == 0.0 || s < lim))
                lim = s;
        }
        if (sample_piece(pc, angle, p, 0.75 * lim) != HR_SUCCESS)
            return -1;
        for (int k = 0; k < 2; ++k)
            if (pc.side_face[k] >= 0) {
                const int rc = insert_piece(pc, k, recs[(size_t)pc.side_face[k]]);
                if (rc == HR_OUT_OF_MEMORY)
                    return rc;
            }
    }
    for (MeshFaceRec& r : recs) {
        if (HR_CheckCancel())
            return HR_CANCEL;
        const int rc = HR_TriangulateMesh(r.mesh);
        if (rc == HR_CANCEL)
            return HR_CANCEL;
        if (HR_FinishMesh(&r.mesh) != 0)
            return -1;
        if (r.face && r.face->flipnorm)
            HR_FlipMesh(r.mesh);
    }
    return 0;
}

// Whether the parameter curve's box lies wholly outside the domain.
bool pedge_outside(NK_TEDGE* te, const HR_Mesh* m)
{
    double lo[3], hi[3], ud[2], vd[2];
    if (!te->pedge || nk_ob_box_pts(te->pedge, lo, hi) != 0)
        return false;
    HR_GetMeshDomain(m, 0, &ud[0], &ud[1]);
    HR_GetMeshDomain(m, 1, &vd[0], &vd[1]);
    return hi[0] < ud[0] || lo[0] > ud[1] || hi[1] < vd[0] || lo[1] > vd[1];
}

// Calls f(tedge) for every tedge of the face's loops.
template <class F>
void for_each_te(NK_FACE* face, F f)
{
    NK_BOUNDARY* b = face->bnd0;
    if (!b)
        return;
    do {
        NK_TEDGE* te = b->te0;
        if (te)
            do {
                f(te);
                te = te->next;
            } while (te && te != b->te0);
        b = b->next;
    } while (b && b != face->bnd0);
}

int hand_out_meshes(std::vector<MeshFaceRec>& recs, int* count, HR_Mesh*** pppMesh)
{
    HR_Mesh** arr = (HR_Mesh**)std::malloc(recs.size() * sizeof(HR_Mesh*));
    if (!arr)
        return HR_OUT_OF_MEMORY;
    for (size_t i = 0; i < recs.size(); ++i) {
        arr[i] = recs[i].mesh;
        recs[i].mesh = nullptr;
    }
    *count = (int)recs.size();
    *pppMesh = arr;
    return HR_SUCCESS;
}

int mesh_lone_face(NK_FACE* face, const HR_MeshParams* p, int* count, HR_Mesh*** pppMesh)
{
    std::vector<MeshFaceRec> recs(1);
    std::vector<EdgePiece> pieces;
    recs[0].face = face;
    int rc = setup_face(recs[0], p);
    if (rc != 0)
        return rc;
    for_each_te(face, [&](NK_TEDGE* te) {
        if (te->twin && tedge_face(te->twin) == face)
            return;  // a seam
        NK_TEDGE* owner = te->edge ? te : te->twin && te->twin->edge ? te->twin : nullptr;
        if (!owner || pedge_outside(te, recs[0].mesh))
            return;
        EdgePiece pc;
        pc.side_face[0] = 0;
        pc.te[0] = te;
        pc.owner = owner;
        pc.edge = owner->edge;
        pieces.push_back(pc);
    });
    rc = mesh_faces(recs, pieces, p);
    if (rc == 0)
        rc = hand_out_meshes(recs, count, pppMesh);
    destroy_all(recs, pieces);
    return rc;
}

int mesh_shell(NK_SHELL* sh, const HR_MeshParams* p, int* count, HR_Mesh*** pppMesh)
{
    std::vector<NK_FACE*> faces;
    if (sh->face0) {
        NK_FACE* f = sh->face0;
        do {
            faces.push_back(f);
            f = f->next;
        } while (f && f != sh->face0);
    }
    if (faces.empty())
        return -1;
    if (faces.size() == 1)
        return mesh_lone_face(faces[0], p, count, pppMesh);
    std::vector<NK_TEDGE*> counted;
    for (NK_FACE* f : faces)
        for_each_te(f, [&](NK_TEDGE* te) {
            if (te->owner->btype != 0 && te->owner->btype != 1)
                return;
            if (te->edge && !(te->twin && tedge_face(te->twin) == f))
                counted.push_back(te);
        });
    if (counted.empty())
        return -2;
    std::vector<MeshFaceRec> recs(faces.size());
    std::vector<EdgePiece> pieces;
    int rc = 0;
    for (size_t i = 0; i < faces.size() && rc == 0; ++i) {
        recs[i].face = faces[i];
        rc = setup_face(recs[i], p);
    }
    auto face_index = [&](const NK_FACE* f) {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == f)
                return (int)i;
        return -1;
    };
    for (NK_TEDGE* te : counted) {
        EdgePiece pc;
        pc.te[0] = te;
        pc.owner = te;
        pc.edge = te->edge;
        pc.side_face[0] = face_index(tedge_face(te));
        if (te->twin) {
            pc.te[1] = te->twin;
            pc.side_face[1] = face_index(tedge_face(te->twin));
        }
        pieces.push_back(pc);
    }
    if (rc == 0)
        rc = mesh_faces(recs, pieces, p);
    if (rc == 0) {
        stitch(pieces, recs);
        rc = hand_out_meshes(recs, count, pppMesh);
    }
    destroy_all(recs, pieces);
    return rc;
}

int mesh_surface(NK_SURFACE* srf, const HR_MeshParams* p, int* count, HR_Mesh*** pppMesh)
{
    std::vector<MeshFaceRec> recs(1);
    recs[0].srf = srf;
    recs[0].tsrf = toolkit_copy(srf);
    if (!recs[0].tsrf)
        return -1;
    double dom[4];
    HR_GetNurbSrfDomain(recs[0].tsrf, 0, &dom[0], &dom[1]);
    HR_GetNurbSrfDomain(recs[0].tsrf, 1, &dom[2], &dom[3]);
    int rc = build_mesh(recs[0], dom, p);
    std::vector<EdgePiece> none;
    if (rc == 0)
        rc = mesh_faces(recs, none, p);
    if (rc == 0)
        rc = hand_out_meshes(recs, count, pppMesh);
    destroy_all(recs, none);
    return rc;
}

}  // namespace

int HR_ConvertNKToMeshes(void* ob, const HR_MeshParams* pParams, int* count, HR_Mesh*** pppMesh)
{
    if (!pppMesh)
        return illegal(5988, "ILLEGAL INPUT: !pppMesh");
    *pppMesh = nullptr;
    if (!ob || !pParams || !count)
        return illegal(5990, "ILLEGAL INPUT: !ob || !pParams");
    *count = 0;
    if (HR_CheckCancel())
        return HR_CANCEL;
    switch (nk_ob_rec(ob)) {
    case NK_SURFACE_ID:
        return mesh_surface((NK_SURFACE*)ob, pParams, count, pppMesh);
    case NK_FACE_ID:
        return mesh_lone_face((NK_FACE*)ob, pParams, count, pppMesh);
    case NK_SHELL_ID:
        return mesh_shell((NK_SHELL*)ob, pParams, count, pppMesh);
    default:
        return HR_ILLEGAL_INPUT;
    }
}

// Appends the samples of one spline; reversed asks for the spline run end
// to start.
static int spline_to_polyline(NK_SPLINE* bs, double angle, const HR_MeshParams* p, int add_start,
                              bool reversed, HR_Polyline* pl)
{
    HR_Nurb n = {};
    int rc = HR_ConvertNK_SPLINEToNurb(bs, &n);
    if (rc == HR_SUCCESS && reversed)
        rc = HR_ReverseNurb(&n);
    if (rc == HR_SUCCESS) {
        double t0 = 0, t1 = 0;
        HR_GetNurbDomain(&n, &t0, &t1);
        rc = HR_NurbToPolyline(&n, t0, t1, add_start, 0, 0, angle, p->chord_ratio, 0.0,
                               p->max_chord, 0.0, pl);
    }
    free_nurb_arrays(&n);
    return rc;
}

static int curve_to_polyline(NK_CURVE* crv, bool reversed, double angle, const HR_MeshParams* p,
                             int include_start, HR_Polyline* pl)
{
    if (!crv || !crv->bs0)
        return HR_ILLEGAL_INPUT;
    NK_SPLINE* bs = reversed ? crv->bs0->prev : crv->bs0;
    for (int s = 0; s < crv->nbs && bs; ++s, bs = reversed ? bs->prev : bs->next) {
        const int rc = spline_to_polyline(bs, angle, p, s == 0 ? include_start : 0, reversed, pl);
        if (rc != HR_SUCCESS)
            return rc;
    }
    return HR_SUCCESS;
}

static int tedge_to_polyline(NK_TEDGE* te, double angle, const HR_MeshParams* p,
                             int include_start, HR_Polyline* pl)
{
    NK_CURVE* edge = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
    if (!edge)
        return HR_ILLEGAL_INPUT;
    return curve_to_polyline(edge, te->revedge != 0, angle, p, include_start, pl);
}

int HR_ConvertNKToPolyline(void* ob, const HR_MeshParams* pParams, int include_start,
                           HR_Polyline* pPolyline)
{
    if (!ob || !pParams || !pPolyline)
        return HR_ILLEGAL_INPUT;
    if (HR_CheckCancel())
        return HR_CANCEL;
    const double angle = to_radians(pParams, pParams->angle);
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        return spline_to_polyline((NK_SPLINE*)ob, angle, pParams, include_start, false, pPolyline);
    case NK_CURVE_ID:
        return curve_to_polyline((NK_CURVE*)ob, false, angle, pParams, include_start, pPolyline);
    case NK_TEDGE_ID:
        return tedge_to_polyline((NK_TEDGE*)ob, angle, pParams, include_start, pPolyline);
    case NK_BOUNDARY_ID: {
        NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
        NK_TEDGE* te = b->te0;
        bool first = true;
        if (te)
            do {
                if (te->edge || te->twin) {
                    const int rc =
                        tedge_to_polyline(te, angle, pParams, first ? include_start : 0, pPolyline);
                    if (rc != HR_SUCCESS)
                        return rc;
                    first = false;
                }
                te = te->next;
            } while (te && te != b->te0);
        return HR_SUCCESS;
    }
    default:
        return HR_ILLEGAL_INPUT;
    }
}

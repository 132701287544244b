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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

static const char* const hr_nk_source = "C:\\src\\nk\\HR_NK";

uint32_t HR_NK_IgnoredTrimLoops = 0;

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

// ===== kernel objects to and from IGES entities ==================================
//
// Export: every kernel class becomes the IGES entities that represent it
// (126 splines, 102 composites, 128 surfaces, 143/144 faces with their 141
// or 142 boundaries, 184 shells); the structural entities' parameter data
// are put here value by value, the spline entities by the writer. A child
// counts as written only when the writer gave it an odd positive DE number.
// Import: one directory entry and everything it references becomes kernel
// objects handed to the caller's function with their level and colour.

namespace {

bool is_de(int rc)
{
    return rc > 0 && (rc & 1);
}

void set_status_field(HR_IGESDirEntry* de, int shift, int value)
{
    de->status = (de->status & ~(15 << shift)) | ((value & 15) << shift);
}
void set_subordinate(HR_IGESDirEntry* de, int v) { set_status_field(de, 4, v); }
void set_use(HR_IGESDirEntry* de, int v) { set_status_field(de, 8, v); }
void clear_hierarchy(HR_IGESDirEntry* de) { set_status_field(de, 12, 0); }

void default_label(HR_IGESDirEntry* de, const char* label)
{
    if (!de->label[0])
        std::snprintf(de->label, sizeof de->label, "%.8s", label);
}

// A child's entry: label, subscript, subordinate switch.
HR_IGESDirEntry child_de(const char* label, int subscript, int subordinate)
{
    HR_IGESDirEntry de = {};
    std::snprintf(de.label, sizeof de.label, "%.8s", label);
    de.subscript = subscript;
    set_subordinate(&de, subordinate);
    return de;
}

// Puts the values as one entity's parameter data: comma separated, ended
// by the record delimiter. 0 or the writer's code.
int put_params(const std::vector<int>& values, HR_IGESWFile* f)
{
    int rc = 0;
    for (size_t i = 0; rc >= 0 && i < values.size(); i++) {
        rc = HR_IGESW_PutInt(values[i], f);
        if (rc >= 0)
            rc = HR_IGESW_PutChar(i + 1 < values.size() ? f->parameter_delimiter
                                                        : f->record_delimiter,
                                  f);
    }
    return rc;
}

// Writes the parameter data and the entry; a failed parameter write gives
// a null entity and the writer's code.
int close_entity(const std::vector<int>& values, HR_IGESDirEntry* de, HR_IGESWFile* f)
{
    const int rc = put_params(values, f);
    if (rc < 0) {
        de->type = 0;
        HR_IGESW_WriteDE(de, f);
        return rc;
    }
    return HR_IGESW_WriteDE(de, f);
}

// The splines of a curve's ring in order, empty when the ring does not
// hold exactly nbs splines.
std::vector<NK_SPLINE*> ring_splines(const NK_CURVE* crv)
{
    std::vector<NK_SPLINE*> out;
    if (!crv || crv->nbs <= 0 || !crv->bs0)
        return out;
    NK_SPLINE* bs = crv->bs0;
    for (int i = 0; i < crv->nbs; i++) {
        if (!bs || (i > 0 && bs == crv->bs0))
            return {};
        out.push_back(bs);
        bs = bs->next;
    }
    if (bs != crv->bs0)
        return {};
    return out;
}

// The records of a ring from first along next (at most a million: a broken
// ring ends the walk).
template <class R>
std::vector<R*> ring_vec(R* first)
{
    std::vector<R*> out;
    for (R* r = first; r && out.size() < 1000000;) {
        out.push_back(r);
        r = r->next;
        if (r == first)
            break;
    }
    return out;
}

std::vector<NK_TEDGE*> ring_tedges(const NK_BOUNDARY* bnd)
{
    return ring_vec(bnd ? bnd->te0 : nullptr);
}

std::vector<NK_BOUNDARY*> ring_boundaries(const NK_FACE* face)
{
    return ring_vec(face ? face->bnd0 : nullptr);
}

std::vector<NK_FACE*> ring_faces(const NK_SHELL* sh)
{
    return ring_vec(sh ? sh->face0 : nullptr);
}

void free_nurb(HR_Nurb* c)
{
    std::free(c->cv);
    std::free(c->knot);
    *c = HR_Nurb{};
}

void free_nurb_srf(HR_NurbSrf* s)
{
    std::free(s->cv);
    std::free(s->knot[0]);
    std::free(s->knot[1]);
    *s = HR_NurbSrf{};
}

}  // namespace

int HR_WriteNK_SPLINEToIGES(NK_SPLINE* bs, int reverse, int swap, HR_IGESDirEntry* pDE,
                            HR_IGESWFile* pIGESfile)
{
    if (!bs || bs->dim < 2 || bs->dim > 3)
        return illegal(1971, "ILLEGAL INPUT: !bs || bs->dim < 2 || bs->dim > 3");
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    pDE->type = 126;
    pDE->structure = 0;
    clear_hierarchy(pDE);
    default_label(pDE, "BSpline");
    if (pDE->form < 0 || pDE->form > 5)
        pDE->form = 0;
    if (pDE->form == 0) {
        switch (bs->ctype) {
        case 1: pDE->form = 1; break;  // line
        case 3: pDE->form = 2; break;  // circle
        case 4: pDE->form = 3; break;  // ellipse
        case 2: pDE->form = 4; break;  // parabola
        case 5: pDE->form = 5; break;  // hyperbola
        default: break;
        }
    }
    HR_Nurb nurb = {};
    int rc = HR_ConvertNK_SPLINEToNurb(bs, &nurb);
    if (rc < 0)
        return rc;
    double tol = 0.0, maxc = 0.0, normal[3] = {0, 0, 0};
    int planar = 0, closed = 0, periodic = 0;
    HR_IGESW_GetTolerance(pIGESfile, &tol);
    HR_IGESW_GetCurveProperties(&nurb, tol, nullptr, &planar, &closed, &periodic,
                                HR_IGESEntityUse(pDE) == 0 ? &maxc : nullptr, normal);
    rc = HR_IGESW_WriteCurve(&nurb, reverse, swap, planar, closed, periodic, maxc, normal, pDE,
                             pIGESfile);
    free_nurb(&nurb);
    return rc;
}

int HR_WriteNK_CURVEToIGES(NK_CURVE* crv, int reverse, int swap, HR_IGESDirEntry* pDE,
                           HR_IGESWFile* pIGESfile)
{
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    std::vector<NK_SPLINE*> bs = ring_splines(crv);
    if (bs.empty())
        return 0;
    pDE->type = 102;
    pDE->structure = 0;
    pDE->form = 0;
    default_label(pDE, "Curve");
    if (bs.size() == 1)
        return HR_WriteNK_SPLINEToIGES(bs[0], reverse, swap, pDE, pIGESfile);
    if (reverse)
        std::reverse(bs.begin(), bs.end());
    const bool connected = crv->form >= 0;
    std::vector<int> values = {102, (int)bs.size()};
    for (size_t i = 0; i < bs.size(); i++) {
        HR_IGESDirEntry member = {};
        if (connected) {
            member = child_de("Curve_BS", (int)i + 1, 1);
            set_use(&member, HR_IGESEntityUse(pDE) == 5 ? 5 : 0);
        } else {
            // Independent pieces keep the curve's level and colour.
            member.level = pDE->level;
            member.colour = pDE->colour;
        }
        const int rc = HR_WriteNK_SPLINEToIGES(bs[i], reverse, swap, &member, pIGESfile);
        if (rc < 0)
            return rc;
        if (!is_de(rc))
            return 0;
        values.push_back(rc);
    }
    if (!connected)
        return 0;
    return close_entity(values, pDE, pIGESfile);
}

int HR_WriteNK_SURFACEToIGES(NK_SURFACE* srf, const int* reverse, int transpose,
                             HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile)
{
    if (!srf || srf->dim != 3)
        return illegal(2027, "ILLEGAL INPUT: !srf || srf->dim != 3");
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    pDE->type = 128;
    pDE->structure = 0;
    clear_hierarchy(pDE);
    default_label(pDE, "BS_Surf");
    if (pDE->form < 0 || pDE->form > 9)
        pDE->form = 0;
    if (pDE->form == 0 && srf->stype >= 1 && srf->stype <= 9)
        pDE->form = srf->stype;
    const int closed[2] = {srf->formu > 0, srf->formv > 0};
    const int periodic[2] = {srf->formu == 2, srf->formv == 2};
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0}, maxc = 0.0;
    if (nk_ob_box_pts(srf, min, max) >= 0)
        for (int i = 0; i < 3; i++)
            maxc = std::max(maxc, std::max(min[i], max[i]));
    HR_NurbSrf ts = {};
    int rc = HR_ConvertNK_SURFACEToNurbSrf(srf, &ts);
    if (rc < 0)
        return rc;
    const int none[2] = {0, 0};
    rc = HR_IGESW_WriteSurface(&ts, reverse ? reverse : none, transpose, closed, periodic, maxc,
                               pDE, pIGESfile);
    free_nurb_srf(&ts);
    return rc;
}

int IsUntrimmedNK_FACE(NK_FACE* face)
{
    if (!face || !face->srf || !face->bnd0 || face->bnd0->next != face->bnd0)
        return 0;
    const std::vector<NK_TEDGE*> te = ring_tedges(face->bnd0);
    if (te.size() != 4)
        return 0;
    double dom[4];
    nk_srf_domain(face->srf, dom, dom + 2);
    for (NK_TEDGE* t : te) {
        const NK_CURVE* pc = t->pedge;
        if (!pc || pc->nbs != 1 || !pc->bs0)
            return 0;
        const NK_SPLINE* bs = pc->bs0;
        if (bs->m != 1 || bs->n != 1 || bs->rat != 0 || bs->dim < 2 || !bs->node0 ||
            !bs->node0->next)
            return 0;
        for (const NK_NODE* nd : {bs->node0, bs->node0->next}) {
            for (int c = 0; c < 2; c++) {
                const double a = dom[2 * c], b = dom[2 * c + 1];
                const double eps = 1.490116119385e-8 * (b - a);
                const double x = nd->Pw[c];
                if (x > a + eps && x < b - eps)
                    return 0;
            }
        }
    }
    return 1;
}

int HR_WriteNK_BOUNDARYToIGES(int type, NK_BOUNDARY* bnd, int flipped, int srfDE,
                              HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile)
{
    if (type == 142)
        return HR_WriteNKTrimCurveToIGES(bnd, flipped, srfDE, pDE, pIGESfile);
    if (!bnd || !pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    if (!is_de(srfDE))
        return 0;
    pDE->type = 141;
    pDE->structure = 0;
    pDE->form = 0;
    clear_hierarchy(pDE);
    set_subordinate(pDE, 1);
    default_label(pDE, "TrimBnd");
    std::vector<NK_TEDGE*> te = ring_tedges(bnd);
    int with_edge = 0;
    for (NK_TEDGE* t : te) {
        if (!t->pedge)
            return 0;
        if (nk_te_edge(t))
            ++with_edge;
    }
    if (!with_edge)
        return 0;
    if (flipped)
        std::reverse(te.begin(), te.end());
    std::vector<int> values = {141, 1, 3, srfDE, with_edge};
    int n = 0;
    for (NK_TEDGE* t : te) {
        NK_CURVE* edge = nk_te_edge(t);
        if (!edge)
            continue;
        ++n;
        HR_IGESDirEntry de3 = child_de("Bnd3dCrv", n, 1);
        const int rc3 = HR_WriteNK_CURVEToIGES(edge, (t->revedge != 0) != (flipped != 0), 0,
                                               &de3, pIGESfile);
        if (!is_de(rc3))
            return rc3 < 0 ? rc3 : 0;
        HR_IGESDirEntry de2 = child_de("Bnd2dCrv", n, 1);
        set_use(&de2, 5);
        const int rc2 = HR_WriteNK_CURVEToIGES(t->pedge, flipped, flipped, &de2, pIGESfile);
        if (!is_de(rc2))
            return rc2 < 0 ? rc2 : 0;
        values.insert(values.end(), {rc3, 1, 1, rc2});
    }
    return close_entity(values, pDE, pIGESfile);
}

// The splines of the loop's curves as 126 members of one 102: the
// parameter curves (use 5) or the 3-D edges. Returns the 102's DE number,
// 0 when there was nothing to write, or a negative code.
static int write_loop_composite(const std::vector<NK_TEDGE*>& te, bool flipped, bool space,
                                HR_IGESWFile* f)
{
    std::vector<int> values = {102, 0};
    int k = 0;
    for (NK_TEDGE* t : te) {
        NK_CURVE* crv = space ? nk_te_edge(t) : t->pedge;
        if (!crv)
            continue;
        std::vector<NK_SPLINE*> bs = ring_splines(crv);
        const bool rev = space ? (t->revedge != 0) != flipped : flipped;
        if (rev)
            std::reverse(bs.begin(), bs.end());
        for (NK_SPLINE* b : bs) {
            HR_IGESDirEntry de = child_de(space ? "Bnd3dBs" : "Bnd2dBs", ++k, 1);
            if (!space)
                set_use(&de, 5);
            const int rc = HR_WriteNK_SPLINEToIGES(b, rev, !space && flipped, &de, f);
            if (!is_de(rc))
                return rc < 0 ? rc : 0;
            values.push_back(rc);
        }
    }
    if (k == 0)
        return 0;
    values[1] = k;
    HR_IGESDirEntry de = child_de(space ? "Bnd3dCrv" : "Bnd2dCrv", 0, 1);
    if (!space)
        set_use(&de, 5);
    de.type = 102;
    return close_entity(values, &de, f);
}

int HR_WriteNKTrimCurveToIGES(NK_BOUNDARY* bnd, int flipped, int srfDE, HR_IGESDirEntry* pDE,
                              HR_IGESWFile* pIGESfile)
{
    if (!bnd || !pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    if (!is_de(srfDE))
        return 0;
    pDE->type = 142;
    pDE->structure = 0;
    pDE->form = 0;
    clear_hierarchy(pDE);
    set_subordinate(pDE, 1);
    default_label(pDE, "TrimBnd");
    std::vector<NK_TEDGE*> te = ring_tedges(bnd);
    if (flipped)
        std::reverse(te.begin(), te.end());
    const int de2 = write_loop_composite(te, flipped != 0, false, pIGESfile);
    if (!is_de(de2))
        return de2 < 0 ? de2 : 0;
    const int de3 = write_loop_composite(te, flipped != 0, true, pIGESfile);
    if (de3 < 0)
        return de3;
    return close_entity({142, 0, srfDE, de2, is_de(de3) ? de3 : 0, 1}, pDE, pIGESfile);
}

int HR_WriteNK_FACEToIGES(int face_type, NK_FACE* face, HR_IGESDirEntry* pDE,
                          HR_IGESWFile* pIGESfile)
{
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    if (!face || !face->srf || !face->bnd0)
        return 0;
    const int type = face_type == 128 || face_type == 144 ? face_type : 143;
    pDE->type = type;
    pDE->structure = 0;
    pDE->form = 0;
    set_use(pDE, 0);
    clear_hierarchy(pDE);
    default_label(pDE, "Face");
    std::vector<NK_BOUNDARY*> loops;
    const std::vector<NK_BOUNDARY*> all = ring_boundaries(face);
    if (!all.empty() && all[0]->btype == 0)
        for (NK_BOUNDARY* b : all)
            if (b == all[0] || b->btype == 1)
                loops.push_back(b);
    const int flipped = face->flipnorm ? 1 : 0;
    const int none[2] = {0, 0};
    if (type == 128 || loops.empty() || IsUntrimmedNK_FACE(face))
        return HR_WriteNK_SURFACEToIGES(face->srf, none, flipped, pDE, pIGESfile);
    HR_IGESDirEntry sde = child_de("FaceSrf", 0, 1);
    const int srfDE = HR_WriteNK_SURFACEToIGES(face->srf, none, flipped, &sde, pIGESfile);
    if (!is_de(srfDE))
        return srfDE < 0 ? srfDE : 0;
    std::vector<int> bnd;
    for (NK_BOUNDARY* b : loops) {
        HR_IGESDirEntry bde = child_de("FaceBnd", (int)bnd.size() + 1, 1);
        const int rc = HR_WriteNK_BOUNDARYToIGES(type == 144 ? 142 : 141, b, flipped, srfDE,
                                                 &bde, pIGESfile);
        if (rc < 0)
            return rc;
        if (!is_de(rc))
            break;
        bnd.push_back(rc);
    }
    std::vector<int> values;
    if (type == 143) {
        values = {143, 1, srfDE, (int)bnd.size()};
    } else {
        // Without a written loop the face is its surface's whole domain.
        values = {144, srfDE, bnd.empty() ? 0 : 1, bnd.empty() ? 0 : (int)bnd.size() - 1};
        if (bnd.empty())
            values.push_back(0);
    }
    values.insert(values.end(), bnd.begin(), bnd.end());
    return close_entity(values, pDE, pIGESfile);
}

int HR_WriteNK_SHELLToIGES(int shell_type, int face_type, NK_SHELL* sh, HR_IGESDirEntry* pDE,
                           HR_IGESWFile* pIGESfile)
{
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    const std::vector<NK_FACE*> faces = ring_faces(sh);
    if (faces.empty())
        return 0;
    default_label(pDE, "Shell");
    if (faces.size() == 1)
        return HR_WriteNK_FACEToIGES(face_type, faces[0], pDE, pIGESfile);
    const bool assembly = shell_type == 184;
    std::vector<int> written;
    for (size_t i = 0; i < faces.size(); i++) {
        HR_IGESDirEntry fde = child_de("ShFace", (int)i + 1, assembly ? 1 : 0);
        if (!assembly) {
            fde.level = pDE->level;
            fde.colour = pDE->colour;
        }
        const int rc = HR_WriteNK_FACEToIGES(face_type, faces[i], &fde, pIGESfile);
        if (rc < 0)
            return rc;
        // A face that wrote nothing is left out; the others still go.
        if (is_de(rc))
            written.push_back(rc);
    }
    if (!assembly || written.empty())
        return 0;
    pDE->type = 184;
    pDE->structure = 0;
    pDE->form = 0;
    set_use(pDE, 2);
    clear_hierarchy(pDE);
    std::vector<int> values = {184, (int)written.size()};
    values.insert(values.end(), written.begin(), written.end());
    values.insert(values.end(), written.size(), 0);
    return close_entity(values, pDE, pIGESfile);
}

int HR_WriteNKObjectToIGES(void* ob, const char* label, int subscript, int level, int colour,
                           HR_IGESWFile* pIGESfile)
{
    if (!ob || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    HR_IGESDirEntry de = {};
    if (label && label[0])
        std::snprintf(de.label, sizeof de.label, "%.8s", label);
    de.subscript = subscript > 0 ? subscript : 0;
    de.level = level > 0 ? level : 0;
    de.colour = colour < 9 ? colour : 0;
    const int none[2] = {0, 0};
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        return HR_WriteNK_SPLINEToIGES(static_cast<NK_SPLINE*>(ob), 0, 0, &de, pIGESfile);
    case NK_CURVE_ID:
        return HR_WriteNK_CURVEToIGES(static_cast<NK_CURVE*>(ob), 0, 0, &de, pIGESfile);
    case NK_SURFACE_ID:
        return HR_WriteNK_SURFACEToIGES(static_cast<NK_SURFACE*>(ob), none, 0, &de, pIGESfile);
    case NK_FACE_ID:
        return HR_WriteNK_FACEToIGES(pIGESfile->face_entity, static_cast<NK_FACE*>(ob), &de,
                                     pIGESfile);
    case NK_SHELL_ID:
        return HR_WriteNK_SHELLToIGES(pIGESfile->shell_entity, pIGESfile->face_entity,
                                      static_cast<NK_SHELL*>(ob), &de, pIGESfile);
    default: break;
    }
    const int count = nk_count(ob);
    if (count < 1)
        return HR_ILLEGAL_INPUT;
    int rc = 0;
    for (int i = 0; i < count; i++) {
        void* child = nk_child(ob, i);
        if (!child)
            continue;
        rc = HR_WriteNKObjectToIGES(child, label, subscript, level, colour, pIGESfile);
        // The first failure is what the caller hears, also among several.
        if (rc < 0)
            return rc;
    }
    return count == 1 ? rc : 0;
}

// ---- IGES entities to kernel objects -----------------------------------------------

namespace {

// A file can nest structures and name an entry from inside itself; the
// converter follows at most this many levels and never an entry that is
// already being converted.
const int kMaxIGESDepth = 64;

struct IGESImport {
    HR_IGESRFile* f;
    void* user;
    HR_IGESImportFunction fn;
    std::vector<int> chain;  // DE numbers being converted, outermost first
};

// Enters an entry for the life of the guard; ok false for a repeated entry
// or one level too deep.
struct ChainGuard {
    IGESImport& c;
    bool ok;
    ChainGuard(IGESImport& imp, const HR_IGESDirEntry* pDE) : c(imp)
    {
        const int de = pDE->sequence_number;
        ok = (int)c.chain.size() < kMaxIGESDepth &&
             std::find(c.chain.begin(), c.chain.end(), de) == c.chain.end();
        if (ok)
            c.chain.push_back(de);
    }
    ~ChainGuard()
    {
        if (ok)
            c.chain.pop_back();
    }
    ChainGuard(const ChainGuard&) = delete;
    ChainGuard& operator=(const ChainGuard&) = delete;
};

bool is_geometry_type(int type)
{
    return !(type < 100 || (type >= 300 && type <= 399) || type == 124);
}

// A placement that changes nothing: the identity, or all zero (no matrix).
bool is_plain_xform(const double* M)
{
    if (!M)
        return true;
    bool zero = true, identity = true;
    for (int i = 0; i < 16; i++) {
        zero = zero && M[i] == 0.0;
        identity = identity && M[i] == ((i % 5 == 0) ? 1.0 : 0.0);
    }
    return zero || identity;
}

// parent x own, or own alone without a parent.
void chain_xform(const double* parent, const double* own, double* out)
{
    if (parent && !is_plain_xform(parent))
        HR_MultiplyXform(parent, own, out);
    else
        std::memcpy(out, own, sizeof(HR_Xform));
}

void move_object(void* ob, const double* M)
{
    if (ob && !is_plain_xform(M))
        nk_xform4(ob, M);
}

// The entry and entity of a DE pointer from the file: 0, or a negative
// code (HR_UNEXPECTED_VALUE for a bad pointer or no entity).
int read_entry(HR_IGESRFile* f, int ptr, HR_IGESDirEntry** pDE, HR_IGESEntity** e)
{
    *pDE = nullptr;
    *e = nullptr;
    if (HR_IGESR_IsBadDEPointer(f, ptr))
        return HR_UNEXPECTED_VALUE;
    int rc = HR_IGESR_GetDE(f, ptr, pDE);
    if (rc != 0 || !*pDE)
        return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
    rc = HR_IGESR_GetEntity(f, *pDE, e);
    if (rc < 0)
        return rc;
    return *e ? 0 : HR_UNEXPECTED_VALUE;
}

void free_object(void* ob)
{
    if (ob)
        nk_free(&ob);
}

// A toolkit curve as a clamped kernel spline with its form and box.
int nurb_to_spline(const HR_Nurb* nurb, int dim, void** ob)
{
    NK_SPLINE* bs = nullptr;
    const int rc = HR_ConvertNurbToNK_SPLINE(nurb, &bs);
    if (rc < 0)
        return rc;
    nk_bs_clamp(bs, 0);
    if (dim == 2 && bs->dim == 3)
        nk_bs_del_dim(bs, 2);
    bs->form = 0;
    nk_set_bs_form(bs);
    nk_set_bs_box(bs);
    *ob = bs;
    return 0;
}

int nurb_srf_to_surface(const HR_NurbSrf* ts, void** ob)
{
    NK_SURFACE* srf = nullptr;
    const int rc = HR_ConvertNurbSrfToNK_SURFACE(ts, &srf);
    if (rc < 0)
        return rc;
    nk_srf_clamp(srf, 0, 0);
    if (srf->formu == 2)
        srf->formu = 1;
    if (srf->formv == 2)
        srf->formv = 1;
    nk_set_sbox(srf);
    *ob = srf;
    return 0;
}

// The last node carrying a control point.
NK_NODE* last_cv_node(NK_SPLINE* bs)
{
    NK_NODE* p = bs->node0;
    while (p && p->next)
        p = p->next;
    return p;
}

void set_cv(NK_SPLINE* bs, NK_NODE* nd, const double* M)
{
    const double w = bs->rat < 0 ? nd->Pw[bs->dim] : 1.0;
    for (int i = 0; i < bs->dim; i++)
        nd->Pw[i] = M[i] * w;
}

void spline_domain(NK_SPLINE* bs, double* a, double* b)
{
    *a = *bs->node0->t;
    *b = *bs->noden->t;
}

}  // namespace

int JoinIGESSegments(NK_SPLINE* bs0, NK_SPLINE* bs1)
{
    if (!bs0 || !bs1 || bs0->dim != bs1->dim || bs0->dim < 2 || bs0->dim > 3)
        return illegal(2854, "ILLEGAL INPUT: !bs0 || !bs1 || bs0->dim != bs1->dim || "
                             "bs0->dim < 2 || bs0->dim > 3");
    if (bs0 != bs1 && (bs0->form > 0 && bs1->form > 0))
        return illegal(2856, "ILLEGAL INPUT: bs0 != bs1 && (bs0->form > 0 && bs1->form > 0)");
    double a0, b0, a1, b1, E[3], S[3];
    spline_domain(bs0, &a0, &b0);
    spline_domain(bs1, &a1, &b1);
    if (nk_eval1_0(b0, bs0, E) < 0 || nk_eval1_0(a1, bs1, S) < 0)
        return -1;
    const int dim = bs0->dim;
    bool differ = false;
    for (int i = 0; i < dim; i++)
        differ = differ || E[i] != S[i];
    if (differ) {
        double M[3];
        for (int i = 0; i < dim; i++)
            M[i] = bs0 == bs1         ? 0.5 * (E[i] + S[i])
                   : bs0->form > 0 ? E[i]
                   : bs1->form > 0 ? S[i]
                                   : 0.5 * (E[i] + S[i]);
        // Each open spline is cut where it passes nearest the meeting point.
        if (bs0 != bs1 && bs0->form <= 0) {
            double h = b0;
            if (nk_crv_pt_param(bs0, M, 40, &h) >= 0 && h > a0 && h < b0 &&
                nk_bs_ext_end(bs0, h) == 1)
                nk_bs_reparam(bs0, a0, b0);
        }
        if (bs0 != bs1 && bs1->form <= 0) {
            double h = a1;
            if (nk_crv_pt_param(bs1, M, 40, &h) >= 0 && h > a1 && h < b1 &&
                nk_bs_ext_start(bs1, h) == 1)
                nk_bs_reparam(bs1, a1, b1);
        }
        set_cv(bs0, last_cv_node(bs0), M);
        set_cv(bs1, bs1->node0, M);
        bs0->form = bs1->form = 0;
    }
    nk_set_bs_form(bs0);
    nk_set_bs_box(bs0);
    if (bs1 != bs0) {
        nk_set_bs_form(bs1);
        nk_set_bs_box(bs1);
    }
    return 0;
}

int GetIGESAttributes(HR_IGESRFile* f, HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE,
                      int* level, double* rgb, HR_IGESDirEntry** attribute)
{
    HR_IGESDirEntry* a = parent && (!pDE || HR_IGESHierarchy(parent) == 0) ? parent : pDE;
    if (attribute)
        *attribute = a;
    *level = a ? a->level : 0;
    rgb[0] = rgb[1] = rgb[2] = 0.75;
    if (!a)
        return 0;
    if (a->colour < 0) {
        HR_IGESDirEntry* cde = nullptr;
        HR_IGESEntity* ce = nullptr;
        if (read_entry(f, -a->colour, &cde, &ce) == 0 && cde->type == 314)
            for (int i = 0; i < 3; i++)
                rgb[i] = ce->e314.rgb[i];
    } else if (a->colour > 0) {
        float r, g, b;
        if (HR_IGESW_GetColorRGB(a->colour, &r, &g, &b) == 0) {
            rgb[0] = r;
            rgb[1] = g;
            rgb[2] = b;
        }
    }
    return 0;
}

namespace {

int ConvertIGESGeometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE,
                        HR_IGESEntity* e, void** ob);
int convert_geometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE, HR_IGESEntity* e,
                     void** ob);

// The curve-like object of a referenced entry, converted without a matrix:
// a spline, or a curve. Unhandled types give HR_NOT_SUPPORTED, other
// objects HR_UNEXPECTED_VALUE.
int referenced_curve(IGESImport& c, int ptr, void** ob)
{
    *ob = nullptr;
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = read_entry(c.f, ptr, &d, &e);
    if (rc < 0)
        return rc;
    rc = ConvertIGESGeometry(c, nullptr, d, e, ob);
    if (rc < 0)
        return rc;
    if (rc > 0 || !*ob)
        return HR_NOT_SUPPORTED;
    const int id = nk_ob_rec(*ob);
    if (id != NK_SPLINE_ID && id != NK_CURVE_ID) {
        free_object(*ob);
        *ob = nullptr;
        return HR_UNEXPECTED_VALUE;
    }
    return 0;
}

NK_CURVE* as_curve(void* ob)
{
    if (nk_ob_rec(ob) == NK_SPLINE_ID)
        return nk_bs_to_crv(static_cast<NK_SPLINE*>(ob));
    return static_cast<NK_CURVE*>(ob);
}

// One spline of a curve-like object (a curve joined); the object is used up.
NK_SPLINE* as_spline(void* ob)
{
    if (nk_ob_rec(ob) == NK_SPLINE_ID)
        return static_cast<NK_SPLINE*>(ob);
    NK_SPLINE* bs = nullptr;
    if (nk_ob_rec(ob) == NK_CURVE_ID && nk_ob_to_bs(ob, &bs) < 0)
        bs = nullptr;
    free_object(ob);
    return bs;
}

// Appends the curve-like piece to the composite (made from it when null),
// joining the ends unless either is closed or the composite is already
// marked unconnected.
void append_piece(NK_CURVE** crv, void* piece)
{
    const bool is_bs = nk_ob_rec(piece) == NK_SPLINE_ID;
    NK_SPLINE* first = is_bs ? static_cast<NK_SPLINE*>(piece)
                             : static_cast<NK_CURVE*>(piece)->bs0;
    const int pform = is_bs ? first->form : static_cast<NK_CURVE*>(piece)->form;
    if (!*crv) {
        *crv = as_curve(piece);
        return;
    }
    NK_CURVE* cv = *crv;
    if (!first) {
        free_object(piece);
        return;
    }
    if (cv->form != 0 || pform != 0 || !cv->bs0)
        cv->form = -1;
    else
        JoinIGESSegments(cv->bs0->prev, first);
    const int mark = cv->form;
    if (is_bs) {
        nk_crv_add_bs(cv, first);
    } else {
        nk_crv_append(cv, static_cast<NK_CURVE*>(piece));
        free_object(piece);
    }
    cv->form = mark;
}

// The form of a composite recomputed, an unconnected mark kept.
void finish_composite(NK_CURVE* crv)
{
    const bool unconnected = crv->form == -1;
    crv->form = 0;
    nk_set_crv_form(crv);
    if (unconnected)
        crv->form = -1;
    nk_set_crv_box(crv);
}

int composite_curve(IGESImport& c, const HR_IGESEntity* e, void** ob)
{
    NK_CURVE* crv = nullptr;
    for (int i = 0; i < e->pointers.count; i++) {
        void* piece = nullptr;
        const int rc = referenced_curve(c, e->pointers.de[i], &piece);
        if (rc < 0) {
            free_object(crv);
            return rc;
        }
        append_piece(&crv, piece);
    }
    if (!crv)
        return HR_NOT_SUPPORTED;
    finish_composite(crv);
    *ob = crv;
    return 0;
}

int plane_geometry(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGESPlane& p = e->plane;
    if (!p.curve)
        return nurb_srf_to_surface(&p.srf, ob);
    void* bound = nullptr;
    const int rc = referenced_curve(c, p.curve, &bound);
    if (rc < 0)
        return rc;
    NK_CURVE* crv = as_curve(bound);
    NK_FACE* face = nk_bld_face_pln(&crv, p.center, p.axis[2], p.axis[0], p.axis[1]);
    if (face) {
        free_object(crv);
        *ob = face;
    } else {
        *ob = crv;
    }
    return 0;
}

// A rail of a ruled surface: a spline, or a point.
int ruled_rail(IGESImport& c, int ptr, NK_SPLINE** bs, double* P, bool* is_point)
{
    *bs = nullptr;
    *is_point = false;
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = read_entry(c.f, ptr, &d, &e);
    if (rc < 0)
        return rc;
    void* ob = nullptr;
    rc = ConvertIGESGeometry(c, nullptr, d, e, &ob);
    if (rc < 0)
        return rc;
    if (rc > 0 || !ob)
        return HR_UNEXPECTED_VALUE;
    if (nk_ob_rec(ob) == NK_POINT_ID) {
        const NK_POINT* pt = static_cast<NK_POINT*>(ob);
        for (int i = 0; i < 3; i++)
            P[i] = i < pt->dim ? pt->array[i] : 0.0;
        *is_point = true;
        free_object(ob);
        return 0;
    }
    const int id = nk_ob_rec(ob);
    if (id != NK_SPLINE_ID && id != NK_CURVE_ID) {
        free_object(ob);
        return HR_UNEXPECTED_VALUE;
    }
    *bs = as_spline(ob);
    return *bs ? 0 : HR_UNEXPECTED_VALUE;
}

int ruled_surface(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGES118& r = e->e118;
    NK_SPLINE* bs[2] = {nullptr, nullptr};
    double P[2][3];
    bool point[2];
    int rc = ruled_rail(c, r.de1, &bs[0], P[0], &point[0]);
    if (rc == 0)
        rc = ruled_rail(c, r.de2, &bs[1], P[1], &point[1]);
    auto done = [&](int code) {
        for (NK_SPLINE* b : bs)
            if (b)
                nk_bs_free(&b);
        return code;
    };
    if (rc < 0)
        return done(rc);
    if ((!bs[0] && !point[0]) || (!bs[1] && !point[1]) || (!bs[0] && !bs[1]))
        return done(HR_ILLEGAL_INPUT);
    if (r.dirflg && bs[1])
        nk_bs_rev(bs[1]);
    for (NK_SPLINE* b : bs)
        if (b)
            nk_bs_reparam(b, 0.0, 1.0);
    NK_SURFACE* srf = nullptr;
    if (bs[0] && bs[1]) {
        if (nk_bs_compat2(bs[0], bs[1]) < 0)
            return done(HR_ILLEGAL_INPUT);
        srf = nk_srf_rul(bs[0], bs[1], 0.0, 1.0, 1);
    } else {
        // The point is the apex; v runs from the first rail to the second.
        const int k = bs[0] ? 0 : 1;
        srf = nk_srf_cone_pt(bs[k], P[1 - k], 0.0, 1.0, k == 0 ? 1.0 : 0.0, k == 0 ? 0.0 : 1.0);
    }
    if (!srf)
        return done(HR_ILLEGAL_INPUT);
    *ob = srf;
    return done(0);
}

const double kTwoPi = 6.283185307179586;

int revolved_surface(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGES120& r = e->e120;
    double D[3];
    for (int i = 0; i < 3; i++)
        D[i] = r.axis_start[i] - r.axis_end[i];
    if (nk_v_unit(D, 3) != 1)
        return HR_ILLEGAL_INPUT;
    void* gen = nullptr;
    const int rc = referenced_curve(c, r.generatrix, &gen);
    if (rc < 0)
        return rc == HR_UNEXPECTED_VALUE ? HR_NOT_SUPPORTED : rc;
    NK_SPLINE* bs = as_spline(gen);
    if (!bs)
        return HR_NOT_SUPPORTED;
    double sa = r.sa, ta = r.ta;
    int code = 0;
    NK_SURFACE* srf = nullptr;
    // The full turn is built as the arc 0 .. 2 pi too, so that v = 0 is
    // the generatrix itself as IGES has it.
    if (!(ta - sa > 0.035 && ta - sa < 5.933185307179587)) {
        sa = 0.0;
        ta = kTwoPi;
    }
    srf = nk_srf_rev_ang(bs, r.axis_start, D, sa, ta, 0, 0.0, &code);
    nk_bs_free(&bs);
    if (!srf)
        return HR_ILLEGAL_INPUT;
    nk_srf_reparam(srf, 1, sa, ta);
    *ob = srf;
    return 0;
}

int tabulated_cylinder(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    void* dir = nullptr;
    const int rc = referenced_curve(c, e->e122.directrix, &dir);
    if (rc < 0)
        return rc;
    NK_SPLINE* bs = as_spline(dir);
    if (!bs)
        return HR_UNEXPECTED_VALUE;
    double S[3] = {0, 0, 0};
    if (bs->dim != 3 || nk_eval1_0(*bs->node0->t, bs, S) < 0) {
        nk_bs_free(&bs);
        return HR_UNEXPECTED_VALUE;
    }
    double D[3];
    for (int i = 0; i < 3; i++)
        D[i] = e->e122.terminate[i] - S[i];
    const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    if (!(len > 0.0)) {
        nk_bs_free(&bs);
        return HR_ILLEGAL_INPUT;
    }
    for (double& d : D)
        d /= len;
    NK_SURFACE* srf = nk_srf_extrude(bs, D, len, 0.0, 1.0);
    nk_bs_free(&bs);
    if (!srf)
        return HR_ILLEGAL_INPUT;
    *ob = srf;
    return 0;
}

int offset_curve(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGES130& o = e->e130;
    if (o.flag != 1)
        return HR_NOT_SUPPORTED;
    void* base = nullptr;
    const int rc = referenced_curve(c, o.de, &base);
    if (rc < 0)
        return rc;
    NK_CURVE* crv = as_curve(base);
    NK_OFF_PAR* par = nk_bld_off(o.normal, 0, o.d1, 0.001, nullptr);
    int err = 0;
    NK_CURVE* off = par ? nk_crv_off(crv, par, &err) : nullptr;
    nk_free_off(&par);
    free_object(crv);
    if (!off)
        return HR_NOT_SUPPORTED;
    off->form = 0;
    nk_set_crv_form(off);
    *ob = off;
    return 0;
}

// The solid primitives and analytic surfaces: the shells and surfaces of
// the primitive records. 1 for another type.
int csg_primitive(int type, HR_IGESEntity* e, void** ob)
{
    NK_SHELL* sh = nullptr;
    NK_SURFACE* srf = nullptr;
    int rc = 0;
    switch (type) {
    case 150:
    case 152: rc = HR_ConvertBlockToNK_SHELL(&e->block, &sh); break;
    case 192:
    case 194:
        // An analytic surface of no extent: only a face's loops give it one.
        if (e->frustrum.height == 0.0)
            return HR_NOT_SUPPORTED;
        rc = HR_ConvertFrustrumToNK_SHELL(&e->frustrum, &sh);
        break;
    case 154:
    case 156: rc = HR_ConvertFrustrumToNK_SHELL(&e->frustrum, &sh); break;
    case 158:
    case 168:
    case 196: rc = HR_ConvertSphereToNK_SURFACE(&e->sphere, &srf); break;
    case 160:
    case 198: rc = HR_ConvertTorusToNK_SURFACE(&e->torus, &srf); break;
    default: return 1;
    }
    if (rc < 0)
        return rc;
    *ob = sh ? static_cast<void*>(sh) : static_cast<void*>(srf);
    return *ob ? 0 : HR_NOT_SUPPORTED;
}

int toolkit_curve(int rc, HR_Nurb* n, int dim, void** ob)
{
    if (rc >= 0)
        rc = nurb_to_spline(n, dim, ob);
    free_nurb(n);
    return rc;
}

// The conversion of one geometric entity by type: 0 with an object, 1 for
// a type not handled here, or a negative code.
int geometry_by_type(IGESImport& c, HR_IGESDirEntry* pDE, HR_IGESEntity* e, void** ob)
{
    const int dim = HR_IGESEntityUse(pDE) == 5 ? 2 : 3;
    HR_Nurb n = {};
    switch (pDE->type) {
    case 100:
        return toolkit_curve(
            HR_IGES_100ToNurb(e->e100.z, e->e100.center, e->e100.start, e->e100.end, dim, &n),
            &n, dim, ob);
    case 102: return composite_curve(c, e, ob);
    case 104:
        return toolkit_curve(HR_IGES_104ToNurb(pDE->form, e->e104.coeff, e->e104.z,
                                               e->e104.start, e->e104.end, dim, &n),
                             &n, dim, ob);
    case 106: return e->e106.nurb ? nurb_to_spline(e->e106.nurb, dim, ob) : 1;
    case 108:
    case 190: return plane_geometry(c, e, ob);
    case 110:
        return toolkit_curve(HR_IGES_110ToNurb(e->e110.start, e->e110.end, dim, &n), &n, dim,
                             ob);
    case 112:
    case 126: return e->curve.nurb ? nurb_to_spline(e->curve.nurb, dim, ob) : 1;
    case 114:
    case 128: return e->surface.srf ? nurb_srf_to_surface(e->surface.srf, ob) : 1;
    case 116: {
        NK_POINT* pt = nk_bld_pt(3, nullptr);
        if (!pt)
            return HR_OUT_OF_MEMORY;
        std::memcpy(pt->array, e->e116.point, 3 * sizeof(double));
        *ob = pt;
        return 0;
    }
    case 118: return ruled_surface(c, e, ob);
    case 120: return revolved_surface(c, e, ob);
    case 122: return tabulated_cylinder(c, e, ob);
    case 130: return offset_curve(c, e, ob);
    case 140: return HR_NOT_SUPPORTED;
    default: return csg_primitive(pDE->type, e, ob);
    }
}

// What follows every conversion: the placement, then a spline with kinks
// made a curve and curves split at their kinks. Returns the object.
void* geometry_tail(void* ob, const double* M, const double* own)
{
    HR_Xform T;
    chain_xform(M, own, T);
    move_object(ob, T);
    if (nk_ob_rec(ob) == NK_SPLINE_ID) {
        NK_SPLINE* bs = static_cast<NK_SPLINE*>(ob);
        nk_set_bs_box(bs);
        if (bs->n > 1 && !nk_q_g1(bs)) {
            NK_CURVE* crv = nk_bs_to_crv(bs);
            if (crv)
                ob = crv;
        }
    }
    if (nk_ob_rec(ob) == NK_CURVE_ID) {
        NK_CURVE* crv = static_cast<NK_CURVE*>(ob);
        if (crv->nbs > 1 || (crv->bs0 && crv->bs0->m > 1)) {
            nk_crv_split_kinks(crv);
            nk_crv_merge_bs(crv);
        }
        crv->bs = crv->bs0;
    }
    return ob;
}

int convert_geometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE, HR_IGESEntity* e,
                     void** ob)
{
    *ob = nullptr;
    int rc = geometry_by_type(c, pDE, e, ob);
    if (rc < 0 || rc == 1) {
        free_object(*ob);
        *ob = nullptr;
        return rc;
    }
    if (!*ob)
        return HR_NOT_SUPPORTED;
    *ob = geometry_tail(*ob, M, e->xform);
    return 0;
}

int ConvertIGESGeometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE,
                        HR_IGESEntity* e, void** ob)
{
    *ob = nullptr;
    ChainGuard guard(c, pDE);
    if (!guard.ok)
        return HR_UNEXPECTED_VALUE;
    return convert_geometry(c, M, pDE, e, ob);
}

}  // namespace

// ---- IGES trimmed surfaces, faces and boundaries -------------------------------------

namespace {

int ConvertIGESEntity(IGESImport& c, int reverse, const double* M, HR_IGESDirEntry* pDE,
                      HR_IGESEntity* e, HR_IGESDirEntry* parent);

// Hands a finished object with its attributes to the caller's function.
int hand_over(IGESImport& c, HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE, void* ob)
{
    int level = 0;
    double rgb[3];
    HR_IGESDirEntry* attr = nullptr;
    GetIGESAttributes(c.f, parent, pDE, &level, rgb, &attr);
    return c.fn(c.f, c.user, attr, pDE, level, rgb, ob);
}

// A curve that could not become a loop goes to the caller as it is,
// moved by the matrix.
int hand_over_curve(IGESImport& c, HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE,
                    NK_CURVE* crv, const double* M)
{
    if (!crv)
        return 0;
    move_object(crv, M);
    return hand_over(c, parent, pDE, crv);
}

NK_SURFACE* surface_of(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_SURFACE_ID: return static_cast<NK_SURFACE*>(ob);
    case NK_FACE_ID: return static_cast<NK_FACE*>(ob)->srf;
    case NK_SHELL_ID: {
        NK_SHELL* sh = static_cast<NK_SHELL*>(ob);
        return sh->face0 ? sh->face0->srf : nullptr;
    }
    default: return nullptr;
    }
}

// The surface (or bounded plane's face) given domains by the lengths of its
// control polygon; map takes IGES parameters to the new ones.
struct ParamMap {
    double su = 1, tu = 0, sv = 1, tv = 0;
};

ParamMap reparam_by_length(void* ob)
{
    ParamMap m;
    NK_SURFACE* srf = surface_of(ob);
    if (!srf)
        return m;
    double u0[2], v0[2], u1[2], v1[2];
    nk_srf_domain(srf, u0, v0);
    if (nk_ob_rec(ob) == NK_FACE_ID)
        nk_face_reparam_len(static_cast<NK_FACE*>(ob));
    else if (nk_ob_rec(ob) == NK_SURFACE_ID)
        nk_srf_reparam_len(srf);
    nk_srf_domain(srf, u1, v1);
    if (u0[1] > u0[0] && v0[1] > v0[0]) {
        m.su = (u1[1] - u1[0]) / (u0[1] - u0[0]);
        m.tu = u1[0] - m.su * u0[0];
        m.sv = (v1[1] - v1[0]) / (v0[1] - v0[0]);
        m.tv = v1[0] - m.sv * v0[0];
    }
    return m;
}

void map_param_curve(NK_CURVE* crv, const ParamMap& m)
{
    for (NK_SPLINE* bs : ring_splines(crv)) {
        for (NK_NODE* p = bs->node0; p; p = p->next) {
            const double w = bs->rat < 0 ? p->Pw[bs->dim] : 1.0;
            p->Pw[0] = m.su * p->Pw[0] + m.tu * w;
            p->Pw[1] = m.sv * p->Pw[1] + m.tv * w;
        }
        nk_set_bs_box(bs);
    }
    nk_set_crv_box(crv);
}

// The model-space curve of a boundary entry as a curve, reversed on its
// own domain when the entry says so; null when there is none.
NK_CURVE* model_space_curve(IGESImport& c, int ptr, int reversed)
{
    if (!ptr)
        return nullptr;
    void* ob = nullptr;
    if (referenced_curve(c, ptr, &ob) < 0 || !ob)
        return nullptr;
    NK_CURVE* crv = as_curve(ob);
    if (crv && reversed) {
        double dom[2];
        const bool have = nk_domain(crv, dom) >= 0;
        nk_crv_rev(crv);
        if (have)
            nk_crv_reparam(crv, dom[0], dom[1]);
    }
    return crv;
}

// The parameter-space curves of an entry chained into one 2-D curve.
int parameter_curve(IGESImport& c, int k, const int32_t* ptrs, NK_CURVE** out)
{
    *out = nullptr;
    NK_CURVE* crv = nullptr;
    for (int i = 0; i < k; i++) {
        HR_IGESDirEntry* d = nullptr;
        HR_IGESEntity* e = nullptr;
        int rc = read_entry(c.f, ptrs[i], &d, &e);
        void* ob = nullptr;
        if (rc == 0)
            rc = ConvertIGESGeometry(c, nullptr, d, e, &ob);
        if (rc != 0 || !ob) {
            free_object(crv);
            return rc < 0 ? rc : -1;
        }
        const int id = nk_ob_rec(ob);
        if (id == NK_SPLINE_ID && static_cast<NK_SPLINE*>(ob)->dim == 3)
            nk_bs_del_dim(static_cast<NK_SPLINE*>(ob), 2);
        else if (id == NK_CURVE_ID && static_cast<NK_CURVE*>(ob)->dim == 3)
            nk_crv_del_dim(static_cast<NK_CURVE*>(ob), 2);
        else if (id != NK_SPLINE_ID && id != NK_CURVE_ID) {
            free_object(ob);
            free_object(crv);
            return -1;
        }
        if (nk_dim(ob) != 2) {
            free_object(ob);
            free_object(crv);
            return -1;
        }
        append_piece(&crv, ob);
    }
    if (crv)
        finish_composite(crv);
    *out = crv;
    return 0;
}

// The region of the face's parameter plane a loop may use: the surface's
// domain within the first loop's box.
bool param_region(NK_FACE* face, double* lo, double* hi)
{
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    lo[0] = u[0], hi[0] = u[1], lo[1] = v[0], hi[1] = v[1];
    double bmin[3], bmax[3];
    if (face->bnd0 && nk_ob_box_pts(face->bnd0, bmin, bmax) >= 0 && bmin[0] <= bmax[0])
        for (int i = 0; i < 2; i++) {
            lo[i] = std::max(lo[i], bmin[i]);
            hi[i] = std::min(hi[i], bmax[i]);
        }
    return lo[0] <= hi[0] && lo[1] <= hi[1];
}

// True when no spline of the 2-D curve meets the region shrunk by its margin.
bool outside_region(NK_FACE* face, NK_CURVE* crv)
{
    double lo[2], hi[2];
    if (!param_region(face, lo, hi))
        return true;
    double margin[2];
    for (int i = 0; i < 2; i++) {
        const double r = hi[i] - lo[i];
        margin[i] = r < 1e-4 ? 1e-6 : std::max(r * 1e-7, 1e-6);
    }
    for (NK_SPLINE* bs : ring_splines(crv)) {
        double bmin[3], bmax[3];
        if (nk_ob_box_pts(bs, bmin, bmax) < 0)
            return false;
        const double k = bs->m >= 2 ? 10.0 : 1.0;
        bool meets = true;
        for (int i = 0; i < 2; i++)
            meets = meets && bmax[i] >= lo[i] + k * margin[i] && bmin[i] <= hi[i] - k * margin[i];
        if (meets)
            return false;
    }
    return true;
}

// Closes a curve by making its last spline end where its first starts.
void close_curve(NK_CURVE* crv)
{
    if (!crv || !crv->bs0)
        return;
    JoinIGESSegments(crv->bs0->prev, crv->bs0);
    crv->form = 0;
    nk_set_crv_form(crv);
    nk_set_crv_box(crv);
}

// Whether the parameter curve starts on the domain's side (within 1e-10)
// in a direction in which the surface is closed.
bool starts_on_closed_side(NK_SURFACE* srf, NK_CURVE* crv2d)
{
    double dom[4], t[2], uv[2];
    if (nk_domain(srf, dom) != 0 || nk_domain(crv2d, t) != 0 || nk_eval1_0(t[0], crv2d, uv) < 0)
        return false;
    const int form[2] = {srf->formu, srf->formv};
    for (int d = 0; d < 2; ++d)
        if (form[d] > 0 && (uv[d] - dom[d] <= 1e-10 || dom[d + 2] - uv[d] <= 1e-10))
            return true;
    return false;
}

// The model-space curve projected into the surface's parameter plane,
// spline by spline, each piece starting where the previous one ended.
NK_CURVE* project_curve(NK_SURFACE* srf, NK_CURVE* crv, double tol)
{
    NK_CURVE* out = nullptr;
    double uv[2];
    bool have_uv = false;
    for (NK_SPLINE* bs : ring_splines(crv)) {
        double t0, t1;
        spline_domain(bs, &t0, &t1);
        NK_SPLINE* p = nullptr;
        nk_fit_pedge(srf, bs, t0, have_uv ? uv : nullptr, nullptr, t1, nullptr, nullptr, tol, 20,
                     &p);
        if (!p || p->dim != 2) {
            if (p)
                nk_bs_free(&p);
            free_object(out);
            return nullptr;
        }
        nk_eval1_0(*p->noden->t, p, uv);
        have_uv = true;
        if (!out)
            out = nk_bs_to_crv(p);
        else
            nk_crv_add_bs(out, p);
    }
    if (out) {
        if (crv->form > 0)
            close_curve(out);
        finish_composite(out);
    }
    return out;
}

}  // namespace

int nk_face_add_loop(NK_FACE* face, NK_CURVE* crv2d, double tol)
{
    if (!face || !face->srf || !crv2d || crv2d->dim != 2)
        return -1;
    const int sense = nk_crv_orient2(crv2d);
    if (sense == 0)
        return -1;
    const std::vector<NK_SPLINE*> bs = ring_splines(crv2d);
    if (bs.empty())
        return -1;
    NK_TEDGE* te0 = nullptr;
    for (NK_SPLINE* b : bs) {
        NK_SPLINE* pb = static_cast<NK_SPLINE*>(nk_copy(b));
        NK_CURVE* pedge = pb ? nk_bs_to_crv(pb) : nullptr;
        double t0, t1;
        spline_domain(b, &t0, &t1);
        NK_SPLINE* eb = nullptr;
        if (pedge)
            nk_fit_edge(pedge, face->srf, t0, nullptr, nullptr, t1, nullptr, nullptr, tol, 20,
                        &eb);
        NK_CURVE* edge = eb ? nk_bs_to_crv(eb) : nullptr;
        NK_TEDGE* te = edge ? nk_bld_te(te0, te0 ? te0->prev : nullptr, nullptr, edge, tol, 0,
                                        -1, 1, pedge, 0.0, nullptr)
                            : nullptr;
        if (!te) {
            free_object(edge);
            free_object(pedge);
            while (te0) {
                NK_TEDGE* next = te0->next == te0 ? nullptr : te0->next;
                te0->prev->next = te0->next;
                te0->next->prev = te0->prev;
                te0->next = te0->prev = te0;
                free_object(te0);
                te0 = next;
            }
            return -1;
        }
        if (!te0)
            te0 = te;
    }
    const bool outer = sense > 0;
    NK_BOUNDARY* b0 = face->bnd0;
    if (outer) {
        // An outer loop replaces the untrimmed face's parameter rectangle.
        if (b0 && !nk_q_face_untrimmed(face)) {
            NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
            free_object(bnd);
            return -1;
        }
        NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, face, 0, te0);
        if (!bnd)
            return -1;
        if (b0) {
            if (b0->next != b0) {
                bnd->next = b0->next;
                bnd->prev = b0->prev;
                bnd->next->prev = bnd;
                bnd->prev->next = bnd;
                b0->next = b0->prev = b0;
            }
            b0->owner = nullptr;
            free_object(b0);
        }
        face->bnd0 = bnd;
    } else {
        if (!b0)
            return -1;
        if (!nk_bld_bnd(b0, b0->prev, face, 1, te0))
            return -1;
    }
    nk_ob_rebox(face);
    return (int)bs.size();
}

namespace {

// Attaches one loop to the face from its two curves; takes both and hands
// back in *c3 a model-space curve that found no use.
int AddIGESLoopToFace(int srf_type, void** face_ob, int close_and_orient, int role,
                      NK_CURVE** c3, NK_CURVE** c2)
{
    if (!face_ob)
        return illegal(3750, "ILLEGAL INPUT: !ppFace");
    if (!*c3 && !*c2)
        return 0;
    NK_CURVE* set_aside = nullptr;
    if (*c3 && (*c3)->form == -1) {
        set_aside = *c3;
        *c3 = nullptr;
    }
    if (*c2 && (*c2)->form == -1)
        free_object(std::exchange(*c2, nullptr));
    NK_FACE* face = nullptr;
    switch (nk_ob_rec(*face_ob)) {
    case NK_SURFACE_ID:
        face = nk_srf_to_face(static_cast<NK_SURFACE*>(*face_ob));
        if (face)
            *face_ob = face;
        break;
    case NK_FACE_ID: face = static_cast<NK_FACE*>(*face_ob); break;
    case NK_SHELL_ID: {
        NK_SHELL* sh = static_cast<NK_SHELL*>(*face_ob);
        if (sh->face0 && sh->face0->next == sh->face0) {
            face = sh->face0;
            sh->face0 = nullptr;
            face->owner = nullptr;
            free_object(sh);
            *face_ob = face;
        }
        break;
    }
    default: break;
    }
    if (!face) {
        free_object(std::exchange(*c2, nullptr));
        *c3 = *c3 ? *c3 : set_aside;
        return illegal(3798, "ILLEGAL INPUT: !face");
    }
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    if (*c2 && outside_region(face, *c2)) {
        free_object(std::exchange(*c2, nullptr));
        free_object(std::exchange(*c3, nullptr));
        *c3 = set_aside;
        return 0;
    }
    if (close_and_orient) {
        if (*c3 && (*c3)->form <= 0)
            close_curve(*c3);
        if (*c2 && (*c2)->form <= 0)
            close_curve(*c2);
    }
    // Kinks split, spare knots removed within the tolerance; the parameter
    // curve follows the model-space curve's parameters.
    for (NK_CURVE* crv : {*c3, *c2})
        if (crv) {
            nk_crv_split_kinks(crv);
            nk_crv_improve(crv, 0, 0, 1, tol);
        }
    double d3[2];
    if (*c3 && *c2 && nk_domain(*c3, d3) == 0 && d3[1] > d3[0])
        nk_crv_reparam(*c2, d3[0], d3[1]);
    // When only one of the two is closed, the other is closed too; a
    // parameter curve starting on the side of a closed direction stays
    // open (it runs round the surface).
    if (*c3 && *c2 && ((*c3)->form > 0) != ((*c2)->form > 0)) {
        if ((*c3)->form <= 0)
            close_curve(*c3);
        else if (!starts_on_closed_side(face->srf, *c2))
            close_curve(*c2);
    }
    if (*c2) {
        if (role == 1 || role == 2) {
            const int sense = nk_crv_orient2(*c2);
            if (sense == 0)
                free_object(std::exchange(*c2, nullptr));
            else if ((role == 1) != (sense == 1))
                nk_crv_rev(*c2);
        }
    }
    const NK_SURFACE* srf = face->srf;
    const bool closed_or_poled = srf->formu > 0 || srf->formv > 0 || srf->poleu || srf->polev;
    NK_CURVE* projected = nullptr;
    int attached = -1;
    const bool spline_surface = srf_type == 114 || srf_type == 128;
    if (spline_surface && *c2)
        attached = nk_face_add_loop(face, *c2, tol);
    if (attached <= 0 && *c3 && !closed_or_poled) {
        projected = project_curve(face->srf, *c3, tol);
        if (projected && (role == 1 || role == 2)) {
            const int sense = nk_crv_orient2(projected);
            if ((role == 1) != (sense == 1) && sense != 0)
                nk_crv_rev(projected);
        }
        if (projected && !outside_region(face, projected))
            attached = nk_face_add_loop(face, projected, tol);
    }
    if (attached <= 0 && !spline_surface && *c2)
        attached = nk_face_add_loop(face, *c2, tol);
    free_object(projected);
    free_object(std::exchange(*c2, nullptr));
    if (attached > 0)
        free_object(std::exchange(*c3, nullptr));
    if (set_aside) {
        if (*c3)
            free_object(set_aside);
        else
            *c3 = set_aside;
    }
    return attached > 0 ? attached : 0;
}

// The surface entity of a trimmed or bounded surface, converted without a
// matrix: 0 with the object and the surface entry's type, or a code.
int trimmed_base(IGESImport& c, int ptr, void** ob, int* srf_type)
{
    *ob = nullptr;
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = read_entry(c.f, ptr, &d, &e);
    if (rc < 0)
        return rc;
    *srf_type = d->type;
    rc = ConvertIGESGeometry(c, nullptr, d, e, ob);
    if (rc < 0)
        return rc;
    if (rc > 0 || !*ob)
        return HR_NOT_SUPPORTED;
    if (!surface_of(*ob)) {
        free_object(std::exchange(*ob, nullptr));
        return HR_UNEXPECTED_VALUE;
    }
    return 0;
}

// A plane is cut down to its face's outer loop's box grown by half its
// size on each side, unless that box covers the plane's whole domain.
void cut_plane_to_face(NK_FACE* f)
{
    NK_SURFACE* srf = f->srf;
    NK_BOUNDARY* b0 = f->bnd0;
    if (!srf || srf->stype != 1 || !b0)
        return;
    if (!b0->box)
        nk_set_bnd_box(b0);
    double dom[4];
    if (!b0->box || nk_domain(srf, dom) != 0)
        return;
    double lo[2], hi[2];
    int clipped = 0;
    for (int d = 0; d < 2; ++d) {
        const double a = b0->box->min[d], b = b0->box->max[d], half = 0.5 * (b - a);
        lo[d] = a - half;
        hi[d] = b + half;
        if (lo[d] <= dom[d]) {
            lo[d] = dom[d];
            ++clipped;
        }
        if (hi[d] >= dom[d + 2]) {
            hi[d] = dom[d + 2];
            ++clipped;
        }
    }
    if (clipped == 4)
        return;
    nk_srf_sub(lo, hi, srf);
    nk_ob_rebox(f);
}

// The 3-D edge of a tedge (its own, else its twin's) copied as a curve.
NK_CURVE* loose_edge_copy(const NK_TEDGE* te)
{
    const NK_CURVE* e = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
    return e ? static_cast<NK_CURVE*>(nk_copy(const_cast<NK_CURVE*>(e))) : nullptr;
}

// Failed loops (other than the first) unlinked and slits taken out of the
// valid ones; the 3-D edges that go with them are handed over as loose
// curves. HR_CANCEL stops.
int clean_face_loops(IGESImport& c, NK_FACE* f, const double* M, HR_IGESDirEntry* parent,
                     HR_IGESDirEntry* pDE)
{
    NK_BOUNDARY* b0 = f->bnd0;
    if (!b0)
        return 0;
    std::vector<NK_CURVE*> loose;
    std::vector<NK_BOUNDARY*> loops;
    for (NK_BOUNDARY* b = b0->next; b && b != b0; b = b->next)
        loops.push_back(b);
    for (NK_BOUNDARY* b : loops) {
        if (b->btype >= 0)
            continue;
        b->prev->next = b->next;
        b->next->prev = b->prev;
        b->next = b->prev = b;
        b->owner = nullptr;
        if (NK_TEDGE* te = b->te0)
            do {
                loose.push_back(loose_edge_copy(te));
                te = te->next;
            } while (te && te != b->te0);
        free_object(b);
    }
    NK_BOUNDARY* b = b0;
    do {
        if (b->btype >= 0) {
            bool removed = true;
            while (removed) {
                removed = false;
                NK_TEDGE* te = b->te0;
                if (!te)
                    break;
                do {
                    NK_TEDGE* tw = te->next;
                    // A slit: two neighbours that are each other's twins,
                    // with some other tedge left in the loop.
                    if (tw && tw != te && te->twin == tw && tw->twin == te && tw->next != te) {
                        loose.push_back(loose_edge_copy(te));
                        free_object(te);
                        free_object(tw);
                        removed = true;
                        break;
                    }
                    te = tw;
                } while (te && te != b->te0);
            }
        }
        b = b->next;
    } while (b && b != b0);
    nk_ob_rebox(f);
    int rc = 0;
    for (NK_CURVE* crv : loose)
        if (crv && hand_over_curve(c, parent, pDE, crv, M) == HR_CANCEL)
            rc = HR_CANCEL;
    return rc;
}

// The face made, cleaned, oriented, moved and handed over.
int FinishIGESFace(IGESImport& c, int reverse, void* ob, const double* M,
                   HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE)
{
    if (!ob)
        return HR_ILLEGAL_INPUT;
    if (nk_ob_rec(ob) == NK_FACE_ID) {
        NK_FACE* f = static_cast<NK_FACE*>(ob);
        cut_plane_to_face(f);
        // A face in a ring of faces is taken out of it; the rest goes.
        if (!f->owner && f->next && f->next != f) {
            f->prev->next = f->next;
            f->next->prev = f->prev;
            NK_FACE* rest = f->next;
            f->next = f->prev = f;
            while (rest) {
                NK_FACE* next = rest->next != rest ? rest->next : nullptr;
                rest->prev->next = rest->next;
                rest->next->prev = rest->prev;
                rest->next = rest->prev = rest;
                free_object(rest);
                rest = next;
            }
        }
    }
    if (reverse) {
        switch (nk_ob_rec(ob)) {
        case NK_FACE_ID: {
            NK_FACE* f = static_cast<NK_FACE*>(ob);
            f->flipnorm = !f->flipnorm;
            break;
        }
        case NK_SHELL_ID: nk_sh_flip(static_cast<NK_SHELL*>(ob)); break;
        case NK_SURFACE_ID: nk_srf_transpose(static_cast<NK_SURFACE*>(ob)); break;
        default: break;
        }
    }
    if (nk_ob_rec(ob) == NK_FACE_ID &&
        clean_face_loops(c, static_cast<NK_FACE*>(ob), M, parent, pDE) == HR_CANCEL) {
        free_object(ob);
        return HR_CANCEL;
    }
    move_object(ob, M);
    return hand_over(c, parent, pDE, ob);
}

// One 141 (or 508) boundary's curves attached without orienting; the
// curves that found no use handed over. HR_CANCEL stops.
int attach_boundary(IGESImport& c, int ptr, int srf_type, const ParamMap& map, void** face,
                    const double* M, HR_IGESDirEntry* parent, int role)
{
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = read_entry(c.f, ptr, &d, &e);
    if (rc < 0)
        return rc;
    // A boundary met on its own is already the entry being converted.
    std::optional<ChainGuard> guard;
    if (c.chain.empty() || c.chain.back() != d->sequence_number) {
        guard.emplace(c, d);
        if (!guard->ok)
            return HR_UNEXPECTED_VALUE;
    }
    if (d->type == 142) {
        const HR_IGES142& b = e->e142;
        if (!b.curve && !b.count)
            return 0;
        NK_CURVE* c3 = model_space_curve(c, b.curve, 0);
        NK_CURVE* c2 = nullptr;
        if (b.count)
            parameter_curve(c, 1, b.boundaries, &c2);
        if (c2)
            map_param_curve(c2, map);
        rc = AddIGESLoopToFace(srf_type, face, 1, role, &c3, &c2);
        const int hc = hand_over_curve(c, parent, d, c3, M);
        return rc == HR_CANCEL || hc == HR_CANCEL ? HR_CANCEL : 0;
    }
    if (d->type == 508 || d->type == 141) {
        // The curves of a boundary, like the edges of a loop, follow one
        // another round one closed loop: they are chained and attached
        // together (one by one, none of them would close).
        NK_CURVE* c3 = nullptr;
        NK_CURVE* c2 = nullptr;
        bool pcurves = true;
        const bool loop = d->type == 508;
        const int count = loop ? e->e508.count : e->e141.count;
        for (int i = 0; i < count; i++) {
            if (loop && e->e508.elements[i].is_vertex)
                continue;
            const int curve = loop ? e->e508.elements[i].curve : e->e141.elements[i].curve;
            const int reversed =
                loop ? e->e508.elements[i].reversed : e->e141.elements[i].reversed;
            const int k = loop ? e->e508.elements[i].k : e->e141.elements[i].k;
            const int32_t* pcrv = loop ? e->e508.elements[i].pcurves : e->e141.elements[i].pcurves;
            NK_CURVE* m3 = model_space_curve(c, curve, reversed);
            if (m3)
                append_piece(&c3, m3);
            NK_CURVE* p2 = nullptr;
            if (k > 0)
                parameter_curve(c, k, pcrv, &p2);
            if (!p2)
                pcurves = false;
            else {
                if (reversed) {
                    double dom[2];
                    const bool have = nk_domain(p2, dom) >= 0;
                    nk_crv_rev(p2);
                    if (have)
                        nk_crv_reparam(p2, dom[0], dom[1]);
                }
                append_piece(&c2, p2);
            }
        }
        if (!pcurves)
            free_object(std::exchange(c2, nullptr));
        if (c3)
            finish_composite(c3);
        if (c2) {
            finish_composite(c2);
            map_param_curve(c2, map);
        }
        rc = AddIGESLoopToFace(srf_type, face, 1, role, &c3, &c2);
        const int hc = hand_over_curve(c, parent, d, c3, M);
        return rc == HR_CANCEL || hc == HR_CANCEL ? HR_CANCEL : 0;
    }
    return HR_UNEXPECTED_VALUE;
}

// The model-space curves of a trimmed surface's boundaries.
std::vector<int> boundary_curves(IGESImport& c, const HR_IGESBounded& b)
{
    std::vector<int> out;
    for (int i = 0; i < b.count; i++) {
        HR_IGESDirEntry* d = nullptr;
        HR_IGESEntity* e = nullptr;
        if (read_entry(c.f, b.boundaries[i], &d, &e) < 0)
            continue;
        if (d->type == 142 && e->e142.curve)
            out.push_back(e->e142.curve);
        else if (d->type == 141)
            for (int k = 0; k < e->e141.count; k++)
                out.push_back(e->e141.elements[k].curve);
        else if (d->type == 508)
            for (int k = 0; k < e->e508.count; k++)
                if (!e->e508.elements[k].is_vertex)
                    out.push_back(e->e508.elements[k].curve);
    }
    return out;
}

// A cylindrical or conical surface entity (192, 194) has no height of its
// own: its side surface is built over the extent of the face's loops
// along its axis. 0 with the surface, or a negative code.
int analytic_face_surface(IGESImport& c, const HR_IGESBounded& b, HR_IGESDirEntry* d,
                          HR_IGESEntity* e, void** ob)
{
    HR_Frustrum fr = e->frustrum;
    const double A[3] = {fr.xform[2], fr.xform[6], fr.xform[10]};
    const double O[3] = {fr.xform[3], fr.xform[7], fr.xform[11]};
    double z0 = 1e300, z1 = -1e300;
    for (int ptr : boundary_curves(c, b)) {
        void* crv = nullptr;
        double lo[3], hi[3];
        if (referenced_curve(c, ptr, &crv) == 0 && nk_ob_box_pts(crv, lo, hi) >= 0)
            for (int k = 0; k < 8; k++) {
                double z = 0.0;
                for (int i = 0; i < 3; i++)
                    z += ((k >> i) & 1 ? hi[i] : lo[i]) * A[i] - O[i] * A[i];
                z0 = std::min(z0, z);
                z1 = std::max(z1, z);
            }
        free_object(crv);
    }
    if (!(z1 > z0))
        return HR_NOT_SUPPORTED;
    if (d->type == 194) {
        // Radius r at the location, narrowing to the apex at the record's
        // height.
        const double r = fr.rx[0], apex = fr.height;
        z1 = std::min(z1, apex);
        if (!(z1 > z0) || !(apex > 0.0))
            return HR_NOT_SUPPORTED;
        fr.rx[0] = fr.ry[0] = r * (1.0 - z0 / apex);
        fr.rx[1] = fr.ry[1] = r * (1.0 - z1 / apex);
    }
    for (int i = 0; i < 3; i++)
        fr.xform[4 * i + 3] = O[i] + z0 * A[i];
    fr.height = z1 - z0;
    NK_SURFACE* srf = nullptr;
    const int rc = HR_ConvertFrustrumToNK_SURFACE(&fr, &srf);
    if (rc < 0)
        return rc;
    if (!srf)
        return HR_NOT_SUPPORTED;
    move_object(srf, e->xform);
    *ob = srf;
    return 0;
}

int ConvertIGESTrimmedSurface(IGESImport& c, HR_IGESDirEntry* parent, int reverse,
                              const double* PM, HR_IGESDirEntry* pDE, HR_IGESEntity* e)
{
    HR_Xform M;
    chain_xform(PM, e->xform, M);
    const HR_IGESBounded& b = e->bounded;
    void* ob = nullptr;
    int srf_type = 0;
    HR_IGESDirEntry* sd = nullptr;
    HR_IGESEntity* se = nullptr;
    int rc = read_entry(c.f, b.surface, &sd, &se);
    if (rc < 0)
        return rc;
    if (sd->type == 192 || sd->type == 194) {
        srf_type = sd->type;
        rc = analytic_face_surface(c, b, sd, se, &ob);
    } else {
        rc = trimmed_base(c, b.surface, &ob, &srf_type);
    }
    if (rc < 0)
        return rc;
    const ParamMap map = reparam_by_length(ob);
    for (int i = 0; i < b.count; i++) {
        int role = 0;
        if (b.type == 144)
            role = (i == 0 && b.boundary_kind == 1) ? 1 : 2;
        else if (b.type == 510)
            role = (i == 0 && b.boundary_kind == 1) ? 1 : 2;
        HR_IGESDirEntry* d = nullptr;
        HR_IGESEntity* be = nullptr;
        if (read_entry(c.f, b.boundaries[i], &d, &be) < 0)
            continue;
        const int want = b.type == 144 ? 142 : b.type == 143 ? 141 : 508;
        if (d->type != want)
            continue;
        rc = attach_boundary(c, b.boundaries[i], srf_type, map, &ob, M, parent ? parent : pDE,
                             role);
        if (rc == HR_CANCEL) {
            free_object(ob);
            return rc;
        }
    }
    return FinishIGESFace(c, reverse, ob, M, parent, pDE);
}

// A 141 or 142 met on its own: its surface trimmed by it.
int ConvertIGESBoundaryAlone(IGESImport& c, int reverse, const double* PM,
                             HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE, HR_IGESEntity* e)
{
    HR_Xform M;
    chain_xform(PM, e->xform, M);
    const int sptr = pDE->type == 141 ? e->e141.surface : e->e142.surface;
    void* ob = nullptr;
    int srf_type = 0;
    int rc = trimmed_base(c, sptr, &ob, &srf_type);
    if (rc < 0)
        return rc > -32100 ? HR_UNEXPECTED_VALUE : rc;
    const ParamMap map = reparam_by_length(ob);
    rc = attach_boundary(c, pDE->sequence_number, srf_type, map, &ob, M, parent ? parent : pDE,
                         pDE->type == 142 ? 1 : 0);
    if (rc == HR_CANCEL) {
        free_object(ob);
        return rc;
    }
    return FinishIGESFace(c, reverse, ob, M, parent, pDE);
}

// Members of 184, 186, 402, 514 and 308 converted one by one.
int convert_member(IGESImport& c, int reverse, const double* M, int ptr,
                   HR_IGESDirEntry* parent)
{
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    if (read_entry(c.f, ptr, &d, &e) < 0)
        return 0;  // unreadable members are skipped
    return ConvertIGESEntity(c, reverse, M, d, e, parent);
}

int ConvertIGESEntity(IGESImport& c, int reverse, const double* PM, HR_IGESDirEntry* pDE,
                      HR_IGESEntity* e, HR_IGESDirEntry* parent)
{
    if (!is_geometry_type(pDE->type))
        return 0;
    ChainGuard guard(c, pDE);
    if (!guard.ok)
        return HR_UNEXPECTED_VALUE;
    void* ob = nullptr;
    const int rc = convert_geometry(c, PM, pDE, e, &ob);
    if (rc == 0 && ob)
        return hand_over(c, parent, pDE, ob);
    if (rc != 1)
        return rc;
    HR_Xform M;
    chain_xform(PM, e->xform, M);
    switch (pDE->type) {
    case 141:
    case 142: return ConvertIGESBoundaryAlone(c, reverse, PM, parent, pDE, e);
    case 143:
    case 144:
    case 510: return ConvertIGESTrimmedSurface(c, parent, reverse, PM, pDE, e);
    case 184:
    case 514: {
        const HR_IGESSolids& s = e->solids;
        for (int i = 0; i < s.count; i++) {
            HR_Xform MM;
            std::memcpy(MM, M, sizeof MM);
            int rev = reverse;
            if (pDE->type == 184 && s.flags[i]) {
                HR_IGESDirEntry* td = nullptr;
                HR_IGESEntity* te = nullptr;
                if (read_entry(c.f, s.flags[i], &td, &te) == 0 && td->type == 124) {
                    HR_Xform T, R;
                    HR_MultiplyXform(te->xform, te->e124.matrix, T);
                    HR_MultiplyXform(M, T, R);
                    std::memcpy(MM, R, sizeof MM);
                }
            } else if (pDE->type == 514 && s.flags[i]) {
                rev = !rev;
            }
            // A stop asked for (a cancel, or the caller's function) ends
            // the walk; a member that cannot be converted does not take
            // the others with it.
            const int r = convert_member(c, rev, MM, s.items[i], pDE);
            if (r == HR_CANCEL || r > 0)
                return r;
        }
        return 0;
    }
    case 186: {
        const HR_IGESSolids& s = e->solids;
        for (int i = 0; i < s.count; i++)
            if (convert_member(c, s.flags[i] ? !reverse : reverse, M, s.items[i], pDE) ==
                HR_CANCEL)
                return HR_CANCEL;
        return 0;
    }
    case 402:
        for (int i = 0; i < e->pointers.count; i++)
            if (convert_member(c, reverse, M, e->pointers.de[i], pDE) == HR_CANCEL)
                return HR_CANCEL;
        return 0;
    case 408: {
        HR_IGESDirEntry* dd = nullptr;
        HR_IGESEntity* de = nullptr;
        if (read_entry(c.f, e->e408.subfigure, &dd, &de) < 0 || dd->type != 308)
            return HR_UNEXPECTED_VALUE;
        HR_Xform Tr, S, A, B, Mi;
        HR_GetTranslationXform(e->e408.translation, Tr);
        const double origin[3] = {0, 0, 0};
        HR_GetScaleXform(e->e408.scale, origin, S);
        HR_MultiplyXform(Tr, e->xform, A);
        HR_MultiplyXform(A, S, B);
        HR_MultiplyXform(B, de->xform, A);
        chain_xform(PM, A, Mi);
        ChainGuard dguard(c, dd);
        if (!dguard.ok)
            return HR_UNEXPECTED_VALUE;
        for (int i = 0; i < de->e308.count; i++)
            if (convert_member(c, reverse, Mi, de->e308.de[i], pDE) == HR_CANCEL)
                return HR_CANCEL;
        return 0;
    }
    default: return HR_NOT_SUPPORTED;
    }
}

}  // namespace

int HR_ConvertIGESEntityToNK(HR_IGESRFile* pIGESRfile, HR_IGESDirEntry* pDE, void* user,
                             HR_IGESImportFunction UserFunction)
{
    if (!pIGESRfile)
        return illegal(4687, "ILLEGAL INPUT: (pIGESRfile != NULL) failed");
    if (!(pIGESRfile->DE_count > 0))
        return illegal(4688, "ILLEGAL INPUT: (pIGESRfile->DE_count > 0) failed");
    if (!pDE)
        return illegal(4689, "ILLEGAL INPUT: (pDE != NULL) failed");
    if (!UserFunction)
        return illegal(4690, "ILLEGAL INPUT: (UserFunction) failed");
    if (!is_geometry_type(pDE->type))
        return 0;
    HR_IGESEntity* e = nullptr;
    const int rc = HR_IGESR_GetEntity(pIGESRfile, pDE, &e);
    if (rc < 0)
        return rc;
    if (!e)
        return 1;
    IGESImport c = {pIGESRfile, user, UserFunction, {}};
    return ConvertIGESEntity(c, 0, nullptr, pDE, e, nullptr);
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

// The fillet's arc swept; a profile record that cannot be a curve fails.
static int convert_fillet(const HR_Fillet* f, int make_shell, void** out)
{
    if (!usable_profile(&f->profile))
        return HR_FAILURE;
    return ConvertFilletOrChamferToNK_SHELL(f->revolve, &f->profile, f->corner, f->sweep,
                                            &f->cuts, f->xform, make_shell, out);
}

int HR_ConvertFilletToNK_SHELL(const HR_Fillet* pFillet, NK_SHELL** sh_addr)
{
    if (!sh_addr)
        return illegal(1779, "ILLEGAL INPUT: !sh_addr");
    *sh_addr = nullptr;
    if (!pFillet)
        return illegal(1781, "ILLEGAL INPUT: !pFillet");
    return convert_fillet(pFillet, 1, (void**)sh_addr);
}

int HR_ConvertFilletToNK_SURFACE(const HR_Fillet* pFillet, NK_SURFACE** srf_addr)
{
    if (!srf_addr)
        return illegal(1819, "ILLEGAL INPUT: !srf_addr");
    *srf_addr = nullptr;
    if (!pFillet)
        return illegal(1821, "ILLEGAL INPUT: !pFillet");
    return convert_fillet(pFillet, 0, (void**)srf_addr);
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
    HR_MeshInput* in = nullptr;  // prepared, until the mesh is built
    std::vector<double> grid[2]; // replacement grid parameters per direction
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

// Grid intervals of a prepared face in direction d.
int intervals(const MeshFaceRec& r, int d)
{
    return r.in->grid_count[d] - 1;
}

// The mean grid step of a prepared face in direction d: the length of the
// direction's grid curve over its intervals.
double grid_step(const MeshFaceRec& r, int d)
{
    const int n = intervals(r, d);
    return n > 0 ? r.in->iso_length[d] / n : 0.0;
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

// Prepares the mesher input of rec's surface over [u0, u1] x [v0, v1]: 0,
// or -2 when the mesher cannot be prepared (the copy freed).
int prepare_mesh(MeshFaceRec& rec, const double* dom, const HR_MeshParams* p)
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
    // The cell test keeps the chord height the edges are sampled to.
    in->max_chord = p->max_chord;
    rec.in = in;
    return 0;
}

// Builds the (untriangulated) mesh of a prepared face on its grid, or on
// the replacement grid of a direction that has one: 0, or -2 (the copy
// freed).
int build_mesh(MeshFaceRec& rec)
{
    if (!rec.in)
        return -2;
    for (int d = 0; d < 2; ++d)
        if (rec.grid[d].size() >= 2) {
            rec.in->grid[d] = rec.grid[d].data();
            rec.in->grid_count[d] = (int32_t)rec.grid[d].size();
        }
    const double step = std::max(grid_step(rec, 0), grid_step(rec, 1));
    HR_MeshInput* in = std::exchange(rec.in, nullptr);
    const int rc = HR_BuildMesh(in, &rec.mesh);
    std::free(in);
    if (rc != HR_SUCCESS || !rec.mesh) {
        release_toolkit_srf(rec.tsrf);
        rec.tsrf = nullptr;
        return -2;
    }
    rec.tsrf = nullptr;  // the mesh releases it
    rec.step = step;
    return 0;
}

// Resets direction d of a prepared face to k intervals at equal arc
// length along the direction's grid curve.
int reset_grid(MeshFaceRec& rec, int d, int k)
{
    const HR_MeshInput* in = rec.in;
    const double t0 = in->grid[d][0], t1 = in->grid[d][in->grid_count[d] - 1];
    std::vector<double>& g = rec.grid[d];
    g.assign((size_t)k + 1, 0.0);
    const int rc = HR_MeshGridParameters(rec.tsrf, d, in->iso_at[d], t0, t1, k, g.data());
    if (rc != 0)
        return rc;
    g.erase(std::unique(g.begin(), g.end()), g.end());
    if (g.size() < 2)
        g = {t0, t1};
    // The steps below read the new count.
    rec.in->grid_count[d] = (int32_t)g.size();
    rec.in->grid[d] = g.data();
    return 0;
}

// A shell's faces should not ask for more grid lines than this in one
// direction, however small their neighbours' steps.
constexpr int kMaxShellIntervals = 4096;

// Uniform size: every direction whose step exceeds twice the smallest of
// the faces' larger steps is regridded to that step.
int uniform_steps(std::vector<MeshFaceRec>& recs)
{
    double target = 0.0;
    for (const MeshFaceRec& r : recs) {
        const double s = std::max(grid_step(r, 0), grid_step(r, 1));
        if (s > 0 && (target == 0.0 || s < target))
            target = s;
    }
    target *= 2;
    if (!(target > 0))
        return 0;
    for (MeshFaceRec& r : recs)
        for (int d = 0; d < 2; ++d)
            if (grid_step(r, d) > target) {
                const double k = std::ceil(r.in->iso_length[d] / target);
                const int rc = reset_grid(r, d, (int)std::min(k, (double)kMaxShellIntervals));
                if (rc != 0)
                    return rc;
            }
    return 0;
}

// Cell totals: with few faces for the least or the most cell count, every
// face's cells are scaled so that the shell's total reaches the least or
// keeps within the most, interval by interval.
int scale_cells(std::vector<MeshFaceRec>& recs, const HR_MeshParams* p)
{
    const double n = (double)recs.size(), lo = p->min_quads, hi = p->max_quads;
    if (!(10 * n < lo || 10 * n < hi))
        return 0;
    double total = 0;
    for (const MeshFaceRec& r : recs)
        total += (double)intervals(r, 0) * intervals(r, 1);
    const bool up = total < lo, down = !up && 10 * n < hi && total > hi;
    if (!(total > 0) || (!up && !down))
        return 0;
    for (MeshFaceRec& r : recs) {
        int k[2] = {intervals(r, 0), intervals(r, 1)};
        const int before[2] = {k[0], k[1]};
        auto step = [&](int d) { return r.in->iso_length[d] / k[d]; };
        const double cells = (double)k[0] * k[1];
        if (up) {
            const double target = std::ceil(cells * lo / total);
            while ((double)k[0] * k[1] < target && k[0] < kMaxShellIntervals &&
                   k[1] < kMaxShellIntervals) {
                const double su = step(0), sv = step(1);
                if (su > sv || (su == sv && k[1] > k[0]))
                    ++k[0];
                else
                    ++k[1];
            }
        } else {
            const double target = std::max(1.0, std::ceil(cells * hi / total));
            while ((double)k[0] * k[1] > target) {
                const double su = step(0), sv = step(1);
                if (k[1] > 1 && su < sv)
                    --k[1];
                else if (k[0] > 1 && su > sv)
                    --k[0];
                else if (k[1] > k[0])
                    --k[1];
                else if (k[0] > 1)
                    --k[0];
                else
                    break;
            }
        }
        for (int d = 0; d < 2; ++d)
            if (k[d] != before[d]) {
                const int rc = reset_grid(r, d, k[d]);
                if (rc != 0)
                    return rc;
            }
    }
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
// least grid from the loops' complexity, the mesher input prepared.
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
    return prepare_mesh(rec, dom, &p);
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
            HR_NK_IgnoredTrimLoops++;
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
    else
        HR_NK_IgnoredTrimLoops++;  // refused: the face is meshed without this piece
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
        std::free(std::exchange(r.in, nullptr));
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
    if (rc == 0)
        rc = build_mesh(recs[0]);
    if (rc != 0) {
        destroy_all(recs, pieces);
        return rc;
    }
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
    if (rc == 0 && p->uniform)
        rc = uniform_steps(recs);
    if (rc == 0)
        rc = scale_cells(recs, p);
    for (size_t i = 0; i < recs.size() && rc == 0; ++i)
        rc = build_mesh(recs[i]);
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
    int rc = prepare_mesh(recs[0], dom, p);
    if (rc == 0)
        rc = build_mesh(recs[0]);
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

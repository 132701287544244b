// nk_xcs: the records of a curve-surface intersection: the header's and
// records' frees, the builder of a fully flagged record from (t, u, v), the
// conversion of provisional side codes with the parameter-domain rule, and
// the clean-up of duplicates, overlap interiors and seam sides.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_v3.h"
#include "kernel/topology/nk_xcs_given.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "src/zk_print.h"

#include <cmath>

namespace {

// Absolute tolerance on the parameters t, u and v, not on distances in space: snapping, knot tests
// and the match of equal t all use it.
constexpr double KT = 1e-10;
// About 2.2e-15: lengths below it count as zero before they are used as a scale.
const double TINY = 10.0 * std::ldexp(1.0, -52);
// About 1.5e-8, the bound for dot products that count as perpendicular; nk_xcs_clean also uses it
// to group records of equal t at a seam.
const double ANG = std::ldexp(1.0, -26);

// Puts a value within KT of a bound exactly on it, so that later range checks and comparisons with
// == hold. The bound a wins if both are in reach; other values stay as they are.
void snap(double* x, double a, double b)
{
    if (std::fabs(*x - a) <= KT)
        *x = a;
    else if (std::fabs(*x - b) <= KT)
        *x = b;
}

// 1 when |V| is negligible against the length scale len.
int small_dot(double V, double len) { return V < ANG || ANG * len > V; }

// Deletes h from the header's ring, moving the head on when h is it.
void drop(NK_XCS_HEADER* x, NK_CSXD* h)
{
    // The head has to move before the record is freed. A record that is its own next was the last
    // one, so the ring becomes empty.
    if (x->csxd0 == h)
        x->csxd0 = h->next == h ? nullptr : h->next;
    nk_del_csxd(&h);
}

// The two codes that stand for an end of the curve or of the parameter domain: nk_xcs_mark_ends
// writes -2 and nk_xcs_gen_sides writes 2.
int end_code(int c) { return c == 2 || c == -2; }

} // namespace

double nk_srf_ana_sdist(const double* P, NK_SURFACE* srf, int* err)
{
    // (the kind is fetched with the description: nothing for a procedural
    // surface)
    NK_SRF_ANA* a = nullptr;
    nk_srf_ana_kind_get(srf, &a);
    return nk_srf_ana_sdist_a(P, srf, a, err);
}

// Signed distance from P to the unbounded analytic shape, with the sign set by the surface's sense
// or normal. A missing description or a kind outside the switch returns 0.0 with *err left at 1,
// so err must be tested: 0.0 is also the distance of a point on the surface.
double nk_srf_ana_sdist_a(const double* P, const NK_SURFACE* srf, const NK_SRF_ANA* a, int* err)
{
    *err = 1;
    if (!a)
        return 0.0;
    double V[3];
    // Distance of P from the axis through C along A, by Pythagoras from the height *h along the
    // axis; A has to be of unit length. Rounding can push q slightly below zero for a point on the
    // axis, hence the clamp before the root.
    auto radial = [&](const double* C, const double* A, double* h) {
        nk_v3_sub(P, C, V);
        *h = nk_v3_dot(V, A);
        // (a comparison for the library's max: a zero's sign does not reach
        // the distance's use)
        const double q = nk_v3_dot(V, V) - *h * *h;
        return std::sqrt(q > 0.0 ? q : 0.0);
    };
    double h = 0.0, d = 0.0;
    switch (srf->stype) {
    case 1:
    case 21:
        nk_v3_sub(P, a->pln.O, V);
        d = nk_v3_dot(V, a->pln.N);
        break;
    case 2:
        d = a->cyl.sense * (radial(a->cyl.C0, a->cyl.A, &h) - a->cyl.r);
        break;
    case 3: {
        const double rho = radial(a->cne.C1, a->cne.A, &h);
        const double dr = a->cne.r2 - a->cne.r1, L = a->cne.L;
        // The radius runs linearly from r1 at height 0 to r2 at height L, and the division turns
        // the radial gap into one square to the slanted side. With r1 = 1, r2 = 4, L = 4 and a
        // point at rho = 6, h = 0 this is (5 * 4 - 0) / 5 = 4. The height is not limited to 0..L.
        d = a->cne.sense * ((rho - a->cne.r1) * L - h * dr) / std::sqrt(L * L + dr * dr);
        break;
    }
    case 4:
        nk_v3_sub(P, a->sph.C, V);
        d = a->sph.sense * (nk_v3_len(V) - a->sph.r);
        break;
    case 5: {
        const double rho = radial(a->tor.C, a->tor.A, &h);
        // Distance from the spine circle of radius R, less the tube radius: with R = 5, r = 1, rho
        // = 8 and h = 4, hypot(3, 4) - 1 = 4.
        d = a->tor.sense * (std::hypot(rho - a->tor.R, h) - a->tor.r);
        break;
    }
    default:
        return 0.0;
    }
    *err = 0;
    return d;
}

// Hands over the header alone and makes no call for the ring at csxd0; nk_free_csxd is the call
// for a ring. A null pointer or an empty one is accepted.
void nk_free_xcs_header(NK_XCS_HEADER** x)
{
    if (x && *x)
        nk_free((void**)x);
}

void nk_free_csxd(NK_CSXD** ring)
{
    if (ring)
        nk_rec_ring_free(ring);
}

void nk_del_csxd(NK_CSXD** r)
{
    nk_rec_ring_del(r);
}

// Asks for the domain and the analytic description itself, then leaves the work to nk_csxd_make_g
// with no curve point or distance given, so those are computed there. A failed domain query
// travels in g and gives a null result.
NK_CSXD* nk_csxd_make(double t, double u, double v, NK_SPLINE* bez, NK_SURFACE* srf, int* err)
{
    *err = 0;
    if (!bez || !srf)
        return nullptr;
    double dom[4];
    NK_SRF_ANA* a = nullptr;
    nk_srf_ana_kind_get(srf, &a);
    NK_CSXD_GIVEN g{dom, nk_domain(srf, dom), a, nullptr, nullptr, nullptr, 0};
    return nk_csxd_make_g(t, u, v, bez, srf, &g, err);
}

// A null result and *err are separate answers. Null means the parameters or inputs gave no record,
// with *err still 0; *err = 1 comes with a usable record whose md_C_to_su and md_C_to_sv stay 0
// because no analytic distance was available.
NK_CSXD* nk_csxd_make_g(double t, double u, double v, NK_SPLINE* bez, NK_SURFACE* srf,
                        const NK_CSXD_GIVEN* g, int* err)
{
    *err = 0;
    if (!bez || !srf || g->dom_err != 0)
        return nullptr;
    const double* dom = g->dom;
    const double t_in = t;
    // The domain is laid out as u low, v low, u high, v high. Snapping comes before the span
    // search so that a parameter a rounding error outside the domain still finds its span.
    snap(&u, dom[0], dom[2]);
    snap(&v, dom[1], dom[3]);
    // The search leaves the span's corner in srf->node, and both neighbours are needed below for
    // the span's upper knots.
    if (nk_srf_find_span(u, v, srf) != 1 || !srf->node || !srf->node->unext || !srf->node->vnext)
        return nullptr;
    // A t within KT of an end is moved onto it; one farther outside gives no record.
    const double t0 = *bez->node0->t, t1 = *bez->noden->t;
    snap(&t, t0, t1);
    if (t < t0 || t > t1)
        return nullptr;
    // (a cleared record, a ring of itself)
    NK_CSXD* r = (NK_CSXD*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_CSXD));
    if (!r)
        return nullptr;
    // The exact comparison works because snap has already put a near t on the end itself.
    r->at_t_knot = t == t0 || t == t1;
    const NK_SNODE* s = srf->node;
    const double ua = *s->u, ub = *s->unext->u, va = *s->v, vb = *s->vnext->v;
    // A u near either side of its span is moved onto the knot before the evaluation, so the stored
    // point belongs to the stored parameter. The same is done for v.
    if (std::fabs(u - ua) <= KT || std::fabs(u - ub) <= KT) {
        u = std::fabs(u - ua) <= KT ? ua : ub;
        r->at_u_knot = 1;
    }
    if (std::fabs(v - va) <= KT || std::fabs(v - vb) <= KT) {
        v = std::fabs(v - va) <= KT ? va : vb;
        r->at_v_knot = 1;
    }
    r->t = t;
    r->uv[0] = u;
    r->uv[1] = v;
    double Su[3] = {}, Sv[3] = {}, D1[3] = {}, N[3];
    // The surface point is written straight into the record, the two derivatives into locals.
    double* D[3] = {r->S, Su, Sv};
    nk_eval_srf_span(u, v, 1, 1, srf, D);
    // The caller's point and derivative belong to the t passed in. If snapping moved t they no
    // longer fit, and the curve is evaluated again.
    const bool given = g->C && t == t_in;
    if (given) {
        nk_v3_copy(g->C, r->C);
        nk_v3_copy(g->D1, D1);
    } else {
        nk_eval_bs_d1(t, bez, r->C, D1);
    }
    nk_v3_cross(Su, Sv, N);
    double G[3];
    nk_v3_sub(r->C, r->S, G);
    r->dist = nk_v3_len(G);
    const double lc = nk_v3_len(D1);
    double ln = nk_v3_len(N);
    // At a degenerate point, such as a pole, the cross product of the derivatives vanishes. The
    // fallback normal is then taken with length 1; if that fails too, parallel stays 0.
    if (ln < TINY) {
        double P[3], Nf[3];
        if (nk_srf_pt_norm(u, v, srf, P, Nf) == 0) {
            nk_v3_copy(Nf, N);
            ln = 1.0;
        }
    }
    // The curve runs along the surface here when its derivative is square to the normal, measured
    // relative to both lengths.
    if (ln > TINY)
        r->parallel = small_dot(std::fabs(nk_v3_dot(D1, N)), ln * lc);
    // Set when the gap has next to no component along the curve, so that to first order moving t
    // does not shorten it.
    if (lc > TINY)
        r->md_S_to_C = small_dot(std::fabs(nk_v3_dot(G, D1)), lc);
    int e = given && g->sd ? g->sd_err : 0;
    // The analytic distance from the curve point is the shortest one possible to the shape. On a
    // sphere of radius 5 with C at 7 from the centre X is 2: a gap of 2 means S is already the
    // nearest point and both flags are set below, while a gap of 2.5 leaves it to the dot products
    // with Su and Sv.
    const double X = std::fabs(given && g->sd ? *g->sd : nk_srf_ana_sdist_a(r->C, srf, g->a, &e));
    if (e) {
        *err = 1;
    } else if (r->dist >= TINY + X) {
        const double lu = nk_v3_len(Su), lv = nk_v3_len(Sv);
        r->md_C_to_su = lu > TINY && small_dot(std::fabs(nk_v3_dot(G, Su)), lu);
        r->md_C_to_sv = lv > TINY && small_dot(std::fabs(nk_v3_dot(G, Sv)), lv);
    } else {
        r->md_C_to_su = r->md_C_to_sv = 1;
    }
    // Both sides start at -2, a code that reconcile lets a newer record's code replace.
    r->from = r->to = -2;
    return r;
}

// Works in two steps on each record: provisional codes become final ones, then a record on the
// border of the domain may get code 2. If the domain query fails, no code is changed.
void nk_xcs_gen_sides(NK_XCS_HEADER* x)
{
    if (!x || !x->csxd0)
        return;
    double dom[4];
    if (nk_domain(x->srf, dom) != 0)
        return;
    // Codes 3 and -3 become 1 and -1, 4 becomes 0 and -4 becomes -2; the remaining values pass
    // through unchanged.
    auto conv = [](int32_t* c) {
        if (*c == -3)
            *c = -1;
        else if (*c == 3)
            *c = 1;
        else if (*c == 4)
            *c = 0;
        else if (*c == -4)
            *c = -2;
    };
    nk_rec_ring_each(x->csxd0, [&](NK_CSXD* r) {
        conv(&r->from);
        conv(&r->to);
        const int umin = std::fabs(r->uv[0] - dom[0]) <= KT, vmin = std::fabs(r->uv[1] - dom[1]) <= KT;
        const int umax = std::fabs(r->uv[0] - dom[2]) <= KT, vmax = std::fabs(r->uv[1] - dom[3]) <= KT;
        // The border rule is only for a curve running along the surface at a side of the domain.
        // One that passes through the surface at an angle keeps its converted codes.
        if (!(umin || vmin || umax || vmax) || !r->parallel)
            return;
        double T[3] = {}, P[3], Su[3] = {}, Sv[3] = {};
        if (nk_tan1(r->t, x->crv, T) != 0 || nk_eval2_1(r->uv[0], r->uv[1], x->srf, P, Su, Sv) != 0)
            return;
        // The signs of these two products tell whether the curve heads towards higher or lower u
        // and v.
        const double a = nk_v3_dot(T, Su), b = nk_v3_dot(T, Sv);
        int f = 0, g = 0;
        // At the low u side, heading for higher u means the curve comes in from outside the
        // domain, so its from side gets 2; heading for lower u means it leaves, so its to side
        // gets 2. With u = 0 on 0..1 and a = 0.5, f is 2. The high sides below mirror this.
        if (umin) {
            if (a < -ANG) {
                g = 2;
                f = 0;
            } else if (a > ANG) {
                f = 2;
            } else {
                f = g = 0;
            }
        }
        // From here on the sides only add to f and g, so a record at a corner can collect a 2 from
        // u and another from v.
        if (vmin) {
            if (b < -ANG)
                g = 2;
            else if (b > ANG)
                f = 2;
        }
        if (umax) {
            if (a < -ANG)
                f = 2;
            else if (a > ANG)
                g = 2;
        }
        if (vmax) {
            if (b < -ANG)
                f = 2;
            else if (b > ANG)
                g = 2;
        }
        // A side already settled as 1 or -1 is kept; the border code replaces the others.
        if (f == 2 && r->from != 1 && r->from != -1)
            r->from = 2;
        if (g == 2 && r->to != 1 && r->to != -1)
            r->to = 2;
    });
}

// 1 keep h, -1 keep l, 0 undecided by the side codes.
static int keep_by_codes(const NK_CSXD* l, const NK_CSXD* h)
{
    // The later record h is asked first and wins where both could claim. A 2 beats codes that are
    // not 2 or -2, and a -2 beats everything but another -2.
    int kh = (h->from == 2 && !end_code(l->from)) || (h->to == 2 && !end_code(l->to)) ||
             (h->from == -2 && l->from != -2) || (h->to == -2 && l->to != -2);
    int kl = !kh && ((l->from == 2 && h->from != 2) || (l->to == 2 && h->to != 2) ||
                     (l->from == -2 && h->from != -2) || (l->to == -2 && h->to != -2));
    // Codes give way to a clear difference in distance. With h at 1e-8 and l at 1e-12 the
    // preference for h is dropped, the result is 0, and nk_xcs_clean then keeps l by distance.
    if (kh && h->dist > 1e-9 && l->dist < 1e-11)
        kh = 0;
    if (kl && l->dist > 1e-9 && h->dist < 1e-11)
        kl = 0;
    return kh ? 1 : kl ? -1 : 0;
}

// Thins an overlap to its ends: a record with code 0 on both sides goes when the one before it
// also has 0 on its to side. The ring must hold at least three distinct records at each removal,
// and the head is never removed.
void nk_xcs_ovl_inner(NK_XCS_HEADER* x)
{
    NK_CSXD* e = x ? x->csxd0 : nullptr;
    // A closed curve with a corner where it closes keeps its records at
    // both ends when an overlap runs across that point: the corner is a
    // vertex of the curve's loop, whose two sides are the curve's two ends
    // and need a record each. Where the curve closes smoothly, one record
    // stands for both ends.
    NK_CURVE* c = x ? x->crv : nullptr;
    // The splines form a ring, so bs0->prev is the last one and its noden holds the curve's end
    // parameter.
    const bool closed = c && c->form > 0 && c->bs0 && c->bs0->node0 && c->bs0->prev &&
                        c->bs0->prev->noden;
    auto kept_end = [&](const NK_CSXD* r) {
        if (!closed || (std::fabs(r->t - *c->bs0->node0->t) > KT &&
                        std::fabs(r->t - *c->bs0->prev->noden->t) > KT))
            return false;
        return !nk_q_crv_smooth_closed(c);
    };
    while (e) {
        NK_CSXD* f = e->next;
        NK_CSXD* d = f->next;
        if (e != f && f != d && e != d && f->from == 0 && f->to == 0 && e->to == 0 &&
            !kept_end(f)) {
            if (f == x->csxd0)
                break;
            drop(x, f);
            // Staying on e compares it with its new neighbour, so a whole run of inner records
            // collapses.
            continue;
        }
        e = f;
        if (e == x->csxd0)
            break;
    }
}

// The order of the passes matters: duplicates are merged first, which passes side codes on to the
// survivors, and the search for overlap interiors and the seam pass then read those codes.
void nk_xcs_clean(NK_XCS_HEADER* x)
{
    if (!x || !x->csxd0 || !x->crv || !x->crv->bs0 || !x->srf)
        return;
    const double dt = 0.01 * (*x->crv->bs0->prev->noden->t - *x->crv->bs0->node0->t);
    double dom[4];
    if (nk_domain(x->srf, dom) != 0)
        return;
    const double du = 0.01 * (dom[2] - dom[0]), dv = 0.01 * (dom[3] - dom[1]);
    // duplicates
    NK_CSXD* l = x->csxd0;
    for (int guard = 0; l && guard < 1000000; ++guard) {
        NK_CSXD* h = l->next;
        bool restart = false;
        // Looks ahead only while points stay within 1e-6 of l; the limit is squared because the
        // distance is.
        while (h && h != x->csxd0 && h != l && nk_v_dist_sq(l->C, h->C, 3) <= 1e-12) {
            // The same point is not enough: t, u and v must each agree within one percent of their
            // range. Two records across a seam, at u = 0 and u = 1 on 0..1, therefore both
            // survive.
            if (std::fabs(l->t - h->t) < dt && std::fabs(l->uv[0] - h->uv[0]) < du &&
                std::fabs(l->uv[1] - h->uv[1]) < dv) {
                int k = keep_by_codes(l, h);
                if (k == 0)
                    k = h->dist < l->dist ? 1 : -1;
                if (k < 0) {
                    // The survivor takes over the outer side of the dropped neighbour, so l gets
                    // h's to code, unless that is an end code. The next record has to be read
                    // before h is freed.
                    if (!end_code(h->to))
                        l->to = h->to;
                    NK_CSXD* nx = h->next;
                    drop(x, h);
                    h = nx;
                    continue;
                }
                // The mirror case: h outlives l and takes its from code. The outer loop then
                // starts again from h without stepping on, as h may have duplicates of its own.
                if (!end_code(l->from))
                    h->from = l->from;
                drop(x, l);
                l = h;
                restart = true;
                break;
            }
            h = h->next;
        }
        if (restart)
            continue;
        l = l->next;
        if (!l || l == x->csxd0)
            break;
    }
    nk_xcs_ovl_inner(x);
    // seams
    if (!x->srf->formu && !x->srf->formv)
        return;
    // Walks groups of neighbours whose t agrees with that of the group's first record. F and G
    // hold the last 1 or -1 found on the from and to sides, and 0 when there was none.
    NK_CSXD* g = x->csxd0;
    do {
        NK_CSXD* last = g;
        int n = 1, par = g->parallel, F = 0, G = 0;
        auto scan = [&](NK_CSXD* r) {
            if (r->from == 1 || r->from == -1)
                F = r->from;
            if (r->to == 1 || r->to == -1)
                G = r->to;
            par |= r->parallel;
        };
        scan(g);
        while (last->next != x->csxd0 && std::fabs(last->next->t - g->t) <= ANG) {
            last = last->next;
            scan(last);
            ++n;
        }
        // On a closed surface the seam is no real border. Where several records share a t and one
        // of them runs along the surface, a 2 set by the domain rule gives way to the side code
        // found by its partner across the seam.
        if (n > 1 && par) {
            for (NK_CSXD* r = g;; r = r->next) {
                if (r->from == 2 && F)
                    r->from = F;
                if (r->to == 2 && G)
                    r->to = G;
                if (r == last)
                    break;
            }
        }
        g = last->next;
    } while (g != x->csxd0);
}

// ---- the header's ring: insertion with folding, curve ends, poles ----------

// nk_xcs_pole_uv with the surface's domain given (NULL: asked for here).
static int pole_uv(NK_SURFACE* srf, double* uv, const double* given_dom)
{
    double own[4];
    int f[4];
    // (a point off every side of the parameter box, by the sides' test's
    // own 1e-10, is on no pole side: that test needs no call)
    if (srf && (srf->poleu > 0 || srf->polev > 0) && srf->node0 && srf->noden &&
        std::fabs(uv[1] - *srf->node0->v) >= 1e-10 &&
        std::fabs(uv[0] - *srf->noden->u) >= 1e-10 && std::fabs(uv[1] - *srf->noden->v) >= 1e-10 &&
        std::fabs(uv[0] - *srf->node0->u) >= 1e-10)
        return 0;
    // (a surface without poles answers before its domain is asked for)
    if (!srf || (srf->poleu <= 0 && srf->polev <= 0) || !nk_xss_pole_sides(srf, uv, f) ||
        (!given_dom && nk_domain(srf, own) != 0))
        return 0;
    const double* dom = given_dom ? given_dom : own;
    // At a pole one parameter is free, as its values all give the same point. Moving it to the
    // middle of its range makes records there agree in (u, v): with u on 0..4, a u of 0.3 becomes
    // 2.
    if (f[0] || f[2])
        uv[0] = 0.5 * (dom[0] + dom[2]);
    else
        uv[1] = 0.5 * (dom[1] + dom[3]);
    return 1;
}

// Changes uv in place and returns 1 on a pole side, otherwise returns 0.
int nk_xcs_pole_uv(NK_SURFACE* srf, double* uv) { return pole_uv(srf, uv, nullptr); }

namespace {

// One side code reconciled between an old record and a new one at the same
// parameter.
void reconcile(int32_t* old_c, int32_t* new_c)
{
    // Codes beyond 2 in size are provisional. Of two provisional ones a 4 or -4 yields to the
    // other, while 3 against -3 stays as it is. Otherwise a 2 on either side wins for both, an old
    // provisional code or -2 takes the new value, and in the remaining cases the new record takes
    // the old one: old -2 with new 1 gives 1, old 0 with new 1 gives 0.
    const int o = *old_c, n = *new_c;
    if (std::abs(o) > 2 && std::abs(n) > 2) {
        if (std::abs(n) == 4)
            *new_c = o;
        else if (std::abs(o) == 4)
            *old_c = n;
        return;
    }
    if (o == 2 || n == 2)
        *old_c = *new_c = 2;
    else if (std::abs(o) > 2 || o == -2)
        *old_c = n;
    else
        *new_c = o;
}

// Overwrites r's links, so r must not be in another ring. Linking before the head is also how a
// record is appended at the tail, since the head itself is not moved here.
void link_before(NK_CSXD* x, NK_CSXD* r)
{
    r->next = x;
    r->prev = x->prev;
    x->prev->next = r;
    x->prev = r;
}

// nk_xcs_add with the surface's domain given (NULL: asked for here); the
// pole placement is left out for a record whose (u, v) had it on an earlier
// insertion (placing it again gives the same parameters).
int xcs_add(NK_CSXD* rec, NK_XCS_HEADER* xcs, const double* given_dom, bool place_pole)
{
    if (place_pole)
        pole_uv(xcs->srf, rec->uv, given_dom);
    if (!xcs->csxd0) {
        rec->next = rec->prev = rec;
        xcs->csxd0 = rec;
        return 1;
    }
    NK_CURVE* crv = xcs->crv;
    double ts = 0.0, te = 0.0;
    if (crv && crv->bs0) {
        ts = *crv->bs0->node0->t;
        te = *crv->bs0->prev->noden->t;
    }
    double own[4] = {0, 0, 0, 0};
    if (!given_dom)
        nk_domain(xcs->srf, own);
    const double* dom = given_dom ? given_dom : own;
    const double du = 0.01 * (dom[2] - dom[0]), dv = 0.01 * (dom[3] - dom[1]);
    auto uv_near = [&](const NK_CSXD* p) {
        return std::fabs(p->uv[0] - rec->uv[0]) <= du && std::fabs(p->uv[1] - rec->uv[1]) <= dv;
    };
    const int closed = crv && crv->form > 0;
    NK_CSXD* R = xcs->csxd0;
    // Runs over the whole ring before folding or linking, and may change codes in both records. On
    // a closed curve the start and end parameters count as the same place, though such records are
    // not folded for that.
    nk_rec_ring_each(R, [&](NK_CSXD* p) {
        const int same = std::fabs(p->t - rec->t) < KT ||
                         (closed && ((std::fabs(p->t - ts) < KT && std::fabs(rec->t - te) < KT) ||
                                     (std::fabs(p->t - te) < KT && std::fabs(rec->t - ts) < KT)));
        if (!same || !uv_near(p))
            return;
        reconcile(&p->from, &rec->from);
        reconcile(&p->to, &rec->to);
    });
    // The parameter step of one distance tolerance at rec, evaluated when
    // a record near in (u, v) with a far gap asks for it.
    double dt = -1.0;
    auto step = [&] {
        if (dt < 0.0) {
            double P[3], D[3] = {};
            dt = KT;
            if (crv && nk_eval1_1(rec->t, crv, P, D) == 0) {
                const double l = nk_v3_len(D);
                // Turns a distance of 1e-6 into a step of t by the curve's speed: at a speed of
                // 100 the step is 1e-8.
                if (l > 0.0)
                    dt = 1e-6 / l;
            }
        }
        return dt;
    };
    NK_CSXD* p = R;
    do {
        const double g = std::fabs(p->t - rec->t);
        // One distance is more than a hundred times the other, for example 1e-5 against 1e-8. Such
        // a pair may be folded over the wider step in t.
        const int far_gaps = 0.01 * p->dist > rec->dist || 0.01 * rec->dist > p->dist;
        if ((g < KT || (far_gaps && uv_near(p) && g < step())) && uv_near(p)) {
            // The record in the ring stays linked and takes over the position of the closer one.
            // Its at_t_knot is replaced together with t, while the other flags are collected from
            // both.
            if (p->dist > rec->dist) {
                p->t = rec->t;
                p->uv[0] = rec->uv[0];
                p->uv[1] = rec->uv[1];
                nk_v3_copy(rec->C, p->C);
                nk_v3_copy(rec->S, p->S);
                p->dist = rec->dist;
                p->at_t_knot = rec->at_t_knot;
            }
            p->at_u_knot |= rec->at_u_knot;
            p->at_v_knot |= rec->at_v_knot;
            p->md_S_to_C |= rec->md_S_to_C;
            p->md_C_to_su |= rec->md_C_to_su;
            p->md_C_to_sv |= rec->md_C_to_sv;
            p->parallel |= rec->parallel;
            if (p->from == 0 && rec->from != 0)
                p->from = rec->from;
            if (p->to == 0 && rec->to != 0)
                p->to = rec->to;
            // rec was folded and is not linked, so it still belongs to the caller.
            return 0;
        }
        p = p->next;
    } while (p != R);
    rec->next = rec->prev = rec;
    NK_CSXD* lastr = R->prev;
    if (rec->t > lastr->t) {
        link_before(R, rec);
        return 1;
    }
    if (rec->t < R->t - KT) {
        link_before(R, rec);
        xcs->csxd0 = rec;
        return 1;
    }
    // Finds the first record not below rec in t, or stops at the last one; rec is going to be
    // linked before it.
    NK_CSXD* X = R;
    while (X->t < rec->t && X->next != R)
        X = X->next;
    auto at = [&](const NK_CSXD* q) { return std::fabs(q->t - rec->t) < KT; };
    // Among records of equal t the side codes set the order: rec goes before one whose from is 2
    // when its own from is 2, and behind those whose to is 2 when its own to is not.
    if (at(X)) {
        if (rec->from == 2 && X->from != 2) {
            NK_CSXD* y = X;
            while (y->next != R && at(y->next) && y->from != 2)
                y = y->next;
            if (y->from == 2)
                X = y;
        }
        if (rec->to != 2 && X->to == 2)
            while (X->next != R && at(X->next) && X->to == 2)
                X = X->next;
    }
    // Linking before X could not put rec last, so a tie with the last record appends it here,
    // except where the codes call for rec to come first.
    if (X == lastr && at(X) && !(X->from == 2 && rec->to == 2)) {
        link_before(R, rec);
        return 1;
    }
    const int was_only = R->next == R;
    // In a ring, before the head and behind the tail are the same place. Only csxd0 tells them
    // apart, hence the tests that follow.
    link_before(X, rec);
    if (X == R && at(X) && !(was_only && rec->to != 2))
        xcs->csxd0 = rec;
    else if (X == R && !at(X))
        xcs->csxd0 = rec;
    return 1;
}

// The records of ring inserted one by one into xcs's ring (deleted when
// folded into a record there), the ring left empty.
void ring_add(NK_XCS_HEADER* xcs, NK_CSXD** ring, const double* dom, bool place_pole)
{
    if (!ring)
        return;
    while (*ring) {
        NK_CSXD* r = *ring;
        *ring = r->next == r ? nullptr : r->next;
        // The ring's head has already moved on, because r may be freed or linked elsewhere next.
        // Made a ring of itself, r can be deleted without touching the others.
        nk_rec_ring_unlink(r);
        r->next = r->prev = r;
        if (!xcs || !xcs_add(r, xcs, dom, place_pole))
            nk_del_csxd(&r);
    }
}

} // namespace

// Returns 1 when rec is now linked in the header's ring, and 0 when it was folded into a record
// there and is still the caller's to delete.
int nk_xcs_add(NK_CSXD* rec, NK_XCS_HEADER* xcs) { return xcs_add(rec, xcs, nullptr, true); }

int nk_xcs_add_g(NK_CSXD* rec, NK_XCS_HEADER* xcs, const double* dom)
{
    return xcs_add(rec, xcs, dom, true);
}

void nk_xcs_ring_add(NK_XCS_HEADER* xcs, NK_CSXD** ring) { ring_add(xcs, ring, nullptr, true); }

// Meant for records that went through an insertion on this surface before, since pole placement is
// skipped. The source ring is emptied, and its records are linked or deleted.
void nk_xcs_ring_move(NK_XCS_HEADER* xcs, NK_CSXD** ring, const double* dom)
{
    ring_add(xcs, ring, dom, false);
}

// Overwrites whatever code was there: nothing lies before the curve's start or after its end. On a
// range 0..1 a record at t = 0 gets from = -2 and keeps its to code.
void nk_xcs_mark_ends(NK_XCS_HEADER* xcs)
{
    if (!xcs || !xcs->csxd0 || !xcs->crv || !xcs->crv->bs0)
        return;
    const double ts = *xcs->crv->bs0->node0->t, te = *xcs->crv->bs0->prev->noden->t;
    nk_rec_ring_each(xcs->csxd0, [&](NK_CSXD* r) {
        if (std::fabs(r->t - ts) <= KT)
            r->from = -2;
        if (std::fabs(r->t - te) <= KT)
            r->to = -2;
    });
}

// ---- near records of one span ----------------------------------------------

namespace {

// True when a has at least the flags b has, so that dropping b in favour of a loses none.
int flags_ge(const NK_CSXD* a, const NK_CSXD* b)
{
    return a->at_t_knot >= b->at_t_knot && a->at_u_knot >= b->at_u_knot &&
           a->at_v_knot >= b->at_v_knot && a->md_S_to_C >= b->md_S_to_C &&
           a->md_C_to_su >= b->md_C_to_su && a->md_C_to_sv >= b->md_C_to_sv &&
           a->parallel >= b->parallel;
}

// Inclusive and in either direction: 1, 2, 3 and 3, 2, 1 pass, 1, 3, 2 does not. Outer values of
// opposite sign fail.
int dist_between(double a, double h, double g)
{
    if ((a < 0 && g > 0) || (a > 0 && g < 0))
        return 0;
    return (a <= h && h <= g) || (g <= h && h <= a);
}

// Sum of the box's three side lengths, and 0 for a null box.
double extent_sum(const NK_MMBOX* b)
{
    double s = 0.0;
    for (int i = 0; b && i < 3; ++i)
        s += std::fabs(b->max[i] - b->min[i]);
    return s;
}

} // namespace

void nk_csx_ring_clean(NK_SPLINE* span, NK_SURFACE* patch, NK_CSXD** ring, double eps)
{
    nk_csx_ring_clean_g(span, patch, ring, eps, nullptr);
}

// Edits the ring in place and may move *ring. First it removes middle records of an overlap, then
// it merges close pairs; both passes compare neighbours only, so the ring has to be in order of t.
// Fewer than two records, or a failed domain query, leave it as it is.
void nk_csx_ring_clean_g(NK_SPLINE* span, NK_SURFACE* patch, NK_CSXD** ring, double eps,
                         const double* given_dom)
{
    if (!ring || !*ring || (*ring)->next == *ring || !span || !patch)
        return;
    double dom[4];
    if (given_dom) {
        for (int i = 0; i < 4; ++i)
            dom[i] = given_dom[i];
    } else if (nk_domain(patch, dom) != 0) {
        return;
    }
    double rt = 0.9 * (*span->noden->t - *span->node0->t);
    double ru = 0.9 * (dom[2] - dom[0]), rv = 0.9 * (dom[3] - dom[1]);
    auto drop_rec = [&](NK_CSXD* h) {
        if (*ring == h)
            *ring = h->next == h ? nullptr : h->next;
        nk_del_csxd(&h);
    };
    auto within = [&](const NK_CSXD* a, const NK_CSXD* b, double kt, double ku, double kv) {
        return std::fabs(a->t - b->t) < kt && std::fabs(a->uv[0] - b->uv[0]) < ku &&
               std::fabs(a->uv[1] - b->uv[1]) < kv;
    };
    // middle records of an overlap
    for (NK_CSXD* a = *ring; a && a->next != *ring;) {
        NK_CSXD* h = a->next;
        NK_CSXD* g = h->next;
        // The middle record goes only if it adds nothing: its distance lies between those of its
        // neighbours, both have its flags, and the three sit within 90 percent of each range.
        // After a removal a stays put and meets its next neighbour.
        if (a->to == 0 && h->to == 0 && h != *ring && g != *ring &&
            dist_between(a->dist, h->dist, g->dist) && flags_ge(a, h) && flags_ge(g, h) &&
            within(a, h, rt, ru, rv) && within(h, g, rt, ru, rv) && within(a, g, rt, ru, rv)) {
            drop_rec(h);
            continue;
        }
        a = h;
    }
    if (!*ring || (*ring)->next == *ring)
        return;
    // near pairs bounding a tiny piece
    if (!span->box || span->box->max[0] < span->box->min[0])
        nk_set_bs_box(span);
    if (!patch->box || patch->box->max[0] < patch->box->min[0])
        nk_set_sbox(patch);
    // (the distance bound is asked for only by a pair near in t, u and v)
    double e = -1.0;
    auto bound = [&] {
        // The negative start value marks the bound as not yet computed. With eps = 1e-6 and extent
        // sums of 2 and 10 it comes to about 0.1.
        if (!(e >= 0.0))
            e = eps + 0.05 * std::fmin(extent_sum(span->box), extent_sum(patch->box));
        return e;
    };
    // Pairs are held to 9 percent of each range, where the pass above allowed 90.
    rt *= 0.1;
    ru *= 0.1;
    rv *= 0.1;
    NK_CSXD* d = *ring;
    while (d && d->next != *ring) {
        NK_CSXD* f = d->next;
        // The difference in t is taken without its sign being removed, which relies on ascending
        // order. The bound comes last so that it is computed only for a pair that passed the
        // parameter tests.
        const int cand = f->t - d->t < rt && std::fabs(d->uv[0] - f->uv[0]) < ru &&
                         std::fabs(d->uv[1] - f->uv[1]) < rv && nk_v_dist(d->C, f->C, 3) <= bound();
        int merged = 0;
        if (cand) {
            double S[3], N[3], P[3];
            const double um = 0.5 * (d->uv[0] + f->uv[0]), vm = 0.5 * (d->uv[1] + f->uv[1]);
            if (nk_srf_pt_norm(um, vm, patch, S, N) == 0 &&
                nk_eval_bs_pt(0.5 * (d->t + f->t), span, P) >= 0) {
                double V[3];
                nk_v3_sub(P, S, V);
                const double h = std::fabs(nk_v3_dot(V, N));
                // The height over the tangent plane at the middle parameters
                // misses how far the surface bends away from that plane: a
                // torus's seam circle touching another torus at two points,
                // each beside the other's spine, stays level with the
                // surface point there while it passes 5e-5 off the surface
                // between them at scale 30. A middle farther than the
                // tolerance from its foot point parts the records as well.
                double w[2] = {um, vm}, F[3];
                const bool off = nk_srf_pt_proj(P, w, patch) &&
                                 nk_eval_srf_pt(w[0], w[1], patch, F) >= 0 &&
                                 nk_v_dist(P, F, 3) > eps + 1e-6;
                // Merging also needs the middle not to stand higher than both ends, as two
                // separate contacts with a bulge between them would.
                if (!(h > eps + 1e-6) && !off && !(h > d->dist && h > f->dist)) {
                    // The closer record survives, and only if it has the other's flags; equal
                    // distances are left alone. It takes the outer side code of the dropped one,
                    // to from f or from from d, so it stands for the whole piece.
                    if (f->dist > d->dist && flags_ge(d, f)) {
                        d->to = f->to;
                        drop_rec(f);
                        merged = 1;
                    } else if (d->dist > f->dist && flags_ge(f, d)) {
                        f->from = d->from;
                        drop_rec(d);
                        d = f;
                        merged = 1;
                    }
                }
            }
        }
        // After a merge d is the survivor and is compared with its next neighbour, so a chain of
        // close records can shrink to one.
        if (!merged)
            d = f;
        if (!*ring || (*ring)->next == *ring)
            break;
    }
}

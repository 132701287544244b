// nk_xcs: the records of a curve-surface intersection: the header's and
// records' frees, the builder of a fully flagged record from (t, u, v), the
// conversion of provisional side codes with the parameter-domain rule, and
// the clean-up of duplicates, overlap interiors and seam sides.
#include "kernel/nk_o_recring.h"
#include "src/zk_print.h"

#include <cmath>

namespace {

// Builds and tidies the records that describe where a curve meets or comes near a surface, held in
// a ring whose head is csxd0 in the header. The builder makes one unlinked record with its
// geometric flags and both side codes at -2. The side pass then turns provisional codes into final
// ones and marks with 2 the places where the curve crosses the domain edge. The clean-up tests
// only final codes, so it has to run after that pass. Any deletion must keep csxd0 on a living
// record.
constexpr double KT = 1e-10;
const double TINY = 10.0 * std::ldexp(1.0, -52);
// About 1.5e-8; used against dot products, and in the seam pass as the widest difference in t
// within one group.
const double ANG = std::ldexp(1.0, -26);

// The lower end is tried first, so it wins when both are within KT.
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
    // The head must move before the delete, while h->next can still be read; a ring of one leaves
    // the header empty.
    if (x->csxd0 == h)
        x->csxd0 = h->next == h ? nullptr : h->next;
    nk_del_csxd(&h);
}

int end_code(int c) { return c == 2 || c == -2; }

} // namespace

// Signed distance of P from an analytic surface, the sign following the stored sense. *err stays 1
// unless one of the handled types is reached, so a returned 0.0 means nothing without checking it.
double nk_srf_ana_sdist(const double* P, NK_SURFACE* srf, int* err)
{
    int e = 0;
    NK_SRF_ANA* a = nk_srf_ana_kind(srf) ? nk_srf_ana_get(srf, &e) : nullptr;
    *err = 1;
    if (!a)
        return 0.0;
    double V[3];
    auto radial = [&](const double* C, const double* A, double* h) {
        nk_v_sub(P, C, V, 3);
        *h = nk_v_dot(V, A, 3);
        // Pythagoras gives the distance from the axis; fmax stops rounding from feeding sqrt a
        // negative number for points on the axis.
        return std::sqrt(std::fmax(0.0, nk_v_len_sq(V, 3) - *h * *h));
    };
    double h = 0.0, d = 0.0;
    switch (srf->stype) {
    case 1:
    case 21:
        nk_v_sub(P, a->pln.O, V, 3);
        d = nk_v_dot(V, a->pln.N, 3);
        break;
    case 2:
        d = a->cyl.sense * (radial(a->cyl.C0, a->cyl.A, &h) - a->cyl.r);
        break;
    case 3: {
        const double rho = radial(a->cne.C1, a->cne.A, &h);
        const double dr = a->cne.r2 - a->cne.r1, L = a->cne.L;
        // The radial gap at height h is scaled to a perpendicular one. With r1 = 1, r2 = 3, L = 2,
        // h = 1 and rho = 3 it gives (2 * 2 - 1 * 2) / sqrt(8), about 0.707.
        d = a->cne.sense * ((rho - a->cne.r1) * L - h * dr) / std::sqrt(L * L + dr * dr);
        break;
    }
    case 4:
        nk_v_sub(P, a->sph.C, V, 3);
        d = a->sph.sense * (nk_v_len(V, 3) - a->sph.r);
        break;
    case 5: {
        const double rho = radial(a->tor.C, a->tor.A, &h);
        d = a->tor.sense * (std::hypot(rho - a->tor.R, h) - a->tor.r);
        break;
    }
    default:
        return 0.0;
    }
    *err = 0;
    return d;
}

// Releases the header alone; the ring at csxd0 needs its own nk_free_csxd beforehand.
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

// Works on the ring without knowing a header, so a caller deleting the head must move csxd0 first,
// as drop does.
void nk_del_csxd(NK_CSXD** r)
{
    nk_rec_ring_del(r);
}

// Returns a ring of one, or null with *err 0 when the input is unusable or memory runs out. *err 1
// comes with a valid record whose md_C_to_su and md_C_to_sv stay 0, because no analytic distance
// was available.
NK_CSXD* nk_csxd_make(double t, double u, double v, NK_SPLINE* bez, NK_SURFACE* srf, int* err)
{
    *err = 0;
    if (!bez || !srf)
        return nullptr;
    double dom[4];
    if (nk_domain(srf, dom) != 0)
        return nullptr;
    snap(&u, dom[0], dom[2]);
    snap(&v, dom[1], dom[3]);
    // The search leaves the span it found in srf->node, which the knot tests and the evaluation
    // below rely on.
    if (nk_srf_find_span(u, v, srf) != 1 || !srf->node || !srf->node->unext || !srf->node->vnext)
        return nullptr;
    const double t0 = *bez->node0->t, t1 = *bez->noden->t;
    snap(&t, t0, t1);
    if (t < t0 || t > t1)
        return nullptr;
    NK_CSXD* r = (NK_CSXD*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_CSXD));
    if (!r)
        return nullptr;
    *r = NK_CSXD{};
    r->next = r->prev = r;
    r->at_t_knot = t == t0 || t == t1;
    const NK_SNODE* s = srf->node;
    const double ua = *s->u, ub = *s->unext->u, va = *s->v, vb = *s->vnext->v;
    // These are the knots of the span found, so interior knots count as well as the domain ends.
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
    double* D[3] = {r->S, Su, Sv};
    nk_eval_srf_span(u, v, 1, 1, srf, D);
    nk_eval_bs_d1(t, bez, r->C, D1);
    nk_v_cross(Su, Sv, N);
    double G[3];
    nk_v_sub(r->C, r->S, G, 3);
    r->dist = nk_v_len(G, 3);
    const double lc = nk_v_len(D1, 3), lu = nk_v_len(Su, 3), lv = nk_v_len(Sv, 3);
    double ln = nk_v_len(N, 3);
    // Su and Sv give no usable normal here, as at a pole, so another normal is asked for and its
    // length taken as 1.
    if (ln < TINY) {
        double P[3], Nf[3];
        if (nk_srf_pt_norm(u, v, srf, P, Nf) == 0) {
            nk_v_copy(Nf, N, 3);
            ln = 1.0;
        }
    }
    // Set when the curve's tangent lies in the tangent plane, its dot product with the normal
    // being negligible.
    if (ln > TINY)
        r->parallel = small_dot(std::fabs(nk_v_dot(D1, N, 3)), ln * lc);
    if (lc > TINY)
        r->md_S_to_C = small_dot(std::fabs(nk_v_dot(G, D1, 3)), lc);
    int e = 0;
    const double X = std::fabs(nk_srf_ana_sdist(r->C, srf, &e));
    if (e) {
        *err = 1;
    } else if (r->dist >= TINY + X) {
        // S is farther from C than the surface itself is, so it is not the nearest point; each
        // direction counts only if the gap is perpendicular to it.
        r->md_C_to_su = lu > TINY && small_dot(std::fabs(nk_v_dot(G, Su, 3)), lu);
        r->md_C_to_sv = lv > TINY && small_dot(std::fabs(nk_v_dot(G, Sv, 3)), lv);
    } else {
        r->md_C_to_su = r->md_C_to_sv = 1;
    }
    r->from = r->to = -2;
    return r;
}

void nk_xcs_gen_sides(NK_XCS_HEADER* x)
{
    if (!x || !x->csxd0)
        return;
    double dom[4];
    if (nk_domain(x->srf, dom) != 0)
        return;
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
    // Converted codes are not themselves inputs of conv, so a second run leaves them alone.
    nk_rec_ring_each(x->csxd0, [&](NK_CSXD* r) {
        conv(&r->from);
        conv(&r->to);
        const int umin = std::fabs(r->uv[0] - dom[0]) <= KT, vmin = std::fabs(r->uv[1] - dom[1]) <= KT;
        const int umax = std::fabs(r->uv[0] - dom[2]) <= KT, vmax = std::fabs(r->uv[1] - dom[3]) <= KT;
        if (!(umin || vmin || umax || vmax) || !r->parallel)
            return;
        double T[3] = {}, P[3], Su[3] = {}, Sv[3] = {};
        if (nk_tan1(r->t, x->crv, T) != 0 || nk_eval2_1(r->uv[0], r->uv[1], x->srf, P, Su, Sv) != 0)
            return;
        const double a = nk_v_dot(T, Su, 3), b = nk_v_dot(T, Sv, 3);
        int f = 0, g = 0;
        // Moving towards lower u at the low edge means leaving the domain, so the to side is
        // marked; moving up means entering, so the from side is. The high edges mirror this. At a
        // corner both may be set, as when a < 0 and b > 0 at umin and vmin.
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
        // A known side, 1 or -1, outranks the domain-edge mark.
        if (f == 2 && r->from != 1 && r->from != -1)
            r->from = 2;
        if (g == 2 && r->to != 1 && r->to != -1)
            r->to = 2;
    });
}

// 1 keep h, -1 keep l, 0 undecided by the side codes.
static int keep_by_codes(const NK_CSXD* l, const NK_CSXD* h)
{
    // On each side -2 outranks 2, and 2 outranks the rest; h wins if the two sides disagree.
    int kh = (h->from == 2 && !end_code(l->from)) || (h->to == 2 && !end_code(l->to)) ||
             (h->from == -2 && l->from != -2) || (h->to == -2 && l->to != -2);
    int kl = !kh && ((l->from == 2 && h->from != 2) || (l->to == 2 && h->to != 2) ||
                     (l->from == -2 && h->from != -2) || (l->to == -2 && h->to != -2));
    // A loose record may not displace an accurate one: with h at 5e-9 and l at 1e-12 the result is
    // 0, and the caller then keeps l for its smaller distance.
    if (kh && h->dist > 1e-9 && l->dist < 1e-11)
        kh = 0;
    if (kl && l->dist > 1e-9 && h->dist < 1e-11)
        kl = 0;
    return kh ? 1 : kl ? -1 : 0;
}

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
        // Only a run of neighbours within 1e-6 of l is examined, so duplicates must be adjacent in
        // the ring.
        while (h && h != x->csxd0 && h != l && nk_v_dist_sq(l->C, h->C, 3) <= 1e-12) {
            // Equal points can have distant parameters, as on the two sides of a seam; those are
            // stepped over, not merged.
            if (std::fabs(l->t - h->t) < dt && std::fabs(l->uv[0] - h->uv[0]) < du &&
                std::fabs(l->uv[1] - h->uv[1]) < dv) {
                int k = keep_by_codes(l, h);
                if (k == 0)
                    k = h->dist < l->dist ? 1 : -1;
                if (k < 0) {
                    // The survivor stands for both records, so it takes the later one's to, or
                    // below the earlier one's from, unless that is 2 or -2.
                    if (!end_code(h->to))
                        l->to = h->to;
                    NK_CSXD* nx = h->next;
                    drop(x, h);
                    h = nx;
                    continue;
                }
                if (!end_code(l->from))
                    h->from = l->from;
                drop(x, l);
                // l is gone, so the scan starts again from h without advancing.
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
    // overlap interiors
    NK_CSXD* e = x->csxd0;
    while (e) {
        NK_CSXD* f = e->next;
        NK_CSXD* d = f->next;
        // A record with 0 on both sides after one whose to is 0 lies inside an overlap and adds
        // nothing. Three distinct records are required, so at least two remain.
        if (e != f && f != d && e != d && f->from == 0 && f->to == 0 && e->to == 0) {
            if (f == x->csxd0)
                break;
            drop(x, f);
            // e stays put, so a long run of interior records collapses onto it.
            continue;
        }
        e = f;
        if (e == x->csxd0)
            break;
    }
    // seams
    if (!x->srf->formu && !x->srf->formv)
        return;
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
        // Compared with the group's first t, not the previous one, so a group cannot drift along
        // the curve.
        while (last->next != x->csxd0 && std::fabs(last->next->t - g->t) <= ANG) {
            last = last->next;
            scan(last);
            ++n;
        }
        // On a closed surface the edge mark 2 may only be the seam. If any record of the group is
        // tangent, a 1 or -1 found in the group replaces it; the last one scanned wins.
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

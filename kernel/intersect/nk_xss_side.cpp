// nk_xss_side: crossings of a leaf patch's side curves with the other
// surface's patch as intersection points: how special a crossing is, the
// spans on both sides of the crossed side, the crossing's point, tangent
// and sense, domain sides and pole sides, and refinement of a point pair.
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/construct/nk_construct.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double KDIST = 1e-6;
constexpr double KPARAM = 1e-10;
// About 1.5e-8: directions closer in angle than roughly this count as tangent.
const double ANG = std::ldexp(1.0, -26);

double l1(const double* a)
{
    return std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]);
}

struct Span {
    double u0, u1, v0, v1;
};

Span span_of(const NK_SNODE* sn)
{
    return Span{*sn->u, sn->unext ? *sn->unext->u : *sn->u, *sn->v,
                sn->vnext ? *sn->vnext->v : *sn->v};
}

// Quadrant of the one-sided limits taken inside the span for a point near
// its corners (ties go to the upper knot).
int quadrant(const NK_SNODE* sn, double u, double v)
{
    const Span s = span_of(sn);
    const bool nu0 = std::fabs(u - s.u0) < std::fabs(u - s.u1);
    const bool nv0 = std::fabs(v - s.v0) < std::fabs(v - s.v1);
    // Numbers run counter-clockwise from the lower corner: on the span [0,1] x [0,1], (0.2, 0.9)
    // is nearer u0 and v1 and gives 4, while (0.5, 0.1) ties in u and gives 2.
    if (nu0)
        return nv0 ? 1 : 4;
    return nv0 ? 2 : 3;
}

// Point, partials (second ones replacing vanishing first ones) and unit
// normal in the quadrant: 0 when the partials stay degenerate.
int eval_side(NK_SURFACE* srf, NK_SNODE* sn, double u, double v, double* P, double* Su,
              double* Sv, double* N)
{
    const int q = quadrant(sn, u, v);
    double Suu[3] = {}, Suv[3] = {}, Svv[3] = {};
    double* D[6] = {P, Su, Sv, Suu, Suv, Svv};
    // The surface's current node is shared state: it points at sn for the evaluations and must be
    // put back on success and failure alike, so nothing returns in between.
    NK_SNODE* const saved = srf->node;
    srf->node = sn;
    int ok = nk_eval2(u, v, srf, q, 2, D) >= 0;
    if (ok) {
        if (l1(Su) < KDIST)
            nk_v_copy(Suu, Su, 3);
        if (l1(Sv) < KDIST)
            nk_v_copy(Svv, Sv, 3);
        // Where a whole side shrinks to one point, the second partial along it vanishes too, so
        // the point is turned down.
        ok = l1(Su) >= KDIST && l1(Sv) >= KDIST && nk_eval2_nrm(u, v, srf, q, N) >= 0;
    }
    srf->node = saved;
    return ok;
}

} // namespace

// The kind depends on the knots that meet at the crossing: a t knot with knots in both u and v
// gives 1, with one of them 2, alone 3; without a t knot, two give 2 and one gives 4. Away from
// knots, 5 means the curve runs along the patch; 0 covers the rest, including a failed evaluation.
int nk_xss_side_kind(const NK_CSXD* csxd, NK_SPLINE* sidecrv, NK_SURFACE* patch)
{
    const int nk = (csxd->at_u_knot ? 1 : 0) + (csxd->at_v_knot ? 1 : 0);
    if (csxd->at_t_knot)
        return nk == 2 ? 1 : nk == 1 ? 2 : 3;
    if (nk == 2)
        return 2;
    if (nk == 1)
        return 4;
    if (csxd->parallel)
        return 5;
    double P[3], T[3], S[3], N[3];
    if (!sidecrv || !patch || nk_eval_bs_pt_tan(csxd->t, sidecrv, P, T) < 0 ||
        nk_srf_pt_norm(csxd->uv[0], csxd->uv[1], patch, S, N) != 0)
        return 0;
    return std::fabs(nk_v_dot(T, N, 3)) < 1e-4 ? 5 : 0;
}

int nk_xss_span_across(NK_SURFACE* srf, NK_SNODE* snode, int side, NK_SNODE** nbr, int* nside)
{
    if (nbr)
        *nbr = nullptr;
    if (side < 0 || side > 3)
        return 0;
    NK_SNODE* n = nk_xss_span_beside(srf, snode, side);
    if (!n)
        return 0;
    if (nbr)
        *nbr = n;
    // A shared side has opposite numbers in its two spans: side 1, the upper u side, is the
    // neighbour's side 3.
    if (nside)
        *nside = (side + 2) % 4;
    return 1;
}

void nk_xss_side_uv(const NK_SNODE* snode, int side, double t, double* uv)
{
    // Sides 0 and 2 are the lower and upper v sides, where t is u; on 1 and 3, upper and lower u,
    // t is v. On side 1 with u from 0 to 0.5, t = 0.3 gives (0.5, 0.3).
    const Span s = span_of(snode);
    uv[0] = side == 1 ? s.u1 : side == 3 ? s.u0 : t;
    uv[1] = side == 0 ? s.v0 : side == 2 ? s.v1 : t;
}

int nk_xss_side_spans(NK_XSS_WORK* work, const NK_XSS_XREF* xref, NK_SNODE** snA,
                      NK_SNODE** snB, double* uvA, double* uvB, double* PA, double* PB,
                      int* side)
{
    const NK_CSXD* c = xref->csxd;
    const int onA = xref->onA;
    NK_SURFACE* X = onA ? work->srfA : work->srfB;
    nk_v_copy(onA ? c->C : c->S, PA, 3);
    nk_v_copy(onA ? c->S : c->C, PB, 3);
    NK_SNODE* xs[2] = {xref->leaf->snode, nullptr};
    int sides[2] = {xref->side, 0};
    NK_SNODE* ys = xref->tpair->other->snode;
    // Two entries are filled when a span lies beyond the side, otherwise one, so callers need room
    // for two spans, two sides and four parameters per surface.
    const int n = nk_xss_span_across(X, xs[0], xref->side, &xs[1], &sides[1]) ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        double uvX[2];
        nk_xss_side_uv(xs[i], sides[i], c->t, uvX);
        (onA ? snA : snB)[i] = xs[i];
        (onA ? snB : snA)[i] = ys;
        double* ux = onA ? uvA + 2 * i : uvB + 2 * i;
        double* uy = onA ? uvB + 2 * i : uvA + 2 * i;
        ux[0] = uvX[0];
        ux[1] = uvX[1];
        uy[0] = c->uv[0];
        uy[1] = c->uv[1];
        side[i] = sides[i];
    }
    return n;
}

int nk_xss_side_sense(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snA, NK_SNODE* snB, int onA,
                      int side, const NK_CSXD* csxd)
{
    if (csxd->at_t_knot)
        return 3;
    NK_SURFACE* X = onA ? srfA : srfB;
    NK_SURFACE* Y = onA ? srfB : srfA;
    double uv[2], P[3], Su[3], Sv[3], D[3];
    nk_xss_side_uv(onA ? snA : snB, side, csxd->t, uv);
    if (nk_eval_srf_d1(uv[0], uv[1], X, P, Su, Sv) < 0)
        return 3;
    // The sign makes D run round the span in side order, +u, +v, -u, -v, with the span's inside on
    // its left.
    const double sg = side == 0 || side == 1 ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k)
        D[k] = sg * (side == 0 || side == 2 ? Su[k] : Sv[k]);
    const double len = nk_v_len(D, 3);
    if (len < KDIST)
        return 3;
    double S[3], N[3];
    if (nk_srf_pt_norm(csxd->uv[0], csxd->uv[1], Y, S, N) != 0)
        return 4;
    double c = nk_v_dot(N, D, 3);
    // The intersection runs along NB x NA, and the inward direction at the side is that surface's
    // normal crossed with D. Their product reduces to -NB.D for a side of A and to NA.D for a side
    // of B, hence the flip. A positive c enters the span (-1), a negative one leaves it (1).
    if (onA)
        c = -c;
    // Scaling by len makes this a test on the angle: with len = 2 the bound is about 3e-8.
    const double e = ANG * len;
    return c < -e ? 1 : c > e ? -1 : 4;
}

int nk_xss_side_on_dom(NK_SURFACE* srf, NK_SNODE* snode, int side)
{
    if (!srf || !snode)
        return 0;
    switch (side) {
    case 0:
        // Knot addresses are compared, not knot values: a side is on the domain's edge when its
        // node shares the knot with node0 or noden.
        return snode->v == srf->node0->v;
    case 1:
        return snode->unext && snode->unext->u == srf->noden->u;
    case 2:
        return snode->vnext && snode->vnext->v == srf->noden->v;
    case 3:
        return snode->u == srf->node0->u;
    default:
        return 0;
    }
}

int nk_xss_sense_on_dom(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snA, NK_SNODE* snB,
                        int onA, int side, int code)
{
    if (code != 1 && code != -1)
        return code;
    if (!nk_xss_side_on_dom(onA ? srfA : srfB, onA ? snA : snB, side))
        return code;
    // Entering -1 and leaving 1 become -2 and 2 at the domain's edge, codes that nk_xss_chain_fit
    // does not join.
    return 2 * code;
}

int nk_xss_xref_on_dom(NK_XSS_WORK* work, const NK_XSS_XREF* xref)
{
    return nk_xss_side_on_dom(xref->onA ? work->srfA : work->srfB, xref->leaf->snode,
                              xref->side);
}

int nk_xss_pole_sides(NK_SURFACE* srf, const double* uv, int* flags)
{
    for (int k = 0; k < 4; ++k)
        flags[k] = 0;
    if (!srf || !srf->node0 || !srf->noden || (srf->poleu <= 0 && srf->polev <= 0))
        return 0;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    // A closed direction's two ends are one line: a pole at either end is
    // a pole at both.
    const int pu = srf->poleu, pv = srf->polev;
    const bool cu = srf->formu > 0 && pu > 0, cv = srf->formv > 0 && pv > 0;
    flags[0] = (cv || pv == 1 || pv == 3) && std::fabs(uv[1] - v0) < KPARAM;
    flags[1] = (cu || pu == 2 || pu == 3) && std::fabs(uv[0] - u1) < KPARAM;
    flags[2] = (cv || pv == 2 || pv == 3) && std::fabs(uv[1] - v1) < KPARAM;
    flags[3] = (cu || pu == 1 || pu == 3) && std::fabs(uv[0] - u0) < KPARAM;
    // Pole code 1 stands for the lower end, 2 for the upper and 3 for both. With v closed and
    // polev 1, a point at v0 sets flags[0] above and flags[2] here, though it is far from v1.
    if (srf->formv > 0 && (flags[0] || flags[2]))
        flags[0] = flags[2] = 1;
    if (srf->formu > 0 && (flags[1] || flags[3]))
        flags[1] = flags[3] = 1;
    return flags[0] || flags[1] || flags[2] || flags[3];
}

void nk_xss_xref_set(NK_XSS_XREF* xref, int onA, NK_XSS_TNODE* leaf, NK_XSS_PAIR* tpair,
                     int side, NK_CSXD* csxd, int kind)
{
    xref->onA = onA;
    xref->leaf = leaf;
    xref->tpair = tpair;
    xref->side = side;
    xref->csxd = csxd;
    xref->kind = kind;
}

NK_XSS_PT* nk_xss_side_pt(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snA, NK_SNODE* snB,
                          int onA, int side, const NK_CSXD* csxd, const double* uvqA,
                          const double* uvqB, NK_XSS_SPAIR* spair, int tag, int* err)
{
    double PA[3], SuA[3], SvA[3], NA[3], PB[3], SuB[3], SvB[3], NB[3];
    // A null return here or for tangent normals leaves *err alone, so a caller has to clear it
    // beforehand to tell a point turned down from a failure.
    if (!eval_side(srfA, snA, uvqA[0], uvqA[1], PA, SuA, SvA, NA) ||
        !eval_side(srfB, snB, uvqB[0], uvqB[1], PB, SuB, SvB, NB))
        return nullptr;
    double T[3];
    nk_v_cross(NB, NA, T);
    if (!(l1(T) > ANG))
        return nullptr;  // tangent surfaces
    NK_XSS_PT* pt = (NK_XSS_PT*)nk_mem_alloc(sizeof(NK_XSS_PT));
    if (!pt) {
        nk_err_hook(0, 1, 904, 2, err);
        return nullptr;
    }
    *pt = NK_XSS_PT{};
    // nk_ring_join follows prev without a test, so a new point must start as a ring of one.
    pt->next = pt->prev = pt;
    pt->spair = spair;
    pt->tag = tag;
    pt->grpA.snode = snA;
    pt->grpA.u = uvqA[0];
    pt->grpA.v = uvqA[1];
    pt->grpB.snode = snB;
    pt->grpB.u = uvqB[0];
    pt->grpB.v = uvqB[1];
    for (int k = 0; k < 3; ++k)
        pt->P[k] = 0.5 * (PA[k] + PB[k]);
    const double len = nk_v_len(T, 3);
    for (int k = 0; k < 3; ++k)
        pt->T[k] = T[k] / len;
    double duv[2];
    int e = 0;
    nk_srf_dir_uv(pt->T, SuA, SvA, duv, &e);
    if (!e) {
        pt->grpA.du = duv[0];
        pt->grpA.dv = duv[1];
        nk_srf_dir_uv(pt->T, SuB, SvB, duv, &e);
        pt->grpB.du = duv[0];
        pt->grpB.dv = duv[1];
    }
    if (e) {
        *err = e;
        nk_mem_free((void**)&pt, sizeof(NK_XSS_PT));
        return nullptr;
    }
    // With onA -1 the point is tied to no side: it gets code 4 and csxd is not read.
    pt->code = onA == -1 ? 4 : nk_xss_side_sense(srfA, srfB, snA, snB, onA, side, csxd);
    return pt;
}

// uv moved into the surface's domain.
static void clamp_to_domain(const NK_SURFACE* srf, double* uv)
{
    double du[2], dv[2];
    nk_srf_domain(srf, du, dv);
    uv[0] = std::clamp(uv[0], du[0], du[1]);
    uv[1] = std::clamp(uv[1], dv[0], dv[1]);
}

int nk_xss_pt_refine2(NK_SURFACE* srfA, NK_SURFACE* srfB, const double* uvA0, const double* uvB0,
                      const double* PA0, const double* PB0, double* uvA, double* uvB, double* PA,
                      double* PB, double* d)
{
    double SuA[3], SvA[3], NA[3], SuB[3], SvB[3], NB[3];
    NK_DRV_GRID1 gA, gB;
    NK_SRFD ra, rb;
    nk_srfd_bind(srfA, uvA, PA, SuA, SvA, NA, nk_init_drv_grid1(&gA), nullptr, &ra);
    nk_srfd_bind(srfB, uvB, PB, SuB, SvB, NB, nk_init_drv_grid1(&gB), nullptr, &rb);
    // The iteration is given ra and rb but no starting parameters, so the seeds must be in the
    // bound arrays before it runs.
    uvA[0] = uvA0[0];
    uvA[1] = uvA0[1];
    uvB[0] = uvB0[0];
    uvB[1] = uvB0[1];
    nk_v_copy(PA0, PA, 3);
    nk_v_copy(PB0, PB, 3);
    double M[3], Q[3];
    for (int k = 0; k < 3; ++k)
        M[k] = 0.5 * (PA0[k] + PB0[k]);
    const int n = nk_ss_pt_near(M, &ra, &rb, Q, 0.01 * KDIST);
    if (n > 0) {
        // The iteration can settle a rounding step outside a domain side the
        // point lies on; such parameters are not in any span.
        clamp_to_domain(srfA, uvA);
        clamp_to_domain(srfB, uvB);
        // Clamping may have moved the parameters, so the points are taken again to match. *d
        // measures A's point from the middle of the starting pair and stays unset when n is not
        // positive.
        nk_eval_srf_pt(uvA[0], uvA[1], srfA, PA);
        nk_eval_srf_pt(uvB[0], uvB[1], srfB, PB);
        if (d)
            *d = nk_v_dist(PA, M, 3);
    }
    return n;
}

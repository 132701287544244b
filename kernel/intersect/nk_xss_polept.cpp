// nk_xss_polept: intersection points at surface poles and on closed seams.
// The branch records that leave a pole become start points of code +-2; a
// point is re-expressed in the parameters of a span pair's two patches
// before it is linked there, across a seam by projection or at a pole by
// the pole's branch records.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"

#include <cmath>

namespace {

constexpr double KPARAM = 1e-10;

// Whether (before, after) is (+1, -1) or (-1, +1).
bool opposed(int a, int b)
{
    return (a == 1 && b == -1) || (a == -1 && b == 1);
}

bool usable1(const NK_XSS_SEG* g)
{
    return g->cross != 0 && g->kind == 1 && g->degen == 0 &&
           opposed(g->side_before, g->side_after);
}

bool usable2(const NK_XSS_SEG* g)
{
    return g->cross != 0 && g->kind == 2 && g->degen == 0 &&
           opposed(g->side_before, g->side_after) && opposed(g->side_b2, g->side_b1);
}

// Calls fn on each record of a chain from seg, until it ends or returns.
template <class F>
void each_seg(NK_XSS_SEG* seg, F fn)
{
    for (NK_XSS_SEG* g = seg; g;) {
        fn(g);
        g = g->next;
        if (g == seg)
            break;
    }
}

// The span of srf holding uv, or NULL.
NK_SNODE* span_at(NK_SURFACE* srf, const double* uv)
{
    return nk_srf_find_span(uv[0], uv[1], srf) ? srf->node : nullptr;
}

// Fills one surface's group of a pole point; f 0 reverses the direction.
void set_grp(NK_XSS_GRP* g, NK_SNODE* sn, const double* uv, const double* duv, int f, int pole)
{
    *g = NK_XSS_GRP{};
    g->snode = sn;
    g->u = uv[0];
    g->v = uv[1];
    g->du = f ? duv[0] : -duv[0];
    g->dv = f ? duv[1] : -duv[1];
    g->pole = pole;
}

// A new point at the end of *ring for branch g: code -2 entering (f), +2
// leaving, tangent along the branch's sense.
NK_XSS_PT* pole_pt(NK_XSS_PT** ring, const NK_XSS_SEG* g, int f, const double* P,
                   NK_XSS_SPAIR* spair, int tag)
{
    NK_XSS_PT* p = nk_rec_ring_append(ring);
    if (!p)
        return nullptr;
    p->spair = spair;
    p->tag = tag;
    p->code = f ? -2 : 2;
    nk_v_copy(P, p->P, 3);
    for (int k = 0; k < 3; ++k)
        p->T[k] = f ? g->dir[k] : -g->dir[k];
    return p;
}

bool known_in(NK_XSS_SEG* g, NK_XSS_PT* ring, int onA)
{
    bool known = false;
    nk_rec_ring_each(ring, [&](NK_XSS_PT* p) {
        if (!known && nk_xss_seg_known(g, p, onA))
            known = true;
    });
    return known;
}

} // namespace

int nk_xss_seg_known(const NK_XSS_SEG* seg, const NK_XSS_PT* pt, int onA)
{
    const int f = onA ? seg->cross == 1 : seg->cross != 1;
    if ((f && pt->code >= 0) || (!f && pt->code <= 0))
        return 0;
    const double s = f ? 1.0 : -1.0;
    const double c = s * nk_v_dot(seg->dir, pt->T, 3);
    return c > nk_tol.cos_ang ? 1 : 0;
}

NK_XSS_PT* nk_xss_pole_pts(int onA, NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snodeY,
                           int sideX, const double* uvY, NK_XSS_SPAIR* spair, int tag)
{
    NK_SURFACE* X = onA ? srfA : srfB;
    NK_SURFACE* Y = onA ? srfB : srfA;
    if (!X || !Y || !snodeY || !uvY)
        return nullptr;
    double Q[3];
    if (nk_eval_srf_pt(uvY[0], uvY[1], Y, Q) < 1)
        return nullptr;
    NK_SNODE* spans[4] = {snodeY};
    double us[4] = {uvY[0]}, vs[4] = {uvY[1]};
    const int n = nk_snode_nbrs(Y, spans, us, vs);
    NK_XSS_PT* ring = nullptr;
    for (int k = 0; k < n; ++k) {
        Y->node = spans[k];
        int e = 0;
        NK_XSS_SEG* segs = nk_xss_pole_segs(X, sideX, Y, us[k], vs[k], &e);
        if (segs && !e) {
            const double uvk[2] = {us[k], vs[k]};
            each_seg(segs, [&](NK_XSS_SEG* g) {
                if (!usable1(g) || known_in(g, ring, onA))
                    return;
                const int f = onA == (g->cross == 1);
                NK_XSS_PT* p = pole_pt(&ring, g, f, Q, spair, tag);
                if (!p)
                    return;
                NK_XSS_GRP* gx = onA ? &p->grpA : &p->grpB;
                NK_XSS_GRP* gy = onA ? &p->grpB : &p->grpA;
                set_grp(gx, span_at(X, g->uvA), g->uvA, g->duvA, f, 1);
                set_grp(gy, spans[k], uvk, g->duvB, f, 0);
            });
        }
        nk_xss_segs_free(&segs);
    }
    return ring;
}

NK_XSS_PT* nk_xss_pole2_pts(NK_SURFACE* srfA, NK_SURFACE* srfB, int sideA, int sideB,
                            NK_XSS_SPAIR* spair, int tag)
{
    if (!srfA || !srfB || !srfA->node0 || !srfB->node0)
        return nullptr;
    // The pole's point: the corner of the first node for sides 0 and 3,
    // of the last for sides 1 and 2.
    auto pole_point = [](NK_SURFACE* s, int side, double* P) {
        const NK_SNODE* nd = side == 0 || side == 3 ? s->node0 : s->noden;
        return nk_eval_srf_pt(*nd->u, *nd->v, s, P) >= 1;
    };
    double PA[3], PB[3], M[3];
    if (!pole_point(srfA, sideA, PA) || !pole_point(srfB, sideB, PB))
        return nullptr;
    nk_v_mid(PA, PB, M, 3);
    int e = 0;
    NK_XSS_SEG* segs = nk_xss_pole2_segs(srfA, sideA, srfB, sideB, &e);
    NK_XSS_PT* ring = nullptr;
    if (segs && !e)
        each_seg(segs, [&](NK_XSS_SEG* g) {
            if (!usable2(g) || known_in(g, ring, 2))
                return;
            const int f = g->cross == 1;
            NK_XSS_PT* p = pole_pt(&ring, g, f, M, spair, tag);
            if (!p)
                return;
            set_grp(&p->grpA, span_at(srfA, g->uvA), g->uvA, g->duvA, f, 1);
            set_grp(&p->grpB, span_at(srfB, g->uvB), g->uvB, g->duvB, f, 0);
        });
    nk_xss_segs_free(&segs);
    return ring;
}

int nk_q_uv_in_patch(double u, double v, const NK_SNODE* node0, double d)
{
    if (!node0)
        return 0;
    const double u0 = *node0->u, v0 = *node0->v;
    const double u1 = node0->unext ? *node0->unext->u : u0;
    const double v1 = node0->vnext ? *node0->vnext->v : v0;
    return u0 - d <= u && u <= u1 + d && v0 - d <= v && v <= v1 + d ? 1 : 0;
}

// The midpoint of a patch's parameter rectangle made the current span of
// srf.
static void span_at_mid(NK_SURFACE* srf, NK_SURFACE* patch)
{
    const NK_SNODE* n = patch->node0;
    const double u = 0.5 * (*n->u + (n->unext ? *n->unext->u : *n->u));
    const double v = 0.5 * (*n->v + (n->vnext ? *n->vnext->v : *n->v));
    nk_srf_find_span(u, v, srf);
}

// New parameters of the point on patch X (onA 1: A, else B) when it lies
// outside the patch: from the pole's branch records when it sits on a pole,
// else by projection. 1 placed (out written), 0 not.
static int place_on(int onA, NK_SURFACE* srfX, NK_SURFACE* patchX, NK_SURFACE* srfY,
                    NK_SURFACE* patchY, const NK_XSS_PT* pt, const double* uvX,
                    const double* uvY, double tol, double* out, int* err)
{
    const NK_XSS_GRP* g = onA ? &pt->grpA : &pt->grpB;
    if (!g->pole) {
        int e = 0;
        double S[3];
        if (!nk_srf_pt_global(patchX, pt->P, out, &e) || e) {
            if (e)
                *err = e;
            return 0;
        }
        return nk_eval_srf_pt(out[0], out[1], patchX, S) >= 0 && nk_v_dist(S, pt->P, 3) <= tol;
    }
    int flags[4];
    if (!nk_xss_pole_sides(srfX, uvX, flags))
        return 0;
    int side = 3;
    while (side > 0 && !flags[side])
        --side;
    span_at_mid(srfY, patchY);
    int e = 0;
    NK_XSS_SEG* segs = nk_xss_pole_segs(patchX, side, srfY, uvY[0], uvY[1], &e);
    // The branch whose sense and direction agree best with the point's.
    const int want = onA ? 1 : -1;
    const NK_XSS_SEG* best = nullptr;
    double bv = -3.0;
    if (!e)
        each_seg(segs, [&](NK_XSS_SEG* s) {
            if (!usable1(s) || (s->cross == want) != (pt->code < 0))
                return;
            double c = nk_v_dot(s->dir, pt->T, 3);
            if (s->cross != want)
                c = -c;
            if (c > bv) {
                bv = c;
                best = s;
            }
        });
    const bool ok = best && bv > nk_tol.cos_ang;
    if (ok)
        nk_v_copy(best->uvA, out, 2);
    nk_xss_segs_free(&segs);
    return ok ? 1 : 0;
}

int nk_xss_pt_to_spair(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SURFACE* patchA,
                       NK_SURFACE* patchB, NK_XSS_PT* pt, NK_XSS_SPAIR* spair, double tol,
                       int* err)
{
    if (!pt || !srfA || !srfB)
        return 0;
    pt->spair = spair;
    if (!srfA->formu && !srfA->formv && !srfB->formu && !srfB->formv)
        return 1;
    if (!patchA || !patchB)
        return 0;
    const double uvA[2] = {pt->grpA.u, pt->grpA.v};
    const double uvB[2] = {pt->grpB.u, pt->grpB.v};
    double nA[2] = {uvA[0], uvA[1]}, nB[2] = {uvB[0], uvB[1]};
    bool moved = false;
    if (!nk_q_uv_in_patch(uvA[0], uvA[1], patchA->node0, KPARAM)) {
        if (!place_on(1, srfA, patchA, srfB, patchB, pt, uvA, uvB, tol, nA, err))
            return 0;
        moved = true;
    }
    if (!nk_q_uv_in_patch(uvB[0], uvB[1], patchB->node0, KPARAM)) {
        if (!place_on(0, srfB, patchB, srfA, patchA, pt, uvB, uvA, tol, nB, err))
            return 0;
        moved = true;
    }
    pt->grpA.u = nA[0];
    pt->grpA.v = nA[1];
    pt->grpB.u = nB[0];
    pt->grpB.v = nB[1];
    if (!moved)
        return 1;
    double P[3], SuA[3], SvA[3], SuB[3], SvB[3], NA[3], NB[3];
    const int okA = nk_eval2_1(nA[0], nA[1], patchA, P, SuA, SvA) >= 0;
    const int okB = nk_eval2_1(nB[0], nB[1], patchB, P, SuB, SvB) >= 0;
    if (!okA || !okB)
        return 0;
    if (nk_eval2_nrm(nA[0], nA[1], patchA, 1, NA) >= 0 &&
        nk_eval2_nrm(nB[0], nB[1], patchB, 1, NB) >= 0) {
        double T[3];
        nk_v_cross(NB, NA, T);
        if (std::fabs(T[0]) + std::fabs(T[1]) + std::fabs(T[2]) > std::ldexp(1.0, -26))
            nk_v_unit_tol(T, pt->T, 3, 10.0 * std::ldexp(1.0, -52));
    }
    double duv[2];
    int e = 0;
    nk_srf_dir_uv(pt->T, SuA, SvA, duv, &e);
    if (e) {
        *err = e;
        return 0;
    }
    pt->grpA.du = duv[0];
    pt->grpA.dv = duv[1];
    nk_srf_dir_uv(pt->T, SuB, SvB, duv, &e);
    if (e) {
        *err = e;
        return 0;
    }
    pt->grpB.du = duv[0];
    pt->grpB.dv = duv[1];
    return 1;
}

// nk_pt_srf_ep: where a point lies on a surface within a tolerance. Planes,
// cylinders, cones, spheres and tori take the foot point in closed form
// from their analytic description; other surfaces go through the kernel's
// global point search. The patch variant also reports where the point lies
// on the surface's knot-line iso-curves.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"

#include <algorithm>
#include <cmath>

namespace {
// A closed-form foot point: its distance (signed where the kind has a side;
// not written for a point on a torus's axis), parameters and whether it is
// within the tolerance and on the surface's domain.
struct Foot {
    // within means P is close enough to the unbounded shape, and on means the foot also lies on
    // the surface's domain. has_d is cleared when d was not computed, so that callers keep their
    // own value.
    double foot[3] = {0, 0, 0};
    double d = 0.0;
    double uv[2] = {0, 0};
    bool has_d = true;
    bool within = false;
    bool on = false;
};

const NK_SRF_ANA* described(NK_SURFACE* srf, int kind, int* err)
{
    const int k = nk_srf_ana_kind(srf);
    // Kind 21 shares the plane description of kind 1; any other mismatch yields null.
    if (k != kind && !(kind == 1 && k == 21))
        return nullptr;
    return nk_srf_ana_get(srf, err);
}

// As in the other foot functions, false means only that there is no description of this kind. A
// point too far away still returns true, with d set and within left false.
bool foot_pln(NK_SURFACE* srf, const double* P, double tol, Foot* f, int* err)
{
    const NK_SRF_ANA* a = described(srf, 1, err);
    if (!a)
        return false;
    const NK_SRF_PLN& p = a->pln;
    // d is positive on the side N points to, so going back by d along N gives the foot.
    f->d = nk_v_difdot(P, p.O, p.N, 3);
    if (std::fabs(f->d) > tol)
        return true;
    f->within = true;
    nk_v_add_sc(P, -f->d, p.N, f->foot, 3);
    // Both kinds use the same plane, but each has its own test for the foot lying on the surface.
    if (nk_srf_ana_kind(srf) == 1)
        f->on = nk_pt_on_pln(srf, f->foot, &f->uv[0], &f->uv[1], nk_tol.dist, err) != 0;
    else
        f->on = nk_pt_on_plnquad(srf, f->foot, &f->uv[0], &f->uv[1], nk_tol.dist) != 0;
    return true;
}

bool foot_cyl(NK_SURFACE* srf, const double* P, double tol, Foot* f, int* err)
{
    const NK_SRF_ANA* a = described(srf, 2, err);
    if (!a)
        return false;
    const NK_SRF_CYL& c = a->cyl;
    double X[3], D[3];
    // X is P projected onto the axis, so D is purely radial. With r = 2 and P 2.1 from the axis, d
    // is 0.1, and it turns negative inside.
    nk_v_add_sc(c.C0, nk_v_difdot(P, c.C0, c.A, 3), c.A, X, 3);
    nk_v_sub(P, X, D, 3);
    const double b = nk_v_len(D, 3);
    f->d = b - c.r;
    // On the axis there is no radial direction to scale, so the point gets a distance but no foot.
    if (std::fabs(f->d) > tol || b == 0.0)
        return true;
    f->within = true;
    nk_v_add_sc(X, c.r / b, D, f->foot, 3);
    f->on = nk_pt_on_cyl(srf, f->foot, &f->uv[0], &f->uv[1], nk_tol.dist, err) != 0;
    return true;
}

bool foot_cne(NK_SURFACE* srf, const double* P, double tol, Foot* f, int* err)
{
    const NK_SRF_ANA* a = described(srf, 3, err);
    if (!a)
        return false;
    const NK_SRF_CNE& c = a->cne;
    double D[3];
    nk_v_sub(P, c.C1, D, 3);
    const double q = nk_v_len(D, 3);
    // Taking out the axial part leaves the radial direction, which picks the generator line on P's
    // side of the cone.
    nk_v_axmy(nk_v_dot(D, c.A, 3), c.A, D, 3);
    const double b = nk_v_len(D, 3);
    // Off the axis by more than the rounding of the stored axis direction.
    if (b > nk_tol.eps10 * (q + std::max(c.r1, c.r2))) {
        // G0 and G1 lie on the two end circles, and the foot is P projected onto the line through
        // them. s is not limited to 0..1, so a foot beyond either circle is left for nk_pt_on_cne
        // to judge.
        double G0[3], G1[3], L[3];
        nk_v_add_sc(c.C1, c.r1 / b, D, G0, 3);
        nk_v_add_sc(c.C2, c.r2 / b, D, G1, 3);
        nk_v_sub(G1, G0, L, 3);
        const double ll = nk_v_len_sq(L, 3);
        const double s = ll > 0.0 ? nk_v_difdot(P, G0, L, 3) / ll : 0.0;
        nk_v_add_sc(G0, s, L, f->foot, 3);
    } else {
        // With no radial direction the point stands as its own foot at distance 0, and
        // nk_pt_on_cne decides whether it is on the cone.
        nk_v_copy(P, f->foot, 3);  // on the axis
    }
    f->d = nk_v_dist(f->foot, P, 3);
    if (f->d > tol)
        return true;
    f->within = true;
    f->on = nk_pt_on_cne(srf, f->foot, &f->uv[0], &f->uv[1], nk_tol.dist, err) != 0;
    return true;
}

bool foot_sph(NK_SURFACE* srf, const double* P, double tol, Foot* f, int* err)
{
    const NK_SRF_ANA* a = described(srf, 4, err);
    if (!a)
        return false;
    const NK_SRF_SPH& s = a->sph;
    double D[3];
    nk_v_sub(P, s.C, D, 3);
    const double b = nk_v_len(D, 3);
    f->d = b - s.r;
    // At the centre every direction is equally near, so no foot is chosen.
    if (std::fabs(f->d) > tol || b == 0.0)
        return true;
    f->within = true;
    nk_v_add_sc(s.C, s.r / b, D, f->foot, 3);
    f->on = nk_pt_on_sph(srf, f->foot, &f->uv[0], &f->uv[1], nk_tol.dist, err) != 0;
    return true;
}

bool foot_tor(NK_SURFACE* srf, const double* P, double tol, Foot* f, int* err)
{
    const NK_SRF_ANA* a = described(srf, 5, err);
    if (!a)
        return false;
    const NK_SRF_TOR& t = a->tor;
    double Q[3], D[3], K[3], E[3];
    nk_v_sub(P, t.C, Q, 3);
    nk_v_add_sc(Q, -nk_v_dot(Q, t.A, 3), t.A, D, 3);
    const double b = nk_v_len(D, 3);
    // The limit grows with the size of the operands, because D is a difference and carries their
    // rounding. has_d is cleared, which leaves the caller's distance as it was.
    if (b <= nk_tol.eps10 * (nk_v_len(Q, 3) + t.R)) {
        // On the axis (up to rounding): every point of the spine is as near.
        f->has_d = false;
        return true;
    }
    // K runs from the centre to the nearest point of the spine circle, and E from there to P. With
    // R = 5, r = 1 and P 6.2 out in the spine plane, e is 1.2, d is 0.2 and the foot lies 6 out.
    nk_v_scale(t.R / b, D, K, 3);
    nk_v_sub(Q, K, E, 3);
    const double e = nk_v_len(E, 3);
    f->d = e - t.r;
    // A point on the spine circle itself has no direction towards the tube wall, so it gets no
    // foot.
    if (std::fabs(f->d) > tol || e == 0.0)
        return true;
    f->within = true;
    nk_v_lin3(1.0, t.C, 1.0, K, t.r / e, E, f->foot, 3);
    f->on = nk_pt_on_tor(srf, f->foot, &f->uv[0], &f->uv[1], nk_tol.dist, err) != 0;
    return true;
}

typedef bool (*FootFn)(NK_SURFACE*, const double*, double, Foot*, int*);

// The closed form of the surface's analytic kind, or NULL for the general
// path.
FootFn foot_of(NK_SURFACE* srf)
{
    switch (nk_srf_ana_kind(srf)) {
    case 1:
    case 21:
        return foot_pln;
    case 2:
        return foot_cyl;
    case 3:
        return foot_cne;
    case 4:
        return foot_sph;
    case 5:
        return foot_tor;
    default:
        return nullptr;
    }
}

int srf_ep(FootFn fn, NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
           double* dist, int* err)
{
    Foot f;
    if (!srf || !P || !fn(srf, P, tol, &f, err))
        return 0;
    // The distance is reported even for a point that is too far away or off the domain, whereas u
    // and v are written only on success.
    if (f.has_d && dist)
        *dist = f.d;
    if (!f.within || !f.on)
        return 0;
    *u = f.uv[0];
    *v = f.uv[1];
    return 1;
}

// A point out of tolerance returns before found, uhit and vhit are written, so they keep what the
// caller put there; nk_xss_pt_patch clears them first.
int patch_ep(FootFn fn, NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
             int* err)
{
    Foot f;
    if (!srf || !P || !res || !fn(srf, P, tol, &f, err))
        return 0;
    if (f.has_d)
        res->dist = f.d;
    if (!f.within)
        return 0;
    nk_v_copy(f.foot, res->foot, 3);
    nk_v_copy(f.uv, res->uv, 2);
    res->found = f.on ? 1 : 0;
    // The knot lines are searched whether or not the foot is on the domain, so a foot just off the
    // patch can still count through its boundary curve.
    const int bnd = nk_xss_pt_patch_bnd(srf, P, res, tol, err);
    return res->found || bnd ? 1 : 0;
}
}  // namespace

int nk_pt_srf_ep_pln(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err)
{
    return srf_ep(foot_pln, srf, P, u, v, tol, dist, err);
}
int nk_pt_srf_ep_cyl(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err)
{
    return srf_ep(foot_cyl, srf, P, u, v, tol, dist, err);
}
int nk_pt_srf_ep_cne(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err)
{
    return srf_ep(foot_cne, srf, P, u, v, tol, dist, err);
}
int nk_pt_srf_ep_sph(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err)
{
    return srf_ep(foot_sph, srf, P, u, v, tol, dist, err);
}
int nk_pt_srf_ep_tor(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err)
{
    return srf_ep(foot_tor, srf, P, u, v, tol, dist, err);
}

int nk_pt_srf_ep(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                 double* dist, int* err)
{
    if (err)
        *err = 0;
    if (!srf || !P || !u || !v)
        return 0;
    // A recognised kind is answered by its closed form alone; a failure there does not go on to
    // the global search. Its dist may be negative, while the general path below gives a plain
    // distance.
    if (FootFn fn = foot_of(srf))
        return srf_ep(fn, srf, P, u, v, tol, dist, err);
    double uv[2] = {0, 0}, S[3] = {0, 0, 0};
    const int found = nk_srf_pt_global(srf, P, uv, err);
    // Past this check u and v are written even if the point proves too far away, so the return
    // value must be tested before they are used.
    if (err && *err)
        return 0;
    *u = uv[0];
    *v = uv[1];
    if (nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0)
        return 0;
    const double d = nk_v_dist(P, S, srf->dim < 3 ? srf->dim : 3);
    if (dist)
        *dist = d;
    return found && d <= tol ? found : 0;
}

int nk_xss_pt_patch_pln(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err)
{
    return patch_ep(foot_pln, srf, P, res, tol, err);
}
int nk_xss_pt_patch_cyl(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err)
{
    return patch_ep(foot_cyl, srf, P, res, tol, err);
}
int nk_xss_pt_patch_cne(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err)
{
    return patch_ep(foot_cne, srf, P, res, tol, err);
}
int nk_xss_pt_patch_sph(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err)
{
    return patch_ep(foot_sph, srf, P, res, tol, err);
}
int nk_xss_pt_patch_tor(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err)
{
    return patch_ep(foot_tor, srf, P, res, tol, err);
}

// Searches the iso-curves at the distinct knot values of one direction
// (dir 0: u) for P; the first hit fills crv and *knot.
static int knot_iso_hit(NK_SURFACE* srf, const double* P, double tol, int dir,
                        NK_PT_CRV_REC* crv, double* knot, int* err)
{
    const NK_KNOT* last = dir == 0 ? srf->noden->u : srf->noden->v;
    const NK_KNOT* prev = nullptr;
    for (NK_SNODE* nd = srf->node0; nd; nd = dir == 0 ? nd->unext : nd->vnext) {
        const NK_KNOT* k = dir == 0 ? nd->u : nd->v;
        // Nodes of a repeated knot share a pointer, so each knot line is tried once.
        if (k == prev)
            continue;
        prev = k;
        NK_SPLINE* iso = dir == 0 ? nk_srf_iso_u(*k, srf, nullptr) : nk_srf_iso_v(*k, srf, nullptr);
        if (!iso)
            return 0;
        iso->ctype = iso->m == 1 ? 1 : NK_CIRCLE;
        const int hit = nk_pt_spline_ep(P, iso, tol, crv, err);
        nk_bs_free(&iso);
        if (err && *err)
            return 0;
        if (hit) {
            *knot = *k;
            return 1;
        }
        // The test comes after the search, so the line at the domain's last knot is included.
        if (k == last)
            break;
    }
    return 0;
}

int nk_xss_pt_patch_bnd(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err)
{
    if (err)
        *err = 0;
    if (!srf || !P || !res || !srf->node0 || !srf->noden)
        return 0;
    // The v lines are searched even after a u hit, since a point at a knot crossing lies on both;
    // only an error stops the search early.
    res->uhit = knot_iso_hit(srf, P, tol, 0, &res->ucrv, &res->u, err);
    if (err && *err)
        return 0;
    res->vhit = knot_iso_hit(srf, P, tol, 1, &res->vcrv, &res->v, err);
    return res->uhit || res->vhit ? 1 : 0;
}

int nk_xss_pt_patch(const double* P, NK_SURFACE* srf, double tol, double* work,
                    NK_XSS_PSRES* res, int* err)
{
    if (err)
        *err = 0;
    if (!res)
        return 0;
    res->uhit = 0;
    res->u = 0.0;
    res->vhit = 0;
    res->v = 0.0;
    res->found = 0;
    if (!srf || !P)
        return 0;
    if (FootFn fn = foot_of(srf))
        return patch_ep(fn, srf, P, res, tol, err);
    double uv[2] = {0, 0};
    // A caller that passes work supplies the uv buffer itself and finds the parameters there
    // afterwards; otherwise a local one starting at zero is used.
    double* w = work ? work : uv;
    const int ok = nk_srf_pt_global(srf, P, w, err);
    if (err && *err)
        return 0;
    nk_v_copy(w, res->uv, 2);
    nk_v_zero(res->foot, 3);
    const int dim = srf->dim < 3 ? srf->dim : 3;
    double S[NK_MAX_DIM] = {0};
    if (nk_eval_srf_pt(w[0], w[1], srf, S) >= 0)
        nk_v_copy(S, res->foot, dim);
    res->dist = nk_v_dist(P, res->foot, dim);
    res->found = ok && res->dist <= tol ? 1 : 0;
    // Here a found foot skips the knot lines, leaving uhit and vhit at 0, unlike patch_ep, which
    // searches them in either case.
    if (res->found)
        return 1;
    return nk_xss_pt_patch_bnd(srf, P, res, tol, err);
}

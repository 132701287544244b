// nk_xss_march: the curves of a marched surface-surface intersection
// branch: one cubic Hermite piece of the 3D curve and of each parameter
// curve per marching step, appended along the chain of points, with the
// largest fitting error of each curve.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_topo_rec.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

enum { kTickOwner = 7285 };

// The Hermite control points from X0 with direction D0 to X1 with D1, each
// direction scaled to a third of len (unit first when unit is set).
void hermite(const double* X0, const double* D0, const double* X1, const double* D1, int dim,
             bool unit, double len, double (*B)[3])
{
    double l0 = unit ? nk_v_len(D0, dim) : 1.0, l1 = unit ? nk_v_len(D1, dim) : 1.0;
    for (int c = 0; c < dim; ++c) {
        B[0][c] = X0[c];
        B[3][c] = X1[c];
    }
    // A zero parameter direction falls back on the chord.
    double chord[3];
    for (int c = 0; c < dim; ++c)
        chord[c] = X1[c] - X0[c];
    const double lc = nk_v_len(chord, dim);
    const double* d0 = l0 > 0.0 ? D0 : chord;
    const double* d1 = l1 > 0.0 ? D1 : chord;
    if (!(l0 > 0.0))
        l0 = lc;
    if (!(l1 > 0.0))
        l1 = lc;
    for (int c = 0; c < dim; ++c) {
        B[1][c] = X0[c] + (l0 > 0.0 ? len / 3.0 * d0[c] / l0 : 0.0);
        B[2][c] = X1[c] - (l1 > 0.0 ? len / 3.0 * d1[c] / l1 : 0.0);
    }
}

// A one-spline curve of the cubic Bezier B on [0, 1]; NULL without memory.
NK_CURVE* bez_curve(const double (*B)[3], int dim)
{
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, 3, 1, 0, 0, 1);
    if (!bs)
        return nullptr;
    NK_NODE* p = bs->node0;
    for (int i = 0; i < 4 && p; ++i, p = p->next)
        for (int c = 0; c < dim; ++c)
            p->Pw[c] = B[i][c];
    nk_set_bs_box(bs);
    NK_CURVE* crv = nk_bs_to_crv(bs);
    if (!crv)
        nk_bs_free(&bs);
    return crv;
}

// The largest distance at s = 1/4, 1/2, 3/4 between the 3D piece C and the
// surface at the parameter piece U; -1 when the surface cannot be evaluated.
double piece_error(const double (*C)[3], const double (*U)[3], NK_SURFACE* srf)
{
    double e = 0.0;
    for (double s : {0.25, 0.5, 0.75}) {
        double X[3], uv[2], S[3];
        nk_bez3_eval(3, C[0], C[1], C[2], C[3], s, X, nullptr);
        nk_bez3_eval(2, U[0], U[1], U[2], U[3], s, uv, nullptr);
        if (nk_eval2_0(uv[0], uv[1], srf, S) != 0)
            return -1.0;
        e = std::max(e, nk_v_dist(X, S, 3));
    }
    return e;
}

// dom (umin, vmin, umax, vmax) narrowed to the record's parameter box
// where the box's bounds lie inside it.
void narrow(const NK_SRFD* rec, double* dom)
{
    if (!rec || !rec->box || !rec->box->min || !rec->box->max ||
        !(rec->box->min[0] <= rec->box->max[0]) || !(rec->box->min[1] <= rec->box->max[1]))
        return;
    for (int k = 0; k < 2; ++k) {
        const double lo = rec->box->min[k], hi = rec->box->max[k];
        if (lo > dom[k] && lo < dom[k + 2])
            dom[k] = lo;
        if (hi > dom[k] && hi < dom[k + 2])
            dom[k + 2] = hi;
    }
}

// Number of distinct points from first along next (a cycle counted once).
size_t chain_length(NK_XSS_PT* first)
{
    std::unordered_set<NK_XSS_PT*> seen;
    for (NK_XSS_PT* p = first; p && seen.insert(p).second; p = p->next) {
    }
    return seen.size();
}

}  // namespace

int nk_xss_step_crvs(const double* P0, const double* T0, const double* P1, const double* T1,
                     const double* uvA0, const double* duvA0, const double* uvA1,
                     const double* duvA1, const double* uvB0, const double* duvB0,
                     const double* uvB1, const double* duvB1, NK_SURFACE* srfB,
                     NK_SURFACE* srfA, const double* domA, const double* domB, double tol,
                     NK_CURVE** crv, NK_CURVE** pcrvA, NK_CURVE** pcrvB, double* errC,
                     double* errA, double* errB)
{
    (void)tol;
    if (!crv || !pcrvA || !pcrvB || !errC || !errA || !errB)
        return -1;
    *crv = *pcrvA = *pcrvB = nullptr;
    *errC = *errA = *errB = 0.0;
    if (!P0 || !T0 || !P1 || !T1 || !uvA0 || !duvA0 || !uvA1 || !duvA1 || !uvB0 || !duvB0 ||
        !uvB1 || !duvB1 || !srfA || !srfB || !domA || !domB)
        return -1;
    const double chord = nk_v_dist(P0, P1, 3);
    if (!(chord > 0.0))
        return -1;
    double C[4][3], UA[4][3] = {}, UB[4][3] = {};
    hermite(P0, T0, P1, T1, 3, false, chord, C);
    hermite(uvA0, duvA0, uvA1, duvA1, 2, true, nk_v_dist(uvA0, uvA1, 2), UA);
    hermite(uvB0, duvB0, uvB1, duvB1, 2, true, nk_v_dist(uvB0, uvB1, 2), UB);
    // Clamped control points keep the whole piece inside the domain.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) {
            UA[i][k] = std::clamp(UA[i][k], domA[k], domA[k + 2]);
            UB[i][k] = std::clamp(UB[i][k], domB[k], domB[k + 2]);
        }
    const double eA = piece_error(C, UA, srfA), eB = piece_error(C, UB, srfB);
    if (eA < 0.0 || eB < 0.0)
        return -1;
    *crv = bez_curve(C, 3);
    *pcrvA = bez_curve(UA, 2);
    *pcrvB = bez_curve(UB, 2);
    if (!*crv || !*pcrvA || !*pcrvB) {
        nk_free_crv(crv);
        nk_free_crv(pcrvA);
        nk_free_crv(pcrvB);
        return -1;
    }
    *errA = eA;
    *errB = eB;
    *errC = std::max(eA, eB);
    return 0;
}

int nk_xss_march_crvs(NK_SRFD* recA, NK_SRFD* recB, void* patchA, void* patchB,
                      NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double ftol, void* aux,
                      NK_XSS_PT* first, NK_XSS_PT* last, NK_CURVE** crv, NK_CURVE** pcrvA,
                      NK_CURVE** pcrvB, double* errC, double* errA, double* errB, int* err)
{
    (void)patchA, (void)patchB, (void)ftol, (void)aux;
    if (!crv || !pcrvA || !pcrvB || !errC || !errA || !errB)
        return 0;
    *crv = *pcrvA = *pcrvB = nullptr;
    *errC = *errA = *errB = 0.0;
    if (!nk_tick(kTickOwner)) {
        if (err)
            *err = -1;
        return 0;
    }
    NK_SURFACE* sA = srfA ? srfA : (recA ? recA->srf : nullptr);
    NK_SURFACE* sB = srfB ? srfB : (recB ? recB->srf : nullptr);
    double domA[4], domB[4];
    if (!sA || !sB || nk_domain(sA, domA) != 0 || nk_domain(sB, domB) != 0)
        return 0;
    narrow(recA, domA);
    narrow(recB, domB);
    if (!first)
        return 1;

    NK_CURVE* res[3] = {nullptr, nullptr, nullptr};
    double errs[3] = {0.0, 0.0, 0.0};
    // Each step moves on by at least one point: a chain that loops ends
    // after as many steps as it has points.
    const size_t npts = chain_length(first);
    size_t steps = 0;
    bool ok = false, linked = false;
    for (NK_XSS_PT* cur = first; cur && cur != last && cur->code < 0 && steps < npts; ++steps) {
        NK_XSS_PT* nx = cur->next;
        if (!nx || nx->code < 0)
            break;
        const double uvA0[2] = {cur->grpA.u, cur->grpA.v}, duvA0[2] = {cur->grpA.du, cur->grpA.dv};
        const double uvA1[2] = {nx->grpA.u, nx->grpA.v}, duvA1[2] = {nx->grpA.du, nx->grpA.dv};
        const double uvB0[2] = {cur->grpB.u, cur->grpB.v}, duvB0[2] = {cur->grpB.du, cur->grpB.dv};
        const double uvB1[2] = {nx->grpB.u, nx->grpB.v}, duvB1[2] = {nx->grpB.du, nx->grpB.dv};
        NK_CURVE* piece[3] = {nullptr, nullptr, nullptr};
        double perr[3];
        if (nk_xss_step_crvs(cur->P, cur->T, nx->P, nx->T, uvA0, duvA0, uvA1, duvA1, uvB0, duvB0,
                             uvB1, duvB1, sB, sA, domA, domB, tol, &piece[0], &piece[1],
                             &piece[2], &perr[0], &perr[1], &perr[2]) == -1)
            break;
        // The pieces follow one another on unit parameter intervals. Their
        // splines are linked on and the curves' forms settled once at the
        // end: settling them at every step walked every spline so far, and
        // branches of thousands of steps cost seconds.
        for (int k = 0; k < 3; ++k) {
            nk_crv_shift_t((double)steps, piece[k]);
            if (!res[k]) {
                res[k] = piece[k];
                errs[k] = perr[k];
            } else {
                if (nk_crv_add_bs(res[k], piece[k]->bs0) == 0) {
                    piece[k]->bs0 = piece[k]->bs = nullptr;
                    piece[k]->nbs = 0;
                    linked = true;
                }
                nk_free_crv(&piece[k]);
                errs[k] = std::max(errs[k], perr[k]);
            }
        }
        if (nx == last) {
            ok = true;
            break;
        }
        // A closing point of code 1 hands over to a new start of code -1;
        // any other code ends the walk as broken.
        if (nx->code != 1)
            break;
        cur = nx->next;
        if (!cur || cur->code != -1)
            break;
    }
    if (!ok) {
        for (NK_CURVE*& c : res)
            nk_free_crv(&c);
        return 0;
    }
    if (linked)
        for (NK_CURVE* c : res)
            nk_set_crv_form(c);
    *crv = res[0];
    *pcrvA = res[1];
    *pcrvB = res[2];
    *errC = errs[0];
    *errA = errs[1];
    *errB = errs[2];
    return 1;
}

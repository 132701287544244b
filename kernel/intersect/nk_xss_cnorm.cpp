// nk_xss_cnorm: contacts of two free-form patches: points where the
// normals are parallel and the gap runs along them. A two-patch critical
// point iteration runs from seeds (the side crossings of the pair, the
// patch centres and, against a plane, the extremes of the other control
// net); each new contact becomes a cell. Also the line-surface iteration
// the plane seeds use.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <memory>

namespace {

// Scales the tolerances of the contact search: new contacts are compared with known ones at KDIST
// itself, while convergence and a vanishing gap are judged at 0.01 * KDIST, which is 1e-8.
constexpr double KDIST = 1e-6;
// Capacity of each of the four seed arrays carved out in nk_xss_cnorm_pair; nk_xss_pln_extrema
// stops adding seeds at this count, so the two must agree.
constexpr int NSEED = 1024;

struct Eval2 {
    double P[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3];
};

bool eval2(NK_SURFACE* s, const double* uv, Eval2* e)
{
    return nk_eval_srf_d2(uv[0], uv[1], s, e->P, e->Su, e->Sv, e->Suu, e->Suv, e->Svv) >= 0;
}

// Solves the n x n system A x = b (row-major, overwritten) by elimination
// with partial pivoting: false when singular.
bool solve(double* A, double* b, int n)
{
    // The largest entry sets the scale of the pivot test, so multiplying the whole matrix by a
    // constant does not change whether it counts as singular.
    double big = 0.0;
    for (int i = 0; i < n * n; ++i)
        big = std::fmax(big, std::fabs(A[i]));
    if (!(big > 0.0))
        return false;
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(A[r * n + c]) > std::fabs(A[p * n + c]))
                p = r;
        // Written as a negated comparison so that a NaN pivot is rejected too.
        if (!(std::fabs(A[p * n + c]) > 1e-14 * big))
            return false;
        if (p != c) {
            for (int k = 0; k < n; ++k)
                std::swap(A[p * n + k], A[c * n + k]);
            std::swap(b[p], b[c]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = A[r * n + c] / A[c * n + c];
            for (int k = c; k < n; ++k)
                A[r * n + k] -= f * A[c * n + k];
            b[r] -= f * b[c];
        }
    }
    // Back substitution runs from the last unknown upwards and leaves the solution in b, over the
    // right-hand side.
    for (int c = n - 1; c >= 0; --c) {
        double s = b[c];
        for (int k = c + 1; k < n; ++k)
            s -= A[c * n + k] * b[k];
        b[c] = s / A[c * n + c];
    }
    return true;
}

// Clamps uv into dom (umin, vmin, umax, vmax): true when it had to.
bool clamp(double* uv, const double* dom)
{
    bool hit = false;
    for (int k = 0; k < 2; ++k) {
        const double lo = dom[k], hi = dom[k + 2];
        if (uv[k] < lo) {
            uv[k] = lo;
            hit = true;
        } else if (uv[k] > hi) {
            uv[k] = hi;
            hit = true;
        }
    }
    return hit;
}

// The centre of a patch's parameter rectangle.
void centre(NK_SURFACE* patch, double* uv)
{
    double dom[4];
    nk_domain(patch, dom);
    uv[0] = 0.5 * (dom[0] + dom[2]);
    uv[1] = 0.5 * (dom[1] + dom[3]);
}

// A control point divided by its weight.
void cp_point(const NK_SURFACE* s, const NK_SNODE* q, double* X)
{
    // Either direction being rational makes the points homogeneous. A zero weight is replaced by 1
    // to avoid dividing by it.
    const bool hom = s->ratu == -1 || s->ratv == -1;
    const double w = hom && q->Pw[3] != 0.0 ? q->Pw[3] : 1.0;
    for (int k = 0; k < 3; ++k)
        X[k] = q->Pw[k] / w;
}

} // namespace

// ---- iterations ------------------------------------------------------------------------

int nk_xss_crit_iter(NK_SURFACE* patchA, double* uvA, NK_SURFACE* patchB, double* uvB,
                     double ptol, double ktol, int maxit)
{
    // Returns the number of the converging iteration, -1 when the iterate stays pinned to a
    // border, -2 on missing patches or failed evaluation, and maxit when the system is singular or
    // the iterations run out. uvA and uvB are updated in place.
    double domA[4], domB[4];
    if (!patchA || !patchB || nk_domain(patchA, domA) != 0 || nk_domain(patchB, domB) != 0)
        return -2;
    Eval2 a, b;
    if (!eval2(patchA, uvA, &a) || !eval2(patchB, uvB, &b))
        return -2;
    int stuck = 0;
    for (int it = 1; it <= maxit; ++it) {
        // F1, F2: B's point lies on A's normal line; F3, F4: B's tangent
        // plane is normal to A's normal.
        double D[3], nA[3], nAu[3], nAv[3], t1[3], t2[3];
        nk_v_sub(b.P, a.P, D, 3);
        // nA is left at its natural length, so its derivatives below follow from the product rule
        // alone: d(Su x Sv)/du = Suu x Sv + Su x Suv.
        nk_v_cross(a.Su, a.Sv, nA);
        nk_v_cross(a.Suu, a.Sv, t1);
        nk_v_cross(a.Su, a.Suv, t2);
        for (int k = 0; k < 3; ++k)
            nAu[k] = t1[k] + t2[k];
        nk_v_cross(a.Suv, a.Sv, t1);
        nk_v_cross(a.Su, a.Svv, t2);
        for (int k = 0; k < 3; ++k)
            nAv[k] = t1[k] + t2[k];
        // Holds the negated residuals, so that solving J x = F gives the Newton step to add. The
        // unknowns are ordered uA, vA, uB, vB, which fixes the column order of J.
        double F[4] = {-nk_v_dot(D, a.Su, 3), -nk_v_dot(D, a.Sv, 3), -nk_v_dot(b.Su, nA, 3),
                       -nk_v_dot(b.Sv, nA, 3)};
        // D runs from A to B, so moving A's point changes D by minus A's partials: the derivative
        // of D.Su by uA is D.Suu - Su.Su, the first entry.
        double J[16] = {
            -nk_v_dot(a.Su, a.Su, 3) + nk_v_dot(D, a.Suu, 3),
            -nk_v_dot(a.Sv, a.Su, 3) + nk_v_dot(D, a.Suv, 3),
            nk_v_dot(b.Su, a.Su, 3),
            nk_v_dot(b.Sv, a.Su, 3),
            -nk_v_dot(a.Su, a.Sv, 3) + nk_v_dot(D, a.Suv, 3),
            -nk_v_dot(a.Sv, a.Sv, 3) + nk_v_dot(D, a.Svv, 3),
            nk_v_dot(b.Su, a.Sv, 3),
            nk_v_dot(b.Sv, a.Sv, 3),
            nk_v_dot(b.Su, nAu, 3),
            nk_v_dot(b.Su, nAv, 3),
            nk_v_dot(b.Suu, nA, 3),
            nk_v_dot(b.Suv, nA, 3),
            nk_v_dot(b.Sv, nAu, 3),
            nk_v_dot(b.Sv, nAv, 3),
            nk_v_dot(b.Suv, nA, 3),
            nk_v_dot(b.Svv, nA, 3),
        };
        if (!solve(J, F, 4))
            return maxit;
        double nuA[2] = {uvA[0] + F[0], uvA[1] + F[1]};
        double nuB[2] = {uvB[0] + F[2], uvB[1] + F[3]};
        // The non-short-circuit | matters: with || a clamp on A would skip clamping B and let nuB
        // leave its domain.
        const bool hit = clamp(nuA, domA) | clamp(nuB, domB);
        // Counts consecutive clamped steps. Hits in iterations 1, 2 and 3 end the run with -1, but
        // one free step in between starts the count again.
        stuck = hit ? stuck + 1 : 0;
        Eval2 a2, b2;
        if (!eval2(patchA, nuA, &a2) || !eval2(patchB, nuB, &b2))
            return -2;
        // Movement is measured after clamping, in space and in parameters. A point held in a
        // corner that no longer moves therefore counts as converged, because this test comes
        // before the one on stuck.
        const bool small = nk_v_dist(a2.P, a.P, 3) < ptol && nk_v_dist(b2.P, b.P, 3) < ptol &&
                           std::fabs(nuA[0] - uvA[0]) < ktol && std::fabs(nuA[1] - uvA[1]) < ktol &&
                           std::fabs(nuB[0] - uvB[0]) < ktol && std::fabs(nuB[1] - uvB[1]) < ktol;
        nk_v_copy(nuA, uvA, 2);
        nk_v_copy(nuB, uvB, 2);
        a = a2;
        b = b2;
        if (small)
            return it;
        if (stuck >= 3)
            return -1;
    }
    return maxit;
}

// Intersects the line through P along D with the surface by Newton steps on the tangent plane,
// moving rec->uv. A positive result is the converging iteration; zero means incomplete input or no
// convergence in 16 steps, and negative values mean a degenerate case, so callers test for <= 0.
int nk_ray_srf_iter(NK_SRFD* rec, const double* P, const double* D, double tol)
{
    if (!rec || !rec->srf || !rec->uv)
        return 0;
    // About 1.5e-8, the smallest usable cosine between line and surface normal. Below it the line
    // is nearly parallel to the tangent plane and the division by dn would throw the step far
    // away.
    const double par = std::ldexp(1.0, -26);
    double Dn[3];
    nk_v_copy(D, Dn, 3);
    if (!nk_v_unit(Dn, 3))
        return -1;
    for (int it = 1; it <= 16; ++it) {
        double S[3], Su[3], Sv[3], N[3];
        if (nk_eval_srf_d1(rec->uv[0], rec->uv[1], rec->srf, S, Su, Sv) < 0)
            return -2;
        nk_v_cross(Su, Sv, N);
        if (!nk_v_unit(N, 3))
            return -2;
        // The optional outputs are filled before the convergence test, so on success they belong
        // to the final rec->uv.
        if (rec->P)
            nk_v_copy(S, rec->P, 3);
        if (rec->Su)
            nk_v_copy(Su, rec->Su, 3);
        if (rec->Sv)
            nk_v_copy(Sv, rec->Sv, 3);
        if (rec->N)
            nk_v_copy(N, rec->N, 3);
        const double dn = nk_v_dot(Dn, N, 3);
        if (std::fabs(dn) < par)
            return -1;
        // Where the line meets the tangent plane, and the step there.
        double Q[3], G[3];
        // With P 5 above a horizontal tangent plane, N up and Dn down, this is -5 / -1 = 5, and Q
        // lands on the plane.
        const double s = nk_v_difdot(S, P, N, 3) / dn;
        for (int k = 0; k < 3; ++k)
            Q[k] = P[k] + s * Dn[k];
        nk_v_sub(Q, S, G, 3);
        if (nk_v_len(G, 3) < tol)
            return it;
        // Normal equations for Su * du + Sv * dv = G. G lies in the tangent plane, so the 2 x 2
        // system reproduces it without a remainder.
        double A[4] = {nk_v_dot(Su, Su, 3), nk_v_dot(Su, Sv, 3), nk_v_dot(Su, Sv, 3),
                       nk_v_dot(Sv, Sv, 3)};
        double r[2] = {nk_v_dot(G, Su, 3), nk_v_dot(G, Sv, 3)};
        if (!solve(A, r, 2))
            return -2;
        nk_uv_step_wrap(rec->uv, r, rec->box, rec->srf);
    }
    return 0;
}

// ---- seeds ---------------------------------------------------------------------------

int nk_xss_pln_extrema(NK_SURFACE* C, NK_SURFACE* E, const double* P, const double* N, double* u,
                       double* v, double* up, double* vp, int* err)
{
    // Seed 0 is the pair of patch centres, so the result is at least 1 unless an error is
    // reported. Further seeds come from interior control points of C that are local extremes of
    // height over the plane of E.
    double c[2], ce[2];
    centre(C, c);
    centre(E, ce);
    u[0] = c[0];
    v[0] = c[1];
    up[0] = ce[0];
    vp[0] = ce[1];
    int n = 1;
    const double e = 0.01 * KDIST;
    if (C->mu <= 1 || !C->node0)
        return 1;
    double dom[4];
    nk_domain(C, dom);
    const int kE = nk_srf_ana_kind(E);
    // Signed height of a control point over the plane through P with normal N. N must have unit
    // length, since the foot point R below is found by stepping back hq * N.
    auto h = [&](const NK_SNODE* q) {
        double X[3];
        cp_point(C, q, X);
        return nk_v_difdot(X, P, N, 3);
    };
    NK_SNODE* row = C->node0;
    for (int j = 0; j <= C->mv && row; ++j, row = row->vnext) {
        NK_SNODE* q = row;
        for (int i = 0; i <= C->mu && q; ++i, q = q->unext) {
            // Border points lack a full set of neighbours. With mu = mv = 3 the indices 1 and 2
            // remain in each direction, which leaves four candidates.
            if (i < 1 || i > C->mu - 1 || j < 1 || j > C->mv - 1 || n >= NSEED)
                continue;
            const NK_SNODE* nb[4] = {q->uprev, q->unext, q->vprev, q->vnext};
            bool lo = true, hi = true;
            const double hq = h(q);
            for (const NK_SNODE* m : nb) {
                if (!m || !m->Pw) {
                    lo = hi = false;
                    break;
                }
                // The slack e lets ties pass: where a neighbour has exactly the same height, both
                // tests hold, so points on a level part of the net are seeds as well.
                const double hm = h(m);
                lo = lo && hq < hm + e;
                hi = hi && hq > hm - e;
            }
            if (!lo && !hi)
                continue;
            // A starting guess spread by control point index: for mu = 3 on the range 0 to 1, i =
            // 1 starts at 0.25 and i = 2 at 0.5. The iteration below refines it.
            double X[3], uv[2] = {dom[0] + (dom[2] - dom[0]) * i / (C->mu + 1),
                                  dom[1] + (dom[3] - dom[1]) * j / (C->mv + 1)};
            cp_point(C, q, X);
            double S[3], Su[3], Sv[3], Nn[3];
            NK_SRFD rec;
            nk_srfd_bind(C, uv, S, Su, Sv, Nn, nullptr, nullptr, &rec);
            // A control point need not lie on the patch, so it is carried along N onto C. If that
            // line iteration fails, the candidate is dropped.
            if (nk_ray_srf_iter(&rec, X, N, e) <= 0)
                continue;
            u[n] = uv[0];
            v[n] = uv[1];
            double R[3], pu = ce[0], pv = ce[1];
            for (int k = 0; k < 3; ++k)
                R[k] = X[k] - hq * N[k];
            int found = 0;
            if (kE == 1) {
                found = nk_pt_on_pln(E, R, &pu, &pv, e, err);
                if (*err)
                    return 0;
            } else {
                found = nk_pt_on_plnquad(E, R, &pu, &pv, e) != 0;
            }
            // If no parameters are found for the foot point on E, the centre of E takes their
            // place, whatever the search left in pu and pv.
            up[n] = found ? pu : ce[0];
            vp[n] = found ? pv : ce[1];
            ++n;
        }
    }
    return n;
}

// Fills parallel arrays in which entry k of uA, vA, uB and vB forms one seed. Without a planar
// patch, or when the plane's normal fails, only the centre pair is given.
int nk_xss_pln_seeds(NK_SURFACE* patchA, NK_SURFACE* patchB, double* uA, double* vA, double* uB,
                     double* vB, int* err)
{
    double ca[2], cb[2];
    centre(patchA, ca);
    centre(patchB, cb);
    uA[0] = ca[0];
    vA[0] = ca[1];
    uB[0] = cb[0];
    vB[0] = cb[1];
    auto plane = [](NK_SURFACE* s) {
        const int k = nk_srf_ana_kind(s);
        return k == 1 || k == 21;
    };
    const bool pA = plane(patchA), pB = plane(patchB);
    if (!pA && !pB)
        return 1;
    // When both patches are planar, A serves as the plane and the control net of B is searched.
    NK_SURFACE* E = pA ? patchA : patchB;
    NK_SURFACE* C = pA ? patchB : patchA;
    double uvE[2], P[3], N[3];
    centre(E, uvE);
    if (nk_srf_pt_norm(uvE[0], uvE[1], E, P, N) != 0)
        return 1;
    // The arrays are swapped along with the roles, so A's parameters end up in uA and vA whichever
    // patch is the plane.
    const int n = pA ? nk_xss_pln_extrema(C, E, P, N, uB, vB, uA, vA, err)
                     : nk_xss_pln_extrema(C, E, P, N, uA, vA, uB, vB, err);
    return *err ? 0 : n;
}

// Returns -1 on error, 1 when parallel normals cannot be ruled out and 0 when they can. Missing
// boxes give 1, since nothing can then be excluded.
int nk_xss_cnorm_possible(NK_XSS_PATCH* cacheA, NK_XSS_PATCH* cacheB, int* err)
{
    NK_SBX* a = nk_xss_patch_bip(cacheA, err);
    if (*err)
        return -1;
    NK_SBX* b = nk_xss_patch_bip(cacheB, err);
    if (*err)
        return -1;
    if (!a || !b || !a->obox || !b->obox)
        return 1;
    const double kA = a->obox[15], kB = b->obox[15];
    const double c = nk_v_dot(a->obox + 9, b->obox + 9, 3);
    // With c = 0 the sum kA + kB must reach 0.5; the nearer c comes to 1 or -1, the less is
    // needed.
    return 2.0 * (kA + kB) + c * c >= 1.0 ? 1 : 0;
}

// ---- contacts --------------------------------------------------------------------------

int nk_xss_cnorm_pt(NK_SURFACE* patchA, NK_SURFACE* patchB, const double* uvA, const double* uvB,
                    NK_XSS_CELL** cells, int* tagc)
{
    // Works on copies, because the cell is built from both the refined parameters and the original
    // seed.
    double a[2] = {uvA[0], uvA[1]}, b[2] = {uvB[0], uvB[1]};
    // The iteration's result code is not consulted; the tests on normals and gap below decide
    // whether the end point is a contact.
    nk_xss_crit_iter(patchA, a, patchB, b, 0.01 * KDIST, 1e-10, 100);
    double PA[3], NA[3], PB[3], NB[3];
    if (nk_srf_pt_norm(a[0], a[1], patchA, PA, NA) != 0 ||
        nk_srf_pt_norm(b[0], b[1], patchB, PB, NB) != 0)
        return 0;
    // Allows an angle of about 1.7e-5 radians between the normals. The absolute value below
    // accepts opposed normals as well.
    const double c = 1.0 - 0.01 * std::ldexp(1.0, -26);
    if (!(std::fabs(nk_v_dot(NA, NB, 3)) >= c))
        return 0;
    double D[3];
    nk_v_sub(PA, PB, D, 3);
    const double d = nk_v_len(D, 3), m = nk_v_dot(D, NA, 3);
    // A gap of at most 1e-8 has no dependable direction and passes as a touch. A longer one must
    // run along NA: for d = 2 a tilt of 0.01 radians gives |m| of about 1.9999, which is rejected.
    if (d > 0.01 * KDIST && std::fabs(m) < c * d)
        return 0;
    NK_XSS_CELL* cell = nullptr;
    if (!nk_xss_bld_cell(&cell, 0, *tagc + 1, PA, PB, NA, NB, a, b, uvA, uvB))
        return 0;
    // The cell is not in the ring yet, so a duplicate has to be freed here. The tag counter rises
    // only after this test, so duplicates use up no tags.
    if (nk_xss_cell_known(cell, *cells, KDIST)) {
        nk_xss_free_cells(&cell);
        return 0;
    }
    ++*tagc;
    nk_ring_join(cells, cell);
    return 1;
}

// Turns a side crossing into a seed: the patch owning the side gets its parameters from the
// position t along it, the other patch takes the stored uv.
void nk_xss_csxd_uv2(NK_SNODE* snodeA, NK_SNODE* snodeB, int onB, int side, const NK_CSXD* csxd,
                     double* uvA, double* uvB)
{
    double* own = onB ? uvB : uvA;
    double* oth = onB ? uvA : uvB;
    nk_xss_side_uv(onB ? snodeB : snodeA, side, csxd->t, own);
    oth[0] = csxd->uv[0];
    oth[1] = csxd->uv[1];
}

// Finds the crossings of one side of a leaf with the other patch's span. A null result means that
// no matching pair or neighbour exists, or that the side has no crossings.
NK_CSXD* nk_xss_side_csxds(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, int onB, int side,
                           NK_XSS_TNODE* leaf)
{
    if (!leaf || !spair || !spair->row)
        return nullptr;
    NK_SURFACE* S = onB ? work->srfB : work->srfA;
    NK_SNODE* other = onB ? spair->row->snodeA : spair->snodeB;
    NK_XSS_TNODE* tree = onB ? work->treeB : work->treeA;
    if (!leaf->own[side]) {
        // The side belongs to the leaf across it.
        NK_SNODE* nb = nullptr;
        int nside = 0;
        if (!nk_xss_span_across(S, leaf->snode, side, &nb, &nside) || !nb)
            return nullptr;
        NK_XSS_TNODE* l2 = nk_xss_tree_leaf(tree, nb, nullptr);
        if (!l2 || !l2->own[nside])
            return nullptr;
        // Leaf and side change together, since sidex is indexed by the side number as the owning
        // leaf counts it.
        leaf = l2;
        side = nside;
    }
    for (NK_XSS_PAIR* e = leaf->pairs; e; e = e->next)
        if (e->other && e->other->snode == other)
            return e->sidex[side];
    return nullptr;
}

// Tries each crossing in the ring as a seed and counts only those that gave a new contact.
int nk_xss_cnorm_side(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_SNODE* snodeA, NK_SNODE* snodeB,
                      NK_CSXD* csxd0, int onB, int side, NK_XSS_CELL** cells, int* tagc)
{
    int n = 0;
    nk_rec_ring_each(csxd0, [&](NK_CSXD* c) {
        double uvA[2], uvB[2];
        nk_xss_csxd_uv2(snodeA, snodeB, onB, side, c, uvA, uvB);
        n += nk_xss_cnorm_pt(patchA, patchB, uvA, uvB, cells, tagc);
    });
    return n;
}

// Returns the number of new contacts and hands their ring over in *cells. Cells found from side
// crossings stay in that ring even when a later seeding error makes the result 0, so the caller
// has to release them in that case too.
int nk_xss_cnorm_pair(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, NK_XSS_CELL** cells, int* tagc,
                      int* err)
{
    *cells = nullptr;
    if (!work || !spair || !spair->row)
        return 0;
    NK_SNODE* snA = spair->row->snodeA;
    NK_SNODE* snB = spair->snodeB;
    NK_XSS_TNODE* leafA = nk_xss_tree_leaf(work->treeA, snA, nullptr);
    NK_XSS_TNODE* leafB = nk_xss_tree_leaf(work->treeB, snB, nullptr);
    if (!leafA || !leafB || !leafA->patch || !leafB->patch)
        return 0;
    if (nk_xss_cnorm_possible(leafA->patch, leafB->patch, err) < 0 || *err)
        return 0;
    NK_SURFACE* pA = nk_xss_patch_bez(leafA->patch);
    NK_SURFACE* pB = nk_xss_patch_bez(leafB->patch);
    if (!pA || !pB)
        return 0;
    int n = 0;
    // Covers both directions, the four sides of A against B and the four of B against A.
    for (int onB = 0; onB < 2; ++onB)
        for (int i = 0; i < 4; ++i) {
            NK_CSXD* ring = nk_xss_side_csxds(work, spair, onB, i, onB ? leafB : leafA);
            if (ring)
                n += nk_xss_cnorm_side(pA, pB, snA, snB, ring, onB, i, cells, tagc);
        }
    // Only the seeds written are read: the 32 KB are not cleared for every pair.
    std::unique_ptr<double[]> s(new double[4 * NSEED]);
    double* uA = s.get();
    double* vA = uA + NSEED;
    double* uB = vA + NSEED;
    double* vB = uB + NSEED;
    const int ns = nk_xss_pln_seeds(pA, pB, uA, vA, uB, vB, err);
    if (*err)
        return 0;
    // Several seeds may run to the same contact; nk_xss_cnorm_pt adds it once, so n can be smaller
    // than the number of seeds.
    for (int k = 0; k < ns; ++k) {
        const double a[2] = {uA[k], vA[k]}, b[2] = {uB[k], vB[k]};
        n += nk_xss_cnorm_pt(pA, pB, a, b, cells, tagc);
    }
    return n;
}

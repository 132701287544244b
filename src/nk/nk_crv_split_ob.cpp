// nk_crv_split_ob: the pieces of a curve between the points where it meets
// another object. Overlaps count through their end points only.
// nk_crv_extrude_sheet: a curve swept along a direction into a cutting sheet.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/intersect/nk_pcrv.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Cuts curves where they meet another object, and sweeps a curve into a sheet that can serve as a
// cutter. For a cut, the driver for the cutter's kind gives meeting points, these become
// parameters on the curve, and neighbouring parameters bound the pieces. nk_crvs_split_ob runs
// this over a list of curves and gathers copies of the pieces in one list. The output pointers are
// cleared first, and lists handed back belong to the caller.
typedef int (*XobFn)(void*, void*, int*, double**, void**);

// The points where crv meets the cutter through the pair's driver, appended
// to pts; the driver's code. Overlap curves are dropped.
int meet(XobFn fn, void* crv, void* cutter, std::vector<double>* pts)
{
    int n = 0;
    double* p = nullptr;
    void* c = nullptr;
    const int rc = fn(crv, cutter, &n, &p, &c);
    // The driver gives n points as 3n doubles in a row, so two points add six values. Points are
    // taken only when it reports success, but both of its buffers are released either way.
    if (rc == 0 && p && n > 0)
        pts->insert(pts->end(), p, p + 3 * (size_t)n);
    nk_free(&c);
    nk_mem_free((void**)&p, (size_t)(n > 0 ? n : 0) * 3 * sizeof(double));
    return rc;
}
}  // namespace

int nk_crv_split_ob(void* crv, void* cutter, NK_LIST** list)
{
    if (!list)
        return -1;
    *list = nullptr;
    if (!crv || !cutter)
        return -2;
    const int rec = nk_ob_rec(crv);
    if (rec != NK_CURVE_ID && rec != NK_SPLINE_ID)
        return -3;
    std::vector<double> pts;
    int rc = 0;
    switch (nk_ob_rec(cutter)) {
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_TEDGE_ID:
        rc = meet(nk_xob_crv_crv, crv, cutter, &pts);
        break;
    case NK_CRVS_LIST_ID: {
        // Every member in order; the last member's code counts.
        const int count = nk_count(cutter);
        // Stands as the result if the list has no members.
        rc = -5;
        for (int i = 0; i < count; ++i)
            rc = meet(nk_xob_crv_crv, crv, nk_child(cutter, i), &pts);
        break;
    }
    case NK_SURFACE_ID:
        rc = meet(nk_xob_crv_srf, crv, cutter, &pts);
        break;
    case NK_FACE_ID:
        rc = meet(nk_xob_crv_face, crv, cutter, &pts);
        break;
    case NK_SHELL_ID:
        rc = meet(nk_xob_crv_sh, crv, cutter, &pts);
        break;
    default:
        return -4;
    }
    // A cutter that does not meet the curve is a failure, not a single uncut piece.
    if (rc != 0 || pts.empty())
        return -5;
    NK_CURVE* work = nullptr;  // a spline is cut as a curve of one spline
    double dom[2];
    if (nk_ob_to_crv(crv, &work) != 0 || !work || nk_domain(work, dom) != 0) {
        nk_free_crv(&work);
        return -5;
    }
    // A point whose nearest curve point cannot be found is left out.
    std::vector<double> ts{dom[0], dom[1]};
    for (size_t i = 0; i + 2 < pts.size(); i += 3) {
        double t = 0;
        if (nk_ob_near_pt(work, &pts[i], &t) == 0)
            ts.push_back(t);
    }
    // Sorting brings the hits into curve order between the two domain ends. With a domain 0 to 10
    // and hits at 7, 3 and 3, ts becomes 0, 3, 3, 7, 10, and the pieces are 0 to 3, 3 to 7 and 7
    // to 10.
    std::sort(ts.begin(), ts.end());
    NK_LIST* out = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!out) {
        nk_free_crv(&work);
        return -5;
    }
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        NK_CURVE* piece = nullptr;
        // Equal neighbours must be skipped before the call: for equal parameters nk_crv_subcrv
        // falls back on its two points, which are null here. A piece that cannot be made is left
        // out and the rest still go into the list.
        if (!(ts[i] < ts[i + 1]) || nk_crv_subcrv(work, nullptr, nullptr, ts[i], ts[i + 1], &piece) != 0 ||
            !piece)
            continue;
        void* ob = piece;
        if (nk_api_check_out(&ob) == 0 && ob)
            nk_list_add(out, ob, 1);
    }
    nk_free_crv(&work);
    *list = out;
    return 0;
}

// The sign of d counts for the sweep, while its size alone decides whether it is long enough. The
// length of D does not matter, since it is scaled to a unit vector; a zero or non-finite one gives
// -3.
int nk_crv_extrude_sheet(void* ob, const double* D, double d, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!ob || !D)
        return -2;
    const int rec = nk_ob_rec(ob);
    if ((rec == NK_CURVE_ID && ((NK_CURVE*)ob)->dim != 3) || (rec == NK_SPLINE_ID && ((NK_SPLINE*)ob)->dim != 3))
        return -2;
    double U[3] = {D[0], D[1], D[2]};
    const double ad = std::fabs(d);
    const double n = std::sqrt(U[0] * U[0] + U[1] * U[1] + U[2] * U[2]);
    if (!(ad > nk_tol.dist) || !(n > 0) || !std::isfinite(n) || !std::isfinite(ad))
        return -3;
    for (double& c : U)
        c /= n;
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(ob, &bs) != 0 || !bs)
        return -4;
    if (bs->dim != 3) {
        nk_bs_free(&bs);
        return -2;
    }
    double dtol = 0.01;
    nk_get_dist_tol(&dtol);
    // The length is at least ten times the distance tolerance. With a tolerance of 0.01, d = 0.03
    // gives 0.1 and d = 2 gives 2.
    const double len = std::fmax(10 * dtol, ad);
    nk_bs_improve(bs, 1, 1, 1, 1e-6);
    NK_SURFACE* srf = nk_srf_extrude(bs, U, d, 0.0, len);
    nk_bs_free(&bs);
    if (!srf)
        return -5;
    void* res = srf;
    if (nk_q_g1(srf) != 1) {  // kinks across break lines: a one-face shell
        res = nk_srf_to_sh(&srf);
        if (!res) {
            nk_free((void**)&srf);
            return -5;
        }
    }
    *out = res;
    return nk_api_check_out(out);
}

int nk_crvs_split_ob(NK_CRVS_LIST* crvs, void* cutter, NK_LIST** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!crvs || !cutter)
        return -2;
    if (nk_ob_rec(crvs) != NK_CRVS_LIST_ID)
        return -3;
    *out = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!*out)
        return -2;
    const int count = nk_count(crvs);
    for (int i = 0; i < count; ++i) {
        NK_LIST* pieces = nullptr;
        // A curve that the cutter misses, or that fails otherwise, adds nothing and is not kept
        // whole. The result can therefore be 0 with an empty list.
        if (nk_crv_split_ob(nk_child(crvs, i), cutter, &pieces) != 0 || !pieces) {
            nk_free((void**)&pieces);
            continue;
        }
        const int n = nk_count(pieces);
        for (int k = 0; k < n; ++k) {
            // The pieces are copied because their list is freed right after the loop.
            void* cp = nk_copy(nk_list_next(pieces));
            if (cp)
                nk_list_add(*out, cp, 1);
        }
        nk_free((void**)&pieces);
    }
    return 0;
}

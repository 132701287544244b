// nk_crv_split_ob: the pieces of a curve between the points where it meets
// another object. Overlaps count through their end points only.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "src/zk_print.h"

#include <algorithm>
#include <vector>

// Appends the crv-side points of the intersections of crv with a curve-like
// cutter: 0, or -5 when the intersection failed.
static int crv_crv_points(NK_CURVE* crv, void* cutter, std::vector<double>* pts)
{
    NK_CURVE* cc = nullptr;
    if (nk_ob_to_crv(cutter, &cc) != 0 || !cc)
        return -5;
    double tol = 0.001;
    nk_get_isect_tol(&tol);
    // The records found here are read for their position on crv only; nk_crv_split_ob looks up the
    // parameters later. tol is 0.001 unless nk_get_isect_tol replaces it.
    NK_XCC_HEADER* x = nk_bld_xcc_header(crv, cc, tol, nullptr);
    int rc = -5;
    if (x) {
        int err = 0;
        nk_xcc_eps(x, &err);
        if (err == 0) {
            rc = 0;
            NK_CCXD* r = x->ccxd0;
            // The records form a ring, so the walk ends on coming back to ccxd0; the null test and
            // the count keep a broken ring from looping forever. A clean run without hits still
            // gives 0 and adds nothing to pts.
            for (int i = 0; r && i < 1000000; ++i) {
                pts->insert(pts->end(), r->A, r->A + 3);
                r = r->next;
                if (r == x->ccxd0)
                    break;
            }
        }
        nk_free_xcc_header(&x);
    }
    nk_free_crv(&cc);
    return rc;
}

// Returns 0 with the pieces in *list, -1 without list, -2 without an object, -3 when crv is not a
// usable curve or spline, -4 for a cutter type not handled, and -5 when there is nothing to split
// by or a later step fails. *list stays null on each failure.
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
    NK_CURVE* work = nullptr;
    // Everything below works on this curve, and each later exit has to free it.
    if (nk_ob_to_crv(crv, &work) != 0 || !work)
        return -3;
    std::vector<double> pts;
    int rc = 0;
    switch (nk_ob_rec(cutter)) {
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_TEDGE_ID:
        rc = crv_crv_points(work, cutter, &pts);
        break;
    case NK_CRVS_LIST_ID: {
        NK_CRVS_LIST* cl = (NK_CRVS_LIST*)cutter;
        NK_CRVS* c = cl->crvs0;
        for (int i = 0; c && i < cl->n; ++i) {
            if (c->crv)
                rc = crv_crv_points(work, c->crv, &pts);
            c = c->next;
            if (c == cl->crvs0)
                break;
        }
        break;
    }
    case NK_SURFACE_ID:
    case NK_FACE_ID:
    case NK_SHELL_ID:
        ZK_PENDING("curve intersection with surfaces, faces and shells");
        rc = -5;
        break;
    default:
        nk_free_crv(&work);
        return -4;
    }
    // A cutter that misses the curve ends here too, with the same -5 as a failed intersection.
    if (rc != 0 || pts.empty()) {
        nk_free_crv(&work);
        return -5;
    }
    double dom[2];
    if (nk_crv_domain(work, dom) != 0) {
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
    // Hits come in the cutter's order, so sorting is what makes neighbours bound a piece. Domain
    // [0, 1] with hits 0.7, 0.3, 0.3 gives 0, 0.3, 0.3, 0.7, 1 and so the pieces [0, 0.3], [0.3,
    // 0.7] and [0.7, 1].
    std::sort(ts.begin(), ts.end());
    NK_LIST* out = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!out) {
        nk_free_crv(&work);
        return -5;
    }
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        NK_CURVE* piece = nullptr;
        // The strict comparison drops the empty piece between equal parameters, as from a hit
        // reported twice or one at an end of the domain.
        if (ts[i] < ts[i + 1] && nk_crv_subcrv(work, nullptr, nullptr, ts[i], ts[i + 1], &piece) == 0)
            nk_list_add(out, piece, 1);
    }
    nk_free_crv(&work);
    *list = out;
    return 0;
}

// HR_NK_interp: points to an interpolating curve, through the kernel's
// cubic approximation and back into a toolkit record.
#include "src/nk/HR_NK_int.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The filled record moved into a new heap record.
static int hand_out(const HR_Nurb& rec, HR_Nurb** nurb)
{
    HR_Nurb* out = (HR_Nurb*)std::malloc(sizeof(HR_Nurb));
    // The record's arrays belong to this function from the call on: they pass to the new record,
    // or are freed here when it cannot be allocated, so callers just return its result.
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
    // Cleared before the other checks, so that every later failure leaves the caller with null.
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
        // Written as a negation so that a NaN distance is refused along with coincident points.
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
        // The knots run from 0 to the segment's length: (0,0) to (3,4) gives 0 and 5, so the
        // parameter measures distance along the line.
        rec.knot[0] = 0.0;
        rec.knot[1] = d;
        return hand_out(rec, nurb_addr);
    }
    NK_CP_LIST* cpl = nullptr;
    if (nk_pts_to_cpl(dim, point_count, points, &cpl) != 0)
        return -1;
    // A closed curve gets a copy of its first point at the end of the list, so 4 points become 5;
    // the count is raised by hand to match.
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
    // An end tangent sends even closed input to the open fit, which takes tangents; the periodic
    // one has no place for them.
    if (!is_closed || end_tangent)
        bs = nk_bs_cub_approx(cpl, tolerance, start_tangent ? T0.data() : nullptr,
                              start_tangent ? 2 : 1, end_tangent ? T1.data() : nullptr,
                              end_tangent ? 2 : 1, mode, &err);
    else
        bs = nk_bs_cub_approx_per(cpl, tolerance, mode, &err);
    // Freed before the result is tested, so a failed fit releases the list too.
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

// nk_lines: the construction interface's straight curves: a line spline
// between two points and a polyline curve through a list of points.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

int nk_line(const double* P0, const double* P1, NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!P0 || !P1)
        return -2;
    *bs = nk_bs_line(P0, P1, 3);
    if (!*bs)
        return -3;
    return nk_api_check_out((void**)bs);
}

int nk_polyline(int n, const double* pts, NK_CURVE** crv)
{
    if (!crv)
        return -1;
    *crv = nullptr;
    if (!pts || n <= 0)
        return -2;
    NK_CP_LIST* cpl = nk_bld_cp_list(nullptr, nullptr, 0, 3);
    if (!cpl)
        return -3;
    for (int i = 0; i < n; ++i)
        nk_cp_list_add(cpl, pts + 3 * i, 3);
    if (cpl->n != n) {
        nk_free_cp_list(&cpl);
        return -3;
    }
    // Picked points often repeat; a zero-length segment would have no knot span.
    nk_cpl_rem_dup(cpl);
    if (cpl->n < 2) {
        nk_free_cp_list(&cpl);
        return -4;
    }
    *crv = nk_crv_polyline(cpl);
    nk_free_cp_list(&cpl);
    if (!*crv)
        return -5;
    return nk_api_check_out((void**)crv);
}

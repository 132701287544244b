// nk_crv_split: a curve divided at a parameter or at the point nearest a
// given point.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

int nk_crv_split_pt(void* crv, const double* P, const double* t, void** list)
{
    if (!list)
        return -1;
    *list = nullptr;
    if (!crv)
        return -2;
    if (nk_ob_rec(crv) != NK_CURVE_ID)
        return -3;
    NK_CURVE* c = (NK_CURVE*)crv;
    double at = 0.0;
    if (t) {
        at = *t;
    } else {
        int err = 0;
        if (!P || !nk_crv_near_pt(c, P, &at, &err) || err)
            return -4;
    }
    double dom[2];
    if (nk_crv_domain(c, dom) != 0 || !(dom[0] < at && at < dom[1]))
        return -5;
    NK_CURVE* work = nullptr;
    if (nk_ob_to_crv(c, &work) != 0 || !work)
        return -6;
    NK_CURVE* before = nk_crv_split_at(work, at);
    if (before == work)
        before = nullptr;
    NK_LIST* out = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!out) {
        nk_free_crv(&before);
        nk_free_crv(&work);
        return -6;
    }
    if (before)
        nk_list_add(out, before, 1);
    nk_list_add(out, work, 1);
    *list = out;
    return nk_api_check_out(list);
}

// nk_crv_sub: the piece of a curve between two parameters (or the curve
// points nearest two points), a knot inserted at a parameter, and the
// mirrored copy of an object.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

#include <utility>

int nk_crv_subcrv(void* crv, const double* P0, const double* P1, double t0, double t1,
                  NK_CURVE** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!crv)
        return -2;
    NK_CURVE* c = nullptr;
    if (nk_ob_to_crv(crv, &c) != 0 || !c)
        return -3;
    if (t0 == t1) {
        if (!P0 || !P1) {
            nk_free_crv(&c);
            return -4;
        }
        int err = 0;
        if (!nk_crv_near_pt(c, P0, &t0, &err) || !nk_crv_near_pt(c, P1, &t1, &err) ||
            t0 == t1) {
            nk_free_crv(&c);
            return -5;
        }
    }
    // An open curve has one piece between two parameters; a closed one keeps
    // the order, so t1 < t0 runs across its seam.
    if (!nk_q_crv_closed(c) && t1 < t0)
        std::swap(t0, t1);
    double dom[2];
    if (nk_crv_domain(c, dom) != 0 || !(t0 >= dom[0] && t0 <= dom[1]) ||
        !(t1 >= dom[0] && t1 <= dom[1])) {
        nk_free_crv(&c);
        return -6;
    }
    NK_CURVE* before = nk_crv_split_at(c, t0);  // ts..t0; c keeps t0..te
    NK_CURVE* piece = nullptr;
    if (t1 > t0) {
        if (before != c) {
            NK_CURVE* mid = nk_crv_split_at(c, t1);
            if (mid == c) {
                piece = c;
                c = nullptr;
            } else {
                piece = mid;
            }
        }
    } else {
        // t0..te followed by ts..t1.
        NK_CURVE* tail = nullptr;
        NK_CURVE* head = nullptr;
        if (before == c) {  // t0 at the end: the whole curve is still in c
            before = nullptr;
            head = nk_crv_split_at(c, t1);
        } else {
            tail = c;
            c = nullptr;
            if (before)
                head = nk_crv_split_at(before, t1);
        }
        if (head == c || head == before)
            head = nullptr;
        piece = tail ? nk_crv_append(tail, head) : head;
        if (tail && head)
            nk_free_crv(&head);
    }
    if (before && before != c)
        nk_free_crv(&before);
    if (c)
        nk_free_crv(&c);
    if (!piece)
        return -7;
    nk_set_crv_form(piece);
    *out = piece;
    return nk_api_check_out((void**)out);
}

int nk_crv_add_kn(void** crv, double t)
{
    if (!crv || !*crv)
        return -1;
    NK_SPLINE* bs = nullptr;
    switch (nk_ob_rec(*crv)) {
    case NK_SPLINE_ID:
        bs = (NK_SPLINE*)*crv;
        break;
    case NK_CURVE_ID: {
        NK_CURVE* c = (NK_CURVE*)*crv;
        if (!nk_crv_find_bs(t, c) || !c->bs)
            return -3;
        bs = c->bs;
        break;
    }
    default:
        return -2;
    }
    if (nk_bs_kn_ins_tol(t, 1, bs, 1e-10) < 1)
        return -4;
    nk_ob_rebox(*crv);
    return 0;
}

int nk_ob_mirror(void* ob, const double* P, const double* N, void** out)
{
    if (!out)
        return -1;
    const bool in_place = *out == ob && ob;
    if (!in_place)
        *out = nullptr;
    if (!ob || !P || !N)
        return -2;
    void* target = in_place ? ob : nk_copy(ob);
    if (!target)
        return -3;
    if (nk_mirror(target, P, N) != 0) {
        if (!in_place)
            nk_free(&target);
        return -3;
    }
    if (in_place)
        return 0;
    *out = target;
    return nk_api_check_out(out);
}

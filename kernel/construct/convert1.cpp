// convert1: any curve-like object as one new curve, for the operations
// that need a single curve: splines, curves, trimmed edges, loops, and
// lists of curves joined end to end.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/construct/nk_ob_convert.h"
#include "kernel/objects/nk_api.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_te_misc.h"

#include <vector>

// Ends of a chained list must coincide to this squared distance.
static const double join_eps2 = 1e-12;

static NK_CURVE* te_curve(NK_TEDGE* te)
{
    NK_CURVE* edge = nk_te_edge(te);
    if (!edge)
        return nullptr;
    NK_CURVE* c = nk_crv_copy(edge, nullptr);
    if (c && te->revedge)
        nk_crv_rev(c);
    return c;
}

// The loop's edges in loop order; seams, slits and singular tedges (twins
// inside the same loop, or no edge at all) add nothing to its outline.
static int bnd_curve(NK_BOUNDARY* bnd, NK_CURVE** out)
{
    NK_CURVE* a = nullptr;
    for (NK_TEDGE* te = bnd->te0; te;) {
        const bool taken = te->twin ? te->twin->owner != bnd : te->edge != nullptr;
        if (taken) {
            NK_CURVE* b = te_curve(te);
            if (!b) {
                nk_free((void**)&a);
                return -5;
            }
            if (!a) {
                a = b;
            } else {
                nk_crv_append(a, b);
                nk_free((void**)&b);
            }
        }
        te = te->next;
        if (te == bnd->te0)
            break;
    }
    if (!a)
        return -3;
    *out = a;
    return 0;
}

static void ends(NK_CURVE* c, double* S, double* E)
{
    double dom[2] = {0, 0};
    nk_domain(c, dom);
    nk_eval1_0(dom[0], c, S);
    nk_eval1_0(dom[1], c, E);
}

static double dist2(const double* P, const double* Q, int dim)
{
    double s = 0;
    for (int i = 0; i < dim; ++i)
        s += (P[i] - Q[i]) * (P[i] - Q[i]);
    return s;
}

// Members joined in order, each turned so that it continues the chain.
static int list_curve(void* list, NK_CURVE** out)
{
    const int n = nk_count(list);
    if (n < 1)
        return -3;
    NK_CURVE* a = nullptr;
    if (nk_ob_to_crv(nk_child(list, 0), &a) != 0 || !a || a->dim < 2 || a->dim > 10 ||
        a->form != 0) {
        nk_free((void**)&a);
        return -3;
    }
    const int dim = a->dim;
    std::vector<double> As(dim), Ae(dim), Bs(dim), Be(dim);
    for (int i = 1; i < n; ++i) {
        NK_CURVE* b = nullptr;
        if (nk_ob_to_crv(nk_child(list, i), &b) != 0 || !b || b->dim != dim) {
            nk_free((void**)&b);
            nk_free((void**)&a);
            return -3;
        }
        ends(a, As.data(), Ae.data());
        ends(b, Bs.data(), Be.data());
        if (dist2(Ae.data(), Bs.data(), dim) <= join_eps2) {
        } else if (dist2(Ae.data(), Be.data(), dim) <= join_eps2) {
            nk_crv_rev(b);
        } else if (dist2(As.data(), Bs.data(), dim) <= join_eps2) {
            nk_crv_rev(a);
        } else if (dist2(As.data(), Be.data(), dim) <= join_eps2) {
            nk_crv_rev(a);
            nk_crv_rev(b);
        } else {
            nk_free((void**)&b);
            nk_free((void**)&a);
            return -3;
        }
        nk_crv_append(a, b);
        nk_free((void**)&b);
    }
    *out = a;
    return 0;
}

int nk_ob_to_crv(void* ob, NK_CURVE** crv)
{
    if (!crv)
        return -1;
    *crv = nullptr;
    if (!ob)
        return -2;
    NK_CURVE* c = nullptr;
    int rc = 0;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID: {
        NK_SPLINE* bs = nk_bs_copy((NK_SPLINE*)ob, nullptr, nullptr);
        c = bs ? nk_bs_to_crv(bs) : nullptr;
        if (bs && !c)
            nk_bs_free(&bs);
        break;
    }
    case NK_CURVE_ID:
        c = nk_crv_copy((NK_CURVE*)ob, nullptr);
        break;
    case NK_TEDGE_ID:
        c = te_curve((NK_TEDGE*)ob);
        break;
    case NK_BOUNDARY_ID:
        rc = bnd_curve((NK_BOUNDARY*)ob, &c);
        break;
    case NK_LIST_ID:
    case NK_CRVS_LIST_ID:
        rc = list_curve(ob, &c);
        break;
    default:
        return -3;
    }
    if (rc != 0)
        return rc;
    if (!c)
        return -3;
    c->form = 0;
    if (nk_set_crv_form(c) == -1) {
        nk_free((void**)&c);
        return -9;
    }
    nk_ob_rebox(c);
    nk_crv_split_kinks(c);
    c->bs = c->bs0;
    *crv = c;
    return nk_api_check_out((void**)crv);
}

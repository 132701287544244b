// nk_q_crv: queries on splines and curves before construction: Bezier form
// of a one-span spline and the closure form a curve has by its geometry.
#include "kernel/nk_o_int.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

// Splines are judged here by their nodes and knot cells, and curves in general by evaluating their
// ends. nk_q_bs_bez needs a single span; a Bezier type then settles it, a power type rules it out,
// and otherwise both end knots must have multiplicity m or more. nk_q_crv_form answers 2 for a
// periodic spline, 1 for a curve whose ends meet and 0 for the rest, failures included. It tries
// the periodic test first, since a periodic spline's ends meet too.
int nk_q_bs_bez(NK_SPLINE* bs)
{
    if (!bs || bs->n != 1 || !bs->node0 || !bs->noden)
        return 0;
    if (bs->ctype == NK_POWER || bs->ctype == NK_POWER01)
        return 0;
    if (bs->ctype == NK_BEZIER || bs->ctype == NK_BEZIER01)
        return 1;
    return nk_node_run_length(bs->node0) >= bs->m && nk_node_run_length(bs->noden) >= bs->m ? 1 : 0;
}

int nk_bs_q_clamped(const NK_SPLINE* bs, int end)
{
    if (!bs || !bs->node0 || !bs->noden)
        return 0;
    const NK_NODE* e = end ? bs->noden : bs->node0;
    const NK_NODE* p = e;
    for (int i = 0; i < bs->m - 1; ++i) {
        p = end ? p->next : p->prev;
        // The cells are compared by address: neighbours with equal knots in separate cells do not
        // count as clamped. With m = 4, three nodes beyond the end must share its cell.
        if (!p || p->t != e->t)
            return 0;
    }
    return 1;
}

static double dist2(const double* a, const double* b, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
}

// The node j steps from nd along next (j > 0) or prev (j < 0).
static NK_NODE* step(NK_NODE* nd, int j)
{
    for (; nd && j > 0; --j)
        nd = nd->next;
    for (; nd && j < 0; ++j)
        nd = nd->prev;
    return nd;
}

static bool periodic(NK_SPLINE* bs, double ktol, double dtol)
{
    // A rational spline carries its weight as one more coordinate, so in dimension 3 four numbers
    // must agree.
    const int g = bs->dim + (bs->rat ? 1 : 0);
    if (ktol < 0)
        ktol = 0;
    NK_NODE* n0 = bs->node0;
    NK_NODE* nn = bs->noden;
    if (!n0->Pw || !nn->Pw || !n0->t || !nn->t || dist2(n0->Pw, nn->Pw, g) > dtol * dtol)
        return false;
    const double t0 = *n0->t, t1 = *nn->t;
    // The m - 1 nodes past each end must repeat those inside the other end, shifted by the length
    // of the domain. On [0, 4] with j = 1, a knot 1 after the start calls for 5 past the end, and
    // 3 before the end calls for -1 ahead of the start.
    for (int j = 1; j < bs->m; ++j) {
        NK_NODE* ej = step(nn, j);
        NK_NODE* sj = step(n0, j);
        NK_NODE* bj = step(n0, -j);
        NK_NODE* ebj = step(nn, -j);
        if (!ej || !sj || !bj || !ebj || !ej->t || !sj->t || !bj->t || !ebj->t ||
            !ej->Pw || !sj->Pw)
            return false;
        if (std::fabs((*ej->t - t1) - (*sj->t - t0)) > ktol ||
            std::fabs((*bj->t - t0) - (*ebj->t - t1)) > ktol ||
            dist2(ej->Pw, sj->Pw, g) > dtol * dtol)
            return false;
    }
    return true;
}

int nk_q_crv_form(void* crv, double ktol, double dtol)
{
    const int d = nk_dim(crv);
    double dom[2];
    if (d < 1 || nk_domain(crv, dom) != 0)
        return 0;
    const int id = nk_ob_rec(crv);
    if (id == NK_SPLINE_ID) {
        NK_SPLINE* bs = (NK_SPLINE*)crv;
        // With m = 1 the periodic test would have no neighbours to look at and would rest on the
        // end points alone.
        if (bs->m > 1 && bs->node0 && bs->noden && periodic(bs, ktol, dtol))
            return 2;
    }
    // Evaluate the ends as an open curve would: a closed one wraps its end.
    int32_t* form = id == NK_SPLINE_ID  ? &((NK_SPLINE*)crv)->form
                    : id == NK_CURVE_ID ? &((NK_CURVE*)crv)->form
                                        : nullptr;
    const int saved = form ? *form : 0;
    if (form)
        *form = 0;
    std::vector<double> P(d), Q(d);
    const int ra = nk_eval1_0(dom[0], crv, P.data());
    const int rb = nk_eval1_0(dom[1], crv, Q.data());
    // Put back before the results are looked at, so a failed evaluation also leaves the curve's
    // form as it was.
    if (form)
        *form = saved;
    if (ra < 0 || rb < 0)
        return 0;
    // Squares are compared to spare a root: with dtol = 0.01, ends 0.005 apart give 0.000025
    // against 0.0001 and count as closed. Without a positive dtol, nk_q_pt_eq applies its own
    // tolerance.
    if (dtol > 0)
        return dist2(P.data(), Q.data(), d) <= dtol * dtol ? 1 : 0;
    return nk_q_pt_eq(P.data(), Q.data(), d) ? 1 : 0;
}

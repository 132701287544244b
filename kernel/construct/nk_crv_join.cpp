// nk_crv_join: two curves joined end to end into one, and a list of
// objects joined into as few as possible.
#include "kernel/construct/nk_crv_join.h"

#include "kernel/nk.h"
#include "kernel/construct/nk_ob_convert.h"
#include "kernel/objects/nk_api.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_q_tol.h"

#include <cmath>
#include <utility>
#include <vector>

// Joins curve-like objects end to end. nk_crv_join2 converts its inputs to two curves, turns them
// so that A's end meets B's start, stretches B's parameter to A's speed and moves B's splines into
// A. nk_join_crvs empties its list into a vector, merges pairs through nk_join as long as one
// joins, and returns either the single result or the refilled list. Points with a NaN or infinite
// coordinate are refused before ends are compared.
static bool finite_pt(const double* P, int dim)
{
    for (int i = 0; i < dim; ++i)
        if (!std::isfinite(P[i]))
            return false;
    return true;
}

// The join of two curve-like objects: A runs first, B follows it with its
// parameter continuing A's at A's speed at the joint. Inputs unchanged.
int nk_crv_join2(void* a, void* b, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!a || !b || a == b)
        return -2;
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    const double tol2 = itol * itol;
    NK_CURVE* A = nullptr;
    NK_CURVE* B = nullptr;
    // The flips and re-scaling below act on A and B, and each failure path has to free both.
    if (nk_ob_to_crv(a, &A) != 0 || !A || nk_ob_to_crv(b, &B) != 0 || !B) {
        nk_free_crv(&A);
        nk_free_crv(&B);
        return -4;
    }
    int rc = 0;
    const int dim = A->dim;
    double da[2], db[2];
    double A0[16], A1[16], B0[16], B1[16];
    // The dimension is tested before the evaluations because the point buffers hold 16 values.
    if (A->dim != B->dim || dim >= 17 || dim < 1) {
        rc = -5;
    } else if (nk_crv_domain(A, da) != 0 || nk_crv_domain(B, db) != 0 ||
               nk_eval1_0(da[0], A, A0) < 0 || nk_eval1_0_l(da[1], A, A1) < 0 ||
               nk_eval1_0(db[0], B, B0) < 0 || nk_eval1_0_l(db[1], B, B1) < 0 ||
               !finite_pt(A0, dim) || !finite_pt(A1, dim) || !finite_pt(B0, dim) ||
               !finite_pt(B1, dim)) {
        rc = -6;
    } else if (nk_q_pt_eq_eps2(A0, A1, tol2, dim) || nk_q_pt_eq_eps2(B0, B1, tol2, dim)) {
        // A curve whose own ends meet has no free end to join at.
        rc = -7;
    }
    if (rc == 0) {
        A->form = B->form = 0;
        // The first pair of ends that meets decides. When A's start meets B's end, both curves are
        // turned instead of swapped, so A's splines still come first.
        if (nk_q_pt_eq_eps2(A1, B0, tol2, dim)) {
        } else if (nk_q_pt_eq_eps2(A1, B1, tol2, dim)) {
            nk_crv_flip(B);
        } else if (nk_q_pt_eq_eps2(A0, B1, tol2, dim)) {
            nk_crv_flip(A);
            nk_crv_flip(B);
        } else if (nk_q_pt_eq_eps2(A0, B0, tol2, dim)) {
            nk_crv_flip(A);
        } else {
            rc = -8;
        }
    }
    if (rc == 0) {
        const double a1 = da[1], lb = db[1] - db[0];
        nk_crv_reparam(A, da[0], a1);
        nk_crv_reparam(B, a1, a1 + lb);
        double P[16], DA[16], DB[16];
        if (nk_eval1_1_l(a1, A, P, DA) < 0 || nk_eval1_1(a1, B, P, DB) < 0) {
            rc = -6;
        } else {
            // Speed falls as the parameter length grows: wa = 2, wb = 6 and lb = 1 give B the
            // length 3, and its speed becomes 6 / 3 = 2. A zero speed leaves nothing to scale by.
            const double wa = nk_v_len(DA, dim), wb = nk_v_len(DB, dim);
            if (!(wa > 0.0) || !(wb > 0.0) || !std::isfinite(wa) || !std::isfinite(wb))
                rc = -9;
            else if (wa != wb)
                nk_crv_reparam(B, a1, a1 + wb * lb / wa);
        }
    }
    if (rc != 0) {
        nk_free_crv(&A);
        nk_free_crv(&B);
        return rc;
    }
    nk_crv_append(A, B);
    // The append has moved B's splines into A, so this frees an emptied record.
    nk_free_crv(&B);
    nk_ob_rebox(A);
    nk_set_crv_form(A);
    nk_crv_merge_bs(A);
    A->bs = A->bs0;
    *out = A;
    return nk_api_check_out(out);
}

namespace {
// An object taken out of its list. owned decides whether drop frees it or merely forgets it.
struct Member {
    void* ob;
    int owned;
};
}  // namespace

static void drop(Member& m)
{
    if (m.owned && m.ob)
        nk_free(&m.ob);
    m.ob = nullptr;
}

int nk_join_crvs(void** list)
{
    if (!list || !*list)
        return -1;
    std::vector<Member> mem;
    NK_LIST* L = nullptr;
    if (nk_ob_rec(*list) == NK_LIST_ID) {
        L = (NK_LIST*)*list;
        if (L->length < 2)
            return -3;
        NK_LINK* k = L->link0;
        for (int i = 0; k && i < L->length; ++i, k = k->next)
            mem.push_back({k->ob, k->owned});
        // The members leave their links; the list gets them back at the end.
        for (k = L->link0; k; k = L->link0) {
            // With the flag cleared, deleting the link leaves the object alive; mem already holds
            // the old flag.
            k->owned = 0;
            L->link = k;
            nk_list_del(L);
        }
    } else if (nk_ob_rec(*list) == NK_CRVS_LIST_ID) {
        NK_CRVS_LIST* cl = (NK_CRVS_LIST*)*list;
        if (cl->n < 2)
            return -3;
        L = (NK_LIST*)nk_new(NK_LIST_ID);
        if (!L)
            return -3;
        NK_CRVS* c = cl->crvs0;
        for (int i = 0; c && i < cl->n; ++i) {
            if (c->crv)
                mem.push_back({c->crv, 1});
            // The curve is detached so that freeing the old list below does not take it along.
            c->crv = nullptr;
            c = c->next;
            if (c == cl->crvs0)
                break;
        }
        nk_free_crvl(&cl);
        *list = L;
    } else {
        return -2;
    }
    for (size_t i = 0; i < mem.size();) {
        bool joined = false;
        for (size_t j = i + 1; j < mem.size() && mem[i].ob; ++j) {
            void* out = nullptr;
            if (!mem[j].ob || nk_join(mem[i].ob, mem[j].ob, &out) != 0 || !out)
                continue;
            drop(mem[j]);
            drop(mem[i]);
            // j is larger than i, so erasing it first keeps i valid. The result goes to the back
            // and i stays put: if a and c of a, b, c join, the vector becomes b, ac and b is tried
            // next.
            mem.erase(mem.begin() + (long)j);
            mem.erase(mem.begin() + (long)i);
            mem.push_back({out, 1});
            joined = true;
            break;
        }
        if (!joined)
            ++i;
    }
    if (mem.empty()) {
        nk_free((void**)&L);
        *list = nullptr;
        return -4;
    }
    if (mem.size() == 1) {
        nk_free((void**)&L);
        *list = mem[0].ob;
        return nk_api_check_out(list);
    }
    for (const Member& m : mem) {
        L->link = nullptr;
        nk_list_add(L, m.ob, m.owned);
    }
    *list = L;
    return nk_api_check_out(list);
}

// nk_bnd_misc: small operations on the loops of faces.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_topo_rec.h"

#include <cmath>

// Loops of a face are walked, split, relinked and measured here through two kinds of ring: the
// tedges from te0 and the loop records themselves. While faces are rebuilt, nk_bnd_remove puts a
// record on a free list without its tedges and nk_bnd_reuse takes it off again with new ones. The
// unlinking and appending helpers keep those rings closed, and a caller's head pointer is moved
// before its record is unlinked.
void nk_bnd_side_edge(int i, NK_BOUNDARY* bnd, NK_SURFACE* srf)
{
    if (!bnd || !srf || i < 0 || i > 3)
        return;
    NK_TEDGE* te = bnd->te0;
    // Side i is the i-th tedge after te0, the order in which nk_bld_bnd_srf links the sides.
    for (int k = 0; k < i && te; ++k)
        te = te->next;
    if (!te)
        return;
    nk_free_crv(&te->edge);  // a loop built without edges has none
    te->edge = nk_srf_side_crv(srf, i);
    te->e_tol = 0.0;
    te->revedge = 0;
}

// Returns how many tedges were handed to the split, not how many pieces came out. 0 also stands
// for failure, and err is written only then, so the caller must clear it first.
int nk_bnd_make_mono(NK_BOUNDARY* bnd, int* err)
{
    if (!bnd || !bnd->te0)
        return 0;
    NK_SURFACE* srf = bnd->owner ? bnd->owner->srf : nullptr;
    int count = 0;
    NK_TEDGE* te = bnd->te0;
    do {
        // Read before the split, so the walk goes on at the old neighbour whatever the split links
        // in after te.
        NK_TEDGE* next = te->next;
        if (!te->mono) {
            int e = 0;
            nk_xss_split_bs(te, te, srf, &e);
            if (e) {
                if (err)
                    *err = e;
                return 0;
            }
            ++count;
        }
        te = next;
    } while (te && te != bnd->te0);
    // Besides the box, nk_set_bnd_box sets the owner of each tedge in the ring, which covers
    // pieces made by the split.
    if (count > 0)
        nk_set_bnd_box(bnd);
    return count;
}

// The result is the sum of the loops' split counts, not the number of tedges on the face.
int nk_face_te_count(NK_FACE* face, int* err)
{
    if (!face || !face->bnd0)
        return 0;
    int count = 0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        int e = 0;
        count += nk_bnd_make_mono(b, &e);
        if (e) {
            if (err)
                *err = e;
            return 0;
        }
        b = b->next;
    } while (b && b != face->bnd0);
    return count;
}

// ---- the free list of loop records while faces are rebuilt -----------------------

// Takes bnd out of whatever ring holds it, leaving it a ring of one.
static void bnd_unlink(NK_BOUNDARY* bnd)
{
    // Open chains are handled too: a head has no prev to update, and a tail, with a null next,
    // passes that null to its prev.
    if (bnd->next && bnd->next != bnd) {
        bnd->next->prev = bnd->prev;
        if (bnd->prev)
            bnd->prev->next = bnd->next;
    } else if (bnd->prev && bnd->prev != bnd) {
        bnd->prev->next = bnd->next;
    }
    bnd->next = bnd->prev = bnd;
}

// Appends the lone record bnd to *ring (before its head).
static void bnd_append(NK_BOUNDARY* bnd, NK_BOUNDARY** ring)
{
    NK_BOUNDARY* head = *ring;
    if (!head) {
        bnd->next = bnd->prev = bnd;
        *ring = bnd;
        return;
    }
    // The place before the head is the end of the ring: appending C to A, B gives A, B, C with A
    // still the head.
    NK_BOUNDARY* last = head->prev ? head->prev : head;
    bnd->next = head;
    bnd->prev = last;
    last->next = bnd;
    head->prev = bnd;
}

NK_BOUNDARY* nk_bnd_reuse(NK_TEDGE* te0, NK_BOUNDARY** freelist)
{
    NK_BOUNDARY* bnd = freelist ? *freelist : nullptr;
    if (!bnd)
        return nk_bld_bnd(nullptr, nullptr, nullptr, -1, te0);
    // The next record must be read before bnd_unlink, which points bnd at itself.
    NK_BOUNDARY* rest = bnd->next != bnd ? bnd->next : nullptr;
    bnd_unlink(bnd);
    *freelist = rest;
    // Only te0 is replaced: a reused record keeps its former owner, btype and box, while a newly
    // built one has no owner and btype -1.
    bnd->te0 = te0;
    return bnd;
}

void nk_bnd_move(NK_BOUNDARY* bnd, NK_BOUNDARY** ring)
{
    if (!bnd || !ring)
        return;
    // If bnd heads this ring, the head steps on first; otherwise bnd would be appended to itself
    // and the other members lost. A lone bnd leaves the ring empty and becomes its head again.
    if (*ring == bnd)
        *ring = bnd->next != bnd ? bnd->next : nullptr;
    bnd_unlink(bnd);
    bnd_append(bnd, ring);
}

// Returns the head of the ring after removal, null when bnd was its sole member. A bnd not found
// in the ring leaves both ring and free list untouched.
NK_BOUNDARY* nk_bnd_remove(NK_BOUNDARY* bnd, NK_BOUNDARY* head, NK_BOUNDARY** freelist)
{
    if (!head || !bnd || !freelist)
        return head;
    NK_BOUNDARY* b = head;
    bool found = false;
    do {
        if (b == bnd) {
            found = true;
            break;
        }
        b = b->next;
    } while (b && b != head);
    if (!found)
        return head;
    NK_BOUNDARY* after = head;
    if (bnd == head)
        after = bnd->next != bnd ? bnd->next : nullptr;
    bnd_unlink(bnd);
    bnd->te0 = nullptr;
    bnd_append(bnd, freelist);
    return after;
}

void nk_free_bnd_recs(NK_BOUNDARY** ring)
{
    if (!ring || !*ring)
        return;
    NK_BOUNDARY* head = *ring;
    if (head->prev)
        head->prev->next = nullptr;  // open the ring: the walk ends at NULL
    for (NK_BOUNDARY* b = head; b;) {
        NK_BOUNDARY* next = b->next;
        // Detached from tedges, neighbours and owner, the record is freed alone and its tedges
        // live on.
        b->te0 = nullptr;
        b->next = b->prev = nullptr;
        b->owner = nullptr;
        nk_free((void**)&b);
        b = next == head ? nullptr : next;
    }
    *ring = nullptr;
}

// ---- spans and the domain rectangle -----------------------------------------------

int nk_bnd_nspans(NK_BOUNDARY* bnd)
{
    if (!bnd || !bnd->te0)
        return 0;
    int n = 0;
    NK_TEDGE* te = bnd->te0;
    do {
        const NK_CURVE* pe = te->pedge;
        if (pe && pe->bs0) {
            NK_SPLINE* bs = pe->bs0;
            do {
                n += nk_bs_nspan(bs);
                bs = bs->next;
            } while (bs && bs != pe->bs0);
        }
        te = te->next;
    } while (te && te != bnd->te0);
    return n;
}

// Returns 0 unless the loop is the four straight sides of the surface's domain: 1 when they run
// counter-clockwise in u, v, -1 when clockwise, doubled if a pe_tol is not zero.
int nk_bnd_is_domain(NK_BOUNDARY* bnd)
{
    if (!bnd || !bnd->te0 || !bnd->owner || !bnd->owner->srf)
        return 0;
    int count = 0;
    NK_TEDGE* te = bnd->te0;
    do {
        ++count;
        // The count stops at five, so a long ring is dropped early; an open chain of four ends at
        // null and fails the test below.
        te = te->next;
    } while (te && te != bnd->te0 && count <= 4);
    if (count != 4 || te != bnd->te0)
        return 0;
    double u[2], v[2];
    nk_srf_domain(bnd->owner->srf, u, v);
    const double c[5][2] = {{u[0], v[0]}, {u[1], v[0]}, {u[1], v[1]}, {u[0], v[1]}, {u[0], v[0]}};
    const double ulp = std::ldexp(1.0, -52) * 100.0;
    // For u from 0 to 10 the tolerance is 10 * 100 * 2^-52, about 2.2e-13.
    const double tu = (std::fabs(u[1]) + std::fabs(u[0])) * ulp;
    const double tv = (std::fabs(v[1]) + std::fabs(v[0])) * ulp;
    auto at = [&](const double* P, const double* C) {
        return std::fabs(P[0] - C[0]) <= tu && std::fabs(P[1] - C[1]) <= tv;
    };
    bool used[4] = {false, false, false, false};
    bool fwd = false, rev = false, exact = true;
    te = bnd->te0;
    for (int i = 0; i < 4; ++i, te = te->next) {
        const NK_CURVE* pe = te->pedge;
        const NK_SPLINE* bs = pe ? pe->bs0 : nullptr;
        if (!bs || bs->m != 1 || bs->n != 1 || bs->rat != 0 || bs->dim < 2 || !bs->node0 ||
            !bs->node0->Pw)
            return 0;
        const NK_SPLINE* last = bs->prev ? bs->prev : bs;
        const double* S = bs->node0->Pw;
        const double* E = nk_bs_last_pw(last);
        if (!E)
            return 0;
        bool matched = false;
        for (int k = 0; k < 4 && !matched; ++k) {
            // A side already taken cannot match again, so four matches cover four different sides.
            if (used[k])
                continue;
            if (at(S, c[k]) && at(E, c[k + 1])) {
                used[k] = matched = fwd = true;
            } else if (at(S, c[k + 1]) && at(E, c[k])) {
                used[k] = matched = rev = true;
            }
        }
        if (!matched)
            return 0;
        if (te->pe_tol != 0.0)
            exact = false;
    }
    if (fwd && rev)
        return 0;
    const int r = fwd ? 1 : -1;
    // A clockwise loop with one nonzero pe_tol gives r = -1 and returns -2.
    return exact ? r : 2 * r;
}

// nk_xss_spair: the storage the tracing stages of the surface-surface
// intersection share: the registry of span pairs (one row per span of A,
// one pair per span of B in it) with the points, cells and boundary
// segments found for each pair; points taken by tag; runs of points joined
// into the chains of the result header; nearest-record queries.
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <cstring>

namespace {
// The two links every ring record begins with.
struct Ring {
    // Rings are circular with no end marker: a lone record links to itself both ways, and an empty
    // ring is a null head.
    Ring* next;
    Ring* prev;
};
}  // namespace

// The head pointer of a ring is the caller's pointer to its own record
// type: read and written as bytes, not through a Ring pointer.
static Ring* get_head(void* ring)
{
    Ring* h;
    std::memcpy(&h, ring, sizeof h);
    return h;
}

static void set_head(void* ring, Ring* h)
{
    std::memcpy(ring, &h, sizeof h);
}

// Appends the whole ring r2: a,b joined with c,d gives a,b,c,d. r2 must not be in the first ring
// already, or the same four links would split it in two. The result is the address of the last
// record's next link, or ring itself when either was empty.
void** nk_ring_join(void* ring, void* r2)
{
    Ring* head = get_head(ring);
    Ring* b = (Ring*)r2;
    if (!b)
        return (void**)ring;
    if (!head) {
        set_head(ring, b);
        return (void**)ring;
    }
    Ring* last1 = head->prev;
    Ring* last2 = b->prev;
    last1->next = b;
    b->prev = last1;
    last2->next = head;
    head->prev = last2;
    return (void**)&last2->next;
}

void nk_ring_cut(void* ring, void* a, void* b)
{
    Ring* head = get_head(ring);
    Ring* first = (Ring*)a;
    Ring* last = (Ring*)b;
    // The piece runs from a forwards to b, both included. If b comes right before a, that is the
    // whole ring, already closed, so clearing the head is enough.
    if (first->prev == last) {
        set_head(ring, nullptr);
        return;
    }
    Ring* before = first->prev;
    Ring* after = last->next;
    bool head_in = false;
    // The walk must come before the links change, and it stops at last alone, so b has to be in
    // a's ring. Cutting s..p from p,q,r,s takes the head p away, and q becomes the head.
    for (Ring* r = first;; r = r->next) {
        if (r == head)
            head_in = true;
        if (r == last)
            break;
    }
    before->next = after;
    after->prev = before;
    first->prev = last;
    last->next = first;
    if (head_in)
        set_head(ring, after);
}

static int corner_cmp(const NK_SNODE* a, const NK_SNODE* b)
{
    if (*a->u != *b->u)
        return *a->u < *b->u ? -1 : 1;
    if (*a->v != *b->v)
        return *a->v < *b->v ? -1 : 1;
    return 0;
}

// The record of key in the sorted ring *head (made and inserted when
// missing): key_of reads a record's span node.
template <class R, class K>
static R* sorted_find(R** head, NK_SNODE* key, K key_of)
{
    R* before = nullptr;
    if (*head) {
        R* r = *head;
        do {
            // Records match by node address but are ordered by corner, u first and then v, so
            // before keeps the insert place while the search goes on. With corners at u 0, 0.5 and
            // 1, a key at 0.25 goes before 0.5.
            if (key_of(r) == key)
                return r;
            if (!before && corner_cmp(key, key_of(r)) < 0)
                before = r;
            r = r->next;
        } while (r != *head);
    }
    R* n = nullptr;
    if (!*head) {
        n = (R*)nk_bld_dbl(nullptr, nullptr, sizeof(R));
        *head = n;
    } else if (before) {
        n = (R*)nk_bld_dbl(before, before->prev, sizeof(R));
        if (n && before == *head)
            *head = n;
    } else {
        n = (R*)nk_bld_dbl(*head, (*head)->prev, sizeof(R));
    }
    return n;
}

void nk_xss_srow_get(NK_XSS_WORK* work, NK_SNODE* snodeA, NK_XSS_SROW** row)
{
    *row = nullptr;
    if (!work || !snodeA)
        return;
    NK_XSS_SROW* r = sorted_find(&work->spairs, snodeA, [](NK_XSS_SROW* x) { return x->snodeA; });
    // A null key marks a record sorted_find has just inserted. It has to be filled in before the
    // next search, since corner_cmp reads through the keys.
    if (r && !r->snodeA) {
        r->work = work;
        r->snodeA = snodeA;
    }
    *row = r;
}

void nk_xss_spair_in_row(NK_XSS_SROW* row, NK_SNODE* snodeB, NK_XSS_SPAIR** spair)
{
    *spair = nullptr;
    if (!row || !snodeB)
        return;
    NK_XSS_SPAIR* p = sorted_find(&row->pairs, snodeB, [](NK_XSS_SPAIR* x) { return x->snodeB; });
    if (p && !p->snodeB) {
        p->row = row;
        p->snodeB = snodeB;
    }
    *spair = p;
}

void nk_xss_spair_get(NK_XSS_WORK* work, NK_SNODE* snodeA, NK_SNODE* snodeB,
                      NK_XSS_SPAIR** spair)
{
    NK_XSS_SROW* row = nullptr;
    nk_xss_srow_get(work, snodeA, &row);
    nk_xss_spair_in_row(row, snodeB, spair);
}

void nk_xss_spair_add_pts(NK_XSS_PT* pt, NK_XSS_SPAIR* spair)
{
    // pt may be a whole ring; the pair owns its points from here on, and nk_xss_free_spairs frees
    // them.
    if (pt && spair)
        nk_ring_join(&spair->pts, pt);
}

void nk_xss_free_spairs(NK_XSS_SROW** rows)
{
    nk_rec_ring_free(rows, [](NK_XSS_SROW* r) {
        nk_rec_ring_free(&r->pairs, [](NK_XSS_SPAIR* p) {
            nk_free_xss_pts(&p->pts);
            nk_xss_free_cells(&p->cells);
            nk_rec_ring_free(&p->segs);
        });
    });
}

// ---- points -----------------------------------------------------------------

int nk_xss_pt_sense(const NK_XSS_PT* pt)
{
    if (!pt)
        return 0;
    // Code 3, which nk_xss_side_sense gives at a t knot, counts as leaving here, while 4 and 0
    // have no sense.
    if (pt->code >= 1 && pt->code <= 3)
        return 1;
    if (pt->code <= -1 && pt->code >= -3)
        return -1;
    return 0;
}

double nk_xss_pt_param(int dirflag, int vflag, int onB, const NK_XSS_PT* pt)
{
    const NK_XSS_GRP& g = onB ? pt->grpB : pt->grpA;
    if (dirflag == 0)
        return vflag ? g.v : g.u;
    return vflag ? g.dv : g.du;
}

int nk_xss_pts_has_tag(NK_XSS_PT* ring, int tag)
{
    int found = 0;
    nk_rec_ring_each(ring, [&](NK_XSS_PT* p) {
        if (p->tag == tag)
            found = 1;
    });
    return found;
}

int nk_xss_pts_take(int tag, int all, NK_XSS_PT** ring, NK_XSS_PT** out)
{
    int taken = 0;
    NK_XSS_PT* p = *ring;
    // The count is taken once, because cutting shortens the ring and may move its head; next is
    // read before the cut closes p on itself. Taking all of tag 5 from 5,7,5 leaves 7 and returns
    // 2.
    for (int n = nk_rec_ring_count(*ring); n > 0 && *ring; --n) {
        NK_XSS_PT* next = p->next;
        if (p->tag == tag) {
            nk_ring_cut(ring, p, p);
            nk_ring_join(out, p);
            ++taken;
            if (!all)
                return 1;
        }
        p = next;
    }
    return taken;
}

// ---- chains -----------------------------------------------------------------

int nk_xss_chain_fit(int side, NK_XSS_PT* run, NK_XSS_PSEG* chain, double* dist)
{
    *dist = 0.0;
    if (!run || !chain || !chain->pt0 || !chain->pt1)
        return 0;
    // side 0: the run's first point after the chain's last; side 1: the
    // chain's first point after the run's last.
    const NK_XSS_PT* in = side == 0 ? run : chain->pt0;
    const NK_XSS_PT* out = side == 0 ? chain->pt1 : run->prev;
    // Ends on a domain side, coded -2 and 2, do not pass, nor do points marked inner.
    if (in->code != -1 || out->code != 1 || in->inner || out->inner)
        return 0;
    if (in->tag == out->tag)
        return 1;
    const double d = nk_v_dist(in->P, out->P, 3);
    *dist = d;
    // Without a shared tag the ends must be close and their tangents must agree. *dist is set even
    // when this gives 0.
    return d < nk_tol.dist && nk_v_dot(in->T, out->T, 3) > nk_tol.cos_ang ? 2 : 0;
}

int nk_xss_chain_ids(NK_XSS_PT* first, int* a0, int* b0, int* a1, int* b1)
{
    *a0 = *b0 = *a1 = *b1 = 0;
    int ok = 0;
    nk_rec_ring_each(first, [&](NK_XSS_PT* p) {
        // The ring walk goes on after a hit, so ok skips the later points: all four ids come from
        // the first point that is not both inner and coded.
        if (ok || (p->inner && p->code))
            return;
        *a0 = p->grpA.cid0;
        *b0 = p->grpB.cid0;
        *a1 = p->grpA.cid1;
        *b1 = p->grpB.cid1;
        ok = 1;
    });
    return ok;
}

void nk_xss_chain_add(NK_XSS_PSEG** pseg0, NK_XSS_PT* run)
{
    if (!pseg0 || !run)
        return;
    NK_XSS_PT* F = run;
    // L has to be kept now, because joining the run to a chain changes run->prev.
    NK_XSS_PT* L = run->prev;
    NK_XSS_PSEG* E = nullptr;
    NK_XSS_PSEG* S = nullptr;
    // A run that ends on the tag it began with, or goes from domain side to domain side, needs no
    // partner and becomes a chain of its own.
    const bool complete = F->tag == L->tag || (F->code <= -2 && L->code >= 2);
    if (!complete && *pseg0) {
        bool exactE = false, exactS = false;
        double dE = 0.0, dS = 0.0, d = 0.0;
        NK_XSS_PSEG* c = *pseg0;
        do {
            // E is the chain the run continues and S the one it leads into. A shared tag beats a
            // near fit found earlier and ends that search; among near fits the smallest distance
            // wins.
            if (!exactE) {
                const int r = nk_xss_chain_fit(0, run, c, &d);
                if (r == 1) {
                    E = c;
                    exactE = true;
                } else if (r == 2 && (!E || d < dE)) {
                    E = c;
                    dE = d;
                }
            }
            if (!exactS) {
                const int r = nk_xss_chain_fit(1, run, c, &d);
                if (r == 1) {
                    S = c;
                    exactS = true;
                } else if (r == 2 && (!S || d < dS)) {
                    S = c;
                    dS = d;
                }
            }
            c = c->next;
        } while (c != *pseg0 && !(exactE && exactS));
    }
    if (E && S && S != E) {
        nk_ring_join(&E->pt0, run);
        nk_ring_join(&E->pt0, S->pt0);
        E->pt1 = S->pt1;
        // S's points now belong to E's ring, so its pointers are cleared before the record is
        // freed, to keep the points out of that call.
        S->pt1 = nullptr;
        S->pt0 = nullptr;
        if (*pseg0 == S)
            *pseg0 = E;
        nk_xss_free_pseg(&S);
    } else if (E) {
        // E may equal S here: the run then closes that chain into a loop, and one join is enough.
        nk_ring_join(&E->pt0, run);
        E->pt1 = L;
    } else if (S) {
        NK_XSS_PT* r = run;
        nk_ring_join(&r, S->pt0);
        S->pt0 = F;
    } else {
        int a0 = 0, b0 = 0, a1 = 0, b1 = 0;
        nk_xss_chain_ids(F, &a0, &b0, &a1, &b1);
        nk_xss_add_pseg(pseg0, F, L, a0, a1, b0, b1);
    }
}

int nk_xss_run_to_chain(NK_XSS_PT** ring, NK_XSS_PT* a, NK_XSS_PT* b, NK_XSS_PSEG** pseg0)
{
    // The cut comes first because nk_xss_chain_add takes a->prev as the run's last point, which is
    // b only once the piece is a ring of its own.
    nk_ring_cut(ring, a, b);
    nk_xss_chain_add(pseg0, a);
    return 1;
}

void nk_xss_chain_find(NK_XSS_PSEG* pseg0, int tagIn, int tagOut, NK_XSS_PSEG** chain,
                       NK_XSS_PT** pin, NK_XSS_PT** pout)
{
    *chain = nullptr;
    *pin = nullptr;
    *pout = nullptr;
    NK_XSS_PSEG* c = pseg0;
    for (int n = nk_rec_ring_count(pseg0); n > 0; --n, c = c->next) {
        NK_XSS_PT* in = nullptr;
        NK_XSS_PT* p = c->pt0;
        for (int k = nk_rec_ring_count(c->pt0); k > 0; --k, p = p->next) {
            // The leaving point has to come after the entering one, counted from pt0 without
            // wrapping round: a chain with tagOut only before tagIn gives no match.
            if (!in) {
                if (p->tag == tagIn && nk_xss_pt_sense(p) == -1)
                    in = p;
            } else if (p->tag == tagOut && nk_xss_pt_sense(p) == 1) {
                *chain = c;
                *pin = in;
                *pout = p;
                return;
            }
        }
    }
}

// ---- nearest records --------------------------------------------------------

template <class R, class Ok, class Mid>
static R* nearest(R* ring, const double* M, double* d, Ok ok, Mid mid)
{
    R* best = nullptr;
    double bd = 0.0;
    nk_rec_ring_each(ring, [&](R* r) {
        if (!ok(r))
            return;
        double X[3];
        mid(r, X);
        const double e = nk_v_dist(X, M, 3);
        // On a tie the earlier record stays. When no record passes ok, the result is null and *d
        // is not written.
        if (!best || e < bd) {
            best = r;
            bd = e;
        }
    });
    if (best && d)
        *d = bd;
    return best;
}

static void csxd_mid(const NK_CSXD* x, double* M)
{
    nk_v_mid(x->C, x->S, M, 3);
}

NK_XSS_BSEG* nk_xss_near_seg(NK_XSS_BSEG* segs, int limit, const NK_XSS_XREF* xref, double* d)
{
    if (!xref || !xref->csxd)
        return nullptr;
    double M[3];
    csxd_mid(xref->csxd, M);
    // With limit 2, kinds 1 and 2 pass and 0 does not.
    return nearest(
        segs, M, d, [&](NK_XSS_BSEG* s) { return s->kind != 0 && s->kind <= limit; },
        [](NK_XSS_BSEG* s, double* X) { nk_v_mid(s->PA, s->PB, X, 3); });
}

NK_XSS_CELL* nk_xss_near_cell(NK_XSS_CELL* cells, const NK_CSXD* csxd, double* d)
{
    if (!csxd)
        return nullptr;
    double M[3];
    csxd_mid(csxd, M);
    // Cells that have shrunk almost to a point qualify, whatever the sign of their length.
    return nearest(
        cells, M, d, [](NK_XSS_CELL* c) { return std::fabs(c->length) < nk_tol.dist; },
        [](NK_XSS_CELL* c, double* X) { nk_v_mid(c->P0, c->P1, X, 3); });
}

NK_XSS_PT* nk_xss_near_pt(NK_XSS_PT* pts, const NK_CSXD* csxd, double* d)
{
    if (!csxd)
        return nullptr;
    double M[3];
    csxd_mid(csxd, M);
    return nearest(
        pts, M, d, [](NK_XSS_PT*) { return true; },
        [](NK_XSS_PT* p, double* X) { nk_v_copy(p->P, X, 3); });
}

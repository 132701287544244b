// nk_sh_assemble: the last stage of a shell union. Each face that received
// chains of new tedges is rebuilt: the chains are spliced into its loops,
// the part of each cut loop right of a chain is dropped, the loops are
// nested into faces, and faces left wholly in the dropped region are
// removed; then the faces of both shells are joined into the result shell.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_line.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/intersect/nk_pcrv.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kSplitRoutine = 6125;
const int kAssembleRoutine = 6124;

int fail(int num, int* err)
{
    nk_err_hook(kSplitRoutine, num, 904, 2, err);
    if (err && !*err)
        *err = kSplitRoutine;
    return -1;
}

// Monotone pedges for the new tedges of a chain, h to l: only tedges not
// already monotone are split, so that loops of straight pieces never need
// the splitter. The walk stops at l: past it lie the loops the chain was
// spliced into, which other chains may not have closed yet (a loop cut at a
// vertex where the next chain starts runs round without h until then).
int make_mono(NK_TEDGE* h, NK_TEDGE* l, NK_SURFACE* srf, int* err)
{
    std::vector<NK_TEDGE*> tes;
    nk_te_chain(h, &tes);
    const auto end = std::find(tes.begin(), tes.end(), l);
    if (end == tes.end())
        return -1;
    tes.erase(end + 1, tes.end());
    for (NK_TEDGE* te : tes) {
        if (te->mono)
            continue;
        int e = 0;
        nk_xss_split_bs(te, te, srf, &e);
        if (e) {
            if (err)
                *err = e;
            return -1;
        }
    }
    return 0;
}

// Takes b out of its face's ring onto the removed list (its tedges stay
// where they are: they now belong to the new loops).
void bnd_remove(NK_BOUNDARY* b, std::vector<NK_BOUNDARY*>& removed)
{
    for (NK_BOUNDARY* r : removed)
        if (r == b)
            return;
    NK_FACE* f = b->owner;
    NK_BOUNDARY* n = b->next != b ? b->next : nullptr;
    if (f && f->bnd0 == b)
        f->bnd0 = n;
    b->prev->next = b->next;
    b->next->prev = b->prev;
    b->next = b->prev = b;
    b->te0 = nullptr;
    removed.push_back(b);
}

void bnd_ring_append(NK_BOUNDARY* b, NK_BOUNDARY** ring)
{
    b->next = b->prev = b;
    if (!*ring) {
        *ring = b;
        return;
    }
    b->prev = (*ring)->prev;
    b->next = *ring;
    (*ring)->prev->next = b;
    (*ring)->prev = b;
}

// Adds an outer loop to the face-part tree under its root holder.
int add_part(NK_BOUNDARY* b, NK_BND_NODE* top, int* err)
{
    NK_BND_NODE* n = nk_bnd_node_new(nullptr, nullptr, 1, b, nullptr);
    if (!n)
        return -1;
    int e = 0;
    nk_bnd_node_insert(n, top, &e);
    if (e) {
        // Refused, the node is left out of the tree.
        nk_mem_free((void**)&n, sizeof(NK_BND_NODE));
        if (err)
            *err = e;
        return -1;
    }
    return 0;
}

void free_tree(NK_BND_NODE** ring)
{
    if (!ring || !*ring)
        return;
    NK_BND_NODE* n = *ring;
    n->prev->next = nullptr;
    while (n) {
        NK_BND_NODE* x = n->next;
        free_tree(&n->children);
        nk_mem_free((void**)&n, sizeof(NK_BND_NODE));
        n = x;
    }
    *ring = nullptr;
}

// Frees loop records that no longer hold tedges.
void free_bnd_recs(std::vector<NK_BOUNDARY*>& recs)
{
    for (NK_BOUNDARY* b : recs) {
        b->te0 = nullptr;
        b->next = b->prev = b;
        b->owner = nullptr;
        nk_free_bnd(&b);
    }
    recs.clear();
}

void free_drop_ring(NK_BOUNDARY** ring)
{
    std::vector<NK_BOUNDARY*> recs;
    NK_BOUNDARY* b = *ring;
    while (b) {
        recs.push_back(b);
        b = b->next != *ring ? b->next : nullptr;
    }
    for (NK_BOUNDARY* r : recs)
        r->te0 = nullptr;
    free_bnd_recs(recs);
    *ring = nullptr;
}

// A loop closed on itself: its links from first are sound (see
// nk_te_chain) and run back to first. tes: its tedges.
bool closed_loop(NK_TEDGE* first, std::vector<NK_TEDGE*>* tes)
{
    return first && nk_te_chain(first, tes) && !tes->empty() && tes->back()->next == first &&
           first->prev == tes->back();
}

// What the rebuild of a face changes in the records it is given, noted
// before it starts, so that a failure puts them back as they were: the
// face's loops in order, the links and owner of every tedge of those loops
// and of the chains, and the tedge each chain record holds. What the
// rebuild made (loops, tree nodes, faces) is then freed; the chains'
// tedges go back to their records, which free them with the work lists,
// and no tedge is left naming a record that is freed.
struct Undo {
    struct Link {
        NK_TEDGE* te;
        NK_TEDGE* next;
        NK_TEDGE* prev;
        NK_BOUNDARY* owner;
    };
    struct Loop {
        NK_BOUNDARY* b;
        NK_TEDGE* te0;
        int btype;
    };
    std::vector<Link> links;
    std::vector<Loop> loops;
    std::vector<std::pair<NK_TEDL*, NK_TEDGE*>> recs;

    // False when a loop of F is broken (its links do not close on it).
    bool note(NK_FACE* F, NK_TEDL_CHAIN* chains)
    {
        std::vector<NK_TEDGE*> tes;
        // A ring of loops that runs into itself short of bnd0 is found by a
        // second walk at twice the pace meeting the first, not by a search
        // through the loops noted (a face holding hundreds of holes).
        auto step = [F](NK_BOUNDARY* b) { return b && b->next != F->bnd0 ? b->next : nullptr; };
        NK_BOUNDARY* fast = F->bnd0;
        for (NK_BOUNDARY* b = F->bnd0; b; b = step(b)) {
            fast = step(step(fast));
            if (fast && fast == b)
                return false;
            loops.push_back({b, b->te0, b->btype});
            if (!closed_loop(b->te0, &tes))
                return false;
            for (NK_TEDGE* te : tes)
                links.push_back({te, te->next, te->prev, te->owner});
        }
        for (NK_TEDL_CHAIN* ch = chains; ch; ch = ch->next)
            for (NK_TEDL* r = ch->head; r; r = r == ch->tail ? nullptr : r->next) {
                recs.push_back({r, r->te});
                if (r->te)
                    links.push_back({r->te, r->te->next, r->te->prev, r->te->owner});
            }
        return true;
    }

    bool original(const NK_BOUNDARY* b) const
    {
        for (const Loop& l : loops)
            if (l.b == b)
                return true;
        return false;
    }

    // Frees the faces made after F up to after (none when after is NULL)
    // and every loop the rebuild made, then puts the links, F's loops and
    // the records back. The trees and work lists are freed by the caller
    // without their loops.
    void restore(NK_FACE* F, NK_FACE* after) const
    {
        std::vector<NK_FACE*> made;
        for (NK_FACE* g = after ? F->next : nullptr; g && g != after && g != F; g = g->next)
            made.push_back(g);
        for (NK_FACE* g : made) {
            g->bnd0 = nullptr;
            nk_free_face(&g);
        }
        // A loop the rebuild made owns tedges of the face or of the chains.
        std::vector<NK_BOUNDARY*> bnds;
        for (const Link& l : links) {
            NK_BOUNDARY* b = l.te->owner;
            if (b && !original(b) && std::find(bnds.begin(), bnds.end(), b) == bnds.end())
                bnds.push_back(b);
        }
        for (NK_BOUNDARY* b : bnds) {
            b->te0 = nullptr;
            b->owner = nullptr;
            b->next = b->prev = b;
            nk_free_bnd(&b);
        }
        for (const Link& l : links) {
            l.te->next = l.next;
            l.te->prev = l.prev;
            l.te->owner = l.owner;
        }
        F->bnd0 = nullptr;
        for (const Loop& l : loops) {
            l.b->te0 = l.te0;
            l.b->btype = l.btype;
            l.b->owner = F;
            bnd_ring_append(l.b, &F->bnd0);
            nk_set_bnd_box(l.b);
        }
        for (const auto& r : recs)
            r.first->te = r.second;
    }
};

// The one straight span of a pedge (degree 1, one span, not rational).
NK_SPLINE* single_line(const NK_TEDGE* te)
{
    const NK_CURVE* c = te ? te->pedge : nullptr;
    NK_SPLINE* bs = c && c->nbs == 1 ? c->bs0 : nullptr;
    return bs && bs->m == 1 && bs->n == 1 && bs->rat == 0 && bs->node0 && bs->node0->next ? bs
                                                                                        : nullptr;
}

void grow_tol(NK_TEDGE* te, double d)
{
    te->e_tol = std::fmax(te->e_tol + d, 1e-6);
    te->pe_tol = std::fmax(te->pe_tol + d, 1e-6);
}

// Whether B is a piece of a collapsed side of its surface (one point in
// space) that can run on to reach `to` (its end, or its start when
// !b_first): `to` lies on the same side, and B keeps its direction along
// it. An intersection curve that ends at a pole takes there whatever value
// of the side's varying coordinate its fit gave the pole point, while the
// side was cut where the curve's branch leaves the pole; in space both are
// the pole, so the piece is lengthened or shortened to meet the curve.
bool pole_piece_reaches(NK_TEDGE* B, bool b_first, const double* to, const double* sd)
{
    const int side = nk_q_te_sing(B, 0, nullptr);  // 1..4: v min, u max, v max, u min
    NK_SPLINE* bs = side > 0 ? single_line(B) : nullptr;
    if (!bs)
        return false;
    const int fixed = side == 1 || side == 3 ? 1 : 0;  // the side's constant coordinate
    const double* A = bs->node0->Pw;
    const double* E = bs->node0->next->Pw;
    const double width = fixed == 1 ? sd[3] - sd[1] : sd[2] - sd[0];
    if (!(std::fabs(to[fixed] - A[fixed]) <= 1e-10 * width))
        return false;
    const double* other = b_first ? A : E;  // the end that stays
    const double* moved = b_first ? E : A;
    const int c = 1 - fixed;
    return (moved[c] - other[c]) * (to[c] - other[c]) > 0;
}

// Where the pedges of two tedges of a loop on srf end a little apart at
// their common vertex (B after C, or before it when b_first), B's end is
// moved onto C's when the two ends lie within the distance tolerance in
// space (a vertex placed a hair off the surface, projected onto it from
// each curve a little apart), growing the tolerances of B and its twin.
// Ends a period apart (on both sides of a closed surface's seam, or a
// closed tedge's own two ends) are not a gap.
void close_pedge_gap(NK_TEDGE* B, NK_TEDGE* C, bool b_first, NK_SURFACE* srf)
{
    double bd[2], cd[2], from[3], to[3], Sf[3], St[3], sd[4];
    if (!srf || !B || !C || B == C || !B->pedge || !C->pedge || nk_domain(srf, sd) != 0 ||
        nk_crv_domain(B->pedge, bd) != 0 ||
        nk_crv_domain(C->pedge, cd) != 0 || nk_eval_crv_pt(bd[b_first ? 1 : 0], B->pedge, from) < 0 ||
        nk_eval_crv_pt(cd[b_first ? 0 : 1], C->pedge, to) < 0 ||
        (from[0] == to[0] && from[1] == to[1]) || nk_eval_srf_pt(from[0], from[1], srf, Sf) < 0 ||
        nk_eval_srf_pt(to[0], to[1], srf, St) < 0)
        return;
    const double gap = nk_v_dist(Sf, St, 3);
    if (gap > nk_tol.dist)
        return;
    if ((std::fabs(from[0] - to[0]) > 1e-3 * (sd[2] - sd[0]) ||
         std::fabs(from[1] - to[1]) > 1e-3 * (sd[3] - sd[1])) &&
        !pole_piece_reaches(B, b_first, to, sd))
        return;
    nk_crv_set_end(B->pedge, b_first ? 1 : 0, to);
    grow_tol(B, gap);
    if (B->twin)
        grow_tol(B->twin, gap);
}

// Where a boundary piece B meets a chain tedge C of straight pedges (B
// before C when b_first), B's end is moved onto C's so that the loop closes
// exactly; a move above rounding grows the tolerances of B and its twin.
// Other pedges close within the tolerance (close_pedge_gap).
void close_gap(NK_TEDGE* B, NK_TEDGE* C, bool b_first, NK_SURFACE* srf)
{
    NK_SPLINE* bb = single_line(B);
    NK_SPLINE* cb = single_line(C);
    if (!bb || !cb) {
        close_pedge_gap(B, C, b_first, srf);
        return;
    }
    double* from = b_first ? bb->node0->next->Pw : bb->node0->Pw;
    const double* to = b_first ? cb->node0->Pw : cb->node0->next->Pw;
    const double d = std::hypot(from[0] - to[0], from[1] - to[1]);
    if (d == 0)
        return;
    from[0] = to[0];
    from[1] = to[1];
    nk_set_bs_box(bb);
    nk_set_crv_box(B->pedge);
    if (d > 10 * 0x1p-52) {
        grow_tol(B, d);
        if (B->twin)
            grow_tol(B->twin, d);
    }
}

// Every tedge of the new loops starts in parameter space where the one
// before it ends, where those ends lie within the tolerance in space. -1
// when a loop does not close on itself (the chains left it broken).
int close_loop_gaps(NK_PTR_ENTRY* loops, NK_SURFACE* srf)
{
    std::vector<NK_TEDGE*> tes;
    for (NK_PTR_ENTRY* e = loops; e; e = e->next != loops ? e->next : nullptr) {
        if (!closed_loop((NK_TEDGE*)e->value, &tes))
            return -1;
        for (NK_TEDGE* te : tes)
            close_pedge_gap(te->next, te, false, srf);
    }
    return 0;
}

// Rebuilds one face from its loops and chains; removal collects the faces
// across dropped tedges.
// Whether every new outer loop right inside root lies within one of the
// holes: then the ring between root's loop and those holes is kept, as
// where two nested circles cut a face and the part outside the outer one
// and the disc inside the inner one stay. The holes are placed in the tree
// only after the roots are stripped.
bool in_new_holes(NK_BND_NODE* root, NK_BOUNDARY* holes, int* err)
{
    if (!root->children || !root->children->outer || !holes)
        return false;
    for (NK_BND_NODE* c = root->children; c; c = c->next != root->children ? c->next : nullptr) {
        if (!c->outer)
            continue;
        bool held = false;
        for (NK_BOUNDARY* h = holes; h && !held; h = h->next != holes ? h->next : nullptr)
            held = h->btype == 1 && nk_bnd_in_bnd(c->bnd, h, err) == 1;
        if (*err || !held)
            return false;
    }
    return true;
}

int split_face(NK_FACE_TEDLS* entry, NK_PTR_ENTRY** removal, NK_PTR_ENTRY** keep, int* err)
{
    NK_FACE* F = entry->face;
    if (!F || !F->srf)
        return fail(3, err);
    nk_ptr_list_take(F, removal);
    Undo undo;
    if (!undo.note(F, entry->chains))
        return fail(10, err);

    std::vector<NK_BOUNDARY*> removed;
    NK_PTR_ENTRY* dropped = nullptr;   // starts of the runs cut out of loops
    NK_PTR_ENTRY* loops = nullptr;     // one tedge of each new loop
    NK_BOUNDARY* inner = nullptr;      // holes waiting to be placed
    NK_BOUNDARY* drop = nullptr;       // loops dropped with the tree
    NK_BND_NODE top = {};
    top.next = top.prev = &top;
    int rc = 0;
    // The face's holes the chains did not touch come first in inner: holes
    // of one face, they lie apart from one another.
    int old_holes = 0;
    // The face's outer loop when the chains left it alone (and it is the
    // only one): it holds those holes.
    NK_BOUNDARY* old_outer = nullptr;
    int outer_loops = 0;

    // Where chains meet the loops: a boundary piece that is one chain's K
    // starts a kept run, one that is a J ends one. The run cut out after a
    // J stops at the next K, which may be another chain's (two chains
    // attached at one vertex, nothing dropped between them).
    std::vector<NK_TEDGE*> Js, Ks;
    for (NK_TEDL_CHAIN* ch = entry->chains; ch; ch = ch->next)
        if (ch->head && ch->tail) {
            Js.push_back(ch->head->ote0);
            Ks.push_back(ch->tail->ote1);
        }
    auto listed = [](const std::vector<NK_TEDGE*>& v, NK_TEDGE* te) {
        return te && std::find(v.begin(), v.end(), te) != v.end();
    };
    for (NK_TEDL_CHAIN* ch = entry->chains; ch && rc == 0; ch = ch->next) {
        if (!ch->head || !ch->tail) {
            rc = fail(2, err);
            break;
        }
        NK_TEDGE* h = ch->head->te;
        NK_TEDGE* l = ch->tail->te;
        NK_TEDGE* J = ch->head->ote0;
        NK_TEDGE* K = ch->tail->ote1;
        if (!h || !l) {
            rc = fail(2, err);
            break;
        }
        // A chain must be closed or attached at both ends; its tedges stay
        // with the records (freed with them) when it is neither.
        if ((!J && !K && ch->head->V_id0 != ch->tail->V_id1) || (!J != !K)) {
            rc = fail(2, err);
            break;
        }
        // The boundary pieces lie on F's loops (or on a chain before).
        if ((J && J->owner && !undo.original(J->owner)) || (K && K->owner && !undo.original(K->owner))) {
            rc = fail(2, err);
            break;
        }
        // The tedges now belong to loops, no longer to the records.
        for (NK_TEDL* r = ch->head; r; r = r == ch->tail ? nullptr : r->next)
            r->te = nullptr;
        if (!J && !K) {
            l->next = h;
            h->prev = l;
            if (make_mono(h, l, F->srf, err) != 0) {
                rc = fail(1, err);
                break;
            }
            nk_ptr_list_append(h, &loops);
            continue;
        }
        // Cut J's loop after J and K's before K: the runs between go to the
        // dropped list, the chain closes the gaps.
        NK_TEDGE* D = J->next;
        if (D && D != K && D != h && !listed(Ks, D)) {
            D->prev = nullptr;
            nk_ptr_list_append(D, &dropped);
        }
        NK_TEDGE* E = K->prev;
        if (E && E != J && E != l && !listed(Js, E))
            E->next = nullptr;
        close_gap(J, h, true, F->srf);
        close_gap(K, l, false, F->srf);
        J->next = h;
        h->prev = J;
        l->next = K;
        K->prev = l;
        if (make_mono(h, l, F->srf, err) != 0) {
            rc = fail(1, err);
            break;
        }
        if (J->owner)
            bnd_remove(J->owner, removed);
        if (K->owner)
            bnd_remove(K->owner, removed);
        nk_ptr_list_append(h, &loops);
    }

    if (rc == 0) {
        // A dropped run holding a tedge of a new loop, or a broken link,
        // means the chains did not close the loops they cut.
        int share = 0;
        nk_te_rings_dedup(&loops);
        nk_te_rings_share(&dropped, &loops, &share);
        if (share)
            rc = fail(9, err);
    }
    if (rc == 0) {
        // Loops the chains did not touch: the outer one is a face part, the
        // holes are placed afterwards.
        std::vector<NK_BOUNDARY*> rest;
        for (NK_BOUNDARY* b = F->bnd0; b; b = b->next != F->bnd0 ? b->next : nullptr)
            rest.push_back(b);
        F->bnd0 = nullptr;
        for (NK_BOUNDARY* b : rest) {
            b->next = b->prev = b;
            if (b->btype == 0) {
                old_outer = old_outer ? nullptr : b;
                ++outer_loops;
                if (add_part(b, &top, err) != 0) {
                    bnd_ring_append(b, &drop);
                    rc = fail(5, err);
                }
            } else {
                bnd_ring_append(b, &inner);
                ++old_holes;
            }
        }
    }
    if (rc == 0 && close_loop_gaps(loops, F->srf) != 0)
        rc = fail(10, err);
    if (rc == 0 && nk_loops_to_bnds(&loops, &inner, &top, err) != 0)
        rc = fail(5, err);

    NK_PTR_ENTRY* teRings = dropped;
    dropped = nullptr;
    NK_BND_NODE* roots = nullptr;
    if (rc == 0) {
        roots = top.children;
        top.children = nullptr;
        // A root holding new outer loops is the old outer loop around kept
        // pieces: it goes with its tedges.
        std::vector<NK_BND_NODE*> rs;
        for (NK_BND_NODE* n = roots; n; n = n->next != roots ? n->next : nullptr)
            rs.push_back(n);
        NK_BND_NODE* kept = nullptr;
        for (NK_BND_NODE* n : rs) {
            n->next = n->prev = n;
            int e = 0;
            NK_BND_NODE* r = in_new_holes(n, inner, &e) ? n : nk_bnd_root_strip(n, 0, &drop, &teRings);
            if (e)
                rc = fail(6, err);
            if (!kept) {
                kept = r;
            } else if (r) {
                NK_BND_NODE* kl = kept->prev;
                NK_BND_NODE* rl = r->prev;
                kl->next = r;
                r->prev = kl;
                rl->next = kept;
                kept->prev = rl;
            }
        }
        roots = kept;
        int e = 0;
        for (NK_BND_NODE* n = roots; n && outer_loops == 1; n = n->next != roots ? n->next : nullptr)
            if (n->bnd == old_outer)
                n->apart = 2;
        if (inner)
            nk_bnd_place_inner_apart(inner, old_holes, roots, &drop, &teRings, &e);
        if (e)
            rc = fail(6, err);
    }
    if (rc == 0 && !roots)
        rc = fail(7, err);
    NK_FACE* after = nullptr;  // F's neighbour before faces were made
    if (rc == 0) {
        roots = nk_bnd_node_largest(roots, F->srf);
        int e = 0;
        after = F->next;
        if (!nk_bnd_tree_faces(F, &roots, 0, &e) || e)
            rc = fail(7, err);
        // The pieces the chains kept stay: a face dropped beside them (one
        // lying on a face of the other shell) does not take them with it.
        // The faces made after F are new: appended without a search through
        // the faces kept so far.
        for (NK_FACE* g = F; rc == 0 && keep && g; g = g->next != after ? g->next : nullptr) {
            if (g == F)
                nk_ptr_list_add_new(g, keep);
            else
                nk_ptr_list_append(g, keep);
        }
    }
    free_tree(&roots);
    free_tree(&top.children);
    nk_ptr_list_free(&loops);
    if (rc != 0) {
        // Nothing is dropped: the face goes back to its loops, the chains
        // to their records.
        undo.restore(F, after);
        nk_ptr_list_free(&teRings);
        nk_ptr_list_free(&dropped);
        return rc;
    }
    // Faces across dropped tedges go; the dropped tedges are freed (a shared
    // edge passes to its surviving twin).
    nk_te_twin_faces_kept(&teRings, removal, keep);
    nk_te_rings_free(&teRings);
    free_drop_ring(&drop);
    free_bnd_recs(removed);
    return rc;
}


// Rebuilds the faces of the list; faces reached only through freed twins
// are removed unless keep names them.
int split_loops(NK_FACE_TEDLS** lst, NK_PTR_ENTRY** keep, NK_PTR_ENTRY** drop, int* err)
{
    NK_PTR_ENTRY* removal = drop ? *drop : nullptr;
    if (drop)
        *drop = nullptr;
    if (!lst || !*lst) {
        nk_faces_drop_linked_kept(&removal, keep);
        nk_ptr_list_free(&removal);
        return 0;
    }
    int rc = 0;
    NK_FACE_TEDLS* f = *lst;
    do {
        // A face whose chains all went (they ran along its boundary) was
        // placed whole with the faces no chain cuts.
        if (f->chains)
            rc = split_face(f, &removal, keep, err);
        f = f->next;
    } while (rc == 0 && f != *lst);
    // The removal set is closed over twins and its faces freed.
    nk_faces_drop_linked_kept(&removal, keep);
    nk_ptr_list_free(&removal);
    return rc;
}

// Where the new tedge lies on F's boundary (its middle within the distance
// tolerance of a boundary tedge): 1 running the boundary's way, -1 against
// it, 0 not on the boundary (or undecided).
int te_on_boundary(NK_TEDGE* te, NK_FACE* F)
{
    NK_CURVE* E = nk_te_edge(te);
    double d[2], P[3], D[3];
    NK_TE_HIT hit{};
    int e = 0;
    if (!E || !F || nk_domain(E, d) != 0 || nk_eval_crv_d1(0.5 * (d[0] + d[1]), E, P, D) < 0 ||
        nk_face_pt_on_edge(P, F, &hit, &e) <= 0 || e || !hit.te)
        return 0;
    double Q[3], G[3];
    NK_CURVE* H = nk_te_edge(hit.te);
    if (!H || nk_eval_crv_d1(hit.t, H, Q, G) < 0)
        return 0;
    // Both tangents as the tedges run in their face.
    const double s = (te->revedge ? -1 : 1) * (hit.te->revedge ? -1 : 1);
    const double c = s * (D[0] * G[0] + D[1] * G[1] + D[2] * G[2]);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// Whether every tedge of the chain lies on its face's boundary.
bool chain_on_boundary(NK_TEDL_CHAIN* ch, NK_FACE* F)
{
    for (NK_TEDL* r = ch->head; r; r = r == ch->tail ? nullptr : r->next)
        if (!te_on_boundary(r->te, F))
            return false;
    return true;
}

// Chains running wholly along their face's boundary cut nothing off: the
// boundary already parts the face there (a curve of B's face met along an
// edge of A's). They are freed with their tedges, whose twins are left
// unpaired to be joined to the tedges they lie on.
void drop_boundary_chains(NK_FACE_TEDLS* lst)
{
    NK_FACE_TEDLS* f = lst;
    do {
        for (NK_TEDL_CHAIN* ch = f->chains; ch;) {
            NK_TEDL_CHAIN* next = ch->next;
            if (ch->head && ch->tail && f->face && chain_on_boundary(ch, f->face)) {
                if (f->chains == ch)
                    f->chains = next;
                nk_free_tedl_chain(&ch, 1);
            }
            ch = next;
        }
        f = f->next;
    } while (f && f != lst);
}

// Whether Q lies in the solid sh stands for (its complement when sh is
// turned inside out): 1 yes, 0 no, -1 undecided or on its boundary.
int in_solid(const double* Q, NK_SHELL* sh)
{
    const int r = nk_q_pt_in_sh2(Q, sh, nk_tol.dist);
    if (r != 0 && r != 1)
        return -1;
    return (r == 1) != (sh->outer < 0) ? 1 : 0;
}

bool has_entry(NK_FACE* f, NK_FACE_TEDLS* lst)
{
    NK_FACE_TEDLS* e = lst;
    do {
        if (e && e->face == f && e->chains)
            return true;
        e = e ? e->next : nullptr;
    } while (e && e != lst);
    return false;
}

// Where the face point P (normal N) lies against the solid other stands
// for when it is clear of other's boundary: P and the points twice the
// distance tolerance off it on both sides placed alike (1 inside, 0
// outside); -1 on the boundary or undecided.
int clear_side(const double* P, const double* N, NK_SHELL* other)
{
    int at = in_solid(P, other);
    for (double s : {1.0, -1.0}) {
        double S[3];
        for (int k = 0; k < 3; ++k)
            S[k] = P[k] + s * 2 * nk_tol.dist * N[k];
        if (at >= 0 && in_solid(S, other) != at)
            at = -1;
    }
    return at;
}

// Where a face whose inner point lies on other's boundary lies, by points
// spread over it (on iso-lines across its parameter box, at a half, a
// quarter and three quarters along each stretch inside its loops): the
// side (1 or 0) of the first such point clear of other's boundary, or -1
// when there is none (the face lies on other throughout). A face no chain
// cuts lies wholly on one side of other's boundary or on it; one that only
// touches it (a ball in another touching it from inside, the two within
// the tolerance of each other over a band round the contact) may have its
// inner point on it, which then says nothing of where the face lies.
int spread_side(NK_FACE* f, NK_SHELL* other)
{
    NK_BOUNDARY* outer = f->bnd0;
    if (!outer || !f->srf)
        return -1;
    if (!outer->box)
        nk_ob_rebox(outer);
    const NK_MMBOX* box = outer->box;
    if (!box)
        return -1;
    std::vector<double> iv;
    for (int dir = 0; dir < 2; ++dir) {
        const double lo = box->min[dir], hi = box->max[dir];
        for (int i = 2; i <= 8; ++i) {
            const double x = lo + nk_dyadic_frac(i) * (hi - lo);
            iv.clear();
            if (nk_face_line_ivals(outer, dir, x, box->min[1 - dir], box->max[1 - dir], &iv) != 0)
                continue;
            for (size_t k = 0; k + 1 < iv.size(); k += 2)
                for (const double w : {0.5, 0.25, 0.75}) {
                    const double t = iv[k] + w * (iv[k + 1] - iv[k]);
                    double P[3], N[3];
                    if (nk_face_nrm(dir == 0 ? x : t, dir == 0 ? t : x, f, P, N) < 0)
                        continue;
                    const int at = clear_side(P, N, other);
                    if (at >= 0)
                        return at;
                }
        }
    }
    return -1;
}

// The faces of sh that no chain cuts and that stay in the union, put on
// keep: a whole face lies inside the other shell's solid, outside it or on
// its boundary. It stays when the point just outside it (along its normal)
// lies outside the other solid; of two faces lying on each other with
// agreeing normals only A's copy stays (just inside B's, A's solid lies).
// A face that cannot be placed is left off both lists (it goes with a freed
// twin); one that does not stay is put on drop.
void kept_faces(NK_SHELL* sh, NK_SHELL* other, NK_FACE_TEDLS* lst, bool isA, NK_PTR_ENTRY** keep,
                NK_PTR_ENTRY** drop)
{
    if (!sh || !sh->face0 || !other || !other->face0)
        return;
    if (!other->box)
        nk_set_sh_box(other);
    double d = 100 * nk_tol.dist;
    if (other->box) {
        double diag = 0;
        for (int k = 0; k < 3; ++k)
            diag += (other->box->max[k] - other->box->min[k]) * (other->box->max[k] - other->box->min[k]);
        d = std::max(d, 1e-4 * std::sqrt(diag));
    }
    // Faces clear of the other's box lie outside it, as their points and
    // probes would show: a plate drilled one hole after another keeps the
    // walls of every earlier hole so, without points sought on each.
    const double clear = d + 4 * nk_tol.dist;
    const int far_side = other->outer < 0 ? 1 : 0;
    // Each face is placed once, and the lists hold no face of sh before:
    // appended without a search through the faces placed so far (the
    // walls of every hole of a drilled plate).
    NK_FACE* f = sh->face0;
    do {
        double u = 0, v = 0, P[3], N[3];
        const NK_MMBOX* fb = nk_face_box(f);
        if (other->box && fb && !(lst && has_entry(f, lst)) &&
            !nk_box_near(fb, other->box, clear, 3)) {
            nk_ptr_list_append(f, far_side ? drop : keep);
        } else if (!(lst && has_entry(f, lst)) && nk_face_inner_uv(f, &u, &v, 1e-18, nullptr) == 1 &&
            nk_face_nrm(u, v, f, P, N) >= 0) {
            double Q[3], R[3];
            for (int k = 0; k < 3; ++k) {
                Q[k] = P[k] + d * N[k];
                R[k] = P[k] - d * N[k];
            }
            // A face clear of the other's boundary goes by its own point:
            // the probes along the normal may reach past a thin slab of the
            // other solid that the face lies in. A face whose point lies on
            // that boundary goes by its points clear of it, where it has
            // some: only a face lying on the other throughout goes by the
            // probes.
            int at = clear_side(P, N, other);
            if (at < 0)
                at = spread_side(f, other);
            const int out = at >= 0 ? at : in_solid(Q, other);
            const int in = at < 0 && out == 0 && !isA ? in_solid(R, other) : 0;
            if (out == 0 && in == 0)
                nk_ptr_list_append(f, keep);
            else if (out == 1 || (out == 0 && in == 1))
                nk_ptr_list_append(f, drop);
        }
        f = f->next;
    } while (f && f != sh->face0);
}

// Tedges left unpaired where a face between them went (faces of A and B
// lying on each other with opposite normals) are joined with the tedges
// lying on them. True when the shell is closed afterwards.
bool join_unpaired(NK_SHELL* R)
{
    std::vector<NK_FACE*> open;
    NK_FACE* f = R->face0;
    do {
        if (nk_face_unpaired_te(f, 1))
            open.push_back(f);
        f = f->next;
    } while (f && f != R->face0);
    for (size_t i = 0; i < open.size(); ++i)
        for (size_t j = i + 1; j < open.size(); ++j)
            if (nk_face_unpaired_te(open[i], 1) && nk_face_unpaired_te(open[j], 1))
                nk_face_join_edges(open[i], open[j], 10 * nk_tol.dist);
    // Joining may split tedges of faces that were closed: after any join
    // the whole shell is asked again.
    return open.empty() || !nk_sh_unpaired_te(R, 1);
}

NK_SHELL* join_shells(NK_SHELL* A, NK_SHELL* B, int* err, int outer = 0);

// The number of records in a ring from head (0 for NULL).
template <class Rec>
int ring_len(Rec* head)
{
    int n = 0;
    for (Rec* r = head; r; r = r->next != head ? r->next : nullptr)
        ++n;
    return n;
}

}  // namespace

int nk_loops_to_bnds(NK_PTR_ENTRY** loops, NK_BOUNDARY** holes, NK_BND_NODE* parts, int* err)
{
    if (!loops || !*loops)
        return 0;
    // A loop given up is freed without its tedges, which name it no more.
    const auto give_up = [](NK_BOUNDARY* b, const std::vector<NK_TEDGE*>& tes) {
        for (NK_TEDGE* t : tes)
            t->owner = nullptr;
        b->te0 = nullptr;
        nk_free_bnd(&b);
    };
    std::vector<NK_TEDGE*> tes;
    NK_PTR_ENTRY* e = *loops;
    do {
        NK_TEDGE* te = (NK_TEDGE*)e->value;
        // Only a loop closed on itself is made a boundary.
        if (!closed_loop(te, &tes)) {
            if (err && !*err)
                *err = 1;
            return 1;
        }
        NK_BOUNDARY* b = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te);
        if (!b)
            return 3;
        nk_set_bnd_box(b);
        int ce = 0;
        const int cw = nk_bnd_cw_test(b, &ce);
        if (ce || cw < 0) {
            give_up(b, tes);
            if (err && !*err)
                *err = ce ? ce : 1;
            return ce ? 2 : 1;
        }
        b->btype = cw;
        if (cw == 0) {
            if (add_part(b, parts, err) != 0) {
                give_up(b, tes);
                return 3;
            }
        } else {
            bnd_ring_append(b, holes);
        }
        e = e->next;
    } while (e != *loops);
    return 0;
}

int nk_face_split_loops(NK_FACE_TEDLS** lst, int* err)
{
    return split_loops(lst, nullptr, nullptr, err);
}

NK_SHELL* nk_sh_assemble(NK_SHELL* A, NK_SHELL* B, NK_FACE_TEDLS** lstA, NK_FACE_TEDLS** lstB,
                         int* err)
{
    const bool haveA = lstA && *lstA, haveB = lstB && *lstB;
    if (!haveA && !haveB)
        return nullptr;
    // Whole faces are placed while both shells are still closed.
    if (haveA)
        drop_boundary_chains(*lstA);
    if (haveB)
        drop_boundary_chains(*lstB);
    NK_PTR_ENTRY *keep = nullptr, *dropA = nullptr, *dropB = nullptr;
    kept_faces(A, B, haveA ? *lstA : nullptr, true, &keep, &dropA);
    kept_faces(B, A, haveB ? *lstB : nullptr, false, &keep, &dropB);
    const bool failed = split_loops(lstA, &keep, &dropA, err) != 0 ||
                        split_loops(lstB, &keep, &dropB, err) != 0;
    nk_ptr_list_free(&keep);
    nk_ptr_list_free(&dropA);
    nk_ptr_list_free(&dropB);
    if (failed)
        return nullptr;
    // One shell may lose every face (it lay in the other, sharing faces
    // with it); none left at all is a failure.
    if (!A || !B || (!A->face0 && !B->face0)) {
        nk_free_face_tedls(lstA, 0);
        nk_free_face_tedls(lstB, 0);
        nk_err_hook(kAssembleRoutine, !A || !A->face0 ? 1 : 2, 904, 2, err);
        if (err && !*err)
            *err = kAssembleRoutine;
        return nullptr;
    }
    // Both shells keeping faces, the result bounds their union: a bounded
    // solid when both are solids (outer 1), else the complement of one
    // (outer -1, as for a difference or an intersection, whose operands
    // come turned inside out). The ray that finds the flag otherwise
    // crosses faces holding every hole drilled so far, at each drilling.
    int outer = 0;
    if (A->face0 && B->face0 && (A->outer == 1 || A->outer == -1) &&
        (B->outer == 1 || B->outer == -1))
        outer = A->outer == 1 && B->outer == 1 ? 1 : -1;
    return join_shells(A, B, err, outer);
}

void nk_face_tedls_drop_on_bnd(NK_FACE_TEDLS* lstA, NK_FACE_TEDLS* lstB)
{
    // A new tedge running along an edge of its face cuts nothing. Against
    // the loop, the face beside it is not kept, which the chains crossing
    // the face already say; with the loop, the edge already bounds the kept
    // part (a face's edge lying on a face of the other shell, its twin the
    // real cut there; the shells' edges overlapping). Left in, such a piece
    // would be joined at its ends to the chains that do cut, and the loop
    // would run along the edge and back.
    auto cuts_nothing = [](NK_TEDGE* te, NK_FACE* F) { return te_on_boundary(te, F) != 0; };
    // Decided for all chains before any is freed (freeing clears twins).
    std::vector<std::pair<NK_FACE_TEDLS*, NK_TEDL_CHAIN*>> gone;
    for (NK_FACE_TEDLS* lst : {lstA, lstB})
        for (NK_FACE_TEDLS* f = lst; f; f = f->next != lst ? f->next : nullptr)
            for (NK_TEDL_CHAIN* ch = f->chains; ch; ch = ch->next) {
                bool all = ch->head && ch->tail;
                for (NK_TEDL* r = ch->head; all && r; r = r == ch->tail ? nullptr : r->next)
                    all = cuts_nothing(r->te, f->face);
                if (all)
                    gone.push_back({f, ch});
            }
    for (auto& g : gone) {
        if (g.first->chains == g.second)
            g.first->chains = g.second->next;
        nk_free_tedl_chain(&g.second, 1);
    }
}

NK_SHELL* nk_sh_join_touching(NK_SHELL* A, NK_SHELL* B, int* err)
{
    if (!A || !B || !A->face0 || !B->face0)
        return nullptr;
    return join_shells(A, B, err);
}

NK_SHELL* nk_sh_glue(NK_SHELL* A, NK_SHELL* B, int* err)
{
    if (!A || !B || !A->face0 || !B->face0)
        return nullptr;
    NK_PTR_ENTRY *keep = nullptr, *dropA = nullptr, *dropB = nullptr;
    kept_faces(A, B, nullptr, true, &keep, &dropA);
    kept_faces(B, A, nullptr, false, &keep, &dropB);
    const int nA = ring_len(A->face0), nB = ring_len(B->face0);
    const int kept = ring_len(keep), gone = ring_len(dropA) + ring_len(dropB);
    // Every face placed, some lying on the other shell, and something of
    // each shell left: else the shells are left as they were.
    const bool go = kept + gone == nA + nB && gone > 0 && ring_len(dropA) < nA &&
                    ring_len(dropB) < nB;
    if (go) {
        nk_faces_drop_linked_kept(&dropA, &keep);
        nk_faces_drop_linked_kept(&dropB, &keep);
    }
    nk_ptr_list_free(&keep);
    nk_ptr_list_free(&dropA);
    nk_ptr_list_free(&dropB);
    return go ? join_shells(A, B, err) : nullptr;
}

namespace {

// The faces left in A and B joined into a new shell (A and B left without
// faces), tedges left unpaired joined to those they lie on.
// The faces of both shells in one new shell. outer: its outer flag when
// the caller knows it (applied only when the shell closes), else 0 to find
// it by a ray.
NK_SHELL* join_shells(NK_SHELL* A, NK_SHELL* B, int* err, int outer)
{
    NK_FACE* a0 = A->face0 ? A->face0 : B->face0;
    NK_FACE* b0 = A->face0 ? B->face0 : nullptr;
    if (b0) {
        NK_FACE* al = a0->prev;
        NK_FACE* bl = b0->prev;
        al->next = b0;
        b0->prev = al;
        bl->next = a0;
        a0->prev = bl;
    }
    A->face0 = B->face0 = nullptr;
    NK_SHELL* R = nk_bld_sh(nullptr, nullptr, nullptr, 0, a0);
    if (!R) {
        nk_err_hook(kAssembleRoutine, 3, 904, 2, err);
        return nullptr;
    }
    for (NK_FACE* f = a0;;) {
        f->owner = R;
        f = f->next;
        if (f == a0)
            break;
    }
    const bool closed = join_unpaired(R);
    nk_set_sh_box(R);
    if (outer != 0 && closed)
        R->outer = outer;
    else
        nk_set_sh_outer(R);
    return R;
}

}  // namespace


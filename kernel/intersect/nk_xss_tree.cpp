// nk_xss_tree: patch subdivision trees of the surface-surface intersection.
// Each surface is cut along its knot lines into its non-zero spans, which
// are arranged in a binary tree of boxed blocks (the longer direction
// halved, the first half the larger). Walking both trees together marks the
// spans that can meet the other surface; those get a cached Bezier patch,
// their four boundary curves (each made once and shared with the span
// across it) and the sorted list of spans of the other surface they may
// meet.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cstring>
#include <initializer_list>

// Out of memory while building the trees.
static void no_memory(int* err)
{
    // An error already stored in err is kept, so the first failure is the one reported; a null err
    // makes this a no-op.
    if (err && !*err)
        nk_err_hook(0, 1, 904, 2, err);
}

static bool is_leaf(const NK_XSS_TNODE* n)
{
    return n->nu == 1 && n->nv == 1;
}

static bool overlap(const NK_MMBOX* a, const NK_MMBOX* b, double tol)
{
    // A missing box counts as no overlap, so callers prune a branch whose box is null.
    return a && b && nk_box_near(a, b, tol, 3);
}

static NK_KNOT* cell(const NK_SNODE* nd, int dir)
{
    return dir == 0 ? nd->u : nd->v;
}

// The knot cell at which the span starting at snode ends (dir 0: in u).
static NK_KNOT* span_end(const NK_SNODE* snode, int dir)
{
    // The answer is the knot of the very next node, so snode must be the last node of its knot
    // run; from an earlier node of a multiple knot the span would end where it starts. Null comes
    // back at the end of the net.
    const NK_SNODE* n = dir == 0 ? snode->unext : snode->vnext;
    return n ? cell(n, dir) : nullptr;
}

// ---- span routines -----------------------------------------------------------

void nk_xss_span_box(NK_SURFACE* srf, NK_SNODE* snode, NK_MMBOX* box)
{
    if (!srf || !snode || !box)
        return;
    // nk_srf_span_box takes its span from srf->node, so the field is lent to it and put back; the
    // surface must not be used elsewhere in between.
    NK_SNODE* const saved = srf->node;
    srf->node = snode;
    nk_srf_span_box(srf, box);
    srf->node = saved;
}

// Gives each boundary between spans one owner. Sides run 0 low v, 1 high u, 2 high v, 3 low u. A
// span owns its high sides, and a low side just where the surface begins. With three spans in an
// open u direction, the first owns sides 3 and 1, the others side 1. Sides collapsed to a pole
// have no owner.
int nk_xss_side_owned(NK_SURFACE* srf, NK_SNODE* snode, int side)
{
    if (!srf || !snode)
        return 0;
    const int dir = side == 0 || side == 2 ? 1 : 0;  // the direction crossing the side
    const int pole = dir == 0 ? srf->poleu : srf->polev;
    const int form = dir == 0 ? srf->formu : srf->formv;
    if (side == 0 || side == 3)
        return cell(snode, dir) == cell(srf->node0, dir) && pole != 1 && pole != 3 ? 1 : 0;
    if (span_end(snode, dir) != cell(srf->noden, dir))
        return 1;
    // In a closed direction the last high side is the seam, which already belongs to the first
    // span's low side, so it is refused here.
    return pole != 2 && pole != 3 && form == 0 ? 1 : 0;
}

// Finds the start node of the span across a side, wrapping over the seam when the direction is
// closed and returning null at an open border. Knot cells are compared by address, so nodes of one
// knot run must point to the same cell.
NK_SNODE* nk_xss_span_beside(NK_SURFACE* srf, NK_SNODE* snode, int side)
{
    if (!srf || !snode)
        return nullptr;
    const int dir = side == 0 || side == 2 ? 1 : 0;
    const int form = dir == 0 ? srf->formu : srf->formv;
    NK_KNOT* first = cell(srf->node0, dir);
    NK_KNOT* last = cell(srf->noden, dir);
    auto prev = [dir](NK_SNODE* n) { return dir == 0 ? n->uprev : n->vprev; };
    auto next = [dir](NK_SNODE* n) { return dir == 0 ? n->unext : n->vnext; };
    if (side == 0 || side == 3) {
        NK_SNODE* q = snode;
        // Wrapping backwards goes to the first node on the closing knot; the walk below then steps
        // back from it to the start of the last span.
        if (cell(snode, dir) == first) {
            if (form == 0)
                return nullptr;
            while (q && cell(q, dir) != last)  // the last span of the line
                q = next(q);
            if (!q)
                return nullptr;
        }
        // Back over the run of q's cell: the last node of the run before it.
        NK_KNOT* c = cell(q, dir);
        NK_SNODE* p = prev(q);
        while (p && cell(p, dir) == c)
            p = prev(p);
        return p;
    }
    if (span_end(snode, dir) == last) {
        if (form == 0)
            return nullptr;
        NK_SNODE* q = snode;
        // Walking back, the first node met on the opening knot is the last of its run, which is
        // the one where the first non-zero span starts.
        while (q && cell(q, dir) != first)
            q = prev(q);
        return q;
    }
    return nk_snode_next_knot(srf, snode, dir == 0);
}

// Orders spans by v, then by u, using exact knot values rather than cell addresses. For example (u
// 5, v 0) comes before (u 0, v 1).
int nk_xss_snode_cmp(const NK_SNODE* a, const NK_SNODE* b)
{
    if (*a->v != *b->v)
        return *a->v < *b->v ? -1 : 1;
    if (*a->u != *b->u)
        return *a->u < *b->u ? -1 : 1;
    return 0;
}

// ---- patch caches --------------------------------------------------------------

NK_XSS_PATCH* nk_xss_patch_new()
{
    NK_XSS_PATCH* p = (NK_XSS_PATCH*)nk_mem_alloc(sizeof(NK_XSS_PATCH));
    // The final 1 is ref, the hold this cache puts on its box tree; it makes nk_xss_patch_bip keep
    // the tree instead of handing it over.
    if (p)
        *p = NK_XSS_PATCH{nullptr, nullptr, nullptr, nullptr, 1};
    return p;
}

// Converts the span at srf->node, which the caller must set beforehand. When conversion fails,
// *patch still holds an empty cache that its owner has to free.
void nk_xss_patch_span(NK_SURFACE* srf, NK_XSS_PATCH** patch, int* err)
{
    *patch = nk_xss_patch_new();
    if (!*patch) {
        no_memory(err);
        return;
    }
    NK_SNODE* s = srf->node;
    // A local error code lets a failure be noticed even when the caller passes a null err.
    int e = 0;
    (*patch)->bez = nk_srf_span_bez(srf, nullptr, &e);
    if (e) {
        if (err)
            *err = e;
        return;
    }
    // The end knots are overwritten with those of the span, so parameters on the Bezier patch are
    // parameters of the surface itself and need no mapping.
    NK_SURFACE* b = (*patch)->bez;
    if (!b) {
        no_memory(err);
        return;
    }
    *b->node0->u = *s->u;
    *b->node0->v = *s->v;
    *b->noden->u = *span_end(s, 0);
    *b->noden->v = *span_end(s, 1);
    nk_set_sbox(b);
}

NK_SURFACE* nk_xss_patch_hom(NK_XSS_PATCH* patch)
{
    if (!patch)
        return nullptr;
    if (patch->hbez)
        return patch->hbez;
    if (!patch->bez)
        return nullptr;
    if (patch->bez->ratu || patch->bez->ratv) {
        patch->hbez = nk_srf_copy(patch->bez, nullptr);
        nk_srf_to_hom(patch->hbez);
    } else {
        // Without weights both forms are the same, so the two pointers share one surface. Changing
        // one in place changes the other, and nk_xss_patch_free must release it once.
        patch->hbez = patch->bez;
    }
    return patch->hbez;
}

NK_SURFACE* nk_xss_patch_bez(NK_XSS_PATCH* patch)
{
    if (!patch)
        return nullptr;
    if (patch->bez)
        return patch->bez;
    // Works back from whichever form exists: the power form gives the homogeneous one, which then
    // gives the plain Bezier patch. Each in-place conversion acts on a copy, leaving the source
    // form valid.
    if (!patch->hbez && patch->pow) {
        patch->hbez = nk_srf_copy(patch->pow, nullptr);
        nk_srf_pow_to_bez(patch->hbez);
    }
    if (!patch->hbez)
        return nullptr;
    if (patch->hbez->ratu || patch->hbez->ratv) {
        patch->bez = nk_srf_copy(patch->hbez, nullptr);
        nk_srf_to_nonhom(patch->bez);
    } else {
        patch->bez = patch->hbez;
    }
    return patch->bez;
}

NK_SURFACE* nk_xss_patch_pow(NK_XSS_PATCH* patch)
{
    if (!patch)
        return nullptr;
    if (patch->pow)
        return patch->pow;
    if (!patch->hbez && patch->bez)
        nk_xss_patch_hom(patch);
    if (!patch->hbez)
        return nullptr;
    patch->pow = nk_srf_copy(nk_xss_patch_bez(patch), nullptr);
    nk_srf_bez_to_pow(patch->pow);
    return patch->pow;
}

NK_SBX* nk_xss_patch_bip(NK_XSS_PATCH* patch, int* err)
{
    if (!patch)
        return nullptr;
    // With ref 0 the cached tree is handed over: the cache forgets it and the caller becomes
    // responsible for it. Otherwise the cache keeps it and the caller just borrows.
    if (patch->bip) {
        NK_SBX* b = patch->bip;
        if (patch->ref == 0)
            patch->bip = nullptr;
        return b;
    }
    NK_SBX* b = nk_sbx_new(nk_xss_patch_bez(patch), err);
    if (!b)
        return nullptr;
    // The hold must be recorded on the tree itself, because nk_sbx_free leaves a node alone while
    // its refs are non-zero. With ref 0 the new tree is not cached and belongs to the caller.
    if (patch->ref) {
        b->refs = patch->ref;
        patch->bip = b;
    }
    return b;
}

void nk_xss_patch_free(NK_XSS_PATCH** patch)
{
    if (!patch || !*patch)
        return;
    NK_XSS_PATCH* p = *patch;
    // Drops the shared pointer of a non-rational patch first; otherwise the same surface would be
    // freed twice.
    if (p->hbez == p->bez)
        p->hbez = nullptr;
    nk_srf_bez_free(&p->bez);
    nk_srf_bez_free(&p->hbez);
    nk_srf_bez_free(&p->pow);
    if (p->bip) {
        // Takes back just this cache's hold, so a tree that someone else still holds survives the
        // call below.
        p->bip->refs -= p->ref;
        if (p->bip->refs < 0)
            p->bip->refs = 0;
        nk_sbx_free(&p->bip);
    }
    nk_mem_free((void**)patch, sizeof(NK_XSS_PATCH));
}

// ---- building ----------------------------------------------------------------

NK_XSS_TNODE* nk_xss_tree_node(NK_SURFACE* srf, NK_SNODE* snode, int nu, int nv, int iu, int iv,
                               NK_MMBOX* box, double tol, int* counter)
{
    // A null snode is an expected input: it arises when the walk to the second half runs off the
    // net, and that half is then simply absent.
    if (!srf || !snode || nu < 1 || nv < 1)
        return nullptr;
    *counter += 1;
    NK_XSS_TNODE* n = (NK_XSS_TNODE*)nk_mem_alloc(sizeof(NK_XSS_TNODE));
    if (!n)
        return nullptr;
    // Zeroing makes nk_xss_tree_free usable on a half-built node, since children, patch, pairs and
    // ownership flags all read as empty.
    std::memset(n, 0, sizeof(NK_XSS_TNODE));
    n->nu = nu;
    n->nv = nv;
    n->iu = iu;
    n->iv = iv;
    n->snode = snode;
    // The serial is taken before the children are built, giving pre-order numbers. Nodes dropped
    // later have used theirs up, so gaps can occur.
    n->id = *counter;
    n->box = nk_mmbox_get(3);
    if (!n->box) {
        nk_xss_tree_free(&n);
        return nullptr;
    }
    if (is_leaf(n)) {
        nk_xss_span_box(srf, snode, n->box);
    } else {
        // Equal counts split in u. A 5 x 3 block becomes 3 x 3 and 2 x 3, the second half starting
        // three spans further on in u.
        const int dir = nv <= nu ? 0 : 1;
        const int count = dir == 0 ? nu : nv;
        const int first = count - count / 2;
        NK_SNODE* second = snode;
        for (int i = 0; i < first && second; ++i)
            second = nk_snode_next_knot(srf, second, dir == 0);
        if (dir == 0) {
            n->lo = nk_xss_tree_node(srf, snode, first, nv, iu, iv, box, tol, counter);
            n->hi = nk_xss_tree_node(srf, second, count / 2, nv, iu + first, iv, box, tol, counter);
        } else {
            n->lo = nk_xss_tree_node(srf, snode, nu, first, iu, iv, box, tol, counter);
            n->hi = nk_xss_tree_node(srf, second, nu, count / 2, iu, iv + first, box, tol, counter);
        }
        // One missing half is tolerated, so an inner node may have a single child and every walk
        // has to allow for null. A block that lost both halves goes too.
        if (!n->lo && !n->hi) {
            nk_xss_tree_free(&n);
            return nullptr;
        }
        for (NK_XSS_TNODE* c : {n->lo, n->hi})
            if (c)
                c->parent = n;
        nk_box_union(n->lo ? n->lo->box : nullptr, n->hi ? n->hi->box : nullptr, n->box, 3);
    }
    // The region test comes after the children are built, so it removes whole subtrees. The return
    // relies on the free having set n to null.
    if (box && !overlap(n->box, box, tol))
        nk_xss_tree_free(&n);
    return n;
}

NK_XSS_TNODE* nk_xss_tree_build(NK_SURFACE* srf, NK_MMBOX* box, double tol)
{
    if (!srf || srf->dim != 3 || !srf->node0)
        return nullptr;
    int counter = 0;
    // The counter starts at 0 and is raised before use, so the root gets serial 1.
    return nk_xss_tree_node(srf, srf->node0, nk_srf_nspan_u(srf), nk_srf_nspan_v(srf), 0, 0, box,
                            tol, &counter);
}

// Descends both trees at once, cutting off wherever the boxes are farther apart than tol. Marks
// start at pairs of leaves and are passed up on return, so a marked node has marked ancestors;
// nk_xss_tree_leaves and nk_xss_tree_unmark depend on that to skip unmarked branches.
void nk_xss_tree_mark(NK_XSS_TNODE* a, NK_XSS_TNODE* b, double tol)
{
    if (!a || !b || !overlap(a->box, b->box, tol))
        return;
    const bool la = is_leaf(a), lb = is_leaf(b);
    auto marked = [](const NK_XSS_TNODE* n) { return n && n->mark; };
    if (la && lb) {
        a->mark = b->mark = 1;
    } else if (la) {
        nk_xss_tree_mark(a, b->lo, tol);
        nk_xss_tree_mark(a, b->hi, tol);
        if (marked(b->lo) || marked(b->hi))
            b->mark = 1;
    } else if (lb) {
        nk_xss_tree_mark(a->lo, b, tol);
        nk_xss_tree_mark(a->hi, b, tol);
        if (marked(a->lo) || marked(a->hi))
            a->mark = 1;
    } else {
        for (NK_XSS_TNODE* ac : {a->lo, a->hi})
            for (NK_XSS_TNODE* bc : {b->lo, b->hi}) {
                nk_xss_tree_mark(ac, bc, tol);
                // Tested after each of the four combinations; marks are never cleared during this
                // walk, so one that is already set stays valid.
                if (marked(ac))
                    a->mark = 1;
                if (marked(bc))
                    b->mark = 1;
            }
    }
}

// A side record holding the Bezier patch's boundary curve of side i.
static NK_PLY_DAT* side_record(NK_SURFACE* bez, int side)
{
    NK_PLY_DAT* pd = nk_bld_ply_dat(bez->dim);
    if (!pd)
        return nullptr;
    // Sides 0 and 2 are the low and high v borders, sides 3 and 1 the low and high u borders. The
    // curves run in the increasing parameter, not around the patch.
    pd->bez = side == 0 || side == 2 ? nk_srf_bez_iso_v(side == 0 ? 0 : 1, bez, nullptr)
                                     : nk_srf_bez_iso_u(side == 3 ? 0 : 1, bez, nullptr);
    // Callers read a null return as failure, so the free has to leave pd null.
    if (!pd->bez)
        nk_free_ply_dat(&pd);
    return pd;
}

// Sets a leaf's corners and boundary curves and returns how many curves could not be made.
// Neighbours are looked up from root, and their marks must still be set, because an unmarked
// neighbour will never make its own curves.
int nk_xss_leaf_sides(NK_SURFACE* srf, NK_XSS_TNODE* leaf, NK_XSS_TNODE* root)
{
    NK_SURFACE* bez = leaf && leaf->patch ? leaf->patch->bez : nullptr;
    if (!bez)
        return 0;
    int failed = 0;
    NK_SNODE* c0 = bez->node0;
    NK_SNODE* c1 = c0;
    for (int i = 0; i < bez->mu && c1->unext; ++i)
        c1 = c1->unext;
    NK_SNODE* c3 = c0;
    NK_SNODE* c2 = c1;
    // Both upper corners climb together from the two lower ones, giving the order low u low v,
    // high u low v, high u high v, low u high v.
    for (int j = 0; j < bez->mv && c3->vnext && c2->vnext; ++j) {
        c3 = c3->vnext;
        c2 = c2->vnext;
    }
    // These point into the patch's own nodes, so they are valid only while leaf->patch->bez lives.
    leaf->corner[0] = c0->Pw;
    leaf->corner[1] = c1->Pw;
    leaf->corner[2] = c2->Pw;
    leaf->corner[3] = c3->Pw;
    // All owned curves are made before any sharing, so that a leaf which is its own neighbour
    // finds both of its sides settled.
    for (int i = 0; i < 4; ++i)
        if (nk_xss_side_owned(srf, leaf->snode, i)) {
            leaf->own[i] = 1;
            leaf->side[i] = side_record(bez, i);
            failed += leaf->side[i] ? 0 : 1;
        }
    for (int i = 0; i < 4; ++i) {
        NK_SNODE* nb = nk_xss_span_beside(srf, leaf->snode, i);
        NK_XSS_TNODE* other = nullptr;
        if (nb)
            nk_xss_tree_leaf(root, nb, &other);
        // There is no neighbour at an open border, or when the region test dropped the span
        // across. An unowned side then stays null, as at a pole of an open direction.
        if (!other)
            continue;
        // Side 1 of one span lies on side 3 of the next, and side 2 on side 0.
        const int opp = (i + 2) % 4;
        if (leaf->own[i]) {
            // A surface closed with one span: the leaf is its own neighbour.
            if (!other->own[opp])
                other->side[opp] = leaf->side[i];
        } else if (!leaf->side[i] && !other->side[opp] && !other->mark) {
            leaf->own[i] = 1;
            leaf->side[i] = side_record(bez, i);
            failed += leaf->side[i] ? 0 : 1;
        }
    }
    return failed;
}

void nk_xss_tree_leaves(NK_SURFACE* srf, NK_XSS_TNODE* node, NK_XSS_TNODE* root, int* err)
{
    if (!node || !node->mark)
        return;
    if (!is_leaf(node)) {
        nk_xss_tree_leaves(srf, node->lo, root, err);
        if (err && *err)
            return;
        nk_xss_tree_leaves(srf, node->hi, root, err);
        return;
    }
    // nk_xss_patch_span reads the span from srf->node; the old node is restored before the error
    // test so that a failure leaves the surface unchanged.
    NK_SNODE* const saved = srf->node;
    srf->node = node->snode;
    nk_xss_patch_span(srf, &node->patch, err);
    srf->node = saved;
    if (err && *err)
        return;
    // The leaf now takes the box of its Bezier patch. Boxes of its ancestors are out of date until
    // nk_xss_tree_rebox runs.
    const NK_MMBOX* b = nk_ob_box(node->patch->bez);
    if (b)
        nk_box_copy(b, node->box, 3);
    if (nk_xss_leaf_sides(srf, node, root))
        no_memory(err);
}

void nk_xss_tree_unmark(NK_XSS_TNODE* node)
{
    // Stopping at an unmarked node is enough, because no mark can lie below one.
    if (!node || !node->mark)
        return;
    node->mark = 0;
    nk_xss_tree_unmark(node->lo);
    nk_xss_tree_unmark(node->hi);
}

void nk_xss_tree_rebox(NK_XSS_TNODE* node)
{
    if (!node || is_leaf(node))
        return;
    // Children come first, since the union must read boxes that are already renewed.
    nk_xss_tree_rebox(node->lo);
    nk_xss_tree_rebox(node->hi);
    nk_box_union(node->lo ? node->lo->box : nullptr, node->hi ? node->hi->box : nullptr, node->box,
                 3);
}

void nk_xss_tree_pairs(NK_XSS_TNODE* a, NK_XSS_TNODE* b, double tol, int* err)
{
    if (!a || !b || !overlap(a->box, b->box, tol))
        return;
    const bool la = is_leaf(a), lb = is_leaf(b);
    if (la && lb) {
        // The oriented slabs give a second test after the plain boxes. When either leaf has no
        // patch the slab test is left out and the pair is kept.
        NK_SBX* ba = a->patch ? nk_xss_patch_bip(a->patch, err) : nullptr;
        if (err && *err)
            return;
        NK_SBX* bb = b->patch ? nk_xss_patch_bip(b->patch, err) : nullptr;
        if (err && *err)
            return;
        if (ba && bb && !nk_bip_obox_overlap(ba->obox, bb->obox, tol))
            return;
        NK_XSS_PAIR* p = (NK_XSS_PAIR*)nk_mem_alloc(sizeof(NK_XSS_PAIR));
        if (!p) {
            no_memory(err);
            return;
        }
        std::memset(p, 0, sizeof(NK_XSS_PAIR));
        // The pair is put at the head of a's list only; the records on b's side come later from
        // nk_xss_tree_mirror_pairs.
        p->other = b;
        p->next = a->pairs;
        if (a->pairs)
            a->pairs->prev = p;
        a->pairs = p;
    } else if (la) {
        nk_xss_tree_pairs(a, b->lo, tol, err);
        if (!err || !*err)
            nk_xss_tree_pairs(a, b->hi, tol, err);
    } else if (lb) {
        nk_xss_tree_pairs(a->lo, b, tol, err);
        if (!err || !*err)
            nk_xss_tree_pairs(a->hi, b, tol, err);
    } else {
        for (NK_XSS_TNODE* ac : {a->lo, a->hi})
            for (NK_XSS_TNODE* bc : {b->lo, b->hi}) {
                nk_xss_tree_pairs(ac, bc, tol, err);
                if (err && *err)
                    return;
            }
    }
}

static int pair_cmp(const NK_XSS_PAIR* a, const NK_XSS_PAIR* b)
{
    return nk_xss_snode_cmp(a->other->snode, b->other->snode);
}

// Merge sort on the linked list by the other leaf's span. A negative count means count the records
// first; a positive one must not exceed the list's length, or the walk to the middle runs off its
// end.
void nk_xss_pair_sort(NK_XSS_PAIR** list, int count)
{
    if (!list || !*list)
        return;
    if (count < 0) {
        count = 0;
        for (NK_XSS_PAIR* p = *list; p; p = p->next)
            ++count;
    }
    if (count < 2)
        return;
    NK_XSS_PAIR* first = *list;
    if (count == 2) {
        NK_XSS_PAIR* second = first->next;
        if (pair_cmp(first, second) > 0) {
            NK_XSS_PAIR* after = second->next;
            // Only the two records are relinked; whatever follows them stays attached behind the
            // new second one.
            second->prev = first->prev;
            second->next = first;
            first->prev = second;
            first->next = after;
            if (after)
                after->prev = first;
            *list = second;
        }
        return;
    }
    // The first half takes the odd record: five split into three and two, matching the counts
    // passed to the recursive calls.
    const int n1 = count - count / 2;
    NK_XSS_PAIR* mid = first;
    for (int i = 0; i < n1; ++i)
        mid = mid->next;
    // Two separate lists, each sorted, then merged.
    mid->prev->next = nullptr;
    mid->prev = nullptr;
    NK_XSS_PAIR* a = first;
    NK_XSS_PAIR* b = mid;
    nk_xss_pair_sort(&a, n1);
    nk_xss_pair_sort(&b, count / 2);
    NK_XSS_PAIR* head = nullptr;
    NK_XSS_PAIR* tail = nullptr;
    while (a || b) {
        NK_XSS_PAIR* take;
        // On equal keys the record of the second half goes first, so the sort is not stable.
        if (!b || (a && pair_cmp(a, b) < 0)) {
            take = a;
            a = a->next;
        } else {
            take = b;
            b = b->next;
        }
        take->prev = tail;
        take->next = nullptr;
        if (tail)
            tail->next = take;
        else
            head = take;
        tail = take;
    }
    *list = head;
}

void nk_xss_tree_sort_pairs(NK_XSS_TNODE* node)
{
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(node); l; l = nk_xss_next_leaf(l))
        nk_xss_pair_sort(&l->pairs, -1);
}

// Turns every pair on A's leaves into one on B's. It adds without looking for existing records, so
// a second run would duplicate them.
int nk_xss_tree_mirror_pairs(NK_XSS_TNODE* rootA)
{
    int failed = 0;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(rootA); l; l = nk_xss_next_leaf(l))
        for (NK_XSS_PAIR* e = l->pairs; e; e = e->next) {
            NK_XSS_PAIR* p = (NK_XSS_PAIR*)nk_mem_alloc(sizeof(NK_XSS_PAIR));
            if (!p) {
                ++failed;
                continue;
            }
            std::memset(p, 0, sizeof(NK_XSS_PAIR));
            NK_XSS_TNODE* m = e->other;
            p->other = l;
            // Adding at the head leaves B's lists in reverse order of the visits, which is why
            // they are sorted afterwards.
            p->next = m->pairs;
            if (m->pairs)
                m->pairs->prev = p;
            m->pairs = p;
        }
    return failed;
}

NK_XSS_TNODE* nk_xss_tree_leaf(NK_XSS_TNODE* root, NK_SNODE* snode, NK_XSS_TNODE** leaf)
{
    NK_XSS_TNODE* n = root;
    while (n && n->snode != snode) {
        NK_XSS_TNODE* h = n->hi;
        // The second half is taken when its start is not beyond the wanted span in either
        // direction. Among four spans in u, span 3 goes to the half starting at 2, then to its
        // second child. A span dropped from the tree ends in null.
        if (h && *h->snode->v <= *snode->v && *h->snode->u <= *snode->u)
            n = h;
        else
            n = n->lo;
    }
    // An inner block shares its start node with its first half, so the match may come above the
    // leaf; following lo leads down to it.
    while (n && !is_leaf(n))
        n = n->lo;
    if (leaf)
        *leaf = n;
    return n;
}

void nk_xss_tree_free(NK_XSS_TNODE** node)
{
    if (!node || !*node)
        return;
    NK_XSS_TNODE* n = *node;
    nk_xss_tree_free(&n->lo);
    nk_xss_tree_free(&n->hi);
    // Curves borrowed from a neighbour are skipped; their owner frees them, possibly before this
    // node goes.
    for (int i = 0; i < 4; ++i)
        if (n->own[i])
            nk_free_ply_dat(&n->side[i]);
    nk_xss_patch_free(&n->patch);
    while (NK_XSS_PAIR* p = n->pairs) {
        n->pairs = p->next;
        for (NK_CSXD*& x : p->sidex)
            nk_free_csxd(&x);
        nk_mem_free((void**)&p, sizeof(NK_XSS_PAIR));
    }
    nk_mmbox_put(&n->box, 3);
    nk_mem_free((void**)node, sizeof(NK_XSS_TNODE));
}

void nk_xss_trees(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_MMBOX* box, double tol,
                  NK_XSS_TNODE** treeA, NK_XSS_TNODE** treeB, int* err)
{
    int e = 0;
    if (!err)
        err = &e;
    NK_XSS_TNODE* a = nk_xss_tree_build(srfA, box, tol);
    NK_XSS_TNODE* b = nk_xss_tree_build(srfB, box, tol);
    // Without a region box a tree misses spans only when memory ran out.
    auto incomplete = [box](NK_SURFACE* s, NK_XSS_TNODE* t) {
        // A 4 x 3 surface must have 12 leaves. With a region box missing leaves are normal, so the
        // count is not checked.
        return !box && s && s->dim == 3 &&
               nk_xss_leaf_count(t) != nk_srf_nspan_u(s) * nk_srf_nspan_v(s);
    };
    if (incomplete(srfA, a) || incomplete(srfB, b)) {
        no_memory(err);
    } else {
        // Both trees must be fully marked before patches are made, as side ownership looks at the
        // neighbours' marks.
        nk_xss_tree_mark(a, b, tol);
        nk_xss_tree_leaves(srfA, a, a, err);
        if (!*err)
            nk_xss_tree_leaves(srfB, b, b, err);
    }
    if (!*err) {
        // Marks have served their purpose once both trees have their sides. The boxes are rebuilt
        // before pairing, so that the pairs are tested against the patch boxes.
        nk_xss_tree_unmark(a);
        nk_xss_tree_unmark(b);
        nk_xss_tree_rebox(a);
        nk_xss_tree_rebox(b);
        nk_xss_tree_pairs(a, b, tol, err);
    }
    if (!*err) {
        // A is sorted, then mirrored, then B is sorted; sorting B any earlier would miss the
        // mirrored records.
        nk_xss_tree_sort_pairs(a);
        if (nk_xss_tree_mirror_pairs(a))
            no_memory(err);
        nk_xss_tree_sort_pairs(b);
    }
    if (*err) {
        // On failure both trees are released and the output pointers are left unwritten.
        nk_xss_tree_free(&a);
        nk_xss_tree_free(&b);
        return;
    }
    *treeA = a;
    *treeB = b;
}

// nk_bnd_tree: the small lists and the loop nesting tree with which a face
// cut by new loops is rebuilt: rings of plain pointers (faces, tedge rings),
// the tree of outer loops and holes, the faces made from that tree, and the
// removal of faces that lost their connection to the kept part of a shell.
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"

#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/construct/nk_srf_sub.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"

#include <unordered_set>
#include <vector>

namespace {

const int kTreeRoutine = 6024;

// Tedges of a ring or of a NULL-ended chain, from first. Links that run
// into a ring not through first (a wrong splice) end the list where they
// turn back, so that the walk ends.
std::vector<NK_TEDGE*> chain_tedges(NK_TEDGE* first)
{
    std::vector<NK_TEDGE*> v;
    nk_te_chain(first, &v);
    return v;
}

NK_FACE* te_face(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// Takes b out of whatever ring it is in, moving its face's first-loop
// pointer on when it named b; b becomes a ring of one.
void bnd_unlink(NK_BOUNDARY* b)
{
    NK_BOUNDARY* n = b->next && b->next != b ? b->next : nullptr;
    if (b->owner && b->owner->bnd0 == b)
        b->owner->bnd0 = n;
    if (b->next && b->prev && b->next != b) {
        b->prev->next = b->next;
        b->next->prev = b->prev;
    }
    b->next = b->prev = b;
}

// Appends b (a ring of one) at the end of the ring *ring.
void bnd_append(NK_BOUNDARY* b, NK_BOUNDARY** ring)
{
    if (!*ring) {
        *ring = b;
        b->next = b->prev = b;
        return;
    }
    NK_BOUNDARY* h = *ring;
    b->prev = h->prev;
    b->next = h;
    h->prev->next = b;
    h->prev = b;
}

// Moves a loop to the drop ring; its tedge ring goes to teRings unless the
// tedges are kept with it.
void bnd_drop(NK_BOUNDARY* b, int keep_tedges, NK_BOUNDARY** drop, NK_PTR_ENTRY** teRings)
{
    if (!keep_tedges && b->te0) {
        nk_ptr_list_append(b->te0, teRings);
        b->te0 = nullptr;
    }
    bnd_unlink(b);
    bnd_append(b, drop);
}

void node_unlink(NK_BND_NODE* n)
{
    n->prev->next = n->next;
    n->next->prev = n->prev;
    n->next = n->prev = n;
}

// Links n (a ring of one) in before at (at the end of at's ring).
void node_link_before(NK_BND_NODE* n, NK_BND_NODE* at)
{
    n->prev = at->prev;
    n->next = at;
    at->prev->next = n;
    at->prev = n;
}

std::vector<NK_BND_NODE*> node_ring(NK_BND_NODE* first)
{
    std::vector<NK_BND_NODE*> v;
    if (!first)
        return v;
    NK_BND_NODE* n = first;
    do {
        v.push_back(n);
        n = n->next;
    } while (n && n != first);
    return v;
}

}  // namespace

// ---- pointer rings -------------------------------------------------------------

NK_PTR_ENTRY* nk_ptr_list_append(void* value, NK_PTR_ENTRY** list)
{
    if (!list)
        return nullptr;
    NK_PTR_ENTRY* e = (NK_PTR_ENTRY*)nk_bld_dbl(*list, *list ? (*list)->prev : nullptr,
                                                sizeof(NK_PTR_ENTRY));
    if (!e)
        return nullptr;
    e->value = value;
    if (!*list)
        *list = e;
    return e;
}

void nk_ptr_list_add_new(void* value, NK_PTR_ENTRY** list)
{
    if (list && nk_ptr_list_lacks(value, list))
        nk_ptr_list_append(value, list);
}

static NK_PTR_ENTRY* ptr_list_find(void* value, NK_PTR_ENTRY* head)
{
    NK_PTR_ENTRY* e = head;
    if (!e)
        return nullptr;
    do {
        if (e->value == value)
            return e;
        e = e->next;
    } while (e != head);
    return nullptr;
}

int nk_ptr_list_lacks(void* value, NK_PTR_ENTRY** list)
{
    return list && ptr_list_find(value, *list) ? 0 : 1;
}

// Unlinks and frees e; the neighbour given back is e's predecessor, NULL
// when e was alone.
static NK_PTR_ENTRY* ptr_entry_free(NK_PTR_ENTRY* e)
{
    NK_PTR_ENTRY* p = e->prev != e ? e->prev : nullptr;
    e->prev->next = e->next;
    e->next->prev = e->prev;
    nk_mem_free((void**)&e, sizeof(NK_PTR_ENTRY));
    return p;
}

void nk_ptr_list_remove(void* value, NK_PTR_ENTRY** list)
{
    NK_PTR_ENTRY* e = list ? ptr_list_find(value, *list) : nullptr;
    if (e)
        *list = ptr_entry_free(e);
}

void nk_ptr_list_take(void* value, NK_PTR_ENTRY** list)
{
    NK_PTR_ENTRY* e = list ? ptr_list_find(value, *list) : nullptr;
    if (!e)
        return;
    NK_PTR_ENTRY* n = e->next != e ? e->next : nullptr;
    const bool head = e == *list;
    ptr_entry_free(e);
    if (head)
        *list = n;
}

void nk_ptr_list_free(NK_PTR_ENTRY** list)
{
    if (!list || !*list)
        return;
    NK_PTR_ENTRY* e = *list;
    e->prev->next = nullptr;
    while (e) {
        NK_PTR_ENTRY* n = e->next;
        nk_mem_free((void**)&e, sizeof(NK_PTR_ENTRY));
        e = n;
    }
    *list = nullptr;
}

// ---- lists of tedge rings ---------------------------------------------------------

int nk_te_chain_ok(NK_TEDGE* first)
{
    // Two walkers, one twice as fast, meet only on a ring; the links are
    // sound when there is none or first lies on it.
    NK_TEDGE* slow = first;
    NK_TEDGE* fast = first;
    while (fast && fast->next) {
        slow = slow->next;
        fast = fast->next->next;
        if (slow != fast)
            continue;
        NK_TEDGE* te = slow;
        do {
            if (te == first)
                return 1;
            te = te->next;
        } while (te != slow);
        return 0;
    }
    return 1;
}

int nk_te_chain(NK_TEDGE* first, std::vector<NK_TEDGE*>* out)
{
    out->clear();
    if (nk_te_chain_ok(first)) {
        for (NK_TEDGE* te = first; te; te = te->next) {
            out->push_back(te);
            if (te->next == first)
                break;
        }
        return 1;
    }
    // Rare: the walk stops at the first tedge met again.
    std::unordered_set<NK_TEDGE*> seen;
    for (NK_TEDGE* te = first; te && seen.insert(te).second; te = te->next)
        out->push_back(te);
    return 0;
}

void nk_te_rings_free(NK_PTR_ENTRY** list)
{
    if (!list || !*list)
        return;
    NK_PTR_ENTRY* e = *list;
    do {
        NK_TEDGE* te = (NK_TEDGE*)e->value;
        e->value = nullptr;
        nk_free_te_ring(&te);
        e = e->next;
    } while (e != *list);
    nk_ptr_list_free(list);
}

void nk_te_rings_dedup(NK_PTR_ENTRY** list)
{
    if (!list || !*list)
        return;
    std::vector<NK_PTR_ENTRY*> entries;
    NK_PTR_ENTRY* e = *list;
    do {
        entries.push_back(e);
        e = e->next;
    } while (e != *list);
    std::vector<NK_TEDGE*> seen;
    for (NK_PTR_ENTRY* x : entries) {
        NK_TEDGE* te = (NK_TEDGE*)x->value;
        bool dup = false;
        for (NK_TEDGE* s : seen)
            dup = dup || s == te;
        if (dup) {
            if (x == *list)
                *list = x->next;
            ptr_entry_free(x);
            continue;
        }
        for (NK_TEDGE* t : chain_tedges(te))
            seen.push_back(t);
    }
}

void nk_te_rings_share(NK_PTR_ENTRY** listA, NK_PTR_ENTRY** listB, int* res)
{
    if (!res)
        return;
    *res = 0;
    if (!listA || !*listA || !listB || !*listB)
        return;
    NK_PTR_ENTRY* e = *listA;
    do {
        if (!nk_te_chain_ok((NK_TEDGE*)e->value)) {
            *res = 2;
            return;
        }
        for (NK_TEDGE* te : chain_tedges((NK_TEDGE*)e->value)) {
            if (te->next && te->next->prev != te) {
                *res = 2;
                return;
            }
            if (ptr_list_find(te, *listB)) {
                *res = 1;
                return;
            }
        }
        e = e->next;
    } while (e != *listA);
}

void nk_te_twin_faces(NK_PTR_ENTRY** teRings, NK_PTR_ENTRY** faces)
{
    nk_te_twin_faces_kept(teRings, faces, nullptr);
}

void nk_te_twin_faces_kept(NK_PTR_ENTRY** teRings, NK_PTR_ENTRY** faces, NK_PTR_ENTRY** keep)
{
    if (!teRings || !*teRings || !faces)
        return;
    NK_PTR_ENTRY* e = *teRings;
    do {
        for (NK_TEDGE* te : chain_tedges((NK_TEDGE*)e->value)) {
            NK_TEDGE* tw = te->twin;
            if (!tw || tw == te)
                continue;
            NK_FACE* f = te_face(tw);
            // A face known to stay keeps the twin: freeing the dropped
            // tedge leaves it unpaired, holding the shared edge.
            if (f && f != te_face(te) && (!keep || nk_ptr_list_lacks(f, keep))) {
                nk_ptr_list_add_new(f, faces);
                tw->twin = nullptr;
            }
        }
        e = e->next;
    } while (e != *teRings);
}

void nk_faces_drop_linked(NK_PTR_ENTRY** faces)
{
    nk_faces_drop_linked_kept(faces, nullptr);
}

void nk_faces_drop_linked_kept(NK_PTR_ENTRY** faces, NK_PTR_ENTRY** keep)
{
    if (!faces || !*faces || !(*faces)->value)
        return;
    // The list grows while it is walked: faces reached through twins of a
    // listed face are appended and visited in their turn.
    NK_PTR_ENTRY* e = *faces;
    do {
        NK_FACE* f = (NK_FACE*)e->value;
        NK_BOUNDARY* b = f ? f->bnd0 : nullptr;
        for (NK_BOUNDARY* bb = b; bb; bb = bb->next) {
            for (NK_TEDGE* te : chain_tedges(bb->te0)) {
                NK_TEDGE* tw = te->twin;
                if (!tw || tw == te)
                    continue;
                NK_FACE* g = te_face(tw);
                // A face known to stay is not reached: its tedge is left
                // unpaired (with the shared edge) when f is freed.
                if (g && g != f && keep && !nk_ptr_list_lacks(g, keep) &&
                    nk_ptr_list_lacks(g, faces))
                    continue;
                if (g && g != f)
                    nk_ptr_list_add_new(g, faces);
                if (tw->twin == te)
                    tw->twin = nullptr;
                te->twin = nullptr;
            }
            if (bb->next == b)
                break;
        }
        e = e->next;
    } while (e != *faces);
    e = *faces;
    do {
        NK_FACE* f = (NK_FACE*)e->value;
        e->value = nullptr;
        if (f)
            nk_free_face(&f);
        e = e->next;
    } while (e != *faces);
    nk_ptr_list_free(faces);
}

// ---- the nesting tree of loops --------------------------------------------------

NK_BND_NODE* nk_bnd_node_new(NK_BND_NODE* next, NK_BND_NODE* prev, int outer, NK_BOUNDARY* bnd,
                             NK_BND_NODE* children)
{
    NK_BND_NODE* n = (NK_BND_NODE*)nk_bld_dbl(next, prev, sizeof(NK_BND_NODE));
    if (!n)
        return nullptr;
    n->outer = outer;
    n->bnd = bnd;
    n->children = children;
    return n;
}

// Whether the loop's box is its box for good: every tedge already split
// into monotone pieces, so that the containment test neither splits one
// nor sets the box again.
static bool settled(const NK_BOUNDARY* b)
{
    if (!b->box || !b->te0)
        return false;
    const NK_TEDGE* te = b->te0;
    do {
        if (!te->mono)
            return false;
        te = te->next;
    } while (te && te != b->te0);
    return te != nullptr;
}

static int inside(NK_BOUNDARY* x, NK_BOUNDARY* y, int* err)
{
    // Settled loops whose boxes do not nest are apart, as the containment
    // test would find by the same boxes: a face holding many holes places
    // each against all the others, and nearly every pair is decided so.
    if (x && y && x->box && y->box && !nk_box_in_box_eps(x->box, y->box, 1e-11, 2) &&
        settled(x) && settled(y))
        return 0;
    return nk_bnd_in_bnd(x, y, err) == 1 && !*err;
}

// The insertion below; held_by_none: node's loop is known to lie in no
// child of parent (the holding search tested them all), so that only
// whether a child lies inside it is asked.
static void node_insert(NK_BND_NODE* node, NK_BND_NODE* parent, bool held_by_none, int* err)
{
    if (!node || !parent || !err)
        return;
    if (held_by_none && parent->children) {
        // Mostly no child lies inside the new loop: found so in place, the
        // loop goes first; else the search below moves the children.
        bool holds = false;
        NK_BND_NODE* s = parent->children;
        do {
            if (!(node->apart == 1 && s->apart == 1) && inside(s->bnd, node->bnd, err)) {
                holds = true;
                break;
            }
            if (*err)
                return;
            s = s->next;
        } while (s && s != parent->children);
        if (!holds) {
            node->next = node->prev = node;
            node_link_before(node, parent->children);
            parent->children = node;
            return;
        }
    }
    for (;;) {
        if (!parent->children) {
            node->next = node->prev = node;
            parent->children = node;
            return;
        }
        NK_BND_NODE* deeper = nullptr;
        std::vector<NK_BND_NODE*> sibs = node_ring(parent->children);
        for (size_t i = 0; i < sibs.size() && !deeper; ++i) {
            NK_BND_NODE* s = sibs[i];
            // A loop equal to one in the tree (each inside the other) goes
            // under it: a new loop along a face's whole boundary replaces
            // that boundary.
            const bool both_apart = node->apart == 1 && s->apart == 1;
            if (!held_by_none && !both_apart && inside(node->bnd, s->bnd, err)) {
                deeper = s;
                break;
            }
            if (*err)
                return;
            if (!both_apart && inside(s->bnd, node->bnd, err)) {
                // s and every later sibling inside the new loop move under it,
                // all found before any moves: an error leaves the tree as it
                // was and node out of it, for the caller to free.
                std::vector<NK_BND_NODE*> in = {s};
                for (size_t j = i + 1; j < sibs.size(); ++j) {
                    if (node->apart == 1 && sibs[j]->apart == 1)
                        continue;
                    if (inside(sibs[j]->bnd, node->bnd, err))
                        in.push_back(sibs[j]);
                    if (*err)
                        return;
                }
                for (NK_BND_NODE* m : in) {
                    if (parent->children == m)
                        parent->children = m->next != m ? m->next : nullptr;
                    node_unlink(m);
                    if (node->children)
                        node_link_before(m, node->children);
                    else
                        node->children = m;
                }
                node->next = node->prev = node;
                if (parent->children)
                    node_link_before(node, parent->children);
                else
                    parent->children = node;
                return;
            }
            if (*err)
                return;
        }
        if (!deeper) {
            node->next = node->prev = node;
            node_link_before(node, parent->children);
            parent->children = node;
            return;
        }
        parent = deeper;
    }
}

// An error leaves node out of the tree, the caller's to free.
void nk_bnd_node_insert(NK_BND_NODE* node, NK_BND_NODE* parent, int* err)
{
    node_insert(node, parent, false, err);
}

// Holes under holes anywhere below the outer loop node n are dropped; the
// outer loops inside them move up to the hole holding them.
static void drop_nested_holes(NK_BND_NODE* n, NK_BOUNDARY** drop, NK_PTR_ENTRY** teRings)
{
    for (NK_BND_NODE* h : node_ring(n->children)) {
        if (h->outer) {
            drop_nested_holes(h, drop, teRings);
            continue;
        }
        for (NK_BND_NODE* c : node_ring(h->children)) {
            if (c->outer)
                continue;
            if (h->children == c)
                h->children = c->next != c ? c->next : nullptr;
            node_unlink(c);
            for (NK_BND_NODE* g : node_ring(c->children)) {
                node_unlink(g);
                if (h->children)
                    node_link_before(g, h->children);
                else
                    h->children = g;
            }
            c->children = nullptr;
            if (c->bnd)
                bnd_drop(c->bnd, 0, drop, teRings);
            nk_mem_free((void**)&c, sizeof(NK_BND_NODE));
        }
        for (NK_BND_NODE* g : node_ring(h->children))
            drop_nested_holes(g, drop, teRings);
    }
}

// The holding search below; apart: bnd is known to lie in no loop of a
// node marked apart.
static NK_BND_NODE* holding(NK_BOUNDARY* bnd, bool apart, NK_BND_NODE* node, int* err)
{
    if (!bnd || !node || !err || *err || (apart && node->apart == 1))
        return nullptr;
    // The outer loop of the face such holes came from holds them all.
    if (!(apart && node->apart == 2) && !inside(bnd, node->bnd, err))
        return nullptr;
    // The tree is only read here: its rings are walked in place.
    NK_BND_NODE* c = node->children;
    do {
        if (!c)
            break;
        if (apart && c->apart == 1) {
            c = c->next;
            continue;
        }
        NK_BND_NODE* h = holding(bnd, apart, c, err);
        if (*err)
            return nullptr;
        if (h)
            return h;
        c = c->next;
    } while (c != node->children);
    return node;
}

NK_BND_NODE* nk_bnd_node_holding(NK_BOUNDARY* bnd, NK_BND_NODE* node, int* err)
{
    return holding(bnd, false, node, err);
}

void nk_bnd_place_inner(NK_BOUNDARY* bnds, NK_BND_NODE* roots, NK_BOUNDARY** drop,
                        NK_PTR_ENTRY** teRings, int* err)
{
    nk_bnd_place_inner_apart(bnds, 0, roots, drop, teRings, err);
}

void nk_bnd_place_inner_apart(NK_BOUNDARY* bnds, int apart, NK_BND_NODE* roots,
                              NK_BOUNDARY** drop, NK_PTR_ENTRY** teRings, int* err)
{
    if (!bnds || !err)
        return;
    // Loops leave the ring while it is walked: take them all first.
    std::vector<NK_BOUNDARY*> ring;
    for (NK_BOUNDARY* b = bnds; b; b = b->next) {
        ring.push_back(b);
        if (b->next == bnds)
            break;
    }
    // The roots, and for each whether it is the outer loop that holds the
    // holes known to lie apart while every child it has is such a hole: a
    // known hole then lies in it and in none of its children, and goes
    // first among them, as the search and the insertion below would find
    // after passing over every child (a face drilled hole after hole holds
    // nothing else).
    const std::vector<NK_BND_NODE*> rs = node_ring(roots);
    std::vector<char> only_apart(rs.size(), 0);
    for (size_t i = 0; i < rs.size() && apart > 0; ++i) {
        bool only = rs[i]->apart == 2;
        for (NK_BND_NODE* c = rs[i]->children; only && c; c = c->next != rs[i]->children ? c->next : nullptr)
            only = c->apart == 1;
        only_apart[i] = only;
    }
    // A face holding many holes placed each against all the others; holes
    // known to lie apart are only placed against the rest.
    for (size_t k = 0; k < ring.size(); ++k) {
        NK_BOUNDARY* b = ring[k];
        const bool known = (int)k < apart;
        if (b->btype != 1)
            continue;
        bool placed = false;
        for (size_t i = 0; i < rs.size(); ++i) {
            NK_BND_NODE* r = rs[i];
            const bool first = known && only_apart[i] && r->outer;
            NK_BND_NODE* h = first ? r : holding(b, known, r, err);
            if (*err)
                return;
            if (!h)
                continue;
            if (h->outer) {
                NK_BND_NODE* n = nk_bnd_node_new(nullptr, nullptr, 0, b, nullptr);
                if (!n) {
                    *err = 1;
                    return;
                }
                n->apart = known;
                if (first) {
                    if (r->children)
                        node_link_before(n, r->children);
                    r->children = n;
                } else {
                    node_insert(n, h, true, err);
                }
                if (*err) {
                    nk_mem_free((void**)&n, sizeof(NK_BND_NODE));
                    return;
                }
                placed = true;
            }
            // A root that took other loops under a new one may hold more.
            for (size_t j = 0; j < rs.size(); ++j)
                if (rs[j] == h && !first)
                    only_apart[j] = 0;
            break;
        }
        if (!placed)
            bnd_drop(b, 0, drop, teRings);
    }
    // A hole placed before one around it was moved under that one when it
    // came: it lies in a region the face no longer has (an old hole inside
    // a new cut that covers it) and goes like a hole held only by a hole.
    for (NK_BND_NODE* r : node_ring(roots))
        drop_nested_holes(r, drop, teRings);
}

NK_BND_NODE* nk_bnd_root_strip(NK_BND_NODE* root, int keepTedges, NK_BOUNDARY** drop,
                               NK_PTR_ENTRY** teRings)
{
    if (!root || !root->children || !root->children->outer)
        return root;
    if (root->bnd)
        bnd_drop(root->bnd, keepTedges, drop, teRings);
    NK_BND_NODE* kids = root->children;
    // Siblings of the stripped root stay in the ring returned.
    if (root->next != root) {
        NK_BND_NODE* rest = root->next;
        node_unlink(root);
        for (NK_BND_NODE* s : node_ring(rest)) {
            node_unlink(s);
            node_link_before(s, kids);
        }
    }
    nk_mem_free((void**)&root, sizeof(NK_BND_NODE));
    return kids;
}

NK_BND_NODE* nk_bnd_node_largest(NK_BND_NODE* roots, NK_SURFACE* srf)
{
    if (!roots || !srf)
        return roots;
    NK_BND_NODE* best = roots;
    int most = -1;
    for (NK_BND_NODE* r : node_ring(roots)) {
        int n = 0;
        if (srf->nu <= 1 && srf->nv < 2) {
            n = (srf->mu + srf->nu) * (srf->mv + srf->nv);
        } else if (r->bnd && r->bnd->box) {
            const double uv0[2] = {r->bnd->box->min[0], r->bnd->box->min[1]};
            const double uv1[2] = {r->bnd->box->max[0], r->bnd->box->max[1]};
            n = nk_srf_sub_npts(uv0, uv1, srf);
        }
        if (n > most) {
            most = n;
            best = r;
        }
    }
    return best->next;
}

// After an error *roots holds the nodes not yet made faces, and each of
// them the children it has left, for the caller to free.
NK_FACE* nk_bnd_tree_faces(NK_FACE* face, NK_BND_NODE** roots, int depth, int* err)
{
    if (!face || !roots || !err)
        return nullptr;
    NK_SURFACE* S = face->srf;
    std::vector<NK_BND_NODE*> ring = node_ring(*roots);
    for (size_t i = 0; i < ring.size(); ++i) {
        NK_BND_NODE* r = ring[i];
        if (!r->outer || !r->bnd) {
            nk_err_hook(kTreeRoutine, 1, 904, 2, err);
            return nullptr;
        }
        if (r->children == r) {
            nk_err_hook(kTreeRoutine, 3, 904, 2, err);
            return nullptr;
        }
        NK_BOUNDARY* outer = r->bnd;
        outer->next = outer->prev = outer;
        outer->btype = 0;
        for (NK_BND_NODE* c : node_ring(r->children)) {
            if (c->outer) {
                nk_err_hook(kTreeRoutine, 2, 904, 2, err);
                return nullptr;
            }
            if (c->children) {
                NK_BND_NODE* kids = c->children;
                c->children = nullptr;
                if (!nk_bnd_tree_faces(face, &kids, depth + 1, err) || *err) {
                    // The roots not yet made faces stay in the tree, which
                    // the caller frees.
                    c->children = kids;
                    return nullptr;
                }
            }
            NK_BOUNDARY* h = c->bnd;
            h->btype = 1;
            h->next = h->prev = h;
            bnd_append(h, &outer);
            if (r->children == c)
                r->children = c->next != c ? c->next : nullptr;
            node_unlink(c);
            nk_mem_free((void**)&c, sizeof(NK_BND_NODE));
        }
        r->children = nullptr;
        nk_set_bnd_box(outer);
        double uv0[2] = {0, 0}, uv1[2] = {0, 0};
        if (outer->box) {
            uv0[0] = outer->box->min[0];
            uv0[1] = outer->box->min[1];
            uv1[0] = outer->box->max[0];
            uv1[1] = outer->box->max[1];
        }
        const int snapped = nk_srf_snap_rect(S, &uv0[0], &uv1[0], &uv0[1], &uv1[1]);
        NK_FACE* made = nullptr;
        if (depth == 0 && i + 1 == ring.size()) {
            face->bnd0 = outer;
            for (NK_BOUNDARY* b = outer;;) {
                b->owner = face;
                b = b->next;
                if (b == outer)
                    break;
            }
            if (snapped == 0)
                nk_srf_sub(uv0, uv1, S);
            made = face;
        } else {
            NK_SURFACE* piece = snapped == 0 ? nk_srf_sub_copy(uv0, uv1, S) : nullptr;
            if (!piece)
                piece = nk_srf_copy(S, nullptr);
            made = piece ? nk_bld_face(face->next, face, face->owner, piece, face->flipnorm, 0,
                                       outer)
                         : nullptr;
            if (!made) {
                nk_err_hook(kTreeRoutine, 4, 904, 2, err);
                return nullptr;
            }
        }
        nk_set_face_box(made);
        if (*roots == r)
            *roots = r->next != r ? r->next : nullptr;
        node_unlink(r);
        nk_mem_free((void**)&r, sizeof(NK_BND_NODE));
    }
    *roots = nullptr;
    return face;
}

// nk_xss_subdiv: the subdivision pass of the surface-surface intersection
// (side curves of each leaf against the patches of the leaves it may meet)
// with its candidate store, and the walk over the leaves of a patch tree
// that every stage uses.
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/faceface/nk_ff_math.h"

#include <cmath>
#include <functional>
#include <utility>

// ---- leaf walk ---------------------------------------------------------------

// A node left with one child (the other outside a region box) is passed
// through to that child: only leaves are visited.
NK_XSS_TNODE* nk_xss_first_leaf(NK_XSS_TNODE* node)
{
    // The lo child is taken before the hi child, which fixes the visiting order that
    // nk_xss_next_leaf continues. A null root falls straight through and gives null, so callers
    // can loop over an empty tree.
    while (node && (node->lo || node->hi))
        node = node->lo ? node->lo : node->hi;
    return node;
}

// Successor in the lo-before-hi order, found through the parent links alone, so the walk needs no
// stack. Changing a node's parent or child links in the middle of a walk would lose the place.
NK_XSS_TNODE* nk_xss_next_leaf(NK_XSS_TNODE* node)
{
    if (!node)
        return nullptr;
    NK_XSS_TNODE* from = node;
    // Climbs until a node is reached from its lo side and has a hi child still to visit. Coming up
    // from hi means that both halves are done, so the climb goes on; passing the root ends the
    // walk with null.
    for (NK_XSS_TNODE* p = node->parent; p; from = p, p = p->parent)
        if (from != p->hi && p->hi)
            return nk_xss_first_leaf(p->hi);
    return nullptr;
}

// Counts by running the whole walk, so the cost grows with the tree; a null root gives 0.
int nk_xss_leaf_count(NK_XSS_TNODE* root)
{
    int n = 0;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(root); l; l = nk_xss_next_leaf(l))
        ++n;
    return n;
}

// ---- candidate store ---------------------------------------------------------

namespace {

enum { kTickOwner = 7122 };
// Slack added to the caller's tolerance t for the box tests and solves, while the final acceptance
// of a point uses t itself. With t = 0.001 the searches run at 0.001001, so a borderline point is
// computed before it is judged.
constexpr double KDIST = 1e-6;

void no_memory(int* err)
{
    // An error already set is kept, so the first failure is the one reported; a null err is
    // tolerated.
    if (err && !*err)
        nk_err_hook(0, 1, 904, 2, err);
}

// Address order of knot cells: used to find a node, never to order output.
bool before(const NK_KNOT* a, const NK_KNOT* b)
{
    // std::less gives a total order even for pointers into unrelated allocations, which the
    // built-in comparison does not promise. The sorted lists below depend on that order.
    return std::less<const NK_KNOT*>{}(a, b);
}

NK_KNOT* cell(const NK_SNODE* nd, int dir)
{
    return dir == 0 ? nd->u : nd->v;
}

// The knot cell at which the span starting at snode ends (dir 0: in u).
NK_KNOT* span_end(const NK_SNODE* sn, int dir)
{
    // The last node in a direction has no successor, so its own cell is returned and the span has
    // no length there.
    const NK_SNODE* n = dir == 0 ? sn->unext : sn->vnext;
    return n ? cell(n, dir) : cell(sn, dir);
}

NK_KNOT* first_cell(const NK_SURFACE* srf, int dir)
{
    return cell(srf->node0, dir);
}

NK_KNOT* last_cell(const NK_SURFACE* srf, int dir)
{
    return cell(srf->noden, dir);
}

// The pole codes act as two flags: 1 is a pole at the low end, 2 at the high end, 3 at both. Any
// other value means no pole.
bool pole_min(int code) { return code == 1 || code == 3; }
bool pole_max(int code) { return code == 2 || code == 3; }

// Releases a record with all results hanging from it. A side-side ring sits in either ss or ssb,
// because nk_xss_side_side_b clears the ss slot when it moves the ring, so freeing both arrays
// does not free a ring twice.
void free_crec(NK_XSS_CREC* r)
{
    nk_mem_free((void**)&r->cpa, sizeof(NK_XSS_PSRES));
    nk_mem_free((void**)&r->cpb, sizeof(NK_XSS_PSRES));
    for (int i = 0; i < 2; ++i) {
        nk_mem_free((void**)&r->csa[i], sizeof(NK_PT_CRV_REC));
        nk_mem_free((void**)&r->sca[i], sizeof(NK_PT_CRV_REC));
    }
    for (int i = 0; i < 4; ++i) {
        nk_free_ccxd(&r->ss[i]);
        nk_free_ccxd(&r->ssb[i]);
    }
    nk_mem_free((void**)&r, sizeof(NK_XSS_CREC));
}

// Frees a circular list of key nodes of the given level (4: records).
void free_level(void* first, int level)
{
    if (!first)
        return;
    if (level == 4) {
        // Level 4 nodes are records of another type, so the cast has to follow the level. Callers
        // start with level 1 at the head of the store.
        NK_XSS_CREC* f = (NK_XSS_CREC*)first;
        f->prev->next = nullptr;
        for (NK_XSS_CREC* n = f; n;) {
            NK_XSS_CREC* next = n->next;
            free_crec(n);
            n = next;
        }
        return;
    }
    NK_XSS_KNODE* f = (NK_XSS_KNODE*)first;
    // Cutting the ring at its last node turns it into a null-ended list, which lets the loop stop
    // without comparing against a first node that is already freed.
    f->prev->next = nullptr;
    for (NK_XSS_KNODE* n = f; n;) {
        NK_XSS_KNODE* next = n->next;
        // The children go before their parent, and next was read beforehand, since n is gone after
        // the free.
        free_level(n->children, level + 1);
        nk_mem_free((void**)&n, sizeof(NK_XSS_KNODE));
        n = next;
    }
}

// The node with the key in a circular list sorted by key, or NULL.
template <class T>
T* list_find(T* first, const NK_KNOT* key)
{
    if (!first)
        return nullptr;
    // Both ends are tried first: they are at hand without a scan, and together they give the key
    // range of the list, so a key outside it is refused at once. With one node, first and last are
    // the same and the range test settles it.
    if (first->key == key)
        return first;
    T* last = first->prev;
    if (last->key == key)
        return last;
    if (before(key, first->key) || before(last->key, key))
        return nullptr;
    for (T* n = first->next; n != last; n = n->next) {
        if (n->key == key)
            return n;
        // The list is sorted, so passing the place where the key would stand proves that it is
        // absent.
        if (before(key, n->key))
            return nullptr;
    }
    return nullptr;
}

// Links n into the sorted circular list whose first node is *first.
template <class T>
void list_insert(void** first, T* n)
{
    // The key must not be in the list yet; nk_xss_cand_find inserts only after list_find has
    // failed. A key equal to the last one would keep the scan below running round the ring.
    T* f = (T*)*first;
    if (!f) {
        n->next = n->prev = n;
        *first = n;
        return;
    }
    T* x = f;  // n goes before x (before the first node: at the end)
    // A key beyond the last node skips the scan and leaves x at the first node, where linking
    // before x in a ring means appending. Otherwise the last key is larger than the new one, so
    // the scan must stop.
    if (!before(f->prev->key, n->key))
        while (!before(n->key, x->key))
            x = x->next;
    n->next = x;
    n->prev = x->prev;
    x->prev->next = n;
    x->prev = n;
    // x is also the first node when appending, so the keys are compared again: the head moves only
    // for a new smallest key.
    if (x == f && before(n->key, f->key))
        *first = n;
}

// Two knot cells that name a corner, side or patch of one surface. Two such pairs, A's first and
// then B's, make up the four-level path of the store.
struct Key {
    NK_KNOT* u;
    NK_KNOT* v;
};

// Kind 0 is a corner, 1 a side and anything else the patch itself, which is named by its start
// node, so feat is not used there. A missing surface, leaf or node gives a pair of nulls.
Key feature_key(NK_SURFACE* srf, NK_XSS_TNODE* leaf, int feat, int kind)
{
    Key k{nullptr, nullptr};
    if (!srf || !leaf || !leaf->snode)
        return k;
    if (kind == 0)
        nk_xss_corner_key(srf, leaf->snode, feat, &k.u, &k.v);
    else if (kind == 1)
        nk_xss_side_key(srf, leaf->snode, feat, &k.u, &k.v);
    else {
        k.u = leaf->snode->u;
        k.v = leaf->snode->v;
    }
    return k;
}

// Sides 1 and 3 lie at constant u, sides 0 and 2 at constant v. Slots and flag bits are chosen by
// this, because sides 0 and 3 of a leaf start from the same node and normally have the same key.
bool u_side(int side) { return side == 1 || side == 3; }

} // namespace

void nk_xss_corner_key(NK_SURFACE* srf, NK_SNODE* sn, int corner, NK_KNOT** ku, NK_KNOT** kv)
{
    // Corners run round the span: 0 is (start, start), 1 is (end, start), 2 is (end, end) and 3 is
    // (start, end) in (u, v). Neighbouring leaves therefore get the same key for a corner they
    // share, and so share its results.
    NK_KNOT* u = corner == 1 || corner == 2 ? span_end(sn, 0) : cell(sn, 0);
    NK_KNOT* v = corner == 2 || corner == 3 ? span_end(sn, 1) : cell(sn, 1);
    NK_KNOT *fu = first_cell(srf, 0), *fv = first_cell(srf, 1);
    NK_KNOT *lu = last_cell(srf, 0), *lv = last_cell(srf, 1);
    // In a closed direction the last knot line coincides with the first, so it is renamed to the
    // first and both sides of the seam find one record. This has to come before the pole tests,
    // which compare with the renamed cells.
    if (u == lu && srf->formu > 0)
        u = fu;
    if (v == lv && srf->formv > 0)
        v = fv;
    // Along a pole all corners are one point in space, so the free direction is set to its first
    // cell. For a pole at low u, the corners (fu, v1) and (fu, v2) both become (fu, fv).
    if ((pole_min(srf->poleu) && u == fu) || (pole_min(srf->polev) && v == fv)) {
        u = fu;
        v = fv;
    } else if (pole_max(srf->poleu) && u == lu) {
        v = fv;
    } else if (pole_max(srf->polev) && v == lv) {
        u = fu;
    }
    *ku = u;
    *kv = v;
}

void nk_xss_side_key(NK_SURFACE* srf, NK_SNODE* sn, int side, NK_KNOT** ku, NK_KNOT** kv)
{
    // A side is named by its knot line and by the start of the span along it. Side 1 of one span
    // and side 3 of the next in u thus get the same key, as do sides 2 and 0 across a v line.
    NK_KNOT* u = cell(sn, 0);
    NK_KNOT* v = cell(sn, 1);
    NK_KNOT *fu = first_cell(srf, 0), *fv = first_cell(srf, 1);
    NK_KNOT *lu = last_cell(srf, 0), *lv = last_cell(srf, 1);
    if (side == 1) {
        u = span_end(sn, 0);
        if (u == lu && srf->formu > 0)
            u = fu;
    } else if (side == 2) {
        v = span_end(sn, 1);
        if (v == lv && srf->formv > 0)
            v = fv;
    }
    const bool us = u_side(side);
    // A side lying on a pole shrinks to a point, so all spans along that pole share one key. Sides
    // that merely run into the pole keep their own, hence the test on the direction of the side.
    if (us && u == fu && pole_min(srf->poleu))
        v = fv;
    else if (!us && v == fv && pole_min(srf->polev))
        u = fu;
    else if (us && u == lu && pole_max(srf->poleu))
        v = fv;
    else if (!us && v == lv && pole_max(srf->polev))
        u = fu;
    *ku = u;
    *kv = v;
}

void nk_free_xss_chain(NK_XSS_CAND** chain)
{
    if (!chain || !*chain)
        return;
    // The levels are a.u, a.v, b.u and then the records keyed by b.v, so releasing starts at 1 and
    // reaches the records at 4. Pointers handed out by the store's functions are dead after this.
    free_level((*chain)->first, 1);
    nk_mem_free((void**)chain, sizeof(NK_XSS_CAND));
}

// Walks the four keys down the store. With lookup set it reports a missing path as null and
// creates nothing; otherwise it adds the missing nodes and returns null only when there is no
// store or memory runs out. Corners, sides and patches can meet in one record, where flag bits
// tell their results apart.
NK_XSS_CREC* nk_xss_cand_find(int lookup, NK_XSS_CAND* cands, NK_SURFACE* srfA,
                              NK_SURFACE* srfB, NK_XSS_TNODE* leafA, int featA, int kindA,
                              NK_XSS_TNODE* leafB, int featB, int kindB, int* err)
{
    if (!cands)
        return nullptr;
    const Key a = feature_key(srfA, leafA, featA, kindA);
    const Key b = feature_key(srfB, leafB, featB, kindB);
    NK_KNOT* keys[4] = {a.u, a.v, b.u, b.v};
    // Restart below the deepest level the last record's path shares.
    NK_XSS_KNODE* path[3] = {nullptr, nullptr, nullptr};
    int level = 0;
    // The owner links lead from the last record back up its path. If the first three keys match
    // and only b.v differs, level becomes 3 and just the final record list is searched.
    if (NK_XSS_CREC* cur = cands->current) {
        NK_XSS_KNODE* n3 = (NK_XSS_KNODE*)cur->owner;
        NK_XSS_KNODE* n2 = (NK_XSS_KNODE*)n3->owner;
        NK_XSS_KNODE* n1 = (NK_XSS_KNODE*)n2->owner;
        NK_XSS_KNODE* up[3] = {n1, n2, n3};
        while (level < 3 && up[level]->key == keys[level]) {
            path[level] = up[level];
            ++level;
        }
        if (level == 3 && cur->key == keys[3])
            return cur;
    }
    for (; level < 3; ++level) {
        void** list = level == 0 ? (void**)&cands->first : &path[level - 1]->children;
        NK_XSS_KNODE* n = list_find((NK_XSS_KNODE*)*list, keys[level]);
        if (!n) {
            if (lookup) {
                // A failed lookup clears the cached position. Callers that want to keep it save
                // current beforehand and put it back.
                cands->current = nullptr;
                return nullptr;
            }
            n = (NK_XSS_KNODE*)nk_mem_alloc(sizeof(NK_XSS_KNODE));
            if (!n) {
                cands->current = nullptr;
                no_memory(err);
                return nullptr;
            }
            *n = NK_XSS_KNODE{};
            // The owner links must be set on each new node, as the shortcut above follows them
            // without checks.
            n->owner = level == 0 ? (void*)cands : (void*)path[level - 1];
            n->key = keys[level];
            list_insert(list, n);
        }
        path[level] = n;
    }
    NK_XSS_CREC* r = list_find((NK_XSS_CREC*)path[2]->children, keys[3]);
    if (!r && !lookup) {
        r = (NK_XSS_CREC*)nk_mem_alloc(sizeof(NK_XSS_CREC));
        if (!r) {
            cands->current = nullptr;
            no_memory(err);
            return nullptr;
        }
        *r = NK_XSS_CREC{};
        r->owner = path[2];
        r->key = keys[3];
        list_insert(&path[2]->children, r);
    }
    // A failed lookup at the last level stores null here as well, so current is either a complete
    // record or null.
    cands->current = r;
    return r;
}

// ---- quick tests ---------------------------------------------------------------

namespace {

NK_MMBOX* spline_box(NK_SPLINE* bs)
{
    if (!bs)
        return nullptr;
    // A box with max below min counts as not computed and is built again, as is a missing one.
    if (!bs->box || bs->box->max[0] < bs->box->min[0])
        nk_set_bs_box(bs);
    return bs->box;
}

// The corner point k of a leaf's Bezier patch.
void corner_pt(NK_XSS_TNODE* leaf, int k, double* P)
{
    const double* Pw = leaf->corner[k];
    NK_SURFACE* bez = leaf->patch ? leaf->patch->bez : nullptr;
    // For a patch marked rational by -1 the corner holds weighted coordinates, so they are divided
    // by the fourth value: (2, 4, 6, 2) gives the point (1, 2, 3). A zero weight is left
    // undivided.
    const bool hom = bez && (bez->ratu == -1 || bez->ratv == -1);
    const double w = hom && Pw[3] != 0.0 ? Pw[3] : 1.0;
    for (int i = 0; i < 3; ++i)
        P[i] = Pw[i] / w;
}

} // namespace

// Cheap rejection in two steps, axis-aligned boxes first and then the tighter bounds, which are
// fetched only if the boxes are near. 0 means no contact within tol; 1 means a solve is needed. An
// error also returns 1, so callers must look at *err before trusting the answer.
int nk_xss_side_near_patch(NK_PLY_DAT* side, NK_XSS_PATCH* patch, double tol, int* err)
{
    NK_SPLINE* bs = side ? nk_ply_dat_bez(side) : nullptr;
    NK_SURFACE* bez = patch ? nk_xss_patch_bez(patch) : nullptr;
    NK_MMBOX* sb = spline_box(bs);
    NK_MMBOX* pb = bez ? nk_ob_box(bez) : nullptr;
    if (!sb || !pb || !nk_box_near(sb, pb, tol, 3))
        return 0;
    NK_CAP_NODE* cap = nk_ply_dat_ply(side, err);
    if (*err)
        return 1;
    NK_SBX* sbx = nk_xss_patch_bip(patch, err);
    if (*err)
        return 1;
    if (!cap || !sbx)
        return 1;  // no bound to test: the solve decides
    return nk_cap_obox_gap(cap->cap, sbx->obox) < tol ? 1 : 0;
}

// Same two steps for a pair of side curves: boxes, then the gap between their caps. A missing cap
// returns 1, so lack of a bound does not discard a pair.
int nk_xss_side_near_side(NK_PLY_DAT* sA, NK_PLY_DAT* sB, double tol, int* err)
{
    NK_SPLINE* a = sA ? nk_ply_dat_bez(sA) : nullptr;
    NK_SPLINE* b = sB ? nk_ply_dat_bez(sB) : nullptr;
    NK_MMBOX* ba = spline_box(a);
    NK_MMBOX* bb = spline_box(b);
    if (!ba || !bb || !nk_box_near(ba, bb, tol, 3))
        return 0;
    NK_CAP_NODE* ca = nk_ply_dat_ply(sA, err);
    if (*err)
        return 1;
    NK_CAP_NODE* cb = nk_ply_dat_ply(sB, err);
    if (*err)
        return 1;
    if (!ca || !cb)
        return 1;
    return nk_cap_gap(ca->cap, cb->cap, 3) < tol ? 1 : 0;
}

int nk_xss_pt_near_patch(const double* P, NK_XSS_PATCH* patch, double tol, int* err)
{
    NK_SURFACE* bez = patch ? nk_xss_patch_bez(patch) : nullptr;
    NK_MMBOX* pb = bez ? nk_ob_box(bez) : nullptr;
    // The box distance comes squared, so tol is squared too: for tol 0.01 the limit is 0.0001.
    if (!pb || nk_box_pt_dist2(pb, P, 3) > tol * tol)
        return 0;
    NK_SBX* sbx = nk_xss_patch_bip(patch, err);
    if (*err)
        return 1;
    if (!sbx)
        return 1;
    double st[2];
    return nk_bip_obox_near(sbx->obox, P, tol, st) ? 1 : 0;
}

int nk_xss_pt_near_side(const double* P, NK_PLY_DAT* side, double tol, int* err)
{
    NK_SPLINE* bs = side ? nk_ply_dat_bez(side) : nullptr;
    NK_MMBOX* sb = spline_box(bs);
    if (!sb || nk_box_pt_dist2(sb, P, 3) > tol * tol)
        return 0;
    NK_CAP_NODE* cap = nk_ply_dat_ply(side, err);
    if (*err)
        return 1;
    if (!cap)
        return 1;
    // The caps are tested in three coordinates with the full tol. As in the tests above, 1 lets
    // the solve decide and does not claim a hit.
    return nk_cap_pt_in(cap->cap, P, tol, 3) ? 1 : 0;
}

// ---- feature results -----------------------------------------------------------

int nk_xss_side_ana(NK_SPLINE* spline, NK_SURFACE* srf)
{
    // Chooses whether nk_csx_solve gets its analytic flag. Procedural curves are refused for all
    // surface kinds; kinds 1 and 21 take any other curve, while kinds 2 to 5 need m of at most 2.
    if (!spline || !srf || nk_q_bs_prc(spline))
        return 0;
    switch (nk_srf_ana_kind(srf)) {
    case 1:
    case 21:
        return 1;
    case 2:
    case 3:
    case 4:
    case 5:
        return spline->m <= 2 ? 1 : 0;
    default:
        return 0;
    }
}

namespace {

// 1 for a rational spline whose weights differ (equal weights trace the
// polynomial curve of the same points in the same parametrisation).
bool weighted(const NK_SPLINE* bs)
{
    if (bs->rat == 0)
        return false;
    // Weights are compared exactly with the first one, and one difference is enough. The scan ends
    // at noden even if the list goes on.
    const NK_NODE* n0 = bs->node0;
    for (const NK_NODE* n = n0; n; n = n->next) {
        if (n->Pw && n0->Pw && n->Pw[bs->dim] != n0->Pw[bs->dim])
            return true;
        if (n == bs->noden)
            break;
    }
    return false;
}

} // namespace

void nk_xss_side_ctype(NK_SPLINE* spline, int vside, int kind)
{
    if (!spline)
        return;
    // This comes before the surface kind, so an unweighted spline with m equal to 1 gets type 1 on
    // any surface. A weighted one falls through to the switch.
    if (spline->m == 1 && !weighted(spline)) {
        spline->ctype = 1;
        return;
    }
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 5:
        spline->ctype = 3;
        return;
    case 6:
        // For kind 6 only the sides that are not v sides can get type 3, and only when weighted
        // with m equal to 2; the others get 0.
        spline->ctype = spline->m == 2 && weighted(spline) && !vside ? 3 : 0;
        return;
    default:
        spline->ctype = 0;
    }
}

// Fills in the distance between the two stored points of each result. The loop accepts a ring as
// well as a null-ended list.
void nk_xss_csxd_dist(NK_CSXD* ring)
{
    if (!ring)
        return;
    NK_CSXD* r = ring;
    do {
        r->dist = nk_v_dist(r->C, r->S, 3);
        r = r->next;
    } while (r && r != ring);
}

// Exchanges the roles of the two curves in place: parameters, points and knot marks must move
// together, or a result would mix the curves. A second call restores the first order.
void nk_xss_ccxd_swap(NK_CCXD* ring)
{
    if (!ring)
        return;
    NK_CCXD* r = ring;
    do {
        std::swap(r->s, r->t);
        for (int k = 0; k < 3; ++k)
            std::swap(r->A[k], r->B[k]);
        std::swap(r->at_s_knot, r->at_t_knot);
        r = r->next;
    } while (r && r != ring);
}

namespace {

// Copies a result into a new heap record owned by the store.
template <class T>
T* heap_copy(const T& src, int* err)
{
    // The copy is flat, so pointers inside the source would be shared with it. The store owns the
    // new record and free_crec releases it.
    T* p = (T*)nk_mem_alloc(sizeof(T));
    if (!p) {
        no_memory(err);
        return nullptr;
    }
    *p = src;
    return p;
}

// 1 when a point-on-curve result lies within t.
bool crv_counts(const NK_PT_CRV_REC& r, double t)
{
    // Either the end hit or the near hit may qualify, and the comparison with t is strict. A point
    // found by the wider search at exactly t does not count.
    return (r.end_hit && std::fabs(r.d_end) < t) || (r.near_hit && std::fabs(r.d_near) < t);
}

// The start corner and the end corner of a side's curve.
int side_start(int side) { return side < 2 ? side : (side + 1) % 4; }
// Start and stop follow rising parameters, not the way round the patch: side 0 runs 0 to 1, side 1
// runs 1 to 2, side 2 runs 3 to 2 and side 3 runs 0 to 3.
int side_stop(int side) { return side < 2 ? (side + 1) % 4 : side; }

bool analytic_patch(NK_SURFACE* s)
{
    const int k = nk_srf_ana_kind(s);
    return (k >= 1 && k <= 5) || k == 21;
}

} // namespace

namespace {

// Corner k of leaf C on side j of leaf S; onA: C is the A leaf (slots csa,
// bits 4 / 8), else the B leaf (slots sca, bits 16 / 32).
NK_PT_CRV_REC* corner_on_side(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                              NK_XSS_TNODE* C, int k, NK_XSS_TNODE* S, int j, int onA, double t,
                              int* err)
{
    const double t1 = t + KDIST;
    double P[3];
    corner_pt(C, k, P);
    // The quick test runs before the store is touched, so distant corners cost no lookup. *err
    // must be 0 on entry, otherwise this returns null.
    if (!nk_xss_pt_near_side(P, S->side[j], t1, err) || *err)
        return nullptr;
    const int us = u_side(j) ? 1 : 0;
    // Doubling the bit for constant-u sides keeps the two directions apart: the A corner uses 4 or
    // 8, the B corner 16 or 32.
    const int bit = (onA ? 4 : 16) << us;
    auto find = [&](int lookup) {
        return onA ? nk_xss_cand_find(lookup, cands, srfA, srfB, C, k, 0, S, j, 1, err)
                   : nk_xss_cand_find(lookup, cands, srfA, srfB, S, j, 1, C, k, 0, err);
    };
    NK_XSS_CREC* saved = cands->current;
    NK_XSS_CREC* r = find(1);
    // A set bit means that the question was answered, also when the answer was no hit; the slot is
    // then null.
    if (r && (r->flags & bit))
        return onA ? r->csa[us] : r->sca[us];
    // The failed lookup cleared current; putting it back keeps the shortcut for the next search.
    if (!r)
        cands->current = saved;
    NK_PT_CRV_REC rec{};
    const int hit = nk_pt_bs_ep(P, nk_ply_dat_bez(S->side[j]), t1, &rec);
    if (!hit || !crv_counts(rec, t)) {
        // A miss is noted only in a record that exists already. No record is created for it, which
        // keeps the store small at the price of repeating the solve if the same pair is asked
        // again.
        if (r)
            r->flags |= bit;
        return nullptr;
    }
    if (!r && !(r = find(0)))
        return nullptr;
    r->flags |= bit;
    NK_PT_CRV_REC*& slot = onA ? r->csa[us] : r->sca[us];
    slot = heap_copy(rec, err);
    return slot;
}

} // namespace

NK_PT_CRV_REC* nk_xss_corner_side(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                  NK_XSS_TNODE* L, int k, NK_XSS_TNODE* M, int j, double t,
                                  int* err)
{
    return corner_on_side(cands, srfA, srfB, L, k, M, j, 1, t, err);
}

NK_PT_CRV_REC* nk_xss_side_corner(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                  NK_XSS_TNODE* L, int j, NK_XSS_TNODE* M, int k, double t,
                                  int* err)
{
    return corner_on_side(cands, srfA, srfB, M, k, L, j, 0, t, err);
}

namespace {

// Corner k of leaf C on the patch of leaf S; onA: C is the A leaf. The
// side results come from nk_xss_corner_side (onA) or nk_xss_side_corner.
NK_XSS_PSRES* corner_patch(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                           NK_XSS_TNODE* C, int k, NK_XSS_TNODE* S, int onA, double t, int* err)
{
    const int bit = onA ? 1 : 2;
    NK_XSS_CREC* saved = cands->current;
    NK_XSS_CREC* r = onA ? nk_xss_cand_find(1, cands, srfA, srfB, C, k, 0, S, 0, 2, err)
                         : nk_xss_cand_find(1, cands, srfA, srfB, S, 0, 2, C, k, 0, err);
    // Bit 1 covers an A corner on a B patch, bit 2 a B corner on an A patch. As with the sides, a
    // set bit with a null slot is a remembered miss.
    if (r && (r->flags & bit))
        return onA ? r->cpa : r->cpb;
    if (!r)
        cands->current = saved;
    double P[3];
    corner_pt(C, k, P);
    NK_SURFACE* patch = nk_xss_patch_bez(S->patch);
    NK_XSS_PSRES res{};
    // Analytic patches are solved directly. Others first need the corner against all four sides,
    // because nk_pt_biply_sides takes those results as input; they come from the store when known.
    if (analytic_patch(patch)) {
        double work[2] = {0.0, 0.0};
        nk_xss_pt_patch(P, patch, t, work, &res, err);
    } else {
        NK_PT_CRV_REC* sr[4];
        for (int j = 0; j < 4; ++j) {
            sr[j] = onA ? nk_xss_corner_side(cands, srfA, srfB, C, k, S, j, t, err)
                        : nk_xss_side_corner(cands, srfA, srfB, S, j, C, k, t, err);
            if (*err)
                return nullptr;
        }
        nk_pt_biply_sides(P, S->patch, t, sr[0], sr[1], sr[2], sr[3], &res, err);
    }
    if (*err)
        return nullptr;
    // One hit within t is enough, on a u side, on a v side or inside the patch. The whole result
    // is stored then, including parts that did not qualify, so readers still have to check the
    // distances.
    const bool counts = (res.uhit && crv_counts(res.ucrv, t)) ||
                        (res.vhit && crv_counts(res.vcrv, t)) ||
                        (res.found && std::fabs(res.dist) < t);
    if (!counts) {
        if (r)
            r->flags |= bit;
        return nullptr;
    }
    if (!r) {
        // The side queries may have created this record in the meantime, since side 0 normally has
        // the same key as the patch. The creating call then returns that record and makes no
        // second one.
        r = onA ? nk_xss_cand_find(0, cands, srfA, srfB, C, k, 0, S, 0, 2, err)
                : nk_xss_cand_find(0, cands, srfA, srfB, S, 0, 2, C, k, 0, err);
        if (!r)
            return nullptr;
    }
    r->flags |= bit;
    NK_XSS_PSRES*& slot = onA ? r->cpa : r->cpb;
    slot = heap_copy(res, err);
    return slot;
}

} // namespace

NK_XSS_PSRES* nk_xss_corner_patch_a(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                    NK_XSS_TNODE* L, int k, NK_XSS_TNODE* M, double t, int* err)
{
    return corner_patch(cands, srfA, srfB, L, k, M, 1, t, err);
}

NK_XSS_PSRES* nk_xss_corner_patch_b(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                    NK_XSS_TNODE* L, NK_XSS_TNODE* M, int k, double t, int* err)
{
    return corner_patch(cands, srfA, srfB, M, k, L, 0, t, err);
}

NK_CCXD* nk_xss_side_side(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                          NK_XSS_TNODE* L, int a, NK_XSS_TNODE* M, int b, double t, int* err)
{
    // The slot packs both directions, a's first. For a = 1 and b = 2 the slot is 2 and the bit is
    // 64 << 2 = 256, so the four bits are 64, 128, 256 and 512.
    const int slot = 2 * (u_side(a) ? 1 : 0) + (u_side(b) ? 1 : 0);
    const int bit = 64 << slot;
    // The knot line of side b may have been handled with the span across it.
    NK_SNODE* nbr = nullptr;
    int nside = 0;
    if (nk_xss_span_across(srfB, M->snode, b, &nbr, &nside)) {
        bool met = false;
        // Only pairs standing before M in L's list count, as those have had their turn. The order
        // of the pair list therefore affects which pair solves a shared knot line.
        for (NK_XSS_PAIR* p = L->pairs; p && p->other != M; p = p->next)
            if (p->other && p->other->snode == nbr) {
                met = true;
                break;
            }
        if (met) {
            NK_XSS_CREC* saved = cands->current;
            NK_XSS_CREC* r = nk_xss_cand_find(1, cands, srfA, srfB, L, a, 1, M, b, 1, err);
            // Both spans give the shared line the same key and slot, so an earlier result is found
            // here. A missing record is taken as no intersection, since side pairs without a ring
            // do not create one.
            if (!r) {
                cands->current = saved;
                return nullptr;
            }
            if (r->flags & bit)
                return r->ss[slot];
            r->flags |= bit;
            return nullptr;
        }
    }
    NK_SPLINE* sa = nk_ply_dat_bez(L->side[a]);
    NK_SPLINE* sb = nk_ply_dat_bez(M->side[b]);
    if (!sa || !sb)
        return nullptr;
    // Procedural sides keep their curve type untouched and are also left out of the same-span test
    // below.
    const bool pa = nk_q_bs_prc(sa), pb = nk_q_bs_prc(sb);
    if (!pa)
        nk_xss_side_ctype(sa, !u_side(a), nk_srf_ana_kind(srfA));
    if (!pb)
        nk_xss_side_ctype(sb, !u_side(b), nk_srf_ana_kind(srfB));
    const double t2 = t + KDIST;
    NK_PT_CRV_REC* c[2];
    NK_PT_CRV_REC* s[2];
    // The ends of each side are put against the other side first, and the four results seed the
    // general solve. They go in start-then-stop order, which must match the parameter direction of
    // the sides.
    c[0] = nk_xss_corner_side(cands, srfA, srfB, L, side_start(a), M, b, t, err);
    if (*err)
        return nullptr;
    c[1] = nk_xss_corner_side(cands, srfA, srfB, L, side_stop(a), M, b, t, err);
    if (*err)
        return nullptr;
    s[0] = nk_xss_side_corner(cands, srfA, srfB, L, a, M, side_start(b), t, err);
    if (*err)
        return nullptr;
    s[1] = nk_xss_side_corner(cands, srfA, srfB, L, a, M, side_stop(b), t, err);
    if (*err)
        return nullptr;
    NK_SP2_WORK w{t2, L->side[a], M->side[b], nullptr};
    const int sh = nk_sp2_shared_end(&w, err);
    // Answer 1 settles the pair with the ring already in w. Otherwise that ring is dropped, -1
    // leads to the same-span test, and the general solve runs only if that test has not settled
    // it. Each step starts with an empty ring so that results do not mix.
    if (!*err && sh != 1) {
        nk_free_ccxd(&w.ring);
        int same = 0;
        if (sh == -1 && !pa && !pb)
            same = nk_sp2_same_span(&w, err);
        if (!*err && !same) {
            nk_free_ccxd(&w.ring);
            nk_ply2_x_ends(&w, c[0], c[1], s[0], s[1], err);
        }
    }
    if (*err || !w.ring) {
        nk_free_ccxd(&w.ring);
        return nullptr;
    }
    NK_XSS_CREC* r = nk_xss_cand_find(0, cands, srfA, srfB, L, a, 1, M, b, 1, err);
    if (!r) {
        nk_free_ccxd(&w.ring);
        return nullptr;
    }
    // An older ring in the slot is released before it is replaced. The new one belongs to the
    // store, and the caller just borrows it.
    nk_free_ccxd(&r->ss[slot]);
    r->ss[slot] = w.ring;
    r->flags |= bit;
    return w.ring;
}

NK_CCXD* nk_xss_side_side_b(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                            NK_XSS_TNODE* M, int j, NK_XSS_TNODE* L, int i)
{
    // Pass B solves no side pairs: it reuses what pass A stored, and a missing record means no
    // result. Nothing is allocated by a lookup, which is why a null err is acceptable here.
    NK_XSS_CREC* saved = cands->current;
    NK_XSS_CREC* r = nk_xss_cand_find(1, cands, srfA, srfB, M, j, 1, L, i, 1, nullptr);
    if (!r) {
        cands->current = saved;
        return nullptr;
    }
    // The B-first slot counts the directions the other way round. For j = 1 and i = 0 it is 1 with
    // bit 2048, while the A-first slot is 2 with bit 256.
    const int c = (u_side(j) ? 1 : 0) + 2 * (u_side(i) ? 1 : 0);
    if (r->flags & (1024 << c))
        return r->ssb[c];
    r->flags |= 1024 << c;
    const int a = 2 * (u_side(j) ? 1 : 0) + (u_side(i) ? 1 : 0);
    if (r->flags & (64 << a)) {
        // On first use the ring is turned to put the B side first, then moved out of ss. Moving
        // it, instead of sharing it, gives it one owner and prevents a second swap; pass A must be
        // finished by now, as its slot is empty afterwards.
        nk_xss_ccxd_swap(r->ss[a]);
        r->ssb[c] = r->ss[a];
        r->ss[a] = nullptr;
        return r->ssb[c];
    }
    return nullptr;
}

// ---- the pass --------------------------------------------------------------------

namespace {

// One side of leaf L (of the tree given by onA) against the patch of M.
void side_against(NK_XSS_WORK* work, NK_XSS_TNODE* L, NK_XSS_PAIR* entry, int i, int onA,
                  double t, int* err)
{
    // Gathers side-side and corner-patch results as known boundary hits, then lets nk_csx_solve
    // find the curve-patch intersections with them. Entries left null stand for pairs that were
    // ruled out or have no hit.
    const double t1 = t + KDIST;
    NK_XSS_TNODE* M = entry->other;
    NK_XSS_CAND* cands = work->cands;
    if (!nk_xss_side_near_patch(L->side[i], M->patch, t1, err) || *err)
        return;
    NK_CCXD* r[4] = {};
    for (int j = 0; j < 4; ++j) {
        // The store is keyed A first, so the roles are put in that order whichever tree L comes
        // from. Its answers still have L's side as the first curve, directly in pass A and through
        // the swapped ring in pass B.
        NK_PLY_DAT* sA = onA ? L->side[i] : M->side[j];
        NK_PLY_DAT* sB = onA ? M->side[j] : L->side[i];
        if (!nk_xss_side_near_side(sA, sB, t1, err) || *err) {
            if (*err)
                return;
            continue;
        }
        r[j] = onA ? nk_xss_side_side(cands, work->srfA, work->srfB, L, i, M, j, t, err)
                   : nk_xss_side_side_b(cands, work->srfA, work->srfB, M, j, L, i);
        if (*err)
            return;
    }
    NK_XSS_PSRES* e[2] = {};
    const int cs[2] = {side_start(i), side_stop(i)};
    for (int q = 0; q < 2; ++q) {
        double P[3];
        corner_pt(L, cs[q], P);
        // corner_patch has no distance test of its own, so distant corners are filtered out here.
        if (!nk_xss_pt_near_patch(P, M->patch, t1, err) || *err) {
            if (*err)
                return;
            continue;
        }
        e[q] = onA ? nk_xss_corner_patch_a(cands, work->srfA, work->srfB, L, cs[q], M, t, err)
                   : nk_xss_corner_patch_b(cands, work->srfA, work->srfB, M, L, cs[q], t, err);
        if (*err)
            return;
    }
    NK_CSX_WORK rec{t1, L->side[i], M->patch, nullptr};
    const int ana = nk_xss_side_ana(nk_ply_dat_bez(L->side[i]), nk_xss_patch_bez(M->patch));
    nk_csx_solve(&rec, e[0], e[1], r[0], r[1], r[2], r[3], ana, err);
    nk_xss_csxd_dist(rec.ring);
    // The pair entry owns its rings, so one left from an earlier run is freed before the new one
    // takes its place.
    nk_free_csxd(&entry->sidex[i]);
    entry->sidex[i] = rec.ring;  // kept on error too: the trees free it
}

// The box test of nk_xss_box_test between a leaf's patch and the whole
// other surface, with the other surface's plane (when it is planar) found
// once per stage rather than once per leaf.
struct OtherSurface {
    NK_SURFACE* srf;
    int planar;
    double P[3], N[3];
};

bool leaf_near(NK_SURFACE* patch, const OtherSurface& o, double tol)
{
    const NK_MMBOX* a = nk_ob_box(patch);
    const NK_MMBOX* b = nk_ob_box(o.srf);
    if (!a || !b || !nk_box_near(a, b, tol, 3))
        return false;
    // Box overlap is a weak test for flat shapes, so a planar patch is also tested by its plane
    // against the other box, and the reverse. The slack is added again on top of the caller's,
    // giving t + 2 * KDIST in all.
    const double d = tol + KDIST;
    double P[3], N[3];
    if (nk_q_srf_planar(patch, KDIST, P, N) && !nk_box_plane_near(P, N, b, d))
        return false;
    return !(o.planar && !nk_box_plane_near(o.P, o.N, a, d));
}

// Runs one tree's leaves against their pairs; onA picks the tree to walk and the opposite surface.
// It stops at the first error, leaving the results found so far in the pair entries.
void stage(NK_XSS_WORK* work, double t, int onA, int* err)
{
    const double t1 = t + KDIST;
    OtherSurface other{onA ? work->srfB : work->srfA, 0, {}, {}};
    NK_XSS_TNODE* root = onA ? work->treeA : work->treeB;
    if (root && other.srf)
        other.planar = nk_q_srf_planar(other.srf, KDIST, other.P, other.N);
    for (NK_XSS_TNODE* L = nk_xss_first_leaf(root); L; L = nk_xss_next_leaf(L)) {
        // A leaf without pairs has nothing to intersect: its tests are
        // skipped (most leaves of a large tree).
        if (!L->pairs || !L->patch || !L->patch->bez || !leaf_near(L->patch->bez, other, t1))
            continue;
        // A zero from the tick ends the pass with *err = -1. It is asked once for each leaf that
        // has work, so a stop takes effect between leaves and not within one.
        if (!nk_tick(kTickOwner)) {
            *err = -1;
            return;
        }
        for (NK_XSS_PAIR* p = L->pairs; p; p = p->next) {
            NK_XSS_TNODE* M = p->other;
            if (!M || !M->patch || !M->patch->bez ||
                !nk_xss_box_test(L->patch->bez, M->patch->bez, t1))
                continue;
            for (int i = 0; i < 4; ++i) {
                // Sides not marked as owned by this leaf are skipped, which avoids handling a
                // shared side from both of its leaves.
                if (!L->side[i] || !L->own[i])
                    continue;
                side_against(work, L, p, i, onA, t, err);
                if (*err)
                    return;
            }
        }
    }
}

} // namespace

void nk_xss_subdiv_a(NK_XSS_WORK* work, double tol, int* err)
{
    stage(work, tol, 1, err);
}

// Needs the store as pass A left it: the side-side results are taken from there and turned round,
// so running this first would find none.
void nk_xss_subdiv_b(NK_XSS_WORK* work, double tol, int* err)
{
    stage(work, tol, 0, err);
}

void nk_xss_subdiv(NK_XSS_WORK* work, double tol, int* err)
{
    // An error set earlier makes this a no-op that leaves the old store in place.
    if (!work || !err || *err)
        return;
    // Stored results depend on the trees and the tolerance, and the keys hold neither, so each run
    // begins with an empty store. The new one stays in work afterwards.
    nk_free_xss_chain(&work->cands);
    work->cands = (NK_XSS_CAND*)nk_mem_alloc(sizeof(NK_XSS_CAND));
    if (!work->cands) {
        no_memory(err);
        return;
    }
    *work->cands = NK_XSS_CAND{};
    nk_xss_subdiv_a(work, tol, err);
    // B runs only after a complete A pass, because it reads absent side pairs as having no
    // intersection.
    if (!*err)
        nk_xss_subdiv_b(work, tol, err);
}

// nk_sh_misc: deep copies of faces and shells: surfaces, loops and tedges
// copied in ring order, then the twin pairs re-linked between the copies by
// position, across a whole shell or inside one face; curves made of the
// edges of a loop and of the free edges of a shell.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_crv_ends.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_topo_rec.h"

#include <algorithm>
#include <utility>
#include <vector>

// The face a tedge's loop belongs to.
static NK_FACE* face_of(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// A null source is no failure: it gives null and leaves the flag alone. The flag is set but not
// cleared here, so one flag can cover several copies.
static NK_CURVE* copy_curve(NK_CURVE* c, bool* failed)
{
    if (!c)
        return nullptr;
    NK_CURVE* out = (NK_CURVE*)nk_copy(c);
    if (!out)
        *failed = true;
    return out;
}

// Each copy is appended behind the last one, so the new ring keeps the source order, which the
// later pairing by position needs. The copies get no twins here. Null comes back both for a null
// te0 and for a failed copy.
NK_TEDGE* nk_te_ring_copy(NK_TEDGE* te0, int own_edges)
{
    NK_TEDGE* first = nullptr;
    NK_TEDGE* last = nullptr;
    for (NK_TEDGE* te = te0; te;) {
        bool failed = false;
        NK_CURVE* edge = copy_curve(te->edge, &failed);
        // A twin on another face will not come along: its edge must.
        if (own_edges && !te->edge && te->twin && face_of(te->twin) != face_of(te))
            edge = copy_curve(te->twin->edge, &failed);
        NK_CURVE* pedge = copy_curve(te->pedge, &failed);
        NK_TEDGE* c = failed ? nullptr
                             : nk_bld_te(nullptr, last, nullptr, edge, te->e_tol, te->revedge,
                                         te->gcon, te->mono, pedge, te->pe_tol, nullptr);
        // The two curves belong to no tedge yet, so they are freed on their own, besides the
        // tedges already built.
        if (!c) {
            nk_free((void**)&edge);
            nk_free((void**)&pedge);
            nk_ring_free((void**)&first);
            return nullptr;
        }
        if (!first)
            first = c;
        last = c;
        te = te->next;
        // A closed ring ends on coming back to te0; an open chain ends when te becomes null.
        if (te == te0)
            break;
    }
    return first;
}

// A loop without tedges makes the whole copy fail, since the ring copy of a null te0 is null and
// is taken for an error.
NK_BOUNDARY* nk_bnd_ring_copy(NK_BOUNDARY* bnd0, NK_FACE* face, int own_edges)
{
    NK_BOUNDARY* first = nullptr;
    NK_BOUNDARY* last = nullptr;
    for (NK_BOUNDARY* b = bnd0; b;) {
        NK_TEDGE* tes = nk_te_ring_copy(b->te0, own_edges);
        NK_BOUNDARY* c = tes ? nk_bld_bnd(nullptr, last, face, b->btype, tes) : nullptr;
        if (!c) {
            nk_ring_free((void**)&tes);
            nk_ring_free((void**)&first);
            return nullptr;
        }
        // Two dimensions, because a loop's box lies in the (u, v) plane of its surface; the face
        // boxes below have three.
        if (b->box && c->box)
            nk_box_copy(b->box, c->box, 2);
        if (!first)
            first = c;
        last = c;
        b = b->next;
        if (b == bnd0)
            break;
    }
    return first;
}

// One face copied alone, not yet in any ring.
static NK_FACE* face_copy(NK_FACE* face, int own_edges, NK_FACE* next)
{
    NK_SURFACE* srf = face->srf ? nk_srf_copy(face->srf, nullptr) : nullptr;
    if (face->srf && !srf)
        return nullptr;
    NK_BOUNDARY* bnds = nullptr;
    // A face without loops is copied as it is; null is an error only when there was something to
    // copy.
    if (face->bnd0 && !(bnds = nk_bnd_ring_copy(face->bnd0, nullptr, own_edges))) {
        nk_free((void**)&srf);
        return nullptr;
    }
    NK_FACE* c = nk_bld_face(next, nullptr, nullptr, srf, face->flipnorm, face->ftype, bnds);
    if (!c) {
        nk_free((void**)&srf);
        nk_ring_free((void**)&bnds);
        return nullptr;
    }
    if (face->box && face->box->min && face->box->max) {
        if (!c->box)
            c->box = nk_bld_mmbox(3);
        nk_box_copy(face->box, c->box, 3);
    }
    return c;
}

// Passes own_edges as 0: an edge held only by a twin on another face is not duplicated, and the
// copy reaches it once the twins are paired. The caller must do that pairing afterwards. *ring is
// set by the first copy only; later ones are linked in at the ring's end, so the face order is
// kept.
NK_FACE* nk_face_copy_into(NK_FACE* face, NK_FACE** ring)
{
    if (!face || !ring)
        return nullptr;
    NK_FACE* c = face_copy(face, 0, *ring);
    if (c && !*ring)
        *ring = c;
    return c;
}

NK_FACE* nk_face_ring_copy(NK_FACE* face0)
{
    NK_FACE* ring = nullptr;
    for (NK_FACE* f = face0; f;) {
        if (!nk_face_copy_into(f, &ring)) {
            nk_ring_free((void**)&ring);
            return nullptr;
        }
        f = f->next;
        if (f == face0)
            break;
    }
    return ring;
}

// Pairs copy[i] with copy[j] wherever orig[i]'s twin is orig[j] and the
// copy has no twin yet.
static void pair_like(const std::vector<NK_TEDGE*>& orig, const std::vector<NK_TEDGE*>& copy)
{
    // With different counts the positions no longer correspond, so nothing is paired at all.
    if (orig.size() != copy.size())
        return;
    std::vector<std::pair<const NK_TEDGE*, size_t>> index;
    index.reserve(orig.size());
    for (size_t i = 0; i < orig.size(); ++i)
        index.push_back({orig[i], i});
    // Sorted by address, so that each twin's position is found by binary search instead of a scan
    // of all tedges.
    std::sort(index.begin(), index.end());
    for (size_t i = 0; i < orig.size(); ++i) {
        const NK_TEDGE* tw = orig[i]->twin;
        // Both halves are set at once: if orig[0] and orig[5] are twins, step 0 links copy[0] and
        // copy[5], and step 5 stops here.
        if (!tw || copy[i]->twin)
            continue;
        auto it = std::lower_bound(index.begin(), index.end(),
                                   std::pair<const NK_TEDGE*, size_t>{tw, 0});
        // Skips a twin outside the list and a tedge that is its own twin.
        if (it == index.end() || it->first != tw || it->second == i)
            continue;
        copy[i]->twin = copy[it->second];
        copy[it->second]->twin = copy[i];
    }
}

// Relies on both shells listing their tedges in the same order, so the copy must be made in ring
// order and not be changed before this call.
void nk_sh_copy_twins(NK_SHELL* sh, NK_SHELL* copy)
{
    if (!sh || !copy)
        return;
    std::vector<NK_TEDGE*> a, b;
    nk_sh_tedges(sh, a);
    nk_sh_tedges(copy, b);
    pair_like(a, b);
}

void nk_face_copy_twins(NK_FACE* face, NK_FACE* copy)
{
    if (!face || !copy)
        return;
    // Looked up among the face's own tedges, a twin on another face is not
    // found and stays behind.
    std::vector<NK_TEDGE*> a, b;
    nk_face_tedges(face, a);
    nk_face_tedges(copy, b);
    pair_like(a, b);
}

// With own_edges set, a tedge without an edge takes a copy of the one on its twin in another face,
// so that the lone face keeps its full 3-D border.
NK_FACE* nk_face_copy(NK_FACE* face, int own_edges)
{
    if (!face)
        return nullptr;
    NK_FACE* c = face_copy(face, own_edges, nullptr);
    if (c)
        nk_face_copy_twins(face, c);
    return c;
}

// The twins are linked only after the shell is built, because the tedges are collected through it.
// An empty shell gives an empty copy, with the same owner pointer as the source.
NK_SHELL* nk_sh_copy(NK_SHELL* sh)
{
    if (!sh)
        return nullptr;
    NK_FACE* faces = nullptr;
    if (sh->face0 && !(faces = nk_face_ring_copy(sh->face0)))
        return nullptr;
    NK_SHELL* c = nk_bld_sh(nullptr, nullptr, sh->owner, sh->outer, faces);
    if (!c) {
        nk_ring_free((void**)&faces);
        return nullptr;
    }
    nk_sh_copy_twins(sh, c);
    if (sh->box && sh->box->min && sh->box->max && c->box)
        nk_box_copy(sh->box, c->box, 3);
    return c;
}

// ---- curves from loops and from a shell's free edges ---------------------------

// An edge used against its direction is turned in place, so that copies of
// it run with the loop; the tedge's flag and its twin's follow.
static void turn_edge(NK_TEDGE* te, NK_CURVE* edge)
{
    nk_crv_rev(edge);
    te->revedge = 0;
    // The twin uses the same curve, so its flag flips: 1 becomes 0 and 0 becomes 1. A tedge that
    // is its own twin is left out, or the flag just cleared would be set again.
    if (te->twin && te->twin != te)
        te->twin->revedge = te->twin->revedge ? 0 : 1;
}

// Changes the source: reversed edges of the loop are turned for good, though the curve returned is
// made of copies. Tedges without a 3-D edge are skipped, and a loop of nothing else gives null.
NK_CURVE* nk_bnd_to_crv(NK_BOUNDARY* bnd)
{
    if (!bnd || !bnd->te0)
        return nullptr;
    NK_CURVE* out = nullptr;
    NK_TEDGE* te = bnd->te0;
    // The count bounds the walk in case the ring never leads back to te0.
    for (size_t g = 0; te && g < 10000000; ++g) {
        NK_CURVE* edge = nk_te_edge(te);
        if (edge && edge->dim == 3) {
            if (te->revedge)
                turn_edge(te, edge);
            NK_CURVE* cp = nk_crv_copy(edge, nullptr);
            if (!cp) {
                nk_free_crv(&out);
                return nullptr;
            }
            if (!out) {
                out = cp;
            } else {
                nk_crv_append(out, cp);
                nk_free_crv(&cp);
            }
        }
        te = te->next;
        if (te == bnd->te0)
            break;
    }
    if (out) {
        nk_set_crv_form(out);
        nk_set_crv_box(out);
    }
    return out;
}

// An edge is free when its tedge holds it and has no twin. As in nk_bnd_to_crv, reversed edges are
// turned in the shell itself. Null means either no free edge or a failed copy. The caller frees
// the list.
NK_CRVS_LIST* nk_sh_free_edges(NK_SHELL* sh)
{
    if (!sh)
        return nullptr;
    NK_CURVE* all = nullptr;
    bool failed = false;
    nk_ring_each(sh->face0, [&](void* f) {
        std::vector<NK_TEDGE*> tes;
        nk_face_tedges((NK_FACE*)f, tes);
        for (NK_TEDGE* te : tes) {
            // A failure does not end the ring walk; the flag makes it pass over the remaining
            // tedges.
            if (!te->edge || te->twin || failed)
                continue;
            if (te->revedge)
                turn_edge(te, te->edge);
            NK_CURVE* cp = nk_crv_copy(te->edge, nullptr);
            if (!cp) {
                failed = true;
            } else if (!all) {
                all = cp;
            } else {
                nk_crv_append(all, cp);
                nk_free_crv(&cp);
            }
        }
        return 0;
    });
    if (!all || failed) {
        nk_free_crv(&all);
        return nullptr;
    }
    all->form = -1;
    NK_CRVS_LIST* list = nullptr;
    // Until here the edges are merely strung together in face order, whether or not they touch;
    // this call divides them into connected curves, which nk_sh_cap_planar takes as its loops.
    nk_crv_split_conn(0.0, all, 0, &list);
    nk_free_crv(&all);
    return list;
}

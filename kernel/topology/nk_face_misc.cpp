// nk_face_misc: growing a shell by one face whose open edges meet the
// shell's open edges.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/faceface/nk_ff_isect.h"

#include <vector>

// Tedge pairs made between face and every face of the shell.
static int pair_with_shell(NK_SHELL* sh, NK_FACE* face, double tol)
{
    int sum = 0;
    NK_FACE* g = sh->face0;
    do {
        // A face already in the ring is not paired with itself. The loop also ends at a null next,
        // so an unclosed chain is walked once.
        if (g != face)
            sum += nk_face_join_edges(g, face, tol);
        g = g->next;
    } while (g && g != sh->face0);
    return sum;
}

// Returns the number of edge pairs made, -1 when the face became the first of an empty shell, or 0
// when nothing paired and the face stayed out of the ring. Callers must therefore test for 0, not
// for a positive result.
int nk_sh_add_face(NK_SHELL* sh, NK_FACE* face, double tol, int* err)
{
    if (err)
        *err = 0;
    if (!sh || !face)
        return 0;
    if (!sh->face0) {
        face->next = face->prev = face;
        face->owner = sh;
        sh->face0 = face;
        nk_set_sh_box(sh);
        nk_set_sh_outer(sh);
        return -1;
    }
    int sum = pair_with_shell(sh, face, tol);
    if (sum == 0) {
        // The face may run the wrong way round: try it turned over.
        face->flipnorm = face->flipnorm ? 0 : 1;
        // The second try runs only after the first made no pairs, so no pairs from the old
        // orientation are left behind. If it fails too, the flag is turned back.
        sum = pair_with_shell(sh, face, tol);
        if (sum == 0)
            face->flipnorm = face->flipnorm ? 0 : 1;
    }
    if (sum == 0)
        return 0;
    nk_face_ring_add(face, &sh->face0);
    face->owner = sh;
    nk_set_sh_box(sh);
    nk_set_sh_outer(sh);
    return sum;
}

// ---- open faces first and sewing two shells ---------------------------------------

// The faces of the ring from face0, in order (bounded by the ring).
static std::vector<NK_FACE*> shell_faces(NK_SHELL* sh)
{
    std::vector<NK_FACE*> faces;
    NK_FACE* f = sh->face0;
    while (f) {
        faces.push_back(f);
        f = f->next;
        if (f == sh->face0)
            break;
    }
    return faces;
}

// Relinks the ring so that the faces with unpaired edges lead, each group keeping its old order.
// Returns the size n of that leading group; with n = 0 the ring is untouched and both outputs stay
// null.
int nk_sh_unpaired_first(NK_SHELL* sh, NK_FACE** first, NK_FACE** last)
{
    if (first)
        *first = nullptr;
    if (last)
        *last = nullptr;
    if (!sh || !sh->face0)
        return 0;
    std::vector<NK_FACE*> faces = shell_faces(sh);
    std::vector<NK_FACE*> order;
    order.reserve(faces.size());
    for (NK_FACE* f : faces)
        if (nk_face_unpaired_te(f, 1))
            order.push_back(f);
    const int n = (int)order.size();
    if (n == 0)
        return 0;
    for (NK_FACE* f : faces)
        if (!nk_face_unpaired_te(f, 1))
            order.push_back(f);
    const size_t m = order.size();
    // The modulo closes the ring: with m = 3, face 0 gets next 1 and prev (0 + 2) % 3 = 2, and
    // face 2 gets next 0.
    for (size_t i = 0; i < m; ++i) {
        order[i]->next = order[(i + 1) % m];
        order[i]->prev = order[(i + m - 1) % m];
    }
    sh->face0 = order[0];
    if (first)
        *first = order[0];
    if (last)
        *last = order[n - 1];
    return n;
}

void nk_sh_take_faces(NK_SHELL* shA, NK_SHELL* shB)
{
    if (!shA || !shB || shA == shB || !shB->face0)
        return;
    // B's faces follow A's in one ring.
    std::vector<NK_FACE*> facesB = shell_faces(shB);
    // Owners change while B's ring is still closed on itself; after the splice a walk from headB
    // would run through A's faces too.
    for (NK_FACE* f : facesB)
        f->owner = shA;
    NK_FACE* headB = shB->face0;
    shB->face0 = nullptr;
    if (!shA->face0) {
        shA->face0 = headB;
    } else {
        NK_FACE* headA = shA->face0;
        // Both tails are read before any link changes, since the splice overwrites the prev
        // pointers they come from.
        NK_FACE* tailA = headA->prev;
        NK_FACE* tailB = headB->prev;
        tailA->next = headB;
        headB->prev = tailA;
        tailB->next = headA;
        headA->prev = tailB;
    }
    nk_box_union(shA->box, shB->box, shA->box, 3);
}

int nk_sh_sew(NK_SHELL* shA, NK_SHELL* shB, double tol, int* err)
{
    if (err)
        *err = 0;
    if (!shA || !shB || shA == shB)
        return 0;
    // The negated test also catches a NaN tolerance, which a plain less-than would let through.
    if (!(tol >= nk_tol.dist))
        tol = nk_tol.dist;
    if (!shA->box)
        nk_set_sh_box(shA);
    if (!shB->box)
        nk_set_sh_box(shB);
    if (!shA->box || !shB->box || !nk_box_near(shA->box, shB->box, tol, 3))
        return 0;
    NK_FACE *firstA = nullptr, *lastA = nullptr, *firstB = nullptr, *lastB = nullptr;
    // Both rings may be reordered here even if the sewing then returns 0.
    const int nA = nk_sh_unpaired_first(shA, &firstA, &lastA);
    const int nB = nk_sh_unpaired_first(shB, &firstB, &lastB);
    if (nA == 0 || nB == 0)
        return 0;
    int sum = 0;
    NK_FACE* fa = firstA;
    // The open faces lead each ring, so nA and nB steps from the heads visit just those. The
    // counts stay fixed while joins use up open edges.
    for (int i = 0; i < nA; ++i, fa = fa->next) {
        if (!fa->box || !nk_box_near(fa->box, shB->box, tol, 3))
            continue;
        NK_FACE* fb = firstB;
        for (int j = 0; j < nB; ++j, fb = fb->next)
            if (fb->box && nk_box_near(fb->box, fa->box, tol, 3)) {
                const int n = nk_face_join_edges(fa, fb, tol);
                if (n > 0)
                    sum += n;
            }
    }
    if (sum <= 0)
        return 0;
    // The rings are merged only after the pairing loops, which rely on A and B being separate.
    nk_sh_take_faces(shA, shB);
    nk_set_sh_outer(shA);
    return sum;
}

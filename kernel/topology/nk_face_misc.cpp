// nk_face_misc: growing a shell by one face whose open edges meet the
// shell's open edges.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/faceface/nk_faceface.h"

// Tedge pairs made between face and every face of the shell.
static int pair_with_shell(NK_SHELL* sh, NK_FACE* face, double tol)
{
    int sum = 0;
    NK_FACE* g = sh->face0;
    do {
        if (g != face)
            sum += nk_face_join_edges(g, face, tol);
        g = g->next;
    } while (g && g != sh->face0);
    return sum;
}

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

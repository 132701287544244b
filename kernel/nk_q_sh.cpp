// nk_q_sh: questions about the topology of faces and shells: the open
// tedges that leave a shell unclosed.
#include "kernel/nk_o_int.h"

#include <vector>

int nk_face_unpaired_te(NK_FACE* face, int first_only)
{
    std::vector<NK_TEDGE*> tes;
    if (!face)
        return 0;
    nk_face_tedges(face, tes);
    int n = 0;
    // A tedge without an edge of its own lies along a pole or waits for a
    // twin's curve: only one that carries a curve alone leaves a hole.
    for (NK_TEDGE* te : tes)
        if (te->edge && !te->twin) {
            ++n;
            if (first_only)
                return 1;
        }
    return n;
}

int nk_sh_unpaired_te(NK_SHELL* sh, int first_only)
{
    if (!sh)
        return 0;
    int n = 0;
    nk_ring_each(sh->face0, [&](void* f) {
        if (first_only > 0 && n > 0)
            return 0;
        n += nk_face_unpaired_te((NK_FACE*)f, first_only > 0);
        return 0;
    });
    return first_only > 0 && n > 0 ? 1 : n;
}

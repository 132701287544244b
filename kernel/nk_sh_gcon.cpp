// nk_sh_gcon.cpp: the continuity code of a trimmed edge with its twin,
// cached in the edge and computed on the first request.
#include "kernel/nk.h"

int nk_te_gcon(NK_TEDGE* te, int* err)
{
    if (err)
        *err = 0;
    if (!te)
        return -1;
    if (te->gcon != -1)
        return te->gcon;
    return nk_te_gcon_calc(te, err);
}

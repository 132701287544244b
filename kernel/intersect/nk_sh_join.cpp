// nk_sh_join: the shell cases of the kernel's join: two shell-like objects
// sewn into one shell along their coincident open edges, and a face added
// to a shell. Both work on converted copies, so the caller's objects are
// never changed, and retry once with one operand turned over, because
// shared edges only pair when the two sides run opposite ways.
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/construct/nk_ob_convert.h"
#include "kernel/topology/nk_sh_isect.h"

// 1 when a and b are distinct and neither lies in the other's owner chain.
static bool separate(void* a, void* b)
{
    if (!a || !b || a == b)
        return false;
    for (int k = 0; k < 2; ++k) {
        void* inner = k ? b : a;
        void* outer = k ? a : b;
        int guard = 0;
        for (void* o = nk_owner(inner); o && guard < 64; o = nk_owner(o), ++guard)
            if (o == outer)
                return false;
    }
    return true;
}

// The joined shell checked when checking is on: 0 or -99; *sh freed on a
// non-zero result (rc given), handed to *out otherwise.
static int finish(int rc, NK_SHELL** sh, NK_SHELL** out)
{
    if (rc == 0 && nk_q_check_on() && nk_check(*sh) != 0)
        rc = -99;
    if (rc != 0)
        nk_free((void**)sh);
    else
        *out = *sh;
    return rc;
}

static double join_tol()
{
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return 2.0 * tol;
}

int nk_join_sh_sh(void* a, void* b, NK_SHELL** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!separate(a, b))
        return -1;
    NK_SHELL* shA = nullptr;
    NK_SHELL* shB = nullptr;
    if (nk_ob_to_sh(a, &shA) != 0 || !shA) {
        nk_free((void**)&shA);
        return -1;
    }
    if (nk_ob_to_sh(b, &shB) != 0 || !shB) {
        nk_free((void**)&shA);
        nk_free((void**)&shB);
        return -1;
    }
    const double tol = join_tol();
    int err = 0;
    int n = nk_sh_sew(shA, shB, tol, &err);
    if (n == 0) {
        nk_sh_flip(shB);
        n = nk_sh_sew(shA, shB, tol, &err);
    }
    nk_free((void**)&shB);
    return finish(n == 0 ? -2 : 0, &shA, out);
}

int nk_join_face_sh(void* f, void* s, NK_SHELL** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!separate(f, s))
        return -1;
    NK_FACE* face = nullptr;
    NK_SHELL* sh = nullptr;
    if (nk_ob_to_face(f, &face) != 0 || !face) {
        nk_free((void**)&face);
        return -1;
    }
    if (nk_ob_to_sh(s, &sh) != 0 || !sh) {
        nk_free((void**)&face);
        nk_free((void**)&sh);
        return -1;
    }
    const double tol = join_tol();
    int err = 0;
    int n = nk_sh_add_face(sh, face, tol, &err);
    if (n == 0) {
        face->flipnorm = !face->flipnorm;
        n = nk_sh_add_face(sh, face, tol, &err);
    }
    if (n == 0)
        nk_free((void**)&face);
    return finish(n == 0 ? -2 : 0, &sh, out);
}

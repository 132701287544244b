// nk_sh_csec: one shell cut by another through the stages of the shell
// boolean. nk_sh_x_tedls stops once both shells hold their per-face lists
// of new tedges (the intersection curves); nk_sh_csec goes on to rebuild
// the cut faces of the first shell and hands back the part of it on the
// side that the cutter's orientation selects (outside the cutter; a
// reversed cutter selects the inside).
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"

namespace {

const int kTedlsRoutine = 7720;
const int kCsecRoutine = 7714;

// The boxes of the two shells overlap when grown by twice the kernel
// distance tolerance, whatever tolerance the caller works with.
bool boxes_meet(NK_SHELL* A, NK_SHELL* B)
{
    const NK_MMBOX* a = nk_ob_box(A);
    const NK_MMBOX* b = nk_ob_box(B);
    return a && b && nk_box_near(a, b, 2 * 1e-6, 3);
}

// The work records of one cut, all freed by release().
struct CutWork {
    NK_TEFXL* listA = nullptr;
    NK_TEFXL* listB = nullptr;
    NK_FFSEGL* segs = nullptr;
    int counter = 0;
};

void release(CutWork& w)
{
    nk_free_tefxl(&w.listA);
    nk_free_tefxl(&w.listB);
    nk_free_ffsegl(&w.segs);
}

// Stage 1 of both operations: empty lists, then the tedges of each shell
// against the faces of the other. false when a list cannot be made (*err
// 1) or an intersection failed (*err as it set).
bool tedge_face_stage(NK_SHELL* A, NK_SHELL* B, CutWork& w, int* err)
{
    w.listA = nk_bld_tefxl(nullptr);
    w.listB = nk_bld_tefxl(nullptr);
    if (!w.listA || !w.listB) {
        *err = 1;
        return false;
    }
    nk_x_te_ob(A, B, 0.0, 0, w.listA, err);
    if (*err == 0)
        nk_x_te_ob(B, A, 0.0, 0, w.listB, err);
    return *err == 0;
}

// Segment ends of every tedge-face point; the answer is not examined (a
// lost event shows later as an unresolved chain end). false when the
// segment list cannot be made.
bool segment_stage(CutWork& w)
{
    w.segs = nk_bld_ffsegl(nullptr);
    if (!w.segs)
        return false;
    nk_tefx_to_ffseg(w.listA, w.listB, &w.counter, w.segs, 1);
    return true;
}

}  // namespace

void nk_sh_x_tedls(NK_SHELL* shA, NK_SHELL* shB, double tol, NK_FACE_TEDLS** lstA,
                   NK_FACE_TEDLS** lstB, int* err)
{
    if (!err)
        return;
    *err = 0;
    if (!shA || !shB || !lstA || !lstB || *lstA || *lstB || !boxes_meet(shA, shB))
        return;
    CutWork w;
    int e = 0;
    int stage = 0;
    if (!tedge_face_stage(shA, shB, w, &e)) {
        stage = 1;
    } else {
        nk_tefx_share_ends(w.listA, w.listB);
        if (!segment_stage(w)) {
            e = 1;
            stage = 3;
        }
    }
    if (stage == 0) {
        // Points where tedges meet faces, yet no segment: the shells only
        // touch. Reported as 1; the run goes on.
        const bool touch = (w.listA->first || w.listB->first) && !w.segs->first;
        nk_free_tefxl(&w.listA);
        nk_free_tefxl(&w.listB);
        nk_x_sh_sh(shA, shB, w.segs, &w.counter, tol, lstA, lstB, &e);
        nk_free_ffsegl(&w.segs);
        if (e != 0) {
            stage = 3;
        } else {
            // Counting mode: an end without a boundary piece is counted,
            // not an error.
            int count = 1;
            nk_ffseg_resolve(lstA, &count, &e);
            count = 1;
            if (e == 0)
                nk_ffseg_resolve(lstB, &count, &e);
            if (e != 0)
                stage = 4;
        }
        if (stage == 0 && touch)
            *err = 1;
    }
    if (stage == 0)
        return;
    release(w);
    nk_free_face_tedls(lstA, 1);
    nk_free_face_tedls(lstB, 1);
    *err = -stage;
    nk_err_hook(kTedlsRoutine, stage, 904, 2, &e);
}

NK_SHELL* nk_sh_csec_shell(NK_SHELL* shA, NK_FACE_TEDLS** lst, int* err)
{
    if (!shA || !lst || !err)
        return nullptr;
    const bool cut = *lst != nullptr;
    if (cut)
        nk_face_split_loops(lst, err);
    if (*err || !cut || !shA->face0)
        return nullptr;
    NK_FACE* f0 = shA->face0;
    NK_SHELL* R = nk_bld_sh(nullptr, nullptr, nullptr, 0, f0);
    if (!R) {
        *err = 1;
        return nullptr;
    }
    NK_FACE* f = f0;
    do {
        f->owner = R;
        f = f->next;
    } while (f && f != f0);
    shA->face0 = nullptr;
    nk_set_sh_box(R);
    nk_set_sh_outer(R);
    return R;
}

NK_SHELL* nk_sh_csec(NK_SHELL* shA, NK_SHELL* shB, double tol, int* err)
{
    if (!shA || !shB || !err || !boxes_meet(shA, shB))
        return nullptr;
    CutWork w;
    NK_FACE_TEDLS* lstA = nullptr;
    NK_FACE_TEDLS* lstB = nullptr;
    // The stages report into a word of their own: the caller's word is not
    // cleared on entry and must not stop the first stage.
    int e = 0;
    int stage = 0;
    NK_SHELL* R = nullptr;
    if (!tedge_face_stage(shA, shB, w, &e)) {
        stage = 1;
    } else if (!segment_stage(w)) {
        e = 1;
        stage = 3;
    } else {
        nk_x_sh_sh(shA, shB, w.segs, &w.counter, tol, &lstA, &lstB, &e);
        nk_free_tefxl(&w.listB);
        // Freeing B's new tedges leaves their twins on A unpaired, each
        // keeping the shared 3-D edge.
        nk_free_face_tedls(&lstB, 1);
        nk_free_ffsegl(&w.segs);
        if (e != 0) {
            stage = 3;
        } else if (!lstA) {
            // No new tedge on A: nothing to cut, A untouched.
            release(w);
            return nullptr;
        }
    }
    if (stage == 0) {
        nk_tefx_split_te(w.listA, &e);
        if (e != 0)
            stage = 4;
    }
    if (stage == 0) {
        nk_ffseg_faces(w.listA, &lstA, &e);
        if (e != 0)
            stage = 5;
    }
    if (stage == 0) {
        nk_free_tefxl(&w.listA);
        int count = 0;  // strict: an unresolved end is an error
        nk_ffseg_resolve(&lstA, &count, &e);
        if (e != 0)
            stage = 6;
    }
    if (stage == 0) {
        R = nk_sh_csec_shell(shA, &lstA, &e);
        if (e != 0)
            stage = 7;
        else if (!R)
            nk_free_face_tedls(&lstA, 0);
    }
    if (stage == 0) {
        // The new tedges now belong to the rebuilt faces.
        nk_free_face_tedls(&lstA, 0);
        if (R)
            nk_sh_gcon_reset(R, 1);
        return R;
    }
    if (R)
        nk_free((void**)&R);
    release(w);
    nk_free_face_tedls(&lstA, 1);
    nk_free_face_tedls(&lstB, 1);
    *err = e;
    nk_err_hook(kCsecRoutine, stage, 904, 2, err);
    return nullptr;
}

int nk_sh_split_crv(void* ob, void* crv, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!ob || !crv)
        return -2;
    return 0;
}

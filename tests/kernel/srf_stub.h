// srf_stub.h: a stand-in for the surface class's new and free operations,
// installed for the length of a test, so that the grid builders and pools
// can be run before the surface class itself exists. The free walks the
// grid and frees every distinct knot cell once.
#pragma once

#include "kernel/nk.h"

namespace zktest {

class SurfaceClassStub {
public:
    SurfaceClassStub()
    {
        saved_ = nk_class_table[NK_SURFACE_ID];
        rec_ = NK_CLASS_REC{};
        rec_.parent = NK_POB2_ID;
        rec_.name = "NK_SURFACE";
        rec_.size = (int32_t)sizeof(NK_SURFACE);
        rec_.new_ob = New;
        rec_.free = Free;
        nk_class_table[NK_SURFACE_ID] = &rec_;
        frees = 0;
    }
    ~SurfaceClassStub() { nk_class_table[NK_SURFACE_ID] = saved_; }
    SurfaceClassStub(const SurfaceClassStub&) = delete;
    SurfaceClassStub& operator=(const SurfaceClassStub&) = delete;

    static inline int frees = 0;  // surfaces freed through the class

private:
    static void* New()
    {
        NK_SURFACE* s = (NK_SURFACE*)nk_mem_alloc(sizeof(NK_SURFACE));
        if (s) {
            *s = NK_SURFACE{};
            s->rec = NK_SURFACE_ID;
        }
        return s;
    }

    static int Free(void** ob)
    {
        NK_SURFACE* s = (NK_SURFACE*)*ob;
        const int nc = s->dim + (s->ratu || s->ratv ? 1 : 0);
        NK_SNODE* corner = s->node0;
        while (corner && corner->uprev)
            corner = corner->uprev;
        while (corner && corner->vprev)
            corner = corner->vprev;
        // Cells: the last node of each run frees the run's cell.
        for (NK_SNODE* p = corner; p; p = p->unext)
            if (!p->unext || p->unext->u != p->u)
                nk_mem_free((void**)&p->u, sizeof(NK_KNOT));
        for (NK_SNODE* p = corner; p; p = p->vnext)
            if (!p->vnext || p->vnext->v != p->v)
                nk_mem_free((void**)&p->v, sizeof(NK_KNOT));
        for (NK_SNODE* row = corner; row;) {
            NK_SNODE* up = row->vnext;
            for (NK_SNODE* p = row; p;) {
                NK_SNODE* next = p->unext;
                nk_mem_free((void**)&p->Pw, (size_t)nc * sizeof(double));
                nk_mem_free((void**)&p, sizeof(NK_SNODE));
                p = next;
            }
            row = up;
        }
        nk_free_mmbox(&s->box, s->dim);
        nk_sub_free_all(&s->sub);
        nk_mem_free(ob, sizeof(NK_SURFACE));
        ++frees;
        return 0;
    }

    NK_CLASS_REC rec_;
    NK_CLASS_REC* saved_;
};

}  // namespace zktest

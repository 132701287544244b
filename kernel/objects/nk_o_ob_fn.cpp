// nk_o_ob_fn: the object-level dispatchers. Each looks up the object's class
// record by its rec and calls the slot; a NULL object or an unregistered
// class gets the neutral result and no report.
#include "kernel/objects/nk_objects.h"

// The class record of a live object, NULL when the object is NULL or its
// class is not registered.
static NK_CLASS_REC* rec_of(const void* ob)
{
    return ob ? nk_class_rec(((const NK_OB*)ob)->rec) : nullptr;
}

int nk_check(void* ob)
{
    if (!ob)
        return -1;
    const int id = ((NK_OB*)ob)->rec;
    if (id == 0)
        return -2;
    if (nk_class_id(nk_class_name(id)) != id)
        return -3;
    NK_CLASS_REC* r = nk_class_rec(id);
    if (!r->check)
        return -4;
    return r->check(ob);
}

int nk_compare(void* a, void* b)
{
    if (!a)
        return b ? -1 : 0;
    if (!b)
        return -2;
    NK_CLASS_REC* r = rec_of(a);
    if (!r)
        return -3;
    if (((NK_OB*)a)->rec != ((NK_OB*)b)->rec)
        return -4;
    const int c = r->compare(a, b);
    return c > 0 ? c + 500 : c;
}

void* nk_copy(void* ob)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->copy ? r->copy(ob) : nullptr;
}

void* nk_new(int id)
{
    NK_CLASS_REC* r = nk_class_rec(id);
    if (!r || !r->new_ob)
        return nullptr;
    void* ob = r->new_ob();
    if (ob)
        ((NK_OB*)ob)->id = nullptr;
    return ob;
}

int nk_free(void** ob)
{
    if (!ob || !*ob)
        return 0;
    NK_CLASS_REC* r = rec_of(*ob);
    if (!r || !r->free)
        return 0;
    ((NK_OB*)*ob)->id = nullptr;
    return r->free(ob);
}

void* nk_next(void* ob)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->next ? r->next(ob) : nullptr;
}

void* nk_prev(void* ob)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->prev ? r->prev(ob) : nullptr;
}

void* nk_owner(void* ob)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->owner ? r->owner(ob) : nullptr;
}

int nk_count(void* ob)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->count ? r->count(ob) : 0;
}

void* nk_child(void* ob, int i)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->child ? r->child(ob, i) : nullptr;
}

int nk_nbytes(void* ob)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->nbytes ? r->nbytes(ob) : 0;
}

int nk_app_hook(void* ob)
{
    NK_CLASS_REC* r = rec_of(ob);
    return r && r->app_hook ? r->app_hook(ob) : 0;
}

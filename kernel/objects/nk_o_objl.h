// nk_o_objl.h: the slots shared by the two owning object lists, NK_CRVS_LIST
// and NK_SRFS_LIST (private to kernel/). Both records are {rec, id, n,
// first entry, current entry} over entries {next, prev, object}; a traits
// type names the fields, the class and its append operation.
#pragma once
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

// T provides: List, Node, id, name, first(l), current(l) (references to the
// entry fields), object(node) (a reference) and append(l, ob).
template <class T>
struct NkObjList {
    using L = typename T::List;
    using N = typename T::Node;

    // Returns 0 for a sound list, otherwise the number of the first fault met. The walk takes n
    // steps at most, so it ends even on a circular chain. With n = 2, a chain of one entry gives 5
    // and a chain of three gives 8.
    static int check(void* ob)
    {
        L* l = (L*)ob;
        if (nk_check_class_rec(l->rec, NK_GOB_ID, T::name, sizeof(L)))
            return 1;
        if (l->n < 0)
            return 2;
        if (l->n == 0) {
            if (T::first(l))
                return 3;
            if (T::current(l))
                return 4;
            return 0;
        }
        if (T::first(l) && T::first(l)->prev)
            return 7;
        // A null current entry is accepted, so the search counts as already successful. A current
        // entry that is set has to turn up among the n entries, or the result is 9.
        bool found = !T::current(l);
        N* e = T::first(l);
        N* last = nullptr;
        for (int i = 0; i < l->n; ++i) {
            if (!e)
                return 5;
            if (!T::object(e) || nk_check(T::object(e)) != 0)
                return 6;
            if (e == T::current(l))
                found = true;
            last = e;
            e = e->next;
        }
        // last is set here: n is at least 1, and a missing first entry has already returned 5.
        if (last->next)
            return 8;
        if (!found)
            return 9;
        return 0;
    }

    // Entries are matched by position, so the same objects in another order compare as different.
    // The current entry plays no part in the result.
    static int compare(void* a, void* b)
    {
        L* la = (L*)a;
        L* lb = (L*)b;
        if (la->n != lb->n)
            return 1;
        N* ea = T::first(la);
        N* eb = T::first(lb);
        for (int i = 0; i < la->n; ++i, ea = ea->next, eb = eb->next) {
            if (!ea)
                return 3;
            if (!eb)
                return 4;
            if (nk_compare(T::object(ea), T::object(eb)) != 0)
                return 2;
        }
        return 0;
    }

    static void* new_ob()
    {
        L* l = (L*)nk_mem_alloc(sizeof(L));
        if (!l)
            return nullptr;
        *l = L{};
        // Set after the blank assignment, which would otherwise wipe the class id.
        l->rec = T::id;
        return l;
    }

    // A deep copy: each object is copied and handed to the new list through the traits' append, so
    // the two lists share no entries. The walk stops at n entries or at the end of the chain,
    // whichever comes first.
    static void* copy(void* ob)
    {
        L* src = (L*)ob;
        L* l = (L*)nk_new(T::id);
        if (!l)
            return nullptr;
        N* e = T::first(src);
        for (int i = 0; i < src->n && e; ++i, e = e->next) {
            void* c = nk_copy(T::object(e));
            if (c)
                T::append(l, c);
        }
        return l;
    }

    // Frees the objects along with the entries, since the list owns both. An object still needed
    // elsewhere has to be taken out of the list before this runs.
    static int free_ob(void** pob)
    {
        L* l = (L*)*pob;
        N* e = T::first(l);
        // A first entry with a predecessor means a closed ring. Cutting the link into it gives the
        // loop below a null to stop at; otherwise it would come back to freed entries.
        if (e && e->prev)
            e->prev->next = nullptr;
        while (e) {
            // The successor is read now because the entry is gone after the two frees.
            N* nx = e->next;
            nk_free(&T::object(e));
            nk_mem_free((void**)&e, sizeof(N));
            e = nx;
        }
        T::first(l) = T::current(l) = nullptr;
        l->rec = 0;
        nk_mem_free(pob, sizeof(L));
        return 0;
    }

    // Follows the links rather than n, and goes on after an entry fails, so one bad object does
    // not hide the rest.
    static int print_entries(L* l, int level)
    {
        int rc = 0;
        for (N* e = T::first(l); e; e = e->next)
            if (nk_print(T::object(e), level - 2) != 0)
                rc = -1;
        return rc;
    }

    // Takes what write() puts out: a 1 before each object and a 0 at the end, so two objects
    // arrive as 1, object, 1, object, 0. No count is stored, and n grows through append.
    static int read(void* stream, void* ob)
    {
        L* l = (L*)ob;
        for (;;) {
            int32_t marker = 0;
            if (nk_io_get_i32(stream, &marker) != 0)
                return -1;
            if (marker == 0)
                return 0;
            if (marker != 1)
                return -1;
            // A member that cannot be read fails the list: the bytes after
            // it are no marker, and a cut stream must not pass as whole.
            void* e = nk_read(stream);
            if (!e)
                return -1;
            const int n = l->n;
            T::append(l, e);
            // The count is how a failed append shows. The object then belongs to nobody yet and is
            // freed here, while entries appended earlier stay in the list.
            if (l->n != n + 1) {
                nk_free(&e);
                return -1;
            }
        }
    }

    static int write(void* ob, void* stream)
    {
        for (N* e = T::first((L*)ob); e; e = e->next)
            if (nk_io_put_i32(stream, 1) != 0 || nk_write(T::object(e), stream) != 0)
                return -1;
        return nk_io_put_i32(stream, 0);
    }

    // The index wraps round in both directions. With n = 3, i = 4 gives entry 1, and i = -1 leaves
    // remainder -1, which becomes 2, the last entry. The n <= 0 test also keeps the remainder from
    // dividing by zero.
    static void* child(void* ob, int i)
    {
        L* l = (L*)ob;
        if (l->n <= 0)
            return nullptr;
        i %= l->n;
        if (i < 0)
            i += l->n;
        N* e = T::first(l);
        for (; e && i > 0; --i)
            e = e->next;
        return e ? T::object(e) : nullptr;
    }

    static int count(void* ob) { return ((L*)ob)->n; }

    static int nbytes(void* ob)
    {
        int total = (int)sizeof(L);
        for (N* e = T::first((L*)ob); e; e = e->next)
            total += nk_nbytes(T::object(e)) + 4;
        return total;
    }

    // Calls fn on each object in list order and does not stop at a failure. A transform that
    // returns -1 may therefore have changed some entries already, and nothing is rolled back.
    template <class F>
    static int each(void* ob, F fn)
    {
        int rc = 0;
        for (N* e = T::first((L*)ob); e; e = e->next)
            if (fn(T::object(e)) != 0)
                rc = -1;
        return rc;
    }

    static int app_hook(void* ob)
    {
        return each(ob, [](void* m) { return nk_app_hook(m); });
    }

    // A list keeps no box, so there is none to hand out, refresh or set; box_pts() works one out
    // instead.
    static NK_MMBOX* box(void*) { return nullptr; }
    static int no_box(void*) { return -1; }
    static int set_box(void*, const double*, const double*) { return -1; }

    // The box over all entries, computed on request: a coordinate that no
    // earlier entry had is taken from the first entry that has it.
    static int box_pts(void* ob, double* min, double* max)
    {
        if (!min || !max)
            return -1;
        // An inverted first interval marks the box as empty, and it stays that way when no entry
        // supplies a box.
        min[0] = 1.0;
        max[0] = -1.0;
        if (nk_count(ob) < 1)
            return -1;
        L* l = (L*)ob;
        int D = 0;
        for (int i = 0; i < l->n; ++i) {
            void* m = nk_child(ob, i);
            const int d = nk_dim(m);
            double emin[NK_MAX_DIM], emax[NK_MAX_DIM];
            if (d < 1 || d > NK_MAX_DIM || nk_ob_box_pts(m, emin, emax) != 0)
                continue;
            // D is the number of coordinates filled so far. After a 2-D entry D is 2, so a
            // following 3-D entry sets coordinate 2 directly and only widens 0 and 1. Without this
            // step the new coordinate would be compared with unset values.
            for (int j = D; j < d; ++j) {
                min[j] = emin[j];
                max[j] = emax[j];
            }
            for (int j = 0; j < d; ++j) {
                if (emin[j] < min[j])
                    min[j] = emin[j];
                if (emax[j] > max[j])
                    max[j] = emax[j];
            }
            if (d > D)
                D = d;
        }
        return D >= 1 ? 0 : -1;
    }

    // The largest dimension among the entries, which may be mixed; an empty list gives 0.
    static int dim(void* ob)
    {
        int d = 0;
        each(ob, [&](void* m) {
            if (nk_dim(m) > d)
                d = nk_dim(m);
            return 0;
        });
        return d;
    }

    static int mirror(void* ob, const double* P, const double* N_)
    {
        return each(ob, [&](void* m) { return nk_mirror(m, P, N_); });
    }
    static int scale(void* ob, const double* P, double s)
    {
        return each(ob, [&](void* m) { return nk_scale(m, P, s); });
    }
    static int xform(void* ob, double** rows)
    {
        return each(ob, [&](void* m) { return nk_xform(m, rows); });
    }
    static int translate(void* ob, const double* V)
    {
        return each(ob, [&](void* m) { return nk_translate(m, V); });
    }

    // Every slot but print, which differs in its texts.
    static void fill(NK_CLASS_REC* r)
    {
        *r = NK_CLASS_REC{};
        r->parent = NK_GOB_ID;
        r->name = T::name;
        r->size = sizeof(L);
        // Runs before the assignments below, so the list's own functions win over whatever it puts
        // in the same slots.
        nk_ob_stub_fill(r);
        r->check = check;
        r->compare = compare;
        r->copy = copy;
        r->new_ob = new_ob;
        r->free = free_ob;
        r->read = read;
        r->write = write;
        r->child = child;
        r->count = count;
        r->nbytes = nbytes;
        r->app_hook = app_hook;
        r->box = box;
        r->rebox = no_box;
        r->box_pts = box_pts;
        r->set_box = set_box;
        r->dim = dim;
        r->mirror = mirror;
        r->scale = scale;
        r->xform = xform;
        r->translate = translate;
    }
};

// nk_o_ob: the root class NK_OB, whose objects are bare headers, and the
// stub slots that all five abstract classes share.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"

#include <cstring>

// Makes and serves objects that consist of a header alone, and lends the same do-nothing functions
// to other classes. A registering class sets its own slots and calls nk_ob_stub_fill() for the
// rest, after which the dispatchers can call them. nk_reg_ob() does this for the root class
// itself.
void* nk_ob_blank(int id)
{
    NK_OB* ob = (NK_OB*)nk_mem_alloc(sizeof(NK_OB));
    if (!ob)
        return nullptr;
    ob->rec = id;
    ob->id = nullptr;
    return ob;
}

int nk_ob_stub_compare(void*, void*) { return 0; }

void* nk_ob_stub_copy(void* ob)
{
    // The copy keeps the rec of its source, so it stays in the same class, but only a header is
    // allocated.
    return ob ? nk_ob_blank(((NK_OB*)ob)->rec) : nullptr;
}

int nk_ob_stub_free(void** ob)
{
    nk_mem_free(ob, sizeof(NK_OB));
    return 0;
}

int nk_ob_stub_print(void*, int) { return 0; }
int nk_ob_stub_read(void*, void*) { return 0; }
int nk_ob_stub_write(void*, void*) { return 0; }
// Unlike the stubs above, which report success without touching the stream, these two return -2.
int nk_ob_no_stream_read(void*, void*) { return -2; }
int nk_ob_no_stream_write(void*, void*) { return -2; }
void* nk_ob_stub_link(void*) { return nullptr; }
void* nk_ob_stub_child(void*, int) { return nullptr; }
int nk_ob_stub_zero(void*) { return 0; }
int nk_ob_stub_nbytes(void*) { return (int)sizeof(NK_OB); }

// nk_compare() calls its slot without testing for NULL, so each class needs one. check and new_ob
// are not filled: without them nk_check() returns -4 and nk_new() returns NULL.
void nk_ob_stub_fill(NK_CLASS_REC* r)
{
    nk_slot_default(r->compare, nk_ob_stub_compare);
    nk_slot_default(r->copy, nk_ob_stub_copy);
    nk_slot_default(r->free, nk_ob_stub_free);
    nk_slot_default(r->print, nk_ob_stub_print);
    nk_slot_default(r->read, nk_ob_stub_read);
    nk_slot_default(r->write, nk_ob_stub_write);
    nk_slot_default(r->next, nk_ob_stub_link);
    nk_slot_default(r->prev, nk_ob_stub_link);
    nk_slot_default(r->owner, nk_ob_stub_link);
    nk_slot_default(r->child, nk_ob_stub_child);
    nk_slot_default(r->count, nk_ob_stub_zero);
    nk_slot_default(r->nbytes, nk_ob_stub_nbytes);
    nk_slot_default(r->app_hook, nk_ob_stub_zero);
}

static const char* const ob_check_msgs[] = {
    "0: 1 (number of valid NK_OB nk_check() messages)",
    "1: The NK_OB object class record is corrupt.",
};
static const char* const ob_compare_msgs[] = {
    "0: 0 (number of valid NK_OB nk_compare() messages)",
};
static const NK_MSG_PAIR ob_msgs = {ob_check_msgs, ob_compare_msgs};

static int ob_check(void* ob)
{
    return nk_check_class_rec(((NK_OB*)ob)->rec, 0, "NK_OB", sizeof(NK_OB)) ? 1 : 0;
}

static void* ob_new() { return nk_ob_blank(NK_OB_ID); }

static NK_CLASS_REC ob_class;

void nk_reg_ob(NK_CLASS_REC** table)
{
    ob_class = NK_CLASS_REC{};
    // Parent 0 marks the top of the class tree; ob_check() expects the same value.
    ob_class.parent = 0;
    ob_class.name = "NK_OB";
    ob_class.size = sizeof(NK_OB);
    ob_class.msgs = &ob_msgs;
    nk_ob_stub_fill(&ob_class);
    ob_class.check = ob_check;
    ob_class.new_ob = ob_new;
    table[NK_OB_ID] = &ob_class;
}

// nk_o_crvl: the class NK_CRVS_LIST, an owning list of curves: made empty,
// freed with its curves, copied entry by entry, counted and indexed. Its
// other slots are those of a bare geometric object.
#include "kernel/nk_o_int.h"

// The functions here fill the class record that nk_reg_crvs_list enters in the table. A list keeps
// its nodes from crvs0 on and their number in n; copy and child trust neither alone and also stop
// at a NULL node. The curves belong to the list, so copy duplicates each one and free_ob releases
// the nodes before the list itself.
static const char* const check_msgs[] = {
    "0: 1 (number of valid NK_CRVS_LIST nk_check() messages)",
    "1: NK_CRVS_LIST object class record is corrupt.",
};
static const char* const compare_msgs[] = {
    "0: 0 (number of valid NK_CRVS_LIST nk_compare() messages)",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static int check(void* ob)
{
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)ob;
    return nk_check_class_rec(l->rec, NK_GOB_ID, "NK_CRVS_LIST", sizeof(NK_CRVS_LIST)) ? 1 : 0;
}

static void* new_ob()
{
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)nk_mem_alloc(sizeof(NK_CRVS_LIST));
    if (!l)
        return nullptr;
    *l = NK_CRVS_LIST{};
    l->rec = NK_CRVS_LIST_ID;
    return l;
}

static int free_ob(void** pob)
{
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)*pob;
    // In a closed ring the head's prev is the last node. Cutting both links leaves a chain that
    // ends in NULL, so a walk along next comes to an end.
    if (l->crvs0 && l->crvs0->prev) {
        l->crvs0->prev->next = nullptr;
        l->crvs0->prev = nullptr;
    }
    nk_free_crvs(&l->crvs0);
    l->rec = 0;
    nk_mem_free(pob, sizeof(NK_CRVS_LIST));
    return 0;
}

static void* copy(void* ob)
{
    NK_CRVS_LIST* src = (NK_CRVS_LIST*)ob;
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    if (!l)
        return nullptr;
    NK_CRVS* c = src->crvs0;
    for (int i = 0; i < src->n && c; ++i, c = c->next) {
        void* cp = nk_copy(c->crv);
        // A curve that could not be copied is left out, and the rest of the list is still
        // returned.
        if (cp)
            nk_crvs_add(l, (NK_CURVE*)cp);
    }
    return l;
}

static void* child(void* ob, int i)
{
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)ob;
    if (l->n <= 0)
        return nullptr;
    // The index wraps around the list. With n = 3, index 4 gives 1; index -1 stays -1 after the
    // remainder, which keeps its sign, and becomes 2, the last curve.
    i %= l->n;
    if (i < 0)
        i += l->n;
    NK_CRVS* c = l->crvs0;
    for (; c && i > 0; --i)
        c = c->next;
    return c ? c->crv : nullptr;
}

static int count(void* ob)
{
    return ((NK_CRVS_LIST*)ob)->n;
}

static NK_CLASS_REC rec;

void nk_reg_crvs_list(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{};
    rec.parent = NK_GOB_ID;
    rec.name = "NK_CRVS_LIST";
    rec.size = sizeof(NK_CRVS_LIST);
    rec.msgs = &msgs;
    // The stubs go in first: filled in later, they would overwrite the list's own slots set below.
    nk_ob_stub_fill(&rec);
    nk_gob_stub_fill(&rec);
    rec.check = check;
    rec.new_ob = new_ob;
    rec.free = free_ob;
    rec.copy = copy;
    rec.child = child;
    rec.count = count;
    table[NK_CRVS_LIST_ID] = &rec;
}

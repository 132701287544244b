// nk_o_pob.cpp: the abstract class NK_POB, whose objects are bare headers;
// every parametric class derives from it.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"

// Registers the record of the parametric base class and supplies fallbacks for the nearest, domain
// and on_ob slots, each of which just reports failure. nk_reg_pob() sets its own slots and then
// runs the stub fills from the most general class down to this one.
static const char* const check_msgs[] = {
    "0: 1 (number of valid NK_POB nk_check() messages)",
    "1: The NK_POB object class record is corrupt.",
};
static const char* const compare_msgs[] = {
    "0: 0 (number of valid NK_POB nk_compare() messages)",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static int check(void* ob)
{
    return nk_check_class_rec(((NK_OB*)ob)->rec, NK_GOB_ID, "NK_POB", sizeof(NK_OB)) ? 1 : 0;
}

static void* new_ob() { return nk_ob_blank(NK_POB_ID); }

static NK_CLASS_REC rec;

static int nearest(void*, const double*, double*) { return -1; }
static int domain(void*, double*) { return -1; }
static int on_ob(void*, const double*, double, double*) { return -1; }

// Also run when NK_POB1 and NK_POB2 are registered. Callers set their own slots first, so a filled
// slot has to survive nk_slot_default.
void nk_pob_stub_fill(NK_CLASS_REC* r)
{
    nk_slot_default(r->nearest, nearest);
    nk_slot_default(r->domain, domain);
    nk_slot_default(r->on_ob, on_ob);
}

void nk_reg_pob(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_GOB_ID, .name = "NK_POB", .size = sizeof(NK_OB), .msgs = &msgs,
        .check = check, .new_ob = new_ob,
        .pdim = 0};
    nk_ob_stub_fill(&rec);
    nk_gob_stub_fill(&rec);
    nk_pob_stub_fill(&rec);
    table[NK_POB_ID] = &rec;
}

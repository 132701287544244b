// nk_o_crvl: the class NK_CRVS_LIST, an owning list of curves (any kernel
// objects in practice curves). It keeps no box: its extent is computed
// from the entries on request.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_objl.h"

// Fits a linked list of curves into the kernel's class table. CrvsTraits tells the NkObjList
// template which fields hold the head, the current entry and the object of an entry, and
// nk_reg_crvs_list lets the template fill the class record before it puts in its own messages and
// print routine. The record is a static, so the pointer stored in the table stays valid for the
// whole run.
static const char* const check_msgs[] = {
    "0: 9 (number of valid NK_CRVS_LIST nk_check() messages)",
    "1: The NK_CRVS_LIST object class record is corrupt.",
    "2: ->n < 0",
    "3: ->n == 0 but ->crvs0 != NULL",
    "4: ->n == 0 but ->crvs != NULL",
    "5: fewer than ->n NK_CRVS in list",
    "6: there is a bad NK_CURVE in the list",
    "7: crvs0->prev != NULL",
    "8: the ->n - th NK_CRVS has ->next != NULL",
    "9: ->crvs is not in the list",
};
static const char* const compare_msgs[] = {
    "0: 4 (number of valid NK_CRVS_LIST nk_compare() messages)",
    "1: Different values of ->n",
    "2: Different NK_CURVEs in lists/loops",
    "3: The first list has fewer than ->n NK_CRVS",
    "4: The second list has fewer than ->n NK_CRVS",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

struct CrvsTraits {
    using List = NK_CRVS_LIST;
    using Node = NK_CRVS;
    static constexpr int id = NK_CRVS_LIST_ID;
    static constexpr const char* name = "NK_CRVS_LIST";
    // The accessors return references, so generic code can assign these pointers as well as read
    // them.
    static NK_CRVS*& first(NK_CRVS_LIST* l) { return l->crvs0; }
    static NK_CRVS*& current(NK_CRVS_LIST* l) { return l->crvs; }
    static void*& object(NK_CRVS* e) { return e->crv; }
    static void append(NK_CRVS_LIST* l, void* ob) { nk_crvs_add(l, (NK_CURVE*)ob); }
};
using Crvs = NkObjList<CrvsTraits>;

static int print(void* ob, int level)
{
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)ob;
    if (level == 0)
        return 0;
    // %X takes an unsigned int, so on a 64-bit build only the low 32 bits of an address are shown.
    nk_printf("curve list pointer: %X\n", (unsigned)(uintptr_t)l);
    nk_printf("->n                 %d\n", l->n);
    nk_printf("->crvs0             %X\n", (unsigned)(uintptr_t)l->crvs0);
    nk_printf("->crvs              %X\n", (unsigned)(uintptr_t)l->crvs);
    return level == 1 ? 0 : Crvs::print_entries(l, level);
}

static NK_CLASS_REC rec;

void nk_reg_crvs_list(NK_CLASS_REC** table)
{
    Crvs::fill(&rec);
    // Set after fill, so these two stand whatever the template put there.
    rec.msgs = &msgs;
    rec.print = print;
    table[NK_CRVS_LIST_ID] = &rec;
}

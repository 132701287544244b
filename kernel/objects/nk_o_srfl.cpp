// nk_o_srfl: the class NK_SRFS_LIST, an owning list of surfaces (any
// kernel objects), and its append. It keeps no box: its extent is computed
// from the entries on request.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_o_objl.h"

// Plugs a doubly linked list of object pointers into the toolkit's class table. SrfsTraits tells
// the NkObjList template which fields and append function to use, and the template supplies the
// class behaviour not written here. nk_reg_srfs_list fills one static record from it, then adds
// the message tables and the print function. Entry 0 of each table gives the number of messages
// after it, so it must change when a message is added.
static const char* const check_msgs[] = {
    "0: 9 (number of valid NK_SRFS_LIST nk_check() messages)",
    "1: The NK_SRFS_LIST object class record is corrupt.",
    "2: ->n < 0",
    "3: ->n == 0 but ->srfs0 != NULL",
    "4: ->n == 0 but ->srfs != NULL",
    "5: fewer than ->n NK_SRFS in list",
    "6: there is a bad NK_SURFACE in the list",
    "7: srfs0->prev != NULL",
    "8: the last NK_SRFS structure has ->next != NULL",
    "9: ->srfs is not in the list",
};
static const char* const compare_msgs[] = {
    "0: 4 (number of valid NK_SRFS_LIST nk_compare() messages)",
    "1: Different values of ->n",
    "2: Different NK_SURFACEs in lists/loops",
    "3: The first list has fewer than ->n NK_SRFS",
    "4: The second list has fewer than ->n NK_SRFS",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Walks from srfs0 to the tail, so each append costs time proportional to the length. A null
// argument or failed allocation leaves the list unchanged, with no report to the caller.
void nk_srfs_add(NK_SRFS_LIST* list, void* srf)
{
    if (!list || !srf)
        return;
    NK_SRFS* last = list->srfs0;
    while (last && last->next)
        last = last->next;
    NK_SRFS* e = (NK_SRFS*)nk_mem_alloc(sizeof(NK_SRFS));
    // Nothing has been linked or counted yet, so returning here keeps n in step with the entries.
    if (!e)
        return;
    *e = NK_SRFS{nullptr, last, srf};
    // Only the first append sets srfs; later ones leave the current entry where it was.
    if (last)
        last->next = e;
    else
        list->srfs0 = list->srfs = e;
    ++list->n;
}

struct SrfsTraits {
    using List = NK_SRFS_LIST;
    using Node = NK_SRFS;
    static constexpr int id = NK_SRFS_LIST_ID;
    static constexpr const char* name = "NK_SRFS_LIST";
    // Returns a reference, so the template can assign the field as well as read it.
    static NK_SRFS*& first(NK_SRFS_LIST* l) { return l->srfs0; }
    static NK_SRFS*& current(NK_SRFS_LIST* l) { return l->srfs; }
    static void*& object(NK_SRFS* e) { return e->srf; }
    static void append(NK_SRFS_LIST* l, void* ob) { nk_srfs_add(l, ob); }
};
using Srfs = NkObjList<SrfsTraits>;

static int print(void* ob, int level)
{
    NK_SRFS_LIST* l = (NK_SRFS_LIST*)ob;
    if (level == 0)
        return 0;
    nk_printf("surface list pointer: %X\n", (unsigned)(uintptr_t)l);
    nk_printf("->n                   %d\n", l->n);
    nk_printf("->srfs0               %X\n", (unsigned)(uintptr_t)l->srfs0);
    nk_printf("->srfs                %X\n", (unsigned)(uintptr_t)l->srfs);
    // Level 0 prints nothing, level 1 stops after the header, and other levels go on to the
    // entries.
    return level == 1 ? 0 : Srfs::print_entries(l, level);
}

static NK_CLASS_REC rec;

void nk_reg_srfs_list(NK_CLASS_REC** table)
{
    // Runs first so that the two assignments below have the last word.
    Srfs::fill(&rec);
    rec.msgs = &msgs;
    rec.print = print;
    table[NK_SRFS_LIST_ID] = &rec;
}

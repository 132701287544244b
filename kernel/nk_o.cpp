// nk_o: the class table and its lookups, the kernel's memory functions and
// the message texts of check and compare results.
#include "kernel/nk_o_int.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each class is found by a small integer id in a table of 64 record pointers, which nk_class_init
// clears and then hands to the registration functions to fill. Lookups by id go through
// nk_class_rec, which answers NULL for an id outside 0 to 63 or without a record, while
// nk_class_id scans the table by name. Id 0 stands for no class: it ends the climb through parent
// ids in nk_is_a and is the answer when a name is not found. nk_msg uses the same records to turn
// a check or compare result into text.
NK_CLASS_REC* nk_class_table[64];

NK_CLASS_REC** nk_class_init()
{
    for (NK_CLASS_REC*& e : nk_class_table)
        e = nullptr;
    nk_reg_ob(nk_class_table);
    nk_reg_gob(nk_class_table);
    nk_reg_pob(nk_class_table);
    nk_reg_pob1(nk_class_table);
    nk_reg_pob2(nk_class_table);
    return nk_class_table;
}

NK_CLASS_REC* nk_class_rec(int id)
{
    // The cast makes a negative id a huge number, so one comparison turns away both -1 and 64.
    if ((unsigned)id >= 64u)
        return nullptr;
    return nk_class_table[id];
}

int nk_class_id(const char* name)
{
    if (!name)
        return 0;
    for (int id = 1; id < 64; ++id) {
        const NK_CLASS_REC* r = nk_class_table[id];
        if (r && r->name && std::strcmp(r->name, name) == 0)
            return id;
    }
    return 0;
}

const char* nk_class_name(int id)
{
    if (id == 0)
        return nullptr;
    const NK_CLASS_REC* r = nk_class_rec(id);
    return r ? r->name : nullptr;
}

int nk_is_a(int id, int ancestor)
{
    if (ancestor == 0 || (unsigned)id >= 64u)
        return 0;
    // At most 64 steps: a corrupt parent chain cannot loop for ever.
    for (int steps = 0; id != 0 && steps < 64; ++steps) {
        if (id == ancestor)
            return 1;
        const NK_CLASS_REC* r = nk_class_rec(id);
        if (!r)
            return 0;
        id = r->parent;
    }
    return 0;
}

int nk_ob_rec(const void* ob)
{
    return ob ? ((const NK_OB*)ob)->rec : 0;
}

int nk_check_class_rec(int id, int parent, const char* name, int size)
{
    const NK_CLASS_REC* r = nk_class_rec(id);
    if (!r)
        return 4;
    // The first mismatch decides, in the order parent, size, name: a record wrong in both parent
    // and size gives 1, not 3.
    if (r->parent != parent)
        return 1;
    if (r->size != size)
        return 3;
    if (!r->name || !name || std::strcmp(r->name, name) != 0)
        return 2;
    return 0;
}

void* nk_mem_alloc(size_t nbytes)
{
    return std::malloc(nbytes);
}

// The caller's pointer is cleared as well, so a second call on the same pointer does nothing.
void nk_mem_free(void** p, size_t)
{
    if (p && *p) {
        std::free(*p);
        *p = nullptr;
    }
}

// Formatted texts share this buffer: such a result holds only until the next call that formats
// one.
static char msg_buf[1024];

const char* nk_msg(int id, int number)
{
    if (id == 0 || id >= 64 || id < 0) {
        std::snprintf(msg_buf, sizeof msg_buf, "Unknown object ID.\n");
        return msg_buf;
    }
    if (number == 300)
        return "NK object->(Kexmar id)->ob != object.";
    if (number == 301)
        return "NK object has Kexmar id an NK owner.";
    // Compare results arrive raised by 500: 502 asks for compare text 2, plain 2 for check text 2.
    const bool cmp = number >= 500;
    if (cmp)
        number -= 500;
    const NK_CLASS_REC* r = nk_class_rec(id);
    if (!r) {
        std::snprintf(msg_buf, sizeof msg_buf, "Unknown object ID.\n");
        return msg_buf;
    }
    const char* name = r->name ? r->name : "";
    if (number == 0) {
        std::snprintf(msg_buf, sizeof msg_buf,
                      "No errors or differences detected in %s object.\n", name);
        return msg_buf;
    }
    const char* const* table = nullptr;
    if (r->msgs)
        table = cmp ? r->msgs->compare : r->msgs->check;
    // Entry 0 of a table carries its highest valid number: "0: 3 (..." sets n to 3, so 1 to 3 are
    // answered from the table and 4 gets the text below.
    int n = -1;
    if (table && table[0] && std::sscanf(table[0], "0: %d ", &n) == 1 &&
        number >= 0 && number <= n)
        return table[number];
    std::snprintf(msg_buf, sizeof msg_buf, "No %s message for number %d.\n",
                  name, number);
    return msg_buf;
}

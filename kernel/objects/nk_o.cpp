// nk_o: the class table and its lookups, the kernel's memory functions and
// the message texts of check and compare results.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (r->parent != parent)
        return 1;
    if (r->size != size)
        return 3;
    if (!r->name || !name || std::strcmp(r->name, name) != 0)
        return 2;
    return 0;
}

// Small blocks (8 to 144 bytes in steps of 8: knot cells, nodes, control
// points, intersection records) that the kernel frees are kept on one free
// list per size and handed out again, which spares the allocator the many
// tiny blocks a spline or an intersection is made of. A block joins a list
// only when the allocator confirms it is that large, so a wrong size given
// to nk_mem_free (a damaged record, say) cannot lead to an overrun. The
// lists are bounded (in blocks and in bytes per size) and emptied by the
// kernel's exit. Builds with the address sanitiser do without them, so
// that every use of a freed block is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define NK_MEM_LISTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NK_MEM_LISTS 0
#endif
#endif
#if !defined(NK_MEM_LISTS) && defined(__GLIBC__)
#define NK_MEM_LISTS 1
#include <malloc.h>
#endif
#if !defined(NK_MEM_LISTS)
#define NK_MEM_LISTS 0
#endif

#if NK_MEM_LISTS
namespace {
constexpr size_t kListSizes = 18; // 8, 16, ..., 144 bytes
constexpr int kListCap = 1 << 15; // blocks kept per size
// and at most this many bytes kept per size (the larger sizes keep fewer)
constexpr size_t kListBytes = (size_t)kListCap * 64;
constexpr int list_cap(size_t k) { return (int)std::min((size_t)kListCap, kListBytes / (8 * (k + 1))); }
constexpr auto kCaps = [] {
    std::array<int, kListSizes> c{};
    for (size_t k = 0; k < kListSizes; ++k)
        c[k] = list_cap(k);
    return c;
}();
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* free_list[kListSizes];
int free_count[kListSizes];
bool trim_registered = false;

// The list of a size, or -1 when blocks of that size are not kept.
inline int list_of(size_t nbytes)
{
    return nbytes && nbytes <= 8 * kListSizes && nbytes % 8 == 0 ? (int)(nbytes / 8) - 1 : -1;
}

void trim_lists()
{
    for (size_t k = 0; k < kListSizes; ++k) {
        while (free_list[k]) {
            FreeBlock* b = free_list[k];
            free_list[k] = b->next;
            std::free(b);
        }
        free_count[k] = 0;
    }
    trim_registered = false;
}
}  // namespace
#endif

void* nk_mem_alloc(size_t nbytes)
{
#if NK_MEM_LISTS
    const int k = list_of(nbytes);
    if (k >= 0 && free_list[k]) {
        FreeBlock* b = free_list[k];
        free_list[k] = b->next;
        --free_count[k];
        return b;
    }
#endif
    return std::malloc(nbytes);
}

// Frees *p as a block of nbytes; checked: whether the allocator confirms
// that size before the block is kept.
static void mem_free(void** p, size_t nbytes, bool checked)
{
    if (!p || !*p)
        return;
#if NK_MEM_LISTS
    const int k = list_of(nbytes);
    if (k >= 0 && free_count[k] < kCaps[(size_t)k] && (!checked || malloc_usable_size(*p) >= nbytes)) {
        if (!trim_registered) {
            trim_registered = true;
            nk_at_exit(trim_lists);
        }
        FreeBlock* b = (FreeBlock*)*p;
        b->next = free_list[k];
        free_list[k] = b;
        ++free_count[k];
        *p = nullptr;
        return;
    }
#else
    (void)nbytes;
    (void)checked;
#endif
    std::free(*p);
    *p = nullptr;
}

void nk_mem_free(void** p, size_t nbytes)
{
    mem_free(p, nbytes, true);
}

void nk_mem_free_exact(void** p, size_t nbytes)
{
    mem_free(p, nbytes, true);
}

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
    int n = -1;
    if (table && table[0] && std::sscanf(table[0], "0: %d ", &n) == 1 &&
        number >= 0 && number <= n)
        return table[number];
    std::snprintf(msg_buf, sizeof msg_buf, "No %s message for number %d.\n",
                  name, number);
    return msg_buf;
}

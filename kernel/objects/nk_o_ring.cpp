// nk_o_ring: the rings of the topology records: counting, stepping,
// appending, unlinking and freeing the members a container owns.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

#include <algorithm>
#include <cstddef>

// The five records share the ring prefix the helpers here rely on.
#define SAME_PREFIX(T)                                                          \
    static_assert(offsetof(T, next) == offsetof(NK_RING_OB, next) &&            \
                  offsetof(T, prev) == offsetof(NK_RING_OB, prev) &&            \
                  offsetof(T, owner) == offsetof(NK_RING_OB, owner))
SAME_PREFIX(NK_TEDGE);
SAME_PREFIX(NK_BOUNDARY);
SAME_PREFIX(NK_FACE);
SAME_PREFIX(NK_SHELL);
SAME_PREFIX(NK_PART);

int nk_ring_count(void* first)
{
    NK_RING_OB* f = (NK_RING_OB*)first;
    if (!f)
        return 0;
    int n = 1;
    for (NK_RING_OB* p = f->next; p && p != f; p = p->next)
        ++n;
    return n;
}

void* nk_ring_child(void* first, int i)
{
    NK_RING_OB* p = (NK_RING_OB*)first;
    for (; p && i > 0; --i) {
        p = p->next;
        if (p == first)
            return nullptr;
    }
    for (; p && i < 0; ++i) {
        p = p->prev;
        if (p == first)
            return nullptr;
    }
    return p;
}

void nk_ring_append(void** first, void* ob, void* owner)
{
    NK_RING_OB* m = (NK_RING_OB*)ob;
    NK_RING_OB* f = (NK_RING_OB*)*first;
    m->owner = owner;
    if (!f) {
        m->next = m->prev = m;
        *first = m;
        return;
    }
    NK_RING_OB* last = f->prev ? f->prev : f;
    m->prev = last;
    m->next = f;
    last->next = m;
    f->prev = m;
}

void nk_ring_unlink(void* ob, void** first)
{
    NK_RING_OB* m = (NK_RING_OB*)ob;
    NK_RING_OB* n = m->next != m ? m->next : nullptr;
    NK_RING_OB* p = m->prev != m ? m->prev : nullptr;
    if (n && p) {
        p->next = n;
        n->prev = p;
    } else {
        if (n)
            n->prev = nullptr;
        if (p)
            p->next = nullptr;
    }
    if (first && *first == m)
        *first = n;
    m->next = m->prev = m;
}

int nk_ring_free(void** first)
{
    NK_RING_OB* f = (NK_RING_OB*)*first;
    *first = nullptr;
    if (!f)
        return 0;
    if (f->prev)
        f->prev->next = nullptr;
    int rc = 0;
    for (NK_RING_OB* p = f; p;) {
        NK_RING_OB* next = p->next;
        p->next = p->prev = nullptr;
        p->owner = nullptr;
        void* ob = p;
        if (nk_free(&ob) != 0)
            rc = -1;
        p = next;
    }
    return rc;
}

// No walk over a ring of tedges or loops goes beyond this many records (a
// ring whose links never come back to its first stops there).
static const long kTedgeRingLimit = 1000000;

// The tedges of one loop, at most as many as the ring holds.
static bool loop_tedges(NK_BOUNDARY* b, std::vector<NK_TEDGE*>& out)
{
    long n = 0;
    for (NK_TEDGE* te = b->te0; te && n < kTedgeRingLimit; ++n) {
        out.push_back(te);
        te = te->next;
        if (!te)
            return false;
        if (te == b->te0)
            return true;
    }
    return n < kTedgeRingLimit;
}

bool nk_face_tedges(NK_FACE* face, std::vector<NK_TEDGE*>& out)
{
    // Room for a usual face's tedges at once, not grown one doubling at a
    // time (a list gathered over many faces grows as usual).
    if (out.capacity() < 16)
        out.reserve(16);
    long n = 0;
    for (NK_BOUNDARY* b = face->bnd0; b && n < kTedgeRingLimit; ++n) {
        if (!loop_tedges(b, out))
            return false;
        b = b->next;
        if (!b)
            return false;
        if (b == face->bnd0)
            return true;
    }
    return n < kTedgeRingLimit;
}

bool nk_sh_tedges(NK_SHELL* sh, std::vector<NK_TEDGE*>& out)
{
    for (NK_FACE* f = sh->face0; f;) {
        if (!nk_face_tedges(f, out))
            return false;
        f = f->next;
        if (!f)
            return false;
        if (f == sh->face0)
            return true;
    }
    return true;
}

int nk_twin_table_write(void* stream, const std::vector<NK_TEDGE*>& tes, bool only_if_any,
                        bool (*keep)(NK_TEDGE* twin, void* data), void* data)
{
    std::vector<int32_t> entry(tes.size(), 0);
    bool any = false;
    // Twins sit mostly next to each other in the numbering of a loop or of
    // neighbouring faces; a map would pay off only for huge shells.
    std::vector<std::pair<const NK_TEDGE*, int32_t>> index;
    index.reserve(tes.size());
    for (size_t i = 0; i < tes.size(); ++i)
        index.push_back({tes[i], (int32_t)i + 1});
    std::sort(index.begin(), index.end());
    for (size_t i = 0; i < tes.size(); ++i) {
        NK_TEDGE* tw = tes[i]->twin;
        if (!tw || !keep(tw, data))
            continue;
        auto it = std::lower_bound(index.begin(), index.end(),
                                   std::pair<const NK_TEDGE*, int32_t>{tw, 0});
        if (it == index.end() || it->first != tw)
            continue;
        entry[i] = it->second;
        any = true;
    }
    const int32_t n = only_if_any && !any ? 0 : (int32_t)tes.size();
    if (nk_io_put_i32(stream, n) != 0)
        return -1;
    for (int32_t i = 0; i < n; ++i)
        if (nk_io_put_i32(stream, entry[i]) != 0)
            return -1;
    return 0;
}

int nk_twin_table_read(void* stream, const std::vector<NK_TEDGE*>& tes, bool zero_ok)
{
    int32_t n;
    if (nk_io_get_i32(stream, &n) != 0 || n < 0)
        return -1;
    if (n == 0 && zero_ok)
        return 0;
    // The count is checked against the tedges already read before any entry
    // is: a forged count cannot make the table large.
    if ((size_t)n != tes.size())
        return -1;
    std::vector<int32_t> entry((size_t)n);
    for (int32_t& e : entry)
        if (nk_io_get_i32(stream, &e) != 0 || e < 0 || e > n)
            return -1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = entry[i];
        if (k && (k == i + 1 || entry[k - 1] != i + 1))
            return -1;
    }
    for (int32_t i = 0; i < n; ++i)
        tes[i]->twin = entry[i] ? tes[entry[i] - 1] : nullptr;
    return 0;
}

int nk_ring_compare(void* a, void* b)
{
    const int n = nk_ring_count(a);
    if (n != nk_ring_count(b))
        return 1;
    NK_RING_OB* p = (NK_RING_OB*)a;
    NK_RING_OB* q = (NK_RING_OB*)b;
    for (int i = 0; i < n; ++i, p = p->next, q = q->next)
        if (nk_compare(p, q) != 0)
            return 2;
    return 0;
}

int nk_ring_copy(void* src, void** dst, void* owner)
{
    NK_RING_OB* p = (NK_RING_OB*)src;
    for (int i = 0, n = nk_ring_count(src); i < n; ++i, p = p->next) {
        void* c = nk_copy(p);
        if (!c)
            return -1;
        nk_ring_append(dst, c, owner);
    }
    return 0;
}

int nk_ring_write(void* first, void* stream)
{
    const int n = nk_ring_count(first);
    if (nk_io_put_i32(stream, n) != 0)
        return -1;
    NK_RING_OB* p = (NK_RING_OB*)first;
    for (int i = 0; i < n; ++i, p = p->next)
        if (nk_write(p, stream) != 0)
            return -1;
    return 0;
}

int nk_ring_read(void* stream, int32_t n, int id, void** first, void* owner)
{
    for (int32_t i = 0; i < n; ++i) {
        void* ob = nk_read(stream);
        if (nk_ob_rec(ob) != id) {
            nk_free(&ob);
            return -1;
        }
        nk_ring_append(first, ob, owner);
    }
    return 0;
}

int nk_ring_nbytes(void* first)
{
    int total = 0;
    NK_RING_OB* p = (NK_RING_OB*)first;
    for (int i = 0, n = nk_ring_count(first); i < n; ++i, p = p->next)
        total += nk_nbytes(p);
    return total;
}

unsigned nk_hex(const void* p)
{
    return (unsigned)(uintptr_t)p;
}

// nk_face_tedls: per-face lists of the new tedges of a shell's face-face
// intersections. Each face that received new tedges has one entry; its
// records are first gathered unordered, then joined into chains that run
// from vertex to vertex along the intersection curves.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

NK_TEDL_CHAIN* new_chain(NK_TEDL* head, NK_TEDL* tail)
{
    NK_TEDL_CHAIN* c = (NK_TEDL_CHAIN*)nk_mem_alloc(sizeof(NK_TEDL_CHAIN));
    if (!c)
        return nullptr;
    *c = NK_TEDL_CHAIN{};
    c->head = head;
    c->tail = tail;
    return c;
}

void detach(NK_TEDL* r)
{
    r->next = r->prev = nullptr;
    if (r->te)
        r->te->next = r->te->prev = nullptr;
}

// Links b after a, records and tedges.
void link_after(NK_TEDL* a, NK_TEDL* b)
{
    a->next = b;
    b->prev = a;
    if (a->te && b->te) {
        a->te->next = b->te;
        b->te->prev = a->te;
    }
}

void unlink_chain(NK_TEDL_CHAIN* c)
{
    if (c->prev)
        c->prev->next = c->next;
    if (c->next)
        c->next->prev = c->prev;
    c->next = c->prev = nullptr;
}

// Every record of every chain of the entry, chain by chain, detached; the
// chain records are freed. A chain is walked from its head and never past
// its tail, so a closed chain whose links were left open ends there too.
std::vector<NK_TEDL*> take_records(NK_FACE_TEDLS* e)
{
    std::vector<NK_TEDL*> recs;
    NK_TEDL_CHAIN* c = e->chains;
    e->chains = nullptr;
    while (c) {
        NK_TEDL_CHAIN* cn = c->next;
        for (NK_TEDL* r = c->head; r;) {
            NK_TEDL* n = r == c->tail ? nullptr : r->next;
            recs.push_back(r);
            r = n;
        }
        nk_mem_free((void**)&c, sizeof(NK_TEDL_CHAIN));
        c = cn;
    }
    for (NK_TEDL* r : recs)
        detach(r);
    return recs;
}

// Chains one entry's records.
void chain_entry(NK_FACE_TEDLS* e)
{
    std::vector<NK_TEDL*> recs = take_records(e);
    // Record ends per vertex: a join needs a vertex where exactly two ends
    // meet, which keeps branching vertices (three or more ends) open.
    std::unordered_map<int32_t, int> ends;
    for (NK_TEDL* r : recs) {
        ++ends[r->V_id0];
        ++ends[r->V_id1];
    }
    auto unique = [&](int32_t v) { return v > 0 && ends[v] == 2; };
    for (NK_TEDL* p : recs) {
        if (!e->chains) {
            e->chains = new_chain(p, p);
            continue;
        }
        const bool closed = p->V_id0 == p->V_id1;
        const bool su = unique(p->V_id0), eu = unique(p->V_id1);
        NK_TEDL_CHAIN* s = nullptr;
        NK_TEDL_CHAIN* r = nullptr;
        if (!closed) {
            for (NK_TEDL_CHAIN* c = e->chains; c && (!s || !r); c = c->next) {
                if (su && !s && c->tail->V_id1 == p->V_id0 && !p->ote0 && !c->tail->ote1)
                    s = c;
                if (eu && !r && c->head->V_id0 == p->V_id1 && !p->ote1 && !c->head->ote0)
                    r = c;
            }
        }
        if (s) {
            link_after(s->tail, p);
            s->tail = p;
            if (r && r != s) {
                link_after(p, r->head);
                s->tail = r->tail;
                if (e->chains == r)
                    e->chains = r->next;
                unlink_chain(r);
                nk_mem_free((void**)&r, sizeof(NK_TEDL_CHAIN));
            }
            // r == s: p closes the chain; its links to the head stay open.
        } else if (r) {
            link_after(p, r->head);
            r->head = p;
        } else {
            NK_TEDL_CHAIN* c = new_chain(p, p);
            if (!c)
                continue;
            NK_TEDL_CHAIN* first = e->chains;
            c->prev = first;
            c->next = first->next;
            if (first->next)
                first->next->prev = c;
            first->next = c;
        }
    }
}

void free_records(NK_TEDL* head, NK_TEDL* tail, int with_tedges)
{
    for (NK_TEDL* r = head; r;) {
        NK_TEDL* n = r == tail ? nullptr : r->next;
        NK_TEDGE* te = r->te;
        r->te = nullptr;
        if (te)
            te->next = te->prev = nullptr;
        r->next = r->prev = nullptr;
        nk_free_tedl(&r);
        if (with_tedges && te)
            nk_free_te(&te);
        r = n;
    }
}

}  // namespace

NK_FACE_TEDLS* nk_face_tedls_entry(NK_FACE* face, NK_FACE_TEDLS** list)
{
    if (!list)
        return nullptr;
    NK_FACE_TEDLS* head = *list;
    if (head) {
        NK_FACE_TEDLS* e = head;
        do {
            if (e->face == face)
                return e;
            e = e->next;
        } while (e && e != head);
    }
    NK_FACE_TEDLS* n = (NK_FACE_TEDLS*)nk_mem_alloc(sizeof(NK_FACE_TEDLS));
    if (!n)
        return nullptr;
    *n = NK_FACE_TEDLS{};
    n->face = face;
    if (!head) {
        n->next = n->prev = n;
        *list = n;
        return n;
    }
    // At the end: before the head.
    n->next = head;
    n->prev = head->prev;
    head->prev->next = n;
    head->prev = n;
    return n;
}

void nk_face_tedls_push(NK_TEDL* ring, NK_FACE_TEDLS* entry)
{
    if (!ring || !entry)
        return;
    std::vector<NK_TEDL*> recs;
    for (NK_TEDL* r = ring; r;) {
        recs.push_back(r);
        r = r->next;
        if (r == ring)
            break;
    }
    for (NK_TEDL* r : recs) {
        detach(r);
        NK_TEDL_CHAIN* c = entry->chains;
        if (!c) {
            entry->chains = new_chain(r, r);
            continue;
        }
        r->next = c->head;
        c->head->prev = r;
        c->head = r;
    }
}

void nk_face_tedls_chain(NK_FACE_TEDLS** list)
{
    if (!list || !*list)
        return;
    NK_FACE_TEDLS* e = *list;
    do {
        chain_entry(e);
        e = e->next;
    } while (e && e != *list);
}

void nk_free_tedl_chain(NK_TEDL_CHAIN** chain, int with_tedges)
{
    if (!chain || !*chain)
        return;
    NK_TEDL_CHAIN* c = *chain;
    unlink_chain(c);
    free_records(c->head, c->tail, with_tedges);
    nk_mem_free((void**)chain, sizeof(NK_TEDL_CHAIN));
}

void nk_free_face_tedls(NK_FACE_TEDLS** list, int with_tedges)
{
    if (!list || !*list)
        return;
    NK_FACE_TEDLS* e = *list;
    if (e->prev)
        e->prev->next = nullptr;
    *list = nullptr;
    while (e) {
        NK_FACE_TEDLS* n = e->next;
        while (e->chains) {
            NK_TEDL_CHAIN* c = e->chains;
            e->chains = c->next;
            nk_free_tedl_chain(&c, with_tedges);
        }
        nk_mem_free((void**)&e, sizeof(NK_FACE_TEDLS));
        e = n;
    }
}

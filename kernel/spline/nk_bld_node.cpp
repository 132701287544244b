// nk_bld_node: nodes of a spline's node list: the builder that links a new
// node between two others, and the freers of one node and of a whole list
// or ring. A knot cell shared with a neighbour is left to that neighbour, so
// a run of equal knots frees its cell exactly once, with its last node.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

NK_NODE* nk_bld_node(NK_NODE* next, NK_NODE* prev, double* Pw, NK_KNOT* t)
{
    NK_NODE* nd = (NK_NODE*)nk_mem_alloc(sizeof(NK_NODE));
    if (!nd)
        return nullptr;
    nd->next = next;
    nd->prev = prev;
    nd->Pw = Pw;
    nd->t = t;
    if (next)
        next->prev = nd;
    if (prev)
        prev->next = nd;
    return nd;
}

int nk_free_node(NK_NODE** node, int len)
{
    if (!node || !*node)
        return 0;
    NK_NODE* nd = *node;
    NK_NODE* next = nd->next;
    NK_NODE* prev = nd->prev;
    // A node that links to itself (the last of a ring) shares with nobody.
    const bool shared = (next && next != nd && next->t == nd->t) ||
                        (prev && prev != nd && prev->t == nd->t);
    if (next && next != nd)
        next->prev = prev != nd ? prev : nullptr;
    if (prev && prev != nd)
        prev->next = next != nd ? next : nullptr;
    nk_mem_free((void**)&nd->Pw, (size_t)len * sizeof(double));
    if (!shared)
        nk_mem_free_exact((void**)&nd->t, sizeof(NK_KNOT));
    nk_mem_free_exact((void**)node, sizeof(NK_NODE));
    return 0;
}

void nk_free_node_list(NK_NODE** node, int len)
{
    if (!node || !*node)
        return;
    NK_NODE* start = *node;
    // An open list goes in one pass from its head: each node's point, the
    // cell of each run of equal knots once (at the run's last node), the
    // node; there are no neighbours left to relink.
    NK_NODE* head = start;
    while (head->prev && head->prev != start)
        head = head->prev;
    if (!head->prev) {
        for (NK_NODE* p = head; p;) {
            NK_NODE* next = p->next;
            nk_mem_free((void**)&p->Pw, (size_t)len * sizeof(double));
            if (!next || next->t != p->t)
                nk_mem_free_exact((void**)&p->t, sizeof(NK_KNOT));
            nk_mem_free_exact((void**)&p, sizeof(NK_NODE));
            p = next;
        }
        *node = nullptr;
        return;
    }
    NK_NODE* p = start->next;
    while (p && p != start) {
        NK_NODE* next = p->next;
        nk_free_node(&p, len);
        p = next;
    }
    p = start->prev;
    while (p && p != start) {
        NK_NODE* prev = p->prev;
        nk_free_node(&p, len);
        p = prev;
    }
    nk_free_node(node, len);
}

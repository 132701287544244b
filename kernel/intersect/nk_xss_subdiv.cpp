// nk_xss_subdiv: the subdivision pass of the surface-surface intersection
// (side curves of each leaf against the patches of the leaves it may meet)
// with its candidate store, and the walk over the leaves of a patch tree
// that every stage uses.
#include "kernel/intersect/nk_intersect.h"
#include "src/zk_print.h"

// ---- leaf walk ---------------------------------------------------------------

// A node left with one child (the other outside a region box) is passed
// through to that child: only leaves are visited.
NK_XSS_TNODE* nk_xss_first_leaf(NK_XSS_TNODE* node)
{
    while (node && (node->lo || node->hi))
        node = node->lo ? node->lo : node->hi;
    return node;
}

NK_XSS_TNODE* nk_xss_next_leaf(NK_XSS_TNODE* node)
{
    if (!node)
        return nullptr;
    NK_XSS_TNODE* from = node;
    for (NK_XSS_TNODE* p = node->parent; p; from = p, p = p->parent)
        if (from != p->hi && p->hi)
            return nk_xss_first_leaf(p->hi);
    return nullptr;
}

int nk_xss_leaf_count(NK_XSS_TNODE* root)
{
    int n = 0;
    for (NK_XSS_TNODE* l = nk_xss_first_leaf(root); l; l = nk_xss_next_leaf(l))
        ++n;
    return n;
}

// ---- candidate store ---------------------------------------------------------

// A node of the first three levels, keyed by a knot cell, in a circular
// list per parent sorted by key.
struct NK_XSS_KNODE {
    void* owner;
    NK_XSS_KNODE* prev;
    NK_XSS_KNODE* next;
    NK_KNOT* key;
    NK_XSS_KNODE* children;
};
// A level-4 node: the results shared by the leaf pairs that meet at one
// pair of features.
struct NK_XSS_CREC {
    void* owner;
    NK_XSS_CREC* prev;
    NK_XSS_CREC* next;
    NK_KNOT* key;
    int32_t flags;
    NK_XSS_PSRES* cpa;      // corner of the A span on B's patch
    NK_XSS_PSRES* cpb;
    NK_PT_CRV_REC* csa[2];  // corner of A on a side curve of B
    NK_PT_CRV_REC* sca[2];  // side curve of A on a corner of B
    NK_CCXD* ss[4];         // side crossings, curve A first
    NK_CCXD* ssb[4];        // the same moved over for the second stage
};
struct NK_XSS_CAND {
    NK_XSS_KNODE* first;
    void* current;
};

static void free_crec(NK_XSS_CREC* r)
{
    nk_mem_free((void**)&r->cpa, sizeof(NK_XSS_PSRES));
    nk_mem_free((void**)&r->cpb, sizeof(NK_XSS_PSRES));
    for (int i = 0; i < 2; ++i) {
        nk_mem_free((void**)&r->csa[i], sizeof(NK_PT_CRV_REC));
        nk_mem_free((void**)&r->sca[i], sizeof(NK_PT_CRV_REC));
    }
    for (int i = 0; i < 4; ++i) {
        nk_free_ccxd(&r->ss[i]);
        nk_free_ccxd(&r->ssb[i]);
    }
    nk_mem_free((void**)&r, sizeof(NK_XSS_CREC));
}

// Frees a circular list of key nodes of the given level (4: records).
static void free_level(NK_XSS_KNODE* first, int level)
{
    if (!first)
        return;
    first->prev->next = nullptr;
    for (NK_XSS_KNODE* n = first; n;) {
        NK_XSS_KNODE* next = n->next;
        if (level == 4) {
            free_crec((NK_XSS_CREC*)n);
        } else {
            free_level(n->children, level + 1);
            nk_mem_free((void**)&n, sizeof(NK_XSS_KNODE));
        }
        n = next;
    }
}

void nk_free_xss_chain(NK_XSS_CAND** chain)
{
    if (!chain || !*chain)
        return;
    free_level((*chain)->first, 1);
    nk_mem_free((void**)chain, sizeof(NK_XSS_CAND));
}

void nk_xss_subdiv(NK_XSS_WORK* work, double tol, int* err)
{
    (void)work;
    (void)tol;
    ZK_PENDING("nk_xss_subdiv");
    if (err)
        *err = -2;
}

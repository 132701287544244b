// nk_smat: the kernel's square matrix for fitting systems. Seven storage
// kinds (sorted lists, balanced trees, dense blocks and rows, a dense
// triangle with sparse lower rows), conversion between them, row
// combinations, symmetrising of a lower triangle, and a sparse Gaussian
// elimination with scaled partial pivoting and several right-hand sides.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/topology/nk_topo_rec.h"

// Stores an n by n matrix of doubles behind one array of row pointers. Depending on the kind, a
// slot points into dense storage, at the head of a list sorted by column, or at the root of a
// column-ordered tree. List and tree entries share one node type and come from a pool of blocks
// owned by the matrix, so released entries are reused. Element access dispatches on the kind, and
// conversion either relinks entries in place or copies into fresh storage. Row arithmetic,
// mirroring and elimination work on list rows, so the solve converts its matrix to kind 1 first
// and consumes it.
static const double smat_eps = 0x1p-52;     // smallest pivot and row factor
// Applies when the packed triangle of kind 7 is turned into lists; nk_smat_copy drops exact zeros
// only.
static const double smat_drop = 0x1p-104;   // packed values dropped when sparsified
static const int smat_tick_owner = 2405;

// ---- shape of a kind ------------------------------------------------------------

static int half(const NK_SMAT* mat)
{
    // Kind 7 splits here: rows before this index are packed dense, the rest are trees. With n = 5
    // rows 0 and 1 are dense and rows 2 to 4 are trees; with n = 1 there is no dense row.
    return mat->n / 2;
}

// Decides how a slot of rows[] is to be read: as an entry pointer, where null is an empty row, or
// as a pointer to doubles. Test it before casting a slot.
static int row_is_sparse(const NK_SMAT* mat, int i)
{
    return mat->kind == 1 || mat->kind == 2 || (mat->kind == 7 && i >= half(mat));
}

static int row_is_tree(const NK_SMAT* mat, int i)
{
    return mat->kind == 2 || (mat->kind == 7 && i >= half(mat));
}

// Last column row i can hold.
static int row_last_col(const NK_SMAT* mat, int i)
{
    switch (mat->kind) {
    case 4:
    case 6: return i;
    // A dense row of kind 7 ends at its diagonal, while a tree row of the same matrix accepts
    // columns up to n - 1.
    case 7: return i < half(mat) ? i : mat->n - 1;
    default: return mat->n - 1;
    }
}

static int is_triangular(int kind)
{
    return kind == 4 || kind == 6 || kind == 7;
}

static int rows_in_use(const NK_SMAT* mat)
{
    // Clamped to 0 .. n because rows[] has n slots, whatever m holds.
    return mat->m < 0 ? 0 : (mat->m > mat->n ? mat->n : mat->m);
}

// Start of row k in a packed lower triangle, and equally the number of values in its first k rows:
// row 3 starts at 1 + 2 + 3 = 6, and four rows take 10 values.
static size_t tri(size_t k)
{
    return k * (k + 1) / 2;
}

// ---- the entry pool ---------------------------------------------------------------

static void chain_block(NK_SMAT_ENT* blk, NK_SMAT_ENT* after)
{
    // Slot 0 of a block is its header: h holds the slot count including the header, next links the
    // blocks, and left of the first block heads the free list. Free entries are chained through
    // their own left.
    const int count = blk->h - 1;
    for (int k = 1; k < count; ++k)
        blk[k].left = &blk[k + 1];
    blk[count].left = after;
}

// Takes an entry from the free list, adding a block when the list is empty. The fields are reset
// because a reused entry still carries its old contents. Returns null, with the pool unchanged,
// when allocation fails.
static NK_SMAT_ENT* ent_alloc(NK_SMAT* mat)
{
    if (!mat->blocks || !mat->blocks->left) {
        // A blocksize of 0 or less means n entries per block, but at least 1, so that the new
        // chain is not empty.
        int count = mat->blocksize > 0 ? mat->blocksize : mat->n;
        if (count < 1)
            count = 1;
        NK_SMAT_ENT* blk = (NK_SMAT_ENT*)calloc((size_t)count + 1, sizeof(NK_SMAT_ENT));
        if (!blk)
            return nullptr;
        blk->h = count + 1;
        chain_block(blk, nullptr);
        // A further block goes in second place: the free list head lives in the first block's
        // header, so mat->blocks must keep pointing at that block.
        if (mat->blocks) {
            blk->next = mat->blocks->next;
            mat->blocks->next = blk;
        } else {
            mat->blocks = blk;
        }
        mat->blocks->left = &blk[1];
    }
    NK_SMAT_ENT* e = mat->blocks->left;
    mat->blocks->left = e->left;
    e->h = 1;
    e->left = e->next = nullptr;
    e->col = 0;
    e->value = 0;
    return e;
}

static void ent_release(NK_SMAT* mat, NK_SMAT_ENT* e)
{
    // This overwrites left, so a caller walking a tree must have dealt with the left child before.
    e->left = mat->blocks->left;
    mat->blocks->left = e;
}

static void tree_release(NK_SMAT* mat, NK_SMAT_ENT* e)
{
    // Recurses into the left subtree and loops down the right one.
    while (e) {
        tree_release(mat, e->left);
        NK_SMAT_ENT* r = e->next;
        ent_release(mat, e);
        e = r;
    }
}

// ---- list rows ----------------------------------------------------------------

static NK_SMAT_ENT** head(NK_SMAT* mat, int i)
{
    // Returns the address of the slot, so an insertion or removal at the front changes the row
    // head without a special case.
    return (NK_SMAT_ENT**)&mat->rows[i];
}

static NK_SMAT_ENT* list_find(NK_SMAT_ENT* e, int j)
{
    // Columns ascend, so the search can stop at the first one that is not below j.
    for (; e && e->col < j; e = e->next) {}
    return e && e->col == j ? e : nullptr;
}

// The search starts at *link, which may lie inside a row as long as the entries before it have
// columns below j. Returns the existing entry or a new one with value 0; on a failed allocation
// the list stays as it was.
static NK_SMAT_ENT* list_insert(NK_SMAT* mat, NK_SMAT_ENT** link, int j)
{
    while (*link && (*link)->col < j)
        link = &(*link)->next;
    if (*link && (*link)->col == j)
        return *link;
    NK_SMAT_ENT* e = ent_alloc(mat);
    if (!e)
        return nullptr;
    e->col = j;
    e->next = *link;
    *link = e;
    return e;
}

// ---- tree rows ----------------------------------------------------------------

static int height(const NK_SMAT_ENT* e)
{
    // In a tree row left and next are the left and right children. An empty subtree has height 0,
    // a leaf 1.
    return e ? e->h : 0;
}

static void set_height(NK_SMAT_ENT* e)
{
    const int a = height(e->left), b = height(e->next);
    e->h = 1 + (a > b ? a : b);
}

// One rotation when a child is taller than the other by more than 1: the
// taller child becomes the subtree's root.
static NK_SMAT_ENT* rebalance(NK_SMAT_ENT* e)
{
    const int a = height(e->left), b = height(e->next);
    if (a > b + 1) {
        NK_SMAT_ENT* L = e->left;
        // The subtree L->next holds the columns between L and e, so hanging it under e keeps the
        // column order.
        e->left = L->next;
        L->next = e;
        // e now lies below L, so its height has to be right before L's is computed from it.
        set_height(e);
        set_height(L);
        return L;
    }
    if (b > a + 1) {
        NK_SMAT_ENT* R = e->next;
        e->next = R->left;
        R->left = e;
        set_height(e);
        set_height(R);
        return R;
    }
    return e;
}

static NK_SMAT_ENT* tree_find(NK_SMAT_ENT* e, int j)
{
    while (e && e->col != j)
        e = j < e->col ? e->left : e->next;
    return e;
}

// Inserts column j below *link (or finds it); *grew says whether the
// subtree's height changed, so the update stops above the first node
// whose height stayed.
static NK_SMAT_ENT* tree_insert(NK_SMAT* mat, NK_SMAT_ENT** link, int j, int* grew)
{
    NK_SMAT_ENT* e = *link;
    if (!e) {
        // A failed allocation puts null back into the empty link and reports no growth, so the
        // tree stays as it was.
        e = ent_alloc(mat);
        if (e)
            e->col = j;
        *link = e;
        *grew = e != nullptr;
        return e;
    }
    if (e->col == j) {
        *grew = 0;
        return e;
    }
    NK_SMAT_ENT* found = tree_insert(mat, j < e->col ? &e->left : &e->next, j, grew);
    if (*grew) {
        // Growth is judged before the rotation. The parent then recomputes its own height, and if
        // that comes out unchanged the updates end there.
        const int old = e->h;
        set_height(e);
        *grew = e->h != old;
        *link = rebalance(e);
    }
    return found;
}

// In-order walk into a list; returns the link after the last entry.
static NK_SMAT_ENT** tree_to_list(NK_SMAT_ENT* e, NK_SMAT_ENT** tail)
{
    while (e) {
        tail = tree_to_list(e->left, tail);
        // The right child is read first, because next is cleared here and then becomes the list
        // link.
        NK_SMAT_ENT* r = e->next;
        e->left = e->next = nullptr;
        e->h = 1;
        *tail = e;
        tail = &e->next;
        e = r;
    }
    return tail;
}

// The first count entries of the list at *list become a tree (the middle
// one the root); *list moves past them.
static NK_SMAT_ENT* list_to_tree(NK_SMAT_ENT** list, int count)
{
    if (count <= 0)
        return nullptr;
    // The left subtree takes count / 2 entries from the front, which leaves *list at the middle
    // one. Five entries split into 2, root, 2; four into 2, root, 1.
    NK_SMAT_ENT* L = list_to_tree(list, count / 2);
    // *list has to move on before root->next becomes the right child, since until then that field
    // is the link to the remaining entries.
    NK_SMAT_ENT* root = *list;
    *list = root->next;
    root->left = L;
    root->next = list_to_tree(list, count - count / 2 - 1);
    set_height(root);
    return root;
}

// ---- elements -----------------------------------------------------------------

static int index_ok(const NK_SMAT* mat, int i, int j)
{
    // The row is checked against n, not m, and the column against what that row can hold, so a
    // column above the diagonal is rejected in a dense triangular row.
    return mat && mat->kind >= 1 && mat->kind <= 7 && i >= 0 && i < mat->n && j >= 0 &&
           j <= row_last_col(mat, i);
}

static double* dense_row(const NK_SMAT* mat, int i)
{
    return (double*)mat->rows[i];
}

// Looks up without creating. Null means a bad index, a column not stored in a sparse row, or a row
// of kind 5 or 6 that has no memory yet.
double* nk_smat_get(NK_SMAT* mat, int i, int j)
{
    if (!index_ok(mat, i, j))
        return nullptr;
    if (row_is_sparse(mat, i)) {
        NK_SMAT_ENT* e = row_is_tree(mat, i) ? tree_find(*head(mat, i), j) : list_find(*head(mat, i), j);
        return e ? &e->value : nullptr;
    }
    double* row = dense_row(mat, i);
    return row ? &row[j] : nullptr;
}

// Finds or creates the element, so asking for a missing sparse column stores an explicit 0. Later
// insertions do not move pool entries, so the pointer holds until the entry is released, the
// matrix zeroed or its storage replaced. Null means a bad index or a failed allocation.
double* nk_smat_elem(NK_SMAT* mat, int i, int j)
{
    if (!index_ok(mat, i, j))
        return nullptr;
    if (row_is_sparse(mat, i)) {
        NK_SMAT_ENT* e;
        if (row_is_tree(mat, i)) {
            int grew = 0;
            e = tree_insert(mat, head(mat, i), j, &grew);
        } else {
            e = list_insert(mat, head(mat, i), j);
        }
        return e ? &e->value : nullptr;
    }
    // An empty slot here belongs to kind 5 or 6, since the dense rows of kinds 3, 4 and 7 are set
    // at creation. Row i of kind 6 needs i + 1 values.
    if (!mat->rows[i])
        mat->rows[i] = calloc(mat->kind == 6 ? (size_t)i + 1 : (size_t)mat->n, sizeof(double));
    double* row = dense_row(mat, i);
    return row ? &row[j] : nullptr;
}

// ---- creation, zeroing, freeing -------------------------------------------------

static void free_storage(NK_SMAT* mat)
{
    if (mat->rows) {
        if (mat->kind == 5 || mat->kind == 6) {
            for (int i = 0; i < mat->n; ++i)
                free(mat->rows[i]);
        } else if ((mat->kind == 3 || mat->kind == 4) && mat->n > 0) {
            // The rows of kinds 3 and 4 lie in one block that starts at rows[0]; the other slots
            // point inside it and must not be freed.
            free(mat->rows[0]);
        } else if (mat->kind == 7 && half(mat) > 0) {
            // With n = 1 kind 7 has no dense row and rows[0] is a tree root inside the pool, hence
            // the test of half(mat) before this free.
            free(mat->rows[0]);
        }
    }
    // Sparse entries are slots of these blocks, so list and tree rows go with them.
    for (NK_SMAT_ENT* blk = mat->blocks; blk;) {
        NK_SMAT_ENT* next = blk->next;
        free(blk);
        blk = next;
    }
    free(mat->rows);
    mat->rows = nullptr;
    mat->blocks = nullptr;
}

NK_SMAT* nk_smat_new(int n, int kind)
{
    if (kind < 1 || kind > 7 || n < 0)
        return nullptr;
    // The zeroed struct and slots are already a valid empty matrix: m is 0, there are no pool
    // blocks, and a null slot is an empty sparse row or a dense row still to be allocated.
    NK_SMAT* mat = (NK_SMAT*)calloc(1, sizeof(NK_SMAT));
    if (!mat)
        return nullptr;
    mat->kind = kind;
    mat->n = n;
    // n = 0 still asks for one slot, so that a null result means failure and not a request of size
    // zero.
    mat->rows = (void**)calloc(n > 0 ? (size_t)n : 1, sizeof(void*));
    const size_t nn = (size_t)n;
    double* block = nullptr;
    size_t dense = 0;
    if (kind == 3)
        dense = nn * nn;
    else if (kind == 4)
        dense = tri(nn);
    else if (kind == 7)
        dense = tri((size_t)half(mat));
    if (mat->rows && dense > 0)
        block = (double*)calloc(dense, sizeof(double));
    if (!mat->rows || (dense > 0 && !block)) {
        free(block);
        free(mat->rows);
        free(mat);
        return nullptr;
    }
    if (kind == 3) {
        for (size_t i = 0; i < nn; ++i)
            mat->rows[i] = block + i * nn;
    } else if (kind == 4 || kind == 7) {
        const size_t rows = kind == 4 ? nn : (size_t)half(mat);
        for (size_t i = 0; i < rows; ++i)
            mat->rows[i] = block + tri(i);
    }
    return mat;
}

void nk_smat_free(NK_SMAT* mat)
{
    if (!mat)
        return;
    free_storage(mat);
    free(mat);
}

// Clears the contents but keeps n, m, the kind and the memory. Pool entries go back to the free
// list, so entry pointers obtained earlier must not be used afterwards.
void nk_smat_zero(NK_SMAT* mat)
{
    if (!mat)
        return;
    const size_t nn = (size_t)mat->n;
    switch (mat->kind) {
    case 3:
        if (nn)
            memset(mat->rows[0], 0, nn * nn * sizeof(double));
        break;
    case 4:
        if (nn)
            memset(mat->rows[0], 0, tri(nn) * sizeof(double));
        break;
    case 5:
    case 6:
        for (size_t i = 0; i < nn; ++i)
            if (mat->rows[i])
                memset(mat->rows[i], 0, (mat->kind == 6 ? i + 1 : nn) * sizeof(double));
        break;
    default:
        break;
    }
    // h0 is the first sparse row; the slots before it in kind 7 point into the dense triangle and
    // have to survive.
    const int h0 = mat->kind == 7 ? half(mat) : 0;
    if (mat->kind == 7 && h0 > 0)
        memset(mat->rows[0], 0, tri((size_t)h0) * sizeof(double));
    if (mat->kind == 1 || mat->kind == 2 || mat->kind == 7) {
        for (int i = h0; i < mat->n; ++i)
            mat->rows[i] = nullptr;
        // Rechain every block's entries into one free list.
        NK_SMAT_ENT* freelist = nullptr;
        // Each block is chained ahead of those visited before it, so with blocks A and B the free
        // list runs through B, then A. Its head then goes into the first block's header.
        for (NK_SMAT_ENT* blk = mat->blocks; blk; blk = blk->next) {
            chain_block(blk, freelist);
            freelist = &blk[1];
        }
        if (mat->blocks)
            mat->blocks->left = freelist;
    }
}

// ---- copy and conversion -------------------------------------------------------

// Calls fn(col, value) for the stored elements of row i, columns
// descending.
template <typename Fn>
static void row_each_desc(NK_SMAT* mat, int i, Fn fn)
{
    if (row_is_sparse(mat, i)) {
        // Entries are gathered in ascending order and handed out backwards. That suits
        // nk_smat_copy: in a list target each new column is lower than those present and goes in
        // at the head without a walk.
        std::vector<NK_SMAT_ENT*> ents;
        if (row_is_tree(mat, i)) {
            std::vector<NK_SMAT_ENT*> stack;
            for (NK_SMAT_ENT* e = *head(mat, i); e || !stack.empty();) {
                for (; e; e = e->left)
                    stack.push_back(e);
                e = stack.back();
                stack.pop_back();
                ents.push_back(e);
                e = e->next;
            }
        } else {
            for (NK_SMAT_ENT* e = *head(mat, i); e; e = e->next)
                ents.push_back(e);
        }
        for (size_t k = ents.size(); k-- > 0;)
            fn(ents[k]->col, ents[k]->value);
        return;
    }
    const double* row = dense_row(mat, i);
    if (row)
        for (int j = row_last_col(mat, i); j >= 0; --j)
            fn(j, row[j]);
}

// dst is emptied first and keeps its own kind and n. If it is too small for the rows in use of
// src, it stays empty with m = 0.
void nk_smat_copy(NK_SMAT* src, NK_SMAT* dst)
{
    if (!src || !dst || src == dst)
        return;
    nk_smat_zero(dst);
    const int m = rows_in_use(src);
    if (dst->n < m) {
        dst->m = 0;
        return;
    }
    dst->m = m;
    // A triangular kind on either side limits the copy to the lower triangle, so row 3 passes on
    // columns 0 to 3. Otherwise columns up to m - 1 are taken.
    const int lower = is_triangular(src->kind) || is_triangular(dst->kind);
    for (int i = 0; i < m; ++i) {
        const int last = lower ? i : m - 1;
        row_each_desc(src, i, [&](int j, double v) {
            // Any bit pattern but +0 and -0 counts as stored.
            if (j <= last && v != 0.0) {
                double* d = nk_smat_elem(dst, i, j);
                if (d)
                    *d = v;
            }
        });
    }
}

static void rows_list_tree(NK_SMAT* mat, int from, int to_tree)
{
    // Relinks the entries a row already has and allocates nothing, so it cannot fail halfway.
    for (int i = from; i < mat->n; ++i) {
        NK_SMAT_ENT** h = head(mat, i);
        if (to_tree) {
            int count = 0;
            for (NK_SMAT_ENT* e = *h; e; e = e->next)
                ++count;
            NK_SMAT_ENT* list = *h;
            *h = list_to_tree(&list, count);
        } else {
            NK_SMAT_ENT* list = nullptr;
            *tree_to_list(*h, &list) = nullptr;
            *h = list;
        }
    }
}

// Returns 0 on success and -1 for a bad argument or when the new matrix cannot be created, in
// which case mat is unchanged.
int nk_smat_convert(NK_SMAT* mat, int kind)
{
    if (!mat || kind < 1 || kind > 7)
        return -1;
    if (mat->kind == kind)
        return 0;
    // Every row slot is converted, not only the rows in use, so that rows
    // beyond m keep a shape their kind can read.
    if ((mat->kind == 1 || mat->kind == 2) && (kind == 1 || kind == 2)) {
        rows_list_tree(mat, 0, kind == 2);
        mat->kind = kind;
        return 0;
    }
    if (mat->kind == 7 && kind == 1) {
        const int h0 = half(mat);
        // The start of the packed block is saved before the dense slots are cleared to become
        // empty lists; the block is still read and freed below.
        double* packed = h0 > 0 ? (double*)mat->rows[0] : nullptr;
        for (int i = 0; i < h0; ++i)
            mat->rows[i] = nullptr;
        rows_list_tree(mat, h0, 0);
        // The kind has to change before the refill, because nk_smat_elem chooses list insertion by
        // it.
        mat->kind = 1;
        for (int i = 0; i < h0; ++i)
            for (int j = 0; j <= i; ++j) {
                const double v = packed[tri((size_t)i) + (size_t)j];
                if (std::fabs(v) > smat_drop) {
                    double* d = nk_smat_elem(mat, i, j);
                    if (d)
                        *d = v;
                }
            }
        free(packed);
        return 0;
    }
    NK_SMAT* fresh = nk_smat_new(mat->n, kind);
    if (!fresh)
        return -1;
    fresh->blocksize = mat->blocksize;
    nk_smat_copy(mat, fresh);
    // Exchanging the struct contents puts the new storage under the caller's address and leaves
    // the old storage in fresh, to be freed with it.
    NK_SMAT old = *mat;
    *mat = *fresh;
    *fresh = old;
    nk_smat_free(fresh);
    return 0;
}

// ---- kind-1 row operations -----------------------------------------------------

static int list_row_ok(const NK_SMAT* mat, int i)
{
    return mat && mat->kind == 1 && i >= 0 && i < mat->n;
}

// dst row l += x * the entries of the list src (columns ascending).
static void list_add(NK_SMAT* dst, int l, double x, const NK_SMAT_ENT* src)
{
    // Both rows ascend by column, so link only moves forward and the addition is a single merge
    // pass. A sum that cancels to 0 stays stored as an entry.
    NK_SMAT_ENT** link = head(dst, l);
    for (; src; src = src->next) {
        while (*link && (*link)->col < src->col)
            link = &(*link)->next;
        NK_SMAT_ENT* e = list_insert(dst, link, src->col);
        if (!e)
            return;
        e->value += x * src->value;
        link = &e->next;
    }
}

void nk_smat_row_addto(NK_SMAT* mat, double x, int i, int l)
{
    nk_smat_row_addfrom(x, mat, i, mat, l);
}

void nk_smat_row_addfrom(double x, NK_SMAT* src, int i, NK_SMAT* dst, int l)
{
    if (!list_row_ok(src, i) || !list_row_ok(dst, l) || std::fabs(x) < smat_eps)
        return;
    if (src == dst && i == l) {
        // Adding a row to itself multiplies it by 1 + x; x = 1 doubles it.
        for (NK_SMAT_ENT* e = *head(dst, l); e; e = e->next)
            e->value += x * e->value;
        return;
    }
    list_add(dst, l, x, *head(src, i));
}

void nk_smat_row_copy(NK_SMAT* src, int i, NK_SMAT* dst, int l)
{
    if (!list_row_ok(src, i) || !list_row_ok(dst, l) || (src == dst && i == l))
        return;
    // Clearing first turns the addition with factor 1 into a copy. The same row is excluded above,
    // because clearing would wipe the source.
    nk_smat_row_clear(dst, l);
    list_add(dst, l, 1.0, *head(src, i));
}

void nk_smat_row_pop(NK_SMAT* mat, int i)
{
    if (!list_row_ok(mat, i) || !*head(mat, i))
        return;
    // The first entry has the lowest column. The elimination uses this to drop a column it has
    // dealt with.
    NK_SMAT_ENT* e = *head(mat, i);
    *head(mat, i) = e->next;
    ent_release(mat, e);
}

void nk_smat_row_clear(NK_SMAT* mat, int i)
{
    if (!mat || i < 0 || i >= mat->n || !row_is_sparse(mat, i))
        return;
    NK_SMAT_ENT* e = *head(mat, i);
    if (row_is_tree(mat, i)) {
        tree_release(mat, e);
    } else {
        while (e) {
            NK_SMAT_ENT* next = e->next;
            ent_release(mat, e);
            e = next;
        }
    }
    *head(mat, i) = nullptr;
}

// Copies entries below the diagonal to their mirror places: (5, 2) = 7 sets (2, 5) = 7, replacing
// a value already there. Entries above the diagonal without a partner below are kept.
void nk_smat_symm(NK_SMAT* mat)
{
    if (!mat || mat->kind != 1)
        return;
    const int m = rows_in_use(mat);
    // Where row c takes its next mirror: after its entries up to column c,
    // then after each mirror added.
    std::vector<NK_SMAT_ENT**> at((size_t)m);
    for (int c = 0; c < m; ++c) {
        NK_SMAT_ENT** link = head(mat, c);
        while (*link && (*link)->col <= c)
            link = &(*link)->next;
        at[(size_t)c] = link;
    }
    // With j ascending, the mirrors reach a row in ascending column order, so its saved link only
    // moves forward. Mirrors put into row j have columns above j, and the walk stops before them.
    for (int j = 0; j < m; ++j)
        for (NK_SMAT_ENT* e = *head(mat, j); e && e->col < j; e = e->next) {
            NK_SMAT_ENT* mir = list_insert(mat, at[(size_t)e->col], j);
            if (!mir)
                return;
            mir->value = e->value;
            at[(size_t)e->col] = &mir->next;
        }
}

// ---- the solve -----------------------------------------------------------------

static double scaled_pivot(const NK_SMAT_ENT* first, int j)
{
    // When column j is being eliminated, rows from j on hold nothing left of it, so an entry in
    // column j must be the first. A row without one scores 0.
    if (!first || first->col != j)
        return 0;
    double big = 0;
    for (const NK_SMAT_ENT* e = first; e; e = e->next)
        big = std::fmax(big, std::fabs(e->value));
    // Scaling makes rows of different size comparable: (2, 8) scores 0.25 and (1, 1) scores 1, so
    // the second is preferred despite its smaller leading value.
    return big > 0 ? std::fabs(first->value) / big : 0;
}

// Solves in place: unknown i ends up in rhs[i]. The pointers in rhs are permuted along with the
// rows, so read results through that array. *err is -1 for bad arguments, 1 for a failed
// conversion or no usable pivot, and 2 when nk_tick returns 0.
void nk_smat_solve(NK_SMAT* mat, double** rhs, int dim, int* err)
{
    int dummy;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!mat || mat->m < 0 || mat->m > mat->n || dim < 0 || (mat->m > 0 && !rhs)) {
        *err = -1;
        return;
    }
    const int m = mat->m;
    for (int i = 0; i < m; ++i)
        if (!rhs[i] && dim > 0) {
            *err = -1;
            return;
        }
    // From here on each way out has to pass nk_tick_end.
    nk_tick_begin(smat_tick_owner, m > 0 ? m : 1);
    if (nk_smat_convert(mat, 1) != 0) {
        *err = 1;
        nk_tick_end(smat_tick_owner);
        return;
    }
    // Columns m.. lie outside the system.
    for (int i = 0; i < m; ++i)
        for (NK_SMAT_ENT** link = head(mat, i); *link;) {
            // Back substitution uses the column as an index into rhs, which has m rows, so these
            // entries have to go.
            if ((*link)->col >= m) {
                NK_SMAT_ENT* e = *link;
                *link = e->next;
                ent_release(mat, e);
            } else {
                link = &(*link)->next;
            }
        }
    for (int j = 0; j < m; ++j) {
        if (!nk_tick(smat_tick_owner)) {
            *err = 2;
            break;
        }
        int k = j;
        // Starting below 0 lets the first candidate in even with score 0; ties keep the upper row.
        double best = -1;
        for (int r = j; r < m; ++r) {
            const double s = scaled_pivot(*head(mat, r), j);
            if (s > best) {
                best = s;
                k = r;
            }
        }
        // No remaining row has a usable entry in column j, so the system counts as singular. The
        // matrix and rhs stay partly reduced.
        if (!(best > smat_eps)) {
            *err = 1;
            break;
        }
        std::swap(mat->rows[j], mat->rows[k]);
        std::swap(rhs[j], rhs[k]);
        // The pivot row is divided by its pivot and the pivot entry dropped, which leaves an
        // implied 1 on the diagonal.
        const double e = 1.0 / (*head(mat, j))->value;
        nk_smat_row_pop(mat, j);
        for (NK_SMAT_ENT* p = *head(mat, j); p; p = p->next)
            p->value *= e;
        for (int d = 0; d < dim; ++d)
            rhs[j][d] *= e;
        for (int l = j + 1; l < m; ++l) {
            NK_SMAT_ENT* first = *head(mat, l);
            if (!first || first->col != j)
                continue;
            // Read before the pop hands the entry holding it back to the pool.
            const double g = first->value;
            nk_smat_row_pop(mat, l);
            for (int d = 0; d < dim; ++d)
                rhs[l][d] -= g * rhs[j][d];
            nk_smat_row_addto(mat, -g, j, l);
        }
    }
    // Rows now hold just the entries right of the implied unit diagonal, so going upwards needs no
    // division. For 2x + y = 3 and x + 3y = 5 the reduced rows are x + 0.5y = 1.5 and y = 1.4,
    // which gives x = 1.5 - 0.5 * 1.4 = 0.8.
    if (*err == 0)
        for (int i = m - 1; i >= 0; --i)
            for (NK_SMAT_ENT* p = *head(mat, i); p; p = p->next)
                for (int d = 0; d < dim; ++d)
                    rhs[i][d] -= p->value * rhs[p->col][d];
    nk_tick_end(smat_tick_owner);
}

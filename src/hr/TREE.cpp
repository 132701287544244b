// TREE.cpp: the subdivision trees of the closest-point searches. A Bezier
// tree splits one Bezier piece into 2^levels equal-parameter pieces; a
// curve tree holds one leaf per non-empty span of a curve. Both link their
// leaves, in parameter order, into a balanced binary tree of boxes, each
// in one heap block.
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"

static const char* const hr_source = "TREE";

// Boxes of the trees hold three coordinates.
static const int box_dim = 3;

// The box of a leaf's vertices. A box that cannot be made (a zero or
// sign-changing weight) covers everything, so the search never prunes it.
static void SetLeafBox(int dim, int is_rat, int order, const double* cv, HR_TreeNode* node)
{
    for (int i = 0; i < box_dim; i++)
        node->box_min[i] = node->box_max[i] = 0.0;
    if (HR_GetBezierBox(dim, is_rat, order, cv, node->box_min, node->box_max) != 0) {
        for (int i = 0; i < dim; i++) {
            node->box_min[i] = -DBL_MAX;
            node->box_max[i] = DBL_MAX;
        }
    }
}

static void SetChildren(HR_TreeInner* node, HR_TreeNode* c0, HR_TreeNode* c1)
{
    node->child[0] = c0;
    node->child[1] = c1;
    for (int i = 0; i < box_dim; i++) {
        node->box_min[i] = c0->box_min[i];
        node->box_max[i] = c0->box_max[i];
        if (c1) {
            if (c1->box_min[i] < node->box_min[i])
                node->box_min[i] = c1->box_min[i];
            if (c1->box_max[i] > node->box_max[i])
                node->box_max[i] = c1->box_max[i];
        }
    }
}

// Links n items (n >= 1) under root: neighbouring pairs get an inner node
// from the pool, level by level (an odd last item moves up unpaired), until
// at most two remain for the root. Uses n - 2 pool nodes for n >= 2.
static void BuildHierarchy(HR_TreeInner* root, HR_TreeInner* pool, std::vector<HR_TreeNode*>& items)
{
    size_t n = items.size();
    while (n > 2) {
        size_t m = 0;
        for (size_t i = 0; i < n; i += 2) {
            if (i + 1 < n) {
                HR_TreeInner* node = pool++;
                node->kind = HR_TREE_INNER;
                SetChildren(node, items[i], items[i + 1]);
                items[m++] = node;
            } else {
                items[m++] = items[i];
            }
        }
        n = m;
    }
    SetChildren(root, items[0], n > 1 ? items[1] : nullptr);
}

static size_t RoundUp(size_t bytes)
{
    const size_t a = alignof(std::max_align_t);
    return (bytes + a - 1) / a * a;
}

int HR_CreateBezierTree(int dim, int is_rat, int order, const double* pBezCV, int levels,
                        HR_BezierTree** ppBezierTree)
{
    if (ppBezierTree)
        *ppBezierTree = nullptr;
    HR_ILLEGAL_IF(!ppBezierTree || !pBezCV || dim < 1 || order < 2 || is_rat < 0 || is_rat > 1);
    HR_ILLEGAL_IF(dim > 3 || levels > 16);
    if (levels < 1)
        levels = order == 2 ? 1 : order == 3 ? 2 : order <= 5 ? 3 : 4;
    const int pieces = 1 << levels;
    const int cvdim = dim + is_rat;
    const size_t piece_doubles = (size_t)order * cvdim;

    const size_t inner_bytes = RoundUp(sizeof(HR_TreeInner) * (pieces - 1));
    const size_t cv_bytes = RoundUp(sizeof(double) * piece_doubles * pieces);
    const size_t leaf_bytes = sizeof(HR_TreeBezierPiece) * pieces;
    char* block = static_cast<char*>(calloc(1, inner_bytes + cv_bytes + leaf_bytes));
    if (!block)
        return HR_OUT_OF_MEMORY;
    HR_TreeInner* inner = reinterpret_cast<HR_TreeInner*>(block);
    double* cv = reinterpret_cast<double*>(block + inner_bytes);
    HR_TreeBezierPiece* leaf =
        reinterpret_cast<HR_TreeBezierPiece*>(block + inner_bytes + cv_bytes);
    for (int k = 0; k < pieces - 1; k++)
        inner[k].kind = HR_TREE_INNER;

    // Halve every piece levels times; piece slots stay in parameter order.
    memcpy(cv, pBezCV, sizeof(double) * piece_doubles);
    for (int step = pieces; step > 1; step /= 2) {
        for (int s = 0; s < pieces; s += step) {
            double* left = cv + (size_t)s * piece_doubles;
            double* right = cv + (size_t)(s + step / 2) * piece_doubles;
            if (HR_SplitBezier(cvdim, order, left, 0.5, left, right) != 0) {
                free(block);
                return HR_OUT_OF_MEMORY;
            }
        }
    }

    std::vector<HR_TreeNode*> items(pieces);
    double start = 0.0;
    for (int k = 0; k < pieces; k++) {
        HR_TreeBezierPiece* p = leaf + k;
        p->kind = HR_TREE_BEZIER_PIECE;
        p->a = start;
        p->b = k == pieces - 1 ? 1.0 : start + 1.0 / pieces;
        start = p->b;
        p->cv = cv + (size_t)k * piece_doubles;
        // Positive weights keep the box of the vertices a box of the piece.
        if (is_rat && p->cv[dim] < 0.0)
            for (size_t i = 0; i < piece_doubles; i++)
                p->cv[i] = -p->cv[i];
        SetLeafBox(dim, is_rat, order, p->cv, p);
        items[k] = p;
    }
    BuildHierarchy(inner, inner + 1, items);
    *ppBezierTree = reinterpret_cast<HR_BezierTree*>(block);
    return 0;
}

void HR_FreeBezierTree(HR_BezierTree** ppBezierTree)
{
    if (!ppBezierTree || !*ppBezierTree)
        return;
    free(*ppBezierTree);
    *ppBezierTree = nullptr;
}

int HR_CreateNurbTree(const HR_Nurb* pNurb, HR_NurbTree** ppNurbTree)
{
    if (ppNurbTree)
        *ppNurbTree = nullptr;
    HR_ILLEGAL_IF(!ppNurbTree || !pNurb);
    HR_ILLEGAL_IF(!pNurb->knot || !pNurb->cv || pNurb->dim < 1 || pNurb->dim > 3 ||
                  pNurb->is_rat < 0 || pNurb->is_rat > 1 || pNurb->order < 2 ||
                  pNurb->cv_count < pNurb->order);
    const int order = pNurb->order, cv_count = pNurb->cv_count;
    const int dim = pNurb->dim, is_rat = pNurb->is_rat, cvdim = dim + is_rat;
    const double* knot = pNurb->knot;
    const int n = HR_GetSpanCount(order, cv_count, knot);
    if (n <= 0)
        return HR_ILLEGAL_INPUT;

    // Adjacent spans share their common end vertex.
    const size_t cv_doubles = ((size_t)n * (order - 1) + 1) * cvdim;
    const int inner_count = n >= 3 ? n - 2 : 0;
    const size_t head_bytes = RoundUp(sizeof(HR_NurbTree));
    const size_t cv_bytes = RoundUp(sizeof(double) * cv_doubles);
    const size_t inner_bytes = RoundUp(sizeof(HR_TreeInner) * inner_count);
    const size_t leaf_bytes = sizeof(HR_TreeCurveSpan) * n;
    char* block = static_cast<char*>(calloc(1, head_bytes + cv_bytes + inner_bytes + leaf_bytes));
    if (!block)
        return HR_OUT_OF_MEMORY;
    HR_NurbTree* tree = reinterpret_cast<HR_NurbTree*>(block);
    double* cv = reinterpret_cast<double*>(block + head_bytes);
    HR_TreeInner* inner = reinterpret_cast<HR_TreeInner*>(block + head_bytes + cv_bytes);
    HR_TreeCurveSpan* leaf =
        reinterpret_cast<HR_TreeCurveSpan*>(block + head_bytes + cv_bytes + inner_bytes);

    tree->kind = HR_TREE_CURVE_HEADER;
    tree->span_count = n;
    tree->leaves = leaf;
    int closed = HR_IsClosedNurb(pNurb);
    tree->closed = closed > 0 ? closed : 0;
    tree->curve = pNurb;
    for (int k = 0; k < inner_count; k++)
        inner[k].kind = HR_TREE_INNER;

    std::vector<HR_TreeNode*> items;
    items.reserve(n);
    int filled = 0;
    int i = 0;
    bool bad = false;
    for (; i <= cv_count - order; i++) {
        double a = knot[i + order - 2], b = knot[i + order - 1];
        if (a == b)
            continue;
        if (filled == n || !(a < b)) {
            bad = true;
            break;
        }
        HR_TreeCurveSpan* s = leaf + filled;
        s->kind = HR_TREE_CURVE_SPAN;
        s->a = a;
        s->b = b;
        s->span_index = i;
        s->bez_tree = nullptr;
        s->cv = cv + (size_t)filled * (order - 1) * cvdim;
        memcpy(s->cv, pNurb->cv + (size_t)i * cvdim, sizeof(double) * order * cvdim);
        HR_ConvertSpanToBezier(cvdim, order, s->cv, knot + i, a, b);
        SetLeafBox(dim, is_rat, order, s->cv, s);
        items.push_back(s);
        filled++;
    }
    if (bad || filled != n || i != cv_count - order + 1) {
        HR_ERROR("bad knot vector");
        free(block);
        return HR_ILLEGAL_INPUT;
    }
    BuildHierarchy(tree, inner, items);
    *ppNurbTree = tree;
    return 0;
}

void HR_FreeNurbTree(HR_NurbTree** ppNurbTree)
{
    if (!ppNurbTree || !*ppNurbTree)
        return;
    HR_NurbTree* tree = *ppNurbTree;
    for (int k = 0; k < tree->span_count; k++)
        HR_FreeBezierTree(&tree->leaves[k].bez_tree);
    free(tree);
    *ppNurbTree = nullptr;
}

// Subdivision trees of Bezier pieces and curves: pieces, intervals, boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hr/hr_capture.h"
#include "src/hr/hr.h"

namespace TREE_test {

namespace {

// Collects the leaves under node in visiting order (child 0 first) and
// checks that every inner box contains its children's boxes.
void Walk(const HR_TreeNode* node, std::vector<const HR_TreeNode*>* leaves)
{
    if (!(node->kind & 2)) {
        leaves->push_back(node);
        return;
    }
    const HR_TreeInner* inner = static_cast<const HR_TreeInner*>(node);
    ASSERT_NE(inner->child[0], nullptr);
    for (const HR_TreeNode* child : inner->child) {
        if (!child)
            continue;
        for (int i = 0; i < 3; i++) {
            EXPECT_LE(node->box_min[i], child->box_min[i]);
            EXPECT_GE(node->box_max[i], child->box_max[i]);
        }
        Walk(child, leaves);
    }
}

void EvBez(int dim, int is_rat, int order, const double* cv, double t, double* P)
{
    double* ap[1] = {P};
    ASSERT_EQ(HR_EvBezierInterval(dim, is_rat, order, cv, 0.0, 1.0, t, 0, ap), 0);
}

}  // namespace

TEST(TREE, BezierTreePiecesByOrder) {
    const struct {
        int order, pieces;
    } cases[] = {{2, 2}, {3, 4}, {4, 8}, {5, 8}, {6, 16}};
    for (const auto& c : cases) {
        std::vector<double> cv;
        for (int k = 0; k < c.order; k++)
            cv.insert(cv.end(), {double(k), double(k * k % 3), 1.0 - k});
        HR_BezierTree* tree = nullptr;
        ASSERT_EQ(HR_CreateBezierTree(3, 0, c.order, cv.data(), 0, &tree), 0);
        std::vector<const HR_TreeNode*> leaves;
        Walk(&tree->root, &leaves);
        ASSERT_EQ((int)leaves.size(), c.pieces) << "order " << c.order;
        double end = 0.0;
        for (int k = 0; k < c.pieces; k++) {
            const HR_TreeBezierPiece* p = static_cast<const HR_TreeBezierPiece*>(leaves[k]);
            EXPECT_EQ(p->kind, HR_TREE_BEZIER_PIECE);
            EXPECT_EQ(p->a, end);  // contiguous, in parameter order
            end = p->b;
            // The piece at s is the whole Bezier at a + s (b - a).
            double P[3], Q[3];
            EvBez(3, 0, c.order, p->cv, 0.3, P);
            EvBez(3, 0, c.order, cv.data(), p->a + 0.3 * (p->b - p->a), Q);
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(P[i], Q[i], 1e-14);
        }
        EXPECT_EQ(end, 1.0);
        HR_FreeBezierTree(&tree);
        EXPECT_EQ(tree, nullptr);
    }
}

TEST(TREE, RationalPiecesGetPositiveWeights) {
    // All weights negative: every piece is negated so its weights are positive.
    const double cv[9] = {-1, 0, -1, -2, -2, -2, 0, -3, -1};
    HR_BezierTree* tree = nullptr;
    ASSERT_EQ(HR_CreateBezierTree(2, 1, 3, cv, 1, &tree), 0);
    std::vector<const HR_TreeNode*> leaves;
    Walk(&tree->root, &leaves);
    ASSERT_EQ(leaves.size(), 2u);
    for (const HR_TreeNode* n : leaves) {
        const HR_TreeBezierPiece* p = static_cast<const HR_TreeBezierPiece*>(n);
        for (int k = 0; k < 3; k++)
            EXPECT_GT(p->cv[3 * k + 2], 0.0);
        // The box still lies in the hull of the points (x in 0 .. 1, y in 0 .. 3).
        EXPECT_GE(p->box_min[0], 0.0);
        EXPECT_LE(p->box_max[1], 3.0);
    }
    HR_FreeBezierTree(&tree);
}

TEST(TREE, BezierTreeArgumentChecks) {
    HrCapture capture;
    const double cv[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    HR_BezierTree* tree = reinterpret_cast<HR_BezierTree*>(&capture);
    EXPECT_EQ(HR_CreateBezierTree(0, 0, 2, cv, 0, &tree), HR_ILLEGAL_INPUT);
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(capture.LastError(),
              "ILLEGAL INPUT: !ppBezierTree || !pBezCV || dim < 1 || order < 2 || is_rat < 0 || "
              "is_rat > 1");
    // Boxes hold three coordinates.
    EXPECT_EQ(HR_CreateBezierTree(4, 0, 2, cv, 0, &tree), HR_ILLEGAL_INPUT);
    HR_FreeBezierTree(nullptr);
    HR_FreeBezierTree(&tree);
}

// Knots 0 0 0 1 1 2 3 3 3 (order 4, 7 vertices): the span 1 .. 1 is empty,
// so three leaves for spans 0, 2 and 3.
TEST(TREE, CurveTreeLeavesSkipEmptySpans) {
    double knot[9] = {0, 0, 0, 1, 1, 2, 3, 3, 3};
    double cv[21];
    for (int i = 0; i < 7; i++) {
        cv[3 * i] = i;
        cv[3 * i + 1] = (i % 2) * 2.0;
        cv[3 * i + 2] = 0.5 * i * i;
    }
    HR_Nurb curve = {3, 0, 4, 7, cv, knot};
    HR_NurbTree* tree = nullptr;
    ASSERT_EQ(HR_CreateNurbTree(&curve, &tree), 0);
    EXPECT_EQ(tree->kind, HR_TREE_CURVE_HEADER);
    EXPECT_EQ(tree->curve, &curve);
    EXPECT_EQ(tree->closed, 0);
    ASSERT_EQ(tree->span_count, 3);
    std::vector<const HR_TreeNode*> leaves;
    Walk(tree, &leaves);
    ASSERT_EQ(leaves.size(), 3u);
    const struct {
        double a, b;
        int span;
    } expect[] = {{0, 1, 0}, {1, 2, 2}, {2, 3, 3}};
    for (int k = 0; k < 3; k++) {
        const HR_TreeCurveSpan* s = static_cast<const HR_TreeCurveSpan*>(leaves[k]);
        EXPECT_EQ(s, &tree->leaves[k]);
        EXPECT_EQ(s->a, expect[k].a);
        EXPECT_EQ(s->b, expect[k].b);
        EXPECT_EQ(s->span_index, expect[k].span);
        EXPECT_EQ(s->bez_tree, nullptr);
        // The leaf's Bezier form is the curve on its span.
        for (double u : {0.0, 0.4, 1.0}) {
            double P[3], Q[3];
            EvBez(3, 0, 4, s->cv, u, P);
            ASSERT_GE(HR_EvNurbPoint(&curve, 0, s->a + u * (s->b - s->a), Q), 0);
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(P[i], Q[i], 1e-13) << "leaf " << k << " u " << u;
        }
    }
    HR_FreeNurbTree(&tree);
    EXPECT_EQ(tree, nullptr);
}

TEST(TREE, OneSpanCurveHasOneChild) {
    double knot[2] = {0, 1};
    double cv[4] = {0, 0, 1, 1};
    HR_Nurb line = {2, 0, 2, 2, cv, knot};
    HR_NurbTree* tree = nullptr;
    ASSERT_EQ(HR_CreateNurbTree(&line, &tree), 0);
    EXPECT_EQ(tree->span_count, 1);
    EXPECT_EQ(tree->child[0], &tree->leaves[0]);
    EXPECT_EQ(tree->child[1], nullptr);
    HR_FreeNurbTree(&tree);
}

TEST(TREE, CurveTreeArgumentChecks) {
    HrCapture capture;
    HR_NurbTree* tree = nullptr;
    EXPECT_EQ(HR_CreateNurbTree(nullptr, &tree), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !ppNurbTree || !pNurb");
    // No non-empty span: refused without a report of its own.
    double knot[2] = {1, 1};
    double cv[4] = {0, 0, 1, 1};
    HR_Nurb flat = {2, 0, 2, 2, cv, knot};
    const size_t errors = HrCapture::Errors().size();
    EXPECT_EQ(HR_CreateNurbTree(&flat, &tree), HR_ILLEGAL_INPUT);
    EXPECT_LE(HrCapture::Errors().size(), errors + 1);
    EXPECT_EQ(tree, nullptr);
    HR_FreeNurbTree(nullptr);
    // A decreasing knot: two rising steps are counted, but the walk meets a
    // span that runs backwards.
    double back_knot[4] = {0, 2, 1, 3};
    double back_cv[8] = {0, 0, 1, 0, 2, 0, 3, 0};
    HR_Nurb back = {2, 0, 2, 4, back_cv, back_knot};
    EXPECT_EQ(HR_CreateNurbTree(&back, &tree), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "bad knot vector");
    EXPECT_EQ(tree, nullptr);
}

}  // namespace TREE_test

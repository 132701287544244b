// Curve-like objects as one new curve: the codes, trimmed edges in their
// loop's direction, loops, and lists chained end to end.
#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

#include <vector>

namespace convert1_test {

namespace {

std::vector<double> Point(NK_CURVE* c, double t)
{
    std::vector<double> P((size_t)c->dim);
    nk_eval1_0(t, c, P.data());
    return P;
}

std::vector<double> End(NK_CURVE* c, int end)
{
    double dom[2];
    nk_domain(c, dom);
    return Point(c, dom[end]);
}

NK_CURVE* Line3(std::vector<double> P, std::vector<double> Q)
{
    return LineCurve(3, P.data(), Q.data(), 0, 1);
}

}  // namespace

TEST(convert1, CodesAndSimpleKinds)
{
    NkStart();
    NK_CURVE* out = (NK_CURVE*)1;
    EXPECT_EQ(nk_ob_to_crv(nullptr, nullptr), -1);
    EXPECT_EQ(nk_ob_to_crv(nullptr, &out), -2);
    EXPECT_EQ(out, nullptr);
    NK_SURFACE* srf = UnitPlane();
    EXPECT_EQ(nk_ob_to_crv(srf, &out), -3);
    nk_free((void**)&srf);

    // A spline: a new curve, the spline untouched.
    const double P[3] = {0, 0, 0}, Q[3] = {2, 0, 0};
    NK_SPLINE* bs = MakeLine(3, P, Q, 0, 2);
    ASSERT_EQ(nk_ob_to_crv(bs, &out), 0);
    EXPECT_EQ(out->nbs, 1);
    EXPECT_NE(out->bs0, bs);
    EXPECT_EQ(out->bs, out->bs0);
    EXPECT_EQ(out->form, 0);
    EXPECT_EQ(End(out, 1), (std::vector<double>{2, 0, 0}));
    nk_free((void**)&out);
    nk_free((void**)&bs);

    // A curve whose splines leave a gap is not one connected curve.
    const double R[3] = {3, 0, 0}, S[3] = {4, 0, 0};
    NK_CURVE* broken = MakeCurve({MakeLine(3, P, Q, 0, 2), MakeLine(3, R, S, 2, 3)}, 0);
    out = (NK_CURVE*)1;
    EXPECT_EQ(nk_ob_to_crv(broken, &out), -9);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(broken->nbs, 2);  // the input stays as it was
    nk_free((void**)&broken);
}

// A trimmed edge with revedge set gives its edge reversed, running the way
// its loop runs; a loop of four edges one closed curve split at its corners.
TEST(convert1, TrimmedEdgesAndLoops)
{
    NkStart();
    NK_FACE* face = SquareFace();
    std::vector<NK_TEDGE*> te = LoopTedges(face);
    te[0]->revedge = 1;
    NK_CURVE* c = nullptr;
    ASSERT_EQ(nk_ob_to_crv(te[0], &c), 0);
    EXPECT_EQ(End(c, 0), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(End(c, 1), (std::vector<double>{0, 0, 0}));
    nk_free((void**)&c);
    te[0]->revedge = 0;

    ASSERT_EQ(nk_ob_to_crv(face->bnd0, &c), 0);
    EXPECT_EQ(c->nbs, 4);
    EXPECT_EQ(c->form, 1);
    EXPECT_EQ(End(c, 0), End(c, 1));
    nk_free((void**)&c);

    // A loop of tedges without edges (poles) has no outline.
    for (NK_TEDGE* t : te)
        nk_free((void**)&t->edge);
    EXPECT_EQ(nk_ob_to_crv(face->bnd0, &c), -3);
    nk_free((void**)&face);
}

// Lists: members turned and joined in chain order; a gap, a closed first
// member or a member of another dimension is refused.
TEST(convert1, ListsChainEndToEnd)
{
    NkStart();
    const struct {
        const char* name;
        std::vector<std::vector<double>> ends;  // P, Q of each line
        int rc;
    } cases[] = {
        {"middle reversed", {{0, 0, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 0}, {1, 1, 0, 2, 1, 0}}, 0},
        {"first reversed", {{1, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 1, 0}}, 0},
        {"both reversed", {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}, 0},
        {"gap", {{0, 0, 0, 1, 0, 0}, {2, 0, 0, 3, 0, 0}}, -3},
    };
    for (const auto& c : cases) {
        NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
        for (const auto& e : c.ends)
            nk_list_add(list, Line3({e[0], e[1], e[2]}, {e[3], e[4], e[5]}), 1);
        NK_CURVE* out = nullptr;
        EXPECT_EQ(nk_ob_to_crv(list, &out), c.rc) << c.name;
        if (out) {
            EXPECT_EQ(out->nbs, (int)c.ends.size()) << c.name;
            EXPECT_EQ(out->form, 0) << c.name;
            // Consecutive splines meet: the chain has no gap.
            NK_SPLINE* bs = out->bs0;
            for (int i = 0; i + 1 < out->nbs; ++i, bs = bs->next) {
                double A[3], B[3];
                nk_bs_end_pt(bs, 1, A);
                nk_bs_end_pt(bs->next, 0, B);
                EXPECT_EQ(std::vector<double>(A, A + 3), std::vector<double>(B, B + 3))
                    << c.name << " joint " << i;
            }
        }
        nk_free((void**)&out);
        nk_free((void**)&list);
    }
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    NK_CURVE* out = nullptr;
    EXPECT_EQ(nk_ob_to_crv(list, &out), -3);  // empty
    NK_FACE* face = SquareFace();
    NK_CURVE* closed = nullptr;
    ASSERT_EQ(nk_ob_to_crv(face->bnd0, &closed), 0);
    nk_list_add(list, closed, 1);
    EXPECT_EQ(nk_ob_to_crv(list, &out), -3);
    nk_free((void**)&face);
    nk_free((void**)&list);
}

}  // namespace convert1_test

// Chain ends of a shell union at the vertices: the angular test of three
// curves, the boundary pieces a chain end takes, and chains joined through
// a vertex.
#include <gtest/gtest.h>

#include "tests/kernel/nk_loop_fixture.h"

#include <cmath>

namespace nk_ffseg_res_test {

namespace {

// A 2-D line from the origin towards angle a (degrees), on [0, 1].
NK_CURVE* Ray(double a)
{
    const double O[2] = {0, 0};
    const double P[2] = {std::cos(a * M_PI / 180), std::sin(a * M_PI / 180)};
    return LineCurve(2, O, P, 0, 1);
}

// The new tedge of a chain and its record.
NK_TEDL* Record(int id0, int id1, const std::vector<double>& uv)
{
    NK_TEDGE* te = PolyTedges(uv, false);
    NK_TEDL* r = nk_bld_tedl(nullptr, nullptr, id0, id1, te, 0, 0, 1, -1);
    r->next = r->prev = nullptr;
    return r;
}

NK_TEDL_CHAIN* Chain(NK_TEDL* r)
{
    NK_TEDL_CHAIN* c = (NK_TEDL_CHAIN*)nk_mem_alloc(sizeof(NK_TEDL_CHAIN));
    *c = {};
    c->head = c->tail = r;
    return c;
}

NK_FACE_TEDLS* Entry(NK_FACE* f, std::vector<NK_TEDL_CHAIN*> chains)
{
    NK_FACE_TEDLS* e = (NK_FACE_TEDLS*)nk_mem_alloc(sizeof(NK_FACE_TEDLS));
    *e = {};
    e->next = e->prev = e;
    e->face = f;
    NK_TEDL_CHAIN* last = nullptr;
    for (NK_TEDL_CHAIN* c : chains) {
        c->prev = last;
        if (last)
            last->next = c;
        else
            e->chains = c;
        last = c;
    }
    return e;
}

// The unit square face with its bottom and top sides split at u = 0.5:
// tedges 0 (0,0)-(.5,0), 1 (.5,0)-(1,0), 2 right, 3 (1,1)-(.5,1),
// 4 (.5,1)-(0,1), 5 left.
NK_FACE* SplitSquare(std::vector<NK_TEDGE*>& te)
{
    NK_BOUNDARY* b = PolyLoop({0, 0, 0.5, 0, 1, 0, 1, 1, 0.5, 1, 0, 1}, 0);
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 1, 0, 1), 0, 0, b);
    te.clear();
    NK_TEDGE* t = b->te0;
    for (int i = 0; i < 6; ++i, t = t->next)
        te.push_back(t);
    return f;
}

}  // namespace

TEST(nk_ffseg_res, Crv3BetweenOrdersDirections)
{
    NkStart();
    NK_CURVE* c0 = Ray(0);
    NK_CURVE* c45 = Ray(45);
    NK_CURVE* c90 = Ray(90);
    NK_CURVE* c200 = Ray(200);
    int t1 = -1, t2 = -1, err = 0;
    EXPECT_EQ(nk_crv3_between(1, nullptr, 0, 0, c0, 0, 0, c45, 0, 0, c90, &t1, &t2, &err), 1);
    EXPECT_EQ(t1, 0);
    EXPECT_EQ(t2, 0);
    EXPECT_EQ(nk_crv3_between(0, nullptr, 0, 0, c0, 0, 0, c45, 0, 0, c90, &t1, &t2, &err), 0);
    EXPECT_EQ(nk_crv3_between(1, nullptr, 0, 0, c0, 0, 0, c200, 0, 0, c90, &t1, &t2, &err), 0);
    EXPECT_EQ(nk_crv3_between(0, nullptr, 0, 0, c0, 0, 0, c200, 0, 0, c90, &t1, &t2, &err), 1);
    // The reversed 45-degree ray points at 225 degrees, beyond 200.
    EXPECT_EQ(nk_crv3_between(1, nullptr, 0, 0, c90, 1, 1, c45, 0, 0, c200, &t1, &t2, &err), 0);
    EXPECT_EQ(nk_crv3_between(1, nullptr, 0, 0, c0, 1, 1, c45, 0, 0, c200, &t1, &t2, &err), 0);
    EXPECT_EQ(nk_crv3_between(1, nullptr, 0, 0, c0, 0, 0, c200, 1, 1, c45, &t1, &t2, &err), 1);
    EXPECT_EQ(err, 0);
    // Equal directions: the tangency is reported.
    EXPECT_EQ(nk_crv3_between(1, nullptr, 0, 0, c0, 0, 0, c0, 0, 0, c90, &t1, &t2, &err), 1);
    EXPECT_EQ(t1, 1);
    EXPECT_EQ(t2, 0);

    const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0};
    NK_CURVE* c3 = LineCurve(3, A, B, 0, 1);
    EXPECT_EQ(nk_crv3_between(1, nullptr, 0, 0, c0, 0, 0, c3, 0, 0, c90, &t1, &t2, &err), -1);
    EXPECT_EQ(err, 1);
    for (NK_CURVE* c : {c0, c45, c90, c200, c3})
        nk_free((void**)&c);
}

// A chain up the middle of the square: its ends take the piece ending at
// its start and the piece starting at its end, whichever piece stage 5 left.
TEST(nk_ffseg_res, SingleEndsTakeTheBoundaryPieces)
{
    NkStart();
    std::vector<NK_TEDGE*> te;
    NK_FACE* f = SplitSquare(te);
    NK_TEDL* r = Record(1, 2, {0.5, 0, 0.5, 1});
    r->ote0 = te[1];  // the piece starting at the vertex
    r->ote1 = te[3];  // the piece ending there
    NK_FACE_TEDLS* lst = Entry(f, {Chain(r)});
    int count = 0, err = 0;
    ASSERT_EQ(nk_ffseg_resolve(&lst, &count, &err), 0);
    EXPECT_EQ(r->ote0, te[0]);
    EXPECT_EQ(r->ote1, te[4]);
    EXPECT_EQ(err, 0);

    // Stage 7 keeps the left half: four tedges, counter-clockwise, and the
    // right half's tedges are gone.
    ASSERT_EQ(nk_face_split_loops(&lst, &err), 0);
    EXPECT_EQ(err, 0);
    ASSERT_NE(f->bnd0, nullptr);
    EXPECT_EQ(f->bnd0->next, f->bnd0);
    EXPECT_EQ(LoopCount(f->bnd0->te0), 4);
    EXPECT_EQ(f->bnd0->btype, 0);
    EXPECT_DOUBLE_EQ(f->bnd0->box->max[0], 0.5);
    EXPECT_DOUBLE_EQ(f->bnd0->box->min[0], 0.0);
    nk_free_face_tedls(&lst, 0);
    nk_free((void**)&f);
}

// Two chains meeting at a vertex inside the face join into one.
TEST(nk_ffseg_res, TwoEndsInsideTheFaceJoin)
{
    NkStart();
    std::vector<NK_TEDGE*> te;
    NK_FACE* f = SplitSquare(te);
    NK_TEDL* a = Record(1, 3, {0.5, 0, 0.5, 0.5});
    NK_TEDL* b = Record(3, 2, {0.5, 0.5, 0.5, 1});
    a->ote0 = te[0];
    b->ote1 = te[4];
    NK_TEDL_CHAIN* ca = Chain(a);
    NK_FACE_TEDLS* lst = Entry(f, {ca, Chain(b)});
    int count = 0, err = 0;
    ASSERT_EQ(nk_ffseg_resolve(&lst, &count, &err), 0);
    EXPECT_EQ(lst->chains, ca);
    EXPECT_EQ(ca->next, nullptr);
    EXPECT_EQ(ca->head, a);
    EXPECT_EQ(ca->tail, b);
    EXPECT_EQ(a->te->next, b->te);
    EXPECT_EQ(a->ote0, te[0]);
    EXPECT_EQ(b->ote1, te[4]);
    nk_free_face_tedls(&lst, 1);
    nk_free((void**)&f);
}

// Four chain ends at one boundary vertex (0.5, 0): sorted around it, the
// first start goes to the piece ending there, the last end to the piece
// starting there, the middle end and start are joined.
TEST(nk_ffseg_res, FourEndsAtABoundaryVertex)
{
    NkStart();
    std::vector<NK_TEDGE*> te;
    NK_FACE* f = SplitSquare(te);
    // Leaving up-left to (0.2, 1); arriving from (0.5, 1) straight down;
    // leaving up-right to (0.8, 1); arriving from (0.9, 0.5).
    NK_TEDL* s1 = Record(1, 5, {0.5, 0, 0.2, 1});
    NK_TEDL* e1 = Record(6, 1, {0.5, 1, 0.5, 0});
    NK_TEDL* s2 = Record(1, 7, {0.5, 0, 0.8, 1});
    NK_TEDL* e2 = Record(8, 1, {0.9, 0.5, 0.5, 0});
    s1->ote0 = te[0];
    NK_TEDL_CHAIN* c1 = Chain(s1);
    NK_TEDL_CHAIN* c2 = Chain(e1);
    NK_TEDL_CHAIN* c3 = Chain(s2);
    NK_TEDL_CHAIN* c4 = Chain(e2);
    NK_FACE_TEDLS* lst = Entry(f, {c1, c2, c3, c4});
    int count = 1, err = 0;  // the far ends have no boundary piece: counted
    ASSERT_EQ(nk_ffseg_resolve(&lst, &count, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(s1->ote0, te[0]);
    EXPECT_EQ(e2->ote1, te[1]);
    // e1 is joined to s2 through the vertex.
    EXPECT_EQ(c2->tail, s2);
    EXPECT_EQ(e1->next, s2);
    EXPECT_EQ(e1->te->next, s2->te);
    EXPECT_EQ(count, 4);
    nk_free_face_tedls(&lst, 1);
    nk_free((void**)&f);
}

// A face whose top side is a pole side: pieces (1,1)-(0.7,1),
// (0.7,1)-(0.3,1), (0.3,1)-(0,1) without 3-D edge, all one 3-D point. A
// chain arriving at the pole's place u = 0.7 and one leaving from its place
// u = 0.3 share the vertex id, but each takes the pieces at its own place:
// the arriving end the piece starting at 0.7, the leaving one the piece
// ending at 0.3 (stage 5 named the neighbours).
TEST(nk_ffseg_res, EndsAtAPoleTakeThePiecesAtTheirPlaces)
{
    NkStart();
    NK_BOUNDARY* b = PolyLoop({0, 0, 1, 0, 1, 1, 0.7, 1, 0.3, 1, 0, 1}, 0);
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, PlaneOver(0, 1, 0, 1), 0, 0, b);
    std::vector<NK_TEDGE*> te;
    NK_TEDGE* t = b->te0;
    for (int i = 0; i < 6; ++i, t = t->next)
        te.push_back(t);
    for (int i = 2; i <= 4; ++i)
        nk_free_crv(&te[(size_t)i]->edge);
    NK_TEDL* x = Record(3, 9, {0.5, 0.5, 0.7, 1});
    NK_TEDL* y = Record(9, 4, {0.3, 1, 0.5, 0.5});
    x->ote1 = te[2];
    y->ote0 = te[4];
    NK_FACE_TEDLS* lst = Entry(f, {Chain(x), Chain(y)});
    int count = 1, err = 0;  // the inner ends have no boundary piece
    HookLog log;
    ASSERT_EQ(nk_ffseg_resolve(&lst, &count, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(HookLog::calls().empty());
    EXPECT_EQ(x->ote1, te[3]);
    EXPECT_EQ(y->ote0, te[3]);
    EXPECT_EQ(count, 2);
    nk_free_face_tedls(&lst, 1);
    nk_free((void**)&f);
}

}  // namespace nk_ffseg_res_test

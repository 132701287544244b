// The shell operations of the boolean commands on operands they refuse:
// no result address, a missing operand, equal operands, an object that is
// no solid, and a kernel boolean that fails.
#include "gi/gi.h"
#include "nk/nk_scene_fixture.h"

namespace gi_bool_test {

namespace {
NK_SHELL* Box(double x0)
{
    const double P[3] = {x0, 0, 0}, S[3] = {2, 2, 2};
    return nk_sh_box_solid(P, S);
}
}  // namespace

TEST_F(NkScene, ShellOperationsRefuseBadOperands)
{
    NK_SHELL* a = Box(0);
    NK_SHELL* b = Box(0);
    NK_SHELL* c = Box(1);
    ASSERT_TRUE(a && b && c);
    const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 0};
    NK_CURVE* line = nk_crv_line(P, Q, 3);
    for (GiBoolOp op : {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference, GI_ShellTrim}) {
        void* r = (void*)1;
        EXPECT_EQ(op(a, c, nullptr), -1);
        EXPECT_EQ(op(nullptr, c, &r), -2);
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(op(a, nullptr, &r), -2);
        // Two boxes in one place are equal operands: nothing is left of
        // either taken from or trimmed by the other (their union and
        // intersection, the box itself, are tested with the near contacts).
        if (op == GI_ShellDifference || op == GI_ShellTrim) {
            EXPECT_EQ(op(a, b, &r), -3);
        }
        EXPECT_EQ(op(line, c, &r), -4);
        EXPECT_EQ(op(c, line, &r), -5);
        EXPECT_EQ(r, nullptr);
    }
    nk_free((void**)&line);
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_free((void**)&c);
}

// A box trimmed by a box reaching over its side x = 2 from x = 1.5: the
// part outside the trimming box, an open shell of five faces that checks
// clean; the operands stay as they were.
TEST_F(NkScene, TrimKeepsThePartOutsideTheCutter)
{
    NK_SHELL* a = Box(0);
    const double P[3] = {1.5, -1, -1}, S[3] = {1.5, 4, 4};
    NK_SHELL* b = nk_sh_box_solid(P, S);
    void* r = nullptr;
    const int was = nk_q_check_on();
    nk_check_on();
    EXPECT_EQ(GI_ShellTrim(a, b, &r), 0);
    if (!was)
        nk_check_off();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(nk_ob_rec(r), NK_SHELL_ID);
    NK_SHELL* t = (NK_SHELL*)r;
    int n = 0;
    for (NK_FACE* f = t->face0; f; f = f->next != t->face0 ? f->next : nullptr)
        ++n;
    EXPECT_EQ(n, 5);
    EXPECT_EQ(nk_check(r), 0);
    int na = 0;
    for (NK_FACE* f = a->face0; f; f = f->next != a->face0 ? f->next : nullptr)
        ++na;
    EXPECT_EQ(na, 6);
    nk_free(&r);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

}  // namespace gi_bool_test

// Operands left whole by a boolean that gives nothing, at every entry:
// the kernel's union, intersection and difference stopped at each of
// their progress polls in turn (a stop is a failure) leave both shells as
// they came, so that the command layer's operations on the same shells
// answer right; Esc pressed during a command's boolean stops it the same
// way; a ball resting on a torus a hair off the contact is answered by a
// move of the ball, not a change of its size.
#include "gi/gi.h"
#include "gi/gi_interrupt.h"
#include "platform/win.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gi_bool_whole_test {

using namespace booltable;

namespace {

// A progress callback that answers stop at its poll number `at` (counting
// from 1) and every poll after it.
struct StopAt {
    static int& polls()
    {
        static int n = 0;
        return n;
    }
    static int& at()
    {
        static int n = 0;
        return n;
    }
    static int fn(int, int) { return ++polls() >= at() ? 1 : 0; }
    NK_TICK_FN saved;
    explicit StopAt(int n) : saved(nk_tick_callback(fn))
    {
        polls() = 0;
        at() = n;
    }
    ~StopAt() { nk_tick_callback(saved); }
};

// What a shell is: its outer flag, each face's normal flag, its faces and
// tedges counted, and its volume.
struct Shape {
    int outer = 0, faces = 0, tedges = 0;
    std::string flips;
    double volume = -1;
    bool operator==(const Shape& o) const
    {
        return outer == o.outer && faces == o.faces && tedges == o.tedges && flips == o.flips &&
               std::fabs(volume - o.volume) <= 1e-9 * std::fabs(o.volume);
    }
};

Shape ShapeOf(NK_SHELL* sh)
{
    Shape s;
    s.outer = sh->outer;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        ++s.faces;
        s.flips += f->flipnorm ? '1' : '0';
        for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
            for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr)
                ++s.tedges;
    }
    s.volume = ShellVolume(sh, 1e-9);
    return s;
}

NK_SHELL* KernelOp(int op, NK_SHELL* A, NK_SHELL* B, int* err)
{
    return op == 0 ? nk_sh_union(A, B, 0.01, err) : op == 1 ? nk_sh_isect(A, B, 0.01, err)
                                                           : nk_sh_diff(A, B, 0.01, err);
}

const GiBoolOp kOps[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};

// The volume of the command layer's operation op on A and B (measured to
// accuracy), -1 without a shell.
double CommandVolume(int op, NK_SHELL* A, NK_SHELL* B, double accuracy = 1e-9)
{
    void* r = nullptr;
    const int code = kOps[op](A, B, &r);
    const double v =
        code >= 0 && r && nk_ob_rec(r) == NK_SHELL_ID ? ShellVolume((NK_SHELL*)r, accuracy) : -1;
    if (r)
        nk_free(&r);
    return v;
}

}  // namespace

// The box [0, 2]^3 and the ball of radius 0.8 about (2, 1, 1) (half of it
// out of the box's side), and two crossing cylinders: each operation of
// the kernel stopped at its first poll, its second, and so on up to the
// last, where it completes. Every stopped operation fails and leaves both
// shells as they came (turned inside out no more, no tedge split, no face
// replaced); the command layer's operations on them then answer the right
// volumes (an intersection once answered the union's after nk_sh_isect
// failed on the same shells) and leave them as they are too.
TEST(BoolWhole, StoppedOperationsLeaveTheirOperandsWhole)
{
    NkStart();
    const double vb = 8, vs = 4 * kPi * 0.512 / 3, half = vs / 2, vc = kPi * 0.25 * 4;
    const double steinmetz = 16.0 * 0.125 / 3;  // two cylinders of radius 0.5 crossing
    const struct {
        const char* name;
        NK_SHELL* (*a)();
        NK_SHELL* (*b)();
        double want[3];
    } pairs[] = {
        {"box and ball", [] { return Box(0, 0, 0, 2, 2, 2); },
         [] {
             const double X[3] = {2, 1, 1};
             return Ball(X, 0.8);
         },
         {vb + half, half, vb - half}},
        {"crossing cylinders",
         [] {
             const double X[3] = {-1, 1, 1}, Y[3] = {3, 1, 1};
             return Cylinder(X, Y, 0.5);
         },
         [] {
             const double X[3] = {1, -1, 1}, Y[3] = {1, 3, 1};
             return Cylinder(X, Y, 0.5);
         },
         {2 * vc - steinmetz, steinmetz, vc - steinmetz}},
    };
    for (const auto& p : pairs)
        for (int op = 0; op < 3; ++op) {
            NK_SHELL* A = p.a();
            NK_SHELL* B = p.b();
            ASSERT_TRUE(A && B) << p.name;
            const Shape a0 = ShapeOf(A), b0 = ShapeOf(B);
            // Each stop on fresh copies: a completed operation empties its
            // operands. The copies of the last stop before completion
            // (the latest stage reached) are kept for the commands.
            NK_SHELL* last[2] = {nullptr, nullptr};
            bool completed = false;
            for (int at = 1; at < 200 && !completed; ++at) {
                const std::string what = std::string(p.name) + ", op " + std::to_string(op) +
                                         ", stopped at poll " + std::to_string(at);
                NK_SHELL* a = (NK_SHELL*)nk_copy(A);
                NK_SHELL* b = (NK_SHELL*)nk_copy(B);
                ASSERT_TRUE(a && b) << what;
                int err = 0;
                NK_SHELL* r = nullptr;
                {
                    StopAt stop(at);
                    r = KernelOp(op, a, b, &err);
                }
                if (r) {
                    // Not stopped: the last poll passed.
                    completed = true;
                    nk_free((void**)&r);
                    nk_free((void**)&a);
                    nk_free((void**)&b);
                    break;
                }
                EXPECT_NE(err, 0) << what;
                EXPECT_TRUE(ShapeOf(a) == a0) << what << ": first operand changed";
                EXPECT_TRUE(ShapeOf(b) == b0) << what << ": second operand changed";
                nk_free((void**)&last[0]);
                nk_free((void**)&last[1]);
                last[0] = a;
                last[1] = b;
            }
            EXPECT_TRUE(completed) << p.name << ", op " << op;
            ASSERT_TRUE(last[0] && last[1]) << p.name << ", op " << op;
            // The shells the last stopped operation had, through every entry.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(CommandVolume(k, last[0], last[1]), p.want[k], 1e-6 * p.want[k])
                    << p.name << ": command " << k << " after kernel op " << op << " stopped";
            // The commands work on copies of their own.
            EXPECT_TRUE(ShapeOf(last[0]) == a0) << p.name << ": first operand changed by a command";
            EXPECT_TRUE(ShapeOf(last[1]) == b0) << p.name << ": second operand changed by a command";
            nk_free((void**)&last[0]);
            nk_free((void**)&last[1]);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
}

// Esc waiting in the queue when a command's boolean runs: the kernel's
// first poll finds it and the operation gives up (no retry on other
// copies or moved operands), its operands as they came; the next
// operation, outside the bracket, answers.
TEST(BoolWhole, EscStopsACommandsBoolean)
{
    NkStart();
    NK_SHELL* A = Box(0, 0, 0, 2, 2, 2);
    NK_SHELL* B = CylinderZ(1, 1, -1, 3, 0.5);
    ASSERT_TRUE(A && B);
    const Shape a0 = ShapeOf(A), b0 = ShapeOf(B);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostThreadMessage(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
    GI_InterruptBegin();
    void* r = nullptr;
    EXPECT_LT(GI_ShellUnion(A, B, &r), 0);
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(GI_Interrupted());
    EXPECT_TRUE(GI_InterruptEnd());
    EXPECT_FALSE(GI_Interrupted());
    EXPECT_TRUE(ShapeOf(A) == a0);
    EXPECT_TRUE(ShapeOf(B) == b0);
    EXPECT_NEAR(CommandVolume(0, A, B), 8 + kPi * 0.25 * 2, 1e-6 * 9.6);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// The torus of spine radius 1 and tube 0.4 about z, the ball about
// (0, 0, 0.8) resting on it along a circle, its radius 1e-6 of the size
// more than the touching one, everything scaled by 0.03, 1 or 30 (a test
// each, short under the sanitizers) and turned: the union and the
// difference answer the closed forms within the distance tolerance times
// the contact's area (a circle's: a sliver ring of 4e-9) and 1e-7 of the
// volume. The ball grown onto the contact came out 1.25e-6 of the union
// off at every scale.
class BallOnTorus : public testing::TestWithParam<double> {};

TEST_P(BallOnTorus, MovedNotResized)
{
    NkStart();
    const double s = GetParam();
    const double D = std::sqrt(1 + 0.64), rho0 = D - 0.4, d = 1e-6;
    const double rho = rho0 + d, torus = 2 * kPi * kPi * 0.16, ball = 4 * kPi * rho * rho * rho / 3;
    const double lens = 2 * kPi * (rho / D) * Lens(rho, 0.4, D);
    const double want[3] = {torus + ball - lens, lens, torus - lens};
    double M[16];
    PlacingMatrix(Placing{s, true}, M);
    for (const int op : {0, 2}) {
        const double C[3] = {0, 0, 0.8};
        NK_SHELL* A = Torus(0, 0, 0, 1, 0.4);
        NK_SHELL* B = nk_sh_sphere(C, rho);
        ASSERT_TRUE(A && B && Place(&A, M) && Place(&B, M));
        const double v = CommandVolume(op, A, B, 1e-9 * s), w = want[op] * s * s * s;
        EXPECT_NEAR(v, w, 1e-7 * w) << "scale " << s << ", op " << op;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

INSTANTIATE_TEST_SUITE_P(BoolWhole, BallOnTorus, testing::Values(0.03, 1.0, 30.0));

}  // namespace gi_bool_whole_test

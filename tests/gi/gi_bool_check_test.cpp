// The check of the boolean commands' answers. A torus and a box turned so
// that the kernel finds no crossing between them (its crossing curve has a
// double point where the box's side touches the torus's inner equator):
// each operation gives the right volume or the refusal, never the whole
// torus or "apart". Answers made wrong by hand (a piece taken away, a
// piece on the wrong side, a whole operand, solids called apart that
// cross) are refused by the check; right answers, a cavity and a result
// in two pieces included, pass it.
#include "gi/gi.h"
#include "gi/gi_bool_check.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"

#include <cmath>
#include <vector>

namespace gi_bool_check_test {

using namespace booltable;

namespace {

// The torus of spine radius 30 and tube radius 12 about the centre C and
// the axis, and the box on the corner P with the edges e1, e2 (at right
// angles) and a height of 60 along their cross product: the box's side
// through P passes 3e-5 by the torus's inner equator and cuts the tube on
// both sides (the torus about z of spine radius 1 and tube 0.4 and the box
// x 0.6 + 1e-6 .. 3, y -2 .. 2, z -1 .. 1, scaled by 30, turned and moved).
void TorusAndBox(NK_SHELL** torus, NK_SHELL** box)
{
    const double C[3] = {25.65155886353829, 70.66708393724915, -82.7170797426842};
    const double axis[3] = {0.36235228720402674, 0.528241953348525, -0.7678940413107429};
    const double P[3] = {41.794639137449, 3.1144698609014965, -82.5017411186228};
    const double e1[3] = {-48.060947394450366, -30.810073459645363, -43.87345882147918};
    const double e2[3] = {-78.05782154079594, 88.00564212812122, 23.706190118243534};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double V[3] = {60 * n[0] / ln, 60 * n[1] / ln, 60 * n[2] / ln};
    double P1[3], P2[3], P3[3];
    for (int i = 0; i < 3; ++i) {
        P1[i] = P[i] + e1[i];
        P2[i] = P[i] + e1[i] + e2[i];
        P3[i] = P[i] + e2[i];
    }
    NK_SURFACE* srf = nullptr;
    *torus = nk_torus(C, axis, 18, 12, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
    *box = nullptr;
    if (nk_box_4pts(P, P1, P2, P3, V, box) != 0 && *box)
        nk_free((void**)box);
}

// Whether the operation's answer is the volume wanted (1e-6 relative) and
// checks clean, or a refusal: the code.
int RightOrRefused(GiBoolOp op, NK_SHELL* A, NK_SHELL* B, double want, const char* name)
{
    void* r = nullptr;
    const int code = op(A, B, &r);
    if (!r) {
        EXPECT_LT(code, 0) << name;
        return code;
    }
    EXPECT_GE(code, 0) << name;
    EXPECT_EQ(nk_check(r), 0) << name;
    const double v = Volume(r, 1e-8);
    EXPECT_NEAR(v, want, 1e-6 * want) << name << " code " << code;
    nk_free(&r);
    return code;
}

// The faces of sh whose boxes lie wholly at x below x0: one piece of a
// result in two pieces apart along x.
std::vector<NK_FACE*> FacesBelow(NK_SHELL* sh, double x0)
{
    std::vector<NK_FACE*> out;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr) {
        NK_MMBOX* b = nk_ob_box(f);
        if (b && b->max[0] < x0)
            out.push_back(f);
    }
    return out;
}

// The operation on the torus and the box, right or refused: its code.
int TorusAndBoxOp(GiBoolOp op, double want, const char* name)
{
    NkStart();
    NK_SHELL* torus = nullptr;
    NK_SHELL* box = nullptr;
    TorusAndBox(&torus, &box);
    EXPECT_TRUE(torus && box);
    const int code = torus && box ? RightOrRefused(op, torus, box, want, name) : 0;
    nk_free((void**)&torus);
    nk_free((void**)&box);
    return code;
}

}  // namespace

// The kernel found no crossing here: "bd" answered the whole torus (41 %
// too large) and "bu", "bi" answered "apart". One test to an operation:
// each takes seconds under the sanitizers.
TEST(BoolCheck, TorusAndBoxThatTheKernelFindsApartDifference)
{
    TorusAndBoxOp(GI_ShellDifference, 60457.975, "difference");
}

// Solids whose faces cross are never "apart" (-7).
TEST(BoolCheck, TorusAndBoxThatTheKernelFindsApartUnion)
{
    EXPECT_NE(TorusAndBoxOp(GI_ShellUnion, 578857.759, "union"), -7);
}

TEST(BoolCheck, TorusAndBoxThatTheKernelFindsApartIntersection)
{
    EXPECT_NE(TorusAndBoxOp(GI_ShellIntersection, 24815.407, "intersection"), -7);
}

// Right answers pass: a box and a cylinder through it (union, intersection,
// difference), a box cut in two by a slab (two pieces in one shell), a
// box with a cavity.
TEST(BoolCheck, TheCheckPassesRightAnswers)
{
    NkStart();
    NK_SHELL* box = Box(0, 0, 0, 2, 2, 2);
    NK_SHELL* cyl = CylinderZ(1, 1, -1, 3, 0.5);
    NK_SHELL* bar = Box(0, 0, 0, 3, 1, 1);
    NK_SHELL* slab = Box(1, -1, -1, 1, 3, 3);
    NK_SHELL* small = Box(0.5, 0.5, 0.5, 1, 1, 1);
    ASSERT_TRUE(box && cyl && bar && slab && small);
    const struct {
        GiBoolOp op;
        NK_SHELL *a, *b;
        int want, code;
    } cases[] = {{GI_ShellUnion, box, cyl, kGiWantUnion, 0},
                 {GI_ShellIntersection, box, cyl, kGiWantIntersection, 0},
                 {GI_ShellDifference, box, cyl, kGiWantDifference, 0},
                 {GI_ShellDifference, bar, slab, kGiWantDifference, 0},
                 {GI_ShellDifference, box, small, kGiWantDifference, 1},
                 {GI_ShellUnion, box, small, kGiWantUnion, 1}};
    for (const auto& c : cases) {
        void* r = nullptr;
        EXPECT_EQ(c.op(c.a, c.b, &r), c.code) << c.want;
        ASSERT_NE(r, nullptr) << c.want;
        EXPECT_TRUE(GI_BoolAnswerHolds(c.a, c.b, r, c.want)) << c.want;
        nk_free(&r);
    }
    for (NK_SHELL* s : {box, cyl, bar, slab, small})
        nk_free((void**)&s);
}

// Wrong answers are refused: the difference of a bar and a slab through
// its middle (two pieces) with one piece taken away, that piece alone
// closed; the intersection handed over as the difference; an operand
// handed over as the union or the difference; a shell with a face taken
// away (not closed).
TEST(BoolCheck, TheCheckRefusesWrongAnswers)
{
    NkStart();
    NK_SHELL* bar = Box(0, 0, 0, 3, 1, 1);
    NK_SHELL* slab = Box(1, -1, -1, 1, 3, 3);
    ASSERT_TRUE(bar && slab);
    void* d = nullptr;
    ASSERT_EQ(GI_ShellDifference(bar, slab, &d), 0);
    ASSERT_EQ(nk_ob_rec(d), NK_SHELL_ID);
    NK_SHELL* two = (NK_SHELL*)d;
    std::vector<NK_FACE*> piece = FacesBelow(two, 1.5);
    ASSERT_EQ(piece.size(), 6u);
    for (NK_FACE* f : piece)
        nk_free((void**)&f);
    nk_set_sh_box(two);
    ASSERT_EQ(nk_sh_unpaired_te(two, 1), 0);
    EXPECT_FALSE(GI_BoolAnswerHolds(bar, slab, two, kGiWantDifference));

    void* i = nullptr;
    ASSERT_EQ(GI_ShellIntersection(bar, slab, &i), 0);
    EXPECT_TRUE(GI_BoolAnswerHolds(bar, slab, i, kGiWantIntersection));
    EXPECT_FALSE(GI_BoolAnswerHolds(bar, slab, i, kGiWantDifference));
    EXPECT_FALSE(GI_BoolAnswerHolds(bar, slab, bar, kGiWantDifference));
    EXPECT_FALSE(GI_BoolAnswerHolds(bar, slab, bar, kGiWantUnion));

    NK_FACE* f = ((NK_SHELL*)i)->face0;
    nk_free((void**)&f);
    EXPECT_FALSE(GI_BoolAnswerHolds(bar, slab, i, kGiWantIntersection));
    nk_free(&i);
    nk_free(&d);
    nk_free((void**)&bar);
    nk_free((void**)&slab);
}

// Results that close, each edge used by two faces, yet are no solid: the
// right union of a box and a cylinder with one face turned against its
// neighbours; the right intersection of two boxes with its faces twice
// over in one shell (every face lying on its copy, each copy closed), so
// that its faces' normals all point out of the answer but a ray from
// inside crosses them an even number of times. A kernel answer of that
// kind (a piece of a cylinder's band kept beside the piece it overlaps,
// the arc closing them running round twice) passed as the answer.
TEST(BoolCheck, TheCheckRefusesFacesWoundWrongly)
{
    NkStart();
    NK_SHELL* box = Box(0, 0, 0, 2, 2, 2);
    NK_SHELL* cyl = CylinderZ(1, 1, -1, 3, 0.5);
    NK_SHELL* other = Box(1, 0.5, -1, 2, 1, 4);
    ASSERT_TRUE(box && cyl && other);
    void* u = nullptr;
    ASSERT_EQ(GI_ShellUnion(box, cyl, &u), 0);
    ASSERT_EQ(nk_ob_rec(u), NK_SHELL_ID);
    EXPECT_TRUE(GI_BoolAnswerHolds(box, cyl, u, kGiWantUnion));
    NK_FACE* f = ((NK_SHELL*)u)->face0->next;
    f->flipnorm = f->flipnorm ? 0 : 1;
    EXPECT_FALSE(GI_BoolAnswerHolds(box, cyl, u, kGiWantUnion));
    nk_free(&u);

    void* i = nullptr;
    ASSERT_EQ(GI_ShellIntersection(box, other, &i), 0);
    ASSERT_EQ(nk_ob_rec(i), NK_SHELL_ID);
    EXPECT_TRUE(GI_BoolAnswerHolds(box, other, i, kGiWantIntersection));
    NK_SHELL* twice = (NK_SHELL*)i;
    NK_SHELL* copy = (NK_SHELL*)nk_copy(twice);
    ASSERT_TRUE(copy && copy->face0);
    for (NK_FACE* g = copy->face0; g; g = g->next != copy->face0 ? g->next : nullptr)
        g->owner = twice;
    NK_FACE* a0 = twice->face0;
    NK_FACE* b0 = copy->face0;
    NK_FACE* a1 = a0->prev;
    NK_FACE* b1 = b0->prev;
    a1->next = b0;
    b0->prev = a1;
    b1->next = a0;
    a0->prev = b1;
    copy->face0 = nullptr;
    nk_free((void**)&copy);
    nk_set_sh_box(twice);
    ASSERT_EQ(nk_sh_unpaired_te(twice, 1), 0);
    EXPECT_FALSE(GI_BoolAnswerHolds(box, other, twice, kGiWantIntersection));
    nk_free(&i);
    for (NK_SHELL* s : {box, cyl, other})
        nk_free((void**)&s);
}

// Right answers measured right, and with a pocket cut into a face the
// operands share with the answer, a ten-thousandth of the answer's volume,
// refused, by the measure alone and by the commands' whole check: the box
// [0, 2]^3 and the cylinder of radius 0.5 through it along z (union,
// intersection, difference), the pocket a cube standing in from the top.
// The answer is closed; the points spread over the faces fall beside so
// small a pocket, the volume does not.
TEST(BoolCheck, TheCheckMeasuresAPieceTakenAway)
{
    NkStart();
    NK_SHELL* box = Box(0, 0, 0, 2, 2, 2);
    NK_SHELL* cyl = CylinderZ(1, 1, -1, 3, 0.5);
    ASSERT_TRUE(box && cyl);
    const struct {
        GiBoolOp op;
        int want;
        double x, y;  // the pocket's middle on the top face
    } cases[] = {{GI_ShellUnion, kGiWantUnion, 0.3, 0.3},
                 {GI_ShellIntersection, kGiWantIntersection, 1, 1},
                 {GI_ShellDifference, kGiWantDifference, 0.3, 0.3}};
    for (const auto& c : cases) {
        void* r = nullptr;
        ASSERT_EQ(c.op(box, cyl, &r), 0) << c.want;
        ASSERT_EQ(nk_ob_rec(r), NK_SHELL_ID) << c.want;
        NK_SHELL* R = (NK_SHELL*)r;
        const double v = Volume(R, 1e-9);
        EXPECT_TRUE(GI_BoolVolumeHolds(box, cyl, R, c.want)) << c.want;
        EXPECT_TRUE(GI_BoolResultHolds(box, cyl, R, c.want)) << c.want;
        const double a = std::cbrt(1e-4 * v);
        NK_SHELL* pocket = Box(c.x - a / 2, c.y - a / 2, 2 - a, a, a, 1);
        int err = 0;
        NK_SHELL* cut = nk_sh_diff(R, pocket, 0.01, &err);
        ASSERT_TRUE(cut) << c.want;
        EXPECT_NEAR(Volume(cut, 1e-9), v - a * a * a, 1e-9 * v) << c.want;
        EXPECT_TRUE(GI_BoolAnswerHolds(box, cyl, cut, c.want)) << c.want;
        EXPECT_FALSE(GI_BoolVolumeHolds(box, cyl, cut, c.want)) << c.want;
        EXPECT_FALSE(GI_BoolResultHolds(box, cyl, cut, c.want)) << c.want;
        nk_free((void**)&cut);
        nk_free((void**)&pocket);
        nk_free(&r);
    }
    nk_free((void**)&box);
    nk_free((void**)&cyl);
}

// An answer larger than the operation allows is refused by its volume
// where the other operation has no figure to compare with (solids
// touching or apart: nothing to intersect), and one of the right size is
// not: the unit cube A with a unit cube B on its side (union at most 2,
// difference at most A), and with a half-sized cube apart from it
// (intersection at most the smaller). Each wrong answer is the right box
// made a thousandth of A's side longer.
TEST(BoolCheck, TheCheckRefusesAnAnswerLargerThanItCanBe)
{
    NkStart();
    NK_SHELL* a = Box(0, 0, 0, 1, 1, 1);
    NK_SHELL* side = Box(1, 0, 0, 1, 1, 1);
    NK_SHELL* apart = Box(3, 0, 0, 0.5, 0.5, 0.5);
    ASSERT_TRUE(a && side && apart);
    const struct {
        NK_SHELL* b;
        int want;
        double length;  // of the answer, the box from the origin of A's cross-section
        double width;
        bool holds;
    } cases[] = {{side, kGiWantUnion, 2, 1, true},
                 {side, kGiWantUnion, 2.001, 1, false},
                 {side, kGiWantDifference, 1, 1, true},
                 {side, kGiWantDifference, 1.001, 1, false},
                 {apart, kGiWantIntersection, 0.5, 0.5, true},
                 {apart, kGiWantIntersection, 0.501, 0.5, false}};
    for (const auto& c : cases) {
        NK_SHELL* r = Box(0, 0, 0, c.length, c.width, c.width);
        ASSERT_TRUE(r);
        EXPECT_EQ(GI_BoolVolumeHolds(a, c.b, r, c.want), c.holds) << c.want << " " << c.length;
        nk_free((void**)&r);
    }
    for (NK_SHELL* s : {a, side, apart})
        nk_free((void**)&s);
}

// "Apart" and "only touching" hold for boxes apart and boxes sharing a
// side, and not for crossing solids, nor for a torus with a box through
// its tube; a trim keeping a face inside the trimming solid is refused.
TEST(BoolCheck, TheCheckRefusesFalseApartAndTouching)
{
    NkStart();
    NK_SHELL* a = Box(0, 0, 0, 1, 1, 1);
    NK_SHELL* side = Box(1, 0.2, 0.2, 1, 0.5, 0.5);
    NK_SHELL* far = Box(3, 0, 0, 1, 1, 1);
    NK_SHELL* cross = Box(0.9, 0.2, 0.2, 1, 0.5, 0.5);
    NK_SHELL* torus = nullptr;
    NK_SHELL* box = nullptr;
    TorusAndBox(&torus, &box);
    ASSERT_TRUE(a && side && far && cross && torus && box);
    EXPECT_TRUE(GI_BoolInteriorsApart(a, side));
    EXPECT_TRUE(GI_BoolInteriorsApart(a, far));
    EXPECT_FALSE(GI_BoolInteriorsApart(a, cross));
    EXPECT_FALSE(GI_BoolInteriorsApart(torus, box));
    EXPECT_FALSE(GI_BoolInteriorsApart(box, torus));
    // A's whole boundary as the trim of A by the crossing box.
    EXPECT_FALSE(GI_BoolTrimHolds(cross, a));
    EXPECT_TRUE(GI_BoolTrimHolds(far, a));
    for (NK_SHELL* s : {a, side, far, cross, torus, box})
        nk_free((void**)&s);
}

// A box through a star prism's foot, differences right to 1e-10 that the
// quick measure put 8e-5 off while reporting 1e-5: the full rules decide
// before a right answer is refused.
TEST(BoolCheck, AQuickFigureOffRefusesNoRightAnswer)
{
    NkStart();
    booltable::ExpectRightSolids(197, {"f1:1:0:0:bd", "f1:30:0:-1e-6:bd"}, true);
}

// Two tori side by side, their spine circles touching (spine radius 1,
// tube 0.3): each cuts a lens a sixth of its volume from the other. A
// copy of the first torus handed over as their difference is refused
// whatever its seam's angle about the axis (the torus is one face, and
// the points placed on it must find the lens). The kernel once gave that
// answer (a shell of the first torus's volume) on the sweep's placement
// below, where the other operation failed and left no figure to measure
// it by: the command now refuses it, as the difference pinched along the
// meridian allows.
TEST(BoolCheck, TheCheckRefusesAWholeTorusAsTheDifferenceOfToriSideBySide)
{
    NkStart();
    NK_SHELL* b = Torus(2, 0, 0, 1, 0.3);
    ASSERT_NE(b, nullptr);
    for (int k = 0; k < 12; ++k) {
        NK_SHELL* a = Torus(0, 0, 0, 1, 0.3);
        ASSERT_NE(a, nullptr);
        const double t = 2 * kPi * k / 12, c = std::cos(t), s = std::sin(t);
        const double M[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(nk_xform4(a, M), 0);
        NK_SHELL* whole = (NK_SHELL*)nk_copy(a);
        ASSERT_NE(whole, nullptr);
        EXPECT_FALSE(GI_BoolAnswerHolds(a, b, whole, kGiWantDifference)) << k;
        EXPECT_FALSE(GI_BoolAnswerHolds(b, a, whole, kGiWantUnion)) << k;
        nk_free((void**)&whole);
        nk_free((void**)&a);
    }
    nk_free((void**)&b);
    SweepCase c;
    ASSERT_TRUE(ParseSweepCase("c0:1:0:0:bd", &c));
    c.own = true;
    const Outcome o = RunSweepCase(207, c);
    EXPECT_TRUE(o.verdict == kRightSolid || o.verdict == kRightRefusal)
        << "code " << o.code << ", volume " << o.volume << " for " << o.want;
}

}  // namespace gi_bool_check_test

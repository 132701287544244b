// The layer on real kernel objects in the scene: the pick filters and the
// straightness test, adding and deleting objects, the object check and the
// explode, print and testfilter work.
#include "gi/gi.h"
#include "nk/nk_scene_fixture.h"

#include <string>

namespace gi_scene_test {

namespace {

NK_CURVE* Polyline(const std::vector<double>& pts)
{
    // Degree 1: one knot per point, 0, 1, 2 ...
    std::vector<double> knots;
    for (size_t i = 0; i < pts.size() / 3; i++) knots.push_back((double)i);
    return nk_bs_to_crv(MakeSpline(3, 1, 0, 0, knots, pts));
}

NK_CURVE* Circle()
{
    const double C[3] = {0, 0, 0}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0};
    return nk_bs_to_crv(nk_bs_arc_cen(C, N, 2.0, X, 0, 360, 3));
}

std::string Printed(void (*fn)(void*), void* arg)
{
    testing::internal::CaptureStdout();
    fn(arg);
    return testing::internal::GetCapturedStdout();
}

int SceneCount()
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next) n++;
    return n;
}

}  // namespace

TEST_F(NkScene, FilterMasksByClass)
{
    NK_SHELL* pillow = Pillow();
    NK_FACE* lone = SquareFace();
    NK_CURVE* line = Polyline({0, 0, 0, 1, 0, 0, 2, 0, 0});
    NK_CURVE* circle = Circle();
    NK_TEDGE* naked = lone->bnd0->te0;
    NK_TEDGE* mated = pillow->face0->bnd0->te0;
    NK_POINT* point = nk_bld_pt(3, nullptr);
    const struct {
        uint32_t mask;
        void* object;
        int passes;
    } cases[] = {
        {0, lone, 1},
        {0, nullptr, 0},
        {0x80000000u, pillow->face0, 0},
        {0x80000000u, lone, 1},
        {0x00000003, line, 0},
        {0x00000003, circle, 0},
        {0x00000008, line, 1},
        {0x00000001, circle, 1},
        {0x00000004, circle, 1},
        {0x00000008, circle, 0},
        {0x00000002, line, 1},
        {0x00000008, lone, 1},   // a face has no curve bits to fail
        {0x00000008, point, 0},  // a class outside the table
        {0x00000200, naked, 1},
        {0x00000400, naked, 0},
        {0x00000400, mated, 1},
        {0x00000080, mated, 1},  // its twin-side edge curve is straight
        {0x00001000, mated, 1},  // back-to-back faces join smoothly
        {0x00000800, mated, 0},
        {0x00000800, naked, 0},
        {0x00002000, pillow->face0->next->bnd0->te0, 0},  // no edge of its own
        {0x00020000, lone->bnd0, 1},
        {0x00040000, lone->bnd0, 0},
        {0x00008000, pillow->face0->bnd0, 0},  // mated to the other face's loop
        {0x00010000, pillow->face0->bnd0, 1},
        {0x00010000, lone->bnd0, 0},
        {0x00080000, lone, 1},   // the square runs along its plane's domain
        {0x00100000, lone, 1},
        {0x00400000, lone, 1},
        {0x00200000, lone, 0},
        {0x00600000, pillow->face0, 0},
        {0x01800000, lone, 0},
        {0x08000000, pillow, 1},
        {0x04000000, pillow, 0},
        {0x10000000, pillow, 0},
    };
    const int unknown = mated->gcon;
    for (const auto& c : cases)
        EXPECT_EQ(FilterNKObject(c.mask, c.object), c.passes)
            << std::hex << c.mask << " on " << nk_class_name(nk_ob_rec(c.object));
    // The continuity tests work the code out but leave the edges' cached
    // code as it was (the object is written with it).
    EXPECT_EQ(unknown, -1);
    EXPECT_EQ(mated->gcon, -1);
    EXPECT_EQ(mated->twin->gcon, -1);
    NK_TEDGE* crease = mated;
    EXPECT_EQ(GI_IsCreaseEdge(&crease), 0);  // back-to-back faces: smooth
    EXPECT_EQ(mated->gcon, -1);
    mated->gcon = mated->twin->gcon = 0;  // a stale code: the crease test works it out anew
    EXPECT_EQ(GI_EdgeContinuity(mated, 0), 0);
    EXPECT_EQ(GI_EdgeContinuity(mated, 1), 1);
    EXPECT_EQ(GI_IsCreaseEdge(&crease), 0);
    EXPECT_EQ(mated->gcon, 0);
    EXPECT_EQ(mated->twin->gcon, 0);
    for (void* ob : {(void*)pillow, (void*)lone, (void*)line, (void*)circle, (void*)point})
        nk_free(&ob);
}

TEST_F(NkScene, StraightCurves)
{
    const struct {
        std::vector<double> pts;
        int straight;
    } cases[] = {
        {{0, 0, 0, 1, 0, 0, 2, 0, 0}, 1},
        {{0, 0, 0, 2, 0, 0, 1, 0, 0, 3, 0, 0}, 0},  // doubles back
        {{0, 0, 0, 1, 1e-7, 0, 2, 0, 0}, 1},        // within the 1e-6 floor
        {{0, 0, 0, 1, 1e-3, 0, 2, 0, 0}, 0},
        {{0, 0, 0, 1, 0, 0, 0, 0, 0}, 0},           // closed
    };
    for (const auto& c : cases) {
        void* crv = Polyline(c.pts);
        EXPECT_EQ(GI_IsLinear(crv, 0), c.straight) << c.pts.size() << " " << c.pts[4];
        nk_free(&crv);
    }
}

TEST_F(NkScene, AddLineRefusesShortSegments)
{
    const double a[3] = {0, 0, 0}, b[3] = {0.2, 0, 0}, c[3] = {0.3, 0, 0};
    EXPECT_EQ(GI_AddLine(a, b), -1);  // 0.04 is at most 5 x 0.01
    EXPECT_EQ(SceneCount(), 0);
    EXPECT_EQ(GI_AddLine(a, c), 0);
    ASSERT_EQ(SceneCount(), 1);
    EXPECT_EQ(nk_ob_rec(GetHeaderNkObject(FirstHeader)), NK_CURVE_ID);
}

// A list gives each member its own object and is freed; a shell of one face
// comes in as the face; a whole object can be deleted, a part of one not.
TEST_F(NkScene, AddAndDeleteObjects)
{
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    for (int i = 0; i < 3; i++) {
        const double P[3] = {0, (double)i, 0}, Q[3] = {1, (double)i, 0};
        nk_list_add(list, LineCurve(3, P, Q, 0, 1), 1);
    }
    void* ob = list;
    EXPECT_EQ(GI_AddObjectAndUpdate(&ob, nullptr), 0);
    EXPECT_EQ(ob, nullptr);
    EXPECT_EQ(SceneCount(), 3);

    NK_SHELL* one = nk_faces_to_sh(SquareFace());
    EXPECT_EQ(GI_AddObject(one), 0);
    ASSERT_EQ(SceneCount(), 4);
    void* face = GetHeaderNkObject(FirstHeader);
    EXPECT_EQ(nk_ob_rec(face), NK_FACE_ID);
    EXPECT_EQ(((NK_FACE*)face)->owner, nullptr);

    ASSERT_EQ(GI_AddObject(Pillow()), 0);
    NK_SHELL* pillow = (NK_SHELL*)GetHeaderNkObject(FirstHeader);
    void* part = pillow->face0;
    EXPECT_EQ(GI_DeleteObject(&part), -1);
    EXPECT_EQ(part, nullptr);  // the reference is cleared all the same
    EXPECT_EQ(SceneCount(), 5);

    // Mode 0 keeps the inputs without a question, mode 1 deletes them.
    void* inputs[2] = {pillow, face};
    const int mode = GI_SetDeleteInputMode(0);
    EXPECT_EQ(GI_DeleteInputObjects(2, inputs), 0);
    EXPECT_EQ(SceneCount(), 5);
    GI_SetDeleteInputMode(1);
    EXPECT_EQ(GI_DeleteInputObjects(2, inputs), 0);
    EXPECT_EQ(SceneCount(), 3);
    EXPECT_EQ(inputs[0], nullptr);
    EXPECT_EQ(GI_DeleteInputObjects(0, inputs), -1);
    GI_SetDeleteInputMode(mode);
}

TEST_F(NkScene, HighlightAndTheBracketClearingIt)
{
    ASSERT_EQ(GI_AddObject(Pillow()), 0);
    void* sh = GetHeaderNkObject(FirstHeader);
    EXPECT_EQ(GI_HighlightObject(nullptr), -1);
    EXPECT_EQ(GI_HighlightObject(sh), 0);
    EXPECT_NE(Root(FirstHeader)->highlight, 0);
    EXPECT_NE(Root(FirstHeader)->child->highlight, 0);
    GI_BeginCommand();
    GI_EndCommand();
    EXPECT_EQ(Root(FirstHeader)->highlight, 0);
    EXPECT_EQ(Root(FirstHeader)->child->highlight, 0);
}

TEST_F(NkScene, CheckPrintsTheTreeDownToTheFault)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_TRUE(box);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_CheckObject(box), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    NK_FACE* third = box->face0->next->next;
    third->bnd0->btype = 5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_CheckObject(box), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string shell_line = std::string("\nERROR IN NK_SHELL DATA: ") +
                                   nk_msg(NK_SHELL_ID, nk_check(box)) + "\n";
    EXPECT_EQ(out, shell_line + "  Face 2: " + nk_msg(NK_FACE_ID, 2) + "\n" + "    Boundary 0: " +
                       nk_msg(NK_BOUNDARY_ID, nk_check(third->bnd0)) + "\n");

    // Deep nesting keeps 40 blanks.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_DumpCheck(third, 100, "Face", 2), 1);
    const std::string deep = testing::internal::GetCapturedStdout();
    EXPECT_EQ(deep.substr(0, 47), std::string(40, ' ') + "Face 2:");
    EXPECT_NE(deep.find("\n" + std::string(40, ' ') + "Boundary 0: "), std::string::npos) << deep;
    void* ob = box;
    nk_free(&ob);
}

// Explode replaces a box by its six faces, and undo brings the box back; a
// face is no container; a curve splits at its kink first.
TEST_F(NkScene, ExplodeShellAndKinkedCurve)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    BeginCommandRecord();
    ASSERT_EQ(GI_AddObject(nk_sh_box_solid(P, S)), 0);
    EndCommandRecord();
    Header* box = FirstHeader;
    BeginCommandRecord();
    EXPECT_EQ(GI_ExplodeObject(GetHeaderNkObject(box)), 1);
    EndCommandRecord();
    EXPECT_EQ(SceneCount(), 6);
    for (Header* h = FirstHeader; h; h = h->next)
        EXPECT_EQ(nk_ob_rec(GetHeaderNkObject(h)), NK_FACE_ID);
    EXPECT_EQ(GI_ExplodeObject(GetHeaderNkObject(FirstHeader)), 0);
    ASSERT_EQ(Undo(), 1);
    ASSERT_EQ(SceneCount(), 1);
    EXPECT_EQ(FirstHeader, box);

    BeginCommandRecord();
    ASSERT_EQ(GI_AddObject(Polyline({0, 0, 0, 1, 0, 0, 1, 1, 0})), 0);
    EndCommandRecord();
    BeginCommandRecord();
    EXPECT_EQ(GI_ExplodeObject(GetHeaderNkObject(FirstHeader)), 1);
    EndCommandRecord();
    ASSERT_EQ(SceneCount(), 3);  // the box and the two straight pieces
    NK_CURVE* piece = (NK_CURVE*)GetHeaderNkObject(FirstHeader);
    EXPECT_EQ(piece->nbs, 1);
    EXPECT_EQ(GI_IsLinear(piece, 0), 1);
}

TEST_F(NkScene, PrintAndTestFilter)
{
    NK_FACE* face = SquareFace();
    const std::string name = Printed([](void* f) { GI_PrintObjectAmount(f, 0); }, face);
    EXPECT_EQ(name, "NKLib object name: \"NK_FACE\"\n\n");
    NkPrinted().clear();
    const std::string all = Printed([](void* f) { GI_PrintObjectAmount(f, 2); }, face);
    EXPECT_EQ(all.rfind("CLASS: NK_FACE  (", 0), 0u) << all;
    EXPECT_NE(all.find("->flipnorm 0\n"), std::string::npos) << all;
    EXPECT_EQ(NkPrinted(), "");  // the print-out went to the console only
    // The kernel's own print output is back in place.
    nk_print(face, 0);
    EXPECT_NE(NkPrinted(), "");

    const double P[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    EXPECT_EQ(Printed([](void* b) { GI_TestFilterObject(b); }, box), "");
    void* ob = box;
    nk_free(&ob);
    ob = face;
    nk_free(&ob);
}

}  // namespace gi_scene_test

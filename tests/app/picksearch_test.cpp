// The searches of the drawn kernel objects: the curve or face nearest the
// cursor, the hit list of the object input and its expansion into the
// kernel objects a click may mean, and picking through GetObj.
#include "app/displaynode.h"
#include "nkpick_fixture.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace picksearch_test {


TEST_F(PickSearch, NearestCurveTiesToTheSceneOrderAndSkipsTheGivenNode)
{
    Header* older = Add(LineSpline(-1, 1));
    Header* newer = Add(LineSpline(-1, 1));  // drawn on the same pixels
    const ScreenSegment seg = FindDlist(Root(newer)->dlists, vp)->lines[0];
    ASSERT_EQ(seg.y0, seg.y1);
    const double at[2] = {100, seg.y0 + 5.0}, beyond[2] = {100, seg.y0 + 5.01};

    EXPECT_EQ(FindSnapCandidates(at, 5, vp, nullptr), Root(newer));  // exactly at the tolerance
    EXPECT_EQ(FindSnapCandidates(at, 5, vp, Root(newer)), Root(older));
    EXPECT_EQ(FindSnapCandidates(beyond, 5, vp, nullptr), nullptr);

    const int off = CreateLayer("Off");
    ((LayerRecord*)GetListItem(&Layers, off))->visible = 0;
    newer->layer = off;
    EXPECT_EQ(FindSnapCandidates(at, 5, vp, nullptr), Root(older));
    older->layer = off;
    EXPECT_EQ(FindSnapCandidates(at, 5, vp, nullptr), nullptr);
}

TEST_F(PickSearch, FaceNearTheCursorThroughItsEdgesNotThroughFreeCurves)
{
    Header* pillow = Add(Pillow());
    const PillowParts p = Parts((NK_SHELL*)GetHeaderNkObject(pillow));
    Add(Segment(0, -0.1, 1, -0.1));  // a free curve just below the face
    double s[2];
    Screen(0.5, -0.07, s);  // nearer the free curve than the face's edge

    DisplayNode* face = FindFaceNearPoint(s, 5, vp, nullptr);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->nkobp, p.a);
    // The curve search takes the free curve.
    DisplayNode* curve = FindSnapCandidates(s, 5, vp, nullptr);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->parent, nullptr);

    Screen(0.5, -0.6, s, 0, 0);
    EXPECT_EQ(FindFaceNearPoint(s, 5, vp, nullptr), nullptr);
    Screen(0.5, -0.12, s);  // only the free curve within 1 pixel
    EXPECT_EQ(FindFaceNearPoint(s, 1, vp, nullptr), nullptr);
}

TEST_F(PickSearch, HitsCarryTheCurvePointUnderTheCursor)
{
    Header* h = Add(CubicSpline(3));
    NK_CURVE* curve = (NK_CURVE*)GetHeaderNkObject(h);
    double on[3], s[2];
    ASSERT_GE(nk_eval1_0(0.3, curve, on), 0);
    Screen(on[0], on[1], s, 0, 2.5);

    PickHit* hits = nullptr;
    int count = -1;
    FindPickHits(s, 10, vp, &hits, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(hits[0].object, curve);
    EXPECT_GT(hits[0].distance, 0.5);
    EXPECT_LT(hits[0].distance, 3.0);
    // The point lies on the curve, under the drawn segment nearest the cursor.
    double t = 0, back[3], ps[2];
    ASSERT_GE(nk_crv_pt_param(curve, hits[0].point, 0, &t), 0);
    ASSERT_GE(nk_eval1_0(t, curve, back), 0);
    EXPECT_LT(PointDistance(back, hits[0].point), 1e-9);
    ASSERT_TRUE(ProjectWorldPoint(hits[0].point, ps, vp));
    EXPECT_NEAR(PointDistance2D(ps, s), hits[0].distance, 1.0);
    free(hits);

    // Display lists that no longer match the spans give no hit.
    Dlist* dl = FindDlist(Root(h)->dlists, vp);
    for (int i = 0; i < dl->numlines; i++) dl->lines[i].x0++, dl->lines[i].x1++;
    testing::internal::CaptureStdout();
    FindPickHits(s, 10, vp, &hits, &count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Couldn't find a dline that was supposed to be there.\n");
    EXPECT_EQ(count, 0);
    free(hits);
}

TEST_F(PickSearch, AClickOnASharedEdgeMeansWhatTheRequestAccepts)
{
    Header* pillow = Add(Pillow());
    const PillowParts p = Parts((NK_SHELL*)GetHeaderNkObject(pillow));
    double s[2];
    Screen(0.5, 0, s, 0, -3);

    struct Case {
        int kind, level, keep;
        std::set<void*> expected;
    };
    const Case cases[] = {
        {0, 0, 0, {p.shell}},
        {16, 0, 0, {p.shell}},
        {8, 0, 0, {p.a, p.b}},
        {4, 0, 0, {p.a->bnd0, p.b->bnd0}},
        {0, 2, 0, {p.ta, p.tb}},
        {0, 4, 0, {p.a, p.b}},
        {1, 0, 0, {p.curve}},
        {2, 1, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Candidates(s, c.kind, c.level, c.keep), c.expected)
            << c.kind << " " << c.level;

    // A highlighted face is offered again only on request; boundaries are
    // offered whatever their highlight.
    HighlightNkObject(p.a, 1);
    EXPECT_EQ(Candidates(s, 8, 0, 0), std::set<void*>{p.b});
    EXPECT_EQ(Candidates(s, 8, 0, 1), (std::set<void*>{p.a, p.b}));
    EXPECT_EQ(Candidates(s, 4, 0, 0), (std::set<void*>{p.a->bnd0, p.b->bnd0}));
    HighlightNkObject(p.a, 0);

    // Only curves and faces are expected under a hit.
    const PickHit odd = {p.shell, {0, 0, 0}, 1};
    List list;
    InitList(&list, sizeof(ObjectCandidate), 10);
    testing::internal::CaptureStdout();
    ExpandPickHit(&list, &odd, 0, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error - was expecting to find a curve here.\n");
    EXPECT_EQ(list.count, 0);

    // A curve whose node hangs under another curve where a trimmed edge
    // belongs: the expansion stops with the warning and adds nothing.
    NK_CURVE* curve = Segment(0, 0, 1, 0);
    NK_CURVE* wrong = Segment(0, 1, 1, 1);
    DisplayNode parent = {}, node = {};
    parent.nkobp = wrong;
    node.nkobp = curve;
    node.parent = &parent;
    curve->id = &node;
    const PickHit on_curve = {curve, {0, 0, 0}, 1};
    testing::internal::CaptureStdout();
    ExpandPickHit(&list, &on_curve, 0, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning - thought it was a tedge.\n");
    EXPECT_EQ(list.count, 0);
    curve->id = nullptr;
    for (void* ob : {(void*)curve, (void*)wrong}) nk_free(&ob);
    FreeList(&list);
}

TEST_F(PickSearch, AcceptedKindsLevelsAndHighlights)
{
    Header* h = Add(Segment(0, 0, 1, 0));
    void* curve = GetHeaderNkObject(h);
    struct Case {
        int kind, level, keep, highlight, accepted;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1}, {1, 1, 0, 0, 1}, {2, 0, 0, 0, 0},
        {1, 4, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Root(h)->highlight = c.highlight;
        EXPECT_EQ(AcceptsPickKind(curve, c.kind, 0, c.level, c.keep), c.accepted)
            << c.kind << c.level << c.keep << c.highlight;
    }
    Root(h)->highlight = 0;
    EXPECT_EQ(AcceptsPickKind(nullptr, 0, 0, 0, 0), 0);
}

namespace {

struct ClickAt {
    HWND hwnd;
    int x, y;
};
void ClickStep(void* ctx)
{
    const ClickAt* c = (const ClickAt*)ctx;
    ZkAutoClick(c->hwnd, c->x, c->y, ZK_LEFT, 0);
}

}  // namespace

TEST_F(PickSearch, GetObjTakesOneObjectAtOnceAndAsksAmongSeveral)
{
    Header* pillow = Add(Pillow());
    const PillowParts p = Parts((NK_SHELL*)GetHeaderNkObject(pillow));
    double s[2];
    Screen(0.5, 0, s, 0, -3);
    FlipScreenPoint(vp, s);  // window rows
    ClickAt click = {vp->hwnd, (int)s[0], (int)s[1]};

    // kind 0: the shell at once, highlighted.
    GETOBJ go;
    InitGetObj(&go);
    ZkAutoQueueStep(ClickStep, &click);
    ASSERT_EQ(GetObj(&go), GP_POINT);
    EXPECT_EQ(go.object, p.shell);
    EXPECT_NE(Root(pillow)->highlight, 0);
    EXPECT_NEAR(go.point[1], 0, 1e-9);  // on the edge under the click
    ClearAllHighlights();

    // Faces: both tie; "Next" then OK takes the second, which stays
    // highlighted, the first does not.
    go.kind = 8;
    for (const char* a : {"Next", "OK"}) ZkAutoAnswer("dialog", a);
    ZkAutoQueueStep(ClickStep, &click);
    ASSERT_EQ(GetObj(&go), GP_POINT);
    ASSERT_TRUE(go.object == p.a || go.object == p.b);
    void* other = go.object == p.a ? p.b : p.a;
    EXPECT_NE(GetNkObjectNode(go.object)->highlight, 0);
    EXPECT_EQ(GetNkObjectNode(other)->highlight, 0);
    ClearAllHighlights();

    // Esc in the dialog cancels the pick and takes back the highlight.
    ZkAutoQueueStep(ClickStep, &click);
    ZkAutoQueueStep([](void*) { ZkAutoKey(VK_ESCAPE, 0); }, nullptr);
    EXPECT_EQ(GetObj(&go), GP_CANCEL);
    EXPECT_EQ(GetNkObjectNode(p.a)->highlight, 0);
    EXPECT_EQ(GetNkObjectNode(p.b)->highlight, 0);

    // The typed level "edge" leaves the two trimmed edges; the chosen one
    // keeps its highlight but not the marks shown while choosing.
    go.kind = 0;
    QueueCommandText("edge");
    ZkAutoAnswer("dialog", "OK");
    ZkAutoQueueStep(ClickStep, &click);
    ASSERT_EQ(GetObj(&go), GP_POINT);
    EXPECT_TRUE(go.object == p.ta || go.object == p.tb);
    EXPECT_NE(GetNkObjectNode(go.object)->highlight, 0);
    EXPECT_EQ(GetNkObjectNode(go.object)->direction_shown, 0);
    EXPECT_EQ(go.level, 0);
    ClearAllHighlights();
}

namespace {

// What the choice dialog showed: its caption and its two texts before and
// after "Next", and the last candidate's (two "Prev" back, two "Next" on);
// then OK.
struct ChoiceSeen {
    std::string caption, first, count, second, last;
};
void ReadChoiceDialog(void* ctx)
{
    ChoiceSeen* seen = (ChoiceSeen*)ctx;
    HWND dlg = GetActiveWindow();
    char text[128];
    GetWindowText(dlg, text, sizeof text);
    seen->caption = text;
    GetDlgItemText(dlg, 103, text, sizeof text);
    seen->first = text;
    SendMessage(dlg, WM_COMMAND, 102, 0);
    GetDlgItemText(dlg, 103, text, sizeof text);
    seen->second = text;
    GetDlgItemText(dlg, 104, text, sizeof text);
    seen->count = text;
    SendMessage(dlg, WM_COMMAND, 101, 0);
    SendMessage(dlg, WM_COMMAND, 101, 0);
    GetDlgItemText(dlg, 103, text, sizeof text);
    seen->last = text;
    SendMessage(dlg, WM_COMMAND, 102, 0);
    SendMessage(dlg, WM_COMMAND, 102, 0);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
}

}  // namespace

TEST_F(PickSearch, ChooseObjectDialogNamesEachCandidateAndHighlightsIt)
{
    Header* pillow = Add(Pillow());
    const PillowParts p = Parts((NK_SHELL*)GetHeaderNkObject(pillow));
    void* objects[3] = {p.curve, p.ta, p.a};
    for (int wide : {0, 1}) {
        ZkAutoSetScreenSize(wide ? 800 : 640, 600);
        ChoiceSeen seen;
        ZkAutoQueueStep(ReadChoiceDialog, &seen);
        EXPECT_EQ(ChooseObjectDialog(objects, 3), 1);
        EXPECT_EQ(seen.caption,
                  wide ? "Choose between multiple objects" : "Choose specific object");
        // Each named by its class, its kind, its object's layer and where it lies.
        EXPECT_EQ(seen.first, std::string("Current Object: ") + nk_class_name(NK_CURVE_ID) +
                                  " (curve) on Default from 0,0,0 to 1,0,0");
        EXPECT_EQ(seen.second, std::string("Current Object: ") + nk_class_name(NK_TEDGE_ID) +
                                   " (edge) on Default from 0,0,0 to 1,0,0");
        EXPECT_EQ(seen.last.rfind(std::string("Current Object: ") + nk_class_name(NK_FACE_ID) +
                                      " (face) on Default at ", 0), 0u) << seen.last;
        EXPECT_EQ(seen.count, "#2 of 3");
        // The chosen edge stays highlighted, without the marks it showed.
        EXPECT_NE(GetNkObjectNode(p.ta)->highlight, 0);
        EXPECT_EQ(GetNkObjectNode(p.ta)->direction_shown, 0);
        EXPECT_EQ(GetNkObjectNode(p.a)->highlight, 0);
        ClearAllHighlights();
    }
}

TEST_F(PickSearch, ChooseObjectDialogRefusesAnEmptyList)
{
    void* one = nullptr;
    EXPECT_EQ(ChooseObjectDialog(nullptr, 2), -1);
    EXPECT_EQ(ChooseObjectDialog(&one, 0), -1);
}

TEST_F(PickSearch, GetObjectsRefusesTheSameObjectTwice)
{
    void* low = GetHeaderNkObject(Add(Segment(-1, 0, 1, 0)));
    void* high = GetHeaderNkObject(Add(Segment(-1, 1, 1, 1)));
    double a[2], b[2];
    Screen(0, 0, a, 0, 2);
    Screen(0, 1, b, 0, 2);
    FlipScreenPoint(vp, a);
    FlipScreenPoint(vp, b);
    ClickAt on_low = {vp->hwnd, (int)a[0], (int)a[1]}, on_high = {vp->hwnd, (int)b[0], (int)b[1]};
    for (ClickAt* c : {&on_low, &on_low, &on_high}) ZkAutoQueueStep(ClickStep, c);

    void* objects[2] = {};
    double points[6] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.flags = GOF_NO_HIGHLIGHT;  // a picked curve can be picked again
    go.objects = objects;
    go.points = points;
    go.min = 1;
    go.max = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetObjects(&go), GP_POINT);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Duplicate object selected.Choose"), std::string::npos) << out;
    EXPECT_EQ(go.count, 2);
    EXPECT_EQ(objects[0], low);
    EXPECT_EQ(objects[1], high);
    EXPECT_NEAR(points[4], 1, 1e-9);  // the second pick lies on the upper curve
}

}  // namespace picksearch_test

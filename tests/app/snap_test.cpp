// Snaps to projected points and curve ends, and the click selection, on a
// top view where world (x, y) shows at back-buffer pixel (200 + 4x, 150 + 4y).
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "display/vpfixture.h"
#include "kernel/nk.h"
#include "app/mesh.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/near3.h"

namespace snap_test {

using zktest::ExpectNear3;

namespace {

struct SnapScene : ViewportTest {
    Viewport* vp = nullptr;
    int saved_class = -1;

    void SetUp() override
    {
        ViewportTest::SetUp();
        static bool started = false;
        if (!started) {
            nk_init();
            started = true;
        }
        FreeAllHeaders();
        FreeClassTable();
        ASSERT_TRUE(CreateClassTable());
        InitLayers();
        CreateLayer("Default");
        vp = MakeViewport(400, 300);
        ASSERT_NE(vp, nullptr);
        SetActiveViewport(vp);
        vp->xoff = 200;
        vp->yoff = 150;
        vp->scale = 4;
        vp->invscale = 0.25;
        saved_class = NkObjectClassIndex;
    }
    void TearDown() override
    {
        for (Header* h = FirstHeader; h;) {
            Header* next = h->next;
            UnlinkHeader(h);
            h = next;
        }
        NkObjectClassIndex = saved_class;
        FreeClassTable();
        FreeLayers();
        ViewportTest::TearDown();
    }
    static NK_CURVE* Line(double x0, double y0, double x1, double y1)
    {
        const double a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
        return nk_crv_line(a, b, 3);
    }
};

}  // namespace

TEST_F(SnapScene, NearestSnapPointToleranceTiesAndPortEdge)
{
    const double points[] = {
        3, 0, 0,     // (212, 150): 5 pixels right of the screen point
        0, 0, 0,     // (200, 150)
        -1, 0, 0,    // (196, 150): 3 pixels left, as near as the next
        0.5, 0, 0,   // (202, 150)
        -49.5, 0, 0, // (2, 150): its 8 x 8 box leaves the port
    };
    const double at[2] = {199, 150}, far_right[2] = {207, 150}, edge[2] = {2, 150};
    double d = -1;
    EXPECT_EQ(NearestSnapPoint(at, 5, vp, points, 5, &d), 1);
    EXPECT_DOUBLE_EQ(d, 1);
    EXPECT_EQ(NearestSnapPoint(far_right, 5, vp, points, 1, &d), 0);  // exactly at 5
    EXPECT_DOUBLE_EQ(d, 5);
    EXPECT_EQ(NearestSnapPoint(far_right, 4.9, vp, points, 1, nullptr), -1);
    const double between[2] = {199, 150};
    // (196, 150) and (202, 150) are both 3 away: the earlier wins.
    EXPECT_EQ(NearestSnapPoint(between, 5, vp, points + 6, 2, &d), 0);
    EXPECT_EQ(NearestSnapPoint(edge, 5, vp, points + 12, 1, nullptr), -1);
}

TEST_F(SnapScene, CurveEndsOfTheDisplayTrees)
{
    // One scene object: a joined curve at its root and an edge curve in a
    // child node; a second object on a hidden layer.
    const int cls = NextClassIndex();
    ASSERT_GE(cls, 0);
    ClassTable[cls] = {};
    NkObjectClassIndex = cls;
    NK_CURVE* a = Line(0, -5, 5, -5);
    NK_CURVE* b = Line(5, -5, 10, -5);
    NK_CURVE* joined = nk_crv_join(&a, &b);
    ASSERT_NE(joined, nullptr);
    ASSERT_EQ(joined->nbs, 2);
    NK_CURVE* edge = Line(0, 5, 10, 5);
    NK_CURVE* hidden_curve = Line(20, 5, 30, 5);
    DisplayNode root{}, child{}, hidden_root{};
    root.nkobp = joined;
    root.child = &child;
    child.parent = &root;
    child.nkobp = edge;
    hidden_root.nkobp = hidden_curve;
    Header h1{}, h2{};
    h1.class_index = h2.class_index = (int16_t)cls;
    h1.display = &root;
    h2.display = &hidden_root;
    ((LayerRecord*)GetListItem(&Layers, CreateLayer("Off")))->visible = 0;
    h2.layer = 1;
    HookupHeader(&h2);
    HookupHeader(&h1);

    double p[3];
    void* ob = nullptr;
    const double q1[3] = {10.1, 5, 0}, q2[3] = {5, -5.2, 0}, q3[3] = {5, 5, 0}, q4[3] = {20, 5, 0};
    ASSERT_EQ(SnapToNearestEnd(q1, 0.3, p, &ob), 1);
    ExpectNear3(p, 10, 5, 0);
    EXPECT_EQ(ob, edge);
    ASSERT_EQ(SnapToNearestEnd(q2, 0.3, p, &ob), 1);
    ExpectNear3(p, 5, -5, 0);  // the joint between the pieces
    EXPECT_EQ(ob, joined);
    EXPECT_EQ(SnapToNearestEnd(q3, 0.3, p, &ob), 0);
    EXPECT_EQ(SnapToNearestEnd(q4, 0.3, p, &ob), 0);  // hidden

    // On the screen: world (10, 5) is pixel (240, 170).
    const double near_end[2] = {241, 171};
    ASSERT_EQ(SnapToEnd(near_end, 5, p, vp, &ob), 1);
    ExpectNear3(p, 10, 5, 0);
    EXPECT_EQ(ob, edge);
    const double nothing[2] = {220, 170};
    EXPECT_EQ(SnapToEnd(nothing, 5, p, vp, &ob), 0);

    // The ends and the middle of a constraint curve with their parameters.
    double dom[2], t = -1;
    ASSERT_EQ(nk_domain(edge, dom), 0);
    const double near_start[2] = {202, 170};
    ASSERT_EQ(SnapOnCurveEnd(edge, near_start, 5, vp, p, &t), 1);
    ExpectNear3(p, 0, 5, 0);
    EXPECT_EQ(t, dom[0]);
    EXPECT_EQ(SnapOnCurveEnd(edge, nothing, 5, vp, p, &t), 0);
    ASSERT_EQ(SnapOnCurveMidpoint(edge, nothing, 5, vp, p, &t), 1);
    ExpectNear3(p, 5, 5, 0);
    EXPECT_EQ(t, (dom[0] + dom[1]) * 0.5);

    UnlinkHeader(&h1);
    UnlinkHeader(&h2);
    void* obs[] = {joined, edge, hidden_curve};
    for (void* o : obs) nk_free(&o);
}

namespace {

// Objects picked at the squared distance value / 10; those with a value
// of -1 show one control point at the world origin instead.
double ClickPoint[3] = {0, 0, 0};
uint8_t ClickPointSelected[1];

int PickSlot(Header* h, Viewport*, const double*, double, double* distance)
{
    if (h->value < 0) return 0;
    *distance = h->value / 10.0;
    return 1;
}
int SelectSlot(Header* h)
{
    h->flags |= HEADER_SELECTED;
    return 1;
}
int DeselectSlot(Header* h)
{
    h->flags &= ~HEADER_SELECTED;
    return 1;
}
int ShownSlot(Header* h)
{
    return h->value == -1;
}
int RectSlot(Header*, Viewport*, double* rect)
{
    rect[0] = 190;
    rect[1] = 140;
    rect[2] = 210;
    rect[3] = 160;
    return 1;
}
int PointsSlot(Header*, double** points, uint8_t** selected, int* count)
{
    *points = ClickPoint;
    *selected = ClickPointSelected;
    *count = 1;
    return 1;
}

}  // namespace

TEST_F(SnapScene, ClickSelectionTakesTheNearestOrAsks)
{
    const int cls = NextClassIndex();
    ASSERT_GE(cls, 0);
    ClassTable[cls] = {};
    ClassTable[cls].pick_nearest = PickSlot;
    ClassTable[cls].select = SelectSlot;
    ClassTable[cls].deselect = DeselectSlot;
    ClassTable[cls].points_shown = ShownSlot;
    ClassTable[cls].screen_rect = RectSlot;
    ClassTable[cls].get_points = PointsSlot;
    Header h[3] = {};
    for (Header& x : h) {
        x.class_index = (int16_t)cls;
        HookupHeader(&x);
    }
    const double click[2] = {201, 150};
    auto reset = [&](int a, int b, int c) {
        h[0].value = a;
        h[1].value = b;
        h[2].value = c;
        for (Header& x : h) x.flags = 0;
    };

    // 2.5 squared pixels apart: the nearer is taken at once.
    reset(40, 65, 1000);
    EXPECT_EQ(ClickSelect(vp, click, 1, 1), 0);
    EXPECT_TRUE(h[0].flags & HEADER_SELECTED);
    EXPECT_FALSE(h[1].flags & HEADER_SELECTED);

    // 1.5 apart: both are offered in the dialog; "Next" steps to the
    // second, which OK keeps.
    reset(40, 55, 1000);
    for (const char* a : {"Next", "OK"}) ZkAutoAnswer("dialog", a);
    EXPECT_EQ(ClickSelect(vp, click, 1, 1), 0);
    EXPECT_FALSE(h[0].flags & HEADER_SELECTED);
    EXPECT_TRUE(h[1].flags & HEADER_SELECTED);
    EXPECT_EQ(CommandDepth, 0);

    // "Prev" on the first candidate wraps to the last.
    reset(40, 55, 50);
    for (const char* a : {"Prev", "OK"}) ZkAutoAnswer("dialog", a);
    EXPECT_EQ(ClickSelect(vp, click, 1, 1), 0);
    EXPECT_TRUE(h[1].flags & HEADER_SELECTED);
    EXPECT_EQ(CountSelectedObjects(), 1);

    // Esc cancels the click and takes back the selection the dialog showed.
    reset(40, 55, 1000);
    ZkAutoQueueStep([](void*) { ZkAutoKey(VK_ESCAPE, 0); }, nullptr);
    EXPECT_EQ(ClickSelect(vp, click, 1, 1), -1);
    EXPECT_EQ(CountSelectedObjects(), 0);

    // Selected candidates drop out before the band is cut; without keep
    // the rest of the selection goes.
    reset(40, 65, 1000);
    h[0].flags = HEADER_SELECTED;
    h[2].value = 900;
    EXPECT_EQ(ClickSelect(vp, click, 1, 1), 0);
    EXPECT_TRUE(h[1].flags & HEADER_SELECTED);
    EXPECT_FALSE(h[2].flags & HEADER_SELECTED);
    reset(900, 40, 2000);
    h[2].flags = HEADER_SELECTED;
    EXPECT_EQ(ClickSelect(vp, click, 0, 1), 0);
    EXPECT_TRUE(h[1].flags & HEADER_SELECTED);
    EXPECT_FALSE(h[2].flags & HEADER_SELECTED);

    // A shown control point under the click: its marker is hit.
    reset(-1, -2, -2);
    ClickPointSelected[0] = 0;
    List list;
    CollectClickCandidates(&list, click, vp);
    ASSERT_EQ(list.count, 1);
    const PickCandidate* c = (const PickCandidate*)list.data;
    EXPECT_EQ(c->header, &h[0]);
    EXPECT_EQ(c->point, 0);
    EXPECT_EQ(c->distance, 0);
    FreeList(&list);
    EXPECT_EQ(ClickSelect(vp, click, 1, 1), 0);
    EXPECT_EQ(ClickPointSelected[0], 1);
    EXPECT_FALSE(h[0].flags & HEADER_SELECTED);

    // With Shift held a click adds the nearest unselected object and keeps
    // the rest; on a selected one it takes that one out.
    auto shift = [](bool down) {
        down ? ZkAutoKeyDown(VK_SHIFT) : ZkAutoKeyUp(VK_SHIFT);
        ZkAutoPump();
    };
    reset(40, 65, 1000);
    h[1].flags = h[2].flags = HEADER_SELECTED;
    shift(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ClickSelect(vp, click, 1, 0), 0);
    EXPECT_EQ(CountSelectedObjects(), 3);
    EXPECT_EQ(ClickSelect(vp, click, 1, 0), 0);
    EXPECT_FALSE(h[0].flags & HEADER_SELECTED);
    EXPECT_EQ(CountSelectedObjects(), 2);
    shift(false);

    // Without Shift a click that does not drag replaces the selection.
    EXPECT_EQ(ClickSelect(vp, click, 0, 0), 0);
    EXPECT_TRUE(h[0].flags & HEADER_SELECTED);
    EXPECT_EQ(CountSelectedObjects(), 1);

    // A click on nothing deselects all and starts a rectangle; Esc ends it.
    reset(-2, -2, -2);
    h[1].flags = HEADER_SELECTED;
    ZkAutoQueueStep([](void*) { ZkAutoKey(VK_ESCAPE, 0); }, nullptr);
    EXPECT_EQ(ClickSelect(vp, click, 0, 0), -1);
    EXPECT_EQ(CountSelectedObjects(), 0);
    testing::internal::GetCapturedStdout();

    for (Header& x : h) UnlinkHeader(&x);
}

namespace {

// Screen rectangles in back-buffer rows: value 1 (100, 100)-(120, 120),
// value 2 (100, 100)-(140, 140), whose own crossing test always answers
// yes, value 3 (100, 100)-(131, 120).
int BoxSlot(Header* h, Viewport*, double* rect)
{
    const double right[] = {0, 120, 140, 131}, top[] = {0, 120, 140, 120};
    rect[0] = rect[1] = 100;
    rect[2] = right[h->value];
    rect[3] = top[h->value];
    return 1;
}
int CrossSlot(Header* h, Viewport*, const double*, const double*, int* result)
{
    *result = h->value == 2;
    return 1;
}

struct Click {
    HWND hwnd;
    int x, y;
};
void ClickNow(void* ctx)
{
    const Click* c = static_cast<const Click*>(ctx);
    ZkAutoMouseMove(c->hwnd, c->x, c->y, 0);
    ZkAutoClick(c->hwnd, c->x, c->y, ZK_LEFT, 0);
}

}  // namespace

TEST_F(SnapScene, RectangleSelectionWindowCrossingAndShift)
{
    const int cls = NextClassIndex();
    ASSERT_GE(cls, 0);
    ClassTable[cls] = {};
    ClassTable[cls].select = SelectSlot;
    ClassTable[cls].deselect = DeselectSlot;
    ClassTable[cls].screen_rect = BoxSlot;
    ClassTable[cls].select_rect = CrossSlot;
    Header h[3] = {};
    for (int i = 0; i < 3; i++) {
        h[i].class_index = (int16_t)cls;
        h[i].value = i + 1;
        HookupHeader(&h[i]);
    }
    // Window rows are flipped about row 150: back-buffer rows 90 .. 130 are
    // window rows 170 .. 210.
    const double corner[2] = {90, 210};
    Click other = {vp->hwnd, 130, 170};
    auto run = [&](int keep, int mode) {
        ZkAutoQueueStep(ClickNow, &other);
        return SelectInRect(vp, corner, keep, mode);
    };

    ASSERT_EQ(run(0, 0), 0);
    EXPECT_TRUE(h[0].flags & HEADER_SELECTED);
    EXPECT_FALSE(h[1].flags & HEADER_SELECTED);
    EXPECT_FALSE(h[2].flags & HEADER_SELECTED);  // one pixel outside

    ASSERT_EQ(run(0, 1), 0);
    EXPECT_TRUE(h[0].flags & HEADER_SELECTED);
    EXPECT_TRUE(h[1].flags & HEADER_SELECTED);  // its crossing test says yes
    EXPECT_FALSE(h[2].flags & HEADER_SELECTED);

    // Shift with a rectangle: a mix is left alone, all selected are cleared.
    const double c0[2] = {90, 170}, c1[2] = {130, 210};
    h[1].flags = 0;
    EXPECT_EQ(DeselectRectIfAllSelected(vp, c0, c1, 1), 0);
    EXPECT_TRUE(h[0].flags & HEADER_SELECTED);
    h[1].flags = HEADER_SELECTED;
    EXPECT_EQ(DeselectRectIfAllSelected(vp, c0, c1, 1), 1);
    EXPECT_EQ(CountSelectedObjects(), 0);

    for (Header& x : h) UnlinkHeader(&x);
}

TEST_F(SnapScene, SelectionPromptAsksUntilEnterFindsASelection)
{
    ASSERT_TRUE(InitCommandBuffers());
    const int cls = NextClassIndex();
    ASSERT_GE(cls, 0);
    ClassTable[cls] = {};
    ClassTable[cls].select = SelectSlot;
    ClassTable[cls].deselect = DeselectSlot;
    Header h[2] = {};
    for (Header& x : h) {
        x.class_index = (int16_t)cls;
        HookupHeader(&x);
    }
    for (const char* line : {"", "ALL", ""}) QueueCommandText(line);  // "" is Enter
    testing::internal::CaptureStdout();
    const int r = SelectObjectsPrompt(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, 0);
    EXPECT_NE(out.find("Pick some objects and press enter.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("You haven't selected anything yet. Press Enter after picking "
                       "something.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(CountSelectedObjects(), 2);
    // What the prompt picked is released when the command ends.
    EXPECT_EQ(DeselectAfterCommand, 1);
    ReleasePromptSelection();
    EXPECT_EQ(CountSelectedObjects(), 0);
    EXPECT_EQ(DeselectAfterCommand, 0);

    QueueCommandText("!");
    testing::internal::CaptureStdout();
    EXPECT_EQ(SelectObjectsPrompt(1), -1);
    testing::internal::GetCapturedStdout();

    for (Header& x : h) UnlinkHeader(&x);
    FreeCommandBuffers();
}

TEST_F(SnapScene, ProjectedPointTests)
{
    // World (2, 1) shows at back-buffer (208, 154), window row 146.
    const double p[3] = {2, 1, 0};
    double d = -1;
    const double click[2] = {211, 146};
    EXPECT_EQ(IsPointNearClick(p, vp, click, 3, &d), 1);  // exactly at the tolerance
    EXPECT_DOUBLE_EQ(d, 9);
    EXPECT_EQ(IsPointNearClick(p, vp, click, 2.9, &d), 0);
    const double outside[3] = {-51, 0, 0};  // left of the port
    const double at_edge[2] = {0, 150};
    EXPECT_EQ(IsPointNearClick(outside, vp, at_edge, 10, &d), 0);

    const double lo[2] = {208, 150}, hi[2] = {210, 154}, past[2] = {207.5, 150};
    EXPECT_EQ(IsPointInScreenRect(vp, p, lo, hi), 1);  // on the corner
    EXPECT_EQ(IsPointInScreenRect(vp, p, lo, past), 0);
    const double screen[2] = {205, 150};
    EXPECT_EQ(IsPointWithinScreenDistance(vp, p, screen, 25), 1);
    EXPECT_EQ(IsPointWithinScreenDistance(vp, p, screen, 24.9), 0);
}

namespace {

// A class record of the given name at the next index.
int RegisterNamedClass(const char* name)
{
    const int index = NextClassIndex();
    if (index < 0) return -1;
    ClassTable[index] = {};
    ClassTable[index].name = strdup(name);
    return index;
}

}  // namespace

TEST_F(SnapScene, PointSnapOverPickedPointsPointObjectsControlPointsAndMeshes)
{
    const int point_class = RegisterNamedClass("Point");
    const int mesh_class = RegisterNamedClass("Mesh");
    NkObjectClassIndex = RegisterNamedClass("nk_object");
    ASSERT_GE(NkObjectClassIndex, 0);
    InitPickedPoints();
    const int off = CreateLayer("Off");
    ((LayerRecord*)GetListItem(&Layers, off))->visible = 0;

    // World (x, y) shows at pixel (200 + 4x, 150 + 4y).
    PointObject near_object = {}, hidden_object = {};
    near_object.h.class_index = hidden_object.h.class_index = (int16_t)point_class;
    const double at_left[3] = {-1, 0, 0}, at_right[3] = {1, 0, 0}, under[3] = {0, 0, 0};
    memcpy(near_object.point, at_left, sizeof at_left);
    memcpy(hidden_object.point, under, sizeof under);
    hidden_object.h.layer = off;
    HookupHeader(&near_object.h);
    HookupHeader(&hidden_object.h);
    AddPickedPoint(at_right);

    const double cursor[2] = {200, 150};
    double p[3];
    // The picked point and the point object are both 4 pixels away: the
    // picked point wins; the hidden object under the cursor counts not.
    ASSERT_EQ(SnapToPoint(cursor, 5, p, vp), 1);
    ExpectNear3(p, 1, 0, 0);
    near_object.point[0] = -0.5;  // now 2 pixels away
    ASSERT_EQ(SnapToPoint(cursor, 5, p, vp), 1);
    ExpectNear3(p, -0.5, 0, 0);

    // A mesh showing its points: a hidden vertex under the cursor is
    // skipped, the next one (1 pixel away) taken; not in points mode, none.
    double mesh_points[6] = {0, 0, 0, 0, 0.25, 0};
    uint8_t mesh_hidden[2] = {1, 0};
    MeshObject mesh = {};
    mesh.h.class_index = (int16_t)mesh_class;
    mesh.points_mode = 1;
    mesh.point_count = 2;
    mesh.points = mesh_points;
    mesh.hidden = mesh_hidden;
    HookupHeader(&mesh.h);
    ASSERT_EQ(SnapToPoint(cursor, 5, p, vp), 1);
    ExpectNear3(p, 0, 0.25, 0);
    mesh.points_mode = 0;
    ASSERT_EQ(SnapToPoint(cursor, 5, p, vp), 1);
    ExpectNear3(p, -0.5, 0, 0);

    // A kernel object's shown control points: a face shows its surface's
    // whole net, a curve the points its node holds.
    double shown[6] = {0.25, 0.25, 0, 5, 5, 0};
    DisplayNode curve_root = {};
    curve_root.nkobp = nullptr;
    curve_root.cv_count = 2;
    curve_root.cv_points = shown;
    Header curve_header = {};
    curve_header.class_index = (int16_t)NkObjectClassIndex;
    curve_header.display = &curve_root;
    HookupHeader(&curve_header);
    ASSERT_EQ(SnapToPoint(cursor, 5, p, vp), 1);
    ExpectNear3(p, 0.25, 0.25, 0);
    curve_root.cv_count = 0;  // shows none
    ASSERT_EQ(SnapToPoint(cursor, 5, p, vp), 1);
    ExpectNear3(p, -0.5, 0, 0);
    DisplayNode face_root = {};
    face_root.nkobp = SquareFace();  // the net (0, 0), (1, 0), (0, 1), (1, 1)
    face_root.cv_count = 4;
    curve_header.display = &face_root;
    const double by_corner[2] = {205, 155};
    ASSERT_EQ(SnapToPoint(by_corner, 5, p, vp), 1);
    ExpectNear3(p, 1, 1, 0);
    nk_free(&face_root.nkobp);

    // Held to a curve: the curve point nearest the snapped point.
    NK_CURVE* line = Line(-10, -1, 10, -1);
    double t = -1;
    ASSERT_EQ(SnapOnCurvePoint(line, cursor, 5, vp, p, &t), 1);
    ExpectNear3(p, -0.5, -1, 0);
    EXPECT_NEAR(t, 9.5, 1e-9);  // the line is parametrised by length
    const double far_away[2] = {390, 20};
    EXPECT_EQ(SnapToPoint(far_away, 5, p, vp), 0);
    EXPECT_EQ(SnapOnCurvePoint(line, far_away, 5, vp, p, &t), 0);

    void* ob = line;
    nk_free(&ob);
    for (Header* h : {&curve_header, &mesh.h, &near_object.h, &hidden_object.h}) UnlinkHeader(h);
    FreeList(&PickedPoints);
}

}  // namespace snap_test

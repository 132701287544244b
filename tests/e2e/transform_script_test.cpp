// Lines, polylines and transforms of the selection typed into the program:
// the console a user sees, and the curves in the scene afterwards.
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "kernel/nk.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace transform_script_test {

namespace {

typedef std::vector<double> Points;  // control points, three doubles each

// The control points of every curve of the scene, newest first.
struct Scene {
    std::vector<Points> curves;  // also points and spotlight centres
    std::vector<char> classes;  // 'c' curve, 'p' point, 's' spotlight
    int undo_records = 0;
    // The points of the one object of the class.
    const Points& Of(char kind) const
    {
        for (size_t i = 0; i < classes.size(); i++)
            if (classes[i] == kind)
                return curves[i];
        static const Points none;
        return none;
    }
};

void LookAtScene(void* ctx)
{
    Scene* s = (Scene*)ctx;
    s->curves.clear();
    s->classes.clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        Points pts;
        if (h->class_index == PointClass) {
            pts.assign(((PointObject*)h)->point, ((PointObject*)h)->point + 3);
        } else if (h->class_index == SpotlightClass) {
            pts.assign(((SpotlightObject*)h)->cone.center, ((SpotlightObject*)h)->cone.center + 3);
        } else {
            // The splines of the curve one after another, each joint once.
            NK_CURVE* crv = (NK_CURVE*)GetHeaderNkObject(h);
            NK_SPLINE* bs = crv->bs0;
            for (int k = 0; k < crv->nbs; k++, bs = bs->next) {
                HR_Nurb n = {};
                ASSERT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &n), 0);
                const int g = n.dim + n.is_rat;
                for (int i = k ? 1 : 0; i < n.cv_count; i++)
                    for (int c = 0; c < 3; c++)
                        pts.push_back(n.cv[i * g + c] / (n.is_rat ? n.cv[i * g + n.dim] : 1.0));
                free(n.cv);
                free(n.knot);
            }
        }
        s->curves.push_back(pts);
        s->classes.push_back(h->class_index == PointClass       ? 'p'
                             : h->class_index == SpotlightClass ? 's'
                                                                : 'c');
    }
    s->undo_records = UndoStack.count;
    // The session ends without the question about saving.
    DocumentModified = 0;
}

// The console text of the last session, notices of services that are not
// available yet included.
std::string LastRawOutput;

std::string Session(const std::string& out)
{
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    return std::regex_replace(out, pending, "");
}

// Types the lines into the program in this process, looks at the scene
// after the last one, and returns the console's text from the first
// command to the look.
std::string Type(const std::vector<const char*>& lines, Scene* scene)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* line : lines)
        ZkAutoTypeLine(line);
    ZkAutoQueueStep(LookAtScene, scene);
    ZkAutoTypeLine("Exit");
    const int rc = zktest::RunWinMainInProcess();
    LastRawOutput = ZkAutoTakeConsoleOutput();
    std::string out = Session(LastRawOutput);
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    const size_t first = out.find("Command: ");
    const size_t exit = out.rfind("Command: Exit");
    return out.substr(first, exit - first + 9);
}

void ExpectPoints(const Points& got, const Points& want, double tol = 1e-12)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_NEAR(got[i], want[i], tol) << "coordinate " << i;
}

TEST(TransformScript, LineAndLineFromMidpoint)
{
    Scene s;
    const std::string out = Type({"Line", "0,0,0", "3,4,0", "Line", "FromMidpoint", "1,1,0",
                                 "4,5,0", "Line", "2,2,2", "2,2,2"},
                                &s);
    EXPECT_EQ(out,
              "Command: Line\n"
              "Beginning point of line (FromMidpoint): 0,0,0\n"
              "End point of line (FromMidpoint): 3,4,0\n"
              "Command: Line\n"
              "Beginning point of line (FromMidpoint): FromMidpoint\n"
              "Beginning point of line: 1,1,0\n"
              "End point of line: 4,5,0\n"
              "Command: Line\n"
              "Beginning point of line (FromMidpoint): 2,2,2\n"
              "End point of line (FromMidpoint): 2,2,2\n"
              "Command: ");
    // The coincident points built nothing.
    ASSERT_EQ(s.curves.size(), 2u);
    ExpectPoints(s.curves[0], {-2, -3, 0, 4, 5, 0});
    ExpectPoints(s.curves[1], {0, 0, 0, 3, 4, 0});
}

TEST(TransformScript, PolylineClosesOnItsFirstPointAndLinesSplitsIt)
{
    Scene s;
    const std::string out = Type({"Polyline", "0,0,0", "4,0,0", "4,0,0.00001", "4,3,0",
                                 "0.00005,0,0", "Lines", "0,0,0", "4,0,0", "4,3,0", "Close"},
                                &s);
    EXPECT_EQ(out,
              "Command: Polyline\n"
              "Choose a point: 0,0,0\n"
              "Choose a point (Undo): 4,0,0\n"
              "Choose a point (Undo): 4,0,0.00001\n"
              "Choose a point (Undo): 4,3,0\n"
              "Choose a point (Close Undo): 0.00005,0,0\n"
              "Command: Lines\n"
              "Choose a point: 0,0,0\n"
              "Choose a point (Undo): 4,0,0\n"
              "Choose a point (Undo): 4,3,0\n"
              "Choose a point (Close Undo): Close\n"
              "Command: ");
    ASSERT_EQ(s.curves.size(), 4u);
    ExpectPoints(s.curves[0], {4, 3, 0, 0, 0, 0});
    ExpectPoints(s.curves[1], {4, 0, 0, 4, 3, 0});
    ExpectPoints(s.curves[2], {0, 0, 0, 4, 0, 0});
    // The repeated point was dropped and the last is exactly the first.
    const Points& poly = s.curves[3];
    ExpectPoints(poly, {0, 0, 0, 4, 0, 0, 4, 3, 0, 0, 0, 0}, 0.0);
    double length = 0;
    for (size_t i = 3; i < poly.size(); i += 3)
        length += std::sqrt(std::pow(poly[i] - poly[i - 3], 2) + std::pow(poly[i + 1] - poly[i - 2], 2) +
                            std::pow(poly[i + 2] - poly[i - 1], 2));
    EXPECT_DOUBLE_EQ(length, 12);
}

TEST(TransformScript, PolylineUndoEnterAndCancel)
{
    Scene s;
    // Undo takes the last point back; Enter after one point builds nothing;
    // a cancel drops the points.
    Type({"Polyline", "0,0,0", "1,0,0", "Undo", "2,0,0", "", "Polyline", "5,5,5", "", "Polyline",
         "0,0,0", "1,1,1", "!"},
        &s);
    ASSERT_EQ(s.curves.size(), 1u);
    ExpectPoints(s.curves[0], {0, 0, 0, 2, 0, 0});
}

TEST(TransformScript, RotateByAngleAndByReferences)
{
    Scene s;
    Type({"Line", "1,0,0", "2,0,0", "All", "Rotate", "0,0,0", "90"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    ExpectPoints(s.curves[0], {0, 1, 0, 0, 2, 0});

    // From 1,0,0 to 0,-1,0 counter-clockwise: 270 degrees.
    Type({"Line", "2,0,0", "3,0,0", "All", "Rotate", "0,0,0", "1,0,0", "0,-1,0"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    ExpectPoints(s.curves[0], {0, -2, 0, 0, -3, 0});
}

TEST(TransformScript, ScaleStretchAndMirror)
{
    Scene s;
    // A typed -2 scales by 2; a typed 0 at the first question asks again.
    const std::string out =
        Type({"Line", "1,0,0", "1,2,0", "All", "Scale", "0,0,0", "0", "-2"}, &s);
    EXPECT_NE(out.find("Scale factor or first reference point (Copy): 0\n"
                       "Scale factor or first reference point (Copy): -2\n"),
              std::string::npos)
        << out;
    ExpectPoints(s.curves.at(0), {2, 0, 0, 2, 4, 0});

    Type({"Line", "3,5,7", "1,1,1", "All", "Stretch", "0,0,0", "2", "1,0,0"}, &s);
    ExpectPoints(s.curves.at(0), {6, 5, 7, 2, 1, 1});

    // Factor 2 along y from the reference distance 2 and the direction 4.
    Type({"Line", "1,1,0", "3,3,0", "All", "Stretch", "0,0,0", "2,0,0", "0,4,0"}, &s);
    ExpectPoints(s.curves.at(0), {1, 2, 0, 3, 6, 0});

    // Mirror keeps the source and adds the mirrored copy.
    Type({"Line", "1,0,0", "2,1,0", "All", "Mirror", "0,0,0", "0,1,0"}, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    ExpectPoints(s.curves[1], {1, 0, 0, 2, 1, 0});
    const Points& m = s.curves[0];
    ASSERT_EQ(m.size(), 6u);
    // The same segment mirrored, in either direction.
    const bool forward = std::fabs(m[0] + 1) < 1e-12;
    ExpectPoints(m, forward ? Points{-1, 0, 0, -2, 1, 0} : Points{-2, 1, 0, -1, 0, 0});
}

TEST(TransformScript, ScaleMessages)
{
    Scene s;
    const std::string out = Type({"Line", "1,0,0", "2,0,0", "All", "Scale", "0,0,0", "1,0,0",
                                 "0.0000001", "0,0,0", "Scale", "0,0,0", "1,0,0", "3,0,0"},
                                &s);
    EXPECT_NE(out.find("Second reference point (Copy): 0.0000001\n"
                       "Invalid scale factor.\n"
                       "Second reference point (Copy): 0,0,0\n"
                       "Invalid Scale Factor.\n"
                       "Command: Scale\n"),
              std::string::npos)
        << out;
    ExpectPoints(s.curves.at(0), {3, 0, 0, 6, 0, 0});
}

TEST(TransformScript, ShearMessagesAndMap)
{
    Scene s;
    const std::string out =
        Type({"Line", "1,0,0", "2,0,3", "All", "Shear", "0,0,0", "1,0,0", "100", "90", "45"}, &s);
    EXPECT_NE(out.find("Command: Shear\n"
                       "Origin point: 0,0,0\n"
                       "First reference point: 1,0,0\n"
                       "Angle to shear (Copy): 100\n"
                       "Only shears of between 0 and 90 degrees are possible.\n"
                       "Angle to shear (Copy): 90\n"
                       "Shear of 90 degrees isn't possible.\n"
                       "Angle to shear (Copy): 45\n"
                       "Command: "),
              std::string::npos)
        << out;
    ExpectPoints(s.curves.at(0), {1, -1, 0, 2, -2, 3});
}

TEST(TransformScript, TwistAndTaperAlongAnAxis)
{
    Scene s;
    Type({"Polyline", "1,0,0", "1,0,5", "1,0,10", "", "All", "Twist", "0,0,0", "0,0,10", "90"}, &s);
    ExpectPoints(s.curves.at(0),
                 {0, 1, 0, 0.7071067811865476, 0.7071067811865475, 5, 1, 0, 10});

    Type({"Polyline", "1,0,0", "1,0,5", "1,0,10", "", "All", "Taper", "0,0,0", "0,0,10", "1", "2"},
        &s);
    ExpectPoints(s.curves.at(0), {1, 0, 0, 1.5, 0, 5, 2, 0, 10});

    // A beginning distance of 0 collapses the end onto the axis.
    Type({"Polyline", "1,0,0", "1,0,5", "1,0,10", "", "All", "Taper", "0,0,0", "0,0,10", "0", "2"},
        &s);
    ExpectPoints(s.curves.at(0), {1, 0, 0, 0.5, 0, 5, 0, 0, 10});
}

TEST(TransformScript, BendOntoACircle)
{
    Scene s;
    // Spine along x of length 4 bent through (2, 2, 0): the circle of radius
    // 2 about (0, 2, 0); the spine point at arc length pi lands on (2, 2, 0).
    Type({"Line", "0.0000001,0,0", "3.14159265358979,0,0", "All", "Bend", "0,0,0", "4,0,0", "2,2,0"},
        &s);
    ExpectPoints(s.curves.at(0), {1e-7, 0, 0, 2, 2, 0}, 1e-6);
}

TEST(TransformScript, CopyThreeTimesUndoOnceAndMoveVertical)
{
    Scene s;
    const std::string out = Type({"Line", "0,0,0", "1,0,0", "All", "Copy", "0,0,0", "0,1,0",
                                 "0,2,0", "0,3,0", ""},
                                &s);
    EXPECT_NE(out.find("Choose base point (Vertical): 0,0,0\n"
                       "Choose offset point: 0,1,0\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(s.curves.size(), 4u);
    ExpectPoints(s.curves[0], {0, 3, 0, 1, 3, 0});
    ExpectPoints(s.curves[3], {0, 0, 0, 1, 0, 0});

    Type({"Line", "0,0,0", "1,0,0", "All", "Copy", "0,0,0", "0,1,0", "0,2,0", "0,3,0", "", "Undo"},
        &s);
    ASSERT_EQ(s.curves.size(), 1u);

    Type({"Line", "0,0,0", "1,0,0", "All", "Move", "Vertical", "0,0,0", "5"}, &s);
    ASSERT_EQ(s.curves.size(), 1u);
    ExpectPoints(s.curves[0], {0, 0, 5, 1, 0, 5});
}

TEST(TransformScript, DeleteAndUndo)
{
    Scene s;
    Type({"Line", "0,0,0", "1,0,0", "Line", "0,1,0", "1,1,0", "All", "Delete"}, &s);
    EXPECT_EQ(s.curves.size(), 0u);
    Type({"Line", "0,0,0", "1,0,0", "All", "Delete", "Undo"}, &s);
    EXPECT_EQ(s.curves.size(), 1u);
    // DeleteAll takes selected and unselected objects in one undo step.
    Type({"DeleteAll", "Line", "0,0,0", "1,0,0", "Line", "0,1,0", "1,1,0", "DeleteAll"}, &s);
    EXPECT_EQ(s.curves.size(), 0u);
    Type({"Line", "0,0,0", "1,0,0", "Line", "0,1,0", "1,1,0", "DeleteAll", "Undo"}, &s);
    EXPECT_EQ(s.curves.size(), 2u);
}

// A curve, a point and a spotlight: a similarity moves all three; an affine
// map and a deformation leave the spotlight alone.
TEST(TransformScript, SpotlightsTakeOnlySimilarities)
{
    Scene s;
    Type({"Spotlight", "0,0,5", "1", "0,0,0", "Point", "3,3,3", "Line", "0,0,0", "4,0,0", "All",
          "Move", "0,0,0", "1,0,0", "Stretch", "0,0,0", "2", "1,0,0",
          "Twist", "0,0,-10", "0,0,10", "90"},
         &s);
    ASSERT_EQ(s.curves.size(), 3u);
    // Stretched to (2, 0, 0)-(10, 0, 0), then turned by 45 degrees at z = 0.
    const double r = std::sqrt(0.5);
    ExpectPoints(s.Of('c'), {2 * r, 2 * r, 0, 10 * r, 10 * r, 0});
    // Stretched to (8, 3, 3), then turned by 0.35 of 90 degrees at z = 3.
    const double a = 31.5 * M_PI / 180;
    ExpectPoints(s.Of('p'),
                 {8 * std::cos(a) - 3 * std::sin(a), 8 * std::sin(a) + 3 * std::cos(a), 3});
    ExpectPoints(s.Of('s'), {1, 0, 5});
}

// Words, "nan" and degenerate answers end the commands without a change.
TEST(TransformScript, BadAnswersChangeNothing)
{
    Scene s;
    const std::string out = Type(
        {"Line", "1,0,0", "2,0,0", "All",
         "Rotate", "0,0,0", "1e400", "nan", "1,0,0", "!",  // no angle, then cancelled
         "Rotate", "0,0,0", "0,0,0",                       // first reference at the centre
         "Mirror", "0,0,0", "0,0,5", "0,0",                // off the plane, then coincident
         "Twist", "0,0,0", "0,0,0",                        // zero axis
         "Bend", "0,0,0", "4,0,0", "2,0,0",                // bend point on the spine
         "Taper", "0,0,0", "0,0,10", "0", "0",             // both distances zero
         "Move", "-1e308,0,0", "1e308,0,0",                // beyond the range of numbers
         "Stretch", "0,0,0", "2", "0,0,0"},                // no direction: done, no change
        &s);
    for (const char* reached : {"Command: Mirror\n", "Command: Twist\n", "Command: Bend\n",
                                "Command: Taper\n", "Command: Move\n", "Command: Stretch\n"})
        EXPECT_NE(out.find(reached), std::string::npos) << reached << out;
    EXPECT_EQ(out.find("Unknown Command"), std::string::npos) << out;
    ASSERT_EQ(s.curves.size(), 1u);
    ExpectPoints(s.curves[0], {1, 0, 0, 2, 0, 0}, 0.0);
    EXPECT_EQ(s.undo_records, 1);
}


Viewport* ViewportTitled(const char* name)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char* title = GetWindowTextCopy(vp->hwnd);
        const bool found = title && strcmp(title, name) == 0;
        free(title);
        if (found)
            return vp;
    }
    return nullptr;
}

Viewport* TopViewport()
{
    return ViewportTitled("Top");
}

// The back-buffer pixel of the Top viewport under a world point, -1 when
// it is not in view.
int TopPixel(const double* P)
{
    Viewport* vp = TopViewport();
    double s[2];
    if (!vp || !ProjectWorldPoint(P, s, vp))
        return -1;
    const int x = (int)std::lround(s[0]), row = (int)std::lround(s[1]);
    if (x < 0 || row < 0 || x >= vp->width || row >= vp->height)
        return -1;
    return vp->rows[row][x];
}

struct PixelLook {
    double at[3];
    int pixel = -2;
    int background = -2;
};

void LookAtPixel(void* ctx)
{
    PixelLook* l = (PixelLook*)ctx;
    l->pixel = TopPixel(l->at);
    l->background = BackgroundIndex;
}

// The segments taken so far are in the back buffer while the input waits
// (every regeneration draws them again); a cancel takes them away.
TEST(TransformMouse, PolylineSoFarIsInTheBackBuffer)
{
    PixelLook waiting, regenerated, cancelled;
    for (PixelLook* l : {&waiting, &regenerated, &cancelled}) {
        l->at[0] = 1.8;
        l->at[1] = 1.3;
    }
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoTypeLine("Polyline");
    ZkAutoTypeLine("0.3,0.3,0");
    ZkAutoTypeLine("3.3,2.3,0");
    ZkAutoQueueStep(LookAtPixel, &waiting);
    ZkAutoTypeLine("zea");
    ZkAutoTypeLine("Top");
    ZkAutoQueueStep(LookAtPixel, &regenerated);
    ZkAutoTypeLine("!");
    ZkAutoQueueStep(LookAtPixel, &cancelled);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    // The point lies on the first segment, away from the grid lines.
    EXPECT_GE(waiting.pixel, 0);
    EXPECT_NE(waiting.pixel, waiting.background);
    EXPECT_NE(regenerated.pixel, regenerated.background);
    EXPECT_EQ(cancelled.pixel, cancelled.background);
}

struct Drag {
    double from[3];
    int pixels;
};

// A left-button drag in the Top viewport from the world point by a number
// of pixels to the right, handled as the click selection does on a
// selected object.
void DragInTop(void* ctx)
{
    const Drag* d = (const Drag*)ctx;
    Viewport* vp = TopViewport();
    double w[2];
    ASSERT_TRUE(vp && ProjectWorldPointToWindow(d->from, w, vp));
    const int x = (int)std::lround(w[0]), y = (int)std::lround(w[1]);
    ZkAutoDrag(vp->hwnd, x, y, x + d->pixels, y, ZK_LEFT, 4, 0);
    const double click[2] = {(double)x, (double)y};
    if (WaitForDragStart(vp, click))
        DragMoveSelected(vp, click);
}

// A drag of a selected object beyond 8 pixels moves the selection along
// the construction plane, in one undo record; 5 pixels move nothing.
TEST(TransformMouse, DragMovesTheSelection)
{
    for (const int pixels : {5, 40}) {
        Scene s;
        Drag drag = {{1.8, 1.3, 0}, pixels};
        zktest::TempDir dir;
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
        for (const char* line : {"Line", "0.3,0.3,0", "3.3,2.3,0", "All"})
            ZkAutoTypeLine(line);
        ZkAutoQueueStep(DragInTop, &drag);
        ZkAutoQueueStep(LookAtScene, &s);
        ZkAutoTypeLine("Exit");
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
        ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        ASSERT_EQ(s.curves.size(), 1u);
        const Points& c = s.curves[0];
        ASSERT_EQ(c.size(), 6u);
        EXPECT_NEAR(c[1], 0.3, 1e-9);
        EXPECT_NEAR(c[4], 2.3, 1e-9);
        EXPECT_NEAR(c[3] - c[0], 3, 1e-9);
        if (pixels == 5) {
            EXPECT_EQ(c[0], 0.3);
            EXPECT_EQ(s.undo_records, 1);
        } else {
            EXPECT_GT(c[0], 0.3 + 1e-3);
            EXPECT_EQ(s.undo_records, 2);
        }
    }
}


TEST(TransformScript, CopyModeRepeatsTheLastQuestion)
{
    Scene s;
    const std::string out =
        Type({"Line", "1,0,0", "2,0,0", "All", "Rotate", "Copy", "0,0,0", "90", "180", ""}, &s);
    EXPECT_NE(out.find("Choose center of rotation (Copy): Copy\n"
                       "Choose center of rotation: 0,0,0\n"
                       "Angle or first reference point: 90\n"
                       "Angle or first reference point: 180\n"
                       "Angle or first reference point: \n"),
              std::string::npos)
        << out;
    ASSERT_EQ(s.curves.size(), 3u);
    ExpectPoints(s.curves[0], {-1, 0, 0, -2, 0, 0});
    ExpectPoints(s.curves[1], {0, 1, 0, 0, 2, 0});
    ExpectPoints(s.curves[2], {1, 0, 0, 2, 0, 0});
}

// A quarter turn about the x axis, typed and by two reference points typed
// in the coordinates of the plane normal to the axis (x axis (0, -1, 0), y
// axis (0, 0, -1)).
TEST(TransformScript, Rotate3DAboutAnAxis)
{
    Scene s;
    Type({"Line", "0,1,0", "5,2,0", "All", "Rotate3D", "0,0,0", "1,0,0", "90"}, &s);
    ExpectPoints(s.curves.at(0), {0, 0, 1, 5, 0, 2});
    Type({"Line", "0,1,0", "5,2,0", "All", "Rotate3D", "0,0,0", "1,0,0", "1,0", "0,1"}, &s);
    ExpectPoints(s.curves.at(0), {0, 0, 1, 5, 0, 2});
}

// Twist by two typed reference points: a quarter turn at the begin point.
TEST(TransformScript, TwistByReferencePoints)
{
    Scene s;
    Type({"Line", "1,0,0", "1,0,10", "All", "Twist", "0,0,0", "0,0,10", "1,0,0", "0,1,0"}, &s);
    ExpectPoints(s.curves.at(0), {0, 1, 0, 1, 0, 10});
}

TEST(TransformScript, BisectorAndVerticalLine)
{
    Scene s;
    Type({"Bisector", "0,0,0", "2,0,0", "0,3,0", "4", "Vline", "BothSides", "1,1,0", "2",
          "Bisector", "0,0,0", "1,0,0", "-1,0,0"},
         &s);
    // The opposite directions of the last Bisector built nothing.
    ASSERT_EQ(s.curves.size(), 2u);
    ExpectPoints(s.curves[0], {1, 1, 2, 1, 1, -2});
    const double r = 4 * std::sqrt(0.5);
    ExpectPoints(s.curves[1], {0, 0, 0, r, r, 0});
}

// The tool curve (the newest curve), swept from A to B, pushes the control points it passes
// over onto its moved position; the points it does not reach stay.
TEST(TransformScript, SculptPushesSweptPoints)
{
    Scene s;
    Type({"Polyline", "0,0,0", "1,2,0", "2,-2,0", "", "All", "Polyline", "-5,3,0", "5,3,0",
          "5,10,0", "", "Sculpt", "0,5,0", "0,1,0"},
         &s);
    ASSERT_EQ(s.curves.size(), 2u);
    // The sculpted copy is the newest object.
    ExpectPoints(s.curves[0], {0, -1, 0, 1, -1, 0, 2, -2, 0}, 1e-9);
    ExpectPoints(s.curves[1], {-5, 3, 0, 5, 3, 0, 5, 10, 0});
}

TEST(TransformScript, SculptNeedsAPlanarCurve)
{
    Scene s;
    // No curve at all, a curve out of its plane, a straight one, then a
    // planar one.
    const std::string out =
        Type({"Sculpt", "Polyline", "0,0,0", "1,0,0", "1,1,0", "1,1,1", "", "All", "Sculpt", "Line",
              "0,0,0", "1,0,0", "Sculpt", "Polyline", "0,0,0", "1,0,0", "1,1,0", "", "Sculpt", "!"},
             &s);
    EXPECT_NE(out.find("Command: Sculpt\n"
                       "Command: Polyline\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Command: Sculpt\n"
                       "Requires a planar curve\n"
                       "Command: Line\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Command: Sculpt\n"
                       "Requires a planar curve\n"
                       "Command: Polyline\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Command: Sculpt\n"
                       "Choose a point: !\n"),
              std::string::npos)
        << out;
}


// With the straight end, the spine beyond the bend-through point goes on
// along the circle's tangent there; the setting outlives the command when
// it ends by a transform, not when it is cancelled.
TEST(TransformScript, BendWithStraightEnd)
{
    Scene s;
    const std::string out =
        Type({"Line", "0.0000001,0,0", "4,0,0", "All", "Bend", "0,0,0", "4,0,0", "StraightEnd",
              "2,2,0", "Bend", "0,0,0", "4,0,0", "NoStraightEnd", "!", "Bend", "0,0,0", "4,0,0",
              "Copy", "!"},
             &s);
    EXPECT_NE(out.find("Point to bend through (Copy StraightEnd): StraightEnd\n"
                       "Point to bend through (Copy NoStraightEnd): 2,2,0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Point to bend through (Copy NoStraightEnd): NoStraightEnd\n"
                       "Point to bend through (Copy StraightEnd): !\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Point to bend through (Copy NoStraightEnd): Copy\n"
                       "Point to bend through (NoStraightEnd): !\n"),
              std::string::npos)
        << out;
    ExpectPoints(s.curves.at(0), {1e-7, 0, 0, 2, 6 - M_PI, 0}, 1e-6);
}


// The tool curve is among the objects that Sculpt replaces, and with undo
// off the replaced ones are freed: the map keeps working on its own copy.
TEST(TransformScript, SculptWithTheToolSelectedAndUndoOff)
{
    Scene s;
    Type({"NumUndo", "0", "Polyline", "0,0,0", "1,2,0", "2,-2,0", "", "Polyline", "-5,3,0",
          "5,3,0", "5,10,0", "", "All", "Sculpt", "0,5,0", "0,1,0"},
         &s);
    ASSERT_EQ(s.curves.size(), 2u);
    EXPECT_EQ(s.undo_records, 0);
}


// A click 3 pixels beside a world point in the Top viewport.
void ClickNearInTop(void* ctx)
{
    const double* P = (const double*)ctx;
    Viewport* vp = TopViewport();
    double w[2];
    ASSERT_TRUE(vp && ProjectWorldPointToWindow(P, w, vp));
    ZkAutoClick(vp->hwnd, (int)std::lround(w[0]) + 3, (int)std::lround(w[1]), ZK_LEFT, 0);
}

// A click within 10 pixels of the first point closes the polyline on it
// exactly; after "noclose" the same click is an ordinary point.
TEST(TransformMouse, ClickOnTheFirstPointClosesThePolyline)
{
    for (const bool no_close : {false, true}) {
        Scene s;
        double first[3] = {0, 0, 0};
        zktest::TempDir dir;
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
        for (const char* line : {"Polyline", "0,0,0", "4,0,0", "4,3,0"})
            ZkAutoTypeLine(line);
        if (no_close)
            ZkAutoTypeLine("noclose");
        ZkAutoQueueStep(ClickNearInTop, first);
        if (no_close)
            ZkAutoTypeLine("");
        ZkAutoQueueStep(LookAtScene, &s);
        ZkAutoTypeLine("Exit");
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
        ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        ASSERT_EQ(s.curves.size(), 1u);
        const Points& c = s.curves[0];
        ASSERT_EQ(c.size(), 12u);
        if (no_close) {
            EXPECT_GT(std::fabs(c[9]), 1e-4);
        } else {
            ExpectPoints(Points(c.begin() + 9, c.end()), {0, 0, 0}, 0.0);
        }
    }
}



struct ViewClick {
    const char* view;
    double at[3];
};

void ClickInView(void* ctx)
{
    const ViewClick* c = (const ViewClick*)ctx;
    Viewport* vp = ViewportTitled(c->view);
    double w[2];
    ASSERT_TRUE(vp && ProjectWorldPointToWindow(c->at, w, vp));
    ZkAutoClick(vp->hwnd, (int)std::lround(w[0]), (int)std::lround(w[1]), ZK_LEFT, 0);
}

struct CplaneLine {
    ViewClick first, second;
    double pair[6];
    AxisFrame frame;
    int result = -1;
};

void AskLineInCplane(void* ctx)
{
    CplaneLine* l = (CplaneLine*)ctx;
    // Each click answers one of the input's two questions.
    ZkAutoQueueStep(ClickInView, &l->first);
    ZkAutoQueueStep(ClickInView, &l->second);
    l->result = GetTwoPointLineInCplane(l->pair, &l->frame, nullptr, nullptr);
    ZkAutoTypeLine("Exit");
}

// The second point stays in the construction plane of the viewport of the
// first pick (Front: y = 0), though it is picked in the Perspective view.
TEST(TransformMouse, LineInTheFirstPicksConstructionPlane)
{
    CplaneLine line;
    line.first = {"Front", {2, 0, 1}};
    line.second = {"Perspective", {3, 0, 2}};
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(AskLineInCplane, &line);
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    ASSERT_EQ(line.result, 1);
    EXPECT_NEAR(line.pair[1], 0, 1e-9);
    EXPECT_NEAR(line.pair[4], 0, 1e-9);
    EXPECT_NEAR(line.pair[3], 3, 0.1);
    EXPECT_NEAR(line.pair[5], 2, 0.1);
}


struct WindowLook {
    double at[3];    // where the moved object shows
    double move[3];  // the cursor's world point, or none (NaN)
    uint32_t before = 0, during = 0;
};

uint32_t WindowPixelsNear(Viewport* vp, const double* P)
{
    double w[2];
    if (!ProjectWorldPointToWindow(P, w, vp))
        return 0;
    ZkSurface* s = ZkAutoCapture(vp->hwnd, FALSE);
    uint32_t sum = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            sum ^= ZkAutoPixel(s, (int)std::lround(w[0]) + dx, (int)std::lround(w[1]) + dy) * (3 * dy + dx + 5);
    ZkAutoFreeSurface(s);
    return sum;
}

void LookAgain(void* ctx)
{
    WindowLook* l = (WindowLook*)ctx;
    l->during = WindowPixelsNear(TopViewport(), l->at);
    DocumentModified = 0;
}

// Looks at the window, moves the mouse to the cursor point, and looks again
// once the move was handled.
void LookThenMoveThenLook(void* ctx)
{
    WindowLook* l = (WindowLook*)ctx;
    Viewport* vp = TopViewport();
    l->before = WindowPixelsNear(vp, l->at);
    double w[2];
    ASSERT_TRUE(ProjectWorldPointToWindow(l->move, w, vp));
    ZkAutoMouseMove(vp->hwnd, (int)std::lround(w[0]), (int)std::lround(w[1]), 0);
    ZkAutoQueueStep(LookAgain, l);
    ZkAutoTypeLine("!");
    ZkAutoTypeLine("Exit");
}

// While Move asks for the offset point, the selected objects are drawn on
// the window where the cursor would put them.
TEST(TransformMouse, MovePreviewShowsTheMovedObjects)
{
    WindowLook look;
    look.at[0] = 1, look.at[1] = 4;
    look.move[1] = 3;
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* line : {"Point", "1,1,0", "All", "Move", "0,0,0"})
        ZkAutoTypeLine(line);
    ZkAutoQueueStep(LookThenMoveThenLook, &look);
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_NE(look.before, look.during);
}


// The same session as a script on the program's standard input.
TEST(TransformScript, LineFromAScript)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string out = Session(zktest::RunProgram("Line\n0,0,0\n3,4,0\n", dir.path, "", &rc));
    EXPECT_EQ(out.rfind("Command: Line\n"
                        "Beginning point of line (FromMidpoint): 0,0,0\n"
                        "End point of line (FromMidpoint): 3,4,0\n"
                        "Command: ",
                        0),
              0u)
        << out;
}


// Types the lines with a click in the Top view at a world point after the
// line "@click"; looks at the scene at the end.
std::string TypeWithClick(const std::vector<const char*>& lines, ViewClick* click, Scene* scene)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* line : lines) {
        if (strcmp(line, "@click") == 0)
            ZkAutoQueueStep(ClickInView, click);
        else
            ZkAutoTypeLine(line);
    }
    ZkAutoQueueStep(LookAtScene, scene);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    LastRawOutput = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    return Session(LastRawOutput);
}

// CLine goes on from the end nearer the pick, along the curve's tangent
// there, by a typed distance; a closed curve is refused.
TEST(TransformMouse, ContinueACurve)
{
    Scene s;
    ViewClick near_end = {"Top", {3.5, 0, 0}}, near_start = {"Top", {0.5, 0, 0}};
    TypeWithClick({"Line", "0,0,0", "4,0,0", "CLine", "@click", "2"}, &near_end, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    ExpectPoints(s.curves[0], {4, 0, 0, 6, 0, 0});
    TypeWithClick({"Line", "0,0,0", "4,0,0", "CLine", "@click", "2"}, &near_start, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    ExpectPoints(s.curves[0], {0, 0, 0, -2, 0, 0});

    ViewClick on_square = {"Top", {2, 0, 0}};
    const std::string out = TypeWithClick(
        {"Polyline", "0,0,0", "4,0,0", "4,4,0", "0,4,0", "Close", "CLine", "@click"}, &on_square, &s);
    EXPECT_NE(out.find("Can't continue from a closed curve.\n"), std::string::npos) << out;
    EXPECT_EQ(s.curves.size(), 1u);
}


// TanLine and PerpLine from a point clicked on a curve: along the tangent,
// centred with BothSides, and across it in the construction plane. (The
// "!" ends a command still waiting when the click found no curve.)
TEST(TransformMouse, TangentAndPerpendicularLines)
{
    Scene s;
    ViewClick on_line = {"Top", {2, 0, 0}}, off_line = {"Top", {2, 3, 0}};
    const std::string out =
        TypeWithClick({"Line", "0,0,0", "4,0,0", "TanLine", "@click", "!"}, &off_line, &s);
    EXPECT_NE(out.find("Didn't find a curve there.\n"
                       "Choose a point on a curve (BothSides): !\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(s.curves.size(), 1u);

    TypeWithClick({"Line", "0,0,0", "4,0,0", "TanLine", "BothSides", "@click", "1", "!"},
                  &on_line, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    const Points& t = s.curves[0];
    ASSERT_EQ(t.size(), 6u);
    EXPECT_NEAR(t[3] - t[0], -2, 1e-9);
    EXPECT_NEAR(t[0], 3, 0.1);
    EXPECT_NEAR(t[1], 0, 1e-9);
    EXPECT_NEAR(t[4], 0, 1e-9);

    TypeWithClick({"Line", "0,0,0", "4,0,0", "PerpLine", "@click", "2", "!"}, &on_line, &s);
    ASSERT_EQ(s.curves.size(), 2u);
    const Points& p = s.curves[0];
    ASSERT_EQ(p.size(), 6u);
    EXPECT_NEAR(p[0], 2, 0.1);
    EXPECT_NEAR(p[1], 0, 1e-9);
    EXPECT_NEAR(p[3], p[0], 1e-9);
    EXPECT_NEAR(p[4], -2, 1e-9);
}

// CurveEdit picks a curve and a point on it, and edits a copy there; the
// engine refuses a curve of degree 1, and nothing is added.
TEST(TransformMouse, CurveEditRefusesALine)
{
    Scene s;
    ViewClick on_line = {"Top", {2, 0, 0}};
    const std::string out = TypeWithClick(
        {"Line", "0,0,0", "4,0,0", "CurveEdit", "@click", "@click"}, &on_line, &s);
    EXPECT_NE(out.find("Command: CurveEdit\n"
                       "Choose a curve to edit: \n"
                       "Choose a point: nk_eval1_1 rc 0 t "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" domain = 0.000000 to 4.000000\n"
                       "Can't edit this curve at that point.. rc = -1\n"
                       "Command: "),
              std::string::npos)
        << out;
    ASSERT_EQ(s.curves.size(), 1u);
    ExpectPoints(s.curves[0], {0, 0, 0, 4, 0, 0}, 0.0);
}

struct CubicEdit {
    ViewClick click;
    Scene scene;
};

// A cubic Bezier curve (0,0,0), (1,2,0), (3,2,0), (4,0,0) put into the
// scene as a file read would, then CurveEdit with two clicks on it (the
// curve, the point) and a typed answer.
void AddCubicAndEditIt(void* ctx)
{
    CubicEdit* e = (CubicEdit*)ctx;
    const double cv[12] = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0};
    NK_SPLINE* bs = nullptr;
    ASSERT_EQ(nk_bs_bezier(3, 0, 4, cv, &bs), 0);
    Header* h = NewNkObject(bs);
    ASSERT_TRUE(h);
    HookupHeader(h);
    RegenObjectDisplayLists(h);
    ZkAutoTypeLine("CurveEdit");
    ZkAutoQueueStep(ClickInView, &e->click);
    ZkAutoQueueStep(ClickInView, &e->click);
    ZkAutoTypeLine("2,3,0");
    ZkAutoQueueStep(LookAtScene, &e->scene);
    ZkAutoTypeLine("Exit");
}

// CurveEdit on a cubic: the typed answer places the curve point picked at
// its middle on (2, 3, 0) in a new curve; the picked curve stays.
TEST(TransformMouse, CurveEditMovesAPointOfACopy)
{
    CubicEdit edit;
    edit.click = {"Top", {2, 1.5, 0}};
    const Scene& s = edit.scene;
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(AddCubicAndEditIt, &edit);
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = Session(ZkAutoTakeConsoleOutput());
    ZkSetProgramFolder(nullptr);
    EXPECT_NE(out.find(" domain = 0.000000 to 1.000000\n"
                       "Choose a point: 2,3,0\n"
                       "Command: "),
              std::string::npos)
        << out;
    ASSERT_EQ(s.curves.size(), 2u);
    ExpectPoints(s.curves[1], {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0}, 0.0);
    const Points& c = s.curves[0];
    ASSERT_EQ(c.size(), 12u);
    // The middle of the edited cubic lies near the typed point.
    EXPECT_NEAR((c[0] + 3 * c[3] + 3 * c[6] + c[9]) / 8, 2, 0.2);
    EXPECT_NEAR((c[1] + 3 * c[4] + 3 * c[7] + c[10]) / 8, 3, 0.2);
}

}  // namespace

}  // namespace transform_script_test

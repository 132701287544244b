// viewnav.cpp: moving a viewport's camera by fixed steps and to fixed
// places: panning, walking, turning and rolling by the rotate step, looking
// square at a frame, the standard views and the placement of the camera and
// target by picked points. Each change pushes the view it leaves.
#include "display/display.h"

#include <cmath>

static const double kPi = 3.14159265358979323846;
static const double kTwoPi = 2.0 * kPi;

enum { KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40 };

static void MapThroughFrameMap(const double* in, double* out, void* data)
{
    ApplyFrameMap(in, out, static_cast<const FrameMap*>(data));
}

// A point function can't map directions, so the axes are taken as differences of mapped points.
// For a quarter turn about world z, origin (1,0,0) and x (1,0,0) give points (0,1,0) and (0,2,0),
// so the new x is (0,1,0). The frame is written only after all three calls.
void TransformFrame(AxisFrame* frame, PointFunction f, void* data, int swap)
{
    double o[3], tx[3], ty[3];
    AddVectors(frame->origin, frame->x, tx);
    AddVectors(frame->origin, frame->y, ty);
    double O[3], X[3], Y[3];
    f(frame->origin, O, data);
    f(tx, X, data);
    f(ty, Y, data);
    for (int i = 0; i < 3; i++)
        o[i] = O[i];
    SubtractPoints(O, X, X);
    SubtractPoints(O, Y, Y);
    NormalizeVector(X);
    NormalizeVector(Y);
    for (int i = 0; i < 3; i++) {
        frame->origin[i] = o[i];
        frame->x[i] = swap ? Y[i] : X[i];
        frame->y[i] = swap ? X[i] : Y[i];
    }
}

// The distance of one pan or walk step.
static double PanStep(const Viewport* vp)
{
    if (PanMode == 1)
        return PanDistance;
    // In perspective the half-extent at the target is the distance times the tangent: 100 * 0.12 *
    // 0.25 = 3. In a parallel view the size is already the half-extent: 16 * 0.25 = 4.
    if (vp->projection == PERSPECTIVE)
        return vp->cameradist * vp->viewplanesize * PanFactor;
    return vp->viewplanesize * PanFactor;
}

static double RotateStepAngle()
{
    if (RotateMode == 1)
        return RotateStep;
    // 60 divisions give 6 degrees; zero or fewer give no turn instead of a division by zero.
    return RotateDivisions > 0 ? kTwoPi / RotateDivisions : 0.0;
}

// Corrects by one turn at most: -6 degrees becomes 354. Exactly 0 and exactly 2 pi stay as they
// are.
static double WrapAngle(double a)
{
    if (a < 0)
        a += kTwoPi;
    else if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

// Left and Right, Up and Down exchanged (the reverse actions).
static int OppositeKey(int key)
{
    switch (key) {
    case KEY_LEFT: return KEY_RIGHT;
    case KEY_RIGHT: return KEY_LEFT;
    case KEY_UP: return KEY_DOWN;
    default: return KEY_UP;
    }
}

int PanView(Viewport* vp, int key)
{
    if (!vp || key < KEY_LEFT || key > KEY_DOWN)
        return 0;
    PushViewUndo(vp);
    ComputeCameraFrame(vp);
    const double d = PanStep(vp);
    if (PanReverse)
        key = OppositeKey(key);
    const double* axis = key == KEY_LEFT || key == KEY_RIGHT ? vp->xdir : vp->ydir;
    const double s = key == KEY_LEFT || key == KEY_DOWN ? -d : d;
    // Camera and target move by the same vector, which keeps the distance and the line of sight.
    AddScaledVector(vp->camera, axis, s, vp->camera);
    AddScaledVector(vp->target, axis, s, vp->target);
    return 1;
}

int WalkView(Viewport* vp, int direction)
{
    if (!vp)
        return 0;
    PushViewUndo(vp);
    ComputeCameraFrame(vp);
    // zdir points from the viewer into the scene, so a direction of 1 goes forward and -1 back.
    AddScaledVector(vp->target, vp->zdir, direction * PanStep(vp), vp->target);
    return 1;
}

int IsViewFrameUsable(const AxisFrame* frame)
{
    double n[3];
    // Parallel or zero axes give a zero normal: x (1,0,0) with y (2,0,0) is refused. An infinite
    // or NaN axis spoils the normal too, so the axes need no test of their own.
    CrossProduct(frame->x, frame->y, n);
    for (int i = 0; i < 3; i++)
        if (!std::isfinite(n[i]) || !std::isfinite(frame->origin[i]))
            return 0;
    return GetVectorLength(n) > 1e-10 ? 1 : 0;
}

// Angle2 and Angle3 are found from the normal first, then Angle1 as the roll left over. The
// frame's y axis counts only through the normal. No view is pushed here; callers do that before
// the call.
int SetViewFromFrame(Viewport* vp, const AxisFrame* frame)
{
    if (!vp || !frame || !IsViewFrameUsable(frame))
        return 0;
    double n[3];
    CrossProduct(frame->x, frame->y, n);
    NormalizeVector(n);
    for (int i = 0; i < 3; i++)
        vp->target[i] = frame->origin[i];
    // Angle2 is the angle between the normal and world z. The clamp keeps a rounding excess over 1
    // from making acos return NaN.
    vp->Angle2 = std::acos(n[2] > 1 ? 1 : n[2] < -1 ? -1 : n[2]);
    // Straight above or below, the normal has no horizontal direction to normalise, so Angle3 is
    // fixed at 0 and Angle1 carries the whole turn.
    if (std::fabs(n[0]) < 1e-15 && std::fabs(n[1]) < 1e-15) {
        vp->Angle3 = 0;
    } else {
        double uv[2] = {n[0], n[1]};
        NormalizeVector2D(uv);
        const double down[2] = {0, -1};
        // Angle3 is measured from world -y and takes the sign of x: normal (0,-1,0) gives 0, the
        // front view, and (1,0,0) gives pi / 2, the right view.
        vp->Angle3 = std::acos(GetClampedDot2D(uv, down));
        if (uv[0] < 0)
            vp->Angle3 = -vp->Angle3;
    }
    // The roll is measured in the unrolled view, so the camera frame is computed with Angle1 at 0
    // first and again once it is known. Plane distances (0, 1) of the x axis tip give pi / 2, and
    // (0, -1) give -pi / 2.
    vp->Angle1 = 0;
    ComputeCameraFrame(vp);
    double p[3];
    AddVectors(frame->origin, frame->x, p);
    double ab[2] = {GetPlaneDistance(p, &vp->xplane), GetPlaneDistance(p, &vp->yplane)};
    if (IsZeroVector2D(ab))
        return 1;
    NormalizeVector2D(ab);
    const double right[2] = {1, 0};
    vp->Angle1 = std::acos(GetClampedDot2D(ab, right));
    if (ab[1] < 0)
        vp->Angle1 = -vp->Angle1;
    ComputeCameraFrame(vp);
    return 1;
}

// Turns the frame by angle about the axis from its origin along `axis`.
static void TurnFrame(AxisFrame* f, const double* axis, double angle)
{
    double pts[6];
    // The axis is given as two points, the first being the frame's origin, so the origin stays put
    // and only the axes turn. If the rotation can't be set up, the frame is left unchanged.
    for (int i = 0; i < 3; i++)
        pts[i] = f->origin[i], pts[3 + i] = f->origin[i] + axis[i];
    FrameMap map;
    if (SetupAxisRotation(pts, angle, &map))
        TransformFrame(f, MapThroughFrameMap, &map, 0);
}

int RotateView(Viewport* vp, int key)
{
    if (!vp || key < KEY_LEFT || key > KEY_DOWN)
        return 0;
    PushViewUndo(vp);
    const double s = RotateStepAngle();
    if (RotateReverse)
        key = OppositeKey(key);
    // About world axes the angles are stepped directly, Up taking Angle2 towards 0, the top view.
    // Otherwise the view's own axes are turned about the target and the angles derived from them
    // again.
    if (RotateAbout == 0) {
        if (key == KEY_LEFT)
            vp->Angle3 -= s;
        else if (key == KEY_RIGHT)
            vp->Angle3 += s;
        else if (key == KEY_UP)
            vp->Angle2 -= s;
        else
            vp->Angle2 += s;
    } else {
        ComputeCameraFrame(vp);
        AxisFrame f;
        for (int i = 0; i < 3; i++)
            f.origin[i] = vp->target[i], f.x[i] = vp->xdir[i], f.y[i] = vp->ydir[i];
        if (key == KEY_LEFT || key == KEY_RIGHT)
            TurnFrame(&f, vp->ydir, key == KEY_LEFT ? -s : s);
        else
            TurnFrame(&f, vp->xdir, key == KEY_UP ? -s : s);
        SetViewFromFrame(vp, &f);
    }
    vp->Angle3 = WrapAngle(vp->Angle3);
    // The clamp must come before the wrap: from 3 degrees, a 6 degree step up gives -3, which
    // stops at 0 here but would wrap to 357 and escape it.
    if (RotateAbout == 0 && RotateStopAtPoles) {
        if (vp->Angle2 < 0)
            vp->Angle2 = 0;
        else if (vp->Angle2 > kPi)
            vp->Angle2 = kPi;
    }
    vp->Angle2 = WrapAngle(vp->Angle2);
    return 1;
}

int RollView(Viewport* vp, int key)
{
    if (!vp || (key != KEY_LEFT && key != KEY_RIGHT))
        return 0;
    const double s = RotateStepAngle();
    PushViewUndo(vp);
    if (RotateAbout == 0) {
        vp->Angle1 += key == KEY_LEFT ? -s : s;
    } else {
        ComputeCameraFrame(vp);
        AxisFrame f;
        double y[3];
        // y is built from xdir and zdir so that the frame's normal, x cross y, is -zdir, the axis
        // of the turn below.
        CrossProduct(vp->xdir, vp->zdir, y);
        NormalizeVectorOrZero(y);
        for (int i = 0; i < 3; i++)
            f.origin[i] = vp->target[i], f.x[i] = vp->xdir[i], f.y[i] = y[i];
        double back[3] = {-vp->zdir[0], -vp->zdir[1], -vp->zdir[2]};
        TurnFrame(&f, back, key == KEY_LEFT ? -s : s);
        SetViewFromFrame(vp, &f);
    }
    vp->Angle1 = WrapAngle(vp->Angle1);
    return 1;
}

// ---- commands ----

static int StepActive(int (*step)(Viewport*, int), int key)
{
    if (!ActiveViewport)
        return 0;
    step(ActiveViewport, key);
    RegenViewport(ActiveViewport);
    return 1;
}

int PanLeftCommand() { return StepActive(PanView, KEY_LEFT); }
int PanRightCommand() { return StepActive(PanView, KEY_RIGHT); }
int PanUpCommand() { return StepActive(PanView, KEY_UP); }
int PanDownCommand() { return StepActive(PanView, KEY_DOWN); }
int RotateLeftCommand() { return StepActive(RotateView, KEY_LEFT); }
int RotateRightCommand() { return StepActive(RotateView, KEY_RIGHT); }
int RotateUpCommand() { return StepActive(RotateView, KEY_UP); }
int RotateDownCommand() { return StepActive(RotateView, KEY_DOWN); }

// The standard views keep target, distance, zoom and projection; their
// angles are set as they are, without wrapping.
static int StandardView(double a1, double a2, double a3)
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    PushViewUndo(vp);
    vp->Angle1 = a1;
    vp->Angle2 = a2;
    vp->Angle3 = a3;
    RegenViewport(vp);
    return 1;
}

// Angle2 of 0 looks down, pi looks up and pi / 2 looks from the side. Angle3 then picks the side:
// 0 from -y, pi / 2 from +x, pi from +y, -pi / 2 from -x.
int TopViewCommand() { return StandardView(0, 0, 0); }
int BottomViewCommand() { return StandardView(0, kPi, 0); }
int LeftViewCommand() { return StandardView(0, kPi / 2, -kPi / 2); }
int RightViewCommand() { return StandardView(0, kPi / 2, kPi / 2); }
int FrontViewCommand() { return StandardView(0, kPi / 2, 0); }
int BackViewCommand() { return StandardView(0, kPi / 2, kPi); }

// Views square to the construction plane: which of its axes (1 x, 2 y,
// 3 normal, negative for the opposite direction) become the frame's x and y.
static int CplaneView(int xa, int ya)
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    double axes[3][3];
    for (int i = 0; i < 3; i++)
        axes[0][i] = vp->cplane.x[i], axes[1][i] = vp->cplane.y[i];
    CrossProduct(axes[0], axes[1], axes[2]);
    NormalizeVectorOrZero(axes[2]);
    AxisFrame f;
    for (int i = 0; i < 3; i++) {
        f.origin[i] = vp->cplane.origin[i];
        // xa and ya must be 1 to 3 or their negatives, as the magnitude less one is the index.
        // (-2, 3) takes the reversed y axis and the normal, so the plane is seen from its -x side.
        f.x[i] = (xa < 0 ? -1 : 1) * axes[std::abs(xa) - 1][i];
        f.y[i] = (ya < 0 ? -1 : 1) * axes[std::abs(ya) - 1][i];
    }
    // Tested before the push, so a degenerate construction plane leaves no undo step.
    if (!IsViewFrameUsable(&f))
        return 0;
    PushViewUndo(vp);
    SetViewFromFrame(vp, &f);
    RegenViewport(vp);
    return 1;
}

int ViewCplaneTopCommand() { return CplaneView(1, 2); }
int ViewCplaneBottomCommand() { return CplaneView(1, -2); }
int ViewCplaneRightCommand() { return CplaneView(2, 3); }
int ViewCplaneLeftCommand() { return CplaneView(-2, 3); }
int ViewCplaneFrontCommand() { return CplaneView(1, 3); }
int ViewCplaneBackCommand() { return CplaneView(-1, 3); }

int PlaceTargetCommand()
{
    Viewport* vp = ActiveViewport;
    double p[3];
    if (!vp || PickViewPoint(nullptr, p) != 0)
        return 0;
    PushViewUndo(vp);
    // Angles and distance are untouched, so the view moves to the point without turning.
    for (int i = 0; i < 3; i++)
        vp->target[i] = p[i];
    RegenViewport(vp);
    return 1;
}

int SetCameraAndTarget(Viewport* vp, const double* camera, const double* target)
{
    if (!vp)
        return 0;
    if (PointsEqual(camera, target)) {
        ConsolePrint("Can't set camera and target to the same point.\n");
        return 0;
    }
    double n[3];
    // The normal runs from target to camera because SetViewFromFrame looks against it. Camera
    // (0,-10,0) with the target at the origin gives (0,-1,0), the front view at distance 10.
    SubtractPoints(target, camera, n);
    NormalizeVector(n);
    AxisFrame f;
    MakeFrameFromNormal(target, n, &f);
    if (!IsViewFrameUsable(&f))
        return 0;
    PushViewUndo(vp);
    SetViewFromFrame(vp, &f);
    vp->cameradist = PointDistance(camera, target);
    return 1;
}

int PlaceCameraTargetCommand()
{
    if (!ActiveViewport)
        return 0;
    double camera[3], target[3];
    ConsolePrint("Pick Camera Point\n");
    if (PickViewPoint(nullptr, camera) != 0)
        return 0;
    ConsolePrint("Pick Target Point\n");
    if (PickViewPoint(nullptr, target) != 0)
        return 0;
    // Read again because two picks have run since the first test, and the active viewport may have
    // changed.
    Viewport* vp = ActiveViewport;
    if (!vp || !SetCameraAndTarget(vp, camera, target))
        return 0;
    RegenViewport(vp);
    return 1;
}

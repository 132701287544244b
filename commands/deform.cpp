// deform.cpp: the deformation commands Bend, Twist and Taper (free-form:
// only control points move) and Shear (affine). Each maps a point by its
// coordinates in a frame built from picked points.
#include "commands/commands.h"
#include "commands/transform_ask.h"

#include <cmath>
#include <cstring>

// Each command turns picked points into unit directions, lengths and angles kept in a spec struct,
// and a point callback then maps geometry from that struct alone. During mouse tracking the
// feedback function stores the cursor in the struct, derives the numbers again and draws a preview
// with the same callback the command later applies. The command must derive them once more after a
// pick, because the struct still holds the last preview. That sharing is also used on purpose: the
// winding of a twist and the side of a shear left by the preview decide the sign of a typed angle.
static const double kPi = 3.14159265358979323846;
static const double kDegree = kPi / 180.0;

// Carries the straight-end choice from one Bend to the next. It is written back on Enter and after
// a final pick, but not on the cancel path, so a toggle followed by a cancel is forgotten.
int BendStraightEnd = 0;

static double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Numbers the quadrants 0 to 3 counter-clockwise from x_dir towards y_dir. Points on an axis go to
// one fixed side: (-1, 0) gives 1, (0, -1) gives 3 and the centre itself gives 0.
// TrackTwistWinding relies on 0 and 3 being the neighbours across the positive x_dir ray.
int GetQuadrant(const double* center, const double* x_dir, const double* y_dir,
                const double* point)
{
    const double x = GetPlaneDistancePN(point, center, x_dir);
    const double y = GetPlaneDistancePN(point, center, y_dir);
    if (y >= 0)
        return x >= 0 ? 0 : 1;
    return x < 0 ? 2 : 3;
}

// ---- Bend ----------------------------------------------------------------------------

struct BendSpec {
    double S[3], E[3];  // the spine
    AxisFrame plane;    // the pick plane
    double B[3];        // the point to bend through
    double d[3], z[3], w[3];  // spine direction, plane normal, bend direction
    double L;           // spine length
    double arc;         // arc length to B
    double C[3];        // centre of the bend circle
    // Positive when B lies on the w side of the spine and negative on the other side. The sign
    // carries through BendPoint, so one formula serves both bend directions.
    double R;           // its signed radius
    double theta;       // angle from S to B on the circle
    double o[3];        // the spine point that lands on B
    FrameMap straight;  // rotation of the straight end
    int straight_end;
};

// Derives R, C, theta, arc, o and the end rotation from S, B and the unit vectors d, z and w,
// which must be set first. It has to run again whenever B changes. False means that no usable
// circle exists and that the derived fields must not be used.
static bool PrepareBend(BendSpec* b)
{
    double v[3];
    SubtractPoints(b->S, b->B, v);
    const double s = Dot(v, b->d), e = Dot(v, b->w);
    // With B on the spine line the circle would have infinite radius, and the division by e below
    // would fail.
    if (std::fabs(e) < 1e-6)
        return false;
    // The circle touches the spine at S, so its centre is S + R * w, and R follows from equal
    // distances to S and B. With s = 3 and e = 1, R = 10 / 2 = 5; the centre is then 4 away from B
    // along w and 3 along d, which is again 5.
    b->R = (e * e + s * s) / (2 * e);
    AddScaledVector(b->S, b->w, b->R, b->C);
    double cs[3], cb[3];
    SubtractPoints(b->C, b->S, cs);
    SubtractPoints(b->C, b->B, cb);
    if (!NormalizeVectorOrZero(cs) || !NormalizeVectorOrZero(cb))
        return false;
    b->theta = std::acos(GetClampedDot(cs, cb));
    // The arccosine gives at most half a turn. When B lies behind the centre along d, the path
    // that leaves S in direction d has gone past the half circle, so the long way round is taken.
    if (GetPlaneDistancePN(b->B, b->C, b->d) < 0)
        b->theta = 2 * kPi - b->theta;
    b->arc = std::fabs(b->R) * b->theta;
    AddScaledVector(b->S, b->d, b->arc, b->o);
    // The rotation axis runs through o parallel to the plane normal, so o stays fixed and
    // BendPoint can afterwards shift it onto B. The angle takes the sign of R to turn towards the
    // side on which B lies.
    double axis[6];
    memcpy(axis, b->o, sizeof b->o);
    AddVectors(b->o, b->z, axis + 3);
    return SetupAxisRotation(axis, b->R < 0 ? -b->theta : b->theta, &b->straight) != nullptr;
}

// The spine wound onto the circle through B, offsets from it kept; with the
// straight end, the part beyond B continues along the tangent there.
static void BendPoint(const double* P, double* out, void* data)
{
    const BendSpec* b = (const BendSpec*)data;
    const double a = GetPlaneDistancePN(P, b->S, b->d);
    // Points before S or beyond E are returned untouched. At a = 0 the circle formula would give P
    // back as well, so there is no step at the start of the spine.
    if (a <= 0 || a > b->L) {
        memcpy(out, P, 3 * sizeof(double));
        return;
    }
    if (!b->straight_end || a < b->arc) {
        const double bw = GetPlaneDistancePN(P, b->S, b->w), c = GetPlaneDistancePN(P, b->S, b->z);
        // The distance along the spine becomes an angle and the offset along w shortens the
        // radius. With R = 5, a point at a = 5 and bw = 1 is turned by 1 radian at radius 4. For
        // negative R both phi and r change sign on the spine, so the point still moves forward
        // along d.
        const double phi = a / b->R, r = b->R - bw;
        double q[3];
        CombineVectors3(b->w, -std::cos(phi) * r, b->d, std::sin(phi) * r, b->z, c, q);
        AddVectors(b->C, q, out);
        return;
    }
    double q[3];
    // Rotating about o comes first and the shift from o to B second. The spine point at distance
    // arc therefore lands exactly on B, where the wound part ends, and the rest follows rigidly.
    ApplyFrameMap(P, q, &b->straight);
    for (int i = 0; i < 3; i++)
        out[i] = q[i] + b->B[i] - b->o[i];
}

static int DrawBendGuides(Viewport* vp, void* data)
{
    const BendSpec* b = (const BendSpec*)data;
    if (MouseInterrupt())
        return 0;
    GuideDrawing g = {};
    AddGuideLine(&g, b->S, b->E);
    AddGuidePoint(&g, b->C);
    AddGuidePoint(&g, b->S);
    AddGuidePoint(&g, b->E);
    memcpy(g.cursor, b->B, sizeof g.cursor);
    if (!DrawGuideLines(vp, &g))
        return 0;
    // The whole spine wound onto the circle.
    ArcSpec arc = {};
    memcpy(arc.circle.frame.origin, b->C, sizeof b->C);
    // The arc has to start at S, which lies at C - R * w, so the x axis points from the centre to
    // S for either sign of R. With y along d the arc leaves S in the spine direction.
    for (int i = 0; i < 3; i++)
        arc.circle.frame.x[i] = b->R > 0 ? -b->w[i] : b->w[i];
    memcpy(arc.circle.frame.y, b->d, sizeof b->d);
    arc.circle.radius = std::fabs(b->R);
    // The sweep is spine length over radius, so L = 10 on radius 5 gives 2 radians. It is capped
    // at one full turn when the spine is longer than the circumference.
    arc.angle = std::fmin(b->L / arc.circle.radius, 2 * kPi);
    DrawArc(vp, &arc, DRAW_WINDOW);
    return 1;
}

// Writes the cursor into the command's own BendSpec and derives the circle from it. A cursor on
// the spine line defines no bend, so the old preview is erased.
static void BendFeedback(GETPOINT* gp)
{
    BendSpec* b = (BendSpec*)gp->user_data;
    memcpy(b->B, gp->point, sizeof b->B);
    if (!PrepareBend(b)) {
        EraseFeedback();
        return;
    }
    DrawObjectsFeedback(gp->viewport, MouseInterrupt, BendPoint, Deform, 0, DrawBendGuides, b, b);
}

int BendCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    BendSpec b = {};
    double spine[6];
    if (!GetTwoPointLineInPlane(spine, &b.plane, "Beginning of spine", "End of spine"))
        return 0;
    memcpy(b.S, spine, sizeof b.S);
    memcpy(b.E, spine + 3, sizeof b.E);
    SubtractPoints(b.S, b.E, b.d);
    // The length must be taken before d is normalized on the next line, since BendPoint compares
    // distances along the unit vector with L.
    b.L = GetVectorLength(b.d);
    if (!NormalizeVectorOrZero(b.d) || !GetFrameZAxis(&b.plane, b.z))
        return 0;
    // Perpendicular to both the plane normal and the spine, so w lies in the pick plane and gives
    // the side towards which positive R bends.
    CrossProduct(b.z, b.d, b.w);
    if (!NormalizeVectorOrZero(b.w))
        return 0;
    b.straight_end = BendStraightEnd;
    int copy = 0;
    for (;;) {
        char options[40];
        // Copy is offered until it has been chosen and cannot be switched off again. Its removal
        // shifts the option indices: the straight-end toggle is option 1 before that and option 0
        // afterwards, which the GP_OPTION branch depends on.
        snprintf(options, sizeof options, "%s%s", copy ? "" : "Copy ",
                 b.straight_end ? "NoStraightEnd" : "StraightEnd");
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.prompt = "Point to bend through";
        gp.options = options;
        gp.mode = 6;
        gp.plane = b.plane;
        gp.flags = GPF_ENTER;
        gp.draw_callback = BendFeedback;
        gp.user_data = &b;
        const GetPointResult r = GetPoint(&gp);
        if (r == GP_POINT) {
            memcpy(b.B, gp.point, sizeof b.B);
            if (!copy)
                break;
            // In copy mode a point that gives no circle is ignored and the prompt comes back,
            // whereas without copying the same failure ends the command.
            if (PrepareBend(&b))
                AddTransformedCopies(BendPoint, &b, Deform, 0);
        } else if (r == GP_OPTION) {
            if (!copy && gp.option == 0)
                copy = 1;
            else
                b.straight_end = !b.straight_end;
        } else if (r == GP_ENTER) {
            BendStraightEnd = b.straight_end;
            return 1;
        } else {
            return 0;
        }
    }
    BendStraightEnd = b.straight_end;
    // Recomputed because b.B now holds the final pick, while the derived fields may still belong
    // to the last cursor position.
    if (!PrepareBend(&b))
        return 0;
    TransformSelectedAndRedraw(BendPoint, &b, Deform, 0);
    return 1;
}

// ---- Twist -----------------------------------------------------------------------------

void TwistPoint(const double* P, double* out, void* data)
{
    const TwistSpec* t = (const TwistSpec*)data;
    const double a = GetPlaneDistancePN(P, t->axis, t->u);
    if (a < 0 || a > t->L) {
        memcpy(out, P, 3 * sizeof(double));
        return;
    }
    // The turn is the full angle at the axis begin point and fades linearly to zero at the end
    // point. With L = 10 and a 180 degree twist, a point at a = 2.5 turns by 0.75 * 180 = 135
    // degrees.
    const double phi = (1 - a / t->L) * t->angle, c = std::cos(phi), s = std::sin(phi);
    const AxisFrame& f = t->plane;
    const double x = GetPlaneDistancePN(P, f.origin, f.x), y = GetPlaneDistancePN(P, f.origin, f.y);
    for (int i = 0; i < 3; i++)
        out[i] = f.origin[i] + (x * c - y * s) * f.x[i] + (x * s + y * c) * f.y[i] + a * t->u[i];
}

// Fills in u, L and the plane normal to the axis from the two axis points, and must run before
// TwistPoint, which divides by L. Coinciding end points give 0. It resets the direction but not
// turns or last, so the caller has to start with a zeroed struct.
int PrepareTwistAxis(TwistSpec* t)
{
    t->direction = 1;
    SubtractPoints(t->axis, t->axis + 3, t->u);
    t->L = GetVectorLength(t->u);
    if (!NormalizeVectorOrZero(t->u))
        return 0;
    MakeFrameFromNormal(t->axis, t->u, &t->plane);
    return 1;
}

// Combines the plane angle from first to second with the winding tracked so far. With one extra
// turn, theta = 90 degrees gives 450 going forward; going backward, theta = 270 gives -(360 - 270)
// - 360 = -450.
static bool PrepareTwistAngle(TwistSpec* t)
{
    double theta;
    if (!GetPlaneAngle(&t->plane, t->axis, t->first, t->second, &theta))
        return false;
    if (t->direction < 0)
        t->angle = -(2 * kPi - theta) - t->turns * 2 * kPi;
    else
        t->angle = theta + t->turns * 2 * kPi;
    return true;
}

static void TwistStartFeedback(GETPOINT* gp)
{
    const TwistSpec* t = (const TwistSpec*)gp->user_data;
    GuideDrawing g = {};
    AddGuideLine(&g, t->axis, t->axis + 3);
    AddGuideLine(&g, t->axis, gp->point);
    AddGuidePoint(&g, t->axis);
    AddGuidePoint(&g, t->axis + 3);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowGuides(gp->viewport, &g);
}

// Follows the cursor round the axis so that a twist can exceed one turn or run backward. It
// depends on being called for successive cursor positions, because last holds the previous
// quadrant plus one, with 0 meaning no position yet. Only steps between quadrants 0 and 3, across
// the first reference ray, change the count.
void TrackTwistWinding(TwistSpec* t, const double* cursor)
{
    const int k = GetQuadrant(t->axis, t->q1, t->q2, cursor);
    if (t->last == 0) {
        // The first position picks the shorter way round: the half plane on the q2 side starts
        // forward, the other half backward.
        t->direction = k <= 1 ? 1 : -1;
    } else if (t->last - 1 == 0 && k == 3) {
        // Crossing the ray backward adds a turn to a backward twist and takes one off a forward
        // twist. With no turns left the direction flips instead: from 10 degrees forward to theta
        // = 350 the angle becomes -10, not 350.
        if (t->direction == -1)
            t->turns++;
        else if (t->turns > 0)
            t->turns--;
        else
            t->direction = -1;
    } else if (t->last - 1 == 3 && k == 0) {
        if (t->direction == 1)
            t->turns++;
        else if (t->turns > 0)
            t->turns--;
        else
            t->direction = 1;
    }
    t->last = k + 1;
}

static void TwistFeedback(GETPOINT* gp)
{
    TwistSpec* t = (TwistSpec*)gp->user_data;
    // The winding has to be updated before PrepareTwistAngle, which reads direction and turns.
    TrackTwistWinding(t, gp->point);
    memcpy(t->second, gp->point, sizeof t->second);
    GuideDrawing g = {};
    AddGuideLine(&g, t->axis, t->axis + 3);
    AddGuideLine(&g, t->axis, t->first);
    AddGuideLine(&g, t->axis, t->second);
    AddGuidePoint(&g, t->axis);
    AddGuidePoint(&g, t->axis + 3);
    AddGuidePoint(&g, t->first);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    if (PrepareTwistAngle(t))
        ShowTransformed(gp->viewport, TwistPoint, t, Deform, 0, &g);
    else
        ShowGuides(gp->viewport, &g);
}

int TwistCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    TwistSpec t = {};
    if (!GetTwoPointLine(t.axis, "Twist axis begin point", "Twist axis end point"))
        return 0;
    if (!PrepareTwistAxis(&t))
        return 0;
    int copy = 0, have_first = 0;
    GETPOINT setup, gp;
    for (;;) {
        SetupTransformQuestion(&setup,
                               have_first ? "Second reference point" : "Angle or first reference point",
                               t.axis, GPF_NUMBER | GPF_ENTER);
        setup.mode = 6;
        setup.plane = t.plane;
        setup.draw_callback = have_first ? TwistFeedback : TwistStartFeedback;
        setup.user_data = &t;
        const GetPointResult r = AskTransformQuestion(&setup, &copy, &gp);
        if (r == GP_ENTER)
            return 1;
        if (r == GP_NUMBER) {
            t.angle = gp.number * kDegree;
            // Once a reference point exists, a typed angle follows the way the cursor last wound,
            // so 30 after a backward sweep twists by -30 degrees.
            if (have_first && t.direction < 0)
                t.angle = -t.angle;
        } else if (r == GP_POINT && !have_first) {
            memcpy(t.first, gp.point, sizeof t.first);
            SubtractPoints(t.axis, t.first, t.q1);
            if (PointsEqual(t.first, t.axis) || !NormalizeVectorOrZero(t.q1))
                return 0;
            // Since q2 is u cross q1, the quadrants count counter-clockwise about the axis
            // direction, starting at the first reference point.
            CrossProduct(t.u, t.q1, t.q2);
            if (IsZeroVector(t.q2) || !NormalizeVectorOrZero(t.q2))
                return 0;
            have_first = 1;
            continue;
        } else if (r == GP_POINT) {
            memcpy(t.second, gp.point, sizeof t.second);
            // Uses the direction and turns left by the last preview, so a pick after two full
            // sweeps keeps those turns.
            if (!PrepareTwistAngle(&t)) {
                if (!copy)
                    return 0;
                continue;
            }
        } else {
            return 0;
        }
        ApplyTransform(TwistPoint, &t, Deform, 0, copy);
        if (!copy)
            return 1;
    }
}

// ---- Shear -----------------------------------------------------------------------------

struct ShearSpec {
    double O[3], R1[3];
    double angle_point[3];
    double X[3], Y[3], Z[3];
    int sign;      // side of the last preview, 0 before one
    double angle;  // radians, signed
};

static void ShearPoint(const double* P, double* out, void* data)
{
    const ShearSpec* s = (const ShearSpec*)data;
    const double x = GetPlaneDistancePN(P, s->O, s->X), y = GetPlaneDistancePN(P, s->O, s->Y);
    const double z = GetPlaneDistancePN(P, s->O, s->Z);
    double q[3];
    // Moves a point along Y in proportion to its X coordinate, leaving X and Z alone. At 45
    // degrees a point with x = 2 moves by 2, and the line through O along Y stays fixed.
    CombineVectors3(s->X, x, s->Y, y + x * std::tan(s->angle), s->Z, z, q);
    AddVectors(s->O, q, out);
}

// Sets the angle so that the reference line through O along X is sheared onto the line through O
// and the picked point. Returns false when that point coincides with O, or when the angle is
// within 1e-4 radians of 90 degrees, where the tangent grows without bound.
static bool PrepareShear(ShearSpec* s)
{
    double v[3];
    SubtractPoints(s->O, s->angle_point, v);
    if (!NormalizeVectorOrZero(v))
        return false;
    s->angle = std::acos(GetClampedDot(v, s->X));
    if (std::fabs(s->angle - kPi / 2) < 1e-4)
        return false;
    s->sign = 1;
    // The arccosine carries no sign, so the side of Y decides it. The side is kept in sign for
    // angles typed later.
    if (GetPlaneDistancePN(s->angle_point, s->O, s->Y) < 0) {
        s->sign = -1;
        s->angle = -s->angle;
    }
    return true;
}

static void ShearFeedback(GETPOINT* gp)
{
    ShearSpec* s = (ShearSpec*)gp->user_data;
    memcpy(s->angle_point, gp->point, sizeof s->angle_point);
    if (!PrepareShear(s)) {
        EraseFeedback();
        return;
    }
    GuideDrawing g = {};
    AddGuideLine(&g, s->O, s->R1);
    AddGuideLine(&g, s->O, gp->point);
    AddGuidePoint(&g, s->O);
    AddGuidePoint(&g, s->R1);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowTransformed(gp->viewport, ShearPoint, s, Affine, 0, &g);
}

int ShearCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    ShearSpec s = {};
    double pair[6];
    AxisFrame plane;
    if (!GetTwoPointLineInPlane(pair, &plane, "Origin point", "First reference point"))
        return 0;
    memcpy(s.O, pair, sizeof s.O);
    memcpy(s.R1, pair + 3, sizeof s.R1);
    double n[3];
    SubtractPoints(s.O, s.R1, s.X);
    if (!NormalizeVectorOrZero(s.X) || !GetFrameZAxis(&plane, n))
        return 0;
    // X need not lie in the pick plane, so this product can be shorter than 1 and is normalized.
    // It vanishes when X is parallel to the plane normal, and then no shear direction exists.
    CrossProduct(s.X, n, s.Y);
    if (IsZeroVector(s.Y) || !NormalizeVectorOrZero(s.Y))
        return 0;
    // The third axis completes X and Y, so that the coordinates rebuild
    // every point even when the reference point lies off the plane.
    CrossProduct(s.Y, s.X, s.Z);
    int copy = 0;
    GETPOINT setup, gp;
    for (;;) {
        SetupTransformQuestion(&setup, "Angle to shear", nullptr, GPF_NUMBER | GPF_ENTER);
        setup.mode = 6;
        setup.plane = plane;
        setup.draw_callback = ShearFeedback;
        setup.user_data = &s;
        const GetPointResult r = AskTransformQuestion(&setup, &copy, &gp);
        if (r == GP_ENTER)
            return 1;
        if (r == GP_NUMBER) {
            const double deg = gp.number;
            if (deg < -90 || deg > 90) {
                ConsolePrint("Only shears of between 0 and 90 degrees are possible.\n");
                continue;
            }
            if (std::fabs(std::fabs(deg) - 90) < 1e-4) {
                ConsolePrint("Shear of 90 degrees isn't possible.\n");
                continue;
            }
            // Before the first preview sign is 0 and the typed angle is taken as it stands. After
            // a preview on the negative side it is mirrored, so 30 shears towards the cursor.
            s.angle = s.sign < 0 ? -deg * kDegree : deg * kDegree;
        } else if (r == GP_POINT) {
            memcpy(s.angle_point, gp.point, sizeof s.angle_point);
            if (!PrepareShear(&s)) {
                if (!copy)
                    return 0;
                continue;
            }
        } else {
            return 0;
        }
        ApplyTransform(ShearPoint, &s, Affine, 0, copy);
        if (!copy)
            return 1;
    }
}

// ---- Taper -----------------------------------------------------------------------------

struct TaperSpec {
    double axis[6];  // begin A and end E
    double begin_point[3], end_point[3];
    double r0, r1;
    double L;
    AxisFrame frame;  // on the axis at A
    double u[3];
};

// The cross-section keeps its size at A and is scaled by r1 / r0 at E.
static void TaperPoint(const double* P, double* out, void* data)
{
    const TaperSpec* t = (const TaperSpec*)data;
    const double a = GetPlaneDistancePN(P, t->axis, t->u);
    if (a < 0 || a > t->L) {
        memcpy(out, P, 3 * sizeof(double));
        return;
    }
    const double g = t->r0 != 0 ? t->r1 / t->r0 : 0.0;
    // Runs linearly from 1 at A to g at E. With r0 = 4, r1 = 2 and L = 10, a point halfway along
    // gets k = -0.5 * 0.5 + 1 = 0.75.
    const double k = (g - 1) * (a / t->L) + 1;
    const double x = GetPlaneDistancePN(P, t->frame.origin, t->frame.x);
    const double y = GetPlaneDistancePN(P, t->frame.origin, t->frame.y);
    double q[3];
    CombineVectors3(t->frame.x, k * x, t->frame.y, k * y, t->u, a, q);
    AddVectors(t->axis, q, out);
}

// The picked point moved into the plane normal to the axis through A (end
// 0) or E (end 1), at its distance from the axis, which becomes r0 or r1.
static bool PrepareTaperDistance(TaperSpec* t, int end)
{
    double two[6];
    // The chosen end goes first, because the distance below is measured from the first point of
    // two. The other end follows to give the axis direction.
    memcpy(two, t->axis + 3 * end, 3 * sizeof(double));
    memcpy(two + 3, t->axis + 3 * (1 - end), 3 * sizeof(double));
    double* p = end ? t->end_point : t->begin_point;
    double q[3] = {p[0], p[1], p[2]};
    if (!ProjectPointToNormalPlane(two, q))
        return false;
    // Stored only after the projection has worked, so a failure leaves both the point and its
    // distance as they were. The guide lines then run to the projected point rather than to the
    // raw cursor.
    memcpy(p, q, sizeof q);
    (end ? t->r1 : t->r0) = PointDistance(q, two);
    return true;
}

static void TaperStartFeedback(GETPOINT* gp)
{
    TaperSpec* t = (TaperSpec*)gp->user_data;
    memcpy(t->begin_point, gp->point, sizeof t->begin_point);
    if (!PrepareTaperDistance(t, 0))
        return;
    GuideDrawing g = {};
    AddGuideLine(&g, t->axis, t->axis + 3);
    AddGuideLine(&g, t->axis, t->begin_point);
    AddGuidePoint(&g, t->axis);
    AddGuidePoint(&g, t->axis + 3);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowGuides(gp->viewport, &g);
}

static void TaperFeedback(GETPOINT* gp)
{
    TaperSpec* t = (TaperSpec*)gp->user_data;
    memcpy(t->end_point, gp->point, sizeof t->end_point);
    // Sets r1, which TaperPoint reads for the preview. The r0 from the first question must already
    // be in place.
    if (!PrepareTaperDistance(t, 1)) {
        EraseFeedback();
        return;
    }
    GuideDrawing g = {};
    AddGuideLine(&g, t->axis, t->axis + 3);
    AddGuideLine(&g, t->axis, t->begin_point);
    AddGuideLine(&g, t->axis + 3, t->end_point);
    AddGuidePoint(&g, t->axis);
    AddGuidePoint(&g, t->axis + 3);
    AddGuidePoint(&g, t->begin_point);
    memcpy(g.cursor, gp->point, sizeof g.cursor);
    ShowTransformed(gp->viewport, TaperPoint, t, Deform, 0, &g);
}

int TaperCommand(void)
{
    if (SelectObjectsPrompt(1) < 0)
        return 0;
    TaperSpec t = {};
    if (!GetTwoPointLine(t.axis, "Taper axis begin point", "Taper axis end point"))
        return 0;
    SubtractPoints(t.axis, t.axis + 3, t.u);
    t.L = GetVectorLength(t.u);
    // A near-zero axis is refused because TaperPoint divides by L.
    if (t.L < 1e-6 || !NormalizeVectorOrZero(t.u))
        return 0;
    MakeFrameFromNormal(t.axis, t.u, &t.frame);
    int copy = 0;
    GETPOINT setup, gp;
    SetupTransformQuestion(&setup, "Beginning distance", nullptr, GPF_NUMBER);
    setup.mode = 2;
    memcpy(setup.plane_point, t.axis, sizeof setup.plane_point);
    setup.draw_callback = TaperStartFeedback;
    setup.user_data = &t;
    const GetPointResult first = AskTransformQuestion(&setup, &copy, &gp);
    if (first == GP_POINT) {
        memcpy(t.begin_point, gp.point, sizeof t.begin_point);
        if (!PrepareTaperDistance(&t, 0))
            return 0;
    } else if (first == GP_NUMBER) {
        t.r0 = std::fabs(gp.number);
        // A typed distance has no picked point, so one is placed at that distance from A for the
        // guide line that TaperFeedback draws.
        AddScaledVector(t.axis, t.frame.x, -t.r0, t.begin_point);
    } else {
        return 0;
    }
    for (;;) {
        SetupTransformQuestion(&setup, "End distance", nullptr, GPF_NUMBER | GPF_ENTER);
        setup.mode = 2;
        memcpy(setup.plane_point, t.axis + 3, sizeof setup.plane_point);
        setup.draw_callback = TaperFeedback;
        setup.user_data = &t;
        const GetPointResult r = AskTransformQuestion(&setup, &copy, &gp);
        if (r == GP_ENTER)
            return 1;
        if (r == GP_POINT) {
            memcpy(t.end_point, gp.point, sizeof t.end_point);
            if (!PrepareTaperDistance(&t, 1))
                return 0;
        } else if (r == GP_NUMBER) {
            t.r1 = std::fabs(gp.number);
        } else {
            return 0;
        }
        // Two zero distances give no ratio to scale by.
        if (t.r0 < 1e-6 && t.r1 < 1e-6)
            return 0;
        ApplyTransform(TaperPoint, &t, Deform, 0, copy);
        if (!copy)
            return 1;
    }
}

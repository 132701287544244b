// primitive.cpp: input of the solid primitives: spheres, cylinders, cones
// and boxes, with their base from the circle and rectangle inputs and their
// height along the base's normal.
#include "commands/commands.h"

#include <cmath>
#include <cstring>

int GetSphere(CircleSpec* out)
{
    return GetCenterRadiusCircle(out, "Center point", "Radius", 0);
}

static void frame_normal(const AxisFrame* f, double* n)
{
    CrossProduct(f->x, f->y, n);
    NormalizeVector(n);
}

// A signed height along the normal through `base` (a typed number is the
// height); refused below 1e-6 in magnitude.
static int get_height(const double* base, const AxisFrame* frame, const char* prompt,
                      double* height)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    gp.mode = 3;
    memcpy(gp.track_base, base, sizeof gp.track_base);
    frame_normal(frame, gp.track_dir);
    gp.has_base = 1;
    memcpy(gp.base, base, sizeof gp.base);
    if (GetPoint(&gp) != GP_POINT) return 0;
    double d[3];
    SubtractPoints(base, gp.point, d);
    const double h = d[0] * gp.track_dir[0] + d[1] * gp.track_dir[1] + d[2] * gp.track_dir[2];
    if (fabs(h) < 1e-6) return 0;
    *height = h;
    return 1;
}

// A negative height made positive by negating the y axis (which reverses
// the normal).
static void positive_height(CylinderSpec* c)
{
    if (c->height < 0) {
        c->height = -c->height;
        ScaleVector(c->frame.y, -1);
    }
}

int GetCylinderFromBase(const double* base, CylinderSpec* out)
{
    CircleSpec circle;
    if (!GetCircleRadius(base, &circle, "Radius", 0)) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.has_base = 1;
    memcpy(gp.base, base, sizeof gp.base);
    if (GetPoint(&gp) != GP_POINT) return 0;
    double length = 0;
    if (!FrameAndLengthFromAxis(base, gp.point, &out->frame, &length)) return 0;
    out->radius = circle.radius;
    out->height = length;
    return 1;
}

int GetVerticalCylinder(CylinderSpec* out)
{
    CircleSpec circle;
    if (!GetCenterRadiusCircle(&circle, "Base point", "Radius", 0)) return 0;
    out->frame = circle.frame;
    out->radius = circle.radius;
    if (!get_height(circle.frame.origin, &circle.frame, nullptr, &out->height)) return 0;
    positive_height(out);
    return 1;
}

// "Base point" with the option "Vertical": a point goes on from the base,
// the option to the vertical form.
static int get_cylinder_like(CylinderSpec* out, int (*from_base)(const double*, CylinderSpec*),
                             int (*vertical)(CylinderSpec*))
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Base point";
    gp.options = "Vertical";
    const GetPointResult r = GetPoint(&gp);
    if (r == GP_POINT) return from_base(gp.point, out);
    if (r == GP_OPTION && gp.option == 0) return vertical(out);
    return 0;
}

int GetCylinder(CylinderSpec* out)
{
    return get_cylinder_like(out, GetCylinderFromBase, GetVerticalCylinder);
}

int GetConeFromBase(const double* base, CylinderSpec* out)
{
    return GetCylinderFromBase(base, out);
}

int GetVerticalCone(CylinderSpec* out)
{
    return GetVerticalCylinder(out);
}

int GetCone(CylinderSpec* out)
{
    return get_cylinder_like(out, GetConeFromBase, GetVerticalCone);
}

int GetBox(BoxSpec* out)
{
    if (!GetCornerRectangle(&out->rect, "First corner", "Other corner")) return 0;
    double far[3];
    AddScaledVectors2(out->rect.origin, out->rect.dir1, out->rect.len1, out->rect.dir2,
                      out->rect.len2, far);
    NormalizeRectangle(&out->rect);
    AxisFrame frame;
    memcpy(frame.origin, out->rect.origin, sizeof frame.origin);
    memcpy(frame.x, out->rect.dir1, sizeof frame.x);
    memcpy(frame.y, out->rect.dir2, sizeof frame.y);
    if (!get_height(far, &frame, nullptr, &out->height)) return 0;
    NormalizeBoxSpec(out);
    return 1;
}

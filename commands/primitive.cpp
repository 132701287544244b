// primitive.cpp: input of the solid primitives (cylinders, cones, truncated
// cones, tubes, boxes, spheres and tori) with their outline previews, the
// kernel solid builders and the primitive commands.
#include "commands/commands.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>

// ---- outline previews ----------------------------------------------------------------

enum PrimitiveKind { PRIM_CYLINDER, PRIM_CONE, PRIM_TCONE, PRIM_TUBE, PRIM_BOX, PRIM_TORUS };

// The least height, radius or wall the inputs take: below the kernel's
// distance tolerance a primitive's sides or ends would be one.
const double kMinSize = 1e-6;

// Says why a size typed or picked makes no solid: 0.
static int RefuseSize(const char* what)
{
    ConsolePrint("The %s must be at least %g.\n", what, kMinSize);
    return 0;
}

// The record a primitive question fills from the cursor, drawn while valid,
// with a marker at the base point and the cursor marker at the top point.
struct PrimitiveInput {
    int kind;
    CylinderSpec cylinder;  // cylinders and cones
    TwoRadiusSpec two;      // truncated cones and tubes
    BoxSpec box;
    TorusSpec torus;
    int valid;
    double base[3];
    double top[3];
};

static int DrawPrimitivePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const PrimitiveInput* in = (const PrimitiveInput*)data;
    switch (in->kind) {
    case PRIM_CYLINDER: DrawCylinder(vp, &in->cylinder, DRAW_WINDOW); break;
    case PRIM_CONE: DrawCone(vp, &in->cylinder, DRAW_WINDOW); break;
    case PRIM_TCONE: DrawTruncatedCone(vp, &in->two, DRAW_WINDOW); break;
    case PRIM_TUBE: DrawTube(vp, &in->two, DRAW_WINDOW); break;
    case PRIM_BOX: DrawBox(vp, &in->box, DRAW_WINDOW); break;
    default: DrawTorus(vp, &in->torus, DRAW_WINDOW); break;
    }
    DrawWorldPoint(vp, in->base, DRAW_WINDOW);
    DrawCursorMarker(vp, in->top);
    return 1;
}

static void ShowPrimitive(GETPOINT* gp, PrimitiveInput* in)
{
    if (in->valid)
        DrawFeedback(gp->viewport, DrawPrimitivePreview, in);
    else
        EraseFeedback();
}

// The frame and height fields of the record being asked for.
static AxisFrame* FrameOf(PrimitiveInput* in)
{
    if (in->kind == PRIM_TCONE || in->kind == PRIM_TUBE) return &in->two.frame;
    return &in->cylinder.frame;
}

static double* HeightOf(PrimitiveInput* in)
{
    if (in->kind == PRIM_TCONE || in->kind == PRIM_TUBE) return &in->two.height;
    if (in->kind == PRIM_BOX) return &in->box.height;
    return &in->cylinder.height;
}

// ---- the axis by a free point ------------------------------------------------------------

static int AxisFromPoint(PrimitiveInput* in, const double* end)
{
    double length = 0;
    AxisFrame f;
    if (!FrameAndLengthFromAxis(in->base, end, &f, &length) || !(length >= 1e-6)) return 0;
    *FrameOf(in) = f;
    *HeightOf(in) = length;
    CopyPoint3(in->top, end);
    return 1;
}

static void AxisFeedback(GETPOINT* gp)
{
    PrimitiveInput* in = (PrimitiveInput*)gp->user_data;
    CopyPoint3(in->top, gp->point);
    in->valid = AxisFromPoint(in, gp->point);
    ShowPrimitive(gp, in);
}

// The axis end point (free, base point the base centre): 1 with the frame
// turned along the axis and the height set.
static int AskAxisEnd(PrimitiveInput* in)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.has_base = 1;
    CopyPoint3(gp.base, in->base);
    gp.draw_callback = AxisFeedback;
    gp.user_data = in;
    if (GetPoint(&gp) != GP_POINT) return 0;
    return AxisFromPoint(in, gp.point) || RefuseSize("height");
}

// ---- the height along the normal ------------------------------------------------------------

struct HeightInput {
    PrimitiveInput* in;
    double from[3];  // the tracking base
    double n[3];
};

static int HeightFromPoint(HeightInput* h, const double* p)
{
    const double d = GetPlaneDistancePN(p, h->from, h->n);
    if (!(std::fabs(d) >= 1e-6) || !std::isfinite(d)) return 0;
    *HeightOf(h->in) = d;
    AddScaledVector(h->in->base, h->n, d, h->in->top);
    return 1;
}

static void HeightFeedback(GETPOINT* gp)
{
    HeightInput* h = (HeightInput*)gp->user_data;
    CopyPoint3(h->in->top, gp->point);
    h->in->valid = HeightFromPoint(h, gp->point);
    ShowPrimitive(gp, h->in);
}

// A signed height along the normal of `frame` from `from` (mode 3; a typed
// number is the height): 1, or 0 on cancel or below 1e-6 in magnitude.
static int AskHeight(PrimitiveInput* in, const AxisFrame* frame, const double* from,
                     const char* prompt)
{
    HeightInput h = {in, {}, {}};
    CopyPoint3(h.from, from);
    FrameNormal(frame, h.n);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    gp.mode = 3;
    CopyPoint3(gp.track_base, from);
    CopyPoint3(gp.track_dir, h.n);
    gp.draw_callback = HeightFeedback;
    gp.user_data = &h;
    if (GetPoint(&gp) != GP_POINT) return 0;
    return HeightFromPoint(&h, gp.point) || RefuseSize("height");
}

// A negative height made positive by negating the y axis (which reverses
// the normal).
static void PositiveHeight(AxisFrame* frame, double* height)
{
    if (*height < 0) {
        *height = -*height;
        NegateVector(frame->y);
    }
}

// ---- cylinders and cones ---------------------------------------------------------------------

static int CylinderFromBase(const double* base, CylinderSpec* out, int kind)
{
    CircleSpec circle;
    if (!GetCircleRadius(base, &circle, "Radius", 0)) return 0;
    PrimitiveInput in = {};
    in.kind = kind;
    in.cylinder.frame = circle.frame;
    in.cylinder.radius = circle.radius;
    CopyPoint3(in.base, base);
    if (!AskAxisEnd(&in)) return 0;
    *out = in.cylinder;
    return 1;
}

static int VerticalCylinder(CylinderSpec* out, int kind)
{
    CircleSpec circle;
    if (!GetCenterRadiusCircle(&circle, "Base point", "Radius", 0)) return 0;
    PrimitiveInput in = {};
    in.kind = kind;
    in.cylinder.frame = circle.frame;
    in.cylinder.radius = circle.radius;
    CopyPoint3(in.base, circle.frame.origin);
    if (!AskHeight(&in, &circle.frame, circle.frame.origin, nullptr)) return 0;
    *out = in.cylinder;
    PositiveHeight(&out->frame, &out->height);
    return 1;
}

int GetCylinderFromBase(const double* base, CylinderSpec* out)
{
    return CylinderFromBase(base, out, PRIM_CYLINDER);
}

int GetVerticalCylinder(CylinderSpec* out)
{
    return VerticalCylinder(out, PRIM_CYLINDER);
}

int GetConeFromBase(const double* base, CylinderSpec* out)
{
    return CylinderFromBase(base, out, PRIM_CONE);
}

int GetVerticalCone(CylinderSpec* out)
{
    return VerticalCylinder(out, PRIM_CONE);
}

// "Base point" with the option "Vertical": 0 point, 1 option, -1 otherwise.
static int AskBasePoint(double* point)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Base point";
    gp.options = "Vertical";
    const GetPointResult r = GetPoint(&gp);
    if (r == GP_POINT) {
        CopyPoint3(point, gp.point);
        return 0;
    }
    return r == GP_OPTION && gp.option == 0 ? 1 : -1;
}

int GetCylinder(CylinderSpec* out)
{
    double base[3];
    const int r = AskBasePoint(base);
    if (r == 0) return GetCylinderFromBase(base, out);
    return r == 1 ? GetVerticalCylinder(out) : 0;
}

int GetCone(CylinderSpec* out)
{
    double base[3];
    const int r = AskBasePoint(base);
    if (r == 0) return GetConeFromBase(base, out);
    return r == 1 ? GetVerticalCone(out) : 0;
}

// ---- truncated cones and tubes ----------------------------------------------------------------

// The two radii into the record: as given (truncated cone, refused when
// both are below 1e-6) or ordered inner then outer (tube).
static int SetTwoRadii(PrimitiveInput* in, const CircleSpec* first, const CircleSpec* second)
{
    double r1 = first->radius, r2 = second->radius;
    if (in->kind == PRIM_TCONE) {
        if (!(r1 >= kMinSize) && !(r2 >= kMinSize)) return RefuseSize("larger radius");
    } else if (r2 < r1) {
        const double t = r1;
        r1 = r2;
        r2 = t;
    }
    in->two.frame = first->frame;
    in->two.radius1 = r1;
    in->two.radius2 = r2;
    CopyPoint3(in->base, first->frame.origin);
    return 1;
}

static int TwoRadiusFromBase(const double* base, TwoRadiusSpec* out, int kind)
{
    CircleSpec first, second;
    if (!GetTwoRadii(base, &first, &second, "Radius", "Second radius")) return 0;
    PrimitiveInput in = {};
    in.kind = kind;
    if (!SetTwoRadii(&in, &first, &second)) return 0;
    if (!AskAxisEnd(&in)) return 0;
    *out = in.two;
    return 1;
}

static int VerticalTwoRadius(TwoRadiusSpec* out, int kind, const char* first_prompt,
                             const char* second_prompt)
{
    CircleSpec first, second;
    if (!GetCenterAndTwoRadii(&first, &second, "Base point", first_prompt, second_prompt)) return 0;
    PrimitiveInput in = {};
    in.kind = kind;
    if (!SetTwoRadii(&in, &first, &second)) return 0;
    if (!AskHeight(&in, &first.frame, first.frame.origin, nullptr)) return 0;
    *out = in.two;
    PositiveHeight(&out->frame, &out->height);
    return 1;
}

int GetTruncatedConeFromBase(const double* base, TwoRadiusSpec* out)
{
    return TwoRadiusFromBase(base, out, PRIM_TCONE);
}

int GetVerticalTruncatedCone(TwoRadiusSpec* out)
{
    return VerticalTwoRadius(out, PRIM_TCONE, "Bottom radius", "Top radius");
}

int GetTruncatedCone(TwoRadiusSpec* out)
{
    double base[3];
    const int r = AskBasePoint(base);
    if (r == 0) return GetTruncatedConeFromBase(base, out);
    return r == 1 ? GetVerticalTruncatedCone(out) : 0;
}

int GetTubeFromBase(const double* base, TwoRadiusSpec* out)
{
    return TwoRadiusFromBase(base, out, PRIM_TUBE);
}

int GetVerticalTube(TwoRadiusSpec* out)
{
    return VerticalTwoRadius(out, PRIM_TUBE, nullptr, nullptr);
}

int GetTube(TwoRadiusSpec* out)
{
    double base[3];
    const int r = AskBasePoint(base);
    if (r == 0) return GetTubeFromBase(base, out);
    return r == 1 ? GetVerticalTube(out) : 0;
}

// ---- spheres -------------------------------------------------------------------------------------

int GetSphere(CircleSpec* out)
{
    return GetCenterRadiusCircle(out, "Center point", "Radius", 0);
}

int GetSphereDiameterEnd(const double* first, CircleSpec* out)
{
    return GetCircleDiameterEnd(first, 0, out);
}

int GetTwoPointSphere(CircleSpec* out)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "First point";
    if (GetPoint(&gp) != GP_POINT) return 0;
    return GetSphereDiameterEnd(gp.point, out);
}

int GetThreePointSphere(CircleSpec* out)
{
    return GetThreePointCircle(out);
}

// ---- boxes ----------------------------------------------------------------------------------------

// The height of a box on the rectangle (normalised first), measured from
// its far corner along the normal.
static int BoxOnRectangle(RectangleSpec* rect, const char* prompt, BoxSpec* out)
{
    double far[3];
    AddScaledVectors2(rect->origin, rect->dir1, rect->len1, rect->dir2, rect->len2, far);
    NormalizeRectangle(rect);
    PrimitiveInput in = {};
    in.kind = PRIM_BOX;
    in.box.rect = *rect;
    CopyPoint3(in.base, far);
    AxisFrame frame;
    CopyPoint3(frame.origin, rect->origin);
    CopyPoint3(frame.x, rect->dir1);
    CopyPoint3(frame.y, rect->dir2);
    if (!AskHeight(&in, &frame, far, prompt)) return 0;
    *out = in.box;
    NormalizeBoxSpec(out);
    return 1;
}

int GetBox(BoxSpec* out)
{
    RectangleSpec rect;
    if (!GetCornerRectangle(&rect, "First corner", "Other corner")) return 0;
    return BoxOnRectangle(&rect, nullptr, out);
}

int GetThreePointBox(BoxSpec* out)
{
    RectangleSpec rect;
    if (!GetThreePointRectangle(&rect)) return 0;
    return BoxOnRectangle(&rect, "Height", out);
}

// ---- tori ---------------------------------------------------------------------------------------------

static void TorusFeedback(GETPOINT* gp)
{
    PrimitiveInput* in = (PrimitiveInput*)gp->user_data;
    const CircleSpec* c = &in->torus.circle;
    in->torus.minor = std::fabs(PointDistance(gp->point, c->frame.origin) - c->radius);
    in->valid = in->torus.minor >= 1e-6;
    CopyPoint3(in->top, gp->point);
    ShowPrimitive(gp, in);
}

int GetTorus(TorusSpec* out)
{
    PrimitiveInput in = {};
    in.kind = PRIM_TORUS;
    if (!GetCircle(&in.torus.circle, "Center point", "First radius", 0)) return 0;
    const CircleSpec* c = &in.torus.circle;
    CopyPoint3(in.base, c->frame.origin);
    GETPOINT gp;
    double minor;
    const int r = AskRadius(c->frame.origin, &c->frame, "Second radius", TorusFeedback, &in, &gp,
                            &minor);
    if (!r) return 0;
    // A picked point: its distance from the centre circle.
    if (r == 1) minor = std::fabs(minor - c->radius);
    if (!(minor >= kMinSize)) return RefuseSize("second radius");
    // A tube as wide as the hole or wider meets itself on the axis: no
    // solid.
    if (!(c->radius - minor >= kMinSize)) {
        ConsolePrint("The second radius must be smaller than the first radius.\n");
        return 0;
    }
    *out = in.torus;
    out->minor = minor;
    return 1;
}

// ---- builders ------------------------------------------------------------------------------------------

// The point at `height` along the frame's normal from its origin.
static void TopOf(const AxisFrame* frame, double height, double* out)
{
    double n[3];
    FrameNormal(frame, n);
    AddScaledVector(frame->origin, n, height, out);
}

void* NewCylinderSolid(const CylinderSpec* c)
{
    double top[3];
    TopOf(&c->frame, c->height, top);
    void* ob = nullptr;
    nk_cylinder(c->frame.origin, top, c->radius, 1, &ob);
    return ob;
}

void* NewConeSolid(const CylinderSpec* c)
{
    double apex[3];
    TopOf(&c->frame, c->height, apex);
    void* ob = nullptr;
    nk_cone(c->frame.origin, apex, c->radius, 0, 1, &ob);
    return ob;
}

void* NewTruncatedConeSolid(const TwoRadiusSpec* c)
{
    double top[3];
    TopOf(&c->frame, c->height, top);
    void* ob = nullptr;
    nk_cone(c->frame.origin, top, c->radius1, c->radius2, 1, &ob);
    return ob;
}

void* NewTubeSolid(const TwoRadiusSpec* t)
{
    double top[3];
    TopOf(&t->frame, t->height, top);
    NK_SHELL* sh = nullptr;
    nk_tube(t->frame.origin, top, t->radius1, t->radius2 - t->radius1, 0, &sh);
    return sh;
}

void* NewBoxSolid(const BoxSpec* box)
{
    double corners[12], n[3], v[3];
    GetRectangleCorners(&box->rect, corners);
    CrossProduct(box->rect.dir1, box->rect.dir2, n);
    NormalizeVectorOrZero(n);
    CopyPoint3(v, n);
    ScaleVector(v, box->height);
    if (IsZeroVector(v)) return nullptr;
    NK_SHELL* sh = nullptr;
    nk_box_4pts(corners, corners + 3, corners + 6, corners + 9, v, &sh);
    return sh;
}

void* NewSphereSolid(const CircleSpec* s)
{
    return nk_sh_sphere(s->frame.origin, s->radius);
}

void* NewPolarSphereSolid(const CircleSpec* s)
{
    int code = 0;
    NK_SURFACE* srf = nk_srf_sphere(s->frame.origin, s->radius, &code);
    if (!srf) return nullptr;
    // The poles lie on the line through the centre along (1, 0, 0): map the
    // frame (centre; N, y) onto (centre; x, y).
    AxisFrame from = s->frame;
    FrameNormal(&s->frame, from.x);
    OrientNkObject(srf, &from, &s->frame);
    return srf;
}

void* NewTorusSolid(const TorusSpec* t)
{
    double n[3];
    FrameNormal(&t->circle.frame, n);
    NK_SURFACE* srf = nullptr;
    nk_torus(t->circle.frame.origin, n, t->circle.radius - t->minor, t->minor, &srf);
    return srf;
}

// ---- commands ------------------------------------------------------------------------------------------

// Whether the kernel object bounds a solid: a shell or face by the one
// test of closedness, a surface (a torus, the polar sphere) as the shell
// the scene makes of it.
static bool IsSolid(void* ob)
{
    if (!ob || nk_ob_rec(ob) != NK_SURFACE_ID) return GI_IsClosedSolid(ob);
    NK_SHELL* sh = nullptr;
    const bool closed = nk_ob_to_sh(ob, &sh) == 0 && GI_IsClosedSolid(sh);
    nk_free((void**)&sh);
    return closed;
}

// Each command: its input, then the solid added when one could be built.
// An object that is no closed solid (a cylinder too low for its caps to
// be sewn on) is freed and the command says so, `failure` naming the
// shape.
template <typename Shape>
static int AddSolid(int (*input)(Shape*), void* (*build)(const Shape*), const char* failure)
{
    Shape shape;
    if (!input(&shape)) return 0;
    void* ob = build(&shape);
    if (IsSolid(ob)) {
        AddToScene(ob);
        return 1;
    }
    nk_free(&ob);
    ConsolePrint("%s\n", failure);
    return 1;
}

int CylinderCommand(void)
{
    return AddSolid(GetCylinder, NewCylinderSolid, "Unable to create a closed cylinder of that size.");
}

int ConeCommand(void)
{
    return AddSolid(GetCone, NewConeSolid, "Unable to create a closed cone of that size.");
}

int TruncatedConeCommand(void)
{
    return AddSolid(GetTruncatedCone, NewTruncatedConeSolid,
                    "Unable to create a closed truncated cone of that size.");
}

int TubeCommand(void)
{
    return AddSolid(GetTube, NewTubeSolid, "Unable to create a tube with those radii.");
}

int BoxCommand(void)
{
    return AddSolid(GetBox, NewBoxSolid, "Unable to create a closed box of that size.");
}

int ThreeBoxCommand(void)
{
    return AddSolid(GetThreePointBox, NewBoxSolid, "Unable to create a closed box of that size.");
}

int SphereCommand(void)
{
    return AddSolid(GetSphere, NewSphereSolid, "Unable to create a sphere of that size.");
}

int TwoSphereCommand(void)
{
    return AddSolid(GetTwoPointSphere, NewSphereSolid, "Unable to create a sphere of that size.");
}

int ThreeSphereCommand(void)
{
    return AddSolid(GetThreePointSphere, NewSphereSolid, "Unable to create a sphere of that size.");
}

int PolarSphereCommand(void)
{
    return AddSolid(GetSphere, NewPolarSphereSolid, "Unable to create a sphere of that size.");
}

int TorusCommand(void)
{
    return AddSolid(GetTorus, NewTorusSolid, "Unable to create a torus of that size.");
}

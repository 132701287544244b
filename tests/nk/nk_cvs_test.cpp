// Control points of kernel curves and faces: the commands that show and
// hide them, the points a face or curve hands out, moving selected points
// (the face's surface in place, a curve replaced by a new one) and the
// live drawing of a drag.
#include <cstring>
#include <vector>

#include "nk_scene_fixture.h"
#include "files/files_fixture.h"
#include "platform/gdi.h"

namespace nk_cvs_test {

namespace {

void Lift(const double* in, double* out, void*)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2] + 1;
}

// A 4 x 4 bicubic on [0, 1]^2 over the unit square, flat but for its
// middle points.
NK_SURFACE* Bicubic()
{
    std::vector<double> pts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {i / 3.0, j / 3.0, (i == 1 || i == 2) && j == 1 ? 0.5 : 0.0});
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    nk_set_sbox(s);
    return s;
}

class NkCvs : public NkScene {
protected:
    Header* Add(void* ob, bool select)
    {
        Header* h = NewNkObject(ob);
        EXPECT_TRUE(h);
        if (!h)
            return nullptr;
        CreateHeader(h);
        if (select)
            Class().select(h);
        return h;
    }
};

}  // namespace

// "ShowCV" gives a selected face its 16 surface points in grid order and a
// selected curve its control points; "ShowGrev" leaves faces alone;
// "HideCV" turns mode 1 off everywhere and leaves Greville mode on.
TEST_F(NkCvs, CommandsShowAndHide)
{
    Header* face = Add(Bicubic(), true);
    Header* curve = Add(CubicSpline(3), true);
    Header* other = Add(LineSpline(0, 5), false);
    ASSERT_EQ(nk_ob_rec(GetHeaderNkObject(face)), NK_FACE_ID);

    ASSERT_EQ(ShowGrevCommand(), 1);
    EXPECT_EQ(GetControlPointMode(GetHeaderNkObject(face)), 0);
    EXPECT_EQ(GetControlPointMode(GetHeaderNkObject(curve)), 2);
    EXPECT_EQ(GetControlPointMode(GetHeaderNkObject(other)), 0);
    Class().select(face);
    ASSERT_EQ(ShowCVCommand(), 1);
    EXPECT_EQ(GetControlPointMode(GetHeaderNkObject(face)), 1);
    EXPECT_EQ(GetControlPointMode(GetHeaderNkObject(curve)), 2);  // already in a mode

    double* pts = nullptr;
    uint8_t* sel = nullptr;
    int count = 0;
    ASSERT_EQ(Class().get_points(face, &pts, &sel, &count), 1);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(pts[3 * 5 + 0], 1 / 3.0);
    EXPECT_EQ(pts[3 * 5 + 1], 1 / 3.0);
    EXPECT_EQ(pts[3 * 5 + 2], 0.5);
    EXPECT_EQ(pts[3 * 15 + 0], 1.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sel[i], 0);
    EXPECT_EQ(Class().select(face), 0);     // while points are shown
    EXPECT_EQ(Class().deletable(face), 0);

    ASSERT_EQ(HideCVCommand(), 1);
    EXPECT_EQ(GetControlPointMode(GetHeaderNkObject(face)), 0);
    EXPECT_EQ(face->flags & HEADER_SELECTED, 0u);
    EXPECT_EQ(GetControlPointMode(GetHeaderNkObject(curve)), 2);
    EXPECT_EQ(Class().get_points(face, &pts, &sel, &count), 0);
    EXPECT_EQ(count, 0);
    SetControlPointMode(GetHeaderNkObject(curve), 0);
}

// A selected face point moved: the surface point moves, the face's box
// follows, the others stay.
TEST_F(NkCvs, MovingAFacePoint)
{
    Header* face = Add(Bicubic(), true);
    ShowCVCommand();
    double* pts = nullptr;
    uint8_t* sel = nullptr;
    int count = 0;
    ASSERT_EQ(Class().get_points(face, &pts, &sel, &count), 1);
    sel[5] = 1;
    ASSERT_EQ(Class().can_transform(face, Lift, nullptr, 1, 0), 1);
    ASSERT_EQ(Class().transform(face, Lift, nullptr, 1, 0), 1);
    NK_FACE* f = (NK_FACE*)GetHeaderNkObject(face);
    EXPECT_EQ(nk_srf_snode_at(f->srf, 1, 1)->Pw[2], 1.5);
    EXPECT_EQ(nk_srf_snode_at(f->srf, 2, 1)->Pw[2], 0.5);
    EXPECT_EQ(f->box->max[2], 1.5);
    ASSERT_EQ(Class().get_points(face, &pts, &sel, &count), 1);
    EXPECT_EQ(pts[3 * 5 + 2], 1.5);
    HideCVCommand();
}

// A selected curve point moved: the Header gets a new curve through the
// moved point (the old one is freed); dynamic draw shows the moved curve
// and puts the points back.
TEST_F(NkCvs, MovingACurvePoint)
{
    Viewport* vp = MakeViewport(200, 150);
    ASSERT_TRUE(vp);
    Header* curve = Add(CubicSpline(3), true);
    ShowCVCommand();
    double* pts = nullptr;
    uint8_t* sel = nullptr;
    int count = 0;
    ASSERT_EQ(Class().get_points(curve, &pts, &sel, &count), 1);
    ASSERT_EQ(count, 4);
    sel[1] = 1;

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectPen = pen;
    ASSERT_EQ(Class().dynamic_draw(curve, vp, nullptr, Lift, nullptr, 1, 0), 1);
    ASSERT_EQ(Class().get_points(curve, &pts, &sel, &count), 1);
    EXPECT_EQ(pts[3 * 1 + 2], 0.0);  // put back after the drawing

    void* before = GetHeaderNkObject(curve);
    ASSERT_EQ(Class().transform(curve, Lift, nullptr, 1, 0), 1);
    NK_CURVE* after = (NK_CURVE*)GetHeaderNkObject(curve);
    EXPECT_NE((void*)after, before);
    EXPECT_EQ(after->id, Root(curve));
    NK_NODE* p1 = after->bs0->node0->next;
    EXPECT_EQ(p1->Pw[0], 1.0);
    EXPECT_EQ(p1->Pw[1], 2.0);
    EXPECT_EQ(p1->Pw[2], 1.0);
    EXPECT_EQ(after->bs0->node0->next->next->Pw[2], 0.0);
    HideCVCommand();
    SelectPen = nullptr;
    DeleteObject(pen);
}

// Attributes and mode carried from one object to another; points marked
// by a screen rectangle and by a pick.
TEST_F(NkCvs, CopiedModeAndScreenMarking)
{
    Viewport* vp = MakeViewport(200, 150);
    ASSERT_TRUE(vp);
    Header* a = Add(Bicubic(), true);
    Header* b = Add(Bicubic(), false);
    void* fa = GetHeaderNkObject(a);
    void* fb = GetHeaderNkObject(b);
    EXPECT_EQ(CopyControlPointMode(fa, fb), 0);  // a shows no points yet
    ShowCVCommand();
    a->layer = 0;
    a->strings[1] = strdup("wood.bmp");
    a->value = 40;
    a->color[0] = 7;
    CopyNkObjectAttributes(fa, fb);
    EXPECT_EQ(GetControlPointMode(fb), 1);
    EXPECT_TRUE(b->flags & HEADER_SELECTED);
    EXPECT_STREQ(b->strings[1], "wood.bmp");
    EXPECT_NE(b->strings[1], a->strings[1]);
    EXPECT_EQ(b->value, 40);
    EXPECT_EQ(b->color[0], 7);

    double lo[2] = {0, 0}, hi[2] = {199, 149};
    EXPECT_EQ(SelectControlPointsInRect(fa, vp, hi, lo), 1);
    double* pts = nullptr;
    uint8_t* sel = nullptr;
    int count = 0;
    ASSERT_EQ(Class().get_points(a, &pts, &sel, &count), 1);
    int marked = 0;
    for (int i = 0; i < count; ++i)
        marked += sel[i];
    EXPECT_EQ(marked, 16);
    Class().deselect(a);
    double s[2];
    ASSERT_TRUE(ProjectWorldPoint(pts + 3 * 15, s, vp));
    EXPECT_EQ(SelectControlPointsNearPick(fa, vp, s, 1, 1), 1);
    ASSERT_EQ(Class().get_points(a, &pts, &sel, &count), 1);
    EXPECT_EQ(sel[15], 1);
    EXPECT_EQ(sel[0], 0);
    HideCVCommand();
}

// The commands as a user types them: "SelSurface", "ShowCV" shows the
// face's points, "ShowGrev" gives the selected curve Greville points,
// "HideCV" hides the face's and keeps the curve's.
TEST(ControlPointCommands, TypedInTheProgram)
{
    double angle = 0;
    nk_get_ang_tol(&angle);  // the program's start-up sets its own
    zktest::Session s;
    int modes[6] = {-1, -1, -1, -1, -1, -1};
    void* face = nullptr;
    void* curve = nullptr;
    s.Step([&] {
        Header* f = NewNkObject(Bicubic());
        Header* c = NewNkObject(CubicSpline(3));
        ASSERT_TRUE(f && c);
        CreateHeader(f);
        CreateHeader(c);
        face = GetHeaderNkObject(f);
        curve = GetHeaderNkObject(c);
    });
    s.Type("SelSurface");
    s.Type("ShowCV");
    s.Step([&] {
        modes[0] = GetControlPointMode(face);
        modes[1] = GetControlPointMode(curve);
        ClassTable[NkObjectClassIndex].select(GetNkObjectHeader(curve));
    });
    s.Type("ShowGrev");
    s.Step([&] {
        modes[2] = GetControlPointMode(face);
        modes[3] = GetControlPointMode(curve);
    });
    s.Type("HideCV");
    s.Step([&] {
        modes[4] = GetControlPointMode(face);
        modes[5] = GetControlPointMode(curve);
    });
    s.Run();
    nk_set_ang_tol(angle);
    EXPECT_EQ(std::vector<int>(modes, modes + 6), (std::vector<int>{1, 0, 1, 2, 0, 2}));
}

}  // namespace nk_cvs_test

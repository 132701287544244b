// The transform machinery over a test-only class: which objects are
// replaced or copied, what the undo record holds, refusals, failed
// duplicates and transforms, control-point mode; the frame routines and
// the plane angle.
#include "commands/commands.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace transform_test {

namespace {

// A point object whose class can be told to refuse kinds, to fail a
// duplicate or a transform, or to show control points.
struct Dot {
    Header h;
    double p[3];
    int refused_kinds;  // bit k: kind k refused
    int points_shown;
    int fail_duplicate;
    int fail_transform;
    int deselected;
};

int dot_class = -1;

Dot* AsDot(Header* h) { return (Dot*)h; }

int FreeDot(Header* h)
{
    UnlinkHeader(h);
    free(h);
    return 1;
}

Header* DuplicateDot(Header* h)
{
    if (AsDot(h)->fail_duplicate)
        return nullptr;
    Dot* d = (Dot*)calloc(1, sizeof(Dot));
    *d = *AsDot(h);
    d->h.next = d->h.prev = nullptr;
    return &d->h;
}

int CanTransformDot(Header* h, PointFunction, void*, int kind, int)
{
    return !(AsDot(h)->refused_kinds & (1 << kind));
}

int TransformDot(Header* h, PointFunction f, void* data, int, int)
{
    if (AsDot(h)->fail_transform)
        return 0;
    f(AsDot(h)->p, AsDot(h)->p, data);
    return 1;
}

int DotBox(Header* h, WorldBox* box)
{
    for (int i = 0; i < 3; i++)
        box->min[i] = box->max[i] = AsDot(h)->p[i];
    box->valid = 1;
    return 1;
}

int DeselectDot(Header* h)
{
    AsDot(h)->deselected = 1;
    if (!AsDot(h)->points_shown)
        h->flags &= ~(uint32_t)HEADER_SELECTED;
    return 1;
}

int DotPointsShown(Header* h) { return AsDot(h)->points_shown; }

struct Machinery : zktest::AppState {
    void SetUp() override
    {
        AppState::SetUp();
        dot_class = NextClassIndex();
        ClassRecord& c = ClassTable[dot_class];
        c = {};
        c.name = strdup("Dot");
        c.free_object = FreeDot;
        c.duplicate = DuplicateDot;
        c.can_transform = CanTransformDot;
        c.transform = TransformDot;
        c.world_box = DotBox;
        c.deselect = DeselectDot;
        c.points_shown = DotPointsShown;
        InitUndoRecord(&CommandUndoRecord);
    }
    void TearDown() override
    {
        CloseUndoRecord(&CommandUndoRecord, 1);
        AppState::TearDown();
    }
    // A selected dot at x in the scene.
    Dot* Add(double x, int selected = 1)
    {
        Dot* d = (Dot*)calloc(1, sizeof(Dot));
        d->h.class_index = (int16_t)dot_class;
        d->p[0] = x;
        if (selected)
            d->h.flags |= HEADER_SELECTED;
        CreateHeader(&d->h);
        return d;
    }
    // The x of every dot in the scene, newest first.
    static std::vector<double> Xs()
    {
        std::vector<double> xs;
        for (Header* h = FirstHeader; h; h = h->next)
            xs.push_back(AsDot(h)->p[0]);
        return xs;
    }
};

MoveSpec Shift(double dx)
{
    MoveSpec m = {};
    m.offset[0] = m.delta[0] = dx;
    return m;
}

// Each selected object is replaced by a moved copy, newest first; the
// sources wait in the undo record, so one Undo brings them back.
TEST_F(Machinery, ReplacesSelectedObjectsByTransformedCopies)
{
    Dot* a = Add(1);
    Add(2, 0);
    Dot* c = Add(3);
    MoveSpec m = Shift(10);
    TransformSelected(TranslatePoint, &m, Similarity, 0);
    EXPECT_EQ(Xs(), (std::vector<double>{11, 13, 2}));
    EXPECT_EQ(CommandUndoRecord.undone.count, 2);
    EXPECT_EQ(CommandUndoRecord.active.count, 2 + 3);  // the three Adds and two copies
    EXPECT_TRUE(a->h.flags & HEADER_IN_UNDO);
    EXPECT_TRUE(c->h.flags & HEADER_IN_UNDO);
    EXPECT_TRUE(FirstHeader->flags & HEADER_SELECTED);
}

// Refusals per kind, a failed duplicate, a failed transform and a map that
// leaves the range of numbers: the object stays as it was, in the scene.
TEST_F(Machinery, RefusedObjectsStayUntouched)
{
    struct {
        int refused_kinds, fail_duplicate, fail_transform;
        double dx;
        int kind;
        double x;
    } cases[] = {
        {1 << Deform, 0, 0, 1, Deform, 0},        {1 << Affine, 0, 0, 1, Affine, 0},
        {1 << Deform, 0, 0, 1, Similarity, 1},    {0, 1, 0, 1, Similarity, 0},
        {0, 0, 1, 1, Similarity, 0},              {0, 0, 0, INFINITY, Similarity, 0},
    };
    for (const auto& k : cases) {
        FreeAllHeaders();
        Dot* d = Add(0);
        d->refused_kinds = k.refused_kinds;
        d->fail_duplicate = k.fail_duplicate;
        d->fail_transform = k.fail_transform;
        MoveSpec m = Shift(k.dx);
        TransformSelected(TranslatePoint, &m, k.kind, 0);
        ASSERT_EQ(Xs().size(), 1u);
        EXPECT_EQ(Xs()[0], k.x) << "refused " << k.refused_kinds << " kind " << k.kind;
        EXPECT_EQ(FirstHeader == &d->h, k.x == 0);
    }
}

// Copies go beside the sources: the sources stay selected for the next
// answer, the copies are deselected unless the source shows control points.
TEST_F(Machinery, CopiesKeepTheSourcesSelected)
{
    Dot* plain = Add(1);
    Dot* points = Add(2);
    points->points_shown = 1;
    MoveSpec m = Shift(10);
    AddTransformedCopies(TranslatePoint, &m, Similarity, 0);
    AddTransformedCopies(TranslatePoint, &m, Similarity, 0);
    // The first copy of the control-point object is selected, so the second
    // pass copies it as well.
    EXPECT_EQ(Xs(), (std::vector<double>{11, 12, 22, 11, 12, 2, 1}));
    for (Header* h = FirstHeader; h; h = h->next) {
        const bool source = h == &plain->h || h == &points->h;
        EXPECT_EQ((h->flags & HEADER_SELECTED) != 0, source || AsDot(h)->points_shown)
            << AsDot(h)->p[0];
        EXPECT_EQ(AsDot(h)->deselected, source ? 0 : 1);
    }
    EXPECT_EQ(CommandUndoRecord.undone.count, 0);
}

TEST(FrameRoutines, PlaneAngleRunsCounterClockwise)
{
    const AxisFrame top = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, my[3] = {0, -1, 0};
    const double off[3] = {1, 1, 1};
    double a = -1;
    ASSERT_EQ(GetPlaneAngle(&top, c, x, y, &a), 1);
    EXPECT_NEAR(a, M_PI / 2, 1e-15);
    ASSERT_EQ(GetPlaneAngle(&top, c, x, my, &a), 1);
    EXPECT_NEAR(a, 3 * M_PI / 2, 1e-15);
    ASSERT_EQ(GetPlaneAngle(&top, c, x, x, &a), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(GetPlaneAngle(&top, c, c, x, &a), 0);
    EXPECT_EQ(GetPlaneAngle(&top, c, x, off, &a), 0);
}

TEST(FrameRoutines, QuadrantsAndTwoLengthFrames)
{
    const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const double pts[][3] = {{1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(GetQuadrant(c, x, y, pts[k]), k);

    // A rectangle scaled by 2 about the origin: lengths double, axes stay
    // unit; with the swap flag the axes trade places.
    RectangleSpec r = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 4};
    auto twice = [](const double* in, double* out, void*) {
        for (int i = 0; i < 3; i++) out[i] = 2 * in[i];
    };
    TransformFrameTwoLengths(&r, twice, nullptr, 1);
    EXPECT_EQ(r.origin[0], 2);
    EXPECT_EQ(r.dir1[1], 1);
    EXPECT_EQ(r.dir2[0], 1);
    EXPECT_EQ(r.len1, 6);
    EXPECT_EQ(r.len2, 8);
}

}  // namespace

}  // namespace transform_test

// The Point class: its chunk, drawing (marker, annotations, hidden layer),
// screen rectangle and picks, and the "Point" command typed into the program
// with Undo and a save and open of the model file.
#include <cstdlib>
#include <cstring>

#include "files/files_fixture.h"
#include "objclass_fixture.h"

namespace pointobject_test {

namespace {

class PointClassTest : public ObjectClassTest {
protected:
    void SetUp() override
    {
        ObjectClassTest::SetUp();
        RegisterSpotlightClass();
        RegisterPointClass();
        ASSERT_EQ(PointClass, 3);
    }
    PointObject* Make(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        return reinterpret_cast<PointObject*>(NewPointObject(p));
    }
    ClassRecord& Cls() { return ClassTable[PointClass]; }
};

TEST_F(PointClassTest, ChunkRoundTripAndBadLengths)
{
    CurrentLayer = 1;
    PointObject* p = Make(1.5, -2.25, 1e300);
    p->h.flags = HEADER_SELECTED;
    p->h.layer = 0;
    void* buffer = nullptr;
    int size = 0;
    ASSERT_EQ(Cls().write_chunk(&p->h, &buffer, &size), 1);
    ASSERT_EQ(size, 24);
    const uint8_t* b = static_cast<const uint8_t*>(buffer);
    // 1.5 as a little-endian double.
    const uint8_t one_and_half[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_EQ(memcmp(b, one_and_half, 8), 0);

    SceneChunk chunk = {0, 24, buffer};
    PointObject* q = reinterpret_cast<PointObject*>(Cls().read_chunk(&chunk));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->point[0], 1.5);
    EXPECT_EQ(q->point[1], -2.25);
    EXPECT_EQ(q->point[2], 1e300);
    EXPECT_EQ(q->h.layer, 1);  // the current layer, not the writer's
    EXPECT_EQ(q->h.flags, 0u);
    EXPECT_EQ(q->h.class_index, PointClass);
    EXPECT_EQ(q->h.color[0] & q->h.color[1] & q->h.color[2], 255);
    EXPECT_EQ(q->h.color[3], 0);

    for (int length : {23, 25, 0}) {
        SceneChunk bad = {0, length, buffer};
        Header* h = nullptr;
        EXPECT_EQ(ConsoleOf([&] { h = Cls().read_chunk(&bad); }), "Bogus Point Chunk!\n")
            << length;
        EXPECT_EQ(h, nullptr);
    }
    free(buffer);
    FreeHeader(&p->h);
    FreeHeader(&q->h);
}

TEST_F(PointClassTest, DuplicateTransformAndBox)
{
    PointObject* p = Make(1, 2, 3);
    p->h.layer = 1;
    p->h.color[0] = 7;
    p->h.flags = HEADER_SELECTED;
    p->h.value = 40;
    p->h.strings[1] = strdup("wood.png");
    UserString* dot = AddUserString(&p->h, "ZkAnnotateDot");
    dot->data = strdup("A1");
    dot->size = 3;
    PointObject* d = reinterpret_cast<PointObject*>(Cls().duplicate(&p->h));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->h.layer, 1);
    EXPECT_EQ(d->h.color[0], 7);
    EXPECT_EQ(d->h.flags, uint32_t(HEADER_SELECTED));
    EXPECT_EQ(d->h.value, 40);
    EXPECT_STREQ(d->h.strings[1], "wood.png");
    // The annotation's text goes with the copy (a copy of its own).
    UserString* copied = FindUserString(&d->h, "ZkAnnotateDot");
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->size, 3);
    EXPECT_NE(copied->data, dot->data);
    EXPECT_STREQ(static_cast<const char*>(copied->data), "A1");
    EXPECT_EQ(d->point[2], 3);

    auto shift = [](const double* in, double* out, void* data) {
        for (int i = 0; i < 3; i++) out[i] = in[i] + static_cast<double*>(data)[i];
    };
    double by[3] = {10, 20, 30};
    ASSERT_EQ(Cls().transform(&d->h, shift, by, 1, 0), 1);
    WorldBox box;
    ASSERT_EQ(Cls().world_box(&d->h, &box), 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(box.min[i], (i + 1) * 11.0);
        EXPECT_EQ(box.max[i], (i + 1) * 11.0);
    }
    FreeHeader(&p->h);
    FreeHeader(&d->h);
}

// The point is drawn by the second pass only, in its layer's colour or the
// selection colour; an annotation replaces the marker; a hidden layer draws
// nothing even with annotations.
TEST_F(PointClassTest, DrawnMarkerAnnotationsAndHiddenLayer)
{
    PointObject* p = Make(0, 0, 0);
    Cls().draw(&p->h, vp, nullptr);
    EXPECT_EQ(Drawn(), 0);
    Cls().draw_selected(&p->h, vp, nullptr);
    // The 5 x 5 marker: its ring in the layer colour around a white middle.
    EXPECT_EQ(PixelAt(p->point), 255);
    EXPECT_EQ(Count(layer_color), 16);

    Clear();
    p->h.flags = HEADER_SELECTED;
    DrawBoth(&p->h, vp);
    EXPECT_EQ(Count(select_color), 16);

    // A dot annotation: a black dot with white text, no marker.
    Clear();
    UserString* u = AddUserString(&p->h, "ZkAnnotateDot");
    u->data = strdup("A");
    u->size = 2;
    DrawBoth(&p->h, vp);
    EXPECT_EQ(Count(select_color), 0);
    EXPECT_GT(Drawn(), 20);  // the dot
    EXPECT_EQ(Count(layer_color), 0);
    EXPECT_GT(Count(RgbToPaletteIndex(255, 255, 255)), 0);
    EXPECT_EQ(PixelAt(p->point) == BackgroundIndex, false);

    // With the arrow too: the dot and the arrow, still no marker.
    const int dot_only = Drawn();
    Clear();
    UserString* a = AddUserString(&p->h, "ZkAnnotateArrow");
    double* offset = static_cast<double*>(calloc(3, sizeof(double)));
    const double right[3] = {1, 0, 0};
    double s0[2], s1[2];
    ASSERT_TRUE(ProjectWorldPoint(p->point, s0, vp) && ProjectWorldPoint(right, s1, vp));
    offset[0] = 40 / (s1[0] - s0[0]);  // 40 pixels to the right
    a->data = offset;
    a->size = 3 * sizeof(double);
    DrawBoth(&p->h, vp);
    EXPECT_GT(Drawn(), dot_only);
    EXPECT_EQ(Count(select_color), 0);

    Clear();
    p->h.layer = 1;
    DrawBoth(&p->h, vp);
    EXPECT_EQ(Drawn(), 0);
    FreeHeader(&p->h);
}

// The screen rectangle is the point's 8 x 8 box clipped to the viewport;
// a point a little outside still yields the clipped part.
TEST_F(PointClassTest, ScreenRectangleClipsToTheViewport)
{
    PointObject* p = Make(0, 0, 0);
    double s[2];
    ASSERT_TRUE(ProjectWorldPoint(p->point, s, vp));
    double r[4];
    ASSERT_EQ(Cls().screen_rect(&p->h, vp, r), 1);
    EXPECT_EQ(r[0], s[0] - 4);
    EXPECT_EQ(r[3], s[1] + 4);

    // Move the point so it projects 2 pixels left of the viewport.
    struct Case {
        double dx, dy;  // pixels from the left edge
        double x0, x1;
    } cases[] = {{-2, 0, 0, 2}, {-5, 0, 0, 0}, {0, 0, 0, 4}};
    for (const Case& c : cases) {
        double target[2] = {c.dx, s[1]};
        // Pixels are linear in world x in a Top view.
        double q[3] = {0, 0, 0}, sx[2];
        q[0] = 1;
        ProjectWorldPoint(q, sx, vp);
        const double per_unit = sx[0] - s[0];
        p->point[0] = (target[0] - s[0]) / per_unit;
        ASSERT_EQ(Cls().screen_rect(&p->h, vp, r), 1);
        EXPECT_NEAR(r[0], c.x0, 1e-6) << c.dx;
        EXPECT_NEAR(r[2], c.x1, 1e-6) << c.dx;
    }
    FreeHeader(&p->h);
}

// A click on the marker is distance 0; a click beside it measures from a
// corner of the marker; a rectangle around the point holds it.
TEST_F(PointClassTest, PickAndRectangle)
{
    PointObject* p = Make(0, 0, 0);
    double s[2];
    ASSERT_TRUE(ProjectWorldPoint(p->point, s, vp));
    double w[2] = {s[0], s[1]};
    FlipScreenY(vp, w);  // the click comes in window rows
    double d = -1;
    ASSERT_EQ(Cls().pick_nearest(&p->h, vp, w, 5.5, &d), 1);
    EXPECT_EQ(d, 0);
    const double beside[2] = {w[0] + 2 + 3, w[1]};
    ASSERT_EQ(Cls().pick_nearest(&p->h, vp, beside, 5.5, &d), 1);
    EXPECT_EQ(d, 9 + 4);  // from the marker's corner
    const double far[2] = {w[0] + 2 + 6, w[1]};
    EXPECT_EQ(Cls().pick_nearest(&p->h, vp, far, 5.5, &d), 0);

    const double c0[2] = {w[0] - 1, w[1] - 1}, c1[2] = {w[0] + 1, w[1] + 1};
    int result = -1;
    EXPECT_EQ(Cls().select_rect(&p->h, vp, c0, c1, &result), 1);
    const double c2[2] = {w[0] + 1, w[1] - 1};
    EXPECT_EQ(Cls().select_rect(&p->h, vp, c2, c1, &result), 0);
    FreeHeader(&p->h);
}

// "Point" typed with its coordinates, then Undo; then a point saved in a
// model file and opened again.
TEST(PointCommand, TypedUndoneSavedAndOpened)
{
    zktest::Session s;
    const std::string path = s.Path("point.3dm");
    std::string after_point, after_undo, opened;
    auto describe = [] {
        std::string text;
        for (Header* h = FirstHeader; h; h = h->next) {
            if (h->class_index != FindClassByName("Point")) continue;
            const PointObject* p = reinterpret_cast<PointObject*>(h);
            char line[160];
            snprintf(line, sizeof line, "%g,%g,%g layer %d color %d,%d,%d,%d flags %u;", p->point[0],
                     p->point[1], p->point[2], h->layer, h->color[0], h->color[1], h->color[2],
                     h->color[3], h->flags);
            text += line;
        }
        return text;
    };
    s.Type("Point");
    s.Type("1,2,3");
    s.Step([&] { after_point = describe(); });
    s.Type("Undo");
    s.Step([&] { after_undo = describe(); });
    s.Type("Point");
    s.Type("-4.5,0.125,1e-3");
    s.Type("SaveAs " + path);
    s.Type("Open " + path);
    s.Step([&] { opened = describe(); });
    const std::string console = s.Run();
    EXPECT_EQ(after_point, "1,2,3 layer 0 color 255,255,255,0 flags 0;");
    EXPECT_EQ(after_undo, "");
    EXPECT_EQ(opened, "-4.5,0.125,0.001 layer 0 color 255,255,255,0 flags 0;");
    EXPECT_NE(console.find("Command: Point\n"), std::string::npos) << console;
}

}  // namespace

}  // namespace pointobject_test

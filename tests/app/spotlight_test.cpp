// The Spotlight class: the cone made positive, its outline, chunk, display
// list and drawing, transforms, picks and "SetHotspot".
#include <cmath>
#include <cstdlib>

#include "files/files_fixture.h"
#include "objclass_fixture.h"

namespace spotlight_test {

namespace {

class SpotlightTest : public ObjectClassTest {
protected:
    void SetUp() override
    {
        ObjectClassTest::SetUp();
        RegisterSpotlightClass();
        ASSERT_EQ(SpotlightClass, 2);
    }
    ClassRecord& Cls() { return ClassTable[SpotlightClass]; }
    static SpotlightObject* Spot(Header* h) { return reinterpret_cast<SpotlightObject*>(h); }
};

const ConeRecord kCone = {{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 2, 5};

void ExpectApex(const SpotlightObject* s, double x, double y, double z)
{
    const double* apex = s->outline + 6 * 30 + 3;
    EXPECT_NEAR(apex[0], x, 1e-12);
    EXPECT_NEAR(apex[1], y, 1e-12);
    EXPECT_NEAR(apex[2], z, 1e-12);
}

// A negative height keeps the apex: the height turns positive and the x
// axis reverses; the chunk then carries the normalised cone.
TEST_F(SpotlightTest, NegativeHeightAndChunk)
{
    ConeRecord c = kCone;
    c.height = -5;
    SpotlightObject* s = Spot(NewSpotlightObject(&c));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cone.height, 5);
    EXPECT_EQ(s->cone.x[0], -1);
    EXPECT_EQ(s->hotspot, 0.5);
    EXPECT_EQ(s->segment_count, 34);
    ExpectApex(s, 1, 2, -2);
    // Segment 30 starts at centre + r x and every circle point is at radius 2.
    EXPECT_NEAR(s->outline[6 * 30], -1, 1e-12);
    for (int k = 0; k < 30; k++)
        EXPECT_NEAR(std::hypot(s->outline[6 * k] - 1, s->outline[6 * k + 1] - 2), 2, 1e-12);

    s->hotspot = 0.75;
    void* buffer = nullptr;
    int size = 0;
    ASSERT_EQ(Cls().write_chunk(&s->h, &buffer, &size), 1);
    ASSERT_EQ(size, 96);
    SceneChunk chunk = {0, 96, buffer};
    SpotlightObject* r = Spot(Cls().read_chunk(&chunk));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(memcmp(&r->cone, &s->cone, sizeof(ConeRecord)), 0);
    EXPECT_EQ(r->hotspot, 0.75);
    ExpectApex(r, 1, 2, -2);
    for (int length : {95, 97, 88}) {
        SceneChunk bad = {0, length, buffer};
        Header* h = nullptr;
        EXPECT_EQ(ConsoleOf([&] { h = Cls().read_chunk(&bad); }), "Bogus Spotlight Chunk\n");
        EXPECT_EQ(h, nullptr);
    }
    free(buffer);

    WorldBox box;
    ASSERT_EQ(Cls().world_box(&r->h, &box), 1);
    EXPECT_NEAR(box.min[0], -1, 1e-12);
    EXPECT_NEAR(box.max[1], 4, 1e-12);
    EXPECT_NEAR(box.min[2], -2, 1e-12);
    EXPECT_NEAR(box.max[2], 3, 1e-12);
    FreeHeader(&s->h);
    FreeHeader(&r->h);
}

// Moving keeps the outline on the moved cone; a transform of another kind
// is refused and leaves the object.
TEST_F(SpotlightTest, TransformKeepsOutlineAndRefusesOtherKinds)
{
    SpotlightObject* s = Spot(NewSpotlightObject(&kCone));
    auto scale_about_origin = [](const double* in, double* out, void*) {
        for (int i = 0; i < 3; i++) out[i] = 2 * in[i];
    };
    EXPECT_EQ(Cls().can_transform(&s->h, scale_about_origin, nullptr, 2, 0), 0);
    EXPECT_EQ(Cls().transform(&s->h, scale_about_origin, nullptr, 2, 0), 0);
    EXPECT_EQ(s->cone.radius, 2);
    ASSERT_EQ(Cls().transform(&s->h, scale_about_origin, nullptr, 1, 0), 1);
    EXPECT_NEAR(s->cone.radius, 4, 1e-12);
    EXPECT_NEAR(s->cone.height, 10, 1e-12);
    EXPECT_NEAR(s->cone.center[2], 6, 1e-12);
    ExpectApex(s, 2, 4, 16);
    // The outline equals that of a spotlight made from the moved cone.
    SpotlightObject* fresh = Spot(NewSpotlightObject(&s->cone));
    for (int i = 0; i < 34 * 6; i++) EXPECT_NEAR(s->outline[i], fresh->outline[i], 1e-12) << i;
    FreeHeader(&s->h);
    FreeHeader(&fresh->h);
}

// The display list holds the projected outline; drawing paints it in the
// layer colour or, selected, in the selection colour; a hidden layer keeps
// an empty list and draws nothing; a click on a line picks it.
TEST_F(SpotlightTest, DisplayListDrawingAndPicks)
{
    ConeRecord c = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 5};
    SpotlightObject* s = Spot(NewSpotlightObject(&c));
    ASSERT_EQ(Cls().build_dlist(&s->h, vp), 1);
    Dlist* d = FindDlist(static_cast<Dlist*>(s->h.display), vp);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numlines, 34);
    DrawBoth(&s->h, vp);
    const int plain = Count(layer_color);
    EXPECT_GT(plain, 20);
    const double rim[3] = {2, 0, 0};
    EXPECT_EQ(PixelAt(rim), layer_color);

    Clear();
    s->h.flags = HEADER_SELECTED;
    DrawBoth(&s->h, vp);
    EXPECT_EQ(Count(select_color), plain);
    EXPECT_EQ(Count(layer_color), 0);

    double sp[2];
    ASSERT_TRUE(ProjectWorldPoint(rim, sp, vp));
    FlipScreenY(vp, sp);
    double dist = -1;
    EXPECT_EQ(Cls().pick_nearest(&s->h, vp, sp, 5.5, &dist), 1);
    EXPECT_LE(dist, 1.0);
    const double away[2] = {1, 1};
    EXPECT_EQ(Cls().pick_nearest(&s->h, vp, away, 5.5, &dist), 0);

    Clear();
    s->h.layer = 1;
    ASSERT_EQ(Cls().build_dlist(&s->h, vp), 1);
    EXPECT_EQ(d->numlines, 0);
    DrawBoth(&s->h, vp);
    EXPECT_EQ(Drawn(), 0);

    // Without a display list the painter says so.
    Cls().drop_dlist(&s->h, vp);
    s->h.layer = 0;
    EXPECT_EQ(ConsoleOf([&] { PaintSpotlight(&s->h, vp); }),
              "Couldn't find  dlist to paint a spotlight\n");
    FreeHeader(&s->h);
}

// A dynamic draw asked to stop draws nothing and returns 0.
TEST_F(SpotlightTest, DynamicDrawStopsAndOtherKindsDrawNothing)
{
    SpotlightObject* s = Spot(NewSpotlightObject(&kCone));
    EXPECT_EQ(Cls().dynamic_draw(&s->h, vp, [] { return 1; }, nullptr, nullptr, 1, 0), 0);
    EXPECT_EQ(Cls().dynamic_draw(&s->h, vp, nullptr, nullptr, nullptr, 2, 0), 0);
    EXPECT_EQ(vp->damaged.right - vp->damaged.left, 0);
    FreeHeader(&s->h);
}

// "SetHotspot" sets every selected spotlight (no range check) and leaves
// the others; with none selected it changes nothing; the spotlights come
// back from a saved model file with their cones and hotspots.
TEST(SpotlightCommands, SetHotspotAndModelFile)
{
    zktest::Session s;
    const std::string path = s.Path("lights.3dm");
    std::string hotspots, opened;
    auto describe = [] {
        std::string text;
        for (Header* h = FirstHeader; h; h = h->next) {
            if (h->class_index != SpotlightClass) continue;
            const SpotlightObject* o = reinterpret_cast<SpotlightObject*>(h);
            char line[120];
            snprintf(line, sizeof line, "%g h%g x%g;", o->hotspot, o->cone.height, o->cone.x[0]);
            text += line;
        }
        return text;
    };
    s.Step([] {
        const ConeRecord down = {{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, 2, -5};
        for (const ConeRecord* c : {&kCone, &down}) AddObjectToScene(NewSpotlightObject(c));
        FirstHeader->flags |= HEADER_SELECTED;  // the second one
    });
    s.Type("SetHotspot");
    s.Type("2");
    s.Step([&] { hotspots = describe(); });
    s.Type("SaveAs " + path);
    s.Type("Open " + path);
    s.Step([&] { opened = describe(); });
    const std::string console = s.Run();
    EXPECT_EQ(hotspots, "2 h5 x-1;0.5 h5 x1;");
    // The file gives the objects back; their order in the scene list is the file's business.
    EXPECT_TRUE(opened == hotspots || opened == "0.5 h5 x1;2 h5 x-1;") << opened;
    EXPECT_NE(console.find("Set spotlight hotspot to what?"), std::string::npos) << console;
}

// "Spotlight" typed: base point, radius and the axis end make the cone.
TEST(SpotlightCommands, TypedCone)
{
    zktest::Session s;
    std::string made;
    s.Type("Spotlight");
    s.Type("1,2,3");
    s.Type("2");
    s.Type("1,2,8");
    s.Step([&] {
        for (Header* h = FirstHeader; h; h = h->next) {
            if (h->class_index != SpotlightClass) continue;
            const SpotlightObject* o = reinterpret_cast<SpotlightObject*>(h);
            double n[3];
            CrossProduct(o->cone.x, o->cone.y, n);
            char line[120];
            snprintf(line, sizeof line, "r%g h%g n%g,%g,%g hot%g;", o->cone.radius, o->cone.height,
                     n[0], n[1], n[2], o->hotspot);
            made += line;
        }
    });
    ZkAutoAnswer("messagebox", "No");
    const std::string console = s.Run();
    EXPECT_EQ(made, "r2 h5 n0,0,1 hot0.5;");
    EXPECT_NE(console.find("Command: Spotlight\nBase point (Vertical): 1,2,3\nRadius: 2\n"),
              std::string::npos)
        << console;
}

}  // namespace

}  // namespace spotlight_test

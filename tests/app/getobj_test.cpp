// Object input driven by typed tokens and clicks on a headless viewport.
#include "app/app.h"
#include "display/display.h"
#include "display/vpfixture.h"
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <string>

namespace getobj_test {

namespace {

// Gives object input a real viewport and a command buffer but no geometry, so clicks hit nothing
// and results come from tokens or from the request's own fields. Run takes any callable, which
// lets the same helper drive GetObj and GetObjects.
struct ObjectInput : ViewportTest {
    Viewport* vp = nullptr;
    std::string out;

    void SetUp() override
    {
        ViewportTest::SetUp();
        ASSERT_TRUE(InitCommandBuffers());
        InitLayers();
        InModalInput = 0;
        vp = MakeViewport(200, 150);
        ASSERT_NE(vp, nullptr);
        SetActiveViewport(vp);
    }
    void TearDown() override
    {
        FreeCommandBuffers();
        FreeLayers();
        ViewportTest::TearDown();
    }
    // Each line typed in turn ("" is Enter).
    template <typename F>
    int Run(F input, std::initializer_list<const char*> lines)
    {
        // All lines are queued before the input starts and are read in order, so a list has to end
        // with one that finishes the request.
        for (const char* l : lines) QueueCommandText(l);
        testing::internal::CaptureStdout();
        const int r = input();
        out = testing::internal::GetCapturedStdout();
        return r;
    }
};

// Starts at -1 so that a callback that never ran cannot pass for a level.
int SeenLevel = -1;
// Notes the level while the call is still running, since it is back at 0 afterwards. Accepting
// "probe" ends the request with GP_STRING; other words are passed over.
int RecordLevel(GETOBJ* request)
{
    SeenLevel = request->level;
    return strcmp(request->string, "probe") == 0;
}

}  // namespace

TEST_F(ObjectInput, TypedTokensAndTheRequestRecord)
{
    GETOBJ go;
    InitGetObj(&go);
    EXPECT_EQ(go.check, 225);
    struct Case {
        int flags;
        const char* options;
        const char* typed;
        int result;
    };
    // Each row sets just the flag or option list that its token needs; "!" needs neither.
    const Case cases[] = {
        {GPF_ENTER, nullptr, "", GP_ENTER},       {GPF_UNDO, nullptr, "U", GP_UNDO},
        {GPF_NUMBER, nullptr, "4.5", GP_NUMBER},  {0, "Copy Move", "move", GP_OPTION},
        {0, nullptr, "!", GP_CANCEL},
    };
    for (const Case& c : cases) {
        go.flags = c.flags;
        go.options = c.options;
        EXPECT_EQ(Run([&] { return GetObj(&go); }, {c.typed}), c.result) << c.typed;
        EXPECT_EQ(go.check, 225);  // the request serves the next call as it is
    }
    // The number comes from the third case and the option from the fourth; the later calls left
    // both in place. Options count from 0 and ignore case, so "move" in "Copy Move" gives 1.
    EXPECT_EQ(go.number, 4.5);
    EXPECT_EQ(go.option, 1);
    EXPECT_EQ(out, "Choose an object: ");

    // Without its flag a word is dropped and the wait goes on.
    go = {};
    InitGetObj(&go);
    // With no flags set, "u" and "4" are dropped and "!" is what ends the wait.
    EXPECT_EQ(Run([&] { return GetObj(&go); }, {"u", "4", "!"}), GP_CANCEL);

    // A level word holds for the rest of the call only; shells only become
    // faces and shells of whole scene objects.
    go.kind = 16;
    go.string_callback = RecordLevel;
    // "EDGE" raises the level to 2, which the callback sees when "probe" arrives. On return the
    // level is 0 again, while kind has gone from 16 to 24, gaining the 8 bit.
    EXPECT_EQ(Run([&] { return GetObj(&go); }, {"EDGE", "probe"}), GP_STRING);
    EXPECT_EQ(SeenLevel, 2);
    EXPECT_EQ(go.level, 0);
    EXPECT_EQ(go.kind, 24);
    EXPECT_EQ((unsigned)go.mask, 0x80000000u);
}

TEST_F(ObjectInput, ClickOnNothingAndNoViewport)
{
    GETOBJ go;
    InitGetObj(&go);
    go.flags = GPF_MISS;
    struct ClickStep {
        HWND hwnd;
    } step = {vp->hwnd};
    // The click is sent once the request waits. The lambda captures nothing and gets the window
    // through ctx, so step must live until Run returns.
    ZkAutoQueueStep([](void* ctx) { ZkAutoClick(((ClickStep*)ctx)->hwnd, 50, 60, ZK_LEFT, 0); },
                    &step);
    EXPECT_EQ(Run([&] { return GetObj(&go); }, {}), GP_MISSED);
    EXPECT_EQ(go.viewport, vp);
    EXPECT_EQ(go.screen[0], 50);
    EXPECT_EQ(go.screen[1], 60);

    Viewport* first = FirstViewport;
    // Empties the viewport list for one call; it is put back straight after, so that TearDown
    // finds it whole.
    FirstViewport = nullptr;
    EXPECT_EQ(Run([&] { return GetObj(&go); }, {}), GP_CANCEL);
    FirstViewport = first;
    EXPECT_EQ(out, "Must have a viewport open to pick an object.\n");
}

TEST_F(ObjectInput, GetObjectsChecksItsCountsBeforeAsking)
{
    // Each slot holds its own address, a distinct non-null mark that shows whether a call wrote
    // there.
    void* objects[3] = {&objects[0], &objects[1], &objects[2]};
    struct Bad {
        int min, max, count;
    };
    // In turn: a negative minimum, a maximum of 0, a minimum above the maximum, and a count
    // already at or past the maximum.
    for (const Bad& b : {Bad{-1, 3, 0}, Bad{0, 0, 0}, Bad{3, 2, 0}, Bad{1, 2, 2}, Bad{1, 2, 5}}) {
        GETOBJ go;
        InitGetObj(&go);
        go.objects = objects;
        go.min = b.min;
        go.max = b.max;
        go.count = b.count;
        EXPECT_EQ(Run([&] { return GetObjects(&go); }, {}), GP_CANCEL) << b.min << b.max << b.count;
        EXPECT_EQ(out, "");
        EXPECT_EQ(objects[1], &objects[1]);  // nothing written
    }

    // With one object picked and a minimum of one, Enter ends with 0;
    // "undo" takes the pick back, after which Enter is no answer.
    GETOBJ go;
    InitGetObj(&go);
    go.objects = objects;
    go.min = 1;
    go.max = 3;
    go.count = 1;
    // Enter ends with GP_POINT, not GP_ENTER, once the minimum is met, and the slot after the last
    // pick becomes null.
    EXPECT_EQ(Run([&] { return GetObjects(&go); }, {""}), GP_POINT);
    EXPECT_EQ(go.count, 1);
    EXPECT_EQ(objects[1], nullptr);
    // After "undo" the count is 0, below the minimum of 1, so the empty line is passed over and
    // "!" cancels.
    EXPECT_EQ(Run([&] { return GetObjects(&go); }, {"undo", "", "!"}), GP_CANCEL);
    EXPECT_EQ(go.count, 0);
    EXPECT_EQ(objects[0], nullptr);
}

TEST(ObjectCandidates, BandAndMerge)
{
    ObjectCandidate c[3] = {{nullptr, {}, 2.0}, {nullptr, {}, 3.8}, {nullptr, {}, 3.9}};
    // The band is measured from the nearest candidate, at 2.0, and the result is how many entries
    // from the front stay.
    EXPECT_EQ(CutObjectBand(c, 3), 2);  // 1.8 beyond is in, 1.9 is out
    EXPECT_EQ(CutObjectBand(c, 1), 1);

    // Only their addresses are used, as two different objects; the values are never read.
    int a, b;
    List list;
    InitList(&list, sizeof(ObjectCandidate), 10);
    const ObjectCandidate first = {&a, {1, 1, 1}, 5}, nearer = {&a, {2, 2, 2}, 3},
                          farther = {&a, {3, 3, 3}, 4}, other = {&b, {}, 1};
    AddToList(&list, &first);
    // The result says whether the object was already listed, not whether it was replaced: 3
    // replaces 5, then 4 changes nothing, and both return 1.
    EXPECT_EQ(MergePickCandidate(&list, &nearer), 1);
    EXPECT_EQ(MergePickCandidate(&list, &farther), 1);
    EXPECT_EQ(MergePickCandidate(&list, &other), 0);
    const ObjectCandidate* kept = (const ObjectCandidate*)list.data;
    EXPECT_EQ(kept->distance, 3);
    // The point is replaced along with the distance, so the two still belong to the same pick.
    EXPECT_EQ(kept->point[0], 2);
    FreeList(&list);
}

}  // namespace getobj_test

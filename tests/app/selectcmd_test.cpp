// Selection commands and words on a scene of small objects whose class
// keeps the selected bit and, on request, three control points.
#include "app/app.h"
#include "app_fixture.h"
#include "app/mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace selectcmd_test {

namespace {

// Control points of every object of the test class, shown while the
// object's value is 1.
double TestPoints[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
uint8_t TestSelected[3];

int SelectSlot(Header* h)
{
    h->flags |= HEADER_SELECTED;
    return 1;
}
int DeselectSlot(Header* h)
{
    h->flags &= ~HEADER_SELECTED;
    return 1;
}
int ShownSlot(Header* h)
{
    return h->value == 1;
}
int PointsOffSlot(Header* h)
{
    h->value = 0;
    return 1;
}
int GetPointsSlot(Header*, double** points, uint8_t** selected, int* count)
{
    *points = TestPoints;
    *selected = TestSelected;
    *count = 3;
    return 1;
}

struct Selection : zktest::AppState {
    std::vector<Header*> objects;

    void SetUp() override
    {
        AppState::SetUp();
        ClassRecord& c = ClassTable[bare_class];
        c.select = SelectSlot;
        c.deselect = DeselectSlot;
        c.points_shown = ShownSlot;
        c.points_off = PointsOffSlot;
        c.get_points = GetPointsSlot;
        memset(TestSelected, 0, sizeof TestSelected);
        for (int i = 0; i < 3; i++) {
            Header* h = NewBare();
            HookupHeader(h);
            objects.push_back(h);
        }
        RegisterSelectionCommands();
    }
    bool Selected(int i) const { return objects[i]->flags & HEADER_SELECTED; }
};

}  // namespace

TEST_F(Selection, AllNoneInvertSkipHiddenAndFrozenObjects)
{
    if (Layers.count == 0) CreateLayer("Default");
    const int hidden = CreateLayer("Hidden");
    const int frozen = CreateLayer("Frozen");
    ASSERT_GT(hidden, 0);
    ((LayerRecord*)GetListItem(&Layers, hidden))->visible = 0;
    ((LayerRecord*)GetListItem(&Layers, frozen))->selectable = 0;
    objects[1]->layer = hidden;
    objects[2]->layer = frozen;

    Type("All\n");
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
    EXPECT_FALSE(Selected(2));
    Type("Invert\n");
    EXPECT_FALSE(Selected(0));
    EXPECT_FALSE(Selected(1));
    EXPECT_FALSE(Selected(2));
    Type("Invert\n");
    EXPECT_TRUE(Selected(0));
    objects[1]->flags |= HEADER_SELECTED;  // hidden, yet "None" clears it
    Type("None\n");
    for (int i = 0; i < 3; i++) EXPECT_FALSE(Selected(i)) << i;

    // An object showing its points: "All" selects its points, "Invert"
    // flips each of them.
    objects[0]->value = 1;
    TestSelected[1] = 1;
    Type("Invert\n");
    EXPECT_EQ(TestSelected[0], 1);
    EXPECT_EQ(TestSelected[1], 0);
    EXPECT_FALSE(Selected(0));
    EXPECT_EQ(CountSelection(1), 1);
    EXPECT_EQ(CountSelection(0), 0);
    EXPECT_EQ(CountSelectedPoints(objects[0]), 2);
}

TEST_F(Selection, WordsAndThePromptWithAPreselection)
{
    for (const char* w : {"W", "c", "ALL", "none", "Invert", "selectlayer"})
        EXPECT_EQ(IsSelectionWord(w), 1) << w;
    for (const char* w : {"", "window", "al"}) {
        EXPECT_EQ(IsSelectionWord(w), 0) << w;
        EXPECT_EQ(RunSelectionWord(w, 1), -1) << w;
    }
    EXPECT_EQ(IsSelectionWord(nullptr), 0);
    EXPECT_EQ(RunSelectionWord("all", 1), 0);
    EXPECT_EQ(CountSelectedObjects(), 3);

    // A present selection is worked on at once and stays afterwards.
    DeselectAfterCommand = 1;
    EXPECT_EQ(SelectObjectsPrompt(0), 0);
    EXPECT_EQ(DeselectAfterCommand, 0);
    ReleasePromptSelection();
    EXPECT_EQ(CountSelectedObjects(), 3);

    // Without point counting, shown points are switched off first and
    // their object deselected.
    objects[0]->value = 1;
    objects[0]->flags &= ~HEADER_SELECTED;
    TestSelected[0] = 1;
    EXPECT_EQ(SelectObjectsPrompt(0), 0);
    EXPECT_EQ(objects[0]->value, 0);
}

TEST_F(Selection, CandidatesSelectTheirPointOrTheObject)
{
    objects[0]->value = 1;
    PickCandidate point = {objects[0], 0, 2};
    SelectCandidate(&point);
    EXPECT_EQ(TestSelected[2], 1);
    EXPECT_FALSE(Selected(0));
    EXPECT_EQ(IsCandidateSelected(&point), 1);
    DeselectCandidate(&point);
    EXPECT_EQ(TestSelected[2], 0);

    PickCandidate whole = {objects[1], 0, 0};
    SelectCandidate(&whole);
    EXPECT_TRUE(Selected(1));
    EXPECT_EQ(IsCandidateSelected(&whole), 1);
    EXPECT_EQ(DeselectAll(1), 1);
    EXPECT_EQ(DeselectAll(1), 0);
}

TEST(ClickBand, CandidatesWithinTwoSquaredPixelsOfTheNearest)
{
    PickCandidate c[3] = {{nullptr, 4, 0}, {nullptr, 5.5, 0}, {nullptr, 6.5, 0}};
    EXPECT_EQ(CutCandidateBand(c, 3), 2);  // 1.5 apart offered, 2.5 apart cut
    c[2].distance = 6.0;                   // exactly 2.0 apart still offered
    EXPECT_EQ(CutCandidateBand(c, 3), 3);
    EXPECT_EQ(CutCandidateBand(c, 1), 1);
}

TEST(GrowMeshPointSelection, OneRingOfFaceNeighbours)
{
    // A strip of four triangles over vertices 0..5, and a loose triangle.
    const int32_t faces[] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 6, 7, 8};
    uint8_t selected[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    GrowMeshPointSelection(faces, 5, selected, 9);
    const uint8_t ring1[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(selected, ring1, 9), 0);
    GrowMeshPointSelection(faces, 5, selected, 9);
    const uint8_t ring2[9] = {1, 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(selected, ring2, 9), 0);

    // A face naming a vertex beyond the array is skipped.
    const int32_t bad[] = {0, 1, 99};
    uint8_t two[2] = {1, 0};
    GrowMeshPointSelection(bad, 1, two, 2);
    EXPECT_EQ(two[1], 0);
}

TEST_F(Selection, SelectConnectedGrowsTheShownPointsOfMeshesByOneRing)
{
    RegisterMeshClass();
    // A fan of three triangles around vertex 0 and a loose triangle.
    MeshArrays b;
    ASSERT_EQ(InitMeshArrays(&b, 8), 1);
    const double pts[7][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {5, 5, 0}, {6, 5, 0}, {5, 6, 0}};
    for (const auto& p : pts) AddMeshPoint(&b, p);
    AddMeshFace(&b, 0, 1, 2);
    AddMeshFace(&b, 0, 2, 3);
    AddMeshFace(&b, 4, 5, 6);
    Header* h = NewMeshObject(&b);
    ASSERT_TRUE(h);
    HookupHeader(h);
    MeshObject* m = (MeshObject*)h;
    m->selected[1] = 1;

    Type("SelectConnected\n");  // points not shown: nothing changes
    EXPECT_EQ(m->selected[0], 0);
    m->points_mode = 1;
    Type("SelectConnected\n");
    const uint8_t ring[7] = {1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(m->selected, ring, 7), 0);
    Type("SelectConnected\n");
    const uint8_t two_rings[7] = {1, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(memcmp(m->selected, two_rings, 7), 0);
}

}  // namespace selectcmd_test

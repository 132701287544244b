// Layer commands typed at the command prompt: hiding and freezing objects
// and bringing them back to their own layers, sorting the table without
// moving any object off its named layer, and the per-object layer tests.
#include "app/app.h"
#include "app_fixture.h"
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace layers_test {

namespace {

int DeselectBare(Header* h)
{
    h->flags &= ~HEADER_SELECTED;
    return 1;
}

struct Layer : zktest::AppState {
    void SetUp() override {
        AppState::SetUp();
        ClassTable[bare_class].deselect = DeselectBare;
        RegisterLayerCommands();
        CheckLayers();
    }
    // A scene object on the layer of that name (made when missing); its
    // value tells it from the others, and from its copies that take its
    // place when a command changes its layer.
    int next_id = 1;
    Header* Add(const char* layer, bool selected) {
        Header* h = NewBare();
        h->layer = FindOrCreateLayer(layer);
        h->value = next_id++;
        if (selected) h->flags |= HEADER_SELECTED;
        AddObjectToScene(h);
        return h;
    }
    int AddId(const char* layer, bool selected) { return Add(layer, selected)->value; }
    // The scene's object of that id now.
    static Header* Obj(int id) {
        for (Header* h = FirstHeader; h; h = h->next)
            if (h->value == id) return h;
        return nullptr;
    }
    static LayerRecord* At(int i) { return (LayerRecord*)GetListItem(&Layers, i); }
    static const char* NameOf(Header* h) { return At(h->layer)->name; }
    static const char* NameOf(int id) { return Obj(id) ? NameOf(Obj(id)) : "(gone)"; }
};

TEST_F(Layer, CompareLayerNames) {
    const struct { const char* a; const char* b; int sign; } cases[] = {
        {"abc", "ABC", 0}, {"Layer", "Layer2", -1}, {"b", "A", 1},
        {"Default", "default", 0}, {"", "x", -1}, {"Zz", "zA", 1}};
    for (const auto& c : cases) {
        int r = CompareLayerNames(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
}

// Objects of two layers hidden together come back each to its own layer,
// and both layers are visible afterwards.
TEST_F(Layer, HideThenShowReturnsEachObjectToItsLayer) {
    int a = AddId("A", true);
    int b = AddId("B", true);
    int c = AddId("A", false);
    DocumentModified = 0;
    Type("Hide");
    EXPECT_STREQ(NameOf(a), "Hidden");
    EXPECT_STREQ(NameOf(b), "Hidden");
    EXPECT_STREQ(NameOf(c), "A");
    EXPECT_FALSE(At(FindLayer("Hidden"))->visible);
    EXPECT_FALSE(IsObjectVisible(Obj(a)));
    // The end of the command deselected what now lies on a hidden layer.
    EXPECT_FALSE(Obj(a)->flags & HEADER_SELECTED);
    EXPECT_EQ(DocumentModified, 1);

    At(FindLayer("B"))->visible = 0;
    Type("Show");
    EXPECT_STREQ(NameOf(a), "A");
    EXPECT_STREQ(NameOf(b), "B");
    EXPECT_TRUE(At(FindLayer("B"))->visible);
    EXPECT_EQ(FindUserString(Obj(a), "ZkHidePrevLayer"), nullptr);
}

// Each layer command that moves objects is undone by the Undo right after
// it, alone: the command before it stays, and Redo moves them again.
TEST_F(Layer, UndoAfterALayerCommandUndoesItAlone) {
    RegisterCommand("Undo", Undo);
    RegisterCommand("Redo", Redo);
    int a = AddId("A", true);
    Type("Hide");
    ASSERT_STREQ(NameOf(a), "Hidden");
    Type("Undo");
    EXPECT_STREQ(NameOf(a), "A");
    EXPECT_EQ(FindUserString(Obj(a), "ZkHidePrevLayer"), nullptr);
    EXPECT_TRUE(Obj(a)->flags & HEADER_SELECTED);
    Type("Redo");
    EXPECT_STREQ(NameOf(a), "Hidden");
    ASSERT_NE(FindUserString(Obj(a), "ZkHidePrevLayer"), nullptr);

    // Show, Freeze and Thaw in a row, then undone one by one.
    Type("Show");
    ASSERT_STREQ(NameOf(a), "A");
    Obj(a)->flags |= HEADER_SELECTED;
    Type("Freeze");
    ASSERT_STREQ(NameOf(a), "Frozen");
    Type("Thaw");
    ASSERT_STREQ(NameOf(a), "A");
    const char* back[] = {"Frozen", "A", "Hidden"};
    for (const char* layer : back) {
        Type("Undo");
        EXPECT_STREQ(NameOf(a), layer);
    }
    EXPECT_EQ(zktest::CountScene(), 1);
}

// What Undo and Redo must give back exactly: the layer table (names,
// flags, colours, order, current layer) and every scene object with its
// layer's name, its selection and its remembered layers.
std::string LayerState()
{
    std::string s = "current " + std::to_string(CurrentLayer) + "\n";
    for (int i = 0; i < Layers.count; i++) {
        const LayerRecord* r = (LayerRecord*)GetListItem(&Layers, i);
        char line[400];
        snprintf(line, sizeof line, "%s %d%d%d%d %d,%d,%d\n", r->name, r->visible, r->selectable,
                 r->flag3, r->flag4, r->red, r->green, r->blue);
        s += line;
    }
    // Undo brings objects back at the head of the scene: their order is no part of it.
    std::map<int, std::string> objects;
    for (Header* h = FirstHeader; h; h = h->next) {
        const LayerRecord* r = (LayerRecord*)GetListItem(&Layers, h->layer);
        std::string& o = objects[h->value];
        o = std::string(" on ") + (r ? r->name : "?") + ((h->flags & HEADER_SELECTED) ? " selected" : "");
        for (const char* key : {"ZkHidePrevLayer", "ZkFreezePrevLayer"})
            if (UserString* u = FindUserString(h, key))
                o += std::string(" ") + key + "=" +
                     std::string((const char*)u->data, strnlen((const char*)u->data, (size_t)u->size));
    }
    for (const auto& [id, o] : objects) s += "object " + std::to_string(id) + o + "\n";
    return s;
}

// Hide, Show, Freeze and Thaw, each undone and redone at once: Undo gives
// back the layer table and the objects as they were before the command,
// without the "Hidden" or "Frozen" layer it made, and Redo as they were
// after it, the moved objects on that layer again.
TEST_F(Layer, UndoAndRedoGiveBackTheLayerTable) {
    RegisterCommand("Undo", Undo);
    RegisterCommand("Redo", Redo);
    const int a = AddId("A", true);
    AddId("B", false);
    // "+" selects every object first.
    const char* const steps[] = {"Hide", "Show", "+Freeze", "Thaw", "+Hide", "Show"};
    for (const char* step : steps) {
        if (*step == '+') {
            for (Header* h = FirstHeader; h; h = h->next) h->flags |= HEADER_SELECTED;
            step++;
        }
        const std::string before = LayerState();
        Type(step);
        const std::string after = LayerState();
        EXPECT_NE(before, after) << step;
        Type("Undo");
        EXPECT_EQ(LayerState(), before) << "Undo of " << step;
        Type("Redo");
        EXPECT_EQ(LayerState(), after) << "Redo of " << step;
    }
    EXPECT_STREQ(NameOf(a), "A");
    EXPECT_EQ(zktest::CountScene(), 2);
}

TEST_F(Layer, HideWithNothingSelectedChangesNothing) {
    Add("A", false);
    int layers = Layers.count;
    DocumentModified = 0;
    Type("Hide");
    Type("Freeze");
    EXPECT_EQ(Layers.count, layers);
    EXPECT_EQ(FindLayer("Hidden"), -1);
    EXPECT_EQ(DocumentModified, 0);
}

// A layer deleted or renamed while its objects were frozen is made again
// under the remembered name; ThawAll alone leaves them on "Frozen".
TEST_F(Layer, FreezeThawAllAndThaw) {
    int a = AddId("Parts", true);
    Type("Freeze");
    int frozen = FindLayer("Frozen");
    ASSERT_GE(frozen, 0);
    LayerRecord* f = At(frozen);
    EXPECT_EQ(f->red + f->green + f->blue, 3 * 124);
    EXPECT_TRUE(f->visible);
    EXPECT_TRUE(IsObjectLayerFrozen(Obj(a)));
    EXPECT_FALSE(Obj(a)->flags & HEADER_SELECTED);

    Type("ThawAll");
    EXPECT_EQ(Obj(a)->layer, FindLayer("Frozen"));
    EXPECT_FALSE(IsObjectLayerFrozen(Obj(a)));

    snprintf(At(FindLayer("Parts"))->name, 256, "Renamed");
    Type("Thaw");
    EXPECT_STREQ(NameOf(a), "Parts");
    EXPECT_EQ(FindUserString(Obj(a), "ZkFreezePrevLayer"), nullptr);
}

// A remembered layer name without terminator (as a damaged file may hold)
// is read within its bytes.
TEST_F(Layer, ShowReadsARememberedNameWithinItsBytes) {
    int h = AddId("Default", false);
    UserString* s = AddUserString(Obj(h), "ZkHidePrevLayer");
    s->data = malloc(4);
    memcpy(s->data, "WXYZ", 4);
    s->size = 4;
    Type("Show");
    EXPECT_STREQ(NameOf(h), "WXYZ");
}

Header* to_delete;
int DeleteOne()
{
    DeleteHeader(to_delete);
    return 1;
}

TEST_F(Layer, SortKeepsObjectsAndCurrentLayerOnTheirNamedLayers) {
    int c = AddId("charlie", false);
    int a = AddId("Alpha", false);
    int b = AddId("bravo", false);
    Header* u = Add("charlie", false);
    to_delete = u;  // deleted by a command: it waits in the undo pool
    RegisterCommand("DeleteOne", DeleteOne);
    Type("DeleteOne");
    ASSERT_EQ(UndoHeader, u);
    CurrentLayer = FindLayer("bravo");
    std::string out = Type("SortLayers");
    EXPECT_NE(out.find("Sorted layers alphabetically.\n"), std::string::npos) << out;
    const char* order[] = {"Alpha", "bravo", "charlie", "Default"};
    ASSERT_EQ(Layers.count, 4);
    for (int i = 0; i < 4; i++) EXPECT_STREQ(At(i)->name, order[i]);
    EXPECT_STREQ(NameOf(a), "Alpha");
    EXPECT_STREQ(NameOf(b), "bravo");
    EXPECT_STREQ(NameOf(c), "charlie");
    EXPECT_STREQ(NameOf(UndoHeader), "charlie");
    EXPECT_STREQ(At(CurrentLayer)->name, "bravo");
}

// The layer choice answered as a person picks a list entry and presses OK
// or Cancel.
struct LayerChoice : Layer {
    void SetUp() override {
        ZkAutoReset();
        MainWindow = nullptr;  // a program run by another test left its handle
        Layer::SetUp();
    }
    static void Choose(const char* layer) {
        ZkAutoAnswer("dialog", (std::string("101 = ") + layer).c_str());
        ZkAutoAnswer("dialog", "OK");
    }
};

TEST_F(LayerChoice, SetLayerShowsAndThawsTheChosenLayer) {
    FindOrCreateLayer("A");
    int b = FindOrCreateLayer("B");
    At(b)->visible = 0;
    At(b)->selectable = 0;
    DocumentModified = 0;
    Choose("B");
    Type("SetLayer");
    EXPECT_EQ(CurrentLayer, b);
    EXPECT_TRUE(At(b)->visible);
    EXPECT_TRUE(At(b)->selectable);
    EXPECT_EQ(DocumentModified, 1);

    ZkAutoAnswer("dialog", "Cancel");
    DocumentModified = 0;
    Type("SetLayer");
    EXPECT_EQ(CurrentLayer, b);
    EXPECT_EQ(DocumentModified, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

// A selected object on a layer that HideAll hides is deselected when the
// command ends; ChangeLayer moves the selection only.
TEST_F(LayerChoice, HideAllFreezeAllAndChangeLayer) {
    int a = AddId("A", true);
    int keep = AddId("Default", false);
    Choose("Default");
    Type("HideAll");
    EXPECT_FALSE(At(FindLayer("A"))->visible);
    EXPECT_TRUE(At(0)->visible);
    EXPECT_EQ(CurrentLayer, 0);
    EXPECT_FALSE(Obj(a)->flags & HEADER_SELECTED);

    Type("ShowAll");
    Obj(a)->flags |= HEADER_SELECTED;
    Choose("A");
    Type("ChangeLayer");
    EXPECT_STREQ(NameOf(a), "A");
    Choose("Default");
    Type("ChangeLayer");
    EXPECT_STREQ(NameOf(a), "Default");
    EXPECT_STREQ(NameOf(keep), "Default");

    FindOrCreateLayer("C");
    Choose("C");
    Type("FreezeAll");
    EXPECT_EQ(CurrentLayer, FindLayer("C"));
    EXPECT_FALSE(At(0)->selectable);
    EXPECT_FALSE(At(FindLayer("A"))->selectable);
    EXPECT_TRUE(At(FindLayer("C"))->selectable);
    EXPECT_FALSE(Obj(a)->flags & HEADER_SELECTED);
    Type("ThawAll");
    for (int i = 0; i < Layers.count; i++) EXPECT_TRUE(At(i)->selectable) << i;
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

// Control points of the test objects: shown or not, and how many of them
// are picked.
struct Points {
    bool shown;
    int picked;
};
std::map<Header*, Points> points;
uint8_t picked_flags[2];
double point_coords[6];

int PointsShown(Header* h) { return points[h].shown; }
int HidePoints(Header* h)
{
    points[h].shown = false;  // leaves the object selected
    return 1;
}
int GetPoints(Header* h, double** xyz, uint8_t** picked, int* count)
{
    picked_flags[0] = points[h].picked > 0;
    picked_flags[1] = 0;
    *xyz = point_coords;
    *picked = picked_flags;
    *count = 2;
    return 1;
}

int Nothing() { return 1; }

// A table emptied (as a scene read without layers leaves it) gets
// "Default" at the next command end, current and visible, and every layer
// number out of range, in the scene and in the undo pool, becomes 0.
TEST_F(Layer, CommandEndMakesDefaultAndRepairsLayerNumbers) {
    RegisterCommand("DeleteOne", DeleteOne);
    RegisterCommand("Nothing", Nothing);
    Header* h = NewBare();
    h->layer = 5;
    AddObjectToScene(h);
    Header* u = NewBare();
    AddObjectToScene(u);
    FreeLayers();
    InitLayers();
    CurrentLayer = 3;
    u->layer = -2;
    to_delete = u;
    Type("DeleteOne");
    ASSERT_EQ(UndoHeader, u);
    ASSERT_EQ(Layers.count, 1);
    EXPECT_STREQ(At(0)->name, "Default");
    EXPECT_EQ(CurrentLayer, 0);
    EXPECT_TRUE(At(0)->visible);
    EXPECT_TRUE(At(0)->selectable);
    EXPECT_EQ(h->layer, 0);
    EXPECT_EQ(u->layer, 0);

    // The current layer is shown again whatever hid it.
    At(0)->visible = 0;
    Type("Nothing");
    EXPECT_TRUE(At(0)->visible);
}

// No selected object stays on a hidden or frozen layer: on a hidden layer
// shown control points are switched off (an object still selected then is
// reported), on a frozen one an object showing control points none of
// which is picked keeps its selection.
TEST_F(Layer, CommandEndReleasesSelectionOnHiddenAndFrozenLayers) {
    ClassRecord& c = ClassTable[bare_class];
    c.points_shown = PointsShown;
    c.points_off = HidePoints;
    c.get_points = GetPoints;
    RegisterCommand("Nothing", Nothing);
    points.clear();
    Header* hidden_plain = Add("H", true);
    Header* hidden_points = Add("H", true);
    Header* frozen_points_none = Add("F", true);
    Header* frozen_points_picked = Add("F", true);
    Header* frozen_plain = Add("F", true);
    Header* shown = Add("Default", true);
    points[hidden_points] = {true, 0};
    points[frozen_points_none] = {true, 0};
    points[frozen_points_picked] = {true, 1};
    At(FindLayer("H"))->visible = 0;
    At(FindLayer("F"))->selectable = 0;
    std::string out = Type("Nothing");
    EXPECT_FALSE(hidden_plain->flags & HEADER_SELECTED);
    EXPECT_FALSE(points[hidden_points].shown);
    EXPECT_TRUE(hidden_points->flags & HEADER_SELECTED);
    EXPECT_TRUE(frozen_points_none->flags & HEADER_SELECTED);
    EXPECT_FALSE(frozen_points_picked->flags & HEADER_SELECTED);
    EXPECT_FALSE(frozen_plain->flags & HEADER_SELECTED);
    EXPECT_TRUE(shown->flags & HEADER_SELECTED);
    EXPECT_NE(out.find("Warning - there is a selected object on a hidden layer.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Warning"), out.rfind("Warning")) << out;  // that object only
}

TEST_F(Layer, ObjectTestsRepairBadLayerNumbers) {
    Header* h = Add("Default", false);
    for (int bad : {-3, 99}) {
        h->layer = bad;
        EXPECT_TRUE(IsObjectVisible(h));
        EXPECT_EQ(h->layer, 0);
        h->layer = bad;
        EXPECT_FALSE(IsObjectLayerFrozen(h));
        EXPECT_EQ(h->layer, 0);
    }
    EXPECT_EQ(IsLayerUsedInScene(0), 1);
    EXPECT_EQ(IsLayerUsedInScene(1), 0);
    EXPECT_EQ(FindOrCreateLayer("DEFAULT"), 0);
    EXPECT_EQ(CreateLayer(nullptr), 1);
    EXPECT_STREQ(At(1)->name, "Layer1");
}

}  // namespace

}  // namespace layers_test

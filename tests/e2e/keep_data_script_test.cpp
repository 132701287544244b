// Data the model holds survives the commands that replace objects: Move,
// Rotate and Scale typed into the program keep every attribute of a point,
// a spotlight and an annotation dot (names, user strings, value, layer,
// colour, the dot's text); the layer commands are one step of the undo list
// each: the Undo right after one takes back its layer change and nothing
// else, and Redo makes it again; so are the commands that change the layer
// table (current layer, flags, order, the layer dialog's edits).
#include "app/app.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace keep_data_script_test {

namespace {

using zktest::In;
using zktest::Step;
using zktest::T;

// What an object carries besides its geometry, as text.
std::string Attributes(const Header* h)
{
    std::string s = std::to_string(h->class_index) + " layer " + std::to_string(h->layer) + " value " +
                    std::to_string(h->value) + " colour";
    for (uint8_t c : h->color) s += " " + std::to_string(c);
    for (const char* n : h->strings) s += std::string(" name ") + (n ? n : "(none)");
    for (const UserString* u = h->user_strings; u; u = u->next)
        s += std::string(" [") + u->name + "] " + std::string((const char*)u->data, (size_t)u->size);
    return s;
}

// The scene's attributes, sorted (a transform puts its copies in at the
// newest end in its own order).
std::vector<std::string> Look()
{
    std::vector<std::string> out;
    for (Header* h = FirstHeader; h; h = h->next) out.push_back(Attributes(h));
    std::sort(out.begin(), out.end());
    return out;
}

// Every object gets attributes of its own: texture and bump names, a first
// name, a transparency, a colour with shine, a layer of its own and a user
// string with bytes after a zero.
void Decorate(void*)
{
    const int layer = FindOrCreateLayer("Lights and marks");
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next, n++) {
        for (int i = 0; i < 3; i++) {
            std::free(h->strings[i]);
            h->strings[i] = strdup((std::string(i == 1 ? "tex" : i == 2 ? "bump" : "name") + std::to_string(n)).c_str());
        }
        h->value = 10 + n;
        h->color[0] = 1, h->color[1] = 2, h->color[2] = (uint8_t)(3 + n), h->color[3] = 4;
        h->layer = layer;
        UserString* u = AddUserString(h, "ZkTestData");
        u->data = std::malloc(4);
        std::memcpy(u->data, "a\0bc", 4);
        u->size = 4;
    }
    DocumentModified = 0;
}

std::vector<std::vector<std::string>> seen;
void Record(void*)
{
    seen.push_back(Look());
    DocumentModified = 0;  // Exit asks nothing
}

}  // namespace

// A point, a spotlight and a dot moved, rotated and scaled: each keeps all
// it carried, the dot its text.
TEST(KeepDataScript, TransformsKeepEveryAttribute)
{
    seen.clear();
    const std::vector<Step> steps = {
        T("Point 1,2,0"), T("Spotlight 0,-6,0 1 0,-6,5"), T("AnnotateDot"), T("Mark7"), T("4,0,0"),
        In(Decorate), In(Record),
        T("All"), T("Move"), T("0,0,0"), T("1,1,0"), In(Record),
        T("Rotate"), T("0,0,0"), T("30"), In(Record),
        T("Scale"), T("0,0,0"), T("2"), In(Record),
    };
    const std::string out = zktest::PlayScript(steps);
    ASSERT_EQ(seen.size(), 4u) << out;
    ASSERT_EQ(seen[0].size(), 3u) << out;
    // The dot: its text after the string given to all.
    const std::string dot = "value 10 colour 1 2 3 4 name name0 name tex0 name bump0 [ZkTestData] a" +
                            std::string(1, '\0') + "bc [ZkAnnotateDot] Mark7";
    EXPECT_TRUE(std::any_of(seen[0].begin(), seen[0].end(),
                            [&](const std::string& s) { return s.find(dot) != std::string::npos; }))
        << out;
    const char* after[] = {"Move", "Rotate", "Scale"};
    for (size_t k = 1; k < seen.size(); k++) EXPECT_EQ(seen[k], seen[0]) << after[k - 1] << "\n" << out;
}

// Hide, Show, Freeze, Thaw and ChangeLayer after a Line: the Undo right
// after each gives the line its layer back and leaves the line; Redo moves
// it again.
TEST(KeepDataScript, UndoAfterALayerCommandTakesBackOnlyIt)
{
    seen.clear();
    auto choose = [](const char* layer) {
        Step s;
        s.dialog = layer;
        return s;
    };
    std::vector<Step> steps = {T("Line 0,0,0 1,0,0"), In(Record)};
    const std::vector<std::vector<Step>> commands = {
        {T("All"), T("Hide")},
        {T("Show")},
        {T("All"), T("Freeze")},
        {T("Thaw")},
        {T("All"), choose("101 = Hidden"), choose("OK"), T("ChangeLayer")},
    };
    for (const std::vector<Step>& c : commands) {
        steps.insert(steps.end(), c.begin(), c.end());
        steps.push_back(In(Record));  // after the command
        steps.push_back(T("Undo"));
        steps.push_back(In(Record));  // undone
        steps.push_back(T("Redo"));
        steps.push_back(In(Record));  // again
    }
    const std::string out = zktest::PlayScript(steps);
    ASSERT_EQ(seen.size(), 1 + 3 * commands.size()) << out;
    const std::vector<std::string> line = seen[0];
    ASSERT_EQ(line.size(), 1u) << out;
    // Layers in the order they are made: Default 0, Hidden 1, Frozen 2.
    const char* layers[] = {"1", "0", "2", "0", "1"};
    std::vector<std::string> before = line;
    for (size_t k = 0; k < commands.size(); k++) {
        const std::vector<std::string>& done = seen[1 + 3 * k];
        ASSERT_EQ(done.size(), 1u) << k << "\n" << out;
        EXPECT_NE(done[0].find(std::string(" layer ") + layers[k] + " "), std::string::npos) << k << " " << done[0];
        EXPECT_EQ(seen[2 + 3 * k], before) << "Undo of command " << k << "\n" << out;
        EXPECT_EQ(seen[3 + 3 * k], done) << "Redo of command " << k << "\n" << out;
        before = done;
    }
    EXPECT_EQ(out.find("Nothing to undo"), std::string::npos) << out;
    EXPECT_EQ(out.find("Nothing to redo"), std::string::npos) << out;
}

namespace {

// The layer table as text, then the scene.
std::vector<std::string> LookWithLayers()
{
    std::vector<std::string> out = {"current " + std::to_string(CurrentLayer)};
    for (int i = 0; i < Layers.count; i++) {
        const LayerRecord* r = (const LayerRecord*)GetListItem(&Layers, i);
        out.push_back(std::string(r->name) + " shown " + std::to_string(r->visible) + " selectable " +
                      std::to_string(r->selectable) + " rgb " + std::to_string(r->red) + "," +
                      std::to_string(r->green) + "," + std::to_string(r->blue));
    }
    for (const std::string& o : Look()) out.push_back(o);
    return out;
}

void RecordWithLayers(void*)
{
    seen.push_back(LookWithLayers());
    DocumentModified = 0;
}

void MakeLayers(void*)
{
    FindOrCreateLayer("Zeta");
    FindOrCreateLayer("Alpha");
}

Step Choose(const char* answer)
{
    Step s;
    s.dialog = answer;
    return s;
}

}  // namespace

// After a Line, each command that changes the layer table: Undo right after
// it gives the table back (current layer, flags, order, rows) and leaves the
// line; Redo makes the change again.
TEST(KeepDataScript, UndoAfterALayerTableChangeTakesBackOnlyIt)
{
    seen.clear();
    std::vector<Step> steps = {In(MakeLayers), T("Line 0,0,0 1,0,0"), In(RecordWithLayers)};
    const std::vector<std::vector<Step>> commands = {
        {Choose("101 = Zeta"), Choose("OK"), T("SetLayer")},
        {Choose("101 = Alpha"), Choose("OK"), T("HideAll")},
        {T("ShowAll")},
        {Choose("101 = Zeta"), Choose("OK"), T("FreezeAll")},
        {T("ThawAll")},
        {T("SortLayers")},
        {Choose("New"), Choose("Set Current"), Choose("OK"), T("Layer")},
    };
    const char* names[] = {"SetLayer", "HideAll", "ShowAll", "FreezeAll", "ThawAll", "SortLayers", "Layer"};
    for (const std::vector<Step>& c : commands) {
        steps.insert(steps.end(), c.begin(), c.end());
        steps.push_back(In(RecordWithLayers));
        steps.push_back(T("Undo"));
        steps.push_back(In(RecordWithLayers));
        steps.push_back(T("Redo"));
        steps.push_back(In(RecordWithLayers));
    }
    const std::string out = zktest::PlayScript(steps);
    ASSERT_EQ(seen.size(), 1 + 3 * commands.size()) << out;
    ASSERT_EQ(seen[0].size(), 5u) << out;  // current, three layers, the line
    std::vector<std::string> before = seen[0];
    for (size_t k = 0; k < commands.size(); k++) {
        const std::vector<std::string>& done = seen[1 + 3 * k];
        EXPECT_NE(done, before) << names[k] << " changed nothing\n" << out;
        EXPECT_EQ(seen[2 + 3 * k], before) << "Undo of " << names[k] << "\n" << out;
        EXPECT_EQ(seen[3 + 3 * k], done) << "Redo of " << names[k] << "\n" << out;
        before = done;
    }
    // SortLayers took the line with its layer: Alpha, Default, Zeta.
    EXPECT_NE(seen[16].back().find(" layer 1 "), std::string::npos) << seen[16].back();
    EXPECT_EQ(out.find("Nothing to undo"), std::string::npos) << out;
    EXPECT_EQ(out.find("Nothing to redo"), std::string::npos) << out;
}

// A layer made in the dialog and an object drawn on it, both undone: the
// layer table is as it was before the dialog, and two Redos give the layer
// back and the object on it.
TEST(KeepDataScript, UndoOfANewLayerAndItsObjectRedoesBoth)
{
    seen.clear();
    const std::vector<Step> steps = {
        Choose("New"), Choose("Set Current"), Choose("OK"), T("Layer"),
        T("Line 0,0,0 1,0,0"), In(RecordWithLayers),
        T("Undo"), T("Undo"), In(RecordWithLayers),
        T("Redo"), T("Redo"), In(RecordWithLayers),
    };
    const std::string out = zktest::PlayScript(steps);
    ASSERT_EQ(seen.size(), 3u) << out;
    ASSERT_EQ(seen[0].size(), 4u) << out;  // current, Default, Layer 1, the line
    EXPECT_EQ(seen[0][0], "current 1") << out;
    EXPECT_NE(seen[0][3].find(" layer 1 "), std::string::npos) << seen[0][3];
    EXPECT_EQ(seen[1].size(), 2u) << out;  // the line and the layer undone
    EXPECT_EQ(seen[1][0], "current 0") << out;
    EXPECT_EQ(seen[2], seen[0]) << out;
}

// A deleted line waits for Undo while SortLayers renumbers the layers: Undo
// of the sort and of the deletion bring it back on the layer it was on.
TEST(KeepDataScript, UndoOfSortRenumbersObjectsWaitingForUndo)
{
    seen.clear();
    const std::vector<Step> steps = {
        In(MakeLayers), Choose("101 = Zeta"), Choose("OK"), T("SetLayer"),
        T("Line 0,0,0 1,0,0"), In(RecordWithLayers),
        T("All"), T("Delete"), T("SortLayers"), T("Undo"), T("Undo"), In(RecordWithLayers),
    };
    const std::string out = zktest::PlayScript(steps);
    ASSERT_EQ(seen.size(), 2u) << out;
    ASSERT_EQ(seen[0].size(), 5u) << out;
    EXPECT_NE(seen[0][4].find(" layer 1 "), std::string::npos) << seen[0][4];
    EXPECT_EQ(seen[1], seen[0]) << out;
}

}  // namespace keep_data_script_test

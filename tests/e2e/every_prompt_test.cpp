// Every registered command, started on a scene with one object of each
// kind, must leave its prompts: each prompt that asks for a pick is answered
// with a click on the scene's objects, then Escape is pressed, the input
// ends (as a script's end closes the main window) or another command's name
// is typed. The command must be back at "Command: " within a few more waits
// after Escape or the name (which no prompt may refuse), and after the end
// of input it must not wait for anything: the program closes and exits. Each
// command runs in a forked copy of the program, so one that loops fails by
// its time limit without stopping the others. A copy in which a command was
// left by Escape or a command name with the model, the views and the
// settings as they were (the selection restored by "None" where it changed)
// goes on with the next command instead of ending: most commands are left
// that way, and a fork and the end of a program cost far more than they do.
#include "app/app.h"
#include "display/viewport.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/forkeach.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace every_prompt_test {

namespace {

// Where the objects of zktest::kEveryKindScene show in Top: the line, the plane's edge, the box's edge,
// the circle, the point, the mesh's edge and the spotlight.
const double kTargets[][3] = {{2, 0.5, 0}, {2, 0, 0},   {7.5, 0, 0}, {6, -3.5, 0},
                              {-4, 4, 0},  {-4, -6, 0}, {0, -6, 0}};
const int kTargetCount = int(sizeof kTargets / sizeof kTargets[0]);

const int kMostClicks = 12;          // clicks in all, over every pick prompt
const int kMostWaitsAfterEnd = 3;    // Escapes a command may take to leave
const int kTimeLimitMs = 20000;      // per command; far above the usual tens of ms

enum Ending { kEscape, kEndOfInput, kCommandName };

// The command typed at a prompt by the kCommandName ending: it must end the
// running command at once and never be refused.
const char* const kEndingName = "SelSolid";

// The child's person at the keyboard: runs at every wait of the program.
struct Agent {
    Ending ending = kEscape;
    bool picks = false;  // answer the pick prompts first
    int target = 0;      // the next object to click at this prompt
    int clicks = 0;
    int chosen = 0;      // choice dialogs answered
    int ends = 0;        // Escapes sent, or waits after the end of input
    bool deselected = false;  // "None" typed to restore the start's selection
    bool returned = false;
    std::string log;
    std::string failure;
};

Agent g_agent;

// The command names of the child's shard, and the state the commands start
// from.
std::vector<std::string> g_names;
std::string g_start_state;
Viewport* g_start_active = nullptr;

// A click in a viewport makes it the active one: the viewport active at the
// start is made so again (as if the person clicked its title), when it is
// still there.
void ActivateStartViewport()
{
    for (Viewport* v = FirstViewport; v; v = v->next)
        if (v == g_start_active) SetActiveViewport(v);
}

template <typename T>
void Add(std::string* s, const T& value)
{
    s->append((const char*)&value, sizeof value);
}

// What a later command could see of an earlier one: the objects (class,
// layer, colour, value, flags, names, their own data), the undo and redo
// lists, the layers, the viewports' placement, view, construction plane and
// grid, and the settings of point input.
std::string ProgramState()
{
    std::string s;
    for (Header* h = FirstHeader; h; h = h->next) {
        Add(&s, h);
        Add(&s, h->class_index);
        Add(&s, h->layer);
        Add(&s, h->value);
        Add(&s, h->flags);
        s.append((const char*)h->color, sizeof h->color);
        for (const char* t : h->strings) s += t ? t : "-", s += '\0';
        ClassRecord* c = h->class_index >= 0 && h->class_index < ClassCount ? &ClassTable[h->class_index] : nullptr;
        void* chunk = nullptr;
        int size = 0;
        if (c && c->write_chunk && c->write_chunk(h, &chunk, &size) && chunk && size > 0)
            s.append((const char*)chunk, (size_t)size);
        std::free(chunk);
    }
    Add(&s, UndoHeader);
    Add(&s, UndoStack.count);
    Add(&s, RedoStack.count);
    Add(&s, Layers.count);
    Add(&s, CurrentLayer);
    if (Layers.data && Layers.element_size > 0)
        s.append((const char*)Layers.data, (size_t)Layers.count * (size_t)Layers.element_size);
    Add(&s, ActiveViewport);
    Add(&s, MaximizedViewport);
    for (Viewport* v = FirstViewport; v; v = v->next) {
        Add(&s, v);
        for (double d : {v->left, v->top, v->right, v->bottom, v->camera[0], v->camera[1], v->camera[2],
                         v->target[0], v->target[1], v->target[2], v->Angle1, v->Angle2, v->Angle3,
                         v->viewplanesize, v->cameradist, v->gridspacing, v->snapsize})
            Add(&s, d);
        for (int i : {v->disabled, v->width, v->height, v->projection, v->numviewundo, v->gridlines,
                      v->gridmajor, v->showgrid, v->showgridaxes, v->showworldaxes})
            Add(&s, i);
        s.append((const char*)&v->cplane, sizeof v->cplane);
    }
    for (int i : {OrthoOn, GridSnapOn, OsnapMode, ProjectOsnapOn, NumUndo, DeselectAfterCommand})
        Add(&s, i);
    return s;
}

void Fail(const std::string& what)
{
    if (g_agent.failure.empty()) g_agent.failure = what;
}

void AgentStep(void*);

void Again()
{
    ZkAutoQueueStep(AgentStep, nullptr);
}

// Types the shard's command `index` for a fresh agent.
void StartCommand(int index)
{
    const Agent previous = std::move(g_agent);
    g_agent = Agent{};
    g_agent.ending = previous.ending;
    g_agent.picks = previous.picks;
    DocumentModified = 0;
    ZkAutoTakeConsoleOutput();
    ZkAutoTypeLine(g_names[(size_t)index].c_str());
    Again();
}

// Back at "Command: ": the program is closed without a question.
void Close()
{
    DocumentModified = 0;
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
}

void AgentStep(void*)
{
    Agent* a = &g_agent;
    const std::string out = ZkAutoTakeConsoleOutput();
    a->log += out;
    if (a->ending == kCommandName && a->log.find(std::string("Can't use \"") + kEndingName) != std::string::npos)
        Fail(std::string("\"") + kEndingName + "\" typed at a prompt was refused");
    if (CommandDepth == 0) {
        if (a->returned) {
            // The close was refused: stop the program.
            PostQuitMessage(0);
            return;
        }
        // Left with nothing changed: the next command runs here. A command
        // that selected objects (the name typed at the prompt runs its own
        // command, which selects the solids; a pick may select too) is
        // followed by "None" first, and is left so when that restores the
        // start.
        if (a->ending != kEndOfInput && a->ends > 0 && a->failure.empty()) {
            ActivateStartViewport();
            if (ProgramState() != g_start_state) {
                if (!a->deselected) {
                    a->deselected = true;
                    ZkAutoTypeLine("None");
                    Again();
                    return;
                }
            } else {
                const int next = zktest::NextForkedCase("");
                if (next >= 0) {
                    StartCommand(next);
                    return;
                }
            }
        }
        a->returned = true;
        Close();
        Again();
        return;
    }
    if (a->ends > kMostWaitsAfterEnd) {
        Fail(a->ending == kEscape        ? "still asking after Escape"
             : a->ending == kCommandName ? "still asking after a command name and Escape"
                                         : "still waiting for input after the end of input");
        PostQuitMessage(1);
        if (a->ends > kMostWaitsAfterEnd + 3) zktest::EndForkedCase(a->failure + "; the program does not quit");
        a->ends++;
        Again();
        return;
    }
    HWND active = GetActiveWindow();
    const bool dialog = active && active != MainWindow;
    if (dialog && a->picks && a->ends == 0 && a->chosen < 4) {
        char title[100] = "";
        GetWindowText(active, title, sizeof title);
        if (std::strcmp(title, "Choose between multiple objects") == 0) {
            // Several objects under the click: the first one is the pick.
            a->chosen++;
            ZkAutoAnswer("dialog", "OK");
            Again();
            return;
        }
    }
    if (dialog) {
        if (a->ending != kEndOfInput) {
            HWND f = GetFocus();
            if (!f || (f != active && !IsChild(active, f))) SetFocus(active);
            ZkAutoKey(VK_ESCAPE, 0);
        } else {
            // A dialog without an answer at the end of a script is cancelled.
            PostMessage(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), (LPARAM)GetDlgItem(active, IDCANCEL));
        }
        a->ends++;
        Again();
        return;
    }
    if (!out.empty()) a->target = 0;  // a new prompt: its picks start again
    // No point input is running: an object pick or a typed value waits.
    if (a->picks && a->ends == 0 && InputDepth == 0 && a->target < kTargetCount &&
        a->clicks < kMostClicks) {
        zktest::ClickInViewport("Top", kTargets[a->target++]);
        a->clicks++;
        Again();
        return;
    }
    if (a->ending == kCommandName && a->ends == 0)
        ZkAutoTypeLine(kEndingName);  // then Escape, where the name was taken as text
    else if (a->ending != kEndOfInput)
        ZkAutoKey(VK_ESCAPE, 0);
    else if (a->ends == 0)
        PostMessage(MainWindow, WM_CLOSE, 0, 0);  // what the end of a script does
    a->ends++;
    Again();
}

// The main window's own procedure, and a watch in front of it: a close that
// reaches the window while a command runs would close the model under it.
WNDPROC g_main_proc = nullptr;

LRESULT WatchMainWindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CLOSE && CommandDepth > 0) Fail("the main window was closed while the command ran");
    return CallWindowProc(g_main_proc, hwnd, msg, wp, lp);
}

// Message boxes and dialogs without an answer take their default; only a
// wait the agent cannot answer is a fault.
void OnAutomationFault(const char* what)
{
    if (std::strstr(what, "waits for input")) Fail(what);
}

struct Shard {
    Ending ending;
    bool picks;
    int index, count;
    std::vector<std::string> failures;
    int tried = 0;
};

void ForkStep(void* context)
{
    Shard* s = (Shard*)context;
    std::vector<std::string> names;
    int i = 0;
    for (CommandRecord* c = CommandList; c; c = c->older, i++)
        if (i % s->count == s->index && std::strcmp(c->name, "Exit") != 0) names.push_back(c->name);
    s->tried = (int)names.size();
    ZkAutoTakeConsoleOutput();
    g_names = names;
    g_start_active = ActiveViewport;
    g_start_state = ProgramState();
    const int mine = zktest::ForkEachCase(names, kTimeLimitMs, &s->failures);
    if (mine >= 0) {
        g_agent.ending = s->ending;
        g_agent.picks = s->picks;
        ZkAutoSetFailureHook(OnAutomationFault);
        g_main_proc = (WNDPROC)SetWindowLongPtr(MainWindow, GWLP_WNDPROC, (LONG_PTR)WatchMainWindow);
        StartCommand(mine);
        return;
    }
    Close();
}

std::string Tail(const std::string& text)
{
    return text.size() > 400 ? "..." + text.substr(text.size() - 400) : text;
}

void RunShard(Ending ending, bool picks, int index, int count)
{
    Shard s{ending, picks, index, count, {}, 0};
    const int rc = zktest::PlayThenFork(zktest::kEveryKindScene, ForkStep, &s);
    if (zktest::InForkedCase()) {
        std::string v = g_agent.failure;
        if (v.empty() && !g_agent.returned && ending != kEndOfInput) v = "did not return to the command prompt";
        if (!v.empty()) v += "; it printed: " + Tail(g_agent.log + ZkAutoTakeConsoleOutput());
        zktest::EndForkedCase(v);
    }
    EXPECT_EQ(rc, 0);
    // Each part holds its share of the commands, of which there are more than
    // 320 (Exit is left out).
    EXPECT_GE(s.tried, 320 / s.count - 1);
    for (const std::string& f : s.failures) ADD_FAILURE() << f;
}

}  // namespace

// The commands run in parts, each a test run in a process of its own
// (tests/split_suites.txt), so that each stays short also under the
// sanitizers; the endings that take longer are cut finer.
const int kEscapeParts = 8;
const int kEscapeAfterPicksParts = 16;
const int kEndOfInputParts = 24;
const int kEndOfInputAfterPicksParts = 32;
const int kCommandNameParts = 32;

class EscapeAtFirstPrompt : public ::testing::TestWithParam<int> {};
TEST_P(EscapeAtFirstPrompt, EveryCommandLeaves)
{
    RunShard(kEscape, false, GetParam(), kEscapeParts);
}
INSTANTIATE_TEST_SUITE_P(Part, EscapeAtFirstPrompt, ::testing::Range(0, kEscapeParts));

class EscapeAfterPicks : public ::testing::TestWithParam<int> {};
TEST_P(EscapeAfterPicks, EveryCommandLeaves)
{
    RunShard(kEscape, true, GetParam(), kEscapeAfterPicksParts);
}
INSTANTIATE_TEST_SUITE_P(Part, EscapeAfterPicks, ::testing::Range(0, kEscapeAfterPicksParts));

class EndOfInputAtFirstPrompt : public ::testing::TestWithParam<int> {};
TEST_P(EndOfInputAtFirstPrompt, EveryCommandEnds)
{
    RunShard(kEndOfInput, false, GetParam(), kEndOfInputParts);
}
INSTANTIATE_TEST_SUITE_P(Part, EndOfInputAtFirstPrompt, ::testing::Range(0, kEndOfInputParts));

class EndOfInputAfterPicks : public ::testing::TestWithParam<int> {};
TEST_P(EndOfInputAfterPicks, EveryCommandEnds)
{
    RunShard(kEndOfInput, true, GetParam(), kEndOfInputAfterPicksParts);
}
INSTANTIATE_TEST_SUITE_P(Part, EndOfInputAfterPicks,
                         ::testing::Range(0, kEndOfInputAfterPicksParts));

// A command name typed at the first prompt that is no pick.
class CommandNameAfterPicks : public ::testing::TestWithParam<int> {};
TEST_P(CommandNameAfterPicks, EveryCommandEnds)
{
    RunShard(kCommandName, true, GetParam(), kCommandNameParts);
}
INSTANTIATE_TEST_SUITE_P(Part, CommandNameAfterPicks, ::testing::Range(0, kCommandNameParts));

}  // namespace every_prompt_test

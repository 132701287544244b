// command_driver.cpp: the program driven by a byte string (command_driver.h).
#include "command_driver.h"

#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace zkdrive {

namespace {

// Commands a sequence never names: they leave the program or the model,
// throw the undo records away, print, wait for the digitizer arm or only
// measure the speed of drawing.
const char* const Excluded[] = {"Exit", "Open", "Save", "SaveAs", "New", "ClearUndo", "NumUndo",
                                "Print", "print", "PrintSetup", "Mscribe", "MscribeOff",
                                "PauseMscribe", "MscribeSketch", "TestRegenSpeed", "TestBlitSpeed"};

// The model each sequence starts from: a point, a line, a circle, a plane, a
// box, a sphere, a mesh and a spotlight, typed as a person would.
const char* const SceneLines[] = {
    "Point", "-4,4,0", "Line", "1,0.5,0", "3,0.5,0", "Circle", "6,-5,0", "1.5",
    "Plane", "0,0,0", "4,4,0", "box", "6,0,0", "9,3,0", "2", "Sphere", "-6,-6,0", "1.5",
    "MeshPlane", "-6,-1,0", "-3,2,0", "Spotlight", "0,-6,0", "1", "0,-6,5",
};

// Where clicks go: on each object, at corners and edges, and on empty space.
const double Targets[][3] = {
    {-4, 4, 0}, {2, 0.5, 0}, {7.5, -5, 0}, {0, 2, 0}, {4, 4, 0}, {2, 2, 0}, {6, 1.5, 0},
    {7.5, 0, 2}, {9, 3, 0}, {-6, -4.5, 0}, {-6, 0.5, 0}, {0, -6, 0}, {3, 0.5, 0},
    {10, 10, 0}, {-9, 9, 0}, {3, -3, 0},
};
// Click compares these with the full title text of each viewport's window, so a view whose title
// differs simply gets no clicks.
const char* const Views[] = {"Top", "Front", "Perspective"};
// Act takes a byte modulo 16 for this table and for Words, a count written out by hand, so both
// must keep at least 16 entries and later ones would not be picked. DialogAnswers and BoxAnswers
// are tied to 5 and 4 in the same way.
const char* const Numbers[] = {"0", "1", "2", "-1", "0.5", "3", "10", "1e-9",
                               "-0.001", "90", "360", "1e6", "5", "0.01", "100", "-2.5"};
const char* const Words[] = {"Undo", "Yes", "No", "curve", "edge", "face", "shell", "end",
                             "mid", "near", "int", "along", "noelev", "all", "none", "u"};
const char* const DialogAnswers[] = {"OK", "Cancel", "", "Next", "Prev"};
const char* const BoxAnswers[] = {"y", "n", "c", ""};

// Start fills this in the order of CommandList and Act picks by position, so the same bytes can
// name other commands once one is added or skipped.
std::vector<std::string> Names;

// The state of the sequence under way, shared by the queued steps, which are passed no argument.
// RunSequence replaces it whole, so nothing carries over to the next sequence.
struct Run {
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
    int phase = 0;  // 0 acting, 1 back to the command prompt, 2 undoing
    int waits = 0;
    int undos = 0;  // "Undo" typed at the end
    std::vector<Header*> start;
    std::string log, fault, prompt;
} R;

// Past the end it gives 0, so an action begun on the last byte is still completed, with zeros for
// its remaining choices.
int Byte()
{
    return R.at < R.size ? R.data[R.at++] : 0;
}

// Sorted by address, so that two scenes compare equal whatever the order of the list and Step can
// search the result with binary_search.
std::vector<Header*> SceneHeaders()
{
    std::vector<Header*> all;
    for (Header* h = FirstHeader; h; h = h->next) all.push_back(h);
    std::sort(all.begin(), all.end());
    return all;
}

// The prompt now shown: the text after the last line end of the console.
void NotePrompt()
{
    const char* out = ZkAutoTakeConsoleOutput();
    if (!out || !*out) return;
    // ZK_DRIVE_ECHO shows the session, to follow a sequence that failed.
    static const bool echo = getenv("ZK_DRIVE_ECHO") != nullptr;
    if (echo) fputs(out, stderr);
    const char* nl = strrchr(out, '\n');
    // Output without a line end continues the prompt already held: "Radius" followed by ": "
    // becomes "Radius: ".
    R.prompt = nl ? std::string(nl + 1) : R.prompt + out;
}

// The option words of the prompt "text (words): ".
std::vector<std::string> PromptOptions()
{
    std::vector<std::string> words;
    const size_t open = R.prompt.rfind('('), close = R.prompt.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return words;
    std::string w;
    // The loop takes in the closing bracket because that ends the last word: "Side (Yes, No): "
    // gives Yes and No, and the blank after the comma adds no empty word.
    for (size_t i = open + 1; i <= close; i++) {
        const char c = R.prompt[i];
        if (c == ' ' || c == ',' || c == ')') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

void TypeLine(const std::string& line)
{
    ZkAutoTypeText(line.c_str());
    ZkAutoKey(VK_RETURN, 0);
    R.log += "\"" + line + "\" ";
}

Viewport* ViewportTitled(const char* title)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char text[64] = "";
        GetWindowText(vp->hwnd, text, sizeof text);
        if (strcmp(text, title) == 0) return vp;
    }
    return nullptr;
}

void Click(const char* view, const double* world, int button, UINT mods)
{
    Viewport* vp = ViewportTitled(view);
    double w[2];
    // A view not found or a point that cannot be projected leaves neither a click nor a log entry,
    // though Act has already used up the bytes.
    if (!vp || !ProjectWorldPointToWindow(world, w, vp)) return;
    const int x = (int)(w[0] + 0.5), y = (int)(w[1] + 0.5);
    ZkAutoMouseMove(vp->hwnd, x, y, 0);
    ZkAutoClick(vp->hwnd, x, y, button, mods);
    char text[96];
    snprintf(text, sizeof text, "@%s%s %g,%g,%g ", button == ZK_RIGHT ? "right " : "",
             view, world[0], world[1], world[2]);
    R.log += text;
}

// One action chosen by the next bytes.
void Act()
{
    const int kind = Byte() % 16;
    switch (kind) {
    case 0:
    case 1:
    case 2: {
        // Two bytes reach 65536 values where one would reach only the first 256 names. Names must
        // not be empty here, which Start makes sure of.
        const int i = (Byte() << 8 | Byte()) % (int)Names.size();
        TypeLine(Names[(size_t)i]);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        const int v = Byte() % 3, t = Byte() % (int)(sizeof Targets / sizeof Targets[0]);
        // Only kind 6 draws this third byte. Bit 1 holds Shift and bit 2 picks the right button,
        // so 3 is a right click with Shift and 0 a plain left click.
        const int mods = kind == 6 ? Byte() % 4 : 0;
        Click(Views[v], Targets[t], kind == 6 && (mods & 2) ? ZK_RIGHT : ZK_LEFT,
              kind == 6 && (mods & 1) ? MK_SHIFT : 0);
        break;
    }
    case 7: {
        static const char* const zs[] = {"0", "0", "1", "2", "-1", "0.6"};
        char text[64];
        // Whole coordinates from -8 to 8: a byte of 20 leaves 3, which gives -5. Height 0 is
        // listed twice to come up more often.
        snprintf(text, sizeof text, "%d,%d,%s", Byte() % 17 - 8, Byte() % 17 - 8, zs[Byte() % 6]);
        TypeLine(text);
        break;
    }
    case 8: {
        char text[32];
        snprintf(text, sizeof text, "%d,%d", Byte() % 17 - 8, Byte() % 17 - 8);
        TypeLine(text);
        break;
    }
    case 9: TypeLine(Numbers[Byte() % 16]); break;
    case 10: {
        const std::vector<std::string> options = PromptOptions();
        if (!options.empty())
            TypeLine(options[(size_t)Byte() % options.size()]);
        else
            TypeLine(Words[Byte() % 16]);
        break;
    }
    case 11: TypeLine(Words[Byte() % 16]); break;
    case 12: TypeLine(""); break;
    case 13:
        ZkAutoKey(VK_ESCAPE, 0);
        R.log += "Esc ";
        break;
    case 14: TypeLine("!"); break;
    default:
        // An answer is queued only when none of its kind is waiting, so they do not pile up. The
        // byte is drawn only then too, so the bytes used here depend on earlier actions.
        if (ZkAutoPendingAnswers("dialog") == 0) ZkAutoAnswer("dialog", DialogAnswers[Byte() % 5]);
        if (ZkAutoPendingAnswers("messagebox") == 0) ZkAutoAnswer("messagebox", BoxAnswers[Byte() % 4]);
        R.log += "answers ";
        break;
    }
}

void Fail(const std::string& what)
{
    // The first fault is kept, since later ones may only follow from it.
    if (R.fault.empty()) R.fault = what;
}

// The class of a scene object: the kernel class of a kernel object.
std::string ClassOf(Header* h)
{
    void* ob = GetHeaderNkObject(h);
    const char* name = ob ? nk_class_name(nk_ob_rec(ob)) : nullptr;
    if (!name && h->class_index >= 0 && h->class_index < CLASS_TABLE_CAPACITY)
        name = ClassTable[h->class_index].name;
    return name ? name : "?";
}

// Step calls this at the command prompt before the first undo, while the model still holds what
// the sequence built.
void Check()
{
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob) continue;
        if (GI_CheckObject(ob) != 0) {
            const char* name = nk_class_name(nk_ob_rec(ob));
            Fail(std::string("a ") + (name ? name : "kernel object") + " of the model fails its check");
        }
    }
}

void Step(void*);

void Next()
{
    ZkAutoQueueStep(Step, nullptr);
}

// Each call does one thing and queues the next instead of looping, which lets the main loop run in
// between. A phase with nothing to wait for falls through to the next in the same call.
void Step(void*)
{
    NotePrompt();
    R.waits++;
    if (R.phase == 0) {
        if (R.at < R.size) {
            Act();
            return Next();
        }
        R.phase = 1;
        R.waits = 0;
    }
    if (R.phase == 1) {
        // Back to the command prompt: Escape, and "No" to any question.
        if (CommandDepth > 0 || PendingCommandText()[0]) {
            // The count starts at 0 with the phase, so 61 Escapes are sent before giving up; the
            // check and the undoing are then left out.
            if (R.waits > 60) {
                Fail("the program did not come back to the command prompt");
                PostQuitMessage(0);
                return;
            }
            if (ZkAutoPendingAnswers("messagebox") == 0) ZkAutoAnswer("messagebox", "n");
            if (ZkAutoPendingAnswers("dialog") == 0) ZkAutoAnswer("dialog", "Cancel");
            ZkAutoKey(VK_ESCAPE, 0);
            return Next();
        }
        Check();
        R.phase = 2;
        R.waits = 0;
    }
    // Every command undone brings back the model the sequence started with.
    if (UndoStack.count > 0 && R.waits < 400) {
        // Typed directly, not through TypeLine, so the log holds only the sequence's own actions.
        // The limit of 400 ends the phase even if the stack never empties.
        R.undos++;
        ZkAutoTypeText("Undo");
        ZkAutoKey(VK_RETURN, 0);
        return Next();
    }
    // Headers are compared by address, not by content, so undoing a deletion must put the same
    // header back.
    const std::vector<Header*> now = SceneHeaders();
    if (CommandDepth == 0 && !PendingCommandText()[0] && now != R.start) {
        std::string what;
        for (Header* h : now)
            if (!std::binary_search(R.start.begin(), R.start.end(), h)) what += " +" + ClassOf(h);
        for (Header* h : R.start)
            if (!std::binary_search(now.begin(), now.end(), h)) what += " -" + ClassOf(h);
        char focus[128] = "", cls[64] = "";
        if (HWND f = GetFocus()) {
            GetWindowText(f, focus, sizeof focus);
            GetClassName(f, cls, sizeof cls);
        }
        // The two sorted lists differ, so at least one class was added to the text and there is a
        // leading blank to drop.
        Fail("undoing every command (" + std::to_string(R.undos) +
             " records) did not bring back the model (" + what.substr(1) + "), focus " + cls + " \"" + focus + "\"");
    }
    PostQuitMessage(0);
}

void Begin(void*)
{
    // Cleared once the scene stands, or the undoing at the end could go on to take the scene
    // itself apart. The starting headers are noted at the same point.
    ClearUndoStack();
    ClearRedoStack();
    NumUndo = 100000;
    R.start = SceneHeaders();
    NotePrompt();
    Next();
}

void Fresh(void*)
{
    DocumentModified = 0;
    ZkAutoTypeText("New");
    ZkAutoKey(VK_RETURN, 0);
}

}  // namespace

static char FormerFolder[4096];

bool Start(const char* folder)
{
    if (!getcwd(FormerFolder, sizeof FormerFolder) || chdir(folder) != 0) return false;
    ZkAutoReset();
    ZkAutoSetFailureHook([](const char*) {});
    ZkSetProgramFolder(folder);
    static int tag;
    if (!StartUp((HINSTANCE)&tag)) return false;
    ShowCommandPrompt();
    SetTimer(nullptr, 0, 100, nullptr);
    Names.clear();
    // ZK_DRIVE_SKIP: more names to leave out, separated by commas (a fault
    // known and being mended elsewhere, while a long run looks for others).
    const char* more = getenv("ZK_DRIVE_SKIP");
    // Commas at both ends make only whole names match: "Box,Line" becomes ",Box,Line,", where
    // ",Line," is found but ",Lin," is not.
    const std::string skipped = std::string(",") + (more ? more : "") + ",";
    for (CommandRecord* r = CommandList; r; r = r->older) {
        bool skip = skipped.find("," + std::string(r->name) + ",") != std::string::npos;
        for (const char* x : Excluded) skip = skip || strcmp(r->name, x) == 0;
        if (!skip) Names.push_back(r->name);
    }
    // Act takes a remainder by the number of names, so an empty list has to count as a failed
    // start.
    return !Names.empty();
}

std::string RunSequence(const uint8_t* data, size_t size)
{
    R = Run();
    R.data = data;
    R.size = size;
    // The order matters: empty the model, type the scene, then let Begin note it and start the
    // steps. Step ends the loop by posting the quit message.
    ZkAutoQueueStep(Fresh, nullptr);
    for (const char* line : SceneLines) ZkAutoTypeLine(line);
    ZkAutoQueueStep(Begin, nullptr);
    RunMainLoop();
    // Drops the output left over, so that the next sequence does not take it for its own prompt.
    ZkAutoTakeConsoleOutput();
    return R.fault.empty() ? std::string() : R.fault + "; actions: " + R.log;
}

void Stop()
{
    ShutDown();
    ZkSetProgramFolder(nullptr);
    if (FormerFolder[0] && chdir(FormerFolder) != 0) FormerFolder[0] = 0;
}

}  // namespace zkdrive

// gi_app.cpp: the application services of the solid-modelling layer: file
// dialogs and the yes/no box, typed options, numbers and distances, points
// on the screen and on objects, the construction plane and view frame,
// adding, deleting and highlighting scene objects, and the services this
// system leaves unconnected.
#include "app/displaynode.h"
#include "gi/gi.h"

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "kernel/nk.h"
#include "platform/dialogs.h"
#include "platform/safefile.h"
#include "platform/win.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The construction plane when no viewport is active: the world's x-y plane.
const double DefaultOrigin[3] = {0, 0, 0};
const double DefaultXAxis[3] = {1, 0, 0};
const double DefaultYAxis[3] = {0, 1, 0};
// This must stay the cross product of the two axes above, since GI_GetCPlaneNormal returns it
// directly while GI_GetCPlane computes the normal from the axes.
const double DefaultNormal[3] = {0, 0, 1};

// A null out is skipped, which lets GI_GetCPlane and GI_GetViewFrame pass their optional outputs
// straight through.
void Copy3(double* out, const double* in)
{
    if (out) memcpy(out, in, 3 * sizeof(double));
}

int IsEnter(const char* token)
{
    // The cast keeps the comparison right where char is signed: a marker value above 127 would
    // otherwise be read as negative.
    return (unsigned char)token[0] == ENTER_MARKER && !token[1];
}

// The bound checks shared by numbers and distances; noun is "Number" or
// "Distance", object "number" or "distance". 1 when the value passes.
int CheckBounds(double v, int lower_kind, double lower, int upper_kind, double upper,
                int nonzero, const char* noun, const char* object)
{
    // Kind 1 is an inclusive bound and kind 2 an exclusive one; with any other kind the limit is
    // ignored. With a lower limit of 0, the value 0 passes under kind 1 and is refused under kind
    // 2.
    if (lower_kind == 1 && v < lower) {
        ConsolePrint("%s %g is not valid.\n%s must be greater than or equal to %g.\nPlease choose "
                     "another %s.\n",
                     noun, v, noun, lower, object);
        return 0;
    }
    if (lower_kind == 2 && !(v > lower)) {
        ConsolePrint("%s %g is not valid.\n%s must be greater than %g.\nPlease choose another %s.\n",
                     noun, v, noun, lower, object);
        return 0;
    }
    if (upper_kind == 1 && v > upper) {
        // The number's message has its period after the line break.
        if (object[0] == 'n')
            ConsolePrint("Number %g is not valid.\nNumber must be less than or equal to "
                         "%g.\nPlease choose another number\n.",
                         v, upper);
        else
            ConsolePrint("%s %g is not valid.\n%s must be less than or equal to %g.\nPlease "
                         "choose another %s.\n",
                         noun, v, noun, upper, object);
        return 0;
    }
    if (upper_kind == 2 && !(v < upper)) {
        ConsolePrint("%s %g is not valid.\n%s must be less than %g.\nPlease choose another %s.\n",
                     noun, v, noun, upper, object);
        return 0;
    }
    if (nonzero && v == 0.0) {
        ConsolePrint("Can't use a zero value here. Please choose another %s.\n", object);
        return 0;
    }
    return 1;
}

// Copies the chosen word over the caller's option text (64 characters).
void TakeOptionWord(char* options, int index)
{
    if (!options) return;
    // The word is gathered in a local buffer because w may point into options itself, and strcpy
    // must not work on overlapping text.
    char word[TOKEN_SIZE] = "";
    const char* w = FindWord(options, index);
    size_t n = 0;
    while (w && w[n] && !IsBlank((unsigned char)w[n]) && n < 63) n++;
    if (w) memcpy(word, w, n);
    word[n] = 0;
    strcpy(options, word);
}

// The file name from the open or save dialog into path (500 characters):
// 0, or -2 when cancelled.
int AskFileName(bool save, const char* title, const char* initial, const char* ext, char* path)
{
    // The dialog shows whatever path holds as its starting name, so it must be a valid string even
    // without an initial name.
    path[0] = 0;
    if (initial) snprintf(path, 500, "%s", initial);
    // Pairs of terminated strings, the list ending with an empty entry.
    char filter[200];
    size_t at = 0;
    if (ext) {
        // An extension is a few characters; a longer one is cut so that the
        // pairs always fit the buffer.
        at += (size_t)snprintf(filter + at, 60, ".%.40s Files", ext) + 1;
        at += (size_t)snprintf(filter + at, 60, "*.%.40s", ext) + 1;
    }
    // memcpy is needed because a string copy would stop at the first zero. The 16 bytes are the
    // two strings with their terminators, the empty entry that ends the list and the literal's own
    // terminator.
    memcpy(filter + at, "All Files\0*.*\0\0", 16);
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = MainWindow;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = 500;
    ofn.lpstrTitle = title;
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY
                     : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // The dialogs return zero for a failure of their own as well as for a cancel, so both come
    // back as -2.
    return (save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn)) ? 0 : -2;
}

// The saves in progress, with the paths chosen: the streams handed out are
// temporaries, which GI_CloseFile puts in place of the chosen files.
static std::vector<std::pair<SafeFile*, std::string>> OpenSaves;

// Returns 0 with an open stream, -1 on failure and -2 when cancelled. The path and the stream are
// cleared before the dialog opens, so they stay empty on those failures. A caller's path_out needs
// room for 500 characters.
int FileDialog(bool save, const char* title, const char* initial, const char* ext, int binary,
               char* path_out, FILE** file)
{
    if (path_out) path_out[0] = 0;
    if (!file) return -1;
    *file = nullptr;
    char path[500];
    if (AskFileName(save, title, initial, ext, path) != 0) return -2;
    if (save) {
        // A save goes to a temporary that GI_CloseFile puts in place.
        SafeFile* sf = new (std::nothrow) SafeFile();
        if (!sf || !BeginFileWrite(sf, path, binary ? "wb" : "w", "Unable to open file \"%s\".")) {
            delete sf;
            return -1;
        }
        // The list holds the SafeFile until TakeSave hands it out again. A stream from a save must
        // therefore end in GI_CloseFile or GI_DiscardFile, not in a plain fclose.
        OpenSaves.push_back({sf, path});
        *file = sf->file;
    } else {
        FILE* f = fopen(path, binary ? "rb" : "r");
        if (!f) {
            ConsolePrint("Unable to open file \"%s\".\n", path);
            return -1;
        }
        *file = f;
    }
    if (path_out) strcpy(path_out, path);
    return 0;
}

// Reduces containers of one item: an assembly of one part, a part of one
// shell, a shell of one face.
void* ReduceSingleContainers(void* ob)
{
    // The order runs from the outer container inwards, each step working on the result of the one
    // before, so an assembly of one part of one shell of one face comes down to the face in a
    // single pass.
    if (nk_ob_rec(ob) == NK_ASSEMBLY_ID && nk_count(ob) == 1) ob = nk_child(ob, 0);
    if (nk_ob_rec(ob) == NK_PART_ID && nk_count(ob) == 1) ob = nk_child(ob, 0);
    if (nk_ob_rec(ob) == NK_SHELL_ID && nk_count(ob) == 1) ob = nk_child(ob, 0);
    return ob;
}

// Mode-7 point input on a curve: 0 with t, 1 Enter, 3 option, -2 cancel.
int PointOnCurve(const char* prompt, NK_CURVE* crv, char* options, double* t, double* point)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 7;
    gp.object = crv;
    gp.prompt = prompt;
    gp.options = options;
    // Enter is accepted on every curve request; the caller sees it as result 1, with t and point
    // untouched.
    gp.flags |= GPF_ENTER;
    const int r = GetPoint(&gp);
    if (r == GP_ENTER) return 1;
    if (r == GP_OPTION) {
        TakeOptionWord(options, gp.option);
        return 3;
    }
    if (r != GP_POINT) return -2;
    *t = gp.curve_t;
    // The point is evaluated from the parameter instead of being taken from the request, so that t
    // and point agree with each other.
    if (nk_eval1_0(*t, crv, point) < 0) return -1;
    return 0;
}

}  // namespace

// ---- files and boxes ------------------------------------------------------------

// Takes the save of the stream out of the list; null for a stream that is
// no save.
static SafeFile* TakeSave(FILE* f, std::string* path)
{
    // The stream pointer is the only key a caller can give back, so the entry is found by
    // comparing it with the stream of each save.
    for (size_t i = 0; i < OpenSaves.size(); i++)
        if (OpenSaves[i].first->file == f) {
            SafeFile* sf = OpenSaves[i].first;
            *path = OpenSaves[i].second;
            // Once the entry is gone, the caller owns the SafeFile and has to delete it.
            OpenSaves.erase(OpenSaves.begin() + long(i));
            return sf;
        }
    return nullptr;
}

// Ends a stream from either dialog. The caller's pointer is cleared first, so it is null even when
// closing fails and a second call returns -1 without touching the stream.
int GI_CloseFile(FILE** file)
{
    if (!file || !*file) return -1;
    std::string path;
    FILE* f = *file;
    *file = nullptr;
    SafeFile* sf = TakeSave(f, &path);
    // A stream that is not in the list came from the open dialog or elsewhere, and an ordinary
    // close is enough.
    if (!sf) return fclose(f) == 0 ? 0 : -1;
    // The write is complete only when this succeeds, so a caller that ignores the result of
    // GI_CloseFile can miss a failed save.
    const int done = FinishFileWrite(sf, path.c_str(), "Unable to write file \"%s\".");
    delete sf;
    return done ? 0 : -1;
}

// The way out for a save that must not be kept: the SafeFile is discarded without FinishFileWrite.
// A stream that is no save is just closed.
void GI_DiscardFile(FILE** file)
{
    if (!file || !*file) return;
    std::string path;
    SafeFile* sf = TakeSave(*file, &path);
    if (sf) {
        SafeFileDiscard(sf);
        delete sf;
    } else {
        fclose(*file);
    }
    *file = nullptr;
}

int GI_SaveFileDialog(const char* title, const char* initial, const char* ext, int binary,
                      char* path, FILE** file)
{
    return FileDialog(true, title, initial, ext, binary, path, file);
}

int GI_OpenFileDialog(const char* title, const char* initial, const char* ext, int binary,
                      char* path, FILE** file)
{
    return FileDialog(false, title, initial, ext, binary, path, file);
}

// Asks for the name only and opens nothing, so no save is registered. The path needs room for 500
// characters.
int GI_SaveFileName(const char* title, const char* initial, const char* ext, char* path)
{
    if (!path) return -1;
    return AskFileName(true, title, initial, ext, path);
}

// Sets answer to 1 for yes or 0 for no and returns 0; any other outcome returns -2 and leaves
// answer as it was. Mode -1 adds a Cancel button.
int GI_YesNo(const char* text, int mode, int* answer)
{
    if (!answer) return -1;
    UINT type = mode == -1 ? MB_YESNOCANCEL : MB_YESNO;
    // In mode 1 the incoming answer picks the default button: 0 moves it to No, while any other
    // value leaves it on Yes, the first button.
    if (mode == 1 && *answer == 0) type |= MB_DEFBUTTON2;
    const int id = MessageBox(MainWindow, text, " ", type);
    if (id == IDYES) *answer = 1;
    else if (id == IDNO) *answer = 0;
    else return -2;
    return 0;
}

// ---- typed choices and numbers --------------------------------------------------

int GI_ChooseOption(const char* prompt, int count, const char* const* words, int enter_mode,
                    int* index)
{
    if (count <= 0 || !words || !index) return -2;
    // The 1 is for the terminator, and each word counts one more for a separating space. "A" and
    // "BC" give 1 + 2 + 3 = 6, enough for "A BC" and its end.
    size_t len = 1;
    for (int i = 0; i < count; i++) len += strlen(words[i]) + 1;
    // calloc makes the buffer an empty string, which the first strcat needs.
    char* list = (char*)calloc(len, 1);
    if (!list) return -2;
    for (int i = 0; i < count; i++) {
        if (i) strcat(list, " ");
        strcat(list, words[i]);
    }
    int result = -2;
    char token[TOKEN_SIZE];
    for (;;) {
        if (char* text = BuildPrompt(prompt, list)) {
            ShowPrompt(text);
            free(text);
        }
        if (!WaitForTypedToken(token)) break;
        // Enter mode 1 accepts the index the caller passed in, mode -1 reports "nothing chosen" as
        // result 1 with index -1, and with any other mode the question is asked again.
        if (IsEnter(token)) {
            if (enter_mode == 1) {
                result = 0;
                break;
            }
            if (enter_mode == -1) {
                *index = -1;
                result = 1;
                break;
            }
            continue;
        }
        // The position in the joined list serves as the index into words. That holds only while no
        // word contains a blank, since spaces alone separate the words.
        const int i = MatchOption(token, list);
        if (i >= 0) {
            *index = i;
            result = 0;
            break;
        }
        // A command name ends the choice, to run once this command has
        // ended; another word is said before the question comes again.
        if (ReturnCommandToken(token)) break;
    }
    // Every way out of the loop is a break, so that the list is freed here in one place.
    free(list);
    return result;
}

// Returns 0 with a checked number in value and -2 when the input ends without one. In default mode
// 1 the caller must set value beforehand, as it is shown in the prompt and taken on Enter.
int GI_GetNumber(const char* prompt, int lower_kind, double lower, int upper_kind, double upper,
                 int nonzero, int integer, int default_mode, double* value)
{
    if (!value) return -1;
    if (!prompt) prompt = "Choose a Number";
    char text[300];
    char token[TOKEN_SIZE];
    for (;;) {
        if (default_mode != 1)
            snprintf(text, sizeof text, "%s: ", prompt);
        else if (integer)
            snprintf(text, sizeof text, "%s <%d>: ", prompt, (int)*value);
        else
            snprintf(text, sizeof text, "%s <%g>: ", prompt, *value);
        ShowPrompt(text);
        if (!WaitForTypedToken(token)) return -2;
        double v = *value;
        // An accepted default still goes through the checks below, so one outside the bounds is
        // refused like a typed number.
        if (IsEnter(token)) {
            if (default_mode != 1) return -2;
        } else if (TakeCommandName(token, 0)) {
            // The test for a command name comes before the parsing as a number, so a word that
            // could be both counts as a command.
            return -2;  // a command name runs once this one has ended
        } else if (!ParseDouble(token, &v)) {
            RefuseTypedToken(token);
            return -2;
        }
        if (!CheckBounds(v, lower_kind, lower, upper_kind, upper, nonzero, "Number", "number"))
            continue;
        // fmod keeps the sign of v, hence fabs: -2.5 leaves -0.5 and is refused. What passes may
        // lie a hair off an integer, and the 0.125 added before floor absorbs that: -3.0000005
        // becomes floor(-2.8750005) = -3, where floor alone would give -4.
        if (integer && std::fabs(std::fmod(v, 1.0)) > 1e-6) {
            ConsolePrint("Number must be an integer. Please choose another number.\n");
            continue;
        }
        *value = integer ? std::floor(v + 0.125) : v;
        return 0;
    }
}

int GI_GetDistance(const char* prompt, const double* base, int lower_kind, double lower,
                   int upper_kind, double upper, int nonzero, int default_mode, double* value)
{
    return GI_GetDistanceWithOptions(prompt, base, lower_kind, lower, upper_kind, upper, nonzero,
                                     default_mode, nullptr, value);
}

// Returns 0 with the distance, 1 for Enter without a default, 3 when an option was chosen (its
// word then replaces the text in options), -2 on cancel and -1 without a value pointer.
int GI_GetDistanceWithOptions(const char* prompt, const double* base, int lower_kind,
                              double lower, int upper_kind, double upper, int nonzero,
                              int default_mode, char* options, double* value)
{
    if (!value) return -1;
    char text[300];
    for (;;) {
        GETPOINT gp;
        // The request is set up afresh on each round, so nothing from a refused distance carries
        // over into the next question.
        InitGetPoint(&gp);
        snprintf(text, sizeof text, "%s", prompt ? prompt : "Choose a distance");
        if (default_mode == 1) {
            const size_t n = strlen(text);
            // The default is joined on without a space before it: "Radius" with 2.5 reads
            // "Radius<2.5> ".
            snprintf(text + n, sizeof text - n, "<%g> ", *value);
        }
        gp.prompt = text;
        if (base) {
            gp.has_base = 1;
            memcpy(gp.base, base, sizeof gp.base);
        }
        if (default_mode) gp.flags |= GPF_ENTER;
        gp.options = options;
        const int r = GetDistanceInput(&gp);
        // Any nonzero default mode lets Enter through, but only mode 1 has a default to give.
        // There value already holds the answer and is left alone.
        if (r == GP_ENTER) return default_mode == 1 ? 0 : 1;
        if (r == GP_OPTION) {
            TakeOptionWord(options, gp.option);
            return 3;
        }
        if (r != GP_POINT) return -2;
        const double v = gp.number;
        if (!CheckBounds(v, lower_kind, lower, upper_kind, upper, nonzero, "Distance", "distance"))
            continue;
        *value = v;
        return 0;
    }
}

// ---- points and directions --------------------------------------------------------

// A point request with the prompt, the rubber band from the base point
// (pair: the room of its two ends, living as long as the request) and Enter
// when the enter mode is -1.
static void PreparePointRequest(GETPOINT* gp, const char* prompt, const double* base,
                                int enter_mode, double* pair)
{
    InitGetPoint(gp);
    gp->prompt = prompt;
    if (base) {
        gp->has_base = 1;
        memcpy(gp->base, base, sizeof gp->base);
        // Both ends start on the base point, so the callback finds a defined line of no length
        // from the beginning.
        memcpy(pair, base, 3 * sizeof(double));
        memcpy(pair + 3, base, 3 * sizeof(double));
        gp->draw_callback = LineFeedback;
        gp->user_data = pair;
    }
    if (enter_mode == -1) gp->flags |= GPF_ENTER;
}

// Returns 0 with a point, 1 for Enter in mode -1, -2 when no point was given and -1 for bad
// arguments. Object and param are optional, and param is filled only when object is asked for too.
int GI_GetPoint(const char* prompt, const double* base, int enter_mode, double* point,
                void** object, double* param)
{
    if (!point || enter_mode < -1 || enter_mode > 1) return -1;
    GETPOINT gp;
    double pair[6];
    PreparePointRequest(&gp, prompt, base, enter_mode, pair);
    const int r = GetPoint(&gp);
    if (r == GP_ENTER && enter_mode == -1) return 1;
    if (r != GP_POINT) return -2;
    Copy3(point, gp.point);
    if (object) {
        void* ob = gp.object;
        const int id = nk_ob_rec(ob);
        double t[2] = {0, 0};
        // Only a curve or a face on which the point can be given a parameter is reported;
        // otherwise object becomes null. Param is then left unset, so a caller must test object
        // before reading it.
        if ((id != NK_CURVE_ID && id != NK_FACE_ID) || nk_pt_param(ob, gp.point, t) < 0) ob = nullptr;
        *object = ob;
        if (ob && param) {
            param[0] = t[0];
            // A curve has one parameter and a face two, so param needs room for two doubles
            // whenever a face may be picked.
            if (id == NK_FACE_ID) param[1] = t[1];
        }
    }
    return 0;
}

int GI_GetPointWithOptions(const char* prompt, char* options, const double* base, int enter_mode,
                           double* point, void*, void*)
{
    if (!point || enter_mode < -1 || enter_mode > 1) return -1;
    GETPOINT gp;
    double pair[6];
    PreparePointRequest(&gp, prompt, base, enter_mode, pair);
    // An empty option text is not attached to the request, and the option branch below then cannot
    // be taken.
    if (options && *options) gp.options = options;
    const int r = GetPoint(&gp);
    if (r == GP_ENTER && enter_mode == -1) return 1;
    if (r == GP_OPTION && gp.options) {
        TakeOptionWord(options, gp.option);
        return 3;
    }
    if (r != GP_POINT) return -2;
    Copy3(point, gp.point);
    return 0;
}

// Collects points until Enter. On success the caller receives count points of three doubles each
// in one array; on failure the count is 0 and the array null.
int GI_GetPoints(const char* prompt, int* count, double** points)
{
    if (!count || !points) return -1;
    *count = 0;
    *points = nullptr;
    List list;
    if (!InitList(&list, 3 * sizeof(double), 16)) return -1;
    for (;;) {
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.prompt = prompt;
        gp.flags |= GPF_ENTER;
        const int r = GetPoint(&gp);
        if (r == GP_POINT) {
            AddToList(&list, gp.point);
            continue;
        }
        // Enter ends the input only once there is a point. Enter on an empty list is treated like
        // a cancel, and the list is freed.
        if (r == GP_ENTER && list.count > 0) break;
        FreeList(&list);
        return -2;
    }
    *count = list.count;
    *points = (double*)list.data;  // the list's array passes to the caller
    return 0;
}

int GI_GetDirection(const char* prompt, const double* base, const void*, int enter_mode,
                    double* direction)
{
    if (!direction || !base || enter_mode < -1 || enter_mode > 1) return -1;
    if (enter_mode == 1 && GetVectorLength(direction) == 0.0) return -1;
    direction[0] = direction[1] = direction[2] = 0;
    for (;;) {
        double point[3];
        const int r = GI_GetPoint(prompt, base, enter_mode, point, nullptr, nullptr);
        // Enter (1), cancel (-2) and failure (-1) go to the caller unchanged, with the direction
        // left at zero.
        if (r != 0) return r;
        double d[3];
        SubtractPoints(base, point, d);
        if (GetVectorLength(d) == 0.0) continue;  // a pick on the base itself
        NormalizeVector(d);
        Copy3(direction, d);
        return 0;
    }
}

// Either param or point may be null, but not both. Returns 0 with a point, 1 for Enter, 3 for an
// option on a curve or trimming edge, -2 on cancel and -1 on failure.
int GI_GetPointOnObject(const char* prompt, void* object, double* param, char* options,
                        double* point)
{
    if (!object || (!param && !point)) return -1;
    double local_point[3], local_param[2];
    // Local room stands in for the output the caller left out, so the cases below can write both
    // without testing.
    if (!point) point = local_point;
    if (!param) param = local_param;
    object = ReduceSingleContainers(object);
    switch (nk_ob_rec(object)) {
    case NK_CURVE_ID:
        return PointOnCurve(prompt, (NK_CURVE*)object, options, param, point);
    case NK_TEDGE_ID: {
        NK_TEDGE* te = (NK_TEDGE*)object;
        NK_CURVE* edge = nk_te_edge(te);
        if (!edge) return -1;
        const int r = PointOnCurve(prompt, edge, options, param, point);
        // A reversed trimming edge runs against its curve, so the parameter changes sign: 0.3 on
        // the curve becomes -0.3 on the edge. The point is the same either way.
        if (r == 0 && te->revedge) param[0] = -param[0];
        return r;
    }
    case NK_FACE_ID: {
        // A cancel stays a cancel (callers that ask again on a miss must
        // still end on Esc or the end of input), and Enter ends the lists
        // of points picked on a face.
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.mode = 7;
        gp.object = object;
        gp.prompt = prompt;
        gp.flags |= GPF_ENTER;
        const int r = GetPoint(&gp);
        if (r == GP_CANCEL) return -2;
        if (r == GP_ENTER) return 1;
        if (r != GP_POINT) return -1;
        param[0] = gp.face_uv[0];
        param[1] = gp.face_uv[1];
        Copy3(point, gp.point);
        return 0;
    }
    default: {
        char text[200];
        const char* name = nk_class_name(nk_ob_rec(object));
        snprintf(text, sizeof text, "GI_GetPointOnObject() - %s is unsupported at this time.",
                 name ? name : "");
        MessageBox(MainWindow, text, "GI_GetPointOnObject()", MB_OK);
        return -1;
    }
    }
}

int GI_PickPointOnObject(const char* prompt, void* object, double* param, double* point)
{
    return GI_GetPointOnObject(prompt, object, param, nullptr, point);
}

// Each output may be null. Without an active viewport the world plane is given, so the call
// succeeds in either case.
int GI_GetCPlane(double* origin, double* x_axis, double* y_axis, double* normal)
{
    const double* o = DefaultOrigin;
    const double* x = DefaultXAxis;
    const double* y = DefaultYAxis;
    if (ActiveViewport) {
        o = ActiveViewport->cplane.origin;
        x = ActiveViewport->cplane.x;
        y = ActiveViewport->cplane.y;
    }
    Copy3(origin, o);
    Copy3(x_axis, x);
    Copy3(y_axis, y);
    if (normal) {
        // The normal is not read from the plane but derived from its axes: (1,0,0) and (0,1,0)
        // give (0,0,1). It has a direction only if the axes are not parallel.
        CrossProduct(x, y, normal);
        NormalizeVector(normal);
    }
    return 0;
}

int GI_GetCPlaneNormal(double* normal)
{
    if (!normal) return 0;
    if (!ActiveViewport) {
        Copy3(normal, DefaultNormal);
        return 0;
    }
    return GI_GetCPlane(nullptr, nullptr, nullptr, normal);
}

// Unlike the construction plane, the view has no default, so the call fails when no viewport is
// active.
int GI_GetViewFrame(double* target, double* x_axis, double* y_axis, double* to_viewer)
{
    Viewport* vp = ActiveViewport;
    if (!vp) return -1;
    Copy3(target, vp->target);
    Copy3(x_axis, vp->xdir);
    Copy3(y_axis, vp->ydir);
    if (to_viewer) {
        Copy3(to_viewer, vp->zdir);
        // The viewport's zdir is turned round, as the caller wants the direction towards the
        // viewer.
        NegateVector(to_viewer);
    }
    return 0;
}

// ---- scene objects -------------------------------------------------------------------

int GI_AddObject(void* object)
{
    // After a success the object belongs to the scene, and the caller must not use or free its
    // pointer: lists, points and shells of one face are themselves freed on the way.
    if (!object) return -1;
    Header* h = nullptr;
    switch (nk_ob_rec(object)) {
    case NK_LIST_ID: {
        NK_LIST* list = (NK_LIST*)object;
        NK_LINK* link = list->link0;
        // The loop stops at the list's length as well as at a null link, so a chain that closes on
        // itself is not walked twice.
        for (int i = 0; link && i < list->length; i++, link = link->next) {
            if (GI_AddObject(link->ob) != 0) return -1;
            // The scene has it now: the list must not free it, whatever
            // becomes of the list later.
            link->owned = 0;
            link->ob = nullptr;
        }
        clear_list_ownership(list);
        nk_free(&object);
        return 0;
    }
    case NK_SHELL_ID: {
        NK_SHELL* sh = (NK_SHELL*)object;
        // A shell of several faces goes into the scene whole; only a shell of one face is replaced
        // by that face.
        if (nk_count(sh) != 1) break;
        NK_FACE* face = sh->face0;
        // The face must be cut loose before the shell is freed, or it would be freed along with
        // it. Its neighbours are then set to itself, making a ring of one.
        sh->face0 = nullptr;
        face->owner = nullptr;
        face->next = face->prev = face;
        nk_free(&object);
        return GI_AddObject(face);
    }
    case NK_POINT_ID: {
        NK_POINT* p = (NK_POINT*)object;
        // The scene's point is built from the coordinates while the kernel point still exists. A
        // point that is not three-dimensional leaves h null and ends in -1, and the kernel point
        // is freed in both cases.
        if (p->dim == 3 && p->array) h = NewPointObject(p->array);
        nk_free(&object);
        if (!h) return -1;
        break;
    }
    default:
        break;
    }
    // Points arrive here with their header already made; the other kinds are wrapped as they are,
    // so the kernel object itself lives on in the scene.
    if (!h) h = NewNkObject(object);
    if (!h) return -1;
    CreateHeader(h);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    return 0;
}

// The caller's pointer is cleared whether or not the adding succeeds, so a caller that must clean
// up after a failure needs a copy of its own.
int GI_AddObjectAndUpdate(void** object, GiAttributes*)
{
    if (!object || !*object) return -1;
    void* ob = *object;
    *object = nullptr;
    const int r = GI_AddObject(ob);
    UpdateDisplay();
    return r;
}

// Keeps going after a failed object and clears every pointer, with one display update at the end.
int GI_AddAllObjects(int* count, void** objects)
{
    const int n = count ? *count : 0;
    for (int i = 0; objects && i < n; i++) {
        GI_AddObject(objects[i]);
        objects[i] = nullptr;
    }
    UpdateDisplay();
    return 0;
}

// Stops at the first object that fails. The pointers before it and its own are cleared, while
// those after it stay with the caller.
int GI_AddObjects(int count, void** objects)
{
    for (int i = 0; objects && i < count; i++) {
        const int r = GI_AddObject(objects[i]);
        objects[i] = nullptr;
        if (r != 0) break;
    }
    UpdateDisplay();
    return 0;
}

int GI_AddLine(const double* p0, const double* p1)
{
    if (!p0 || !p1) return -1;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    // The squared distance against five tolerances, as the command layer
    // has always compared it.
    double d[3];
    SubtractPoints(p0, p1, d);
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 5.0 * tol) return -1;
    void* line = nk_crv_line(p0, p1, 3);
    if (!line) return -1;
    // GI_AddObjectAndUpdate sets line to null, so this copy is what allows the curve to be freed
    // when the adding fails.
    void* keep = line;
    const int r = GI_AddObjectAndUpdate(&line, nullptr);
    if (r != 0) nk_free(&keep);
    return r;
}

int GI_DeleteObject(void** object)
{
    if (!object || !*object) return -1;
    void* ob = *object;
    *object = nullptr;
    // A face that is alone in its shell stands for the whole shell, so the search for the scene
    // node goes by the shell.
    if (nk_ob_rec(ob) == NK_FACE_ID) {
        NK_SHELL* sh = ((NK_FACE*)ob)->owner;
        if (sh && nk_count(sh) == 1) ob = sh;
    }
    DisplayNode* node = GetNkObjectNode(ob);
    // Only a top-level node with its own header can be deleted; a piece of a larger object is
    // refused. The caller's pointer has been cleared by then all the same.
    if (!node || node->parent || !node->header) return -1;
    Header* h = node->header;
    // This reads the header's flags, so it has to come before DeleteHeader.
    if (!node->cp_mode) SetNodeSelectFlag(node, (int)(h->flags & HEADER_SELECTED));
    DeleteHeader(h);
    return 0;
}

int GI_DeleteObjectAndRedraw(void** object)
{
    if (GI_DeleteObject(object) != 0) return -1;
    RedrawAllViewports();
    UpdateDisplay();
    return 0;
}

// Each object is deleted and redrawn on its own. A failure does not stop the loop, and every
// pointer ends up null.
int GI_DeleteObjects(int count, void** objects)
{
    for (int i = 0; objects && i < count; i++) {
        GI_DeleteObjectAndRedraw(&objects[i]);
        objects[i] = nullptr;
    }
    return 0;
}

// Returns 0 also when the object is kept, so the result does not tell whether it was deleted.
int GI_DeleteInputObject(void** object)
{
    if (!object || !*object) return -1;
    if (GI_AskDeleteInput(1) == 1) GI_DeleteObjectAndRedraw(object);
    return 0;
}

int GI_DeleteInputObjects(int count, void** objects)
{
    if (count < 1 || !objects) return -1;
    // The question is put once for the whole array, so the objects are all kept or all passed on
    // for deletion.
    if (GI_AskDeleteInput(1) == 1) GI_DeleteObjects(count, objects);
    return 0;
}

int GI_HighlightObject(void* object)
{
    if (!object) return -1;
    HighlightNkObject(object, 1);
    UpdateDisplay();
    return 0;
}

int GI_UnhighlightObject(void* object)
{
    if (!object) return -1;
    HighlightNkObject(object, 0);
    UpdateDisplay();
    return 0;
}

int GI_HighlightObjects(int count, void** objects)
{
    if (count < 1 || !objects) return -1;
    // Works from the last object to the first, and each call updates the display by itself.
    for (int i = count - 1; i >= 0; i--) GI_HighlightObject(objects[i]);
    return 0;
}

int GI_UnhighlightObjects(int count, void** objects)
{
    if (count < 1 || !objects) return -1;
    for (int i = count - 1; i >= 0; i--) GI_UnhighlightObject(objects[i]);
    return 0;
}

// On success the caller owns the array of pointers and releases it with free; it has room for 1000
// entries, of which count are filled. Without at least one object the result is -2 and the outputs
// stay empty.
int GI_PickObjects(const char* prompt, int kind, int* count, void*** objects)
{
    if (!count || !objects) return -1;
    *count = 0;
    *objects = nullptr;
    const int max = 1000;
    void** picked = (void**)calloc(max, sizeof(void*));
    if (!picked) return -1;
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = prompt;
    go.kind = kind;
    go.objects = picked;
    go.min = 1;
    go.max = max;
    if (PickObjectsUntilEnter(&go) != GP_POINT || go.count < 1) {
        free(picked);
        return -2;
    }
    *count = go.count;
    *objects = picked;
    return 0;
}

// Reports success without writing the attributes, so a caller has to set them beforehand if it
// reads them afterwards.
int GI_GetAttributes(void*, GiAttributes*)
{
    return 0;
}

// ---- text ------------------------------------------------------------------------------

void GI_NthWord(char* text, int n)
{
    if (!text) return;
    const char* w = n >= 0 ? FindWord(text, n) : nullptr;
    size_t len = 0;
    while (w && w[len] && !IsBlank((unsigned char)w[len]) && len < 63) len++;
    // The word may lie inside the text it is moved to the front of, so the copy must allow for
    // overlap. Without a word len stays 0 and the text becomes empty.
    if (w) memmove(text, w, len);
    text[len] = 0;
}

int GI_ClearText(void*, char* text)
{
    if (text) text[0] = 0;
    return 0;
}

// ---- services left unconnected ------------------------------------------------------

int GI_ChooseAmongObjects(int, int, int, void**, int*)
{
    return -1;
}

// The index is set to -1, so even a caller that looks only at the index sees that nothing was
// chosen.
int GI_ChooseOneObject(int* index, void**)
{
    if (index) *index = -1;
    return -1;
}

void GI_DrawTempLine(const double*, const double*, int, int) {}

int GI_DrawTempPoint(const double*, int, int)
{
    return 0;
}

void GI_ShowSampledPoint(int, const void*) {}

// Draws nothing; the result only tells whether the direction is usable, a null or zero vector
// giving -1.
int GI_DrawArrow(int, const double*, const double* direction, int)
{
    if (!direction) return -1;
    if (direction[0] == 0.0 && direction[1] == 0.0 && direction[2] == 0.0) return -1;
    return 0;
}

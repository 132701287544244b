// gi_cmd.cpp: the command frame of the solid-modelling layer: the command
// list and its registration under both names, the bracket around every
// command, the layer's console line, the delete-input mode, the fitting
// tolerance prompt flag and the ordinal prompt words.
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/win.h"
#include "src/hr/hr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// One row of the list: the plain name, to which registration adds a prefix for the second name,
// and the handler that both names run.
struct GiCommand {
    const char* name;
    int (*handler)(void);
};

// The order of the help table; the application registers after this list,
// so its own "Trim", "Help" ... are found first for the plain names.
const GiCommand GiCommands[] = {
    {"bu", GI_Cmd_bu},
    {"bi", GI_Cmd_bi},
    {"bd", GI_Cmd_bd},
    {"bt", GI_Cmd_bt},
    {"help", GI_HelpCommand},
    {"writehelp", GI_WriteHelpCommand},
    {"vrbmode", GI_Cmd_vrbmode},
    {"vrbdebug", GI_VrbDebug},
    {"fltf", GI_FilletFaces},
    {"flte", GI_FilletEdges},
    {"vrbe", GI_VrbEdge},
    {"vrbf", GI_VrbFaces},
    {"vrbfs", GI_VrbFacesSweep},
    {"blndf", GI_Cmd_blndf},
    {"cap", GI_Cmd_cap},
    {"mesh", GI_Cmd_mesh},
    {"unmesh", GI_Cmd_unmesh},
    {"writestl", GI_Cmd_writestl},
    {"dir", GI_Cmd_dir},
    {"split", GI_Cmd_split},
    {"trim", GI_Cmd_trim},
    {"untrim", GI_Cmd_untrim},
    {"helix", GI_Cmd_helix},
    {"torhelix", GI_Cmd_torhelix},
    {"blndc", GI_Cmd_blndc},
    {"tan", GI_Cmd_tan},
    {"perp", GI_Cmd_perp},
    {"ellipse", GI_Cmd_ellipse},
    {"conic", GI_Cmd_conic},
    {"beaut", GI_Cmd_beaut},
    {"improve", GI_Cmd_improve},
    {"smooth", GI_Cmd_smooth},
    {"ctan", GI_Cmd_ctan},
    {"clspt", GI_Cmd_clspt},
    {"align", GI_Cmd_align},
    {"flatten", GI_Cmd_flatten},
    {"cxtnd", GI_Cmd_cxtnd},
    {"xtndb", GI_Cmd_xtndb},
    {"cof", GI_Cmd_cof},
    {"updeg", GI_Cmd_updeg},
    {"flowline", GI_Cmd_flowline},
    {"bez", GI_Cmd_bez},
    {"cbf", GI_Cmd_cbf},
    {"c2view", GI_Cmd_c2view},
    {"cxfillet", GI_Cmd_cxfillet},
    {"cofoff", GI_Cmd_cofoff},
    {"explode", GI_Explode},
    {"print", GI_PrintObject},
    {"check", GI_CheckObjectCommand},
    {"testfilter", GI_TestFilter},
    {"ejoin", GI_JoinEdges},
    {"emerge", GI_MergeEdge},
    {"esplit", GI_SplitEdge},
    {"enaked", GI_Cmd_enaked},
    {"eshow", GI_Cmd_eshow},
    {"ebroken", GI_Cmd_ebroken},
    {"showpoints", GI_Cmd_showpoints},
    {"autotrim", GI_Cmd_autotrim},
    {"expoints", GI_Cmd_expoints},
    {"exnormals", GI_Cmd_exnormals},
    {"patch", GI_Cmd_patch},
    {"corner", GI_Cmd_corner},
    {"srfcloud", GI_Cmd_srfcloud},
    {"join", GI_Cmd_join},
    {"flip", GI_Cmd_flip},
    {"pull", GI_Cmd_pull},
    {"int", GI_Cmd_int},
    {"sxtrd", GI_Cmd_sxtrd},
    {"scale", GI_Cmd_scale},
    {"volume", GI_Cmd_volume},
    {"area", GI_Cmd_area},
    {"length", GI_Cmd_length},
    {"readiges", GI_Cmd_readiges},
    {"ffc", GI_Cmd_ffc},
    {"xtrdc", GI_Cmd_xtrdc},
    {"rev", GI_Cmd_rev},
    {"ssx", GI_Cmd_ssx},
    {"ffx", GI_Cmd_ffx},
    {"offset", GI_Cmd_offset},
    {"ffp", GI_Cmd_ffp},
    {"fcone", GI_Cmd_fcone},
    {"srfmerge", GI_Cmd_srfmerge},
    {"xtndf", GI_Cmd_xtndf},
    {"sweep1", GI_Cmd_sweep1},
    {"sweep2", GI_Cmd_sweep2},
    {"testcp", GI_Cmd_testcp},
    {"testaddkn", GI_Cmd_testaddkn},
    {"xtra", GI_Cmd_xtra},
    {"dup", GI_Cmd_dup},
    {"writeslc", GI_Cmd_writeslc},
    {"contour", GI_Cmd_contour},
    {"sect", GI_Cmd_sect},
    {"refl", GI_Cmd_refl},
    {"horizon", GI_Cmd_horizon},
    {"cob", GI_Cmd_cob},
    {"measure", GI_Cmd_measure},
    {"divide", GI_Cmd_divide},
    {"proj", GI_Cmd_proj},
    {"fltc", GI_Cmd_fltc},
    {"rule", GI_Cmd_rule},
    {"loft", GI_Cmd_loft},
    {"cloft", GI_Cmd_cloft},
    {"cintrp", GI_Cmd_cintrp},
    {"flatsrf", GI_Cmd_flatsrf},
    {"writeOBJFile", WriteOBJFileCommand},
    {"rb", GI_Cmd_rb},
    {"ffblend", GI_Cmd_ffblend},};

// Taken from the array itself, so a new row needs no other change to be counted, listed and
// registered.
const int GiCommandTotal = (int)(sizeof GiCommands / sizeof GiCommands[0]);

// The counters as they stood at GI_BeginCommand. There is one pair for the whole layer, so a
// command begun inside another overwrites the outer one's start, and the outer one's warning then
// covers only the growth since the inner began.
uint32_t SavedFPErrors;
uint32_t SavedMathErrors;

// 0 and 1 are themselves the answer, keep or delete; 2 means the user is asked each time.
int DeleteInputMode = 0;
int FitTolPrompt = 1;

// Slot 10, "Next", serves for every position after the tenth.
const char* const OrdinalWords[11] = {"First", "Second",  "Third",  "Fourth", "Fifth", "Sixth",
                                      "Seventh", "Eighth", "Ninth", "Tenth", "Next"};

}  // namespace

// Each handler is registered twice, so "bu" and "kmbu" run the same function. The plain name goes
// in first.
void GI_RegisterCommands(void)
{
    // The longest name in the list, "writeOBJFile", needs 15 bytes with the prefix and the
    // terminator. A name of more than 61 characters would be cut short by snprintf.
    char km[64];
    for (const GiCommand& c : GiCommands) {
        RegisterCommand(c.name, c.handler);
        snprintf(km, sizeof km, "km%s", c.name);
        RegisterCommand(km, c.handler);
    }
}

int GI_CommandCount(void)
{
    return GiCommandTotal;
}

// Gives the plain name, without the prefix, in list order. An index outside 0 to GI_CommandCount()
// - 1 gives null, so a caller can also walk up from 0 until null.
const char* GI_CommandName(int i)
{
    return i >= 0 && i < GiCommandTotal ? GiCommands[i].name : nullptr;
}

// Must run before the command does any work: the error counters run on from one command to the
// next, and only the growth after this point is put down to the command.
void GI_BeginCommand(void)
{
    SavedFPErrors = HR_GetFPErrorCount();
    SavedMathErrors = HR_GetMathErrorCount();
}

// Closes what GI_BeginCommand opened. With 5 errors saved at the start and 8 now, the warning
// reports 3; with no growth nothing is printed.
void GI_EndCommand(void)
{
    const uint32_t fp = HR_GetFPErrorCount();
    const uint32_t math = HR_GetMathErrorCount();
    // Unsigned differences: a counter that wrapped still gives the growth.
    if (fp != SavedFPErrors)
        ConsolePrint("\nWARNING: This action generated %lu floating point error signals.\n",
                     (unsigned long)(uint32_t)(fp - SavedFPErrors));
    if (math != SavedMathErrors)
        ConsolePrint("\nWARNING: This action generated %lu math library error signals.\n",
                     (unsigned long)(uint32_t)(math - SavedMathErrors));
    // Highlights a command left on are removed here, and the display is redrawn only when the call
    // reports that there were some.
    if (ClearAllHighlights()) UpdateDisplay();
}

// Adds a newline of its own, so a format that already ends in one, as in the closest-point test,
// leaves a blank line after it. Returns 0 when printed, or -1 when nothing was.
int GI_Printf(const char* format, ...)
{
    if (!format) return -1;
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needed, not what fitted, so this catches text
    // that was cut. Such a line is dropped whole rather than printed in part; 1022 characters is
    // the longest accepted.
    if (n < 0 || n > 1022) return -1;
    // Passed through "%s" so that a percent sign in the finished text is not read as a format
    // again.
    ConsolePrint("%s\n", text);
    return 0;
}

// With ask set the result is 0 or 1, the user deciding in mode 2. With ask zero the stored mode
// comes back as it is, so the caller must be ready for 2.
int GI_AskDeleteInput(int ask)
{
    if (ask && DeleteInputMode == 2) {
        // MB_DEFBUTTON2 makes No the default button, so pressing Enter keeps the inputs; anything
        // but Yes counts as keep.
        const int id =
            MessageBox(MainWindow, "Delete input objects?", " ", MB_YESNO | MB_DEFBUTTON2);
        return id == IDYES ? 1 : 0;
    }
    return DeleteInputMode;
}

// A mode outside 0 to 2 changes nothing, so passing -1 just reads the current one. The previous
// mode is returned so that a caller can put it back.
int GI_SetDeleteInputMode(int mode)
{
    const int previous = DeleteInputMode;
    if (mode >= 0 && mode <= 2) DeleteInputMode = mode;
    return previous;
}

int GI_GetFitTolPrompt(void)
{
    return FitTolPrompt;
}

// Stores any value unchecked, unlike the delete-input mode, and returns the previous one for
// restoring.
int GI_SetFitTolPrompt(int flag)
{
    const int previous = FitTolPrompt;
    FitTolPrompt = flag;
    return previous;
}

// index counts from 0, so 2 gives "Third". Negative values give "First" and anything from 10 up
// gives "Next", so the result is never null.
const char* GI_OrdinalWord(int index)
{
    if (index < 0) index = 0;
    if (index > 10) index = 10;
    return OrdinalWords[index];
}

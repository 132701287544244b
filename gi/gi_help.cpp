// gi_help.cpp: the help table of the layer's commands (name, description,
// category), sorted once per run by category, name and description, and
// its printer for the console ("help") and for a text file ("writehelp").
#include "gi/gi.h"

#include "src/hr/hr.h"
#include "src/zk_print.h"

#include <cstring>

namespace {

// In registration order until the first listing sorts it in place; the
// entry with a null name ends it.
GiHelpEntry HelpTable[] = {
    {"bu", "Boolean union.", "CREATE SHELL"},
    {"bi", "Boolean intersection.", "CREATE SHELL"},
    {"bd", "Boolean difference.", "CREATE SHELL"},
    {"bt", "Boolean trim.", "MODIFY SHELL"},
    {"help", "Lists Geometry Interface functions.", "HELP"},
    {"writehelp", "Write the list of Geometry Interface functions to a text file.", "HELP"},
    {"vrbmode", "Set VRB shape mode.", ""},
    {"vrbdebug", "Set VRB debugging options.", "DEBUG"},
    {"fltf", "Rolling ball fillet between faces.  When selecting faces, choose points on faces so segment connecting the points lies in region to be filleted.", "CREATE FACE BLEND"},
    {"flte", "Rolling ball fillet along a mated edge.", "CREATE FACE BLEND"},
    {"vrbe", "Variable radius blend along a mated edge.  When selecting faces, choose points on faces so segment connecting the points lies in region to be blended.", "CREATE FACE BLEND"},
    {"vrbf", "Variable radius blend between intersecting faces", "CREATE FACE BLEND"},
    {"vrbfs", "Variable radius sweep between intersecting faces", "CREATE FACE BLEND"},
    {"blndf", "Blend between faces.", "CREATE FACE BLEND"},
    {"cap", "Cap planar holes in a shell.", "CREATE FACE"},
    {"mesh", "Mesh (triangle mesh) object(s).", "MESH"},
    {"unmesh", "Remove any mesh associated with object(s).", "MESH"},
    {"writestl", "Write a stereolithography triangle mesh (STL) file.", "STEREOLITHOGRAPHY STL"},
    {"dir", "Interactively examine (and possibly flip) the orientation of a curve, face or shell.", "DIAGNOSTIC"},
    {"split", "Split an object by cutting it with other objects.", "MODIFY"},
    {"trim", "Trim an object by cutting it with other objects.", "MODIFY"},
    {"untrim", "Remove a face's inner or outer boundaries.", "MODIFY FACE"},
    {"helix", "Create a (tapered) helix or spiral.", "CREATE CURVE"},
    {"torhelix", "Create a toridal helix.", "CREATE CURVE"},
    {"blndc", "Blend between points on curves.", "CREATE CURVE BLEND"},
    {"tan", "Create a line segment tangent to a curve or face.", "CREATE CURVE"},
    {"perp", "Create a line segment perpendicular to a curve or face.", "CREATE CURVE"},
    {"ellipse", "Create an ellipse or elliptical arc.", "CREATE CURVE"},
    {"conic", "Create a conic (parabola, hyperbola or ellipse).", "CREATE CURVE"},
    {"beaut", "Make a group of curves compatible.", "DEBUG MODIFY CURVE"},
    {"improve", "Make changes so an object is easier to intersect and tessellate.  Does NOT change the shape of an object.", "MODIFY"},
    {"smooth", "Remove kinks or wiggles from an curve.", "MODIFY CURVE"},
    {"ctan", "Find all the tangent lines to a curve that pass through a given point.", "CREATE CURVE"},
    {"clspt", "Find the point on a curve or face that is closest to a given point.", "CREATE POINT"},
    {"align", "Stretch a curve so that it starts and ends at specified points.", "CREATE CURVE"},
    {"flatten", "Replace a portion of a curve with a straight line.", "MODIFY CURVE"},
    {"cxtnd", "Extend an curve by adding onto its end(s).", "MODIFY CURVE"},
    {"xtndb", "Extend a curve's end(s) so that the curve begins/ends on the boundary of a face.", "MODIFY CURVE"},
    {"cof", "Make a curve that lies on a face and passes through specified points.", "CREATE CURVE"},
    {"updeg", "Raise the degree of a curve's B-spline(s).", "MODIFY CURVE"},
    {"flowline", "Get the flow lines that pass through a specified point on a face.", "CREATE CURVE"},
    {"bez", "Create a Bezier that passes through picked points.", "CREATE CURVE"},
    {"cbf", "Create a curve that connects two face points and that is tangent to the face(s).", "CREATE CURVE"},
    {"c2view", "Create a 3 dimension curve from two planar views.", "CREATE CURVE"},
    {"cxfillet", "Create a circular fillet between coplanar curves. (Use \"cblend\" for curves that are not coplanar.)", "CREATE CURVE BLEND"},
    {"cofoff", "Create an offset of a curve that lies on a face.", "CREATE CURVE"},
    {"explode", "Explode an object into its constituent parts.", "MODIFY"},
    {"print", "Print diagnostic information about an object.", "DIAGNOSTIC"},
    {"check", "Determine if an object if valid.", "DIAGNOSTIC"},
    {"testfilter", "Test FilterNKObject()", "DEBUG"},
    {"ejoin", "Join two naked edges to make a seam.  This tool should be used as a last resort to join out of tolerance edges that the \"join\" function refuses to join.", "MODIFY EDGE"},
    {"emerge", "Merge two successive edges that belong to a boundary into a single edge.  The edges must be naked and have the same tangent at their common end.", "MODIFY EDGE"},
    {"esplit", "Split a single edge into two successive edges.", "MODIFY EDGE"},
    {"enaked", "Highlight all of the naked edges in a face or shell.  An edge is \"naked\" if it is not mated to another edge.", "DIAGNOSTIC EDGE"},
    {"eshow", "Highlight all of an object's edges.", "DIAGNOSTIC EDGE"},
    {"ebroken", "Highlight all of an object's edges that the check function fails.", "DIAGNOSTIC EDGE"},
    {"showpoints", "Toggle the display of sampled points.", "DEBUG PATCH"},
    {"autotrim", "Toggle automatic trimming.", "DEBUG PATCH"},
    {"expoints", "Toggle the use of exact points.", "DEBUG PATCH"},
    {"exnormals", "Toggle the use of exact normals.", "DEBUG PATCH"},
    {"patch", "Create a face that passes through an arbitrary collection of points and/or curves.", "CREATE FACE"},
    {"corner", "Automatically fill in a rounded corner where three faces abut.", "CREATE FACE"},
    {"srfcloud", "Create a face that passes through an arbitrary cloud of points.", "DEBUG CREATE FACE"},
    {"join", "Join curves to make a single curve or join faces and shells to make a single shell.", "MODIFY"},
    {"flip", "Reverse the orientation of a curve, face or shell.", "MODIFY"},
    {"pull", "Create a curve on a face by pulling a curve back.  This is similar to but different from projecting a curve to a surface.", "CREATE CURVE"},
    {"int", "Intersect two objects.  This is NOT a boolean intersection.", "CREATE"},
    {"sxtrd", "Extrude a planar curve to make a closed solid.", "CREATE SHELL"},
    {"scale", "Nonuniform scaling.", "MODIFY"},
    {"volume", "Determine the volume and centroid of a closed shell.", "MASS PROPERTY"},
    {"area", "Determine the surface area of a face or shell.", "MASS PROPERTY"},
    {"length", "Determine the length of a curve", "MASS PROPERTY"},
    {"readiges", "Import geometry from an IGES (IGS) file.", "IGES IMPORT"},
    {"ffc", "Create a face by specifying its boundary curve(s).", "CREATE FACE"},
    {"xtrdc", "Create a face by extruding a curve in a specified direction or along another curve.  Similar to but different from a 1-rail sweep.", "CREATE FACE"},
    {"rev", "Create a face by (partially) revolving a curve around an axis.", "CREATE FACE"},
    {"ssx", "Test untrimmed surface intersection.", "DEBUG"},
    {"ffx", "Test trimmed surface intersection.", "DEBUG"},
    {"offset", "Offset a curve, face or shell.", "CREATE"},
    {"ffp", "Create a face by specifying three or four corner points.", "CREATE FACE"},
    {"fcone", "Create a face as a (partially) cone from a curve to a point.", "CREATE FACE"},
    {"srfmerge", "Merge two abutting surfaces into a single surface.", "MODIFY FACE"},
    {"xtndf", "Extend surface", "MODIFY FACE"},
    {"sweep1", "Create a face by sweeping a sequence of shapes along a single rail curve.", "CREATE FACE"},
    {"sweep2", "Create a face by sweeping a sequence of shapes that connect two rail curves.", "CREATE FACE"},
    {"testcp", "test cls pt.", "DEBUG"},
    {"testaddkn", "test knot instert.", "DEBUG"},
    {"xtra", "Extract a face from a shell", "MODIFY"},
    {"dup", "Copy an object or a sub-part of an object.", "CREATE"},
    {"writeslc", "Write a stereolithography contour information (SLC) file for a closed shell.", "STEREOLITHOGRAPHY SLC"},
    {"contour", "Generate evenly spaced contour curves of a face or shell.", "CREATE CURVE"},
    {"sect", "Create a section cut curve through a face or shell.", "CREATE CURVE"},
    {"refl", "Create the reflection curves on a face or shell.", "CREATE CURVE"},
    {"horizon", "Create the horizon (also called silhouette or mold line) curve(s) of a face or shell.", "CREATE CURVE"},
    {"cob", "Create a curve or curves that are on the border of a face or shell.", "CREATE CURVE"},
    {"measure", "Create points on a curve that are a specified distance apart.", "CREATE POINT"},
    {"divide", "Create a specified number of evenly spaced points on a curve.", "CREATE POINT"},
    {"proj", "Project a curve to a face along a the construction plane normal.", "CREATE CURVE"},
    {"fltc", "Create a circular fillet between coplanar curves and trim the curves to the fillet", "CREATE CURVE"},
    {"rule", "Ruled surface through a sequence of shape curves.", "CREATE FACE"},
    {"loft", "Lofted surface through a sequence of shape curves.", "CREATE FACE"},
    {"cloft", "Lofted curve through a sequence of points.", "CREATE CURVE"},
    {"cintrp", "Create a B-spline curve that passes through a list of points and has specified end directions.", "CREATE CURVE"},
    {"flatsrf", "Draw a planar unrolled profile of a ruled surface", "FLATTEN SURFACE"},
    {"writeOBJFile", "Write an Alias / Wavefront .OBJ file", ""},
    {"rb", "", ""},
    {"ffblend", "", ""},    {nullptr, nullptr, nullptr},
};

// Stays 0 until the first listing has sorted the table, and nothing sets it back. An entry has to
// stand in the initializer to take part in the order.
int HelpSorted = 0;

// Works on the contract of qsort: negative, zero or positive as the first entry belongs before,
// level with or after the second. The three keys leave only fully identical entries equal, so the
// result does not depend on whether the sort is stable. None of the strings may be null, because
// strcmp reads them unchecked.
int CompareHelpEntries(const void* a, const void* b)
{
    const GiHelpEntry* x = (const GiHelpEntry*)a;
    const GiHelpEntry* y = (const GiHelpEntry*)b;
    // The category comes first so that its entries end up side by side, which GI_PrintHelp relies
    // on for its headings. strcmp goes by byte value and puts a prefix first: "CREATE CURVE" comes
    // before "CREATE CURVE BLEND", and both come before "CREATE FACE".
    int c = strcmp(x->category, y->category);
    if (!c) c = strcmp(x->name, y->name);
    if (!c) c = strcmp(x->description, y->description);
    return c;
}

// Has to run before the table is walked for printing. It reorders HelpTable itself, so an entry's
// index or address taken before the first listing may afterwards belong to another command.
void SortHelpTable(void)
{
    if (HelpSorted) return;
    // The count stops short of the closing entry with the null name. This keeps that entry last,
    // where the printing loop looks for it, and keeps its null strings away from the comparison.
    size_t count = 0;
    while (HelpTable[count].name) count++;
    HR_HeapSort(HelpTable, count, sizeof(GiHelpEntry), CompareHelpEntries);
    HelpSorted = 1;
}

// A null file selects the console, and this convention runs through all the printing helpers here.
// The format must hold exactly one %s. The help text travels as its argument and never as the
// format, so a percent sign in a description would print as it stands.
void PrintLine(FILE* file, const char* format, const char* text)
{
    if (file)
        fprintf(file, format, text);
    else
        ConsolePrint(format, text);
}

// Lines of at most 60 characters, each cut at the last blank that leaves
// it within the limit (the blank dropped); a word longer than a line is
// cut at 60 characters.
void PrintWrapped(FILE* file, const char* text)
{
    // The limit counts the text alone; the four blanks of indent come on top, so a printed line
    // can reach 64 characters. The buffer has one more place for the terminating zero.
    const size_t width = 60;
    char line[width + 1];
    // Each pass prints one line and moves text past what was printed. An empty description fails
    // the test at once and prints nothing, leaving just the command's name in the listing.
    while (*text) {
        const size_t len = strlen(text);
        // A remainder of exactly 60 characters still fits and goes out whole, straight from the
        // caller's string. Past this test the text has at least 61 characters, so reading text[60]
        // below stays inside the string.
        if (len <= width) {
            PrintLine(file, "    %s\n", text);
            return;
        }
        // The search starts at index 60, one past the last character that fits, because a blank
        // there leaves a full line of 60 before it. In the "emerge" description index 60 is the s
        // of "single" and index 59 is a blank, so cut becomes 59 and the line ends with "into a".
        size_t cut = width;
        while (cut > 0 && text[cut] != ' ') cut--;
        // The loop can stop at 0 either on a leading blank or because no blank was found, so the
        // character itself has to be tested, not the value of cut. Without a blank the full 60
        // characters are taken and the word continues on the next line.
        const bool at_blank = text[cut] == ' ';
        if (!at_blank) cut = width;
        memcpy(line, text, cut);
        // cut is at most 60, so the zero lands at the latest in the last place of the 61-byte
        // buffer.
        line[cut] = 0;
        PrintLine(file, "    %s\n", line);
        // Just one blank is dropped; where two follow a full stop, the other stays at the end of
        // this line or the start of the next. The step is at least 1 even when cut is 0, so the
        // loop always ends. In the "emerge" example it is 59 + 1 = 60, and the next line starts at
        // "single".
        text += cut + (at_blank ? 1 : 0);
    }
}

}  // namespace

// Prints the whole listing to the file, or to the console when file is null. The caller keeps
// ownership of the file and has to close it.
void GI_PrintHelp(FILE* file)
{
    SortHelpTable();
    if (file)
        fputs("Geometry Interface Functions\n", file);
    else
        ConsolePrint("\n\nGeometry Interface Functions\n");
    // The category of the latest heading, or null while none has been printed. It points into the
    // table's strings, which is fine because the table no longer moves once sorted.
    const char* last = nullptr;
    for (int i = 0; HelpTable[i].name; i++) {
        const GiHelpEntry& e = HelpTable[i];
        // Comparing five characters catches every category that begins with DEBUG, such as "DEBUG
        // PATCH". These entries are left out on the console but written to a file. The skip comes
        // before the heading test, so a hidden category leaves no empty heading behind.
        if (!file && strncmp(e.category, "DEBUG", 5) == 0) continue;
        // The test for null gives the first printed entry its heading even if entries before it
        // were skipped, and it shields strcmp from a null pointer. The text is compared, not the
        // address, since equal literals need not share storage.
        if (i == 0 || !last || strcmp(e.category, last) != 0) {
            PrintLine(file, "%s\n", e.category);
            last = e.category;
        }
        PrintLine(file, "  %s:\n", e.name);
        PrintWrapped(file, e.description);
    }
    if (file) fputs("\n", file);
}

// The null file sends the listing to the console, so the debugging commands do not appear in it.
int GI_HelpCommand(void)
{
    GI_BeginCommand();
    GI_PrintHelp(nullptr);
    GI_EndCommand();
    return 1;
}

// Returns 1 once the file is written and closed, and 0 when the dialog or the close fails. Each
// way out passes through GI_EndCommand to match the GI_BeginCommand at the top, and a new early
// return must do the same.
int GI_WriteHelpCommand(void)
{
    GI_BeginCommand();
    char path[500];
    FILE* file = nullptr;
    // Anything but 0 ends the command before printing. The listing is written through file alone;
    // path merely receives the chosen name.
    if (GI_SaveFileDialog(nullptr, nullptr, "txt", 0, path, &file) != 0) {
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    GI_PrintHelp(file);
    // A full disk shows only here, reported by the close.
    if (GI_CloseFile(&file) != 0) {
        // A failed close leaves by the same route as a cancelled dialog, with the same message and
        // result. Whatever reached the disk is not removed here.
        GI_Printf("*Cancel*");
        GI_EndCommand();
        return 0;
    }
    GI_EndCommand();
    return 1;
}

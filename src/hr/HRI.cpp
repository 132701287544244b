// HRI.cpp: the names of the toolkit's return codes, and the small text
// services of the exchange files: the current time, a date string and the
// names of length units.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "src/hr/hr_iges.h"
#include "src/hr/hr_local.h"

// Supplies fixed names and formatted text, written into buffers the caller owns or returned as
// constants. HR_GetCurrentTime yields six numbers that HR_GetDateString takes in the same order.
// HR_IGESR_FormatDE walks a printf-like format and asks DEField for the text of each code; DEField
// in turn draws on IGESTypeName and StatusText. Without an entry the same format gives the
// headings, so a title line and its rows share one layout. The tables are constant and no state is
// kept between calls.
static const char* const hr_source = "HRI";

const char* HR_GetReturnCodeName(int code)
{
    // The result is a string constant: it need not be freed, stays valid, and is not null even for
    // a code outside the list.
    switch (code) {
    case HR_SUCCESS: return "HR_SUCCESS";
    case HR_FAILURE: return "HR_FAILURE";
    case HR_ILLEGAL_INPUT: return "HR_ILLEGAL_INPUT";
    case HR_CANCEL: return "HR_CANCEL";
    case HR_OUT_OF_MEMORY: return "HR_OUT_OF_MEMORY";
    case HR_ILLEGAL_KNOTS: return "HR_ILLEGAL_KNOTS";
    case HR_ILLEGAL_CVS: return "HR_ILLEGAL_CVS";
    case HR_ILLEGAL_NURB: return "HR_ILLEGAL_NURB";
    case HR_UNABLE_TO_WRITE: return "HR_UNABLE_TO_WRITE";
    case HR_UNABLE_TO_READ: return "HR_UNABLE_TO_READ";
    case HR_UNABLE_TO_SEEK: return "HR_UNABLE_TO_SEEK";
    case HR_END_OF_FILE: return "HR_END_OF_FILE";
    case HR_CRC_FAILED: return "HR_CRC_FAILED";
    case HR_UNEXPECTED_VALUE: return "HR_UNEXPECTED_VALUE";
    case HR_NOT_ASCII_FILE: return "HR_NOT_ASCII_FILE";
    case HR_NOT_SUPPORTED: return "HR_NOT_SUPPORTED";
    default: return "Unknown return code";
    }
}

int HR_GetCurrentTime(int* year, int* month, int* date, int* hour, int* minute, int* second)
{
    // year, month, day, hour, minute, second; the defaults stand when the
    // clock gives no time.
    int v[6] = {1970, 1, 1, 0, 0, 0};
    // Stays -1 unless both the clock and the conversion succeed. The outputs are written in either
    // case, with midnight of 1 January 1970 after a failure.
    int rc = -1;
    const time_t now = std::time(nullptr);
    struct tm utc;
    // gmtime_r fills the local struct, where gmtime would share a static one between threads. The
    // time is UTC, not local.
    if (now != time_t(-1) && gmtime_r(&now, &utc)) {
        // tm_mon counts from 0 and tm_year from 1900, so June 2025 arrives as 5 and 125. The month
        // is corrected here, the year by the first rule below.
        const int got[6] = {utc.tm_year,  utc.tm_mon + 1, utc.tm_mday,
                            utc.tm_hour, utc.tm_min,     utc.tm_sec};
        std::memcpy(v, got, sizeof v);
        rc = 0;
    }
    // A year below 200 counts from 1900; a two-digit year before 1970
    // belongs to the next century.
    if (v[0] < 200)
        v[0] += 1900;
    if (v[0] < 1970)
        v[0] += 100;
    // A caller may pass null for the parts it does not want.
    int* const out[6] = {year, month, date, hour, minute, second};
    for (int i = 0; i < 6; i++)
        if (out[i])
            *out[i] = v[i];
    return rc;
}

int HR_GetDateString(int year, int month, int date, int hour, int minute, int second,
                     char* sTime)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // sTime needs room for 21 characters. It is emptied before the other arguments are tested, so
    // a refused date leaves an empty string and not old text. The day is not padded: "5 Jun 2025
    // 08:03:09".
    HR_ILLEGAL_IF(!sTime);
    sTime[0] = 0;
    HR_ILLEGAL_IF(year < 0 || year > 9999 || month < 1 || month > 12 || date < 1 || date > 31);
    HR_ILLEGAL_IF(hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
                  second > 59);
    // At most "31 Dec 9999 23:59:59": 20 characters and the terminator.
    std::snprintf(sTime, 21, "%d %s %4d %02d:%02d:%02d", date, months[month - 1], year, hour,
                  minute, second);
    return HR_SUCCESS;
}

int HR_GetUnitName(int capitalised, int singular, int unit_system, char* sUnitName)
{
    static const char* const names[12][4] = {
        // singular, plural, capitalised singular, capitalised plural
        {"unit", "units", "Unit", "Units"},
        {"inch", "inches", "Inch", "Inches"},
        {"millimeter", "millimeters", "Millimeter", "Millimeters"},
        {"user unit", "user units", "User unit", "User units"},
        {"foot", "feet", "Foot", "Feet"},
        {"mile", "miles", "Mile", "Miles"},
        {"meter", "meters", "Meter", "Meters"},
        {"kilometer", "kilometers", "Kilometer", "Kilometers"},
        {"mil", "mils", "Mil", "Mils"},
        {"micron", "microns", "Micron", "Microns"},
        {"centimeter", "centimeters", "Centimeter", "Centimeters"},
        {"microinch", "microinches", "Microinch", "Microinches"},
    };
    HR_ILLEGAL_IF(!sUnitName);
    // A unit system outside 0 to 11 leaves the buffer untouched and still succeeds, so text put
    // there beforehand stands.
    if (unit_system < 0 || unit_system > 11)
        return HR_SUCCESS;
    // Capitalised adds 2 and plural adds 1. Unit system 1 with both takes column 3, "Inches".
    const int column = (capitalised ? 2 : 0) + (singular ? 0 : 1);
    // The longest name, "Microinches", fits the caller's 12 characters.
    std::strcpy(sUnitName, names[unit_system][column]);
    return HR_SUCCESS;
}

// ---- IGES directory lines ------------------------------------------------------------

static const char* IGESTypeName(int type)
{
    // The names are padded to 12 characters, the width of the heading "Entity Name ", and so is
    // the fallback; a new name must keep that width or the columns shift. The table is searched
    // from the front, so its order is free.
    static const struct {
        int type;
        const char* name;
    } kNames[] = {
        {0, "Null        "},   {100, "Circular Arc"}, {102, "Compos. Crv "},
        {104, "Conic Arc   "}, {106, "Copious Data"}, {108, "Plane       "},
        {110, "Line        "}, {112, "Spline Crv  "}, {114, "Spline Srf  "},
        {116, "Point       "}, {118, "Ruled Srf   "}, {120, "Srf of Rev  "},
        {122, "Tab Cylinder"}, {123, "Direction   "}, {124, "Transform   "},
        {126, "B-Spline Crv"}, {128, "B-Spline Srf"}, {130, "Offset Crv  "},
        {140, "Offset Srf  "}, {141, "Boundary    "}, {142, "Crv on Srf  "},
        {143, "Bounded Srf "}, {144, "Trimmed Srf "}, {150, "Block       "},
        {152, "Wedge       "}, {154, "Cylinder    "}, {156, "Cone        "},
        {158, "Sphere      "}, {160, "Torus       "}, {168, "Ellipsoid   "},
        {184, "Solid       "}, {186, "B-Rep Solid "}, {190, "Plane Srf   "},
        {192, "Cyl Srf     "}, {194, "Conical Srf "}, {196, "Sphere Srf  "},
        {198, "Toridal Srf "}, {308, "Subfig Def  "}, {314, "Color Def   "},
        {402, "Assoc Inst  "}, {408, "Subfig Inst "}, {502, "B-rep Vert  "},
        {504, "B-rep Edge  "}, {508, "B-rep Loop  "}, {510, "B-rep Face  "},
        {514, "B-rep Shell "},
    };
    for (const auto& e : kNames)
        if (e.type == type)
            return e.name;
    return "Not Supp    ";
}

// A status field: its name, or "?" padded to the heading's width.
static void StatusText(int value, const char* const* names, int count, int width, char* out,
                       size_t size)
{
    // The names come already padded and are copied as they are. The "?" is padded here: for width
    // 3 it is followed by two blanks.
    if (value >= 0 && value < count)
        std::snprintf(out, size, "%s", names[value]);
    else
        std::snprintf(out, size, "%-*s", width, "?");
}

// The text of one code for an entry, or its heading; false for no code.
static bool DEField(const HR_IGESDirEntry* pDE, char code, char* out, size_t size)
{
    static const char* const kBlank[] = {"On ", "Off"};
    static const char* const kUse[] = {"Geometry", "Annotate", "Def.    ", "Other   ",
                                       "Log./Pos", "2D Param", "Con. Geo"};
    static const char* const kSub[] = {"Independent", "Physically ", "Logically  ",
                                       "Phys & Log "};
    static const char* const kHier[] = {"Top Down ", "Defer    ", "Use Prop "};
    static const char* const kColour[] = {"None   ", "Black  ", "Red    ", "Green  ", "Blue   ",
                                          "Yellow ", "Magenta", "Cyan   ", "White  "};
    // A code's position in kCodes is also its index in kHeadings, so a new one needs a letter and
    // a heading at the same place and a case below. Without a case it would print the subscript,
    // which default handles for '_'.
    static const char kCodes[] = "nbushctfdvxl_";
    static const char* const kHeadings[] = {"Entity Name ", "Vis",  "Ent Use ", "Subordinate",
                                            "Hierarchy",    "Color  ", "Typ", "Form",
                                            "Dir E",        "Level", "Xfrm", "Label   ",
                                            "Subsc"};
    // strchr finds the terminator when asked for 0, which would give an index one past the last
    // heading; hence the test before it.
    const char* at = code ? std::strchr(kCodes, code) : nullptr;
    if (!at)
        return false;
    if (!pDE) {
        std::snprintf(out, size, "%s", kHeadings[at - kCodes]);
        return true;
    }
    switch (code) {
    case 'n': std::snprintf(out, size, "%s", IGESTypeName(pDE->type)); break;
    case 'b': StatusText(HR_IGESBlankStatus(pDE), kBlank, 2, 3, out, size); break;
    case 'u': StatusText(HR_IGESEntityUse(pDE), kUse, 7, 8, out, size); break;
    case 's': StatusText(HR_IGESSubordinate(pDE), kSub, 4, 11, out, size); break;
    case 'h': StatusText(HR_IGESHierarchy(pDE), kHier, 3, 9, out, size); break;
    case 'c':
        // Colours 0 to 8 have names. Other numbers, negative ones included, are printed
        // left-aligned in the same width of 7.
        if (pDE->colour >= 0 && pDE->colour <= 8)
            std::snprintf(out, size, "%s", kColour[pDE->colour]);
        else
            std::snprintf(out, size, "%-7d", (int)pDE->colour);
        break;
    case 't': std::snprintf(out, size, "%3d", (int)pDE->type); break;
    case 'f': std::snprintf(out, size, "%4d", (int)pDE->form); break;
    case 'd': std::snprintf(out, size, "%5d", (int)pDE->sequence_number); break;
    case 'v': std::snprintf(out, size, "%5d", (int)pDE->level); break;
    case 'x': std::snprintf(out, size, "%4d", (int)pDE->transform); break;
    // The precision stops reading after 8 characters, so a label that fills all eight needs no
    // terminator.
    case 'l': std::snprintf(out, size, "%.8s", pDE->label); break;
    default: std::snprintf(out, size, "%5d", (int)pDE->subscript); break;
    }
    return true;
}

int HR_IGESR_FormatDE(const HR_IGESDirEntry* pDE, const char* sFormat, char* s, size_t size)
{
    HR_ILLEGAL_IF(!s);
    HR_ILLEGAL_IF(!sFormat);
    HR_ILLEGAL_IF(size < 1);
    // n counts the characters written and stays below size, which keeps a place for the final
    // zero. Text that does not fit is cut, and the call still returns HR_SUCCESS.
    size_t n = 0;
    // Appends text while there is room, always leaving the terminator.
    auto put = [&](const char* text, size_t len) {
        for (size_t i = 0; i < len && n + 1 < size; i++)
            s[n++] = text[i];
    };
    // For an entry of type 126 and form 0, "%t %f" gives "126    0"; without an entry it gives
    // "Typ Form".
    for (const char* p = sFormat; *p; p++) {
        char field[64];
        // A % that ends the format has no code after it and is copied like an ordinary character.
        if (*p != '%' || !p[1]) {
            put(p, 1);
        } else if (p[1] == '%') {
            put("%", 1);
            p++;
        } else if (DEField(pDE, p[1], field, sizeof field)) {
            put(field, std::strlen(field));
            p++;
        } else {
            // An unknown code is copied together with its %, so "%q" comes out as "%q". The p++
            // here steps over the letter, the loop's own over the %.
            put(p, 2);
            p++;
        }
    }
    s[n] = 0;
    return HR_SUCCESS;
}

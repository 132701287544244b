// The text services of the exchange files: date strings, unit names and
// the current time.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "hr/hr_capture.h"

namespace HRI_test {

// The layout is the day without padding, a three-letter month, the year right-aligned in four
// columns and a zero-padded time. Year 0 therefore leaves four blanks after "Jan": one separator
// and three of padding.
TEST(HRI, DateString) {
    char text[21];
    EXPECT_EQ(HR_GetDateString(1996, 12, 5, 9, 3, 7, text), HR_SUCCESS);
    EXPECT_STREQ(text, "5 Dec 1996 09:03:07");
    EXPECT_EQ(HR_GetDateString(0, 1, 31, 23, 59, 59, text), HR_SUCCESS);
    EXPECT_STREQ(text, "31 Jan    0 23:59:59");
    // The longest text fills the 21 characters exactly.
    EXPECT_EQ(HR_GetDateString(9999, 2, 31, 0, 0, 0, text), HR_SUCCESS);
    // The day is only held to 1..31, not to the length of the month, so 31 February passes. The
    // text has 20 characters, and the terminator takes the last place.
    EXPECT_STREQ(text, "31 Feb 9999 00:00:00");
}

// Out of range: the text is emptied and the date is checked before the time.
TEST(HRI, DateStringRefusals) {
    HrCapture capture;
    const char* date_text =
        "ILLEGAL INPUT: year < 0 || year > 9999 || month < 1 || month > 12 || date < 1 || "
        "date > 31";
    const char* time_text =
        "ILLEGAL INPUT: hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || "
        "second > 59";
    // Each row but the last breaks a single limit by one step. The last breaks both month (0) and
    // hour (24) and expects the date text, which fixes the order of the checks.
    const struct {
        int year, month, date, hour, minute, second;
        const char* report;
    } cases[] = {
        {1996, 13, 5, 9, 3, 7, date_text},   {1996, 12, 0, 9, 3, 7, date_text},
        {10000, 1, 1, 0, 0, 0, date_text},   {-1, 1, 1, 0, 0, 0, date_text},
        {1996, 12, 5, 24, 3, 7, time_text},  {1996, 12, 5, 9, 60, 7, time_text},
        {1996, 12, 5, 9, 3, -1, time_text},  {1996, 0, 5, 24, 3, 7, date_text},
    };
    for (const auto& c : cases) {
        // The buffer is refilled for every row, so a call that left it alone would fail the test
        // for empty text.
        char text[21] = "previous";
        EXPECT_EQ(HR_GetDateString(c.year, c.month, c.date, c.hour, c.minute, c.second, text),
                  HR_ILLEGAL_INPUT);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(capture.LastError(), c.report) << c.year << " " << c.month << " " << c.hour;
        EXPECT_EQ(HrCapture::Errors().back().source, "HRI");
    }
    // All the numbers are valid here, so the null output is the sole cause of the refusal.
    EXPECT_EQ(HR_GetDateString(1996, 12, 5, 9, 3, 7, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !sTime");
}

// The first flag sets the case of the first letter, the second picks singular or plural, and the
// third is the unit code. Code 4 shows that plurals are not just an added "s": "foot" becomes
// "Feet".
TEST(HRI, UnitNames) {
    const struct {
        int capitalised, singular, unit;
        const char* name;
    } cases[] = {
        {1, 0, 4, "Feet"},       {0, 1, 11, "microinch"},  {1, 0, 0, "Units"},
        {0, 0, 11, "microinches"}, {1, 1, 3, "User unit"}, {0, 0, 2, "millimeters"},
        {1, 0, 11, "Microinches"}, {0, 1, 4, "foot"},      {1, 1, 9, "Micron"},
    };
    for (const auto& c : cases) {
        // Twelve characters hold the longest name in the table, "microinches", with its
        // terminator.
        char name[12] = "";
        EXPECT_EQ(HR_GetUnitName(c.capitalised, c.singular, c.unit, name), HR_SUCCESS);
        EXPECT_STREQ(name, c.name);
    }
    char name[12] = "kept";
    // Codes just outside 0..11 still succeed but write nothing, so a caller must preset the buffer
    // to notice an unknown unit.
    EXPECT_EQ(HR_GetUnitName(0, 0, 12, name), HR_SUCCESS);
    EXPECT_EQ(HR_GetUnitName(0, 0, -1, name), HR_SUCCESS);
    EXPECT_STREQ(name, "kept");
    HrCapture capture;
    EXPECT_EQ(HR_GetUnitName(0, 0, 1, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(capture.LastError(), "ILLEGAL INPUT: !sUnitName");
}

// The clock's universal time, with a four-digit year; null outputs are skipped.
TEST(HRI, CurrentTime) {
    EXPECT_EQ(HR_GetCurrentTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // Reading the clock on both sides gives exact bounds: the test holds without a tolerance even
    // if a second ticks over between the calls.
    const time_t before = std::time(nullptr);
    int year = 0, month = 0, date = 0, hour = 0, minute = 0, second = 0;
    ASSERT_EQ(HR_GetCurrentTime(&year, &month, &date, &hour, &minute, &second), 0);
    const time_t after = std::time(nullptr);
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0, so December 2001 is stored as 101 and
    // 11.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = date;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm takes the fields as universal time; mktime would apply the local zone and shift the
    // result out of the bounds.
    const time_t got = timegm(&t);
    EXPECT_GE(got, before);
    EXPECT_LE(got, after);
    char text[21];
    EXPECT_EQ(HR_GetDateString(year, month, date, hour, minute, second, text), HR_SUCCESS);
}

TEST(HRI, IGESDirectoryLines) {
    const char kAll[] = "%n %b %u %s %v %c %t %f %h %d %x %l %_";
    char s[200];
    // With a null entry the same format yields the column headings, so headings and data lines
    // come from one format string.
    ASSERT_EQ(HR_IGESR_FormatDE(nullptr, kAll, s, sizeof s), 0);
    EXPECT_STREQ(s, "Entity Name  Vis Ent Use  Subordinate Level Color   Typ Form Hierarchy Dir E "
                    "Xfrm Label    Subsc");
    // The zeroed status is itself meaningful: it prints as On, Geometry, Independent and Top Down
    // in the line expected below.
    HR_IGESDirEntry de = {};
    de.type = 126;
    de.level = 3;
    de.colour = 2;
    de.form = 1;
    de.sequence_number = 7;
    de.transform = 5;
    std::strcpy(de.label, "CURVE");
    de.subscript = 2;
    ASSERT_EQ(HR_IGESR_FormatDE(&de, kAll, s, sizeof s), 0);
    EXPECT_STREQ(s, "B-Spline Crv On  Geometry Independent     3 Red     126    1 Top Down      "
                    "7    5 CURVE     2");
    // Status values outside the tables, colour pointers, other types.
    de.status = (9 << 8) | (7 << 12) | (5 << 4) | 3;
    de.colour = -5;
    de.type = 999;
    // The brackets make the padding visible: even "?" and "Not Supp" fill their columns, so lines
    // stay aligned whatever the entry holds.
    ASSERT_EQ(HR_IGESR_FormatDE(&de, "[%u][%h][%s][%b][%c][%n]", s, sizeof s), 0);
    EXPECT_STREQ(s, "[?       ][?        ][?          ][?  ][-5     ][Not Supp    ]");
    de.type = 198;
    // A doubled percent sign prints one; an unknown code and a lone percent sign at the end are
    // copied unchanged.
    ASSERT_EQ(HR_IGESR_FormatDE(&de, "%n|100%%|%q|%", s, sizeof s), 0);
    EXPECT_STREQ(s, "Toridal Srf |100%|%q|%");
    // A short buffer is cut and terminated.
    ASSERT_EQ(HR_IGESR_FormatDE(nullptr, kAll, s, 8), 0);
    // Size 8 leaves room for seven characters and the terminator, and the cut still returns 0.
    EXPECT_STREQ(s, "Entity ");
    HrCapture capture;
    EXPECT_EQ(HR_IGESR_FormatDE(&de, kAll, nullptr, 10), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HrCapture::Errors().back().message, "ILLEGAL INPUT: !s");
    EXPECT_EQ(HR_IGESR_FormatDE(&de, nullptr, s, sizeof s), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HrCapture::Errors().back().message, "ILLEGAL INPUT: !sFormat");
}

}  // namespace HRI_test

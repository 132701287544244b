// HRI.cpp: the names of the toolkit's return codes, and the small text
// services of the exchange files: the current time, a date string and the
// names of length units.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "src/hr/hr_local.h"

static const char* const hr_source = "HRI";

const char* HR_GetReturnCodeName(int code)
{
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
    if (year)
        *year = 1970;
    if (month)
        *month = 1;
    if (date)
        *date = 1;
    if (hour)
        *hour = 0;
    if (minute)
        *minute = 0;
    if (second)
        *second = 0;
    int rc = -1;
    const time_t now = std::time(nullptr);
    struct tm utc;
    if (now != time_t(-1) && gmtime_r(&now, &utc)) {
        if (year)
            *year = utc.tm_year;
        if (month)
            *month = utc.tm_mon + 1;
        if (date)
            *date = utc.tm_mday;
        if (hour)
            *hour = utc.tm_hour;
        if (minute)
            *minute = utc.tm_min;
        if (second)
            *second = utc.tm_sec;
        rc = 0;
    }
    // A year below 200 counts from 1900; a two-digit year before 1970
    // belongs to the next century.
    if (year) {
        if (*year < 200)
            *year += 1900;
        if (*year < 1970)
            *year += 100;
    }
    return rc;
}

int HR_GetDateString(int year, int month, int date, int hour, int minute, int second,
                     char* sTime)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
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
    if (unit_system < 0 || unit_system > 11)
        return HR_SUCCESS;
    const int column = (capitalised ? 2 : 0) + (singular ? 0 : 1);
    // The longest name, "Microinches", fits the caller's 12 characters.
    std::strcpy(sUnitName, names[unit_system][column]);
    return HR_SUCCESS;
}

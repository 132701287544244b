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
    // year, month, day, hour, minute, second; the defaults stand when the
    // clock gives no time.
    int v[6] = {1970, 1, 1, 0, 0, 0};
    int rc = -1;
    const time_t now = std::time(nullptr);
    struct tm utc;
    if (now != time_t(-1) && gmtime_r(&now, &utc)) {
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

// IGESW.cpp: the IGES writer: records, the S, G, D and T sections, the
// parameter writers, and the 126 and 128 B-spline entities with their curve
// properties and the eight IGES colours.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_iges.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_solve.h"

// Builds an IGES file out of fixed 80-column records. Text gathers in the file struct's line
// buffer, and a flush pads it, stamps the section letter and sequence number and writes it to
// pStream. Begin writes the S and G sections to pFile, then points pStream at the temporary file,
// so the parameters of each entity collect there while its two directory records go straight to
// pFile. End patches the maximum coordinate into the G section, appends the collected P records
// and writes the T record. An entity's parameters must be put before its directory entry, because
// the entry counts the P records written since the previous one. Negative codes are failures, and
// the first one passed to Fail stays in f->error until End returns it.
static const char* const hr_source = "IGESW";

// The largest sequence number that fits the seven columns of a record.
static const int32_t kMaxSequence = 9999999;

// P records are copied after the D section in blocks of this many records.
static const int kCopyBlock = 200;

static const char kPreprocessor[] = "Hollin Reach IGES Preprocessor 0003 Dec  5 1996";

// ---- records ---------------------------------------------------------------------

static const char* LineEnd(const HR_IGESWFile* f)
{
    // end_of_line is 1 for CR LF, 2 for a lone CR, and any other value gives LF.
    return f->end_of_line == 1 ? "\r\n" : f->end_of_line == 2 ? "\r" : "\n";
}

static int RecordSize(const HR_IGESWFile* f)
{
    // Must agree with LineEnd: 80 columns plus two end characters for CR LF, else one.
    // CopyParameterSection reads the temporary file in units of this size, so a mismatch would
    // break the copy.
    return f->end_of_line == 1 ? 82 : 81;
}

// Keeps the first failure for End and passes the code on.
static int Fail(HR_IGESWFile* f, int rc)
{
    // A later failure does not replace an earlier one, so f->error names the root cause even when
    // a caller returns a more general code.
    if (rc < 0 && f->error == 0)
        f->error = rc;
    return rc;
}

// Writes 80 columns and the line end to `stream`.
static int WriteRecord(HR_IGESWFile* f, FILE* stream, const char* record80)
{
    // The 80 columns and the longest line end take 82 bytes. The record goes out in one fwrite,
    // and a short write counts as a failure.
    char out[84];
    std::memcpy(out, record80, 80);
    const char* eol = LineEnd(f);
    const size_t n = 80 + std::strlen(eol);
    std::memcpy(out + 80, eol, n - 80);
    if (!stream || std::fwrite(out, 1, n, stream) != n)
        return Fail(f, HR_UNABLE_TO_WRITE);
    return HR_SUCCESS;
}

// Turns the gathered text into one numbered record on pStream and empties the buffer. With nothing
// gathered it writes no record, so callers may flush freely without making blank ones.
int HR_IGESW_FlushLine(HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f);
    if (f->line_length <= 0)
        return HR_SUCCESS;
    if (f->line_count >= kMaxSequence) {
        // The record would need an eighth digit: the file cannot hold it.
        f->line_length = 0;
        // The text is dropped so that the buffer is empty after a failed flush too, which callers
        // such as MakeRoom rely on before they append.
        f->line[0] = 0;
        return Fail(f, -1);
    }
    char rec[84];
    std::memset(rec, ' ', 80);
    std::memcpy(rec, f->line, (size_t)f->line_length);
    char num[16];
    // A P record carries in columns 66 to 72 the sequence number of the directory entry it belongs
    // to. That entry is not written yet, so its number is the count of D records so far plus one.
    // This holds only while WriteDE is called after the entity's parameters.
    if (f->section == 'P') {
        std::snprintf(num, sizeof num, "%07ld", (long)f->D_count + 1);
        std::memcpy(rec + 65, num, 7);
    }
    // Column 73 takes the section letter and columns 74 to 80 the sequence number, right-justified
    // in seven columns. The count is raised first, so numbering starts at 1.
    rec[72] = f->section;
    f->line_count++;
    std::snprintf(num, sizeof num, "%7ld", (long)f->line_count);
    std::memcpy(rec + 73, num, 7);
    f->line_length = 0;
    f->line[0] = 0;
    return WriteRecord(f, f->pStream, rec);
}

// Ends the current section and starts numbering again at 1 for the new one. The count left behind
// belongs to the section just closed, so it is saved as S_count on entering G and as G_count on
// entering D. WriteDE keeps D_count itself, and End takes the P count before it switches to T.
int HR_IGESW_SetSection(char letter, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f);
    if (letter != 'S' && letter != 'G' && letter != 'D' && letter != 'P' && letter != 'T')
        return -1;
    // Pending text must go out before the letter and count change, since the flush stamps the
    // record with both.
    const int rc = HR_IGESW_FlushLine(f);
    if (rc < 0)
        return rc;
    // P records give up columns 65 to 72 to a blank and the directory pointer, so they hold 64
    // columns of data where the others hold 72.
    f->data_width = letter == 'P' ? 64 : 72;
    if (letter == 'G')
        f->S_count = f->line_count;
    else if (letter == 'D')
        f->G_count = f->line_count;
    f->section = letter;
    f->line_count = 0;
    return HR_SUCCESS;
}

// Appends n characters; the caller made sure they fit.
static void Append(HR_IGESWFile* f, const char* s, int n)
{
    // The caller's MakeRoom or PutSpan has bounded n by data_width; there is no check here. The
    // buffer stays zero-terminated after each append.
    std::memcpy(f->line + f->line_length, s, (size_t)n);
    f->line_length += n;
    f->line[f->line_length] = 0;
}

// Flushes unless n characters fit on the current record.
static int MakeRoom(HR_IGESWFile* f, int n)
{
    // After a flush the buffer is empty, so n characters fit as long as n itself is no larger than
    // data_width.
    if (f->line_length + n > f->data_width)
        return HR_IGESW_FlushLine(f);
    return HR_SUCCESS;
}

int HR_IGESW_PutChar(char c, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f);
    const int rc = MakeRoom(f, 1);
    if (rc < 0)
        return rc;
    Append(f, &c, 1);
    return HR_SUCCESS;
}

// A token that stays on one record, with room for a delimiter after it.
static int PutToken(HR_IGESWFile* f, const char* s)
{
    const int n = (int)std::strlen(s);
    // The extra column keeps the delimiter on the record of its number. With 58 of 64 columns
    // used, a five-character token just fits, since 58 + 6 is 64; with 59 used it moves to a new
    // record.
    const int rc = MakeRoom(f, n + 1);
    if (rc < 0)
        return rc;
    Append(f, s, n);
    return HR_SUCCESS;
}

int HR_IGESW_PutInt(int n, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f);
    char s[16];
    std::snprintf(s, sizeof s, "%d", n);
    return PutToken(f, s);
}

// Writes x with up to sixteen significant digits and a D exponent into s, which must hold 32
// bytes. With insert_point, 1 becomes "1", then "1.0", then "1.0D0", and 1e20 becomes "1.0D+20";
// without it they are "1D0" and "1D+20". The callers here reject infinities and NaN first, because
// printf would turn them into words.
void HR_IGESW_FormatDouble(double x, int insert_point, char* s)
{
    char t[40];
    std::snprintf(t, sizeof t, "%.16G", x + 0.0);  // + 0.0: no "-0"
    char* e = std::strchr(t, 'E');
    std::string text;
    // The point has to go before the exponent, so "1E+20" is split at the E and rejoined as
    // "1.0E+20".
    if (insert_point && !std::strchr(t, '.')) {
        if (e)
            text = std::string(t, (size_t)(e - t)) + ".0" + e;
        else
            text = std::string(t) + ".0";
    } else {
        text = t;
    }
    // The exponent letter is changed to D, and a number printed without an exponent gets "D0", so
    // each value reads as double precision.
    const size_t pe = text.find('E');
    if (pe != std::string::npos)
        text[pe] = 'D';
    else
        text += "D0";
    std::snprintf(s, 32, "%s", text.c_str());
}

int HR_IGESW_PutDouble(double x, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f);
    // Refused before anything is appended, so a bad value leaves the record as it was. In an
    // entity the failure reaches CloseEntity.
    HR_ILLEGAL_IF(!std::isfinite(x));
    char s[32];
    HR_IGESW_FormatDouble(x, 1, s);
    return PutToken(f, s);
}

int HR_IGESW_PutDoubles(int n, const double* x, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f || n < 0 || (n > 0 && !x));
    for (int i = 0; i < n; i++) {
        int rc = HR_IGESW_PutDouble(x[i], f);
        // Delimiters go between the values and not after the last one, so the caller chooses what
        // ends the list. A count of zero writes nothing.
        if (rc >= 0 && i + 1 < n)
            rc = HR_IGESW_PutChar(f->parameter_delimiter, f);
        if (rc < 0)
            return rc;
    }
    return HR_SUCCESS;
}

// Fills the current record with n characters of s and goes on on new ones.
static int PutSpan(HR_IGESWFile* f, const char* s, size_t n)
{
    while (n > 0) {
        // The flush waits until there is more text to place, so text that ends exactly on the last
        // data column leaves a full record in the buffer for the next call to flush.
        if (f->line_length >= f->data_width) {
            const int rc = HR_IGESW_FlushLine(f);
            if (rc < 0)
                return rc;
        }
        const size_t room = (size_t)(f->data_width - f->line_length);
        // With 50 of 72 columns used, 100 characters go out as 22, then 72, then 6.
        const size_t k = n < room ? n : room;
        Append(f, s, (int)k);
        s += k;
        n -= k;
    }
    return HR_SUCCESS;
}

// Writes the characters as they are, without a Hollerith count, and may split them across records.
int HR_IGESW_PutText(const char* s, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f || !s);
    return PutSpan(f, s, std::strlen(s));
}

// Length of s up to its first character outside 32 .. 126.
static size_t PrintableLength(const char* s)
{
    size_t n = 0;
    // The terminating zero is below 32, so it ends the loop as well.
    while (s[n] >= 32 && s[n] <= 126)
        n++;
    return n;
}

// Writes a string as its length, an H and the text, so "Hello" becomes "5HHello". The text is cut
// at its first unprintable character before it is counted, so the count matches what follows. An
// empty result writes nothing, and a delimiter put after it then marks an empty field.
int HR_IGESW_PutHollerith(const char* s, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f || !s);
    const size_t n = PrintableLength(s);
    if (n == 0)
        return HR_SUCCESS;
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%zuH", n);
    // Room is made for the count, the H and at least one character, so the prefix is not split or
    // left alone at the end of a record. The rest of the text may run on to further records.
    const int rc = MakeRoom(f, (int)std::strlen(prefix) + 1);
    if (rc < 0)
        return rc;
    Append(f, prefix, (int)std::strlen(prefix));
    return PutSpan(f, s, n);
}

// Formats a date as YYMMDD.HHMMSS and returns how many fields it had to replace. For 30 February
// 2024 at 25:10:05 the day becomes 1 and the hour 0, giving "240201.001005" and a result of 2. The
// buffer s needs 14 bytes.
int HR_IGESW_FormatDate(int year, int month, int day, int hour, int minute, int second, char* s)
{
    // February has 29 days here in every year, so 29 February passes without a leap-year test.
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    HR_ILLEGAL_IF(!s);
    int repairs = 0;
    // Years 0 to 99 are accepted as two-digit years and 1970 onwards as full ones; other values
    // become 1960.
    if (year < 0 || (year >= 100 && year < 1970)) {
        year = 1960;
        repairs++;
    }
    if (month < 1 || month > 12) {
        month = 1;
        repairs++;
    }
    // The month must be repaired first, because it indexes the table of days.
    if (day < 1 || day > kDays[month - 1]) {
        day = 1;
        repairs++;
    }
    if (hour < 0 || hour > 23) {
        hour = 0;
        repairs++;
    }
    if (minute < 0 || minute > 59) {
        minute = 0;
        repairs++;
    }
    if (second < 0 || second > 59) {
        second = 0;
        repairs++;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d%02d.%02d%02d%02d", year % 100, month, day, hour,
                  minute, second);
    // After the repairs each field prints as exactly two digits, so the text is 13 characters
    // long.
    std::memcpy(s, text, 13);
    s[13] = 0;
    return repairs;
}

int HR_IGESW_PutDate(int year, int month, int day, int hour, int minute, int second,
                     HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f);
    char date[16];
    const int repairs = HR_IGESW_FormatDate(year, month, day, hour, minute, second, date);
    // The prefix and the date take 16 columns and are kept on one record. A positive result is the
    // number of repairs, not a failure, so callers must test for a negative code.
    int rc = MakeRoom(f, 16);
    if (rc < 0)
        return rc;
    Append(f, "13H", 3);
    Append(f, date, 13);
    return repairs;
}

// ---- sections ----------------------------------------------------------------------

int HR_IGESW_WriteStartSection(HR_IGESWFile* f)
{
    // The maker lines are placeholders: the project publishes no address.
    static const char* const kLines[8] = {
        "This file was created with Zelko.",
        "The Zelkora Project",
        "Street address not given",
        "City not given",
        "Voice:  not given",
        "Fax:    not given",
        "E-mail: not given",
        "Web:    not given",
    };
    HR_ILLEGAL_IF(!f);
    int rc = HR_IGESW_SetSection('S', f);
    for (int i = 0; rc >= 0 && i < 8; i++) {
        // The maker lines are indented by two blanks.
        if (i >= 1)
            rc = HR_IGESW_PutText("  ", f);
        // Each text ends with its own flush, so the section comes out as eight S records.
        if (rc >= 0)
            rc = HR_IGESW_PutText(kLines[i], f);
        if (rc >= 0)
            rc = HR_IGESW_FlushLine(f);
    }
    return rc < 0 ? rc : HR_SUCCESS;
}

// Value then the parameter delimiter; both stop at the first failure.
static int Delim(HR_IGESWFile* f, int rc)
{
    // The value writer runs as an argument, so it has put its text before the delimiter is added.
    // A positive code from it, such as a repair count, is replaced by the result of PutChar.
    return rc < 0 ? rc : HR_IGESW_PutChar(f->parameter_delimiter, f);
}

static int Flush(HR_IGESWFile* f, int rc)
{
    return rc < 0 ? rc : HR_IGESW_FlushLine(f);
}

// String, Int and Real take the code of the step before and do nothing if it is negative. That
// lets a section or an entity be written as a plain run of calls, with the first failure carried
// through to the end.
static int String(HR_IGESWFile* f, int rc, const char* s)
{
    if (rc < 0)
        return rc;
    // Text beyond 1023 characters is cut here, before the Hollerith count is taken.
    char cut[1024];
    std::snprintf(cut, sizeof cut, "%s", s);
    return Delim(f, HR_IGESW_PutHollerith(cut, f));
}

static int Int(HR_IGESWFile* f, int rc, int n)
{
    return rc < 0 ? rc : Delim(f, HR_IGESW_PutInt(n, f));
}

static int Real(HR_IGESWFile* f, int rc, double x)
{
    return rc < 0 ? rc : Delim(f, HR_IGESW_PutDouble(x, f));
}

// Width of the heaviest line: 0.01 inch in the file's unit.
static double HeaviestLine(int unit_system)
{
    // Indexed by unit_system. A zero marks a unit without a known length, which gets a width of
    // 1.0 below. For millimetres the result is 0.01 / (1 / 25.4), or 0.254.
    static const double kInchesPerUnit[12] = {
        0, 1.0, 1.0 / 25.4, 0, 12.0, 63360.0, 1000.0 / 25.4, 1.0e6 / 25.4, 0.001,
        0.001 / 25.4, 10.0 / 25.4, 1.0e-6};
    if (unit_system < 1 || unit_system > 11 || kInchesPerUnit[unit_system] == 0)
        return 1.0;
    return 0.01 / kInchesPerUnit[unit_system];
}

// Works in two passes. The first, from the G section, writes the value alone on its own record and
// remembers where that record starts. The second, from End, overwrites that record with the final
// maximum. In both passes pStream must be pFile.
int HR_IGESW_PutMaxCoordinate(HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!f);
    if (!f->max_coordinate_written) {
        // The buffer has to be empty before the offset is taken, or the offset would point at a
        // record holding other fields.
        int rc = HR_IGESW_FlushLine(f);
        if (rc < 0)
            return rc;
        f->max_coordinate_offset = std::ftell(f->pStream);
        if (f->max_coordinate_offset < 0)
            return Fail(f, HR_UNABLE_TO_WRITE);
        f->max_coordinate_written = 1;
        rc = Delim(f, HR_IGESW_PutDouble(f->max_coordinate, f));
        return Flush(f, rc);
    }
    // Patch the data field of the remembered record in place.
    if (!std::isfinite(f->max_coordinate))
        return Fail(f, HR_UNABLE_TO_WRITE);
    char value[32], field[80];
    HR_IGESW_FormatDouble(f->max_coordinate, 0, value);
    // Exactly the 72 data columns are rewritten, padded with blanks, so the section letter,
    // sequence number and line end of the record survive.
    std::memset(field, ' ', 72);
    const size_t n = std::strlen(value);
    std::memcpy(field, value, n);
    field[n] = f->parameter_delimiter;
    FILE* fp = f->pStream;
    // The file position is put back afterwards, because the P records must be appended after the D
    // section.
    const long here = std::ftell(fp);
    if (here < 0 || std::fseek(fp, f->max_coordinate_offset, SEEK_SET) != 0 ||
        std::fwrite(field, 1, 72, fp) != 72 || std::fseek(fp, here, SEEK_SET) != 0)
        return Fail(f, HR_UNABLE_TO_WRITE);
    return HR_SUCCESS;
}

int HR_IGESW_WriteGlobalSection(HR_IGESWFile* f)
{
    static const char* const kUnitNames[12] = {"",  "INCH", "MM", "UNIT", "FT",  "MI",
                                               "M", "KM",   "MIL", "UM",  "CM", "UIN"};
    HR_ILLEGAL_IF(!f);
    int rc = HR_IGESW_SetSection('G', f);
    const char d = f->parameter_delimiter;
    // The two delimiters declare themselves as one-character Hollerith strings, giving "1H,,1H;,"
    // with the delimiters that Begin sets. The second comma already acts as a delimiter.
    const char head[] = {'1', 'H', d, d, '1', 'H', f->record_delimiter, d, 0};
    if (rc >= 0)
        rc = HR_IGESW_PutText(head, f);
    rc = String(f, rc, f->sender_product_id);
    // A flush after a field ends its record early, so the next field starts on a new one.
    rc = Flush(f, String(f, rc, f->file_name));
    rc = Flush(f, String(f, rc, f->system_id));
    rc = Flush(f, String(f, rc, f->preprocessor_version));
    rc = Int(f, rc, 32);
    rc = Int(f, rc, 38);
    rc = Int(f, rc, 6);
    rc = Int(f, rc, 308);
    rc = Flush(f, Int(f, rc, 15));
    rc = Flush(f, String(f, rc, f->receiver_product_id));
    rc = Real(f, rc, f->scale);
    rc = Int(f, rc, f->unit_system);
    // Keeps the index inside the name table; an unknown unit gets the empty name and so an empty
    // field.
    const int unit = f->unit_system >= 0 && f->unit_system <= 11 ? f->unit_system : 0;
    rc = String(f, rc, kUnitNames[unit]);
    rc = Int(f, rc, 1);
    rc = Flush(f, Real(f, rc, HeaviestLine(f->unit_system)));
    if (rc >= 0) {
        int t[6];
        // This is the time of writing the file. The date near the end of the section is the
        // model's own, taken from the struct.
        HR_GetCurrentTime(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
        rc = Delim(f, HR_IGESW_PutDate(t[0], t[1], t[2], t[3], t[4], t[5], f));
    }
    rc = Real(f, rc, f->tolerance);
    if (rc >= 0)
        rc = HR_IGESW_PutMaxCoordinate(f);
    rc = Flush(f, String(f, rc, f->author));
    rc = Flush(f, String(f, rc, f->organisation));
    rc = Int(f, rc, 10);
    rc = Flush(f, Int(f, rc, 0));
    if (rc >= 0) {
        // A year of 0 means that no model date was given, and the current time stands in for it.
        // Begin skips its date checks on the same condition.
        int t[6] = {f->year, f->month, f->date, f->hour, f->minute, f->second};
        if (f->year == 0)
            HR_GetCurrentTime(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
        rc = HR_IGESW_PutDate(t[0], t[1], t[2], t[3], t[4], t[5], f);
        // The last field is closed by the record delimiter, which ends the whole section.
        if (rc >= 0)
            rc = HR_IGESW_PutChar(f->record_delimiter, f);
    }
    rc = Flush(f, rc);
    return rc < 0 ? rc : HR_SUCCESS;
}

// The checks that Begin and End share.
static int CheckFiles(const HR_IGESWFile* f)
{
    HR_ILLEGAL_IF_TEXT(!f, "(pIGESfile != NULL) failed");
    HR_ILLEGAL_IF_TEXT(!f->pFile, "(pIGESfile->pFile != NULL) failed");
    HR_ILLEGAL_IF_TEXT(!f->pTempFile, "(pIGESfile->pTempFile != NULL) failed");
    return HR_SUCCESS;
}

// Checks the settings, resets the writer's state and writes the S and G sections. On success P is
// the open section on the temporary file, ready for entity parameters. The caller supplies both
// streams and sets scale, units, tolerance and strings beforehand.
int HR_IGESW_Begin(HR_IGESWFile* f)
{
    int rc = CheckFiles(f);
    if (rc < 0)
        return rc;
    if (f->year != 0) {
        HR_ILLEGAL_IF_TEXT(f->year < 1960, "(pIGESfile->year >= 1960) failed");
        HR_ILLEGAL_IF_TEXT(f->month < 1, "(pIGESfile->month >= 1) failed");
        HR_ILLEGAL_IF_TEXT(f->month > 12, "(pIGESfile->month <= 12) failed");
        HR_ILLEGAL_IF_TEXT(f->date < 1, "(pIGESfile->date >=1) failed");
        HR_ILLEGAL_IF_TEXT(f->date > 31, "(pIGESfile->date <= 31) failed");
        HR_ILLEGAL_IF_TEXT(f->hour < 0, "(pIGESfile->hour >= 0) failed");
        HR_ILLEGAL_IF_TEXT(f->hour > 23, "(pIGESfile->hour <= 23) failed");
        HR_ILLEGAL_IF_TEXT(f->minute < 0, "(pIGESfile->minute >= 0) failed");
        HR_ILLEGAL_IF_TEXT(f->minute > 59, "(pIGESfile->minute <= 59) failed");
        HR_ILLEGAL_IF_TEXT(f->second < 0, "(pIGESfile->second >= 0) failed");
        HR_ILLEGAL_IF_TEXT(f->second > 59, "(pIGESfile->second <= 59) failed");
    }
    // Written as a negated comparison so that a NaN is refused too; the tolerance check does the
    // same.
    HR_ILLEGAL_IF_TEXT(!(f->scale > 0.0), "(pIGESfile->scale > 0.0) failed");
    HR_ILLEGAL_IF_TEXT(f->unit_system < HR_NO_UNITS,
                       "(pIGESfile->unit_system >= HR_NO_UNITS) failed");
    HR_ILLEGAL_IF_TEXT(f->unit_system > HR_MICROINCHES,
                       "(pIGESfile->unit_system <= HR_MICROINCHES) failed");
    HR_ILLEGAL_IF_TEXT(!(f->tolerance > 0.0), "(pIGESfile->tolerance > 0.0) failed");
    std::snprintf(f->preprocessor_version, sizeof f->preprocessor_version, "%s", kPreprocessor);
    f->pStream = f->pFile;
    f->parameter_delimiter = ',';
    f->record_delimiter = ';';
    // A starting value that UpdateMaxCoordinate can only raise. It is what the first pass writes
    // into the G section.
    f->max_coordinate = 10.0 * f->tolerance;
    f->max_coordinate_written = 0;
    // The buffer must be empty before the first SetSection, which would otherwise flush leftover
    // text into the new file.
    f->line_length = 0;
    f->line_count = 0;
    f->S_count = f->G_count = f->D_count = 0;
    f->P_count_at_DE = 0;
    f->error = 0;
    f->data_width = 72;
    rc = HR_IGESW_WriteStartSection(f);
    if (rc >= 0)
        rc = HR_IGESW_WriteGlobalSection(f);
    if (rc < 0)
        return Fail(f, HR_UNABLE_TO_WRITE);
    // Entering D saves G_count while pStream is still pFile. The switch to the temporary file
    // comes before P opens, and D records bypass the line buffer, so both sections can grow side
    // by side.
    rc = HR_IGESW_SetSection('D', f);
    f->pStream = f->pTempFile;
    if (rc >= 0)
        rc = HR_IGESW_SetSection('P', f);
    return rc;
}

// Copies the P records from the temporary file after the D section.
static int CopyParameterSection(HR_IGESWFile* f, int32_t records)
{
    // Records have one fixed size, so the copy counts records and needs no parsing.
    const size_t size = (size_t)RecordSize(f);
    std::vector<char> block(size * kCopyBlock);
    // Reading starts at offset 0, so the P records must be the first thing in the temporary file.
    // The flush and seek are also what lets a stream change from writing to reading.
    if (std::fflush(f->pTempFile) != 0 || std::fseek(f->pTempFile, 0, SEEK_SET) != 0)
        return Fail(f, HR_UNABLE_TO_READ);
    while (records > 0) {
        // With 450 records the blocks are 200, 200 and 50.
        const size_t n = records < kCopyBlock ? (size_t)records : (size_t)kCopyBlock;
        if (std::fread(block.data(), size, n, f->pTempFile) != n)
            return Fail(f, HR_UNABLE_TO_READ);
        if (std::fwrite(block.data(), size, n, f->pFile) != n)
            return Fail(f, HR_UNABLE_TO_WRITE);
        records -= (int32_t)n;
    }
    return HR_SUCCESS;
}

// Finishes the file and must follow the last entity. The steps depend on their order: the last P
// record is flushed to the temporary file, the maximum is patched, the P records are copied, and
// the T record comes last.
int HR_IGESW_End(HR_IGESWFile* f)
{
    int rc = CheckFiles(f);
    if (rc < 0)
        return rc;
    rc = HR_IGESW_FlushLine(f);
    // Taken after the flush, so the last P record is included, and before SetSection('T') sets the
    // count to zero.
    const int32_t P_count = f->line_count;
    // Both the patch of the G section and the T record go through pStream, so it must point at the
    // real file again.
    f->pStream = f->pFile;
    if (rc >= 0)
        rc = HR_IGESW_PutMaxCoordinate(f);
    if (rc >= 0 && std::fflush(f->pFile) != 0)
        rc = Fail(f, HR_UNABLE_TO_WRITE);
    if (rc >= 0)
        rc = CopyParameterSection(f, P_count);
    if (rc >= 0)
        rc = HR_IGESW_SetSection('T', f);
    if (rc >= 0) {
        char t[40];
        // Four letters with seven digits each fill 32 columns, for example
        // "S0000008G0000012D0000004P0000010".
        std::snprintf(t, sizeof t, "S%07dG%07dD%07dP%07d", (int)f->S_count, (int)f->G_count,
                      (int)f->D_count, (int)P_count);
        rc = HR_IGESW_PutText(t, f);
        if (rc >= 0)
            rc = HR_IGESW_FlushLine(f);
    }
    if (rc >= 0 && std::fflush(f->pFile) != 0)
        rc = Fail(f, HR_UNABLE_TO_WRITE);
    // A failure earlier in the file (a lost record) fails the whole file.
    return rc < 0 ? rc : f->error;
}

// ---- directory entries ---------------------------------------------------------------

static bool Fits8(int32_t v)
{
    // The minus sign takes one of the eight columns, so negative values have one digit fewer. A
    // wider number would push the later fields out of their columns.
    return v >= -9999999 && v <= 99999999;
}

static int PollCancel()
{
    // A negative code is passed on as it is, and a positive one becomes HR_CANCEL.
    const int rc = HR_CheckCancel();
    return rc == 0 ? 0 : rc < 0 ? rc : HR_CANCEL;
}

// Writes the two directory records of the entity whose parameters were just put, and fills in the
// sequence number, parameter pointer and line count in pDE. Returns the sequence number, which is
// 1, 3, 5 and so on because each entry takes two records.
int HR_IGESW_WriteDE(HR_IGESDirEntry* pDE, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF(!pDE || !f);
    HR_ILLEGAL_IF(!Fits8(pDE->type) || !Fits8(pDE->structure) || !Fits8(pDE->line_font) ||
                  !Fits8(pDE->level) || !Fits8(pDE->view) || !Fits8(pDE->transform) ||
                  !Fits8(pDE->label_display) || !Fits8(pDE->line_weight) ||
                  !Fits8(pDE->colour) || !Fits8(pDE->form) || !Fits8(pDE->subscript));
    // The entity's last P record must be out before its records are counted below.
    int rc = HR_IGESW_FlushLine(f);
    if (rc < 0)
        return rc;
    if (f->D_count > kMaxSequence - 2)
        return Fail(f, -1);
    pDE->sequence_number = f->D_count + 1;
    // The entity owns the P records written since the previous entry. If that one ended at record
    // 12 and the count is now 15, the pointer is 13 and the line count 3.
    pDE->pdata = f->P_count_at_DE + 1;
    pDE->pline_count = f->line_count - f->P_count_at_DE;
    f->P_count_at_DE = f->line_count;

    char label[9];
    // At most eight characters are used, and they are right-justified: "AB" becomes six blanks and
    // "AB". Unprintable characters turn into blanks.
    const size_t n = strnlen(pDE->label, 8);
    std::memset(label, ' ', 8);
    for (size_t i = 0; i < n; i++) {
        const char c = pDE->label[i];
        label[8 - n + i] = c >= 32 && c <= 126 ? c : ' ';
    }
    label[8] = 0;

    char line1[96], line2[96];
    // Eight numbers of eight columns and four status parts of two columns fill the 72 data
    // columns. The letter and the sequence number complete the 80.
    std::snprintf(line1, sizeof line1, "%8d%8d%8d%8d%8d%8d%8d%8d%02d%02d%02d%02dD%7ld",
                  (int)pDE->type, (int)pDE->pdata, (int)pDE->structure, (int)pDE->line_font,
                  (int)pDE->level, (int)pDE->view, (int)pDE->transform,
                  (int)pDE->label_display, HR_IGESBlankStatus(pDE), HR_IGESSubordinate(pDE),
                  HR_IGESEntityUse(pDE), HR_IGESHierarchy(pDE), (long)f->D_count + 1);
    std::snprintf(line2, sizeof line2, "%8d%8d%8d%8d%8d%8d%8d%s%8dD%7ld", (int)pDE->type,
                  (int)pDE->line_weight, (int)pDE->colour, (int)pDE->pline_count,
                  (int)pDE->form, 0, 0, label, (int)pDE->subscript, (long)f->D_count + 2);
    // From here on new P records carry the number of the next entry.
    f->D_count += 2;
    // Written to pFile directly, since pStream is the temporary file while entities are being
    // written.
    rc = WriteRecord(f, f->pFile, line1);
    if (rc >= 0)
        rc = WriteRecord(f, f->pFile, line2);
    if (rc < 0)
        return rc;
    rc = PollCancel();
    return rc < 0 ? rc : pDE->sequence_number;
}

int HR_IGESW_GetTolerance(const HR_IGESWFile* f, double* tolerance)
{
    HR_ILLEGAL_IF(!f || !tolerance);
    *tolerance = f->tolerance;
    return HR_SUCCESS;
}

int HR_IGESW_UpdateMaxCoordinate(int count, const double* values, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF_TEXT(count < 1 || !values || !f, "dim < 1 || !pPoint || !pIGESfile");
    // The comparison is false for a NaN, so such a value leaves the maximum alone.
    for (int i = 0; i < count; i++)
        if (values[i] > f->max_coordinate)
            f->max_coordinate = values[i];
    return HR_SUCCESS;
}

// ---- curve properties ----------------------------------------------------------------

int HR_IGESW_GetCurveProperties(const HR_Nurb* pNurb, double tolerance, int* is_linear,
                                int* is_planar, int* is_closed, int* is_periodic,
                                double* max_coordinate, double* normal)
{
    // The outputs are cleared before the arguments are checked, so they are defined even when the
    // call is refused. A null pointer means that the property is not wanted, and work needed only
    // for it is skipped.
    if (is_linear)
        *is_linear = 0;
    if (is_planar)
        *is_planar = 0;
    if (is_closed)
        *is_closed = 0;
    if (is_periodic)
        *is_periodic = 0;
    if (max_coordinate)
        *max_coordinate = 0.0;
    if (normal)
        normal[0] = normal[1] = normal[2] = 0.0;
    HR_ILLEGAL_IF_TEXT(!pNurb || pNurb->dim < 2 || pNurb->dim > 3,
                       "!pNurb || pNurb->dim < 2 || pNurb->dim > 3");
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    const int dim = pNurb->dim, stride = dim + pNurb->is_rat, n = pNurb->cv_count;
    const double* cv = pNurb->cv;
    const bool want_planar = is_planar || normal;
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
    if (max_coordinate || is_linear || want_planar) {
        const int rc = HR_GetPointsBox(dim, pNurb->is_rat, n, cv, 1, min, max);
        if (rc < 0)
            return rc;
        if (max_coordinate) {
            // Takes the largest signed coordinate over the curve's own dimensions, so a 2D curve
            // does not bring in the unused third entry of the box.
            double m = min[0];
            for (int i = 0; i < dim; i++)
                m = std::fmax(m, std::fmax(min[i], max[i]));
            *max_coordinate = m;
        }
    }
    int klass = 0;
    // klass is 0 for an open curve, positive for a closed one and 2 for a periodic one. The
    // planarity test needs it too, because it looks for a line first.
    if (is_linear || is_closed || is_periodic || (want_planar && dim == 3)) {
        klass = HR_IsClosedNurb(pNurb);
        if (klass < 0)
            return klass;
    }
    if (is_closed)
        *is_closed = klass > 0;
    if (is_periodic)
        *is_periodic = klass == 2;
    bool linear = false;
    // The line test uses the chord from the first to the last control point, which a closed curve
    // does not have. Two control points are a line without any test.
    if ((is_linear || (want_planar && dim == 3)) && klass == 0)
        linear = n == 2 || HR_IsLinear(dim, pNurb->is_rat, n, cv, cv, cv + (size_t)(n - 1) * stride,
                                       tolerance, nullptr) == 1;
    if (is_linear)
        *is_linear = linear;
    if (!want_planar)
        return HR_SUCCESS;
    double N[3] = {0, 0, 0};
    int planar = 0;
    // A 2D curve lies in the xy plane by definition, with normal (0, 0, 1).
    if (dim == 2) {
        planar = 1;
        N[2] = 1.0;
    } else if (linear) {
        // A line lies in many planes, so one normal is picked. The curve is 3D here, which puts
        // the weight at index 3; a zero weight is taken as 1 to avoid a division by zero.
        const double* P = cv;
        const double* Q = cv + (size_t)(n - 1) * stride;
        const double wp = pNurb->is_rat && P[3] != 0.0 ? P[3] : 1.0;
        const double wq = pNurb->is_rat && Q[3] != 0.0 ? Q[3] : 1.0;
        const double D[3] = {Q[0] / wq - P[0] / wp, Q[1] / wq - P[1] / wp, Q[2] / wq - P[2] / wp};
        // The axis least along D, crossed with D, is perpendicular to it.
        int k = 0;
        // For D = (3, 0, 1) the least component is y, so A = (0, 1, 0) and C = (-1, 0, 3), whose
        // dot product with D is 0. Choosing the least component keeps A well away from the
        // direction of D, so C vanishes only if D does.
        for (int i = 1; i < 3; i++)
            if (std::fabs(D[i]) < std::fabs(D[k]))
                k = i;
        const double A[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
        double C[3] = {D[1] * A[2] - D[2] * A[1], D[2] * A[0] - D[0] * A[2],
                       D[0] * A[1] - D[1] * A[0]};
        const double len = std::sqrt(C[0] * C[0] + C[1] * C[1] + C[2] * C[2]);
        if (len > 0.0)
            for (int i = 0; i < 3; i++)
                N[i] = C[i] / len;
        else
            N[2] = 1.0;  // a line of one point: any plane holds it
        planar = 1;
    } else if (max[2] - min[2] <= tolerance) {
        // A box no thicker than the tolerance along one axis settles planarity with an exact axis
        // normal, tried in the order z, y, x. The general test runs only if all three fail.
        planar = 1;
        N[2] = 1.0;
    } else if (max[1] - min[1] <= tolerance) {
        planar = 1;
        N[1] = 1.0;
    } else if (max[0] - min[0] <= tolerance) {
        planar = 1;
        N[0] = 1.0;
    } else if (HR_IsPlanar(pNurb->is_rat, n, cv, tolerance, nullptr, N) == 1) {
        planar = 1;
    } else {
        // Clears whatever the failed test left in N, so a curve that is not planar reports a zero
        // normal.
        N[0] = N[1] = N[2] = 0.0;
    }
    if (is_planar)
        *is_planar = planar;
    if (normal)
        for (int i = 0; i < 3; i++)
            normal[i] = N[i];
    return HR_SUCCESS;
}

// ---- B-spline entities ----------------------------------------------------------------

int HR_IGESW_IsPolynomial(int dim, int is_rat, int count, const double* cv)
{
    // Equal weights cancel out of a rational curve, so weights 2, 2, 2 count as polynomial. The
    // comparison is exact, and a non-rational or empty record counts as polynomial too.
    if (!is_rat || count < 1 || !cv)
        return 1;
    const double w = cv[dim];
    for (int i = 1; i < count; i++)
        if (cv[(size_t)i * (dim + 1) + dim] != w)
            return 0;
    return 1;
}

// The IGES knots of one direction: the toolkit's knots with both ends
// repeated once more; reversed, the negated knots in reverse order.
static int PutKnots(HR_IGESWFile* f, int rc, int order, int cv_count, const double* knot,
                    int reverse)
{
    // The toolkit stores order + cv_count - 2 knots and IGES wants two more. For order 4 with 4
    // control points n is 6, and the loop from -1 to 6 writes knot[0], then all six, then knot[5],
    // eight in all.
    const int n = order + cv_count - 2;
    for (int i = -1; rc >= 0 && i <= n; i++) {
        const int k = i < 0 ? 0 : i >= n ? n - 1 : i;
        // Negating as well as reversing keeps the knots from decreasing: 0, 1, 3 becomes -3, -1,
        // 0.
        rc = Real(f, rc, reverse ? -knot[n - 1 - k] : knot[k]);
    }
    return rc;
}

// The domain of one direction, reversed when asked.
static void Domain(int order, int cv_count, const double* knot, int reverse, double* t)
{
    // The domain runs from knot[order - 2] to knot[cv_count - 1]. Reversing turns [2, 5] into [-5,
    // -2], in step with the negated knots of PutKnots.
    const double a = knot[order - 2], b = knot[cv_count - 1];
    t[0] = reverse ? -b : a;
    t[1] = reverse ? -a : b;
}

// Weight and Euclidean-or-stored coordinates of one control point as the
// 126 and 128 entities write them.
struct PointRule {
    int dim, is_rat, polynomial;
    double common;  // the common weight of a polynomial rational record, else 1
};

static PointRule MakeRule(int dim, int is_rat, int count, const double* cv)
{
    PointRule r = {dim, is_rat, HR_IGESW_IsPolynomial(dim, is_rat, count, cv), 1.0};
    // With a common weight of 2, the stored point (2, 4, 6, 2) is written as weight 1.0 and
    // coordinates (1, 2, 3). A common weight of zero leaves the divisor at 1.
    if (r.polynomial && is_rat && cv[dim] != 0.0)
        r.common = cv[dim];
    return r;
}

static double Weight(const PointRule& r, const double* P)
{
    return r.polynomial ? 1.0 : P[r.dim];
}

static void Euclidean(const PointRule& r, const double* P, double* X)
{
    // Stored rational coordinates are multiplied by their weight, so they are divided by it here.
    // Coordinates beyond the point's dimension are written as 0.
    double w = r.polynomial ? r.common : P[r.dim];
    if (w == 0.0)
        w = 1.0;
    for (int i = 0; i < 3; i++)
        X[i] = i < r.dim ? P[i] / w : 0.0;
}

static void SetEntityDE(HR_IGESDirEntry* pDE, int type)
{
    pDE->type = type;
    pDE->structure = 0;
    pDE->status &= 0x0fff;  // hierarchy 0
}

// Closes an entity: a null entity after a failed parameter write.
static int CloseEntity(HR_IGESDirEntry* pDE, HR_IGESWFile* f, int rc)
{
    if (rc < 0) {
        // P records already written cannot be taken back. A null entity of type 0 claims them, so
        // the pointers and counts of later entities stay right. The result 0 tells the caller that
        // no usable entity was made, and the caller's pDE is left with type 0.
        pDE->type = 0;
        const int de = HR_IGESW_WriteDE(pDE, f);
        return de < 0 ? de : 0;
    }
    return HR_IGESW_WriteDE(pDE, f);
}

// Writes a 2D or 3D curve as entity 126 and returns its directory sequence number, 0 if it became
// a null entity, or a negative code. The planar, closed and periodic flags and the normal are
// written as given, not worked out here; GetCurveProperties can supply them.
int HR_IGESW_WriteCurve(const HR_Nurb* pNurb, int reverse, int swap_xy, int is_planar,
                        int is_closed, int is_periodic, double max_coordinate,
                        const double* normal, HR_IGESDirEntry* pDE, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF_TEXT(!pNurb || pNurb->dim < 2 || pNurb->dim > 3,
                       "!pNurb || pNurb->dim < 2 || pNurb->dim > 3");
    HR_ILLEGAL_IF_TEXT(HR_NURB_INVALID(pNurb), HR_NURB_INVALID_TEXT);
    HR_ILLEGAL_IF(!pDE || !f);
    const int dim = pNurb->dim, stride = dim + pNurb->is_rat, n = pNurb->cv_count;
    SetEntityDE(pDE, 126);
    is_closed = is_closed ? 1 : 0;
    is_periodic = is_periodic ? 1 : 0;
    const PointRule rule = MakeRule(dim, pNurb->is_rat, n, pNurb->cv);
    int rc = Int(f, 0, 126);
    // IGES takes the highest control point index and the degree, so a cubic with 4 control points
    // writes 3 and 3.
    rc = Int(f, rc, n - 1);
    rc = Int(f, rc, pNurb->order - 1);
    rc = Int(f, rc, is_planar ? 1 : 0);
    rc = Int(f, rc, is_closed);
    rc = Int(f, rc, rule.polynomial);
    rc = Int(f, rc, is_periodic);
    rc = PutKnots(f, rc, pNurb->order, n, pNurb->knot, reverse);
    for (int i = 0; rc >= 0 && i < n; i++) {
        // Weights, and below them points, run backwards when reversed, matching the negated knots.
        const int k = reverse ? n - 1 - i : i;
        rc = Real(f, rc, Weight(rule, pNurb->cv + (size_t)k * stride));
    }
    for (int i = 0; rc >= 0 && i < n; i++) {
        const int k = reverse ? n - 1 - i : i;
        double X[3];
        Euclidean(rule, pNurb->cv + (size_t)k * stride, X);
        // Swapped after the division by the weight, so the weight itself is not touched.
        if (swap_xy)
            std::swap(X[0], X[1]);
        for (int j = 0; j < 3; j++)
            rc = Real(f, rc, X[j]);
    }
    double t[2];
    Domain(pNurb->order, n, pNurb->knot, reverse, t);
    rc = Real(f, rc, t[0]);
    rc = Real(f, rc, t[1]);
    const double zero[3] = {0, 0, 0};
    const double* N = normal ? normal : zero;
    rc = Real(f, rc, N[0]);
    rc = Real(f, rc, N[1]);
    // The last value takes the record delimiter in place of the parameter delimiter, so it cannot
    // go through Real.
    if (rc >= 0)
        rc = HR_IGESW_PutDouble(N[2], f);
    if (rc >= 0)
        rc = HR_IGESW_PutChar(f->record_delimiter, f);
    const int de = CloseEntity(pDE, f, rc);
    // A null or failed entity, or one whose use is 5, does not raise the file's maximum.
    if (de > 0 && HR_IGESEntityUse(pDE) != 5)
        HR_IGESW_UpdateMaxCoordinate(1, &max_coordinate, f);
    return de;
}

// Writes a 3D surface as entity 128, with the same results as WriteCurve. The reverse, is_closed
// and is_periodic arrays are indexed by the surface's own directions, before any swap, and a null
// array means 0 for both.
int HR_IGESW_WriteSurface(const HR_NurbSrf* pNurbSrf, const int* reverse, int swap_uv,
                          const int* is_closed, const int* is_periodic, double max_coordinate,
                          HR_IGESDirEntry* pDE, HR_IGESWFile* f)
{
    HR_ILLEGAL_IF_TEXT(!pNurbSrf || pNurbSrf->dim != 3, "!pNurbSrf || pNurbSrf->dim != 3");
    const HR_NurbSrf* s = pNurbSrf;
    HR_ILLEGAL_IF(!s->cv || !s->knot[0] || !s->knot[1] || s->is_rat < 0 || s->is_rat > 1 ||
                  s->order[0] < 2 || s->order[1] < 2 || s->cv_count[0] < s->order[0] ||
                  s->cv_count[1] < s->order[1]);
    HR_ILLEGAL_IF(!pDE || !f);
    const int stride = 3 + s->is_rat;
    // With swap_uv the surface's direction 1 becomes the first IGES direction. Everything below
    // that is written per direction goes through a and b, so the counts, knots, flags and domains
    // stay matched.
    const int a = swap_uv ? 1 : 0, b = 1 - a;  // first and second IGES directions
    const int rev[2] = {reverse && reverse[0] ? 1 : 0, reverse && reverse[1] ? 1 : 0};
    const int closed[2] = {is_closed && is_closed[0] ? 1 : 0, is_closed && is_closed[1] ? 1 : 0};
    const int periodic[2] = {is_periodic && is_periodic[0] ? 1 : 0,
                             is_periodic && is_periodic[1] ? 1 : 0};
    SetEntityDE(pDE, 128);
    // The control points are scanned as one flat array, so a single differing weight makes the
    // whole surface rational.
    const int total = s->cv_count[0] * s->cv_count[1];
    const PointRule rule = MakeRule(3, s->is_rat, total, s->cv);
    int rc = Int(f, 0, 128);
    rc = Int(f, rc, s->cv_count[a] - 1);
    rc = Int(f, rc, s->cv_count[b] - 1);
    rc = Int(f, rc, s->order[a] - 1);
    rc = Int(f, rc, s->order[b] - 1);
    rc = Int(f, rc, closed[a]);
    rc = Int(f, rc, closed[b]);
    rc = Int(f, rc, rule.polynomial);
    rc = Int(f, rc, periodic[a]);
    rc = Int(f, rc, periodic[b]);
    rc = PutKnots(f, rc, s->order[a], s->cv_count[a], s->knot[a], rev[a]);
    rc = PutKnots(f, rc, s->order[b], s->cv_count[b], s->knot[b], rev[b]);
    // IGES runs the first direction fastest. The point of IGES indices
    // (i, j) is the surface's vertex with index i along direction a and j
    // along direction b, each counted from the end when reversed.
    auto vertex = [&](int i, int j) {
        // In memory the second direction runs fastest. For 3 by 2 control points without swap or
        // reversal, the points are therefore written from positions 0, 2, 4, 1, 3, 5.
        int idx[2];
        idx[a] = rev[a] ? s->cv_count[a] - 1 - i : i;
        idx[b] = rev[b] ? s->cv_count[b] - 1 - j : j;
        return s->cv + ((size_t)idx[0] * s->cv_count[1] + idx[1]) * stride;
    };
    // The weights come first as one block, and the points follow in the same order, so the two
    // lists pair up.
    for (int j = 0; rc >= 0 && j < s->cv_count[b]; j++)
        for (int i = 0; rc >= 0 && i < s->cv_count[a]; i++)
            rc = Real(f, rc, Weight(rule, vertex(i, j)));
    for (int j = 0; rc >= 0 && j < s->cv_count[b]; j++)
        for (int i = 0; rc >= 0 && i < s->cv_count[a]; i++) {
            double X[3];
            Euclidean(rule, vertex(i, j), X);
            for (int k = 0; k < 3; k++)
                rc = Real(f, rc, X[k]);
        }
    double ta[2], tb[2];
    Domain(s->order[a], s->cv_count[a], s->knot[a], rev[a], ta);
    Domain(s->order[b], s->cv_count[b], s->knot[b], rev[b], tb);
    rc = Real(f, rc, ta[0]);
    rc = Real(f, rc, ta[1]);
    rc = Real(f, rc, tb[0]);
    if (rc >= 0)
        rc = HR_IGESW_PutDouble(tb[1], f);
    if (rc >= 0)
        rc = HR_IGESW_PutChar(f->record_delimiter, f);
    const int de = CloseEntity(pDE, f, rc);
    HR_IGESW_UpdateMaxCoordinate(1, &max_coordinate, f);
    return de;
}

// ---- colours ---------------------------------------------------------------------------

static const float kColours[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                     {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

// Finds the nearest of the eight colours by squared distance, after clamping the components to 0
// .. 1. (0.9, 0.6, 0.1) is 0.38 from red and 0.18 from yellow, so the number is 5. Returns 1 if a
// component was clamped, else 0.
int HR_IGESW_GetColorNumber(float red, float green, float blue, int* number)
{
    float c[3] = {red, green, blue};
    int clamped = 0;
    for (float& v : c) {
        if (!(v >= 0.0f)) {  // also a NaN
            v = 0.0f;
            clamped = 1;
        } else if (v > 1.0f) {
            v = 1.0f;
            clamped = 1;
        }
    }
    // No two points of the unit cube have a squared distance above 3, so the first colour always
    // replaces this value.
    double best = 5.0;
    int which = 1;
    for (int k = 0; k < 8; k++) {
        double d = 0.0;
        for (int i = 0; i < 3; i++)
            d += ((double)c[i] - kColours[k][i]) * ((double)c[i] - kColours[k][i]);
        // The strict comparison gives a tie to the lower number: mid grey is 0.75 from all eight
        // and comes out as 1.
        if (d < best) {
            best = d;
            which = k + 1;
        }
    }
    if (number)
        *number = which;
    return clamped;
}

int HR_IGESW_GetColorRGB(int number, float* red, float* green, float* blue)
{
    // A number outside 1 .. 8 gives the last colour, white. The result tells the cases apart: 0
    // for a valid number, 1 for one too low, 2 for one too high.
    const int k = number < 1 || number > 8 ? 7 : number - 1;
    if (red)
        *red = kColours[k][0];
    if (green)
        *green = kColours[k][1];
    if (blue)
        *blue = kColours[k][2];
    return number < 1 ? 1 : number > 8 ? 2 : 0;
}

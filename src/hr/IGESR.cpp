// IGESR.cpp: the IGES reader's record layer and sections: record length,
// line reader, Start, Global and Directory sections, the warning journal,
// the free-format parameter parsers, and entity access with its cache and
// directory-entry transforms. The type readers are in IGESR_ent.cpp.
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "src/hr/igesr_local.h"

// Reads the fixed-length records of an IGES file and turns them into header fields, a directory
// array and, on demand, cached entities. HR_IGESR_Begin sets defaults, finds the record length,
// then reads Start, Global and Directory in file order, each step leaving the first record of the
// next section in f->line. The parsers share f->line, f->column and f->data_width and fetch a new
// record when the column runs out. HR_IGESR_GetEntity seeks to an entry's parameter records and
// hands them to a type reader, which pulls values through the igesr_ cursor functions.
// HR_IGESR_End frees what was built.
static const char* const hr_source = "IGESR";

// Deepest nesting of HR_IGESR_GetEntity: a chain of transformation
// matrices longer than this keeps the identity instead of exhausting the
// stack on a crafted file.
static const int kMaxEntityDepth = 200;

// Passed to HR_IGESR_Warning as the format itself with no arguments, so it must not contain a
// percent sign.
static const char kIncomplete[] = "G section incomplete. Using default values for missing entries.";

// ---- record layer -------------------------------------------------------------

static bool IsSectionLetter(unsigned char c)
{
    return c == 'S' || c == 'G' || c == 'D' || c == 'P' || c == 'T';
}

// May section `next` follow section `prev`?
static bool LegalSectionOrder(char prev, char next)
{
    // A section may repeat or give way to its successor, without skipping one; T is accepted once,
    // directly after P. HR_IGESR_ReadLine has its own narrower test, which does not accept T.
    switch (next) {
    case 'S': return prev == 'S';
    case 'G': return prev == 'S' || prev == 'G';
    case 'D': return prev == 'G' || prev == 'D';
    case 'P': return prev == 'D' || prev == 'P';
    case 'T': return prev == 'P';
    default: return false;
    }
}

// Expects the file to stand at the start of a record. It tries the lengths 81 to 84, that is 80
// columns plus 1 to 4 terminator bytes, and takes the first one under which the next three records
// carry the same terminator and a legal section letter. The file position is put back before
// anything is judged.
int HR_IGESR_DetectRecordLength(FILE* pFile, int* record_length)
{
    HR_ILLEGAL_IF(!record_length);
    *record_length = 0;
    HR_ILLEGAL_IF(!pFile);
    // The test looks at four records, at most 4 * 84 = 336 bytes. A file with fewer than 420 bytes
    // left is refused as unreadable.
    unsigned char buf[420];
    const long pos = ftell(pFile);
    const size_t n = fread(buf, 1, sizeof buf, pFile);
    if (pos < 0 || fseek(pFile, pos, SEEK_SET) != 0)
        return HR_UNABLE_TO_SEEK;
    if (n < sizeof buf)
        return HR_UNABLE_TO_READ;
    for (unsigned char c : buf)
        if (c < 32 && c != '\r' && c != '\n')
            return HR_NOT_ASCII_FILE;
    if (buf[72] != 'S' && buf[72] != 'G')
        return HR_UNEXPECTED_VALUE;
    // With CR LF endings, 81 passes the terminator test on the first record, but byte 161 is then
    // the last column of the second record instead of a CR, so the loop goes on to 82.
    for (int L = 81; L <= 84; L++) {
        bool ok = true;
        for (int i = 80; i < L && ok; i++)
            ok = !(buf[i] >= 32 && buf[i] <= 127);
        char prev = (char)buf[72];
        for (int r = 1; r <= 3 && ok; r++) {
            const unsigned char* rec = buf + r * L;
            if (std::memcmp(rec + 80, buf + 80, (size_t)(L - 80)) != 0) {
                ok = false;
                break;
            }
            if (!IsSectionLetter(rec[72])) {
                ok = false;
                break;
            }
            // A wrong section order ends the search at once: the terminators already agree at this
            // length, so the fault lies in the file and not in the length tried.
            if (!LegalSectionOrder(prev, (char)rec[72]))
                return HR_UNEXPECTED_VALUE;
            prev = (char)rec[72];
        }
        if (ok) {
            *record_length = L;
            return HR_SUCCESS;
        }
    }
    return HR_UNEXPECTED_VALUE;
}

// Columns 65-72 of a P record: '0' or blank, then blanks, digits, blanks;
// the number positive and odd.
static int CheckPLineDE(HR_IGESRFile* f)
{
    const char* s = f->line;
    if (s[64] != ' ' && s[64] != '0')
        return HR_UNEXPECTED_VALUE;
    int i = 65;
    while (i < 72 && s[i] == ' ')
        i++;
    if (i == 72 || s[i] < '0' || s[i] > '9')
        return HR_UNEXPECTED_VALUE;
    // At most seven columns can hold digits, so v stays below 10,000,000 and cannot overflow.
    int v = 0;
    while (i < 72 && s[i] >= '0' && s[i] <= '9')
        v = v * 10 + (s[i++] - '0');
    while (i < 72 && s[i] == ' ')
        i++;
    if (i != 72 || v < 1 || v % 2 != 1)
        return HR_UNEXPECTED_VALUE;
    f->pline_de = v;
    return HR_SUCCESS;
}

// Loads the next record and resets the parse position. f->section takes the new letter even when
// the change is refused, so a caller that sets f->section beforehand decides which letters are
// accepted. The result also covers the DE pointer of a P record, which is left in f->pline_de.
int HR_IGESR_ReadLine(HR_IGESRFile* f)
{
    HR_ILLEGAL_IF(!f || !f->pFile || f->record_length < 81 || f->record_length > 84);
    f->column = 0;
    f->pline_de = 0;
    if (fread(f->line, 1, (size_t)f->record_length, f->pFile) != (size_t)f->record_length)
        return HR_UNABLE_TO_READ;
    f->line_number++;
    // Cuts off the terminator bytes, leaving 80 columns as a C string.
    f->line[80] = 0;
    const char prev = f->section, letter = f->line[72];
    int rc = HR_SUCCESS;
    // Within a read the sections change only S to G, G to D and D to P: the
    // entity readers never read past their record delimiter into T.
    if (letter != prev && !((prev == 'S' && letter == 'G') || (prev == 'G' && letter == 'D') ||
                            (prev == 'D' && letter == 'P')))
        rc = HR_UNEXPECTED_VALUE;
    f->section = letter;
    if (letter == 'P') {
        // Parameter data ends at column 64, since columns 65 to 72 hold the DE pointer. The width
        // stays 64 after this; HR_IGESR_Begin sets it to 72 for the earlier sections.
        f->data_width = 64;
        f->precord_reads++;
        const int de_rc = CheckPLineDE(f);
        // A P record is judged by its DE pointer field, except that it may
        // not follow the S or G section.
        if (de_rc < 0 || (prev != 'P' && prev != 'D'))
            rc = de_rc < 0 ? de_rc : rc;
        else
            rc = HR_SUCCESS;
    }
    return rc;
}

// Reads the next record when the parse position is past the data field.
// Values never span sections: a record of another section is an error.
static int NextRecordIfAtEnd(HR_IGESRFile* f)
{
    // The next record is fetched when a character is needed, not when the last one is consumed. An
    // entity whose final delimiter fills the last data column therefore does not pull in the
    // record behind it.
    if (f->column < f->data_width)
        return HR_SUCCESS;
    const char section = f->section;
    const int rc = HR_IGESR_ReadLine(f);
    if (rc < 0)
        return rc;
    // HR_IGESR_ReadLine accepts a step such as G to D, so the letter is compared again here. By
    // then f->line already holds the record of the new section.
    return f->section == section ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
}

// Writes to f->pJournal, or does nothing without one. The position comes from the current parse
// state, so call it before moving on. The text is cut at 1023 characters.
void HR_IGESR_Warning(HR_IGESRFile* f, const char* format, ...)
{
    if (!f || !f->pJournal || !format)
        return;
    char text[1024];
    int n = std::snprintf(text, sizeof text, "WARNING line %d  column %d: ", f->line_number,
                          f->column);
    if (n < 0)
        return;
    if ((size_t)n < sizeof text) {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(text + n, sizeof text - (size_t)n, format, ap);
        va_end(ap);
    }
    std::fputs(text, f->pJournal);
}

// ---- parsers --------------------------------------------------------------------

int HR_IGESR_SkipBlanks(HR_IGESRFile* f)
{
    HR_ILLEGAL_IF(!f);
    for (;;) {
        const int rc = NextRecordIfAtEnd(f);
        if (rc < 0)
            return rc;
        if (f->line[f->column] != ' ')
            return HR_SUCCESS;
        f->column++;
    }
}

// Does not skip blanks itself. It relies on the value readers, which move past trailing blanks
// before they return.
int HR_IGESR_ExpectDelimiter(HR_IGESRFile* f)
{
    HR_ILLEGAL_IF(!f);
    const int rc = NextRecordIfAtEnd(f);
    if (rc < 0)
        return rc;
    if (f->line[f->column] != f->parameter_delimiter)
        return HR_UNEXPECTED_VALUE;
    f->column++;
    return HR_SUCCESS;
}

// Only looks: the delimiter stays unconsumed, so the test can be repeated. A failed read also
// answers 0.
int HR_IGESR_AtRecordDelimiter(HR_IGESRFile* f)
{
    if (!f || NextRecordIfAtEnd(f) < 0)
        return 0;
    return f->line[f->column] == f->record_delimiter;
}

static bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The start of a value: blanks skipped; an empty parameter answers 0 (at a
// parameter delimiter) or 1 (at the record delimiter) for the optional
// form and HR_UNEXPECTED_VALUE for the required one; 2 means a value starts.
static int ValueStart(HR_IGESRFile* f, int optional)
{
    const int rc = HR_IGESR_SkipBlanks(f);
    if (rc < 0)
        return rc;
    const char c = f->line[f->column];
    if (c == f->parameter_delimiter || c == f->record_delimiter) {
        if (!optional)
            return HR_UNEXPECTED_VALUE;
        return c == f->record_delimiter ? 1 : 0;
    }
    return 2;
}

// Returns 0 when a value was read or an optional one is empty before a parameter delimiter, and 1
// when an optional one is empty at the record delimiter. An empty optional parameter leaves *value
// alone, so the caller puts the default there first; the required form clears it to 0 at the
// start.
int HR_IGESR_ReadInt(HR_IGESRFile* f, int optional, int* value)
{
    HR_ILLEGAL_IF(!f || !value);
    if (!optional)
        *value = 0;
    const int start = ValueStart(f, optional);
    if (start != 2)
        return start;
    const char* s = f->line;
    int col = f->column;
    const int width = f->data_width;
    bool negative = false;
    if (s[col] == '+' || s[col] == '-') {
        if (col >= width - 1)
            return HR_UNEXPECTED_VALUE;
        negative = s[col++] == '-';
    }
    if (!IsDigit(s[col]))
        return HR_UNEXPECTED_VALUE;
    long long v = 0;
    while (col < width && IsDigit(s[col])) {
        v = v * 10 + (s[col++] - '0');
        // Tested after each digit, so v * 10 + 9 still fits a long long. The limit applies to the
        // magnitude, which means -2147483647 is accepted and -2147483648 is refused.
        if (v > INT_MAX)
            return HR_UNEXPECTED_VALUE;
    }
    // A number must end inside its record: digits running up to the last data column are refused,
    // because nothing there shows whether the number goes on.
    if (col >= width)
        return HR_UNEXPECTED_VALUE;
    f->column = col;
    *value = (int)(negative ? -v : v);
    return HR_IGESR_SkipBlanks(f);
}

// Same return values and default handling as HR_IGESR_ReadInt. The number must start with an
// optional sign, an optional point and then a digit, so "-.5" and "5." pass and "." does not.
int HR_IGESR_ReadDouble(HR_IGESRFile* f, int optional, double* value)
{
    HR_ILLEGAL_IF(!f || !value);
    if (!optional)
        *value = 0.0;
    const int start = ValueStart(f, optional);
    if (start != 2)
        return start;
    const char* s = f->line;
    const int width = f->data_width, col0 = f->column;
    int col = col0;
    if (s[col] == '+' || s[col] == '-')
        col++;
    if (col < width && s[col] == '.')
        col++;
    if (col >= width || !IsDigit(s[col]))
        return HR_UNEXPECTED_VALUE;
    while (col < width && s[col] != f->parameter_delimiter && s[col] != f->record_delimiter &&
           s[col] != ' ')
        col++;
    if (col >= width)
        return HR_UNEXPECTED_VALUE;
    // Only the characters of a decimal number: strtod alone would also take
    // hexadecimal, "inf" and "nan".
    char text[80];
    // At most 72 characters, the widest data field, so text has room for them and the NUL.
    const int n = col - col0;
    for (int i = 0; i < n; i++) {
        char c = s[col0 + i];
        // strtod does not know the Fortran exponent letter: "1.5D2" becomes "1.5E2" and gives 150.
        if (c == 'D' || c == 'd')
            c = 'E';
        if (!IsDigit(c) && c != '.' && c != 'E' && c != 'e' && c != '+' && c != '-')
            return HR_UNEXPECTED_VALUE;
        text[i] = c;
    }
    text[n] = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The end test refuses leftovers that passed the character test, such as "1-2" or "1E". The
    // finite test refuses overflow such as "1E999".
    if (end != text + n || !std::isfinite(v))
        return HR_UNEXPECTED_VALUE;
    *value = v;
    f->column = col;
    return HR_IGESR_SkipBlanks(f);
}

// n values separated by the parameter delimiter, read by `read`.
template <typename T>
static int ReadList(HR_IGESRFile* f, int optional, int count, T* values,
                    int (*read)(HR_IGESRFile*, int, T*))
{
    // Clears the whole list first, so a required list that fails halfway holds zeros behind the
    // values read.
    if (!optional && values)
        std::memset(values, 0, sizeof(T) * (size_t)count);
    for (int i = 0; i < count; i++) {
        if (i > 0) {
            // An optional list may stop early. With count 4, "1,,3;" sets the first and third
            // values, keeps the caller's second and fourth, and succeeds.
            if (optional && HR_IGESR_AtRecordDelimiter(f))
                return HR_SUCCESS;
            const int rc = HR_IGESR_ExpectDelimiter(f);
            if (rc < 0)
                return rc;
        }
        // Starts from the caller's value because the reader leaves v alone for an empty parameter.
        // A null values reads and drops the list.
        T v = values ? values[i] : T();
        const int rc = read(f, optional, &v);
        if (rc < 0)
            return rc;
        if (values)
            values[i] = v;
        if (rc == 1)
            return HR_SUCCESS;
    }
    return HR_SUCCESS;
}

int HR_IGESR_ReadInts(HR_IGESRFile* f, int optional, int count, int* values)
{
    HR_ILLEGAL_IF(!f);
    HR_ILLEGAL_IF(count < 0);
    return ReadList(f, optional, count, values, HR_IGESR_ReadInt);
}

int HR_IGESR_ReadDoubles(HR_IGESRFile* f, int optional, int dim, double* values)
{
    HR_ILLEGAL_IF(!f);
    HR_ILLEGAL_IF(dim < 0);
    return ReadList(f, optional, dim, values, HR_IGESR_ReadDouble);
}

// Reads the length and the letter H in front of a string and leaves the column on the first
// character: "5HHELLO" gives 5. An empty parameter gives count 0, with result 0 before a parameter
// delimiter and 1 at the record delimiter; neither delimiter is consumed. Unlike HR_IGESR_ReadInt
// it lets the digits cross a record boundary.
int HR_IGESR_ReadHollerithCount(HR_IGESRFile* f, int* count)
{
    HR_ILLEGAL_IF(!f || !count);
    *count = 0;
    int rc = HR_IGESR_SkipBlanks(f);
    if (rc < 0)
        return rc;
    const char c = f->line[f->column];
    if (c == f->record_delimiter)
        return 1;
    if (c == f->parameter_delimiter)
        return HR_SUCCESS;
    long long n = 0;
    int digits = 0;
    for (;; digits++) {
        if ((rc = NextRecordIfAtEnd(f)) < 0)
            return rc;
        const char d = f->line[f->column];
        if (!IsDigit(d))
            break;
        // Bounds a run of leading zeros, which would not trip the INT_MAX test below.
        if (digits >= 179)
            return HR_UNEXPECTED_VALUE;
        n = n * 10 + (d - '0');
        if (n > INT_MAX)
            return HR_UNEXPECTED_VALUE;
        f->column++;
    }
    if (digits == 0 || f->line[f->column] != 'H')
        return HR_UNEXPECTED_VALUE;
    f->column++;
    *count = (int)n;
    return HR_SUCCESS;
}

// n characters crossing records; at most size - 1 of them are kept in
// buffer (when it is not null), which is NUL-terminated.
static int ReadCharsKept(HR_IGESRFile* f, int n, char* buffer, int size)
{
    // All n characters are consumed even after the buffer is full, so the parse position ends
    // behind the string. Delimiters among them are plain text. A non-null buffer needs size >= 1
    // and is terminated on failure too.
    int kept = 0;
    for (int i = 0; i < n; i++) {
        const int rc = NextRecordIfAtEnd(f);
        if (rc < 0) {
            if (buffer)
                buffer[kept] = 0;
            return rc;
        }
        const unsigned char c = (unsigned char)f->line[f->column++];
        if (c < 32 || c >= 127) {
            if (buffer)
                buffer[kept] = 0;
            return HR_UNEXPECTED_VALUE;
        }
        if (buffer && kept < size - 1)
            buffer[kept++] = (char)c;
    }
    if (buffer)
        buffer[kept] = 0;
    return HR_SUCCESS;
}

int HR_IGESR_ReadChars(HR_IGESRFile* f, int count, char* buffer)
{
    HR_ILLEGAL_IF(!f);
    HR_ILLEGAL_IF(count < 0);
    // ReadCharsKept reserves one byte for the NUL, so buffer must hold count + 1 bytes. The
    // conditional keeps that sum from overflowing.
    return ReadCharsKept(f, count, buffer, count < INT_MAX ? count + 1 : INT_MAX);
}

// ReadString with the length written in the file.
static int ReadStringLength(HR_IGESRFile* f, int size, char* buffer, int* length)
{
    *length = 0;
    // Terminates the buffer before any parsing, so an empty or failed string reads as "".
    if (buffer && size >= 1)
        buffer[0] = 0;
    int rc = HR_IGESR_SkipBlanks(f);
    if (rc < 0)
        return rc;
    const char c = f->line[f->column];
    // Unlike the number readers, a string consumes the parameter delimiter behind it, here for an
    // empty string and at the end for a full one. The record delimiter is left in place and
    // reported as 1.
    if (c == f->parameter_delimiter) {
        f->column++;
        return HR_SUCCESS;
    }
    if (c == f->record_delimiter)
        return 1;
    int n = 0;
    if ((rc = HR_IGESR_ReadHollerithCount(f, &n)) != 0)
        return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
    if (n < 1)
        return HR_UNEXPECTED_VALUE;
    // With size 1 or less there is no room for text, so the characters are read and dropped. The
    // length reported is the one in the file: "5HHELLO," with size 4 stores "HEL" and reports 5.
    if ((rc = ReadCharsKept(f, n, size > 1 ? buffer : nullptr, size)) < 0)
        return rc;
    *length = n;
    if ((rc = HR_IGESR_SkipBlanks(f)) < 0)
        return rc;
    if (f->line[f->column] == f->record_delimiter)
        return 1;
    return HR_IGESR_ExpectDelimiter(f);
}

int HR_IGESR_ReadString(HR_IGESRFile* f, int size, char* buffer)
{
    HR_ILLEGAL_IF(!f);
    int length = 0;
    return ReadStringLength(f, size, buffer, &length);
}

// A two-character date field: digits or blanks; two blanks are 0.
static bool DateField(const char* s, int* v)
{
    // Blanks are skipped wherever they stand, so " 5", "5 " and "05" all give 5.
    int n = 0;
    for (int i = 0; i < 2; i++) {
        if (s[i] == ' ')
            continue;
        if (!IsDigit(s[i]))
            return false;
        n = n * 10 + (s[i] - '0');
    }
    *v = n;
    return true;
}

int HR_IGESR_ReadDate(HR_IGESRFile* f, int optional, int* year, int* month, int* day, int* hour,
                      int* minute, int* second)
{
    HR_ILLEGAL_IF(!f || !year || !month || !day || !hour || !minute || !second);
    if (!optional)
        *year = *month = *day = *hour = *minute = *second = 0;
    const int start = ValueStart(f, optional);
    if (start != 2)
        return start;
    // 13H YYMMDD.HHNNSS, or the four-digit year of 15H YYYYMMDD.HHNNSS
    // that current writers use.
    const char* s = f->line + f->column;
    // The three characters "13H" or "15H" must lie in one record, as they are compared directly in
    // f->line. The date text behind them may cross into the next.
    if (f->column + 3 > f->data_width || s[0] != '1' || (s[1] != '3' && s[1] != '5') ||
        s[2] != 'H')
        return HR_UNEXPECTED_VALUE;
    const int n = s[1] == '3' ? 13 : 15;
    f->column += 3;
    char text[16];
    const int rc = HR_IGESR_ReadChars(f, n, text);
    if (rc < 0)
        return rc;
    // Everything but the year takes 11 characters, "MMDD.HHNNSS", so 13 leaves 2 and 15 leaves 4.
    const int y = n - 11;  // characters of the year
    int v[6] = {};
    if (y == 2) {
        if (!DateField(text, &v[0]))
            return HR_UNEXPECTED_VALUE;
    } else {
        int hi = 0, lo = 0;
        if (!DateField(text, &hi) || !DateField(text + 2, &lo))
            return HR_UNEXPECTED_VALUE;
        v[0] = hi * 100 + lo;
    }
    const char* t = text + y;
    if (!DateField(t, &v[1]) || !DateField(t + 2, &v[2]) || t[4] != '.' ||
        !DateField(t + 5, &v[3]) || !DateField(t + 7, &v[4]) || !DateField(t + 9, &v[5]))
        return HR_UNEXPECTED_VALUE;
    if (v[5] > 59 || v[4] > 59 || v[3] > 23 || v[2] < 1 || v[2] > 31 || v[1] < 1 || v[1] > 12)
        return HR_UNEXPECTED_VALUE;
    // Two-digit years from 60 on belong to the 1900s and the rest to the 2000s: 60 becomes 1960
    // and 59 becomes 2059. The outputs are written after all checks, so a refused date leaves them
    // as they were.
    if (y == 2)
        v[0] += v[0] >= 60 ? 1900 : 2000;
    *year = v[0];
    *month = v[1];
    *day = v[2];
    *hour = v[3];
    *minute = v[4];
    *second = v[5];
    return HR_IGESR_SkipBlanks(f);
}

int HR_IGESR_IsBadDEPointer(const HR_IGESRFile* f, int value)
{
    // Each directory entry takes two records and is named by the odd number of its first, so
    // pointers 1, 3, 5 mean entries 0, 1, 2. With three entries 5 is valid, while 7 gives index 3
    // and is bad. Returns nonzero for bad, also for 0.
    return !f || value < 1 || value % 2 != 1 || value / 2 >= f->DE_count;
}

// ---- Start and Global sections -----------------------------------------------------

int HR_IGESR_ReadStartSection(HR_IGESRFile* f)
{
    HR_ILLEGAL_IF(!f);
    f->section = 'S';
    int stored = 0;
    for (;;) {
        const int rc = HR_IGESR_ReadLine(f);
        if (rc < 0)
            return rc;
        if (f->section != 'S')
            break;
        if (stored < 32) {
            std::memcpy(f->start_lines[stored], f->line, 72);
            f->start_lines[stored][72] = 0;
            stored++;
        }
    }
    return f->section == 'G' ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
}

namespace {
enum GKind { G_STRING, G_INT, G_DOUBLE, G_DATE };
enum GCheck { G_ANY, G_POSITIVE, G_NONNEGATIVE, G_UNIT };
// One row describes one Global parameter, so ReadGlobalParam can serve them all; the row order is
// the order in the file. The field at offset must match kind: a char array, an int, a double, or
// six consecutive ints for a date.
struct GParam {
    GKind kind;
    size_t offset;  // of the field in HR_IGESRFile
    int size;       // of a string buffer
    GCheck check;
    const char* missing;
    // A printf format for the refused value, so it must take %d for G_INT and %g for G_DOUBLE. It
    // may be null with G_ANY, which refuses nothing.
    const char* range;
};
}  // namespace

// Fills two members of GParam, offset and size, from one field name.
#define GFIELD(name) offsetof(HR_IGESRFile, name), (int)sizeof(HR_IGESRFile::name)

// Parameters 3 to 25.
static const GParam kGParams[] = {
    {G_STRING, GFIELD(sender_product_id), G_ANY, "G section missing sender's product ID.", nullptr},
    {G_STRING, GFIELD(sender_file_name), G_ANY, "G section missing file name.", nullptr},
    {G_STRING, GFIELD(system_id), G_ANY, "G section missing system ID.", nullptr},
    {G_STRING, GFIELD(preprocessor_version), G_ANY, "G section missing preprocessor version.",
     nullptr},
    {G_INT, GFIELD(integer_bits), G_POSITIVE, "G section missing integer bit count.",
     "G section read integer bit count = %d. Expecting positive value; will use 32."},
    {G_INT, GFIELD(single_max_exponent), G_POSITIVE,
     "G section missing max float exponent. Skipping to D section.",
     "G section read max float exponent = %d. Expecting positive value; will use 38."},
    {G_INT, GFIELD(single_digits), G_POSITIVE,
     "G section missing float significant digits. Skipping to D section.",
     "G section read float significant digits = %d. Expecting positive value; will use 6."},
    {G_INT, GFIELD(double_max_exponent), G_POSITIVE,
     "G section missing max double exponent. Skipping to D section.",
     "G section read max double exponent = %d. Expecting positive value; will use 308."},
    {G_INT, GFIELD(double_digits), G_POSITIVE,
     "G section missing double significant digits. Skipping to D section.",
     "G section read double significant digits = %d. Expecting positive value; will use 15."},
    {G_STRING, GFIELD(receiver_product_id), G_ANY,
     "G section missing receiver's product ID. Skipping to D section.", nullptr},
    {G_DOUBLE, GFIELD(model_scale), G_POSITIVE,
     "G section missing model space scale. Skipping to D section.",
     "G section read model space scale = %g. Expected a positive value; will use 1.0."},
    {G_INT, GFIELD(unit_flag), G_UNIT, "G section missing unit flag. Skipping to D section.",
     "G section read unit flag = %d. Expected a value from 1 to 10; will use 1 (inches)"},
    {G_STRING, GFIELD(unit_name), G_ANY, "G section missing units name. Skipping to D section.",
     nullptr},
    {G_INT, GFIELD(line_weight_count), G_ANY,
     "G section missing max line weight. Skipping to D section.", nullptr},
    {G_DOUBLE, GFIELD(max_line_width), G_ANY,
     "G section missing max line thickness. Skipping to D section.", nullptr},
    {G_DATE, GFIELD(creation_date), G_ANY,
     "G section missing file creation date. Skipping to D section.", nullptr},
    {G_DOUBLE, GFIELD(min_resolution), G_ANY,
     "G section missing tolerance. Skipping to D section.", nullptr},
    {G_DOUBLE, GFIELD(max_coordinate), G_ANY,
     "G section missing max coordinate value. Skipping to D section.", nullptr},
    {G_STRING, GFIELD(author), G_ANY, "G section missing author name. Skipping to D section.",
     nullptr},
    {G_STRING, GFIELD(organisation), G_ANY,
     "G section missing organization name. Skipping to D section.", nullptr},
    {G_INT, GFIELD(iges_version), G_POSITIVE,
     "G section missing iges specification. Skipping to D section.",
     "G section read IGES specificaton = %d. Expected a positive value; will use 1."},
    {G_INT, GFIELD(drafting_standard), G_NONNEGATIVE,
     "G section missing drafting standard. Skipping to D section.",
     "G section read drafting standard = %d. Expected a nonnegative value; will use 0."},
    {G_DATE, GFIELD(modified_date), G_ANY, "G section missing model last modified date.",
     nullptr},
};

static bool InRange(GCheck check, double v)
{
    switch (check) {
    case G_POSITIVE: return v > 0;
    case G_NONNEGATIVE: return v >= 0;
    case G_UNIT: return v >= 1 && v <= 11;
    default: return true;
    }
}

// A number of the G section: kept when in range, else the default stays
// and the out-of-range warning is written.
template <typename T>
static int ReadGlobalNumber(HR_IGESRFile* f, const GParam& p, T* out,
                            int (*read)(HR_IGESRFile*, int, T*))
{
    // Starts from the default set by SetGlobalDefaults, so an empty parameter passes the range
    // test and is stored back unchanged. An out-of-range value is not an error, only a journal
    // line.
    T v = *out;
    const int rc = read(f, 1, &v);
    if (rc < 0)
        return rc;
    if (InRange(p.check, (double)v))
        *out = v;
    else
        HR_IGESR_Warning(f, p.range, v);
    return HR_SUCCESS;
}

// One of parameters 3 .. 25: 0 read and followed by the parameter
// delimiter, 1 the section ended (warnings written), or a failure.
static int ReadGlobalParam(HR_IGESRFile* f, const GParam& p, bool last)
{
    char* field = reinterpret_cast<char*>(f) + p.offset;
    int rc = HR_IGESR_SkipBlanks(f);
    if (rc < 0)
        return rc;
    if (f->line[f->column] == f->record_delimiter) {
        HR_IGESR_Warning(f, "%s", p.missing);
        HR_IGESR_Warning(f, kIncomplete);
        return 1;
    }
    switch (p.kind) {
    case G_STRING:
        // The string reader has already consumed the delimiter, so this case returns directly and
        // must not reach the HR_IGESR_ExpectDelimiter below.
        rc = HR_IGESR_ReadString(f, p.size, field);
        if (rc == 1) {
            HR_IGESR_Warning(f, "%s", p.missing);
            HR_IGESR_Warning(f, kIncomplete);
        }
        return rc;
    case G_INT:
        if ((rc = ReadGlobalNumber(f, p, reinterpret_cast<int*>(field), HR_IGESR_ReadInt)) < 0)
            return rc;
        break;
    case G_DOUBLE:
        if ((rc = ReadGlobalNumber(f, p, reinterpret_cast<double*>(field),
                                   HR_IGESR_ReadDouble)) < 0)
            return rc;
        break;
    case G_DATE: {
        int* d = reinterpret_cast<int*>(field);
        // An empty date parameter ends up as 1 January 1960. If the section ends before the date,
        // this point is not reached and the zeros of SetGlobalDefaults stay, which the report
        // shows as a blank.
        const int empty[6] = {1960, 1, 1, 0, 0, 0};
        std::memcpy(d, empty, sizeof empty);
        if ((rc = HR_IGESR_ReadDate(f, 1, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5])) < 0)
            return rc;
        break;
    }
    }
    if (HR_IGESR_AtRecordDelimiter(f)) {
        if (!last)
            HR_IGESR_Warning(f, kIncomplete);
        return 1;
    }
    return HR_IGESR_ExpectDelimiter(f);
}

// Parameters 1 and 2: empty, or "1H" and the delimiter character. 0 read,
// 1 the section ended there, or a failure.
static int ReadGlobalDelimiter(HR_IGESRFile* f, char* delimiter)
{
    int rc = HR_IGESR_SkipBlanks(f);
    if (rc < 0)
        return rc;
    const unsigned char c = (unsigned char)f->line[f->column];
    // Compared with the delimiters in force, which are ',' and ';' until the file changes them. An
    // empty parameter keeps the default.
    if (c == (unsigned char)f->parameter_delimiter) {
        f->column++;
        return HR_SUCCESS;
    }
    if (c == (unsigned char)f->record_delimiter) {
        HR_IGESR_Warning(f, kIncomplete);
        return 1;
    }
    if (c < 32 || c >= 127)
        return HR_UNEXPECTED_VALUE;
    int n = 0;
    // A delimiter is one character long, so any other count is refused, as is an empty parameter.
    if ((rc = HR_IGESR_ReadHollerithCount(f, &n)) != 0 || n != 1)
        return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
    char s[2];
    if ((rc = HR_IGESR_ReadChars(f, 1, s)) < 0)
        return rc;
    *delimiter = s[0];
    if ((rc = HR_IGESR_SkipBlanks(f)) < 0)
        return rc;
    // delimiter points into f, so the first parameter has just changed what is compared here. In
    // "1H//1H#/" the first call stores '/' and consumes the next '/' as the separator; the second
    // stores '#' for the record delimiter.
    if (f->line[f->column] == f->parameter_delimiter) {
        f->column++;
        return HR_SUCCESS;
    }
    if (f->line[f->column] == f->record_delimiter) {
        HR_IGESR_Warning(f, kIncomplete);
        return 1;
    }
    return HR_UNEXPECTED_VALUE;
}

// Expects the first G record in f->line and leaves the first D record there. Returns 1 when the
// section ended early, with the remaining fields at their defaults; HR_IGESR_Begin treats that as
// success.
int HR_IGESR_ReadGlobalSection(HR_IGESRFile* f)
{
    HR_ILLEGAL_IF(!f);
    f->section = 'G';
    int rc = ReadGlobalDelimiter(f, &f->parameter_delimiter);
    if (rc == 0)
        rc = ReadGlobalDelimiter(f, &f->record_delimiter);
    const int count = (int)(sizeof kGParams / sizeof kGParams[0]);
    // Parameters must be read in table order, as each one begins where the last one stopped. A
    // result of 1 or a failure ends the loop.
    for (int i = 0; rc == 0 && i < count; i++) {
        const bool last = i == count - 1;
        const bool present = last && f->line[f->column] != f->record_delimiter;
        rc = ReadGlobalParam(f, kGParams[i], last);
        // The record delimiter after the last parameter is the normal end.
        if (rc == 1 && present)
            rc = HR_SUCCESS;
    }
    if (rc < 0)
        return rc;
    // Skips whatever G records remain behind the record delimiter.
    while (f->section == 'G') {
        const int lrc = HR_IGESR_ReadLine(f);
        if (lrc < 0)
            return lrc;
    }
    if (f->section != 'D')
        return HR_UNEXPECTED_VALUE;
    return rc;
}

// ---- directory ----------------------------------------------------------------------

int HR_IGESR_GetField(int column, int width, char* line)
{
    if (!line || column < 1 || width < 1)
        return 0;
    char* s = line + column - 1;
    int value = 0;
    if (IsDigit(s[width - 1])) {
        int i = 0;
        while (i < width && s[i] == ' ')
            i++;
        bool negative = false;
        if (i < width && (s[i] == '-' || s[i] == '+'))
            negative = s[i++] == '-';
        // At most 8 digits: no overflow.
        while (i < width && IsDigit(s[i]))
            value = value * 10 + (s[i++] - '0');
        if (negative)
            value = -value;
    }
    s[0] = 0;
    return value;
}

// The directory array grows in steps of this many entries.
static const int kDirectoryStep = 1000;

// Expects the first D record in f->line and consumes the records in pairs. On failure the entries
// read so far stay in f->directory for HR_IGESR_End to free.
int HR_IGESR_ReadDirectory(HR_IGESRFile* f)
{
    HR_ILLEGAL_IF(!f);
    int capacity = 0;
    while (f->section == 'D') {
        // The next read overwrites f->line, so the first record of the pair is copied out.
        char line1[sizeof f->line];
        std::memcpy(line1, f->line, sizeof line1);
        int rc = HR_IGESR_ReadLine(f);
        if (rc < 0)
            return rc;
        if (f->section != 'D')
            return HR_UNEXPECTED_VALUE;
        char* line2 = f->line;
        if (f->DE_count == capacity) {
            if (capacity > INT_MAX - kDirectoryStep)
                return HR_OUT_OF_MEMORY;
            const int grown = capacity + kDirectoryStep;
            void* p = std::realloc(f->directory, sizeof(HR_IGESDirEntry) * (size_t)grown);
            if (!p)
                return HR_OUT_OF_MEMORY;
            f->directory = static_cast<HR_IGESDirEntry*>(p);
            capacity = grown;
        }
        HR_IGESDirEntry* e = &f->directory[f->DE_count];
        // realloc leaves the new space unset. The entry is cleared before it is counted, so that
        // HR_IGESR_End finds a null entity in it if one of the checks below fails.
        std::memset(e, 0, sizeof *e);
        f->DE_count++;
        // Asks for cancellation once every 128 entries; a positive answer is turned into
        // HR_CANCEL.
        if (f->DE_count % 128 == 0 && (rc = HR_CheckCancel()) != 0)
            return rc < 0 ? rc : HR_CANCEL;
        // Both records of a pair repeat the entity type in their first eight columns. This must be
        // compared before HR_IGESR_GetField puts NULs into the lines.
        if (line1[72] != 'D' || line2[72] != 'D' || std::memcmp(line1, line2, 8) != 0)
            return HR_UNEXPECTED_VALUE;
        const int seq1 = HR_IGESR_GetField(74, 7, line1);
        const int seq2 = HR_IGESR_GetField(74, 7, line2);
        // Entry n must carry the numbers 2n - 1 and 2n: the third has 5 and 6, and 6 / 2 equals
        // DE_count. Lookup by de / 2 relies on there being no gaps.
        if (seq1 < 1 || seq2 % 2 != 0 || seq2 != seq1 + 1 || seq2 / 2 != f->DE_count)
            return HR_UNEXPECTED_VALUE;
        e->sequence_number = seq1;
        const int status_col[4] = {65, 67, 69, 71};
        int status = 0;
        // Packs four two-digit fields into four bits each, with columns 65-66 lowest. "00010203"
        // gives 0, 1, 2, 3 and so 0x3210.
        for (int k = 3; k >= 0; k--)
            status |= (HR_IGESR_GetField(status_col[k], 2, line1) & 15) << (4 * k);
        e->status = status;
        e->label_display = HR_IGESR_GetField(57, 8, line1);
        e->transform = HR_IGESR_GetField(49, 8, line1);
        e->view = HR_IGESR_GetField(41, 8, line1);
        e->level = HR_IGESR_GetField(33, 8, line1);
        e->line_font = HR_IGESR_GetField(25, 8, line1);
        e->structure = HR_IGESR_GetField(17, 8, line1);
        e->pdata = HR_IGESR_GetField(9, 8, line1);
        e->type = HR_IGESR_GetField(1, 8, line1);
        e->subscript = HR_IGESR_GetField(65, 8, line2);
        std::memcpy(e->label, line2 + 56, 8);
        e->label[8] = 0;
        line2[40] = 0;  // the reserved columns 41-56 are not read
        e->form = HR_IGESR_GetField(33, 8, line2);
        e->pline_count = HR_IGESR_GetField(25, 8, line2);
        e->colour = HR_IGESR_GetField(17, 8, line2);
        e->line_weight = HR_IGESR_GetField(9, 8, line2);
        // Loads either the first record of the next pair or the first P record, which ends the
        // loop.
        if ((rc = HR_IGESR_ReadLine(f)) < 0)
            return rc;
    }
    if (f->DE_count == 0)
        return HR_SUCCESS;
    // Returns spare memory when more than a tenth is unused. If realloc fails, the larger block is
    // still valid and is kept.
    if (f->DE_count < capacity * 9 / 10) {
        void* p = std::realloc(f->directory, sizeof(HR_IGESDirEntry) * (size_t)f->DE_count);
        if (p)
            f->directory = static_cast<HR_IGESDirEntry*>(p);
    }
    if (f->section != 'P')
        return HR_UNEXPECTED_VALUE;
    // The first P record has already been read, so its start lies one record length behind the
    // file position.
    const long pos = ftell(f->pFile);
    if (pos < f->record_length)
        return HR_UNABLE_TO_SEEK;
    f->p_start = pos - f->record_length;
    return HR_SUCCESS;
}

// ---- begin, end, directory access ----------------------------------------------

static void SetGlobalDefaults(HR_IGESRFile* f)
{
    std::memset(f->start_lines, 0, sizeof f->start_lines);
    f->parameter_delimiter = ',';
    f->record_delimiter = ';';
    f->sender_product_id[0] = f->sender_file_name[0] = f->system_id[0] = 0;
    f->preprocessor_version[0] = f->receiver_product_id[0] = f->unit_name[0] = 0;
    f->author[0] = f->organisation[0] = 0;
    f->integer_bits = 32;
    f->single_max_exponent = 38;
    f->single_digits = 6;
    f->double_max_exponent = 308;
    f->double_digits = 15;
    f->model_scale = 1.0;
    f->unit_flag = 1;
    f->line_weight_count = 1;
    f->max_line_width = 0.0;
    std::memset(f->creation_date, 0, sizeof f->creation_date);
    std::memset(f->modified_date, 0, sizeof f->modified_date);
    f->min_resolution = 0.0;
    f->max_coordinate = 0.0;
    f->iges_version = 1;
    f->drafting_standard = 0;
    f->DE_count = 0;
    f->directory = nullptr;
    f->line_number = 0;
    f->depth = 0;
    f->precord_reads = 0;
}

// Folds the answers of HR_CheckCancel into 0 or a negative code, so callers can test for failure
// with < 0.
static int PollCancel()
{
    const int rc = HR_CheckCancel();
    return rc == 0 ? 0 : rc < 0 ? rc : HR_CANCEL;
}

// The caller opens pFile and places it at the first record. After a failure part of the directory
// may exist, so HR_IGESR_End is still needed to release it.
int HR_IGESR_Begin(HR_IGESRFile* pIGESRfile)
{
    HR_ILLEGAL_IF_TEXT(!pIGESRfile, "(pIGESRfile != NULL) failed");
    HR_ILLEGAL_IF_TEXT(!pIGESRfile->pFile, "(pIGESRfile->pFile != NULL) failed");
    HR_IGESRFile* f = pIGESRfile;
    SetGlobalDefaults(f);
    int rc = HR_IGESR_DetectRecordLength(f->pFile, &f->record_length);
    if (rc < 0)
        return rc;
    // The file's size bounds every count read from it.
    const long pos = ftell(f->pFile);
    if (pos < 0 || fseek(f->pFile, 0, SEEK_END) != 0)
        return HR_UNABLE_TO_SEEK;
    f->file_size = ftell(f->pFile);
    if (f->file_size < 0 || fseek(f->pFile, pos, SEEK_SET) != 0)
        return HR_UNABLE_TO_SEEK;
    // Counts the records before the starting position, so that warnings and igesr_count_fits use
    // positions in the whole file. HR_IGESR_ReadLine adds one per record from here.
    f->line_number = (int)(pos / f->record_length);
    if ((rc = PollCancel()) < 0)
        return rc;
    // Must be set before the first parse, since NextRecordIfAtEnd compares the column with it.
    f->data_width = 72;
    f->section = 'S';
    if ((rc = HR_IGESR_ReadStartSection(f)) < 0)
        return rc;
    if ((rc = PollCancel()) < 0)
        return rc;
    if ((rc = HR_IGESR_ReadGlobalSection(f)) < 0)
        return rc;
    if ((rc = PollCancel()) < 0)
        return rc;
    return HR_IGESR_ReadDirectory(f);
}

// Hands out a pointer into the directory block itself, which stays valid until HR_IGESR_End frees
// it.
int HR_IGESR_GetDE(HR_IGESRFile* pIGESRfile, int DE_Pointer, HR_IGESDirEntry** ppDE)
{
    HR_ILLEGAL_IF(!ppDE);
    *ppDE = nullptr;
    HR_ILLEGAL_IF(!pIGESRfile || DE_Pointer < 1 || (DE_Pointer % 2) != 1);
    const int i = DE_Pointer / 2;
    HR_ILLEGAL_IF(i >= pIGESRfile->DE_count);
    *ppDE = &pIGESRfile->directory[i];
    return HR_SUCCESS;
}

// Does no checking: the caller must have passed de through HR_IGESR_IsBadDEPointer first.
HR_IGESDirEntry* igesr_entry(HR_IGESRFile* f, int de)
{
    return &f->directory[de / 2];
}

// Clearing pDE->entity makes a second call harmless and lets HR_IGESR_GetEntity read the entity
// again. Pointers obtained earlier are dead after this.
int HR_IGESR_FreeEntity(HR_IGESDirEntry* pDE)
{
    HR_ILLEGAL_IF(!pDE);
    HR_IGESEntity* e = pDE->entity;
    if (!e)
        return HR_SUCCESS;
    // Types 141 and 508 hold elements whose pcurves point either at the array inside the element,
    // inner, or at a separate block. Only the separate block may be passed to free. pDE->type
    // decides which member of the entity is looked at, so it must not change while an entity is
    // attached.
    if (pDE->type == 141 && e->e141.elements) {
        for (int i = 0; i < e->e141.count; i++) {
            HR_IGESBoundaryElement* b = &e->e141.elements[i];
            if (b->pcurves != b->inner)
                std::free(b->pcurves);
        }
    } else if (pDE->type == 508 && e->e508.elements) {
        for (int i = 0; i < e->e508.count; i++) {
            HR_IGESLoopElement* l = &e->e508.elements[i];
            if (l->pcurves != l->inner)
                std::free(l->pcurves);
        }
    }
    std::free(e);
    pDE->entity = nullptr;
    return HR_SUCCESS;
}

// Frees the entities before the array that points to them. pFile is left open for the caller.
int HR_IGESR_End(HR_IGESRFile* pIGESRfile)
{
    HR_ILLEGAL_IF_TEXT(!pIGESRfile, "(pIGESRfile != NULL) failed");
    HR_IGESRFile* f = pIGESRfile;
    if (f->directory) {
        for (int i = 0; i < f->DE_count; i++)
            HR_IGESR_FreeEntity(&f->directory[i]);
        std::free(f->directory);
        f->directory = nullptr;
    }
    return HR_SUCCESS;
}

int HR_IGESR_BudgetReached(const HR_IGESRFile* pIGESRfile)
{
    if (!pIGESRfile)
        return 0;
    const int64_t budget = pIGESRfile->member_budget > 0 ? pIGESRfile->member_budget
                                                        : HR_IGES_DEFAULT_MEMBER_BUDGET;
    // True once the count exceeds the budget, not when it equals it: with a budget of 100 the
    // answer changes at 101. A budget of zero or less selects the default.
    return pIGESRfile->members_converted > budget;
}

namespace {
// What CompareEntries needs besides the two indices. keys is a list ended by 0.
struct SortContext {
    const HR_IGESDirEntry* dir;
    const int* keys;
};
}  // namespace

static int Compare(int a, int b)
{
    // Compares instead of subtracting, which could overflow for values of opposite sign.
    return a < b ? -1 : a > b ? 1 : 0;
}

static int CompareEntries(void* user, int i, int j)
{
    const SortContext* c = static_cast<const SortContext*>(user);
    const HR_IGESDirEntry* a = &c->dir[i];
    const HR_IGESDirEntry* b = &c->dir[j];
    // The keys are tried in turn and the first difference decides. The list 2, 1, 0 sorts by
    // level, then by type and form. An unknown key counts as equal.
    for (const int* k = c->keys; *k; k++) {
        int r = 0;
        switch (*k) {
        case 1: r = Compare(a->type, b->type); if (!r) r = Compare(a->form, b->form); break;
        case 2: r = Compare(a->level, b->level); break;
        case 3: r = Compare(a->colour, b->colour); break;
        case 4: r = Compare(HR_IGESEntityUse(a), HR_IGESEntityUse(b)); break;
        case 5: r = Compare(HR_IGESBlankStatus(a), HR_IGESBlankStatus(b)); break;
        case 6: r = Compare(HR_IGESSubordinate(a), HR_IGESSubordinate(b)); break;
        case 7:
            r = std::strncmp(a->label, b->label, 8);
            r = r < 0 ? -1 : r > 0 ? 1 : Compare(a->subscript, b->subscript);
            break;
        case 8: r = Compare(a->sequence_number, b->sequence_number); break;
        default: break;
        }
        if (r)
            return r;
    }
    return 0;
}

// index must hold DE_count ints. Since the heap sort does not keep ties in file order, a list that
// needs a fixed order should end with key 8, the sequence number. Null keys make all entries
// equal.
int HR_IGESR_SortDE(HR_IGESRFile* pIGESRfile, const int* keys, int* index)
{
    HR_ILLEGAL_IF_TEXT(!pIGESRfile, "(pIGESRfile != NULL) failed");
    HR_ILLEGAL_IF_TEXT(!index, "(index != NULL) failed");
    static const int no_keys[] = {0};
    SortContext c = {pIGESRfile->directory, keys ? keys : no_keys};
    HR_SortIndices(0, &c, index, pIGESRfile->DE_count, CompareEntries);
    // Turns array positions into DE pointers: 0 becomes 1 and 3 becomes 7.
    for (int i = 0; i < pIGESRfile->DE_count; i++)
        index[i] = 2 * index[i] + 1;
    return HR_SUCCESS;
}

// ---- entity parameter cursor ---------------------------------------------------

bool igesr_count_fits(const HR_IGESRFile* f, long long count, long long per_item)
{
    if (count < 0 || per_item < 0)
        return false;
    const long long records = (f->file_size - (long long)f->line_number * f->record_length) /
                              (f->record_length > 0 ? f->record_length : 81);
    // 72 columns per record is more than the 64 a P record offers, so the estimate errs towards
    // accepting.
    const long long chars = (records > 0 ? records : 0) * 72 + (f->data_width - f->column);
    // Dividing avoids the overflow that count * per_item could cause.
    return per_item == 0 || count <= chars / per_item;
}

// Before a value: the delimiter that separates it from the last one.
// 0 go on, 1 the entity has ended (for optional values), or a failure.
static int BeforeValue(HR_IGESRFile* f, bool optional)
{
    // f->param_state holds where the cursor stands. FIRST means a value can start right here, NEXT
    // means a delimiter must come first, and END means the record delimiter was met. Once at END,
    // optional values keep their defaults and required ones fail, without touching the file.
    if (f->param_state == IGESR_PARAM_END)
        return optional ? 1 : HR_UNEXPECTED_VALUE;
    if (f->param_state == IGESR_PARAM_NEXT) {
        if (HR_IGESR_AtRecordDelimiter(f)) {
            f->param_state = IGESR_PARAM_END;
            return optional ? 1 : HR_UNEXPECTED_VALUE;
        }
        const int rc = HR_IGESR_ExpectDelimiter(f);
        if (rc < 0)
            return rc;
    }
    f->param_state = IGESR_PARAM_NEXT;
    return HR_SUCCESS;
}

static int AfterValue(HR_IGESRFile* f, int rc)
{
    // The optional readers answer 1 for an empty value at the record delimiter; recording it here
    // spares later calls from reading on.
    if (rc == 1)
        f->param_state = IGESR_PARAM_END;
    return rc;
}

// For a value that must be present: an empty parameter or the end of the entity is a failure,
// never a 1.
int igesr_int(HR_IGESRFile* f, int* value)
{
    const int rc = BeforeValue(f, false);
    return rc < 0 ? rc : HR_IGESR_ReadInt(f, 0, value);
}

int igesr_double(HR_IGESRFile* f, double* value)
{
    const int rc = BeforeValue(f, false);
    return rc < 0 ? rc : HR_IGESR_ReadDouble(f, 0, value);
}

int igesr_doubles(HR_IGESRFile* f, int n, double* values)
{
    for (int i = 0; i < n; i++) {
        const int rc = igesr_double(f, &values[i]);
        if (rc < 0)
            return rc;
    }
    return HR_SUCCESS;
}

// Returns 0 to go on, 1 when the entity has ended, or a failure. *value changes only if a number
// is present, so set the default before the call.
int igesr_opt_int(HR_IGESRFile* f, int* value)
{
    const int rc = BeforeValue(f, true);
    return rc != 0 ? rc : AfterValue(f, HR_IGESR_ReadInt(f, 1, value));
}

int igesr_opt_double(HR_IGESRFile* f, double* value)
{
    const int rc = BeforeValue(f, true);
    return rc != 0 ? rc : AfterValue(f, HR_IGESR_ReadDouble(f, 1, value));
}

// Stops at the first 1 or failure and passes it on; the values not reached keep what the caller
// put there. Null values are parsed and dropped.
int igesr_opt_doubles(HR_IGESRFile* f, int n, double* values)
{
    int rc = HR_SUCCESS;
    for (int i = 0; i < n && rc == 0; i++) {
        double dropped = 0.0;
        rc = igesr_opt_double(f, values ? &values[i] : &dropped);
    }
    return rc;
}

int igesr_string(HR_IGESRFile* f, int size, char* buffer, int* length)
{
    *length = 0;
    if (buffer && size > 0)
        buffer[0] = 0;
    int rc = BeforeValue(f, true);
    if (rc != 0)
        return rc;
    rc = ReadStringLength(f, size, buffer, length);
    // The string consumed the delimiter after it.
    f->param_state = rc == 1 ? IGESR_PARAM_END : IGESR_PARAM_FIRST;
    return rc;
}

// A pointer of 0 counts as bad here, so this does not suit parameters in which 0 means none.
int igesr_pointer(HR_IGESRFile* f, int* value)
{
    const int rc = igesr_int(f, value);
    if (rc < 0)
        return rc;
    return HR_IGESR_IsBadDEPointer(f, *value) ? HR_UNEXPECTED_VALUE : HR_SUCCESS;
}

// The common exit for a reader that gives up: it frees the half-built entity, so that it is not
// taken for a cached one. The result is negative whatever rc was; a 1 for an early end becomes
// HR_UNEXPECTED_VALUE.
int igesr_fail(HR_IGESDirEntry* pDE, int rc)
{
    HR_IGESR_FreeEntity(pDE);
    return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
}

int igesr_count(HR_IGESRFile* f, int minimum, long long per_item, int* n)
{
    const int rc = igesr_int(f, n);
    if (rc < 0)
        return rc;
    // The bound on int keeps sums and products of counts from overflowing.
    if (*n < minimum || *n >= INT_MAX / 64 || !igesr_count_fits(f, *n, per_item))
        return HR_UNEXPECTED_VALUE;
    return HR_SUCCESS;
}

// Puts the entity and its variable part into one zeroed block, with *extra pointing just behind
// the struct, so a single free releases both and *extra must not be freed by itself. pDE->entity
// is overwritten, so it has to be null beforehand.
HR_IGESEntity* MallocEntity(HR_IGESDirEntry* pDE, size_t extra_size, void** extra)
{
    if (extra)
        *extra = nullptr;
    const size_t extra_bytes = extra_size >= 1 ? extra_size : 0;
    HR_IGESEntity* e = nullptr;
    // Keeps the sum of the two sizes from wrapping round to a small allocation.
    if (extra_bytes <= (size_t)LONG_MAX - sizeof(HR_IGESEntity))
        e = static_cast<HR_IGESEntity*>(std::calloc(1, sizeof(HR_IGESEntity) + extra_bytes));
    if (!e) {
        HR_ERROR("MallocEntity: out of memory");
        return nullptr;
    }
    // calloc alone would leave a zero matrix on entities that have no transform.
    HR_SetIdentityXform(e->xform);
    if (extra && extra_bytes)
        *extra = reinterpret_cast<unsigned char*>(e) + sizeof(HR_IGESEntity);
    pDE->entity = e;
    return e;
}

// ---- entity access -------------------------------------------------------------------

static void ReportEntity(const HR_IGESDirEntry* pDE, int rc, const char* text)
{
    char message[256];
    std::snprintf(message, sizeof message,
                  "HR_IGESR_GetEntity:\n     type = %d  DE ptr = %d  rc = %s  %s\n", pDE->type,
                  pDE->sequence_number, HR_GetReturnCodeName(rc), text);
    HR_ReportError(hr_source, __LINE__, message);
}

// Moves to the entity's first P record and reads it.
static int SeekParameterData(HR_IGESRFile* f, const HR_IGESDirEntry* pDE)
{
    // pdata counts P records from 1. With p_start 8200 and length 82, pdata 3 gives 8364.
    // Computing in long long keeps the product from overflowing, and the test below demands that a
    // whole record fits before the end of the file.
    const long long offset =
        (long long)f->p_start + (long long)f->record_length * ((long long)pDE->pdata - 1);
    if (offset < f->p_start || offset > (long long)f->file_size - f->record_length)
        return HR_UNABLE_TO_READ;
    if (fseek(f->pFile, (long)offset, SEEK_SET) != 0)
        return HR_UNABLE_TO_SEEK;
    f->line_number = (int)(offset / f->record_length);
    // Set before the read so that HR_IGESR_ReadLine accepts a P record, whatever section was read
    // last.
    f->section = 'P';
    f->data_width = 64;
    return HR_IGESR_ReadLine(f);
}

static int ReadEntityData(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int rc = SeekParameterData(f, pDE);
    if (rc < 0)
        return rc;
    int type = 0;
    if ((rc = HR_IGESR_ReadInt(f, 0, &type)) < 0) {
        HR_ERROR("HR_IGESR_GetEntity: Failed to read P section entity type");
        return rc;
    }
    if (type != pDE->type) {
        HR_ERROR("HR_IGESR_GetEntity: P section entity type != DE entity type");
        return -1;
    }
    // The P record names the directory entry it belongs to, so a pdata pointing at another entity
    // of the same type is caught here.
    if (f->pline_de != pDE->sequence_number) {
        HR_ERROR("HR_IGESR_GetEntity: P section DE pointer != DE sequence number");
        return -2;
    }
    if (type != 0 && (rc = HR_IGESR_ExpectDelimiter(f)) != 0) {
        HR_ERROR("HR_IGESR_GetEntity: Failed to find a comma after P section entity type");
        return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
    }
    // Type 0 borrows the reader of type 100. Its cursor starts at END below, so optional
    // parameters take their defaults and nothing more is read from the file.
    const IGESR_TypeReader reader = igesr_type_reader(type == 0 ? 100 : type);
    if (!reader)
        return (type > 100 && type <= 999) ? HR_NOT_SUPPORTED : HR_ILLEGAL_INPUT;
    f->param_state = type == 0 ? IGESR_PARAM_END : IGESR_PARAM_FIRST;
    return reader(f, pDE);
}

// Returns the cached entity or reads it now. The directory entry owns the result; the caller must
// not free it. *ppEntity can be set along with HR_NOT_SUPPORTED, so the pointer and the code have
// to be looked at separately. An entry whose read left no entity is read again on the next call.
int HR_IGESR_GetEntity(HR_IGESRFile* pIGESRfile, HR_IGESDirEntry* pDE, HR_IGESEntity** ppEntity)
{
    HR_ILLEGAL_IF(!ppEntity);
    *ppEntity = nullptr;
    HR_ILLEGAL_IF(!pIGESRfile || !pDE);
    if (pDE->entity) {
        *ppEntity = pDE->entity;
        return HR_SUCCESS;
    }
    HR_ILLEGAL_IF(pDE->pdata < 1);
    HR_ILLEGAL_IF(pDE->sequence_number < 1);
    HR_IGESRFile* f = pIGESRfile;
    // Lets through 0 and 100 to 999.
    if ((pDE->type < 101 && pDE->type != 0 && pDE->type != 100) || pDE->type > 999)
        return HR_ILLEGAL_INPUT;
    // An entry met again inside its own read (the location point of a plane
    // whose transform is the plane, say) would be read a second time and
    // one of the two records lost.
    if (f->depth >= kMaxEntityDepth || pDE->reading)
        return HR_UNEXPECTED_VALUE;
    f->depth++;
    pDE->reading = 1;
    const int rc = ReadEntityData(f, pDE);
    HR_IGESEntity* e = pDE->entity;
    if (rc == HR_NOT_SUPPORTED && e)
        ReportEntity(pDE, rc, "Read entity but return code = HR_NOT_SUPPORTED.");
    else if (rc < 0 && rc != HR_NOT_SUPPORTED)
        ReportEntity(pDE, rc, "Failed to read entity.");
    else if (rc == 0 && !e)
        ReportEntity(pDE, rc, "Failed to read entity but return code = HR_SUCCESS.");
    // Runs after the entity's own parameters are done, because the nested call seeks and
    // overwrites f->line and the cursor. The nested call has already resolved the transform of pT,
    // so a chain is combined link by link. If pT cannot be read, the entity keeps the matrix it
    // has and rc is unaffected.
    if (e && pDE->transform > 0) {
        HR_IGESDirEntry* pT = nullptr;
        HR_IGESEntity* t = nullptr;
        if (!HR_IGESR_IsBadDEPointer(f, pDE->transform) &&
            HR_IGESR_GetDE(f, pDE->transform, &pT) == 0 && HR_IGESR_GetEntity(f, pT, &t) == 0 &&
            t) {
            if (pT->type == 124)
                HR_MultiplyXform(t->xform, t->e124.matrix, e->xform);
            else
                std::memcpy(e->xform, t->xform, sizeof(HR_Xform));
        }
    }
    // Cleared only after the transform step, so that a chain of matrices leading back to this
    // entry is stopped as well.
    pDE->reading = 0;
    f->depth--;
    *ppEntity = pDE->entity;
    return rc;
}

// ---- report texts --------------------------------------------------------------------

// "unit" or "units" after a value.
static const char* UnitWord(bool singular)
{
    return singular ? "unit" : "units";
}

static void DateText(const int32_t* d, char* out)
{
    out[0] = 0;
    // A year below 1 marks a date that was not in the file and gives an empty text.
    if (d[0] >= 1)
        HR_GetDateString(d[0], d[1], d[2], d[3], d[4], d[5], out);
}

int HR_IGESR_ReportGlobalSection(const HR_IGESRFile* f, void* user,
                                 HR_IGESReportCallback callback)
{
    static const char* const kVersions[12] = {
        "None", "1.0", "ANSI Y14.26M - 1981", "2.0", "3.0", "ASME/ANSI Y14.26M - 1987",
        "4.0",  "ASME Y14.26M - 1989", "5.0", "5.1", "5.2", "Unknown"};
    static const char* const kStandards[9] = {"None", "ISO", "AFNOR", "ANSI", "BSI",
                                              "CSA",  "DIN", "JIS",   "Unknown"};
    if (!f || !callback)
        return HR_SUCCESS;
    char line[1400], date[64];
    // Every formatted line goes through the one buffer line, which the next call overwrites. A
    // callback that wants to keep the text must copy it.
    auto say = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof line, format, args...);
        callback(user, line);
    };
    callback(user, "Software that created the model and wrote this IGES file.");
    say("  Modeler:                %s", f->system_id);
    DateText(f->modified_date, date);
    say("  Model Last Modified On: %s", date);
    DateText(f->creation_date, date);
    say("  File Created On:        %s", date);
    say("  IGES Preprocessor:      %s", f->preprocessor_version);
    // Clamps the number to the table: 6 prints "4.0", and anything from 11 up prints "Unknown".
    const int version = f->iges_version < 0 ? 0 : f->iges_version > 11 ? 11 : f->iges_version;
    say("  IGES Specification:     %s", kVersions[version]);
    say("  Parameter delimeter = \"%c\" and record delimeter = \"%c\".", f->parameter_delimiter,
        f->record_delimiter);
    callback(user, "Names.");
    say("  Current File Name:      %s", f->file_name);
    say("  Sender's File Name:     %s", f->sender_file_name);
    say("  Sender's Model Name:    %s", f->sender_product_id);
    say("  Receiver's Model Name:  %s", f->receiver_product_id);
    say("  Author:                 %s", f->author);
    say("  Author's Organization   %s", f->organisation);
    callback(user, "Numeric precision of computer that created this file.");
    say("  Integers have %d bits.", (int)f->integer_bits);
    say("  Float Precision:  %d significant figures with exponents from %d to %d.",
        (int)f->single_digits, -(int)f->single_max_exponent, (int)f->single_max_exponent);
    say("  Double Precision: %d significant figures with exponents from %d to %d.",
        (int)f->double_digits, -(int)f->double_max_exponent, (int)f->double_max_exponent);
    callback(user, "Model scale, tolerance and size.");
    char unit[16] = "", units[16] = "";
    HR_GetUnitName(0, 1, f->unit_flag, unit);
    HR_GetUnitName(0, 0, f->unit_flag, units);
    say("  1 real world %s = %g model space %s.", unit, f->model_scale,
        UnitWord(std::fabs(f->model_scale) == 1.0));
    say("  Minimum discernable distance = %g model space %s.", f->min_resolution,
        UnitWord(std::fabs(f->min_resolution) == 1.0));
    say("  Approximate maximum coordinate = %g model space %s.", f->max_coordinate,
        UnitWord(f->max_coordinate == 1.0));
    callback(user, "Drafting standard and line weights.");
    // The same clamping for the drafting standard, whose last entry is 8.
    const int standard =
        f->drafting_standard < 0 ? 0 : f->drafting_standard > 8 ? 8 : f->drafting_standard;
    say("  Drafting standard: %s", kStandards[standard]);
    const char* width_unit = f->max_line_width == 1.0 ? unit : units;
    if (f->line_weight_count == 1)
        say("  There is one line weight and it is %g %s thick.", f->max_line_width, width_unit);
    else
        say("  There are %d line weights.  The heaviest line is %g %s thick.",
            (int)f->line_weight_count, f->max_line_width, width_unit);
    return HR_SUCCESS;
}

int HR_IGESR_ReportStartSection(const HR_IGESRFile* f, void* user,
                                HR_IGESReportCallback callback)
{
    if (!f || !callback)
        return HR_SUCCESS;
    // Ends at the first unused slot, which SetGlobalDefaults left zeroed. A blank record is stored
    // as spaces and so does not end the loop.
    for (int i = 0; i < 32 && f->start_lines[i][0]; i++) {
        char line[74];
        std::snprintf(line, sizeof line, "%.72s", f->start_lines[i]);
        callback(user, line);
    }
    return HR_SUCCESS;
}

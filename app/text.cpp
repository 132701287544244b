// text.cpp: the small text routines under command input: words, number and
// point parsing, option matching and prompt building.
#include "app/app.h"

#include <cctype>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Option lists separate their words by blanks or commas.
static int IsOptionSeparator(int c)
{
    return c == ',' || IsBlank(c);
}

// Cuts the text in place at its first newline. The result is the address of the terminating zero
// whether or not a newline was found, so subtracting text from it gives the remaining length.
char* TrimAtNewline(char* text)
{
    char* p = strchr(text, '\n');
    if (!p) return text + strlen(text);
    *p = 0;
    return p;
}

int IsBlank(int c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

const char* SkipBlanks(const char* text)
{
    while (*text && IsBlank((unsigned char)*text)) text++;
    return text;
}

int CountWords(const char* text)
{
    int n = 0;
    for (;;) {
        // Skipping blanks before the end test keeps trailing blanks from counting as a word: "a b
        // " gives 2.
        text = SkipBlanks(text);
        if (!*text) return n;
        n++;
        while (*text && !IsBlank((unsigned char)*text)) text++;
    }
}

// Counts words from 0 and gives null when there are too few. The result points into text and is
// not terminated at the word's end, so callers stop at the next blank themselves.
const char* FindWord(const char* text, int n)
{
    for (int i = 0;; i++) {
        text = SkipBlanks(text);
        if (!*text) return nullptr;
        if (i == n) return text;
        while (*text && !IsBlank((unsigned char)*text)) text++;
    }
}

// dest needs room for the whole word and its zero, and stays untouched when word n does not exist.
int CopyWord(char* dest, const char* text, int n)
{
    const char* w = FindWord(text, n);
    if (!w) return 0;
    while (*w && !IsBlank((unsigned char)*w)) *dest++ = *w++;
    *dest = 0;
    return 1;
}

// Returns the address of the terminating zero in dest, not its start. Blank text leaves an empty
// string.
char* CopyFirstWord(char* dest, const char* text)
{
    text = SkipBlanks(text);
    while (*text && !IsBlank((unsigned char)*text)) *dest++ = *text++;
    *dest = 0;
    return dest;
}

// Returns 0 for a match, as strcmp does, ignoring case. Only blanks separate words here, so a
// comma in options is part of its word, unlike in MatchOption.
int CompareOptionWord(const char* word, const char* options, int n)
{
    const char* w = FindWord(options, n);
    size_t len = 0;
    if (w)
        while (w[len] && !IsBlank((unsigned char)w[len])) len++;
    // Without the length test, "lines" would match the option "line", since only len bytes are
    // compared below.
    if (strlen(word) != len) return 1;
    return strncasecmp(word, w ? w : "", len) != 0;
}

static int CountByte(const char* text, char c)
{
    int n = 0;
    for (; *text; text++) n += *text == c;
    return n;
}

int CountCommas(const char* text)
{
    return CountByte(text, ',');
}

int CountLessThanSigns(const char* text)
{
    return CountByte(text, '<');
}

int ParseDouble(const char* text, double* value)
{
    if (!text) return 0;
    text = SkipBlanks(text);
    if (!*text) return 0;
    // The C library also reads "nan", "inf" and overflowing exponents; such
    // a value would put unusable coordinates into the model, so it is no
    // number here.
    double v;
    // Text after the number is ignored: "2.5mm" reads as 2.5.
    if (sscanf(text, "%lf", &v) != 1 || !std::isfinite(v)) return 0;
    *value = v;
    return 1;
}

int ParseInt(const char* text, int* value)
{
    if (!text) return 0;
    // Like "%d", but a number beyond the int range is clamped to it rather
    // than left undefined.
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text) return 0;
    // These tests matter where long is wider than int; where both have the same size, strtol has
    // already clamped.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *value = (int)v;
    return 1;
}

int ParseHex(const char* text, int* value)
{
    if (!text) return 0;
    unsigned v;
    // Read as unsigned so that all 32 bits fit: "ffffffff" becomes -1.
    if (sscanf(text, "%x", &v) != 1) return 0;
    *value = (int)v;
    return 1;
}

// Splits text at each separator into parts of at most part_size - 1 bytes;
// false when a part would not fit.
static bool SplitAt(const char* text, char sep, char parts[][100], int n)
{
    // Missing separators give empty parts and text beyond part n is dropped, so callers check the
    // separator count first.
    for (int i = 0; i < n; i++) {
        const char* end = strchr(text, sep);
        size_t len = end ? (size_t)(end - text) : strlen(text);
        if (len >= 100) return false;
        memcpy(parts[i], text, len);
        parts[i][len] = 0;
        text = end ? end + 1 : text + len;
    }
    return true;
}

int ParsePoint2(const char* text, double* p)
{
    if (!text || CountCommas(text) != 1 || strlen(text) >= 100) return 0;
    char parts[2][100];
    if (!SplitAt(text, ',', parts, 2)) return 0;
    double x, y;
    // An empty part fails here, so "3," is no point, and p is written only once both numbers are
    // good.
    if (!ParseDouble(parts[0], &x) || !ParseDouble(parts[1], &y)) return 0;
    p[0] = x;
    p[1] = y;
    return 1;
}

int ParsePoint3(const char* text, double* p)
{
    if (!text || CountCommas(text) != 2) return 0;
    // A token is at most TOKEN_SIZE bytes, so every part fits the scratch.
    char scratch[2500];
    double v[3];
    for (int i = 0; i < 3; i++) {
        const char* end = strchr(text, ',');
        size_t len = end ? (size_t)(end - text) : strlen(text);
        if (len >= sizeof scratch) return 0;
        memcpy(scratch, text, len);
        scratch[len] = 0;
        if (!ParseDouble(scratch, &v[i])) return 0;
        text = end ? end + 1 : text + len;
    }
    memcpy(p, v, sizeof v);
    return 1;
}

// The distance is typed first although angle is the first output: "5<30" gives distance 5 and
// angle 30.
int ParsePolar(const char* text, double* angle, double* distance)
{
    if (!text || CountLessThanSigns(text) != 1 || strlen(text) >= 100) return 0;
    char parts[2][100];
    if (!SplitAt(text, '<', parts, 2)) return 0;
    double d, a;
    if (!ParseDouble(parts[0], &d) || !ParseDouble(parts[1], &a)) return 0;
    *distance = d;
    *angle = a;
    return 1;
}

int ParseFourInts(const char* text, int* v)
{
    if (!text || CountCommas(text) != 3 || strlen(text) >= 100) return 0;
    char parts[4][100];
    if (!SplitAt(text, ',', parts, 4)) return 0;
    int r[4];
    for (int i = 0; i < 4; i++)
        if (!ParseInt(parts[i], &r[i])) return 0;
    // Copied only after all four parse, so a failure leaves v as it was.
    memcpy(v, r, sizeof r);
    return 1;
}

int MatchOption(const char* typed, const char* options)
{
    size_t tlen = strlen(typed);
    int index = 0, prefix_count = 0, prefix_index = -1;
    const char* p = options;
    for (;;) {
        while (*p && IsOptionSeparator((unsigned char)*p)) p++;
        if (!*p) break;
        const char* w = p;
        while (*p && !IsOptionSeparator((unsigned char)*p)) p++;
        size_t wlen = (size_t)(p - w);
        // A full match wins at once, even after a longer option matched as a prefix: "line"
        // against "Linetype Line" returns 1.
        if (wlen == tlen && strncasecmp(w, typed, tlen) == 0) return index;
        if (tlen <= wlen && strncasecmp(w, typed, tlen) == 0) {
            prefix_count++;
            prefix_index = index;
        }
        index++;
    }
    // An empty typed string is a prefix of every option, so it is ambiguous unless there is just
    // one.
    if (prefix_count > 1) {
        ConsolePrint("Ambiguous input - please uniquely identify an option.\n");
        return -1;
    }
    return prefix_count == 1 ? prefix_index : -1;
}

char* BuildPrompt(const char* prompt, const char* options)
{
    size_t plen = prompt ? strlen(prompt) : 0;
    size_t olen = options ? strlen(options) : 0;
    // The 50 spare bytes cover the brackets, blanks, colon and final zero, 6 bytes in all.
    char* text = (char*)malloc(plen + olen + 50);
    if (!text) return nullptr;
    strcpy(text, prompt ? prompt : "");
    if (olen) {
        strcat(text, " (");
        strcat(text, options);
        strcat(text, ")");
    }
    strcat(text, ": ");
    return text;
}

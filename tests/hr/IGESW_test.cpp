// Tests of the IGES writer: records and sections, parameter texts, the 126
// and 128 entities and the colours; files written here are read back with
// the project's IGES reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "src/hr/hr.h"
#include "tests/hr/hr_capture.h"

namespace IGESW_test {

namespace {

// A writer context on two anonymous files, with a fixed model date.
struct Writer {
    // Value-initialised, so each field the constructor does not set starts as zero, among them
    // hour, minute and second: the model date comes out with the time 000000.
    HR_IGESWFile f = {};
    Writer(int eol = 3)
    {
        // pFile receives the finished file, while pTempFile holds the P records until HR_IGESW_End
        // moves them behind the D section. Files from tmpfile() vanish when they are closed.
        f.pFile = std::tmpfile();
        f.pTempFile = std::tmpfile();
        f.end_of_line = eol;
        std::strcpy(f.file_name, "part.igs");
        std::strcpy(f.system_id, "Zelkora test");
        std::strcpy(f.author, "Not specified");
        std::strcpy(f.organisation, "Not specified");
        f.year = 1996;
        f.month = 12;
        f.date = 4;
        // Unit system 10 appears in the G section as "10,2HCM", the flag followed by the unit
        // name.
        f.unit_system = 10;
        f.scale = 1.0;
        f.tolerance = 1e-6;
    }
    ~Writer()
    {
        std::fclose(f.pFile);
        std::fclose(f.pTempFile);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The whole output file.
    std::string Text()
    {
        // C requires a flush or a reposition between writing and reading one stream. Reading
        // leaves the position at the end of the file, so whoever reads it next must rewind it
        // again.
        std::fflush(f.pFile);
        std::rewind(f.pFile);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f.pFile)) > 0)
            s.append(buf, n);
        return s;
    }
};

// The records of an LF file, without line ends.
std::vector<std::string> Records(const std::string& text)
{
    std::vector<std::string> v;
    size_t at = 0;
    // A last piece without a '\n' is dropped, so a record counts only once its line end is
    // written. Output with '\r' alone gives no records here.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        v.push_back(text.substr(at, end - at));
    return v;
}

// The P data of the entity whose P records carry DE pointer de.
std::string PData(const std::vector<std::string>& records, int de)
{
    std::string s;
    char tag[8];
    // The DE pointer fills seven columns with leading zeros, at offsets 65 to 71 of the record; DE
    // 1 is searched for as "0000001". The 'P' follows at offset 72.
    std::snprintf(tag, sizeof tag, "%07d", de);
    for (const std::string& r : records)
        if (r.size() == 80 && r[72] == 'P' && r.compare(65, 7, tag) == 0) {
            std::string data = r.substr(0, 64);
            // Strips the blanks that pad the 64 data columns. On a blank record find_last_not_of
            // gives npos, and npos + 1 is 0, so the whole text goes. Joining the trimmed pieces
            // restores the parameter list, as the lists here hold numbers and no text with blanks
            // of its own.
            data.erase(data.find_last_not_of(' ') + 1);
            s += data;
        }
    return s;
}

// The argument 1 asks for a decimal point even in a whole mantissa, so 1e20 gives "1.0D+20" and
// not "1D+20".
std::string Format(double x)
{
    char s[32];
    HR_IGESW_FormatDouble(x, 1, s);
    return s;
}

HR_IGESDirEntry GeometryDE()
{
    // All fields zero: a test sets just the directory fields it wants to see in the output.
    HR_IGESDirEntry de = {};
    return de;
}

}  // namespace

TEST(IGESW, RealsAsIGESText)
{
    // A value that needs no exponent gets "D0" appended, others carry a sign and at least two
    // exponent digits. Negative zero loses its sign, and 1/3 stops at 16 digits.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {100.0, "100.0D0"},   {1e20, "1.0D+20"}, {0.5, "0.5D0"},
        {1e-7, "1.0D-07"},    {1.0 / 3.0, "0.3333333333333333D0"},
        {-0.0, "0.0D0"},      {-2.5e-300, "-2.5D-300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.x), c.text) << c.x;
    char s[32];
    HR_IGESW_FormatDouble(1e-5, 0, s);  // the patched G 20: no point inserted
    EXPECT_STREQ(s, "1D-05");

    HrCapture capture;
    Writer w;
    // HR_IGESW_Begin is not called here, so the width of the data columns has to be set by hand
    // before a Put function is used.
    w.f.data_width = 72;
    EXPECT_EQ(HR_IGESW_PutDouble(std::nan(""), &w.f), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_IGESW_PutDouble(INFINITY, &w.f), HR_ILLEGAL_INPUT);
    // The refused values must leave the line buffer untouched; a half-written "nan" or "inf" would
    // end up in a record.
    EXPECT_EQ(w.f.line_length, 0);
}

TEST(IGESW, DatesAreRepairedAndCounted)
{
    // A field out of range is replaced by its lowest legal value and counted once. February 31
    // becomes February 1 with one repair; in the 1500 row all six fields are bad, which gives year
    // 60, month 01, day 01 and time 000000. The year 96 is taken as it is and counts as no repair.
    const struct {
        int y, mo, d, h, mi, s;
        const char* text;
        int repairs;
    } cases[] = {
        {1996, 2, 31, 0, 0, 0, "960201.000000", 1},
        {1996, 12, 5, 14, 30, 22, "961205.143022", 0},
        {2026, 2, 29, 23, 59, 59, "260229.235959", 0},
        {1500, 13, 0, 24, 60, -1, "600101.000000", 6},
        {96, 6, 31, 12, 0, 0, "960601.120000", 1},
    };
    for (const auto& c : cases) {
        char s[16];
        EXPECT_EQ(HR_IGESW_FormatDate(c.y, c.mo, c.d, c.h, c.mi, c.s, s), c.repairs) << c.text;
        EXPECT_STREQ(s, c.text);
    }
    Writer w;
    w.f.data_width = 72;
    w.f.section = 'G';
    w.f.pStream = w.f.pFile;
    // PutDate passes on the repair count, so a positive result is no failure here. The text still
    // waits in f.line because nothing has flushed it; 13 is the length of "960201.000000".
    EXPECT_EQ(HR_IGESW_PutDate(1996, 2, 31, 0, 0, 0, &w.f), 1);
    EXPECT_STREQ(w.f.line, "13H960201.000000");
}

TEST(IGESW, FileOfNoEntitiesHasStartGlobalAndTerminate)
{
    Writer w;
    ASSERT_EQ(HR_IGESW_Begin(&w.f), 0);
    ASSERT_EQ(HR_IGESW_End(&w.f), 0);
    const std::vector<std::string> r = Records(w.Text());
    // 8 S, 12 G and 1 T record. The later indices rest on this: r[8] is the first G record, r[20]
    // the T record.
    ASSERT_EQ(r.size(), 8u + 12u + 1u);
    for (size_t i = 0; i < r.size(); i++) {
        // An ASSERT, because the next line reads offset 72 and a short record would be indexed
        // past its end.
        ASSERT_EQ(r[i].size(), 80u) << i;
        EXPECT_EQ(r[i][72], i < 8 ? 'S' : i < 20 ? 'G' : 'T') << i;
    }
    EXPECT_EQ(r[0].substr(0, 34), "This file was created with Zelko. ");
    EXPECT_EQ(r[0].substr(72), "S      1");
    for (int i = 1; i < 8; i++)
        EXPECT_EQ(r[(size_t)i].substr(0, 2), "  ") << i;
    EXPECT_EQ(r[4].substr(0, 10), "  Voice:  ");
    EXPECT_EQ(r[7].substr(0, 10), "  Web:    ");
    // The two delimiters come first as one-character texts: "1H," and "1H;", each followed by the
    // separating comma. The next comma closes an empty third parameter, and 8H counts the letters
    // of "part.igs".
    EXPECT_EQ(r[8].substr(0, 36), "1H,,1H;,,8Hpart.igs,                ");
    EXPECT_EQ(r[9].substr(0, 16), "12HZelkora test,");
    EXPECT_EQ(r[10].substr(0, 51), "47HHollin Reach IGES Preprocessor 0003 Dec  5 1996,");
    EXPECT_EQ(r[11].substr(0, 16), "32,38,6,308,15, ");
    EXPECT_EQ(r[12].substr(0, 2), ", ");  // empty receiver id
    EXPECT_EQ(r[13].substr(0, 22), "1.0D0,10,2HCM,1,0.0254");
    // G 20: 10 x tolerance, on a line of its own.
    char g20[32];
    // The expected text is made by the formatter rather than typed in, since 10 * 1e-6 in doubles
    // need not be the double nearest to 1e-5, and 16 digits may show the difference.
    HR_IGESW_FormatDouble(10 * 1e-6, 0, g20);
    EXPECT_EQ(r[15].substr(0, std::strlen(g20) + 2), std::string(g20) + ", ");
    EXPECT_EQ(r[18].substr(0, 6), "10,0, ");
    // The date set in Writer, with the zero time of its unset fields. The ';' ends the parameters
    // of the G section.
    EXPECT_EQ(r[19].substr(0, 17), "13H961204.000000;");
    // Four counts of one letter and seven digits take 32 columns, 40 blanks follow, and the
    // section letter lands at offset 72. D and P are zero as no entity was written.
    EXPECT_EQ(r[20], "S0000008G0000012D0000000P0000000" + std::string(40, ' ') + "T      1");

    // The project's reader wants a D record after the G section.
    HrCapture capture;
    // The reader borrows the stream of the Writer, whose destructor closes it; the reader is ended
    // before that happens.
    HR_IGESRFile rf = {};
    rf.pFile = w.f.pFile;
    std::rewind(rf.pFile);
    EXPECT_EQ(HR_IGESR_Begin(&rf), HR_UNEXPECTED_VALUE);
    HR_IGESR_End(&rf);
}

TEST(IGESW, LineEndsAndEmptyAuthor)
{
    // 1 gives CR LF and 2 gives CR alone. The values 0 and 7 fall back to LF, which is also what
    // the default of Writer produces.
    const struct {
        int eol;
        const char* end;
    } cases[] = {{1, "\r\n"}, {2, "\r"}, {0, "\n"}, {7, "\n"}};
    for (const auto& c : cases) {
        Writer w(c.eol);
        w.f.author[0] = 0;
        ASSERT_EQ(HR_IGESW_Begin(&w.f), 0);
        ASSERT_EQ(HR_IGESW_End(&w.f), 0);
        const std::string text = w.Text();
        const size_t size = 80 + std::strlen(c.end);
        // The test works on byte offsets instead of Records(), which could not split the CR case.
        // Record i starts at i * size and its line end at i * size + 80.
        ASSERT_EQ(text.size(), 21 * size) << c.eol;
        for (size_t i = 0; i < 21; i++)
            EXPECT_EQ(text.substr(i * size + 80, size - 80), c.end) << c.eol << " " << i;
        // G 21 empty: the line after the maximum coordinate starts with ','.
        EXPECT_EQ(text.substr(16 * size, 2), ", ") << c.eol;
    }
}

TEST(IGESW, TerminateRecordCountsTheSections)
{
    // A context in the P section of a file with 8 S, 4 G and 10 D records
    // and 20 P records waiting in the temporary file.
    Writer w;
    // The fields that HR_IGESW_Begin would fill are set by hand, so pFile itself starts empty and
    // later holds just what HR_IGESW_End puts there.
    w.f.pStream = w.f.pTempFile;
    w.f.section = 'P';
    w.f.data_width = 64;
    w.f.S_count = 8;
    w.f.G_count = 4;
    // Marks the maximum coordinate as already written: pFile has no G section here whose text
    // could be filled in.
    w.f.max_coordinate_written = 1;
    w.f.max_coordinate_offset = 0;
    w.f.parameter_delimiter = ',';
    for (int i = 0; i < 20; i++) {
        // The text has 10 characters and the flush closes the record at once, so each pass gives
        // one P record, padded to 64 data columns.
        ASSERT_EQ(HR_IGESW_PutText("110,0.0D0;", &w.f), 0);
        ASSERT_EQ(HR_IGESW_FlushLine(&w.f), 0);
    }
    // Set after the P records are out. They carry DE pointer 0000001, that of a first entity, and
    // were written while D_count was still 0.
    w.f.D_count = 10;
    ASSERT_EQ(HR_IGESW_End(&w.f), 0);
    const std::vector<std::string> r = Records(w.Text());
    // 20 P records and the T record. No S, G or D record was written, so the counts in the T
    // record must come from the context and not from the contents of the file.
    ASSERT_EQ(r.size(), 21u);
    EXPECT_EQ(r[0].substr(72), "P      1");
    EXPECT_EQ(r[19].substr(64, 16), " 0000001P     20");
    EXPECT_EQ(r[20], "S0000008G0000004D0000010P0000020" + std::string(40, ' ') + "T      1");
}

TEST(IGESW, HollerithWrapsAndStopsAtControlCharacters)
{
    Writer w;
    w.f.pStream = w.f.pFile;
    w.f.section = 'G';
    w.f.data_width = 72;
    // Only 2 columns left: not even "5H" and one character fit.
    ASSERT_EQ(HR_IGESW_PutText(std::string(70, 'x').c_str(), &w.f), 0);
    // The text ends before the tab, so its count is 5. The prefix is never parted from the first
    // character: "5Ha" needs 3 columns and 2 are left, so the line of x is written out first and
    // line_count becomes 1.
    ASSERT_EQ(HR_IGESW_PutHollerith("abcde\tfg", &w.f), 0);
    EXPECT_EQ(w.f.line_count, 1);
    EXPECT_STREQ(w.f.line, "5Habcde");
    // 4 columns left: the prefix and two characters fit, the text continues on the next record.
    HR_IGESW_FlushLine(&w.f);
    ASSERT_EQ(HR_IGESW_PutText(std::string(68, 'x').c_str(), &w.f), 0);
    // 68 of 72 columns are taken. "6Hab" fills the last four, that record is written, and "cdef"
    // starts the next one without a new prefix: the count 6 covers both parts.
    ASSERT_EQ(HR_IGESW_PutHollerith("abcdef", &w.f), 0);
    EXPECT_STREQ(w.f.line, "cdef");
    ASSERT_EQ(HR_IGESW_PutHollerith("\x01xyz", &w.f), 0);  // empty: nothing
    EXPECT_STREQ(w.f.line, "cdef");
    HR_IGESW_FlushLine(&w.f);
    const std::vector<std::string> r = Records(w.Text());
    // The records are the 70 x, "5Habcde", the 68 x with "6Hab", and "cdef". The empty text added
    // none.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].substr(0, 8), "5Habcde ");
    EXPECT_EQ(r[2].substr(68, 4), "6Hab");
    EXPECT_EQ(r[3].substr(0, 5), "cdef ");
}

TEST(IGESW, OverlongSectionFailsTheFile)
{
    HrCapture capture;
    Writer w;
    ASSERT_EQ(HR_IGESW_Begin(&w.f), 0);
    // The sequence number of a record has seven columns, and 9999999 is the largest that fits.
    // PutText still succeeds because it just fills the buffer; the flush needs number 10000000 and
    // fails, and End must then report a failure too.
    w.f.line_count = 9999999;
    EXPECT_EQ(HR_IGESW_PutText("110;", &w.f), 0);
    EXPECT_EQ(HR_IGESW_FlushLine(&w.f), -1);
    EXPECT_NE(HR_IGESW_End(&w.f), 0);
}

TEST(IGESW, BeginChecksItsContext)
{
    HrCapture capture;
    EXPECT_EQ(HR_IGESW_Begin(nullptr), HR_ILLEGAL_INPUT);
    // Each row spoils one field of an otherwise good context, so the single expected message names
    // the check that caught it. The limits on the far side of each failing value show in the
    // texts, such as 1960 for the year.
    const struct {
        void (*spoil)(HR_IGESWFile*);
        const char* message;
    } cases[] = {
        {[](HR_IGESWFile* f) { f->month = 13; }, "ILLEGAL INPUT: (pIGESfile->month <= 12) failed"},
        {[](HR_IGESWFile* f) { f->year = 1959; }, "ILLEGAL INPUT: (pIGESfile->year >= 1960) failed"},
        {[](HR_IGESWFile* f) { f->second = 60; }, "ILLEGAL INPUT: (pIGESfile->second <= 59) failed"},
        {[](HR_IGESWFile* f) { f->scale = 0.0; }, "ILLEGAL INPUT: (pIGESfile->scale > 0.0) failed"},
        {[](HR_IGESWFile* f) { f->unit_system = 12; },
         "ILLEGAL INPUT: (pIGESfile->unit_system <= HR_MICROINCHES) failed"},
        {[](HR_IGESWFile* f) { f->tolerance = -1.0; },
         "ILLEGAL INPUT: (pIGESfile->tolerance > 0.0) failed"},
    };
    for (const auto& c : cases) {
        Writer w;
        c.spoil(&w.f);
        // The list still holds the errors of the null call and of earlier rows; without clearing
        // it the count of one below would fail.
        HrCapture::Errors().clear();
        EXPECT_EQ(HR_IGESW_Begin(&w.f), HR_ILLEGAL_INPUT);
        ASSERT_EQ(HrCapture::Errors().size(), 1u);
        EXPECT_EQ(HrCapture::Errors()[0].message, c.message);
        EXPECT_EQ(HrCapture::Errors()[0].source, "IGESW");
        // The checks come before any output, so a refused context leaves the file empty.
        EXPECT_EQ(w.Text(), "");
    }
}

namespace {

// A file with the given entities written by `body`, read back by the
// project's reader.
struct RoundTrip {
    // Owns the stream that rf reads. The destructor body runs before the members are destroyed, so
    // HR_IGESR_End finds the stream still open.
    Writer w;
    HR_IGESRFile rf = {};
    std::vector<std::string> records;
    template <class Body>
    explicit RoundTrip(Body body)
    {
        // EXPECT rather than ASSERT: a fatal assertion returns from its function with an
        // expression, which a constructor does not allow.
        EXPECT_EQ(HR_IGESW_Begin(&w.f), 0);
        body(&w.f);
        EXPECT_EQ(HR_IGESW_End(&w.f), 0);
        // Text() leaves the stream at its end, so it must be rewound before the reader begins.
        records = Records(w.Text());
        rf.pFile = w.f.pFile;
        std::rewind(rf.pFile);
        EXPECT_EQ(HR_IGESR_Begin(&rf), 0);
    }
    ~RoundTrip() { HR_IGESR_End(&rf); }
    HR_IGESEntity* Entity(int de)
    {
        // Takes the DE number returned by the Write functions. An entity has two directory
        // records, hence the numbers 1, 3, 5. A negative result from either reader call gives
        // nullptr, which the tests check before use.
        HR_IGESDirEntry* pDE = nullptr;
        HR_IGESEntity* e = nullptr;
        if (HR_IGESR_GetDE(&rf, de, &pDE) < 0 || HR_IGESR_GetEntity(&rf, pDE, &e) < 0)
            return nullptr;
        return e;
    }
};

}  // namespace

TEST(IGESW, CubicCurveParametersAndReadBack)
{
    double cv[] = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0};
    // Knot vectors here have order + cv_count - 2 entries, so 6 for order 4 and 4 vertices. IGES
    // wants 8, and the writer repeats the first and the last knot: the 126 text below has four
    // zeros and four ones.
    double knot[] = {0, 0, 0, 1, 1, 1};
    HR_Nurb c = {3, 0, 4, 4, cv, knot};
    // Each flag starts at the opposite of the expected answer, so an output that is never set
    // fails the test.
    int planar = 0, closed = 1, linear = 1;
    double maxc = 0, N[3];
    ASSERT_EQ(HR_IGESW_GetCurveProperties(&c, 1e-6, &linear, &planar, &closed, nullptr, &maxc, N),
              0);
    EXPECT_EQ(linear, 0);
    EXPECT_EQ(planar, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(maxc, 4.0);
    EXPECT_EQ(N[2], 1.0);
    int de = 0;
    // The body runs inside the constructor, so de is set by the time it is checked below.
    RoundTrip t([&](HR_IGESWFile* f) {
        HR_IGESDirEntry e = GeometryDE();
        e.colour = 2;
        e.level = 3;
        std::strcpy(e.label, "Layer01x");
        de = HR_IGESW_WriteCurve(&c, 0, 0, planar, closed, 0, maxc, N, &e, f);
    });
    ASSERT_EQ(de, 1);
    // After 126 come the upper vertex index 3, the degree 3, and the flags planar, closed,
    // polynomial and periodic. Then follow 8 knots, 4 weights of 1, 4 points, the domain 0 to 1
    // and the normal (0, 0, 1).
    EXPECT_EQ(PData(t.records, 1),
              "126,3,3,1,0,1,0,0.0D0,0.0D0,0.0D0,0.0D0,1.0D0,1.0D0,1.0D0,1.0D0,"
              "1.0D0,1.0D0,1.0D0,1.0D0,0.0D0,0.0D0,0.0D0,1.0D0,2.0D0,0.0D0,3.0D0,"
              "2.0D0,0.0D0,4.0D0,0.0D0,0.0D0,0.0D0,1.0D0,0.0D0,0.0D0,1.0D0;");
    // The directory: label, colour, level.
    const std::string d1 = t.records[20], d2 = t.records[21];
    EXPECT_EQ(d1, "     126       1       0       0       3       0       0       000000000D      1");
    EXPECT_EQ(d2, "     126       0       2       4       0       0       0Layer01x       0D      2");
    EXPECT_EQ(t.rf.max_coordinate, 4.0);  // G 20 patched in place
    HR_IGESEntity* e = t.Entity(1);
    ASSERT_NE(e, nullptr);
    const HR_Nurb* r = e->curve.nurb;
    ASSERT_EQ(r->cv_count, 4);
    ASSERT_EQ(r->order, 4);
    // Read-back vertices are spaced by dim plus one for a weight. With weights of 1 the
    // homogeneous coordinates equal the Euclidean ones, so the comparison holds in either form.
    const int stride = r->dim + r->is_rat;
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(r->cv[i * stride + k], cv[i * 3 + k]) << i;
}

TEST(IGESW, ReversedAndRationalCurves)
{
    // Order 3, knots 0 0 1 1, written reversed.
    double cv[] = {0, 0, 1, 1, 2, 0};
    double knot[] = {0, 0, 1, 1};
    HR_Nurb c = {2, 0, 3, 3, cv, knot};
    // Weights all 2: a polynomial curve with Euclidean points.
    double rcv[] = {0, 0, 10, 2, 2, 4, 10, 2, 4, 0, 10, 2};
    // Vertices are homogeneous: (2, 4, 10, 2) stands for the point (1, 2, 5). As the weights are
    // equal, the writer can divide them out and set the polynomial flag.
    HR_Nurb r = {3, 1, 3, 3, rcv, knot};
    // Weights 1, 2, 1: rational.
    double qcv[] = {0, 0, 0, 1, 2, 2, 0, 2, 2, 0, 0, 1};
    HR_Nurb q = {3, 1, 3, 3, qcv, knot};
    const double N[3] = {0, 0, 1};
    RoundTrip t([&](HR_IGESWFile* f) {
        HR_IGESDirEntry e = GeometryDE();
        // Reversing negates the knots and turns their order, so the domain 0 to 1 becomes -1 to 0
        // and the points run from (2, 0) to (0, 0). The 2-D points get z = 0, and the normal is
        // written as given.
        EXPECT_EQ(HR_IGESW_WriteCurve(&c, 1, 0, 1, 0, 0, 2.0, N, &e, f), 1);
        // A fresh entry for each curve, so that no directory field carries over from the one
        // before.
        e = GeometryDE();
        EXPECT_EQ(HR_IGESW_WriteCurve(&r, 0, 1, 1, 0, 0, 5.0, N, &e, f), 3);
        e = GeometryDE();
        EXPECT_EQ(HR_IGESW_WriteCurve(&q, 0, 0, 1, 0, 0, 1.0, N, &e, f), 5);
    });
    EXPECT_EQ(PData(t.records, 1),
              "126,2,2,1,0,1,0,-1.0D0,-1.0D0,-1.0D0,0.0D0,0.0D0,0.0D0,1.0D0,1.0D0,"
              "1.0D0,2.0D0,0.0D0,0.0D0,1.0D0,1.0D0,0.0D0,0.0D0,0.0D0,0.0D0,-1.0D0,"
              "0.0D0,0.0D0,0.0D0,1.0D0;");
    // swap_xy exchanges x and y; the points are divided by the weight 2.
    EXPECT_EQ(PData(t.records, 3),
              "126,2,2,1,0,1,0,0.0D0,0.0D0,0.0D0,1.0D0,1.0D0,1.0D0,1.0D0,1.0D0,"
              "1.0D0,0.0D0,0.0D0,5.0D0,2.0D0,1.0D0,5.0D0,0.0D0,2.0D0,5.0D0,0.0D0,"
              "1.0D0,0.0D0,0.0D0,1.0D0;");
    // The third flag is now 0, for rational, and the weights 1, 2, 1 follow the six knots.
    EXPECT_EQ(PData(t.records, 5).substr(0, 69),
              "126,2,2,1,0,0,0,0.0D0,0.0D0,0.0D0,1.0D0,1.0D0,1.0D0,1.0D0,2.0D0,1.0D0");
    EXPECT_NE(PData(t.records, 5).find("1.0D0,1.0D0,0.0D0,2.0D0,0.0D0,0.0D0,"), std::string::npos);
    // The largest of the maxima 2, 5 and 1 handed to the three calls.
    EXPECT_EQ(t.rf.max_coordinate, 5.0);
    HR_IGESEntity* e = t.Entity(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->curve.nurb->is_rat, 1);
    const double middle[4] = {2, 2, 0, 2};  // homogeneous (1, 1, 0) of weight 2
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(e->curve.nurb->cv[4 + i], middle[i]);
}

TEST(IGESW, CurveProperties)
{
    HrCapture capture;
    double knot2[] = {0, 1};
    double knot3[] = {0, 0, 1, 1};
    // A 2-D curve: planar with normal z.
    double c2[] = {0, 0, 1, 3, 2, 0};
    HR_Nurb flat = {2, 0, 3, 3, c2, knot3};
    // A 3-D curve in z = 5.
    double c3[] = {0, 0, 5, 1, 3, 5, 2, 0, 5};
    HR_Nurb inz = {3, 0, 3, 3, c3, knot3};
    // A 3-D curve in x = 1 and one in a tilted plane.
    double cx[] = {1, 0, 0, 1, 3, 1, 1, 0, 2};
    HR_Nurb inx = {3, 0, 3, 3, cx, knot3};
    // These vertices lie in the plane x = z, so the normal is along (1, 0, -1), with no
    // zero-valued shortcut through an axis plane.
    double ct[] = {0, 0, 0, 1, 1, 1, 2, 0, 2};
    HR_Nurb tilted = {3, 0, 3, 3, ct, knot3};
    // A line along x: planar with a normal perpendicular to it.
    double cl[] = {0, 0, 0, 2, 0, 0};
    HR_Nurb line = {3, 0, 2, 2, cl, knot2};
    // A twisted curve.
    double cw[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1};
    double knot4[] = {0, 0, 0, 1, 1, 1};
    HR_Nurb twisted = {3, 0, 4, 4, cw, knot4};
    const struct {
        const HR_Nurb* c;
        int linear, planar;
        double N[3];
    } cases[] = {
        {&flat, 0, 1, {0, 0, 1}},   {&inz, 0, 1, {0, 0, 1}},     {&inx, 0, 1, {1, 0, 0}},
        {&line, 1, 1, {0, 0, -1}},  {&twisted, 0, 0, {0, 0, 0}},
    };
    for (const auto& k : cases) {
        // The start values -1 and 9 are no legal answers. For the twisted curve N must be
        // overwritten with zeros.
        int linear = -1, planar = -1;
        double N[3] = {9, 9, 9};
        ASSERT_EQ(HR_IGESW_GetCurveProperties(k.c, 1e-6, &linear, &planar, nullptr, nullptr,
                                              nullptr, N),
                  0);
        EXPECT_EQ(linear, k.linear);
        EXPECT_EQ(planar, k.planar);
        // A plane has two opposite unit normals, so the signs are left out of the comparison.
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(std::fabs(N[i]), std::fabs(k.N[i]), 1e-12);
    }
    // The tilted plane x - 2y ... : the normal is perpendicular to every edge.
    double N[3];
    int planar = 0;
    ASSERT_EQ(HR_IGESW_GetCurveProperties(&tilted, 1e-6, nullptr, &planar, nullptr, nullptr,
                                          nullptr, N),
              0);
    EXPECT_EQ(planar, 1);
    EXPECT_NEAR(N[0] * 1 + N[1] * 1 + N[2] * 1, 0.0, 1e-9);
    EXPECT_NEAR(N[0] * 2 + N[2] * 2, 0.0, 1e-9);
    // A closed curve: closed, never linear.
    double cc[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    HR_Nurb loop = {3, 0, 2, 4, cc, knot4 + 1};
    double kl[] = {0, 1, 2, 3};
    loop.knot = kl;
    int closed = 0, linear = 1;
    ASSERT_EQ(HR_IGESW_GetCurveProperties(&loop, 1e-6, &linear, nullptr, &closed, nullptr,
                                          nullptr, nullptr),
              0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(linear, 0);
    HR_Nurb bad = flat;
    bad.dim = 4;
    EXPECT_EQ(HR_IGESW_GetCurveProperties(&bad, 1e-6, &linear, nullptr, nullptr, nullptr,
                                          nullptr, nullptr),
              HR_ILLEGAL_INPUT);
    EXPECT_EQ(HrCapture::Errors().back().message,
              "ILLEGAL INPUT: !pNurb || pNurb->dim < 2 || pNurb->dim > 3");
}

TEST(IGESW, SurfaceAndItsTransposeWriteTheSamePoints)
{
    // Bilinear-by-quadratic surface, 2 x 3 vertices; and its transpose.
    double cv[2 * 3 * 3];
    double tcv[2 * 3 * 3];
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++) {
            // The z values differ for all six vertices, so swapped indices would show. The largest
            // coordinate is 1 * 10 + 2 * 2 = 14, the maximum passed to both calls.
            const double P[3] = {(double)i, (double)j, (double)(i * 10 + j * j)};
            std::memcpy(cv + (i * 3 + j) * 3, P, sizeof P);
            std::memcpy(tcv + (j * 2 + i) * 3, P, sizeof P);
        }
    double ku[] = {0, 1}, kv[] = {0, 0, 2, 2};
    HR_NurbSrf s = {3, 0, {2, 3}, {2, 3}, {ku, kv}, cv};
    HR_NurbSrf ts = {3, 0, {3, 2}, {3, 2}, {kv, ku}, tcv};
    const int no[2] = {0, 0};
    RoundTrip t([&](HR_IGESWFile* f) {
        HR_IGESDirEntry e = GeometryDE();
        EXPECT_EQ(HR_IGESW_WriteSurface(&s, no, 0, no, no, 14.0, &e, f), 1);
        e = GeometryDE();
        // The third argument tells the writer that the two parameters are exchanged. It swaps them
        // back, so the orders, knots and points come out as for s.
        EXPECT_EQ(HR_IGESW_WriteSurface(&ts, no, 1, no, no, 14.0, &e, f), 3);
    });
    EXPECT_EQ(PData(t.records, 1), PData(t.records, 3));
    EXPECT_EQ(PData(t.records, 1).substr(0, 21), "128,1,2,1,2,0,0,1,0,0");
    EXPECT_EQ(t.rf.max_coordinate, 14.0);
    HR_IGESEntity* e = t.Entity(1);
    ASSERT_NE(e, nullptr);
    const HR_NurbSrf* r = e->surface.srf;
    ASSERT_EQ(r->cv_count[0], 2);
    ASSERT_EQ(r->cv_count[1], 3);
    const int stride = 3 + r->is_rat;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(r->cv[(i * 3 + j) * stride + k], cv[(i * 3 + j) * 3 + k]);
    // The second direction keeps its domain 0 to 2; it is not rescaled to 0 to 1.
    EXPECT_EQ(r->knot[1][2], 2.0);
}

TEST(IGESW, ColourNumbers)
{
    // Each component is taken as on above 0.5 and off at 0.5 or below: (0.5, 0.6, 0.5) is green,
    // 3, while a grey of 0.5 is black, 1. Components outside 0 to 1 are clamped, which the return
    // value reports.
    const struct {
        float r, g, b;
        int number, clamped;
    } cases[] = {
        {0.9f, 0.1f, 0.1f, 2, 0}, {0.5f, 0.5f, 0.5f, 1, 0}, {0.5f, 0.6f, 0.5f, 3, 0},
        {1.2f, 1.0f, 1.0f, 8, 1}, {-1.0f, 0.0f, 0.9f, 4, 1}, {0.0f, 0.8f, 0.9f, 7, 0},
    };
    for (const auto& c : cases) {
        int n = 0;
        EXPECT_EQ(HR_IGESW_GetColorNumber(c.r, c.g, c.b, &n), c.clamped);
        EXPECT_EQ(n, c.number) << c.r << " " << c.g << " " << c.b;
    }
    float r, g, b;
    EXPECT_EQ(HR_IGESW_GetColorRGB(6, &r, &g, &b), 0);
    // Weighting the components by 1, 2 and 4 checks all three at once: 5 means red and blue on,
    // green off.
    EXPECT_EQ(r + 2 * g + 4 * b, 5.0f);
    EXPECT_EQ(HR_IGESW_GetColorRGB(0, &r, &g, &b), 1);
    EXPECT_EQ(r + g + b, 3.0f);
    EXPECT_EQ(HR_IGESW_GetColorRGB(9, &r, &g, &b), 2);
    // The eight standard colours must survive the way to RGB and back.
    for (int k = 1; k <= 8; k++) {
        int n = 0;
        HR_IGESW_GetColorRGB(k, &r, &g, &b);
        HR_IGESW_GetColorNumber(r, g, b, &n);
        EXPECT_EQ(n, k);
    }
}

TEST(IGESW, BadValuesNeverBreakTheColumns)
{
    HrCapture capture;
    // A curve holding a NaN is closed as a null entity: the file stays readable.
    double cv[] = {0, 0, 0, NAN, 1, 0};
    double knot[] = {0, 1};
    HR_Nurb bad = {3, 0, 2, 2, cv, knot};
    double good_cv[] = {0, 0, 0, 7, 1, 0};
    HR_Nurb good = {3, 0, 2, 2, good_cv, knot};
    RoundTrip t([&](HR_IGESWFile* f) {
        HR_IGESDirEntry e = GeometryDE();
        // The result 0 is no DE number, yet the null entity has used up directory records 1 and 2:
        // the good curve gets 3. The maximum 1e300 passed with the bad curve must not reach the G
        // section.
        EXPECT_EQ(HR_IGESW_WriteCurve(&bad, 0, 0, 0, 0, 0, 1e300, nullptr, &e, f), 0);
        EXPECT_EQ(e.type, 0);
        e = GeometryDE();
        EXPECT_EQ(HR_IGESW_WriteCurve(&good, 0, 0, 0, 0, 0, 7.0, nullptr, &e, f), 3);
        // Directory fields that do not fit their 8 columns are refused.
        e = GeometryDE();
        e.level = 123456789;
        // Nine digits in eight columns would shift the fields behind them. The refused entry adds
        // no directory record, so the reader still finds two entities.
        EXPECT_EQ(HR_IGESW_WriteDE(&e, f), HR_ILLEGAL_INPUT);
        EXPECT_EQ(HR_IGESW_UpdateMaxCoordinate(0, good_cv, f), HR_ILLEGAL_INPUT);
        EXPECT_EQ(HrCapture::Errors().back().message,
                  "ILLEGAL INPUT: dim < 1 || !pPoint || !pIGESfile");
    });
    EXPECT_EQ(t.rf.DE_count, 2);
    EXPECT_EQ(t.rf.max_coordinate, 7.0);  // the null entity raised nothing
    HR_IGESEntity* e = t.Entity(3);
    ASSERT_NE(e, nullptr);
    // Index 3 is the x of the second vertex at a stride of 3, so the curve must also come back
    // without weights.
    EXPECT_EQ(e->curve.nurb->cv[3], 7.0);
}

}  // namespace IGESW_test

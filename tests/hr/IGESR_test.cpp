// Tests of the IGES reader's record layer, sections, directory, parsers
// and entity access. Every file is written here as fixed 80-column records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/hr/iges_text.h"

namespace IGESR_test {

namespace {

// A line from the origin to (1, 2, 3); the end's three different values show up a mix-up of
// coordinates.
const char kLine[] = "110,0.,0.,0.,1.,2.,3.;";

}  // namespace

using iges_test::Entity;
using iges_test::File;
using iges_test::Reader;

// The reader finds the record length from the file itself: 80 columns plus one or two line end
// bytes. Later seeks are multiples of that length, so a wrong value would misplace each of them.
TEST(IGESR, RecordLengthFromLineEnds)
{
    File file;
    const struct {
        const char* eol;
        int length;
    } cases[] = {{"\n", 81}, {"\r\n", 82}, {"\r", 81}};
    for (const auto& c : cases) {
        file.eol = c.eol;
        Reader r(file.Text());
        EXPECT_EQ(r.begin_rc, 0) << "eol length " << std::string(c.eol).size();
        EXPECT_EQ(r.f.record_length, c.length);
        EXPECT_EQ(r.f.DE_count, 1);
    }
    // Sequence text after column 80 is printable: not an IGES line end.
    file.eol = "ABCD\n";
    Reader bad(file.Text());
    EXPECT_EQ(bad.begin_rc, HR_UNEXPECTED_VALUE);
    // Pins the number behind the name, so that renumbering the error codes fails here.
    EXPECT_EQ(HR_UNEXPECTED_VALUE, -32135);
    // A control byte among the first records.
    std::string text = File().Text();
    text[5] = 1;
    Reader binary(text);
    EXPECT_EQ(binary.begin_rc, HR_NOT_ASCII_FILE);
    // 300 bytes are less than four 80-column records. The text still holds the control byte set
    // above, so the short file must be reported ahead of the byte.
    Reader shortfile(text.substr(0, 300));
    EXPECT_EQ(shortfile.begin_rc, HR_UNABLE_TO_READ);
}

TEST(IGESR, StartLinesAndFileStartingWithG)
{
    File file;
    file.start = {"first start line", "second"};
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    // A start line keeps its full 72 data columns with the padding: 16 characters of text and 56
    // blanks.
    EXPECT_STREQ(r.f.start_lines[0], (std::string("first start line") + std::string(56, ' ')).c_str());
    EXPECT_EQ(std::string(r.f.start_lines[1]).substr(0, 6), "second");
    // The entry after the last start line is an empty string, which marks the end of the list.
    EXPECT_EQ(r.f.start_lines[2][0], 0);
    // Without start lines the first record belongs to the global section, and the reader must
    // accept that and still read its values.
    file.start.clear();
    Reader g(file.Text());
    ASSERT_EQ(g.begin_rc, 0);
    EXPECT_EQ(g.f.start_lines[0][0], 0);
    EXPECT_STREQ(g.f.system_id, "zelkora");
}

TEST(IGESR, GlobalSectionValuesAndDelimiters)
{
    File file;
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    EXPECT_EQ(r.f.parameter_delimiter, ',');
    EXPECT_EQ(r.f.record_delimiter, ';');
    EXPECT_STREQ(r.f.sender_product_id, "part");
    EXPECT_STREQ(r.f.sender_file_name, "part.igs");
    EXPECT_EQ(r.f.unit_flag, 2);
    EXPECT_STREQ(r.f.unit_name, "MM");
    EXPECT_EQ(r.f.max_coordinate, 100.0);
    const int created[6] = {1997, 12, 5, 14, 30, 22};
    const int modified[6] = {2024, 1, 31, 8, 0, 59};  // the 15H form
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(r.f.creation_date[i], created[i]);
        EXPECT_EQ(r.f.modified_date[i], modified[i]);
    }
    EXPECT_EQ(r.f.iges_version, 11);

    // ';' separates parameters and ':' ends the section.
    file.global = "1H;;1H:;4Hpart;8Hpart.igs;7Hzelkora;3Hver;32;38;6;308;15;4Hpart;2.5:";
    // The declared delimiters hold for the parameter section too, so the entities have to be
    // rewritten with them or their numbers could not be split.
    for (Entity& e : file.entities)
        e.params = "110;0.;0.;0.;1.;2.;3.:";
    file.entities.push_back({110, 0, "110;0.;0.;0.;1.;2.;3.:"});
    Reader semi(file.Text(), true);
    ASSERT_EQ(semi.begin_rc, 0);
    EXPECT_EQ(semi.f.parameter_delimiter, ';');
    EXPECT_EQ(semi.f.record_delimiter, ':');
    EXPECT_EQ(semi.f.model_scale, 2.5);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(semi.Get(1, &e), 0);
    EXPECT_EQ(e->e110.end[2], 3.0);
}

TEST(IGESR, GlobalSectionEndingEarlyKeepsDefaults)
{
    File file;
    // The integer bit count is empty and the record delimiter follows at once, so each numeric
    // value from there on must come from the defaults checked below.
    file.global = "1H,,1H;,4Hpart,8Hpart.igs,7Hzelkora,3Hver,;";
    Reader r(file.Text(), true);
    ASSERT_EQ(r.begin_rc, 0);
    EXPECT_EQ(r.f.integer_bits, 32);
    EXPECT_EQ(r.f.single_max_exponent, 38);
    EXPECT_EQ(r.f.single_digits, 6);
    EXPECT_EQ(r.f.double_max_exponent, 308);
    EXPECT_EQ(r.f.double_digits, 15);
    EXPECT_EQ(r.f.model_scale, 1.0);
    EXPECT_STREQ(r.f.preprocessor_version, "ver");
    const std::string journal = r.Journal();
    const std::string missing = "G section missing integer bit count.";
    const std::string incomplete = "G section incomplete. Using default values for missing entries.";
    EXPECT_NE(journal.find("WARNING line "), std::string::npos) << journal;
    EXPECT_NE(journal.find(missing), std::string::npos) << journal;
    EXPECT_GT(journal.find(incomplete), journal.find(missing)) << journal;
    EXPECT_EQ(journal.find('\n'), std::string::npos);

    // Unit flag 11 is taken; 12 keeps 1 with the warning.
    const struct {
        int flag, kept;
        bool warned;
    } cases[] = {{11, 11, false}, {12, 1, true}};
    for (const auto& c : cases) {
        // The unit flag is the fourteenth parameter, counting the two delimiters. The rest of the
        // section is the same in both runs, so a difference in the journal comes from the flag
        // alone.
        file.global = "1H,,1H;,4Hpart,8Hpart.igs,7Hzelkora,3Hver,32,38,6,308,15,4Hpart,1.0," +
                      std::to_string(c.flag) + ",2HMM;";
        Reader u(file.Text(), true);
        ASSERT_EQ(u.begin_rc, 0);
        EXPECT_EQ(u.f.unit_flag, c.kept);
        const std::string text = "G section read unit flag = 12. Expected a value from 1 to 10; "
                                 "will use 1 (inches)";
        EXPECT_EQ(u.Journal().find(text) != std::string::npos, c.warned) << u.Journal();
    }
}

TEST(IGESR, DirectoryFieldsAndFaults)
{
    File file;
    Entity line = {110, 0, kLine};
    // Four two-digit fields: blank status 01, subordinate 01, entity use 05 and hierarchy 00,
    // which the four accessors below take apart.
    line.status = "01010500";
    line.level = 7;
    line.colour = -5;
    line.label = "AXIS";
    line.subscript = 12;
    file.entities = {line, {116, 0, "116,1.,2.,3.;"}};
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    ASSERT_EQ(r.f.DE_count, 2);
    const HR_IGESDirEntry* d = &r.f.directory[0];
    EXPECT_EQ(d->type, 110);
    EXPECT_EQ(d->pdata, 1);
    EXPECT_EQ(d->sequence_number, 1);
    EXPECT_EQ(d->level, 7);
    EXPECT_EQ(d->colour, -5);
    EXPECT_EQ(d->subscript, 12);
    // A label is a field of 8 columns and keeps the blanks in front of a shorter text.
    EXPECT_STREQ(d->label, "    AXIS");
    EXPECT_EQ(HR_IGESBlankStatus(d), 1);
    EXPECT_EQ(HR_IGESSubordinate(d), 1);
    EXPECT_EQ(HR_IGESEntityUse(d), 5);
    EXPECT_EQ(HR_IGESHierarchy(d), 0);
    EXPECT_EQ(r.f.directory[1].sequence_number, 3);
    // The first entity's parameters fill one record, so the second entity's start at parameter
    // record 2.
    EXPECT_EQ(r.f.directory[1].pdata, 2);

    HR_IGESDirEntry* out = nullptr;
    // Valid directory numbers are odd and run from 1 to 2 * DE_count - 1, here 1 and 3. The list
    // tries an even number, zero, the first odd number past the end (5) and a negative one.
    for (int de : {2, 0, 2 * r.f.DE_count + 1, -1})
        EXPECT_EQ(HR_IGESR_GetDE(&r.f, de, &out), HR_ILLEGAL_INPUT) << de;
    EXPECT_EQ(HR_IGESR_GetDE(&r.f, 3, nullptr), HR_ILLEGAL_INPUT);

    // Type that differs between the two D records; a sequence gap.
    std::string text = file.Text();
    const size_t d2 = text.find("D      2");
    ASSERT_NE(d2, std::string::npos);
    std::string retyped = text;
    // The section letter stands in column 73, so d2 - 72 is the start of that record, and its
    // first 8 columns hold the type. The entity's first D record still says 110.
    retyped.replace(d2 - 72, 8, "     116");
    Reader bad_type(retyped);
    EXPECT_EQ(bad_type.begin_rc, HR_UNEXPECTED_VALUE);
    std::string gap = text;
    // The seven columns after the letter hold the sequence number; the records now run 1, 4, 3.
    gap.replace(d2 + 1, 7, "      4");
    Reader bad_gap(gap);
    EXPECT_EQ(bad_gap.begin_rc, HR_UNEXPECTED_VALUE);
}

TEST(IGESR, SortByKeyList)
{
    File file;
    file.entities.clear();
    // blank, use, subordinate, level, colour, type: the key list orders by
    // blank status first and sequence number last.
    const struct {
        int type;
        const char* status;
        int level, colour;
    } entries[] = {{116, "01000000", 1, 1}, {110, "00000000", 2, 1}, {116, "00000000", 1, 2},
                   {110, "00000000", 1, 2}, {116, "00000100", 1, 1}, {116, "00010000", 1, 1},
                   {116, "00000000", 1, 1}};
    for (const auto& en : entries) {
        // The parameters must begin with the entity's own type number, hence the choice of text by
        // type.
        Entity e = {en.type, 0, en.type == 110 ? kLine : "116,1.,2.,3.;"};
        e.status = en.status;
        e.level = en.level;
        e.colour = en.colour;
        file.entities.push_back(e);
    }
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    // Keys are compared from left to right, and a later one decides only when the earlier ones are
    // equal. The index array receives directory numbers, one for each entity, so it needs DE_count
    // places.
    const int keys[] = {5, 4, 6, 2, 3, 1, 8, 0};
    int index[7];
    ASSERT_EQ(HR_IGESR_SortDE(&r.f, keys, index), 0);
    // Entity 13 is lowest in level and colour. 7 and 5 share level 1 and colour 2, and type 110
    // goes before 116; 3 follows with level 2. Use status is compared before subordinate, so 11
    // (use 0) precedes 9 (use 1), and the blanked entity 1 comes last.
    const int expected[7] = {13, 7, 5, 3, 11, 9, 1};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(index[i], expected[i]) << i;
}

TEST(IGESR, NumbersAndStrings)
{
    // Reals with D exponents and without leading digits; a Hollerith string
    // that crosses into the next record.
    File file;
    const std::string name = "a name that is long enough to run past the end of a record";
    // The name has 58 characters, so the text is 9 + 58 + 1 = 68 long. The first record takes 55
    // characters of the name and the second the remaining "ord" and the delimiter.
    std::string text = "406,1," + std::to_string(name.size()) + "H" + name + ";";
    text.insert(64, "\n");  // the string runs through column 64 into the next record
    file.entities = {{116, 0, "116,1.5D3,.5,-.5;"}, {406, 15, text}};
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(r.Get(1, &e), 0);
    EXPECT_EQ(e->e116.point[0], 1500.0);
    EXPECT_EQ(e->e116.point[1], 0.5);
    EXPECT_EQ(e->e116.point[2], -0.5);
    EXPECT_EQ(r.Get(3, &e), HR_NOT_SUPPORTED);

    // The parsers directly on the second entity's records.
    r.f.section = 'P';
    // The first entity takes one parameter record, so one record length past p_start is the start
    // of the second entity. A line must be loaded before a parser is called.
    ASSERT_EQ(fseek(r.f.pFile, r.f.p_start + r.f.record_length, SEEK_SET), 0);
    ASSERT_EQ(HR_IGESR_ReadLine(&r.f), 0);
    int ints[4] = {0, 0, 7, 8};
    EXPECT_EQ(HR_IGESR_ReadInts(&r.f, 1, 2, ints), 0);
    EXPECT_EQ(ints[0], 406);
    EXPECT_EQ(ints[1], 1);
    // Reading integers stops in front of the delimiter that follows the last one; it has to be
    // consumed before the string is read.
    ASSERT_EQ(HR_IGESR_ExpectDelimiter(&r.f), 0);
    char buffer[100];
    // Returns 1 for a string that was read, unlike the integer readers, which return 0 on success.
    EXPECT_EQ(HR_IGESR_ReadString(&r.f, sizeof buffer, buffer), 1);
    EXPECT_EQ(std::string(buffer), name);
}

TEST(IGESR, ParserFaults)
{
    // A real that ends at the last data column; a byte 0xE9 in a string;
    // an optional list cut short by the record delimiter.
    File file;
    // 10 characters, 53 digits and a semicolon make exactly 64 columns; the next line overwrites
    // the semicolon.
    std::string full = "116,1.,2.," + std::string(64 - 10 - 1, '1') + ";";
    full[63] = '5';  // the value runs to column 64 with no terminator
    // The first entity's delimiter falls into a second record. In the string below, the literal is
    // split after \xE9 because b is a hexadecimal digit and would otherwise be taken as part of
    // the escape.
    file.entities = {{116, 0, full.substr(0, 64) + "\n;"},
                     {406, 15, "406,1,3Ha\xE9" "b;"},
                     {406, 15, "406,5,6;"}};
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    EXPECT_EQ(r.Get(1, &e), HR_UNEXPECTED_VALUE);
    // A failed read leaves no record in the directory entry, so a later request cannot get a
    // half-filled one.
    EXPECT_EQ(r.Entry(1)->entity, nullptr);

    r.f.section = 'P';
    // Two records are skipped here because the first entity fills two.
    ASSERT_EQ(fseek(r.f.pFile, r.f.p_start + 2 * r.f.record_length, SEEK_SET), 0);
    ASSERT_EQ(HR_IGESR_ReadLine(&r.f), 0);
    int skip[2];
    ASSERT_EQ(HR_IGESR_ReadInts(&r.f, 0, 2, skip), 0);
    ASSERT_EQ(HR_IGESR_ExpectDelimiter(&r.f), 0);
    char s[8];
    EXPECT_EQ(HR_IGESR_ReadString(&r.f, sizeof s, s), HR_UNEXPECTED_VALUE);

    // Moves on from the record just refused to the next one, which belongs to the third entity.
    // This relies on the file position left by the previous read.
    ASSERT_EQ(HR_IGESR_ReadLine(&r.f), 0);
    int type = 0;
    ASSERT_EQ(HR_IGESR_ReadInt(&r.f, 0, &type), 0);
    ASSERT_EQ(HR_IGESR_ExpectDelimiter(&r.f), 0);
    int values[4] = {-1, -1, 70, 80};
    // Four values are asked for and two are there. The record delimiter ends an optional list
    // without an error, and the places not reached keep their preset 70 and 80.
    EXPECT_EQ(HR_IGESR_ReadInts(&r.f, 1, 4, values), 0);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    EXPECT_EQ(values[2], 70);
    EXPECT_EQ(values[3], 80);
}

TEST(IGESR, EntityChecksAndCache)
{
    File file;
    file.entities = {{110, 0, kLine}, {110, 0, "116,0.,0.,0.,1.,2.,3.;"}, {110, 0, kLine}};
    file.entities[2].pde_override = 1;  // its P records carry entry 1's pointer
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    // The directory says type 110 but the parameters begin with 116.
    EXPECT_EQ(r.Get(3, &e), -1);
    // The type agrees here, but the parameter records point back to directory entry 1 instead of
    // 5.
    EXPECT_EQ(r.Get(5, &e), -2);
    // Taken after the two failures, so that only the reads of entity 1 are counted: one record the
    // first time, none when the cached record is returned.
    const long before = r.f.precord_reads;
    ASSERT_EQ(r.Get(1, &e), 0);
    EXPECT_EQ(r.f.precord_reads, before + 1);
    HR_IGESEntity* again = nullptr;
    ASSERT_EQ(r.Get(1, &again), 0);
    EXPECT_EQ(again, e);
    EXPECT_EQ(r.f.precord_reads, before + 1);
}

TEST(IGESR, TransformChainInnerFirst)
{
    // Entry 1 (a line) points to 3, a translation by (1, 0, 0) whose own
    // transform is 5, a rotation of 90 degrees about z. The composite is
    // rotation times translation: the inner matrix acts first.
    File file;
    Entity line = {110, 0, kLine};
    line.transform = 3;
    Entity move = {124, 0, "124,1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.;"};
    move.transform = 5;
    Entity turn = {124, 0, "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;"};
    // A cycle: 7 and 9 name each other; reading ends.
    Entity a = {124, 0, "124,1.;"};
    a.transform = 9;
    Entity b = {124, 0, "124,1.;"};
    b.transform = 7;
    file.entities = {line, move, turn, a, b};
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    HR_IGESEntity* e = nullptr;
    ASSERT_EQ(r.Get(1, &e), 0);
    double p[3] = {1, 0, 0}, q[3];
    // (1, 0, 0) moves to (2, 0, 0) and then turns to (0, 2, 0). In the other order the result
    // would be (1, 1, 0).
    HR_Xform3DPoint(e->xform, p, q);
    EXPECT_NEAR(q[0], 0.0, 1e-15);
    EXPECT_NEAR(q[1], 2.0, 1e-15);
    EXPECT_NEAR(q[2], 0.0, 1e-15);
    // Entities 7 and 9 name each other as transform. The read must return with success instead of
    // following the pointers without end.
    ASSERT_EQ(r.Get(7, &e), 0);
    EXPECT_TRUE(HR_IsIdentityXform(e->xform));
}

TEST(IGESR, EntryMetAgainInsideItsOwnReadIsRefused)
{
    // A damaged plane: the transform of its location point (3) is the plane
    // itself. Reading the point inside the plane's read asks for the plane
    // again before it exists; that request is refused, so the point keeps
    // the identity and the plane is read once (a second read made a second
    // record and lost one).
    File file;
    Entity point = {116, 0, "116,1.,2.,3.;"};
    // Closes the circle: the plane, entry 1, needs this point for its location, and the point
    // needs entry 1 as its transform.
    point.transform = 1;
    file.entities = {{190, 0, "190,3,5;"}, point, {123, 0, "123,0.,0.,1.;"}};
    Reader r(file.Text());
    ASSERT_EQ(r.begin_rc, 0);
    const long before = r.f.precord_reads;
    HR_IGESEntity* plane = nullptr;
    ASSERT_EQ(r.Get(1, &plane), 0);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(r.f.precord_reads, before + 3);  // each entity's one record, once
    EXPECT_EQ(r.Entry(1)->entity, plane);
    EXPECT_EQ(plane->plane.center[0], 1.0);
    EXPECT_EQ(plane->plane.center[1], 2.0);
    EXPECT_EQ(plane->plane.center[2], 3.0);
    // The normal is (0, 0, 1), so the constant term is -(0 * 1 + 0 * 2 + 1 * 3) = -3.
    EXPECT_EQ(plane->plane.equation[3], -3.0);
    HR_IGESEntity* p = nullptr;
    ASSERT_EQ(r.Get(3, &p), 0);
    EXPECT_TRUE(HR_IsIdentityXform(p->xform));
    // The refusal is over once the read is: the plane comes from the cache.
    HR_IGESEntity* again = nullptr;
    ASSERT_EQ(r.Get(1, &again), 0);
    EXPECT_EQ(again, plane);
}

namespace {

// Receives the report one line at a time; user is the vector passed to the report call. Each line
// is copied into a string, so nothing depends on how long the caller's buffer lives.
void CollectLine(void* user, const char* line)
{
    static_cast<std::vector<std::string>*>(user)->push_back(line);
}

}  // namespace

TEST(IGESR, GlobalAndStartSectionReports)
{
    File file;
    file.start = {"first start line", "second"};
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    // Set by hand so that the report has a known name to print, apart from the sender's file name
    // in the global section.
    std::snprintf(r.f.file_name, sizeof r.f.file_name, "C:/models/part.igs");
    std::vector<std::string> lines;
    ASSERT_EQ(HR_IGESR_ReportGlobalSection(&r.f, &lines, CollectLine), 0);
    // The count must be right before the lines are indexed below, so a mismatch ends the test
    // here.
    ASSERT_EQ(lines.size(), 25u);
    // Version 11 prints as "Unknown", and the scale sentence takes its unit from flag 2,
    // millimeters. Scale 1 gives the singular "unit".
    const char* const expected[25] = {
        "Software that created the model and wrote this IGES file.",
        "  Modeler:                zelkora",
        "  Model Last Modified On: 31 Jan 2024 08:00:59",
        "  File Created On:        5 Dec 1997 14:30:22",
        "  IGES Preprocessor:      ver",
        "  IGES Specification:     Unknown",
        "  Parameter delimeter = \",\" and record delimeter = \";\".",
        "Names.",
        "  Current File Name:      C:/models/part.igs",
        "  Sender's File Name:     part.igs",
        "  Sender's Model Name:    part",
        "  Receiver's Model Name:  part",
        "  Author:                 author",
        "  Author's Organization   org",
        "Numeric precision of computer that created this file.",
        "  Integers have 32 bits.",
        "  Float Precision:  6 significant figures with exponents from -38 to 38.",
        "  Double Precision: 15 significant figures with exponents from -308 to 308.",
        "Model scale, tolerance and size.",
        "  1 real world millimeter = 1 model space unit.",
        "  Minimum discernable distance = 0.001 model space units.",
        "  Approximate maximum coordinate = 100 model space units.",
        "Drafting standard and line weights.",
        "  Drafting standard: None",
        "  There is one line weight and it is 0 millimeters thick.",
    };
    for (size_t i = 0; i < 25; i++)
        EXPECT_EQ(lines[i], expected[i]) << i;

    // Clamped names, plural scale, several line weights.
    r.f.iges_version = 15;
    r.f.drafting_standard = -3;
    r.f.model_scale = 2.5;
    r.f.line_weight_count = 4;
    r.f.max_line_width = 1.0;
    // Year 0 stands for no date. The line is still written, with nothing after its caption, so the
    // lines after it keep their places.
    r.f.modified_date[0] = 0;
    // The callback only appends, so the vector has to be emptied before each report or the indices
    // would meet the old lines.
    lines.clear();
    HR_IGESR_ReportGlobalSection(&r.f, &lines, CollectLine);
    EXPECT_EQ(lines[2], "  Model Last Modified On: ");
    EXPECT_EQ(lines[5], "  IGES Specification:     Unknown");
    EXPECT_EQ(lines[19], "  1 real world millimeter = 2.5 model space units.");
    EXPECT_EQ(lines[23], "  Drafting standard: None");
    EXPECT_EQ(lines[24], "  There are 4 line weights.  The heaviest line is 1 millimeter thick.");
    r.f.iges_version = 7;
    r.f.drafting_standard = 6;
    lines.clear();
    HR_IGESR_ReportGlobalSection(&r.f, &lines, CollectLine);
    EXPECT_EQ(lines[5], "  IGES Specification:     ASME Y14.26M - 1989");
    EXPECT_EQ(lines[23], "  Drafting standard: DIN");

    lines.clear();
    ASSERT_EQ(HR_IGESR_ReportStartSection(&r.f, &lines, CollectLine), 0);
    // Only the lines present are reported; the empty entries after them are not.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 16), "first start line");
    // A null record counts as nothing to report: both calls return 0 and add no line, which the
    // unchanged size 2 confirms.
    EXPECT_EQ(HR_IGESR_ReportStartSection(nullptr, &lines, CollectLine), 0);
    EXPECT_EQ(HR_IGESR_ReportGlobalSection(nullptr, &lines, CollectLine), 0);
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace IGESR_test

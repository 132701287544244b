// DWG reader: versions, file ids and the error convention, the header's
// optional fields by version and header level, the CRC-16, the bounded
// primitive readers, the support-file finder, and every truncation and
// many single-byte changes of a drawing read without fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "files/dwg_fixture.h"

namespace dwg_reader_test {

using dwgt::Doc;

// DwgVersionCode recognising a text and the reader accepting it are two things: AC1004 has the
// code 1, yet its header is refused just like a text with code 0. The comparison minds case, so
// "ac1009" is unknown.
TEST(DwgReader, VersionTexts)
{
    const struct { const char* text; int code, result; } cases[] = {
        {"AC1006", 2, 0},  {"AC1009", 3, 0},  {"AC1004", 1, DWG_ERR_VERSION},
        {"ac1009", 0, DWG_ERR_VERSION}, {"AC1010", 0, DWG_ERR_VERSION},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DwgVersionCode(c.text), c.code) << c.text;
        dwgw::Drawing d;
        // A refused text is still written over the layout of version 3, so the text is the only
        // thing in those files that differs from a readable one.
        d.version = c.code == 2 ? 2 : 3;  // the layout the reader will expect
        d.version_text = c.text;
        Doc doc(d);
        EXPECT_EQ(ReadDwgHeader(doc.reader, doc.id), c.result) << c.text;
        // After a failure the code stays in reader->error, and IsDwgHeaderRead answers that code
        // instead of DWG_NO. The next test gets DWG_NO for an unread header once it has set the
        // error back to 0.
        EXPECT_EQ(IsDwgHeaderRead(doc.reader, doc.id), c.result ? c.result : DWG_YES) << c.text;
        if (!c.result) {
            EXPECT_EQ(doc.file()->version, c.code);
        }
    }
    // Shorter than the version text, and cut inside the header after it.
    Doc tiny(std::vector<uint8_t>{'A', 'C', '1'});
    // Three bytes cannot hold the six characters of a version, and that counts as a wrong version,
    // not as a short file.
    EXPECT_EQ(ReadDwgHeader(tiny.reader, tiny.id), DWG_ERR_VERSION);
    dwgw::Drawing d;
    std::vector<uint8_t> bytes = d.Build();
    // 7 leaves one byte after the six of the version text. 1726 bytes end at offset 1725, so in
    // the full layout the short at 1725 loses its second byte.
    for (size_t cut : {7, 100, 1000, 1726}) {
        Doc doc(std::vector<uint8_t>(bytes.begin(), bytes.begin() + (long)cut));
        EXPECT_EQ(ReadDwgHeader(doc.reader, doc.id), DWG_ERR_SHORT) << cut;
        // A header read in part must not set the loaded flag, or later calls would take its values
        // as complete.
        EXPECT_EQ(doc.file()->loaded & DWG_HEADER_LOADED, 0u);
    }
}

TEST(DwgReader, FileIdsAndTheErrorConvention)
{
    dwgw::Drawing d;
    zktest::TempDir dir;
    std::string path = dir.path + "/a.dwg";
    ASSERT_TRUE(dwgw::WriteFile(path, d.Build()));
    DwgReader* r = NewDwgReader();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(OpenDwgFile(r, path.c_str()), 0);
    EXPECT_EQ(OpenDwgFile(r, path.c_str()), 1);
    EXPECT_EQ(CloseDwgFile(r, 0), 0);
    // Ids count up and are not given out again: with file 0 closed the next file becomes 2, so an
    // old id cannot come to mean another drawing.
    EXPECT_EQ(OpenDwgFile(r, path.c_str()), 2);
    EXPECT_EQ(FindDwgFile(r, 0), nullptr);
    EXPECT_EQ(FindDwgFile(r, 2)->reader, r);
    // Without an error callback a failure answers -1 and keeps its code.
    EXPECT_EQ(CloseDwgFile(r, 0), -1);
    EXPECT_EQ(r->error, DWG_ERR_NO_FILE);
    // The pending error blocks every call here, though the path is good and file 1 is open: each
    // answers -1 until r->error is set to 0.
    EXPECT_EQ(OpenDwgFile(r, path.c_str()), -1);
    EXPECT_EQ(ReadDwgHeader(r, 1), -1);
    EXPECT_EQ(IsDwgHeaderRead(r, 1), -1);
    r->error = 0;
    EXPECT_EQ(OpenDwgFile(r, (dir.path + "/none.dwg").c_str()), -1);
    EXPECT_EQ(r->error, DWG_ERR_OPEN);
    r->error = 0;
    // From here a failing call returns what the callback answers, and AnswerCode hands the code
    // straight back. The error still has to be cleared by hand before the next call.
    SetDwgErrorCallback(r, dwgt::AnswerCode);
    EXPECT_EQ(CloseDwgFile(r, 7), DWG_ERR_NO_FILE);
    r->error = 0;
    EXPECT_EQ(IsDwgHeaderRead(r, 1), DWG_NO);
    EXPECT_EQ(ReadDwgHeader(r, 1), 0);
    EXPECT_EQ(IsDwgHeaderRead(r, 1), DWG_YES);
    // A closed stream is missing: -102, the record stays.
    EXPECT_EQ(CloseDwgStream(r, 2), FindDwgFile(r, 2));
    EXPECT_EQ(ReadDwgHeader(r, 2), DWG_ERR_STREAM);
    EXPECT_EQ(CloseDwgStream(r, 9), nullptr);
    // The error of the closed stream is still pending here, and the user value can be stored and
    // fetched all the same.
    EXPECT_EQ(SetDwgUserData(r, 42), 42);
    EXPECT_EQ(GetDwgUserData(r), 42);
    EXPECT_EQ(GetDwgUserData(nullptr), 0);
    EXPECT_EQ(OpenDwgFile(nullptr, path.c_str()), -1);
    FreeDwgReader(&r);  // closes files 1 and 2
    EXPECT_EQ(r, nullptr);
}

// The optional header fields move everything after them: each value
// written at its full-layout offset is read back there, and the DIMSTYLE
// descriptor after the 1298 slot is found in every combination.
TEST(DwgReader, HeaderLevels)
{
    for (int version : {2, 3}) {
        // The levels lie on either side of the limits checked below (81, 160 and 205): 80 has none
        // of the three optional shorts, 160 has those at 1005 and 1308, and 205 has the one at
        // 1723 as well.
        for (int level : {80, 160, 205}) {
            SCOPED_TRACE(::testing::Message() << "version " << version << " level " << level);
            dwgw::Drawing d;
            d.version = version;
            d.level = level;
            // Each field gets a value of its own, so a reader that skips or keeps one short too
            // many shows up as a wrong number in the fields behind it.
            d.SetDouble(997, 1.25).SetShort(1005, 11).SetShort(1308, 22).SetShort(1310, 33);
            d.SetDouble(1715, 2.5).SetShort(1723, 44).SetShort(1725, 0x4142);
            d.SetDouble(94, -1).SetShort(1290, 55);
            dwgw::Rec dim;
            dim.name = "STANDARD";
            dim.fields.b.resize(300, 0);
            d.tables[DWG_TABLE_DIMSTYLE] = {dim};
            dwgw::Rec app;
            app.name = "ACAD";
            d.tables[DWG_TABLE_APPID] = {app};
            Doc doc(d);
            ASSERT_EQ(ReadDwgHeader(doc.reader, doc.id), 0);
            DwgFile* f = doc.file();
            EXPECT_EQ(f->header_level, level);
            auto i16 = [&](int at) { return (int16_t)(f->header_values[at] | f->header_values[at + 1] << 8); };
            auto f64 = [&](int at) {
                double v;
                // Offsets such as 94 and 997 are not multiples of 8, so the double is copied out
                // bytewise and not read through a cast pointer.
                std::memcpy(&v, f->header_values + at, 8);
                return v;
            };
            EXPECT_EQ(f64(94), -1);
            EXPECT_EQ(f64(997), 1.25);
            // A field the level does not have reads as 0 in its slot, while the fields after it
            // keep their full-layout offsets.
            EXPECT_EQ(i16(1005), level >= 81 ? 11 : 0);
            EXPECT_EQ(i16(1290), 55);
            EXPECT_EQ(i16(1308), level > 159 ? 22 : 0);
            EXPECT_EQ(i16(1310), 33);
            EXPECT_EQ(f64(1715), 2.5);
            EXPECT_EQ(i16(1723), level > 204 ? 44 : 0);
            EXPECT_EQ(i16(1725), 0x4142);
            EXPECT_EQ(f->tables_desc[DWG_TABLE_DIMSTYLE].record_count, 1);
            EXPECT_EQ(f->tables_desc[DWG_TABLE_APPID].record_count,
                      version == 3 && level > 159 ? 1 : 0);
            EXPECT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
            char name[DWG_NAME_SIZE];
            EXPECT_EQ(GetDwgDimstyleName(doc.reader, doc.id, 0, name), 0);
            EXPECT_STREQ(name, "STANDARD");
            EXPECT_EQ(f->sections[0], f->sections[1]);  // no entities
        }
    }
}

TEST(DwgReader, Crc16)
{
    uint16_t table[256];
    InitDwgCrcTable(table);
    // These are entries of the usual CRC-16 table for the reflected polynomial 0xA001: eight shift
    // steps take 1 over 0xA001, 0xF001 and so on to 0xC0C1.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0xC0C1);
    EXPECT_EQ(table[255], 0x4040);
    // A seed of 0 stands for 0xC0C1, so this call and the next agree; any other seed, such as 1,
    // is used as it is. With no bytes the result is the seed after that replacement.
    EXPECT_EQ(DwgCrc16("123456789", 9, 0), 0x7E6Cu);
    EXPECT_EQ(DwgCrc16("123456789", 9, 0xC0C1), 0x7E6Cu);
    EXPECT_EQ(DwgCrc16("123456789", 9, 1), 0x2B30u);
    EXPECT_EQ(DwgCrc16("", 0, 0), 0xC0C1u);
    EXPECT_EQ(DwgCrc16("", 0, 0x1234), 0x1234u);
    DwgReader* r = NewDwgReader();
    EXPECT_EQ(std::memcmp(r->crc_table, table, sizeof table), 0);
    FreeDwgReader(&r);
}

TEST(DwgReader, BoundedPrimitives)
{
    // In order: the short 0x1234, the short -1, a string as its length 3 and its characters, then
    // a length of -2. All numbers are stored low byte first.
    const unsigned char bytes[] = {0x34, 0x12, 0xFF, 0xFF, 3, 0, 'a', 'b', 'c', 0xFE, 0xFF};
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + sizeof bytes;
    int16_t s[2];
    EXPECT_EQ(ReadDwgShorts(s, 2, &p, end), 2);
    EXPECT_EQ(s[0], 0x1234);
    EXPECT_EQ(s[1], -1);
    DwgString str = {};
    EXPECT_EQ(ReadDwgString(&str, &p, end), 0);
    // The file holds no terminator, and the byte after the "c" is 0xFE; the reader has to end its
    // copy itself.
    EXPECT_STREQ(str.text, "abc");
    EXPECT_EQ(str.length, 3);
    // A negative length is refused without moving the cursor.
    const unsigned char* at = p;
    EXPECT_EQ(ReadDwgString(&str, &p, end), DWG_ERR_SHORT);
    EXPECT_EQ(p, at);
    EXPECT_STREQ(str.text, "abc");
    int32_t l;
    double v;
    // Two bytes are left, too few for a long of four or a double of eight. Both refuse with -1 and
    // leave the cursor where it was.
    EXPECT_EQ(ReadDwgLongs(&l, 1, &p, end), -1);
    EXPECT_EQ(ReadDwgDoubles(&v, 1, &p, end), -1);
    EXPECT_EQ(p, at);
    const unsigned char past[] = {5, 0, 'x'};
    p = past;
    EXPECT_EQ(ReadDwgString(&str, &p, past + 3), DWG_ERR_SHORT);
    EXPECT_EQ(SetDwgString(&str, "longer text"), 0);
    EXPECT_EQ(str.length, 11);
    EXPECT_EQ(SetDwgString(&str, ""), 0);
    EXPECT_STREQ(str.text, "");
    FreeDwgString(&str);
    EXPECT_EQ(str.text, nullptr);
    const double d = -2.5;
    unsigned char le[8];
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // Shifting the bits out low byte first gives the file's byte order whatever the order of the
    // machine.
    for (int k = 0; k < 8; k++) le[k] = (unsigned char)(bits >> (8 * k));
    p = le;
    EXPECT_EQ(ReadDwgDoubles(&v, 1, &p, le + 8), 1);
    EXPECT_EQ(v, -2.5);

    // Stream readers: whole reads only.
    FILE* f = std::tmpfile();
    // Ten bytes of descriptor and two more. The offset starts at byte 6: 0x10 + 0x27 * 256 = 16 +
    // 9984 = 10000.
    const unsigned char desc[] = {0x40, 0, 3, 0, 0, 0, 0x10, 0x27, 0, 0, 'A', 'C'};
    std::fwrite(desc, 1, sizeof desc, f);
    std::rewind(f);
    DwgTableDesc td;
    EXPECT_EQ(ReadDwgTableDesc(&td, f), 1);
    EXPECT_EQ(td.record_size, 64);
    EXPECT_EQ(td.record_count, 3);
    EXPECT_EQ(td.file_offset, 10000);
    char text[4];
    // Only "AC" is left, so asking for three characters fails. The rewind below is needed because
    // the position in the stream is not relied on after that.
    EXPECT_EQ(ReadDwgFileText(text, 3, f), -1);
    std::rewind(f);
    int16_t w[5];
    // Success is 0 here, whereas ReadDwgTableDesc answers 1. Five words take up the descriptor
    // again, the next one takes "AC", and the long then finds nothing.
    EXPECT_EQ(ReadDwgFileWords(w, 5, f), 0);
    EXPECT_EQ(w[3], 0x2710);
    EXPECT_EQ(ReadDwgFileWords(w, 1, f), 0);
    EXPECT_EQ(ReadDwgFileLongs(&l, 1, f), -1);
    std::fclose(f);
    EXPECT_EQ(DwgCalloc(0, 4), nullptr);
    void* grown = DwgRealloc(nullptr, 16);
    ASSERT_NE(grown, nullptr);
    DwgFree(grown);
    DwgFree(nullptr);
}

TEST(DwgReader, SupportFileFinder)
{
    zktest::TempDir dir;
    ASSERT_TRUE(dwgw::WriteFile(dir.path + "/romans.shx", {1}));
    const char* saved = std::getenv("ACAD");
    // The value is copied because the pointer from getenv may not outlive the setenv and unsetenv
    // calls below.
    std::string keep = saved ? saved : "";
    char out[DWG_PATH_SIZE] = "";
    unsetenv("ACAD");
    // 1 means that out holds no new path and the name is to be used as given, be it missing
    // everywhere or good already. 0 means a folder of the semicolon-separated list had the file.
    EXPECT_EQ(FindDwgSupportFile(out, "romans.shx", "", 2), 1);
    setenv("ACAD", ("/no/such;" + dir.path).c_str(), 1);
    EXPECT_EQ(FindDwgSupportFile(out, "romans.shx", "", 2), 0);
    EXPECT_EQ(std::string(out), dir.path + "/romans.shx");
    EXPECT_EQ(FindDwgSupportFile(out, "missing.shx", "", 2), 1);
    // A name that opens as it is is used unchanged.
    EXPECT_EQ(FindDwgSupportFile(out, (dir.path + "/romans.shx").c_str(), "", 2), 1);
    if (saved)
        setenv("ACAD", keep.c_str(), 1);
    else
        unsetenv("ACAD");
}

// Reads everything a drawing holds, blocks through their INSERTs.
int ReadAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // A new file each time: rewriting one in place makes the file system
    // flush it on every close.
    std::remove(path.c_str());
    dwgw::WriteFile(path, bytes);
    DwgReader* reader = NewDwgReader();
    SetDwgErrorCallback(reader, dwgt::AnswerCode);
    dwgt::Recorder r;
    // Record then calls ReadDwgBlock from inside the callback at each INSERT, so blocks are read
    // nested, with the outer reading still under way.
    r.expand_inserts = true;
    SetDwgEntityCallback(reader, dwgt::Record);
    SetDwgUserData(reader, reinterpret_cast<intptr_t>(&r));
    int id = OpenDwgFile(reader, path.c_str());
    int rc = ReadDwgHeaderAndTables(reader, id);
    // Without this a failure in the tables would block the calls that follow, and the damaged file
    // would be tried far less deeply.
    reader->error = 0;
    LoadDwgTable(reader, id, DWG_TABLE_VIEWPORTENT);
    reader->error = 0;
    if (IsDwgHeaderRead(reader, id) == DWG_YES) {
        rc = ReadDwgEntities(reader, id);
        // The seed drawing has the blocks 0 and 1, so index 2 also tries one past the end.
        for (int b = 0; b < 3; b++) ReadDwgBlock(reader, id, b, 0);
        DwgVport* vp;
        GetDwgActiveViewport(reader, id, &vp);
        char name[DWG_NAME_SIZE];
        for (int t = 0; t < DWG_TABLE_COUNT; t++) GetDwgTableEntryName(reader, id, t, 0, name);
    }
    // Each reading must take its cursor off the list again, even when it fails halfway. The file
    // must also have a record at this point, so opening has to succeed even for an empty file.
    EXPECT_EQ(FindDwgFile(reader, id)->cursors, nullptr);
    FreeDwgReader(&reader);
    return rc;
}

dwgw::Drawing FuzzSeed()
{
    dwgw::Drawing d;
    d.version = 3;
    d.tables[DWG_TABLE_LAYER] = {dwgw::Layer("0")};
    dwgw::Rec lt;
    lt.name = "DASH";
    lt.fields.text("", 48).u8(65).u8(1).f64(1).f64(0.5);
    d.tables[DWG_TABLE_LTYPE] = {lt};
    dwgw::Ent text = dwgw::Text(0, 0, 1, "TXT");
    text.flags = 0x40 | 0x20 | 0x01;
    text.extra = 0x02;
    text.xdata = {1, 2, 3};
    text.handle = {7, 8};
    text.colour = 3;
    dwgw::Ent vertex;
    vertex.type = DWG_VERTEX;
    vertex.opts = 0x4000 | 0x20 | 0x40 | 0x80;
    vertex.body.i16(1).i16(2).i16(3);
    dwgw::Block a, b;
    a.name = "A";
    a.entities = {dwgw::BlockStart(0, 0), dwgw::Insert(1, 1, 1), dwgw::Text(1, 1, 1, "in"),
                  dwgw::Endblk()};
    b.name = "B";
    b.entities = {dwgw::BlockStart(0, 0), dwgw::Insert(0, 0, 0), dwgw::Endblk()};
    d.blocks = {a, b};
    d.blocks[1].entities[1] = dwgw::Line(0, 0, 0, 1, 0, 0);  // no cycle: nesting has its own test
    // The last INSERT but one entity leads to block A, and A inserts B, so reading goes two blocks
    // deep and ends at the line in B.
    d.entities = {dwgw::Line(0, 0, 0, 1, 1, 1), text, dwgw::Polyline(0x8), vertex, dwgw::Seqend(),
                  dwgw::Insert(0, 2, 2), dwgw::Arc(0, 0, 1, 0, 1)};
    // Index 2 is the POLYLINE in the list above; a new entity put before it would move this point
    // into another body.
    d.entities[2].body.pt(0, 0, 1);
    return d;
}

// Every truncation and, at every byte, three changes of it: the reader
// ends each with a code, never a fault (checked under the sanitizers).
TEST(DwgReader, DamagedDrawingsReadWithoutFault)
{
    dwgw::Drawing d = FuzzSeed();
    const std::vector<uint8_t> bytes = d.Build();
    zktest::TempDir dir;
    const std::string path = dir.path + "/damaged.dwg";
    // The undamaged drawing must read to its end, otherwise the damaged copies would prove little.
    // Their own results are ignored: what counts is the cursor check in ReadAll and that nothing
    // faults.
    EXPECT_EQ(ReadAll(path, bytes), DWG_END_OF_ENTITIES);
    for (size_t cut = 0; cut < bytes.size(); cut++)
        ReadAll(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + (long)cut));
    // The header's bytes are mostly values nobody interprets; the section
    // offsets, descriptors, tables and entities are where changes matter.
    for (size_t at = 0; at < bytes.size(); at++) {
        // This leaves out 912 offsets, and with three changes each 2736 readings.
        if (at >= 94 && at < 1007 && at != 1005) continue;
        for (uint8_t change : {0x00, 0xFF, 0x80}) {
            std::vector<uint8_t> damaged = bytes;
            // 0x80 flips the top bit where the other two values replace the byte. In the high byte
            // of a short 3 this gives 0x8003, which is -32765, a negative count or length.
            damaged[at] = change == 0x80 ? (uint8_t)(damaged[at] ^ 0x80) : change;
            ReadAll(path, damaged);
        }
    }
}

}  // namespace dwg_reader_test

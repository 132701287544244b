// DWG symbol tables: every table of versions 2 and 3 read back field by
// field, the "*ACTIVE" viewport built from the header, the lookups, and
// the refusals of records that do not fit the buffer, the file or their
// own size.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "files/dwg_fixture.h"

namespace dwg_tables_test {

using dwgt::Doc;

// The name, flags and use word go in here; the caller appends the table's own fields to r.fields.
// The use word of 3 is expected back only from a version 3 file.
dwgw::Rec Named(const std::string& name, int flags = 0)
{
    dwgw::Rec r;
    r.name = name;
    r.flags = flags;
    r.use = 3;
    return r;
}

// Builds the drawing that the tests below read back or damage. The append calls follow the order
// of the fields in a record, so moving one shifts the fields after it. Most values differ from
// their neighbours, so that a field read from the wrong place shows up in the comparison.
dwgw::Drawing EveryTable(int version)
{
    dwgw::Drawing d;
    d.version = version;
    d.tables[DWG_TABLE_APPID] = {Named("ACAD")};
    // One plain block and four whose flags are 0x1, 0x4, 0x10 and 0x80. The block listing is
    // expected to return DOOR alone, with the other four left out.
    dwgw::Rec door = Named("DOOR"), anon = Named("*U1", 0x1), ext = Named("EXT", 0x4),
              dep = Named("EXT|PART", 0x10), skip = Named("SKIP", 0x80);
    // 0xC0000005 is 5 with bits 30 and 31 set, so the read must mask the offset to give 5.
    door.fields.i32((int64_t)0xC0000005);
    // The offset has to be appended before the table is assigned, because the braces below copy
    // the records and a later append would not reach the drawing.
    for (dwgw::Rec* r : {&anon, &ext, &dep, &skip}) r->fields.i32(0);
    d.tables[DWG_TABLE_BLOCK] = {door, anon, ext, dep, skip};
    dwgw::Rec dim = Named("STANDARD");
    // values[k] is k + 1, so the last one, values[14], reads 15.
    for (int k = 1; k <= 15; k++) dim.fields.f64(k);
    // The bytes run from 200 to 213. Being above 127, they would come back negative if they were
    // read as signed.
    for (int k = 0; k < 14; k++) dim.fields.u8(200 + k);
    dim.fields.text("pre", 16).text("post", 16).text("blk", 33).text("blk1", 33).text("blk2", 33)
        .i16(-1).i16(2).i16(3).f64(0.5).f64(0.25);
    d.tables[DWG_TABLE_DIMSTYLE] = {dim};
    // The second name has 26 letters and 6 digits, 32 characters, which leaves no room for a
    // terminator in a 32-byte field.
    dwgw::Rec layer0 = Named("0"), walls = Named("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1);
    layer0.fields.i16(7).i16(1);
    // A negative colour checks that the word is read as signed.
    walls.fields.i16(-3).i16(0);
    d.tables[DWG_TABLE_LAYER] = {layer0, walls};
    dwgw::Rec dashed = Named("DASHED");
    // The description takes bytes 0 to 47 of these fields, the alignment byte 48 and the dash
    // count byte 49. RecordsThatDoNotFit overwrites that count by position, so a change of layout
    // here must be made there too.
    dashed.fields.text("__ __ __", 48).u8(65).u8(2).f64(0.75).f64(0.5).f64(-0.25);
    d.tables[DWG_TABLE_LTYPE] = {dashed};
    // The three styles differ in their flag byte: 0 gives both font names, 0x1 only the first, and
    // 0x80 neither, although names are stored in each record.
    dwgw::Rec standard = Named("STANDARD"), second = Named("S2"), vertical = Named("V");
    standard.fields.f64(2.5).f64(0.8).f64(0.1).u8(0).f64(3).text("txt.shx", 64).text("big.shx", 64);
    second.fields.f64(0).f64(1).f64(0).u8(1).f64(0).text("romans", 64).text("ignored", 64);
    vertical.fields.f64(0).f64(1).f64(0).u8(0x80).f64(0).text("gone", 64).text("gone", 64);
    d.tables[DWG_TABLE_STYLE] = {standard, second, vertical};
    dwgw::Rec ucs = Named("TILTED");
    ucs.fields.pt(1, 2, 3).pt(0, 1, 0).pt(-1, 0, 0);
    d.tables[DWG_TABLE_UCS] = {ucs};
    dwgw::Rec view = Named("FRONT");
    // The second field is a point of two coordinates; its third is expected to be read back as 0.
    view.fields.f64(1).pt(2, 3).f64(4).pt(5, 6, 7).i16(8).pt(9, 10, 11).f64(12).f64(13).f64(14)
        .f64(15).i16(16);
    d.tables[DWG_TABLE_VIEW] = {view};
    dwgw::Rec vport = Named("*ACTIVE");
    vport.fields.f64(0).f64(0).f64(1).f64(1).pt(1, 2, 3).pt(4, 5, 6).f64(7).f64(8).pt(9, 10)
        .f64(11).f64(12).f64(13).f64(14);
    // words[k] is k + 1, so words[7] reads 8.
    for (int k = 1; k <= 8; k++) vport.fields.i16(k);
    vport.fields.f64(15).pt(16, 17).pt(18, 19).pt(20, 21);
    d.tables[DWG_TABLE_VIEWPORT] = {vport};
    d.tables[DWG_TABLE_VIEWPORTENT] = {Named("VPENT")};
    return d;
}

TEST(DwgTables, EveryTableInBothVersions)
{
    // The same contents are written in both layouts; only the APPID table and the use word are
    // expected to differ.
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        dwgw::Drawing d = EveryTable(version);
        Doc doc(d);
        DwgReader* r = doc.reader;
        ASSERT_EQ(ReadDwgHeaderAndTables(r, doc.id), 0);
        DwgFile* f = doc.file();
        // Version 2 has no APPID descriptor: the table stays empty and unloaded.
        EXPECT_EQ(IsDwgTableLoaded(r, doc.id, DWG_TABLE_APPID), version == 3 ? DWG_YES : DWG_NO);
        for (int t = DWG_TABLE_BLOCK; t <= DWG_TABLE_VIEWPORT; t++)
            EXPECT_EQ(IsDwgTableLoaded(r, doc.id, t), DWG_YES) << t;
        // Reading the header and tables leaves this table out. It needs its own LoadDwgTable call
        // before its entries can be looked up.
        EXPECT_EQ(IsDwgTableLoaded(r, doc.id, DWG_TABLE_VIEWPORTENT), DWG_NO);
        EXPECT_EQ(LoadDwgTable(r, doc.id, DWG_TABLE_VIEWPORTENT), 0);
        char name[DWG_NAME_SIZE];
        EXPECT_EQ(GetDwgTableEntryName(r, doc.id, DWG_TABLE_VIEWPORTENT, 0, name), 0);
        EXPECT_STREQ(name, "VPENT");

        if (version == 3) {
            EXPECT_EQ(GetDwgAppidName(r, doc.id, 0, name), 0);
            EXPECT_STREQ(name, "ACAD");
        }
        // The table index decides which record type the cast must name. The compiler does not
        // check that the two agree.
        const DwgBlockRecord* b = static_cast<const DwgBlockRecord*>(f->tables[DWG_TABLE_BLOCK]);
        EXPECT_EQ(b[0].offset, 5);  // the top two bits are cleared
        EXPECT_EQ(b[3].index, 3);
        // The use word written as 3 comes back as 0 from version 2.
        EXPECT_EQ(b[0].e.use, version == 3 ? 3 : 0);
        // ListDwgBlocks hands over an array which the caller releases with DwgFree. The index in
        // an entry is the block's position in the table, not in the list.
        DwgBlockListEntry* list = nullptr;
        int count = -1;
        ASSERT_EQ(ListDwgBlocks(r, doc.id, &list, &count), 0);
        ASSERT_EQ(count, 1);
        EXPECT_STREQ(list[0].name, "DOOR");
        EXPECT_EQ(list[0].index, 0);
        DwgFree(list);

        const DwgDimstyle& dim = *static_cast<const DwgDimstyle*>(f->tables[DWG_TABLE_DIMSTYLE]);
        EXPECT_EQ(dim.values[14], 15);
        EXPECT_EQ(dim.bytes[13], 213);
        EXPECT_STREQ(dim.texts16[1], "post");
        EXPECT_STREQ(dim.texts33[2], "blk2");
        EXPECT_EQ(dim.words[0], -1);
        EXPECT_EQ(dim.values2[1], 0.25);

        // The 32-character name keeps 31; the colour follows the name (and
        // the use word in version 3).
        EXPECT_EQ(GetDwgLayerName(r, doc.id, 1, name), 0);
        EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
        const DwgLayer* layers = static_cast<const DwgLayer*>(f->tables[DWG_TABLE_LAYER]);
        EXPECT_EQ(layers[0].colour, 7);
        EXPECT_EQ(layers[0].line_type, 1);
        EXPECT_EQ(layers[1].colour, -3);
        EXPECT_EQ(layers[1].e.flags, 1);
        int16_t index = -1;
        // The search ignores case and compares with the shortened name of 31 characters, the one
        // kept in memory.
        EXPECT_EQ(FindDwgLayer(r, doc.id, "abcdefghijklmnopqrstuvwxyz01234", &index), 0);
        EXPECT_EQ(index, 1);
        EXPECT_EQ(FindDwgLayer(r, doc.id, "walls", &index), -1);

        const DwgLtype& lt = *static_cast<const DwgLtype*>(f->tables[DWG_TABLE_LTYPE]);
        EXPECT_STREQ(lt.description, "__ __ __");
        EXPECT_EQ(lt.alignment, 65);
        EXPECT_EQ(lt.dash_count, 2);
        EXPECT_EQ(lt.pattern_length, 0.75);
        EXPECT_EQ(lt.dashes[1], -0.25);
        EXPECT_EQ(FindDwgLtype(r, doc.id, "dashed", &index), 0);

        const DwgStyle* st = static_cast<const DwgStyle*>(f->tables[DWG_TABLE_STYLE]);
        EXPECT_EQ(st[0].height, 2.5);
        EXPECT_EQ(st[0].width_factor, 0.8);
        EXPECT_EQ(st[0].last_height, 3);
        char font[65];
        // Each row gives a style number and the two names expected. An unavailable name is an
        // empty string with result 0, not an error.
        const struct { int style; const char *font, *big; } fonts[] = {
            {0, "txt.shx", "big.shx"}, {1, "romans", ""}, {2, "", ""}};
        for (const auto& c : fonts) {
            EXPECT_EQ(GetDwgStyleFontFile(r, doc.id, c.style, font), 0);
            EXPECT_STREQ(font, c.font);
            EXPECT_EQ(GetDwgStyleBigFontFile(r, doc.id, c.style, font), 0);
            EXPECT_STREQ(font, c.big);
        }
        EXPECT_EQ(st[1].big_font_file[0], 0);  // not read when flag 0x1 is set

        const DwgUcs& ucs = *static_cast<const DwgUcs*>(f->tables[DWG_TABLE_UCS]);
        EXPECT_EQ(ucs.origin[2], 3);
        EXPECT_EQ(ucs.y_direction[0], -1);
        const DwgView& view = *static_cast<const DwgView*>(f->tables[DWG_TABLE_VIEW]);
        EXPECT_EQ(view.v2[1], 3);
        EXPECT_EQ(view.v2[2], 0);
        EXPECT_EQ(view.w1, 8);
        EXPECT_EQ(view.v6[3], 15);
        EXPECT_EQ(view.w2, 16);
        DwgVport* vp = nullptr;
        ASSERT_EQ(GetDwgActiveViewport(r, doc.id, &vp), 0);
        EXPECT_EQ(vp->upper_right[1], 1);
        EXPECT_EQ(vp->b[2], 6);
        EXPECT_EQ(vp->m[1], 10);
        EXPECT_EQ(vp->h, 14);
        EXPECT_EQ(vp->words[7], 8);
        EXPECT_EQ(vp->j[1], 17);
        EXPECT_EQ(vp->l[1], 21);
        // The stored name is "*ACTIVE", so this lookup ignores case as well.
        EXPECT_EQ(FindDwgTableEntry(r, doc.id, DWG_TABLE_VIEWPORT, "*active"), 0);
    }
}

// With no VIEWPORT records the table holds one built from header values,
// at their offsets in the full header layout whatever the file omits.
TEST(DwgTables, ActiveViewportFromHeader)
{
    for (int level : {80, 205}) {
        dwgw::Drawing d;
        d.level = level;
        d.version = level == 80 ? 2 : 3;
        // The values count upwards from 1 so that each viewport field can be traced to its header
        // offset: 1107 holds 3, which must arrive in a[2], and 569 holds 4, which must arrive in
        // b[0].
        d.SetDouble(1091, 1).SetDouble(1099, 2), d.SetDouble(1107, 3);
        d.SetDouble(569, 4), d.SetDouble(577, 5), d.SetDouble(585, 6);
        d.SetDouble(1123, 7), d.SetDouble(224, 2.0), d.SetDouble(200, 8), d.SetDouble(208, 9),
            d.SetDouble(216, 10), d.SetDouble(1115, 11), d.SetDouble(1131, 12),
            d.SetDouble(1139, 13), d.SetShort(1147, 14);
        // The result lands in words[1]. The fraction is cut towards zero; rounding down would give
        // -4.
        d.SetDouble(176, 2.5), d.SetDouble(192, -5.0);  // (-5 - 2.5) / 2 = -3.75 -> -3
        // These three go to words[2], words[3] and words[7]; words[4] to words[6] stay 0.
        d.SetShort(833, 15), d.SetShort(1294, 16), d.SetShort(276, 17);
        d.SetDouble(266, 18), d.SetDouble(250, 19), d.SetDouble(258, 20), d.SetDouble(234, 21),
            d.SetDouble(242, 22), d.SetDouble(280, 23), d.SetDouble(288, 24);
        Doc doc(d);
        ASSERT_EQ(ReadDwgHeaderAndTables(doc.reader, doc.id), 0);
        DwgVport* vp = nullptr;
        ASSERT_EQ(GetDwgActiveViewport(doc.reader, doc.id, &vp), 0);
        EXPECT_STREQ(vp->e.name, "*ACTIVE");
        // Flags 64 and use -1 are set by the code that builds the record; the test writes neither
        // to the header.
        EXPECT_EQ(vp->e.flags, 64);
        EXPECT_EQ(vp->e.use, -1);
        EXPECT_EQ(vp->upper_right[0], 1);
        EXPECT_EQ(vp->a[2], 3);
        EXPECT_EQ(vp->b[0], 4);
        EXPECT_EQ(vp->c, 7);
        EXPECT_EQ(vp->d, 2);
        EXPECT_EQ(vp->m[2], 10);
        EXPECT_EQ(vp->e_value, 1.5);
        EXPECT_EQ(vp->f, 11);
        EXPECT_EQ(vp->g, 12);
        EXPECT_EQ(vp->h, 13);
        const int16_t words[8] = {14, -3, 15, 16, 0, 0, 0, 17};
        for (int k = 0; k < 8; k++) EXPECT_EQ(vp->words[k], words[k]) << k;
        EXPECT_EQ(vp->i, 18);
        EXPECT_EQ(vp->j[1], 20);
        EXPECT_EQ(vp->j[2], 0);
        EXPECT_EQ(vp->k[1], 22);
        EXPECT_EQ(vp->l[0], 23);
        // The built record is not counted, yet index 0 finds it and index 1 is refused. A loop up
        // to the count would therefore miss the active viewport.
        EXPECT_EQ(GetDwgTableCount(doc.reader, doc.id, DWG_TABLE_VIEWPORT), 0);
        char name[DWG_NAME_SIZE];
        EXPECT_EQ(GetDwgTableEntryName(doc.reader, doc.id, DWG_TABLE_VIEWPORT, 0, name), 0);
        EXPECT_EQ(GetDwgTableEntryName(doc.reader, doc.id, DWG_TABLE_VIEWPORT, 1, name),
                  DWG_ERR_INDEX);
    }
}

TEST(DwgTables, LookupFailures)
{
    dwgw::Drawing d = EveryTable(3);
    // An empty table is never loaded, so looking up its record 0 gives DWG_ERR_NOT_LOADED rather
    // than DWG_ERR_INDEX.
    d.tables[DWG_TABLE_UCS].clear();
    // Both blocks carry flag 0x1, which leaves the listing empty while a search by name still
    // finds them.
    d.tables[DWG_TABLE_BLOCK] = {Named("*U0", 1), Named("*U1", 1)};
    for (auto& rec : d.tables[DWG_TABLE_BLOCK]) rec.fields.i32(0);
    Doc doc(d);
    DwgReader* r = doc.reader;
    char name[DWG_NAME_SIZE];
    // Tables can be loaded only after the header is read. The failure stays in r->error and would
    // make the later loads fail too, hence the reset.
    EXPECT_EQ(LoadDwgTable(r, doc.id, DWG_TABLE_LAYER), DWG_ERR_NO_HEADER);
    r->error = 0;
    ASSERT_EQ(ReadDwgHeaderAndTables(r, doc.id), 0);
    // The layer table has two records, so record 1 is the last valid one and 2 the first refused.
    // Table indexes 10 and -1 lie just outside the range.
    const struct { int index, record, result; } cases[] = {
        {DWG_TABLE_LAYER, 2, DWG_ERR_INDEX},  {DWG_TABLE_LAYER, -1, DWG_ERR_INDEX},
        {DWG_TABLE_UCS, 0, DWG_ERR_NOT_LOADED}, {10, 0, DWG_ERR_INDEX},
        {-1, 0, DWG_ERR_INDEX},               {DWG_TABLE_LAYER, 1, 0}};
    for (const auto& c : cases) {
        // Clearing the error first shows that each lookup stores its own code, and that the
        // successful one stores none.
        r->error = 0;
        EXPECT_EQ(GetDwgTableEntryName(r, doc.id, c.index, c.record, name), c.result)
            << c.index << " " << c.record;
        EXPECT_EQ(r->error, c.result);
    }
    EXPECT_EQ(GetDwgLayerName(r, 5, 0, name), DWG_ERR_NO_FILE);
    // The answer can be an error code as well as DWG_YES or DWG_NO, so callers should compare it
    // and not use it as a truth value.
    EXPECT_EQ(IsDwgTableLoaded(r, doc.id, 10), DWG_ERR_INDEX);
    EXPECT_EQ(IsDwgTableLoaded(r, 5, 0), DWG_ERR_NO_FILE);
    EXPECT_EQ(GetDwgTableName(r, doc.id, DWG_TABLE_VIEWPORTENT, name), 0);
    EXPECT_STREQ(name, "VIEWPORTENT");
    EXPECT_EQ(GetDwgTableCount(r, doc.id, DWG_TABLE_LAYER), 2);
    // A set error refuses loading with the stored code.
    r->error = DWG_ERR_MEMORY;
    EXPECT_EQ(LoadDwgTable(r, doc.id, DWG_TABLE_LAYER), DWG_ERR_MEMORY);
    r->error = 0;
    // The pointer starts at a bogus value, so finding nullptr afterwards proves that an empty
    // listing writes it.
    DwgBlockListEntry* list = reinterpret_cast<DwgBlockListEntry*>(1);
    int count = -1;
    EXPECT_EQ(ListDwgBlocks(r, doc.id, &list, &count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    int16_t index;
    EXPECT_EQ(FindDwgBlock(r, doc.id, "*u1", &index), 0);
    EXPECT_EQ(index, 1);
    // Freeing a table also clears its loaded mark, and the active viewport lookup then fails with
    // -1 instead of returning a stale record.
    EXPECT_EQ(FreeDwgTable(doc.file(), DWG_TABLE_VIEWPORT), 0);
    EXPECT_EQ(IsDwgTableLoaded(r, doc.id, DWG_TABLE_VIEWPORT), DWG_NO);
    DwgVport* vp = nullptr;
    EXPECT_EQ(GetDwgActiveViewport(r, doc.id, &vp), -1);
    EXPECT_EQ(FreeDwgTable(doc.file(), 10), DWG_ERR_INDEX);
    EXPECT_EQ(ClearDwgTableLoaded(r, doc.id, DWG_TABLE_LAYER), 0);
    EXPECT_EQ(IsDwgTableLoaded(r, doc.id, DWG_TABLE_LAYER), DWG_NO);
    EXPECT_EQ(MarkDwgTableLoaded(r, doc.id, DWG_TABLE_LAYER), 0);
    EXPECT_EQ(MarkDwgTableLoaded(r, 5, DWG_TABLE_LAYER), -1);
    EXPECT_EQ(ClearDwgTableLoaded(r, 5, DWG_TABLE_LAYER), DWG_ERR_NO_FILE);
}

// Records that do not fit the buffer, the file or their stated size.
TEST(DwgTables, RecordsThatDoNotFit)
{
    // Writes the low four bytes of v, lowest first: 0x7FFFFF00 becomes 00 FF FF 7F.
    auto patch_long = [](std::vector<uint8_t>& b, int at, int64_t v) {
        for (int k = 0; k < 4; k++) b[(size_t)at + k] = (uint8_t)((v >> (8 * k)) & 0xFF);
    };
    // `change` edits the drawing before it is built and `patch` edits the finished bytes; either
    // may be null. `result` is the code expected from loading `table`.
    struct Case {
        const char* what;
        std::function<void(dwgw::Drawing&)> change;
        std::function<void(std::vector<uint8_t>&)> patch;
        int table, result;
    };
    // In a table's header entry the record size is at +0, the count at +2 and the offset at +6.
    // Size 36 is too small for a layer, whose 32-byte name and three words already take 38. 255
    // dashes of 8 bytes need 2040 bytes where the record holds 16. Two bytes of 0xFF make the size
    // -1.
    const Case cases[] = {
        {"record above the buffer", [](dwgw::Drawing& d) { d.record_size[DWG_TABLE_LAYER] = DWG_BUFFER_SIZE + 1; },
         nullptr, DWG_TABLE_LAYER, DWG_ERR_SHORT},
        {"count beyond the file", nullptr,
         [&](std::vector<uint8_t>& b) { patch_long(b, dwgw::H_LAYER + 2, 0x7FFFFFFF); },
         DWG_TABLE_LAYER, DWG_ERR_SHORT},
        {"offset beyond the file", nullptr,
         [&](std::vector<uint8_t>& b) { patch_long(b, dwgw::H_LAYER + 6, 0x7FFFFF00); },
         DWG_TABLE_LAYER, DWG_ERR_STREAM},
        {"record too small for its fields", [](dwgw::Drawing& d) { d.record_size[DWG_TABLE_LAYER] = 36; },
         nullptr, DWG_TABLE_LAYER, DWG_ERR_SHORT},
        {"255 dashes in a record of two",
         [](dwgw::Drawing& d) { d.tables[DWG_TABLE_LTYPE][0].fields.b[48 + 1] = 255; }, nullptr,
         DWG_TABLE_LTYPE, DWG_ERR_SHORT},
        {"negative record size", nullptr,
         [&](std::vector<uint8_t>& b) { b[dwgw::H_STYLE] = 0xFF, b[dwgw::H_STYLE + 1] = 0xFF; },
         DWG_TABLE_STYLE, DWG_ERR_SHORT},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh drawing, so the damage of one does not carry into the
        // next.
        dwgw::Drawing d = EveryTable(3);
        if (c.change) c.change(d);
        std::vector<uint8_t> bytes = d.Build();
        if (c.patch) c.patch(bytes);
        Doc doc(bytes);
        // Only the header is read here, and it must succeed despite the damage, so that the
        // failure comes from LoadDwgTable itself.
        ASSERT_EQ(ReadDwgHeader(doc.reader, doc.id), 0) << c.what;
        EXPECT_EQ(LoadDwgTable(doc.reader, doc.id, c.table), c.result) << c.what;
        // A failed load must leave neither a partly filled table nor a loaded mark behind.
        EXPECT_EQ(doc.file()->tables[c.table], nullptr) << c.what;
        EXPECT_EQ(IsDwgTableLoaded(doc.reader, doc.id, c.table), DWG_NO) << c.what;
    }
}

}  // namespace dwg_tables_test

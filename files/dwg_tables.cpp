// dwg_tables.cpp: the ten symbol tables of a DWG drawing: their
// descriptors, the record parsers, loading on demand (with the "*ACTIVE"
// viewport built from the header when a drawing has none), and the
// lookups by index and by name.
#include <strings.h>

#include <cstring>

#include "files/dwg_local.h"

// One parser per table: fills record i from the file's parse pointer.
typedef int (*DwgTableParser)(DwgFile* file, int i);

// One descriptor per table, indexed by the DWG_TABLE_ constants. It ties together the memory size
// and the parser that LoadDwgTable uses, and the same size gives the stride when a record is
// looked up without knowing its type.
struct DwgTableType {
    const char* name;
    size_t record_size;  // bytes of one record in memory
    // Must fill the same record type that record_size measures, because the parser steps through
    // the array by its own type while the lookups step by record_size.
    DwgTableParser parse;
};

// All entries are null and zero until InitDwgTableDescs has run, so it has to come before any
// load, table name query or record lookup.
static DwgTableType table_types[DWG_TABLE_COUNT];

// Typed access to record i of a table. There is no check on the index, the table pointer or the
// type, so T must be the type registered for that table and the array must already be allocated.
template <typename T>
static T* Record(DwgFile* f, int table, int i)
{
    return static_cast<T*>(f->tables[table]) + i;
}

// ---- record parsers -------------------------------------------------------------------

// The common start: flags byte, 32-byte name kept as 31 characters, and the
// use word of version 3.
static int ParseEntryStart(DwgFile* f, DwgTableEntry* e)
{
    // One byte longer than the field, so the full 32 bytes can be read first and cut down
    // afterwards. A name that fills the field loses its last character, and e->name still ends in
    // a zero.
    char name[DWG_NAME_SIZE + 1];
    NEED(DwgGetByte(f, &e->flags));
    NEED(DwgGetText(f, name, DWG_NAME_SIZE));
    std::memcpy(e->name, name, DWG_NAME_SIZE - 1);
    e->name[DWG_NAME_SIZE - 1] = 0;
    // Other versions have no such word in the file. For them the use field is left untouched and
    // the next read starts directly after the name.
    if (f->version == 3)
        NEED(DwgGetShort(f, &e->use));
    return 0;
}

static int ParseDwgAppid(DwgFile* f, int i)
{
    return ParseEntryStart(f, &Record<DwgAppid>(f, DWG_TABLE_APPID, i)->e);
}

// Adds two things to the common start: the offset from the file, and the record's own position in
// the table, which is not stored in the file but taken from i.
static int ParseDwgBlockRecord(DwgFile* f, int i)
{
    DwgBlockRecord* r = Record<DwgBlockRecord>(f, DWG_TABLE_BLOCK, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetLong(f, &r->offset));
    // Only the low 30 bits are kept as the offset, so a stored 0x40000123 becomes 0x123.
    r->offset &= 0x3FFFFFFF;
    r->index = (int16_t)i;
    return 0;
}

// The reads follow the order of the fields in the file, not a grouping by meaning. Moving one of
// them would shift every value after it.
static int ParseDwgDimstyle(DwgFile* f, int i)
{
    DwgDimstyle* r = Record<DwgDimstyle>(f, DWG_TABLE_DIMSTYLE, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetDoubles(f, r->values, 15));
    for (int16_t& b : r->bytes) NEED(DwgGetByte(f, &b));
    for (auto& t : r->texts16) NEED(DwgGetText(f, t, 16));
    for (auto& t : r->texts33) NEED(DwgGetText(f, t, 33));
    for (int16_t& w : r->words) NEED(DwgGetShort(f, &w));
    NEED(DwgGetDoubles(f, r->values2, 2));
    return 0;
}

static int ParseDwgLayer(DwgFile* f, int i)
{
    DwgLayer* r = Record<DwgLayer>(f, DWG_TABLE_LAYER, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetShort(f, &r->colour));
    NEED(DwgGetShort(f, &r->line_type));
    return 0;
}

// The dash count has to be read before the dashes, as it decides how many doubles are taken from
// the record. With a count of 0 the dashes are left as allocated.
static int ParseDwgLtype(DwgFile* f, int i)
{
    DwgLtype* r = Record<DwgLtype>(f, DWG_TABLE_LTYPE, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetText(f, r->description, 48));
    NEED(DwgGetByte(f, &r->alignment));
    NEED(DwgGetByte(f, &r->dash_count));
    NEED(DwgGetDoubles(f, &r->pattern_length, 1));
    // The count is a byte, so the record's 255 slots always hold it; the
    // dashes themselves must lie inside the record.
    NEED(DwgGetDoubles(f, r->dashes, r->dash_count));
    return 0;
}

static int ParseDwgStyle(DwgFile* f, int i)
{
    DwgStyle* r = Record<DwgStyle>(f, DWG_TABLE_STYLE, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetDoubles(f, &r->height, 1));
    NEED(DwgGetDoubles(f, &r->width_factor, 1));
    NEED(DwgGetDoubles(f, &r->oblique, 1));
    NEED(DwgGetByte(f, &r->generation_flags));
    NEED(DwgGetDoubles(f, &r->last_height, 1));
    NEED(DwgGetText(f, r->font_file, 64));
    // With bit 0x1 set the big font name is not read at all, and GetDwgStyleBigFontFile tests the
    // same bit. Leaving bytes unread does no harm to the next record, since LoadDwgTable resets
    // the parse pointer for each one.
    if (!(r->generation_flags & 0x1))
        NEED(DwgGetText(f, r->big_font_file, 64));
    return 0;
}

static int ParseDwgUcs(DwgFile* f, int i)
{
    DwgUcs* r = Record<DwgUcs>(f, DWG_TABLE_UCS, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetDoubles(f, r->origin, 3));
    NEED(DwgGetDoubles(f, r->x_direction, 3));
    NEED(DwgGetDoubles(f, r->y_direction, 3));
    return 0;
}

static int ParseDwgView(DwgFile* f, int i)
{
    DwgView* r = Record<DwgView>(f, DWG_TABLE_VIEW, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetDoubles(f, &r->v1, 1));
    NEED(DwgGetDoubles(f, r->v2, 2));
    NEED(DwgGetDoubles(f, &r->v3, 1));
    NEED(DwgGetDoubles(f, r->v4, 3));
    NEED(DwgGetShort(f, &r->w1));
    NEED(DwgGetDoubles(f, r->v5, 3));
    NEED(DwgGetDoubles(f, r->v6, 4));
    NEED(DwgGetShort(f, &r->w2));
    return 0;
}

// MakeDwgActiveViewport fills this same record type from the header, so a change to the fields
// here has to be matched there.
static int ParseDwgVport(DwgFile* f, int i)
{
    DwgVport* r = Record<DwgVport>(f, DWG_TABLE_VIEWPORT, i);
    int rc = ParseEntryStart(f, &r->e);
    if (rc)
        return rc;
    NEED(DwgGetDoubles(f, r->lower_left, 2));
    NEED(DwgGetDoubles(f, r->upper_right, 2));
    NEED(DwgGetDoubles(f, r->a, 3));
    NEED(DwgGetDoubles(f, r->b, 3));
    NEED(DwgGetDoubles(f, &r->c, 1));
    NEED(DwgGetDoubles(f, &r->d, 1));
    NEED(DwgGetDoubles(f, r->m, 2));
    NEED(DwgGetDoubles(f, &r->e_value, 1));
    NEED(DwgGetDoubles(f, &r->f, 1));
    NEED(DwgGetDoubles(f, &r->g, 1));
    NEED(DwgGetDoubles(f, &r->h, 1));
    for (int16_t& w : r->words) NEED(DwgGetShort(f, &w));
    NEED(DwgGetDoubles(f, &r->i, 1));
    NEED(DwgGetDoubles(f, r->j, 2));
    NEED(DwgGetDoubles(f, r->k, 2));
    NEED(DwgGetDoubles(f, r->l, 2));
    return 0;
}

static int ParseDwgVportEnt(DwgFile* f, int i)
{
    return ParseEntryStart(f, &Record<DwgVportEnt>(f, DWG_TABLE_VIEWPORTENT, i)->e);
}

// Fills the descriptors on the first call and returns at once on later ones. The initialisers
// follow the member order of DwgTableType: name, memory size, parser.
void InitDwgTableDescs(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    table_types[DWG_TABLE_APPID] = {"APPID", sizeof(DwgAppid), ParseDwgAppid};
    table_types[DWG_TABLE_BLOCK] = {"BLOCK", sizeof(DwgBlockRecord), ParseDwgBlockRecord};
    table_types[DWG_TABLE_DIMSTYLE] = {"DIMSTYLE", sizeof(DwgDimstyle), ParseDwgDimstyle};
    table_types[DWG_TABLE_LAYER] = {"LAYER", sizeof(DwgLayer), ParseDwgLayer};
    table_types[DWG_TABLE_LTYPE] = {"LTYPE", sizeof(DwgLtype), ParseDwgLtype};
    table_types[DWG_TABLE_STYLE] = {"STYLE", sizeof(DwgStyle), ParseDwgStyle};
    table_types[DWG_TABLE_UCS] = {"UCS", sizeof(DwgUcs), ParseDwgUcs};
    table_types[DWG_TABLE_VIEW] = {"VIEW", sizeof(DwgView), ParseDwgView};
    table_types[DWG_TABLE_VIEWPORT] = {"VIEWPORT", sizeof(DwgVport), ParseDwgVport};
    table_types[DWG_TABLE_VIEWPORTENT] = {"VIEWPORTENT", sizeof(DwgVportEnt), ParseDwgVportEnt};
}

// ---- the *ACTIVE viewport ------------------------------------------------------------

// Header values by their offset in the full header layout.
static double HeaderDouble(const DwgFile* f, int offset)
{
    double v;
    const unsigned char* p = f->header_values + offset;
    // The end passed is that of the whole header, not of the single value, so the reader can tell
    // when an offset runs past the header data.
    ReadDwgDoubles(&v, 1, &p, f->header_values + DWG_HEADER_SIZE);
    return v;
}

static int16_t HeaderShort(const DwgFile* f, int offset)
{
    int16_t v;
    const unsigned char* p = f->header_values + offset;
    ReadDwgShorts(&v, 1, &p, f->header_values + DWG_HEADER_SIZE);
    return v;
}

static void HeaderDoubles(const DwgFile* f, int offset, double* out, int n)
{
    // Doubles lie 8 bytes apart in the header, so offset 1091 with n = 3 reads at 1091, 1099 and
    // 1107.
    for (int k = 0; k < n; k++) out[k] = HeaderDouble(f, offset + 8 * k);
}

// Builds a single viewport record from header values and hands it to the file. The caller must
// have emptied the table's slot, because the old pointer is overwritten, and must set the loaded
// bit itself. If the allocation fails, the slot is not touched.
static int MakeDwgActiveViewport(DwgFile* f)
{
    DwgVport* r = static_cast<DwgVport*>(DwgCalloc(1, sizeof(DwgVport)));
    if (!r)
        return DWG_ERR_MEMORY;
    r->e.flags = 64;
    // GetDwgActiveViewport searches for exactly this name, so a built record and one read from a
    // file are found in the same way.
    std::strcpy(r->e.name, "*ACTIVE");
    r->e.use = -1;
    r->upper_right[0] = r->upper_right[1] = 1.0;
    HeaderDoubles(f, 1091, r->a, 3);
    HeaderDoubles(f, 569, r->b, 3);
    r->c = HeaderDouble(f, 1123);
    r->d = HeaderDouble(f, 224);
    HeaderDoubles(f, 200, r->m, 3);
    r->e_value = 1.5;
    r->f = HeaderDouble(f, 1115);
    r->g = HeaderDouble(f, 1131);
    r->h = HeaderDouble(f, 1139);
    r->words[0] = HeaderShort(f, 1147);
    // The view height in units of the header's view size, truncated; a zero
    // or unrepresentable quotient gives 0 rather than an undefined value.
    double ratio = (HeaderDouble(f, 192) - HeaderDouble(f, 176)) / HeaderDouble(f, 224);
    // A zero divisor yields an infinity or a NaN, and both fail this range test. An ordinary ratio
    // loses its fraction: 4.7 becomes 4.
    r->words[1] = (ratio > -32768.0 && ratio < 32768.0) ? (int16_t)ratio : 0;
    r->words[2] = HeaderShort(f, 833);
    r->words[3] = HeaderShort(f, 1294);
    r->words[7] = HeaderShort(f, 276);
    r->i = HeaderDouble(f, 266);
    HeaderDoubles(f, 250, r->j, 2);
    HeaderDoubles(f, 234, r->k, 2);
    HeaderDoubles(f, 280, r->l, 2);
    // Ownership passes to the file here, and FreeDwgTable releases the record like a loaded array.
    f->tables[DWG_TABLE_VIEWPORT] = r;
    return 0;
}

// ---- loading and checks ---------------------------------------------------------------

void FreeDwgTables(DwgFile* file)
{
    for (int t = 0; t < DWG_TABLE_COUNT; t++) FreeDwgTable(file, t);
}

// Releases the records and clears the loaded bit together, so the two never disagree afterwards.
// Pointers obtained earlier from GetDwgTableRecord or GetDwgActiveViewport are invalid from here
// on.
int FreeDwgTable(DwgFile* file, int index)
{
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DWG_ERR_INDEX;
    DwgFree(file->tables[index]);
    file->tables[index] = nullptr;
    file->loaded &= ~DWG_TABLE_BITS[index];
    return 0;
}

// Reads a whole table into a new array, one file record at a time through the reader's shared
// buffer. The loaded bit is set only after the last record has parsed, and a failure midway frees
// the partial array. Calling it again for a loaded table reads it afresh.
int LoadDwgTable(DwgReader* reader, int id, int index)
{
    if (!reader)
        return -1;
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DwgFail(reader, DWG_ERR_INDEX);
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    // An error already recorded in the reader blocks the load and is reported again, so it has to
    // be cleared before tables can be loaded.
    if (reader->error)
        return DwgFail(reader, reader->error);
    // The header must come first: the table descriptors are consulted next, and an absent viewport
    // is built from the header values.
    if (!(f->loaded & DWG_HEADER_LOADED))
        return DwgFail(reader, DWG_ERR_NO_HEADER);
    if (!f->table_stream)
        return DwgFail(reader, DWG_ERR_STREAM);
    const DwgTableDesc& desc = f->tables_desc[index];
    if (desc.record_count < 1) {
        // An empty table counts as success, but its loaded bit is not set here. Only the viewport
        // table gets a substitute record.
        if (index != DWG_TABLE_VIEWPORT)
            return 0;
        FreeDwgTable(f, index);
        int rc = MakeDwgActiveViewport(f);
        if (rc)
            return DwgFail(reader, rc);
        f->loaded |= DWG_TABLE_BITS[index];
        return 0;
    }
    // Reset before the seek, so the value also stays -1 when one of the later steps fails.
    f->stream_position = -1;
    if (desc.file_offset < 0 || desc.file_offset > f->file_size ||
        std::fseek(f->table_stream, desc.file_offset, SEEK_SET) != 0)
        return DwgFail(reader, DWG_ERR_STREAM);
    // The records must fit the buffer and the file before anything is
    // allocated for them, and each must hold at least the common start: so
    // the count is bounded by the file's size.
    const int entry_start = f->version == 3 ? 35 : 33;
    // The product is formed in 64 bits so that a large count cannot wrap and slip past the size
    // test. For example, 10 records of 37 bytes need 370 bytes; at offset 1000 in a file of 1300
    // bytes only 300 remain, and the load fails with DWG_ERR_SHORT.
    int64_t bytes = (int64_t)desc.record_size * desc.record_count;
    if (desc.record_size < entry_start || desc.record_size > DWG_BUFFER_SIZE ||
        bytes > f->file_size - desc.file_offset)
        return DwgFail(reader, DWG_ERR_SHORT);
    // The old table is dropped only now, so a failure in the checks above leaves it usable, while
    // a failure from here on leaves the table empty.
    FreeDwgTable(f, index);
    const DwgTableType& type = table_types[index];
    // The array is sized by the record in memory, which differs from desc.record_size, the length
    // of the record in the file.
    f->tables[index] = DwgCalloc((size_t)desc.record_count, type.record_size);
    if (!f->tables[index])
        return DwgFail(reader, DWG_ERR_MEMORY);
    for (int32_t i = 0; i < desc.record_count; i++) {
        size_t size = (size_t)desc.record_size;
        if (std::fread(reader->buffer, 1, size, f->table_stream) != size) {
            FreeDwgTable(f, index);
            return DwgFail(reader, DWG_ERR_SHORT);
        }
        // Each parser is confined to the bytes of its own record. Fields the parser does not read
        // are skipped, because the next record starts from a fresh buffer.
        f->parse_pointer = reader->buffer;
        f->parse_end = reader->buffer + size;
        int rc = type.parse(f, (int)i);
        if (rc) {
            FreeDwgTable(f, index);
            return DwgFail(reader, rc);
        }
    }
    f->loaded |= DWG_TABLE_BITS[index];
    return 0;
}

int IsDwgTableLoaded(DwgReader* reader, int id, int index)
{
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DwgFail(reader, DWG_ERR_INDEX);
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    return (f->loaded & DWG_TABLE_BITS[index]) ? DWG_YES : DWG_NO;
}

// Sets the bit without loading anything. CheckedRecord also wants a table pointer, so marking
// alone does not make records available. An unknown file gives a plain -1 here, not a DwgFail
// result as in ClearDwgTableLoaded.
int MarkDwgTableLoaded(DwgReader* reader, int id, int index)
{
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return -1;
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DwgFail(reader, DWG_ERR_INDEX);
    f->loaded |= DWG_TABLE_BITS[index];
    return 0;
}

// Clears the bit but keeps the records in memory, unlike FreeDwgTable. CheckedRecord refuses them
// until the bit is set again.
int ClearDwgTableLoaded(DwgReader* reader, int id, int index)
{
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DwgFail(reader, DWG_ERR_INDEX);
    f->loaded &= ~DWG_TABLE_BITS[index];
    return 0;
}

// Gives the count from the descriptor, whether or not the table is loaded. For a drawing without
// viewports it stays below 1 even after the *ACTIVE record has been built.
int GetDwgTableCount(DwgReader* reader, int id, int index)
{
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DwgFail(reader, DWG_ERR_INDEX);
    return f->tables_desc[index].record_count;
}

// The file id is ignored, since names belong to the table kinds and not to a drawing. The caller's
// buffer must hold the longest name, VIEWPORTENT, with its ending zero: 12 bytes.
int GetDwgTableName(DwgReader* reader, int, int index, char* out)
{
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DwgFail(reader, DWG_ERR_INDEX);
    std::strcpy(out, table_types[index].name);
    return 0;
}

// Records held by a loaded table: the low 16 bits of the count as a
// signed number, or the one built *ACTIVE record.
static int HeldRecords(const DwgFile* f, int index)
{
    // A count of 300 stays 300, while 40000 becomes -25536. With a negative result every index
    // check fails and the search loops do not run.
    int16_t count = (int16_t)(uint16_t)(uint32_t)f->tables_desc[index].record_count;
    if (index == DWG_TABLE_VIEWPORT && f->tables_desc[index].record_count < 1)
        return f->tables[index] ? 1 : 0;
    return f->tables[index] ? count : 0;
}

// The record of a checked index into *out: 0, or the failure's value.
static int CheckedRecord(DwgReader* reader, int id, int index, int record, DwgTableEntry** out)
{
    *out = nullptr;
    if (index < 0 || index >= DWG_TABLE_COUNT)
        return DwgFail(reader, DWG_ERR_INDEX);
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    // Both tests are needed, because MarkDwgTableLoaded and ClearDwgTableLoaded change the bit
    // without touching the pointer.
    if (!(f->loaded & DWG_TABLE_BITS[index]) || !f->tables[index])
        return DwgFail(reader, DWG_ERR_NOT_LOADED);
    if (record < 0 || record >= HeldRecords(f, index))
        return DwgFail(reader, DWG_ERR_INDEX);
    *out = reinterpret_cast<DwgTableEntry*>(static_cast<char*>(f->tables[index]) +
                                            (size_t)record * table_types[index].record_size);
    return 0;
}

// Returns a pointer into the table itself, or null on failure. The file keeps ownership, and the
// caller may cast the result to the table's own record type.
DwgTableEntry* GetDwgTableRecord(DwgReader* reader, int id, int index, int record)
{
    DwgTableEntry* e;
    CheckedRecord(reader, id, index, record, &e);
    return e;
}

// Copies the whole fixed-size name field, so out must have room for DWG_NAME_SIZE bytes however
// short the name is.
int GetDwgTableEntryName(DwgReader* reader, int id, int index, int record, char* out)
{
    DwgTableEntry* e;
    int rc = CheckedRecord(reader, id, index, record, &e);
    if (e)
        std::memcpy(out, e->name, DWG_NAME_SIZE);
    return e ? 0 : rc;
}

int GetDwgAppidName(DwgReader* reader, int id, int record, char* out)
{
    return GetDwgTableEntryName(reader, id, DWG_TABLE_APPID, record, out);
}

int GetDwgBlockName(DwgReader* reader, int id, int record, char* out)
{
    return GetDwgTableEntryName(reader, id, DWG_TABLE_BLOCK, record, out);
}

int GetDwgDimstyleName(DwgReader* reader, int id, int record, char* out)
{
    return GetDwgTableEntryName(reader, id, DWG_TABLE_DIMSTYLE, record, out);
}

int GetDwgLayerName(DwgReader* reader, int id, int record, char* out)
{
    return GetDwgTableEntryName(reader, id, DWG_TABLE_LAYER, record, out);
}

int GetDwgLtypeName(DwgReader* reader, int id, int record, char* out)
{
    return GetDwgTableEntryName(reader, id, DWG_TABLE_LTYPE, record, out);
}

int GetDwgStyleName(DwgReader* reader, int id, int record, char* out)
{
    return GetDwgTableEntryName(reader, id, DWG_TABLE_STYLE, record, out);
}

int GetDwgStyleFontFile(DwgReader* reader, int id, int style, char* out)
{
    DwgTableEntry* e;
    int rc = CheckedRecord(reader, id, DWG_TABLE_STYLE, style, &e);
    if (!e)
        return rc;
    // This cast relies on the common entry being the first member of the record, as do the other
    // lookups that treat a record as a DwgTableEntry.
    const DwgStyle* s = reinterpret_cast<const DwgStyle*>(e);
    std::strcpy(out, (s->generation_flags & 0x80) ? "" : s->font_file);
    return 0;
}

int GetDwgStyleBigFontFile(DwgReader* reader, int id, int style, char* out)
{
    DwgTableEntry* e;
    int rc = CheckedRecord(reader, id, DWG_TABLE_STYLE, style, &e);
    if (!e)
        return rc;
    const DwgStyle* s = reinterpret_cast<const DwgStyle*>(e);
    // The mask joins two cases: 0x80, which also blanks the main font name, and 0x01, for which
    // the parser read no big font name.
    std::strcpy(out, (s->generation_flags & 0x81) ? "" : s->big_font_file);
    return 0;
}

// Linear search that ignores case and returns the first match, so a later duplicate is never
// found. It tests the table pointer but not the loaded bit, and it does not load the table. A
// missing table, a null name and an unknown name all give -1.
int FindDwgTableEntry(DwgReader* reader, int id, int index, const char* name)
{
    DwgFile* f = FindDwgFile(reader, id);
    if (!f || index < 0 || index >= DWG_TABLE_COUNT || !f->tables[index] || !name)
        return -1;
    int held = HeldRecords(f, index);
    for (int i = 0; i < held; i++) {
        const DwgTableEntry* e = reinterpret_cast<const DwgTableEntry*>(
            static_cast<const char*>(f->tables[index]) + (size_t)i * table_types[index].record_size);
        if (strcasecmp(e->name, name) == 0)
            return i;
    }
    return -1;
}

static int FindInTable(DwgReader* reader, int id, int table, const char* name, int16_t* index)
{
    int i = FindDwgTableEntry(reader, id, table, name);
    if (i < 0)
        return -1;
    // The index is optional: a null pointer turns the call into a plain test for existence. The
    // narrowing loses nothing, as HeldRecords never exceeds 32767.
    if (index)
        *index = (int16_t)i;
    return 0;
}

int FindDwgAppid(DwgReader* reader, int id, const char* name, int16_t* index)
{
    return FindInTable(reader, id, DWG_TABLE_APPID, name, index);
}

int FindDwgBlock(DwgReader* reader, int id, const char* name, int16_t* index)
{
    return FindInTable(reader, id, DWG_TABLE_BLOCK, name, index);
}

int FindDwgDimstyle(DwgReader* reader, int id, const char* name, int16_t* index)
{
    return FindInTable(reader, id, DWG_TABLE_DIMSTYLE, name, index);
}

int FindDwgLayer(DwgReader* reader, int id, const char* name, int16_t* index)
{
    return FindInTable(reader, id, DWG_TABLE_LAYER, name, index);
}

int FindDwgLtype(DwgReader* reader, int id, const char* name, int16_t* index)
{
    return FindInTable(reader, id, DWG_TABLE_LTYPE, name, index);
}

int FindDwgStyle(DwgReader* reader, int id, const char* name, int16_t* index)
{
    return FindInTable(reader, id, DWG_TABLE_STYLE, name, index);
}

// The table must have been loaded before. On success *out points into the file's own array, so it
// must not be freed and lasts only until the table is freed or reloaded; on failure *out is not
// written.
int GetDwgActiveViewport(DwgReader* reader, int id, DwgVport** out)
{
    int i = FindDwgTableEntry(reader, id, DWG_TABLE_VIEWPORT, "*ACTIVE");
    if (i < 0)
        return -1;
    *out = static_cast<DwgVport*>(FindDwgFile(reader, id)->tables[DWG_TABLE_VIEWPORT]) + i;
    return 0;
}

// Lists the blocks that have none of the flag bits 0x1, 0x4, 0x10 and 0x80. The caller receives a
// newly allocated array. When the table is absent or no block qualifies, the call still succeeds,
// with a null array and a count of 0.
int ListDwgBlocks(DwgReader* reader, int id, DwgBlockListEntry** out_array, int* out_count)
{
    *out_array = nullptr;
    *out_count = 0;
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    if (!f->tables[DWG_TABLE_BLOCK])
        return 0;
    const DwgBlockRecord* blocks = static_cast<const DwgBlockRecord*>(f->tables[DWG_TABLE_BLOCK]);
    int held = HeldRecords(f, DWG_TABLE_BLOCK), named = 0;
    // The first pass only counts, so the list can be allocated at its exact size. Its flag mask
    // must stay the same as in the filling loop, or that loop could write past the end.
    for (int i = 0; i < held; i++)
        if (!(blocks[i].e.flags & (0x1 | 0x4 | 0x10 | 0x80)))
            named++;
    if (!named)
        return 0;
    DwgBlockListEntry* list =
        static_cast<DwgBlockListEntry*>(DwgCalloc((size_t)named, sizeof(DwgBlockListEntry)));
    if (!list)
        return DwgFail(reader, DWG_ERR_MEMORY);
    for (int i = 0, n = 0; i < held; i++) {
        if (blocks[i].e.flags & (0x1 | 0x4 | 0x10 | 0x80))
            continue;
        std::memcpy(list[n].name, blocks[i].e.name, DWG_NAME_SIZE);
        // Stores the position in the block table, not in the list. If block 0 is skipped and block
        // 1 kept, list[0].index is 1.
        list[n++].index = i;
    }
    *out_array = list;
    *out_count = named;
    return 0;
}

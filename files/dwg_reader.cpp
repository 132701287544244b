// dwg_reader.cpp: the DWG reader's context and open files, the error
// convention, the file header with its section offsets and table
// descriptors, the version test, the CRC-16, the little-endian readers and
// the default support-file finder.
#include "files/dwg_reader.h"

#include <cstdlib>
#include <cstring>

// Bit 0x20 is left out, so a table's bit must be looked up here and not computed: 1 << 5 would
// give 0x20, while index 5 holds 0x40.
const uint32_t DWG_TABLE_BITS[DWG_TABLE_COUNT] = {0x1,  0x2,  0x4,   0x8,   0x10,
                                                  0x40, 0x80, 0x100, 0x200, 0x400};

// The code stays in reader->error, and later calls such as OpenDwgFile and ReadDwgHeader refuse to
// work while it is set. The callback's return value becomes the failing function's return value;
// without a callback that is -1.
int DwgFail(DwgReader* reader, int code)
{
    if (!reader)
        return -1;
    reader->error = code;
    if (reader->error_callback)
        return reader->error_callback(reader, code);
    return -1;
}

// ---- heap -------------------------------------------------------------------

void* DwgCalloc(size_t count, size_t size)
{
    // A zero count or size gives null, so callers that test the result treat an empty request like
    // a failed one.
    if (count == 0 || size == 0)
        return nullptr;
    return std::calloc(count, size);
}

void DwgFree(void* p)
{
    if (p)
        std::free(p);
}

void* DwgRealloc(void* p, size_t size)
{
    // A first allocation goes through DwgCalloc and comes back zeroed; bytes added by a later
    // growth are not cleared. On failure the old block is still valid and still the caller's.
    if (!p)
        return DwgCalloc(1, size);
    return std::realloc(p, size);
}

// ---- CRC-16 -------------------------------------------------------------------

void InitDwgCrcTable(uint16_t table[256])
{
    // Each entry is the effect of one byte on the CRC, worked out low bit first with the reflected
    // polynomial 0xA001. Entry 1 runs 0xA001, 0xF001, 0xD801, 0xCC01, 0xC601, 0xC301, 0xC181 and
    // ends as 0xC0C1.
    for (unsigned i = 0; i < 256; i++) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; bit++)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        table[i] = (uint16_t)crc;
    }
}

unsigned DwgCrc16(const void* data, size_t length, unsigned seed)
{
    // This table is built on the first call and is separate from the reader's crc_table, so the
    // function needs no reader.
    static uint16_t table[256];
    static bool built = false;
    if (!built) {
        InitDwgCrcTable(table);
        built = true;
    }
    // A seed of 0 selects the default start value 0xC0C1, so a caller cannot ask for a start value
    // of zero. Seeds are cut to 16 bits, which keeps the running value in range.
    unsigned crc = seed ? seed & 0xFFFFu : 0xC0C1u;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; i++)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc & 0xFFFFu;
}

// ---- byte cursors -----------------------------------------------------------------

// Values are assembled byte by byte: the file is little-endian whatever the
// machine, and the buffer gives no alignment.
static bool Holds(const unsigned char* p, const unsigned char* end, size_t bytes)
{
    // The order test comes first because a cursor past the end would give a negative difference,
    // which turns into a huge size_t. Comparing lengths also avoids forming a pointer beyond the
    // buffer.
    return p <= end && (size_t)(end - p) >= bytes;
}

static uint64_t LoadLE(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    // Starts at the highest byte and shifts it up as lower ones come in: bytes 34 12 give 0x12,
    // then 0x1234.
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

int ReadDwgShorts(int16_t* out, int count, const unsigned char** cursor, const unsigned char* end)
{
    // The whole run is checked before anything is stored, so on -1 neither the cursor nor the
    // output has changed. ReadDwgLongs and ReadDwgDoubles keep the same rule.
    if (count < 0 || !Holds(*cursor, end, (size_t)count * 2))
        return -1;
    // The cast through uint16_t drops to the field's width before the sign is applied: bytes FE FF
    // load as 0xFFFE and become -2.
    for (int i = 0; i < count; i++, *cursor += 2) out[i] = (int16_t)(uint16_t)LoadLE(*cursor, 2);
    return count;
}

int ReadDwgLongs(int32_t* out, int count, const unsigned char** cursor, const unsigned char* end)
{
    if (count < 0 || !Holds(*cursor, end, (size_t)count * 4))
        return -1;
    for (int i = 0; i < count; i++, *cursor += 4) out[i] = (int32_t)(uint32_t)LoadLE(*cursor, 4);
    return count;
}

int ReadDwgDoubles(double* out, int count, const unsigned char** cursor, const unsigned char* end)
{
    if (count < 0 || !Holds(*cursor, end, (size_t)count * 8))
        return -1;
    for (int i = 0; i < count; i++, *cursor += 8) {
        uint64_t bits = LoadLE(*cursor, 8);
        // The bit pattern is copied, not converted, because the eight bytes already are an IEEE
        // double. memcpy does this without breaking the aliasing rules.
        std::memcpy(&out[i], &bits, 8);
    }
    return count;
}

static int StoreDwgString(DwgString* string, const char* bytes, int n)
{
    // length serves as the known capacity, so a string that fits reuses its block. After a shorter
    // one is stored the larger capacity is forgotten, and the next longer string calls realloc
    // again, which costs time but is correct.
    if (!string->text || n > string->length) {
        char* grown = static_cast<char*>(DwgRealloc(string->text, (size_t)n + 1));
        // string->text is replaced only after the allocation succeeds, so a failure leaves the old
        // text and length intact.
        if (!grown)
            return -1;
        string->text = grown;
    }
    // An empty string still gets a one-byte block for its terminator, so text is not null after a
    // successful store.
    if (n)
        std::memcpy(string->text, bytes, (size_t)n);
    string->text[n] = 0;
    string->length = (int16_t)n;
    return 0;
}

int ReadDwgString(DwgString* string, const unsigned char** cursor, const unsigned char* end)
{
    int16_t n;
    if (ReadDwgShorts(&n, 1, cursor, end) < 0)
        return DWG_ERR_SHORT;
    // The count has already been consumed here. Stepping back two bytes puts the cursor on the
    // count again, so a short record leaves it where it was on entry.
    if (n < 0 || !Holds(*cursor, end, (size_t)n)) {
        *cursor -= 2;
        return DWG_ERR_SHORT;
    }
    if (StoreDwgString(string, reinterpret_cast<const char*>(*cursor), n) < 0)
        return -1;
    *cursor += n;
    return 0;
}

int SetDwgString(DwgString* string, const char* text)
{
    size_t n = std::strlen(text);
    // length is an int16_t, so 32767 characters is the longest text it can record.
    if (n > 32767)
        return -1;
    return StoreDwgString(string, text, (int)n);
}

void FreeDwgString(DwgString* string)
{
    // Resetting length with the pointer lets the same DwgString be filled or freed again.
    DwgFree(string->text);
    string->text = nullptr;
    string->length = 0;
}

// ---- stream readers -------------------------------------------------------------------

int ReadDwgFileBytes(unsigned char* buf, int n, FILE* stream)
{
    // A partial read counts as failure, though the stream has moved and buf may hold some of the
    // bytes.
    if (n < 0 || std::fread(buf, 1, (size_t)n, stream) != (size_t)n)
        return -1;
    return 0;
}

int ReadDwgFileText(char* buf, int n, FILE* stream)
{
    if (ReadDwgFileBytes(reinterpret_cast<unsigned char*>(buf), n, stream) < 0)
        return -1;
    // buf needs room for n + 1 bytes. On failure no terminator is written.
    buf[n] = 0;
    return 0;
}

// n items of `width` bytes through a small block, converted from little-endian.
template <typename T>
static int ReadFileItems(T* buf, int n, FILE* stream)
{
    unsigned char bytes[8 * sizeof(T)];
    for (int done = 0; done < n;) {
        // Works in blocks of at most eight items, so 20 items are read as 8, 8 and 4. If a later
        // block fails, the earlier ones are already in buf.
        int part = n - done < 8 ? n - done : 8;
        if (ReadDwgFileBytes(bytes, part * (int)sizeof(T), stream) < 0)
            return -1;
        const unsigned char* p = bytes;
        const unsigned char* end = bytes + part * sizeof(T);
        if constexpr (sizeof(T) == 2)
            ReadDwgShorts(buf + done, part, &p, end);
        else if constexpr (sizeof(T) == 4)
            ReadDwgLongs(buf + done, part, &p, end);
        else
            ReadDwgDoubles(buf + done, part, &p, end);
        done += part;
    }
    return 0;
}

int ReadDwgFileWords(int16_t* buf, int n, FILE* stream)
{
    return ReadFileItems(buf, n, stream);
}

int ReadDwgFileLongs(int32_t* buf, int n, FILE* stream)
{
    return ReadFileItems(buf, n, stream);
}

int ReadDwgFileDoubles(double* buf, int n, FILE* stream)
{
    return ReadFileItems(buf, n, stream);
}

static void ParseTableDesc(DwgTableDesc* desc, const unsigned char* p)
{
    // A descriptor is 10 packed bytes: a 2-byte record size, a 4-byte count and a 4-byte file
    // offset. The caller must supply all ten, as there is no bounds check here.
    desc->record_size = (int16_t)(uint16_t)LoadLE(p, 2);
    desc->record_count = (int32_t)(uint32_t)LoadLE(p + 2, 4);
    desc->file_offset = (int32_t)(uint32_t)LoadLE(p + 6, 4);
}

int ReadDwgTableDesc(DwgTableDesc* desc, FILE* stream)
{
    unsigned char bytes[10];
    // Returns 1 for success and 0 for failure, unlike the neighbouring readers, which return 0 and
    // a negative value.
    if (ReadDwgFileBytes(bytes, 10, stream) < 0)
        return 0;
    ParseTableDesc(desc, bytes);
    return 1;
}

// ---- reader and files -------------------------------------------------------------------

DwgReader* NewDwgReader(void)
{
    // The table descriptions and entity types are shared by every reader, so they are set up only
    // once per process.
    static bool tables_made = false;
    if (!tables_made) {
        InitDwgTableDescs();
        InitDwgEntityTypes();
        tables_made = true;
    }
    DwgReader* reader = static_cast<DwgReader*>(DwgCalloc(1, sizeof(DwgReader)));
    if (!reader)
        return nullptr;
    reader->buffer = static_cast<unsigned char*>(DwgCalloc(DWG_BUFFER_SIZE, 1));
    if (!reader->buffer) {
        DwgFree(reader);
        return nullptr;
    }
    InitDwgCrcTable(reader->crc_table);
    // Drawing is the default for entities until SetDwgEntityCallback replaces it. Every other
    // field starts as zero, including the error code and the first file id.
    reader->entity_callback = DrawDwgEntity;
    return reader;
}

static void CloseStreams(DwgFile* file)
{
    if (file->table_stream)
        std::fclose(file->table_stream);
    // table_stream and block_stream may be the same FILE, which must be closed only once.
    // current_stream and entity_stream are not closed themselves, since OpenDwgFile makes them
    // aliases of table_stream.
    if (file->block_stream && file->block_stream != file->table_stream)
        std::fclose(file->block_stream);
    file->current_stream = file->table_stream = file->block_stream = file->entity_stream = nullptr;
    file->stream_position = file->block_stream_position = -1;
}

static void FreeDwgFileRecord(DwgFile* file)
{
    CloseStreams(file);
    // Pops saved cursors until PopDwgCursor reports something other than 0, before the tables and
    // segment blocks are released.
    while (PopDwgCursor(file) == 0) {
    }
    FreeDwgTables(file);
    for (DwgSegmentBlock* b = file->segment_blocks; b;) {
        // next is read before the block is freed, since the link lives inside the block.
        DwgSegmentBlock* next = b->next;
        DwgFree(b);
        b = next;
    }
    DwgFree(file);
}

void FreeDwgReader(DwgReader** reader)
{
    if (!reader || !*reader)
        return;
    DwgReader* r = *reader;
    while (r->files) {
        // The list head moves on only after the record is freed, so next must be saved first.
        DwgFile* next = r->files->next;
        FreeDwgFileRecord(r->files);
        r->files = next;
    }
    DwgFree(r->buffer);
    std::memset(r, 0, sizeof *r);
    DwgFree(r);
    *reader = nullptr;
}

DwgFile* FindDwgFile(DwgReader* reader, int id)
{
    if (!reader)
        return nullptr;
    // A missing id gives null without raising an error; callers decide whether to report it
    // through DwgFail.
    for (DwgFile* f = reader->files; f; f = f->next)
        if (f->id == id)
            return f;
    return nullptr;
}

int OpenDwgFile(DwgReader* reader, const char* path)
{
    // An earlier error makes this return -1 at once, without calling the error callback again.
    if (!reader || reader->error || !path)
        return -1;
    FILE* stream = std::fopen(path, "rb");
    if (!stream)
        return DwgFail(reader, DWG_ERR_OPEN);
    // Block definitions are read between the entities that insert them: a
    // stream of their own keeps both streams' buffers where they read.
    FILE* blocks = std::fopen(path, "rb");
    if (!blocks) {
        std::fclose(stream);
        return DwgFail(reader, DWG_ERR_OPEN);
    }
    DwgFile* file = static_cast<DwgFile*>(DwgCalloc(1, sizeof(DwgFile)));
    if (!file) {
        std::fclose(stream);
        std::fclose(blocks);
        return DwgFail(reader, DWG_ERR_MEMORY);
    }
    file->reader = reader;
    // Ids count up from 0 and are not reused within a reader, so 0 is a valid id and a closed
    // file's id does not come to mean another file.
    file->id = reader->next_id++;
    file->stream_position = file->block_stream_position = -1;
    file->current_stream = file->table_stream = file->entity_stream = stream;
    file->block_stream = blocks;
    // The record was zeroed, so leaving the last byte untouched keeps the stored path terminated.
    // A longer path is cut in the record, though the streams were opened with the full one.
    std::strncpy(file->path, path, DWG_PATH_SIZE - 1);
    file->next = reader->files;
    reader->files = file;
    return file->id;
}

int CloseDwgFile(DwgReader* reader, int id)
{
    if (!reader)
        return -1;
    // link points at the pointer that leads to the current record, either the list head or a
    // previous next, so unlinking the first file needs no special case.
    for (DwgFile** link = &reader->files; *link; link = &(*link)->next) {
        if ((*link)->id == id) {
            DwgFile* file = *link;
            *link = file->next;
            FreeDwgFileRecord(file);
            return 0;
        }
    }
    return DwgFail(reader, DWG_ERR_NO_FILE);
}

DwgFile* CloseDwgStream(DwgReader* reader, int id)
{
    DwgFile* file = FindDwgFile(reader, id);
    if (!file)
        return nullptr;
    // Only the streams go; the record, its header and its tables stay in the list and remain
    // usable. A later ReadDwgHeader on it fails with DWG_ERR_STREAM.
    CloseStreams(file);
    return file;
}

void SetDwgEntityCallback(DwgReader* reader, DwgEntityCallback fn)
{
    if (reader)
        reader->entity_callback = fn;
}

intptr_t SetDwgUserData(DwgReader* reader, intptr_t value)
{
    if (reader)
        reader->user_data = value;
    return value;
}

intptr_t GetDwgUserData(DwgReader* reader)
{
    return reader ? reader->user_data : 0;
}

void SetDwgFontFinder(DwgReader* reader, DwgFileFinder fn)
{
    if (reader)
        reader->file_finder = fn;
}

void SetDwgErrorCallback(DwgReader* reader, DwgErrorCallback fn)
{
    if (reader)
        reader->error_callback = fn;
}

void SetDwgAuxPointer(DwgReader* reader, intptr_t value)
{
    if (reader)
        reader->aux = value;
}

int DwgVersionCode(const char* text)
{
    // The codes rise with the format's age order, so callers can compare them: ReadDwgHeader
    // refuses anything below 2, which covers both AC1004 and unknown text.
    if (std::strcmp(text, "AC1004") == 0)
        return 1;
    if (std::strcmp(text, "AC1006") == 0)
        return 2;
    if (std::strcmp(text, "AC1009") == 0)
        return 3;
    return 0;
}

int IsDwgHeaderRead(DwgReader* reader, int id)
{
    if (!reader)
        return -1;
    DwgFile* file = FindDwgFile(reader, id);
    if (!file)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    // Passing the stored code back through DwgFail leaves it unchanged but runs the error callback
    // again.
    if (reader->error)
        return DwgFail(reader, reader->error);
    return (file->loaded & DWG_HEADER_LOADED) ? DWG_YES : DWG_NO;
}

// ---- the file header -------------------------------------------------------------------

// The header after the 20 bytes of version and header text, as runs of the
// full layout. A run marked optional is present only when its test on the
// version and header level passes.
enum HeaderRun { ALWAYS, LEVEL_81, LEVEL_160, LEVEL_205 };
// offset is the place in the in-memory image, not in the file. At level 100 only the level 81
// optional run is present, so the image keeps its fixed positions while the file holds 1693 bytes
// after the first 20.
static const struct {
    int offset, width;
    HeaderRun when;
} header_runs[] = {
    {20, 985, ALWAYS},      // section offsets, five descriptors, values up to 1005
    {1005, 2, LEVEL_81},    // a value of header level 81 on
    {1007, 291, ALWAYS},    // UCS descriptor .. the values at 1290
    {1298, 10, LEVEL_160},  // APPID descriptor (version 3) or 12 skipped bytes (version 2)
    {1308, 2, LEVEL_160},
    {1310, 413, ALWAYS},    // .. the values at 1715
    {1723, 2, LEVEL_205},
    {1725, 2, ALWAYS},
};

static bool RunPresent(HeaderRun when, int level)
{
    switch (when) {
    case LEVEL_81: return level >= 81;
    case LEVEL_160: return level > 159;
    case LEVEL_205: return level > 204;
    default: return true;
    }
}

// File offsets of the table descriptors in the full layout, by table index.
static const int desc_offsets[DWG_TABLE_COUNT] = {1298, 44, 1314, 54, 74, 64, 1007, 84, 1280, 1695};

int ReadDwgHeader(DwgReader* reader, int id)
{
    if (!reader)
        return -1;
    DwgFile* file = FindDwgFile(reader, id);
    if (!file)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    if (reader->error)
        return DwgFail(reader, reader->error);
    if (!file->table_stream)
        return DwgFail(reader, DWG_ERR_STREAM);
    FILE* stream = file->current_stream = file->table_stream;
    // The seeks below move the stream, so any remembered position is dropped first.
    file->stream_position = -1;
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return DwgFail(reader, DWG_ERR_STREAM);
    long size = std::ftell(stream);
    if (size < 0 || std::fseek(stream, 0, SEEK_SET) != 0)
        return DwgFail(reader, DWG_ERR_STREAM);
    file->file_size = size;

    unsigned char* image = file->header_values;
    // Clearing the image makes optional runs that the file lacks read as zero.
    std::memset(image, 0, DWG_HEADER_SIZE);
    if (ReadDwgFileText(file->version_text, 6, stream) < 0)
        return DwgFail(reader, DWG_ERR_VERSION);
    file->version = (int16_t)DwgVersionCode(file->version_text);
    if (file->version < 2)
        return DwgFail(reader, DWG_ERR_VERSION);
    std::memcpy(image, file->version_text, 6);
    if (ReadDwgFileText(file->header_text, 14, stream) < 0)
        return DwgFail(reader, DWG_ERR_SHORT);
    std::memcpy(image + 6, file->header_text, 14);
    // The level sits inside the header text, at image bytes 17 and 18, and must be known before
    // the runs are read because it decides which of them exist.
    file->header_level = (int16_t)(uint16_t)LoadLE(image + 17, 2);

    // A header cut short would leave values of nothing: refuse it whole.
    for (const auto& run : header_runs) {
        if (!RunPresent(run.when, file->header_level))
            continue;
        unsigned char* into = image + run.offset;
        int width = run.width;
        unsigned char skipped[12];
        // Version 2 has 12 bytes here instead of 10. They go to a scratch buffer to keep the
        // stream in step, and the APPID descriptor stays zero, giving it a record count of 0.
        if (run.offset == 1298 && file->version == 2) {
            into = skipped;
            width = 12;
        }
        if (ReadDwgFileBytes(into, width, stream) < 0)
            return DwgFail(reader, DWG_ERR_SHORT);
    }
    const unsigned char* sections = image + 20;
    // Six 4-byte offsets fill image bytes 20 to 43, ending exactly where the first table
    // descriptor begins at 44.
    ReadDwgLongs(file->sections, 6, &sections, image + 44);
    for (int t = 0; t < DWG_TABLE_COUNT; t++) ParseTableDesc(&file->tables_desc[t], image + desc_offsets[t]);
    // Set last, so a header that failed part way is not marked as loaded by this call.
    file->loaded |= DWG_HEADER_LOADED;
    return 0;
}

int ReadDwgHeaderAndTables(DwgReader* reader, int id)
{
    // Anything but DWG_YES leads to ReadDwgHeader, which reports a bad id or a standing error
    // itself.
    if (IsDwgHeaderRead(reader, id) != DWG_YES) {
        int rc = ReadDwgHeader(reader, id);
        if (rc != 0)
            return rc;
    }
    for (int t = DWG_TABLE_APPID; t <= DWG_TABLE_VIEWPORT; t++) {
        // Tables already loaded are skipped, so after a stop part way the tables that were read
        // are not read again.
        if (IsDwgTableLoaded(reader, id, t) == DWG_YES)
            continue;
        int rc = LoadDwgTable(reader, id, t);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// ---- support files ---------------------------------------------------------------------

static bool Opens(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Returns 0 only when a path was written to out. A name that opens as given returns 1 with out
// untouched, the same as a name not found, so the caller goes on with the name it has.
int FindDwgSupportFile(char* out, const char* name, const char*, int)
{
    if (Opens(name))
        return 1;
    const char* folders = std::getenv("ACAD");
    if (!folders)
        return 1;
    size_t name_length = std::strlen(name);
    // Walks the semicolon-separated folders in order and the first match wins. Empty entries, as
    // in "a;;b", have length 0 and are skipped.
    for (const char* start = folders; *start;) {
        const char* stop = std::strchr(start, ';');
        size_t length = stop ? (size_t)(stop - start) : std::strlen(start);
        // A folder and name too long for the path buffer cannot be the file.
        if (length && length + 1 + name_length < DWG_PATH_SIZE) {
            char path[DWG_PATH_SIZE];
            std::memcpy(path, start, length);
            path[length] = '/';
            // Copies the terminator along with the name. The strict size test above leaves room
            // for it, and out needs up to DWG_PATH_SIZE bytes for the same reason.
            std::memcpy(path + length + 1, name, name_length + 1);
            if (Opens(path)) {
                std::memcpy(out, path, length + 1 + name_length + 1);
                return 0;
            }
        }
        if (!stop)
            break;
        start = stop + 1;
    }
    return 1;
}

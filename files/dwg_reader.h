// dwg_reader.h: the reader of DWG drawings of versions "AC1006" and
// "AC1009": the reader context, open drawings, the file header, the ten
// symbol tables and the entity loops that hand every entity to a callback.
// It uses nothing of the program but the run-time library and the console.
//
// Failures follow one convention: a function failing with code c stores c
// in the reader's `error` and returns the error callback's result for
// (reader, c) when one is installed, else -1. OpenDwgFile, ReadDwgHeader,
// IsDwgHeaderRead and LoadDwgTable refuse to run while `error` is set.
// Everything read from the file is checked against the bytes held: a
// field that runs past its record or entity fails with DWG_ERR_SHORT.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum {
    DWG_BUFFER_SIZE = 16896,  // bytes of the read buffer: one record or entity
    DWG_TABLE_COUNT = 10,
    DWG_HEADER_SIZE = 1727,   // bytes of a header with every optional field
    DWG_PATH_SIZE = 256,      // a path of at most 255 characters and its NUL
    DWG_NAME_SIZE = 32,       // a table record name of at most 31 characters
    DWG_MAX_BLOCK_LEVELS = 64,
    DWG_MAX_DASHES = 255,
};

// Error codes kept in DwgReader::error.
enum {
    DWG_ERR_STREAM = -102,      // no stream, or positioning or telling failed
    DWG_ERR_OPEN = -103,        // the file cannot be opened
    DWG_ERR_SHORT = -104,       // a header, record or entity runs past the data
    DWG_ERR_VERSION = -105,     // neither "AC1006" nor "AC1009"
    DWG_ERR_NO_HEADER = -106,   // header (ReadDwgBlock: BLOCK table) not read
    DWG_ERR_MEMORY = -107,
    DWG_ERR_NO_FILE = -110,     // no open file has the id
    DWG_ERR_SEEK_ENTITY = -111, // positioning for the next entity failed
    DWG_ERR_BLOCK_INDEX = -114, // block index out of range, or nested too deep
    DWG_ERR_INDEX = -116,       // table or record index out of range
    DWG_ERR_NOT_LOADED = -118,  // the table is not loaded
    DWG_ERR_CRC = -119,
    DWG_ERR_FONT = -120,
};
// ReadDwgEntities' normal end, and the answers of the loaded queries.
enum { DWG_END_OF_ENTITIES = -3, DWG_YES = 100, DWG_NO = -100 };

// Table indexes; the loaded mask's bit of each is DWG_TABLE_BITS[index],
// and DWG_HEADER_LOADED marks the header.
enum {
    DWG_TABLE_APPID = 0,
    DWG_TABLE_BLOCK = 1,
    DWG_TABLE_DIMSTYLE = 2,
    DWG_TABLE_LAYER = 3,
    DWG_TABLE_LTYPE = 4,
    DWG_TABLE_STYLE = 5,
    DWG_TABLE_UCS = 6,
    DWG_TABLE_VIEW = 7,
    DWG_TABLE_VIEWPORT = 8,
    DWG_TABLE_VIEWPORTENT = 9,
};
enum { DWG_HEADER_LOADED = 0x1000 };

// Entity types (bits 0-6 of an entity's first byte).
enum {
    DWG_LINE = 1,
    DWG_POINT = 2,
    DWG_CIRCLE = 3,
    DWG_SHAPE = 4,
    DWG_REPEAT = 5,
    DWG_ENDREP = 6,
    DWG_TEXT = 7,
    DWG_ARC = 8,
    DWG_TRACE = 9,
    DWG_ENT10 = 10,
    DWG_SOLID = 11,
    DWG_BLOCK = 12,
    DWG_ENDBLK = 13,
    DWG_INSERT = 14,
    DWG_ATTDEF = 15,
    DWG_ATTRIB = 16,
    DWG_SEQEND = 17,
    DWG_ENT18 = 18,
    DWG_POLYLINE = 19,
    DWG_VERTEX = 20,
    DWG_LINE3D = 21,
    DWG_3DFACE = 22,
    DWG_DIMENSION = 23,
    DWG_VIEWPORT = 24,
    DWG_TYPE_COUNT = 26,  // types 0 .. 25 have table entries (0 and 25 empty)
};

struct DwgReader;
struct DwgFile;
struct DwgEntity;

// A counted string: length bytes of text on the heap and a NUL after them.
// The text is owned by the record holding the string.
struct DwgString {
    int16_t length;
    char* text;  // null until first set
};

// What the entity callback receives. It returns 0 to go on; any other value
// ends the loop, which returns it.
struct DwgEntityCall {
    DwgFile* file;
    DwgEntity* entity;  // owned by the loop; copy what is kept
    int32_t status;     // the reader's error in ReadDwgEntities (normally 0), 0 in ReadDwgBlock
    intptr_t user_data;
};
typedef int (*DwgEntityCallback)(DwgEntityCall* call);
typedef int (*DwgErrorCallback)(DwgReader* reader, int code);
// Writes a found path (at most DWG_PATH_SIZE bytes with its NUL) into out
// and returns 0, or returns non-zero when the name is to be used unchanged.
// purpose: 1 external drawing, 2 font.
typedef int (*DwgFileFinder)(char* out, const char* name, const char* drawing_path, int purpose);

struct DwgReader {
    int32_t error;    // the code of the last failure, 0 when none
    int32_t next_id;  // the id of the next opened file; only grows
    DwgEntityCallback entity_callback;  // null: none
    intptr_t user_data;                 // for the callback's owner
    intptr_t aux;                       // SetDwgAuxPointer; never read by the reader
    DwgFileFinder file_finder;
    DwgErrorCallback error_callback;
    DwgFile* files;          // open drawings, newest first; owned
    unsigned char* buffer;   // DWG_BUFFER_SIZE bytes; owned
    uint16_t crc_table[256];
};

// One level of reading: the entity section, or one block definition.
struct DwgBlockRecord;
struct DwgCursor {
    DwgCursor* previous;
    DwgFile* file;
    FILE* stream;       // borrowed from the file
    int32_t position;   // file offset of the next entity
    DwgEntity* entity;  // owned; zeroed before each entity
    int16_t depth;      // 0 entity section, 1 inside a block definition
    int32_t block_start;
    int16_t value;      // ReadDwgBlock's user value (the inserting entity's layer)
    DwgBlockRecord* block;  // the BLOCK record being read; null at depth 0
    double polyline_extrusion[3];  // of the last POLYLINE, for its vertices
};

struct DwgTableDesc {
    int16_t record_size;   // bytes of one record in the file
    int32_t record_count;  // the lookups check indexes against its low 16 bits
    int32_t file_offset;   // absolute offset of the first record
};

// One line segment stored by the drawing renderer, transformed, with its
// resolved colour.
struct DwgSegment {
    float start[3], end[3];
    int16_t colour;
};
enum { DWG_SEGMENTS_PER_BLOCK = 2048 };
// A block of line segments stored by the drawing renderer: one heap block;
// CloseDwgFile frees the chain.
struct DwgSegmentBlock {
    DwgSegmentBlock* next;
    int32_t capacity;  // DWG_SEGMENTS_PER_BLOCK
    int32_t used;
    DwgSegment segments[DWG_SEGMENTS_PER_BLOCK];
};

struct DwgFile {
    DwgFile* next;
    DwgReader* reader;
    int32_t id;
    FILE* current_stream;
    FILE* table_stream;    // also the entity stream
    FILE* block_stream;    // the file opened a second time
    FILE* entity_stream;
    DwgCursor* cursors;    // top of the stack; owned
    char path[DWG_PATH_SIZE];
    uint32_t loaded;       // table bits and DWG_HEADER_LOADED
    // The record or entity being parsed: the parse pointer runs through the
    // reader's buffer and never passes parse_end.
    const unsigned char* parse_pointer;
    const unsigned char* parse_end;
    char version_text[7];
    int16_t version;       // 2 "AC1006", 3 "AC1009"
    int16_t header_level;  // decides three optional header fields
    int64_t file_size;     // bytes of the file, taken when the header is read
    // entity section start and end, block section start, three kept offsets
    int32_t sections[6];
    DwgTableDesc tables_desc[DWG_TABLE_COUNT];
    void* tables[DWG_TABLE_COUNT];  // record arrays; owned
    double extents_min[3], extents_max[3];
    DwgSegmentBlock* segment_blocks;  // owned
    char header_text[15];
    // The header as it would lie in a file holding every optional field:
    // each value sits at its offset of the full layout whatever the file's
    // version and header level; absent fields are zero. Little-endian.
    unsigned char header_values[DWG_HEADER_SIZE];
    int32_t block_levels;  // ReadDwgBlock calls under way on this file
    // Where the entity and the block stream stand after the entity reads,
    // so that the next entity is positioned only when another level moved
    // its stream; -1 when unknown (the header and table readers move the
    // entity stream).
    int64_t stream_position;
    int64_t block_stream_position;
};

// ---- symbol table records ----------------------------------------------------

// The start of every table record.
struct DwgTableEntry {
    int16_t flags;
    char name[DWG_NAME_SIZE];
    int16_t use;  // version 3 only; 0 in version 2
};
struct DwgAppid {
    DwgTableEntry e;
};
// flags 0x1 anonymous, 0x4 external reference, 0x10 dependent on one,
// 0x80 skipped by ReadDwgBlock.
struct DwgBlockRecord {
    DwgTableEntry e;
    int32_t offset;  // from the block section start, top two bits cleared
    int16_t index;   // the record's own index
};
struct DwgDimstyle {
    DwgTableEntry e;
    double values[15];
    int16_t bytes[14];
    char texts16[2][17];
    char texts33[3][34];
    int16_t words[3];
    double values2[2];
};
// flags 0x1 frozen; a negative colour means the layer is off.
struct DwgLayer {
    DwgTableEntry e;
    int16_t colour;
    int16_t line_type;
};
struct DwgLtype {
    DwgTableEntry e;
    char description[49];
    int16_t alignment;
    int16_t dash_count;
    double pattern_length;
    double dashes[DWG_MAX_DASHES];
};
struct DwgStyle {
    DwgTableEntry e;
    double height, width_factor, oblique;
    int16_t generation_flags;
    double last_height;
    char font_file[65];
    char big_font_file[65];  // empty when generation flag 0x1 is set
};
struct DwgUcs {
    DwgTableEntry e;
    double origin[3], x_direction[3], y_direction[3];
};
struct DwgView {
    DwgTableEntry e;
    double v1;
    double v2[3];  // two from the file and 0
    double v3;
    double v4[3];
    int16_t w1;
    double v5[3];
    double v6[4];
    int16_t w2;
};
struct DwgVport {
    DwgTableEntry e;
    double lower_left[2], upper_right[2];
    double a[3], b[3];
    double c, d;
    double m[3];  // x, y from the file and 0
    double e_value, f, g, h;
    int16_t words[8];
    double i;
    double j[3];  // the pair and a further 0
    double k[2], l[2];
};
struct DwgVportEnt {
    DwgTableEntry e;
};

// ---- entities -----------------------------------------------------------------

struct DwgLineBody {
    double start[3], end[3];
};
struct DwgPointBody {
    double point[3];
    double angle;
};
struct DwgCircleBody {
    double centre[3];
    double radius;
};
struct DwgArcBody {
    double centre[3];
    double radius, start_angle, end_angle;  // radians
};
struct DwgTraceBody {  // TRACE, SOLID and 3DFACE
    double corners[4][3];
    int16_t invisible_edges;  // 3DFACE of version 3
};
struct DwgTextBody {
    double point[3];
    double height;
    DwgString text;
    double rotation, width_factor, oblique;
    int16_t style, generation_flags, horizontal_alignment, vertical_alignment;
    double alignment_point[3];
};
struct DwgAttributeBody {  // ATTDEF (value is the default value) and ATTRIB (no prompt)
    double point[3];
    double height;
    DwgString value, prompt, tag;
    int16_t attribute_flags, field_length;
    double rotation, width_factor, oblique;
    int16_t style, generation_flags, horizontal_alignment, vertical_alignment;
    double alignment_point[3];
};
struct DwgBlockBody {
    double base[3];
    DwgString xref_name, second_text;  // version 3 only
    int16_t block_flags;  // of the BLOCK record being read (0 at depth 0)
    int16_t block_index;
};
struct DwgEndblkBody {
    int32_t block_start;
};
struct DwgInsertBody {
    int16_t block_index;
    double point[3];
    int16_t attributes_follow;
    double scale[3];
    double rotation;
    int16_t columns, rows;
    double column_spacing, row_spacing;
};
struct DwgSeqendBody {
    int32_t value;
};
struct DwgPolylineBody {
    int16_t polyline_flags;
    double start_width, end_width;
    int16_t m_count, n_count;
    int16_t words[3];
};
struct DwgVertexBody {
    double point[3];
    double start_width, end_width, bulge;
    int16_t vertex_flags;
    double tangent;
    int16_t faces[4];
};
struct DwgDimensionBody {
    int16_t block_index;
    double definition_point[3];
    double text_point[3];    // x, y and 0
    double insert_point[3];  // x, y and 0
    int16_t dimension_type;
    DwgString text;
    double points[3][3];
    double point2[3];  // a 2D point
    double values[5];
    int16_t dimstyle;  // -1 when absent in version 3
};
struct DwgViewportBody {
    double centre[3];
    double width, height;
    int16_t value;
};

struct DwgEntity {
    int32_t position;  // file offset of the entity's first byte
    int16_t type;
    int16_t erased;
    int16_t layer;
    int16_t colour;     // 256 by layer when absent, 0 by block
    int16_t line_type;  // -1 when absent
    int16_t paper_space;
    double elevation;
    double thickness;
    int16_t handle_length;
    unsigned char handle[8];  // right-aligned, leading bytes zero
    int16_t extended_data_length;
    unsigned char* extended_data;  // owned
    double extrusion[3];           // (0, 0, 1) when the file gives none
    union {
        DwgLineBody line;
        DwgPointBody point;
        DwgCircleBody circle;
        DwgArcBody arc;
        DwgTraceBody trace;
        DwgTextBody text;
        DwgAttributeBody attribute;
        DwgBlockBody block;
        DwgEndblkBody endblk;
        DwgInsertBody insert;
        DwgSeqendBody seqend;
        DwgPolylineBody polyline;
        DwgVertexBody vertex;
        DwgDimensionBody dimension;
        DwgViewportBody viewport;
    };
};

// ---- dwg_reader.cpp ----------------------------------------------------------

// A new reader with DrawDwgEntity as its callback, or null when memory runs out.
DwgReader* NewDwgReader(void);
// Closes every open file, frees the reader and sets *reader to null.
void FreeDwgReader(DwgReader** reader);
// The new file's id (0, 1, 2 ... never reused), or a failure: -1 for a null
// reader or a set error, DWG_ERR_OPEN, DWG_ERR_MEMORY. Nothing is read yet.
int OpenDwgFile(DwgReader* reader, const char* path);
// 0, or DWG_ERR_NO_FILE.
int CloseDwgFile(DwgReader* reader, int id);
// Closes the file's stream and keeps its record, which it returns (null
// when no open file has the id).
DwgFile* CloseDwgStream(DwgReader* reader, int id);
void SetDwgEntityCallback(DwgReader* reader, DwgEntityCallback fn);
intptr_t SetDwgUserData(DwgReader* reader, intptr_t value);
intptr_t GetDwgUserData(DwgReader* reader);
void SetDwgFontFinder(DwgReader* reader, DwgFileFinder fn);
void SetDwgErrorCallback(DwgReader* reader, DwgErrorCallback fn);
void SetDwgAuxPointer(DwgReader* reader, intptr_t value);
// DWG_YES or DWG_NO; -1 for a null reader; DWG_ERR_NO_FILE; a set error.
int IsDwgHeaderRead(DwgReader* reader, int id);
// Reads the file header: 0, or DWG_ERR_STREAM, DWG_ERR_VERSION,
// DWG_ERR_SHORT (the file ends inside the header), DWG_ERR_NO_FILE.
int ReadDwgHeader(DwgReader* reader, int id);
// The header when not read, then the tables APPID .. VIEWPORT that are not
// loaded; the first failure, else 0.
int ReadDwgHeaderAndTables(DwgReader* reader, int id);
DwgFile* FindDwgFile(DwgReader* reader, int id);
// 2 "AC1006", 3 "AC1009", 1 "AC1004", 0 anything else (exact, case counts).
int DwgVersionCode(const char* text);

// Little-endian readers on a byte cursor that stops at end: each reads
// count values and returns count, or reads nothing and returns -1 when the
// bytes before end do not hold them.
int ReadDwgShorts(int16_t* out, int count, const unsigned char** cursor, const unsigned char* end);
int ReadDwgLongs(int32_t* out, int count, const unsigned char** cursor, const unsigned char* end);
int ReadDwgDoubles(double* out, int count, const unsigned char** cursor, const unsigned char* end);
// A 16-bit length n and n bytes into the counted string: 0, -1 out of
// memory, DWG_ERR_SHORT when the length is negative or runs past end.
int ReadDwgString(DwgString* string, const unsigned char** cursor, const unsigned char* end);
// The same from a NUL-terminated text (at most 32767 bytes): 0 or -1.
int SetDwgString(DwgString* string, const char* text);
void FreeDwgString(DwgString* string);

// Stream readers of the header: n items of 1, 2, 4, 8 bytes; 0 when all
// came, -1 when fewer. ReadDwgFileText also stores a NUL after the bytes.
int ReadDwgFileText(char* buf, int n, FILE* stream);
int ReadDwgFileBytes(unsigned char* buf, int n, FILE* stream);
int ReadDwgFileWords(int16_t* buf, int n, FILE* stream);
int ReadDwgFileLongs(int32_t* buf, int n, FILE* stream);
int ReadDwgFileDoubles(double* buf, int n, FILE* stream);
// A 10-byte table descriptor; 1 when all of it was read.
int ReadDwgTableDesc(DwgTableDesc* desc, FILE* stream);

// The reflected CRC-16 of polynomial 0xA001; a seed of 0 starts at 0xC0C1.
unsigned DwgCrc16(const void* data, size_t length, unsigned seed);
void InitDwgCrcTable(uint16_t table[256]);

// The default finder: 1 when the name opens as it is; else the first
// folder of the environment variable "ACAD" (";"-separated) where it opens,
// written to out, and 0; 1 when none.
int FindDwgSupportFile(char* out, const char* name, const char* drawing_path, int purpose);

// Zeroed heap memory, null for a zero count or size or when none is left.
void* DwgCalloc(size_t count, size_t size);
void DwgFree(void* p);
// p grown to size bytes; one zeroed block when p is null.
void* DwgRealloc(void* p, size_t size);

// ---- dwg_tables.cpp ----------------------------------------------------------

// Table names and loaded bits by index.
extern const uint32_t DWG_TABLE_BITS[DWG_TABLE_COUNT];
void InitDwgTableDescs(void);
// Loads one table (the built "*ACTIVE" record for an empty VIEWPORT
// table): 0, or DWG_ERR_INDEX, DWG_ERR_NO_FILE, DWG_ERR_NO_HEADER,
// DWG_ERR_STREAM, DWG_ERR_SHORT, DWG_ERR_MEMORY, a set error.
int LoadDwgTable(DwgReader* reader, int id, int index);
int IsDwgTableLoaded(DwgReader* reader, int id, int index);
int MarkDwgTableLoaded(DwgReader* reader, int id, int index);
int ClearDwgTableLoaded(DwgReader* reader, int id, int index);
int GetDwgTableCount(DwgReader* reader, int id, int index);
// out holds DWG_NAME_SIZE bytes (12 for the table names).
int GetDwgTableName(DwgReader* reader, int id, int index, char* out);
int GetDwgTableEntryName(DwgReader* reader, int id, int index, int record, char* out);
int GetDwgAppidName(DwgReader* reader, int id, int record, char* out);
int GetDwgBlockName(DwgReader* reader, int id, int record, char* out);
int GetDwgDimstyleName(DwgReader* reader, int id, int record, char* out);
int GetDwgLayerName(DwgReader* reader, int id, int record, char* out);
int GetDwgLtypeName(DwgReader* reader, int id, int record, char* out);
int GetDwgStyleName(DwgReader* reader, int id, int record, char* out);
// out holds 65 bytes.
int GetDwgStyleFontFile(DwgReader* reader, int id, int style, char* out);
int GetDwgStyleBigFontFile(DwgReader* reader, int id, int style, char* out);
// The record of a checked index (null after a failure, which is reported).
DwgTableEntry* GetDwgTableRecord(DwgReader* reader, int id, int index, int record);
// 0 and the first index whose name matches without regard to case, or -1.
int FindDwgAppid(DwgReader* reader, int id, const char* name, int16_t* index);
int FindDwgBlock(DwgReader* reader, int id, const char* name, int16_t* index);
int FindDwgDimstyle(DwgReader* reader, int id, const char* name, int16_t* index);
int FindDwgLayer(DwgReader* reader, int id, const char* name, int16_t* index);
int FindDwgLtype(DwgReader* reader, int id, const char* name, int16_t* index);
int FindDwgStyle(DwgReader* reader, int id, const char* name, int16_t* index);
int FindDwgTableEntry(DwgReader* reader, int id, int index, const char* name);
// The VIEWPORT record named "*ACTIVE" into *out: 0, or -1 when there is none.
int GetDwgActiveViewport(DwgReader* reader, int id, DwgVport** out);
struct DwgBlockListEntry {
    char name[DWG_NAME_SIZE];
    int32_t index;
};
// The named blocks that are not anonymous, external, dependent nor
// skipped: a new array (the caller frees it with DwgFree) and its count;
// null and 0 when there is none. 0, DWG_ERR_MEMORY or a check's failure.
int ListDwgBlocks(DwgReader* reader, int id, DwgBlockListEntry** out_array, int* out_count);
void FreeDwgTables(DwgFile* file);
int FreeDwgTable(DwgFile* file, int index);

// ---- dwg_entities.cpp --------------------------------------------------------

void InitDwgEntityTypes(void);
// Reads the entity section from its start, handing each entity to the
// callback: DWG_END_OF_ENTITIES after the last, or the first failure or
// non-zero callback result. The reader's error is cleared after each entity.
int ReadDwgEntities(DwgReader* reader, int id);
// Reads the definition of block block_index up to its ENDBLK: 0, a failure
// or a callback's result; DWG_ERR_BLOCK_INDEX also for a 65th nested level.
int ReadDwgBlock(DwgReader* reader, int id, int block_index, int value);
// One entity of the top cursor: 0, DWG_END_OF_ENTITIES, or a failure.
int ReadDwgEntity(DwgFile* file);
// A zeroed record able to hold any type, or null (a type without a record).
DwgEntity* NewDwgEntity(int type);
void ClearDwgEntity(DwgEntity* entity);  // frees what the record owns
void FreeDwgEntity(DwgEntity* entity);
// 0 / null outside 1 .. 25 and for types without a record / name.
int GetDwgEntitySize(int type);
const char* GetDwgEntityTypeName(int type);
int FindDwgEntityType(const char* name);
// A cursor with a zeroed entity record on top of the file's stack (null
// when memory runs out); PopDwgCursor frees the top one, -1 when none.
DwgCursor* PushDwgCursor(DwgFile* file);
int PopDwgCursor(DwgFile* file);

// The drawing walker's entity callback, installed by NewDwgReader.
int DrawDwgEntity(DwgEntityCall* call);

// Shared by the reader's sources: stores code as the reader's error and
// returns the error callback's value, else -1.
int DwgFail(DwgReader* reader, int code);

// ---- dwg_render.cpp: the drawing walker ---------------------------------------
//
// DrawDwgEntity turns entities into coloured 3D line segments stored in the
// render target's segment blocks, through a process-wide current transform
// (4 x 4, row-major, applied to column vectors) and its coordinate stack.
// Drawing routines answer 0, or DWG_SEGMENT_FAILED when a segment could not
// be stored. One rendering at a time.
enum { DWG_SEGMENT_FAILED = -4 };
// Blocks, dimensions and external drawings nest at most this deep; deeper
// references are passed over.
enum { DWG_MAX_NESTING = 16 };
// The entities one rendering meets inside blocks, dimensions and external
// drawings, all levels together. Blocks that each insert the one below
// them k times, sixteen levels deep, draw k^15 copies from a file of a few
// hundred bytes; real drawings stay far below this. Past it the rest of the open blocks is
// passed over and no further block is read, the entity section is drawn to
// its end, and the console says where the drawing stopped short.
enum { DWG_MAX_BLOCK_ENTITIES = 2000000 };

// Called with each transformed segment before it is stored: -1 stops with a
// failure, 0 drops the segment, anything else stores it.
typedef int (*DwgSegmentFilter)(DwgFile* file, const double* start, const double* end, int colour);

// Draws the entity section of an open drawing whose header and tables are
// read into the file's segment blocks and extents (rebuilt from nothing):
// 0, -1 when no open file has the id, or the entity loop's failure.
int RenderDwgDrawing(DwgReader* reader, int id);
// The entity callback while a polyline is open.
int DrawDwgPolylinePart(DwgEntityCall* call);
// Stores one segment (model coordinates) with a resolved colour in the
// render target: 0 (also when nothing is stored: colour 0 or negative, no
// length, or a point beyond float range), -1 when it could not be stored.
int EmitDwgSegment(DwgFile* file, const double* start, const double* end, int colour);
void SetDwgSegmentCallback(DwgSegmentFilter fn);
// A limit in place of DWG_MAX_BLOCK_ENTITIES (0 restores it).
void SetDwgBlockEntityLimit(int64_t limit);
void ResetDwgTransform(void);
// The current transform (16 doubles), for the drawing routines.
double* GetDwgTransform(void);
// Pushes a copy of matrix: 0, or -1 when memory runs out (nothing pushed).
int PushDwgTransform(const double* matrix);
// Copies the top into matrix and frees it; on an empty stack writes
// "\nCoordinate stack underflow.\n" to stderr and leaves matrix as it was.
void PopDwgTransform(double* matrix);
// Pushes the current transform and applies the object coordinate system
// of extrusion n to it: 0, or -1 when the stack could not grow.
int PushDwgOcs(const double* n);
// Arcs as chords: the end takes the start's z; bulge = tan(sweep / 4),
// positive counter-clockwise.
int DrawDwgBulge(const double* start, const double* end, double bulge);
int DrawDwgInsert(DwgEntityCall* call);
int DrawDwgDimension(DwgEntityCall* call);
int DrawDwgExternalBlock(DwgEntityCall* call);
void ApplyDwgBlockBase(const double* base);

double DwgDist2(const double* a, const double* b);
double DwgDist(const double* a, const double* b);
double DwgLength(const double* a);
// a / |a|: 0, or -1 (out untouched) when |a| < 1e-10.
int DwgNormalize(const double* a, double* out);
void DwgCopyPairs(int count, const double* src, double* dst);
void DwgXformPoint(const double* m, const double* p, double* out);
void DwgXformVector(const double* m, const double* v, double* out);
double DwgDot(const double* a, const double* b);
void DwgCross(const double* a, const double* b, double* out);
void DwgSub(const double* a, const double* b, double* out);
void DwgAdd(const double* a, const double* b, double* out);
void DwgScale(double s, const double* a, double* out);
// The x axis of the object coordinate system of normal n.
void DwgArbitraryAxis(const double* n, double* out);
void DwgSetIdentity(double* m);
// The object coordinate system of extrusion n as a matrix (identity for
// +z, and for a normal of no length).
void DwgOcsMatrix(const double* n, double* m);
void DwgMatMul(const double* a, const double* b, double* out);
void DwgTranslationMatrix(const double* t, double* m);
void DwgScaleMatrix(double sx, double sy, double sz, double* m);
void DwgAxisRotationMatrix(const double* axis, double angle, double* m);
// About x (which 0), y (1) or z (2); the identity for any other value.
void DwgRotationMatrix(double angle, int which, double* m);
// m = m DwgOcsMatrix(n).
void ApplyDwgOcs(const double* n, double* m);
// out = T(insertion) Rz(rotation) S(scales).
void DwgInsertMatrix(double* out, const double* insertion, const double* scales, double rotation);

// ---- dwg_shapes.cpp: shape fonts and text drawing -------------------------------

// A compiled shape font ("AutoCAD-86 shapes"), kept in a process-wide cache.
struct DwgShapeFont {
    DwgShapeFont* next;
    char path[DWG_PATH_SIZE];
    int32_t version_flag;  // 1 when the version text is " 1.0": symbols 256 .. 258
    int16_t first, last;   // shape numbers of the file
    int16_t above, below;  // from shape 0
    unsigned char** shapes;  // last + 1 entries, each owned; null: no shape
    int16_t* counts;         // bytes of each shape
};

// The state of one text being drawn. Pen positions are in drawing units
// relative to the origin, before rotation.
struct DwgTextState {
    int32_t code;  // the shape being drawn
    double origin[3];
    double pen[3];
    double step[2];
    double unit;   // 1 / above
    double scale;  // the text height; shape bytes 3 and 4 change it
    double sin_rotation, cos_rotation;
    double width_factor;
    double oblique;  // tan of the oblique angle
    int32_t generation;  // 0x2 backwards, 0x4 upside down, 0x10 vertical
    int32_t pen_down;
    int32_t colour;
    DwgFile* file;
    DwgShapeFont* font;
    double stack[8][2];
    int32_t stacked;
    int32_t depth;  // nesting of shape byte 7
    int32_t work;   // commands run so far for the shape drawn at depth 0
};

// The commands one shape's drawing may run, those of the shapes it draws
// through byte 7 included: more than any one shape holds (its byte count
// is 16 bits), so only a shape that draws other shapes over and over (a
// shape drawing itself four times at each of 16 levels is 4^16 drawings)
// reaches it, and is drawn as far as it goes.
enum { DWG_MAX_SHAPE_WORK = 32768 };

// TEXT (its text), ATTRIB (its value; nothing when invisible) and ATTDEF
// (its tag) in the shape font of their STYLE: 0, DWG_SEGMENT_FAILED, or
// DWG_ERR_FONT through the error convention after drawing the text's box.
int DrawDwgText(DwgFile* file, const DwgEntity* text, int colour);
int DrawDwgAttrib(DwgFile* file, const DwgEntity* attrib, int colour);
int DrawDwgAttdef(DwgFile* file, const DwgEntity* attdef, int colour);
// The font file of a STYLE: ".shx" added to a name without extension, "pfb"
// fonts replaced by "simplex.shx", then the reader's finder (purpose 2);
// out holds DWG_PATH_SIZE bytes. 0, or -1.
int GetDwgFontPath(DwgReader* reader, int id, int style_index, char* out);
// The cached font of the path (case ignored), moved to the front, or the
// font loaded: 0, or -1.
int FindDwgShapeFont(const char* path, DwgShapeFont** out);
int LoadDwgShapeFont(const char* path, DwgShapeFont** out);
// Empties the font cache (its fonts are kept otherwise for the process).
void FreeDwgShapeFonts(void);
// Draws a counted string with its "%%" sequences: 0, or the first non-zero
// shape result.
int DrawDwgTextString(DwgTextState* state, const DwgString* string);
// Draws shape `code` ("?" for one the font lacks): 0, -1 (no "?" either),
// DWG_SEGMENT_FAILED. At depth 0 it starts the count of DWG_MAX_SHAPE_WORK
// commands, and it stops, as at its end, where the count runs out.
int DrawDwgShape(DwgTextState* state);
// A shape arc from start to end (shape units, relative to the pen).
int DrawDwgShapeArc(DwgTextState* state, const double* start, const double* end, double bulge);
// Moves the pen by state->step (shape units), drawing when it is down.
int MoveDwgPen(DwgTextState* state);
// The step of a vector byte: length in the high, direction in the low four bits.
void DwgShapeVector(int byte, double* step);
// Bytes of the shape command at bytes, at most available.
int DwgShapeCommandLength(const unsigned char* bytes, int available);
int DrawDwgTextBox(DwgFile* file, const DwgEntity* text, int colour);
int DrawDwgAttribBox(DwgFile* file, const DwgEntity* attrib, int colour);
int DrawDwgAttdefBox(DwgFile* file, const DwgEntity* attdef, int colour);
// A line a sixth of the font's above value below / above the text run from
// start to the pen; the pen is restored.
int DrawDwgUnderline(const double* start, DwgTextState* state);
int DrawDwgOverline(const double* start, DwgTextState* state);

// scn20.cpp: the older "SCN20" model file: the magic, then chunks of a
// tag, a name and a data block: viewports as a fixed 192-byte record and
// objects as the block their class packs and unpacks.
#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/safefile.h"
#include "platform/win.h"

// Saves and loads a scene as a flat run of chunks, viewports first and then objects. SaveScene
// packs each item and passes it to write_scn20_chunk; OpenScene checks the magic and leaves the
// rest to read_scn20_chunks, which picks the reader by the chunk's name. The 8-byte head holds the
// tag at 0, the name length at 2 and the data size at 4, with the low byte first.
// MakeViewport20Record and ReadViewport20Record must agree on every offset, because the record
// carries no field names or version.
enum : uint32_t { SCN20_TAG = 0x59AB, SCN20_HEAD = 8, VIEWPORT20_SIZE = 192 };

// Tested before the class names and without regard to case, so an object class of this name could
// not be read back.
static const char kViewportName[] = "VIEWPORT20";

// Keeps the low 16 bits and drops the rest: 0x59AB is stored as AB 59.
static void put_u16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Low half first: 192 is stored as C0 00 00 00.
static void put_u32(uint8_t* p, uint32_t v)
{
    put_u16(p, v & 0xFFFF);
    put_u16(p + 2, v >> 16);
}

// Reads byte by byte, so p needs no alignment.
static uint32_t get_u16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// The bytes 00 01 00 00 give 0x0100 from the low half and 0 from the high one, together 256.
static uint32_t get_u32(const uint8_t* p)
{
    return get_u16(p) | get_u16(p + 2) << 16;
}

// Packs the viewport into a new block that the caller must free. If memory runs out, the result is
// 0 with a null record and a size of 0.
int MakeViewport20Record(Viewport* vp, void** record, int* size)
{
    *record = nullptr;
    *size = 0;
    uint8_t* b = static_cast<uint8_t*>(calloc(1, VIEWPORT20_SIZE));
    if (!b) return 0;
    const double placement[4] = {vp->left, vp->top, vp->right, vp->bottom};
    PutChunkDoubles(b, placement, 4);
    // Four 8-byte doubles fill bytes 0 to 31 and this number 32 to 35. The doubles from 36 on are
    // therefore not 8-byte aligned, and a plain struct would not match the layout.
    put_u32(b + 32, uint32_t(vp->projection));
    PutChunkDoubles(b + 36, vp->target, 3);
    const double angles[3] = {vp->Angle1, vp->Angle2, vp->Angle3};
    PutChunkDoubles(b + 60, angles, 3);
    // The first value is a divisor that the reader applies to the plane size of perspective views;
    // 1.0 brings viewplanesize back unchanged.
    const double sizes[3] = {1.0, vp->viewplanesize, vp->cameradist};
    PutChunkDoubles(b + 84, sizes, 3);
    PutChunkDoubles(b + 108, vp->cplane.origin, 3);
    PutChunkDoubles(b + 132, vp->cplane.x, 3);
    PutChunkDoubles(b + 156, vp->cplane.y, 3);
    PutChunkDoubles(b + 180, &vp->gridspacing, 1);
    put_u32(b + 188, uint32_t(vp->gridlines));
    *record = b;
    *size = VIEWPORT20_SIZE;
    return 1;
}

// Returns null with a message for a record it refuses. The checks come before CreateViewport, so a
// refused record leaves no half-filled viewport behind. Placing and showing the window is left to
// the caller.
Viewport* ReadViewport20Record(SceneChunk* chunk)
{
    if (!chunk || chunk->length != int32_t(VIEWPORT20_SIZE) || !chunk->data) {
        ConsolePrint("Bogus Viewport Chunk\n");
        return nullptr;
    }
    const uint8_t* b = static_cast<const uint8_t*>(chunk->data);
    double placement[4], sizes[3];
    GetChunkDoubles(b, placement, 4);
    GetChunkDoubles(b + 84, sizes, 3);
    const int32_t projection = int32_t(get_u32(b + 32));
    double viewplane = sizes[1];
    // In a perspective record, a divisor of 2.0 and a size of 10.0 give 5.0. A divisor of 0 gives
    // NAN, which the test below refuses. A parallel view takes the stored size as it is.
    if (projection == PERSPECTIVE) viewplane = sizes[0] != 0 ? sizes[1] / sizes[0] : NAN;
    // A view that cannot be drawn is refused rather than shown broken.
    if ((projection != PARALLEL && projection != PERSPECTIVE) || !std::isfinite(viewplane) ||
        viewplane <= 0) {
        ConsolePrint("Bogus Viewport Chunk\n");
        return nullptr;
    }
    Viewport* vp = CreateViewport();
    if (!vp) return nullptr;
    vp->left = placement[0];
    vp->top = placement[1];
    vp->right = placement[2];
    vp->bottom = placement[3];
    vp->projection = projection;
    GetChunkDoubles(b + 36, vp->target, 3);
    double angles[3];
    GetChunkDoubles(b + 60, angles, 3);
    vp->Angle1 = angles[0];
    vp->Angle2 = angles[1];
    vp->Angle3 = angles[2];
    vp->viewplanesize = viewplane;
    vp->cameradist = sizes[2];
    GetChunkDoubles(b + 108, vp->cplane.origin, 3);
    GetChunkDoubles(b + 132, vp->cplane.x, 3);
    GetChunkDoubles(b + 156, vp->cplane.y, 3);
    GetChunkDoubles(b + 180, &vp->gridspacing, 1);
    // The count comes from the file, so it is bounded before BuildViewportGrid uses it. The build
    // comes last, once the plane, the spacing and the count are filled in.
    vp->gridlines = BoundedGridCount(int32_t(get_u32(b + 188)), GRID_SECTIONS_DEFAULT);
    BuildViewportGrid(vp);
    return vp;
}

// Writes one chunk: its head, name and data; 0 with the message of the
// part that failed.
static int write_scn20_chunk(FILE* f, const char* name, const void* data, uint32_t size,
                             const char* const* messages)
{
    uint8_t head[SCN20_HEAD];
    const size_t name_length = strlen(name);
    put_u16(head, SCN20_TAG);
    // The length is stored because the name goes out without its ending null. A viewport chunk
    // takes 8 + 10 + 192 = 210 bytes.
    put_u16(head + 2, uint32_t(name_length));
    put_u32(head + 4, size);
    if (fwrite(head, 1, SCN20_HEAD, f) != SCN20_HEAD) {
        ConsolePrint("%s", messages[0]);
        return 0;
    }
    if (fwrite(name, 1, name_length, f) != name_length) {
        ConsolePrint("%s", messages[1]);
        return 0;
    }
    // Empty data is allowed: the chunk is then just its head and name.
    if (size && fwrite(data, 1, size, f) != size) {
        // A null third message, as SaveScene passes for objects, selects the report with size and
        // errno.
        if (messages[2]) {
            ConsolePrint("%s", messages[2]);
        } else {
            ConsolePrint("error writing chunk   size = %u errno - %d\n", size, errno);
            ConsolePrint("erro = %s\n", strerror(errno));
        }
        return 0;
    }
    return 1;
}

// An item that cannot be packed is left out and the save goes on. Returns 1 only once
// FinishFileWrite has succeeded.
int SaveScene(const char* path)
{
    if (strlen(path) > PATH_SIZE - 1) {
        ConsolePrint("File Error - Invalid filename in SaveScene - Aborting Save\n");
        return 0;
    }
    static const char kFailed[] = "File Error - Invalid filename in SaveScene - Aborting Save";
    SafeFile sf;
    if (!BeginFileWrite(&sf, path, "wb", kFailed)) return 0;
    FILE* f = sf.file;
    fwrite("SCN20", 1, 5, f);
    static const char* const viewport_messages[3] = {"error writing viewport chunkfileheader\n",
                                                     "error writing viewport string\n",
                                                     "error writing viewport chunk\n"};
    static const char* const object_messages[3] = {"error writing chunkfileheader\n",
                                                   "error writing name\n", nullptr};
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        void* record = nullptr;
        int size = 0;
        if (!MakeViewport20Record(vp, &record, &size)) continue;
        write_scn20_chunk(f, kViewportName, record, uint32_t(size), viewport_messages);
        free(record);
    }
    for (Header* h = FirstHeader; h; h = h->next) {
        // Guards the index into ClassTable.
        if (h->class_index < 0 || h->class_index >= ClassCount) continue;
        const ClassRecord& c = ClassTable[h->class_index];
        void* block = nullptr;
        int size = 0;
        // The block is released with free, so write_chunk has to allocate it to match. It is freed
        // on this path too, since a failed call may have left one; free accepts null.
        if (!c.write_chunk || !c.write_chunk(h, &block, &size) || !block || size < 0) {
            free(block);
            continue;
        }
        ConsolePrint("writing a %s chunk chunksize = %u\n", c.name, unsigned(size));
        write_scn20_chunk(f, c.name, block, uint32_t(size), object_messages);
        free(block);
    }
    // The document takes its new name only after this succeeds, so a failed save leaves the old
    // name and title.
    if (!FinishFileWrite(&sf, path, kFailed)) return 0;
    snprintf(DocumentName, PATH_SIZE, "%s", path);
    UpdateTitleBar();
    ConsolePrint("\n");
    return 1;
}

// Reads the chunks after the magic until the end of the file or the first
// damaged chunk; what came before stays.
static void read_scn20_chunks(FILE* f, long file_size)
{
    uint8_t head[SCN20_HEAD];
    // Fewer than 8 bytes left, as at the normal end of the file, ends the loop without a message.
    while (fread(head, 1, SCN20_HEAD, f) == SCN20_HEAD) {
        const uint32_t name_length = get_u16(head + 2), size = get_u32(head + 4);
        // Counted after the head, so it covers the name and data. It is negative if OpenScene
        // could not measure the file, and the chunk is then refused. The name is compared first,
        // which keeps the subtraction from wrapping: with 100 bytes left and a name of 10, the
        // data may have 90.
        const long left = file_size - ftell(f);
        // A size beyond the bytes left is refused before anything is allocated.
        if (get_u16(head) != SCN20_TAG || left < 0 || name_length > uint64_t(left) ||
            size > uint64_t(left) - name_length || size > INT32_MAX - 1) {
            ConsolePrint("Encountered a bogus chunk - aborting read\n");
            return;
        }
        char* name = static_cast<char*>(malloc(name_length + 1));
        if (!name) {
            ConsolePrint("Error - Not enough memory to read in file\n");
            return;
        }
        if (fread(name, 1, name_length, f) != name_length) {
            ConsolePrint("Error reading file - stringsize incorrect.\n");
            free(name);
            return;
        }
        name[name_length] = 0;
        // The extra zero byte ends text data with a null and gives a chunk of size 0 a real block.
        void* data = calloc(1, size_t(size) + 1);
        if (!data) {
            ConsolePrint("Error - Not enough memory to read file\n");
            free(name);
            return;
        }
        if (size && fread(data, 1, size, f) != size) {
            ConsolePrint("Error reading chunk from file. chunksize = %u\n", size);
            ConsolePrint("erro = %s\n", strerror(errno));
            free(name);
            free(data);
            return;
        }
        ConsolePrint("Found a chunk named %s\n", name);
        // Only points to the data, which is freed at the end of this pass, so a reader must copy
        // what it keeps.
        SceneChunk chunk = {0, int32_t(size), data};
        // The file position is already past this chunk. A refused viewport, an unknown class or a
        // failed decode therefore costs only that chunk, and reading goes on with the next head.
        if (strcasecmp(name, kViewportName) == 0) {
            ConsolePrint("Taking Care of Viewport chunk...\n");
            if (Viewport* vp = ReadViewport20Record(&chunk)) {
                PlaceViewport(vp);
                ShowWindow(vp->hwnd, SW_SHOW);
                BringWindowToTop(vp->hwnd);
            } else {
                ConsolePrint("Error reading Viewport Chunk\n");
            }
        } else {
            const int class_index = FindClassByName(name);
            Header* h = nullptr;
            if (class_index < 0)
                ConsolePrint("Found an unidentified Chunk\n");
            else if (ClassTable[class_index].read_chunk &&
                     (h = ClassTable[class_index].read_chunk(&chunk)) != nullptr)
                HookupHeader(h);
            else
                ConsolePrint("Error decoding chunk named %s\n", name);
        }
        free(name);
        free(data);
    }
}

// Adds to the scene in memory; nothing is cleared here. Once the magic matches the result is 1,
// even if a damaged chunk ended the reading early.
int OpenScene(const char* path)
{
    // A path too long for PATH_SIZE is not opened and gets the same message as a file that fails
    // to open.
    FILE* f = strlen(path) <= PATH_SIZE - 1 ? fopen(path, "rb") : nullptr;
    if (!f) {
        ConsolePrint("File Error - Invalid filename in OpenScene - Aborting Open\n");
        return 0;
    }
    char magic[5];
    // The magic has no ending null, so the comparison is limited to its 5 bytes; letter case does
    // not matter.
    if (fread(magic, 1, 5, f) != 5 || strncasecmp(magic, "SCN20", 5) != 0) {
        ConsolePrint("File Error - Unknown file format or corrupted file\n");
        fclose(f);
        return 0;
    }
    long file_size = -1;
    if (fseek(f, 0, SEEK_END) == 0) file_size = ftell(f);
    // Back to the first chunk, just after the magic.
    fseek(f, 5, SEEK_SET);
    read_scn20_chunks(f, file_size);
    RegenAllViewports();
    fclose(f);
    // FirstViewport may also be one that was open before the load. The three-view layout is made
    // only when there is none at all.
    if (FirstViewport)
        SetActiveViewport(FirstViewport);
    else
        Make3ViewLayout();
    return 1;
}

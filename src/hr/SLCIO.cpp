// SLCIO.cpp: the SLC 2.0 slice-file writer: ASCII header, reserved block,
// sampling table, layers of closed 2-D contours and the terminator. Counts
// known only later (table size, boundary count, extents) are patched by
// seeking back. Every write and seek is checked and its failure returned.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_slc.h"

// Streams a slice file forward through one FILE and returns to earlier offsets to fill in values
// that were unknown when their place was written. The calls have to run in the order begin,
// sampling entries, then for successive layers a layer start and its contours, then end. Curves
// are sampled into a point buffer held in the info structure, and writing a contour empties that
// buffer. An offset of zero means that no place is waiting to be patched, which is why position
// zero is refused throughout. Starting a layer also completes the one before it, and the end call
// uses this for the last layer.
static const char* const hr_source = "SLCIO";

// The contour buffer grows by this many points at a time.
static const int kPointGrowth = 2500;

// The sampling-table size is one byte; 255 is kept free.
static const int kMaxSamplingEntries = 254;

// The widest package name written after "-PACKAGE".
static const size_t kMaxPackage = 30;

static const uint32_t kTerminator = 0xFFFFFFFFu;

// Splits the value by shifts, so the file gets the low byte first whatever the byte order of the
// machine.
static int WriteU32(uint32_t v, HR_SLCInfo* pInfo)
{
    unsigned char b[4] = {(unsigned char)(v & 0xFF), (unsigned char)((v >> 8) & 0xFF),
                          (unsigned char)((v >> 16) & 0xFF), (unsigned char)((v >> 24) & 0xFF)};
    return HR_SLC_WriteByte(4, b, pInfo);
}

// Copies the bit pattern with memcpy, which avoids an aliasing violation, and so gives floats the
// same byte order as integers.
static int WriteFloat(float f, HR_SLCInfo* pInfo)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return WriteU32(bits, pInfo);
}

// A header line followed by CR LF.
static int WriteLine(const char* s, HR_SLCInfo* pInfo)
{
    int rc = HR_SLC_WriteString(s, pInfo);
    return rc < 0 ? rc : HR_SLC_WriteEOL(pInfo);
}

// Writes the uint32 v at offset and comes back.
static int PatchU32(long offset, uint32_t v, HR_SLCInfo* pInfo)
{
    long back = 0;
    int rc = HR_SLC_Seek(pInfo, offset, &back);
    if (rc < 0)
        return rc;
    rc = WriteU32(v, pInfo);
    // Returns even after a failed write, so that later output goes to the end and not over earlier
    // data.
    int rc2 = HR_SLC_Seek(pInfo, back, nullptr);
    return rc < 0 ? rc : rc2;
}

// Writes everything that precedes the sampling entries and resets the patching state. After the
// first failure the remaining writes are skipped by the rc tests, and that first code is returned.
int HR_SLC_Begin(HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(!pInfo || !pInfo->pFile, "!pInfo || !pInfo->pFile");
    int rc = WriteLine("-SLCVER 2.0", pInfo);
    if (rc >= 0)
        rc = WriteLine(pInfo->unit == 2 ? "-UNIT MM" : "-UNIT INCH", pInfo);
    if (rc >= 0)
        rc = WriteLine("-TYPE PART", pInfo);
    if (rc >= 0) {
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end. Empty names and names over 30 characters become Unknown.
        size_t len = strnlen(pInfo->package, sizeof pInfo->package);
        char line[64];
        if (len == 0 || len > kMaxPackage)
            std::snprintf(line, sizeof line, "-PACKAGE Unknown");
        else
            std::snprintf(line, sizeof line, "-PACKAGE %.*s", (int)len, pInfo->package);
        rc = WriteLine(line, pInfo);
    }
    for (float& e : pInfo->extents)
        e = 0.0f;
    pInfo->extents_valid = 0;
    // Zero makes the extents call below record its position and write a placeholder line of zeros.
    pInfo->offset_extents = 0;
    if (rc >= 0)
        rc = HR_SLC_WriteExtents(pInfo);
    if (rc >= 0)
        rc = HR_SLC_WriteEOL(pInfo);
    if (rc >= 0) {
        // "%f" of the largest double takes 316 characters.
        char line[400];
        std::snprintf(line, sizeof line, "-CHORDDEV %f", pInfo->chord_dev);
        rc = WriteLine(line, pInfo);
    }
    static const char* const kFixedLines[] = {"-ARCRES 0.0", "-SURFTOL 0.0", "-GAPTOL 0.0",
                                              "-MAXGAPFOUND 0.0", "-EXTLWC 0.0"};
    for (const char* s : kFixedLines)
        if (rc >= 0)
            rc = WriteLine(s, pInfo);
    if (rc >= 0) {
        // One 0x1A byte followed by 256 zero bytes.
        unsigned char block[257] = {};
        block[0] = 0x1A;
        rc = HR_SLC_WriteByte((int)sizeof block, block, pInfo);
    }
    pInfo->table_size = 0;
    pInfo->offset_table_size = 0;
    if (rc >= 0) {
        // The position is taken before the placeholder byte goes out; the start of the first layer
        // overwrites that byte with the number of entries.
        pInfo->offset_table_size = std::ftell(pInfo->pFile);
        unsigned char zero = 0;
        rc = HR_SLC_WriteByte(1, &zero, pInfo);
    }
    pInfo->boundary_count = 0;
    pInfo->offset_boundary_count = 0;
    pInfo->layer_open = 0;
    return rc < 0 ? rc : HR_SUCCESS;
}

// Entries must come before the first layer, because that call stores the count in the file and
// resets it. An entry takes four floats, 16 bytes, and is counted after all four are written.
int HR_SLC_AddSamplingEntry(double z, double thickness, double line_width_comp,
                            HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(!pInfo || pInfo->table_size < 0 ||
                           pInfo->table_size >= kMaxSamplingEntries,
                       "!pInfo || pInfo->table_size < 0 || pInfo->table_size >= 254");
    const float entry[4] = {(float)z, (float)thickness, (float)line_width_comp, 0.0f};
    for (float f : entry) {
        int rc = WriteFloat(f, pInfo);
        if (rc < 0)
            return rc;
    }
    pInfo->table_size++;
    return HR_SUCCESS;
}

// Completes the sampling table and the previous layer, then writes the new layer's z. Contours of
// this layer have to follow before the next call.
int HR_SLC_BeginLayer(double z, HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(!pInfo || !pInfo->pFile, "!pInfo || !pInfo->pFile");
    int rc = HR_SUCCESS;
    if (pInfo->offset_table_size > 0 && pInfo->table_size > 0) {
        long back = 0;
        rc = HR_SLC_Seek(pInfo, pInfo->offset_table_size, &back);
        if (rc >= 0) {
            unsigned char n = (unsigned char)pInfo->table_size;
            rc = HR_SLC_WriteByte(1, &n, pInfo);
            int rc2 = HR_SLC_Seek(pInfo, back, nullptr);
            if (rc >= 0)
                rc = rc2;
        }
    }
    // Cleared even when the patch failed, so that later layers do not touch the table byte again.
    pInfo->offset_table_size = 0;
    pInfo->table_size = 0;
    if (rc < 0)
        return rc;

    // With contours written, their count replaces the placeholder in front of them. Without a
    // contour no placeholder exists, so the zero is written at the current end instead.
    if (pInfo->boundary_count > 0 && pInfo->offset_boundary_count != 0)
        rc = PatchU32(pInfo->offset_boundary_count, (uint32_t)pInfo->boundary_count, pInfo);
    else if (pInfo->layer_open && pInfo->boundary_count == 0)
        // A layer whose loops were all skipped still needs its count.
        rc = WriteU32(0, pInfo);
    pInfo->boundary_count = 0;
    pInfo->offset_boundary_count = 0;
    pInfo->layer_open = 0;
    if (rc < 0)
        return rc;

    const float zf = (float)z;
    rc = WriteFloat(zf, pInfo);
    if (rc < 0)
        return rc;
    pInfo->layer_open = 1;
    float* e = pInfo->extents;
    // Until a first contour is written the z range is replaced, not widened, so empty layers at
    // the start do not enlarge the extents.
    if (!pInfo->extents_valid) {
        e[2] = zf;
        e[5] = zf;
    } else if (zf < e[2]) {
        e[2] = zf;
    } else if (zf > e[5]) {
        e[5] = zf;
    }
    return HR_SUCCESS;
}

// The sampler's point routine: appends (x, y) as floats.
static int CollectPoint(void* user, double, const double* point)
{
    HR_SLCInfo* pInfo = (HR_SLCInfo*)user;
    if (pInfo->point_count >= pInfo->point_capacity) {
        // From an empty buffer the first call makes room for 2500 points, which is 5000 floats. On
        // failure the old buffer and its points are kept.
        int capacity = pInfo->point_capacity + kPointGrowth;
        float* grown = (float*)std::realloc(pInfo->points, (size_t)capacity * 2 * sizeof(float));
        if (!grown)
            return HR_OUT_OF_MEMORY;
        pInfo->points = grown;
        pInfo->point_capacity = capacity;
    }
    pInfo->points[2 * pInfo->point_count] = (float)point[0];
    pInfo->points[2 * pInfo->point_count + 1] = (float)point[1];
    pInfo->point_count++;
    return HR_SUCCESS;
}

// The contour is assembled from several curves, so the end of one curve needs no action.
static int IgnoreEnd(void*)
{
    return HR_SUCCESS;
}

// Appends one curve's samples to the buffer. The curves of a loop must be added head to tail,
// because their joints are not compared.
int HR_SLC_AddCurve(const HR_Nurb* pNurb, HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(!pNurb || !pInfo || pNurb->dim < 2, "!pNurb || !pInfo || pNurb->dim < 2");
    int rc = HR_DisplayNurb(pNurb, pInfo->tess_min_chord, pInfo->tess_max_chord, pInfo->chord_dev,
                            pInfo->tess_rel_dev, pInfo->tess_depth, pInfo, CollectPoint,
                            CollectPoint, IgnoreEnd);
    // The last sample repeats the start of the next curve, or of the loop. Four sides sampled at
    // two points apiece leave four vertices, and the contour writer adds the closing one itself.
    if (rc >= 0 && pInfo->point_count > 0)
        pInfo->point_count--;
    return rc;
}

// Writes one closed loop; aVertex holds x, y pairs without a repeated first vertex. The checks run
// before the first byte is written, so a refused loop leaves the file unchanged.
int HR_SLC_WriteContour(int vertex_count, const float* aVertex, HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(!pInfo || !pInfo->pFile, "!pInfo || !pInfo->pFile");
    if (vertex_count < 3 || !aVertex) {
        // The refused points must not become the start of the next contour.
        pInfo->point_count = 0;
        HR_ILLEGAL_IF(vertex_count < 3 || !aVertex);
    }
    for (int i = 0; i < 2 * vertex_count; ++i)
        if (!std::isfinite(aVertex[i])) {
            pInfo->point_count = 0;
            HR_ILLEGAL_IF_TEXT(true, "vertex not finite");
        }
    if (pInfo->offset_boundary_count == 0 && pInfo->boundary_count == 0) {
        // The layer's first contour reserves four bytes for the contour count. From here on the
        // count exists in the file, so layer_open is cleared to keep the next layer start from
        // adding a zero count.
        long here = std::ftell(pInfo->pFile);
        int rc = here > 0 ? WriteU32(0, pInfo) : HR_UNABLE_TO_SEEK;
        if (rc < 0)
            return rc;
        pInfo->offset_boundary_count = here;
        pInfo->layer_open = 0;
    } else {
        HR_ILLEGAL_IF(!pInfo->offset_boundary_count);
        HR_ILLEGAL_IF(!pInfo->boundary_count);
    }
    pInfo->boundary_count++;

    // One more than vertex_count, since the first vertex is repeated at the end: a triangle is
    // written with the count 4.
    int rc = WriteU32((uint32_t)vertex_count + 1u, pInfo);
    if (rc >= 0)
        rc = WriteU32(0, pInfo);
    for (int i = 0; rc >= 0 && i < vertex_count; ++i) {
        rc = WriteFloat(aVertex[2 * i], pInfo);
        if (rc >= 0)
            rc = WriteFloat(aVertex[2 * i + 1], pInfo);
    }
    if (rc >= 0)
        rc = WriteFloat(aVertex[0], pInfo);
    if (rc >= 0)
        rc = WriteFloat(aVertex[1], pInfo);

    float lo[2] = {aVertex[0], aVertex[1]};
    float hi[2] = {aVertex[0], aVertex[1]};
    for (int i = 1; i < vertex_count; ++i)
        for (int k = 0; k < 2; ++k) {
            float v = aVertex[2 * i + k];
            if (v < lo[k])
                lo[k] = v;
            else if (v > hi[k])
                hi[k] = v;
        }
    // The layout is minimum x, y, z followed by maximum x, y, z. The z entries were set when the
    // layer began.
    float* e = pInfo->extents;
    for (int k = 0; k < 2; ++k) {
        if (!pInfo->extents_valid || lo[k] < e[k])
            e[k] = lo[k];
        if (!pInfo->extents_valid || hi[k] > e[3 + k])
            e[3 + k] = hi[k];
    }
    pInfo->extents_valid = 1;
    pInfo->point_count = 0;
    return rc < 0 ? rc : HR_SUCCESS;
}

// Finishes the file but does not close it. The point buffer is freed whether or not the writes
// succeeded, and the first failure is the one returned.
int HR_SLC_End(double z, HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(!pInfo || !pInfo->pFile, "!pInfo || !pInfo->pFile");
    // Patches the last layer's count, writes the closing z and takes it into the extents, so this
    // must precede rewriting the extents line.
    int rc = HR_SLC_BeginLayer(z, pInfo);
    // No contour count follows the closing z; the terminator stands in its place.
    pInfo->layer_open = 0;
    int rc_extents = HR_SLC_WriteExtents(pInfo);
    if (rc >= 0)
        rc = rc_extents;
    if (rc >= 0)
        rc = WriteU32(kTerminator, pInfo);
    std::free(pInfo->points);
    pInfo->points = nullptr;
    pInfo->point_count = 0;
    pInfo->point_capacity = 0;
    return rc < 0 ? rc : HR_SUCCESS;
}

int HR_SLC_WriteByte(int count, const void* ptr, HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(count <= 0 || !ptr || !pInfo || !pInfo->pFile,
                       "!count || !ptr || !pInfo || !pInfo->pFile");
    if (std::fwrite(ptr, 1, (size_t)count, pInfo->pFile) != (size_t)count) {
        HR_ReportError(hr_source, __LINE__, "HR_SLC_WriteByte");
        return HR_UNABLE_TO_WRITE;
    }
    return HR_SUCCESS;
}

// Writes the characters without the terminating zero; an empty string is refused.
int HR_SLC_WriteString(const char* s, HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF(!s);
    HR_ILLEGAL_IF(!(*s));
    size_t len = std::strlen(s);
    HR_ILLEGAL_IF_TEXT(len > (size_t)INT32_MAX, "len <= 0");
    return HR_SLC_WriteByte((int)len, s, pInfo);
}

// Both bytes are written explicitly, so the stream must be in binary mode: a Windows text stream
// would expand the LF to another CR LF.
int HR_SLC_WriteEOL(HR_SLCInfo* pInfo)
{
    const char cr = '\r', lf = '\n';
    int rc = HR_SLC_WriteByte(1, &cr, pInfo);
    return rc < 0 ? rc : HR_SLC_WriteByte(1, &lf, pInfo);
}

// The extents line's length with every number in its 11 columns.
static const int kExtentsLength = 80;

int HR_SLC_WriteExtents(HR_SLCInfo* pInfo)
{
    HR_ILLEGAL_IF_TEXT(!pInfo || !pInfo->pFile, "!pInfo || !pInfo->pFile");
    double v[6];
    for (int k = 0; k < 6; ++k) {
        double scaled = 100.0 * (double)pInfo->extents[k];
        // Rounds outward to hundredths so that the printed box contains the part: 1.234 becomes
        // 1.23 as a minimum and 1.24 as a maximum.
        v[k] = (k < 3 ? std::floor(scaled) : std::ceil(scaled)) * 0.01;
    }
    char line[512];
    // The label and its space take 9 characters, the six numbers 66 and the separators 5, which
    // makes 80. The order is minimum, maximum for x, then y, then z.
    int len = std::snprintf(line, sizeof line,
                            "-EXTENTS %11.2f,%11.2f %11.2f,%11.2f %11.2f,%11.2f", v[0], v[3],
                            v[1], v[4], v[2], v[5]);
    // A wider number would overwrite the line after it when rewritten.
    HR_ILLEGAL_IF_TEXT(len != kExtentsLength, "extents too wide for the -EXTENTS line");

    // The first call appends the line and remembers where it starts; later calls overwrite it in
    // place and return to the end.
    if (pInfo->offset_extents == 0) {
        long here = std::ftell(pInfo->pFile);
        if (here <= 0) {
            HR_ReportError(hr_source, __LINE__, "HR_SLC_WriteExtents: no file position");
            return HR_UNABLE_TO_SEEK;
        }
        pInfo->offset_extents = here;
        return HR_SLC_WriteString(line, pInfo);
    }
    long back = 0;
    int rc = HR_SLC_Seek(pInfo, pInfo->offset_extents, &back);
    if (rc < 0)
        return rc;
    rc = HR_SLC_WriteString(line, pInfo);
    int rc2 = HR_SLC_Seek(pInfo, back, nullptr);
    return rc < 0 ? rc : rc2;
}

// Moves to offset and reports the position left behind, which callers use to come back. previous
// may be null, and is zero after a failure.
int HR_SLC_Seek(HR_SLCInfo* pInfo, long offset, long* previous)
{
    if (previous)
        *previous = 0;
    HR_ILLEGAL_IF(offset <= 0 || !pInfo || !pInfo->pFile);
    long here = std::ftell(pInfo->pFile);
    if (here <= 0 || std::fseek(pInfo->pFile, offset, SEEK_SET) != 0) {
        HR_ReportError(hr_source, __LINE__, "HR_SLC_Seek");
        return HR_UNABLE_TO_SEEK;
    }
    if (previous)
        *previous = here;
    return HR_SUCCESS;
}

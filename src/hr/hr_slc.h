// hr_slc.h: the SLC slice-file writer.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstdio>

#include "src/hr/hr_nurb.h"

// ----- SLCIO.cpp: the SLC slice-file writer ------------------------------------

// The state of one slice file. The caller clears it, fills the first group
// and opens pFile; the writer patches the counts and extents known only
// later by seeking back. Numbers in the file are little-endian, floats IEEE
// single precision.
struct HR_SLCInfo {
    FILE* pFile;             // borrowed: opened ("wb") and closed by the caller
    int unit;                // 2 millimetres, anything else inches
    char package[32];        // written after "-PACKAGE" when 1 to 30 characters
    double chord_dev;        // chordal deviation in file units, also the sampler's deviation
    double tess_min_chord;   // the sampler's minimum chord
    double tess_max_chord;   // the sampler's maximum chord
    double tess_rel_dev;     // the sampler's relative deviation
    int tess_depth;          // the sampler's subdivision depth
    float extents[6];        // min x, y, z, max x, y, z of what was written
    int extents_valid;       // 0 until the first contour set the x and y extents
    long offset_extents;     // file position of the "-EXTENTS" line, 0 before it
    int table_size;          // sampling entries written, 0 .. 254
    long offset_table_size;  // position of the table-size byte, 0 when none pending
    int boundary_count;      // contours of the current layer
    long offset_boundary_count;  // position of the layer's count, 0 when none pending
    int layer_open;          // 1 between a layer's z and its first contour or the next layer
    int point_count;         // points of the contour in progress
    int point_capacity;      // capacity of points, in points
    float* points;           // point_capacity (x, y) pairs; owned, freed by HR_SLC_End
};

// Header, 0x1A, the 256 reserved zeros and the table-size placeholder.
// 0 or the first write or seek failure.
int HR_SLC_Begin(HR_SLCInfo* pInfo);
// One sampling-table entry (at most 254, before the first layer).
int HR_SLC_AddSamplingEntry(double z, double thickness, double line_width_comp,
                            HR_SLCInfo* pInfo);
// Closes the previous layer (patching the table size and its boundary
// count; a layer without contours gets a count of 0) and writes z.
int HR_SLC_BeginLayer(double z, HR_SLCInfo* pInfo);
// Samples the curve (x, y) into the contour in progress, dropping the last
// point so the next curve of the loop starts there. 0, HR_OUT_OF_MEMORY or
// the sampler's failure.
int HR_SLC_AddCurve(const HR_Nurb* pNurb, HR_SLCInfo* pInfo);
// One closed boundary of the current layer from vertex_count (x, y) floats;
// the first vertex is repeated at the end. Clears point_count, also when
// the contour is refused.
int HR_SLC_WriteContour(int vertex_count, const float* aVertex, HR_SLCInfo* pInfo);
// Closes the last layer, rewrites the extents, writes the terminator at z
// and frees the points.
int HR_SLC_End(double z, HR_SLCInfo* pInfo);
// count bytes at the current position; HR_UNABLE_TO_WRITE when short.
int HR_SLC_WriteByte(int count, const void* ptr, HR_SLCInfo* pInfo);
// A non-empty text without its terminator.
int HR_SLC_WriteString(const char* s, HR_SLCInfo* pInfo);
// CR, then LF when the CR was written.
int HR_SLC_WriteEOL(HR_SLCInfo* pInfo);
// The "-EXTENTS" line (without CR LF) at its place, extents rounded
// outward to 0.01; refused when the numbers would not keep its length.
int HR_SLC_WriteExtents(HR_SLCInfo* pInfo);
// Moves to the absolute offset (> 0); *previous (when given) receives the
// position before the move, 0 on failure. HR_UNABLE_TO_SEEK.
int HR_SLC_Seek(HR_SLCInfo* pInfo, long offset, long* previous);

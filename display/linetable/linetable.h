// linetable.h: the short-line routine table. One straight-line routine for
// every line shape whose column and row differences are both at most 44;
// the viewports' 8-bit line drawer calls the routine of a segment's shape
// instead of running its own per-pixel loop and gets the same pixels.
#pragma once
#include <cstdint>

// Draws one line shape into an 8-bit picture, both end points included.
//   start    address of the start pixel
//   colour   palette index in the low 8 bits; bits 8..31 are ignored
//   xstep    +1 or -1 toward the end column (0 allowed when dx = 0)
//   rowstep  byte distance to the same column one row nearer the end
// The routine clips and checks nothing: both ends must lie in the picture.
typedef void (*ShortLineRoutine)(uint8_t* start, uint32_t colour, int32_t xstep,
                                 int32_t rowstep);

// Entries per axis; 44 is the largest difference the table handles.
extern const int ShortLineBound;

// Routine array: ShortLineBound x ShortLineBound entries, row-major by
// (row difference, column difference). Owned by the table; null before the
// build and after a failed build or the release.
extern ShortLineRoutine* ShortLineTable;

// Row array: ShortLineBound pointers, row r at ShortLineTable + r x bound.
// The lookup for |dy| = b, |dx| = a is ShortLineRows[b][a].
extern ShortLineRoutine** ShortLineRows;

// Builds both arrays once at start-up: 1 when complete, 0 when memory is
// short (both arrays freed and null, nothing printed).
int BuildShortLineTable();

// Frees the row array, then the routine array, at shut-down; both pointers
// become null.
void FreeShortLineTable();

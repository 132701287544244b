// callbacks.h: the callbacks that drawing and mapping routines take: a map
// of points (object transforms, previews) and the stop test of long drawing.
#pragma once

// Maps a point (three doubles) into out; in and out may be the same array.
typedef void (*PointFunction)(const double* in, double* out, void* data);
// Answers 1 when a long drawing should stop.
typedef int (*InterruptTest)(void);

// hr_polyline.h: polylines of curve samples (parameter, point, tangent) and the
// flattening of NURB curves into them within tolerances.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstdint>

#include "src/hr/hr_nurb.h"

// ===== polylines with parameters and tangents ================================

// A growable run of curve samples: for each sample a parameter, a point and
// a unit tangent, each array optional. The record belongs to its caller;
// its arrays belong to the record and are freed by HR_FreePolyline.
struct HR_Polyline {
    int32_t dim;       // coordinates per point and per tangent
    int32_t count;     // samples stored
    int32_t capacity;  // samples the existing arrays can hold
    double* t;         // count parameters, or null
    double* P;         // count x dim coordinates, or null
    double* T;         // count x dim tangent coordinates, or null
};

// Clears every field and sets dim. 0, or HR_ILLEGAL_INPUT for a null record.
int HR_InitPolyline(int dim, HR_Polyline* pPolyline);
// Room for n samples: nothing when n <= capacity; a record without
// capacity gets all three arrays, otherwise each existing array grows.
// 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY (capacity then unchanged).
int HR_ReservePolyline(int n, HR_Polyline* pPolyline);
// Appends one sample of the given parts (each may be null). A record
// without capacity gets count + 512 samples' room in the arrays of the
// given parts only; a full one grows by 512. A given part without its array
// fails with HR_ILLEGAL_INPUT and appends nothing; HR_OUT_OF_MEMORY.
int HR_AppendPolyline(const double* t, const double* P, const double* T, HR_Polyline* pPolyline);
// Frees the arrays and clears the record (dim too). Accepts null.
int HR_FreePolyline(HR_Polyline* pPolyline);
// Length of the point polygon (0 for fewer than two samples).
int HR_LengthPolyline(const HR_Polyline* pPolyline, double* length);
// Indices of the shortest and the longest segment by squared length (the
// first of equals wins); either output may be null. 0 or HR_ILLEGAL_INPUT
// (no points, fewer than two samples).
int HR_ExtremePolylineSegments(const HR_Polyline* pPolyline, int* shortest, int* longest);
// Appends samples first .. p2->count - 1 of p2 to p1; dims must agree and
// each of t, P, T exist in both or neither. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY.
int HR_AppendPolylineTail(HR_Polyline* p1, const HR_Polyline* p2, int first);
// Shrinks the arrays to count samples. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY.
int HR_CompactPolyline(HR_Polyline* pPolyline);

// ===== curve flattening =======================================================

// The flattener's working record: the tolerances as squares and the stack
// of homogeneous Bezier control points that holds every subdivision level.
struct MB {
    double cos_angle;            // cos(angle) for 0 < angle < pi, else 0
    double chord_ratio_squared;  // squares of the positive limits; 1e300 for off
    double max_chord_squared;
    double max_length_squared;
    int32_t depth_limit;         // 6
    int32_t point_limit;         // most samples in the target polyline
    int32_t Blength;             // capacity of B in control points
    double* B;                   // Blength points of x w, y w, z w, w; owned here
    HR_Polyline* pPolyline;      // borrowed: the target
};

// Appends samples of pNurb over t0 .. t1 (the whole domain unless
// domain start <= t0 < t1 <= domain end) whose segments stay within the
// angle (radians) between tangents, the chord height relative to the chord
// (chord_ratio), the absolute chord height (max_chord) and the segment
// length (max_length); a limit <= 0 is off. add_start asks for the sample
// at t0. aspect >= 1 bounds longest / shortest segment by resampling
// uniformly by arc length. n_spans > 0 samples uniformly instead
// (HR_NurbToPolylineUniform). Only the first three coordinates take part in
// the tests. Sets the polyline's dim. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY;
// samples appended before a failing span stay.
int HR_NurbToPolyline(const HR_Nurb* pNurb, double t0, double t1, int add_start, int n_spans,
                      int n_sub, double angle, double chord_ratio, double aspect,
                      double max_chord, double max_length, HR_Polyline* pPolyline);
// n_spans x n_sub samples at equal arc-length steps; with n_sub >= 2 each
// group of n_sub steps is thinned on its own.
int HR_NurbToPolylineUniform(const HR_Nurb* pNurb, double t0, double t1, int add_start,
                             int n_spans, int n_sub, double angle, double chord_ratio,
                             double aspect, double max_chord, double max_length,
                             HR_Polyline* pPolyline);
// Removes the samples between first and end (exclusive) that the chord of
// their kept neighbours represents within the tolerances; returns the
// number removed (HR_ILLEGAL_INPUT for bad indices or a record without P).
int HR_ThinPolyline(double angle, double chord_ratio, double max_chord, double max_length,
                    int first, int end, HR_Polyline* pPolyline);

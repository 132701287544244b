// displaynode.h: the node of a kernel object's display tree. The node holds
// the toolkit copy of a curve being edited, so this header brings in the
// toolkit (src/hr/hr.h); app/app.h does not include it.
#pragma once
#include <cstdint>

#include "app/scene.h"
#include "src/hr/hr.h"
#include "src/nk/nkbez.h"

struct Dlist;

// A node of a kernel object's display tree; the kernel object's second
// word (NK_OB::id, its hanger) points back at it. Zero-filled when made.
// The fields the model file uses come first. The last six are set only in
// control-point mode.
struct DisplayNode {
    Header* header;       // the scene object whose tree holds the node
    DisplayNode* parent;  // null for the root
    DisplayNode* child;   // first child
    DisplayNode* next;    // next sibling, null-terminated
    DisplayNode* prev;    // previous sibling, null for a first child
    DisplayNode* twin;    // a trimmed edge's: the node of its twin, or null
    void* nkobp;          // the kernel object the node shows (owned by the tree's Header)
    Bezlist bezlist;      // its Bezier spans, owned
    Dlist* dlists;        // one display list per viewport, owned
    int32_t highlight;    // 0 normal, else the selection colour index (or 1)
    int32_t cp_mode;      // 0 off, 1 control points, 2 Greville points
    int32_t normals_shown;    // faces: the direction display shows normals
    int32_t direction_shown;  // trimmed edges: the direction display shows the direction
    int32_t cv_count;     // control points shown
    double** cv_refs;     // curves: each point inside the edit record
    double* cv_points;    // 3 doubles per point, owned
    uint8_t* cv_selected; // one selection byte per point, owned
    void* edit_record;    // curves: the toolkit point-edit record
    HR_Nurb edit_curve;   // curves: the toolkit copy being edited
};

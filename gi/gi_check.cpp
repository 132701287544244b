// gi_check.cpp: the object check of the layer: the kernel's class check of
// an object and, when it fails, a tree of error lines that follows the
// failure down to the sub-object at fault.
#include "gi/gi.h"

#include "kernel/nk.h"
#include "src/zk_print.h"

#include <cstring>

namespace {

const char* Text(const char* s)
{
    return s ? s : "";
}

// Dumps the children of ob (count by nk_count, along the ring from child 0)
// under one label, indexed from 0.
void DumpChildren(void* ob, int indent, const char* label)
{
    const int count = nk_count(ob);
    void* child = nk_child(ob, 0);
    for (int i = 0; child && i < count; i++) {
        GI_DumpCheck(child, indent, label, i);
        child = nk_next(child);
    }
}

}  // namespace

int GI_CheckObject(void* object)
{
    return GI_DumpCheck(object, 0, nullptr, -1) ? -1 : 0;
}

int GI_DumpCheck(void* object, int indent, const char* label, int index)
{
    if (indent > 40) indent = 40;
    if (indent < 0) indent = 0;
    char blanks[41];
    memset(blanks, ' ', (size_t)indent);
    blanks[indent] = 0;

    const int msg = nk_check(object);
    if (msg == 0) return 0;
    const int id = nk_ob_rec(object);
    // Two messages that the layer treats as warnings only.
    if ((id == NK_TEDGE_ID && msg == 16) || (id == NK_SURFACE_ID && msg == 51)) return 0;

    const char* text = Text(nk_msg(id, msg));
    if (indent == 0)
        ConsolePrint("\nERROR IN %s DATA: %s\n", Text(nk_class_name(id)), text);
    else if (index < 0)
        ConsolePrint("%s%s: %s\n", blanks, Text(label), text);
    else
        ConsolePrint("%s%s %d: %s\n", blanks, Text(label), index, text);

    const int deeper = indent + 2;
    switch (id) {
    case NK_CURVE_ID:
        if (msg >= 8 && msg <= 10) DumpChildren(object, deeper, "Bspline");
        break;
    case NK_TEDGE_ID:
        if (msg == 13) GI_DumpCheck(((NK_TEDGE*)object)->edge, deeper, "3D Edge", -1);
        break;
    case NK_BOUNDARY_ID:
        if (msg == 2) DumpChildren(object, deeper, "Tedge");
        break;
    case NK_FACE_ID:
        if (msg == 2 || msg == 11) GI_DumpCheck(((NK_FACE*)object)->srf, deeper, "Surface", -1);
        if (msg == 2) DumpChildren(object, deeper, "Boundary");
        break;
    case NK_SHELL_ID:
        if ((msg >= 2 && msg <= 6) || (msg >= 15 && msg <= 17)) DumpChildren(object, deeper, "Face");
        break;
    case NK_PART_ID:
        if (msg == 2) DumpChildren(object, deeper, "Shell");
        break;
    case NK_ASSEMBLY_ID:
        if (msg == 2) DumpChildren(object, deeper, "Part");
        break;
    default:
        break;
    }
    return 1;
}

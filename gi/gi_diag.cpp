// gi_diag.cpp: four small commands on any picked kernel object: "explode"
// (a container replaced by copies of its members), "print" (the kernel's
// print-out), "check" (the object check) and "testfilter" (every pick
// filter test on the object and its sub-objects).
#include "gi/gi.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/zk_print.h"

namespace {

// Asks for any kernel object: 1 with it, 0 when the pick did not end with
// one.
int PickAnyObject(void** object)
{
    GETOBJ go;
    InitGetObj(&go);
    const int r = GetObj(&go);
    *object = r == GP_POINT ? go.object : nullptr;
    return *object != nullptr;
}

int Cancel(void)
{
    GI_Printf("*Cancel*");
    GI_EndCommand();
    return 0;
}

int PrintToConsole(const char* text)
{
    ConsolePrint("%s", text);
    return 0;
}

}  // namespace

int GI_ExplodeObject(void* object)
{
    switch (nk_ob_rec(object)) {
    case NK_CURVE_ID:
        nk_crv_split_kinks((NK_CURVE*)object);
        break;
    case NK_LIST_ID:
    case NK_CRVS_LIST_ID:
    case NK_SRFS_LIST_ID:
    case NK_SHELL_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID:
        break;
    default:
        return 0;
    }
    const int count = nk_count(object);
    for (int i = 0; i < count; i++) {
        void* copy = nk_copy(nk_child(object, i));
        if (copy) GI_AddObjectAndUpdate(&copy, nullptr);
    }
    GI_UnhighlightObject(object);
    GI_DeleteObjectAndRedraw(&object);
    return 1;
}

int GI_Explode(void)
{
    GI_BeginCommand();
    void* object = nullptr;
    if (!PickAnyObject(&object)) return Cancel();
    GI_HighlightObject(object);
    if (!GI_ExplodeObject(object)) return Cancel();
    GI_EndCommand();
    return 1;
}

void GI_PrintObjectAmount(void* object, int amount)
{
    if (amount == 0) {
        const char* name = nk_class_name(nk_ob_rec(object));
        GI_Printf("NKLib object name: \"%s\"\n", name ? name : "");
        return;
    }
    // A negative amount prints everything: every level below the object.
    if (amount < 0) amount = 1 << 20;
    const NK_PRINT_FN old = nk_set_print_fn(PrintToConsole);
    nk_print(object, amount);
    nk_set_print_fn(old);
}

int GI_PrintObject(void)
{
    GI_BeginCommand();
    void* object = nullptr;
    if (!PickAnyObject(&object)) return Cancel();
    GI_HighlightObject(object);
    // A cancelled answer keeps the default of 1.
    double amount = 1;
    GI_GetNumber("Amount to print? (-1 prints everything)", 1, -1.0, 0, 0.0, 0, 1, 1, &amount);
    GI_UnhighlightObject(object);
    GI_PrintObjectAmount(object, (int)amount);
    GI_EndCommand();
    return 1;
}

int GI_CheckObjectCommand(void)
{
    GI_BeginCommand();
    void* object = nullptr;
    if (!PickAnyObject(&object)) return Cancel();
    if (GI_CheckObject(object) != 0) return Cancel();
    const char* name = nk_class_name(nk_ob_rec(object));
    GI_Printf("\nNo errors detected in the %s object.\n", name ? name : "");
    GI_EndCommand();
    return 1;
}

void GI_TestFilterObject(void* object)
{
    if (!object) return;
    FilterNKObject(0, object);
    int lo = 0, hi = -1;
    switch (nk_ob_rec(object)) {
    case NK_CURVE_ID: lo = 0, hi = 3; break;
    case NK_TEDGE_ID: lo = 4, hi = 13; break;
    case NK_BOUNDARY_ID: lo = 14, hi = 18; break;
    case NK_FACE_ID: lo = 19, hi = 24; break;
    case NK_SHELL_ID: lo = 26, hi = 28; break;
    default: break;
    }
    for (int bit = lo; bit <= hi; bit++) FilterNKObject(1u << bit, object);
    FilterNKObject(0x80000000u, object);
    void* first = nk_child(object, 0);
    for (void* child = first; child;) {
        GI_TestFilterObject(child);
        child = nk_next(child);
        if (child == first) break;
    }
}

int GI_TestFilter(void)
{
    GI_BeginCommand();
    void* object = nullptr;
    PickAnyObject(&object);
    GI_TestFilterObject(object);
    GI_EndCommand();
    return 1;
}

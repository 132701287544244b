// knots.cpp: "InsertKnot" adds one knot to a curve at a picked point; the
// copy with the new knot replaces the curve.
#include "commands/commands.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

int InsertKnotCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    go.mask = (int)0x80000000u;
    if (GetObj(&go) != GP_POINT) return 0;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Choose where to add a knot";
    gp.mode = 7;
    gp.object = go.object;
    if (GetPoint(&gp) != GP_POINT) {
        ClearAllHighlights();
        return 0;
    }
    ClearAllHighlights();
    void* copy = nk_copy(go.object);
    if (copy && nk_crv_add_kn(&copy, gp.curve_t) != 0) nk_free(&copy);
    if (copy && GI_AddObject(copy) == 0) {
        CopyNkObjectAttributes(go.object, copy);
        void* old = go.object;
        GI_DeleteObject(&old);
    }
    RedrawAllViewports();
    UpdateDisplay();
    return 1;
}

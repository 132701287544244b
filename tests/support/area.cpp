/*
 * Integrates AreaIntegrand over the newest scene object when that is a face or a shell.
 */
#include "area.h"

#include "app/app.h"
#include "gi/gi.h"
#include "kernel/nk.h"

namespace zktest {

double NewestObjectArea()
{
    // With an empty scene ob stays null, both branches are skipped and 0 is returned.
    void* ob = FirstHeader ? GetHeaderNkObject(FirstHeader) : nullptr;
    double area = 0, err = 0;
    if (ob && nk_ob_rec(ob) == NK_FACE_ID)
        GI_IntegrateFace((NK_FACE*)ob, AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &area, &err);
    else if (ob && nk_ob_rec(ob) == NK_SHELL_ID)
        GI_IntegrateShell((NK_SHELL*)ob, AreaIntegrand, nullptr, 1e-10, 1e-12, 0, &area, &err);
    return area;
}

}  // namespace zktest

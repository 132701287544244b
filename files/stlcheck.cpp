// stlcheck.cpp: the check before an STL export. Only closed NURBS solids
// can be written as STL, so the check gathers the kernel objects that
// qualify and tells the user about those that do not.
#include "app/app.h"
#include "files/files.h"
#include "kernel/nk.h"
#include "platform/win.h"

// A face whose single boundary closes on itself.
static const uint32_t kClosedFaceMask = 0x1000000;

int CheckSTLExportable(void*, int selected_only)
{
    List solids;
    InitList(&solids, sizeof(void*), 10);
    bool not_solid = false, not_closed = false;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (selected_only && (!(h->flags & HEADER_SELECTED) || ArePointsOn(h))) continue;
        void* ob = GetHeaderNkObject(h);
        const int id = ob ? nk_ob_rec(ob) : 0;
        if (id == NK_FACE_ID && FilterNKObject(kClosedFaceMask, ob)) {
            AddToList(&solids, &ob);
        } else if (id == NK_SHELL_ID) {
            if (static_cast<NK_SHELL*>(ob)->outer == 1)
                AddToList(&solids, &ob);
            else
                not_closed = true;
        } else {
            not_solid = true;
        }
    }
    const bool some = solids.count > 0;
    if (not_solid)
        MessageBox(MainWindow,
                   some ? "Zelko can only export NURBS solids as STL files.\nSome of the objects "
                          "that you are trying to export aren't NURBS solids."
                        : "Zelko can only export NURBS solids as STL files.\nThe objects you are "
                          "trying to export aren't NURBS solids.",
                   some ? "Unable to export some objects" : "Unable to export those objects", MB_OK);
    if (not_closed)
        MessageBox(MainWindow,
                   some ? "Zelko can only export completely closed off solids as STL files.\nSome "
                          "of the objects that you are trying to export aren't completely closed.\n"
                        : "Zelko can only export completely closed off solids as STL files.\nThe "
                          "objects you are trying to export are unfinished solids.",
                   "Unable to export those objects", MB_OK);
    FreeList(&solids);
    return some ? 1 : 0;
}

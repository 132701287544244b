// viewundo.cpp: per-viewport view undo and redo. Each viewport keeps two
// stacks of numviewundo saved views, slot 0 on top, the oldest falling off
// the bottom; navigation pushes the view it leaves, and undo and redo move
// between the saved views without touching the scene's own undo.
#include "display/display.h"

#include <cstring>

void GetViewRecord(const Viewport* vp, ViewRecord* rec)
{
    rec->projection = vp->projection;
    rec->valid = 1;
    std::memcpy(rec->target, vp->target, sizeof rec->target);
    rec->Angle1 = vp->Angle1;
    rec->Angle2 = vp->Angle2;
    rec->Angle3 = vp->Angle3;
    rec->viewplanesize = vp->viewplanesize;
    rec->cameradist = vp->cameradist;
}

void SetViewRecord(Viewport* vp, const ViewRecord* rec)
{
    vp->projection = rec->projection;
    std::memcpy(vp->target, rec->target, sizeof vp->target);
    vp->Angle1 = rec->Angle1;
    vp->Angle2 = rec->Angle2;
    vp->Angle3 = rec->Angle3;
    vp->viewplanesize = rec->viewplanesize;
    vp->cameradist = rec->cameradist;
}

// Pushes the current view onto a stack of n slots, losing the bottom one.
static int PushView(Viewport* vp, ViewRecord* stack, int n)
{
    if (n < 2 || !stack)
        return 0;
    std::memmove(stack + 1, stack, sizeof(ViewRecord) * size_t(n - 1));
    GetViewRecord(vp, &stack[0]);
    return 1;
}

// Restores the top of one stack after saving the current view on the other;
// the stack moves up and its bottom slot is cleared.
static int PopView(Viewport* vp, ViewRecord* from, ViewRecord* to, int n)
{
    if (n < 1 || !from || !from[0].valid)
        return 0;
    const ViewRecord top = from[0];
    PushView(vp, to, n);
    SetViewRecord(vp, &top);
    std::memmove(from, from + 1, sizeof(ViewRecord) * size_t(n - 1));
    std::memset(&from[n - 1], 0, sizeof(ViewRecord));
    return 1;
}

int PushViewUndo(Viewport* vp)
{
    return PushView(vp, vp->viewundo, vp->numviewundo);
}

int PushViewRedo(Viewport* vp)
{
    return PushView(vp, vp->viewredo, vp->numviewundo);
}

int UndoView(Viewport* vp)
{
    return PopView(vp, vp->viewundo, vp->viewredo, vp->numviewundo);
}

int RedoView(Viewport* vp)
{
    return PopView(vp, vp->viewredo, vp->viewundo, vp->numviewundo);
}

int TryUndoView(Viewport* vp)
{
    if (!vp || vp->numviewundo <= 2 || !vp->viewundo || !vp->viewundo[0].valid)
        return 0;
    return UndoView(vp);
}

int TryRedoView(Viewport* vp)
{
    if (!vp || vp->numviewundo <= 2 || !vp->viewredo || !vp->viewredo[0].valid)
        return 0;
    return RedoView(vp);
}

int UndoActiveView()
{
    if (!ActiveViewport)
        return 0;
    TryUndoView(ActiveViewport);
    return 1;
}

void ClearViewUndo(Viewport* vp)
{
    for (int i = 0; vp->viewundo && i < vp->numviewundo; i++)
        vp->viewundo[i].valid = 0;
}

void ClearViewRedo(Viewport* vp)
{
    for (int i = 0; vp->viewredo && i < vp->numviewundo; i++)
        vp->viewredo[i].valid = 0;
}

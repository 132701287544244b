// selection.cpp: deselection through the class operations, and the release
// of a selection that a command's selection prompt made.
#include "app/app.h"
#include "display/display.h"

// Routes deselection and point counting through the function table of the object's class, whose
// entries may be null. A class index outside the table ends Deselect before any redraw.
int Deselect(Header* h)
{
    if (h->class_index < 0 || h->class_index >= ClassCount) return 0;
    ClassRecord* c = &ClassTable[h->class_index];
    int r = c->deselect ? c->deselect(h) : 0;
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    return r;
}

int CountSelectedPoints(Header* h)
{
    if (!ArePointsOn(h)) return -1;
    ClassRecord* c = &ClassTable[h->class_index];
    double* points = nullptr;
    uint8_t* selected = nullptr;
    int count = 0;
    // The -1 above means the points are off; 0 also covers a class that has no points to give.
    if (!c->get_points || !c->get_points(h, &points, &selected, &count)) return 0;
    int n = 0;
    for (int i = 0; i < count; i++) n += selected[i] != 0;
    if (c->release_points) c->release_points(h, &points, &selected, &count);
    return n;
}

void ReleasePromptSelection(void)
{
    if (!DeselectAfterCommand) return;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED) Deselect(h);
    UpdateDisplay();
    // Cleared after the walk, so the next call returns at once unless the flag is set again.
    DeselectAfterCommand = 0;
}

// exchange.cpp: what the exchange formats share: the objects a writer takes
// with their render meshes, the linking of what a reader made, and the
// replacement of a written file through a temporary with its messages.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "files/files.h"
#include "platform/safefile.h"

// Settles which objects take part in a write and reports the outcome. CheckSomethingToWrite and
// GetExportMesh both apply this one test, so the check made beforehand and the writer's own loop
// agree on what counts. A writer such as WriteDXFFile runs that check, then BeginFileWrite, writes
// to the SafeFile's stream and ends with FinishFileWrite. A failure at either end reaches
// ReportFailedWrite through the same SafeFile. Readers instead hand each new object to
// LinkReadObject.
int IsExportCandidate(Header* h, int selected_only)
{
    return !selected_only || ((h->flags & HEADER_SELECTED) && !ArePointsOn(h));
}

int CheckSomethingToWrite(const char* path, int selected_only, bool (*writable)(Header*),
                          const char* format, const char* kinds)
{
    for (Header* h = FirstHeader; h; h = h->next)
        if (IsExportCandidate(h, selected_only) && writable(h)) return 1;
    ConsolePrint("Nothing to write: %s files hold %s only, and %s has none. %s is not written.\n",
                 format, kinds, selected_only ? "the selection" : "the model", path);
    return 0;
}

const char kMeshKinds[] = "meshes, surfaces and solids";
const char kNkKinds[] = "curves, surfaces and solids";

bool HasExportMesh(Header* h)
{
    // Zero skips the selection test, which CheckSomethingToWrite has already made.
    RenderMesh mesh;
    return GetExportMesh(h, 0, &mesh) != 0;
}

bool HasNkObject(Header* h)
{
    return GetHeaderNkObject(h) != nullptr;
}

int GetExportMesh(Header* h, int selected_only, RenderMesh* mesh)
{
    *mesh = RenderMesh{};
    if (!IsExportCandidate(h, selected_only)) return 0;
    // The index must be in range before it picks a ClassTable entry.
    if (h->class_index < 0 || h->class_index >= ClassCount) return 0;
    const ClassRecord& c = ClassTable[h->class_index];
    if (!c.get_render_mesh || !c.get_render_mesh(h, mesh)) return 0;
    // An empty mesh counts as none even when the class's function succeeds, so writers can rely on
    // at least one point and one face.
    return mesh->points && mesh->faces && mesh->point_count > 0 && mesh->face_count > 0;
}

void LinkReadObject(Header* h)
{
    // MergeFile sets this flag and OpenFile clears it before their readers run.
    if (MergeInProgress)
        CreateHeader(h);
    else
        HookupHeader(h);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
}

const char* LayerNameOf(const Header* h)
{
    const LayerRecord* l = static_cast<const LayerRecord*>(GetListItem(&Layers, h->layer));
    return l && l->name[0] ? l->name : "0";
}

void ReportFailedWrite(const char* message, const char* path, const SafeFile* sf)
{
    char text[1200];
    snprintf(text, sizeof text, message, path);
    size_t n = strlen(text);
    // Trailing stops and newlines go because the fate and a final stop are appended below: "Failed
    // x.\n" becomes "Failed x; the old file is kept."
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '.'))
        text[--n] = 0;
    // Without an old file there is nothing to say about it.
    const char* fate = sf->had_target ? "; the old file is kept" : "";
    if (sf->reason)
        ConsolePrint("%s. %s%s.\n", text, SafeFileReasonText(sf->reason), fate);
    else
        ConsolePrint("%s%s.\n", text, fate);
}

int BeginFileWrite(SafeFile* sf, const char* path, const char* mode, const char* message)
{
    if (SafeFileOpen(sf, path, mode))
        return 1;
    ReportFailedWrite(message, path, sf);
    return 0;
}

int FinishFileWrite(SafeFile* sf, const char* path, const char* message)
{
    if (SafeFileCommit(sf))
        return 1;
    ReportFailedWrite(message, path, sf);
    return 0;
}

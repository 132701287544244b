// exchange.cpp: what the mesh exchange formats share: the objects a writer
// takes with their render meshes, and the linking of what a reader made.
#include "app/app.h"
#include "files/files.h"

int GetExportMesh(Header* h, int selected_only, RenderMesh* mesh)
{
    *mesh = RenderMesh{};
    if (selected_only && (!(h->flags & HEADER_SELECTED) || ArePointsOn(h))) return 0;
    if (h->class_index < 0 || h->class_index >= ClassCount) return 0;
    const ClassRecord& c = ClassTable[h->class_index];
    if (!c.get_render_mesh || !c.get_render_mesh(h, mesh)) return 0;
    return mesh->points && mesh->faces && mesh->point_count > 0 && mesh->face_count > 0;
}

void LinkReadObject(Header* h)
{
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

int FinishWrittenFile(FILE* file, const char* path)
{
    const int failed = ferror(file);
    if (fclose(file) != 0 || failed) {
        ConsolePrint("Unable to write all of file %s\n", path);
        return 0;
    }
    return 1;
}

// gi_iges.cpp: "readiges", the solid layer's IGES import: four questions,
// an optional journal describing the file, then every independent geometry
// entity converted to kernel objects, tidied and added to the scene.
#include "app/app.h"
#include "files/files.h"
#include "gi/gi.h"
#include "gi/gi_handlers.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Kept until the program ends: the folder of the last import and the
// answers offered as the next defaults.
char import_folder[1024] = "";
int write_log = 1;
int read_blanked = 0;
int map_levels = 1;
int use_colours = 1;

const char kBuildDate[] = "Dec  5 1996";
const int kConversionCancelled = -32102;

// Whether two paths name one file (a file that does not exist yet is no
// other file).
bool SameFile(const char* a, const char* b)
{
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The attribute record handed with each imported object. The scene does
// not use it yet; it is filled as the import describes the entity.
struct IgesAttributes {
    GiAttributes base;
    char layer[32];
    int colour_index;
    int rgb[3];
};

struct ImportCount {
    int objects = 0;
};

int AddImportedObject(HR_IGESRFile*, void* user, HR_IGESDirEntry*, HR_IGESDirEntry*, int level,
                      const double* rgb, void* ob)
{
    ++static_cast<ImportCount*>(user)->objects;
    IgesAttributes at = {};
    if (level >= 1) snprintf(at.layer, sizeof at.layer, "IGES_%d", level);
    for (int i = 0; i < 3; i++) {
        const double c = rgb ? rgb[i] * 255.0 : 0.0;
        at.rgb[i] = c >= 0.0 && c <= 255.0 ? (int)c : (c > 255.0 ? 255 : 0);
    }
    at.colour_index = -1;
    int index = -1;
    if (HR_GetAutoCADColorIndex(at.rgb[0], at.rgb[1], at.rgb[2], &index) == 0) at.colour_index = index;
    if (ob) {
        TidyImportedNkObject(ob);
        GI_AddObjectAndUpdate(&ob, &at.base);
    }
    return 0;
}

// The journal's head: title, file and time, each part closed by a rule.
void WriteJournalHead(FILE* log, const char* path)
{
    fprintf(log, "Title: Zelko (build %s) IGES import journal.\n", kBuildDate);
    WriteIgesJournalRule(log);
    fprintf(log, "File: %s\n", path);
    int t[6];
    char when[32] = "";
    HR_GetCurrentTime(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
    HR_GetDateString(t[0], t[1], t[2], t[3], t[4], t[5], when);
    fprintf(log, "Time: %s\n", when);
    WriteIgesJournalRule(log);
}

// Asks for the journal and opens it: 0 with *log, -2 cancelled or refused.
int OpenLog(const char* path, FILE** log)
{
    char name[1032];
    IgesLogName(path, name, sizeof name);
    char chosen[500];
    if (GI_SaveFileName("IGES log file name", name, "log", chosen) != 0) return -2;
    // Opening the journal for writing would empty the file being read.
    if (strcmp(chosen, path) == 0 || SameFile(chosen, path)) {
        GI_Printf("The log file cannot be the IGES file being read.\n");
        return -2;
    }
    *log = fopen(chosen, "w");
    if (!*log) {
        GI_Printf("Unable to open file \"%s\".\n", chosen);
        return -2;
    }
    return 0;
}

}  // namespace

int GI_Cmd_readiges(void)
{
    char path[500];
    FILE* file = nullptr;
    if (GI_OpenFileDialog("IGES import file name", import_folder[0] ? import_folder : nullptr,
                          "igs", 1, path, &file) != 0)
        return GI_CancelCommand();
    {
        const char* sep = nullptr;
        for (const char* c = path; *c; c++)
            if (*c == '/' || *c == '\\') sep = c;
        const size_t n = sep ? (size_t)(sep - path) + 1 : 0;
        if (n < sizeof import_folder) {
            memcpy(import_folder, path, n);
            import_folder[n] = 0;
        }
    }
    FILE* log = nullptr;
    if (GI_YesNo("Write log file", 1, &write_log) != 0 ||
        (write_log && OpenLog(path, &log) != 0)) {
        GI_CloseFile(&file);
        return GI_CancelCommand();
    }
    if (GI_YesNo("Read blanked (invisible) entities", 1, &read_blanked) != 0 ||
        GI_YesNo("Map IGES level N to AutoCAD layer IGES_N", 1, &map_levels) != 0 ||
        GI_YesNo("Use IGES file's colors", 1, &use_colours) != 0) {
        GI_CloseFile(&file);
        GI_CloseFile(&log);
        return GI_CancelCommand();
    }
    if (log) WriteJournalHead(log, path);

    std::unique_ptr<HR_IGESRFile> rf(new (std::nothrow) HR_IGESRFile());
    if (!rf) {
        GI_CloseFile(&file);
        GI_CloseFile(&log);
        return GI_CancelCommand();
    }
    snprintf(rf->file_name, sizeof rf->file_name, "%s", path);
    rf->pFile = file;
    const int begun = HR_IGESR_Begin(rf.get());
    if (begun < 0) {
        HR_IGESR_End(rf.get());
        GI_CloseFile(&file);
        GI_CloseFile(&log);
        GI_Printf("HR_IGESR_Begin() return code = \"%s\"  ", HR_GetReturnCodeName(begun));
        return GI_CancelCommand();
    }
    if (log) WriteIgesJournalSections(rf.get(), log, 1);
    GI_Printf("\n");

    ImportCount count;
    bool cancelled = false;
    const int n = rf->DE_count;
    for (int ptr = 1; ptr <= 2 * n - 1; ptr += 2) {
        HR_IGESDirEntry* pDE = nullptr;
        if (HR_IGESR_GetDE(rf.get(), ptr, &pDE) != 0) continue;
        if (HR_CheckCancel()) {
            cancelled = true;
            break;
        }
        GI_Printf("\rReading IGES entity %d of %d ... ", (ptr + 1) / 2, n);
        if (!IgesImportsEntry(pDE)) continue;
        if (HR_ConvertIGESEntityToNK(rf.get(), pDE, &count, AddImportedObject) ==
            kConversionCancelled) {
            cancelled = true;
            break;
        }
    }
    GI_Printf("\nImported %d objects.  ", count.objects);
    HR_IGESR_End(rf.get());
    GI_CloseFile(&file);
    GI_CloseFile(&log);
    // Done when something came in and nothing cancelled; an entity that
    // failed to convert does not undo the ones before it.
    if (cancelled || count.objects == 0) return GI_CancelCommand();
    return GI_FinishCommand(0);
}

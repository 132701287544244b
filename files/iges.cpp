// iges.cpp: IGES import and export. Import reads the file entity by entity
// with the toolkit's reader, hands each independent entity to the kernel
// bridge and adds what comes back to the scene, optionally writing a
// journal next to the file; export writes the scene's kernel objects
// through the toolkit's writer with the choices of the settings' flavour.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>
#include <unistd.h>

#include "app/app.h"
#include "files/files.h"
#include "platform/safefile.h"
#include "kernel/nk.h"
#include "platform/profile.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

static const char kBuildDate[] = "Dec  4 1996";
static const char kSection[] = "IGES";

// The longest path the reader and writer contexts hold.
static const size_t kMaxPath = 1023;

static bool PathTooLong(const char* path)
{
    if (std::strlen(path) <= kMaxPath)
        return false;
    ConsolePrint("The file name is longer than %d characters; the IGES file was not used.\n",
                 (int)kMaxPath);
    return true;
}

// A boolean setting: y, true or 1 (any case) is on.
static int SettingOn(const char* section, const char* key)
{
    char value[64];
    GetPrivateProfileString(section, key, "n", value, sizeof value, SettingsPath);
    return strcasecmp(value, "y") == 0 || strcasecmp(value, "yes") == 0 ||
           strcasecmp(value, "true") == 0 || std::strcmp(value, "1") == 0;
}

// ---- import -----------------------------------------------------------------------

static void WriteJournalLine(void* user, const char* line)
{
    std::fprintf(static_cast<FILE*>(user), "%s\n", line);
}

void WriteIgesJournalRule(FILE* journal)
{
    std::fprintf(journal, "%s\n", std::string(78, '=').c_str());
}

void IgesLogName(const char* path, char* out, size_t size)
{
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > start)
        name.erase(dot);
    name += ".log";
    std::snprintf(out, size, "%s", name.c_str());
}

// Opens the journal and writes its head; null when there is none.
static FILE* OpenJournal(const char* path)
{
    char name[kMaxPath + 8];
    IgesLogName(path, name, sizeof name);
    if (strcasecmp(name, path) == 0) {
        ConsolePrint("The import journal would overwrite %s; no journal written.\n", path);
        return nullptr;
    }
    FILE* journal = std::fopen(name, "w");
    if (!journal)
        return nullptr;
    std::fprintf(journal, "Zelko IGES import journal (build date: %s)\n", kBuildDate);
    WriteIgesJournalRule(journal);
    std::fprintf(journal, "IGES File: %s\n", path);
    int t[6];
    char when[32] = "";
    HR_GetCurrentTime(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
    HR_GetDateString(t[0], t[1], t[2], t[3], t[4], t[5], when);
    std::fprintf(journal, "Time: %s\n", when);
    WriteIgesJournalRule(journal);
    return journal;
}

void WriteIgesJournalSections(HR_IGESRFile* rf, FILE* journal, int counted)
{
    static const int kKeys[] = {5, 4, 6, 2, 3, 1, 8, 0};
    std::fprintf(journal, "Start Section:\n");
    HR_IGESR_ReportStartSection(rf, journal, WriteJournalLine);
    WriteIgesJournalRule(journal);
    std::fprintf(journal, "Global Section:\n");
    HR_IGESR_ReportGlobalSection(rf, journal, WriteJournalLine);
    WriteIgesJournalRule(journal);
    if (counted)
        std::fprintf(journal, "%d Directory Entries (sorted):\n", rf->DE_count);
    else
        std::fprintf(journal, "Directory Entries (sorted):\n");
    if (counted && rf->DE_count <= 0)
        return;
    std::fprintf(journal, "Ent. Name  Blank Ent. use Subordinate Level Color  Type Form "
                          "Hierarchy DEptr Xfrm Label   Subscr\n");
    if (rf->DE_count <= 0)
        return;
    std::unique_ptr<int[]> order(new (std::nothrow) int[(size_t)rf->DE_count]);
    if (!order || HR_IGESR_SortDE(rf, kKeys, order.get()) < 0)
        return;
    for (int i = 0; i < rf->DE_count; i++) {
        HR_IGESDirEntry* pDE = nullptr;
        char line[160];
        if (HR_IGESR_GetDE(rf, order[(size_t)i], &pDE) < 0)
            continue;
        HR_IGESR_FormatDE(pDE, "%n %b %u %s %v %c %t %f %h %d %x %l %_", line, sizeof line);
        std::fprintf(journal, "%s\n", line);
    }
}

// The face's surface cut down to its outer loop's parameter box, widened
// to the surface's knots, then the face reparametrised by length. The
// face's box, taken from its surface, is recomputed: kept, it would be the
// box of the whole surface the file gave.
static void TrimFaceSurface(NK_FACE* face)
{
    double min[2], max[2];
    if (face->bnd0 && face->srf && nk_ob_box_pts(face->bnd0, min, max) >= 0) {
        double u0 = min[0], u1 = max[0], v0 = min[1], v1 = max[1];
        if (nk_srf_snap_rect(face->srf, &u0, &u1, &v0, &v1) >= 0) {
            const double P0[2] = {u0, v0}, P1[2] = {u1, v1};
            nk_srf_sub(P0, P1, face->srf);
        }
    }
    nk_face_reparam_len(face);
    nk_ob_rebox(face);
}

void TidyImportedNkObject(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID: nk_bs_improve(static_cast<NK_SPLINE*>(ob), 1, 1, 0, 0.01); break;
    case NK_CURVE_ID: nk_crv_improve(static_cast<NK_CURVE*>(ob), 1, 1, 0, 0.01); break;
    case NK_SURFACE_ID: nk_srf_reparam_len(static_cast<NK_SURFACE*>(ob)); break;
    case NK_FACE_ID: TrimFaceSurface(static_cast<NK_FACE*>(ob)); break;
    default: break;
    }
}

// Called by the kernel bridge for every object it makes; the object is
// ours. user is the import's object count.
static int AddIGESImportObject(HR_IGESRFile* rf, void* user, HR_IGESDirEntry* pAttributeDE,
                               HR_IGESDirEntry* pDE, int level, const double* rgb, void* ob)
{
    (void)rf, (void)pAttributeDE, (void)pDE, (void)level, (void)rgb;
    if (!ob)
        return 0;
    const int id = nk_ob_rec(ob);
    Header* h = nullptr;
    if (id == NK_POINT_ID) {
        const NK_POINT* p = static_cast<NK_POINT*>(ob);
        double P[3] = {0, 0, 0};
        for (int i = 0; i < 3 && i < p->dim; i++)
            P[i] = p->array[i];
        h = NewPointObject(P);
        nk_free(&ob);
    } else {
        TidyImportedNkObject(ob);
    }
    if (id != NK_POINT_ID) {
        // NewNkObject frees what it consumes, also on failure; the rest
        // stays ours when it fails.
        const bool consumed = id == NK_SPLINE_ID || id == NK_SURFACE_ID ||
                              (id == NK_SHELL_ID && nk_count(ob) == 1);
        h = NewNkObject(ob);
        if (!h && !consumed)
            nk_free(&ob);
    }
    if (!h)
        return 0;
    ++*static_cast<int*>(user);
    if (MergeInProgress)
        CreateHeader(h);
    else
        HookupHeader(h);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    return 0;
}

int64_t IgesImportMemberBudget = 0;

static int EscapePressed(void)
{
    return CheckEscapeKey() ? 1 : 0;
}

int IgesImportsEntry(const HR_IGESDirEntry* pDE)
{
    if (pDE->type == 0 || pDE->type == 124 || (pDE->type >= 300 && pDE->type <= 399))
        return 0;
    if (HR_IGESSubordinate(pDE) != 0)
        return 0;
    const int use = HR_IGESEntityUse(pDE);
    // A shell is written as an independent solid assembly marked as a
    // definition, its faces as physically dependent members: without the
    // assembly nothing of such a file would come back in.
    return use == 0 || use == 3 || (use == 2 && pDE->type == 184);
}

// The B-rep faces (510) and shells (514) of the file marked physically
// dependent that no shell, solid, assembly, group or subfigure lists: a
// lone face or shell written as a dependent entity with nothing above it.
// Such an entity is imported like an independent one, so that what the
// file holds comes in. DE numbers, sorted.
static std::vector<int> UnlistedDependentBrep(HR_IGESRFile* rf)
{
    std::vector<int> candidates, listed;
    const int n = rf->DE_count;
    for (int i = 0; i < n; i++) {
        HR_IGESDirEntry* pDE = nullptr;
        if (HR_IGESR_GetDE(rf, 2 * i + 1, &pDE) < 0)
            continue;
        if ((pDE->type == 510 || pDE->type == 514) && HR_IGESSubordinate(pDE) == 1)
            candidates.push_back(pDE->sequence_number);
    }
    if (candidates.empty())
        return candidates;
    for (int i = 0; i < n; i++) {
        HR_IGESDirEntry* pDE = nullptr;
        HR_IGESEntity* e = nullptr;
        if (HR_IGESR_GetDE(rf, 2 * i + 1, &pDE) < 0)
            continue;
        const int type = pDE->type;
        if (type != 184 && type != 186 && type != 514 && type != 402 && type != 308)
            continue;
        if (HR_IGESR_GetEntity(rf, pDE, &e) < 0 || !e)
            continue;
        const int32_t* de = type == 402   ? e->pointers.de
                            : type == 308 ? e->e308.de
                                          : e->solids.items;
        const int count = type == 402   ? e->pointers.count
                          : type == 308 ? e->e308.count
                                        : e->solids.count;
        if (de && count > 0)
            listed.insert(listed.end(), de, de + count);
    }
    std::sort(listed.begin(), listed.end());
    std::vector<int> out;
    for (int de : candidates)
        if (!std::binary_search(listed.begin(), listed.end(), de))
            out.push_back(de);
    return out;
}

int ImportIGES(const char* path)
{
    if (!path || PathTooLong(path))
        return 0;
    std::unique_ptr<HR_IGESRFile> rf(new (std::nothrow) HR_IGESRFile());
    if (!rf)
        return 0;
    std::snprintf(rf->file_name, sizeof rf->file_name, "%s", path);
    rf->pFile = std::fopen(path, "rb");
    if (!rf->pFile)
        return 0;
    FILE* journal = SettingOn(kSection, "CreateImportLog") ? OpenJournal(path) : nullptr;
    rf->pJournal = journal;
    ConsolePrint("Reading IGES file %s\n", path);
    if (HR_IGESR_Begin(rf.get()) < 0) {
        HR_IGESR_End(rf.get());
        std::fclose(rf->pFile);
        if (journal)
            std::fclose(journal);
        ConsolePrint("Unable to read IGES file %s\n", path);
        return 0;
    }
    if (journal)
        WriteIgesJournalSections(rf.get(), journal, 0);
    int count = 0;
    const int n = rf->DE_count;
    const std::vector<int> unlisted = UnlistedDependentBrep(rf.get());
    rf->member_budget = IgesImportMemberBudget;
    // Escape is also polled inside an entity: the members of nested groups
    // and subfigures can take long.
    int (*const old_cancel)(void) = HR_CancelHook;
    HR_CancelHook = EscapePressed;
    for (int i = 0; i < n; i++) {
        HR_IGESDirEntry* pDE = nullptr;
        if (HR_IGESR_GetDE(rf.get(), 2 * i + 1, &pDE) < 0)
            continue;
        if (CheckEscapeKey()) {
            ConsolePrint("\nImport interrupted.\n");
            break;
        }
        ClearConsoleInput();
        ConsolePrint("Reading IGES entity %d of %d ...", i + 1, n);
        if (!IgesImportsEntry(pDE) &&
            !std::binary_search(unlisted.begin(), unlisted.end(), pDE->sequence_number))
            continue;
        const int rc = HR_ConvertIGESEntityToNK(rf.get(), pDE, &count, AddIGESImportObject);
        if (rc == HR_CANCEL) {
            if (HR_IGESR_BudgetReached(rf.get()))
                ConsolePrint("\nThe groups and subfigures of %s give more than %lld objects; "
                             "the import stopped there.\n",
                             path, (long long)(rf->member_budget > 0
                                                   ? rf->member_budget
                                                   : HR_IGES_DEFAULT_MEMBER_BUDGET));
            else
                ConsolePrint("\nImport interrupted.\n");
            break;
        }
    }
    HR_CancelHook = old_cancel;
    HR_IGESR_End(rf.get());
    std::fclose(rf->pFile);
    if (journal)
        std::fclose(journal);
    ClearConsoleInput();
    ConsolePrint("Imported %d entities from IGES file %s.\n", count, path);
    return 1;
}

// ---- export -----------------------------------------------------------------------

// The flavour's choices; the built-in ones where it says nothing usable.
static void ReadFlavour(HR_IGESWFile* f)
{
    char flavour[501], value[64];
    GetPrivateProfileString(kSection, "Current", "None", flavour, sizeof flavour, SettingsPath);
    if (strcasecmp(flavour, "None") == 0)
        return;
    GetPrivateProfileString(flavour, "EOL", "LF", value, sizeof value, SettingsPath);
    if (strcasecmp(value, "LF") == 0)
        f->end_of_line = 3;
    else if (strcasecmp(value, "CR") == 0)
        f->end_of_line = 2;
    else
        f->end_of_line = 1;
    GetPrivateProfileString(flavour, "Shell", "0", value, sizeof value, SettingsPath);
    if (std::strcmp(value, "184") == 0)
        f->shell_entity = 184;
    GetPrivateProfileString(flavour, "Face", "143", value, sizeof value, SettingsPath);
    if (std::strcmp(value, "128") == 0)
        f->face_entity = 128;
    else if (std::strcmp(value, "144") == 0)
        f->face_entity = 144;
    f->fit_rationals = SettingOn(flavour, "FitRationals");
    f->fit_high_degree = SettingOn(flavour, "FitHighDegree");
    f->clamp_end_knots = SettingOn(flavour, "ClampEndKnots");
}

static void FillWriterContext(HR_IGESWFile* f, const char* path)
{
    std::snprintf(f->file_name, sizeof f->file_name, "%s", path);
    f->end_of_line = 1;
    f->scale = 1.0;
    f->tolerance = 1e-6;
    f->unit_system = 10;
    std::strcpy(f->sender_product_id, "Not specified");
    std::strcpy(f->receiver_product_id, "Not specified");
    std::strcpy(f->author, "Not specified");
    std::strcpy(f->organisation, "Not specified");
    std::snprintf(f->system_id, sizeof f->system_id, "Zelkora ( %s )", kBuildDate);
    f->shell_entity = 0;
    f->face_entity = 143;
}

// Writes every kernel object to export: 0, or the first negative code.
static int WriteSceneObjects(HR_IGESWFile* f, int selected_only)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsExportCandidate(h, selected_only))
            continue;
        void* ob = GetHeaderNkObject(h);
        if (!ob)
            continue;
        char label[9] = "";
        int colour = 0;
        if (h->layer >= 0 && h->layer < Layers.count) {
            const LayerRecord* layer = static_cast<LayerRecord*>(GetListItem(&Layers, h->layer));
            std::snprintf(label, sizeof label, "%.8s", layer->name);
            HR_IGESW_GetColorNumber(layer->red / 255.0f, layer->green / 255.0f,
                                    layer->blue / 255.0f, &colour);
        }
        const int rc = HR_WriteNKObjectToIGES(ob, label, 0, h->layer, colour, f);
        if (rc < 0)
            return rc;
    }
    return HR_SUCCESS;
}

int ExportIGES(const char* path, int selected_only)
{
    if (!path || PathTooLong(path))
        return 0;
    std::unique_ptr<HR_IGESWFile> f(new (std::nothrow) HR_IGESWFile());
    if (!f)
        return 0;
    FillWriterContext(f.get(), path);
    SafeFile sf;
    if (!BeginFileWrite(&sf, path, "wb", "Cannot create file named %s - IGES file not created."))
        return 0;
    f->pFile = sf.file;
    // The P records wait in a file of their own beside the output, without
    // a name from the start, so that nothing of it outlives the export.
    std::snprintf(f->temp_file_name, sizeof f->temp_file_name, "%s-pXXXXXX", sf.temp);
    const int fd = mkstemp(f->temp_file_name);
    if (fd >= 0)
        unlink(f->temp_file_name);
    f->pTempFile = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!f->pTempFile) {
        if (fd >= 0)
            close(fd);
        SafeFileDiscard(&sf);
        ConsolePrint("Cannot create temporary file - IGES file not created.\n");
        return 0;
    }
    ReadFlavour(f.get());
    int rc = HR_IGESW_Begin(f.get());
    if (rc >= 0)
        rc = WriteSceneObjects(f.get(), selected_only);
    if (rc >= 0)
        rc = HR_IGESW_End(f.get());
    // The writer stops at once on a failed write: the reason is still in
    // errno when it failed on the P records' file.
    const int p_error = rc < 0 && ferror(f->pTempFile) ? errno : 0;
    std::fclose(f->pTempFile);
    static const char kFailed[] = "Unable to write IGES file %s.";
    if (rc < 0) {
        SafeFileDiscard(&sf);
        if (!sf.reason)
            sf.reason = p_error;
        ReportFailedWrite(kFailed, path, &sf);
        return 0;
    }
    return FinishFileWrite(&sf, path, kFailed);
}

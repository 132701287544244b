// header.cpp: the object-class table, the scene list and the undo pool of
// headers, the routines that link, create, delete and free headers, the
// per-viewport dispatch of class slots, and user strings.
#include "app/app.h"
#include "display/display.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// CreateClassTable allocates the table at its full capacity and NextClassIndex only moves the
// count, so pointers to records stay good while classes are added. Headers refer to their class by
// index, which ClassOf checks against ClassCount.
ClassRecord* ClassTable;
int ClassCount;
// Stays 0 until the table exists, so NextClassIndex refuses an index before CreateClassTable or
// after FreeClassTable.
static int class_capacity;
Header* FirstHeader;
Header* UndoHeader;

// ---- class table ------------------------------------------------------------------

int CreateClassTable(void)
{
    // calloc leaves every slot of a new record null; the dispatch routines below take a null slot
    // to mean that the class lacks that ability.
    ClassTable = (ClassRecord*)calloc(CLASS_TABLE_CAPACITY, sizeof(ClassRecord));
    class_capacity = ClassTable ? CLASS_TABLE_CAPACITY : 0;
    ClassCount = 0;
    return ClassTable != nullptr;
}

// Reserves the next record and counts it at once, before the caller has filled it in. That is why
// FindClassByName skips records without a name. The caller must handle -1.
int NextClassIndex(void)
{
    // A class index beyond the table would make every header of that class
    // index memory that is not there.
    if (ClassCount >= class_capacity) {
        ConsolePrint("Error - the object class table is full (%d classes).\n", class_capacity);
        return -1;
    }
    return ClassCount++;
}

int FindClassByName(const char* name)
{
    for (int i = 0; i < ClassCount; i++)
        if (ClassTable[i].name && strcasecmp(ClassTable[i].name, name) == 0) return i;
    return -1;
}

// Frees the names with free(), so they must come from malloc or strdup. Headers should be freed
// first: with the count at 0, ClassOf finds no class and FreeHeader can no longer reach a free
// slot.
void FreeClassTable(void)
{
    for (int i = 0; i < ClassCount; i++) free(ClassTable[i].name);
    free(ClassTable);
    ClassTable = nullptr;
    ClassCount = class_capacity = 0;
    // The index named a record of the table just freed.
    NkObjectClassIndex = -1;
}

// h must not be null. The answer is null for an index outside the records in use, and callers test
// for that.
static ClassRecord* ClassOf(Header* h)
{
    if (h->class_index < 0 || h->class_index >= ClassCount) return nullptr;
    return &ClassTable[h->class_index];
}

// ---- header lists -----------------------------------------------------------------

void UnlinkHeader(Header* h)
{
    if (!h) return;
    if (h->prev) h->prev->next = h->next;
    if (h->next) h->next->prev = h->prev;
    // The flag alone tells which list's head may need moving, so it must still match the list the
    // header is in when this runs.
    Header** head = (h->flags & HEADER_IN_UNDO) ? &UndoHeader : &FirstHeader;
    if (*head == h) *head = h->next;
    // HookupHeader refuses a header with a link still set, so both are cleared to let it be linked
    // again.
    h->next = h->prev = nullptr;
}

void HookupHeader(Header* h)
{
    if (!h) return;
    if (h->next || h->prev) {
        ConsolePrint("Error - hookup object - prev or next is not NULL\n");
        return;
    }
    // New headers go in at the front, so a walk from FirstHeader meets the latest one first.
    h->next = FirstHeader;
    if (FirstHeader) FirstHeader->prev = h;
    FirstHeader = h;
}

static bool ListHolds(List* list, Header* h)
{
    for (int i = 0; i < list->count; i++)
        if (((Header**)list->data)[i] == h) return true;
    return false;
}

void CreateHeader(Header* h)
{
    if (!h) return;
    if (h->next || h->prev) {
        ShowErrorBox("Error - CreateHeader - next or prev != NULL");
        HookupHeader(h);  // refuses it with its console message
        return;
    }
    HookupHeader(h);
    // The header is already linked here; a repeat within one command only skips the second entry
    // in the record.
    if (ListHolds(&CommandUndoRecord.active, h)) {
        ShowErrorBox("Same Header Created twice in one command!");
        return;
    }
    // The list stores the pointer itself, hence &h; ListHolds reads the data back as Header*.
    AddToList(&CommandUndoRecord.active, &h);
}

// Frees nothing: the header moves from its list to the undo pool and is noted in the open
// command's record. Unlinking comes first, while the header's flag still names the list it is
// leaving.
void DeleteHeader(Header* h)
{
    if (!h) return;
    UnlinkHeader(h);
    AddUndoHeader(h);
    if (ListHolds(&CommandUndoRecord.undone, h)) {
        ShowErrorBox("Same Header Deleted twice in one command!");
        return;
    }
    AddToList(&CommandUndoRecord.undone, &h);
}

void AddObjectToScene(Header* h)
{
    if (!h) return;
    CreateHeader(h);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    PrepBlitAllViewports();
    BlitAllViewports();
}

// Entries are set to null rather than taken out, so counts and positions stay as they were. Code
// that walks these lists must expect null entries.
static void ForgetInRecord(UndoRecord* r, Header* h)
{
    List* lists[2] = {&r->active, &r->undone};
    for (List* l : lists)
        for (int j = 0; j < l->count; j++)
            if (((Header**)l->data)[j] == h) ((Header**)l->data)[j] = nullptr;
    ForgetParkedHeader(r->layers, h);
}

static void ForgetInRecords(List* stack, Header* h)
{
    for (int i = 0; i < stack->count; i++) ForgetInRecord((UndoRecord*)GetListItem(stack, i), h);
}

// Releases the strings first, because the class's free slot releases the record itself. After that
// slot h is only an address to compare with the entries of the undo, redo and open command
// records; it must not be dereferenced.
void FreeHeader(Header* h)
{
    if (!h) return;
    for (char*& s : h->strings) {
        free(s);
        s = nullptr;
    }
    FreeUserStrings(h);
    ClassRecord* c = ClassOf(h);
    if (c && c->free_object) {
        c->free_object(h);
    } else {
        // Without a class to free it, the header is at least taken out of its
        // list so that no list keeps a freed record.
        UnlinkHeader(h);
        free(h);
    }
    ForgetInRecords(&UndoStack, h);
    ForgetInRecords(&RedoStack, h);
    // The open command record too: a header freed while it is listed there
    // (a scene cleared between commands) must not be met again when that
    // record is closed or discarded.
    ForgetInRecord(&CommandUndoRecord, h);
}

void FreeAllHeaders(void)
{
    while (FirstHeader) {
        Header* h = FirstHeader;
        FreeHeader(h);
        // A class whose free slot left the header linked would loop forever.
        if (FirstHeader == h) UnlinkHeader(h);
    }
}

Header* DuplicateObject(Header* h)
{
    ClassRecord* c = h ? ClassOf(h) : nullptr;
    return c && c->duplicate ? c->duplicate(h) : nullptr;
}

// The common attributes of `from` on `to`; 0 when memory ran out.
static int CopyHeaderAttributes(Header* to, const Header* from)
{
    // Each old string is freed before the new one is copied, so `to` and `from` must be different
    // headers.
    for (int i = 0; i < 3; i++) {
        free(to->strings[i]);
        to->strings[i] = from->strings[i] ? strdup(from->strings[i]) : nullptr;
        if (from->strings[i] && !to->strings[i]) return 0;
    }
    FreeUserStrings(to);
    UserString** tail = &to->user_strings;  // kept in the original's order
    for (const UserString* s = from->user_strings; s; s = s->next) {
        UserString* c = (UserString*)calloc(1, sizeof *c);
        if (!c) return 0;
        *tail = c;
        // The node joins the list before its name and data are copied, so when a later allocation
        // fails, FreeHeader still finds and releases it.
        tail = &c->next;
        // A missing name becomes an empty one because FindUserString compares names without a null
        // test.
        c->name = strdup(s->name ? s->name : "");
        if (s->data && s->size > 0) {
            c->data = malloc((size_t)s->size);
            if (c->data) memcpy(c->data, s->data, (size_t)s->size);
        }
        if (!c->name || (s->data && s->size > 0 && !c->data)) return 0;
        c->size = c->data ? s->size : 0;
    }
    to->value = from->value;
    to->layer = from->layer;
    memcpy(to->color, from->color, sizeof to->color);
    // Only the selected bit is taken over; the other flags of the copy, such as HEADER_IN_UNDO,
    // describe its own state and stay.
    to->flags = (to->flags & ~(uint32_t)HEADER_SELECTED) | (from->flags & HEADER_SELECTED);
    return 1;
}

// Accepts a null copy and passes it on, so a failed allocation needs no test before the call. When
// the attributes cannot be copied, the copy is freed and must not be used again.
Header* FinishDuplicate(Header* copy, const Header* from)
{
    if (copy && !CopyHeaderAttributes(copy, from)) {
        FreeHeader(copy);
        return nullptr;
    }
    return copy;
}

// The copy is made before the original is touched, so a failure leaves the scene unchanged. Both
// the deletion and the creation enter the open command's record. The caller must go on with the
// returned header, since h is now in the undo pool.
Header* ReplaceByCopy(Header* h)
{
    if (!h || (h->flags & HEADER_IN_UNDO)) return nullptr;
    Header* copy = DuplicateObject(h);
    if (!copy) return nullptr;
    DeleteHeader(h);
    CreateHeader(copy);
    RegenObjectDisplayLists(copy);
    return copy;
}

// ---- per-viewport dispatch ---------------------------------------------------------

void DrawObjectInAllViewports(Header* h)
{
    ClassRecord* c = h ? ClassOf(h) : nullptr;
    if (!c) return;
    for (Viewport* v = FirstViewport; v; v = v->next) {
        if (v->disabled) continue;
        if (c->draw) c->draw(h, v, nullptr);
        // Called whether or not HEADER_SELECTED is set, so the slot itself has to look at the
        // header's state.
        if (c->draw_selected) c->draw_selected(h, v, nullptr);
    }
}

// Builds without drawing. Disabled viewports are passed over, so their lists are not brought up to
// date here.
void RegenObjectDisplayLists(Header* h)
{
    ClassRecord* c = h ? ClassOf(h) : nullptr;
    if (!c || !c->build_dlist) return;
    for (Viewport* v = FirstViewport; v; v = v->next)
        if (!v->disabled) c->build_dlist(h, v);
}

void DrawSelectedObjects(void)
{
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED) DrawObjectInAllViewports(h);
}

void RegenSelectedObjects(void)
{
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED) RegenObjectDisplayLists(h);
}

// ---- control points -----------------------------------------------------------------

int ArePointsOn(Header* h)
{
    ClassRecord* c = ClassOf(h);
    return c && c->points_shown ? c->points_shown(h) : 0;
}

int PointsOff(Header* h)
{
    ClassRecord* c = ClassOf(h);
    return c && c->points_off ? c->points_off(h) : 0;
}

int PointsOn(Header* h)
{
    ClassRecord* c = ClassOf(h);
    int r = c && c->points_on ? c->points_on(h) : 0;
    // Showing the points also selects the object, but only when the slot reports success;
    // PointsOff leaves the selection alone.
    if (r) h->flags |= HEADER_SELECTED;
    return r;
}

// ---- user strings ---------------------------------------------------------------------

UserString* FindUserString(Header* h, const char* name)
{
    for (UserString* s = h->user_strings; s; s = s->next)
        if (strcasecmp(s->name, name) == 0) return s;
    return nullptr;
}

// Returns the existing entry, data included, when the name is already there in any letter case. A
// new entry starts with null data and size 0, at the front of the list.
UserString* AddUserString(Header* h, const char* name)
{
    UserString* s = FindUserString(h, name);
    if (s) return s;
    s = (UserString*)calloc(1, sizeof *s);
    if (!s) return nullptr;
    s->name = strdup(name);
    if (!s->name) {
        free(s);
        return nullptr;
    }
    s->next = h->user_strings;
    h->user_strings = s;
    return s;
}

static void FreeOneUserString(UserString* s)
{
    free(s->name);
    free(s->data);
    free(s);
}

void RemoveUserString(Header* h, UserString* s)
{
    if (!h || !s || !h->user_strings) return;
    // p points at the link that leads to the entry, so the first entry needs no special case. An
    // entry that is not in this header's list is left alone and not freed.
    for (UserString** p = &h->user_strings; *p; p = &(*p)->next) {
        if (*p == s) {
            *p = s->next;
            FreeOneUserString(s);
            return;
        }
    }
}

void FreeUserStrings(Header* h)
{
    UserString* s = h->user_strings;
    while (s) {
        UserString* next = s->next;
        FreeOneUserString(s);
        s = next;
    }
    h->user_strings = nullptr;
}

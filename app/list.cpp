// list.cpp: the growable array that serves every list of unknown length
// (undo records, layers, named views, snap points, picked points ...).
#include "app/app.h"

#include <cstdlib>
#include <cstring>

// Returns the grow step it was given, so a result of 0 is no failure. A list that already holds
// items needs FreeList first, since the zero-fill drops the only pointer to its block.
int InitList(List* list, int element_size, int grow_step)
{
    memset(list, 0, sizeof *list);
    list->element_size = element_size;
    list->grow_step = grow_step;
    return grow_step;
}

// A list never set up by InitList has no element size: growing it would
// hand out a block too small for what its caller means to store.
static bool SetUp(const List* list)
{
    if (list && list->element_size > 0) return true;
    ConsolePrint("Error - a list was used before it was set up\n");
    return false;
}

int GrowList(List* list, int step)
{
    if (!SetUp(list) || step < 0) return 0;
    // Without this default a grow step of 0 would add no room, and AddToList would copy its item
    // past the end of the block.
    if (step == 0) step = 10;
    size_t bytes = (size_t)(list->capacity + step) * (size_t)list->element_size;
    // On failure realloc leaves the old block intact, so data and capacity change only after the
    // test and the list stays usable.
    void* p = realloc(list->data, bytes ? bytes : 1);
    if (!p) return 0;
    list->data = p;
    list->capacity += step;
    return 1;
}

int AddToList(List* list, const void* item)
{
    if (!SetUp(list)) return 0;
    if (list->count == list->capacity && !GrowList(list, list->grow_step)) return 0;
    memcpy((char*)list->data + (size_t)list->count * list->element_size, item,
           (size_t)list->element_size);
    list->count++;
    return 1;
}

void* GetListItem(List* list, int index)
{
    if (!list || index < 0 || index >= list->count) return nullptr;
    return (char*)list->data + (size_t)index * list->element_size;
}

List* RemoveListItem(List* list, int index)
{
    if (index < 0 || index >= list->count) return list;
    if (index == list->count - 1) {
        list->count--;
        return list;
    }
    size_t es = (size_t)list->element_size;
    char* block = (char*)malloc((size_t)list->capacity * es);
    // Without memory the list comes back unchanged; the return value is the same either way, so
    // only count shows whether an item went.
    if (!block) return list;
    const char* old = (const char*)list->data;
    memcpy(block, old, (size_t)index * es);
    // With count 5 and index 1, item 0 is already copied and the 3 items 2 to 4 land at 1 to 3.
    memcpy(block + (size_t)index * es, old + (size_t)(index + 1) * es,
           (size_t)(list->count - index - 1) * es);
    free(list->data);
    list->data = block;
    list->count--;
    return list;
}

int InsertListItem(List* list, const void* item, int index)
{
    if (index < 0 || index > list->count) return 0;
    if (index == list->count) return AddToList(list, item);
    if (list->count == list->capacity && !GrowList(list, list->grow_step)) return 0;
    size_t es = (size_t)list->element_size;
    char* block = (char*)malloc((size_t)list->capacity * es);
    if (!block) return 0;
    const char* old = (const char*)list->data;
    memcpy(block, old, (size_t)index * es);
    memcpy(block + (size_t)index * es, item, es);
    // With count 5 and index 1, the 4 items 1 to 4 move to 2 to 5, behind the new one.
    memcpy(block + (size_t)(index + 1) * es, old + (size_t)index * es,
           (size_t)(list->count - index) * es);
    free(list->data);
    list->data = block;
    list->count++;
    return 1;
}

List* FreeList(List* list)
{
    free(list->data);
    list->data = nullptr;
    list->count = 0;
    list->capacity = 0;
    return list;
}

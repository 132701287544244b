// list.h: the growable list, an array of items stored by value that serves
// every list of unknown length.
#pragma once

// ---- growable list ----------------------------------------------------------

// An array of items stored by value, all of one size, in one heap block that
// grows by a fixed step. Set up with InitList; pointers to items stay valid
// only until the next change of the list.
struct List {
    void* data;        // capacity * element_size bytes, null while none; owned
    int count;         // items in use, 0 <= count <= capacity
    int capacity;      // items the block can hold
    int element_size;  // bytes per item; 0 means the list was never set up
    int grow_step;     // items added when full; 0 means 10
};

// Zero-fills the record and sets element size and grow step (frees nothing).
int InitList(List* list, int element_size, int grow_step);
// Capacity + step (0 means 10); 0 for a null list, a negative step or no memory.
int GrowList(List* list, int step);
// Appends a copy of *item, growing first when full; 1, or 0 when out of memory.
int AddToList(List* list, const void* item);
// Address of item index, or null outside 0 .. count - 1.
void* GetListItem(List* list, int index);
// Removes item index, closing the gap; nothing outside 0 .. count - 1.
List* RemoveListItem(List* list, int index);
// Inserts a copy of *item before index (index == count appends); 0 outside
// 0 .. count or when out of memory.
int InsertListItem(List* list, const void* item, int index);
// Frees the block; count and capacity 0, element size and grow step kept.
List* FreeList(List* list);

// nkscene.h: helpers shared by the sources of the kernel-object scene class.
#pragma once

#include <vector>

struct DisplayNode;
struct NK_FACE;
struct NK_TEDGE;

// Calls fn on every node of a tree: a node's children before the node,
// along each sibling chain without recursion, so that a face of any
// number of edges or a shell of any number of faces is walked safely.
void ForEachDisplayNode(DisplayNode* node, void (*fn)(DisplayNode*, void*), void* data);

// The trimmed edges of every loop of a face, loop by loop in ring order.
std::vector<NK_TEDGE*> FaceTedges(NK_FACE* face);

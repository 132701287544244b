// nkscene.h: helpers shared by the sources of the kernel-object scene class.
#pragma once

struct DisplayNode;

// Calls fn on every node of a tree: a node's children before the node,
// along each sibling chain without recursion, so that a face of any
// number of edges or a shell of any number of faces is walked safely.
void ForEachDisplayNode(DisplayNode* node, void (*fn)(DisplayNode*, void*), void* data);

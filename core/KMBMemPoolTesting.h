// Internal hooks of the memory pool for its tests; no program calls them.
#pragma once

// Makes the next node creation fail at one step: MEM_NO_NODE, MEM_NO_BUFFER or MEM_LIST_FAILED
// (0 cancels). Fires once.
void MemPoolFailNextCreation(int failure);

// Nodes a class has created so far; -1 for an unknown class or a pool that is not running.
int MemClassCreatedCount(int classIndex);

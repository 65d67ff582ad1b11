/*
 * Forwards Enter and Leave to a recursive mutex, so nested Enters need equal Leaves.
 */
#include "core/OSMutex.h"

void OSMutex::Init() {}

void OSMutex::Delete() {}

void OSMutex::Enter() { m_cs.lock(); }

void OSMutex::Leave() { m_cs.unlock(); }

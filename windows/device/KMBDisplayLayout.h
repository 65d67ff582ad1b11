// Monitor count and virtual-screen size as the device finder watches them. The program may put its
// display seam behind this; by default the system metrics answer.
#pragma once

struct KMBDisplayLayout {
    int monitorCount = 0;
    int virtualWidth = 0;
    int virtualHeight = 0;
};

using KMBDisplayQuery = KMBDisplayLayout (*)();

KMBDisplayLayout KMBQueryDisplayLayout();
// Null restores the system metrics.
void KMBSetDisplayQuery(KMBDisplayQuery query);
// The system metrics.
KMBDisplayLayout KMBSystemDisplayLayout();

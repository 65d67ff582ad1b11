/*
 * Looks up the seam at each call, so installing another affects later lookups but not pointers
 * already handed out.
 */
#include "windows/device/KMBHidSeam.h"

#include <atomic>

namespace {

std::atomic<KMBHidSeam*> g_installedSeam{nullptr};

}  // namespace

KMBHidSeam* KMBGetHidSeam()
{
    KMBHidSeam* seam = g_installedSeam.load();
    return seam != nullptr ? seam : KMBSystemHidSeam();
}

void KMBSetHidSeam(KMBHidSeam* seam) { g_installedSeam.store(seam); }

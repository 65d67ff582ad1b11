#include "windows/device/KMBHidSeam.h"

#include <atomic>

#include "windows/device/Win32HidSeam.h"

namespace {

std::atomic<KMBHidSeam*> g_installedSeam{nullptr};

}  // namespace

KMBHidSeam* KMBSystemHidSeam()
{
    static Win32HidSeam seam;
    return &seam;
}

KMBHidSeam* KMBGetHidSeam()
{
    KMBHidSeam* seam = g_installedSeam.load();
    return seam != nullptr ? seam : KMBSystemHidSeam();
}

void KMBSetHidSeam(KMBHidSeam* seam) { g_installedSeam.store(seam); }

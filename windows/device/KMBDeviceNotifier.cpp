/*
 * Keeps the installed notifier in one atomic pointer, so threads can read it while another swaps
 * it.
 */
#include "windows/device/KMBDeviceNotifier.h"

#include <atomic>

namespace {

std::atomic<IKMBDeviceNotifier*> g_notifier{nullptr};

}  // namespace

IKMBDeviceNotifier* KMBGetDeviceNotifier() { return g_notifier.load(); }

void KMBSetDeviceNotifier(IKMBDeviceNotifier* notifier) { g_notifier.store(notifier); }

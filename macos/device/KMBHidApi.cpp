/*
 * Keeps two process-wide pointers, the installed HID implementation and the controller's provider,
 * in atomics so that threads can read them while another replaces them.
 */
#include "macos/device/KMBHidApi.h"

#include <atomic>

#include "macos/device/IMainViewController.h"

namespace {

std::atomic<KMBHidApi*> g_installedApi{nullptr};
std::atomic<IMainViewControllerProvider> g_controllerProvider{nullptr};

}  // namespace

KMBHidApi* KMBGetHidApi()
{
    KMBHidApi* api = g_installedApi.load();
    return api != nullptr ? api : KMBSystemHidApi();
}

void KMBSetHidApi(KMBHidApi* api) { g_installedApi.store(api); }

void KMBSetMainViewControllerProvider(IMainViewControllerProvider provider)
{
    g_controllerProvider.store(provider);
}

IMainViewController* KMBSharedMainViewController()
{
    // Loaded once, so a provider cleared after the test is not called through null.
    IMainViewControllerProvider provider = g_controllerProvider.load();
    return provider != nullptr ? provider() : nullptr;
}

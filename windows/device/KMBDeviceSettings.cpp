/*
 * Hands out the installed settings adapter, or built-in defaults held in atomics while there is
 * none. Values written to the defaults stay there: an adapter installed later does not receive
 * them, and they answer again once it is removed.
 */
#include "windows/device/KMBDeviceSettings.h"

#include <atomic>

#include "windows/device/KMBDisplayLayout.h"

namespace {

constexpr int kDefaultMouseDPI = 80;

class DefaultDeviceSettings final : public IKMBDeviceSettings {
public:
    int GetMouseDPI() override { return kDefaultMouseDPI; }
    int GetDeviceVariant() override { return m_deviceVariant.load(); }
    void SetDeviceVariant(int value) override { m_deviceVariant.store(value); }
    int GetMonitorCount() override
    {
        // As the settings model's load does: the count of the start.
        if (!m_monitorCountKnown.exchange(true)) {
            // Runs at most once, and not at all if SetMonitorCount came first; after that only
            // SetMonitorCount changes the answer.
            m_monitorCount.store(KMBQueryDisplayLayout().monitorCount);
        }
        return m_monitorCount.load();
    }
    void SetMonitorCount(int value) override
    {
        m_monitorCountKnown.store(true);
        m_monitorCount.store(value);
    }
    // Nothing to reload: the defaults hold no list of functions.
    void LoadIsUsed() override {}

private:
    std::atomic<int> m_deviceVariant{0};
    std::atomic<int> m_monitorCount{0};
    std::atomic<bool> m_monitorCountKnown{false};
};

DefaultDeviceSettings g_defaults;
std::atomic<IKMBDeviceSettings*> g_installed{nullptr};

}  // namespace

IKMBDeviceSettings* KMBGetDeviceSettings()
{
    IKMBDeviceSettings* settings = g_installed.load();
    return settings != nullptr ? settings : &g_defaults;
}

void KMBSetDeviceSettings(IKMBDeviceSettings* settings) { g_installed.store(settings); }

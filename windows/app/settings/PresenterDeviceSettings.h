// The device link's view of the settings model. Start-up installs one with KMBSetDeviceSettings.
#pragma once

#include "windows/device/KMBDeviceSettings.h"

class PresenterDeviceSettings final : public IKMBDeviceSettings {
public:
    int GetMouseDPI() override;
    int GetDeviceVariant() override;
    void SetDeviceVariant(int value) override;
    int GetMonitorCount() override;
    void SetMonitorCount(int value) override;
    void LoadIsUsed() override;
};

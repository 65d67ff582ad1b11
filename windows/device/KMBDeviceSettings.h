// The settings-model values the device link reads and writes. The program installs an adapter over
// its settings store at start-up; until then the defaults below answer.
#pragma once

class IKMBDeviceSettings {
public:
    virtual ~IKMBDeviceSettings() = default;

    // Pointer-speed slider value (default 80).
    virtual int GetMouseDPI() = 0;
    // 0, or -1 once a mouse-kind receiver was opened.
    virtual int GetDeviceVariant() = 0;
    virtual void SetDeviceVariant(int value) = 0;
    // Monitors seen last.
    virtual int GetMonitorCount() = 0;
    virtual void SetMonitorCount(int value) = 0;
    // Reloads the enabled-functions list for the device kind now known.
    virtual void LoadIsUsed() = 0;
};

// The installed settings, else the built-in defaults (never null).
IKMBDeviceSettings* KMBGetDeviceSettings();
// Not owned; null restores the defaults.
void KMBSetDeviceSettings(IKMBDeviceSettings* settings);

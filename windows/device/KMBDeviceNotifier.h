// What the device link tells the program's windows. The program installs it at start-up; with none
// installed there is no main window and no message-box window to tell.
#pragma once

class IKMBDeviceNotifier {
public:
    virtual ~IKMBDeviceNotifier() = default;

    // Posts WM_ON_DEVICE_CONNECTED to the main window.
    virtual void PostDeviceConnected() = 0;
    // The message-box window exists.
    virtual bool HasMessageBox() = 0;
    // Sizes the message-box window to nothing at 0,0, top-most, not activated: a shown tip goes.
    virtual void HideMessageBox() = 0;
    // Shows the language text (section, key) in the message-box window for displayMs.
    virtual void ShowMessage(const char* section, const char* key, int displayMs) = 0;
};

// Null while none is installed.
IKMBDeviceNotifier* KMBGetDeviceNotifier();
// Not owned; null removes it.
void KMBSetDeviceNotifier(IKMBDeviceNotifier* notifier);

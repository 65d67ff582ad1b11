// What the receiver link tells the program's windows: the main window of a connection, the message box
// of too many receivers. Called from the link's threads; everything is posted to the windows' threads.
#pragma once

#include "windows/device/KMBDeviceNotifier.h"

class CMainDeviceNotifier final : public IKMBDeviceNotifier {
public:
    void PostDeviceConnected() override;
    bool HasMessageBox() override;
    void HideMessageBox() override;
    void ShowMessage(const char* section, const char* key, int displayMs) override;
};

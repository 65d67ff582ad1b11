#include "windows/app/settings/PresenterDeviceSettings.h"

#include "windows/app/settings/CPresenterConfig.h"

int PresenterDeviceSettings::GetMouseDPI() { return CPresenterConfig::GetInstance()->GetMouseDPI(); }

int PresenterDeviceSettings::GetDeviceVariant()
{
    return CPresenterConfig::GetInstance()->GetDeviceVariant();
}

void PresenterDeviceSettings::SetDeviceVariant(int value)
{
    CPresenterConfig::GetInstance()->SetDeviceVariant(value);
}

int PresenterDeviceSettings::GetMonitorCount() { return CPresenterConfig::GetInstance()->GetMonitorCount(); }

void PresenterDeviceSettings::SetMonitorCount(int value)
{
    CPresenterConfig::GetInstance()->SetMonitorCount(value);
}

void PresenterDeviceSettings::LoadIsUsed() { CPresenterConfig::GetInstance()->LoadIsUsed(); }

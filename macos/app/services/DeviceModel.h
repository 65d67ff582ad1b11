// Details of the connected device.
#pragma once

#include <string>

// Carries the connected device's version text, which is empty until it is set.
class DeviceModel {
public:
    const std::string& deviceVersion() const { return deviceVersion_; }
    void setDeviceVersion(const std::string& version) { deviceVersion_ = version; }

private:
    std::string deviceVersion_;
};

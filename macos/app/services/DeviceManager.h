// The one shared record of the connected device: its kind and configuration level (with a notification
// when the level changes), plus status, model and details.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/KMBSingleton.h"
#include "macos/app/services/DeviceModel.h"

inline constexpr char kConfigurationChangedNotification[] = "kConfigurationChangedNotification";

class DeviceManager {
public:
    // Made once, on first use, from any thread.
    static DeviceManager& sharedInstance();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    bool isConfigurationHigh() const { return isConfigurationHigh_.load(); }
    // Posts "kConfigurationChangedNotification" on the calling thread when the value changes.
    void setIsConfigurationHigh(bool high);

    // 0 none, 1 or 3 presenter, 2 or 4 mouse.
    uint64_t deviceType() const { return deviceType_.load(); }
    // Also retitles the main window after the kind, at once on the main thread, else on the main queue.
    void setDeviceType(uint64_t type);

    // 1 connected, 2 disconnected, 0 not yet set.
    uint64_t deviceStatus() const { return deviceStatus_.load(); }
    bool isDeviceConnected() const { return deviceStatus() == 1; }
    uint64_t deviceModelNumber() const { return deviceModelNumber_.load(); }
    // Indexes 0 to 3 also name the model; others leave the name as it was.
    void setDeviceModelNumber(uint64_t index);
    std::string deviceModelNumberDes() const;
    std::shared_ptr<DeviceModel> deviceInfo() const;
    // Details mean a connected device with the full function set (the level is set without notice).
    void setDeviceInfo(std::shared_ptr<DeviceModel> info);
    void disconnect();

private:
    friend class KMBSingleton<DeviceManager>;
    DeviceManager() = default;
    void initData();

    std::atomic<bool> isConfigurationHigh_{false};
    std::atomic<uint64_t> deviceStatus_{0};
    std::atomic<uint64_t> deviceType_{0};
    std::atomic<uint64_t> deviceModelNumber_{0};
    mutable std::mutex mutex_;
    std::string deviceModelNumberDes_;
    std::shared_ptr<DeviceModel> deviceInfo_;
};

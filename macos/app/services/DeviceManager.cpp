/*
 * Holds the device state that different threads read and write: plain numbers and flags are
 * atomics, while the model name and details share a mutex. Changes of kind reach the main window's
 * title and changes of level reach observers through a notification. The fields are separate, so a
 * reader of several may see a mix from before and after an update.
 */
#include "macos/app/services/DeviceManager.h"

#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/platform/Application.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/NotificationCenter.h"
#include "macos/platform/SystemLog.h"

namespace {

void RetitleMainWindow(uint64_t type)
{
    auto window = mk::Application::shared().mainWindow();
    if (!window) return;
    window->setTitle(
        LanguageManager::localizedStringWithKey(IsMouseKind(type) ? "app_mouse_name" : "app_name"));
}

}  // namespace

DeviceManager& DeviceManager::sharedInstance()
{
    DeviceManager& instance = KMBSingleton<DeviceManager>::Shared();
    static std::once_flag once;
    // initData posts a notification; an observer that asks for the instance on this thread gets it
    // instead of waiting for itself. Other threads wait until initData is done.
    thread_local bool initialising = false;
    // The flag is per thread: only the thread inside initData skips call_once, while the others
    // still see false and wait there.
    if (!initialising) {
        std::call_once(once, [&instance] {
            initialising = true;
            instance.initData();
            initialising = false;
        });
    }
    return instance;
}

void DeviceManager::initData()
{
    // The level starts as false, so this first call counts as a change and posts the notification.
    setIsConfigurationHigh(true);
    setDeviceType(0);
    mk::SystemLog::log("init deviceType:presenter");
}

void DeviceManager::setIsConfigurationHigh(bool high)
{
    // Exchange compares and stores in one step, so when two threads set the same new value only
    // one of them posts.
    if (isConfigurationHigh_.exchange(high) == high) return;
    mk::NotificationCenter::defaultCenter().post(kConfigurationChangedNotification);
}

void DeviceManager::setDeviceType(uint64_t type)
{
    deviceType_.store(type);
    if (mk::DispatchQueue::isMainThread()) {
        RetitleMainWindow(type);
    } else {
        // The type is captured by value, so the title follows the kind given to this call even if
        // deviceType_ changes before the main queue runs it.
        mk::DispatchQueue::main().async([type] { RetitleMainWindow(type); });
    }
}

void DeviceManager::setDeviceModelNumber(uint64_t index)
{
    static const char* const kNames[] = {"RLM5820", "RLM5821", "RLM6820", "RLM6821"};
    deviceModelNumber_.store(index);
    // The number is already stored at this point; only the name lookup needs an index inside the
    // table.
    if (index >= 4) return;
    std::lock_guard<std::mutex> lock(mutex_);
    deviceModelNumberDes_ = kNames[index];
}

std::string DeviceManager::deviceModelNumberDes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceModelNumberDes_;
}

std::shared_ptr<DeviceModel> DeviceManager::deviceInfo() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceInfo_;
}

void DeviceManager::setDeviceInfo(std::shared_ptr<DeviceModel> info)
{
    // Noted before the move, which leaves info null.
    const bool present = info != nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deviceInfo_ = std::move(info);
    }
    // Null clears the details only; status and level stay, and disconnect() is what marks the
    // device as gone.
    if (!present) return;
    isConfigurationHigh_.store(true);
    deviceStatus_.store(1);
}

void DeviceManager::disconnect()
{
    // Kind, level and model number keep their last values after a disconnect.
    deviceStatus_.store(2);
    std::lock_guard<std::mutex> lock(mutex_);
    deviceInfo_.reset();
}

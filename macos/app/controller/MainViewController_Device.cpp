// The connection state, the version handshake, the receiver's two mouse modes and the watchdog.
#include "core/KMBClock.h"
#include "core/KMBLog.h"
#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/SystemLog.h"

namespace {

// The two mouse-mode values change together with the command that carries them, in call order.
std::mutex g_modeMutex;

}  // namespace

// Labels, settings and the version request belong to a change of state, so they run when the new
// value differs from the stored one. The mouse speed is looked at on repeated calls too: a
// connected call that finds it unsent tries again.
void MainViewController::setIsDeviceConnected(bool connected)
{
    bool askVersion = false;
    if (connected != isDeviceConnected_.load()) {
        std::weak_ptr<MainViewController*> weak = self_;
        mk::DispatchQueue::main().async([weak, connected] {
            if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->updateConnectionLabels(connected);
        });
        if (connected) {
            mk::DispatchQueue::main().asyncAfter(kSettingsResetDelayMs, [weak] {
                if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->settingsAfterConnection();
            });
        }
        // linkChanged clears the success flag when the linked bit goes, so a receiver that has
        // answered is not asked again while the flag stands. Before asking, the low count restarts
        // and the configuration counts as high until an answer says otherwise.
        if (connected && !functionSetService_->isVersionInfoRequestSuccess()) {
            versionLowResponseCount_.store(0);
            DeviceManager::sharedInstance().setIsConfigurationHigh(true);
            askVersion = true;
        }
    }
    isDeviceConnected_.store(connected);
    if (connected) {
        // initMouseSpeed leaves this flag at 0 while the device kind is 0, so the speed then goes
        // out with a later connected call.
        if (isSpeedInit_.load() == 0) initMouseSpeed();
    } else {
        isSpeedInit_.store(0);
    }
    // Started after the speed is queued, so the receiver always gets the speed first.
    if (askVersion) startVersionThread();
}

void MainViewController::hidOffLine()
{
    setIsDeviceConnected(false);
    // The next linked report runs the link step again.
    connectValue_.store(0);
}

void MainViewController::updateConnectionLabels(bool connected)
{
    // Read when the block runs on the main queue, so this is the kind at that moment, not at the
    // moment of the change.
    const uint64_t kind = DeviceManager::sharedInstance().deviceType();
    if (connected) {
        if (IsPresenterKind(kind)) {
            deviceModelNumberText_ = LanguageManager::localizedStringWithKey("app_name");
        } else if (IsMouseKind(kind)) {
            deviceModelNumberText_ = LanguageManager::localizedStringWithKey("app_mouse_name");
        }
        connectStatusText_ = LanguageManager::localizedStringWithKey("app_status_online");
        if (IsPresenterKind(kind)) StandByTimeSettingCmdFunc(kLinkedSleepUnits, kUnlinkedSleepUnits);
    } else {
        connectStatusText_ = LanguageManager::localizedStringWithKey("app_status_offline");
        // While a receiver is still present the last model name stays beside the offline status.
        if (GetHidDeviceType() == 0) deviceModelNumberText_.clear();
    }
    if (connectStatusLabel) connectStatusLabel->setStringValue(connectStatusText_);
    if (deviceModelNumberLabel) deviceModelNumberLabel->setStringValue(deviceModelNumberText_);
}

void MainViewController::startThread(const char* name, std::function<void(KMBThread&)> body)
{
    std::lock_guard<std::mutex> guard(threadsMutex_);
    if (threadsStopped_) return;
    // Handles of threads that have ended are dropped as new ones come.
    threads_.remove_if([](const std::unique_ptr<KMBThread>& thread) { return !thread->Running(); });
    auto thread = std::make_unique<KMBThread>();
    const bool started = thread->Start(name, [this, body = std::move(body)](KMBThread& self) {
        body(self);
        // The last touch of the controller: its destructor waits for this under the same lock.
        std::lock_guard<std::mutex> ended(threadsMutex_);
        --threadsRunning_;
        threadsEnded_.notify_all();
    });
    // A failed start leaves the count alone, and the unused handle goes with the local pointer.
    if (!started) return;
    // The ending thread takes threadsMutex_ before it counts down, and this method still holds it,
    // so even a body that returns at once cannot lower the count before it is raised here.
    ++threadsRunning_;
    thread->LetRun();
    threads_.push_back(std::move(thread));
}

void MainViewController::startVersionThread()
{
    startThread("VersionRequest", [this](KMBThread& self) { versionRequest(self); });
}

void MainViewController::startCombinationThread()
{
    startThread("CombinationRepeat", [this](KMBThread& self) { combinationButtonContinuous(self); });
}

size_t MainViewController::threadsRunning()
{
    std::lock_guard<std::mutex> guard(threadsMutex_);
    return threadsRunning_;
}

// The answer comes through presenterVersion, which sets the success flag that this loop polls. The
// flag is read after the one-second wait, so at least one request is sent, and an answer after 200
// ms still ends the loop at the full second. A stop request ends the wait early.
void MainViewController::versionRequest(KMBThread& self)
{
    for (int attempt = 0; attempt < kVersionRequestTries; ++attempt) {
        VersionCmdFunc();
        if (self.WaitStopFor(1000)) return;
        if (functionSetService_->isVersionInfoRequestSuccess()) return;
    }
}

void MainViewController::presenterVersion(int value)
{
    functionSetService_->setIsVersionInfoRequestSuccess(true);
    if (value == 1) versionLowResponseCount_.fetch_add(1);
    // One low answer keeps the configuration low until a later connection resets the count.
    DeviceManager::sharedInstance().setIsConfigurationHigh(versionLowResponseCount_.load() < 1);
    // The flag is set before the request goes out, so further version answers do not send it again
    // while the flag stands.
    if (!functionSetService_->isShockRequestSended() && IsPresenterKind(DeviceManager::sharedInstance().deviceType())) {
        functionSetService_->setIsShockRequestSended(true);
        functionSetService_->shockRequestSend();
    }
}

// The stored value is the inverse of the argument: true stores 0, false stores 1. An unchanged
// value sends no command, so callers may repeat the call freely. The log line prints the argument,
// not the stored value.
void MainViewController::isHidMouseModel(bool plainMouse)
{
    const int value = plainMouse ? 0 : 1;
    std::lock_guard<std::mutex> guard(g_modeMutex);
    if (GetMouseModel() == value) return;
    SetMouseModel(value);
    MouseModelSendCmdFunc();
    WriteLog(KMB_LOG_INFO, "mouse model:%d", plainMouse ? 1 : 0);
}

void MainViewController::isMouseMute(bool mute)
{
    const int value = mute ? 1 : 0;
    std::lock_guard<std::mutex> guard(g_modeMutex);
    // keyEventType calls this at the end of each linked report; without this return the receiver
    // would get a command for each of them.
    if (GetMouseMute() == value) return;
    SetMouseMute(value);
    MouseModelSendCmdFunc();
    WriteLog(KMB_LOG_INFO, "isMouseMute:%d", value);
}

void MainViewController::initMouseSpeed()
{
    const uint64_t kind = DeviceManager::sharedInstance().deviceType();
    if (kind == 0) return;
    const int speed = static_cast<int>(functionSetService_->mouseSpeed());
    const bool presenter = IsPresenterKind(kind);
    // The two kinds run in opposite directions. A speed of 30 gives 110 - 30 = 80 on a presenter
    // and 2 * 30 + 80 = 140 otherwise, so a higher setting lowers the presenter's value and raises
    // the other.
    const int dpi = presenter ? 110 - speed : 2 * speed + 80;
    const int rate = presenter ? 100 : 20;
    mk::SystemLog::log("init speed - deviceType:%lu setMouseSpeed:%d", static_cast<unsigned long>(kind), dpi);
    Sendgyro_spacingCmdFunc(dpi, rate);
    isSpeedInit_.store(1);
}

// Same formula as initMouseSpeed, fed from the annotation's own speed setting. isSpeedInit_ is
// neither read nor set, so the command goes out on each call and the next connection still follows
// its own flag.
void MainViewController::initPostilMouseSpeed()
{
    const uint64_t kind = DeviceManager::sharedInstance().deviceType();
    const int speed = static_cast<int>(functionSetService_->p_mouseSpeed());
    const bool presenter = IsPresenterKind(kind);
    const int dpi = presenter ? 110 - speed : 2 * speed + 80;
    mk::SystemLog::log("init postil speed - deviceType:%lu setMouseSpeed:%d", static_cast<unsigned long>(kind), dpi);
    Sendgyro_spacingCmdFunc(dpi, presenter ? 100 : 20);
}

void MainViewController::watchdogTick()
{
    std::lock_guard<std::mutex> tick(watchdogMutex_);
    if (watchdogStopped_) return;
    screenSizeObserving();
    const int64_t now = KMBWallMs();
    bool expired = false;
    {
        std::lock_guard<std::mutex> guard(disconnectMutex_);
        if (GetHidDeviceType() != 0) {
            // Refreshed on each tick that sees a receiver, so after removal the limit counts from
            // the last such tick.
            disconnectDate_ = now;
        } else {
            // Never having seen a receiver counts as long enough.
            expired = !disconnectDate_ || now - *disconnectDate_ > kNoReceiverLimitMs;
        }
    }
    const uint64_t current = mainService_->currentActionType();
    // Once the function has been closed the current type is 0, so later ticks stop here until a
    // function is chosen again.
    if (!expired || current == 0) return;
    // The close needs the type that is still current, so it comes before the reset to 0.
    isFunctionWindowActive(false, false, true, false, current);
    mainService_->setCurrentActionType(0);
    isHidMouseModel(true);
    mainService_->mouseReset();
}

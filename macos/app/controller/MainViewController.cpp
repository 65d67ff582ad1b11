#include "macos/app/controller/MainViewController.h"

#include <thread>

#include "core/KMBClock.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/AboutViewController.h"
#include "macos/app/settings/ConfigurationViewController.h"
#include "macos/app/settings/EmptyWindowSettingController.h"
#include "macos/app/settings/FunctionSetViewController.h"
#include "macos/app/settings/HelpViewController.h"
#include "macos/app/settings/TimerViewController.h"
#include "macos/platform/Application.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/NotificationCenter.h"
#include "macos/platform/Window.h"

namespace {

// Set once the shared instance is whole; the device library reaches it only through this.
std::atomic<MainViewController*> g_shared{nullptr};

}  // namespace

MainViewController& MainViewController::sharedInstance()
{
    MainViewController& shared = KMBSingleton<MainViewController>::Shared();
    g_shared.store(&shared, std::memory_order_release);
    return shared;
}

IMainViewController* MainViewController::provide() { return g_shared.load(std::memory_order_acquire); }

std::unique_ptr<MainViewController> MainViewController::makeDetached()
{
    return std::unique_ptr<MainViewController>(new MainViewController());
}

void MainViewController::releaseShared()
{
    g_shared.store(nullptr, std::memory_order_release);
    KMBSingleton<MainViewController>::Release();
    KMBSingleton<MainViewController>::ResetForTest();
}

MainViewController::MainViewController()
    : mainService_(std::make_shared<MainService>()),
      functionSetService_(std::make_shared<FunctionSetService>()),
      self_(std::make_shared<MainViewController*>(this))
{
    outlet("contentView", contentView);
    outlet("tabBarLineView", tabBarLineView);
    outlet("connectStatusLabel", connectStatusLabel);
    outlet("deviceModelNumberLabel", deviceModelNumberLabel);
    outlet("bottomView", bottomView);
    outlet("configurationButton", configurationButton);
    outlet("functionSetButton", functionSetButton);
    outlet("timerButton", timerButton);
    outlet("aboutButton", aboutButton);
    outlet("helpButton", helpButton);
    action("tabBarSelectedAction", [this](mk::View& sender) { tabBarSelectedAction(sender); });
    MainViewController::didInitialize();
    // The services hold their observers without owning them: the controller outlives them in the
    // program, and a detached one takes itself off before it goes.
    mainService_->addDelegate(std::shared_ptr<MainServiceDelegate>(std::shared_ptr<void>(), this));
    functionSetService_->addDelegate(this);
    installScreenHandlers();
}

MainViewController::~MainViewController()
{
    // Repeat loops end once neither combination is held.
    doAndPreEventType_.store(2);
    doAndNextEventType_.store(2);
    stopDeviceThreads();
    // Work already running on other queues holds the guard; wait until the last of it is done.
    std::weak_ptr<MainViewController*> watch = self_;
    self_.reset();
    while (!watch.expired()) std::this_thread::yield();
    mk::NotificationCenter::defaultCenter().removeObserver(this);
    mainService_->removeDelegate(std::shared_ptr<MainServiceDelegate>(std::shared_ptr<void>(), this));
    functionSetService_->removeDelegate(this);
}

void MainViewController::didInitialize()
{
    BaseViewController::didInitialize();
    isCursorShow_ = true;
}

void MainViewController::viewDidLoad()
{
    // The tab bar, labels and first page need the interface; the rest of the start does not, so a
    // missing interface leaves the window empty but the device side whole.
    BaseViewController::viewDidLoad();
    startWatchdog();
    initViews();
    std::weak_ptr<MainViewController*> weak = self_;
    mk::NotificationCenter::defaultCenter().addObserver(
        this, kConfigurationChangedNotification, [weak](const mk::Notification&) {
            if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->configurationTypeChanged();
        });
    // The event tap goes in once the user has granted the permissions it needs.
    initAuths();
    helpVC().reset();
}

void MainViewController::windowWillMiniaturize()
{
    if (functionSetVC_) functionSetVC_->endKeyCapture();
    if (tutorialRunning()) setTabBarSelectedIndex(kTabFunctionSettings);
}

void MainViewController::windowWillClose()
{
    if (functionSetVC_) functionSetVC_->endKeyCapture();
}

void MainViewController::windowHiden()
{
    mk::DispatchQueue::main().async([] {
        std::shared_ptr<mk::Window> window = mk::Application::shared().mainWindow();
        if (window && window->isVisible()) window->miniaturize();
    });
}

void MainViewController::windowClose()
{
    mk::DispatchQueue::main().async([] {
        std::shared_ptr<mk::Window> window = mk::Application::shared().mainWindow();
        if (window && window->isVisible()) window->performClose();
    });
}

void MainViewController::windowDidBecomeMain()
{
    if (mainService_->isActionWindowShow()) hidenActionWindowWithoutActionType(0);
}

void MainViewController::stopDeviceThreads()
{
    {
        std::lock_guard<std::mutex> tick(watchdogMutex_);
        watchdogStopped_ = true;
    }
    if (timer_) timer_->cancel();
    std::unique_lock<std::mutex> lock(threadsMutex_);
    threadsStopped_ = true;
    for (auto& thread : threads_) thread->RequestStop();
    threadsEnded_.wait(lock, [this] { return threadsRunning_ == 0; });
    threads_.clear();
}

void MainViewController::startWatchdog()
{
    if (timer_) return;
    timer_.emplace(mk::DispatchQueue::global());
    std::weak_ptr<MainViewController*> weak = self_;
    timer_->setEventHandler([weak] {
        if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->watchdogTick();
    });
    timer_->setTimer(0, kWatchdogIntervalMs);
    timer_->resume();
}

uint64_t MainViewController::nowMs() { return static_cast<uint64_t>(KMBWallMs()); }

void MainViewController::functionActionChangedFromActionType(uint64_t from, uint64_t)
{
    if (from != 4) return;
    mainService_->mouseReset();
    isHidMouseModel(true);
}

// The central controller: the one hub every decoded input report of the receiver reaches, the owner
// of the central state and function-settings services, and the main window's content.
//
// The device side (this file's own part) runs the per-button press state machines on the report
// thread, keeps the connection state, the version handshake, the receiver's two mouse modes and the
// watchdog. All window work is handed to the function-window side (the marked block below), which
// serialises it and does it on the main queue.
//
// Threads: keyEventType on the report thread; hidOffLine on the command sender; presenterVersion on
// the main queue; the watchdog on a global queue. Every field those threads share is atomic.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/KMBSingleton.h"
#include "core/KMBThread.h"
#include "macos/app/services/FunctionSetService.h"
#include "macos/app/services/MainService.h"
#include "macos/app/settings/BaseViewController.h"
#include "macos/device/IMainViewController.h"
#include "macos/platform/DispatchGroup.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/DispatchSemaphore.h"
#include "macos/platform/DispatchTimer.h"
#include "macos/platform/EventTap.h"
#include "macos/platform/FlatButton.h"
#include "macos/platform/Geometry.h"
#include "macos/platform/TextField.h"
#include "macos/platform/Timer.h"
#include "macos/platform/View.h"

// The function windows (their own headers).
class SearchlightWindowController;
class LaserWindowController;
class PostilWindowController;
class EmptyWindowController;
class PostilLineWindowController;
class MyAlertView;
class ConfigurationViewController;
class FunctionSetViewController;
class TimerViewController;
class EmptyWindowSettingController;
class AboutViewController;
class HelpViewController;

class MainViewController final : public BaseViewController,
                                 public IMainViewController,
                                 public MainServiceDelegate,
                                 public FunctionServiceDelegate {
public:
    // Key masks of the presenter buttons, compared with the whole key byte.
    static constexpr int iKeyUp = 1;
    static constexpr int iKeyDown = 2;
    static constexpr int iKeyDo = 4;
    static constexpr int iKeyFun = 8;
    // Masks of the mouse-kind keys, compared with the whole signed mouse key byte.
    static constexpr int iKeyMouseRightFun = 1;
    static constexpr int iKeyMouseWheelFun = 2;
    static constexpr int iKeyMouseFastFun = 4;
    static constexpr int iKeyMouseAccessoryFun1 = 8;
    static constexpr int iKeyMouseAccessoryFun2 = 16;
    static constexpr int iKeyMouseAccessoryFun3 = 32;
    static constexpr int iKeyMouseWheelScrollForwardFun = 64;
    static constexpr int iKeyMouseWheelScrollBackFun = -128;

    // The watchdog's period, and how long without a receiver ends the function.
    static constexpr uint32_t kWatchdogIntervalMs = 500;
    static constexpr int64_t kNoReceiverLimitMs = 30000;
    // Long-press thresholds of page up and page down.
    static constexpr uint64_t kPreLongPressMs = 1001;
    static constexpr uint64_t kNextLongPressMs = 401;
    // Sleep times sent to a presenter, 10 ms units: 600 s linked, 10 s not linked.
    static constexpr uint16_t kLinkedSleepUnits = 60000;
    static constexpr uint16_t kUnlinkedSleepUnits = 1000;
    static constexpr int kVersionRequestTries = 6;
    // The help page's tutorial takes the remote's buttons (nothing of the program starts it). Any thread.
    bool tutorialRunning() const;

    // Made once, on first use. The first call must come from the main thread (start-up makes it
    // before the device library starts), since it makes the services.
    static MainViewController& sharedInstance();
    // For KMBSetMainViewControllerProvider: the shared instance once start-up made it, else null (a
    // report that comes earlier is dropped rather than building the controller on the report thread).
    static IMainViewController* provide();
    // Tests only: an instance apart from the shared one, made on the main thread.
    static std::unique_ptr<MainViewController> makeDetached();
    // Tests only, on the main thread once its device threads and then the device library were stopped:
    // ends the shared instance (its threads, watchdog and services); the next sharedInstance makes a
    // fresh one.
    static void releaseShared();
    ~MainViewController() override;

    MainViewController(const MainViewController&) = delete;
    MainViewController& operator=(const MainViewController&) = delete;

    const std::shared_ptr<MainService>& mainService() const { return mainService_; }
    const std::shared_ptr<FunctionSetService>& functionSetService() const { return functionSetService_; }

    // The main window's content is view() (BaseViewController), loaded on the main thread from the
    // interface named after the class; loading it builds the tab bar and starts the watchdog.
    std::string className() const override { return "MainViewController"; }
    void didInitialize() override;
    void viewDidLoad() override;
    void initSubviews() override;
    void initViews();

    // --- main window events ---
    // The application delegate's: the main window is about to be miniaturised.
    void windowWillMiniaturize();
    // The application delegate's: the main window is about to be closed (ordered out).
    void windowWillClose();
    // Posts to the main queue: the main window is miniaturised when visible.
    void windowHiden();
    // Posts to the main queue: the main window is closed when visible (nothing calls it).
    void windowClose();
    // The main window became main: a shown function goes (nothing calls it).
    void windowDidBecomeMain();

    // --- Device events and button state machines ---
    void keyEventType(int keyEventType, int otherKeyEventType, int mousePointX, int mousePointY,
                      int isConnect, double iLvdadc) override;
    // Yes while the type's function is shown and held by its hold switch (the annotation always is).
    bool isFunctionHoldStateWithFunctionActionType(uint64_t actionType) const;

    // Press states: Do, Pre, Next 0 idle, 1 pressed, 2 long press, 3 released; the others 0 idle,
    // 1 pressed, 2 released.
    int eventType() const { return eventType_.load(); }
    int otherKeyEventType() const { return otherKeyEventType_.load(); }
    int connectValue() const { return connectValue_.load(); }
    uint64_t menuEventType() const { return menuEventType_.load(); }
    uint64_t remoteDoEventType() const { return remoteDoEventType_.load(); }
    uint64_t remotePreEventType() const { return remotePreEventType_.load(); }
    uint64_t remoteNexEventType() const { return remoteNexEventType_.load(); }
    uint64_t doAndPreEventType() const { return doAndPreEventType_.load(); }
    uint64_t doAndNextEventType() const { return doAndNextEventType_.load(); }
    uint64_t mouseRightEventType() const { return mouseRightEventType_.load(); }
    uint64_t mouseFastEventType() const { return mouseFastEventType_.load(); }
    uint64_t mouseAccessory1EventType() const { return mouseAccessory1EventType_.load(); }
    uint64_t mouseAccessory3EventType() const { return mouseAccessory3EventType_.load(); }
    // Wall milliseconds of the latest press of Do, Pre or Next, and of the latest Do release.
    uint64_t clickTimeInterval() const { return clickTimeInterval_.load(); }
    uint64_t doUpTime() const { return doUpTime_.load(); }

    // --- Connection, version handshake, device modes and watchdog ---
    void setIsDeviceConnected(bool connected);
    bool isDeviceConnected() const { return isDeviceConnected_.load(); }
    void hidOffLine() override;
    void presenterVersion(int value) override;
    // The body of the version-request thread: up to six requests 1 s apart.
    void versionRequest(KMBThread& self);
    // Yes: the receiver works as a plain mouse; no: it reports motion to the program.
    void isHidMouseModel(bool plainMouse);
    void isHidMouseModel1(bool plainMouse) { isHidMouseModel(plainMouse); }
    void isMouseMute(bool mute);
    void initMouseSpeed();
    void initPostilMouseSpeed();
    int isSpeedInit() const { return isSpeedInit_.load(); }
    int64_t versionLowResponseCount() const { return versionLowResponseCount_.load(); }
    // One watchdog tick (the timer's handler).
    void watchdogTick();
    // The version-request and combination-repeat threads still running.
    size_t threadsRunning();
    // Before the device library stops (tests and benchmarks; the program never stops it), on the main
    // thread: the watchdog, the version requests and the combination repeats end, a tick or step under
    // way included, and none starts again, so none of them calls the library once it is gone.
    void stopDeviceThreads();
    // The connection labels' texts (main thread).
    std::string connectStatusText() const { return connectStatusText_; }
    std::string deviceModelNumberText() const { return deviceModelNumberText_; }

    // The device kind changed: the help tab, when shown, refreshes (on the main thread).
    void refreshHelpView();
    // The tutorial step the help page reported last.
    uint64_t helpAnimationType() const { return helpAnimationType_.load(); }
    bool isCursorShow() const { return isCursorShow_; }

    // MainServiceDelegate: leaving the annotation gives the cursor back and the receiver its plain mode.
    void functionActionChangedFromActionType(uint64_t from, uint64_t to) override;

    // --- function windows ---
    using Completion = std::function<void()>;
    using SearchlightSource = std::vector<std::shared_ptr<SearchlightWindowController>>;
    using LaserSource = std::vector<std::shared_ptr<LaserWindowController>>;
    using PostilSource = std::vector<std::shared_ptr<PostilWindowController>>;
    using EmptySource = std::vector<std::shared_ptr<EmptyWindowController>>;

    // Each function's window controllers, one per screen, built again on the main thread when the
    // number of screens differs. Off the main thread a needed rebuild is posted and the set as it is
    // returned.
    SearchlightSource searchlightSource();
    SearchlightSource magnifySource();
    LaserSource laserSource();
    PostilSource postilSource();
    EmptySource emptySource();
    // Made on first use on the main thread; elsewhere the making is posted and null returned.
    std::shared_ptr<PostilLineWindowController> postilLineWindowController();
    // The HUD of function and colour names (position 1) and of the volume (position 0), made on first use.
    std::shared_ptr<MyAlertView> alertView();
    std::shared_ptr<MyAlertView> hudAlertView();
    // The annotation controller that took the last pen point (main thread).
    std::shared_ptr<PostilWindowController> tempPostilController() const;
    void setTempPostilController(std::shared_ptr<PostilWindowController> controller);

    // The one entry for showing and hiding the functions, from any thread: returns at once, decides on
    // a global queue one request at a time and does the window work on the main queue.
    void isFunctionWindowActive(bool isFunctionWindowActive, bool isWindowVisiable, bool isAlert,
                                bool shouldMiniaturize, uint64_t funActionType);
    // Main thread. The completion runs once the windows are up (also after a hide).
    void actionWindowShow(bool show, uint64_t actionType, Completion completion);
    // Main thread; 0 hides all four kinds. Blank-screen windows are left alone.
    void hidenActionWindowWithoutActionType(uint64_t actionType);
    // The current function's name as a HUD, or its removal.
    void alertViewShow(bool show, uint64_t actionType);
    // From the main thread the signal is sent from a global queue.
    static void kmb_semaphoreSign(const mk::DispatchSemaphore& semaphore);
    // The watchdog's check of the first screen's size.
    void screenSizeObserving();
    // MainService's handlers: the function centre moved to another screen; the number of screens changed.
    void screenIndexChanged(int64_t index);
    void screenCountChanged(int64_t count);

    // Posts the move of the current function to the centre (after each change of the centre).
    void mouseMoveThread();
    // Places the function at a global point on the current screen (main thread).
    void actionViewPoint(mk::Point point, uint64_t funActionType);
    // One wheel step: 1 enlarges, 2 shrinks, anything else only shows the function.
    void mouseScrollWheelDirection(uint64_t direction);
    // The wheel has been still (the wheel timer's action, main thread).
    void mouseWheelStoped();
    // Body of a Do+Pre / Do+Next repeat thread: one size step every 20 ms while the combination is held.
    void combinationButtonContinuous(KMBThread& self);
    // The wheel timer, absent before the first wheel step (main thread).
    std::shared_ptr<mk::Timer> mouseWheelScrollTimer() const;
    // FunctionServiceDelegate: redraw the functions at their new size or centre mark.
    void functionSizeChanged() override;

    // --- tab bar and pages (main thread) ---
    static constexpr uint64_t kTabFunctionOrder = 1;
    static constexpr uint64_t kTabFunctionSettings = 2;
    static constexpr uint64_t kTabTimer = 3;
    static constexpr uint64_t kTabAbout = 4;
    static constexpr uint64_t kTabHelp = 5;
    // A bar button's tag is this plus its tab.
    static constexpr int64_t kTabTagBase = 100;
    static constexpr double kTabBarY = 620;
    static constexpr double kTabBarHeight = 68;
    static constexpr double kTabLineHeight = 3;
    static constexpr uint64_t kSettingsResetDelayMs = 500;
    // The tabs the bar offers, in order.
    const std::vector<uint64_t>& segmentTypes() const { return segmentTypes_; }
    // The pages, made on first use with the services (first use on the main thread).
    ConfigurationViewController& configurationVC();
    FunctionSetViewController& functionSetVC();
    TimerViewController& timerVC();
    // Whether the page was ever made (the factory reset reaches only pages that exist).
    bool hasTimerVC() const { return timerVC_ != nullptr; }
    AboutViewController& aboutVC();
    // Made with the main view (its loading resets the tutorial), so it is there for the device side.
    HelpViewController& helpVC();
    // The blank-screen settings, opened over the whole main view from the advanced functions panel.
    EmptyWindowSettingController& emptyWindowSettingController();
    // Shows the tab's page in the content area and refreshes it; another index leaves it empty.
    void setTabBarSelectedIndex(uint64_t index);
    uint64_t tabBarSelectedIndex() const { return tabBarSelectedIndex_.load(); }
    // The action of the bar's buttons and of any placed in the interface: the tab of the sender's tag.
    void segmentButtonClick(mk::View& sender);
    void tabBarSelectedAction(mk::View& sender);
    // FunctionServiceDelegate: every function setting went back to its default; so do the order and
    // the pages that exist.
    void functionSettingReset() override;
    // The device's configuration level changed: the current tab is built and refreshed again.
    void configurationTypeChanged();
    // Shortly after a device connected: the settings tab leaves panels its level does not allow.
    void settingsAfterConnection();
    void functionCircleStatusChanged() override;

    // Outlets of the interface (the view tree owns them).
    mk::View* contentView = nullptr;
    mk::View* tabBarLineView = nullptr;
    mk::TextField* connectStatusLabel = nullptr;
    mk::TextField* deviceModelNumberLabel = nullptr;
    mk::View* bottomView = nullptr;
    mk::FlatButton* configurationButton = nullptr;
    mk::FlatButton* functionSetButton = nullptr;
    mk::FlatButton* timerButton = nullptr;
    mk::FlatButton* aboutButton = nullptr;
    mk::FlatButton* helpButton = nullptr;

private:
    // Gives MainService the screen-index and screen-count handlers (from the constructor).
    void installScreenHandlers();
    template <class Source>
    Source sourceOf(Source& stored, void (MainViewController::*rebuild)());
    // One set is built anew for the present screen count: retire(old) puts the old set away first,
    // make(i) builds the window of screen i.
    template <class Source, class Retire, class Make>
    void rebuildSource(Source& stored, Retire retire, Make make);
    void rebuildSearchlightSource();
    void rebuildMagnifySource();
    void rebuildLaserSource();
    void rebuildPostilSource();
    void rebuildEmptySource();
    // Hides every window of one function with what is stored, building nothing.
    void hideWindowsOf(uint64_t actionType);
    // A block that runs the body only while this controller still lives.
    std::function<void()> whileAlive(std::function<void(MainViewController&)> body);
    void showStep(uint64_t actionType, bool shouldMiniaturize, bool isAlert);
    void hideStep(uint64_t actionType, bool shouldMiniaturize);
    void miniaturizeMainWindow(bool shouldMiniaturize);
    // The name HUD, when asked, none is up and no tutorial runs.
    void announceFunction(bool isAlert);
    void searchlightShown(size_t index, size_t count, mk::Rect frame, const Completion& completion);
    void magnifyShown(size_t index, size_t count, mk::Point center, const Completion& completion);
    void postilShown(size_t index, size_t count, const Completion& completion);
    // One pen point, global, onto the annotation window given, from the remote or the mouse (main thread).
    void postilAtPoint(const std::shared_ptr<PostilWindowController>& controller, mk::Point point,
                       bool isMouseAction);

    mk::DispatchSemaphore functionActionSemaphore_{1};
    mk::DispatchSemaphore combinationButtonThreadSemaphore_{1};
    // Guards the sources, the HUD views and the preview window, which any thread may ask for.
    mutable std::mutex windowsMutex_;
    SearchlightSource searchlightSource_;
    SearchlightSource magnifySource_;
    LaserSource laserSource_;
    PostilSource postilSource_;
    EmptySource emptySource_;
    std::shared_ptr<PostilLineWindowController> postilLineWindowController_;
    std::shared_ptr<MyAlertView> alertView_;
    std::shared_ptr<MyAlertView> hudAlertView_;
    std::shared_ptr<PostilWindowController> tempPostilController_;
    std::shared_ptr<mk::Timer> mouseWheelScrollTimer_;

public:
    // --- end function windows ---

    // --- advanced actions and event tap ---
    // The mirroring program, as the running applications name it.
    static constexpr const char* kLumavexionBundleIdentifier = "com.korva.Lumavexion";
    // Left and right button down and up, moves, both drags and key down.
    static constexpr uint64_t kEventTapMask = 1278;

    // Main queue: one advanced action (blank screen, slide show, laser or pen colour, the custom key
    // combination, the main window); increase steps the colours forward.
    void actionWithAdvancedType(uint64_t advancedType, bool increase);
    // Any thread: the flag at once, the blank-screen windows of every screen on the main queue.
    void emptyWindowHiden(bool hidden);
    // Any thread: asks a running mirroring program to mirror the screen, else launches it, else tells
    // the user. The search and the bundles' checks run on mirroringQueue, the launch or the alert on the
    // main queue.
    void mvekmiraScreen();
    const mk::DispatchQueue& mirroringQueue() const { return mirroringQueue_; }
    // MainServiceDelegate: the volume HUD.
    void systemVolumeChangedWithCurrentVolume(int32_t volume) override;

    // Once, from the main view's loading: waits on its own queue for accessibility and input
    // monitoring, installs the event tap, then asks for screen recording.
    void initAuths();
    // The permission wait's group, absent before initAuths.
    std::optional<mk::DispatchGroup> group() const;
    // The installed tap (main thread), null while none is.
    std::shared_ptr<mk::EventTap> eventTap() const { return eventTap_; }
    // Every annotation window starts (yes) or ends (no) a stroke; on the calling thread.
    void postilDrawStart(bool start);
    void isPostilMouseAction(bool mouseAction);
    // One pen point from the mouse, in global bottom-left-origin coordinates (main thread).
    void postilWithMouseAction(mk::Point point);
    // The tap's callback on the main run loop; the controller is null once it is gone. The event always
    // goes on unchanged.
    static std::optional<mk::TapEvent> MainViewController_eventTapCallback(mk::EventTap& proxy, uint32_t type,
                                                                          const mk::TapEvent& event,
                                                                          MainViewController* controller);

private:
    void emptyWindowsShow(bool show);
    // A hidden annotation never hears the left button's release: a mouse stroke ends with the hide.
    void endPostilMouseStroke(const PostilSource& postils);
    void installEventTap();
    void eventTapEvent(uint32_t type, const mk::TapEvent& event);

    mutable std::mutex groupMutex_;
    std::optional<mk::DispatchGroup> group_;
    // Kept so the tap can be enabled again after the system turned it off (main thread).
    std::shared_ptr<mk::EventTap> eventTap_;

public:
    // --- end advanced actions and event tap ---

private:
    friend class KMBSingleton<MainViewController>;
    MainViewController();

    void linkChanged(int link);
    void runFunKey(int keys);
    void runDoKey(bool doHeld, bool allReleased, int dx, int dy, uint64_t kind);
    void runPreKey(int keys);
    void runCombination(std::atomic<uint64_t>& state, int keys, int combination, int direction,
                        uint64_t kind);
    void runNextKey(int keys, int dx, int dy, uint64_t kind);
    void runMouseKeys(int otherKeys, uint64_t kind);
    void hideCurrentFunction();
    MainService::AdvancedCompletion advancedCompletion();
    void startCombinationThread();
    void startThread(const char* name, std::function<void(KMBThread&)> body);
    // Posts to the main queue: the wheel timer stops and the pen-width preview goes away.
    void stopWheelAndLinePreview();
    void startVersionThread();
    void updateConnectionLabels(bool connected);
    void startWatchdog();
    static uint64_t nowMs();
    // The bar: one flat button per tab type, side by side across the top strip.
    void buildTabBar();
    // The advanced functions panel's block: the blank-screen settings of the kind, over the main view.
    void openEmptyWindowSetting(uint64_t deviceType);
    // Puts the page's view into the content area, its edges held to the area's.
    void showPage(mk::ViewController& page);

    std::shared_ptr<MainService> mainService_;
    std::shared_ptr<FunctionSetService> functionSetService_;
    std::unique_ptr<ConfigurationViewController> configurationVC_;
    std::unique_ptr<FunctionSetViewController> functionSetVC_;
    std::unique_ptr<TimerViewController> timerVC_;
    std::unique_ptr<EmptyWindowSettingController> emptyWindowSettingController_;
    std::unique_ptr<AboutViewController> aboutVC_;
    std::unique_ptr<HelpViewController> helpVC_;
    // The help page for the device side's threads, set once it is made.
    std::atomic<HelpViewController*> helpPage_{nullptr};
    std::vector<uint64_t> segmentTypes_;
    // Read by refreshHelpView on the report thread.
    std::atomic<uint64_t> tabBarSelectedIndex_{0};
    bool isCursorShow_ = false;
    std::atomic<uint64_t> helpAnimationType_{0};
    // Keeps completions handed to other threads from reaching a controller that is gone.
    std::shared_ptr<MainViewController*> self_;
    // One search for the mirroring program at a time, in the order of the presses.
    mk::DispatchQueue mirroringQueue_ = mk::DispatchQueue::serial("mirroring");

    std::atomic<int> eventType_{0};
    std::atomic<int> otherKeyEventType_{0};
    std::atomic<int> connectValue_{0};
    std::atomic<uint64_t> menuEventType_{0};
    std::atomic<uint64_t> remoteDoEventType_{0};
    std::atomic<uint64_t> remotePreEventType_{0};
    std::atomic<uint64_t> remoteNexEventType_{0};
    std::atomic<uint64_t> doAndPreEventType_{0};
    std::atomic<uint64_t> doAndNextEventType_{0};
    std::atomic<uint64_t> mouseRightEventType_{0};
    std::atomic<uint64_t> mouseFastEventType_{0};
    std::atomic<uint64_t> mouseAccessory1EventType_{0};
    std::atomic<uint64_t> mouseAccessory3EventType_{0};
    std::atomic<uint64_t> clickTimeInterval_{0};
    std::atomic<uint64_t> doUpTime_{0};

    std::atomic<bool> isDeviceConnected_{false};
    std::atomic<int> isSpeedInit_{0};
    std::atomic<int64_t> versionLowResponseCount_{0};
    // Wall milliseconds of the last watchdog tick with a receiver open; absent until one.
    std::mutex disconnectMutex_;
    std::optional<int64_t> disconnectDate_;
    std::optional<mk::DispatchTimer> timer_;
    // Held by each tick, so stopping waits for one under way; set once stopped.
    std::mutex watchdogMutex_;
    bool watchdogStopped_ = false;
    std::string connectStatusText_;
    std::string deviceModelNumberText_;

    // The version-request thread and the Do+Pre/Do+Next repeat threads run on by themselves; the
    // controller keeps their handles to ask them to stop, and waits for the last to end before it goes.
    std::mutex threadsMutex_;
    std::condition_variable threadsEnded_;
    size_t threadsRunning_ = 0;
    // Set by stopDeviceThreads: no thread starts any more.
    bool threadsStopped_ = false;
    std::list<std::unique_ptr<KMBThread>> threads_;
};

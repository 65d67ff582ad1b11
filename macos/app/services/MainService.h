// The central state of the presentation functions: the device kind served, the key-action list with
// the current and fast action, the screen and centre of the function, the parked cursor and the flags
// the central controller keeps between reports. It also drives other programs with synthetic input
// (slide-show keys, screenshot, the advanced functions) and asks the mirroring program to mirror.
//
// Reached from the main thread, the device library's report thread and its own screen poll; the
// shared state sits behind one mutex, and observers and change blocks are called after it is released,
// on the thread that made the change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "macos/app/services/ConfigurationModel.h"
#include "macos/app/services/FunSetAdvancedModel.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/DispatchTimer.h"
#include "macos/platform/EventPost.h"
#include "macos/platform/Geometry.h"

class SimpleIPC;

// Observer of MainService; every method is optional.
class MainServiceDelegate {
public:
    virtual ~MainServiceDelegate() = default;
    // The current action was set (also from a type to itself).
    virtual void functionActionChangedFromActionType(uint64_t /*from*/, uint64_t /*to*/) {}
    // The volume function set the system volume; whole percent.
    virtual void systemVolumeChangedWithCurrentVolume(int32_t /*volume*/) {}
};

class MainService {
public:
    using ScreenIndexBlock = std::function<void(int64_t index)>;
    using ScreenCountBlock = std::function<void(int64_t count)>;
    using AdvancedCompletion = std::function<void(uint64_t advancedType)>;

    // Loads the presenter's action list, places the function on its screen and starts the screen poll.
    MainService();
    // Ends the poll and the advanced timer (the program keeps its one instance until exit).
    ~MainService();
    MainService(const MainService&) = delete;
    MainService& operator=(const MainService&) = delete;

    // --- Device kind and the key-action list ---
    // Also tells DeviceManager; loads (or rebuilds) the list stored for the device's kind.
    void setDeviceType(uint64_t type);
    uint64_t deviceType() const;
    // The five actions, mouse to annotation, all switched on.
    static std::vector<std::shared_ptr<ConfigurationModel>> sourceInit();
    // No row may name an action type of 5 or more.
    static bool isSourceLegalWithDataSource(const std::vector<std::shared_ptr<ConfigurationModel>>& rows);
    // Presenters: the first switched-on row's type (0 when none); mice: 0.
    uint64_t actionTypeDefault() const;
    // Annotation only with the high configuration level.
    void refreshDataSourceForConfiguration();
    // Takes the list stored for the device's kind as it is (the function-order page stored it).
    void updateActionChooseSource();
    void actionSourceReset();
    void configurationTypeChanged();
    // The user-defaults key of the list of a device kind: presenters and mice keep their own.
    static const char* actionListKey(uint64_t deviceType);
    // Copies of the rows, in order.
    std::vector<std::shared_ptr<ConfigurationModel>> actionChooseSource() const;

    // --- Current and fast action ---
    uint64_t currentActionType() const;
    // Sets the field alone; nobody is told.
    void setCurrentActionType(uint64_t type);
    void setActionType(uint64_t type);
    void actionTypeNext();
    void fastAction();
    uint64_t fastActionType() const;
    void setFastActionType(uint64_t type);
    void screenSizeChanged();

    void addDelegate(std::shared_ptr<MainServiceDelegate> delegate);
    void removeDelegate(const std::shared_ptr<MainServiceDelegate>& delegate);

    // --- Screens, the function centre and the cursor ---
    int64_t currentScreenIndex() const;
    void setCurrentScreenIndex(int64_t index);
    static int64_t screenIndexWithPoint(mk::Point point);
    void screenIndexWithMouseMoved(mk::Point point);
    // Moves a point by the remote's motion (dy grows downwards), held on or carried across screens.
    mk::Point pointInScreen(mk::Point point, int64_t dx, int64_t dy);
    void functionCenterMoveWithPointX(int64_t dx, int64_t dy);
    void mouseMoveToPoint(mk::Point point, int64_t dx, int64_t dy);
    void mouseMoveWithPointX(int64_t dx, int64_t dy);
    // Posts a mouse-moved event at exactly this top-left-origin point.
    void mouseMoveToPoint(mk::Point point);
    mk::Point mousePointForHiden() const;
    void mouseHiden();
    void mouseReset();
    void appActivate(bool flag);
    static double screenWidth();
    static double screenHeight();
    static double screenWidth1();
    static double screenHeight1();
    static bool isScreenExpand();
    // The zero point for an index that names no screen.
    static mk::Point screenCenter(int64_t index);
    int64_t screenCount() const;
    mk::Point functionCenter() const;
    mk::Point mouseLocation() const;
    void setMouseLocation(mk::Point location);
    bool isMouseHiden() const;

    void setMousePostionChanged(ScreenIndexBlock block);
    void setScreenCountChangedBlock(ScreenCountBlock block);

    // --- Flags kept for the central controller ---
    bool isMouseRightActionHiden() const;
    void setIsMouseRightActionHiden(bool flag);
    bool isActionFirstShow() const;
    void setIsActionFirstShow(bool flag);
    bool isAlertShow() const;
    void setIsAlertShow(bool flag);
    bool isActionWindowShow() const;
    void setIsActionWindowShow(bool flag);
    bool isEmptyWindowHiden() const;
    void setIsEmptyWindowHiden(bool flag);
    bool isPostilActionForMouse() const;
    void setIsPostilActionForMouse(bool flag);
    bool isAdvancedVideoSpeedSetting() const;
    void setIsAdvancedVideoSpeedSetting(bool flag);
    bool isMouseWheelScrolling() const;
    void setIsMouseWheelScrolling(bool flag);
    bool isTimerResume() const;
    bool isQuickTimePlayerStart() const;
    uint64_t actionViewStatus() const;
    void setActionViewStatus(uint64_t status);
    uint64_t mouseType() const;
    void setMouseType(uint64_t type);
    double mouseWheelDuration() const;
    void setMouseWheelDuration(double seconds);
    uint64_t videoSpeed() const;
    uint64_t videoStatus() const;
    uint64_t clickTimeInterval() const;
    mk::Point mouseDirectionPoint() const;
    std::shared_ptr<FunSetAdvancedModel> advancedSelectedModel() const;

    // Announcements of the actions' names.
    std::string functionMouseHud() const;
    std::string functionSearchlightHud() const;
    std::string functionLaserHud() const;
    std::string functionMagnifyHud() const;
    std::string functionPostilHud() const;

    // --- Synthetic input and presentation control ---
    static void postKeyboardEventWithKeyCode(uint16_t keyCode, bool keyDown, uint64_t flags);
    // Leaves the source's flags as they are.
    static void postKeyboardEventWithKeyCode(uint16_t keyCode, bool keyDown);
    // At a top-left-origin point.
    static void mouseEventCreateWithMouseButton(uint32_t button, mk::EventType type, mk::Point point);
    static void mouseScrollEventScrollingDeltaX(int32_t dx, int32_t dy);
    void screenshot();
    // Whether a presentation program shows a full-screen slide show; the completion gets the flag word
    // of the programs seen (2 WPS Office, 4 Keynote, 8 PowerPoint) first.
    bool isPPTSoftwareFullScreen(const std::function<void(uint64_t)>& completion);
    // Leaves a running slide show, else starts one with the front program's key.
    void pptFullScreenAction();
    void functionDownLongPressOnceTime(bool once, bool resume, std::shared_ptr<FunSetAdvancedModel> row,
                                       AdvancedCompletion completion);
    void advanceFunctionForMouseWithAdvancedModel(std::shared_ptr<FunSetAdvancedModel> row, bool increase,
                                                  AdvancedCompletion completion);
    // The 100 ms advanced-function timer on the main queue, made (suspended) on first use.
    mk::DispatchTimer timer();
    void soundOnOrOff();
    void systemVolumeIncrease(float step);
    void videoPlayOrPause();
    void videoResume();
    void videoSpeed(uint64_t speed, uint64_t status);
    static bool isQuickTimePlayer();
    // The address a web-page text opens: an http or https address, or a bare one taken as http; none
    // for any other scheme or a text that makes no address. The advanced panel keeps only texts
    // that give one, so what it stores is what runs.
    static std::optional<std::string> webPageAddress(const std::string& text);
    // Opens webPageAddress with the default handler. False when nothing was opened.
    static bool openWebPage(const std::string& text);
    void videoSpeedChanged();
    void soundAdditions();
    void mouseScroll();
    // The tick's classes of the pointer: direction 0 still, 1/2 up, 3/4 down (2, 4 fast); third 0 top
    // to 2 bottom; fifth 0 top to 4 bottom; step class 0 to 4.
    int mouseMoveDirectionWithPoint(mk::Point point);
    static int mousePositionWithMousePoint(mk::Point point);
    static int mousePositionInScreenWithPoint(mk::Point point);
    int valueComparisonResultWithMousePoint(mk::Point point);

    // --- The mirroring program ---
    void mvekmiraScreen();
    std::vector<std::string> lumavexionAppPath() const;
    std::shared_ptr<SimpleIPC> sendIPC() const;
    void setSendIPC(std::shared_ptr<SimpleIPC> ipc);
    // The port the messenger is made for on first use: 9527, or one a test opened itself.
    int mirroringPort() const;
    void setMirroringPort(int port);

private:
    using Rows = std::vector<std::shared_ptr<ConfigurationModel>>;

    uint64_t actionTypeDefaultLocked() const;
    void refreshDataSourceLocked();
    int64_t currentScreenIndexLocked() const;
    // The function's screen and centre: screen 1's centre, else the middle of screen 0.
    void placeFunctionLocked(bool secondScreen);
    void notifyActionChanged(uint64_t from, uint64_t to);
    void screenNumberCheck();
    void startScreenPoll();

    mutable std::mutex mutex_;
    std::shared_ptr<SimpleIPC> sendIPC_;
    int mirroringPort_ = 9527;
    int64_t screenCount_ = 0;
    bool isMouseRightActionHiden_ = false;
    bool isActionFirstShow_ = false;
    bool isAlertShow_ = true;
    bool isActionWindowShow_ = false;
    bool isEmptyWindowHiden_ = true;
    bool isPostilActionForMouse_ = false;
    bool isAdvancedVideoSpeedSetting_ = false;
    bool isMouseWheelScrolling_ = false;
    bool isMouseHiden_ = false;
    bool isTimerResume_ = false;
    bool isQuickTimePlayerStart_ = false;
    int64_t currentScreenIndex_ = 0;
    Rows actionChooseSource_;
    ScreenIndexBlock mousePostionChanged_;
    uint64_t deviceType_ = 0;
    uint64_t currentActionType_ = 0;
    uint64_t actionViewStatus_ = 0;
    std::string functionMouseHud_;
    std::string functionSearchlightHud_;
    std::string functionLaserHud_;
    std::string functionMagnifyHud_;
    std::string functionPostilHud_;
    uint64_t mouseType_ = 0;
    uint64_t fastActionType_ = 2;
    double mouseWheelDuration_ = 1.5;
    ScreenCountBlock screenCountChangedBlock_;
    uint64_t videoSpeed_ = 0;
    uint64_t videoStatus_ = 0;
    std::vector<std::shared_ptr<MainServiceDelegate>> delegates_;
    std::optional<mk::DispatchTimer> timer_;
    std::shared_ptr<FunSetAdvancedModel> advancedSelectedModel_;
    uint64_t clickTimeInterval_ = 0;
    mk::Point functionCenter_;
    mk::Point mouseLocation_;
    mk::Point mouseDirectionPoint_;

    // The screen poll: a timer on a serial queue of its own.
    mk::DispatchQueue pollQueue_;
    std::optional<mk::DispatchTimer> pollTimer_;
    bool powerAssertionMade_ = false;
};

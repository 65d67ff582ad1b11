// Each input report's link byte and key bytes, on the report thread: the device kind, the
// connection, and one press state machine per button.
#include "macos/app/controller/MainViewController.h"
#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/windows/PostilLineWindowController.h"
#include "macos/device/KMBHidThreadManager.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/Timer.h"

namespace {

// Advanced types that take their amount from the remote's motion while the key is held.
bool TakesMotion(uint64_t type) { return type == 4 || type == 5 || type == 6; }
// On a mouse these also need the receiver to report motion for the press.
bool NeedsMotionOnMouse(uint64_t type) { return type == 4 || type == 5 || type == 8 || type == 9; }

}  // namespace

// The link byte is handled before the keys because linkChanged may set the device kind that
// decides how the key bytes are read. The button steps then run in a fixed order: Fun may change
// the current function that Do acts on, and the combinations look at the state Do has just
// reached.
void MainViewController::keyEventType(int keyEventType, int otherKeyEventType, int mousePointX,
                                      int mousePointY, int isConnect, double)
{
    // eventTapEvent reads both values to tell the user's own mouse movement from movement made
    // while a remote key is down.
    eventType_.store(keyEventType);
    otherKeyEventType_.store(otherKeyEventType);
    if (isConnect != connectValue_.load()) linkChanged(isConnect);

    // Bit 7 of the key byte is the charging flag.
    const int keys = keyEventType > 127 ? keyEventType - 128 : keyEventType;
    // Without a link the key bytes are dropped and the press states keep their values.
    if (isConnect < 1) return;

    const uint64_t kind = DeviceManager::sharedInstance().deviceType();
    bool doHeld = false;
    bool allReleased = false;
    if (IsPresenterKind(kind)) {
        // An exact match: Do together with Up or Down is not Do held, but it is not a release
        // either, so a running Do press survives the combination.
        doHeld = keys == iKeyDo;
        allReleased = keys == 0;
    } else if (IsMouseKind(kind)) {
        const uint64_t current = mainService_->currentActionType();
        // On a mouse this accessory key plays the part of Do. The ordinary Do value counts as
        // well, but just for types 3 and 4 while their window is shown.
        if (otherKeyEventType == iKeyMouseAccessoryFun1) {
            doHeld = true;
        } else if ((current == 3 || current == 4) && keys == iKeyDo) {
            doHeld = mainService_->isActionWindowShow();
        }
        allReleased = keys == 0 && otherKeyEventType == 0;
    }

    runFunKey(keys);
    runDoKey(doHeld, allReleased, mousePointX, mousePointY, kind);
    runPreKey(keys);
    runCombination(doAndPreEventType_, keys, iKeyDo + iKeyUp, 1, kind);
    runNextKey(keys, mousePointX, mousePointY, kind);
    runCombination(doAndNextEventType_, keys, iKeyDo + iKeyDown, 2, kind);
    if (IsMouseKind(kind)) runMouseKeys(otherKeyEventType, kind);

    const uint64_t current = mainService_->currentActionType();
    const bool annotating = current == 4 && mainService_->isActionWindowShow();
    // Muted while a presenter has no key down and no annotation is shown; pressing a key or
    // showing the annotation lifts it. Other kinds are left unmuted.
    isMouseMute(IsPresenterKind(kind) && keys == 0 && !annotating);
}

void MainViewController::linkChanged(int link)
{
    connectValue_.store(link);
    if (link & (KMB_LINK_PRESENTER | KMB_LINK_MOUSE)) {
        // Taken before the new kind is stored, so the help view is refreshed on a real change of
        // kind and not on each link change.
        const uint64_t previous = mainService_->deviceType();
        // If both kind bits are set, the presenter wins.
        const uint64_t kind = (link & KMB_LINK_PRESENTER) ? 3 : 4;
        mainService_->setDeviceType(kind);
        DeviceManager::sharedInstance().setDeviceType(kind);
        mk::SystemLog::log(kind == 3 ? "deviceType:presenter" : "deviceType:mouse");
        if (previous != kind) refreshHelpView();
    } else {
        // No kind bits: the receiver's product id tells.
        const int receiver = GetHidDeviceType();
        // A receiver type other than 1 or 2 leaves the earlier kind in place.
        if (receiver == 2) {
            DeviceManager::sharedInstance().setDeviceType(2);
            mk::SystemLog::log("deviceType:mouse 1");
        } else if (receiver == 1) {
            DeviceManager::sharedInstance().setDeviceType(1);
            mk::SystemLog::log("deviceType:presenter 1");
        }
    }
    if (!(link & KMB_LINK_LINKED)) functionSetService_->setIsVersionInfoRequestSuccess(false);
    // Comes last because a new connection reads both the kind, for the speed formula, and the
    // version flag, to decide whether to ask.
    setIsDeviceConnected((link & KMB_LINK_LINKED) != 0);
}

// Tells whether the shown function would outlive the release of Do. View status 3 is required
// first; types 1 to 3 then follow their own hold switches, while type 4 counts as held without
// one.
bool MainViewController::isFunctionHoldStateWithFunctionActionType(uint64_t actionType) const
{
    if (mainService_->actionViewStatus() != 3) return false;
    switch (actionType) {
    case 1: return functionSetService_->s_holdState();
    case 2: return functionSetService_->l_holdState();
    case 3: return functionSetService_->m_holdState();
    case 4: return true;
    default: return false;
    }
}

void MainViewController::hideCurrentFunction()
{
    isFunctionWindowActive(false, false, false, false, mainService_->currentActionType());
}

// Holds the controller weakly, so a completion that arrives after it is gone does nothing.
MainService::AdvancedCompletion MainViewController::advancedCompletion()
{
    std::weak_ptr<MainViewController*> weak = self_;
    return [weak](uint64_t advancedType) {
        if (std::shared_ptr<MainViewController*> self = weak.lock()) {
            (*self)->actionWithAdvancedType(advancedType, true);
        }
    };
}

// Acts once, on the press: state 1 blocks repeated reports of the same press, and a report with no
// keys moves it to 2, which allows the next. Going from Fun to another key without such a report
// does not re-arm it.
void MainViewController::runFunKey(int keys)
{
    if (keys == iKeyFun && menuEventType_.load() != 1) {
        menuEventType_.store(1);
        const uint64_t current = mainService_->currentActionType();
        if (isFunctionHoldStateWithFunctionActionType(current)) {
            // A held function is closed rather than left for the next one.
            if (current == 4) isHidMouseModel(true);
            hideCurrentFunction();
        } else {
            // The type is advanced first, so the call below that announces the name reads the new
            // one.
            mainService_->actionTypeNext();
            windowHiden();
            // Hiding with the HUD announces the new function's name.
            isFunctionWindowActive(false, false, true, true, mainService_->currentActionType());
        }
        emptyWindowHiden(true);
    }
    if (menuEventType_.load() == 1 && keys == 0) menuEventType_.store(2);
}

// State 1 is pressed, 2 held with the function open, 3 released. The first held report goes from 0
// through 1 to 2 and opens the function, later ones move it, and the first report with all keys up
// sets 3 and decides whether it stays.
void MainViewController::runDoKey(bool doHeld, bool allReleased, int dx, int dy, uint64_t kind)
{
    const uint64_t state = remoteDoEventType_.load();
    if (doHeld && state != 1 && state != 2) {
        remoteDoEventType_.store(1);
        clickTimeInterval_.store(nowMs());
        // With a function chosen the receiver leaves plain mouse mode for the press; with type 0
        // it stays as it was.
        if (mainService_->currentActionType() != 0) {
            mainService_->mouseHiden();
            isHidMouseModel(false);
        }
        stopWheelAndLinePreview();
        emptyWindowHiden(true);
    }

    // When set, a Do press on a mouse still runs through its states but neither opens, moves nor
    // closes the function.
    const bool rightHidden = IsMouseKind(kind) && mainService_->isMouseRightActionHiden();
    // Tested before the step from 1 to 2 below, so the report that opens the function does not
    // also move it through this branch.
    if (doHeld && remoteDoEventType_.load() == 2) {
        // Held with the function shown: the motion moves it.
        if (!rightHidden && mainService_->isActionWindowShow() && mainService_->currentActionType() != 0) {
            mainService_->functionCenterMoveWithPointX(dx, dy);
            mouseMoveThread();
        }
    } else {
        // The annotation pen follows the remote while it is shown, Do or not.
        if (mainService_->currentActionType() == 4 && mainService_->isActionWindowShow() &&
            !mainService_->isPostilActionForMouse()) {
            mainService_->functionCenterMoveWithPointX(dx, dy);
            mouseMoveThread();
        }
    }

    // No time threshold: the report that pressed Do also makes the long press.
    if (doHeld && remoteDoEventType_.load() == 1) {
        remoteDoEventType_.store(2);
        if (!rightHidden) {
            const uint64_t current = mainService_->currentActionType();
            isFunctionWindowActive(false, true, true, true, current);
            // The pen goes down after the annotation has been asked to show.
            if (current == 4) postilDrawStart(true);
        }
    }

    const uint64_t held = remoteDoEventType_.load();
    if ((held == 1 || held == 2) && allReleased) {
        remoteDoEventType_.store(3);
        doUpTime_.store(nowMs());
        const uint64_t current = mainService_->currentActionType();
        // Types 1 to 3 give the receiver back to plain mouse mode. The annotation keeps the other
        // mode, because its pen goes on following the remote after Do is released.
        if (current >= 1 && current <= 3) {
            if (IsMouseKind(kind)) mainService_->mouseReset();
            isHidMouseModel(true);
        }
        // Active: the function stays only when its hold switch is on (the annotation always).
        if (!rightHidden) isFunctionWindowActive(true, current == 4, false, false, current);
        if (current == 4 && !mainService_->isPostilActionForMouse()) postilDrawStart(false);
    }
}

// The length of a press is checked when a report arrives, not by a timer. A hold that reaches
// kPreLongPressMs triggers full screen once; a shorter one closes the current function on release.
void MainViewController::runPreKey(int keys)
{
    if (keys == iKeyUp) {
        const uint64_t state = remotePreEventType_.load();
        if (state == 0 || state == 3) {
            remotePreEventType_.store(1);
            // Do, Up and Down share this start time, so a new press of one of them overwrites that
            // of another.
            clickTimeInterval_.store(nowMs());
        }
        if (remotePreEventType_.load() == 1 && nowMs() - clickTimeInterval_.load() >= kPreLongPressMs) {
            remotePreEventType_.store(2);
            mainService_->pptFullScreenAction();
        }
    }
    const uint64_t state = remotePreEventType_.load();
    if ((state == 1 || state == 2) && keys == 0) {
        if (state == 1) hideCurrentFunction();
        remotePreEventType_.store(3);
    }
}

// The state is 1 while the exact sum of the two keys is reported and 2 after the first report with
// another value, which need not be zero. On a presenter a press starts the repeating thread, or
// with the annotation current changes the pen by one step.
void MainViewController::runCombination(std::atomic<uint64_t>& state, int keys, int combination, int direction,
                                        uint64_t kind)
{
    if (keys == combination) {
        if (state.load() == 1) return;
        state.store(1);
        // Other kinds record the press but have no effect here.
        if (!IsPresenterKind(kind)) return;
        if (mainService_->currentActionType() != 4) {
            startCombinationThread();
        } else {
            // The pen widens or narrows by one step per press.
            mouseScrollWheelDirection(direction);
            if (mainService_->currentActionType() == 4 && !mainService_->isPostilActionForMouse()) {
                // The pen stays up during the combination; the release below puts it down again if
                // Do is still held.
                postilDrawStart(false);
            }
        }
        return;
    }
    if (state.load() != 1) return;
    state.store(2);
    // runDoKey has already handled this report. If both keys went up together, its state is now 3
    // and the pen stays up; if Do alone remains, it is still 2 and drawing resumes.
    if (mainService_->currentActionType() == 4 && !mainService_->isPostilActionForMouse() &&
        remoteDoEventType_.load() == 2) {
        postilDrawStart(true);
    }
}

// The long-press action is called with (true, true) when the hold time is reached, (false, true)
// for repeats and (true, false) on release. Reaching the hold time falls through to the repeat
// part, so a presenter gets the first two calls in the same report.
void MainViewController::runNextKey(int keys, int dx, int dy, uint64_t kind)
{
    const bool presenter = IsPresenterKind(kind);
    const bool mouse = IsMouseKind(kind);
    if (keys == iKeyDown) {
        const uint64_t state = remoteNexEventType_.load();
        if (state != 1 && state != 2) {
            remoteNexEventType_.store(1);
            clickTimeInterval_.store(nowMs());
        }
        if (remoteNexEventType_.load() == 1 && nowMs() - clickTimeInterval_.load() >= kNextLongPressMs) {
            remoteNexEventType_.store(2);
            const std::shared_ptr<FunSetAdvancedModel> row = functionSetService_->selectedAdvancedModel();
            if (presenter) {
                mainService_->functionDownLongPressOnceTime(true, true, row, advancedCompletion());
            } else if (mouse) {
                if (row && NeedsMotionOnMouse(row->advancedType())) {
                    // Remembers the mode before the press, 0 being plain mouse, so that the
                    // release can compare and restore it.
                    mainService_->setMouseType(static_cast<uint64_t>(GetMouseModel()));
                    if (mainService_->mouseType() == 0) isHidMouseModel(false);
                }
                if (!TakesMotion(functionSetService_->selectedAdvancedType())) {
                    mainService_->functionDownLongPressOnceTime(true, true, row, advancedCompletion());
                }
            }
        }
        if (remoteNexEventType_.load() == 2) {
            const uint64_t selected = functionSetService_->selectedAdvancedType();
            // Motion is passed on from a presenter with a high configuration; in other cases dx
            // and dy are not used here.
            if (TakesMotion(selected) && DeviceManager::sharedInstance().isConfigurationHigh() && presenter) {
                mainService_->mouseMoveWithPointX(dx, dy);
            }
            // A presenter repeats whatever the type. A mouse leaves out 4, 5, 6, 8 and 9: type 7
            // repeats with each report, while type 8 gets just the opening call above.
            const bool repeats = presenter || (mouse && !TakesMotion(selected) && selected != 8 && selected != 9);
            if (repeats) {
                mainService_->functionDownLongPressOnceTime(false, true, functionSetService_->selectedAdvancedModel(),
                                                            advancedCompletion());
            }
        }
    }

    const uint64_t state = remoteNexEventType_.load();
    if ((state == 1 || state == 2) && keys == 0) {
        if (state == 1) hideCurrentFunction();
        const std::shared_ptr<FunSetAdvancedModel> row = functionSetService_->selectedAdvancedModel();
        // Sent after a short press too, although no opening call came before it.
        mainService_->functionDownLongPressOnceTime(true, false, row, nullptr);
        // A long press leaves the blank screen as it is.
        if (state != 2) emptyWindowHiden(true);
        remoteNexEventType_.store(3);
        if ((!row || row->advancedType() != 6) && mainService_->isAdvancedVideoSpeedSetting()) {
            mainService_->videoResume();
            mainService_->setIsAdvancedVideoSpeedSetting(false);
            // The receiver goes back to the mode it had before the press.
            const uint64_t saved = mainService_->mouseType();
            const int now = GetMouseModel();
            // Saved 1 with 0 now leaves plain mode again, saved 0 with 1 now returns to it, and
            // equal values send nothing.
            if (saved != 0 && now == 0) {
                isHidMouseModel(false);
            } else if (saved == 0 && now != 0) {
                isHidMouseModel(true);
            }
        }
    }
}

void MainViewController::runMouseKeys(int otherKeys, uint64_t)
{
    // Runs the effect once per press and re-arms when no mouse key is reported; a switch straight
    // to another key leaves the state at 1.
    auto key = [otherKeys](std::atomic<uint64_t>& state, int value, const auto& effect) {
        if (otherKeys == value && state.load() != 1) {
            state.store(1);
            effect();
        } else if (otherKeys == 0 && state.load() == 1) {
            state.store(2);
        }
    };

    key(mouseRightEventType_, iKeyMouseRightFun, [this] {
        const uint64_t current = mainService_->currentActionType();
        if (current != 3 && current != 4) return;
        isHidMouseModel(true);
        mainService_->setIsAlertShow(false);
        if (!mainService_->isActionWindowShow()) return;
        // Cleared at once on the report thread, so later steps see the window as closed before the
        // main queue has hidden it. The block carries the type along, since the current one may
        // have changed by then.
        mainService_->setIsActionWindowShow(false);
        std::weak_ptr<MainViewController*> weak = self_;
        mk::DispatchQueue::main().async([weak, current] {
            if (std::shared_ptr<MainViewController*> self = weak.lock()) (*self)->actionWindowShow(false, current, nullptr);
        });
    });
    key(mouseFastEventType_, iKeyMouseAccessoryFun2, [this] {
        if (TakesMotion(functionSetService_->selectedAdvancedType())) return;
        mainService_->functionDownLongPressOnceTime(true, true, functionSetService_->selectedAdvancedModel(),
                                                    advancedCompletion());
    });

    const uint64_t pre = remotePreEventType_.load();
    const uint64_t next = remoteNexEventType_.load();
    const bool pageKeyHeld = pre == 1 || pre == 2 || next == 1 || next == 2;
    // Not routed through the helper above, so there is no press state and each matching report
    // makes a step. The sign of the sum gives the direction.
    if ((otherKeys == iKeyMouseWheelScrollForwardFun + iKeyMouseAccessoryFun1 ||
         otherKeys == iKeyMouseWheelScrollBackFun + iKeyMouseAccessoryFun1) &&
        !pageKeyHeld && menuEventType_.load() != 1 && !mainService_->isMouseRightActionHiden()) {
        mouseScrollWheelDirection(otherKeys > 0 ? 1 : 2);
    }

    key(mouseAccessory1EventType_, iKeyMouseFastFun, [this] {
        emptyWindowHiden(true);
        mainService_->screenshot();
    });
    key(mouseAccessory3EventType_, iKeyMouseAccessoryFun3, [this] {
        emptyWindowHiden(true);
        mvekmiraScreen();
    });
}

// Posts the work and returns, so the timer and the preview may still be active when the caller
// goes on.
void MainViewController::stopWheelAndLinePreview()
{
    // Both belong to the main run loop.
    std::weak_ptr<MainViewController*> weak = self_;
    mk::DispatchQueue::main().async([weak] {
        std::shared_ptr<MainViewController*> self = weak.lock();
        if (!self) return;
        if (std::shared_ptr<mk::Timer> timer = (*self)->mouseWheelScrollTimer()) timer->invalidate();
        if (std::shared_ptr<PostilLineWindowController> preview = (*self)->postilLineWindowController()) {
            if (preview->window()->isVisible()) preview->window()->setIsVisible(false);
        }
    });
}

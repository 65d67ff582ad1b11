/*
 * Keeps the current function of a presenter or mouse, the point it is centred on and the ordered
 * list of functions, and turns key presses into function changes, synthetic input, volume steps
 * and web pages. One mutex guards the shared fields: methods ending in Locked expect it held,
 * while delegates and blocks are called after it is released, so they may call back in. A serial
 * queue polls the screen count, and a main-queue timer repeats the held-key functions.
 * DeviceManager must know the device kind before the list is used, because the kind picks the
 * stored list and the default function.
 */
#include "macos/app/services/MainService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/KMBClock.h"
#include "core/KMBLog.h"
#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/SimpleIPC.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/platform/AudioOutput.h"
#include "macos/platform/Bundle.h"
#include "macos/platform/DispatchSemaphore.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/NotificationCenter.h"
#include "macos/platform/PowerAssertion.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/WindowList.h"
#include "macos/platform/Workspace.h"

namespace {

// Virtual key codes.
constexpr uint16_t kKeyCode4 = 21;
constexpr uint16_t kKeyCodeP = 35;
constexpr uint16_t kKeyCodeReturn = 36;
constexpr uint16_t kKeyCodeSpace = 49;
constexpr uint16_t kKeyCodeEscape = 53;
constexpr uint16_t kKeyCodeF11 = 103;
constexpr uint16_t kKeyCodeLeftArrow = 123;
constexpr uint16_t kKeyCodeRightArrow = 124;

// Not zero: the non-coalesced bit is set, so an event without modifier keys still carries an
// explicit flag value.
constexpr uint64_t kFlagsNone = mk::kEventFlagMaskNonCoalesced;
constexpr uint64_t kFlagsCommand = mk::kEventFlagMaskCommand;
constexpr uint64_t kFlagsShiftCommand = mk::kEventFlagMaskShift | mk::kEventFlagMaskCommand;
constexpr uint64_t kFlagsOptionCommand = mk::kEventFlagMaskAlternate | mk::kEventFlagMaskCommand;

// Slide-show detection: the programs seen.
constexpr uint64_t kSoftwareWps = 2;
// Single bits, because isPPTSoftwareFullScreen ors them together: Keynote and PowerPoint windows
// both on screen give 4 | 8 = 12.
constexpr uint64_t kSoftwareKeynote = 4;
constexpr uint64_t kSoftwarePowerPoint = 8;

// Advanced function types.
enum AdvancedType : uint64_t {
    // Compared with FunSetAdvancedModel::advancedType() and handed to completions unchanged, so
    // the numbers must stay as they are. 12 has no name here and falls into the default branches,
    // which do nothing.
    kAdvancedBlankScreen = 0,
    kAdvancedSlideShow = 1,
    kAdvancedSound = 2,
    kAdvancedVideoPlay = 3,
    kAdvancedVideoSpeed = 4,
    kAdvancedVolume = 5,
    kAdvancedScroll = 6,
    kAdvancedDesktop = 7,
    kAdvancedLaserColor = 8,
    kAdvancedPostilColor = 9,
    kAdvancedWebPage = 10,
    kAdvancedCustomKeys = 11,
    kAdvancedMaximise = 13,
};

// Per step class of the advanced tick.
constexpr float kVolumeSteps[] = {2.0f, 4.0f, 0.0f, -2.0f, -4.0f};
// Both tables are indexed by valueComparisonResultWithMousePoint, 0 to 4. Index 2 stands still, 0
// and 3 are the small steps, and 1 and 4 the doubled ones for fast movement.
constexpr int32_t kScrollAmounts[] = {30, 60, 0, -30, -60};

constexpr char kMirroringCommand[] = "kMvekmiraScreenPlayKey";
constexpr uint64_t kScreenPollMs = 1000;
constexpr uint64_t kAdvancedTickMs = 100;
constexpr uint64_t kVideoSpeedThrottleMs = 500;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const char* ActionListKey(uint64_t deviceType) { return MainService::actionListKey(deviceType); }

// Each action once: a list that repeats one would give the function order page a row twice and
// keep the Fun key on that action.
bool IsEachActionOnce(const std::vector<std::shared_ptr<ConfigurationModel>>& rows)
{
    constexpr uint64_t kActions = ConfigurationModel::kActionPostil + 1;
    // With exactly as many rows as there are possible types and no type seen twice, none can be
    // missing either, so a true answer means the list is a complete reordering.
    if (rows.size() != kActions) return false;
    bool seen[kActions] = {};
    for (const auto& row : rows) {
        if (!row || row->actionType() >= kActions || seen[row->actionType()]) return false;
        seen[row->actionType()] = true;
    }
    return true;
}

std::string PointText(mk::Point p)
{
    char text[96];
    std::snprintf(text, sizeof text, "{%g, %g}", p.x, p.y);
    return text;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        // The prefix must be given in lower case, since only the text is folded. The cast keeps
        // tolower defined for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// "name:" in front, where what follows the colon is not a port number ("host:8080/...").
bool HasScheme(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    size_t i = 1;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') break;
        ++i;
    }
    if (i >= text.size() || text[i] != ':') return false;
    size_t j = i + 1;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    // At least one digit is required, and the digits must run up to the end or to a path, query or
    // fragment. "host:80/x" therefore counts as host and port, while "mailto:a" has no digit after
    // the colon and counts as a scheme.
    const bool port = j > i + 1 && (j == text.size() || text[j] == '/' || text[j] == '?' || text[j] == '#');
    return !port;
}

// Press and release take separate flags, so that a shortcut can go down with its modifiers and
// come up with them cleared.
void PostKeyPress(uint16_t keyCode, uint64_t downFlags, uint64_t upFlags)
{
    MainService::postKeyboardEventWithKeyCode(keyCode, true, downFlags);
    MainService::postKeyboardEventWithKeyCode(keyCode, false, upFlags);
}

// NSString's path components: a leading "/" is one of them, empty ones are dropped.
std::vector<std::string> PathComponents(const std::string& path)
{
    std::vector<std::string> parts;
    if (!path.empty() && path[0] == '/') parts.push_back("/");
    size_t start = 0;
    // "/a//b/" gives "/", "a" and "b": between two slashes end equals start, so nothing is added.
    // After a trailing slash start equals the size, find answers npos and the loop ends.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Start and end

MainService::MainService() : pollQueue_(mk::DispatchQueue::serial("screenNumberCheck"))
{
    // Comes first because it fills the list that actionTypeDefaultLocked searches below. It locks
    // the mutex itself, so it must stay outside the locked block.
    setDeviceType(1);
    DeviceManager& dm = DeviceManager::sharedInstance();
    const int64_t fast = UserDefaultsManager::intValueForKey(kFastActionDefaultKey, 2);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        currentActionType_ = actionTypeDefaultLocked();
        fastActionType_ = static_cast<uint64_t>(fast);
        functionMouseHud_ = LanguageManager::localizedStringWithKey("function_choose_mouse");
        functionSearchlightHud_ = LanguageManager::localizedStringWithKey("function_choose_searchlight");
        functionLaserHud_ = LanguageManager::localizedStringWithKey("function_choose_laser");
        functionMagnifyHud_ = LanguageManager::localizedStringWithKey("function_choose_magnify");
        functionPostilHud_ = LanguageManager::localizedStringWithKey("function_choose_postil");
        isAlertShow_ = true;
        mouseDirectionPoint_ = mk::Point{};
        const size_t count = mk::Screen::count();
        // Only the receiver's own presenter kind uses the second screen.
        placeFunctionLocked(dm.deviceType() == 1 && count >= 2);
        isEmptyWindowHiden_ = true;
        mouseWheelDuration_ = 1.5;
        screenCount_ = static_cast<int64_t>(count);
    }
    // The observer and the poll both capture this, so they are started last, when the fields they
    // read have their values. The destructor undoes both.
    mk::NotificationCenter::defaultCenter().addObserver(
        this, kConfigurationChangedNotification,
        [this](const mk::Notification&) { configurationTypeChanged(); });
    startScreenPoll();
}

MainService::~MainService()
{
    mk::NotificationCenter::defaultCenter().removeObserver(this);
    std::optional<mk::DispatchTimer> advanced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The tick handler locks the mutex too, so the timer is cancelled through a copy, outside
        // the lock.
        advanced = timer_;
    }
    if (advanced) advanced->cancel();
    if (pollTimer_) {
        pollTimer_->cancel();
        // A pass already under way finishes before the state goes.
        mk::DispatchSemaphore done(0);
        // The queue is serial, so this block runs only after a pass that had begun has returned.
        // The service must not be destroyed on that queue itself, where the wait would never end.
        pollQueue_.async([done] { done.signal(); });
        done.wait();
    }
}

void MainService::startScreenPoll()
{
    pollTimer_.emplace(pollQueue_);
    pollTimer_->setTimer(0, kScreenPollMs);
    pollTimer_->setEventHandler([this] { screenNumberCheck(); });
    // A dispatch timer starts out suspended; without this call no pass would run.
    pollTimer_->resume();
}

void MainService::screenNumberCheck()
{
    // Read and written here on the serial poll queue, so the flag needs no lock.
    if (!powerAssertionMade_) {
        // Never released: the display stays awake while the program runs.
        mk::PowerAssertion::create(mk::kPowerAssertionNoDisplaySleep, mk::kPowerAssertionLevelOn,
                                   "displayWindowStream");
        powerAssertionMade_ = true;
    }
    const size_t count = mk::Screen::count();
    ScreenCountBlock block;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (static_cast<int64_t>(count) == screenCount_) return;
        screenCount_ = static_cast<int64_t>(count);
        // A changed screen count puts the function back in the middle of its screen, even if it
        // had been moved since.
        placeFunctionLocked(DeviceManager::sharedInstance().deviceType() == 1 && count >= 2);
        block = screenCountChangedBlock_;
    }
    if (block) block(static_cast<int64_t>(count));
}

void MainService::placeFunctionLocked(bool secondScreen)
{
    // Expects the mutex held. The main screen starts at (0, 0), so half its size is its middle:
    // 1920 x 1080 gives (960, 540). A second screen has an origin of its own, which screenCenter
    // adds.
    if (secondScreen) {
        currentScreenIndex_ = 1;
        functionCenter_ = screenCenter(1);
    } else {
        currentScreenIndex_ = 0;
        functionCenter_ = mk::Point{screenWidth() * 0.5, screenHeight() * 0.5};
    }
}

// ---------------------------------------------------------------------------------------------------
// Device kind and the key-action list

void MainService::setDeviceType(uint64_t type)
{
    // Switches the kind, then loads, checks or rebuilds that kind's list. The lock is taken in
    // short pieces and is not held while the stored defaults are read or written.
    DeviceManager& dm = DeviceManager::sharedInstance();
    uint64_t old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        old = deviceType_;
        deviceType_ = type;
    }
    // Must come before the key is chosen: the helpers below ask DeviceManager for the kind, not
    // deviceType_.
    dm.setDeviceType(type);

    const char* key = ActionListKey(dm.deviceType());
    const mk::Value stored = UserDefaultsUtils::objectForKey(key);
    const size_t storedCount = stored.asArray() ? stored.asArray()->size() : 0;
    // Setting the same kind again is a no-op once a list is stored. Without one the rest runs all
    // the same, so that a built-in list gets written.
    if (old == type && storedCount >= 1) return;

    Rows rows = ConfigurationModel::rowsFromDictionaries(stored);
    // A flag that was never stored counts as 1, so the first presenter setup builds the list anew
    // whatever is stored; the flag is cleared further down.
    const bool initNew =
        IsPresenterKind(type) && UserDefaultsManager::intValueForKey(kShouldFunctionsInitNew, 1) != 0;
    std::optional<mk::Value::Array> rebuilt;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        placeFunctionLocked(type == 1 && mk::Screen::count() >= 2);
        actionChooseSource_.clear();
        // A list of at least five rows with known actions, each present once, is taken as it is. A
        // list that is too short, holds an unknown action or is due for renewal is replaced both
        // in memory and in the store.
        const bool passes = rows.size() >= 5 && storedCount >= 5 && isSourceLegalWithDataSource(rows);
        if (passes && !initNew && IsEachActionOnce(rows)) {
            actionChooseSource_ = std::move(rows);
        } else {
            actionChooseSource_ = sourceInit();
            // An order that repeats an action reads as the built-in one but stays stored until the
            // user changes the order.
            if (!passes || initNew) rebuilt = ConfigurationModel::dictionariesFromRows(actionChooseSource_);
        }
    }
    if (rebuilt) UserDefaultsUtils::setObject(mk::Value(std::move(*rebuilt)), key);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Whether a row is enabled depends on the device's configuration, so it is worked out
        // afresh for whichever list was chosen.
        refreshDataSourceLocked();
    }
    // The presenter list has had its one renewal; from now on a valid stored order is kept.
    if (IsPresenterKind(dm.deviceType())) UserDefaultsUtils::setObject(mk::Value(0), kShouldFunctionsInitNew);
    // The receiver's own kinds (1, 2) start from the default action; the kinds the link flags give (3, 4)
    // keep the current one.
    if (type == 1 || type == 2) {
        std::lock_guard<std::mutex> lock(mutex_);
        currentActionType_ = actionTypeDefaultLocked();
    }
}

uint64_t MainService::deviceType() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceType_;
}

std::vector<std::shared_ptr<ConfigurationModel>> MainService::sourceInit()
{
    // The built-in order is the action types in rising order, all switched on, so kActionMouse
    // stands first and is the default action until the user changes the order.
    Rows rows;
    for (uint64_t type = ConfigurationModel::kActionMouse; type <= ConfigurationModel::kActionPostil;
         ++type) {
        auto row = std::make_shared<ConfigurationModel>();
        row->setActionType(type);
        row->setStatus(true);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool MainService::isSourceLegalWithDataSource(const std::vector<std::shared_ptr<ConfigurationModel>>& rows)
{
    // Checks the upper bound alone. Null rows pass, and repeated actions are left to
    // IsEachActionOnce.
    return std::none_of(rows.begin(), rows.end(), [](const auto& row) {
        return row && row->actionType() > ConfigurationModel::kActionPostil;
    });
}

uint64_t MainService::actionTypeDefault() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return actionTypeDefaultLocked();
}

uint64_t MainService::actionTypeDefaultLocked() const
{
    // Expects the mutex held. A device that is no presenter starts from the mouse action. A
    // presenter starts from the first row switched on, in the user's order, or from the mouse
    // action when no row is. Only the status counts here; isActionEnable is consulted by
    // actionTypeNext.
    if (!IsPresenterKind(DeviceManager::sharedInstance().deviceType()))
        return ConfigurationModel::kActionMouse;
    for (const auto& row : actionChooseSource_) {
        if (row->status()) return row->actionType();
    }
    return ConfigurationModel::kActionMouse;
}

void MainService::refreshDataSourceForConfiguration()
{
    std::lock_guard<std::mutex> lock(mutex_);
    refreshDataSourceLocked();
}

void MainService::refreshDataSourceLocked()
{
    const bool high = DeviceManager::sharedInstance().isConfigurationHigh();
    for (const auto& row : actionChooseSource_) {
        // kActionPostil alone needs the high configuration; the other actions are enabled in
        // either one.
        row->setIsActionEnable(row->actionType() != ConfigurationModel::kActionPostil || high);
    }
}

void MainService::updateActionChooseSource()
{
    const mk::Value stored =
        UserDefaultsUtils::objectForKey(ActionListKey(DeviceManager::sharedInstance().deviceType()));
    Rows rows = ConfigurationModel::rowsFromDictionaries(stored);
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored rows are accepted only as a complete reordering of the actions. Otherwise the
    // built-in list serves in memory and the store is left as it was. The current action is not
    // touched in either case.
    if (IsEachActionOnce(rows)) {
        actionChooseSource_ = std::move(rows);
    } else {
        actionChooseSource_ = sourceInit();
        refreshDataSourceLocked();
    }
}

void MainService::actionSourceReset()
{
    // Puts the built-in order back and stores it, then moves to its default action. A change of
    // action resets the same fields as setActionType, but directly under one lock and without
    // telling the delegates.
    const char* key = ActionListKey(DeviceManager::sharedInstance().deviceType());
    mk::Value::Array dictionaries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        actionChooseSource_ = sourceInit();
        refreshDataSourceLocked();
        dictionaries = ConfigurationModel::dictionariesFromRows(actionChooseSource_);
        // The live value only: the stored fast action stays the user's.
        fastActionType_ = ConfigurationModel::kActionLaser;
        // Asked after the new list is in place, since a presenter's default is the first row of
        // that list that is switched on.
        const uint64_t d = actionTypeDefaultLocked();
        if (d != currentActionType_) {
            isAlertShow_ = false;
            isActionWindowShow_ = false;
            functionCenter_ = d != ConfigurationModel::kActionMouse ? screenCenter(currentScreenIndexLocked())
                                                                    : mk::Cursor::location();
            isActionFirstShow_ = true;
            actionViewStatus_ = 0;
        }
        isMouseRightActionHiden_ = false;
        currentActionType_ = d;
    }
    UserDefaultsUtils::setObject(mk::Value(std::move(dictionaries)), key);
}

void MainService::configurationTypeChanged()
{
    std::lock_guard<std::mutex> lock(mutex_);
    refreshDataSourceLocked();
    // Whatever action was in use gives way to the default, without a call to the delegates.
    currentActionType_ = actionTypeDefaultLocked();
}

std::vector<std::shared_ptr<ConfigurationModel>> MainService::actionChooseSource() const
{
    // Deep copies: the rows are shared pointers, and handing out the originals would let callers
    // read and change them outside the mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    Rows copies;
    for (const auto& row : actionChooseSource_) {
        auto copy = std::make_shared<ConfigurationModel>(*row);
        copies.push_back(std::move(copy));
    }
    return copies;
}

// ---------------------------------------------------------------------------------------------------
// Current and fast action

uint64_t MainService::currentActionType() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return currentActionType_;
}

// A bare write. The function centre, the view flags and the delegates are left alone, unlike in
// setActionType.
void MainService::setCurrentActionType(uint64_t type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    currentActionType_ = type;
}

void MainService::setActionType(uint64_t type)
{
    // Switches the action in three steps: reset the view state, tell the delegates, store the new
    // type. With the type already in use the reset is skipped but the delegates are still told,
    // and screenSizeChanged relies on that.
    uint64_t from;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (type != currentActionType_) {
            isAlertShow_ = false;
            isActionWindowShow_ = false;
            // The mouse action begins at the cursor, the others in the middle of the current
            // screen.
            functionCenter_ = type != ConfigurationModel::kActionMouse
                                  ? screenCenter(currentScreenIndexLocked())
                                  : mk::Cursor::location();
            isActionFirstShow_ = true;
            actionViewStatus_ = 0;
        }
        // Stands outside the test, so that choosing the same action again also brings back a
        // function the right button had put away.
        isMouseRightActionHiden_ = false;
        from = currentActionType_;
    }
    // Observers still read the old action while they are told.
    notifyActionChanged(from, type);
    std::lock_guard<std::mutex> lock(mutex_);
    currentActionType_ = type;
}

void MainService::notifyActionChanged(uint64_t from, uint64_t to)
{
    // The loop runs over a copy, so a delegate may add or remove delegates while it is told, and
    // the shared pointers keep each one alive until the end. The caller must not hold the mutex,
    // which cannot be locked twice.
    std::vector<std::shared_ptr<MainServiceDelegate>> delegates;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delegates = delegates_;
    }
    for (const auto& d : delegates) d->functionActionChangedFromActionType(from, to);
}

void MainService::actionTypeNext()
{
    uint64_t next;
    {
        // A unique_lock, because the branch below has to let go before the delegates are called.
        std::unique_lock<std::mutex> lock(mutex_);
        if (IsMouseKind(DeviceManager::sharedInstance().deviceType()) && isMouseRightActionHiden_) {
            // The right button put the function away: this press brings it back.
            isMouseRightActionHiden_ = false;
            const uint64_t current = currentActionType_;
            lock.unlock();
            notifyActionChanged(current, current);
            return;
        }
        // The cycle follows the list's order but skips rows that are disabled or switched off.
        // With A, B and C left and C in use, the next is A; an action that is not among them also
        // leads to A. A single row leads to itself, and the delegates are told again.
        std::vector<uint64_t> enabled;
        for (const auto& row : actionChooseSource_) {
            if (row->isActionEnable() && row->status()) enabled.push_back(row->actionType());
        }
        // Nothing to step through: the action stays and nobody is told.
        if (enabled.empty()) return;
        auto it = std::find(enabled.begin(), enabled.end(), currentActionType_);
        next = (it == enabled.end() || it + 1 == enabled.end()) ? enabled.front() : *(it + 1);
    }
    setActionType(next);
}

void MainService::fastAction() { setActionType(fastActionType()); }

const char* MainService::actionListKey(uint64_t deviceType)
{
    // Presenters and the other kinds keep separate stored lists, so a new order for one leaves the
    // other's alone.
    return IsPresenterKind(deviceType) ? kActionDefaultPresenterKey : kActionDefaultMouseKey;
}

uint64_t MainService::fastActionType() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fastActionType_;
}

void MainService::setFastActionType(uint64_t type)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fastActionType_ = type;
    }
    UserDefaultsUtils::setObject(mk::Value(type), kFastActionDefaultKey);
}

void MainService::screenSizeChanged() { setActionType(currentActionType()); }

void MainService::addDelegate(std::shared_ptr<MainServiceDelegate> delegate)
{
    if (!delegate) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A delegate is kept once however often it is added, so it hears of a change once and a single
    // removal is enough. The list owns it until then.
    if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) {
        delegates_.push_back(std::move(delegate));
    }
}

void MainService::removeDelegate(const std::shared_ptr<MainServiceDelegate>& delegate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(delegates_.begin(), delegates_.end(), delegate);
    if (it != delegates_.end()) delegates_.erase(it);
}

// ---------------------------------------------------------------------------------------------------
// Screens, the function centre and the cursor

double MainService::screenWidth() { return mk::Screen::frameOf(0).width(); }
double MainService::screenHeight() { return mk::Screen::frameOf(0).height(); }
double MainService::screenWidth1() { return mk::Screen::frameOf(1).width(); }
double MainService::screenHeight1() { return mk::Screen::frameOf(1).height(); }
bool MainService::isScreenExpand() { return mk::Screen::count() > 1; }

mk::Point MainService::screenCenter(int64_t index)
{
    // A negative index would become a huge one in the cast below.
    if (index < 0) return mk::Point{};
    const mk::Rect f = mk::Screen::frameOf(static_cast<size_t>(index));
    // The origin is added because screens share one coordinate space: a second screen from x =
    // 1920 with width 1280 has its middle at 1920 + 640 = 2560.
    return mk::Point{f.minX() + f.width() * 0.5, f.minY() + f.height() * 0.5};
}

int64_t MainService::currentScreenIndex() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return currentScreenIndexLocked();
}

int64_t MainService::currentScreenIndexLocked() const
{
    // Expects the mutex held. For mouse kinds the answer is the stored index, which cursor
    // movement keeps up to date. For the others it comes from the live screen count, so it need
    // not wait for the next poll.
    if (IsMouseKind(DeviceManager::sharedInstance().deviceType())) return currentScreenIndex_;
    // A presenter always shows on the second screen when there is one.
    return mk::Screen::count() > 1 ? 1 : 0;
}

void MainService::setCurrentScreenIndex(int64_t index)
{
    ScreenIndexBlock block;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Movement reports a screen for each point, so the block is called only when the index
        // really changes.
        if (index == currentScreenIndex_) return;
        currentScreenIndex_ = index;
        block = mousePostionChanged_;
    }
    if (block) block(index);
}

int64_t MainService::screenIndexWithPoint(mk::Point point)
{
    const auto screens = mk::Screen::screens();
    for (size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].frame().contains(point)) return static_cast<int64_t>(i);
    }
    // A point on no screen counts as being on the main one.
    return 0;
}

void MainService::screenIndexWithMouseMoved(mk::Point point)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // While the postil action works with the mouse, the function stays where it is although
        // the cursor moves on.
        if (!isPostilActionForMouse_) functionCenter_ = point;
    }
    const auto screens = mk::Screen::screens();
    for (size_t i = 0; i < screens.size(); ++i) {
        const mk::Rect f = screens[i].frame();
        // Only the horizontal range is compared, and it is half open, so a shared edge belongs to
        // the right-hand screen: with screens 0 to 1920 and 1920 to 3200, x = 1920 lies on screen
        // 1. A point beyond all ranges leaves the index unchanged.
        if (f.minX() <= point.x && point.x < f.maxX()) {
            setCurrentScreenIndex(static_cast<int64_t>(i));
            return;
        }
    }
}

mk::Point MainService::pointInScreen(mk::Point point, int64_t dx, int64_t dy)
{
    // Moves a point by (dx, dy) without letting it leave the screens. It finds the screen the
    // point is on, then treats each axis separately: a step past an edge stands if another screen
    // lies just beyond it, otherwise the point stops at that edge. The caller must not hold the
    // mutex, since the new screen index is stored on the way.
    const auto screens = mk::Screen::screens();
    const size_t n = screens.size();
    // The receiver's own presenter kind keeps the function on its screen.
    const bool multi = n >= 2 && DeviceManager::sharedInstance().deviceType() == 1;
    const double x = point.x;
    const double y = point.y;

    size_t s = n;
    for (size_t k = 0; k < n; ++k) {
        const mk::Rect r = screens[k].frame();
        bool inX;
        if (k == 0) {
            // An edge shared by neighbours belongs to one screen only. The right edge of the last
            // screen is included, so that a point resting on it is still found.
            inX = x >= 0 && (n > 1 ? x < r.maxX() : x <= r.maxX());
        } else {
            inX = x >= r.minX() && (k == n - 1 ? x <= r.maxX() : x < r.maxX());
        }
        if (inX && r.minY() <= y && y <= r.maxY()) {
            s = k;
            break;
        }
    }
    // A point on no screen is logged and answered with the origin, and the screen index is left
    // alone.
    if (s == n) {
        mk::SystemLog::log("point数据有误：%s", PointText(point).c_str());
        return mk::Point{};
    }
    const mk::Rect r = screens[s].frame();
    auto otherContains = [&](mk::Point p) {
        for (size_t k = 0; k < n; ++k) {
            if (k != s && screens[k].frame().contains(p)) return true;
        }
        return false;
    };

    // Take screens 0 to 1920 and 1920 to 3200, x = 1915 and dx = 10. For a mouse, 1925 passes the
    // edge, the probe at 1920 finds screen 1, and 1925 stands. For kind 1 multi is true, so the
    // point stops at 1919.9. The 0.1 keeps it inside the frame, where screenIndexWithPoint finds
    // the same screen again.
    double nx = x + static_cast<double>(dx);
    if (dx <= 0) {
        if (nx < r.minX()) {
            if (multi || !otherContains(mk::Point{r.minX() - 0.1, y})) nx = r.minX();
        }
    } else if (nx >= r.maxX()) {
        if (multi || !otherContains(mk::Point{r.maxX(), y})) nx = r.maxX() - 0.1;
    }

    // dy counts downward while y grows upward: y = 100 and dy = 30 give 70. The probes use the old
    // x, so the sideways step has no say in the vertical one.
    double ny = y - static_cast<double>(dy);
    if (dy < 0) {
        if (ny >= r.maxY()) {
            if (multi || !otherContains(mk::Point{x, r.maxY()})) ny = r.maxY() - 0.1;
        }
    } else if (ny < r.minY()) {
        if (multi || !otherContains(mk::Point{x, r.minY() - 0.1})) ny = r.minY() + 0.1;
    }

    const mk::Point moved{nx, ny};
    // When the point crossed to another screen this also calls the mousePostionChanged_ block.
    setCurrentScreenIndex(screenIndexWithPoint(moved));
    return moved;
}

void MainService::functionCenterMoveWithPointX(int64_t dx, int64_t dy)
{
    // Must run before the lock is taken, because pointInScreen locks the mutex on its way through
    // setCurrentScreenIndex.
    const mk::Point moved = pointInScreen(functionCenter(), dx, dy);
    std::lock_guard<std::mutex> lock(mutex_);
    functionCenter_ = moved;
}

void MainService::mouseMoveToPoint(mk::Point point, int64_t dx, int64_t dy)
{
    const mk::Point q = pointInScreen(point, dx, dy);
    // Cursor locations measure y up from the bottom of the main screen, posted events down from
    // its top. On a screen 1080 high, y = 1000 is posted as 80.
    mouseEventCreateWithMouseButton(0, mk::EventType::MouseMoved, mk::Point{q.x, screenHeight() - q.y});
}

void MainService::mouseMoveWithPointX(int64_t dx, int64_t dy)
{
    mouseMoveToPoint(mk::Cursor::location(), dx, dy);
}

void MainService::mouseMoveToPoint(mk::Point point)
{
    // Here the point is already in event coordinates, so it is posted without the flip of the
    // other overload.
    mouseEventCreateWithMouseButton(0, mk::EventType::MouseMoved, point);
}

// In cursor coordinates: the right edge, 5 above the bottom of the main screen. mouseHiden posts
// the same spot flipped, as height - 5.
mk::Point MainService::mousePointForHiden() const { return mk::Point{screenWidth(), 5.0}; }

void MainService::mouseHiden()
{
    const mk::Point parking = mousePointForHiden();
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const mk::Point c = mk::Cursor::location();
        // A cursor that is already parked must not be saved, or mouseReset would bring it back to
        // the parking place instead of where the user had left it.
        if (!(c == parking)) {
            mouseLocation_ = c;
            post = true;
        }
        isMouseHiden_ = true;
    }
    if (post) {
        mouseEventCreateWithMouseButton(0, mk::EventType::MouseMoved,
                                        mk::Point{screenWidth(), screenHeight() - 5.0});
    }
}

void MainService::mouseReset()
{
    std::optional<mk::Point> back;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only a hidden cursor is moved back, so a second call in a row posts nothing.
        if (isMouseHiden_) back = mouseLocation_;
        isMouseHiden_ = false;
    }
    if (back) {
        mouseEventCreateWithMouseButton(0, mk::EventType::MouseMoved,
                                        mk::Point{back->x, screenHeight() - back->y});
    }
}

void MainService::appActivate(bool /*flag*/) {}

int64_t MainService::screenCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return screenCount_;
}

mk::Point MainService::functionCenter() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return functionCenter_;
}

mk::Point MainService::mouseLocation() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mouseLocation_;
}

void MainService::setMouseLocation(mk::Point location)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mouseLocation_ = location;
}

bool MainService::isMouseHiden() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return isMouseHiden_;
}

void MainService::setMousePostionChanged(ScreenIndexBlock block)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mousePostionChanged_ = std::move(block);
}

void MainService::setScreenCountChangedBlock(ScreenCountBlock block)
{
    std::lock_guard<std::mutex> lock(mutex_);
    screenCountChangedBlock_ = std::move(block);
}

// ---------------------------------------------------------------------------------------------------
// Plain fields

#define MAIN_SERVICE_PROPERTY(Type, getter, setter, field) \
    Type MainService::getter() const                       \
    {                                                      \
        std::lock_guard<std::mutex> lock(mutex_);          \
        return field;                                      \
    }                                                      \
    void MainService::setter(Type value)                   \
    {                                                      \
        std::lock_guard<std::mutex> lock(mutex_);          \
        field = value;                                     \
    }

// Each getter and setter locks for its own access only. Reading a field and then writing it takes
// two locks, and another thread may come in between; code that needs both together has to hold the
// mutex itself.
MAIN_SERVICE_PROPERTY(bool, isMouseRightActionHiden, setIsMouseRightActionHiden, isMouseRightActionHiden_)
MAIN_SERVICE_PROPERTY(bool, isActionFirstShow, setIsActionFirstShow, isActionFirstShow_)
MAIN_SERVICE_PROPERTY(bool, isAlertShow, setIsAlertShow, isAlertShow_)
MAIN_SERVICE_PROPERTY(bool, isActionWindowShow, setIsActionWindowShow, isActionWindowShow_)
MAIN_SERVICE_PROPERTY(bool, isEmptyWindowHiden, setIsEmptyWindowHiden, isEmptyWindowHiden_)
MAIN_SERVICE_PROPERTY(bool, isPostilActionForMouse, setIsPostilActionForMouse, isPostilActionForMouse_)
MAIN_SERVICE_PROPERTY(bool, isAdvancedVideoSpeedSetting, setIsAdvancedVideoSpeedSetting,
                      isAdvancedVideoSpeedSetting_)
MAIN_SERVICE_PROPERTY(bool, isMouseWheelScrolling, setIsMouseWheelScrolling, isMouseWheelScrolling_)
MAIN_SERVICE_PROPERTY(uint64_t, actionViewStatus, setActionViewStatus, actionViewStatus_)
MAIN_SERVICE_PROPERTY(uint64_t, mouseType, setMouseType, mouseType_)
MAIN_SERVICE_PROPERTY(double, mouseWheelDuration, setMouseWheelDuration, mouseWheelDuration_)

#undef MAIN_SERVICE_PROPERTY

#define MAIN_SERVICE_GETTER(Type, getter, field)  \
    Type MainService::getter() const              \
    {                                             \
        std::lock_guard<std::mutex> lock(mutex_); \
        return field;                             \
    }

MAIN_SERVICE_GETTER(bool, isTimerResume, isTimerResume_)
MAIN_SERVICE_GETTER(bool, isQuickTimePlayerStart, isQuickTimePlayerStart_)
MAIN_SERVICE_GETTER(uint64_t, videoSpeed, videoSpeed_)
MAIN_SERVICE_GETTER(uint64_t, videoStatus, videoStatus_)
MAIN_SERVICE_GETTER(uint64_t, clickTimeInterval, clickTimeInterval_)
MAIN_SERVICE_GETTER(mk::Point, mouseDirectionPoint, mouseDirectionPoint_)
MAIN_SERVICE_GETTER(std::shared_ptr<FunSetAdvancedModel>, advancedSelectedModel, advancedSelectedModel_)
MAIN_SERVICE_GETTER(std::string, functionMouseHud, functionMouseHud_)
MAIN_SERVICE_GETTER(std::string, functionSearchlightHud, functionSearchlightHud_)
MAIN_SERVICE_GETTER(std::string, functionLaserHud, functionLaserHud_)
MAIN_SERVICE_GETTER(std::string, functionMagnifyHud, functionMagnifyHud_)
MAIN_SERVICE_GETTER(std::string, functionPostilHud, functionPostilHud_)
MAIN_SERVICE_GETTER(std::shared_ptr<SimpleIPC>, sendIPC, sendIPC_)
MAIN_SERVICE_GETTER(int, mirroringPort, mirroringPort_)

#undef MAIN_SERVICE_GETTER

void MainService::setSendIPC(std::shared_ptr<SimpleIPC> ipc)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sendIPC_ = std::move(ipc);
}

// Counts only for a connection not yet made: mvekmiraScreen hands the port to SimpleIPC when it
// creates one and keeps that object afterwards.
void MainService::setMirroringPort(int port)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mirroringPort_ = port;
}

// ---------------------------------------------------------------------------------------------------
// Synthetic input

void MainService::postKeyboardEventWithKeyCode(uint16_t keyCode, bool keyDown, uint64_t flags)
{
    mk::EventPost::postKeyboard(keyCode, keyDown, flags);
}

void MainService::postKeyboardEventWithKeyCode(uint16_t keyCode, bool keyDown)
{
    mk::EventPost::postKeyboard(keyCode, keyDown);
}

void MainService::mouseEventCreateWithMouseButton(uint32_t button, mk::EventType type, mk::Point point)
{
    mk::EventPost::postMouse(type, button, point);
}

void MainService::mouseScrollEventScrollingDeltaX(int32_t dx, int32_t dy)
{
    // The vertical amount goes first, because the first wheel of a scroll event is the vertical
    // one and the second the horizontal.
    mk::EventPost::postScroll(mk::ScrollUnit::Pixel, 2, dy, dx);
}

// Shift-Command-4 is the system's own shortcut for capturing a part of the screen, so the system
// does the capturing.
void MainService::screenshot() { PostKeyPress(kKeyCode4, kFlagsShiftCommand, kFlagsShiftCommand); }

bool MainService::isPPTSoftwareFullScreen(const std::function<void(uint64_t)>& completion)
{
    // Judges from the windows on screen whether a slide show fills a display. The loop stops at
    // the first window that does, so the flags name just the programs met up to there. The
    // completion runs on the calling thread before the method returns.
    const auto windows = mk::WindowList::onScreenWindows();
    const auto screens = mk::Screen::screens();
    uint64_t flags = 0;
    int64_t wpsHeight = 0;
    bool full = false;
    for (const mk::WindowInfo& w : windows) {
        const std::string& owner = w.ownerName;
        const auto X = static_cast<int64_t>(w.bounds.minX());
        const auto Y = static_cast<int64_t>(w.bounds.minY());
        const auto W = static_cast<int64_t>(w.bounds.width());
        const auto H = static_cast<int64_t>(w.bounds.height());
        if (Contains(owner, "WPS Office")) {
            // WPS shows its slide show in stacked windows: their heights add up to the screen's.
            wpsHeight += H;
            flags |= kSoftwareWps;
            for (const mk::Screen& screen : screens) {
                const mk::Rect f = screen.frame();
                // The heights of the WPS windows met so far are summed, while the width is that of
                // the current one. On a 1920 x 1080 screen a window of 1920 x 80 is not enough,
                // but a following one of 1920 x 1000 brings the sum to 1080 and counts as full.
                if (f.width() == static_cast<double>(W) && f.height() <= static_cast<double>(wpsHeight)) {
                    full = true;
                    break;
                }
            }
            if (full) break;
            continue;
        }
        // An owner name with "Service" in it is passed over, so a window of such a process is not
        // taken for the presentation program's.
        if (Contains(owner, "Keynote") && !Contains(owner, "Service")) {
            flags |= kSoftwareKeynote;
        } else if (Contains(owner, "PowerPoint") && !Contains(owner, "Service")) {
            flags |= kSoftwarePowerPoint;
        } else {
            continue;
        }
        // One point in from the left edge, so that the probe lies within the window and not on a
        // border between screens.
        const int64_t k = screenIndexWithPoint(mk::Point{static_cast<double>(X + 1), static_cast<double>(Y)});
        const mk::Rect f = mk::Screen::frameOf(static_cast<size_t>(k));
        if (k == 0) {
            // On the main screen position and size must both match the frame exactly.
            if (mk::Rect(static_cast<double>(X), static_cast<double>(Y), static_cast<double>(W),
                         static_cast<double>(H)) == f) {
                full = true;
                break;
            }
        } else {
            // k is at least 1 here, so there is a screen before it. The screens are taken to stand
            // in a row: after a main screen 1920 wide, a full window on the next one starts at X =
            // 1920. Its Y is not compared.
            const mk::Rect before = mk::Screen::frameOf(static_cast<size_t>(k - 1));
            const double edge = before.minX() + before.width();
            if (static_cast<double>(X) == edge && static_cast<double>(W) == f.width() &&
                static_cast<double>(H) == f.height()) {
                full = true;
                break;
            }
        }
    }
    if (completion) completion(flags);
    return full;
}

void MainService::pptFullScreenAction()
{
    uint64_t software = 0;
    // The lambda may write to a local by reference because it is called before
    // isPPTSoftwareFullScreen returns. The block queued below runs later and so captures copies.
    const bool full = isPPTSoftwareFullScreen([&software](uint64_t flags) { software = flags; });
    WriteLog(KMB_LOG_INFO, "***** 是否全屏:%d software:%lu", full ? 1 : 0,
             static_cast<unsigned long>(software));
    mk::DispatchQueue::main().async([full, software] {
        if (full) {
            PostKeyPress(kKeyCodeEscape, kFlagsNone, kFlagsNone);
        } else if (software & kSoftwareKeynote) {
            // Option-Command-P plays in Keynote, and that branch wins when PowerPoint is on screen
            // as well. Command-Return serves the rest, including the case where no known program
            // was seen.
            PostKeyPress(kKeyCodeP, kFlagsOptionCommand, kFlagsNone);
        } else {
            PostKeyPress(kKeyCodeReturn, kFlagsCommand, kFlagsNone);
        }
    });
}

// A resume of true runs the selected function and false stops the repeating ones. Volume,
// scrolling and video speed go on from the shared timer until that stop. The others act only when
// once is true, so a caller that repeats the call while the key is held triggers them a single
// time.
void MainService::functionDownLongPressOnceTime(bool once, bool resume,
                                                std::shared_ptr<FunSetAdvancedModel> row,
                                                AdvancedCompletion completion)
{
    if (!DeviceManager::sharedInstance().isConfigurationHigh()) {
        // Without the advanced functions the key only takes a blank screen away.
        if (once && completion && !isEmptyWindowHiden()) {
            mk::DispatchQueue::main().async([completion] { completion(kAdvancedBlankScreen); });
        }
        return;
    }
    if (!resume) {
        std::optional<mk::DispatchTimer> running;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Dispatch timers count their suspends, and each needs a resume of its own. The flag
            // mirrors the timer's state, so a stop that finds it already suspended does nothing.
            if (isTimerResume_ && timer_) running = timer_;
            isTimerResume_ = false;
        }
        if (running) running->suspend();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored even when null: the tick handler then finds no row and does nothing.
        advancedSelectedModel_ = row;
    }
    if (!row) return;
    const uint64_t type = row->advancedType();
    switch (type) {
        case kAdvancedBlankScreen:
        case kAdvancedSlideShow:
        case kAdvancedLaserColor:
        case kAdvancedPostilColor:
        case kAdvancedCustomKeys:
        case kAdvancedMaximise:
            // These types are carried out by whoever passed the completion; here they are only
            // handed over, on the main queue. Without a completion the press has no effect.
            if (once && completion) mk::DispatchQueue::main().async([completion, type] { completion(type); });
            break;
        case kAdvancedVideoSpeed:
        case kAdvancedVolume:
        case kAdvancedScroll: {
            if (type == kAdvancedVideoSpeed) {
                // Looked up once per call and before the lock, since it walks the window list. The
                // ticks read the remembered answer instead of walking the list ten times a second.
                const bool quickTime = isQuickTimePlayer();
                std::lock_guard<std::mutex> lock(mutex_);
                isQuickTimePlayerStart_ = quickTime;
            }
            // timer() locks the mutex itself, so it has to come before the locked block.
            mk::DispatchTimer ticks = timer();
            bool start = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Only the call that turns the flag on resumes the timer. The call may repeat
                // while the key is held, and resuming a running dispatch timer is an error.
                start = !isTimerResume_;
                isTimerResume_ = true;
            }
            if (start) ticks.resume();
            break;
        }
        case kAdvancedDesktop:
            if (once) {
                mk::DispatchQueue::main().async([] {
                    // F11 is the system's standard key for showing the desktop.
                    postKeyboardEventWithKeyCode(kKeyCodeF11, true);
                    postKeyboardEventWithKeyCode(kKeyCodeF11, false);
                });
            }
            break;
        case kAdvancedWebPage:
            if (once) openWebPage(row->subStr());
            break;
        case kAdvancedSound:
            if (once) soundOnOrOff();
            break;
        case kAdvancedVideoPlay:
            if (once) videoPlayOrPause();
            break;
        default:
            break;
    }
}

void MainService::advanceFunctionForMouseWithAdvancedModel(std::shared_ptr<FunSetAdvancedModel> row,
                                                           bool increase, AdvancedCompletion completion)
{
    // The stepwise counterpart for devices that are no presenters: one call makes one step in the
    // direction of increase, without the timer. Volume moves by 4 percent, video speed sends one
    // key press, the two colours go to the completion, and other types are ignored.
    if (IsPresenterKind(DeviceManager::sharedInstance().deviceType()) || !row) return;
    const uint64_t type = row->advancedType();
    switch (type) {
        case kAdvancedVideoSpeed: {
            const bool quickTime = isQuickTimePlayer();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                isQuickTimePlayerStart_ = quickTime;
            }
            videoSpeed(2, increase ? 1 : 2);
            break;
        }
        case kAdvancedVolume:
            systemVolumeIncrease(increase ? 4.0f : -4.0f);
            break;
        case kAdvancedLaserColor:
        case kAdvancedPostilColor:
            if (completion) mk::DispatchQueue::main().async([completion, type] { completion(type); });
            break;
        default:
            break;
    }
}

mk::DispatchTimer MainService::timer()
{
    // Makes the timer on first use and hands out the same one afterwards, still suspended until a
    // caller resumes it. The handler looks up the selected row on each tick, so a new selection
    // takes effect without a new timer.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!timer_) {
        timer_.emplace(mk::DispatchQueue::main());
        timer_->setTimer(0, kAdvancedTickMs);
        timer_->setEventHandler([this] {
            const auto row = advancedSelectedModel();
            if (!row) return;
            switch (row->advancedType()) {
                case kAdvancedVideoSpeed:
                    videoSpeedChanged();
                    break;
                case kAdvancedVolume:
                    soundAdditions();
                    break;
                case kAdvancedScroll:
                    mouseScroll();
                    break;
                default:
                    break;
            }
        });
    }
    return *timer_;
}

void MainService::soundOnOrOff() { mk::AudioOutput::setMuted(!mk::AudioOutput::isMuted()); }

void MainService::systemVolumeIncrease(float step)
{
    const float volume = mk::AudioOutput::volume();
    const double whole = std::floor(static_cast<double>(volume) * 100.0);
    // Counts in whole percent and stays between 0 and 1: from 0.50 a step of 4 gives 0.54, and
    // from 0.98 it gives 1.0 instead of 1.02.
    const double next = std::clamp((whole + static_cast<double>(step)) / 100.0, 0.0, 1.0);
    mk::AudioOutput::setVolume(static_cast<float>(next));
    // Rounded: 0.29 is 28.99... in binary, and the HUD must show the percent just set.
    const auto percent = static_cast<int32_t>(std::lround(next * 100.0));
    std::vector<std::shared_ptr<MainServiceDelegate>> delegates;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delegates = delegates_;
    }
    for (const auto& d : delegates) d->systemVolumeChangedWithCurrentVolume(percent);
}

void MainService::videoPlayOrPause()
{
    mk::DispatchQueue::main().async([] { PostKeyPress(kKeyCodeSpace, kFlagsNone, kFlagsNone); });
}

void MainService::videoResume()
{
    // Space toggles between play and pause, so two presses end in the play state the player had
    // before.
    mk::DispatchQueue::main().async([] {
        PostKeyPress(kKeyCodeSpace, kFlagsNone, kFlagsNone);
        PostKeyPress(kKeyCodeSpace, kFlagsNone, kFlagsNone);
    });
}

void MainService::videoSpeed(uint64_t speed, uint64_t status)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        videoSpeed_ = speed;
        videoStatus_ = status;
    }
    // The status alone picks the keys: 1 sends Command-Right, 2 Command-Left, and other values go
    // through videoResume. The speed is only remembered for its getter.
    if (status == 1) {
        mk::DispatchQueue::main().async([] { PostKeyPress(kKeyCodeRightArrow, kFlagsCommand, kFlagsNone); });
    } else if (status == 2) {
        mk::DispatchQueue::main().async([] { PostKeyPress(kKeyCodeLeftArrow, kFlagsCommand, kFlagsNone); });
    } else {
        videoResume();
    }
}

bool MainService::isQuickTimePlayer()
{
    // Goes by windows, not processes: a player that is running without a window on screen is not
    // found.
    const auto windows = mk::WindowList::onScreenWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const mk::WindowInfo& w) { return Contains(w.ownerName, "QuickTime Player"); });
}

std::optional<std::string> MainService::webPageAddress(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    std::string address;
    if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://")) {
        address = text;
    } else if (HasScheme(text)) {
        // Only web pages: a configured text must not start another kind of handler.
        return std::nullopt;
    } else {
        address = "http://" + text;
    }
    // Checked last, on the completed address, because putting a scheme in front does not make
    // every text a valid one.
    if (!mk::Workspace::isAddress(address)) return std::nullopt;
    return address;
}

bool MainService::openWebPage(const std::string& text)
{
    // An empty text is turned down without a log line; only a text that was given and refused is
    // logged.
    if (text.empty()) return false;
    const std::optional<std::string> address = webPageAddress(text);
    if (!address) {
        mk::SystemLog::log("web page refused, not an http or https address: %s", text.c_str());
        return false;
    }
    return mk::Workspace::shared().openURL(*address);
}

int MainService::mouseMoveDirectionWithPoint(mk::Point point)
{
    // Compares the height with that of the previous call: 0 is still, 1 and 2 are up, 3 and 4
    // down, the higher of each pair for more than 100 points. From y = 300 to 420 the answer is 2,
    // and from 300 to 297 it is 0, because less than 5 counts as rest. The point (0, 0) stands for
    // no earlier call and also gives 0.
    std::lock_guard<std::mutex> lock(mutex_);
    int direction = 0;
    if (!(mouseDirectionPoint_ == mk::Point{})) {
        const double d = point.y - mouseDirectionPoint_.y;
        if (std::fabs(d) < 5) {
            direction = 0;
        } else if (d > 0) {
            direction = d > 100 ? 2 : 1;
        } else {
            direction = std::fabs(d) > 100 ? 4 : 3;
        }
    }
    // Stored even after a tiny movement, so this may be asked only once per tick: a second call
    // would measure from the new point and answer 0.
    mouseDirectionPoint_ = point;
    return direction;
}

int MainService::mousePositionWithMousePoint(mk::Point point)
{
    // y grows upward, so the lowest third is 2 and the top one 0. On a screen 900 high, y = 250
    // gives 2, 450 gives 1 and 700 gives 0.
    const double h = screenHeight();
    if (point.y < h / 3) return 2;
    if (point.y < 2 * h / 3) return 1;
    return 0;
}

int MainService::mousePositionInScreenWithPoint(mk::Point point)
{
    // Five bands numbered from the top: on a screen 1000 high each is 200, so y = 850 gives 0 and
    // y = 500 gives 2. The final return covers the top band and a y that is in none of the four
    // tested.
    const double f = screenHeight() / 5;
    const double y = point.y;
    if (y >= 0 && y < f) return 4;
    if (y >= f && y < 2 * f) return 3;
    if (y >= 2 * f && y < 3 * f) return 2;
    if (y >= 3 * f && y < 4 * f) return 1;
    return 0;
}

int MainService::valueComparisonResultWithMousePoint(mk::Point point)
{
    const int third = mousePositionWithMousePoint(point);
    const int direction = mouseMoveDirectionWithPoint(point);
    // Movement comes before position: only a resting cursor is judged by its third. On a screen
    // 900 high, resting at y = 800 gives step 0, which adds 2 percent of volume per tick, about 20
    // a second. Resting in the middle third gives 2, which changes nothing, and a fast move down
    // gives 4.
    switch (direction) {
        case 0:
            return third == 0 ? 0 : third == 1 ? 2 : 3;
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return 3;
        default:
            return 4;
    }
}

void MainService::soundAdditions()
{
    const int step = valueComparisonResultWithMousePoint(mk::Cursor::location());
    systemVolumeIncrease(kVolumeSteps[step]);
}

void MainService::mouseScroll()
{
    const int step = valueComparisonResultWithMousePoint(mk::Cursor::location());
    mouseScrollEventScrollingDeltaX(0, kScrollAmounts[step]);
}

void MainService::videoSpeedChanged()
{
    const mk::Point p = mk::Cursor::location();
    const int fifth = mousePositionInScreenWithPoint(p);
    const int direction = mouseMoveDirectionWithPoint(p);
    uint64_t speed;
    uint64_t status;
    // The two upper fifths go forward, the two lower ones back, and the middle one returns to
    // normal play. The outermost fifths carry speed 2. Movement towards the middle is taken as the
    // way back and sends nothing, hence the early returns for down in the upper part and up in the
    // lower.
    if (fifth <= 1) {
        status = 1;
        speed = fifth == 0 ? 2 : 1;
        if (direction == 3 || direction == 4) return;
    } else if (fifth == 2) {
        status = 0;
        speed = 0;
    } else {
        status = 2;
        speed = fifth == 3 ? 1 : 2;
        if (direction == 1 || direction == 2) return;
    }
    bool throttled;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        throttled = !isQuickTimePlayerStart_;
        if (throttled) {
            // Without QuickTime Player the keys go out at most once per 500 ms.
            if (status == 1 && direction == 1) return;
            // With a tick every 100 ms, about one in five sends a key. The time is written only
            // when a key goes out, so the wait runs from the last key, not from the last tick.
            const int64_t now = KMBWallMs();
            if (now - static_cast<int64_t>(clickTimeInterval_) < static_cast<int64_t>(kVideoSpeedThrottleMs))
                return;
            clickTimeInterval_ = static_cast<uint64_t>(now);
        }
    }
    // Called with the mutex free, because videoSpeed locks it to store both values.
    videoSpeed(speed, status);
}

// ---------------------------------------------------------------------------------------------------
// The mirroring program

void MainService::mvekmiraScreen()
{
    std::shared_ptr<SimpleIPC> ipc;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Made on first use and kept for later commands. The local copy keeps the object alive
        // during the send, even if setSendIPC replaces it meanwhile.
        if (!sendIPC_) sendIPC_ = std::make_shared<SimpleIPC>(mirroringPort_);
        ipc = sendIPC_;
    }
    // Blocks for the connect and the write: outside the lock.
    ipc->sendCmd(kMirroringCommand, {});
}

std::vector<std::string> MainService::lumavexionAppPath() const
{
    // These are candidates only; whether a program lies there is not checked here. Both spellings
    // are listed because a Mac's volume can be case-sensitive.
    std::vector<std::string> paths = {"/Applications/Lumavexion.app", "/Applications/lumaVexion.app"};
    const auto parts = PathComponents(mk::Bundle::main().bundlePath());
    // For "/Users/me/Apps/X.app" the parts are "/", "Users", "me", "Apps" and "X.app", so parts 1
    // and 2 give "/Users/me". With fewer than three parts there is no such folder, and the two
    // fixed paths are the whole answer.
    if (parts.size() >= 3) {
        // The user's folder, as the first two components give it for a bundle inside a Mac's
        // "/Users/<name>". A home folder that holds the bundle is taken whole: it may lie deeper.
        std::string home = "/" + parts[1] + "/" + parts[2];
        // Compared part by part, so a home "/Users/me" does not match a bundle under "/Users/me2".
        // The size test keeps std::equal from reading past the end of parts.
        const auto homeParts = PathComponents(mk::LibraryFolder::homeDirectory());
        if (homeParts.size() >= 2 && homeParts.size() < parts.size() &&
            std::equal(homeParts.begin(), homeParts.end(), parts.begin())) {
            home.clear();
            // Starts at 1, since part 0 is the leading "/" itself.
            for (size_t i = 1; i < homeParts.size(); ++i) home += "/" + homeParts[i];
        }
        for (const char* folder : {"/Desktop", "/Downloads"}) {
            paths.push_back(home + folder + "/Lumavexion.app");
            paths.push_back(home + folder + "/lumaVexion.app");
        }
    }
    return paths;
}

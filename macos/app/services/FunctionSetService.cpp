#include "macos/app/services/FunctionSetService.h"

#include <algorithm>
#include <cmath>

#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/DeviceManager.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/services/UserDefaultsManager.h"
#include "macos/app/services/UserDefaultsUtils.h"
#include "macos/device/KMBOperationsManager.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/KeyboardLayout.h"
#include "macos/platform/NotificationCenter.h"
#include "macos/platform/Screen.h"
#include "macos/platform/SystemLog.h"

namespace {

const uint64_t kPresenterAdvancedTypes[] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
const uint64_t kMouseAdvancedTypes[] = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13};
constexpr uint64_t kAdvancedWebpage = 10;
constexpr uint64_t kAdvancedCustomKeys = 11;
constexpr uint16_t kKeyDelete = 51;
constexpr int64_t kFlagCountHeld = 11;

const char* LaserColorKey(uint64_t type)
{
    switch (type) {
        case 0:
            return TextKey("fun_set_color_red");
        case 1:
            return TextKey("fun_set_color_green");
        case 2:
            return TextKey("fun_set_color_blue");
        default:
            return nullptr;
    }
}

const char* PostilColorKey(uint64_t type)
{
    return type == 3 ? TextKey("fun_set_color_colors") : LaserColorKey(type);
}

constexpr uint64_t kLaserColors = 3;
constexpr uint64_t kPostilColors = 4;

// The text of the key; empty without a key.
std::string LocalizedOrEmpty(const char* key)
{
    return key ? LanguageManager::localizedStringWithKey(key) : std::string();
}

// The next or previous of count colours, round the end; only the live choice moves, nothing is saved.
uint64_t StepColor(std::atomic<uint64_t>& color, uint64_t count, bool increase)
{
    const uint64_t now = color.load();
    const uint64_t next = increase ? (now + 1) % count : (now == 0 ? count - 1 : now - 1);
    color.store(next);
    return next;
}

// Keeps the live value and saves it under key.
template <class T, class V>
void StoreAndSave(std::atomic<T>& field, V value, const char* key)
{
    field.store(value);
    UserDefaultsUtils::setObject(value, key);
}

mk::Value KeysValue(const std::vector<uint16_t>& keys)
{
    mk::Value::Array array;
    for (uint16_t k : keys) array.emplace_back(static_cast<unsigned>(k));
    return mk::Value(std::move(array));
}

// A stored combination that is not an array means none.
std::vector<uint16_t> StoredKeys(const char* key)
{
    std::vector<uint16_t> keys;
    const mk::Value stored = UserDefaultsUtils::objectForKey(key);
    if (const mk::Value::Array* array = stored.asArray()) {
        for (const mk::Value& v : *array) keys.push_back(static_cast<uint16_t>(v.unsignedValue()));
    }
    return keys;
}

// A stored number outside what its setting can be (NaN, infinity, a hand-edited value) takes the
// default: the windows and previews draw with it.
double StoredNumber(const char* key, double fallback, double lowest, double highest)
{
    const double v = UserDefaultsManager::floatValueForKey(key, fallback);
    return std::isfinite(v) && v >= lowest && v <= highest ? v : fallback;
}

}  // namespace

FunctionSetService::FunctionSetService() : timer_(mk::DispatchQueue::main())
{
    buildMenu();
    // The capture and the clearing touch the same list, so both stay on the main queue.
    timer_.setTimer(0, 500);
    timer_.setEventHandler([this] { flagsSourceClear(); });
    timer_.resume();

    setS_cornerRadioPercent(StoredNumber(kSearchlightRadioPercent, 1.0, 0.0, 1.0));
    setS_heightPercent(StoredNumber(kSearchlightHeightPercent, 0.65, 0.2, 1.0));
    setS_alpha(StoredNumber(kSearchlightAlpha, 0.75, 0.0, 1.0));
    setS_isCenterShow(UserDefaultsManager::intValueForKey(kSearchlightCenterState, 0) != 0);
    setS_holdState(UserDefaultsManager::intValueForKey(kSearchlightHoldState, 0) != 0);
    setL_colorType(static_cast<uint64_t>(UserDefaultsManager::intValueForKey(kLaserColor, 0)));
    setL_holdState(UserDefaultsManager::intValueForKey(kLaserHoldState, 0) != 0);
    setM_cornerRadioPercent(StoredNumber(kMagnifyRadioPercent, 1.0, 0.0, 1.0));
    setM_heightPercent(StoredNumber(kMagnifyHeightPercent, 0.65, 0.2, 1.0));
    setM_scaleType(static_cast<uint64_t>(UserDefaultsManager::intValueForKey(kMagnifyScaleType, 1)));
    setM_alpha(StoredNumber(kMagnifyAlpha, 0.75, 0.0, 1.0));
    setM_isCenterShow(UserDefaultsManager::intValueForKey(kMagnifyCenterState, 0) != 0);
    setM_holdState(UserDefaultsManager::intValueForKey(kMagnifyHoldState, 0) != 0);
    setP_lineWidth(StoredNumber(kPostilLineWidth, 6.0, 4.0, 10.0));
    setP_colorType(static_cast<uint64_t>(UserDefaultsManager::intValueForKey(kPostilLineColorType, 3)));
    p_mouseSpeed_.store(UserDefaultsManager::intValueForKey(kPostilMouseSpeed, 50));

    setWebpageForPresenter(
        UserDefaultsManager::objectForKey(kAdvancedWebpageForPresenterKey, "").stringValue());
    setWebpageForMouse(UserDefaultsManager::objectForKey(kAdvancedWebpageForMouseKey, "").stringValue());
    {
        std::vector<uint16_t> presenterKeys = StoredKeys(kAdvancedCustomFunctionForPresenterKey);
        std::vector<uint16_t> mouseKeys = StoredKeys(kAdvancedCustomFunctionForMouseKey);
        std::lock_guard lock(mutex_);
        customFunctionKeysForPresenter_ = std::move(presenterKeys);
        customFunctionKeysForMouse_ = std::move(mouseKeys);
    }
    AdvancedList presenter = buildAdvancedList(1);
    AdvancedList mouse = buildAdvancedList(2);
    {
        std::lock_guard lock(mutex_);
        advancedDataSourceForPresenter_ = std::move(presenter);
        advancedDataSourceForMouse_ = std::move(mouse);
    }
    setSelectedAdvancedTypeForPresenter(
        static_cast<uint64_t>(UserDefaultsManager::intValueForKey(kAdvancedTypeSelectedForPresenter, 0)));
    setSelectedAdvancedTypeForMouse(
        static_cast<uint64_t>(UserDefaultsManager::intValueForKey(kAdvancedTypeSelectedForMouse, 1)));

    // Read only: nothing is written back or sent to the device here.
    mouseSpeed_.store(std::clamp<int64_t>(UserDefaultsManager::intValueForKey(kSettingMouseSpeed, 80),
                                          kMouseSpeedMin, kMouseSpeedMax));
    shockproofnessType_.store(
        static_cast<uint64_t>(UserDefaultsManager::intValueForKey(kSettingShockproofnessType, 70)));
    timerType_.store(static_cast<uint64_t>(UserDefaultsManager::intValueForKey(kTimerType, 0)));
    const double shake = UserDefaultsManager::doubleValueForKey(kTimerShakeTime, 1000.0);
    shakeTime_.store(std::isfinite(shake) && shake >= 200.0 && shake <= 2000.0 ? shake : 1000.0);
    updateAutoStatus_.store(UserDefaultsManager::intValueForKey(kAboutUpdateAutoStatus, 1) != 0);

    mk::NotificationCenter::defaultCenter().addObserver(
        this, kConfigurationChangedNotification,
        [this](const mk::Notification&) { configurationTypeChanged(); });
}

FunctionSetService::~FunctionSetService()
{
    mk::NotificationCenter::defaultCenter().removeObserver(this);
    timer_.cancel();
}

void FunctionSetService::addDelegate(FunctionServiceDelegate* delegate)
{
    std::lock_guard lock(mutex_);
    if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end())
        delegates_.push_back(delegate);
}

void FunctionSetService::removeDelegate(FunctionServiceDelegate* delegate)
{
    std::lock_guard lock(mutex_);
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), delegate), delegates_.end());
}

template <class F>
void FunctionSetService::notify(F call)
{
    std::vector<FunctionServiceDelegate*> delegates;
    {
        std::lock_guard lock(mutex_);
        delegates = delegates_;
    }
    for (FunctionServiceDelegate* d : delegates) call(d);
}

// --- Spotlight ---

void FunctionSetService::setS_cornerRadioPercent(double value)
{
    StoreAndSave(s_cornerRadioPercent_, value, kSearchlightRadioPercent);
}

void FunctionSetService::setS_heightPercent(double value)
{
    StoreAndSave(s_heightPercent_, value, kSearchlightHeightPercent);
}

void FunctionSetService::setS_alpha(double value) { StoreAndSave(s_alpha_, value, kSearchlightAlpha); }

void FunctionSetService::setS_isCenterShow(bool value)
{
    StoreAndSave(s_isCenterShow_, value, kSearchlightCenterState);
    notify([](FunctionServiceDelegate* d) { d->functionCircleStatusChanged(); });
}

void FunctionSetService::setS_holdState(bool value)
{
    StoreAndSave(s_holdState_, value, kSearchlightHoldState);
}

// --- Laser ---

void FunctionSetService::setL_colorType(uint64_t value) { StoreAndSave(l_colorType_, value, kLaserColor); }

void FunctionSetService::setL_holdState(bool value) { StoreAndSave(l_holdState_, value, kLaserHoldState); }

std::string FunctionSetService::laserColorString() const
{
    return LocalizedOrEmpty(LaserColorKey(l_colorType()));
}

uint64_t FunctionSetService::laserColorIncrease() { return StepColor(l_colorType_, kLaserColors, true); }

uint64_t FunctionSetService::laserColorDecrease() { return StepColor(l_colorType_, kLaserColors, false); }

// --- Magnifier ---

void FunctionSetService::setM_cornerRadioPercent(double value)
{
    StoreAndSave(m_cornerRadioPercent_, value, kMagnifyRadioPercent);
}

void FunctionSetService::setM_heightPercent(double value)
{
    StoreAndSave(m_heightPercent_, value, kMagnifyHeightPercent);
}

void FunctionSetService::setM_scaleType(uint64_t value)
{
    m_scaleType_.store(value);
    static const double kScales[] = {1.5, 2.0, 3.0};
    if (value < 3) m_scale_.store(kScales[value]);
    UserDefaultsUtils::setObject(value, kMagnifyScaleType);
}

void FunctionSetService::setM_alpha(double value) { StoreAndSave(m_alpha_, value, kMagnifyAlpha); }

void FunctionSetService::setM_isCenterShow(bool value)
{
    StoreAndSave(m_isCenterShow_, value, kMagnifyCenterState);
    notify([](FunctionServiceDelegate* d) { d->functionCircleStatusChanged(); });
}

void FunctionSetService::setM_holdState(bool value) { StoreAndSave(m_holdState_, value, kMagnifyHoldState); }

// --- Annotation ---

void FunctionSetService::setP_lineWidth(double value)
{
    p_lineWidth_.store(std::floor(value));
    UserDefaultsUtils::setObject(value, kPostilLineWidth);
}

void FunctionSetService::setP_colorType(uint64_t value)
{
    StoreAndSave(p_colorType_, value, kPostilLineColorType);
}

std::string FunctionSetService::postilColorString() const
{
    return LocalizedOrEmpty(PostilColorKey(p_colorType()));
}

uint64_t FunctionSetService::postilColorIncrease() { return StepColor(p_colorType_, kPostilColors, true); }

uint64_t FunctionSetService::postilColorDecrease() { return StepColor(p_colorType_, kPostilColors, false); }

// --- Live sizes ---

double FunctionSetService::searchlightHeight() { return searchlightWidth() * s_heightPercent(); }

double FunctionSetService::magnifyHeight() { return magnifyWidth() * m_heightPercent(); }

namespace {

// Grows up to the height of screen 0 (0 without screens), shrinks down to 400.
double StepWidth(double w, bool increase, double delta)
{
    if (increase) return std::min(w + delta, mk::Screen::frameOf(0).size.height);
    return std::max(w - delta, 400.0);
}

}  // namespace

FunctionSetService::Size FunctionSetService::searchlightDeltaSize(bool increase, double delta)
{
    return stepWidth(searchlightWidth_, s_heightPercent(), increase, delta);
}

FunctionSetService::Size FunctionSetService::magnifyDeltaSize(bool increase, double delta)
{
    return stepWidth(magnifyWidth_, m_heightPercent(), increase, delta);
}

FunctionSetService::Size FunctionSetService::stepWidth(std::atomic<double>& width, double heightPercent,
                                                       bool increase, double delta)
{
    const double w = StepWidth(width.load(), increase, delta);
    width.store(w);
    const Size size{w, w * heightPercent};
    notify([](FunctionServiceDelegate* d) { d->functionSizeChanged(); });
    return size;
}

double FunctionSetService::laserDeltaSize(bool increase, double delta)
{
    const double s = increase ? std::min(laserSize() + delta, 150.0) : std::max(laserSize() - delta, 30.0);
    laserSize_.store(s);
    notify([](FunctionServiceDelegate* d) { d->functionSizeChanged(); });
    return s;
}

double FunctionSetService::postilDeltaSize(bool increase, double delta)
{
    // The live width only: the stored width stays as last set.
    const double p = increase ? std::min(p_lineWidth() + delta, p_lineWidthMax())
                              : std::max(p_lineWidth() - delta, p_lineWidthMin());
    p_lineWidth_.store(p);
    notify([](FunctionServiceDelegate* d) { d->functionSizeChanged(); });
    return p;
}

void FunctionSetService::mouseWheelScroolWithActionType(uint64_t actionType, bool increase)
{
    switch (actionType) {
        case 1:
            searchlightDeltaSize(increase, 10.0);
            break;
        case 2:
            laserDeltaSize(increase, 2.0);
            break;
        case 3:
            magnifyDeltaSize(increase, 10.0);
            break;
        case 4:
            postilDeltaSize(increase, 1.0);
            break;
        default:
            break;
    }
}

// --- Menu ---

void FunctionSetService::buildMenu()
{
    const bool high = DeviceManager::sharedInstance().isConfigurationHigh();
    std::vector<std::shared_ptr<FunctionSetMenuModel>> entries;
    for (uint64_t type = 0; type < 6; ++type) {
        auto entry = std::make_shared<FunctionSetMenuModel>();
        entry->setSettingType(type);
        entry->setIsFunctionEnable(type == 3 || type == 4 ? high : true);
        entries.push_back(std::move(entry));
    }
    std::lock_guard lock(mutex_);
    dataSource_ = std::move(entries);
}

std::vector<std::shared_ptr<FunctionSetMenuModel>> FunctionSetService::dataSource() const
{
    std::lock_guard lock(mutex_);
    return dataSource_;
}

void FunctionSetService::configurationTypeChanged()
{
    isTableViewRefresh_.store(false);
    buildMenu();
}

// --- Advanced functions ---

std::vector<uint16_t> FunctionSetService::keysOf(uint64_t deviceType) const
{
    std::lock_guard lock(mutex_);
    return IsPresenterKind(deviceType) ? customFunctionKeysForPresenter_ : customFunctionKeysForMouse_;
}

FunctionSetService::AdvancedList FunctionSetService::buildAdvancedList(uint64_t deviceType)
{
    const bool presenter = IsPresenterKind(deviceType);
    const std::string page = presenter ? webpageForPresenter() : webpageForMouse();
    const std::string keys = customFunctionKeyWithHardwareDeviceType(deviceType);
    AdvancedList list;
    for (uint64_t type :
         presenter
             ? std::vector<uint64_t>(std::begin(kPresenterAdvancedTypes), std::end(kPresenterAdvancedTypes))
             : std::vector<uint64_t>(std::begin(kMouseAdvancedTypes), std::end(kMouseAdvancedTypes))) {
        auto row = std::make_shared<FunSetAdvancedModel>();
        row->setAdvancedType(type);
        if (type == kAdvancedWebpage) row->setSubStr(page);
        if (type == kAdvancedCustomKeys) row->setSubStr(keys);
        list.push_back(std::move(row));
    }
    return list;
}

void FunctionSetService::refreshAdvancedList(uint64_t deviceType)
{
    const bool presenter = IsPresenterKind(deviceType);
    const std::string page = presenter ? webpageForPresenter() : webpageForMouse();
    const std::string keys = customFunctionKeyWithHardwareDeviceType(deviceType);
    std::lock_guard lock(mutex_);
    for (const auto& row : presenter ? advancedDataSourceForPresenter_ : advancedDataSourceForMouse_) {
        if (row->advancedType() == kAdvancedWebpage) row->setSubStr(page);
        if (row->advancedType() == kAdvancedCustomKeys) row->setSubStr(keys);
    }
}

void FunctionSetService::setHardwareDeviceType(uint64_t type)
{
    if (hardwareDeviceType_.exchange(type) != type) refreshAdvancedList(type);
}

std::string FunctionSetService::webpageForPresenter() const
{
    std::lock_guard lock(mutex_);
    return webpageForPresenter_;
}

void FunctionSetService::setWebpageForPresenter(const std::string& page)
{
    setAndSave(webpageForPresenter_, page, kAdvancedWebpageForPresenterKey);
}

std::string FunctionSetService::webpageForMouse() const
{
    std::lock_guard lock(mutex_);
    return webpageForMouse_;
}

void FunctionSetService::setWebpageForMouse(const std::string& page)
{
    setAndSave(webpageForMouse_, page, kAdvancedWebpageForMouseKey);
}

void FunctionSetService::setAndSave(std::string& field, const std::string& value, const char* key)
{
    {
        std::lock_guard lock(mutex_);
        field = value;
    }
    UserDefaultsUtils::setObject(value, key);
}

void FunctionSetService::setWebPage(const std::string& page, uint64_t deviceType)
{
    if (IsPresenterKind(deviceType)) {
        setWebpageForPresenter(page);
    } else {
        setWebpageForMouse(page);
    }
}

void FunctionSetService::setSelectedAdvancedTypeForPresenter(uint64_t type)
{
    StoreAndSave(selectedAdvancedTypeForPresenter_, type, kAdvancedTypeSelectedForPresenter);
    auto row = advancedModelWithAdvancedType(type, 1);
    std::lock_guard lock(mutex_);
    selectedAdvancedModelForPresenter_ = std::move(row);
}

void FunctionSetService::setSelectedAdvancedTypeForMouse(uint64_t type)
{
    StoreAndSave(selectedAdvancedTypeForMouse_, type, kAdvancedTypeSelectedForMouse);
    auto row = advancedModelWithAdvancedType(type, 2);
    std::lock_guard lock(mutex_);
    selectedAdvancedModelForMouse_ = std::move(row);
}

std::shared_ptr<FunSetAdvancedModel> FunctionSetService::selectedAdvancedModelForPresenter() const
{
    std::lock_guard lock(mutex_);
    return selectedAdvancedModelForPresenter_;
}

std::shared_ptr<FunSetAdvancedModel> FunctionSetService::selectedAdvancedModelForMouse() const
{
    std::lock_guard lock(mutex_);
    return selectedAdvancedModelForMouse_;
}

FunctionSetService::AdvancedList FunctionSetService::advancedDataSourceForPresenter() const
{
    std::lock_guard lock(mutex_);
    return advancedDataSourceForPresenter_;
}

FunctionSetService::AdvancedList FunctionSetService::advancedDataSourceForMouse() const
{
    std::lock_guard lock(mutex_);
    return advancedDataSourceForMouse_;
}

std::vector<uint16_t> FunctionSetService::customFunctionKeysForPresenter() const { return keysOf(1); }

std::vector<uint16_t> FunctionSetService::customFunctionKeysForMouse() const { return keysOf(2); }

uint64_t FunctionSetService::selectedAdvancedType() const
{
    return IsPresenterKind(DeviceManager::sharedInstance().deviceType()) ? selectedAdvancedTypeForPresenter()
                                                                         : selectedAdvancedTypeForMouse();
}

std::shared_ptr<FunSetAdvancedModel> FunctionSetService::selectedAdvancedModel() const
{
    return IsPresenterKind(DeviceManager::sharedInstance().deviceType()) ? selectedAdvancedModelForPresenter()
                                                                         : selectedAdvancedModelForMouse();
}

std::string FunctionSetService::webpage() const
{
    return IsPresenterKind(DeviceManager::sharedInstance().deviceType()) ? webpageForPresenter()
                                                                         : webpageForMouse();
}

std::shared_ptr<FunSetAdvancedModel> FunctionSetService::advancedModelWithAdvancedType(uint64_t type) const
{
    return advancedModelWithAdvancedType(type, DeviceManager::sharedInstance().deviceType());
}

std::shared_ptr<FunSetAdvancedModel> FunctionSetService::advancedModelWithAdvancedType(
    uint64_t type, uint64_t deviceType) const
{
    std::lock_guard lock(mutex_);
    for (const auto& row :
         IsPresenterKind(deviceType) ? advancedDataSourceForPresenter_ : advancedDataSourceForMouse_) {
        if (row->advancedType() == type) return row;
    }
    return nullptr;
}

void FunctionSetService::setSelectedAdvancedType(uint64_t type)
{
    if (IsPresenterKind(hardwareDeviceType())) {
        setSelectedAdvancedTypeForPresenter(type);
    } else {
        setSelectedAdvancedTypeForMouse(type);
    }
}

// --- Custom key capture ---

void FunctionSetService::addFlagsWithEvent(uint16_t keyCode)
{
    if (!customFunctionEnable()) return;
    std::lock_guard lock(mutex_);
    auto it = std::find_if(flagsKeys_.begin(), flagsKeys_.end(),
                           [&](const FlagsKeyModel& m) { return m.keyCode == keyCode; });
    if (it == flagsKeys_.end()) {
        flagsKeys_.push_back({keyCode, 1, false});
    } else if (!it->decrease) {
        if (it->count < kFlagCountHeld) ++it->count;
        if (it->count >= kFlagCountHeld) it->decrease = true;
    } else {
        --it->count;
    }
}

void FunctionSetService::flagsRemoveAll()
{
    std::lock_guard lock(mutex_);
    flagsKeys_.clear();
}

void FunctionSetService::flagsSourceClear()
{
    std::lock_guard lock(mutex_);
    for (size_t i = flagsKeys_.size(); i-- > 0;) {
        if (flagsKeys_[i].count < kFlagCountHeld)
            flagsKeys_.erase(flagsKeys_.begin() + static_cast<ptrdiff_t>(i));
    }
}

std::vector<FlagsKeyModel> FunctionSetService::flagsKeys() const
{
    std::lock_guard lock(mutex_);
    return flagsKeys_;
}

std::vector<uint16_t> FunctionSetService::tempCustomFunctionKeys() const
{
    std::lock_guard lock(mutex_);
    return tempCustomFunctionKeys_;
}

void FunctionSetService::addKeyboardEventWithEvent(uint16_t keyCode)
{
    if (!customFunctionEnable()) return;
    std::vector<uint16_t> combination;
    {
        std::lock_guard lock(mutex_);
        std::vector<uint16_t>& keys = tempCustomFunctionKeys_;
        if (keyCode == kKeyDelete) {
            if (keys.empty()) return;
            keys.clear();
            flagsKeys_.clear();
        } else {
            if (!keys.empty() && keys.size() - 1 == flagsKeys_.size() && keyCode == normalKeyCode_.load()) {
                if (keys.size() == 1) return;
                const bool same = std::all_of(keys.begin(), keys.end() - 1, [&](uint16_t k) {
                    return std::any_of(flagsKeys_.begin(), flagsKeys_.end(),
                                       [&](const FlagsKeyModel& m) { return m.keyCode == k; });
                });
                if (same) return;
            }
            normalKeyCode_.store(keyCode);
            keys.clear();
            for (const FlagsKeyModel& m : flagsKeys_) keys.push_back(m.keyCode);
            keys.push_back(keyCode);
        }
        combination = keys;
    }
    storeCombination(combination);
}

void FunctionSetService::storeCombination(const std::vector<uint16_t>& keys)
{
    const uint64_t type = hardwareDeviceType();
    const bool presenter = IsPresenterKind(type);
    {
        std::lock_guard lock(mutex_);
        (presenter ? customFunctionKeysForPresenter_ : customFunctionKeysForMouse_) = keys;
    }
    UserDefaultsUtils::setObject(KeysValue(keys), presenter ? kAdvancedCustomFunctionForPresenterKey
                                                            : kAdvancedCustomFunctionForMouseKey);
    refreshAdvancedList(type);
}

std::string FunctionSetService::customFunctionKeyWithHardwareDeviceType(uint64_t deviceType) const
{
    std::string text;
    for (uint16_t k : keysOf(deviceType)) {
        switch (k) {
            case 56:
            case 60:
                text += "Shift+";
                break;
            case 54:
            case 55:
                text += "Command+";
                break;
            case 58:
            case 61:
                text += "Option+";
                break;
            case 59:
            case 62:
                text += "Control+";
                break;
            case 53:
                text += "Esc";
                break;
            case 36:
                text += "Enter";
                break;
            default:
                text += mk::KeyboardLayout::characterForKeyCode(k);
                break;
        }
    }
    return text;
}

uint16_t FunctionSetService::normalKeyCodeFromCustomFunctionKeys() const
{
    for (uint16_t k : keysOf(DeviceManager::sharedInstance().deviceType())) {
        if (isNormalKeyCode(k)) return k;
    }
    return 0;
}

bool FunctionSetService::customFunctionKeysHaveNormalKey() const
{
    const std::vector<uint16_t> keys = keysOf(DeviceManager::sharedInstance().deviceType());
    return std::any_of(keys.begin(), keys.end(), isNormalKeyCode);
}

uint64_t FunctionSetService::eventFlagsFromCustomFunctionKeys() const
{
    // Or-ed, so a modifier held on both sides is one flag, not a carry into the next bit.
    uint64_t flags = 0x100;
    for (uint16_t k : keysOf(DeviceManager::sharedInstance().deviceType())) {
        switch (k) {
            case 56:
            case 60:
                flags |= 0x20000;
                break;
            case 54:
            case 55:
                flags |= 0x100000;
                break;
            case 58:
            case 61:
                flags |= 0x80000;
                break;
            case 59:
            case 62:
                flags |= 0x40000;
                break;
            default:
                break;
        }
    }
    return flags;
}

bool FunctionSetService::isFirstCombinationKeyForKeyCode(uint16_t keyCode)
{
    switch (keyCode) {
        case 48:
        case 54:
        case 55:
        case 56:
        case 58:
        case 59:
        case 60:
        case 61:
        case 62:
            return true;
        default:
            return false;
    }
}

bool FunctionSetService::isFlagKeyForKeyCode(uint16_t keyCode)
{
    switch (keyCode) {
        case 36:
        case 48:
        case 49:
        case 51:
        case 72:
        case 73:
        case 74:
        case 79:
        case 80:
        case 90:
        case 103:
        case 105:
        case 106:
        case 107:
        case 109:
        case 111:
            return true;
        default:
            return (keyCode >= 53 && keyCode <= 64) || (keyCode >= 96 && keyCode <= 101) ||
                   (keyCode >= 113 && keyCode <= 126);
    }
}

// --- Device ---

void FunctionSetService::setMouseSpeed(int64_t speed)
{
    const int64_t s = std::clamp<int64_t>(speed, kMouseSpeedMin, kMouseSpeedMax);
    mouseSpeed_.store(s);
    UserDefaultsUtils::setObject(static_cast<long long>(s), kSettingMouseSpeed);
    const uint64_t type = DeviceManager::sharedInstance().deviceType();
    const bool presenter = IsPresenterKind(type);
    const int dpi = static_cast<int>(presenter ? 110 - s : s * 2 + 80);
    const int rate = presenter ? 100 : 20;
    mk::SystemLog::log("change speed - deviceType:%lu setMouseSpeed:%d", static_cast<unsigned long>(type),
                       dpi);
    Sendgyro_spacingCmdFunc(dpi, rate);
}

void FunctionSetService::setShockproofnessType(uint64_t type)
{
    shockproofnessType_.store(type);
    UserDefaultsUtils::setObject(type, kSettingShockproofnessType);
}

void FunctionSetService::shockRequestSend()
{
    const uint64_t type = shockproofnessType();
    int strength = 0;
    if (isVersionInfoRequestSuccess()) {
        strength = static_cast<int>(type);
    } else {
        switch (type) {
            case 30:
                strength = 1;
                break;
            case 50:
                strength = 2;
                break;
            case 70:
                strength = 3;
                break;
            default:
                return;
        }
    }
    SendMotorCmdFunc(100, strength);
}

// --- Timer and about ---

void FunctionSetService::setTimerType(uint64_t type)
{
    timerType_.store(type);
    UserDefaultsUtils::setObject(type, kTimerType);
}

void FunctionSetService::setShakeTime(double ms)
{
    shakeTime_.store(ms);
    UserDefaultsUtils::setObject(ms, kTimerShakeTime);
}

void FunctionSetService::setUpdateAutoStatus(bool value)
{
    StoreAndSave(updateAutoStatus_, value, kAboutUpdateAutoStatus);
}

void FunctionSetService::settingsReset()
{
    setS_cornerRadioPercent(1.0);
    setS_heightPercent(0.65);
    setS_alpha(0.75);
    setS_isCenterShow(false);
    setS_holdState(false);
    setSearchlightWidth(500.0);
    setL_colorType(0);
    setL_holdState(false);
    setLaserSize(30.0);
    setM_cornerRadioPercent(1.0);
    setM_heightPercent(0.65);
    setM_scaleType(1);
    setM_alpha(0.75);
    setM_isCenterShow(false);
    setM_holdState(false);
    setMagnifyWidth(500.0);
    setP_lineWidth(6.0);
    setP_colorType(3);
    setWebpageForPresenter("");
    {
        std::lock_guard lock(mutex_);
        customFunctionKeysForPresenter_.clear();
    }
    UserDefaultsUtils::setObject(mk::Value::Array{}, kAdvancedCustomFunctionForPresenterKey);
    setWebpageForMouse("");
    {
        std::lock_guard lock(mutex_);
        customFunctionKeysForMouse_.clear();
    }
    UserDefaultsUtils::setObject(mk::Value::Array{}, kAdvancedCustomFunctionForMouseKey);
    setSelectedAdvancedTypeForPresenter(0);
    setSelectedAdvancedTypeForMouse(1);
    refreshAdvancedList(1);
    refreshAdvancedList(2);
    setUpdateAutoStatus(true);
    setMouseSpeed(80);
    setShockproofnessType(70);
    notify([](FunctionServiceDelegate* d) { d->functionSettingReset(); });
    setShakeTime(1000.0);
}

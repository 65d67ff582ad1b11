// Every user setting of the presentation functions, written through to the user defaults as it is
// set, with the live sizes of the function windows, the advanced function of each device kind, the
// custom key capture and the pointer-speed and vibration commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "macos/app/services/FlagsKeyModel.h"
#include "macos/app/services/FunSetAdvancedModel.h"
#include "macos/app/services/FunctionSetMenuModel.h"
#include "macos/platform/DispatchTimer.h"

// Observers implement what they need; the rest stays empty.
class FunctionServiceDelegate {
public:
    virtual ~FunctionServiceDelegate() = default;
    virtual void functionSizeChanged() {}
    virtual void functionCircleStatusChanged() {}
    virtual void functionSettingReset() {}
};

class FunctionSetService {
public:
    using AdvancedList = std::vector<std::shared_ptr<FunSetAdvancedModel>>;
    using Size = std::pair<double, double>;

    // Pointer speeds whose converted value fits the command's byte for both device kinds
    // (presenters 110 - s, mice 2 s + 80).
    static constexpr int kMouseSpeedMin = -40;
    static constexpr int kMouseSpeedMax = 87;

    // Reads every setting (writing the function settings back) and starts the 500 ms clearing timer
    // on the main queue. Made on the main thread.
    FunctionSetService();
    ~FunctionSetService();
    FunctionSetService(const FunctionSetService&) = delete;
    FunctionSetService& operator=(const FunctionSetService&) = delete;

    void addDelegate(FunctionServiceDelegate* delegate);
    void removeDelegate(FunctionServiceDelegate* delegate);

    // --- Spotlight ---
    double s_cornerRadioPercent() const { return s_cornerRadioPercent_.load(); }
    void setS_cornerRadioPercent(double value);
    double s_heightPercent() const { return s_heightPercent_.load(); }
    void setS_heightPercent(double value);
    double s_alpha() const { return s_alpha_.load(); }
    void setS_alpha(double value);
    bool s_isCenterShow() const { return s_isCenterShow_.load(); }
    void setS_isCenterShow(bool value);
    bool s_holdState() const { return s_holdState_.load(); }
    void setS_holdState(bool value);

    // --- Laser ---
    // 0 red, 1 green, 2 blue.
    uint64_t l_colorType() const { return l_colorType_.load(); }
    void setL_colorType(uint64_t value);
    bool l_holdState() const { return l_holdState_.load(); }
    void setL_holdState(bool value);
    std::string laserColorString() const;

    // --- Magnifier ---
    double m_cornerRadioPercent() const { return m_cornerRadioPercent_.load(); }
    void setM_cornerRadioPercent(double value);
    double m_heightPercent() const { return m_heightPercent_.load(); }
    void setM_heightPercent(double value);
    // 0, 1, 2 for x1.5, x2, x3; any other type is stored and leaves the scale.
    uint64_t m_scaleType() const { return m_scaleType_.load(); }
    void setM_scaleType(uint64_t value);
    double m_scale() const { return m_scale_.load(); }
    double m_alpha() const { return m_alpha_.load(); }
    void setM_alpha(double value);
    bool m_isCenterShow() const { return m_isCenterShow_.load(); }
    void setM_isCenterShow(bool value);
    bool m_holdState() const { return m_holdState_.load(); }
    void setM_holdState(bool value);

    // --- Annotation ---
    // The field keeps the whole number below the value; the stored value is the one given.
    double p_lineWidth() const { return p_lineWidth_.load(); }
    void setP_lineWidth(double value);
    double p_lineWidthMax() const { return 10.0; }
    double p_lineWidthMin() const { return 4.0; }
    // 0 red, 1 green, 2 blue, 3 multicolour.
    uint64_t p_colorType() const { return p_colorType_.load(); }
    void setP_colorType(uint64_t value);
    std::string postilColorString() const;
    int64_t p_mouseSpeed() const { return p_mouseSpeed_.load(); }

    // --- Live sizes ---
    double searchlightWidth() const { return searchlightWidth_.load(); }
    void setSearchlightWidth(double value) { searchlightWidth_.store(value); }
    // Width times the height ratio.
    double searchlightHeight();
    double magnifyWidth() const { return magnifyWidth_.load(); }
    void setMagnifyWidth(double value) { magnifyWidth_.store(value); }
    double magnifyHeight();
    double laserSize() const { return laserSize_.load(); }
    void setLaserSize(double value) { laserSize_.store(value); }

    Size searchlightDeltaSize(bool increase, double delta);
    Size magnifyDeltaSize(bool increase, double delta);
    double laserDeltaSize(bool increase, double delta);
    double postilDeltaSize(bool increase, double delta);
    // 1 spotlight by 10, 2 laser by 2, 3 magnifier by 10, 4 pen by 1; other types nothing.
    void mouseWheelScroolWithActionType(uint64_t actionType, bool increase);
    Size searchlightSizeIncrease(bool increase) { return searchlightDeltaSize(increase, 100.0); }
    Size magnifySizeIncrease(bool increase) { return magnifyDeltaSize(increase, 100.0); }
    double laserSizeIncrease(bool increase) { return laserDeltaSize(increase, 10.0); }
    double postilLineWidthIncrease(bool increase) { return postilDeltaSize(increase, 1.0); }

    // Live colour steps during a presentation; the stored colour stays.
    uint64_t laserColorIncrease();
    uint64_t laserColorDecrease();
    uint64_t postilColorIncrease();
    uint64_t postilColorDecrease();

    // --- Menu ---
    uint64_t functionSettingType() const { return functionSettingType_.load(); }
    void setFunctionSettingType(uint64_t type) { functionSettingType_.store(type); }
    std::vector<std::shared_ptr<FunctionSetMenuModel>> dataSource() const;
    bool isTableViewRefresh() const { return isTableViewRefresh_.load(); }
    void setIsTableViewRefresh(bool value) { isTableViewRefresh_.store(value); }
    // The configuration level changed: the menu entries are rebuilt.
    void configurationTypeChanged();

    // --- Advanced functions ---
    // The kind whose advanced settings the panel shows: 1 presenter, anything else mouse.
    uint64_t hardwareDeviceType() const { return hardwareDeviceType_.load(); }
    void setHardwareDeviceType(uint64_t type);
    std::string webpageForPresenter() const;
    void setWebpageForPresenter(const std::string& page);
    std::string webpageForMouse() const;
    void setWebpageForMouse(const std::string& page);
    // By the panel's kind: 1 presenter, anything else mouse.
    void setWebPage(const std::string& page, uint64_t deviceType);
    uint64_t selectedAdvancedTypeForPresenter() const { return selectedAdvancedTypeForPresenter_.load(); }
    void setSelectedAdvancedTypeForPresenter(uint64_t type);
    uint64_t selectedAdvancedTypeForMouse() const { return selectedAdvancedTypeForMouse_.load(); }
    void setSelectedAdvancedTypeForMouse(uint64_t type);
    std::shared_ptr<FunSetAdvancedModel> selectedAdvancedModelForPresenter() const;
    std::shared_ptr<FunSetAdvancedModel> selectedAdvancedModelForMouse() const;
    AdvancedList advancedDataSourceForPresenter() const;
    AdvancedList advancedDataSourceForMouse() const;
    std::vector<uint16_t> customFunctionKeysForPresenter() const;
    std::vector<uint16_t> customFunctionKeysForMouse() const;

    // Of the connected device (the kind DeviceManager reports).
    uint64_t selectedAdvancedType() const;
    std::shared_ptr<FunSetAdvancedModel> selectedAdvancedModel() const;
    std::string webpage() const;
    std::shared_ptr<FunSetAdvancedModel> advancedModelWithAdvancedType(uint64_t type) const;
    // Of the panel's kind.
    void setSelectedAdvancedType(uint64_t type);
    // Of the given kind: 1 presenter, anything else mouse. Null when the list has no such row.
    std::shared_ptr<FunSetAdvancedModel> advancedModelWithAdvancedType(uint64_t type,
                                                                       uint64_t deviceType) const;

    // --- Custom key capture (main thread) ---
    bool customFunctionEnable() const { return customFunctionEnable_.load(); }
    void setCustomFunctionEnable(bool armed) { customFunctionEnable_.store(armed); }
    // A modifier-flags event of the key.
    void addFlagsWithEvent(uint16_t keyCode);
    // A key-down event of the key.
    void addKeyboardEventWithEvent(uint16_t keyCode);
    void flagsRemoveAll();
    // Drops every modifier that was not held through the last half second.
    void flagsSourceClear();
    std::vector<FlagsKeyModel> flagsKeys() const;
    std::vector<uint16_t> tempCustomFunctionKeys() const;
    uint16_t normalKeyCode() const { return normalKeyCode_.load(); }
    // "Command+a" style, of the given kind: 1 presenter, anything else mouse.
    std::string customFunctionKeyWithHardwareDeviceType(uint64_t deviceType) const;
    // Of the connected device: the first ordinary key, 0 without one.
    uint16_t normalKeyCodeFromCustomFunctionKeys() const;
    // Of the connected device: 0x100 plus the modifier flags of its keys.
    uint64_t eventFlagsFromCustomFunctionKeys() const;
    static bool isFirstCombinationKeyForKeyCode(uint16_t keyCode);
    static bool isNormalKeyCode(uint16_t keyCode) { return !isFirstCombinationKeyForKeyCode(keyCode); }
    static bool isFlagKeyForKeyCode(uint16_t keyCode);

    // --- Device ---
    int64_t mouseSpeed() const { return mouseSpeed_.load(); }
    // Stores the speed (kept within kMouseSpeedMin..kMouseSpeedMax) and sends it converted for the
    // connected kind.
    void setMouseSpeed(int64_t speed);
    // 30, 50 or 70.
    uint64_t shockproofnessType() const { return shockproofnessType_.load(); }
    void setShockproofnessType(uint64_t type);
    // Sends the vibration strength: as stored once the device answered the version request, else as
    // its level 1 to 3 (nothing for another stored value).
    void shockRequestSend();
    bool isVersionInfoRequestSuccess() const { return isVersionInfoRequestSuccess_.load(); }
    void setIsVersionInfoRequestSuccess(bool value) { isVersionInfoRequestSuccess_.store(value); }
    bool isShockRequestSended() const { return isShockRequestSended_.load(); }
    void setIsShockRequestSended(bool value) { isShockRequestSended_.store(value); }
    bool isResetAlert() const { return isResetAlert_.load(); }
    void setIsResetAlert(bool value) { isResetAlert_.store(value); }

    // --- Timer and about ---
    // 0 none, 1 clock time, 2 count-down.
    uint64_t timerType() const { return timerType_.load(); }
    void setTimerType(uint64_t type);
    // Vibration time of the timer alarm, milliseconds.
    double shakeTime() const { return shakeTime_.load(); }
    void setShakeTime(double ms);
    bool updateAutoStatus() const { return updateAutoStatus_.load(); }
    void setUpdateAutoStatus(bool value);

    // Every setting back to its factory value (the timer type and the annotation speed stay).
    void settingsReset();

private:
    template <class F>
    void notify(F call);
    void buildMenu();
    // Grows or shrinks a live width by delta, gives the size at the height share and tells the delegates.
    Size stepWidth(std::atomic<double>& width, double heightPercent, bool increase, double delta);
    // Sets a text under the lock and saves it under key.
    void setAndSave(std::string& field, const std::string& value, const char* key);
    AdvancedList buildAdvancedList(uint64_t deviceType);
    void refreshAdvancedList(uint64_t deviceType);
    std::vector<uint16_t> keysOf(uint64_t deviceType) const;
    void storeCombination(const std::vector<uint16_t>& keys);

    mutable std::mutex mutex_;
    std::vector<FunctionServiceDelegate*> delegates_;
    mk::DispatchTimer timer_;

    std::atomic<double> s_cornerRadioPercent_{1.0};
    std::atomic<double> s_heightPercent_{0.65};
    std::atomic<double> s_alpha_{0.75};
    std::atomic<bool> s_isCenterShow_{false};
    std::atomic<bool> s_holdState_{false};
    std::atomic<uint64_t> l_colorType_{0};
    std::atomic<bool> l_holdState_{false};
    std::atomic<double> m_cornerRadioPercent_{1.0};
    std::atomic<double> m_heightPercent_{0.65};
    std::atomic<uint64_t> m_scaleType_{1};
    std::atomic<double> m_scale_{2.0};
    std::atomic<double> m_alpha_{0.75};
    std::atomic<bool> m_isCenterShow_{false};
    std::atomic<bool> m_holdState_{false};
    std::atomic<double> p_lineWidth_{6.0};
    std::atomic<uint64_t> p_colorType_{3};
    std::atomic<int64_t> p_mouseSpeed_{50};

    std::atomic<double> searchlightWidth_{500.0};
    std::atomic<double> magnifyWidth_{500.0};
    std::atomic<double> laserSize_{30.0};

    std::atomic<uint64_t> functionSettingType_{0};
    std::atomic<bool> isTableViewRefresh_{false};
    std::vector<std::shared_ptr<FunctionSetMenuModel>> dataSource_;

    std::atomic<uint64_t> hardwareDeviceType_{1};
    std::string webpageForPresenter_;
    std::string webpageForMouse_;
    std::atomic<uint64_t> selectedAdvancedTypeForPresenter_{0};
    std::atomic<uint64_t> selectedAdvancedTypeForMouse_{1};
    std::shared_ptr<FunSetAdvancedModel> selectedAdvancedModelForPresenter_;
    std::shared_ptr<FunSetAdvancedModel> selectedAdvancedModelForMouse_;
    AdvancedList advancedDataSourceForPresenter_;
    AdvancedList advancedDataSourceForMouse_;
    std::vector<uint16_t> customFunctionKeysForPresenter_;
    std::vector<uint16_t> customFunctionKeysForMouse_;

    std::atomic<bool> customFunctionEnable_{false};
    std::vector<FlagsKeyModel> flagsKeys_;
    std::vector<uint16_t> tempCustomFunctionKeys_;
    std::atomic<uint16_t> normalKeyCode_{0};

    std::atomic<int64_t> mouseSpeed_{80};
    std::atomic<uint64_t> shockproofnessType_{70};
    std::atomic<bool> isVersionInfoRequestSuccess_{false};
    std::atomic<bool> isShockRequestSended_{false};
    std::atomic<bool> isResetAlert_{false};
    std::atomic<uint64_t> timerType_{0};
    std::atomic<double> shakeTime_{1000.0};
    std::atomic<bool> updateAutoStatus_{true};
};

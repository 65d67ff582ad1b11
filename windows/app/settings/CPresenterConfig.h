// The settings model: config.ini values held in memory, plus the run-time values and
// flags that the key actions, the functions and the pages share. One per process.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

template <class T>
class KMBSingleton;

class CPresenterConfig {
public:
    // Reads the connected device's kind (0 presenter, 1 wireless mouse, 2 wired mouse).
    using DeviceKindReader = std::function<int()>;
    // Called by Load: start-up sets it to create the service manager (which starts the
    // function threads) and hand back its device state's kind reader. Without a hook,
    // Load starts nothing and no device kind is known.
    using ServiceHook = std::function<DeviceKindReader()>;
    static void SetServiceHook(ServiceHook hook);

    static CPresenterConfig* GetInstance();

    // Loads every value from config.ini through the setters without saving.
    void Load();
    // Reloads the enable text from the file once the connected device's kind is known.
    void LoadIsUsed();
    void InitSearchlightSize();
    void InitZoomSize();
    void InitDigitalLaserSize();

    // Device-kind tests; false while no device state is bound.
    bool IsMouseDevice();
    bool IsPresenterDevice();

    // Persisted values: the setter stores the value and, with save, writes its key.
    float GetSearchlightBorderRound() const { return m_searchlightBorderRound; }
    void SetSearchlightBorderRound(float value, bool save);
    float GetSearchlightAspectRatio() const { return m_searchlightAspectRatio; }
    void SetSearchlightAspectRatio(float value, bool save);
    int GetSearchlightAlpha() const { return m_searchlightAlpha; }
    void SetSearchlightAlpha(int value, bool save);
    bool GetSearchlightShowMouse() const { return m_searchlightShowMouse; }
    void SetSearchlightShowMouse(bool value, bool save);
    bool GetSearchlightSaveStatu() const { return m_searchlightSaveStatu; }
    void SetSearchlightSaveStatu(bool value, bool save);

    float GetZoomBorderRound() const { return m_zoomBorderRound; }
    void SetZoomBorderRound(float value, bool save);
    float GetZoomAspectRatio() const { return m_zoomAspectRatio; }
    void SetZoomAspectRatio(float value, bool save);
    int GetZoomAlpha() const { return m_zoomAlpha; }
    void SetZoomAlpha(int value, bool save);
    bool GetZoomShowMouse() const { return m_zoomShowMouse; }
    void SetZoomShowMouse(bool value, bool save);
    bool GetZoomSaveStatu() const { return m_zoomSaveStatu; }
    void SetZoomSaveStatu(bool value, bool save);
    float GetZoomMom() const { return m_zoomMom; }
    void SetZoomMom(float value, bool save);

    int GetDigitalLaserColor() const { return m_digitalLaserColor; }
    void SetDigitalLaserColor(int value, bool save);
    bool GetDigitalLaserSaveStatu() const { return m_digitalLaserSaveStatu; }
    void SetDigitalLaserSaveStatu(bool value, bool save);

    int GetLineSize() const { return m_lineSize; }
    void SetLineSize(int value, bool save);
    int GetLineColor() const { return m_lineColor; }
    void SetLineColor(int value, bool save);
    int GetMouseDPI() const { return m_mouseDPI; }
    void SetMouseDPI(int value, bool save);
    int GetShockIntensity() const { return m_shockIntensity; }
    void SetShockIntensity(int value, bool save);
    bool GetIsPlayAudio() const { return m_isPlayAudio; }
    // Stored as value != 0, written unchanged.
    void SetIsPlayAudio(int value, bool save);
    int GetTimerShockIntensity() const { return m_timerShockIntensity; }
    void SetTimerShockIntensity(int value, bool save);
    bool GetIsCheckUpdate() const { return m_isCheckUpdate; }
    void SetIsCheckUpdate(bool value, bool save);
    bool GetIsFirstRun() const { return m_isFirstRun; }
    void SetIsFirstRun(bool value, bool save);
    int GetHotKey() const { return m_hotKey; }
    void SetHotKey(int value, bool save);

    // Variant 0 presenter, 1 mouse kinds. Getters give the mouse value for any non-zero
    // variant; setters ignore variants other than 0 and 1.
    int GetCustomKey(int variant) const;
    void SetCustomKey(int action, bool save, int variant);
    std::wstring GetWebUrl(int variant) const;
    // With save the address reaches the model only when config.ini took it (no line break, and the
    // ANSI code page holds it): false, and the old address kept, otherwise.
    bool SetWebUrl(const std::wstring& url, bool save, int variant);
    int GetKeybordValue1(int variant) const;
    void SetKeybordValue1(int value, bool save, int variant);
    int GetKeybordValue2(int variant) const;
    void SetKeybordValue2(int value, bool save, int variant);
    int GetSelectType(int variant) const;
    void SetSelectType(int value, bool save, int variant);
    int GetSelectIndex(int variant) const;
    void SetSelectIndex(int value, bool save, int variant);
    // Picture paths live only in the file. False when the file refused the text (a line break, or a
    // character its code page lacks) or could not be written.
    std::wstring GetImageUrl(int number, int variant) const;
    bool SetImageUrl(int number, const std::wstring& path, int variant);

    // Order and enable texts (six digits); never written here, the page writes them.
    int GetSelValueAt(int position) const;
    int GetIsUsedAt(int position) const;
    void SetSelValueAt(int position, char value);
    void SetIsUsedAt(int position, char value);
    // Copies the six digits and the terminator (7 bytes); nothing for a null buffer.
    void GetSelValue(char* buffer) const;
    void GetIsUsed(char* buffer) const;

    // Run-time values.
    int GetCurrentPage() const { return m_currentPage; }
    void SetCurrentPage(int page) { m_currentPage = page; }
    int GetSearchlightWidth() const { return m_searchlightWidth; }
    void SetSearchlightWidth(int value) { m_searchlightWidth = value; }
    int GetSearchlightHeight() const { return m_searchlightHeight; }
    void SetSearchlightHeight(int value) { m_searchlightHeight = value; }
    int GetZoomWidth() const { return m_zoomWidth; }
    void SetZoomWidth(int value) { m_zoomWidth = value; }
    int GetZoomHeight() const { return m_zoomHeight; }
    void SetZoomHeight(int value) { m_zoomHeight = value; }
    int GetDigitalLaserWidth() const { return m_digitalLaserWidth; }
    void SetDigitalLaserWidth(int value) { m_digitalLaserWidth = value; }
    int GetDigitalLaserHeight() const { return m_digitalLaserHeight; }
    void SetDigitalLaserHeight(int value) { m_digitalLaserHeight = value; }
    int GetDigitalLaserScale() const { return m_digitalLaserScale; }
    void SetDigitalLaserScale(int value) { m_digitalLaserScale = value; }
    bool GetIsControlSpeed() const { return m_isControlSpeed; }
    void SetIsControlSpeed(bool value) { m_isControlSpeed = value; }
    int GetMovementSpeed() const { return m_movementSpeed; }
    void SetMovementSpeed(int value) { m_movementSpeed = value; }
    int GetCountdown() const { return m_countdown; }
    void SetCountdown(int value) { m_countdown = value; }
    int GetLogLevel() const { return m_logLevel; }
    void SetLogLevel(int value) { m_logLevel = value; }
    int GetLogDeleteDay() const { return m_logDeleteDay; }
    void SetLogDeleteDay(int value) { m_logDeleteDay = value; }
    std::wstring GetUpdateDate() const;
    void SetUpdateDate(const std::wstring& date);
    // The update-check URL with "%s" in place of the installed version.
    std::wstring GetCheckUpdateUrl() const;
    void SetCheckUpdateUrl(const std::wstring& url);
    int GetMonitorCount() const { return m_monitorCount; }
    void SetMonitorCount(int value) { m_monitorCount = value; }
    int GetCustomKeyVariant() const { return m_customKeyVariant; }
    void SetCustomKeyVariant(int value) { m_customKeyVariant = value; }
    int GetDeviceVariant() const { return m_deviceVariant; }
    void SetDeviceVariant(int value) { m_deviceVariant = value; }
    int GetDeviceVersion() const { return m_deviceVersion; }
    void SetDeviceVersion(int value) { m_deviceVersion = value; }

    // Flags shared by the key actions, the functions and the pages.
    // False (and cleared) while a mouse-kind device is connected.
    bool IsHelpPageShown();
    void SetHelpPageShown(bool value) { m_helpPageShown = value; }
    bool IsPPTActionDone() const { return m_pptActionDone; }
    void SetPPTActionDone(bool value) { m_pptActionDone = value; }
    bool IsCustomActionDone() const { return m_customActionDone; }
    void SetCustomActionDone(bool value) { m_customActionDone = value; }
    bool IsKeyCapturing() const { return m_keyCapturing; }
    void SetKeyCapturing(bool value) { m_keyCapturing = value; }
    bool IsDialogOpen() const { return m_dialogOpen; }
    void SetDialogOpen(bool value) { m_dialogOpen = value; }

private:
    friend class KMBSingleton<CPresenterConfig>;
    CPresenterConfig() = default;
    CPresenterConfig(const CPresenterConfig&) = delete;
    CPresenterConfig& operator=(const CPresenterConfig&) = delete;

    int DeviceKind() const;

    // Device state of the service manager, bound at Load.
    DeviceKindReader m_deviceKind;

    std::atomic<int> m_currentPage{0};
    // Strings and the two digit texts: written by the UI thread, read anywhere.
    mutable std::mutex m_textLock;
    char m_selValue[7] = {};
    char m_isUsed[7] = {};

    std::atomic<float> m_searchlightBorderRound{0.5f};
    std::atomic<float> m_searchlightAspectRatio{0.5f};
    std::atomic<int> m_searchlightAlpha{100};
    std::atomic<bool> m_searchlightShowMouse{false};
    std::atomic<bool> m_searchlightSaveStatu{false};
    std::atomic<int> m_searchlightWidth{0};
    std::atomic<int> m_searchlightHeight{0};

    std::atomic<float> m_zoomBorderRound{0.5f};
    std::atomic<float> m_zoomAspectRatio{0.5f};
    std::atomic<int> m_zoomAlpha{100};
    std::atomic<bool> m_zoomShowMouse{false};
    std::atomic<bool> m_zoomSaveStatu{false};
    std::atomic<float> m_zoomMom{2.0f};
    std::atomic<int> m_zoomWidth{0};
    std::atomic<int> m_zoomHeight{0};

    std::atomic<int> m_digitalLaserColor{1};
    std::atomic<bool> m_digitalLaserSaveStatu{false};
    std::atomic<int> m_digitalLaserWidth{0};
    std::atomic<int> m_digitalLaserHeight{0};
    std::atomic<int> m_digitalLaserScale{1};

    std::atomic<int> m_lineColor{4};
    std::atomic<int> m_lineSize{6};
    std::atomic<bool> m_isControlSpeed{false};
    std::atomic<int> m_movementSpeed{40};
    std::atomic<int> m_mouseDPI{80};
    std::atomic<int> m_shockIntensity{2};
    std::atomic<int> m_countdown{45};
    std::atomic<int> m_timerShockIntensity{2};

    std::atomic<bool> m_helpPageShown{false};
    std::wstring m_checkUpdateUrl;
    std::atomic<bool> m_isCheckUpdate{false};
    std::wstring m_updateDate;
    std::atomic<bool> m_isFirstRun{true};
    std::atomic<bool> m_pptActionDone{false};
    std::atomic<bool> m_customActionDone{false};

    std::atomic<int> m_customKey{1};
    std::wstring m_webUrl;
    std::atomic<int> m_keybordValue1{-1};
    std::atomic<int> m_keybordValue2{-1};
    std::atomic<bool> m_keyCapturing{false};
    std::atomic<int> m_customKeyForMouse{1};
    std::wstring m_webUrlForMouse;
    std::atomic<int> m_keybordValue1ForMouse{-1};
    std::atomic<int> m_keybordValue2ForMouse{-1};
    std::atomic<bool> m_dialogOpen{false};

    std::atomic<int> m_deviceVariant{0};
    std::atomic<int> m_deviceVersion{0};
    std::atomic<int> m_logLevel{1};
    std::atomic<int> m_logDeleteDay{7};
    std::atomic<int> m_hotKey{3};
    std::atomic<bool> m_isPlayAudio{true};
    std::atomic<int> m_selectType{1};
    std::atomic<int> m_selectIndex{1};
    std::atomic<int> m_selectTypeForMouse{1};
    std::atomic<int> m_selectIndexForMouse{1};
    std::atomic<int> m_monitorCount{1};
    std::atomic<int> m_customKeyVariant{0};
};

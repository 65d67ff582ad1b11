#include "windows/app/settings/CPresenterConfig.h"

#include <cstring>

#include "core/KMBSingleton.h"
#include "windows/app/settings/ConfigFile.h"
#include "windows/app/settings/SettingRanges.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

// The update service's host is ours to choose; port, path and query are fixed.
constexpr wchar_t kCheckUpdateUrl[] =
    L"http://update.clikora.com:8680/MPAPI/System/CheckUpdate?app_version=%s&app_help_version=0"
    L"&app_sys_type=0&oem_type=7&oem_sub_type=3";

std::mutex g_hookLock;
CPresenterConfig::ServiceHook g_serviceHook;

constexpr int kDigits = 6;

}  // namespace

void CPresenterConfig::SetServiceHook(ServiceHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_serviceHook = std::move(hook);
}

CPresenterConfig* CPresenterConfig::GetInstance()
{
    // Never released: the model lives until the process ends.
    return KMBSingleton<CPresenterConfig>::GetInstance();
}

void CPresenterConfig::Load()
{
    ServiceHook hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_serviceHook;
    }
    DeviceKindReader deviceKind = hook ? hook() : DeviceKindReader();
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        m_deviceKind = std::move(deviceKind);
    }

    SetCurrentPage(1);
    {
        char selValue[7] = {};
        char isUsed[7] = {};
        ReadSelValue(selValue, sizeof(selValue));
        ReadIsUsed(isUsed, sizeof(isUsed));
        std::lock_guard<std::mutex> guard(m_textLock);
        memcpy(m_selValue, selValue, sizeof(m_selValue));
        memcpy(m_isUsed, isUsed, sizeof(m_isUsed));
    }
    SetMonitorCount(::GetMonitorCount());

    SetSearchlightBorderRound(ReadSearchlightBorderRound(), false);
    SetSearchlightAspectRatio(ReadSearchlightAspectRatio(), false);
    SetSearchlightAlpha(ReadSearchlightAlphaVal(), false);
    SetSearchlightShowMouse(ReadSearchlightShowMouse() != 0, false);
    SetSearchlightSaveStatu(ReadSearchlightSaveStatu() != 0, false);
    InitSearchlightSize();

    SetZoomBorderRound(ReadZoomBorderRound(), false);
    SetZoomAspectRatio(ReadZoomAspectRatio(), false);
    SetZoomAlpha(ReadZoomAlphaVal(), false);
    SetZoomShowMouse(ReadZoomShowMouse() != 0, false);
    SetZoomSaveStatu(ReadZoomSaveStatu() != 0, false);
    SetZoomMom(ReadZoomMom(), false);
    InitDigitalLaserSize();

    SetDigitalLaserColor(ReadDigitalLaserColor(), false);
    SetDigitalLaserSaveStatu(ReadDigitalLaserSaveStatu() != 0, false);
    InitZoomSize();

    SetLineSize(ReadLineSize(), false);
    SetLineColor(ReadLineColor(), false);
    SetIsControlSpeed(ReadIsControlSpeed() != 0);
    SetMovementSpeed(ReadMovementSpeed());
    SetMouseDPI(GetStartMouseDPI(), false);
    SetShockIntensity(ReadShockIntensity(), false);
    SetCountdown(ReadCountdown());
    SetTimerShockIntensity(ReadTimerShockIntensity(), false);
    SetHelpPageShown(false);

    SetCheckUpdateUrl(kCheckUpdateUrl);
    SetIsCheckUpdate(ReadIsCheckUpdate() != 0, false);
    SetUpdateDate(ReadUpdateDate());
    SetIsFirstRun(ReadIsFirstRun() != 0, false);
    SetPPTActionDone(false);
    SetCustomActionDone(false);

    SetCustomKey(ReadKey(), false, 0);
    SetWebUrl(ReadWebUrl(), false, 0);
    SetKeybordValue1(ReadKeybordValue1(), false, 0);
    SetKeybordValue2(ReadKeybordValue2(), false, 0);
    SetKeyCapturing(false);
    SetCustomKey(ReadKeyForMouse(), false, 1);
    SetWebUrl(ReadWebUrlForMouse(), false, 1);
    SetKeybordValue1(ReadKeybordValue1ForMouse(), false, 1);
    SetKeybordValue2(ReadKeybordValue2ForMouse(), false, 1);

    SetDialogOpen(false);
    SetDeviceVariant(0);
    SetDeviceVersion(0);
    SetLogLevel(ReadLogLevel());
    SetLogDeleteDay(ReadLogDeleteDay());
    SetHotKey(ReadHotKey(), false);
    SetIsPlayAudio(ReadIsPlayAudio(), false);
    SetSelectType(ReadSelectType(), false, 0);
    SetSelectIndex(ReadSelectIndex(), false, 0);
    SetSelectType(ReadSelectTypeForMouse(), false, 1);
    SetSelectIndex(ReadSelectIndexForMouse(), false, 1);
}

void CPresenterConfig::LoadIsUsed()
{
    char isUsed[7] = {};
    ReadIsUsed(isUsed, sizeof(isUsed), DeviceKind());
    std::lock_guard<std::mutex> guard(m_textLock);
    memcpy(m_isUsed, isUsed, sizeof(m_isUsed));
}

void CPresenterConfig::InitSearchlightSize()
{
    if (IsWideDesktop()) {
        m_searchlightWidth = 1280;
        m_searchlightHeight = 540;
        return;
    }
    int width = GetMonitorHeight(0) / 2;
    m_searchlightWidth = width;
    m_searchlightHeight = static_cast<int>(width * 0.65);
}

void CPresenterConfig::InitZoomSize()
{
    if (IsWideDesktop()) {
        m_zoomWidth = 1280;
        m_zoomHeight = 540;
        return;
    }
    int width = GetMonitorHeight(0) / 2;
    m_zoomWidth = width;
    m_zoomHeight = static_cast<int>(width * 0.65);
}

void CPresenterConfig::InitDigitalLaserSize()
{
    bool wide = IsWideDesktop();
    m_digitalLaserWidth = wide ? 56 : 28;
    m_digitalLaserHeight = wide ? 56 : 28;
    m_digitalLaserScale = wide ? 2 : 1;
}

int CPresenterConfig::DeviceKind() const
{
    DeviceKindReader reader;
    {
        std::lock_guard<std::mutex> guard(m_textLock);
        reader = m_deviceKind;
    }
    return reader ? reader() : -1;
}

bool CPresenterConfig::IsMouseDevice()
{
    int kind = DeviceKind();
    return kind == 1 || kind == 2;
}

bool CPresenterConfig::IsPresenterDevice() { return DeviceKind() == 0; }

bool CPresenterConfig::IsHelpPageShown()
{
    if (IsMouseDevice()) {
        m_helpPageShown = false;
        return false;
    }
    return m_helpPageShown;
}

// Persisted values

void CPresenterConfig::SetSearchlightBorderRound(float value, bool save)
{
    m_searchlightBorderRound = value;
    if (save) WriteSearchlightBorderRound(value);
}

void CPresenterConfig::SetSearchlightAspectRatio(float value, bool save)
{
    m_searchlightAspectRatio = value;
    if (save) WriteSearchlightAspectRatio(value);
}

void CPresenterConfig::SetSearchlightAlpha(int value, bool save)
{
    // A hand-edited or damaged AlphaVal takes the page's nearest bound.
    value = ClampAlpha(value, kMinSearchlightAlpha);
    m_searchlightAlpha = value;
    if (save) WriteSearchlightAlphaVal(value);
}

void CPresenterConfig::SetSearchlightShowMouse(bool value, bool save)
{
    m_searchlightShowMouse = value;
    if (save) WriteSearchlightShowMouse(value ? 1 : 0);
}

void CPresenterConfig::SetSearchlightSaveStatu(bool value, bool save)
{
    m_searchlightSaveStatu = value;
    if (save) WriteSearchlightSaveStatu(value ? 1 : 0);
}

void CPresenterConfig::SetZoomBorderRound(float value, bool save)
{
    m_zoomBorderRound = value;
    if (save) WriteZoomBorderRound(value);
}

void CPresenterConfig::SetZoomAspectRatio(float value, bool save)
{
    m_zoomAspectRatio = value;
    if (save) WriteZoomAspectRatio(value);
}

void CPresenterConfig::SetZoomAlpha(int value, bool save)
{
    value = ClampAlpha(value, kMinZoomAlpha);
    m_zoomAlpha = value;
    if (save) WriteZoomAlphaVal(value);
}

void CPresenterConfig::SetZoomShowMouse(bool value, bool save)
{
    m_zoomShowMouse = value;
    if (save) WriteZoomShowMouse(value ? 1 : 0);
}

void CPresenterConfig::SetZoomSaveStatu(bool value, bool save)
{
    m_zoomSaveStatu = value;
    if (save) WriteZoomSaveStatu(value ? 1 : 0);
}

void CPresenterConfig::SetZoomMom(float value, bool save)
{
    m_zoomMom = value;
    if (save) WriteZoomMom(value);
}

void CPresenterConfig::SetDigitalLaserColor(int value, bool save)
{
    m_digitalLaserColor = value;
    if (save) WriteDigitalLaserColor(value);
}

void CPresenterConfig::SetDigitalLaserSaveStatu(bool value, bool save)
{
    m_digitalLaserSaveStatu = value;
    if (save) WriteDigitalLaserSaveStatu(value ? 1 : 0);
}

void CPresenterConfig::SetLineSize(int value, bool save)
{
    m_lineSize = value;
    if (save) WriteLineSize(value);
}

void CPresenterConfig::SetLineColor(int value, bool save)
{
    m_lineColor = value;
    if (save) WriteLineColor(value);
}

void CPresenterConfig::SetMouseDPI(int value, bool save)
{
    m_mouseDPI = value;
    if (save) WriteMouseDPI(value);
}

void CPresenterConfig::SetShockIntensity(int value, bool save)
{
    m_shockIntensity = value;
    if (save) WriteShockIntensity(value);
}

void CPresenterConfig::SetIsPlayAudio(int value, bool save)
{
    m_isPlayAudio = value != 0;
    if (save) WriteIsPlayAudio(value);
}

void CPresenterConfig::SetTimerShockIntensity(int value, bool save)
{
    m_timerShockIntensity = value;
    if (save) WriteTimerShockIntensity(value);
}

void CPresenterConfig::SetIsCheckUpdate(bool value, bool save)
{
    m_isCheckUpdate = value;
    if (save) WriteIsCheckUpdate(value ? 1 : 0);
}

void CPresenterConfig::SetIsFirstRun(bool value, bool save)
{
    m_isFirstRun = value;
    if (save) WriteIsFirstRun(value ? 1 : 0);
}

void CPresenterConfig::SetHotKey(int value, bool save)
{
    m_hotKey = value;
    if (save) WriteHotKey(value);
}

// Variant-indexed values

int CPresenterConfig::GetCustomKey(int variant) const { return variant ? m_customKeyForMouse : m_customKey; }

void CPresenterConfig::SetCustomKey(int action, bool save, int variant)
{
    if (variant == 0) {
        m_customKey = action;
        if (save) WriteKey(action);
    } else if (variant == 1) {
        m_customKeyForMouse = action;
        if (save) WriteKeyForMouse(action);
    }
}

std::wstring CPresenterConfig::GetWebUrl(int variant) const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return variant ? m_webUrlForMouse : m_webUrl;
}

bool CPresenterConfig::SetWebUrl(const std::wstring& url, bool save, int variant)
{
    if (variant != 0 && variant != 1) return false;
    // Written first and kept only when the file took it: what the model holds is what the file gives back.
    if (save) {
        const int rc = variant == 0 ? WriteWebUrl(url.c_str()) : WriteWebUrlForMouse(url.c_str());
        if (rc != 0) {
            WriteLog(KMB_LOG_ERROR, "CPresenterConfig::SetWebUrl() config.ini refused the page");
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(m_textLock);
    (variant ? m_webUrlForMouse : m_webUrl) = url;
    return true;
}

int CPresenterConfig::GetKeybordValue1(int variant) const
{
    return variant ? m_keybordValue1ForMouse : m_keybordValue1;
}

void CPresenterConfig::SetKeybordValue1(int value, bool save, int variant)
{
    if (variant == 0) {
        m_keybordValue1 = value;
        if (save) WriteKeybordValue1(value);
    } else if (variant == 1) {
        m_keybordValue1ForMouse = value;
        if (save) WriteKeybordValue1ForMouse(value);
    }
}

int CPresenterConfig::GetKeybordValue2(int variant) const
{
    return variant ? m_keybordValue2ForMouse : m_keybordValue2;
}

void CPresenterConfig::SetKeybordValue2(int value, bool save, int variant)
{
    if (variant == 0) {
        m_keybordValue2 = value;
        if (save) WriteKeybordValue2(value);
    } else if (variant == 1) {
        m_keybordValue2ForMouse = value;
        if (save) WriteKeybordValue2ForMouse(value);
    }
}

int CPresenterConfig::GetSelectType(int variant) const
{
    return variant ? m_selectTypeForMouse : m_selectType;
}

void CPresenterConfig::SetSelectType(int value, bool save, int variant)
{
    if (variant == 0) {
        m_selectType = value;
        if (save) WriteSelectType(value);
    } else if (variant == 1) {
        m_selectTypeForMouse = value;
        if (save) WriteSelectTypeForMouse(value);
    }
}

int CPresenterConfig::GetSelectIndex(int variant) const
{
    return variant ? m_selectIndexForMouse : m_selectIndex;
}

void CPresenterConfig::SetSelectIndex(int value, bool save, int variant)
{
    if (variant == 0) {
        m_selectIndex = value;
        if (save) WriteSelectIndex(value);
    } else if (variant == 1) {
        m_selectIndexForMouse = value;
        if (save) WriteSelectIndexForMouse(value);
    }
}

std::wstring CPresenterConfig::GetImageUrl(int number, int variant) const
{
    return variant ? ReadImageUrlForMouse(number) : ReadImageUrl(number);
}

bool CPresenterConfig::SetImageUrl(int number, const std::wstring& path, int variant)
{
    if (variant == 0) return WriteImageUrl(number, path.c_str()) == 0;
    if (variant == 1) return WriteImageUrlForMouse(number, path.c_str()) == 0;
    return false;
}

// Order and enable texts

int CPresenterConfig::GetSelValueAt(int position) const
{
    if (position < 0 || position >= kDigits) return 0;
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_selValue[position] - '0';
}

int CPresenterConfig::GetIsUsedAt(int position) const
{
    if (position < 0 || position >= kDigits) return 0;
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_isUsed[position] - '0';
}

void CPresenterConfig::SetSelValueAt(int position, char value)
{
    if (position < 0 || position >= kDigits) return;
    std::lock_guard<std::mutex> guard(m_textLock);
    m_selValue[position] = value;
}

void CPresenterConfig::SetIsUsedAt(int position, char value)
{
    if (position < 0 || position >= kDigits) return;
    std::lock_guard<std::mutex> guard(m_textLock);
    m_isUsed[position] = value;
}

void CPresenterConfig::GetSelValue(char* buffer) const
{
    if (!buffer) return;
    std::lock_guard<std::mutex> guard(m_textLock);
    memcpy(buffer, m_selValue, sizeof(m_selValue));
}

void CPresenterConfig::GetIsUsed(char* buffer) const
{
    if (!buffer) return;
    std::lock_guard<std::mutex> guard(m_textLock);
    memcpy(buffer, m_isUsed, sizeof(m_isUsed));
}

// Run-time texts

std::wstring CPresenterConfig::GetUpdateDate() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_updateDate;
}

void CPresenterConfig::SetUpdateDate(const std::wstring& date)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_updateDate = date;
}

std::wstring CPresenterConfig::GetCheckUpdateUrl() const
{
    std::lock_guard<std::mutex> guard(m_textLock);
    return m_checkUpdateUrl;
}

void CPresenterConfig::SetCheckUpdateUrl(const std::wstring& url)
{
    std::lock_guard<std::mutex> guard(m_textLock);
    m_checkUpdateUrl = url;
}

#include "windows/app/settings/ConfigFile.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "windows/app/settings/IniFile.h"
#include "windows/app/util/DateUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

const ConfigKeyInfo kConfigKeys[static_cast<size_t>(ConfigKey::Count)] = {
    {"FunSelect", "NewVersion", ConfigType::Int, 0, 0.0f, nullptr},
    {"FunSelect", "SelValue", ConfigType::Text, 0, 0.0f, "123456"},
    {"FunSelect", "IsUsed", ConfigType::Text, 0, 0.0f, "111110"},
    {"FunSelect", "Mouse_SelValue", ConfigType::Text, 0, 0.0f, ""},
    {"FunSelect", "Mouse_IsUsed", ConfigType::Text, 0, 0.0f, ""},
    {"FunSelect", "HotKey", ConfigType::Int, 3, 0.0f, nullptr},
    {"FunSet_Set", "MouseDPI", ConfigType::Int, 80, 0.0f, nullptr},
    {"FunSet_Set", "ShockIntensity", ConfigType::Int, 2, 0.0f, nullptr},
    {"FunSet_Searchlight", "ShowMouse", ConfigType::Int, 0, 0.0f, nullptr},
    {"FunSet_Searchlight", "SaveStatu", ConfigType::Int, 0, 0.0f, nullptr},
    {"FunSet_Searchlight", "BorderRound", ConfigType::Float, 0, 0.5f, nullptr},
    {"FunSet_Searchlight", "AspectRatio", ConfigType::Float, 0, 0.5f, nullptr},
    {"FunSet_Searchlight", "AlphaVal", ConfigType::Int, 100, 0.0f, nullptr},
    {"FunSet_DigitalLaser", "SaveStatu", ConfigType::Int, 0, 0.0f, nullptr},
    {"FunSet_DigitalLaser", "DigitalLaserColor", ConfigType::Int, 1, 0.0f, nullptr},
    {"FunSet_Zoom", "ShowMouse", ConfigType::Int, 0, 0.0f, nullptr},
    {"FunSet_Zoom", "SaveStatu", ConfigType::Int, 0, 0.0f, nullptr},
    {"FunSet_Zoom", "BorderRound", ConfigType::Float, 0, 0.5f, nullptr},
    {"FunSet_Zoom", "AspectRatio", ConfigType::Float, 0, 0.5f, nullptr},
    {"FunSet_Zoom", "AlphaVal", ConfigType::Int, 100, 0.0f, nullptr},
    {"FunSet_Zoom", "ZoomMom", ConfigType::Float, 0, 2.0f, nullptr},
    {"FunSet_Postil", "LineColor", ConfigType::Int, 4, 0.0f, nullptr},
    {"FunSet_Postil", "LineSize", ConfigType::IntFromFloat, 0, 6.0f, nullptr},
    {"FunSet_Postil", "MovementSpeed", ConfigType::Int, 40, 0.0f, nullptr},
    {"FunSet_Postil", "IsControlSpeed", ConfigType::Int, 0, 0.0f, nullptr},
    {"TimerSet", "Countdown", ConfigType::Int, 45, 0.0f, nullptr},
    {"TimerSet", "ShockIntensity", ConfigType::Int, 2, 0.0f, nullptr},
    {"TimerSet", "IsPlayAudio", ConfigType::Int, 1, 0.0f, nullptr},
    {"UpdateVersion", "IsCheckUpdate", ConfigType::Int, 0, 0.0f, nullptr},
    {"UpdateVersion", "UpdateDate", ConfigType::Text, 0, 0.0f, ""},
    {"UpdateVersion", "IsFirstRun", ConfigType::Int, 1, 0.0f, nullptr},
    {"CustomKey", "key", ConfigType::Int, 1, 0.0f, nullptr},
    {"CustomKey", "keyForMouse", ConfigType::Int, 1, 0.0f, nullptr},
    {"CustomKey", "weburl", ConfigType::Text, 0, 0.0f, ""},
    {"CustomKey", "weburlForMouse", ConfigType::Text, 0, 0.0f, ""},
    {"CustomKey", "keybordValue1", ConfigType::Int, -1, 0.0f, nullptr},
    {"CustomKey", "keybordValue2", ConfigType::Int, -1, 0.0f, nullptr},
    {"CustomKey", "keybordValue1ForMouse", ConfigType::Int, -1, 0.0f, nullptr},
    {"CustomKey", "keybordValue2ForMouse", ConfigType::Int, -1, 0.0f, nullptr},
    {"CustomKey", "SelectType", ConfigType::Int, 1, 0.0f, nullptr},
    {"CustomKey", "SelectIndex", ConfigType::Int, 1, 0.0f, nullptr},
    {"CustomKey", "Image%dUrl", ConfigType::Text, 0, 0.0f, ""},
    {"CustomKey", "SelectTypeForMouse", ConfigType::Int, 1, 0.0f, nullptr},
    {"CustomKey", "SelectIndexForMouse", ConfigType::Int, 1, 0.0f, nullptr},
    {"CustomKey", "Image%dUrlForMouse", ConfigType::Text, 0, 0.0f, ""},
    {"Log", "Log_Level", ConfigType::Int, 1, 0.0f, nullptr},
    {"Log", "Log_Delete_Day", ConfigType::Int, 7, 0.0f, nullptr},
};

namespace {

char g_configPath[MAX_PATH] = "";
std::atomic<int> g_startMouseDPI{80};

// Text values: web pages and picture paths up to 1023 bytes, the rest shorter.
constexpr size_t kTextBuffer = 1024;

std::string KeyName(const ConfigKeyInfo& info, int imageNumber)
{
    if (!strstr(info.key, "%d")) return info.key;
    char key[128];
    snprintf(key, sizeof(key), info.key, imageNumber);
    return key;
}

}  // namespace

bool FitsConfigText(const wchar_t* value)
{
    std::string ansi;
    return WideToAnsiExact(value, &ansi);
}

int WriteAnsiText(ConfigKey key, const wchar_t* value, int imageNumber)
{
    std::string ansi;
    // A character the file's code page lacks would come back as "?": the address or path would be
    // saved broken.
    if (!WideToAnsiExact(value, &ansi)) {
        WriteLog(KMB_LOG_ERROR, "WriteConfigText() refused a text the ANSI code page cannot hold [%s] %s",
                 ConfigKeyOf(key).section, ConfigKeyOf(key).key);
        return -1;
    }
    return WriteConfigText(key, ansi.c_str(), imageNumber);
}

const ConfigKeyInfo& ConfigKeyOf(ConfigKey key) { return kConfigKeys[static_cast<size_t>(key)]; }

const char* GetConfigPath() { return g_configPath; }

int FormatPath(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, MAX_PATH, format, args);
    va_end(args);
    return length;
}

int GetStartMouseDPI() { return g_startMouseDPI.load(); }

namespace {

// The program folder in the form the narrow file calls take; false (and no path) when it has none.
bool FormatConfigPath()
{
    const std::string folder = GetModuleDirAnsi();
    if (folder.empty()) {
        g_configPath[0] = '\0';
        return false;
    }
    FormatPath(g_configPath, "%s\\config.ini", folder.c_str());
    return true;
}

}  // namespace

bool IsConfigWritable() { return FormatConfigPath() && IniCanWrite(g_configPath); }

int InitConfigDefaults()
{
    FormatConfigPath();

    if (ReadNewVersion() != 1) {
        WriteIsUsed("111110");
        WriteMouseIsUsed("111110");
        WriteNewVersion(1);
    }
    if (ReadMouseSelValue().empty()) {
        WriteSelValue("123456");
        WriteIsUsed("111110");
        WriteMouseSelValue("123456");
        WriteMouseIsUsed("111110");
    }
    g_startMouseDPI = ReadMouseDPI();
    return g_startMouseDPI.load();
}

int ReadConfigInt(ConfigKey key)
{
    const ConfigKeyInfo& info = ConfigKeyOf(key);
    if (info.type == ConfigType::IntFromFloat)
        return TruncateWithin(IniGetFloat(info.section, info.key, g_configPath, info.floatDefault), INT_MIN,
                              INT_MAX);
    return IniGetInt(info.section, info.key, g_configPath, info.intDefault);
}

float ReadConfigFloat(ConfigKey key)
{
    const ConfigKeyInfo& info = ConfigKeyOf(key);
    return IniGetFloat(info.section, info.key, g_configPath, info.floatDefault);
}

std::string ReadConfigText(ConfigKey key, int imageNumber)
{
    const ConfigKeyInfo& info = ConfigKeyOf(key);
    char value[kTextBuffer];
    IniGetString(info.section, KeyName(info, imageNumber).c_str(), g_configPath, value, sizeof(value),
                 info.textDefault ? info.textDefault : "");
    return value;
}

int WriteConfigInt(ConfigKey key, int value)
{
    const ConfigKeyInfo& info = ConfigKeyOf(key);
    return IniSetInt(info.section, info.key, value, g_configPath);
}

int WriteConfigFloat(ConfigKey key, float value)
{
    const ConfigKeyInfo& info = ConfigKeyOf(key);
    return IniSetFloat(info.section, info.key, value, g_configPath);
}

int WriteConfigText(ConfigKey key, const char* value, int imageNumber)
{
    const ConfigKeyInfo& info = ConfigKeyOf(key);
    return IniSetString(info.section, KeyName(info, imageNumber).c_str(), value ? value : "", g_configPath);
}

// FunSelect

int ReadNewVersion() { return ReadConfigInt(ConfigKey::NewVersion); }
int WriteNewVersion(int value) { return WriteConfigInt(ConfigKey::NewVersion, value); }

bool IsOrderText(const char* text)
{
    if (text == nullptr || std::strlen(text) != 6 || text[0] != '1') return false;
    bool seen[7] = {};
    for (int i = 0; i < 6; ++i) {
        const int id = text[i] - '0';
        if (id < 1 || id > 6 || seen[id]) return false;
        seen[id] = true;
    }
    return true;
}

bool IsEnableText(const char* text)
{
    if (text == nullptr || std::strlen(text) != 6) return false;
    for (int i = 0; i < 6; ++i)
        if (text[i] != '0' && text[i] != '1') return false;
    return true;
}

namespace {

// A hand-edited or cut text would give the pages and the key state machine ids outside 1-6, a
// function twice or a row past the sixth: such a text reads as the default.
void ReadDigitText(ConfigKey key, bool (*valid)(const char*), char* buffer, size_t size)
{
    const ConfigKeyInfo& info = ConfigKeyOf(key);
    IniGetString(info.section, info.key, g_configPath, buffer, size, info.textDefault);
    if (size == 0 || valid(buffer)) return;
    WriteLog(KMB_LOG_WARN, "config.ini %s=%s is damaged, %s used", info.key, buffer, info.textDefault);
    std::snprintf(buffer, size, "%s", info.textDefault);
}

}  // namespace

void ReadSelValue(char* buffer, size_t size, int /*devType*/)
{
    ReadDigitText(ConfigKey::SelValue, IsOrderText, buffer, size);
}

int WriteSelValue(const char* value, int /*devType*/) { return WriteConfigText(ConfigKey::SelValue, value); }

void ReadIsUsed(char* buffer, size_t size, int /*devType*/)
{
    ReadDigitText(ConfigKey::IsUsed, IsEnableText, buffer, size);
    // The first row (the mouse) has no switch on the page, which never stores it off: read as the page
    // would have stored it. Nothing is written back.
    if (size > 0 && buffer[0] == '0') {
        WriteLog(KMB_LOG_WARN, "config.ini IsUsed=%s has the first row off, read with it on", buffer);
        buffer[0] = '1';
    }
}

int WriteIsUsed(const char* value, int /*devType*/) { return WriteConfigText(ConfigKey::IsUsed, value); }

void LogDamagedFunctionTexts()
{
    char text[7] = {};
    ReadSelValue(text, sizeof(text));
    ReadIsUsed(text, sizeof(text));
}

std::string ReadMouseSelValue() { return ReadConfigText(ConfigKey::MouseSelValue); }
int WriteMouseSelValue(const char* value) { return WriteConfigText(ConfigKey::MouseSelValue, value); }
std::string ReadMouseIsUsed() { return ReadConfigText(ConfigKey::MouseIsUsed); }
int WriteMouseIsUsed(const char* value) { return WriteConfigText(ConfigKey::MouseIsUsed, value); }
int ReadHotKey() { return ReadConfigInt(ConfigKey::HotKey); }
int WriteHotKey(int value) { return WriteConfigInt(ConfigKey::HotKey, value); }

// FunSet_Set

int ReadMouseDPI() { return ReadConfigInt(ConfigKey::MouseDPI); }

int WriteMouseDPI(int value)
{
    g_startMouseDPI = value;
    return WriteConfigInt(ConfigKey::MouseDPI, value);
}

int ReadShockIntensity() { return ReadConfigInt(ConfigKey::ShockIntensity); }
int WriteShockIntensity(int value) { return WriteConfigInt(ConfigKey::ShockIntensity, value); }

// FunSet_Searchlight

int ReadSearchlightShowMouse() { return ReadConfigInt(ConfigKey::SearchlightShowMouse); }
int WriteSearchlightShowMouse(int value) { return WriteConfigInt(ConfigKey::SearchlightShowMouse, value); }
int ReadSearchlightSaveStatu() { return ReadConfigInt(ConfigKey::SearchlightSaveStatu); }
int WriteSearchlightSaveStatu(int value) { return WriteConfigInt(ConfigKey::SearchlightSaveStatu, value); }
float ReadSearchlightBorderRound() { return ReadConfigFloat(ConfigKey::SearchlightBorderRound); }
int WriteSearchlightBorderRound(float value)
{
    return WriteConfigFloat(ConfigKey::SearchlightBorderRound, value);
}
float ReadSearchlightAspectRatio() { return ReadConfigFloat(ConfigKey::SearchlightAspectRatio); }
int WriteSearchlightAspectRatio(float value)
{
    return WriteConfigFloat(ConfigKey::SearchlightAspectRatio, value);
}
int ReadSearchlightAlphaVal() { return ReadConfigInt(ConfigKey::SearchlightAlphaVal); }
int WriteSearchlightAlphaVal(int value) { return WriteConfigInt(ConfigKey::SearchlightAlphaVal, value); }

// FunSet_DigitalLaser

int ReadDigitalLaserSaveStatu() { return ReadConfigInt(ConfigKey::DigitalLaserSaveStatu); }
int WriteDigitalLaserSaveStatu(int value) { return WriteConfigInt(ConfigKey::DigitalLaserSaveStatu, value); }
int ReadDigitalLaserColor() { return ReadConfigInt(ConfigKey::DigitalLaserColor); }
int WriteDigitalLaserColor(int value) { return WriteConfigInt(ConfigKey::DigitalLaserColor, value); }

// FunSet_Zoom

int ReadZoomShowMouse() { return ReadConfigInt(ConfigKey::ZoomShowMouse); }
int WriteZoomShowMouse(int value) { return WriteConfigInt(ConfigKey::ZoomShowMouse, value); }
int ReadZoomSaveStatu() { return ReadConfigInt(ConfigKey::ZoomSaveStatu); }
int WriteZoomSaveStatu(int value) { return WriteConfigInt(ConfigKey::ZoomSaveStatu, value); }
float ReadZoomBorderRound() { return ReadConfigFloat(ConfigKey::ZoomBorderRound); }
int WriteZoomBorderRound(float value) { return WriteConfigFloat(ConfigKey::ZoomBorderRound, value); }
float ReadZoomAspectRatio() { return ReadConfigFloat(ConfigKey::ZoomAspectRatio); }
int WriteZoomAspectRatio(float value) { return WriteConfigFloat(ConfigKey::ZoomAspectRatio, value); }
int ReadZoomAlphaVal() { return ReadConfigInt(ConfigKey::ZoomAlphaVal); }
int WriteZoomAlphaVal(int value) { return WriteConfigInt(ConfigKey::ZoomAlphaVal, value); }
float ReadZoomMom() { return ReadConfigFloat(ConfigKey::ZoomMom); }
int WriteZoomMom(float value) { return WriteConfigFloat(ConfigKey::ZoomMom, value); }

// FunSet_Postil

int ReadLineColor() { return ReadConfigInt(ConfigKey::LineColor); }
int WriteLineColor(int value) { return WriteConfigInt(ConfigKey::LineColor, value); }
int ReadLineSize() { return ReadConfigInt(ConfigKey::LineSize); }
int WriteLineSize(int value) { return WriteConfigInt(ConfigKey::LineSize, value); }
int ReadMovementSpeed() { return ReadConfigInt(ConfigKey::MovementSpeed); }
int WriteMovementSpeed(int value) { return WriteConfigInt(ConfigKey::MovementSpeed, value); }
int ReadIsControlSpeed() { return ReadConfigInt(ConfigKey::IsControlSpeed); }
int WriteIsControlSpeed(int value) { return WriteConfigInt(ConfigKey::IsControlSpeed, value); }

// TimerSet

int ReadCountdown() { return ReadConfigInt(ConfigKey::Countdown); }
int WriteCountdown(int value) { return WriteConfigInt(ConfigKey::Countdown, value); }
int ReadTimerShockIntensity() { return ReadConfigInt(ConfigKey::TimerShockIntensity); }
int WriteTimerShockIntensity(int value) { return WriteConfigInt(ConfigKey::TimerShockIntensity, value); }
int ReadIsPlayAudio() { return ReadConfigInt(ConfigKey::IsPlayAudio); }
int WriteIsPlayAudio(int value) { return WriteConfigInt(ConfigKey::IsPlayAudio, value); }

// UpdateVersion

int ReadIsCheckUpdate() { return ReadConfigInt(ConfigKey::IsCheckUpdate); }
int WriteIsCheckUpdate(int value) { return WriteConfigInt(ConfigKey::IsCheckUpdate, value); }

std::wstring ReadUpdateDate()
{
    const ConfigKeyInfo& info = ConfigKeyOf(ConfigKey::UpdateDate);
    char value[64];
    IniGetString(info.section, info.key, g_configPath, value, sizeof(value), "");
    if (value[0] == '\0') return AnsiToWide(TodayText());
    return AnsiToWide(value);
}

int WriteUpdateDate(const char* value) { return WriteConfigText(ConfigKey::UpdateDate, value); }
int WriteUpdateDate(const wchar_t* value) { return WriteUpdateDate(WideToAnsi(value).c_str()); }
int ReadIsFirstRun() { return ReadConfigInt(ConfigKey::IsFirstRun); }
int WriteIsFirstRun(int value) { return WriteConfigInt(ConfigKey::IsFirstRun, value); }

// CustomKey

int ReadKey() { return ReadConfigInt(ConfigKey::Key); }
int WriteKey(int value) { return WriteConfigInt(ConfigKey::Key, value); }
int ReadKeyForMouse() { return ReadConfigInt(ConfigKey::KeyForMouse); }
int WriteKeyForMouse(int value) { return WriteConfigInt(ConfigKey::KeyForMouse, value); }
std::wstring ReadWebUrl() { return AnsiToWide(ReadConfigText(ConfigKey::WebUrl)); }
int WriteWebUrl(const char* value) { return WriteConfigText(ConfigKey::WebUrl, value); }
int WriteWebUrl(const wchar_t* value) { return WriteAnsiText(ConfigKey::WebUrl, value); }
std::wstring ReadWebUrlForMouse() { return AnsiToWide(ReadConfigText(ConfigKey::WebUrlForMouse)); }
int WriteWebUrlForMouse(const char* value) { return WriteConfigText(ConfigKey::WebUrlForMouse, value); }
int WriteWebUrlForMouse(const wchar_t* value) { return WriteAnsiText(ConfigKey::WebUrlForMouse, value); }
int ReadKeybordValue1() { return ReadConfigInt(ConfigKey::KeybordValue1); }
int WriteKeybordValue1(int value) { return WriteConfigInt(ConfigKey::KeybordValue1, value); }
int ReadKeybordValue2() { return ReadConfigInt(ConfigKey::KeybordValue2); }
int WriteKeybordValue2(int value) { return WriteConfigInt(ConfigKey::KeybordValue2, value); }
int ReadKeybordValue1ForMouse() { return ReadConfigInt(ConfigKey::KeybordValue1ForMouse); }
int WriteKeybordValue1ForMouse(int value) { return WriteConfigInt(ConfigKey::KeybordValue1ForMouse, value); }
int ReadKeybordValue2ForMouse() { return ReadConfigInt(ConfigKey::KeybordValue2ForMouse); }
int WriteKeybordValue2ForMouse(int value) { return WriteConfigInt(ConfigKey::KeybordValue2ForMouse, value); }
int ReadSelectType() { return ReadConfigInt(ConfigKey::SelectType); }
int WriteSelectType(int value) { return WriteConfigInt(ConfigKey::SelectType, value); }
int ReadSelectIndex() { return ReadConfigInt(ConfigKey::SelectIndex); }
int WriteSelectIndex(int value) { return WriteConfigInt(ConfigKey::SelectIndex, value); }
std::wstring ReadImageUrl(int number) { return AnsiToWide(ReadConfigText(ConfigKey::ImageUrl, number)); }
int WriteImageUrl(int number, const char* value)
{
    return WriteConfigText(ConfigKey::ImageUrl, value, number);
}
int WriteImageUrl(int number, const wchar_t* value) { return WriteAnsiText(ConfigKey::ImageUrl, value, number); }
int ReadSelectTypeForMouse() { return ReadConfigInt(ConfigKey::SelectTypeForMouse); }
int WriteSelectTypeForMouse(int value) { return WriteConfigInt(ConfigKey::SelectTypeForMouse, value); }
int ReadSelectIndexForMouse() { return ReadConfigInt(ConfigKey::SelectIndexForMouse); }
int WriteSelectIndexForMouse(int value) { return WriteConfigInt(ConfigKey::SelectIndexForMouse, value); }
std::wstring ReadImageUrlForMouse(int number)
{
    return AnsiToWide(ReadConfigText(ConfigKey::ImageUrlForMouse, number));
}
int WriteImageUrlForMouse(int number, const char* value)
{
    return WriteConfigText(ConfigKey::ImageUrlForMouse, value, number);
}
int WriteImageUrlForMouse(int number, const wchar_t* value)
{
    return WriteAnsiText(ConfigKey::ImageUrlForMouse, value, number);
}

// Log

int ReadLogLevel() { return ReadConfigInt(ConfigKey::LogLevel); }
int WriteLogLevel(int value) { return WriteConfigInt(ConfigKey::LogLevel, value); }
int ReadLogDeleteDay() { return ReadConfigInt(ConfigKey::LogDeleteDay); }
int WriteLogDeleteDay(int value) { return WriteConfigInt(ConfigKey::LogDeleteDay, value); }

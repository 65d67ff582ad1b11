// config.ini in the program folder: the table of every key with its reader default, and
// one reader and one writer per key. Each accessor opens the file on every call.
#pragma once

#include <cstddef>
#include <string>

enum class ConfigType { Int, Float, IntFromFloat, Text };

struct ConfigKeyInfo {
    const char* section;
    const char* key;  // "Image%dUrl" and "Image%dUrlForMouse" take the picture number
    ConfigType type;
    int intDefault;
    float floatDefault;
    const char* textDefault;
};

// Index into kConfigKeys.
enum class ConfigKey {
    NewVersion,
    SelValue,
    IsUsed,
    MouseSelValue,
    MouseIsUsed,
    HotKey,
    MouseDPI,
    ShockIntensity,
    SearchlightShowMouse,
    SearchlightSaveStatu,
    SearchlightBorderRound,
    SearchlightAspectRatio,
    SearchlightAlphaVal,
    DigitalLaserSaveStatu,
    DigitalLaserColor,
    ZoomShowMouse,
    ZoomSaveStatu,
    ZoomBorderRound,
    ZoomAspectRatio,
    ZoomAlphaVal,
    ZoomMom,
    LineColor,
    LineSize,
    MovementSpeed,
    IsControlSpeed,
    Countdown,
    TimerShockIntensity,
    IsPlayAudio,
    IsCheckUpdate,
    UpdateDate,
    IsFirstRun,
    Key,
    KeyForMouse,
    WebUrl,
    WebUrlForMouse,
    KeybordValue1,
    KeybordValue2,
    KeybordValue1ForMouse,
    KeybordValue2ForMouse,
    SelectType,
    SelectIndex,
    ImageUrl,
    SelectTypeForMouse,
    SelectIndexForMouse,
    ImageUrlForMouse,
    LogLevel,
    LogDeleteDay,
    Count
};

extern const ConfigKeyInfo kConfigKeys[static_cast<size_t>(ConfigKey::Count)];
const ConfigKeyInfo& ConfigKeyOf(ConfigKey key);

// Formats the path (program folder + "\config.ini") and writes the first-run and layout
// defaults; returns the pointer speed read at start.
int InitConfigDefaults();
// Formats the path as InitConfigDefaults does and tells whether a setting written there would stay:
// false also when the program folder has no path the file calls take.
bool IsConfigWritable();
// The path formatted by InitConfigDefaults (empty before).
const char* GetConfigPath();
// Formats into a buffer of MAX_PATH bytes; returns the formatted length.
int FormatPath(char* buffer, const char* format, ...);
// The pointer speed read by InitConfigDefaults, or last written.
int GetStartMouseDPI();

// Generic access by table entry (the named accessors below are built on these).
int ReadConfigInt(ConfigKey key);
float ReadConfigFloat(ConfigKey key);
std::string ReadConfigText(ConfigKey key, int imageNumber = 0);
int WriteConfigInt(ConfigKey key, int value);
int WriteConfigFloat(ConfigKey key, float value);
int WriteConfigText(ConfigKey key, const char* value, int imageNumber = 0);
// Wide text converted to the file's ANSI code page; -1 (logged, file unchanged) when it does not
// convert exactly.
int WriteAnsiText(ConfigKey key, const wchar_t* value, int imageNumber = 0);
// The text converts exactly to the file's ANSI code page.
bool FitsConfigText(const wchar_t* value);

// FunSelect. The device-kind arguments are kept for the callers and ignored.
int ReadNewVersion();
int WriteNewVersion(int value);
// Six digits holding 1-6 once each, 1 first.
bool IsOrderText(const char* text);
// Six digits 0 or 1.
bool IsEnableText(const char* text);
// A damaged text reads as the default, with a log line.
void ReadSelValue(char* buffer, size_t size, int devType = 0);
int WriteSelValue(const char* value, int devType = 0);
void ReadIsUsed(char* buffer, size_t size, int devType = 0);
int WriteIsUsed(const char* value, int devType = 0);
// Start-up reads the order and enable texts before its log runs: once the log runs it reads them
// again, so that a damaged one is logged.
void LogDamagedFunctionTexts();
std::string ReadMouseSelValue();
int WriteMouseSelValue(const char* value);
std::string ReadMouseIsUsed();
int WriteMouseIsUsed(const char* value);
int ReadHotKey();
int WriteHotKey(int value);

// FunSet_Set
int ReadMouseDPI();
int WriteMouseDPI(int value);
int ReadShockIntensity();
int WriteShockIntensity(int value);

// FunSet_Searchlight
int ReadSearchlightShowMouse();
int WriteSearchlightShowMouse(int value);
int ReadSearchlightSaveStatu();
int WriteSearchlightSaveStatu(int value);
float ReadSearchlightBorderRound();
int WriteSearchlightBorderRound(float value);
float ReadSearchlightAspectRatio();
int WriteSearchlightAspectRatio(float value);
int ReadSearchlightAlphaVal();
int WriteSearchlightAlphaVal(int value);

// FunSet_DigitalLaser
int ReadDigitalLaserSaveStatu();
int WriteDigitalLaserSaveStatu(int value);
int ReadDigitalLaserColor();
int WriteDigitalLaserColor(int value);

// FunSet_Zoom
int ReadZoomShowMouse();
int WriteZoomShowMouse(int value);
int ReadZoomSaveStatu();
int WriteZoomSaveStatu(int value);
float ReadZoomBorderRound();
int WriteZoomBorderRound(float value);
float ReadZoomAspectRatio();
int WriteZoomAspectRatio(float value);
int ReadZoomAlphaVal();
int WriteZoomAlphaVal(int value);
float ReadZoomMom();
int WriteZoomMom(float value);

// FunSet_Postil
int ReadLineColor();
int WriteLineColor(int value);
int ReadLineSize();
int WriteLineSize(int value);
int ReadMovementSpeed();
int WriteMovementSpeed(int value);
int ReadIsControlSpeed();
int WriteIsControlSpeed(int value);

// TimerSet
int ReadCountdown();
int WriteCountdown(int value);
int ReadTimerShockIntensity();
int WriteTimerShockIntensity(int value);
int ReadIsPlayAudio();
int WriteIsPlayAudio(int value);

// UpdateVersion
int ReadIsCheckUpdate();
int WriteIsCheckUpdate(int value);
// Today as "%d-%d-%d" when nothing is stored (not written back).
std::wstring ReadUpdateDate();
int WriteUpdateDate(const char* value);
int WriteUpdateDate(const wchar_t* value);
int ReadIsFirstRun();
int WriteIsFirstRun(int value);

// CustomKey
int ReadKey();
int WriteKey(int value);
int ReadKeyForMouse();
int WriteKeyForMouse(int value);
std::wstring ReadWebUrl();
int WriteWebUrl(const char* value);
int WriteWebUrl(const wchar_t* value);
std::wstring ReadWebUrlForMouse();
int WriteWebUrlForMouse(const char* value);
int WriteWebUrlForMouse(const wchar_t* value);
int ReadKeybordValue1();
int WriteKeybordValue1(int value);
int ReadKeybordValue2();
int WriteKeybordValue2(int value);
int ReadKeybordValue1ForMouse();
int WriteKeybordValue1ForMouse(int value);
int ReadKeybordValue2ForMouse();
int WriteKeybordValue2ForMouse(int value);
int ReadSelectType();
int WriteSelectType(int value);
int ReadSelectIndex();
int WriteSelectIndex(int value);
std::wstring ReadImageUrl(int number);
int WriteImageUrl(int number, const char* value);
int WriteImageUrl(int number, const wchar_t* value);
int ReadSelectTypeForMouse();
int WriteSelectTypeForMouse(int value);
int ReadSelectIndexForMouse();
int WriteSelectIndexForMouse(int value);
std::wstring ReadImageUrlForMouse(int number);
int WriteImageUrlForMouse(int number, const char* value);
int WriteImageUrlForMouse(int number, const wchar_t* value);

// Log
int ReadLogLevel();
int WriteLogLevel(int value);
int ReadLogDeleteDay();
int WriteLogDeleteDay(int value);

/*
 * Runs the action bound to a custom key. OnPressPageDownKey looks up the action code for a variant
 * in the config and hands it to one handler, which sends keys, changes a colour, opens a page or
 * calls into another module. Two guards limit repeats while a key is held: the done flag kept in
 * the config, and a last-action stamp compared with a minimum gap. A guarded handler checks its
 * guard first and sets it after acting. The key direction and the page opener are atomics, so they
 * can be replaced while an action runs.
 */
#include "windows/app/functions/CustomKeyActions.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
#include <cwctype>

#include "core/KMBClock.h"
#include "windows/app/functions/CBlankScreenUI.h"
#include "windows/app/functions/PresentationControl.h"
#include "windows/app/notices/ToolTip_Fun.h"
#include "windows/app/settings/CPresenterConfig.h"
#include "windows/app/util/InputSeam.h"
#include "windows/app/util/MonitorUtils.h"
#include "windows/app/util/TextUtils.h"
#include "windows/device/KMBLog.h"

namespace {

// The last direction stays in force until SetKeyDirection replaces it; no action here clears it.
std::atomic<int> g_keyDirection{0};
std::atomic<WebPageOpener> g_webPageOpener{nullptr};

constexpr int kDirectionForward = 1;
constexpr int kDirectionBack = 2;
constexpr int kLastLaserColor = 3;
constexpr int kLastPenColor = 4;
constexpr int kNoKey = -1;

// Indexed by action code, so the order must follow KMBCustomAction and a new code needs its name
// here. Slot 0 is null because OnPressPageDownKey returns before it would log that code.
const char* const kActionNames[] = {
    nullptr,
    "KMB_CUSTOM_BLANK_SCREEN",
    "KMB_CUSTOM_VIDEO",
    "KMB_CUSTOM_AUDIO",
    "KMB_CUSTOM_SCROLL",
    "KMB_CUSTOM_OPEN_DISK",
    "KMB_CUSTOM_DIGITAL_COLOR",
    "KMB_CUSTOM_POSTIL_COLOR",
    "KMB_CUSTOM_WEB",
    "KMB_CUSTOM_KEYBORD",
    "KMB_CUSTOM_DISPLAYONTOP",
    "KMB_CUSTOM_PPT_FULLSCREEN",
    "KMB_CUSTOM_SOUND_OFF",
    "KMB_CUSTOM_VIDEO_PLAY_PAUSE",
};

CPresenterConfig* Config() { return CPresenterConfig::GetInstance(); }

// The done flag is set here but not cleared by any action, so once it is set the actions that test
// it do nothing until it is reset elsewhere.
bool Done() { return Config()->IsCustomActionDone(); }
void MarkDone() { Config()->SetCustomActionDone(true); }

// The timed actions share one stamp with the slide-show and front-window actions.
bool TooSoon(uint64_t gapMs) { return KMBNowMs() - GetLastActionTime() < gapMs; }
// Called after the action, so the gap counts from its end. Because the stamp is shared, a volume
// step also holds back a video key for the next 500 ms.
void Stamp() { SetLastActionTime(KMBNowMs()); }

POINT CursorPos()
{
    POINT pt{};
    KMBGetCursor()->GetPos(&pt);
    return pt;
}

// The display the cursor acts on: the second one once it is past the first, else the first.
int CursorDisplayHeight(POINT pt)
{
    const int display = GetMonitorCount() > 1 && IsBeyondFirstMonitor(pt.x, pt.y) ? 1 : 0;
    return GetMonitorHeight(display);
}

// Doubling y avoids the rounding of height / 2, and the 64-bit product cannot overflow. With
// height 1080, y 539 gives 1078 and is the upper half, while y 540 gives 1080 and is the lower.
bool InLowerHalf(int y, int height) { return static_cast<int64_t>(y) * 2 >= height; }

void PressMediaKey(WORD vk) { KMBPressKey(vk, true); }

bool IsSchemeChar(wchar_t c) { return iswalnum(c) || c == L'+' || c == L'-' || c == L'.'; }

void ShellOpen(const wchar_t* url)
{
    ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWMAXIMIZED);
}

// The cursor's height on the screen picks the track: at y 800 of 1080 the previous one, at y 200
// the next.
void OnVideoControl()
{
    const POINT pt = CursorPos();
    if (InLowerHalf(pt.y, CursorDisplayHeight(pt))) {
        PressMediaKey(VK_MEDIA_PREV_TRACK);
        WriteLog(KMB_LOG_INFO, "OnVideoControl 视频快退 %d", static_cast<int>(pt.y));
    } else {
        PressMediaKey(VK_MEDIA_NEXT_TRACK);
        WriteLog(KMB_LOG_INFO, "OnVideoControl 视频快进 %d", static_cast<int>(pt.y));
    }
    // OnVideoKey does not test this flag, so a held key still repeats once the gap has passed; the
    // mark affects the actions that do test it.
    MarkDone();
}

void SetVolumeByCursor()
{
    const POINT pt = CursorPos();
    PressMediaKey(InLowerHalf(pt.y, CursorDisplayHeight(pt)) ? VK_VOLUME_DOWN : VK_VOLUME_UP);
    MarkDone();
}

// The mouse kinds step forward or back by the key direction; without one nothing goes out.
void PressByDirection(WORD forward, WORD back)
{
    // Read once, so a change from another thread between the two tests cannot send both keys.
    const int direction = g_keyDirection.load();
    if (direction == kDirectionForward) PressMediaKey(forward);
    if (direction == kDirectionBack) PressMediaKey(back);
}

}  // namespace

void SetWebPageOpener(WebPageOpener opener) { g_webPageOpener.store(opener); }

void SetKeyDirection(int direction) { g_keyDirection.store(direction); }
int GetKeyDirection() { return g_keyDirection.load(); }

int OnPressPageDownKey(int variant)
{
    CPresenterConfig* config = Config();
    if (config->IsHelpPageShown()) return 0;
    const int action = config->GetCustomKey(variant);
    if (action == KMB_CUSTOM_NONE) {
        WriteLog(KMB_LOG_INFO, "OnPressPageDownKey() Not Operation");
        return 0;
    }
    // Keeps a code from the config inside kActionNames: 14, for example, ends here and returns 0.
    if (action < KMB_CUSTOM_BLANK_SCREEN || action > KMB_CUSTOM_VIDEO_PLAY_PAUSE) return 0;
    WriteLog(KMB_LOG_DEBUG, "OnPressPageDownKey() %s", kActionNames[action]);
    switch (action) {
        case KMB_CUSTOM_BLANK_SCREEN:
            ShowBlankScreen();
            break;
        case KMB_CUSTOM_VIDEO:
            OnVideoKey();
            break;
        case KMB_CUSTOM_AUDIO:
            OnAudioKey();
            break;
        case KMB_CUSTOM_SCROLL:
            OnScrollKey();
            break;
        case KMB_CUSTOM_OPEN_DISK:
            OnOpenDisk();
            break;
        case KMB_CUSTOM_DIGITAL_COLOR:
            OnSwitchDigitalColor_Presenter();
            break;
        case KMB_CUSTOM_POSTIL_COLOR:
            OnSwitchPostilColor_Presenter();
            break;
        case KMB_CUSTOM_WEB:
            OnOpenCustomWebUrl(variant);
            break;
        case KMB_CUSTOM_KEYBORD:
            OnCustomKeyboardKey(variant);
            break;
        case KMB_CUSTOM_DISPLAYONTOP:
            DisplayOnTop();
            break;
        case KMB_CUSTOM_PPT_FULLSCREEN:
            OnPPT();
            break;
        case KMB_CUSTOM_SOUND_OFF:
            SendVolumeMute();
            break;
        case KMB_CUSTOM_VIDEO_PLAY_PAUSE:
            SendMediaPlayPause();
            break;
        default:
            break;
    }
    // The code comes back even when a guard stopped the handler: a volume key inside its 100 ms
    // gap still returns 3.
    return action;
}

void OnVideoKey()
{
    if (TooSoon(kVideoKeyGapMs)) return;
    if (Config()->IsMouseDevice()) {
        PressByDirection(VK_MEDIA_NEXT_TRACK, VK_MEDIA_PREV_TRACK);
    } else {
        OnVideoControl();
    }
    // Stamped even when a mouse kind had no direction and sent nothing, so the next timed action
    // waits all the same.
    Stamp();
}

void OnAudioKey()
{
    if (TooSoon(kAudioKeyGapMs)) return;
    if (Config()->IsMouseDevice()) {
        PressByDirection(VK_VOLUME_UP, VK_VOLUME_DOWN);
    } else {
        SetVolumeByCursor();
    }
    Stamp();
}

void OnScrollKey()
{
    // A mouse kind leaves before the stamp and the done flag are touched, so its scroll key does
    // not delay other actions.
    if (Config()->IsMouseDevice() || TooSoon(kScrollKeyGapMs)) return;
    const POINT pt = CursorPos();
    KMBPressKey(InLowerHalf(pt.y, GetMonitorHeight(0)) ? VK_DOWN : VK_UP);
    MarkDone();
    Stamp();
}

void OnOpenDisk()
{
    if (Done()) return;
    // Windows+E opens the file explorer.
    const KMBKeyEvent events[4] = {
        {VK_LWIN, false, false}, {'E', false, false}, {'E', true, false}, {VK_LWIN, true, false}};
    // The releases mirror the presses. Without the last event the Windows key would stay down and
    // turn later typing into shortcuts.
    KMBGetKeySink()->Send(events, 4);
    WriteLog(KMB_LOG_INFO, "OnOpenDisk");
    MarkDone();
}

// The colour changes only in memory: the next show of the laser or the annotation takes it.
void OnSwitchDigitalColor_Presenter()
{
    if (Done()) return;
    int color = Config()->GetDigitalLaserColor() + 1;
    // Cycles through 1 to 3: a stored 2 becomes 3, and a stored 3 becomes 4 and wraps to 1.
    if (color > kLastLaserColor) color = 1;
    WriteLog(KMB_LOG_INFO, "OnSwitchDigitalColor_Presenter Color%d", color);
    // The tip may be missing; the colour still changes without it.
    if (ToolTip_Fun* tip = ToolTip_Fun::GetInstance()) tip->SetToolTipColorMode(color);
    Config()->SetDigitalLaserColor(color, false);
    MarkDone();
}

void OnSwitchPostilColor_Presenter()
{
    if (Done()) return;
    int color = Config()->GetLineColor() + 1;
    // The pen has one colour more than the laser, so 3 goes on to 4 and only 4 wraps to 1.
    if (color > kLastPenColor) color = 1;
    WriteLog(KMB_LOG_INFO, "OnSwitchPostilColor_Presenter Color%d", color);
    if (ToolTip_Fun* tip = ToolTip_Fun::GetInstance()) tip->SetToolTipColorMode(color);
    Config()->SetLineColor(color, false);
    MarkDone();
}

bool MakeCustomWebUrl(const std::wstring& stored, std::wstring* url)
{
    const size_t first = stored.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return false;
    // A non-blank character is known to exist, so the backward search cannot fail. For "  a.b "
    // first is 2 and the last is 4, giving a length of 3.
    const std::wstring text = stored.substr(first, stored.find_last_not_of(L" \t") - first + 1);
    // A scheme is letters first, then letters, digits, "+", "-" or ".", up to a colon; "host:8080"
    // is a host with its port, not a scheme.
    const size_t colon = text.find(L':');
    if (colon != std::wstring::npos && colon > 0 && iswalpha(text[0])) {
        bool scheme = true;
        // A slash before the colon ends the scheme reading, so "a.b/c:d" is taken as a host with a
        // path.
        for (size_t i = 0; i < colon && scheme; ++i) scheme = IsSchemeChar(text[i]);
        const bool port = colon + 1 < text.size() && iswdigit(text[colon + 1]);
        if (scheme && !port) {
            std::wstring name = text.substr(0, colon);
            // Only the copy used for the comparison is lowered; the address keeps its case, which
            // can matter in its path.
            for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
            if (name != L"http" && name != L"https") return false;
            *url = text;
            return true;
        }
    }
    *url = L"http://" + text;
    return true;
}

void OnOpenCustomWebUrl(int variant)
{
    if (Done()) return;
    const std::wstring stored = Config()->GetWebUrl(variant);
    std::wstring url;
    // Only web addresses: a stored file path or another scheme would start a program.
    if (MakeCustomWebUrl(stored, &url)) {
        WriteLog(KMB_LOG_INFO, "OnOpenCustomWebUrl URL:%s", WideToUtf8(url).c_str());
        // Loaded once, so the null test and the call see the same pointer even if the opener is
        // replaced meanwhile.
        WebPageOpener opener = g_webPageOpener.load();
        (opener ? opener : ShellOpen)(url.c_str());
    } else {
        WriteLog(KMB_LOG_WARN, "OnOpenCustomWebUrl refused, not a web address:%s",
                 WideToUtf8(stored).c_str());
    }
    // A refused address also counts as done, so a held key logs the refusal once and not at every
    // report.
    MarkDone();
}

void OnCustomKeyboardKey(int variant)
{
    if (Done()) return;
    const int modifier = Config()->GetKeybordValue1(variant);
    const int key = Config()->GetKeybordValue2(variant);
    // A modifier alone was captured without a key: there is nothing to send.
    if (key != kNoKey) {
        // Only the low byte is the virtual key: 0x141 becomes 0x41. The test for -1 must come
        // first, since masking would turn it into 0xFF.
        const WORD keyVk = static_cast<WORD>(key & 0xFF);
        if (modifier != kNoKey) {
            const WORD modifierVk = static_cast<WORD>(modifier & 0xFF);
            // The modifier goes down first and up last, so the key is pressed and released while
            // it is held.
            const KMBKeyEvent events[4] = {{modifierVk, false, false},
                                           {keyVk, false, false},
                                           {keyVk, true, false},
                                           {modifierVk, true, false}};
            KMBGetKeySink()->Send(events, 4);
        } else {
            KMBPressKey(keyVk);
        }
    }
    // Also set when there was no key to send, which ends the handling of this press.
    MarkDone();
}

void SendVolumeMute() { PressMediaKey(VK_VOLUME_MUTE); }

void SendMediaPlayPause() { PressMediaKey(VK_MEDIA_PLAY_PAUSE); }

// The remote's custom key: the action the user bound to the presenter's page-down key or to a key of the
// mouse kinds, run on the key state machine's threads. Keys go out through the key sink (InputSeam.h).
#pragma once

#include <string>

// Action codes as config.ini stores them (CustomKey key / keyForMouse).
enum KMBCustomAction {
    KMB_CUSTOM_NONE = 0,
    KMB_CUSTOM_BLANK_SCREEN = 1,
    KMB_CUSTOM_VIDEO = 2,
    KMB_CUSTOM_AUDIO = 3,
    KMB_CUSTOM_SCROLL = 4,
    KMB_CUSTOM_OPEN_DISK = 5,
    KMB_CUSTOM_DIGITAL_COLOR = 6,
    KMB_CUSTOM_POSTIL_COLOR = 7,
    KMB_CUSTOM_WEB = 8,
    KMB_CUSTOM_KEYBORD = 9,
    KMB_CUSTOM_DISPLAYONTOP = 10,
    KMB_CUSTOM_PPT_FULLSCREEN = 11,
    KMB_CUSTOM_SOUND_OFF = 12,
    KMB_CUSTOM_VIDEO_PLAY_PAUSE = 13,
};

// Least time between two runs of the timed actions, on the last-action time they share with the
// slide-show and front-window actions.
constexpr unsigned kVideoKeyGapMs = 500;
constexpr unsigned kAudioKeyGapMs = 100;
constexpr unsigned kScrollKeyGapMs = 100;

// Runs the action stored for the variant (0 presenter, else the mouse kinds) and returns its code; 0 and
// nothing while the help page is shown. The presenter calls it for every report of a held key, so the
// timed actions repeat.
int OnPressPageDownKey(int variant);

// 1 forward, 2 back, anything else none: what the mouse kinds' media and volume actions follow.
void SetKeyDirection(int direction);
int GetKeyDirection();

// The actions. Those without a variant tell the presenter from the mouse kinds by the connected
// device. All but the timed ones, mute and play/pause run once per key press (the done flag).
void OnVideoKey();
void OnAudioKey();
void OnScrollKey();
void OnOpenDisk();
void OnSwitchDigitalColor_Presenter();
void OnSwitchPostilColor_Presenter();
void OnOpenCustomWebUrl(int variant);
void OnCustomKeyboardKey(int variant);
void SendVolumeMute();
void SendMediaPlayPause();

// Opens a web address: the shell's "open" verb, maximised. Tests install their own; null restores the
// shell.
using WebPageOpener = void (*)(const wchar_t* url);
void SetWebPageOpener(WebPageOpener opener);

// What to open for a stored web page: an http or https address as it is, an address without a scheme
// with "http://" in front. False, and url untouched, for an empty page or any other scheme.
bool MakeCustomWebUrl(const std::wstring& stored, std::wstring* url);

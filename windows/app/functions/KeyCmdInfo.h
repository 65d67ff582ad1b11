// The key record a play/stop command carries, and the command ids of the function manager's queues.
#pragma once

#include <cstdint>

// Play/stop queue.
constexpr int CMD_KEY_MSM = 10007;
constexpr int CMD_PLAY_FUNCTION = 10008;
constexpr int CMD_STOP_FUNCTION = 10009;
// Run-command queue (10004 is reserved).
constexpr int CMD_MIRROR_SCREEN = 10002;
constexpr int CMD_PPT_FULLSCREEN = 10003;
constexpr int CMD_BLANK_SCREEN = 10004;
constexpr int CMD_GOTO_DESKTOP = 10005;

// Mouse mode of a key record that leaves the receiver's mode as it is.
constexpr int KMB_MOUSE_MODE_UNCHANGED = 2;

// Owned by the play/stop thread, which deletes it.
struct KeyCmdInfo {
    // Key code from input-report byte 4, or 0.
    int32_t key = 0;
    // Mouse-key code from byte 8, or 0.
    int32_t kind = 0;
    // 1: PLAY shows only when the key is not Do or the function is shown already, STOP restores the
    // cursor, and the mouse mode follows the key and the shown function.
    uint8_t conditional = 0;
    int32_t mouseMode = KMB_MOUSE_MODE_UNCHANGED;
    uint8_t hideMainWindow = 0;
    // Shows the tool tip of the (new) current function; 0 hides it.
    uint8_t showToolTip = 0;
    uint8_t hideBlankScreen = 0;
    int32_t reserved = 0;
    // 0 none, 1 bigger, 2 smaller.
    int32_t setDoDirection = 0;
    // Hides the current function first (forced), and forces the hide of a STOP.
    int32_t stopCurrent = 0;
};

// The three privacy permissions the program needs: tests without side effects and requests that make
// the system prompt. Class-level, stateless; any thread.
#pragma once

#include <cstdint>
#include <functional>

class ToolManager {
public:
    // Status word bits: a missing permission.
    static constexpr uint64_t kScreenRecordingMissing = 2;
    static constexpr uint64_t kAccessibilityMissing = 4;
    static constexpr uint64_t kInputMonitoringMissing = 8;

    // 0 when a listen-only key tap can be made, else 8.
    static uint64_t inputAuthStatus();
    // From macOS 10.15 on, asks for input monitoring.
    static void requestInputAuth();
    // 0 when every on-screen window shows its name (always before macOS 10.15), else 2.
    static uint64_t screenAuthStatus();
    // Captures the main display once, which makes the system ask for screen recording.
    static void requestScreenAuth();
    // 0 when trusted for accessibility (asked without a prompt), else 4.
    static uint64_t assistAuthStatus();
    // Asks with the prompt; the answer is not needed.
    static void requestAssistAuth();
    static uint64_t authStatus();
    // Accessibility first; screen recording only when accessibility is there.
    static void requestAuthQueueWithAuthStatus(uint64_t status);

    // dispatchGroupAsync:waitActionCompletion:. On a new concurrent queue, calls wait with a stop
    // flag once a second until it sets the flag, then completion.
    using WaitBlock = std::function<void(bool& stop)>;
    static void dispatchGroupAsync(WaitBlock wait, std::function<void()> completion);
};

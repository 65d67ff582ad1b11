// A HUD message that callers keep and ask to show a text for two seconds: position 0 a text bubble
// in the middle of the presenter's screen, any other position (the program uses 1) a badge at its
// top-right corner. Any thread may ask; the window work runs on the main queue.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "macos/app/windows/HudWindowController.h"
#include "macos/platform/Timer.h"

class MyAlertView : public std::enable_shared_from_this<MyAlertView> {
public:
    static constexpr uint64_t kShowMs = 2000;

    static std::shared_ptr<MyAlertView> initWithAlertViewPosition(uint64_t position);
    explicit MyAlertView(uint64_t position) : position_(position) {}

    uint64_t position() const { return position_; }
    // Shows the text; a message while one is up replaces it and restarts the two seconds.
    void showMessage(const std::string& message);
    // Hides the HUD and drops its window, so the next message builds a fresh one (main thread; posted
    // there from elsewhere).
    void dismiss();

    // What was asked so far (any thread).
    std::string message() const;
    bool isShowing() const;
    int showCount() const;
    int dismissCount() const;

    // Main thread: the HUD's window controller while a message is up.
    std::shared_ptr<HudWindowController> hudWindowController() const { return hudWindowController_; }

private:
    void present(const std::string& message);

    const uint64_t position_;
    // Main thread only.
    std::shared_ptr<HudWindowController> hudWindowController_;
    std::shared_ptr<mk::Timer> graceTimer_;

    mutable std::mutex mutex_;
    std::string message_;
    bool isShowing_ = false;
    int showCount_ = 0;
    int dismissCount_ = 0;
};

// What every per-screen function window controller offers the central controller: the screen it
// serves (index into the current screen list) and that screen's frame as the creator saw it, both
// set and read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "macos/platform/Geometry.h"
#include "macos/platform/Screen.h"

class BaseWindowControllerPrivate {
public:
    virtual ~BaseWindowControllerPrivate() = default;
    int64_t currentScreenIndex() const { return currentScreenIndex_.load(); }
    void setCurrentScreenIndex(int64_t index) { currentScreenIndex_.store(index); }
    mk::Rect windowRect() const
    {
        std::lock_guard<std::mutex> lock(windowRectMutex_);
        return windowRect_;
    }
    void setWindowRect(mk::Rect rect)
    {
        std::lock_guard<std::mutex> lock(windowRectMutex_);
        windowRect_ = rect;
    }

private:
    std::atomic<int64_t> currentScreenIndex_{0};
    mutable std::mutex windowRectMutex_;
    mk::Rect windowRect_;
};

// The zero rectangle for an index that names no screen (a screen that is gone).
inline mk::Rect FrameOfScreen(int64_t index)
{
    return index < 0 ? mk::Rect() : mk::Screen::frameOf(static_cast<size_t>(index));
}

#include "macos/platform/WindowList.h"

#include <unistd.h>

#include <mutex>

#include "macos/platform/Privacy.h"

namespace mk {

namespace {

std::mutex g_mutex;

std::vector<WindowInfo>& List()
{
    static auto* list = new std::vector<WindowInfo>();
    return *list;
}

}  // namespace

std::vector<WindowInfo> WindowList::onScreenWindows()
{
    std::vector<WindowInfo> windows;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        windows = List();
    }
    // Without screen recording the window server keeps other programs' window names to itself.
    if (!Privacy::shared().canReadForeignWindowNames()) {
        const int32_t self = static_cast<int32_t>(getpid());
        for (WindowInfo& window : windows) {
            if (window.ownerPid != self) window.name.clear();
        }
    }
    return windows;
}

void WindowList::setOnScreenWindows(std::vector<WindowInfo> windows)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    List() = std::move(windows);
}

}  // namespace mk

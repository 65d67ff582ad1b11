#include "macos/platform/WindowList.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "macos/platform/Privacy.h"
#include "macos/platform/Window.h"

namespace mk {

namespace {

std::mutex g_windowListMutex;

std::vector<WindowInfo>& List()
{
    static auto* list = new std::vector<WindowInfo>();
    return *list;
}

std::mutex g_ownMutex;

std::vector<Window*>& Own()
{
    static auto* list = new std::vector<Window*>();
    return *list;
}

}  // namespace

void WindowList::registerWindow(Window* window)
{
    std::lock_guard<std::mutex> lock(g_ownMutex);
    Own().push_back(window);
}

void WindowList::unregisterWindow(Window* window)
{
    std::lock_guard<std::mutex> lock(g_ownMutex);
    auto& list = Own();
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

std::vector<Window*> WindowList::programWindows(bool all)
{
    std::vector<Window*> out;
    {
        std::lock_guard<std::mutex> lock(g_ownMutex);
        for (Window* w : Own()) {
            if (all || w->isVisible()) out.push_back(w);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Window* a, const Window* b) {
        if (a->level() != b->level()) return a->level() > b->level();
        if (a->frontOrder() != b->frontOrder()) return a->frontOrder() > b->frontOrder();
        return a->windowNumber() > b->windowNumber();
    });
    return out;
}

Window* WindowList::windowWithNumber(int64_t number)
{
    std::lock_guard<std::mutex> lock(g_ownMutex);
    for (Window* w : Own()) {
        if (w->windowNumber() == number) return w;
    }
    return nullptr;
}

std::vector<WindowInfo> WindowList::onScreenWindows()
{
    std::vector<WindowInfo> windows;
    {
        std::lock_guard<std::mutex> lock(g_windowListMutex);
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
    std::lock_guard<std::mutex> lock(g_windowListMutex);
    List() = std::move(windows);
}

}  // namespace mk

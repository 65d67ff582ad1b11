#include "macos/platform/Screen.h"

#include <mutex>

namespace mk {

namespace {

std::mutex g_mutex;

std::vector<Screen>& List()
{
    static auto* list = new std::vector<Screen>{Screen(Rect(0, 0, 1920, 1080))};
    return *list;
}

}  // namespace

std::vector<Screen> Screen::screens()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return List();
}

size_t Screen::count()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return List().size();
}

Rect Screen::frameOf(size_t index)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto& list = List();
    return index < list.size() ? list[index].frame() : Rect();
}

void Screen::setScreens(std::vector<Screen> screens)
{
    for (size_t i = 0; i < screens.size(); ++i) screens[i].displayId_ = static_cast<uint32_t>(i + 1);
    std::lock_guard<std::mutex> lock(g_mutex);
    List() = std::move(screens);
}

void Screen::setFrames(const std::vector<Rect>& frames)
{
    std::vector<Screen> list;
    for (const Rect& f : frames) list.emplace_back(f);
    setScreens(std::move(list));
}

}  // namespace mk

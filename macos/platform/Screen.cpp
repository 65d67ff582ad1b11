#include "macos/platform/Screen.h"

#include <map>
#include <mutex>

#include "macos/platform/GraphicsContext.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/NotificationCenter.h"
#include "macos/platform/Window.h"
#include "macos/platform/WindowList.h"

namespace mk {

namespace {

std::mutex g_screenMutex;

std::vector<Screen>& List()
{
    static auto* list = new std::vector<Screen>{Screen(Rect(0, 0, 1920, 1080))};
    return *list;
}

std::map<size_t, Image>& Desktops()
{
    static auto* pictures = new std::map<size_t, Image>();
    return *pictures;
}

bool Same(const Screen& a, const Screen& b)
{
    return a.frame() == b.frame() && a.visibleFrame() == b.visibleFrame() &&
           a.backingScaleFactor() == b.backingScaleFactor();
}

}  // namespace

std::vector<Screen> Screen::screens()
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    return List();
}

size_t Screen::count()
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    return List().size();
}

Rect Screen::frameOf(size_t index)
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    const auto& list = List();
    return index < list.size() ? list[index].frame() : Rect();
}

void Screen::setScreens(std::vector<Screen> screens)
{
    for (size_t i = 0; i < screens.size(); ++i) screens[i].displayId_ = static_cast<uint32_t>(i + 1);
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(g_screenMutex);
        auto& list = List();
        changed = list.size() != screens.size();
        for (size_t i = 0; !changed && i < list.size(); ++i) changed = !Same(list[i], screens[i]);
        list = std::move(screens);
    }
    if (changed) NotificationCenter::defaultCenter().post(kDidChangeScreenParametersNotification);
}

void Screen::setDesktopPicture(size_t index, const Image& picture)
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    Desktops()[index] = picture;
}

void Screen::clearDesktopPictures()
{
    std::lock_guard<std::mutex> lock(g_screenMutex);
    Desktops().clear();
}

Image Screen::snapshot(size_t index)
{
    const auto list = screens();
    if (index >= list.size()) return Image();
    return compose(list[index].frame(), list[index].backingScaleFactor());
}

Image Screen::compose(Rect area, double scale, int64_t onlyWindow)
{
    MainThreadChecker::check("Screen::compose");
    Image out(Image::pixelsFor(area.width(), scale), Image::pixelsFor(area.height(), scale), scale);
    if (out.isEmpty()) return out;
    std::vector<Screen> list;
    std::map<size_t, Image> desktops;
    {
        std::lock_guard<std::mutex> lock(g_screenMutex);
        list = List();
        desktops = Desktops();
    }
    GraphicsContext context(out);
    context.translate(-area.minX(), -area.minY());
    if (onlyWindow == 0) {
        for (size_t i = 0; i < list.size(); ++i) {
            const Rect f = list[i].frame();
            if (!f.intersects(area)) continue;
            auto it = desktops.find(i);
            if (it != desktops.end() && !it->second.isEmpty()) {
                context.drawImage(it->second, f);
            } else {
                context.setFillColor(Color::rgba(0.5, 0.5, 0.5));
                context.fillRect(f);
            }
        }
    }
    const auto windows = WindowList::programWindows(onlyWindow != 0);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = *it;
        if (onlyWindow != 0 && w->windowNumber() != onlyWindow) continue;
        if (!w->frame().intersects(area) || w->alphaValue() <= 0) continue;
        const Image& picture = w->display(scale);
        context.drawImage(picture, w->frame(), w->alphaValue());
    }
    return out;
}

void Screen::setFrames(const std::vector<Rect>& frames)
{
    std::vector<Screen> list;
    for (const Rect& f : frames) list.emplace_back(f);
    setScreens(std::move(list));
}

}  // namespace mk

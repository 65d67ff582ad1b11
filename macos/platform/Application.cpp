#include "macos/platform/Application.h"

namespace mk {

Application& Application::shared()
{
    static Application* app = new Application();
    return *app;
}

std::shared_ptr<Window> Application::mainWindow() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mainWindow_;
}

void Application::setMainWindow(std::shared_ptr<Window> window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    mainWindow_ = std::move(window);
}

}  // namespace mk

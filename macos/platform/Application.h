// The running application as the program sees it: for now its main window.
#pragma once

#include <memory>
#include <mutex>

#include "macos/platform/Window.h"

namespace mk {

class Application {
public:
    static Application& shared();

    // Null until the program makes one.
    std::shared_ptr<Window> mainWindow() const;
    void setMainWindow(std::shared_ptr<Window> window);

private:
    Application() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<Window> mainWindow_;
};

}  // namespace mk

// The stage the function-window tests play on: a fresh user in a temporary Library folder, hand-set
// screens with plain desktops, the program's pictures, no other window of the process on screen, and
// every main-thread-only call made off the main thread caught.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "macos/platform/Bundle.h"
#include "macos/platform/LibraryFolder.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/Screen.h"
#include "macos/platform/UserDefaults.h"
#include "macos/platform/Window.h"
#include "macos/platform/WindowList.h"
#include "macos/platform/tests/RenderTestSupport.h"
#include "testing/TempFolder.h"

// Above everything the window server shows, as the central controller raises the function windows.
constexpr int64_t kTopLevel = 2147483631;
constexpr mk::Pixel kDesktop{200, 160, 120, 255};

inline mk::Pixel Of(const mk::Color& c)
{
    auto byte = [](double v) { return uint8_t(std::lround(v * 255)); };
    return mk::Pixel{byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha)};
}

// An opaque pixel under black at the alpha.
inline mk::Pixel Dimmed(mk::Pixel p, double alpha)
{
    auto d = [alpha](uint8_t c) { return uint8_t(std::lround(c * (1.0 - alpha))); };
    return mk::Pixel{d(p.r), d(p.g), d(p.b), 255};
}

class WindowStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        mk::LibraryFolder::setPath(folder_.string());
        mk::UserDefaults::resetStandard();
        for (mk::Window* w : mk::WindowList::programWindows()) {
            if (!w->isVisible()) continue;
            hidden_.push_back(w);
            w->setIsVisible(false);
        }
        mk::MainThreadChecker::setHandler([this](const std::string& api) { offMain_.push_back(api); });
        mk::Bundle::main().setResourcePath(std::string(NELVA_MACOS_SOURCE_DIR) + "/app/resources");
    }
    // After the fixture has let its windows go: what they left on the main queue runs first.
    void TearDown() override
    {
        mk::MainLoop::runUntilIdle();
        EXPECT_TRUE(offMain_.empty()) << offMain_.front();
        mk::MainThreadChecker::setHandler(nullptr);
        mk::Bundle::main().setResourcePath("");
        mk::Screen::clearDesktopPictures();
        mk::Screen::setFrames({mk::Rect(0, 0, 1920, 1080)});
        mk::UserDefaults::resetStandard();
        mk::LibraryFolder::setPath("");
        for (mk::Window* w : hidden_) w->setIsVisible(true);
    }
    static void Screens(const std::vector<mk::Rect>& frames, mk::Pixel desktop = kDesktop)
    {
        mk::Screen::setFrames(frames);
        for (size_t i = 0; i < frames.size(); ++i) Desktop(i, desktop);
    }
    static void Desktop(size_t screen, mk::Pixel color)
    {
        const mk::Rect f = mk::Screen::frameOf(screen);
        mk::Image desktop(int(f.width()), int(f.height()));
        desktop.fill(mk::Color::rgba(color.r / 255.0, color.g / 255.0, color.b / 255.0));
        mk::Screen::setDesktopPicture(screen, desktop);
    }

    TempFolder folder_;
    std::vector<mk::Window*> hidden_;
    std::vector<std::string> offMain_;
};

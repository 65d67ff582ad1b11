// The stage of the settings-page tests: the window stage plus the interface resources from the
// sources, a manual clock, a device of a chosen kind and level, a window to show a page in, and
// the user's hand: clicks, drags and typing as window events.
#pragma once

#include <memory>
#include <string>

#include "macos/app/services/DeviceManager.h"
#include "macos/app/settings/SettingsClasses.h"
#include "macos/app/tests/WindowStage.h"
#include "macos/platform/Button.h"
#include "macos/platform/ManualClock.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"

class SettingsStage : public WindowStage {
protected:
    void SetUp() override
    {
        WindowStage::SetUp();
        RegisterSettingsClasses();
        mk::Nib::setFolders({std::string(NELVA_MACOS_SOURCE_DIR) + "/app/settings/interfaces"});
        Device(1, true);
    }
    void TearDown() override
    {
        window_.reset();
        mk::Nib::setFolders({});
        Device(0, true);
        WindowStage::TearDown();
    }
    static void Device(uint64_t kind, bool high)
    {
        DeviceManager::sharedInstance().setDeviceType(kind);
        DeviceManager::sharedInstance().setIsConfigurationHigh(high);
    }

    // Shows the view as the content of a window of its size.
    mk::Window& Present(const std::shared_ptr<mk::View>& view)
    {
        window_ = std::make_unique<mk::Window>(mk::Rect(0, 0, view->frame().width(), view->frame().height()));
        window_->setBackgroundColor(mk::Color::rgba(30 / 255.0, 32 / 255.0, 36 / 255.0));
        window_->setContentView(view);
        return *window_;
    }
    static mk::Point Centre(const mk::View& view)
    {
        const mk::Rect r = view.convertRectToWindow(view.bounds());
        return mk::Point{r.midX(), r.midY()};
    }
    // A press and release in the middle of the view.
    void Click(const mk::View& view)
    {
        const mk::Point p = Centre(view);
        window_->sendEvent(mk::Event{mk::Event::LeftMouseDown, p});
        window_->sendEvent(mk::Event{mk::Event::LeftMouseUp, p});
    }
    // Presses the slider's knob where the value lies and drags it there.
    void SlideTo(const mk::Slider& slider, double value)
    {
        const mk::Rect bar = slider.cell().barRect();
        const double f = (value - slider.minValue()) / (slider.maxValue() - slider.minValue());
        const mk::Rect inWindow =
            slider.convertRectToWindow(mk::Rect(bar.minX() + f * bar.width(), bar.midY(), 0, 0));
        const mk::Point start = Centre(slider);
        window_->sendEvent(mk::Event{mk::Event::LeftMouseDown, start});
        window_->sendEvent(mk::Event{mk::Event::LeftMouseDragged, inWindow.origin});
        window_->sendEvent(mk::Event{mk::Event::LeftMouseUp, inWindow.origin});
    }
    // The window's picture at scale 2, saved under the name to look at.
    const mk::Image& Render(const std::string& name)
    {
        const mk::Image& image = window_->display(2.0);
        Save(image, name);
        return image;
    }
    // A point of the view (its own coordinates) as a pixel of the scale-2 picture.
    std::pair<int, int> PixelOf(const mk::View& view, mk::Point p) const
    {
        const mk::Rect r = view.convertRectToWindow(mk::Rect(p.x, p.y, 0, 0));
        return {int(r.minX() * 2), int((window_->frame().height() - r.minY()) * 2)};
    }
    mk::Pixel At(const mk::View& view, mk::Point p)
    {
        const auto [x, y] = PixelOf(view, p);
        return window_->display(2.0).pixelAt(x, y);
    }

    mk::ManualClock clock_;
    std::unique_ptr<mk::Window> window_;
};

// The central controller, as far as start-up needs it today: the shared instance the device link
// calls, the main window's content, and the miniaturise notice. Device events, function windows and
// the main window's tabs come with the controller itself; until then its calls do nothing.
#pragma once

#include <memory>

#include "core/KMBSingleton.h"
#include "macos/device/IMainViewController.h"
#include "macos/platform/View.h"

class MainViewController final : public IMainViewController {
public:
    // Made once, on first use, from any thread.
    static MainViewController& sharedInstance();
    // For KMBSetMainViewControllerProvider.
    static IMainViewController* provide();

    MainViewController(const MainViewController&) = delete;
    MainViewController& operator=(const MainViewController&) = delete;

    // The main window's content view, made on first use (main thread).
    std::shared_ptr<mk::View> view();
    void windowWillMiniaturize();

    void keyEventType(int keyEventType, int otherKeyEventType, int mousePointX, int mousePointY,
                      int isConnect, double iLvdadc) override;
    void presenterVersion(int value) override;
    void hidOffLine() override;

private:
    friend class KMBSingleton<MainViewController>;
    MainViewController() = default;

    std::shared_ptr<mk::View> view_;
};

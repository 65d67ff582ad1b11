#include "macos/app/MainViewController.h"

#include "macos/platform/Geometry.h"

MainViewController& MainViewController::sharedInstance()
{
    return KMBSingleton<MainViewController>::Shared();
}

IMainViewController* MainViewController::provide() { return &sharedInstance(); }

std::shared_ptr<mk::View> MainViewController::view()
{
    if (!view_) view_ = std::make_shared<mk::View>(mk::Rect(0, 0, 846, 688));
    return view_;
}

void MainViewController::windowWillMiniaturize() {}

void MainViewController::keyEventType(int, int, int, int, int, double) {}

void MainViewController::presenterVersion(int) {}

void MainViewController::hidOffLine() {}

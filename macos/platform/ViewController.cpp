#include "macos/platform/ViewController.h"

#include "macos/platform/MainThreadChecker.h"

namespace mk {

std::shared_ptr<View> ViewController::view()
{
    MainThreadChecker::check("ViewController::view");
    if (!view_) {
        loadView();
        if (!view_) view_ = std::make_shared<View>();
        viewDidLoad();
    }
    return view_;
}

void ViewController::takeLoadedView(std::shared_ptr<View> view, bool whole)
{
    view_ = std::move(view);
    interfaceLoaded_ = whole;
    viewDidLoad();
}

void ViewController::loadView()
{
    const Nib::Result r = Nib::load(nibName(), this);
    interfaceLoaded_ = r.ok();
    if (!r.ok()) Nib::logErrors(nibName(), r);
    if (!r.topLevelObjects.empty()) view_ = r.topLevelObjects[0];
}

}  // namespace mk

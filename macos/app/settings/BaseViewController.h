// The base of every page controller of the main window: its interface is the one named after its
// class, and subclasses build on the hooks, each calling the base hook first.
#pragma once

#include <string>

#include "macos/platform/ViewController.h"

class BaseViewController : public mk::ViewController {
public:
    // A plain init: no interface name, so the one named after the class loads.
    BaseViewController() : BaseViewController("") {}
    explicit BaseViewController(const std::string& nibName);

    // Right after initialisation (the constructor's last step calls the base hook only; subclasses
    // call theirs from their own constructor).
    virtual void didInitialize() {}
    // Once the view has loaded from a whole interface (a page without one stays empty).
    virtual void initSubviews() {}
    virtual void setupNavigationItems() {}
    virtual void setupToolbarItems() {}

    void viewDidLoad() override;

protected:
    // Loads the view when needed; no when its interface did not load, so the page has no controls.
    bool ready();
};

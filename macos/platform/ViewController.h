// A view controller (NSViewController): its view is loaded on first use from the interface named
// after the controller (the controller is the interface's owner), then viewDidLoad runs; the one who
// shows the view calls viewWillAppear and viewDidAppear. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "macos/platform/Nib.h"
#include "macos/platform/View.h"

namespace mk {

class ViewController : public NibObject {
public:
    // An empty name loads the interface named after className().
    explicit ViewController(std::string nibName = "") : nibName_(std::move(nibName)) {}
    ~ViewController() override = default;

    // The class's own name, as the interface of a controller made without one is named.
    virtual std::string className() const { return "ViewController"; }
    std::string nibName() const { return nibName_.empty() ? className() : nibName_; }

    // Loads the view when it is not loaded yet.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // The view came whole from the interface, every outlet connected.
    bool isInterfaceLoaded() const { return interfaceLoaded_; }
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }
    // The view an interface brought along with the controller itself (a collection-view item's
    // file): kept as loadView would keep it, then viewDidLoad.
    void takeLoadedView(std::shared_ptr<View> view, bool whole);

    // The first top-level view of the interface; an empty view (and the system log told) when the
    // interface did not load.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}

private:
    std::string nibName_;
    std::shared_ptr<View> view_;
    bool interfaceLoaded_ = false;
};

}  // namespace mk

// Interface resources (nib files): one JSON file per class, "<name>.json" in the resource folders,
// describing a tree of views with their properties, the outlets and actions that connect them to
// their owner or to the file's own top object, tags, identifiers, constraints to the superview's
// edges and to sizes. Loading builds the views through a class registry, connects them, and then
// calls awakeFromNib on every connectable object it made. Main thread only.
//
// A class names its outlets and actions once (NibObject::outlet, NibObject::action, with the kind of
// control an action's handler takes as its sender); the loader reports any outlet or action of the
// file that the class does not name, any outlet or action of the class the file leaves unconnected
// and any action wired to a control of another kind, so an empty panel cannot pass for a working one.
// A file with any such fault is refused whole: nothing of it is kept or awakened, and the owner's
// outlets are left empty, as when the file is missing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "macos/platform/LayoutConstraint.h"
#include "macos/platform/View.h"

namespace mk {

class CollectionViewItem;

class NibObject {
public:
    using ActionHandler = std::function<void(View& sender)>;

    virtual ~NibObject() = default;
    // After every object of the file is made and connected.
    virtual void awakeFromNib() {}

    // What the loader connects; each answers false when the name is not one of the class's.
    bool connectOutlet(const std::string& name, const std::shared_ptr<View>& view);
    bool connectOutlet(const std::string& name, const std::shared_ptr<LayoutConstraint>& constraint);
    ActionHandler actionNamed(const std::string& selector) const;
    // Whether the action's handler takes this view as its sender; false for an unknown action.
    bool actionAcceptsSender(const std::string& selector, const View& sender) const;
    // The kind of sender the action's handler takes, for the log ("View" for any).
    std::string actionSenderKind(const std::string& selector) const;
    std::vector<std::string> outletNames() const;
    std::vector<std::string> actionNames() const;
    bool isOutletConnected(const std::string& name) const;
    // Empties every outlet again (a refused file's views are gone).
    void disconnectOutlets();

protected:
    // The class's outlets: weak references kept as plain pointers (the view tree owns the views).
    template <class T>
    void outlet(const std::string& name, T*& field)
    {
        field = nullptr;
        outlets_[name] = Outlet{[&field](const std::shared_ptr<View>& v) {
                                    field = dynamic_cast<T*>(v.get());
                                    return field != nullptr;
                                },
                                nullptr};
    }
    void outlet(const std::string& name, std::shared_ptr<LayoutConstraint>& field)
    {
        outlets_[name] = Outlet{nullptr, [&field](const std::shared_ptr<LayoutConstraint>& c) {
                                    field = c;
                                    return true;
                                }};
    }
    // Any view may send this action.
    void action(const std::string& selector, ActionHandler handler)
    {
        actions_[selector] = Action{std::move(handler), nullptr, "View"};
    }
    // Only a Sender may send it (action<mk::Slider>("changed", [](mk::Slider& s) {...})): the file
    // that wires it to another kind of control is refused.
    template <class Sender, class Handler>
    void action(const std::string& selector, Handler handler)
    {
        actions_[selector] =
            Action{[h = std::move(handler)](View& sender) { h(static_cast<Sender&>(sender)); },
                   [](const View& v) { return dynamic_cast<const Sender*>(&v) != nullptr; },
                   KindName(typeid(Sender))};
    }

private:
    struct Outlet {
        std::function<bool(const std::shared_ptr<View>&)> view;
        std::function<bool(const std::shared_ptr<LayoutConstraint>&)> constraint;
        bool connected = false;
    };
    struct Action {
        ActionHandler handler;
        std::function<bool(const View&)> accepts;
        std::string senderKind;
    };
    static std::string KindName(const std::type_info& type);
    std::map<std::string, Outlet> outlets_;
    std::map<std::string, Action> actions_;
};

class Nib {
public:
    using Factory = std::function<std::shared_ptr<View>()>;

    struct Result {
        std::vector<std::shared_ptr<View>> topLevelObjects;
        // The item an item interface holds (its "item" names the class), with its view set.
        std::shared_ptr<CollectionViewItem> item;
        // What did not load or connect; empty for a whole interface.
        std::vector<std::string> errors;
        bool ok() const { return !topLevelObjects.empty() && errors.empty(); }
    };

    // Kit classes are there from the start; the program adds its own.
    static void registerClass(const std::string& className, Factory factory);
    static bool isClassRegistered(const std::string& className);
    // Slider cell classes named by a slider's "cell".
    static void registerSliderCell(const std::string& className,
                                   std::function<std::unique_ptr<class SliderCell>()> factory);
    // Search field cell classes named by a search field's "cell".
    static void registerSearchFieldCell(const std::string& className,
                                        std::function<std::unique_ptr<class SearchFieldCell>()> factory);

    // Collection-view item classes named by an item interface's "item"; "CollectionViewItem" is there
    // from the start.
    static void registerItemClass(const std::string& className,
                                  std::function<std::shared_ptr<CollectionViewItem>()> factory);

    // Where interface files are looked for, in order; empty: the main bundle's resource folder.
    static void setFolders(std::vector<std::string> folders);
    static std::vector<std::string> folders();
    // The names of every interface file in the folders.
    static std::vector<std::string> availableNames();

    // Loads "<name>.json". Outlets and actions go to the owner, or to the first top-level object when
    // the file says "connections": "root" (a view class with its own interface), or to the item of an
    // item interface ("item": "<class>").
    static Result load(const std::string& name, NibObject* owner);
    // The first top-level object of the class T; null when the interface did not load whole (what
    // went wrong goes to the system log).
    template <class T>
    static std::shared_ptr<T> loadFirst(const std::string& name, NibObject* owner)
    {
        const Result r = load(name, owner);
        if (!r.ok()) {
            logErrors(name, r);
            return nullptr;
        }
        for (const auto& v : r.topLevelObjects) {
            if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
        }
        return nullptr;
    }
    static void logErrors(const std::string& name, const Result& result);
    // An item interface: the item object it holds owns its outlets and actions, and its first
    // top-level view is the item's view (viewDidLoad has run). Null unless it loaded whole (logged).
    static std::shared_ptr<CollectionViewItem> loadItem(const std::string& name);
};

}  // namespace mk

#include "macos/platform/Nib.h"

#include <cxxabi.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <set>

#include "macos/platform/Bundle.h"
#include "macos/platform/Button.h"
#include "macos/platform/CollectionView.h"
#include "macos/platform/ComboBox.h"
#include "macos/platform/FlatButton.h"
#include "macos/platform/ImageView.h"
#include "macos/platform/MainThreadChecker.h"
#include "macos/platform/RegularFile.h"
#include "macos/platform/ScrollView.h"
#include "macos/platform/SearchField.h"
#include "macos/platform/Slider.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TableView.h"
#include "macos/platform/TextField.h"
#include "macos/platform/TextView.h"

namespace mk {

bool NibObject::connectOutlet(const std::string& name, const std::shared_ptr<View>& view)
{
    auto it = outlets_.find(name);
    if (it == outlets_.end() || !it->second.view || !it->second.view(view)) return false;
    it->second.connected = true;
    return true;
}

bool NibObject::connectOutlet(const std::string& name, const std::shared_ptr<LayoutConstraint>& constraint)
{
    auto it = outlets_.find(name);
    if (it == outlets_.end() || !it->second.constraint || !it->second.constraint(constraint)) return false;
    it->second.connected = true;
    return true;
}

NibObject::ActionHandler NibObject::actionNamed(const std::string& selector) const
{
    auto it = actions_.find(selector);
    return it == actions_.end() ? nullptr : it->second.handler;
}

bool NibObject::actionAcceptsSender(const std::string& selector, const View& sender) const
{
    auto it = actions_.find(selector);
    return it != actions_.end() && (!it->second.accepts || it->second.accepts(sender));
}

std::string NibObject::actionSenderKind(const std::string& selector) const
{
    auto it = actions_.find(selector);
    return it == actions_.end() ? "" : it->second.senderKind;
}

std::vector<std::string> NibObject::actionNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, a] : actions_) names.push_back(name);
    return names;
}

void NibObject::disconnectOutlets()
{
    for (auto& [name, o] : outlets_) {
        if (o.view) o.view(nullptr);
        if (o.constraint) o.constraint(nullptr);
        o.connected = false;
    }
}

std::string NibObject::KindName(const std::type_info& type)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : type.name();
    std::free(plain);
    // The kit's own classes go by their short names, as the interface files name them.
    if (name.rfind("mk::", 0) == 0) name.erase(0, 4);
    return name;
}

std::vector<std::string> NibObject::outletNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, o] : outlets_) names.push_back(name);
    return names;
}

bool NibObject::isOutletConnected(const std::string& name) const
{
    auto it = outlets_.find(name);
    return it != outlets_.end() && it->second.connected;
}

namespace {

// Far above any interface of the program; a larger file is no interface of ours.
constexpr uint64_t kMaxInterfaceBytes = 4u << 20;

using Json = rapidjson::Value;

struct Registry {
    std::mutex mutex;
    std::map<std::string, Nib::Factory> classes;
    std::map<std::string, std::function<std::unique_ptr<SliderCell>()>> cells;
    std::map<std::string, std::function<std::unique_ptr<SearchFieldCell>()>> searchFieldCells;
    std::map<std::string, std::function<std::shared_ptr<CollectionViewItem>()>> items;
    std::vector<std::string> folders;

    Registry()
    {
        classes["View"] = [] { return std::make_shared<View>(); };
        classes["Button"] = [] { return std::make_shared<Button>(); };
        classes["FlatButton"] = [] { return std::make_shared<FlatButton>(); };
        classes["TextField"] = [] { return std::make_shared<TextField>(); };
        classes["Label"] = [] { return TextField::labelWithString(""); };
        classes["Slider"] = [] { return std::make_shared<Slider>(); };
        classes["ComboBox"] = [] { return std::make_shared<ComboBox>(); };
        classes["ImageView"] = [] { return std::make_shared<ImageView>(); };
        classes["ScrollView"] = [] { return std::make_shared<ScrollView>(); };
        classes["TableView"] = [] { return std::make_shared<TableView>(); };
        classes["SearchField"] = [] { return std::make_shared<SearchField>(); };
        classes["TextView"] = [] { return std::make_shared<TextView>(); };
        classes["CollectionView"] = [] { return std::make_shared<CollectionView>(); };
        items["CollectionViewItem"] = [] { return std::make_shared<CollectionViewItem>(); };
        cells["SliderCell"] = [] { return std::make_unique<SliderCell>(); };
        searchFieldCells["SearchFieldCell"] = [] { return std::make_unique<SearchFieldCell>(); };
    }
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

// The factory of a cell class from one of the registry's cell tables; empty when not registered.
template <class Cell>
std::function<std::unique_ptr<Cell>()> CellFactory(
    std::map<std::string, std::function<std::unique_ptr<Cell>()>> Registry::*table, const std::string& name)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = (r.*table).find(name);
    return it != (r.*table).end() ? it->second : nullptr;
}

Color ColorOf(const Json& v)
{
    if (!v.IsArray() || v.Size() < 3) return Color::clear();
    for (const auto& c : v.GetArray()) {
        if (!c.IsNumber()) return Color::clear();
    }
    const double a = v.Size() > 3 ? v[3].GetDouble() : 255.0;
    return Color::rgba(v[0].GetDouble() / 255.0, v[1].GetDouble() / 255.0, v[2].GetDouble() / 255.0,
                       a / 255.0);
}

// The readers answer the fallback for a missing value or one of another kind; the loader has refused
// the file for the latter before it reads.
std::string Str(const Json& node, const char* key)
{
    if (!node.IsObject()) return "";
    auto it = node.FindMember(key);
    return it != node.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

double Num(const Json& node, const char* key, double fallback)
{
    if (!node.IsObject()) return fallback;
    auto it = node.FindMember(key);
    return it != node.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

bool Has(const Json& node, const char* key) { return node.IsObject() && node.HasMember(key); }

bool Bool(const Json& node, const char* key, bool fallback)
{
    if (!node.IsObject()) return fallback;
    auto it = node.FindMember(key);
    return it != node.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : fallback;
}

// A whole number that a 64-bit signed field holds; 7.0 and 1e2 are whole, 7.5 and 1e300 are not.
std::optional<int64_t> WholeNumberOf(const Json& v)
{
    if (v.IsInt64()) return v.GetInt64();
    if (!v.IsDouble()) return std::nullopt;
    const double d = v.GetDouble();
    // -2^63 is the least int64; 2^63 is one past the greatest.
    if (d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(d);
}

int64_t Whole(const Json& node, const char* key, int64_t fallback)
{
    if (!node.IsObject()) return fallback;
    auto it = node.FindMember(key);
    if (it == node.MemberEnd()) return fallback;
    return WholeNumberOf(it->value).value_or(fallback);
}

// What each value of a file must be. A value of another kind, or a number its field cannot hold,
// refuses the file whole.
enum class Kind { Text, Flag, Number, WholeNumber, Rectangle, Colour, FontSpec, List };

struct Field {
    const char* key;
    Kind kind;
};

constexpr Field kFileFields[] = {{"objects", Kind::List}, {"connections", Kind::Text}, {"item", Kind::Text}};

constexpr Field kViewFields[] = {{"class", Kind::Text},
                                 {"frame", Kind::Rectangle},
                                 {"subviews", Kind::List},
                                 {"constraints", Kind::List},
                                 {"outlet", Kind::Text},
                                 {"action", Kind::Text},
                                 {"tag", Kind::WholeNumber},
                                 {"identifier", Kind::Text},
                                 {"hidden", Kind::Flag},
                                 {"pin", Kind::Text},
                                 {"clips", Kind::Flag},
                                 {"background", Kind::Colour},
                                 {"cornerRadius", Kind::Number},
                                 {"font", Kind::FontSpec},
                                 {"alignment", Kind::Text},
                                 {"enabled", Kind::Flag},
                                 {"title", Kind::Text},
                                 {"image", Kind::Text},
                                 {"alternateImage", Kind::Text},
                                 {"bordered", Kind::Flag},
                                 {"type", Kind::Text},
                                 {"imagePosition", Kind::Text},
                                 {"string", Kind::Text},
                                 {"placeholder", Kind::Text},
                                 {"editable", Kind::Flag},
                                 {"textColor", Kind::Colour},
                                 {"fieldBackground", Kind::Colour},
                                 {"cell", Kind::Text},
                                 {"min", Kind::Number},
                                 {"max", Kind::Number},
                                 {"value", Kind::Number},
                                 {"imageName", Kind::Text},
                                 {"scaling", Kind::Text},
                                 {"rowHeight", Kind::Number}};

constexpr Field kConstraintFields[] = {
    {"attribute", Kind::Text}, {"constant", Kind::Number}, {"outlet", Kind::Text}};

// count to most numbers, each within [low, high].
bool NumbersWithin(const Json& v, rapidjson::SizeType count, rapidjson::SizeType most, double low,
                   double high)
{
    if (!v.IsArray() || v.Size() < count || v.Size() > most) return false;
    for (const auto& n : v.GetArray()) {
        if (!n.IsNumber() || n.GetDouble() < low || n.GetDouble() > high) return false;
    }
    return true;
}

bool Fits(const Json& v, Kind kind)
{
    constexpr double kAny = std::numeric_limits<double>::max();
    switch (kind) {
        case Kind::Text:
            return v.IsString();
        case Kind::Flag:
            return v.IsBool();
        case Kind::Number:
            return v.IsNumber();
        case Kind::WholeNumber:
            return WholeNumberOf(v).has_value();
        case Kind::Rectangle:
            return NumbersWithin(v, 4, 4, -kAny, kAny);
        // Components on the 0-255 scale.
        case Kind::Colour:
            return NumbersWithin(v, 3, 4, 0, 255);
        case Kind::FontSpec:
            return v.IsArray() && v.Size() == 2 && v[0].IsString() && v[1].IsNumber();
        case Kind::List:
            return v.IsArray();
    }
    return false;
}

// In the order of Kind.
constexpr const char* kDescribed[] = {"a text",
                                      "true or false",
                                      "a number",
                                      "a whole number of 64 bits",
                                      "four numbers",
                                      "three or four numbers from 0 to 255",
                                      "a font name and size",
                                      "a list"};

TextAlignment AlignmentOf(const std::string& name)
{
    if (name == "center") return TextAlignment::Center;
    if (name == "right") return TextAlignment::Right;
    if (name == "left") return TextAlignment::Left;
    return TextAlignment::Natural;
}

Font FontOf(const Json& node, Font fallback)
{
    auto it = node.FindMember("font");
    if (it == node.MemberEnd() || !it->value.IsArray() || it->value.Size() != 2 || !it->value[0].IsString() ||
        !it->value[1].IsNumber()) {
        return fallback;
    }
    return Font{it->value[0].GetString(), it->value[1].GetDouble()};
}

class Loader {
public:
    Loader(NibObject* owner, Nib::Result& result) : owner_(owner), result_(result) {}

    void run(const Json& doc)
    {
        checkFields(doc, kFileFields, "the file");
        const auto objects = doc.FindMember("objects");
        if (objects == doc.MemberEnd() || !objects->value.IsArray()) {
            result_.errors.push_back("no \"objects\"");
            return;
        }
        toRoot_ = Str(doc, "connections") == "root";
        if (Has(doc, "item") && !makeItem(Str(doc, "item"))) return;
        for (const auto& node : objects->value.GetArray()) {
            if (auto v = build(node)) result_.topLevelObjects.push_back(v);
        }
        NibObject* target = connectionTarget();
        if (!target) {
            if (!pending_.empty()) result_.errors.push_back("connections without an object to connect to");
        } else {
            for (auto& p : pending_) p(*target);
            for (const auto& name : target->outletNames()) {
                if (!target->isOutletConnected(name))
                    result_.errors.push_back("outlet " + name + " is not connected");
            }
            for (const auto& selector : target->actionNames()) {
                if (!wired_.count(selector)) result_.errors.push_back("action " + selector + " is not wired");
            }
        }
        // Only the target takes connections: another object of the file with outlets would wake
        // with them empty.
        for (size_t i = 0; i < made_.size(); ++i) {
            auto* o = dynamic_cast<NibObject*>(made_[i].get());
            if (!o || o == target) continue;
            for (const auto& name : o->outletNames()) {
                if (!o->isOutletConnected(name))
                    result_.errors.push_back("outlet " + name + " of " + madeClasses_[i] +
                                             " is not connected");
            }
        }
        if (!result_.errors.empty()) {
            // Refused whole: the classes' awakeFromNib relies on every outlet, so none of them runs,
            // and nothing of the file is handed out.
            if (target) target->disconnectOutlets();
            for (auto& v : made_) {
                if (auto* control = dynamic_cast<Control*>(v.get())) control->setAction(nullptr);
                if (auto* field = dynamic_cast<TextField*>(v.get())) field->setAction(nullptr);
            }
            result_.topLevelObjects.clear();
            result_.item.reset();
            return;
        }
        for (const auto& v : made_) {
            if (auto* o = dynamic_cast<NibObject*>(v.get())) o->awakeFromNib();
        }
        if (result_.item) result_.item->awakeFromNib();
    }

private:
    bool makeItem(const std::string& cls)
    {
        std::function<std::shared_ptr<CollectionViewItem>()> factory;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.items.find(cls);
            if (it != r.items.end()) factory = it->second;
        }
        if (factory) result_.item = factory();
        if (!result_.item) result_.errors.push_back("unknown item class \"" + cls + "\"");
        return result_.item != nullptr;
    }

    NibObject* connectionTarget() const
    {
        if (result_.item) return result_.item.get();
        if (!toRoot_) return owner_;
        return result_.topLevelObjects.empty() ? nullptr
                                               : dynamic_cast<NibObject*>(result_.topLevelObjects[0].get());
    }

    std::shared_ptr<View> build(const Json& node)
    {
        // Deeper trees than any interface holds would only exhaust the stack.
        if (depth_ >= kMaxDepth) {
            result_.errors.push_back("views nested deeper than " + std::to_string(kMaxDepth));
            return nullptr;
        }
        struct Deeper {
            int& depth;
            explicit Deeper(int& d) : depth(d) { ++depth; }
            ~Deeper() { --depth; }
        } deeper(depth_);
        if (!node.IsObject()) {
            result_.errors.push_back("a view that is not an object");
            return nullptr;
        }
        const std::string cls = Str(node, "class");
        checkFields(node, kViewFields, cls.empty() ? "a view" : cls);
        Nib::Factory factory;
        {
            Registry& r = Reg();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.classes.find(cls);
            if (it != r.classes.end()) factory = it->second;
        }
        if (!factory) {
            result_.errors.push_back("unknown class \"" + cls + "\"");
            return nullptr;
        }
        std::shared_ptr<View> view = factory();
        if (!view) {
            result_.errors.push_back("class \"" + cls + "\" made nothing");
            return nullptr;
        }
        made_.push_back(view);
        madeClasses_.push_back(cls);
        if (auto f = node.FindMember("frame");
            f != node.MemberEnd() && f->value.IsArray() && f->value.Size() == 4 && f->value[0].IsNumber() &&
            f->value[1].IsNumber() && f->value[2].IsNumber() && f->value[3].IsNumber()) {
            view->setFrame(Rect(f->value[0].GetDouble(), f->value[1].GetDouble(), f->value[2].GetDouble(),
                                f->value[3].GetDouble()));
        }
        configure(*view, node);
        if (auto subs = node.FindMember("subviews"); subs != node.MemberEnd() && subs->value.IsArray()) {
            for (const auto& sub : subs->value.GetArray()) {
                if (auto child = build(sub)) view->addSubview(child);
            }
        }
        connect(view, node, cls);
        return view;
    }

    void configure(View& view, const Json& node)
    {
        view.setTag(Whole(node, "tag", 0));
        view.setIdentifier(Str(node, "identifier"));
        if (node.HasMember("hidden")) view.setHidden(Bool(node, "hidden", false));
        if (node.HasMember("pin") && Str(node, "pin") == "edges") view.setPinnedToSuperviewEdges(true);
        if (node.HasMember("pin") && Str(node, "pin") == "center") view.setPinnedToSuperviewCenter(true);
        if (node.HasMember("clips")) view.setClipsToBounds(Bool(node, "clips", false));
        if (node.HasMember("background") || node.HasMember("cornerRadius")) {
            view.setWantsLayer(true);
            if (node.HasMember("background")) view.layer()->setBackgroundColor(ColorOf(node["background"]));
            if (node.HasMember("cornerRadius")) view.layer()->setCornerRadius(Num(node, "cornerRadius", 0));
        }
        if (auto* control = dynamic_cast<Control*>(&view)) {
            control->setFont(FontOf(node, control->font()));
            if (Has(node, "alignment")) control->setAlignment(AlignmentOf(Str(node, "alignment")));
            if (Has(node, "enabled")) control->setEnabled(Bool(node, "enabled", false));
        }
        if (auto* button = dynamic_cast<Button*>(&view)) {
            if (Has(node, "title")) button->setTitle(Str(node, "title"));
            if (Has(node, "image")) button->setImage(Str(node, "image"));
            if (Has(node, "alternateImage")) button->setAlternateImage(Str(node, "alternateImage"));
            if (Has(node, "bordered")) button->setBordered(Bool(node, "bordered", false));
            const std::string type = Str(node, "type");
            if (type == "toggle") button->setButtonType(Button::Type::Toggle);
            if (type == "switch") button->setButtonType(Button::Type::Switch);
            const std::string position = Str(node, "imagePosition");
            if (position == "left") button->setImagePosition(Button::ImagePosition::ImageLeft);
            if (position == "only") button->setImagePosition(Button::ImagePosition::ImageOnly);
        }
        if (auto* field = dynamic_cast<TextField*>(&view)) {
            field->setFont(FontOf(node, field->font()));
            if (Has(node, "string")) field->setStringValue(Str(node, "string"));
            if (Has(node, "placeholder")) field->setPlaceholderString(Str(node, "placeholder"));
            if (Has(node, "editable")) field->setEditable(Bool(node, "editable", false));
            if (Has(node, "bordered")) field->setBordered(Bool(node, "bordered", false));
            if (Has(node, "textColor")) field->setTextColor(ColorOf(node["textColor"]));
            if (Has(node, "alignment")) field->setAlignment(AlignmentOf(Str(node, "alignment")));
            if (Has(node, "fieldBackground")) {
                field->setDrawsBackground(true);
                field->setBackgroundColor(ColorOf(node["fieldBackground"]));
            }
        }
        if (auto* text = dynamic_cast<TextView*>(&view)) {
            text->setFont(FontOf(node, text->font()));
            if (Has(node, "string")) text->setString(Str(node, "string"));
            if (Has(node, "editable")) text->setEditable(Bool(node, "editable", false));
            if (Has(node, "textColor")) text->setTextColor(ColorOf(node["textColor"]));
            if (Has(node, "fieldBackground")) {
                text->setDrawsBackground(true);
                text->setBackgroundColor(ColorOf(node["fieldBackground"]));
            }
        }
        if (auto* slider = dynamic_cast<Slider*>(&view)) {
            if (Has(node, "cell")) {
                if (auto make = CellFactory(&Registry::cells, Str(node, "cell"))) {
                    slider->setCell(make());
                } else {
                    result_.errors.push_back("unknown slider cell \"" + Str(node, "cell") + "\"");
                }
            }
            slider->setMinValue(Num(node, "min", 0));
            slider->setMaxValue(Num(node, "max", 1));
            slider->setDoubleValue(Num(node, "value", slider->minValue()));
        }
        if (auto* search = dynamic_cast<SearchField*>(&view); search && Has(node, "cell")) {
            if (auto make = CellFactory(&Registry::searchFieldCells, Str(node, "cell"))) {
                search->setCell(make());
            } else {
                result_.errors.push_back("unknown search field cell \"" + Str(node, "cell") + "\"");
            }
        }
        if (auto* image = dynamic_cast<ImageView*>(&view)) {
            if (Has(node, "imageName")) image->setImageNamed(Str(node, "imageName"));
            if (Str(node, "scaling") == "fill") image->setImageScaling(ImageView::kScaleAxesIndependently);
            if (Str(node, "scaling") == "fit")
                image->setImageScaling(ImageView::kScaleProportionallyUpOrDown);
        }
        if (auto* table = dynamic_cast<TableView*>(&view)) {
            if (Has(node, "rowHeight")) table->setRowHeight(Num(node, "rowHeight", 24));
        }
    }

    void connect(const std::shared_ptr<View>& view, const Json& node, const std::string& cls)
    {
        const std::string outletName = Str(node, "outlet");
        if (!outletName.empty()) {
            pending_.push_back([this, view, outletName](NibObject& target) {
                if (!target.connectOutlet(outletName, view)) {
                    result_.errors.push_back("outlet " + outletName +
                                             " is not one of the class's, or of another class");
                }
            });
        }
        const std::string selector = Str(node, "action");
        if (!selector.empty()) {
            std::weak_ptr<View> weak = view;
            pending_.push_back([this, weak, selector, cls](NibObject& target) {
                NibObject::ActionHandler handler = target.actionNamed(selector);
                auto v = weak.lock();
                if (!handler || !v) {
                    result_.errors.push_back("action " + selector + " is not one of the class's");
                    return;
                }
                wired_.insert(selector);
                if (!target.actionAcceptsSender(selector, *v)) {
                    result_.errors.push_back("action " + selector + " takes a " +
                                             target.actionSenderKind(selector) + " as its sender, not a " +
                                             cls);
                    return;
                }
                if (auto* control = dynamic_cast<Control*>(v.get())) {
                    control->setAction([handler](Control& sender) { handler(sender); });
                } else if (auto* field = dynamic_cast<TextField*>(v.get())) {
                    field->setAction([handler](TextField& sender) { handler(sender); });
                } else {
                    result_.errors.push_back("action " + selector + " on a view that sends none");
                }
            });
        }
        if (auto cs = node.FindMember("constraints"); cs != node.MemberEnd() && cs->value.IsArray()) {
            for (const auto& c : cs->value.GetArray()) {
                if (!c.IsObject()) {
                    result_.errors.push_back("a constraint of " + cls + " that is not an object");
                    continue;
                }
                checkFields(c, kConstraintFields, "a constraint of " + cls);
                const std::string attribute = Str(c, "attribute");
                auto kind = LayoutConstraint::Attribute::Height;
                if (attribute == "width") kind = LayoutConstraint::Attribute::Width;
                if (attribute == "leading") kind = LayoutConstraint::Attribute::Leading;
                if (attribute == "trailing") kind = LayoutConstraint::Attribute::Trailing;
                auto constraint = std::make_shared<LayoutConstraint>(view, kind, Num(c, "constant", 0));
                constraints_.push_back(constraint);
                const std::string name = Str(c, "outlet");
                if (name.empty()) continue;
                pending_.push_back([this, constraint, name](NibObject& target) {
                    if (!target.connectOutlet(name, constraint)) {
                        result_.errors.push_back("outlet " + name + " is not one of the class's constraints");
                    }
                });
            }
        }
    }

    template <size_t N>
    void checkFields(const Json& node, const Field (&fields)[N], const std::string& whose)
    {
        for (const Field& f : fields) {
            auto it = node.FindMember(f.key);
            if (it != node.MemberEnd() && !Fits(it->value, f.kind)) {
                result_.errors.push_back(std::string("\"") + f.key + "\" of " + whose + " is not " +
                                         kDescribed[static_cast<int>(f.kind)]);
            }
        }
    }

    NibObject* owner_;
    Nib::Result& result_;
    static constexpr int kMaxDepth = 64;
    bool toRoot_ = false;
    int depth_ = 0;
    std::set<std::string> wired_;
    std::vector<std::shared_ptr<View>> made_;
    std::vector<std::string> madeClasses_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::vector<std::function<void(NibObject&)>> pending_;
};

}  // namespace

void Nib::registerClass(const std::string& className, Factory factory)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.classes[className] = std::move(factory);
}

bool Nib::isClassRegistered(const std::string& className)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.classes.count(className) != 0;
}

void Nib::registerSliderCell(const std::string& className,
                             std::function<std::unique_ptr<SliderCell>()> factory)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.cells[className] = std::move(factory);
}

void Nib::registerSearchFieldCell(const std::string& className,
                                  std::function<std::unique_ptr<SearchFieldCell>()> factory)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.searchFieldCells[className] = std::move(factory);
}

void Nib::registerItemClass(const std::string& className,
                            std::function<std::shared_ptr<CollectionViewItem>()> factory)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.items[className] = std::move(factory);
}

void Nib::setFolders(std::vector<std::string> folders)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.folders = std::move(folders);
}

std::vector<std::string> Nib::folders()
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.folders.empty()) return r.folders;
    return {Bundle::main().resourcePath()};
}

std::vector<std::string> Nib::availableNames()
{
    std::set<std::string> names;
    for (const auto& folder : folders()) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
        }
    }
    return {names.begin(), names.end()};
}

void Nib::logErrors(const std::string& name, const Result& result)
{
    for (const auto& e : result.errors) SystemLog::log("Interface %s: %s", name.c_str(), e.c_str());
}

Nib::Result Nib::load(const std::string& name, NibObject* owner)
{
    MainThreadChecker::check("Nib::load");
    Result result;
    std::string text;
    for (const auto& folder : folders()) {
        std::optional<std::string> bytes =
            RegularFile::contents(folder + "/" + name + ".json", kMaxInterfaceBytes);
        if (!bytes) continue;
        text = std::move(*bytes);
        break;
    }
    if (text.empty()) {
        result.errors.push_back("no interface \"" + name + "\"");
        return result;
    }
    rapidjson::Document doc;
    // Iteratively: a hostile file's nesting must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        result.errors.push_back("interface \"" + name + "\" is not a JSON object");
        return result;
    }
    Loader(owner, result).run(doc);
    if (result.item && !result.topLevelObjects.empty()) result.item->takeLoadedView(result.topLevelObjects[0], result.ok());
    return result;
}

std::shared_ptr<CollectionViewItem> Nib::loadItem(const std::string& name)
{
    const Result r = load(name, nullptr);
    if (r.ok() && r.item) return r.item;
    logErrors(name, r);
    if (r.errors.empty()) SystemLog::log("Interface %s: no \"item\"", name.c_str());
    return nullptr;
}

}  // namespace mk

// The kit's controls and interface resources, driven the way a user and a loaded interface drive them:
// window events and target/action.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "macos/platform/Button.h"
#include "macos/platform/ComboBox.h"
#include "macos/platform/FlatButton.h"
#include "macos/platform/Image.h"
#include "macos/platform/Layer.h"
#include "macos/platform/Nib.h"
#include "macos/platform/Slider.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/TableView.h"
#include "macos/platform/TextField.h"
#include "macos/platform/TextView.h"
#include "macos/platform/ViewController.h"
#include "macos/platform/Window.h"
#include "testing/PlantedFifo.h"
#include "testing/TempFolder.h"

using namespace mk;

namespace {

// The root view of most interfaces here. Its constructor ties the names used in the files to
// members and handlers, so the loader can fill the members and wire the controls before the view
// wakes.
class KitPanel : public View, public NibObject {
public:
    KitPanel()
    {
        outlet("slider", slider);
        outlet("field", field);
        outlet("button", button);
        outlet("buttonWidth", buttonWidth);
        // Naming Slider as the sender's type lets the loader compare it with the control that the
        // file wires. A Button wired to "slid" gets the file refused; the plain form below takes
        // any View.
        action<Slider>("slid", [this](Slider& sender) { slides.push_back(sender.doubleValue()); });
        action("pressed", [this](View&) { ++presses; });
    }
    void awakeFromNib() override
    {
        // Records whether the outlets were already filled at the moment of waking, which a check
        // made after loading could not tell.
        awoken = slider != nullptr;
        ++awakenings;
    }
    // Static because a refused load hands back no panel to ask. Tests that read it set it to zero
    // first.
    static inline int awakenings = 0;

    Slider* slider = nullptr;
    TextField* field = nullptr;
    Button* button = nullptr;
    std::shared_ptr<LayoutConstraint> buttonWidth;
    std::vector<double> slides;
    int presses = 0;
    bool awoken = false;
};

// A controller whose interface connects to it, as the program's pages do.
class KitOwner : public ViewController {
public:
    // Passes the interface name to the base class, unlike Page further down, which gives it
    // through className().
    KitOwner() : ViewController("KitOwnerPanel")
    {
        outlet("go", go);
        outlet("label", label);
        action("goClick", [this](View&) { ++clicks; });
    }
    void awakeFromNib() override { ++awakenings; }

    Button* go = nullptr;
    TextField* label = nullptr;
    int clicks = 0;
    int awakenings = 0;
};

// Gives each test a window and a loader that knows KitPanel. The window is a member, so it
// outlives a test's local variables, and delegates held by views inside it have to be detached
// before those locals go.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is found by the "class" text in a file; without this registration KitPanel
        // would be an unknown class.
        Nib::registerClass("KitPanel", [] { return std::make_shared<KitPanel>(); });
        // Tests that write their own files replace this list with a temporary folder, and TearDown
        // empties it again.
        Nib::setFolders({std::string(NELVA_PLATFORM_SOURCE_DIR) + "/tests/interfaces"});
    }
    void TearDown() override { Nib::setFolders({}); }

    std::shared_ptr<KitPanel> Show()
    {
        auto panel = Nib::loadFirst<KitPanel>("KitPanel", nullptr);
        // The window takes the new panel in place of the previous one, so calling this twice in
        // one test starts from fresh controls. A failed load leaves the window as it was.
        if (panel) window_.setContentView(panel);
        return panel;
    }
    // Points are in window coordinates, with y growing upwards from the bottom edge.
    void Click(Point p)
    {
        window_.sendEvent(Event{Event::LeftMouseDown, p});
        window_.sendEvent(Event{Event::LeftMouseUp, p});
    }
    // Sends a key press to the window, which passes it to the first responder. Keys that carry no
    // text are given by code: 51 deletes backwards and 36 is Return.
    void Type(const std::string& text, uint16_t key = 0)
    {
        Event e{Event::KeyDown, Point{}};
        e.keyCode = key;
        e.characters = text;
        window_.sendEvent(e);
    }

    Window window_{Rect(0, 0, 300, 200)};
};

TEST_F(ControlsTest, InterfaceConnectsOutletsActionsAndConstraints)
{
    auto panel = Show();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->awoken);
    EXPECT_EQ(panel->slider->doubleValue(), 5.0);
    EXPECT_EQ(panel->button->tag(), 7);
    EXPECT_EQ(panel->button->identifier(), "go");
    EXPECT_EQ(panel->button->frame().width(), 120.0);
    // The outlet holds the live constraint, so changing its constant resizes the button at once,
    // from 120 to 90.
    panel->buttonWidth->setConstant(90);
    EXPECT_EQ(panel->button->frame().width(), 90.0);
    // The pinned view follows its superview.
    panel->setFrameSize(Size{400, 250});
    EXPECT_EQ(panel->subviews().back()->frame(), Rect(0, 0, 400, 250));

    Click(Point{30, 80});
    EXPECT_EQ(panel->presses, 1);
    // Released outside the button: no click.
    window_.sendEvent(Event{Event::LeftMouseDown, Point{30, 80}});
    window_.sendEvent(Event{Event::LeftMouseUp, Point{290, 10}});
    EXPECT_EQ(panel->presses, 1);
}

TEST_F(ControlsTest, BrokenInterfaceNamesEveryFault)
{
    // Loading goes on past the first fault, so one call reports the unknown class, action and
    // outlet together.
    const Nib::Result r = Nib::load("KitBroken", nullptr);
    std::string all;
    for (const auto& e : r.errors) all += e + "\n";
    EXPECT_NE(all.find("noSuchAction"), std::string::npos) << all;
    EXPECT_NE(all.find("noSuchOutlet"), std::string::npos) << all;
    EXPECT_NE(all.find("NoSuchClass"), std::string::npos) << all;
    // Declared but left unconnected.
    EXPECT_NE(all.find("outlet button is not connected"), std::string::npos) << all;
    // The null result covers the whole file, although part of it could have been built.
    EXPECT_EQ(Nib::loadFirst<KitPanel>("KitBroken", nullptr), nullptr);
    EXPECT_FALSE(Nib::load("NoSuchInterface", nullptr).ok());
}

// A file that parses but does not fit its class is refused whole: nothing wakes with an empty outlet,
// no control sends an action its handler cannot take, and the log names the file and the fault.
TEST_F(ControlsTest, InterfaceThatDoesNotFitItsClassIsRefusedWhole)
{
    // Each file has one expected fault, worded as the loader logs it after the file's name.
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"KitBroken", "outlet button is not connected"},
        {"KitUnwired", "action pressed is not wired"},
        {"KitSwappedActions", "action slid takes a Slider as its sender, not a Button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string logged = std::string("Interface ") + c.file + ": " + c.fault;
        // Earlier tests may have logged the same line, since KitBroken is loaded more than once.
        // Comparing with the count before the load shows that this load added one.
        const size_t before = SystemLog::count(logged);
        KitPanel::awakenings = 0;
        const Nib::Result r = Nib::load(c.file, nullptr);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.topLevelObjects.empty());
        EXPECT_EQ(KitPanel::awakenings, 0);
        // This loads the file a second time by itself, so the waking count is checked again after
        // it.
        EXPECT_EQ(Nib::loadFirst<KitPanel>(c.file, nullptr), nullptr);
        EXPECT_EQ(KitPanel::awakenings, 0);
        EXPECT_GT(SystemLog::count(logged), before);
    }

    // The page of a refused file shows nothing, as a missing file does, and its outlets stay empty.
    const std::string logged = "Interface KitOwnerPanel: outlet label is not connected";
    const size_t before = SystemLog::count(logged);
    KitOwner owner;
    // Asking for the view triggers the load. A refusal still yields a view, though an empty one,
    // so callers get no null.
    ASSERT_TRUE(owner.view());
    EXPECT_FALSE(owner.isInterfaceLoaded());
    EXPECT_TRUE(owner.view()->subviews().empty());
    // The fault lies in label alone, yet go stays null as well: outlets are not filled in part.
    EXPECT_EQ(owner.go, nullptr);
    EXPECT_EQ(owner.awakenings, 0);
    EXPECT_GT(SystemLog::count(logged), before);
}

// An interface file as a hostile hand leaves it: one value of the wrong kind, or a number its field
// cannot hold, in one place of a file that otherwise fits KitPanel.
struct HostileInterface {
    // The first five places name an object whose member is changed. The three Entry places add an
    // element to a list, and Root replaces the entire text.
    enum Place { File, Slider, Field, Button, Constraint, ObjectEntry, SubviewEntry, ConstraintEntry, Root };
    using Members = std::vector<std::pair<std::string, std::string>>;

    // Values are written exactly as given, so a string must bring its own quotes: the value
    // "\"x\"" gives a JSON string, while "5" gives a number.
    static std::string Object(const Members& members)
    {
        // The text starts as one brace, so a length above 1 means a member has already been
        // written and a comma is due.
        std::string text = "{";
        for (const auto& [key, value] : members)
            text += (text.size() > 1 ? ", \"" : "\"") + key + "\": " + value;
        return text + "}";
    }
    // Replaces the member, or adds it.
    static Members With(Members members, Place at, Place place, const std::string& key,
                        const std::string& value)
    {
        // Text calls this for each object it builds, and only the one at the chosen place is
        // altered.
        if (at != place) return members;
        // An existing member is overwritten where it stands. Adding a second one with the same key
        // would leave it to the JSON parser which of the two counts.
        for (auto& m : members) {
            if (m.first == key) {
                m.second = value;
                return members;
            }
        }
        members.emplace_back(key, value);
        return members;
    }

    // Without a value: the file that loads whole.
    static std::string Text(Place place = File, const std::string& key = "", const std::string& value = "")
    {
        // Root needs no surrounding structure, so the value becomes the file as it is.
        if (place == Root) return value;
        // The element goes after a well-formed one, which is why it starts with a comma.
        // ConstraintEntry with "5" gives a list of one good constraint followed by 5.
        const auto entry = [&](Place p) { return place == p ? ", " + value : std::string(); };
        // Without a value the key is dropped, so the default place File changes nothing. The Entry
        // places pass an empty key and likewise leave all members alone.
        const std::string k = value.empty() ? std::string() : key;
        const auto with = [&](Place p, Members m) {
            return k.empty() ? m : With(std::move(m), p, place, k, value);
        };
        // The text is built from the inside out: the constraints become a member of the button,
        // the subviews a member of the panel, and the panel an element of the objects.
        const std::string constraints =
            "[" +
            Object(with(Constraint,
                        {{"attribute", "\"width\""}, {"constant", "120"}, {"outlet", "\"buttonWidth\""}})) +
            entry(ConstraintEntry) + "]";
        const std::string subviews =
            "[" +
            Object(with(Slider, {{"class", "\"Slider\""},
                                 {"min", "0"},
                                 {"max", "10"},
                                 {"value", "5"},
                                 {"outlet", "\"slider\""},
                                 {"action", "\"slid\""}})) +
            ", " + Object(with(Field, {{"class", "\"TextField\""}, {"outlet", "\"field\""}})) + ", " +
            Object(with(Button, {{"class", "\"Button\""},
                                 {"frame", "[20, 70, 80, 24]"},
                                 {"tag", "7"},
                                 {"outlet", "\"button\""},
                                 {"action", "\"pressed\""},
                                 {"constraints", constraints}})) +
            entry(SubviewEntry) + "]";
        const std::string objects =
            "[" + Object({{"class", "\"KitPanel\""}, {"frame", "[0, 0, 300, 200]"}, {"subviews", subviews}}) +
            entry(ObjectEntry) + "]";
        return Object(with(File, {{"connections", "\"root\""}, {"objects", objects}}));
    }
};

// Every value the loader reads is checked for its kind before it is read: a file with one of another
// kind in any place is refused whole, with its log line, and never crashes the loader.
TEST_F(ControlsTest, InterfaceWithAValueOfTheWrongKindIsRefusedWhole)
{
    using H = HostileInterface;
    // Whole is kept apart from Number because 7.5 suits a corner radius but not a tag. Rectangle,
    // Colour and FontSpec are lists with rules for length and content, so a plain "[1]" is wrong
    // for them too.
    enum Kind { Text, Flag, Number, Whole, Rectangle, Colour, FontSpec, List };
    // Pairs a key with the object it is tried on and the kind it takes. Keys that the good file
    // lacks, such as "hidden", are added by With; the others are overwritten.
    const struct {
        H::Place place;
        const char* key;
        Kind kind;
    } fields[] = {
        {H::File, "objects", List},
        {H::File, "connections", Text},
        {H::File, "item", Text},
        {H::Button, "class", Text},
        {H::Button, "frame", Rectangle},
        {H::Button, "subviews", List},
        {H::Button, "constraints", List},
        {H::Button, "outlet", Text},
        {H::Button, "action", Text},
        {H::Button, "tag", Whole},
        {H::Button, "identifier", Text},
        {H::Button, "hidden", Flag},
        {H::Button, "pin", Text},
        {H::Button, "clips", Flag},
        {H::Button, "background", Colour},
        {H::Button, "cornerRadius", Number},
        {H::Button, "font", FontSpec},
        {H::Button, "alignment", Text},
        {H::Button, "enabled", Flag},
        {H::Button, "title", Text},
        {H::Button, "image", Text},
        {H::Button, "alternateImage", Text},
        {H::Button, "bordered", Flag},
        {H::Button, "type", Text},
        {H::Button, "imagePosition", Text},
        {H::Field, "string", Text},
        {H::Field, "placeholder", Text},
        {H::Field, "editable", Flag},
        {H::Field, "textColor", Colour},
        {H::Field, "fieldBackground", Colour},
        {H::Slider, "cell", Text},
        {H::Slider, "min", Number},
        {H::Slider, "max", Number},
        {H::Slider, "value", Number},
        {H::Button, "imageName", Text},
        {H::Button, "scaling", Text},
        {H::Button, "rowHeight", Number},
        {H::Constraint, "attribute", Text},
        {H::Constraint, "constant", Number},
        {H::Constraint, "outlet", Text},
    };
    // Each kind's own example is left out where it fits.
    const std::vector<std::pair<std::string, std::vector<Kind>>> kinds = {
        {"5", {Number, Whole}}, {"\"x\"", {Text}}, {"[1]", {List}},
        {"null", {}},           {"{}", {}},        {"true", {Flag}}};
    // Numbers the field cannot hold, and lists of the wrong length or content.
    const std::map<Kind, std::vector<std::string>> beyond = {
        {Whole, {"1e300", "-1e300", "7.5", "9223372036854775808", "-1e19", "1e19"}},
        {Colour,
         {"[300, 0, 0]", "[-1, 0, 0]", "[0, 0, 0, 256]", "[0, \"a\", 0]", "[0, 0]", "[0, 0, 0, 0, 0]"}},
        {Rectangle, {"[0, 0, 1]", "[0, 0, 1, null]", "[0, 0, 1, 1, 1]"}},
        {FontSpec, {"[\"System\"]", "[13, \"System\"]", "[\"System\", \"13\"]"}},
    };
    // The log names the object that holds the bad value. The test's constraint sits inside the
    // button, so its owner is given as a constraint of Button.
    const std::map<H::Place, std::string> whose = {{H::File, "the file"},
                                                   {H::Slider, "Slider"},
                                                   {H::Field, "TextField"},
                                                   {H::Button, "Button"},
                                                   {H::Constraint, "a constraint of Button"}};
    // One file to write: where to change it, what to put there, and the part of the log line
    // expected after the interface's name.
    struct Case {
        H::Place place;
        std::string key, value, logged;
    };
    std::vector<Case> cases;
    for (const auto& f : fields) {
        std::vector<std::string> values;
        for (const auto& [value, fitting] : kinds) {
            // Values of every kind but the fitting one are tried. For "tag" that leaves five of
            // the six, and the six numbers it cannot hold make eleven cases; for "frame" none of
            // the six fits, which with three bad lists makes nine.
            if (std::find(fitting.begin(), fitting.end(), f.kind) == fitting.end()) values.push_back(value);
        }
        if (beyond.count(f.kind))
            values.insert(values.end(), beyond.at(f.kind).begin(), beyond.at(f.kind).end());
        // A view without its class is named as one.
        const std::string owner = std::string(f.key) == "class" ? "a view" : whose.at(f.place);
        // The expected text stops at "is not", so the wording for each kind need not be repeated
        // here.
        for (const auto& v : values)
            cases.push_back({f.place, f.key, v, "\"" + std::string(f.key) + "\" of " + owner + " is not"});
    }
    // Where an object is expected.
    for (const std::string v : {"5", "\"x\"", "[1]", "null", "true"}) {
        // An empty object is not among these values, because it is an object and would fail for
        // another reason, its missing class.
        cases.push_back({H::ObjectEntry, "", v, "a view that is not an object"});
        cases.push_back({H::SubviewEntry, "", v, "a view that is not an object"});
        cases.push_back({H::ConstraintEntry, "", v, "a constraint of Button that is not an object"});
        // The message for a bad root contains the interface's name, which is not known yet, so it
        // is put together in the loop below.
        cases.push_back({H::Root, "", v, ""});
    }

    TempFolder folder;
    Nib::setFolders({folder.string()});
    std::ofstream(folder.child("Hostile.json")) << H::Text();
    // The unchanged file has to load first. If it were refused, the refusals below would say
    // nothing about the changed values.
    ASSERT_TRUE(Nib::load("Hostile", nullptr).ok()) << H::Text();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A name of its own for each case ties the log line to that case. The colon after the name
        // keeps "Hostile1" from matching "Hostile12".
        const std::string name = "Hostile" + std::to_string(i);
        const std::string text = H::Text(c.place, c.key, c.value);
        // A failure then prints the exact file that caused it.
        SCOPED_TRACE(text);
        std::ofstream(folder.child(name + ".json")) << text;
        const std::string logged =
            "Interface " + name + ": " +
            (c.place == H::Root ? "interface \"" + name + "\" is not a JSON object" : c.logged);
        // Taken before the load, as the log keeps the lines of the whole run.
        const size_t before = SystemLog::count(logged);
        KitPanel::awakenings = 0;
        const Nib::Result r = Nib::load(name, nullptr);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.topLevelObjects.empty());
        EXPECT_EQ(Nib::loadFirst<KitPanel>(name, nullptr), nullptr);
        EXPECT_EQ(KitPanel::awakenings, 0);
        EXPECT_GT(SystemLog::count(logged), before);
    }
}

// Whole numbers a tag holds are taken as they are, however the file writes them.
TEST_F(ControlsTest, InterfaceTagTakesEveryWholeNumberOf64Bits)
{
    // The largest value tells whether the loader goes through a double, which would round it up to
    // 2^63, one more than the tag can hold. The smallest is exactly -2^63, which a double does
    // hold, so it is accepted with ".0" as well.
    const struct {
        const char* written;
        int64_t tag;
    } cases[] = {{"7", 7},
                 {"7.0", 7},
                 {"1e2", 100},
                 {"-7", -7},
                 {"9223372036854775807", std::numeric_limits<int64_t>::max()},
                 {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                 {"-9223372036854775808.0", std::numeric_limits<int64_t>::min()}};
    TempFolder folder;
    Nib::setFolders({folder.string()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // The same file is rewritten for each case, so the tags match only if the loader reads it
        // anew each time. The stream closes before the load.
        std::ofstream(folder.child("Tagged.json"), std::ios::trunc)
            << HostileInterface::Text(HostileInterface::Button, "tag", c.written);
        auto panel = Nib::loadFirst<KitPanel>("Tagged", nullptr);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->button->tag(), c.tag);
    }
}

// An interface file is read only as a regular file within its bound: a FIFO or a device in its place
// is refused at once, never waited on or read without end.
TEST_F(ControlsTest, InterfaceThatIsNoRegularFileOrTooLargeIsRefused)
{
    TempFolder folder;
    Nib::setFolders({folder.string()});
    // Opening a FIFO for reading normally waits until something opens it for writing, so a plain
    // open could hang the loader here.
    PlantedFifo fifo(folder.string("Fifo.json"));
    ASSERT_TRUE(fifo.made());
    // The link itself looks harmless, so the check has to concern what it leads to: a device that
    // gives zero bytes without end.
    std::filesystem::create_symlink("/dev/zero", folder.child("Zero.json"));
    std::filesystem::create_directory(folder.child("Folder.json"));
    {
        // Well formed, but past any interface of the program.
        std::ofstream huge(folder.child("Huge.json"));
        // The padding alone is 5 MiB. The block around the stream closes it, so the full size is
        // on disk before the load.
        huge << "{\"objects\": [], \"padding\": \"" << std::string(5u << 20, 'x') << "\"}";
    }
    for (const char* name : {"Fifo", "Zero", "Folder", "Huge"}) {
        SCOPED_TRACE(name);
        const Nib::Result r = Nib::load(name, nullptr);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.topLevelObjects.empty());
        // Stops the test here if the list is empty, since the next line reads its first element.
        ASSERT_FALSE(r.errors.empty());
        // The caller gets the same message as for a name with no file, whatever stands in its
        // place.
        EXPECT_EQ(r.errors[0], "no interface \"" + std::string(name) + "\"");
    }
}

TEST_F(ControlsTest, SliderFollowsPressAndDragAndHoldsItsRange)
{
    auto panel = Show();
    ASSERT_TRUE(panel);
    // The bar runs from 8 to 200 inside the slider at x 20: 192 points for 0..10.
    window_.sendEvent(Event{Event::LeftMouseDown, Point{20 + 8 + 96, 160}});
    // The press at x 124 is 96 of the 192 points along the bar, hence 5. The drag to x 270 is past
    // the bar's end at 220 and is held at 10. It is also far below the slider, which keeps
    // following the drag because the press began on it.
    window_.sendEvent(Event{Event::LeftMouseDragged, Point{20 + 8 + 192 + 50, 10}});
    window_.sendEvent(Event{Event::LeftMouseUp, Point{0, 10}});
    // Two entries, so the release at x 0 neither moves the knob nor sends the action again.
    EXPECT_EQ(panel->slides, (std::vector<double>{5.0, 10.0}));
    panel->slider->setDoubleValue(-3);
    EXPECT_EQ(panel->slider->doubleValue(), 0.0);
    // An empty range keeps the knob at the start.
    panel->slider->setMaxValue(0);
    // With both ends at 0 the fraction would be zero divided by zero, so the cell has to handle an
    // empty range by itself.
    EXPECT_EQ(panel->slider->cell().fraction(), 0.0);
}

// Writes each call down with the field's text at that moment, so one comparison checks the order
// of the calls and what the field held.
class Editing : public TextFieldDelegate {
public:
    void controlTextDidBeginEditing(TextField& f) override { log.push_back("begin:" + f.stringValue()); }
    void controlTextDidChange(TextField& f) override { log.push_back("change:" + f.stringValue()); }
    void controlTextDidEndEditing(TextField& f) override { log.push_back("end:" + f.stringValue()); }
    std::vector<std::string> log;
};

TEST_F(ControlsTest, FieldTakesTypingAfterAClickAndEndsOnReturnOrLeaving)
{
    auto panel = Show();
    ASSERT_TRUE(panel);
    Editing editing;
    // The field keeps a pointer to a local object, which is why the delegate is taken off again at
    // the end.
    panel->field->setDelegate(&editing);
    int actions = 0;
    panel->field->setAction([&](TextField&) { ++actions; });
    Type("x");
    EXPECT_TRUE(editing.log.empty());  // not first responder yet
    Click(Point{30, 120});
    EXPECT_EQ(window_.firstResponder(), panel->field);
    Type("h");
    Type("é");
    // "é" is two bytes in UTF-8, and deleting has to remove both. The expected log goes from "hé"
    // straight to "h".
    Type("", 51);
    Type("i");
    Type("", 36);
    // Editing begins with the first key rather than the click, and by then the text already holds
    // that key, hence "begin:h". Return ends the editing and adds no change of its own.
    EXPECT_EQ(editing.log, (std::vector<std::string>{"begin:h", "change:h", "change:hé", "change:h",
                                                     "change:hi", "end:hi"}));
    EXPECT_EQ(actions, 1);
    // The field is still first responder after Return, so another key starts a new round of
    // editing. This one ends when the focus leaves.
    Type("!");
    window_.makeFirstResponder(nullptr);
    EXPECT_EQ(editing.log.back(), "end:hi!");
    panel->field->setDelegate(nullptr);
}

// A field being edited that leaves its window, alone or with the view holding it, or with the whole
// content view, ends its editing and the window keeps no first responder: the next keys are not its.
TEST_F(ControlsTest, AFieldTakenOutOfItsWindowEndsEditingAndStopsBeingFirstResponder)
{
    struct Case {
        const char* how;
        bool wholePanel;
    };
    // The field leaves its window in two ways: taken out alone, or still inside a panel that is
    // replaced. Both must have the same outcome.
    for (const Case c : {Case{"field removed", false}, Case{"panel replaced", true}}) {
        SCOPED_TRACE(c.how);
        auto panel = Show();
        ASSERT_TRUE(panel);
        Editing editing;
        panel->field->setDelegate(&editing);
        Click(Point{30, 120});
        ASSERT_EQ(window_.firstResponder(), panel->field);
        Type("a");
        // Removal may drop the superview's hold on the field. This reference keeps it alive, so
        // the delegate can still be detached at the end.
        std::shared_ptr<View> kept = panel->field->shared_from_this();
        if (c.wholePanel) {
            window_.setContentView(std::make_shared<View>(Rect(0, 0, 10, 10)));
        } else {
            panel->field->removeFromSuperview();
        }
        // A first responder left in place here would go on receiving keys while outside the
        // window.
        EXPECT_EQ(window_.firstResponder(), nullptr);
        ASSERT_FALSE(editing.log.empty());
        EXPECT_EQ(editing.log.back(), "end:a");
        Type("b");
        // The last entry is still the first ending: the key typed after removal neither changed
        // the field nor began new editing.
        EXPECT_EQ(editing.log.back(), "end:a");
        static_cast<TextField&>(*kept).setDelegate(nullptr);
    }
}

// Supplies three fixed items and notes each pick. The same object serves as data source and
// delegate.
class Items : public ComboBoxDataSource, public ComboBoxDelegate {
public:
    int64_t numberOfItemsInComboBox(ComboBox&) override { return 3; }
    std::string objectValueForItemAtIndex(ComboBox&, int64_t i) override
    {
        return "item" + std::to_string(i);
    }
    // Reads the index inside the call, so the box must have updated its selection before it tells
    // the delegate.
    void comboBoxSelectionDidChange(ComboBox& box) override { picked.push_back(box.indexOfSelectedItem()); }
    std::vector<int64_t> picked;
};

TEST_F(ControlsTest, ComboBoxListOpensOnAClickAndPicksTheClickedItem)
{
    auto box = std::make_shared<ComboBox>(Rect(10, 150, 150, 26));
    window_.setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
    window_.contentView()->addSubview(box);
    Items items;
    box->setDataSource(&items);
    box->setDelegate(&items);
    // The click lands in the box and opens the list, which is a window of its own with its own
    // events.
    Click(Point{20, 160});
    ASSERT_TRUE(box->popUpWindow());
    // The rectangle is in the list's coordinates, so its centre can be sent to that window as it
    // is.
    const Rect item2 = box->itemRectInPopUp(2);
    // The press alone picks the item and closes the list; no release is sent. The pop-up must be
    // asked for before this, as it is null afterwards.
    box->popUpWindow()->sendEvent(Event{Event::LeftMouseDown, Point{item2.midX(), item2.midY()}});
    EXPECT_EQ(items.picked, (std::vector<int64_t>{2}));
    EXPECT_EQ(box->stringValue(), "item2");
    EXPECT_EQ(box->popUpWindow(), nullptr);
}

// Supplies rows 40 points high and counts the cells it had to build, which shows whether the table
// handed old ones back.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int64_t numberOfRowsInTableView(TableView&) override { return count; }
    std::shared_ptr<View> viewForRow(TableView& table, int64_t) override
    {
        // Asks the table for a cell it can reuse. Null means there is none, and a new cell must be
        // given the same identifier or it could not be found on a later reload.
        auto v = table.makeViewWithIdentifier("cell", nullptr);
        if (!v) {
            v = std::make_shared<View>();
            v->setIdentifier("cell");
            ++made;
        }
        return v;
    }
    double heightOfRow(TableView&, int64_t) override { return 40; }
    bool shouldSelectRow(TableView&, int64_t) override { return false; }
    int64_t count = 3;
    int made = 0;
};

TEST_F(ControlsTest, TableReusesCellsByIdentifierAndPlacesRowsFromTheTop)
{
    auto table = std::make_shared<TableView>(Rect(0, 0, 200, 200));
    Rows rows;
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    EXPECT_EQ(table->rectOfRow(0), Rect(0, 160, 200, 40));
    // With y growing upwards, row 0 fills 160 to 200, and the top of row 1 lies one spacing below
    // 160.
    EXPECT_EQ(table->rectOfRow(1).maxY(), 160 - table->intercellSpacing().height);
    auto first = table->viewAtRow(0);
    table->reloadData();
    // Two loads of three rows built three cells in all, so the second load reused those of the
    // first. The fourth row below needs just one more.
    EXPECT_EQ(rows.made, 3);
    EXPECT_EQ(table->numberOfRows(), 3);
    rows.count = 4;
    table->reloadData();
    EXPECT_EQ(rows.made, 4);
    window_.setContentView(table);
    Click(Point{10, 190});
    // The click at y 190 falls in row 0, but shouldSelectRow refuses, so the selection stays at
    // none.
    EXPECT_EQ(table->selectedRow(), -1);
}

// Lets through digits up to three bytes of text in all. It keeps every question it was asked, so a
// test can compare what was asked with what was changed.
class DigitsOnly : public TextViewDelegate {
public:
    bool shouldChangeTextInRanges(TextView& view, const std::vector<TextRange>& ranges,
                                  const std::vector<std::string>* strings) override
    {
        // Noted before any decision, so refused changes appear in the list too. The strings may be
        // null, which is written as "(none)".
        asked.push_back({ranges.front(), strings ? strings->front() : "(none)"});
        // An empty replacement is a deletion, which cannot break the limit.
        if (!strings || strings->front().empty()) return true;
        for (char c : strings->front()) {
            if (c < '0' || c > '9') return false;
        }
        // The view still holds the old text at this point, so the sum is the length after
        // inserting. With "45" in place, "67" would make four and is refused.
        return view.string().size() + strings->front().size() <= 3;
    }
    void textDidBeginEditing(TextView&) override { log.push_back("begin"); }
    void textDidChange(TextView& v) override { log.push_back("change:" + v.string()); }
    void textDidEndEditing(TextView& v) override { log.push_back("end:" + v.string()); }
    std::vector<std::pair<TextRange, std::string>> asked;
    std::vector<std::string> log;
};

TEST_F(ControlsTest, TextViewAsksItsFilterBeforeEveryChangeTheUserMakes)
{
    auto view = std::make_shared<TextView>(Rect(10, 10, 200, 60));
    window_.setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
    window_.contentView()->addSubview(view);
    DigitsOnly filter;
    view->setDelegate(&filter);
    // Leaves the insertion point after the "4", which is why the first question below is about
    // position 1.
    view->setString("4");
    EXPECT_TRUE(filter.asked.empty()) << "the program's own change is not filtered";
    Click(Point{50, 40});
    ASSERT_EQ(window_.firstResponder(), view.get());
    Type("5");
    Type("x");
    // Digits, but too many: the text is refused whole rather than cut to the one that would fit.
    Type("67");
    // A million characters come as one question with the full text, not one for each character.
    Type(std::string(1 << 20, '1'));
    Type("", 51);
    // In this view Return inserts a newline, which the filter refuses. It does not end the editing
    // as it does in a field.
    Type("", 36);
    EXPECT_EQ(view->string(), "4");
    // A range is a position and a length. Insertions have length 0, and the deletion covers the
    // one character at position 1. The position stays at 2 through the three refusals.
    EXPECT_EQ(filter.asked, (std::vector<std::pair<TextRange, std::string>>{
                                {{1, 0}, "5"}, {{2, 0}, "x"}, {{2, 0}, "67"},
                                {{2, 0}, std::string(1 << 20, '1')}, {{1, 1}, ""}, {{1, 0}, "\n"}}));
    // Refused changes leave no trace here: just the accepted "5" and the deletion are reported.
    EXPECT_EQ(filter.log, (std::vector<std::string>{"begin", "change:45", "change:4"}));
    window_.makeFirstResponder(nullptr);
    EXPECT_EQ(filter.log.back(), "end:4");
    view->setEditable(false);
    // With editing turned off the insertion reports failure and the filter's view of the matter is
    // not needed.
    EXPECT_FALSE(view->insertText("9"));
    view->setDelegate(nullptr);
}

// Notes which handler received each key code, so the test can tell key presses from modifier
// changes.
class KeyTarget : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const Event& e) override { seen.push_back("down:" + std::to_string(e.keyCode)); }
    void flagsChanged(const Event& e) override { seen.push_back("flags:" + std::to_string(e.keyCode)); }
    std::vector<std::string> seen;
};

TEST_F(ControlsTest, KeyAndModifierEventsPassTheMonitorsToTheFirstResponderUnlessSwallowed)
{
    auto target = std::make_shared<KeyTarget>(Rect(0, 0, 300, 200));
    window_.setContentView(target);
    window_.makeFirstResponder(target.get());
    // The monitor sees events before the window's first responder does. Returning the event passes
    // it on, and returning nothing swallows it, which is done here for key code 12 alone.
    const int64_t monitor = Event::addLocalMonitor(
        Event::maskFor(Event::KeyDown) | Event::maskFor(Event::FlagsChanged),
        [](const Event& e) -> std::optional<Event> {
            if (e.type == Event::KeyDown && e.keyCode == 12) return std::nullopt;
            return e;
        });
    Event flags{Event::FlagsChanged, Point{}};
    flags.keyCode = 55;
    EXPECT_TRUE(window_.sendEvent(flags));
    Event q{Event::KeyDown, Point{}};
    q.keyCode = 12;
    // A swallowed event is reported as not handled.
    EXPECT_FALSE(window_.sendEvent(q));
    q.keyCode = 13;
    EXPECT_TRUE(window_.sendEvent(q));
    // The monitor is registered with Event rather than with this window, so left in place it would
    // swallow keys in later tests.
    Event::removeMonitor(monitor);
    EXPECT_EQ(target->seen, (std::vector<std::string>{"flags:55", "down:13"}));
}

// Gives each row a yellow background of its own, so that it shows when the table puts its colour
// over it.
class YellowRows : public Rows {
public:
    std::shared_ptr<View> rowViewForRow(TableView&, int64_t) override
    {
        auto row = std::make_shared<View>();
        row->setWantsLayer(true);
        row->layer()->setBackgroundColor(Color::rgba(1, 1, 0));
        return row;
    }
};

TEST_F(ControlsTest, RowViewsTakeTheTablesBackgroundAndPlaceholdersTheirOwnColour)
{
    auto table = std::make_shared<TableView>(Rect(0, 0, 300, 200));
    YellowRows rows;
    table->setBackgroundColor(Color::clear());
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    // Clear instead of yellow: the table sets its background on the row view after the delegate
    // has returned it.
    EXPECT_EQ(table->rowViewAtRow(0)->layer()->backgroundColor(), Color::clear());

    auto field = std::make_shared<TextField>(Rect(0, 0, 300, 200));
    AttributedString placeholder;
    placeholder.text = "MMMM";
    placeholder.font = Font::systemFont(40);
    placeholder.foregroundColor = Color::rgba(0, 0, 1);
    field->setPlaceholderAttributedString(placeholder);
    field->setBordered(false);
    window_.setContentView(field);
    // The field is empty, so its placeholder is what gets drawn.
    const Image& picture = window_.display(1.0);
    int blue = 0;
    for (int y = 0; y < picture.pixelHeight(); ++y) {
        for (int x = 0; x < picture.pixelWidth(); ++x) {
            const Pixel p = picture.pixelAt(x, y);
            // Counts strongly blue pixels. Those at the edges of the letters, blended with the
            // background, are mostly left out, which can only lower the count.
            if (p.b > 200 && p.r < 40 && p.g < 40) ++blue;
        }
    }
    // Four wide capitals at 40 points cover far more than a few hundred pixels.
    EXPECT_GT(blue, 400);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

// Names its interface by overriding className(). A base constructor cannot reach an override, so
// the name has to be read later, when the view is first asked for.
class Page : public ViewController {
public:
    std::string className() const override { return "KitPanel"; }
    void viewDidLoad() override { ++loads; }
    int loads = 0;
};

TEST_F(ControlsTest, ViewControllerLoadsItsInterfaceOnceOnFirstUse)
{
    Page page;
    EXPECT_FALSE(page.isViewLoaded());
    auto view = page.view();
    // The root object of the file becomes the controller's view directly, with no view wrapped
    // around it.
    EXPECT_TRUE(std::dynamic_pointer_cast<KitPanel>(view));
    EXPECT_EQ(page.view(), view);
    // The view was asked for twice, but it was loaded and announced once.
    EXPECT_EQ(page.loads, 1);
}

// Pixels of the picture within a step of the colour.
size_t CountOf(const Image& image, Pixel color)
{
    size_t n = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const Pixel p = image.pixelAt(x, y);
            // The step of 8 applies to each of red, green and blue, and absorbs small rounding in
            // drawing. Alpha is not compared.
            if (std::abs(p.r - color.r) <= 8 && std::abs(p.g - color.g) <= 8 && std::abs(p.b - color.b) <= 8) ++n;
        }
    }
    return n;
}

TEST_F(ControlsTest, FlatButtonKeepsItsStateOnAClickAndColoursItsTitleByState)
{
    auto button = std::make_shared<FlatButton>(Rect(0, 0, 300, 200));
    button->setTitle("WWW");
    button->setFont(Font::boldSystemFont(60));
    button->setTitleNormalColor(Color::rgba(1, 1, 1));
    button->setTitleHighlightColor(Color::rgba(0, 0, 1));
    int clicks = 0;
    button->setAction([&](Control&) { ++clicks; });
    // On black, white or blue pixels can come only from the title, so counting them tells which
    // colour it was drawn in.
    window_.setBackgroundColor(Color::black());
    window_.setContentView(button);
    EXPECT_FALSE(button->isBordered());

    Click(Point{150, 100});
    EXPECT_EQ(clicks, 1);
    // A click sends the action but does not switch the state; the program sets that itself, as
    // below.
    EXPECT_EQ(button->state(), 0);
    const Image& off = window_.display(1.0);
    // Counted before the window is drawn again, because display returns a reference rather than a
    // picture of the test's own.
    EXPECT_GT(CountOf(off, Pixel{255, 255, 255, 255}), 200u);
    // Zero is a fair demand: white letters blended into black give greys, which are nowhere near
    // pure blue.
    EXPECT_EQ(CountOf(off, Pixel{0, 0, 255, 255}), 0u);

    button->setState(1);
    const Image& on = window_.display(1.0);
    EXPECT_GT(CountOf(on, Pixel{0, 0, 255, 255}), 200u);
    EXPECT_EQ(CountOf(on, Pixel{255, 255, 255, 255}), 0u);

    // Pressed but not yet released: the highlight colour too.
    button->setState(0);
    // Called directly rather than through the window, so the title can be looked at between press
    // and release.
    button->mouseDown();
    EXPECT_EQ(button->currentTitleColor(), Color::rgba(0, 0, 1));
    button->mouseUp();
    EXPECT_EQ(button->currentTitleColor(), Color::rgba(1, 1, 1));
}

}  // namespace

namespace {

TEST(ViewPinsTest, CentredViewKeepsItsSizeInTheMiddleOfItsSuperview)
{
    auto parent = std::make_shared<View>(Rect(0, 0, 300, 200));
    auto box = std::make_shared<View>(Rect(5, 5, 100, 50));
    box->setPinnedToSuperviewCenter(true);
    parent->addSubview(box);
    // Half of what is left over on each axis: (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75. The
    // view's own origin of 5, 5 is given up when it is added.
    EXPECT_EQ(box->frame(), Rect(100, 75, 100, 50));
    parent->setFrame(Rect(0, 0, 500, 120));
    // Worked out again when the parent is resized: (500 - 100) / 2 = 200 and (120 - 50) / 2 = 35,
    // with the size unchanged.
    EXPECT_EQ(box->frame(), Rect(200, 35, 100, 50));
}

}  // namespace

/*
 * Shows the advanced functions of the presenter or mouse tab as a table, and captures a key
 * combination for the custom row. A service comes in through refreshAdvancedViewForService,
 * setDeviceType takes that tab's list from it into dataSource_, and each reload makes the table
 * ask this view for its rows again. The cells report choices and edits back through the delegate
 * methods, which write to the service. The service's customFunctionEnable flag is the arming state
 * shared by the text field methods, the key-down monitor and endKeyCapture. The outlets must be
 * connected before any refresh, since the refresh methods use them directly.
 */
#include "macos/app/settings/FunSetAdvancedView.h"

#include "macos/app/services/DeviceKind.h"
#include "macos/app/services/LanguageManager.h"
#include "macos/app/settings/SettingsTables.h"
#include "macos/platform/Layer.h"
#include "macos/platform/SystemLog.h"
#include "macos/platform/Window.h"

namespace {

// These are function types, not row positions: they are compared with advancedType() and with the
// type a cell reports.
constexpr uint64_t kAdvancedWebRow = 10;
constexpr uint64_t kAdvancedCustomRow = 11;
const char* const kAdvancedCell = "AdvancedCellView";

}  // namespace

FunSetAdvancedView::FunSetAdvancedView()
{
    outlet("presenterButton", presenterButton);
    outlet("mouseButton", mouseButton);
    outlet("desPreLabel", desPreLabel);
    outlet("indicatorImageView", indicatorImageView);
    outlet("desSuffixForMouseLabel", desSuffixForMouseLabel);
    outlet("desSuffixLabel", desSuffixLabel);
    outlet("infoTableView", infoTableView);
    action("presenterButtonClick", [this](mk::View&) { presenterButtonClick(); });
    action("mouseButtonClick", [this](mk::View&) { mouseButtonClick(); });
}

FunSetAdvancedView::~FunSetAdvancedView()
{
    // The monitors belong to the application's event stream and not to this view, so they have to
    // be removed by their tokens.
    if (monitor_) mk::Event::removeMonitor(*monitor_);
    if (monitorFlagsChanged_) mk::Event::removeMonitor(*monitorFlagsChanged_);
    if (!infoTableView) return;
    // The table and its cells were handed a bare pointer to this view. It is cleared so that one
    // of them living longer cannot call into a destroyed object.
    infoTableView->setDataSource(nullptr);
    infoTableView->setDelegate(nullptr);
    for (int64_t i = 0; i < infoTableView->numberOfRows(); ++i) {
        if (auto cell = std::dynamic_pointer_cast<AdvancedCellView>(infoTableView->viewAtRow(i)))
            cell->setDelegate(nullptr);
    }
    // The remembered custom cell may no longer be among the table's rows, so the loop above can
    // miss it.
    if (customButtonCell_) customButtonCell_->setDelegate(nullptr);
}

void FunSetAdvancedView::awakeFromNib()
{
    // A second run would install another pair of monitors and overwrite the stored tokens, leaving
    // the first pair with no way to be removed.
    if (initialized_) return;
    initialized_ = true;
    initSubviews();
}

void FunSetAdvancedView::initSubviews()
{
    SetUpListTable(*infoTableView, this, this, kAdvancedCell);
    presenterButton->setTitle(LanguageManager::localizedStringWithKey("app_name"));
    mouseButton->setTitle(LanguageManager::localizedStringWithKey("app_mouse_name"));
    // Taken here and not in the constructor, where weak_from_this() would still be empty. A weak
    // pointer also keeps the monitors from holding the view alive, which would stop its destructor
    // from ever removing them.
    std::weak_ptr<mk::View> weak = weak_from_this();
    monitor_ = mk::Event::addLocalMonitor(
        mk::Event::maskFor(mk::Event::KeyDown), [weak](const mk::Event& e) -> std::optional<mk::Event> {
            // Once the view is gone the lock gives null and the event is passed on unchanged.
            auto self = std::static_pointer_cast<FunSetAdvancedView>(weak.lock());
            return self ? self->captureKeyDown(e) : e;
        });
    monitorFlagsChanged_ = mk::Event::addLocalMonitor(
        mk::Event::maskFor(mk::Event::FlagsChanged), [weak](const mk::Event& e) -> std::optional<mk::Event> {
            auto self = std::static_pointer_cast<FunSetAdvancedView>(weak.lock());
            return self ? self->captureFlags(e) : e;
        });
}

std::optional<mk::Event> FunSetAdvancedView::captureKeyDown(const mk::Event& event)
{
    if (!service_ || !service_->customFunctionEnable()) return event;
    // The key is recorded while capture is still armed, then endKeyCapture disarms it, and the
    // reload comes last so that the cells are filled from the finished state.
    service_->addKeyboardEventWithEvent(event.keyCode);
    endKeyCapture();
    infoTableView->reloadData();
    // Passed on, the keys just captured would act here: Command-Q would quit, Command-W close.
    return std::nullopt;
}

void FunSetAdvancedView::endKeyCapture()
{
    if (customButtonCell_ && customButtonCell_->advancedTextField) {
        mk::TextField* field = customButtonCell_->advancedTextField;
        // Focus is dropped only if the custom field itself holds it, so ending a capture does not
        // take the keyboard from another control.
        if (mk::Window* w = field->window(); w && w->firstResponder() == field)
            w->makeFirstResponder(nullptr);
    }
    // Disarming does not depend on the cell or its focus: it also happens when no custom row has
    // been shown yet.
    if (service_) service_->setCustomFunctionEnable(false);
}

void FunSetAdvancedView::viewWillMoveToWindow(mk::Window* newWindow)
{
    // A null newWindow means the view is being taken out of its window, which counts as leaving. A
    // move inside the same window leaves a running capture alone.
    if (newWindow != window()) endKeyCapture();
}

std::optional<mk::Event> FunSetAdvancedView::captureFlags(const mk::Event& event)
{
    // There is no arming test here, so modifier changes reach the service at other times too. That
    // is why textFieldDidBeginEditingWithAdvancedType empties the flags before it arms. The event
    // is returned so that modifiers keep working elsewhere.
    if (service_) service_->addFlagsWithEvent(event.keyCode);
    return event;
}

void FunSetAdvancedView::refreshAdvancedViewForService(std::shared_ptr<FunctionSetService> service)
{
    service_ = std::move(service);
    // On the first refresh no tab is chosen yet. The presenter tab is taken, and setDeviceType
    // does the whole refresh itself, hence the return.
    if (deviceType_ == 0) {
        setDeviceType(1);
        return;
    }
    refreshSubView();
    infoTableView->reloadData();
}

// The kind should be 1 or 2. The list below is chosen by testing for 1 but the buttons by testing
// for 2, so a 3 would load the mouse list under a lit presenter button.
void FunSetAdvancedView::setDeviceType(uint64_t kind)
{
    deviceType_ = kind;
    if (!service_) return;
    service_->setHardwareDeviceType(kind);
    // The list must be replaced before reloadData, because the row count and the cells are both
    // read from dataSource_.
    dataSource_ =
        kind == 1 ? service_->advancedDataSourceForPresenter() : service_->advancedDataSourceForMouse();
    refreshAdvancedButton();
    refreshSubView();
    infoTableView->reloadData();
}

void FunSetAdvancedView::refreshAdvancedButton()
{
    presenterButton->setState(deviceType_ != 2 ? 1 : 0);
    mouseButton->setState(deviceType_ == 2 ? 1 : 0);
}

void FunSetAdvancedView::refreshSubView()
{
    const bool mouse = deviceType_ == 2;
    indicatorImageView->setHidden(mouse);
    desSuffixForMouseLabel->setHidden(true);
    // The suffix is hidden on the mouse tab, so its text is set only in the presenter branch
    // below.
    desSuffixLabel->setHidden(mouse);
    if (mouse) {
        desPreLabel->setStringValue(
            LanguageManager::localizedStringWithKey("function_advanced_title_pre_for_mouse"));
    } else {
        desPreLabel->setStringValue(LanguageManager::localizedStringWithKey("function_advanced_title_pre"));
        desSuffixLabel->setStringValue(
            LanguageManager::localizedStringWithKey("function_advanced_title_suffix"));
    }
}

int64_t FunSetAdvancedView::numberOfRowsInTableView(mk::TableView&)
{
    return static_cast<int64_t>(dataSource_.size());
}

std::shared_ptr<mk::View> FunSetAdvancedView::viewForRow(mk::TableView& tableView, int64_t row)
{
    auto cell = DequeueRow<AdvancedCellView>(tableView, kAdvancedCell, this);
    if (!cell) return nullptr;
    // Set on each request, because a dequeued cell may be new or reused.
    cell->setDelegate(this);
    // A row outside the list, or a missing service, still gives a cell, but one that is not filled
    // from a model.
    if (row >= 0 && row < static_cast<int64_t>(dataSource_.size()) && service_) {
        const auto& model = dataSource_[static_cast<size_t>(row)];
        // The selected type is the one of the tab shown, so each tab marks its own choice.
        cell->refreshCellWithModel(model, deviceType_ == 1 ? service_->selectedAdvancedTypeForPresenter()
                                                           : service_->selectedAdvancedTypeForMouse());
        // Kept so that endKeyCapture can find the text field whose focus it has to drop.
        if (model->advancedType() == kAdvancedCustomRow) customButtonCell_ = cell;
    }
    return cell;
}

std::shared_ptr<mk::View> FunSetAdvancedView::rowViewForRow(mk::TableView&, int64_t)
{
    auto rowView = std::make_shared<mk::View>();
    rowView->setWantsLayer(true);
    rowView->layer()->setBackgroundColor(mk::Color::rgba(1.0, 1.0, 0.0));
    return rowView;
}

void FunSetAdvancedView::advancedChooseWithAdvancedType(uint64_t type)
{
    if (!service_) return;
    service_->setSelectedAdvancedType(type);
    // All rows are filled again, so the row chosen before loses its mark as the new one gains it.
    infoTableView->reloadData();
}

void FunSetAdvancedView::textFieldDidBeginEditingWithAdvancedType(uint64_t type)
{
    if (type != kAdvancedCustomRow || !service_) return;
    // Modifiers gathered before editing began are dropped before arming, otherwise they could end
    // up in the new combination.
    service_->flagsRemoveAll();
    service_->setCustomFunctionEnable(true);
}

void FunSetAdvancedView::textFieldDidEndEditing(const std::string& text, uint64_t type)
{
    if (!service_) return;
    // Done before the host is asked, so capture is disarmed even if there is no host or the text
    // is refused.
    if (type == kAdvancedCustomRow) service_->setCustomFunctionEnable(false);
    if (!delegate_) return;
    const bool accepted = delegate_->predicteForInputString(text, type);
    mk::SystemLog::log("textFieldDidEndEditing:%s withAdvancedType:%lu", text.c_str(),
                       static_cast<unsigned long>(type));
    if (!accepted) {
        // The field shows the stored value again; nothing is stored.
        infoTableView->reloadData();
        return;
    }
    // Only the web page is stored from the text. The custom row's keys have already gone to the
    // service one by one from the event monitors.
    if (type != kAdvancedWebRow) return;
    // The row of the tab shown, whose page is stored below (not the connected device's row).
    if (auto row = service_->advancedModelWithAdvancedType(type, deviceType_)) row->setSubStr(text);
    service_->setWebPage(text, deviceType_);
}

void FunSetAdvancedView::emptyWindowSettingAction()
{
    if (delegate_) delegate_->emptyWindowSettingActionWithDeviceType(deviceType_);
}

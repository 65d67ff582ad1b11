// A combo box (NSComboBox) that takes its items from a data source. A click opens its list, a window
// of its own below the box; a click on an item there selects it, shows its text and closes the list.
// The delegate hears the selection changing and changed. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "macos/platform/Control.h"

namespace mk {

class ComboBox;
class Window;

class ComboBoxDataSource {
public:
    virtual ~ComboBoxDataSource() = default;
    virtual int64_t numberOfItemsInComboBox(ComboBox& comboBox) = 0;
    virtual std::string objectValueForItemAtIndex(ComboBox& comboBox, int64_t index) = 0;
    // kNotFound when none.
    virtual int64_t indexOfItemWithStringValue(ComboBox& /*comboBox*/, const std::string& /*text*/)
    {
        return -1;
    }
};

class ComboBoxDelegate {
public:
    virtual ~ComboBoxDelegate() = default;
    virtual void comboBoxSelectionIsChanging(ComboBox& /*comboBox*/) {}
    virtual void comboBoxSelectionDidChange(ComboBox& /*comboBox*/) {}
};

class ComboBox : public Control {
public:
    static constexpr int64_t kNotFound = -1;
    static constexpr double kItemHeight = 24.0;

    explicit ComboBox(Rect frame = Rect());
    ~ComboBox() override;

    // Not owned; whoever sets them clears them before going.
    void setDataSource(ComboBoxDataSource* source) { dataSource_ = source; }
    void setDelegate(ComboBoxDelegate* delegate) { delegate_ = delegate; }

    const std::string& stringValue() const { return string_; }
    void setStringValue(const std::string& text);
    int64_t numberOfItems();
    std::string itemObjectValueAtIndex(int64_t index);
    int64_t indexOfSelectedItem() const { return selected_; }
    // Selects, shows the item's text and tells the delegate (as NSComboBox posts its notifications).
    void selectItemAtIndex(int64_t index);
    void reloadData();

    // The open list, null while closed.
    Window* popUpWindow() const { return popUp_.get(); }
    // Where item i lies in the open list's content coordinates.
    Rect itemRectInPopUp(int64_t index);

    void mouseDown(const Event& event) override;
    void drawRect(GraphicsContext& context, Rect dirtyRect) override;

private:
    void openPopUp();
    void closePopUp();

    ComboBoxDataSource* dataSource_ = nullptr;
    ComboBoxDelegate* delegate_ = nullptr;
    std::string string_;
    int64_t selected_ = kNotFound;
    std::unique_ptr<Window> popUp_;
    std::unique_ptr<Window> closed_;
};

}  // namespace mk

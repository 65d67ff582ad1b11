#include "macos/app/settings/MySearchFieldCell.h"

#include <utility>

namespace {

void Show(mk::ButtonCell& button, const char* name)
{
    mk::Image image = mk::Image::named(name);
    image.setSize(mk::Size{16, 16});
    button.setImage(image);
    button.setAlternateImage(image);
}

}  // namespace

MySearchFieldCell::MySearchFieldCell() { setUp(); }

MySearchFieldCell::MySearchFieldCell(std::string text) : mk::SearchFieldCell(std::move(text)) { setUp(); }

void MySearchFieldCell::setUp()
{
    Show(searchButtonCell(), mk::NSImageNameHomeTemplate);
    Show(cancelButtonCell(), mk::NSImageNameRevealFreestandingTemplate);
}

mk::FieldEditor& MySearchFieldCell::setUpFieldEditorAttributes(mk::FieldEditor& editor)
{
    mk::FieldEditor& out = mk::SearchFieldCell::setUpFieldEditorAttributes(editor);
    out.setInsertionPointColor(mk::Color::white());
    return out;
}

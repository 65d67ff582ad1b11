// The search fields' cell: the home picture as the search button, the reveal arrow as the cancel
// button, and a white insertion point for the dark field.
#pragma once

#include <string>

#include "macos/platform/SearchField.h"

class MySearchFieldCell : public mk::SearchFieldCell {
public:
    MySearchFieldCell();
    explicit MySearchFieldCell(std::string text);

    mk::FieldEditor& setUpFieldEditorAttributes(mk::FieldEditor& editor) override;

private:
    void setUp();
};

// The flat button of the tab bars: no bezel, a title in one colour while off and another while on or
// pressed. Its state changes only when the owner sets it, so a bar keeps one tab on however it is
// clicked.
#pragma once

#include "macos/platform/Button.h"
#include "macos/platform/Color.h"

namespace mk {

class FlatButton : public Button {
public:
    explicit FlatButton(Rect frame = Rect());

    Color titleNormalColor() const { return titleNormalColor_; }
    void setTitleNormalColor(const Color& color);
    Color titleHighlightColor() const { return titleHighlightColor_; }
    void setTitleHighlightColor(const Color& color);
    // The colour the title is drawn in now.
    Color currentTitleColor() const;

protected:
    Color titleDrawingColor(const AttributedString& title) const override;

private:
    Color titleNormalColor_ = Color::black();
    Color titleHighlightColor_ = Color::black();
};

}  // namespace mk

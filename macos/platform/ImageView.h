// A view that shows a picture (NSImageView).
#pragma once

#include <string>

#include "macos/platform/Image.h"
#include "macos/platform/View.h"

namespace mk {

class ImageView : public View {
public:
    // NSImageScaling.
    static constexpr int kScaleProportionallyDown = 0;
    static constexpr int kScaleAxesIndependently = 1;
    static constexpr int kScaleNone = 2;
    static constexpr int kScaleProportionallyUpOrDown = 3;

    using View::View;
    const Image& image() const { return image_; }
    void setImage(const Image& image);
    // Image::named; the empty picture when there is none of the name.
    void setImageNamed(const std::string& name) { setImage(Image::named(name)); }
    int imageScaling() const { return imageScaling_; }
    void setImageScaling(int scaling) { imageScaling_ = scaling; }

    void drawRect(GraphicsContext& context, Rect dirtyRect) override;

private:
    Image image_;
    int imageScaling_ = kScaleProportionallyDown;
};

}  // namespace mk

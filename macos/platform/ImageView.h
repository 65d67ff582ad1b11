// A view that shows a picture (NSImageView). An animated picture plays while the view animates: each
// frame shows for its own time on a main run-loop timer, as often as the picture's loop count says,
// and then the last frame stays.
#pragma once

#include <memory>
#include <string>

#include "macos/platform/Image.h"
#include "macos/platform/View.h"

namespace mk {

class Timer;

class ImageView : public View {
public:
    // NSImageScaling.
    static constexpr int kScaleProportionallyDown = 0;
    static constexpr int kScaleAxesIndependently = 1;
    static constexpr int kScaleNone = 2;
    static constexpr int kScaleProportionallyUpOrDown = 3;

    using View::View;
    ~ImageView() override;
    const Image& image() const { return image_; }
    // Starts an animated picture at its first frame.
    void setImage(const Image& image);
    // Image::named; the empty picture when there is none of the name.
    void setImageNamed(const std::string& name) { setImage(Image::named(name)); }
    int imageScaling() const { return imageScaling_; }
    void setImageScaling(int scaling) { imageScaling_ = scaling; }
    // NSImageView animates (yes at first). No stops at the frame shown; yes plays on from there.
    bool animates() const { return animates_; }
    void setAnimates(bool animates);
    // The frame of the picture now shown.
    int currentFrame() const { return currentFrame_; }

    void drawRect(GraphicsContext& context, Rect dirtyRect) override;

private:
    void schedule();
    void stop();
    void advance();

    Image image_;
    Image shown_;
    int imageScaling_ = kScaleProportionallyDown;
    bool animates_ = true;
    int currentFrame_ = 0;
    int playsDone_ = 0;
    std::shared_ptr<Timer> timer_;
};

}  // namespace mk

// Screen picture operations (the image category BitmapRep). No flow of the program uses them yet;
// they are kept for the pictures the functions take.
#pragma once

#include <optional>
#include <string>

#include "macos/platform/Geometry.h"
#include "macos/platform/Image.h"

namespace ImageBitmapRep {

// A bitmap copy of the whole picture; none for a picture narrower or lower than 1 pixel.
std::optional<mk::Image> bitmapImageRep(const mk::Image& image);
// The picture enlarged by scale around a rectangle (points, bottom-left origin): the source area of
// (width / scale, height / scale) whose centre lies (rectangle centre - picture centre) / scale from
// the picture's centre, drawn replacing everything into a bitmap of the picture's size. None for a
// scale not above 0 or an empty picture.
std::optional<mk::Image> magnifiedImageRep(const mk::Image& image, double scale, mk::Rect rect);
// The rectangle (points, bottom-left origin) scaled by backingScale / scale, cut out of the picture
// with the vertical axis flipped to the picture's rows. None when nothing of it lies on the picture.
std::optional<mk::Image> cutOut(const mk::Image& image, mk::Rect rect, double backingScale, double scale);
// The pixel size of the first image of a picture file; none when it cannot be read (PNG only here).
std::optional<mk::Size> imageSourcePixelSize(const std::string& path);

}  // namespace ImageBitmapRep

// What every per-screen function window controller offers the central controller: the screen it
// serves (index into the current screen list) and that screen's frame as the creator saw it.
#pragma once

#include <cstdint>

#include "macos/platform/Geometry.h"

class BaseWindowControllerPrivate {
public:
    virtual ~BaseWindowControllerPrivate() = default;
    virtual int64_t currentScreenIndex() const = 0;
    virtual void setCurrentScreenIndex(int64_t index) = 0;
    virtual mk::Rect windowRect() const = 0;
    virtual void setWindowRect(mk::Rect rect) = 0;
};

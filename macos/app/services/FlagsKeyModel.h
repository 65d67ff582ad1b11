// One modifier held during key capture: how many of its flag events were seen (at most 11), and
// whether it is counting down again after reaching that.
#pragma once

#include <cstdint>

struct FlagsKeyModel {
    uint16_t keyCode = 0;
    int64_t count = 0;
    bool decrease = false;
};

/*
 * Turns the wall clock's milliseconds into seconds, keeping the fraction.
 */
#include "macos/platform/Date.h"

#include "core/KMBClock.h"

namespace mk {

Date Date::now() { return Date(static_cast<double>(KMBWallMs()) / 1000.0); }

}  // namespace mk

// Device kinds as the receiver reports them: 0 none, 1 and 3 presenters, 2 and 4 mice. The one place
// that tells a presenter from a mouse.
#pragma once

#include <cstdint>

inline bool IsPresenterKind(uint64_t kind) { return kind == 1 || kind == 3; }
inline bool IsMouseKind(uint64_t kind) { return kind == 2 || kind == 4; }

// One posted notification.
#pragma once

#include <string>

#include "macos/platform/Value.h"

namespace mk {

struct Notification {
    std::string name;
    // The sender, compared by address only; null for none.
    const void* object = nullptr;
    Value::Dictionary userInfo;
};

}  // namespace mk

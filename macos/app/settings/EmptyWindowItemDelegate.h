// What a blank-screen picture cell tells its panel: the user pressed its close button.
#pragma once

#include <string>

class EmptyWindowItemDelegate {
public:
    virtual ~EmptyWindowItemDelegate() = default;
    // Optional: a delegate that leaves it out hears nothing.
    virtual void picDeleteWithPicPath(const std::string& /*picPath*/) {}
};

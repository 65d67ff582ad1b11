// A font by name and point size.
#pragma once

#include <string>

namespace mk {

struct Font {
    std::string name;
    double size = 13.0;

    static Font systemFont(double size) { return Font{"System", size}; }
    static Font boldSystemFont(double size) { return Font{"System-Bold", size}; }
    bool operator==(const Font&) const = default;
};

}  // namespace mk

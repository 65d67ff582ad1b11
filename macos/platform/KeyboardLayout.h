// The current keyboard layout's key translation (what UCKeyTranslate gives for a virtual key code
// pressed without modifiers). Headless: the U.S. layout, or a table a test installs.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace mk {

class KeyboardLayout {
public:
    // The character the key produces without modifiers; "" for keys that produce none.
    static std::string characterForKeyCode(uint16_t keyCode);
    // Replaces the layout; an empty table goes back to the U.S. layout.
    static void setLayout(std::map<uint16_t, std::string> table);
};

}  // namespace mk

// A modal alert (NSAlert): a style, a message, an informative text and its buttons. Headless there is
// nobody to press a button: without a user stand-in the alert is cancelled, as if dismissed, so an
// unattended run never takes a destructive first button; every alert run is recorded as it was shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mk {

class Alert {
public:
    enum class Style { Warning = 0, Informational = 1, Critical = 2 };
    // NSAlertFirstButtonReturn; the second button answers one more, and so on.
    static constexpr int64_t kFirstButtonReturn = 1000;
    // NSModalResponseCancel: dismissed without any of its buttons.
    static constexpr int64_t kCancelReturn = 0;

    Style alertStyle = Style::Warning;
    std::string messageText;
    std::string informativeText;

    void addButtonWithTitle(const std::string& title) { buttonTitles_.push_back(title); }
    // Without any button added the system shows one titled "OK".
    std::vector<std::string> buttonTitles() const;

    // Blocks the caller until a button is pressed (main thread).
    int64_t runModal();

    // What the user does with a shown alert: the button index pressed (0 the first); an index the
    // alert has no button for dismisses it.
    using User = std::function<size_t(const Alert& alert)>;
    static void setUser(User user);

    struct Shown {
        Style alertStyle;
        std::string messageText;
        std::string informativeText;
        std::vector<std::string> buttonTitles;
    };
    // Alerts run so far, oldest first.
    static std::vector<Shown> shown();
    // No user, nothing shown.
    static void reset();

private:
    std::vector<std::string> buttonTitles_;
};

}  // namespace mk

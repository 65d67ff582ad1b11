// A file open panel run modally. Headless there is nobody to choose, so the panel answers Cancel
// unless a user stand-in is installed: tests (and a front end) pick files or cancel through it, and
// see the panel as it was set up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mk {

enum class ModalResponse { Cancel = 0, OK = 1 };

class OpenPanel {
public:
    static std::shared_ptr<OpenPanel> openPanel();

    std::string prompt;
    std::string message;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool canCreateDirectories = false;
    bool allowsMultipleSelection = false;
    // Extensions without the dot; empty allows any file.
    std::vector<std::string> allowedFileTypes;
    // Empty: the system's choice.
    std::string directoryURL;

    // Blocks the caller until the user closes the panel (main thread).
    ModalResponse runModal();
    // The chosen files' paths after OK.
    const std::vector<std::string>& URLs() const { return chosen_; }

    // What the user does with a shown panel: fills the chosen paths and answers. The panel keeps
    // only paths its settings allow (type, one file unless multiple), as the system's panel offers
    // nothing else.
    using User = std::function<ModalResponse(const OpenPanel& panel, std::vector<std::string>& chosen)>;
    static void setUser(User user);
    static int shownCount();

private:
    bool allows(const std::string& path) const;

    std::vector<std::string> chosen_;
};

}  // namespace mk

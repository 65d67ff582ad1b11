// The user's Library folder (~/Library on a Mac) and home folder. Tests and headless runs point them
// elsewhere with setPath or the environment variable NELVA_LIBRARY_DIR, and setHomeDirectory.
#pragma once

#include <string>

namespace mk {

class LibraryFolder {
public:
    // setPath's folder, else $NELVA_LIBRARY_DIR, else $HOME/Library.
    static std::string path();
    // Empty goes back to the environment.
    static void setPath(const std::string& path);
    // NSHomeDirectory: setHomeDirectory's folder, else $HOME, else the user's entry.
    static std::string homeDirectory();
    // Empty goes back to the environment.
    static void setHomeDirectory(const std::string& path);
    // Creates the folder with its parents; true when it exists afterwards.
    static bool ensureDirectory(const std::string& path);
};

}  // namespace mk

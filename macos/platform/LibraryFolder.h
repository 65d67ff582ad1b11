// The user's Library folder (~/Library on a Mac). Tests and headless runs point it elsewhere with
// setPath or the environment variable NELVA_LIBRARY_DIR.
#pragma once

#include <string>

namespace mk {

class LibraryFolder {
public:
    // setPath's folder, else $NELVA_LIBRARY_DIR, else $HOME/Library.
    static std::string path();
    // Empty goes back to the environment.
    static void setPath(const std::string& path);
    static std::string homeDirectory();
    // Creates the folder with its parents; true when it exists afterwards.
    static bool ensureDirectory(const std::string& path);
};

}  // namespace mk

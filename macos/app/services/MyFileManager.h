// Copy, remove and move with a second, command-line attempt when the file manager's own fails, and
// the user's real Library folder also from inside an application container.
#pragma once

#include <string>

class MyFileManager {
public:
    // copyFileFromPath:toPath:. The destination must not exist for the first attempt; the command's
    // attempt copies into a destination folder under the source's own name, replacing what is there.
    static bool copyFileFromPath(const std::string& sourcePath, const std::string& destinationPath);
    // The item, a folder with its contents.
    static bool removeFileWithPath(const std::string& path);
    // moveFileFromPath:toPath:.
    static bool moveFileFromPath(const std::string& sourcePath, const std::string& destinationPath);
    // The Library folder, cut before "/Containers/" when the program runs in a container.
    static std::string libraryPath();
};

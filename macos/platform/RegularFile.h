// Reading a file that comes from outside the program (a property list, a bundle's seal or contents, a
// picture): only a regular file, and only up to a bound. The path may be a link to a regular file; a
// FIFO, a device, a socket or a folder in its place is refused at once, never waited on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mk {

class RegularFile {
public:
    // Hands the file's bytes to chunk in order; chunk answers false to stop early, which is no failure.
    // False when the path does not open as a regular file of at most maxBytes, or a read fails.
    using Chunk = std::function<bool(const char* bytes, size_t size)>;
    static bool read(const std::string& path, uint64_t maxBytes, const Chunk& chunk);
    // The whole file; none where read fails.
    static std::optional<std::string> contents(const std::string& path, uint64_t maxBytes);
};

}  // namespace mk

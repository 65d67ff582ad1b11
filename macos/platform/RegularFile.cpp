#include "macos/platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "macos/platform/SystemLog.h"

namespace mk {

bool RegularFile::read(const std::string& path, uint64_t maxBytes, const Chunk& chunk)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the descriptor's own status then tells
    // what was opened, with no gap in which the path could be swapped.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) {
        SystemLog::log("File %s: not a regular file, not read", path.c_str());
        return false;
    }
    if (static_cast<uint64_t>(status.st_size) > maxBytes) {
        SystemLog::log("File %s: %lld bytes, above the %llu read", path.c_str(),
                       static_cast<long long>(status.st_size), static_cast<unsigned long long>(maxBytes));
        return false;
    }
    // A file that grows while it is read stops one byte past the bound.
    char buffer[65536];
    uint64_t total = 0;
    for (;;) {
        const uint64_t left = maxBytes - total;
        const size_t want = left < sizeof buffer ? static_cast<size_t>(left) + 1 : sizeof buffer;
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        total += static_cast<uint64_t>(got);
        if (total > maxBytes) {
            SystemLog::log("File %s: grew above the %llu read", path.c_str(),
                           static_cast<unsigned long long>(maxBytes));
            return false;
        }
        if (!chunk(buffer, static_cast<size_t>(got))) return true;
    }
}

std::optional<std::string> RegularFile::contents(const std::string& path, uint64_t maxBytes)
{
    std::string bytes;
    if (!read(path, maxBytes, [&](const char* data, size_t size) {
            bytes.append(data, size);
            return true;
        })) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace mk

// H.264 parameter sets as a stream hands them to the decoder's format description: the first byte
// gives the length field's size, then each set is a length byte and its bytes. Nothing may crash, and
// a description made must have a picture size within what its sequence parameter set can declare.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "macos/platform/CoreMedia.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int headerLength = data[0] & 7;
    std::vector<std::span<const uint8_t>> sets;
    for (size_t at = 1; at < size;) {
        const size_t length = data[at++];
        const size_t take = std::min(length, size - at);
        sets.emplace_back(data + at, take);
        at += take;
    }
    std::shared_ptr<const mk::VideoFormatDescription> format;
    if (mk::VideoFormatDescription::createFromH264ParameterSets(sets, headerLength, &format) != 0) {
        if (format) std::abort();
        return 0;
    }
    if (!format) std::abort();
    const auto d = format->dimensions();
    if (d.width <= 0 || d.height <= 0 || d.width > 1024 * 16 || d.height > 1024 * 32) std::abort();
    if (format->parameterSets().size() != sets.size()) std::abort();
    return 0;
}

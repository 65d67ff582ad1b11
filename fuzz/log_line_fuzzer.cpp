// Log lines carry texts from outside (device answers, file names, settings): every line must keep its
// layout, tag + time + text cut at 967 characters + CR LF, inside one pooled node.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/KMBLogCommon.h"
#include "core/KMBMemPool.h"

namespace {

int Format(MemNode** node, const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int rc = FormatLogNode(node, tag, format, args);
    va_end(args);
    return rc;
}

// "YYYY-MM-DD hh:mm:ss.mmm: "
constexpr size_t kTimeLength = 25;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitMemPool();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // Byte 0: the level, byte 1: the writer's lowest level (0 Windows, 2 rotating); then the text.
    const int level = static_cast<int8_t>(data[0]);
    const int debugLevel = data[1] % 3;
    const char* tag = LogLevelTag(level, debugLevel);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    MemNode* node = nullptr;
    const int rc = Format(&node, tag, "%s", text.c_str());
    const size_t expected = std::min(std::strlen(text.c_str()), static_cast<size_t>(kLogTextMax));
    if (expected == 0) {
        if (rc > 0 || node != nullptr) std::abort();
        return 0;
    }
    if (rc != 0 || node == nullptr) std::abort();
    const char* line = reinterpret_cast<const char*>(node->data);
    const size_t tagLength = std::strlen(tag);
    const size_t length = static_cast<size_t>(node->data_len);
    if (length != tagLength + kTimeLength + expected + 2 || length + 1 > kLogNodeSize) std::abort();
    if (std::memcmp(line, tag, tagLength) != 0 || std::memcmp(line + length - 2, "\r\n", 3) != 0)
        std::abort();
    if (std::memcmp(line + tagLength + kTimeLength, text.data(), expected) != 0) std::abort();
    KMB_MEM_FREE(node);
    return 0;
}

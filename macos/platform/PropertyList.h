// Property-list files (XML or binary) read into and written from values, through libplist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "macos/platform/Value.h"

namespace mk {

class PropertyList {
public:
    enum class Format { Xml, Binary };
    // Far above any settings file, seal or bundle description.
    static constexpr uint64_t kMaxFileBytes = 4 << 20;

    // Either format; none when the file is missing, not a regular file, larger than kMaxFileBytes, not
    // a property list, or nested more than 512 containers deep (however its XML hides the nesting).
    // Every kind of value is kept, so what was read writes back unchanged.
    static std::optional<Value> readFile(const std::string& path);
    static std::optional<Value> parse(const std::string& bytes);
    static std::string serialize(const Value& root, Format format = Format::Xml);
    // Atomic: written beside the target and renamed over it, so a reader never sees half a file.
    // Null values inside containers are left out; a null root writes nothing and fails.
    static bool writeFile(const std::string& path, const Value& root, Format format = Format::Xml);
};

}  // namespace mk

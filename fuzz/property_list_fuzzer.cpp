// Property-list files (XML or binary) from disk: whatever libplist and the kit make of them must not
// crash, and what was read must write out as XML (the form the user defaults write) and read back.
// Binary output is only written: libplist's binary writer cannot carry texts that are not UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "macos/platform/PropertyList.h"
#include "macos/platform/SystemLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<mk::Value> value = mk::PropertyList::parse(bytes);
    // libplist built deeper than the reading before the parse counted: that reading missed something.
    if (!value && mk::SystemLog::count("PropertyList: nesting of") > 0) std::abort();
    if (!value || value->isNull()) return 0;
    const std::string xml = mk::PropertyList::serialize(*value, mk::PropertyList::Format::Xml);
    if (xml.empty() || !mk::PropertyList::parse(xml)) std::abort();
    if (mk::PropertyList::serialize(*value, mk::PropertyList::Format::Binary).empty()) std::abort();
    return 0;
}

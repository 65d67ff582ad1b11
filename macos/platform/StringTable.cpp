#include "macos/platform/StringTable.h"

namespace mk {

const std::string* StringTable::find(const std::string& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> StringTable::keys() const
{
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [key, text] : entries_) out.push_back(key);
    return out;
}

}  // namespace mk

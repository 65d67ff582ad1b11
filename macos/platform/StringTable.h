// One localized string table: text key to text.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mk {

class StringTable {
public:
    StringTable() = default;
    StringTable(std::initializer_list<std::pair<const std::string, std::string>> entries) : entries_(entries)
    {
    }

    void set(const std::string& key, const std::string& text) { entries_[key] = text; }
    // Null when the key has no entry.
    const std::string* find(const std::string& key) const;
    bool contains(const std::string& key) const { return entries_.count(key) != 0; }
    size_t size() const { return entries_.size(); }
    std::vector<std::string> keys() const;

private:
    std::map<std::string, std::string> entries_;
};

}  // namespace mk

#include "macos/platform/PropertyList.h"

#include <plist/plist.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mk {

namespace {

plist_t ToNode(const Value& v)
{
    switch (v.type()) {
        case Value::Type::Boolean:
            return plist_new_bool(v.boolValue() ? 1 : 0);
        case Value::Type::Integer:
            // libplist keeps every integer as 64 bits and writes them signed.
            return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
        case Value::Type::Real:
            return plist_new_real(v.doubleValue());
        case Value::Type::String:
            return plist_new_string(v.asString()->c_str());
        case Value::Type::Data: {
            const auto& d = *v.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Array: {
            plist_t node = plist_new_array();
            for (const Value& item : *v.asArray()) {
                if (plist_t child = ToNode(item)) plist_array_append_item(node, child);
            }
            return node;
        }
        case Value::Type::Dictionary: {
            plist_t node = plist_new_dict();
            for (const auto& [key, item] : *v.asDictionary()) {
                if (plist_t child = ToNode(item)) plist_dict_set_item(node, key.c_str(), child);
            }
            return node;
        }
        case Value::Type::Null:
            break;
    }
    return nullptr;
}

Value FromNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0.0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            uint64_t len = 0;
            const char* s = plist_get_string_ptr(node, &len);
            return Value(std::string(s ? s : "", s ? len : 0));
        }
        case PLIST_DATA: {
            uint64_t len = 0;
            const char* p = plist_get_data_ptr(node, &len);
            return Value(Value::Data(p, p + len));
        }
        case PLIST_ARRAY: {
            Value::Array a;
            const uint32_t n = plist_array_get_size(node);
            a.reserve(n);
            for (uint32_t i = 0; i < n; ++i) a.push_back(FromNode(plist_array_get_item(node, i)));
            return Value(std::move(a));
        }
        case PLIST_DICT: {
            Value::Dictionary d;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t child = nullptr;
                plist_dict_next_item(node, it, &key, &child);
                if (!child) {
                    free(key);
                    break;
                }
                if (key) d.emplace(key, FromNode(child));
                free(key);
            }
            free(it);
            return Value(std::move(d));
        }
        default:
            // Dates and keyed-archive ids are not used by the program.
            return Value();
    }
}

}  // namespace

std::optional<Value> PropertyList::parse(const std::string& bytes)
{
    if (bytes.empty()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    Value v = FromNode(root);
    plist_free(root);
    return v;
}

std::optional<Value> PropertyList::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    return parse(buf.str());
}

std::string PropertyList::serialize(const Value& root, Format format)
{
    plist_t node = ToNode(root);
    if (!node) return std::string();
    char* out = nullptr;
    uint32_t len = 0;
    if (format == Format::Binary) {
        plist_to_bin(node, &out, &len);
    } else {
        plist_to_xml(node, &out, &len);
    }
    std::string bytes(out ? out : "", out ? len : 0);
    if (format == Format::Binary) {
        plist_to_bin_free(out);
    } else {
        plist_to_xml_free(out);
    }
    plist_free(node);
    return bytes;
}

bool PropertyList::writeFile(const std::string& path, const Value& root, Format format)
{
    const std::string bytes = serialize(root, format);
    if (bytes.empty()) return false;
    static std::atomic<unsigned> counter{0};
    const std::string temp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace mk

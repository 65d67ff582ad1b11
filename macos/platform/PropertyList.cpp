#include "macos/platform/PropertyList.h"

#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "macos/platform/RegularFile.h"
#include "macos/platform/SystemLog.h"

namespace mk {

namespace {

// libplist's own date node: its accessors give whole seconds within 32 bits of 2001, the node itself
// keeps any date the file held.
class NodeDate final : public Value::StoredDate {
public:
    explicit NodeDate(plist_t node) : node_(node) {}
    ~NodeDate() override { plist_free(node_); }
    NodeDate(const NodeDate&) = delete;
    NodeDate& operator=(const NodeDate&) = delete;
    bool equals(const StoredDate& other) const override
    {
        const auto* date = dynamic_cast<const NodeDate*>(&other);
        return date != nullptr && plist_compare_node_value(node_, date->node_);
    }
    plist_t copy() const { return plist_copy(node_); }

private:
    plist_t node_;
};

// libplist 2.2 makes every new integer node signed; its XML reader marks one above the signed range
// unsigned, so that reader builds it.
plist_t UnsignedNode(uint64_t value)
{
    const std::string xml = "<plist version=\"1.0\"><integer>" + std::to_string(value) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return node;
}

// Whether an integer node is one above the signed range: libplist 2.2 tells it only by comparison
// with a node made signed.
bool IsUnsignedNode(plist_t node, uint64_t value)
{
    if (value <= static_cast<uint64_t>(INT64_MAX)) return false;
    plist_t probe = plist_new_uint(value);
    const bool same = plist_compare_node_value(node, probe);
    plist_free(probe);
    return !same;
}

plist_t ToNode(const Value& v)
{
    switch (v.type()) {
        case Value::Type::Boolean:
            return plist_new_bool(v.boolValue() ? 1 : 0);
        case Value::Type::Integer:
            if (v.isUnsignedAboveSigned()) return UnsignedNode(v.unsignedValue());
            return plist_new_uint(static_cast<uint64_t>(v.integerValue()));
        case Value::Type::Date: {
            const auto* date = dynamic_cast<const NodeDate*>(v.asDate());
            return date ? date->copy() : nullptr;
        }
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

// Nesting deeper than any settings file holds. libplist frees and converts a tree recursively, and
// frees one in the middle of a parse as well (a value given twice under one key, a file that breaks
// off); FromNode and a value's destructor recurse too. So a deeper file is refused before libplist
// builds it, and what it built is measured again before anything recursive touches it.
constexpr int kMaxDepth = 512;
// What the readings below give for a file libplist must not be given.
constexpr int kRefused = std::numeric_limits<int>::max();
// A binary file may refer to one object from many places; libplist copies it into each, so a few hundred
// bytes could otherwise unfold into gigabytes. Far more values than any settings file holds.
constexpr uint64_t kMaxValues = 100000;

uint64_t BigEndian(const std::string& bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Container nesting of a binary property list, walked over its object table without recursion.
// kRefused when it is too deep or unfolds too large, refers in a cycle, or its tables do not fit the
// file: libplist would refuse such a file anyway, or could not be trusted with it.
int BinaryNesting(const std::string& bytes)
{
    constexpr size_t kHeader = 8;
    constexpr size_t kTrailer = 32;
    if (bytes.size() < kHeader + kTrailer) return 0;  // too short for libplist as well
    const size_t trailer = bytes.size() - kTrailer;
    const size_t offsetSize = static_cast<uint8_t>(bytes[trailer + 6]);
    const size_t refSize = static_cast<uint8_t>(bytes[trailer + 7]);
    const uint64_t objects = BigEndian(bytes, trailer + 8, 8);
    const uint64_t top = BigEndian(bytes, trailer + 16, 8);
    const uint64_t table = BigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || top >= objects || table > trailer ||
        objects > (trailer - table) / offsetSize) {
        return kRefused;
    }
    // The references of a container object; a dictionary's keys are walked too, as the parser meets them.
    struct Refs {
        bool container = false;
        size_t at = 0;
        uint64_t count = 0;
    };
    auto refsOf = [&](uint64_t object, Refs& refs) -> bool {
        const uint64_t offset =
            BigEndian(bytes, static_cast<size_t>(table + object * offsetSize), offsetSize);
        if (offset < kHeader || offset >= table) return false;
        const uint8_t marker = static_cast<uint8_t>(bytes[offset]);
        const uint8_t type = marker >> 4;
        refs = Refs{};
        if (type != 0xA && type != 0xC && type != 0xD) return true;
        size_t at = static_cast<size_t>(offset) + 1;
        uint64_t count = marker & 0x0F;
        if (count == 0x0F) {
            if (at >= table || (static_cast<uint8_t>(bytes[at]) >> 4) != 0x1) return false;
            const size_t width = size_t{1} << (static_cast<uint8_t>(bytes[at]) & 0x0F);
            if (width > 8 || at + 1 + width > table) return false;
            count = BigEndian(bytes, at + 1, width);
            at += 1 + width;
        }
        const uint64_t perEntry = type == 0xD ? 2 : 1;
        if (count > (table - at) / refSize / perEntry) return false;
        refs = Refs{true, at, count * perEntry};
        return true;
    };

    // Depth first, without recursion; a finished object keeps its height and size, so a shared one is
    // walked once.
    enum : uint8_t { kUnseen, kOnPath, kDone };
    std::vector<uint8_t> state(static_cast<size_t>(objects), kUnseen);
    std::vector<int> height(static_cast<size_t>(objects), 0);
    std::vector<uint64_t> values(static_cast<size_t>(objects), 0);
    struct Frame {
        uint64_t object;
        Refs refs;
        uint64_t next = 0;
        int tallestChild = 0;
        uint64_t childValues = 0;
    };
    std::vector<Frame> path;
    auto enter = [&](uint64_t object) -> bool {
        Frame frame{object, {}};
        if (!refsOf(object, frame.refs)) return false;
        state[object] = kOnPath;
        path.push_back(frame);
        return static_cast<int>(path.size()) <= kMaxDepth + 1;
    };
    if (!enter(top)) return kRefused;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.refs.count) {
            const int own = (frame.refs.container ? 1 : 0) + frame.tallestChild;
            const uint64_t unfolded = 1 + frame.childValues;
            height[frame.object] = own;
            values[frame.object] = unfolded;
            state[frame.object] = kDone;
            path.pop_back();
            if (own > kMaxDepth || unfolded > kMaxValues) return kRefused;
            if (!path.empty()) {
                path.back().tallestChild = std::max(path.back().tallestChild, own);
                path.back().childValues += unfolded;
            }
            continue;
        }
        const uint64_t child =
            BigEndian(bytes, frame.refs.at + static_cast<size_t>(frame.next) * refSize, refSize);
        ++frame.next;
        if (child >= objects || state[child] == kOnPath) return kRefused;
        if (state[child] == kDone) {
            frame.tallestChild = std::max(frame.tallestChild, height[child]);
            frame.childValues += values[child];
            if (frame.childValues > kMaxValues) return kRefused;
        } else if (!enter(child)) {
            return kRefused;
        }
    }
    return height[top];
}

// The XML reader's own lexical rules, as libplist 2.2 shows them by experiment:
// - a tag name ends at a blank (space, tab, CR, LF), '/', '>' or U+0000; "array" and "dict" make
//   containers, "plist" makes nothing;
// - a tag ends at its first '>' outside double quotes (single quotes are text), and is empty when '/'
//   comes right before that '>'; an empty container at the top still takes the values after it;
// - a processing instruction ends at the first "?>" outside double quotes, counted from its '?';
// - a DOCTYPE ends at its first '>' outside double quotes, or, once a '[' outside them has opened an
//   internal subset, at the first "]>" outside them; comments inside the subset are text;
// - a comment ends at the first "-->" after "<!--", a CDATA section at the first "]]>".
bool EndsTagName(const std::string& bytes, size_t at)
{
    if (at >= bytes.size()) return true;
    switch (bytes[at]) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '/':
        case '>':
        case '\0':
            return true;
        default:
            return false;
    }
}

// Whether the name of a container's tag starts there.
bool IsContainerName(const std::string& bytes, size_t at)
{
    return (bytes.compare(at, 5, "array") == 0 && EndsTagName(bytes, at + 5)) ||
           (bytes.compare(at, 4, "dict") == 0 && EndsTagName(bytes, at + 4));
}

// One past the first `end` at or after `from` outside double quotes; npos when there is none.
size_t AfterOutsideQuotes(const std::string& bytes, size_t from, std::string_view end)
{
    bool quoted = false;
    for (size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && bytes.compare(i, end.size(), end) == 0) {
            return i + end.size();
        }
    }
    return std::string::npos;
}

size_t AfterDoctype(const std::string& bytes, size_t from)
{
    bool quoted = false;
    for (size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && bytes[i] == '[') {
            return AfterOutsideQuotes(bytes, i + 1, "]>");
        } else if (!quoted && bytes[i] == '>') {
            return i + 1;
        }
    }
    return std::string::npos;
}

size_t After(const std::string& bytes, size_t from, std::string_view end)
{
    const size_t at = bytes.find(end, from);
    return at == std::string::npos ? at : at + end.size();
}

// Container tags that open in the text from `from` to `to`, whatever reading the text gets.
int OpeningTagsIn(const std::string& bytes, size_t from, size_t to)
{
    int count = 0;
    for (size_t i = bytes.find('<', from); i < to; i = bytes.find('<', i + 1)) {
        if (IsContainerName(bytes, i + 1)) ++count;
    }
    return count;
}

// The deepest container nesting libplist's XML reader can reach on the file, at any moment of its
// reading, counted past kMaxDepth at most. Where this reading and the reader's might part, the count
// is the deeper: a container tag inside whatever is skipped (a comment, a quoted value, ...) counts as
// opened and never closes, and a closing tag at the top keeps the top value open.
int XmlNesting(const std::string& bytes)
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    while (deepest <= kMaxDepth && (i = bytes.find('<', i)) != std::string::npos) {
        size_t end;
        if (bytes.compare(i, 2, "<?") == 0) {
            end = AfterOutsideQuotes(bytes, i + 1, "?>");
        } else if (bytes.compare(i, 4, "<!--") == 0) {
            end = After(bytes, i + 4, "-->");
        } else if (bytes.compare(i, 9, "<![CDATA[") == 0) {
            end = After(bytes, i + 9, "]]>");
        } else if (bytes.compare(i, 9, "<!DOCTYPE") == 0) {
            end = AfterDoctype(bytes, i + 9);
        } else {
            const bool closing = bytes.compare(i, 2, "</") == 0;
            const size_t name = i + (closing ? 2 : 1);
            end = AfterOutsideQuotes(bytes, name, ">");
            if (IsContainerName(bytes, name)) {
                if (closing) {
                    if (depth > 1) --depth;
                } else if (end != std::string::npos && bytes[end - 2] == '/') {
                    deepest = std::max(deepest, depth + 1);
                    depth = std::max(depth, 1);
                } else {
                    ++depth;
                }
            }
        }
        // What the construct holds; its own '<' is behind.
        depth += OpeningTagsIn(bytes, i + 1, end);
        deepest = std::max(deepest, depth);
        i = end;
    }
    return deepest;
}

// The deepest the file can nest in whichever reader libplist picks: a file that starts like a binary
// one is read both ways.
int Nesting(const std::string& bytes)
{
    const int xml = XmlNesting(bytes);
    if (bytes.compare(0, 6, "bplist") != 0) return xml;
    return std::max(xml, BinaryNesting(bytes));
}

// Container nesting of the tree libplist built, walked without recursion.
int BuiltNesting(plist_t root)
{
    struct Frame {
        plist_t node;
        int depth;
    };
    std::vector<Frame> pending{{root, 0}};
    int deepest = 0;
    while (!pending.empty()) {
        const Frame frame = pending.back();
        pending.pop_back();
        const plist_type type = plist_get_node_type(frame.node);
        if (type != PLIST_ARRAY && type != PLIST_DICT) continue;
        const int depth = frame.depth + 1;
        deepest = std::max(deepest, depth);
        if (type == PLIST_ARRAY) {
            plist_array_iter it = nullptr;
            plist_array_new_iter(frame.node, &it);
            for (;;) {
                plist_t child = nullptr;
                plist_array_next_item(frame.node, it, &child);
                if (child == nullptr) break;
                pending.push_back({child, depth});
            }
            free(it);
        } else {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(frame.node, &it);
            for (;;) {
                plist_t child = nullptr;
                plist_dict_next_item(frame.node, it, nullptr, &child);
                if (child == nullptr) break;
                pending.push_back({child, depth});
            }
            free(it);
        }
    }
    return deepest;
}

bool IsFilledContainer(plist_t node)
{
    switch (plist_get_node_type(node)) {
        case PLIST_ARRAY:
            return plist_array_get_size(node) > 0;
        case PLIST_DICT:
            return plist_dict_get_size(node) > 0;
        default:
            return false;
    }
}

// libplist asserts on a key that holds U+0000 when asked for it as a C string; its XML form shows the
// key with its full length, so such a key is found without asking.
bool KeyIsCString(plist_t keyNode)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(keyNode, &xml, &length);
    const bool clean = xml != nullptr && std::memchr(xml, '\0', length) == nullptr;
    plist_to_xml_free(xml);
    return clean;
}

// plist_free of a tree too deep for its recursion: the tree is taken apart from its deepest containers
// up, so that each removal frees a value without children.
void FreeDeepTree(plist_t root)
{
    std::vector<plist_t> path{root};
    while (!path.empty()) {
        plist_t node = path.back();
        plist_t child = nullptr;
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            const uint32_t size = plist_array_get_size(node);
            if (size > 0) child = plist_array_get_item(node, size - 1);
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            plist_dict_next_item(node, it, nullptr, &child);
            free(it);
        }
        if (child == nullptr) {
            path.pop_back();  // emptied: its own container removes it next
        } else if (IsFilledContainer(child)) {
            path.push_back(child);
        } else if (plist_get_node_type(node) == PLIST_ARRAY) {
            plist_array_remove_item(node, plist_array_get_size(node) - 1);
        } else {
            // libplist removes a value only by its key's name. The XML reader makes every key a C
            // string; a key that is none (a binary file's, whose nesting is known exactly before it is
            // read) leaves the rest of the tree unfreed rather than freed recursively.
            plist_t keyNode = plist_dict_item_get_key(child);
            if (keyNode == nullptr || !KeyIsCString(keyNode)) return;
            char* key = nullptr;
            plist_get_key_val(keyNode, &key);
            plist_dict_remove_item(node, key);
            free(key);
        }
    }
    plist_free(root);
}

// Null when the tree holds what the program cannot take (a key with U+0000).
std::optional<Value> FromNode(plist_t node)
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
            if (IsUnsignedNode(node, u)) return Value(static_cast<unsigned long long>(u));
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
            for (uint32_t i = 0; i < n; ++i) {
                std::optional<Value> item = FromNode(plist_array_get_item(node, i));
                if (!item) return std::nullopt;
                a.push_back(std::move(*item));
            }
            return Value(std::move(a));
        }
        case PLIST_DICT: {
            Value::Dictionary d;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            bool clean = true;
            for (;;) {
                plist_t child = nullptr;
                plist_dict_next_item(node, it, nullptr, &child);
                if (!child) break;
                plist_t keyNode = plist_dict_item_get_key(child);
                if (keyNode == nullptr || !KeyIsCString(keyNode)) {
                    clean = false;
                    break;
                }
                char* key = nullptr;
                plist_get_key_val(keyNode, &key);
                std::optional<Value> item = FromNode(child);
                if (key && item) d.emplace(key, std::move(*item));
                free(key);
                if (!item) {
                    clean = false;
                    break;
                }
            }
            free(it);
            if (!clean) return std::nullopt;
            return Value(std::move(d));
        }
        case PLIST_DATE:
            return Value(std::make_shared<const NodeDate>(plist_copy(node)));
        case PLIST_UID: {
            // A keyed archive's reference, in the form the XML file gives it.
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            return Value(Value::Dictionary{{"CF$UID", Value(static_cast<unsigned long long>(uid))}});
        }
        default:
            return Value();
    }
}

}  // namespace

std::optional<Value> PropertyList::parse(const std::string& bytes)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX) return std::nullopt;
    const int counted = Nesting(bytes);
    if (counted > kMaxDepth) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    // libplist built deeper than its rules above allow: the count was wrong, and the file is not read.
    const int built = BuiltNesting(root);
    if (built > counted) {
        SystemLog::log("PropertyList: nesting of %d built where %d was counted; not read", built, counted);
        if (built > kMaxDepth) {
            FreeDeepTree(root);
        } else {
            plist_free(root);
        }
        return std::nullopt;
    }
    std::optional<Value> v = FromNode(root);
    plist_free(root);
    return v;
}

std::optional<Value> PropertyList::readFile(const std::string& path)
{
    const std::optional<std::string> bytes = RegularFile::contents(path, kMaxFileBytes);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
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

#include "macos/platform/Value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace mk {

namespace {

size_t SkipSpace(const std::string& s, size_t i)
{
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

int64_t ParseInteger(const std::string& s)
{
    size_t i = SkipSpace(s, 0);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate as unsigned and clamp, so an over-long number stops at the limit instead of wrapping.
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
    bool clamped = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        const uint64_t digit = static_cast<uint64_t>(s[i] - '0');
        if (clamped || magnitude > (limit - digit) / 10) {
            clamped = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (clamped) magnitude = limit;
    if (negative) return magnitude == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

double ParseDouble(const std::string& s)
{
    size_t start = SkipSpace(s, 0);
    size_t i = start;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
    if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == '.')) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    // from_chars takes no leading '+'.
    if (s[start] == '+') ++start;
    double out = 0.0;
    std::from_chars(s.data() + start, s.data() + i, out);
    return out;
}

bool ParseBool(const std::string& s)
{
    size_t i = SkipSpace(s, 0);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    const char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t DoubleToInteger(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

}  // namespace

Value::Value(unsigned long long i)
{
    if (i > static_cast<unsigned long long>(INT64_MAX)) {
        v_ = static_cast<uint64_t>(i);
    } else {
        v_ = static_cast<int64_t>(i);
    }
}

Value::Type Value::type() const
{
    switch (v_.index()) {
        case 1:
            return Type::Boolean;
        case 2:
            return Type::Integer;
        case 3:
            return Type::Real;
        case 4:
            return Type::String;
        case 5:
            return Type::Data;
        case 6:
            return Type::Array;
        case 7:
            return Type::Dictionary;
        case 8:
            return Type::Integer;
        case 9:
            return Type::Date;
        default:
            return Type::Null;
    }
}

bool Value::isNumber() const
{
    const Type t = type();
    return t == Type::Boolean || t == Type::Integer || t == Type::Real;
}

int64_t Value::integerValue() const
{
    if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    if (auto i = std::get_if<int64_t>(&v_)) return *i;
    if (auto u = std::get_if<uint64_t>(&v_)) return static_cast<int64_t>(*u);
    if (auto d = std::get_if<double>(&v_)) return DoubleToInteger(*d);
    if (auto s = std::get_if<std::string>(&v_)) return ParseInteger(*s);
    return 0;
}

double Value::doubleValue() const
{
    if (auto b = std::get_if<bool>(&v_)) return *b ? 1.0 : 0.0;
    if (auto i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
    if (auto u = std::get_if<uint64_t>(&v_)) return static_cast<double>(*u);
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto s = std::get_if<std::string>(&v_)) return ParseDouble(*s);
    return 0.0;
}

bool Value::boolValue() const
{
    if (auto b = std::get_if<bool>(&v_)) return *b;
    if (auto i = std::get_if<int64_t>(&v_)) return *i != 0;
    if (auto u = std::get_if<uint64_t>(&v_)) return *u != 0;
    if (auto d = std::get_if<double>(&v_)) return *d != 0.0;
    if (auto s = std::get_if<std::string>(&v_)) return ParseBool(*s);
    return false;
}

std::string Value::stringValue() const
{
    if (auto s = std::get_if<std::string>(&v_)) return *s;
    if (auto b = std::get_if<bool>(&v_)) return *b ? "1" : "0";
    if (auto i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
    if (auto u = std::get_if<uint64_t>(&v_)) return std::to_string(*u);
    if (auto d = std::get_if<double>(&v_)) {
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof(buf), *d);
        return std::string(buf, res.ptr);
    }
    return std::string();
}

const std::string* Value::asString() const { return std::get_if<std::string>(&v_); }

const Value::Array* Value::asArray() const
{
    auto p = std::get_if<std::shared_ptr<const Array>>(&v_);
    return p ? p->get() : nullptr;
}

const Value::Dictionary* Value::asDictionary() const
{
    auto p = std::get_if<std::shared_ptr<const Dictionary>>(&v_);
    return p ? p->get() : nullptr;
}

const Value::Data* Value::asData() const
{
    auto p = std::get_if<std::shared_ptr<const Data>>(&v_);
    return p ? p->get() : nullptr;
}

const Value::StoredDate* Value::asDate() const
{
    auto p = std::get_if<std::shared_ptr<const StoredDate>>(&v_);
    return p ? p->get() : nullptr;
}

const Value& Value::get(const std::string& key) const
{
    static const Value kNull;
    const Dictionary* d = asDictionary();
    if (!d) return kNull;
    auto it = d->find(key);
    return it == d->end() ? kNull : it->second;
}

bool Value::operator==(const Value& other) const
{
    if (v_.index() != other.v_.index()) return false;
    if (auto a = asArray()) return *a == *other.asArray();
    if (auto d = asDictionary()) return *d == *other.asDictionary();
    if (auto b = asData()) return *b == *other.asData();
    if (auto t = asDate()) return t->equals(*other.asDate());
    return v_ == other.v_;
}

}  // namespace mk

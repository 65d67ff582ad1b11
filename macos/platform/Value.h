// A property-list value: what the Foundation number, string, data, date, array and dictionary objects
// hold when they travel through user defaults, notifications and property-list files. Containers are
// immutable and shared on copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace mk {

class Value {
public:
    enum class Type { Null, Boolean, Integer, Real, String, Data, Array, Dictionary, Date };
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    using Data = std::vector<uint8_t>;
    // A date as a property-list file held it. The program reads no date: the reader keeps its own form
    // of it, so that writing the file back gives the date as it was.
    class StoredDate {
    public:
        virtual ~StoredDate() = default;
        virtual bool equals(const StoredDate& other) const = 0;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<int64_t>(i)) {}
    Value(long i) : v_(static_cast<int64_t>(i)) {}
    Value(long long i) : v_(static_cast<int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<int64_t>(i)) {}
    Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
    // An unsigned number above the signed range stays unsigned, as the number class keeps it.
    Value(unsigned long long i);
    Value(double d) : v_(d) {}
    // A single-precision number is kept as the double of its exact value, as the number class widens it.
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Array a) : v_(std::make_shared<const Array>(std::move(a))) {}
    Value(Dictionary d) : v_(std::make_shared<const Dictionary>(std::move(d))) {}
    Value(Data d) : v_(std::make_shared<const Data>(std::move(d))) {}
    explicit Value(std::shared_ptr<const StoredDate> date)
    {
        if (date) v_ = std::move(date);
    }

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const;
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    // An integer above the signed 64-bit range: only unsignedValue gives it whole.
    bool isUnsignedAboveSigned() const { return std::holds_alternative<uint64_t>(v_); }

    // Coercions as the number and string classes answer them: a text parses its leading number, a
    // Boolean is 0 or 1; containers, data and null give 0 (or no).
    int64_t integerValue() const;
    // integerValue of an unsigned number above the signed range wraps, as longLongValue does.
    uint64_t unsignedValue() const { return static_cast<uint64_t>(integerValue()); }
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    bool boolValue() const;
    // The text itself, or a number's description; "" for anything else.
    std::string stringValue() const;

    // Null when the value is of another kind.
    const std::string* asString() const;
    const Array* asArray() const;
    const Dictionary* asDictionary() const;
    const Data* asData() const;
    const StoredDate* asDate() const;

    // Dictionary member, or a null value.
    const Value& get(const std::string& key) const;

    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<const Data>,
                 std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>, uint64_t,
                 std::shared_ptr<const StoredDate>>
        v_;
};

}  // namespace mk

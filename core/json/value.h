#pragma once
// The one JSON value of the program: the model's open-ended records (`props`, `marks`, section
// props, style entries, list definitions, previews, comments), the message catalogues and every
// description that crosses to the page. A value is immutable; arrays,
// objects and strings are shared between copies, so copying is cheap and an edit rebuilds only the
// path it changes. Equality (operator==) is deep; same() is identity.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::json {

class Value {
public:
    enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Object = std::vector<Member>;  // members in insertion order, keys unique

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : kind_(Kind::Bool), bool_(b) {}
    template <typename T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool>)
    Value(T n) : kind_(Kind::Number), number_(static_cast<double>(n)) {}
    Value(const char* s) : Value(std::string(s)) {}
    Value(std::string_view s) : Value(std::string(s)) {}
    Value(std::string s);

    static Value array(Array items);
    static Value object(Object members);  // later duplicates of a key replace earlier ones
    static Value empty_object();

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_bool() const { return kind_ == Kind::Bool; }
    bool is_number() const { return kind_ == Kind::Number; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }
    // A number with no fraction that fits an int64.
    bool is_integer() const;

    // Accessors return a default (false, 0, "", empty) for a value of another kind.
    bool as_bool() const { return kind_ == Kind::Bool && bool_; }
    double as_number() const { return kind_ == Kind::Number ? number_ : 0; }
    std::int64_t as_int() const;
    const std::string& as_string() const;
    const Array& as_array() const;
    const Object& as_object() const;

    // Objects: the member with this key, or nullptr (also for non-objects).
    const Value* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // The member's value, or null when absent.
    Value get(std::string_view key) const;
    // A new object with the key set (appended when new) or removed. On a non-object, with() starts
    // from an empty object. Both return this very value when nothing changes (deep equality).
    Value with(std::string_view key, Value v) const;
    Value without(std::string_view key) const;

    // Number of items of an array or members of an object, 0 otherwise.
    std::size_t size() const;

    // Identity: the same shared payload (or equal scalars).
    bool same(const Value& other) const;
    friend bool operator==(const Value& a, const Value& b);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0;
    std::shared_ptr<const void> ptr_;  // std::string, Array or Object by kind_
};

// Deep equality of plain values (identical payloads are equal without a walk).
inline bool deep_equal(const Value& a, const Value& b) { return a == b; }

}  // namespace oru::json

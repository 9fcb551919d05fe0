/*
 * Implements Value's immutable storage: scalars sit inline, while a string, array or object sits
 * behind one shared_ptr<const void> whose real type is fixed by kind_, so every cast in the
 * accessors depends on kind_ and ptr_ being set together. Factories build each payload once, and
 * copies of a Value only share the pointer. with() and without() copy just the top member list,
 * whose entries still share their payloads, and hand back *this when nothing would change. same()
 * compares those pointers, while operator== walks the contents.
 */
#include "json/value.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace oru::json {
namespace {

// Static empties give an accessor called on another kind a reference that stays valid for the
// whole run.
const std::string& empty_string() {
    static const std::string s;
    return s;
}
const Value::Array& empty_array() {
    static const Value::Array a;
    return a;
}
const Value::Object& empty_members() {
    static const Value::Object o;
    return o;
}

}  // namespace

Value::Value(std::string s) : kind_(Kind::String), ptr_(std::make_shared<const std::string>(std::move(s))) {}

Value Value::array(Array items) {
    Value v;
    v.kind_ = Kind::Array;
    v.ptr_ = std::make_shared<const Array>(std::move(items));
    return v;
}

Value Value::object(Object members) {
    // Later duplicates of a key replace earlier ones, in one pass (a hostile description may hold
    // a great many keys).
    Object unique;
    unique.reserve(members.size());
    std::unordered_map<std::string_view, std::size_t> at;
    at.reserve(members.size());
    for (auto& m : members) {
        // The map holds each kept key's position, so each member costs one hash lookup instead of
        // a scan of all earlier keys.
        auto it = at.find(m.first);
        if (it != at.end()) {
            // The key keeps its first position and takes the latest value: {"a":1,"b":2,"a":3}
            // becomes "a" with 3, then "b".
            unique[it->second].second = std::move(m.second);
            continue;
        }
        unique.push_back(std::move(m));  // reserved: the keys viewed below never move
        at.emplace(unique.back().first, unique.size() - 1);
    }
    Value v;
    v.kind_ = Kind::Object;
    v.ptr_ = std::make_shared<const Object>(std::move(unique));
    return v;
}

Value Value::empty_object() {
    // Built once; every call returns a copy sharing that payload, so the results are same() as one
    // another.
    static const Value empty = object({});
    return empty;
}

bool Value::is_integer() const {
    // The 9.2e18 bound keeps the later cast to int64 inside its range; NaN and infinities fail the
    // isfinite test first.
    return kind_ == Kind::Number && std::isfinite(number_) && std::floor(number_) == number_ &&
           std::fabs(number_) < 9.2e18;
}

std::int64_t Value::as_int() const { return is_integer() ? static_cast<std::int64_t>(number_) : 0; }

const std::string& Value::as_string() const {
    // The cast is right only because kind_ says which type ptr_ was made with.
    return kind_ == Kind::String ? *static_cast<const std::string*>(ptr_.get()) : empty_string();
}
const Value::Array& Value::as_array() const {
    return kind_ == Kind::Array ? *static_cast<const Array*>(ptr_.get()) : empty_array();
}
const Value::Object& Value::as_object() const {
    return kind_ == Kind::Object ? *static_cast<const Object*>(ptr_.get()) : empty_members();
}

const Value* Value::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    // A linear scan; keys are unique, so the first match is the only one.
    for (const auto& m : as_object())
        if (m.first == key) return &m.second;
    return nullptr;
}

Value Value::get(std::string_view key) const {
    const Value* v = find(key);
    // A copy, cheap because the payload is shared; here a missing key and a null member look the
    // same.
    return v ? *v : Value();
}

Value Value::with(std::string_view key, Value v) const {
    const Value* old = find(key);
    // Deep equality decides: setting "z" to an equal "s" returns this very value, so same() stays
    // true for callers.
    if (old && *old == v) return *this;
    // On a non-object this copy is empty, so the result starts as a new object; the copy shares
    // each member's payload and only the member list is new.
    Object members = as_object();
    if (old) {
        // A replaced member keeps its position; only a new key is appended at the end.
        for (auto& m : members)
            if (m.first == key) m.second = std::move(v);
    } else {
        members.emplace_back(std::string(key), std::move(v));
    }
    Value out;
    out.kind_ = Kind::Object;
    out.ptr_ = std::make_shared<const Object>(std::move(members));
    return out;
}

Value Value::without(std::string_view key) const {
    // Nothing to remove, so the value itself comes back and keeps its identity.
    if (!find(key)) return *this;
    Object members;
    for (const auto& m : as_object())
        if (m.first != key) members.push_back(m);
    Value out;
    out.kind_ = Kind::Object;
    out.ptr_ = std::make_shared<const Object>(std::move(members));
    return out;
}

std::size_t Value::size() const {
    if (kind_ == Kind::Array) return as_array().size();
    if (kind_ == Kind::Object) return as_object().size();
    return 0;
}

bool Value::same(const Value& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool: return bool_ == o.bool_;
    case Kind::Number: return number_ == o.number_;
    default: return ptr_ == o.ptr_;
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.bool_ == b.bool_;
    case Value::Kind::Number: return a.number_ == b.number_;
    case Value::Kind::String: return a.ptr_ == b.ptr_ || a.as_string() == b.as_string();
    case Value::Kind::Array: {
        // A shared payload is equal without a walk; otherwise items compare in order, so [1,2]
        // differs from [2,1].
        if (a.ptr_ == b.ptr_) return true;
        const auto& x = a.as_array();
        const auto& y = b.as_array();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!(x[i] == y[i])) return false;
        return true;
    }
    case Value::Kind::Object: {
        if (a.ptr_ == b.ptr_) return true;
        const auto& x = a.as_object();
        // Sizes match and keys are unique in both, so finding each of a's keys in b with an equal
        // value proves equality whatever the member order.
        if (x.size() != b.as_object().size()) return false;
        for (const auto& m : x) {
            const Value* other = b.find(m.first);
            if (!other || !(m.second == *other)) return false;
        }
        return true;
    }
    }
    return false;
}

}  // namespace oru::json

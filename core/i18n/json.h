#pragma once
// A small, strict JSON reader (RFC 8259) for the two places this area reads JSON: the message
// catalogue built into the program, and the requests the page sends through the bridge. Strings
// must be well-formed UTF-8; nesting is limited so that hostile input cannot exhaust the stack.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::i18n {

struct Json {
    struct Member;
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;                            // arrays
    std::vector<Member> members;  // objects, in the order written

    bool is_string() const { return kind == Kind::String; }
    bool is_number() const { return kind == Kind::Number; }
    bool is_object() const { return kind == Kind::Object; }
    bool is_array() const { return kind == Kind::Array; }
    // The last member with this key (JSON leaves duplicates open; the last one wins, as in
    // JavaScript), or nullptr for a missing key or a value that is not an object.
    const Json* find(std::string_view key) const;
};

struct Json::Member {
    std::string name;
    Json value;
};

// Deepest nesting of arrays and objects accepted.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses one JSON text (surrounding white space allowed). Throws oru::Error with code
// "json/parse-error" and a message naming the byte offset on any fault.
Json parse_json(std::string_view text);

}  // namespace oru::i18n

#pragma once
// A small JSON reader for test data (the CommonMark and GFM example files): enough of RFC 8259 for them, with
// errors reported as exceptions carrying the byte offset.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::markdown::testing {

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<JsonValue> array;
    std::vector<std::pair<std::string, JsonValue>> object;

    // The member of that name, or nullptr.
    const JsonValue* get(std::string_view name) const;
};

// Throws std::runtime_error on malformed text.
JsonValue parseJson(std::string_view text);

}  // namespace oru::markdown::testing

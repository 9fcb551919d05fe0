/*
 * Renders errors as JSON text. json_quote escapes a string into a quoted literal, and both
 * error_json overloads build their objects by joining it with fixed keys, so every string value
 * goes through the same escaping.
 */
#include "base/error.h"

#include <cstdio>

namespace oru {

std::string json_quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
    return out;
}

std::string error_json(const Error& e) {
    std::string out = "{\"code\":";
    out += json_quote(e.code());
    out += ",\"message\":";
    out += json_quote(e.what());
    // Only the three-argument constructor sets has_errno, so an errno of 0 is still written here.
    if (e.has_errno()) {
        out += ",\"errno\":";
        out += std::to_string(e.errno_value());
    }
    out += '}';
    return out;
}

std::string error_json(const std::exception& e) {
    std::string out = "{\"code\":\"internal/error\",\"message\":";
    out += json_quote(e.what());
    out += '}';
    return out;
}

}  // namespace oru

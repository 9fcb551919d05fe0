/*
 * Parses JSON text into Value and writes Value back as compact JSON. Parser walks the text by byte
 * position, with one method per value kind. Each level of nesting is checked against
 * kMaxJsonDepth, and every error throws with the current byte offset. The writer emits no spaces,
 * whole numbers without a fraction, and other numbers in the shortest form that reads back equal.
 */
#include "model/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/error.h"
#include "base/utf.h"

namespace oru::model {
namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    // The whole input must be one value; only white space may follow it.
    Value document() {
        Value v = value(0);
        skip_space();
        if (pos_ != s_.size()) fail("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        throw Error("json/parse-error", "json: " + what + " at byte " + std::to_string(pos_));
    }

    // Only the four JSON white-space bytes are skipped.
    void skip_space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    // Consumes nothing when the word does not match, so the next alternative sees the same
    // position.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Dispatches on the first byte. A misspelt literal such as "tru" matches nothing and reaches
    // the final failure.
    Value value(int depth) {
        if (depth > kMaxJsonDepth) fail("nesting deeper than " + std::to_string(kMaxJsonDepth));
        skip_space();
        if (pos_ >= s_.size()) fail("unexpected end");
        char c = s_[pos_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') return Value(string());
        if (literal("true")) return Value(true);
        if (literal("false")) return Value(false);
        if (literal("null")) return Value();
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        fail("unexpected character");
    }

    // Members are appended in text order. A trailing comma fails because a member name is then
    // expected.
    Value object(int depth) {
        ++pos_;
        Value::Object members;
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return Value::object(std::move(members));
        }
        for (;;) {
            skip_space();
            if (pos_ >= s_.size() || s_[pos_] != '"') fail("expected a member name");
            std::string key = string();
            skip_space();
            if (pos_ >= s_.size() || s_[pos_] != ':') fail("expected ':'");
            ++pos_;
            members.emplace_back(std::move(key), value(depth + 1));
            skip_space();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return Value::object(std::move(members));
            }
            fail("expected ',' or '}'");
        }
    }

    // A trailing comma fails because value() then sees ']' as an unexpected character.
    Value array(int depth) {
        ++pos_;
        Value::Array items;
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return Value::array(std::move(items));
        }
        for (;;) {
            items.push_back(value(depth + 1));
            skip_space();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return Value::array(std::move(items));
            }
            fail("expected ',' or ']'");
        }
    }

    // Reads exactly four hex digits of either case, most significant first, and advances past
    // them.
    unsigned hex4() {
        if (pos_ + 4 > s_.size()) fail("short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else fail("bad \\u escape");
        }
        return v;
    }

    std::string string() {
        ++pos_;
        std::string out;
        for (;;) {
            if (pos_ >= s_.size()) fail("unterminated string");
            char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                break;
            }
            // Raw bytes below 0x20 are refused, while bytes of 0x80 and above are copied as they
            // are.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                out.push_back(c);
                ++pos_;
                continue;
            }
            ++pos_;
            if (pos_ >= s_.size()) fail("unterminated string");
            char e = s_[pos_++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
                    std::size_t save = pos_;
                    pos_ += 2;
                    char32_t low = hex4();
                    if (low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else pos_ = save;
                }
                append_utf8(out, cp);  // a lone surrogate becomes U+FFFD
                break;
            }
            default: fail("bad escape");
            }
        }
        // Raw bytes copied above may form invalid UTF-8; such a string is re-encoded through
        // UTF-16 and back.
        if (!is_valid_utf8(out)) out = utf16_to_utf8(utf8_to_utf16(out));
        return out;
    }

    // Reads an optional minus, then digits, then an optional fraction and an optional exponent.
    // Each part needs at least one digit, so "-", "1." and "1e" fail.
    Value number() {
        std::size_t start = pos_;
        if (s_[pos_] == '-') ++pos_;
        auto digits = [&] {
            std::size_t d = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ - d;
        };
        if (digits() == 0) fail("bad number");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (digits() == 0) fail("bad number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (digits() == 0) fail("bad number");
        }
        std::string token(s_.substr(start, pos_ - start));
        // The token is already checked against the grammar above; a value too large to hold, such
        // as 1e400, gives infinity and is refused.
        double v = std::strtod(token.c_str(), nullptr);
        if (!std::isfinite(v)) fail("number out of range");
        return Value(v);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// Non-finite numbers are written as null. Whole numbers below 1e15 in magnitude are written as
// integers, for example 3.0 as "3".
void write_number(double n, std::string& out) {
    if (!std::isfinite(n)) {
        out += "null";
        return;
    }
    if (std::floor(n) == n && std::fabs(n) < 1e15) {
        out += std::to_string(static_cast<long long>(n));
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", n);
    // The shortest form that reads back to the same number.
    for (int prec = 1; prec <= 17; ++prec) {
        // Precision rises from 1 until the text reads back equal; for example, 0.1 already matches
        // at precision 1 and is written as "0.1".
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", prec, n);
        if (std::strtod(shorter, nullptr) == n) {
            out += shorter;
            return;
        }
    }
    // Used only if no precision up to 17 read back equal.
    out += buf;
}

}  // namespace

Value parse_json(std::string_view text) { return Parser(text).document(); }

// Appends to `out` recursively; object members are written in stored order, and strings and keys
// are quoted by json_quote.
void write_json(const Value& v, std::string& out) {
    switch (v.kind()) {
    case Value::Kind::Null: out += "null"; return;
    case Value::Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
    case Value::Kind::Number: write_number(v.as_number(), out); return;
    case Value::Kind::String: out += json_quote(v.as_string()); return;
    case Value::Kind::Array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : v.as_array()) {
            if (!first) out.push_back(',');
            first = false;
            write_json(item, out);
        }
        out.push_back(']');
        return;
    }
    case Value::Kind::Object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : v.as_object()) {
            if (!first) out.push_back(',');
            first = false;
            out += json_quote(key);
            out.push_back(':');
            write_json(item, out);
        }
        out.push_back('}');
        return;
    }
    }
}

std::string write_json(const Value& v) {
    std::string out;
    write_json(v, out);
    return out;
}

}  // namespace oru::model

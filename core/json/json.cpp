/*
 * Reads and writes JSON text for json::Value. parse_json builds a fresh Parser over the text,
 * which reads it once by recursive descent with a single byte cursor, pos_. value() picks
 * object(), array(), string(), number() or a literal from the next byte, and each of these moves
 * the cursor past what it read and leaves it there for its caller. Malformed input ends in fail(),
 * which throws "json/parse-error" with the cursor's offset, so no partial value is returned.
 * ParseOptions::max_depth caps the nesting and so the recursion, and write_json turns a Value back
 * into compact text, using number_text for numbers.
 */
#include "json/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/error.h"
#include "base/utf.h"

namespace oru::json {
namespace {

// Holds a view of the text, not a copy, so it must not outlive the text; parse_json keeps it
// within a single call.
class Parser {
public:
    Parser(std::string_view text, const ParseOptions& options) : s_(text), options_(options) {}

    // Reads one value at depth 0, after which only whitespace may follow, which is why "1 2" and
    // "[1]]" are refused.
    Value document() {
        Value v = value(0);
        skip_space();
        if (pos_ != s_.size()) fail("unexpected text after the value");
        return v;
    }

private:
    // pos_ is where reading stopped, so the offset in the message points at the offending byte or
    // at the end of the text.
    [[noreturn]] void fail(const std::string& what) {
        throw Error("json/parse-error", "json: " + what + " at byte " + std::to_string(pos_));
    }

    // Only the four whitespace bytes JSON allows; anything else stops here and is judged by the
    // caller.
    void skip_space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    // Matches a keyword by prefix, so a cut-off "tru" fails because substr returns fewer bytes;
    // letters after a full match are left for the caller to refuse.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    Value value(int depth) {
        skip_space();
        if (pos_ >= s_.size()) fail("unexpected end");
        char c = s_[pos_];
        // The check comes before a container is entered, so depth counts the open containers: with
        // max_depth 64 the 64th '[' is read at depth 63 and passes, and the 65th, at depth 64,
        // fails. The recursion therefore never goes past max_depth levels, however long the input.
        if ((c == '{' || c == '[') && depth >= options_.max_depth)
            fail("nesting deeper than " + std::to_string(options_.max_depth));
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') return Value(string());
        if (literal("true")) return Value(true);
        if (literal("false")) return Value(false);
        if (literal("null")) return Value();
        // A leading '+' or '.' falls through to the fail below.
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        fail("unexpected character");
    }

    Value object(int depth) {
        ++pos_;
        Value::Object members;
        skip_space();
        // The empty object is handled apart so that the loop can demand a member after every
        // comma, which is what refuses {"a":1,}.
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
            // Repeated keys are collected as they come; Value::object keeps the last value for
            // each.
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

    Value array(int depth) {
        ++pos_;
        Value::Array items;
        skip_space();
        // Handled apart so that the loop always reads a value after a comma; in "[1,]" that
        // value() call meets ']' and fails.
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

    unsigned hex4() {
        if (pos_ + 4 > s_.size()) fail("short \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            // Each hex digit adds four bits: "00e9" builds 0xE9.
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
            // Checked before the escape test, so a raw newline or tab inside quotes is refused and
            // only their escaped forms pass; other bytes, non-ASCII included, are copied as they
            // are and checked as a whole at the end.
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
        // UTF-8 is checked once per string after decoding, so raw bytes and escapes are covered
        // together; in repair mode the string is rebuilt through UTF-16, which the tests expect to
        // turn a bad byte into U+FFFD.
        if (options_.bad_utf8 != ParseOptions::BadUtf8::keep && !is_valid_utf8(out)) {
            if (options_.bad_utf8 == ParseOptions::BadUtf8::refuse) fail("a string that is not UTF-8");
            out = utf16_to_utf8(utf8_to_utf16(out));
        }
        return out;
    }

    Value number() {
        std::size_t start = pos_;
        // The grammar is checked by hand before conversion, because strtod alone would accept
        // forms JSON refuses, such as "1.", "01" or hex.
        if (s_[pos_] == '-') ++pos_;
        auto digits = [&] {
            std::size_t d = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ - d;
        };
        std::size_t int_start = pos_;
        std::size_t int_digits = digits();
        if (int_digits == 0) fail("bad number");
        // Only the integer part is checked for a leading zero: "0.5" and "-0" pass, while "01" and
        // "-01" fail.
        if (int_digits > 1 && s_[int_start] == '0') fail("a number with a leading zero");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (digits() == 0) fail("bad number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (digits() == 0) fail("bad number");
        }
        // Copied into a std::string because strtod needs a terminated string and s_ is only a
        // view.
        std::string token(s_.substr(start, pos_ - start));
        double v = std::strtod(token.c_str(), nullptr);
        // An exponent too large makes strtod return infinity, so "1e999" is refused here; a very
        // small one underflows to a finite value and passes.
        if (!std::isfinite(v)) fail("number out of range");
        return Value(v);
    }

    std::string_view s_;
    // A copy of the caller's options, so a temporary options object may be passed.
    ParseOptions options_;
    std::size_t pos_ = 0;
};

}  // namespace

// Zero of either sign gives "0". Whole numbers below 1e21 are written in full with %.0f, so 1e3
// becomes "1000"; 1e21 itself falls through to the loop and gives "1e+21".
std::string number_text(double n) {
    if (!std::isfinite(n)) return "null";
    if (n == 0) return "0";
    char buf[40];
    if (std::fabs(n) < 1e21 && std::floor(n) == n) {
        std::snprintf(buf, sizeof buf, "%.0f", n);
        return buf;
    }
    // The shortest form that reads back to the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, n);
        if (std::strtod(buf, nullptr) == n) break;
    }
    return buf;
}

// A fresh parser for each call, so no state carries over from one call to the next.
Value parse_json(std::string_view text, const ParseOptions& options) { return Parser(text, options).document(); }

// Compact output with no whitespace; members come out in the object's stored order, in which
// duplicates are already merged.
void write_json(const Value& v, std::string& out) {
    switch (v.kind()) {
    case Value::Kind::Null: out += "null"; return;
    case Value::Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
    case Value::Kind::Number: out += number_text(v.as_number()); return;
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

}  // namespace oru::json

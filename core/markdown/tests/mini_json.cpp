/*
 * Parses JSON text into JsonValue by recursive descent over a string_view, with a Reader holding
 * the view and a byte offset that every step advances. parseJson makes a Reader and calls
 * document, which reads one value and then allows only whitespace to remain. Any error throws
 * std::runtime_error with the offset where reading stopped. Objects keep their members in source
 * order, duplicates included, and get returns the first one of a name.
 */
#include "markdown/tests/mini_json.h"

#include <cstdlib>
#include <stdexcept>

namespace oru::markdown::testing {
namespace {

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    JsonValue document() {
        JsonValue v = value(0);
        space();
        if (i_ != s_.size()) fail("trailing text");
        return v;
    }

private:
    // The message reads like "json: trailing text at 12", the number being the byte offset i_.
    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("json: ") + what + " at " + std::to_string(i_));
    }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    // take skips whitespace before looking, so callers need no space() call before punctuation.
    bool take(char c) {
        space();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail("unexpected character");
    }
    // Matches the literal exactly at i_ without skipping whitespace, which value has already done;
    // the following character is not checked.
    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    JsonValue value(int depth) {
        // Nesting beyond 200 levels throws instead of recursing further and exhausting the stack.
        if (depth > 200) fail("too deep");
        space();
        if (i_ >= s_.size()) fail("unexpected end");
        JsonValue v;
        char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.kind = JsonValue::Kind::object;
            // take('}') straight after '{' accepts the empty object; otherwise members repeat
            // while a comma follows, so a comma before '}' makes string() throw "expected string".
            if (take('}')) return v;
            do {
                // string() does not skip whitespace itself, hence the space() before each key.
                space();
                std::string key = string();
                expect(':');
                v.object.emplace_back(std::move(key), value(depth + 1));
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++i_;
            v.kind = JsonValue::Kind::array;
            if (take(']')) return v;
            do {
                v.array.push_back(value(depth + 1));
            } while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind = JsonValue::Kind::string;
            v.string = string();
        } else if (word("true")) {
            v.kind = JsonValue::Kind::boolean;
            v.boolean = true;
        } else if (word("false")) {
            v.kind = JsonValue::Kind::boolean;
        } else if (word("null")) {
        } else {
            // strtod needs a null-terminated buffer and the view has none, so it reads from a copy
            // of at most 64 bytes; used is how many bytes it consumed, and i_ moves on by that
            // many.
            const char* start = s_.data() + i_;
            char* end = nullptr;
            std::string copy(s_.substr(i_, 64));
            v.number = std::strtod(copy.c_str(), &end);
            std::size_t used = static_cast<std::size_t>(end - copy.c_str());
            // No bytes consumed means the character starts no known value.
            if (used == 0) fail("bad value");
            (void)start;
            i_ += used;
            v.kind = JsonValue::Kind::number;
        }
        return v;
    }

    // Reads exactly four hex digits of either case, so "00e9" gives 0xE9.
    unsigned hex4() {
        if (i_ + 4 > s_.size()) fail("short escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else fail("bad escape");
        }
        return v;
    }

    // Encodes one code point as UTF-8 in one to four bytes by its range; 0xE9, for example,
    // becomes 0xC3 0xA9.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string string() {
        if (i_ >= s_.size() || s_[i_] != '"') fail("expected string");
        ++i_;
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) fail("unterminated string");
            char c = s_[i_++];
            if (c == '"') return out;
            // Raw bytes below 0x20 are refused since JSON requires them escaped; bytes of 0x80 and
            // above are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) fail("unterminated escape");
            char e = s_[i_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
                    i_ += 2;
                    unsigned low = hex4();
                    if (low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else cp = 0xFFFD;
                } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                    cp = 0xFFFD;
                }
                utf8(out, cp);
                break;
            }
            default: fail("bad escape");
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

// A linear search that returns the first member of that name, or nullptr when there is none.
const JsonValue* JsonValue::get(std::string_view name) const {
    for (const auto& [k, v] : object)
        if (k == name) return &v;
    return nullptr;
}

JsonValue parseJson(std::string_view text) { return Reader(text).document(); }

}  // namespace oru::markdown::testing

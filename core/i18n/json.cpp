/*
 * Parses JSON text into the Json tree with a recursive-descent Reader that holds the input view
 * and a byte offset. document skips white space, reads one value and refuses anything left over.
 * value dispatches on the first byte to object, array, string, literal or number, and each of
 * these moves pos_ past what it consumed. Depth is counted per array or object level, and every
 * fault throws through fail, which reports the current offset.
 */
#include "i18n/json.h"

#include <cmath>
#include <cstdlib>

#include "base/error.h"
#include "base/utf.h"

namespace oru::i18n {

// Scanning from the end returns the last duplicate: for {"a":1,"a":2}, find("a") gives 2.
const Json* Json::find(std::string_view key) const {
    if (kind != Kind::Object) return nullptr;
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->name == key) return &it->value;
    return nullptr;
}

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    Json document() {
        skip_space();
        Json v = value(0);
        skip_space();
        // A second value or a stray byte after the first, as in "1 2", is refused here rather than
        // ignored.
        if (pos_ != s_.size()) fail("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw Error("json/parse-error", "json: " + std::string(what) + " at offset " + std::to_string(pos_));
    }

    void skip_space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    bool take_word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    Json value(std::size_t depth) {
        if (pos_ >= s_.size()) fail("unexpected end of text");
        Json v;
        // Any byte that does not start an object, array, string or literal goes to number, which
        // refuses it as "bad value" (for example "x" or "+1").
        switch (s_[pos_]) {
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case '"':
            v.kind = Json::Kind::String;
            v.string = string();
            return v;
        case 't':
            if (!take_word("true")) fail("bad literal");
            v.kind = Json::Kind::Bool;
            v.boolean = true;
            return v;
        case 'f':
            if (!take_word("false")) fail("bad literal");
            v.kind = Json::Kind::Bool;
            return v;
        case 'n':
            if (!take_word("null")) fail("bad literal");
            return v;
        default:
            v.kind = Json::Kind::Number;
            v.number = number();
            return v;
        }
    }

    Json object(std::size_t depth) {
        // The outermost container is depth 1, so 64 nested levels pass and the 65th throws before
        // recursing any further.
        if (depth > kMaxJsonDepth) fail("nesting too deep");
        Json v;
        v.kind = Json::Kind::Object;
        ++pos_;  // {
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return v;
        }
        for (;;) {
            skip_space();
            if (pos_ >= s_.size() || s_[pos_] != '"') fail("expected a member name");
            std::string key = string();
            skip_space();
            if (pos_ >= s_.size() || s_[pos_] != ':') fail("expected ':'");
            ++pos_;
            skip_space();
            // Members are appended in written order, duplicates included; the same depth is passed
            // on because value adds one for a nested container.
            v.members.push_back({std::move(key), value(depth)});
            skip_space();
            if (pos_ >= s_.size()) fail("unexpected end of text");
            if (s_[pos_] == ',') { ++pos_; continue; }
            if (s_[pos_] == '}') { ++pos_; return v; }
            fail("expected ',' or '}'");
        }
    }

    Json array(std::size_t depth) {
        if (depth > kMaxJsonDepth) fail("nesting too deep");
        Json v;
        v.kind = Json::Kind::Array;
        ++pos_;  // [
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return v;
        }
        for (;;) {
            skip_space();
            v.items.push_back(value(depth));
            skip_space();
            if (pos_ >= s_.size()) fail("unexpected end of text");
            if (s_[pos_] == ',') { ++pos_; continue; }
            if (s_[pos_] == ']') { ++pos_; return v; }
            fail("expected ',' or ']'");
        }
    }

    unsigned hex4() {
        if (s_.size() - pos_ < 4) fail("short \\u escape");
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
        ++pos_;  // opening quote
        std::string out;
        // Plain bytes are copied with one append per run, at the closing quote or before an
        // escape, rather than byte by byte; `run` restarts after each escape.
        std::size_t run = pos_;  // start of the current run of plain bytes
        for (;;) {
            if (pos_ >= s_.size()) fail("unterminated string");
            unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                out.append(s_.substr(run, pos_ - run));
                ++pos_;
                break;
            }
            if (c < 0x20) fail("control character in string");
            if (c != '\\') {
                ++pos_;
                continue;
            }
            out.append(s_.substr(run, pos_ - run));
            ++pos_;
            if (pos_ >= s_.size()) fail("unterminated string");
            char e = s_[pos_++];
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
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
                    std::size_t save = pos_;
                    pos_ += 2;
                    char32_t low = hex4();
                    if (low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else pos_ = save;  // a lone high surrogate; the next escape stands on its own
                }
                append_utf8(out, cp);  // lone surrogates become U+FFFD
                break;
            }
            default: fail("bad escape");
            }
            run = pos_;
        }
        // Raw bytes between escapes are copied without checking, so the whole result is validated
        // once here.
        if (!is_valid_utf8(out)) fail("string is not UTF-8");
        return out;
    }

    double number() {
        std::size_t start = pos_;
        auto digits = [&] {
            std::size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ - from;
        };
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        // A leading zero is taken alone, so "01" stops after "0" and the "1" is then refused by
        // the caller as leftover text or a bad separator.
        if (pos_ < s_.size() && s_[pos_] == '0') ++pos_;
        else if (digits() == 0) fail("bad value");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (digits() == 0) fail("bad number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (digits() == 0) fail("bad number");
        }
        std::string text(s_.substr(start, pos_ - start));
        double v = std::strtod(text.c_str(), nullptr);
        // An overflow such as 1e400 makes strtod return infinity, which is refused; an underflow
        // toward zero passes.
        if (!std::isfinite(v)) fail("number out of range");
        return v;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

Json parse_json(std::string_view text) { return Reader(text).document(); }

}  // namespace oru::i18n

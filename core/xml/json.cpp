#include "xml/json.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/error.h"
#include "base/utf.h"

namespace oru::xml {

namespace {

void write_json(std::string& out, const Node& n) {
    // Records built by parse are at most max_depth deep; the recursion follows that.
    if (n.is_text()) {
        out += "{\"type\":\"text\",\"value\":";
        out += json_quote(n.value());
        out += '}';
        return;
    }
    out += "{\"type\":\"element\",\"name\":";
    out += json_quote(n.name());
    out += ",\"attrs\":{";
    bool first = true;
    for (const Attr& a : n.attrs()) {
        if (!first) out += ',';
        first = false;
        out += json_quote(a.name);
        out += ':';
        out += json_quote(a.value);
    }
    out += "},\"children\":[";
    first = true;
    for (const Node& c : n.children()) {
        if (!first) out += ',';
        first = false;
        write_json(out, c);
    }
    out += "]}";
}

class Reader {
public:
    Reader(Document& doc, std::string_view s, std::size_t max_depth) : doc_(doc), s_(s), max_depth_(max_depth) {}

    Node document() {
        Node n = record(0);
        space();
        if (i_ != s_.size()) bad("text after the record");
        return n;
    }

private:
    [[noreturn]] void bad(const std::string& what) const {
        throw Error("xml/bad-record", "xml: bad record JSON at " + std::to_string(i_) + ": " + what);
    }
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        space();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!eat(c)) bad(std::string("expected '") + c + "'");
    }
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) == word) {
            i_ += word.size();
            return true;
        }
        return false;
    }

    unsigned hex4() {
        if (i_ + 4 > s_.size()) bad("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else bad("bad \\u escape");
        }
        return v;
    }

    std::string string() {
        space();
        if (i_ >= s_.size() || s_[i_] != '"') bad("expected a string");
        ++i_;
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) bad("unterminated string");
            char c = s_[i_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) bad("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) bad("unterminated string");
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
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
                    std::size_t save = i_;
                    i_ += 2;
                    char32_t lo = hex4();
                    if (lo >= 0xDC00 && lo <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    else
                        i_ = save;
                }
                append_utf8(out, cp);  // a lone surrogate becomes U+FFFD
                break;
            }
            default: bad("bad escape");
            }
        }
    }

    // A number, as the page's text conversion writes it: integers plainly, others in the
    // shortest form that reads back the same.
    std::string number() {
        std::size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == 'e' ||
                                  s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-'))
            ++i_;
        std::string token(s_.substr(start, i_ - start));
        char* end = nullptr;
        double v = std::strtod(token.c_str(), &end);
        if (token.empty() || end != token.c_str() + token.size() || !std::isfinite(v)) bad("bad number");
        if (v == 0) return "0";
        char buf[40];
        if (std::fabs(v) < 1e21 && v == std::floor(v)) {
            std::snprintf(buf, sizeof buf, "%.0f", v);
            return buf;
        }
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*g", precision, v);
            if (std::strtod(buf, nullptr) == v) break;
        }
        return buf;
    }

    std::string attr_value() {
        space();
        if (i_ >= s_.size()) bad("expected a value");
        char c = s_[i_];
        if (c == '"') return string();
        if (literal("true")) return "true";
        if (literal("false")) return "false";
        if (literal("null")) return "null";
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        bad("attribute values must be text, numbers, booleans or null");
    }

    Node record(std::size_t depth) {
        if (depth > max_depth_) bad("records nested deeper than " + std::to_string(max_depth_));
        expect('{');
        std::string type, name, value;
        bool has_name = false, has_value = false;
        std::vector<std::pair<std::string, std::string>> attrs;
        std::vector<Node> children;
        if (!eat('}')) {
            do {
                std::string key = string();
                expect(':');
                if (key == "type") {
                    type = string();
                } else if (key == "name") {
                    name = string();
                    has_name = true;
                } else if (key == "value") {
                    value = attr_value();
                    has_value = true;
                } else if (key == "attrs") {
                    attrs.clear();
                    expect('{');
                    if (!eat('}')) {
                        do {
                            std::string an = string();
                            expect(':');
                            std::string av = attr_value();
                            bool repeated = false;
                            for (auto& a : attrs)
                                if (a.first == an) {
                                    a.second = std::move(av);
                                    repeated = true;
                                    break;
                                }
                            if (!repeated) attrs.emplace_back(std::move(an), std::move(av));
                        } while (eat(','));
                        expect('}');
                    }
                } else if (key == "children") {
                    children.clear();
                    expect('[');
                    if (!eat(']')) {
                        do children.push_back(record(depth + 1));
                        while (eat(','));
                        expect(']');
                    }
                } else {
                    bad("unknown field \"" + key + "\"");
                }
            } while (eat(','));
            expect('}');
        }
        if (type == "text") {
            if (!has_value) bad("text record without value");
            return doc_.text(value);
        }
        if (type != "element") bad("record type must be \"element\" or \"text\"");
        if (!has_name) bad("element record without name");
        std::vector<Attr> views;
        views.reserve(attrs.size());
        for (const auto& a : attrs) views.push_back({a.first, a.second});
        return doc_.el(name, views, children);
    }

    Document& doc_;
    std::string_view s_;
    std::size_t max_depth_;
    std::size_t i_ = 0;
};

}  // namespace

std::string to_json(const Node& node) {
    std::string out;
    write_json(out, node);
    return out;
}

Node from_json(Document& doc, std::string_view json, std::size_t max_depth) {
    return Reader(doc, json, max_depth).document();
}

}  // namespace oru::xml
